/*
 * Lets the user change the order of the relief list and give a listed object new contours. Both
 * commands need a usable relief object file and a point from the left button; the object nearest
 * to it is passed on as a record position. The order dialog turns that position into an entry
 * index, then repeats a cycle of reading the window, drawing the rows, running the menu and
 * applying the choice. Edits go straight into the relief object file, so both paths first save it
 * under the order copy's name and put it back from there on cancel or refusal. The commands are
 * reached through hooks that the registration at the end fills.
 */
#include "reliefmodel/ReliefListOrderDialog.h"

#include <algorithm>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefView.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/ObjectSelection.h"
#include "ui/PanelFaces.h"
#include "ui/PointInput.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

// Optional: the order numbers are drawn only once a handler has been put in here.
Hook<void(const std::string& file)> ShowContourOrderHook;

namespace {

constexpr int kPanelWidth = 192;
constexpr int kPanelRows = 19;
// Used for the panel height and for the row spacing, so both change together.
constexpr int kRowHeight = 16;
constexpr int kPanelTopOffset = 17;
constexpr int kOrderMenuOffsetY = 305;
constexpr uint32_t kFieldRgb = 0xDCDCDC;
constexpr uint32_t kKeyRgb = 0xC0C0C0;
constexpr uint32_t kWhiteRgb = 0xFFFFFF;
constexpr uint16_t kColourOtherRows = 274;
constexpr uint16_t kStatusBackground = 261;
// The smallest relief object file that holds two records.
constexpr int64_t kMinListFileBytes = 26;
constexpr uint16_t kMsgNoObjects = 42;

std::string ListPath() { return ReliefObjectPath(); }
std::string OrderCopy() { return WorkFilePath(kListOrderBackupFile); }

// With a limit of 26 bytes a record takes 13, so a file with a single record is refused with the
// message.
bool ListFileUsable() {
    if (GetFileSizeQuiet(ListPath()) >= kMinListFileBytes) return true;
    ShowErrorMessage(kMsgNoObjects);
    return false;
}

// The whole vector file (empty when unreadable).
std::vector<TVectorRecord> LoadRecords(const std::string& path) {
    // Only whole records are returned. The buffer is sized by rounding the file size down and is
    // cut again to what was really read, so a trailing fragment is dropped and a failed read gives
    // an empty vector.
    std::vector<TVectorRecord> records;
    platform::FileHandle handle = platform::kNoHandle;
    if (platform::OpenFile(path, platform::Access::ReadOnly, handle) != 0) return records;
    int64_t bytes = 0;
    if (platform::FileSize(handle, bytes) != 0 || bytes < 0) bytes = 0;
    records.resize(static_cast<size_t>(bytes) / sizeof(TVectorRecord));
    size_t done = 0;
    if (!records.empty() && platform::ReadFile(handle, records.data(), records.size() * sizeof(TVectorRecord), done) != 0)
        done = 0;
    platform::CloseFile(handle);
    records.resize(done / sizeof(TVectorRecord));
    return records;
}

void ShowOrderNumbers() {
    if (ShowContourOrderHook.IsFilled()) ShowContourOrderHook(ListPath());
}

// Asks a point; true when the left button gave it.
bool AskPoint(const std::string& prompt, TVectorRecord2D& point) {
    // Reset first, so that an input that leaves the point untouched is seen as Op Empty and counts
    // as no answer.
    point = TVectorRecord2D{};
    InputPoint(prompt, point);
    return point.Op != op::Empty && MouseButtons == kMouseLeft;
}

// The nearest object to the point, copied into the active objects and drawn highlighted.
int32_t TakeNearestObject(const TVectorRecord2D& point) {
    // Two steps go by the same point: the search yields the record position that the callers work
    // with, and the take fills the active objects file and draws. The result is a record position,
    // not an entry index.
    int32_t position = 0;
    FindNearestListObject(ListPath(), point.X, point.Y, position);
    uint8_t found = 0;
    TakeContourAt(ListPath(), point, kTakeBySegment | kTakeDraw, found);
    return position;
}

}  // namespace

// ---- Panel and rows ------------------------------------------------------------------------------

void OpenReliefListPanel(TPopupPanel& panel, TScreenRect& listRect) {
    panel = TPopupPanel{};
    // Both edges are inclusive, hence the + 1: a screen 1024 wide gives X2 1023 and X1 832, which
    // is 192 pixels.
    panel.X2 = static_cast<int16_t>(ScreenWidth - 1);
    panel.X1 = static_cast<int16_t>(panel.X2 - kPanelWidth + 1);
    panel.Y1 = static_cast<int16_t>(GraphicArea.Y1 + kPanelTopOffset);
    panel.Rows = kPanelRows;
    panel.Y2 = static_cast<int16_t>(panel.Y1 + kPanelRows * kRowHeight);
    OpenPanel(panel);
    DrawPanelFace(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(kMsgReliefListCaption, -39), 5);
    listRect = TScreenRect{};
    listRect.Visible = 1;
    listRect.X1 = static_cast<int16_t>(panel.X1 + 4);
    listRect.X2 = static_cast<int16_t>(panel.X2 - 4);
    // The panel is 19 * 16 = 304 high; less 28 above and 4 below, 272 remain, exactly 17 rows of
    // 16 for the window's slots. Changing one of these numbers means changing the others.
    listRect.Y1 = static_cast<int16_t>(panel.Y1 + 28);
    listRect.Y2 = static_cast<int16_t>(panel.Y2 - 4);
}

void CloseReliefListPanel(TPopupPanel& panel) { ClosePanel(panel); }

void DrawReliefListRow(int32_t index, const TVectorRecord& start, int x1, int x2, int y, uint16_t colour) {
    SetDrawColour(colour);
    const std::string number = std::to_string(index + 1);
    DrawLabelTextSized(x1, y + 2, number, 6, 12);
    int x = GetLabelTextWidthSized(number, 6, 12) + 4;
    // Short numbers share one icon column: a text width of 12 gives 16, which becomes 14, while a
    // width of 18 gives 22 and stays. Longer numbers push the icons to the right.
    if (x < 18) x = 14;
    TReliefFunctionDescription d;
    DescribeReliefFunction(start.Z, d);
    for (const std::string* icon : {&d.ToolIcon, &d.CombineIcon, &d.LineKindIcon}) {
        // A missing icon takes no room, so the next icon or the text moves up into its place.
        if (icon->empty()) continue;
        DrawBitmapResourceKeyed(x1 + x, y - 4, 16, 16, *icon, kKeyRgb, kFieldRgb);
        x += 20;
    }
    // Characters are cut from the end until the text fits what the number and icons left over. In
    // the panel x2 - x1 is 183; with x at 14 and three icons x becomes 74, and the text may be 183
    // - 74 + 12 = 121 wide.
    std::string text = d.Text;
    while (!text.empty() && GetLabelTextWidth(text) > (x2 - x1) - x + 12) text.pop_back();
    SetDrawColour(colour);
    DrawLabelText(x1 + x, y, text);
}

void DrawReliefListRows(int32_t entry, const TReliefListWindow& window, const TScreenRect& listRect) {
    FillRectangleRgb(listRect.X1, listRect.Y1, listRect.X2, listRect.Y2, kFieldRgb);
    // The white band marks the current entry. Its row is the middle slot, at Y1 + 8 * 16 = Y1 +
    // 128, with icons from 4 pixels above, so a band from 123 to 140 encloses it. It must be
    // painted after the field and before the rows.
    FillRectangleRgb(listRect.X1, listRect.Y1 + 123, listRect.X2, listRect.Y1 + 140, kWhiteRgb);
    for (int i = -kListWindowHalf; i <= kListWindowHalf; ++i) {
        const TVectorRecord& start = window.Slots[i + kListWindowHalf];
        // Near the ends of the list the window has empty slots, which are zero records. With entry
        // 0 the upper eight rows stay blank and entry 0 stands in the middle row.
        if (start.Op != op::ContourStart) continue;
        const int y = listRect.Y1 + (i + kListWindowHalf) * kRowHeight;
        DrawReliefListRow(entry + i, start, listRect.X1, listRect.X2, y,
                          i == 0 ? kColourReliefHighlight : kColourOtherRows);
    }
}

// ---- The order dialog ------------------------------------------------------------------------------

ListOrderEnd RunReliefListOrderDialog(int32_t position) {
    int32_t count = 0;
    CountReliefListEntries(count);
    // Tested before the undo snapshot, the copy and the panel, so a list with nothing to reorder
    // leaves no trace.
    if (count < 2) return ListOrderEnd::NotOpened;
    TakeReliefUndoSnapshot(false);
    // Has to precede the first edit, because cancelling restores the list from this copy.
    CopyFileBytes(ListPath(), OrderCopy(), false);
    TPopupPanel panel;
    TScreenRect listRect;
    OpenReliefListPanel(panel, listRect);
    int32_t entry = 0;
    GetReliefListEntryIndex(position, entry);
    bool changed = false;
    int16_t result = 0;
    bool ended = false;
    struct Item {
        int16_t message;
        const char* picture;
    };
    // The order is binding: item i is answered as Choice i + 1, which the switch below relies on,
    // and index 6 is the OK item whose state is set separately.
    static constexpr Item kItems[] = {{2117, "Nummer"},   {1491, "KopAusLayer"}, {1492, "LayVersc"},
                                      {1500, "Sort1Vor"}, {1501, "Sort1Hinten"}, {1502, "SortUmkehr"},
                                      {787, "OK"}};
    while (!ended) {
        // Count, window and record position are read anew in each pass, since every move shifts
        // records in the file. The inner max keeps the upper clamp bound at 0 when no entry is
        // left.
        CountReliefListEntries(count);
        entry = std::clamp(entry, 0, std::max(0, count - 1));
        TReliefListWindow window;
        int32_t current = 0;
        ReadReliefListWindow(entry, window, current);
        DrawReliefListRows(entry, window, listRect);
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kOrderMenuOffsetY);
        menu.Title = GetMessageText(kMsgOrderMenuTitle, -39);
        for (size_t i = 0; i < std::size(kItems); ++i) {
            menu.Items[i] = GetMessageText(kItems[i].message, -39);
            menu.ItemPictures[i] = kItems[i].picture;
        }
        menu.ItemStates[6] = changed ? 1 : 3;
        menu.Choice = 1;
        RunChoiceMenu(menu);
        result = menu.Choice;
        switch (result) {
            case 1:
                MoveListObjectToNumber(current, entry);
                changed = true;
                ended = true;
                break;
            case 2:
                // The index is set to where the object will be, so the next pass marks the same
                // object again. The move itself uses the record position read before it.
                entry = 0;
                MoveListObjectToEnd(current, 1);
                changed = true;
                break;
            case 3:
                entry = count - 1;
                MoveListObjectToEnd(current, 0);
                changed = true;
                break;
            case 4:
                // The first entry has no predecessor, so nothing is written and the list does not
                // count as changed. Otherwise entry 3 becomes 2, while current still names the
                // object's position before the swap.
                if (entry > 0) {
                    --entry;
                    SwapListObjectWithNeighbour(current, 0);
                    changed = true;
                }
                break;
            case 5:
                if (entry < count - 1) {
                    ++entry;
                    SwapListObjectWithNeighbour(current, 1);
                    changed = true;
                }
                break;
            case 6:
                // The entry index stays, so the marker keeps its place in the list and shows
                // another object: in a list of 5, entry 0 now shows the one that was last.
                ReverseReliefList();
                changed = true;
                break;
            // OK closes the dialog only after a change; before that the loop simply runs again.
            case 7: ended = changed; break;
            default: ended = true; break;
        }
        if (result >= 1) {
            RedrawEditOverlays();
            ShowOrderNumbers();
        }
    }
    ListOrderEnd end = ListOrderEnd::Accepted;
    // A choice of 0 is the cancel. It undoes all edits of this dialog at once, whereas any other
    // end leaves the file as edited and remembers the entry index.
    if (result == 0) {
        CopyFileBytes(OrderCopy(), ListPath(), false);
        end = ListOrderEnd::Cancelled;
    } else {
        ReliefListPosition = entry;
    }
    CloseReliefListPanel(panel);
    return end;
}

void RunReliefListOrderCommand() {
    if (!ListFileUsable()) return;
    ShowOrderNumbers();
    TVectorRecord2D point{};
    if (!AskPoint(GetMessageText(kMsgPickForOrder, 39), point)) return;
    RunReliefListOrderDialog(TakeNearestObject(point));
}

// ---- Reassigning contours ---------------------------------------------------------------------------

bool ReassignListObject(int32_t position) {
    // Replaces the contours of one object while keeping its place in the list and its tag. The
    // selection can change the file, so the position given is valid only until then, and the
    // object is located again afterwards.
    const std::vector<TVectorRecord> before = LoadRecords(ListPath());
    if (position < 0 || static_cast<size_t>(position) >= before.size()) return false;
    const TVectorRecord object = before[static_cast<size_t>(position)];
    // The object is found again after the selection by its tag and its place among the
    // starts of that tag.
    int32_t sameTagBefore = 0;
    // Untagged objects may share a Z, so the tag alone is not enough. With two earlier starts of
    // the same Z, the object is the third match in the search after the selection.
    for (int32_t k = 0; k < position; ++k)
        if (before[static_cast<size_t>(k)].Op == op::ContourStart && before[static_cast<size_t>(k)].Z == object.Z)
            ++sameTagBefore;
    CopyFileBytes(ListPath(), OrderCopy(), false);

    // Emptied first, so that what is read back below comes from this selection and not from the
    // object taken when the point was picked.
    CreateEmptyFileQuiet(WorkFilePath(kActiveObjectsFile));
    ActiveBufferInUse = 0;
    WriteStatusLine(1, GetMessageText(kMsgSelectNewContours, -29), kStatusBackground, kColourOtherRows);
    SignalBeep();
    SelectObjectsInteractively(ListPath(), kSelectNoPutBack);
    RestoreStatusLine();
    const std::vector<TVectorRecord> selected = LoadRecords(WorkFilePath(kActiveObjectsFile));
    if (selected.empty()) return false;

    // Where the object stands now; a selection that took the object itself is refused.
    std::vector<TVectorRecord> rest = LoadRecords(ListPath());
    int32_t now = -1;
    int32_t seen = 0;
    for (size_t k = 0; k < rest.size(); ++k) {
        if (rest[k].Op != op::ContourStart || rest[k].Z != object.Z) continue;
        if (seen == sameTagBefore) {
            now = static_cast<int32_t>(k);
            break;
        }
        ++seen;
    }
    // Only a tag at or below -1000 identifies one object, so only then does a selected start with
    // the same Z mean that the object itself was selected.
    const bool objectTaken = std::any_of(selected.begin(), selected.end(), [&](const TVectorRecord& r) {
        return r.Op == op::ContourStart && r.Z == object.Z && object.Z <= -1000.0f;
    });
    if (now < 0 || objectTaken || object.Op != op::ContourStart) {
        ShowWarning(GetMessageText(5109, -39));
        // Brings back whatever the selection removed from the list file.
        CopyFileBytes(OrderCopy(), ListPath(), false);
        ClearActiveObjects();
        RedrawView("", 7);
        return false;
    }

    TakeReliefUndoSnapshot(true);
    ConvertPenUpMoves(WorkFilePath(kActiveObjectsFile), 1);
    std::vector<TVectorRecord> joined = LoadRecords(WorkFilePath(kActiveObjectsFile));
    CopyFileBytes(WorkFilePath(kActiveObjectsFile), OrderCopy(), false);
    if (joined.empty()) return false;
    // The first record is the start that the list reads, so giving it the old Z makes the new
    // contours the same relief function as before.
    joined.front().Z = object.Z;

    // The old object covers the records from now up to, not including, end. With now 10 and the
    // next start at 15, records 10 to 14 are replaced; for the last object end is the record
    // count.
    size_t end = static_cast<size_t>(now) + 1;
    while (end < rest.size() && rest[end].Op != op::ContourStart) ++end;
    std::vector<TVectorRecord> out(rest.begin(), rest.begin() + now);
    out.insert(out.end(), joined.begin(), joined.end());
    out.insert(out.end(), rest.begin() + static_cast<std::ptrdiff_t>(end), rest.end());
    platform::FileHandle handle = platform::kNoHandle;
    const std::string temporary = ListPath() + "~";
    bool ok = platform::CreateFile(temporary, platform::Access::WriteOnly, handle) == 0;
    if (ok) {
        size_t done = 0;
        ok = platform::WriteFile(handle, out.data(), out.size() * sizeof(TVectorRecord), done) == 0;
        // The close comes first in the expression so that the handle is released even after a
        // failed write; a failed close also counts as a failure.
        ok = platform::CloseFile(handle) == 0 && ok;
    }
    // The list file is replaced only after the new one was written and closed in full.
    if (ok) ok = platform::MoveFile(temporary, ListPath(), true) == 0;
    if (!ok) platform::DeleteFile(temporary);
    // The snapshot name follows from the tag, which the new contours have taken over, so a file
    // made for the old contours would otherwise still be found under it.
    DeleteFileQuiet(GetReliefSnapshotName(DecodePropertyNumber(object.Z)));
    ClearActiveObjects();
    RedrawView("", 7);
    return ok;
}

void RunReliefListPickCommand() {
    if (!ListFileUsable()) return;
    TVectorRecord2D point{};
    if (!AskPoint(GetMessageText(kMsgPickForReassign, -29), point)) return;
    // The click that picked the object must be over before the selection starts reading the mouse.
    WaitMouseButtonsUp();
    ReassignListObject(TakeNearestObject(point));
}

// Has to run before either command is called through its hook.
void RegisterReliefListOrderCommands() {
    RunReliefListOrderCommandHook = RunReliefListOrderCommand;
    RunReliefListPickCommandHook = RunReliefListPickCommand;
}

}  // namespace zevo
