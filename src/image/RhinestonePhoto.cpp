// Command 804: the step menu of the rhinestone photo, the dimension panel and the form of
// spacing and levels. The work of the steps on the level layers is in RhinestonePhotoPoints.cpp.
#include "image/RhinestonePhoto.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Colours.h"
#include "core/DamagedFiles.h"
#include "core/ImageSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "relief/ReliefPanelDrag.h"
#include "relief/ReliefResample.h"
#include "relief/ReliefScaling.h"
#include "reliefformats/PictureCommands.h"
#include "reliefformats/PictureReliefs.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/HelpViewer.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kMsgSizeCaption = 1748;
constexpr int16_t kMsgKeepProportions = 1063;
constexpr int16_t kMsgWidth = 1742;
constexpr int16_t kMsgHeight = 1743;
// This number and the two after it are the same messages that RhinestoneLayouts.h names
// kMsgStoneSpacing, kMsgPointsToCircles and kMsgPointsToDrilling. That header is not included
// directly here, so a renumbering has to be done in both places.
constexpr int16_t kMsgSpacing = 3956;
constexpr int16_t kMsgCircles = 3981;
constexpr int16_t kMsgDrilling = 3982;
constexpr int16_t kMsgHelp = 1154;
constexpr int16_t kMsgSpacingAndLevels = 5208;
constexpr int16_t kMsgShowPointCount = 5209;
constexpr int16_t kMsgHoleAssignment = 5210;
constexpr int16_t kMsgSetEdgePoints = 5211;
constexpr int16_t kMsgTotalPoints = 5212;
constexpr int16_t kMsgLevelCount = 5213;
constexpr int16_t kMsgRhinestonePoints = 5214;
constexpr int16_t kMsgSize = 5216;
constexpr int16_t kMsgSpacingLabel = 5217;
constexpr int16_t kMsgLevelsLabel = 5218;
constexpr int16_t kMsgPictureSize = 5219;
// The two help lines under the picture for steps 0 to 3 and for the centring points.
constexpr int16_t kMsgStepHelp[5][2] = {{5250, 5251}, {5252, 5253}, {5254, 5255}, {5256, 5257}, {5258, 5259}};
// The warnings of a step chosen out of order.
constexpr int16_t kMsgSpacingFirst = 5260;
constexpr int16_t kMsgComputePointsFirst = 5261;
constexpr int16_t kMsgNoLongerShown = 5262;
constexpr int16_t kMsgLevelCountFirst = 5263;
constexpr int16_t kMsgMakePointsFirst = 5264;
constexpr int16_t kMsgAlreadyComputed = 5265;
constexpr int16_t kMsgHolesFirst = 5266;
constexpr int16_t kMsgReliefNotPutBack = 5123;
constexpr uint8_t kExitOk = 8;
constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kRefreshAfterWork = 2;
constexpr int kDone = 8;  // the step that closes the menu

std::string Message(int16_t number) { return GetMessageText(number, -39); }

// The proportions field accepts J, N and Y, so both J and Y have to count as yes. Only capitals
// are compared.
bool IsYes(char c) { return c == 'J' || c == 'Y'; }

// ---- The dimension panel ------------------------------------------------------------------------

struct TSizePanel {
    TPopupPanel Panel;
    TScreenRect Ok, Cancel;
    int16_t FirstRow = 0;     // text row of the proportions field
    int16_t ValueColumn = 0;  // text column of the values
    char Proportional = 'J';
    // Width, then height. Field n of the panel edits Values[n - 1], because field 0 is the
    // proportions letter and has no number.
    float Values[2] = {0, 0};
};

constexpr int kSizeFields = 3;  // proportions, width, height

void DrawSizeField(const TSizePanel& p, int n) {
    const std::string text = n == 0 ? AnswerLetter(p.Proportional) : FormatNumber(8, 3, p.Values[n - 1]);
    WriteTextAt(p.ValueColumn, static_cast<int16_t>(p.FirstRow + n), text, kColourWhite, kColourBlack, false);
}

// Runs the fields until OK (8) or Abbruch, the right button or Esc (3).
uint8_t RunSizeFields(TSizePanel& p) {
    // The field being edited: 0 proportions, 1 width, 2 height. The row is worked out from
    // FirstRow on each pass, so nothing here holds on to an old row once the panel has been
    // dragged.
    int n = 0;
    for (;;) {
        uint8_t exitCode = 0;
        const auto row = static_cast<int16_t>(p.FirstRow + n);
        if (n == 0) {
            EditKeyField(p.Proportional, "JNY", p.ValueColumn, row, exitCode);
        } else {
            float& value = p.Values[n - 1];
            const float before = value;
            EditFloatField(value, p.ValueColumn, row, 10000.0f, 0.1f, 3, exitCode);
            // The partner of the edited value: field 1 gives index 1 (height), field 2 gives index
            // 0 (width). Its field number is 3 - n, which is what the redraw below needs.
            float& other = p.Values[2 - n];
            // The ratio comes from the value before the edit, so that value must not be 0. With
            // 100 x 50 and a new width of 200 the height becomes 200 * 50 / 100 = 100. An
            // unchanged value is skipped, so merely passing through a field causes no rounding.
            if (value != before && before != 0.0f && IsYes(p.Proportional)) {
                other = value * other / before;
                DrawSizeField(p, 3 - n);
            }
        }
        // An exit that is neither a cancel nor 8 and above may come from a mouse click.
        // CheckPanelClick can turn it into OK or cancel, or report the text row that was hit; a
        // row becomes the next field, e.g. row FirstRow + 2 gives the height.
        if (exitCode != kExitCancel && exitCode < kExitOk) {
            int16_t line = 0;
            CheckPanelClick(p.Panel.X1, static_cast<int16_t>(p.FirstRow * 16), p.Panel.X2,
                            static_cast<int16_t>((p.FirstRow + kSizeFields) * 16 - 1), p.FirstRow,
                            static_cast<int16_t>(p.FirstRow + kSizeFields - 1), p.Ok, p.Cancel, line, exitCode);
            if (line != 0 && exitCode != kExitCancel && exitCode < kExitOk) {
                n = line - p.FirstRow;
                continue;
            }
        }
        if (exitCode == kExitCancel) return kExitCancelled;
        // Of the codes from 8 up only 8 itself is OK; every higher one ends the panel as
        // cancelled, so the caller sees just 8 or 3.
        if (exitCode >= kExitOk) return exitCode == kExitOk ? kExitOk : kExitCancelled;
        if (DragDialogPanel(p.Panel, p.Ok, p.Cancel, p.FirstRow, p.ValueColumn)) continue;
        // Accept and 5 go one field down, 4 goes one up, and both stop at the ends. Accepting the
        // height therefore stays in the height; leaving the panel takes OK or a cancel.
        if (exitCode == kExitAccept || exitCode == 5) n = std::min(n + 1, kSizeFields - 1);
        if (exitCode == 4) n = std::max(n - 1, 0);
    }
}

// Builds the panel round the screen centre, runs its fields and hands the values back whatever the
// exit code, so a caller that must ignore a cancelled entry has to look at exitCode.
void RunSizePanel(float& width, float& height, uint8_t& exitCode) {
    TSizePanel p;
    int16_t cx = 0, cy = 0;
    GetScreenCentre(cx, cy);
    p.Panel.Rows = 6;
    // The corner is rounded down to the text grid of 8 x 16 pixels, because the rows and columns
    // below are whole cells derived from it. With a centre of 640, 512 the corner is 504, 464, the
    // first field row 464 / 16 + 2 = 31 and the value column 784 / 8 - 10 = 88.
    p.Panel.X1 = static_cast<int16_t>(std::max(0, cx - 136) / 8 * 8);
    p.Panel.X2 = static_cast<int16_t>(p.Panel.X1 + 280);
    p.Panel.Y1 = static_cast<int16_t>(std::max(0, cy - 48) / 16 * 16);
    p.Panel.Y2 = static_cast<int16_t>(p.Panel.Y1 + 16 * p.Panel.Rows - 1);
    p.Panel.CellAligned = 1;
    p.Values[0] = width;
    p.Values[1] = height;
    OpenPanel(p.Panel);
    DrawDialogCaption(p.Panel.X1, p.Panel.Y1, p.Panel.X2, p.Panel.Y2, GetMessageText(kMsgSizeCaption, -39), p.Ok,
                      p.Cancel);
    p.FirstRow = static_cast<int16_t>(p.Panel.Y1 / 16 + 2);
    const auto textColumn = static_cast<int16_t>(p.Panel.X1 / 8 + 1);
    p.ValueColumn = static_cast<int16_t>(p.Panel.X2 / 8 - 10);
    const int16_t captions[kSizeFields] = {kMsgKeepProportions, kMsgWidth, kMsgHeight};
    for (int n = 0; n < kSizeFields; ++n) {
        const auto row = static_cast<int16_t>(p.FirstRow + n);
        // The caption is cut to the cells between its column and the values, less one, so that a
        // long translation leaves a blank column before the value.
        WriteTextAt(textColumn, row, MessageInCells(captions[n], textColumn, row, p.ValueColumn - textColumn - 1),
                    kColourFace, kColourBlack, false);
        DrawSizeField(p, n);
    }
    SetCopyMode();
    exitCode = RunSizeFields(p);
    HideSoftwareCursor();
    ClosePanel(p.Panel);
    width = p.Values[0];
    height = p.Values[1];
}

// ---- The relief as the picture of the stones ----------------------------------------------------

TReliefHeader WorkingHeader() {
    TReliefHeader h{};
    ReadReliefHeader(ReliefFileName, h);
    return h;
}

// Rows x columns of the relief working file.
int32_t ReliefCells() {
    const TReliefHeader h = WorkingHeader();
    return static_cast<int32_t>(h.Rows) * h.Columns;
}

// The relief sized W x H mm, resampled to the spacing, kept in "RELAR1.BAK" and shown.
void ResampleReliefToSpacing(float width, float height, float spacing) {
    ScaleReliefHeader(kScaleBySize, width, height, 1.0f);
    // The header is read after the scaling, because the resampling factor needs the cell size that
    // belongs to the new width.
    const TReliefHeader h = WorkingHeader();
    // The factor is cell size over spacing: cells of 0.5 mm and a spacing of 2 mm give 0.25. A
    // spacing of 0 or less, or a cell size of 0, gives no usable factor, so the relief is then
    // only scaled; backup and menu picture are written either way.
    if (spacing > 0 && h.CellSizeX != 0) {
        if (ResampleReliefFile(ReliefFileName, ReliefFileName, std::fabs(h.CellSizeX / spacing)))
            UpdateReliefFileRange(ReliefFileName);
    }
    CopyWholeFile(ReliefFileName, WorkFilePath(kRelief1BackupFile));
    ExportReliefPicture(ReliefFileName, kStonePictureFile);
}

// ---- The menu -----------------------------------------------------------------------------------

struct TPhotoState {
    std::string Picture;
    float Width = 1, Height = 1;
    float Spacing = 2;
    // 0 until the spacing form has been accepted in this run; the menu shows a question mark for
    // it and the points step is refused.
    int16_t Levels = 0;
    int Step = 0;
    int16_t First = 0;
    // Levels whose layers hold this run's own points (or what became of them); 0 none.
    int16_t OwnLevels = 0;
};

// Compares step numbers and keeps no record of its own per item, so setting Step back to 2 turns
// the marks of all later steps into question marks again.
std::string Mark(const TPhotoState& st, int step) { return st.Step >= step ? ": 1" : ": ?"; }

// Items are numbered from 1 as in menu.Choice, while the arrays start at 0. The text is cut to 49
// characters.
void SetItem(TChoiceMenu& menu, int item, const std::string& text, const char* picture, uint8_t state) {
    menu.Items[item - 1] = text.substr(0, 49);
    menu.ItemPictures[item - 1] = picture;
    menu.ItemStates[item - 1] = state;
}

// Builds the whole menu anew from the state, so that marks, values and help lines follow the last
// action. The menu keeps only a pointer to info, which must therefore live as long as the menu is
// in use.
void FillMenu(TChoiceMenu& menu, TChoiceMenuInfoLines& info, const TPhotoState& st, const std::string& picture) {
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + 48);
    menu.Title = "Rhinestone Photo Raster";
    menu.PictureFile = picture;
    menu.PictureWidth = 242;
    menu.PictureHeight = 282;
    for (auto& line : info) line = "";
    // Steps 0 to 3 have help lines of their own, 6 and 7 share the pair about the centring points,
    // and at any other step both lines stay empty.
    int help = -1;
    if (st.Step >= 0 && st.Step <= 3) help = st.Step;
    if (st.Step == 6 || st.Step == 7) help = 4;
    if (help >= 0) {
        info[0] = Message(kMsgStepHelp[help][0]);
        info[1] = Message(kMsgStepHelp[help][1]);
    }
    menu.InfoLines = &info;

    const int32_t cells = ReliefCells();
    const bool countable = st.Step >= 3 && st.Step <= 5 && cells > 1;
    SetItem(menu, 1, Message(kMsgPictureSize) + Mark(st, 1), "RECHTEMD", 129);
    SetItem(menu, 2, Message(kMsgSpacingAndLevels) + Mark(st, 2), "_FORMABSTX", 129);
    SetItem(menu, 3, Message(kMsgRhinestonePoints) + Mark(st, 3), "_RS_Raster", 49);
    SetItem(menu, 4, Message(kMsgShowPointCount), "_RANDOMNR", countable ? 17 : 19);
    SetItem(menu, 5, Message(kMsgHoleAssignment) + Mark(st, 5), "ZeBohrung", 33);
    SetItem(menu, 6, Message(kMsgCircles) + Mark(st, 6), "_RS_KREISE", 33);
    // Marked by step 6 like the circles: either conversion uses up the points, so once one is made
    // both items count as done.
    SetItem(menu, 7, Message(kMsgDrilling) + Mark(st, 6), "_RS_Bohrzyklen", 33);
    SetItem(menu, 8, Message(kMsgSetEdgePoints) + Mark(st, 8), "BohrungEcke", 33);
    SetItem(menu, 9, Message(kMsgHelp), "HILFE_W", 1);
    SetItem(menu, 10, "---------------------------", "", 1);
    SetItem(menu, 11, Message(kMsgSize) + " X:" + FormatNumber(8, 3, st.Width) + " ", "Parameter", 24);
    SetItem(menu, 12, Message(kMsgSize) + " Y:" + FormatNumber(8, 3, st.Height) + " ", "Parameter", 24);
    SetItem(menu, 13, Message(kMsgSpacingLabel) + FormatNumber(8, 3, st.Spacing) + " ", "Parameter", 24);
    const bool levelsShown = st.Levels >= 1 && st.Step >= 2;
    const std::string levels = st.Levels == 0 ? std::string("  ?") : FormatInteger(st.Levels, 3);
    SetItem(menu, 14, Message(kMsgLevelsLabel) + levels + " ", levelsShown ? "Parameter" : "HilfeText",
            levelsShown ? 24 : 20);
    const bool cellsShown = cells >= 2 && st.Step >= 2;
    // Before step 2 the relief still has the cells of the imported picture, not one per stone, so
    // its cell count would be misleading and a question mark is shown.
    const std::string total = st.Step < 2 ? std::string(7, ' ') + "?" : FormatInteger(cells, 8);
    SetItem(menu, 15, Message(kMsgTotalPoints) + ":" + total + " ", cellsShown ? "Parameter" : "HilfeText",
            cellsShown ? 24 : 20);
}

// The warning instead of the action when a step is chosen out of order; true when it may run.
bool StepAllowed(int item, const TPhotoState& st) {
    int16_t warning = 0;
    switch (item) {
        case 3:
            if (st.Step < 2 || st.Levels < 1) warning = kMsgSpacingFirst;
            break;
        case 4:
            if (st.Step < 3) warning = kMsgComputePointsFirst;
            else if (st.Step > 5) warning = kMsgNoLongerShown;
            break;
        case 5:
            if (st.Step < 2) warning = kMsgLevelCountFirst;
            break;
        case 6:
        case 7:
            if (st.Step < 3) warning = kMsgMakePointsFirst;
            else if (st.Step > 5) warning = kMsgAlreadyComputed;
            break;
        case 8:
            if (st.Step < 6) warning = kMsgHolesFirst;
            break;
        default: break;
    }
    if (warning == 0) return true;
    ShowWarning(Message(warning));
    return false;
}

// A cancelled form changes nothing. After OK the step is 2 even if points or circles existed,
// since the relief then has other cells; OwnLevels is kept, so the next points step still knows
// which layers to empty.
void SpacingAndLevelsStep(TPhotoState& st) {
    if (!EditRhinestoneSpacingAndLevels(st.Spacing, st.Levels)) return;
    if (st.Step > 1) LoadRhinestonePicture(st.Picture, st.Width, st.Height);
    ResampleReliefToSpacing(st.Width, st.Height, st.Spacing);
    st.Step = 2;
}

void PointsStep(TPhotoState& st) {
    const int16_t levels = std::min(st.Levels, kMostStoneLevels);
    // The layers of an earlier computation are emptied first; that is also so when a new
    // spacing (step 2) or an Escape during the drilling put the step back to 2, else the
    // check below would find the run's own points and refuse for good.
    const int16_t own = st.Step > 2 ? std::max(levels, st.OwnLevels) : st.OwnLevels;
    if (own > 0) {
        const int16_t first = FirstLevelLayer();
        for (int layer = first; layer < first + own; ++layer) {
            CreateEmptyFile(LayerFileName(layer));
            // LayerRecordCount is used up to layer 50 only, while the level layers may lie higher.
            if (layer <= 50) LayerRecordCount[layer] = 0;
        }
    }
    int16_t first = 0;
    const bool passed = CheckLevelLayers(levels, first);
    if (passed) {
        ComputeRhinestonePoints(levels, first);
        st.OwnLevels = levels;
        for (int layer = first; layer < first + levels && layer <= 50; ++layer)
            LayerRecordCount[layer] = GetRecordCount(LayerFileName(layer));
        // The relief's extents run from the first to the last cell centre's row and column;
        // the points lie half a cell further out, so the plate grows by one cell up and right.
        TExtentsPair box{};
        GetCurrentReliefExtents(box, false);
        const TReliefHeader h = WorkingHeader();
        // Example: three columns of 2 mm have extents from 0 to 4 and points at 1, 3 and 5; adding
        // one cell gives a plate from 0 to 6, half a cell beyond the outer points.
        PlateRect.X1 = box.Min.X;
        PlateRect.Y1 = box.Min.Y;
        PlateRect.X2 = box.Max.X + h.CellSizeX;
        PlateRect.Y2 = box.Max.Y + h.CellSizeY;
    }
    st.First = first;
    // Also done after a failed check; the plate is then unchanged.
    SetViewWindow(PlateRect);
    DrawRhinestonePoints(levels, first, st.Spacing);
    // A failed check leaves the step below 3: a repeated step 3 would empty the layers it found in use.
    if (passed) st.Step = 3;
}

void RunItem(int item, TPhotoState& st) {
    if (!StepAllowed(item, st)) return;
    switch (item) {
        case 1: {
            uint8_t exitCode = 0;
            RhinestoneSizePanelSeam(st.Width, st.Height, exitCode);
            // The new size reaches the relief only through the resampling of step 2, so going back
            // to 1 makes the user pass that step again before computing points.
            if (exitCode != kExitCancelled) st.Step = 1;
            return;
        }
        case 2: SpacingAndLevelsStep(st); return;
        case 3: PointsStep(st); return;
        case 4: ShowRhinestonePointCounts(st.Levels); return;
        case 5:
            EditRhinestoneHoleDiameters(st.Levels);
            // The larger value keeps a 6 or 7. Falling back to 5 would let StepAllowed start a
            // second conversion of layers that are already converted.
            st.Step = std::max(st.Step, 5);
            return;
        case 6:
            // The cell count serves as the total because each cell gave one point.
            MakeRhinestoneCircles(st.Levels, ReliefCells());
            RefreshView(kRefreshAfterWork);
            st.Step = 6;
            return;
        case 7:
            switch (MakeRhinestoneDrillCycles(st.Levels, ReliefCells())) {
                // The layers are partly converted, so they are no use as points any more; step 2
                // forces a new computation, which empties them through OwnLevels. A cancelled tool
                // choice (0) changed nothing and keeps the step.
                case -1: st.Step = 2; break;
                case 1: st.Step = 7; break;
                default: break;
            }
            return;
        case 8:
            // A cancelled form also gives true and closes the menu; only a hole too wide for the
            // tool leaves it open for another try.
            if (SetRhinestoneEdgePoints(st.Levels)) st.Step = kDone;
            return;
        case 9:
            CommandCode = kRhinestonePhotoCommand;
            ShowHelp(kRhinestonePhotoCommand);
            return;
        default: return;
    }
}

}  // namespace

TestSeam<void(float&, float&, uint8_t&)> RhinestoneSizePanelSeam{EditRhinestonePictureSize};
TestSeam<void(TChoiceMenu& menu)> RhinestonePhotoMenuSeam{[](TChoiceMenu& menu) { RunChoiceMenuEx(menu, 23, 0, 0, 2); }};

void LoadRhinestonePicture(const std::string& picture, float& width, float& height) {
    ImportPictureAsRelief(picture);
    ExportReliefPicture(ReliefFileName, kStonePictureFile);
    TExtentsPair box{};
    GetCurrentReliefExtents(box, false);
    width = box.Max.X - box.Min.X;
    height = box.Max.Y - box.Min.Y;
}

void EditRhinestonePictureSize(float& width, float& height, uint8_t& exitCode) {
    RunSizePanel(width, height, exitCode);
}

bool EditRhinestoneSpacingAndLevels(float& spacing, int16_t& levels) {
    TRhinestoneSettings s{};
    // The section is shared with the layouts of command 803. Reading it whole before changing two
    // fields keeps the other settings intact when it is written back.
    ReadParamSection(kRhinestoneSection, &s, sizeof s);
    TParamForm form{};
    form[0] = MakeParamField(Message(kMsgSpacing), 'S', 8, s.StoneSpacing, 0.1f, 1000.0f, 3);
    form[1] = MakeParamField(Message(kMsgLevelCount), 'I', 8, s.PhotoLevels, 2, kMostStoneLevels);
    RunParameterFormAt("Rhinestone Photo", form, 2, "", 0, 0, 5);
    if (ExitCode(form) == kExitCancelled) return false;
    s.StoneSpacing = form[0].Value;
    // The form holds the level count as a float; it is rounded and then held to 2 .. 16, so 4.6
    // would become 5 and 1 would become 2.
    s.PhotoLevels = static_cast<int16_t>(std::clamp(std::lround(form[1].Value), 2L, long{kMostStoneLevels}));
    WriteParamSection(kRhinestoneSection, &s, sizeof s);
    spacing = s.StoneSpacing;
    levels = s.PhotoLevels;
    return true;
}

void RunRhinestonePhotoMenu(const std::string& picture, const std::string& workingPicture) {
    TPhotoState st;
    st.Picture = picture;
    LoadRhinestonePicture(picture, st.Width, st.Height);
    while (st.Step < kDone) {
        TChoiceMenu menu;
        TChoiceMenuInfoLines info;
        FillMenu(menu, info, st, workingPicture);
        RhinestonePhotoMenuSeam(menu);
        // Choice 0 leaves the menu; a negative choice runs nothing and only shows it again.
        if (menu.Choice == 0) break;
        if (menu.Choice > 0) RunItem(menu.Choice, st);
    }
}

void RunRhinestonePhoto() {
    int16_t first = 0;
    // The number of levels is not known yet, so room for all 16 is asked for before anything is
    // touched. A MaxLayer of 20 is below 31 and becomes 32, which gives layers 16 to 31. The first
    // layer found here is not kept, as the points step determines it again.
    if (!CheckLevelLayers(kMostStoneLevels, first)) return;
    std::string picture;
    if (!ChoosePictureFile(picture, 255)) return;
    TakeUndoSnapshot(6);
    // The working relief is kept aside while the photo is worked on; a copy that failed
    // stops the command, so that the end never puts an older relief in its place.
    const std::string saved = WorkFilePath(kRelief2BackupFile);
    // A copy left by an earlier run must go first: at the end the mere existence of this file
    // decides whether a relief is put back. Without a relief at the start there is no copy, and
    // nothing is restored.
    DeleteFileIfExists(saved);
    if (FileExistsPlain(ReliefFileName) && CopyWholeFile(ReliefFileName, saved)) return;
    RunRhinestonePhotoMenu(picture, kStonePictureFile);
    DeleteFileIfExists(kStonePictureFile);
    // A relief that cannot be put back stays aside, and the user is told where.
    if (FileExistsPlain(saved) && CopyWholeFile(saved, ReliefFileName)) ShowFileMessage(kMsgReliefNotPutBack, saved);
}

}  // namespace zevo
