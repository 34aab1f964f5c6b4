/*
 * Edits the relief object file at the user's command: objects are moved, released, deleted, copied
 * out or put in another order. An object mostly travels through the active objects file, where its
 * tags and point order are changed, and from there goes back to the relief object file or is
 * appended to the tool input file. The list dialog only picks an entry and a command;
 * RunReliefFunctionListEditor acts once the panel is closed. Entries are passed as record indices
 * into the relief object file, so an index must be used before that file changes. The last
 * function connects the commands to their hooks.
 */
#include "reliefmodel/ReliefListEditor.h"

#include <algorithm>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefEditCommands.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefView.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefListOperations.h"
#include "reliefmodel/ReliefListOrderDialog.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "toolpath/VectorOptimisation.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/ObjectSelection.h"
#include "ui/Palettes.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {

Hook<void()> ReliefTransformPanelLoopHook;

namespace {

// A relief object file of 25 bytes or less holds no object.
constexpr int64_t kMinObjectFileBytes = 26;
constexpr uint16_t kColourHighlight = 12;
constexpr uint16_t kColourObjects = 13;
constexpr uint16_t kColourToolInput = 11;
constexpr uint8_t kReliefViewMode = 7;
constexpr float kTagLimit = -1000.0f;
// A point whose Z is at or below this limit is a pen-up move, not a height; StripActiveTags turns
// it into a contour start.
constexpr float kPenUpLimit = -10000.0f;
// The chord tolerance and merge distance of the travel-order clean-up.
constexpr float kOrderTolerance = 0.0022225f;
constexpr float kOrderDistance = 0.0001f;
constexpr float kCopyOrderSize = 0.002f;
// Item states of the list dialog.
constexpr uint8_t kStateEnds = 65;
// Keys of the cursor block that leave the list dialog.
constexpr uint8_t kKeyHome = 71, kKeyUp = 72, kKeyPageUp = 73, kKeyEnd = 79, kKeyDown = 80, kKeyPageDown = 81;
constexpr int kListDialogOffsetY = 305;

std::string ActiveFile() { return WorkFilePath(kActiveObjectsFile); }
std::string ToolInputFile() { return WorkFilePath(kParkingFile); }

// Reports the empty list itself, so callers return without a message of their own.
bool ObjectFileHoldsObjects() {
    if (GetFileSizeQuiet(ReliefObjectPath()) >= kMinObjectFileBytes) return true;
    ShowErrorMessage(kMsgNoObjectsThere);
    return false;
}

void RedrawRelief() { RedrawView("", kReliefViewMode); }

// Leaves the active objects empty: whatever a caller still needs from them, such as a tag, has to
// be read before this call.
void AppendActiveToToolInput() {
    AppendVectorFileWhole(ActiveFile(), ToolInputFile(), kColourToolInput);
    ClearActiveObjects();
}

// The travel-order clean-up of ReleaseActiveFunctions on "VekAR1.TMP".
void OptimiseActiveOrder() {
    // 25.4 / 12000 is about 0.0021167; the optimiser gets its square, about 0.00000448.
    const float step = 25.4f / 12000.0f;
    OptimiseTravelOrder(ActiveFile(), 2, false, kOptimiseSilent, kOrderTolerance, kOrderDistance, step * step,
                        0.0001f, 0.01f);
}

// Items are numbered from 1, as menu.Choice returns them, while the arrays start at 0: item 6
// fills slot 5.
void SetItem(TChoiceMenu& menu, int item, int16_t message, const char* picture, uint8_t state) {
    menu.Items[item - 1] = GetMessageText(message, -39);
    menu.ItemPictures[item - 1] = picture;
    menu.ItemStates[item - 1] = state;
}

}  // namespace

// ---- Steps -------------------------------------------------------------------------------------

bool ReliefFunctionFitsObject() {
    int32_t n = 0;
    // One call yields both the kinds of object in the file and the property number n, whose op
    // then selects the test. The kinds are compared for equality, so anything besides exactly the
    // one accepted kind is refused. Ops without a case, such as -991 or -974, end in the default
    // and cannot be transformed.
    const int kinds = FindObjectProperty(ActiveFile(), 1, n);
    switch (GetPropertyOpCode(n)) {
        case -995: case -994: case -993: case -988: case -985: case -984: case -982: case -981:
        case -980: case -979: case -976: case -975: case -968: case -965: case -962:
            return kinds == kObjectsClosed;
        case -992: case -983: case -977: case -969: case -967: case -966: case -964: case -961:
        case -960: case -959: case -958:
            return true;
        case -989: case -978: case -963: return kinds == kObjectsPoints;
        case -986: case -972: return kinds == kObjectsOpen;
        case -973: return kinds != 0;
        default: return false;
    }
}

// Has to run before StripActiveTags, which sets negative Z values to 0 and so loses the property
// numbers needed here.
void DeleteActiveProperties() {
    std::vector<TVectorRecord> records = LoadVectorRecords(ActiveFile());
    float previous = 0.0f;
    bool changed = false;
    for (TVectorRecord& r : records) {
        if (r.Op != op::ContourStart || r.Z >= kTagLimit) continue;
        // Neighbouring starts with one tag share one property record, so a run deletes it once:
        // tags A, A, B make two deletions. The initial 0 can never equal a tag, because tags lie
        // below -1000.
        if (r.Z != previous) {
            previous = r.Z;
            DeletePropertyRecord(DecodePropertyNumber(r.Z));
        }
        r.Z = 0.0f;
        changed = true;
    }
    if (changed) WriteVectorRecords(ActiveFile(), records, false);
}

// Leaves the property records alone, so it also suits copies whose originals stay in the relief
// list and still need them.
void StripActiveTags() {
    std::vector<TVectorRecord> records = LoadVectorRecords(ActiveFile());
    for (TVectorRecord& r : records) {
        // The pen-up test comes before the clearing below, which would wipe the mark. A point at Z
        // -10000 becomes a contour start at 0; a point at Z -3 stays a point and only its Z
        // becomes 0.
        if (r.Op == op::Point && r.Z <= kPenUpLimit) {
            r.Op = op::ContourStart;
            r.Z = 0.0f;
        }
        if (r.Z < 0.0f) r.Z = 0.0f;
    }
    WriteVectorRecords(ActiveFile(), records, false);
}

// The order matters: the properties are found through the tags, the tags must be gone before the
// contours count as plain ones, and the append at the end empties the active file.
void ReleaseActiveFunctions() {
    DeleteActiveProperties();
    StripActiveTags();
    OptimiseActiveOrder();
    AppendActiveToToolInput();
}

void DrawActiveObjects(uint16_t colour) { DrawVectorFile(ActiveFile(), platform::R2_COPYPEN, colour, 0); }

void RestoreReliefObjectFile(const std::string& backup) {
    RenameFileTo(backup, ReliefObjectPath());
    DrawActiveObjects(kColourHighlight);
    // The objects are back in the relief object file, so the active copies would only be
    // duplicates.
    ClearActiveObjects();
}

int16_t AskDeleteReliefFunctions() {
    // The answer is preset to keeping the contours. Callers treat any value other than the two
    // delete answers as a cancel.
    int16_t choice = kDeleteKeepContours;
    AskButtonChoice(GetMessageText(2014, -39), GetMessageText(1019, -39), GetMessageText(2368, -39), "Abbruch",
                    GetMessageText(2369, -39), "OK", GetMessageText(609, -39), "Loeschen", 0, 0, choice);
    return choice;
}

// ---- Transform ---------------------------------------------------------------------------------

void TransformReliefObject() {
    // The application keeps its property record; only its object changes. The fit test comes
    // before the undo snapshot, so a refused object leaves the undo state as it was.
    if (!ObjectFileHoldsObjects()) return;
    PickReliefListObject();
    if (!ReliefFunctionFitsObject()) {
        ShowErrorMessage(kMsgObjectNotTransformable);
        DrawVectorFile(ActiveFile(), kColourObjects, kColourObjects, 0);
        ClearActiveObjects();
        return;
    }
    TakeReliefUndoSnapshot(false);
    // The tag is read before the panel loop works on the active file, because it is needed
    // afterwards both to store the object and to name its snapshot. An empty file or an untagged
    // first record skips the panel and the store.
    const std::vector<TVectorRecord> active = LoadVectorRecords(ActiveFile());
    const float z = active.empty() ? 0.0f : active.front().Z;
    if (z < 0.0f) {
        ReliefTransformPanelLoopHook();
        StoreActiveInReliefObjects(z);
        // The moved application is computed afresh at the next recompute.
        DeleteFileQuiet(GetReliefSnapshotName(DecodePropertyNumber(z)));
    }
    ClearActiveObjects();
}

// ---- Deleting ----------------------------------------------------------------------------------

void DeleteReliefFunctions() {
    if (!ObjectFileHoldsObjects()) return;
    TakeReliefUndoSnapshot(true);
    // The copy is made before the selection, which can take objects out of the relief object file;
    // a cancel brings them back from it.
    const std::string backup = MakeBackupName(ReliefObjectPath());
    CopyVectorFileWhole(ReliefObjectPath(), backup);
    ClearActiveObjects();
    WriteStatusLine(1, GetMessageText(kMsgPickReliefObjects, -39), kColourWhite, kColourBlack);
    SignalBeep();
    SelectObjectsInteractively(ReliefObjectPath(), kSelectNoPutBack | kSelectNoUndo);
    RestoreStatusLine();
    DrawActiveObjects(kColourHighlight);
    // At least one whole record must have been picked. Otherwise the question is skipped and the
    // cancel branch restores the file.
    const bool picked = GetFileSizeQuiet(ActiveFile()) >= static_cast<int64_t>(sizeof(TVectorRecord));
    const int16_t choice = picked ? AskDeleteReliefFunctions() : kDeleteCancel;
    if (choice == kDeleteKeepContours) {
        ReleaseActiveFunctions();
        DeleteFileQuiet(backup);
        ClearActiveObjects();
    } else if (choice == kDeleteRemoveObjects) {
        // Painting in the plate colour wipes the objects off the screen, so it must happen while
        // the active file still holds them. Their property records are not deleted on this path.
        DrawActiveObjects(PlateColour);
        DeleteFileQuiet(backup);
        ClearActiveObjects();
        RedrawRelief();
    } else {
        RestoreReliefObjectFile(backup);
    }
}

// Copies objects out while the originals stay in the list. The tags are therefore only stripped
// from the copies, and DeleteActiveProperties is not called: it would take the properties from the
// originals.
void RunReliefListActiveCommand() {
    if (!ObjectFileHoldsObjects()) return;
    TakeUndoSnapshot(kUndoParkedObjects);
    ClearActiveObjects();
    WriteStatusLine(1, GetMessageText(kMsgPickReliefObjects, -39), kColourWhite, kColourBlack);
    SignalBeep();
    SelectObjectsInteractively(ReliefObjectPath(), kSelectCopy | kSelectNoPutBack | kSelectNoUndo);
    RestoreStatusLine();
    StripActiveTags();
    ZeroFirstActiveZ();
    OptimiseActiveOrder();
    AppendActiveToToolInput();
}

// ---- The list editor ---------------------------------------------------------------------------

bool RunReliefListDialog(int16_t& result, int32_t& position, int32_t& record) {
    result = 0;
    record = 0;
    if (!ObjectFileHoldsObjects()) return false;
    int32_t count = 0;
    CountReliefListEntries(count);
    // Zero or one entry returns false before the panel is opened, so there is nothing to close.
    if (count < 2) return false;
    const int32_t last = count - 1;
    TPopupPanel panel;
    TScreenRect listRect;
    OpenReliefListPanel(panel, listRect);
    position = ReliefListPosition;
    // Reads position by reference and refreshes record with it, so after each move the highlighted
    // object, the rows and the record handed to the caller belong together.
    const auto show = [&] {
        TReliefListWindow window;
        ReadReliefListWindow(position, window, record);
        DrawReliefListObject(record, kColourHighlight);
        DrawReliefListRows(position, window, listRect);
    };
    show();
    for (;;) {
        if (ShowContourOrderHook.IsFilled()) ShowContourOrderHook(ReliefObjectPath());
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kListDialogOffsetY);
        menu.Title = GetMessageText(2271, -39);
        menu.PageKeysExit = 1;
        menu.Items[0] = GetMessageText(845, -30) + " " + std::to_string(position + 1);
        menu.ItemPictures[0] = "Nummer";
        SetItem(menu, 2, 1491, "D_Erster", 1);
        SetItem(menu, 3, 1492, "D_Letzter", 1);
        SetItem(menu, 4, 1500, "D_Vorher", 1);
        SetItem(menu, 5, 1501, "D_Naechster", 1);
        SetItem(menu, 6, 1651, "RelVTREdit", kStateEnds);
        SetItem(menu, 7, 2120, "SortUmkehr", kStateEnds);
        SetItem(menu, 8, 2014, "Loeschen", kStateEnds);
        SetItem(menu, 9, 2272, "Kopieren_W", kStateEnds);
        SetItem(menu, 10, 2273, "Einfuegen", kStateEnds);
        menu.Choice = 1;
        RunChoiceMenu(menu);
        result = menu.Choice;
        // The menu was left by a key instead of an item. Cursor keys become the matching item, for
        // instance Page Down becomes 5, the next entry. Any other key leaves -1, which neither
        // moves nor ends the loop, so the menu opens again.
        if (result == -1) {
            switch (LastKeyCode) {
                case kKeyHome: result = 2; break;
                case kKeyUp:
                case kKeyPageUp: result = 4; break;
                case kKeyEnd: result = 3; break;
                case kKeyDown:
                case kKeyPageDown: result = 5; break;
                default: break;
            }
            // The key is used up here; otherwise it could be taken for a new one later.
            LastKeyCode = 0;
        }
        if (result >= 1 && result <= 5) {
            // The old entry loses its highlight now, because show() overwrites record with the new
            // entry's start.
            DrawReliefListObject(record, kColourObjects);
            switch (result) {
                case 1: {
                    float value = static_cast<float>(position + 1);
                    uint8_t exitCode = 0;
                    InputValueWithSteps(GetMessageText(845, -39), static_cast<int16_t>(ScreenWidth / 8), 6, false,
                                        value, 1.0f, 999999.0f, 1.0f, 0, exitCode);
                    // The user enters numbers from 1 and the position counts from 0: 3 gives 3.5,
                    // cut to 3, less 1 is 2. Exit code 3 keeps the old position.
                    if (exitCode != 3) position = static_cast<int32_t>(value + 0.5f) - 1;
                    break;
                }
                case 2: position = 0; break;
                case 3: position = last; break;
                case 4:
                    if (position > 0) --position;
                    break;
                case 5:
                    if (position < last) ++position;
                    break;
                default: break;
            }
            show();
            continue;
        }
        if (result == 0 || (result >= 6 && result <= 10)) break;
    }
    CloseReliefListPanel(panel);
    return true;
}

void DeleteListEntry(int32_t record) {
    // The question comes before the undo snapshot, so a cancel changes no file and only takes back
    // the highlight.
    const int16_t choice = AskDeleteReliefFunctions();
    if (choice == kDeleteKeepContours) {
        TakeReliefUndoSnapshot(true);
        // The copy has to come first: after the removal the same record index names the following
        // object, or the end of the file.
        CopyListObjectToActive(record);
        RemoveListObject(record);
        ReleaseActiveFunctions();
    } else if (choice == kDeleteRemoveObjects) {
        TakeReliefUndoSnapshot(false);
        CopyListObjectToActive(record);
        RemoveListObject(record);
        DrawActiveObjects(PlateColour);
        ClearActiveObjects();
        RedrawRelief();
    } else {
        DrawReliefListObject(record, kColourObjects);
    }
}

void RunReliefFunctionListEditor() {
    int16_t result = 0;
    int32_t position = 0, record = 0;
    if (!RunReliefListDialog(result, position, record)) return;
    // Only a chosen command stores the position for the next opening; a cancelled dialog leaves
    // the former one.
    if (result >= 6 && result <= 10) ReliefListPosition = position;
    switch (result) {
        case 6:
            CopyListObjectToActive(record);
            WaitMouseButtonsUp();
            EditSelectedReliefFunction();
            break;
        case 7:
            WaitMouseButtonsUp();
            RunReliefListOrderDialog(record);
            break;
        case 8: DeleteListEntry(record); break;
        case 9:
            // The entry stays in the list and only its copy goes to the tools, so the tags are
            // stripped without deleting the property.
            CopyListObjectToActive(record);
            StripActiveTags();
            OptimiseVectorFileQuiet(ActiveFile(), kCopyOrderSize);
            AppendActiveToToolInput();
            break;
        case 10:
            WaitMouseButtonsUp();
            ReassignListObject(record);
            break;
        default: DrawReliefListObject(record, kColourObjects); break;
    }
}

// ---- Small menus -------------------------------------------------------------------------------

void PickWorkReliefPoint() {
    if (!ReliefFilePresent(ReliefFileName)) {
        ShowErrorMessage(kMsgNoObjectsThere);
        return;
    }
    int16_t raw = 0;
    int32_t level = 0;
    // The call fills raw and level, but neither is used afterwards.
    PickReliefPoint(raw, level, ReliefZAbsolute != 0);
    ClearHeader();
}

void RunReliefPaletteToggle() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(2274, -39);
    const bool objects = ReliefObjectsShown();
    // Picture and state reflect the switch as it stands when the menu opens, so the menu is built
    // anew on each call.
    SetItem(menu, 1, 2360, objects ? "Eingabe" : "Abbruch", objects ? 5 : 3);
    SetItem(menu, 2, 1919, ReliefStoreOverlay ? "Eingabe" : "Abbruch", ReliefStoreOverlay ? 6 : 3);
    SetItem(menu, 3, 1087, "PaletteAusw", 1);
    menu.Choice = 1;
    RunChoiceMenu(menu);
    switch (menu.Choice) {
        case 1: ToggleReliefObjects(); break;
        case 2: ReliefStoreOverlay = !ReliefStoreOverlay; break;
        case 3: ChooseReliefPalette(RedrawView); break;
        // Leaving the menu without a choice skips the redraw below.
        default: return;
    }
    RedrawRelief();
}

// Must run before the commands are used through their hooks.
void RegisterReliefListEditorCommands() {
    DeleteReliefFunctionsHook = DeleteReliefFunctions;
    RunReliefFunctionListEditorHook = RunReliefFunctionListEditor;
    TransformReliefObjectHook = TransformReliefObject;
    RunReliefListActiveCommandHook = RunReliefListActiveCommand;
    PickWorkReliefPointHook = PickWorkReliefPoint;
    RunReliefPaletteToggleHook = RunReliefPaletteToggle;
}

}  // namespace zevo
