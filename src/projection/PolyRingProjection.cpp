/*
 * Works with a surface of revolution around a vertical axis: the height at a point is that of a
 * radial profile, looked up at the point's distance from the ring centre. RunPolyRingProjection
 * hands the command frame its hooks and command table, and the routines behind them shade the
 * plate, project onto the surface or bend the drawing onto the profile. The profile lives in a
 * work file, which shading, projecting, mapping and strip drawing each load anew, so an edited
 * profile takes effect at the next use. The centre is kept in the record. Ring mapping goes
 * through a second work file and replaces the drawing only after it has succeeded.
 */
#include "projection/PolyRingProjection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "drawing/PointMarkers.h"
#include "projection/BodyDialogs.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionPathServices.h"
#include "projection/ProjectionSupport.h"
#include "reliefmodel/ProfileTables.h"
#include "ui/ParamForms.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr int16_t kMsgNoProfile = 1679;
constexpr int16_t kMsgMappingNeedsDrawing = 2181;
constexpr int16_t kMsgStartRadiusCaption = 2176;
constexpr int16_t kMsgStartRadius = 2388;
constexpr uint8_t kFormCancelled = 3;
constexpr uint16_t kCentreColour = 12;
constexpr uint16_t kMappedColour = 12;
constexpr int16_t kCentreSnapMode = -3;
// Nearer to the centre than this a point is not moved, because the mapping scales by a quotient
// with the distance as divisor.
constexpr float kAtCentre = 0.001f;
// Least distance, Z included, between a mapped point and the last one written; closer points are
// dropped.
constexpr float kClosestPoints = 0.005f;
// Records read at a time; a shorter read marks the end of the source file.
constexpr uint32_t kMappingBlock = 5000;
constexpr uint32_t kMappingBuffer = 500;
constexpr int kCentreXItem = 4;
constexpr int kCentreYItem = 5;
constexpr const char* kRingPicture = "ProjBPRing";

// A profile needs at least two records to hold one line, so a missing, empty or single-point file
// does not count as usable.
bool ProfileFileUsable() { return GetRecordCountQuiet(WorkFilePath(kProjectionPathFile)) > 1; }

void DrawCentreMarker(const TProjectionRecord& record) {
    DrawPointMarker(TVectorRecord2D{op::Point, record.PolyRingX, record.PolyRingY}, kCentreColour, -1, kUnknownZ);
}

}  // namespace

// ---- Surface -------------------------------------------------------------------------------

float RingProfileHeight(const TRingSurface& surface, float x, float y) {
    // Only the distance from the centre matters, not the direction: with the centre at (10, 10),
    // the point (13, 14) takes the profile height at 5. No bounds are tested here.
    const float dx = x - surface.CentreX, dy = y - surface.CentreY;
    return PolylineProfileHeight(surface.Profile, std::sqrt(dx * dx + dy * dy));
}

// The bounded height used for projecting: outside Bounds it is 0, whatever the profile holds
// there. Bounds must therefore be set before the first call.
float RingSurfaceHeight(const TRingSurface& surface, float x, float y) {
    if (!surface.Bounds.Contains(x, y)) return 0.0f;
    return RingProfileHeight(surface, x, y);
}

float RingRadiusAtArcLength(const TProfile& profile, float s) {
    // Limits the index to the records really held; with none it is -1, the loop does not run and
    // the result is 0.
    const int32_t last = std::min<int32_t>(profile.LastIndex, static_cast<int32_t>(profile.Records.size()) - 1);
    float walked = 0.0f, reached = 0.0f;
    for (int32_t i = 1; i <= last; ++i) {
        const TVectorRecord& p = profile.Records[static_cast<size_t>(i - 1)];
        const TVectorRecord& q = profile.Records[static_cast<size_t>(i)];
        const float dx = q.X - p.X, dy = q.Y - p.Y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // walked never exceeds s here, so the strict comparison can hold only for a length above
        // 0. Repeated profile points are thus passed over without a division by zero.
        if (walked + length > s) return reached + dx * (s - walked) / length;
        walked += length;
        reached += dx;
    }
    return reached;
}

// ---- Ring mapping --------------------------------------------------------------------------

void MapPointOntoRing(TRingMapping& mapping, TRecordWriter& out, uint8_t op, float x, float y, float z) {
    // Takes the distance from the centre as a length along the profile and replaces it by the
    // horizontal distance reached there. The direction from the centre and Z stay as they are.
    const float dx = x - mapping.CentreX, dy = y - mapping.CentreY;
    const float r = std::sqrt(dx * dx + dy * dy);
    TVectorRecord p{op, x, y, z};
    if (r >= kAtCentre) {
        // For r = 5 and a profile starting with a segment from (0, 0) to (3, 4), the new radius is
        // 3 and f is 0.6, so the point moves inwards.
        const float f = RingRadiusAtArcLength(mapping.Profile, r) / r;
        p.X = mapping.CentreX + dx * f;
        p.Y = mapping.CentreY + dy * f;
    }
    const float ex = p.X - mapping.Last.X, ey = p.Y - mapping.Last.Y, ez = p.Z - mapping.Last.Z;
    // A dropped point is neither written nor drawn and leaves Last alone, so several tiny steps
    // add up until one is far enough away.
    if (std::sqrt(ex * ex + ey * ey + ez * ez) < kClosestPoints) return;
    out.Put(p);
    mapping.Last = p;
    if (op == op::ContourStart)
        MoveToWorld(p.X, p.Y);
    else
        LineToWorld(p.X, p.Y);
}

// Cuts the straight line from Previous to q into parts and maps every division point, since a
// straight line generally becomes a curve on the ring. Previous must hold the source position, not
// the mapped one. The start itself is not written again.
void MapSegmentOntoRing(TRingMapping& mapping, TRecordWriter& out, const TVectorRecord& q) {
    const TVectorRecord p = mapping.Previous;
    const double dx = static_cast<double>(q.X) - p.X;
    const double dy = static_cast<double>(q.Y) - p.Y;
    // Without travel in X or Y nothing is written; the caller still takes q as the new Previous.
    if (std::fabs(dx) + std::fabs(dy) == 0.0) return;
    const double extent = std::max(std::fabs(dx), std::fabs(dy));
    // Always one part more than the step fits, held in 64 bits against tiny steps.
    const int64_t n = mapping.Step > 0.0f ? static_cast<int64_t>(std::trunc(extent / mapping.Step)) + 1 : 1;
    const double dz = static_cast<double>(q.Z) - p.Z;
    for (int64_t i = 1; i <= n; ++i) {
        const double f = static_cast<double>(i) / static_cast<double>(n);
        const bool end = i == n;
        // The last part uses q's own coordinates, so the segment ends exactly there without
        // rounding from the interpolation.
        MapPointOntoRing(mapping, out, q.Op, end ? +q.X : static_cast<float>(p.X + f * dx),
                         end ? +q.Y : static_cast<float>(p.Y + f * dy), end ? +q.Z : static_cast<float>(p.Z + f * dz));
    }
}

// Copies source to target record by record, mapping the path points and drawing them as it goes.
// False means that a file could not be opened or that an error came up on the way; the target may
// then be incomplete and must not be used.
bool MapFileOntoRing(TRingMapping& mapping, const std::string& source, const std::string& target) {
    TFileVar in;
    if (!OpenRecordsForReading(in, source)) return false;
    TFileVar out;
    AssignFileChecked(out, target);
    RewriteFileChecked(out, sizeof(TVectorRecord));
    if (!out.IsOpen()) {
        CloseFile(in);
        TakeIOResult();
        return false;
    }
    // An error of an earlier command must not count against this mapping.
    const int32_t pending = CalcErrorCode;
    CalcErrorCode = 0;
    bool whole = true;
    SetDrawMode(platform::R2_COPYPEN, kMappedColour);
    std::vector<TVectorRecord> block(kMappingBlock);
    TRecordWriter writer(out, kMappingBuffer);
    for (;;) {
        uint32_t read = 0;
        BlockRead(in, block.data(), kMappingBlock, read);
        if (TakeIOResult() != 0) {
            whole = false;
            break;
        }
        for (uint32_t i = 0; i < read; ++i) {
            TVectorRecord q = block[i];
            switch (q.Op) {
                case op::Point:
                    // Previous holds the already changed record, so once a 3D point has come, the
                    // plain points after it also become 3D points at CurrentDepth. The next
                    // contour start ends this.
                    if (mapping.Previous.Op == op::Point3D) {
                        q.Op = op::Point3D;
                        q.Z = mapping.CurrentDepth;
                    } else {
                        q.Z = 0.0f;
                    }
                    MapSegmentOntoRing(mapping, writer, q);
                    break;
                case op::ContourStart:
                    q.Z = 0.0f;
                    MapPointOntoRing(mapping, writer, q.Op, q.X, q.Y, q.Z);
                    break;
                case op::Point3D: MapSegmentOntoRing(mapping, writer, q); break;
                case op::ToolFeed:
                    // The depth is taken from the Y of this record and holds for later points
                    // until another such record; the record itself passes through unmapped.
                    mapping.CurrentDepth = q.Y;
                    writer.Put(q);
                    break;
                default: writer.Put(q); break;
            }
            // Keeps the unmapped position, so that the next segment is divided along the source
            // line. Other records do not touch it and may stand between two points of a path.
            if (q.Op == op::Point || q.Op == op::ContourStart || q.Op == op::Point3D) mapping.Previous = q;
        }
        if (read < kMappingBlock) break;
    }
    // The writer still holds buffered records, which must go out before the file is closed.
    writer.Flush();
    CloseFile(in);
    TakeIOResult();
    CloseFileChecked(out);
    // Tested after the flush and the close, so that an error either of them leaves in
    // CalcErrorCode also makes the mapping fail.
    whole = whole && CalcErrorCode == 0;
    // The earlier error comes back only if the mapping added none; otherwise the new one stays.
    if (CalcErrorCode == 0) CalcErrorCode = pending;
    return whole;
}

namespace {

// The start radius form; false when cancelled.
bool EditRingStartRadius(TProjectionRecord& record, float lastAbscissa) {
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(kMsgStartRadius, -29), 'S', 8, record.RingStartRadius, 0.0f,
                             lastAbscissa, 3);
    RunParameterFormPlain(GetMessageText(kMsgStartRadiusCaption, -39), form, 1);
    if (ExitCode(form) == kFormCancelled) return false;
    // The upper limit is raised to at least 0 because std::clamp needs a lower limit no greater
    // than the upper one, and the last abscissa could be negative.
    record.RingStartRadius = std::clamp(+form[0].Value, 0.0f, std::max(lastAbscissa, 0.0f));
    return true;
}

}  // namespace

// Loads the profile without tool correction, asks for the start radius, then maps the drawing into
// the work file. Cancelling the form leaves both the record and the drawing unchanged.
void RunRingMapping(TProjectionRecord& record) {
    TRingMapping mapping;
    LoadProfile(kProjectionPathFile, false, 0.0f, mapping.Profile);
    // A single point has no length to walk along: every point would fall onto the centre.
    if (mapping.Profile.LastIndex < 1) {
        ShowWarning(GetMessageText(kMsgNoProfile, -60));
        return;
    }
    if (!EditRingStartRadius(record, mapping.Profile.Records.back().X)) return;
    mapping.CentreX = record.PolyRingX;
    mapping.CentreY = record.PolyRingY;
    // The finer of the two steps sets the division of the segments.
    mapping.Step = std::min(+record.StepX, +record.StepY);
    const std::string drawing = WorkFilePath(kProjectionSourceFile);
    const std::string work = WorkFilePath(kProjectAgainFile);
    // The drawing is replaced only by a whole mapping.
    if (MapFileOntoRing(mapping, drawing, work)) CopyVectorFile(work, drawing, kCopyReplace, 0);
}

// ---- Display and settings ------------------------------------------------------------------

void ShowRingCentreInMenu(const TProjectionRecord& record) {
    ProjectionMenuSuffixHook(kCentreXItem, FormatNumber(8, 3, record.PolyRingX));
    ProjectionMenuSuffixHook(kCentreYItem, FormatNumber(8, 3, record.PolyRingY));
}

void DrawRingProfileStrips(const TProjectionRecord& record, const TSurfaceKindScreen& screen) {
    // Without a usable profile the strips are cleared, so that no earlier profile stays on show.
    if (!ProfileFileUsable()) {
        ClearTopSectionPanel(screen.TopStrip);
        ClearSideSectionPanel(screen.RightStrip);
        return;
    }
    TProfile profile;
    LoadProfile(kProjectionPathFile, false, 0.0f, profile);
    // The profile on both sides of the centre, from the far left (or bottom) to the far right (top).
    auto mirrored = [&](float centre) {
        std::vector<TStripPoint> points;
        points.reserve(2 * profile.Records.size());
        // Runs backwards through the left half to keep the positions rising: a centre of 10 and
        // profile X of 0, 3, 6 give 4, 7, 10, then 10, 13, 16.
        for (auto it = profile.Records.rbegin(); it != profile.Records.rend(); ++it)
            points.push_back({centre - it->X, it->Y});
        for (const TVectorRecord& r : profile.Records) points.push_back({centre + r.X, r.Y});
        return points;
    };
    // The right strip runs along Y and is laid out around the centre's Y, the top strip around its
    // X; both share the height limit Top.
    DrawProfileStrip(screen.RightStrip, true, mirrored(record.PolyRingY), profile.Top);
    DrawProfileStrip(screen.TopStrip, false, mirrored(record.PolyRingX), profile.Top);
}

void PickRingCentre(TProjectionRecord& record, const TSurfaceKindScreen& screen) {
    TVectorRecord2D point{op::Point, record.PolyRingX, record.PolyRingY};
    PickPoint3D(point, -1, kCentreSnapMode, kUnknownZ);
    // A pick that comes back with another Op, or with the same position, changes neither the
    // record nor the strips.
    if (point.Op == op::Point && (point.X != record.PolyRingX || point.Y != record.PolyRingY)) {
        record.PolyRingX = point.X;
        record.PolyRingY = point.Y;
        DrawRingProfileStrips(record, screen);
    }
    ClearStatusLine();
}

void ShadeRingSurface(const TProjectionRecord& record, const TSurfaceKindScreen& screen) {
    if (!CheckProjectionPathFiles(false)) return;
    TRingSurface surface;
    LoadProfile(kProjectionPathFile, false, 0.0f, surface.Profile);
    surface.CentreX = record.PolyRingX;
    surface.CentreY = record.PolyRingY;
    float scale = 1.0f;
    ComputeHeightColourScale(true, scale, surface.Profile.Lowest, surface.Profile.Top);
    // Uses the height without the bounds test, because Bounds is not set up on this path.
    ShadePlateHeights(
        screen.Plate, [&](float x, float y) { return RingProfileHeight(surface, x, y); }, scale, 1, true);
}

// Fills in the hooks for the shared projector. They refer to the local surface and to record, so
// kind must not be used after this call returns.
void ProjectOntoRingSurface(TProjectionRecord& record, bool again) {
    TRingSurface surface;
    TCurvedKind kind = MakeSurfaceKind(kPolyRingFunctionCode);
    kind.CheckInput = [] { return CheckProjectionPathFiles(false); };
    // Must run before Depth is asked for: it loads the profile, offset by the tool radius if
    // wanted, and sets the centre and the bounds that RingSurfaceHeight reads.
    kind.SetUp = [&](bool toolCorrection) {
        LoadProfile(kProjectionPathFile, toolCorrection, record.ToolRadius, surface.Profile);
        surface.CentreX = record.PolyRingX;
        surface.CentreY = record.PolyRingY;
        surface.Bounds = WidenedPlate(MeanProjectionStep(record));
    };
    kind.Step = [&] { return MeanProjectionStep(record); };
    kind.Depth = [&](float x, float y) { return RingSurfaceHeight(surface, x, y); };
    kind.Release = [&] { surface.Profile = TProfile{}; };
    ProjectSourcesOntoSurface(record, again, kind);
}

namespace {

// Like the other command routines it takes no arguments and gets its data through
// SurfaceKindCall(), whose Record and Screen must be set before a row runs.
void StoreRingProfile() {
    StoreProjectProfileByName(WorkFilePath(kProjectionPathFile));
    if (ProfileFileUsable()) DrawRingProfileStrips(*SurfaceKindCall().Record, *SurfaceKindCall().Screen);
}
// 8782 the cone body, 8783 the torus body.
void EditRingBody() {
    TProjectionRecord& record = *SurfaceKindCall().Record;
    if (SurfaceKindCall().Code == 8782)
        EditConeBody(record);
    else
        EditTorusBody(record);
    // Redraws after either dialog without asking whether it changed anything.
    if (ProfileFileUsable()) DrawRingProfileStrips(record, *SurfaceKindCall().Screen);
}
void PickRingCentreCommand() { PickRingCentre(*SurfaceKindCall().Record, *SurfaceKindCall().Screen); }
// The mapping rewrites the drawing file, so it is refused with a warning while the record's source
// is anything else.
void RunRingMappingCommand() {
    if (SurfaceKindCall().Record->SourceMode == kSourcesDrawing)
        RunRingMapping(*SurfaceKindCall().Record);
    else
        ShowWarning(GetMessageText(kMsgMappingNeedsDrawing, -60));
}

// The kind's own commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). The first row that holds a
// code runs it; a code in none goes to the rows every framed kind answers alike
// (SurfaceKindTailCommandTable), and a code in neither does nothing.
constexpr CommandRow kPolyRingCommands[] = {
    {8781, 8781, StoreRingProfile, "StoreRingProfile", kRowPlain},
    {8782, 8783, EditRingBody, "EditRingBody", kRowPlain},
    {8785, 8786, PickRingCentreCommand, "PickRingCentreCommand", kRowPlain},
    {8787, 8787, ShadeSurfaceKindCommand, "ShadeSurfaceKindCommand", kRowPlain},
    {8796, 8796, RunRingMappingCommand, "RunRingMappingCommand", kRowPlain},
};

}  // namespace

// Gives out the same rows the frame runs; the table has static storage, so the span stays valid.
std::span<const CommandRow> PolyRingCommandTable() { return kPolyRingCommands; }

// The hooks hold references to record and are used while RunSurfaceKindFrame runs, so record must
// outlive that call.
void RunPolyRingProjection(TProjectionRecord& record) {
    TSurfaceKindFrame frame;
    frame.DrawStrips = [&](const TSurfaceKindScreen& screen) {
        DrawCentreMarker(record);
        DrawRingProfileStrips(record, screen);
    };
    frame.Picture = [] { return std::string(kRingPicture); };
    frame.Shade = [&](const TSurfaceKindScreen& screen) { ShadeRingSurface(record, screen); };
    frame.Project = [&](bool again) { ProjectOntoRingSurface(record, again); };
    frame.AfterCommand = [&] { ShowRingCentreInMenu(record); };
    // The centre marker keeps the screen under it until the kind is left.
    frame.Leave = [] { FreePointMarkers(); };
    frame.Commands = kPolyRingCommands;
    RunSurfaceKindFrame(record, frame);
}

}  // namespace zevo
