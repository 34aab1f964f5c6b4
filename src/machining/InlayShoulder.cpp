/*
 * Turns closed contours into the engraving paths of an inlay: rounded outline passes for a first
 * tool and, when a shoulder width and depth are given, an outline and a hatched ring for a second
 * tool in its own layer. A job record, read from the parameter store and edited row by row in a
 * panel, drives the work; the panel hands back both tool records with it. The passes talk to one
 * another through shared work files, so their order matters: each outline pass leaves its result
 * in the first ring file, from where it is copied before the next step reuses that file.
 * CalcErrorCode and CurrentLayer are program-wide state that the passes change; the command
 * restores the layer and clears the error before it returns.
 */
#include "machining/InlayShoulder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "machining/InlayOffsets.h"
#include "machining/LayerPathBlock.h"
#include "machining/SpecialCuttingRecord.h"
#include "platform/Dc.h"
#include "text/LayerChoicePanel.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/ContourLinking.h"
#include "toolpath/HatchWrappers.h"
#include "toolpath/PointReduction.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolProfile.h"
#include "tooltable/ToolTable.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/ErrorReporter.h"
#include "ui/ObjectSelection.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint8_t kExitAccepted = 8;
// The same number that the rows and the drop-down list give for a cancel, so the row loop can pass
// it on unchanged.
constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kToolChecksAll = 31;
constexpr uint8_t kSpecialDataParts = 7;
constexpr uint16_t kSpecialDataPen = 12;
constexpr int16_t kPreviewPen = 12;
constexpr uint16_t kUndoParts = kUndoActiveObjects | kUndoAllLayers;  // 6
constexpr int32_t kErrTipTooSmall = 51;
constexpr int32_t kErrNothingLeft = 100;
constexpr float kSmallestTool = 0.001f;
constexpr float kSmallestTip = 0.001f;
// Allowance is a percentage of the first tool's cut width; at 0.99 or less the extra pass is left
// out, so 1 percent is the first whole value that has an effect.
constexpr float kAllowanceFrom = 0.99f;
constexpr float kSmallestRing = 0.01f;
constexpr float kThinMinimum = 0.0001f;
// The ring outlines have already been thinned and offset once, and get a minimum 20 times that of
// the source contours (0.002 against 0.0001).
constexpr float kRingThinMinimum = 0.002f;
constexpr int16_t kMsgTitle = 2099;
constexpr int16_t kMsgFirstTool = 2689;
constexpr int16_t kMsgSecondTool = 2690;
constexpr int16_t kMsgBallRadius = 1105;
constexpr int16_t kMsgFlank1 = 1505;
constexpr int16_t kMsgFlank2 = 1263;
constexpr int16_t kMsgTooDeep0 = 58;
constexpr int16_t kMsgTooDeep1 = 2691;
constexpr int16_t kMsgTooDeep2 = 2692;

// ---- The panel -------------------------------------------------------------------------------

constexpr int16_t kPanelX1 = 0, kPanelX2 = 576, kPanelY1 = 48, kPanelY2 = 377;
constexpr int16_t kFirstRow = 10;  // text row of row 1 (y 160), below the separator
constexpr int16_t kValueColumn = 31;
// Pixels, as are the button positions. The left edge of this box also ends the clickable area of
// the rows in TakePanelClick.
constexpr TScreenRect kFirstToolBox{0, 328, 114, 446, 357};
constexpr TScreenRect kSecondToolBox{0, 450, 114, 572, 357};
constexpr int16_t kCancelX = 550, kOkX = 528, kButtonY = 52;
constexpr uint16_t kFirstColour = 9, kSecondColour = 10, kGrey = 7;

// The order is relied on: it indexes kCaptions, gives the screen position, and makes kInlayTool to
// kDepth one block that is greyed and redrawn together. A new row needs a caption at the same
// place and a case in ValueText and EditPanelRow; the default branches there take it for a
// drop-down row. Row 12 ends at y 368, just above the frame's lower edge at 373.
enum Row : int16_t {
    kTool, kLayer, kOffset, kInlayTool, kInlayLayer, kWidth, kDepth, kSide, kDirection, kRounding, kAllowance,
    kVariant, kSave, kRowCount
};

constexpr int16_t kCaptions[kRowCount] = {2681, 2682, 1478, 2683, 2684, 2685, 2686, 2687, 1481, 1482, 2688, 2949, 2314};

// Holds references to the caller's records, so an edit reaches the caller's job at once, even if
// the panel is cancelled later. The tool records supply the limits of the offset, width and depth
// rows.
struct TPanel {
    TCamJobRecord& job;
    TToolRecord& first;
    TToolRecord& second;
    TScreenRect ok{}, cancel{};
};

// Text rows are 16 pixels high and columns 8 wide: kWidth (5) is text row 15, which starts at y
// 240.
int16_t TextRow(int16_t row) { return static_cast<int16_t>(kFirstRow + row); }

// One of the two values at 0 switches the second tool off: its rows turn grey here, and
// WriteShoulderPasses skips its block under the matching test for values above 0.
bool ShoulderOn(const TCamJobRecord& job) { return job.InlayWidth != 0 && job.InlayDepth != 0; }

std::string ChoiceText(int16_t number) { return GetMessageText(number, 8); }

// The choice texts of the three drop-down rows (item 1 first).
std::array<int16_t, 2> ChoiceMessages(int16_t row) {
    switch (row) {
        case kSide: return {572, 571};
        case kDirection: return {1472, 1473};
        // The variant row: choice 1 shows message 2690 and choice 2 message 2689, the texts that
        // also label the second and the first tool box.
        default: return {2690, 2689};
    }
}

int16_t ChoiceValue(const TCamJobRecord& job, int16_t row) {
    switch (row) {
        case kSide: return job.Side;
        case kDirection: return job.Direction;
        default: return job.InlayVariant;
    }
}

std::string YesNoText(char answer) { return GetMessageText(answer == kJobYes ? 100 : 101, 8); }

std::string ValueText(const TCamJobRecord& job, int16_t row) {
    switch (row) {
        case kTool: return FormatNumber(8, 0, job.ToolIndex);
        case kLayer: return FormatNumber(8, 0, job.Layer);
        case kOffset: return FormatNumber(8, 3, job.Offset);
        case kInlayTool: return FormatNumber(8, 0, job.InlayToolIndex);
        case kInlayLayer: return FormatNumber(8, 0, job.InlayLayer);
        case kWidth: return FormatNumber(8, 3, job.InlayWidth);
        case kDepth: return FormatNumber(8, 3, job.InlayDepth);
        case kRounding: return FormatNumber(8, 3, job.RoundingAngle);
        case kAllowance: return FormatNumber(8, 3, job.Allowance);
        case kSave: return YesNoText(job.SaveWithTool);
        default: {
            const int16_t value = ChoiceValue(job, row);
            // A stored value other than 1 or 2 shows as an empty field instead of indexing past
            // the two messages.
            return value == 1 || value == 2 ? ChoiceText(ChoiceMessages(row)[static_cast<size_t>(value - 1)]) : "";
        }
    }
}

// A marker bar left of a row.
void DrawMarker(int16_t row, uint16_t colour) {
    SetPenColourNumber(colour);
    const int y = TextRow(row) * 16;
    for (int x = 6; x < 10; ++x) DrawLine(x, y + 2, x, y + 14);
    SetCopyMode();
}

void DrawRow(const TPanel& p, int16_t row) {
    const TCamJobRecord& job = p.job;
    const bool second = row >= kInlayTool && row <= kDepth;
    const uint16_t colour = second && !ShoulderOn(job) ? kGrey : kColourBlack;
    const std::string caption = MessageInCells(kCaptions[row], 2, TextRow(row), kValueColumn - 3);
    WriteTextAt(2, TextRow(row), caption, colour, kColourWhite, false);
    // The two blanks wipe what a longer earlier value left behind it.
    WriteTextAt(kValueColumn, TextRow(row), ValueText(job, row) + "  ", colour, kColourWhite, false);
    if (row == kLayer || row == kInlayLayer) {
        const int16_t layer = row == kLayer ? job.Layer : job.InlayLayer;
        WriteTextAt(static_cast<int16_t>(kValueColumn + 9), TextRow(row), FormatNumber(2, 0, layer),
                    GetPenColour(layer), kColourWhite, false);
    }
    if (row <= kLayer) DrawMarker(row, kFirstColour);
    if (second) DrawMarker(row, ShoulderOn(job) ? kSecondColour : kGrey);
    SetCopyMode();
}

void DrawAllRows(const TPanel& p) {
    for (int16_t row = kTool; row < kRowCount; ++row) DrawRow(p, row);
}

void DrawTools(TPanel& p) {
    // A negative index is raised to 0 first, as the cast to an unsigned number would turn it into
    // a very large one.
    DrawToolSlot(static_cast<uint16_t>(std::max<int>(p.job.ToolIndex, 0)), kFirstToolBox, p.first);
    DrawToolSlot(static_cast<uint16_t>(std::max<int>(p.job.InlayToolIndex, 0)), kSecondToolBox, p.second);
    // Each name on its tool box, within the box.
    const auto name = [](int16_t message, const TScreenRect& box) {
        const int column = box.X1 / 8 + 1;
        // The cells left in the box, at most 14: the first box starts at column 42 and its right
        // edge gives 444 / 8 = 55, so 13 cells; the second gives 71 - 57 = 14.
        return MessageInCells(message, column, 7, std::min(14, (box.X2 - 2) / 8 - column));
    };
    WriteTextAt(static_cast<int16_t>(kFirstToolBox.X1 / 8 + 1), 7, name(kMsgFirstTool, kFirstToolBox), kFirstColour,
                kColourWhite, false);
    WriteTextAt(static_cast<int16_t>(kSecondToolBox.X1 / 8 + 1), 7, name(kMsgSecondTool, kSecondToolBox), kSecondColour,
                kColourWhite, false);
    SetCopyMode();
}

// A new second tool: the shoulder width cut to what it can cut, with a beep.
void TakeSecondTool(TPanel& p) {
    // Must come before the width test: in the panel, DrawToolSlot is the one call that is given
    // both the new tool number and the record MaxInlayWidth reads.
    DrawTools(p);
    const float widest = MaxInlayWidth(p.second);
    if (p.job.InlayWidth > widest) {
        p.job.InlayWidth = widest;
        BeepKind(0);
        DrawRow(p, kWidth);
    }
}

// Exit code 6 steps down and 7 steps up, stopping at the limits: 199 with code 7 stays 199. Other
// codes leave the value alone, so it can be called after each edit without a test.
void StepInt(int16_t& value, uint8_t exitCode, int16_t low, int16_t high) {
    if (exitCode == 6) value = static_cast<int16_t>(std::max<int>(low, value - 1));
    if (exitCode == 7) value = static_cast<int16_t>(std::min<int>(high, value + 1));
}

void EditYesNo(char& answer, int16_t row, uint8_t& exitCode) {
    const TChoiceFieldItems items = {TChoiceFieldItem{kJobYes, YesNoText(kJobYes)},
                                     TChoiceFieldItem{kJobNo, YesNoText(kJobNo)}};
    // Stays in the field until a key with an exit code is pressed. HandleYesNoFieldKey gets the
    // answer and the code by reference, and a step key then counts as no exit, so the row stays
    // current.
    do {
        EditChoiceField(answer, items, kValueColumn, TextRow(row), exitCode);
        HandleYesNoFieldKey(answer, exitCode, static_cast<int16_t>(kValueColumn * 8), TextRow(row));
    } while (exitCode == 0);
    if (exitCode == 6 || exitCode == 7) exitCode = 0;
}

// A tool row: typed, stepped with PgDn/PgUp, chosen from the table with F2.
uint8_t EditToolRow(int16_t& tool, int16_t row) {
    uint8_t exitCode = 0;
    EditSmallIntField(tool, 199, 0, 8, kValueColumn, TextRow(row), exitCode);
    StepInt(tool, exitCode, 0, 199);
    if (exitCode == 9) ChooseTool(tool, 199, 0);
    // Stepping and choosing have been dealt with here; code 0 keeps the panel on this row with the
    // new number shown.
    if (exitCode == 6 || exitCode == 7 || exitCode == 9) exitCode = 0;
    return exitCode;
}

uint8_t EditLayerRow(int16_t& layer, int16_t row) {
    uint8_t exitCode = 0;
    EditSmallIntField(layer, MaxLayer, 0, 8, kValueColumn, TextRow(row), exitCode);
    StepInt(layer, exitCode, 0, MaxLayer);
    if (exitCode == 9) {
        auto chosen = static_cast<uint16_t>(layer);
        // The layer is edited as a signed number but chosen as an unsigned one; the cut to
        // MaxLayer is made before converting back, so a large choice cannot turn negative.
        if (ChooseLayer(chosen)) layer = static_cast<int16_t>(std::min<uint16_t>(chosen, MaxLayer));
    }
    if (exitCode == 6 || exitCode == 7 || exitCode == 9) exitCode = 0;
    return exitCode;
}

// A number field: the value edited in place of the packed record's field.
uint8_t EditNumberRow(float& value, int16_t row, float low, float high) {
    uint8_t exitCode = 0;
    // The field takes its upper limit before the lower one, the reverse of this function's own
    // parameters.
    EditFloatField3(value, kValueColumn, TextRow(row), high, low, exitCode);
    return exitCode;
}

// A drop-down row: the list opens below the field; a pick moves on.
uint8_t EditChoiceRow(TCamJobRecord& job, int16_t row) {
    TChoiceList* list = NewChoiceList();
    const std::array<int16_t, 2> messages = ChoiceMessages(row);
    list->Items[0] = ChoiceText(messages[0]);
    list->Items[1] = ChoiceText(messages[1]);
    list->Column = kValueColumn;
    list->Row = TextRow(row);
    list->Width = 8;
    // The list needs a valid selection to open on, so a stored 0 opens on item 1.
    list->Selected = std::clamp<int16_t>(ChoiceValue(job, row), 1, 2);
    RunChoiceList(*list, true);
    const int16_t chosen = std::clamp<int16_t>(list->Selected, 1, 2);
    const uint8_t listExit = list->ExitCode;
    delete list;
    // The pick is taken over before the exit code is looked at, also on a cancel. That has no
    // lasting effect, since a cancelled panel returns before the record is written.
    switch (row) {
        case kSide: job.Side = chosen; break;
        case kDirection: job.Direction = chosen; break;
        default: job.InlayVariant = static_cast<uint8_t>(chosen); break;
    }
    // Translates the list's codes into those of the rows: 1, 2 and 5 move on to the next row, 4
    // goes back one, 3 cancels the panel, and the rest stay.
    switch (listExit) {
        case 1: case 2: case 5: return kExitAccept;
        case 3: return kExitCancelled;
        case 4: return 4;
        default: return 0;
    }
}

// Runs the row and gives its exit code (0: stay on the row).
uint8_t EditPanelRow(TPanel& p, int16_t row) {
    TCamJobRecord& job = p.job;
    uint8_t exitCode = 0;
    switch (row) {
        case kTool: {
            // The job record is packed, so its fields cannot be bound to the references the
            // editors take. Each case edits a local copy and writes it back, also when the row was
            // left by a cancel.
            int16_t tool = job.ToolIndex;
            exitCode = EditToolRow(tool, row);
            const bool changed = tool != job.ToolIndex;
            job.ToolIndex = tool;
            if (changed) DrawTools(p);
            break;
        }
        case kLayer: {
            int16_t layer = job.Layer;
            exitCode = EditLayerRow(layer, row);
            job.Layer = layer;
            break;
        }
        case kOffset: {
            float value = job.Offset;
            // The lower limit is minus the first tool's FrS. At that limit FrS + Offset is 0,
            // which RunInlayShoulder refuses with error 51.
            exitCode = EditNumberRow(value, row, -p.first.FrS, 99.999f);
            job.Offset = value;
            break;
        }
        case kInlayTool: {
            int16_t tool = job.InlayToolIndex;
            exitCode = EditToolRow(tool, row);
            const bool changed = tool != job.InlayToolIndex;
            job.InlayToolIndex = tool;
            if (changed) TakeSecondTool(p);
            break;
        }
        case kInlayLayer: {
            int16_t layer = job.InlayLayer;
            exitCode = EditLayerRow(layer, row);
            job.InlayLayer = layer;
            break;
        }
        case kWidth: {
            float value = job.InlayWidth;
            exitCode = EditNumberRow(value, row, 0, MaxInlayWidth(p.second));
            job.InlayWidth = value;
            break;
        }
        case kDepth: {
            float value = job.InlayDepth;
            // Allows a depth equal to the first tool's FEt, which the check after the panel still
            // turns down, as the shoulder must be shallower than that.
            exitCode = EditNumberRow(value, row, 0, p.first.FEt);
            job.InlayDepth = value;
            break;
        }
        case kRounding: {
            float value = job.RoundingAngle;
            exitCode = EditNumberRow(value, row, 5, 30);
            job.RoundingAngle = value;
            break;
        }
        case kAllowance: {
            float value = job.Allowance;
            exitCode = EditNumberRow(value, row, 0, 100);
            job.Allowance = value;
            break;
        }
        case kSave: {
            char answer = job.SaveWithTool;
            EditYesNo(answer, row, exitCode);
            job.SaveWithTool = answer;
            break;
        }
        default: exitCode = EditChoiceRow(job, row); break;
    }
    // Width and depth decide whether the second tool is on, so a change from or to 0 recolours its
    // four rows and their markers.
    if (row == kWidth || row == kDepth) {
        for (int16_t r = kInlayTool; r <= kDepth; ++r) DrawRow(p, r);
    } else {
        DrawRow(p, row);
    }
    return exitCode;
}

// The border itself does not count. An empty rectangle therefore contains no point, which holds
// for the buttons until they are made.
bool Inside(const TScreenRect& r, int16_t x, int16_t y) { return x > r.X1 && x < r.X2 && y > r.Y1 && y < r.Y2; }

// A click after a row: OK, Abbruch, a row, or a tool box (the tool table for that tool,
// then back to row 1).
void TakePanelClick(TPanel& p, int16_t& row, uint8_t& exitCode) {
    // Fetches the button state and cursor position tested below, so it has to run after the row's
    // editor has returned.
    ReadMouseAfterField();
    if (MouseButtons != kMouseLeft) return;
    const int16_t x = CursorX, y = CursorY;
    if (Inside(p.ok, x, y)) {
        exitCode = kExitAccepted;
    } else if (Inside(p.cancel, x, y)) {
        exitCode = kExitCancelled;
    } else if (Inside(kFirstToolBox, x, y) || Inside(kSecondToolBox, x, y)) {
        const bool second = Inside(kSecondToolBox, x, y);
        int16_t tool = second ? p.job.InlayToolIndex : p.job.ToolIndex;
        const int16_t before = tool;
        ChooseTool(tool, 199, 0);
        if (second)
            p.job.InlayToolIndex = tool;
        else
            p.job.ToolIndex = tool;
        // A changed second tool may narrow the shoulder; the same tool chosen again needs the
        // pictures alone.
        if (second && tool != before)
            TakeSecondTool(p);
        else
            DrawTools(p);
        DrawAllRows(p);
        row = kTool;
        exitCode = 1;
    } else if (x < kFirstToolBox.X1 && y >= 16 * kFirstRow && y < 16 * (kFirstRow + kRowCount)) {
        row = static_cast<int16_t>(y / 16 - kFirstRow);
        exitCode = 1;
    }
}

void ClampShoulderJob(TCamJobRecord& job) {
    ClampCamJobRecord(job);
    // std::clamp would hand a NaN back unchanged, because its comparisons are false for it; here
    // it becomes the low limit, for example 5 for the rounding angle.
    auto clamped = [](float v, float low, float high) { return std::isnan(v) ? low : std::clamp(v, low, high); };
    job.RoundingAngle = clamped(job.RoundingAngle, 5, 30);
    job.Allowance = clamped(job.Allowance, 0, 100);
    job.InlayWidth = clamped(job.InlayWidth, 0, 99.999f);
    job.InlayDepth = clamped(job.InlayDepth, 0, 99.999f);
    job.Offset = clamped(job.Offset, -99.999f, 99.999f);
    job.ToolIndex = static_cast<int16_t>(std::clamp<int>(job.ToolIndex, 0, 199));
    job.InlayToolIndex = static_cast<int16_t>(std::clamp<int>(job.InlayToolIndex, 0, 199));
    job.Layer = static_cast<int16_t>(std::clamp<int>(job.Layer, 0, MaxLayer));
    job.InlayLayer = static_cast<int16_t>(std::clamp<int>(job.InlayLayer, 0, MaxLayer));
    // An unknown variant counts as 1 and an unknown save answer as no, so the passes and the
    // drop-down see values they know.
    if (job.InlayVariant < 1 || job.InlayVariant > 2) job.InlayVariant = 1;
    if (job.SaveWithTool != kJobYes) job.SaveWithTool = kJobNo;
}

// ---- The passes ------------------------------------------------------------------------------

// A tool header at the end of a path file (not a layer file): the block of the first tool
// is made in kOffsetCornerPiecesFile before it goes into its layer.
void BeginPathInFile(TLayerPathBlock& block, const std::string& file, int16_t layer, const TToolRecord& tool,
                     bool withHeader) {
    block.LayerFile = file;
    block.Layer = -1;  // not a layer file: no record count
    block.HeaderWritten = false;
    EnsureFileExists(file);
    // Without a header, or if the file cannot be opened, HeaderWritten stays false, but the file
    // exists and the passes can still be added to it.
    if (!withHeader) return;
    uint8_t channel = 0;
    OpenChannel(file, 1, channel, 2);
    if (channel == 0) return;
    SeekChannelEnd(channel);
    WriteToolHeader(static_cast<uint16_t>(layer), channel, tool, kRadiusCorrectedFunctionCode, block.Header,
                    block.Start, block.Start2);
    CloseChannel(channel);
    block.HeaderWritten = true;
}

// The ring of the shoulder between the two tools' outlines (kCentredPathFile), hatched
// inside and linked into the layer file.
void CutShoulderRing(const TCamJobRecord& job, const TToolRecord& first, int16_t layer, float x) {
    // Here x is both the offset distance and the hatch spacing handed on, and twice x goes to the
    // linking, so a ring this narrow is left out altogether.
    if (x <= kSmallestRing) return;
    const auto pen = static_cast<int16_t>(GetPenColour(layer));
    const std::string outlines = WorkFilePath(kCentredPathFile);
    const std::string ring = WorkFilePath(kFirstRingFile);
    const std::string collected = WorkFilePath(kPathBuildFile);
    CreateEmptyFile(collected);
    // The path build file is just a stopover here: the two outlines are oriented into it and
    // thinned back into their own file. Its contents are replaced again once the ring exists.
    OrientContoursByNesting(outlines, collected, 0, 1, 1);
    ReduceContourPoints(collected, outlines, pen, first.FrS, -1.0f, x, kRingThinMinimum);
    // Reverses for direction 1 with side 2 and for direction 2 with side 1, the rule
    // RunInlayShoulder uses for the source contours. It has to be applied again because orienting
    // by nesting has just set the directions anew.
    if ((job.Direction == 1) == (job.Side == 2)) ReverseAllContours(outlines, pen);

    TSpecialCuttingRecord params{};
    ReadSpecialCuttingRecord(params);
    params.AutoCorrA2 = job.RoundingAngle;
    params.CornerRoundAngle = job.RoundingAngle;
    // Works out as 1 for the same pairs that were reversed above: direction 1 with side 1 gives 1,
    // flipped to 0, and is not reversed; direction 2 with side 1 gives 0, flipped to 1, and is.
    // Offset side and contour direction thus change together; alter one rule and the other must
    // follow.
    params.ClimbMilling = job.Direction != 2 ? 1 : 0;
    if (job.Side == 1) params.ClimbMilling = params.ClimbMilling == 0 ? 1 : 0;

    // The offset is appended to its target, and this file still holds the last outline pass, which
    // has already been copied to the outlines.
    CreateEmptyFile(ring);
    CalcErrorCode = 0;
    OffsetWithRetries(outlines, ring, params, x);
    if (CalcErrorCode <= 0 && GetRecordCount(ring) > 1) {
        // The test above lets negative codes through; they are cleared so that the test for 0
        // further down sees just what the hatching reports.
        CalcErrorCode = 0;
        // The outlines bound the links of the ring and its hatching.
        TVectorArray boundary{};
        LoadVectorArray(outlines, boundary);
        // The ring is saved before the hatching, which works on the ring file itself. The first
        // copy replaces the collected file, the second adds the hatch lines to it.
        CopyVectorFile(ring, collected, kCopyReplace | kCopyDraw, static_cast<uint16_t>(pen));
        HatchContours(ring, FrameFileName(), 1, x, 0.0f, PlateRect, pen);
        CopyVectorFile(ring, collected, 0, 0);
        // The hatch lines are in the collected file now; the ring file takes the linked
        // path alone, so that no line is cut twice.
        CreateEmptyFile(ring);
        if (CalcErrorCode == 0) {
            // Linking runs twice, from the collected file into the ring file and from there into
            // the layer, with the outlines as bounds both times. The layer thus receives the path
            // between the header and FinishLayerPath of the second tool's block.
            LinkContoursInside(kPathBuildFile, kFirstRingFile, boundary, 2 * x, pen, false, true);
            LinkContoursInside(kFirstRingFile, LayerFileName(layer), boundary, 2 * x, pen, false, false);
            if (ReliefStatus != 0 && CalcErrorCode == 0) CalcErrorCode = CalcErrorForReliefStatus(ReliefStatus);
        }
        FreeVectorArray(boundary);
    }
    // Code 100, too few records left after thinning, is passed over silently: the ring is then
    // missing while the second tool's outline stays in its layer.
    if (CalcErrorCode > 0 && CalcErrorCode != kErrNothingLeft) ReportCalcError();
    ClearStatusLine();
}

// Steps 9 to 12 of the command: both tools' passes into their layers.
void WriteShoulderPasses(const TCamJobRecord& job, const TToolRecord& firstTool, TToolRecord& secondTool) {
    TToolRecord first = firstTool;
    // The cut widths are taken before FEt of the second tool is replaced by the shoulder depth.
    // The first tool is const here, so the call gets a copy.
    const float r1 = GetToolCutWidth(first);
    const float r2 = GetToolCutWidth(secondTool);
    TSpecialCuttingRecord params{};

    CurrentLayer = static_cast<uint8_t>(job.Layer);
    const std::string firstPath = WorkFilePath(kOffsetCornerPiecesFile);
    CreateEmptyFile(firstPath);
    TLayerPathBlock firstBlock;
    BeginPathInFile(firstBlock, firstPath, job.Layer, firstTool, job.SaveWithTool == kJobYes && job.ToolIndex >= 0);
    const auto firstPen = static_cast<int16_t>(GetPenColour(job.Layer));
    // Variant 2 leaves the shoulder width out of the first tool's distance, variant 1 adds it.
    // With r1 = 2, a width of 1.5 and an offset of 0.1 that is -1.9 against -0.4; a negative
    // distance goes to the ClimbMilling side.
    const float t1 = job.InlayVariant == 2 ? job.Offset - r1 : job.InlayWidth - r1 + job.Offset;
    // The allowance pass runs first and goes further by a share of r1: 10 percent of 2 adds 0.2.
    // The pass at the true distance comes last, so that its result is the one in the ring file
    // when it is copied below.
    if (job.Allowance > kAllowanceFrom)
        OffsetAndReturnPass(firstPath, firstPen, r1, t1 + r1 * job.Allowance / 100.0f, job, params);
    OffsetAndReturnPass(firstPath, firstPen, r1, t1, job, params);
    // Replaces what the file held; the second tool's outline is added to it later without
    // kCopyReplace, which gives CutShoulderRing its pair of outlines.
    CopyVectorFile(WorkFilePath(kFirstRingFile), WorkFilePath(kCentredPathFile), kCopyReplace, 0);
    // The block is finished while it is still in its own file, because its start positions were
    // taken there and would not fit the layer file.
    FinishLayerPath(firstBlock, PlateRect);

    if (job.InlayWidth > 0 && job.InlayDepth > 0) {
        CurrentLayer = static_cast<uint8_t>(job.InlayLayer);
        // Set before the header is written, so that the block carries the shoulder depth instead
        // of the tool's own. This changes the caller's record.
        secondTool.FEt = job.InlayDepth;
        TLayerPathBlock secondBlock;
        BeginLayerPath(secondBlock, job.InlayLayer, secondTool, kRadiusCorrectedFunctionCode,
                       job.SaveWithTool == kJobYes && job.InlayToolIndex >= 0);
        const float t2 = job.InlayVariant == 2 ? job.InlayWidth - r1 + job.Offset : job.Offset - r2;
        OffsetAndReturnPass(secondBlock.LayerFile, static_cast<int16_t>(GetPenColour(job.InlayLayer)), r2, t2, job,
                            params);
        // Must precede CutShoulderRing, which empties the first ring file for its own use.
        CopyVectorFile(WorkFilePath(kFirstRingFile), WorkFilePath(kCentredPathFile), 0, 0);
        CutShoulderRing(job, firstTool, job.InlayLayer, (r1 + r2) / 2);
        FinishLayerPath(secondBlock, PlateRect);
    }

    // The first tool's path goes into its layer last, so when both tools share a layer the second
    // tool's block comes before it.
    CopyVectorFile(firstPath, LayerFileName(job.Layer), kCopyDraw, GetPenColour(job.Layer));
    // The block was opened with layer -1, which keeps no count, so the layer's count is brought up
    // to date here.
    LayerRecordCount[job.Layer] = GetRecordCount(LayerFileName(job.Layer));
}

}  // namespace

// Serves both as the limit of the width row and as the value a wider shoulder is cut to when the
// second tool changes. An FrS of 1.5 gives 2.999.
float MaxInlayWidth(const TToolRecord& secondTool) { return 2 * secondTool.FrS - 0.001f; }

// Stage 1: the panel and its rows. Stage 2: the row loop. Stage 3: stored, both tools
// loaded, the first checked, the shoulder depth checked.
void AskInlayShoulderParams(TCamJobRecord& job, TToolRecord& firstTool, TToolRecord& secondTool, uint8_t& exitCode) {
    HideSoftwareCursor();
    ReadParamSection(kMillingJobSection, &job, sizeof job);
    // The stored bytes are brought into range before they are drawn or used as tool and layer
    // numbers.
    ClampShoulderJob(job);

    TPopupPanel panel;
    panel.X1 = kPanelX1;
    panel.X2 = kPanelX2;
    panel.Y1 = kPanelY1;
    panel.Y2 = kPanelY2;
    panel.Rows = 21;
    OpenPanel(panel);
    DrawPanelFrame(panel, GetMessageText(kMsgTitle, -20), kOkX);
    DrawSunkenEdge(4, 78, 320, 373);
    SetPenColourNumber(kGrey);
    DrawLine(6, 154, 318, 154);
    SetCopyMode();
    DrawBitmapResource(8, 80, 200, 74, "_INLAY2WZ", platform::SRCCOPY);
    TPanel p{job, firstTool, secondTool};
    MakeCancelButton(kCancelX, kButtonY, p.cancel);
    MakeOkButton(kOkX, kButtonY, p.ok);
    DrawTools(p);
    DrawAllRows(p);
    SwitchToArrowCursor();

    int16_t row = kTool;
    exitCode = 0;
    // Accepting takes a click on the OK button: keys move between the rows or cancel, and moving
    // on from the last row stays there.
    while (exitCode != kExitAccepted && exitCode != kExitCancelled) {
        uint8_t code = EditPanelRow(p, row);
        if (code == 8) code = 0;  // F1 is no exit of the rows
        if (code == kExitCancelled) {
            exitCode = kExitCancelled;
            break;
        }
        uint8_t clicked = 0;
        TakePanelClick(p, row, clicked);
        // A click outranks the key code the row returned, except for a cancel, which has already
        // left the loop.
        if (clicked == kExitAccepted || clicked == kExitCancelled) {
            exitCode = clicked;
            break;
        }
        if (clicked == 1) continue;
        if (code == kExitAccept || code == 5) row = static_cast<int16_t>(std::min<int>(row + 1, kRowCount - 1));
        else if (code == 4) row = static_cast<int16_t>(std::max<int>(row - 1, kTool));
    }
    HideSoftwareCursor();
    ClosePanel(panel);
    if (exitCode == kExitCancelled) return;
    // Written before the tools are checked, so a job turned down below is still there, as typed,
    // when the panel opens again.
    WriteParamSection(kMillingJobSection, &job, sizeof job);
    // Loads both records afresh by number, so the checks and passes do not depend on what the
    // panel's drawing left in them.
    GetToolRecord(firstTool, job.ToolIndex);
    GetToolRecord(secondTool, job.InlayToolIndex);
    if (!ValidateToolRecord(firstTool, kToolChecksAll)) {
        exitCode = kExitCancelled;
        return;
    }
    // A shoulder with a width or depth of 0 is not cut, so its depth is not compared.
    if (job.InlayWidth > 0 && job.InlayDepth > 0 && job.InlayDepth >= firstTool.FEt) {
        ShowWarning(GetMessageText(kMsgTooDeep0, -39) + "\r\n" + GetMessageText(kMsgTooDeep1, -39) + " " +
                    GetMessageText(kMsgTooDeep2, -39));
        exitCode = kExitCancelled;
    }
}

// Stage 1: the objects, the question, the panel. Stage 2: the contours oriented, parked
// and thinned. Stage 3: the checks of the tools. Stage 4: the passes. Stage 5: the
// objects back.
void RunInlayShoulder() {
    if (!SelectForEditChecked()) return;
    if (!ConfirmEditSpecialData(WorkFilePath(kActiveObjectsFile), kSpecialDataPen, kSpecialDataParts)) return;
    TCamJobRecord job{};
    TToolRecord first{}, second{};
    uint8_t exitCode = 0;
    AskInlayShoulderParams(job, first, second, exitCode);
    if (exitCode == kExitCancelled) return;
    HideSoftwareCursor();
    // Taken after the panel, so a cancel leaves no undo step, and before the objects and layers
    // are touched.
    TakeUndoSnapshot(kUndoParts);
    CreateEmptyFile(WorkFilePath(kParkingFile));
    // The oriented contours are parked at full detail; the active objects are then refilled from
    // them in thinned form, as the source of the offsets. What comes back at the end is the parked
    // set, so the thinning does not reach the drawing.
    OrientContoursByNesting(WorkFilePath(kActiveObjectsFile), WorkFilePath(kParkingFile), 0, 1, 1);
    ClearActiveObjects();
    ReduceContourPoints(WorkFilePath(kParkingFile), WorkFilePath(kActiveObjectsFile), kPreviewPen, first.FrS, -1.0f,
                        1.0f, kThinMinimum);
    if ((job.Direction == 1) == (job.Side == 2)) ReverseAllContours(WorkFilePath(kActiveObjectsFile), kPreviewPen);
    // WriteShoulderPasses switches CurrentLayer to each tool's layer; the objects must go back
    // under the layer they came from.
    const uint8_t sourceLayer = CurrentLayer;
    CalcErrorCode = 0;
    // A ball radius or flank value on either tool brings a warning, but the passes are still
    // written.
    if (first.FrK >= kSmallestTool || second.FrK >= kSmallestTool) ShowWarning(GetMessageText(kMsgBallRadius, -39));
    if (first.FWi >= kSmallestTool || second.FWi >= kSmallestTool)
        ShowWarning(GetMessageText(kMsgFlank1, -39) + "\r\n" + GetMessageText(kMsgFlank2, -39));
    // With FrS 0.5 and an offset of -0.5 the sum is 0 and no pass is written. The code then ends
    // at the reset below, so the user sees no message.
    if (first.FrS + job.Offset <= kSmallestTip)
        CalcErrorCode = kErrTipTooSmall;
    else
        WriteShoulderPasses(job, first, second);
    CurrentLayer = sourceLayer;
    // Reached on both branches, so the contours return whether or not the passes were written.
    MoveClipboardToActiveObjects();
    PutActiveObjectsBack();
    CalcErrorCode = 0;
}

}  // namespace zevo
