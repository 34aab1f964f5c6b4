/*
 * Draws the lines of vector files in three colours according to height: below a lower level,
 * between two levels, and above the upper one. The two commands either derive the levels from the
 * greatest Z or let the user set them in a modal panel, then clear the graphic area and hand file
 * names to the drawing routine. That routine reads a file block by block, completes flat points
 * with the current height, and has each segment split at the levels before it is drawn. The panel
 * holds two level controls, each limited by the other's current value, and gives levels back only
 * when it is left by OK.
 */
#include "ui/HeightLevels.h"

#include <algorithm>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/LevelBands.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// Both levels are set this far under the greatest Z, so the band between them has no thickness and
// just the topmost lines get the colour for above. With a top of 12 both levels are 11.999: a line
// at 12 counts as above, one at 5 as below.
constexpr float kQuickLevelBelowTop = 0.001f;
constexpr float kLevelStep = 0.1f;
constexpr int16_t kMsgLevelsCaption = 1736;
constexpr uint16_t kWorkspaceFileColour = 8;
constexpr uint16_t kActiveFieldColour = 15;

// The colours of the two callers: below, between, above.
struct BandColours {
    // The outer two colours also go to the level panel, where they colour the Min and Max lines,
    // so the panel serves as a legend for the drawing.
    uint16_t below, between, above;
};
constexpr BandColours kWorkLayerColours{9, 10, 7};
constexpr BandColours kFileColours{12, 10, 9};

// Panel geometry: 152 pixels wide at the right edge from y 80, 11 rows.
constexpr int16_t kPanelWidth = 152;
constexpr int16_t kPanelTop = 80;
constexpr int16_t kPanelRows = 11;
constexpr int16_t kButtonSize = 25;  // the step buttons and the value field are 25 pixels high
constexpr int16_t kStepButtonWidth = 28;
// The panel starts with this code and changes it only on cancel; the commands test for kExitCancel
// alone.
constexpr uint8_t kExitOk = 2;

// Borders count as inside, so neighbouring rectangles share a pixel column and the order in which
// callers test them decides who gets it.
bool Inside(const TScreenRect& r, int x, int y) { return x >= r.X1 && x <= r.X2 && y >= r.Y1 && y <= r.Y2; }

// The text column of a pixel x: x div 8 + 1, one more when x is not on a cell border.
int16_t TextColumnOf(int x) { return static_cast<int16_t>(x / 8 + 1 + (x % 8 > 0 ? 1 : 0)); }

// The 3D extents of one file, with the shared record buffer allocated for the call.
void FileBounds(const std::string& name, TExtentsPair& pair) {
    // The hold ends with this call, so the buffer is given back before DrawFileByLevels takes its
    // own hold for the same file.
    RecordBufferHold buffer;
    ScanFileBounds(name, pair);
}

}  // namespace

// ---- Drawing ----------------------------------------------------------------------------------

void DrawSegmentByLevels(const TVectorRecord& a, const TVectorRecord& b, float level1, float level2,
                         uint16_t colourBelow, uint16_t colourBetween, uint16_t colourAbove) {
    // Two levels cut a straight segment into at most three pieces, one per band, which is the room
    // reserved here.
    TLevelPiece pieces[3];
    const int count = SplitSegmentByLevels(a, b, level1, level2, pieces);
    for (int i = 0; i < count; ++i) {
        const TLevelPiece& p = pieces[i];
        SetDrawColour(p.Band == kBandBelow ? colourBelow : p.Band == kBandBetween ? colourBetween : colourAbove);
        // Every piece sets its own start point, so the drawing does not depend on where the pen
        // was left before.
        MoveToWorld(p.X1, p.Y1);
        LineToWorld(p.X2, p.Y2);
    }
}

void DrawFileByLevels(const std::string& name, float level1, float level2, uint16_t colourBelow,
                      uint16_t colourBetween, uint16_t colourAbove) {
    // A file with a single record or none has no segment to draw.
    if (!FileOrMatchExists(name) || GetRecordCount(name) <= 1) return;
    RecordBufferHold buffer;
    uint8_t channel = 0;
    OpenChannel(name, 1, channel, 0);
    if (channel == 0) return;
    SetDrawMode(platform::R2_COPYPEN, colourAbove);
    // Point records are drawn at this height, not at a Z of their own. It is 0 until the first
    // ToolFeed record, whose Y field supplies it, and it then holds across contours until the next
    // one.
    float height = 0.0f;
    TVectorRecord previous{op::Empty, 0.0f, 0.0f, 0.0f};
    MoveToWorld(0, 0);
    uint16_t read = 0;
    // A block shorter than kBlockRecords marks the end of the file. Both previous and height live
    // outside the loop, so a contour that crosses a block border continues without a gap.
    do {
        ReadChannel(channel, kBlockRecords, read);
        for (uint16_t i = 0; i < read; ++i) {
            TVectorRecord r = RecordBuffer[i];
            switch (r.Op) {
                case op::Point:
                    r.Z = height;
                    // The start point is lifted to the same height too, so a flat segment lies in
                    // one band over its whole length, even straight after a change of height or a
                    // 3D point. With levels 5 and 10 and a height of 7 it is drawn entirely in the
                    // colour for between.
                    previous.Z = height;
                    DrawSegmentByLevels(previous, r, level1, level2, colourBelow, colourBetween, colourAbove);
                    previous = r;
                    break;
                case op::Point3D:
                    // Here both ends keep their own Z, so a sloping segment can change colour
                    // along its way.
                    DrawSegmentByLevels(previous, r, level1, level2, colourBelow, colourBetween, colourAbove);
                    previous = r;
                    break;
                // Starting a contour only moves the start point; nothing is drawn from the end of
                // the previous contour.
                case op::ContourStart: previous = r; break;
                case op::ToolFeed: height = r.Y; break;
                default: break;
            }
        }
        // Escape is polled only after a full block, as a short one ends the loop anyway. Leaving
        // by break still reaches CloseChannel.
        if (read == kBlockRecords && EscapePressed()) break;
    } while (read == kBlockRecords);
    CloseChannel(channel);
}

// ---- Commands -----------------------------------------------------------------------------------

void HeightLevelsCommand(uint8_t mode) {
    // Mode 1 asks once for a pair of levels that then serves all layers; mode 0 asks nothing and
    // works out a pair for each layer file.
    TSpecialCuttingParams s{};
    ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
    float level1 = 0, level2 = 0;
    if (mode == 1) {
        TExtentsPair bounds{};
        // The bounds are taken over the layers together, so the limits and the proposed levels are
        // common to them. A greatest Z of 10 proposes 5 and 10.
        CollectWLayerBounds(bounds);
        level2 = bounds.Max.Z;
        level1 = bounds.Max.Z / 2;
        uint8_t exitCode = 0;
        EditHeightLevels(level1, level2, bounds.Min.Z, bounds.Max.Z, kWorkLayerColours.below,
                         kWorkLayerColours.above, exitCode);
        // Cancel returns before the graphic area is cleared, so the picture on the screen stays as
        // it was.
        if (exitCode == kExitCancel) return;
    }
    ClearGraphicArea();
    // The workspace file is drawn first, in one colour, so that the layer lines drawn afterwards
    // lie on top of it.
    DrawVectorFile(WorkFilePath(kReselectFile), platform::R2_COPYPEN, kWorkspaceFileColour, 0);
    for (int i = 0; i < kWorkLayerCount; ++i) {
        // The loop counts positions in the layer order, not layer numbers. The order matters on
        // the screen, since later layers are drawn over earlier ones.
        const int n = WorkLayerInOrder(s.Bytes52[1], i);
        if (s.Bytes54[n] == 0 || !FileOrMatchExists(WLayerFileName(n))) continue;
        if (mode == 0) {
            TExtentsPair bounds{};
            FileBounds(WLayerFileName(n), bounds);
            // The top is that of this file, not of all layers, so each layer shows its own highest
            // lines even when another one lies higher.
            level1 = level2 = bounds.Max.Z - kQuickLevelBelowTop;
        }
        DrawFileByLevels(WLayerFileName(n), level1, level2, kWorkLayerColours.below, kWorkLayerColours.between,
                         kWorkLayerColours.above);
    }
}

void HeightLevelsOfFile(const std::string& name, uint8_t mode) {
    if (!FileOrMatchExists(name)) return;
    TExtentsPair bounds{};
    FileBounds(name, bounds);
    // These quick levels stand for any mode but 1, which replaces them with proposals for the
    // panel.
    float level1 = bounds.Max.Z - kQuickLevelBelowTop, level2 = level1;
    if (mode == 1) {
        level2 = bounds.Max.Z;
        level1 = bounds.Max.Z / 2;
        uint8_t exitCode = 0;
        EditHeightLevels(level1, level2, bounds.Min.Z, bounds.Max.Z, kFileColours.below, kFileColours.above,
                         exitCode);
        // As in HeightLevelsCommand, leaving here keeps the current picture.
        if (exitCode == kExitCancel) return;
    }
    ClearGraphicArea();
    DrawFileByLevels(name, level1, level2, kFileColours.below, kFileColours.between, kFileColours.above);
}

// ---- The level panel ------------------------------------------------------------------------------

void DrawLevelBar(const TScreenRect& field, int16_t row, bool withText, bool active, float value) {
    HideSoftwareCursor();
    SetFillStyle(1, active ? kActiveFieldColour : kColourFace);
    // The fill stays inside the black frame that DrawLevelPanel draws once; later redraws of the
    // bar would otherwise wipe it out.
    DrawRectangle(field.X1 + 1, field.Y1 + 1, field.X2 - 2, field.Y2 - 2);
    if (!withText) return;
    SetDrawColour(kColourBlack);
    SetTextAlignment(1, 2);
    DrawDosText((field.X1 + field.X2) / 2, row * 16 + 5, FormatNumber(7, 3, value));
    // Centred text is needed only for the value, so the alignment is set to 0, 2 again for the
    // texts that follow, such as the panel labels.
    SetTextAlignment(0, 2);
}

void DrawLevelPanel(TLevelControl& control, TScreenRect& outer, int16_t x, int16_t y, int16_t w,
                    const std::string& label, float value, float step, float maximum, float minimum, bool showLabel) {
    const auto top = static_cast<int16_t>(y + 3);
    const auto bottom = static_cast<int16_t>(top + kButtonSize);
    // The three parts lie side by side and share their border columns. With a width of 144 the
    // minus button covers 0 to 28 from x, the value 28 to 116 and the plus button 116 to 144.
    control.MinusButton = TScreenRect{1, x, top, static_cast<int16_t>(x + kStepButtonWidth), bottom};
    control.ValueField =
        TScreenRect{1, static_cast<int16_t>(x + kStepButtonWidth), top, static_cast<int16_t>(x + w - kStepButtonWidth),
                    bottom};
    control.PlusButton = TScreenRect{1, static_cast<int16_t>(x + w - kStepButtonWidth), top,
                                     static_cast<int16_t>(x + w), bottom};
    // The outer rectangle is what the panel loop tests first. With showLabel false its Visible
    // byte is 0, so that loop would pass no click on to the control.
    outer = TScreenRect{static_cast<uint8_t>(showLabel ? 1 : 0), x, top, static_cast<int16_t>(x + w), bottom};

    SetDrawColour(kColourBlack);
    DrawFrameRect(control.ValueField.X1, control.ValueField.Y1, control.ValueField.X2, control.ValueField.Y2 - 1);
    control.MinusBitmap = "StepMinus";
    control.MinusCaption = " ";
    control.PlusBitmap = "StepPlus";
    DrawBitmapButton(control.MinusCaption, control.MinusBitmap, control.MinusButton, kColourFace, kColourBlack, false);
    DrawBitmapButton(control.MinusCaption, control.PlusBitmap, control.PlusButton, kColourFace, kColourBlack, false);
    if (showLabel) {
        SetDrawColour(kColourBlack);
        DrawLabelText(x + 2, top - 10, label);
    }
    control.Value = value;
    control.Step = step;
    control.Maximum = maximum;
    control.Minimum = minimum;
    control.TextColumn = TextColumnOf(x + kStepButtonWidth);
    // The row must agree with the one StepLevel derives from the field's lower edge, or the value
    // would jump when stepped. A bottom of 196 gives row 11, and DrawLevelBar then writes at y
    // 181, inside a field from 171 to 196.
    control.TextRow = static_cast<int16_t>(bottom / 16 - 1);
    DrawLevelBar(control.ValueField, control.TextRow, showLabel, showLabel, value);
}

void StepLevel(const std::string& bitmap, TScreenRect& button, const TScreenRect& field, float minimum,
               float maximum, float delta, float& value) {
    HideSoftwareCursor();
    DrawBitmapButton(" ", bitmap, button, kColourFace, kColourBlack, true);
    // The step is added first and then limited, so the last step may be shorter: 4.95 plus 0.1
    // with a maximum of 5 gives 5.
    value = value + delta;
    if (value < minimum)
        value = minimum;
    else if (value > maximum)
        value = maximum;
    // The value's text row follows from the field: the field ends 25 pixels below the top of
    // its buttons, on the row below the text.
    DrawLevelBar(field, static_cast<int16_t>(field.Y2 / 16 - 1), true, true, value);
    DrawBitmapButton(" ", bitmap, button, kColourFace, kColourBlack, false);
}

void TypeLevel(const TScreenRect& field, float& value, int16_t column, int16_t row, float minimum, float maximum) {
    // The old number is wiped and the field shown active before the entry begins, so the typed
    // text does not overlap it.
    DrawLevelBar(field, row, false, true, value);
    // Typing works on a copy, so a cancelled entry leaves the value alone and the redraw below
    // shows the old number again.
    float typed = value;
    uint8_t exitCode = 0;
    // The maximum goes before the minimum here, the reverse of this function's own parameter
    // order.
    EditFloatField3(typed, column, row, maximum, minimum, exitCode);
    if (exitCode != kExitCancel) value = typed;
    DrawLevelBar(field, row, true, true, value);
    WaitMouseButtonsUp();
}

void ClickLevelControl(TLevelControl& control) {
    // The minus button is tested first and so wins the column it shares with the value field,
    // which in turn wins over the plus button. The limits used are those in the control at this
    // moment, so the caller must set them before the call.
    if (Inside(control.MinusButton, CursorX, CursorY)) {
        float value = control.Value;
        StepLevel(control.MinusBitmap, control.MinusButton, control.ValueField, control.Minimum, control.Maximum,
                  -control.Step, value);
        control.Value = value;
    } else if (Inside(control.ValueField, CursorX, CursorY)) {
        float value = control.Value;
        TypeLevel(control.ValueField, value, control.TextColumn, control.TextRow, control.Minimum, control.Maximum);
        control.Value = value;
    } else if (Inside(control.PlusButton, CursorX, CursorY)) {
        float value = control.Value;
        StepLevel(control.PlusBitmap, control.PlusButton, control.ValueField, control.Minimum, control.Maximum,
                  control.Step, value);
        control.Value = value;
    }
}

void EditHeightLevels(float& level1, float& level2, float minimum, float maximum, uint16_t minimumColour,
                      uint16_t maximumColour, uint8_t& exitCode) {
    HideSoftwareCursor();
    TPopupPanel panel;
    panel.X1 = static_cast<int16_t>(ScreenWidth - kPanelWidth);
    panel.X2 = ScreenWidth;
    panel.Y1 = kPanelTop;
    panel.Rows = kPanelRows;
    // Eleven rows of 16 pixels from y 80, less 2, put the lower edge at 254.
    panel.Y2 = static_cast<int16_t>(kPanelRows * 16 + kPanelTop - 2);
    OpenPanel(panel);
    DrawPanelBox(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(kMsgLevelsCaption, -20));

    TScreenRect cancel{1, static_cast<int16_t>(panel.X2 - 26), static_cast<int16_t>(panel.Y1 + 4),
                       static_cast<int16_t>(panel.X2 - 3), static_cast<int16_t>(panel.Y1 + 26)};
    // This button overlaps the cancel button by two columns, X2 - 26 and X2 - 25; a click there
    // cancels, because cancel is tested first.
    TScreenRect ok{1, static_cast<int16_t>(panel.X2 - 48), static_cast<int16_t>(panel.Y1 + 4),
                   static_cast<int16_t>(panel.X2 - 25), static_cast<int16_t>(panel.Y1 + 26)};
    for (auto [button, bitmap] : {std::pair{&cancel, "Abbruch"}, std::pair{&ok, "OK"}}) {
        DrawButton("", *button, kColourFace, kColourBlack, false);
        DrawBitmapResource(button->X1 + 3, button->Y1 + 3, 16, 16, bitmap, platform::SRCCOPY);
    }

    const int16_t column = TextColumnOf(panel.X1);
    WriteTextAt(column, 7, "Min=" + FormatNumber(8, 3, minimum), minimumColour, kColourBlack, false);
    WriteTextAt(column, 8, "Max=" + FormatNumber(8, 3, maximum), maximumColour, kColourBlack, false);

    TLevelControl control1, control2;
    TScreenRect outer1, outer2;
    const auto x = static_cast<int16_t>(panel.X1 + 4);
    DrawLevelPanel(control1, outer1, x, static_cast<int16_t>(panel.Y1 + 88), 144, "Level1", level1, kLevelStep,
                   maximum, minimum, true);
    DrawLevelPanel(control2, outer2, x, static_cast<int16_t>(panel.Y1 + 136), 144, "Level2", level2, kLevelStep,
                   maximum, minimum, true);

    CursorShape = 4;
    // The click that opened the panel may still be held down; without this wait it could be taken
    // as the first click in the panel.
    WaitMouseButtonsUp();
    exitCode = kExitOk;
    for (;;) {
        TrackCursorWithReadoutOrWait();
        const uint8_t buttons = GetMouseButtons();
        if (buttons == kMouseRight) {
            exitCode = kExitCancel;
            break;
        }
        // Only the left button alone counts; two buttons held together match neither test and the
        // loop goes on tracking.
        if (buttons != kMouseLeft) continue;
        const auto hit = [](const TScreenRect& r) { return r.Visible != 0 && Inside(r, CursorX, CursorY); };
        bool done = false;
        if (hit(cancel)) {
            exitCode = kExitCancel;
            done = true;
        } else if (hit(ok)) {
            done = true;
        } else if (hit(outer1)) {
            // The limit is refreshed before every click because the other level may have changed
            // since. It keeps Level1 from being raised above Level2: with 5 and 5.05, a click on
            // plus gives 5.05, not 5.1.
            control1.Maximum = control2.Value;
            ClickLevelControl(control1);
        } else if (hit(outer2)) {
            // The counterpart for Level2, which cannot be lowered under Level1; its maximum
            // remains the one passed in.
            control2.Minimum = control1.Value;
            ClickLevelControl(control2);
        } else {
            continue;  // a click elsewhere does nothing
        }
        // Waiting for the release makes one click one step; otherwise a held button would step
        // again on each pass of the loop.
        WaitMouseButtonsUp();
        if (done) break;
    }
    // The caller's levels are written only here, so after a cancel they still hold the values
    // passed in, whatever was changed in the panel.
    if (exitCode == kExitOk) {
        level1 = control1.Value;
        level2 = control2.Value;
    }
    ClosePanel(panel);
}

}  // namespace zevo
