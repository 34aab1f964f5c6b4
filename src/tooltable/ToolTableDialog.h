// The tool table dialog: five tools of a tool array as a list, the fields of the current
// tool in an editor below it and the cutting profile of the current tool beside the
// editor. It serves the tool table of the parameter store (command 944 and the tool field
// of every parameter form) and any other array of tools, such as the tools read from the
// tool headers of a path file. A smaller panel offers twenty tool templates.
//
// Click areas 0 ... 29: 0 OK, 1 Abbruch, 2 ... 6 the list rows, 7 / 8 one tool back / on,
// 9 ... 20 the editor rows of the fields 9 ... 20, 21 ... 23 the extra rows (modes 2 and 3),
// 24 / 25 five tools back / on, 26 the templates, 27 help, 28 load a tool library, 29 save
// the array as a tool library (27 ... 29 only when editable).
//
// Modes: 0 (and any value above 3) the base fields; 1 also the five extra values and their
// flags; 2 also STi, BrZ and Sof; 3 also STi and PlungeAngle. Bit 7 starts on field 14
// (FEt) instead of field 9 (Name).
#pragma once

#include <cstdint>

#include "core/ShortString.h"
#include "core/ToolRecord.h"

namespace zevo {

inline constexpr int16_t kLastToolIndex = kToolCount - 1;  // 199
inline constexpr uint8_t kToolDialogStartOnDepth = 0x80;

// The dialog on tools[0 .. lastIndex] (edited in place; the array holds at least
// lastIndex + 1 records). index: the current tool on entry (clamped to 0 ... 199 and to
// the last index), the chosen tool on exit; Cancel puts back its entry value. True when
// the dialog ended with OK (or F1).
bool RunToolTableDialog(int16_t title, TToolRecord* tools, int16_t& index, int16_t lastIndex, uint8_t mode,
                        bool editable);
// The dialog on a copy of the whole tool table (title 540, editable); OK writes the copy
// back and gives the chosen number, Cancel changes nothing. Then the window title is
// brought up to date and the routine waits until no mouse button is held.
bool ChooseTool(int16_t& toolNumber, int16_t lastIndex, uint8_t mode);
// ChooseTool on all 200 tools from the given number; the choice itself is dropped.
void EditToolTable(uint8_t toolNumber, uint8_t mode);
// The dialog on a given array, not editable.
bool ChooseToolFromList(int16_t title, TToolRecord* tools, int16_t& index, int16_t lastIndex, uint8_t mode);
// The template panel at (x, y): a click on a template copies it over the tool; Abbruch,
// Esc or the right button leave the tool as it was. True when a template was taken.
bool ChooseToolTemplate(int16_t x, int16_t y, TToolRecord& tool);
// Template n (0 ... 19, four rows of five) as the panel shows it.
void MakeToolTemplate(int n, TToolRecord& tool);

// The moves by five tools: back from an index below 5 to 0, otherwise to the multiple of
// five below (five less from a multiple of five); on to the next multiple of five while
// that stays below the last index by more than four, else to the last index.
int16_t FiveToolsBack(int16_t index);
int16_t FiveToolsOn(int16_t index, int16_t lastIndex);

// One list row: index (3 places), six blanks, name (15), FrS (5, two decimals up to 9.99,
// one up to 99.9, 99.9 above), FWi, FrK, FEt, Off, VXY, EVZ, Spd in thousands, StZ, WSt.
std::string ToolListRowText(const TToolRecord& tool, int16_t index);

// The callback of the parameter forms' tool field: ChooseTool on ToolHookToolNumber with
// last index 199 and mode ToolHookMode, the chosen number back into ToolHookToolNumber.
void EditCurrentToolCallback();

}  // namespace zevo
