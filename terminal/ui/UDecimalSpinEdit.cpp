#include "UDecimalSpinEdit.h"

#include "ToolsUtils.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>

TDecimalSpinEdit::TDecimalSpinEdit(QWidget* Parent)
    : QAbstractSpinBox(Parent)
{
    // Every change of the text but the edit's own showing of its value: the value is always the text's.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& Text) {
        if (!FShowing)
            TextEdited(Text);
    });
    connect(this, &QAbstractSpinBox::editingFinished, this, &TDecimalSpinEdit::EditingFinished);
    ShowValue();
}

void TDecimalSpinEdit::SetValue(double Value)
{
    if (!std::isfinite(Value))
        Value = 0;
    const bool Bounded = FMinValue < FMaxValue;
    if (Bounded)
        Value = std::clamp(Value, FMinValue, FMaxValue);
    FValue = RoundPrice(Value, FDecimalPlaces);
    // A bound finer than the edit's decimals: the nearest value shown that still keeps to it.
    const double Step = std::pow(10.0, -FDecimalPlaces);
    if (Bounded && FValue < FMinValue)
        FValue = RoundPrice(FValue + Step, FDecimalPlaces);
    else if (Bounded && FValue > FMaxValue)
        FValue = RoundPrice(FValue - Step, FDecimalPlaces);
    FTyping = false;
    FTyped = false;
    ShowValue();
}

void TDecimalSpinEdit::SetRange(double Min, double Max)
{
    FMinValue = Min;
    FMaxValue = Max;
    UpdateWidth();
}

void TDecimalSpinEdit::SetDecimalPlaces(int Value)
{
    FDecimalPlaces = std::clamp(Value, 0, MaxPriceDigits);
    FValue = RoundPrice(FValue, FDecimalPlaces);
    FTyping = false;
    ShowValue();
}

void TDecimalSpinEdit::SetFontColor(const QColor& Color)
{
    QPalette P = lineEdit()->palette();
    P.setColor(QPalette::Text, Color);
    lineEdit()->setPalette(P);
}

QColor TDecimalSpinEdit::FontColor() const
{
    return lineEdit()->palette().color(QPalette::Text);
}

void TDecimalSpinEdit::stepBy(int Steps)
{
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    const TClickEvent& Event = Steps > 0 ? OnUpClick : OnDownClick;
    if (Event) {
        Event(this);
        return;
    }
    SetValue(RoundPrice(FValue + Steps * FIncrement, 9));
}

QValidator::State TDecimalSpinEdit::validate(QString& Input, int& /*Pos*/) const
{
    // A keypad in many locales gives a comma for the point. Nothing typed is dropped: a text that is no number
    // stays, so the edit never shows another number than the one typed, and TextCheck says why.
    Input.replace(u',', u'.');
    double V = 0;
    return ReadText(Input, V) == TTypedNumber::Ok ? QValidator::Acceptable : QValidator::Intermediate;
}

TTypedNumber TDecimalSpinEdit::ReadText(const QString& Text, double& Value) const
{
    return ReadTypedNumber(Text.toStdString(), FDecimalPlaces, Value);
}

TTypedNumber TDecimalSpinEdit::TextCheck() const
{
    double V = 0;
    return ReadText(lineEdit()->text(), V);
}

QSize TDecimalSpinEdit::sizeHint() const
{
    ensurePolished();
    const QFontMetrics Fm(fontMetrics());
    int Width = 0;
    for (const double V : { FMinValue, FMaxValue, FValue })
        Width = std::max(Width, Fm.horizontalAdvance(ValueText(V) + u' '));
    Width += 2; // the cursor
    QStyleOptionSpinBox Opt;
    initStyleOption(&Opt);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &Opt, QSize(Width, lineEdit()->sizeHint().height()), this);
}

QSize TDecimalSpinEdit::minimumSizeHint() const
{
    // Never narrower than its value: a cut price would show the wrong digits.
    return sizeHint();
}

void TDecimalSpinEdit::changeEvent(QEvent* Event)
{
    if (Event->type() == QEvent::ReadOnlyChange)
        ShowReadOnly(this, isReadOnly());
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange)
        updateGeometry();
    QAbstractSpinBox::changeEvent(Event);
}

QAbstractSpinBox::StepEnabled TDecimalSpinEdit::stepEnabled() const
{
    // Always offered: a read-only edit answers a step with a beep.
    return StepUpEnabled | StepDownEnabled;
}

QString TDecimalSpinEdit::ValueText(double Value) const
{
    return QString::fromStdString(FormatAmountPlain(FDecimalPlaces, false, "", RoundPrice(Value, FDecimalPlaces)));
}

void TDecimalSpinEdit::ShowValue()
{
    FShowing = true;
    lineEdit()->setText(ValueText(FValue));
    FShowing = false;
    // The leading digits first, should the text ever be wider than the edit.
    lineEdit()->setCursorPosition(0);
    UpdateWidth();
}

void TDecimalSpinEdit::UpdateWidth()
{
    int Chars = 0;
    for (const double V : { FMinValue, FMaxValue, FValue })
        Chars = std::max(Chars, static_cast<int>(ValueText(V).size()));
    if (Chars == FWidestChars)
        return;
    FWidestChars = Chars;
    updateGeometry();
}

void ShowReadOnly(QWidget* Edit, bool ReadOnly)
{
    QPalette P = Edit->palette();
    const QPalette Standard = QApplication::palette(Edit);
    P.setColor(QPalette::Base, Standard.color(ReadOnly ? QPalette::Window : QPalette::Base));
    Edit->setPalette(P);
}

void TDecimalSpinEdit::TextEdited(const QString& Text)
{
    double V = 0;
    FValue = ReadText(Text, V) == TTypedNumber::Ok ? V : 0;
    FTyping = true;
    FTyped = true;
    UpdateWidth();
}

void TDecimalSpinEdit::EditingFinished()
{
    if (!FTyping)
        return;
    // The typed value stays as it is (no clamp), shown with the edit's decimals; a text that is no number stays
    // as typed, for the check to refuse with its reason.
    FTyping = false;
    if (TextCheck() == TTypedNumber::Ok)
        ShowValue();
}
