#include "U_Nomenkl.h"

#include <stdexcept>
#include <string>

using namespace sheetpick;

void TMap_All::AddCell(int32_t Lon, int32_t Lat) {
    // Fold the east longitude into the shifted longitude: 180 degrees, given
    // either way, is X = 0, the west edge of zone 1.
    if (Lon < -HalfTurn || Lon >= FullTurn + HalfTurn)
        throw std::out_of_range("longitude " + std::to_string(Lon) + " arc-seconds is outside -" +
                                std::to_string(HalfTurn) + ".." +
                                std::to_string(FullTurn + HalfTurn - 1));
    if (Lat < 0 || Lat >= GridTop)
        throw std::out_of_range("latitude " + std::to_string(Lat) +
                                " arc-seconds is outside the sheet grid 0.." +
                                std::to_string(GridTop - 1));
    int32_t X = Lon + HalfTurn;
    if (X >= FullTurn)
        X -= FullTurn;

    const int zone = X / TMap_1000::Width + 1;
    const int row = Lat / TMap_1000::Height + 1;
    auto& cell = Cells[zone - 1][row - 1];
    if (!cell) {
        cell = std::make_unique<TMap_1000>(zone, row);
        OccupiedZones[row - 1] |= uint64_t{1} << (zone - 1);
    }
    cell->AddPoint(X, Lat);
}

void TMap_All::AddLine(double Lon1, double Lat1, double Lon2, double Lat2) {
    Tracer.Check(Lon1, Lat1, Lon2, Lat2);
    Tracer.Trace(Lon1, Lat1, Lon2, Lat2, [this](int32_t lon, int32_t lat) { AddCell(lon, lat); });
}

void TMap_All::FillLists(TStrings* L1000, TStrings* L500, TStrings* L200, TStrings* L100,
                         TStrings* L50, TStrings* L25, TStrings* L10) const {
    TStrings* const lists[ScaleCount] = {L1000, L500, L200, L100, L50, L25, L10};
    Fill([&lists](int scale, const std::string& name) { lists[scale]->Add(name); });
}

void TMap_All::Clear() {
    for (int row = 0; row < RowCount; ++row) {
        for (uint64_t zones = OccupiedZones[row]; zones != 0; zones &= zones - 1) {
            auto& cell = Cells[std::countr_zero(zones)][row];
            cell->FreeChildren();
            cell.reset();
        }
        OccupiedZones[row] = 0;
    }
}

void TMap_All::SetProjection(int32_t Mode) {
    Tracer.SetProjection(Mode);
}
