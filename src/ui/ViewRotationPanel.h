// The view rotation panel: the 3D views of the program let the user choose a viewing
// direction with it. Two angles change in steps of 5 degrees by eight arrow buttons
// around a centre button, with a live preview of a turned and tilted block and the
// angles written beside it; optionally four buttons choose the projection style; OK and
// Esc end it.
//
// The angles (degrees): A turns the drawing in its plane and is kept within
// -89.99 ... 89.99; B tilts it out of the plane and is kept within 0 ... 89.99. An
// arrow button changes them by 5 degrees; whenever they changed they are first rounded
// to whole degrees (halves to even) and then limited, so 12.4 with one step to the right
// becomes 17, and -89.99 with one step to the left stays -89.99. A and B keep the last
// values also after a cancel: the caller decides whether to use them.
//
// Layout (pixels): X1 := ((ScreenWidth + 1) div 2 - 169) rounded down to a multiple of 8,
// X2 := X1 + 338; Y1 := (ScreenHeight + 1) div 2 - 125, Y2 := Y1 + 202; with projection
// buttons the panel reaches 62 pixels higher and has them in that strip. The pad of
// nine 40 x 40 buttons starts at (X2 - 123, Y1 + 40), with OK (60 wide) and Esc below
// it; the angle readout lies above the pad and the preview block left of it.
#pragma once

#include <cstdint>

#include "core/ScreenLayout.h"

namespace zevo {

// Projection styles: 1 grid, 2 vectors, 3 points, 4 surfaces; 0 or less hides the buttons.
inline constexpr int16_t kProjectionGrid = 1;
inline constexpr int16_t kProjectionSurfaces = 4;

// The pad of both view dialogs: nine buttons 1 ... 9 in rows of three from the top left;
// 5 is the centre button. What an arrow button adds to A and B (nothing for 5 or any
// other number), and its symbol bitmap (nullptr for 5 or any other number).
struct TAngleStep {
    float a, b;
};
TAngleStep PadAngleStep(int padButton);
const char* PadArrowBitmap(int padButton);
// The colour of the centre button's caption for the position mode 0 ... 3.
uint16_t CentreCaptionColour(uint8_t mode);
// A projection style button (style 1 ... 4) with its 72 x 48 picture.
void DrawProjectionStyleButton(TScreenRect& button, int style, bool pressed);
// A and B after a step: rounded to whole degrees (halves to even), then limited.
void LimitViewAngles(float& angleA, float& angleB);

// Modal; returns with result 2 (OK) or 3 (Esc button, the right button, Esc, a view
// event). The position mode (0 ... 3) is a setting of the caller that the centre button
// cycles 0, 1, 2, 3, 0; it only colours the centre button's caption. A click on a
// projection button sets the style 1 ... 4 at once.
void RunViewRotationPanel(float& angleA, float& angleB, int16_t& projectionStyle, uint8_t& result,
                          uint8_t& positionMode);

}  // namespace zevo
