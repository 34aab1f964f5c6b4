/*
 * Carries a profile curve along the selected paths and merges the result into the relief.
 * RunPathReliefTool edits a TPathReliefProperty in a menu loop, and RecomputePathRelief replays a
 * stored one without the dialog; both compute through ApplyPathToolFile, which hands over to
 * ApplyFloat or ApplyRaw by FloatReliefMode. Those two choose their kernel alike, first by path
 * mode, then by the number of records. The active objects file is the input they all share, so it
 * must be filled before a computation and may be cleared only after the property has been written
 * and the objects appended.
 */
#include "relieftools/PathReliefTool.h"

#include <cmath>
#include <memory>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PathReliefKernel.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "relieftools/ContourReliefTool.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

// Handed to the helpers that may rewrite a profile name, so one limit holds while it is resolved,
// chosen and stored.
constexpr size_t kProfileNameLength = 255;
// The colours of the objects after an application and after a cancel.
constexpr uint16_t kAppliedColour = 13;
constexpr uint16_t kCancelledColour = 11;
// Marks the paths while the dialog of a new application is open; the two colours above replace it
// at the end.
constexpr uint16_t kActiveColour = 12;
// A profile file "of fewer than 2 bytes" counts as missing.
constexpr int32_t kProfileMinBytes = 2;

std::string Msg(int16_t n, int16_t length) { return GetMessageText(n, length); }

// A profile file that may be read: a regular file of at least 2 bytes (a pipe or a
// device named in a property line is never opened).
bool ProfileFileReadable(const std::string& name) {
    // The tests stop at the first failure, so the size is asked only of a regular file. One byte
    // fails, two bytes pass.
    return !name.empty() && platform::IsRegularFile(name) && GetFileSizeQuiet(name) >= kProfileMinBytes;
}

// The records of the active objects when there are exactly two at one point: true and the
// second (its Z 0 for an op-10 point).
bool SinglePointObject(TVectorRecord& point) {
    const std::vector<TVectorRecord> records = LoadVectorRecords(WorkFilePath(kActiveObjectsFile));
    if (records.size() != 2) return false;
    // Only X and Y are compared, so two records above each other still count as one point. Records
    // at (10, 5) and (10.0005, 5) are 0.0005 apart and pass; a distance of 0.001 or more leaves
    // point unchanged and sends the caller on to its path branches.
    if (std::hypot(records[1].X - records[0].X, records[1].Y - records[0].Y) >= 0.001f) return false;
    point = records[1];
    // A Point3D record keeps its own height; a record of another op is stamped from height 0.
    if (point.Op != op::Point3D) point.Z = 0.0f;
    return true;
}

// The profile work file from the profile file; a file the conversion cannot read leaves
// no profile behind (never the one of an earlier computation).
void WriteProfileWorkFile(const std::string& profileFile) {
    DeleteFileQuiet(WorkFilePath(kProfileWorkFile));
    CopyVectorFileConverting(profileFile, WorkFilePath(kProfileWorkFile), true);
}

// ---- The 16-bit computation ---------------------------------------------------------------

void ApplyRaw(const std::string& profileFile, int16_t pathMode, bool roundedEnds, bool inverted, bool draw,
              float lowerLimit, uint8_t combineMode) {
    WriteProfileWorkFile(profileFile);
    TReliefWork raster;
    int32_t snapshot = 0;
    OpenReliefWork(raster, snapshot);
    // Stamping needs both an error-free opening and at least one raster row. Otherwise control
    // drops straight to CloseReliefWork.
    if (CalcErrorCode == 0 && !raster.RowTable.empty()) {
        std::vector<TVectorRecord> records;
        TWorldRect box{};
        int32_t count = 0;
        if (pathMode == 1 || pathMode == 2) {
            LoadActiveObjectsBox(records, box, count);
            auto table = std::make_unique<TProfileTable>();
            LoadProfileTable(WorkFilePath(kProfileWorkFile), *table, 1.0f, 1.0f);
            // A table without length or step gives nothing to sweep, so the kernel is skipped and
            // the work is closed with no side profile in it.
            if (table->Length != 0.0f && table->Step != 0.0f)
                SweepSideProfile(records.data(), count, pathMode == 2, draw, lowerLimit, roundedEnds, *table, raster);
        } else {
            // In centred mode the record count picks the kernel. Fewer than two records stamp
            // nothing, two at one point stamp a disc, a selection that fits the buffer is loaded
            // into memory, and a larger one is handed over by file name so that it need not fit.
            // Two records apart from each other are an ordinary path.
            const int32_t total = GetRecordCountQuiet(WorkFilePath(kActiveObjectsFile));
            TVectorRecord point{};
            if (total < 2) {
                // nothing to stamp
            } else if (total == 2 && SinglePointObject(point)) {
                auto table = std::make_unique<TProfileTable>();
                bool minMode = false;
                float maximum = 0.0f;
                // Fills the table together with minMode and maximum, which the disc kernel needs;
                // when it returns false, no disc is stamped.
                if (LoadPathProfile(*table, inverted, minMode, maximum))
                    StampPathProfileDisc(point, inverted, draw, minMode, maximum, lowerLimit, *table, raster);
            } else if (total <= kActiveObjectsBufferRecords) {
                LoadActiveObjectsBox(records, box, count);
                StampPathProfileBuffer(records.data(), count, true, inverted, draw, lowerLimit, roundedEnds, raster);
            } else {
                StampPathProfileFile(WorkFilePath(kActiveObjectsFile), roundedEnds, draw, inverted, lowerLimit, raster);
            }
        }
    }
    // Reached from every branch, also after a failed opening or when nothing was stamped, so each
    // OpenReliefWork has its close. The combination mode is used only here; the kernels above do
    // not receive it.
    CloseReliefWork(raster, snapshot, combineMode);
}

// ---- The float computation -------------------------------------------------------------------

void ApplyFloat(const std::string& profileFile, int16_t pathMode, bool roundedEnds, bool inverted, bool draw,
                float lowerLimit, uint8_t combineMode) {
    // The float code reports through ReliefStatus, not CalcErrorCode. It starts at 0, so a
    // selection with nothing to stamp ends as a success.
    ReliefStatus = 0;
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    if (pathMode == 1 || pathMode == 2) {
        WriteProfileWorkFile(profileFile);
        LoadActiveObjectsBox(records, box, count);
        auto table = std::make_unique<TProfileTable>();
        LoadProfileTable(WorkFilePath(kProfileWorkFile), *table, 1.0f, 1.0f);
        // Drops whatever status the loading left, so that the code passed on at the end speaks for
        // the sweep.
        ReliefStatus = 0;
        SweepSideProfileFloat(records.data(), count, pathMode == 2, draw, lowerLimit, roundedEnds, *table,
                              combineMode);
    } else {
        std::vector<TProfilePoint> points;
        // Centred mode takes its points directly from the profile file; only the side modes go
        // through the profile work file.
        ReadProfileFile(profileFile, points);
        ReliefStatus = 0;
        const auto pointCount = static_cast<int32_t>(points.size());
        const int32_t total = GetRecordCountQuiet(WorkFilePath(kActiveObjectsFile));
        TVectorRecord point{};
        if (total < 2) {
            // nothing to stamp
        } else if (total == 2 && SinglePointObject(point)) {
            auto state = std::make_unique<TStampState>();
            // Must precede the assignments below, or it could overwrite them.
            InitStampState(*state);
            state->Centre = point;
            state->BaseHeight = lowerLimit;
            state->Anchored = inverted ? 1 : 0;
            state->DrawSpans = draw ? 1 : 0;
            // The table has to be filled before the next two lines, because MinMode and TableMax
            // are both derived from it.
            ResampleProfile(points.data(), pointCount, state->Table, 1.0f, 1.0f);
            state->MinMode = ProfileRisesAboveStart(state->Table) ? 1 : 0;
            // Needed only when the profile hangs from its maximum; otherwise TableMax keeps what
            // InitStampState gave it.
            if (inverted) state->TableMax = GetProfileTableMax(state->Table);
            StampDiscIntoRelief(*state, combineMode);
        } else if (total <= kActiveObjectsBufferRecords) {
            LoadActiveObjectsBox(records, box, count);
            StampPathsInFrame(records.data(), count, box, points.data(), pointCount, lowerLimit, inverted ? 1 : 0,
                              draw ? 1 : 0, roundedEnds ? 1 : 0, combineMode);
        } else {
            // The records are not loaded here, so the frame comes from the bounds of the file
            // instead of from LoadActiveObjectsBox.
            TExtentsPair2D bounds{};
            GetFileBounds2DQuiet(WorkFilePath(kActiveObjectsFile), bounds);
            box.X1 = bounds.Min.X;
            box.Y1 = bounds.Min.Y;
            box.X2 = bounds.Max.X;
            box.Y2 = bounds.Max.Y;
            ReliefStatus = 0;
            StampPathFileInFrame(WorkFilePath(kActiveObjectsFile), box, points.data(), pointCount, lowerLimit, inverted ? 1 : 0,
                                 draw ? 1 : 0, roundedEnds ? 1 : 0, combineMode);
        }
    }
    // Callers look at CalcErrorCode in both relief modes, so the float status is translated once,
    // after all branches.
    CalcErrorCode = ReliefStatus;
}

// ---- The dialog ---------------------------------------------------------------------------------

enum Item : int16_t {
    // Menu choices count from 1 but TChoiceMenu::Items from 0: kItemPathMode is 3 and its text is
    // Items[2]. Keep the two in step when adding an entry.
    kItemProfile = 1,
    kItemEndStyle = 2,
    kItemPathMode = 3,
    kItemLowerLimit = 4,
    // The first of six combination entries. They take up 5 to 10, which is why the next value is
    // 11.
    kItemFirstCombine = 5,
    kItemActive = 11,
    kItemExecute = 12,
};

// Called again before each display, because the item texts contain the current values of p.
void BuildMenu(TChoiceMenu& menu, const TPathReliefProperty& p, bool isNew) {
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + 160);
    menu.Title = Msg(kMsgPathReliefTitle, -20);
    menu.Items[0] = Msg(kMsgProfileItem, -20);
    menu.ItemPictures[0] = "OEFFNEN";
    const bool rounded = p.EndStyle == 1;
    menu.Items[1] = Msg(kMsgEndStyle, -20) + ":" + Msg(rounded ? kMsgRoundCorners : kMsgEndFlat, -20);
    menu.ItemPictures[1] = rounded ? "RELENDRUND" : "RELENDGLATT";
    // A mode other than 1 or 2 is shown as centred, the same reading the computation gives it.
    const int16_t modeText = p.PathMode == 1 ? kMsgPathLeft : p.PathMode == 2 ? kMsgPathRight : kMsgPathCentred;
    menu.Items[2] = Msg(kMsgPathMode, -16) + ":" + Msg(modeText, modeText == kMsgPathCentred ? -16 : -10);
    menu.ItemPictures[2] = "RelStrecke";
    menu.Items[3] = Msg(kMsgLowerLimit, -20) + ":" + FormatNumber(0, 3, p.LowerLimit);
    menu.ItemPictures[3] = "GrenzeUnten";
    // Fills the entries from number 5 on; their order has to match kModes in RunPathReliefTool,
    // which turns the choice back into a mode.
    FillCombineModeMenu(menu, kItemFirstCombine, p.CombineMode, "RelStrecke", true, isNew);
    menu.Choice = kItemProfile;
}

// The preview box of slot 2: at the right edge, 16 x 2 pixels below the graphics area's top.
TScreenRect PreviewBox() {
    // With ScreenWidth 1280 and GraphicArea.Y1 40 the box runs from x 1072 to 1280 and from y 71
    // to 198, which is 128 pixel rows with both edges counted.
    TScreenRect box;
    box.Visible = 1;
    box.X1 = static_cast<int16_t>(ScreenWidth - 208);
    box.X2 = ScreenWidth;
    box.Y1 = static_cast<int16_t>(GraphicArea.Y1 + 16 * 2 - 1);
    box.Y2 = static_cast<int16_t>(box.Y1 + 127);
    return box;
}

// The command hook takes no arguments, so this wrapper supplies the 1 of a new application.
void RunNewPathRelief() { RunPathReliefTool(1); }

}  // namespace

// ---- Entries -----------------------------------------------------------------------------------

std::string ResolvePathProfileFile(const std::string& name) {
    std::string extension;
    GetFileNamePart2(name, 'E', extension);
    if (extension == ".PLI") {
        // Both branches rewrite a copy. The name in the caller's property stays as it was chosen
        // and is the one that gets stored.
        std::string resolved = name;
        ResolveProjectFile(resolved, kProfileNameLength);
        return resolved;
    }
    std::string resolved = name;
    EnsureDefaultProfile(resolved, kProfileNameLength, kProfileCurveSteps);
    return resolved;
}

// Expects a name that has been through ResolvePathProfileFile, since it is tested and opened as it
// stands.
void ApplyPathToolFile(const std::string& profileFile, int16_t pathMode, bool roundedEnds, bool inverted, bool draw,
                       float lowerLimit, uint8_t combineMode) {
    // A snapshot left by an earlier run must never pass for this one's result, also when
    // the profile is missing and nothing is computed.
    DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
    if (!ProfileFileReadable(profileFile)) {
        ShowFileNotFoundMessage(profileFile);
        return;
    }
    if (FloatReliefMode)
        ApplyFloat(profileFile, pathMode, roundedEnds, inverted, draw, lowerLimit, combineMode);
    else
        ApplyRaw(profileFile, pathMode, roundedEnds, inverted, draw, lowerLimit, combineMode);
}

void RecomputePathRelief(int32_t n) {
    TPathReliefProperty p;
    // Set before the read, so the mode is centred wherever ReadToolProperty leaves the field
    // alone.
    p.PathMode = 0;
    ReadToolProperty(n, p);
    if (p.CombineMode & kCombineInactive) return;
    // The short way: a saved result is merged again without touching the profile file or the
    // kernels.
    if (ReapplyReliefSnapshot(n, p.CombineMode)) return;
    // Passes draw as false, so unlike a new application a recompute does not paint the stamped
    // spans.
    ApplyPathToolFile(ResolvePathProfileFile(p.ProfileFile), p.PathMode, p.EndStyle == 1, false, false, p.LowerLimit,
                      p.CombineMode);
    // ApplyPathToolFile deletes the run snapshot before it does anything else, so a result of an
    // earlier run cannot be saved under n here.
    SaveReliefSnapshot(n);
}

void RunPathReliefTool(int newApplication) {
    const bool isNew = newApplication == 1;
    TPathReliefProperty p;
    if (isNew) {
        if (!CheckReliefPresent()) return;
        // Nothing selected yet: the paths are picked among the waiting objects, as for the
        // other relief tools.
        if (GetRecordCountQuiet(WorkFilePath(kActiveObjectsFile)) <= 0) PickReliefToolObjects();
        DrawVectorFile(WorkFilePath(kActiveObjectsFile), platform::R2_COPYPEN, kActiveColour, 0);
    }
    // Counted again because the picking above may have ended without a selection. A re-edit
    // without objects ends silently.
    if (GetRecordCountQuiet(WorkFilePath(kActiveObjectsFile)) <= 0) {
        // Still nothing: say so and what to do instead of ending without a word.
        if (isNew) ShowWarning(GetMessageText(kMsgNoObjects, -39) + " " + GetMessageText(kMsgPickObjects, -39));
        return;
    }
    // Taken once there is something to work on and before any stamping, so it holds the relief as
    // it was before this application.
    if (isNew) TakeReliefUndoCopy();

    int32_t number = 0;
    FindObjectProperty(WorkFilePath(kActiveObjectsFile), 0, number);
    if (!isNew && number > 0) {
        ReadToolProperty(number, p);
        // The name was stored in project-relative form at the end of an earlier run; the preview
        // and the menu need the resolved one.
        ResolveProjectFile(p.ProfileFile, kProfileNameLength);
    } else {
        // A re-edit whose object yields no property number also lands here and starts from the
        // same defaults as a new application.
        p.CombineMode = kCombineAdd;
        ZeroFirstActiveZ();
    }

    TScreenRect preview = PreviewBox();
    DrawToolProfilePreview(p.ProfileFile, preview);

    TChoiceMenu menu;
    int16_t choice = 0;
    for (;;) {
        // The loop ends in two ways: execute with a profile chosen, or a choice outside the listed
        // items, which is turned into 0 and means cancel.
        BuildMenu(menu, p, isNew);
        RunChoiceMenuWide(menu);
        choice = menu.Choice;
        if (choice == kItemProfile) {
            ChooseToolProfile(p.ProfileFile, kProfileNameLength, preview, 1);
            DrawToolProfilePreview(p.ProfileFile, preview);
        } else if (choice == kItemEndStyle) {
            p.EndStyle = p.EndStyle == 1 ? 0 : 1;
        } else if (choice == kItemPathMode) {
            // Steps through centred, left, right and back: 0, 1, 2, 0.
            p.PathMode = static_cast<int16_t>(p.PathMode == 0 ? 1 : p.PathMode == 1 ? 2 : 0);
        } else if (choice == kItemLowerLimit) {
            EnterToolHeight(Msg(kMsgLowerLimit, -20), p.LowerLimit, kItemLowerLimit, false);
        } else if (choice >= kItemFirstCombine && choice < kItemActive) {
            static constexpr uint8_t kModes[] = {kCombineAdd, kCombineSub, kCombineCopy,
                                                 kCombineAnd, kCombineOr,  kCombineMinusOr};
            // Only the mode part is replaced; an inactive mark set earlier survives. Choice 7
            // gives index 2, kCombineCopy, and the range test above keeps the index within 0 to 5.
            p.CombineMode = static_cast<uint8_t>((p.CombineMode & kCombineInactive) | kModes[choice - kItemFirstCombine]);
        } else if (choice == kItemActive) {
            p.CombineMode ^= kCombineInactive;
        } else if (choice == kItemExecute) {
            // Without a profile the warning appears and the menu opens again with the other values
            // kept.
            if (!p.ProfileFile.empty()) break;
            ShowWarning(Msg(kMsgChooseProfileFirst, -39));
        } else {
            choice = 0;
            break;
        }
    }

    if (choice != 0) {
        if (isNew) {
            // Computes before ConvertPenUpMoves joins the selection, so the kernels still see each
            // contour start as it was selected.
            ApplyPathToolFile(ResolvePathProfileFile(p.ProfileFile), p.PathMode, p.EndStyle == 1, false, true,
                              p.LowerLimit, p.CombineMode);
            // Every contour start but the first becomes a pen-up point: the selection is one object.
            ConvertPenUpMoves(WorkFilePath(kActiveObjectsFile), 1);
            DrawCurrentReliefHook();
        } else {
            // The stored result belongs to the old values: dropped, the next recompute
            // computes the new ones.
            DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
        }
        // Comes after the computation, which needs the resolved name. A re-edit resolves the
        // shortened name again.
        ProjectRelativePli(p.ProfileFile, kProfileNameLength);
        // Must happen before the objects are appended below, so that they carry the property into
        // the relief objects file.
        WriteToolProperty(WorkFilePath(kActiveObjectsFile), p);
    }

    if (isNew) {
        // Appends after a cancel too, because the active objects are cleared at the end and the
        // picked paths would otherwise be lost. The colour tells the two outcomes apart.
        AppendActiveObjectsTo(ReliefObjectFileName.str(), choice != 0 ? kAppliedColour : kCancelledColour);
        WarnReliefRangeLimit();
    } else {
        // A re-edit appends nothing; its objects return to the applied colour whether the new
        // values were executed or cancelled.
        DrawVectorFile(WorkFilePath(kActiveObjectsFile), platform::R2_COPYPEN, kAppliedColour, 0);
    }
    // Last, since the property, the appending and the redrawing all work on the file that this
    // clears.
    ClearActiveObjects();
}

namespace {

// The re-edit of a STRECK object chosen in the relief function list.
void EditPathRelief() { RunPathReliefTool(0); }

}  // namespace

void RegisterPathReliefCommand() {
    // New applications start through this hook, while re-edit and recompute are found by the op
    // kPathReliefOp.
    RunNewPathReliefHook = &RunNewPathRelief;
    RegisterReliefToolEntries(kPathReliefOp, EditPathRelief, RecomputePathRelief);
}

}  // namespace zevo
