/*
 * Changes the order of contours in a layer file by rearranging whole ranges of records and leaving
 * the records themselves unaltered. RunPathSortMenu drives it in a loop: number the contours on
 * screen, take a choice, apply it to the current layer file, redraw. The single-contour actions
 * ask for a point first and then work on records loaded into memory, while the whole-layer sorts
 * are left to the sorting routines. The contour moves share the layer file and the active objects
 * file, which carries a cut-out contour between its removal and its return. A layer is replaced
 * only after its new contents have been written out to another file.
 */
#include "editing/ContourOrder.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "toolpath/ContourSorting.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/ContourSplitCommand.h"
#include "ui/PointInput.h"
#include "ui/RedrawModes.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

// Messages.
constexpr int16_t kMsgPointOrTyped = 32;
constexpr int16_t kMsgPickObject = 1168;
constexpr int16_t kMsgOrderTitle = 1443;
constexpr int16_t kMsgSortAuto = 1490;
constexpr int16_t kMsgToFront = 1491;
constexpr int16_t kMsgToEnd = 1492;
constexpr int16_t kMsgEarlier = 1500;
constexpr int16_t kMsgLater = 1501;
constexpr int16_t kMsgReverse = 1502;
constexpr int16_t kMsgPathsAndContours = 1503;
constexpr int16_t kMsgInnerFirst = 1504;
constexpr int16_t kMsgOuterFirst = 2308;

// Texts of the order menu are read whole.
constexpr int16_t kTextLength = -39;
constexpr uint16_t kMarkColour = 12;
constexpr uint16_t kLabelBackground = 261;
constexpr uint16_t kLabelColour = 13;
// MovePickedContour writes the contour back itself, so the pick has to remove it from the layer;
// without the removal the contour would end up there twice.
constexpr uint8_t kTakeContourFlags = kTakeBySegment | kTakeDraw | kTakeRemove;

// The index of the first contour start, or records.size() when there is none.
size_t FirstContourStart(const std::vector<TVectorRecord>& records) {
    for (size_t k = 0; k < records.size(); ++k)
        if (records[k].Op == op::ContourStart) return k;
    // With no start found, the result used as an insert position puts a contour behind all the
    // loose records.
    return records.size();
}

// Writes the records to the file's ".BAK" name and renames that over the file; false
// (CalcErrorCode set by the file routines) when it could not be written whole.
bool ReplaceFileRecords(const std::string& file, const std::vector<TVectorRecord>& records) {
    std::string bak;
    MakeBakFileName(file, bak);
    if (!WriteVectorRecords(bak, records, false)) {
        // A partly written copy is discarded here, before the rename, so the file itself has not
        // been touched.
        EraseQuiet(bak);
        return false;
    }
    return ReplaceFileWith(bak, file);
}

// The point of a pick, or false unless the left button gave it.
bool AskPoint(int16_t message, TVectorRecord2D& point) {
    point = TVectorRecord2D{op::Point, 0.0f, 0.0f};
    InputPoint(GetMessageText(message, -39), point);
    // Both tests are needed: the point must not come back as an empty record, and the button that
    // ended the input must be the left one.
    return point.Op != op::Empty && MouseButtons == kMouseLeft;
}

void RecountLayer() { UpdateCurrentLayerRecordCount(); }

}  // namespace

// Collects the indexes of the contour starts, finds the contour holding the picked record, and
// rebuilds the list with two adjacent ranges exchanged. The result is a permutation of the input,
// so its size never changes.
std::vector<TVectorRecord> SwapContourRecords(const std::vector<TVectorRecord>& records, int32_t picked,
                                              uint8_t direction) {
    std::vector<size_t> starts;
    for (size_t k = 0; k < records.size(); ++k)
        if (records[k].Op == op::ContourStart) starts.push_back(k);
    // Records ahead of the first start belong to no contour, so picking one swaps nothing. The
    // test for an empty list must come before front(), which is undefined on an empty vector.
    if (picked < 0 || starts.empty() || static_cast<size_t>(picked) < starts.front() ||
        static_cast<size_t>(picked) >= records.size())
        return records;
    size_t c = 0;  // the contour that holds the picked record
    while (c + 1 < starts.size() && starts[c + 1] <= static_cast<size_t>(picked)) ++c;
    // The two neighbours swapped: a (earlier) and a + 1.
    size_t a = 0;
    if (direction == 0) {
        if (c == 0) return records;  // already the first: the records ahead of it stay first
        a = c - 1;
    } else {
        if (c + 1 == starts.size()) return records;  // already the last
        a = c;
    }
    // With starts at 1, 4 and 6 in 9 records, picked 5 and direction 0, c is 1 and a is 0. So
    // first is 1, middle 4 and end 6, and the new order is record 0, then 4 to 5, then 1 to 3,
    // then 6 to 8.
    const size_t first = starts[a], middle = starts[a + 1];
    // When the later neighbour is the last contour, no further start bounds it and its range runs
    // to the end of the list.
    const size_t end = a + 2 < starts.size() ? starts[a + 2] : records.size();
    std::vector<TVectorRecord> out;
    out.reserve(records.size());
    out.insert(out.end(), records.begin(), records.begin() + static_cast<std::ptrdiff_t>(first));
    out.insert(out.end(), records.begin() + static_cast<std::ptrdiff_t>(middle),
               records.begin() + static_cast<std::ptrdiff_t>(end));
    out.insert(out.end(), records.begin() + static_cast<std::ptrdiff_t>(first),
               records.begin() + static_cast<std::ptrdiff_t>(middle));
    out.insert(out.end(), records.begin() + static_cast<std::ptrdiff_t>(end), records.end());
    return out;
}

void SwapContourWithNeighbour(const std::string& file, uint8_t direction) {
    TVectorRecord2D point{};
    if (!AskPoint(kMsgPointOrTyped, point)) return;
    int32_t index = 0;
    FindNearestInFile(file, point, index, 0);
    if (point.Op == op::Empty || index <= 0) return;
    const std::vector<TVectorRecord> records = LoadVectorRecords(file);
    if (records.empty()) return;
    std::vector<TVectorRecord> swapped = SwapContourRecords(records, index, direction);
    if (swapped.size() != records.size()) return;
    // SwapContourRecords signals "nothing to swap" by returning its input, so a bytewise
    // comparison decides whether the file needs rewriting at all.
    bool same = true;
    for (size_t k = 0; k < records.size() && same; ++k)
        same = std::memcmp(&records[k], &swapped[k], sizeof(TVectorRecord)) == 0;
    if (same) return;
    ReplaceFileRecords(file, swapped);
}

// Works in two stages: the contour is cut from the layer into the active objects file, then
// appended to the layer or merged in memory ahead of the other contours.
void MovePickedContour(bool toFront) {
    TVectorRecord2D point{};
    if (!AskPoint(kMsgPickObject, point)) return;
    // Taken after the pick, so a cancelled pick leaves no snapshot, and before TakeContourAt,
    // which already alters the layer.
    TakeUndoSnapshot(kUndoCurrentLayer);
    const std::string layer = CurrentLayerFileName();
    const std::string taken = WorkFilePath(kActiveObjectsFile);
    CreateEmptyFile(taken);
    uint8_t found = 0;
    TakeContourAt(layer, point, kTakeContourFlags, found);
    if (found == 0) return;
    const uint16_t pen = CurrentLayerPen();
    if (!toFront) {
        // A short append cuts the layer back; the contour then stays in the buffer file.
        if (AppendVectorFileWhole(taken, layer, pen)) CreateEmptyFile(taken);
        return;
    }
    const std::vector<TVectorRecord> rest = LoadVectorRecords(layer);
    const std::vector<TVectorRecord> contour = LoadVectorRecords(taken);
    // A layer that loads empty is fine if the contour was all it held. If it still counts records,
    // loading failed, and going on would overwrite them with the contour alone.
    if (contour.empty() || (rest.empty() && GetRecordCount(layer) > 0)) return;
    // If the rest has 10 records with its first start at index 2, a contour of 4 records goes in
    // at 2 to 5 and the other 8 follow, 14 in all.
    const size_t head = FirstContourStart(rest);
    std::vector<TVectorRecord> out;
    out.reserve(rest.size() + contour.size());
    out.insert(out.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(head));
    out.insert(out.end(), contour.begin(), contour.end());
    out.insert(out.end(), rest.begin() + static_cast<std::ptrdiff_t>(head), rest.end());
    const std::string scratch = WorkFilePath(kScratchFile);
    if (!WriteVectorRecords(scratch, out, false)) return;
    if (!ReplaceFileWith(scratch, layer)) return;
    // Emptied only once the new layer is in place; until then this file holds the contour that the
    // layer has lost.
    CreateEmptyFile(taken);
    HideSoftwareCursor();
    DrawVectorFile(layer, platform::R2_COPYPEN, pen, 0);
}

void ShowContourOrder(const std::string& file) {
    const std::vector<TVectorRecord> records = LoadVectorRecords(file);
    HideSoftwareCursor();
    int32_t n = 0;
    for (const TVectorRecord& r : records) {
        if (r.Op != op::ContourStart) continue;
        ++n;
        int16_t sx = 0, sy = 0;
        WorldToScreen(r.X, r.Y, sx, sy);
        SetDrawMode(platform::R2_COPYPEN, kMarkColour);
        DrawFrameRect(sx - 2, sy - 2, sx + 3, sy + 3);
        const std::string text = std::to_string(n).substr(0, 10);
        const int w = GetLabelTextWidth(text);
        int x = sx, y = sy;
        // A label that would cross the right or lower edge moves to the other side of the point.
        // With X2 at 1000, a start at 990 and a width of 14, 1004 is too far, so x becomes 976.
        if (x + w > GraphicArea.X2) x -= w;
        if (y + 11 > GraphicArea.Y2) y -= 9;
        SetFillStyle(1, kLabelBackground);
        DrawRectangle(x + 1, y, x + w + 2, y + 9);
        SetDrawColour(kLabelColour);
        DrawLabelText(x + 2, y + 1, text);
    }
}

void RunPathSortMenu() {
    // The active objects must be back in the layer first, because MovePickedContour empties their
    // file to use it as its buffer.
    if (!ReturnActiveObjects(kConfirmToolRecords | kConfirm3DPoints | kConfirmStartMarks)) return;
    struct Item {
        int16_t message;
        const char* picture;
    };
    static constexpr Item kItems[] = {{kMsgSortAuto, "SortAuto"},          {kMsgToFront, "KopAusLayer"},
                                      {kMsgToEnd, "LayVersc"},             {kMsgEarlier, "Sort1Vor"},
                                      {kMsgLater, "Sort1Hinten"},          {kMsgReverse, "SortUmkehr"},
                                      {kMsgPathsAndContours, "SortBahnStre"}, {kMsgInnerFirst, "SortInnAuss"},
                                      {kMsgOuterFirst, "SortAussInn"}};
    for (;;) {
        const std::string layer = CurrentLayerFileName();
        ShowContourOrder(layer);
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = GraphicArea.Y1;
        menu.Title = GetMessageText(kMsgOrderTitle, kTextLength);
        // Item i comes back as choice i + 1, so the order of kItems must match the cases of the
        // switch below; 0 ends the loop.
        for (size_t i = 0; i < std::size(kItems); ++i) {
            menu.Items[i] = GetMessageText(kItems[i].message, kTextLength);
            menu.ItemPictures[i] = kItems[i].picture;
        }
        RunChoiceMenu(menu);
        if (menu.Choice == 0) break;
        switch (menu.Choice) {
            case 1:
                TakeUndoSnapshot(kUndoCurrentLayer);
                SortContoursByTravel(layer);
                RecountLayer();
                break;
            case 2:
            case 3:
                // No snapshot here, unlike the neighbouring cases: MovePickedContour takes its own
                // once a point has been given.
                MovePickedContour(menu.Choice == 2);
                RecountLayer();
                break;
            case 4:
            case 5:
                TakeUndoSnapshot(kUndoCurrentLayer);
                SwapContourWithNeighbour(layer, menu.Choice == 4 ? 0 : 1);
                RecountLayer();
                break;
            case 6:
                TakeUndoSnapshot(kUndoCurrentLayer);
                ReverseContourOrder(layer);
                RecountLayer();
                break;
            case 7: JoinContoursOfCurrentLayer(); break;
            case 8:
            case 9:
                TakeUndoSnapshot(kUndoCurrentLayer);
                SortContoursInnerFirst(layer, "", menu.Choice == 8 ? 0 : 1);
                RecountLayer();
                break;
            default: break;
        }
        // The redraw comes before the next pass, which draws the new numbers on top of the fresh
        // view.
        RedrawView("", 2);
    }
    EnterDefaultCommandMode();
}

}  // namespace zevo
