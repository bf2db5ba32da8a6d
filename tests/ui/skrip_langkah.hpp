// Step dialogs driven through the real main window: `open_step` builds each dialog on the
// window's own host and a script acts on it in place of the modal loop; a scripted
// prompter answers every question; a watchdog closes any modal dialog a button opens.
#pragma once

#include "ui/bound/penanya.hpp"
#include "ui/steps/workflow_dialog.hpp"
#include "ui/window/main_window.hpp"
#include "ui/uji_jendela.hpp"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace uji {

using kavreno::ui::MainWindow;
using kavreno::ui::WorkflowDialog;

// The event loop turned a few times: queued reopens and runs happen.
inline void proses(int kali = 5) {
    for (int i = 0; i < kali; ++i) QApplication::processEvents();
}

// Every dialog open_step runs goes to the next action of the script (none left: closed at
// once); the result handed back is the dialog's own after the action.
struct SkripLangkah {
    MainWindow& w;
    std::vector<std::string> dibuka;
    std::deque<std::function<void(WorkflowDialog&)>> aksi;

    explicit SkripLangkah(MainWindow& win) : w(win) {
        intip(w)._jalankan_dialog = [this](QDialog& q) {
            auto& d = dynamic_cast<WorkflowDialog&>(q);
            dibuka.push_back(d.key);
            if (aksi.empty()) return static_cast<int>(QDialog::Rejected);
            auto f = std::move(aksi.front());
            aksi.pop_front();
            f(d);
            return d.result();
        };
    }
    ~SkripLangkah() { intip(w)._jalankan_dialog = nullptr; }
    SkripLangkah(const SkripLangkah&) = delete;
    SkripLangkah& operator=(const SkripLangkah&) = delete;
};

// The push buttons of the dialog itself (not of a window opened from it), in the order of
// the child search, whether or not their tab is current.
inline std::vector<QPushButton*> tombol_dialog(QDialog& d) {
    std::vector<QPushButton*> out;
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->window() == &d) out.push_back(b);
    return out;
}

// The dialog's button with that text (the padding before an icon's text ignored).
inline QPushButton* tombol_teks(QDialog& d, const QString& teks) {
    for (QPushButton* b : tombol_dialog(d))
        if (b->text().trimmed() == teks) return b;
    return nullptr;
}

// The prompter's answers: a project file for every file to open whose filter names the
// project files, else a file that does not exist; a name in a temporary folder to save
// under; the first offered of Yes, Discard, Ok for a question; the first entry of a menu;
// "Renamed" for a text. Every warning and information is recorded.
struct PenanyaUji {
    std::string berkas_proyek;
    std::string folder_simpan;
    std::vector<QString> pesan;
    kavreno::ui::GantiPenanya ganti;

    PenanyaUji(std::string proyek, std::string simpan)
        : berkas_proyek(std::move(proyek)), folder_simpan(std::move(simpan)), ganti(buat()) {}

private:
    kavreno::ui::Penanya buat() {
        kavreno::ui::Penanya p;
        p.pilih_berkas_buka = [this](QWidget*, const QString&, const QString&, const QString& filter) {
            return filter.contains(QStringLiteral("kvrno")) ? QString::fromStdString(berkas_proyek)
                                                            : QStringLiteral("/nonexistent/kavreno-test.dxf");
        };
        p.pilih_berkas_banyak = [this](QWidget*, const QString&, const QString&, const QString&) {
            return QStringList{QString::fromStdString(berkas_proyek)};
        };
        p.pilih_berkas_simpan = [this](QWidget*, const QString&, const QString& usul, const QString&) {
            const QString nama = usul.section(QLatin1Char('/'), -1);
            return QString::fromStdString(folder_simpan) + QLatin1Char('/') + (nama.isEmpty() ? QStringLiteral("x") : nama);
        };
        p.peringatan = [this](QWidget*, const QString& j, const QString& t) { pesan.push_back(j + ": " + t); };
        p.info = p.peringatan;
        p.tanya = [](QWidget*, const QString&, const QString&, QMessageBox::StandardButtons b,
                     QMessageBox::StandardButton) {
            for (QMessageBox::StandardButton s : {QMessageBox::Yes, QMessageBox::Discard, QMessageBox::Ok})
                if (b.testFlag(s)) return s;
            return QMessageBox::Cancel;
        };
        p.menu = [](QMenu* m, const QPoint&) -> QAction* {
            for (QAction* a : m->actions())
                if (!a->isSeparator() && a->isEnabled()) return a;
            return nullptr;
        };
        p.teks = [](QWidget*, const QString&, const QString&, const QString&) {
            return std::optional<QString>(QStringLiteral("Renamed"));
        };
        return p;
    }
};

// While it lives, any modal dialog that a button runs with its own loop is cancelled on the
// loop's first turns, so that a test never waits for a user.
struct PenutupModal {
    QTimer t;
    int ditutup = 0;
    PenutupModal() {
        t.setInterval(5);
        QObject::connect(&t, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The run's progress box is the run itself: cancelling it would stop the analysis.
            if (d && !qobject_cast<QProgressDialog*>(d)) {
                ++ditutup;
                d->reject();
            }
        });
        t.start();
    }
};

}  // namespace uji
