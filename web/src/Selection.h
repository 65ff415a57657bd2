#pragma once
// The sheets chosen by what the user drew and dropped, for the page: one
// choice of the core (Choice.h) for all of it, at the scales asked for.

#include "AreaCover.h"
#include "Choice.h"
#include "ListFile.h"
#include "PageValues.h"

namespace sheetweb {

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
            Chosen.AddArea(area);
            return val::null();
        });
    }
    val AddBox(double south, double west, double north, double east) {
        return Guarded([&] {
            Chosen.AddBox(south, west, north, east);
            return val::null();
        });
    }
    void Clear() { Chosen.Clear(); }
    bool Empty() const { return Chosen.Empty(); }

    // The chosen sheets of `scale`, single or as issued, drawn as Drawn().
    val Sheets(int scale, bool issued, bool southMark) const {
        return Guarded([&] {
            if (scale < 0 || scale >= sheetpick::SheetScaleCount)
                return Error("no scale " + std::to_string(scale));
            return Drawn(issued ? Chosen.Issued(scale) : Singles(Chosen.Sheets(scale)),
                         southMark);
        });
    }

    // The list file (ListFile.h): code page 1251, lines ended by CR LF, as
    // a Uint8Array.
    val ListFile(bool titles, bool issued, bool southMark) const {
        const auto lines = sheetpick::ComposedList(
            Chosen.Options().Scales, titles, [&](int scale) {
                return issued ? sheetpick::WrittenNames(Chosen.Issued(scale), southMark)
                              : sheetpick::WrittenNames(Chosen.Sheets(scale), southMark);
            });
        const std::string text = sheetpick::ListFileText(lines);
        return val(emscripten::typed_memory_view(text.size(),
                                                 reinterpret_cast<const uint8_t*>(text.data())))
            .call<val>("slice");
    }

private:
    sheetpick::Choice Chosen;
};

}  // namespace sheetweb
