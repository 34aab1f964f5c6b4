/*
 * Lets the user choose a tool, a correction mode and a resolution, then overwrites the working
 * relief with its offset for that tool. RunReliefToolOffset calls the dialog first and touches the
 * relief files only when it returns kAccepted, which requires a tool record that passed its check.
 * The backup then serves twice: as the source the offset reads from, and as the copy that is moved
 * back if the offset reports a failure.
 */
#include "reliefmill/ReliefToolOffset.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "platform/Files.h"
#include "relief/ToolShapeOffset.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefmill/ReliefLayerRoutines.h"
#include "reliefmill/ReliefPasses.h"
#include "tooltable/ToolTable.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

TestSeam<void(const std::string& caption, TParamForm& form, int16_t count)> ReliefToolOffsetFormTestSeam{
    RunParameterFormPlain};
TestSeam<void(const std::string& source, const std::string& target, float tipRadius, float flankAngle,
              float ballRadius, float cuttingRadius, int16_t mode, uint8_t reduce)>
    ReliefToolOffsetTestSeam{OffsetReliefForTool};

namespace {

constexpr uint8_t kCancelled = 3;
constexpr uint8_t kAccepted = 8;
constexpr uint8_t kFormF2 = 9;
constexpr float kModeField = 2.0f;  // the correction mode is the form's second field
constexpr int16_t kHighestTool = 199;
constexpr uint8_t kReliefView = 7;
constexpr float kVersion = 7038.0f;
constexpr uint8_t kToolProfileMarker = 1;

}  // namespace

uint8_t RunReliefToolOffsetDialog(int16_t& correctionMode, char& answer, TToolRecord& tool) {
    TReliefPasses passes{};
    // The complete section is read here and written back complete on acceptance, so the other
    // passes and the unused bytes of the first one keep their values.
    ReadParamSection(kReliefPassSection, &passes, sizeof passes);
    TReliefPassRecord& first = passes.Passes[0];
    const int16_t storedTool = std::max<int16_t>(first.Tool, 0);
    // A stored mode other than 3 becomes 2 and a stored answer other than 'N' becomes 'J', so the
    // form opens with values inside its own ranges.
    correctionMode = first.CorrectionMode == 3 ? 3 : 2;
    answer = first.Flags11[0] == 'N' ? 'N' : 'J';

    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(kMsgToolOffsetTool, -30), 'W', 4, storedTool, 0, kHighestTool);
    form[0].ToolMarker = kToolProfileMarker;
    form[1] = MakeParamField(GetMessageText(kMsgToolOffsetMode, -30), 'I', 2, correctionMode, 2, 3);
    form[2] = MakeYesNoField(GetMessageText(kMsgToolOffsetFullResolution, -30), answer == 'J', 2);
    // F2 (or the middle button) on the correction mode opens the menu of the two modes with
    // their pictures; the form then goes on with the mode chosen (a cancelled menu keeps it).
    const std::string caption = GetMessageText(kMsgToolOffsetCaption, -39);
    // The same form record is shown again after each visit to the mode menu; the decimals noted
    // here are put back so that every showing starts with the same ones.
    const uint8_t decimals[3] = {form[0].Decimals, form[1].Decimals, form[2].Decimals};
    while (true) {
        ReliefToolOffsetFormTestSeam(caption, form, 3);
        if (ExitCode(form) != kFormF2 || LastField(form) != kModeField) break;
        int16_t chosen = std::nearbyint(form[1].Value) >= 3 ? 3 : 2;
        ChooseCutterCorrectionMode(static_cast<int16_t>(MouseX / 8), chosen);
        form[1].Value = chosen;
        for (int i = 0; i < 3; ++i) form[i].Decimals = decimals[i];
    }
    if (ExitCode(form) == kCancelled) return kCancelled;

    const float toolValue = form[0].Value;
    const float modeValue = form[1].Value;
    const float answerValue = form[2].Value;
    // Rounding and clamping come before the cast, so the number fits the tool range: 12.4 gives
    // tool 12 and 250 gives 199.
    const int16_t number = static_cast<int16_t>(std::clamp(std::nearbyint(toolValue), 0.0f, float{kHighestTool}));
    correctionMode = std::nearbyint(modeValue) >= 3 ? 3 : 2;
    answer = answerValue > 0.5f ? 'J' : 'N';
    GetToolRecord(tool, number);
    // The check stands before the assignments to the pass record. The output arguments are already
    // changed at this point, so a caller must look at the result before using them.
    if (!ValidateToolRecord(tool, kToolOffsetCheckFlags)) return kCancelled;
    first.Tool = number;
    first.CorrectionMode = static_cast<uint8_t>(correctionMode);
    first.Flags11[0] = static_cast<uint8_t>(answer);
    WriteParamSection(kReliefPassSection, &passes, sizeof passes);
    return kAccepted;
}

void RunReliefToolOffset() {
    if (!CheckReliefPresent()) return;
    HideSoftwareCursor();
    ShowCurrentReliefRasterPanel(false);
    int16_t mode = 2;
    char answer = 'J';
    TToolRecord tool{};
    const uint8_t result = RunReliefToolOffsetDialog(mode, answer, tool);
    CloseReliefRasterPanel();
    if (result != kAccepted) return;
    RedrawInRect("", PlateRect, kReliefView);
    ClearHeaderArea();
    StartWorkClock();
    BackupRelief();
    const std::string working = GetCurrentReliefName();
    // Cleared so that the failure read after the offset belongs to this run and not to an earlier
    // one.
    ReliefStatus = 0;
    // The last argument is the answer reversed: 'N' passes 1 for the reduced copy, 'J' passes 0.
    ReliefToolOffsetTestSeam(GetCurrentReliefBakName(), working, tool.FrS, tool.FWi, tool.FrK, tool.SnR, mode,
                             answer == 'N' ? 1 : 0);
    const uint8_t failure = TakeReliefOpResult();
    if (failure != 0) {
        ShowReliefOpError(failure);
        platform::DeleteFile(working);
        platform::MoveFile(GetCurrentReliefBakName(), working, true);
    }
    RedrawInRect("", PlateRect, kReliefView);
    ShowWorkTime();
    UpdateTitleLine(kVersion);
}

}  // namespace zevo
