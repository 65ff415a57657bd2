#pragma once
// Where a sheet's name goes inside its sheet, in device pixels: as near the
// middle as it can be while it keeps clear of the traced paths, the points'
// marks and the graticule's labels. A name that cannot keep clear of the
// graticule's labels is not shown; one that cannot keep clear of a path or a
// mark stands in the middle, on a patch of its sheet's colour.

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

namespace diagram {

// What the names keep clear of, in device pixels.
struct Obstacles {
    std::vector<QPolygonF> Paths;  // the traced paths as drawn
    std::vector<QRectF> Marks;     // the boxes round the points' marks
    std::vector<QRectF> KeepOut;   // the graticule's labels
};

// The middle of the name's box, `label` big, inside `sheet` with LabelMargin
// to its sides; none when the name does not fit or cannot keep clear of
// KeepOut.
std::optional<QPointF> LabelCentre(const QRectF& sheet, const QSizeF& label,
                                   const Obstacles& obstacles);

}  // namespace diagram
