// The one place where the window asks the user something modally: file choice, warning
// and question boxes, popup menus. The program uses real dialogs; tests script answers.
#pragma once

#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace kavreno::ui {

struct Penanya {
    // A file to open (empty when cancelled).
    std::function<QString(QWidget* parent, const QString& title, const QString& dir, const QString& filter)>
        pilih_berkas_buka;
    // A warning box with one OK button.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> peringatan;
    // A question box; the button pressed (the escape answer when closed).
    std::function<QMessageBox::StandardButton(QWidget* parent, const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton default_button)>
        tanya;
    // Runs a popup menu at a global point; the chosen action or none.
    std::function<QAction*(QMenu* menu, const QPoint& global)> menu;
    // A file name to save under, starting from the proposed name (empty when cancelled).
    std::function<QString(QWidget* parent, const QString& title, const QString& proposed, const QString& filter)>
        pilih_berkas_simpan;
    // An information box with one OK button.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> info;
    // A one-line text prompt; the text typed, or none when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& title, const QString& label,
                                         const QString& text)>
        teks;
    // Several files to open (empty when cancelled).
    std::function<QStringList(QWidget* parent, const QString& title, const QString& dir, const QString& filter)>
        pilih_berkas_banyak;
};

// The real dialogs.
Penanya penanya_asli();

// A modal message box whose text is shown as typed: a file name such as
// "<img src=x.png>a.kvrno" stays a name, never markup. The buttons and the default one are
// chosen as QMessageBox's static functions choose them (without a default, the first
// accepting button); the button pressed, Cancel when the box is closed otherwise.
QMessageBox::StandardButton kotak_teks(QWidget* parent, QMessageBox::Icon ikon, const QString& judul,
                                       const QString& teks, QMessageBox::StandardButtons tombol = QMessageBox::Ok,
                                       QMessageBox::StandardButton bawaan = QMessageBox::NoButton);

// The prompter in use; starts with the real dialogs.
Penanya& penanya();

// Replaces the prompter for its own lifetime (tests), restoring the previous one after.
class GantiPenanya {
public:
    explicit GantiPenanya(Penanya p);
    ~GantiPenanya();
    GantiPenanya(const GantiPenanya&) = delete;
    GantiPenanya& operator=(const GantiPenanya&) = delete;

private:
    Penanya lama_;
};

}  // namespace kavreno::ui
