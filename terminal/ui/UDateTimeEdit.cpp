#include "UDateTimeEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

TDateTimeEdit::TDateTimeEdit(QWidget* Parent)
    : QDateTimeEdit(Parent)
{
}

void TDateTimeEdit::keyPressEvent(QKeyEvent* Event)
{
    const QString Typed = Event->text();
    // Every section whole (none half typed) and nothing selected: the digit replaces the section at the cursor.
    if (Typed.size() == 1 && Typed[0].isDigit() && !lineEdit()->hasSelectedText()
        && text() == textFromDateTime(dateTime()))
        setSelectedSection(currentSection());
    QDateTimeEdit::keyPressEvent(Event);
}
