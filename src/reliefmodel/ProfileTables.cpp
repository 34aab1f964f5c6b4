/*
 * Turns cross-section profiles, read from vector files or generated from a shape, into tables of
 * evenly spaced heights that are looked up by distance. Both sources end as distance and height
 * pairs in ResampleProfile, and the lookups divide a distance by the table's Step. Generated
 * slopes, arcs and curves are drawn falling from the full height to 0 and flipped at the end when
 * mirrored. Beside this, profile files are converted and checked for points that fall back, and
 * paths are sampled into chunks of points. ArcPrecision, the channel record buffers and
 * ReliefStatus are shared globals, so the order of setting and restoring them matters.
 */
#include "reliefmodel/ProfileTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/ArcPoints.h"
#include "core/CheckedFiles.h"
#include "core/CurvePoints.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "toolpath/ToolpathServices.h"
#include "ui/FileDlg.h"
#include "ui/Markers.h"

namespace zevo {

namespace {

// Radians per degree: shapes hold their angles in degrees, while std::tan and the arcs built here
// work in radians.
constexpr double kDegree = std::numbers::pi / 180.0;
// Ops of records that are no profile points.
bool IsSkippedOp(uint8_t op) { return op >= 135 && op <= 139; }

// The 13-byte or 9-byte records at the start of a file through the quiet wrappers (at most
// count); fewer when the file is shorter, none when it cannot be opened.
template <typename Record>
std::vector<Record> ReadFirstRecords(const std::string& name, int32_t count) {
    // Sized for the full count first, because the block read writes straight into the vector; the
    // resize at the end cuts it to what was read. count must not be negative.
    std::vector<Record> records(static_cast<size_t>(count));
    TFileVar f;
    AssignFile(f, name);
    ResetWithStatus(f, sizeof(Record), 0);
    int32_t read = 0;
    if (f.IsOpen()) {
        BlockReadWithStatus(f, records.data(), count, read);
        CloseWithStatus(f);
    }
    // read stays 0 when the open failed, and the clamp keeps a count outside 0 .. count from
    // growing the vector with records that were not read.
    records.resize(static_cast<size_t>(std::clamp(read, 0, count)));
    return records;
}

// The same through the checked wrappers, from a file already assigned.
template <typename Record>
std::vector<Record> ReadFirstRecordsChecked(TFileVar& f, int32_t count) {
    std::vector<Record> records(static_cast<size_t>(count));
    ResetFileChecked(f, sizeof(Record), 0);
    int32_t read = 0;
    if (f.IsOpen()) {
        BlockReadLong(f, records.data(), count, read);
        CloseFileChecked(f);
    }
    records.resize(static_cast<size_t>(std::clamp(read, 0, count)));
    return records;
}

// Writes 13-byte records to a new file through the quiet wrappers.
void WriteRecordsQuiet(const std::string& name, const std::vector<TVectorRecord>& records) {
    TFileVar f;
    AssignFile(f, name);
    // Creates the file even when records is empty, so an empty profile leaves an empty file
    // instead of earlier content.
    RewriteWithStatus(f, sizeof(TVectorRecord));
    if (!f.IsOpen()) return;
    int32_t written = 0;
    if (!records.empty()) BlockWriteWithStatus(f, records.data(), static_cast<int32_t>(records.size()), written);
    CloseWithStatus(f);
}

TVectorRecord Rec(uint8_t op, float x, float y) { return TVectorRecord{op, x, y, 0.0f}; }

// Puts ArcPrecision to the profile value for the length of a call.
class ArcPrecisionHold {
public:
    // The old value is saved in the initializer list, before the body overwrites the global; the
    // other way round the destructor would restore the profile value.
    ArcPrecisionHold() : previous_(ArcPrecision) { ArcPrecision = kProfileArcPrecision; }
    ~ArcPrecisionHold() { ArcPrecision = previous_; }
    // Not copyable: a copy would restore the saved value a second time, at the end of its own
    // life.
    ArcPrecisionHold(const ArcPrecisionHold&) = delete;
    ArcPrecisionHold& operator=(const ArcPrecisionHold&) = delete;

private:
    int16_t previous_;
};

// Appends curve points while the list holds fewer than 5000 records.
void AppendCurve(std::vector<TVectorRecord>& records, const TVectorRecord* points, int32_t count) {
    // The limit counts the records already in the list, not just this curve, so a start point and
    // a flat run use up part of it. Points beyond it are dropped from the end of the curve.
    for (int32_t i = 0; i < count && static_cast<int32_t>(records.size()) < kProfileCurveRecords; ++i) {
        TVectorRecord r = points[i];
        // Every curve point becomes a plain point record, so the list keeps one contour start, the
        // record that BuildProfilePoints put first.
        r.Op = op::Point;
        r.Z = 0.0f;
        records.push_back(r);
    }
}

// Both angles are in radians and a negative sweep runs clockwise. The same radius goes in for both
// axes, which makes the arc a circle.
void AppendArc(std::vector<TVectorRecord>& records, float startX, float startY, float radius, double startAngle,
               double sweep) {
    TVectorRecord points[kArcPointCapacity + 1];
    int16_t count = 0;
    {
        // The inner block ends the hold right after the conversion, so ArcPrecision has its former
        // value again before the points are appended.
        ArcPrecisionHold hold;
        ArcToPoints(points, count, startX, startY, 0.0f, radius, radius, static_cast<float>(startAngle),
                    static_cast<float>(sweep));
    }
    AppendCurve(records, points, count);
}

// The first 5000 records of a vector file through a channel of its kind (9-byte records
// widened with Z 0); none when the kind is unknown or the file cannot be opened.
std::vector<TVectorRecord> ReadChannelRecords(const std::string& name) {
    std::vector<TVectorRecord> records;
    const int kind = VectorFileKindOf(name);
    if (kind != 1 && kind != 3) return records;
    // A buffer is allocated, and later freed, only when none exists; one that a caller already
    // holds stays allocated, but its contents are overwritten by the read.
    const bool own = kind == 1 ? RecordBuffer == nullptr : RecordBuffer2D == nullptr;
    if (own) AllocChannelBuffer(kind, true);
    uint8_t channel = 0;
    OpenChannel(name, static_cast<uint8_t>(kind), channel, 0);
    if (channel != 0) {
        uint16_t read = 0;
        // One block is read and no more, so records of a longer file after the first block are not
        // returned.
        ReadChannel(channel, kBlockRecords, read);
        for (uint16_t i = 0; i < read; ++i) {
            if (kind == 1) {
                records.push_back(RecordBuffer[i]);
            } else {
                TVectorRecord r{};
                VectorRecord2DTo3D(r, RecordBuffer2D[i]);
                records.push_back(r);
            }
        }
        CloseChannel(channel);
    }
    if (own) AllocChannelBuffer(kind, false);
    return records;
}

}  // namespace

// ---- Reading and resampling ----------------------------------------------------------------------

void ReadProfileFile(const std::string& name, std::vector<TProfilePoint>& points) {
    // Cleared before the extension is looked at: a file of another kind gives an empty list, from
    // which ResampleProfile makes a table of length 0.
    points.clear();
    std::string extension;
    GetFileNamePart2(name, 'E', extension);
    if (extension == ".LG1" || extension == ".TMP") {
        for (const TVectorRecord& r : ReadFirstRecords<TVectorRecord>(name, kProfileMaxPoints))
            if (!IsSkippedOp(r.Op)) points.push_back(TProfilePoint{r.Op, r.X, r.Y});
    } else if (extension == ".H2R" || extension == ".PLI") {
        const std::vector<TVectorRecord2D> records = ReadFirstRecords<TVectorRecord2D>(name, kProfileMaxPoints);
        // In the 9-byte kinds only the leading run of skipped ops is dropped; from the first other
        // record on, every record becomes a point. The 13-byte branch above filters the whole
        // list.
        size_t first = 0;
        while (first < records.size() && IsSkippedOp(records[first].Op)) ++first;
        for (size_t i = first; i < records.size(); ++i)
            points.push_back(TProfilePoint{records[i].Op, records[i].X, records[i].Y});
    }
}

// Walks the table and the points together in one pass: the sample distance only grows, so the
// index of the current span never has to go back. Example: points (0, 0) and (10, 5) give Step 10
// / 9999, and a sample at 2.5 gets 5 - 5 * (10 - 2.5) / 10 = 1.25. A single point fills the whole
// table with its end height.
void ResampleProfile(const TProfilePoint* points, int32_t count, TProfileTable& table, float lengthFactor,
                     float heightFactor) {
    if (count < 1 || !points) {
        table.Length = 0.0f;
        // Step 1 rather than 0 keeps the division in the lookups defined for an empty profile;
        // Length 0 is what marks it as empty.
        table.Step = 1.0f;
        table.EndHeight = kProfileMinEndHeight;
        std::fill(std::begin(table.Heights), std::end(table.Heights), 0.0f);
        return;
    }
    // A point whose distance falls back would be interpolated over a span of negative
    // width: such points are left out. Equal distances stay (a vertical step).
    std::vector<TProfilePoint> kept;
    kept.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k)
        if (kept.empty() || points[k].Distance >= kept.back().Distance) kept.push_back(points[k]);
    const int32_t n = static_cast<int32_t>(kept.size());

    table.Length = kept[static_cast<size_t>(n - 1)].Distance;
    table.EndHeight = kept[static_cast<size_t>(n - 1)].Height;
    table.Step = table.Length / 9999.0f;
    // Raised before the loop, because samples past the last point take EndHeight and must see the
    // raised value. The limit applies to the unscaled height.
    if (table.EndHeight < kProfileMinEndHeight) table.EndHeight = kProfileMinEndHeight;

    // Span i runs from point i - 1 to point i, so the search starts at 1.
    int32_t i = 1;
    for (int32_t j = 1; j < kProfileHeights; ++j) {
        const float x = static_cast<float>(j) * table.Step;
        while (i < n && x > kept[static_cast<size_t>(i)].Distance) ++i;
        double h;
        if (i < n) {
            const TProfilePoint& a = kept[static_cast<size_t>(i - 1)];
            const TProfilePoint& b = kept[static_cast<size_t>(i)];
            const double width = static_cast<double>(b.Distance) - a.Distance;
            // A zero-width span (a vertical step) takes the later height.
            h = width > 0.0 ? b.Height - (static_cast<double>(b.Height) - a.Height) * (b.Distance - x) / width
                            : b.Height;
        } else {
            // Reached with a single point, or when rounding puts a sample just beyond the last
            // distance.
            h = table.EndHeight;
        }
        table.Heights[j] = static_cast<float>(h * heightFactor);
    }
    // The loop starts at 1, so entry 0 repeats its neighbour. With a vertical step at distance 0
    // the table therefore starts at the height after the step.
    table.Heights[0] = table.Heights[1];
    // The factors go in last: the loop compares sample distances with unscaled points and
    // multiplies each height itself, so scaling earlier would apply a factor twice or pick wrong
    // spans.
    table.Length *= lengthFactor;
    table.Step *= lengthFactor;
    table.EndHeight *= heightFactor;
}

void LoadProfileTable(const std::string& name, TProfileTable& table, float lengthFactor, float heightFactor) {
    std::vector<TProfilePoint> points;
    ReadProfileFile(name, points);
    ResampleProfile(points.data(), static_cast<int32_t>(points.size()), table, lengthFactor, heightFactor);
}

void LoadProfileHeights(const std::string& name, float* heights, float& length, float& step, float& endHeight) {
    // On the heap, since a table carries its whole height array and would weigh on the stack.
    auto table = std::make_unique<TProfileTable>();
    LoadProfileTable(name, *table, 1.0f, 1.0f);
    // Copies the full array, so heights must have room for kProfileHeights values whatever the
    // length of the profile.
    std::memcpy(heights, table->Heights, sizeof table->Heights);
    length = table->Length;
    step = table->Step;
    endHeight = table->EndHeight;
}

void LoadProfileHeightsF(const std::string& name, float* heights, float& length, float& step, float& endHeight) {
    LoadProfileHeights(name, heights, length, step, endHeight);
}

// ---- Table services -------------------------------------------------------------------------------

void InvertProfileTable(TProfileTable& table) {
    // Turns the profile upside down about its end height: with EndHeight 5 a height of 0 becomes 5
    // and 5 becomes 0. EndHeight, Length and Step stay unchanged, so a second call brings the
    // heights back, apart from rounding.
    for (float& h : table.Heights) h = table.EndHeight - h;
}

float GetProfileTableMax(const TProfileTable& table) {
    return *std::max_element(std::begin(table.Heights), std::end(table.Heights));
}

// Interpolates between the two entries around d. Example: Step 0.5 and d 1.2 give i = 2 and a
// fraction of (1.2 - 1.0) / 0.5 = 0.4 of the way from entry 2 to entry 3. d must not be negative
// and Step must be above 0, as the index is limited at the upper end only.
float ProfileHeightAt(const TProfileTable& table, float d) {
    constexpr int32_t last = kProfileHeights - 1;
    const int32_t i = std::min(static_cast<int32_t>(d / table.Step), last);
    // The last entry has no right neighbour to interpolate with, so distances at or past the end
    // get its height unchanged.
    if (i == last) return table.Heights[i];
    return table.Heights[i] + (d - static_cast<float>(i) * table.Step) / table.Step * (table.Heights[i + 1] - table.Heights[i]);
}

// Takes the entry at or before d without interpolation: with Step 0.5 a distance of 1.9 reads
// entry 3. The same preconditions hold as for ProfileHeightAt.
float ProfileHeightStepped(const TProfileTable& table, float d) {
    return table.Heights[std::min(static_cast<int32_t>(d / table.Step), kProfileHeights - 1)];
}

bool ProfileRisesAboveStart(const TProfileTable& table) {
    // Rises of up to 0.002 do not count, so tiny differences in a flat profile leave the answer
    // false. The heights compared already include the height factor.
    const float limit = table.Heights[0] + 0.002f;
    for (int32_t j = 1; j < kProfileHeights; ++j)
        if (table.Heights[j] > limit) return true;
    return false;
}

// ---- Generated profiles ---------------------------------------------------------------------------

void SetProfileShape(int32_t kind, TProfileShape& s, float height, float second) {
    const float h = height;
    auto common = [&](uint8_t shape, float flatStart, float flatEnd, uint8_t mirror) {
        s.Shape = shape;
        s.Height = h;
        s.FlatStart = flatStart;
        s.FlatEnd = flatEnd;
        s.Mirror = mirror;
    };
    switch (kind) {
        // A flat profile needs an extent, and here its length is the height itself, so height 3
        // gives a line from 0 to 3 at height 3.
        case 0: common(kShapeFlat, 0, h, 1), s.Angle = 0; break;
        case 1: common(kShapeSlope, 0, second, 1), s.Angle = 45; break;
        // Example with height 2 and second 1: the points (0, 2), (2, 0), (3, 0) are mirrored to
        // (0, 0), (2, 2), (3, 2), a rise of 45 degrees with a flat top.
        case 2: common(kShapeArcConcave, 0, second, 1), s.Angle = 0; break;
        case 3:
        case 6: common(kShapeArcConvex, 0, second, 0), s.Angle = 0; break;
        case 4: common(kShapeQuadratic, 0, second, 1), s.Width = h, s.QuadX = 0.5f * h, s.QuadY = 0; break;
        case 5:
            common(kShapeCubic, 0, second, 1);
            s.Width = h;
            s.Cubic1X = 0.55f * h, s.Cubic1Y = h, s.Cubic2X = 0.6f * h, s.Cubic2Y = 0;
            break;
        case 7: common(kShapeQuadratic, 0, second, 1), s.Width = h, s.QuadX = 0, s.QuadY = 0; break;
        case 128: common(kShapeFlat, 0, h, 0), s.Angle = 0; break;
        case 129: common(kShapeSlope, second, 0, 0), s.Angle = 45; break;
        case 130: common(kShapeArcConvex, second, 0, 0), s.Angle = 0; break;
        case 132: common(kShapeQuadratic, second, 0, 0), s.Width = h, s.QuadX = 0.5f * h, s.QuadY = h; break;
        case 133:
            common(kShapeCubic, second, 0, 0);
            s.Width = h;
            s.Cubic1X = 0.55f * h, s.Cubic1Y = h, s.Cubic2X = 0.6f * h, s.Cubic2Y = 0;
            break;
        case 135: common(kShapeQuadratic, second, 0, 0), s.Width = h, s.QuadX = 0, s.QuadY = 0; break;
        default: break;
    }
}

// Builds the outline from the flat start through the shape to the flat end, then mirrors it. The
// order matters, because each part continues from the last record and the flat end is placed at
// height 0 before the flip. s is changed for a flat shape.
void BuildProfilePoints(TProfileShape& s, std::vector<TVectorRecord>& records, int16_t curveSteps) {
    const float h = s.Height;
    const float f = s.FlatStart;
    records.clear();
    // One more than the curve limit: curves stop at that many records, but the flat end may still
    // add one.
    records.reserve(kProfileCurveRecords + 1);
    records.push_back(Rec(op::ContourStart, 0.0f, h));
    if (f > 0) records.push_back(Rec(op::Point, f, h));
    // The reference is valid only until the list grows, so the Bezier cases below copy the start
    // point before they append.
    auto last = [&]() -> const TVectorRecord& { return records.back(); };

    switch (s.Shape) {
        case kShapeFlat:
            records.push_back(Rec(op::Point, last().X + s.FlatEnd, h));
            // Mirroring would turn every height h into h - h = 0 and flatten the profile to
            // nothing.
            s.Mirror = 0;  // a flat profile is never mirrored
            break;
        case kShapeSlope: {
            // Angle is measured from the vertical: 0 gives a wall at one distance, which
            // ResampleProfile treats as a vertical step, and 45 runs out as far as it falls.
            const double t = s.Angle == 0.0f ? 0.0 : std::tan(s.Angle * kDegree);
            records.push_back(Rec(op::Point, static_cast<float>(f + t * h), 0.0f));
            if (s.FlatEnd > 0) records.push_back(Rec(op::Point, last().X + s.FlatEnd, 0.0f));
            break;
        }
        case kShapeArcConcave: {
            // The radius is chosen so that the arc falls exactly by h and ends level at its lowest
            // point, 270 degrees. At Angle 0 it is h, the arc starts at 180 degrees and ends at (f
            // + h, 0). The lower bound stops the radius from growing without limit near 90
            // degrees.
            const double sine = std::max(1.0 - std::sin(s.Angle * kDegree), 0.0005);
            const double start = (s.Angle + 180.0) * kDegree;
            AppendArc(records, f, h, static_cast<float>(h / sine), start, 270.0 * kDegree - start);
            break;
        }
        case kShapeArcConvex: {
            // The centre lies at height 0, so the arc ends there at angle 0. At Angle 0 the radius
            // is h and a quarter circle runs from (f, h) to (f + h, 0). At Angle 60 the radius
            // doubles to 2h and the arc starts at 30 degrees. The lower bound avoids a division by
            // zero at 90 degrees.
            const double cosine = std::max(std::cos(s.Angle * kDegree), 0.0005);
            const double start = (90.0 - s.Angle) * kDegree;
            AppendArc(records, f, h, static_cast<float>(h / cosine), start, -start);
            break;
        }
        case kShapeQuadratic: {
            const TVectorRecord p0 = last();
            // Control points are relative to the end of the flat start, so a longer flat run
            // shifts the curve without changing its form.
            const TVectorRecord p1 = Rec(op::Point, f + s.QuadX, s.QuadY);
            const TVectorRecord p2 = Rec(op::Point, f + s.Width, 0.0f);
            TVectorRecord points[kCurvePointCapacity + 1];
            int16_t count = 0;
            QuadraticBezierPoints(p0, p1, p2, curveSteps, points, count);
            AppendCurve(records, points, count);
            break;
        }
        case kShapeCubic: {
            const TVectorRecord p0 = last();
            const TVectorRecord p1 = Rec(op::Point, f + s.Cubic1X, s.Cubic1Y);
            const TVectorRecord p2 = Rec(op::Point, f + s.Cubic2X, s.Cubic2Y);
            const TVectorRecord p3 = Rec(op::Point, f + s.Width, 0.0f);
            TVectorRecord points[kCurvePointCapacity + 1];
            int16_t count = 0;
            CubicBezierPoints(p0, p1, p2, p3, curveSteps, points, count);
            AppendCurve(records, points, count);
            break;
        }
        case kShapeCap: {
            // A cap starts at -CapDepth instead of h, so the start point and any flat start added
            // above are thrown away.
            records.clear();
            records.push_back(Rec(op::ContourStart, 0.0f, -s.CapDepth));
            const double r = s.CapRadius;
            // A cap deeper than the sphere's diameter has no chord: the depth is limited to
            // 2R, and a cap without a radius is only its start point.
            if (r > 0.0) {
                const double d = std::min<double>(std::fabs(s.CapDepth), 2.0 * r);
                const double chord = std::sqrt(std::max(r * r - (r - d) * (r - d), 0.0));
                // Kept below 1 because the arcsine, written as an arctangent on the next line,
                // divides by sqrt(1 - q * q). Example: radius 5 and depth 1 give a chord of
                // sqrt(25 - 16) = 3, q = 0.6 and t = atan(0.6 / 0.8), about 36.9 degrees, which
                // ends the arc at (3, 0).
                const double q = std::min(chord / r, 0.9999);
                const double t = std::atan(q / std::sqrt(1.0 - q * q));
                // The sign of the depth picks the side: a positive one starts at the bottom of the
                // circle and rises to 0, a negative one starts at the top and falls to 0.
                if (s.CapDepth >= 0)
                    AppendArc(records, 0.0f, -s.CapDepth, static_cast<float>(r), -90.0 * kDegree, t);
                else
                    AppendArc(records, 0.0f, -s.CapDepth, static_cast<float>(r), 90.0 * kDegree, -t);
            }
            // Scales the heights only, which turns the circular arc into an elliptic one of the
            // same width; 0 or less leaves it circular.
            if (s.CapHeightFactor > 0)
                for (TVectorRecord& rec : records) rec.Y *= s.CapHeightFactor;
            break;
        }
        default: break;
    }
    // The slope has added its own flat end above and the flat shape already is one, so both are
    // left out here.
    switch (s.Shape) {
        case kShapeArcConcave:
        case kShapeArcConvex:
        case kShapeQuadratic:
        case kShapeCubic:
        case kShapeCap:
            if (s.FlatEnd > 0) records.push_back(Rec(op::Point, last().X + s.FlatEnd, 0.0f));
            break;
        default: break;
    }
    // Flips about half the height, so a profile falling from h to 0 becomes one rising from 0 to
    // h. Distances stay, and with them the order of the points.
    if (s.Mirror == 1)
        for (TVectorRecord& rec : records) rec.Y = h - rec.Y;
}

void GenerateProfile(int32_t kind, std::vector<TVectorRecord>& records, float height, float second) {
    // Zeroed, because SetProfileShape leaves the fields its kind does not use untouched.
    TProfileShape shape{};
    SetProfileShape(kind, shape, height, second);
    BuildProfilePoints(shape, records, kProfileCurveSteps);
}

void WriteGeneratedProfile(int32_t kind, const std::string& name, float height, float second) {
    std::vector<TVectorRecord> records;
    GenerateProfile(kind, records, height, second);
    WriteRecordsQuiet(name, records);
}

// Gives a table for the same points WriteGeneratedProfile would store, but without going through a
// file.
void GenerateProfileTable(int32_t kind, TProfileTable& table, float height, float second, float lengthFactor,
                          float heightFactor) {
    std::vector<TVectorRecord> records;
    GenerateProfile(kind, records, height, second);
    std::vector<TProfilePoint> points;
    points.reserve(records.size());
    for (const TVectorRecord& r : records) points.push_back(TProfilePoint{r.Op, r.X, r.Y});
    ResampleProfile(points.data(), static_cast<int32_t>(points.size()), table, lengthFactor, heightFactor);
}

void WriteProfileFile(const std::string& name, uint8_t mirror, uint8_t shape, float height, float flatStart,
                      float angle, float flatEnd, float width, float p6, float p7, float p8, float p9,
                      int16_t curveSteps) {
    TProfileShape s{};
    s.Mirror = mirror == 1 ? 1 : 0;
    s.Shape = shape;
    s.Height = height;
    s.FlatStart = flatStart;
    s.Angle = angle;
    s.FlatEnd = flatEnd;
    s.Width = width;
    // p6 and p7 serve as the control point of the quadratic curve and as the first one of the
    // cubic; shape decides which pair is read. The cap fields stay 0, so a cap shape yields its
    // start point alone.
    s.QuadX = s.Cubic1X = p6;
    s.QuadY = s.Cubic1Y = p7;
    s.Cubic2X = p8;
    s.Cubic2Y = p9;
    std::vector<TVectorRecord> records;
    BuildProfilePoints(s, records, curveSteps);
    WriteRecordsQuiet(name, records);
}

// Replaces a standard name, or an empty one, by the name of a file written anew on each call; any
// other name passes through unchanged. Example: #Rad005.000 writes a 45 degree slope rising from
// (0, 0) to (10, 10) and name becomes the stem with 5.LG1.
void EnsureDefaultProfile(std::string& name, size_t maxLength, int16_t curveSteps) {
    struct Standard {
        const char* name;
        uint8_t mirror, shape;
        float height, angle, width;
    };
    static constexpr Standard kStandards[] = {
        {"#Rad001.000", 1, kShapeArcConcave, 1.0f, 0.0f, 0.0f}, {"#Rad002.000", 1, kShapeArcConvex, 1.0f, 0.0f, 0.0f},
        {"#Rad003.000", 0, kShapeArcConvex, 1.0f, 0.0f, 0.0f},  {"#Rad004.000", 0, kShapeArcConvex, 0.2f, 0.0f, 0.0f},
        {"#Rad005.000", 1, kShapeSlope, 10.0f, 45.0f, 10.0f},
    };
    if (name.empty()) name = kDefaultProfileName;
    for (size_t n = 0; n < std::size(kStandards); ++n) {
        const Standard& s = kStandards[n];
        if (name != s.name) continue;
        // Each standard name has its own file: two of them in one computation stay two
        // curves.
        const std::string file = std::string(kStandardProfileStem) + static_cast<char>('1' + n) + ".LG1";
        WriteProfileFile(file, s.mirror, s.shape, s.height, 0.0f, s.angle, 0.0f, s.width, 0.0f, 0.0f, 0.0f, 0.0f,
                         curveSteps);
        name = file.substr(0, maxLength);
        return;
    }
}

// ---- Mirrored-profile work files --------------------------------------------------------------------

void ChooseProjectProfileFile(std::string& name, size_t maxLength) {
    constexpr uint8_t kPliFiles = 5;
    constexpr uint8_t kOpen = 0;
    std::string chosen;
    SelectFile(WorkFolder + "PROJECT\\", ".PLI", kPliFiles, kOpen, chosen);
    name = chosen.substr(0, maxLength);
}

void StoreProjectProfile(const std::string& workName, std::string& chosenName, size_t maxLength) {
    ChooseProjectProfileFile(chosenName, maxLength);
    // Returns before the conversion, so without a choice or with a file holding no records the
    // previous work file stays as it is.
    if (chosenName.empty() || GetRecordCount(chosenName) <= 0) return;
    // The conversion must come first, because the check reads the work file and not the chosen
    // one.
    ConvertToMirrorProfile(chosenName, workName);
    ValidateMirrorProfile(workName);
}

void StoreProjectProfileByName(const std::string& workName) {
    std::string chosen;
    StoreProjectProfile(workName, chosen, 255);
}

void ReportWrongMirrorSuffix() { ShowWarning(GetMessageText(kMsgWrongMirrorSuffix, -39)); }

void ConvertToMirrorProfile(const std::string& chosenName, const std::string& workName) {
    std::string workExtension;
    GetFileNamePart2(workName, 'E', workExtension);
    UpperCaseGerman(workExtension);
    std::vector<TVectorRecord> out;
    if (workExtension != ".TMP") {
        ReportWrongMirrorSuffix();
    } else {
        // Compared in upper case, so the case of the chosen file's extension does not matter.
        std::string extension;
        GetFileNamePart2(chosenName, 'E', extension);
        UpperCaseGerman(extension);
        TFileVar in;
        AssignFileChecked(in, chosenName);
        if (extension == ".PLI" || extension == ".H2R") {
            for (const TVectorRecord2D& r : ReadFirstRecordsChecked<TVectorRecord2D>(in, kProfileMaxPoints)) {
                if (IsSkippedOp(r.Op)) continue;
                // The 9-byte records may mark a point as the end of a Bezier curve; it is stored
                // as a plain point, while the 13-byte branch keeps its ops.
                out.push_back(TVectorRecord{r.Op == op::BezierEnd ? op::Point : r.Op, r.X, r.Y, 0.0f});
            }
        } else if (extension == ".LG1" || extension == ".TMP") {
            const std::vector<TVectorRecord> records = ReadFirstRecordsChecked<TVectorRecord>(in, kProfileMaxPoints);
            size_t first = 0;
            while (first < records.size() && IsSkippedOp(records[first].Op)) ++first;
            out.assign(records.begin() + static_cast<std::ptrdiff_t>(first), records.end());
        }
    }
    // The source has been read completely and closed by now, so both names may refer to the same
    // file. With nothing collected the work file still comes out new and empty.
    TFileVar target;
    AssignFileChecked(target, workName);
    RewriteFileChecked(target, sizeof(TVectorRecord));
    if (!target.IsOpen()) return;
    int32_t written = 0;
    if (!out.empty()) BlockWriteLong(target, out.data(), static_cast<int32_t>(out.size()), written);
    CloseFileChecked(target);
}

// Checks each record after the first against the one before it and stops at the first bad one,
// marking it on the screen. Fewer than two records count as valid.
bool ValidateMirrorProfile(const std::string& name) {
    const std::vector<TVectorRecord> records = ReadChannelRecords(name);
    for (size_t i = 1; i < records.size(); ++i) {
        const TVectorRecord& r = records[i];
        const bool pointOp = r.Op == op::Point || r.Op == op::BezierEnd;
        // A step back of less than 0.001 is tolerated: from 5.0 to 4.9995 passes, to 4.99 fails.
        // Written as a positive test, so a coordinate that is not a number fails too. A second
        // contour start fails by its op.
        if (pointOp && r.X - records[i - 1].X > -0.001f) continue;
        SetDrawMode(13, 13);
        DrawMarker(1, r.X, r.Y);
        ShowErrorMessage(kMsgProfileFallsBack);
        return false;
    }
    return true;
}

// ---- Path sampling ------------------------------------------------------------------------------------

bool AddPathPointChunk(TPathPointChunks& list) {
    if (list.ChunkNumber >= kPathLastChunk) {
        // CountInChunk is left at its full value, so further appends fail as well instead of
        // writing past the chunk.
        list.ChunkNumber = kPathLastChunk;
        ReliefStatus = kReliefStatusTooManyPoints;
        return false;
    }
    ++list.ChunkNumber;
    list.Chunks[static_cast<size_t>(list.ChunkNumber)] = std::make_unique<TPathPoint[]>(kPathChunkPoints);
    list.CountInChunk = 0;
    return true;
}

namespace {

bool AppendPathPoint(TPathPointChunks& list, float x, float y, float value) {
    if (list.CountInChunk >= kPathChunkPoints && !AddPathPointChunk(list)) return false;
    list.Chunks[static_cast<size_t>(list.ChunkNumber)][list.CountInChunk] = TPathPoint{x, y, value};
    ++list.CountInChunk;
    ++list.Total;
    return true;
}

}  // namespace

// Divides each segment evenly and stores every division point except the segment's start, which
// the segment before has stored as its end; the first point of a path is thus not in the list.
// Stops when the chunks run out or Esc is pressed.
void SamplePathPoints(const TVectorRecord* records, int32_t count, TPathPointChunks& list, float distance,
                      float value) {
    ReliefStatus = 0;
    if (value < 0.01f) value = 0.01f;
    for (int32_t k = 1; k < count && ReliefStatus <= 0; ++k) {
        const TVectorRecord& q = records[k];
        // An op 10 record at Z -10000 or below starts a new contour, so no points are laid across
        // the gap to it.
        const bool segment = (q.Op == op::Point && q.Z > -10000.0f) || q.Op == op::Point3D;
        if (segment) {
            const TVectorRecord& p = records[k - 1];
            const float dx = q.X - p.X;
            const float dy = q.Y - p.Y;
            if (std::fabs(dx) + std::fabs(dy) != 0.0f) {
                // Spacing is measured along the longer axis, so on a diagonal the true gap between
                // points can exceed distance by up to a factor of sqrt(2).
                const double steps = std::max(std::fabs(dx), std::fabs(dy)) / static_cast<double>(distance);
                // Adding 1 keeps the spacing below distance: 9 long at distance 3 gives n = 4 and
                // steps of 2.25. A distance of 0 makes steps infinite, and then the end point
                // alone is stored; the bound of 2e9 protects the integer conversion.
                const int64_t n = std::isfinite(steps) ? static_cast<int64_t>(std::min(steps, 2e9)) + 1 : 1;
                for (int64_t i = 1; i <= n && ReliefStatus <= 0; ++i) {
                    const double t = static_cast<double>(i) / static_cast<double>(n);
                    AppendPathPoint(list, static_cast<float>(p.X + t * dx), static_cast<float>(p.Y + t * dy), value);
                }
            }
        }
        // Esc is asked for once per record, not per point, so a very long segment finishes first.
        if (ReliefEscPressed()) ReliefStatus = kReliefStatusStopped;
    }
}

void SamplePathFilePoints(const std::string& name, TPathPointChunks& list, float distance, float value) {
    constexpr int32_t kFileRecords = 100000;
    // Read as 13-byte records whatever the extension; a file that cannot be opened gives no
    // records and adds no points.
    const std::vector<TVectorRecord> records = ReadFirstRecords<TVectorRecord>(name, kFileRecords);
    SamplePathPoints(records.data(), static_cast<int32_t>(records.size()), list, distance, value);
}

void FreePathPointChunks(int32_t lastChunkNumber, TPathPointChunks& list) {
    // Frees the memory only; ChunkNumber, CountInChunk and Total keep their values and must be set
    // again before the list is reused.
    for (int32_t c = 0; c <= std::min(lastChunkNumber, kPathLastChunk); ++c) list.Chunks[static_cast<size_t>(c)].reset();
}

// index must be from 0 to Total - 1 and its chunk not yet freed, as neither is checked.
const TPathPoint& PathPointAt(const TPathPointChunks& list, int32_t index) {
    return list.Chunks[static_cast<size_t>(index / kPathChunkPoints)][index % kPathChunkPoints];
}

// Projects the point on the segment and takes the height there; beyond either end the nearer end
// point counts. len2 is the squared XY length of the segment. Example: from (0, 0) at Z 0 to (10,
// 0) at Z 10, the point (4, 3) gives e = 0.4, d = 3 and z = 4, while (13, 4) gives e = 1.3, d = 5
// and z = 10.
void SegmentDistanceAndHeight(const TVectorRecord& p, const TVectorRecord& q, float len2, float x, float y, float& d,
                              float& z) {
    const float dx = q.X - p.X, dy = q.Y - p.Y;
    // A segment without length gets -1, which avoids the division by zero and sends it to the end
    // point case.
    const float e = len2 > 0.0f ? ((x - p.X) * dx + (y - p.Y) * dy) / len2 : -1.0f;
    if (e >= 0.0f && e <= 1.0f) {
        const float fx = p.X + e * dx - x, fy = p.Y + e * dy - y;
        d = std::sqrt(fx * fx + fy * fy);
        z = p.Z + e * (q.Z - p.Z);
        return;
    }
    const float dp = std::hypot(x - p.X, y - p.Y);
    const float dq = std::hypot(x - q.X, y - q.Y);
    // On a tie the end point wins, so a segment without length takes the Z of q.
    if (dq <= dp) {
        d = dq;
        z = q.Z;
    } else {
        d = dp;
        z = p.Z;
    }
}

}  // namespace zevo
