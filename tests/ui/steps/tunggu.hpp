// The pause of the screenshot programs: lets the window's queued work (fits, timers,
// paints) happen for n short rounds before a picture is taken.
#pragma once

#include <QApplication>
#include <QThread>

inline void tunggu(int n = 12) {
    for (int i = 0; i < n; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}
