/*
 * Tilts tool paths onto a relief: each path point gets the depth of the surface at its place and
 * two angles taken from the local slope. TiltPathsOnRelief sends the source files through
 * TTiltRun, which asks TTiltSampler for depth and slope, limits and steadies the angles, and puts
 * an angle record before each point or start it makes. A second pass evens out the angles of small
 * contours and relies on that pairing. With a test offset set, the tilt is measured at two spots
 * and its difference is offered as a rotation of the finished paths, with a preview. Depth grows
 * downwards.
 */
#include "projection/TiltProjection.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionPathServices.h"
#include "projection/ProjectionRecordFiles.h"
#include "projection/ProjectionSupport.h"
#include "projection/ReliefProjection.h"
#include "toolpath/LayerWorkFiles.h"
#include "tooltable/ToolHeader.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ZoomCommands.h"

namespace zevo {

// EditTiltSettings runs its form through this seam. A replacement finds the fields at the indices
// set there and must leave the values and the exit code in the form, because both are read back
// after the call.
TestSeam<void(const std::string& caption, TParamForm& form, int16_t count, const std::string& picture, int16_t width,
              int16_t height)>
    TiltFormTestSeam{RunParameterFormPictured};

namespace {

// Declared ahead of its body because the seam DistortionAngleTestSeam needs its address before the
// body appears.
void RunDistortionAnglePanel(const std::string& caption, float& degrees, uint8_t& exitCode,
                             const std::function<void(float)>& onValue);

}  // namespace

// RunDistortionDialog reads menu.Choice after this call. A replacement has to reach 3 or a value
// outside 1 to 3 at some time, since the other choices bring the menu up again.
TestSeam<void(TChoiceMenu& menu)> DistortionMenuTestSeam{RunChoiceMenu};
// Edits one angle in degrees. The callback may be given intermediate values for the preview; the
// value left in degrees is applied as well, unless exitCode comes back as kProjectionCancelled.
TestSeam<void(const std::string& caption, float& degrees, uint8_t& exitCode,
              const std::function<void(float)>& onValue)>
    DistortionAngleTestSeam{RunDistortionAnglePanel};

namespace {

constexpr int16_t kMsgNothingThere = 42;
constexpr int16_t kMsgAlreadyTilted1 = 2955, kMsgAlreadyTilted2 = 2956;
constexpr int16_t kMsgTiltCaption = 2957;
constexpr int16_t kMsgUpperA = 2968, kMsgLowerA = 2969, kMsgUpperB = 2970, kMsgLowerB = 2971;
constexpr int16_t kMsgOffsetA = 2974, kMsgOffsetB = 2975;
constexpr int16_t kMsgAlongAxis = 2977, kMsgVertical = 2978;
constexpr int16_t kMsgDeadBand = 2979, kMsgApproach = 2980, kMsgOwnDepth = 2981;
constexpr int16_t kMsgTestX = 2982, kMsgTestY = 2983;
constexpr int16_t kMsgSmallSize = 3248, kMsgSmallRange = 3249;
constexpr int16_t kMsgDistortionTitle = 2986;
constexpr int16_t kMsgShiftX = 666, kMsgShiftY = 667, kMsgApply = 787;

constexpr double kPi = 3.14159265358979323846;
// Radians per degree: multiply to get radians, divide to get degrees. 90 degrees become about
// 1.5708.
constexpr float kDegree = static_cast<float>(kPi / 180.0);
constexpr uint32_t kBlock = 5000;
// The most entries TTiltRun holds back. A long stretch with unchanged angles would otherwise keep
// growing in memory, since a change of angle or a flush request is what else empties the buffer.
constexpr size_t kTiltBufferSize = 1000;
constexpr int32_t kSmallestTiltedFile = 79;
constexpr float kSmallestSmoothing = 0.05f;

// The files of the test path: its two strokes and their tilted projection.
constexpr const char* kTestPathFile = kCentredPathFile;
constexpr const char* kTestPathTiltedFile = kOffsetIndexFile;

// The settings of the tilt in the projection record (read by value: the record is packed).
float UpperA(const TProjectionRecord& r) { return r.WrapAngles[0]; }
float LowerA(const TProjectionRecord& r) { return r.WrapAngles[1]; }
float UpperB(const TProjectionRecord& r) { return r.WrapAngles[2]; }
float LowerB(const TProjectionRecord& r) { return r.WrapAngles[3]; }
// In radians, and added to the sampled angle before the limits are applied, so an offset cannot
// push the tilt past them.
float OffsetA(const TProjectionRecord& r) { return r.Values2792[0]; }
float OffsetB(const TProjectionRecord& r) { return r.Values2792[1]; }
// A length, not an angle, though it sits in the same array as the two angle offsets;
// EditTiltSettings therefore stores it without conversion.
float Approach(const TProjectionRecord& r) { return r.Values2792[2]; }
float TestOffsetX(const TProjectionRecord& r) { return r.ZLimits[0]; }
float TestOffsetY(const TProjectionRecord& r) { return r.ZLimits[1]; }
float SmallSize(const TProjectionRecord& r) { return r.ZLimits[2]; }
// Kept in degrees, unlike the other angles of the record; SmoothTiltOfSmallContours does the
// conversion.
float SmallRange(const TProjectionRecord& r) { return r.ZLimits[3]; }

// Above the upper limit the upper limit, below the lower one the lower one.
float Limit(float v, float lower, float upper) {
    if (v > upper) return upper;
    if (v < lower) return lower;
    return v;
}

bool IsPathPoint(uint8_t o) { return o == op::Point || o == op::Point3D; }

}  // namespace

// ---- Sampling ----------------------------------------------------------------------------------

bool TTiltSampler::Load(const std::string& name, bool absolute, float stepX, float stepY) {
    absolute_ = absolute;
    // Starting from an empty relief keeps data of an earlier load from passing the checks below
    // when this load brings nothing.
    relief_ = TMemoryRelief{};
    if (IsFloatReliefFile(name))
        LoadFloatReliefAsRaw(name, relief_);
    else
        LoadReliefRaw(name, relief_);
    const TReliefHeader& h = relief_.Header;
    // RawAt interpolates between two neighbouring columns and two neighbouring rows, so a relief
    // with fewer than two of either cannot be sampled.
    if (relief_.Raw.empty() || h.Rows < 2 || h.Columns < 2) return false;
    // The cell sizes are divisors later on. Written as a negated comparison, the test turns away
    // NaN as well as zero and negative sizes.
    if (!(h.CellSizeX > 0.0f) || !(h.CellSizeY > 0.0f)) return false;
    // With absolute heights the depth counts from this level: an OriginZ of -10 gives 10, while an
    // OriginZ of 3 gives 0. Without absolute heights depth is measured from the highest raw value
    // and this stays unused.
    zOrigin_ = absolute ? std::max(0.0, -static_cast<double>(h.OriginZ)) : 0.0;
    // Half the path step, but at least one cell, so that the slope is taken over a distance that
    // suits the step. A step of 1.0 on cells of 0.2 gives 0.5, and Sample then reaches 1.5 to each
    // side.
    dX_ = std::max(static_cast<double>(stepX) / 2.0, static_cast<double>(h.CellSizeX));
    dY_ = std::max(static_cast<double>(stepY) / 2.0, static_cast<double>(h.CellSizeY));
    return true;
}

namespace {

// The weights need not add up to one, because SmoothedCell divides by their sum. Here that sum is
// 2.826, so the middle cell counts for about 35 percent.
constexpr double kSmooth5[5] = {0.213, 0.7, 1.0, 0.7, 0.213};
constexpr double kSmooth7[7] = {0.123, 0.443, 0.815, 1.0, 0.815, 0.443, 0.123};

// The height of one row at a column, smoothed along X by the weights (indices clamped to
// the row).
double SmoothedCell(const int16_t* row, int32_t columns, int64_t column, const double* weights, int count) {
    const int half = count / 2;
    double sum = 0.0, weight = 0.0;
    for (int k = 0; k < count; ++k) {
        // At the edge the border cell stands in for the cells beyond it. At column 0 with five
        // weights, the first three all read column 0 and give it 1.913 of 2.826.
        const int64_t c = std::clamp<int64_t>(column - half + k, 0, columns - 1);
        sum += weights[k] * row[c];
        weight += weights[k];
    }
    return sum / weight;
}

}  // namespace

// Interpolates the raw height between four cells, with x and y measured from the relief's origin.
// Places outside take the value of the nearest edge, so callers may probe past the border. For the
// smoothing kinds each of the four corners is itself a weighted mean along its row; nothing is
// smoothed along Y beyond the interpolation.
double TTiltSampler::RawAt(uint8_t kind, double x, double y) const {
    const TReliefHeader& h = relief_.Header;
    double u = x / h.CellSizeX;
    double v = y / h.CellSizeY;
    // NaN and infinity are replaced and the range is narrowed before the casts below, since
    // casting a double that does not fit the integer type is undefined.
    if (!std::isfinite(u)) u = 0.0;
    if (!std::isfinite(v)) v = 0.0;
    u = std::clamp(u, -1.0, static_cast<double>(h.Columns));
    v = std::clamp(v, -1.0, static_cast<double>(h.Rows));
    int64_t col = static_cast<int64_t>(std::trunc(u));
    // Rows are stored from the top down while y grows upwards: y = 0 is the last row, and the next
    // row up has the index one lower.
    int64_t row = (h.Rows - 1) - static_cast<int64_t>(std::trunc(v));
    double fx = u - std::trunc(u);
    double fy = v - std::trunc(v);
    if (col < 0) col = 0, fx = 0.0;
    // On the last column the pair is moved back by one and the fraction set to 1, which still
    // reads the last column. With 100 columns and u = 99, col becomes 98 and fx 1, so the result
    // is column 99 and nothing past the row is touched.
    if (col > h.Columns - 2) col = h.Columns - 2, fx = 1.0;
    if (fx < 0.0) fx = 0.0;
    if (row > h.Rows - 1) row = h.Rows - 1, fy = 0.0;
    // The same for the top row: row - 1 has to exist, so row 0 is reached as row 1 with the full
    // share given to the row above.
    if (row < 1) row = 1, fy = 1.0;
    if (fy < 0.0) fy = 0.0;
    const int16_t* below = relief_.RawRow(static_cast<int32_t>(row));
    const int16_t* above = relief_.RawRow(static_cast<int32_t>(row - 1));
    auto cell = [&](const int16_t* r, int64_t c) -> double {
        if (kind == kTiltSampleSmooth5) return SmoothedCell(r, h.Columns, c, kSmooth5, 5);
        if (kind == kTiltSampleSmooth7) return SmoothedCell(r, h.Columns, c, kSmooth7, 7);
        return r[c];
    };
    const double b0 = cell(below, col), b1 = cell(below, col + 1);
    const double a0 = cell(above, col), a1 = cell(above, col + 1);
    // First along X in both rows, then along Y between them. With corners 100 and 200 below, 300
    // and 400 above, and both fractions 0.5, hB is 150, hA is 350 and the result 250.
    const double hB = b0 + (b1 - b0) * fx;
    const double hA = a0 + (a1 - a0) * fx;
    return hB + (hA - hB) * fy;
}

// Gives depth and slope angles at a world position. Outside the relief it returns false with depth
// 0 and leaves both angles as they were, which ComputeTiltAt counts on to keep the previous tilt.
bool TTiltSampler::Sample(uint8_t kind, double x, double y, double& depth, double& angleA, double& angleB) const {
    const TReliefHeader& h = relief_.Header;
    const double xr = x - h.OriginX;
    const double yr = y - h.OriginY;
    const double u = xr / h.CellSizeX, v = yr / h.CellSizeY;
    // Tested before the casts to int64_t, as very large or non-finite quotients could not be
    // converted.
    if (!std::isfinite(u) || !std::isfinite(v) || std::fabs(u) > 1.0e9 || std::fabs(v) > 1.0e9) {
        depth = 0.0;
        return false;
    }
    const int64_t col = static_cast<int64_t>(std::trunc(u));
    const int64_t row = (h.Rows - 1) - static_cast<int64_t>(std::trunc(v));
    if (col < 0 || col >= h.Columns - 1 || row <= 0 || row > h.Rows - 1) {
        depth = 0.0;
        return false;
    }
    // The depth uses the unsmoothed surface whatever the kind; smoothing affects the angles alone,
    // so the path follows the true height while the tilt stays calm.
    const double raw = RawAt(kTiltSampleBilinear, xr, yr);
    // Lower ground gives a larger depth. With MaxRaw 1000, ZStep 0.01 and raw 400 the relative
    // depth is 6.0; in absolute mode with zOrigin_ 10 it is 10 - 4, also 6.0.
    depth = absolute_ ? zOrigin_ - raw * h.ZStep : (h.MaxRaw - raw) * h.ZStep;

    // The slope along X over three sample distances to each side, kept on the relief.
    double xm = xr - 3.0 * dX_, xp = xr + 3.0 * dX_;
    // After clamping, the divisor below is the real distance xp - xm, so the slope remains right
    // where one side is cut short at the border.
    if (xm < 0.0) xm = 0.0;
    const double lastX = (h.Columns - 1) * static_cast<double>(h.CellSizeX);
    if (xp > lastX) xp = lastX;
    const double hm = RawAt(kind, xm, yr), hp = RawAt(kind, xp, yr);
    // Positive where the surface falls towards larger X. Raw heights 500 on the left and 400 on
    // the right, 3.0 apart with ZStep 0.01, give atan(0.333), about 18.4 degrees.
    angleB = xp > xm ? std::atan((hm - hp) / (xp - xm) * h.ZStep) : 0.0;

    // Along Y, kept off the bottom row and below the top one.
    double yd = yr - 3.0 * dY_, yu = yr + 3.0 * dY_;
    if (yd < h.CellSizeY) yd = h.CellSizeY;
    if (yu >= (h.Rows - 1) * static_cast<double>(h.CellSizeY)) yu = (h.Rows - 2) * static_cast<double>(h.CellSizeY);
    const double hd = RawAt(kind, xr, yd), hu = RawAt(kind, xr, yu);
    // The sign is the other way round from angleB: positive where the surface rises towards larger
    // Y. On a relief with too few rows the clamped ends can meet or cross, and the angle is then 0
    // instead of a division by zero.
    angleA = yu > yd ? std::atan((hu - hd) / (yu - yd) * h.ZStep) : 0.0;
    return true;
}

// Holds the angle until it leaves the band around the last one, then follows it at the distance of
// the band, so there is no jump at the edge. With last 10 and band 2, 11.5 gives 10, 13 gives 11
// and 7 gives 9. A band of 0 passes the angle through.
float ApplyTiltDeadBand(float angle, float last, float band) {
    if (angle > last + band) return angle - band;
    if (angle < last - band) return angle + band;
    return last;
}

// ---- Tilting one file --------------------------------------------------------------------------

namespace {

// One output point with its angles, written later as two records. The comparison is exact over all
// fields, so a point that differs only in angle is not taken for a repeat.
struct TTiltEntry {
    uint8_t Op = 0;
    float X = 0, Y = 0, Z = 0, A = 0, B = 0;
    bool operator==(const TTiltEntry&) const = default;
};

// One run of TiltFileOnRelief: the current depth and angles, the buffer of entries whose
// angles are ramped before they are written, and the contour state.
class TTiltRun {
public:
    // Sampler, record and writer are held by reference and have to outlive the run.
    TTiltRun(const TTiltSampler& sampler, const TProjectionRecord& record, uint8_t kind, float approach,
             TRecordWriter& writer)
        : sampler_(sampler), record_(record), kind_(kind), approach_(approach), writer_(writer) {
        deadBand_ = record.Value2836;
        alongAxis_ = record.Value2806 == kOwnDepthAlongAxis;
    }

    // The depth and the angles at (x, y); outside the relief depth 0 and the angles stay.
    void ComputeTiltAt(float x, float y) {
        double depth = 0.0, a = 0.0, b = 0.0;
        if (!sampler_.Sample(kind_, x, y, depth, a, b)) {
            depth_ = 0.0f;
            return;
        }
        depth_ = static_cast<float>(depth);
        // The order is offset, limits, dead band. The dead band compares with the angles last put
        // in the buffer, not those last sampled, so slow drift adds up until it leaves the band
        // instead of being swallowed step by step.
        const float newB = Limit(static_cast<float>(b) + OffsetB(record_), LowerB(record_), UpperB(record_));
        const float newA = Limit(static_cast<float>(a) + OffsetA(record_), LowerA(record_), UpperA(record_));
        a_ = ApplyTiltDeadBand(newA, lastA_, deadBand_);
        b_ = ApplyTiltDeadBand(newB, lastB_, deadBand_);
    }

    // Collects points until the angles differ from those of the first buffered entry, or the
    // caller asks for a flush. The entry with the new angles is already in the buffer then, so
    // FlushTiltBuffer can spread the change over the points before it.
    void AddTiltPoint(uint8_t o, bool flush, float x, float y, float z, float a, float b) {
        const TTiltEntry entry{o, x, y, z, a, b};
        if (hasLast_ && entry == last_) {
            // A repeat is not written again, but its flush still ends the run before it.
            if (flush) FlushTiltBuffer(false);
            return;
        }
        // Tested before adding, so the buffer does not pass its limit. The entries in it at this
        // moment share one pair of angles, and writing them early changes no values.
        if (buffer_.size() >= kTiltBufferSize) FlushTiltBuffer(false);
        buffer_.push_back(entry);
        last_ = entry;
        hasLast_ = true;
        lastA_ = a;
        lastB_ = b;
        if (flush || a != buffer_.front().A || b != buffer_.front().B) FlushTiltBuffer(false);
    }

    // Writes the buffer, with angles ramped evenly from the first entry to the last. With a dead
    // band set, the last entry is held back as the start of the next ramp; final = true releases
    // it too and must come before anything written past the buffer.
    void FlushTiltBuffer(bool final) {
        const bool carry = deadBand_ != 0.0f && !final;
        const size_t n = buffer_.size();
        if (n == 0) return;
        // With two entries there is nothing between the ends to ramp. Five entries with A of 0, 0,
        // 0, 0 and 2 degrees go out as 0, 0.5, 1, 1.5 and 2, turning a sudden swing into a gradual
        // one.
        if (n >= 3) {
            const TTiltEntry first = buffer_.front(), lastEntry = buffer_.back();
            for (size_t i = 0; i < n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n - 1);
                buffer_[i].A = first.A + t * (lastEntry.A - first.A);
                buffer_[i].B = first.B + t * (lastEntry.B - first.B);
            }
        }
        const size_t written = carry ? n - 1 : n;
        for (size_t i = 0; i < written; ++i) Write(buffer_[i]);
        // The kept entry has not been written yet; it goes out with the next flush as the first of
        // its run. Clearing it here would lose a point.
        if (carry) {
            const TTiltEntry kept = buffer_.back();
            buffer_.assign(1, kept);
        } else {
            buffer_.clear();
        }
    }

    // The point moved up by the approach length along the tool axis at the current angles.
    void Offset(float x, float y, float& ox, float& oy, float& oz) const {
        // Subtracting from the depth moves up. With an approach of 10, b_ at 30 degrees and a_ at
        // 0, the point shifts by 5 in X and its depth shrinks by 8.66.
        ox = x + approach_ * std::sin(b_);
        oy = y + approach_ * std::sin(a_);
        oz = depth_ - approach_ * std::cos(b_) * std::cos(a_);
    }

    // The point of the surface at (x, y) with its own depth z, along the axis or vertical.
    void AddAlongAxis(float x, float y, float z, bool flush) {
        // Along the axis, the own depth also moves the point sideways against the tilt. A z of 2
        // at b_ = 30 degrees shifts X by -1 and adds 1.73 to the depth; vertically, X stays and
        // the full 2 is added.
        if (alongAxis_)
            AddTiltPoint(op::Point3D, flush, x - z * std::sin(b_), y - z * std::sin(a_),
                         depth_ + z * std::cos(b_) * std::cos(a_), a_, b_);
        else
            AddTiltPoint(op::Point3D, flush, x, y, depth_ + z, a_, b_);
        // The plain sum is stored even for the axis case, because Segment compares it with its own
        // depth_ + pz to see whether anything changed.
        writtenDepth_ = depth_ + z;
        writtenA_ = a_;
        writtenB_ = b_;
    }

    // Opens a contour at the stored start position: a start and a point at the approach position,
    // then a point on the surface. It runs once the first point is known, because that point
    // decides whether the tool also sinks to its own depth here.
    void StartContour(const TVectorRecord& r) {
        ComputeTiltAt(previous_.X, previous_.Y);
        float ox = 0, oy = 0, oz = 0;
        Offset(previous_.X, previous_.Y, ox, oy, oz);
        // The start entry carries zero angles, so the dead band of what follows the approach is
        // measured against the angles of the next entry, which restores the real ones.
        AddTiltPoint(op::ContourStart, true, ox, oy, 0.0f, 0.0f, 0.0f);
        AddTiltPoint(op::Point3D, true, ox, oy, oz, a_, b_);
        AddTiltPoint(op::Point3D, true, previous_.X, previous_.Y, depth_, a_, b_);
        writtenDepth_ = depth_;
        writtenA_ = a_;
        writtenB_ = b_;
        // A plain Point has no depth of its own along the way, so its depth already applies at the
        // start; the same goes for a first point lying on the start. Setting previous_.Z keeps
        // Segment from sloping down from the start record's Z.
        if (r.Op == op::Point || (r.X == previous_.X && r.Y == previous_.Y)) {
            previous_.Z = r.Z;
            AddAlongAxis(previous_.X, previous_.Y, r.Z, true);
        }
        MoveToWorld(previous_.X, previous_.Y);
        firstPoint_ = false;
        lifted_ = false;
    }

    // Splits a straight move along its longer axis so that the path can follow the relief, and
    // drops in-between points where depth and angles stay the same. previous_ must still be the
    // point before r, so Put updates it afterwards.
    void Segment(const TVectorRecord& r) {
        const float dx = std::fabs(r.X - previous_.X);
        const float dy = std::fabs(r.Y - previous_.Y);
        int64_t n = 1;
        if (dx > dy && record_.StepX > 0.0f && dx > record_.StepX)
            n = std::max<int64_t>(1, static_cast<int64_t>(dx / record_.StepX));
        else if (dx <= dy && record_.StepY > 0.0f && dy > record_.StepY)
            n = std::max<int64_t>(1, static_cast<int64_t>(dy / record_.StepY));
        if (n <= 1) {
            ComputeTiltAt(r.X, r.Y);
            AddAlongAxis(r.X, r.Y, r.Z, true);
            return;
        }
        bool pending = false;
        float pendingX = 0, pendingY = 0, pendingZ = 0, pendingDepth = 0, pendingA = 0, pendingB = 0;
        for (int64_t i = 1; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            // The last piece takes the source point itself, so rounding in the interpolation
            // cannot shift the end of the move.
            const float px = i == n ? r.X : previous_.X + (r.X - previous_.X) * t;
            const float py = i == n ? r.Y : previous_.Y + (r.Y - previous_.Y) * t;
            const float pz = i == n ? r.Z : previous_.Z + (r.Z - previous_.Z) * t;
            ComputeTiltAt(px, py);
            const float total = depth_ + pz;
            if (i == n || total != writtenDepth_ || a_ != writtenA_ || b_ != writtenB_) {
                // When the surface changes after a level stretch, the last skipped point is
                // written first. With depths 2, 2, 2 and 3, the third point is kept so the descent
                // begins there; without it the path would slope from the first point. If the end
                // of the move has the same values, the skipped point is not needed.
                if (pending && !(pendingDepth + pendingZ == total && pendingA == a_ && pendingB == b_)) {
                    // AddAlongAxis works on the current members, so they are swapped for those of
                    // the skipped point and put back afterwards.
                    const float depth = depth_, a = a_, b = b_;
                    depth_ = pendingDepth, a_ = pendingA, b_ = pendingB;
                    AddAlongAxis(pendingX, pendingY, pendingZ, false);
                    depth_ = depth, a_ = a, b_ = b;
                }
                pending = false;
                AddAlongAxis(px, py, pz, false);
            } else {
                pending = true;
                pendingX = px, pendingY = py, pendingZ = pz;
                pendingDepth = depth_, pendingA = a_, pendingB = b_;
            }
        }
    }

    // Lifts the tool from the last point along its axis and turns the angles back to zero. It does
    // nothing if no point was written or the lift is already done, so a path end followed by
    // Finish gives a single exit.
    void EndTiltContour() {
        if (lifted_ || (previous_.Op != op::Point && previous_.Op != op::Point3D)) return;
        float ox = 0, oy = 0, oz = 0;
        Offset(previous_.X, previous_.Y, ox, oy, oz);
        AddTiltPoint(op::Point3D, true, ox, oy, oz, a_, b_);
        AddTiltPoint(op::ContourStart, true, ox, oy, 0.0f, 0.0f, 0.0f);
        a_ = b_ = 0.0f;
        lifted_ = true;
    }

    // A record that is not tilted: the whole buffer goes out first, so that no entry held
    // back by the dead band comes after it.
    void WriteUnchanged(const TVectorRecord& r) {
        FlushTiltBuffer(true);
        writer_.Put(r);
    }

    // One record of the source; false when the source turns out to be tilted already.
    bool Put(TVectorRecord r, float& depth) {
        // The starts are not copied: a ContourStart is stored and StartContour writes its own when
        // a point follows, so a start without points leaves nothing behind.
        switch (r.Op) {
            case op::Point:
            case op::Point3D:
                if (r.Op == op::Point) r.Z = depth;
                if (firstPoint_) StartContour(r);
                Segment(r);
                LineToWorld(r.X, r.Y);
                previous_ = r;
                return true;
            case op::ContourStart:
                // The exit has to come before previous_ is replaced, as it is lifted from the last
                // point of the old contour.
                EndTiltContour();
                firstPoint_ = true;
                FlushTiltBuffer(true);
                previous_ = r;
                return true;
            case op::PathEnd:
                EndTiltContour();
                WriteUnchanged(r);
                return true;
            // Angle records in the source mean that it was tilted before; a second tilt would be
            // laid over the first, so the run stops.
            case op::RotaryAngles: return false;
            case op::ToolFunction:
                r.X = kReliefFunctionCode;
                WriteUnchanged(r);
                return true;
            case op::ToolFeed:
                // The depth is the caller's variable and applies to the plain points that follow,
                // across block borders too, until the next such record.
                depth = r.Y;
                WriteUnchanged(r);
                return true;
            default: WriteUnchanged(r); return true;
        }
    }

    // The exit is buffered before the last flush, so that no entry held back by the dead
    // band is left unwritten.
    void Finish() {
        EndTiltContour();
        FlushTiltBuffer(true);
    }

private:
    // The angle record, A in X and B in Y, comes directly before its point.
    // SmoothTiltOfSmallContours and RunTiltTestPath depend on this order.
    void Write(const TTiltEntry& e) {
        writer_.Put({op::RotaryAngles, e.A, e.B, 0.0f});
        writer_.Put({e.Op, e.X, e.Y, e.Z});
    }

    const TTiltSampler& sampler_;
    const TProjectionRecord& record_;
    uint8_t kind_;
    float approach_;
    TRecordWriter& writer_;
    float deadBand_ = 0.0f;
    bool alongAxis_ = false;
    float depth_ = 0.0f, a_ = 0.0f, b_ = 0.0f;
    float writtenDepth_ = 0.0f, writtenA_ = 0.0f, writtenB_ = 0.0f;
    // Neither a point nor lifted off from one: together with lifted_ this keeps EndTiltContour
    // from writing an exit before the first contour.
    TVectorRecord previous_{op::ContourStart, -10.0f, -10.0f, -10.0f};
    bool firstPoint_ = true;
    bool lifted_ = true;
    std::vector<TTiltEntry> buffer_;
    TTiltEntry last_{};
    bool hasLast_ = false;
    float lastA_ = 0.0f, lastB_ = 0.0f;
};

}  // namespace

// Tilts source into target and reports through status, which is reset first. If the files cannot
// be opened for a reason other than the target, status stays kTiltDone and the caller goes on.
// depth serves plain points until the source sets another one.
void TiltFileOnRelief(const std::string& source, const std::string& target, const std::string& relief,
                      int16_t& status, uint8_t kind, float depth, float approach, const TProjectionRecord& record) {
    status = kTiltDone;
    TTiltSampler sampler;
    if (!sampler.Load(relief, ReliefZAbsolute != 0, record.StepX, record.StepY)) {
        ShowErrorMessage(kMsgNothingThere);
        status = kTiltCancelled;
        return;
    }
    TFileVar in, out;
    const TProjectionFiles opened = OpenProjectionFiles(in, source, out, target);
    if (opened != TProjectionFiles::Opened) {
        if (opened == TProjectionFiles::NoTarget) status = kTiltCancelled;
        return;
    }
    SetDrawMode(13, 13);
    std::vector<TVectorRecord> block(kBlock);
    TRecordWriter writer(out, kBlock);
    TTiltRun run(sampler, record, kind, approach, writer);
    for (bool more = true; more;) {
        uint32_t read = 0;
        BlockRead(in, block.data(), kBlock, read);
        if (TakeIOResult() != 0) break;
        for (uint32_t i = 0; i < read; ++i) {
            if (!run.Put(block[i], depth)) {
                ShowWarning(GetMessageText(kMsgAlreadyTilted1, -39) + "\r\n" + GetMessageText(kMsgAlreadyTilted2, -39));
                status = kTiltAlreadyTilted;
                break;
            }
        }
        if (status != kTiltDone) break;
        if (EscapePressed()) {
            status = kTiltCancelled;
            break;
        }
        // A block that is not full was the last one, so no further read is needed.
        more = read == kBlock;
    }
    // Run and writer are emptied in this order, since Finish still hands records to the writer;
    // both must be done before the file is closed.
    run.Finish();
    writer.Flush();
    CloseFile(in);
    TakeIOResult();
    CloseFileChecked(out);
    // After a cancel or a source already tilted, the part written so far is discarded, so no
    // half-finished path remains. This waits until the file is closed.
    if (status != kTiltDone) CreateEmptyFile(target);
}

// ---- Small contours ----------------------------------------------------------------------------

void SmoothTiltOfSmallContours(const std::string& fileName, float size, float rangeDegrees) {
    // Gives every angle record of a contour the middle of the contour's angle range, provided both
    // its extent and its angle range are small. The tool then keeps one tilt for the contour
    // instead of swinging over a short way.
    if (GetFileSizeBytes(fileName) < kSmallestTiltedFile) return;
    // Skipped only if both limits are practically zero; a single one left at zero still allows
    // contours that have no extent or no angle change at all.
    if (size < kSmallestSmoothing && rangeDegrees < kSmallestSmoothing) return;
    std::vector<TVectorRecord> records = LoadVectorRecords(fileName);
    const float range = rangeDegrees * kDegree;
    const size_t n = records.size();
    size_t start = 0;
    while (start < n && records[start].Op != op::ContourStart) ++start;
    while (start < n) {
        size_t next = start + 1;
        while (next < n && records[next].Op != op::ContourStart) ++next;
        // The contour ends two records before the next start (the angle record of that
        // start comes between); the last contour runs to the end of the file.
        const size_t end = next < n ? (next >= start + 2 ? next - 2 : start) : n - 1;
        float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
        // The limits start crossed, so the first angle record sets both. A stretch without angle
        // records keeps a difference of -2 pi and passes the test below, but then has no angles to
        // change.
        float minA = static_cast<float>(kPi), maxA = static_cast<float>(-kPi);
        float minB = minA, maxB = maxA;
        for (size_t i = start; i <= end; ++i) {
            const uint8_t o = records[i].Op;
            const float x = records[i].X, y = records[i].Y;
            if (o == op::ContourStart || o == op::Point3D) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            } else if (o == op::RotaryAngles) {
                minA = std::min(minA, x), maxA = std::max(maxA, x);
                minB = std::min(minB, y), maxB = std::max(maxB, y);
            }
        }
        // A contour 3 by 2 with A between 4 and 6 degrees and B constant, under a size of 5 and a
        // range of 3 degrees, gets A = 5 throughout. Approach and exit points count towards the
        // extent as well.
        if (maxA - minA <= range && maxB - minB <= range && maxX - minX <= size && maxY - minY <= size) {
            const float midA = minA + (maxA - minA) / 2.0f, midB = minB + (maxB - minB) / 2.0f;
            for (size_t i = start; i <= end; ++i)
                if (records[i].Op == op::RotaryAngles) records[i].X = midA, records[i].Y = midB;
        }
        start = next;
    }
    WriteVectorRecords(fileName, records, false);
}

// ---- Settings ----------------------------------------------------------------------------------

namespace {

// The form shows degrees while the record holds radians; EditTiltSettings multiplies by kDegree on
// the way back.
TParamField AngleField(int16_t caption, float radians, float minimum, float maximum) {
    return MakeParamField(GetMessageText(caption, -39), 'S', 8, radians / kDegree, minimum, maximum, 3);
}
TParamField NumberField(int16_t caption, float value, float minimum, float maximum) {
    return MakeParamField(GetMessageText(caption, -39), 'S', 8, value, minimum, maximum, 3);
}

// Frees the choice lists a form did not run (a test seam in its place).
void FreeChoiceLists(TParamForm& form) {
    for (TParamField& f : form) {
        delete f.ChoiceList;
        f.ChoiceList = nullptr;
    }
}

}  // namespace

// Fills a form from the record, runs it and, unless cancelled, copies the values back and stores
// the section. The field indices tie both halves together, so a field moved in one has to move in
// the other. On a cancel the record is untouched and the result is false.
bool EditTiltSettings(TProjectionRecord& record) {
    TParamForm form{};
    form[0] = AngleField(kMsgUpperA, UpperA(record), -90.0f, 90.0f);
    form[1] = AngleField(kMsgLowerA, LowerA(record), -90.0f, 90.0f);
    form[2] = AngleField(kMsgUpperB, UpperB(record), -90.0f, 90.0f);
    form[3] = AngleField(kMsgLowerB, LowerB(record), -90.0f, 90.0f);
    form[4] = AngleField(kMsgOffsetA, OffsetA(record), -90.0f, 90.0f);
    form[5] = AngleField(kMsgOffsetB, OffsetB(record), -90.0f, 90.0f);
    form[6] = NumberField(kMsgApproach, Approach(record), -90.0f, 90.0f);
    form[7] = MakeChoiceField(GetMessageText(kMsgOwnDepth, -39), record.Value2806 == kOwnDepthVertical ? 2.0f : 1.0f,
                              {GetMessageText(kMsgAlongAxis, -39), GetMessageText(kMsgVertical, -39)});
    form[8] = AngleField(kMsgDeadBand, record.Value2836, 0.0f, 10.0f);
    form[9] = NumberField(kMsgTestX, TestOffsetX(record), -10000.0f, 10000.0f);
    form[10] = NumberField(kMsgTestY, TestOffsetY(record), -10000.0f, 10000.0f);
    form[11] = NumberField(kMsgSmallSize, SmallSize(record), 0.0f, 10000.0f);
    form[12] = NumberField(kMsgSmallRange, SmallRange(record), 0.0f, 180.0f);
    TiltFormTestSeam(GetMessageText(kMsgTiltCaption, -39), form, 13, "", 0, 0);
    // Done before the cancel check so that both ways out release the lists.
    FreeChoiceLists(form);
    if (ExitCode(form) == kProjectionCancelled) return false;
    record.WrapAngles[0] = form[0].Value * kDegree;
    record.WrapAngles[1] = form[1].Value * kDegree;
    record.WrapAngles[2] = form[2].Value * kDegree;
    record.WrapAngles[3] = form[3].Value * kDegree;
    record.Values2792[0] = form[4].Value * kDegree;
    record.Values2792[1] = form[5].Value * kDegree;
    record.Values2792[2] = form[6].Value;
    // The choice comes back as a float, 1 for along the axis and 2 for vertical, so the comparison
    // is made halfway between them.
    record.Value2806 = form[7].Value >= 1.5f ? kOwnDepthVertical : kOwnDepthAlongAxis;
    record.Value2836 = form[8].Value * kDegree;
    record.ZLimits[0] = form[9].Value;
    record.ZLimits[1] = form[10].Value;
    record.ZLimits[2] = form[11].Value;
    record.ZLimits[3] = form[12].Value;
    WriteParamSection(kProjectionSection, &record, sizeof record);
    return true;
}

// ---- The command -------------------------------------------------------------------------------

void TiltPathsOnRelief(TProjectionRecord& record) {
    if (!PrepareProjectionOntoRelief(record, false)) return;
    record.PLayerMaker = kPLayersByProjection;
    int16_t status = kTiltDone;
    // The drawing goes as one file into layer 0 and the higher layers are removed; the work layers
    // are tilted one by one into the projection layer of the same number.
    if (record.SourceMode == kSourcesDrawing) {
        const std::string target = PLayerFileName(0);
        const std::string sources = WorkFilePath(kProjectionSourceFile);
        // A source that brings its own tool header is tilted into an empty file; otherwise a
        // header made from the record goes in first, so that the result does not end up with two
        // or none.
        if (HasToolHeader(sources))
            CreateEmptyFile(target);
        else
            WriteProjectionToolHeader(CurrentLayer, true, target, record.ToolRadius, record.ClearanceHeight,
                                      record.CutDepth, kReliefFunctionCode);
        TiltFileOnRelief(sources, target, ReliefFileName, status, kTiltSampleSmooth5, record.CutDepth,
                         Approach(record), record);
        SmoothTiltOfSmallContours(target, SmallSize(record), SmallRange(record));
        DeletePLayerFiles(1);
    } else if (record.SourceMode == kSourcesWorkLayers) {
        for (int n = 0; n < kProjectionLayerCount; ++n) {
            const std::string target = PLayerFileName(n);
            // Emptied before the check for a source, so a layer without one does not keep the
            // result of an earlier projection.
            CreateEmptyFile(target);
            const std::string source = WLayerFileName(n);
            if (!FileOrMatchExists(source)) continue;
            TiltFileOnRelief(source, target, ReliefFileName, status, kTiltSampleSmooth5, record.CutDepth,
                             Approach(record), record);
            SmoothTiltOfSmallContours(target, SmallSize(record), SmallRange(record));
        }
    }
    if (status == kTiltDone) RunTiltTestPath(record);
}

// ---- Test path and distortion ------------------------------------------------------------------

void RunTiltTestPath(TProjectionRecord& record) {
    // Measures how the tilt differs between the middle of the paths and a spot shifted by the test
    // offset, then offers that difference for correction. Offsets of zero in both directions
    // switch the test off.
    const float offsetX = TestOffsetX(record), offsetY = TestOffsetY(record);
    if (offsetX == 0.0f && offsetY == 0.0f) return;
    float cx = 0.0f, cy = 0.0f;
    if (record.SourceMode == kSourcesDrawing) {
        TExtentsPair2D pair{};
        GetFileBoundsPair2DBuffered(WorkFilePath(kProjectionSourceFile), true, pair);
        cx = (pair.Min.X + pair.Max.X) / 2.0f;
        cy = (pair.Min.Y + pair.Max.Y) / 2.0f;
    } else {
        TWorldRect rect{};
        ComputeVisibleExtents(1, rect);
        cx = (rect.X1 + rect.X2) / 2.0f;
        cy = (rect.Y1 + rect.Y2) / 2.0f;
    }
    const std::string strokes = WorkFilePath(kTestPathFile);
    const std::string tilted = WorkFilePath(kTestPathTiltedFile);
    // Two strokes of one point each, in the order centre and then shifted spot; the search below
    // finds them again by that order.
    WriteVectorRecords(strokes,
                       {{op::ContourStart, cx, cy, 0.0f},
                        {op::Point3D, cx, cy, 0.0f},
                        {op::ContourStart, cx + offsetX, cy + offsetY, 0.0f},
                        {op::Point3D, cx + offsetX, cy + offsetY, 0.0f}},
                       false);
    CreateEmptyFile(tilted);
    int16_t status = kTiltDone;
    // Tilted with no approach and no own depth, so the points lie on the surface, and without
    // smoothing. The limits, offsets and dead band of the record still apply, so the angles match
    // what real paths would get there.
    TiltFileOnRelief(strokes, tilted, ReliefFileName, status, kTiltSampleBilinear, 0.0f, 0.0f, record);
    const std::vector<TVectorRecord> pairs = LoadVectorRecords(tilted);
    // The angles of the first point of each stroke: the first pair of an angle record and
    // a point that is no start, and the first such pair after the next start.
    bool haveFirst = false, haveSecond = false, afterStart = false;
    TVectorRecord first{}, second{};
    // Steps by two because the strokes hold nothing but starts and points, so the tilted file is
    // made of pairs of an angle record and its point.
    for (size_t i = 0; i + 1 < pairs.size() && !haveSecond; i += 2) {
        const TVectorRecord& angles = pairs[i];
        const TVectorRecord& point = pairs[i + 1];
        if (angles.Op != op::RotaryAngles) continue;
        if (point.Op == op::ContourStart) {
            if (haveFirst) afterStart = true;
            continue;
        }
        if (!haveFirst) {
            first = angles;
            haveFirst = true;
        } else if (afterStart) {
            second = angles;
            haveSecond = true;
        }
    }
    // Also reached when the tilt failed: its file is empty then and no pair is found.
    if (!haveSecond) return;
    // Angle records hold A in X and B in Y. Angles A of 5 degrees at the centre and 12 at the
    // shifted spot give a dA of 7. The dialog takes B before A.
    const float dA = second.X - first.X, dB = second.Y - first.Y;
    if (record.SourceMode == kSourcesDrawing) {
        RunDistortionDialog(PLayerFileName(0), dB, dA, record);
    } else {
        // Only the layers that received paths are offered.
        for (int n = 0; n < kProjectionLayerCount; ++n)
            if (GetFileSizeBytes(PLayerFileName(n)) > 0) RunDistortionDialog(PLayerFileName(n), dB, dA, record);
    }
}

// Turns the points about the world origin, first in the XZ plane by angleB, then in the YZ plane
// by angleA using the Z already turned; swapping the two would give other positions. The same
// angles are added to the angle records so that the tool turns with the path.
std::vector<TVectorRecord> RotateTiltedPaths(const std::vector<TVectorRecord>& records, float angleB, float angleA) {
    std::vector<TVectorRecord> out;
    out.reserve(records.size() + records.size() / 4);
    const TVectorRecord origin{0, 0.0f, 0.0f, 0.0f};
    bool startNext = true;
    bool anglesPending = false;
    TVectorRecord angles{};
    for (const TVectorRecord& r : records) {
        switch (r.Op) {
            case op::Point:
            case op::Point3D: {
                float x = r.X, y = r.Y, z = r.Z;
                RotatePointAbout(x, z, origin, angleB);
                RotatePointAbout(y, z, origin, angleA);
                const TVectorRecord p{r.Op, x, y, z};
                // Starts are rebuilt from the first turned point, as a pair with zero angles. They
                // come before the waiting angles of that point, which keeps the angle record next
                // to its point.
                if (startNext) {
                    out.push_back({op::RotaryAngles, 0.0f, 0.0f, 0.0f});
                    out.push_back({op::ContourStart, p.X, p.Y, 0.0f});
                    startNext = false;
                }
                if (anglesPending) {
                    out.push_back(angles);
                    anglesPending = false;
                }
                out.push_back(p);
                break;
            }
            case op::RotaryAngles:
                angles = r;
                // Held back until a point follows. The angles that belong to an old start are
                // dropped with it when the start record arrives.
                angles.X += angleA;
                angles.Y += angleB;
                anglesPending = true;
                break;
            case op::ContourStart:
            case op::RapidMove:
                startNext = true;
                anglesPending = false;
                break;
            default: out.push_back(r); break;
        }
    }
    return out;
}

namespace {

// The rotated paths drawn in XOR with their bounds; drawn twice they are gone.
void DrawDistortionPreview(const std::vector<TVectorRecord>& records) {
    // Erasing works only if the same records are drawn again, so callers must redraw the old paths
    // before they replace them.
    SetDrawMode(platform::R2_XORPEN, XorColour);
    float x1 = 1e30f, y1 = 1e30f, x2 = -1e30f, y2 = -1e30f;
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart)
            MoveToWorld(r.X, r.Y);
        else if (IsPathPoint(r.Op))
            LineToWorld(r.X, r.Y);
        else
            continue;
        const float x = r.X, y = r.Y;
        x1 = std::min(x1, x), x2 = std::max(x2, x);
        y1 = std::min(y1, y), y2 = std::max(y2, y);
    }
    // Still crossed if no start or point was drawn, and then there is no frame to draw.
    if (x1 <= x2) {
        TWorldRect bounds{};
        bounds.X1 = x1, bounds.Y1 = y1, bounds.X2 = x2, bounds.Y2 = y2;
        DrawWorldRect(bounds);
    }
    SetCopyMode();
}

void RunDistortionAnglePanel(const std::string& caption, float& degrees, uint8_t& exitCode,
                             const std::function<void(float)>& onValue) {
    InputValueWithPanel(GetMessageText(kMsgDistortionTitle, -39), caption, "", 10, degrees, -90.0f, 90.0f, 0.1f,
                        exitCode, 3, onValue);
}

// Built anew on each pass of the menu loop, so the entries show the angles as last changed.
std::string DegreesText(float radians) { return FormatNumber(0, 3, radians / kDegree) + "\xF8"; }

}  // namespace

// Shows the turned paths over the drawing and lets the user adjust both angles until the result is
// applied or dropped. shown is at all times what stands on the screen, and each change goes erase,
// recompute, draw. The paths are always turned from the loaded records, so repeated changes do not
// add up rounding errors.
void RunDistortionDialog(const std::string& fileName, float angleB, float angleA, const TProjectionRecord& record) {
    RedrawView(WorkFilePath(kProjectionSourceFile), 16);
    const std::vector<TVectorRecord> records = LoadVectorRecords(fileName);
    std::vector<TVectorRecord> shown = RotateTiltedPaths(records, angleB, angleA);
    DrawDistortionPreview(shown);
    // An angle can be edited only if the test was shifted in that direction. Picking the other
    // entry matches none of the branches below and simply brings the menu back.
    const bool xTest = TestOffsetX(record) != 0.0f, yTest = TestOffsetY(record) != 0.0f;
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = static_cast<int16_t>(GraphicArea.Y1 + 176);
        menu.Title = GetMessageText(kMsgDistortionTitle, -39);
        menu.Items[0] = GetMessageText(kMsgShiftX, -39) + " " + DegreesText(angleB);
        menu.Items[1] = GetMessageText(kMsgShiftY, -39) + " " + DegreesText(angleA);
        menu.Items[2] = GetMessageText(kMsgApply, -39);
        menu.ItemPictures[0] = "VERZERRX";
        menu.ItemPictures[1] = "VERZERRY";
        menu.ItemPictures[2] = "OK";
        menu.ItemStates[0] = xTest ? 1 : 3;
        menu.ItemStates[1] = yTest ? 1 : 3;
        DistortionMenuTestSeam(menu);
        const int16_t choice = menu.Choice;
        if ((choice == 1 && xTest) || (choice == 2 && yTest)) {
            float& angle = choice == 1 ? angleB : angleA;
            const float before = angle;
            // The preview follows every value the panel reaches.
            auto show = [&](float degrees) {
                const float value = std::clamp(degrees, -90.0f, 90.0f) * kDegree;
                // An unchanged value needs no redraw, which spares two XOR passes and their
                // flicker.
                if (value == angle) return;
                angle = value;
                DrawDistortionPreview(shown);
                shown = RotateTiltedPaths(records, angleB, angleA);
                DrawDistortionPreview(shown);
            };
            float degrees = angle / kDegree;
            uint8_t exitCode = 0;
            DistortionAngleTestSeam(menu.Items[choice - 1].str(), degrees, exitCode, show);
            if (exitCode != kProjectionCancelled) {
                // The confirmed value may not have passed through the callback, so it is applied
                // once more; if it did, this changes nothing.
                show(degrees);
            } else if (angle != before) {
                // On a cancel the preview is taken back to the angle from before the panel, and
                // only if the panel had moved it.
                DrawDistortionPreview(shown);
                angle = before;
                shown = RotateTiltedPaths(records, angleB, angleA);
                DrawDistortionPreview(shown);
            }
        } else if (choice == 3) {
            // The preview is erased first, then the turned paths replace the file with exactly
            // what was shown.
            DrawDistortionPreview(shown);
            WriteVectorRecords(fileName, shown, false);
            return;
        } else if (choice < 1 || choice > 3) {
            // Leaving without applying erases the preview and keeps the file as it was.
            DrawDistortionPreview(shown);
            return;
        }
    }
}

}  // namespace zevo
