// The job list's panels, its editor menu, the order dialog and the view menu.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "projection/LayerView3D.h"
#include "shell/JobList.h"
#include "shell/JobListMenus.h"
#include "text/LayerChoicePanel.h"
#include "toolpath/CutDepth.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolProfile.h"
#include "tooltable/ToolTable.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/ChoiceMenus.h"
#include "ui/HeightLevels.h"
#include "ui/Markers.h"
#include "ui/Panels.h"
#include "ui/PositionReadout.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"
#include "ui/ZoomCommands.h"

namespace zevo {

// The order dialog, the view menu and the editor menu are all run through this seam, so a test can
// supply the choices; by default it is RunChoiceMenuEx.
TestSeam<void(TChoiceMenu& menu, int16_t itemHeight, int16_t mode, int16_t fontKind, int16_t minimumWidth)>
    JobListMenuTestSeam{RunChoiceMenuEx};
TestSeam<bool(uint16_t& layer)> ChooseJobLayerTestSeam{ChooseLayer};

namespace {

constexpr int16_t kPanelWidth = 184;
constexpr int16_t kRowHeight = 16;
// Eleven rows of 16 pixels make a panel 176 high. The caption takes 28 at the top and the border 4
// at the bottom, which leaves 144 pixels, just the nine visible rows. Change these numbers
// together.
constexpr int16_t kListRows = 11;
constexpr int16_t kVisibleRows = 9;
constexpr uint16_t kHighlight = 12;
constexpr int16_t kMsgView = 2118;
constexpr int16_t kMsgToolList = 1509;
constexpr int16_t kMsgPosition = 845;
constexpr int16_t kMsgOrderFailed = 58;

// Item states of the menus: low half 1 normal, 3 grey text; high half a background tint.
constexpr uint8_t kStateNormal = 1;
// 'A' is 0x41, normal text on tint 4, and 'C' is 0x43, grey text on the same tint. '#' (0x23) and
// '!' (0x21) are the grey and normal pair on tint 2.
constexpr uint8_t kStateA = 'A';
constexpr uint8_t kStateGreyC = 'C';
constexpr uint8_t kStateReportGrey = '#';
constexpr uint8_t kStateReport = '!';
constexpr uint8_t kStateGrey = 3;

// Page keys (scan codes) that end the editor menu.
constexpr uint8_t kKeyHome = 71, kKeyUp = 72, kKeyPageUp = 73, kKeyEnd = 79, kKeyDown = 80, kKeyPageDown = 81;

// A panel counts as open while its SavedScreen is not null; drawing and closing test this first.
TPopupPanel ListPanel{};
TPopupPanel PreviewPanel{};
// Set by the actions that rewrite the current layer file with other or rearranged records.
// RunJobListCommand then refreshes the record count of the layer at its end.
bool ListChanged = false;

std::string LayerFile() { return CurrentLayerFileName(); }
std::string ActiveFile() { return WorkFilePath(kActiveObjectsFile); }

// Sits at the right edge, directly under the preview panel, which ends at GraphicArea.Y1 + 80. The
// record is started afresh, so a panel still open must be closed before this call or its
// SavedScreen is lost.
void OpenListPanel() {
    ListPanel = TPopupPanel{};
    ListPanel.X1 = static_cast<int16_t>(ScreenWidth - kPanelWidth);
    ListPanel.X2 = static_cast<int16_t>(ScreenWidth - 1);
    ListPanel.Y1 = static_cast<int16_t>(GraphicArea.Y1 + 81);
    ListPanel.Rows = kListRows;
    ListPanel.Y2 = static_cast<int16_t>(ListPanel.Y1 + kListRows * kRowHeight - 1);
    OpenPanel(ListPanel);
}

void OpenPreviewPanel() {
    PreviewPanel = TPopupPanel{};
    PreviewPanel.X1 = static_cast<int16_t>(ScreenWidth - kPanelWidth);
    PreviewPanel.X2 = static_cast<int16_t>(ScreenWidth - 1);
    PreviewPanel.Y1 = 0;
    PreviewPanel.Y2 = static_cast<int16_t>(GraphicArea.Y1 + 80);
    // Rounds up to whole rows: a panel with Y2 = 110 is 111 pixels high and gets 126 / 16 = 7
    // rows.
    PreviewPanel.Rows = static_cast<int16_t>((PreviewPanel.Y2 + 1 + kRowHeight - 1) / kRowHeight);
    OpenPanel(PreviewPanel);
}

void ClosePanels() {
    if (PreviewPanel.SavedScreen != nullptr) ClosePanel(PreviewPanel);
    if (ListPanel.SavedScreen != nullptr) ClosePanel(ListPanel);
}

// The tool name without trailing blanks, shortened from its end until it fits.
std::string RowName(const TToolRecord& tool, int width) {
    // Works on a copy, so the tool keeps its full name. The empty test in both loops ends them
    // even when the width is too small for a single letter.
    std::string name = tool.Name.str();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && GetSmallTextWidth(name) > width) name.pop_back();
    return name;
}

// List, count and selection come in as parameters, not from the module state, so that the order
// dialog can show an order that is not in the file yet. The selected row also decides which tool
// appears in the preview panel.
void DrawListRows(const TJobList& list, int32_t count, int32_t current) {
    if (ListPanel.SavedScreen == nullptr) return;
    const int x1 = ListPanel.X1 + 8, x2 = ListPanel.X2 - 8;
    const int y1 = ListPanel.Y1 + 28, y2 = ListPanel.Y2 - 4;
    SetFillStyle(1, kColourFace);
    SetDrawColour(kColourFace);
    DrawRectangle(x1, y1, x2, y2);
    // Keeps the selected row fifth from the top once there are four rows above it: for current 10
    // the rows 6 to 14 are shown, for current 2 the list starts at row 0.
    const int32_t first = std::max<int32_t>(current - 4, 0);
    for (int32_t row = first; row < count && row < first + kVisibleRows; ++row) {
        const int y = y1 + (row - first) * kRowHeight;
        if (y + kRowHeight - 1 > y2) break;
        const TToolRecord& tool = list[row].Tool;
        if (row == current) {
            SetFillStyle(1, kColourWhite);
            SetDrawColour(kColourWhite);
            DrawRectangle(x1, y, x2, y + kRowHeight - 1);
        }
        SetDrawMode(platform::R2_COPYPEN, row == current ? kHighlight : kColourBlack);
        DrawSmallText(x1, y + 1, std::to_string(row + 1));
        SetFillStyle(1, tool.Pen);
        SetDrawColour(kColourBlack);
        DrawRectangle(x1 + 24, y + 2, x1 + 37, y + 13);
        DrawBitmapResource(x1 + 40, y, 16, 16, GetToolSourceIconName(tool.SourceKind), platform::SRCCOPY);
        int textX = x1 + 58;
        // Tools with SourceFlags set get a second picture, and the name moves 18 pixels to the
        // right to make room. RowName below then gets the smaller width that is left.
        if (tool.SourceFlags != 0) {
            DrawBitmapResource(textX, y, 16, 16, "SpanTiefen", platform::SRCCOPY);
            textX += 18;
        }
        SetDrawMode(platform::R2_COPYPEN, row == current ? kHighlight : kColourBlack);
        DrawSmallText(textX, y + 1, RowName(tool, x2 - textX));
    }
    // The order dialog and the editor can get here with the preview closed, or with no row at all;
    // the picture is then left out.
    if (current >= 0 && current < count && PreviewPanel.SavedScreen != nullptr)
        DrawToolPicture(static_cast<int16_t>(PreviewPanel.X1 + 4), static_cast<int16_t>(PreviewPanel.Y1 + 4),
                        static_cast<int16_t>(PreviewPanel.X2 - 4), static_cast<int16_t>(PreviewPanel.Y2 - 4),
                        list[current].Tool, 0);
    SetCopyMode();
}

void RedrawList() { DrawListRows(JobList, JobCount, CurrentJob); }

// Has to follow every rewrite of the layer file, because the record positions of the rows shift
// with it. The selection is held inside the new list: after the last of five rows is deleted,
// CurrentJob goes from 4 to 3, and in an empty list it is 0.
void Rebuild(bool draw) {
    BuildJobList(LayerFile(), JobList, JobCount, draw);
    if (CurrentJob >= JobCount) CurrentJob = std::max<int32_t>(JobCount - 1, 0);
}

// One reading of the file serves both purposes here: Rebuild(true) draws the paths on the cleared
// plate and fills the rows.
void RedrawPlate() {
    SetViewWindow(PlateRect);
    FillPlateRect();
    Rebuild(true);
}

// Moves the selection without redrawing the plate. The old path gets its own colour back first and
// the new one is highlighted after it, so lines that both share end up highlighted. An index
// outside the list changes nothing.
void SelectJobListEntry(int32_t index) {
    if (index < 0 || index >= JobCount) return;
    DrawJobPath(LayerFile(), JobList[CurrentJob], -1);
    CurrentJob = index;
    DrawJobPath(LayerFile(), JobList[CurrentJob], kHighlight);
    RedrawList();
}

// Items are numbered from 1, as menu.Choice reports them, while the arrays start at 0. Keep the
// number given here in step with the case that handles it.
void SetItem(TChoiceMenu& menu, int item, int16_t message, const char* picture, uint8_t state, int length = 29) {
    menu.Items[item - 1] = GetMessageText(message, static_cast<int16_t>(-length));
    menu.ItemPictures[item - 1] = picture;
    menu.ItemStates[item - 1] = state;
}

// ---- The order dialog --------------------------------------------------------------------------

void RunJobOrderDialog(int16_t menuY) {
    // Only the order vector changes while the dialog runs. The layer file is rewritten when item 6
    // is chosen, and leaving with choice 0 drops the moves.
    const std::string layer = LayerFile();
    // The list may stand for more paths than it shows: such a file keeps its order.
    TJobList probe{};
    int32_t probeCount = 0;
    BuildJobList(layer, probe, probeCount, false);
    if (JobPathsFound > kMaxJobListRows) {
        ShowWarning(GetMessageText(kMsgOrderFailed, -79));
        return;
    }
    // order[k] is the row whose path is to stand at place k, the form ApplyJobOrder expects. It
    // starts as the present order.
    std::vector<int32_t> order(static_cast<size_t>(JobCount));
    for (int32_t k = 0; k < JobCount; ++k) order[static_cast<size_t>(k)] = k;
    TJobList copy = JobList;
    int32_t selected = CurrentJob;
    bool moved = false;
    auto shown = [&]() {
        // Puts the rows in the planned order for display; JobList itself keeps the order and
        // positions of the file.
        TJobList view{};
        for (int32_t k = 0; k < JobCount; ++k) view[k] = copy[order[static_cast<size_t>(k)]];
        DrawListRows(view, JobCount, selected);
    };
    // Takes the row out and puts it back so that it ends at place to, in either direction. From
    // {0, 1, 2, 3}, move(0, 2) gives {1, 2, 0, 3} and move(3, 1) gives {0, 3, 1, 2}. A target
    // outside the list is ignored, so the one-step items need no test of their own at the ends.
    auto move = [&](int32_t from, int32_t to) {
        if (from == to || to < 0 || to >= JobCount) return;
        const int32_t row = order[static_cast<size_t>(from)];
        order.erase(order.begin() + from);
        order.insert(order.begin() + to, row);
        selected = to;
        moved = true;
    };
    for (;;) {
        shown();
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = static_cast<int16_t>(ScreenWidth - kPanelWidth);
        menu.Y = menuY;
        menu.Title = GetMessageText(kMsgJobOrderMenu, -29);
        SetItem(menu, 1, 2117, "Nummer", kStateNormal);
        SetItem(menu, 2, 1491, "KopAusLayer", kStateNormal);
        SetItem(menu, 3, 1492, "LayVersc", kStateNormal);
        SetItem(menu, 4, 1500, "Sort1Vor", kStateNormal);
        SetItem(menu, 5, 1501, "Sort1Hinten", kStateNormal);
        SetItem(menu, 6, 787, "OK", moved ? kStateNormal : kStateGrey);
        JobListMenuTestSeam(menu, 20, 0, 2, 176);
        switch (menu.Choice) {
            case 0:
                RedrawList();
                return;
            case 1: {
                float value = static_cast<float>(selected + 1);
                uint8_t exitCode = 0;
                InputValueWithSteps(GetMessageText(kMsgPosition, -29), 1, 1, true, value, 1,
                                    static_cast<float>(JobCount), 1, 0, exitCode);
                // The user sees places from 1, the vector counts from 0: an entered 4 is place 3.
                // Exit code 3 discards the entry.
                const int32_t to = static_cast<int32_t>(std::lround(value)) - 1;
                if (exitCode != 3 && to >= 0 && to < JobCount) move(selected, to);
                break;
            }
            case 2: move(selected, 0); break;
            case 3: move(selected, JobCount - 1); break;
            case 4: move(selected, selected - 1); break;
            case 5: move(selected, selected + 1); break;
            case 6:
                // Without a move there is nothing to write; the break leaves the switch and the
                // dialog goes on.
                if (!moved) break;
                // Here JobList is needed, not the reordered view, since order refers to its rows.
                // On success the selection follows the moved path to its new place; on a refusal
                // CurrentJob stays.
                if (ApplyJobOrder(layer, JobList, JobCount, order.data())) {
                    CurrentJob = selected;
                    ListChanged = true;
                }
                // The list is always that of the file as it now stands.
                RedrawPlate();
                RedrawList();
                return;
            default: break;
        }
    }
}

// ---- The view menu ---------------------------------------------------------------------------

void RunJobViewMenu(int16_t menuY) {
    const std::string active = ActiveFile();
    // The view routines below take a file name, so the selected path is put alone into the
    // active-objects file for them.
    ExtractJobPath(LayerFile(), active, JobList[CurrentJob]);
    ClosePanels();
    OpenPreviewPanel();
    OpenListPanel();
    RedrawList();
    for (;;) {
        SetViewWindow(PlateRect);
        // Repeated on each pass, so the path is in its own colour again after whatever the last
        // view command drew.
        DrawJobPath(LayerFile(), JobList[CurrentJob], -1);
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = static_cast<int16_t>(ScreenWidth - kPanelWidth);
        menu.Y = menuY;
        menu.Title = GetMessageText(kMsgView, -29);
        SetItem(menu, 1, 1667, "FrSpur", kStateNormal);
        SetItem(menu, 2, 1668, "MarkAussp", kStateNormal);
        SetItem(menu, 3, 1669, "MarkLevel", kStateNormal);
        SetItem(menu, 4, 1670, "ZeigePos3DZ", kStateNormal);
        SetItem(menu, 5, 1671, "ProjNormZoom", kStateNormal);
        JobListMenuTestSeam(menu, 20, 0, 2, 176);
        if (menu.Choice <= 0) break;
        switch (menu.Choice) {
            case 1:
                // The preview makes way while PanView runs. It comes back empty, and RedrawList
                // puts the tool picture in again.
                if (PreviewPanel.SavedScreen != nullptr) ClosePanel(PreviewPanel);
                PanView(active, 13);
                OpenPreviewPanel();
                RedrawList();
                break;
            case 2: HeightLevelsOfFile(active, 0); break;
            case 3: HeightLevelsOfFile(active, 1); break;
            case 4: PositionReadoutCommand(1); break;
            case 5: Show3DLayerView(0x48); break;
            default: break;
        }
    }
    // The list panel is closed while the whole layer is drawn and opened afterwards, so that it
    // lies over the new picture. A reopened panel has no rows until RedrawList.
    if (ListPanel.SavedScreen != nullptr) ClosePanel(ListPanel);
    SetViewWindow(PlateRect);
    DrawVectorFile(LayerFile(), platform::R2_COPYPEN, 0, 13);
    OpenListPanel();
    RedrawList();
}

// ---- Editor actions ---------------------------------------------------------------------------

void DeleteSelectedPath() {
    // The last path cannot be deleted here, so a list that had rows does not become empty through
    // this action.
    if (JobCount < 2) {
        ShowWarning(GetMessageText(kMsgOnlyPath, -79) + "\r\n" + GetMessageText(kMsgOnlyPath, -79));
        return;
    }
    const std::string layer = LayerFile();
    // The job's file and the drawing on the plate both go by the path's old position, so they are
    // dealt with before ReplaceJobPath takes the records out. Painting in PlateColour removes the
    // path from the screen, which is why the rebuild need not draw.
    DeleteJobQueueFileOfPath(layer, JobList[CurrentJob]);
    DrawJobPath(layer, JobList[CurrentJob], PlateColour);
    ReplaceJobPath(layer, "", JobList[CurrentJob]);
    Rebuild(false);
    ListChanged = true;
}

// Carries the path over by way of the active-objects file. The current layer file stays as it is,
// so neither a rebuild nor ListChanged is needed; the record count of the target layer is
// refreshed here instead.
void CopySelectedPath() {
    const std::string active = ActiveFile();
    ExtractJobPath(LayerFile(), active, JobList[CurrentJob]);
    uint16_t layer = CurrentLayer;
    if (!ChooseJobLayerTestSeam(layer)) return;
    // CurrentLayer is the preset choice, so confirming it unchanged copies nothing.
    if (layer == CurrentLayer || layer > MaxLayer) return;
    CopyVectorFile(active, LayerFileName(layer), kCopyDraw, kHighlight);
    LayerRecordCount[layer] = GetRecordCount(LayerFileName(layer));
}

// Hands the path to the cut-depth command in the active-objects file and puts back whatever that
// file holds afterwards. If the command leaves it as it was, the same records return to their
// place. JobList must not be rebuilt in between, since StartRecord and EndRecord say which records
// to replace.
void CutSelectedPathInPasses() {
    const std::string active = ActiveFile();
    const std::string layer = LayerFile();
    ExtractJobPath(layer, active, JobList[CurrentJob]);
    if (PreviewPanel.SavedScreen != nullptr) ClosePanel(PreviewPanel);
    RunCutDepthCommand(1);
    ReplaceJobPath(layer, active, JobList[CurrentJob]);
    // Emptied once its records are in the layer, so that the path does not remain as an active
    // object as well.
    CreateEmptyFile(active);
    Rebuild(false);
    OpenPreviewPanel();
    ListChanged = true;
}

void EditToolsOfPaths() {
    std::vector<TToolRecord> tools(kToolCount);
    // The tool dialog works on a full table of kToolCount tools. The first JobCount places take
    // the tools of the paths, row k at index k, and the rest stay at their defaults; kToolCount
    // must therefore not be below JobCount.
    for (int i = 0; i < kToolCount; ++i) DefaultToolRecord(tools[static_cast<size_t>(i)], static_cast<int16_t>(i));
    for (int32_t k = 0; k < JobCount; ++k) tools[static_cast<size_t>(k)] = JobList[k].Tool;
    int16_t index = static_cast<int16_t>(CurrentJob);
    // JobCount - 1 is passed as the last index, to match the part of the table that stands for
    // paths. When the dialog returns false, no header is written.
    if (!ChooseToolFromList(kMsgToolList, tools.data(), index, static_cast<int16_t>(JobCount - 1), 0)) return;
    if (index >= 0 && index < JobCount) CurrentJob = index;
    const std::string layer = LayerFile();
    for (int32_t k = 0; k < JobCount; ++k) {
        JobList[k].Tool = tools[static_cast<size_t>(k)];
        // The tool header begins four records after the path's op-1 record: for StartRecord 20 it
        // is written from record 24 on. Later rows still use the positions read earlier, so the
        // write must not change the number of records.
        WriteToolHeaderAt(layer, JobList[k].StartRecord + 4, JobList[k].Tool);
    }
    RedrawList();
}

}  // namespace

// Each pass highlights the selected path, redraws the panels, runs the menu and carries out one
// choice. The loop ends on choice 0 or when no row is left.
void RunJobListEditor(int16_t menuY) {
    const std::string layer = LayerFile();
    for (;;) {
        if (JobCount > 0) DrawJobPath(layer, JobList[CurrentJob], kHighlight);
        if (ListPanel.SavedScreen != nullptr) DrawPanelFrame(ListPanel, GetMessageText(kMsgJobListCaption, -29));
        if (PreviewPanel.SavedScreen != nullptr) DrawPanelFrame(PreviewPanel, "");
        RedrawList();
        // Looked up on each pass, as the selection or the file may have changed. It decides
        // whether the report item is grey and whether it does anything.
        const int32_t key = JobCount > 0 ? GetJobKeyOfPath(layer, JobList[CurrentJob]) : 0;
        const bool inPasses = JobCount > 0 && JobList[CurrentJob].Tool.SourceFlags != 0;

        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = static_cast<int16_t>(ScreenWidth - kPanelWidth);
        menu.Y = menuY;
        menu.Title = GetMessageText(kMsgJobListMenu, -29);
        menu.PageKeysExit = 1;
        SetItem(menu, 1, 1491, "D_Erster", kStateNormal);
        SetItem(menu, 2, 1492, "D_Letzter", kStateNormal);
        SetItem(menu, 3, 1500, "D_Vorher", kStateNormal);
        SetItem(menu, 4, 1501, "D_Naechster", kStateNormal);
        SetItem(menu, 5, 2120, "SortUmkehr", kStateA);
        SetItem(menu, 6, 2014, "Loeschen", kStateA);
        SetItem(menu, 7, 2121, "Kopieren_W", kStateA);
        SetItem(menu, 8, 2122, "SpanTiefen", inPasses ? kStateGreyC : kStateA);
        SetItem(menu, 9, 1683, "Werkzeug", kStateA);
        SetItem(menu, 10, 2622, "Werkzeug", kStateA);
        SetItem(menu, 11, 2118, "GRAFIKNEU", kStateA);
        SetItem(menu, 12, 1455, "ZEVOInfo", key < 1 ? kStateReportGrey : kStateReport);
        // A click beside the items ends the menu with -3, which only redraws the list.
        JobListMenuTestSeam(menu, 20, kMenuOutsideClick, 2, 176);
        int16_t choice = menu.Choice;
        // Tested before the page keys are translated: an unknown key sets choice to 0 further
        // down, and that must start another pass, not close the editor.
        if (choice == 0) break;
        // The menu ended on a key. Home and End go to the first and last path, the other four keys
        // step by one, as items 1 to 4 do.
        if (choice == -1) {
            switch (LastKeyCode) {
                case kKeyHome: choice = 1; break;
                case kKeyEnd: choice = 2; break;
                case kKeyUp:
                case kKeyPageUp: choice = 3; break;
                case kKeyDown:
                case kKeyPageDown: choice = 4; break;
                default: choice = 0; break;
            }
            // The key has been used up here and must not be seen again by a later reader of
            // LastKeyCode.
            LastKeyCode = 0;
        }
        // The view changed while the menu was waiting, so the plate is drawn afresh. This also
        // rebuilds the list, hence the test for an empty one before the actions index it.
        if (ViewEvent > 0) RedrawPlate();
        if (JobCount <= 0) break;
        switch (choice) {
            case 1:
                // Selecting the path that is already selected would redraw it and the list for
                // nothing.
                if (CurrentJob != 0) SelectJobListEntry(0);
                break;
            case 2:
                if (CurrentJob != JobCount - 1) SelectJobListEntry(JobCount - 1);
                break;
            case 3:
                if (CurrentJob > 0) SelectJobListEntry(CurrentJob - 1);
                break;
            case 4:
                if (CurrentJob < JobCount - 1) SelectJobListEntry(CurrentJob + 1);
                break;
            case 5:
                if (JobCount >= 2) RunJobOrderDialog(menuY);
                break;
            case 6: DeleteSelectedPath(); break;
            case 7: CopySelectedPath(); break;
            case 8: CutSelectedPathInPasses(); break;
            case 9: EditToolsOfPaths(); break;
            case 10:
                SortToolBlocksByChoice(layer);
                // Sorting moves the blocks in the file, so the positions are read again.
                // CurrentJob keeps its row number and may now stand for another path.
                Rebuild(false);
                ListChanged = true;
                break;
            case 11: RunJobViewMenu(menuY); break;
            case 12:
                if (key > 0) ShowJobReportOfPath(layer, JobList[CurrentJob]);
                break;
            default: break;
        }
    }
}

void RunJobListCommand() {
    const std::string layer = LayerFile();
    if (!HasToolRecords(layer)) {
        ShowErrorMessage(static_cast<uint16_t>(kMsgNoMachiningPaths));
        return;
    }
    // Active objects go back into the layer before the list is built, so their paths are listed
    // too. The buffer must also be free, since copying, cutting and viewing a path use the
    // active-objects file for their own extract.
    if (ActiveBufferInUse != 0) {
        CopyVectorFile(ActiveFile(), layer, kCopyDraw, CurrentLayerPen());
        ClearActiveObjects();
    }
    ListChanged = false;
    JobListActive = 1;
    HideSoftwareCursor();
    SetViewWindow(PlateRect);
    FillPlateRect();
    CurrentJob = 0;
    // Opened ahead of the editor, because DrawListRows draws nothing without an open list panel
    // and the menu's place is derived from ListPanel.Y2.
    OpenPreviewPanel();
    OpenListPanel();
    BuildJobList(layer, JobList, JobCount, true);
    // Taken before the first change can be made. It covers all layers because a path can be copied
    // to another layer from the list.
    TakeUndoSnapshot(kUndoAllLayers);
    RunJobListEditor(static_cast<int16_t>(ListPanel.Y2 + 1));
    ClosePanels();
    if (ListChanged) UpdateCurrentLayerRecordCount();
    // Cleared after the editor loop has ended; an early exit added above would have to clear it as
    // well.
    JobListActive = 0;
    RefreshView(2);
}

// Forgets the panels without closing them, so nothing is restored on the screen.
void ResetJobListEditor() {
    ListPanel = TPopupPanel{};
    PreviewPanel = TPopupPanel{};
    ListChanged = false;
}

}  // namespace zevo
