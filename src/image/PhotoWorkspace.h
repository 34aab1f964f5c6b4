// The photo-engraving workspace: the command loop in which a photo, held as the relief
// working file, is turned into engraving paths in the work layers "WLayer0.TMP" ...
// "WLayer15.TMP", shown, simulated on the relief, output or moved into the drawing.
// Entered with codes 1754 and 9923 (side menu block 23); the photo jobs use its set-up and
// clean-up (BeginPhotoSession / EndPhotoSession).
//
// States: the loop runs while CommandCode is below 9998; 9998 ends the workspace and 9999
// ends it and then the program. Each round reports a pending CalcErrorCode before clearing
// it. Last result: 0 none, 1 raster dots, 2 dithering or dither picture, 3 lines or slices.
// The simulation of results (modes 1 and 2) calls the milling simulation.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/CommandTable.h"
#include "core/Hook.h"

namespace zevo {

// "No picture file chosen."
inline constexpr int16_t kMsgNoPictureName = 2357;
// "The picture has an unusable size."
inline constexpr int16_t kMsgUnusablePicture = 2359;
inline constexpr uint16_t kReliefPaletteNormal = 1006;
inline constexpr uint16_t kReliefPaletteInverse = 1007;

// Commands of the shell the loop runs (filled by the shell's hook registration).
extern Hook<void()> EditGeneralOptionsHook;
extern Hook<void()> RunProgramMenuCommandHook;

// The step pages share the navigators' step number (0-4, kept between calls) and set the
// navigator-active flag with job kind 0; both live with the navigators. Without them
// (an empty hook) the pages keep their own step in PhotoPageStep.
extern Hook<uint8_t*()> NavigatorStepCellHook;
extern Hook<void()> MarkNavigatorPageHook;
extern uint8_t PhotoPageStep;
void ResetPhotoWorkspace();

// The saved state of a photo session (workspace or job).
struct TPhotoSession {
    uint8_t DisplayOption = 0;  // byte 6 of section 58
    int16_t PaletteCode = 0;    // the word at byte 50 of section 3
};
// The entry common to the workspace and the jobs: relief Z relative, display option 1,
// work layers deleted, CalcErrorCode 0, WorkspaceMode 6, an empty relief working file
// when none exists, palette 1006 and the plate redrawn.
void BeginPhotoSession(TPhotoSession& session);
// Palette code and (restoreDisplay) the display option back; ViewMode 2, WorkspaceMode 0.
void EndPhotoSession(const TPhotoSession& session, bool restoreDisplay);

void SetReliefPaletteCode(uint16_t code);
// Mode 0 redraws the plate; 1 and 2 simulate WLayer0.TMP into the relief with the palette.
void ShowPhotoResult(uint16_t mode, uint16_t paletteCode, float z);
// Code 1703: the stored picture loaded, sized and engraved as raster dots and output.
bool LoadPhotoAndEngrave();
void EditPhotoLoadOptions();
void RunPhotoResultMenu();
uint16_t RunRasterCutSteps();
uint16_t RunHatchSteps();
void RunPhotoMethodMenu(float& z, uint16_t& lastResult);
// The workspace loop, and one command of it: the routine of the code's row in its command
// table (noted in the routine trace as TCommandLoop::Photo); codes in no row do nothing.
void RunPhotoWorkspace(uint8_t startPages);
void RunPhotoWorkspaceCommand(uint16_t code);
// The workspace's command table (core/CommandTable.h), for the menu check and the crawl.
std::span<const CommandRow> PhotoCommandTable();

}  // namespace zevo
