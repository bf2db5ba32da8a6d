// The reinforcement symbol of the section drawing: one scene item per anchor, nail,
// geotextile or pile, with line widths and head parts that keep their size on screen.
#pragma once

#include <QBrush>
#include <QGraphicsPathItem>

#include <array>
#include <string>
#include <vector>

class QGraphicsScene;

namespace kavreno::ui {

// Edge colour of the symbols, the highlight line and fill colours.
inline constexpr const char* TEPI = "#57616A";
inline constexpr const char* SOROT_GARIS = "#1F6FB5";
inline constexpr const char* SOROT_ISI = "#BBD8F2";
// Colour families of the cylinder shading: steel, and concrete (grout and piles).
inline constexpr std::array<const char*, 5> BAJA = {"#6F7F8B", "#BCC6CC", "#E6ECEF", "#8D9BA5", "#64737E"};
inline constexpr std::array<const char*, 5> BETON = {"#8E9699", "#CFD2D0", "#E4E5DF", "#BCC1BE", "#8D9696"};

// A gradient across an element: from (x, y) + n·hw to (x, y) − n·hw, lightest nearer +n.
QBrush _silinder(double x, double y, double nx, double ny, double hw, const std::array<const char*, 5>& warna);

// One reinforcement element. kind is "anchor", "nail", "geotex" or "pile"; geom holds scene
// coordinates: anchor (hx, hy, fx, fy, rx, ry), nail and geotextile (x0, y0, x1, y1), pile
// (x0, y0, x1, y1, hw). idx is the row's index in its own list. The canvas input finds an
// item again by (kind, idx) after every redraw and switches its highlight with sorot.
class ElemenItem : public QGraphicsPathItem {
public:
    enum { Type = UserType + 27 };

    ElemenItem(std::string kind, std::vector<double> geom, int idx, const QString& tip = {});

    std::string kind;
    std::vector<double> geom;
    int idx;
    bool _hover = false;

    int type() const override { return Type; }
    // Scene units per screen pixel of the scene's first view, at most 3 (1 without a view).
    double _k() const;
    QPainterPath shape() const override;
    QRectF boundingRect() const override;
    // Switches the highlight and repaints, also when nothing changes.
    void sorot(bool on = false);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget = nullptr) override;
};

// The scene's symbols of one element (none or one after a redraw).
std::vector<ElemenItem*> cari_elemen(QGraphicsScene& scene, const std::string& kind, int idx);

}  // namespace kavreno::ui
