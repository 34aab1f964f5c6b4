/*
 * Runs the selection popup at the cursor and carries out the chosen command on the current layer,
 * the active objects or the copy clipboard. FillSelectionMenu builds the items and their states
 * from the record counts, the active buffer and the work files; RunSelectionMenu then shows the
 * menu and dispatches on the returned choice. The item table, the state array and the switch are
 * tied together only by position, so they must be changed together.
 */
#include "shell/SelectionMenu.h"

#include "core/ActiveObjects.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/TurningSense.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "toolpath/ActiveContourReversal.h"
#include "ui/ActiveObjectInfo.h"
#include "ui/ContourPick.h"
#include "ui/ObjectSelection.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"

namespace zevo {

TestSeam<void(TChoiceMenu& menu)> RunSelectionMenuTestSeam{RunChoiceMenu};

namespace {

constexpr int16_t kMsgSelectionTitle = 1555;
constexpr float kPenUpZ = -10000.0f;

// Item states of the menu: normal, grey, and the report pair for items whose condition
// is shown rather than enforced.
constexpr uint8_t kItemNormal = 1;
constexpr uint8_t kItemGrey = 3;
constexpr uint8_t kItemReady = '!';
constexpr uint8_t kItemNotReady = '#';

struct TSelectionItem {
    int16_t message;
    const char* picture;
};

// Row i becomes menu item i, takes state s[i] and is dispatched as choice i + 1: "Ausschneiden" is
// row 7, state s[7] and case 8. Inserting a row shifts the states and cases after it.
constexpr TSelectionItem kItems[] = {
    {1557, "SUCHALLE"},    {1556, "EntMarkAlle"},  {2238, "MarkPos"},        {713, "EntMarkPos"},
    {2328, "MarkInLayer"}, {4025, "BAHNDREH"},     {2731, "_Wegeinfo"},      {3006, "Ausschneiden"},
    {701, "Kopieren_W"},   {1355, "Einfuegen"},    {3375, "LOESCHEN"},       {2239, "GRUPPIEREN"},
    {2240, "GRUPPIERAUFHEB"},
};
constexpr int kItemCount = static_cast<int>(sizeof kItems / sizeof kItems[0]);

uint8_t GreyUnless(bool condition) { return condition ? kItemNormal : kItemGrey; }
uint8_t ReadyIf(bool condition) { return condition ? kItemReady : kItemNotReady; }

void FillSelectionMenu(TChoiceMenu& menu) {
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgSelectionTitle, -29);
    // The arrays in TChoiceMenu must have room for kItemCount entries, 13 with the present table.
    for (int i = 0; i < kItemCount; ++i) {
        menu.Items[i] = GetMessageText(kItems[i].message, -29);
        menu.ItemPictures[i] = kItems[i].picture;
    }
    const bool layerEmpty = LayerRecordCount[CurrentLayer] <= 0;
    const bool active = ActiveBufferInUse != 0;
    const std::string activeFile = WorkFilePath(kActiveObjectsFile);
    const uint8_t groupState = GetGroupState(activeFile);
    const std::string clipboard = WorkFilePath(kCopyClipboardFile);
    // The existence test comes first, so records are counted only in a clipboard file that is
    // there. An empty clipboard file counts as not ready.
    const bool pasteReady = platform::FileExists(clipboard) && GetRecordCount(clipboard) > 0;
    uint8_t* s = menu.ItemStates;
    s[0] = GreyUnless(!layerEmpty);
    s[1] = GreyUnless(active);
    s[2] = GreyUnless(!layerEmpty);
    s[3] = GreyUnless(active);
    s[4] = GreyUnless(TotalLayerRecordCount() > 0);
    s[5] = GreyUnless(active);
    // The information item needs either source: records in the current layer or objects already
    // active.
    s[6] = GreyUnless(!layerEmpty || active);
    // Cut, copy, paste and delete show a mark instead of going grey, and RunSelectionMenu calls
    // them without checking the condition again.
    s[7] = ReadyIf(active);
    s[8] = ReadyIf(active);
    s[9] = ReadyIf(pasteReady);
    s[10] = ReadyIf(active);
    // Grouping is offered for state 0 and ungrouping for state 1. State 2, no records, leaves both
    // items grey.
    s[11] = GreyUnless(groupState == 0);
    s[12] = GreyUnless(groupState == 1);
}

}  // namespace

uint8_t GetGroupState(const std::string& file) {
    if (!platform::FileExists(file)) return 2;
    bool any = false;
    bool penUp = false;
    ForEachFileRecord(file, [&](const TVectorRecord& r) {
        any = true;
        // Both conditions are needed: a record with another Op does not mark a group, however low
        // its Z, nor does an op-10 point at Z = -5.
        if (r.Op == 10 && r.Z <= kPenUpZ) penUp = true;
        return !penUp;
    });
    if (!any) return 2;
    return penUp ? 1 : 0;
}

bool RunSelectionMenu() {
    TChoiceMenu menu;
    FillSelectionMenu(menu);
    RunSelectionMenuTestSeam(menu);
    const std::string activeFile = WorkFilePath(kActiveObjectsFile);
    bool result = false;
    switch (menu.Choice) {
        case 1: TakeWholeLayer(); break;
        case 2: ReleaseAllActiveObjects(); break;
        case 3:
            SelectFromCurrentLayer(CurrentLayerFileName(), 1);
            result = true;
            break;
        case 4: ReselectFromActiveObjects(); break;
        case 5: PickObjectInLayer(); break;
        case 6: ReverseActiveContours(); break;
        case 7: ShowActiveObjectsInfo(); break;
        case 8: CutActiveObjectsToCopyClipboard(); break;
        case 9: CopyActiveObjectsToCopyClipboard(); break;
        case 10: PasteCopyClipboard(); break;
        case 11: ClearActiveObjectsView(); break;
        case 12:
            // The item's state came from the active objects' file, while this test asks the buffer
            // flag, so nothing is converted when the buffer is not in use.
            if (ActiveBufferInUse) ConvertPenUpMoves(activeFile, 1);
            break;
        case 13:
            if (ActiveBufferInUse) ConvertPenUpMoves(activeFile, 0);
            break;
        default: break;
    }
    EnterDefaultCommandMode();
    return result;
}

void ReleaseAllActiveObjects() {
    // Taken before the move, because putting the objects back changes both the current layer and
    // the active objects; a later snapshot would hold the result instead of the state to return
    // to.
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
    PutActiveObjectsBack();
}

void PickObjectInLayer() {
    MouseButtons = 0;  // the click that chose the command is not the pick
    PickInAnyLayerAtNextClick();
}

void ShowActiveObjectsInfo() {
    if (SelectForEditChecked()) ShowActiveObjectInfo();
}

}  // namespace zevo
