#pragma once
// The order dialogs' decimal spin edit: a value with bounds, decimals and an increment. Setting the value
// clamps it while MinValue is below MaxValue; setting the bounds leaves the value as it is. A read-only edit
// does not step (it beeps) and looks read-only; the up and down events, when set, replace the edit's own step.
// The value shows rounded to its decimals with ties to even, as prices are rounded everywhere.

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
    void SetMinValue(double Value) { FMinValue = Value; }
    void SetMaxValue(double Value) { FMaxValue = Value; }
    void SetRange(double Min, double Max);
    int DecimalPlaces() const { return FDecimalPlaces; }
    void SetDecimalPlaces(int Value);
    double Increment() const { return FIncrement; }
    void SetIncrement(double Value) { FIncrement = Value; }

    // The colour of the value's text (red marks a refused value).
    void SetFontColor(const QColor& Color);
    QColor FontColor() const;

    using TClickEvent = std::function<void(TDecimalSpinEdit* Sender)>;
    TClickEvent OnUpClick;
    TClickEvent OnDownClick;

    void stepBy(int Steps) override;
    QValidator::State validate(QString& Input, int& Pos) const override;

protected:
    StepEnabled stepEnabled() const override;
    void changeEvent(QEvent* Event) override;

private:
    void ShowValue();
    void TextEdited(const QString& Text);

    double FValue = 0;
    double FMinValue = 0;
    double FMaxValue = 0;
    int FDecimalPlaces = 2;
    double FIncrement = 1;
};

// A read-only edit looks read-only: the window's colour behind its text (the order dialogs' read-only boxes too).
void ShowReadOnly(QWidget* Edit, bool ReadOnly);
