/*
 * Leads the user through making a sign with a menu that comes back after each step until it is
 * ended or cancelled. NavigatorStage says which group of items is offered as next: preparation,
 * then guide lines and text, then preview and output. During preparation a local bit word records
 * whether frame and tool are done, and both together move the stage on. The stage outlives a run,
 * so a cancelled navigator resumes where it was, while the bits start empty each time.
 */
#include "signs/SignNavigator.h"

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefFiles.h"
#include "core/ReliefSections.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/GuideLines.h"
#include "exchange/CalculateAndOutput.h"
#include "signs/BackgroundPicture.h"
#include "signs/LayoutLimitsDialog.h"
#include "signs/TextWorkspace.h"
#include "signs/ToolWidthPreview.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/CurrentLayer.h"
#include "ui/HelpViewer.h"
#include "ui/RedrawModes.h"

namespace zevo {

uint8_t NavigatorStage = 0;

void ResetSignNavigator() { NavigatorStage = 0; }

TestSeam<void(TChoiceMenu& menu)> RunSignNavigatorMenuTestSeam{RunChoiceMenu};

namespace {

constexpr uint16_t kSignNavigatorCode = 1318;
constexpr uint16_t kTextLinesCode = 9920;
constexpr int16_t kMsgNavigatorTitle = 3893;
constexpr int16_t kMsgPlateFromPicture = 3892;
constexpr int16_t kMsgTakeOver = 44;
constexpr uint8_t kGreyReliefDisplay = 1;
constexpr uint16_t kGuideLinesForNavigator = 256;
constexpr uint8_t kToolTableWithDepths = 2;
constexpr uint8_t kArrowCursor = 4;
constexpr int16_t kMenuBelowTop = 128;
constexpr int16_t kMenuOptions = 3;
constexpr uint8_t kViewMode = 2;
// The smallest picture whose extents are offered as the plate, in mm.
constexpr float kSmallestPlate = 1.0f;

struct TNavigatorItem {
    int16_t caption;
    const char* picture;
};
// The position is the link to RunNavigatorItem: entry i is choice i + 1, so a moved entry needs
// its case moved too.
constexpr TNavigatorItem kItems[9] = {{3894, "HGRLADEN"}, {89, "GRENZEN"},  {3895, "Werkzeug"},
                                      {3896, "HIZEIGEN"}, {3897, "TEXT"},   {3898, "FRSpur"},
                                      {3899, "EXPORTFR"}, {1154, "HILFE_W"}, {1687, "EndNavig"}};

uint8_t ReadReliefDisplayByte() {
    TReliefDisplaySettings s{};
    ReadParamSection(kReliefDisplaySection, &s, sizeof s);
    return s.Bytes6[0];
}

// Reads the section first and changes one byte, so the other display settings are written back
// unchanged.
void WriteReliefDisplayByte(uint8_t value) {
    TReliefDisplaySettings s{};
    ReadParamSection(kReliefDisplaySection, &s, sizeof s);
    s.Bytes6[0] = value;
    WriteParamSection(kReliefDisplaySection, &s, sizeof s);
}

// After items 1 to 3: frame and tool both done lead on to the text.
void CheckPreparationDone(uint16_t& bits) {
    // Both bits are needed; one alone leaves the stage as it is. The bits are then cleared, so a
    // later return to preparation starts afresh.
    if ((bits & (kSignFrameSet | kSignToolSet)) != (kSignFrameSet | kSignToolSet)) return;
    bits = 0;
    NavigatorStage = 1;
}

// Runs the chosen item; false when the navigator ends.
bool RunNavigatorItem(int16_t choice, uint16_t& bits) {
    switch (choice) {
        case 1:
            LoadSignBackground(bits);
            bits |= kSignFrameSet;
            CheckPreparationDone(bits);
            return true;
        case 2:
            ShowLayoutLimitsMenu();
            // Must come before CheckPreparationDone, which may raise the stage to 1 at once if the
            // tool is already set.
            NavigatorStage = 0;
            bits |= kSignFrameSet;
            CheckPreparationDone(bits);
            return true;
        case 3:
            SelectActiveLayer(true);
            // CurrentLayer is read after SelectActiveLayer, so the table opens on the layer just
            // selected.
            EditToolTable(CurrentLayer, kToolTableWithDepths);
            NavigatorStage = 0;
            bits |= kSignToolSet;
            CheckPreparationDone(bits);
            return true;
        case 4:
            NavigatorStage = 1;
            RunGuideLineCommand(kGuideLinesForNavigator);
            return true;
        case 5:
            NavigatorStage = 1;
            // RunTextCommand takes no argument, so the command is passed through CommandCode. The
            // menu loop sets the navigator's own code again before the next menu.
            CommandCode = kTextLinesCode;
            RunTextCommand();
            bits = 0;
            NavigatorStage = 2;
            return true;
        case 6:
            NavigatorStage = 2;
            ShowToolWidthPreview();
            return true;
        case 7:
            NavigatorStage = 2;
            SetOutputMode(1);
            CalculateAndOutput(kOutputKindPaths);
            return true;
        case 8:
            HideSoftwareCursor();
            CursorShape = kArrowCursor;
            ShowHelp(static_cast<int16_t>(kSignNavigatorCode));
            return true;
        case 9: NavigatorStage = 0; return false;
        default: return false;  // cancelled: the stage stays
    }
}

}  // namespace

// The stage affects only how items look, not what they do: RunNavigatorItem carries out any of the
// nine choices at any stage and adjusts the stage itself.
void BuildSignNavigatorMenu(TChoiceMenu& menu) {
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kMenuBelowTop);
    menu.Options = kMenuOptions;
    menu.Title = GetMessageText(kMsgNavigatorTitle, -39);
    // Greys all items first; the states set below are exceptions and would be lost if this came
    // later.
    SetChoiceMenuStates(menu, kNavigatorItemGreyed);
    for (int i = 0; i < 9; ++i) {
        menu.Items[i] = GetMessageText(kItems[i].caption, -39);
        menu.ItemPictures[i] = kItems[i].picture;
    }
    menu.ItemStates[7] = kNavigatorItemAlways;
    menu.ItemStates[8] = kNavigatorItemAlways;
    // Stage 0 highlights entries 0 to 2, stage 1 entries 3 and 4, stage 2 entries 5 and 6. Any
    // other value gives -1, and the loop does not run.
    const int first = NavigatorStage == 0 ? 0 : NavigatorStage == 1 ? 3 : NavigatorStage == 2 ? 5 : -1;
    const int count = NavigatorStage == 0 ? 3 : 2;
    for (int i = first; first >= 0 && i < first + count; ++i) menu.ItemStates[i] = kNavigatorItemNormal;
    menu.Choice = 1;
}

void RunSignNavigator() {
    // The display byte lives in a stored section, not in a local setting, so it has to be put back
    // after the loop. A new way out of this function must restore it as well.
    const uint8_t savedDisplay = ReadReliefDisplayByte();
    WriteReliefDisplayByte(kGreyReliefDisplay);
    RefreshView(kViewMode);
    CommandCode = kSignNavigatorCode;

    uint16_t bits = 0;
    bool running = true;
    while (running) {
        TChoiceMenu menu;
        BuildSignNavigatorMenu(menu);
        CommandCode = kSignNavigatorCode;
        RunSignNavigatorMenuTestSeam(menu);
        running = RunNavigatorItem(menu.Choice, bits);
    }

    WriteReliefDisplayByte(savedDisplay);
    RefreshView(kViewMode);
}

// Returns false without changing flags, bits or stage when no picture was loaded.
bool LoadSignBackground(uint16_t& bits) {
    if (!LoadBackgroundPicture()) return false;
    DisplayFlags = static_cast<uint8_t>((DisplayFlags & ~(kDisplayRelief | kDisplayScan)) | kDisplayBackgroundPicture);
    EditBackgroundShade();
    StoreBackgroundSettings();
    OfferPictureAsPlate();
    // Shows the plate whether or not the offer was accepted, since PlateRect changes only on a
    // yes.
    ShowWorldRect(PlateRect, kViewMode);
    // Beyond stage 0 the preparation counts as done, so both bits are set. From stage 2, for
    // example, the stage drops to 0 here and CheckPreparationDone in the menu item lifts it to 1,
    // without asking for the tool again.
    if (NavigatorStage > 0) bits = kSignFrameSet | kSignToolSet;
    NavigatorStage = 0;
    return true;
}

bool OfferPictureAsPlate() {
    TExtentsPair box{};
    GetReliefFileExtents(WorkFilePath(kBackgroundPictureFile), box, ReliefZAbsolute != 0);
    const float x1 = box.Min.X, y1 = box.Min.Y, x2 = box.Max.X, y2 = box.Max.Y;
    // Written as a negated test so that extents that are not numbers are turned down too. A
    // picture exactly 1 mm wide or high is not offered.
    if (!(x2 - x1 > kSmallestPlate && y2 - y1 > kSmallestPlate)) return false;
    if (!AskYesNoTwoLines(GetMessageText(kMsgPlateFromPicture, -39), GetMessageText(kMsgTakeOver, -39))) return false;
    PlateRect.X1 = x1;
    PlateRect.Y1 = y1;
    PlateRect.X2 = x2;
    PlateRect.Y2 = y2;
    return true;
}

}  // namespace zevo
