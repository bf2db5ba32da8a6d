/*
 * Builds the modal editor for one reinforcement element or surcharge and hands back the edited
 * record. The forms write straight into the dialog's own record, and each change runs one refresh
 * that recomputes the picture, the computed boxes and the visible rows from that record. Values
 * that depend on the project geometry come from the panel's canonical draft, requested through a
 * callback. The constructor has to finish the widgets, the first refresh and the column widths
 * before it measures every choice and fixes the size. buka_editor_elemen runs the whole sequence:
 * construct, exec, then selesai for the result.
 */
#include "ui/perkuatan_ui/dialog_elemen.hpp"
#include "ui/bound/teks_putus.hpp"

#include "project/core/teks_angka.hpp"
#include "project/core/units.hpp"
#include "ui/bound/dialog_bounds.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/look/artwork.hpp"
#include "ui/perkuatan_ui/daftar_elemen.hpp"
#include "ui/elemen/elemen.hpp"
#include "ui/elemen/elemen_hitung.hpp"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace kavreno::ui {

namespace {

// The right column: the illustration, its caption and the boxes beside the forms. It is
// this wide where the screen has room, and gives way down to LEBAR_KANAN_MIN where the forms
// would otherwise be squeezed until an entry or a label shows cut.
constexpr int LEBAR_KANAN = 476;
constexpr int LEBAR_KANAN_MIN = 400;
// The picture height at the full column width. A narrower column scales it in proportion: at width
// 400 it is 136 * 400 / 476 = 114 in whole pixels.
constexpr int TINGGI_GAMBAR = 136;

QString q(const std::string& s) { return QString::fromStdString(s); }

// A result without text leaves the label's old text in place and changes only its visibility.
void isi(QLabel* kotak, const IsiKotak& k) {
    if (k.teks) kotak->setText(q(*k.teks));
    kotak->setVisible(k.tampil);
}

// A row of buttons under a form, closed by a stretch.
QHBoxLayout* baris_tombol(QVBoxLayout* lay, std::initializer_list<QPushButton*> tombol) {
    auto* h = new QHBoxLayout;
    for (QPushButton* b : tombol) h->addWidget(b);
    h->addStretch(1);
    lay->addLayout(h);
    return h;
}

QPushButton* tombol(const char* teks, const char* tip) {
    auto* b = new QPushButton(QString::fromUtf8(teks));
    b->setToolTip(QString::fromUtf8(tip));
    return b;
}

// The choice values of a field of a form, in list order.
std::vector<Json> nilai_pilihan(const BoundForm* fm, const std::string& key) {
    std::vector<Json> out;
    // A choice is either a plain value or a two-item array whose first item is the stored value,
    // so a pair gives its first item and anything else is taken whole. An unknown key, or a field
    // without choices, gives an empty list.
    for (const Json& fd : fm->fields)
        if (fd.value("key", "") == key && fd.contains("choices"))
            for (const Json& c : fd.at("choices")) out.push_back(c.is_array() && c.size() == 2 ? c.at(0) : c);
    return out;
}

}  // namespace

QString penjelasan(const std::string& kind) {
    if (kind == "surcharges")
        return QStringLiteral(
            "Strip: uniform q from start to end x. Trapezoidal: q varies linearly. Line: f at start x. Concentrated: F "
            "on l \u00d7 b, spread 2:1 down to the slip surface. Each surcharge takes one partial factor, from the slice "
            "below its centre of gravity; favourable variable and accidental surcharges are ignored.");
    if (kind == "anchors")
        return QStringLiteral(
            "The prestress force acts at the head towards the soil (not factored) when the slip surface cuts the anchor "
            "before the end of its root.");
    if (kind == "nails")
        return QStringLiteral(
            "Force at the slip surface: min(Tp\u00b7x; Rt; Rf + Tp\u00b7y), x behind and y in front of the slip surface.");
    if (kind == "geotextiles")
        return QStringLiteral("Force: min(Rt; capacity of the length anchored outside the sliding mass).");
    if (kind == "piles") return QStringLiteral("T acts per pile spacing where the pile crosses the slip surface (not factored).");
    return {};
}

DialogElemen::DialogElemen(PanelElemen& panel_, std::string kind_, Json data_, bool baru_, std::optional<int> nomor)
    : QDialog(panel_.induk_editor()), panel(panel_), kind(std::move(kind_)), data(std::move(data_)), baru(baru_) {
    // The code below reads and writes the record by key, so anything that is not an object is
    // replaced by an empty one first.
    if (!data.is_object()) data = Json::object();
    sy = panel.sistem_draft();
    setObjectName(QStringLiteral("DialogBody"));
    const QString nama_k = q(nama(kind));
    // The row number appears only when an existing element is edited; for a new one nomor is
    // ignored.
    setWindowTitle(baru ? QStringLiteral("New ") + nama_k
                        : QStringLiteral("Edit ") + nama_k +
                              (nomor ? QStringLiteral(" ") + q(project::teks_int(*nomor)) : QString()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* luar = new QVBoxLayout(this);
    luar->setContentsMargins(14, 12, 14, 12);
    luar->setSpacing(10);
    auto* dua = new QHBoxLayout;
    dua->setSpacing(16);
    auto* root = new QVBoxLayout;
    root->setSpacing(10);
    auto* kanan = new QVBoxLayout;
    kanan->setSpacing(8);
    // The left column takes all the stretch, so spare width goes to the forms while the right
    // column stays at the width set for it further down.
    dua->addLayout(root, 1);
    dua->addLayout(kanan, 0);
    luar->addLayout(dua, 1);

    fl = project::factor(sy, "length");
    // Passed as a callback, so the draft is requested from the panel when a computation calls it
    // and not captured once here.
    const Kanon kanon = [this] { return kanon_panel(); };

    // A missing or null head level is filled in before the forms are built on the record. If no
    // starting level can be given, y stays as it was.
    if (kind == "piles" && (!data.contains("y") || data["y"].is_null()))
        if (auto y = y_awal_tiang(data, fl, kanon)) data["y"] = *y;
    if (kind == "surcharges") {
        // The load gets two working copies that exist only while the dialog is open: _f for a line
        // load and _F for a concentrated one. selesai writes the one in use back to q and erases
        // both, so neither key reaches the caller.
        const Json qv = data.contains("q") ? data["q"] : Json(0.0);
        data["_f"] = qv;
        data["_F"] = qv;
    }

    gambar = new VectorArt(q(ilustrasi(kind, data)));
    gambar->setFixedSize(LEBAR_KANAN, TINGGI_GAMBAR);
    kanan->addWidget(gambar, 0, Qt::AlignTop);

    const std::vector<std::string> kanan_judul = GRUP_KANAN(kind);
    std::vector<QGroupBox*> ke_kanan;
    // The forms get a reference to the member itself, not a copy. Code that assigns data as a
    // whole, as kunci_ukuran does, therefore still leaves them bound to the live record.
    const PegangRekaman rekaman = [this]() -> Json& { return data; };
    for (const auto& [judul, fields] : grup(kind)) {
        auto [box, lay] = group(q(judul));
        auto* fm = new BoundForm(rekaman, fields, sy);
        lay->addWidget(fm);
        Kait k;
        // The extra controls are attached by kind and exact group title. If a title changes in the
        // group table, its branch no longer matches and the buttons, boxes and hooks of that group
        // are not created.
        if (kind == "geotextiles" && judul == "Reinforcement location") {
            const char* tip = "Extends this end along the reinforcement to the ground surface (or the model edge).";
            b_kiri = tombol("Extend to the left", tip);
            b_kanan = tombol("Extend to the right", tip);
            baris_tombol(lay, {b_kiri, b_kanan});
            lbl_L = caption(QString());
            lay->addWidget(lbl_L);
            fm_lokasi = fm;
            connect(b_kiri, &QPushButton::clicked, this, [this] { perpanjang(true); });
            connect(b_kanan, &QPushButton::clicked, this, [this] { perpanjang(false); });
            k._panjang = [this] { lbl_L->setText(q(teks_panjang(data, sy))); };
            k._panjang();
        } else if (kind == "geotextiles" && judul == "Reinforcement parameters") {
            kot_bearing = kotak_info();
            info.push_back(kot_bearing);
            k._bearing = [this, kanon] { isi(kot_bearing, bearing(data, sy, fl, kanon)); };
        } else if (kind == "nails" && judul == "Tension strength") {
            kot_rt = kotak_info();
            info.push_back(kot_rt);
            k._info = [this] { isi(kot_rt, rt_hitung(data, sy)); };
        } else if (kind == "nails" && judul == "Pull-out resistance") {
            kot_tp = kotak_info();
            info.push_back(kot_tp);
            k._info = [this, kanon] { isi(kot_tp, tp_hitung(data, sy, kanon)); };
        } else if (kind == "piles" && judul == "Pile location") {
            b_tanah = tombol("Locate to the terrain", "Puts the pile head on the ground surface of the active stage at x.");
            baris_tombol(lay, {b_tanah});
            connect(b_tanah, &QPushButton::clicked, this, [this] { ke_tanah(); });
        } else if (kind == "piles" && judul == "Pile parameters") {
            b_t = tombol("Import shear demand from Pondrix\u2026",
                         "Paste or open the Pondrix table 'Shear Demand Along Pile \u2014 Results'.");
            baris_tombol(lay, {b_t});
            kot_t = kotak_info();
            info.push_back(kot_t);
            fm_tabel = fm;
            connect(b_t, &QPushButton::clicked, this, [this] { impor_tabel(); });
            // The import button follows the visibility of its box, so both appear and disappear
            // together as the options change.
            k._info = [this, kanon] {
                const IsiKotak h = tabel_info(data, sy, fl, kanon);
                isi(kot_t, h);
                b_t->setVisible(h.tampil);
            };
        }
        // Groups meant for the right column are held back here, because the explanation and the
        // computed box have to be added above them.
        if (std::find(kanan_judul.begin(), kanan_judul.end(), judul) != kanan_judul.end()) {
            ke_kanan.push_back(box);
        } else {
            root->addWidget(box);
        }
        // The three lists grow together, so the same index in each belongs to the same group. A
        // group without computed values still adds an empty hook set.
        forms.push_back(fm);
        groups.push_back(box);
        kait.push_back(std::move(k));
    }

    penjelas = caption(penjelasan(kind));
    kanan->addWidget(penjelas);
    QGroupBox* kotak_hitung = nullptr;
    // Kinds that registered no info label get no computed box, and kosong then stays null;
    // segarkan tests for that.
    if (!info.empty()) {
        auto [box, lay] = group(QStringLiteral("Computed by the program"));
        kotak_hitung = box;
        for (QLabel* l : info) lay->addWidget(l);
        kosong = caption(QStringLiteral("Nothing is computed by the program with the current options: all values are input."));
        lay->addWidget(kosong);
        kanan->addWidget(box);
    }
    for (QGroupBox* b : ke_kanan) kanan->addWidget(b);
    kanan->addStretch(1);
    root->addStretch(1);

    // Why Add or OK was refused, said above the buttons.
    error = new QLabel;
    error->setObjectName(QStringLiteral("ErrorText"));
    error->setWordWrap(true);
    error->setTextFormat(Qt::PlainText);
    // Its line is kept while empty: the size is locked before any refusal is said.
    error->setMinimumHeight(error->fontMetrics().lineSpacing());
    luar->addWidget(error);

    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    b_ok = bb->button(QDialogButtonBox::Ok);
    b_ok->setText(baru ? QStringLiteral("Add") : QStringLiteral("OK"));
    connect(bb, &QDialogButtonBox::accepted, this, [this] { ok(); });
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    luar->addWidget(bb);

    // The refresh is connected only now, when the boxes it touches exist. The direct call then
    // brings texts and rows into line with the record before anything is measured.
    for (BoundForm* fm : forms) fm->changed = [this] { segarkan(); };
    segarkan();

    // One-line labels: the form layout's height-for-width pass of wrapped labels keeps a row
    // that was hidden and is shown again at no height.
    for (BoundForm* fm : forms)
        for (auto& [key, l] : fm->_labels) l->setWordWrap(false);
    // Every label in every group gets the width of the widest one, so the entries line up from one
    // group box to the next.
    int lebar = 0;
    for (BoundForm* fm : forms)
        for (auto& [key, l] : fm->_labels) lebar = std::max(lebar, l->sizeHint().width());
    for (BoundForm* fm : forms)
        for (auto& [key, l] : fm->_labels) l->setMinimumWidth(lebar);

    // The forms keep the least width they need; the right column takes what the widest
    // dialog the screen holds leaves beside them.
    ensurePolished();
    // Example: if the dialog may be 1000 wide and the forms need 520, then 1000 - 28 margins - 16
    // spacing - 520 leaves 436. That lies within 400 to 476 and is used as it is, and the picture
    // becomes 136 * 436 / 476 = 124 high. Without a screen the full width stays.
    int kanan_lebar = LEBAR_KANAN;
    if (QScreen* layar = panel_.induk_editor() ? panel_.induk_editor()->screen() : QGuiApplication::primaryScreen()) {
        const QMargins m = luar->contentsMargins();
        const int sisa = batas_dialog(layar->availableGeometry()).width() - m.left() - m.right() - dua->spacing() -
                         root->minimumSize().width();
        kanan_lebar = std::clamp(sisa, LEBAR_KANAN_MIN, LEBAR_KANAN);
    }
    gambar->setFixedSize(kanan_lebar, TINGGI_GAMBAR * kanan_lebar / LEBAR_KANAN);
    penjelas->setMaximumWidth(kanan_lebar);
    if (kotak_hitung) kotak_hitung->setFixedWidth(kanan_lebar);
    for (QGroupBox* b : ke_kanan) b->setFixedWidth(kanan_lebar);

    // Has to come last: it fixes the dialog's size from the label and column widths set above.
    kunci_ukuran();
}

void DialogElemen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Placed by its frame, title bar included, inside the screen's available area (not
    // while its size is measured off screen).
    if (!testAttribute(Qt::WA_DontShowOnScreen)) fit_dialog(this);
}

// This body runs while data still exists. The QDialog base deletes the child entries only after
// the members are gone, so the link from entry to form has to be cut here. The callback becomes an
// empty function, not a null one, so calling it stays valid.
DialogElemen::~DialogElemen() {
    for (BoundForm* fm : forms) {
        fm->changed = [] {};
        for (auto& [key, ed] : fm->editors) ed->disconnect(fm);
    }
}

Json DialogElemen::kanon_panel() { return panel.kanon(); }

// Finds the first form that has an entry for the key, and gives null when none has.
BoundForm* DialogElemen::form_dengan(const std::string& key) const {
    for (BoundForm* fm : forms)
        if (fm->widget(key)) return fm;
    return nullptr;
}

void DialogElemen::segarkan() {
    const QString nama_g = q(ilustrasi(kind, data));
    if (nama_g != gambar->artwork_name()) gambar->set_artwork(nama_g);
    // The hooks run before the check for refused input, because they set the label texts that the
    // check may have to clear again.
    for (const Kait& k : kait) {
        if (k._panjang) k._panjang();
        if (k._bearing) k._bearing();
        if (k._info) k._info();
    }
    // A refused input is never written, so the record still holds the value before it (the
    // "1" of a "1e9" being typed): the computed values would be of that one, and say nothing.
    const bool ditolak = std::any_of(forms.begin(), forms.end(), [](BoundForm* fm) {
        return std::any_of(fm->editors.begin(), fm->editors.end(), [](const auto& e) {
            return e.second->isEnabled() && e.second->property("invalid").toBool();
        });
    });
    // Only the text is cleared and the boxes stay visible, so the note tested next does not claim
    // that nothing is computed.
    if (ditolak)
        for (QLabel* l : info) l->clear();
    // isHidden reports the explicit hide state of each label. isVisible would be false for all of
    // them while the dialog itself is not shown, as during construction.
    if (kosong)
        kosong->setVisible(std::all_of(info.begin(), info.end(), [](QLabel* l) { return l->isHidden(); }));
    // Fields that tampak does not mention keep their present visibility.
    const Json vis = tampak(kind, data);
    for (BoundForm* fm : forms) {
        for (auto& [key, ed] : fm->editors)
            if (vis.contains(key)) fm->set_row_visible(key, vis.at(key).get<bool>());
    }
}

int DialogElemen::_tinggi_perlu() {
    ensurePolished();
    for (QWidget* w : findChildren<QWidget*>()) w->ensurePolished();
    QLayout* lay = layout();
    // Rows may just have been shown or hidden, so the cached layout sizes are dropped and worked
    // out again before they are read.
    lay->invalidate();
    lay->activate();
    const int w = std::max(sizeHint().width(), lay->totalMinimumSize().width());
    // Wrapped labels make the height depend on the width. A layout without that dependency gives
    // -1, which can't win the maximum below.
    const int h = lay->hasHeightForWidth() ? lay->totalHeightForWidth(w) : -1;
    return std::max({h, lay->totalMinimumSize().height(), sizeHint().height()});
}

// Fixes the size so that switching a choice does not resize the dialog. Each combo box is tried
// value by value and left at its tallest value while the next one is tried, so boxes with 3 and 4
// choices take 7 trials instead of 12 combinations. The trials overwrite the live record, which is
// why it is copied first and put back at the end.
void DialogElemen::kunci_ukuran() {
    const Json asli = data;
    // With this attribute show() lays out and polishes the widgets without putting a window on the
    // screen. showEvent tests it too, so it must be cleared again before the real showing.
    setAttribute(Qt::WA_DontShowOnScreen, true);
    adjustSize();
    show();
    // Only the dialog's own pending events (layout, polish): work queued elsewhere in the
    // application must not run inside the editor's construction.
    QCoreApplication::sendPostedEvents(this);
    for (QObject* o : findChildren<QObject*>()) QCoreApplication::sendPostedEvents(o);
    terbesar = _tinggi_perlu();
    for (BoundForm* fm : forms)
        for (auto& [key, ed] : fm->editors) {
            auto* cb = qobject_cast<QComboBox*>(ed);
            if (!cb || cb->count() <= 1) continue;
            const std::vector<Json> nilai = nilai_pilihan(fm, key);
            std::optional<std::pair<int, Json>> terbaik;
            // Combo entries and choice values are matched by position, and the loop stops at the
            // shorter of the two lists.
            for (int i = 0; i < cb->count() && i < static_cast<int>(nilai.size()); ++i) {
                // The trial value goes into the record only; the combo box keeps displaying its
                // own entry, so nothing has to be reset in the widgets afterwards.
                data[key] = nilai[static_cast<std::size_t>(i)];
                segarkan();
                const int h = _tinggi_perlu();
                terbesar = std::max(terbesar, h);
                // The strict comparison keeps the first of several equally tall values.
                if (!terbaik || h > terbaik->first) terbaik = std::make_pair(h, data[key]);
            }
            if (terbaik) data[key] = terbaik->second;
        }
    segarkan();
    const int lebar = sizeHint().width();
    // Measured once more because the record now holds the tallest value of every box together, a
    // state that may be taller than any single trial.
    setFixedSize(lebar, std::max(terbesar, _tinggi_perlu()));
    hide();
    setAttribute(Qt::WA_DontShowOnScreen, false);
    // The refresh has to follow the restore, otherwise the rows and boxes would still show the
    // last trial state.
    data = asli;
    segarkan();
}

void DialogElemen::ok() {
    // A field the current choices hide takes no part in the element: a stored value out of
    // its range there (K 0 on a constant pile) does not hold the dialog open.
    if (const auto p = penolakan_pertama(forms)) {
        tunjukkan_penolakan(error, *p);
        return;
    }
    error->clear();
    accept();
}

// Call it after exec has returned, since it reads the dialog result. A line load with _f 25 and x1
// 3 leaves with q 25, x2 3 and q2 25. A missing or non-text type counts as a strip, and only a
// trapezoidal load keeps a q2 of its own.
std::optional<Json> DialogElemen::selesai() {
    for (BoundForm* fm : forms) fm->changed = [] {};
    _selesai = true;
    if (kind == "surcharges") {
        const std::string t = data.contains("type") && data["type"].is_string() ? data["type"].get<std::string>() : "strip";
        if (t == "line" || t == "concentrated") {
            const char* kunci = t == "line" ? "_f" : "_F";
            if (data.contains(kunci)) data["q"] = data[kunci];
            if (data.contains("x1")) data["x2"] = data["x1"];
        }
        if (t != "trapezoidal" && data.contains("q")) data["q2"] = data["q"];
        data.erase("_f");
        data.erase("_F");
    }
    if (result() == QDialog::Accepted) return data;
    return std::nullopt;
}

void DialogElemen::perpanjang(bool kiri) {
    if (!fm_lokasi) return;
    // Stores what the entries hold first, so the extension is computed from the values the user
    // sees.
    fm_lokasi->_store();
    Perpanjangan h;
    try {
        h = ui::perpanjang(data, kiri, fl, [this] { return kanon_panel(); });
    } catch (const std::exception& e) {
        lbl_L->setText(potong_tampil(q(e.what())));
        return;
    }
    // A message in place of a point means the end was not moved; it is shown in the length line
    // and the record keeps its coordinates.
    if (h.pesan) {
        lbl_L->setText(potong_tampil(q(*h.pesan)));
        return;
    }
    // Only the two coordinates of the moved end are loaded. The length is read from the record, so
    // it is written after the store.
    Json baru_ = Json::object();
    baru_[h.kx] = h.x;
    baru_[h.ky] = h.y;
    fm_lokasi->load(baru_);
    fm_lokasi->_store();
    lbl_L->setText(q(teks_panjang(data, sy)));
}

// Finds its form by the y field and not by the group title. A UserError brings its own text to the
// warning, while any other exception gets a fixed one; in both cases y is left alone.
void DialogElemen::ke_tanah() {
    BoundForm* fm = form_dengan("y");
    if (!fm) return;
    fm->_store();
    double y = 0.0;
    try {
        y = y_di_tanah(data, fl, [this] { return kanon_panel(); });
    } catch (const UserError& e) {
        penanya().peringatan(this, QStringLiteral("Locate to the terrain"), q(e.what()));
        return;
    } catch (const std::exception&) {
        penanya().peringatan(this, QStringLiteral("Locate to the terrain"),
                             QStringLiteral("The ground surface of the active stage cannot be found at this x: complete "
                                            "the geometry and the head x first."));
        return;
    }
    fm->load(Json{{"y", y}});
}

void DialogElemen::impor_tabel() {
    if (!fm_tabel) return;
    auto tabel = ambil_tabel_pondrix(this);
    if (!tabel) return;
    // The table is in the record before the distribution switches to it, so the refresh already
    // finds the new demand. A cancelled import returns earlier and changes nothing.
    data["demand"] = demand_tampil(*tabel, sy);
    fm_tabel->load(Json{{"distribution", "table"}});
    fm_tabel->changed();
}

std::optional<Json> buka_editor_elemen(PanelElemen& panel, const std::string& kind, Json rec, bool baru,
                                      std::optional<int> nomor) {
    DialogElemen d(panel, kind, std::move(rec), baru, nomor);
    // exec blocks until the dialog closes. selesai then returns a copy of the record, which
    // outlives the local dialog.
    d.exec();
    return d.selesai();
}

}  // namespace kavreno::ui
