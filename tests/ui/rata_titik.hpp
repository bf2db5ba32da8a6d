// The vertex mean of a drawn soil part, where the drawing anchors the part's name: shared
// by the drawing's and the window's tests of soil names.
#pragma once

#include <QGraphicsPathItem>
#include <QPainterPath>
#include <QPointF>

// The vertex mean of a soil item's outline, in scene points (the closing point not counted).
inline QPointF rata_titik(const QGraphicsPathItem& it) {
    const QPainterPath& path = it.path();
    int n = path.elementCount();
    if (n > 1 && QPointF(path.elementAt(n - 1)) == QPointF(path.elementAt(0))) --n;
    double sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
        sx += path.elementAt(i).x;
        sy += path.elementAt(i).y;
    }
    return QPointF(sx / n, sy / n);
}
