#include "SheetLayerWriter.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <fcntl.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "CheckedFiles.h"
#include "LayerGeometry.h"
#include "QuietGdal.h"

namespace sheetpick::geo {

namespace fs = std::filesystem;

namespace {

constexpr double SecondsPerDegree = ArcSecondsPerDegree;
constexpr int FeaturesATransaction = 20'000;
// How often the writes are checked on the way, to stop soon on a full disk.
constexpr int FeaturesAWriteCheck = 1'000;

// The path GDAL writes a file of `driver` by: through the checking file
// system (CheckedFiles.h), as many drivers ignore a write that failed; SQLite
// (GeoPackage) reports its own, and needs its files by their own names.
std::string GdalPath(const fs::path& path, GDALDriver* driver) {
    const std::string name = driver->GetDescription();
    return name == "GPKG" || name == "SQLite" ? path.string() : CheckedPath(path);
}

struct DatasetCloser {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

struct FeatureDeleter {
    void operator()(OGRFeature* f) const { OGRFeature::DestroyFeature(f); }
};
using Feature = std::unique_ptr<OGRFeature, FeatureDeleter>;

struct FieldSpec {
    std::string_view Name, ShortName;
    OGRFieldType Type;
};

OGRFieldType OgrType(FieldKind kind) {
    switch (kind) {
        case FieldKind::Integer:
            return OFTInteger64;
        case FieldKind::Boolean:
            return OFTInteger;  // with the boolean subtype
        case FieldKind::Degrees:
            return OFTReal;
        case FieldKind::Text:
            break;
    }
    return OFTString;
}

// The record's fields (SheetRecord.h), in its order; the input's are its last four.
const std::vector<FieldSpec>& SheetFieldSpecs() {
    static const std::vector<FieldSpec> specs = [] {
        std::vector<FieldSpec> list;
        for (const RecordField& f : SheetFields)
            list.push_back({f.Name, f.ShortName, OgrType(f.Kind)});
        // The denominator fits 32 bits: an integer where a format has no wider one.
        list[DenominatorField].Type = OFTInteger;
        return list;
    }();
    return specs;
}

std::span<const FieldSpec> InputFieldSpecs() {
    return std::span(SheetFieldSpecs()).subspan(FileField, InputFieldCount);
}

// File, layer, id and line; no line where there is none.
void SetSourceFields(OGRFeature& f, std::span<const int> at, const InputSource& source) {
    f.SetField(at[0], source.File.c_str());
    f.SetField(at[1], source.Layer.c_str());
    f.SetField(at[2], source.Id.c_str());
    if (source.Line > 0)
        f.SetField(at[3], static_cast<GIntBig>(source.Line));
}

// A record's edges in arc-seconds, as drawn.
SheetEdges Edges(const SheetRecord& r) {
    return {r.South * SecondsPerDegree, r.West * SecondsPerDegree, r.North * SecondsPerDegree,
            r.East * SecondsPerDegree};
}

// Where the layers go: the file a path names once its symbolic links are
// followed, and what is there now.
struct Target {
    enum Kind { Nothing, Regular, Folder, Special } What = Nothing;
    fs::path Real;
    mode_t Mode = 0;
};

Target Resolve(const std::string& path) {
    fs::path here = fs::absolute(path);
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st;
        if (::lstat(here.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            // A link to a pipe, socket or device (/dev/stdout, /proc/self/fd/1)
            // is written through as it is: what it names is no path.
            struct stat through;
            if (::stat(here.c_str(), &through) == 0 && !S_ISREG(through.st_mode) &&
                !S_ISDIR(through.st_mode)) {
                Target t;
                t.Real = here.lexically_normal();
                t.Mode = through.st_mode & 07777;
                t.What = Target::Special;
                return t;
            }
            const fs::path to = fs::read_symlink(here);
            here = to.is_absolute() ? to : here.parent_path() / to;
            continue;
        }
        Target t;
        t.Real = here.lexically_normal();
        if (::stat(here.c_str(), &st) != 0)
            return t;
        t.Mode = st.st_mode & 07777;
        t.What = S_ISREG(st.st_mode)   ? Target::Regular
                 : S_ISDIR(st.st_mode) ? Target::Folder
                                       : Target::Special;
        return t;
    }
    throw GeoError("a loop of symbolic links");
}

// Copies a finished file into a device or FIFO, in place.
void CopyInto(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    int out;
    do
        out = ::open(to.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    while (out < 0 && errno == EINTR);
    if (in < 0 || out < 0) {
        const int error = errno;
        if (in >= 0)
            ::close(in);
        throw GeoError(std::string("cannot open it: ") + std::strerror(error));
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                const int error = errno;
                ::close(in);
                ::close(out);
                throw GeoError(std::string("cannot write it: ") + std::strerror(error));
            }
            done += put;
        }
    }
    ::close(in);
    if (::close(out) != 0)
        throw GeoError(std::string("cannot write it: ") + std::strerror(errno));
}

// The signals that end a run held back while it lives.
class HeldSignals {
public:
    HeldSignals() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &Before);
    }
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &Before, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t Before;
};

// An open descriptor of the file at `path`, locked for this process alone
// (waiting for another that holds it); the file it locks is the one at the
// path when the lock is taken, not one another append has since put there.
int LockForAppend(const fs::path& path) {
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw GeoError(std::string("cannot open it to add to: ") + std::strerror(errno));
        int locked;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        struct stat held, there;
        if (locked == 0 && ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &there) == 0 &&
            held.st_dev == there.st_dev && held.st_ino == there.st_ino)
            return fd;
        const int error = errno;
        ::close(fd);
        if (locked != 0)
            throw GeoError(std::string("cannot lock it to add to: ") + std::strerror(error));
    }
}

// The KML file inside a KMZ, as Google Earth names it.
constexpr const char* KmzDocument = "doc.kml";

// Writes `zip` holding `file` alone, deflated, under KmzDocument.
void Zip(const fs::path& file, const fs::path& zip) {
    VSILFILE* in = VSIFOpenL(file.c_str(), "rb");
    if (!in)
        throw GeoError("cannot read " + file.string() + " back to zip it");
    void* out = CPLCreateZip(CheckedPath(zip).c_str(), nullptr);
    bool written = out && CPLCreateFileInZip(out, KmzDocument, nullptr) == CE_None;
    std::vector<char> block(1 << 20);
    while (written) {
        const size_t got = VSIFReadL(block.data(), 1, block.size(), in);
        if (got == 0)
            break;
        written = CPLWriteFileInZip(out, block.data(), static_cast<int>(got)) == CE_None;
    }
    VSIFCloseL(in);
    if (out) {
        written = CPLCloseFileInZip(out) == CE_None && written;
        written = CPLCloseZip(out) == CE_None && written;
    }
    if (!written)
        throw GeoError("zipping the KML failed" + GdalSays());
}

// Moves every file of the finished folder over its namesake in `to`; a
// folder (a .gdb) is swapped in, the earlier one left in `from` to go with it.
void MoveInto(const fs::path& from, const fs::path& to) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(from))
        entries.push_back(entry.path());
    for (const fs::path& entry : entries) {
        const fs::path there = to / entry.filename();
        std::error_code error;
        if (fs::is_directory(entry) && fs::is_directory(there))
            fs::rename(there, from / (".earlier-" + entry.filename().string()), error);
        if (!error)
            fs::rename(entry, there, error);
        if (error)
            throw GeoError("cannot put " + there.string() + " in place: " + error.message());
    }
}

}  // namespace

struct SheetLayerWriter::State {
    WriteOptions Options;
    LayerFormat Format;
    Target Where;
    fs::path Scratch, Main;  // the folder written in, and the main file in it
    std::optional<LayerGeometry> Geometry;
    Dataset Data;  // the main dataset; for GPX the spool of sheets
    OGRLayer* Sheets = nullptr;
    std::vector<int> SheetIndex;  // of SheetFields in the layer
    std::vector<InputRecord> Inputs;
    // The GeoPackage appended to, locked (flock) from its copy until the
    // copy is in its place, so that appends at once wait for each other.
    int Locked = -1;
    // A .kmz written as KML by the KML driver (LIBKML takes longer for each
    // feature the more it has written), zipped into place at the end.
    bool Zipped = false;
    int InTransaction = 0;  // features since the transaction began; -1: none
    int SinceCheck = 0;     // features since the writes were last checked

    std::string SheetsName() const {
        return Options.LayerName.empty() ? "sheets" : Options.LayerName;
    }
    std::string InputName() const {
        return Options.LayerName.empty() ? "input" : Options.LayerName + "_input";
    }

    Dataset Create(const fs::path& path, GDALDriver* driver,
                   std::vector<const char*> options = {}) {
        options.push_back(nullptr);
        Dataset d(driver->Create(GdalPath(path, driver).c_str(), 0, 0, 0, GDT_Unknown,
                                 const_cast<char**>(options.data())));
        if (!d)
            throw GeoError("cannot create it" + GdalSays());
        return d;
    }

    // The layer `name` of `d`, made with `fields` (or, when appending, the
    // one there, given the fields it lacks); the index of each field.
    OGRLayer& Layer(GDALDataset& d, const std::string& name, OGRwkbGeometryType type,
                    std::span<const FieldSpec> fields, std::vector<int>& index) {
        OGRLayer* layer = Options.Append ? d.GetLayerByName(name.c_str()) : nullptr;
        if (layer) {
            const OGRSpatialReference* srs = layer->GetSpatialRef();
            if (Format.Geometry && (!srs || !srs->IsSame(&Geometry->OutSrs())))
                throw GeoError("its layer " + name + " is in another CRS than the one written (" +
                               std::string(Geometry->OutSrs().GetName()) + ")");
        } else {
            std::vector<const char*> options;
            for (const std::string& option : Format.LayerOptions)
                options.push_back(option.c_str());
            options.push_back(nullptr);
            layer =
                d.CreateLayer(name.c_str(), Format.Geometry ? &Geometry->OutSrs() : nullptr,
                              Format.Geometry ? type : wkbNone, const_cast<char**>(options.data()));
            if (!layer)
                throw GeoError("cannot create layer " + name + GdalSays());
        }
        index.clear();
        for (const FieldSpec& spec : fields) {
            const std::string fieldName(Format.ShortFieldNames ? spec.ShortName : spec.Name);
            int at = layer->GetLayerDefn()->GetFieldIndex(fieldName.c_str());
            if (at < 0) {
                const bool wide = spec.Type == OFTInteger64 && !Format.Integer64;
                OGRFieldDefn field(fieldName.c_str(), wide ? OFTReal : spec.Type);
                if (spec.Type == OFTInteger && &spec == &SheetFieldSpecs()[SouthernField])
                    field.SetSubType(OFSTBoolean);
                if (layer->CreateField(&field) != OGRERR_NONE)
                    throw GeoError("cannot add field " + fieldName + " to layer " + name +
                                   GdalSays());
                // The field just added, however a driver named it.
                at = layer->GetLayerDefn()->GetFieldCount() - 1;
            }
            index.push_back(at);
        }
        return *layer;
    }

    void Put(OGRLayer& layer, OGRFeature& feature) {
        if (layer.CreateFeature(&feature) != OGRERR_NONE)
            throw GeoError(std::string("cannot write a feature to layer ") + layer.GetName() +
                           GdalSays());
        if (InTransaction >= 0 && ++InTransaction >= FeaturesATransaction) {
            Data->CommitTransaction();
            Data->StartTransaction();
            InTransaction = 0;
        }
        if (++SinceCheck >= FeaturesAWriteCheck) {
            CheckWrites();
            SinceCheck = 0;
        }
    }

    // Throws GeoError when a write, flush or close of a file in the folder
    // failed (a full disk, a file size limit).
    void CheckWrites() {
        const std::string failure = TakeWriteFailure(Scratch);
        if (!failure.empty())
            throw GeoError("cannot write " + failure);
    }

    void WriteInputs();
    void WriteGpx();
    // Closes what is open and removes the folder written in.
    void Cleanup() {
        if (Locked >= 0)
            ::close(Locked);  // releases the lock
        Locked = -1;
        if (Scratch.empty())
            return;
        {
            QuietGdal quiet;
            Data.reset();
        }
        TakeWriteFailure(Scratch);  // forgotten with the folder
        std::error_code ignored;
        fs::remove_all(Scratch, ignored);
        if (Options.Scratch)
            Options.Scratch(Scratch.string(), false);
        Scratch.clear();
    }
};

namespace {

// The format of `options`, checked against the other options: the driver,
// --append, --encoding and --to.
LayerFormat CheckedFormat(const WriteOptions& options) {
    const std::string driverName =
        options.Driver.empty() ? DriverForName(options.Path) : options.Driver;
    if (driverName.empty())
        throw GeoError("no GIS format is known for this file name");
    LayerFormat format = FormatOf(driverName, options.Encoding);
    if (options.Append && !format.Appends)
        throw GeoError("--append adds to GeoPackages only, not to " + format.Driver);
    if (format.Wgs84Only && !options.ToCrs.empty() &&
        ResolveCrs(options.ToCrs) != ResolveCrs(Wgs84))
        throw GeoError(format.Driver + " is always in WGS 84; leave out --to or " +
                       "choose another format");
    return format;
}

}  // namespace

void CheckWriteOptions(const WriteOptions& options) {
    try {
        CheckedFormat(options);
    } catch (const GeoError& e) {
        throw GeoError("--output-file " + options.Path + ": " + e.what());
    }
}

SheetLayerWriter::SheetLayerWriter(WriteOptions options) : state_(std::make_unique<State>()) {
    GDALAllRegister();
    State& s = *state_;
    s.Options = std::move(options);
    const std::string& path = s.Options.Path;
    try {
        s.Format = CheckedFormat(s.Options);
        s.Where = Resolve(path);
        const bool gdb = s.Format.Driver == "OpenFileGDB" || s.Format.Driver == "FileGDB";
        if (s.Where.What == Target::Folder && !gdb)
            throw GeoError("it is a folder");
        if (s.Where.What == Target::Special && (!s.Format.OneFile || s.Options.Append))
            throw GeoError(
                "it is a device or FIFO, written in place, and " + s.Format.Driver +
                (s.Options.Append ? " cannot be added to there" : " writes more than one file") +
                ": write a regular file, or a one-file format such as GPKG");

        const std::string sheetWkt = ResolveSheetCrs(s.Options.SheetCrs);
        std::string outWkt = s.Options.ToCrs.empty() ? sheetWkt : ResolveCrs(s.Options.ToCrs);
        if (s.Format.Wgs84Only)
            outWkt = ResolveCrs(Wgs84);
        s.Geometry.emplace(sheetWkt, outWkt);

        // A fresh folder beside the real target, named without the target's
        // extension: GDAL would take "/x/.a.xlsx.1/a.xlsx" for a file inside
        // the archive ".a.xlsx".
        std::string hidden = ".";
        hidden += s.Where.Real.filename().string();
        hidden += ".XXXXXX";
        std::replace(hidden.begin() + 1, hidden.end() - 7, '.', '_');
        // Written to a device, FIFO or pipe, the layers are made in the
        // temporary folder, which /dev or /proc/self/fd are not.
        const fs::path beside = s.Where.What == Target::Special ? fs::temp_directory_path()
                                                                : s.Where.Real.parent_path();
        std::string pattern = (beside / hidden).string();
        {
            // Made and handed over for removal with the ending signals held,
            // so that one arriving between the two cannot leave the folder.
            const HeldSignals held;
            if (!::mkdtemp(pattern.data()))
                throw GeoError(std::string("cannot write beside it: ") + std::strerror(errno));
            s.Scratch = pattern;
            if (s.Options.Scratch)
                s.Options.Scratch(s.Scratch.string(), true);
        }
        s.Main = s.Scratch / s.Where.Real.filename();

        QuietGdal quiet;
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(s.Format.Driver.c_str());
        if (s.Format.Gpx) {  // the sheets wait in a spool: GPX wants waypoints first
            s.Data =
                s.Create(s.Scratch / "spool.gpkg", GetGDALDriverManager()->GetDriverByName("GPKG"));
        } else if (s.Options.Append && s.Where.What == Target::Regular) {
            s.Locked = LockForAppend(s.Where.Real);
            std::error_code error;
            fs::copy_file(s.Where.Real, s.Main, error);
            if (error)
                throw GeoError("cannot copy it to add to: " + error.message());
            const char* const drivers[] = {"GPKG", nullptr};
            s.Data.reset(GDALDataset::Open(s.Main.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers,
                                           nullptr, nullptr));
            if (!s.Data)
                throw GeoError("it is no GeoPackage to add to" + GdalSays());
        } else if (s.Format.Driver == "LIBKML" && EQUAL(s.Main.extension().c_str(), ".kmz")) {
            s.Zipped = true;
            s.Data =
                s.Create(s.Scratch / KmzDocument, GetGDALDriverManager()->GetDriverByName("KML"));
        } else {
            s.Data = s.Create(s.Main, driver);
        }
        s.Sheets = s.Format.Dxf ? &s.Layer(*s.Data, "entities", wkbUnknown, {}, s.SheetIndex)
                                : &s.Layer(*s.Data, s.SheetsName(), wkbPolygon, SheetFieldSpecs(),
                                           s.SheetIndex);
        if (s.Format.Transactions || s.Format.Gpx)
            s.InTransaction = s.Data->StartTransaction() == OGRERR_NONE ? 0 : -1;
        else
            s.InTransaction = -1;
    } catch (const std::exception& e) {  // GeoError, std::filesystem
        s.Cleanup();
        throw GeoError(path + ": " + e.what());
    }
}

SheetLayerWriter::~SheetLayerWriter() {
    state_->Cleanup();
}

void SheetLayerWriter::Add(const SheetRecord& r) {
    State& s = *state_;
    QuietGdal quiet;
    try {
        OGRLayer& layer = *s.Sheets;
        Feature f(OGRFeature::CreateFeature(layer.GetLayerDefn()));
        if (s.Format.Dxf) {
            // Outlines, each named by a label at its middle: DXF holds no fields.
            f->SetField("Layer", s.SheetsName().c_str());
            auto outline = std::make_unique<OGRLineString>();
            outline->addSubLineString(s.Geometry->Outline(Edges(r))->getExteriorRing());
            f->SetGeometryDirectly(outline.release());
            s.Put(layer, *f);
            Feature label(OGRFeature::CreateFeature(layer.GetLayerDefn()));
            label->SetField("Layer", s.SheetsName().c_str());
            label->SetField("Text", r.Name.c_str());
            label->SetStyleString(("LABEL(f:\"Arial\",t:\"" + r.Name + "\",p:5)").c_str());
            label->SetGeometryDirectly(s.Geometry
                                           ->Point((r.South + r.North) / 2 * SecondsPerDegree,
                                                   (r.West + r.East) / 2 * SecondsPerDegree)
                                           .release());
            s.Put(layer, *label);
            return;
        }
        const std::vector<int>& at = s.SheetIndex;
        f->SetField(at[NameField], r.Name.c_str());
        f->SetField(at[ScaleField], r.ScaleText().c_str());
        f->SetField(at[DenominatorField], r.Denominator());
        f->SetField(at[SouthernField], r.Southern ? 1 : 0);
        f->SetField(at[SouthField], r.South);
        f->SetField(at[WestField], r.West);
        f->SetField(at[NorthField], r.North);
        f->SetField(at[EastField], r.East);
        SetSourceFields(*f, std::span(at).subspan(FileField), r.Source);
        if (s.Format.Geometry)
            f->SetGeometryDirectly(s.Geometry->Outline(Edges(r)).release());
        s.Put(layer, *f);
    } catch (const GeoError& e) {
        throw GeoError(s.Options.Path + ": " + e.what());
    }
}

void SheetLayerWriter::Add(InputRecord input) {
    state_->Inputs.push_back(std::move(input));
}

std::vector<Notice> SheetLayerWriter::TakeNotices() {
    return state_->Geometry->TakeNotices();
}

namespace {

void SetInputFields(OGRFeature& f, const std::vector<int>& at, const InputRecord& r) {
    SetSourceFields(f, at, r);
}

}  // namespace

void SheetLayerWriter::State::WriteInputs() {
    if (Inputs.empty())
        return;
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(Format.Driver.c_str());
    std::vector<int> at;
    // One kind of geometry into one layer: `points`, `routes` or `areas`
    // picks the parts of each input.
    const auto write = [&](GDALDataset& d, const std::string& name, OGRwkbGeometryType type,
                           bool points, bool routes, bool areas) {
        OGRLayer& layer = Layer(d, name, type, InputFieldSpecs(), at);
        for (const InputRecord& r : Inputs) {
            std::unique_ptr<OGRGeometry> g;
            if (Format.Geometry) {
                g = Geometry->Input(r, points, routes, areas);
                if (!g)
                    continue;
            }
            Feature f(OGRFeature::CreateFeature(layer.GetLayerDefn()));
            if (Format.Dxf)
                f->SetField("Layer", name.c_str());
            else
                SetInputFields(*f, at, r);
            f->SetGeometryDirectly(g.release());
            Put(layer, *f);
        }
    };
    if (Format.Dxf) {  // an entity for each part: DXF has no multi-part entities
        OGRLayer& layer = *Sheets;
        for (const InputRecord& r : Inputs)
            if (auto g = Geometry->Input(r, true, true, true))
                for (const OGRGeometry* part : *g->toGeometryCollection()) {
                    Feature f(OGRFeature::CreateFeature(layer.GetLayerDefn()));
                    f->SetField("Layer", InputName().c_str());
                    f->SetGeometry(part);
                    Put(layer, *f);
                }
        return;
    }
    if (!Format.OneTypeALayer) {
        if (!Format.OneLayerAFile) {
            write(*Data, InputName(), wkbUnknown, true, true, true);
            return;
        }
        const fs::path beside =
            Scratch / (Main.stem().string() + "_input" + Main.extension().string());
        Dataset own = Create(beside, driver);
        write(*own, InputName(), wkbUnknown, true, true, true);
        return;
    }
    // A layer (or, for shapefiles, a file) for each kind present: input, or
    // input_points, input_routes and input_areas.
    bool hasPoints = false, hasRoutes = false, hasAreas = false;
    for (const InputRecord& r : Inputs) {
        hasPoints = hasPoints || !r.Points.empty();
        hasRoutes = hasRoutes || !r.Routes.empty();
        hasAreas = hasAreas || !r.Areas.empty();
    }
    const bool several = hasPoints + hasRoutes + hasAreas > 1;
    const auto kind = [&](bool present, const char* suffix, OGRwkbGeometryType type, bool p, bool r,
                          bool a) {
        if (!present)
            return;
        if (!Format.OneLayerAFile) {
            write(*Data, InputName() + (several ? suffix : ""), type, p, r, a);
            return;
        }
        const std::string stem = Main.stem().string() + "_input" + (several ? suffix : "");
        Dataset own = Create(Scratch / (stem + Main.extension().string()), driver);
        write(*own, stem, type, p, r, a);
    };
    kind(hasPoints, "_points", wkbMultiPoint, true, false, false);
    kind(hasRoutes, "_routes", wkbMultiLineString, false, true, false);
    kind(hasAreas, "_areas", wkbMultiPolygon, false, false, true);
}

// GPX in its order: the input's points as waypoints, the sheets as routes
// (from the spool, each outline a closed line), the input's lines and the
// outlines of its areas as tracks; every other field as a GPX extension.
void SheetLayerWriter::State::WriteGpx() {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPX");
    Dataset gpx = Create(Main, driver, {"GPX_USE_EXTENSIONS=YES"});
    std::vector<int> at;
    OGRLayer* waypoints = nullptr;
    for (const InputRecord& r : Inputs)
        for (const LatLon& p : r.Points) {
            if (!waypoints)
                waypoints = &Layer(*gpx, "waypoints", wkbPoint, InputFieldSpecs(), at);
            Feature f(OGRFeature::CreateFeature(waypoints->GetLayerDefn()));
            SetInputFields(*f, at, r);
            f->SetField("name", r.Id.c_str());
            f->SetGeometryDirectly(Geometry->Point(p.Lat, p.Lon).release());
            Put(*waypoints, *f);
        }
    std::vector<int> sheetAt;
    OGRLayer& routes = Layer(*gpx, "routes", wkbLineString, SheetFieldSpecs(), sheetAt);
    Sheets->ResetReading();
    for (;;) {
        Feature spooled(Sheets->GetNextFeature());
        if (!spooled)
            break;
        Feature f(OGRFeature::CreateFeature(routes.GetLayerDefn()));
        for (size_t i = 0; i < sheetAt.size(); ++i)
            if (spooled->IsFieldSetAndNotNull(SheetIndex[i]))
                f->SetField(sheetAt[i], spooled->GetRawFieldRef(SheetIndex[i]));
        const OGRGeometry* g = spooled->GetGeometryRef();
        auto line = std::make_unique<OGRLineString>();
        line->addSubLineString(g->toPolygon()->getExteriorRing());
        f->SetGeometryDirectly(line.release());
        Put(routes, *f);
    }
    OGRLayer* tracks = nullptr;
    for (const InputRecord& r : Inputs) {
        auto lines = std::make_unique<OGRMultiLineString>();
        if (auto g = Geometry->Input(r, false, true, true))
            for (const OGRGeometry* part : *g->toGeometryCollection()) {
                if (wkbFlatten(part->getGeometryType()) == wkbLineString) {
                    lines->addGeometry(part);
                    continue;
                }
                for (const OGRLinearRing* ring : *part->toPolygon()) {
                    auto outline = std::make_unique<OGRLineString>();
                    outline->addSubLineString(ring);
                    lines->addGeometryDirectly(outline.release());
                }
            }
        if (lines->IsEmpty())
            continue;
        if (!tracks)
            tracks = &Layer(*gpx, "tracks", wkbMultiLineString, InputFieldSpecs(), at);
        Feature f(OGRFeature::CreateFeature(tracks->GetLayerDefn()));
        SetInputFields(*f, at, r);
        f->SetField("name", r.Id.c_str());
        f->SetGeometryDirectly(lines.release());
        Put(*tracks, *f);
    }
}

void SheetLayerWriter::Commit() {
    State& s = *state_;
    QuietGdal quiet;
    try {
        if (s.InTransaction >= 0 && s.Data->CommitTransaction() != OGRERR_NONE)
            throw GeoError("writing failed" + GdalSays());
        s.InTransaction = -1;
        if (s.Format.Gpx) {
            s.WriteGpx();
            s.Data.reset();
            fs::remove(s.Scratch / "spool.gpkg");
        } else {
            const bool batch = s.Format.Transactions && s.Data->StartTransaction() == OGRERR_NONE;
            s.WriteInputs();
            if (batch && s.Data->CommitTransaction() != OGRERR_NONE)
                throw GeoError("writing failed" + GdalSays());
        }
        CPLErrorReset();
        s.Data.reset();
        if (CPLGetLastErrorType() == CE_Failure)
            throw GeoError("writing failed" + GdalSays());
        s.CheckWrites();  // every file closed by now
        if (s.Zipped) {
            Zip(s.Scratch / KmzDocument, s.Main);
            fs::remove(s.Scratch / KmzDocument);
            s.CheckWrites();
        }
        // The DXF driver deletes its scratch copy through the checked file
        // system, whose delete GDAL 3.6 does not pass on: it is removed here.
        fs::remove(fs::path(s.Main) += ".tmp");
        if (s.Where.What == Target::Special) {
            CopyInto(s.Main, s.Where.Real);
        } else {
            if (s.Where.What == Target::Regular)
                fs::permissions(s.Main, static_cast<fs::perms>(s.Where.Mode));
            MoveInto(s.Scratch, s.Where.Real.parent_path());
        }
    } catch (const GeoError& e) {
        throw GeoError(s.Options.Path + ": " + e.what());
    } catch (const std::exception& e) {  // std::filesystem
        throw GeoError(s.Options.Path + ": " + e.what());
    }
}

void WriteSheetLayers(const WriteOptions& options, std::span<const SheetRecord> sheets,
                      std::span<const InputRecord> inputs) {
    SheetLayerWriter writer(options);
    for (const SheetRecord& sheet : sheets)
        writer.Add(sheet);
    for (const InputRecord& input : inputs)
        writer.Add(input);
    writer.Commit();
}

}  // namespace sheetpick::geo
