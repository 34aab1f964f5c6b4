/*
 * Reverses the active contours in their own file; the question comes first so that a refusal
 * leaves no trace, and the undo snapshot has to precede the rewriting because it must hold the
 * former directions.
 */
#include "toolpath/ActiveContourReversal.h"

#include "core/GeneralSettings.h"
#include "core/UndoStore.h"
#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "toolpath/ContourDirection.h"
#include "ui/RedrawModes.h"
#include "ui/SpecialDataQuestions.h"

namespace zevo {

namespace {
constexpr int16_t kSelectionPen = 12;
constexpr uint8_t kRefreshAfterReverse = 0x20;
}  // namespace

void ReverseActiveContours() {
    const std::string active = WorkFilePath(kActiveObjectsFile);
    if (!ConfirmEditSpecialData(active, kSelectionPen, kConfirmToolRecords | kConfirm3DPoints | kConfirmStartMarks))
        return;
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
    ReverseAllContours(active, kSelectionPen);
    if (DisplayFlags & kRefreshAfterReverse) RefreshView(2);
}

}  // namespace zevo
