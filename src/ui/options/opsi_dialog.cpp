#include "ui/options/opsi_dialog.hpp"
#include "ui/bound/teks_putus.hpp"

#include "dasar/errors.hpp"
#include "project/core/json_access.hpp"
#include "project/hitung/hitung.hpp"
#include "project/core/kosakata.hpp"
#include "project/core/periksa_nilai.hpp"
#include "project/pengguna/pengaturan.hpp"
#include "project/core/proyek.hpp"
#include "project/core/units.hpp"
#include "ui/bound/bound_form.hpp"
#include "ui/bound/dialog_bounds.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/look/gaya.hpp"
#include "ui/options/opsi_data.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kavreno::ui {

namespace {

using project::kunci;

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string s(std::string_view v) { return std::string(v); }

std::string kecil(std::string_view nama) {
    std::string t(nama);
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return t;
}

Json medan(const std::string& key, const std::string& label, std::optional<double> lo = {},
          std::optional<double> hi = {}) {
    Json f{{"key", key}, {"label", label}};
    if (lo) f["lo"] = *lo;
    if (hi) f["hi"] = *hi;
    return f;
}

// Two groups of factors stand side by side in a page of the dialog's fixed width: their
// forms drop the inner margins and take narrower inputs so that neither group is cut off.
void rapat(BoundForm* form) {
    for (QFormLayout* fl : form->findChildren<QFormLayout*>()) fl->setContentsMargins(0, 2, 0, 2);
    for (auto& [key, w] : form->editors) w->setFixedWidth(80);
}

void peringatan(QWidget* w, const std::string& teks) {
    penanya().peringatan(w, QStringLiteral("Saved settings"), q(teks));
}

}  // namespace

const std::array<OpsiDialog::Halaman, 4> OpsiDialog::PAGES{{
    {"verification", "Verification", "How the safety of the slope is proven, and the factors it uses."},
    {"methods", "Methods",
     "Methods computed when the analysis runs All methods; the chosen method of the analysis is always computed."},
    {"units", "Units", "Unit system for every input and result, and the unit weight of water."},
    {"saved", "Saved settings", "Named sets of these options, shared by every project on this computer."},
}};

OpsiDialog::OpsiDialog(PemilikOpsi owner_, QWidget* parent) : QDialog(parent), owner(std::move(owner_)) {
    setWindowTitle(QStringLiteral("Program Options and Settings"));
    setObjectName(QStringLiteral("DialogBody"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(880, 630);
    setMinimumSize(720, 560);

    Json& o = kunci(owner.draft(), "options");
    opsi::lengkapi_opsi(o);
    data = opsi::data_opsi(o);
    metode_semua = o.at("methods_all");
    const std::string system = owner.system();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    root->addLayout(body, 1);
    auto* daftar = new QListWidget;
    daftar->setObjectName(QStringLiteral("SidebarOpsi"));
    daftar->setFixedWidth(178);
    daftar->setFrameShape(QFrame::NoFrame);
    auto* garis = new QFrame;
    garis->setFrameShape(QFrame::VLine);
    garis->setObjectName(QStringLiteral("PemisahOpsi"));
    auto* stack = new QStackedWidget;
    body->addWidget(daftar);
    body->addWidget(garis);
    body->addWidget(stack, 1);
    for (const Halaman& h : PAGES) {
        auto* page = new QWidget;
        auto* lay = new QVBoxLayout(page);
        lay->setContentsMargins(22, 18, 22, 14);
        lay->setSpacing(9);
        auto* judul = new QLabel(q(h.title));
        judul->setObjectName(QStringLiteral("JudulOpsi"));
        lay->addWidget(judul);
        lay->addWidget(caption(q(h.description)));
        lay->addSpacing(4);
        stack->addWidget(scroll_body(page));
        pages[h.key] = lay;
        daftar->addItem(q(h.title));
    }
    connect(daftar, &QListWidget::currentRowChanged, stack, &QStackedWidget::setCurrentIndex);
    // A refused input brings its page forward: the list follows.
    connect(stack, &QStackedWidget::currentChanged, daftar, [daftar](int i) { daftar->setCurrentRow(i); });
    daftar->setCurrentRow(0);

    _halaman_verifikasi(system);
    _halaman_metode();
    _halaman_satuan(system);
    _halaman_simpanan();
    _kaki_tombol(root);

    _tampil();
}

// The Verification page: the methodology, the design approach and the factors of each methodology.
void OpsiDialog::_halaman_verifikasi(const std::string& system) {
    auto rekaman = [this]() -> Json& { return data; };
    QVBoxLayout* lay = pages.at("verification");
    _sub(lay, QStringLiteral("Verification methodology"));
    _grup.push_back(new QButtonGroup(this));
    _grup.push_back(new QButtonGroup(this));
    for (const auto& v : project::VERIFICATIONS) {
        auto* rb = new QRadioButton(q(v.label));
        rb->setObjectName(q("verifikasi_" + s(v.kunci)));
        rb->setChecked(data.at("verification") == s(v.kunci));
        _grup[0]->addButton(rb);
        lay->addWidget(rb);
        const std::string k(v.kunci);
        connect(rb, &QRadioButton::toggled, this, [this, k](bool on) { _pilih_verifikasi(on, k); });
    }
    lay->addSpacing(8);

    Json approaches = Json::array();
    for (const auto& a : project::APPROACHES) approaches.push_back(Json::array({s(a.kunci), s(a.label)}));
    Json da = Json::array();
    da.push_back(Json{{"key", "approach"}, {"label", "Design approach (EN 1997)"}, {"choices", approaches}});
    Json wf = medan("water_factor", "Partial factor on water \u03b3w", 1.0, 2.0);
    wf["tip"] = "Multiplies the pore pressures and the forces of free water (1.0: water action not factored; "
                "1.3\u20131.35 with some national annexes).";
    da.push_back(wf);
    f_da = new BoundForm(rekaman, da, system);
    lay->addWidget(f_da);

    Json fs = Json::array();
    for (const auto& st : project::SITUATIONS)
        fs.push_back(medan("fs_" + s(st.kunci), "Required FS \u2014 " + kecil(st.label), 1.0, 10.0));
    f_fs = new BoundForm(rekaman, fs, system);
    lay->addWidget(f_fs);

    Json lsf = Json::array();
    lsf.push_back(medan("ls_phi", "Reduction of tan \u03c6\u2032", 1.0, 5.0));
    lsf.push_back(medan("ls_c", "Reduction of c\u2032 (and cu)", 1.0, 5.0));
    for (const auto& st : project::SITUATIONS)
        lsf.push_back(medan("s_" + s(st.kunci), "Overall stability \u03b3s \u2014 " + kecil(st.label), 1.0, 10.0));
    f_ls = new BoundForm(rekaman, lsf, system);
    lay->addWidget(f_ls);

    f_lr = new QWidget;
    auto* lr_row = new QHBoxLayout(f_lr);
    lr_row->setContentsMargins(0, 0, 0, 0);
    for (const auto& lr : project::LRFD_SITUATIONS) {
        const std::string p = "lr_" + s(lr.kunci) + "_";
        Json f = Json::array();
        f.push_back(medan(p + "es_min", "Earth surcharge ES min", 0.0, 10.0));
        f.push_back(medan(p + "es_max", "Earth surcharge ES max", 0.0, 10.0));
        f.push_back(medan(p + "ll_min", "Live load LL min", 0.0, 10.0));
        f.push_back(medan(p + "ll_max", "Live load LL max", 0.0, 10.0));
        Json phi = medan(p + "phi_ss", "Resistance factor \u03c6SS", 0.01, 1.0);
        phi["tip"] = "Resistance factor on the stability of the slope.";
        f.push_back(phi);
        auto [box, bl] = group(q(lr.label));
        auto* form = new BoundForm(rekaman, f, system);
        rapat(form);
        bl->addWidget(form);
        lr_row->addWidget(box);
        f_lr_forms.push_back(form);
    }
    lay->addWidget(f_lr);

    f_cn = new QWidget;
    auto* cn_row = new QHBoxLayout(f_cn);
    cn_row->setContentsMargins(0, 0, 0, 0);
    for (const auto& [awalan, judul] :
         {std::pair<const char*, const char*>{"cnp_", "Polygonal slip surface"}, {"cnc_", "Circular slip surface"}}) {
        Json f = Json::array();
        for (const auto& st : project::SITUATIONS)
            f.push_back(medan(awalan + s(st.kunci), "Required FS \u2014 " + kecil(st.label), 1.0, 10.0));
        auto [box, bl] = group(QString::fromUtf8(judul));
        auto* form = new BoundForm(rekaman, f, system);
        rapat(form);
        bl->addWidget(form);
        cn_row->addWidget(box);
        f_cn_forms.push_back(form);
    }
    lay->addWidget(f_cn);
    cap = caption(QString());
    lay->addWidget(cap);
    lay->addStretch();
}

// The Methods page: the methods of the all-methods comparison, for each slip-surface shape.
void OpsiDialog::_halaman_metode() {
    QVBoxLayout* lay = pages.at("methods");
    auto* baris = new QHBoxLayout;
    for (const auto& [bentuk, judul] : {std::pair<const char*, const char*>{"circular", "Circular slip surface"},
                                        {"polygonal", "Polygonal slip surface"}}) {
        auto [box, bl] = group(QString::fromUtf8(judul));
        const Json& daftar_m = metode_semua.contains(bentuk) ? metode_semua.at(bentuk) : Json::array();
        for (const auto& m : project::metode_sah(bentuk)) {
            auto* cb = new QCheckBox(q(m.label));
            cb->setObjectName(q(std::string("metode_") + bentuk + "_" + s(m.kunci)));
            cb->setChecked(std::find(daftar_m.begin(), daftar_m.end(), Json(s(m.kunci))) != daftar_m.end());
            bl->addWidget(cb);
            const std::string b(bentuk), k(m.kunci);
            connect(cb, &QCheckBox::toggled, this, [this, b, k](bool on) { _metode(b, k, on); });
        }
        baris->addWidget(box);
    }
    lay->addLayout(baris);
    lay->addStretch();
}

// The Units page: the unit system and the unit weight of water.
void OpsiDialog::_halaman_satuan(const std::string& system) {
    auto rekaman = [this]() -> Json& { return data; };
    QVBoxLayout* lay = pages.at("units");
    _sub(lay, QStringLiteral("Unit system"));
    for (const auto& [k, teks] : {std::pair<const char*, const char*>{"SI", "SI (meters, kilonewtons, kilopascals)"},
                                  {"US", "US Customary (feet, kips, ksf)"}}) {
        auto* rb = new QRadioButton(QString::fromUtf8(teks));
        rb->setObjectName(q(std::string("sistem_") + k));
        rb->setChecked(data.at("units") == k);
        _grup[1]->addButton(rb);
        lay->addWidget(rb);
        const std::string kk(k);
        connect(rb, &QRadioButton::toggled, this, [this, kk](bool on) {
            if (on) data["units"] = kk;
        });
    }
    lay->addWidget(caption(QStringLiteral("Values are converted when you click OK or Apply.")));
    lay->addSpacing(8);
    _sub(lay, QStringLiteral("Water"));
    Json w = medan("gamma_w", "Unit weight of water", project::GAMMA_W_MIN, project::GAMMA_W_MAKS);
    w["unit"] = "unit_weight";
    f_w = new BoundForm(rekaman, Json::array({w}), system);
    lay->addWidget(f_w);
    lay->addStretch();
}

// The Saved settings page: the list of named sets and its buttons.
void OpsiDialog::_halaman_simpanan() {
    QVBoxLayout* lay = pages.at("saved");
    lst_simpan = new QListWidget;
    lst_simpan->setMaximumHeight(220);
    lay->addWidget(lst_simpan);
    auto* tombol = new QHBoxLayout;
    auto* b_simpan = new QPushButton(QStringLiteral("Save current as\u2026"));
    auto* b_terapkan = new QPushButton(QStringLiteral("Apply"));
    auto* b_hapus = new QPushButton(QStringLiteral("Delete"));
    b_simpan->setObjectName(QStringLiteral("simpan_set"));
    b_terapkan->setObjectName(QStringLiteral("terapkan_set"));
    b_hapus->setObjectName(QStringLiteral("hapus_set"));
    for (QPushButton* b : {b_simpan, b_terapkan, b_hapus}) tombol->addWidget(b);
    tombol->addStretch();
    lay->addLayout(tombol);
    lay->addStretch();
    connect(b_simpan, &QPushButton::clicked, this, [this] { _simpan(); });
    connect(b_terapkan, &QPushButton::clicked, this, [this] { _terapkan(); });
    connect(b_hapus, &QPushButton::clicked, this, [this] { _hapus(); });
    _isi_simpan();
}

// The footer: the error line and OK, Apply and Cancel.
void OpsiDialog::_kaki_tombol(QVBoxLayout* root) {
    auto* kaki = new QFrame;
    kaki->setObjectName(QStringLiteral("KakiOpsi"));
    auto* kl = new QHBoxLayout(kaki);
    kl->setContentsMargins(16, 8, 16, 10);
    error = new QLabel;
    error->setObjectName(QStringLiteral("ErrorText"));
    error->setWordWrap(true);
    error->setTextFormat(Qt::PlainText);
    kl->addWidget(error, 1);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    kl->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { QDialog::reject(); });
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { apply(); });
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    root->addWidget(kaki);
}

void OpsiDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    bilah_judul_putih(this);
    QTimer::singleShot(0, this, [this] { fit_dialog(this); });
}

void OpsiDialog::_sub(QVBoxLayout* lay, const QString& teks) {
    auto* l = new QLabel(teks);
    l->setWordWrap(true);
    l->setStyleSheet(q("font-weight:600;color:" + warna_palet(LIGHT(), "band_fg") + ";"));
    lay->addWidget(l);
}

void OpsiDialog::_pilih_verifikasi(bool on, const std::string& v) {
    if (!on) return;
    data["verification"] = v;
    _tampil();
}

void OpsiDialog::_tampil() {
    const Json& dv = data.contains("verification") ? data.at("verification") : Json();
    const std::string v = dv.is_string() ? dv.get<std::string>() : std::string();
    const std::pair<QWidget*, const char*> forms[] = {
        {f_fs, "fs"}, {f_ls, "limit"}, {f_da, "en1997"}, {f_lr, "lrfd"}, {f_cn, "cn"}};
    for (const auto& [w, k] : forms) w->setVisible(v == k);
    cap->setText(q(opsi::keterangan(v)));
}

void OpsiDialog::_metode(const std::string& bentuk, const std::string& k, bool on) {
    opsi::atur_metode(metode_semua, bentuk, k, on);
}

std::vector<BoundForm*> OpsiDialog::_urutan_form() const {
    std::vector<BoundForm*> urut{f_da, f_fs, f_ls};
    urut.insert(urut.end(), f_lr_forms.begin(), f_lr_forms.end());
    urut.insert(urut.end(), f_cn_forms.begin(), f_cn_forms.end());
    urut.push_back(f_w);
    return urut;
}

bool OpsiDialog::_valid() {
    for (BoundForm* f : _urutan_form())
        if (!f->valid()) return false;
    return true;
}

bool OpsiDialog::apply() {
    // The forms are asked in order up to the first that fails, hidden ones included; its
    // first refused input is named with the range it must keep.
    if (const auto p = penolakan_pertama(_urutan_form(), false)) {
        tunjukkan_penolakan(error, *p);
        return false;
    }
    error->setText(QString());
    try {
        opsi::tulis_opsi(kunci(owner.draft(), "options"), data, metode_semua);
        const std::string baru = project::teks(kunci(data, "units"));
        if (baru != owner.system()) {
            Json kanon = owner.kanon();
            kunci(kanon, "options")["units"] = baru;
            Json draft = project::convert(kanon, baru);
            owner.ganti_system(baru);
            data["gamma_w"] = kunci(kunci(draft, "options"), "gamma_w");
            owner.ganti_draft(std::move(draft));
            QTimer::singleShot(0, this, [this] { _tutup_antri(); });
        }
        owner._ringkas_opsi();
        owner.changed();
    } catch (const kavreno::Error& e) {
        // The draft that cannot be converted stays as the forms left it.
        error->setText(potong_tampil(QString::fromUtf8(e.what())));
        return false;
    }
    return true;
}

void OpsiDialog::accept() {
    if (apply()) QDialog::accept();
}

void OpsiDialog::_tutup_antri() {
    if (_tahan_tutup) _tutup_tertunda = true;
    else QDialog::accept();
}

void OpsiDialog::_isi_simpan() {
    lst_simpan->clear();
    for (const std::string& n : opsi::nama_urut(project::pengaturan::daftar())) lst_simpan->addItem(q(n));
}

std::optional<QString> OpsiDialog::_terpilih() {
    QListWidgetItem* it = lst_simpan->currentItem();
    if (!it) {
        error->setText(QStringLiteral("Select a saved setting first."));
        return std::nullopt;
    }
    return it->text();
}

void OpsiDialog::_simpan() {
    // An apply that changes the unit system queues the close; the name prompt runs an
    // event loop of its own, so the close waits until the save has ended.
    _tahan_tutup = true;
    auto lepas = [this] {
        _tahan_tutup = false;
        if (_tutup_tertunda) {
            _tutup_tertunda = false;
            QDialog::accept();
        }
    };
    if (!apply()) return lepas();
    const std::optional<QString> nama =
        penanya().teks(this, QStringLiteral("Saved settings"), QStringLiteral("Name:"), QString());
    if (!nama) return lepas();
    try {
        const std::string salinan =
            project::pengaturan::simpan(nama->toStdString(), kunci(owner.kanon(), "options"));
        if (!salinan.empty())
            peringatan(this, "The settings file could not be read. It was kept as " + salinan +
                                 " and a new settings file was started.");
    } catch (const kavreno::Error& e) {
        peringatan(this, e.what());
    }
    _isi_simpan();
    lepas();
}

void OpsiDialog::_terapkan() {
    const std::optional<QString> nama = _terpilih();
    if (!nama) return;
    const std::string n = nama->toStdString();
    Json baru;
    std::string sistem;
    try {
        // A hand-edited file must not bring values into the draft that the forms refuse.
        const Json sets = project::pengaturan::daftar();
        if (auto it = sets.find(n); it != sets.end())
            if (const auto k = opsi::kunci_salah(*it)) {
                peringatan(this, "Settings '" + n + "' hold an invalid value for '" + *k + "'.");
                return;
            }
        Json p = project::pengaturan::terapkan(n, owner.kanon());
        project::lengkapi(p);
        sistem = project::teks(kunci(kunci(p, "options"), "units"));
        baru = project::convert(p, sistem);
    } catch (const kavreno::Error& e) {
        peringatan(this, e.what());
        return;
    }
    owner.ganti_system(sistem);
    owner.ganti_draft(std::move(baru));
    owner._ringkas_opsi();
    owner.changed();
    QDialog::accept();
}

void OpsiDialog::_hapus() {
    const std::optional<QString> nama = _terpilih();
    if (!nama) return;
    try {
        project::pengaturan::hapus(nama->toStdString());
    } catch (const kavreno::Error& e) {
        peringatan(this, e.what());
    }
    _isi_simpan();
}

}  // namespace kavreno::ui
