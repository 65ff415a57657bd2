#include "diagram/SheetDiagram.h"

#include <QBrush>
#include <QFont>
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <set>

#include "Choice.h"
#include "CodePage.h"
#include "LineTracer.h"
#include "SheetId.h"
#include "diagram/DiagramStyle.h"
#include "diagram/LabelPlacement.h"
#include "map/SheetFinder.h"

namespace diagram {

namespace {

using sheetpick::SheetEdges;
using sheetpick::SheetId;

constexpr double MinimumAspect = 0.05;  // keeps sheets near the pole drawable

// The sheets the choice takes at `scale`, in listing order, one by one and
// as issued: the plane's and the sphere's typed requests each in a choice of
// their own (Tolerance 0), the files' and drawn inputs in one with the
// default tolerance, then joined.
struct ChosenLists {
    std::vector<SheetId> Single;
    std::vector<sheetpick::IssuedSheet> Issued;
};
ChosenLists ChosenSheets(int scale, const std::vector<TracedRequest>& requests,
                    const std::vector<map::MapInput>& inputs) {
    const sheetpick::ScaleSet scales{static_cast<uint16_t>(1u << scale)};
    sheetpick::Choice plane({.Scales = scales, .Sphere = false, .Tolerance = 0});
    sheetpick::Choice sphere({.Scales = scales, .Sphere = true, .Tolerance = 0});
    sheetpick::Choice files({.Scales = scales});
    for (const TracedRequest& r : requests)
        (r.Projection == sheetpick::SphereProjection ? sphere : plane)
            .AddSegment({r.LatA, r.LonA}, {r.LatB, r.LonB});
    for (const map::MapInput& input : inputs)
        map::AddTo(files, input);
    plane.Add(sphere);
    plane.Add(files);
    const auto sheets = plane.Sheets(scale);
    return {{sheets.begin(), sheets.end()}, plane.Issued(scale)};
}

constexpr double PatchAlpha = 200;  // of the patch under a sheet's name, of 255

// A sheet's name on a patch of its sheet's colour, so that a path under it
// leaves it readable.
class SheetLabel : public QGraphicsSimpleTextItem {
public:
    SheetLabel(const QString& name, QColor patch) : QGraphicsSimpleTextItem(name), patch_(patch) {
        patch_.setAlpha(PatchAlpha);
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget) override {
        painter->fillRect(boundingRect(), patch_);
        QGraphicsSimpleTextItem::paint(painter, option, widget);
    }

private:
    QColor patch_;
};

}  // namespace

QPointF ScenePoint(double lon, double lat, double centre) {
    return {Unwrapped(lon, centre), -lat};
}

SheetDiagram::SheetDiagram() {
    scene_.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
}

void SheetDiagram::Build(int scale, const std::vector<TracedRequest>& requests,
                         const std::vector<map::MapInput>& inputs, DisplayOptions options) {
    const ChosenLists both = ChosenSheets(scale, requests, inputs);
    const std::vector<SheetId>& chosen = both.Single;
    scene_.clear();
    sheets_.clear();
    paths_.clear();
    marks_.clear();
    extent_ = {};
    chosen_ = neighbours_ = 0;
    chosenItems_.clear();
    chosenNames_.clear();
    highlighted_ = -1;
    chosenSheets_ = both.Issued;
    if (!options.Issued) {
        chosenSheets_.clear();
        for (const SheetId& sheet : chosen)
            chosenSheets_.push_back({sheet, 1});
    }

    // The middle longitude comes from the user's points.
    std::vector<double> longitudes;
    for (const auto& r : requests) {
        longitudes.push_back(r.LonA);
        longitudes.push_back(r.LonB);
    }
    for (const auto& input : inputs) {
        for (const auto& p : input.Points)
            longitudes.push_back(p.Lon);
        for (const auto& route : input.Routes)
            for (const auto& p : route)
                longitudes.push_back(p.Lon);
        for (const auto& area : input.Areas)
            for (const auto& p : area.Outer)
                longitudes.push_back(p.Lon);
    }
    centre_ = MeanLongitude(longitudes);
    southern_ = !chosen.empty() && std::all_of(chosen.begin(), chosen.end(),
                                               [](const SheetId& s) { return s.Southern(); });

    const std::set<SheetId> taken(chosen.begin(), chosen.end());
    std::set<SheetId> ring;
    for (const SheetId& sheet : chosen)
        for (const SheetId& next : sheet.Neighbours())
            if (!taken.count(next))
                ring.insert(next);

    for (const SheetId& sheet : ring) {
        AddSheet(SceneRect(sheet.Bounds()), map::WrittenName(sheet, options.SouthMark), false);
        ++neighbours_;
    }
    for (const sheetpick::IssuedSheet& sheet : chosenSheets_) {
        chosenNames_.push_back(map::WrittenName(sheet, options.SouthMark));
        AddSheet(SceneRect(sheet.Bounds()), chosenNames_.back(), true);
        chosenItems_.push_back(sheets_.back().rect);
        ++chosen_;
    }
    for (const auto& request : requests)
        AddRequest(request);
    for (const auto& input : inputs)
        AddInput(input);

    const double middle = -(extent_.top() + extent_.bottom()) / 2;
    aspect_ = extent_.isNull() ? 1.0 : std::max(MinimumAspect, std::cos(middle / SecondsPerRadian));
}

void SheetDiagram::AddSheet(const QRectF& rect, const QString& name, bool chosen) {
    auto* item = scene_.addRect(rect, chosen ? ChosenPen() : NeighbourPen(),
                                chosen ? ChosenFill() : Qt::NoBrush);
    item->setZValue(chosen ? 1 : 0);
    item->setData(KindKey, int(chosen ? ItemKind::ChosenSheet : ItemKind::NeighbourSheet));
    item->setData(NameKey, name);
    // Above the traced paths and the points, on a patch of the sheet's colour.
    auto* label = new SheetLabel(name, chosen ? ChosenBrush().color() : QColor(Qt::white));
    scene_.addItem(label);
    label->setZValue(5);
    label->setFont(LabelFont());
    label->setBrush(chosen ? ChosenLabelColour() : NeighbourLabelColour());
    label->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    label->setData(KindKey, int(ItemKind::Label));
    label->setData(NameKey, name);
    const QRectF size = label->boundingRect();
    label->setPos(rect.center());
    label->setTransform(QTransform::fromTranslate(-size.width() / 2, -size.height() / 2));
    sheets_.push_back({item, label, chosen});
    extent_ = extent_.united(rect);
}

void SheetDiagram::AddRequest(const TracedRequest& request) {
    const std::vector<QPointF> traced = TracedPath(request);
    // The whole path moves by one whole turn, so that it stays in one piece.
    const QPointF first = ScenePoint(traced.front().x(), traced.front().y(), centre_);
    const double shift = first.x() - traced.front().x();
    const auto scenePoint = [&](const QPointF& p) { return QPointF(p.x() + shift, -p.y()); };
    if (traced.size() > 1) {
        QPolygonF line;
        for (const QPointF& p : traced)
            line << scenePoint(p);
        QPainterPath path;
        path.addPolygon(line);
        paths_.push_back(line);
        const bool sphere = request.Projection == sheetpick::SphereProjection;
        auto* item = scene_.addPath(path, sphere ? SpherePen() : PlanePen());
        item->setZValue(3);
        item->setData(KindKey, int(sphere ? ItemKind::SpherePath : ItemKind::PlanePath));
        extent_ = extent_.united(path.boundingRect());
    }
    for (const QPointF& end : {traced.front(), traced.back()}) {
        const QPointF at = scenePoint(end);
        auto* mark = scene_.addEllipse(-PointRadius, -PointRadius, 2 * PointRadius, 2 * PointRadius,
                                       PointPen(), PointBrush());
        mark->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        mark->setPos(at);
        marks_.push_back(at);
        mark->setZValue(4);
        mark->setData(KindKey, int(ItemKind::PointMark));
        // A second of arc each way: a rectangle of no size would not count.
        extent_ = extent_.united(QRectF(at - QPointF(1, 1), at + QPointF(1, 1)));
    }
}

QRectF SheetDiagram::SceneRect(const SheetEdges& e) const {
    const double west = Unwrapped(e.West, centre_ - (e.East - e.West) / 2);
    return QRectF(QPointF(west, -e.North), QPointF(west + (e.East - e.West), -e.South));
}

int SheetDiagram::ChosenAt(const QPointF& at) const {
    for (size_t i = 0; i < chosenItems_.size(); ++i)
        if (chosenItems_[i]->rect().contains(at))
            return int(i);
    return -1;
}

QRectF SheetDiagram::ChosenRect(int index) const {
    return index >= 0 && index < int(chosenItems_.size()) ? chosenItems_[index]->rect() : QRectF();
}

void SheetDiagram::Highlight(int index) {
    if (highlighted_ >= 0 && highlighted_ < int(chosenItems_.size())) {
        chosenItems_[highlighted_]->setBrush(ChosenFill());
        chosenItems_[highlighted_]->setPen(ChosenPen());
        chosenItems_[highlighted_]->setZValue(1);
    }
    highlighted_ = index >= 0 && index < int(chosenItems_.size()) ? index : -1;
    if (highlighted_ >= 0) {
        chosenItems_[highlighted_]->setBrush(HighlightBrush());
        chosenItems_[highlighted_]->setPen(HighlightPen());
        chosenItems_[highlighted_]->setZValue(2);
    }
}

QBrush SheetDiagram::ChosenFill() const {
    return translucent_ ? ChosenOverTilesBrush() : ChosenBrush();
}

void SheetDiagram::SetTranslucent(bool translucent) {
    translucent_ = translucent;
    for (int i = 0; i < int(chosenItems_.size()); ++i)
        if (i != highlighted_)
            chosenItems_[i]->setBrush(ChosenFill());
}

void SheetDiagram::ShowFound(const sheetpick::IssuedSheet& sheet, const QString& name) {
    const QRectF rect = SceneRect(sheet.Bounds());
    auto* item = scene_.addRect(rect, HighlightPen(), Qt::NoBrush);
    item->setZValue(6);
    item->setData(KindKey, int(ItemKind::FoundSheet));
    item->setData(NameKey, name);
}

void SheetDiagram::AddInput(const map::MapInput& input) {
    // Each ring and route kept in one piece: every vertex within half a turn
    // of the one before it, the first near the middle.
    const auto scenePolygon = [&](const std::vector<sheetpick::LatLon>& points) {
        QPolygonF out;
        double previous = centre_;
        for (const auto& p : points) {
            previous = Unwrapped(p.Lon, previous);
            out << QPointF(previous, -p.Lat);
        }
        return out;
    };
    for (const auto& route : input.Routes) {
        const QPolygonF line = scenePolygon(route);
        QPainterPath path;
        path.addPolygon(line);
        paths_.push_back(line);
        auto* item = scene_.addPath(path, InputPen());
        item->setZValue(3);
        item->setData(KindKey, int(ItemKind::InputPath));
        extent_ = extent_.united(path.boundingRect());
    }
    for (const auto& area : input.Areas) {
        QPainterPath path;
        path.addPolygon(scenePolygon(area.Outer));
        path.closeSubpath();
        for (const auto& hole : area.Holes) {
            path.addPolygon(scenePolygon(hole));
            path.closeSubpath();
        }
        auto* item = scene_.addPath(path, InputPen(), InputAreaBrush());
        item->setZValue(3);
        item->setData(KindKey, int(ItemKind::InputArea));
        extent_ = extent_.united(path.boundingRect());
    }
    for (const auto& p : input.Points) {
        const QPointF at(Unwrapped(p.Lon, centre_), -p.Lat);
        auto* mark = scene_.addEllipse(-PointRadius, -PointRadius, 2 * PointRadius, 2 * PointRadius,
                                       InputPen(), PointBrush());
        mark->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        mark->setPos(at);
        marks_.push_back(at);
        mark->setZValue(4);
        mark->setData(KindKey, int(ItemKind::InputPoint));
        extent_ = extent_.united(QRectF(at - QPointF(1, 1), at + QPointF(1, 1)));
    }
}

double SheetDiagram::LabelGrowth(double sx, double sy) const {
    double grow = 1;
    for (const auto& [rect, label, chosen] : sheets_) {
        if (!chosen)
            continue;
        const QRectF r = rect->rect(), text = label->boundingRect();
        grow = std::max({grow, (text.width() + 2 * LabelMargin) / (r.width() * sx),
                         (text.height() + LabelMargin) / (r.height() * sy)});
    }
    return grow;
}

bool SheetDiagram::AllChosenLabelled() const {
    return std::all_of(sheets_.begin(), sheets_.end(),
                       [](const DrawnSheet& s) { return !s.chosen || s.label->isVisible(); });
}

void SheetDiagram::FitLabels(const QTransform& sceneToDevice, const std::vector<QRectF>& keepOut) {
    Obstacles obstacles;
    obstacles.KeepOut = keepOut;
    for (const QPolygonF& path : paths_)
        obstacles.Paths.push_back(sceneToDevice.map(path));
    const QPointF radius(PointRadius + 1, PointRadius + 1);
    for (const QPointF& mark : marks_) {
        const QPointF at = sceneToDevice.map(mark);
        obstacles.Marks.emplace_back(at - radius, at + radius);
    }
    const QTransform deviceToScene = sceneToDevice.inverted();
    for (auto& [rect, label, chosen] : sheets_) {
        const std::optional<QPointF> centre = LabelCentre(sceneToDevice.mapRect(rect->rect()),
                                                          label->boundingRect().size(), obstacles);
        label->setVisible(centre.has_value());
        if (centre)
            label->setPos(deviceToScene.map(*centre));
    }
}

}  // namespace diagram
