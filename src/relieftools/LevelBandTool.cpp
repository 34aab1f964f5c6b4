/*
 * Smooths the relief under the active objects and merges the result by a combination mode, either
 * along paths, inside contours or in bands offset from them. A dialog run and a recompute from the
 * function list both end in ComputeLevelBand, which first separates the floating-point relief from
 * the 16-bit one and then picks a route by surface mode and band distance. The 16-bit routes share
 * one pattern: open a work raster, fill it, smooth it if no error came up, close it with the merge
 * mode. They hand errors on through the global CalcErrorCode and take their objects from the
 * active objects file, which therefore holds the offset contours while a band is computed.
 */
#include "relieftools/LevelBandTool.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefMemory.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefGapFill.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ContourDistanceRelief.h"
#include "reliefmodel/MaskSmoothing.h"
#include "reliefmodel/PathReliefKernel.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "relieftools/ProfileSweepTool.h"
#include "toolpath/OffsetWrappers.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/ErrorReporter.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

// Combination items from item 6, without multiply and "AND (Clr)".
constexpr int16_t kLevelCombineFlags = 6;
constexpr int16_t kEntryRow = 6;
// Z step of a mask raster: raw values are thousandths of a mm.
constexpr float kMaskZStep = 0.001f;
constexpr int16_t kOffsetPen = 12;
constexpr const char* kRightBandFile = "VekAR4.TMP";
constexpr const char* kLeftBandFile = "VekAR3.TMP";

std::string Active() { return WorkFilePath(kActiveObjectsFile); }

// Opens a 16-bit work raster whose raw values are thousandths of a mm.
void OpenMaskRaster(TReliefWork& mask, int32_t& snapshotFlag) {
    // The step is changed only after opening, because the opened raster brings its own header.
    // With 0.001 a mask height of 1.0 is the raw value 1000, whatever the relief's step is.
    // CloseMaskRaster has to undo this before the merge.
    OpenReliefWork(mask, snapshotFlag);
    mask.Header.ZStep = kMaskZStep;
}

// The relief working file's rows, lowest row first; empty when it could not be read.
std::vector<int16_t> LoadReliefFlipped() {
    TMemoryRelief relief;
    LoadReliefRowsFlipped(WorkFilePath(kReliefWorkFile), relief);
    // Raw is a member of a local object, so without std::move the return would copy all rows.
    return std::move(relief.Raw);
}

// Closes a mask raster: its merge uses the relief's own Z step.
void CloseMaskRaster(TReliefWork& mask, int32_t snapshotFlag, uint8_t mode) {
    // The step is read from the current relief here rather than remembered at opening. If the mask
    // step stayed in the header, the merge would take the smoothed raw values for thousandths of a
    // mm.
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    mask.Header.ZStep = h.ZStep;
    CloseReliefWork(mask, snapshotFlag, mode);
}

// The band profile along paths in "SPVERL.TMP", distances times smoothing.
void WriteBandProfile(float bandDistance, float smoothing) {
    std::vector<TVectorRecord> records;
    // Up to kNoBandDistance profile 128 is taken without a ratio. Above it profile 129 gets the
    // band as a share of the smoothing width: band 0.5 with smoothing 2 gives 0.25, and band 3
    // with smoothing 2 is first cut to 2 and gives 1. The share therefore does not exceed 1, and a
    // smoothing of 0 is kept out of the division.
    if (bandDistance <= kNoBandDistance) {
        GenerateProfile(128, records, 1.0f, 0.0f);
    } else {
        bandDistance = std::min(bandDistance, smoothing);
        GenerateProfile(129, records, 1.0f, smoothing > 0 ? bandDistance / smoothing : 0.0f);
    }
    // The profile is generated independently of the real width and stretched here: with smoothing
    // 2 a point at X 0.5 moves to X 1.0. Only X is scaled, so the mask heights stay as generated.
    for (TVectorRecord& r : records) r.X *= smoothing;
    TFileVar f;
    AssignFile(f, WorkFilePath(kProfileWorkFile));
    RewriteWithStatus(f, sizeof(TVectorRecord));
    if (!f.IsOpen()) return;
    int32_t written = 0;
    if (!records.empty()) BlockWriteWithStatus(f, records.data(), static_cast<int32_t>(records.size()), written);
    CloseWithStatus(f);
}

// The mask is stamped first and the relief loaded afterwards, still without this result, since the
// merge only comes with the closing. SmoothByMaskRaw then turns the mask raster into the heights
// to merge. After an error in the stamping the smoothing is left out, but the raster is still
// closed; only a raster without rows returns early.
void ComputeLevelBandPath(uint8_t kind, uint8_t mode, bool draw, float bandDistance, float level, float smoothing) {
    TReliefWork mask;
    int32_t snapshotFlag = 0;
    OpenMaskRaster(mask, snapshotFlag);
    if (mask.RowTable.empty()) return;
    WriteBandProfile(bandDistance, smoothing);
    StampPathProfileFile(Active(), true, draw, false, 0.0f, mask);
    if (CalcErrorCode == 0) {
        const std::vector<int16_t> relief = LoadReliefFlipped();
        SmoothByMaskRaw(relief, mask, kind, smoothing, level, draw);
    }
    CloseMaskRaster(mask, snapshotFlag, mode);
}

// Needs no mask: the raster receives the relief heights themselves inside the contours and is
// smoothed in place. For that reason it is opened and closed with the relief's own Z step and not
// through the mask helpers.
void ComputeLevelBandArea(uint8_t kind, uint8_t mode, uint8_t spareByte, bool draw, float level, float smoothing) {
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (raster.RowTable.empty()) return;
    CopyReliefInsideContoursRaw(raster, spareByte, draw);
    if (CalcErrorCode == 0) SmoothRasterRaw(raster, kind, draw, level, smoothing);
    CloseReliefWork(raster, snapshotFlag, mode);
}

// Differs from the path variant in how the mask arises: a profile table reaching up to
// bandDistance is swept from the contours, instead of a profile file being stamped along them.
void ComputeLevelBandRamp(uint8_t kind, uint8_t mode, uint8_t spareByte, bool draw, float bandDistance, float level,
                          float smoothing) {
    auto table = std::make_unique<TProfileTable>();
    GenerateProfileTable(1, *table, 1.0f, 0.0f, bandDistance, 1.0f);
    TReliefWork mask;
    int32_t snapshotFlag = 0;
    OpenMaskRaster(mask, snapshotFlag);
    if (mask.RowTable.empty()) return;
    ComputeProfileSweepRaster(draw, 3, kSweepMirror, *table, mask, spareByte, 0.0f);
    // Rows are filled before columns, and both before SmoothByMaskRaw, which would otherwise work
    // with the holes the sweep left in the mask.
    FillRowGapsRaw(mask, 3);
    FillColumnGapsRaw(mask, 3);
    if (CalcErrorCode == 0) {
        const std::vector<int16_t> relief = LoadReliefFlipped();
        SmoothByMaskRaw(relief, mask, kind, smoothing, level, draw);
    }
    CloseMaskRaster(mask, snapshotFlag, mode);
}

}  // namespace

// ---- Names and steps of the dialog -----------------------------------------------------------------

std::string SurfaceModeName(uint8_t mode) {
    switch (mode) {
        case 0: return GetMessageText(5418, -39);
        case 2: return GetMessageText(5419, -39);
        case 3: return GetMessageText(5420, -39);
        case 4: return GetMessageText(5421, -39);
        case 5: return GetMessageText(5422, -39);
        default: return GetMessageText(1934, -39);
    }
}

// Kind 7 has the same text and picture as kind 4 in the dialog, so it moves on to 5 just as 4
// does. Kind 5 and values outside the cycle start again at 0.
uint8_t NextLevelProfileKind(uint8_t kind) {
    switch (kind) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 4;
        case 4: return 5;
        case 7: return 5;
        default: return 0;
    }
}

// Modes 2, 4 and 5 are not reached by stepping, yet a stored property may carry them:
// SurfaceModeName and ComputeLevelBand still handle them, and one step leads from them to 0.
uint8_t NextSurfaceMode(uint8_t mode, int kinds) {
    if (kinds == kObjectsPoints || kinds == kObjectsOpen) return 0;
    if (mode == 0) return 1;
    if (mode == 1) return 3;
    return 0;
}

// ---- The computation -------------------------------------------------------------------------------

bool OffsetBandContours(uint8_t surfaceMode, float smoothing) {
    if (surfaceMode < 2 || surfaceMode > 5) return true;
    TSpecialCuttingParams params{};
    ReadParamSection(kSpecialCuttingSection, &params, sizeof params);
    const std::string right = WorkFilePath(kRightBandFile);
    const std::string left = WorkFilePath(kLeftBandFile);
    // Cleared so that an error left from an earlier step is not taken for a failed offset.
    CalcErrorCode = 0;
    OffsetSide(params) = surfaceMode == 5 ? 1 : 0;
    OffsetContourFile(Active(), right, kOffsetPen, smoothing, params);
    if (CalcErrorCode != 0) return false;
    // Mode 3 needs both sides. Both offsets are computed from the untouched contours into files of
    // their own, and the active file is overwritten only when both have succeeded. Replacing it
    // after the first would make the second an offset of the offset, and a failure would lose the
    // contours.
    if (surfaceMode == 3) {
        OffsetSide(params) = 1;
        OffsetContourFile(Active(), left, kOffsetPen, smoothing, params);
        if (CalcErrorCode != 0) return false;
        CopyFileBytes(right, Active(), false);
        CopyFileBytes(left, Active(), true);
    } else {
        CopyFileBytes(right, Active(), false);
    }
    return true;
}

void ComputeLevelBand(uint8_t profileKind, uint8_t combineMode, uint8_t spareByte, bool draw, uint8_t surfaceMode,
                      float bandDistance, float levelHeight, float smoothing) {
    CalcErrorCode = 0;
    // The floating-point relief has its own smoothing routines, which work on the loaded records
    // and report through ReliefStatus. It is copied to CalcErrorCode so that callers look in one
    // place for both kinds of relief.
    if (FloatReliefMode != 0) {
        std::vector<TVectorRecord> records;
        TWorldRect box{};
        int32_t count = 0;
        LoadActiveObjectsBox(records, box, count);
        if (surfaceMode == 0)
            SmoothAlongPaths(records, count, smoothing, levelHeight, profileKind, bandDistance, combineMode, draw);
        else if (bandDistance <= kNoBandDistance)
            SmoothReliefInsideContours(records, count, smoothing, levelHeight, profileKind, combineMode, spareByte,
                                       box, draw);
        else
            SmoothInsideContoursSoftEdge(records, count, smoothing, levelHeight, profileKind, bandDistance,
                                         combineMode, spareByte, box, draw);
        CalcErrorCode = ReliefStatus;
        return;
    }
    if (surfaceMode == 0) {
        ComputeLevelBandPath(profileKind, combineMode, draw, bandDistance, levelHeight, smoothing);
        return;
    }
    const bool band = surfaceMode >= 2 && surfaceMode <= 5;
    // The selection is put aside because the offsets take its place in the active file. It must be
    // back before returning: RunLevelBandTool stores the property with the contours of that file
    // afterwards, and with offsets left there the next recompute would offset them once more.
    const std::string kept = WorkFilePath(kSecondRingFile);
    if (band) {
        CopyFileBytes(Active(), kept, false);
        if (!OffsetBandContours(surfaceMode, smoothing)) {
            // The offset failed: its error is shown, nothing is merged, the selection returns.
            ReportCalcError();
            CopyFileBytes(kept, Active(), false);
            return;
        }
    }
    if (bandDistance <= kNoBandDistance)
        ComputeLevelBandArea(profileKind, combineMode, spareByte, draw, levelHeight, smoothing);
    else
        ComputeLevelBandRamp(profileKind, combineMode, spareByte, draw, bandDistance, levelHeight, smoothing);
    if (band) CopyFileBytes(kept, Active(), false);
}

// ---- The tool --------------------------------------------------------------------------------------

namespace {

// The steps hold references to p and kinds and a pointer to p.CombineMode. Both variables must
// outlive the returned object, and values the caller assigns after this call are still seen.
TReliefToolSteps LevelBandSteps(TLevelBandProperty& p, int& kinds) {
    TReliefToolSteps tool;
    tool.Name = "RunLevelBandTool";
    tool.CombineFlags = kLevelCombineFlags;
    tool.AcceptPicture = "BAHNGLAE";
    tool.Mode = &p.CombineMode;
    tool.FillItems = [&p](TChoiceMenu& menu) {
        menu.Title = GetMessageText(kMsgLevelBandTitle, -29);
        menu.Items[0] = GetMessageText(kMsgLevelHeight, -39) + " " + FormatNumber(0, 3, p.LevelHeight);
        menu.ItemPictures[0] = "RelLLevel";
        int16_t kindText = 2572;
        const char* kindPicture = "RelLCUBIC";
        switch (p.ProfileKind) {
            case 0: kindText = 101, kindPicture = "RelSprung"; break;
            case 1: kindText = 2570, kindPicture = "RelLLin"; break;
            case 2: kindText = 3105, kindPicture = "_RELLRADIUS"; break;
            case 4:
            case 7: kindText = 2571, kindPicture = "RelLParab"; break;
            default: break;
        }
        menu.Items[1] = GetMessageText(kindText, p.ProfileKind == 0 ? 5 : 29);
        menu.ItemPictures[1] = kindPicture;
        menu.Items[2] = GetMessageText(kMsgLevelSmoothing, -39) + " " + FormatNumber(0, 3, p.Smoothing);
        menu.ItemPictures[2] = "GlattLinie";
        menu.Items[3] = GetMessageText(kMsgBandDistance, -39) + " " + FormatNumber(0, 3, p.BandDistance);
        menu.ItemPictures[3] = "RelLLin";
        menu.Items[4] = SurfaceModeName(p.SurfaceMode);
        menu.ItemPictures[4] = p.SurfaceMode == 0 ? "RelLLin" : "RichtFlaech";
    };
    // Items count from 1 here but from 0 in FillItems, so case 1 belongs to Items[0].
    tool.ActOnItem = [&p, &kinds](int16_t item) {
        uint8_t exitCode = 0;
        switch (item) {
            case 1:
                InputValueStepped(GetMessageText(kMsgLevelHeight, -39), kEntryRow, p.LevelHeight, 0, 10, 0.1f,
                                  exitCode);
                break;
            case 2: p.ProfileKind = NextLevelProfileKind(p.ProfileKind); break;
            case 3:
                // The lower limit keeps Smoothing above 0; WriteBandProfile multiplies X by it,
                // and 0 would collapse the profile onto a single X.
                InputValueStepped(GetMessageText(kMsgLevelSmoothing, -39), kEntryRow, p.Smoothing, 0.01f, 100, 0.1f,
                                  exitCode);
                break;
            case 4:
                InputValueStepped(GetMessageText(kMsgBandDistance, -39), kEntryRow, p.BandDistance, 0, 100, 0.1f,
                                  exitCode);
                break;
            case 5: p.SurfaceMode = NextSurfaceMode(p.SurfaceMode, kinds); break;
            default: break;
        }
    };
    tool.Compute = [&p](bool draw) {
        ComputeLevelBand(p.ProfileKind, p.CombineMode, p.SpareByte, draw, p.SurfaceMode, p.BandDistance,
                         p.LevelHeight, p.Smoothing);
    };
    return tool;
}

void EditLevelBand() { RunLevelBandTool(0); }
void RunLevelBandCommand() { RunLevelBandTool(1); }

}  // namespace

void RunLevelBandTool(uint16_t newApplication) {
    // Only the low byte counts, so 0x0100 would be a re-edit.
    const bool isNew = (newApplication & 0xFF) != 0;
    if (isNew && !StartReliefToolRun()) return;
    TLevelBandProperty p;
    int kinds = 0;
    TReliefToolSteps tool = LevelBandSteps(p, kinds);
    int32_t n = 0;
    kinds = FindObjectProperty(Active(), 0, n);
    bool accepted = false;
    if (kinds == 0) {
        ShowError(GetMessageText(kMsgWrongObjectKinds, -39));
    } else {
        if (!isNew && n > 0) ReadToolProperty(n, p);
        if (isNew) {
            // Points together with closed contours also start along the paths, but there the
            // dialog can still switch to areas, since NextSurfaceMode holds 0 only for points
            // alone or open contours alone.
            if (kinds == kObjectsPoints || kinds == kObjectsPoints + kObjectsClosed || kinds == kObjectsOpen)
                p.SurfaceMode = 0;
            ZeroFirstActiveZ();
        }
        accepted = RunReliefToolDialog(tool, isNew);
        if (accepted && isNew) {
            DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
            // An inactive function changes nothing in the relief, but its property is still
            // written below. A re-edit does not compute here either; it only stores the new
            // values.
            if ((p.CombineMode & kCombineInactive) == 0) tool.Compute(true);
            ConvertPenUpMoves(Active(), 1);
            RedrawView("", 7);
        }
        if (accepted) WriteToolProperty(Active(), p);
    }
    EndReliefToolRun(isNew, accepted);
}

// Unlike RecomputeLine3D this tries no stored snapshot: the smoothed heights depend on the relief
// beneath, which functions earlier in the list may have changed.
void RecomputeLevelBand(int32_t n) {
    TLevelBandProperty p;
    ReadToolProperty(n, p);
    if (p.CombineMode & kCombineInactive) return;
    ComputeLevelBand(p.ProfileKind, p.CombineMode, p.SpareByte, false, p.SurfaceMode, p.BandDistance, p.LevelHeight,
                     p.Smoothing);
}

void RegisterLevelBandHooks() {
    RegisterReliefToolEntries(kLevelBandOp, EditLevelBand, RecomputeLevelBand);
    RunLevelBandCommandHook = RunLevelBandCommand;
}

}  // namespace zevo
