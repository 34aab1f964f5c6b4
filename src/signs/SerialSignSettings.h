// The settings form of serial signs and its two small choosers (border kind, fill order).
//
// The form (336 x 512 pixels at the top left of the window) edits the settings record of
// section 33 (signs/SerialSignGenerator.h) row by row: captions in character column 2,
// values in column 31, rows grouped in framed boxes.
//   2 sign width  3 sign height  4 horizontal gap  5 vertical gap       (mm)
//   7 ... 10 data-frame margins left, bottom, right, top (percent)  11 alignment
//   13 number of signs  14 lines per sign  15 fill order
//   17 border kind  18 border layer (only with a border)
//   20 small letters  21 font  22 text height  23 width factor  24 fixed width
//   25 slant  26 character spacing  27 line spacing  28 text layer
// Row 30 shows how many signs fit on the plate after each edit.
// Keys: Enter, Tab, Down and PgDn the next row, Up and PgUp the previous one (rows 6, 12,
// 16 and 19 are passed over, 18 too without a border); Space or F2 on a chooser row opens
// its chooser; PgDn, PgUp and F2 on a layer row lower, raise and choose the layer; OK or an
// F-key ends the form, and so do Enter and Tab on row 28; Abbruch or Esc cancel it.
//
// Messages: 1176 the caption, 1177 ... 1199, 3524 the captions, 334 the block test, 1610 a
// width factor or fixed width too small, 1201 a fixed width wider than the data frame,
// 1200 the hint of the layer rows, 2846 the signs that fit.
#pragma once

#include <cstdint>

#include "signs/SerialSignGenerator.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

inline constexpr int16_t kMsgSettingsCaption = 1176;
inline constexpr int16_t kMsgFixedWidthTooWide = 1201;
inline constexpr int16_t kMsgLayerRowHint = 1200;
inline constexpr int16_t kMsgValueTooSmall = 1610;
inline constexpr int16_t kMsgSignsThatFit = 2846;
inline constexpr int16_t kMsgBorderKindTitle = 1171;  // items 1172 ... 1175
inline constexpr int16_t kMsgFillOrderTitle = 5197;

// The form. Cancelled (Abbruch, Esc, or a layer chooser left without a choice): params
// return to what they were on entry, and the answer is false. Otherwise the layout is
// previewed on the plate (PreviewSerialSignLayout) and the answer is true.
bool EditSerialSignSettings(TSerialSignParams& params);

// A menu at (x, y): no border, frame, corner marks, corner points; a choice sets kind 0 ... 3.
void ChooseBorderKind(int16_t x, int16_t y, int16_t& kind);
// The title and the four items of that menu (texts cut or filled to |width|, with their
// pictures) put into an initialised menu; the caller places and runs it.
void FillBorderKindMenu(TChoiceMenu& menu, int16_t width);
// A menu at (x, y): rows from the top (order 0) or from the bottom (order 1).
void ChooseFillOrder(int16_t x, int16_t y, uint8_t& order);

}  // namespace zevo
