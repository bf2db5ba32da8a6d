// The 3-D view widget: an orthographic camera over the extruded section, with rotation,
// panning, zoom about the cursor and fitting, painted with QPainter alone.
#pragma once

#include "adegan3d.hpp"

#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace kavreno::ui {

// The white box behind a label centred on xy whose text advances lebar_t pixels, and the
// start of the text's baseline.
QRect kotak_label(const QPointF& xy, int lebar_t);
QPointF awal_label(const QPointF& xy, int lebar_t);

// Device rows of one band of a tall face (isi_muka).
inline constexpr int PITA_PX = 24;

// The bands of a face that spans more than PITA_PX device rows: the parts of the polygon
// between device rows k and k + PITA_PX for each whole multiple k of PITA_PX, cut along
// those rows, within device rows 0 to tinggi (what lies beyond them is never seen). t maps
// the points to device pixels. None when the face is to be drawn whole: fewer than three
// points, a transform that turns or shears, a point that is not finite or lies beyond
// 2^22 device pixels, or a face no taller than one band.
std::optional<std::vector<QPolygonF>> pita_muka(const QPolygonF& titik, const QTransform& t, int tinggi);

// Fills a face with the painter's brush, as drawPolygon does with no pen. The raster
// engine's antialiased fill walks every edge of a shape once for each band of about twenty
// device rows the shape spans, so a tall face costs the square of its height; on a raster
// image the face is therefore filled band by band (pita_muka). Bands meet on whole device
// rows, which no pixel shares, so each pixel is covered once as before; only where a cut
// point is rounded to the engine's 1/64 pixel may an edge pixel's coverage differ by a
// level or so.
void isi_muka(QPainter& p, const QPolygonF& titik);

// One arrow of the axis triad from the anchor to the anchor + (ux, uy), L pixels long.
struct PanahSumbu {
    QPointF ujung;
    QPolygonF kepala;
    QPointF label;
};
PanahSumbu panah_sumbu(const QPointF& jangkar, double ux, double uy, double L);

class Tampak3D : public QWidget {
public:
    static constexpr double TRIAD_PX = 32.0;
    // Colour of each axis of the triad, its head and its label.
    static const char* warna_sumbu(char nama);

    explicit Tampak3D(QWidget* parent = nullptr);

    // Builds and shows the scene of a project and its result (null for none). A damaged
    // project shows an empty scene; the camera is kept.
    void set_project(const Json& project, const Json* hasil = nullptr);
    // Fits the scene into the widget at the next paint.
    void fit_now();

    // Projection: (u, v, depth) of a world point, and its widget pixel with the depth.
    std::array<double, 3> _proyek(double X, double Y, double Z) const;
    std::pair<QPointF, double> _layar(const Titik3& q) const;
    // Every point of the scene's faces, then of its lines.
    void _semua_titik(const std::function<void(const Titik3&)>& f) const;
    void _paskan();

    // The camera and the scene, for the window and for tests.
    double az = -34.0 * (3.141592653589793 / 180.0);
    double el = 22.0 * (3.141592653589793 / 180.0);
    double skala = 1.0;
    QPointF geser{0.0, 0.0};
    Adegan adegan;
    bool _pas = true;
    std::array<double, 2> _pusat{0.0, 0.0};

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    struct Seret {
        Qt::MouseButton tombol;
        QPointF awal;
        double az, el;
        QPointF gs;
    };
    std::optional<Seret> _seret;

    void _triad(QPainter& p);
};

}  // namespace kavreno::ui
