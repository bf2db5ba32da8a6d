// The soil material editor: one soil record edited on a copy in six bound forms, with its
// colour, hatch pattern and typical soils, live availability, required marks and strength line.
#pragma once

#include "ui/steps/workflow_dialog.hpp"

#include <QColor>
#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavreno::ui {

class DataPlot;

class EditorTanah : public QDialog {
public:
    // The editor over a copy of soil m (display units) for the step dialog's draft.
    EditorTanah(WorkflowDialog& panel, const Json& m);

    // Keeps the dialog inside the screen's available area each time it is shown.
    void showEvent(QShowEvent* event) override;
    // Paints the colour button with the soil's shown colour.
    void swatch();
    // Asks for a colour; a chosen one is stored and painted.
    void pilih_warna();
    // Fills the forms with typical soil i (entry i of the combo; 0 fills nothing).
    void isi_db(int i);
    // Brings rows, availability, the computed γsat, required marks and the line up to date.
    void segarkan();
    // The copy's value of k as a number (0 for missing or unreadable values).
    double nilai_(const std::string& k) const;
    // Checks the six forms in order; stays open at the first that does not pass, with its
    // refusal in the error line and the field focused.
    void accept() override;
    // The refusal of one field: its label and the reason its editor gives.
    static QString penolakan(const FieldForm& f, const std::string& key, const QWidget* w);
    // The copy with its working keys resolved.
    Json hasil() const;

    Json copy;
    std::string system;
    int idx_warna = 0;
    std::string water_type;
    bool ada_piezo = false;
    Json gamma_w;
    BoundForm* f_nama = nullptr;
    BoundForm* f_berat = nullptr;
    BoundForm* f_uplift = nullptr;
    BoundForm* f_kuat = nullptr;
    BoundForm* f_air = nullptr;
    BoundForm* f_fol = nullptr;
    QPushButton* b_warna = nullptr;
    QComboBox* cb_pola = nullptr;
    QComboBox* cb_db = nullptr;
    QLabel* info = nullptr;
    DataPlot* plot = nullptr;
    QLabel* cap = nullptr;
    // The line under the forms that says why OK was refused.
    QLabel* error = nullptr;

private:
    // A bound form over the copy, in the editor's unit system.
    using BuatForm = std::function<BoundForm*(Json)>;
    // The groups of the forms, built in this order by the constructor.
    std::array<QLabel*, 3> _grup_material(const WorkflowDialog& panel, QVBoxLayout* kiri, const BuatForm& buat);
    void _grup_uplift(QVBoxLayout* kiri, const BuatForm& buat);
    QGroupBox* _grup_air(const Json& surf, const BuatForm& buat);
};

// How the editor is run: modally by default; tests drive it without an event loop.
using JalankanEditorTanah = std::function<int(EditorTanah&)>;
void atur_jalankan_editor_tanah(JalankanEditorTanah f);

// The colour chooser: the chosen colour, or an invalid one when cancelled.
using PemilihWarna = std::function<QColor(const QColor& awal, QWidget* parent, const QString& title)>;
void atur_pemilih_warna(PemilihWarna f);

}  // namespace kavreno::ui
