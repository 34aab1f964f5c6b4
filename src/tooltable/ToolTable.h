// The tool table: parameter-store section 15, 200 tool records, tool n at byte n x 140.
// Layer n is cut with tool n. Every routine works on a fresh copy of the whole section
// and writes it back only when it changed something; nothing is kept between calls. The
// plain reads and writes of the table (GetToolRecord, StoreToolRecord, DefaultToolRecord,
// ResetFirstFiftyTools) are in core/ToolRecord.h, which every folder may use.
#pragma once

#include <cstdint>
#include <string>

#include "core/ToolRecord.h"

namespace zevo {

// The radius the current tool (tool CurrentLayer) cuts with at its depth.
float GetCurrentToolEffectiveRadius();


// ---- Reading, storing and recognising tools -------------------------------------

// True when the record equals a default record in Name (empty), FEt, Off, FrS, FWi,
// FrK, SnR, VXY, EVZ, Spd, StZ, WSt, STi, BrZ and Sof; the pen, the version, the
// extra and source fields are not looked at.
bool IsDefaultToolRecord(const TToolRecord& tool);
// True when one of tools 0..n of the table is not a default record.
bool AnyToolDefined(int16_t n);
// True when the record is implausible: a name longer than 40, FEt, Off, FrS, FrK,
// SnR, VXY or EVZ outside 0..1000, FWi outside 0..90, Spd outside 0..500,000, WSt
// above 10,000. A value that is not a number fails its test.
bool IsToolRecordOutOfRange(const TToolRecord& tool);
// CheckToolFields (tool, flags) and, for the first missing group, one warning box
// (message 1031, 1032, 1033 or 1034). True when nothing is missing.
bool ValidateToolRecord(const TToolRecord& tool, uint8_t flags);
// True when tool CurrentLayer has WSt <> 0, FEt > 0, and FrS > 0.005 or FrK > 0.005.
bool IsCurrentToolUsable();
// Raises a record below version 53: PlungeAngle, the word at byte 128 and byte 107
// become 0, the version 53. Records of version 53 and above stay as they are.
void UpgradeToolRecord(TToolRecord& tool);

// ---- Pen colours, laser tools, icons ---------------------------------------------

// The 0x00BBGGRR value a tool header stores for a colour number: 1 and 29 0x800000,
// 2/16/30 0x008000, ... 15 white, 0 and every number above 31 black.
uint32_t PenToRgb(uint16_t colour);
// The tool of laser and cutting output for a line width on a layer: the default record
// of the slot, name "Laser", FEt 0, FrS = SnR = width / 2, VXY, EVZ and WSt 1.
void MakeLaserToolRecord(TToolRecord& tool, int16_t layer, float width);
// The 16 x 16 icon of a source kind (only the low byte counts), "leer" for codes
// without one.
std::string GetToolSourceIconName(uint16_t kind);

// ---- Texts -------------------------------------------------------------------------

// The one-line description "T<WSt> FrS=... [FrK=...] FWi=... SnR=... FEt=...  <name>",
// at most 255 characters. Trailing blanks are removed from the record's name first.
std::string DescribeTool(TToolRecord& tool);
// A value as text. decimals < width: fixed notation right-aligned in width places
// (width 8 cut to 8 characters), at most 20 characters. Otherwise 10 places and then
// the leading blanks removed; with width < decimals = 3 the trailing zeros of the
// fraction go too (1 for 1.0, 0.5, 0.25).
std::string FormatToolValue(int width, int decimals, double value);
// n taken as a signed 16-bit number, in decimal.
std::string FormatToolNumber(uint16_t n);

}  // namespace zevo
