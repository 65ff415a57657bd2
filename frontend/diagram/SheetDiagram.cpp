#include "diagram/SheetDiagram.h"

#include <QBrush>
#include <QFont>
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "CodePage.h"
#include "SheetId.h"
#include "diagram/DiagramStyle.h"

namespace diagram {

namespace {

using sheetpick::SheetEdges;
using Sheet = sheetpick::SheetId;

// The same sheet in the other hemisphere.
Sheet Mirrored(const Sheet& sheet) {
    return Sheet::At(sheet.Scale(), sheet.Column(), sheet.Row(), !sheet.Southern());
}

constexpr double MinimumAspect = 0.05;  // keeps sheets near the pole drawable

QString FromCp1251(const QByteArray& bytes) {
    return QString::fromStdString(sheetpick::Utf8FromCp1251(bytes.toStdString()));
}

}  // namespace

QPointF ScenePoint(double lon, double foldedLat, bool southern, double centre) {
    return {Unwrapped(lon, centre), southern ? foldedLat : -foldedLat};
}

SheetDiagram::SheetDiagram() {
    scene_.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
}

void SheetDiagram::Build(int scale, const std::vector<QByteArray>& names,
                         const std::vector<TracedRequest>& requests) {
    scene_.clear();
    sheets_.clear();
    extent_ = {};
    chosen_ = neighbours_ = unreadable_ = 0;

    // The hemisphere and the middle longitude come from the user's points.
    bool north = false, south = false;
    std::vector<double> longitudes;
    for (const auto& r : requests) {
        for (double lat : {r.LatA, r.LatB}) {
            north = north || lat > 0;
            south = south || lat < 0;
        }
        longitudes.push_back(r.LonA);
        longitudes.push_back(r.LonB);
    }
    southern_ = south && !north;
    bothHemispheres_ = south && north;

    std::set<Sheet> chosen;
    for (const QByteArray& name : names) {
        try {
            Sheet sheet = Sheet::Parse(std::string_view(name.constData(), name.size()));
            if (sheet.Scale() != scale)
                throw std::invalid_argument("another scale");
            chosen.insert(southern_ ? Mirrored(sheet) : sheet);
        } catch (const std::exception&) {
            ++unreadable_;
        }
    }
    if (requests.empty()) {
        for (const Sheet& sheet : chosen) {
            const SheetEdges e = sheet.Bounds();
            longitudes.push_back((e.West + e.East) / 2);
        }
    }
    centre_ = MeanLongitude(longitudes);

    std::set<Sheet> ring;
    for (const Sheet& sheet : chosen)
        for (const Sheet& next : sheet.Neighbours())
            if (!chosen.count(next))
                ring.insert(next);

    const auto rectOf = [&](const Sheet& sheet) {
        const SheetEdges e = sheet.Bounds();
        const double west = Unwrapped(e.West, centre_ - (e.East - e.West) / 2);
        return QRectF(QPointF(west, -e.North), QPointF(west + (e.East - e.West), -e.South));
    };
    for (const Sheet& sheet : ring) {
        const std::string name = sheet.Name();
        AddSheet(rectOf(sheet), FromCp1251(QByteArray(name.data(), qsizetype(name.size()))), false);
        ++neighbours_;
    }
    for (const Sheet& sheet : chosen) {
        const std::string name = sheet.Name();
        AddSheet(rectOf(sheet), FromCp1251(QByteArray(name.data(), qsizetype(name.size()))), true);
        ++chosen_;
    }
    for (const auto& request : requests)
        AddRequest(request);

    const double middle = -(extent_.top() + extent_.bottom()) / 2;
    aspect_ = extent_.isNull() ? 1.0 : std::max(MinimumAspect, std::cos(middle / SecondsPerRadian));
}

void SheetDiagram::AddSheet(const QRectF& rect, const QString& name, bool chosen) {
    auto* item = scene_.addRect(rect, chosen ? ChosenPen() : NeighbourPen(),
                                chosen ? ChosenBrush() : Qt::NoBrush);
    item->setZValue(chosen ? 1 : 0);
    item->setData(KindKey, int(chosen ? ItemKind::ChosenSheet : ItemKind::NeighbourSheet));
    item->setData(NameKey, name);
    // Above the traced paths, so that a route along a column leaves the names readable.
    auto* label = scene_.addSimpleText(name);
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
    const std::vector<QPointF> folded = TracedPath(request);
    // The whole path moves by one whole turn, so that it stays in one piece.
    const QPointF first = ScenePoint(folded.front().x(), folded.front().y(), southern_, centre_);
    const double shift = first.x() - folded.front().x();
    const auto scenePoint = [&](const QPointF& p) {
        return QPointF(p.x() + shift, southern_ ? p.y() : -p.y());
    };
    if (folded.size() > 1) {
        QPainterPath path(scenePoint(folded.front()));
        for (size_t i = 1; i < folded.size(); ++i)
            path.lineTo(scenePoint(folded[i]));
        const bool sphere = request.Projection == 1;
        auto* item = scene_.addPath(path, sphere ? SpherePen() : PlanePen());
        item->setZValue(3);
        item->setData(KindKey, int(sphere ? ItemKind::SpherePath : ItemKind::PlanePath));
        extent_ = extent_.united(path.boundingRect());
    }
    for (const QPointF& end : {folded.front(), folded.back()}) {
        const QPointF at = scenePoint(end);
        auto* mark = scene_.addEllipse(-PointRadius, -PointRadius, 2 * PointRadius, 2 * PointRadius,
                                       PointPen(), PointBrush());
        mark->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        mark->setPos(at);
        mark->setZValue(4);
        mark->setData(KindKey, int(ItemKind::PointMark));
        // A second of arc each way: a rectangle of no size would not count.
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

void SheetDiagram::FitLabels(const QTransform& sceneToDevice) {
    const double sx = std::hypot(sceneToDevice.m11(), sceneToDevice.m12());
    const double sy = std::hypot(sceneToDevice.m21(), sceneToDevice.m22());
    for (auto& [rect, label, chosen] : sheets_) {
        const QRectF r = rect->rect();
        const QRectF text = label->boundingRect();
        const bool fits = text.width() + 2 * LabelMargin <= r.width() * sx &&
                          text.height() + LabelMargin <= r.height() * sy;
        label->setVisible(fits);
    }
}

}  // namespace diagram
