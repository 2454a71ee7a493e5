#pragma once
// Marks a field's label (its text colour): the login and registration windows show a wrong field this way.

#include <QColor>
#include <QLabel>
#include <QPalette>

inline void SetLabelColor(QLabel* Label, const QColor& Color)
{
    QPalette P = Label->palette();
    P.setColor(QPalette::WindowText, Color);
    Label->setPalette(P);
}
