// The relief filter menu (relief command 1741, "RelFiltern"): spike removal, outlier
// removal, smoothing with window 5 or 7, refinement, curvature limit, the tool-shape
// offset with a ball, the cutter-correction filter and the help. Each filter moves the
// current relief to its backup and writes it anew from there; a filter that writes no
// relief (a relief too small for it) or fails puts the backup back, so that the working
// relief is never left missing.
//
// The cutter-correction filter (item 8) closes the surface with the tool shape: a border
// as wide as the filter, an offset pass with the tool, the result mirrored in height, a
// second offset pass, mirrored back and cropped to the relief again, so that only valleys
// narrower than the tool are filled. Its settings are parameter-store section 48 (size
// at byte 16, correction mode at byte 10, tool shape at byte 20).
#pragma once

#include <cstdint>

namespace zevo {

inline constexpr int16_t kReliefFilterCommand = 1741;
inline constexpr int16_t kCutterFilterSection = 48;
// The refusal of the tool-shape offset (item 7) in the float relief mode.
inline constexpr int16_t kMsgSixteenBitOnly = 3179;

// The cutter-correction settings as section 48 holds them.
#pragma pack(push, 1)
struct TCutterFilterSettings {
    uint8_t Bytes0[10];
    int16_t Mode;  // 2 exact tool shape, 3 tool tip
    uint8_t Bytes12[4];
    float Size;     // mm
    uint8_t Shape;  // 0 flat end, 1 ball end
};
#pragma pack(pop)
static_assert(sizeof(TCutterFilterSettings) == 21);

// The menu and the chosen filter on the current relief.
void RunReliefFilterDialog();
// The current relief smoothed with the window (5 or 7) from its backup.
void FilterCurrentRelief(int16_t window);
// The cutter-correction chain on the current relief with the settings (no dialog); false
// when a step failed (the working relief is then the one from before).
bool RunCutterCorrection(const TCutterFilterSettings& settings);

}  // namespace zevo
