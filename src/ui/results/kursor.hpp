// The wait cursor for the length of a scope: set on entry, given back on every way out.
#pragma once

#include <QApplication>

namespace kavreno::ui {

struct KursorTunggu {
    KursorTunggu() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~KursorTunggu() { QApplication::restoreOverrideCursor(); }
    KursorTunggu(const KursorTunggu&) = delete;
    KursorTunggu& operator=(const KursorTunggu&) = delete;
};

}  // namespace kavreno::ui
