// The sand texture tool (property "SAND__", op -979): scatters grains inside closed
// contours. Every cell of the area is, one time in round(density), set to a height drawn
// between the lower limit and the lower limit plus the scatter height; the other cells stay
// empty, so that the merge leaves the relief alone there. A new application draws a seed
// and keeps it in its property, so that a recompute without a stored snapshot scatters the
// same grains; properties written without one draw new grains from the clock.
// The cells are drawn as they are set, during a recompute too.
#pragma once

#include <cstdint>

namespace zevo {

struct TSandTextureProperty;

inline constexpr int16_t kSandTextureOp = -979;
inline constexpr uint8_t kSandCombineFlags = 4;

// The density as the computation uses it: the stored real rounded, halves to even, and
// never below 1.
int32_t SandDensity(float density);

// Loads the area of the active objects and runs the 16-bit kernel, or the float kernel
// while FloatReliefMode is set. Esc stops with CalcErrorCode 1 (ReliefStatus 1 in float
// mode) and nothing is merged. A seed above 0 starts the random numbers there, 0 from the
// clock.
void ComputeSandTexture(int32_t density, uint8_t mode, bool draw, float lower, float scatter, int16_t seed = 0);
// A seed for a property without one (101 .. 32767, from the clock); a seed kept as it is.
void DrawSandSeed(TSandTextureProperty& p);

// The pattern menu's entry (run flag low byte 1) and the re-edit of the function list (0).
void RunSandTextureTool(uint16_t runFlag);
// Property n recomputed; kActiveObjectsFile holds its object.
void RecomputeSandTexture(int32_t n);

void RegisterSandTextureHooks();

}  // namespace zevo
