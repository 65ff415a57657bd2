#include "F_Diagram.h"

#include <QAction>
#include <QClipboard>
#include <QDate>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSvgGenerator>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <stdexcept>

#include "CoordinateReader.h"
#include "Crs.h"
#include "Formatting.h"
#include "IssuedSheets.h"
#include "SheetGrid.h"
#include "diagram/DiagramStyle.h"
#include "diagram/Graticule.h"
#include "map/BaseMap.h"
#include "map/SelectionFile.h"
#include "map/SheetFinder.h"
#include "map/TileLayer.h"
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
constexpr int RecentCount = 8;        // files kept under "Недавние"
constexpr int ProgressAfterMs = 400;  // a file read for longer shows its progress box

// What an empty map shows: the sheets' home, from the Baltic to the Urals
// (scene: x = longitude, y = -latitude, arc-seconds).
constexpr double EmptyViewLatitude = 55 * sheetpick::ArcSecondsPerDegree;
constexpr QRectF EmptyView(QPointF(20 * sheetpick::ArcSecondsPerDegree,
                                   -70 * sheetpick::ArcSecondsPerDegree),
                           QPointF(60 * sheetpick::ArcSecondsPerDegree,
                                   -40 * sheetpick::ArcSecondsPerDegree));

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
    tiles_ = new map::TileLayer(this);
    try {
        tiles_->SetSheetDatum(sheetpick::geo::DefaultSheetCrs);  // as files are read
    } catch (const std::exception&) {
        // PROJ without its database: the tiles are drawn in WGS 84 as they are.
    }
    ui->view->SetTileLayer(tiles_);
    for (int scale = 0; scale < sheetpick::SheetScaleCount; ++scale)  // all nine
        ui->cb_Scale->addItem(QString::fromLatin1(Scales[scale].Title));
    for (const char* tool : {"Обзор", "Рамка", "Полигон", "Маршрут"})
        ui->cb_Tool->addItem(QString::fromUtf8(tool));
    ui->cb_Scale->setCurrentIndex(ScaleCount - 1);

    connect(ui->cb_Scale, &QComboBox::activated, this, [this] { scaleChosenByUser_ = true; });
    connect(ui->cb_Scale, &QComboBox::currentIndexChanged, this,
            Command(this, &F_Diagram::cb_ScaleChange));
    connect(ui->bb_Fit, &QPushButton::clicked, this, Command(this, &F_Diagram::bb_FitClick));
    connect(ui->bb_Export, &QPushButton::clicked, this, Command(this, &F_Diagram::bb_ExportClick));
    connect(ui->bb_Print, &QPushButton::clicked, this, Command(this, &F_Diagram::bb_PrintClick));
    connect(ui->bb_Close, &QPushButton::clicked, this, Command(this, &F_Diagram::bb_CloseClick));
    connect(ui->view, &DiagramView::ViewChanged, this, &F_Diagram::FitLabelsToView);
    connect(ui->bb_Open, &QPushButton::clicked, this, Command(this, &F_Diagram::bb_OpenClick));
    connect(ui->bb_Save, &QPushButton::clicked, this, Command(this, &F_Diagram::bb_SaveClick));
    connect(ui->bb_Find, &QPushButton::clicked, this, Command(this, &F_Diagram::bb_FindClick));
    connect(ui->le_Find, &QLineEdit::returnPressed, this, Command(this, &F_Diagram::bb_FindClick));
    connect(ui->bb_ClearInputs, &QPushButton::clicked, this,
            Command(this, &F_Diagram::bb_ClearInputsClick));
    connect(ui->cb_Tool, &QComboBox::currentIndexChanged, this,
            [this](int tool) { ui->view->SetTool(static_cast<DiagramView::Tool>(tool)); });
    connect(ui->ch_Issued, &QCheckBox::toggled, this, [this] { Draw(false); });
    connect(ui->ch_SouthMark, &QCheckBox::toggled, this, [this] { Draw(false); });
    connect(ui->lst_Sheets, &QListWidget::currentRowChanged, this, &F_Diagram::SelectSheet);
    connect(ui->view, &DiagramView::Clicked, this, &F_Diagram::MapClicked);
    // A chosen sheet names itself under the mouse, its name shown or not.
    connect(ui->view, &DiagramView::Hovered, this, [this](QPointF at) {
        const int index = diagram_.ChosenAt(at);
        ui->view->viewport()->setToolTip(index < 0 ? QString() : diagram_.ChosenNames()[index]);
    });
    connect(ui->view, &DiagramView::BoxDrawn, this,
            [this](QPointF a, QPointF b) { RunCommand([&] { AddInput(map::DrawnBox(a, b)); }); });
    connect(ui->view, &DiagramView::ShapeDrawn, this,
            [this](std::vector<QPointF> vertices, bool closed) {
                RunCommand([&] {
                    AddInput(closed ? map::DrawnPolygon(vertices) : map::DrawnRoute(vertices));
                });
            });
    ui->lst_Sheets->setUniformItemSizes(true);  // laid out at once however long
    auto* copyOne = new QAction(QStringLiteral("Копировать"), ui->lst_Sheets);
    copyOne->setShortcut(QKeySequence::Copy);
    copyOne->setShortcutContext(Qt::WidgetShortcut);
    connect(copyOne, &QAction::triggered, this, [this] {
        if (const QListWidgetItem* item = ui->lst_Sheets->currentItem())
            QGuiApplication::clipboard()->setText(item->text());
    });
    auto* copyAll = new QAction(QStringLiteral("Копировать список"), ui->lst_Sheets);
    connect(copyAll, &QAction::triggered, this, &F_Diagram::CopyList);
    ui->lst_Sheets->addActions({copyOne, copyAll});
    ui->lst_Sheets->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The files opened lately, beside "Открыть…".
    recent_ = new QToolButton(this);
    recent_->setObjectName(QStringLiteral("bb_Recent"));
    recent_->setText(QStringLiteral("Недавние"));
    recent_->setToolTip(QStringLiteral("Открыть недавний файл"));
    recent_->setPopupMode(QToolButton::InstantPopup);
    recent_->setMenu(new QMenu(recent_));
    ui->layout_Map->insertWidget(ui->layout_Map->indexOf(ui->bb_Open) + 1, recent_);
    FillRecentMenu();
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    connect(undo, &QShortcut::activated, this, &F_Diagram::RemoveLastInput);
    setAcceptDrops(true);
    ui->splitter->setStretchFactor(0, 1);
    ui->layout_Window->setStretchFactor(ui->splitter, 1);  // the map takes the height
    const auto showBaseMap = [this](bool shown) {
        ui->view->SetBaseMap(shown ? map::WorldBaseMap() : QPainterPath());
    };
    connect(ui->ch_BaseMap, &QCheckBox::toggled, this, showBaseMap);
    ui->ch_BaseMap->setChecked(AppSettings().value(QStringLiteral("map/baseMap"), true).toBool());
    showBaseMap(ui->ch_BaseMap->isChecked());
    ui->view->setScene(diagram_.Scene());

    // The status line says the drawing's counts and at most one word of the
    // tiles and one of the files, each replacing the last; its text never
    // widens the window (the whole of it is in the tooltip).
    ui->lb_Status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ui->lb_Status->setMinimumWidth(0);
    connect(tiles_, &map::TileLayer::Unreachable, this, [this](const QString& why) {
        tilesNote_ = why;
        ShowStatus();
    });
    const QSettings settings = AppSettings();
    const QString url = settings.value(QStringLiteral("map/tileUrl")).toString();
    if (!url.isEmpty() && map::TemplateProblem(url).isEmpty())
        tiles_->SetUrlTemplate(url);
    ui->le_TileUrl->setText(tiles_->UrlTemplate());
    ui->le_TileUrl->setCursorPosition(0);  // the scheme and the server in sight
    connect(ui->le_TileUrl, &QLineEdit::editingFinished, this,
            Command(this, &F_Diagram::le_TileUrlDone));
    connect(ui->ch_Tiles, &QCheckBox::toggled, this, &F_Diagram::SetTilesShown);
    ui->ch_Tiles->setChecked(settings.value(QStringLiteral("map/tiles"), false).toBool());
}

void F_Diagram::SetTilesShown(bool shown) {
    if (ui->ch_Tiles->isChecked() != shown)
        ui->ch_Tiles->setChecked(shown);  // comes back here
    tilesNote_.clear();
    ShowStatus();
    tiles_->SetEnabled(shown);
    diagram_.SetTranslucent(shown);
    AppSettings().setValue(QStringLiteral("map/tiles"), shown);
    ui->view->ShowTiles();
    ui->view->viewport()->update();
}

void F_Diagram::SetTileUrl(const QString& urlTemplate) {
    const QString url = urlTemplate.trimmed();
    if (url == tiles_->UrlTemplate() && !tiles_->Stopped())
        return;
    try {
        tiles_->SetUrlTemplate(url);
    } catch (const std::runtime_error&) {
        ui->le_TileUrl->setText(tiles_->UrlTemplate());  // the address kept
        ui->le_TileUrl->setCursorPosition(0);
        throw;
    }
    ui->le_TileUrl->setText(url);
    ui->le_TileUrl->setCursorPosition(0);
    tilesNote_.clear();
    AppSettings().setValue(QStringLiteral("map/tileUrl"), url);
    ui->view->ShowTiles();
    ui->view->viewport()->update();
}

void F_Diagram::le_TileUrlDone() {
    SetTileUrl(ui->le_TileUrl->text());
}

void F_Diagram::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        const QSettings settings = AppSettings();
        const bool before =
            restoreGeometry(settings.value(QStringLiteral("map/geometry")).toByteArray());
        if (ui->le_Find->text().isEmpty())
            ui->le_Find->setText(settings.value(QStringLiteral("map/lastSheet")).toString());
        resize(size().boundedTo(RoomOnScreen(this)));
        // The first time, beside the main window rather than over it, where
        // the screen has room.
        const QRect screen = this->screen()->availableGeometry();
        if (!before && parentWidget())
            move(parentWidget()->window()->frameGeometry().topRight() + QPoint(8, 0));
        if (before || !parentWidget() || !screen.contains(frameGeometry()))
            MoveOntoScreen(this);
    }
    QWidget::showEvent(event);
}

void F_Diagram::hideEvent(QHideEvent* event) {
    QSettings settings = AppSettings();
    settings.setValue(QStringLiteral("map/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("map/lastSheet"), ui->le_Find->text());
    settings.setValue(QStringLiteral("map/baseMap"), ui->ch_BaseMap->isChecked());
    QWidget::hideEvent(event);
}

void F_Diagram::SetSources(const std::vector<diagram::TracedRequest>* requests,
                           std::function<bool()> shown) {
    requests_ = requests;
    shown_ = std::move(shown);
}

void F_Diagram::SetScale(int scale) {
    ui->cb_Scale->setCurrentIndex(std::clamp(scale, 0, sheetpick::SheetScaleCount - 1));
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
        Draw(false);
}

void F_Diagram::Draw(bool fit) {
    std::vector<diagram::TracedRequest> requests = Requests();
    const bool changed = requests != shownRequests_ || Scale() != shownScale_ ||
                         inputsRevision_ != shownRevision_ || Options() != shownOptions_;
    if (!changed && !fit)
        return;
    // A new drawing moves the view only where the view does not hold it (or
    // held nothing): a shape drawn, a file opened or a finer scale chosen
    // inside it leave it where the user put it. Switching how names are
    // written never moves it; the Fit command always does.
    const bool redrawn =
        requests != shownRequests_ || Scale() != shownScale_ || inputsRevision_ != shownRevision_;
    const QRectF before = diagram_.Extent();
    const QRectF inView = ui->view->mapToScene(ui->view->viewport()->rect()).boundingRect();
    if (changed) {
        if (found_ && found_->First.Scale() != Scale())
            found_.reset();
        diagram_.Build(Scale(), requests, inputs_, Options());
        diagram_.SetTranslucent(tiles_->Enabled());
        if (found_)
            diagram_.ShowFound(*found_, map::WrittenName(*found_, Options().SouthMark));
        shownRequests_ = std::move(requests);
        shownScale_ = Scale();
        shownRevision_ = inputsRevision_;
        shownOptions_ = Options();
        ui->lst_Sheets->blockSignals(true);
        ui->lst_Sheets->clear();
        ui->lst_Sheets->addItems(
            QStringList(diagram_.ChosenNames().begin(), diagram_.ChosenNames().end()));
        ui->lst_Sheets->blockSignals(false);
    }
    // What the drawing gained lies in what it held or what is in view.
    const QRectF now = diagram_.Extent();
    const bool gainedOutOfView = !now.isEmpty() && !before.united(inView).contains(now);
    const bool refit = fit || (redrawn && (before.isEmpty() || gainedOutOfView));
    if (refit && diagram_.Extent().isEmpty())
        ui->view->Fit(EmptyView, std::cos(EmptyViewLatitude / diagram::SecondsPerRadian));
    else if (refit)
        ui->view->Fit(diagram_.Extent(), diagram_.Aspect());
    else
        FitLabelsToView();

    status_ = QStringLiteral("%1: листов %2, соседних %3")
                  .arg(QString::fromLatin1(Scales[Scale()].Title))
                  .arg(diagram_.ChosenCount())
                  .arg(diagram_.NeighbourCount());
    if (diagram_.TooMany(Scale())) {
        status_ = TooManySheetsNote();
        ui->lb_Info->setText(status_);
    }
    if (diagram_.Southern())
        status_ += QStringLiteral("; южное полушарие");
    ShowStatus();
}

QString F_Diagram::TooManySheetsNote() const {
    const auto count = [](uint64_t n) {
        return QString::fromStdString(sheetpick::GroupedNumber(n));
    };
    const sheetpick::RequestSize& size = diagram_.Size();
    QString note =
        QStringLiteral("%1: до %2 листов — больше, чем окно рисует (%3)")
            .arg(QString::fromLatin1(Scales[Scale()].Title), count(size.PerScale[Scale()]),
                 count(diagram::SheetDiagram::SheetLimit));
    for (int coarser = Scale() - 1; coarser >= 0; --coarser)
        if (size.PerScale[coarser] <= diagram::SheetDiagram::SheetLimit) {
            note +=
                QStringLiteral("; выберите масштаб %1 (до %2 листов)")
                    .arg(QString::fromLatin1(Scales[coarser].Title), count(size.PerScale[coarser]));
            break;
        }
    return note + QStringLiteral(" или сохраните список листов командой sheetpick-cli");
}

void F_Diagram::ShowStatus(const QString& word) {
    QStringList parts{status_};
    for (const QString& note : {filesNote_, tilesNote_, word})
        if (!note.isEmpty())
            parts << note;
    const QString text = parts.join(QStringLiteral("; "));
    ui->lb_Status->setText(text);
    ui->lb_Status->setToolTip(text);
}

QString F_Diagram::Status() const {
    return ui->lb_Status->text();
}

diagram::DisplayOptions F_Diagram::Options() const {
    return {ui->ch_Issued->isChecked(), ui->ch_SouthMark->isChecked()};
}

void F_Diagram::AddInput(map::MapInput input) {
    // The choice checks every coordinate: a shape it refuses adds nothing.
    sheetpick::Choice check({.Scales = sheetpick::ScaleSet{1}});
    try {
        map::AddTo(check, input);
    } catch (const std::exception& e) {
        throw std::runtime_error(QStringLiteral("Фигура не принята: %1")
                                     .arg(QString::fromStdString(e.what()))
                                     .toStdString());
    }
    inputs_.push_back(std::move(input));
    ++inputsRevision_;
    Draw(false);
}

F_Diagram::OpenedFile F_Diagram::ReadAndCheck(const QString& fileName,
                                              const std::atomic<bool>* cancelled) {
    OpenedFile read;
    try {
        read.Inputs = map::ReopenSelection(fileName);
    } catch (const std::runtime_error&) {  // not a saved selection: any vector file
        read.Inputs = map::ReadFile(fileName, &read.Problems, &read.Notes, cancelled);
    }
    // The choice checks every coordinate: a file it refuses adds nothing.
    sheetpick::Choice check({.Scales = sheetpick::ScaleSet{1}});
    try {
        for (const auto& input : read.Inputs)
            map::AddTo(check, input);
    } catch (const std::exception& e) {
        throw std::runtime_error(
            QStringLiteral("Файл \"%1\" не принят: %2")
                .arg(QFileInfo(fileName).fileName(), QString::fromStdString(e.what()))
                .toStdString());
    }
    return read;
}

void F_Diagram::OpenFile(const QString& fileName) {
    TakeFile(fileName, ReadAndCheck(fileName, nullptr));
}

bool F_Diagram::OpenFileWithProgress(const QString& fileName) {
    // Read in a thread of its own (GDAL and PROJ objects of that thread
    // alone), the window answering meanwhile: a progress box after a moment,
    // whose "Отмена" stops the reading.
    std::atomic<bool> cancelled{false};
    QProgressDialog progress(
        QStringLiteral("Чтение файла «%1»…").arg(QFileInfo(fileName).fileName()),
        QStringLiteral("Отмена"), 0, 0, this);
    progress.setObjectName(QStringLiteral("progress_Open"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ProgressAfterMs);
    progress.setValue(0);
    std::future<OpenedFile> reading =
        std::async(std::launch::async, [&] { return ReadAndCheck(fileName, &cancelled); });
    while (reading.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (progress.wasCanceled())
            cancelled = true;
    }
    progress.reset();
    try {
        OpenedFile read = reading.get();
        if (cancelled)
            throw map::ReadingCancelled();
        TakeFile(fileName, std::move(read));
        return true;
    } catch (const map::ReadingCancelled&) {
        ShowStatus(
            QStringLiteral("чтение файла «%1» отменено").arg(QFileInfo(fileName).fileName()));
        return false;
    }
}

void F_Diagram::TakeFile(const QString& fileName, OpenedFile read) {
    for (auto& input : read.Inputs)
        inputs_.push_back(std::move(input));
    ++inputsRevision_;
    if (!read.Problems.isEmpty())
        read.Notes.prepend(QStringLiteral("пропущено объектов: %1").arg(read.Problems.size()));
    filesNote_ = read.Notes.join(QStringLiteral("; "));
    QStringList recent = RecentFiles();
    const QString absolute = QFileInfo(fileName).absoluteFilePath();
    recent.removeAll(absolute);
    recent.prepend(absolute);
    AppSettings().setValue(QStringLiteral("map/recentFiles"), recent.mid(0, RecentCount));
    FillRecentMenu();
    Draw(false);
}

QStringList F_Diagram::RecentFiles() const {
    return AppSettings().value(QStringLiteral("map/recentFiles")).toStringList();
}

void F_Diagram::FillRecentMenu() {
    QMenu* menu = recent_->menu();
    menu->clear();
    const QStringList files = RecentFiles();
    for (const QString& file : files)
        connect(menu->addAction(QFileInfo(file).fileName()), &QAction::triggered, this,
                [this, file] { RunCommand([&] { OpenFileWithProgress(file); }); });
    recent_->setEnabled(!files.isEmpty());
}

void F_Diagram::RemoveLastInput() {
    if (inputs_.empty())
        return;
    // A file's features came in together and go together.
    const QString file = inputs_.back().Title.section(QStringLiteral(": "), 0, 0);
    do
        inputs_.pop_back();
    while (!inputs_.empty() && !file.isEmpty() &&
           inputs_.back().Title.section(QStringLiteral(": "), 0, 0) == file &&
           inputs_.back().Title.contains(QStringLiteral(": ")));
    ++inputsRevision_;
    Draw(false);
}

void F_Diagram::CopyList() {
    QGuiApplication::clipboard()->setText(
        QStringList(diagram_.ChosenNames().begin(), diagram_.ChosenNames().end()).join(u'\n'));
    ShowStatus(QStringLiteral("скопирован список: %1").arg(diagram_.ChosenNames().size()));
}

void F_Diagram::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() &&
        std::all_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); }))
        event->acceptProposedAction();
}

void F_Diagram::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    for (const QUrl& url : event->mimeData()->urls())
        RunCommand([&] { OpenFileWithProgress(url.toLocalFile()); });
}

void F_Diagram::ClearInputs() {
    inputs_.clear();
    filesNote_.clear();
    ++inputsRevision_;
    Draw(false);
}

void F_Diagram::FindSheet(const QString& name) {
    // A sheet's name, or a place (in SK-42, as everything on the map): its
    // sheet at the scale shown, as issued when they are shown so.
    sheetpick::IssuedSheet sheet;
    try {
        sheet = map::FindSheet(name);
    } catch (const std::runtime_error& notAName) {
        const std::string typed = name.trimmed().toStdString();
        sheetpick::Request place;
        try {
            place = sheetpick::ReadRequest(sheetpick::RequestText(typed), {});
        } catch (const sheetpick::ReadError&) {
            throw notAName;
        }
        if (place.Ends != 1 || std::fabs(place.Lat[0]) > sheetpick::QuarterTurn)
            throw notAName;
        const sheetpick::SheetId at =
            sheetpick::SheetId::Containing(Scale(), place.Lat[0], place.Lon[0]);
        sheet = Options().Issued ? sheetpick::IssuedSheetOf(at) : sheetpick::IssuedSheet{at, 1};
    }
    found_ = sheet;
    if (Scale() != sheet.First.Scale())
        SetScale(sheet.First.Scale());  // draws anew
    shownRevision_ = -1;                // the outline is drawn with the sheets
    Draw(false);
    const QRectF rect = diagram_.SceneRect(sheet.Bounds());
    ui->view->Fit(
        rect.marginsAdded(QMarginsF(rect.width(), rect.height(), rect.width(), rect.height())),
        std::max(0.05, std::cos(-rect.center().y() / diagram::SecondsPerRadian)));
    ui->lb_Info->setText(map::Describe(sheet, Options().SouthMark));
    // The same sheet among the chosen ones is selected too.
    const auto& chosen = diagram_.Chosen();
    const auto at = std::find(chosen.begin(), chosen.end(), sheet);
    if (at != chosen.end())
        ui->lst_Sheets->setCurrentRow(int(at - chosen.begin()));
}

void F_Diagram::SelectSheet(int index) {
    diagram_.Highlight(index);
    if (ui->lst_Sheets->currentRow() != diagram_.Highlighted())
        ui->lst_Sheets->setCurrentRow(diagram_.Highlighted());
    if (diagram_.Highlighted() >= 0)
        ui->lb_Info->setText(map::Describe(diagram_.Chosen()[index], Options().SouthMark));
}

int F_Diagram::SelectedSheet() const {
    return diagram_.Highlighted();
}

QString F_Diagram::Info() const {
    return ui->lb_Info->text();
}

void F_Diagram::MapClicked(QPointF at) {
    const int index = diagram_.ChosenAt(at);
    if (index < 0)
        return;
    SelectSheet(index);
    QGuiApplication::clipboard()->setText(Info());
    ShowStatus(QStringLiteral("скопировано: %1").arg(diagram_.ChosenNames()[index]));
}

void F_Diagram::bb_OpenClick() {
    const QString fileName = QFileDialog::getOpenFileName(
        this, QStringLiteral("Открыть файл"), LastFolder(),
        QStringLiteral("Векторные данные (*.gpx *.kml *.kmz *.geojson *.json *.shp *.gpkg);;"
                       "Список листов (*.txt);;Все файлы (*)"));
    if (fileName.isEmpty())
        return;
    RememberFolderOf(fileName);
    OpenFileWithProgress(fileName);
}

void F_Diagram::SaveSelection(const QString& fileName) {
    map::SaveSelection(fileName, Scale(), diagram_.Chosen(), Options().SouthMark, inputs_);
}

void F_Diagram::bb_SaveClick() {
    const QString fileName = QFileDialog::getSaveFileName(
        this, QStringLiteral("Сохранить подборку"),
        InLastFolder(
            QStringLiteral("Подборка листов %1 %2")
                .arg(QString::fromLatin1(Scales[Scale()].Title).remove(u' ').replace(u':', u'-'),
                     DateForFileName()) +
            QStringLiteral(".gpkg")),
        QStringLiteral("GeoPackage (*.gpkg);;GeoJSON (*.geojson);;CSV (*.csv);;Shapefile (*.shp);;"
                       "Список листов (*.txt)"));
    if (fileName.isEmpty())
        return;
    SaveSelection(fileName);
    RememberFolderOf(fileName);
    ShowStatus(QStringLiteral("сохранено: %1").arg(QFileInfo(fileName).fileName()));
}

void F_Diagram::bb_FindClick() {
    FindSheet(ui->le_Find->text());
}

void F_Diagram::bb_ClearInputsClick() {
    found_.reset();
    ClearInputs();
}

void F_Diagram::FitLabelsToView() {
    const QTransform sceneToDevice = ui->view->viewportTransform();
    const QRectF viewport(ui->view->viewport()->rect());
    diagram_.FitLabels(sceneToDevice, diagram::GraticuleLabelBoxes(sceneToDevice, viewport),
                       viewport);
}

void F_Diagram::bb_FitClick() {
    Draw(true);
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

F_Diagram::MapFrame F_Diagram::FrameOf(const QRectF& page) const {
    const double margin = PictureMargin;
    const QRectF inner = page.marginsRemoved(QMarginsF(margin, margin, margin, margin));
    MapFrame frame;
    frame.Title = QRectF(inner.topLeft(), QSizeF(inner.width(), TitleHeight));
    frame.Legend =
        QRectF(QPointF(inner.left(), inner.bottom() - LegendHeight), inner.bottomRight());
    frame.Map = QRectF(QPointF(inner.left(), frame.Title.bottom()),
                       QPointF(inner.right(), frame.Legend.top()));
    // The drawing fills the map clear of the graticule's labels; the scene
    // shown reaches on under them.
    const QMarginsF labels = diagram::GraticuleMargins();
    const QRectF room = frame.Map.marginsRemoved(labels);
    QRectF source = SourceFor(diagram_.Extent(), room, diagram_.Aspect());
    const double sx = room.width() / source.width(), sy = room.height() / source.height();
    frame.Source = source.marginsAdded(QMarginsF(labels.left() / sx, labels.top() / sy,
                                                 labels.right() / sx, labels.bottom() / sy));
    frame.SceneToDevice.translate(frame.Map.left(), frame.Map.top());
    frame.SceneToDevice.scale(sx, sy);
    frame.SceneToDevice.translate(-frame.Source.left(), -frame.Source.top());
    return frame;
}

bool F_Diagram::Render(QPainter& painter, const QRectF& page) {
    const MapFrame frame = FrameOf(page);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(page, Qt::white);
    painter.setFont(diagram::DiagramFont(16, true));
    painter.setPen(Qt::black);
    painter.drawText(frame.Title, Qt::AlignLeft | Qt::AlignVCenter, Title());

    diagram_.FitLabels(frame.SceneToDevice, diagram::GraticuleLabelBoxes(
                                                frame.SceneToDevice, frame.Map, painter.device()));
    const bool everyName = diagram_.AllChosenLabelled();
    diagram::DrawGraticuleLines(painter, frame.SceneToDevice, frame.Map);
    diagram_.Scene()->render(&painter, frame.Map, frame.Source, Qt::IgnoreAspectRatio);
    diagram::DrawGraticuleLabels(painter, frame.SceneToDevice, frame.Map);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.Map);
    DrawLegend(painter, frame.Legend);
    painter.restore();
    FitLabelsToView();
    return everyName;
}

bool F_Diagram::NamesFitOn(const QRectF& page) {
    const MapFrame frame = FrameOf(page);
    diagram_.FitLabels(frame.SceneToDevice,
                       diagram::GraticuleLabelBoxes(frame.SceneToDevice, frame.Map));
    const bool everyName = diagram_.AllChosenLabelled();
    FitLabelsToView();
    return everyName;
}

namespace {

// The list of the chosen sheets' names, in columns down and across.
struct NameColumns {
    QFont Font = diagram::DiagramFont(12);
    double Line = 0, Column = 0, Header = 0;
    NameColumns(const std::vector<QString>& names, QPaintDevice* device) {
        const QFontMetricsF metrics(Font, device);
        Line = metrics.height() * 1.2;
        Header = Line * 1.5;
        for (const QString& name : names)
            Column = std::max(Column, metrics.horizontalAdvance(name));
        Column += metrics.horizontalAdvance(QStringLiteral("    "));
    }
    int Across(double width) const { return std::max(1, int(width / Column)); }
    int Down(double height) const { return std::max(1, int((height - Header) / Line)); }
};

}  // namespace

double F_Diagram::NameListHeight(double width) const {
    const NameColumns columns(diagram_.ChosenNames(), nullptr);
    const int count = int(diagram_.ChosenNames().size());
    const int across = columns.Across(width - 2 * PictureMargin);
    const int down = (count + across - 1) / across;
    return columns.Header + down * columns.Line + 2 * PictureMargin;
}

size_t F_Diagram::DrawNameList(QPainter& painter, const QRectF& page, size_t first) const {
    const std::vector<QString>& names = diagram_.ChosenNames();
    const QRectF area =
        page.marginsRemoved(QMarginsF(PictureMargin, PictureMargin, PictureMargin, PictureMargin));
    const NameColumns columns(names, painter.device());
    painter.save();
    painter.fillRect(page, Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(diagram::DiagramFont(14, true));
    const QString header = QStringLiteral("Выбранные листы %1: %2")
                               .arg(QString::fromLatin1(Scales[Scale()].Title))
                               .arg(names.size());
    painter.drawText(QRectF(area.topLeft(), QSizeF(area.width(), columns.Line)),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     first == 0 ? header : header + QStringLiteral(" (продолжение)"));
    painter.setFont(columns.Font);
    const int across = columns.Across(area.width()), down = columns.Down(area.height());
    size_t at = first;
    for (int column = 0; column < across && at < names.size(); ++column)
        for (int row = 0; row < down && at < names.size(); ++row, ++at)
            painter.drawText(QRectF(area.left() + column * columns.Column,
                                    area.top() + columns.Header + row * columns.Line,
                                    columns.Column, columns.Line),
                             Qt::AlignLeft | Qt::AlignVCenter, names[at]);
    painter.restore();
    return at;
}

void F_Diagram::RenderPages(QPainter& painter, QPagedPaintDevice& device, const QRectF& page) {
    if (Render(painter, page))
        return;
    // The names that the map cannot hold follow on pages of their own.
    for (size_t next = 0; next < diagram_.ChosenNames().size();) {
        device.newPage();
        next = DrawNameList(painter, page, next);
    }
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
    const double grow = diagram_.LabelGrowth(sx, sy);
    if (grow > PictureLimit / std::max(size.width(), size.height()))
        return size;  // too small for the names at any size we draw: they are listed
    return size * grow;
}

void F_Diagram::ExportPng(const QString& fileName) {
    const QSizeF page = PictureSize();
    const double list = NamesFitOn(QRectF(QPointF(0, 0), page)) ? 0 : NameListHeight(page.width());
    QImage image(QSizeF(page.width(), page.height() + list).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        Render(painter, QRectF(QPointF(0, 0), page));
        if (list > 0)
            DrawNameList(painter, QRectF(0, page.height(), page.width(), list), 0);
    }
    if (!image.save(fileName, "PNG"))
        CannotWrite(fileName);
}

void F_Diagram::ExportSvg(const QString& fileName) {
    const QSizeF page = PictureSize();
    const double list = NamesFitOn(QRectF(QPointF(0, 0), page)) ? 0 : NameListHeight(page.width());
    const QSize size = QSizeF(page.width(), page.height() + list).toSize();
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
    Render(painter, QRectF(QPointF(0, 0), page));
    if (list > 0)
        DrawNameList(painter, QRectF(0, page.height(), page.width(), list), 0);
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
    RenderPages(painter, pdf, QRectF(0, 0, pdf.width(), pdf.height()));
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
    RenderPages(painter, printer,
                QRectF(0, 0, printer.width() * double(PageResolution) / printer.resolution(),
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
