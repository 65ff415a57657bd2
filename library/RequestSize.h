#pragma once
// How many sheets a request will choose, known before any of the work, so
// that every front end can refuse a request too large for it with the same
// count and the same advice:
//
//   const RequestSize size = SizeOf(shapes, choice.Options());
//   if (size.Total() > limit) throw Refusal(TooManySheets(size, limit, "or raise --max-sheets"));
//
// The count of a box is exact (its rows times its columns at each scale); of
// areas, exact too (the sweep that covers them counts its runs of columns);
// of a point, the sheets round it (one, two on an edge, four on a corner); of
// a route, a bound that follows its length and the scale, not its
// vertex count: every grid line a leg meets lets it into at most two more
// sheets, and no route chooses more sheets than the box that bounds it.
// Great circles are bounded with the latitudes they bulge to. Never less
// than the sheets the choice will give.

#include <cstdint>
#include <string>
#include <string_view>

#include "Choice.h"
#include "Shapes.h"

namespace sheetpick {

struct RequestSize {
    uint64_t PerScale[SheetScaleCount] = {};  // 0 for a scale not asked for
    bool Exact = true;  // the counts exact: no route, and one point or areas alone

    uint64_t Total() const;
    // The sheets of both requests (their sum: shapes may share sheets).
    void Add(const RequestSize& other);
};

// The sheets `shapes` will choose at the scales of `options`, as above.
// Coordinates of points and routes are not checked (the choice does that; a
// value that is not a number counts as one sheet a scale); areas are, as the
// choice checks them: std::invalid_argument for a ring with no inside.
RequestSize SizeOf(const Shapes& shapes, const ChoiceOptions& options);
// The box from south to north and west east to east (across 180 degrees
// when east < west), exactly.
RequestSize SizeOfBox(double south, double west, double north, double east, ScaleSet scales);

// The one refusal of a request over `limit`: the count, the limit, and the way
// out (coarser scales than the finest that holds most of the count, or the
// input cut into parts), then `more` (a front end's own way, such as raising
// its limit) if given:
//   "the request chooses up to 12 441 600 sheets, more than the limit of
//    10 000 000 (1:2 000 alone: 11 197 440): ask for scales coarser than
//    1:2 000 or cut the input into parts"
std::string TooManySheets(const RequestSize& size, uint64_t limit, std::string_view more = {});

}  // namespace sheetpick
