#pragma once
// The order dialogs' decimal spin edit: a value with bounds, decimals and an increment. Setting the value
// clamps it while MinValue is below MaxValue, rounded onto the allowed side of the bound it was clamped to;
// setting the bounds leaves the value as it is, and so does typing: a typed value stays as typed, for the
// dialog's checks to judge. The value always is what the edit shows, rounded to its decimals with ties to even,
// as prices are rounded everywhere. A typed comma is the decimal point; a text that is no plain number of the
// edit's decimals and a double's digits stays as typed, holds no value (0) and says why (TextCheck).
// A read-only edit does not step (it beeps) and looks read-only; the up and down events, when set, replace the
// edit's own step. The edit is wide enough for the widest of its bounds and its value.

#include "UTypedNumber.h"

#include <QAbstractSpinBox>
#include <QColor>

#include <functional>

class TDecimalSpinEdit : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit TDecimalSpinEdit(QWidget* Parent = nullptr);

    double Value() const { return FValue; }
    void SetValue(double Value);
    double MinValue() const { return FMinValue; }
    double MaxValue() const { return FMaxValue; }
    void SetMinValue(double Value) { SetRange(Value, FMaxValue); }
    void SetMaxValue(double Value) { SetRange(FMinValue, Value); }
    void SetRange(double Min, double Max);
    int DecimalPlaces() const { return FDecimalPlaces; }
    void SetDecimalPlaces(int Value);
    double Increment() const { return FIncrement; }
    void SetIncrement(double Value) { FIncrement = Value; }
    // True once the user has typed into the edit, until the program sets its value: a proposal never replaces
    // what the trader typed, 0 or no number included.
    bool Typed() const { return FTyped; }
    // Whether the text shown is a number the edit holds, and if not why.
    TTypedNumber TextCheck() const;

    // The colour of the value's text (red marks a refused value).
    void SetFontColor(const QColor& Color);
    QColor FontColor() const;

    using TClickEvent = std::function<void(TDecimalSpinEdit* Sender)>;
    TClickEvent OnUpClick;
    TClickEvent OnDownClick;

    void stepBy(int Steps) override;
    QValidator::State validate(QString& Input, int& Pos) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    StepEnabled stepEnabled() const override;
    void changeEvent(QEvent* Event) override;

private:
    QString ValueText(double Value) const;
    // Text as a number of the edit's decimals; Value set when Ok.
    TTypedNumber ReadText(const QString& Text, double& Value) const;
    void ShowValue();
    void TextEdited(const QString& Text);
    void EditingFinished();
    // The layout is told when the widest text the edit must show changes.
    void UpdateWidth();

    double FValue = 0;
    double FMinValue = 0;
    double FMaxValue = 0;
    int FDecimalPlaces = 2;
    double FIncrement = 1;
    bool FTyping = false;
    bool FTyped = false;
    bool FShowing = false;
    int FWidestChars = 0;
};

// A read-only edit looks read-only: the window's colour behind its text (the order dialogs' read-only boxes too).
void ShowReadOnly(QWidget* Edit, bool ReadOnly);
