// The application-wide first-click rules: the first click into a text input, and focus
// from the keyboard or the program, select the input's whole text.
#pragma once

#include <QObject>

#include <array>

class QApplication;
class QCoreApplication;
class QLineEdit;
class QWidget;

namespace kavreno::ui {

// The select-all filter; one per run, kept by a file-scope pointer, never consumes.
class F : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    static QLineEdit* _kotak(QObject* obj);
    static void _pilih_semua_nanti(QLineEdit* box);

private:
    bool _saring(QObject* obj, QEvent* ev);
};

// The installed select-all filter, or none before the first install.
F* FILTER_KLIK();

// Installs the select-all filter on the application once.
void pasang_klik_pilih_semua(QCoreApplication* app);

// The first-click mark asking for the whole text at the next mouse release.
inline constexpr const char* MARK = "_pilih_stlh_klik";

// The count of keys typed into a text box, kept by the select-all filter: a queued
// selection of the whole text runs only while no key has reached the box since.
inline constexpr const char* KETIKAN = "_ketikan";
int ketikan(const QLineEdit* box);
void catat_ketikan(QLineEdit* box);

// Selects the box's whole text on the next turn of the event loop, unless the box is gone
// or a key reached it in between (that key's text stays and the next key adds to it).
void pilih_semua_nanti(QLineEdit* box);

// The focus reasons after which the first click selects the whole text.
inline constexpr std::array<Qt::FocusReason, 4> REASONS{Qt::TabFocusReason, Qt::BacktabFocusReason,
                                                        Qt::ShortcutFocusReason, Qt::OtherFocusReason};

// The line edit a user types into for obj: a line edit, a spin box's own, an editable
// combo box's; none otherwise.
QLineEdit* text_box(QObject* obj);

// Whether w lies inside an item view below its window (w itself not tested).
bool in_item_view(QWidget* w);

// Marks a field that got the focus from the keyboard or the program, so that the first
// click into it selects the whole text as after a mouse focus. Never consumes.
class FirstClickBlock : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* event) override;
};

// Installs FirstClickBlock on the application once (kept as "_kavreno_first_click").
void install(QCoreApplication* app);

}  // namespace kavreno::ui
