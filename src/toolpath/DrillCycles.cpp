/*
 * Turns drilling orders into vector records appended to an existing file, from a plain peck at a
 * point to wide holes with a bore and a cone. The entry points obtain a tool, by number or from
 * the caller, and hand it to the shared routines in the unnamed namespace. Pecks are collected in
 * memory and written in one go, while helices, layers and cones are passed to the depth-pass,
 * circle and spiral writers. The stages of one hole append to the same file one after another, so
 * their order in the code is the order of cutting.
 */
#include "toolpath/DrillCycles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "toolpath/DepthPasses.h"
#include "toolpath/PathAppender.h"
#include "toolpath/PatternPaths.h"
#include "tooltable/ToolTable.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr size_t kMaxPeckRecords = 995;   // more collected records end the pecking
constexpr size_t kPeckBufferRecords = 1005;  // kind 2 adds up to 7 per peck and 3 at the end
constexpr size_t kPathBufferRecords = 1000;
constexpr int kCircleRecords = 73;        // a circle of 5-degree steps, closed
constexpr double kCircleStep = 5.0 * kDegree;
constexpr int kCopyMode = 13;
constexpr int16_t kMsgLimitExceeded = 27;
constexpr int16_t kMsgHoleNarrowerThanTool = 1425;

// The records of one drilling, collected and appended in one block write.
void AppendAll(const std::string& file, const std::vector<TVectorRecord>& records) {
    PathAppender out(std::max<size_t>(records.size(), 1));
    if (!out.Open(file)) return;
    for (const TVectorRecord& r : records) out.Put(r);
    out.Close();
}

// Walks d from startDepth down to finalDepth and collects the records of each retract, approach
// and cut, so the file is opened once, at the end. With start 0, final 10 and peck 4 the cuts end
// at 4, 8 and 10.
void PeckDrilling(const std::string& file, const TToolRecord& tool, uint8_t kind, float x, float y,
                  double startDepth, double finalDepth, double peckDepth, double retract, float firstFeed,
                  float returnFeed) {
    std::vector<TVectorRecord> records;
    records.reserve(kPeckBufferRecords);
    // The feed in force is taken to be EVZ at the start, so a first peck at exactly EVZ writes no
    // feed records.
    float feed = tool.EVZ;
    const uint8_t retractOp = kind == 3 ? op::RapidMove : op::Point3D;
    // The clamp keeps a long retract from rising above the surface: at depth 4 with retract 6 the
    // point is written at Z 0, not at -2.
    auto at = [&](uint8_t opCode, double z) {
        records.push_back(TVectorRecord{opCode, x, y, static_cast<float>(std::max(0.0, z))});
    };
    auto feedChange = [&](float f) {
        if (f == feed) return;
        records.push_back(TVectorRecord{op::ToolFunction, 0, 0, f});
        records.push_back(TVectorRecord{op::ToolFeed, f, tool.FEt, tool.Off});
        feed = f;
    };

    records.push_back(TVectorRecord{op::ContourStart, x, y, 0});
    double d = startDepth, s = peckDepth;
    bool firstPeck = true;
    // The body runs at least once, even when start and final depth are equal. The 0.0002 in the
    // end condition keeps a rounding remainder from causing one more, almost empty peck.
    do {
        // The last peck is shortened to land on finalDepth: at d 8 with peck 4 and final 10, s
        // becomes 2.
        if (d + s > finalDepth) s = finalDepth - d;
        if (firstPeck) {
            if (kind == 2) at(op::Point3D, 0);
        } else {
            // The return feed has to stand before the retract records it applies to; the cutting
            // feed is set again after the approach.
            if (kind == 2) feedChange(returnFeed);
            at(retractOp, d - retract);
            at(retractOp, d - 0.2);
        }
        d += s;
        feedChange(firstPeck ? firstFeed : static_cast<float>(tool.EVZ));
        at(op::Point3D, d);
        firstPeck = false;
        // Tested after the cut, so the limit cannot leave a peck half collected. It also ends the
        // loop when a zero peck depth keeps d where it is.
        if (records.size() > kMaxPeckRecords) {
            ShowWarning(GetMessageText(kMsgLimitExceeded, -39));
            break;
        }
    } while (d + 0.0002 < finalDepth);
    // Kind 1 stays at the bottom, which lets the finishing circle in HelixDrilling follow without
    // another plunge.
    if (kind == 2 || kind == 3) {
        if (kind == 2) feedChange(returnFeed);
        at(retractOp, 0);
    }
    AppendAll(file, records);
}

// At 100 percent the first feed equals EVZ, so PeckDrilling writes no feed change for it. With EVZ
// 300 and 50 percent the first peck runs at 150.
void DrillPlunge(const std::string& file, const TToolRecord& tool, uint8_t kind, float x, float y, float startDepth,
                 float finalDepth, float peckDepth, float retract, float feedPercent) {
    PeckDrilling(file, tool, kind, x, y, startDepth, finalDepth, peckDepth, retract,
                 static_cast<float>(static_cast<double>(tool.EVZ) * feedPercent / 100), 2 * tool.EVZ);
}

// A closed circle of radius r about the centre: op 11 at angle 0, op 10 every 5 degrees up
// to 360, Z 0; drawn with a pen of 0 or more.
std::vector<TVectorRecord> BuildCircleArray(float cx, float cy, double r, int16_t pen) {
    std::vector<TVectorRecord> circle;
    circle.reserve(kCircleRecords);
    for (int i = 0; i < kCircleRecords; ++i) {
        const double a = i * kCircleStep;
        circle.push_back(TVectorRecord{i == 0 ? op::ContourStart : op::Point, static_cast<float>(cx + r * std::cos(a)),
                                       static_cast<float>(cy + r * std::sin(a)), 0});
    }
    if (pen >= 0) {
        SetDrawMode(kCopyMode, static_cast<uint16_t>(pen));
        MoveToWorld(circle[0].X, circle[0].Y);
        for (int i = 1; i < kCircleRecords; ++i) LineToWorld(circle[i].X, circle[i].Y);
    }
    return circle;
}

// The finishing circle is built first because both branches need it: the narrow one as a 3D path
// after the plunge, the wide one as the second array of the depth passes.
void HelixDrilling(const std::string& file, char mode, int16_t pen, float cx, float cy, float helixRadius,
                   float finishRadius, float startDepth, float finalDepth, float finishDepth, float depthPerPass,
                   float rampAngle, float retract, const TToolRecord& tool, float feedPercent, uint8_t drillKind) {
    std::vector<TVectorRecord> finish = BuildCircleArray(cx, cy, finishRadius, pen);
    if (helixRadius <= 0.01f) {
        DrillPlunge(file, tool, drillKind, cx, cy, startDepth, finalDepth, depthPerPass, retract, feedPercent);
        for (TVectorRecord& r : finish) {
            // The opening move becomes a 3D point as well, so the path runs from the centre to the
            // circle without a new contour start. With centre (0, 0) and radius 2 the first line
            // goes to (2, 0) at finishDepth.
            r.Op = op::Point3D;
            r.Z = finishDepth;
        }
        AppendAll(file, finish);
        return;
    }
    const std::vector<TVectorRecord> helix = BuildCircleArray(cx, cy, helixRadius, pen);
    TDepthPassParams p;
    p.StartDepth = startDepth;
    p.FinalDepth = finalDepth;
    p.SecondDepth = finishDepth;
    p.DepthStep = depthPerPass;
    p.RampAngle = rampAngle;
    // Negative when the helix lies inside the finishing circle: helix 3.7 and finish 4 give -0.3.
    p.LeadLength = helixRadius - finishRadius;
    p.Mode = mode;
    p.StayDown = 1;
    p.LeadSide = 1;
    p.TabCount = 0;
    PathAppender out(kPathBufferRecords);
    if (!out.Open(file)) return;
    WriteDepthPassArrays(helix.data(), static_cast<int32_t>(helix.size()), finish.data(),
                         static_cast<int32_t>(finish.size()), out, p);
    out.Close();
}

// Works in three stages, each starting at the depth where the one before ended: the bore to
// boreDepth, the cone over the height h, the hole to totalDepth. A stop raised in one stage keeps
// the later ones from writing.
bool CountersinkOrSpiralDrill(const std::string& file, int16_t pen, const TToolRecord& tool, float cx, float cy,
                              float boreDepth, float borePathRadius, float countersinkAngle, float holePathRadius,
                              float totalDepth, float toolRadius, float allowance, float depthPerPass,
                              float rampAngle, float retract, float feedPercent) {
    bool stop = false;
    // Stage 1: the bore, layer by layer from the hole path out to the bore path.
    if (boreDepth > 0) {
        // A depth per pass that is no positive number cuts the bore in one layer.
        const double perPass = depthPerPass > 0 ? depthPerPass : boreDepth;
        double previous = 0, d = 0;
        bool firstLayer = true;
        do {
            // The last layer is cut short at boreDepth: a bore of 5 with 2 per pass gives layers
            // at 2, 4 and 5.
            d = std::min(previous + perPass, static_cast<double>(boreDepth));
            stop = WriteConcentricCirclesPath(file, pen, true, cx, cy, holePathRadius, borePathRadius,
                                              static_cast<float>(5 * kDegree), toolRadius, static_cast<float>(d),
                                              static_cast<float>(d), rampAngle, static_cast<float>((d - previous) / 2),
                                              firstLayer ? 0 : 1);
            firstLayer = false;
            // Advanced after the call, because the writer still needs the old value for the
            // thickness of this layer.
            previous = d;
        } while (!stop && d < boreDepth - 0.0001);
    } else {
        AppendAll(file, {TVectorRecord{op::ContourStart, cx, cy, 0}});
        if (pen >= 0) {
            SetDrawMode(kCopyMode, static_cast<uint16_t>(pen));
            MoveToWorld(cx, cy);
            LineToWorld(cx, cy);
        }
    }

    // Stage 2: the cone of a countersink as an inward spiral.
    double h = 0;
    const double degrees = countersinkAngle / kDegree;
    // The limits keep the tangent away from 0 and from infinity, since h divides by it. Outside
    // them h stays 0 and stage 3 starts at boreDepth.
    if (!stop && degrees > 0.1 && degrees < 89.9) {
        // The angle is measured from the hole axis: bore path 8, hole path 3 and 45 degrees give a
        // cone 5 deep, 30 degrees one of about 8.66.
        h = (static_cast<double>(borePathRadius) - holePathRadius) / std::tan(countersinkAngle);
        if (h > 0) {
            const double sn = std::sin(countersinkAngle), cs = std::cos(countersinkAngle);
            const int64_t before = std::max(GetRecordCountQuiet(file), 0);
            // The pitch is 0.2 along the flank, split by sine and cosine into radius and depth,
            // and the start lies half of that down the flank. At 45 degrees this is about 0.141
            // inwards and 0.141 down.
            const bool refusedOrStopped =
                WriteSpiralPath(file, 'J', pen, cx, cy, static_cast<float>(borePathRadius - 0.1 * sn), holePathRadius,
                                0, static_cast<float>(5 * kDegree), static_cast<float>(0.2 * sn),
                                static_cast<float>(0.2 * cs), static_cast<float>(boreDepth + 0.1 * cs),
                                static_cast<float>(boreDepth + h));
            // A refused spiral writes nothing; only a spiral that stopped while writing stops.
            stop = refusedOrStopped && GetRecordCountQuiet(file) > before;
        } else {
            // A bore no wider than the hole has no cone, and a negative h would start stage 3
            // above the floor of the bore.
            h = 0;
        }
    }

    // Stage 3: the rest of the hole.
    const double from = boreDepth + h;
    if (stop || from >= totalDepth) return stop;
    if (holePathRadius != 0) {
        // Leaves the allowance on the wall for the finishing circle: hole path 4, tool radius 3
        // and 10 percent give 3.7. A result below 0 is raised to 0, which HelixDrilling turns into
        // a plunge.
        const float helix = std::max(0.0f, holePathRadius - toolRadius * allowance / 100);
        HelixDrilling(file, 'L', pen, cx, cy, helix, holePathRadius, static_cast<float>(from), totalDepth, totalDepth,
                      depthPerPass, rampAngle, retract, tool, feedPercent, 1);
    } else {
        DrillPlunge(file, tool, 1, cx, cy, static_cast<float>(from), totalDepth, depthPerPass, retract, feedPercent);
    }
    // Still false here, as a raised flag has returned above; stage 3 reports no stop of its own.
    return stop;
}

// The ramp angle of the drilling settings (parameter-store section 35, byte 32).
float DrillingRampAngle() {
    TMachiningProperties settings{};
    ReadParamSection(kMachiningPropertySection, &settings, sizeof settings);
    return settings.Value32;
}

}  // namespace

void WritePeckDrilling(const std::string& file, int16_t toolNumber, uint8_t kind, float x, float y,
                       float startDepth, float finalDepth, float peckDepth, float retract, float firstFeed,
                       float returnFeed) {
    TToolRecord tool{};
    GetToolRecord(tool, toolNumber);
    PeckDrilling(file, tool, kind, x, y, startDepth, finalDepth, peckDepth, retract, firstFeed, returnFeed);
}

void WriteDrillPlunge(const std::string& file, int16_t toolNumber, uint8_t kind, float x, float y, float startDepth,
                      float finalDepth, float peckDepth, float retract, float feedPercent) {
    TToolRecord tool{};
    GetToolRecord(tool, toolNumber);
    DrillPlunge(file, tool, kind, x, y, startDepth, finalDepth, peckDepth, retract, feedPercent);
}

void WriteHelixDrilling(const std::string& file, char mode, int16_t pen, float cx, float cy, float helixRadius,
                        float finishRadius, float startDepth, float finalDepth, float finishDepth, float depthPerPass,
                        float rampAngle, float retract, int16_t toolNumber, float feedPercent, uint8_t drillKind) {
    TToolRecord tool{};
    GetToolRecord(tool, toolNumber);
    HelixDrilling(file, mode, pen, cx, cy, helixRadius, finishRadius, startDepth, finalDepth, finishDepth,
                  depthPerPass, rampAngle, retract, tool, feedPercent, drillKind);
}

bool WriteCountersinkOrSpiralDrill(const std::string& file, int16_t pen, int16_t toolNumber, float cx, float cy,
                                   float boreDepth, float borePathRadius, float countersinkAngle,
                                   float holePathRadius, float totalDepth, float toolRadius, float allowance,
                                   float depthPerPass, float rampAngle, float retract, float feedPercent) {
    TToolRecord tool{};
    GetToolRecord(tool, toolNumber);
    return CountersinkOrSpiralDrill(file, pen, tool, cx, cy, boreDepth, borePathRadius, countersinkAngle,
                                    holePathRadius, totalDepth, toolRadius, allowance, depthPerPass, rampAngle,
                                    retract, feedPercent);
}

// The machining-property holes cut with the feeds of the tool they are given.

void WriteDrillHole(const TVectorRecord& centre, TToolRecord& tool, int16_t pen, float holeRadius, float toolRadius) {
    // Radius of the tool centre's path: hole 5 and tool 3 give 2. Equal radii give 0, which leads
    // to the plunge below.
    const float r = holeRadius - toolRadius;
    if (r < 0) {
        ShowErrorMessage(kMsgHoleNarrowerThanTool);
        return;
    }
    // A near-zero pass would hardly advance, so the hole is then taken in one pass: STi 0 with FEt
    // 12 becomes 12.
    if (tool.STi < 0.1f) tool.STi = tool.FEt;
    const std::string file = InWorkFolder(kScratchFile);
    if (r < 0.01f) {
        DrillPlunge(file, tool, 1, centre.X, centre.Y, 0, tool.FEt, tool.STi, tool.BrZ, 100);
        return;
    }
    const float sof = tool.Sof;
    const float helix = std::max(0.0f, r - toolRadius * sof / 100);
    // Sof also shortens the helix: FEt 20 with Sof 10 gives passes down to 18 and the finishing
    // circle at 20. With Sof 0 the helix already runs on the wall to full depth, so mode 'K'
    // leaves the circle out.
    HelixDrilling(file, sof == 0 ? 'K' : 'L', pen, centre.X, centre.Y, helix, r, 0, tool.FEt * (1 - sof / 100),
                  tool.FEt, tool.STi, DrillingRampAngle(), tool.BrZ, tool, 100, 1);
}

void WriteSpiralHole(const TVectorRecord& centre, TToolRecord& tool, int16_t pen, float holeRadius, float zPitch,
                     int16_t style, float toolRadius) {
    const float r = holeRadius - toolRadius;
    if (r < 0) {
        ShowErrorMessage(kMsgHoleNarrowerThanTool);
        return;
    }
    const std::string file = InWorkFolder(kScratchFile);
    const int32_t before = GetRecordCountQuiet(file);
    // Equal start and end radii and a radial pitch of 0 make the spiral a helix.
    WriteSpiralPath(file, style == 2 ? 'J' : 'N', pen, centre.X, centre.Y, r, r, 0, static_cast<float>(-5 * kDegree),
                    0, zPitch, 0, tool.FEt);
    std::vector<TVectorRecord> bottom;
    // Without a helix (a hole of the tool's width) the plunge starts with a move to the centre.
    if (GetRecordCountQuiet(file) <= before) bottom.push_back(TVectorRecord{op::ContourStart, centre.X, centre.Y, 0});
    // After a helix this point joins its end to the centre at full depth; after the added move it
    // is a vertical plunge.
    bottom.push_back(TVectorRecord{op::Point3D, centre.X, centre.Y, tool.FEt});
    AppendAll(file, bottom);
    if (pen >= 0) {
        SetDrawMode(kCopyMode, static_cast<uint16_t>(pen));
        LineToWorld(centre.X, centre.Y);
    }
}

void WriteHelicalDrilling(const TVectorRecord& centre, TToolRecord& tool, int16_t pen, float boreDepth,
                          float boreRadius, float countersinkAngle, float holeRadius, float toolRadius) {
    const float holePath = holeRadius - toolRadius;
    if (holePath < 0) {
        ShowErrorMessage(kMsgHoleNarrowerThanTool);
        return;
    }
    if (tool.STi < 0.1f) tool.STi = tool.FEt;
    const float ramp = DrillingRampAngle();
    // The angle is handed on in radians and both radii as tool-centre radii: bore radius 10 with
    // tool radius 3 gives 7.
    CountersinkOrSpiralDrill(InWorkFolder(kScratchFile), pen, tool, centre.X, centre.Y, boreDepth,
                             boreRadius - toolRadius, static_cast<float>(countersinkAngle * kDegree), holePath,
                             tool.FEt, toolRadius, tool.Sof, tool.STi, ramp, tool.BrZ, 100);
}

}  // namespace zevo
