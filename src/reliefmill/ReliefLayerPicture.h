// Relief code 1760 (also a step of the relief navigator): roughing paths that clear the
// relief in horizontal Z levels, written to "PLayer0.TMP" behind the tool records of the
// chosen tool.
//
// The tool's tip radius grows by the allowance share t (LevelAllowanceShare); the relief
// is reduced to "RELAR1.TMR" (cell size LayerPictureCellSize), backed up as "RELAR1.BAK"
// and offset by the tool shape back into "RELAR1.TMR" with SnR and FrS widened by one
// reduced cell. With the widen answer J the offset relief gets a margin of the tool's
// cutting width on every side (the relief box grows by it). BuildReliefLayerClearing
// (reliefmill/ReliefLayerRoutines.h) then clears the levels into "PLayer0.TMP".
//
// Settings: the first pass record of section 25 (tool, stepover, level count, widen
// answer byte 12, option byte 13, clearing angle, option byte 22 (J offset rings, N hatch
// lines), allowance byte 23; the correction mode is set to 2) and in section 0 the entry
// angle (byte 67) and the resolution choice (byte 79).
//
// Errors: message 3178 without a relief, the warning of CheckReliefBelowZero, 508 for a
// tool that cannot cut, 28 or 58 when the offset fails; the path work files of layer 0 on
// are deleted before the offset, so a failed offset leaves no "PLayer0.TMP".
#pragma once

#include <cstdint>

namespace zevo {

struct TReliefPassRecord;
struct TReliefHeader;

inline constexpr int16_t kReliefLayerPictureCommand = 1760;
inline constexpr int16_t kMsgLayerPictureTitle = 1792;
inline constexpr int16_t kMsgLayerStepover = 1795;
inline constexpr int16_t kMsgLayerWiden = 2612;
inline constexpr int16_t kMsgLayerAngle = 1796;
inline constexpr int16_t kMsgLayerOption13 = 2613;
inline constexpr int16_t kMsgLayerOption22 = 1797;
inline constexpr int16_t kMsgLayerAllowance = 1798;
inline constexpr int16_t kMsgLayerParameters = 1456;
inline constexpr int16_t kMsgLayerParameterForm = 2373;
inline constexpr int16_t kMsgLayerEntryAngle = 1881;
inline constexpr int16_t kMsgLayerResolution = 3093;
inline constexpr int16_t kMsgLayerStepoverWidth = 210;

// The share t of the allowance a added to the tip radius: a up to 0.2, above it
// 0.2 + (a - 0.2) / 4.
float LevelAllowanceShare(float allowance);
// The reduction cell size of 1760: (FrS + FrK) x stepover / 100 divided by 32, 16, 10, 6
// for the choices 2 .. 5 and by 4 for any other; 0 (no reduction) for choice 1.
float LayerPictureCellSize(int16_t choice, float frs, float frk, float stepover);

// Relief code 1760.
void RunReliefLayerPicture();
// The dialog of 1760 on the pass record; true when accepted with a usable tool.
bool RunLayerPictureDialog(TReliefPassRecord& pass, const TReliefHeader& header);
// Clears the dialog-state pointer (the unit's initialisation does the same).
void ResetLayerPicture();
void InitLayerPictureUnit();
void FinalizeLayerPictureUnit();

}  // namespace zevo
