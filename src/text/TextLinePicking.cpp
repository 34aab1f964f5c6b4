/*
 * Finds the sign text line under a point and loads a line for editing. For a hit test each record
 * is laid out afresh, its frame is turned into a closed polygon with the arcs as short chords, and
 * the point is tested by counting edge crossings. The lines are tried in file order and the first
 * hit wins. Loading fills CurrentTextLine and its frame from the file, or puts a default line
 * there and writes it as the record.
 */
#include "text/TextLinePicking.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/VectorChannels.h"
#include "text/SignTextDrawing.h"
#include "text/TextLineBlocks.h"
#include "core/MainWindow.h"
#include "ui/CursorTracking.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr float kLevelTolerance = 0.00001f;
constexpr float kLevelRaise = 0.00002f;
constexpr double kMinStepsPerRadian = 4.0;

// The points of an arc after its start (which is the corner it starts at): the inner points
// and the end point.
void AppendArcPoints(std::vector<TPolygonPoint>& points, float radius, float start, float sweep, float x0,
                     float y0) {
    // The centre is found by going back from the start corner along the start angle: corner (10,
    // 0), radius 10 and angle 0 give (0, 0).
    const double cx = x0 - static_cast<double>(radius) * std::cos(start);
    const double cy = y0 - static_cast<double>(radius) * std::sin(start);
    double k = std::fabs(static_cast<double>(radius)) * ViewScaleX / 40.0;
    k = std::min<double>(k, ArcStepsPerRadianMax);
    // The lower limit is applied last and so wins over ArcStepsPerRadianMax. Radius 20 at scale 10
    // gives 200 / 40 = 5 steps per radian.
    k = std::max(k, kMinStepsPerRadian);
    auto at = [&](double angle) {
        points.push_back({static_cast<float>(cx + radius * std::cos(angle)),
                          static_cast<float>(cy + radius * std::sin(angle))});
    };
    const double n = std::fabs(static_cast<double>(sweep)) * k;
    if (n > 2) {
        // A sweep of 2 radians at 5 steps per radian gives n = 10, hence 9 inner points 0.2 apart.
        // The end point is added separately from the exact sweep, so rounding n does not shift it.
        const int inner = static_cast<int>(std::nearbyint(n)) - 1;
        const double step = (sweep < 0 ? -1.0 : 1.0) / k;
        for (int i = 1; i <= inner; ++i) at(start + i * step);
    } else {
        at(start + sweep / 2.0);
    }
    at(static_cast<double>(start) + sweep);
}

int CountCrossings(const std::vector<TPolygonPoint>& polygon, float x, float y) {
    int crossings = 0;
    for (size_t i = 0; i + 1 < polygon.size(); ++i) {
        const TPolygonPoint& a = polygon[i];
        const TPolygonPoint& b = polygon[i + 1];
        // Skips edges with both ends on the same side of the level, horizontal ones included, so
        // the division below never has a zero divisor.
        if ((a.Y > y) == (b.Y > y)) continue;
        const double t = (static_cast<double>(y) - a.Y) / (static_cast<double>(b.Y) - a.Y);
        if (a.X + t * (b.X - a.X) > x) ++crossings;
    }
    return crossings;
}

}  // namespace

// The first corner is repeated at the end because CountCrossings only looks at edges between
// consecutive points.
std::vector<TPolygonPoint> TextLineHitPolygon(const TTextLineFrame& frame) {
    const float* c = frame.Corners;
    std::vector<TPolygonPoint> polygon;
    polygon.push_back({c[0], c[1]});
    if (frame.IsArc) {
        AppendArcPoints(polygon, frame.BaseRadius, frame.BaseStart, frame.BaseSweep, c[0], c[1]);
        polygon.push_back({c[4], c[5]});
        AppendArcPoints(polygon, frame.TopRadius, frame.TopStart, frame.TopSweep, c[4], c[5]);
    } else {
        polygon.push_back({c[2], c[3]});
        polygon.push_back({c[4], c[5]});
        polygon.push_back({c[6], c[7]});
    }
    polygon.push_back({c[0], c[1]});
    return polygon;
}

bool PointInPolygon(const std::vector<TPolygonPoint>& polygon, float x, float y) {
    for (const TPolygonPoint& p : polygon)
        if (std::fabs(p.Y - y) <= kLevelTolerance) {
            // A ray through a corner could count its edges wrongly, so the level is raised
            // slightly, once, at the first corner found on it.
            y += kLevelRaise;
            break;
        }
    return CountCrossings(polygon, x, y) % 2 == 1;
}

int16_t FindTextLineAt(const std::string& fileName, int16_t layer, float x, float y) {
    if (!FileOrMatchExists(fileName)) return 0;
    TFileVar f;
    AssignFileChecked(f, fileName);
    ResetFileChecked(f, 1, 0);
    if (!f.IsOpen()) return 0;
    const int64_t size = FileSizeOf(f);
    int16_t found = 0;
    if (size >= kSignParamsSize) {
        TSignParams header{};
        int32_t read = 0;
        BlockReadLong(f, &header, kSignParamsSize, read);
        const int16_t lineCount = header.LineCount;
        const int16_t count = std::min(lineCount, kMaxTextLines);
        for (int16_t b = 1; b <= count && read == kSignParamsSize; ++b) {
            const int64_t start = int64_t{kSignParamsSize} + int64_t{b - 1} * kTextLineRecordSize;
            // Only the line part has to fit in the file; the stored frame is not needed, as it is
            // computed below.
            if (start + kTextLineSize > size) break;
            TTextLine line{};
            SeekFile(f, start);
            int32_t got = 0;
            BlockReadLong(f, &line, kTextLineSize, got);
            if (got != kTextLineSize) break;
            // A negative layer accepts lines of every layer.
            if (layer >= 0 && line.Layer != layer) continue;
            RepairTextLine(line);
            TTextLineFrame frame{};
            LayoutTextLine(header, line, frame, 13, 0, false);
            if (PointInPolygon(TextLineHitPolygon(frame), x, y)) {
                found = b;
                break;
            }
        }
    }
    CloseFileChecked(f);
    return found;
}

// Waits for a mouse button and hands back the cursor position in each case. The right button gives
// -1, which differs from 0 for a click that hit no line.
int16_t FindTextLineAtClick(const std::string& fileName, float& x, float& y) {
    do {
        TrackCursorWithReadoutOrWait();
    } while (MouseButtons == 0);
    x = CursorWorldPos.X;
    y = CursorWorldPos.Y;
    if (MouseButtons == kMouseRight) return -1;
    return FindTextLineAt(fileName, -1, x, y);
}

// Raises n to at least 1 for the caller too. The file is created when missing.
void LoadCurrentTextLine(int16_t& n) {
    if (n < 1) n = 1;
    TFileVar f;
    const std::string name = SignTextFileName();
    AssignFileChecked(f, name);
    if (FileOrMatchExists(name))
        ResetFileChecked(f, 1, 2);
    else
        RewriteFileChecked(f, 1);
    if (!f.IsOpen()) return;
    const int64_t size = FileSizeOf(f);
    TSignParams header{};
    int32_t read = 0;
    if (size >= kSignParamsSize) BlockReadLong(f, &header, kSignParamsSize, read);
    const int64_t end = int64_t{kSignParamsSize} + int64_t{n} * kTextLineRecordSize;
    // The record counts only when it is complete, frame included, and within the header's
    // LineCount; otherwise a default line takes its place.
    if (read == kSignParamsSize && size >= end && header.LineCount >= n) {
        SeekFile(f, end - kTextLineRecordSize);
        int32_t got = 0;
        BlockReadLong(f, &CurrentTextLine, kTextLineSize, got);
        BlockReadLong(f, &CurrentTextLineFrame, kTextLineFrameSize, got);
        RepairTextLine(CurrentTextLine);
    } else {
        SetDefaultTextLine(CurrentTextLine);
        ClearTextLineFrame(CurrentTextLineFrame);
        if (size < kSignParamsSize) {
            // A file without its header gets one first, so that the record lands behind it.
            CloseFileChecked(f);
            ReadSignParams(SignParams);
            // WriteTextLine opens the file itself, which is why f is closed before this point.
            WriteTextLine(n, CurrentTextLine);
            return;
        }
        // Bytes of an old record may lie beyond LineCount, so its frame is cleared as well.
        // LineCount itself is not raised here.
        WriteTextLineRecordClearingFrame(f, n, CurrentTextLine);
    }
    CloseFileChecked(f);
}

}  // namespace zevo
