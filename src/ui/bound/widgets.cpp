#include "ui/bound/widgets.hpp"

#include "dasar/errors.hpp"
#include "ui/bound/penanya.hpp"
#include "ui/kit/plotkit.hpp"

#include <qcustomplot.h>
#include "ui/look/artwork.hpp"
#include "ui/look/gaya.hpp"
#include "ui/bound/teks_putus.hpp"
#include "ui/look/tabel.hpp"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace kavreno::ui {

QTableWidget* summary_table(const QStringList& headers, const std::vector<QStringList>& rows) {
    auto* t = new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(ROW_H_INFO);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size() && c < headers.size(); ++c)
            t->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(rows[r][c]));
    pasang_gaya_tabel_tarvo(t);
    pasang_penanda_kosong(t);
    t->setMinimumHeight(130);
    return t;
}

DataPlot::DataPlot(const QString& x_label_, const QString& y_label_, const std::vector<std::pair<double, double>>& pts,
                   const QString& empty_, QWidget* parent, std::optional<QSize> hint)
    : QWidget(parent), x_label(x_label_), y_label(y_label_), empty(empty_), _hint(hint) {
    setMinimumSize(300, 180);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    plot = make_plot(x_label, y_label);
    v->addWidget(plot, 1);
    note = caption(empty);
    note->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    v->addWidget(note, 0);
    set_points(pts);
}

void DataPlot::set_points(const std::vector<std::pair<double, double>>& pts) {
    points = pts;
    note->setVisible(points.empty());
    std::vector<Seri> series;
    if (!points.empty()) series.push_back(Seri{y_label.toStdString(), "", points});
    redraw_series(plot, series, true, false);
}

QSize DataPlot::sizeHint() const { return _hint ? *_hint : QWidget::sizeHint(); }

bool DataPlot::hasHeightForWidth() const { return _hint ? false : QWidget::hasHeightForWidth(); }

int baris_pas(int count, int min_rows, int max_rows) { return std::max(min_rows, std::min(count, max_rows)); }

int tinggi_pas(int hh, int rows, int rh, int frame, int sb) { return hh + rows * rh + 2 * frame + 2 + sb; }

namespace {

void _apply(QTableView* t, int min_rows, int max_rows) {
    QAbstractItemModel* model = t->model();
    const int count = model ? model->rowCount() : 0;
    const int rows = baris_pas(count, min_rows, max_rows);
    t->verticalHeader()->setDefaultSectionSize(ROW_H_DATA);
    int rh = t->verticalHeader()->defaultSectionSize();
    if (rh == 0) rh = ROW_H_DATA;
    QHeaderView* hh_v = t->horizontalHeader();
    int hh = std::max(hh_v->height(), hh_v->sizeHint().height());
    if (hh == 0) hh = 26;
    const int fw = t->frameWidth();
    const QScrollBar* hsb = t->horizontalScrollBar();
    const int sb = hsb && hsb->isVisible() ? hsb->height() : 0;
    const int h = tinggi_pas(hh, rows, rh, fw, sb);
    t->setMinimumHeight(h);
    t->setMaximumHeight(h);
    QSizePolicy sp = t->sizePolicy();
    sp.setVerticalPolicy(QSizePolicy::Fixed);
    t->setSizePolicy(sp);
    if (!model) return;
    int butuh = t->verticalHeader()->width() + 2 * fw + 4;
    bool ada_tetap = false, semua_tetap = true;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (t->isColumnHidden(c)) continue;
        if (hh_v->sectionResizeMode(c) != QHeaderView::Stretch) {
            butuh += t->columnWidth(c);
            ada_tetap = true;
        } else {
            semua_tetap = false;
        }
    }
    if (ada_tetap) {
        const int maks = t->maximumWidth();
        t->setMinimumWidth(maks == 0 ? butuh : std::min(butuh, maks));
    }
    if (ada_tetap && semua_tetap) {
        int lebar = hh_v->length() + 2 * fw;
        if (t->verticalHeader()->isVisible()) lebar += t->verticalHeader()->width();
        if (const QScrollBar* vsb = t->verticalScrollBar(); vsb && vsb->isVisible()) lebar += vsb->width();
        t->setMaximumWidth(lebar);
        t->setMinimumWidth(lebar);
    }
}

// The fit runs on the next turn of the event loop, with the table as the timer's
// context: a table destroyed in between is never touched.
void jadwalkan(QTableView* t, int min_rows, int max_rows) {
    QTimer::singleShot(0, t, [t, min_rows, max_rows] { _apply(t, min_rows, max_rows); });
}

}  // namespace

void fit_table_h(QTableView* t, int min_rows, int max_rows) {
    if (!t) return;
    jadwalkan(t, min_rows, max_rows);
    if (t->property("_autofit_wired").toBool()) return;
    t->setProperty("_autofit_wired", true);
    pasang_gaya_tabel_tarvo(t);
    if (QAbstractItemModel* m = t->model()) {
        QPointer<QTableView> p(t);
        auto lagi = [p, min_rows, max_rows] {
            if (p) jadwalkan(p, min_rows, max_rows);
        };
        QObject::connect(m, &QAbstractItemModel::rowsInserted, t, lagi);
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, t, lagi);
    }
}

QLabel* caption(const QString& text) {
    auto* l = new QLabel(potong_tampil(text));
    l->setObjectName(QStringLiteral("Caption"));
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

std::pair<QGroupBox*, QVBoxLayout*> group(const QString& title) {
    auto* box = new QGroupBox(potong_tampil(title));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(8);
    return {box, v};
}

QString plain_tip(const QString& text_) {
    // A tooltip that repeats a text of the file (a soil's name) shows its start only.
    const QString text = potong_tampil(text_);
    if (Qt::mightBeRichText(text)) return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
    return text;
}

void set_used(QWidget* widget, const std::optional<QString>& reason, QWidget* label) {
    if (!widget) return;
    if (!widget->property("_tip_used").isValid()) widget->setProperty("_tip_used", widget->toolTip());
    const bool used = !reason.has_value();
    widget->setEnabled(used);
    QString tip;
    if (used) {
        if (auto* cb = qobject_cast<QComboBox*>(widget)) tip = cb->currentText();
        else tip = widget->property("_tip_used").toString();
    } else {
        tip = *reason;
    }
    widget->setToolTip(plain_tip(tip));
    if (label) {
        label->setEnabled(used);
        label->setToolTip(plain_tip(used ? QString() : *reason));
    }
}

void apply_use(FieldForm* form, const std::map<std::string, QString>& reasons) {
    if (!form) return;
    for (const auto& [key, w] : form->_widgets) {
        std::optional<QString> reason;
        if (auto it = reasons.find(key); it != reasons.end()) reason = it->second;
        QWidget* label = nullptr;
        for (const auto& [k, l] : form->_labels)
            if (k == key) label = l;
        set_used(w, reason, label);
    }
}

namespace {

// The last extension of a path's file name, dot included.
QString ekstensi(const QString& path) {
    const qsizetype garis = path.lastIndexOf(QLatin1Char('/'));
    const QString nama = path.mid(garis + 1);
    const qsizetype titik = nama.lastIndexOf(QLatin1Char('.'));
    // Only a name whose only dot is its first character (".pdf") has no extension.
    if (titik <= 0) return {};
    return nama.mid(titik);
}

}  // namespace

QString export_name(const QString& current_file, const QString& suffix, const QString& fallback) {
    if (current_file.isEmpty()) return fallback;
    const QString ext = ekstensi(current_file);
    const QString tanpa = current_file.left(current_file.size() - ext.size());
    // The fallback is a bare suggestion such as ".csv" or "results.csv": its extension
    // runs from the last dot of its name, a leading dot included.
    const QString nama = fallback.mid(fallback.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype titik = nama.lastIndexOf(QLatin1Char('.'));
    return tanpa + suffix + (titik < 0 ? QString() : nama.mid(titik));
}

QString export_name(const QObject* win, const QString& suffix, const QString& fallback) {
    const QVariant v = win ? win->property("current_file") : QVariant();
    return export_name(v.isValid() ? v.toString() : QString(), suffix, fallback);
}

QString lengkapi_ekstensi(const QString& path, const QString& extension) {
    if (ekstensi(path).toLower() == extension) return path;
    return path + extension;
}

std::optional<QString> export_target(QWidget* parent, const QString& path, const QString& extension,
                                     const QString& title) {
    if (ekstensi(path).toLower() == extension) return path;
    const QString lengkap = lengkapi_ekstensi(path, extension);
    if (QFileInfo::exists(lengkap)) {
        const QString text = QFileInfo(lengkap).fileName() + QStringLiteral(" already exists. Replace it?");
        const auto jawab = penanya().tanya(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (jawab != QMessageBox::Yes) return std::nullopt;
    }
    return lengkap;
}

void buka_berkas(const QString& path) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal")) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

const std::map<QString, QString>& GuideSlot::DEFAULTS() {
    static const std::map<QString, QString> d{
        {"I-01", "options-driven"},          {"I-02", "section-geometry"}, {"I-03", "capacity-compression"},
        {"I-04", "transfer-curves"},         {"I-05", "loading-compression-load"},
        {"I-06", "soil-movement"},           {"I-07", "transfer-modifiers"}, {"I-08", "load-test"},
        {"I-09", "tip-closed"},              {"I-10", "output-depths"},    {"I-11", "factors-nominal"}};
    return d;
}

QString GuideSlot::gambar_beban(const QString& text) {
    return QStringLiteral("loading-") +
           (text.contains(QStringLiteral("Uplift")) ? QStringLiteral("uplift") : QStringLiteral("compression")) +
           QStringLiteral("-") +
           (text.contains(QStringLiteral("Tip movement")) ? QStringLiteral("movement") : QStringLiteral("load"));
}

GuideSlot::GuideSlot(const QString& code_, const QString& context_text, QWidget* parent)
    : QGroupBox(QStringLiteral("Visual guide"), parent), code(code_) {
    auto it = DEFAULTS().find(code);
    if (it == DEFAULTS().end()) throw KeyError("Unknown guide code: " + code.toStdString() + ".");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 6);
    art = new VectorArt(it->second);
    v->addWidget(art);
    context = new QLabel(this);
    context->hide();
    if (code == QStringLiteral("I-06")) {
        setMaximumHeight(285);
        art->setMinimumHeight(150);
    } else {
        setMaximumHeight(210);
        if (code == QStringLiteral("I-05")) art->setMinimumHeight(108);
    }
    set_context(context_text);
}

void GuideSlot::set_artwork(const QString& name) { art->set_artwork(name); }

void GuideSlot::set_context(const QString& text) {
    context->setText(text);
    setToolTip(text);
    if (code == QStringLiteral("I-05")) art->set_artwork(gambar_beban(text));
}

}  // namespace kavreno::ui
