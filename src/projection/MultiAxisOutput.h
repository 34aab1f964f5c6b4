// Multi-axis output of the tilted relief paths (code 8850 of the projection workspace, in
// relief-projection mode): the PLayer files with their angle records (op 131, X = tilt A,
// Y = tilt B, from projection/TiltProjection.h) turned into the axis positions of one of
// four machine kinematics, then handed to the project export menu or into a layer.
//
// Kinematics (record.Kinematics): 1 XYZ, the angles dropped; 2 XYZB, the B axis on top of
// a lying machine, turned by the direction b of the B axis in the XY plane; 3 and 4 XYZBC
// of a standing machine, left and right side. Settings in the projection record (angles
// in radians, shown in degrees):
//   Values2808[0]   direction of the B axis (XYZB)
//   Values2808[1]   swivel length L (mm, XYZBC)
//   Values2808[2]   safe height H of travel moves (mm)
//   AngleLimits     upper and lower limit of the B axis, upper and lower limit of the C axis
//   Value2840       side of the standing machine: 1 left, 2 right
// Output angle record: op 131 with X 0, Y the B axis, Z the C axis (XYZB: the fixed
// direction b).
//
// The conversion writes the pivot of the kinematics into the NC parameter block (section
// 14: start and end position, XYZB also the safe height); the output menu puts the block
// back as it was after each output, so that later NC programs keep the user's values.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ProjectionSections.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

inline constexpr int16_t kKinematicsXyz = 1;
inline constexpr int16_t kKinematicsXyzb = 2;
inline constexpr int16_t kKinematicsXyzbcLeft = 3;
inline constexpr int16_t kKinematicsXyzbcRight = 4;

// The description document of the output, shipped in the program folder.
inline constexpr const char* kMultiAxisDocument = "MAchsen.rtf";

// Code 8850: the menu of the kinematics, the two machine forms, the output, the copy
// into a layer and the description; it opens again after each item but the two outputs.
void RunMultiAxisOutput(TProjectionRecord& record);
// Runs the menu of RunMultiAxisOutput; tests set the choice instead.
extern TestSeam<void(TChoiceMenu& menu)> MultiAxisMenuTestSeam;

// Converts the path file source into target by the kinematics of the record (13-byte
// records; target rewritten). XYZBC: a warning when a travel move may reach the cutting
// points (the output still goes on).
void ConvertToMultiAxis(const std::string& source, const std::string& target, const TProjectionRecord& record);

// The forms of the lying (XYZB) and the standing (XYZBC) machine; cancelled they keep
// the old values, otherwise the values are stored in the record (the standing form also
// the side, 1 left or 2 right). They run through TiltFormTestSeam.
void EditLyingMachine(TProjectionRecord& record);
void EditStandingMachine(int16_t side, TProjectionRecord& record);

// Puts the converted paths ("VekAR1.TMP") into a layer the user chooses, after an undo
// snapshot of it: an empty layer receives them, otherwise a question chooses append or
// replace.
void CopyMultiAxisIntoLayer();

// Opens the description document with the desktop's program, without waiting.
void OpenMultiAxisHelpDoc();

}  // namespace zevo
