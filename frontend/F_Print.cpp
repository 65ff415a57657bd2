#include "F_Print.h"

#include <QDir>
#include <QKeyEvent>
#include <QSaveFile>

#include "ListFile.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/LastFolder.h"
#include "platform/TListBox.h"
#include "ui_F_Print.h"

TFormPrint* FormPrint = nullptr;

TFormPrint::~TFormPrint() = default;

TFormPrint::TFormPrint(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormPrint>()) {
    LoadResources();
    ui->setupUi(this);
    setFont(FormFont());
    FitCaptions(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(267, 318);

    connect(ui->cb_1000, &QCheckBox::toggled, this, Command(this, &TFormPrint::cb_1000Click));
    connect(ui->cb_500, &QCheckBox::toggled, this, Command(this, &TFormPrint::cb_500Click));
    connect(ui->cb_200, &QCheckBox::toggled, this, Command(this, &TFormPrint::cb_200Click));
    connect(ui->cb_100, &QCheckBox::toggled, this, Command(this, &TFormPrint::cb_100Click));
    connect(ui->cb_50, &QCheckBox::toggled, this, Command(this, &TFormPrint::cb_50Click));
    connect(ui->cb_25, &QCheckBox::toggled, this, Command(this, &TFormPrint::cb_25Click));
    connect(ui->cb_10, &QCheckBox::toggled, this, Command(this, &TFormPrint::cb_10Click));
    connect(ui->cb_Title, &QCheckBox::toggled, this, Command(this, &TFormPrint::cb_TitleClick));
    connect(ui->bb_File, &QPushButton::clicked, this, Command(this, &TFormPrint::bb_FileClick));
    connect(ui->bb_Close, &QPushButton::clicked, this, Command(this, &TFormPrint::bb_CloseClick));
}

void TFormPrint::ShowFor(TListBox* list1000, TListBox* list500, TListBox* list200,
                         TListBox* list100, TListBox* list50, TListBox* list25, TListBox* list10) {
    src_1000 = list1000;
    src_500 = list500;
    src_200 = list200;
    src_100 = list100;
    src_50 = list50;
    src_25 = list25;
    src_10 = list10;
    BuildList();
    exec();
}

void TFormPrint::BuildList() {
    // The ticks and the main window's lists in the order of the scale table.
    const QCheckBox* const ticks[] = {ui->cb_1000, ui->cb_500, ui->cb_200, ui->cb_100,
                                      ui->cb_50,   ui->cb_25,  ui->cb_10};
    const TListBox* const sources[] = {src_1000, src_500, src_200, src_100, src_50, src_25, src_10};
    sheetpick::ScaleSet chosen{0};
    for (int scale = 0; scale < static_cast<int>(std::size(ticks)); ++scale)
        if (ticks[scale]->isChecked())
            chosen.Bits |= static_cast<uint8_t>(1u << scale);

    TListBox& list = *ui->lb_Spisok;
    list.Clear();
    for (const sheetpick::ListLine& line :
         sheetpick::ComposedListLayout(chosen, ui->cb_Title->isChecked())) {
        if (line.NamesOf < 0) {
            const QByteArray text(line.Text.data(), static_cast<qsizetype>(line.Text.size()));
            list.AddBytes(text, QString::fromLatin1(text));
            continue;
        }
        if (const TListBox* source = sources[line.NamesOf])
            for (int i = 0; i < source->Count(); ++i)
                list.AddBytes(source->Bytes(i), source->Text(i));
    }
}

void TFormPrint::cb_1000Click() {
    BuildList();
}
void TFormPrint::cb_500Click() {
    BuildList();
}
void TFormPrint::cb_200Click() {
    BuildList();
}
void TFormPrint::cb_100Click() {
    BuildList();
}
void TFormPrint::cb_50Click() {
    BuildList();
}
void TFormPrint::cb_25Click() {
    BuildList();
}
void TFormPrint::cb_10Click() {
    BuildList();
}
void TFormPrint::cb_TitleClick() {
    BuildList();
}

void TFormPrint::bb_FileClick() {
    SaveDialog1.InitialDir = LastFolder();
    SaveDialog1.FileName = QStringLiteral("Подборка номенклатур %1.txt").arg(DateForFileName());
    if (!SaveDialog1.Execute())
        return;
    const QString& name = SaveDialog1.FileName;

    QByteArray text;
    for (int i = 0; i < ui->lb_Spisok->Count(); ++i)
        text += ui->lb_Spisok->Bytes(i) +
                QByteArray(sheetpick::ListFileLineEnd.data(),
                           static_cast<qsizetype>(sheetpick::ListFileLineEnd.size()));

    // Written beside the old file and put in its place only when complete.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file %1")
                                .arg(QDir::toNativeSeparators(name))
                                .toStdString());
    // A write that stops short must be seen before commit(), which would put
    // the shortened file in place of the old one.
    if (file.write(text) != text.size() || !file.flush() || file.error() != QFileDevice::NoError ||
        !file.commit())
        throw EWriteError("Stream write error");
    RememberFolderOf(name);
}

void TFormPrint::bb_CloseClick() {
    close();
}

void TFormPrint::keyPressEvent(QKeyEvent* event) {
    // A dialog closes on Esc; this window does not.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormPrint::showEvent(QShowEvent* event) {
    // Centred the first time; later it comes back where it was left.
    if (!placed_) {
        placed_ = true;
        MoveOntoScreen(this);
    }
    QDialog::showEvent(event);
}
