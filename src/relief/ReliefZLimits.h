// The Z origin of the working relief: the Z limits menu of the relief workspace (code
// 1749: the highest or the lowest height becomes Z 0, or a picked cell gets a typed
// height), the Z-zero routine the relief imports call, and the warning that switches the
// height display to absolute Z when an origin moves while heights are shown relative.
//
// Only the header changes (OriginZ); the relief is first copied to its undo copy
// "RELAR0.BAK" (WriteReliefHeaderKeepCopy).
#pragma once

#include <cstdint>

#include "core/Hook.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

inline constexpr int16_t kReliefZLimitsCommand = 1749;

// Kinds of SetReliefZZero.
inline constexpr uint8_t kZeroAtLowest = 1;
inline constexpr uint8_t kZeroAtHighest = 2;

// The warning that the relief's Z origin moved (shown while heights are relative).
inline constexpr int16_t kMsgZOriginMoved1 = 2045;
inline constexpr int16_t kMsgZOriginMoved2 = 2331;
// The menu: hints, title, the three items; the form of the point height.
inline constexpr int16_t kMsgZLimitsHint = 2332;
inline constexpr int16_t kMsgZLimitsHint2 = 777;
inline constexpr int16_t kMsgZLimitsTitle = 2333;
inline constexpr int16_t kMsgZeroAtHighest = 2334;
inline constexpr int16_t kMsgZeroAtLowest = 2335;
inline constexpr int16_t kMsgShiftZAtPoint = 2336;
inline constexpr int16_t kMsgPointHeightCaption = 2912;
inline constexpr int16_t kMsgPointHeightField = 2911;

// While heights are shown relative: the warning of messages 2045 and 2331, then absolute
// heights switched on (section 3 byte 81 with it).
void WarnReliefZOrigin();

// Kind 1: OriginZ := -MinRaw x ZStep (the lowest height becomes Z 0); kind 2: OriginZ :=
// -MaxRaw x ZStep (the highest height becomes Z 0); then the header is written through the
// undo copy. Any other kind, or no working relief, changes nothing.
void SetReliefZZero(uint8_t kind);

// The user picks a cell and types the height it is to have; OriginZ moves by the
// difference. A cancelled pick or form, or the same height, changes nothing.
void ShiftReliefZAtPoint();

// The Z limits menu (code 1749); message 42 without a working relief.
void EditReliefLimits();

// Every menu of this module runs through this seam (RunChoiceMenu).
extern TestSeam<void(TChoiceMenu& menu)> ReliefZLimitsMenuTestSeam;

}  // namespace zevo
