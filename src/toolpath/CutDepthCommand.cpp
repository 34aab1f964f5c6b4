// Command 83: the settings form and the replacement of the path by its passes.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "toolpath/CutDepth.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolProfile.h"
#include "tooltable/ToolTable.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/SpecialDataQuestions.h"

namespace zevo {

namespace {

// Turns the source path into depth passes and puts the result back where the path came from.
// RunCutDepthCommand finds the source and its tool, derives a deepest level and a proposed depth
// per pass, and lets RunCutDepthForm edit the settings. Nothing is replaced until the form and the
// questions are through: then an undo snapshot is taken, SliceContourPasses writes the scratch
// file, and that file replaces the path. The settings record is shared by all steps, and the form
// also stores it in its parameter section.
constexpr uint8_t kToolChecksAll = 31;
constexpr uint8_t kExitAccepted = 8;
constexpr uint8_t kExitCancelled = 3;
constexpr uint16_t kActiveObjectsPen = 12;
constexpr int16_t kMsgAlreadyInLevels1 = 3933;
constexpr int16_t kMsgAlreadyInLevels2 = 3934;
constexpr int16_t kMsgGoOn = 15;
constexpr int16_t kMsgManyHeaders1 = 1882;
constexpr int16_t kMsgManyHeaders2 = 1883;
constexpr int16_t kMsgManyHeaders3 = 1884;
constexpr int16_t kMsgManyHeaders4 = 1885;
constexpr int16_t kMsgTooShallow = 1272;
constexpr int16_t kMsgTooShallow2 = 2027;
constexpr int16_t kMsgTotal1 = 4013;
constexpr int16_t kMsgTotal2 = 4014;
constexpr int16_t kMsgTotal3 = 4015;
constexpr int16_t kMsgTotal4 = 4016;
constexpr int16_t kMsgRule1 = 2597;
constexpr int16_t kMsgRule2 = 2598;
constexpr int16_t kMsgToolPanel = 1782;
constexpr int16_t kToolPanelRows = 14;

std::string Msg(int16_t number) { return GetMessageText(number, -79); }

std::string Fixed3(double value) { return FixedPointText(static_cast<float>(value), 0, 3); }

// The side panel with the picture of the tool the passes are cut with, open while the
// form runs.
struct TToolSidePanel {
    TPopupPanel panel;
    explicit TToolSidePanel(const TToolRecord& tool) {
        panel.Rows = kToolPanelRows;
        OpenSidePanel(panel, GetMessageText(kMsgToolPanel, -30));
        // The picture keeps 8 pixels from the sides and the bottom and 32 from the top; with 14
        // rows of 16 pixels it ends at Y1 + 216.
        DrawToolPicture(static_cast<int16_t>(panel.X1 + 8), static_cast<int16_t>(panel.Y1 + 32),
                        static_cast<int16_t>(panel.X2 - 8), static_cast<int16_t>(panel.Y1 + 16 * panel.Rows - 8), tool,
                        kProfileStandard);
    }
    ~TToolSidePanel() { ClosePanel(panel); }
    // The destructor closes the panel, so a copy would close the same panel a second time.
    TToolSidePanel(const TToolSidePanel&) = delete;
    TToolSidePanel& operator=(const TToolSidePanel&) = delete;
};

// The form on the settings, with the tool's picture beside it when showTool is set;
// false when cancelled.
bool RunCutDepthForm(TGeneralSettings& settings, float deepest, const TToolRecord& tool, bool showTool) {
    // Being optional, the panel opens only on request, and leaving the function by any return
    // closes it.
    std::optional<TToolSidePanel> side;
    if (showTool) side.emplace(tool);
    TParamForm form{};
    auto row = [&](int i, int16_t caption, char kind, float value, float minimum, float maximum, uint8_t decimals) {
        form[i] = MakeParamField(GetMessageText(caption, -29), kind, 8, value, minimum, maximum, decimals);
    };
    row(0, kMsgCutDepthExtra, 'S', settings.DepthOfCutA, 0, 9999, 3);
    row(1, kMsgCutDepthPerPass, 'S', settings.DepthOfCutB, 0.001f, 9999, 3);
    row(2, kMsgCutDepthPlunge, 'S', settings.ReliefRampAngle, 5, 90, 3);
    row(3, kMsgCutDepthByContour, 'B', settings.Char93 == 'J' ? 1.0f : 0.0f, 0, 1, 0);
    row(4, kMsgCutDepthRule, 'A', settings.Value65 == 2 ? 2.0f : 1.0f, 1, 2, 0);
    form[3].Width = 5;
    TChoiceList* rules = NewChoiceList();
    rules->Items[0] = GetMessageText(kMsgRule1, 8);
    rules->Items[1] = GetMessageText(kMsgRule2, 8);
    form[4].ChoiceList = rules;
    RunParameterFormAt(GetMessageText(kMsgCutDepthTitle, -39), form, 5, "SchichtEdit", 200, 120, 1);
    const uint8_t exitCode = ExitCode(form);
    // Exit codes 8 and 2 accept; every other code counts as cancelled and leaves the settings
    // untouched.
    if (exitCode == kExitCancelled || (exitCode != kExitAccepted && exitCode != 2)) return false;
    // An unchanged form still returns true: the caller slices with the proposed values, but they
    // are not stored.
    if (Changed(form)) {
        settings.DepthOfCutA = std::clamp(+form[0].Value, 0.0f, 9999.0f);
        settings.DepthOfCutB = std::clamp(+form[1].Value, 0.001f, 9999.0f);
        // A pass is never deeper than the path: with a deepest level of 6, an entry of 8 becomes
        // 6, which gives a single pass.
        if (deepest > 0.001f) settings.DepthOfCutB = std::min(+settings.DepthOfCutB, deepest);
        settings.ReliefRampAngle = std::clamp(+form[2].Value, 5.0f, 90.0f);
        settings.Char93 = form[3].Value == 1.0f ? 'J' : 'N';
        settings.Value65 = std::lround(form[4].Value) == 2 ? 2 : 1;
        WriteParamSection(kGeneralSection, &settings, sizeof settings);
    }
    return true;
}

}  // namespace

bool RunCutDepthCommand(uint8_t fromActive) {
    const std::string active = WorkFilePath(kActiveObjectsFile);
    std::string source;
    TToolRecord tool{};
    if (fromActive != 0) {
        source = active;
        ReadFirstToolOfFile(source, tool);
    } else {
        GetEditSourceName(source);
        if (source.empty()) return false;
        const uint16_t pen = source == active ? kActiveObjectsPen : CurrentLayerPen();
        if (!ConfirmEditSpecialData(source, pen, kConfirmStartMarks)) return false;
        GetToolRecord(tool, CurrentLayer);
    }

    TGeneralSettings settings{};
    ReadParamSection(kGeneralSection, &settings, sizeof settings);
    // The extra depth starts at 0 on every run, so a value stored by an earlier one is not applied
    // again unnoticed.
    settings.DepthOfCutA = 0;
    // The tool's STi replaces the stored depth per pass only when it is below FEt: 2 with an FEt
    // of 6 proposes 2, while 6 with 6 keeps the stored value.
    if (tool.STi >= 0.01f && tool.STi < tool.FEt) settings.DepthOfCutB = tool.STi;

    float deepest = 0;
    const int32_t headers = GetDeepestLevel(source, deepest);
    const bool showTool = headers <= 0 || fromActive != 0;
    if (headers > 0) {
        // Here the path's own deepest level is the proposal, overriding the one from the tool, so
        // accepting it unchanged means one pass.
        settings.DepthOfCutB = deepest;
        if (CountToolLevels(source) >= 1 &&
            !AskYesNo(Msg(kMsgAlreadyInLevels1) + "\r\n" + Msg(kMsgAlreadyInLevels2) + "\r\n" + Msg(kMsgGoOn)))
            return false;
        if (headers >= 2 && !AskYesNo(Msg(kMsgManyHeaders1) + "\r\n" + std::to_string(headers) + " " +
                                      Msg(kMsgManyHeaders2) + "\r\n" + Msg(kMsgManyHeaders3) + "\r\n" +
                                      Msg(kMsgManyHeaders4) + "\r\n" + Msg(kMsgGoOn)))
            return false;
    } else {
        // Without headers the depth has to come from the tool, so its record must be valid before
        // FEt is used.
        if (!ValidateToolRecord(tool, kToolChecksAll)) return false;
        deepest = std::max(deepest, +tool.FEt);
        if (deepest < 0.001f) {
            ShowWarning(Msg(kMsgTooShallow) + " " + Fixed3(deepest) + "\r\n" + Msg(kMsgTooShallow2));
            return false;
        }
    }
    // The negated comparison also catches NaN, and the lower limit keeps the depth per pass above
    // zero.
    if (!(settings.DepthOfCutB >= 0.001f)) settings.DepthOfCutB = std::max(deepest, 0.001f);

    for (;;) {
        if (!RunCutDepthForm(settings, deepest, tool, showTool)) return false;
        // Without extra depth the total stays at the deepest level, so no confirmation is needed.
        if (!(settings.DepthOfCutA > 0)) break;
        // The question shows the resulting total: a deepest level of 6 with 0.5 extra gives 6.5
        // mm.
        if (AskYesNo(Msg(kMsgTotal1) + "\r\n" + Msg(kMsgTotal2) + "\r\n" + Msg(kMsgTotal3) + " " +
                     Fixed3(double{deepest} + settings.DepthOfCutA) + " mm\r\n" + Msg(kMsgTotal4)))
            break;
        // A refusal drops only the extra depth; the form opens again with the other entries kept.
        settings.DepthOfCutA = 0;
    }

    // Taken after the last question, so cancelling leaves no undo step, and before any file is
    // replaced. The active objects are included when they are the source, because they are then
    // overwritten or cleared.
    TakeUndoSnapshot(source == active ? kUndoCurrentLayer | kUndoActiveObjects : kUndoCurrentLayer);
    // After Escape the scratch file may hold only part of the passes, so returning here keeps the
    // source as it was.
    if (!SliceContourPasses(source, tool, settings)) return false;

    const std::string result = WorkFilePath(kScratchFile);
    // This test must come first: the source is the active-objects file here too, and the next
    // branch would move the passes to the current layer instead of handing them back in that file.
    if (fromActive != 0) {
        RenameFileTo(result, active);
    } else if (source == active) {
        // Passes cut from active objects go to the current layer with its pen, and the active set
        // is then emptied.
        CopyVectorFile(result, CurrentLayerFileName(), kCopyDraw, CurrentLayerPen());
        ClearActiveObjects();
        UpdateCurrentLayerRecordCount();
    } else {
        RenameFileTo(result, source);
        UpdateCurrentLayerRecordCount();
    }
    return true;
}

}  // namespace zevo
