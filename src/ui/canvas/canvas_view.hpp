// The drawing canvas: a graphics view of the section in world metres with fit, wheel zoom,
// pan, point picking, hairline grid, rulers, origin marker and the owner's overlay.
#pragma once

#include "ui/canvas/kanvas_hitung.hpp"
#include "ui/pengait/pengait.hpp"

#include <QColor>
#include <QGraphicsView>
#include <QLabel>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPainter;

namespace kavreno::ui {

// The rulers as they are painted for a view's transform: each tick in viewport pixels (x on
// the top ruler, y on the elevation ruler) with the box and text of its label (majors
// only). The bands keep their fixed sizes; a label is drawn in its box, which cuts a text
// longer than itself.
struct TandaPenggaris {
    int pos = 0;
    bool major = false;
    QRect kotak;
    QString teks;
};
struct TataPenggaris {
    std::vector<TandaPenggaris> atas, elevasi;
};

// The view reports to its owner only through these hooks; an empty one is not installed.
// Hook errors never cross Qt's event dispatch: those of on_cursor are dropped, the others
// go to the window's error handler (pengait).
class CanvasView : public QGraphicsView {
public:
    static constexpr double PX_PER_M = kavreno::ui::PX_PER_M;

    explicit CanvasView(QGraphicsScene* scene, QWidget* parent = nullptr);

    std::function<void(QPointF)> on_cursor;        // scene point under the mouse
    std::function<void(QPointF)> on_double_click;  // scene point, reported after the handler
    std::function<void(double, double)> pemilih;   // picked world point; picking while set
    std::function<void(bool)> selesai_pilih;       // end of picking: true accept, false cancel
    std::function<void(double, double)> gerak_pilih;  // world point of each move while picking
    std::function<void(double, double)> on_rotate;    // middle-button drag steps (dx, dy)
    std::function<void()> on_resize;                  // after every resize
    std::function<void()> on_leave;                   // the pointer has left the view
    // Painter on the viewport, left inset, top inset, scale.
    std::function<void(QPainter&, int, int, double)> lapis_atas;
    // The viewport rectangle that overlay covers at the same inset and scale (empty:
    // none); fitting keeps it free.
    std::function<QRectF(int, int, double)> area_lapis;
    // Where the errors of hooks go; the window sets the hook it installed. Empty: a
    // handler of the view's own with the same behaviour.
    std::shared_ptr<Pengait> pengait;

    bool _rotating = false;
    QLabel* _readout = nullptr;
    bool _lock_fit = false;
    bool _panning = false;
    QPointF _pan_start;
    QPointF _rot_start;
    std::optional<std::pair<double, double>> _elev_ruler{std::pair<double, double>(0.0, PX_PER_M)};
    double hm = 1.0;
    bool model_3d = false;
    std::string ruler_unit = "m";
    QColor ruler_bg{WARNA_RULER_BG};
    QColor ruler_text{WARNA_RULER_TEXT};
    QColor ruler_line{WARNA_RULER_LINE};
    QColor _grid_minor{40, 60, 80, 15};
    QColor _grid_major{40, 60, 80, 42};
    double _grid_step = PX_PER_M;
    std::optional<double> _grid_step_y;

    void set_grid_colors(const QColor& minor, const QColor& major);
    void set_ruler_colors(const QColor& bg, const QColor& text, const QColor& line);
    // Rulers on with elev0 at scene y = 0 and ppm scene pixels per unit (PX_PER_M when
    // empty); an empty elev0 switches rulers and origin marker off.
    void set_elev_ruler(std::optional<double> elev0 = 0.0, std::optional<double> ppm = std::nullopt);
    void set_lock_fit(bool lock);
    void home_view();
    bool _finite_view() const;
    static bool _finite_rect(const QRectF& r) { return kavreno::ui::_finite_rect(r); }
    void _fit_rect(const QRectF& r);
    void fit_now();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // World metres of a viewport position, through the pixel it lies in.
    std::pair<double, double> _dunia(QPointF pos) const;
    static double _nice_step(double rng, double target = 8.0) { return kavreno::ui::_nice_step(rng, target); }
    static std::string _fmt_ruler(double v, double step) { return kavreno::ui::_fmt_ruler(v, step); }
    void _draw_origin_marker(QPainter& p, double elev0, double ppm);
    TataPenggaris tata_penggaris(double elev0, double ppm) const;
    void show_readout(const QString& text, QPointF view_pos);
    void hide_readout();

    // Widens the scroll reach to the items' bounds; runs whenever they grow and before a fit.
    void perbarui_rect_scene();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Runs a hook; its error goes to the error handler and never further.
    template <class F>
    void panggil(F&& f) noexcept;
    void serahkan(std::exception_ptr e) noexcept;
    void reset_jika_tak_hingga();
    void gambar_penggaris(QPainter& p, double elev0, double ppm);
};

}  // namespace kavreno::ui
