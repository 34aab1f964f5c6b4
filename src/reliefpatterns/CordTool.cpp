/*
 * Builds a relief from two separate work rasters: one receives the cross profile swept along the
 * active paths, the other the short slanted strands, and the two are then added cell by cell where
 * both were written. ComputeCord gets the strand sizes from the length of the resampled profile,
 * so the profile must be read and resampled before the strands can be placed. It has a float and a
 * 16-bit branch, chosen by FloatReliefMode, which report errors through ReliefStatus and
 * CalcErrorCode. The tool part wraps this computation in a set of callbacks for the shared relief
 * tool protocol; they work on a property and a preview box owned by the caller.
 */
#include "reliefpatterns/CordTool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/FloatReliefWork.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PathReliefKernel.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefpatterns/PatternStamping.h"
#include "relieftools/ContourReliefTool.h"
#include "toolpath/DashesAndOutlines.h"
#include "ui/ChoiceMenus.h"
#include "ui/StepValues.h"

namespace zevo {

namespace {

constexpr int16_t kCordCombineFlags = 6;
constexpr int16_t kEntryRow = 6;
constexpr size_t kProfileNameLength = 255;
// Float cells at or below this value count as not written. The 16-bit branch uses -32767 for the
// same purpose.
constexpr float kEmptyFloat = -9999.999f;

// A quarter circle of radius d: height sqrt(d² - r²) at distance r.
std::vector<TProfilePoint> QuarterCircle(double d) {
    // Equal angle steps crowd the points towards r = d, where the height falls steepest. With d =
    // 2 the 65 points run from (0, 2) over (1.414, 1.414) at k = 32 to (2, 0).
    constexpr int kSteps = 64;
    std::vector<TProfilePoint> points;
    for (int k = 0; k <= kSteps; ++k) {
        const double a = std::numbers::pi / 2 * k / kSteps;
        points.push_back(TProfilePoint{k == 0 ? op::ContourStart : op::Point, static_cast<float>(d * std::sin(a)),
                                       static_cast<float>(d * std::cos(a))});
    }
    return points;
}

// Calls strand(S, E) for the strand of half-length a through every centre, slanted by the
// angle (degrees) against the perpendicular of the path direction at it.
template <class StampStrand>
void ForEachStrand(const std::vector<TVectorRecord>& centres, double a, double angle, StampStrand strand) {
    for (const TVectorRecord& c : centres) {
        // The centres carry the reference point's direction in their Z as an angle.
        const double dir = c.Z + std::numbers::pi / 2 + angle * std::numbers::pi / 180;
        // For a path running along +X (Z = 0), angle 30 and a = 2, dir is 120 degrees, so (ux, uy)
        // is (-1, 1.732) and the strand runs from (X + 1, Y - 1.732) to (X - 1, Y + 1.732).
        const double ux = std::cos(dir) * a, uy = std::sin(dir) * a;
        strand(TVectorRecord{op::ContourStart, static_cast<float>(c.X - ux), static_cast<float>(c.Y - uy), 0},
               TVectorRecord{op::Point, static_cast<float>(c.X + ux), static_cast<float>(c.Y + uy), 0});
    }
}

}  // namespace

// With w = 5, strokeSize = 40 and strokeGap = 50 this gives A = 3, B = 2, C = 6 and D = 2. Apart
// from the lower limits A + D equals w, so the round end of a strand reaches just as far from the
// path as the bead does.
TCordSizes CordSizes(double w, double strokeSize, double strokeGap) {
    TCordSizes s{};
    s.A = std::max(w - strokeSize * w / 100, 0.01);
    // A negative strokeGap ends at this limit, so the pitch does not fall below one strand
    // diameter (strokeSize * w / 50) plus 0.01.
    s.B = std::max(strokeGap / 100 * strokeSize * w / 50, 0.01);
    s.C = std::max(strokeSize * w / 50 + s.B, w / 10);
    s.D = std::max(strokeSize * w / 100, 0.01);
    return s;
}

// Lets ApplyDashPattern divide the paths and takes the last record of each dash as a centre. The
// direction at that point goes into Z in radians, where ForEachStrand expects it.
std::vector<TVectorRecord> CordStrandCentres(const std::vector<TVectorRecord>& records, double pitch) {
    std::vector<TVectorRecord> centres;
    // Written as a negated comparison so that a NaN pitch is refused along with zero and negative
    // ones.
    if (records.empty() || !(pitch > 0)) return centres;
    TDashPattern pattern{};
    pattern.Count = 2;
    pattern.Period = static_cast<float>(pitch);
    pattern.Lengths[0] = static_cast<float>(pitch / 2);
    pattern.Lengths[1] = static_cast<float>(-pitch / 2);
    TVectorArray dashes;
    AllocVectorArray(dashes);
    ApplyDashPattern(records.data(), static_cast<int32_t>(records.size()), dashes, pattern, true);
    // These four point into dashes.Records, so the array must stay allocated until the last call
    // of place.
    const TVectorRecord* oldest = nullptr;
    const TVectorRecord* previous = nullptr;
    const TVectorRecord* current = nullptr;
    const TVectorRecord* lastStrand = nullptr;
    auto place = [&](const TVectorRecord& p) {
        // The direction is taken from the record before p. If that one lies closer than a
        // twentieth of the pitch, the one before it is used, because a tiny last segment gives an
        // unreliable direction. With no record before p the direction is +X.
        const TVectorRecord* ref = previous;
        if (ref && oldest && std::hypot(p.X - ref->X, p.Y - ref->Y) < pitch / 20) ref = oldest;
        double dx = ref ? p.X - ref->X : 1.0, dy = ref ? p.Y - ref->Y : 0.0;
        // Keeps the division defined for vertical pieces: dx = 0 and dy = -1 give atan(-10000),
        // about -89.99 degrees. Adding pi for negative dx below restores the half plane that atan
        // loses.
        if (std::fabs(dx) < 0.0001) dx = 0.0001;
        double dir = std::atan(dy / dx);
        if (dx < 0) dir += std::numbers::pi;
        centres.push_back(TVectorRecord{op::Point, p.X, p.Y, static_cast<float>(dir)});
        lastStrand = &p;
    };
    for (int32_t i = 0; i < dashes.Count; ++i) {
        const TVectorRecord& r = dashes.Records[i];
        // A new contour start means that current closed the dash before it. It is placed before
        // the three pointers move on, so previous still names the record that leads to it.
        if (r.Op == op::ContourStart && current && (current->Op == op::Point || current->Op == op::Point3D))
            place(*current);
        oldest = previous;
        previous = current;
        current = &r;
    }
    // The final strand; without any strand before it, it is always placed.
    if (current && (!lastStrand || std::hypot(current->X - lastStrand->X, current->Y - lastStrand->Y) >= 0.9 * pitch))
        place(*current);
    FreeVectorArray(dashes);
    return centres;
}

// Sweeps the bead, stamps the strands into a raster of their own, joins the two and merges the
// result by CombineMode. An empty profile name or an empty selection returns early with
// CalcErrorCode 0.
void ComputeCord(const TCordProperty& p, bool draw) {
    CalcErrorCode = 0;
    if (p.ProfileFile.empty()) return;
    std::vector<TVectorRecord> records;
    int32_t count = 0;
    LoadActiveObjects(records, count);
    // Cuts the buffer to the number of loaded records, since the code below takes records.size()
    // as the record count.
    records.resize(static_cast<size_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(records.size()))));
    if (records.empty()) return;
    std::vector<TProfilePoint> points;
    ReadProfileFile(p.ProfileFile, points);
    // Cleared only after the objects and the profile are read, so the checks below react to what
    // happens from here on.
    ReliefStatus = 0;
    TWorldRect box{};

    if (FloatReliefMode != 0) {
        GetVectorBufferBox(records, static_cast<int32_t>(records.size()), box);
        if (ReliefStatus != 0) {
            CalcErrorCode = ReliefStatus;
            return;
        }
        auto bead = std::make_unique<TStampState>();
        InitStampState(*bead);
        bead->DrawSpans = draw ? 1 : 0;
        bead->BaseHeight = p.LowerLimit;
        bead->Frame = box;
        ResampleProfile(points.data(), static_cast<int32_t>(points.size()), bead->Table, 1.0f, 1.0f);
        // Needs the resampled table, so it must follow ResampleProfile. The strands later take
        // over the same mode, so that both rasters are stamped alike.
        bead->MinMode = ProfileRisesAboveStart(bead->Table) ? 1 : 0;
        OpenFloatReliefWork(bead->Raster);
        if (bead->Raster.RowTable.empty()) {
            CalcErrorCode = ReliefStatus;
            return;
        }
        // The sweep gets a copy through a non-const pointer; the untouched records are needed
        // again for the strand centres.
        std::vector<TVectorRecord> paths = records;
        StampProfilePath(*bead, paths.data(), static_cast<int32_t>(paths.size()), 1);
        const TCordSizes s = CordSizes(bead->Table.Length, p.CrossCourse, p.CrossDistance);
        auto strands = std::make_unique<TStampState>();
        InitStampState(*strands);
        strands->DrawSpans = bead->DrawSpans;
        strands->MinMode = bead->MinMode;
        strands->BaseHeight = p.LowerLimit;
        strands->Frame = box;
        const std::vector<TProfilePoint> round = QuarterCircle(s.D);
        ResampleProfile(round.data(), static_cast<int32_t>(round.size()), strands->Table, 1.0f, 1.0f);
        OpenFloatReliefWork(strands->Raster);
        // After a failed or interrupted sweep no strands are placed. The same test inside the
        // callback skips the remaining strands once one of them fails, as ForEachStrand itself has
        // no early exit.
        if (ReliefStatus == 0)
            ForEachStrand(CordStrandCentres(records, s.C), s.A, p.CrossAngle,
                          [&](const TVectorRecord& a, const TVectorRecord& e) {
                              if (ReliefStatus != 0) return;
                              // A strand is made of a disc at its start and a segment from there
                              // to its end.
                              strands->Centre = a;
                              StampProfileDisc(*strands);
                              strands->Prev = a;
                              strands->Cur = e;
                              strands->EndDisc = 1;
                              StampProfileSegment(*strands);
                          });
        if (ReliefStatus == 0 && !strands->Raster.RowTable.empty()) {
            std::vector<float>& r1 = bead->Raster.Cells;
            const std::vector<float>& r2 = strands->Raster.Cells;
            for (size_t i = 0; i < r1.size() && i < r2.size(); ++i) {
                // Cells without bead stay as they are, even if a strand covers them, so strands do
                // not stick out past the bead. A bead cell of 1.5 under a strand cell of 0.8
                // becomes 2.3; without a strand it is emptied.
                if (r1[i] <= kEmptyFloat) continue;
                r1[i] = r2[i] <= kEmptyFloat ? kEmptyFloat : r1[i] + r2[i];
            }
        }
        FreeFloatWork(strands->Raster);
        CloseFloatReliefWork(bead->Raster, true, p.CombineMode);
        // Copied after the close, so a status set while closing is reported too.
        CalcErrorCode = ReliefStatus;
        return;
    }

    GetVectorBufferBoxMsg(records, static_cast<int32_t>(records.size()), box);
    auto table = std::make_unique<TProfileTable>();
    ResampleProfile(points.data(), static_cast<int32_t>(points.size()), *table, 1.0f, 1.0f);
    TReliefWork bead;
    // Filled when the raster is opened and handed back unchanged when it is closed.
    int32_t snapshotFlag = 0;
    OpenReliefWork(bead, snapshotFlag);
    if (bead.RowTable.empty()) return;
    std::vector<TVectorRecord> paths = records;
    if (table->Length > 0 && table->Step > 0)
        StampPathProfileRecords(paths.data(), static_cast<int32_t>(paths.size()), bead, *table, 0.0f, true,
                                p.LowerLimit, draw, false, true, false);
    if (CalcErrorCode == 0) {
        const TCordSizes s = CordSizes(table->Length, p.CrossCourse, p.CrossDistance);
        const std::vector<TProfilePoint> round = QuarterCircle(s.D);
        auto strandTable = std::make_unique<TProfileTable>();
        ResampleProfile(round.data(), static_cast<int32_t>(round.size()), *strandTable, 1.0f, 1.0f);
        TReliefWork strands;
        int32_t unused = 0;
        OpenReliefWork(strands, unused);
        if (!strands.RowTable.empty()) {
            ForEachStrand(CordStrandCentres(records, s.C), s.A, p.CrossAngle,
                          [&](const TVectorRecord& a, const TVectorRecord& e) {
                              if (CalcErrorCode != 0) return;
                              StampPathProfileDisc(a, false, draw, false, 0.0f, 0.0f, *strandTable, strands);
                              TVectorRecord start = a;
                              StampPathProfileSegment(start, e, strands, false, draw, 0.0f, true, false, 0.0f,
                                                      *strandTable);
                          });
            // The bead stays only under the strands, which stand on it.
            for (size_t i = 0; i < bead.Cells.size() && i < strands.Cells.size(); ++i) {
                if (bead.Cells[i] <= -32767) continue;
                // The sum is formed as int and limited before it is narrowed: 20000 + 20000
                // becomes 32767 instead of wrapping. The lower limit of -32766 keeps a written
                // cell distinct from the empty mark -32767.
                bead.Cells[i] = strands.Cells[i] <= -32767
                                    ? int16_t{-32767}
                                    : static_cast<int16_t>(std::clamp(bead.Cells[i] + strands.Cells[i], -32766, 32767));
            }
        }
        FreeReliefWork(strands);
    }
    // Reached after an error as well, so the raster opened above is closed in either case.
    CloseReliefWork(bead, snapshotFlag, p.CombineMode);
}

// ---- The tool --------------------------------------------------------------------------------

namespace {

// The callbacks hold references to p and preview, so both must live as long as the returned steps
// are used.
TReliefToolSteps CordSteps(TCordProperty& p, TScreenRect& preview) {
    TReliefToolSteps tool;
    tool.Name = "RunCordTool";
    tool.AcceptedKinds = kAnyReliefToolKinds;
    tool.CombineFlags = kCordCombineFlags;
    tool.AcceptPicture = "RelKordel";
    tool.Mode = &p.CombineMode;
    tool.SetDefaults = [&p] {
        p = TCordProperty{};
        p.CrossAngle = 30.0f;
    };
    tool.ReadProperty = [&p](int32_t n) { ReadToolProperty(n, p); };
    tool.Resolve = [&p] { ResolveStrandProfileName(p.ProfileFile); };
    tool.InputsReady = [&p] { return !p.ProfileFile.empty(); };
    tool.OpenDialog = [&p, &preview] {
        preview = ReliefToolPreviewBox();
        DrawToolProfilePreview(p.ProfileFile, preview);
    };
    tool.CloseDialog = [&preview] { preview = TScreenRect{}; };
    tool.FillItems = [&p](TChoiceMenu& menu) {
        auto value = [](int16_t msg, float v) { return GetMessageText(msg, -39) + " " + FormatNumber(0, 3, v); };
        menu.Title = GetMessageText(kMsgCordTitle, -39);
        menu.Items[0] = GetMessageText(kMsgProfileItem, -39);
        menu.ItemPictures[0] = "OEFFNEN";
        menu.Items[1] = value(2574, p.CrossCourse);
        menu.ItemPictures[1] = "QuerVerlauf";
        menu.Items[2] = value(2575, p.CrossDistance);
        menu.ItemPictures[2] = "QuerAbstand";
        menu.Items[3] = value(2576, p.CrossAngle);
        menu.ItemPictures[3] = "QuerWinkel";
        menu.Items[4] = value(kMsgLowerLimit, p.LowerLimit);
        menu.ItemPictures[4] = "GrenzeUnten";
    };
    tool.ActOnItem = [&p, &preview](int16_t item) {
        uint8_t exitCode = 0;
        // Item numbers start at 1 while the menu arrays start at 0: case 2 edits what Items[1]
        // shows. A new entry has to be added in both places.
        switch (item) {
            case 1:
                ChooseToolProfile(p.ProfileFile, kProfileNameLength, preview, 1);
                DrawToolProfilePreview(p.ProfileFile, preview);
                break;
            case 2: InputValueStepped(GetMessageText(2574, -39), kEntryRow, p.CrossCourse, 10, 100, 5, exitCode); break;
            case 3:
                // Negative distances are allowed; CordSizes limits the extra pitch that follows
                // from them.
                InputValueStepped(GetMessageText(2575, -39), kEntryRow, p.CrossDistance, -90, 100, 5, exitCode);
                break;
            // At 90 degrees a strand would lie along the path instead of across it, so the entry
            // ends at 80 on both sides.
            case 4: InputValueStepped(GetMessageText(2576, -39), kEntryRow, p.CrossAngle, -80, 80, 5, exitCode); break;
            case 5: EnterToolHeight(GetMessageText(kMsgLowerLimit, -39), p.LowerLimit, kEntryRow, false); break;
            default: break;
        }
    };
    // ComputeCord returns silently without a profile, so the missing choice is reported here,
    // before the dialog can be accepted.
    tool.CheckAccept = [&p] {
        if (!p.ProfileFile.empty()) return true;
        ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
        return false;
    };
    tool.Compute = [&p](bool draw) { ComputeCord(p, draw); };
    // The profile name is converted before the property is written, so the stored record holds the
    // converted form.
    tool.WriteProperty = [&p] {
        ProjectRelativePli(p.ProfileFile, kProfileNameLength);
        WriteToolProperty(WorkFilePath(kActiveObjectsFile), p);
    };
    return tool;
}

void EditCord() { RunCordTool(0); }

}  // namespace

void RunCordTool(uint16_t runFlag) {
    TCordProperty p;
    TScreenRect preview;
    RunReliefTool(CordSteps(p, preview), runFlag);
}

void RecomputeCord(int32_t n) {
    TCordProperty p;
    TScreenRect preview;
    RecomputeReliefTool(CordSteps(p, preview), n);
}

void RegisterCordHooks() { RegisterReliefToolEntries(kCordOp, EditCord, RecomputeCord); }

}  // namespace zevo
