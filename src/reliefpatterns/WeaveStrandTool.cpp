/*
 * Turns one active contour into a 3D path that runs from a start height over a flat middle part to
 * an end height, and stamps a cross-section profile along it. ComputeWeaveStrand takes the strand
 * height from the profile, has GenerateStrandPath lift the loaded contour, and stamps only if
 * ReliefStatus is 0. The dialog run and the recompute both go through it, with different sample
 * counts. TStrandWalk carries its position from one stretch to the next, so the stretches must be
 * walked in ascending order.
 */
#include "reliefpatterns/WeaveStrandTool.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "core/ActiveObjects.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefpatterns/PatternStamping.h"
#include "reliefpatterns/WeavePath.h"
#include "relieftools/ContourReliefTool.h"
#include "ui/ChoiceMenus.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr int16_t kStrandCombineFlags = 10;
constexpr int16_t kStrandDialogOffsetY = 144;
constexpr int16_t kEntryRow = 6;
constexpr size_t kProfileNameLength = 255;
constexpr uint8_t kOpMove3D = 27;

// ---- The weave's walking rules ------------------------------------------------------------------
// A walk along strand records whose Z holds their path length: the records are emitted as
// they are reached (op 27 for contour starts, op 12 otherwise), a point at the walk's end is
// interpolated between the last emitted point and the next record.

class TStrandWalk {
public:
    // Starts at the first record without emitting it, so strand must not be empty and the caller
    // writes the start point. Both vectors must outlive the walk.
    TStrandWalk(const std::vector<TVectorRecord>& strand, std::vector<TVectorRecord>& out)
        : strand_(strand), out_(out), x_(strand[0].X), y_(strand[0].Y), s_(strand[0].Z) {}

    // Walks to path length b; height(s) gives the Z of a point at path length s. A step
    // above 0 cuts every stretch into trunc(length / step) + 1 equal pieces.
    void WalkTo(double b, double step, const std::function<double(double)>& height) {
        if (b < s_) return;
        // Records up to and including b come first. With records at 0, 10 and 25, walking to 15
        // emits the one at 10 and leaves the one at 25 for the interpolation below.
        while (next_ < strand_.size() && strand_[next_].Z <= b) {
            const TVectorRecord& r = strand_[next_];
            if (r.Op == op::ContourStart) {
                // The move to a contour start is not cut into pieces: op 12 points in between
                // would carry the strand across the gap.
                Emit(kOpMove3D, r.X, r.Y, r.Z, height(r.Z));
            } else {
                Pieces(r.X, r.Y, r.Z, step, height);
                Emit(op::Point3D, r.X, r.Y, r.Z, height(r.Z));
            }
            ++next_;
        }
        // A record lying exactly at b has just been emitted; returning here keeps the same point
        // from being added twice.
        if (next_ >= strand_.size() || b <= s_) return;
        const TVectorRecord& r = strand_[next_];
        const double span = r.Z - s_;
        // In that example t is (15 - 10) / (25 - 10) = 1/3. The next walk goes on from the
        // interpolated point, not from the record at 10.
        const double t = span > 0 ? (b - s_) / span : 1.0;
        const double x = x_ + t * (r.X - x_), y = y_ + t * (r.Y - y_);
        Pieces(x, y, b, step, height);
        Emit(op::Point3D, x, y, b, height(b));
        if (t >= 1) ++next_;
    }

private:
    void Pieces(double x, double y, double s, double step, const std::function<double(double)>& height) {
        const double length = s - s_;
        if (!(step > 0) || length <= step) return;
        // The added piece keeps each one below the step: length 10 and step 3 give trunc(3.33) + 1
        // = 4 pieces of 2.5. Only the three inner points are emitted here; the caller adds the end
        // point.
        const int pieces = static_cast<int>(std::trunc(length / step)) + 1;
        // Copied first because Emit moves x_, y_ and s_, while the fractions must stay relative to
        // the start of the stretch.
        const double x0 = x_, y0 = y_, s0 = s_;
        for (int k = 1; k < pieces; ++k) {
            const double t = static_cast<double>(k) / pieces;
            const double ss = s0 + t * length;
            Emit(op::Point3D, x0 + t * (x - x0), y0 + t * (y - y0), ss, height(ss));
        }
    }
    void Emit(uint8_t op, double x, double y, double s, double z) {
        out_.push_back(TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
        x_ = x, y_ = y, s_ = s;
    }
    const std::vector<TVectorRecord>& strand_;
    std::vector<TVectorRecord>& out_;
    size_t next_ = 1;
    double x_, y_, s_;
};

// A transition table: the cubic Bezier from (0, from) with controls (shift L, from) and
// (shift L, to) to (L, to) in the (distance, height) plane, flattened with steps pieces.
std::unique_ptr<TProfileTable> TransitionTable(double length, double shift, double from, double to, int32_t steps) {
    // Both middle controls share one x, so shift moves the change of height along the length: at t
    // = 0.5 the height is halfway and x is (0.75 shift + 0.125) length, which is 0.5 length for
    // shift 0.5 and 0.875 length for shift 1. For shift in 0..1 x never runs backwards.
    std::vector<TProfilePoint> points;
    for (int32_t k = 0; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps, u = 1 - t;
        const double x = 3 * u * u * t * shift * length + 3 * u * t * t * shift * length + t * t * t * length;
        const double y = u * u * u * from + 3 * u * u * t * from + 3 * u * t * t * to + t * t * t * to;
        points.push_back(TProfilePoint{k == 0 ? op::ContourStart : op::Point, static_cast<float>(x),
                                       static_cast<float>(y)});
    }
    auto table = std::make_unique<TProfileTable>();
    ResampleProfile(points.data(), static_cast<int32_t>(points.size()), *table, 1.0f, 1.0f);
    return table;
}

// Reads without interpolation: d is clamped to 0..Length and the index cut to a whole number, so
// Step 0.5 and d 3.2 read entry 6. The cap at 9999 keeps the index in the table when d reaches
// Length.
double TableHeight(const TProfileTable& table, double d) {
    if (!(table.Step > 0)) return table.Heights[0];
    const double i = std::min(std::max(d, 0.0), static_cast<double>(table.Length)) / table.Step;
    return table.Heights[static_cast<size_t>(std::min(i, 9999.0))];
}

}  // namespace

// The run ends at the first height that does not rise: 1, 3, 2, 5 gives 3, and 2, 2, 5 gives 2. A
// later, higher peak is ignored.
float FirstPeakHeight(const std::vector<float>& heights) {
    if (heights.empty() || !(heights[0] > 0)) return 0.0f;
    float h = heights[0];
    for (size_t i = 1; i < heights.size() && heights[i] > h; ++i) h = heights[i];
    return h;
}

void GenerateStrandPath(std::vector<TVectorRecord> strand, const TWeaveStrandProperty& p, float h0, int32_t samples,
                        std::vector<TVectorRecord>& output) {
    output.clear();
    // The count divides the transition lengths and the Bezier parameter, so the lower limit also
    // keeps zero out of those divisions.
    samples = std::clamp(samples, 10, 50);
    if (strand.size() < 2) {
        ReliefStatus = kStatusTooFewRecords;
        return;
    }
    ReliefStatus = 0;
    // Path lengths in the Z fields.
    bool several = false;
    const double total = SetWeavePathLengths(strand, several);
    // A factor of 1 leaves the strand at height 0; 0.8 with h0 5 lowers it by 1.
    const double a = (p.StartB - 1.0) * h0, m = (p.MiddleB - 1.0) * h0, e = (p.EndB - 1.0) * h0;
    const double c = total * p.MiddleA;
    // With total 100, MiddleA 0.5 and StrandWidth 20 the flat part runs from 40 to 60, leaving two
    // transitions of 40. The check below refuses a middle part that leaves too little length for
    // either transition.
    const double l1 = c - p.StrandWidth / 2.0, l2 = c + p.StrandWidth / 2.0;
    if (several || l1 < 0.01 || total - l2 < 0.01) {
        ReliefStatus = kStatusStrandShape;
        return;
    }
    // The path opens with a contour start and an op 12 point on the same spot, because the walk
    // itself begins with record 1. Both end up at height a.
    output.push_back(TVectorRecord{kOpMove3D, strand[0].X, strand[0].Y, 0.0f});
    output.push_back(TVectorRecord{op::Point3D, strand[0].X, strand[0].Y, static_cast<float>(a)});
    TStrandWalk walk(strand, output);
    const auto first = TransitionTable(l1, p.StartA, a, m, samples);
    walk.WalkTo(l1, l1 / samples, [&](double s) { return TableHeight(*first, s); });
    // Step 0 turns the cutting off: the height is constant, so the strand's own records and the
    // end point describe this stretch fully.
    walk.WalkTo(l2, 0.0, [m](double) { return m; });
    const double rest = total - l2;
    const auto second = TransitionTable(rest, p.EndA, m, e, samples);
    // The second table counts its distance from 0, hence the shift by l2.
    walk.WalkTo(total, rest / samples, [&](double s) { return TableHeight(*second, s - l2); });
    output[0].Z = static_cast<float>(a);
}

void ComputeWeaveStrand(const TWeaveStrandProperty& p, int32_t samples, bool show) {
    CalcErrorCode = 0;
    std::vector<TProfilePoint> points;
    if (!ReadStrandProfile(p.StrandProfile, points)) return;
    float h0 = 0;
    if (FloatReliefMode != 0) {
        std::vector<float> heights;
        for (const TProfilePoint& q : points) heights.push_back(q.Height);
        h0 = FirstPeakHeight(heights);
        if (h0 < 0.0002f) {
            ReliefStatus = kStatusStrandTooLow;
            return;
        }
    } else {
        auto table = std::make_unique<TProfileTable>();
        ResampleProfile(points.data(), static_cast<int32_t>(points.size()), *table, 1.0f, 1.0f);
        if (!(table->Length > 0) || !(table->Step > 0)) return;
        h0 = table->Heights[0];
    }
    std::vector<TVectorRecord> strand;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(strand, box, count);
    // Clamped to the loaded size as well as to 0, so this can only shorten the list, never pad it
    // with blank records.
    strand.resize(static_cast<size_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(strand.size()))));
    std::vector<TVectorRecord> path;
    GenerateStrandPath(strand, p, h0, samples, path);
    // GenerateStrandPath sets the status in either case, so a value left by an earlier run does
    // not block the stamping.
    if (ReliefStatus != 0) return;
    StampStrandRecords(path, static_cast<int32_t>(path.size()), points, p.LowerLimit, show, true, p.CombineMode);
}

// ---- The tool --------------------------------------------------------------------------------

void ClearContourTags(const std::string& name) {
    std::vector<TVectorRecord> records = LoadVectorRecords(name);
    for (TVectorRecord& r : records)
        if (r.Op == op::ContourStart) r.Z = 0.0f;
    WriteVectorRecords(name, records, false);
}

namespace {

std::string Active() { return WorkFilePath(kActiveObjectsFile); }

// The callbacks hold p and preview by reference, so both must live as long as the returned steps.
TReliefToolSteps WeaveStrandSteps(TWeaveStrandProperty& p, TScreenRect& preview) {
    TReliefToolSteps tool;
    tool.Name = "RunWeaveStrandTool";
    tool.AcceptedKinds = kAnyReliefToolKinds;
    tool.CombineFlags = kStrandCombineFlags;
    tool.AcceptPicture = "_RWEAVES1";
    tool.DialogOffsetY = kStrandDialogOffsetY;
    tool.Mode = &p.CombineMode;
    tool.OpenDialog = [&p, &preview] {
        preview = ReliefToolPreviewBox();
        DrawToolProfilePreview(p.StrandProfile, preview);
    };
    tool.CloseDialog = [&preview] { preview = TScreenRect{}; };
    struct TItem {
        int16_t Message;
        const char* Suffix;
        const char* Picture;
        float TWeaveStrandProperty::*Value;
        float Minimum, Maximum, Step;
    };
    // Row k, counted from 0, is item k + 2 in ActOnItem and slot k + 1 in FillItems, as the
    // profile comes first. Adding a row also means moving the range 2 to 8 and the fixed slot 8 of
    // the lower limit. The table is static because the callbacks read it after this function has
    // returned.
    static const TItem kItems[] = {
        {3411, " A", "_RWHOEHEA", &TWeaveStrandProperty::StartB, 0, 10, 0.1f},
        {3412, " A", "_RWUBERGA", &TWeaveStrandProperty::StartA, 0, 1, 0.1f},
        {3411, " M", "_RWHOEHEM", &TWeaveStrandProperty::MiddleB, 0, 10, 0.1f},
        {3412, " M", "_RWUEBERM", &TWeaveStrandProperty::MiddleA, 0, 1, 0.1f},
        {3411, " E", "_RWHOEHEE", &TWeaveStrandProperty::EndB, 0, 10, 0.1f},
        {3412, " E", "_RWUEBERE", &TWeaveStrandProperty::EndA, 0, 1, 0.1f},
        {3413, "", "_RELQUERINNEN", &TWeaveStrandProperty::StrandWidth, 0, 1000, 0.1f},
    };
    tool.FillItems = [&p](TChoiceMenu& menu) {
        menu.Title = GetMessageText(kMsgWeaveStrandTitle, -39);
        menu.Items[0] = GetMessageText(kMsgProfileItem, -39);
        menu.ItemPictures[0] = "OEFFNEN";
        int i = 1;
        for (const TItem& item : kItems) {
            menu.Items[i] = GetMessageText(item.Message, -39) + item.Suffix + ":" + FormatNumber(0, 3, p.*item.Value);
            menu.ItemPictures[i] = item.Picture;
            ++i;
        }
        menu.Items[8] = GetMessageText(kMsgLowerLimit, -39) + ":" + FormatNumber(0, 3, p.LowerLimit);
        menu.ItemPictures[8] = "GrenzeUnten";
    };
    tool.ActOnItem = [&p, &preview](int16_t item) {
        uint8_t exitCode = 0;
        if (item == 1) {
            ChooseToolProfile(p.StrandProfile, kProfileNameLength, preview, 1);
            DrawToolProfilePreview(p.StrandProfile, preview);
        } else if (item >= 2 && item <= 8) {
            const TItem& e = kItems[item - 2];
            InputValueStepped(GetMessageText(e.Message, -39) + e.Suffix, kEntryRow, p.*e.Value, e.Minimum, e.Maximum,
                              e.Step, exitCode);
        } else if (item == 9) {
            EnterToolHeight(GetMessageText(kMsgLowerLimit, -39), p.LowerLimit, kEntryRow, false);
        }
    };
    tool.CheckAccept = [&p] {
        if (!p.StrandProfile.empty()) return true;
        ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
        return false;
    };
    return tool;
}

void EditWeaveStrand() { RunWeaveStrandTool(0); }
void RunWeaveStrandCommand() { RunWeaveStrandTool(1); }

}  // namespace

// A new run clears the contour tags and stamps at once; a re-edit loads the stored property and,
// when accepted, only writes it back without stamping here.
void RunWeaveStrandTool(uint16_t runFlag) {
    const bool isNew = (runFlag & 0xFF) != 0;
    if (isNew && !StartReliefToolRun()) return;
    TWeaveStrandProperty p;
    TScreenRect preview;
    const TReliefToolSteps tool = WeaveStrandSteps(p, preview);
    int32_t n = 0;
    FindObjectProperty(Active(), 0, n);
    if (!isNew && n > 0) {
        ReadToolProperty(n, p);
        ResolveProjectFile(p.StrandProfile, kProfileNameLength);
    } else if (isNew) {
        ClearContourTags(Active());
    }
    const bool accepted = RunReliefToolDialog(tool, isNew);
    if (accepted) {
        DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
        if (isNew && (p.CombineMode & kCombineInactive) == 0) {
            // Computed before ProjectRelativePli rewrites the name for storage, so the profile is
            // read under the name the dialog left.
            ComputeWeaveStrand(p, 20, true);
            RedrawView("", 7);
        }
        // The contours stay apart: each keeps or gets its own property number.
        ProjectRelativePli(p.StrandProfile, kProfileNameLength);
        WriteToolProperty(Active(), p);
    }
    EndReliefToolRun(isNew, accepted);
}

// An inactive property stamps nothing, and a snapshot that could be reapplied makes the
// computation unnecessary. Otherwise the 40 samples give transition steps half as long as the 20
// of the dialog run. The run snapshot is deleted first so that nothing of an earlier run remains
// when the new one is saved for n.
void RecomputeWeaveStrand(int32_t n) {
    TWeaveStrandProperty p;
    ReadToolProperty(n, p);
    if (p.CombineMode & kCombineInactive) return;
    if (ReapplyReliefSnapshot(n, p.CombineMode)) return;
    ResolveStrandProfileName(p.StrandProfile);
    DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
    ComputeWeaveStrand(p, 40, false);
    SaveReliefSnapshot(n);
}

void RegisterWeaveStrandHooks() {
    RegisterReliefToolEntries(kWeaveStrandOp, EditWeaveStrand, RecomputeWeaveStrand);
    RunWeaveStrandCommandHook = RunWeaveStrandCommand;
}

}  // namespace zevo
