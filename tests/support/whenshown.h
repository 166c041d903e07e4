#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

// Runs what once a modal dialog is up: its exec() runs its own event loop, in
// which the test then fills it in and closes it.
inline void whenShown(QWidget *dialog, std::function<void()> what)
{
    auto *poll = new QTimer(dialog);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, dialog, [dialog, poll, what] {
        if (!dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        what();
    });
    poll->start();
}
