#include "F_Main.h"

#include <QAction>
#include <QMessageBox>
#include <QScrollArea>
#include <QVBoxLayout>
#include <stdexcept>

#include "F_Diagram.h"
#include "F_Print.h"
#include "OrvikDll.h"
#include "PointErrors.h"
#include "platform/Application.h"
#include "ui_F_Main.h"

TForm1* Form1 = nullptr;

const QString HelpText = QStringLiteral(
    "Определение номенклатур для 1-й точки:\n"
    "\tпометьте точку А или В и задайте для нее координаты\n"
    "\n"
    "Определение номенклатур для линии:\n"
    "\tпометьте точку А и В и задайте для них координаты\n"
    "\n"
    "Кнопки:\n"
    "\tОчистить - очистка списков номенклатур\n"
    "\tПодбор - добавить в списки номенклатуры\n"
    "\tСортир. - отсортировать списки\n"
    "\n"
    "При каждом подборе в списки добавляются новые номенклатуры.\n");

const QString EquatorNote = QStringLiteral(
    "Отрезок пересекает экватор: в списках он сложен к северу, оба полушария — на схеме (Ctrl+D)");

TForm1::~TForm1() = default;

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TForm1>()), page_(new QWidget) {
    LoadResources();
    ui->setupUi(page_);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(page_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    setWindowTitle(page_->windowTitle());
    setFont(FormFont());
    FitCaptions(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(page_->size());

    // Pasted coordinates are read by the core's reader into the fields; a
    // whole point pasted into either field of a point fills both.
    const auto readInto = [](CoordinateKind kind, TMaskEdit* latitude, TMaskEdit* longitude) {
        return [=](const QString& pasted) {
            try {
                return PastedCoordinate(kind, pasted);
            } catch (const std::invalid_argument&) {
                const auto point = PastedPoint(pasted);
                if (!point)
                    throw;
                if (kind == CoordinateKind::Latitude) {
                    longitude->SetText(point->second);
                    return point->first;
                }
                latitude->SetText(point->first);
                return point->second;
            }
        };
    };
    ui->me_FA->SetPasteReader(readInto(CoordinateKind::Latitude, ui->me_FA, ui->me_LA));
    ui->me_FB->SetPasteReader(readInto(CoordinateKind::Latitude, ui->me_FB, ui->me_LB));
    ui->me_LA->SetPasteReader(readInto(CoordinateKind::Longitude, ui->me_FA, ui->me_LA));
    ui->me_LB->SetPasteReader(readInto(CoordinateKind::Longitude, ui->me_FB, ui->me_LB));

    // The projection's buttons are made by the group, after the form's tab order.
    setTabOrder(ui->bb_Sort, ui->rg->Button(0));
    setTabOrder(ui->rg->Button(0), ui->rg->Button(1));
    setTabOrder(ui->rg->Button(1), ui->bb_Help);

    connect(ui->bb_Call, &QPushButton::clicked, this, Command(this, &TForm1::bb_CallClick));
    connect(ui->bb_Print, &QPushButton::clicked, this, Command(this, &TForm1::bb_PrintClick));
    connect(ui->bb_Clear, &QPushButton::clicked, this, Command(this, &TForm1::bb_ClearClick));
    connect(ui->bb_Close, &QPushButton::clicked, this, Command(this, &TForm1::bb_CloseClick));
    connect(ui->bb_Sort, &QPushButton::clicked, this, Command(this, &TForm1::bb_SortClick));
    connect(ui->rg, &TRadioGroup::Click, this, Command(this, &TForm1::rgClick));
    connect(ui->bb_Help, &QPushButton::clicked, this, Command(this, &TForm1::bb_HelpClick));
    // After the commands: the diagram reads what they left in the lists.
    connect(ui->bb_Call, &QPushButton::clicked, this, &TForm1::RefreshDiagram);
    connect(ui->bb_Clear, &QPushButton::clicked, this, &TForm1::RefreshDiagram);
    connect(ui->bb_Sort, &QPushButton::clicked, this, &TForm1::RefreshDiagram);

    // The lists' context menu: copying (the list's own) and the diagram,
    // whose shortcut works anywhere in the window.
    diagramAction_ = new QAction(QStringLiteral("Схема листов…"), this);
    diagramAction_->setObjectName(QStringLiteral("DiagramAction"));
    diagramAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    diagramAction_->setShortcutContext(Qt::WindowShortcut);
    addAction(diagramAction_);
    connect(diagramAction_, &QAction::triggered, this, Command(this, &TForm1::ShowDiagram));
    for (TListBox* list :
         {ui->lb_1000, ui->lb_500, ui->lb_200, ui->lb_100, ui->lb_50, ui->lb_25, ui->lb_10})
        list->AddMenuAction(diagramAction_);

    FormCreate();
}

void TForm1::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        setFixedSize(page_->size().boundedTo(RoomOnScreen(this)));
        MoveOntoScreen(this);
    }
    QWidget::showEvent(event);
}

void TForm1::FormCreate() {
    ClearLists();
}

void TForm1::ClearLists() {
    ui->lb_1000->Clear();
    ui->lb_500->Clear();
    ui->lb_200->Clear();
    ui->lb_100->Clear();
    ui->lb_50->Clear();
    ui->lb_25->Clear();
    ui->lb_10->Clear();
}

// Every field of a ticked point is converted before the library hears of the
// request, so a field that does not convert leaves the choice untouched.
double TForm1::FieldSeconds(const TMaskEdit* field, const QString& name,
                            QStringList& refused) const {
    const QString text = field->Text();
    const double seconds = DmsToSeconds(text);
    const QString sixty = SixtyOrMore(text, name);
    if (!sixty.isEmpty())
        refused << sixty;
    return seconds;
}

void TForm1::bb_CallClick() {
    ClearLists();
    ui->lb_Status->clear();
    ui->lb_Status->setToolTip({});
    const bool a = ui->cb_A->isChecked();
    const bool b = ui->cb_B->isChecked();
    const QString nameA = QStringLiteral("А"), nameB = QStringLiteral("В");
    double latA = 0, lonA = 0, latB = 0, lonB = 0;
    QStringList refused;
    if (a) {
        latA = FieldSeconds(ui->me_FA, QStringLiteral("Широта точки ") + nameA, refused);
        lonA = FieldSeconds(ui->me_LA, QStringLiteral("Долгота точки ") + nameA, refused);
    }
    if (b) {
        latB = FieldSeconds(ui->me_FB, QStringLiteral("Широта точки ") + nameB, refused);
        lonB = FieldSeconds(ui->me_LB, QStringLiteral("Долгота точки ") + nameB, refused);
    }
    if (!refused.isEmpty())
        throw std::invalid_argument(refused.join(u'\n').toStdString());
    if (!a && !b)
        ui->lb_Status->setText(
            QStringLiteral("Ни одна точка не отмечена: отметьте «%1» или «%2» и задайте координаты")
                .arg(ui->cb_A->text(), ui->cb_B->text()));
    // The library's refusal gains the window's words first: which point and
    // which coordinate, in Russian; its own words follow.
    const auto addLine = [&](double lon1, double lat1, double lon2, double lat2,
                             std::vector<RequestedPoint> points) {
        try {
            OrvikAddLine(lon1, lat1, lon2, lat2);
        } catch (const std::invalid_argument& refusal) {
            const QStringList where = OutOfRange(points);
            if (where.isEmpty())
                throw;
            throw std::invalid_argument(where.join(u'\n').toStdString() + "\n" + refusal.what());
        }
        requests_.push_back({lon1, lat1, lon2, lat2, ui->rg->ItemIndex()});
    };
    if (a && b)
        addLine(lonA, latA, lonB, latB, {{nameA, latA, lonA}, {nameB, latB, lonB}});
    else if (a)
        addLine(lonA, latA, lonA, latA, {{nameA, latA, lonA}});
    else if (b)
        addLine(lonB, latB, lonB, latB, {{nameB, latB, lonB}});
    // The lists fold a segment across the equator onto the north; the sheet
    // diagram draws both hemispheres as they are.
    if (a && b && ((latA < 0 && latB > 0) || (latA > 0 && latB < 0))) {
        ui->lb_Status->setText(EquatorNote);
        ui->lb_Status->setToolTip(EquatorNote);
    }
    OrvikFillSpisokMap(ui->lb_1000->Items(), ui->lb_500->Items(), ui->lb_200->Items(),
                       ui->lb_100->Items(), ui->lb_50->Items(), ui->lb_25->Items(),
                       ui->lb_10->Items());
}

void TForm1::bb_PrintClick() {
    FormPrint->ShowFor(ui->lb_1000, ui->lb_500, ui->lb_200, ui->lb_100, ui->lb_50, ui->lb_25,
                       ui->lb_10);
}

void TForm1::bb_ClearClick() {
    ClearLists();
    ui->lb_Status->clear();
    requests_.clear();
    OrvikClear();
}

void TForm1::bb_CloseClick() {
    close();
}

void TForm1::bb_SortClick() {
    ui->lb_10->SetSorted(true);
    ui->lb_10->SetSorted(false);
}

void TForm1::rgClick() {
    OrvikSetProection(ui->rg->ItemIndex());
}

void TForm1::bb_HelpClick() {
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), HelpText,
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

F_Diagram* TForm1::DiagramWindow() {
    if (!diagram_) {
        diagram_ = new F_Diagram(this);
        // The lists are empty after a refused request: the diagram too.
        diagram_->SetSources(&requests_, [this] { return ui->lb_1000->Count() > 0; });
    }
    return diagram_;
}

void TForm1::ShowDiagram() {
    F_Diagram* window = DiagramWindow();
    window->Refresh();
    window->show();
    window->raise();
    window->activateWindow();
}

void TForm1::RefreshDiagram() {
    if (diagram_ && diagram_->isVisible())
        RunCommand([this] { diagram_->Refresh(); });
}
