// The layout menu of the relief workspace (code 1739): the plate fitted to the relief,
// the relief centred on the plate, relief and plate centred on the zero point, the relief
// moved by a drag, and the zero-point panel that sets the origins of the working file by a
// point of its picture or by a picked cell (each new OriginZ warns through
// WarnReliefZOrigin, relief/ReliefZLimits.h). The header changes are relief/ReliefScaling.h.
#pragma once

#include <cstdint>

namespace zevo {

inline constexpr int16_t kReliefLayoutCommand = 1739;
inline constexpr int16_t kMsgLayoutTitle = 1220;
inline constexpr int16_t kMsgZeroPointCaption = 2913;

// The point of a zero-point code on the panel's picture, relative to its corner; the
// point of "no preset" for any code not in the table.
void ZeroPointMarkOfCode(int32_t code, int16_t& x, int16_t& y);
// The code of a click at (x, y) relative to the picture: the point within 3 pixels, else
// -1 (the code stays).
int32_t ZeroPointCodeAt(int16_t x, int16_t y);

void MoveReliefByDrag();
void RunReliefZeroPointDialog();
void RunReliefLayoutMenu();

}  // namespace zevo
