// How long the map window takes to answer for large selections and long
// tracks: boxes of 1:10 000 sheets from a few hundred to hundreds of
// thousands, each added as a user drags it, and GPS logs of up to a million
// points, then zoomed and panned; offscreen, wall time of the interface
// thread (the longest it was kept from answering events).
//
//   QT_QPA_PLATFORM=offscreen build/bin/map_window_bench

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <random>
#include <utility>

#include "F_Diagram.h"
#include "FeatureReader.h"
#include "diagram/DiagramView.h"
#include "map/BaseMap.h"
#include "map/MapInput.h"

namespace {

constexpr double Degree = 3600;  // arc-seconds

// Milliseconds that `work` keeps the interface thread, then until the
// events it posted are handled.
template <class Work>
qint64 Busy(QApplication& app, Work&& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    app.processEvents();
    return timer.elapsed();
}

// Milliseconds of a zoom about the middle, then of a pan.
std::pair<qint64, qint64> ZoomAndPan(QApplication& app, DiagramView* view) {
    const QPoint middle = view->viewport()->rect().center();
    const qint64 zoom = Busy(app, [&] {
        view->ZoomAt(1.25, middle);
        view->viewport()->repaint();
    });
    const qint64 pan = Busy(app, [&] {
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 200);
        view->viewport()->repaint();
    });
    return {zoom, pan};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    F_Diagram window;
    window.resize(1200, 800);
    window.show();
    app.processEvents();
    window.SetScale(6);  // 1:10 000
    std::printf("%-22s %10s %10s %10s %10s\n", "box at 1:10 000", "sheets", "add, ms", "zoom, ms",
                "pan, ms");
    for (const double side : {0.5, 1.0, 2.0, 4.0, 8.0, 16.0}) {
        window.ClearInputs();
        const QPointF north_west(37 * Degree, -(50 + side) * Degree);
        const QPointF south_east((37 + side) * Degree, -50 * Degree);
        const qint64 add = Busy(app, [&] {
            try {
                window.AddInput(map::DrawnBox(north_west, south_east));
            } catch (const std::exception& e) {
                std::printf("  refused: %s\n", e.what());
            }
        });
        const auto [zoom, pan] = ZoomAndPan(app, window.View());
        std::printf("%-22s %10zu %10lld %10lld %10lld\n",
                    qPrintable(QStringLiteral("%1° x %1°").arg(side)),
                    window.Diagram().ChosenNames().size(), add, zoom, pan);
    }

    // Sakha (Natural Earth's region, from qgis-common's world_map.gpkg, taken
    // into SK-42 as files are read) at the finer scales: counted first, and
    // refused where it would choose more sheets than the window draws.
    std::printf("\n%-22s %10s %10s %10s\n", "Sakha", "counted", "drawn", "add, ms");
    std::vector<map::MapInput> sakha;
    try {
        sheetpick::geo::ReadOptions options;
        options.Layers = {"states_provinces"};
        auto source = sheetpick::geo::FeatureSource::Open(map::WorldMapFile, options);
        source->ForEach([&](const sheetpick::geo::Feature& f) {
            if (f.Id.rfind("Sakha (", 0) == 0)
                sakha.push_back({f, QStringLiteral("Sakha")});
        });
    } catch (const std::exception& e) {
        std::printf("  no Natural Earth: %s\n", e.what());
    }
    for (int scale = 3; scale < sheetpick::SheetScaleCount && !sakha.empty(); ++scale) {
        window.ClearInputs();
        window.SetScale(scale);
        const qint64 add = Busy(app, [&] { window.AddInput(sakha.front()); });
        std::printf("%-22s %10llu %10d %10lld\n", sheetpick::Scales[scale].Title,
                    static_cast<unsigned long long>(window.Diagram().Size().PerScale[scale]),
                    window.Diagram().ChosenCount(), add);
    }

    // A GPS log: a walk of one point a second, about 1.4 m apart, wandering
    // round Moscow (seeded), at 1:50 000.
    window.SetScale(4);
    std::printf("\n%-22s %10s %10s %10s %10s\n", "track at 1:50 000", "sheets", "add, ms",
                "zoom, ms", "pan, ms");
    for (const int points : {10'000, 100'000, 1'000'000}) {
        window.ClearInputs();
        std::mt19937 random(7);
        std::normal_distribution<double> step(0, 0.05);  // arc-seconds
        map::MapInput log{{{}, {{}}, {}}, QStringLiteral("log")};
        double lat = 55.75 * Degree, lon = 37.62 * Degree, heading = 0;
        for (int i = 0; i < points; ++i) {
            heading += step(random);
            lat += std::cos(heading) * 0.05;
            lon += std::sin(heading) * 0.09;
            log.Routes[0].push_back({lat, lon});
        }
        const qint64 add = Busy(app, [&] { window.AddInput(log); });
        const auto [zoom, pan] = ZoomAndPan(app, window.View());
        std::printf("%-22s %10zu %10lld %10lld %10lld\n",
                    qPrintable(QStringLiteral("%1 points").arg(points)),
                    window.Diagram().ChosenNames().size(), add, zoom, pan);
    }
}
