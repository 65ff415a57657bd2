#pragma once
// The sheet diagram: the sheets that the core's choice takes for the main
// window's requests at one scale, as the classic index of adjacent sheets,
// with the ring of sheets around them, the requested points and segments as
// the choice traced them, and a graticule. A window of its own beside the
// main window (not modal); it reads the main window's requests afresh
// whenever Refresh() is called.
//
// The map window: besides the main window's requests, it opens vector files
// (through geo/) and takes shapes drawn on the map (a box, a polygon, a
// route), and the core's choice takes the sheets of all of them at any of
// the nine scales, one by one or as issued. A sheet is found by its name and
// described (corners in degrees and Gauss-Krüger, neighbours, parent,
// children); a click on a sheet describes it and copies the description; the
// list of chosen sheets and the map select together. Under the sheets: the
// countries of Natural Earth, and on request a web map's tiles
// (map/TileLayer.h).
//
// Commands: choose the scale, fit everything into the view, export as PNG,
// SVG or PDF (title with the scale and the date, and a legend), print. The
// export and print-to-file dialogs open in the last folder a file was saved
// in, with SuggestedFileName().

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "diagram/SheetDiagram.h"
#include "diagram/TracedPath.h"
#include "map/MapInput.h"

namespace Ui {
class F_Diagram;
}

class DiagramView;
namespace map {
class TileLayer;
}
class QPagedPaintDevice;
class QToolButton;
class QPainter;
class QPrinter;

class F_Diagram : public QWidget {
    Q_OBJECT

public:
    explicit F_Diagram(QWidget* parent = nullptr);
    ~F_Diagram() override;

    // The main window's accepted requests since the last clearing (not
    // owned), and whether it shows a choice now: after a refused request its
    // lists are empty, and so is the diagram.
    void SetSources(const std::vector<diagram::TracedRequest>* requests,
                    std::function<bool()> shown);
    // Reads the requests afresh and draws them; fits the view when what is
    // drawn has changed.
    void Refresh();

    // 0 = 1:1 000 000 ... 6 = 1:10 000 ... 8 = 1:2 000.
    int Scale() const;
    void SetScale(int scale);

    // The files' features and the drawn shapes, in the order added.
    const std::vector<map::MapInput>& Inputs() const { return inputs_; }
    // Adds a drawn shape (or any input); throws std::runtime_error (in
    // Russian), adding nothing, for one the choice refuses.
    void AddInput(map::MapInput input);
    // Reads a saved selection's inputs, or every feature of any other vector
    // file; throws std::runtime_error (in
    // Russian) for a file that cannot be read.
    void OpenFile(const QString& fileName);
    // The same, read away from the window with a progress box and a cancel
    // after a moment; false when the user cancelled it (nothing added).
    bool OpenFileWithProgress(const QString& fileName);
    void ClearInputs();
    // The files opened lately, the last first (kept in QSettings).
    QStringList RecentFiles() const;
    // Takes back the last shape drawn or file opened (Ctrl+Z).
    void RemoveLastInput();
    // The chosen sheets' names, a line each, on the clipboard.
    void CopyList();
    // Writes the chosen sheets of the shown scale and the inputs
    // (map/SelectionFile.h); throws std::runtime_error (in Russian).
    void SaveSelection(const QString& fileName);
    // Finds the sheet named `name` (any spelling the core reads): shows its
    // scale, centres on it and describes it; throws std::runtime_error (in
    // Russian) for a name the core does not read.
    void FindSheet(const QString& name);
    // Selects chosen sheet `index` in the list and on the map, describes it.
    void SelectSheet(int index);
    int SelectedSheet() const;
    // The description shown beside the map (and copied on a click).
    QString Info() const;
    // The status line: the drawing's counts, then the notes of the files and
    // of the web map, and the last command's word.
    QString Status() const;
    diagram::DisplayOptions Options() const;

    // The web map under the sheets: on or off, from the address set (kept
    // in QSettings). SetTileUrl throws std::runtime_error (in Russian) for
    // an address other than http or https with {z}, {x} and {y}.
    void SetTilesShown(bool shown);
    void SetTileUrl(const QString& urlTemplate);
    map::TileLayer& Tiles() { return *tiles_; }

    diagram::SheetDiagram& Diagram() { return diagram_; }
    DiagramView* View() const;

    // Writes the diagram, whole, with its title and legend. The format
    // follows the suffix for Export; throws std::runtime_error (in Russian)
    // when the file cannot be written.
    void Export(const QString& fileName);
    void ExportPng(const QString& fileName);
    void ExportSvg(const QString& fileName);
    void ExportPdf(const QString& fileName);
    // Prints on the printer's page (the printer chosen, the page begun).
    void PrintOn(QPrinter& printer);

    // Title, map and legend inside `page`, in pixels of 1/96 inch. Says
    // whether every chosen sheet's name found room on the map.
    bool Render(QPainter& painter, const QRectF& page);
    // The map's page and, when the map cannot hold every name, pages of the
    // chosen sheets' names after it: a name is never left out.
    void RenderPages(QPainter& painter, QPagedPaintDevice& device, const QRectF& page);
    // The chosen sheets' names in columns on `page`, from name `first`;
    // gives the first name that did not fit.
    size_t DrawNameList(QPainter& painter, const QRectF& page, size_t first) const;
    // The title: "Схема листов 1 : 100 000, 15.12.2026".
    QString Title() const;
    // The name suggested for a file of it: "Схема листов 1-100000 2026-12-15".
    QString SuggestedFileName() const;

    void cb_ScaleChange();
    void bb_FitClick();
    void bb_ExportClick();
    void bb_PrintClick();
    void bb_CloseClick();
    void bb_OpenClick();
    void bb_SaveClick();
    void bb_FindClick();
    void bb_ClearInputsClick();
    void le_TileUrlDone();
    // A click on the map with the Look tool: the chosen sheet there.
    void MapClicked(QPointF at);

protected:
    // The first time: where it was last (QSettings), no larger than the
    // screen's free area, and on it.
    void showEvent(QShowEvent* event) override;
    // Keeps the window's place and the last name looked for (QSettings).
    void hideEvent(QHideEvent* event) override;
    // Vector files dropped on the window are opened as with "Открыть…".
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Draw(bool fit);
    void ShowStatus(const QString& word = {});
    void FillRecentMenu();
    // A file read and checked, away from the window.
    struct OpenedFile {
        std::vector<map::MapInput> Inputs;
        QStringList Problems, Notes;
    };
    static OpenedFile ReadAndCheck(const QString& fileName, const std::atomic<bool>* cancelled);
    void TakeFile(const QString& fileName, OpenedFile read);
    // Why the sheets of the scale shown are not drawn, and the ways out.
    QString TooManySheetsNote() const;
    // The requests to draw: none while the main window shows no choice.
    std::vector<diagram::TracedRequest> Requests() const;
    void FitLabelsToView();
    // Where a page's title, map and legend go, and how the scene lies on the map.
    struct MapFrame {
        QRectF Title, Map, Legend, Source;
        QTransform SceneToDevice;
    };
    MapFrame FrameOf(const QRectF& page) const;
    // Whether every chosen sheet's name fits on the map of `page`.
    bool NamesFitOn(const QRectF& page);
    // The height of the names listed in columns across `width` pixels.
    double NameListHeight(double width) const;
    // Pixels of a picture that shows every chosen sheet's label, if it can.
    QSizeF PictureMapSize() const;
    QSizeF PictureSize() const;  // with the title, the legend and the margins

    std::unique_ptr<Ui::F_Diagram> ui;
    map::TileLayer* tiles_;  // a child of the window
    QToolButton* recent_;    // "Недавние", a child of the window
    QString status_;         // the drawing's counts, for the status line
    QString tilesNote_;      // why the web map is not drawn, for the status line
    QString filesNote_;      // what the last file left out, for the status line
    diagram::SheetDiagram diagram_;
    const std::vector<diagram::TracedRequest>* requests_ = nullptr;
    std::function<bool()> shown_;
    std::vector<diagram::TracedRequest> shownRequests_;
    int shownScale_ = -1;
    std::vector<map::MapInput> inputs_;
    int inputsRevision_ = 0, shownRevision_ = -1;
    diagram::DisplayOptions shownOptions_;
    std::optional<sheetpick::IssuedSheet> found_;  // outlined until the scale changes
    bool scaleChosenByUser_ = false;
    bool refreshing_ = false;
    bool placed_ = false;
};
