// Extended WKB as PostGIS writes it: each geometry starts with a byte-order
// byte and a 32-bit type whose low bits are the type code (ISO's thousands
// for Z, M and ZM are read too) and whose high bits flag a height (Z), a
// measure (M) and an SRID that follows. See Ewkb.h.
#include "Ewkb.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "Crs.h"

namespace sheetpick::pg {

namespace {

constexpr uint32_t FlagZ = 0x80000000u, FlagM = 0x40000000u, FlagSrid = 0x20000000u;

// Every type code: plain, ISO Z (1000s), M (2000s), ZM (3000s).
struct Header {
    // Flags and ISO thousands are already removed, so raw types 0x80000001 and 1001 both arrive
    // here as 1.
    uint32_t Code;
    int Dimensions;  // 2, 3 or 4 numbers a vertex
    bool Little;
};

[[noreturn]] void Bad(const std::string& why) {
    throw geo::GeoError("not a geometry in WKB (" + why + ")");
}

// A cursor over borrowed bytes, which must outlive it. Every advance is preceded by Need, so at_
// never passes end_ and a truncated input ends in a GeoError.
class Bytes {
public:
    explicit Bytes(std::span<const unsigned char> b) : at_(b.data()), end_(b.data() + b.size()) {}

    size_t Left() const { return static_cast<size_t>(end_ - at_); }

    uint32_t U32(bool little) {
        Need(4);
        uint32_t v;
        // Copied rather than cast, because a number in WKB may start at any address. The bytes are
        // swapped only when the input's order differs from the machine's.
        std::memcpy(&v, at_, 4);
        at_ += 4;
        return little == (std::endian::native == std::endian::little) ? v : __builtin_bswap32(v);
    }

    double F64(bool little) {
        Need(8);
        uint64_t v;
        std::memcpy(&v, at_, 8);
        at_ += 8;
        if (little != (std::endian::native == std::endian::little))
            v = __builtin_bswap64(v);
        return std::bit_cast<double>(v);
    }

    void Skip(size_t n) {
        Need(n);
        at_ += n;
    }

    Header Read() {
        Need(5);
        const unsigned char order = *at_++;
        if (order > 1)
            Bad("byte order " + std::to_string(order));
        const bool little = order == 1;
        const uint32_t raw = U32(little);
        uint32_t code = raw & 0x0fffffffu;
        int dims = 2 + ((raw & FlagZ) ? 1 : 0) + ((raw & FlagM) ? 1 : 0);
        if (code >= 1000 && code < 4000) {
            const uint32_t iso = code / 1000;
            // The ISO thousands replace the count taken from the flags instead of adding to it, so
            // a height marked both ways counts once. For 3001, iso is 3, dims becomes 2 + 1 + 1 =
            // 4 and the code is left as 1.
            dims = 2 + (iso == 1 || iso == 3 ? 1 : 0) + (iso >= 2 ? 1 : 0);
            code %= 1000;
        }
        // The SRID lies between the type and the body, so it must be stepped over for the body to
        // be read from its right place; EwkbSrid is what returns it.
        if (raw & FlagSrid)
            Skip(4);
        return {code, dims, little};
    }

    // A count of items of at least `least` bytes each, checked against what is left.
    uint32_t Count(bool little, size_t least) {
        const uint32_t n = U32(little);
        // Dividing avoids the overflow that n * least could have. With 800 bytes left and 16 a
        // vertex, at most 50 are accepted, so a false count is refused before memory is reserved
        // for it.
        if (least > 0 && n > Left() / least)
            Bad(std::to_string(n) + " items announced, " + std::to_string(Left()) + " bytes left");
        return n;
    }

private:
    void Need(size_t n) const {
        if (Left() < n)
            Bad("it ends early");
    }
    const unsigned char* at_;
    const unsigned char* end_;
};

class Reader {
public:
    Reader(EwkbSink& sink, size_t maxVertices) : sink_(sink), max_(maxVertices) {}

    void Vertices(Bytes& in, const Header& h, uint32_t n, std::vector<Xy>& into) {
        // Counted before the resize, so the vertex limit is enforced before the memory is taken.
        // Only the first two numbers of a vertex are kept; height and measure are skipped.
        Add(n);
        into.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            into[i][0] = in.F64(h.Little);
            into[i][1] = in.F64(h.Little);
            if (h.Dimensions > 2)
                in.Skip(8 * static_cast<size_t>(h.Dimensions - 2));
        }
    }

    // One simple geometry (point, line, polygon) after its header.
    void Simple(Bytes& in, const Header& h) {
        const size_t vertex = 8 * static_cast<size_t>(h.Dimensions);
        switch (h.Code) {
            case 1: {
                // Braces evaluate their items from left to right, which guarantees that x is read
                // before y.
                Xy p{in.F64(h.Little), in.F64(h.Little)};
                if (h.Dimensions > 2)
                    in.Skip(8 * static_cast<size_t>(h.Dimensions - 2));
                // PostGIS writes an empty point as NaN coordinates.
                if (!(std::isnan(p[0]) && std::isnan(p[1]))) {
                    Add(1);
                    sink_.Point(p);
                }
                return;
            }
            case 2: {
                const uint32_t n = in.Count(h.Little, vertex);
                Vertices(in, h, n, line_);
                if (n > 0)
                    sink_.Line(line_);
                return;
            }
            case 3: {
                // Even an empty ring takes 4 bytes for its own count, hence the least size here.
                const uint32_t rings = in.Count(h.Little, 4);
                rings_.resize(rings);
                for (uint32_t r = 0; r < rings; ++r)
                    Vertices(in, h, in.Count(h.Little, vertex), rings_[r]);
                // All rings are read even when the first is empty and nothing is handed on, so
                // that the cursor stands at the next geometry. The ring buffers are reused by the
                // next polygon.
                if (rings > 0 && !rings_[0].empty())
                    sink_.Polygon(rings_);
                return;
            }
            default:
                throw geo::GeoError(
                    "geometry type " +
                    (h.Code <= 17 ? std::string(EwkbTypeName(h.Code)) : std::to_string(h.Code)) +
                    " is not a point, line or polygon");
        }
    }

    void Add(size_t n) {
        const size_t before = count_;
        count_ += n;
        if (count_ > max_)
            throw geo::GeoError("more than " + std::to_string(max_) +
                                " vertices, the limit of one geometry");
        // The sink is asked whether to stop only when the total passes a multiple of 65536: going
        // from 65000 to 66000 asks, from 66000 to 67000 does not.
        if ((before >> 16) != (count_ >> 16) && sink_.Stop())
            throw Interrupted{};
    }

    size_t Count() const { return count_; }

private:
    EwkbSink& sink_;
    size_t max_;
    size_t count_ = 0;
    std::vector<Xy> line_;
    std::vector<std::vector<Xy>> rings_;
};

// The MULTI types and GEOMETRYCOLLECTION share one layout, a count followed by whole geometries
// with headers of their own. Curved and surface types from 8 up are left to Simple, which refuses
// them.
bool IsCollection(uint32_t code) {
    return code >= 4 && code <= 7;
}

}  // namespace

const char* EwkbTypeName(uint32_t type) {
    static const char* const names[] = {"GEOMETRY",
                                        "POINT",
                                        "LINESTRING",
                                        "POLYGON",
                                        "MULTIPOINT",
                                        "MULTILINESTRING",
                                        "MULTIPOLYGON",
                                        "GEOMETRYCOLLECTION",
                                        "CIRCULARSTRING",
                                        "COMPOUNDCURVE",
                                        "CURVEPOLYGON",
                                        "MULTICURVE",
                                        "MULTISURFACE",
                                        "CURVE",
                                        "SURFACE",
                                        "POLYHEDRALSURFACE",
                                        "TIN",
                                        "TRIANGLE"};
    return type < std::size(names) ? names[type] : "unknown";
}

int32_t EwkbSrid(std::span<const unsigned char> ewkb) {
    Bytes in(ewkb);
    // Skipping first makes an empty input throw before ewkb[0] is looked at.
    in.Skip(1);
    if (ewkb[0] > 1)
        Bad("byte order " + std::to_string(ewkb[0]));
    const bool little = ewkb[0] == 1;
    // Without the flag no SRID is stored and the next bytes already belong to the body, so 0 is
    // returned.
    if (!(in.U32(little) & FlagSrid))
        return 0;
    return static_cast<int32_t>(in.U32(little));
}

uint32_t EwkbType(std::span<const unsigned char> ewkb) {
    Bytes in(ewkb);
    return in.Read().Code;
}

// Walks the parts in stored order with a stack of counts instead of recursion, so deep nesting
// cannot exhaust the call stack. Parts reach the sink as they are read: when a later one throws,
// the earlier ones have already been delivered. Returns the number of vertices read.
size_t ReadEwkb(std::span<const unsigned char> ewkb, EwkbSink& sink, size_t maxVertices) {
    Bytes in(ewkb);
    Reader reader(sink, maxVertices);
    // Collections nest to any depth: the parts still to read at each level.
    std::vector<uint32_t> pending;
    const Header top = in.Read();
    // Nine bytes is the smallest part: 5 of header and a 4-byte count, as in an empty line.
    if (IsCollection(top.Code))
        pending.push_back(in.Count(top.Little, 9));
    else
        reader.Simple(in, top);
    while (!pending.empty()) {
        if (pending.back() == 0) {
            pending.pop_back();
            continue;
        }
        // Taken off before the part is read, since a nested collection pushes its own count and
        // back() would then mean that one. A MULTIPOINT of two goes 2, 1, 0 and is then popped.
        --pending.back();
        const Header h = in.Read();
        if (IsCollection(h.Code))
            pending.push_back(in.Count(h.Little, 9));
        else
            reader.Simple(in, h);
    }
    // The geometry must fill the input exactly; leftover bytes mean that the counts and the data
    // disagree.
    if (in.Left() != 0)
        Bad(std::to_string(in.Left()) + " bytes after the geometry");
    return reader.Count();
}

}  // namespace sheetpick::pg
