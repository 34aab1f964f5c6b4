/*
 * Helps projection commands with the geometry around a projection: whether there are paths to work
 * on, how far a tool must stand off a polyline or a sloped grid, and how heights are scaled and
 * marked on the screen. The functions keep nothing between calls; they change the caller's
 * records, grid or settings, and read the work files, the current relief header and the graphic
 * area. A polyline travels as a buffer plus its own count, so the buffer may be longer than the
 * line. Checks that find no path or point show an error box, while a load that reads nothing
 * returns an empty result.
 */
#include "projection/ProjectionPathServices.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/RecordFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefFiles.h"
#include "core/ReliefHeader.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "projection/ProjectionSupport.h"
#include "toolpath/ProfileFrame.h"
#include "ui/Markers.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr uint16_t kMsgLimitExceeded = 27;
constexpr uint16_t kMsgNoProjectionPaths = 1679;
constexpr uint16_t kMsgFitFirst = 1505;
constexpr uint16_t kMsgFitSecond = 2878;
constexpr uint16_t kMsgFitThird = 2879;
constexpr float kFlatTopTolerance = 0.01f;

struct P2 {
    double x, y;
};

// More than one 13-byte record in the file of the work folder.
bool HoldsPath(const char* name) {
    const std::string path = WorkFilePath(name);
    if (!platform::FileExists(path)) return false;
    // A file with a single record counts as empty, since one point makes no path.
    return GetRecordCount(path) > 1;
}

// The left unit normal of a -> b (zero for a zero-length segment).
P2 LeftNormal(const P2& a, const P2& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (length == 0) return {0, 0};
    // Turning (dx, dy) by 90 degrees counter-clockwise gives the left side: a segment from (0, 0)
    // to (10, 0) has the normal (0, 1), so a positive distance raises a profile drawn from left to
    // right.
    return {-dy / length, dx / length};
}

// The point of the line through p with direction d at height y (false for a level line).
bool AtHeight(const P2& p, const P2& d, double y, P2& out) {
    if (d.y == 0) return false;
    out = {p.x + (y - p.y) * d.x / d.y, y};
    return true;
}

}  // namespace

bool CheckProjectionPathFiles(bool both) {
    // The guide file is looked at only when both are wanted, and either file lacking leads to the
    // same message.
    if (HoldsPath(kProjectionPathFile) && (!both || HoldsPath(kProjectionGuideFile))) return true;
    ShowErrorMessage(kMsgNoProjectionPaths);
    return false;
}

void OffsetLoadedPolyline(std::vector<TVectorRecord>& records, int32_t& count, TPolylineExtents& extents, float distance) {
    // The clamp keeps every later index inside the buffer, whatever count the caller passes.
    count = std::clamp<int32_t>(count, 0, static_cast<int32_t>(records.size()));
    if (count < 3) return;
    // Stage 1: clean up in place.
    int32_t first = 0;
    while (first + 1 < count && records[static_cast<size_t>(first)].Op == op::ContourStart && records[static_cast<size_t>(first) + 1].Op == op::ContourStart) ++first;
    // Records are compacted in place. kept never runs ahead of i, so the comparison with record i
    // + 1 still sees unchanged data. Of a run of equal points the last one survives, with its op
    // and Z.
    int32_t kept = 0;
    for (int32_t i = first; i < count; ++i) {
        const bool last = i == count - 1;
        if (!last && records[static_cast<size_t>(i)].X == records[static_cast<size_t>(i) + 1].X && records[static_cast<size_t>(i)].Y == records[static_cast<size_t>(i) + 1].Y) continue;
        records[static_cast<size_t>(kept++)] = records[static_cast<size_t>(i)];
    }
    count = kept;
    // When the clean-up leaves fewer than 3 records, the shortened count stays but extents keeps
    // the caller's values.
    if (count < 3) return;

    // Stage 2: the offset points.
    const double d = distance;
    std::vector<P2> p(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) p[static_cast<size_t>(i)] = {records[static_cast<size_t>(i)].X, records[static_cast<size_t>(i)].Y};
    std::vector<P2> out;
    int32_t problems = 0;
    {
        // An end point has only one neighbouring segment, so it moves straight along that
        // segment's normal.
        const P2 n = LeftNormal(p[0], p[1]);
        out.push_back({p[0].x + d * n.x, p[0].y + d * n.y});
    }
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        const P2 &a = p[i - 1], &b = p[i], &c = p[i + 1];
        const P2 d1{b.x - a.x, b.y - a.y}, d2{c.x - b.x, c.y - b.y};
        if ((d1.x == 0 && d1.y == 0) || (d2.x == 0 && d2.y == 0)) {
            ++problems;
            continue;
        }
        const P2 n1 = LeftNormal(a, b), n2 = LeftNormal(b, c);
        const P2 s1{a.x + d * n1.x, a.y + d * n1.y};  // offset segment before: s1 -> s1 + d1
        const P2 s2{b.x + d * n2.x, b.y + d * n2.y};  // offset segment after: s2 -> s2 + d2
        const double cross = d1.x * d2.y - d1.y * d2.x;
        // Parallel segments have no single intersection and would divide by zero below. On a
        // straight run both normals agree, so shifting the node along the first one is enough.
        if (cross == 0) {
            out.push_back({b.x + d * n1.x, b.y + d * n1.y});
            continue;
        }
        // s1 + t1 d1 = s2 + t2 d2
        const double t1 = ((s2.x - s1.x) * d2.y - (s2.y - s1.y) * d2.x) / cross;
        const double t2 = ((s2.x - s1.x) * d1.y - (s2.y - s1.y) * d1.x) / cross;
        const P2 x{s1.x + t1 * d1.x, s1.y + t1 * d1.y};
        if (cross > 0) {
            out.push_back(x);
            // The intersection lies before the start of the first offset segment or past the end
            // of the second, so the distance is too large for these segments. The point is kept
            // and only counted.
            if (t1 < 0 || t2 > 1) ++problems;
        } else if (x.y > b.y + d + kFlatTopTolerance) {
            // For (0, 0), (10, 10), (20, 0) and distance 1 the full corner would be (10, 11.41).
            // The cut at height 11 gives about (9.59, 11) and (10.41, 11) instead.
            const double level = b.y + d;
            P2 q1, q2;
            // A level segment has no single crossing with the cut height, so the node shifted by
            // that segment's own normal takes its place.
            if (!AtHeight(s1, d1, level, q1)) q1 = {b.x + d * n1.x, b.y + d * n1.y};
            if (!AtHeight(s2, d2, level, q2)) q2 = {b.x + d * n2.x, b.y + d * n2.y};
            out.push_back(q1);
            out.push_back(q2);
        } else {
            out.push_back(x);
        }
    }
    {
        const P2 n = LeftNormal(p[p.size() - 2], p.back());
        out.push_back({p.back().x + d * n.x, p.back().y + d * n.y});
    }

    // Stage 3: back-steps removed.
    std::vector<P2> walk;
    for (const P2& q : out) {
        if (!walk.empty() && q.x < walk.back().x && q.y > walk.back().y) {
            // Pops the last point and goes on while the point before it lies further right, which
            // removes a whole leftward run and the point where it began. After (0, 0), (5, 1) the
            // point (4, 3) removes (5, 1) only. The walk may become empty; the new point then
            // starts it.
            while (!walk.empty()) {
                const bool stop = walk.size() < 2 || walk[walk.size() - 2].x <= walk.back().x;
                walk.pop_back();
                if (stop) break;
            }
        }
        walk.push_back(q);
    }

    // Stage 4: into the buffer.
    // A flattened peak gives one point more than its corner: the records past the old count
    // take the op and Z of the last record.
    const auto n = static_cast<int32_t>(walk.size());
    // Copied before the resize, which may move the buffer. Slots past the old count can also hold
    // leftovers of the clean-up, so the loop below overwrites them as well.
    const TVectorRecord tail = records[static_cast<size_t>(count - 1)];
    if (records.size() < walk.size()) records.resize(walk.size(), tail);
    for (int32_t i = count; i < n; ++i) records[static_cast<size_t>(i)] = tail;
    extents = TPolylineExtents{};
    for (int32_t i = 0; i < n; ++i) {
        records[static_cast<size_t>(i)].X = static_cast<float>(walk[static_cast<size_t>(i)].x);
        records[static_cast<size_t>(i)].Y = static_cast<float>(walk[static_cast<size_t>(i)].y);
        // float{} makes a temporary copy, because std::min takes references and a field of a
        // packed record may be unaligned.
        extents.MinX = std::min(extents.MinX, float{records[static_cast<size_t>(i)].X});
        extents.MinY = std::min(extents.MinY, float{records[static_cast<size_t>(i)].Y});
        extents.MaxX = std::max(extents.MaxX, float{records[static_cast<size_t>(i)].X});
        extents.MaxY = std::max(extents.MaxY, float{records[static_cast<size_t>(i)].Y});
    }
    count = n;
    if (problems > 0) AskYesNoTwoLines(GetMessageText(kMsgLimitExceeded, -255), std::string(1, ' ') += std::to_string(problems));
}

// spacingY is the distance between rows and spacingX between columns. Y comes first, and swapped
// arguments would still compile.
void ApplyProfileToHeightGrid(float* grid, int32_t columns, int32_t rows, const TProjectionRecord& tool, bool add,
                              float spacingY, float spacingX) {
    if (columns <= 0 || rows <= 0) return;
    const auto at = [&](int32_t r, int32_t c) { return grid[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)]; };
    // The slope along one axis at index i of n cells; 0 for a single cell.
    const auto slope = [](int32_t i, int32_t n, float spacing, auto value) -> float {
        if (n < 2) return 0.0f;
        if (i == 0) return (value(1) - value(0)) / spacing;
        if (i == n - 1) return (value(n - 1) - value(n - 2)) / spacing;
        // The spacing must not be 0. Heights 0, 1, 4 at spacing 1 give the slopes 1, 2 and 3.
        return (value(i + 1) - value(i - 1)) / (2.0f * spacing);
    };
    // Slopes read neighbouring cells, so lifts go to their own buffer; writing into the grid at
    // once would feed changed heights into the next slopes.
    std::vector<float> lift(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const float sx = slope(c, columns, spacingX, [&](int32_t k) { return at(r, k); });
            const float sy = slope(r, rows, spacingY, [&](int32_t k) { return at(k, c); });
            lift[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)] =
                SlopeRadiusOffset(tool, std::sqrt(sx * sx + sy * sy));
        }
    }
    for (size_t k = 0; k < lift.size(); ++k) grid[k] += add ? lift[k] : -lift[k];
}

void FitProjectionAreaToRelief(TProjectionRecord& record) {
    TReliefHeader header{};
    ReadCurrentReliefHeader(header);
    // One step finer than its cell is enough to go on; both steps are then set together.
    if (!(record.StepX < header.CellSizeX || record.StepY < header.CellSizeY)) return;
    bool set = record.AutoFit != 0;
    if (!set) {
        const std::string text = GetMessageText(kMsgFitFirst, -29) + "\r\n" + GetMessageText(kMsgFitSecond, -255) +
                                 "\r\n" + GetMessageText(kMsgFitThird, -255);
        set = AskYesNo(text);
    }
    if (!set) return;
    record.StepX = header.CellSizeX;
    record.StepY = header.CellSizeY;
    // The whole record is stored, so other changes the caller has made to it are saved too.
    WriteParamSection(kProjectionSection, &record, sizeof record);
}

float ComputeSidePanelScale(float a, float b) {
    constexpr float kPanelHeight = 135.0f;
    const float usable = kPanelHeight > 32.0f ? kPanelHeight - 32.0f : kPanelHeight;
    const float range = std::fabs(a - b);
    // The order of a and b does not matter. Heights 12 and 2 give 103 / 10 = 10.3 pixels per unit.
    return usable / (range == 0.0f ? 1.0f : range);
}

void LoadPathWithExtents(const std::string& file, bool offset, std::vector<TVectorRecord>& records,
                         int32_t& lastIndex, float& scale, float& top, float distance) {
    constexpr size_t kBlock = 5000;
    records.clear();
    if (offset) {
        // The block limit applies to the plain read only; here the record count is whatever
        // LoadOffsetFrame returns.
        records = LoadOffsetFrame(file, distance);
    } else {
        RecordReader reader(sizeof(TVectorRecord), kBlock);
        if (reader.Open(InWorkFolder(file))) {
            TVectorRecord r{};
            while (records.size() < kBlock && reader.Next(&r)) records.push_back(r);
        }
    }
    if (records.empty()) {
        lastIndex = -1;
        top = 0;
        scale = ComputeSidePanelScale(1, 0);
        return;
    }
    lastIndex = static_cast<int32_t>(records.size()) - 1;
    float minY = 10000.0f, maxY = -10000.0f;
    for (const TVectorRecord& r : records) {
        // Other ops use Y for different values, such as the depth in op 156, which would distort
        // the range.
        if (r.Op < op::Point || r.Op > op::Point3D) continue;
        const float y = r.Y;
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    top = maxY;
    // The distance cancels out in the difference, so the scale depends on the height range alone.
    scale = ComputeSidePanelScale(maxY - distance, minY - distance);
}

void ZRangeLabelPlace(int16_t sx, int16_t sy, int width, bool highest, int& x, int& y) {
    y = highest ? sy - 2 : sy - 13;
    x = sx + 4;
    if (x + width > GraphicArea.X2) x = sx - width - 4;
    // 9 is the height of the label text. At sy = 200 with room below, a highest label starts at y
    // 202 and a lowest one at 191; near the bottom edge both move 16 pixels further up.
    if (y + 4 + 9 > GraphicArea.Y2) y -= 12;
    else y += 4;
}

void MarkLayerZRange() {
    constexpr int kToolHead = 12;
    constexpr uint16_t kLowestColour = 10, kHighestColour = 9, kLabelBox = 261;
    TVectorRecord lowest{}, highest{};
    float low = 10000.0f, high = -10000.0f;
    bool any = false;
    for (int n = 0; n <= 15; ++n) {
        std::vector<TVectorRecord> records;
        const std::string name = PLayerFileName(n);
        if (!platform::FileExists(name) || !ReadWholeFile(name, records) || records.size() <= kToolHead) continue;
        for (const TVectorRecord& r : records) {
            if (r.Op != op::Point3D) continue;
            const float z = r.Z;
            // Strict comparisons keep the first of several equal points. The first point found
            // normally sets both extremes, so a lone point is marked twice.
            if (z < low) {
                low = z;
                lowest = r;
                any = true;
            }
            if (z > high) {
                high = z;
                highest = r;
                any = true;
            }
        }
    }
    if (!any) {
        ShowErrorMessage(42);
        return;
    }
    auto mark = [&](const TVectorRecord& r, bool isHighest) {
        SetDrawMode(platform::R2_COPYPEN, isHighest ? kHighestColour : kLowestColour);
        DrawMarker(1, r.X, r.Y);
        int16_t sx = 0, sy = 0;
        WorldToScreen(r.X, r.Y, sx, sy);
        // The marker is already drawn here; only the label is left out.
        if (sy < 0) return;
        const std::string label = (isHighest ? "Max=" : "Min=") + FormatNumber(0, 3, r.Z);
        const int width = GetSmallTextWidth(label);
        int x = 0, y = 0;
        ZRangeLabelPlace(sx, sy, width, isHighest, x, y);
        SetDrawMode(platform::R2_COPYPEN, kLabelBox);
        FillRectByLines(static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1), static_cast<int16_t>(x + width),
                        static_cast<int16_t>(y + 9));
        // The box changed the drawing colour, so it is set again before the text, which has to
        // come after the box to stay visible.
        SetDrawMode(platform::R2_COPYPEN, isHighest ? kHighestColour : kLowestColour);
        DrawSmallText(x, y, label);
    };
    mark(lowest, false);
    mark(highest, true);
}

}  // namespace zevo
