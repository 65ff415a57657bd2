#pragma once
// The scene of the sheet diagram: the chosen sheets of one scale, the ring of
// sheets around them, and the traced requests.
//
// Scene coordinates are arc-seconds: x = east longitude, unwrapped around the
// longitude of the user's points so that a choice across the 180th meridian
// stays in one piece; y = -latitude (north up), in the hemisphere where the
// user's points lie. The aspect (a degree of longitude being cos(latitude)
// of a degree of latitude) is left to the view's transform: see Aspect().
//
// Items: one QGraphicsRectItem per sheet at its true edges, and its name label
// over it, above the paths, keeping its size in pixels at any zoom. A label is shown
// only where it fits inside its sheet at the current zoom (FitLabels); the
// sheets of one scale do not overlap, so neither do their labels.
// Every item carries its kind (ItemKind) under the key KindKey and, for a
// sheet, its name (UTF-8 text) under NameKey.

#include <QByteArray>
#include <QGraphicsScene>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <vector>

#include "diagram/TracedPath.h"

class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

namespace diagram {

enum class ItemKind { ChosenSheet = 1, NeighbourSheet, PlanePath, SpherePath, PointMark, Label };
inline constexpr int KindKey = 0;
inline constexpr int NameKey = 1;

class SheetDiagram {
public:
    SheetDiagram();

    // Draws anew: `names` are the chosen sheets of scale `scale` as the lists
    // hold them (code page 1251), `requests` every accepted request since the
    // last clearing. A name the core cannot read is left out and counted.
    void Build(int scale, const std::vector<QByteArray>& names,
               const std::vector<TracedRequest>& requests);

    QGraphicsScene* Scene() { return &scene_; }
    const QGraphicsScene* Scene() const { return &scene_; }
    // Everything drawn, scene coordinates; empty when nothing is.
    QRectF Extent() const { return extent_; }
    // cos of the extent's middle latitude: what a degree of longitude is worth.
    double Aspect() const { return aspect_; }
    bool Southern() const { return southern_; }
    // The user's points lie on both sides of the equator; the index folds
    // them all into one hemisphere, and the diagram shows that fold.
    bool BothHemispheres() const { return bothHemispheres_; }
    int ChosenCount() const { return chosen_; }
    int NeighbourCount() const { return neighbours_; }
    int Unreadable() const { return unreadable_; }

    // Shows the labels that fit inside their sheets under `sceneToDevice`
    // (scene to pixels), hides the rest.
    void FitLabels(const QTransform& sceneToDevice);
    // How many times larger the drawing must be, at sx by sy pixels to the
    // arc-second, for every chosen sheet to hold its label; at least 1.
    double LabelGrowth(double sx, double sy) const;

private:
    void AddSheet(const QRectF& rect, const QString& name, bool chosen);
    void AddRequest(const TracedRequest& request);

    QGraphicsScene scene_;
    struct DrawnSheet {
        QGraphicsRectItem* rect;
        QGraphicsSimpleTextItem* label;
        bool chosen;
    };
    std::vector<DrawnSheet> sheets_;
    QRectF extent_;
    double aspect_ = 1;
    double centre_ = 0;
    bool southern_ = false;
    bool bothHemispheres_ = false;
    int chosen_ = 0, neighbours_ = 0, unreadable_ = 0;
};

// Scene x and y of a point in arc-seconds of the northern frame, drawn in the
// given hemisphere around longitude `centre`.
QPointF ScenePoint(double lon, double foldedLat, bool southern, double centre);

}  // namespace diagram
