#include "ui/kit/plotkit.hpp"

#include "ui/look/gaya.hpp"

#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <qcustomplot.h>

#include <cmath>

namespace kavreno::ui {

namespace {

QColor warna(std::string_view key) { return QColor(QString::fromStdString(warna_palet(LIGHT(), key))); }

QString tanya_bawaan(QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Export chart"), QString(),
                                        QStringLiteral("PNG picture (*.png);;PDF document (*.pdf)"));
}
PenanyaBerkas g_penanya = &tanya_bawaan;

// Tick labels of the chart's own choice, written as plain decimals where it chose an exponent.
class TickerDesimal : public QCPAxisTicker {
protected:
    double getTickStep(const QCPRange& range) override {
        langkah_ = QCPAxisTicker::getTickStep(range);
        return langkah_;
    }
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale, QChar formatChar,
                                       int precision) override {
        const QVector<QString> asli = QCPAxisTicker::createLabelVector(ticks, locale, formatChar, precision);
        std::vector<double> v(ticks.begin(), ticks.end());
        std::vector<std::string> l;
        for (const QString& s : asli) l.push_back(s.toStdString());
        QVector<QString> out;
        for (const std::string& s : label_desimal(v, l, 1.0, langkah_)) out.push_back(QString::fromStdString(s));
        return out;
    }

private:
    double langkah_ = 0.0;
};

QCPScatterStyle gaya_penanda(std::string_view kode, const QColor& c) {
    const QPen pen(c, 1.4);
    const QBrush isi(warna("panel"));
    const double size = 7;
    auto poligon = [&](int n, double putar) {
        QPainterPath p;
        for (int i = 0; i < n; ++i) {
            const double a = putar + 2 * M_PI * i / n;
            const QPointF q(3.2 * std::cos(a), 3.2 * std::sin(a));
            if (i == 0) p.moveTo(q);
            else p.lineTo(q);
        }
        p.closeSubpath();
        return p;
    };
    if (kode == "p") return QCPScatterStyle(poligon(5, -M_PI / 2), pen, isi, size);
    if (kode == "h") return QCPScatterStyle(poligon(6, 0), pen, isi, size);
    if (kode == "star") {
        QPainterPath p;
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 == 0 ? 3.4 : 1.4;
            const double a = -M_PI / 2 + M_PI * i / 5;
            const QPointF q(r * std::cos(a), r * std::sin(a));
            if (i == 0) p.moveTo(q);
            else p.lineTo(q);
        }
        p.closeSubpath();
        return QCPScatterStyle(p, pen, isi, size);
    }
    QCPScatterStyle::ScatterShape s = QCPScatterStyle::ssCircle;
    if (kode == "t") s = QCPScatterStyle::ssTriangleInverted;
    else if (kode == "t1") s = QCPScatterStyle::ssTriangle;
    else if (kode == "s") s = QCPScatterStyle::ssSquare;
    else if (kode == "d") s = QCPScatterStyle::ssDiamond;
    else if (kode == "x") s = QCPScatterStyle::ssCross;
    else if (kode == "+") s = QCPScatterStyle::ssPlus;
    QCPScatterStyle st(s, size);
    st.setPen(pen);
    st.setBrush(isi);
    return st;
}

QCPCurve* kurva(QCustomPlot* pw, const QVector<double>& xs, const QVector<double>& ys) {
    auto* c = new QCPCurve(pw->xAxis, pw->yAxis);
    QVector<double> t(xs.size());
    for (int i = 0; i < t.size(); ++i) t[i] = i;
    c->setData(t, xs, ys, true);
    return c;
}

void tanpa_legenda(QCPAbstractPlottable* p) {
    if (p->parentPlot()->legend) p->removeFromLegend();
}

// The marker-only curve through every step-th point, painted over its line.
void kurva_penanda(QCustomPlot* pw, const QVector<double>& xs, const QVector<double>& ys, const QCPScatterStyle& st) {
    QVector<double> mx, my;
    for (std::size_t i : indeks_penanda(static_cast<std::size_t>(std::min(xs.size(), ys.size())))) {
        mx.push_back(xs[static_cast<int>(i)]);
        my.push_back(ys[static_cast<int>(i)]);
    }
    QCPCurve* tanda = kurva(pw, mx, my);
    tanda->setLineStyle(QCPCurve::lsNone);
    tanda->setScatterStyle(st);
    tanpa_legenda(tanda);
}

QFont font_judul() { return _font(9, true); }

}  // namespace

void set_penanya_ekspor(PenanyaBerkas f) { g_penanya = f ? f : &tanya_bawaan; }

QFont _font(int pt, bool tebal) {
    QFont f(QStringLiteral("Segoe UI"), pt);
    f.setBold(tebal);
    return f;
}

void _tanpa_notasi_ilmiah(QCPAxis* ax) {
    ax->setTicker(QSharedPointer<QCPAxisTicker>(new TickerDesimal));
    ax->setNumberFormat(QStringLiteral("g"));
    ax->setNumberPrecision(6);
}

QCustomPlot* style_plot(QCustomPlot* pw, const QString& xlabel, const QString& ylabel, const QString& title) {
    pw->setBackground(warna("panel"));
    pw->setLocale(QLocale::c());  // tick numbers always with a point
    pw->setAntialiasedElements(QCP::aePlottables | QCP::aeItems | QCP::aeLegendItems);
    QColor grid_c(120, 130, 138);
    grid_c.setAlphaF(0.55);  // the grid's opacity
    QPen grid(grid_c, 1, Qt::CustomDashLine);
    grid.setDashPattern({7, 3, 1, 3});
    QPen garis_sumbu(QColor(120, 130, 138), 1, Qt::CustomDashLine);
    garis_sumbu.setDashPattern({7, 3, 1, 3});
    const QPen frame(warna("border_strong"), 1);
    for (QCPAxis* ax : {pw->yAxis, pw->xAxis}) {
        ax->grid()->setVisible(true);
        ax->grid()->setPen(grid);
        ax->setBasePen(garis_sumbu);
        ax->setTickPen(garis_sumbu);
        ax->setSubTicks(false);
        ax->setTickLabelColor(warna("text"));
        ax->setTickLabelFont(_font(8, true));
        ax->setLabelFont(font_judul());
        ax->setLabelColor(warna("text"));
        _tanpa_notasi_ilmiah(ax);
    }
    for (QCPAxis* ax : {pw->xAxis2, pw->yAxis2}) {
        ax->setVisible(true);
        ax->setTickLabels(false);
        ax->setTicks(false);
        ax->setBasePen(frame);
    }
    // The top and right axes follow the data axes, so the frame closes around the data.
    QObject::connect(pw->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), pw->xAxis2,
                     qOverload<const QCPRange&>(&QCPAxis::setRange));
    QObject::connect(pw->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), pw->yAxis2,
                     qOverload<const QCPRange&>(&QCPAxis::setRange));
    set_axis_labels(pw, xlabel, ylabel);
    if (!title.isEmpty()) {
        pw->plotLayout()->insertRow(0);
        auto* t = new QCPTextElement(pw, title, _font(10));
        t->setTextColor(warna("text"));
        pw->plotLayout()->addElement(0, 0, t);
    }
    pw->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    pw->legend->setVisible(false);
    return pw;
}

void set_axis_labels(QCustomPlot* pw, const QString& xlabel, const QString& ylabel) {
    if (!xlabel.isEmpty()) {
        pw->xAxis->setLabel(xlabel);
        pw->xAxis->setLabelFont(font_judul());
        pw->xAxis->setLabelColor(warna("text"));
    }
    if (!ylabel.isEmpty()) {
        pw->yAxis->setLabel(ylabel);
        pw->yAxis->setLabelFont(font_judul());
        pw->yAxis->setLabelColor(warna("text"));
    }
}

void _hapus_menu_bersama(QCustomPlot* pw) {
    auto* menu = new QMenu(pw);  // owned by the chart: it goes when the chart goes
    menu->setObjectName(QStringLiteral("MenuGrafik"));
    QPointer<QCustomPlot> p(pw);
    menu->addAction(QStringLiteral("View All"), pw, [p] {
        if (!p) return;
        p->rescaleAxes();
        if (const QVariant tepi = p->property("tepi"); tepi.isValid()) beri_tepi(p, tepi.toDouble());
        p->replot();
    });
    menu->addAction(QStringLiteral("Export\u2026"), pw, [p] {
        if (!p) return;
        const QString path = g_penanya(p);
        if (path.isEmpty()) return;
        if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) p->savePdf(path);
        else p->savePng(path);
    });
    pw->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(pw, &QWidget::customContextMenuRequested, menu, [p, menu](const QPoint& pos) {
        if (p) menu->popup(p->mapToGlobal(pos));
    });
}

QMenu* menu_grafik(QCustomPlot* pw) {
    if (pw->contextMenuPolicy() != Qt::CustomContextMenu) return nullptr;
    return pw->findChild<QMenu*>(QStringLiteral("MenuGrafik"), Qt::FindDirectChildrenOnly);
}

QCustomPlot* make_plot(const QString& xlabel, const QString& ylabel, const QString& title) {
    auto* pw = new QCustomPlot;
    style_plot(pw, xlabel, ylabel, title);
    _hapus_menu_bersama(pw);
    return pw;
}

void _patok_font_legenda(QCustomPlot* pw) {
    QCPLegend* lg = pw->legend;
    if (!lg) return;
    lg->setFont(_font(9));
    for (int i = 0; i < lg->itemCount(); ++i)
        if (QCPAbstractLegendItem* it = lg->item(i)) it->setFont(_font(9));
}

QCustomPlot* plot_series(QCustomPlot* pw, const std::vector<Seri>& series, bool markers, bool legend) {
    if (legend) {
        pw->legend->setVisible(true);
        pw->legend->setBrush(QColor(255, 255, 255, 232));
        pw->legend->setBorderPen(QPen(warna("border"), 1));
        pw->axisRect()->insetLayout()->setMargins(QMargins(10, 10, 10, 10));
        pw->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    }
    std::vector<std::pair<double, double>> semua;
    for (std::size_t idx = 0; idx < series.size(); ++idx) {
        const Seri& s = series[idx];
        if (s.points.empty()) continue;
        const QColor c(QString::fromStdString(s.color.empty() ? std::string(SERIES_COLORS[idx % 6]) : s.color));
        QVector<double> xs, ys;
        for (const auto& [x, y] : s.points) {
            xs.push_back(x);
            ys.push_back(y);
            semua.emplace_back(x, y);
        }
        QCPCurve* garis = kurva(pw, xs, ys);
        garis->setPen(QPen(c, 2));
        if (s.name) garis->setName(QString::fromStdString(nama_legenda(*s.name)));
        else tanpa_legenda(garis);
        if (!markers) continue;
        const QCPScatterStyle st = gaya_penanda(simbol(static_cast<long long>(idx)), c);
        const std::size_t n = s.points.size();
        if (n <= static_cast<std::size_t>(MARKER_TARGET)) {
            garis->setScatterStyle(st);
            continue;
        }
        kurva_penanda(pw, xs, ys, st);
    }
    _patok_font_legenda(pw);
    if (legend) {
        // The chart is the timer's context: a chart closed before it fires is left alone.
        QTimer::singleShot(0, pw, [pw, semua] { _letak_legenda(pw, semua); });
    }
    pw->rescaleAxes();
    pw->replot();
    return pw;
}

QCustomPlot* add_curve(QCustomPlot* pw, const std::vector<double>& xs, const std::vector<double>& ys,
                       const std::string& color, double width, std::optional<std::string> name,
                       std::optional<long long> symbol_index) {
    const QColor c(QString::fromStdString(color.empty() ? std::string(SERIES_COLORS[0]) : color));
    const QVector<double> qx(xs.begin(), xs.end()), qy(ys.begin(), ys.end());
    QCPCurve* garis = kurva(pw, qx, qy);
    garis->setPen(QPen(c, width));
    if (name) garis->setName(QString::fromStdString(nama_legenda(*name)));
    if (!name || !pw->legend->visible()) tanpa_legenda(garis);
    const std::size_t n = std::min(xs.size(), ys.size());
    if (symbol_index && n > 0) kurva_penanda(pw, qx, qy, gaya_penanda(simbol(*symbol_index), c));
    _patok_font_legenda(pw);
    pw->rescaleAxes();
    pw->replot();
    return pw;
}

QCustomPlot* redraw_series(QCustomPlot* pw, const std::vector<Seri>& series, bool markers, bool legend) {
    pw->clearPlottables();
    pw->legend->clearItems();
    pw->legend->setVisible(false);
    return plot_series(pw, series, markers, legend);
}

void beri_tepi(QCustomPlot* pw, double bagian) {
    pw->setProperty("tepi", bagian);
    for (QCPAxis* ax : {pw->xAxis, pw->yAxis}) {
        const QCPRange r = ax->range();
        const double d = r.size() * bagian;
        if (d > 0 && std::isfinite(d)) ax->setRange(r.lower - d, r.upper + d);
    }
    pw->replot();
}

void _letak_legenda(QCustomPlot* pw, const std::vector<std::pair<double, double>>& titik) {
    if (!pw || !pw->legend || !pw->legend->visible() || titik.empty()) return;
    const Sudut s = pilih_sudut(titik, pw->yAxis->rangeReversed());
    Qt::Alignment a;
    switch (s) {
    case Sudut::KananAtas: a = Qt::AlignTop | Qt::AlignRight; break;
    case Sudut::KiriAtas: a = Qt::AlignTop | Qt::AlignLeft; break;
    case Sudut::KananBawah: a = Qt::AlignBottom | Qt::AlignRight; break;
    case Sudut::KiriBawah: a = Qt::AlignBottom | Qt::AlignLeft; break;
    }
    pw->axisRect()->insetLayout()->setInsetAlignment(0, a);
    pw->replot();
}

QCustomPlot* make_profile_plot(const QString& xlabel, const QString& ylabel, bool invert_y, int tinggi) {
    QCustomPlot* pw = make_plot(xlabel, ylabel);
    pw->yAxis->setRangeReversed(invert_y);
    pw->yAxis2->setRangeReversed(invert_y);
    pw->setMinimumHeight(tinggi);
    pw->setMaximumHeight(tinggi + 90);
    pw->setContextMenuPolicy(Qt::NoContextMenu);
    return pw;
}

}  // namespace kavreno::ui
