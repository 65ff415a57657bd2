#include "ChoiceBinding.h"

#include <utility>

#include "CodePage.h"
#include "Formatting.h"
#include "SheetGrid.h"
#include "Text.h"

namespace sheetpick_python {

using sheetpick::LatLon;
using sheetpick::SheetScaleCount;

namespace {

// The positions of one array pair in the sheets' datum, or the fault that
// stopped them; NaN positions are skipped, their places kept as gaps.
struct Moved {
    std::vector<LatLon> Points;
    std::vector<bool> Used;
    Fault Stop;
};

Moved Move(const Doubles& first, const Doubles& second, Frame& frame, bool raiseNan) {
    Moved moved;
    const py::ssize_t n = first.size();
    moved.Points.resize(static_cast<size_t>(n));
    moved.Used.resize(static_cast<size_t>(n));
    const double* a = first.data();
    const double* b = second.data();
    for (py::ssize_t i = 0; i < n && moved.Stop.What == Fault::None; ++i)
        moved.Used[static_cast<size_t>(i)] = frame.ToSheets(
            a[i], b[i], raiseNan, i, moved.Points[static_cast<size_t>(i)], moved.Stop);
    return moved;
}

// "the sheets at 1 : 10 000 of 3 points", for a message.
std::string SheetsOf(unsigned scales, size_t count, const char* what) {
    return "the sheets at " + ScaleTitles(scales) + " of " + std::to_string(count) + " " + what;
}

}  // namespace

ChoiceBinding::ChoiceBinding(unsigned scales, bool sphere)
    : HeldScales(scales), Core({.Scales = {static_cast<uint16_t>(scales)}, .Sphere = sphere}) {
    if (scales == 0 || scales >> SheetScaleCount)
        throw py::value_error("a choice needs scales among the " + std::to_string(SheetScaleCount) +
                              " of the grid");
}

bool ChoiceBinding::Sphere() {
    py::gil_scoped_release unlocked;
    std::lock_guard lock(Mutex);
    return Core.Options().Sphere;
}

void ChoiceBinding::SetSphere(bool sphere) {
    py::gil_scoped_release unlocked;
    std::lock_guard lock(Mutex);
    sheetpick::ChoiceOptions options = Core.Options();
    options.Sphere = sphere;
    sheetpick::Choice next(options);
    next.Add(Core);
    Core = std::move(next);
}

void ChoiceBinding::AddPoints(const Doubles& lat, const Doubles& lon, Frame& frame, bool raiseNan) {
    CheckSameShape(lat, lon);
    Moved points;
    {
        py::gil_scoped_release unlocked;
        NamingMemory([&] { return SheetsOf(HeldScales, lat.size(), "points"); },
                     [&] {
                         points = Move(lat, lon, frame, raiseNan);
                         if (points.Stop.What != Fault::None)
                             return;
                         std::lock_guard lock(Mutex);
                         for (size_t i = 0; i < points.Points.size(); ++i)
                             if (points.Used[i])
                                 Core.AddPoint(points.Points[i]);
                     });
    }
    if (points.Stop.What != Fault::None)
        Raise(points.Stop, ShapeOf(lat), frame.ArcSeconds());
}

void ChoiceBinding::AddSegments(const Doubles& lat1, const Doubles& lon1, const Doubles& lat2,
                                const Doubles& lon2, Frame& frame, bool raiseNan) {
    CheckSameShape(lat1, lon1);
    CheckSameShape(lat1, lat2);
    CheckSameShape(lat1, lon2);
    Moved from, to;
    {
        py::gil_scoped_release unlocked;
        NamingMemory([&] { return SheetsOf(HeldScales, lat1.size(), "segments"); },
                     [&] {
                         from = Move(lat1, lon1, frame, raiseNan);
                         if (from.Stop.What == Fault::None)
                             to = Move(lat2, lon2, frame, raiseNan);
                         if (from.Stop.What != Fault::None || to.Stop.What != Fault::None)
                             return;
                         std::lock_guard lock(Mutex);
                         for (size_t i = 0; i < from.Points.size(); ++i)
                             if (from.Used[i] && to.Used[i])
                                 Core.AddSegment(from.Points[i], to.Points[i]);
                     });
    }
    for (const Moved* ends : {&from, &to})
        if (ends->Stop.What != Fault::None)
            Raise(ends->Stop, ShapeOf(lat1), frame.ArcSeconds());
}

void ChoiceBinding::AddRoutes(const std::vector<Pair>& parts,
                              const std::vector<std::string>& labels, Frame& frame, bool raiseNan) {
    if (labels.size() != parts.size())
        throw py::value_error("one label a part is needed");
    for (const auto& [lat, lon] : parts)
        CheckSameShape(lat, lon);
    std::vector<Moved> moved(parts.size());
    size_t stopped = parts.size();
    {
        py::gil_scoped_release unlocked;
        NamingMemory([&] { return SheetsOf(HeldScales, parts.size(), "routes"); },
                     [&] {
                         for (size_t p = 0; p < parts.size() && stopped == parts.size(); ++p) {
                             moved[p] = Move(parts[p].first, parts[p].second, frame, raiseNan);
                             if (moved[p].Stop.What != Fault::None)
                                 stopped = p;
                         }
                         if (stopped == parts.size()) {
                             std::lock_guard lock(Mutex);
                             for (const Moved& part : moved) {
                                 // A run of vertices between NaNs is one route.
                                 std::vector<LatLon> run;
                                 for (size_t i = 0; i <= part.Points.size(); ++i) {
                                     if (i < part.Points.size() && part.Used[i]) {
                                         run.push_back(part.Points[i]);
                                         continue;
                                     }
                                     if (!run.empty())
                                         Core.AddRoute(run);
                                     run.clear();
                                 }
                             }
                         }
                     });
    }
    if (stopped != parts.size()) {
        const Fault& fault = moved[stopped].Stop;
        const std::string where = labels[stopped].empty() ? ""
                                                          : "index " + std::to_string(fault.Index) +
                                                                " of " + labels[stopped];
        Raise(fault, {}, frame.ArcSeconds(), "route", where);
    }
}

void ChoiceBinding::AddPolygons(const std::vector<std::vector<Pair>>& polygons, Frame& frame) {
    std::vector<sheetpick::AreaPolygon> areas(polygons.size());
    Fault fault;
    std::string where;
    {
        py::gil_scoped_release unlocked;
        NamingMemory([&] { return SheetsOf(HeldScales, polygons.size(), "polygons"); },
                     [&] {
                         for (size_t p = 0; p < polygons.size() && fault.What == Fault::None; ++p) {
                             for (size_t r = 0; r < polygons[p].size(); ++r) {
                                 const auto& [lat, lon] = polygons[p][r];
                                 Moved ring = Move(lat, lon, frame, /*raiseNan=*/true);
                                 if (ring.Stop.What != Fault::None) {
                                     fault = ring.Stop;
                                     where = "vertex " + std::to_string(fault.Index) + " of ring " +
                                             std::to_string(r) + " of polygon " + std::to_string(p);
                                     break;
                                 }
                                 if (r == 0)
                                     areas[p].Outer = std::move(ring.Points);
                                 else
                                     areas[p].Holes.push_back(std::move(ring.Points));
                             }
                         }
                         if (fault.What == Fault::None) {
                             // Taken as drawn (AreaCover.h); through a plane projection, their
                             // edges are short and joined up the short way round.
                             if (!frame.SourceIsGeographic())
                                 for (auto& area : areas)
                                     sheetpick::UnwrapLongitudes(area);
                             std::lock_guard lock(Mutex);
                             Core.AddAreas(areas);
                         }
                     });
    }
    if (fault.What != Fault::None)
        Raise(fault, {}, frame.ArcSeconds(), "polygon", where);
}

void ChoiceBinding::AddBox(double south, double west, double north, double east, Frame& frame) {
    py::gil_scoped_release unlocked;
    NamingMemory(
        [&] {
            return "the sheets at " + ScaleTitles(HeldScales) + " of the box from " +
                   sheetpick::PlainNumber(south) + " to " + sheetpick::PlainNumber(north) +
                   " north and " + sheetpick::PlainNumber(west) + " to " +
                   sheetpick::PlainNumber(east) + " east";
        },
        [&] {
            const sheetpick::AreaPolygon area = frame.Box(south, west, north, east);
            std::lock_guard lock(Mutex);
            Core.AddArea(area);
        });
}

void ChoiceBinding::Add(ChoiceBinding& other) {
    if (&other == this)
        return;
    py::gil_scoped_release unlocked;
    std::scoped_lock lock(Mutex, other.Mutex);
    NamingMemory([&] { return "the sheets at " + ScaleTitles(HeldScales) + " of two choices"; },
                 [&] { Core.Add(other.Core); });
}

void ChoiceBinding::CheckHeld(unsigned mask) const {
    const unsigned held = HeldScales;
    if ((mask & held) == mask)
        return;
    std::string have;
    for (int s = 0; s < SheetScaleCount; ++s)
        if ((held >> s) & 1u)
            have +=
                (have.empty() ? "1:" : ", 1:") + std::to_string(sheetpick::Scales[s].Denominator);
    throw py::value_error("this choice holds the sheets of " + have +
                          " only; make it with scales= naming the others");
}

py::dict ChoiceBinding::Names(unsigned mask, bool issued, bool southMark) {
    CheckHeld(mask);
    std::vector<std::vector<std::string>> names(SheetScaleCount);
    {
        py::gil_scoped_release unlocked;
        std::lock_guard lock(Mutex);
        for (int s = 0; s < SheetScaleCount; ++s) {
            if (!((mask >> s) & 1u))
                continue;
            names[s] = issued ? sheetpick::WrittenNames(Core.Issued(s), southMark)
                              : sheetpick::WrittenNames(Core.Sheets(s), southMark);
        }
    }
    py::dict result;
    for (int s = 0; s < SheetScaleCount; ++s)
        if ((mask >> s) & 1u)
            result[py::int_(sheetpick::Scales[s].Denominator)] = StrList(names[s]);
    return result;
}

py::dict ChoiceBinding::Rows(unsigned mask, bool issued) {
    CheckHeld(mask);
    struct Row {
        std::string Name, Marked;
        bool Southern;
        sheetpick::SheetEdges Edges;
    };
    std::vector<std::vector<Row>> rows(SheetScaleCount);
    {
        py::gil_scoped_release unlocked;
        std::lock_guard lock(Mutex);
        for (int s = 0; s < SheetScaleCount; ++s) {
            if (!((mask >> s) & 1u))
                continue;
            if (issued) {
                for (const sheetpick::IssuedSheet& sheet : Core.Issued(s))
                    rows[s].push_back({sheetpick::Utf8FromCp1251(sheet.Name()),
                                       sheetpick::Utf8FromCp1251(sheet.MarkedName()),
                                       sheet.First.Southern(), sheet.Bounds()});
            } else {
                for (const sheetpick::SheetId& sheet : Core.Sheets(s))
                    rows[s].push_back({sheetpick::Utf8FromCp1251(sheet.Name()),
                                       sheetpick::Utf8FromCp1251(sheet.MarkedName()),
                                       sheet.Southern(), sheet.Bounds()});
            }
        }
    }
    py::dict result;
    for (int s = 0; s < SheetScaleCount; ++s) {
        if (!((mask >> s) & 1u))
            continue;
        py::list list(rows[s].size());
        for (size_t i = 0; i < rows[s].size(); ++i) {
            const Row& row = rows[s][i];
            list[i] = py::make_tuple(py::str(row.Name), py::str(row.Marked), row.Southern) +
                      EdgesTuple(row.Edges, /*arcsec=*/false);
        }
        result[py::int_(sheetpick::Scales[s].Denominator)] = list;
    }
    return result;
}

void ChoiceBinding::Clear() {
    py::gil_scoped_release unlocked;
    std::lock_guard lock(Mutex);
    Core.Clear();
}

}  // namespace sheetpick_python
