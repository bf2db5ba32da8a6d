#include "ui/kit/plotkit.hpp"
#include "ui/look/gaya.hpp"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <memory>

using namespace kavreno::ui;

namespace {

std::vector<std::pair<double, double>> garis(int n) {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < n; ++i) p.emplace_back(i, i * 0.5);
    return p;
}

QCPCurve* kurva(QCustomPlot* pw, int i) { return qobject_cast<QCPCurve*>(pw->plottable(i)); }

}  // namespace

TEST(PlotRules, TickLabels) {
    EXPECT_EQ(label_desimal({2e6, 2.5e6}, {"2e+06", "2.5e+06"}, 1.0, 500000.0),
              (std::vector<std::string>{"2000000", "2500000"}));
    EXPECT_EQ(desimal_langkah(0.25), 1);
    EXPECT_EQ(desimal_langkah(0.05), 2);
    EXPECT_EQ(desimal_langkah(1.0), 0);
    EXPECT_EQ(desimal_langkah(0.0), 0);
    EXPECT_EQ(label_desimal({0.5, 250, 1e-5, 1e15, -20000, 0.0}, {"0.5", "250", "1e-05", "1e+15", "-2e+04", "0e+00"},
                            1.0, 1.0),
              (std::vector<std::string>{"0.5", "250", "1e-05", "1e+15", "-20000", "0"}));
    EXPECT_EQ(label_desimal({1e5}, {"1E+05"}, 1.0, 0.25), (std::vector<std::string>{"100000.0"}));
    EXPECT_EQ(label_desimal({1, 2, 3}, {"1"}, 1.0, 1.0).size(), 1u);
}

TEST(PlotRules, MarkersAndCorners) {
    EXPECT_EQ(indeks_penanda(26).size(), 26u);
    EXPECT_EQ(indeks_penanda(27).size(), 27u);
    EXPECT_EQ(indeks_penanda(52).size(), 26u);
    EXPECT_EQ(indeks_penanda(77).size(), 39u);
    EXPECT_EQ(indeks_penanda(101).size(), 34u);
    EXPECT_EQ(indeks_penanda(101).back(), 99u);
    EXPECT_EQ(indeks_penanda(1000).size(), 27u);
    EXPECT_EQ(indeks_penanda(1000).back(), 988u);
    EXPECT_EQ(simbol(-1), "+");
    EXPECT_EQ(simbol(6), "h");
    struct Fall {
        std::vector<std::pair<double, double>> p;
        bool inv;
        Sudut want;
    } const faelle[] = {
        {{{0, 0}, {10, 10}, {9, 9}, {10, 9}}, false, Sudut::KiriAtas},
        {{{0, 10}, {10, 10}, {0, 0}}, false, Sudut::KananBawah},
        {{{0, 5}, {10, 5}, {5, 0}, {5, 10}}, false, Sudut::KananAtas},
        {{{3, 0}, {3, 5}, {3, 10}}, false, Sudut::KananAtas},
        {{{0, 0}, {10, 10}, {9, 9}, {10, 9}}, true, Sudut::KananAtas},
        {{}, false, Sudut::KananAtas},
    };
    for (const Fall& f : faelle) EXPECT_EQ(pilih_sudut(f.p, f.inv), f.want);
    EXPECT_EQ(nama_legenda("Clay < 5 m"), "Clay < 5 m");
}

TEST(PlotKit, PlainTicksOnTheChart) {
    std::unique_ptr<QCustomPlot> pw(make_plot("x [m]", "Force [kN]", "Forces"));
    pw->resize(500, 300);
    pw->yAxis->setRange(0, 4e6);
    pw->replot();
    const QVector<QString> labels = pw->yAxis->tickVectorLabels();
    ASSERT_FALSE(labels.isEmpty());
    for (const QString& l : labels) EXPECT_FALSE(l.contains('e')) << l.toStdString();
    EXPECT_TRUE(labels.contains("2000000"));
    EXPECT_EQ(pw->xAxis->label(), "x [m]");
    set_axis_labels(pw.get(), "", "Stress [kPa]");
    EXPECT_EQ(pw->xAxis->label(), "x [m]");
    EXPECT_EQ(pw->yAxis->label(), "Stress [kPa]");
    ASSERT_NE(menu_grafik(pw.get()), nullptr);
    QStringList entries;
    for (QAction* a : menu_grafik(pw.get())->actions()) entries << a->text();
    EXPECT_EQ(entries, (QStringList{"View All", QString::fromUtf8("Export\u2026")}));
    QPointer<QMenu> m = menu_grafik(pw.get());
    pw.reset();
    EXPECT_TRUE(m.isNull());  // the menu goes with its chart
}

TEST(PlotKit, SeriesMarkersAndColours) {
    std::unique_ptr<QCustomPlot> pw(make_plot());
    plot_series(pw.get(), {{"A", "", garis(3)}, {"B", "", {}}, {"C", "", garis(3)}});
    ASSERT_EQ(pw->plottableCount(), 2);
    EXPECT_EQ(kurva(pw.get(), 1)->pen().color().name(), "#2e7d52");
    EXPECT_EQ(kurva(pw.get(), 1)->scatterStyle().shape(), QCPScatterStyle::ssSquare);
    redraw_series(pw.get(), {{"L", "", garis(27)}});
    ASSERT_EQ(pw->plottableCount(), 2);
    EXPECT_TRUE(kurva(pw.get(), 0)->scatterStyle().isNone());
    EXPECT_EQ(kurva(pw.get(), 1)->dataCount(), 27);
    EXPECT_EQ(kurva(pw.get(), 1)->lineStyle(), QCPCurve::lsNone);
    redraw_series(pw.get(), {{"L", "", garis(101)}});
    EXPECT_EQ(kurva(pw.get(), 1)->dataCount(), 34);
    redraw_series(pw.get(), {{"L", "", garis(1000)}});
    EXPECT_EQ(kurva(pw.get(), 1)->dataCount(), 27);
    EXPECT_EQ((kurva(pw.get(), 1)->data()->end() - 1)->key, 988.0);  // the point at index 988
    redraw_series(pw.get(), {{"L", "", garis(26)}});
    EXPECT_EQ(pw->plottableCount(), 1);
    EXPECT_FALSE(kurva(pw.get(), 0)->scatterStyle().isNone());
    std::vector<Seri> tujuh(7, Seri{std::nullopt, "", garis(2)});
    redraw_series(pw.get(), tujuh, true, false);
    EXPECT_EQ(kurva(pw.get(), 6)->pen().color().name(), "#0a4d8c");
    EXPECT_EQ(kurva(pw.get(), 6)->scatterStyle().shape(), QCPScatterStyle::ssCustom);
    EXPECT_FALSE(pw->legend->visible());
}

TEST(PlotKit, LegendOnceAndInTheEmptiestCorner) {
    std::unique_ptr<QCustomPlot> pw(make_plot());
    pw->resize(400, 300);
    const std::vector<Seri> s = {{"Clay < 5 m", "", {{0, 0}, {10, 10}, {9, 9}, {10, 9}}}, {std::nullopt, "", garis(2)}};
    for (int i = 0; i < 5; ++i) redraw_series(pw.get(), s);
    EXPECT_TRUE(pw->legend->visible());
    ASSERT_EQ(pw->legend->itemCount(), 1);
    auto* item = qobject_cast<QCPPlottableLegendItem*>(pw->legend->item(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->plottable()->name(), "Clay < 5 m");
    EXPECT_EQ(item->font().family(), "Segoe UI");
    EXPECT_EQ(pw->legend->brush().color(), QColor(255, 255, 255, 232));
    EXPECT_EQ(pw->axisRect()->insetLayout()->insetAlignment(0), Qt::AlignTop | Qt::AlignRight);
    QCoreApplication::processEvents();
    EXPECT_EQ(pw->axisRect()->insetLayout()->insetAlignment(0), Qt::AlignTop | Qt::AlignLeft);
    add_curve(pw.get(), {0, 1}, {0, 1}, "", 2, "extra", 0);
    EXPECT_EQ(pw->legend->itemCount(), 2);
    // A chart closed before the deferred corner choice: nothing happens.
    QCustomPlot* kurz = make_plot();
    plot_series(kurz, s);
    delete kurz;
    QCoreApplication::processEvents();
}

TEST(PlotKit, AddCurveAndProfile) {
    std::unique_ptr<QCustomPlot> pw(make_profile_plot("Moment", "Depth"));
    EXPECT_TRUE(pw->yAxis->rangeReversed());
    EXPECT_EQ(pw->minimumHeight(), 165);
    EXPECT_EQ(pw->maximumHeight(), 255);
    EXPECT_EQ(menu_grafik(pw.get()), nullptr);
    std::vector<double> xs(100), ys(100);
    for (int i = 0; i < 100; ++i) xs[i] = ys[i] = i;
    add_curve(pw.get(), xs, ys, "", 2, "M", 0);
    ASSERT_EQ(pw->plottableCount(), 2);
    EXPECT_EQ(kurva(pw.get(), 1)->dataCount(), 34);
    EXPECT_EQ(kurva(pw.get(), 1)->scatterStyle().shape(), QCPScatterStyle::ssTriangleInverted);
    EXPECT_FALSE(pw->legend->visible());
    add_curve(pw.get(), xs, ys, "#B5462E", 3, std::nullopt, -1);
    EXPECT_EQ(kurva(pw.get(), 3)->scatterStyle().shape(), QCPScatterStyle::ssPlus);
    add_curve(pw.get(), xs, ys);
    EXPECT_EQ(pw->plottableCount(), 5);
}
