/*
 * Turns the active objects into an engraving or milling path in the job's layer. Both commands ask
 * for the job, let BeginJobPath switch CurrentLayer and begin the header, add the path records,
 * and let FinishJobPath close the header and switch back; only then are the source objects kept or
 * removed. The job record of section 32 is shared by both forms, so values accepted in one are the
 * starting values of the other. GenerateMillingPath writes to whatever CurrentLayer is, so it has
 * to run between BeginJobPath and FinishJobPath.
 */
#include "machining/MillingPaths.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "machining/LayerPathBlock.h"
#include "machining/SpecialCuttingRecord.h"
#include "text/LayerChoicePanel.h"
#include "text/SignText.h"
#include "text/TextToPaths.h"
#include "toolpath/ActiveToolPaths.h"
#include "toolpath/GridSnap.h"
#include "toolpath/OffsetRings.h"
#include "toolpath/PolylineOffset.h"
#include "tooltable/ToolProfile.h"
#include "tooltable/ToolTable.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/NotAvailable.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {

// Both cells may be empty: GenerateMillingPath tests IsFilled before each call and otherwise shows
// that the command is not available.
Hook<void(float distance)> OffsetActiveContoursTwiceHook;
Hook<void(const std::string& file, float distance, float roundingAngle)> CollectMillingPathStartsHook;

namespace {

// These two codes end a whole form or panel. kExitAccept, which differs from kExitAccepted by two
// letters only, is the code of a single field and just moves the panel on to the next one.
constexpr uint8_t kExitAccepted = 8;
constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kToolChecksAll = 31;
constexpr uint16_t kSpecialDataPen = 12;
constexpr uint8_t kEngravingDataParts = 5;  // tool records and start marks, not 3D points
constexpr uint8_t kMillingDataParts = 7;
constexpr uint16_t kEngravingUndo = kUndoActiveObjects | kUndoAllLayers | kUndoSignTexts;  // 14
constexpr uint16_t kMillingUndo = kUndoActiveObjects | kUndoAllLayers;                     // 6

// A job's path in the making: its layer current meanwhile, its header begun, the extents
// of the objects it is made from.
struct TJobPath {
    // Holds CurrentLayer as it was before the job, so that FinishJobPath can restore it; a return
    // between the two calls would leave the user in the job's layer.
    uint8_t SourceLayer = 0;
    TLayerPathBlock Block;
    TExtentsPair2D Extents{};
};

// The undo snapshot, the job's layer made current and the path's header begun there
// (when the job saves its tool), the extents of the active objects taken.
void BeginJobPath(TJobPath& path, const TCamJobRecord& job, const TToolRecord& tool, uint16_t undoParts) {
    // The snapshot comes first, while the layers and CurrentLayer are still as the user left them.
    TakeUndoSnapshot(undoParts);
    path.SourceLayer = CurrentLayer;
    CurrentLayer = static_cast<uint8_t>(job.Layer);
    // The tool is saved with the path only when the job asks for it and the index is a real one;
    // index -1 stands for no tool.
    BeginLayerPath(path.Block, job.Layer, tool, kRadiusCorrectedFunctionCode,
                   job.SaveWithTool == kJobYes && job.ToolIndex >= 0);
    // The extents are those of the source objects, not of the generated path, which can reach
    // beyond them by its offset.
    GetFileBounds2D(WorkFilePath(kActiveObjectsFile), path.Extents);
}

// The header finished with the extents, the source layer current again.
void FinishJobPath(TJobPath& path) {
    FinishLayerPath(path.Block, ExtentsRect(path.Extents));
    CurrentLayer = path.SourceLayer;
}
constexpr uint8_t kRefreshAfterMachining = 2;
constexpr uint16_t kDrawCopy = 13;
constexpr int16_t kInsideRingPen = 12;
constexpr float kSnapStep = 0.0001f;
constexpr float kRoundedPathAngle = 10.0f;
constexpr uint8_t kOneSidedFlags = 3;

// ---- The engraving form ----------------------------------------------------------------------

std::string Caption(int16_t number, int16_t length) { return GetMessageText(number, static_cast<int16_t>(-length)); }

// Only exactly 1 counts as yes; any other number in the form's field becomes no.
char YesNoExact(float value) { return value == 1.0f ? kJobYes : kJobNo; }

// Shows the job as four form fields and writes them back on every exit but a cancel, which leaves
// the job untouched. Other exit codes go back to the caller, whose loop shows the form again with
// the values entered so far.
uint8_t RunEngravingForm(TCamJobRecord& job) {
    struct TRow {
        int16_t caption;
        char kind;
        float minimum, maximum;
        uint8_t width, decimals;
        const char* picture;
        int16_t w, h;
    };
    static constexpr TRow kRows[4] = {
        {2155, 'W', 0, 199, 8, 0, "CAM_Werkzeug.GIF", 200, 120},
        {1423, 'L', 0, 0, 8, 0, "CAM_LayerauswKl.GIF", 203, 120},
        {2092, 'B', 0, 1, 5, 0, "CAM_OrgLoesch.GIF", 158, 142},
        {2314, 'B', 0, 1, 5, 0, "CAM_SpeichMitWZ.GIF", 200, 107},
    };
    // The order here, in kRows and in the reading back below has to stay the same: tool, layer,
    // delete source, save with tool.
    const float values[4] = {static_cast<float>(job.ToolIndex), static_cast<float>(job.Layer),
                             job.DeleteSource == kJobYes ? 1.0f : 0.0f, job.SaveWithTool == kJobYes ? 1.0f : 0.0f};
    TParamForm form{};
    for (int i = 0; i < 4; ++i) {
        TParamField& f = form[i];
        f.Caption = Caption(kRows[i].caption, 29);
        f.Kind = kRows[i].kind;
        f.Value = values[i];
        f.Minimum = kRows[i].minimum;
        // The layer's limit is known only at run time, so the 0 in the constant table is replaced
        // by MaxLayer here.
        f.Maximum = i == 1 ? static_cast<float>(MaxLayer) : kRows[i].maximum;
        f.Width = kRows[i].width;
        f.Decimals = kRows[i].decimals;
        f.PictureName = kRows[i].picture;
        f.PictureWidth = kRows[i].w;
        f.PictureHeight = kRows[i].h;
        f.ToolMarker = i == 0 ? 1 : 0;
    }
    uint8_t exitCode = 0;
    RunParameterForm(Caption(3736, 20) + " " + Caption(757, 29), form, 4, 0, 0, exitCode);
    if (exitCode == kExitCancelled) return exitCode;
    // The form holds all its values as floats; rounding instead of cutting off keeps 6.9999 from
    // becoming tool 6.
    job.ToolIndex = static_cast<int16_t>(std::nearbyint(form[0].Value));
    job.Layer = static_cast<int16_t>(std::nearbyint(form[1].Value));
    job.DeleteSource = YesNoExact(form[2].Value);
    job.SaveWithTool = YesNoExact(form[3].Value);
    return exitCode;
}

// ---- The milling-path panel --------------------------------------------------------------------

constexpr int16_t kPanelX1 = 0, kPanelX2 = 448, kPanelY1 = 48, kPanelY2 = 233;
constexpr int16_t kFirstRow = 5;       // text row of the tool row (y 80)
// Text cells are 8 pixels wide and 16 high, so column 31 begins at x 248; the mouse and menu
// positions below rest on the same cell size.
constexpr int16_t kValueColumn = 31;
constexpr TScreenRect kToolBox{0, 328, 78, 444, 229};
// The value's room: from its column up to the tool picture.
constexpr int kValueCells = (kToolBox.X1 - 8 * kValueColumn) / 8;
constexpr int16_t kCancelX = 422, kButtonY = 52, kOkX = 400;

// The values double as row offsets: kFirstRow + field is the text row, and a click is turned back
// into a field the same way. Reordering them means reordering kCaptions in DrawRow too. kPicture
// has no text row and must stay last.
enum PanelField : int16_t { kTool, kLayer, kType, kValue, kWidth, kDelete, kSave, kPicture };

// Type 7 has a text although the menu does not offer it, because a stored record may hold it; type
// 8 reads as an error and any other number as an empty text.
std::string TypeText(int16_t type) {
    static constexpr int16_t kTypeMessages[7] = {2093, 530, 2094, 2095, 2096, 2097, 2950};
    if (type >= 1 && type <= 7) return GetMessageText(kTypeMessages[type - 1], -39);
    if (type == kMillingRounded) return "   Error";
    return "";
}

std::string YesNoText(char answer) { return GetMessageText(answer == kJobYes ? 100 : 101, 8); }

// The job and tool are references to the caller's records, so each edit takes effect there at
// once. A cancel does not undo these edits; it only keeps them out of section 32.
struct TPanel {
    TCamJobRecord& job;
    TToolRecord& tool;
    TScreenRect ok{}, cancel{};
};

// Gives colour 7 to a row that the chosen path type does not use: the value for type 1, and the
// width for every type but 3.
uint16_t RowColour(const TCamJobRecord& job, int16_t field) {
    if (field == kValue && job.MillingPathType == kMillingContours) return 7;
    if (field == kWidth && job.MillingPathType != kMillingInside) return 7;
    return kColourBlack;
}

// The field must lie in kTool to kSave, since kCaptions has seven entries; EditPanelField
// therefore returns early for kPicture instead of coming here.
void DrawRow(const TPanel& p, int16_t field) {
    static constexpr int16_t kCaptions[7] = {2155, 1423, 687, 70, 1756, 2092, 2314};
    const TCamJobRecord& job = p.job;
    const auto row = static_cast<int16_t>(kFirstRow + field);
    const uint16_t colour = RowColour(job, field);
    std::string value;
    switch (field) {
        case kTool: value = FormatNumber(8, 0, job.ToolIndex); break;
        case kLayer: value = FormatNumber(8, 0, job.Layer); break;
        case kType:
            // The text is cut to the room left of the tool picture. The type row is 5 + 2 = 7, so
            // its position is x 248 and y 16 * 7 + 4 = 116.
            value = FitTextToCells(TypeText(job.MillingPathType), 8 * kValueColumn, 16 * row + 4, kValueCells);
            break;
        case kValue: value = FormatNumber(8, 3, job.Offset); break;
        case kWidth: value = FormatNumber(8, 3, job.MillingPathWidth); break;
        case kDelete: value = YesNoText(job.DeleteSource); break;
        default: value = YesNoText(job.SaveWithTool); break;
    }
    WriteTextAt(1, row, MessageInCells(kCaptions[field], 1, row, kValueColumn - 2), colour, kColourWhite, false);
    // Padding to the full width wipes what is left of a longer value drawn there before.
    WriteTextAt(kValueColumn, row, PadRight(value, kValueCells), colour, kColourWhite, false);
    if (field == kLayer)
        WriteTextAt(static_cast<int16_t>(kValueColumn + 9), row, FormatNumber(2, 0, job.Layer),
                    GetPenColour(job.Layer), kColourWhite, false);
    SetCopyMode();
}

void DrawAllRows(const TPanel& p) {
    for (int16_t f = kTool; f <= kSave; ++f) DrawRow(p, f);
}

// Index -1 is drawn as slot 0; without the lower limit the conversion to unsigned would turn it
// into 65535.
void DrawTool(TPanel& p) {
    DrawToolSlot(static_cast<uint16_t>(std::max<int16_t>(p.job.ToolIndex, 0)), kToolBox, p.tool);
}

// The type menu; a choice sets the type.
void ChooseType(TPanel& p) {
    // The number of the chosen item is stored directly as the path type, so both lists must follow
    // the order of types 1 to 6.
    static constexpr int16_t kItemMessages[6] = {1050, 1313, 1723, 1314, 1315, 1316};
    static constexpr const char* kPictures[6] = {"Fraesweg", "FrParAbr", "FrBand", "FrBahnGrund", "FrBahnEck", "StrePara"};
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = static_cast<int16_t>(kValueColumn * 8);
    // This is the line just below the type row: row 7 covers y 112 to 127.
    menu.Y = 128;
    for (int i = 0; i < 6; ++i) {
        menu.Items[i] = GetMessageText(kItemMessages[i], -39);
        menu.ItemPictures[i] = kPictures[i];
    }
    RunChoiceMenu(menu);
    // Any other choice, such as none, leaves the type as it was.
    if (menu.Choice >= 1 && menu.Choice <= 6) p.job.MillingPathType = menu.Choice;
}

// One yes/no field: PgUp yes, PgDn no, F2 the menu.
void EditYesNo(char& answer, int16_t row, uint8_t& exitCode) {
    const TChoiceFieldItems items = {TChoiceFieldItem{kJobYes, YesNoText(kJobYes)},
                                     TChoiceFieldItem{kJobNo, YesNoText(kJobNo)}};
    // The editor runs again as long as the key handler leaves the code at 0, so the loop ends only
    // with a key that means something to the panel.
    do {
        EditChoiceField(answer, items, kValueColumn, row, exitCode);
        HandleYesNoFieldKey(answer, exitCode, static_cast<int16_t>(kValueColumn * 8), row);
    } while (exitCode == 0);
    // The paging keys have already set the answer; turned into 0 they keep the panel on this
    // field.
    if (exitCode == 6 || exitCode == 7) exitCode = 0;
}

// Code 6 steps down and code 7 steps up, both stopping at the limits: 199 with code 7 and a high
// of 199 stays 199. Other codes change nothing.
void StepInt(int16_t& value, uint8_t exitCode, int16_t low, int16_t high) {
    if (exitCode == 6) value = static_cast<int16_t>(std::max<int>(low, value - 1));
    if (exitCode == 7) value = static_cast<int16_t>(std::min<int>(high, value + 1));
}

// Runs the field and gives its exit code (0: stay on the field).
uint8_t EditPanelField(TPanel& p, int16_t field) {
    TCamJobRecord& job = p.job;
    const auto row = static_cast<int16_t>(kFirstRow + field);
    uint8_t exitCode = 0;
    switch (field) {
        case kTool: {
            const int16_t before = job.ToolIndex;
            EditSmallIntField(job.ToolIndex, 199, -1, 8, kValueColumn, row, exitCode);
            StepInt(job.ToolIndex, exitCode, -1, 199);
            if (exitCode == 9) ChooseTool(job.ToolIndex, 199, 0);
            // The picture is redrawn only for a changed index, whether it was typed, stepped or
            // chosen.
            if (job.ToolIndex != before) DrawTool(p);
            // Stepping and choosing are finished here, so their codes become 0 and the panel stays
            // on the field.
            if (exitCode == 6 || exitCode == 7 || exitCode == 9) exitCode = 0;
            break;
        }
        case kLayer: {
            EditSmallIntField(job.Layer, MaxLayer, 0, 8, kValueColumn, row, exitCode);
            StepInt(job.Layer, exitCode, 0, MaxLayer);
            if (exitCode == 9) {
                // ChooseLayer works on an unsigned copy; the job takes it over only when a layer
                // was really chosen, and limited to MaxLayer.
                uint16_t layer = static_cast<uint16_t>(job.Layer);
                if (ChooseLayer(layer)) job.Layer = static_cast<int16_t>(std::min<uint16_t>(layer, MaxLayer));
            }
            if (exitCode == 6 || exitCode == 7 || exitCode == 9) exitCode = 0;
            break;
        }
        case kType:
            // The menu opens as soon as this field is entered. The value and width rows are
            // redrawn with it because their colour depends on the type, and the accept code then
            // sends the panel on to the next field.
            ChooseType(p);
            for (int16_t f = kType; f <= kWidth; ++f) DrawRow(p, f);
            exitCode = kExitAccept;
            break;
        case kValue: {
            // Only the one-sided offset takes a negative value, its sign choosing the side; the
            // other types start at 0.01.
            const float low = job.MillingPathType == kMillingOneSided ? -99.999f : 0.01f;
            float value = job.Offset;
            EditFloatField3(value, kValueColumn, row, 99.999f, low, exitCode);
            job.Offset = value;
            break;
        }
        case kWidth: {
            float value = job.MillingPathWidth;
            EditFloatField3(value, kValueColumn, row, 99.999f, 0.01f, exitCode);
            job.MillingPathWidth = value;
            break;
        }
        case kDelete: EditYesNo(job.DeleteSource, row, exitCode); break;
        case kSave: EditYesNo(job.SaveWithTool, row, exitCode); break;
        default:
            ChooseTool(job.ToolIndex, 199, 0);
            DrawTool(p);
            DrawRow(p, kTool);
            exitCode = 0;
            return 255;  // back to the tool field
    }
    DrawRow(p, field);
    return exitCode;
}

// A click after a field: OK, Abbruch, a row or the picture box.
void TakePanelClick(const TPanel& p, int16_t& field, uint8_t& exitCode) {
    ReadMouseAfterField();
    if (MouseButtons != kMouseLeft) return;
    const int16_t x = CursorX, y = CursorY;
    auto inside = [x, y](const TScreenRect& r) { return x > r.X1 && x < r.X2 && y > r.Y1 && y < r.Y2; };
    if (inside(p.ok)) {
        exitCode = kExitAccepted;
    } else if (inside(p.cancel)) {
        exitCode = kExitCancelled;
    } else if (inside(kToolBox)) {
        field = kPicture;
        exitCode = 1;
    } else if (x < kToolBox.X1 && y >= 16 * kFirstRow && y < 16 * (kFirstRow + 7)) {
        // The inverse of the row formula: a click at y 130 gives 130 / 16 = 8, and 8 - 5 = 3 is
        // kValue.
        field = static_cast<int16_t>(y / 16 - kFirstRow);
        exitCode = 1;
    }
}

// The next field in the direction of travel; the width only for type 3.
int16_t Move(const TCamJobRecord& job, int16_t field, int direction) {
    // With type 4, a step forward from kValue (3) lands on kWidth (4) and goes on to kDelete (5);
    // backwards, 5 passes 4 and ends at 3. The skip applies to this movement only: a click sets
    // its field directly.
    int16_t next = static_cast<int16_t>(field + direction);
    if (next == kWidth && job.MillingPathType != kMillingInside) next = static_cast<int16_t>(next + direction);
    // A step back from the tool field stays there. A step forward from kSave reaches kPicture,
    // which opens the tool choice and then returns to the tool field.
    return std::clamp<int16_t>(next, kTool, kPicture);
}

}  // namespace

void AskEngravingPathParams(TCamJobRecord& job, TToolRecord& tool, uint8_t& exitCode) {
    ReadParamSection(kMillingJobSection, &job, sizeof job);
    ClampCamJobRecord(job);
    for (;;) {
        exitCode = RunEngravingForm(job);
        // The corrected layer is already in the job when the form comes up again, and the other
        // entries are kept.
        if (exitCode == kExitAccepted && job.Layer > MaxLayer) {
            ShowWarning(Caption(1513, 39) + "?\r\n" + Caption(1423, 29));
            job.Layer = MaxLayer;
            continue;
        }
        if (exitCode == kExitAccepted || exitCode == kExitCancelled) break;
    }
    if (exitCode != kExitAccepted) return;
    // The job is stored before the tool is checked, so the entries are there again next time even
    // if the tool is refused.
    WriteParamSection(kMillingJobSection, &job, sizeof job);
    GetToolRecord(tool, job.ToolIndex);
    if (!ValidateToolRecord(tool, kToolChecksAll)) exitCode = kExitCancelled;
}

// Stage 1: the panel and its rows. Stage 2: the field loop. Stage 3: the record stored,
// the tool checked.
void AskMillingPathParams(TCamJobRecord& job, TToolRecord& tool, uint8_t& exitCode) {
    HideSoftwareCursor();
    ReadParamSection(kMillingJobSection, &job, sizeof job);
    ClampCamJobRecord(job);
    // NaN compares false with every number, so the first test alone would let it through.
    if (job.MillingPathWidth < 0.01f || std::isnan(job.MillingPathWidth)) job.MillingPathWidth = 0.01f;
    // The unary plus hands std::min a temporary value instead of a reference into the record.
    job.MillingPathWidth = std::min(+job.MillingPathWidth, 99.999f);
    // After these two lines each answer is exactly yes or no, which lets the command compare with
    // kJobNo alone.
    if (job.DeleteSource != kJobYes) job.DeleteSource = kJobNo;
    if (job.SaveWithTool != kJobYes) job.SaveWithTool = kJobNo;
    if (job.Layer > MaxLayer) job.Layer = MaxLayer;

    TPopupPanel panel;
    panel.X1 = kPanelX1;
    panel.X2 = kPanelX2;
    panel.Y1 = kPanelY1;
    panel.Y2 = kPanelY2;
    panel.Rows = 12;
    OpenPanel(panel);
    DrawPanelFrame(panel, GetMessageText(2100, 29), kOkX);
    TPanel p{job, tool};
    MakeCancelButton(kCancelX, kButtonY, p.cancel);
    MakeOkButton(kOkX, kButtonY, p.ok);
    DrawTool(p);
    DrawAllRows(p);
    SwitchToArrowCursor();

    int16_t field = kTool;
    exitCode = 0;
    // Each turn edits one field, then looks for a click, and only then follows the key. A click
    // therefore wins over the movement that the same exit would cause.
    while (exitCode != kExitAccepted && exitCode != kExitCancelled) {
        uint8_t code = EditPanelField(p, field);
        if (code == 255) {
            field = kTool;
            continue;
        }
        // Since this code is dropped, the panel is accepted only by a click on the OK button.
        if (code == 8) code = 0;  // F1 is no exit of the panel's fields
        if (code == kExitCancelled) {
            exitCode = kExitCancelled;
            break;
        }
        uint8_t clicked = 0;
        TakePanelClick(p, field, clicked);
        if (clicked == kExitAccepted || clicked == kExitCancelled) {
            exitCode = clicked;
            break;
        }
        if (clicked == 1) continue;
        if (code == kExitAccept || code == 5) field = Move(job, field, 1);
        else if (code == 4) field = Move(job, field, -1);
    }
    HideSoftwareCursor();
    ClosePanel(panel);
    if (exitCode == kExitCancelled) return;
    // Storing comes before the index is set to -1 below, so section 32 keeps the chosen tool for
    // the next time.
    WriteParamSection(kMillingJobSection, &job, sizeof job);
    GetToolRecord(tool, job.ToolIndex);
    if (job.SaveWithTool != kJobYes)
        job.ToolIndex = -1;
    else if (job.ToolIndex < 0 || !ValidateToolRecord(tool, kToolChecksAll))
        exitCode = kExitCancelled;
}

// Stage 1: the objects, the question and the form. Stage 2: the records appended behind
// the header. Stage 3: the source objects kept or removed.
void RunEngravingPath() {
    // Cleared so that the test after the conversion sees only an error raised by it. That early
    // return leaves the code set for the main loop, whereas the normal way out clears it.
    CalcErrorCode = 0;
    ConvertActiveTextToPaths();
    if (CalcErrorCode != 0) return;
    // With nothing picked the whole current layer was copied into the buffer: these are
    // the records that "delete source" removes.
    const bool picked = ActiveBufferInUse != 0;
    // The count has to be taken before BeginJobPath: that call switches CurrentLayer, and if the
    // job's layer is the source layer, the appended header and path would be counted as source
    // records.
    const int32_t sourceRecords = picked ? 0 : GetRecordCount(CurrentLayerFileName());
    TCamJobRecord job{};
    TToolRecord tool{};
    uint8_t exitCode = 0;
    if (ConfirmEditSpecialData(WorkFilePath(kActiveObjectsFile), kSpecialDataPen, kEngravingDataParts)) {
        AskEngravingPathParams(job, tool, exitCode);
        if (exitCode == kExitAccepted) {
            TJobPath path;
            BeginJobPath(path, job, tool, kEngravingUndo);
            // The objects are appended byte for byte behind the header, with no offset or
            // recolouring.
            CopyFileBytesAppend(WorkFilePath(kActiveObjectsFile), path.Block.LayerFile, true);
            FinishJobPath(path);
            // Runs after FinishJobPath because the source objects belong to the layer that is
            // current again only then.
            KeepOrDropSource(job.DeleteSource != kJobNo, sourceRecords);
        }
    }
    CalcErrorCode = 0;
    RefreshView(kRefreshAfterMachining);
}

bool GenerateMillingPath(const TCamJobRecord& job) {
    const float value = job.Offset;
    // Layer file and pen are both taken from CurrentLayer, which the command has already set to
    // the job's layer. Copies into this file go without kCopyReplace, as it already holds the
    // begun header; the work files are replaced.
    const std::string layer = CurrentLayerFileName();
    const uint16_t pen = GetPenColour(CurrentLayer);
    switch (job.MillingPathType) {
        case kMillingContours:
            CopyVectorFile(WorkFilePath(kActiveObjectsFile), layer, 0, pen);
            return false;
        case kMillingAround: return MakeToolPathFromActive(kToolPathWithContours | kToolPathClearing, value);
        case kMillingInside: {
            const float width = job.MillingPathWidth;
            // The step must be above 0.001 and no larger than the width: 3 within a width of 10 is
            // accepted, while 12 is warned about and adds no rings to the layer.
            if (value <= 0.001f || value > width) {
                ShowWarning(GetMessageText(kMsgInsideStepOutOfRange, 39));
                CalcErrorCode = 0;
                return false;
            }
            // The rings are computed from a copy, so the active objects stay as they are for the
            // later decision to keep or delete them.
            CopyVectorFile(WorkFilePath(kActiveObjectsFile), WorkFilePath(kCentredPathFile), kCopyReplace, 0);
            TSpecialCuttingRecord special{};
            ReadSpecialCuttingRecord(special);
            TSpecialCuttingParams params = ToSectionLayout(special);
            ClearInsideContours(WorkFilePath(kCentredPathFile), WorkFilePath(kPathBuildFile), params, value, width,
                                kInsideRingPen);
            CopyVectorFile(WorkFilePath(kPathBuildFile), layer, kCopyDraw, pen);
            CalcErrorCode = 0;
            return true;
        }
        case kMillingOffset: return OffsetActiveToLayer(value);
        case kMillingOffsetConfirmed: return OffsetActiveWithConfirm(value);
        case kMillingOneSided: {
            // The offset runs on a copy snapped to a 0.0001 grid, and the value goes in with its
            // sign reversed. Afterwards kTurnedPathFile no longer holds that copy but the finished
            // path, the same records as kScratchFile.
            CopyVectorFile(WorkFilePath(kActiveObjectsFile), WorkFilePath(kTurnedPathFile), kCopyReplace, pen);
            SnapAndCleanPathFile(WorkFilePath(kTurnedPathFile), 0, kSnapStep);
            OffsetPolylinesOneSide(WorkFilePath(kTurnedPathFile), WorkFilePath(kScratchFile), kOneSidedFlags, -value);
            CopyVectorFile(WorkFilePath(kScratchFile), layer, kCopyDraw, pen);
            CopyVectorFile(WorkFilePath(kScratchFile), WorkFilePath(kTurnedPathFile), kCopyReplace, pen);
            return false;
        }
        case kMillingTwice:
            if (!OffsetActiveContoursTwiceHook.IsFilled()) {
                ShowCommandNotAvailable("OffsetActiveContoursTwice");
                return false;
            }
            OffsetActiveContoursTwiceHook(value);
            return true;
        case kMillingRounded:
            if (!CollectMillingPathStartsHook.IsFilled()) {
                ShowCommandNotAvailable("CollectMillingPathStarts");
                return false;
            }
            CollectMillingPathStartsHook(WorkFilePath(kActiveObjectsFile), value, kRoundedPathAngle);
            return true;
        default: return false;
    }
}

// Stage 1: the objects and the panel. Stage 2: the path behind the header. Stage 3: the
// source objects kept or removed, the view redrawn when the path asked for it.
void RunMillingPathCommand() {
    // Everything up to the accepted panel can be left without a trace in the layers, because the
    // undo snapshot and the header come only after it.
    if (GetRecordCountQuiet(WorkFilePath(kActiveObjectsFile)) < 2) return;
    if (!ConfirmEditSpecialData(WorkFilePath(kActiveObjectsFile), kSpecialDataPen, kMillingDataParts)) return;
    TCamJobRecord job{};
    TToolRecord tool{};
    uint8_t exitCode = 0;
    AskMillingPathParams(job, tool, exitCode);
    if (exitCode == kExitCancelled) return;
    TJobPath path;
    BeginJobPath(path, job, tool, kMillingUndo);
    const bool redraw = GenerateMillingPath(job);
    // An error code left by the generation ends here; the header is finished and the source
    // handled in every case.
    CalcErrorCode = 0;
    FinishJobPath(path);
    // CurrentLayer is the source layer again at this point, so the objects return to where they
    // came from and not into the job's layer.
    if (job.DeleteSource == kJobNo) {
        PutActiveObjectsBack();
    } else {
        // Drawing the objects in the plate's colour takes them off the screen. It has to happen
        // before ClearActiveObjects, while their records can still be read from the file.
        DrawVectorFile(WorkFilePath(kActiveObjectsFile), kDrawCopy, PlateColour, 0);
        ClearActiveObjects();
    }
    if (redraw) RedrawView("", kRefreshAfterMachining);
}

}  // namespace zevo
