// The settings and small helpers that the relief machining passes, the relief milling run
// with its pass dialogs and the photo line engraving share.
//
// Settings in the parameter store (read fresh by every getter):
//   ramp angle         section 0 offset 67  degrees  default 30     form 5 ... 90
//   path Z offset      section 0 offset 85  mm       default 0.1    form 0 ... 10
//   spiral angle step  section 5 offset 82  degrees  default 1      form 0 ... 30
//   path tolerance     section 0 offset 89  mm       default 0.001  form 0 ... 0.1
#pragma once

#include <cstdint>
#include <string>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

// Message numbers of the settings form, the boundary check and the pass dialog fields
// (the boundary check's warning, kMsgClosedContoursOnly, is in reliefmodel/PropertyObjects.h).
inline constexpr int16_t kMsgPassAngle = 48;
inline constexpr int16_t kMsgPassValue = 117;
inline constexpr int16_t kMsgMissingRadius = 1032;
inline constexpr int16_t kMsgMissingFeed = 1033;
inline constexpr int16_t kMsgMissingNumber = 1034;
inline constexpr int16_t kMsgRampAngle = 1881;
inline constexpr int16_t kMsgPenUpPoints = 2240;
inline constexpr int16_t kMsgPathZOffset = 2371;
inline constexpr int16_t kMsgSpiralAngleStep = 2372;
inline constexpr int16_t kMsgReliefMachiningSettings = 2373;
inline constexpr int16_t kMsgReliefOption1 = 2434;
inline constexpr int16_t kMsgReliefOption2 = 2579;
inline constexpr int16_t kMsgReliefOption3 = 2599;
inline constexpr int16_t kMsgPathTolerance = 3339;

// ---- Getters ------------------------------------------------------------------------------------

// The ramp angle in degrees.
float GetRampAngle();
// The path Z offset in mm; a negative stored value gives 0.
float GetReliefPathZOffset();
// The path tolerance in mm.
float GetPathTolerance();
// The spiral angle step in radians.
float GetSpiralAngleStep();

// ---- The settings form --------------------------------------------------------------------------

// The form of the four settings and three yes/no options. Cancelled (exit code 3) or left
// without a change: nothing is stored and the arguments keep their values. Otherwise the
// settings are written back to sections 0 and 5, reset becomes 0 and each option 1 for
// yes, 0 for no.
void EditReliefMachiningSettings(uint8_t& reset, uint8_t& option1, uint8_t& option2, uint8_t& option3);

// ---- Checks and warnings ------------------------------------------------------------------------

// 1 when the boundary contour file "VekArZw.TMP" holds contours (4 bytes or more), else 0
// without a question. Offers to turn pen-up points into contour starts, writes the
// contours with their curves as points into kReliefBoundaryFile (emptied for 0), which the
// passes read, and warns (1395) when a contour of it is open; either way the answer is 1.
int32_t CheckReliefBoundaryContours();
// A warning box of the caption and, on a second line, the first missing group of the
// CheckToolFields flags: 1032 (radius, flag 2), 1033 (feeds, 4 or 8), 1034 (number, 16).
void WarnMissingToolFields(const std::string& caption, int32_t flags);

// ---- The relief to machine ----------------------------------------------------------------------

// FloatReliefFolder + "SRELAR0.TMR" in float relief mode, else ReliefFileName.
void GetMillingReliefName(std::string& name);
// The box of that relief: the current relief's extents (with the Z origin under
// ReliefZAbsolute), or the float relief file's box in float relief mode.
void GetMillingReliefBox(TExtentsPair& box);
// The box's Z range as depths: under ReliefZAbsolute minimum and maximum become the
// negated maximum and minimum; otherwise the range is measured from the top (0 ... max - min).
void NormaliseReliefBoxZ(TExtentsPair& box);
// The same rule for a Z value pair, decided by the flag.
void NormaliseBoxZBy(bool absolute, TExtentsPair& box);

// ---- Callbacks of the pass dialogs --------------------------------------------------------------

// Paints the picture of tool number (0 ... 199) in the field; any other number an empty
// entry field. storedNumber takes the number.
void DrawPassToolPicture(const TScreenRect& field, int16_t toolNumber, int16_t& storedNumber);
// Stepped input at the character cell of the click: an angle (-359.999 ... 359.999) or a
// value (0.1 ... 1000), 3 decimals, step 1. fieldExit is set to 0 afterwards and the routine
// returns when no mouse button is held.
void InputPassAngle(float& value, int16_t x, int16_t y, uint8_t& fieldExit);
void InputPassValue(float& value, int16_t x, int16_t y, uint8_t& fieldExit);

}  // namespace zevo
