#include "diagram/LabelPlacement.h"

#include <QLineF>
#include <algorithm>
#include <array>

#include "diagram/DiagramStyle.h"

namespace diagram {

namespace {

// Places tried across the room the name's middle has, from each side to the
// other: five in each direction, the nearest to the middle first.
constexpr std::array<double, 5> Steps{0.5, 0.25, 0.75, 0, 1};
constexpr double PathClearance = 1.5;  // pixels: half the path's pen and a little

bool Meets(const QPointF& a, const QPointF& b, const QRectF& box) {
    if (box.contains(a) || box.contains(b))
        return true;
    const QLineF segment(a, b);
    const std::array<QLineF, 4> edges{
        QLineF(box.topLeft(), box.topRight()), QLineF(box.topRight(), box.bottomRight()),
        QLineF(box.bottomRight(), box.bottomLeft()), QLineF(box.bottomLeft(), box.topLeft())};
    return std::any_of(edges.begin(), edges.end(), [&](const QLineF& edge) {
        return segment.intersects(edge, nullptr) == QLineF::BoundedIntersection;
    });
}

bool MeetsPath(const QPolygonF& path, const QRectF& box) {
    const QRectF grown = box.adjusted(-PathClearance, -PathClearance, PathClearance, PathClearance);
    if (!path.boundingRect().adjusted(-1, -1, 1, 1).intersects(grown))
        return false;
    if (path.size() == 1)
        return grown.contains(path.front());
    for (qsizetype i = 1; i < path.size(); ++i)
        if (Meets(path[i - 1], path[i], grown))
            return true;
    return false;
}

bool AnyMeets(const std::vector<QRectF>& boxes, const QRectF& box) {
    return std::any_of(boxes.begin(), boxes.end(),
                       [&](const QRectF& other) { return other.intersects(box); });
}

}  // namespace

std::optional<QPointF> LabelCentre(const QRectF& sheet, const QSizeF& label,
                                   const Obstacles& obstacles) {
    const QRectF room =
        sheet.adjusted(LabelMargin, LabelMargin / 2, -LabelMargin, -LabelMargin / 2);
    if (label.width() > room.width() || label.height() > room.height())
        return std::nullopt;
    // Where the name's middle may go.
    const QRectF middles = room.adjusted(label.width() / 2, label.height() / 2, -label.width() / 2,
                                         -label.height() / 2);
    std::optional<QPointF> crossed;
    for (double fy : Steps)
        for (double fx : Steps) {
            const QPointF centre(middles.left() + fx * middles.width(),
                                 middles.top() + fy * middles.height());
            const QRectF box(centre - QPointF(label.width() / 2, label.height() / 2), label);
            if (AnyMeets(obstacles.KeepOut, box))
                continue;
            const bool clear =
                !AnyMeets(obstacles.Marks, box) &&
                std::none_of(obstacles.Paths.begin(), obstacles.Paths.end(),
                             [&](const QPolygonF& path) { return MeetsPath(path, box); });
            if (clear)
                return centre;
            if (!crossed)
                crossed = centre;
        }
    return crossed;
}

}  // namespace diagram
