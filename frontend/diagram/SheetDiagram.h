#pragma once
// The scene of the sheet diagram: the sheets that the core's choice
// (sheetpick::Choice) takes for the requests at one scale, the ring of sheets
// around them, and the traced requests.
//
// Scene coordinates are arc-seconds: x = east longitude, unwrapped around the
// longitude of the user's points so that a choice across the 180th meridian
// stays in one piece; y = -latitude (north up, south of the equator
// positive): every sheet is drawn where it lies, a southern sheet south of
// the equator. The aspect (a degree of longitude being cos(latitude) of a
// degree of latitude) is left to the view's transform: see Aspect().
//
// The sheets are drawn by two items, however many there are, each painting
// only what the view exposes: the sheets at their true edges, and over the
// paths their names, keeping their size in pixels at any zoom. A name is
// shown only where it fits inside its sheet at the current zoom, moved off the
// paths and points where its sheet has room (FitLabels, for the sheets in
// view); the sheets of one scale do not overlap, so neither do their names.
// Every other item carries its kind (ItemKind) under the key KindKey and, for
// the found sheet, its name as written under NameKey.

#include <QBrush>
#include <QGraphicsScene>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <optional>
#include <vector>

#include "IssuedSheets.h"
#include "RequestSize.h"

#include "diagram/TracedPath.h"
#include "map/MapInput.h"

namespace diagram {

enum class ItemKind {
    ChosenSheet = 1,  // the sheets' layer: every sheet drawn
    PlanePath,
    SpherePath,
    PointMark,
    Label,      // the names' layer
    InputPath,  // a route of a file or drawn on the map
    InputArea,  // an area of a file or drawn on the map
    InputPoint,
    FoundSheet,  // the sheet found by its name
};
inline constexpr int KindKey = 0;
inline constexpr int NameKey = 1;

// How the chosen sheets are written and drawn: as issued (joined sheets as
// one, IssuedSheets.h) or one by one; southern sheets with the mark " (Ю.П.)".
struct DisplayOptions {
    bool Issued = false;
    bool SouthMark = true;
    friend bool operator==(const DisplayOptions&, const DisplayOptions&) = default;
};

class SheetDiagram {
public:
    SheetDiagram();

    // Draws anew the sheets of scale `scale` (0 = 1:1 000 000 .. 8 = 1:2 000)
    // that the choice takes for `requests`, every accepted request since the
    // last clearing, their coordinates taken exactly as typed (Tolerance 0),
    // and for `inputs` (files and drawn shapes, the default tolerance).
    // Where they would choose more than SheetLimit sheets at that scale
    // (counted before the work), only the requests and inputs are drawn:
    // see TooMany(). Throws std::invalid_argument for a coordinate the
    // choice refuses.
    void Build(int scale, const std::vector<TracedRequest>& requests,
               const std::vector<map::MapInput>& inputs = {}, DisplayOptions options = {});

    // The chosen sheets as drawn (issued or single), in listing order.
    const std::vector<sheetpick::IssuedSheet>& Chosen() const { return chosenSheets_; }
    const std::vector<QString>& ChosenNames() const { return chosenNames_; }
    // The chosen sheet drawn at scene point `at`, or -1.
    int ChosenAt(const QPointF& at) const;
    // Marks chosen sheet `index` (-1: none) as the selected one.
    void Highlight(int index);
    int Highlighted() const { return highlighted_; }
    // The scene rectangle of chosen sheet `index`.
    QRectF ChosenRect(int index) const;
    // Fills the chosen sheets thinly, so that a map under them shows.
    void SetTranslucent(bool translucent);
    // Outlines a sheet found by its name, with its name; gone at the next Build.
    void ShowFound(const sheetpick::IssuedSheet& sheet, const QString& name);
    // Scene rectangle of a sheet's edges, drawn around this diagram's middle.
    QRectF SceneRect(const sheetpick::SheetEdges& edges) const;

    // The sheets drawn: the ring of neighbours, then the chosen ones in
    // listing order; each name as written (UTF-8, a southern sheet with the
    // southern mark).
    struct DrawnSheet {
        QRectF Rect;  // scene
        QString Name;
        bool Chosen;
    };
    const std::vector<DrawnSheet>& Sheets() const { return sheets_; }
    // The boxes of the names shown after the last FitLabels, in the pixels of
    // `sceneToDevice`.
    std::vector<QRectF> LabelBoxes(const QTransform& sceneToDevice) const;

    QGraphicsScene* Scene() { return &scene_; }
    const QGraphicsScene* Scene() const { return &scene_; }
    // Everything drawn, scene coordinates; empty when nothing is.
    QRectF Extent() const { return extent_; }
    // cos of the extent's middle latitude: what a degree of longitude is worth.
    double Aspect() const { return aspect_; }
    // Every chosen sheet lies south of the equator.
    bool Southern() const { return southern_; }
    int ChosenCount() const { return chosen_; }

    // The most sheets drawn at once: more would keep the window from
    // answering for seconds.
    static constexpr uint64_t SheetLimit = 100'000;
    // The sheets the last Build's requests and inputs choose at each scale,
    // counted (or, for lines and areas, bounded) before the work.
    const sheetpick::RequestSize& Size() const { return size_; }
    // Whether the last Build left the sheets out, as more than SheetLimit.
    bool TooMany(int scale) const { return size_.PerScale[scale] > SheetLimit; }
    int NeighbourCount() const { return neighbours_; }

    // Places each label of a sheet within `visible` (pixels; empty: all)
    // inside its sheet under `sceneToDevice` (scene to pixels), clear of the
    // paths, the points and the `keepOut` boxes (the graticule's labels,
    // pixels) where it can be (LabelPlacement.h); hides the labels that do
    // not fit and those of sheets out of sight.
    void FitLabels(const QTransform& sceneToDevice, const std::vector<QRectF>& keepOut = {},
                   const QRectF& visible = {});
    // How many times larger the drawing must be, at sx by sy pixels to the
    // arc-second, for every chosen sheet to hold its label; at least 1.
    double LabelGrowth(double sx, double sy) const;
    // Whether every chosen sheet's label is shown after the last FitLabels.
    bool AllChosenLabelled() const;

private:
    void AddRequest(const TracedRequest& request);
    void AddInput(const map::MapInput& input);

    class Layer;
    class SheetsLayer;
    class LabelsLayer;
    QSizeF LabelSize(size_t sheet) const;

    QGraphicsScene scene_;
    std::vector<DrawnSheet> sheets_;
    size_t firstChosen_ = 0;                       // in sheets_
    std::vector<std::optional<QPointF>> labelAt_;  // each name's middle, scene; none: hidden
    mutable std::vector<QSizeF> labelSizes_;       // measured when first needed
    SheetsLayer* sheetsLayer_ = nullptr;           // owned by the scene
    LabelsLayer* labelsLayer_ = nullptr;
    std::vector<sheetpick::IssuedSheet> chosenSheets_;
    sheetpick::RequestSize size_;
    std::vector<QString> chosenNames_;
    int highlighted_ = -1;
    bool translucent_ = false;
    std::vector<QPolygonF> paths_;              // the traced paths, scene coordinates
    std::vector<const QGraphicsItem*> routes_;  // the files' routes (owned by the scene)
    std::vector<QPointF> filePoints_;           // the files' points, scene coordinates
    std::vector<QPointF> marks_;                // the points' marks
    QRectF extent_;
    double aspect_ = 1;
    double centre_ = 0;
    bool southern_ = false;
    int chosen_ = 0, neighbours_ = 0;
};

// Scene x and y of a point in arc-seconds (latitude signed), drawn around
// longitude `centre`.
QPointF ScenePoint(double lon, double lat, double centre);

}  // namespace diagram
