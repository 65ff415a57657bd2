#include "F_Diagram.h"

#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "SheetGrid.h"
#include "diagram/DiagramStyle.h"
#include "diagram/Graticule.h"
#include "platform/Application.h"
#include "platform/LastFolder.h"
#include "ui_F_Diagram.h"

using sheetpick::ScaleCount;
using sheetpick::Scales;

namespace {

constexpr double TitleHeight = 30;   // screen pixels
constexpr double LegendHeight = 26;  // screen pixels
constexpr double PictureMargin = 12;
constexpr double PictureLongSide = 1400;  // pixels of the map before it grows for the names
constexpr QSizeF PictureLeast(760, 500);  // room for the title and the legend
constexpr double PictureLimit = 6000;     // pixels, the longer side of a picture's map
// Pages are laid out in screen pixels (see DiagramStyle.h); PDF is vector,
// so this is only the unit of its coordinates.
constexpr int PageResolution = 96;

[[noreturn]] void CannotWrite(const QString& fileName) {
    throw std::runtime_error(
        QStringLiteral("Не удалось записать файл \"%1\"").arg(fileName).toStdString());
}

// Scene rectangle around `extent` with the proportions of `target` once a
// degree of longitude is `aspect` of a degree of latitude.
QRectF SourceFor(const QRectF& extent, const QRectF& target, double aspect) {
    QRectF source =
        extent.isEmpty() ? QRectF(extent.center() - QPointF(300, 300), QSizeF(600, 600)) : extent;
    source = source.marginsAdded(QMarginsF(source.width() * 0.04, source.height() * 0.04,
                                           source.width() * 0.04, source.height() * 0.04));
    const double wanted = target.width() / target.height();  // device width per height
    const double now = source.width() * aspect / source.height();
    if (now < wanted) {
        const double width = source.height() * wanted / aspect;
        source.adjust(-(width - source.width()) / 2, 0, (width - source.width()) / 2, 0);
    } else {
        const double height = source.width() * aspect / wanted;
        source.adjust(0, -(height - source.height()) / 2, 0, (height - source.height()) / 2);
    }
    return source;
}

void DrawLegend(QPainter& painter, const QRectF& area) {
    struct Entry {
        const char* text;
        int kind;
    };
    const Entry entries[] = {
        {"выбранный лист", 0},      {"соседний лист", 1},  {"линия на плоскости", 2},
        {"дуга большого круга", 3}, {"заданная точка", 4},
    };
    painter.save();
    const QFont font = diagram::DiagramFont(11);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const double swatch = 18, gap = 6;
    double x = area.left();
    const double middle = area.center().y();
    for (const Entry& e : entries) {
        const QRectF box(x, middle - swatch / 3, swatch, swatch * 2 / 3);
        switch (e.kind) {
            case 0:
                painter.setPen(diagram::ChosenPen());
                painter.setBrush(diagram::ChosenBrush());
                painter.drawRect(box);
                break;
            case 1:
                painter.setPen(diagram::NeighbourPen());
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(box);
                break;
            case 2:
            case 3:
                painter.setPen(e.kind == 2 ? diagram::PlanePen() : diagram::SpherePen());
                painter.drawLine(QPointF(box.left(), middle), QPointF(box.right(), middle));
                break;
            default:
                painter.setPen(diagram::PointPen());
                painter.setBrush(diagram::PointBrush());
                painter.drawEllipse(QPointF(box.center().x(), middle), diagram::PointRadius,
                                    diagram::PointRadius);
        }
        x += swatch + gap;
        const QString text = QString::fromUtf8(e.text);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(x, area.top(), metrics.horizontalAdvance(text) + 1, area.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text);
        x += metrics.horizontalAdvance(text) + 3 * gap;
    }
    painter.restore();
}

}  // namespace

int F_Diagram::Scale() const {
    return ui->cb_Scale->currentIndex();
}

DiagramView* F_Diagram::View() const {
    return ui->view;
}

F_Diagram::~F_Diagram() = default;

F_Diagram::F_Diagram(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::F_Diagram>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window);
    for (int scale = 0; scale < ScaleCount; ++scale)  // the seven of the lists
        ui->cb_Scale->addItem(QString::fromLatin1(Scales[scale].Title));
    ui->cb_Scale->setCurrentIndex(ScaleCount - 1);

    connect(ui->cb_Scale, &QComboBox::activated, this, [this] { scaleChosenByUser_ = true; });
    connect(ui->cb_Scale, &QComboBox::currentIndexChanged, this,
            Command(this, &F_Diagram::cb_ScaleChange));
    connect(ui->bb_Fit, &QPushButton::clicked, this, Command(this, &F_Diagram::bb_FitClick));
    connect(ui->bb_Export, &QPushButton::clicked, this, Command(this, &F_Diagram::bb_ExportClick));
    connect(ui->bb_Print, &QPushButton::clicked, this, Command(this, &F_Diagram::bb_PrintClick));
    connect(ui->bb_Close, &QPushButton::clicked, this, Command(this, &F_Diagram::bb_CloseClick));
    connect(ui->view, &DiagramView::ViewChanged, this, &F_Diagram::FitLabelsToView);
    ui->view->setScene(diagram_.Scene());
}

void F_Diagram::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        resize(size().boundedTo(RoomOnScreen(this)));
        MoveOntoScreen(this);
    }
    QWidget::showEvent(event);
}

void F_Diagram::SetSources(const std::vector<diagram::TracedRequest>* requests,
                           std::function<bool()> shown) {
    requests_ = requests;
    shown_ = std::move(shown);
}

void F_Diagram::SetScale(int scale) {
    ui->cb_Scale->setCurrentIndex(std::clamp(scale, 0, ScaleCount - 1));
}

std::vector<diagram::TracedRequest> F_Diagram::Requests() const {
    if (!requests_ || !shown_ || !shown_())
        return {};
    return *requests_;
}

void F_Diagram::Refresh() {
    // Unless the user chose a scale, the finest: every request has sheets at
    // every scale.
    if (Requests().empty())
        scaleChosenByUser_ = false;
    else if (!scaleChosenByUser_ && Scale() != ScaleCount - 1) {
        refreshing_ = true;
        SetScale(ScaleCount - 1);
        refreshing_ = false;
    }
    Draw(false);
}

void F_Diagram::cb_ScaleChange() {
    if (!refreshing_)
        Draw(true);
}

void F_Diagram::Draw(bool fit) {
    std::vector<diagram::TracedRequest> requests = Requests();
    const bool changed = requests != shownRequests_ || Scale() != shownScale_;
    if (!changed && !fit)
        return;
    if (changed) {
        diagram_.Build(Scale(), requests);
        shownRequests_ = std::move(requests);
        shownScale_ = Scale();
    }
    ui->view->Fit(diagram_.Extent(), diagram_.Aspect());

    QString status = QStringLiteral("%1: листов %2, соседних %3")
                         .arg(QString::fromLatin1(Scales[Scale()].Title))
                         .arg(diagram_.ChosenCount())
                         .arg(diagram_.NeighbourCount());
    if (diagram_.Southern())
        status += QStringLiteral("; южное полушарие");
    ui->lb_Status->setText(status);
}

void F_Diagram::FitLabelsToView() {
    const QTransform sceneToDevice = ui->view->viewportTransform();
    diagram_.FitLabels(sceneToDevice, diagram::GraticuleLabelBoxes(
                                          sceneToDevice, QRectF(ui->view->viewport()->rect())));
}

void F_Diagram::bb_FitClick() {
    ui->view->Fit(diagram_.Extent(), diagram_.Aspect());
}

void F_Diagram::bb_CloseClick() {
    close();
}

QString F_Diagram::SuggestedFileName() const {
    return QStringLiteral("Схема листов 1-%1 %2")
        .arg(Scales[Scale()].Denominator)
        .arg(DateForFileName());
}

QString F_Diagram::Title() const {
    return QStringLiteral("Схема листов %1, %2")
        .arg(QString::fromLatin1(Scales[Scale()].Title),
             QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

void F_Diagram::Render(QPainter& painter, const QRectF& page) {
    const double margin = PictureMargin;
    const QRectF inner = page.marginsRemoved(QMarginsF(margin, margin, margin, margin));
    const QRectF titleArea(inner.topLeft(), QSizeF(inner.width(), TitleHeight));
    const QRectF legendArea(QPointF(inner.left(), inner.bottom() - LegendHeight),
                            inner.bottomRight());
    const QRectF map(QPointF(inner.left(), titleArea.bottom()),
                     QPointF(inner.right(), legendArea.top()));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(page, Qt::white);
    painter.setFont(diagram::DiagramFont(16, true));
    painter.setPen(Qt::black);
    painter.drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter, Title());

    // The drawing fills the map clear of the graticule's labels; the scene
    // shown reaches on under them.
    const QMarginsF labels = diagram::GraticuleMargins();
    const QRectF room = map.marginsRemoved(labels);
    QRectF source = SourceFor(diagram_.Extent(), room, diagram_.Aspect());
    const double sx = room.width() / source.width(), sy = room.height() / source.height();
    source = source.marginsAdded(QMarginsF(labels.left() / sx, labels.top() / sy,
                                           labels.right() / sx, labels.bottom() / sy));
    QTransform sceneToDevice;
    sceneToDevice.translate(map.left(), map.top());
    sceneToDevice.scale(sx, sy);
    sceneToDevice.translate(-source.left(), -source.top());

    diagram_.FitLabels(sceneToDevice,
                       diagram::GraticuleLabelBoxes(sceneToDevice, map, painter.device()));
    diagram::DrawGraticuleLines(painter, sceneToDevice, map);
    diagram_.Scene()->render(&painter, map, source, Qt::IgnoreAspectRatio);
    diagram::DrawGraticuleLabels(painter, sceneToDevice, map);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(map);
    DrawLegend(painter, legendArea);
    painter.restore();
    FitLabelsToView();
}

QSizeF F_Diagram::PictureMapSize() const {
    // Grow the picture until the smallest chosen sheet holds its label.
    const QRectF extent = diagram_.Extent();
    if (extent.isEmpty())
        return PictureLeast;
    // The map takes the drawing's own proportions, within the least size.
    const double across = extent.width() * diagram_.Aspect() / extent.height();
    QSizeF size = across >= 1 ? QSizeF(PictureLongSide, PictureLongSide / across)
                              : QSizeF(PictureLongSide * across, PictureLongSide);
    size = size.expandedTo(PictureLeast);
    const QRectF room = QRectF(QPointF(0, 0), size).marginsRemoved(diagram::GraticuleMargins());
    const QRectF source = SourceFor(extent, room, diagram_.Aspect());
    const double sx = room.width() / source.width(), sy = room.height() / source.height();
    const double grow = std::min(diagram_.LabelGrowth(sx, sy),
                                 PictureLimit / std::max(size.width(), size.height()));
    return size * grow;
}

void F_Diagram::ExportPng(const QString& fileName) {
    QImage image(PictureSize().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        Render(painter, QRectF(image.rect()));
    }
    if (!image.save(fileName, "PNG"))
        CannotWrite(fileName);
}

void F_Diagram::ExportSvg(const QString& fileName) {
    const QSize size = PictureSize().toSize();
    QSvgGenerator svg;
    svg.setFileName(fileName);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(96);
    svg.setTitle(Title());
    svg.setDescription(QStringLiteral("SheetPick"));
    QPainter painter;
    if (!painter.begin(&svg))
        CannotWrite(fileName);
    Render(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    if (!painter.end())
        CannotWrite(fileName);
    if (!QFileInfo(fileName).isFile())
        CannotWrite(fileName);
}

QSizeF F_Diagram::PictureSize() const {
    const QSizeF map = PictureMapSize();
    return {map.width() + 2 * PictureMargin,
            map.height() + 2 * PictureMargin + TitleHeight + LegendHeight};
}

void F_Diagram::ExportPdf(const QString& fileName) {
    // A4 across, or larger where the sheets' names need more room.
    constexpr double MillimetresPerPixel = 25.4 / PageResolution;
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter).transposed();
    const QSizeF picture = PictureSize() * MillimetresPerPixel;
    const QSizeF paper(std::max(a4.width(), picture.width()),
                       std::max(a4.height(), picture.height()));
    QPdfWriter pdf(fileName);
    pdf.setResolution(PageResolution);
    pdf.setPageLayout(QPageLayout(QPageSize(paper, QPageSize::Millimeter), QPageLayout::Portrait,
                                  QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
    pdf.setTitle(Title());
    pdf.setCreator(QStringLiteral("SheetPick"));
    QPainter painter;
    if (!painter.begin(&pdf))
        CannotWrite(fileName);
    Render(painter, QRectF(0, 0, pdf.width(), pdf.height()));
    if (!painter.end())
        CannotWrite(fileName);
}

void F_Diagram::PrintOn(QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Не удалось начать печать");
    // At the screen's resolution, so that the screen's sizes hold on paper.
    painter.scale(printer.resolution() / double(PageResolution),
                  printer.resolution() / double(PageResolution));
    Render(painter, QRectF(0, 0, printer.width() * double(PageResolution) / printer.resolution(),
                           printer.height() * double(PageResolution) / printer.resolution()));
    painter.end();
}

void F_Diagram::Export(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"svg")
        ExportSvg(fileName);
    else if (suffix == u"pdf")
        ExportPdf(fileName);
    else
        ExportPng(fileName);
}

void F_Diagram::bb_ExportClick() {
    const QString png = QStringLiteral("Рисунок PNG (*.png)");
    const QString svg = QStringLiteral("Рисунок SVG (*.svg)");
    const QString pdf = QStringLiteral("Документ PDF (*.pdf)");
    QString filter = png;
    QString fileName =
        QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт схемы"),
                                     InLastFolder(SuggestedFileName() + QStringLiteral(".png")),
                                     png + ";;" + svg + ";;" + pdf, &filter);
    if (fileName.isEmpty())
        return;
    const QString wanted = filter == svg   ? QStringLiteral("svg")
                           : filter == pdf ? QStringLiteral("pdf")
                                           : QStringLiteral("png");
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix != u"png" && suffix != u"svg" && suffix != u"pdf")
        fileName += QLatin1Char('.') + wanted;
    Export(fileName);
    RememberFolderOf(fileName);
}

void F_Diagram::bb_PrintClick() {
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    // Printed to a file, the page goes to the last folder under a clean name.
    printer.setDocName(SuggestedFileName());
    printer.setOutputFileName(InLastFolder(SuggestedFileName() + QStringLiteral(".pdf")));
    printer.setOutputFormat(QPrinter::NativeFormat);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintOn(printer);
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        RememberFolderOf(printer.outputFileName());
}
