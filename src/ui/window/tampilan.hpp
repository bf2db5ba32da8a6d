// The window's pictures and small boxes: the drawing settings dialog, the workflow guide and
// About box, the PNG encoding of view pictures and the painters the command language uses.
#pragma once

#include "project/core/json_berkas.hpp"

#include <QByteArray>
#include <QDialog>

#include <map>
#include <optional>
#include <string>
#include <tuple>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QImage;

namespace kavreno::app {
class Session;
}

namespace kavreno::ui {

using project::Json;
class MainWindow;

// The PNG bytes of an image; none when the encoder fails (a null image, for one).
std::optional<QByteArray> sandi_png(const QImage& img);

// The "Kavreno · Workflow Guide" box and the "About Kavreno" box with the brand artwork
// named logo (left out when it cannot be read); both owned by parent, not yet shown.
QDialog* bangun_panduan(QWidget* parent);
QDialog* bangun_tentang(QWidget* parent, const QString& logo = QStringLiteral("logo"));


// The drawing settings dialog: live changes of the window's project while open, one undo
// step (or everything withdrawn) when closed by selesai.
class DialogGambar : public QDialog {
public:
    explicit DialogGambar(MainWindow* win);
    // Closing: accepted with a difference keeps all changes as one step; anything else
    // puts the opening state back. Then the window state and drawing are refreshed.
    void selesai(bool diterima);
    void terap();
    void bawaan();

    Json sebelum;
    Json ds;
    std::vector<std::pair<std::string, QCheckBox*>> cek;
    std::vector<std::tuple<std::string, QDoubleSpinBox*, double, int>> spin;
    QComboBox* cb_gaya = nullptr;

private:
    MainWindow* win_;
};

}  // namespace kavreno::ui
