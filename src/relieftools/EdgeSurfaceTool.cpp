/*
 * Fills the inside of closed contours with one constant height and, when a profile is in use,
 * stamps it along the contours afterwards. One kernel works on the 16-bit raster and one on the
 * float grid; Compute chooses by FloatReliefMode. Dialog and recompute share one set of steps
 * whose closures work on a single TEdgeSurfaceProperty. The profile reaches the kernels through a
 * work file, so HandProfileOver has to run before Compute.
 */
#include "relieftools/EdgeSurfaceTool.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/FloatReliefWork.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefCommandEntry.h"
#include "reliefmodel/PathReliefKernel.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "relieftools/ContourSpans.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

namespace {

constexpr size_t kNameLength = 255;
constexpr int32_t kPlateauRecords = 4;

// Rounds to raw steps and saturates: 2.5 at ZStep 0.01 gives 250, while 400 would give 40000 and
// becomes 32767. NaN, as from 0 / 0, gives 0, because casting it to int16_t is undefined.
int16_t RawOf(float height, float zStep) {
    const double raw = std::nearbyint(static_cast<double>(height) / zStep);
    if (!(raw == raw)) return 0;
    return static_cast<int16_t>(std::clamp(raw, -32766.0, 32767.0));
}

}  // namespace

// The scan's result can be dropped here because Esc also leaves its mark in CalcErrorCode, which
// ComputeEdgeSurfaceRaw tests before stamping the profile.
void FillEdgeSurfacePlateau(TReliefWork& raster, const std::vector<TVectorRecord>& records, int32_t count,
                            const TWorldRect& box, float height, bool draw) {
    if (count < kPlateauRecords) return;
    const int16_t raw = RawOf(height, raster.Header.ZStep);
    ScanContourSpans(raster, records.data(), count, box, draw, [&](float, int32_t row, int32_t c0, int32_t c1) {
        int16_t* cells = raster.RowTable[static_cast<size_t>(row)];
        // Column c1 belongs to the span, while std::fill wants the end one past it.
        std::fill(cells + c0, cells + c1 + 1, raw);
    });
}

void ComputeEdgeSurfaceRaw(uint8_t profileFlag, uint8_t mode, uint8_t surround, float height, bool draw) {
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (raster.RowTable.empty()) return;
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    // The plateau goes by filled, the profile by count. Once the frame is among the records,
    // pairing turns the fill inside out: a frame from X 0 to 100 and a contour from 40 to 60 give
    // the spans 60 to 100 and 0 to 40, with a hole between.
    int32_t filled = count;
    if (surround == 1) AppendFrameContour(records, box, raster.Header, filled, count);
    FillEdgeSurfacePlateau(raster, records, filled, box, height, draw);
    // The profile has to follow the plateau, which overwrites cells and would wipe out the rim.
    // After Esc the stamping is skipped, but the work is still closed.
    if (profileFlag == 1 && CalcErrorCode == 0 && count > 1)
        StampPathProfileBuffer(records.data(), count, false, false, draw, 0.0f, true, raster);
    CloseReliefWork(raster, snapshotFlag, mode);
}

void ComputeEdgeSurfaceFloat(uint8_t profileFlag, uint8_t mode, uint8_t surround, float height, bool draw) {
    (void)draw;
    std::vector<TVectorRecord> records;
    int32_t count = 0;
    LoadActiveObjects(records, count);
    std::vector<TProfilePoint> points;
    // Without a profile points stays empty, and the stamping further down is skipped.
    if (profileFlag == 1) ReadProfileFile(WorkFilePath(kProfileWorkFile), points);
    auto state = std::make_unique<TStampState>();
    InitStampState(*state);
    OpenFloatReliefWork(state->Raster);
    if (state->Raster.RowTable.empty()) return;
    // Plateau and rim go into the same grid, the one the stamp state owns, so the rim is laid over
    // the finished plateau.
    TFloatRelief& raster = state->Raster;
    TWorldRect box{};
    GetVectorBufferBox(records, count, box);
    int32_t filled = count;
    if (surround == 1) AppendFrameContour(records, box, raster.Header, filled, count);
    if (filled >= kPlateauRecords)
        ScanContourSpansFloat(raster.Header, records.data(), filled, box, [&](float y, int32_t c0, int32_t c1) {
            // The float scan hands over only the Y of the line, so the row is looked up for each
            // span.
            float* row = raster.RowTable[static_cast<size_t>(FloatWorkRowAtY(raster.Header, y))];
            std::fill(row + c0, row + c1 + 1, height);
        });
    // ReliefStatus is 1 after Esc in the fill, which leaves the rim out.
    if (!points.empty() && ReliefStatus == 0 && count > 1) {
        ResampleProfile(points.data(), static_cast<int32_t>(points.size()), state->Table, 1, 1);
        state->Frame = box;
        StampProfilePath(*state, records.data(), count, 1);
    }
    CloseFloatReliefWork(raster, true, mode);
}

// ---- The tool --------------------------------------------------------------------------------------

namespace {

constexpr int16_t kEdgeCombineFlags = 197;

void Compute(const TEdgeSurfaceProperty& p, bool draw) {
    if (FloatReliefMode != 0) {
        ComputeEdgeSurfaceFloat(p.EdgeMode, p.CombineMode, p.AroundContour, p.SurfaceHeight, draw);
        // Lets callers find the outcome of either kernel in CalcErrorCode.
        CalcErrorCode = ReliefStatus;
    } else {
        ComputeEdgeSurfaceRaw(p.EdgeMode, p.CombineMode, p.AroundContour, p.SurfaceHeight, draw);
    }
}

// The profile of the compute into "SPVERL.TMP", or that file emptied.
void HandProfileOver(const TEdgeSurfaceProperty& p) {
    // The name must be longer than four characters, that is, more than a bare ".PLI". Emptying the
    // work file otherwise keeps the profile of an earlier run out of this one.
    if (p.EdgeMode == 1 && p.ProfileFile.size() > 4 && FileExistsPlain(p.ProfileFile))
        CopyProfileToWorkFile(p.ProfileFile);
    else
        CreateEmptyFile(WorkFilePath(kProfileWorkFile));
}

void ResolveProfile(std::string& name) {
    // An extension without a name counts as no profile; resolving it would treat it as a real file
    // name.
    if (name == ".PLI") name.clear();
    else if (!name.empty()) ResolveProjectFile(name, kNameLength);
}

// The closures and tool.Mode refer to p and preview, so both must outlive the returned steps.
// SetDefaults assigns into p in place, which keeps the Mode pointer valid.
TReliefToolSteps EdgeSurfaceSteps(TEdgeSurfaceProperty& p, TScreenRect& preview) {
    TReliefToolSteps tool;
    tool.Name = "RunEdgeSurfaceTool";
    tool.CombineFlags = kEdgeCombineFlags;
    tool.AcceptPicture = "RelRand";
    tool.Mode = &p.CombineMode;
    tool.JoinBeforeCompute = true;
    tool.SeparateContoursForRecompute = false;
    tool.SetDefaults = [&p] {
        p = TEdgeSurfaceProperty{};
        p.SurfaceHeight = 1.0f;
        p.EdgeMode = 0;
    };
    tool.ReadProperty = [&p](int32_t n) { ReadToolProperty(n, p); };
    tool.Resolve = [&p] { ResolveProfile(p.ProfileFile); };
    tool.OpenDialog = [&] {
        preview = ReliefToolPreviewBox();
        DrawToolProfilePreview(p.ProfileFile, preview);
    };
    tool.CloseDialog = [&] { preview = TScreenRect{}; };
    tool.FillItems = [&p](TChoiceMenu& menu) {
        menu.Title = GetMessageText(kMsgEdgeSurfaceTitle, -39);
        menu.Items[0] = GetMessageText(1951, -39);
        menu.ItemPictures[0] = "OEFFNEN";
        menu.Items[1] = GetMessageText(1954, -39) + ":" + FormatNumber(0, 3, p.SurfaceHeight);
        menu.ItemPictures[1] = "RelFlHoehe";
        menu.Items[2] = GetMessageText(p.EdgeMode == 1 ? 1956 : 1957, -39);
        menu.ItemPictures[2] = "RelRand";
        menu.ItemStates[2] = p.EdgeMode == 1 ? 1 : 2;
        std::string yesNo;
        GetYesNoText(p.AroundContour == 1 ? 1 : 0, yesNo);
        menu.Items[3] = GetMessageText(2752, -39) + ":" + yesNo;
        menu.ItemPictures[3] = "_UmKontur";
    };
    tool.ActOnItem = [&](int16_t item) {
        // Items count from 1 here but from 0 in FillItems, so case 3 switches what Items[2] shows.
        switch (item) {
            case 1:
                ChooseToolProfile(p.ProfileFile, kNameLength, preview, 1);
                DrawToolProfilePreview(p.ProfileFile, preview);
                break;
            case 2: EnterToolHeight(GetMessageText(1954, -39), p.SurfaceHeight, 6, false); break;
            case 3: p.EdgeMode = p.EdgeMode == 1 ? 0 : 1; break;
            case 4: p.AroundContour = p.AroundContour == 1 ? 0 : 1; break;
            default: break;
        }
    };
    tool.CheckAccept = [&p] {
        // A rim needs a profile, so without one the flag is switched off and the input is still
        // accepted.
        if (p.ProfileFile.empty()) p.EdgeMode = 0;
        return true;
    };
    tool.Prepare = [&p] { HandProfileOver(p); };
    // Reports ready even when the profile file is gone; the kernel then finds an emptied work
    // file.
    tool.InputsReady = [&p] {
        HandProfileOver(p);
        return true;
    };
    // The draw argument is ignored, so this tool computes without drawing its spans.
    tool.Compute = [&p](bool) { Compute(p, false); };
    tool.WriteProperty = [&p] {
        // Done just before storing, after the compute steps have used the name to find the file.
        ProjectRelativePli(p.ProfileFile, kNameLength);
        WriteToolProperty(WorkFilePath(kActiveObjectsFile), p);
    };
    return tool;
}

void EditEdgeSurface() { RunEdgeSurfaceTool(0); }

}  // namespace

void RunEdgeSurfaceTool(uint16_t runFlag) {
    // Both locals must stay alive until RunReliefTool returns, since the steps point to them.
    TEdgeSurfaceProperty p;
    TScreenRect preview;
    RunReliefTool(EdgeSurfaceSteps(p, preview), runFlag);
}

void RecomputeEdgeSurface(int32_t n) {
    TEdgeSurfaceProperty p;
    TScreenRect preview;
    RecomputeReliefTool(EdgeSurfaceSteps(p, preview), n);
}

void RegisterEdgeSurfaceHooks() {
    RegisterReliefToolEntries(kEdgeSurfaceOp, EditEdgeSurface, RecomputeEdgeSurface);
    RunEdgeSurfaceToolHook = [] { RunEdgeSurfaceTool(1); };
}

}  // namespace zevo
