/*
 * Runs a modal panel with one button per layer. RunLayerChoicePanel sets up the shared panel
 * record, Layout computes its rectangles, and DrawPanel paints from them, both directly and as the
 * panel's callback. The loop then turns each left click into an area with AreaAtCursor and lets
 * HandleClick decide whether the panel stays open. The kind number decides whether a layer button
 * flips a flag in the panel's working copy or sets CurrentLayer. On leaving, flags and text are
 * copied back to the caller and the record is deleted.
 */
#include "text/LayerChoicePanel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/Waits.h"

namespace zevo {

// Global because DrawPanel, as a callback, takes no arguments. Owned by RunLayerChoicePanel and
// null again once it returns.
TLayerChoicePanel* LayerChoicePanel = nullptr;

namespace {

constexpr uint8_t kKeyEsc = 27;
constexpr uint8_t kKeyF1 = 59;  // the code after the 0 of an extended key
constexpr int16_t kButtonWidth = 280;
constexpr int16_t kExtraWidth = 24;
constexpr int16_t kTextLength = 67;
constexpr uint16_t kCrossColour = 12;
// Below the title of the output panels: what the colours and a click mean.
constexpr int16_t kMsgOutputToggleHint = 5140;
constexpr int kHintChars = 38;  // the room left of the Esc and action buttons

// Special areas are negative, so that any value from 0 up is a layer number.
constexpr int16_t kAreaTextField = -4, kAreaOk = -3, kAreaEsc = -2, kAreaAction = -1, kAreaNone = -100;

int16_t Short(int v) { return static_cast<int16_t>(v); }

// Title, action text and action picture of one panel kind.
struct TKindSpec {
    int16_t title;
    int16_t actionText;      // 0: the action button shows the current layer
    const char* actionPicture;
};

// Indexed by the kind; RunLayerChoicePanel turns kinds above 12 into 0, a limit that must change
// together with this table.
constexpr TKindSpec kKinds[13] = {
    {189, 0, ""},         {189, 0, ""},          {188, 192, "OK"},       {644, 0, ""},  {190, 0, ""},
    {191, 0, ""},         {194, 134, "Loeschen"}, {740, 193, "ExportFr"}, {741, 193, "ExpGrafi"},
    {524, 192, "OK"},     {188, 0, ""},          {2354, 192, "OK"},      {188, 192, "OK"},
};

// Kinds whose layer buttons toggle flags (a cancel gives the caller's flags back).
bool TogglesFlags(int16_t kind) {
    return kind == 2 || kind == 6 || kind == 7 || kind == 8 || kind == 9 || kind == 11 || kind == 12;
}
// Kinds whose buttons show the number of text lines behind the record count.
bool ShowsTextLines(int16_t kind) {
    return kind == 0 || kind == 1 || kind == 2 || kind == 5 || kind == 7 || kind == 8 || kind == 12;
}
bool HasTextField(const TLayerChoicePanel& p) { return p.Kind == 7 && p.TextLines > 2; }

// For kinds 0, 1, 4 and 6 the current layer also counts the objects in the active objects file:
// 120 stored and 5 active records show as 125. A negative count from that file adds nothing.
int32_t LayerCount(const TLayerChoicePanel& p, int layer) {
    int32_t count = LayerRecordCount[layer];
    if (layer == CurrentLayer && ActiveBufferInUse != 0 &&
        (p.Kind == 0 || p.Kind == 1 || p.Kind == 4 || p.Kind == 6))
        count += std::max<int32_t>(0, GetRecordCount(WorkFilePath(kActiveObjectsFile)));
    return count;
}

void DrawButtonFace(const TScreenRect& r) {
    SetLineStyle(0, 0xFFFF, 1);
    SetFillStyle(1, kColourFace);
    SetPenColourNumber(kColourFace);
    DrawRectangle(r.X1, r.Y1, r.X2, r.Y2);
    DrawRaisedEdge(r.X1, r.Y1, r.X2, r.Y2);
}

void DrawLayerButton(TLayerChoicePanel& p, int layer) {
    const TScreenRect& r = p.LayerButtons[layer];
    // Kind 6 paints every button in its layer colour and shows a set flag as a cross instead.
    const bool on = p.LayerFlags[layer] != 0 || p.Kind == 6;
    SetLineStyle(0, 0xFFFF, 1);
    SetFillStyle(1, on ? ToolSlotPenColour(Short(layer)) : kColourWhite);
    SetPenColourNumber(kColourBlack);
    DrawRectangle(r.X1, r.Y1, r.X2, r.Y2);
    // The count stands right-aligned at the button's right end; the layer and its tool's
    // name have the cells left of it.
    std::string count = FormatInteger(LayerCount(p, layer), 0);
    if (ShowsTextLines(p.Kind)) count += " / " + std::to_string(p.TextCounts[static_cast<size_t>(layer)].Lines);
    const std::string name = FormatSmallInt(Short(layer), 2) + " " + p.ToolTable[static_cast<size_t>(layer)].Name.str();
    // The button has (280 - 8) / 8 = 34 cells; a count such as "12 / 3" takes 6 and one stays
    // blank, which leaves 27 for the name.
    const int room = (kButtonWidth - 8) / 8 - static_cast<int>(count.size()) - 1;
    SetDrawMode(platform::R2_COPYPEN, on ? kColourWhite : kColourGrey);
    DrawDosText(r.X1 + 4, r.Y1 + 3, FitTextToCells(name, r.X1 + 4, r.Y1 + 3, room));
    DrawDosText(r.X2 - 4 - 8 * static_cast<int>(count.size()), r.Y1 + 3, count);
    if (p.Kind == 6 && p.LayerFlags[layer] != 0) {
        SetDrawColour(kCrossColour);
        DrawLine(r.X1, r.Y1, r.X2, r.Y2);
        DrawLine(r.X1, r.Y2, r.X2, r.Y1);
    }
    if (p.ExtraButtonChars > 0) {
        const TScreenRect& e = p.ExtraButtons[layer];
        // For kind 1 the flag shows on the small extra button as well.
        SetFillStyle(1, p.LayerFlags[layer] ? ToolSlotPenColour(Short(layer)) : kColourWhite);
        SetPenColourNumber(kColourBlack);
        DrawRectangle(e.X1, e.Y1, e.X2, e.Y2);
    }
    SetCopyMode();
}

void DrawPanel() {
    TLayerChoicePanel* p = LayerChoicePanel;
    // A repaint can be asked for only while a panel exists; otherwise there is nothing to paint.
    if (!p) return;
    const TPopupPanel& panel = p->Panel;
    DrawPanelFace(panel.X1, panel.Y1, panel.X2, panel.Y2, "", 3);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawDosText(p->Left + 16, p->TitleY, GetMessageText(kKinds[p->Kind].title, -40));
    if (p->Kind == 7 || p->Kind == 8)
        DrawDosText(p->Left + 16, p->TitleY + 16, GetMessageText(kMsgOutputToggleHint, -kHintChars));
    // Both limits are needed: MaxLayer is the program's setting, while the panel's arrays end at
    // kLayerFlagCount.
    for (int a = 0; a <= MaxLayer && a < kLayerFlagCount; ++a) DrawLayerButton(*p, a);
    DrawButtonFace(p->EscButton);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawDosText(p->EscButton.X1 + 8, p->EscButton.Y1 + 10, "Esc");
    DrawButtonFace(p->ActionButton);
    const TKindSpec& spec = kKinds[p->Kind];
    // No action text means the button shows the colour and number of the current layer.
    if (spec.actionText == 0) {
        SetLineStyle(0, 0xFFFF, 1);
        SetFillStyle(1, ToolSlotPenColour(CurrentLayer));
        DrawRectangle(p->ActionButton.X1 + 4, p->ActionButton.Y1 + 4, p->ActionButton.X1 + 40, p->ActionButton.Y2 - 4);
        SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        DrawDosText(p->ActionButton.X1 + 48, p->ActionButton.Y1 + 10, FormatSmallInt(CurrentLayer, 2));
    } else {
        DrawBitmapResource(p->ActionButton.X1 + 4, p->ActionButton.Y1 + 10, 16, 16, spec.actionPicture, platform::SRCCOPY);
        SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        const int x = p->ActionButton.X1 + 28, y = p->ActionButton.Y1 + 10;
        // The button spans 120 pixels and the text begins 28 in, so (120 - 2 - 28) / 8 = 11 cells
        // fit; the limit of 12 would matter only on a wider button.
        DrawDosText(
            x, y,
            FitTextToCells(GetMessageText(spec.actionText, -39), x, y, std::min(12, (p->ActionButton.X2 - 2 - x) / 8)));
    }
    if (HasTextField(*p)) {
        const TScreenRect& t = p->TextFieldRect;
        DrawFieldFrame(t.X1, t.Y1, t.X2, t.Y2, 0);
        SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        DrawDosText(t.X1 + 4, t.Y1 + 3, p->Text.str());
    }
    SetCopyMode();
}

void Layout(TLayerChoicePanel& p) {
    const int16_t width = p.Kind == 1 ? 648 : 592;
    // With 8 rows, no text lines and a row height of 20 this is 223 pixels, which makes 14 panel
    // rows below.
    const int16_t height = Short((p.RowsPerColumn + p.TextLines) * p.RowHeight + 63);
    TPopupPanel& panel = p.Panel;
    // Kind 2 is centred on the screen, the others sit in the top right corner; max keeps the
    // panel's left and top edges on a small screen.
    if (p.Kind == 2) {
        panel.X1 = Short(std::max(0, (ScreenWidth + 1) / 2 - width / 2));
        panel.Y1 = Short(std::max(0, (ScreenHeight + 1) / 2 - height / 2));
    } else {
        panel.X1 = Short(std::max(0, ScreenWidth - width));
        panel.Y1 = 0;
    }
    panel.X2 = Short(panel.X1 + width);
    panel.Y2 = Short(panel.Y1 + height);
    panel.Rows = Short(height / 16 + 1);
    p.Left = panel.X1;
    p.TitleY = Short(panel.Y1 + 14);
    for (int a = 0; a <= MaxLayer && a < kLayerFlagCount; ++a) {
        // Layers fill the first column downwards, then the next: with 8 rows, layer 9 is in column
        // 1, row 1.
        const int c = a / p.RowsPerColumn, k = a % p.RowsPerColumn;
        // The column step is 35 cells (280 pixels), or 39 (312) for kind 1, whose extra button
        // needs the space. The second column thus ends 576 or 634 pixels from the left edge,
        // inside the widths of 592 and 648.
        const int16_t left = Short(p.Left + ((p.ExtraButtonWidth + 35) * c + 2) * 8);
        const int16_t top = Short(panel.Y1 + p.RowHeight * k + 48);
        p.LayerButtons[a] = TScreenRect{1, left, top, Short(left + kButtonWidth - 1), Short(top + p.RowHeight - 2)};
        if (p.ExtraButtonChars > 0)
            p.ExtraButtons[a] = TScreenRect{1, Short(left + kButtonWidth + 2), top, Short(left + kButtonWidth + 2 + kExtraWidth - 1),
                                            Short(top + p.RowHeight - 2)};
    }
    p.EscButton = TScreenRect{1, Short(panel.X2 - 144), Short(panel.Y1 + 8), Short(panel.X2 - 16), Short(panel.Y1 + 44)};
    p.ActionButton = TScreenRect{1, Short(panel.X2 - 272), Short(panel.Y1 + 8), Short(panel.X2 - 152), Short(panel.Y1 + 44)};
    const int16_t below = Short(panel.Y1 + 48 + p.RowHeight * p.RowsPerColumn);
    // DrawPanel paints nothing for this area; it is the strip below the layer buttons, from 320
    // pixels on.
    p.OkAreaRect = TScreenRect{1, Short(p.Left + 320), below, Short(p.Left + 576), Short(panel.Y2 - 4)};
    // An all-zero rectangle is not Visible, which keeps AreaAtCursor from reporting a field that
    // is not shown.
    p.TextFieldRect = HasTextField(p) ? TScreenRect{1, Short(p.Left + 16), Short(below + 4), Short(p.Left + 16 + 8 * kTextLength + 8),
                                                    Short(below + 22)}
                                      : TScreenRect{};
}

// The first click area that holds the cursor (-4 ... MaxLayer), kAreaNone for none.
int16_t AreaAtCursor(const TLayerChoicePanel& p) {
    // Must be tested first: the field reaches into the OK area, and a click on the overlap has to
    // edit the text.
    if (p.TextFieldRect.Visible && IsCursorInRect(p.TextFieldRect)) return kAreaTextField;
    if (IsCursorInRect(p.OkAreaRect)) return kAreaOk;
    if (IsCursorInRect(p.EscButton)) return kAreaEsc;
    if (IsCursorInRect(p.ActionButton)) return kAreaAction;
    for (int a = 0; a <= MaxLayer && a < kLayerFlagCount; ++a)
        if (IsCursorInRect(p.LayerButtons[a])) return Short(a);
    // The extra buttons of kind 1 end up here too; HandleClick tests them itself.
    return kAreaNone;
}

bool InsidePanel(const TPopupPanel& panel) {
    return panel.X1 <= CursorX && CursorX <= panel.X2 && panel.Y1 <= CursorY && CursorY <= panel.Y2;
}

// Open keeps the loop running and Chosen makes the result true, except for kind 1. Cancelled also
// leaves the caller's flags alone for the toggling kinds.
enum class TOutcome { Open, Chosen, Declined, Cancelled };

TOutcome HandleClick(TLayerChoicePanel& p, int16_t area, bool& toggled) {
    const int16_t kind = p.Kind;
    if (area == kAreaTextField) {
        std::string text = p.Text.str();
        uint8_t exitCode = 0;
        // Converts pixels into text cells of 8 by 16; an X1 of 16 gives column 3.
        const int16_t column = Short(p.TextFieldRect.X1 / 8 + 1), row = Short((p.TextFieldRect.Y1 - 4) / 16);
        EditFieldAt(column, row, kTextLength, 1, text, kColourBlack, kColourWhite, exitCode);
        if (text.size() > static_cast<size_t>(kTextLength)) text.resize(kTextLength);
        p.Text = text;
        DrawPanel();
        return TOutcome::Open;
    }
    if (area == kAreaEsc) return TOutcome::Cancelled;
    // Confirms the flags of a toggling kind. In kind 4 it cancels, in kind 10 it does nothing, and
    // in the others it leaves without a choice.
    if (area == kAreaOk || area == kAreaAction) {
        if (TogglesFlags(kind)) return TOutcome::Chosen;
        if (kind == 4) return TOutcome::Cancelled;
        if (kind == 10) return TOutcome::Open;
        return TOutcome::Declined;
    }
    if (area >= 0) {
        if (TogglesFlags(kind)) {
            p.LayerFlags[area] = p.LayerFlags[area] ? 0 : 1;
            DrawLayerButton(p, area);
            return TOutcome::Open;
        }
        // Clicking the layer that is already current is a valid choice for kinds 4 and 10; for the
        // other kinds it changes nothing and counts as declined.
        if (kind == 4 || kind == 10 || area != CurrentLayer) {
            CurrentLayer = static_cast<uint8_t>(area);
            return TOutcome::Chosen;
        }
        return TOutcome::Declined;
    }
    if (kind == 1)
        for (int a = 0; a <= MaxLayer && a < kLayerFlagCount; ++a)
            if (IsCursorInRect(p.ExtraButtons[a])) {
                p.LayerFlags[a] = p.LayerFlags[a] ? 0 : 1;
                DrawLayerButton(p, a);
                // Stays true even if a second click flips the flag back.
                toggled = true;
            }
    // Only the centred kind 2 closes on a click outside; elsewhere such a click is ignored.
    if (kind == 2 && !InsidePanel(p.Panel)) return TOutcome::Cancelled;
    return TOutcome::Open;
}

}  // namespace

// Half the number of layers, rounded up: a highest layer of 15 gives 8, 14 gives 7 + 1 = 8, and 0
// gives 1.
int16_t LayerRowsPerColumn(int maxLayer) { return Short((maxLayer + 1) / 2 + (maxLayer % 2 == 0 ? 1 : 0)); }

bool RunLayerChoicePanel(uint8_t kind, uint8_t (&flags)[kLayerFlagCount], int16_t textLines, ShortString<255>& text,
                         uint8_t textLength) {
    delete LayerChoicePanel;
    LayerChoicePanel = new TLayerChoicePanel();
    TLayerChoicePanel& p = *LayerChoicePanel;
    HideSoftwareCursor();
    SwitchToArrowCursor();
    p.Kind = kind > 12 ? 0 : kind;
    // Clicks change this copy, so cancelling can leave the caller's flags as they were.
    std::memcpy(p.LayerFlags, flags, sizeof p.LayerFlags);
    p.TextLines = std::max<int16_t>(0, textLines);
    p.Text = text.str();
    p.ToolTable = ReadToolTable();
    p.ExtraButtonWidth = p.Kind == 1 ? 4 : 0;
    p.ExtraButtonChars = p.Kind == 1 ? 3 : 0;
    p.RowHeight = 20;
    // Layout divides by this value, so it must be at least 1.
    p.RowsPerColumn = std::max<int16_t>(1, LayerRowsPerColumn(std::min<int>(MaxLayer, kLayerFlagCount - 1)));
    // Needed before the first drawing, since the buttons print these counts.
    CountTextCharsPerLayer(p.TextCounts);
    Layout(p);
    OpenPanelWithCallback(DrawPanel, p.Panel);
    DrawPanel();

    TOutcome outcome = TOutcome::Open;
    bool toggled = false;
    while (outcome == TOutcome::Open) {
        while (!KeyPressed() && ReadMouseButtons() == 0 && ViewEvent == 0) WaitForMessage();
        if (ViewEvent != 0) {
            // Cleared before drawing, otherwise the wait above would end at once on every pass.
            ViewEvent = 0;
            DrawPanel();
            continue;
        }
        if (KeyPressed()) {
            // An extended key arrives as 0 followed by its code. The code is read only when one is
            // waiting, so a lone 0 does not block the loop; other keys are swallowed.
            const uint8_t key = ReadKey();
            if (key == kKeyEsc) outcome = TOutcome::Cancelled;
            else if (key == 0 && KeyPressed() && ReadKey() == kKeyF1) outcome = TOutcome::Chosen;
            continue;
        }
        ReadMouse(CursorX, CursorY);
        const uint8_t buttons = MouseButtons;
        if (buttons == kMouseRight) outcome = TOutcome::Cancelled;
        else if (buttons == kMouseLeft) outcome = HandleClick(p, AreaAtCursor(p), toggled);
        // Without this a button held down would be handled again on the next pass and flip the
        // same flag back.
        WaitMouseButtonsUp();
    }

    HideSoftwareCursor();
    bool result = outcome == TOutcome::Chosen;
    // Kind 1 reports whether an extra button was used, however the panel was left. Its flags are
    // copied back even after Esc, as it is not one of the toggling kinds.
    if (p.Kind == 1) result = toggled;
    const bool keepCallerFlags = outcome == TOutcome::Cancelled && TogglesFlags(p.Kind);
    if (!keepCallerFlags) std::memcpy(flags, p.LayerFlags, sizeof p.LayerFlags);
    std::string back = p.Text.str();
    // The text goes back after a cancel too, cut to the length the caller allows.
    if (back.size() > textLength) back.resize(textLength);
    text = back;
    // Must come before the delete, because p refers to the record being freed.
    ClosePanelWithCallback(p.Panel);
    delete LayerChoicePanel;
    LayerChoicePanel = nullptr;
    return result;
}

bool ChooseLayers(uint8_t kind, uint8_t (&flags)[kLayerFlagCount]) {
    // Only fills the parameter; with 0 text lines no text field appears.
    ShortString<255> text;
    return RunLayerChoicePanel(kind, flags, 0, text, 255);
}

bool ChooseLayer(uint16_t& layer) {
    const uint8_t saved = CurrentLayer;
    // The panel takes its starting layer from CurrentLayer and returns the choice there, so the
    // global is borrowed and restored below. The limit keeps the number within the panel's layer
    // arrays.
    CurrentLayer = static_cast<uint8_t>(std::min<uint16_t>(layer, kLayerFlagCount - 1));
    // Kind 4 flips no flags, so LayerVisible comes back with the same contents.
    const bool chosen = ChooseLayers(4, LayerVisible);
    if (chosen) layer = CurrentLayer;
    CurrentLayer = saved;
    return chosen;
}

void ResetLayerChoicePanel() {
    delete LayerChoicePanel;
    LayerChoicePanel = nullptr;
}

}  // namespace zevo
