/*
 * Takes a sign from its input to the output as a fixed chain of dialogs that ends in
 * CalculateAndOutput. The text job can stop early, at the save question or at the tool choice, and
 * then calculates nothing.
 */
#include "signs/SignJobs.h"

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "exchange/CalculateAndOutput.h"
#include "signs/LayoutLimitsDialog.h"
#include "signs/SerialSignPanel.h"
#include "signs/TextLineEditor.h"
#include "text/WorkspaceMenus.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/ErrorReporter.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr uint16_t kSignWorkspace = 5;
constexpr int16_t kLastTool = 199;

}  // namespace

void RunSignTextJob(uint8_t outputMode) {
    const int16_t answer = SaveBeforeQueryHook(0, 0);
    if (answer == 0 || answer == 3) return;
    ShowLayoutLimitsMenu();
    // The current menu block is kept so that it can be selected again once the editor is done.
    const int16_t block = CurrentMenuBlockHook();
    SetSideMenuFlagHook(0);
    WorkspaceMode = kSignWorkspace;
    ClearHeaderArea();
    PutActiveObjectsBack();
    EditTextLines();
    WorkspaceMode = 0;
    ClearHeaderArea();
    ReportCalcError();
    SetSideMenuFlagHook(1);
    SelectMenuBlockHook(block);
    int16_t tool = CurrentLayer;
    if (!ChooseTool(tool, kLastTool, 0)) return;
    // Set only after the tool choice, so a job cancelled there leaves the output mode as it was.
    SetOutputMode(outputMode);
    CalculateAndOutput(kOutputKindPaths);
}

void RunSerialSignJob() {
    SaveBeforeQueryHook(0, 1);
    ShowLayoutLimitsMenu();
    RunSerialSignPanel();
    EditToolTable(CurrentLayer, 0);
    CalculateAndOutput(kOutputKindPaths);
}

}  // namespace zevo
