// The program settings (command 1092, in the main loop and every workspace loop): a tab
// box of five pages, each a parameter form over fields of the parameter store.
//
//   page 1 screen          EditScreenSettings     sections 3 and 0, message 287
//   page 2 display         EditDisplayOptions     sections 0 and 3, message 1086 (also 1094)
//   page 3 menu and layers EditMenuAndLayerSettings sections 0, 3 and 71, message 625
//   page 4 auto-correction EditAutoCorrectionParams (mode 0x80)
//   page 5 sign defaults   EditSignDefaults       the sign parameter header, message 339
// and the shorter EditGeneralOptions (relief navigator, photo workspace).
//
// A page writes its sections back only when its form was left with OK (exit code other
// than 3) and something changed, and then applies the new values to the globals that
// drawing and input read. The screen page applies its values before it looks at the exit
// code (a cancelled form has its values restored, so that changes nothing).
#pragma once

#include <cstdint>

namespace zevo {

// The form of field 2884 holds a float up to 2^31, the store a 32-bit integer: the
// largest value stored.
inline constexpr int32_t kDeviceLimitMax = 2147483647;

// Command 1092: the tab box and its pages; then RepaintView and CommandCode := 0.
void RunSettingsMenu();

// Page 1. oldStyle and newStyle are the cursor line styles (section 3 byte 62) before
// and after. mode is added to the form's row count.
void EditScreenSettings(uint8_t& oldStyle, uint8_t& newStyle, uint8_t mode);
// Page 2 (and command 1094 with mode 0): true when the line drawing mode (field 3136)
// changed.
bool EditDisplayOptions(uint8_t mode);
// Page 3: a smaller layer count that would drop a layer holding records shows message
// 626 and stores nothing of the page.
void EditMenuAndLayerSettings(uint8_t mode);
// Page 5.
void EditSignDefaults(uint8_t mode);
// The five-row general options (rulers, 3112, 314, 2886, 3212).
void EditGeneralOptions();

// The change of the layer count from MaxLayer + 1 to newCount: a larger count adds empty
// layer files (RaiseLayerCount); a smaller one deletes the files of layers newCount ...
// MaxLayer when none holds a record, else changes nothing and gives false. On true:
// section 3 byte 60 := newCount, MaxLayer := newCount - 1, and CurrentLayer 0 when it is
// MaxLayer or above.
bool ChangeLayerCount(uint16_t newCount);

}  // namespace zevo
