/*
 * Shapes the inside of closed contours like a cylinder: a cell's height is read from a profile at
 * its distance from an axis, with the lower limit added. The dialog gathers profile, axis, limit
 * and combine mode in a TContourCylinderProperty, and a recompute reads them back from the stored
 * property. Both ways first copy the profile into a work file, from which ApplyContourCylinder
 * reads it. That method then loads the active objects, resamples the profile into a height table,
 * scans the contours in the float or the 16-bit relief and merges the result by the combine mode.
 */
#include "reliefpatterns/ContourCylinderTool.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/ActiveObjectsLoading.h"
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
#include "relieftools/LineReliefTool.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"

namespace zevo {

namespace {

constexpr size_t kNameLength = 255;
// Profile heights up to this value count as no height, and their cells stay untouched.
constexpr float kLowestHeight = 0.0005f;

std::string Active() { return WorkFilePath(kActiveObjectsFile); }

}  // namespace

// Packs the axis into a ridge line, with both ends as op 10 point records, so that the distance
// rule of the line relief tool is used here as well.
double AxisDistance(const TCylinderAxis& axis, double x, double y) {
    const TRidgeLine line{TVectorRecord2D{10, axis.X1, axis.Y1}, TVectorRecord2D{10, axis.X2, axis.Y2}};
    return RidgeDistance(line, x, y);
}

// False means the cell is to be left alone, not that an error occurred. The test looks at the
// profile height before the caller adds the lower limit, so with a limit of 2 a cell of profile
// height 0 is not raised to 2.
bool CylinderHeight(const TProfileTable& t, double d, float& height) {
    // An empty table, as ApplyContourCylinder leaves it when the profile has no points, raises
    // nothing and never reaches the division by Step.
    if (!(t.Length > 0) || !(t.Step > 0)) return false;
    // Beyond the profile its end height carries on, so a profile ending above zero fills the
    // contour out to its edge.
    if (d >= t.Length) {
        height = t.EndHeight;
    } else {
        // Takes the nearest table entry without interpolating: with a Step of 0.01 a distance of
        // 0.537 reads entry 54. The clamp keeps a rounded index inside the table.
        const double index = std::nearbyint(d / t.Step);
        height = t.Heights[static_cast<size_t>(std::clamp(index, 0.0, static_cast<double>(kProfileHeights - 1)))];
    }
    return height > kLowestHeight;
}

// Each cell of a span is turned from its column number into a world x, while y is the same for the
// whole span. RaiseCellTo is given the column but no row, so it belongs inside this callback,
// while the scan is on that row.
bool ComputeContourCylinder(TReliefWork& raster, const std::vector<TVectorRecord>& records, int32_t count,
                            const TWorldRect& box, const TCylinderAxis& axis, const TProfileTable& table, float lower,
                            bool draw) {
    const TReliefHeader& h = raster.Header;
    return ScanContourSpans(raster, records.data(), count, box, draw, [&](float y, int32_t, int32_t c0, int32_t c1) {
        for (int32_t c = c0; c <= c1; ++c) {
            float p = 0;
            if (CylinderHeight(table, AxisDistance(axis, static_cast<double>(c) * h.CellSizeX + h.OriginX, y), p))
                RaiseCellTo(p + lower, c, h.ZStep);
        }
    });
}

// The float counterpart finds the row itself from y and writes the cells directly. It has no
// drawing.
bool ComputeContourCylinderFloat(TFloatRelief& raster, const std::vector<TVectorRecord>& records, int32_t count,
                                 const TWorldRect& box, const TCylinderAxis& axis, const TProfileTable& table,
                                 float lower) {
    const TReliefHeader& h = raster.Header;
    if (raster.RowTable.empty()) return true;
    return ScanContourSpansFloat(h, records.data(), count, box, [&](float y, int32_t c0, int32_t c1) {
        float* row = raster.RowTable[static_cast<size_t>(FloatWorkRowAtY(h, y))];
        for (int32_t c = c0; c <= c1; ++c) {
            float p = 0;
            if (!CylinderHeight(table, AxisDistance(axis, static_cast<double>(c) * h.CellSizeX + h.OriginX, y), p))
                continue;
            const float v = p + lower;
            // Only a higher value replaces a cell, so where spans overlap the result does not
            // depend on their order: a cell at 1.2 stays there when 0.9 comes along.
            if (v > row[c]) row[c] = v;
        }
    });
}

// Expects the profile already in the work file, so PrepareProfile has to succeed first. draw has
// an effect on the 16-bit relief only.
void ApplyContourCylinder(const TCylinderAxis& axis, uint8_t mode, bool draw, float lower) {
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    std::vector<TProfilePoint> points;
    ReadProfileFile(WorkFilePath(kProfileWorkFile), points);
    auto table = std::make_unique<TProfileTable>();
    *table = TProfileTable{};
    // Without points the table stays zeroed and CylinderHeight then refuses each cell.
    if (!points.empty()) ResampleProfile(points.data(), static_cast<int32_t>(points.size()), *table, 1, 1);
    if (FloatReliefMode != 0) {
        TFloatReliefWork raster;
        OpenFloatReliefWork(raster);
        if (raster.RowTable.empty()) {
            // The float relief reports in ReliefStatus; copying it lets callers look at
            // CalcErrorCode for both relief kinds.
            CalcErrorCode = ReliefStatus;
            return;
        }
        ComputeContourCylinderFloat(raster, records, count, box, axis, *table, lower);
        // Copied before closing, so that the status seen by the caller is the one left by the
        // scan.
        CalcErrorCode = ReliefStatus;
        CloseFloatReliefWork(raster, true, mode);
        return;
    }
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (raster.RowTable.empty()) return;
    ComputeContourCylinder(raster, records, count, box, axis, *table, lower, draw);
    CloseReliefWork(raster, snapshotFlag, mode);
}

// ---- The tool --------------------------------------------------------------------------------------

namespace {

constexpr int16_t kCylinderCombineFlags = 5;
constexpr uint16_t kAxisColour = 12;

TCylinderAxis AxisOf(const TContourCylinderProperty& p) {
    return TCylinderAxis{p.LineStartX, p.LineStartY, p.LineEndX, p.LineEndY};
}

void SetAxis(TContourCylinderProperty& p, const TCylinderAxis& a) {
    p.LineStartX = a.X1, p.LineStartY = a.Y1, p.LineEndX = a.X2, p.LineEndY = a.Y2;
}

void DrawCylinderAxis(const TCylinderAxis& a) {
    SetDrawMode(platform::R2_COPYPEN, kAxisColour);
    // An axis whose ends coincide has no line to show, so a marker stands for it.
    if (a.X1 == a.X2 && a.Y1 == a.Y2) {
        DrawMarker(3, a.X1, a.Y1);
        return;
    }
    MoveToWorld(a.X1, a.Y1);
    LineToWorld(a.X2, a.Y2);
}

// The profile file copied over "SPVERL.TMP"; false when it does not exist.
bool PrepareProfile(const std::string& profile) {
    if (profile.empty() || !FileExistsPlain(profile)) return false;
    // ApplyContourCylinder has no profile argument; this copy is how the chosen profile reaches
    // it.
    CopyProfileToWorkFile(profile);
    return true;
}

// The registered entries take no arguments, so these two wrappers supply the flag: 0 edits, 1
// starts a new application.
void EditContourCylinder() { RunContourCylinderTool(0); }
void RunContourCylinderCommand() { RunContourCylinderTool(1); }

}  // namespace

// Only the low byte of the flag counts, and a value other than 0 there means a new application.
// Once the start has succeeded, each path ends in EndReliefToolRun, also after wrong objects or a
// cancelled dialog.
void RunContourCylinderTool(uint16_t runFlag) {
    const bool isNew = (runFlag & 0xFF) != 0;
    if (isNew && !StartReliefToolRun()) return;
    TContourCylinderProperty p;
    int32_t n = 0;
    bool accepted = false;
    // n receives the position of a stored property; a value above 0 is needed for editing.
    // Otherwise the defaults are used, even when the flag asks for editing.
    if (FindObjectProperty(Active(), 0, n) != kObjectsClosed) {
        ShowError(GetMessageText(kMsgWrongObjectKinds, -39));
    } else {
        bool axisSet = false;
        if (!isNew && n > 0) {
            ReadToolProperty(n, p);
            ResolveProjectFile(p.ProfileFile, kNameLength);
            DrawCylinderAxis(AxisOf(p));
            axisSet = true;
        } else {
            p.CombineMode = 4;
            ZeroFirstActiveZ();
        }
        TScreenRect preview;
        // Lets CheckAccept close the dialog without a result: it returns true to end it, and this
        // flag then turns the acceptance into a cancel.
        bool cancelled = false;
        TReliefToolSteps tool;
        tool.CombineFlags = kCylinderCombineFlags;
        tool.AcceptPicture = "RelKontZyl";
        tool.Mode = &p.CombineMode;
        tool.OpenDialog = [&] {
            preview = ReliefToolPreviewBox();
            DrawToolProfilePreview(p.ProfileFile, preview);
        };
        tool.CloseDialog = [&] { preview = TScreenRect{}; };
        tool.FillItems = [&](TChoiceMenu& menu) {
            menu.Title = GetMessageText(kMsgCylinderTitle, -39);
            menu.Items[0] = GetMessageText(1951, -39);
            menu.ItemPictures[0] = "OEFFNEN";
            menu.Items[1] = GetMessageText(1969, -39) + " " + FormatNumber(0, 3, p.LowerLimit);
            menu.ItemPictures[1] = "GrenzeUnten";
            menu.Items[2] = GetMessageText(kMsgCylinderAxis, -39) + " " + (axisSet ? "+" : "-");
            menu.ItemPictures[2] = "Linie";
            menu.Items[3] = GetMessageText(kMsgCylinderAxisEdge, -39);
            menu.ItemPictures[3] = "MarkPos";
        };
        tool.ActOnItem = [&](int16_t item) {
            switch (item) {
                case 1:
                    ChooseToolProfile(p.ProfileFile, kNameLength, preview, 1);
                    DrawToolProfilePreview(p.ProfileFile, preview);
                    break;
                case 2: EnterToolHeight(GetMessageText(1969, -39), p.LowerLimit, 6, false); break;
                case 3: {
                    TRidgeLine line;
                    PickRidgeLine(line);
                    // Op 0 means no line was picked; the previous axis then stays in force.
                    if (line.P1.Op == 0) break;
                    SetAxis(p, TCylinderAxis{line.P1.X, line.P1.Y, line.P2.X, line.P2.Y});
                    DrawCylinderAxis(AxisOf(p));
                    axisSet = true;
                    break;
                }
                case 4: {
                    TVectorRecord2D click{};
                    InputPoint(GetMessageText(32, -39), click);
                    // An aborted input or a click without the left button is dropped. A point
                    // entered with no button down is accepted.
                    if (click.Op == 0 || (MouseButtons != 0 && (MouseButtons & kMouseLeft) == 0)) break;
                    int32_t index = -1;
                    FindNearestInFile(Active(), click, index, 0);
                    const std::vector<TVectorRecord> r = LoadVectorRecords(Active());
                    // The chosen edge runs from the record before the found one to the found one,
                    // so index 5 gives records 4 and 5. Index 0 has no predecessor and leaves the
                    // axis unchanged.
                    if (index < 1 || index >= static_cast<int32_t>(r.size())) break;
                    const auto k = static_cast<size_t>(index);
                    SetAxis(p, TCylinderAxis{r[k - 1].X, r[k - 1].Y, r[k].X, r[k].Y});
                    DrawCylinderAxis(AxisOf(p));
                    axisSet = true;
                    break;
                }
                default: break;
            }
        };
        tool.CheckAccept = [&] {
            if (p.ProfileFile.empty()) {
                ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
                return false;
            }
            // Tests the coordinates, not axisSet, so a picked axis of zero length is caught too.
            // Answering yes gives up the run, answering no returns to the dialog.
            if (p.LineStartX == p.LineEndX && p.LineStartY == p.LineEndY) {
                const std::string question = GetMessageText(58, -39) + "\r\n " + GetMessageText(kMsgCylinderAxis, -39) +
                                             "\r\n" + GetMessageText(29, -39) + "?";
                if (!AskYesNo(question)) return false;
                cancelled = true;
            }
            return true;
        };
        accepted = RunReliefToolDialog(tool, isNew) && !cancelled;
        if (accepted) {
            DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
            // Only a new application computes here; an edited one just stores its changed property
            // at this point.
            if (isNew) {
                // Has to come before the computation, which loads the same file again.
                ConvertPenUpMoves(Active(), 1);
                // With the inactive bit set the property is stored but the relief is not touched.
                if ((p.CombineMode & kCombineInactive) == 0 && PrepareProfile(p.ProfileFile)) {
                    ApplyContourCylinder(AxisOf(p), p.CombineMode, true, p.LowerLimit);
                    RedrawView("", 7);
                }
            }
            // Done after the computation, since PrepareProfile needs the resolved path; the stored
            // form is resolved again by ResolveProjectFile when it is read.
            ProjectRelativePli(p.ProfileFile, kNameLength);
            WriteToolProperty(Active(), p);
        }
    }
    EndReliefToolRun(isNew, accepted);
}

// Fills in just the steps a recompute needs. They share p: ReadProperty loads it, Resolve makes
// the profile path usable and Compute applies it. If the profile file is gone, Compute leaves the
// relief as it is.
void RecomputeContourCylinder(int32_t n) {
    TContourCylinderProperty p;
    TReliefToolSteps tool;
    tool.Mode = &p.CombineMode;
    tool.SeparateContoursForRecompute = false;
    tool.ReadProperty = [&p](int32_t k) { ReadToolProperty(k, p); };
    tool.Resolve = [&p] { ResolveProjectFile(p.ProfileFile, kNameLength); };
    tool.Compute = [&p](bool draw) {
        if (PrepareProfile(p.ProfileFile)) ApplyContourCylinder(AxisOf(p), p.CombineMode, draw, p.LowerLimit);
    };
    RecomputeReliefTool(tool, n);
}

// Editing and recomputing are registered under the op, while a new application starts through the
// command hook.
void RegisterContourCylinderHooks() {
    RegisterReliefToolEntries(kContourCylinderOp, EditContourCylinder, RecomputeContourCylinder);
    RunContourCylinderCommandHook = RunContourCylinderCommand;
}

}  // namespace zevo
