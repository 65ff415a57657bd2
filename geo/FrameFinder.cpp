#include "FrameFinder.h"

#include <gdal.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "QuietGdal.h"
#include "SheetGrid.h"

namespace sheetpick::geo {

namespace {

// Each corner is looked for in this share of the scan's width and height.
constexpr double WindowShare = 0.25;
// Lines steeper than this from the scan's axes are not the frame's.
constexpr double MaxTiltDegrees = 8;
// A frame line across the window is at least this share of its side long.
constexpr double MinLineShare = 0.3;
// The frame's line is thin: wider ink (the minute strip's bars, a crossing
// line, lettering) is left out of the fit.
constexpr int ProfileHalf = 5;
// Lines are looked for this far either side of each rough one: the frame's
// lines lie close together, and a rough line may stand between two of them.
constexpr int SearchHalf = 16;
constexpr int MaxLineWidth = 7;
// How far the two arms are followed from a corner, inward and outward, as
// shares of the window's smaller side.
constexpr double InwardShare = 0.35;
constexpr double OutwardShare = 0.08;
// A corner that the four do not fit: a side's scale this far from the others'.
constexpr double MaxSideMismatch = 0.02;

struct Line {  // across = Slope * along + Offset, in the window's indices
    double Slope, Offset;
    double At(double along) const { return Slope * along + Offset; }
    double From = 0, To = 0;  // where along it the segment found lies
};

// A window of the scan turned so that its corner of the frame looks like
// the north-west one: the map lies toward +x and +y.
struct Window {
    cv::Mat Gray;  // darkness of the darkest ink only: the brightest band
    int X0 = 0, Y0 = 0, Width = 0, Height = 0;
    bool FlipX = false, FlipY = false;
    double Paper = 255, Ink = 0;

    ScanPixel ToScan(double x, double y) const {
        const double ix = FlipX ? Width - 1 - x : x;
        const double iy = FlipY ? Height - 1 - y : y;
        return {X0 + ix + 0.5, Y0 + iy + 0.5};
    }
};

double Level(const cv::Mat& gray, double share) {
    int histogram[256] = {};
    for (int y = 0; y < gray.rows; ++y) {
        const uint8_t* row = gray.ptr<uint8_t>(y);
        for (int x = 0; x < gray.cols; ++x)
            ++histogram[row[x]];
    }
    const double wanted = share * gray.rows * gray.cols;
    double seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[v];
        if (seen >= wanted)
            return v;
    }
    return 255;
}

// The window's pixels, each the brightest of its bands: black ink stays
// dark, coloured content goes light.
Window ReadWindow(GDALDatasetH ds, int corner) {
    const int width = GDALGetRasterXSize(ds), height = GDALGetRasterYSize(ds);
    Window w;
    w.Width = std::max(1, static_cast<int>(width * WindowShare));
    w.Height = std::max(1, static_cast<int>(height * WindowShare));
    w.FlipX = corner == 1 || corner == 2;
    w.FlipY = corner == 2 || corner == 3;
    w.X0 = w.FlipX ? width - w.Width : 0;
    w.Y0 = w.FlipY ? height - w.Height : 0;
    int bands = GDALGetRasterCount(ds);
    GDALRasterBandH first = GDALGetRasterBand(ds, 1);
    const bool palette = first && GDALGetRasterColorTable(first);
    if (GDALGetRasterBand(ds, bands) &&
        GDALGetRasterColorInterpretation(GDALGetRasterBand(ds, bands)) == GCI_AlphaBand)
        --bands;
    bands = std::min(bands, 3);
    cv::Mat gray(w.Height, w.Width, CV_8U, cv::Scalar(0));
    cv::Mat band(w.Height, w.Width, CV_8U);
    for (int b = 1; b <= (palette ? 1 : bands); ++b) {
        if (GDALRasterIO(GDALGetRasterBand(ds, b), GF_Read, w.X0, w.Y0, w.Width, w.Height,
                         band.data, w.Width, w.Height, GDT_Byte, 0, 0) != CE_None)
            throw GeoError("cannot read the scan");
        cv::max(gray, band, gray);
    }
    if (palette) {  // each index as the brightest of its colour's parts
        GDALColorTableH table = GDALGetRasterColorTable(first);
        uint8_t lookup[256] = {};
        for (int i = 0; i < std::min(256, GDALGetColorEntryCount(table)); ++i) {
            const GDALColorEntry* e = GDALGetColorEntry(table, i);
            lookup[i] = static_cast<uint8_t>(std::max({e->c1, e->c2, e->c3}));
        }
        cv::Mat map(1, 256, CV_8U, lookup);
        cv::LUT(gray, map, gray);
    }
    int flip = w.FlipX && w.FlipY ? -1 : w.FlipX ? 1 : 0;
    if (w.FlipX || w.FlipY)
        cv::flip(gray, gray, flip);
    w.Gray = gray;
    w.Paper = Level(gray, 0.6);
    w.Ink = Level(gray, 0.01);
    return w;
}

// Ink along a line: the share of places from `from` to `to` (along) where
// the line's pixel or one beside it is dark.
double Coverage(const cv::Mat& ink, const Line& line, bool horizontal, double from, double to) {
    if (to < from)
        std::swap(from, to);
    int seen = 0, dark = 0;
    for (int t = static_cast<int>(std::ceil(from)); t <= static_cast<int>(std::floor(to)); ++t) {
        const int c = static_cast<int>(std::lround(line.At(t)));
        int x = horizontal ? t : c, y = horizontal ? c : t;
        if (x < 1 || y < 1 || x >= ink.cols - 1 || y >= ink.rows - 1) {
            ++seen;  // off the window: no ink
            continue;
        }
        ++seen;
        bool any = false;
        for (int d = -1; d <= 1 && !any; ++d)
            any = horizontal ? ink.at<uint8_t>(y + d, x) != 0 : ink.at<uint8_t>(y, x + d) != 0;
        dark += any;
    }
    return seen ? static_cast<double>(dark) / seen : 0;
}

struct Fit {
    Line At;
    double Rms = 99;
    double ThinShare = 0;
    bool Ok = false;
};

// Every thin line near `guess` along the whole window: the centres of the
// dark runs within SearchHalf of it, taken apart into lines by RANSAC, the
// best supported first, so that two lines crossing at a low angle (a
// kilometre line converging on the frame) come out as two, never as one
// between them.
std::vector<Line> LinesNear(const Window& w, const Line& guess, bool horizontal) {
    const cv::Mat& g = w.Gray;
    const double middle = (w.Paper + w.Ink) / 2;
    const int length = horizontal ? g.cols : g.rows;
    const int across = horizontal ? g.rows : g.cols;
    auto at = [&](int t, int i) { return horizontal ? g.at<uint8_t>(i, t) : g.at<uint8_t>(t, i); };
    std::vector<cv::Point2d> points;
    for (int t = 0; t < length; ++t) {
        const int c = static_cast<int>(std::lround(guess.At(t)));
        const int lo = c - SearchHalf, hi = c + SearchHalf;
        if (lo < 0 || hi >= across)
            continue;
        for (int i = lo; i <= hi;) {
            if (at(t, i) >= middle) {
                ++i;
                continue;
            }
            int j = i;
            while (j + 1 <= hi && at(t, j + 1) < middle)
                ++j;
            if (i > lo && j < hi && j - i + 1 <= MaxLineWidth) {
                double sum = 0, weighted = 0;
                for (int k = i - 1; k <= j + 1; ++k) {
                    const double ink = std::max(0.0, w.Paper - at(t, k));
                    sum += ink;
                    weighted += ink * k;
                }
                if (sum > 0)
                    points.emplace_back(t, weighted / sum);
            }
            i = j + 1;
        }
    }
    std::vector<Line> lines;
    const size_t enough = std::max<size_t>(40, static_cast<size_t>(length * 0.15));
    cv::RNG rng(0x5eed);
    constexpr double Inlier = 0.8;
    for (int round = 0; round < 5 && points.size() >= enough; ++round) {
        size_t bestCount = 0;
        Line best{0, 0};
        for (int trial = 0; trial < 300; ++trial) {
            const auto& a = points[rng.uniform(0, static_cast<int>(points.size()))];
            const auto& b = points[rng.uniform(0, static_cast<int>(points.size()))];
            if (std::fabs(a.x - b.x) < length / 4.0)
                continue;
            const double slope = (b.y - a.y) / (b.x - a.x);
            const Line l{slope, a.y - slope * a.x};
            size_t count = 0;
            for (const auto& p : points)
                count += std::fabs(p.y - l.At(p.x)) < Inlier;
            if (count > bestCount) {
                bestCount = count;
                best = l;
            }
        }
        if (bestCount < enough)
            break;
        // Least squares through the inliers, twice.
        for (int refit = 0; refit < 2; ++refit) {
            double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
            for (const auto& p : points)
                if (std::fabs(p.y - best.At(p.x)) < Inlier) {
                    n += 1;
                    sx += p.x;
                    sy += p.y;
                    sxx += p.x * p.x;
                    sxy += p.x * p.y;
                }
            const double det = n * sxx - sx * sx;
            if (n < 2 || det == 0)
                break;
            best.Slope = (n * sxy - sx * sy) / det;
            best.Offset = (sy - best.Slope * sx) / n;
        }
        std::vector<cv::Point2d> rest;
        for (const auto& p : points)
            if (std::fabs(p.y - best.At(p.x)) >= Inlier)
                rest.push_back(p);
        lines.push_back(best);
        points = std::move(rest);
    }
    return lines;
}

struct Candidate {
    double X, Y;  // the corner, window indices
    double Confidence;
    std::string Why;
};

// Lines through the window near its axes, merged where they are one.
void FindLines(const cv::Mat& ink, std::vector<Line>& horizontal, std::vector<Line>& vertical) {
    const int side = std::min(ink.cols, ink.rows);
    std::vector<cv::Vec4i> segments;
    cv::HoughLinesP(ink, segments, 1, CV_PI / 720, static_cast<int>(side * MinLineShare),
                    side * MinLineShare, side * 0.01);
    const double maxTilt = std::tan(MaxTiltDegrees * CV_PI / 180);
    for (const auto& s : segments) {
        const double dx = s[2] - s[0], dy = s[3] - s[1];
        if (std::fabs(dy) <= std::fabs(dx) * maxTilt) {
            const double slope = dy / dx;
            horizontal.push_back({slope, s[1] - slope * s[0], 1.0 * std::min(s[0], s[2]),
                                  1.0 * std::max(s[0], s[2])});
        } else if (std::fabs(dx) <= std::fabs(dy) * maxTilt) {
            const double slope = dx / dy;
            vertical.push_back({slope, s[0] - slope * s[1], 1.0 * std::min(s[1], s[3]),
                                1.0 * std::max(s[1], s[3])});
        }
    }
    // One line for a bundle of segments within 1.5 pixels of each other
    // across the window's middle.
    auto merge = [&](std::vector<Line>& lines, double length) {
        std::sort(lines.begin(), lines.end(), [&](const Line& a, const Line& b) {
            return a.At(length / 2) < b.At(length / 2);
        });
        std::vector<Line> merged;
        for (const auto& l : lines) {
            if (std::any_of(merged.begin(), merged.end(), [&](const Line& m) {
                    return std::fabs(m.At(0) - l.At(0)) < 1.5 &&
                           std::fabs(m.At(length) - l.At(length)) < 1.5;
                }))
                continue;
            merged.push_back(l);
        }
        lines = std::move(merged);
    };
    merge(horizontal, ink.cols);
    merge(vertical, ink.rows);
}

// The minute strip beside a line: bars on alternate minutes, each a dark
// run from the line outward, all as deep as the strip. Returns the share of
// the stretch from `from` to `to` along the line where a bar lies, or -1 when
// the ink beside the line is not such a strip (no long bar and long gap, or
// bars of no one depth).
double StripBeside(const cv::Mat& ink, const Line& line, bool horizontal, double from, double to,
                   int reach, int& stripDepth) {
    constexpr int Filled = 6, Empty = 4;  // pixels of ink from the line's centre outward
    std::vector<int> depths;
    int seen = 0, filled = 0, empty = 0, run = 0, state = 0, longestFilled = 0, longestEmpty = 0;
    for (int t = static_cast<int>(std::ceil(from)); t <= static_cast<int>(std::floor(to)); ++t) {
        const double c = line.At(t);
        int depth = 0;
        for (int d = 0; d <= reach; ++d) {
            const int across = static_cast<int>(std::lround(c - d));
            const int x = horizontal ? t : across, y = horizontal ? across : t;
            if (x < 0 || y < 0 || x >= ink.cols || y >= ink.rows || ink.at<uint8_t>(y, x) == 0)
                break;
            depth = d + 1;
        }
        ++seen;
        const int now = depth >= Filled && depth < reach ? 1 : depth <= Empty ? -1 : 0;
        if (now == 1) {
            ++filled;
            depths.push_back(depth);
        }
        empty += now == -1;
        run = now == state ? run + 1 : 1;
        state = now;
        if (now == 1)
            longestFilled = std::max(longestFilled, run);
        if (now == -1)
            longestEmpty = std::max(longestEmpty, run);
    }
    if (seen == 0 || longestFilled < 20 || longestEmpty < 20 || filled + empty < 0.8 * seen)
        return -1;
    std::nth_element(depths.begin(), depths.begin() + depths.size() / 2, depths.end());
    const int median = depths[depths.size() / 2];
    const auto near = std::count_if(depths.begin(), depths.end(),
                                    [&](int d) { return std::abs(d - median) <= 2; });
    if (near < 0.8 * static_cast<double>(depths.size()))
        return -1;
    stripDepth = median;
    // The bars on alternate minutes fill about half of any few minutes.
    const double share = static_cast<double>(filled) / seen;
    return share >= 0.3 && share <= 0.7 ? share : -1;
}

FoundCorner FindCorner(const Window& w) {
    FoundCorner found;
    cv::Mat ink;
    const double middle = (w.Paper + w.Ink) / 2;
    if (w.Paper - w.Ink < 40) {
        found.Why = "the scan shows no contrast there";
        return found;
    }
    cv::threshold(w.Gray, ink, middle, 255, cv::THRESH_BINARY_INV);
    std::vector<Line> rough[2];
    FindLines(ink, rough[0], rough[1]);
    // Each line's centre fitted where it is thin, over the whole window.
    std::vector<Line> lines[2];
    for (int o = 0; o < 2; ++o) {
        const double length = o == 0 ? w.Width : w.Height;
        for (const auto& l : rough[o])
            for (const auto& found : LinesNear(w, l, o == 0)) {
                // The same line twice: within a pixel at both ends of the window
                // (two lines crossing at a low angle are two).
                if (std::none_of(lines[o].begin(), lines[o].end(), [&](const Line& m) {
                        return std::fabs(m.At(0) - found.At(0)) < 1 &&
                               std::fabs(m.At(length - 1) - found.At(length - 1)) < 1;
                    }))
                    lines[o].push_back(found);
            }
    }
    if (lines[0].empty() || lines[1].empty()) {
        found.Why =
            lines[0].empty() ? "no thin line across the window" : "no thin line down the window";
        return found;
    }
    const double side = std::min(w.Width, w.Height);
    const double inward = side * InwardShare, outward = side * OutwardShare;
    const double stripReach = side * 0.05;
    std::vector<Candidate> valid;
    std::string lastWhy = "no two lines meet as the inner frame's corner";
    for (const auto& h : lines[0])
        for (const auto& v : lines[1]) {
            const double y = (h.Slope * v.Offset + h.Offset) / (1 - h.Slope * v.Slope);
            const double x = v.At(y);
            if (x < outward || y < outward || x > w.Width - inward || y > w.Height - inward)
                continue;
            // The arms run on into the map and stop at the corner.
            const double inH = Coverage(ink, h, true, x + 3, x + inward);
            const double inV = Coverage(ink, v, false, y + 3, y + inward);
            if (inH < 0.85 || inV < 0.85)
                continue;
            const double outH = Coverage(ink, h, true, x - outward, x - 4);
            const double outV = Coverage(ink, v, false, y - outward, y - 4);
            if (outH > 0.6 || outV > 0.6)
                continue;
            // The minute strip outside both arms.
            const int reach = static_cast<int>(stripReach);
            int depthH = 0, depthV = 0;
            const double barsH = StripBeside(ink, h, true, x + 4, w.Width - 1, reach, depthH);
            const double barsV = StripBeside(ink, v, false, y + 4, w.Height - 1, reach, depthV);
            if (barsH < 0 || barsV < 0 || std::abs(depthH - depthV) > 3) {
                lastWhy = "no minute strip outside the lines that meet there";
                continue;
            }
            const double in = std::min(inH, inV), out = std::max(outH, outV);
            const double bars = std::min(std::min(barsH, 1 - barsH), std::min(barsV, 1 - barsV));
            const double confidence = std::clamp((in - 0.85) / 0.15, 0.0, 1.0) * 0.3 +
                                      std::clamp(1 - out / 0.6, 0.0, 1.0) * 0.3 +
                                      std::clamp(bars / 0.25, 0.0, 1.0) * 0.4;
            valid.push_back({x, y, confidence, ""});
        }
    if (valid.empty()) {
        found.Why = lastWhy;
        return found;
    }
    // The inner frame is the outermost corner with the strip outside it:
    // lines inside the map (a kilometre line running close to the frame,
    // the grid converging on it) may look like the frame, but the frame
    // lies outside them all.
    const auto best =
        std::min_element(valid.begin(), valid.end(),
                         [](const auto& a, const auto& b) { return a.X + a.Y < b.X + b.Y; });
    double confidence = best->Confidence;
    for (const auto& c : valid) {
        if (std::hypot(c.X - best->X, c.Y - best->Y) < 2)
            continue;
        if (c.X < best->X - 2 || c.Y < best->Y - 2) {
            confidence = std::min(confidence, 0.3);  // two corners, neither outside the other
            found.Why = "two corners, neither outside the other";
        }
    }
    found.At = w.ToScan(best->X, best->Y);
    found.Confidence = confidence;
    found.Found = confidence >= MinCornerConfidence;
    if (!found.Found && found.Why.empty())
        found.Why = "confidence " + std::to_string(static_cast<int>(confidence * 100)) + "% only";
    return found;
}

// The four against the frame's shape: each side's pixels per metre near
// the others'. A corner between two sides that do not fit is refused.
void CheckShape(FrameSearch& search, const SheetId& sheet) {
    CrsTransform zone(ResolveSheetCrs(DefaultSheetCrs), ResolveCrs(SheetZoneCrs(sheet)));
    const SheetEdges e = sheet.Bounds();
    const double lat[4] = {e.North, e.North, e.South, e.South};
    const double lon[4] = {e.West, e.East, e.East, e.West};
    std::array<std::array<double, 2>, 4> metres;
    for (int k = 0; k < 4; ++k)
        metres[k] = zone.Forward(lon[k] / ArcSecondsPerDegree, lat[k] / ArcSecondsPerDegree);
    std::array<double, 6> scale;  // four sides, two diagonals
    const int pairs[6][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}};
    for (int i = 0; i < 6; ++i) {
        const auto& a = search.Corners[pairs[i][0]].At;
        const auto& b = search.Corners[pairs[i][1]].At;
        const auto& ma = metres[pairs[i][0]];
        const auto& mb = metres[pairs[i][1]];
        scale[i] = std::hypot(a.X - b.X, a.Y - b.Y) / std::hypot(ma[0] - mb[0], ma[1] - mb[1]);
    }
    std::array<double, 6> sorted = scale;
    std::sort(sorted.begin(), sorted.end());
    const double median = (sorted[2] + sorted[3]) / 2;
    std::array<int, 4> misfits{};
    for (int i = 0; i < 6; ++i)
        if (std::fabs(scale[i] / median - 1) > MaxSideMismatch) {
            ++misfits[pairs[i][0]];
            ++misfits[pairs[i][1]];
        }
    const int worst = *std::max_element(misfits.begin(), misfits.end());
    if (worst == 0)
        return;
    for (int k = 0; k < 4; ++k)
        if (misfits[k] == worst) {
            search.Corners[k].Found = false;
            search.Corners[k].Confidence = std::min(search.Corners[k].Confidence, 0.3);
            search.Corners[k].Why =
                "the corner found does not fit the frame's shape with the others";
        }
}

}  // namespace

FrameSearch FindFrameCorners(const std::string& scan, const SheetId& sheet) {
    GDALAllRegister();
    GdalFailures failures;
    std::unique_ptr<void, void (*)(void*)> ds(GDALOpen(scan.c_str(), GA_ReadOnly), [](void* d) {
        if (d)
            GDALClose(d);
    });
    if (!ds)
        throw GeoError("cannot read the scan " + scan +
                       (failures.First().empty() ? "" : ": " + failures.First()));
    FrameSearch search;
    for (int k = 0; k < 4; ++k)
        search.Corners[k] = FindCorner(ReadWindow(ds.get(), k));
    if (search.AllFound())
        CheckShape(search, sheet);
    return search;
}

}  // namespace sheetpick::geo
