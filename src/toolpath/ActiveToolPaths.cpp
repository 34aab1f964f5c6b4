/*
 * Offsets the active contours by a radius and puts the paths into the current layer or back into
 * the active objects. The contours are thinned or oriented into a work file where needed, the
 * offset engine runs on it, and its raw points or finished records are filtered, appended and
 * drawn. The steps pass their data on through shared work files, so their order matters and a
 * later run overwrites them. CalcErrorCode carries failures from one step to the next and is
 * reported at the end. The functions ending in ByTool clear it and find the radius before they
 * call the plain ones.
 */
#include "toolpath/ActiveToolPaths.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/ErrorNumbers.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/ContourLinking.h"
#include "toolpath/OffsetDistance.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetLines.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/OffsetWrappers.h"
#include "toolpath/PointReduction.h"
#include "toolpath/ToolpathServices.h"
#include "tooltable/ToolTable.h"
#include "ui/ErrorReporter.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr int16_t kThinPen = 7;
constexpr int16_t kOffsetPen = 8;
constexpr uint16_t kPreviewPen = 13;
constexpr uint16_t kActiveColour = 12;
constexpr float kThinTolerance = 0.0001f;
constexpr float kSmallestRadius = 0.001f;
constexpr double kSamePoint = 0.0001;
constexpr int16_t kMsgShortWrite = 8;
constexpr int16_t kQuestionKeepCornerOffset = 44;
constexpr size_t kLayerBlockRecords = 500;
// Radians in one degree, as a factor for settings kept in degrees.
constexpr float kDegrees = static_cast<float>(kPi / 180.0);

TSpecialCuttingParams ReadSpecialCuttingParams() {
    TSpecialCuttingParams p{};
    ReadParamSection(kSpecialCuttingSection, &p, sizeof p);
    return p;
}

std::string Work(const char* name) { return InWorkFolder(name); }

bool HaveActiveObjects() { return FileOrMatchExists(Work(kActiveObjectsFile)); }

// Thins the active objects into kThinnedContoursFile for the engine.
void ThinActiveObjects(const TSpecialCuttingParams& p, float factor) {
    // The factor differs by caller: OffsetActiveToLayer gives the engine tolerance,
    // OffsetActiveWithConfirm and OffsetActiveWithDepth the offset distance itself.
    ReduceContourPoints(Work(kActiveObjectsFile), Work(kThinnedContoursFile), kThinPen, kThinTolerance,
                        -static_cast<float>(p.Bytes20[1]), factor, 0.0f);
}

// Draws the engine's raw result (kOffsetPointFile) in the colour (the plate colour erases it).
void DrawEngineResult(uint16_t colour) {
    RecordReader in(sizeof(TOffsetRecord), 1024);
    if (!in.Open(Work(kOffsetPointFile))) return;
    ReliefSetDrawMode(platform::R2_COPYPEN, colour);
    TOffsetRecord r{};
    while (in.Next(&r)) {
        if (r.Op == op::ContourStart)
            ReliefMoveTo(static_cast<float>(r.X), static_cast<float>(r.Y));
        else
            ReliefLineTo(static_cast<float>(r.X), static_cast<float>(r.Y));
    }
}

// Appends records to a file, each drawn in the colour (below 0: not drawn). A short
// write shows message 8, cuts the file back to its former size and answers false.
bool AppendRecords(const std::string& name, const std::vector<TVectorRecord>& records, int32_t colour) {
    // Has to be read before the append, as it is the length the file is cut back to; a negative
    // size skips the cut.
    const int32_t former = GetFileSizeQuiet(name);
    RecordWriter out(sizeof(TVectorRecord), kLayerBlockRecords);
    bool ok = out.OpenAppend(name);
    if (ok) {
        if (colour >= 0) ReliefSetDrawMode(platform::R2_COPYPEN, static_cast<uint16_t>(colour));
        for (const TVectorRecord& r : records) {
            out.Put(&r);
            if (colour >= 0) {
                if (r.Op == op::ContourStart)
                    ReliefMoveTo(r.X, r.Y);
                else
                    ReliefLineTo(r.X, r.Y);
            }
        }
        // Success is known only after the last block has gone out, so the answer comes from Close
        // and not from the single records.
        ok = out.Close();
    }
    if (!ok) {
        ShowErrorMessage(kMsgShortWrite);
        if (former >= 0) {
            TFileVar f;
            AssignFile(f, name);
            ResetFile(f, 1);
            SeekFile(f, former);
            TruncateFile(f);
            CloseFile(f);
            TakeIOResult();
        }
    }
    return ok;
}

// Draws records (moves at contour starts, lines to the rest) in the colour.
void DrawVectorFileRecords(const std::vector<TVectorRecord>& records, uint16_t colour) {
    ReliefSetDrawMode(platform::R2_COPYPEN, colour);
    for (const TVectorRecord& r : records) {
        // Records of other kinds are passed over without moving the pen, so the next line starts
        // at the last point drawn.
        if (r.Op == op::ContourStart)
            ReliefMoveTo(r.X, r.Y);
        else if (r.Op == op::Point || r.Op == op::Point3D)
            ReliefLineTo(r.X, r.Y);
    }
}

// Maps a failed linking to CalcErrorCode; true when the linking went through.
bool LinkingSucceeded() {
    // The linking answers through ReliefStatus, while the callers look at CalcErrorCode. An error
    // already noted is kept; a status without a matching code becomes kErrContourImpossible, so a
    // failure does not end with code 0.
    if (ReliefStatus == 0) return true;
    if (CalcErrorCode == 0) CalcErrorCode = CalcErrorForReliefStatus(ReliefStatus);
    if (CalcErrorCode == 0) CalcErrorCode = kErrContourImpossible;
    return false;
}

// The corner offset of OffsetActiveWithConfirm from the engine's raw result: points
// behind a corner stretch (relative distance below 0.05) are cut short by the radius.
std::vector<TVectorRecord> CornerOffsetRecords(float radius) {
    std::vector<TVectorRecord> out;
    RecordReader in(sizeof(TOffsetRecord), 1024);
    if (!in.Open(Work(kOffsetPointFile))) return out;
    // Drops a record that equals the last one kept, op included; a line to the place of a start
    // therefore stays.
    auto put = [&](uint8_t o, double x, double y) {
        const TVectorRecord r{o, static_cast<float>(x), static_cast<float>(y), 0.0f};
        if (!out.empty() && out.back().Op == r.Op && out.back().X == r.X && out.back().Y == r.Y) return;
        out.push_back(r);
    };
    TOffsetRecord prev{};
    bool havePrev = false, pendingStart = false;
    // Describes the point before the current one: 0 not marked, 1 marked within a contour, 2 a
    // marked contour start.
    int state = 0;
    TOffsetRecord r{};
    while (in.Next(&r)) {
        const bool marked = r.Value < 0.05;
        if (r.Op == op::ContourStart) {
            // The start is held back because a marked one may give way to a later point.
            pendingStart = true;
            state = marked ? 2 : 0;
            prev = r;
            havePrev = true;
            continue;
        }
        // Skipped before state is set again, so a repeated point leaves the mark of the first one
        // in force.
        if (havePrev && r.X == prev.X && r.Y == prev.Y) continue;
        const double dx = r.X - prev.X, dy = r.Y - prev.Y;
        const double d = std::sqrt(dx * dx + dy * dy);
        // Behind an unmarked point the step is taken over whole, with the waiting start written
        // first.
        if (state == 0) {
            if (pendingStart) put(op::ContourStart, prev.X, prev.Y);
            pendingStart = false;
            // Behind a marked point a step no longer than the radius plus 0.01 falls through both
            // branches and leaves nothing; only prev and state move on.
            put(op::Point, r.X, r.Y);
        } else if (d - radius > 0.01) {
            if (state == 1) {
                // Takes the radius off the far end of the step: from (0, 0) to (10, 0) with radius
                // 2, f is 0.8 and the line ends at (8, 0).
                const double f = (d - radius) / d;
                if (pendingStart) put(op::ContourStart, prev.X, prev.Y);
                pendingStart = false;
                put(op::Point, prev.X + f * dx, prev.Y + f * dy);
            } else {
                // Behind a marked start the step itself is not drawn; its end becomes the start of
                // the contour.
                put(pendingStart ? op::ContourStart : op::Point, r.X, r.Y);
                pendingStart = false;
            }
        }
        state = marked ? 1 : 0;
        prev = r;
        havePrev = true;
    }
    return out;
}

// The layer records of OffsetActiveToLayer: points repeating the one before within
// 0.0001 dropped, points as line points, starts kept, Z 0, other records dropped.
std::vector<TVectorRecord> LayerOffsetRecords(const std::string& name) {
    std::vector<TVectorRecord> out;
    RecordReader in(sizeof(TVectorRecord), kLayerBlockRecords);
    if (!in.Open(name)) return out;
    TVectorRecord r{}, prev{};
    bool havePrev = false;
    while (in.Next(&r)) {
        if (r.Op != op::Point && r.Op != op::Point3D && r.Op != op::ContourStart) continue;
        // Compared with the last record kept, not the last one read, so small steps add up: points
        // at 0, 0.00006 and 0.00012 lose only the middle one. Contour starts are exempt, because
        // dropping one would join two contours.
        if (r.Op != op::ContourStart && havePrev && std::fabs(r.X - prev.X) <= kSamePoint &&
            std::fabs(r.Y - prev.Y) <= kSamePoint)
            continue;
        prev = r;
        havePrev = true;
        out.push_back({r.Op == op::ContourStart ? op::ContourStart : op::Point, r.X, r.Y, 0.0f});
    }
    return out;
}

// Reads a whole vector file (empty on failure).
std::vector<TVectorRecord> ReadRecords(const std::string& name) {
    std::vector<TVectorRecord> records;
    ReadWholeFile(name, records);
    return records;
}

}  // namespace

// Stage 1: the frame (clearing) or nothing. Stage 2: the rings linked into the layer,
// or the offset appended to it. Stage 3: a pending error reported.
bool MakeToolPathFromActive(uint8_t flags, float radius) {
    HideSoftwareCursor();
    TSpecialCuttingParams p = ReadSpecialCuttingParams();
    // Changes this copy of the settings only; nothing here writes it back.
    OffsetSide(p) = 1;
    const std::string layer = CurrentLayerFileName();
    const uint8_t pen = CurrentLayerPen();
    bool done = false;
    if (flags & kToolPathClearing) {
        TExtentsPair2D e{};
        GetFileBoundsPair2D(Work(kActiveObjectsFile), false, e);
        // The frame covers the plate and the objects widened by the radius. With a plate from 0 to
        // 100, objects from 10 to 99 and radius 5, X1 stays 0 and X2 becomes 104.
        TWorldRect frame = PlateRect;
        const float px1 = PlateRect.X1, py1 = PlateRect.Y1, px2 = PlateRect.X2, py2 = PlateRect.Y2;
        const float ex1 = e.Min.X, ey1 = e.Min.Y, ex2 = e.Max.X, ey2 = e.Max.Y;  // out of packed records
        frame.X1 = std::min(ex1 - radius, px1);
        frame.Y1 = std::min(ey1 - radius, py1);
        frame.X2 = std::max(ex2 + radius, px2);
        frame.Y2 = std::max(ey2 + radius, py2);
        // The contours go into the build file first and the rings are added behind them, so the
        // linking receives both.
        CopyVectorFile(Work(kActiveObjectsFile), Work(kPathBuildFile), kCopyReplace | kCopyDraw, pen);
        AppendOffsetRings(kActiveObjectsFile, kPathBuildFile, FrameFileName(), p, OffsetTolerance(PlateRect, radius),
                          radius, radius, kRingsOnRightSide, frame, pen);
        if (CalcErrorCode == 0) {
            LinkContoursInsideFile(kPathBuildFile, layer, kActiveObjectsFile, radius, pen, LinkRingsAlways(p) != 0,
                                   false);
            done = LinkingSucceeded();
        }
    } else {
        CreateEmptyFile(Work(kPathBuildFile));
        OffsetContourFile(kActiveObjectsFile, kPathBuildFile, kOffsetPen, radius, p);
        if (CalcErrorCode == 0) {
            done = true;
            // The source contours enter the layer ahead of their offset; if that fails, the offset
            // is not added either.
            if (flags & kToolPathWithContours) done = AppendActiveObjectsTo(layer, pen);
            if (done) done = CopyVectorFile(Work(kPathBuildFile), layer, kCopyDraw, pen);
        }
    }
    // An error noted during the copying also turns a finished result into a failure.
    if (CalcErrorCode != 0) done = false;
    ReportCalcError();
    return done;
}

bool MakeToolPathFromActiveByTool(uint8_t flags) {
    // MakeToolPathFromActive only tests this code, so an error from an earlier command is removed
    // first.
    CalcErrorCode = 0;
    if (!HaveActiveObjects()) return false;
    float radius = GetCurrentToolEffectiveRadius();
    // Without the flag the tool's radius is used unasked; with it, that radius is the value
    // offered.
    if (flags & kToolPathAskRadius) AskOffsetDistance(radius);
    if (radius < kSmallestRadius) return false;
    return MakeToolPathFromActive(flags, radius);
}

bool OffsetActiveToLayer(float radius) {
    const TSpecialCuttingParams p = ReadSpecialCuttingParams();
    // The engine and the thinning work with this tolerance; the radius itself comes in only when
    // WriteOffsetResult turns the raw points into contours.
    const float tolerance = OffsetTolerance(PlateRect, radius);
    ThinActiveObjects(p, tolerance);
    ClearStatusLine();
    bool done = false;
    // If the thinning leaves nothing, the engine is not started and the answer is false.
    if (GetRecordCountQuiet(Work(kThinnedContoursFile)) > 0) {
        ReliefSetDrawMode(platform::R2_COPYPEN, kPreviewPen);
        OffsetContoursTestSeam(kThinnedContoursFile, 1, tolerance, p.Values0[0] * kDegrees, static_cast<float>(kPi));
        if (CalcErrorCode == 0) {
            WriteOffsetResult("", kScratchFile, 1, tolerance, radius, 0.0f, 1, kPreviewPen, 1);
            // The scratch file is not copied as it stands: its records pass through
            // LayerOffsetRecords, which flattens 3D points and sets Z to 0.
            if (CalcErrorCode == 0)
                done = AppendRecords(CurrentLayerFileName(), LayerOffsetRecords(Work(kScratchFile)),
                                     CurrentLayerPen());
        }
    }
    if (CalcErrorCode != 0) done = false;
    ReportCalcError();
    return done;
}

bool OffsetActiveToLayerByTool(uint8_t flags) {
    CalcErrorCode = 0;
    if (!HaveActiveObjects()) return false;
    float radius = GetCurrentToolEffectiveRadius();
    if (flags & kToolPathAskRadius) AskOffsetDistance(radius);
    if (radius < kSmallestRadius) return false;
    return OffsetActiveToLayer(radius);
}

bool OffsetActiveWithConfirm(float radius) {
    const TSpecialCuttingParams p = ReadSpecialCuttingParams();
    ThinActiveObjects(p, radius);
    if (GetRecordCountQuiet(Work(kThinnedContoursFile)) <= 0) {
        ReportCalcError();
        return false;
    }
    // The last argument is what OffsetActiveWithDepth calls maxAngle: 36 degrees here, 180 in
    // OffsetActiveToLayer.
    OffsetContoursTestSeam(kThinnedContoursFile, 1, radius, p.Values0[0] * kDegrees, static_cast<float>(kPi / 5));
    if (CalcErrorCode != 0) {
        ReportCalcError();
        return false;
    }
    // Wipes the uncut result from the screen, so that the question below is about the corner
    // version alone.
    DrawEngineResult(PlateColour);
    // Built from the engine's raw points, because their relative distance, which marks the corner
    // stretches, is needed here.
    const std::vector<TVectorRecord> corner = CornerOffsetRecords(radius);
    RecordWriter out(sizeof(TVectorRecord), kLayerBlockRecords);
    bool ok = out.Create(Work(kScratchFile));
    if (ok) {
        out.PutMany(corner.data(), corner.size());
        ok = out.Close();
    }
    if (!ok) {
        ShowErrorMessage(kMsgShortWrite);
        return false;
    }
    DrawVectorFileRecords(corner, kPreviewPen);
    bool done = false;
    // Yes wipes the source contours from the view and appends the offset to the layer, while the
    // active file stays as it is. No wipes only the preview, and the layer is not touched.
    if (AskYesNoMessage(kQuestionKeepCornerOffset)) {
        DrawVectorFileRecords(ReadRecords(Work(kActiveObjectsFile)), PlateColour);
        done = AppendRecords(CurrentLayerFileName(), corner, CurrentLayerPen());
    } else {
        DrawVectorFileRecords(corner, PlateColour);
    }
    ReportCalcError();
    return done;
}

bool OffsetActiveOrientedToLayer(bool keepDirection, bool sharpCorners, bool keepSource, float radius) {
    if (!HaveActiveObjects() || radius < kSmallestRadius) return false;
    TSpecialCuttingParams p = ReadSpecialCuttingParams();
    // Angle and side replace the user's settings for this run only, since p is a local copy.
    RoundingAngleDegrees(p) = sharpCorners ? 20.0f : 160.0f;
    OffsetSide(p) = 1;
    CreateEmptyFile(Work(kOrientedContoursFile));
    OrientContoursByNesting(Work(kActiveObjectsFile), Work(kOrientedContoursFile), 0, 0, 1);
    // Has to come before the offset: the side is counted from the direction of travel, so a
    // reversed contour gets its path on the other side.
    if (!keepDirection) ReverseAllContours(Work(kOrientedContoursFile), -1);
    OffsetContourFile(kOrientedContoursFile, kPathBuildFile, kOffsetPen, radius, p);
    bool done = false;
    if (CalcErrorCode == 0) {
        const std::string layer = CurrentLayerFileName();
        const uint8_t pen = CurrentLayerPen();
        done = true;
        // With keepSource the contours go in first, and a failed append stops the offset from
        // following.
        if (keepSource) done = AppendActiveObjectsTo(layer, pen);
        if (done) done = AppendRecords(layer, ReadRecords(Work(kPathBuildFile)), pen);
    }
    ReportCalcError();
    return done;
}

void OffsetActiveWithDepth(uint8_t side, float maxAngle, float distance) {
    if (!HaveActiveObjects() || distance < kSmallestRadius) return;
    const TSpecialCuttingParams p = ReadSpecialCuttingParams();
    ThinActiveObjects(p, distance);
    OffsetContoursTestSeam(kThinnedContoursFile, side, OffsetTolerance(PlateRect, distance), p.Values0[0] * kDegrees,
                           maxAngle);
    if (CalcErrorCode != 0) {
        ReportCalcError();
        return;
    }
    // The active objects are replaced further down, so they are put into the layer first. This
    // waits until the engine has succeeded, so an engine error leaves both as they were.
    if (!PutActiveObjectsInto(CurrentLayerFileName())) return;

    // The raw result as 3D points whose Z is the relative distance.
    std::vector<TVectorRecord> out;
    RecordReader in(sizeof(TOffsetRecord), 1024);
    if (in.Open(Work(kOffsetPointFile))) {
        std::vector<TOffsetRecord> raw;
        TOffsetRecord next{};
        while (in.Next(&next)) raw.push_back(next);
        // The op-11 record that closes the engine's file starts no contour.
        if (!raw.empty() && raw.back().Op == op::ContourStart) raw.pop_back();
        bool havePrev = false;
        double px = 0, py = 0;
        for (const TOffsetRecord& r : raw) {
            const auto x = static_cast<float>(r.X), y = static_cast<float>(r.Y), z = static_cast<float>(r.Value);
            if (r.Op == op::ContourStart) {
                // A start is stored twice, as a move and as a 3D point at the same place, so that
                // the chain of 3D points includes the first point's Z.
                out.push_back({op::ContourStart, x, y, z});
                out.push_back({op::Point3D, x, y, z});
            } else if (!havePrev || std::fabs(r.X - px) > kSamePoint || std::fabs(r.Y - py) > kSamePoint) {
                out.push_back({op::Point3D, x, y, z});
            } else {
                // Leaves px and py at the last point kept, the reference for the next comparison.
                continue;
            }
            px = r.X;
            py = r.Y;
            havePrev = true;
        }
    }
    float largest = 0;
    for (const TVectorRecord& r : out) largest = std::max(largest, static_cast<float>(r.Z));
    // Stretches the values so that the largest becomes 1: 0.25 and 0.5 turn into 0.5 and 1. A
    // largest value of 0 would divide by zero, and one of 1 or more is left alone.
    if (largest > 0 && largest < 1)
        for (TVectorRecord& r : out) r.Z /= largest;

    // Written to a work file first, so a short write ends the function before the active objects
    // are replaced.
    RecordWriter w(sizeof(TVectorRecord), kLayerBlockRecords);
    bool ok = w.Create(Work(kOrientedContoursFile));
    if (ok) {
        w.PutMany(out.data(), out.size());
        ok = w.Close();
    }
    if (!ok) {
        ShowErrorMessage(kMsgShortWrite);
        return;
    }
    CopyVectorFile(Work(kOrientedContoursFile), Work(kActiveObjectsFile), kCopyReplace | kCopyDraw, kActiveColour);
    // Other commands, such as OffsetAndFillActive, test this flag before they use the active
    // objects.
    ActiveBufferInUse = 1;
}

void AskAndOffsetActiveWithDepth(float maxAngle) {
    // Offers a fixed 1.0 instead of the tool's radius. Too small an answer is refused by
    // OffsetActiveWithDepth, so it is not tested here.
    float distance = 1.0f;
    AskOffsetDistance(distance);
    OffsetActiveWithDepth(1, maxAngle, distance);
}

}  // namespace zevo
