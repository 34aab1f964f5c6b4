// The 3D view dialog: a small control window with which the user turns and tips a 3D
// view in 5-degree steps, switches between a large and a compact form, asks for a zoom
// window and, in the large form, picks one of four projection modes. It edits the
// angles and returns a result; its callers redraw the view and call it again in a loop.
//
// The angles and the form live in the projection record (section 5): tilt at 87 (0 ..
// 89.99), rotation at 91 (-89.99 .. 89.99), the form at 115 (1 large, else compact), the
// display state of the centre button at 120 (0 .. 3). They are read at every call and
// written back whenever the dialog ends with a result other than cancel.
//
// Results:
//   97  an angle changed in the compact form           panel kept open
//   98  switched to the compact form, or a view event   panel kept open
//       while the compact form was open
//   99  the zoom-window button                           kept open when projectionMode is 0
//   2   OK in the large form, 92 OK in the compact form  closed
//   3   Abbruch, Esc or the right button                 closed
#pragma once

#include <cstdint>

#include "ui/Panels.h"

namespace zevo {

// The panel that stays on the screen between two calls (results 97, 98 and 99 with
// projection mode 0); nullptr when none is open.
struct TView3DDialogState {
    uint32_t LastTick = 0;
    uint32_t Delay = 0;
    uint8_t FreshPress = 1;
    TPopupPanel SavedPanel;
    uint8_t Active = 0;
    bool Large = false;
};
extern TView3DDialogState* View3DDialogState;

inline constexpr uint8_t kView3DAngleChanged = 97;
inline constexpr uint8_t kView3DCompact = 98;
inline constexpr uint8_t kView3DZoom = 99;
inline constexpr uint8_t kView3DOkLarge = 2;
inline constexpr uint8_t kView3DOkCompact = 92;
inline constexpr uint8_t kView3DCancel = 3;

void Run3DViewDialog(float& rotation, float& tilt, int16_t& projectionMode, uint8_t& displayState,
                     uint8_t& result);

// Closes a panel left open and frees the state.
void ResetView3DDialog();

}  // namespace zevo
