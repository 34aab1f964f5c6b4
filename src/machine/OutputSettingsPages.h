// The two general pages of the direct output settings (section 2, TOutputSettings): the
// serial page and the HP-GL options page. Both read the section when they start and write
// it back only when the form was neither cancelled nor left unchanged.
#pragma once

#include <cstdint>

namespace zevo {

// Message numbers: captions of the pages.
inline constexpr int16_t kMsgOutputPortPage = 150;
inline constexpr int16_t kMsgHpglOptionsPage = 1935;

// The serial page: port, baud, parity, stop bits, byte size, handshake, character delay.
// A parity other than N, E or O (any case) keeps the stored one.
void EditOutputPortSettings();
// NormaliseOutputOption, then the options page: file or port, extension (upper case, at
// most 3 characters), separator, park position, safety height, step.
void EditHpglOutputOptions();
// A stored destination "D" (printer) becomes "J" (file); section 2 is written back always.
void NormaliseOutputOption();

}  // namespace zevo
