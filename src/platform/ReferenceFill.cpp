/*
 * Fills all contours as one path on the context's image, so that a contour inside another leaves a
 * hole.
 */
#include "platform/ReferenceFill.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "platform/DcQt.h"

namespace zevo::platform {

void FillContoursEvenOdd(Dc* dc, const std::vector<Point>& points, const std::vector<int>& counts, uint32_t colour) {
    QImage* image = DcImage(dc);
    if (!image) return;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    size_t first = 0;
    for (int count : counts) {
        // A negative count, or one reaching past the points, ends the reading; contours before it
        // are still filled.
        if (count < 0 || first + static_cast<size_t>(count) > points.size()) break;
        QPolygonF polygon;
        polygon.reserve(count);
        for (int i = 0; i < count; ++i) polygon << QPointF(points[first + i].x, points[first + i].y);
        path.addPolygon(polygon);
        path.closeSubpath();
        first += static_cast<size_t>(count);
    }
    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Red sits in the lowest byte: 0x0000FF is pure red, 0xFF0000 pure blue.
    painter.fillPath(path, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
}

}  // namespace zevo::platform
