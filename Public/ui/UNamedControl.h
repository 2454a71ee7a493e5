#pragma once
// Makes a window's component with its name: the name is what the translation of the window looks up.

#include <QString>
#include <QWidget>

template <class T> T* MakeNamed(QWidget* Parent, const char* Name, const char* Text = nullptr)
{
    T* W = new T(Parent);
    W->setObjectName(QString::fromLatin1(Name));
    if constexpr (requires { W->setText(QString()); })
        if (Text)
            W->setText(QString::fromUtf8(Text));
    return W;
}
