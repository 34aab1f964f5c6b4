/*
 * Lets the user pick the direction, case and alignment of a text line, and gives the message text
 * that names such a value. An alignment is one byte with the column in its low six bits and the
 * row in the top two; the choice menu replaces just the column, while the panel with its nine
 * boxes sets both. The panel runs its own mouse loop and keeps the selection to itself until OK,
 * so leaving it any other way does not change the caller's value. ShowTextLinePanel is the same
 * panel at a fixed place.
 */
#include "text/TextModeChoosers.h"

#include <array>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/Panels.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

// The column values as they stand in the low six bits. Adding 64, 128 or 192 for the row gives the
// full alignment: 12 becomes 76, 140 or 204.
constexpr uint8_t kAlignLeft = 12;
constexpr uint8_t kAlignCentre = 26;
constexpr uint8_t kAlignRight = 18;
constexpr uint8_t kHorizontalBits = 0x3F;

constexpr int16_t kMsgDirectionPositive = 356;
constexpr int16_t kMsgDirectionNegative = 357;
constexpr int16_t kMsgCaseUpper = 354;
constexpr int16_t kMsgCaseMixed = 355;
constexpr int16_t kMsgAlignLeft = 653;
constexpr int16_t kMsgAlignCentre = 654;
constexpr int16_t kMsgAlignRight = 655;
constexpr int16_t kModeMessageLength = 8;

// The message that names each mode letter and alignment value (the baseline alignments
// 76, 90 and 82 are the letters "L", "Z" and "R").
struct TModeMessage {
    uint8_t mode;
    int16_t message;
};
// Letters and alignment bytes can share one table because no value has two meanings in it. A new
// mode or alignment value needs an entry here, or its text stays empty.
constexpr std::array<TModeMessage, 14> kModeMessages = {{{'G', 354},
                                                         {'K', 355},
                                                         {'L', 351},
                                                         {'N', 357},
                                                         {'P', 356},
                                                         {'R', 353},
                                                         {'T', 735},
                                                         {'Z', 352},
                                                         {140, 647},
                                                         {146, 649},
                                                         {154, 648},
                                                         {204, 650},
                                                         {210, 652},
                                                         {218, 651}}};

constexpr int16_t kMsgNoOperationWarning = 5464;

// The alignment panel.
constexpr int kPanelWidth = 160;
constexpr int kPanelHeight = 106;
constexpr int kPanelMinBottomBelowHeader = 112;
constexpr int16_t kPanelRows = 7;
constexpr int kBoxHalf = 5;  // boxes of 10 x 10 pixels about their centres
// Offsets of the box centres from the panel's left and top edges. They must stay inside
// kPanelWidth and kPanelHeight when changed.
constexpr std::array<int, 3> kBoxColumns = {15, 78, 141};
constexpr std::array<int, 3> kBoxRows = {32, 63, 94};
// ShowTextLinePanel asks for the panel's lower edge this far above the status-line readout
// box; the lowest place the panel takes keeps it below the header.
constexpr int kPanelAboveReadout = 106;
constexpr uint16_t kColourBox = kColourBlack;
constexpr uint16_t kColourSelectedBox = kColourActiveObjects;  // light red
constexpr uint8_t kArrowShape = 4;
constexpr uint8_t kEnterKey = 13;
// Hit areas: 1 OK, 2 Abbruch, 3 ... 11 the boxes row by row from the top left.
constexpr int kAreaOk = 1;
constexpr int kAreaCancel = 2;
constexpr int kFirstBox = 3;
constexpr int kAreas = 11;
// The alignment of each box, row by row: top, middle, baseline; left, centred, right.
constexpr std::array<uint8_t, 9> kBoxAlignments = {204, 218, 210, 140, 154, 146, 76, 90, 82};

int16_t Short(int v) { return static_cast<int16_t>(v); }

// The box (3 ... 11) that stands for the alignment: the column from the low six bits (12
// left, 18 right, anything else centred), the row from the top two bits (1 baseline,
// 2 middle, 3 and 0 top).
int BoxOfAlignment(uint8_t alignment) {
    // For 146 the low bits are 18 and the top bits 2, which gives column 2 and row 1, so box 8.
    // Entry 5 of kBoxAlignments, the one for box 8, is 146 again; the two mappings must be kept in
    // agreement.
    const uint8_t horizontal = alignment & kHorizontalBits;
    const int column = horizontal == kAlignLeft ? 0 : horizontal == kAlignRight ? 2 : 1;
    const int reference = alignment >> 6;
    const int row = reference == 1 ? 2 : reference == 2 ? 1 : 0;
    return kFirstBox + 3 * row + column;
}

// Undoes the numbering of the boxes: box 8 has index 5, so column 2 and row 1, with its centre at
// (141, 63) in the panel.
TScreenRect BoxRect(const TPopupPanel& panel, int box) {
    const int i = box - kFirstBox;
    const int cx = panel.X1 + kBoxColumns[static_cast<size_t>(i % 3)];
    const int cy = panel.Y1 + kBoxRows[static_cast<size_t>(i / 3)];
    // The right and bottom edges belong to the box, hence the 1 taken off: a centre at 141 covers
    // 136 to 145, ten pixels.
    return TScreenRect{1, Short(cx - kBoxHalf), Short(cy - kBoxHalf), Short(cx + kBoxHalf - 1),
                       Short(cy + kBoxHalf - 1)};
}

// Paints over the box completely, so the same call both marks a box and clears the mark again.
void FillBox(const TPopupPanel& panel, int box, uint16_t colour) {
    const TScreenRect r = BoxRect(panel, box);
    SetDrawMode(platform::R2_COPYPEN, colour);
    SetFillStyle(0, colour);
    DrawRectangle(r.X1, r.Y1, r.X2, r.Y2);
}

}  // namespace

// Offers the menu for op 1 (direction), 2 (case) or 3 (horizontal alignment) and stores the choice
// in mode. The result is true when an item was chosen; otherwise mode keeps its value. Any other
// op shows a warning and opens no menu.
bool ChooseTextBooleanMode(uint8_t op, const std::string& title, uint8_t& mode) {
    if (op < 1 || op > 3) {
        ShowWarning(GetMessageText(kMsgNoOperationWarning, -39));
        return false;
    }
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    // The menu is placed 32 pixels above the cursor position.
    menu.Y = Short(CursorY - 32);
    menu.Title = title;
    if (op == 1) {
        menu.Items[0] = GetMessageText(kMsgDirectionPositive, kModeMessageLength);
        menu.Items[1] = GetMessageText(kMsgDirectionNegative, kModeMessageLength);
        menu.ItemPictures[0] = "TestGK";
        menu.ItemPictures[1] = "TestGKNeg";
    } else if (op == 2) {
        menu.Items[0] = GetMessageText(kMsgCaseUpper, kModeMessageLength);
        menu.Items[1] = GetMessageText(kMsgCaseMixed, kModeMessageLength);
        menu.ItemPictures[0] = "TeStGr";
        menu.ItemPictures[1] = "TeStGK";
    } else {
        menu.Items[0] = GetMessageText(kMsgAlignLeft, kModeMessageLength);
        menu.Items[1] = GetMessageText(kMsgAlignCentre, kModeMessageLength);
        menu.Items[2] = GetMessageText(kMsgAlignRight, kModeMessageLength);
    }
    RunChoiceMenu(menu);
    const int choice = menu.Choice;
    if (op == 1) {
        if (choice == 1) mode = 'P';
        if (choice == 2) mode = 'N';
    } else if (op == 2) {
        if (choice == 1) mode = 'G';
        if (choice == 2) mode = 'K';
    } else if (choice >= 1 && choice <= 3) {
        const uint8_t horizontal = choice == 1 ? kAlignLeft : choice == 2 ? kAlignCentre : kAlignRight;
        // Only the column is exchanged and the row bits stay: 76 (baseline, left) with the right
        // column gives 64 + 18 = 82.
        mode = static_cast<uint8_t>((mode & ~kHorizontalBits) | horizontal);
    }
    return choice > 0;
}

void GetTextModeMessage(uint8_t mode, std::string& text) {
    // Clearing first means that a mode without an entry gives an empty text and not the caller's
    // old one.
    text.clear();
    for (const TModeMessage& entry : kModeMessages)
        if (entry.mode == mode) {
            text = GetMessageText(entry.message, kModeMessageLength);
            return;
        }
}

// Runs the alignment panel with x as its left and y as its bottom edge, both moved when the panel
// would not fit. The call returns when the user is done, and alignment is written only on OK.
void RunTextAlignmentPanel(const std::string& title, uint8_t& alignment, int16_t x, int16_t y) {
    int left = x, bottom = y;
    // A panel that would stick out on the right is pushed back: on a screen 1280 wide an x of 1280
    // becomes 1120.
    if (left + kPanelWidth > ScreenWidth) left = ScreenWidth - kPanelWidth;
    // Keeps the top of the panel below the header: with a header of 30 the bottom is at least 142,
    // which puts the top at 37.
    if (bottom < HeaderHeight + kPanelMinBottomBelowHeader) bottom = HeaderHeight + kPanelMinBottomBelowHeader;
    TPopupPanel panel;
    panel.X1 = Short(left);
    panel.X2 = Short(left + kPanelWidth - 1);
    // Both edges belong to the panel, so the 1 added back makes it exactly kPanelHeight high.
    panel.Y1 = Short(bottom - kPanelHeight + 1);
    panel.Y2 = Short(bottom);
    panel.Rows = kPanelRows;
    const uint8_t savedShape = CursorShape;
    HideSoftwareCursor();
    CursorShape = kArrowShape;
    OpenPanel(panel);

    // Area k is kept at index k - 1, and the boxes use their own number as area number, so a hit
    // on a box can be taken directly as the new selection.
    std::array<TScreenRect, kAreas> areas{};
    DrawDialogFrame(panel, title, 1, areas[kAreaOk - 1], areas[kAreaCancel - 1]);
    SetDrawMode(platform::R2_COPYPEN, kColourBox);
    // The frame runs through the centres of the outer boxes, so it has to be drawn before them for
    // the boxes to cover it.
    DrawFrameRect(panel.X1 + kBoxColumns[0], panel.Y1 + kBoxRows[0], panel.X1 + kBoxColumns[2],
                  panel.Y1 + kBoxRows[2]);
    for (int box = kFirstBox; box <= kAreas; ++box) {
        areas[static_cast<size_t>(box - 1)] = BoxRect(panel, box);
        FillBox(panel, box, kColourBox);
    }
    // An alignment with an unknown column is shown as centred. Confirming it unchanged then stores
    // the value of the box shown: 0 selects the top middle box and comes back as 218.
    int selected = BoxOfAlignment(alignment);
    FillBox(panel, selected, kColourSelectedBox);

    for (;;) {
        // Waiting for the release makes each press count once; a button still held from the
        // previous round, or from opening the panel, would otherwise be taken as a new click.
        WaitMouseButtonsUp();
        uint8_t buttons = 0;
        do {
            RunDialogTrackStep();
            buttons = MouseButtons;
        } while (buttons == 0);
        if (buttons == kMouseRight) break;
        // Anything but the left button alone is ignored here, since the right button has already
        // ended the loop.
        if (buttons != kMouseLeft) continue;
        int area = 0;
        // The search stops at the first area hit, and area stays 0 when the click was beside them
        // all.
        for (int k = 1; k <= kAreas && area == 0; ++k)
            if (IsCursorInRect(areas[static_cast<size_t>(k - 1)])) area = k;
        if (area == kAreaOk) {
            alignment = kBoxAlignments[static_cast<size_t>(selected - kFirstBox)];
            break;
        }
        if (area == kAreaCancel) break;
        if (area >= kFirstBox) {
            // The cursor stands on the box just clicked, so it is taken off the screen before the
            // boxes are repainted.
            HideSoftwareCursor();
            // The old box is cleared before selected changes, because afterwards its number is
            // lost.
            FillBox(panel, selected, kColourBox);
            selected = area;
            FillBox(panel, selected, kColourSelectedBox);
            continue;
        }
        // The key code is looked at only when no area was hit, and leaving this way does not store
        // the selection.
        if (LastKeyCode == kEnterKey) break;
    }
    // Each way out of the loop arrives here, so the cursor shape is restored and the panel closed
    // whether or not a choice was confirmed.
    HideSoftwareCursor();
    CursorShape = savedShape;
    ClosePanel(panel);
    // The click that ended the panel is let go before returning, so that the caller does not see
    // it as a press of its own.
    WaitMouseButtonsUp();
}

void ShowTextLinePanel(const std::string& title, uint8_t& alignment) {
    // The screen width as left edge is always too far right, so the panel moves back until it ends
    // at the right edge of the screen.
    RunTextAlignmentPanel(title, alignment, ScreenWidth, Short(kStatusReadoutTop - kPanelAboveReadout));
}

}  // namespace zevo
