#include "nc/NcMainLoop.h"

#include <cmath>
#include <string_view>

#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/ToolRecordDecode.h"
#include "core/VectorChannels.h"
#include "nc/ArcBlocks.h"
#include "nc/ContourApproach.h"
#include "nc/FeedMove.h"
#include "nc/NcAbortCheck.h"
#include "nc/NcAxisWords.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcIncludeFiles.h"
#include "nc/NcNumberFormat.h"
#include "nc/NcPositioning.h"
#include "nc/NcSpindleFeed.h"
#include "nc/PathPreprocessing.h"
#include "nc/ToolChange.h"
#include "nc/ToolLife.h"
#include "ui/ProgressBar.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

// The drawing is shown when this much time has passed since it was last shown; the
// clock is looked at every kShowCheckRecords records.
constexpr uint32_t kShowIntervalMs = 50;
constexpr uint32_t kShowCheckRecords = 256;
// Markers of op 128 (X rounded) that cancel a pending approach.
constexpr float kNoApproachMarkA = -1.0f;
constexpr float kNoApproachMarkB = 999.0f;
constexpr double kNoToolLife = 1e9;

// The loop's own values: the pending arc and its marker.
struct LoopState {
    uint8_t ArcPending = 0;
    TVectorRecord ArcMarker{};
};

// The offsets on the fields of a packed record, through aligned copies.
void HeadOffsetOf(TVectorRecord& r, const TNcGeneratorState& state) {
    float x = r.X, y = r.Y;
    ApplyHeadOffset(x, y, state);
    r.X = x;
    r.Y = y;
}

void Dialect5ZOffsetOf(TVectorRecord& r, const TNcGeneratorState& state) {
    float z = r.Z;
    ApplyDialect5ZOffset(z, state);
    r.Z = z;
}

bool SamePosition(float x, float y, float z, const TVectorRecord& last) {
    return x == last.X && y == last.Y && z == last.Z;
}

void RoundXY(TVectorRecord& r, const TNcGeneratorState& state) {
    r.X = RoundedToDialectResolution(r.X, state);
    r.Y = RoundedToDialectResolution(r.Y, state);
}

// Every cutting move is followed by the tool-life check.
void FeedMove(const TVectorRecord& r, float feed, TNcGeneratorState& state) {
    WriteFeedMove(r, state.RotaryTarget, feed, state);
    CheckToolLife(state);
}

// A move of a 3D point goes down more than five times as far as it goes sideways, below
// the surface: the plunge feed.
bool IsSteep(const TVectorRecord& r, const TVectorRecord& last) {
    const float down = r.Z - last.Z;
    if (!(std::fabs(down) > 0.001f) || !(r.Z > 0.001f)) return false;
    const float side = std::hypot(r.X - last.X, r.Y - last.Y);
    return side / 0.2f < down;
}

void HandleLine(TVectorRecord& r, LoopState& loop, TNcGeneratorState& s) {
    if (!loop.ArcPending) LineToWorld(r.X, r.Y);
    ShiftToCentringY(r, s);
    if (loop.ArcPending) {
        WriteApproachAtDepth(s.CutDepth, s);
        s.PlungeMove = 0;
        WriteArcBlock(loop.ArcMarker, r, s.FeedXY, s);
        loop.ArcPending = 0;
        return;
    }
    RoundXY(r, s);
    HeadOffsetOf(r, s);
    if (!s.ApproachPending && SamePosition(r.X, r.Y, s.CutDepth, s.LastPosition)) return;
    if (s.Dialect == 78 && s.ApproachPending && DetectDrillCycle(r, s.ApproachTarget, s)) {
        WriteApproachAtDepth(s.CutDepth, s);
        EmitIncludeFile(kIncludeDrillCycleFile, s);
        return;
    }
    WriteApproachAtDepth(s.CutDepth, s);
    r.Z = s.CutDepth;
    if (s.Dialect == 12 && SamePosition(r.X, r.Y, r.Z, s.LastPosition)) return;
    AddPathLength(r, s);
    s.PlungeMove = 0;
    FeedMove(r, s.FeedXY, s);
}

// Whether the line points from here on are plain feed moves (PlainFeedMoves) with
// nothing else of HandleLine due: no arc or approach pending, no 3D points before them,
// no centring shift of dialect 55 (the drill cycle of dialect 78 and the head offsets of
// dialect 25 come only with an approach or a dialect of other words).
bool PreparePlainLines(const LoopState& loop, const TNcGeneratorState& s, PlainFeedMoves& moves) {
    if (loop.ArcPending || s.ApproachPending || s.After3DPoints || s.WriteError) return false;
    if (s.Dialect == 55 && s.ParamBlock.RotaryCentring == 1) return false;
    return moves.Prepare(s, s.FeedXY, s.CutDepth);
}

// HandleLine of a line point while the prepared plain moves hold; false when they may
// hold no longer (a number the common notation cannot write, a worn tool replaced).
bool HandlePlainLine(TVectorRecord& r, PlainFeedMoves& moves, TNcGeneratorState& s) {
    LineToWorld(r.X, r.Y);
    r.X = moves.Rounded(r.X);
    r.Y = moves.Rounded(r.Y);
    if (SamePosition(r.X, r.Y, s.CutDepth, s.LastPosition)) return true;
    r.Z = s.CutDepth;
    AddPathLength(r, s);
    s.PlungeMove = 0;
    if (!moves.Write(r.X, r.Y, s)) {
        FeedMove(r, s.FeedXY, s);
        return false;
    }
    CheckToolLife(s);
    return !s.ApproachPending;
}

void HandlePoint3D(TVectorRecord& r, LoopState& loop, TNcGeneratorState& s) {
    if (!loop.ArcPending) LineToWorld(r.X, r.Y);
    Dialect5ZOffsetOf(r, s);
    ShiftToCentringY(r, s);
    if (s.Dialect == 39 || s.Dialect == 108) {
        s.PlungeMove = 0;
        FeedMove(r, s.FeedXY, s);
    } else if (loop.ArcPending) {
        WriteApproachAtDepth(s.LastPosition.Z, s);
        s.PlungeMove = 0;
        WriteArcBlock(loop.ArcMarker, r, s.FeedXY, s);
        loop.ArcPending = 0;
    } else {
        RoundXY(r, s);
        HeadOffsetOf(r, s);
        r.Z = r.Z + s.ZOffset;
        if (s.ApproachPending) WriteApproachAtDepth(s.ApproachDepth, s);
        AddPathLength(r, s);
        if (!s.ApproachPending && SamePosition(r.X, r.Y, r.Z, s.LastPosition) && r.Z != s.ZOffset) {
            // the point just written: no block
        } else if (IsSteep(r, s.LastPosition)) {
            s.PlungeMove = 1;
            FeedMove(r, s.PlungeFeed, s);
        } else {
            s.PlungeMove = 0;
            FeedMove(r, s.FeedXY, s);
        }
    }
    s.After3DPoints = 1;
}

void HandleContourStart(TVectorRecord& r, TNcGeneratorState& s) {
    MoveToWorld(r.X, r.Y);
    HeadOffsetOf(r, s);
    ShiftToCentringY(r, s);
    s.ApproachTarget = r;
    s.RotaryAtStart = s.RotaryTarget;
    if (s.Dialect == 39 || s.Dialect == 108) {
        s.ApproachPending = 0;
        NcText position = WritePositioningBlock(s.ApproachTarget, s);
        position += FormatRotaryWord(s.RotaryAtStart, s);
        WriteToolChange(position, s);
    } else {
        s.ApproachTarget.Z = -s.ApproachSafeZ;
        s.ApproachPending = 1;
    }
    s.ApproachDepth = s.ZOffset;
}

void HandleRapidMove(TVectorRecord& r, TNcGeneratorState& s) {
    if (s.ApproachTarget.Op == op::Empty) s.ApproachTarget = r;
    MoveToWorld(r.X, r.Y);
    Dialect5ZOffsetOf(r, s);
    HeadOffsetOf(r, s);
    ShiftToCentringY(r, s);
    if (s.ApproachPending) WriteApproachAtDepth(s.ApproachTarget.Z, s);
    s.ApproachTarget = r;
    s.RotaryAtStart = s.RotaryTarget;
    WriteToolChange(WritePositioningBlock(s.ApproachTarget, s), s);
    s.ApproachDepth = s.ZOffset;
}

void HandleMarker(const TVectorRecord& r, TNcGeneratorState& s) {
    const float mark = std::nearbyint(r.X);
    if (mark == kNoApproachMarkA || mark == kNoApproachMarkB) {
        s.ApproachPending = 0;
        return;
    }
    const float which = std::nearbyint(r.Y);
    if (which == 1.0f) {
        EmitIncludeFile(kIncludeStartFile, s);
        s.LastPosition.X = kNoPosition;
        s.LastPosition.Y = kNoPosition;
    } else if (which == 2.0f) {
        EmitIncludeFile(kIncludeEndFile, s);
    }
}

void HandleToolName(const TVectorRecord& r, bool first, TNcGeneratorState& s) {
    const ShortString<10> chars = ToolHeaderNamePart(r);
    const std::string_view part(chars.chars, chars.size());
    if (first) {
        s.ToolName = part;
        return;
    }
    NcText name(std::string_view(s.ToolName.chars, s.ToolName.size()));
    name += part;
    s.ToolName = name.view();
}

// Every record but a line point. Out of line, so that the texts of these records do not
// make the frame that every line point of the pass would set up.
[[gnu::noinline]] void HandleOtherRecord(TVectorRecord& r, LoopState& loop, TNcGeneratorState& s) {
    switch (r.Op) {
    case op::ContourStart:
        HandleContourStart(r, s);
        break;
    case op::Point3D:
        HandlePoint3D(r, loop, s);
        break;
    case op::CentreArc:
        ShiftToCentringY(r, s);
        loop.ArcMarker = r;
        loop.ArcPending = 1;
        break;
    case op::RapidMove:
        HandleRapidMove(r, s);
        break;
    case op::ContourStart3D:
        MoveToWorld(r.X, r.Y);
        s.ApproachTarget = r;
        s.RotaryAtStart = s.RotaryTarget;
        s.ApproachTarget.Z = -s.ApproachSafeZ;
        s.ApproachPending = 0;
        s.ApproachDepth = s.ZOffset;
        break;
    case op::PenChange:
        HandleMarker(r, s);
        break;
    case op::CentringEnd:
        EmitDialect55IncludeFiles(false, s);
        break;
    case op::RotaryAngles:
        s.RotaryTarget.X = r.X;
        s.RotaryTarget.Y = r.Y;
        s.RotaryTarget.Z = r.Z;
        if (s.Dialect == 108 && std::fabs(r.Z) > 0.01f) s.CAxisWarning = 1;
        break;
    case op::RotaryTurn:
        EmitNcBlock(NcText("G0 Z") + FormatNcNumber(s.ParamBlock.SafeZ, s), s);
        s.LastPosition.Z = -s.ParamBlock.SafeZ;
        s.ApproachTarget.Z = -s.ParamBlock.SafeZ;
        WriteRetractBlock(r, s);
        break;
    case op::CentringStart:
        MoveToWorld(r.X, r.Y);
        ShiftToCentringY(r, s);
        s.ApproachTarget.X = r.X;
        s.ApproachTarget.Y = r.Y;
        s.ApproachPending = 0;
        WriteToolChange(WritePositioningBlock(s.ApproachTarget, s), s);
        s.ApproachDepth = s.ZOffset;
        EmitDialect55IncludeFiles(true, s);
        break;
    case op::ToolGeometry:
        s.Dialect12Compensation = s.Dialect12Answer && (r.Y > 0.0f || r.Z > 0.0f) ? 1 : 0;
        break;
    case op::ToolName1:
        HandleToolName(r, true, s);
        break;
    case op::ToolName2:
        HandleToolName(r, false, s);
        break;
    case op::ToolFunction:
        if (r.Z >= 0.0f) s.PlungeFeed = r.Z;
        break;
    case op::ToolFeed:
        s.FeedXY = r.X;
        s.CutDepth = r.Y;
        s.ZOffset = 0.0f;
        s.ApproachSafeZ = r.Z;
        ApplyDialect5ZOffset(s.CutDepth, s);
        s.ApproachDepth = s.ZOffset;
        break;
    case op::ToolSpeed:
        s.NextSpeed = SpindleSpeedOfRecord(r.X);
        s.ToolLife = r.Y > 1.0f ? static_cast<double>(r.Y) : kNoToolLife;
        s.NextToolNumber = ToolNumberOfRecord(r.Z);
        ++s.ToolIndex;
        break;
    default:
        break;
    }
}

void HandleRecord(TVectorRecord& r, LoopState& loop, TNcGeneratorState& s) {
    if (r.Op == op::Point) HandleLine(r, loop, s);
    else HandleOtherRecord(r, loop, s);
}

}  // namespace

float SpindleSpeedOfRecord(float x) {
    if (!(x > 0.0f)) return 0.0f;
    return x > kMaxSpindleSpeed ? kMaxSpindleSpeed : x;
}

void ApplyHeadOffset(float& x, float& y, const TNcGeneratorState& state) {
    if (state.Dialect != 25 || state.NextToolNumber <= 1000) return;
    static constexpr float kOffsets[9][2] = {{0, 0},  {0, 32},  {0, 64},  {0, 96},   {0, 128},
                                             {32, 128}, {64, 128}, {96, 128}, {128, 128}};
    const int32_t k = state.NextToolNumber - 1000;
    for (int bit = 0; bit <= 8; ++bit) {
        if (k & (1 << bit)) {
            x += kOffsets[bit][0];
            y += kOffsets[bit][1];
            return;
        }
    }
}

void ApplyDialect5ZOffset(float& z, const TNcGeneratorState& state) {
    if (state.Dialect != 5) return;
    z = z - state.Dialect5ZOffset;
    if (z < 0.0f) z = 0.0f;
}

void ShiftToCentringY(TVectorRecord& record, const TNcGeneratorState& state) {
    if (state.Dialect == 55 && state.ParamBlock.RotaryCentring == 1) record.Y = record.Y - state.CentringYOffset;
}

bool DetectDrillCycle(const TVectorRecord& record, const TVectorRecord& target, const TNcGeneratorState& state) {
    if (state.Dialect != 78) return false;
    return RoundedToDialectResolution(target.X, state) == record.X &&
           RoundedToDialectResolution(target.Y, state) == record.Y;
}

void EmitDialect55IncludeFiles(bool start, TNcGeneratorState& state) {
    if (state.Dialect != 55 || state.ParamBlock.RotaryCentring != 1) return;
    EmitIncludeFile(start ? kIncludeCentringStartFile : kIncludeCentringEndFile, state);
}

void RunNcMainLoop(TNcGeneratorState& state) {
    // Step 1: arcs fitted, which may name another path file.
    FitArcsBeforeNcOutput(state);
    // A fitting stopped by Escape left part of the path: nothing of it is written.
    if (state.Stopped) return;

    // Step 2: the path file and the progress bar.
    RecordBufferHold hold;
    uint8_t channel = 0;
    OpenChannel(state.PathFileName, 1, channel, 0);
    if (channel == 0) return;
    StartProgress(GetRecordCount(state.PathFileName));

    // Step 3: the start of the loop.
    state.ApproachPending = 1;
    state.After3DPoints = 0;
    state.ApproachDepth = state.ZOffset;
    state.ToolIndex = -1;
    LoopState loop;
    PlainFeedMoves moves;
    const bool plainPass = PlainFeedMoves::TakesPass(state);

    // Step 4: blocks of 5000 records, each handled in place.
    int32_t done = 0;
    uint32_t shown = GetTickCountMs();
    uint32_t sinceCheck = 0;
    while (true) {
        uint16_t read = 0;
        ReadChannel(channel, kBlockRecords, read);
        if (read == 0) break;
        done += read;
        StepProgressBar(done);
        SetDrawMode(platform::R2_COPYPEN, kNcPathColour);
        // Whether the plain moves were prepared since the pass last changed otherwise,
        // and whether they hold.
        bool prepared = false;
        bool plain = false;
        for (uint16_t i = 0; i < read && !state.WriteError; ++i) {
            TVectorRecord& r = RecordBuffer[i];
            if (r.Op == op::Point && !prepared) {
                plain = plainPass && PreparePlainLines(loop, state, moves);
                prepared = true;
            }
            if (r.Op == op::Point && plain) {
                if (!HandlePlainLine(r, moves, state)) prepared = false;
            } else {
                HandleRecord(r, loop, state);
                prepared = false;
            }
            if (++sinceCheck == kShowCheckRecords) {
                sinceCheck = 0;
                const uint32_t now = GetTickCountMs();
                if (now - shown >= kShowIntervalMs) {
                    PumpMessages();
                    shown = now;
                    prepared = false;
                }
            }
        }
        if (state.WriteError) break;
        if (CheckNcAbort()) {
            state.Stopped = 1;
            break;
        }
        if (read < kBlockRecords) break;
    }

    // Step 5.
    CloseChannel(channel);
}

}  // namespace zevo
