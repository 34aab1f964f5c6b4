/*
 * Moves and duplicates the active objects: menus and forms settle a mode and its numbers, and the
 * work is then done on files of vector records. The move menu and a loaded vector file end in the
 * same placement call, while row and tile arrays append shifted copies to the current layer. Layer
 * transfers append the active objects to a layer file and clear them only after the appends
 * arrived whole, so that a short write loses nothing. CurrentLayer is shared state that the layer
 * panel changes, so the former layer is remembered before the panel opens and set again before the
 * work ends.
 */
#include "editing/MoveCopyArrays.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>
#include <string>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/FolderSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "editing/ActivePlacement.h"
#include "editing/ArrayCopies.h"
#include "editing/PolarArray.h"
#include "ui/ChoiceMenus.h"
#include "ui/CurrentLayer.h"
#include "ui/FileDlg.h"
#include "ui/ObjectSelection.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"

namespace zevo {

TestSeam<int64_t(int16_t drive)> ArrayDiskFreeTestSeam{GetDiskFree};
TestSeam<void(uint8_t mode, uint8_t repeat)> PlaceActiveObjectsTestSeam{PlaceActiveObjects};

namespace {

constexpr int16_t kMsgTooLarge = 27;
constexpr int16_t kMsgMoveTitle = 777;
constexpr int16_t kMsgCopyTitle = 1307;
constexpr int16_t kMsgAbsolute = 336;
constexpr int16_t kMsgRelative = 337;
constexpr int16_t kMsgMoveXY = 727;
constexpr int16_t kMsgMoveX = 728;
constexpr int16_t kMsgMoveY = 729;
constexpr int16_t kMsgArrayTitle = 579;
constexpr int16_t kMsgRowArray = 1722;
constexpr int16_t kMsgPolarArray = 1125;
constexpr int16_t kMsgTileArray = 574;
constexpr int16_t kMsgColumns = 575;
constexpr int16_t kMsgRows = 576;
constexpr int16_t kMsgStepX = 577;
constexpr int16_t kMsgStepY = 578;
constexpr int16_t kMsgCount = 580;
constexpr int16_t kMsgPickContours = 384;
constexpr int16_t kMsgGoOnAnyway = 1083;

constexpr int32_t kRecordBytes = static_cast<int32_t>(sizeof(TVectorRecord));
// Exclusive limit for step times count in ArrayParametersValid; a product of exactly 10000 is
// already refused.
constexpr float kArrayReach = 10000.0f;
constexpr uint8_t kFormCancelled = 3;
constexpr uint16_t kLoadColour = 12;
constexpr uint8_t kLayerPanelCurrent = 4;
constexpr uint8_t kLayerPanelSource = 3;
constexpr uint8_t kSpecial3DPoints = 2;
constexpr uint8_t kPlaceLoadedFile = kPlaceMove + kPlaceAbsolute;
constexpr float kReferenceZ = -3.0f;

std::string ActiveFile() { return WorkFilePath(kActiveObjectsFile); }

// Whole records only: the integer division drops an incomplete record at the end of the file.
int32_t RecordsIn(const std::string& name) { return GetFileSizeBytes(name) / kRecordBytes; }

// A menu at the pointer with its title (a message trimmed to the width).
void StartPointerMenu(TChoiceMenu& menu, int16_t title, int16_t width) {
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(title, static_cast<int16_t>(-width));
}

// Items are numbered from 1, as the menu's Choice reports them, while the arrays behind them start
// at 0.
void SetMenuItem(TChoiceMenu& menu, int item, int16_t message, const char* picture) {
    menu.Items[item - 1] = GetMessageText(message, -39);
    menu.ItemPictures[item - 1] = picture;
}

// The program's own drawings end in ".LG1"; users' files may spell it in any case.
bool IsLg1File(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    // A dot in a folder name is no extension: for "a.LG1\part" the last dot stands before a
    // separator, so the answer is false.
    if (dot == std::string::npos || name.find_first_of("\\/", dot) != std::string::npos) return false;
    std::string extension = name.substr(dot);
    // The step through unsigned char is needed because toupper is undefined for negative values,
    // which letters above 127 give where char is signed.
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension == ".LG1";
}

// A count field's value as a whole number within 0 ... 999.
int16_t CountOf(float value) { return static_cast<int16_t>(std::clamp(std::nearbyint(value), 0.0f, 999.0f)); }

// Runs the copies of a row or tile array; the channels are open. False after a short
// write.
bool WriteArrayCopies(const TArrayChannels& channels, uint8_t mode, float dx, float dy, int16_t columns,
                      int16_t rows) {
    // 999 x 999 tiles are 998001 copies, far beyond 16 bits, so the copy counter has 32.
    const int32_t copies = int32_t{columns} * rows;
    for (int32_t k = 0; k < copies; ++k) {
        // A row steps by (dX, dY) from copy to copy; tiles by dX along and dY across rows.
        const TArrayCell cell = mode == kArrayRow ? TArrayCell{static_cast<int16_t>(k), static_cast<int16_t>(k)}
                                                  : ArrayCellOf(k, columns);
        // Each offset is computed from the cell and not added up from copy to copy, so rounding
        // errors do not grow along the array. With dx 12.5, column 3 lies at 37.5.
        TCopyTransform t;
        t.Dx = static_cast<float>(cell.Column) * dx;
        t.Dy = static_cast<float>(cell.Row) * dy;
        if (!AppendTransformedCopy(channels, t)) return false;
        // Asked after the copy is written, so an array ended by Esc holds at least one whole copy.
        // The result is still true: only a short write counts as incomplete.
        if (EscapePressed()) break;
    }
    return true;
}

}  // namespace

// ---- Move and copy -------------------------------------------------------------------------

void RunMoveCopyMenu(uint8_t copy) {
    // The loop goes on until an item sets a placement mode. Item 1 only flips this flag, and the
    // next pass builds the menu again with the other text and picture.
    bool relative = true;
    uint8_t mode = 0;
    while (mode == 0) {
        TChoiceMenu menu;
        StartPointerMenu(menu, copy != 0 ? kMsgCopyTitle : kMsgMoveTitle, 20);
        if (relative)
            SetMenuItem(menu, 1, kMsgRelative, "RELATIV");
        else
            SetMenuItem(menu, 1, kMsgAbsolute, "ABSOLUT");
        SetMenuItem(menu, 2, kMsgMoveXY, "SCHIEBEXY");
        SetMenuItem(menu, 3, kMsgMoveX, "SCHIEBEN");
        SetMenuItem(menu, 4, kMsgMoveY, "SCHIEBEY");
        RunChoiceMenu(menu);
        switch (menu.Choice) {
            case 0: return;
            case 1: relative = !relative; break;
            case 2: mode = kPlaceMove; break;
            case 3: mode = kPlaceMoveX; break;
            case 4: mode = kPlaceMoveY; break;
            default: break;
        }
    }
    // Absolute input is an offset on top of the mode, so it is added once, after the loop. Free
    // movement 1 becomes 17, movement in X 7 becomes 23.
    if (!relative) mode = static_cast<uint8_t>(mode + kPlaceAbsolute);
    PlaceActiveObjectsTestSeam(mode, copy);
}

// ---- Arrays -----------------------------------------------------------------------------------

void RunArrayMenu() {
    TChoiceMenu menu;
    StartPointerMenu(menu, kMsgArrayTitle, 19);
    SetMenuItem(menu, 1, kMsgRowArray, "REIHE");
    SetMenuItem(menu, 2, kMsgPolarArray, "ReihePolar");
    SetMenuItem(menu, 3, kMsgTileArray, "SCHMulti");
    RunChoiceMenu(menu);
    switch (menu.Choice) {
        case 1: MakeRowOrTileArray(kArrayRow); break;
        case 2: RunPolarArray(); break;
        case 3: MakeRowOrTileArray(kArrayTiles); break;
        default: break;
    }
}

// Refuses arrays that would only put copies on top of each other or just replace the source with a
// single copy.
bool ArrayParametersValid(uint8_t mode, float dx, float dy, int16_t columns, int16_t rows) {
    if (dx == 0.0f && dy == 0.0f) return false;
    if (columns <= 1 && rows <= 1) return false;
    const int16_t stepsInY = mode == kArrayRow ? columns : rows;
    // The whole count is multiplied, although the last copy lies one step less away. 100 columns
    // of 100 mm give 10000 and fail; 99 columns give 9900 and pass.
    return std::fabs(dx * static_cast<float>(columns)) < kArrayReach &&
           std::fabs(dy * static_cast<float>(stepsInY)) < kArrayReach;
}

// Odd rows run backwards, so the step from one row to the next stays in the same column. With 4
// columns, copy 3 is (3, 0), copy 4 is (3, 1) and copy 5 is (2, 1).
TArrayCell ArrayCellOf(int32_t copy, int16_t columns) {
    TArrayCell cell;
    // Guards the division and the remainder below; the cell returned is (0, 0).
    if (columns <= 0) return cell;
    cell.Row = static_cast<int16_t>(copy / columns);
    const auto step = static_cast<int16_t>(copy % columns);
    cell.Column = (cell.Row % 2 == 0) ? step : static_cast<int16_t>(columns - 1 - step);
    return cell;
}

// The reference parameters go in as the form's starting values and come back with its results.
// They are overwritten after a cancel too, so the caller must look at exitCode before using them.
void AskArrayParameters(uint8_t mode, float& dx, float& dy, uint8_t& exitCode, int16_t& rows, int16_t& columns) {
    TParamForm form{};
    int16_t count = 0;
    auto countField = [](int16_t message, int16_t value) {
        return MakeParamField(GetMessageText(message, -39), 'I', 3, static_cast<float>(value), 1.0f, 999.0f);
    };
    if (mode == kArrayRow) {
        form[count++] = countField(kMsgCount, columns);
    } else {
        form[count++] = countField(kMsgColumns, columns);
        form[count++] = countField(kMsgRows, rows);
    }
    // Index of the dX field: 1 in row mode, where one count precedes it, and 2 in tile mode.
    // Reading the steps back depends on the fields keeping this order.
    const int16_t steps = count;
    form[count++] = MakeParamField(GetMessageText(kMsgStepX, -39), 'S', 8, dx, -9999.0f, 9999.0f, 3);
    form[count++] = MakeParamField(GetMessageText(kMsgStepY, -39), 'S', 8, dy, -9999.0f, 9999.0f, 3);
    const bool row = mode == kArrayRow;
    RunParameterFormPictured(GetMessageText(row ? kMsgArrayTitle : kMsgTileArray, -39), form, count,
                             row ? "ReiheBild" : "KachelBild", 200, 150);
    exitCode = ExitCode(form);
    // CountOf rounds and limits to 0 ... 999, so a 0 can come back and callers have to deal with
    // it.
    columns = CountOf(form[0].Value);
    rows = row ? int16_t{1} : CountOf(form[1].Value);
    dx = form[steps].Value;
    dy = form[steps + 1].Value;
}

void MakeRowOrTileArray(uint8_t mode) {
    TExtentsPair2D box{};
    GetFileBoundsPair2DBuffered(ActiveFile(), true, box);
    // Starting steps of the box size make neighbouring copies touch without a gap. A row uses both
    // steps for every copy, so it runs diagonally until one of them is set to 0.
    float dx = box.Max.X - box.Min.X, dy = box.Max.Y - box.Min.Y;
    int16_t rows = 1, columns = 1;
    uint8_t exitCode = 0;
    AskArrayParameters(mode, dx, dy, exitCode, rows, columns);
    if (exitCode == kFormCancelled || rows == 0 || columns == 0) return;
    MakeArrayCopies(mode, dx, dy, columns, rows);
}

void MakeArrayCopies(uint8_t mode, float dx, float dy, int16_t columns, int16_t rows) {
    if (!ArrayParametersValid(mode, dx, dy, columns, rows)) {
        ShowErrorMessage(kMsgTooLarge);
        return;
    }
    // Every copy needs 13 bytes per record of the active objects.
    const int64_t needed = int64_t{kRecordBytes} * RecordsIn(ActiveFile()) * columns * rows;
    // The product is formed in 64 bits: 10000 records in 999 x 999 tiles need about 130 GB, which
    // would overflow 32 bits. Equality is refused as well, so some room remains.
    if (needed >= ArrayDiskFreeTestSeam(0)) {
        ShowErrorMessage(kMsgNoDiskRoom);
        return;
    }
    // Taken after the refusals above, so a rejected array leaves no undo step, and before the
    // channels open, so it holds the layer without copies.
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
    TArrayChannels channels;
    if (!OpenArrayChannels(channels)) return;
    // True after Esc too, so FinishArray treats an array ended early like a full one.
    const bool complete = WriteArrayCopies(channels, mode, dx, dy, columns, rows);
    CloseArrayChannels(channels);
    FinishArray(complete);
}

// ---- Layers -----------------------------------------------------------------------------------

void TransferActiveToLayer(uint8_t copy) {
    // PickLayers reports its choice through CurrentLayer, so the former layer has to be saved
    // before the call.
    const uint8_t former = CurrentLayer;
    if (!PickLayers(kLayerPanelCurrent)) return;
    const uint8_t chosen = CurrentLayer;
    // The target can be any layer the panel offers and copying writes to a second one, hence all
    // layers.
    TakeUndoSnapshot(kUndoActiveObjects | kUndoAllLayers);
    bool whole = AppendActiveObjectsTo(LayerFileName(chosen), GetPenColour(chosen));
    if (whole && copy != 0) {
        whole = AppendActiveObjectsTo(LayerFileName(former), GetPenColour(former));
        // The copy left in the former layer is the one the put-back would make; a
        // short append there leaves the objects active to be put back.
    }
    if (whole) ClearActiveObjects();
    // The count follows CurrentLayer, so it is updated once while the chosen layer is current and
    // again after the former one is restored.
    UpdateCurrentLayerRecordCount();
    CurrentLayer = former;
    UpdateCurrentLayerRecordCount();
}

void CopyFromLayer() {
    // Picking fills the active-object buffer, so whatever it holds must be back in its layer
    // first.
    PutActiveObjectsBack();
    const uint8_t former = CurrentLayer;
    if (!PickLayers(kLayerPanelSource)) {
        CurrentLayer = former;
        return;
    }
    const uint8_t source = CurrentLayer;
    const std::string sourceFile = LayerFileName(source);
    if (ConfirmEditSpecialData(sourceFile, GetPenColour(source), kSpecial3DPoints)) {
        WriteStatusLine(1, GetMessageText(kMsgPickContours, 39), kColourWhite, kColourBlack);
        // The selection runs at least once and is repeated until it returns with the right button
        // down.
        do {
            SelectObjectsInteractively(sourceFile, 0);
        } while (MouseButtons != kMouseRight);
        ClearStatusLine();
        WaitMouseButtonsUp();
    }
    // Must come before the appends below: CurrentLayerFileName and CurrentLayerPen are meant to
    // give the destination, not the source layer. It also covers a declined question.
    CurrentLayer = former;
    if (ActiveBufferInUse != 0 && RecordsIn(ActiveFile()) > 0) {
        // The pick took the contours out of their layer: they go back there first.
        if (AppendActiveObjectsTo(sourceFile, GetPenColour(source))) {
            // The current layer is enough here, since the source already has its contours back. If
            // either append falls short, the picked contours stay active.
            TakeUndoSnapshot(kUndoCurrentLayer);
            if (AppendActiveObjectsTo(CurrentLayerFileName(), CurrentLayerPen())) ClearActiveObjects();
        }
    }
    if (ActiveBufferInUse == 0) ClearActiveObjects();
    // The source is no longer the current layer, so its count is set directly.
    LayerRecordCount[source] = RecordsIn(sourceFile);
    UpdateCurrentLayerRecordCount();
}

// ---- Placing a vector file --------------------------------------------------------------------

void PlaceLg1File() {
    PutActiveObjectsBack();
    const std::string file = SelectFileInStoredFolder(kProfileFolderSection, "", 1, 0);
    if (file.empty() || RecordsIn(file) <= 1) return;
    // The conditions stop at the first false one: other extensions are neither searched for tool
    // records nor asked about.
    if (IsLg1File(file) && HasToolRecords(file) &&
        !AskYesNoTwoLines(GetMessageText(kMsgHasToolRecords, -39), GetMessageText(kMsgGoOnAnyway, -39)))
        return;
    TakeUndoSnapshot(kUndoCurrentLayer);
    const std::string active = ActiveFile();
    // The reference record has to be the first record of the file to serve as fixed point for
    // later turns and scaling, so it is written before the contours.
    if (!WriteVectorRecords(active, {TVectorRecord{op::ContourStart, 0.0f, 0.0f, kReferenceZ}}, false)) return;
    if (!CopyVectorFile(file, active, kCopyDropPens | kCopyDraw, kLoadColour)) {
        // Clears what was written so far, so that no lone reference record or half a file stays
        // behind as active objects.
        ClearActiveObjects();
        return;
    }
    // Set only once the whole file has been copied, and before the placement, which works on the
    // active objects.
    ActiveBufferInUse = 1;
    PlaceActiveObjectsTestSeam(kPlaceLoadedFile, kPlaceMoveThenCopies);
}

}  // namespace zevo
