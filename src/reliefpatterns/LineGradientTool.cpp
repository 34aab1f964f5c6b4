/*
 * Computes a band of relief along a two-point line and wraps that computation in a dialog tool
 * with a recompute entry. ApplyLineGradient loads two profile tables and the active line, opens
 * the work raster in use and hands each cell reported by ComputeLineGradient to a callback that
 * raises it. The kernel knows nothing of raster formats, so the float and the 16-bit relief share
 * it and differ in the callback alone. The dialog and the recompute both fill a
 * TLineGradientProperty and call ApplyLineGradient with its values. File names are made
 * project-relative for storage and must be resolved again before a profile is loaded from a stored
 * property.
 */
#include "reliefpatterns/LineGradientTool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/ReliefSections.h"
#include "core/ReliefWorkFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/FloatReliefWork.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "relieftools/ContourSpans.h"
#include "ui/ChoiceMenus.h"
#include "ui/Markers.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr size_t kNameLength = 255;
constexpr size_t kShortNameLength = 20;

std::string Active() { return WorkFilePath(kActiveObjectsFile); }

// TableHeight divides by Step and scales by Length, so both must be above zero. The comparisons
// also reject NaN, and the last test rejects an infinite length.
bool UsableTable(const TProfileTable& t) { return t.Length > 0 && t.Step > 0 && std::isfinite(t.Length); }

// Reads the nearest sample without interpolating. With Length 10 and Step 0.5, u = 0.25 gives
// index 2.5 / 0.5 = 5. From u = 1 on, EndHeight is taken instead of a sample, so the band's edge
// does not depend on how the last index rounds.
float TableHeight(const TProfileTable& t, double u) {
    if (u >= 1) return t.EndHeight;
    const double index = std::nearbyint(u * t.Length / t.Step);
    return t.Heights[static_cast<size_t>(std::clamp(index, 0.0, static_cast<double>(kProfileHeights - 1)))];
}

}  // namespace

// ---- Section 52 ------------------------------------------------------------------------------------

void ReadLineGradientDefaults(TLineGradientDefaults& d) {
    TReliefToolSettings52 s{};
    ReadParamSection(kReliefToolSection52, &s, sizeof s);
    d.Lower = s.Value0;
    d.Profile0 = s.Text4.str();
    d.Profile1 = s.Text260.str();
    d.Mode = s.Byte516;
}

void WriteLineGradientDefaults(const TLineGradientDefaults& d) {
    // The section is written as a whole, so members not assigned here are stored as zeros rather
    // than as stack contents.
    TReliefToolSettings52 s{};
    s.Value0 = d.Lower;
    s.Text4 = d.Profile0;
    s.Text260 = d.Profile1;
    s.Byte516 = d.Mode;
    WriteParamSection(kReliefToolSection52, &s, sizeof s);
}

// ---- The kernel ------------------------------------------------------------------------------------

bool ComputeLineGradient(const TReliefHeader& h, TVectorRecord2D a, TVectorRecord2D b, const TProfileTable& t0,
                         const TProfileTable& t1, float lower,
                         const std::function<void(int32_t row, int32_t column, float height)>& put) {
    // True means "not stopped by Esc", hence an unusable table counts as finished with no cells
    // rather than as an error.
    if (!UsableTable(t0) || !UsableTable(t1)) return true;
    const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
    const double len = std::hypot(dx, dy);
    // Two points at one place give no direction and would divide by zero below; the negated test
    // catches NaN as well.
    if (!(len > 0)) return true;
    const double l0 = t0.Length, l1 = t1.Length;
    // The direction A-B turned by 90 degrees and scaled to each half-width. For A (0, 0), B (10,
    // 0), l0 = 2 and l1 = 4 the normals are (0, 2) and (0, 4), and the corners (0, 2), (10, 4),
    // (10, -4), (0, -2).
    const double nax = -dy * l0 / len, nay = dx * l0 / len, nbx = -dy * l1 / len, nby = dx * l1 / len;
    auto rec = [](uint8_t op, double x, double y) {
        return TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), 0};
    };
    // The first corner is repeated as the fifth record to close the contour. The count passed to
    // the span scan below must stay in step with this list.
    const std::vector<TVectorRecord> quad = {rec(11, a.X + nax, a.Y + nay), rec(10, b.X + nbx, b.Y + nby),
                                             rec(10, b.X - nbx, b.Y - nby), rec(10, a.X - nax, a.Y - nay),
                                             rec(10, a.X + nax, a.Y + nay)};
    const TWorldRect box = RecordsBox(quad.data(), quad.size());
    return ScanContourSpansFloat(h, quad.data(), 5, box, [&](float y, int32_t c0, int32_t c1) {
        const int32_t row = FloatWorkRowAtY(h, y);
        for (int32_t c = c0; c <= c1; ++c) {
            const double px = h.OriginX + static_cast<double>(c) * h.CellSizeX, py = y;
            // Position of the cell's foot on A-B as a fraction, 0 at A and 1 at B.
            const double t = ((px - a.X) * dx + (py - a.Y) * dy) / (len * len);
            // The quad's end sides stand at right angles to A-B, so this mainly drops cells that
            // rounding put just past an end.
            if (!(t >= 0 && t <= 1)) continue;
            const double fx = a.X + t * dx, fy = a.Y + t * dy;
            const double s = t * len, o = std::hypot(px - fx, py - fy);
            // The half-width at the foot, linear between the two profile lengths. With l0 = 2, l1
            // = 4, len = 10 and s = 5 it is 3, so a cell 1.5 off the line gets u = 0.5 and reads
            // both profiles at their halfway point.
            const double w = l0 + s * (l1 - l0) / len;
            const double u = w > 0 ? o / w : 1;
            const double h0 = TableHeight(t0, u), h1 = TableHeight(t1, u);
            // Heights 1 and 3 at s = 5 of 10 give 2; the lower limit is then added on top,
            // shifting the whole band.
            put(row, c, static_cast<float>(h0 + s * (h1 - h0) / len + lower));
        }
    });
}

void ApplyLineGradient(const std::string& profile0, const std::string& profile1, uint8_t mode, bool draw,
                       float lower) {
    (void)draw;
    auto t0 = std::make_unique<TProfileTable>(), t1 = std::make_unique<TProfileTable>();
    LoadProfileTable(profile0, *t0, 1, 1);
    LoadProfileTable(profile1, *t1, 1, 1);
    const std::vector<TVectorRecord> line = LoadVectorRecords(Active());
    // Tested before a raster is opened, so there is nothing to close on this way out.
    if (line.size() < 2) return;
    const TVectorRecord2D a{10, line[0].X, line[0].Y}, b{10, line[1].X, line[1].Y};
    if (FloatReliefMode != 0) {
        TFloatReliefWork raster;
        OpenFloatReliefWork(raster);
        if (raster.RowTable.empty()) return;
        ComputeLineGradient(raster.Header, a, b, *t0, *t1, lower, [&](int32_t row, int32_t c, float height) {
            // RowTable is indexed directly here, so row and column have to be checked first.
            if (row < 0 || row >= raster.Header.Rows || c < 0 || c >= raster.Header.Columns) return;
            float& cell = raster.RowTable[static_cast<size_t>(row)][c];
            if (std::isfinite(height) && height > cell) cell = height;
        });
        if (ReliefStatus != 0) CalcErrorCode = ReliefStatus;
        CloseFloatReliefWork(raster, true, mode);
        return;
    }
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (raster.RowTable.empty()) return;
    // Cleared before the scan, because the test after it would take a value left by an earlier run
    // for a stop.
    ReliefStatus = 0;
    ComputeLineGradient(raster.Header, a, b, *t0, *t1, lower, [&](int32_t row, int32_t c, float height) {
        if (row < 0 || row >= raster.Header.Rows) return;
        // RaiseCellTo receives no raster or row; it works on the row selected here, so this call
        // has to come first.
        SelectWorkRow(raster, row);
        RaiseCellTo(height, c, raster.Header.ZStep);
    });
    if (ReliefStatus != 0) CalcErrorCode = ReliefStatus;
    CloseReliefWork(raster, snapshotFlag, mode);
}

// Shortens a path for the menu entries: "C:\Prof\Round.pli" becomes "Round.pli". The colon counts
// as a separator too, for names such as "C:Round.pli".
std::string ProfileShortName(const std::string& name) {
    if (name.empty()) return "-";
    const size_t slash = name.find_last_of("\\/:");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // The front part is kept, so a long name loses its extension in the display.
    if (base.size() > kShortNameLength) base.resize(kShortNameLength);
    return base;
}

// ---- The tool --------------------------------------------------------------------------------------

namespace {

constexpr int16_t kLineGradientCombineFlags = 4;

// Exactly two records at different places, both marked.
bool CheckGradientLine() {
    const std::vector<TVectorRecord> r = LoadVectorRecords(Active());
    // Equal points would leave the kernel without a direction. The test comes before the markers,
    // so a rejected line leaves none on the screen.
    if (r.size() != 2 || (r[0].X == r[1].X && r[0].Y == r[1].Y)) return false;
    DrawMarker(1, r[0].X, r[0].Y);
    DrawMarker(1, r[1].X, r[1].Y);
    return true;
}

// Turns the project-relative names of a stored property back into names that can be opened.
void Resolve(TLineGradientProperty& p) {
    ResolveProjectFile(p.ProfileFile1, kNameLength);
    ResolveProjectFile(p.ProfileFile2, kNameLength);
}

void EditLineGradient() { RunLineGradientTool(0); }
void RunLineGradientCommand() { RunLineGradientTool(1); }

}  // namespace

// Runs one dialog session. The low byte of runFlag tells a new command (non-zero) from a re-edit
// (zero). Once the start has succeeded, every path ends in EndReliefToolRun; accepted stays false
// when the objects do not fit or the dialog is left.
void RunLineGradientTool(uint16_t runFlag) {
    const bool isNew = (runFlag & 0xFF) != 0;
    if (isNew && !StartReliefToolRun()) return;
    TLineGradientProperty p;
    int32_t n = 0;
    bool accepted = false;
    const int kinds = FindObjectProperty(Active(), 0, n);
    if (kinds != kObjectsOpen || !CheckGradientLine()) {
        ShowError(GetMessageText(kMsgWrongObjectKinds, -39));
    } else {
        // A re-edit continues with the stored values. A new run, or an object without a property,
        // begins with the last used ones.
        if (!isNew && n > 0) {
            ReadToolProperty(n, p);
            Resolve(p);
        } else {
            TLineGradientDefaults d;
            ReadLineGradientDefaults(d);
            p.LowerLimit = d.Lower, p.ProfileFile1 = d.Profile0, p.ProfileFile2 = d.Profile1, p.CombineMode = d.Mode;
            ZeroFirstActiveZ();
        }
        TScreenRect preview;
        TReliefToolSteps tool;
        tool.CombineFlags = kLineGradientCombineFlags;
        tool.AcceptPicture = "RelLinienVerl";
        // The dialog changes the combination mode through this pointer, and the steps below
        // capture p and preview by reference; those locals must therefore outlive the
        // RunReliefToolDialog call.
        tool.Mode = &p.CombineMode;
        tool.OpenDialog = [&] {
            preview = ReliefToolPreviewBox();
            DrawToolProfilePreview(p.ProfileFile1, preview);
        };
        tool.CloseDialog = [&] { preview = TScreenRect{}; };
        tool.FillItems = [&](TChoiceMenu& menu) {
            menu.Title = GetMessageText(kMsgLineGradientTitle, -39);
            menu.Items[0] = GetMessageText(1951, -39) + " 0 " + ProfileShortName(p.ProfileFile1);
            menu.ItemPictures[0] = "OEFFNEN";
            menu.Items[1] = GetMessageText(1951, -39) + " 1 " + ProfileShortName(p.ProfileFile2);
            menu.ItemPictures[1] = "OEFFNEN";
            menu.Items[2] = GetMessageText(1969, -39) + " " + FormatNumber(0, 3, p.LowerLimit);
            menu.ItemPictures[2] = "GrenzeUnten";
        };
        tool.ActOnItem = [&](int16_t item) {
            // Item numbers count from 1 while menu.Items counts from 0: item 1 belongs to
            // Items[0].
            switch (item) {
                case 1:
                    ChooseToolProfile(p.ProfileFile1, kNameLength, preview, 1);
                    DrawToolProfilePreview(p.ProfileFile1, preview);
                    break;
                case 2:
                    ChooseToolProfile(p.ProfileFile2, kNameLength, preview, 1);
                    DrawToolProfilePreview(p.ProfileFile2, preview);
                    break;
                case 3: EnterToolHeight(GetMessageText(1969, -39), p.LowerLimit, 6, false); break;
                default: break;
            }
        };
        tool.CheckAccept = [&] {
            if (!p.ProfileFile1.empty() && !p.ProfileFile2.empty()) return true;
            ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
            return false;
        };
        accepted = RunReliefToolDialog(tool, isNew);
        if (accepted) {
            DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
            // A re-edit skips this block and just stores its new values below. The profiles'
            // existence is tested here, since CheckAccept asks for non-empty names alone.
            if (isNew && FileExistsPlain(p.ProfileFile1) && FileExistsPlain(p.ProfileFile2) &&
                (p.CombineMode & kCombineInactive) == 0) {
                ApplyLineGradient(p.ProfileFile1, p.ProfileFile2, p.CombineMode, true, p.LowerLimit);
                RedrawView("", 7);
            }
            // Written before the names are made relative, so the defaults keep names that do not
            // depend on the current project while the property gets the relative ones.
            WriteLineGradientDefaults(TLineGradientDefaults{p.LowerLimit, p.ProfileFile1, p.ProfileFile2, p.CombineMode});
            ProjectRelativePli(p.ProfileFile1, kNameLength);
            ProjectRelativePli(p.ProfileFile2, kNameLength);
            WriteToolProperty(Active(), p);
        }
    }
    EndReliefToolRun(isNew, accepted);
}

void RecomputeLineGradient(int32_t n) {
    TLineGradientProperty p;
    TReliefToolSteps tool;
    tool.Mode = &p.CombineMode;
    tool.SeparateContoursForRecompute = false;
    tool.ReadProperty = [&p](int32_t k) { ReadToolProperty(k, p); };
    tool.Resolve = [&p] { Resolve(p); };
    tool.Compute = [&p](bool draw) {
        // A stored property may lack a profile name; nothing is computed for it then.
        if (!p.ProfileFile1.empty() && !p.ProfileFile2.empty())
            ApplyLineGradient(p.ProfileFile1, p.ProfileFile2, p.CombineMode, draw, p.LowerLimit);
    };
    RecomputeReliefTool(tool, n);
}

// Connects both ways in: the property's op leads to re-edit and recompute, the relief command to a
// new run through its hook.
void RegisterLineGradientHooks() {
    RegisterReliefToolEntries(kLineGradientOp, EditLineGradient, RecomputeLineGradient);
    RunLineGradientCommandHook = RunLineGradientCommand;
}

}  // namespace zevo
