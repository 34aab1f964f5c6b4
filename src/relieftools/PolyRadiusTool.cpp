/*
 * Sweeps a radius profile about a two-point axis and writes the upper half of the body into the
 * working relief, as 16-bit raw heights or as floats. ApplyPolyRadius reads the axis from the
 * active objects file and the radii from the profile file, opens the raster that FloatReliefMode
 * selects and gives RevolveProfile a callback that stores a height only where it exceeds the cell.
 * Dialog, re-edit and recompute share the steps built by PolyRadiusSteps, whose callbacks work on
 * the caller's property and preview box.
 */
#include "relieftools/PolyRadiusTool.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/ActiveObjects.h"
#include "core/Geometry.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ReliefSections.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "relief/FloatReliefWork.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefWork.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "relieftools/ContourReliefTool.h"
#include "ui/ChoiceMenus.h"
#include "platform/Dc.h"
#include "ui/Markers.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr size_t kProfileNameLength = 255;
constexpr int16_t kPolyRadiusCombineFlags = 3;
constexpr int16_t kEntryRow = 6;
constexpr int kScanTries = 6;

std::string Active() { return WorkFilePath(kActiveObjectsFile); }

// Starts from 0, so an empty profile gives 0 and RevolveProfile then returns without writing a
// cell.
double RadiusMax(const std::vector<TProfilePoint>& profile) {
    double m = 0;
    for (const TProfilePoint& p : profile) m = std::max<double>(m, p.Height);
    return m;
}

// The kernel over either raster: put(row, column, z) for every cell of the body's quad,
// z the height in mm (0 outside the body).
void RevolveProfile(const std::vector<TProfilePoint>& profile, const TVectorRecord& p1, const TVectorRecord& p2,
                    const TReliefHeader& h, bool draw, float baseHeight,
                    const std::function<void(int32_t row, int32_t column, double z)>& put) {
    const double rmax = RadiusMax(profile);
    const double dx = static_cast<double>(p2.X) - p1.X, dy = static_cast<double>(p2.Y) - p1.Y;
    const double length = std::hypot(dx, dy);
    // The negated comparisons also catch NaN, and a length of 0 would be a divisor in the next
    // line.
    if (!(rmax > 0) || !(length > 0) || h.Rows == 0 || h.Columns == 0) return;
    // (vx, vy) is the axis direction turned by 90 degrees and scaled to the largest radius. An
    // axis from (0, 0) to (10, 0) with a largest radius of 2 gives (0, 2) and the corners (10,
    // -2), (0, -2), (0, 2), (10, 2). They run round the quad in order, which the edge loop relies
    // on.
    const double vx = -dy * rmax / length, vy = dx * rmax / length;
    const double cx[4] = {p2.X - vx, p1.X - vx, p1.X + vx, p2.X + vx};
    const double cy[4] = {p2.Y - vy, p1.Y - vy, p1.Y + vy, p2.Y + vy};
    const double top = *std::max_element(cy, cy + 4), bottom = *std::min_element(cy, cy + 4);
    const double cellX = h.CellSizeX, cellY = h.CellSizeY;
    double y = SnapToRowYRaw(h, static_cast<float>(top));
    for (; y >= bottom; y -= cellY) {
        double xs[4];
        int n = 0;
        // A scan line through a corner can miss a crossing, because the strict sign test leaves
        // out edges that only touch y. The line is raised by a twentieth of a cell and tried
        // again, six tries at most; if none succeeds, n is 0 and the row is skipped.
        for (int tries = 0; tries < kScanTries; ++tries) {
            n = 0;
            bool onCorner = false;
            for (int e = 0; e < 4; ++e) {
                const int a = (e + 3) % 4, b = e;
                if (std::fabs(cy[b] - y) < 0.0001) onCorner = true;
                // Opposite signs mean that the edge from corner a to corner b crosses y, so a
                // horizontal edge never gets here and the divisor is not 0.
                if ((cy[a] - y) * (cy[b] - y) < 0) xs[n++] = cx[a] + (y - cy[a]) * (cx[b] - cx[a]) / (cy[b] - cy[a]);
            }
            if (!onCorner && n % 2 == 0) break;
            y += cellY / 20;
            n = 0;
        }
        if (n < 2) continue;
        if (y < h.OriginY - cellY / 2) break;  // below the lowest row
        const int32_t row = GridRowAtY(h, static_cast<float>(y));
        const double xa = std::min(xs[0], xs[1]), xb = std::max(xs[0], xs[1]);
        // Crossings go to the nearest column: with OriginX 0 and cells of 0.5, crossings at 1.2
        // and 3.9 give columns 2 to 8.
        int32_t first = static_cast<int32_t>(std::nearbyint((xa - h.OriginX) / cellX));
        int32_t last = static_cast<int32_t>(std::nearbyint((xb - h.OriginX) / cellX));
        // Drops a span wholly left or right of the raster; clamping it would leave first above
        // last for the drawing call.
        if (first >= h.Columns || last < 0) continue;
        first = std::max(first, 0);
        last = std::min<int32_t>(last, h.Columns - 1);
        for (int32_t c = first; c <= last; ++c) {
            const double x = c * cellX + h.OriginX;
            // t is the cell's foot on the axis as a fraction, 0 at p1 and 1 at p2. With p1 (0, 0),
            // p2 (10, 0) and a cell at (4, 3), t is 0.4, s is 4 and d is 3; a radius of 5 there
            // gives a height of 4.
            const double t = ((x - p1.X) * dx + (y - p1.Y) * dy) / (length * length);
            double d = 0, s = 0;
            if (t >= 0 && t <= 1) {
                d = std::hypot(x - (p1.X + t * dx), y - (p1.Y + t * dy));
                s = t * length;
            } else {
                d = std::hypot(x - p2.X, y - p2.Y);
                s = length;
            }
            const double r = RadiusAtDistance(profile, static_cast<float>(s));
            double z = d >= r ? 0.0 : std::sqrt(r * r - d * d);
            z = std::min(z, rmax);
            // Only cells inside the body are lifted: with a baseHeight of 1 a height of 4 becomes
            // 5, while 0 stays 0.
            if (z > 0) z += baseHeight;
            put(row, c, z);
        }
        if (draw) {
            int32_t sx = 0, sy = 0;
            WorldToScreenLong(h.OriginX, static_cast<float>(y), sx, sy);
            DrawReliefCellSpan(h, first, last, sy);
        }
    }
}

void ShowAxisWarning() {
    ShowWarning(GetMessageText(kMsgPolyRadiusAxis, -39) + "\n" + "RelVTR " + GetMessageText(kMsgPolyRadiusTitle, -39));
}

}  // namespace

// Takes the first point at or beyond s and interpolates from the point before it, so the distances
// have to rise along the profile. Points (0, 2) and (10, 4) give 3 at s = 5. With fewer than two
// points the result is 0 for every s.
float RadiusAtDistance(const std::vector<TProfilePoint>& profile, float s) {
    for (size_t i = 1; i < profile.size(); ++i) {
        if (profile[i].Distance < s) continue;
        const double x0 = profile[i - 1].Distance, r0 = profile[i - 1].Height;
        // The lower bound keeps an s before the first point practically at that point's radius. It
        // is also the least divisor in the next line, so two points at the same distance do not
        // divide by zero.
        const double f = std::max(static_cast<double>(s) - x0, 0.0001);
        return static_cast<float>(r0 + f * (profile[i].Height - r0) / std::max(profile[i].Distance - x0, f));
    }
    return 0.0f;
}

std::vector<TProfilePoint> ReadRadiusProfile(const std::string& name) {
    std::vector<TProfilePoint> points, profile;
    ReadProfileFile(name, points);
    // Drops the status left by the read, because ApplyPolyRadius copies ReliefStatus into
    // CalcErrorCode after a float run.
    ReliefStatus = 0;
    for (TProfilePoint p : points) {
        if (p.Op != op::Point && p.Op != op::Point3D) continue;
        // Clamping the points also shapes what lies between them: halfway between radii -2 and 2
        // the result is 1, not 0.
        p.Height = std::max(float{p.Height}, 0.0f);
        profile.push_back(p);
    }
    return profile;
}

// p1 and p2 are written only on success. The record order sets the direction in which the profile
// runs along the axis.
bool ReadPolyRadiusAxis(TVectorRecord& p1, TVectorRecord& p2) {
    const std::vector<TVectorRecord> records = LoadVectorRecords(Active());
    if (records.size() != 2 || SamePoint2D(records[0], records[1])) return false;
    p1 = records[0];
    p2 = records[1];
    return true;
}

void RevolveProfileRaw(const std::vector<TProfilePoint>& profile, const TVectorRecord& p1, const TVectorRecord& p2,
                       bool draw, float baseHeight, TReliefWork& raster) {
    const TReliefHeader& h = raster.Header;
    RevolveProfile(profile, p1, p2, h, draw, baseHeight, [&](int32_t row, int32_t c, double z) {
        // Rounds to whole steps: 2.5 with a ZStep of 0.001 gives 2500. The clamp works on the
        // double, since casting a value outside the 16-bit range would be undefined.
        const double raw = std::clamp(std::nearbyint(z / h.ZStep), -32766.0, 32767.0);
        int16_t& cell = raster.RowTable[static_cast<size_t>(row)][c];
        if (raw > cell) cell = static_cast<int16_t>(raw);
    });
}

void ApplyPolyRadius(const std::string& profileFile, uint8_t mode, bool draw, float baseHeight) {
    CalcErrorCode = 0;
    TVectorRecord p1{}, p2{};
    // Checked before a raster is opened, so this return has nothing to close.
    if (!ReadPolyRadiusAxis(p1, p2)) {
        ShowAxisWarning();
        return;
    }
    const std::vector<TProfilePoint> profile = ReadRadiusProfile(profileFile);
    if (FloatReliefMode != 0) {
        TFloatReliefWork raster;
        OpenFloatReliefWork(raster);
        // An empty row table skips the kernel only; the close below still runs.
        if (!raster.RowTable.empty())
            RevolveProfile(profile, p1, p2, raster.Header, draw, baseHeight, [&](int32_t row, int32_t c, double z) {
                float& cell = raster.RowTable[static_cast<size_t>(row)][c];
                if (z > cell) cell = static_cast<float>(z);
            });
        CloseFloatReliefWork(raster, true, mode);
        CalcErrorCode = ReliefStatus;
        return;
    }
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (!raster.RowTable.empty()) RevolveProfileRaw(profile, p1, p2, draw, baseHeight, raster);
    CloseReliefWork(raster, snapshotFlag, mode);
}

// Overwrites LowerLimit, ProfileFile and CombineMode and leaves other fields of p alone.
void LoadPolyRadiusSettings(TPolyRadiusProperty& p) {
    TPatternToolSettings53 s{};
    ReadParamSection(kPatternToolSection53, &s, sizeof s);
    p.LowerLimit = s.Value0;
    p.ProfileFile = s.Text4.str();
    p.CombineMode = s.Byte260;
}

// The section is written whole from a fresh buffer, so its other fields go back to their initial
// values.
void SavePolyRadiusSettings(const TPolyRadiusProperty& p) {
    TPatternToolSettings53 s{};
    s.Value0 = p.LowerLimit;
    s.Text4 = p.ProfileFile;
    s.Byte260 = p.CombineMode;
    WriteParamSection(kPatternToolSection53, &s, sizeof s);
}

// ---- The tool --------------------------------------------------------------------------------

namespace {

// At most two records, the first two not the same point; their point markers are drawn.
bool IsSingleSegmentSelection() {
    std::vector<TVectorRecord> records = LoadVectorRecords(Active());
    // Three records are enough to fail the test below, and the cut limits how many markers a long
    // contour draws.
    if (records.size() > 3) records.resize(3);
    for (const TVectorRecord& r : records) DrawRecordPointMarker(r);
    return records.size() == 2 && !SamePoint2D(records[0], records[1]);
}

// The callbacks and tool.Mode refer to p and preview themselves, so both must outlive the returned
// steps. SetDefaults assigns into p, which keeps these references good.
TReliefToolSteps PolyRadiusSteps(TPolyRadiusProperty& p, TScreenRect& preview) {
    TReliefToolSteps tool;
    tool.Name = "RunPolyRadiusTool";
    tool.AcceptedKinds = kObjectsOpen;
    tool.CombineFlags = kPolyRadiusCombineFlags;
    tool.AcceptPicture = "PPolyRad";
    tool.Mode = &p.CombineMode;
    tool.SetDefaults = [&p] {
        p = TPolyRadiusProperty{};
        p.CombineMode = kCombineAdd;
        LoadPolyRadiusSettings(p);
    };
    tool.ReadProperty = [&p](int32_t n) { ReadToolProperty(n, p); };
    tool.Resolve = [&p] {
        if (!p.ProfileFile.empty()) ResolveProjectFile(p.ProfileFile, kProfileNameLength);
    };
    tool.InputsReady = [&p] { return !p.ProfileFile.empty(); };
    tool.OpenDialog = [&p, &preview] {
        preview = ReliefToolPreviewBox();
        DrawToolProfilePreview(p.ProfileFile, preview);
    };
    tool.CloseDialog = [&preview] { preview = TScreenRect{}; };
    tool.FillItems = [&p](TChoiceMenu& menu) {
        menu.Title = GetMessageText(kMsgPolyRadiusTitle, -39);
        menu.Items[0] = GetMessageText(kMsgProfileItem, -39);
        menu.ItemPictures[0] = "OEFFNEN";
        menu.Items[1] = GetMessageText(kMsgLowerLimit, -39) + " " + FormatNumber(0, 3, p.LowerLimit);
        menu.ItemPictures[1] = "GrenzeUnten";
    };
    // Item numbers start at 1 while menu.Items starts at 0, so item 1 is Items[0].
    tool.ActOnItem = [&p, &preview](int16_t item) {
        if (item == 1) {
            ChooseToolProfile(p.ProfileFile, kProfileNameLength, preview, 0);
            DrawToolProfilePreview(p.ProfileFile, preview);
        } else if (item == 2) {
            EnterToolHeight(GetMessageText(kMsgLowerLimit, -39), p.LowerLimit, kEntryRow, false);
        }
    };
    tool.CheckAccept = [&p] {
        if (!p.ProfileFile.empty()) return true;
        ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
        return false;
    };
    tool.Compute = [&p](bool draw) {
        if (!p.ProfileFile.empty() && FileOrMatchExists(p.ProfileFile))
            ApplyPolyRadius(p.ProfileFile, p.CombineMode, draw, p.LowerLimit);
    };
    tool.WriteProperty = [&p] {
        // The settings are saved before ProjectRelativePli works on the name, so section 53 gets
        // the name as the dialog left it.
        SavePolyRadiusSettings(p);
        ProjectRelativePli(p.ProfileFile, kProfileNameLength);
        WriteToolProperty(Active(), p);
    };
    return tool;
}

void EditPolyRadius() { RunPolyRadiusTool(0); }
void RunPolyRadiusCommand() { RunPolyRadiusTool(1); }

}  // namespace

// Only the low byte of runFlag counts: nonzero starts a new function, 0 edits an existing one.
void RunPolyRadiusTool(uint16_t runFlag) {
    const bool isNew = (runFlag & 0xFF) != 0;
    if (isNew && !StartReliefToolRun()) return;
    TPolyRadiusProperty p;
    TScreenRect preview;
    const TReliefToolSteps tool = PolyRadiusSteps(p, preview);
    int32_t n = 0;
    bool accepted = false;
    // One open contour that is a single straight segment of two distinct points.
    if (FindObjectProperty(Active(), 0, n) != kObjectsOpen || !IsSingleSegmentSelection()) {
        ShowError(GetMessageText(kMsgWrongObjectKinds, -39));
    } else {
        // A re-edit that finds no property number starts from the defaults, as a new run does.
        if (!isNew && n > 0) {
            tool.ReadProperty(n);
            tool.Resolve();
        } else {
            tool.SetDefaults();
            ZeroFirstActiveZ();
        }
        accepted = RunReliefToolDialog(tool, isNew);
        if (accepted) {
            DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
            // The relief is computed here only for a new function that is not inactive; a re-edit
            // just stores its property.
            if (isNew && (p.CombineMode & kCombineInactive) == 0) {
                tool.Compute(true);
                RedrawView("", 7);
            }
            tool.WriteProperty();
        }
    }
    // Also reached after the error message, so a run that was started gets its end call.
    EndReliefToolRun(isNew, accepted);
}

void RecomputePolyRadius(int32_t n) {
    TPolyRadiusProperty p;
    TScreenRect preview;
    TReliefToolSteps tool = PolyRadiusSteps(p, preview);
    tool.SeparateContoursForRecompute = false;
    // Replaces the dialog's Compute: it does not draw and does not test first whether the profile
    // file exists.
    tool.Compute = [&p](bool) { ApplyPolyRadius(p.ProfileFile, p.CombineMode, false, p.LowerLimit); };
    RecomputeReliefTool(tool, n);
}

void RegisterPolyRadiusHooks() {
    RegisterReliefToolEntries(kPolyRadiusOp, EditPolyRadius, RecomputePolyRadius);
    RunPolyRadiusCommandHook = RunPolyRadiusCommand;
}

}  // namespace zevo
