// The three small pages of the step dialog: project information, annotations and the
// summary of the program options.
#include "ui/steps/workflow_dialog.hpp"

#include "laporan/laporan_html.hpp"
#include "project/core/teks_angka.hpp"
#include "project/core/faktor.hpp"
#include "project/core/kosakata.hpp"
#include "project/core/proyek.hpp"
#include "project/core/units.hpp"
#include "ui/bound/teks_putus.hpp"
#include "ui/bound/teks_sunting.hpp"
#include "ui/bound/widgets.hpp"
#include "ui/kit/formkit.hpp"
#include "ui/look/artwork.hpp"
#include "ui/look/gaya.hpp"
#include "ui/options/opsi_dialog.hpp"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavreno::ui {

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

PembukaOpsi& pembuka_opsi() {
    static PembukaOpsi f;
    return f;
}

// A number of the summary as printf's %g writes it, always with a point.
std::string g(const Json& v) {
    if (!v.is_number()) return "\u2014";
    return project::teks_g(v.get<double>());
}

// A record's entry, or null.
const Json& entri(const Json& d, const char* k) {
    static const Json kosong;
    if (!d.is_object()) return kosong;
    const auto it = d.find(k);
    return it == d.end() ? kosong : *it;
}

// Both quotation marks too: the names go into rich text.
std::string html(std::string_view s) { return app::html_escape(s); }

std::string kecil(std::string_view s) {
    std::string t(s);
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

}  // namespace

void atur_pembuka_opsi(PembukaOpsi f) { pembuka_opsi() = std::move(f); }

// ---- Project Information

void WorkflowDialog::build_project() {
    body->insertWidget(0, section_header(QStringLiteral("Project Information"),
                                         QStringLiteral("Identify this project (optional \u2014 written to the output "
                                                        "report).")));
    auto [box, lay] = _gb(QStringLiteral("Project"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(7);
    grid->setColumnStretch(1, 1);
    static const std::array<std::pair<const char*, const char*>, 5> BARIS{
        {{"Title", "name"}, {"Company", "company"}, {"Description", "notes"}, {"Designer", "engineer"},
         {"Date", "date"}}};
    auto isi = [this](const char* k) -> QString {
        const Json& v = entri(draft["info"], k);
        return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
    };
    int r = 0;
    for (const auto& [label, k] : BARIS) {
        const std::string kunci = k;
        const QString teks = isi(k);
        QWidget* ed = nullptr;
        bool utuh = false;
        if (kunci == "notes") {
            auto* te = new QPlainTextEdit;
            bungkus_kata(te);
            utuh = isi_editor(te, teks);
            te->setFixedHeight(74);
            // An editor that shows only the start of the notes never writes: the draft keeps them whole.
            if (utuh)
                QObject::connect(te, &QPlainTextEdit::textChanged, this,
                                 [this, te, kunci] { draft["info"][kunci] = te->toPlainText().toStdString(); });
            ed = te;
        } else {
            auto* le = new QLineEdit;
            utuh = isi_editor(le, teks);
            if (kunci == "date") le->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
            if (utuh)
                QObject::connect(le, &QLineEdit::textChanged, this,
                                 [this, kunci](const QString& t) { draft["info"][kunci] = t.toStdString(); });
            ed = le;
        }
        ed->setMinimumWidth(280);
        ed->setObjectName(QString::fromStdString("input_" + kunci));
        auto* l = new QLabel(QString::fromUtf8(label) + QStringLiteral(":"));
        l->setObjectName("FieldLabel");
        // A line with the sentence under it keeps its label beside the line, at the top.
        const bool atas = kunci == "notes" || !utuh;
        if (atas && kunci != "notes") l->setMinimumHeight(FIELD_H);
        grid->addWidget(l, r, 0, Qt::AlignRight | (atas ? Qt::AlignTop : Qt::AlignVCenter));
        if (utuh) {
            grid->addWidget(ed, r, 1);
        } else {
            // The field and, under it, what it shows and how the text is changed.
            auto* v = new QVBoxLayout;
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(3);
            v->addWidget(ed);
            v->addWidget(catatan_panjang(teks, QStringLiteral("To change it, type in the command line: set info.") +
                                                   QString::fromStdString(kunci) + QStringLiteral(" <new text>")));
            grid->addLayout(v, r, 1);
        }
        ++r;
    }
    lay->addLayout(grid);
    body->addWidget(box);
    body->addStretch(1);
}

// ---- Annotations

void WorkflowDialog::build_annotations() {
    auto [box, lay] = _gb(QStringLiteral("Drawing annotations"));
    if (!draft.contains("annotations")) draft["annotations"] = Json::array();

    Json jenis = Json::array();
    for (const auto& p : project::ANNOTATION_TYPES) jenis.push_back(Json::array({p.kunci, p.label}));
    const Json tip_teks{{"unused_tip", "A text is placed at x\u2081, y\u2081."}};
    auto bukan_teks = [](const Json& row) {
        const auto it = row.find("type");
        return !(it != row.end() && it->is_string() && it->get<std::string>() == "text");
    };
    std::vector<Kolom> kolom{
        col("type", "Type", nullptr, nullptr, nullptr, Json{{"kind", "choice"}, {"choices", jenis}, {"width", 150}}),
        col("x1", "x\u2081", "length"),
        col("y1", "y\u2081", "length"),
        col("x2", "x\u2082", "length", nullptr, nullptr, tip_teks, bukan_teks),
        col("y2", "y\u2082", "length", nullptr, nullptr, tip_teks, bukan_teks),
        col("text", "Text", nullptr, nullptr, nullptr, Json{{"kind", "text"}, {"width", 200}}),
    };
    auto baris_baru = [] {
        return Json{{"type", "text"}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 1.0}, {"y2", 0.0}, {"text", ""}};
    };
    InputTable* t = table(std::move(kolom), [this]() -> Json& { return draft["annotations"]; }, baris_baru, lay, 0);

    auto* baris = new QHBoxLayout;
    auto* l = new QLabel(QStringLiteral("Draw:"));
    l->setObjectName("FieldLabel");
    baris->addWidget(l);
    auto* pilih = new QComboBox;
    pilih->setObjectName("annotation_kind");
    for (const auto& p : project::ANNOTATION_TYPES) pilih->addItem(q(p.label), q(p.kunci));
    pilih->setCurrentIndex(0);
    baris->addWidget(pilih);
    tombol_gambar(QStringLiteral("Draw on canvas"), "baru:annotations", baris,
                  QStringLiteral("Text: click where it goes. Others: click two points (dimension and line ends, arrow "
                                 "tip then text, rectangle corners, circle centre then a point on the circle)."),
                  [pilih] {
                      const std::string k = pilih->currentData().toString().toStdString();
                      return Json{{"type", k},   {"x1", 0.0}, {"y1", 0.0}, {"x2", 1.0}, {"y2", 0.0},
                                 {"text", (k == "text" || k == "arrow") ? "Text" : ""}};
                  });
    baris->addStretch(1);
    lay->addLayout(baris);
    lay->addWidget(caption(QStringLiteral(
        "Drawn on the canvas and in the report pictures. A dimension shows its length unless a text is given; an "
        "arrow points at x\u2081, y\u2081 with its text at x\u2082, y\u2082.")));
    // A paste may give the table a new list: the draft always holds what the table shows.
    _sync.push_back([this, t] {
        Json rows = t->_rows();
        draft["annotations"] = std::move(rows);
    });
    body->addWidget(box, 1);
}

// ---- Program Options

void WorkflowDialog::build_options() {
    body->insertWidget(0, section_header(QStringLiteral("Program Options and Settings"),
                                         QStringLiteral("Units, unit weight of water, the verification methodology "
                                                        "and its factors, and saved settings.")));
    auto [box, lay] = _gb(QStringLiteral("Current Settings"));
    opt_summary = new QLabel(QStringLiteral("\u2014"));
    opt_summary->setObjectName("ResultCard");
    opt_summary->setWordWrap(true);
    opt_summary->setTextFormat(Qt::RichText);
    opt_summary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lay->addWidget(opt_summary);
    body->addWidget(box);
    auto* b = new QPushButton(QStringLiteral("  Edit Program Options\u2026"));
    b->setObjectName("PrimaryButton");
    b->setIcon(load_icon(QStringLiteral("settings"), QStringLiteral("#2C2C2C"), 16));
    QObject::connect(b, &QPushButton::clicked, this, [this](bool) { _edit_options(); });
    auto* baris = new QHBoxLayout;
    baris->addWidget(b);
    baris->addStretch(1);
    body->addLayout(baris);
    body->addStretch(1);
    panel->setMinimumSize(540, 380);
    _ringkas_opsi();
}

void WorkflowDialog::_ringkas_opsi() {
    Json& o = draft["options"];
    if (!o.is_object()) o = Json::object();
    std::vector<std::string> baris;
    baris.push_back(std::string("<b>Units:</b> ") + (system == "SI" ? "SI (kN, m, kPa)" : "US customary (kip, ft, ksf)"));
    baris.push_back("<b>Unit weight of water:</b> " + g(entri(o, "gamma_w")) + " " +
                    html(project::u(system, "unit_weight")));
    const Json& ver = entri(o, "verification");
    const std::string v = ver.is_string() ? ver.get<std::string>() : std::string();
    baris.push_back("<b>Verification:</b> " +
                    html(project::label_dari(project::VERIFICATIONS, v).value_or(std::string_view(v))));
    auto per_situasi = [&](const Json& rek, auto nilai) {
        std::string s;
        for (const auto& st : project::SITUATIONS) {
            if (!s.empty()) s += ", ";
            s += kecil(st.label) + " " + nilai(entri(rek, std::string(st.kunci).c_str()));
        }
        return s;
    };
    if (v == "fs") {
        baris.push_back("<b>Required FS:</b> " + per_situasi(entri(o, "fs"), [](const Json& x) { return g(x); }));
    } else if (v == "cn") {
        if (!o.contains("cn")) o["cn"] = project::CN_SITUASI;
        baris.push_back("<b>Required FS (polygonal / circular):</b> " +
                        per_situasi(o["cn"], [](const Json& x) {
                            return g(entri(x, "polygonal")) + " / " + g(entri(x, "circular"));
                        }));
    } else if (v == "limit") {
        const Json& ls = entri(o, "ls");
        baris.push_back("<b>Reductions:</b> tan \u03c6\u2032 " + g(entri(ls, "phi")) + ", c\u2032 " + g(entri(ls, "c")));
        baris.push_back("<b>Overall stability \u03b3s:</b> " +
                        per_situasi(entri(ls, "s"), [](const Json& x) { return g(x); }));
    } else if (v == "lrfd") {
        if (!o.contains("lrfd")) o["lrfd"] = project::LRFD_BAWAAN;
        for (const auto& st : project::LRFD_SITUATIONS) {
            const Json& r = entri(o["lrfd"], std::string(st.kunci).c_str());
            baris.push_back("<b>" + std::string(st.label) + ":</b> ES " + g(entri(r, "es_min")) + "\u2013" +
                            g(entri(r, "es_max")) + ", LL " + g(entri(r, "ll_min")) + "\u2013" +
                            g(entri(r, "ll_max")) + ", \u03c6SS " + g(entri(r, "phi_ss")));
        }
    } else {
        const Json& ap = entri(o, "approach");
        const std::string a = ap.is_string() ? ap.get<std::string>() : std::string();
        const Json& wf = entri(o, "water_factor");
        const std::string gw = wf.is_null() ? g(Json(1.0)) : g(wf);
        if (const project::BarisDA* da = project::baris_da(a)) {
            auto n = [](double x) { return project::teks_g(x); };
            baris.push_back("<b>" + html(project::label_dari(project::APPROACHES, a).value_or(a)) +
                            ":</b> \u03b3\u03c6\u2032 " + n(da->phi) + ", \u03b3c\u2032 " + n(da->c) + ", \u03b3cu " +
                            n(da->cu) + ", \u03b3G " + n(da->G.first) + "/" + n(da->G.second) + ", \u03b3Q " + n(da->Q) +
                            ", \u03b3R " + n(da->R) + ", \u03b3w " + gw);
        } else {
            // A design approach the options dialog never writes: only what the project holds.
            baris.push_back("<b>Design approach:</b> " + html(a.empty() ? "\u2014" : potong_tampil(a)) + ", \u03b3w " + gw);
        }
    }
    std::string teks;
    for (const std::string& b : baris) teks += (teks.empty() ? "" : "<br>") + b;
    opt_summary->setText(QString::fromStdString(teks));
}

void WorkflowDialog::_edit_options() {
    if (pembuka_opsi()) {
        pembuka_opsi()(*this);
        return;
    }
    // The Program Options dialog, owned by this step dialog: it edits this draft and, on a
    // change of units, hands a new draft back.
    PemilikOpsi owner;
    owner.draft = [this]() -> Json& { return draft; };
    owner.ganti_draft = [this](Json baru) { draft = std::move(baru); };
    owner.system = [this] { return system; };
    owner.ganti_system = [this](const std::string& s) { system = s; };
    owner.kanon = [this] { return kanon(); };
    owner.changed = [this] { changed(); };
    owner._ringkas_opsi = [this] { _ringkas_opsi(); };
    auto* d = new OpsiDialog(std::move(owner), this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->open();
}

}  // namespace kavreno::ui
