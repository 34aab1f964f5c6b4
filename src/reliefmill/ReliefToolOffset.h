// Relief code 1756: the working relief replaced by its tool-shape offset, the surface the
// tip of the chosen tool follows when the tool shape sweeps over the relief. A form chooses
// the tool (0 ... 199, with the tool table as chooser), the cutter correction mode (2 the
// exact tool shape, 3 the tip) and whether the full-resolution relief is used (J) or a
// reduced copy (N); the three values are the first pass record of section 25 (bytes 0, 2
// and 11), shared with relief machining.
//
// Files: the working relief becomes "RELAR0.BAK" (BackupRelief) and the offset is written
// from it into the working file. A failed offset (ReliefStatus through TakeReliefOpResult:
// message 28 for 1, 58 for 2 and 3) deletes the working file and renames "RELAR0.BAK"
// back, so the working file is byte-identical to what it was.
// Errors: no relief: message 3178. A tool that fails the tool check (flags 30: FrS or FrK,
// VXY, EVZ, tool number) counts as cancelled: nothing changes, section 25 included.
#pragma once

#include <cstdint>

#include "core/Hook.h"
#include "core/ToolRecord.h"
#include "ui/ParamForms.h"

namespace zevo {

inline constexpr int16_t kReliefToolOffsetCommand = 1756;
inline constexpr int16_t kMsgToolOffsetCaption = 681;
inline constexpr int16_t kMsgToolOffsetTool = 682;
inline constexpr int16_t kMsgToolOffsetMode = 683;
inline constexpr int16_t kMsgToolOffsetFullResolution = 673;
inline constexpr uint8_t kToolOffsetCheckFlags = 30;

// The form of the command; tests put their answers in.
extern TestSeam<void(const std::string& caption, TParamForm& form, int16_t count)> ReliefToolOffsetFormTestSeam;
// The offset itself (OffsetReliefForTool); tests make it fail.
extern TestSeam<void(const std::string& source, const std::string& target, float tipRadius, float flankAngle,
                     float ballRadius, float cuttingRadius, int16_t mode, uint8_t reduce)>
    ReliefToolOffsetTestSeam;

// The dialog: in, the values of section 25 (a negative tool shows as 0); out, the chosen
// values and the tool record. 3 cancelled (or an invalid tool), 8 accepted; an accepted
// dialog writes the three values into section 25.
uint8_t RunReliefToolOffsetDialog(int16_t& correctionMode, char& answer, TToolRecord& tool);

void RunReliefToolOffset();

}  // namespace zevo
