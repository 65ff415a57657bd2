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
inline void SortKeys(std::span<uint64_t> keys, std::vector<uint64_t>& scratch) {
    constexpr size_t Small = 256;  // below this, comparisons are cheaper
    if (keys.size() < Small) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    uint64_t differ = 0;
    for (const uint64_t key : keys)
        differ |= key ^ keys[0];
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
