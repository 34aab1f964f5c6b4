// The multi-pass tool table: up to ten tools, from the finest to the coarsest, each with
// its offset method, that the contour-clearing workspace cuts pass by pass, and the
// clearing settings of the last pass. The set-up is parameter-store section 17
// (TMultiPassSettings, core/ToolRecord.h); the table hands the clearing a pass list of ten
// TToolPass rows.
//
// Letters: offset methods "2", "3", "A", "E"; clearing methods "Z", "Y", "C", "D", "B",
// "K"; radius rule "G" (each tool's FrS) or "S" (its effective radius, GetToolCutWidth);
// offset direction "E" or "V".
//
// A row's tool number is -1 (no tool) or 0 ... 199; any other number, from the store or
// from a file, counts as no tool and is never used as an index (SanitiseMultiPassSettings).
//
// The dialog (RunMultiPassToolTable) numbers its fields 1 ... 40: 1 + 3 r the tool number
// and 2 + 3 r the method of row r (0 ... 9), 31 clearing method, 32 width, 33 radius rule,
// 34 direction, 35 choose the current row's tool in the tool table, 36 the offset-correction
// parameters, 37 angle, 38 the tool set menu, 39 the offset-method file menu, 40 tip offset.
// Keys: Enter and Down go on (1 ... 29 in order, 29 to 31, 31 to 37, 37 to 32, 32 to 33,
// 33 to 34, 34 to 40), Up goes back the same way, Page Down and Page Up move between the
// rows' tool numbers, F1 or a click on "OK" checks and accepts, Esc or "Abbruch" cancels.
// In the tool number field Left and Right lower and raise the number, Del clears it and
// F2 (or the middle button) opens the tool table on it.
//
// Messages of the check on OK (CheckMultiPassTable): 510 missing first tool, 511 the
// radius question, 1553 method E, 1554 method A, 3126 + 3127 tip offset, 3128 a radius cut
// back to SnR.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ToolRecord.h"

namespace zevo {

#pragma pack(push, 1)
// One row of the pass list (29 bytes); an unused row is -1, zeros and "3".
struct TToolPass {
    int16_t Tool;
    uint16_t Pen;
    float FEt, Off, FrS, FWi, FrK;
    float Radius;    // the radius of the pass by the radius rule
    uint8_t Method;  // offset method code
};
#pragma pack(pop)
static_assert(sizeof(TToolPass) == 29);
static_assert(offsetof(TToolPass, Pen) == 2 && offsetof(TToolPass, FEt) == 4 && offsetof(TToolPass, FrK) == 20);
static_assert(offsetof(TToolPass, Radius) == 24 && offsetof(TToolPass, Method) == 28);

inline constexpr int kPassRows = 10;
using TToolPassList = TToolPass[kPassRows];

// Results of the check on OK.
enum class MultiPassCheck { Fine, MissingFirstTool, RadiusOrder, MethodE, MethodA, TipOffset };

// The first and last tools of the tool sets (sets of ten from 50 to 199).
inline constexpr int16_t kFirstToolSet = 50;
inline constexpr int16_t kLastToolSet = 190;

// The settings as the dialog may show them, whether from the store or from a file: rows
// naming no tool of the table (outside -1 ... 199) become rows without a tool (-1); a
// distance, angle, width or tip offset that is not a number becomes 0, and the angle,
// width and tip offset are held to -360 ... 360, 0 ... 100 and at most 10.
void SanitiseMultiPassSettings(TMultiPassSettings& settings);

// The check on OK over the rows and the given tool table (200 records): fills the pass
// list, clears RadiusClamped of the tools it looked at, sets clamped when a radius by rule
// "S" was cut back to SnR, and corrects a tip offset below minus the first tool's FrS.
// Shows nothing.
MultiPassCheck CheckMultiPassTable(TMultiPassSettings& settings, std::vector<TToolRecord>& tools,
                                   TToolPassList& passes, bool& clamped);

// The caption of a clearing method letter (18 characters; empty for an unknown letter).
void GetClearingMethodCaption(uint8_t letter, std::string& text);

// Refills the rows from tool set `first` (50 ... 190) of the table: every row no tool, then
// the set's tools with WSt <> 0 in order, methods as they were; with none, the first row
// gets tool `first`.
void RefillRowsFromToolSet(TMultiPassSettings& settings, const std::vector<TToolRecord>& tools, int16_t first);
// The current tool set: the first row's tool rounded down to a multiple of ten, at least 50.
int16_t CurrentToolSet(const TMultiPassSettings& settings);

// The dialog. Reads section 17 and the tool table, runs the dialog, writes section 17 back
// unless cancelled and gives the pass list, the clearing angle in radians, the distance,
// the width and the tip offset of the settings and their three letters. With restricted
// set, methods "3" and "A" become "2" on entry and only "2" and "E" are offered. False
// when cancelled.
bool RunMultiPassToolTable(TToolPassList& passes, float& angle, float& distance, float& width, float& tipOffset,
                           uint8_t& method, uint8_t& radiusRule, uint8_t& direction, bool restricted);

}  // namespace zevo
