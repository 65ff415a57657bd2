#pragma once
// Sorting many listing keys (SheetId::ListingKey) at once: a least significant
// digit radix sort over the bits in which the keys differ, 11 bits a pass.
// Keys of one area or of one region differ in few bits, so a few passes over
// the keys replace the comparisons of a general sort.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace sheetpick {

// Sorts `keys` ascending; `scratch` is working room, reused between calls.
// With `firstBit`, the bits below it are not looked at: keys equal in the
// bits above keep the order they came in (a key in the high bits, what it
// belongs to in the low ones).
inline void SortKeys(std::span<uint64_t> keys, std::vector<uint64_t>& scratch, int firstBit = 0) {
    constexpr size_t Small = 256;  // below this, comparisons are cheaper
    if (keys.size() < Small) {
        const uint64_t above = firstBit == 0 ? ~uint64_t{0} : ~((uint64_t{1} << firstBit) - 1);
        std::stable_sort(keys.begin(), keys.end(),
                         [above](uint64_t a, uint64_t b) { return (a & above) < (b & above); });
        return;
    }
    uint64_t differ = 0;
    for (const uint64_t key : keys)
        differ |= key ^ keys[0];
    if (firstBit > 0)
        differ &= ~((uint64_t{1} << firstBit) - 1);
    if (differ == 0)
        return;
    constexpr int Bits = 11;
    constexpr size_t Buckets = size_t{1} << Bits;
    int low = 0;
    while (!(differ >> low & 1))
        ++low;
    int high = 63;
    while (!(differ >> high & 1))
        --high;
    scratch.resize(keys.size());
    std::span<uint64_t> from = keys, to = scratch;
    for (int shift = low; shift <= high; shift += Bits) {
        std::array<size_t, Buckets> count{};
        for (const uint64_t key : from)
            ++count[key >> shift & (Buckets - 1)];
        size_t at = 0;
        for (size_t& c : count) {
            const size_t n = c;
            c = at;
            at += n;
        }
        for (const uint64_t key : from)
            to[count[key >> shift & (Buckets - 1)]++] = key;
        std::swap(from, to);
    }
    if (from.data() != keys.data())
        std::copy(from.begin(), from.end(), keys.begin());
}

}  // namespace sheetpick
