// The left click in a code-drawn dialog: a panel of fields with exit buttons (OK,
// Abbruch ...) along its caption bar. Every such dialog hands its left clicks to
// HandlePanelClick and keeps only what is its own: where its buttons lie, which exit
// codes they give, what it does after its panel was dragged and how it finds the field
// under the cursor. Its callers: the depth-of-cut dialog, the multi-pass tool table,
// the relief pass dialogs, the one-line text entry and the parameter forms.
//
// A click (at CursorX, CursorY) is tested in this order; the first part that holds it
// takes it:
//   1. the exit buttons, in the order the dialog lists them (where two share an edge,
//      the first listed wins): the exit code becomes the button's;
//   2. the caption strip, the panel's top 22 pixel rows (Y1 ... Y1 + 21), when the
//      dialog names its panel: DragPanel, exit code 0, then the dialog's AfterDrag (the
//      content moved as a picture; the dialog moves the places it keeps or redraws);
//   3. the dialog's PickField: true when a field lies under the click and was made
//      current; exit code 0 and a wait for the mouse buttons to come up.
// A click on none of them leaves the exit code alone (the code the field's edit ended
// with, usually 2 for the left button): what it means is the dialog's to decide.
#pragma once

#include <cstdint>

#include "core/ScreenLayout.h"
#include "ui/Panels.h"

namespace zevo {

inline constexpr int kPanelExitButtons = 4;
// The height of the caption strip that drags a panel, in pixel rows.
inline constexpr int kCaptionStripHeight = 22;

// A button that ends the dialog's round with its exit code.
struct TPanelExitButton {
    TScreenRect Rect;  // Visible 0: no button, passed over
    uint8_t ExitCode = 0;
};

// Whether the pixels on the edges of the buttons and on the sides and the top of the
// caption strip belong to them.
enum class ClickEdges : uint8_t {
    Included,  // X1 <= x <= X2, Y1 <= y <= Y2 (the strip: Y1 <= y < Y1 + 22)
    Excluded,  // X1 < x < X2, Y1 < y < Y2 (the strip: Y1 < y < Y1 + 22)
};

// Where the click fell: the pixel and the text cell (8 x 16 pixels) that holds it.
struct TPanelClickPlace {
    int16_t X = 0, Y = 0;
    int16_t Line = 0;    // Y div 16
    int16_t Column = 0;  // X div 8
};

// What one dialog makes of a click. Buttons not listed stay invisible.
struct TPanelClick {
    TPanelExitButton Buttons[kPanelExitButtons] = {};
    ClickEdges Edges = ClickEdges::Included;
    bool WaitAfterExit = true;  // an exit button waits for the mouse buttons to come up
    TPopupPanel* Panel = nullptr;  // the panel its caption strip drags; nullptr: no drag
    void* Context = nullptr;       // the dialog's state, handed to the two routines below
    void (*AfterDrag)(void* context) = nullptr;  // nullptr: nothing to do after a drag
    bool (*PickField)(void* context, const TPanelClickPlace& at) = nullptr;  // nullptr: no fields
};

// The part of the dialog a click fell on.
enum class PanelClickPart : uint8_t { Nothing, ExitButton, Caption, Field };

// Handles a left click in the dialog (the left button is down; CursorX, CursorY hold its
// place) and returns the part it fell on. Changes exitCode as the header says (an exit
// button: its code; the strip and a field: 0; nothing: left alone), the panel's place
// after a drag, and whatever the dialog's AfterDrag and PickField change. Waits for the
// mouse buttons to come up after a field and, with WaitAfterExit, after an exit button.
PanelClickPart HandlePanelClick(const TPanelClick& click, uint8_t& exitCode);

// The place of a bitmap button along the caption bar as the dialog captions draw them
// (DrawDialogCaption, DrawDialogFrame): place 0 is Abbruch at (X2 - 26, Y1 + 4), place 1
// OK 22 pixels left of it, place 2 the next ...; 22 x 22 pixels, visible. For dialogs
// that keep no button records of their own (they follow a dragged panel).
TScreenRect CaptionBarButton(const TPopupPanel& panel, int place);

}  // namespace zevo
