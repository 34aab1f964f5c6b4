/*
 * Pulls a position onto guide lines or stored points that lie within a few screen pixels of it.
 * SnapPoint is the centre: it runs the guide-line search and the file search on two copies of the
 * same start point and keeps the nearer result, and the cursor routines feed it CursorWorldPos.
 * Nothing is cached between calls: guide lines come from the parameter store and points from the
 * file each time, and pixel reaches are converted with the current ViewScaleX.
 */
#include "ui/PointSnapping.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "ui/CursorTracking.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr float kFreeSlot = -10000.0f;
constexpr int16_t kModeActiveObjects = -2;
constexpr int16_t kModeCurrentLayer = -1;
constexpr int16_t kHighestLayerMode = 50;

void ReadGuideLines(TGuideLines& lines) {
    lines = TGuideLines{};
    ReadParamSection(1, &lines, sizeof lines);
}

// The slot of the table strictly nearest to the value within the running best (first on
// ties); -1 when none. The table ends at its first free slot.
int NearestGuideLine(const float (&table)[kGuideLineCount], float value, float& best) {
    // best is both limit and result: it comes in as the tolerance and leaves as the winning
    // distance. With 2.5 coming in and lines at 12 and 9 around 10, 12 lowers it to 2 and 9 then
    // wins with 1.
    int found = -1;
    for (int i = 0; i < kGuideLineCount; ++i) {
        if (table[i] <= kFreeSlot) break;
        const float d = std::fabs(table[i] - value);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

// A scale that is not positive gives reach 0, which turns snapping off, since the searches need a
// distance strictly below the reach. At 4 pixels per mm, 10 pixels give 2.5 mm.
float PixelsToMm(float pixels) { return ViewScaleX > 0.0f ? pixels / ViewScaleX : 0.0f; }

TVectorRecord2D Head(const TVectorRecord& r) { return TVectorRecord2D{r.Op, r.X, r.Y}; }

// z is not touched, so a 3D record keeps its height after a snap in the plane.
void SetHead(TVectorRecord& r, const TVectorRecord2D& p) {
    r.Op = p.Op;
    r.X = p.X;
    r.Y = p.Y;
}

}  // namespace

// ---- The searches ---------------------------------------------------------------------------

void SnapToNearestFilePoint(const std::string& name, TVectorRecord2D& point, float radius) {
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    if (!f.IsOpen()) return;
    std::vector<TVectorRecord> block(kBlockRecords);
    // This is the squared distance to a corner of the window, so the window test sets the limit; a
    // point exactly in a corner still fails. With radius 3, a point off by 3 and 2 gives 13, below
    // 18, and is accepted.
    float best = 2.0f * radius * radius;
    bool found = false;
    float foundX = 0.0f, foundY = 0.0f;
    uint16_t read = 0;
    do {
        BlockReadChecked(f, block.data(), kBlockRecords, read);
        for (uint16_t i = 0; i < read; ++i) {
            const TVectorRecord& r = block[i];
            if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
            const float dx = point.X - r.X;
            const float dy = point.Y - r.Y;
            if (std::fabs(dx) > radius || std::fabs(dy) > radius) continue;
            const float d2 = dx * dx + dy * dy;
            if (d2 < best) {
                best = d2;
                found = true;
                foundX = r.X;
                foundY = r.Y;
            }
        }
    } while (read == kBlockRecords);
    CloseFileChecked(f);
    if (!found) return;
    point.Op = op::Point;
    point.X = foundX;
    point.Y = foundY;
}

void SnapToNearestFilePoint(const std::string& name, TVectorRecord& point, float radius) {
    TVectorRecord2D p = Head(point);
    SnapToNearestFilePoint(name, p, radius);
    SetHead(point, p);
}

void SnapToGuideLineTables(const TGuideLines& lines, TVectorRecord2D& point, float& bestDx, float& bestDy,
                           float tolerance) {
    bestDx = tolerance;
    bestDy = tolerance;
    const int vertical = NearestGuideLine(lines.Positions0, point.X, bestDx);
    const int horizontal = NearestGuideLine(lines.Positions220, point.Y, bestDy);
    if (vertical >= 0) {
        point.X = lines.Positions0[vertical];
        point.Op = op::Point;
    }
    if (horizontal >= 0) {
        point.Y = lines.Positions220[horizontal];
        point.Op = op::Point;
    }
}

// ---- The services ---------------------------------------------------------------------------

std::string SnapFileOfMode(int16_t mode) {
    if (mode == kModeActiveObjects) return WorkFilePath(kActiveObjectsFile);
    if (mode == kModeCurrentLayer) return CurrentLayerFileName();
    if (mode >= 0 && mode <= kHighestLayerMode) return LayerFileName(mode);
    return "";
}

void SnapPointToGuideLines(TVectorRecord2D& point) {
    if (GuideLineSnapOn == 0) return;
    TGuideLines lines;
    ReadGuideLines(lines);
    float dx = 0.0f, dy = 0.0f;
    SnapToGuideLineTables(lines, point, dx, dy, PixelsToMm(kGuideLineSnapPixels));
}

void SnapPointToGuideLines(TVectorRecord& point) {
    TVectorRecord2D p = Head(point);
    SnapPointToGuideLines(p);
    SetHead(point, p);
}

void SnapPointToSnapFile(TVectorRecord2D& point, int16_t mode) {
    if (SnapRadiusPixels == 0) return;
    const std::string name = SnapFileOfMode(mode);
    if (name.empty()) return;
    SnapToNearestFilePoint(name, point, PixelsToMm(static_cast<float>(SnapRadiusPixels)));
}

uint8_t SnapPoint(TVectorRecord2D& point, int16_t mode) {
    // A leftover op 10 from the caller would read as a hit below, because op is the sign both
    // searches leave when they succeed.
    point.Op = op::Empty;
    TVectorRecord2D byLines = point;
    TVectorRecord2D byFile = point;
    SnapPointToGuideLines(byLines);
    SnapPointToSnapFile(byFile, mode);
    const bool lineSnapped = byLines.Op == op::Point;
    const bool fileSnapped = byFile.Op == op::Point;
    if (lineSnapped && fileSnapped) {
        // Distances are taken from the untouched point. From (0, 0), a crossing at (3, 4) and a
        // file point at (5, 0) are both 5 away, and the file point wins.
        const float dLine = std::hypot(byLines.X - point.X, byLines.Y - point.Y);
        const float dFile = std::hypot(byFile.X - point.X, byFile.Y - point.Y);
        point = dLine < dFile ? byLines : byFile;
    } else if (lineSnapped) {
        point = byLines;
    } else if (fileSnapped) {
        point = byFile;
    }
    return point.Op;
}

uint8_t SnapPoint(TVectorRecord& point, int16_t mode) {
    TVectorRecord2D p = Head(point);
    const uint8_t result = SnapPoint(p, mode);
    SetHead(point, p);
    return result;
}

uint8_t SnapCursorPoint(TVectorRecord2D& point) {
    point = Head(CursorWorldPos);
    return SnapPoint(point, SnapMode);
}

uint8_t SnapPointWithFlags(TVectorRecord2D& point, uint16_t flags) {
    // Bit 15 is tested before the cast, so 0xFFFF means the active objects and not mode -1. The
    // value 3 is layer 3; 51 to 0x7FFF name no file and leave just the guide lines.
    const int16_t mode = (flags & 0x8000) != 0 ? kModeActiveObjects : static_cast<int16_t>(flags);
    return SnapPoint(point, mode);
}

uint8_t StepAndSnapCursor(std::string& typed) {
    EditStatusLineText(typed);
    return SnapPoint(CursorWorldPos, SnapMode);
}

uint8_t StepAndSnapCursorOrtho(const TVectorRecord2D& reference, std::string& typed) {
    EditStatusLineText(typed);
    // With the reference at (0, 0), a cursor at (5, 3) becomes (5, 0); equal offsets take the
    // vertical. The snap comes afterwards and can move the point off that line again.
    if (!IsShiftUp()) {
        if (std::fabs(reference.X - CursorWorldPos.X) > std::fabs(reference.Y - CursorWorldPos.Y))
            CursorWorldPos.Y = reference.Y;
        else
            CursorWorldPos.X = reference.X;
    }
    return SnapPoint(CursorWorldPos, SnapMode);
}

void SnapCursorToSnapFile(TVectorRecord2D& point) {
    point = Head(CursorWorldPos);
    if (SnapRadiusPixels == 0) return;
    // A negative mode means the current layer here, -2 included, unlike in SnapFileOfMode.
    const std::string name = SnapMode < 0 ? CurrentLayerFileName() : LayerFileName(SnapMode);
    SnapToNearestFilePoint(name, point, PixelsToMm(static_cast<float>(SnapRadiusPixels)));
}

bool IsCursorNearGuideLine() {
    TGuideLines lines;
    ReadGuideLines(lines);
    // Both switches come from the stored record; GuideLineSnapOn plays no part in this test.
    if (lines.Byte440 == 0 || lines.Byte441 == 0) return false;
    const float tolerance = PixelsToMm(kGuideLineSnapPixels);
    float best = tolerance;
    if (NearestGuideLine(lines.Positions0, CursorWorldPos.X, best) >= 0) return true;
    best = tolerance;
    return NearestGuideLine(lines.Positions220, CursorWorldPos.Y, best) >= 0;
}

}  // namespace zevo
