// The pass dialogs of relief machining: the three-pass dialog of the full run and the
// single-pass dialog of the first-pass-only and last-pass-only runs, with the two picture
// menus of the strategy letters and the direction menu.
//
// The dialogs edit a copy of the pass records of section 25 (TReliefPassRecord,
// core/ProjectionSections.h) and the pass tools; the run writes the records back after OK.
// Each pass column has eight rows:
//   1 tool number (-1 ... 199; "/" or Delete: -1, the pass is off; F2 or the middle button:
//     the tool table)           2 the tool picture (the cursor passes over it)
//   3 strategy letter (menu)    4 direction letter (menu: 'A' from outside in, 'I' inside out)
//   5 stepover percent 1 ... 2000   6 outline percent 0 ... 999   7 level count 1 ... 99
//   8 the "Parameter" button (the machining settings form)
// Exit codes of the fields: 2 and 5 next row (after row 7 row 1 of the next pass), 4 the
// previous row (before row 1 row 6 of the previous pass), 6 and 7 the next and previous
// pass in the same row, 3 cancel, 8 accept. A right button press cancels.
//
// Strategy letters the dialogs offer: with boundary contours the clearing family
// "AaZzDEFGQqU", without them the line family "RKLBYMNOPTC" (see NormalisePassLetter).
// When a dialog opens, every record it shows gets CorrectionMode 2, a direction other than
// 'A' becomes 'I', and a tool number beyond the table (above 199) becomes -1: the pass is
// off, and the tool table is never read outside 0 ... 199.
//
// Messages: 685 an invalid pass combination on OK; the dialog stays open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ProjectionSections.h"
#include "core/ReliefHeader.h"
#include "core/ToolRecord.h"

namespace zevo {

inline constexpr int16_t kMsgPassDialogTitle = 682;
inline constexpr int16_t kMsgInvalidPassCombination = 685;
inline constexpr int16_t kMsgPassDialogCaption = 686;
inline constexpr int16_t kMsgFirstPassName = 688;   // 689 the second, 690 the finishing pass
inline constexpr int16_t kMsgFirstPassTitle = 3796;  // the first-pass-only run
inline constexpr int16_t kMsgLastPassTitle = 3795;   // the last-pass-only run

inline constexpr char kClearingLetters[] = "AaZzDEFGQqU";
inline constexpr char kLineLetters[] = "RKLBYMNOPTC";

// Pass kinds of the single-pass dialog.
inline constexpr uint8_t kFirstPassKind = 0;
inline constexpr uint8_t kLastPassKind = 1;

// ---- Letters and derived values (no drawing) ------------------------------------------------

// The letter fix-up of a dialog that opens. With contours the line letters C, H, I, J, K,
// L, M, N, O, P, R, T, V, W and X become 'A'; without them 'A', 'D', 'Z', 'a' and 'z' become
// 'R'. Then a letter outside the offered family becomes 'A' (contours) or 'B' (none).
void NormalisePassLetter(bool contoursPresent, uint8_t& letter);

// The message of a strategy letter's name (0 for a letter without one): 'R' is 3772 in
// the finishing pass and 3773 in the others; 'H' and 'V' count as 'B'.
int16_t StrategyNameMessage(uint8_t letter, bool finishing);
// The message of a direction letter's name: 3770 for 'A', else 3771.
int16_t DirectionNameMessage(uint8_t letter);

// True when the pass is on: its tool index names a tool of the table (0 ... 199).
bool IsPassOn(const TReliefPassRecord& pass);

// The tool size FrS + FrK of tool index n of the table; 0 outside 0 ... 199 or the table.
float PassToolSize(const std::vector<TToolRecord>& table, int16_t n);

// The values of the box below the pass columns.
struct TPassDerivedValues {
    float LevelDepth = 0;    // (MaxRaw - MinRaw) x ZStep / LevelCount
    float ToolSize = 0;      // FrS + FrK of the pass tool
    float LevelPercent = 0;  // level depth in percent of the tool size; 0 for no size
    float StepoverMm = 0;    // StepoverPercent x tool size / 100
};
TPassDerivedValues ComputePassDerivedValues(const TReliefPassRecord& pass, const std::vector<TToolRecord>& table,
                                            const TReliefHeader& header);

// The check on OK of the three-pass dialog: only the first pass (size above 0), only the
// finishing pass (size above 0), first and finishing pass (finishing not larger), or all
// three with sizes not growing from pass to pass. Sizes are FrS + FrK of the pass tools.
bool IsPassCombinationValid(const TReliefPasses& passes, const std::vector<TToolRecord>& table);

// True for a strategy letter whose direction is used (the direction field is active).
bool PassDirectionActive(uint8_t letter, bool finishing);
// True when the outline percentage is used (the outline field is active).
bool PassOutlineActive(const TReliefPassRecord& pass, bool contoursPresent);

// ---- Menus ----------------------------------------------------------------------------------------

// The strategy menu at (x, y): the clearing menu with contours, else the line menu.
// exitCode becomes 2 after a choice and stays otherwise; a cancel keeps the letter.
void ChooseReliefStrategy(int16_t x, int16_t y, uint8_t& letter, uint8_t& exitCode, bool finishing,
                          bool contoursPresent, TReliefPassRecord& record);
// The line-family picture menu (11 items); the angle letters edit the record's Angle and
// 'T' its CornerRadius at the menu position. The menu opens at (x, y).
void ChooseLineStrategy(bool finishing, uint8_t& letter, TReliefPassRecord& record, int16_t x = 0, int16_t y = 0);
// The clearing-family picture menu (11 items).
void ChooseClearingStrategy(uint8_t& letter, TReliefPassRecord& record, int16_t x = 0, int16_t y = 0);
// The direction menu: 'A' (message 1841) or 'I' (1842); a cancel keeps the letter.
void ChooseReliefDirection(int16_t x, int16_t y, uint8_t& letter);

// ---- The dialogs ---------------------------------------------------------------------------------

// The three-pass dialog on the section copy and the three pass tools (filled from the
// table for each pass that is on when the dialog ends). exitCode: 8 accepted, 3 cancelled
// (CalcErrorCode := 1). Runs inside the frame routine (relief raster panel, repaints).
void RunReliefPassDialog(TReliefPasses& passes, TToolRecord tools[3], bool contoursPresent, uint8_t& exitCode);

// The single-pass dialog on the working pass record; passes is the section copy whose
// flag bytes the settings form changes. passKind: kFirstPassKind or kLastPassKind (the
// strategy menu then treats the pass as the finishing pass).
void RunSinglePassDialog(TReliefPasses& passes, TReliefPassRecord& pass, TToolRecord& tool, uint8_t& exitCode,
                         uint16_t helpCode, const std::string& title, uint8_t passKind, bool contoursPresent);

}  // namespace zevo
