/*
 * Runs the weave dialog and stamps strands that rise and sink at crossings and run-outs.
 * WeaveSteps packs the menu rows, actions, checks and computation into callbacks over one property
 * object, which RunWeaveTool or RecomputeWeave owns for the length of its call. The Compute
 * callback resolves the profile name, translates the property with ParamsOf and calls
 * ComputeWeave. That function derives the strand height from the profile, lets GenerateWeavePath
 * build the 3D paths and stamps them by one of two routes, depending on FloatReliefMode.
 */
#include "reliefpatterns/WeaveTool.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PathReliefKernel.h"
#include "reliefmodel/PatternToolProperties.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "relieftools/ContourReliefTool.h"
#include "relieftools/PathReliefTool.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "ui/ChoiceMenus.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/StepValues.h"

namespace zevo {

namespace {

constexpr size_t kProfileNameLength = 255;
constexpr int16_t kWeaveDialogOffsetY = 144;
constexpr int16_t kWeaveCombineFlags = 13;
constexpr int16_t kValueRow = 6;
constexpr int16_t kPickMarkerKind = 3;
constexpr uint8_t kItemActive = 17;
constexpr uint8_t kItemWithoutEffect = 19;
// Texts of the dialog.
constexpr int16_t kMsgKindItem = 3416, kMsgTransitionItem = 3425, kMsgShapeItem = 3426, kMsgHeightItem = 3427;
constexpr int16_t kMsgWidthItem = 3428, kMsgInsideItem = 3413, kMsgPickItem = 3429, kMsgEndsItem = 3430;
constexpr int16_t kMsgRunOutShapeItem = 3431, kMsgRunOutLengthItem = 3432;

// The stored names differ from those of the walk: WeaveOption is the crossing transition,
// CrossingKind the crossing shape, WeaveChoiceA the run-out shape and WeaveChoiceB the run-out
// ends. A new parameter has to be copied here to reach GenerateWeavePath. Values pass without a
// range check.
TWeaveParams ParamsOf(const TWeaveProperty& w) {
    TWeaveParams p;
    p.WeaveKind = w.WeaveKind;
    p.CrossTransition = w.WeaveOption;
    p.CrossShape = w.CrossingKind;
    p.PickX = w.OriginX;
    p.PickY = w.OriginY;
    p.CrossHeight = w.CrossHeight;
    p.CrossWidth = w.CrossWidth;
    p.CrossInside = w.CrossInner;
    p.RunOutLength = w.RunOutLength;
    p.RunOutShape = w.WeaveChoiceA;
    p.RunOutEnds = w.WeaveChoiceB;
    return p;
}

std::string Msg(int16_t n) { return GetMessageText(n, -39); }

// Kind 2 has no case of its own; it shares the default text, which an unknown stored kind shows
// too.
std::string KindText(int32_t kind) {
    switch (kind) {
        case -1: return Msg(3414);
        case 0: return Msg(3415);
        case 1: return Msg(2926);
        case 3: return Msg(3417);
        default: return Msg(3416);
    }
}

// A kind other than cubic or linear is shown as the step, whose wording differs between run-outs
// and crossings.
std::string TransitionText(int32_t kind, bool runOut) {
    if (kind == kWeaveCubic) return Msg(3418);
    if (kind == kWeaveLinear) return Msg(2555);
    return Msg(runOut ? 3318 : 101);
}

const char* TransitionPicture(int32_t kind) {
    if (kind == kWeaveCubic) return "RelLCUBIC";
    if (kind == kWeaveLinear) return "RelLLin";
    return "RelSprung";
}

std::string EndsText(int32_t ends) {
    switch (ends) {
        case 1: return Msg(2040);
        case 2: return Msg(601);
        case 3: return Msg(3423);
        default: return Msg(3414);
    }
}

// The profile of a computation: ".PLI" names through the project, others through the
// standard-profile mapping.
std::string ResolvedProfile(const std::string& name) { return ResolvePathProfileFile(name); }

// The XOR marker of a picked point while the dialog is open; drawn twice it is gone.
struct TPickMarker {
    bool Shown = false;
    float X = 0, Y = 0;

    // The second XOR drawing erases only if it hits the same pixels, so X and Y must not change
    // while Shown is set. The copy pen is put back so that later drawing replaces pixels again.
    void Toggle() {
        SetDrawMode(platform::R2_XORPEN, kColourReliefHighlight);
        DrawMarker(kPickMarkerKind, X, Y);
        SetDrawMode(platform::R2_COPYPEN, kColourReliefHighlight);
        Shown = !Shown;
    }
    void Remove() {
        if (Shown) Toggle();
    }
};

// w is held by reference and must outlive the returned steps. The marker is shared by three
// callbacks and has no owner outside them, hence the shared pointer.
TReliefToolSteps WeaveSteps(TWeaveProperty& w) {
    TReliefToolSteps tool;
    auto marker = std::make_shared<TPickMarker>();
    tool.Name = "RunWeaveTool";
    tool.AcceptedKinds = kAnyReliefToolKinds;
    tool.CombineFlags = kWeaveCombineFlags;
    tool.AcceptPicture = "_RELWEAVE";
    tool.DialogOffsetY = kWeaveDialogOffsetY;
    tool.Mode = &w.CombineMode;
    tool.SeparateContoursForRecompute = true;
    // Assigns into the same object, so the references in the other callbacks and the Mode pointer
    // stay valid.
    tool.SetDefaults = [&w] { w = TWeaveProperty{}; };
    tool.ReadProperty = [&w](int32_t n) { ReadToolProperty(n, w); };
    tool.FillItems = [&w, marker](TChoiceMenu& menu) {
        // Only kind 1 uses the picked point, so its marker goes as soon as the menu is filled for
        // another kind.
        if (w.WeaveKind != 1) marker->Remove();
        const bool none = w.WeaveKind == -1;
        auto number = [](float v) { return FormatNumber(0, 3, v); };
        // Takes the item number counted from 1, as ActOnItem does, and turns it into the array
        // slot. The flag only sets the item's state; in ActOnItem, item 8 alone tests for itself
        // whether it applies.
        auto item = [&menu](int i, const std::string& text, const char* picture, bool withoutEffect) {
            menu.Items[i - 1] = text;
            menu.ItemPictures[i - 1] = picture;
            menu.ItemStates[i - 1] = withoutEffect ? kItemWithoutEffect : kItemActive;
        };
        menu.Title = Msg(kMsgWeaveTitle);
        item(1, Msg(kMsgProfileItem), "OEFFNEN", false);
        item(2, Msg(kMsgKindItem) + ":" + KindText(w.WeaveKind), "_RELKREUZFORM", false);
        item(3, Msg(kMsgTransitionItem) + ":" + TransitionText(w.WeaveOption, false), TransitionPicture(w.WeaveOption),
             none);
        // The mask keeps the text number within 3419 to 3422: without it a stored 4 would show
        // 3423, which belongs to EndsText.
        item(4, Msg(kMsgShapeItem) + ":" + Msg(static_cast<int16_t>(3419 + (w.CrossingKind & 3))), "_RELKREUZFORM",
             none);
        item(5, Msg(kMsgHeightItem) + ":" + number(w.CrossHeight), "_RELQUERHOEHE", none);
        item(6, Msg(kMsgWidthItem) + ":" + number(w.CrossWidth), "_RELQUERBREITE", none || w.WeaveKind == 3);
        item(7, Msg(kMsgInsideItem) + ":" + number(w.CrossInner), "_RELQUERINNEN", none);
        item(8, Msg(kMsgPickItem), "PPosEingabe", w.WeaveKind != 1);
        item(9, Msg(kMsgEndsItem) + ":" + EndsText(w.WeaveChoiceB), "_RELAUSLAUFEND", false);
        item(10, Msg(kMsgRunOutShapeItem) + ":" + TransitionText(w.WeaveChoiceA, true),
             TransitionPicture(w.WeaveChoiceA), w.WeaveChoiceB == 0);
        item(11, Msg(kMsgRunOutLengthItem) + ":" + number(w.RunOutLength), "_RELAUSLAUFLEN", w.WeaveChoiceB == 0);
        item(12, Msg(kMsgLowerLimit) + ":" + number(w.LowerLimit), "GrenzeUnten", false);
    };
    tool.ActOnItem = [&w, marker](int16_t item) {
        uint8_t exitCode = 0;
        TScreenRect preview = ReliefToolPreviewBox();
        switch (item) {
            case 1:
                ChooseToolProfile(w.StrandProfile, kProfileNameLength, preview, 1);
                DrawToolProfilePreview(w.StrandProfile, preview);
                break;
            case 2: w.WeaveKind = static_cast<int16_t>(w.WeaveKind >= 3 ? -1 : w.WeaveKind + 1); break;
            case 3:
                // Steps from 0 to 129 to 5 and back to 0; an unknown value also lands on 0.
                w.WeaveOption = static_cast<int16_t>(w.WeaveOption == 0              ? kWeaveLinear
                                                     : w.WeaveOption == kWeaveLinear ? kWeaveCubic
                                                                                     : 0);
                break;
            case 4:
                w.CrossingKind =
                    static_cast<int16_t>(w.CrossingKind >= 3 || w.CrossingKind < 0 ? 0 : w.CrossingKind + 1);
                break;
            case 5:
                InputValueStepped(Msg(kMsgHeightItem), kValueRow, w.CrossHeight, 1.01f, 3.0f, 0.1f, exitCode);
                break;
            case 6:
                InputValueStepped(Msg(kMsgWidthItem), kValueRow, w.CrossWidth, 0.1f, 1000.0f, 0.5f, exitCode);
                break;
            case 7:
                InputValueStepped(Msg(kMsgInsideItem), kValueRow, w.CrossInner, 0.05f, 500.0f, 0.5f, exitCode);
                break;
            case 8:
                if (w.WeaveKind == 1) {
                    TVectorRecord2D point{};
                    InputPointOrKey(Msg(kMsgPickItem), point);
                    // The point starts zeroed, and an Op of 0 after the input counts as no point:
                    // the earlier pick and its marker stay.
                    if (point.Op != 0) {
                        // The old marker is erased before its coordinates change; afterwards the
                        // second XOR drawing would miss it.
                        marker->Remove();
                        w.OriginX = point.X, w.OriginY = point.Y;
                        marker->X = point.X, marker->Y = point.Y;
                        marker->Toggle();
                    }
                }
                break;
            case 9:
                w.WeaveChoiceB =
                    static_cast<int16_t>(w.WeaveChoiceB >= 3 || w.WeaveChoiceB < 0 ? 0 : w.WeaveChoiceB + 1);
                break;
            case 10:
                // Alternates between 129 and 5; a stored 0 moves on to 129 and is not reached
                // again by cycling.
                w.WeaveChoiceA = static_cast<int16_t>(w.WeaveChoiceA == 0              ? kWeaveLinear
                                                      : w.WeaveChoiceA == kWeaveLinear ? kWeaveCubic
                                                                                       : kWeaveLinear);
                break;
            case 11:
                InputValueStepped(Msg(kMsgRunOutLengthItem), kValueRow, w.RunOutLength, 0.05f, 500.0f, 0.5f, exitCode);
                break;
            case 12: EnterToolHeight(Msg(kMsgLowerLimit), w.LowerLimit, kValueRow, false); break;
            default: break;
        }
    };
    tool.OpenDialog = [&w] { DrawToolProfilePreview(w.StrandProfile, ReliefToolPreviewBox()); };
    tool.CloseDialog = [marker] { marker->Remove(); };
    tool.CheckAccept = [&w] {
        if (w.StrandProfile.empty()) {
            ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
            return false;
        }
        // With crossings and run-outs both off the walk would have no entry, which
        // GenerateWeavePath reports as status 1105. Other choices can still end there, for
        // instance strands that never cross while run-outs are off.
        if (w.WeaveKind == -1 && w.WeaveChoiceB == 0) {
            ShowWarning(GetMessageText(kMsgWeaveNoCrossingNoRunOut, -39));
            return false;
        }
        return true;
    };
    tool.Compute = [&w](bool draw) {
        ComputeWeave(ResolvedProfile(w.StrandProfile), ParamsOf(w), w.LowerLimit, w.CombineMode, draw);
    };
    tool.WriteProperty = [&w] {
        ProjectRelativePli(w.StrandProfile, kProfileNameLength);
        WriteToolProperty(WorkFilePath(kActiveObjectsFile), w);
    };
    return tool;
}

void EditWeave() { RunWeaveTool(0); }

}  // namespace

// Ends without stamping in several ways: an unusable profile file is reported to the user, a
// strand too low for float relief sets status 1106, and a table without length or step returns
// silently.
void ComputeWeave(const std::string& fileName, const TWeaveParams& p, float baseHeight, uint8_t combineMode,
                  bool show) {
    if (!ProfileFileUsable(fileName)) {
        ShowFileNotFoundMessage(fileName);
        return;
    }
    std::vector<TProfilePoint> points;
    auto table = std::make_unique<TProfileTable>();
    float h0 = 0.0f;
    if (FloatReliefMode != 0) {
        ReadProfileFile(fileName, points);
        h0 = StrandHeightFromPoints(points.data(), static_cast<int32_t>(points.size()));
        if (h0 < kWeaveMinStrandHeight) {
            ReliefStatus = 1106;
            return;
        }
    } else {
        // The converted profile must be in the work file before the table is loaded from it. The
        // table serves here only for the strand height, its first entry.
        ConvertToMirrorProfile(fileName, WorkFilePath(kProfileWorkFile));
        LoadProfileTable(WorkFilePath(kProfileWorkFile), *table, 1.0f, 1.0f);
        if (!(table->Length > 0.0f) || !(table->Step > 0.0f)) return;
        h0 = table->Heights[0];
    }

    std::vector<TVectorRecord> strands;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(strands, box, count);
    // A negative count would become a huge size in the unsigned cast.
    strands.resize(static_cast<size_t>(std::max(count, 0)));
    std::vector<TVectorRecord> paths;
    // The call replaces the Z values of strands with path lengths, so the list is no longer the
    // loaded geometry afterwards; the heights are in paths.
    GenerateWeavePath(strands, p, h0, kWeaveSamples, paths);
    if (ReliefStatus != 0 || paths.empty()) return;

    const auto n = static_cast<int32_t>(paths.size());
    // Float relief stamps from the raw profile points and passes the combine mode along in the
    // same call; the other route opens the relief work itself and gives the mode to
    // CloseReliefWork.
    if (FloatReliefMode != 0) {
        StampPathsInFrame(paths.data(), n, box, points.data(), static_cast<int32_t>(points.size()), baseHeight, 0,
                          show ? 1 : 0, 1, combineMode);
        return;
    }
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    // Without rows nothing is stamped, but CloseReliefWork still runs, so the opened work is
    // closed on both ways.
    if (!raster.RowTable.empty()) {
        CalcErrorCode = 0;
        StampPathProfileBuffer(paths.data(), n, show, false, show, baseHeight, true, raster);
    }
    CloseReliefWork(raster, snapshotFlag, combineMode);
}

void RunWeaveTool(uint16_t runFlag) {
    TWeaveProperty w;
    RunReliefTool(WeaveSteps(w), runFlag);
}

// Builds the same steps as the dialog run, so both use one way of reading the property and one
// computation. The local w lives until the call returns, as the steps require.
void RecomputeWeave(int32_t n) {
    TWeaveProperty w;
    RecomputeReliefTool(WeaveSteps(w), n);
}

// The flag separates the two ways in: EditWeave passes 0 for a stored weave, the hook passes 1 for
// a new one.
void RegisterWeaveHooks() {
    RegisterReliefToolEntries(kWeaveOp, EditWeave, RecomputeWeave);
    RunWeaveToolHook = [] { RunWeaveTool(1); };
}

}  // namespace zevo
