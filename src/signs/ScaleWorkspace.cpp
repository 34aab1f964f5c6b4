/*
 * Runs the page on which a ruler or a dial is set up, previewed and written into the current
 * layer. The scale lives in ScaleState and ScaleLabels: on entry they are filled from the
 * parameter section and then from the work file, on exit they go back to both. A command that
 * changes a value erases the preview while the old values are still in place, changes ScaleState
 * and draws the preview anew, because erasing means drawing the same scale in the plate's colour.
 * GenerateScale writes marks and labels and ends the page, and ScaleOutputDone then holds back the
 * previews that ask for it.
 */
#include "signs/ScaleWorkspace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/CommandTable.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "signs/ScaleLabelEditor.h"
#include "text/WorkspaceMenus.h"
#include "ui/ChoiceMenus.h"
#include "ui/CurrentLayer.h"
#include "ui/CursorTracking.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/FileDlg.h"
#include "ui/GraphicToolbar.h"
#include "ui/PanelClicks.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/PointInput.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"
#include "ui/WorkspaceRepaint.h"
#include "ui/ZoomCommands.h"

namespace zevo {

// Copied byte by byte to and from the parameter section and the scale files, so its layout is the
// stored format.
TScaleState ScaleState{};
// Owned here. It is created on entering the page and freed on leaving it, so routines that can run
// outside the page test it for null.
std::unique_ptr<TScaleLabelBuffer> ScaleLabels;
// 0 while the scale exists only as a preview, 1 once GenerateScale has written it. Opening the
// page or loading a file sets it back to 0.
uint8_t ScaleOutputDone = 0;
// The menu block of the ruler or the dial. It is kept so that the menu can return to it after the
// label editor has shown its own block.
int16_t ScaleMenuBlock = kScaleRulerMenuBlock;

namespace {

constexpr float kTypedLimit = 1e9f;
constexpr uint8_t kViewMode = 2;
constexpr uint16_t kPreviewColour = 13;
constexpr uint8_t kCancelled = 3;
constexpr int16_t kRulerBlock = kScaleRulerMenuBlock;
constexpr int16_t kDialBlock = kScaleDialMenuBlock;
constexpr int16_t kLabelBlock = kScaleLabelMenuBlock;
constexpr uint16_t kValueColour = 0;
constexpr uint8_t kLeftButton = 2;

// Messages.
constexpr int16_t kMsgMarkPositionTitle = 2627;
constexpr int16_t kMsgOrientationTitle = 2628;
constexpr int16_t kMsgDirectionTitle = 2629;
constexpr int16_t kMsgFunctionTitle = 2060;
constexpr int16_t kMsgDivisions = 2061;
constexpr int16_t kMsgRegularSteps = 1733;
constexpr int16_t kMsgMarkKindTitle = 559;
constexpr int16_t kMsgMarkKindRows[5] = {560, 561, 562, 563, 588};
constexpr int16_t kMsgPlaceOrigin = 32;
constexpr int16_t kMsgShapeMenuTitle = 1275;
// The code with which the shape field of the mark kind panel asks for the shape menu.
constexpr uint8_t kExitShapeMenu = 9;

std::string ScratchPath() { return WorkFilePath(kScratchFile); }

std::string Number(float value) { return FixedPointText(value, 8, 3); }

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Rows are counted from 1 here and from 0 in the hook.
void ShowValue(int item, const std::string& text) { ShowMenuItemValueHook(item - 1, text, kValueColour); }
void ShowPicture(int item, const std::string& name, int width = 16) {
    ShowMenuItemPictureHook(item - 1, name, width, 16);
}
// A step of 0 leaves the row blank instead of showing a zero.
void ShowStep(int item, float step) { ShowValue(item, step > 0 ? Number(step) : std::string()); }

const char* FunctionText(int16_t function) {
    if (function == 0) return "linear";
    if (function == 1) return "ASin(x)";
    // For any other function number the caller leaves the row as it stands.
    return nullptr;
}

// 'Z' and 'T' share a picture, and an unknown letter gets the horizontal one.
const char* OrientationPicture(uint8_t o) {
    switch (o) {
        case 'V': return "TextVer";
        case 'K': return "TextKrs";
        case 'Z':
        case 'T': return "TextZentr";
        case 'S': return "TextStrahlenf";
        default: return "TextHor";
    }
}

// Draws the preview without asking ScaleOutputDone. PreviewUnlessWritten is the form that respects
// it.
void RedrawWithPreview() {
    RedrawView(ScratchPath(), kViewMode);
    DrawScalePreview();
}

void PreviewUnlessWritten() {
    if (ScaleOutputDone == 0) DrawScalePreview();
}

// Switches the kind, the block to return to and the visible menu together, so that they cannot
// disagree. Kind 1 is the ruler, any other value the dial.
void SelectScaleBlock(uint8_t kind) {
    ScaleKind = kind;
    ScaleMenuBlock = kind == 1 ? kRulerBlock : kDialBlock;
    SelectMenuBlockHook(ScaleMenuBlock);
}

// Guards the three routines below, whose default branch stands for 1533: with this test passed, no
// other code can reach it.
bool IsScaleValueCode(uint16_t code) { return (code >= 1511 && code <= 1513) || (code >= 1531 && code <= 1533); }

float GetScaleValue(uint16_t code) {
    switch (code) {
        case 1511: return ScaleState.RulerLength;
        case 1512: return ScaleState.RulerAngle;
        case 1513: return ScaleState.LabelDistance;
        case 1531: return ScaleState.DialRadius;
        case 1532: return ScaleState.DialStart;
        default: return ScaleState.DialEnd;
    }
}

void SetScaleValue(uint16_t code, float v) {
    switch (code) {
        case 1511: ScaleState.RulerLength = v; break;
        case 1512: ScaleState.RulerAngle = v; break;
        case 1513: ScaleState.LabelDistance = v; break;
        case 1531: ScaleState.DialRadius = v; break;
        case 1532: ScaleState.DialStart = v; break;
        default: ScaleState.DialEnd = v; break;
    }
}

struct TValueLimits {
    float Minimum, Maximum, Step;
    int Item;
};

TValueLimits LimitsOf(uint16_t code) {
    const float fine = FinestScaleStep(ScaleState);
    switch (code) {
        case 1511: return {1.0f, 9999.999f, fine, 2};
        case 1512: return {-360, 360, 1, 3};
        // The same value stands in row 11 of the ruler's menu and in row 12 of the dial's, which
        // has one row more above it.
        case 1513: return {-100, 100, 0.5f, ScaleKind == 1 ? 11 : 12};
        case 1531: return {0, 9999.999f, 1, 2};
        case 1532: return {-360, 360, fine, 3};
        default: return {-360, 360, fine, 4};
    }
}

// A choice menu at the mouse (32 pixels above it), default item 1; 0 when cancelled.
int RunScaleChoice(int16_t title, int count, const int16_t* captions, const char* const* pictures) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = static_cast<int16_t>(MouseX);
    // A mouse near the upper edge gives a negative row here, as nothing is clamped before the menu
    // runs.
    menu.Y = static_cast<int16_t>(MouseY - 32);
    menu.Title = GetMessageText(title, -30);
    for (int i = 0; i < count; ++i) {
        menu.Items[i] = GetMessageText(captions[i], -30);
        menu.ItemPictures[i] = pictures[i];
    }
    RunChoiceMenu(menu);
    // A choice outside the items offered comes back as 0, so callers can use choice - 1 as an
    // index after testing for 0.
    return menu.Choice >= 1 && menu.Choice <= count ? menu.Choice : 0;
}

// The field is a reference into ScaleState. The old preview is erased before the assignment
// because the erasing draws with the field's present value. An equal value ends the call without
// any drawing.
void ChangeWithPreview(uint8_t& field, uint8_t value) {
    if (field == value) return;
    EraseScalePreview();
    field = value;
    DrawScalePreview();
}

// 1525 and 1526: the file selection of ".SKA" files in the folder of section 11.
void ScaleFileCommand(bool save) {
    const std::string name = SelectFileInStoredFolder(kScaleFolderSection, ".SKA", 0, save ? 1 : 0);
    // No file was chosen; the scale and the files stay as they are.
    if (name.empty()) return;
    if (save)
        SaveScaleFile(name);
    else
        LoadScaleFile(name);
}

// The extent of the scale about the origin (x, y) in exclusive-or: the ruler's rectangle
// over its length and the length of mark kind 1 (turned by the ruler's angle), or the
// square around the dial.
void DrawScaleExtentOutline(float x, float y) {
    const TScaleState& s = ScaleState;
    // The first mark kind stands for the height of the marks, whatever lengths the other kinds
    // have.
    const float l1 = s.MarkKinds[0].Length;
    float corners[4][2];
    if (ScaleKind == 1) {
        float a = 0, b = s.RulerLength;
        // With the arcsine function the ruler lies centred on its origin: a length of 100 runs
        // from -50 to 50 instead of from 0 to 100.
        if (s.Function == 1) a = -s.RulerLength / 2, b = s.RulerLength / 2;
        float lo = 0, hi = l1;
        // Marks below the line put the rectangle on the negative side, centred marks half on each
        // side: a length of 8 gives -8 to 0 or -4 to 4.
        if (s.RulerMarkPosition == 'U') lo = -l1, hi = 0;
        if (s.RulerMarkPosition == 'Z') lo = -l1 / 2, hi = l1 / 2;
        const float c[4][2] = {{a, lo}, {b, lo}, {b, hi}, {a, hi}};
        // The angle is stored in degrees.
        const double turn = static_cast<double>(s.RulerAngle) * 3.14159265358979323846 / 180;
        for (int i = 0; i < 4; ++i) {
            // Turned about the origin and then shifted to it. At 90 degrees the corner (100, 0)
            // comes out at (x, y + 100).
            corners[i][0] = x + static_cast<float>(c[i][0] * std::cos(turn) - c[i][1] * std::sin(turn));
            corners[i][1] = y + static_cast<float>(c[i][0] * std::sin(turn) + c[i][1] * std::cos(turn));
        }
    } else {
        // Half the side of the square. With radius 50 and marks of 8, outer marks give 58 and
        // centred ones 54; inner marks stay inside the radius and leave it at 50.
        float h = s.DialRadius;
        if (s.DialMarkPosition == 'A') h += l1;
        if (s.DialMarkPosition == 'Z') h += l1 / 2;
        const float c[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        for (int i = 0; i < 4; ++i) corners[i][0] = x + c[i][0], corners[i][1] = y + c[i][1];
    }
    // Drawn in exclusive-or, so a second call with the same origin and an unchanged state removes
    // the outline again.
    SetDrawMode(platform::R2_XORPEN, XorColour);
    // Starting at the last corner lets the four lines of the loop close the figure.
    MoveToWorld(corners[3][0], corners[3][1]);
    for (const auto& c : corners) LineToWorld(c[0], c[1]);
}

// The code the routine of a row was chosen by, set by RunScaleCommand for its call.
uint16_t g_scaleCode = 0;

void RunScaleSettingsMenu() { RunSettingsMenuHook(); }
void ShowPlateWithPreview() {
    RedrawInRect(ScratchPath(), PlateRect, kViewMode);
    PreviewUnlessWritten();
}
void ZoomOutWithPreview() {
    ZoomOutView(ScratchPath(), kViewMode);
    PreviewUnlessWritten();
}
void ZoomByRectangleWithPreview() {
    ZoomByRectangle(ScratchPath(), kViewMode);
    PreviewUnlessWritten();
}
void PlaceOriginWithPreview() {
    // A placed origin has its old preview erased but no new one drawn, so the redraw below is what
    // shows the scale at its new place.
    PlaceScaleOrigin();
    RedrawWithPreview();
}
void EditScaleValueOfCode() {
    EditScaleValue(g_scaleCode);
    RedrawWithPreview();
}
void ChooseScaleOptionOfCode() { ChooseScaleOption(g_scaleCode); }
// The codes 1517 to 1521 become the mark kinds 1 to 5.
void EditMarkKindOfCode() { EditMarkKind(g_scaleCode - 1516); }
void LoadScaleFileCommand() { ScaleFileCommand(false); }
void SaveScaleFileCommand() { ScaleFileCommand(true); }
// Only the folder of the chosen file is kept (in section 11).
void ChooseScaleFolder() { SelectFileInStoredFolder(kScaleFolderSection, ".SKA", 0, 2); }
void ChooseScaleLayer() { SelectActiveLayer(false); }
// 9912 the ruler, 9913 the dial.
void ShowScaleKindOfCode() {
    // The block is switched before the redraw because the preview drawn afterwards depends on
    // ScaleKind.
    SelectScaleBlock(g_scaleCode == 9912 ? 1 : 2);
    RedrawView(ScratchPath(), kViewMode);
    PreviewUnlessWritten();
}
// Shows the label menu for the time of the label editor and then goes back to the ruler's or the
// dial's.
void EditScaleLabels() {
    SelectMenuBlockHook(kLabelBlock);
    RunScaleLabelEditor(*ScaleLabels, ScaleState);
    SelectMenuBlockHook(ScaleMenuBlock);
    RedrawWithPreview();
    // The view has just been drawn, so an event still waiting would only draw it a second time.
    ViewEvent = 0;
    CommandCode = 0;
}

// The scale workspace's commands. One row a line: {code, last code, routine, "routine",
// flags} (tools/check_menu_codes.py reads the rows in this layout). A code in no row does
// nothing.
constexpr CommandRow kScaleWorkspaceCommands[] = {
    {1092, 1092, RunScaleSettingsMenu, "RunScaleSettingsMenu", kRowPlain},
    {1102, 1102, RedrawWithPreview, "RedrawWithPreview", kRowPlain},
    {1105, 1105, ShowPlateWithPreview, "ShowPlateWithPreview", kRowPlain},
    {1111, 1111, ShowPlateWithPreview, "ShowPlateWithPreview", kRowPlain},
    {1106, 1106, ZoomOutWithPreview, "ZoomOutWithPreview", kRowPlain},
    {1107, 1107, ZoomByRectangleWithPreview, "ZoomByRectangleWithPreview", kRowPlain},
    {1510, 1510, PlaceOriginWithPreview, "PlaceOriginWithPreview", kRowPlain},
    {1511, 1513, EditScaleValueOfCode, "EditScaleValueOfCode", kRowPlain},
    {1531, 1533, EditScaleValueOfCode, "EditScaleValueOfCode", kRowPlain},
    {1514, 1515, ChooseScaleOptionOfCode, "ChooseScaleOptionOfCode", kRowPlain},
    {1528, 1528, ChooseScaleOptionOfCode, "ChooseScaleOptionOfCode", kRowPlain},
    {1534, 1534, ChooseScaleOptionOfCode, "ChooseScaleOptionOfCode", kRowPlain},
    {1516, 1516, ChooseScaleFunction, "ChooseScaleFunction", kRowPlain},
    {1517, 1521, EditMarkKindOfCode, "EditMarkKindOfCode", kRowPlain},
    {1525, 1525, LoadScaleFileCommand, "LoadScaleFileCommand", kRowPlain},
    {1526, 1526, SaveScaleFileCommand, "SaveScaleFileCommand", kRowPlain},
    {1527, 1527, ChooseScaleFolder, "ChooseScaleFolder", kRowPlain},
    {1529, 1529, GenerateScale, "GenerateScale", kRowPlain},
    {7926, 7926, ChooseScaleLayer, "ChooseScaleLayer", kRowPlain},
    {9912, 9913, ShowScaleKindOfCode, "ShowScaleKindOfCode", kRowPlain},
    {9914, 9914, EditScaleLabels, "EditScaleLabels", kRowPlain},
};

void RunScaleCommand(uint16_t code) {
    const CommandRow* row = FindCommandRow(kScaleWorkspaceCommands, code);
    if (!row) return;
    // The outer code is put back afterwards, so a command run from within another one does not
    // change the code its caller still works with.
    const uint16_t outer = g_scaleCode;
    g_scaleCode = code;
    RunTracedRow(*row, TCommandLoop::ScaleWorkspace, code);
    g_scaleCode = outer;
}

// An empty file counts as read and gives no bytes; a negative size means failure. The read is
// skipped for size 0 because there is no buffer to read into.
bool ReadWhole(const std::string& name, std::vector<uint8_t>& bytes) {
    const int32_t size = GetFileSizeBytes(name);
    if (size < 0) return false;
    bytes.resize(static_cast<size_t>(size));
    return size == 0 || ReadFileStart(name, bytes.data(), size);
}

}  // namespace

std::span<const CommandRow> ScaleWorkspaceCommandTable() { return kScaleWorkspaceCommands; }

// Back to the values of program start. This frees the labels without writing them to a file.
void ResetScaleWorkspace() {
    ScaleState = TScaleState{};
    ScaleLabels.reset();
    ScaleOutputDone = 0;
    ScaleMenuBlock = kRulerBlock;
}

// ---- Records and files ------------------------------------------------------------------------

void ReadScaleStateFromSection(TScaleState& state) {
    TSignDefaults s{};
    ReadParamSection(kSignDefaultsSection, &s, sizeof s);
    // The state is a stretch of the sign defaults, found by its byte offset rather than by a
    // field.
    std::memcpy(&state, reinterpret_cast<const uint8_t*>(&s) + kScaleStateOffset, sizeof state);
    // Stored data may hold 0 or less; a scale has at least one division, which is also where the
    // entry field starts.
    if (state.ArcsineDivisions < 1) state.ArcsineDivisions = 1;
}

void WriteScaleStateToSection(const TScaleState& state) {
    TSignDefaults s{};
    // The section holds more than the scale. It is read first so that only the stretch of the
    // state changes and the rest is written back as it was.
    ReadParamSection(kSignDefaultsSection, &s, sizeof s);
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + kScaleStateOffset, &state, sizeof state);
    WriteParamSection(kSignDefaultsSection, &s, sizeof s);
}

void FillDefaultScaleLabels(TScaleLabelBuffer& labels) {
    ReadSignParams(labels.Header);
    // The header comes with the stored sign parameters, but here no label is placed yet, so its
    // count is set to none.
    labels.Header.LineCount = 0;
    TTextLine label{};
    label.FontFile = kDefaultFontFile;
    label.Case = 'K';
    label.Height = 10.0f;
    label.Kind = 'V';
    label.WidthFactor = 1.0f;
    label.Spacing = 2.5f;
    label.Alignment = 'L';
    label.Direction = 'P';
    // Fills the whole array, so a label placed later finds a font, a height and a spacing even if
    // no file supplied them.
    for (TTextLine& l : labels.Labels) l = label;
}

ScaleFileResult ReadScaleFile(const std::string& name, TScaleState& state, TScaleLabelBuffer& labels,
                              bool wholeRecords) {
    // Missing is kept apart from Refused because the page creates the work file in the first case
    // only. State and labels are not touched until all checks on the size have passed, so a
    // refused file leaves the caller's values alone.
    if (!FileOrMatchExists(name)) return ScaleFileResult::Missing;
    std::vector<uint8_t> bytes;
    if (!ReadWhole(name, bytes)) return ScaleFileResult::Refused;
    const int64_t size = static_cast<int64_t>(bytes.size());
    if (size < kScaleFileHeadSize) return ScaleFileResult::Refused;
    // Asked for with files the user picks. A file of the head and two and a half records is
    // refused here, while without the test it yields its two whole labels.
    if (wholeRecords && (size - kScaleFileHeadSize) % kTextLineSize != 0) return ScaleFileResult::Refused;
    std::memcpy(&state, bytes.data(), sizeof state);
    if (state.ArcsineDivisions < 1) state.ArcsineDivisions = 1;
    std::memcpy(&labels.Header, bytes.data() + sizeof state, sizeof labels.Header);
    const int64_t held = (size - kScaleFileHeadSize) / kTextLineSize;
    // The smallest of the header's count, the records really in the file and the array size wins:
    // a count of 20 in a file with 12 records gives 12. A negative count becomes 0.
    const int n = static_cast<int>(std::clamp<int64_t>(labels.Header.LineCount, 0, std::min<int64_t>(held, kMaxScaleLabels)));
    // The corrected count goes back into the header, since later loops take it from there.
    labels.Header.LineCount = static_cast<int16_t>(n);
    for (int i = 0; i < n; ++i) {
        TTextLine& label = labels.Labels[i];
        std::memcpy(&label, bytes.data() + kScaleFileHeadSize + static_cast<size_t>(i) * kTextLineSize, sizeof label);
        // The label keeps its mark's angle (radians, either sign) in the spacing field.
        RepairTextLineButSpacing(label);
        // The repair above leaves this field out, so an infinite or undefined angle is replaced
        // here before a layout works with it.
        if (!std::isfinite(label.LineSpacing)) label.LineSpacing = 0.0f;
        label.Direction = 'P';
    }
    return ScaleFileResult::Read;
}

bool WriteScaleFile(const std::string& name, TScaleState state, const TScaleLabelBuffer& labels, uint8_t kind,
                    bool userFile) {
    // The state came by value, so stamping the mark and the kind into it does not change the
    // caller's record.
    state.FileMark = kScaleFileMark;
    state.FileKind = kind;
    // Only records inside the array are written, whatever count the header holds.
    const int n = std::clamp<int>(labels.Header.LineCount, 0, kMaxScaleLabels);
    std::vector<uint8_t> bytes(kScaleFileHeadSize + static_cast<size_t>(n) * kTextLineSize);
    std::memcpy(bytes.data(), &state, sizeof state);
    std::memcpy(bytes.data() + sizeof state, &labels.Header, sizeof labels.Header);
    // The records follow the head without a gap, which is how ReadScaleFile finds label i by
    // multiplying.
    if (n > 0) std::memcpy(bytes.data() + kScaleFileHeadSize, labels.Labels, static_cast<size_t>(n) * kTextLineSize);
    return WriteFileThroughTemporary(name, bytes, userFile);
}

// Reads into a copy of the state and a separate buffer first. A refused file therefore ends with a
// message while the running scale and its preview stay complete.
bool LoadScaleFile(const std::string& name) {
    TScaleState state = ScaleState;
    auto labels = std::make_unique<TScaleLabelBuffer>();
    FillDefaultScaleLabels(*labels);
    if (ReadScaleFile(name, state, *labels, true) != ScaleFileResult::Read) {
        ShowErrorMessage(kMsgScaleFileRefused);
        return false;
    }
    // Has to come before the new state is taken over, or the old marks would stay on the screen.
    if (ScaleLabels) EraseScalePreview();
    ScaleState = state;
    // An existing buffer is filled rather than exchanged, so references to it stay valid.
    if (ScaleLabels)
        *ScaleLabels = *labels;
    else
        ScaleLabels = std::move(labels);
    // The work file follows the loaded scale at once, so opening the page again finds this scale.
    WriteScaleFile(WorkFilePath(kScaleWorkFile), ScaleState, *ScaleLabels, ScaleState.FileKind);
    ScaleOutputDone = 0;
    // A file kind other than 1 is taken as a dial. The menu changes only if the loaded scale is of
    // the other kind than the one shown.
    const uint8_t kind = ScaleState.FileKind == 1 ? 1 : 2;
    if (kind != ScaleKind) SelectScaleBlock(kind);
    ScaleMenuBlock = ScaleKind == 1 ? kRulerBlock : kDialBlock;
    RedrawWithPreview();
    ShowScaleValues();
    return true;
}

// The work file is written first; if that fails, the user's file is not touched. The result tells
// whether both were written.
bool SaveScaleFile(const std::string& name) {
    if (!ScaleLabels) return false;
    if (!WriteScaleFile(WorkFilePath(kScaleWorkFile), ScaleState, *ScaleLabels, ScaleKind)) return false;
    return WriteScaleFile(name, ScaleState, *ScaleLabels, ScaleKind, true);
}

// ---- Preview ------------------------------------------------------------------------------------

void DrawScalePreview() {
    if (ScaleLabels) DrawScale(kPreviewColour, ScaleState, *ScaleLabels);
}

void EraseScalePreview() {
    // Covers the preview by drawing it again in the plate's colour. It hits the same pixels only
    // while state, labels and view are those of the last drawing.
    if (ScaleLabels) DrawScale(PlateColour, ScaleState, *ScaleLabels);
}

// Searches from the last mark kind backwards and takes the first step that is not 0: steps of 10,
// 5, 1, 0, 0 give 1. It relies on the kinds being ordered from coarse to fine and does not compare
// them.
float FinestScaleStep(const TScaleState& state) {
    for (int k = kScaleKinds - 1; k >= 0; --k)
        if (state.MarkKinds[k].Step != 0) return state.MarkKinds[k].Step;
    // Without any step the value dialogs still need a width to move by.
    return 1;
}

// ---- Values ---------------------------------------------------------------------------------------

void ShowScaleValues() {
    // Not a mere display: through this reference, unknown letters from a file or the section are
    // replaced by a default in ScaleState itself.
    TScaleState& s = ScaleState;
    if (s.LabelOrientation != 'H' && s.LabelOrientation != 'V' && s.LabelOrientation != 'K' &&
        s.LabelOrientation != 'Z' && s.LabelOrientation != 'T' && s.LabelOrientation != 'S')
        s.LabelOrientation = 'H';
    const char* function = FunctionText(s.Function);
    const char* direction = s.LabelDirection == 'N' ? "TextRichtPos" : "TextRichtNeg";
    if (ScaleKind == 1) {
        if (s.RulerMarkPosition != 'O' && s.RulerMarkPosition != 'U' && s.RulerMarkPosition != 'Z')
            s.RulerMarkPosition = 'O';
        ShowValue(2, Number(s.RulerLength));
        ShowValue(3, Number(s.RulerAngle));
        ShowPicture(4, s.RulerMarkPosition == 'U'   ? "StrichUnten"
                       : s.RulerMarkPosition == 'Z' ? "StrichZentr"
                                                    : "StrichOben");
        // The mark kinds fill the rows from 5 on, one row each.
        for (int k = 0; k < kScaleKinds; ++k) ShowStep(5 + k, s.MarkKinds[k].Step);
        if (function != nullptr) ShowValue(10, function);
        ShowValue(11, Number(s.LabelDistance));
        ShowPicture(12, OrientationPicture(s.LabelOrientation));
        ShowPicture(13, direction, 40);
    } else {
        // Only the mark position of the kind on show is checked; the one of the other kind waits
        // until that kind is shown.
        if (s.DialMarkPosition != 'A' && s.DialMarkPosition != 'I' && s.DialMarkPosition != 'Z')
            s.DialMarkPosition = 'A';
        ShowValue(2, Number(s.DialRadius));
        ShowValue(3, Number(s.DialStart));
        ShowValue(4, Number(s.DialEnd));
        // The dial has two angles where the ruler has one, so from here on its rows lie one
        // further down than the ruler's.
        ShowPicture(5, s.DialMarkPosition == 'I'   ? "StrichInnen"
                       : s.DialMarkPosition == 'Z' ? "StrichKZentr"
                                                   : "StrichAussen");
        for (int k = 0; k < kScaleKinds; ++k) ShowStep(6 + k, s.MarkKinds[k].Step);
        if (function != nullptr) ShowValue(11, function);
        ShowValue(12, Number(s.LabelDistance));
        ShowPicture(13, OrientationPicture(s.LabelOrientation));
        ShowPicture(14, direction, 40);
    }
}

void EditScaleValue(uint16_t code) {
    // Keeps foreign codes out of LimitsOf and SetScaleValue, which would treat them as 1533.
    if (!IsScaleValueCode(code)) return;
    const TValueLimits limits = LimitsOf(code);
    // Kept whole for the cancel, since the steps write straight into ScaleState.
    const TScaleState before = ScaleState;
    const TScaleStepEdit edit = EditScaleStepValue(
        static_cast<int16_t>(limits.Item), true, GetScaleValue(code), limits.Minimum, limits.Maximum, limits.Step, [&](float v) {
            // Runs at each step while the dialog is open: out with the old scale, in with the
            // value, then the new scale.
            EraseScalePreview();
            SetScaleValue(code, v);
            DrawScalePreview();
        });
    // Removes what the last step left on the screen. Only then may the state be restored or given
    // the final value.
    EraseScalePreview();
    if (edit.Result == kCancelled) {
        ScaleState = before;
    } else {
        SetScaleValue(code, edit.Value);
    }
    DrawScalePreview();
}

// The step dialog shared by this page and the label editor. It reports each new value through
// changed while it is open; the last value and the way the dialog ended come back as the result,
// and acting on a cancel is left to the caller.
TScaleStepEdit EditScaleStepValue(int16_t item, bool keepColon, float start, float minimum, float maximum, float step,
                                  const std::function<void(float)>& changed) {
    std::string caption = MenuItemCaptionHook(item - 1);
    const size_t colon = caption.find(':');
    // Menu rows may carry their value behind a colon. "Length: 100" becomes "Length:" with
    // keepColon and "Length" without it.
    if (colon != std::string::npos) caption = caption.substr(0, keepColon ? colon + 1 : colon);
    TStepDialog dialog;
    // A stored value outside the limits is moved to the nearest one before it is shown.
    dialog.Value = Clamp(start, minimum, maximum);
    // The field takes any number: a typed value outside the limits is clamped below rather
    // than refused.
    dialog.Minimum = -kTypedLimit;
    dialog.Maximum = kTypedLimit;
    dialog.Decimals = 3;
    dialog.Step = step;
    WaitMouseButtonsUp();
    // The screen width is passed in text cells of 8 pixels: 640 pixels make 80.
    OpenStepDialogCaption(static_cast<int16_t>(ScreenWidth / 8), item, caption, dialog);
    do {
        // Kept to see after the step whether the value moved at all; repeated passes without a
        // change must not redraw the scale.
        const float shown = dialog.Value;
        RunStepDialogStep(dialog, true);
        // While the user is still typing, the number is left alone, as the first digits of an
        // entry may well lie below the minimum. Once the entry is over it is clamped and shown
        // again.
        if (dialog.Editing == 0 && (dialog.Value < minimum || dialog.Value > maximum)) {
            dialog.Value = Clamp(dialog.Value, minimum, maximum);
            ShowStepValue(dialog);
        }
        // The step that closes the dialog is not reported here, so the caller has to apply the
        // returned value itself.
        if (dialog.Result == 0 && dialog.Editing == 0 && dialog.Value != shown)
            changed(Clamp(dialog.Value, minimum, maximum));
    } while (dialog.Result == 0);
    ClosePanel(dialog.Panel);
    // The dialog can end in the middle of an entry, where the loop has not clamped, so the limits
    // are applied once more.
    return {dialog.Result, Clamp(dialog.Value, minimum, maximum)};
}

// The captions, pictures and letters of a menu are parallel arrays: choice c takes the letter at c
// - 1, so a change of order has to be made in all of them. A choice of 0 changes nothing.
void ChooseScaleOption(uint16_t code) {
    switch (code) {
        case 1528: {
            static constexpr int16_t kCaptions[2] = {356, 357};
            static constexpr const char* kPictures[2] = {"TestGKNeg", "TestGK"};
            const int c = RunScaleChoice(kMsgDirectionTitle, 2, kCaptions, kPictures);
            // The first item stores 'P', the second 'N'.
            if (c != 0) ChangeWithPreview(ScaleState.LabelDirection, c == 1 ? 'P' : 'N');
            break;
        }
        case 1514: {
            static constexpr int16_t kCaptions[3] = {360, 338, 362};
            static constexpr const char* kPictures[3] = {"StrichOben", "StrichZentr", "StrichUnten"};
            static constexpr uint8_t kValues[3] = {'O', 'Z', 'U'};
            const int c = RunScaleChoice(kMsgMarkPositionTitle, 3, kCaptions, kPictures);
            if (c != 0) ChangeWithPreview(ScaleState.RulerMarkPosition, kValues[c - 1]);
            break;
        }
        case 1515: {
            static constexpr int16_t kCaptions[5] = {591, 593, 592, 338, 2630};
            static constexpr const char* kPictures[5] = {"TextHor", "TextVer", "TextKrs", "TextZentr",
                                                         "TextStrahlenf"};
            // 'T' is accepted when a file brings it, but the menu offers only these letters.
            static constexpr uint8_t kValues[5] = {'H', 'V', 'K', 'Z', 'S'};
            const int c = RunScaleChoice(kMsgOrientationTitle, 5, kCaptions, kPictures);
            if (c != 0) ChangeWithPreview(ScaleState.LabelOrientation, kValues[c - 1]);
            break;
        }
        case 1534: {
            static constexpr int16_t kCaptions[3] = {571, 338, 572};
            static constexpr const char* kPictures[3] = {"StrichInnen", "StrichKZentr", "StrichAussen"};
            static constexpr uint8_t kValues[3] = {'I', 'Z', 'A'};
            const int c = RunScaleChoice(kMsgMarkPositionTitle, 3, kCaptions, kPictures);
            if (c != 0) ChangeWithPreview(ScaleState.DialMarkPosition, kValues[c - 1]);
            break;
        }
        default: break;
    }
}

// Collects the answers in a copy first, so that the preview is erased and drawn just once and only
// if something differs.
void ChooseScaleFunction() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = static_cast<int16_t>(MouseX);
    menu.Y = static_cast<int16_t>(MouseY - 32);
    menu.Title = GetMessageText(kMsgFunctionTitle, -30);
    menu.Items[0] = GetMessageText(kMsgRegularSteps, -30);
    menu.Items[1] = "Wx = ASin(x/as)";
    menu.ItemPictures[0] = "StrichOben";
    menu.ItemPictures[1] = "StrichSonder";
    // State 1 marks the function in force, state 2 the other one.
    menu.ItemStates[0] = ScaleState.Function == 0 ? 1 : 2;
    menu.ItemStates[1] = ScaleState.Function == 1 ? 1 : 2;
    RunChoiceMenu(menu);
    const TScaleState before = ScaleState;
    TScaleState after = ScaleState;
    if (menu.Choice == 1) {
        after.Function = 0;
    } else if (menu.Choice == 2) {
        after.Function = 1;
        float divisions = after.ArcsineDivisions;
        uint8_t exitCode = 0;
        InputValueStepped(GetMessageText(kMsgDivisions, -30), 6, divisions, 1, 9999, 1, exitCode);
        // Cancelling the number keeps the old divisions but still takes over the chosen function.
        // Clamping comes before the conversion so that the result fits 16 bits.
        if (exitCode != kCancelled) after.ArcsineDivisions = static_cast<int16_t>(std::nearbyint(Clamp(divisions, 1, 9999)));
    } else {
        // The menu was left without a choice.
        return;
    }
    if (after.Function == before.Function && after.ArcsineDivisions == before.ArcsineDivisions) return;
    EraseScalePreview();
    ScaleState = after;
    DrawScalePreview();
}

int ChooseMarkShape() {
    static constexpr int16_t kCaptions[6] = {1276, 1277, 1278, 1279, 1280, 1281};
    static constexpr const char* kPictures[6] = {"StrKein",    "StrAkt",     "StrRechtE",
                                                 "StrEllipse", "StrDreiELi", "StrDreiESt"};
    // Six items stand for the shapes 0 to 5, so the choice is lowered by one. A cancelled menu
    // gives -1, which the caller has to tell apart from shape 0.
    const int c = RunScaleChoice(kMsgShapeMenuTitle, 6, kCaptions, kPictures);
    return c - 1;
}

namespace {

// The mark kind panel: 416 x 160 pixels at the top left, fields on rows 2 to 6 at text
// column 40 of the panel, the picture of the shape with its base point at (400, 48).
constexpr int16_t kMarkPanelWidth = 416;
constexpr int16_t kMarkPanelRows = 10;
constexpr int16_t kMarkFirstRow = 2, kMarkLastRow = 6;
constexpr int16_t kMarkCaptionColumn = 2, kMarkFieldColumn = 40, kMarkFieldWidth = 8;
constexpr int16_t kShapePictureX = 400, kShapePictureY = 48;
constexpr uint16_t kShapeEraseColour = 261, kShapeColour = 13;
constexpr uint8_t kExitOk = 8;
constexpr uint8_t kExitUp = 4, kExitDown = 5;  // Down, and Tab in the choice field

int16_t Short(int v) { return static_cast<int16_t>(v); }

// Working copy of one mark kind. EditMarkKind takes it over on OK; otherwise it is dropped with
// the panel.
struct TMarkKindPanel {
    TPopupPanel Panel;
    float Step = 0, Length = 0, Width = 0;
    int16_t Shape = 0;
    char Label = 'N';
    int16_t Row = kMarkFirstRow;
    int16_t PictureShape = -1;  // the shape whose picture stands in the panel, -1 none
};

// Worked out from the panel's present corner on each call, so the fields keep their places in a
// panel that was dragged.
int16_t MarkRowLine(const TMarkKindPanel& d, int16_t row) { return Short(d.Panel.Y1 / 16 + row); }
int16_t MarkFieldColumn(const TMarkKindPanel& d) { return Short(d.Panel.X1 / 8 + kMarkFieldColumn); }

// The picture of a shape in pixels, standing on the base point and reaching down the
// screen: the triangles swap their points because the rows count downwards.
void DrawShapePicture(const TMarkKindPanel& d, int16_t shape, uint16_t colour) {
    // Shape 0 has no picture, and -1 means that none was drawn yet; both need neither drawing nor
    // erasing.
    if (shape < 1 || shape > 5) return;
    // Sizes in pixels, chosen for the picture alone. The length and width of the mark being edited
    // do not show in it.
    float width = 5, length = 14;
    if (shape == 3) width = 6, length = 7;
    if (shape >= 4) width = 14, length = 14;
    const uint8_t drawn = static_cast<uint8_t>(shape == 4 ? 5 : shape == 5 ? 4 : shape);
    // Room for the largest outline that BuildMarkShape may write; count tells how much of it was
    // used.
    std::vector<TVectorRecord> points(kMarkPointRecords);
    int16_t count = 0;
    BuildMarkShape(drawn, points.data(), count, width, length);
    if (count <= 0) return;
    const int bx = d.Panel.X1 + kShapePictureX, by = d.Panel.Y1 + kShapePictureY;
    SetDrawMode(platform::R2_COPYPEN, colour);
    for (int i = 0; i < count; ++i) {
        const int x = bx + static_cast<int>(std::lround(points[i].X));
        const int y = by + static_cast<int>(std::lround(points[i].Y));
        if (i == 0) MoveToPoint(x, y);
        else LineToPoint(x, y);
    }
    SetCopyMode();
}

// The old picture is erased by drawing the same outline in the erase colour, so PictureShape must
// name the shape that really stands in the panel. An unchanged shape is skipped.
void ShowShapePicture(TMarkKindPanel& d) {
    if (d.PictureShape == d.Shape) return;
    DrawShapePicture(d, d.PictureShape, kShapeEraseColour);
    DrawShapePicture(d, d.Shape, kShapeColour);
    d.PictureShape = d.Shape;
}

std::string FieldNumber(float value, int decimals) { return FixedPointText(value, 8, decimals); }

void ShowMarkRow(const TMarkKindPanel& d, int16_t row) {
    std::string text;
    switch (row) {
        case 2: text = FieldNumber(d.Step, 3); break;
        case 3: text = FieldNumber(d.Shape, 0); break;
        case 4: text = FieldNumber(d.Length, 3); break;
        case 5: text = FieldNumber(d.Width, 3); break;
        default: text = YesNoText(d.Label); break;
    }
    // Padded with blanks to cover a longer value before it, and cut at the width of the field.
    text.resize(kMarkFieldWidth, ' ');
    WriteTextAt(MarkFieldColumn(d), MarkRowLine(d, row), text, kColourWhite, kColourBlack, false);
}

void DrawMarkKindPanel(TMarkKindPanel& d, TScreenRect& ok, TScreenRect& cancel) {
    DrawDialogFrame(d.Panel, GetMessageText(kMsgMarkKindTitle, -39), 0, ok, cancel);
    for (int16_t row = kMarkFirstRow; row <= kMarkLastRow; ++row) {
        const int16_t captionColumn = Short(d.Panel.X1 / 8 + kMarkCaptionColumn);
        WriteTextAt(
            captionColumn, MarkRowLine(d, row),
            PadRight(MessageInCells(kMsgMarkKindRows[row - kMarkFirstRow], captionColumn, MarkRowLine(d, row), 36), 36),
            kColourFace, kColourBlack, false);
        DrawTextFieldFrame(MarkFieldColumn(d), MarkRowLine(d, row), kMarkFieldWidth);
        ShowMarkRow(d, row);
    }
    SetCopyMode();
    // A newly drawn frame has no picture in it. Without this, ShowShapePicture would take an
    // unchanged shape for already drawn.
    d.PictureShape = -1;
    ShowShapePicture(d);
}

// One field of the current row; the exit code it was left with.
uint8_t EditMarkRow(TMarkKindPanel& d) {
    const int16_t column = MarkFieldColumn(d), line = MarkRowLine(d, d.Row);
    uint8_t exitCode = 0;
    // The row number selects the field, and the limits are the ones that EditMarkKind clamps to
    // before and after.
    switch (d.Row) {
        case 2: EditFloatField3(d.Step, column, line, 180.999f, 0, exitCode); break;
        case 3:
            EditSmallIntField(d.Shape, 5, 0, kMarkFieldWidth, column, line, exitCode);
            ShowShapePicture(d);
            break;
        case 4: EditFloatField3(d.Length, column, line, 99.999f, 0, exitCode); break;
        case 5: EditFloatField3(d.Width, column, line, 9.999f, 0, exitCode); break;
        default: {
            // Built once, at the first use of the field.
            static const TChoiceFieldItems kItems{{{'J', YesNoText('J')}, {'N', YesNoText('N')}, {'Y', YesNoText('Y')}}};
            char answer = d.Label;
            EditChoiceField(answer, kItems, column, line, exitCode);
            // Any other answer leaves the stored letter as it was.
            if (answer == 'J' || answer == 'N' || answer == 'Y') d.Label = answer;
            break;
        }
    }
    // Writes the value again in the panel's own format, replacing whatever form it was typed in.
    ShowMarkRow(d, d.Row);
    return exitCode;
}

// The row on the screen less the panel's top line is the field's row. A click on another row or
// beside the panel returns false and keeps the current field.
bool PickMarkRow(void* context, const TPanelClickPlace& at) {
    auto& d = *static_cast<TMarkKindPanel*>(context);
    const int16_t row = Short(at.Line - d.Panel.Y1 / 16);
    if (row < kMarkFirstRow || row > kMarkLastRow || at.X < d.Panel.X1 || at.X > d.Panel.X2) return false;
    d.Row = row;
    return true;
}

}  // namespace

void EditMarkKind(int kind) {
    // Kinds count from 1, the array from 0; this test also protects the index below.
    if (kind < 1 || kind > kScaleKinds) return;
    const TScaleMarkType before = ScaleState.MarkKinds[kind - 1];
    HideSoftwareCursor();
    TMarkKindPanel d;
    d.Panel.X1 = 0;
    d.Panel.Y1 = 0;
    d.Panel.X2 = Short(kMarkPanelWidth - 1);
    d.Panel.Y2 = Short(16 * kMarkPanelRows - 1);
    d.Panel.Rows = kMarkPanelRows;
    d.Panel.CellAligned = 1;
    // Stored values outside a field's range are brought into it, so each field opens with
    // something it accepts.
    d.Step = Clamp(before.Step, 0, 180.999f);
    d.Shape = static_cast<int16_t>(std::min<int>(before.Shape, 5));
    d.Length = Clamp(before.Length, 0, 99.999f);
    d.Width = Clamp(before.Width, 0, 9.999f);
    d.Label = static_cast<char>(before.Label);
    OpenPanel(d.Panel);
    TScreenRect ok{}, cancel{};
    DrawMarkKindPanel(d, ok, cancel);
    uint8_t exitCode = 0;
    for (;;) {
        exitCode = EditMarkRow(d);
        // The shape can be typed or picked. After the menu the loop returns to the same row,
        // whether a shape was picked or not.
        if (exitCode == kExitShapeMenu && d.Row == 3) {
            const int shape = ChooseMarkShape();
            if (shape >= 0) d.Shape = static_cast<int16_t>(shape);
            ShowMarkRow(d, 3);
            ShowShapePicture(d);
            continue;
        }
        if (exitCode == kExitAccept) {
            ReadMouseAfterField();  // a click that ended the field counts though it is over
            if (GetMouseButtons() == kMouseLeft) {
                // The buttons follow the panel when it was dragged by its caption.
                const TPanelClick click{.Buttons = {{CaptionBarButton(d.Panel, 1), kExitOk},
                                                    {CaptionBarButton(d.Panel, 0), kCancelled}},
                                        .Edges = ClickEdges::Excluded,
                                        .Panel = &d.Panel,
                                        .Context = &d,
                                        .PickField = PickMarkRow};
                // A click on a row opens that row on the next pass. One that hit nothing falls
                // through and counts as Enter.
                if (HandlePanelClick(click, exitCode) != PanelClickPart::Nothing) {
                    if (exitCode == kExitOk || exitCode == kCancelled) break;
                    continue;
                }
            }
        }
        if (exitCode == kCancelled || exitCode == kExitOk) break;
        if (exitCode == kExitAccept || exitCode == kExitDown) {
            // Enter, Down and Tab move on and stop at the last row. Enter there does not confirm;
            // that takes the OK code.
            d.Row = Short(std::min<int>(d.Row + 1, kMarkLastRow));
        } else if (exitCode == kExitUp) {
            d.Row = Short(std::max<int>(d.Row - 1, kMarkFirstRow));
        }
    }
    HideSoftwareCursor();
    ClosePanel(d.Panel);
    // Leaving in any other way drops the panel's values. ScaleState has not been touched up to
    // here.
    if (exitCode != kExitOk) return;
    // Starts from the old record so that fields the panel does not show keep their values.
    TScaleMarkType after = before;
    after.Step = Clamp(d.Step, 0, 180.999f);
    after.Shape = static_cast<uint8_t>(std::clamp<int>(d.Shape, 0, 5));
    after.Length = Clamp(d.Length, 0, 99.999f);
    after.Width = Clamp(d.Width, 0, 9.999f);
    after.Label = static_cast<uint8_t>(d.Label);
    // OK without a change saves the erasing and drawing of the whole preview.
    if (std::memcmp(&after, &before, sizeof after) == 0) return;
    EraseScalePreview();
    ScaleState.MarkKinds[kind - 1] = after;
    DrawScalePreview();
}

// Moves an outline of the scale with the pointer until a mouse button is pressed, while
// coordinates can be typed into the status line. It erases the old preview and sets the origin;
// drawing the preview again is left to the caller.
void PlaceScaleOrigin() {
    ShowStatusText(GetMessageText(kMsgPlaceOrigin, -60));
    // The click that chose the command must be over, or the loop below would take it for the
    // placing click. Keys pressed before are dropped for the same reason.
    WaitMouseButtonsUp();
    ClearKeyQueue();
    const float x1 = PlateRect.X1, x2 = PlateRect.X2, y1 = PlateRect.Y1, y2 = PlateRect.Y2;
    const auto inPlate = [&](float& x, float& y) {
        // The corners of the plate may stand in either order, so the smaller and larger one are
        // found for each axis.
        x = Clamp(x, std::min(x1, x2), std::max(x1, x2));
        y = Clamp(y, std::min(y1, y2), std::max(y1, y2));
    };
    std::string typed;
    bool shown = false;
    float ox = 0, oy = 0;
    do {
        EditStatusLineText(typed);
        float x = CursorWorldPos.X, y = CursorWorldPos.Y;
        inPlate(x, y);
        // The outline is redrawn only when the point has moved, which keeps it from flickering. On
        // the first pass there is none to remove yet, hence the flag.
        if (!shown || x != ox || y != oy) {
            if (shown) DrawScaleExtentOutline(ox, oy);
            DrawScaleExtentOutline(x, y);
            ox = x;
            oy = y;
            shown = true;
        }
    } while (MouseButtons == 0);
    // Takes the last outline away, whether the origin is then placed or not.
    if (shown) DrawScaleExtentOutline(ox, oy);
    // Read before the wait for the release, as the button is no longer down afterwards.
    const bool place = MouseButtons == kLeftButton;
    ClearStatusLine();
    WaitMouseButtonsUp();
    if (!place) return;
    TypedPoints points{};
    uint8_t count = 0;
    ParseTypedPoints(typed, points, 2, count);
    float x = ox, y = oy;
    // A typed point takes precedence over the pointer and is held inside the plate in the same
    // way.
    if (count == 2) {
        x = points[0].X;
        y = points[0].Y;
        inPlate(x, y);
    }
    // The old preview goes while the old origin is still in the state.
    EraseScalePreview();
    ScaleState.OriginX = x;
    ScaleState.OriginY = y;
}

// Writes the scale into the current layer: first the marks, then the labels, whose places come
// from drawing the marks.
void GenerateScale() {
    if (!ScaleLabels) return;
    // Taken before the first mark is written, so the undo gives the layer as it was.
    TakeUndoSnapshot(kUndoCurrentLayer);
    const uint16_t pen = CurrentLayerPen();
    // Cleared first, because the test below would take a code left from earlier for a stop by the
    // user.
    CalcErrorCode = 0;
    if (ScaleKind == 1)
        DrawRuler(true, pen, ScaleState, *ScaleLabels);
    else
        DrawDial(true, pen, ScaleState, *ScaleLabels);
    if (CalcErrorCode == 1) {  // stopped by Esc: the layer file is as it was
        UpdateCurrentLayerRecordCount();
        return;
    }
    // Comes after the test for a stop, so a broken-off scale leaves no labels without marks.
    OutputScaleLabels(*ScaleLabels, pen, ScaleState.LabelOrientation, ScaleState.LabelDistance, true);
    ScaleOutputDone = 1;
    // One of the codes that end the loop of RunScaleWorkspace, so the page closes once the scale
    // is written.
    CommandCode = 9901;
    UpdateCurrentLayerRecordCount();
}

// ---- The loop ------------------------------------------------------------------------------------

namespace {

// A repaint of the window draws the scratch drawing, the scale's preview (until the scale
// was written) and the values in the side menu's lines again.
void RepaintScaleWorkspace() {
    RedrawView(ScratchPath(), kViewMode);
    PreviewUnlessWritten();
    ShowScaleValues();
}

}  // namespace

// The codes a click into the scale's view may take up again: redraw and zoom, and the
// origin placed by the pointer.
constexpr uint16_t kScaleViewCodes[] = {1102, 1105, 1106, 1107, 1111, 1510};

// Opens the page, runs its commands until a closing code arrives and stores the scale. A kind
// other than 2 is taken as the ruler.
void RunScaleWorkspace(uint8_t kind) {
    ScaleKind = kind == 2 ? 2 : 1;
    GraphicToolbarMode = 2;
    ClearHeaderArea();
    LayoutGraphicToolbar();
    // A menu that already stands on the ruler's or the dial's block is kept; any other block is
    // replaced by the one for the kind.
    ScaleMenuBlock = CurrentMenuBlockHook();
    if (ScaleMenuBlock != kRulerBlock && ScaleMenuBlock != kDialBlock)
        ScaleMenuBlock = ScaleKind == 1 ? kRulerBlock : kDialBlock;

    // The section comes first and the work file over it. If that file is missing or refused, the
    // section's values and the default labels stay in force.
    ReadScaleStateFromSection(ScaleState);
    ScaleLabels = std::make_unique<TScaleLabelBuffer>();
    // The file fills only the records it holds, so the others need their defaults beforehand.
    FillDefaultScaleLabels(*ScaleLabels);
    const std::string work = WorkFilePath(kScaleWorkFile);
    // Read without the test for whole records, so a work file with a broken tail still gives its
    // complete labels. A file created empty here is too short to be read and changes nothing.
    if (ReadScaleFile(work, ScaleState, *ScaleLabels, false) == ScaleFileResult::Missing) CreateEmptyFile(work);
    ScaleOutputDone = 0;
    DrawScalePreview();
    const TWorkspaceRepaint repaint{RepaintScaleWorkspace};

    do {
        ShowScaleValues();
        WaitForCommandHook();
        // After a change of the view the code is set to 0 before the command runs. No row has that
        // code, so the turn ends with the redraw alone.
        if (ViewEvent != 0) {
            RedrawWithPreview();
            ViewEvent = 0;
            CommandCode = 0;
        }
        RunScaleCommand(CommandCode);
        // Clears the code for the next turn unless it is one that may be taken up again in the
        // view.
        CommandCode = KeptAfterCommand(CommandCode, kScaleViewCodes);
        WaitMouseButtonsUp();
    } while (CommandCode != 9900 && CommandCode != 9901 && CommandCode != 9997 && CommandCode != 9999);

    // Drawn without the preview, so a scale that was never written disappears from the screen.
    RedrawView(ScratchPath(), kViewMode);
    // Both stores are written on each way out, and before the labels are freed below. The page
    // opens next time with the same scale.
    WriteScaleFile(work, ScaleState, *ScaleLabels, ScaleKind);
    WriteScaleStateToSection(ScaleState);
    ScaleLabels.reset();
    // The toolbar mode was 2 for the time of the page and goes to 1 on leaving; the new layout
    // makes it visible.
    GraphicToolbarMode = 1;
    LayoutGraphicToolbar();
}

}  // namespace zevo
