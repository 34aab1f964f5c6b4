// The two forms of the probe settings (parameter section 16, TProbeSettings in
// core/MachineSections.h): the digitising field with its steps and travel limits
// ("Tast-Grenzen"), and the probe-and-mill settings with the radial centre and the probe
// length. Both raise MaxTravel to MinTravel + 0.01 when it is not above that, and both
// hand their values back only when the form ended without cancel and with a changed
// value.
#pragma once

#include <cstdint>

#include "core/MachineSections.h"

namespace zevo {

// Message numbers of the probe-and-mill form: the six captions and the title.
inline constexpr int16_t kMsgProbeCentreX = 3080;
// The probe field form: its title and eight captions in a row.
inline constexpr int16_t kMsgProbeFieldTitle = 5453;
inline constexpr int16_t kMsgProbeFieldFirst = 5445;
inline constexpr int16_t kMsgProbeCentreY = 3081;
inline constexpr int16_t kMsgProbeStep = 3082;
inline constexpr int16_t kMsgProbeMinTravel = 3083;
inline constexpr int16_t kMsgProbeMaxTravel = 3084;
inline constexpr int16_t kMsgProbeLength = 3085;
inline constexpr int16_t kMsgProbeAndMillTitle = 3086;
inline constexpr const char* kProbeAndMillPicture = "_Taster2_B.BMP";

// The smallest gap kept between MinTravel and MaxTravel.
inline constexpr float kProbeTravelGap = 0.01f;

// MaxTravel := MinTravel + 0.01 when it is not larger than that.
void KeepProbeTravelGap(TProbeSettings& settings);
// The form "Tast-Grenzen": field corners, probing steps and travel limits.
void EditProbeField(TProbeSettings& settings);
// The form of messages 3080 to 3086 with the picture "_Taster2_B.BMP".
void EditProbeAndMillSettings(TProbeSettings& settings);
// Section 16 read, EditProbeAndMillSettings, section 16 written back (always).
void RunProbeAndMillSettings();

}  // namespace zevo
