/*
 * Runs a path file's records on the machine, in the preview or in both. RunPathOnMachine fills the
 * shared state PathRun, checks the travel, opens the driver and calls RunPathRecords for each
 * repetition or copy. That loop fetches records in blocks; ActOnRecord turns them into rapid and
 * feed moves, and MovePathPoint converts these from path to machine coordinates, draws and sends
 * them. Further depth passes replay a tool's records by setting RecordIndex back. MachineError is
 * the common stop signal: once it is positive, MovePathPoint does nothing and the loop ends.
 */
#include "machine/PathRun.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "machine/MachineDispatcher.h"
#include "machine/MachineErrors.h"
#include "machine/SerialLink.h"
#include "machine/TravelLimitCheck.h"

namespace zevo {

// One run at a time: all helpers work on this object. Its Machine and Context point to the
// caller's objects and are not owned.
TPathRunState PathRun;

namespace {
void PreviewRapid(float x, float y, float z) { ProjMoveOrDraw(PathRun.Preview, x, y, z); }
void PreviewLine(float x, float y, float z) { ProjLineTo(PathRun.Preview, x, y, z); }
}  // namespace
// DrawPreview goes through these two, so the preview moves can be observed or replaced without
// touching the conversion in MovePathPoint.
TestSeam<void(float, float, float)> RunPreviewRapidTestSeam{PreviewRapid};
TestSeam<void(float, float, float)> RunPreviewLineTestSeam{PreviewLine};

namespace {

// By value: the fields of the packed records may not be bound to references.
float Min(float a, float b) { return b < a ? b : a; }

constexpr uint8_t kReadRecords = 1;
constexpr uint8_t kReadOnly = 0;
constexpr float kPerMinute = 0.06f;  // mm/s x 0.06 = m/min
constexpr float kFrameLeg = 5.0f;    // legs of the corner marks of a copy frame
constexpr uint8_t kYes = 'J';

TPathRunState& S() { return PathRun; }
// Usable only once RunPathOnMachine has set the pointer; it is not tested here.
const TMachineRecord& M() { return *PathRun.Machine; }

// Machine types whose Z is measured from the spindle nose (the tool length counts) and
// whose end retract is sent; the others measure from the tool tip.
bool SubtractsToolLength(uint8_t type) {
    switch (type) {
        case kMachineMimaki: case kMachineLangMcg: case kMachineVhf: case kMachineKuhlmann:
        case kMachineGravograph: case kMachineRoland3D: case kMachineRoland2D: return true;
        default: return false;
    }
}
// Types that refuse a machine Z below 0 once the guided set-up was done.
bool ChecksBelowZero(uint8_t type) {
    return type == kMachineMimaki || type == kMachineLangMcg || type == kMachineVhf || type == kMachineKuhlmann;
}

// The machine's current zero point; the first one when the number is out of range.
const TZeroPoint& ZeroPointOf(const TMachineRecord& m) {
    const uint8_t n = m.CurrentZeroPoint;
    return m.ZeroPoints[n >= 1 && n <= kZeroPointCount ? n - 1 : 0];
}
const TZeroPoint& CurrentZero() { return ZeroPointOf(M()); }

bool PreviewOn() { return M().RunPreview == kYes; }
bool PreviewInMachine() { return M().PreviewInMachineCoordinates == kYes; }

void DrawPreview(bool rapid, float x, float y, float z) {
    if (rapid)
        RunPreviewRapidTestSeam(x, y, z);
    else
        RunPreviewLineTestSeam(x, y, z);
}

void Rapid(float x, float y, float z) { MovePathPoint(true, false, x, y, z); }
void Feed(float x, float y, float z) { MovePathPoint(false, false, x, y, z); }
// The path position records ClearZ, but the machine goes to its own Z 0 whatever the zero point
// and tool length are. This is the lift used around a tool start.
void Lift(float x, float y) { MovePathPoint(true, true, x, y, S().ClearZ); }
void Count() {
    if (S().WithMachine) CountMachineBlock(M());
}
void PlungeCounted() {
    ++S().PlungeCount;
    // The panel's field has 16 bits: the count itself goes on, the shown number stops at 32767.
    S().Status.Plunges = static_cast<int16_t>(std::min<int32_t>(S().PlungeCount, std::numeric_limits<int16_t>::max()));
}
// The cutting feed when (x, y) differs from where the tool is, else the plunge feed.
void XYOrZFeed(float x, float y) {
    // An exact comparison is enough, because PathX and PathY hold the very floats of the last
    // move.
    if (x != S().PathX || y != S().PathY)
        SelectCutFeed();
    else
        SelectPlungeFeed();
}

// The values of a tool become the current tool's: pen, name, feeds (limited to MaxFeed,
// in mm/s), rpm, depth, clearance, T number and tool life.
void TakeToolValues(const TToolRecord& t) {
    TPathRunState& s = S();
    s.ToolPen = static_cast<int16_t>(t.Pen);
    std::string name = t.Name.str();
    if (name.size() > 20) name.resize(20);
    s.ToolName = name;
    s.SpindleRpm = t.Spd;
    s.ToolDepth = t.FEt;
    s.ToolClearance = t.Off;
    s.ToolNumber = t.WSt;
    // A life of 1 or less means no limit; infinity makes the test in MovePathPoint skip the tool.
    s.ToolLife = t.StZ > 1.0f ? t.StZ : std::numeric_limits<float>::infinity();
    s.RapidSpeed = M().RapidFeed / kPerMinute;
    // The limit applies in m/min before the conversion: a tool feed of 3 with a MaxFeed of 2.4
    // gives 2.4 / 0.06 = 40 mm/s. The rapid speed above does not take part in this limit.
    s.FeedXY = Min(t.VXY, M().MaxFeed) / kPerMinute;
    s.FeedZ = Min(t.EVZ, M().MaxFeed) / kPerMinute;
    s.Status.ToolLife = s.ToolLife;
}

void SetPreviewColour() {
    TPathRunState& s = S();
    // A negative fixed colour means none is set, and the pen of the current tool decides.
    s.PreviewColour = s.FixedPreviewColour >= 0 ? s.FixedPreviewColour : s.ToolPen;
    if (PreviewOn()) s.Preview.ColourBelow = static_cast<uint16_t>(s.PreviewColour);
}

void BeginRunPreview() {
    if (!PreviewOn()) return;
    BeginProjectedView(S().ViewBox, S().Preview, M().PreviewRotation, M().PreviewTilt, 'J', true, false);
    switch (M().PreviewColourMode) {
        case 1: S().FixedPreviewColour = 7; break;
        case 2: S().FixedPreviewColour = 3; break;
        case 3: S().FixedPreviewColour = 12; break;
        default: S().FixedPreviewColour = -1; break;
    }
    // Without a fixed colour nothing can be set yet; StartToolPath does it once the tool's pen is
    // known.
    if (S().FixedPreviewColour >= 0) SetPreviewColour();
}

void MovePreviewPen(float x, float y, float z) {
    if (PreviewOn()) ProjMoveTo(S().Preview, x, y, z);
}

// ---- The open path file -----------------------------------------------------------------

void ClosePathFile() {
    if (S().Channel != 0) CloseChannel(S().Channel);
    // Zero marks the file as closed, so a second call does nothing.
    S().Channel = 0;
}

// Record RecordIndex into r, from the block read last or from a new block read at that
// index. False when it cannot be read.
bool FetchRecord(TVectorRecord& r) {
    TPathRunState& s = S();
    // The block covers BlockStart up to, but not including, BlockStart + BlockCount: with 100 and
    // 50, records 100 to 149. A jump back to the tool's start for another pass either falls inside
    // it or causes a new read from there.
    if (s.RecordIndex < s.BlockStart || s.RecordIndex >= s.BlockStart + s.BlockCount) {
        s.BlockStart = s.RecordIndex;
        // Emptied before the read, so that a failing read cannot leave old records looking valid
        // under the new start.
        s.BlockCount = 0;
        SeekChannel(s.Channel, s.RecordIndex);
        uint16_t read = 0;
        ReadChannel(s.Channel, kRunBlockRecords, read);
        if (read == 0 || RecordBuffer == nullptr) return false;
        std::copy(RecordBuffer, RecordBuffer + read, s.Block.get());
        s.BlockCount = read;
    }
    r = s.Block[s.RecordIndex - s.BlockStart];
    return true;
}

// ---- The record table ------------------------------------------------------------------

// Z of a 3D point in the current pass: clamped to the pass depth or scaled by Ratio.
float PassZ(float z) {
    // Z grows downwards. With a pass depth of 2 out of 5 the ratio is 0.4: a point at Z 4 goes to
    // 2 when clamped and to 1.6 when scaled, a point at Z 1 to 1 or 0.4. ApproachZ is added in
    // both cases. At ratio 1 the point keeps its full depth.
    const TPathRunState& s = S();
    if (s.Ratio < 1 && s.Clamp) return Min(z, s.PassDepth) + s.ApproachZ;
    return z * s.Ratio + s.ApproachZ;
}

// PenState tells what the next point has to do first. A rapid record only places the tool above
// its target; the plunge waits for the point that follows, so rapid records in a row never touch
// the material. After a tool start no contour start is known yet, and the point itself becomes the
// place of the plunge.
void ActOnRecord(const TVectorRecord& r) {
    TPathRunState& s = S();
    const TMachineRecord& m = M();
    switch (r.Op) {
        case op::Point:
            switch (s.PenState) {
                // The path position is the contour's start from the rapid record before: plunge
                // there, then cut to this point.
                case kPenUp:
                    Count();
                    Rapid(s.PathX, s.PathY, s.ApproachZ);
                    SelectPlungeFeed();
                    Feed(s.PathX, s.PathY, s.WorkZ);
                    SelectCutFeed();
                    Feed(r.X, r.Y, s.WorkZ);
                    PlungeCounted();
                    break;
                case kPenContour:
                    SelectCutFeed();
                    Feed(r.X, r.Y, s.WorkZ);
                    break;
                // Coming from 3D points the tool may stand at another depth, so it first goes to
                // WorkZ on the spot and then cuts sideways.
                case kPenPoints3D:
                    SelectCutFeed();
                    Feed(s.PathX, s.PathY, s.WorkZ);
                    Feed(r.X, r.Y, s.WorkZ);
                    break;
                default:
                    Count();
                    Lift(r.X, r.Y);
                    Rapid(r.X, r.Y, s.ClearZ);
                    Rapid(r.X, r.Y, s.ApproachZ);
                    SelectPlungeFeed();
                    Feed(r.X, r.Y, s.WorkZ);
                    PlungeCounted();
                    break;
            }
            // After 3D points the state stays as it is, so each further flat point sets the depth
            // again before it moves.
            if (s.PenState != kPenPoints3D) s.PenState = kPenContour;
            break;
        case op::ContourStart:
        case op::Arc:
        case op::RapidMove:
            if (s.PenState == kPenUp) {
                Rapid(r.X, r.Y, s.ClearZ);
            } else if (s.PenState == kPenToolStart) {
                Lift(r.X, r.Y);
                Rapid(r.X, r.Y, s.ClearZ);
            } else {
                // The tool is in the material here: it must go up where it stands before it
                // travels, or it would cut across the work.
                SelectRapidFeed();
                Rapid(s.PathX, s.PathY, s.ClearZ);
                Rapid(r.X, r.Y, s.ClearZ);
            }
            s.PenState = kPenUp;
            break;
        case op::Point3D:
            if (s.PenState == kPenUp) {
                Count();
                // A clamped pass need not enter at the contour's start. From (0, 0) at the surface
                // to a point at X 10, Z 4 with a pass depth of 2, the line crosses the pass depth
                // at X 5; the tool goes down to ApproachZ there and feeds on to X 10 at depth 2.
                if (s.Ratio < 1 && s.Clamp && r.Z >= s.PassDepth) {
                    float px = 0, py = 0;
                    ClipSegmentAtPassDepth(s.PathX, s.PathY, s.ApproachZ, r.X, r.Y, r.Z + s.ApproachZ,
                                           s.PassDepth + s.ApproachZ, px, py);
                    Rapid(px, py, s.ClearZ);
                    Rapid(px, py, s.ApproachZ);
                    XYOrZFeed(r.X, r.Y);
                    Feed(r.X, r.Y, s.PassDepth + s.ApproachZ);
                } else {
                    Rapid(s.PathX, s.PathY, s.ClearZ);
                    Rapid(s.PathX, s.PathY, s.ApproachZ);
                    XYOrZFeed(r.X, r.Y);
                    Feed(r.X, r.Y, PassZ(r.Z));
                }
                PlungeCounted();
            } else if (s.PenState == kPenToolStart) {
                Count();
                Lift(r.X, r.Y);
                Rapid(r.X, r.Y, s.ClearZ);
                Rapid(r.X, r.Y, s.ApproachZ);
                SelectPlungeFeed();
                Feed(r.X, r.Y, PassZ(r.Z));
                PlungeCounted();
            } else {
                // Already cutting: only the feed and the pass's Z for this point are needed.
                SelectCutFeed();
                Feed(r.X, r.Y, PassZ(r.Z));
            }
            s.PenState = kPenPoints3D;
            break;
        case 133:
            // X and Y are passed on as the output's values and not as a position, so the path
            // position stays unchanged.
            if (s.WithMachine) SetMachineOutput(m, r.X, r.Y);
            break;
        case op::ToolFeed:
            // From m/min to mm/s: 1.2 becomes 20. Nothing is sent yet; SelectCutFeed notices the
            // difference at the next cut.
            s.FeedXY = r.X / kPerMinute;
            break;
        case op::ToolSpeed:
            // Forgetting the selected feed makes the next move send it again, for a new pass as
            // well as for a new tool.
            s.FeedMode = kFeedNone;
            if (NextDepthPass()) {
                // The op-156 record just read belongs to the next tool's header: the next
                // pass of this tool starts with its own feed again.
                s.FeedXY = Min(s.Context->Tools[s.CurrentTool - 1].VXY, m.MaxFeed) / kPerMinute;
            } else {
                // Only when the present tool has no deeper pass left does the next one start; its
                // records begin at RecordIndex, which already stands behind this record.
                ++s.CurrentTool;
                StartToolPath();
            }
            s.FirstPanelUpdate = true;
            break;
        default:
            break;
    }
}

// After every record: a worn tool is replaced (ToolNumber moves on by the replacement
// offset) and the tool change runs, lifted out of the cut when it was cutting.
void ToolLifeStep() {
    TPathRunState& s = S();
    // MovePathPoint only sets the flag; the change waits until the record is complete, so it
    // cannot fall between the moves of one record.
    if (!s.ToolWorn) return;
    s.ToolWorn = false;
    // The replacement starts with its own life from zero, otherwise its first feed move would
    // report it worn again.
    s.PathLength = 0;
    // Tool 3 with an offset of 20 continues as tool 23.
    s.ToolNumber = static_cast<uint16_t>(s.ToolNumber + M().ReplacementToolOffset);
    // With the tool already up there is no cut to return to.
    if (s.PenState == kPenUp) {
        StartToolOnMachine();
        return;
    }
    const uint8_t pen = s.PenState;
    // Kept before the lift, because the moves below overwrite the path position; the tool goes
    // back to exactly this point and depth.
    const float x = s.PathX, y = s.PathY, z = s.PathZ;
    SelectRapidFeed();
    Rapid(s.PathX, s.PathY, s.ClearZ);
    StartToolOnMachine();
    Rapid(x, y, s.ApproachZ);
    SelectPlungeFeed();
    Feed(x, y, z);
    SelectCutFeed();
    s.PenState = pen;
}

void SyncStatus() {
    TPathRunState& s = S();
    s.Status.DoneLength = s.PathLength;
    s.Status.TotalLength = s.ToolPathTotal;
    s.Status.SpindleRpm = s.SpindleRpmSent;
}

void SwitchSpindleOffAtEnd() {
    if (S().WithMachine && M().SpindleControl == kYes) SwitchSpindleOff(M());
}

// The copies of a grid in the order they run, limited to the corners that bound their
// shifts: the first copy, the ends of the first row and the last row.
void ForEachGridCorner(const TMachineRecord& m, int16_t startColumn, int16_t startRow, auto&& check) {
    // The guard also ensures that the clamp below has a valid range of 1 to CopiesX.
    if (m.CopiesX < 1 || m.CopiesY < 1 || startRow > m.CopiesY) return;
    const int16_t firstColumn = std::clamp<int16_t>(startColumn, 1, static_cast<int16_t>(m.CopiesX + 0));
    const int16_t row0 = std::max<int16_t>(startRow, 1);
    // Column 1 runs only when a full row follows the first one; a start in the last row never
    // returns to it.
    const int16_t lowColumn = row0 < m.CopiesY ? 1 : firstColumn;
    // For 4 x 3 copies from column 3, row 1 these are columns 3, 1, 4 and rows 1, 3. The pair (1,
    // 1) is no copy of this run, but the travel check treats X and Y separately, and both shifts
    // do occur.
    const int16_t columns[3] = {firstColumn, lowColumn, m.CopiesX};
    const int16_t rows[2] = {row0, m.CopiesY};
    for (int16_t r : rows)
        for (int16_t c : columns)
            if (check((c - 1) * m.CopyPitchX, (r - 1) * m.CopyPitchY)) return;
}

}  // namespace

// A lower-case letter negates the value and so turns a minimum into a maximum; RunPathOnMachine
// swaps the pair afterwards. An unknown letter gives 0.
float AxisExtentValue(const TVectorRecord& corner, uint8_t letter) {
    switch (letter) {
        case 'X': return corner.X;
        case 'Y': return corner.Y;
        case 'Z': return corner.Z;
        case 'x': return -corner.X;
        case 'y': return -corner.Y;
        case 'z': return -corner.Z;
        default: return 0;
    }
}

void ClipSegmentAtPassDepth(float x0, float y0, float z0, float x1, float y1, float z1, float level, float& x,
                            float& y) {
    // A level segment has no crossing and would divide by zero; its end point is taken.
    if (z1 == z0) {
        x = x1;
        y = y1;
        return;
    }
    // From (0, 0, 0) to (10, 20, 4) with level 1, t is 0.25 and the result (2.5, 5). t is not
    // limited, so the level must lie between z0 and z1 for a point on the segment.
    const float t = (level - z0) / (z1 - z0);
    if (y1 == y0) {
        x = x0 + t * (x1 - x0);
        y = y1;
        return;
    }
    // Y comes from t and X from Y's share of the way; the case of equal Y was dealt with above,
    // since it would divide by zero here.
    y = y0 + t * (y1 - y0);
    x = x0 + ((y - y0) / (y1 - y0)) * (x1 - x0);
}

// The low byte of each code is 4, the high byte names the side: 1 to 3 for X, Y, Z below zero, 4
// to 6 for beyond the travel. A maximum of 250 with a zero point at 100 and a travel of 300 gives
// 0x404. MachineError is set but never cleared here, so the caller must start from 0 to read the
// result.
void CheckRunTravel(const TMachineRecord& m, const TExtentsPair& e, float shiftX, float shiftY) {
    const TZeroPoint& zp = ZeroPointOf(m);
    // Each later test overwrites the error of an earlier one.
    if (e.Min.X + zp.X + shiftX < 0) MachineError = 0x104;
    if (e.Min.Y + zp.Y + shiftY < 0) MachineError = 0x204;
    if (e.Min.Z + zp.Z < 0) MachineError = 0x304;
    if (e.Max.X + zp.X + shiftX > m.TravelX) MachineError = 0x404;
    if (e.Max.Y + zp.Y + shiftY > m.TravelY) MachineError = 0x504;
    if (e.Max.Z + zp.Z > m.TravelZ) MachineError = 0x604;
}

// Takes machine coordinates: no copy shift, zero point or tool length is added, and the path
// position is left alone. MachineError is not tested here, so the position and the preview still
// follow a retract after an error; what is then sent is up to the driver.
void MoveMachineDirect(bool send, float x, float y, float z) {
    TPathRunState& s = S();
    s.CurX = x;
    s.CurY = y;
    s.CurZ = z;
    if (PreviewOn() && PreviewInMachine()) DrawPreview(true, x, y, z);
    if (send) MoveMachine(M(), true, x, y, z);
}

// The order of the steps matters: length and path position use the path's own coordinates, then
// come copy shift or centring, the axis letters, the zero point and the tool length. With the
// preview alone, everything but the last check and the sending still takes place.
void MovePathPoint(bool rapid, bool zToZero, float x, float y, float z) {
    if (MachineError > 0) return;
    TPathRunState& s = S();
    const TMachineRecord& m = M();
    if (!rapid) {
        const float dx = x - s.PathX, dy = y - s.PathY, dz = z - s.PathZ;
        // Only feed moves wear the tool, so rapids do not add to the length.
        s.PathLength += std::sqrt(dx * dx + dy * dy + dz * dz);
        if (std::isfinite(s.ToolLife) && s.PathLength >= s.ToolLife && m.ReplacementToolOffset > 0) s.ToolWorn = true;
    }
    s.PathX = x;
    s.PathY = y;
    s.PathZ = z;
    // Copy shift or centring; the flat preview shows the copies side by side, the centred
    // path where it lies in the file.
    const bool flatPreview = PreviewOn() && !PreviewInMachine();
    if (m.CopyGrid == kYes) {
        x += s.ShiftX;
        y += s.ShiftY;
        if (flatPreview) DrawPreview(rapid, x, y, z);
    } else {
        if (flatPreview) DrawPreview(rapid, x, y, z);
        x += s.CentringX;
        y += s.CentringY;
    }
    const float path[3] = {x, y, z};
    // AxisLetters[i] names the path coordinate that drives machine axis i, lower case negated:
    // with the letters Y, x, Z the point (10, 20, 3) becomes (20, -10, 3). An axis with any other
    // letter keeps its own coordinate.
    float axis[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        const uint8_t letter = m.AxisLetters[i];
        if (letter >= 'X' && letter <= 'Z')
            axis[i] = path[letter - 'X'];
        else if (letter >= 'x' && letter <= 'z')
            axis[i] = -path[letter - 'x'];
    }
    const TZeroPoint& zp = CurrentZero();
    axis[0] += s.ZeroX;
    axis[1] += zp.Y;
    axis[2] += zp.Z;
    // A zero point at Z 80, a path Z of 2 and a tool of 30 mm send the spindle nose to 52.
    if (SubtractsToolLength(m.MachineType)) axis[2] -= s.ToolLength;
    // Comes last, so that neither zero point nor tool length can shift the lift.
    if (zToZero) axis[2] = 0;
    s.CurX = axis[0];
    s.CurY = axis[1];
    s.CurZ = axis[2];
    if (PreviewOn() && PreviewInMachine()) DrawPreview(rapid, axis[0], axis[1], axis[2]);
    if (!s.WithMachine) return;
    // The refused move is not sent, and the error set here makes each later call return at its
    // first line.
    if (ChecksBelowZero(m.MachineType) && m.MachineSetupDone != 0 && axis[2] < 0) {
        MachineError = kMachineErrorBelowZero;
        return;
    }
    MoveMachine(m, rapid, axis[0], axis[1], axis[2]);
}

// FeedMode remembers what was last sent, so a run of rapids sends the speeds once. The panel goes
// on showing the tool's own feeds, not the rapid speed. Without a machine FeedMode stays
// unchanged.
void SelectRapidFeed() {
    TPathRunState& s = S();
    if (s.FeedMode == kFeedRapid) return;
    s.Status.FeedXY = s.FeedXY * kPerMinute;
    s.Status.FeedZ = s.FeedZ * kPerMinute;
    if (!s.WithMachine) return;
    SetFeedXY(M(), s.RapidSpeed);
    SetFeedZ(M(), s.RapidSpeed);
    s.FeedMode = kFeedRapid;
}

void SelectPlungeFeed() {
    TPathRunState& s = S();
    if (s.FeedMode == kFeedPlunge) return;
    s.Status.FeedZ = s.FeedZ * kPerMinute;
    if (!s.WithMachine) return;
    // Only the Z feed is sent; the XY feed is left to SelectCutFeed.
    SetFeedZ(M(), s.FeedZ);
    s.FeedMode = kFeedPlunge;
}

void SelectCutFeed() {
    TPathRunState& s = S();
    // The comparison with the shown feed catches a feed record in the middle of a contour, where
    // the mode alone would look unchanged.
    if (s.FeedMode == kFeedCut && s.Status.FeedXY == s.FeedXY * kPerMinute) return;
    s.Status.FeedXY = s.FeedXY * kPerMinute;
    if (!s.WithMachine) return;
    SetFeedXY(M(), s.FeedXY);
    s.FeedMode = kFeedCut;
}

// Chooses the next deeper level and sets RecordIndex back to the tool's start; false means the
// tool is finished. With extra levels 2 and 4 and a maximum depth of 5 the passes run at 2, 4 and
// 5, with ratios 0.4, 0.8 and 1; the next call finds nothing. The heights for clearing, approach
// and work are set even when it returns false, so StartToolPath can rely on them for a path
// without depth.
bool NextDepthPass() {
    if (MachineError != 0) return false;
    TPathRunState& s = S();
    const TPathRunContext& c = *s.Context;
    const int16_t t = std::clamp<int16_t>(s.CurrentTool, 1, kRunToolCount) - 1;
    const TToolRecord& tool = c.Tools[t];
    const float maxDepth = c.ToolStats[t].MaxDepth;
    auto rounded = [](float v) { return std::nearbyint(static_cast<double>(v) * 1000.0) / 1000.0; };

    const float last = s.PassDepth;
    s.Clamp = false;
    bool found = false;
    float level = last;
    for (int i = 1; i <= 5; ++i) {
        // The first level in the list that lies below the last pass wins. Rounding to 0.001 and
        // the margin keep a level equal to the last one from running twice through float noise.
        if (rounded(tool.ExtraValues[i - 1]) - 0.001 > last) {
            level = tool.ExtraValues[i - 1];
            s.CurrentPass = static_cast<int16_t>(i);
            // Bit 0 belongs to the first level, bit 4 to the fifth; the final pass at the maximum
            // depth is not clamped.
            s.Clamp = ((tool.ExtraFlags >> (i - 1)) & 1) != 0;
            found = true;
            break;
        }
    }
    if (!found && rounded(maxDepth) - 0.001 > last) {
        level = maxDepth;
        found = true;
    }
    // A level beyond the path's depth is cut to it: 8 with a maximum of 5 runs at 5. After that
    // pass the cut level is no deeper than the last, and the test below ends the tool.
    level = Min(level, maxDepth);
    if (found && level > s.PassDepth)
        s.PassDepth = level;
    else
        found = false;
    if (maxDepth > 0) {
        s.Ratio = s.PassDepth / maxDepth;
    } else {
        // A path without depth has no ratio to compute (division by zero); it runs once, unscaled.
        s.Ratio = 1.0f;
        found = false;
    }
    if (found) {
        s.RecordIndex = s.ToolStart;
        s.PlungeCount = 0;
    }
    // Negative Z lies above the surface. With zero on the surface, clearance 5, tool depth 3 and
    // ratio 0.4, the tool clears at -5, approaches at 0 and works at 1.2. In the other mode, with
    // a tool clearance of 2, these are 0, 2 and 3.2.
    if (s.Machine->SurfaceZeroMode == kYes) {
        s.ClearZ = -s.Machine->SurfaceClearance;
        s.ApproachZ = 0;
        s.WorkZ = s.ToolDepth * s.Ratio;
    } else {
        s.ClearZ = 0;
        s.ApproachZ = s.ToolClearance;
        s.WorkZ = s.ToolDepth * s.Ratio + s.ToolClearance;
    }
    return found;
}

void StartToolPath() {
    TPathRunState& s = S();
    const TPathRunContext& c = *s.Context;
    // The first call cannot trust the path position, so it asks the machine where it stands and
    // goes to Z 0 on that spot. Later calls lift from the known path position.
    if (s.FirstCall) {
        if (s.WithMachine) {
            TVectorRecord p{0, M().LastX, M().LastY, 0};
            ReadMachinePosition(p, M());
            MoveMachine(M(), true, p.X, p.Y, 0);
        }
        s.FirstCall = false;
    } else {
        Lift(s.PathX, s.PathY);
    }
    s.PenState = kPenToolStart;
    // Held within 1 to ToolCount, since the tool and its statistics are looked up with it just
    // below.
    if (c.ToolCount < s.CurrentTool) s.CurrentTool = c.ToolCount;
    if (s.CurrentTool < 1) s.CurrentTool = 1;
    const TToolRecord& tool = c.Tools[s.CurrentTool - 1];
    const TToolPathStats& stats = c.ToolStats[s.CurrentTool - 1];
    TakeToolValues(tool);
    s.ToolPathTotal = tool.PathUsed;
    s.Status.TotalLength = s.ToolPathTotal;
    s.Status.ToolContours = static_cast<int16_t>(std::min<int32_t>(stats.Contours, std::numeric_limits<int16_t>::max()));
    s.Status.ToolMaxDepth = stats.MaxDepth;
    s.PlungeCount = 0;
    SetPreviewColour();

    // Comes after TakeToolValues, so PathRun already describes the new tool when the change runs.
    StartToolOnMachine();
    if (MachineError > 0) return;

    // Presets the depth of the pass before the wanted one, so that NextDepthPass finds the wanted
    // one: a start at pass 3 with levels 2, 4, 6 sets 4, and the next level is 6. ResumePass then
    // goes to 1, because later tools begin with their first pass.
    if (s.ResumePass > 1) {
        const int16_t pass = std::clamp<int16_t>(static_cast<int16_t>(s.CurrentPass - 1), 1, 5);
        s.PassDepth = tool.ExtraValues[pass - 1];
        s.ResumePass = 1;
    } else {
        s.PassDepth = 0;
    }
    // Must be set before NextDepthPass, which sends RecordIndex back to it; an old value would
    // replay the previous tool.
    s.ToolStart = s.RecordIndex;
    NextDepthPass();
    s.Status.Plunges = static_cast<int16_t>(std::min<int32_t>(s.PlungeCount, std::numeric_limits<int16_t>::max()));
}

void RetractToEndPosition() {
    TPathRunState& s = S();
    const bool send = s.WithMachine && SubtractsToolLength(M().MachineType);
    // Straight up first, then across at Z 0. For machine types whose retract is not sent, only
    // position and preview follow.
    MoveMachineDirect(send, s.CurX, s.CurY, 0);
    MoveMachineDirect(send, M().EndX, M().EndY, 0);
    s.PenState = kPenUp;
}

void CutCopyFrame() {
    TPathRunState& s = S();
    const TMachineRecord& m = M();
    // Runs after every copy, but only with a copy grid and a frame mode chosen.
    if (m.CopyFrameMode == 0 || m.CopyGrid != kYes) return;
    SelectRapidFeed();
    Rapid(s.PathX, s.PathY, s.ClearZ);
    s.PenState = kPenUp;

    TToolRecord frame{};
    GetToolRecord(frame, m.CopyFrameTool);
    // The frame tool's values replace those of the path's tool; the next copy loads its first tool
    // again in StartToolPath.
    TakeToolValues(frame);
    if (m.SurfaceZeroMode == kYes) {
        s.ClearZ = -m.SurfaceClearance;
        s.ApproachZ = 0;
        // The frame is cut in one pass at the frame tool's full depth, without the ratio of the
        // depth passes.
        s.WorkZ = frame.FEt;
    } else {
        s.ClearZ = 0;
        s.ApproachZ = frame.Off;
        s.WorkZ = frame.Off + frame.FEt;
    }
    StartToolOnMachine();
    if (MachineError > 0) return;

    auto enter = [&](float x, float y) {
        Rapid(x, y, s.ClearZ);
        Rapid(x, y, s.ApproachZ);
        SelectPlungeFeed();
        Feed(x, y, s.WorkZ);
    };
    auto leave = [&](float x, float y) {
        SelectRapidFeed();
        Rapid(x, y, s.ClearZ);
        s.PenState = kPenUp;
    };
    // The frame goes round the path's box in path coordinates: the moves convert it like
    // the path (the extents per machine axis would be mirrored a second time by a
    // lower-case axis letter).
    const TExtentsPair& box = s.Context->Extents;
    const float minX = box.Min.X, minY = box.Min.Y, maxX = box.Max.X, maxY = box.Max.Y;
    const float cx[4] = {minX, maxX, maxX, minX};
    const float cy[4] = {minY, minY, maxY, maxY};
    switch (m.CopyFrameMode) {
        case 1:
            enter(minX, minY);
            SelectCutFeed();
            Feed(maxX, minY, s.WorkZ);
            Feed(maxX, maxY, s.WorkZ);
            Feed(minX, maxY, s.WorkZ);
            Feed(minX, minY, s.WorkZ);
            leave(minX, minY);
            break;
        case 2:
            // For the corner (minX, minY) the tool enters at (minX + 5, minY), cuts to the corner
            // and on to (minX, minY + 5). The index goes round the box, which is why k = 0 and 3
            // share the low X side and k = 0 and 1 the low Y side.
            for (int k = 0; k < 4; ++k) {
                // The legs point inside: along X away from the corner's own X side, along
                // Y away from its own Y side.
                const float inX = k == 0 || k == 3 ? kFrameLeg : -kFrameLeg;
                const float inY = k < 2 ? kFrameLeg : -kFrameLeg;
                enter(cx[k] + inX, cy[k]);
                SelectCutFeed();
                Feed(cx[k], cy[k], s.WorkZ);
                Feed(cx[k], cy[k] + inY, s.WorkZ);
                leave(cx[k], cy[k] + inY);
            }
            break;
        case 3:
            // Mode 3 only plunges and lifts at each corner.
            for (int k = 0; k < 4; ++k) {
                enter(cx[k], cy[k]);
                leave(cx[k], cy[k]);
            }
            break;
        default:
            // RunPathRecords finds this error after the call and aborts the machine.
            MachineError = kMachineErrorInvalidSetting;
            break;
    }
}

// One pass through the file for one copy or repetition, from the RecordIndex the caller has set.
// Every way out after the file is open closes it again; errors are left in MachineError for the
// caller's loop.
void RunPathRecords(bool goToEnd, bool firstCall, float shiftX, float shiftY) {
    TPathRunState& s = S();
    const TMachineRecord& m = M();
    s.GoToEnd = goToEnd;
    s.FirstCall = firstCall;
    s.ShiftX = shiftX;
    s.ShiftY = shiftY;
    // Step 1: feeds, spindle and the limits of this copy.
    s.FeedMode = kFeedNone;
    s.SpindleOn = false;
    s.SpindleRpmSent = 0;
    s.ToolName = "";
    const TZeroPoint& zp = CurrentZero();
    s.ZeroX = zp.X;
    s.LimMinX = s.MinX + zp.X + shiftX;
    s.LimMaxX = s.MaxX + zp.X + shiftX;
    s.LimMinY = s.MinY + zp.Y + shiftY;
    s.LimMaxY = s.MaxY + zp.Y + shiftY;
    s.LimMinZ = s.MinZ + zp.Z;
    s.LimMaxZ = s.MaxZ + zp.Z;
    // Step 2: the travel check.
    if (m.CheckTravelLimits == kYes) {
        // Repeated with this copy's shift, so an error ends the copy before the file is opened or
        // a move is made.
        CheckRunTravel(m, s.Context->Extents, shiftX, shiftY);
        if (MachineError != 0) return;
    } else {
        MachineError = 0;
    }
    // Step 3: centring.
    s.CentringX = zp.CentreX == kYes ? zp.X - (s.LimMinX + s.LimMaxX) / 2 : 0;
    // Puts the middle of the path on the zero point: a zero at 100 and a path from 10 to 50 give
    // limits 110 and 150 and a centring of -30, so path Y 30 lands on 30 - 30 + 100 = 100.
    // MovePathPoint uses it only without a copy grid.
    s.CentringY = zp.CentreY == kYes ? zp.Y - (s.LimMinY + s.LimMaxY) / 2 : 0;

    // Step 4: the file and the first tool.
    RecordBufferHold hold;
    const std::string pathFile = s.Context->PathFile;
    // Whole records only, whatever the file's extension.
    s.FileRecords = GetFileSizeBytes(pathFile) / static_cast<int32_t>(sizeof(TVectorRecord));
    OpenChannel(pathFile, kReadRecords, s.Channel, kReadOnly);
    if (s.Channel == 0) {
        MachineError = kMachineErrorRecord;
        return;
    }
    // An empty block forces the first fetch to read from the file just opened.
    s.BlockStart = s.BlockCount = 0;
    s.ToolStart = s.RecordIndex;
    StartToolPath();
    if (MachineError != 0) {
        ClosePathFile();
        return;
    }
    // Step 5: the records.
    TVectorRecord r{};
    while (s.RecordIndex < s.FileRecords && s.RecordIndex < s.EndIndex) {
        if (!FetchRecord(r)) {
            MachineError = kMachineErrorRecord;
            RetractToEndPosition();
            SwitchSpindleOffAtEnd();
            ClosePathFile();
            return;
        }
        // Moved on before the record is acted on: a new pass may set the index back and a new tool
        // takes it as its start, and counting afterwards would skip a record.
        ++s.RecordIndex;
        ActOnRecord(r);
        ToolLifeStep();
        // No tool record follows the last tool, so its deeper passes are started here. Success
        // sets RecordIndex back and the loop goes on; otherwise the loop ends.
        if (s.RecordIndex >= s.FileRecords) NextDepthPass();
        if (MachineError != 0) {
            ClosePathFile();
            return;
        }
        // Every fourth record is enough for the display; a tool change shows at once.
        if (s.FirstPanelUpdate || s.RecordIndex % 4 == 0) {
            SyncStatus();
            UpdateRunStatusPanel(s.Status, s.FirstPanelUpdate);
        }
        s.FirstPanelUpdate = false;
        // The tool is retracted and the spindle switched off before the abort goes to the machine.
        if (s.Status.CancelAnswer) {
            MachineError = kMachineErrorCancel;
            RetractToEndPosition();
            SwitchSpindleOffAtEnd();
            ClosePathFile();
            if (s.WithMachine) AbortMachine(m);
            return;
        }
    }
    // Step 6: up, the copy frame, the end position.
    SelectRapidFeed();
    Rapid(s.PathX, s.PathY, s.ClearZ);
    s.PenState = kPenUp;
    CutCopyFrame();
    if (MachineError != 0) {
        if (s.WithMachine) AbortMachine(m);
        ClosePathFile();
        return;
    }
    // Between the copies of a grid the tool stays raised above the work; the caller asks for the
    // end position with the last copy.
    if (goToEnd) RetractToEndPosition();
    SwitchSpindleOffAtEnd();
    ClosePathFile();
    // The next copy or repetition starts at the first record again and therefore with the first
    // tool.
    s.CurrentTool = 1;
}

void RunPathOnMachine(TPathRunContext& context, bool withMachine, TMachineRecord& machine) {
    TPathRunState& s = PathRun;
    // The block buffer of an earlier run is kept; everything else starts afresh.
    std::unique_ptr<TVectorRecord[]> block = std::move(s.Block);
    s = TPathRunState{};
    s.Block = block ? std::move(block) : std::make_unique<TVectorRecord[]>(kRunBlockRecords);
    s.Machine = &machine;
    s.Context = &context;
    s.WithMachine = withMachine;
    bool opened = false;
    bool previewBegun = false;

    // Step 1.
    if (context.SurveyStatus != kSurveyUsable || !context.Tools || !context.ToolStats || context.ToolCount < 1) {
        MachineError = kMachineErrorNoData;
    } else {
        // A preview clears an old error. With the machine it stays, and the tests below then keep
        // the driver closed and the path from running.
        if (!withMachine) MachineError = 0;
        // Step 2: extents per machine axis, positions, start point, panel, tool length.
        const TExtentsPair& e = context.Extents;
        float* mins[3] = {&s.MinX, &s.MinY, &s.MinZ};
        float* maxs[3] = {&s.MaxX, &s.MaxY, &s.MaxZ};
        for (int i = 0; i < 3; ++i) {
            *mins[i] = AxisExtentValue(e.Min, machine.AxisLetters[i]);
            *maxs[i] = AxisExtentValue(e.Max, machine.AxisLetters[i]);
            // Needed for lower-case letters: 10 to 50 becomes -10 to -50 and is put in order as
            // -50 to -10.
            if (*mins[i] > *maxs[i]) std::swap(*mins[i], *maxs[i]);
        }
        s.CurX = machine.LastX;
        s.CurY = machine.LastY;
        s.CurZ = 0;
        s.PathX = machine.LastX;
        s.PathY = machine.LastY;
        s.PathZ = s.MinZ;
        s.RecordIndex = context.StartRecord;
        s.EndIndex = context.EndRecord;
        s.CurrentTool = context.StartTool;
        s.CurrentPass = s.ResumePass = context.StartPass;
        context.RepeatStart = 0;
        s.Status.CopyNumber = 1;
        s.Status.CopyTotal = 1;
        ShowRunStatusPanel(s.Status);
        s.FirstPanelUpdate = true;
        s.SpindleToolNow = machine.SpindleTool;
        // A tool number outside the stations takes the length of the first station instead of
        // reading past the table.
        const int16_t station = machine.SpindleTool >= 1 && machine.SpindleTool <= kToolStationCount ? machine.SpindleTool : 1;
        s.ToolLength = machine.ToolStations[station - 1].Length;

        // The travel of every copy is checked before the driver opens, so that a refused
        // run sends nothing at all to the machine.
        if (machine.CheckTravelLimits == kYes) {
            if (machine.CopyGrid == kYes && machine.RepeatCount <= 0) {
                ForEachGridCorner(machine, context.StartColumn, context.StartRow, [&](float dx, float dy) {
                    CheckRunTravel(machine, context.Extents, dx, dy);
                    return MachineError != 0;
                });
            } else {
                CheckRunTravel(machine, context.Extents, 0, 0);
            }
        }
        // Step 3.
        if (MachineError == 0 && withMachine) {
            OpenMachine(machine, &context);
            // Set even when the open fails, so the driver is closed in every case.
            opened = true;
        }
        // Step 4.
        if (MachineError == 0) {
            if (machine.PreviewInMachineCoordinates == kYes) {
                s.ViewBox.Min = TVectorRecord{op::ExtentsMin, 0, 0, 0};
                s.ViewBox.Max = TVectorRecord{op::ExtentsMax, machine.TravelX, machine.TravelY, machine.TravelZ};
            } else {
                s.ViewBox = context.Extents;
                if (machine.SurfaceZeroMode == kYes) {
                    s.ViewBox.Min.Z -= machine.SurfaceClearance;
                    s.ViewBox.Max.Z -= machine.SurfaceClearance;
                }
            }
            // Repetition takes precedence over the grid. The switch must be off in the record
            // itself, since MovePathPoint and CutCopyFrame read it there; this changes the
            // caller's record.
            if (machine.RepeatCount > 0) machine.CopyGrid = 'N';
            previewBegun = true;
            const bool toEnd = machine.ReturnToEndPosition == kYes;
            // Without a machine repetitions would only draw the same picture again, so the preview
            // falls through to the single run.
            if (machine.RepeatCount > 0 && withMachine) {
                // Step 5: repetitions.
                const int32_t runs = machine.RepeatCount + 1;
                s.Status.CopyTotal = static_cast<int16_t>(std::min<int32_t>(runs, std::numeric_limits<int16_t>::max()));
                for (int32_t i = 0; i < runs; ++i) {
                    if (MachineError != 0) break;
                    if (i > 0) {
                        // Only the first run honours the caller's start record.
                        s.RecordIndex = kFirstPathRecord;
                        if (machine.StopBetweenRepeats == kYes && SubtractsToolLength(machine.MachineType) &&
                            !AskYesNoTwoLines(GetMessageText(kMsgStopBetweenRepeats, -39),
                                              GetMessageText(kMsgContinueQuestion, -39))) {
                            MachineError = kMachineErrorCancel;
                            AbortMachine(machine);
                            break;
                        }
                        WriteMachineOptionalStop(machine);
                    }
                    s.Status.CopyNumber = static_cast<int16_t>(i + 1);
                    BeginRunPreview();
                    if (i == 0 || !PreviewInMachine())
                        MovePreviewPen(s.ViewBox.Min.X, s.ViewBox.Min.Y, s.ViewBox.Min.Z);
                    else
                        MovePreviewPen(s.CurX, s.CurY, s.CurZ);
                    RunPathRecords(toEnd, true, 0, 0);
                }
            } else if (machine.CopyGrid == kYes) {
                // Step 6: the copy grid.
                // The box of the flat preview is in path coordinates: it grows from the
                // path's own maximum (not the maximum per machine axis, which a
                // lower-case axis letter negates).
                if (!PreviewInMachine()) {
                    // Three copies with a pitch of 50 widen the box by 100.
                    s.ViewBox.Max.X = context.Extents.Max.X + (machine.CopiesX - 1) * machine.CopyPitchX;
                    s.ViewBox.Max.Y = context.Extents.Max.Y + (machine.CopiesY - 1) * machine.CopyPitchY;
                }
                BeginRunPreview();
                MovePreviewPen(s.ViewBox.Min.X, s.ViewBox.Min.Y, s.ViewBox.Min.Z);
                s.Status.CopyTotal = static_cast<int16_t>(
                    std::clamp<int32_t>(machine.CopiesX * machine.CopiesY, 0, std::numeric_limits<int16_t>::max()));
                // Copied before the loop, which sets the context's start column to 1.
                const int16_t firstColumn = context.StartColumn;
                const int16_t firstRow = context.StartRow;
                bool stop = false;
                for (int16_t r = firstRow; r <= machine.CopiesY && !stop; ++r) {
                    // Only the first row begins at the start column; each later row begins at 1.
                    const int16_t c0 = r == firstRow ? std::max<int16_t>(context.StartColumn, 1) : 1;
                    context.StartColumn = 1;
                    for (int16_t c = c0; c <= machine.CopiesX; ++c) {
                        // Counts the places of the whole grid, not the copies run: with four
                        // columns, row 2 column 1 is number 5 even after a later start.
                        s.Status.CopyNumber = static_cast<int16_t>((r - 1) * machine.CopiesX + c);
                        const float dx = (c - 1) * machine.CopyPitchX;
                        const float dy = (r - 1) * machine.CopyPitchY;
                        if (c == machine.CopiesX && r == machine.CopiesY)
                            RunPathRecords(toEnd, false, dx, dy);
                        else if (c == firstColumn && r == firstRow)
                            RunPathRecords(false, true, dx, dy);
                        else
                            RunPathRecords(false, false, dx, dy);
                        if (MachineError != 0) {
                            // The break leaves only the inner loop; the flag ends the rows as
                            // well.
                            stop = true;
                            break;
                        }
                        s.RecordIndex = kFirstPathRecord;
                    }
                }
            } else {
                // Step 7: a single run.
                BeginRunPreview();
                MovePreviewPen(s.ViewBox.Min.X, s.ViewBox.Min.Y, s.ViewBox.Min.Z);
                s.Status.CopyNumber = 1;
                s.Status.CopyTotal = 1;
                RunPathRecords(toEnd, true, 0, 0);
            }
        }
        // Step 8.
        if (previewBegun && PreviewOn()) EndProjectedView(s.Preview);
        // These machine coordinates are the position from which the next run starts.
        machine.LastX = s.CurX;
        machine.LastY = s.CurY;
        if (opened) CloseMachineDriver(machine);
        CloseRunStatusPanel(s.Status);
    }
    // Step 9.
    if ((MachineError & 0xFF) == kMachineErrorTravel) DrawTravelLimitCheck(context.Extents, context.PathFile, machine);
    ShowMachineError();
    if (machine.KeepPortOpen == 'N') CloseSerialPort();
}

// Frees the block buffer too, which RunPathOnMachine would have kept, and drops the pointers to
// the caller's machine and context.
void ResetPathRun() {
    // The channel table is reset on its own; the run's channel is only forgotten here.
    PathRun = TPathRunState{};
}

}  // namespace zevo
