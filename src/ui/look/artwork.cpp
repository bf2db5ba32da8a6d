/*
 * Reads pictures from below the resource root and turns them into icons or a scaled drawing.
 * load_icon finds an SVG by name, has render_icon tint and rasterise it, and keeps the result in a
 * cache for the life of the program. VectorArt keeps its SVG as vectors in a renderer and draws it
 * afresh at each paint, so it stays sharp when the widget is resized.
 */
#include "ui/look/artwork.hpp"

#include "dasar/errors.hpp"
#include "ui/look/gaya.hpp"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QStringDecoder>

#include <cmath>
#include <map>
#include <tuple>

namespace kavreno::ui {

namespace {

QString res_path(const QString& rel) { return QDir(QString::fromStdString(RES())).filePath(rel); }

QIcon render_icon(const QString& file, const QString& color, int size) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QIcon();
    QByteArray raw = f.readAll();
    QStringDecoder dec(QStringDecoder::Utf8);
    QString text = dec.decode(raw);
    if (dec.hasError()) return QIcon();
    // The tint goes into the SVG text before it is parsed, so shapes with a fixed colour keep
    // theirs.
    text.replace(QStringLiteral("currentColor"), color);
    QSvgRenderer renderer(text.toUtf8());
    if (size <= 0) return QIcon();
    // Size 18 gives 36 by 36 pixels, which the pixel ratio of 2 set below shows as 18 by 18.
    QPixmap pm(2 * size, 2 * size);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(pm.rect()));
    // SourceIn paints white only where the drawing left alpha, so shapes of a fixed colour turn
    // white too while the background stays clear.
    if (QColor(color) == QColor(QStringLiteral("#FFFFFF"))) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pm.rect(), QColor(QStringLiteral("#FFFFFF")));
    }
    painter.end();
    pm.setDevicePixelRatio(2);
    return QIcon(pm);
}

// Half to the even neighbour, as the size hint rounds.
int round_even(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

QIcon app_icon() { return QIcon(res_path(QStringLiteral("brand/app-icon.ico"))); }

QIcon load_icon(const QString& name, const QString& color, int size) {
    // Nothing locks this map, so calls belong on the GUI thread.
    static std::map<std::tuple<QString, QString, int>, QIcon> _icon_cache;
    auto key = std::make_tuple(name, color, size);
    if (auto it = _icon_cache.find(key); it != _icon_cache.end()) return it->second;
    QString file = QDir(QString::fromStdString(ICON_DIR_URL())).filePath(name + QStringLiteral(".svg"));
    QIcon icon;
    if (QFileInfo::exists(file)) {
        try {
            icon = render_icon(file, color, size);
        } catch (...) {
            icon = QIcon();
        }
    }
    _icon_cache.emplace(key, icon);
    return icon;
}

VectorArt::VectorArt(const QString& name, const QString& folder, QWidget* parent)
    : QWidget(parent), folder_(folder), renderer_(new QSvgRenderer(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumSize(100, 80);
    set_artwork(name);
}

void VectorArt::set_artwork(const QString& name) {
    const QString path = QDir::toNativeSeparators(res_path(folder_ + QLatin1Char('/') + name + QStringLiteral(".svg")));
    if (!renderer_->load(path) || !renderer_->isValid())
        throw UserError(("Missing or invalid artwork: " + path).toStdString());
    artwork_name_ = name;
    QString spoken = name;
    setAccessibleName(spoken.replace(QLatin1Char('-'), QLatin1Char(' ')));
    updateGeometry();
    update();
}

QSize VectorArt::sizeHint() const {
    const QRectF vb = renderer_->viewBoxF();
    // Each side is capped by itself: an 800 by 150 view box gives 500 by 150.
    return QSize(round_even(std::min(vb.width(), 500.0)), round_even(std::min(vb.height(), 170.0)));
}

void VectorArt::paintEvent(QPaintEvent*) {
    const QRectF src = renderer_->viewBoxF();
    const QRectF target = QRectF(rect()).adjusted(3, 3, -3, -3);
    if (src.width() <= 0 || src.height() <= 0 || target.width() <= 0 || target.height() <= 0) return;
    // The smaller ratio fits both sides: a 200 by 100 target and a 400 by 100 view box give 0.5,
    // so the box is 200 by 50.
    const double scale = std::min(target.width() / src.width(), target.height() / src.height());
    QRectF box(0, 0, src.width() * scale, src.height() * scale);
    box.moveCenter(target.center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer_->render(&painter, box);
}

}  // namespace kavreno::ui
