// The sign navigator (command 1318): a choice menu at the right edge of the graphic area
// that leads a user through a sign job in three stages and stays open until it is ended.
//
// Stages (NavigatorStage; the items of the stage reached are shown normal, the others
// greyed but still selectable):
//   0 preparation  1 the background picture, 2 the layout limits (either sets the frame
//                  bit), 3 the layer and its tool (sets the tool bit); with both bits the
//                  bits are cleared and the stage becomes 1
//   1 text         4 guide lines, 5 the text line editor (then stage 2)
//   2 output       6 the tool-width preview, 7 calculate and output
// Items 8 (help) and 9 (end, stage 0) are always there; cancelling the menu ends the
// navigator and keeps the stage, so the next run starts where this one stood.
//
// While it runs, byte 6 of parameter-store section 58 (the relief display mode) is 1, the
// plain grey picture, so that the background picture is drawn grey; the old value is put
// back on every way out.
#pragma once

#include <cstdint>

#include "core/Hook.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// Preparation bits.
inline constexpr uint16_t kSignFrameSet = 0x01;
inline constexpr uint16_t kSignToolSet = 0x02;

// Item states of the navigator menu.
inline constexpr uint8_t kNavigatorItemNormal = 0x71;
inline constexpr uint8_t kNavigatorItemAlways = 0x72;
inline constexpr uint8_t kNavigatorItemGreyed = 0x73;

// ---- Module state ---------------------------------------------------------------------

// The stage reached: 0 preparation, 1 text, 2 output. Kept between runs.
extern uint8_t NavigatorStage;
// NavigatorStage := 0.
void ResetSignNavigator();

// The navigator menu runs through this seam (RunChoiceMenu).
extern TestSeam<void(TChoiceMenu& menu)> RunSignNavigatorMenuTestSeam;

// Command 1318.
void RunSignNavigator();
// The menu of one pass: title 3893, the nine items with their pictures, states by
// NavigatorStage, item 1 preselected, at the right edge 128 pixels below the graphic
// area's top.
void BuildSignNavigatorMenu(TChoiceMenu& menu);
// The background step: the picture loader (LoadBackgroundPicture); cancelled or failed:
// nothing else. Then the picture shown alone (section 3 byte 10), the shade form (its
// value to section 3 byte 11 when confirmed) and OfferPictureAsPlate. From a later stage
// the frame and tool count as done (both bits set) and the stage goes back to 0.
// True when a picture was loaded.
bool LoadSignBackground(uint16_t& bits);
// The extents of "Hintergr.TMH" (Z with the origin under ReliefZAbsolute): when more
// than 1 mm wide and high, the question 3892 / 44; Yes makes them PlateRect. True when
// the plate was taken.
bool OfferPictureAsPlate();

}  // namespace zevo
