#pragma once
// Answers a modal window of a test: Act runs on the next modal window other than Except, once it is shown.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

inline void WhenModal(std::function<void(QWidget*)> Act, QWidget* Except = nullptr)
{
    auto* Timer = new QTimer;
    Timer->setInterval(5);
    QObject::connect(Timer, &QTimer::timeout, [Timer, Act, Except] {
        QWidget* Modal = QApplication::activeModalWidget();
        if (!Modal || Modal == Except)
            return;
        Timer->stop();
        Timer->deleteLater();
        Act(Modal);
    });
    Timer->start();
}
