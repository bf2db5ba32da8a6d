// Small widgets and helpers that give every dialog one shape: captions, group boxes,
// read-only summary tables, tables fitted to their rows, a data plot with an empty note,
// plain-text tips, greyed inputs, suggested export files and the visual guide box.
#pragma once

#include "ui/kit/formkit.hpp"

#include <QGroupBox>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QCustomPlot;
class QLabel;
class QTableView;
class QTableWidget;
class QVBoxLayout;

namespace kavreno::ui {

class VectorArt;

// A read-only table of rows of finished texts, columns sharing the width.
QTableWidget* summary_table(const QStringList& headers, const std::vector<QStringList>& rows);

// A small chart of the points handed to it, with a note line while it has none.
class DataPlot : public QWidget {
public:
    DataPlot(const QString& x_label, const QString& y_label, const std::vector<std::pair<double, double>>& points = {},
             const QString& empty = QStringLiteral("No analysis results"), QWidget* parent = nullptr,
             std::optional<QSize> hint = std::nullopt);
    void set_points(const std::vector<std::pair<double, double>>& points);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;

    QString x_label, y_label, empty;
    std::vector<std::pair<double, double>> points;
    std::optional<QSize> _hint;
    QCustomPlot* plot;
    QLabel* note;
};

// The height that fits a heading of hh pixels and rows rows of rh pixels inside a frame
// of width frame, with a horizontal scroll bar of sb pixels (0 when none shows).
int tinggi_pas(int hh, int rows, int rh, int frame, int sb);
// The number of rows shown: count kept between min_rows and max_rows.
int baris_pas(int count, int min_rows, int max_rows);

// Keeps a table as high as its heading and rows (min_rows..max_rows), refitting after
// every row insertion or removal; fixes its width where every column has a fixed width.
void fit_table_h(QTableView* t, int min_rows = 1, int max_rows = 14);

// The muted explanatory line above or below inputs, shown as plain text.
QLabel* caption(const QString& text);
// A titled group box with its standard vertical layout.
std::pair<QGroupBox*, QVBoxLayout*> group(const QString& title);
// Text for a tooltip or message box that is shown as typed, even if it looks like markup.
QString plain_tip(const QString& text);

// Enables an input the analysis reads (reason none) with its own tooltip, or greys it
// with the reason as tooltip; the label follows. The stored value is not touched.
void set_used(QWidget* widget, const std::optional<QString>& reason, QWidget* label = nullptr);
// set_used for every input of the form, with the reason given for its key.
void apply_use(FieldForm* form, const std::map<std::string, QString>& reasons);

// The suggested export file beside the project file: its name without extension, the
// suffix and the fallback's extension; the fallback itself while there is no file.
QString export_name(const QString& current_file, const QString& suffix, const QString& fallback);
// The same, reading the window's "current_file" property.
QString export_name(const QObject* win, const QString& suffix, const QString& fallback);
// The chosen path with the extension appended unless it already ends in it.
QString lengkapi_ekstensi(const QString& path, const QString& extension);
// The path to write, or none when an existing file is not to be replaced.
std::optional<QString> export_target(QWidget* parent, const QString& path, const QString& extension,
                                     const QString& title);
// Opens a written file with the system's default program (not on window-less platforms).
void buka_berkas(const QString& path);

// A titled box showing the illustration of a guide code, its context as tooltip.
class GuideSlot : public QGroupBox {
public:
    static const std::map<QString, QString>& DEFAULTS();
    // The loading illustration of code "I-05" for a context text.
    static QString gambar_beban(const QString& text);

    GuideSlot(const QString& code, const QString& context, QWidget* parent = nullptr);
    void set_artwork(const QString& name);
    void set_context(const QString& text);

    QString code;
    QLabel* context;
    VectorArt* art;
};

}  // namespace kavreno::ui
