/*
 * Turns a toolpath at full depth into passes that go deeper one after the other, each with ramped
 * starts if the plunge angle asks for them. SliceContourPasses, for a path file, and
 * ApplyCutDepthsToLayers with SliceWorkLayer, for work layers, both end in WriteLayerSlices, which
 * takes the depths from LayerSliceDepths, scales the path once per pass and appends the result.
 * Depths are positive and grow downward. The scaling, ramping and slicing functions append, so
 * their caller empties the destination first. Both entry points use the same scratch file for
 * different contents, so one must finish before the other begins.
 */
#include "toolpath/CutDepth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/JobDatabase.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecordDecode.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/WorkFiles.h"
#include "toolpath/PathAppender.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

using Records = std::vector<TVectorRecord>;

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr int32_t kMaxPasses = 999;
constexpr size_t kRampPointLimit = 5000;
constexpr int32_t kEscapeBlock = 1000;

// Appends records to the file (created when missing); false when a write failed.
bool AppendRecords(const std::string& name, const Records& records) {
    EnsureFileExists(name);
    PathAppender out(kBlockRecords);
    if (!out.Open(name)) return false;
    for (const TVectorRecord& r : records) out.Put(r);
    return out.Close();
}

// Unlike AppendRecords, this replaces whatever the file held.
bool WriteRecords(const std::string& name, const Records& records) {
    CreateEmptyFile(name);
    return AppendRecords(name, records);
}

bool IsPoint(uint8_t o) { return o == op::Point || o == op::Point3D; }
bool IsContourRecord(uint8_t o) { return o == op::Point || o == op::ContourStart || o == op::Point3D; }

// Z is left out: ramp lengths are measured in plan, so a vertical plunge has length 0.
double PlanarDistance(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(double{a.X} - b.X, double{a.Y} - b.Y);
}

TVectorRecord Rec(uint8_t o, double x, double y, double z) {
    return TVectorRecord{o, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// ---- Ramps at contour starts ---------------------------------------------------------------

// Output of the ramps: a record equal to the last one written is dropped.
class RampWriter {
public:
    void Put(const TVectorRecord& r) {
        if (!out_.empty()) {
            const TVectorRecord& last = out_.back();
            // All four fields must match; a record that differs only in Z is a plunge on the spot
            // and is kept.
            if (last.Op == r.Op && last.X == r.X && last.Y == r.Y && last.Z == r.Z) return;
        }
        out_.push_back(r);
    }
    Records& Records_() { return out_; }

private:
    Records out_;
};

// The stretch collected for one ramp. While it is open, points holds the start and what followed
// it, and length grows with the distances in plan between them.
struct RampState {
    float p = 0;       // previous depth
    float q = 0;       // pass depth
    double half = 0;   // half the ramp length
    bool open = false;
    bool startIsMove = false;  // the ramp's start was a move in the source
    Records points;            // the start first, then the collected points
    double length = 0;         // collected length in X and Y
};

// Sinks the tool along the contour instead of straight down: out over the collected points, back
// to the start, then over them again at their own depths, so that the stretch cut too shallow by
// the ramp is finished. With p 2, own depth 4 and a collected length of 10, the far end is reached
// at 2 + 10/20 * 2 = 3 and the start again at 4.
void WriteRamp(RampState& s, RampWriter& w) {
    if (!s.open) return;
    s.open = false;
    if (s.points.empty()) return;
    const TVectorRecord start = s.points.front();
    if (s.startIsMove) w.Put(Rec(op::ContourStart, start.X, start.Y, 0));
    const double c = s.length;
    // Too short a stretch for a slope, and the division by 2 * c below relies on c being at least
    // 0.01; the points are written at their own depths.
    if (c < 0.01 || s.points.size() < 2) {
        if (!s.startIsMove && s.points.size() < 2) w.Put(Rec(op::Point3D, start.X, start.Y, start.Z));
        for (size_t i = 1; i < s.points.size(); ++i) {
            TVectorRecord r = s.points[i];
            if (r.Op == op::ContourStart) r.Op = op::Point3D;
            w.Put(r);
        }
        s.points.clear();
        return;
    }
    // The descent begins at the previous depth, which is already cut, or at the start's own depth
    // where that is shallower.
    w.Put(Rec(op::Point3D, start.X, start.Y, std::min(+start.Z, s.p)));
    auto rampZ = [&](double travelled, float own) {
        const double z = s.p + travelled / (2 * c) * (double{own} - s.p);
        // The minimum keeps the ramp from going deeper than the path itself where a point lies
        // above the previous depth.
        return std::min(z, double{own});
    };
    double travelled = 0;
    // Forward over the collected points ...
    for (size_t i = 1; i < s.points.size(); ++i) {
        travelled += PlanarDistance(s.points[i - 1], s.points[i]);
        w.Put(Rec(op::Point3D, s.points[i].X, s.points[i].Y, rampZ(travelled, s.points[i].Z)));
    }
    // ... and back to the start, which is reached at its own depth.
    for (size_t i = s.points.size() - 1; i-- > 0;) {
        // The loop begins at the last point but one, since the tool already stands at the last.
        travelled += PlanarDistance(s.points[i + 1], s.points[i]);
        const double z = (i == 0) ? double{s.points[i].Z} : rampZ(travelled, s.points[i].Z);
        w.Put(Rec(op::Point3D, s.points[i].X, s.points[i].Y, z));
    }
    // Then the collected points again at their own depths.
    for (size_t i = 1; i < s.points.size(); ++i) {
        TVectorRecord r = s.points[i];
        if (r.Op == op::ContourStart) r.Op = op::Point3D;
        w.Put(r);
    }
    s.points.clear();
}

}  // namespace

// ---- Pass depths ---------------------------------------------------------------------------

int32_t SlicePassCount(float depth, float depthPerPass) {
    // Without a usable depth per pass or a finite depth everything is cut in one pass.
    if (!(depthPerPass > 0) || !std::isfinite(depth)) return 1;
    // The 0.002 prevents an extra pass when the depth is an exact multiple: 6 at 2 per pass gives
    // trunc(5.998 / 2) + 1 = 3, where a plain 6 / 2 + 1 would give 4.
    const double n = std::trunc((double{depth} - 0.002) / depthPerPass) + 1;
    if (!(n >= 1)) return 1;
    return static_cast<int32_t>(std::min<double>(n, kMaxPasses));
}

void LayerSliceDepths(int32_t passCount, const TToolRecord& tool, float depthPerPass, float totalDepth,
                      float startDepth, char splitRule, float* depths, int32_t& count) {
    count = 0;
    // Nothing to cut: count stays 0, which the caller must expect.
    if (!(totalDepth > 0) || !std::isfinite(totalDepth)) return;
    // The V rule divides by the tangent of FWi, which is 0 at 0 degrees and grows without bound
    // towards 90; outside the range from 1 to below 90 the depths are spaced evenly.
    if (splitRule == 'V' && !(tool.FWi >= 1 && tool.FWi < 90)) splitRule = 'L';
    passCount = std::clamp(passCount, 0, kMaxPasses);
    // Only starts from above -10000 up to 0 are accepted; other values count as 0.
    if (startDepth > 0 || startDepth <= -10000 || !std::isfinite(startDepth)) startDepth = 0;
    const double d0 = std::min(double{startDepth}, 0.0);
    const double total = totalDepth;
    // A pass count of 0 asks for steps of depthPerPass, whose number follows from the total.
    if (passCount == 0) {
        if (!(depthPerPass > 0)) {
            depths[count++] = totalDepth;
            return;
        }
        double d = d0;
        do {
            d += depthPerPass;
            // A rest of up to 0.002 joins the current pass: 2 per pass on a total of 4.001 gives 2
            // and 4.001, not a third pass of 0.001. A total of 5 gives 2, 4 and 5.
            if (d > total || total - d <= 0.002) d = total;
            depths[count++] = static_cast<float>(d);
        } while (d <= total - 0.001 && count < kMaxPasses);
        // The last pass reaches the total exactly, even when the loop ended at the limit of 999
        // passes.
        if (depths[count - 1] != totalDepth) depths[count - 1] = totalDepth;
        return;
    }
    if (splitRule == 'V') {
        // Equal area under A(d) = b d + a d^2 for every pass; the last pass reaches the
        // total depth.
        const double b = tool.FrS;
        const double a = std::tan(tool.FWi * kDegToRad);
        // c is the share of the area for one pass, and the depths solve A(d) = k * c. With FrS 0,
        // FWi 45, a total of 4 and 4 passes, c is 4 and the depths are 2, 2.83, 3.46 and 4: the
        // passes get thinner as the groove widens. The start depth plays no part in this rule.
        const double c = total * (b + a * total) / passCount;
        const double h = b / (2 * a);
        for (int32_t k = 1; k <= passCount; ++k)
            depths[count++] = (k == passCount) ? totalDepth : static_cast<float>(std::sqrt(h * h + k * c / a) - h);
        return;
    }
    // Even spacing from the start depth: a total of 6 in 3 passes gives 2, 4, 6 from a start of 0,
    // and 0, 3, 6 from a start of -3.
    for (int32_t k = 1; k <= passCount; ++k)
        depths[count++] = (k == passCount) ? totalDepth : static_cast<float>(d0 + k * (total - d0) / passCount);
}

// ---- Scaling ----------------------------------------------------------------------------------

bool ScalePathDepth(const std::string& source, const std::string& destination, float ratio, float totalDepth,
                    float extraDepth, bool moveRule) {
    // The scaled path is built in memory and appended only at the end, so Escape leaves the
    // destination as it was. Only contour starts and 3D points come out; records of other kinds
    // are dropped.
    const Records in = LoadVectorRecords(source);
    Records out;
    out.reserve(in.size() + 16);
    // The depth of flat lines in this pass: a total of 6 at a ratio of 1/3 puts them at 2, while a
    // 3D point at 3 goes to 1. The extra depth is added unscaled to both.
    const float passDepth = totalDepth * ratio;
    bool firstContour = true;
    bool haveLast = false;
    TVectorRecord last{};
    auto put = [&](const TVectorRecord& r) {
        out.push_back(r);
        last = r;
        haveLast = true;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        if (i > 0 && i % kEscapeBlock == 0 && EscapePressed()) return false;
        TVectorRecord r = in[i];
        switch (r.Op) {
            case op::Point:
                put(Rec(op::Point3D, r.X, r.Y, passDepth + extraDepth));
                break;
            case op::Point3D:
                put(Rec(op::Point3D, r.X, r.Y, r.Z * ratio + extraDepth));
                break;
            case op::ContourStart: {
                // What follows the start decides how it is written.
                size_t j = i + 1;
                while (j < in.size() && !IsContourRecord(in[j].Op)) ++j;
                // Records of other kinds between the start and its first point are passed over in
                // this decision.
                const bool beforeLine = j < in.size() && in[j].Op == op::Point;
                if (!beforeLine) {
                    put(r);
                } else {
                    // When the last point written already stands at this start, the move is left
                    // out unless moveRule asks for it, so the tool goes on without lifting. The
                    // first contour keeps its move in any case.
                    const bool far = !haveLast || std::fabs(last.X - r.X) > 0.001f || std::fabs(last.Y - r.Y) > 0.001f;
                    if (firstContour || moveRule || far) put(r);
                    // The 3D point takes the tool down to depth at the start itself; without it
                    // the first line would sink on its way to its end.
                    put(Rec(op::Point3D, r.X, r.Y, passDepth + extraDepth));
                }
                firstContour = false;
                break;
            }
            default:
                break;
        }
    }
    if (EscapePressed()) return false;
    return AppendRecords(destination, out);
}

// ---- Ramped starts -------------------------------------------------------------------------

void RampPathStarts(const std::string& source, const std::string& destination, float previousDepth, float passDepth,
                    float rampLength) {
    // Each record meets one of three states: a start is held back until its first point shows
    // whether to ramp, a ramp is collecting points, or the ramp is done and records are copied
    // until the next start.
    const Records in = LoadVectorRecords(source);
    RampWriter w;
    RampState s;
    s.p = previousDepth;
    s.q = passDepth;
    // Half the length is travelled away from the start and half back, so a ramp length of 10
    // collects 5 of the contour.
    s.half = rampLength / 2.0;
    // A first point must lie clearly below the previous depth to be worth a ramp: from 2 to 7 the
    // threshold is 3, and from 2 to 2.1 the least step of 0.05 makes it 2.05.
    const double threshold = previousDepth + std::max((double{passDepth} - previousDepth) / 5.0, 0.05);
    bool holding = false;  // a contour start waits for its first point
    TVectorRecord held{};
    bool firstPathRecord = true;

    auto flushRamp = [&]() {
        if (s.open) {
            // The contour ended before half the ramp length was collected; the ramp uses what
            // there is and so comes out steeper.
            if (s.points.size() >= 2) {
                WriteRamp(s, w);
            } else {
                // A lone start: written as it stands.
                if (s.startIsMove) w.Put(Rec(op::ContourStart, s.points.front().X, s.points.front().Y, 0));
                else w.Put(s.points.front());
                s.points.clear();
                s.open = false;
            }
        }
    };
    auto openRamp = [&](const TVectorRecord& start, bool isMove) {
        s.open = true;
        s.startIsMove = isMove;
        s.points.assign(1, start);
        s.length = 0;
    };

    for (TVectorRecord r : in) {
        // Flat lines carry the pass depth from here on, so that the threshold test and the ramp
        // treat them like 3D points.
        if (r.Op == op::Point) r.Z = passDepth;
        if (r.Op == op::ContourStart) {
            flushRamp();
            // A start followed directly by another one is not lost; it is written before the new
            // one takes its place.
            if (holding) w.Put(held);
            held = r;
            holding = true;
            firstPathRecord = false;
            continue;
        }
        if (!IsPoint(r.Op)) {
            flushRamp();
            if (holding) w.Put(held);
            holding = false;
            w.Put(r);
            continue;
        }
        if (holding) {
            holding = false;
            if (r.Z > threshold) {
                TVectorRecord start = held;
                // The start takes the depth of its first point, which is where the way back has to
                // arrive.
                start.Z = r.Z;
                openRamp(start, true);
                // A first point within 0.005 of the start is the plunge itself and is stood for by
                // the start.
                if (PlanarDistance(held, r) > 0.005) {
                    s.points.push_back(r);
                    s.length += PlanarDistance(held, r);
                }
            } else if (std::fabs(r.X - held.X) <= 0.005f && std::fabs(r.Y - held.Y) <= 0.005f) {
                // A shallower first point that stands on the start still opens a ramp, with the
                // points after it collected from there.
                openRamp(r, true);
            } else {
                w.Put(held);
                w.Put(r);
            }
            firstPathRecord = false;
            // A first segment that already covers half the length is used whole, not cut, which
            // makes the ramp flatter than asked.
            if (s.open && s.length >= s.half) flushRamp();
            continue;
        }
        if (firstPathRecord) {
            firstPathRecord = false;
            // A path that begins without a start ramps from its first point, and no move is
            // written for it.
            openRamp(r, false);
            continue;
        }
        if (!s.open) {
            w.Put(r);
            continue;
        }
        const TVectorRecord& prev = s.points.back();
        const double segment = PlanarDistance(prev, r);
        if (s.length + segment >= s.half && segment > 0) {
            // The ramp ends inside this segment: with half 5, 3 collected and a segment of 4, t is
            // 0.5 and the cut lies midway. It must be computed before the push_back below, which
            // can leave prev pointing at freed memory.
            const double t = (s.half - s.length) / segment;
            TVectorRecord cut = r.Op == op::Point
                                    ? Rec(op::Point, prev.X + t * (r.X - prev.X), prev.Y + t * (r.Y - prev.Y), passDepth)
                                    : Rec(op::Point3D, prev.X + t * (r.X - prev.X), prev.Y + t * (r.Y - prev.Y),
                                          prev.Z + t * (double{r.Z} - prev.Z));
            s.points.push_back(cut);
            s.length = s.half;
            WriteRamp(s, w);
            // The rest of the segment, from the cut to its own end, follows once the ramp is
            // written.
            w.Put(r);
            continue;
        }
        s.points.push_back(r);
        s.length += segment;
        // Bounds the points held for one ramp; the ramp is then written from what was collected,
        // and the rest of the contour is copied.
        if (s.points.size() >= kRampPointLimit) WriteRamp(s, w);
    }
    flushRamp();
    // A start at the very end has no point to release it.
    if (holding) w.Put(held);
    AppendRecords(destination, w.Records_());
}

void ApplyPlungeAngle(const std::string& source, const std::string& destination, float angle, float passDepth,
                      float previousDepth) {
    // The way needed to sink by one pass at this angle: a step of 2 at 45 degrees takes 2, at 30
    // degrees 3.46.
    const double length = (double{passDepth} - previousDepth) / std::tan(angle * kDegToRad);
    // Near 90 degrees, or when the pass is no deeper than the one before, there is nothing to ramp
    // and the path is copied. The negated test also catches NaN.
    if (angle >= 89.9f || !(length > 0.01)) {
        AppendRecords(destination, LoadVectorRecords(source));
        return;
    }
    RampPathStarts(source, destination, previousDepth, passDepth, static_cast<float>(length));
}

// ---- Slices -----------------------------------------------------------------------------------

void WriteLayerSlices(const std::string& source, const std::string& destination, int32_t passCount, bool& stop,
                      bool moveRule, const TToolRecord& tool, float plungeAngle, float depthPerPass, float extraDepth,
                      float totalDepth, float startDepth, char splitRule) {
    stop = false;
    // LayerSliceDepths writes up to kMaxPasses entries and does not know the size of the array.
    std::vector<float> depths(kMaxPasses + 1);
    int32_t count = 0;
    LayerSliceDepths(passCount, tool, depthPerPass, totalDepth, startDepth, splitRule, depths.data(), count);
    if (count == 0) return;
    // The same correction as in LayerSliceDepths, which had only its own copy of the value; the
    // first ramp must begin at the start those depths were counted from.
    if (startDepth > 0 || startDepth <= -10000 || !std::isfinite(startDepth)) startDepth = 0;
    float previous = std::min(startDepth, 0.0f);
    const std::string pass = WorkFilePath(kDepthPassFile);
    for (int32_t k = 0; k < count; ++k) {
        const float depth = depths[k];
        // ScalePathDepth appends, so without emptying the file each pass would also hold the
        // passes before it.
        CreateEmptyFile(pass);
        if (!ScalePathDepth(source, pass, depth / totalDepth, totalDepth, extraDepth, moveRule)) {
            // Passes already appended stay in the destination; the caller decides what becomes of
            // them.
            stop = true;
            return;
        }
        // The extra depth lowers both ends of the step alike and so does not enter the ramp
        // length.
        const double ramp = (double{depth} - previous) / std::tan(plungeAngle * kDegToRad);
        if (plungeAngle < 89.9f && ramp > 0.01)
            RampPathStarts(pass, destination, previous + extraDepth, depth + extraDepth, static_cast<float>(ramp));
        else
            AppendRecords(destination, LoadVectorRecords(pass));
        previous = depth;
    }
}

// ---- Portions of a path -------------------------------------------------------------------

namespace {

// Rewrites the record count of every block (op 1 ... op 9) from its length.
void RecountBlocks(Records& records) {
    int32_t start = -1;
    for (size_t i = 0; i < records.size(); ++i) {
        // A block is recognised by the tool geometry record four places after its first one; other
        // records of this op are not taken for a beginning.
        if (records[i].Op == op::ExtentsMin && i + 4 < records.size() && records[i + 4].Op == op::ToolGeometry)
            start = static_cast<int32_t>(i);
        else if (records[i].Op == op::PathEnd && start >= 0) {
            // Both ends are counted: a block from record 0 to record 20 gets 21. The number is
            // stored through IntToFloatBits, not as an ordinary float value.
            records[start].Z = IntToFloatBits(static_cast<int32_t>(i) - start + 1);
            start = -1;
        }
    }
}

}  // namespace

bool SliceContourPasses(const std::string& source, TToolRecord tool, const TGeneralSettings& settings) {
    const std::string result = WorkFilePath(kScratchFile);
    const std::string portionFile = WorkFilePath(kDepthPortionFile);
    const Records in = LoadVectorRecords(source);
    CreateEmptyFile(result);
    CreateEmptyFile(portionFile);
    // With 'J' each contour is cut to full depth before the next one; otherwise all contours up to
    // the next record of another kind share their passes.
    const bool byContour = settings.Char93 == 'J';
    const float extra = settings.DepthOfCutA;
    const float perPass = settings.DepthOfCutB;
    Records portion;
    float portionDepth = 0;
    bool hasLines = false;
    float deepest = 0;
    bool stopped = false;
    Records others;  // records outside the contours, waiting to be appended
    // Records outside the contours wait here and are written in front of the next sliced portion,
    // which keeps the order of the source.
    auto flushOthers = [&]() {
        if (!others.empty()) AppendRecords(result, others);
        others.clear();
    };

    auto slice = [&]() {
        if (portion.empty()) return;
        flushOthers();
        float depth = portionDepth;
        // Flat lines bring no depth of their own, so the tool's FEt stands in for them.
        if (hasLines) depth = std::max(depth, +tool.FEt);
        if (depth > 0) {
            WriteRecords(portionFile, portion);
            const int32_t n = SlicePassCount(depth, perPass);
            bool stop = false;
            // With Value65 equal to 2, a count of 0 selects steps of exactly perPass; otherwise
            // the depth is divided evenly into n passes.
            WriteLayerSlices(portionFile, result, settings.Value65 == 2 ? 0 : n, stop, settings.Char93 == 'N', tool,
                             settings.ReliefRampAngle, perPass, extra, depth, 0, 'L');
            deepest = std::max(deepest, depth);
            if (stop) stopped = true;
        } else if (extra > 0) {
            Records lowered;
            for (TVectorRecord r : portion) {
                if (r.Op == op::Point3D || r.Op == op::RapidMove) r.Z += extra;
                lowered.push_back(r);
            }
            AppendRecords(result, lowered);
        } else {
            // Kept for the next portion.
            return;
        }
        portion.clear();
        portionDepth = 0;
        hasLines = false;
        CreateEmptyFile(portionFile);
    };

    for (size_t i = 0; i < in.size() && !stopped; ++i) {
        TVectorRecord r = in[i];
        if (IsContourRecord(r.Op)) {
            // The finished contour is sliced before the new start joins the portion.
            if (byContour && r.Op == op::ContourStart) slice();
            portion.push_back(r);
            if (r.Op == op::Point3D) portionDepth = std::max(portionDepth, +r.Z);
            if (r.Op == op::Point) hasLines = true;
            continue;
        }
        // The contours read so far belong to the tool in force until now, so they are sliced
        // before this record can change it.
        slice();
        ApplyToolHeaderRecord(r, tool);
        if (r.Op == op::ToolBall) r.Y = -1;
        // ApplyCutDepthsToLayers refuses a work layer whose record of this op has Y above 0, so it
        // is not divided into passes twice.
        if (r.Op == op::ToolFunction) r.Y = 1;
        others.push_back(r);
    }
    // The last portion has no record after it that would trigger its slicing.
    if (!stopped) slice();
    flushOthers();
    // After a stop neither the block counts nor the job entry are written.
    if (stopped) return false;

    // Passes and ramps changed the number of records, so the counts in the blocks no longer fit.
    Records all = LoadVectorRecords(result);
    RecountBlocks(all);
    WriteRecords(result, all);

    std::string queueFile = MakeJobQueueFileName(1);
    FindFreeJobQueueFileName(queueFile);
    TDepthJobData job{};
    job.MirrorDepth = extra;
    job.PassDepth = perPass;
    job.SplitRule = settings.Value65;
    job.PlungeAngle = settings.ReliefRampAngle;
    job.Orientation = static_cast<uint8_t>(settings.Char93);
    job.MillingDepth = deepest;
    job.PassCount = SlicePassCount(deepest, perPass);
    EnsureJobDatabase();
    int32_t position = 0;
    WriteJobEntry(position, kJobKeyDepthOfCut, queueFile, &job, sizeof job, true);
    // This works on the result file and must come after WriteRecords, which would overwrite it.
    SetPathJobNumber(result, 0, position);
    return true;
}

// ---- Work layers ----------------------------------------------------------------------------

TestSeam<bool(TWorkLayerSlices& layers, float& extraDepth)> CutDepthDialogTestSeam{RunCutDepthDialog};

namespace {

constexpr int16_t kMsgLayerInPasses = 526;
constexpr int16_t kMsgNotAPath = 58;
constexpr int kHeaderRecords = 12;
constexpr size_t kPassMarkRecord = 9;   // op 155: Y 1 once cut in passes
constexpr size_t kFeedRecord = 10;      // op 156: Y the cutting depth

// The tool of a work layer's header records over a default tool.
TToolRecord ToolOfHeader(const Records& r) {
    // The default tool supplies whatever the header does not set; reading ends after the header,
    // however long the layer is.
    TToolRecord tool{};
    InitToolRecord(tool, 0);
    for (size_t i = 0; i < r.size() && i < static_cast<size_t>(kHeaderRecords); ++i) ApplyToolHeaderRecord(r[i], tool);
    return tool;
}

}  // namespace

bool SliceWorkLayer(int n, const TWorkLayerSlice& layer, float extraDepth) {
    const std::string file = WLayerFileName(n);
    Records records = LoadVectorRecords(file);
    if (records.size() <= kFeedRecord || records[kPassMarkRecord].Op != op::ToolFunction) {
        ShowError(GetMessageText(kMsgNotAPath, -79));
        return false;
    }
    // Set before both files are written, so that the header put back into the layer carries the
    // mark.
    records[kPassMarkRecord].Y = 1;
    // Flat lines take their depth from this record, while 3D points may go deeper; the larger one
    // is the total that the passes divide.
    float deepest = records[kFeedRecord].Op == op::ToolFeed ? records[kFeedRecord].Y : 0.0f;
    for (const TVectorRecord& r : records)
        if (IsContourRecord(r.Op) && std::isfinite(r.Z)) deepest = std::max(deepest, +r.Z);
    const std::string copy = WorkFilePath(kScratchFile);
    // The layer file is source and destination at once: its contents move to a copy, the layer is
    // cut back to its header, and the passes are appended behind it. The header records in the
    // copy are dropped by the scaling.
    WriteRecords(copy, records);
    WriteRecords(file, Records(records.begin(), records.begin() + kHeaderRecords));
    bool stop = false;
    // A depth per pass of 0 does no harm here, since ApplyCutDepthsToLayers passes a count of at
    // least 1.
    WriteLayerSlices(copy, file, layer.PassCount, stop, true, layer.Tool, layer.PlungeAngle, 0, extraDepth, deepest, 0,
                     layer.SplitRule);
    return !stop;
}

void ApplyCutDepthsToLayers(bool ask) {
    // A work layer that was never written holds no records; opening it would report a
    // file error before the message that there is nothing to cut.
    const auto present = [](int k) { return FileOrMatchExists(WLayerFileName(k)); };
    bool any = false;
    for (int k = 0; k < kSliceWorkLayers; ++k) any = any || (present(k) && GetRecordCount(WLayerFileName(k)) > 0);
    if (!any) {
        ShowWarning(GetMessageText(kMsgNoObjects, -79));
        return;
    }
    TLayerSliceSettings settings{};
    ReadParamSection(kLayerSliceSection, &settings, sizeof settings);
    TWorkLayerSlices layers{};
    for (int k = 0; k < kSliceWorkLayers; ++k) {
        TWorkLayerSlice& l = layers[static_cast<size_t>(k)];
        // Stored settings may be out of range: a count of 0 becomes 1, and an angle that is not
        // finite becomes 90, which means no ramp.
        l.PassCount = std::clamp<int16_t>(+settings.PassCount[k], 1, 99);
        l.SplitRule = settings.SplitRule[k] == 'V' ? 'V' : 'L';
        l.PlungeAngle = std::isfinite(settings.PlungeAngle[k]) ? std::clamp(+settings.PlungeAngle[k], 5.0f, 90.0f) : 90.0f;
        if (!present(k)) continue;
        const Records records = LoadVectorRecords(WLayerFileName(k));
        // A layer without a complete tool header stays inactive and is passed over without a
        // message.
        if (records.size() <= static_cast<size_t>(kHeaderRecords) || records[4].Op != op::ToolGeometry ||
            records[kPassMarkRecord].Op != op::ToolFunction)
            continue;
        // One layer already in passes ends the whole operation; as this loop runs before any
        // cutting, no layer has been changed by then.
        if (records[kPassMarkRecord].Y > 0) {
            ShowWarning(GetMessageText(kMsgLayerInPasses, -79));
            return;
        }
        l.Active = true;
        l.Tool = ToolOfHeader(records);
    }
    float extra = std::isfinite(settings.ExtraDepth) ? std::clamp(+settings.ExtraDepth, 0.0f, 10000.0f) : 0.0f;
    if (ask) {
        // A false answer from the dialog leaves both the stored settings and the layers as they
        // were.
        if (!CutDepthDialogTestSeam(layers, extra)) return;
        for (int k = 0; k < kSliceWorkLayers; ++k) {
            settings.PassCount[k] = layers[static_cast<size_t>(k)].PassCount;
            settings.SplitRule[k] = static_cast<uint8_t>(layers[static_cast<size_t>(k)].SplitRule);
            settings.PlungeAngle[k] = layers[static_cast<size_t>(k)].PlungeAngle;
        }
        settings.ExtraDepth = extra;
        WriteParamSection(kLayerSliceSection, &settings, sizeof settings);
    }
    for (int k = 0; k < kSliceWorkLayers; ++k) {
        const TWorkLayerSlice& l = layers[static_cast<size_t>(k)];
        // One pass, a vertical plunge and no extra depth would change nothing, so such a layer is
        // not rewritten.
        if (!l.Active || !(l.PassCount > 1 || l.PlungeAngle < 90 || extra > 0)) continue;
        // A failure or a stop ends the run: layers done before keep their passes, later ones are
        // not touched.
        if (!SliceWorkLayer(k, l, extra)) break;
    }
}

}  // namespace zevo
