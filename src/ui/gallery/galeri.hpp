// The template gallery: slope shapes and ground water tables chosen from a list with
// thumbnails, their parameters edited in a form, and a live preview of the result.
#pragma once

#include "geoio/templates.hpp"
#include "project/core/json_berkas.hpp"

#include <QDialog>
#include <QGraphicsView>
#include <QPixmap>
#include <QSize>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QDialogButtonBox;
class QGraphicsScene;
class QGroupBox;
class QLabel;
class QListWidget;
class QVBoxLayout;

namespace kavreno::ui {

using project::Json;

class BoundForm;

// ---- thumbnails

// The thumbnail size; the list rows are 10 pixels higher.
inline constexpr QSize IKON{56, 38};

// One sentence per template id, shown as the list's tool tip and under the title.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 9> KETERANGAN{{
    {"tunggal", "One slope between a level toe and a level crest."},
    {"teras", "A slope divided into equal benches with level berms."},
    {"timbunan", "An embankment on level ground with its own left and right side slopes."},
    {"galian", "A symmetrical cut below level ground."},
    {"berlapis", "A single slope over two horizontal layer boundaries below the toe."},
    {"tanpa", "Removes the ground water table (dry slope)."},
    {"horizontal", "A level ground water table across the whole model."},
    {"ikut", "Follows the ground surface at a constant depth, level at the toe."},
    {"luar", "Free water in front of the slope, rising to the water table at the far end."},
}};

// The description of a template id; empty for an id without one.
QString keterangan(std::string_view id);

// The small picture of a section (geometry record) with its water table (water record or
// none): soils in the automatic colours, the ground line, the water line; true
// proportions, 3 pixels of margin. A geometry without interfaces gives the white
// background alone; a record lacking a field fails with the reader's error.
QPixmap _ikon(const Json& geo, const Json* air = nullptr, QSize size = IKON);

// ---- preview

// A read-only view that draws a project as the canvas does and keeps it fitted.
class Pratinjau : public QGraphicsView {
public:
    Pratinjau();
    // Draws the project (canonical units) without a result, then fits it; errors of the
    // drawing pass on, with what was drawn so far left in the scene.
    void tampil(const Json& proyek);
    // Fits the drawing, widened by 6 % left and right and 10 % above and below.
    void pas();

    QGraphicsScene* sc;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// ---- the preview project

// A copy of a project without what does not belong to a template's picture: no
// reinforcement, surcharges, rigid bodies, annotations or earthwork, no soil polygons
// unless `poligon` keeps them (a water table drawn on the project's own section), and no
// slip circle (radius 0, circular surface).
Json _lucuti(const Json& proyek, bool poligon = false);
// Puts a template's result into the preview project p. A section: the geometry, the
// project's soils (a new project's default soil when it has none) assigned to the
// interfaces in order with the last repeating, and no water table. A water table: the
// geometry geo_aktif, and the result's keys laid over the project's water record.
void _pasang_hasil(Json& p, bool geometri, const Json& hasil, const Json& geo_aktif);

// ---- the dialog

// A template of either kind: its build function takes the values and the geometry on
// which a water table is placed (the geometry templates ignore it).
using BangunTemplat = std::function<Json(const Json& nilai, const Json& geo)>;

struct EntriTemplat {
    std::string_view id;
    std::string_view judul;
    const std::vector<app::ParameterTemplat>* parameter;
    BangunTemplat bangun;
};

// The templates of a kind: "geometri" the section shapes, anything else the water tables.
std::vector<EntriTemplat> daftar_templat(const std::string& jenis);

class GaleriTemplate : public QDialog {
public:
    // geometri_aktif: the draft's geometry (none or empty: the default single slope);
    // proyek: the draft in canonical units (none or empty: a new project). Both are
    // copied; the caller's documents are never changed.
    GaleriTemplate(QWidget* parent, std::string jenis, const Json* geometri_aktif = nullptr,
                   const Json* proyek = nullptr);

    // The thumbnail of one template with its default values.
    QPixmap _contoh(const std::vector<app::ParameterTemplat>& params, const BangunTemplat& f) const;
    // Selects the template of a row (negative: nothing happens), from its defaults.
    void _pilih(int row);
    // Sets the slope "n" of a template that has one, rebuilding the form.
    void _set_n(double n);
    // Rebuilds the parameter form from params and nilai.
    void _bangun_form();
    // Builds hasil from the values and draws the preview project.
    void _perbarui();
    // OK: accepted only while every parameter shown is valid and there is a result; else
    // the error line says why and a refused field takes the cursor.
    void _ok();

    std::string jenis;
    std::optional<Json> hasil;
    Json geo_aktif;
    Json proyek;
    std::vector<EntriTemplat> daftar_t;

    QListWidget* kartu;
    QLabel* judul;
    QLabel* ket;
    QGroupBox* g_param;
    QVBoxLayout* wadah_form;
    QWidget* chips = nullptr;
    Pratinjau* pratinjau;
    QDialogButtonBox* tombol;
    QLabel* error = nullptr;
    BoundForm* form = nullptr;
    QLabel* _tanpa_param = nullptr;

    BangunTemplat f;
    std::vector<app::ParameterTemplat> params;
    Json nilai = Json::object();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _buat_chips();
};

}  // namespace kavreno::ui
