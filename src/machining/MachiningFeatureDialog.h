// The machining feature of the selected objects (command 856): a break-out mark (inside,
// outside, none) or a support-points mark in the Z of the contour starts, or a pocket or
// drilling feature stored as an object property ("TASCHE", "BOHRUN", "SPIRBO", "SENKUN")
// that NC output reads back through GetMachiningFeature (reliefmodel/MachiningFeature.h).
//
// Data lines written (Part of the property store: every object keeps its property number
// or gets the next free one):
//   "BOHRUN" hole radius                                          8 wide, 3 decimals
//   "SPIRBO" hole radius, second value, variant 2 or 4            shortest form, one blank apart
//   "SENKUN" first value, countersink radius, half angle, radius  8 wide, 3 decimals each
//   "TASCHE" no values
// The drilling defaults are kept in parameter-store section 35 (TMachiningProperties):
// Values0[0] the countersink's first value, [1] the countersink diameter, [2] the full
// countersink angle, [3] the hole diameter, [4] the helical second value. These are the
// values the machining properties (command 861) read and write, with the same meaning;
// only the data lines hold the countersink's radius and half angle.
//
// Work files: kActiveObjectsFile the objects ("VekAR1.TMP"), "VekAR3.TMP" the contours
// oriented by nesting. Messages: 82 nothing selected, 1289 no recognisable objects, 1395
// not all closed contours, 1404 a single record, 1558 countersink corrected.
#pragma once

#include <cstdint>
#include <string>

#include "reliefmodel/PropertyStore.h"

namespace zevo {

inline constexpr int16_t kMachiningFeatureCommand = 856;

// Messages of the menu and the forms.
inline constexpr int16_t kMsgFeatureMenuTitle = 1405;
inline constexpr int16_t kMsgFeatureBreakOutInside = 1406;
inline constexpr int16_t kMsgFeatureBreakOutOutside = 1407;
inline constexpr int16_t kMsgFeaturePocket = 1408;
inline constexpr int16_t kMsgFeatureSupportPoints = 1958;
inline constexpr int16_t kMsgFeatureDrilling = 1397;
inline constexpr int16_t kMsgFeatureHelix = 1432;
inline constexpr int16_t kMsgFeatureSpiral = 1399;
inline constexpr int16_t kMsgFeatureCountersink = 1403;
inline constexpr int16_t kMsgFeatureNone = 1409;
inline constexpr int16_t kMsgFeatureParameters = 1456;
inline constexpr int16_t kMsgFeatureFirstInfo = 2205;
inline constexpr int16_t kMsgFeatureLastInfo = 2209;
inline constexpr int16_t kMsgFeatureHoleDiameter = 1424;
inline constexpr int16_t kMsgFeatureSecondValue = 1427;
inline constexpr int16_t kMsgFeatureFirstValue = 1428;
inline constexpr int16_t kMsgFeatureSinkDiameter = 1429;
inline constexpr int16_t kMsgFeatureSinkAngle = 1430;
inline constexpr int16_t kMsgFeatureSingleRecord = 1404;
inline constexpr int16_t kMsgFeatureSinkCorrected = 1558;

// Drilling kinds of WriteDrillingFeature.
inline constexpr int16_t kDrillPlain = 1;
inline constexpr int16_t kDrillSpiral = 2;
inline constexpr int16_t kDrillCountersink = 3;
inline constexpr int16_t kDrillHelix = 4;

// Menu item colour codes: set, not set, not applicable.
inline constexpr uint8_t kFeatureStateSet = 1;
inline constexpr uint8_t kFeatureStateUnset = 2;
inline constexpr uint8_t kFeatureStateNotApplicable = 3;

// Command 856 on the active objects; without any the object selection starts instead.
void RunMachiningFeatureDialog();

// The menu's item states (items 1 .. 9) for the kinds of the objects (kObjects... bits),
// their tag or property number and the property record.
void MachiningFeatureStates(int kinds, int32_t number, const TPropertyRecord& record, uint8_t states[9]);

// The drilling form of the kind on the active objects: they become point objects at the
// centres of their boxes carrying the kind's data line; a cancel changes nothing. The
// objects go back into the current layer either way.
void WriteDrillingFeature(int16_t kind);
// A "TASCHE" line on every object; the objects must be closed contours only (1395).
void WritePocketFeature();

// True when the record is a "SPIRBO" line whose third value equals the variant.
bool IsHelicalDrillingKind(int16_t variant, const TPropertyRecord& record);

// number: the property number of the first point object (a contour start followed directly
// by one point at its X and Y) whose start tag refers to a property, else -1. Returns
// whether the file holds more than one record.
bool FindPointObjectProperty(const std::string& fileName, int32_t& number);

// Replaces every object of the file by a point object (a contour start and a point, Z 0) at
// the centre of the bounding box of its points; objects without points are dropped.
void ContoursToCentrePoints(const std::string& fileName);

// The value texts of the data lines.
std::string DrillingValueText(float radius);
std::string HelicalDrillingValueText(float radius, float second, int16_t variant);
std::string CountersinkValueText(float first, float sinkRadius, float halfAngle, float radius);

}  // namespace zevo
