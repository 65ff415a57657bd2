#include "map/SelectionFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <stdexcept>

#include "CodePage.h"
#include "Crs.h"
#include "FeatureReader.h"
#include "IssuedSheets.h"
#include "ListFile.h"
#include "SheetGrid.h"
#include "SheetLayerWriter.h"
#include "SheetOutline.h"
#include "map/SheetFinder.h"

namespace map {

namespace {

constexpr const char* InputLayer = "input";

[[noreturn]] void CannotWrite(const QString& path, const QString& why) {
    throw std::runtime_error(QStringLiteral("Не удалось записать файл \"%1\": %2")
                                 .arg(QFileInfo(path).fileName(), why)
                                 .toStdString());
}

void SaveList(const QString& path, int scale, std::span<const sheetpick::IssuedSheet> sheets,
              bool southMark) {
    const sheetpick::ScaleSet scales{static_cast<uint16_t>(1u << scale)};
    const std::vector<std::string> names = sheetpick::WrittenNames(sheets, southMark);
    const std::string text =
        sheetpick::ListFileText(sheetpick::ComposedList(scales, true, [&](int) { return names; }));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        CannotWrite(path, file.errorString());
}

}  // namespace

void SaveSelection(const QString& path, int scale, std::span<const sheetpick::IssuedSheet> sheets,
                   bool southMark, const std::vector<MapInput>& inputs) {
    if (QFileInfo(path).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0)
        return SaveList(path, scale, sheets, southMark);
    std::vector<sheetpick::SheetRecord> records;
    for (const auto& sheet : sheets)
        records.push_back(sheetpick::RecordOf(sheet, southMark));
    std::vector<sheetpick::geo::InputRecord> inputRecords;
    for (const auto& input : inputs)
        inputRecords.push_back({input, {"", InputLayer, input.Title.toStdString(), 0}});
    const std::string fileName = path.toStdString();
    if (sheetpick::geo::DriverForName(fileName).empty())
        CannotWrite(path, QStringLiteral(
                              "неизвестный формат; выберите .gpkg, .geojson, .csv, .shp или .txt"));
    try {
        sheetpick::geo::WriteOptions options;
        options.Path = fileName;
        options.SheetCrs = sheetpick::geo::DefaultSheetCrs;
        sheetpick::geo::WriteSheetLayers(options, records, inputRecords);
    } catch (const std::exception& e) {
        CannotWrite(path, QString::fromStdString(e.what()));
    }
}

namespace {

// The sheets of a list file (code page 1251, as --export and "Сохранить…"
// write it), each as an area of its outline: the sheets it chooses at its own
// scale are the sheets of the list. Lines that hold no name (the scales'
// titles, "end") are passed over.
std::vector<MapInput> ReopenList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                                     .arg(QFileInfo(path).fileName(), file.errorString())
                                     .toStdString());
    std::vector<MapInput> inputs;
    const QByteArray text = file.readAll();
    for (const QByteArray& line : text.split('\n')) {
        const std::string cp1251 = line.trimmed().toStdString();
        for (const std::string_view name : sheetpick::SheetNamesOnLine(cp1251)) {
            sheetpick::IssuedSheet sheet;
            try {
                sheet = sheetpick::ParseIssued(std::string(name));
            } catch (const std::exception&) {
                continue;
            }
            const sheetpick::SheetEdges e = sheetpick::DrawnBounds(sheet);  // cut at the poles
            sheetpick::AreaPolygon outline;
            outline.Outer = {
                {e.South, e.West}, {e.South, e.East}, {e.North, e.East}, {e.North, e.West}};
            inputs.push_back({{{}, {}, {outline}}, WrittenName(sheet, true)});
        }
    }
    return inputs;
}

}  // namespace

std::vector<MapInput> ReopenSelection(const QString& path) {
    const QFileInfo info(path);
    if (info.suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0) {
        std::vector<MapInput> inputs = ReopenList(path);
        if (inputs.empty())
            throw std::runtime_error(QStringLiteral("В файле \"%1\" нет номенклатур листов")
                                         .arg(info.fileName())
                                         .toStdString());
        return inputs;
    }
    // One-layer formats keep the inputs in a file of their own beside the sheets.
    const QString beside =
        info.dir().filePath(info.completeBaseName() + QStringLiteral("_input.") + info.suffix());
    const bool separate = QFileInfo::exists(beside);
    sheetpick::geo::ReadOptions options;
    if (!separate)
        options.Layers = {InputLayer};
    std::unique_ptr<sheetpick::geo::FeatureSource> source;
    try {
        source =
            sheetpick::geo::FeatureSource::Open((separate ? beside : path).toStdString(), options);
    } catch (const std::exception& e) {
        throw std::runtime_error(QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                                     .arg(info.fileName(), QString::fromStdString(e.what()))
                                     .toStdString());
    }
    std::vector<MapInput> inputs;
    if (source)
        source->ForEach([&](const sheetpick::geo::Feature& f) {
            if (f.Error.empty() && (!f.Points.empty() || !f.Routes.empty() || !f.Areas.empty()))
                inputs.push_back({f, QString::fromStdString(f.Id)});
        });
    if (inputs.empty())
        throw std::runtime_error(QStringLiteral("В файле \"%1\" нет сохранённой подборки")
                                     .arg(info.fileName())
                                     .toStdString());
    return inputs;
}

}  // namespace map
