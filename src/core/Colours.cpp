#include "core/Colours.h"

namespace zevo {

uint16_t PlateColour = kColourWhite;

uint8_t PenColourIndex(int16_t q) {
    static constexpr uint8_t kFixed[11] = {8, 6, 2, 3, 1, 5, 14, 10, 11, 9, 13};
    if (q < 0) return 6;
    if (q == 0) return PlateColour == kColourBlack ? 7 : 8;
    if (q <= 10) return kFixed[q];
    if (q <= 26) return static_cast<uint8_t>(q + 5);
    return 6;  // not reached by GetPenColour: q is below 27
}

uint8_t GetPenColour(int16_t pen) {
    // C++ remainders take the sign of the dividend, as the table expects.
    return PenColourIndex(static_cast<int16_t>((pen % 50) % 27));
}

uint16_t GetTextColourForPen(int16_t pen) {
    switch (GetPenColour(pen)) {
        case 7: case 9: case 10: case 11: case 13: case 14: return kColourBlack;
        default: return 15;
    }
}

void ResetColours() { PlateColour = kColourWhite; }

}  // namespace zevo
