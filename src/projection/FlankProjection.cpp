/*
 * Projects paths with a conical cutter whose flanks, not just its tip, may touch a trough, and
 * decides when that is needed. ProjectWithFlankCheck picks the route: the plain curved projector,
 * or a set-up routine that turns record and tool into one or two TFlankRun descriptions.
 * ProjectWithFlankCorrection carries out one run from file to file, cutting moves into parts and
 * asking FlankDepthAt for their depths. The Mode of a run selects the formula: 1 and 3 are
 * concave, 2 and 4 convex; 1 and 2 measure across Y, 3 and 4 across X.
 */
#include "projection/FlankProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "projection/ProjectionRecordFiles.h"
#include "projection/ProjectionSupport.h"
#include "tooltable/ToolTable.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr int16_t kMsgToolUnusable = 508;
constexpr int16_t kMsgLowPlungeFeed = 3279;
constexpr uint32_t kFlankBlock = 1000;
constexpr uint32_t kFlankBuffer = 5001;
constexpr float kLeastValue = 0.0001f;
constexpr float kPlainFlankLimit = 1.0f;  // degrees: a flatter cutter takes the plain projector
constexpr float kLowPlungeFeed = 0.001f;
constexpr float kSecondRunFlank = 0.1f;
constexpr float kFlankRadiusShare = 0.35f;

// Only values near 0 are replaced, and by the positive limit: -0.00005 becomes 0.0001, while -5
// passes unchanged.
float AtLeastLeast(float v) { return std::fabs(v) < kLeastValue ? kLeastValue : v; }

float Tangent(float degrees) { return std::tan(degrees * std::numbers::pi_v<float> / 180.0f); }

bool ConcaveMode(uint8_t mode) { return mode == 1 || mode == 3; }
bool AcrossY(uint8_t mode) { return mode == 1 || mode == 2; }

// The depth at (x, y) with path depth z; concave modes may shift the across-axis
// coordinate of the point.
float FlankDepthAt(const TFlankRun& run, float& x, float& y, float z) {
    if (ConcaveMode(run.Mode)) {
        if (AcrossY(run.Mode)) return FlankContactDepth(run, y, run.PosA, z);
        return FlankContactDepth(run, x, run.PosB, z);
    }
    const float u = AcrossY(run.Mode) ? y - run.PosA : x - run.PosB;
    return FlankConvexDepth(run, u) + z;
}

// The tool of the flank check, or false when the file is not to be projected.
bool FlankTool(const std::string& source, const TProjectionRecord& record, TToolRecord& tool) {
    ReadToolFromPathFile(source, tool);
    if (record.SourceMode == kSourcesDrawing) {
        const bool usable = tool.FEt >= 0.0f && (tool.FrS > 0.0f || tool.FrK > 0.0f) && tool.VXY > 0.0f &&
                            tool.WSt != 0;
        // The feed is checked on the tool found in the file; the warning changes nothing.
        if (tool.EVZ < kLowPlungeFeed) ShowWarning(GetMessageText(kMsgLowPlungeFeed, -60));
        if (!usable) GetToolRecord(tool, CurrentLayer);
    }
    if (!ValidateToolRecord(tool, kToolNeedsRadius | kToolNeedsFeed | kToolNeedsNumber)) {
        ShowError(GetMessageText(kMsgToolUnusable, -60));
        return false;
    }
    return true;
}

}  // namespace

// Works in the section across the axis, on the side below p0. At plate level the cutter reaches w
// to each side; e and f are the trough depths at its edge farther from the axis and at the other
// one. Two flank lines of slope 1 / t through those points meet in an apex at position m and depth
// h - m / t, and the flat tip sits TipRadius / t above it. FlankAngle must not be 0, since t is a
// divisor.
float FlankContactDepth(const TFlankRun& run, float& c, float p0, float z) {
    const float r = run.Radius;
    const float a = std::fabs(p0 - c);
    if (a >= r) return z;
    const float t = Tangent(run.FlankAngle);
    const float w = z * t + run.TipRadius;
    const float e = a + w >= r ? -run.K : std::sqrt(r * r - (a + w) * (a + w)) - run.K;
    const float f = a - w >= r ? -run.K : std::sqrt(r * r - (a - w) * (a - w)) - run.K;
    const float g = AtLeastLeast(p0 - a + w);
    const float h = g / t + f;
    const float l = AtLeastLeast(p0 - a - w);
    // With r = 10, K = 6, 45 degrees, tip radius 0, p0 = 20, c = 17 and z = 1: w = 1, e = 3.17, f
    // = 3.80, h = 21.80 and l = 16, so m = 17.32 and the tip is 4.48 deep.
    const float m = AtLeastLeast((t / 2.0f) * (h - e + l / t));
    const float tip = h - m / t - run.TipRadius / t;
    // The correction can only deepen: where the path already lies lower, its depth stands and c is
    // not shifted.
    if (tip < z) return z;
    // m is worked out on the side below p0; above it the position is mirrored.
    c = c <= p0 ? m : p0 + std::fabs(p0 - m);
    return tip;
}

float FlankConvexDepth(const TFlankRun& run, float u) {
    const float r = run.Radius;
    const float d = u * u >= r * r ? r : r - std::sqrt(r * r - u * u);
    // K caps the depth where the bar runs out into the flat: with r = 10 and K = 4, u = 6 gives 10
    // - 8 = 2, while u = 9 gives 5.64 and is cut to 4.
    return std::min(d, run.K);
}

// The meaning of k depends on the sign of h: for a trough it is the height of the circle's centre
// above the plate, for a bar the limit of the depth. Widening the trough leaves its deepest point
// alone: r = 10, h = 4 and fet = 2 give radius 10.7 and k 6.7, and 10.7 - 6.7 is still 4.
void FlankSegment(float h, float r, float fet, float& radius, float& k) {
    if (h > 0.0f) {
        radius = r + kFlankRadiusShare * fet;
        k = radius - h;
    } else {
        radius = r;
        k = std::fabs(h);
    }
}

void ProjectWithFlankCorrection(const std::string& source, const std::string& target, const TFlankRun& run,
                                TProjectionRecord& record) {
    TFileVar in, out;
    if (OpenProjectionFiles(in, source, out, target) != TProjectionFiles::Opened) return;
    SetDrawMode(platform::R2_COPYPEN, run.Colour);
    std::vector<TVectorRecord> block(kFlankBlock);
    TRecordWriter writer(out, kFlankBuffer);
    float previousX = 0.0f, previousY = 0.0f, previousZ = 0.0f;
    bool startPending = true;
    float lastWritten = 0.0f;
    TVectorRecord held{};
    bool holding = false;
    float highest = 0.0f;
    auto write = [&](const TVectorRecord& r) {
        writer.Put(r);
        highest = std::max(highest, +r.Z);
        if (r.Op == op::Point || r.Op == op::Point3D)
            LineToWorld(r.X, r.Y);
        else if (r.Op == op::ContourStart)
            MoveToWorld(r.X, r.Y);
    };
    for (;;) {
        uint32_t read = 0;
        BlockRead(in, block.data(), kFlankBlock, read);
        // A read error ends the loop but not the routine: what has been gathered is still flushed
        // and both files are closed.
        if (TakeIOResult() != 0) break;
        for (uint32_t i = 0; i < read; ++i) {
            TVectorRecord r = block[i];
            if (r.Op == op::ContourStart) {
                // The start is not written yet; its position waits in previousX and previousY
                // until a point follows, so a start without points leaves no record.
                startPending = true;
            } else if (r.Op == op::Point || r.Op == op::Point3D) {
                if (r.Op == op::Point) r.Z = run.OpTenDepth;
                if (startPending) {
                    MoveToWorld(previousX, previousY);
                    float sx = previousX, sy = previousY;
                    const float d = FlankDepthAt(run, sx, sy, r.Z);
                    write({op::ContourStart, sx, sy, 0.0f});
                    write({op::Point3D, sx, sy, d});
                    lastWritten = d;
                    // The Z of the start record is not used as a path depth; with the point's own
                    // Z the first move runs level instead of ramping.
                    previousZ = r.Z;
                    startPending = false;
                }
                // The surface varies only across the axis, so a long run parallel to it is not cut
                // and stays one point.
                const float change = AcrossY(run.Mode) ? r.Y - previousY : r.X - previousX;
                if (std::fabs(change) > run.Step) {
                    const int64_t n = CurvedPartCount(std::fabs(change), run.Step);
                    const double dx = static_cast<double>(r.X) - previousX;
                    const double dy = static_cast<double>(r.Y) - previousY;
                    const double dz = static_cast<double>(r.Z) - previousZ;
                    for (int64_t k = 1; k <= n; ++k) {
                        const bool last = k == n;
                        const double f = static_cast<double>(k) / static_cast<double>(n);
                        float x = last ? +r.X : static_cast<float>(previousX + f * dx);
                        float y = last ? +r.Y : static_cast<float>(previousY + f * dy);
                        const float z = last ? +r.Z : static_cast<float>(previousZ + f * dz);
                        const float h = FlankDepthAt(run, x, y, z);
                        // Parts at an unchanged height are held, each replacing the one before.
                        // For heights 0, 0, 1.2 after a written 0, the second part is written
                        // together with the third, so the slope begins where the flat stretch
                        // ends. The last part is written in either case, so nothing stays held
                        // between moves.
                        if (last || h != lastWritten) {
                            // A held part at the height of the end lies on the straight run to it.
                            if (holding && !(last && h == lastWritten)) write(held);
                            holding = false;
                            write({op::Point3D, x, y, h});
                            lastWritten = h;
                        } else {
                            held = {op::Point3D, x, y, h};
                            holding = true;
                        }
                    }
                } else {
                    float x = r.X, y = r.Y;
                    const float h = FlankDepthAt(run, x, y, r.Z);
                    write({op::Point3D, x, y, h});
                    lastWritten = h;
                }
            } else {
                write(r);
            }
            previousX = r.X;
            previousY = r.Y;
            previousZ = r.Z;
        }
        if (read < kFlankBlock) break;
    }
    writer.Flush();
    CloseFile(in);
    TakeIOResult();
    CloseFileChecked(out);
    // ZMax only grows here, so the second run of a saddle cannot lower what the first one reached.
    record.ZMax = std::max(+record.ZMax, highest);
    ShowZMaxReadout(record.ZMax);
}

void ProjectWithFlankCheck(const std::string& source, const std::string& target, float depth, const TCurvedKind& kind,
                           TProjectionRecord& record, TCurvedRun& run, const TFlankSetUp& setUp) {
    if (record.ToolOption == 0) {
        ProjectOntoCurvedSurface(source, target, depth, kind, record, run);
        return;
    }
    TToolRecord tool{};
    // A refused tool ends the command before either projector has touched the target.
    if (!FlankTool(source, record, tool)) return;
    if (tool.FWi > kPlainFlankLimit)
        setUp(source, target, tool);
    else
        ProjectOntoCurvedSurface(source, target, depth, kind, record, run);
}

void CylinderFlankSetUp(const std::string& source, const std::string& target, const TToolRecord& tool,
                        TProjectionRecord& record) {
    TFlankRun run;
    const bool concave = record.CylinderHeight > 0.0f;
    FlankSegment(record.CylinderHeight, record.CylinderRadius, tool.FEt, run.Radius, run.K);
    run.Mode = record.AxisIsX == 1 ? (concave ? 1 : 2) : (concave ? 3 : 4);
    run.Colour = 13;
    run.FlankAngle = tool.FWi;
    run.OpTenDepth = tool.FEt;
    run.TipRadius = tool.FrS;
    run.PosA = run.PosB = record.AxisPosition;
    run.Step = AcrossY(run.Mode) ? +record.StepX : +record.StepY;
    ProjectWithFlankCorrection(source, target, run, record);
}

void SaddleFlankSetUp(const std::string& source, const std::string& target, const TToolRecord& tool,
                      TProjectionRecord& record) {
    // The two segments: 1 across Y against SaddlePosition1, 2 across X against SaddlePosition2.
    auto segmentRun = [&](int segment, float flankAngle, float opTenDepth, uint16_t colour) {
        TFlankRun run;
        const float h = segment == 1 ? +record.SaddleHeight1 : +record.SaddleHeight2;
        const float r = segment == 1 ? +record.SaddleRadius1 : +record.SaddleRadius2;
        FlankSegment(h, r, tool.FEt, run.Radius, run.K);
        run.Mode = segment == 1 ? (h > 0.0f ? 1 : 2) : (h > 0.0f ? 3 : 4);
        run.Colour = colour;
        run.FlankAngle = flankAngle;
        run.OpTenDepth = opTenDepth;
        run.TipRadius = tool.FrS;
        run.PosA = record.SaddlePosition1;
        run.PosB = record.SaddlePosition2;
        run.Step = AcrossY(run.Mode) ? +record.StepX : +record.StepY;
        return run;
    };
    // The segment with the smaller radius goes first; with equal radii that is segment 2.
    const int first = record.SaddleRadius1 < record.SaddleRadius2 ? 1 : 2;
    const int second = 3 - first;
    const std::string between = WorkFilePath(kProjectionLiftFile);
    CopyVectorFile(target, between, kCopyReplace, 0);
    ProjectWithFlankCorrection(source, between, segmentRun(first, tool.FWi, tool.FEt, first == 1 ? 12 : 13), record);
    // The intermediate file starts with what the target held: the target is emptied so
    // that it holds that (a tool header) once, not twice.
    CreateEmptyFile(target);
    // The first run wrote its points as Point3D with their depths, so the depth of 0 for plain
    // points does not touch them. At 0.1 degrees a depth of 5 widens the cutter by only 0.009
    // beyond the tip radius, while an angle of 0 would make the divisor in FlankContactDepth zero.
    ProjectWithFlankCorrection(between, target, segmentRun(second, kSecondRunFlank, 0.0f, 13), record);
}

}  // namespace zevo
