#pragma once
// Whether a closed ring of integer vertices touches or crosses itself: the
// check of simplicity the area cover makes on every ring, exactly (products
// in 128 bits) and in O(n log n) (a sweep from west to east that keeps the
// edges it meets in order and tests each against its neighbours only).

#include <cstdint>
#include <span>

namespace sheetpick {

struct RingPoint {
    int64_t X, Y;  // each within +-2^61, so that every product below fits 128 bits
    bool operator==(const RingPoint&) const = default;
};

// True when two edges of the ring meet anywhere but at the vertex two
// neighbouring edges share, or two neighbouring edges overlap (a spike that
// folds back). The ring lists each vertex once (no closing copy), no two
// neighbours equal, at least three vertices.
bool RingCrossesItself(std::span<const RingPoint> ring);

}  // namespace sheetpick
