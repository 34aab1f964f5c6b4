// Parameter pages of the machine record (section 22): general parameters, end position
// and axis letters. Each page is one parameter form whose rows depend on the machine type
// (see machine/MachineForms.h for the conventions of scaled lengths and yes/no rows).
#pragma once

#include <cstdint>
#include <string>

#include "core/MachineSections.h"

namespace zevo {

struct TPathRunContext;

// Message numbers of the pages.
inline constexpr int16_t kMsgMachineParametersPage = 868;
inline constexpr int16_t kMsgEndPositionPage = 884;
inline constexpr int16_t kMsgAxisLettersPage = 721;
inline constexpr int16_t kMsgTravelAndStepsPage = 877;
inline constexpr int16_t kMsgStepPresetTitle = 2523;
inline constexpr int16_t kMsgSerialPage = 891;

// The rows of a page shown for a machine type (row numbers from 1), one bit per row.
uint32_t MachineParameterRows(uint8_t machineType);
uint32_t EndPositionRows(uint8_t machineType);
// The number of axis-letter fields of a type (2, 3 or 4).
int AxisLetterCount(uint8_t machineType);

// Page 1. Changing MachineSetupDone to 0 on an accepted form also sets ToolLengthMode 3,
// every station length 0 and ToolChanger 'N'. Section 22 is written when the form was
// neither cancelled nor left unchanged.
void EditMachineParameters(TMachineRecord& machine);
// Page 2: travels, steps and the travel check. F2 on a step row puts in the preset of
// StepPresetForType and shows the page again; F2 elsewhere ends it. The record is
// written first; at the end it is written again when the page was neither cancelled nor
// left unchanged (a preset counts as a change), otherwise read back from the store.
void EditTravelAndSteps(TMachineRecord& machine);
uint32_t TravelAndStepRows(uint8_t machineType);
// The step preset (mm per motor step) of the machine type for a step of `value`: 0.01 for
// types 0, 8, 9 and 10, 0.001 for vhf, a choice of spindle and motor for LANG MCG and
// Kuhlmann; the value itself for the other types and when the choice is cancelled.
float StepPresetForType(uint8_t machineType, float value);
float ChooseMcgStepPreset(float value);
float ChooseKuhlmannStepPreset(float value);

// The fixed serial values of the machine type written into the record (baud kept for
// types 2, 4 and 7; nothing for types 1 and 3).
void ApplySerialDefaults(TMachineRecord& machine);
// Page 5 (types 0, 2 and 4 ... 10): ApplySerialDefaults, then the type's port form; for
// type 0 the form is repeated until the parity is E, N or O. Section 22 is written when
// the form was neither cancelled nor left unchanged.
void EditSerialSettings(TMachineRecord& machine);

// Page 3. EndX ... EndA hidden for the type are set to 0; a position row left with F2
// asks for the end position on the machine (types 0, 2, 5, 6, 7), which is then
// written whatever the form's result.
void EditEndPosition(TMachineRecord& machine, TPathRunContext* context);

// "+X" gives 'X', "-X" gives 'x' (the same for Y, Z and A, the second character in any
// case); anything else gives ' ' and clears valid.
char ParseAxisLetter(const std::string& entry, bool& valid);
// The letters of the first count axes as a set: with two axes neither may be Z or A, with
// three none may be A, and no two may be the same letter (compared without case).
bool AxisLettersValid(const uint8_t* letters, int count);
// Page 4: one "+X" / "-X" field per axis of the type, repeated until the entries are
// valid or the form is cancelled.
void EditAxisLetters(TMachineRecord& machine);

}  // namespace zevo
