/*
 * Shortens the current layer's paths so that a distance in the flat drawing becomes a distance
 * along the relief surface. Heights are sampled outward from an axis point or from the drawing's
 * centre, and each sample gets the ratio of planar distance to surface length. The layer file is
 * then renamed to its backup and streamed through a roller, which divides long segments, scales
 * the points by the ratios and hands them to TRolledRecordWriter for thinning. The undo snapshot
 * comes after the checks and before the first change to the file. File errors travel in the global
 * CalcErrorCode.
 */
#include "projection/ReliefRolling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/PointMarkers.h"
#include "projection/ProjectionSupport.h"
#include "text/TextToPaths.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

TestSeam<void(TChoiceMenu& menu)> RollingMenuTestSeam{RunChoiceMenu};

namespace {

constexpr int16_t kMsgNothingThere = 42;
constexpr int16_t kMsgReliefWord = 697;
constexpr uint16_t kSampleColour = 14;
constexpr uint16_t kAxisMarkerColour = 14;
constexpr uint8_t kPreselected = 2;
constexpr uint8_t kFormCancelled = 3;
// EditRollingAxis hands its fields to the form with 3 decimals; a field that comes back with this
// number in Decimals asks for a pick on the screen.
constexpr uint8_t kFormPickCode = 9;
constexpr int16_t kAxisPickSnapMode = 0;
// Records per read. The count is cast to uint16_t for BlockReadChecked and the loop over the block
// counts in uint16_t, so it has to stay below 65536.
constexpr uint32_t kRollingBlock = 5000;
// The backup of a failed roll along a direction is turned back under this name.
constexpr const char* kRollingTurnFile = "VekRoll.TMP";
// Sines and cosines smaller than this count as 0 in RollingTableLength. The float cosine of 90
// degrees is not exactly 0, and dividing by it would give an absurd length.
constexpr float kSmallestTrig = 0.0001f;
// Length used for a border that the direction runs parallel to; it normally loses in the std::min
// against the other border.
constexpr float kUnboundedLength = 10000.0f;
// Tolerance for dropping a point, used for its distance from the line in X and Y and, separately,
// for its Z.
constexpr float kCollinearDistance = 0.001f;
constexpr float kNarrowSide = 2.0f;
constexpr float kNarrowWidening = 1.0f;
// Parts a single segment is divided into at most: a damaged coordinate never makes the
// division run away.
constexpr double kMostParts = 1.0e6;

float Radians(float degrees) { return degrees * static_cast<float>(std::numbers::pi) / 180.0f; }

bool IsPoint(uint8_t o) { return o == op::Point || o == op::Point3D; }
// Both kinds are held back by the rollers until a point follows, so a start without a point is not
// written.
bool IsStart(uint8_t o) { return o == op::ContourStart || o == op::RapidMove; }

bool SameRecord(const TVectorRecord& a, const TVectorRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Z of p lies on the line from a to b, measured along the axis in which the line is
// longer (the held point lies strictly between a and b in X and Y).
bool ZOnLine(const TVectorRecord& a, const TVectorRecord& p, const TVectorRecord& b) {
    const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
    // Dividing by the longer axis keeps the divisor away from 0. From (0, 0, Z 0) to (10, 2, Z 5)
    // a point at X 4 has t = 0.4, so its Z has to be 2 within the tolerance.
    const double t = std::fabs(dx) >= std::fabs(dy) ? (p.X - a.X) / dx : (p.Y - a.Y) / dy;
    const double z = a.Z + t * (static_cast<double>(b.Z) - a.Z);
    return std::fabs(p.Z - z) <= kCollinearDistance;
}

void DrawWorldPixel(double x, double y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(static_cast<float>(x), static_cast<float>(y), sx, sy);
    DrawPixelRgb(sx, sy, ColourNumberToRgb(kSampleColour));
}

// The parts a segment of length d is divided into for steps of the given length: one, or
// Trunc (d / step) + 1 when d exceeds the step.
int64_t PartsAlongX(double d, double step) {
    // The conditions are negated so that a NaN length also gives one part. With step 3, a length
    // of 3 stays whole, 6 gives 3 parts of 2 and 10 gives 4 parts of 2.5: below the cap, a divided
    // segment has parts shorter than the step.
    if (!(step > 0.0) || !(d > step)) return 1;
    return static_cast<int64_t>(std::min(std::trunc(d / step) + 1.0, kMostParts));
}

TVectorRecord Between(const TVectorRecord& a, const TVectorRecord& b, int64_t i, int64_t parts) {
    // The last part returns b itself, so the end of a segment carries no rounding from the
    // interpolation.
    if (i == parts) return b;
    const double t = static_cast<double>(i) / static_cast<double>(parts);
    // Starting from a copy of b gives the inserted points the Op of the segment's end.
    TVectorRecord p = b;
    p.X = static_cast<float>(a.X + (static_cast<double>(b.X) - a.X) * t);
    p.Y = static_cast<float>(a.Y + (static_cast<double>(b.Y) - a.Y) * t);
    p.Z = static_cast<float>(a.Z + (static_cast<double>(b.Z) - a.Z) * t);
    return p;
}

// Ratio at arc length f (>= 0) of one table.
double RatioAt(const TRollingTable& t, double f) {
    const int32_t n = t.Samples;
    // A table without samples leaves distances as they are.
    if (n < 1) return 1.0;
    // The first sample whose arc length exceeds f (the arc lengths grow with k).
    const auto first = std::upper_bound(t.Arc.begin() + 1, t.Arc.begin() + n + 1, f,
                                        [](double value, float arc) { return value < arc; });
    // g is the sample at or before f. With arc lengths 0, 5, 9 and f = 7, the first larger one is
    // sample 2, so g = 1 and the ratio is halfway between samples 1 and 2. Past the end the last
    // interval is used, and the line through its two ratios is extended.
    const int32_t g = first == t.Arc.begin() + n + 1 ? n - 1 : static_cast<int32_t>(first - t.Arc.begin()) - 1;
    const double r0 = t.Ratio[static_cast<size_t>(g)], r1 = t.Ratio[static_cast<size_t>(g) + 1];
    const double a0 = t.Arc[static_cast<size_t>(g)], a1 = t.Arc[static_cast<size_t>(g) + 1];
    // Prevents a division by zero when two neighbouring arc lengths are equal as floats.
    if (!(a1 > a0)) return r0;
    return r0 + (r1 - r0) * (f - a0) / (a1 - a0);
}

// ---- The rolling of record streams ----------------------------------------------------------

// Along +X from the axis point; records are handed in one by one.
class TAlongXRoller {
public:
    TAlongXRoller(const TRollingTable& forward, const TRollingTable& backward, float axisX, float minStep,
                  std::vector<TVectorRecord>& out)
        : forward_(forward), backward_(backward), axisX_(axisX), minStep_(minStep), writer_(out) {}

    // Works as a small state machine whose state outlives the call, so a contour may run across
    // the blocks of RollFileThroughBackup. A start is only remembered; the next point writes it
    // first and measures its segment from it. A point without a new start continues from the point
    // before, and the very first one has no segment to divide.
    void Add(TVectorRecord r) {
        if (IsPoint(r.Op)) {
            if (r.Op == op::Point) r.Z = 0.0f;
            if (waiting_) {
                writer_.Put(Rolled(start_));
                // The unrolled start is kept, as is the unrolled point further down: segments are
                // divided in drawing coordinates and each part is rolled on its own. Rolled
                // coordinates here would apply the ratio twice.
                previous_ = start_;
                havePrevious_ = true;
                waiting_ = false;
            }
            // Only the X distance counts because rolling changes X alone. Points with the same X
            // all shift by the same amount, so such a segment stays straight and needs no
            // division.
            const double d = havePrevious_ ? std::fabs(static_cast<double>(r.X) - previous_.X) : 0.0;
            if (d == 0.0) {
                writer_.Put(Rolled(r));
            } else {
                const int64_t parts = PartsAlongX(d, minStep_);
                for (int64_t i = 1; i <= parts; ++i) writer_.Put(Rolled(Between(previous_, r, i, parts)));
            }
            previous_ = r;
            havePrevious_ = true;
        } else if (IsStart(r.Op)) {
            start_ = r;
            waiting_ = true;
        } else {
            // A start still waiting is not written here; it stays held until its point arrives.
            writer_.PutUnchanged(r);
        }
    }
    void Finish() { writer_.Finish(); }

private:
    TVectorRecord Rolled(TVectorRecord r) const {
        r.X = RollX(forward_, backward_, axisX_, r.X);
        return r;
    }
    // The tables are held by reference and have to outlive the roller.
    const TRollingTable& forward_;
    const TRollingTable& backward_;
    float axisX_;
    float minStep_;
    TRolledRecordWriter writer_;
    TVectorRecord start_{};
    bool waiting_ = false;
    TVectorRecord previous_{};
    bool havePrevious_ = false;
};

// Over the area of the grid.
class TAreaRoller {
public:
    TAreaRoller(const TRollingGrid& grid, std::vector<TVectorRecord>& out, bool draw)
        : grid_(grid), writer_(out), draw_(draw) {}

    void Add(TVectorRecord r) {
        if (IsPoint(r.Op)) {
            if (r.Op == op::Point) r.Z = 0.0f;
            if (waiting_) {
                const TVectorRecord s = InArea(start_);
                writer_.Put(s);
                if (draw_) MoveToWorld(s.X, s.Y);
                previous_ = start_;
                havePrevious_ = true;
                waiting_ = false;
            }
            const double dx = havePrevious_ ? std::fabs(static_cast<double>(r.X) - previous_.X) : 0.0;
            const double dy = havePrevious_ ? std::fabs(static_cast<double>(r.Y) - previous_.Y) : 0.0;
            int64_t parts = 1;
            // Rounds to the nearest number of grid steps along the longer axis, unlike
            // PartsAlongX. A segment 1.4 steps long stays whole, one of 3.3 steps gets 3 parts, so
            // a part may be somewhat longer than a step.
            if (dx > grid_.StepX || dy > grid_.StepY) {
                const double ratio = std::nearbyint(dx >= dy ? dx / grid_.StepX : dy / grid_.StepY);
                if (ratio > 1.0) parts = static_cast<int64_t>(std::min(ratio, kMostParts));
            }
            for (int64_t i = 1; i <= parts; ++i) {
                const TVectorRecord p = InArea(parts == 1 ? r : Between(previous_, r, i, parts));
                writer_.Put(p);
                if (draw_) LineToWorld(p.X, p.Y);
            }
            previous_ = r;
            havePrevious_ = true;
        } else if (IsStart(r.Op)) {
            start_ = r;
            // Rapid moves leave this roller as contour starts, whereas TAlongXRoller keeps their
            // Op.
            start_.Op = op::ContourStart;
            waiting_ = true;
        } else {
            writer_.PutUnchanged(r);
        }
    }
    void Finish() { writer_.Finish(); }

private:
    // Moves X and Y only; Z and Op pass through.
    TVectorRecord InArea(TVectorRecord r) const {
        float x = r.X, y = r.Y;
        RollPointInArea(grid_, x, y);
        r.X = x;
        r.Y = y;
        return r;
    }
    const TRollingGrid& grid_;
    TRolledRecordWriter writer_;
    bool draw_;
    TVectorRecord start_{};
    bool waiting_ = false;
    TVectorRecord previous_{};
    bool havePrevious_ = false;
};

// Moves the file to its ".BAK" name and rolls the backup back into it in blocks; the
// backup is deleted afterwards. False on a file error: CalcErrorCode holds it and the
// backup stays.
template <typename Roller>
bool RollFileThroughBackup(const std::string& name, Roller& roller, std::vector<TVectorRecord>& out) {
    // The checked file calls report through the global CalcErrorCode, so it is cleared to make the
    // tests below see only errors of this run. The earlier value returns on success alone.
    const int32_t earlier = CalcErrorCode;
    CalcErrorCode = 0;
    const std::string backup = MakeBackupName(name);
    RenameFileReplace(name, backup);
    if (CalcErrorCode != 0) return false;
    TFileVar in;
    AssignFileChecked(in, backup);
    ResetFileChecked(in, sizeof(TVectorRecord), 0);
    TFileVar target;
    AssignFileChecked(target, name);
    RewriteFileChecked(target, sizeof(TVectorRecord));
    std::vector<TVectorRecord> block(kRollingBlock);
    auto flush = [&] {
        // After an error the collected records are discarded and nothing more is written, but the
        // vector is still emptied because the roller goes on appending to it.
        if (out.empty() || CalcErrorCode != 0) {
            out.clear();
            return;
        }
        int32_t written = 0;
        BlockWriteLong(target, out.data(), static_cast<int32_t>(out.size()), written);
        // A short write that set no error, such as one on a full disk, is turned into an error
        // here, so that the backup is not deleted.
        if (written != static_cast<int32_t>(out.size()) && CalcErrorCode == 0) CalcErrorCode = kErrBlock;
        out.clear();
    };
    while (CalcErrorCode == 0 && in.IsOpen() && target.IsOpen()) {
        uint16_t done = 0;
        BlockReadChecked(in, block.data(), static_cast<uint16_t>(kRollingBlock), done);
        for (uint16_t i = 0; i < done; ++i) roller.Add(block[i]);
        // A short block marks the end of the file. When the record count is an exact multiple of
        // the block size, one more read returns 0 records and ends the loop. Finish has to precede
        // the flush, or the record the writer still holds would miss the file.
        if (done < kRollingBlock) roller.Finish();
        flush();
        if (done < kRollingBlock) break;
    }
    if (in.IsOpen()) CloseFileChecked(in);
    if (target.IsOpen()) CloseFileChecked(target);
    if (CalcErrorCode != 0) return false;
    // Reached only when both files were closed without an error, since from here on the backup no
    // longer exists.
    AssignFileChecked(in, backup);
    EraseFileChecked(in);
    if (CalcErrorCode != 0) return false;
    CalcErrorCode = earlier;
    return true;
}

// ---- The checks and the axis form ------------------------------------------------------------

void WarnLines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    ShowWarning(text);
}

std::string Message(int16_t number) { return GetMessageText(number, -60); }

bool Outside(float minX, float minY, float maxX, float maxY, const TExtentsPair& box) {
    return minX < box.Min.X || minY < box.Min.Y || maxX > box.Max.X || maxY > box.Max.Y;
}

// The checks both kinds start with; false when the command must stop.
bool CheckRollingSource(const TProjectionRecord& record) {
    if (record.SourceMode == kSourcesWorkLayers) {
        ShowWarning(GetMessageText(kMsgRollingNeedsDrawing, -60));
        return false;
    }
    // A layer file with a single record also counts as empty.
    if (GetRecordCount(CurrentLayerFileName()) <= 1) {
        WarnLines({Message(kMsgRollingLayerEmpty), Message(kMsgNothingThere)});
        return false;
    }
    // A file no longer than the header holds no heights.
    if (GetFileSizeBytes(ReliefFileName) <= kReliefHeaderSize) {
        WarnLines({Message(kMsgReliefWord), Message(kMsgNothingThere)});
        return false;
    }
    TExtentsPair2D drawing{};
    GetFileBoundsPair2DBuffered(CurrentLayerFileName(), true, drawing);
    TExtentsPair relief{};
    GetCurrentReliefExtents(relief, false);
    // This is only a warning and the command goes on: outside the relief HeightAt returns the
    // height of the nearest edge.
    if (Outside(drawing.Min.X, drawing.Min.Y, drawing.Max.X, drawing.Max.Y, relief))
        WarnLines({Message(kMsgRollingOutside1), Message(kMsgRollingOutside2), Message(kMsgRollingOutside3)});
    return true;
}

// The relief could not be read although the file is there.
bool OpenHeights(TRollingHeights& heights) {
    if (heights.Open(ReliefFileName)) return true;
    WarnLines({Message(kMsgReliefWord), Message(kMsgNothingThere)});
    return false;
}

// Restores the earlier marker before drawing, so it can be called again after the axis point has
// moved.
void ShowAxisMarker(const TProjectionRecord& record) {
    RestorePointMarker(0);
    DrawPointMarker(TVectorRecord2D{op::Point, record.Values2754[0], record.Values2754[1]}, kAxisMarkerColour, 0,
                    0.0f);
}

// The axis point, the direction and the smallest step; false when cancelled.
bool EditRollingAxis(TProjectionRecord& record) {
    ShowAxisMarker(record);
    const int16_t captions[4] = {kMsgRollingAxisX, kMsgRollingAxisY, kMsgRollingAngle, kMsgRollingStep};
    const float minimum[4] = {-9999.0f, -9999.0f, -360.0f, 0.01f};
    const float maximum[4] = {9999.0f, 9999.0f, 360.0f, 10.0f};
    // The form opens again after a pick. The loop ends when the form is left without a pick
    // request, either cancelled or accepted.
    for (;;) {
        TParamForm form{};
        for (int i = 0; i < 4; ++i)
            form[i] = MakeParamField(GetMessageText(captions[i], -29), 'S', 8, record.Values2754[i], minimum[i],
                                     maximum[i], 3);
        RunParameterFormPlain(GetMessageText(kMsgRollingAxisCaption, -39), form, 4);
        int pickRow = -1;
        for (int i = 0; i < 3; ++i)
            if (form[i].Decimals == kFormPickCode) pickRow = i;
        // A pick request outranks the exit code, so a form that reports a cancel together with a
        // pick still leads to the pick.
        if (ExitCode(form) == kFormCancelled && pickRow < 0) {
            RestorePointMarker(0);
            return false;
        }
        if (Changed(form) != 0) {
            // Typed values are clamped and stored before a pick starts, so they are still there
            // when the form opens again. The unary plus hands std::clamp a temporary instead of a
            // reference to the form's field.
            for (int i = 0; i < 4; ++i) record.Values2754[i] = std::clamp(+form[i].Value, minimum[i], maximum[i]);
            WriteParamSection(kProjectionSection, &record, sizeof record);
        }
        if (pickRow < 0) {
            RestorePointMarker(0);
            return true;
        }
        // The X and Y rows share one pick, which sets both coordinates.
        if (pickRow <= 1) {
            RestorePointMarker(0);
            TVectorRecord2D point{0, record.Values2754[0], record.Values2754[1]};
            PickPoint3D(point, 0, kAxisPickSnapMode, 0.0f);
            // Op went in as 0, so the axis moves only if the pick returned a point.
            if (point.Op == op::Point) {
                record.Values2754[0] = std::clamp(+point.X, minimum[0], maximum[0]);
                record.Values2754[1] = std::clamp(+point.Y, minimum[1], maximum[1]);
                WriteParamSection(kProjectionSection, &record, sizeof record);
            }
        }
        ShowAxisMarker(record);
    }
}

// One turn is enough: the caller passes an angle of at most 360 degrees plus 180. 270 + 180 = 450
// becomes 90, and 540 becomes 180.
float IntoFullTurn(float angle) {
    if (angle > 360.0f) return angle - 360.0f;
    if (angle < -360.0f) return angle + 360.0f;
    return angle;
}

}  // namespace

// ---- Heights ---------------------------------------------------------------------------------

bool TRollingHeights::Open(const std::string& name, bool inMemory) {
    relief_ = TMemoryRelief{};
    CloseFile(file_);
    TakeIOResult();
    const int16_t status = ReliefStatus;
    ReadReliefHeaderQuiet(name, relief_.Header);
    const TReliefHeader& h = relief_.Header;
    float_ = h.HeightKind == kHeightKindFloat;
    const int32_t cellSize = float_ ? 4 : 2;
    // Later code relies on these checks: cell sizes above 0 are divisors in HeightAt and make the
    // table step positive, and a file of full length lets Cell seek to any cell.
    const bool whole = h.Rows > 0 && h.Columns > 0 && h.Columns <= 32768 &&
                       ReliefFileSizeOnDisk(name) >= ReliefFileBytes(h, cellSize) && h.CellSizeX > 0.0f &&
                       h.CellSizeY > 0.0f;
    if (!whole) {
        ReliefStatus = status;
        return false;
    }
    if (inMemory) {
        if (float_)
            LoadReliefFloatRows(name, relief_);
        else
            LoadReliefRaw(name, relief_);
    }
    ReliefStatus = status;
    if (relief_.HasRows()) return true;
    relief_.Raw.clear();
    relief_.Heights.clear();
    AssignFile(file_, name);
    const uint8_t saved = FileMode;
    FileMode = 0;
    // Opened with record size 1, so the positions in Cell are byte offsets. FileMode is global and
    // is changed only around this call.
    ResetFile(file_, 1);
    FileMode = saved;
    return TakeIOResult() == 0;
}

// Does not check its indices; HeightAt clamps them. Raw heights are scaled by ZStep, float heights
// are returned as stored.
double TRollingHeights::Cell(int32_t column, int32_t row) {
    const TReliefHeader& h = relief_.Header;
    if (relief_.HasRows()) {
        if (float_) return relief_.FloatRow(row)[column];
        return relief_.RawRow(row)[column] * static_cast<double>(h.ZStep);
    }
    const int32_t cellSize = float_ ? 4 : 2;
    // Cells follow the header row by row. The cast to 64 bits comes before the multiplication, so
    // large reliefs do not overflow the offset.
    SeekFile(file_, kReliefHeaderSize + (static_cast<int64_t>(row) * h.Columns + column) * cellSize);
    // Zeroed first, so a read that delivers nothing gives height 0; its I/O result is taken and
    // dropped.
    uint8_t bytes[4] = {};
    uint32_t done = 0;
    BlockRead(file_, bytes, static_cast<uint32_t>(cellSize), done);
    TakeIOResult();
    if (float_) {
        float v = 0.0f;
        std::memcpy(&v, bytes, 4);
        return v;
    }
    int16_t raw = 0;
    std::memcpy(&raw, bytes, 2);
    return raw * static_cast<double>(h.ZStep);
}

double TRollingHeights::HeightAt(double x, double y) {
    const TReliefHeader& h = relief_.Header;
    if (h.Rows <= 0 || h.Columns <= 0) return 0.0;
    const double lastColumn = h.Columns - 1, lastRow = h.Rows - 1;
    // Cell coordinates from the lower left corner, clamped so that the indices stay valid.
    double u = (x - h.OriginX) / h.CellSizeX;
    double v = (y - h.OriginY) / h.CellSizeY;
    // A coordinate that is not finite is taken as 0, because converting it to an index would be
    // undefined.
    u = std::isfinite(u) ? std::clamp(u, 0.0, lastColumn) : 0.0;
    v = std::isfinite(v) ? std::clamp(v, 0.0, lastRow) : 0.0;
    const int32_t c0 = static_cast<int32_t>(std::floor(u));
    const int32_t b0 = static_cast<int32_t>(std::floor(v));
    // On the last column c1 equals c0 and fx is 0, so no cell beyond the edge is read; the same
    // holds for the top row.
    const int32_t c1 = std::min<int32_t>(c0 + 1, h.Columns - 1);
    const int32_t b1 = std::min<int32_t>(b0 + 1, h.Rows - 1);
    const double fx = u - c0, fy = v - b0;
    // Rows of the file are counted from the top.
    const int32_t rowLow = h.Rows - 1 - b0, rowHigh = h.Rows - 1 - b1;
    // Blends along X in the two rows, then between them along Y. With 100 rows and v = 10.25, the
    // file rows are 89 and 88 and the second one weighs 0.25.
    const double low = Cell(c0, rowLow) + (Cell(c1, rowLow) - Cell(c0, rowLow)) * fx;
    const double high = Cell(c0, rowHigh) + (Cell(c1, rowHigh) - Cell(c0, rowHigh)) * fx;
    return low + (high - low) * fy;
}

// ---- Tables ----------------------------------------------------------------------------------

float RollingTableLength(float axisX, float axisY, float angle, float step, const TExtentsPair& box, bool forward) {
    float s = std::sin(Radians(angle)), c = std::cos(Radians(angle));
    if (std::fabs(s) < kSmallestTrig) s = 0.0f;
    if (std::fabs(c) < kSmallestTrig) c = 0.0f;
    const float dy = std::fabs((forward ? box.Max.Y : box.Min.Y) - axisY);
    const float dx = std::fabs((forward ? box.Max.X : box.Min.X) - axisX);
    // An axis closer to the Y border than one step still gets a table of one step.
    if (dy <= step) return step;
    const float ly = s == 0.0f ? kUnboundedLength : std::fabs(dy / s);
    const float lx = dx > step ? (c == 0.0f ? kUnboundedLength : std::fabs(dx / c)) : step;
    return std::min(ly, lx);
}

void BuildRollingTable(TRollingHeights& heights, float axisX, float axisY, float angle, float step,
                       const TExtentsPair& box, bool forward, TRollingTable& table, bool draw) {
    const float length = RollingTableLength(axisX, axisY, angle, step, box, forward);
    double n = std::nearbyint(length / step);
    // A direction too long for the table keeps its full length and gets a larger step instead.
    if (!(n <= kRollingMaxSamples)) {
        step = length / static_cast<float>(kRollingMaxSamples);
        n = kRollingMaxSamples;
    }
    table.Samples = std::max<int32_t>(1, static_cast<int32_t>(n));
    table.Step = step;
    // Sample 0 is the axis itself, with arc length 0 and ratio 1. The loop starts at 1, which also
    // avoids dividing 0 by 0.
    table.Ratio.assign(static_cast<size_t>(table.Samples) + 1, 1.0f);
    table.Arc.assign(static_cast<size_t>(table.Samples) + 1, 0.0f);
    const double ux = std::cos(static_cast<double>(Radians(angle))), uy = std::sin(static_cast<double>(Radians(angle)));
    double previous = heights.HeightAt(axisX, axisY);
    double arc = 0.0;
    for (int32_t k = 1; k <= table.Samples; ++k) {
        const double planar = static_cast<double>(k) * step;
        const double x = axisX + planar * ux, y = axisY + planar * uy;
        if (draw) DrawWorldPixel(x, y);
        const double height = heights.HeightAt(x, y);
        // Each step adds its length on the surface, so a ratio describes the whole way from the
        // axis and not the local slope. With step 4 and a rise of 3, the first arc is 5 and the
        // ratio 0.8; after a flat second step it is 8 / 9, about 0.89.
        arc += std::sqrt(static_cast<double>(step) * step + (height - previous) * (height - previous));
        previous = height;
        table.Arc[static_cast<size_t>(k)] = static_cast<float>(arc);
        table.Ratio[static_cast<size_t>(k)] = static_cast<float>(planar / arc);
    }
}

// Expects a drawing already turned so that the direction lies along +X. The distance in the
// drawing is looked up as an arc length and becomes a planar one. With the axis at 100 and a ratio
// of 0.8 on both sides, 110 becomes 108 and 90 becomes 92.
float RollX(const TRollingTable& forward, const TRollingTable& backward, float axisX, float x) {
    const double f = static_cast<double>(x) - axisX;
    if (f > 0.0) return static_cast<float>(axisX + f * RatioAt(forward, f));
    const double g = std::fabs(f);
    return static_cast<float>(axisX - g * RatioAt(backward, g));
}

// ---- The area grid ----------------------------------------------------------------------------

void SetAreaGridSteps(float half, int32_t& count, float& step) {
    if (!(half > 0.0f) || !std::isfinite(half)) {  // bounds of a file without points
        count = 1;
        step = kRollingSmallestGridStep;
        return;
    }
    double n = std::nearbyint(half / kRollingSmallestGridStep);
    // Rounding down would make the step larger than the smallest grid step, so one more is added:
    // a half side of 2.4 such steps gives 3 steps of 0.8. Only the upper limit on the count lets
    // the step grow, and count times step still reaches the edge.
    if (n * kRollingSmallestGridStep < half) n += 1.0;
    n = std::clamp(n, 1.0, static_cast<double>(kRollingMaxGridSteps));
    count = static_cast<int32_t>(n);
    step = half / static_cast<float>(count);
}

void BuildRollingGrid(TRollingHeights& heights, float minX, float minY, float maxX, float maxY, TRollingGrid& grid,
                      bool draw) {
    // A single straight line along one axis has no width at all. Widening by 1 on both sides gives
    // the grid a real extent: a side of 0 becomes 2, one of 1.5 becomes 3.5.
    if (maxX - minX < kNarrowSide) {
        minX -= kNarrowWidening;
        maxX += kNarrowWidening;
    }
    if (maxY - minY < kNarrowSide) {
        minY -= kNarrowWidening;
        maxY += kNarrowWidening;
    }
    grid.CentreX = (minX + maxX) / 2.0f;
    grid.CentreY = (minY + maxY) / 2.0f;
    SetAreaGridSteps((maxX - minX) / 2.0f, grid.CountX, grid.StepX);
    SetAreaGridSteps((maxY - minY) / 2.0f, grid.CountY, grid.StepY);
    const int32_t cx = grid.CountX, cy = grid.CountY;
    const size_t cells = static_cast<size_t>(2 * cx + 1) * static_cast<size_t>(2 * cy + 1);
    grid.RatioX.assign(cells, 1.0f);
    grid.RatioY.assign(cells, 1.0f);
    // Every grid height once; both directions read them.
    std::vector<double> height(cells);
    for (int32_t j = -cy; j <= cy; ++j) {
        const double y = grid.CentreY + static_cast<double>(j) * grid.StepY;
        for (int32_t i = -cx; i <= cx; ++i) {
            const double x = grid.CentreX + static_cast<double>(i) * grid.StepX;
            // Index takes signed steps from the centre, from -CountX to CountX and from -CountY to
            // CountY.
            height[grid.Index(i, j)] = heights.HeightAt(x, y);
            if (draw) DrawWorldPixel(x, y);
        }
    }
    const double sx = grid.StepX, sy = grid.StepY;
    for (int32_t j = -cy; j <= cy; ++j) {
        // Walks outward from the centre column, once to each side, with the arc starting again at
        // 0. The centre column keeps its ratio of 1 from the assign above.
        for (const int32_t side : {1, -1}) {
            double arc = 0.0;
            for (int32_t k = 1; k <= cx; ++k) {
                const double dh = height[grid.Index(side * k, j)] - height[grid.Index(side * (k - 1), j)];
                arc += std::sqrt(sx * sx + dh * dh);
                grid.RatioX[grid.Index(side * k, j)] = static_cast<float>(k * sx / arc);
            }
        }
    }
    // The same along Y, from the centre row outward. The two directions are independent: RatioX
    // depends on the heights within one grid row, RatioY on those within one column.
    for (int32_t i = -cx; i <= cx; ++i) {
        for (const int32_t side : {1, -1}) {
            double arc = 0.0;
            for (int32_t k = 1; k <= cy; ++k) {
                const double dh = height[grid.Index(i, side * k)] - height[grid.Index(i, side * (k - 1))];
                arc += std::sqrt(sy * sy + dh * dh);
                grid.RatioY[grid.Index(i, side * k)] = static_cast<float>(k * sy / arc);
            }
        }
    }
}

void RollPointInArea(const TRollingGrid& grid, float& x, float& y) {
    const double dx = static_cast<double>(x) - grid.CentreX, dy = static_cast<double>(y) - grid.CentreY;
    // Takes the grid point at or next towards the centre, without interpolation, and the border
    // point for anything beyond the grid. With step 0.5 and d = -1.7 the index is -3; with a ratio
    // of 0.9 the distance becomes -1.53. The lookup goes by planar steps, not by arc length as in
    // RatioAt.
    auto index = [](double d, float step, int32_t count) {
        const double k = std::trunc(std::fabs(d) / step);
        const int32_t n = k < count ? static_cast<int32_t>(std::max(k, 0.0)) : count;
        return d < 0.0 ? -n : n;
    };
    const int32_t i = index(dx, grid.StepX, grid.CountX), j = index(dy, grid.StepY, grid.CountY);
    const size_t cell = grid.Index(i, j);
    x = static_cast<float>(grid.CentreX + dx * grid.RatioX[cell]);
    y = static_cast<float>(grid.CentreY + dy * grid.RatioY[cell]);
}

// ---- Writing ----------------------------------------------------------------------------------

void TRolledRecordWriter::Put(const TVectorRecord& r) {
    if (haveLast_ && SameRecord(r, last_)) return;
    last_ = r;
    haveLast_ = true;
    // A point between the point before it and the new one on one line adds nothing.
    if (IsPoint(r.Op) && haveHeld_ && haveBefore_ && held_.Op == r.Op &&
        AxisDistanceFromLine(before_, held_, r) <= kCollinearDistance && IsWithinSpan(before_, held_, r) &&
        ZOnLine(before_, held_, r)) {
        held_ = r;
        return;
    }
    if (haveHeld_) {
        out_.push_back(held_);
        before_ = held_;
        haveBefore_ = true;
    }
    // The line test must not reach back across a contour start into the contour before it.
    if (IsStart(r.Op)) haveBefore_ = false;
    held_ = r;
    haveHeld_ = true;
}

// Writes the held record first to keep the order, and forgets before_ so that no point is thinned
// across this record. Repeats are kept here, since only Put compares with last_.
void TRolledRecordWriter::PutUnchanged(const TVectorRecord& r) {
    if (haveHeld_) out_.push_back(held_);
    haveHeld_ = false;
    haveBefore_ = false;
    out_.push_back(r);
    last_ = r;
    haveLast_ = true;
}

// Has to follow the last record, or the held one is lost. A contour start left at the end has no
// point and is not written.
void TRolledRecordWriter::Finish() {
    if (haveHeld_ && held_.Op != op::Empty && held_.Op != op::ContourStart) out_.push_back(held_);
    haveHeld_ = false;
    haveBefore_ = false;
}

// Uses the same roller as the file command. The records must already be turned so that the rolling
// direction is +X.
void RollRecordsAlongX(const std::vector<TVectorRecord>& in, const TRollingTable& forward,
                       const TRollingTable& backward, float axisX, float minStep, std::vector<TVectorRecord>& out) {
    TAlongXRoller roller(forward, backward, axisX, minStep, out);
    for (const TVectorRecord& r : in) roller.Add(r);
    roller.Finish();
}

void RollRecordsInArea(const std::vector<TVectorRecord>& in, const TRollingGrid& grid,
                       std::vector<TVectorRecord>& out, bool draw) {
    TAreaRoller roller(grid, out, draw);
    for (const TVectorRecord& r : in) roller.Add(r);
    roller.Finish();
}

// ---- Commands ---------------------------------------------------------------------------------

void RunRollingMenu(TProjectionRecord& record) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + 32);
    menu.Title = GetMessageText(kMsgRollingMenuTitle, -39);
    menu.Items[0] = GetMessageText(kMsgRollAlongDirection, -39);
    menu.Items[1] = GetMessageText(kMsgRollInArea, -39);
    menu.ItemPictures[0] = "_ABROLLENZEILE";
    menu.ItemPictures[1] = "_ABROLLENARRAY";
    menu.ItemStates[0] = kPreselected;
    RollingMenuTestSeam(menu);
    // A choice other than 1 or 2, such as after a cancel, changes nothing.
    if (menu.Choice == 1) RollPathsAlongDirection(record);
    if (menu.Choice == 2) RollPathsInArea(record);
}

void RollPathsAlongDirection(TProjectionRecord& record) {
    if (!CheckRollingSource(record)) return;
    if (!EditRollingAxis(record)) return;
    const float axisX = record.Values2754[0], axisY = record.Values2754[1];
    const float angle = record.Values2754[2], minStep = record.Values2754[3];
    TExtentsPair box{};
    GetCurrentReliefExtents(box, false);
    if (axisX < box.Min.X || axisX > box.Max.X || axisY < box.Min.Y || axisY > box.Max.Y) {
        WarnLines({Message(kMsgRollingAxisOff1) + "!", Message(kMsgRollingAxisOff2), Message(kMsgRollingAxisOff3)});
        return;
    }
    TRollingHeights heights;
    if (!OpenHeights(heights)) return;
    // Taken only once the checks and the axis form can no longer stop the command, and before the
    // layer file is touched.
    TakeUndoSnapshot(1);
    const TReliefHeader& h = heights.Header();
    // The finer cell side sets the sampling, but never below the typed step. Cells of 0.1 by 0.2
    // with a typed step of 0.05 give 0.1; with 0.5 they give 0.5.
    const float step = std::max(std::min(+h.CellSizeX, +h.CellSizeY), minStep);
    TRollingTable forward, backward;
    BuildRollingTable(heights, axisX, axisY, angle, step, box, true, forward);
    BuildRollingTable(heights, axisX, axisY, IntoFullTurn(angle + 180.0f), step, box, false, backward);

    const std::string name = CurrentLayerFileName();
    const TVectorRecord2D centre{0, axisX, axisY};
    // The drawing is turned while the relief stays, as the tables were sampled along the real
    // direction. At 90 degrees a point 10 above the axis moves to 10 on its right, becomes 8 with
    // a ratio of 0.8 and is turned back to 8 above.
    if (angle != 0.0f) RotateVectorFile(name, centre, -Radians(angle));
    std::vector<TVectorRecord> out;
    TAlongXRoller roller(forward, backward, axisX, minStep, out);
    if (!RollFileThroughBackup(name, roller, out)) {
        // The backup is turned back, so that it keeps the drawing as it was before the roll.
        const std::string backup = MakeBackupName(name);
        if (angle != 0.0f && FileOrMatchExists(backup)) {
            const std::string turned = WorkFilePath(kRollingTurnFile);
            // The renames and the turn may change CalcErrorCode, so the error of the roll is kept
            // and put back for the caller.
            const int32_t error = CalcErrorCode;
            RenameFileReplace(backup, turned);
            RotateVectorFile(turned, centre, Radians(angle));
            RenameFileReplace(turned, backup);
            CalcErrorCode = error;
        }
        return;
    }
    if (angle != 0.0f) RotateVectorFile(name, centre, Radians(angle));
    RedrawAfterRolling(record.SourceMode);
}

void RollPathsInArea(TProjectionRecord& record) {
    if (!CheckRollingSource(record)) return;
    TRollingHeights heights;
    if (!OpenHeights(heights)) return;
    TakeUndoSnapshot(1);
    const std::string name = CurrentLayerFileName();
    TExtentsPair2D bounds{};
    // The grid is laid over the bounds of the drawing and not of the relief, so the centre of the
    // drawing is the point that stays in place.
    GetFileBoundsPair2DBuffered(name, true, bounds);
    TRollingGrid grid;
    BuildRollingGrid(heights, bounds.Min.X, bounds.Min.Y, bounds.Max.X, bounds.Max.Y, grid);
    SetDrawMode(13, CurrentLayerPen());
    std::vector<TVectorRecord> out;
    TAreaRoller roller(grid, out, true);
    // Nothing was turned here, so after a failure the backup already holds the drawing as it was.
    if (!RollFileThroughBackup(name, roller, out)) return;
    RedrawAfterRolling(record.SourceMode);
}

void RedrawAfterRolling(uint8_t sourceMode) {
    SleepMs(500);
    const std::string source = WorkFilePath(kProjectionSourceFile);
    // The projection source file is made anew from the current layer, so that the redraw and later
    // projections use the rolled paths.
    ConvertTextLayersToPaths(source, CurrentLayer);
    CalcErrorCode = 0;
    RedrawInRect(source, PlateRect, 7);
    RedrawProjectionSources(sourceMode);
}

}  // namespace zevo
