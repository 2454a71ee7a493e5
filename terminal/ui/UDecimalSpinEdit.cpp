#include "UDecimalSpinEdit.h"

#include "ToolsUtils.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

TDecimalSpinEdit::TDecimalSpinEdit(QWidget* Parent)
    : QAbstractSpinBox(Parent)
{
    connect(lineEdit(), &QLineEdit::textEdited, this, &TDecimalSpinEdit::TextEdited);
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { SetValue(FValue); });
    ShowValue();
}

void TDecimalSpinEdit::SetValue(double Value)
{
    if (!std::isfinite(Value))
        Value = 0;
    FValue = FMinValue < FMaxValue ? std::clamp(Value, FMinValue, FMaxValue) : Value;
    ShowValue();
}

void TDecimalSpinEdit::SetRange(double Min, double Max)
{
    FMinValue = Min;
    FMaxValue = Max;
}

void TDecimalSpinEdit::SetDecimalPlaces(int Value)
{
    FDecimalPlaces = std::clamp(Value, 0, 7);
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
    const QString T = Input.trimmed();
    if (T.isEmpty() || T == QLatin1String("-") || T == QLatin1String(".") || T == QLatin1String("-."))
        return QValidator::Intermediate;
    bool Ok = false;
    T.toDouble(&Ok);
    return Ok ? QValidator::Acceptable : QValidator::Invalid;
}

void TDecimalSpinEdit::changeEvent(QEvent* Event)
{
    if (Event->type() == QEvent::ReadOnlyChange)
        ShowReadOnly(this, isReadOnly());
    QAbstractSpinBox::changeEvent(Event);
}

QAbstractSpinBox::StepEnabled TDecimalSpinEdit::stepEnabled() const
{
    // Always offered: a read-only edit answers a step with a beep.
    return StepUpEnabled | StepDownEnabled;
}

void TDecimalSpinEdit::ShowValue()
{
    lineEdit()->setText(
        QString::fromStdString(FormatAmountPlain(FDecimalPlaces, false, "", RoundPrice(FValue, FDecimalPlaces))));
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
    bool Ok = false;
    const double V = Text.trimmed().toDouble(&Ok);
    FValue = Ok ? V : 0;
}
