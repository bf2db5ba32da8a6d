// The parameter dialog of one reinforcement element or surcharge: titled groups of fields
// that follow the choices, an illustration, live computed values, a size fixed before it shows.
#pragma once

#include "project/core/json_berkas.hpp"
#include "ui/bound/bound_form.hpp"
#include "ui/perkuatan_ui/panel_elemen.hpp"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace kavreno::ui {

class VectorArt;

// The short explanation of how an element of a kind acts.
QString penjelasan(const std::string& kind);

class DialogElemen : public QDialog {
public:
    // Builds the dialog on a record (display units), refreshed and with its size locked;
    // it is not yet shown. nomor is the 1-based row number of an edited element.
    DialogElemen(PanelElemen& panel, std::string kind, Json data, bool baru, std::optional<int> nomor = std::nullopt);
    // Detaches the forms from the record before it goes: closing moves the focus away
    // from an entry, which would otherwise store into a record no longer there.
    ~DialogElemen() override;
    // Keeps the dialog inside the screen's available area each time it is shown.
    void showEvent(QShowEvent* event) override;

    // The refresh after every stored edit: illustration, computed values, the empty note
    // and the rows the current choices use.
    void segarkan();
    // The height the dialog needs in its current state, word-wrapped labels included.
    int _tinggi_perlu();
    // The OK action: accepts once every form's shown input is valid; else says the first
    // refusal in the error line and puts the cursor in its field.
    void ok();
    // After the dialog closed: detaches the refresh, tidies a surcharge and gives the
    // record when the dialog was accepted.
    std::optional<Json> selesai();

    // Geometry actions and the table import behind their buttons.
    void perpanjang(bool kiri);
    void ke_tanah();
    void impor_tabel();

    PanelElemen& panel;
    std::string kind;
    Json data;
    bool baru;
    std::string sy;
    double fl = 1.0;
    std::vector<BoundForm*> forms;
    std::vector<QGroupBox*> groups;
    std::vector<QLabel*> info;
    QLabel* kosong = nullptr;
    VectorArt* gambar = nullptr;
    QLabel* penjelas = nullptr;
    QPushButton* b_ok = nullptr;
    // The line above the buttons that says why Add or OK was refused.
    QLabel* error = nullptr;
    // Geotextile location: the extend buttons and the length read-out.
    QPushButton* b_kiri = nullptr;
    QPushButton* b_kanan = nullptr;
    QLabel* lbl_L = nullptr;
    // Pile: the terrain button, the table import and its box.
    QPushButton* b_tanah = nullptr;
    QPushButton* b_t = nullptr;
    QLabel* kot_t = nullptr;
    // The boxes of the nail and geotextile computations.
    QLabel* kot_rt = nullptr;
    QLabel* kot_tp = nullptr;
    QLabel* kot_bearing = nullptr;
    // The tallest height the choices gave while the size was locked.
    int terbesar = 0;

private:
    // The refresh hooks of one group's form, run in this order.
    struct Kait {
        std::function<void()> _panjang, _bearing, _info;
    };
    std::vector<Kait> kait;
    BoundForm* fm_lokasi = nullptr;
    BoundForm* fm_tabel = nullptr;
    bool _selesai = false;

    void kunci_ukuran();
    BoundForm* form_dengan(const std::string& key) const;
    Json kanon_panel();
};

}  // namespace kavreno::ui
