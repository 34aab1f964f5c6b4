#include "editing/OffsetMenus.h"

#include <cmath>
#include <numbers>
#include <string>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "reliefmodel/LineProfileCommands.h"
#include "toolpath/ActiveToolPaths.h"
#include "toolpath/GridSnap.h"
#include "toolpath/OffsetDistance.h"
#include "toolpath/PolylineOffset.h"
#include "tooltable/ToolTable.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/Panels.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr uint16_t kUndoLayerAndActive = kUndoCurrentLayer | kUndoActiveObjects;

constexpr float kSmallestDistance = 0.001f;       // the distance questions: below it nothing is done
constexpr float kSmallestMenuDistance = 0.0005f;  // the menus' OK refuses distances below it
constexpr float kSnapStep = 0.0001f;
constexpr float kStep = 0.01f;  // one step of the stepwise offset, mm
constexpr float kMaxDistance = 1000.0f;
constexpr float kDistanceStep = 0.1f;
constexpr uint8_t kParallelFlags = kOffsetDraw | kOffsetCheckCorners;
constexpr uint8_t kStepFlags = kOffsetDraw;
constexpr uint8_t kRedrawLayersAndTexts = 2;
constexpr int16_t kStepDialogRow = 6;  // the side-panel row of the shift distance

// Messages.
constexpr int16_t kMsgKeepParallel = 44;
constexpr int16_t kMsgClosedContoursOnly = 1395;
constexpr int16_t kMsgOffsetDistance = 1446;
constexpr int16_t kMsgToolOffsetTitle = 1724;
constexpr int16_t kMsgDirectionKept = 1725;
constexpr int16_t kMsgDirectionReversed = 1726;
constexpr int16_t kMsgCornersRounded = 1727;
constexpr int16_t kMsgCornersSharp = 1728;
constexpr int16_t kMsgKeepSources = 1729;
constexpr int16_t kMsgDropSources = 1730;
constexpr int16_t kMsgOk = 1731;
constexpr int16_t kMsgDistanceTooSmall = 2788;
constexpr int16_t kMsgShiftClosedLine1 = 2789;
constexpr int16_t kMsgShiftClosedLine2 = 2790;
constexpr int16_t kMsgShiftClosedLine3 = 15;
constexpr int16_t kMsgShiftTitle = 2791;
constexpr int16_t kMsgShiftRight = 655;
constexpr int16_t kMsgShiftLeft = 653;
constexpr int16_t kMsgDepthTitle = 699;
constexpr int16_t kMsgDepthFifth = 2280;
constexpr int16_t kMsgDepthInfo1 = 2281;
constexpr int16_t kMsgDepthInfo2 = 2282;
constexpr int16_t kMsgDepthInfo3 = 2283;
constexpr int16_t kMsgDepthHalfTurn = 2313;
constexpr int16_t kMsgZProfile = 2133;
constexpr int16_t kItemLength = 39;

std::string ActiveFile() { return WorkFilePath(kActiveObjectsFile); }
std::string SourceFile() { return WorkFilePath(kParallelSourceFile); }
std::string ResultFile() { return WorkFilePath(kScratchFile); }

TMillingJobSettings ReadOffsetSettings() {
    TMillingJobSettings s{};
    ReadParamSection(kMillingJobSection, &s, sizeof s);
    return s;
}

// The switches of section 32 the menus flip (bytes 37, 38 and 39).
uint8_t& DirectionSwitch(TMillingJobSettings& s) { return s.Bytes37[0]; }
uint8_t& CornerSwitch(TMillingJobSettings& s) { return s.Bytes37[1]; }
uint8_t& KeepSwitch(TMillingJobSettings& s) { return s.Bytes37[2]; }
void Flip(uint8_t& b) { b = b == 1 ? 0 : 1; }

// The tool's radius offered in the distance question; a cancel gives 0.0001.
float AskDistanceFromTool() {
    float d = GetCurrentToolEffectiveRadius();
    AskOffsetDistance(d);
    return d;
}

// The source snapped to 0.0001 mm and cleaned, then its one-sided offset into the result.
void OffsetSourceIntoResult(uint8_t flags, float distance) {
    SnapAndCleanPathFile(SourceFile(), 0, kSnapStep);
    OffsetPolylinesOneSide(SourceFile(), ResultFile(), flags, distance);
}

// The result appended to the current layer, drawn in the layer's pen; after a short write
// (message 8 shown) the layer is as it was and the answer false.
bool AppendResultToLayer() { return AppendVectorFileWhole(ResultFile(), CurrentLayerFileName(), CurrentLayerPen()); }

void RecountAndRedraw() {
    UpdateCurrentLayerRecordCount();
    RedrawView("", kRedrawLayersAndTexts);
}

// A menu at the pointer with the title (its first length characters).
void StartMenuAtPointer(TChoiceMenu& menu, int16_t title, int16_t length) {
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(title, static_cast<int16_t>(-length));
}

void SetItem(TChoiceMenu& menu, int item, const std::string& text, const char* picture) {
    menu.Items[item - 1] = text;
    menu.ItemPictures[item - 1] = picture;
}
void SetItem(TChoiceMenu& menu, int item, int16_t message, const char* picture) {
    SetItem(menu, item, GetMessageText(message, -kItemLength), picture);
}

void SetKeepItem(TChoiceMenu& menu, int item, uint8_t keep) {
    if (keep == 1)
        SetItem(menu, item, kMsgKeepSources, "FrKOrgErh");
    else
        SetItem(menu, item, kMsgDropSources, "FrKOrgClr");
}

// The two settings menus of section 32 at the pointer: item 1 the distance, the switches
// from item 2 on, OK as the last item. The menu is rebuilt after every choice and ends after
// OK was carried out or when it is cancelled.
struct TSettingsMenu {
    int16_t Title;
    int16_t TitleLength;
    int OkItem;
    void (*FillSwitches)(TChoiceMenu& menu, TMillingJobSettings& s);  // items 2 ... OkItem - 1
    uint8_t& (*SwitchOf)(TMillingJobSettings& s, int item);
    void (*EditDistance)(float& distance);
    // After the undo snapshot; true when the current layer changed.
    bool (*Apply)(TMillingJobSettings& s);
};

// OK with a distance below 0.0005 shows warning 2788 and the menu stays. Carried out, the
// layer is recounted and the view redrawn when the layer changed, CalcErrorCode := 0 and
// section 32 is written; a cancelled menu stores nothing.
void RunSettingsMenu(const TSettingsMenu& m) {
    SwitchToArrowCursor();
    TMillingJobSettings s = ReadOffsetSettings();
    for (;;) {
        TChoiceMenu menu;
        StartMenuAtPointer(menu, m.Title, m.TitleLength);
        SetItem(menu, 1, FormatNumber(9, 3, s.Value33) + " mm", "AKTNAVIG");
        m.FillSwitches(menu, s);
        SetItem(menu, m.OkItem, kMsgOk, "OK");
        RunChoiceMenu(menu);
        if (menu.Choice == 1) {
            // The field of the packed record is edited through an aligned copy.
            float distance = std::fabs(s.Value33);
            m.EditDistance(distance);
            s.Value33 = distance;
        } else if (menu.Choice > 1 && menu.Choice < m.OkItem) {
            Flip(m.SwitchOf(s, menu.Choice));
        } else if (menu.Choice == m.OkItem) {
            // Written so that a distance that is not a number is refused as well.
            if (!(s.Value33 >= kSmallestMenuDistance)) {
                ShowWarning(GetMessageText(kMsgDistanceTooSmall, -kItemLength));
                continue;
            }
            TakeUndoSnapshot(kUndoLayerAndActive);
            if (m.Apply(s)) RecountAndRedraw();
            CalcErrorCode = 0;
            WriteParamSection(kMillingJobSection, &s, sizeof s);
            return;
        } else {
            return;
        }
    }
}

}  // namespace

// Each parallel is offered before it goes into the layer and is the source of the next.
void RunParallelContours() {
    TakeUndoSnapshot(kUndoLayerAndActive);
    const float d = AskDistanceFromTool();
    if (d < kSmallestDistance) return;
    CopyVectorFile(ActiveFile(), SourceFile(), kCopyReplace, 0);
    for (;;) {
        OffsetSourceIntoResult(kParallelFlags, -d);
        const bool keep = AskYesNoMessage(kMsgKeepParallel);
        WaitMouseButtonsUp();
        if (!keep) {
            DrawVectorFile(ResultFile(), platform::R2_COPYPEN, PlateColour, 0);
            break;
        }
        // A parallel that did not reach the layer whole ends the series.
        if (!AppendResultToLayer()) break;
        CopyVectorFile(ResultFile(), SourceFile(), kCopyReplace, 0);
    }
    PutActiveObjectsBack();
    CalcErrorCode = 0;
}

// The steps are summed in single precision: d = 0.035 takes four steps, and d = 0.5 takes
// 51, as fifty hundredths summed stay just below 0.5.
void RunStepwiseToolOffset() {
    TakeUndoSnapshot(kUndoLayerAndActive);
    const float d = AskDistanceFromTool();
    if (d < kSmallestDistance) return;
    CopyVectorFile(ActiveFile(), SourceFile(), kCopyReplace, 0);
    StartProgress(static_cast<int32_t>(std::ceil(d / kStep)));
    int32_t steps = 0;
    bool cancelled = false;
    float s = 0.0f;
    do {
        OffsetSourceIntoResult(kStepFlags, -kStep);
        s += kStep;
        CopyVectorFile(ResultFile(), SourceFile(), kCopyReplace, 0);
        UpdateProgress(++steps);
        // Up to 100,000 steps: Esc ends the command without a result.
        if (s < d && EscapePressed()) cancelled = true;
    } while (s < d && !cancelled);
    ClearProgressBar();
    if (cancelled) {
        // The confirmed Esc has set CalcErrorCode 1 for the command loop to report.
        PutActiveObjectsBack();
        return;
    }
    CopyVectorFile(ResultFile(), CurrentLayerFileName(), 0, 0);
    PutActiveObjectsBack();
    CalcErrorCode = 0;
}

void RunToolPathByTool(uint8_t flags) {
    TakeUndoSnapshot(kUndoLayerAndActive);
    if (MakeToolPathFromActiveByTool(flags)) {
        ClearActiveObjects();
        RecountAndRedraw();
    }
    CalcErrorCode = 0;
}

void RunOffsetToLayerByTool(uint8_t flags) {
    TakeUndoSnapshot(kUndoLayerAndActive);
    if (OffsetActiveToLayerByTool(flags)) {
        ClearActiveObjects();
        // The layer count follows the file, so that the redraw shows the new contours.
        RecountAndRedraw();
    }
    CalcErrorCode = 0;
}

void RunToolOffsetMenu() {
    if (!AreAllContoursClosedInFile(ActiveFile())) {
        ShowWarning(GetMessageText(kMsgClosedContoursOnly, -kItemLength));
        return;
    }
    static constexpr TSettingsMenu kMenu{
        kMsgToolOffsetTitle, 20, 5,
        [](TChoiceMenu& menu, TMillingJobSettings& s) {
            if (DirectionSwitch(s) == 1)
                SetItem(menu, 2, kMsgDirectionKept, "FrKorr2D");
            else
                SetItem(menu, 2, kMsgDirectionReversed, "FrKorrInnen");
            if (CornerSwitch(s) == 1)
                SetItem(menu, 3, kMsgCornersRounded, "FrKorrRund");
            else
                SetItem(menu, 3, kMsgCornersSharp, "FrKorrScharf");
            SetKeepItem(menu, 4, KeepSwitch(s));
        },
        [](TMillingJobSettings& s, int item) -> uint8_t& {
            return item == 2 ? DirectionSwitch(s) : item == 3 ? CornerSwitch(s) : KeepSwitch(s);
        },
        [](float& distance) {
            uint8_t exitCode = 0;
            InputValueWithSteps(GetMessageText(kMsgOffsetDistance, -20), static_cast<int16_t>(CursorX / 8),
                                static_cast<int16_t>(CursorY / 16), false, distance, 0.0f, kMaxDistance,
                                kDistanceStep, 3, exitCode);
            WaitMouseButtonsUp();
        },
        [](TMillingJobSettings& s) {
            // A corner switch of 1 (rounded) makes the engine step its corner arcs by 20
            // degrees, 0 by 160.
            if (!OffsetActiveOrientedToLayer(DirectionSwitch(s) == 1, CornerSwitch(s) == 1, KeepSwitch(s) == 1,
                                             s.Value33))
                return false;
            ClearActiveObjects();
            return true;
        },
    };
    RunSettingsMenu(kMenu);
}

void RunParallelShiftMenu() {
    if (AreAllContoursClosedInFile(ActiveFile()) &&
        !AskYesNo(GetMessageText(kMsgShiftClosedLine1, -kItemLength) + "\r\n" +
                  GetMessageText(kMsgShiftClosedLine2, -kItemLength) + "\r\n" +
                  GetMessageText(kMsgShiftClosedLine3, -kItemLength)))
        return;
    static constexpr TSettingsMenu kMenu{
        kMsgShiftTitle, 29, 4,
        [](TChoiceMenu& menu, TMillingJobSettings& s) {
            if (DirectionSwitch(s) == 1)
                SetItem(menu, 2, kMsgShiftRight, "_VERSERTZRECHTS");
            else
                SetItem(menu, 2, kMsgShiftLeft, "_VERSETZLINKS");
            SetKeepItem(menu, 3, KeepSwitch(s));
        },
        [](TMillingJobSettings& s, int item) -> uint8_t& { return item == 2 ? DirectionSwitch(s) : KeepSwitch(s); },
        [](float& distance) {
            uint8_t exitCode = 0;
            InputValueStepped(GetMessageText(kMsgOffsetDistance, -20), kStepDialogRow, distance, 0.0f, kMaxDistance,
                              kDistanceStep, exitCode);
        },
        [](TMillingJobSettings& s) {
            // Sources whose parallel did not reach the layer stay in the drawing.
            const bool shifted = ShiftActiveIntoLayer(DirectionSwitch(s) == 1 ? s.Value33 : -s.Value33);
            if (KeepSwitch(s) == 1 || !shifted) {
                PutActiveObjectsBack();
            } else {
                DrawVectorFile(ActiveFile(), platform::R2_COPYPEN, PlateColour, 0);
                ClearActiveObjects();
            }
            return true;
        },
    };
    RunSettingsMenu(kMenu);
}

bool ShiftActiveIntoLayer(float distance) {
    CopyVectorFile(ActiveFile(), SourceFile(), kCopyReplace, 0);
    OffsetSourceIntoResult(kParallelFlags, -distance);
    return AppendResultToLayer();
}

void RunLinearGradient3DMenu() {
    TChoiceMenu menu;
    StartMenuAtPointer(menu, kMsgDepthTitle, 19);
    TChoiceMenuInfoLines info;
    info[0] = GetMessageText(kMsgDepthInfo1, -kItemLength);
    info[1] = GetMessageText(kMsgDepthInfo2, -kItemLength);
    info[2] = GetMessageText(kMsgDepthInfo3, -kItemLength);
    menu.InfoLines = &info;
    SetItem(menu, 1, kMsgDepthFifth, "LiearVerl3D");
    SetItem(menu, 2, kMsgDepthHalfTurn, "LiearVerl3D");
    SetItem(menu, 3, kMsgZProfile, "LiearVerl3D");
    RunChoiceMenu(menu);
    switch (menu.Choice) {
        case 1:
        case 2:
            ConvertPenUpMoves(ActiveFile(), 0);
            AskAndOffsetActiveWithDepth(menu.Choice == 1 ? std::numbers::pi_v<float> / 5 : std::numbers::pi_v<float>);
            break;
        case 3:
            TakeUndoSnapshot(kUndoActiveObjects);
            Edit3DLineProfile(ActiveFile());
            break;
        default: break;
    }
    EnterDefaultCommandMode();
}

}  // namespace zevo
