#pragma once
// The date and time edit of the statement period and the history search: typed section by section. A click leaves the
// cursor between the digits of a whole section, where Qt's own edit takes a typed digit in no way a user means; here
// that digit starts the section anew, as in a date picker, and a section typed full moves on to the next.

#include <QDateTimeEdit>

class TDateTimeEdit : public QDateTimeEdit
{
public:
    explicit TDateTimeEdit(QWidget* Parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
};
