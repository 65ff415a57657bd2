#pragma once
// The sheets chosen by what the user drew and dropped, for the page: one
// choice of the core (Choice.h) for all of it, at the scales asked for.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "AreaCover.h"
#include "Choice.h"
#include "ListFile.h"
#include "PageValues.h"
#include "RequestSize.h"

namespace sheetweb {

// Past this many sheets a result is refused, as sheetpick-cli refuses it
// without --force.
inline constexpr uint64_t SheetLimit = 10'000'000;

class Selection {
public:
    // `scales`: bit s for scale s. `exact`: coordinates as typed (no edge
    // tolerance); otherwise geometry from files and drawings, whose vertices
    // within the core's tolerance of an edge count as on it.
    Selection(int scales, bool exact, bool sphere) {
        sheetpick::ChoiceOptions options;
        options.Scales = sheetpick::ScaleSet{static_cast<uint16_t>(scales)};
        options.Sphere = sphere;
        options.Tolerance = exact ? 0 : sheetpick::EdgeTolerance;
        Chosen = sheetpick::Choice(options);
    }

    val AddPoint(double lat, double lon) {
        return Guarded([&] {
            Chosen.AddPoint({lat, lon});
            Changed();
            return val::null();
        });
    }
    // A flat array: latitude, longitude, latitude, ...
    val AddRoute(const val& flat) {
        return Guarded([&] {
            const std::vector<sheetpick::LatLon> route = Positions(flat);
            if (route.empty())
                return Error("a route without vertices");
            Chosen.AddRoute(route);
            Changed();
            return val::null();
        });
    }
    // An array of rings, each a flat array; the first is the outer ring.
    // Rings are taken as drawn: an edge crosses the 180th meridian only where
    // its longitudes go past ±180 (as a map drawn across it gives them).
    val AddArea(const val& rings) {
        return Guarded([&] {
            const int count = rings["length"].as<int>();
            if (count == 0)
                return Error("an area without an outer ring");
            sheetpick::AreaPolygon area;
            area.Outer = Positions(rings[0]);
            for (int i = 1; i < count; ++i)
                area.Holes.push_back(Positions(rings[i]));
            if (area.Outer.size() < 3)
                return Error("an area's outer ring needs three vertices or more");
            sheetpick::Shapes shapes;
            shapes.Areas.push_back(area);
            const std::string refused = TooMany(sheetpick::SizeOf(shapes, Chosen.Options()));
            if (!refused.empty())
                return Error(refused);
            Chosen.AddArea(area);
            Changed();
            return val::null();
        });
    }
    val AddBox(double south, double west, double north, double east) {
        return Guarded([&] {
            const std::string refused =
                TooMany(sheetpick::SizeOfBox(south, west, north, east, Chosen.Options().Scales));
            if (!refused.empty())
                return Error(refused);
            Chosen.AddBox(south, west, north, east);
            Changed();
            return val::null();
        });
    }
    // An area or a box counted before it is chosen, with what is chosen
    // already: past the limit it is refused whole, with the core's message
    // (empty where it is taken).
    std::string TooMany(sheetpick::RequestSize size) const {
        for (int scale = 0; scale < sheetpick::SheetScaleCount; ++scale) {
            size.PerScale[scale] += Chosen.Sheets(scale).size();
            size.Exact = size.Exact && Chosen.Sheets(scale).empty();
        }
        return size.Total() > SheetLimit ? sheetpick::TooManySheets(size, SheetLimit)
                                         : std::string();
    }
    void Clear() {
        Chosen.Clear();
        Changed();
    }
    bool Empty() const { return Chosen.Empty(); }

    // The chosen sheets of `scale`, single or as issued, drawn as Drawn().
    val Sheets(int scale, bool issued, bool southMark) const {
        return Guarded([&] {
            if (scale < 0 || scale >= sheetpick::SheetScaleCount)
                return Error("no scale " + std::to_string(scale));
            return Drawn(issued ? Chosen.Issued(scale) : Singles(Chosen.Sheets(scale)), southMark);
        });
    }

    // How many sheets of `scale` are chosen, single or as issued.
    double Count(int scale, bool issued) const {
        if (scale < 0 || scale >= sheetpick::SheetScaleCount)
            return 0;
        return static_cast<double>(issued ? IssuedOf(scale).size() : Chosen.Sheets(scale).size());
    }

    // Sheets `start` to `start + count` of Sheets(), for a list drawn as it
    // scrolls and for downloads written a block at a time.
    val Page(int scale, bool issued, bool southMark, double start, double count) const {
        return Guarded([&] {
            if (scale < 0 || scale >= sheetpick::SheetScaleCount)
                return Error("no scale " + std::to_string(scale));
            const size_t size = static_cast<size_t>(Count(scale, issued));
            const size_t first = start <= 0 ? 0 : std::min(size, static_cast<size_t>(start));
            const size_t last =
                count <= 0 ? first : std::min(size, first + static_cast<size_t>(count));
            if (issued) {
                const auto& all = IssuedOf(scale);
                return Drawn(
                    std::vector<sheetpick::IssuedSheet>(all.begin() + first, all.begin() + last),
                    southMark);
            }
            return Drawn(Singles(Chosen.Sheets(scale).subspan(first, last - first)), southMark);
        });
    }

    // The list file (ListFile.h): code page 1251, lines ended by CR LF, as
    // a Uint8Array.
    val ListFile(bool titles, bool issued, bool southMark) const {
        const auto lines = sheetpick::ComposedList(Chosen.Options().Scales, titles, [&](int scale) {
            return issued ? sheetpick::WrittenNames(Chosen.Issued(scale), southMark)
                          : sheetpick::WrittenNames(Chosen.Sheets(scale), southMark);
        });
        const std::string text = sheetpick::ListFileText(lines);
        return val(emscripten::typed_memory_view(text.size(),
                                                 reinterpret_cast<const uint8_t*>(text.data())))
            .call<val>("slice");
    }

private:
    const std::vector<sheetpick::IssuedSheet>& IssuedOf(int scale) const {
        if (!IssuedValid[scale]) {
            IssuedCache[scale] = Chosen.Issued(scale);
            IssuedValid[scale] = true;
        }
        return IssuedCache[scale];
    }
    void Changed() {
        for (int s = 0; s < sheetpick::SheetScaleCount; ++s) {
            IssuedValid[s] = false;
            IssuedCache[s].clear();
        }
    }

    sheetpick::Choice Chosen;
    mutable std::vector<sheetpick::IssuedSheet> IssuedCache[sheetpick::SheetScaleCount];
    mutable bool IssuedValid[sheetpick::SheetScaleCount] = {};
};

}  // namespace sheetweb
