/*
 * Changes the sign text lines held in the tool selection: single fields copied from a template,
 * fonts chosen by height, centring on a picked contour, and conversion into layer files. The three
 * that keep the lines as text work alike: after an undo snapshot a record is read, an active
 * line's old outline is painted over in the plate colour, fields are changed, and StoreToolLine
 * lays the line out, updates its table entry, draws it and writes it back. The old outline must go
 * first, because it is drawn from the unchanged record. TextToolSelection, TextToolTable and
 * SignParams are shared state, so line numbers must stay valid during a run.
 */
#include "signs/TextLineToolChanges.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ShortString.h"
#include "core/TextSections.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "signs/LineSpacingDialog.h"
#include "signs/TextLineFields.h"
#include "signs/TextLineTools.h"
#include "text/SignTextDrawing.h"
#include "text/LayerChoicePanel.h"
#include "text/TextLineBlocks.h"
#include "text/TextModeChoosers.h"
#include "text/WorkspaceMenus.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"

namespace zevo {

namespace {

constexpr int kCopyMode = platform::R2_COPYPEN;
// Compared both with the Result of a value panel and with the exit code of a parameter form.
constexpr uint8_t kCancelled = 3;
constexpr int16_t kMsgCaseCaption = 1302;
constexpr int16_t kMsgDirectionCaption = 1303;
constexpr int16_t kMsgAlignmentCaption = 245;
constexpr int16_t kMsgFontsTitle = 677;
constexpr int16_t kMsgFontsRows = 678;
constexpr int16_t kMsgFontsBadLimits1 = 679, kMsgFontsBadLimits2 = 680;
constexpr int16_t kMsgCentreTitle = 1304;
constexpr int16_t kMsgNoContour = 1854;
constexpr int16_t kMsgPickPoint = 1167;
constexpr int16_t kMsgConvertTitle = 2035;
constexpr int16_t kMsgConvertHint1 = 2201, kMsgConvertHint2 = 2202;
constexpr int16_t kMsgConvertKeep = 2036, kMsgConvertDelete = 2037, kMsgConvertOwnLayers = 2038;
constexpr int16_t kMsgConvertTarget = 2039, kMsgConvertOk = 2040;
constexpr int16_t kMsgConvertAsk[4] = {1505, 2306, 2307, 15};
constexpr uint16_t kCentreMarkerColour = 12;
constexpr int16_t kCentreMarker = 2;
constexpr uint16_t kFrameColour = 13;
constexpr float kNearestPixels = 20;
// Bounds not only the font limits but also height, width and arc radius in ChangeSelectedLines.
constexpr float kHighestLimit = 9999.999f;
// Section 4 offsets of the fonts by height.
constexpr size_t kSection4Size = 193;
// The fields lie back to back: a limit takes 4 bytes and a font name 13, a count and 12
// characters. So 130 + 4 = 134, 134 + 13 = 147, 147 + 4 = 151 and 151 + 13 = 164. Changing one
// size moves the offsets behind it.
constexpr size_t kLimit1At = 130, kSmallFontAt = 134, kLimit2At = 147, kMiddleFontAt = 151, kLargeFontAt = 164;

// The step of a value panel at the absolute value v.
using StepRule = float (*)(float v);

// A value panel in the side menu on the template's field: true when it ended with OK (the
// value limited to its range), false when cancelled (the value as it was).
bool EditTemplateValue(int16_t item, float& value, float minimum, float maximum, StepRule step) {
    // The panel title is the menu caption up to its first colon, so "Height: 12.00" would give
    // "Height"; a caption without a colon is used whole.
    std::string caption = MenuItemCaptionHook(item);
    const size_t colon = caption.find(':');
    if (colon != std::string::npos) caption.resize(colon);
    TStepDialog dialog;
    dialog.Value = std::clamp(value, minimum, maximum);
    dialog.Minimum = minimum;
    dialog.Maximum = maximum;
    dialog.Decimals = 2;
    dialog.Step = step(std::fabs(dialog.Value));
    WaitMouseButtonsUp();
    ClearKeyQueue();
    OpenStepDialogCaption(static_cast<int16_t>(ScreenWidth / 8), static_cast<int16_t>(item + 1), caption, dialog);
    // The step is worked out again on each pass because it depends on the value, which may have
    // crossed a threshold. Limiting the value inside the loop means that it is in range when the
    // panel ends.
    do {
        dialog.Step = step(std::fabs(dialog.Value));
        LineValueStepTestSeam(dialog);
        dialog.Value = std::clamp(dialog.Value, minimum, maximum);
    } while (dialog.Result == 0);
    ClosePanel(dialog.Panel);
    // Only this result counts as cancelled; another non-zero result takes the value over.
    if (dialog.Result == kCancelled) return false;
    value = dialog.Value;
    return true;
}

// Layers above 50 use the pen of layer 50, the same cap that ConvertLinesToLayers puts on the
// layer number.
uint16_t PenColourOf(const TTextLine& line) { return GetPenColour(static_cast<int16_t>(std::min<int>(+line.Layer, 50))); }

// The flags are numbered from 1 to 13, and index 0 is not read here. Fields without a flag keep
// the line's own value, so lines that differ in other respects stay different.
void CopyFlaggedFields(const TTextLine& tpl, const TLineChangeFlags& f, TTextLine& line) {
    if (f[1]) line.FontFile = tpl.FontFile;
    if (f[2]) line.Case = tpl.Case;
    if (f[3]) line.Height = tpl.Height;
    if (f[4]) line.Kind = tpl.Kind;
    if (f[5]) line.WidthFactor = tpl.WidthFactor;
    if (f[6]) line.Width = tpl.Width;
    if (f[7]) line.Slant = tpl.Slant;
    if (f[8]) line.Spacing = tpl.Spacing;
    if (f[9]) line.Alignment = tpl.Alignment;
    if (f[10]) line.ArcRadius = tpl.ArcRadius;
    if (f[11]) line.Rotation = tpl.Rotation;
    if (f[12]) line.Direction = tpl.Direction;
    if (f[13]) line.LineSpacing = tpl.LineSpacing;
}

// Line numbers start at 1, table entries at 0. Numbers outside the table give a null pointer,
// which callers must test.
TTextToolEntry* EntryOf(int16_t n) {
    if (n < 1 || n > static_cast<int16_t>(TextToolTable.size())) return nullptr;
    return &TextToolTable[static_cast<size_t>(n - 1)];
}

// Lays the line out, keeps its frame and anchor in the table, draws it and writes it.
void StoreToolLine(int16_t n, TTextLine& line) {
    TTextLineFrame frame{};
    LayoutTextLine(SignParams, line, frame, kCopyMode, kFrameColour, false);
    // A line without a table entry is still drawn and written; only the table update is left out.
    if (TTextToolEntry* e = EntryOf(n)) {
        e->Frame = frame;
        e->X = line.X;
        e->Y = line.Y;
    }
    // An inactive line is not drawn, but its record is written all the same, so changes to it are
    // kept.
    if (IsTextLineActive(line)) DrawTextLineOutline(line, 0, PenColourOf(line));
    WriteToolLine(n, line, frame);
}

// A font name of the section: a counted string of 12 characters.
using TFontName12 = ShortString<12>;

// Copies the whole object, count byte included, so exactly one name field of the section is
// overwritten.
void PutShort12(uint8_t* at, const std::string& text) {
    const TFontName12 name(text);
    std::memcpy(at, &name, sizeof name);
}

std::string GetShort12(const uint8_t* at) {
    TFontName12 name;
    std::memcpy(&name, at, sizeof name);
    return name.str();
}

// Cuts at the first dot and then at 8 characters: "ABC.XYZ" gives "ABC", and "ABCDEFGHIJ" gives
// "ABCDEFGH". It serves the display only; the full name stays in the values.
std::string BaseName8(const std::string& font) {
    const size_t dot = font.find('.');
    return font.substr(0, std::min<size_t>(dot == std::string::npos ? font.size() : dot, 8));
}

// The fonts panel: limits typed with 3 decimals, fonts chosen by the font chooser (F2 or
// the middle button on a font row).
bool RunFontsPanel(TFontsByHeight& values) {
    // The form is built anew from the values on each pass, so limits already typed and fonts
    // already chosen survive a visit to the font chooser.
    for (;;) {
        TParamForm form{};
        const std::string rows = GetMessageText(kMsgFontsRows, -39);
        auto row = [&](int i, const std::string& caption) { form[static_cast<size_t>(i)].Caption = caption; };
        row(0, rows + " 1");
        form[0].Kind = 'S';
        form[0].Value = values.Limit1;
        form[0].Minimum = 0.1f;
        form[0].Maximum = kHighestLimit;
        form[0].Decimals = 3;
        form[0].Width = 9;
        row(1, rows + " 1");
        form[1].Kind = 'F';
        form[1].TextValue = BaseName8(values.Small);
        form[1].Width = 8;
        row(2, rows + " 2");
        // The copy brings kind, range, decimals and width along, but also the first row's caption
        // and value, so these two are set again behind it.
        form[2] = form[0];
        form[2].Caption = rows + " 2";
        form[2].Value = values.Limit2;
        row(3, rows + " 2");
        form[3] = form[1];
        form[3].Caption = rows + " 2";
        form[3].TextValue = BaseName8(values.Middle);
        form[4] = form[1];
        form[4].Caption = rows + " 3";
        form[4].TextValue = BaseName8(values.Large);
        uint8_t exit = 0;
        RunParameterForm(GetMessageText(kMsgFontsTitle, -39), form, 5, 0, 0, exit);
        // Taken over before the exit code is looked at, so typed limits reach the caller even
        // after a cancel; AssignFontsByHeight relies on this when it stores them. The font rows
        // are not read back, as fonts change only through the chooser.
        values.Limit1 = form[0].Value;
        values.Limit2 = form[2].Value;
        const int16_t last = static_cast<int16_t>(LastField(form));
        // LastField counts from 1, so 2, 4 and 5 are the form rows 1, 3 and 4 that hold the small,
        // middle and large font.
        if (exit == 9 && (last == 2 || last == 4 || last == 5)) {
            std::string& font = last == 2 ? values.Small : last == 4 ? values.Middle : values.Large;
            const std::string name = ChooseFontHook(font);
            // An empty name leaves the font as it was. The cut to 12 characters matches the name
            // field in the parameter section.
            if (!name.empty()) font = name.substr(0, 12);
            continue;
        }
        if (exit == kCancelled) return false;
        // The limits must rise strictly: 10 and 20 pass, 20 and 20 do not. The second must also
        // stay below the highest value, although the form accepts that value. Yes opens the panel
        // again with the typed values, no ends it as cancelled.
        if (values.Limit1 >= values.Limit2 || values.Limit2 >= kHighestLimit) {
            if (AskYesNoTwoLines(GetMessageText(kMsgFontsBadLimits1, -80), GetMessageText(kMsgFontsBadLimits2, -80)))
                continue;
            return false;
        }
        return true;
    }
}

}  // namespace

// These three objects run the named function unless something else is put in; the code below calls
// through them so that a test can answer in place of the user.
TestSeam<bool(TFontsByHeight& values)> FontsByHeightPanelTestSeam{RunFontsPanel};
TestSeam<void(TChoiceMenu& menu)> ConvertMenuTestSeam{RunChoiceMenu};
TestSeam<bool(uint16_t& layer)> ChooseTargetLayerTestSeam{ChooseLayer};

// The selection order matters when flag 13 is set, because a line is then placed from the one
// handled just before it.
void ApplyTemplateToSelection(const TTextLine& tpl, const TLineChangeFlags& flags, float heightFactor) {
    TakeUndoSnapshot(kUndoSignTexts);
    TTextLine previous{};
    bool first = true;
    for (int16_t n : TextToolSelection) {
        TTextLine line{};
        ReadTextLineFromFile(n, line);
        if (IsTextLineActive(line)) DrawTextLineOutline(line, 0, PlateColour);
        CopyFlaggedFields(tpl, flags, line);
        // Comes after the copy, so a height taken from the template is scaled too. The factor
        // works on the line's own height: with 1.5, heights 10 and 20 become 15 and 30.
        line.Height *= heightFactor;
        // The first line keeps its place as the anchor. The second is placed from the first, the
        // third from the second as it now stands, which is why the stored line becomes the
        // previous one at the end of the pass.
        if (flags[13] && !first) NextLinePosition(previous, line, line.X, line.Y);
        StoreToolLine(n, line);
        previous = line;
        first = false;
    }
}

// The first selected line serves as the template. The menu code picks one field to edit, the flags
// record what was changed, and ApplyTemplateToSelection carries just that to the selected lines.
// False means that nothing was changed and no undo snapshot was taken.
bool ChangeSelectedLines(uint16_t code) {
    if (!HaveSelection(false)) return false;
    TTextLine tpl{};
    ReadTextLineFromFile(TextToolSelection.front(), tpl);
    TLineChangeFlags flags{};
    float factor = 1.0f;
    // The step rules get the absolute value and turn coarser as it grows: a height of 10 moves by
    // 0.1, one of 10.5 by 0.5. They must not capture anything, since StepRule is a plain function
    // pointer.
    auto stepHeight = [](float v) { return v > 10 ? 0.5f : 0.1f; };
    auto stepFactor = [](float) { return 0.05f; };
    auto stepWidthFactor = [](float v) { return v > 2 ? 0.1f : 0.05f; };
    auto stepWidth = [](float v) { return v > 100 ? 5.0f : v > 10 ? 1.0f : 0.2f; };
    auto stepOne = [](float) { return 1.0f; };
    auto stepSpacing = [](float v) { return v > 5 ? 0.1f : 0.05f; };
    auto stepRadius = [](float v) { return v > 50 ? 1.0f : 0.5f; };
    // A value edited in its panel row; only a confirmed value is stored and its fields flagged.
    auto editValue = [&](int16_t row, float value, float minimum, float maximum, StepRule step,
                         std::initializer_list<size_t> changed, auto store) {
        // A confirmed value is flagged even when it equals the old one, so pressing OK unchanged
        // gives the first line's value to the whole selection.
        if (!EditTemplateValue(row, value, minimum, maximum, step)) return;
        store(value);
        for (size_t k : changed) flags[k] = 1;
    };
    // A text mode chosen in its menu; stored and flagged only when it changed.
    auto chooseMode = [&](uint8_t kind, int16_t caption, uint8_t mode, size_t changed, auto store) {
        const uint8_t was = mode;
        ChooseTextBooleanMode(kind, GetMessageText(caption, -39), mode);
        // Here an unchanged choice sets no flag, unlike in the value panels, so the other lines
        // keep their own mode.
        if (mode == was) return;
        store(mode);
        flags[changed] = 1;
    };
    switch (code) {
        case 1320: {
            const std::string name = ChooseFontHook(tpl.FontFile.str());
            if (!name.empty() && name != tpl.FontFile.str()) {
                tpl.FontFile = name.substr(0, 12);
                flags[1] = 1;
            }
            break;
        }
        case 1321: chooseMode(2, kMsgCaseCaption, tpl.Case, 2, [&](uint8_t m) { tpl.Case = m; }); break;
        case 1322:
            // The panel row is the menu code less 1310, here 1322 - 1310 = 12; the other value
            // panels follow the same rule.
            editValue(12, tpl.Height, 0.1f, kHighestLimit, stepHeight, {3}, [&](float v) { tpl.Height = v; });
            break;
        // The factor belongs to no template field and has no flag. A cancelled panel leaves it at
        // 1, which the check behind the switch takes as no change, so the result need not be
        // looked at.
        case 1323: EditTemplateValue(13, factor, 0.001f, 1000, stepFactor); break;
        case 1324:
            // The kind is flagged together with the value, so lines of another kind switch over
            // too. The width case below does the same with 'B'.
            editValue(14, tpl.WidthFactor, -100, 100, stepWidthFactor, {4, 5}, [&](float v) {
                tpl.Kind = 'V';
                tpl.WidthFactor = v;
            });
            break;
        case 1325:
            editValue(15, tpl.Width, -kHighestLimit, kHighestLimit, stepWidth, {4, 6}, [&](float v) {
                tpl.Kind = 'B';
                tpl.Width = v;
            });
            break;
        case 1326: editValue(16, tpl.Slant, -50, 50, stepOne, {7}, [&](float v) { tpl.Slant = v; }); break;
        case 1327: editValue(17, tpl.Spacing, -100, 100, stepSpacing, {8}, [&](float v) { tpl.Spacing = v; }); break;
        case 1328: {
            uint8_t alignment = tpl.Alignment;
            ShowTextLinePanel(GetMessageText(kMsgAlignmentCaption, 8), alignment);
            if (alignment != tpl.Alignment) {
                tpl.Alignment = alignment;
                flags[9] = 1;
            }
            break;
        }
        case 1329:
            editValue(19, tpl.ArcRadius, -kHighestLimit, kHighestLimit, stepRadius, {10},
                      [&](float v) { tpl.ArcRadius = v; });
            break;
        case 1330:
            editValue(20, tpl.Rotation, -359.999f, 359.999f, stepOne, {11}, [&](float v) { tpl.Rotation = v; });
            break;
        case 1331: chooseMode(1, kMsgDirectionCaption, tpl.Direction, 12, [&](uint8_t m) { tpl.Direction = m; }); break;
        case 1332: {
            // Both values go in as copies, and only the spacing is taken back. Flag 13 also makes
            // ApplyTemplateToSelection place the lines behind the first one anew.
            float spacing = tpl.LineSpacing, height = tpl.Height;
            EditLineSpacingDialog(spacing, height);
            tpl.LineSpacing = spacing;
            flags[13] = 1;
            break;
        }
        default: return false;
    }
    const bool any = std::any_of(flags.begin(), flags.end(), [](uint8_t f) { return f != 0; });
    // Leaves before the undo snapshot, so an edit without effect adds no undo step and redraws
    // nothing.
    if (!any && factor == 1.0f) return false;
    ApplyTemplateToSelection(tpl, flags, factor);
    return true;
}

void ReadFontsByHeight(TFontsByHeight& values) {
    uint8_t section[kSection4Size] = {};
    ReadParamSection(kSignDefaultsSection, section, sizeof section);
    // Copied bytewise because the fields are packed; the second limit at 147 is not on a 4-byte
    // boundary.
    std::memcpy(&values.Limit1, section + kLimit1At, 4);
    std::memcpy(&values.Limit2, section + kLimit2At, 4);
    values.Small = GetShort12(section + kSmallFontAt);
    values.Middle = GetShort12(section + kMiddleFontAt);
    values.Large = GetShort12(section + kLargeFontAt);
}

void WriteFontsByHeight(const TFontsByHeight& values) {
    uint8_t section[kSection4Size] = {};
    // The section is read first because it is written back whole; the bytes outside the five
    // fields must keep their contents.
    ReadParamSection(kSignDefaultsSection, section, sizeof section);
    std::memcpy(section + kLimit1At, &values.Limit1, 4);
    std::memcpy(section + kLimit2At, &values.Limit2, 4);
    PutShort12(section + kSmallFontAt, values.Small);
    PutShort12(section + kMiddleFontAt, values.Middle);
    PutShort12(section + kLargeFontAt, values.Large);
    WriteParamSection(kSignDefaultsSection, section, sizeof section);
}

// A limit belongs to the range below it: with limits 10 and 20, height 10 gets the small font,
// 10.1 and 20 the middle one and 20.5 the large one. The result refers into the values passed in,
// so these must outlive it.
const std::string& FontForHeight(float height, const TFontsByHeight& values) {
    if (height <= values.Limit1) return values.Small;
    if (height > values.Limit2) return values.Large;
    return values.Middle;
}

void AssignFontsByHeight() {
    if (!HaveSelection(false)) return;
    TFontsByHeight values;
    ReadFontsByHeight(values);
    const bool confirmed = FontsByHeightPanelTestSeam(values);
    // What the panel showed is kept, even when it was cancelled.
    WriteFontsByHeight(values);
    if (!confirmed) return;
    // Taken only after the confirmation, so a cancelled panel changes the stored defaults but not
    // the sign text.
    TakeUndoSnapshot(kUndoSignTexts);
    for (int16_t n : TextToolSelection) {
        TTextLine line{};
        ReadTextLineFromFile(n, line);
        if (IsTextLineActive(line)) DrawTextLineOutline(line, 0, PlateColour);
        line.FontFile = FontForHeight(line.Height, values);
        StoreToolLine(n, line);
    }
    RedrawSelection();
}

// Measures the selected lines together, compares the middle of their bounds with the middle of the
// picked contour, and moves the lines in X, Y or both. Without a selection the user first picks
// one line, which is selected for this run only.
void CentreLinesOnContour() {
    int16_t pickedLine = 0;
    bool automatic = false;
    if (TextToolSelection.empty()) {
        ShowStatusValue("", GetMessageText(kMsgPickPoint, -60));
        do {
            TrackCursorWithReadoutOrWait();
        } while (MouseButtons == 0);
        if (MouseButtons != kMouseLeft) return;
        // Turns the pick radius from pixels into drawing units: at a scale of 4 it is 20 / 4 = 5.
        // The test avoids dividing by a scale of zero.
        const float within = ViewScaleX > 0 ? kNearestPixels / ViewScaleX : kNearestPixels;
        pickedLine = NearestUnselectedLine(CursorWorldPos.X, CursorWorldPos.Y, within);
        TrackUntilButtonsReleased();
        if (pickedLine == 0) return;
        // Selecting the picked line lets the rest work on the selection alone; a non-zero
        // pickedLine later tells that the selection was made here and has to be cleared.
        SelectLine(pickedLine);
        automatic = true;
    }
    TWorldRect contour{};
    if (!PickContourBoundsTestSeam(contour)) {
        ShowErrorMessage(kMsgNoContour);
        if (pickedLine) ClearSelection();
        return;
    }
    const float cx = (contour.X1 + contour.X2) / 2, cy = (contour.Y1 + contour.Y2) / 2;
    SetDrawMode(kCopyMode, kCentreMarkerColour);
    DrawMarker(kCentreMarker, cx, cy);
    // The bounds of the selected lines' outlines.
    const std::string scratch = WorkFilePath(kScratchFile);
    // The outlines go into a scratch file instead of onto the screen, so that their common bounds
    // can be read from it. The channel must be closed before the file is measured.
    uint8_t channel = 0;
    OpenChannel(scratch, 2, channel, 2);
    if (channel == 0) return;
    for (int16_t n : TextToolSelection) {
        TTextLine line{};
        ReadTextLineFromFile(n, line);
        if (IsTextLineActive(line)) DrawTextLineOutline(line, channel, PenColourOf(line));
    }
    CloseChannel(channel);
    TExtentsPair2D bounds{};
    GetFileBounds2D(scratch, bounds);
    const float dx = cx - (bounds.Min.X + bounds.Max.X) / 2, dy = cy - (bounds.Min.Y + bounds.Max.Y) / 2;
    bool moveX = true, moveY = true;
    // For a picked line the axis is chosen without asking when one offset is at least 1.5 times
    // the other. Offsets 30 and 10 move X only, as 30 >= 15; with 12 and 10 neither test holds and
    // the menu asks. A line selected beforehand always gets the menu.
    if (automatic && std::fabs(dx) >= 1.5f * std::fabs(dy)) {
        moveY = false;
    } else if (automatic && std::fabs(dy) >= 1.5f * std::fabs(dx)) {
        moveX = false;
    } else {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        int16_t mx = 0, my = 0;
        ReadMouse(mx, my);
        menu.X = mx;
        menu.Y = static_cast<int16_t>(my - 32);
        menu.Title = GetMessageText(kMsgCentreTitle, -40);
        menu.Items[0] = "X + Y";
        menu.ItemPictures[0] = "TeModMiZe";
        menu.Items[1] = "X";
        menu.ItemPictures[1] = "TeModZe";
        menu.Items[2] = "Y";
        menu.ItemPictures[2] = "TeModMi";
        RunChoiceMenu(menu);
        // Leaves before the undo snapshot and before a record is touched; the redraw restores the
        // view.
        if (menu.Choice < 1 || menu.Choice > 3) {
            if (pickedLine) ClearSelection();
            RedrawSelection();
            return;
        }
        moveX = menu.Choice != 3;
        moveY = menu.Choice != 2;
    }
    TakeUndoSnapshot(kUndoSignTexts);
    const bool single = TextToolSelection.size() == 1;
    for (int16_t n : TextToolSelection) {
        TTextLine line{};
        ReadTextLineFromFile(n, line);
        if (IsTextLineActive(line)) DrawTextLineOutline(line, 0, PlateColour);
        // A single line gets its anchor on the contour's middle, with the alignment changed to
        // match. Several lines are shifted by the same amounts instead, which keeps their places
        // relative to each other and their alignment.
        if (single) {
            if (moveX) {
                line.X = cx;
                // X goes with the low six alignment bits and Y with the top two, so centring on
                // one axis leaves the other's bits alone. Starting from 0x45, the X step gives
                // 0x40 | 0x1A = 0x5A, and the Y step then gives 0x1A | 0x80 = 0x9A.
                line.Alignment = static_cast<uint8_t>((line.Alignment & 0xC0) | 0x1A);
            }
            if (moveY) {
                line.Y = cy;
                line.Alignment = static_cast<uint8_t>((line.Alignment & 0x3F) | 0x80);
            }
        } else {
            if (moveX) line.X += dx;
            if (moveY) line.Y += dy;
        }
        StoreToolLine(n, line);
    }
    ClearActiveObjects();
    if (pickedLine) ClearSelection();
    RedrawSelection();
}

// A target of 0 or more collects the lines in that layer; a negative one sends each line to its
// own layer. Both are capped at 50. Inactive lines are skipped.
void ConvertLinesToLayers(bool deleteLines, int16_t targetLayer) {
    TakeUndoSnapshot(kUndoAllLayers | kUndoSignTexts);
    // Kept to be restored behind the loop, so the loop must not be left by a return.
    const uint8_t frames = TextEditActive;
    TextEditActive = 1;
    for (int16_t n : TextToolSelection) {
        TTextLine line{};
        ReadTextLineFromFile(n, line);
        if (!IsTextLineActive(line)) continue;
        const int layer = targetLayer >= 0 ? std::min<int>(targetLayer, 50) : std::min<int>(+line.Layer, 50);
        const std::string name = LayerFileName(layer);
        uint8_t channel = 0;
        // An existing layer file is opened and written on from its end, so its contents stay;
        // otherwise a new file is created.
        if (FileOrMatchExists(name)) {
            OpenChannel(name, 1, channel, 2);
            if (channel != 0) SeekChannelEnd(channel);
        } else {
            OpenChannel(name, 2, channel, 2);
        }
        if (channel == 0) break;  // the failed open was reported
        TTextLineFrame frame{};
        // When the line is to be deleted, its frame is drawn in the plate colour, so that it
        // vanishes from the screen.
        LayoutTextLine(SignParams, line, frame, kCopyMode, deleteLines ? PlateColour : kFrameColour, true);
        SetDrawMode(kCopyMode, PenColourOf(line));
        OutputTextLineTestSeam(SignParams, line, frame, channel);
        CloseChannel(channel);
        if (deleteLines) {
            // The record stays in the file with an empty text instead of being removed. The
            // numbers of the lines behind it do not shift, and the selection still being walked
            // stays right.
            line.Text = "";
            TTextLineFrame cleared{};
            ClearTextLineFrame(cleared);
            WriteToolLine(n, line, cleared);
            if (TTextToolEntry* e = EntryOf(n)) {
                e->Valid = 0;
                e->Selected = 0;
            }
        }
    }
    TextEditActive = frames;
    // Cleared only here, because the loop above runs over this same list.
    if (deleteLines) TextToolSelection.clear();
    UpdateLayerRecordCounts();
    RedrawSelection();
}

// Choices 1 to 4 change a setting and show the menu again, choice 5 goes on to the conversion, and
// anything else leaves without a change.
void ConvertSelectedLinesToLayers() {
    if (!HaveSelection(false)) return;
    bool deleteLines = false;
    int16_t target = 0;
    TChoiceMenuInfoLines hints{};
    hints[0] = GetMessageText(kMsgConvertHint1, -39);
    hints[1] = GetMessageText(kMsgConvertHint2, -39);
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        int16_t mx = 0, my = 0;
        ReadMouse(mx, my);
        menu.X = mx;
        menu.Y = static_cast<int16_t>(my - 32);
        menu.Title = GetMessageText(kMsgConvertTitle, -40);
        menu.InfoLines = &hints;
        menu.Items[0] = GetMessageText(kMsgConvertKeep, -40);
        menu.ItemPictures[0] = "TextZeile";
        menu.Items[1] = GetMessageText(kMsgConvertDelete, -40);
        menu.ItemPictures[1] = "LOESCHEN";
        menu.Items[2] = GetMessageText(kMsgConvertOwnLayers, -40);
        menu.ItemPictures[2] = "TextLayer";
        // A negative target means own layers and still remembers the number: 7 is held as 7 - 1000
        // = -993 and shown as -993 + 1000 = 7.
        const int16_t shownTarget = target < 0 ? static_cast<int16_t>(target + 1000) : target;
        menu.Items[3] = GetMessageText(kMsgConvertTarget, -36) + " " + std::to_string(shownTarget);
        menu.ItemPictures[3] = "ZielLayer";
        menu.Items[4] = GetMessageText(kMsgConvertOk, -40);
        // State 1 goes to the setting in force and state 2 to its alternative, for the two pairs
        // of items separately.
        menu.ItemStates[0] = deleteLines ? 2 : 1;
        menu.ItemStates[1] = deleteLines ? 1 : 2;
        menu.ItemStates[2] = target < 0 ? 1 : 2;
        menu.ItemStates[3] = target < 0 ? 2 : 1;
        ConvertMenuTestSeam(menu);
        switch (menu.Choice) {
            case 1: deleteLines = false; continue;
            case 2: deleteLines = true; continue;
            case 3:
                if (target >= 0) target = static_cast<int16_t>(target - 1000);
                continue;
            case 4: {
                uint16_t layer = static_cast<uint16_t>(shownTarget);
                if (ChooseTargetLayerTestSeam(layer)) target = static_cast<int16_t>(std::min<uint16_t>(layer, 50));
                else target = shownTarget;
                continue;
            }
            // Leaves only the switch; the continue statements of the cases above go back to the
            // menu loop.
            case 5: break;
            default: return;  // cancelled: nothing changes
        }
        if (!deleteLines) {
            // A question is needed only when the lines are kept and at least one would share its
            // layer with its own converted outlines: always with own layers, otherwise when a
            // selected line lies in the target layer. Answering no returns to the menu with the
            // settings kept.
            bool ask = target < 0;
            for (int16_t n : TextToolSelection) {
                TTextLine line{};
                ReadTextLineFromFile(n, line);
                if (line.Layer == target) ask = true;
            }
            if (ask) {
                std::string text;
                for (int i = 0; i < 4; ++i) text += (i ? "\r\n" : "") + GetMessageText(kMsgConvertAsk[i], -80);
                if (!AskYesNo(text)) continue;
            }
        }
        ConvertLinesToLayers(deleteLines, target);
        return;
    }
}

}  // namespace zevo
