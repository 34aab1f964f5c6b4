// The machining feature an object carries for later machining: a pocket or a drilling
// feature stored as an object property ("TASCHE", "BOHRUN", "SPIRBO", "SENKUN") and
// linked to the object by the tag -(1000 + n) in the Z of its contour-start record.
#pragma once

#include <array>
#include <cstdint>

namespace zevo {

// Feature kinds (the op codes of the property keys).
inline constexpr int16_t kFeatureNone = 0;
inline constexpr int16_t kFeaturePocket = -996;       // "TASCHE": no values
inline constexpr int16_t kFeatureCountersink = -997;  // "SENKUN": first value, countersink radius, half angle, hole radius
inline constexpr int16_t kFeatureSpiralDrill = -998;  // "SPIRBO": hole radius, second value, variant (2 or 4)
inline constexpr int16_t kFeatureDrill = -999;        // "BOHRUN": hole radius

// The feature of a contour-start tag: its kind and four values (0 where the key has
// fewer). A tag that refers to no property, a property of another key or a line whose
// values cannot be read gives kind 0 and zeros.
void GetMachiningFeature(float tag, int16_t& kind, std::array<float, 4>& values);

}  // namespace zevo
