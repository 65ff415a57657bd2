#include "F_Main.h"

#include <QAction>
#include <QMessageBox>
#include <QScreen>
#include <cstdint>
#include <stdexcept>

#include "F_Diagram.h"
#include "F_Print.h"
#include "OrvikDll.h"
#include "PointErrors.h"
#include "platform/Application.h"
#include "platform/Errors.h"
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

namespace {

constexpr int64_t SecondsPerMinute = 60;
constexpr int64_t SecondsPerDegree = 3600;
constexpr int64_t FractionUnits = 100000;  // five decimals of a second

// A slice of the field text as a whole number; only the degrees may be signed.
int64_t WholeNumber(const QString& slice, bool signAllowed, bool& negative) {
    int i = 0;
    negative = false;
    if (signAllowed && !slice.isEmpty() && (slice[0] == u'+' || slice[0] == u'-')) {
        negative = slice[0] == u'-';
        i = 1;
    }
    int64_t value = 0;
    if (i == slice.size())
        throw EConvertError(
            QStringLiteral("'%1' is not a valid floating point value").arg(slice).toStdString());
    for (; i < slice.size(); ++i) {
        const char16_t c = slice[i].unicode();
        if (c < u'0' || c > u'9')
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value")
                                    .arg(slice)
                                    .toStdString());
        value = value * 10 + (c - u'0');
    }
    return value;
}

}  // namespace

double DmsToSeconds(const QString& text) {
    QString dms = text;
    dms.replace(u' ', u'0');
    bool negative = false;
    bool unused = false;
    const int64_t degrees = WholeNumber(dms.mid(0, 3), true, negative);
    const int64_t minutes = WholeNumber(dms.mid(4, 2), false, unused);
    const int64_t seconds = WholeNumber(dms.mid(7, 2), false, unused);
    const int64_t fraction = WholeNumber(dms.mid(10, 5), false, unused);
    // Counted exactly in hundred-thousandths, so the one rounding is the division.
    const int64_t units =
        (degrees * SecondsPerDegree + minutes * SecondsPerMinute + seconds) * FractionUnits +
        fraction;
    const double value = static_cast<double>(units) / static_cast<double>(FractionUnits);
    return negative && units != 0 ? -value : value;
}

TForm1::~TForm1() = default;

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>()) {
    LoadResources();
    ui->setupUi(this);
    setFont(FormFont());
    FitCaptions(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(585, 404);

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
        // move() places the frame; its size is known once the window exists.
        if (const QScreen* desktop = screen())
            move(desktop->availableGeometry().center() - frameGeometry().center() + pos());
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
void TForm1::bb_CallClick() {
    ClearLists();
    const bool a = ui->cb_A->isChecked();
    const bool b = ui->cb_B->isChecked();
    double latA = 0, lonA = 0, latB = 0, lonB = 0;
    if (a) {
        latA = DmsToSeconds(ui->me_FA->Text());
        lonA = DmsToSeconds(ui->me_LA->Text());
    }
    if (b) {
        latB = DmsToSeconds(ui->me_FB->Text());
        lonB = DmsToSeconds(ui->me_LB->Text());
    }
    // The library's refusal keeps its own words and gains the window's: which
    // point and which coordinate, in Russian.
    const auto addLine = [&](double lon1, double lat1, double lon2, double lat2,
                             std::vector<RequestedPoint> points) {
        try {
            OrvikAddLine(lon1, lat1, lon2, lat2);
        } catch (const std::invalid_argument& refusal) {
            const QStringList where = OutOfRange(points);
            if (where.isEmpty())
                throw;
            throw std::invalid_argument(std::string(refusal.what()) + "\n" +
                                        where.join(u'\n').toStdString());
        }
        requests_.push_back({lon1, lat1, lon2, lat2, ui->rg->ItemIndex()});
    };
    const QString nameA = QStringLiteral("А"), nameB = QStringLiteral("В");
    if (a && b)
        addLine(lonA, latA, lonB, latB, {{nameA, latA, lonA}, {nameB, latB, lonB}});
    else if (a)
        addLine(lonA, latA, lonA, latA, {{nameA, latA, lonA}});
    else if (b)
        addLine(lonB, latB, lonB, latB, {{nameB, latB, lonB}});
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
