// The window's commands as a user finds them: an entry of the menu bar, looked up by its text
// through every menu and submenu.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QString>

namespace kavreno::ui {

// The first entry with exactly this text, menus in the menu bar's order, each menu's entries
// before its submenus' own; none when no menu has it.
inline QAction* aksi_menu(QMainWindow& w, const QString& teks) {
    QList<QAction*> antre = w.menuBar()->actions();
    for (qsizetype i = 0; i < antre.size(); ++i) {
        QAction* a = antre[i];
        if (a->text() == teks) return a;
        if (a->menu()) antre.append(a->menu()->actions());
    }
    return nullptr;
}

}  // namespace kavreno::ui
