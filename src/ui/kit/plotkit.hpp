// The plot kit: charts in one look (white area, firm frame, dash-dot grid, bold titles,
// plain-decimal ticks), series with thinned markers, and a legend in the emptiest corner.
#pragma once

#include "ui/kit/plot_aturan.hpp"

#include <QFont>
#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QCPAxis;
class QCustomPlot;
class QMenu;

namespace kavreno::ui {

// One plot series: its legend name (none: no legend entry), its colour ("" for the
// default of its index) and its points.
struct Seri {
    std::optional<std::string> name;
    std::string color;
    std::vector<std::pair<double, double>> points;
};

// A "Segoe UI" font of pt points, bold when tebal.
QFont _font(int pt, bool tebal = false);

// A new styled chart without a parent, with its own context menu.
QCustomPlot* make_plot(const QString& xlabel = {}, const QString& ylabel = {}, const QString& title = {});
// Applies the kit's look to a chart; returns it.
QCustomPlot* style_plot(QCustomPlot* pw, const QString& xlabel = {}, const QString& ylabel = {},
                        const QString& title = {});
// Replaces the bottom and left axis titles; an empty text leaves that title.
void set_axis_labels(QCustomPlot* pw, const QString& xlabel = {}, const QString& ylabel = {});
// Puts the plain-decimal tick labels on one axis.
void _tanpa_notasi_ilmiah(QCPAxis* ax);
// Gives the chart its context menu ("View All", "Export…"), owned by the chart, so that it
// goes with the chart.
void _hapus_menu_bersama(QCustomPlot* pw);
// The chart's context menu, or none (switched off or not made).
QMenu* menu_grafik(QCustomPlot* pw);

// Draws the series (thinned markers, legend in the emptiest corner once the event loop
// turns); returns pw.
QCustomPlot* plot_series(QCustomPlot* pw, const std::vector<Seri>& series, bool markers = true, bool legend = true);
// Adds one line curve, with thinned markers of a shape when symbol_index is given.
QCustomPlot* add_curve(QCustomPlot* pw, const std::vector<double>& xs, const std::vector<double>& ys,
                       const std::string& color = {}, double width = 2, std::optional<std::string> name = {},
                       std::optional<long long> symbol_index = {});
// Empties the chart and its legend and draws the series again.
QCustomPlot* redraw_series(QCustomPlot* pw, const std::vector<Seri>& series, bool markers = true, bool legend = true);
// Widens both data axes by `bagian` of their span on each side, so that markers and lines at
// the extreme values are drawn whole instead of being cut in half by the frame. The chart keeps
// the share: its "View All" widens again.
void beri_tepi(QCustomPlot* pw, double bagian = 0.05);
// Moves the legend to the corner holding the fewest of the series' points.
void _letak_legenda(QCustomPlot* pw, const std::vector<std::pair<double, double>>& titik);
// Pins the legend labels to the kit's font.
void _patok_font_legenda(QCustomPlot* pw);
// A compact chart for under an input table, its y axis downwards by default.
QCustomPlot* make_profile_plot(const QString& xlabel = {}, const QString& ylabel = {}, bool invert_y = true,
                               int tinggi = 165);

// Where "Export…" asks for a file name; the window replaces it, tests script it.
using PenanyaBerkas = QString (*)(QWidget* parent);
void set_penanya_ekspor(PenanyaBerkas f);

}  // namespace kavreno::ui
