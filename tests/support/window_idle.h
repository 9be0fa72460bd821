#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "app/mainwindow.h"

// Runs the window's event loop until the worker thread has reported the end of every
// request; each wake-up is an event arriving, such as that report. False after a minute.
inline bool wait_until_idle(MainWindow &window)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer wake_up;
    wake_up.start(1000);
    while (window.requests_pending() > 0 && !elapsed.hasExpired(60000))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    return window.requests_pending() == 0;
}
