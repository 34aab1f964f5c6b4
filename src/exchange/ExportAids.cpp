/*
 * Offers a menu of tools on the paths about to be exported and comes back to it after each choice
 * until it is left. ShowExportAids draws the paths, builds the menu and passes the choice to
 * RunItem, which works on the given file or on the active-object file. Two global flags link the
 * steps: ExportPathsDrawn spares a redraw while the picture still stands, and ExportCornersRounded
 * blocks a second rounding. Both are reset on entry and on leaving.
 */
#include "exchange/ExportAids.h"

#include "core/Colours.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/WorkFiles.h"
#include "drawing/VectorFileFilters.h"
#include "drawing/VectorListing.h"
#include "editing/LayerStatistics.h"
#include "exchange/Printing.h"
#include "reliefformats/PictureCommands.h"
#include "toolpath/GridSnap.h"
#include "tooltable/ToolLibrary.h"
#include "ui/HelpViewer.h"
#include "ui/NotAvailable.h"
#include "ui/ParamForms.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"

namespace zevo {

// Cleared by the items that change the paths or the screen, so the next DrawExportPathsOnce draws
// again.
bool ExportPathsDrawn = false;
bool ExportCornersRounded = false;

TestSeam<void(TChoiceMenu& menu)> RunExportAidsMenuTestSeam{RunChoiceMenu};

Hook<void(const std::string& file)> ShowMachineHpglJobListHook{
    [](const std::string&) { ShowCommandNotAvailable("ShowMachineHpglJobList"); }};
Hook<void(const std::string& file)> StartFileAtToolObjectHook{
    [](const std::string&) { ShowCommandNotAvailable("StartFileAtToolObject"); }};
Hook<bool(uint8_t flags)> Show3DLayerViewHook{[](uint8_t) {
    ShowCommandNotAvailable("Show3DLayerView");
    return false;
}};
Hook<void(const std::string& file)> ShowMillingSimulationHook{
    [](const std::string&) { ShowCommandNotAvailable("ShowMillingSimulation"); }};
Hook<void()> ClearMenuPanelHook;

namespace {

// Messages.
constexpr int16_t kMsgAidsTitle = 1709;
constexpr int16_t kMsgAidsInfo = 2192;  // three lines: 2192, 2193, 2194
constexpr int16_t kMsgAlreadyRounded = 3102;
constexpr int16_t kMsgShortSegmentsTitle = 3103;
constexpr int16_t kMsgMinimumLength = 3104;
constexpr int16_t kMsgRoundCornersTitle = 2617;
constexpr int16_t kMsgCornerDistance = 643;
constexpr int16_t kMsgNoToolPaths = 508;

constexpr uint8_t kRedrawPlateOnly = 127;
constexpr uint16_t kCopyPen = 13;
constexpr uint8_t kExportDrawFlags = 65;
constexpr uint8_t kArrowShape = 4;
constexpr uint8_t kHelpItemState = 33;
constexpr float kSmallestValue = 0.001f;
constexpr float kLargestValue = 10.0f;

// The 3D views of the active objects, plain and with option bit 1.
constexpr uint8_t kView3DOfActiveObjects = 8;
constexpr uint8_t kView3DOfActiveObjectsZoomed = 9;

std::string ActiveFile() { return WorkFilePath(kActiveObjectsFile); }

struct TAidItem {
    int16_t Message;
    const char* Picture;
};

// The order is tied to RunItem: the entry at index 0 is choice 1 and case 1, so message 2622 at
// index 2 is case 3. The help entry must stay last, since ShowExportAids gives the help state to
// the last item.
constexpr TAidItem kItems[] = {
    {1710, "Werkzeug"},        {3341, "LayerBericht"}, {2622, "SortWerkz"}, {854, "AbPosition"},
    {2438, "WERKZEUGOBJ"},     {3103, "KurzWeg"},      {2617, "EckRund"},   {756, "Printer16"},
    {1713, "ObjektInspektor"}, {1671, "ProjNormZoom"}, {1672, "ProjNZoom"}, {1055, "ProjVolumen"},
    {3342, "EXPGRAFI"},        {1251, "HilfeText"},
};
constexpr int kItemCount = static_cast<int>(sizeof kItems / sizeof kItems[0]);

TTravelCopySettings ReadSection23() {
    // The whole record is returned so that a caller can change one value and write the rest back
    // as it was.
    TTravelCopySettings s{};
    ReadParamSection(kTravelCopySection, &s, sizeof s);
    return s;
}

// One number field (8 characters, 3 decimals, 0.001 ... 10 mm); false when cancelled.
bool AskLength(int16_t title, const std::string& caption, float& value) {
    TParamForm form{};
    // The value passed in is the one first shown; it changes only when the form is not cancelled,
    // so a caller can give up on false with nothing to undo.
    form[0] = MakeParamField(caption, 'S', 8, value, kSmallestValue, kLargestValue, 3);
    RunParameterFormPlain(GetMessageText(title, -39), form, 1);
    if (ExitCode(form) == 3) return false;
    value = form[0].Value;
    return true;
}

// Runs one item; the menu's CommandCode is given back by the items that change it.
void RunItem(int item, const std::string& fileName, uint16_t menuCode) {
    // Items 1 to 3 take the file by name and leave ExportPathsDrawn alone; items 4 and 5 draw
    // first and leave it set. Items 6 to 13 clear it on return.
    switch (item) {
        case 1: EditToolsOfFile(fileName); break;
        case 2: WriteLayerReport(fileName); break;
        case 3: SortToolBlocksByChoice(fileName); break;
        case 4:
            DrawExportPathsOnce(fileName);
            ShowMachineHpglJobListHook(ActiveFile());
            break;
        case 5:
            DrawExportPathsOnce(fileName);
            StartFileAtToolObjectHook(ActiveFile());
            break;
        case 6:
            DrawExportPathsOnce(fileName);
            RemoveShortSegmentsOfExport();
            ExportPathsDrawn = false;
            break;
        case 7:
            DrawExportPathsOnce(fileName);
            SmoothDrawingForExport();
            ExportPathsDrawn = false;
            break;
        case 8:
            DrawExportPathsOnce(fileName);
            // PrintDrawing takes no arguments; the code is set for its run and the menu's own is
            // put back after it.
            CommandCode = 3232;
            PrintDrawing();
            CommandCode = menuCode;
            ExportPathsDrawn = false;
            break;
        case 9:
            DrawExportPathsOnce(fileName);
            CommandCode = 5;
            ShowVectorListing(ActiveFile());
            ClearMenuPanelHook();
            CommandCode = menuCode;
            ExportPathsDrawn = false;
            break;
        case 10:
        case 11:
            // The picture is not drawn first here, unlike in items 4 to 9.
            CommandCode = item == 10 ? 1201 : 1202;
            Show3DLayerViewHook(item == 10 ? kView3DOfActiveObjects : kView3DOfActiveObjectsZoomed);
            CommandCode = menuCode;
            ExportPathsDrawn = false;
            break;
        case 12:
            DrawExportPathsOnce(fileName);
            CommandCode = 1203;
            // Without tool records there are no tool paths to simulate, so the item ends in a
            // warning.
            if (HasToolRecords(ActiveFile()))
                ShowMillingSimulationHook(ActiveFile());
            else
                ShowWarning(GetMessageText(kMsgNoToolPaths, -39));
            CommandCode = menuCode;
            ExportPathsDrawn = false;
            break;
        case 13:
            DrawExportPathsOnce(fileName);
            RunWorkFrameMenu();
            ExportPathsDrawn = false;
            break;
        case 14:
            // The help call takes no topic, so the code the menu was opened with is set again
            // first.
            CommandCode = menuCode;
            ShowHelpForCommand();
            break;
        default: break;
    }
}

}  // namespace

void ResetExportAids() {
    ExportPathsDrawn = false;
    ExportCornersRounded = false;
}

void DrawExportPathsOnce(const std::string& fileName) {
    if (ExportPathsDrawn) return;
    RedrawInRect("", PlateRect, kRedrawPlateOnly);
    DrawVectorFile(InWorkFolder(fileName), kCopyPen, GetPenColour(CurrentLayer), kExportDrawFlags);
    ExportPathsDrawn = true;
}

void RemoveShortSegmentsOfExport() {
    TTravelCopySettings s = ReadSection23();
    float length = s.Value4;
    // Cancelling leaves the paths and the stored length as they were.
    if (!AskLength(kMsgShortSegmentsTitle, GetMessageText(kMsgMinimumLength, -39), length)) return;
    s.Value4 = length;
    RemoveShortSegments(ActiveFile(), length);
    WriteParamSection(kTravelCopySection, &s, sizeof s);
}

bool AskCornerDistance() {
    TTravelCopySettings s = ReadSection23();
    float distance = s.Value21;
    if (!AskLength(kMsgRoundCornersTitle, GetMessageText(kMsgCornerDistance, 39), distance)) return false;
    s.Value21 = distance;
    WriteParamSection(kTravelCopySection, &s, sizeof s);
    return true;
}

void SmoothDrawingForExport() {
    // Refused until the menu is opened anew, because a second run would round corners that the
    // first has already changed.
    if (ExportCornersRounded) {
        ShowWarning(GetMessageText(kMsgAlreadyRounded, -39));
        return;
    }
    if (!AskCornerDistance()) return;
    // AskCornerDistance returns just yes or no, so the confirmed distance is read back from the
    // section it was stored in.
    const float distance = ReadSection23().Value21;
    const std::string scratch = WorkFilePath(kScratchFile);
    CreateEmptyFile(scratch);
    // Reads from one file and writes to another; the rename then puts the result in the place of
    // the original.
    SmoothVectorFileCorners(ActiveFile(), scratch, 0, distance);
    RenameFileTo(scratch, ActiveFile());
    // Set last, so a cancelled question leaves the rounding still available.
    ExportCornersRounded = true;
}

void ShowExportAids(const std::string& fileName) {
    ResetExportAids();
    DrawExportPathsOnce(fileName);
    HideSoftwareCursor();
    CursorShape = kArrowShape;
    // Kept before any item runs, since several of them overwrite CommandCode.
    const uint16_t menuCode = CommandCode;
    // Declared outside the loop because each menu holds a pointer to it.
    TChoiceMenuInfoLines info;
    for (int i = 0; i < 3; ++i) info[i] = GetMessageText(static_cast<int16_t>(kMsgAidsInfo + i), -20);
    for (;;) {
        // Built anew for each round, which also takes the current CursorY.
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = CursorY;
        menu.PictureFile = "Exporthilfe";
        menu.PictureWidth = 50;
        menu.PictureHeight = 40;
        menu.InfoLines = &info;
        menu.Title = GetMessageText(kMsgAidsTitle, -20);
        for (int i = 0; i < kItemCount; ++i) {
            menu.Items[i] = GetMessageText(kItems[i].Message, -39);
            menu.ItemPictures[i] = kItems[i].Picture;
        }
        menu.ItemStates[kItemCount - 1] = kHelpItemState;
        RunExportAidsMenuTestSeam(menu);
        if (menu.Choice <= 0) break;
        RunItem(menu.Choice, fileName, menuCode);
    }
    ResetExportAids();
}

}  // namespace zevo
