/*
 * Sorts the contours of the current layer onto two other layers, closed ones to one and open ones
 * to the other. The active objects go back into the layer first, so that they are counted and
 * sorted with the rest. The questions follow, and the undo snapshot and the writing start only
 * when no answer can cancel any more.
 */
#include "ui/ContourSplitCommand.h"

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/ContourSplit.h"
#include "core/Messages.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "ui/ParamForms.h"
#include "ui/SpecialDataQuestions.h"

namespace zevo {

namespace {

constexpr int16_t kMsgSplitCaption = 195;
constexpr int16_t kMsgClosedLayer = 196;
constexpr int16_t kMsgOpenLayer = 197;
constexpr uint8_t kExitCancelled = 3;

// With MaxLayer 4 and CurrentLayer 3 the form proposes 4 and then 0.
int NextLayer(int layer) { return layer + 1 > MaxLayer ? 0 : layer + 1; }

}  // namespace

void AskSplitTargetLayers(uint8_t& closedLayer, uint8_t& openLayer, uint8_t& exitCode) {
    // Set before the layer test, so that the early return reads as a cancel; closedLayer and
    // openLayer then keep the caller's values.
    exitCode = kExitCancelled;
    if (MaxLayer < 2) {
        ShowErrorMessage(kMsgTooFewLayersToSplit);
        return;
    }
    const int first = NextLayer(CurrentLayer);
    const int second = NextLayer(first);
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(kMsgClosedLayer, -39), 'I', 2, static_cast<float>(first), 0, MaxLayer);
    form[1] = MakeParamField(GetMessageText(kMsgOpenLayer, -39), 'I', 2, static_cast<float>(second), 0, MaxLayer);
    int closed = 0, open = 0;
    // A cancel ends the loop even with a forbidden pair in the fields, so the two layers may be
    // used only when exitCode is not 3.
    do {
        RunParameterFormPlain(GetMessageText(kMsgSplitCaption, -39), form, 2);
        exitCode = ExitCode(form);
        closed = static_cast<int>(form[0].Value);
        open = static_cast<int>(form[1].Value);
    } while (exitCode != kExitCancelled && (closed == CurrentLayer || open == CurrentLayer || closed == open));
    closedLayer = static_cast<uint8_t>(closed);
    openLayer = static_cast<uint8_t>(open);
}

void JoinContoursOfCurrentLayer() {
    const std::string source = CurrentLayerFileName();
    if (!PutActiveObjectsInto(source)) return;
    if (UpdateCurrentLayerRecordCount() <= 0) {
        ShowErrorMessage(kMsgNoObjects);
        return;
    }
    if (!ConfirmEditSpecialData(source, GetPenColour(CurrentLayer), kConfirmToolRecords | kConfirmStartMarks)) return;
    uint8_t closedLayer = 0, openLayer = 0, exitCode = 0;
    AskSplitTargetLayers(closedLayer, openLayer, exitCode);
    if (exitCode == kExitCancelled) return;
    // Both targets are about to be written, so the snapshot must come before JoinContours.
    TakeUndoSnapshot(kUndoAllLayers);
    bool failed = false;
    JoinContours(failed, source, LayerFileName(closedLayer), GetPenColour(closedLayer), LayerFileName(openLayer),
                 GetPenColour(openLayer));
    LayerRecordCount[closedLayer] = GetRecordCount(LayerFileName(closedLayer));
    LayerRecordCount[openLayer] = GetRecordCount(LayerFileName(openLayer));
}

}  // namespace zevo
