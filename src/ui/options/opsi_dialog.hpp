// The Program Options dialog: verification methodology and factors, the methods of the
// all-methods comparison, units and water, and the named settings sets of the user.
#pragma once

#include "project/core/json_berkas.hpp"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QShowEvent;
class QVBoxLayout;

namespace kavreno::ui {

class BoundForm;
using project::Json;

// What the dialog needs of the step dialog that opens it. The draft is asked for again
// at every use, since a change of unit system or an applied set replaces it whole.
struct PemilikOpsi {
    std::function<Json&()> draft;                        // the project in display units
    std::function<void(Json)> ganti_draft;               // replaces the draft by a new one
    std::function<std::string()> system;                // "SI" or "US"
    std::function<void(const std::string&)> ganti_system;
    std::function<Json()> kanon;                         // the draft in canonical units, a new document
    std::function<void()> changed;                      // the owner's edit notification
    std::function<void()> _ringkas_opsi;                // refreshes the owner's options summary
};

class OpsiDialog : public QDialog {
    Q_OBJECT

public:
    struct Halaman {
        const char* key;
        const char* title;
        const char* description;
    };
    static const std::array<Halaman, 4> PAGES;

    // Builds the dialog as a child of parent (the step dialog); fills the missing "lrfd",
    // "cn" and "methods_all" records into the owner's draft at once.
    OpsiDialog(PemilikOpsi owner, QWidget* parent = nullptr);

    void _sub(QVBoxLayout* lay, const QString& teks);
    void _pilih_verifikasi(bool on, const std::string& v);
    void _tampil();
    void _metode(const std::string& bentuk, const std::string& k, bool on);
    // The bound forms in the order they are asked.
    std::vector<BoundForm*> _urutan_form() const;
    bool _valid();
    // Apply: refused while an input is refused, with that input named in the error line.
    bool apply();
    void accept() override;

    void _isi_simpan();
    std::optional<QString> _terpilih();
    void _simpan();
    void _terapkan();
    void _hapus();

    PemilikOpsi owner;
    Json data;
    Json metode_semua;
    std::map<std::string, QVBoxLayout*> pages;
    std::vector<QButtonGroup*> _grup;
    BoundForm* f_da = nullptr;
    BoundForm* f_fs = nullptr;
    BoundForm* f_ls = nullptr;
    QWidget* f_lr = nullptr;
    std::vector<BoundForm*> f_lr_forms;
    QWidget* f_cn = nullptr;
    std::vector<BoundForm*> f_cn_forms;
    QLabel* cap = nullptr;
    BoundForm* f_w = nullptr;
    QListWidget* lst_simpan = nullptr;
    QLabel* error = nullptr;
    QDialogButtonBox* buttons = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The pages and the footer, built in this order by the constructor.
    void _halaman_verifikasi(const std::string& system);
    void _halaman_metode();
    void _halaman_satuan(const std::string& system);
    void _halaman_simpanan();
    void _kaki_tombol(QVBoxLayout* root);
    // The close that follows a change of unit system; held while a save asks its name.
    void _tutup_antri();
    bool _tahan_tutup = false;
    bool _tutup_tertunda = false;
};

}  // namespace kavreno::ui
