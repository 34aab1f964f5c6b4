#include "text/CharacterCommands.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "core/Colours.h"
#include "core/CheckedFiles.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/RecordBlockFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "text/CharacterTable.h"
#include "text/FontEditorCommands.h"
#include "text/FontList.h"
#include "text/GlyphCoding.h"
#include "text/GlyphEditorView.h"
#include "text/HzeFont.h"
#include "ui/CursorTracking.h"
#include "ui/EntryFields.h"
#include "ui/PanelClicks.h"
#include "ui/DialogLayout.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint16_t kNoFontMessage = 390;
constexpr uint16_t kSameFontTwice = 391;
constexpr int16_t kAskStore = 40;
constexpr int16_t kOverwrite = 122;
constexpr int16_t kAskDelete = 310;
constexpr int16_t kChooseSource = 407;
constexpr int16_t kChooseTarget = 408;
constexpr int16_t kTargetHasGlyph = 409;
constexpr int16_t kChooseSourceFont = 411;
constexpr int16_t kChooseTargetFont = 412;
constexpr int16_t kWidthPrompt = 421;
constexpr int16_t kLeftEdgePrompt = 422;
constexpr int16_t kNameCaption = 428;
constexpr int16_t kNameFileLabel = 429;
constexpr int16_t kNameGapLabel = 431;
constexpr int16_t kNameLabel = 432;

// The code the choosers start with.
constexpr uint16_t kStartCode = 65;
// The value of the width line at text cell (51, 2); prompts on the sheet at (2, 4).
constexpr int16_t kValueColumn = 51, kValueRow = 2;
constexpr int16_t kPromptColumn = 2, kPromptRow = 4;
constexpr float kLineBottom = -3.0f, kLineTop = 12.0f;
// The name panel: 416 x 127 pixels at the top left of the graphics area.
constexpr int16_t kNamePanelWidth = 416, kNamePanelHeight = 127;
constexpr int16_t kNameLength = 32;
constexpr uint8_t kFreeText = 0;

int16_t Short(int v) { return static_cast<int16_t>(v); }

// The edited font read afresh from its file. The name of the current font can be set
// without its data (SetCharacterSetFileName), and a load by that name alone would then
// keep another font's header and glyphs in memory; a glyph stored with that header would
// damage the font file.
bool ReadEditedFont() {
    ReleaseFont();
    return LoadEditorFont();
}
void ReadFont(const std::string& name) {
    ReleaseFont();
    LoadFont(name);
}

bool NeedsFont(const TFontEditorState& state) {
    if (!state.FontFile.empty() && state.Loaded == kFontLoaded) return true;
    ShowErrorMessage(kNoFontMessage);
    return false;
}

std::string Message(int16_t number) { return GetMessageText(number, -39); }

void ShowPrompt(int16_t number) {
    WriteTextCell(kPromptColumn, kPromptRow, Message(number), kColourWhite, kColourBlack);
}

// The chooser on the current font, starting at code; 0 when cancelled.
uint16_t PickCode(const std::string& font, uint16_t code) {
    PickCharacterFromTable(kTableOfCurrentFont, font, code);
    return code;
}

// The glyph of code into the work file, shown as the editor's character.
void TakeGlyph(TFontEditorState& state, uint16_t code) {
    state.CurrentCode = code;
    ExtractGlyph(kGlyphWorkFile, code);
    ShowGlyphEditorView();
}

// Deletes the glyph of code from the current font.
void DeleteGlyph(uint16_t code) {
    CreateEmptyFile(kGlyphScratchFile);
    ReplaceGlyph(kGlyphScratchFile, code);
    DeleteFileIfExists(kGlyphScratchFile);
}

// Overwriting an existing glyph needs a yes.
bool MayReplace(uint16_t target) {
    return !HasGlyph(target) || AskYesNoTwoLines(Message(kOverwrite), Message(kTargetHasGlyph));
}

bool SameFontName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The width and left-edge commands share their course; they differ in the prompt, in how
// the cursor becomes the line's x and in what a confirmed x does.
enum class LineKind { Width, LeftEdge };

// Where the line stands: the x shown (the line is drawn there) and the x taken.
struct TLineChoice {
    uint8_t Button = 0;
    float LineX = 0;
    float X = 0;
};

float LineXFor(LineKind kind, float cursorX, bool snapping, const std::vector<float>& snaps) {
    if (kind == LineKind::Width) return WidthLineX(cursorX);
    return snapping ? NearestSnapPosition(snaps, cursorX) : cursorX;
}

void ShowLineValue(float x) {
    WriteTextCell(kValueColumn, kValueRow, FixedPointText(x, 8, 3), kColourWhite, kColourBlack);
}

// Lets the line follow the cursor until a button; the left button takes a number typed on
// the status line instead. The line is left drawn at LineX.
TLineChoice FollowLine(LineKind kind, const std::string& prompt, const std::vector<float>& snaps) {
    ShowStatusText(prompt);
    WaitMouseButtonsUp();
    ClearKeyQueue();
    std::string typed;
    bool snapping = false;
    TLineChoice choice;
    choice.LineX = LineXFor(kind, CursorWorldPos.X, snapping, snaps);
    DrawWidthLine(choice.LineX);
    ShowLineValue(choice.LineX);
    do {
        EditStatusLineText(typed);
        // F and A switch the snapping to the glyph's points; they are no part of a number.
        if (kind == LineKind::LeftEdge && typed.size() == 1 &&
            (typed[0] == 'F' || typed[0] == 'f' || typed[0] == 'A' || typed[0] == 'a')) {
            snapping = typed[0] == 'F' || typed[0] == 'f';
            typed.clear();
            ShowStatusText(prompt);
        }
        if (MouseButtons != 0) break;
        const float wanted = LineXFor(kind, CursorWorldPos.X, snapping, snaps);
        if (wanted != choice.LineX) {
            DrawWidthLine(choice.LineX);
            choice.LineX = wanted;
            DrawWidthLine(choice.LineX);
            ShowLineValue(choice.LineX);
        }
    } while (MouseButtons == 0);
    choice.Button = MouseButtons;
    choice.X = choice.LineX;
    if (choice.Button == kMouseLeft && !typed.empty()) {
        int16_t error = 0;
        const float value = EvaluateNumberEntry(typed, error);
        if (error == 0) choice.X = value;
    }
    return choice;
}

// Step 1 of both line commands: the character chosen, taken out and shown, its advance
// in the status line. False when the chooser was cancelled.
bool TakeCharacterForLine(TFontEditorState& state, int16_t prompt, uint16_t& code, float& width) {
    code = PickCode(state.FontFile, state.CurrentCode);
    if (code < kFirstGlyphCode) return false;
    TakeGlyph(state, code);
    width = GetGlyphWidth(code);
    ShowStatusText(Message(prompt) + "  " + FixedPointText(width, 0, 3));
    return true;
}

// The font name and the x in the status line, then the question of message 40.
bool ConfirmLine(const TFontEditorState& state, float x) {
    ShowStatusText(state.FontFile + "  " + FixedPointText(x, 0, 3));
    return AskYesNoMessage(kAskStore);
}

}  // namespace

float WidthLineX(float cursorX) {
    const float x = static_cast<float>(std::nearbyint(static_cast<double>(cursorX) * 10.0) / 10.0);
    return x < 0 ? 0.0f : x;
}

std::vector<float> GlyphSnapPositions(const std::string& file) {
    std::vector<float> positions;
    RecordBlockReader reader(5000);
    if (!reader.Open(file)) return positions;
    TVectorRecord r{};
    float px = 0, py = 0;
    while (positions.size() < kMostSnapPositions && reader.Next(r)) {
        switch (r.Op) {
            case 10: case 11: case 16: case 18:
                px = r.X;
                positions.push_back(px);
                py = r.Y;
                break;
            case 13: {
                float ex = 0, ey = 0;
                ArcEndPointFrom(ex, ey, px, py, r.X, r.Y, r.Z);
                positions.push_back(ex);
                px = ex;
                py = ey;
                break;
            }
            case 12: case 14: case 15: case 17: case 25: case 26: case 27:
                px = r.X;
                py = r.Y;
                break;
            default: break;
        }
    }
    return positions;
}

float NearestSnapPosition(const std::vector<float>& positions, float x) {
    float best = x, distance = 0;
    bool found = false;
    for (const float p : positions) {
        const float d = std::fabs(p - x);
        if (!found || d < distance) {
            best = p;
            distance = d;
            found = true;
        }
    }
    return best;
}

uint16_t NextCodeWithGlyph(uint16_t code) {
    for (uint16_t c = static_cast<uint16_t>(code + 1); c <= kLastGlyphCode; ++c)
        if (HasGlyph(c)) return c;
    return kGlyphEndMark;
}

void SetWidthInteractively(TFontEditorState& state) {
    if (!NeedsFont(state)) return;
    ReadEditedFont();
    uint16_t code = 0;
    float width = 0;
    if (!TakeCharacterForLine(state, kWidthPrompt, code, width)) return;
    const TLineChoice choice = FollowLine(LineKind::Width, Message(kWidthPrompt), {});
    if (ConfirmLine(state, choice.X)) SetGlyphWidth(code, choice.X);
    DrawWidthLine(choice.LineX);
    ClearStatusLine();
}

void SetOriginInteractively(TFontEditorState& state) {
    if (!NeedsFont(state)) return;
    ReadEditedFont();
    uint16_t code = 0;
    float width = 0;
    if (!TakeCharacterForLine(state, kLeftEdgePrompt, code, width)) return;
    const std::vector<float> snaps = GlyphSnapPositions(kGlyphWorkFile);
    const TLineChoice choice = FollowLine(LineKind::LeftEdge, Message(kLeftEdgePrompt), snaps);
    const bool confirmed = ConfirmLine(state, choice.X);
    DrawWidthLine(choice.LineX);
    ClearStatusLine();
    if (!confirmed) return;
    ShiftGlyphFile(choice.X);
    ShowGlyphEditorView();
    ReplaceGlyph(kGlyphWorkFile, code);
    SetGlyphWidth(code, width - choice.X);
}

void CopyCharacters(bool copy, TFontEditorState& state) {
    if (!NeedsFont(state)) return;
    ReadEditedFont();
    uint16_t source = kStartCode;
    while (source <= kLastGlyphCode) {
        ShowGlyphEditorView();
        ShowPrompt(kChooseSource);
        source = PickCode(state.FontFile, source);
        if (source < kFirstGlyphCode) return;
        TakeGlyph(state, source);
        ShowPrompt(kChooseTarget);
        const uint16_t target = PickCode(state.FontFile, source);
        if (target < kFirstGlyphCode) return;
        if (target != source && MayReplace(target)) {
            const float width = GetGlyphWidth(source);
            ReplaceGlyph(kGlyphWorkFile, target);
            SetGlyphWidth(target, width);
            if (!copy) DeleteGlyph(source);
        }
        source = NextCodeWithGlyph(source);
    }
}

void DeleteCharacters(TFontEditorState& state) {
    if (!NeedsFont(state)) return;
    ReadEditedFont();
    uint16_t code = kStartCode;
    while (code <= kLastGlyphCode) {
        code = PickCode(state.FontFile, code);
        if (code < kFirstGlyphCode) return;
        TakeGlyph(state, code);
        if (AskYesNoMessage(kAskDelete)) DeleteGlyph(code);
        code = NextCodeWithGlyph(code);
    }
}

void CopyCharactersBetweenFonts(TFontEditorState& state) {
    if (!NeedsFont(state)) return;
    WriteTextCell(1, 2, Message(kChooseSourceFont), kColourWhite, kColourBlack);
    const std::string source = ChooseFont(state.FontFile);
    if (source.empty()) return;
    WriteTextCell(1, 2, Message(kChooseTargetFont), kColourWhite, kColourBlack);
    const std::string target = ChooseFont(source);
    if (target.empty()) return;
    if (SameFontName(source, target)) {
        ShowErrorMessage(kSameFontTwice);
        return;
    }
    uint16_t sourceCode = kStartCode, targetCode = kStartCode;
    while (sourceCode <= kLastGlyphCode) {
        ReadFont(source);
        sourceCode = PickCode(source, sourceCode);
        if (sourceCode < kFirstGlyphCode) break;
        ExtractGlyph(kGlyphWorkFile, sourceCode);
        const float width = GetGlyphWidth(sourceCode);
        RedrawGlyphView();
        ShowPrompt(kChooseTarget);
        ReadFont(target);
        const uint16_t chosen = PickCode(target, targetCode);
        if (chosen < kFirstGlyphCode) break;
        targetCode = chosen;
        if (MayReplace(chosen)) {
            ReplaceGlyph(kGlyphWorkFile, chosen);
            SetGlyphWidth(chosen, width);
            if (targetCode < kLastGlyphCode) ++targetCode;
        }
        CreateEmptyFile(kGlyphWorkFile);
        ReadFont(source);
        sourceCode = NextCodeWithGlyph(sourceCode);
    }
    // The edited font is the current one again.
    CreateEmptyFile(kGlyphWorkFile);
    ReadEditedFont();
    ShowGlyphEditorView();
}

void EditFontDisplayName(TFontEditorState& state) {
    if (!NeedsFont(state)) return;
    if (!ReadEditedFont()) return;
    HideSoftwareCursor();
    TPopupPanel panel;
    panel.X1 = 0;
    panel.X2 = Short(kNamePanelWidth - 1);
    panel.Y1 = Short(GraphicArea.Y1 / 16 * 16);
    panel.Y2 = Short(panel.Y1 + kNamePanelHeight - 1);
    panel.Rows = Short((kNamePanelHeight + 15) / 16);
    OpenPanel(panel);
    TScreenRect ok, cancel;
    DrawDialogCaption(panel.X1, panel.Y1, panel.X2, panel.Y2, Message(kNameCaption), ok, cancel);
    const int16_t column = 2, firstRow = Short(panel.Y1 / 16 + 2);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    const std::string lines[3] = {
        Message(kNameFileLabel) + " " + state.FontFile,
        Message(kNameGapLabel) + " " + FixedPointText(CurrentFontHeader.AutoSpacingGap / 100.0f, 9, 2),
        Message(kNameLabel)};
    // The layout names the lines without the font's file name, which is the user's.
    TDialogLayout layout{{}, TScreenRect{1, panel.X1, panel.Y1, panel.X2, panel.Y2}};
    for (int i = 0; i < 3; ++i) {
        DrawLabelText(8 * column, 16 * (firstRow + i) + 2, lines[i]);
        layout.Texts.push_back(
            {i == 0 ? Message(kNameFileLabel) : lines[i], 8 * column, panel.X2 - 4, TDialogFont::Label});
    }
    DialogLaidOutTestSeam(layout);
    const int16_t fieldRow = Short(firstRow + 4);
    DrawTextFieldFrame(column, fieldRow, kNameLength);
    const std::string before = CurrentFontHeader.Name.str();
    std::string name = before;
    uint8_t exitCode = 0;
    do {
        EditFieldAt(column, fieldRow, kNameLength, kFreeText, name, kColourWhite, kColourBlack, exitCode);
        ReadMouseAfterField();  // a click that ended the field counts though it is over
        if (GetMouseButtons() != kMouseLeft) continue;
        // Only the buttons end the panel with the mouse; a click elsewhere goes back into
        // the field.
        uint8_t clicked = 0;
        const TPanelClick click{.Buttons = {{ok, kExitAccept}, {cancel, kExitCancel}},
                                .Edges = ClickEdges::Included,
                                .WaitAfterExit = true};
        HandlePanelClick(click, clicked);
        exitCode = clicked;
    } while (exitCode != kExitAccept && exitCode != kExitCancel);
    ClosePanel(panel);
    if (name.size() > static_cast<size_t>(kNameLength)) name.resize(kNameLength);
    if (exitCode != kExitAccept || name == before) return;
    CurrentFontHeader.Name = name;
    WriteCurrentFontHeader();
    RunFontListMenu();
    ShowGlyphEditorView();
}

void DrawWidthLine(float x) {
    HideSoftwareCursor();
    SetDrawMode(platform::R2_XORPEN, kWidthLineColour);
    MoveToWorld(x, kLineBottom);
    LineToWorld(x, kLineTop);
    SetCopyMode();
}

void ShiftGlyphFile(float dx) {
    RecordBlockReader reader(5000);
    if (!reader.Open(kGlyphWorkFile)) return;
    RecordBlockWriter writer(5000);
    if (!writer.Create(kGlyphWorkFile)) return;
    TVectorRecord r{};
    while (reader.Next(r)) {
        switch (r.Op) {
            case 10: case 11: case 14: case 15: case 16: case 17: case 18: case 25: case 26: r.X -= dx; break;
            default: break;
        }
        writer.Put(r);
    }
    reader.Close();
    writer.Finish(reader.Failed());
}

}  // namespace zevo
