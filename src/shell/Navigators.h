// The navigators: guided pages that lead a user through one kind of job step by step (a
// sign, a front panel, a stamp), opened by code 6001, and the pair EnterNavigatorStep /
// LeaveNavigatorStep that saves and restores the menu and view state around a workspace
// (the navigator steps and the dispatcher's workspace commands use it).
//
// A page is a choice menu of the job's steps left in the graphics area beside an
// information panel that explains the current step (a help topic and a picture). Only the
// current step's item is active; choosing it runs the step (the program's ordinary
// commands and workspaces), then the step moves on. Steps that hand control to the main
// menu end the page; NavigatorKind and NavigatorStep stay, so the next 6001 comes back to
// the same page without the start page.
//
// States: NavigatorKind 0 (no page open or left open) -> the start page chooses a kind ->
// the page runs until its menu gives 0: Esc or a side-menu step keeps kind and step, the
// end item resets both; the start page's end item also clears the navigator-active flag
// (bit value 4 of byte 106 of parameter-store section 0), which 6001 sets.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "ui/ChoiceMenus.h"
#include "ui/Panels.h"

namespace zevo {

// Job kinds of NavigatorKind.
inline constexpr uint8_t kNavigatorNone = 0;
inline constexpr uint8_t kNavigatorSign = 1;
inline constexpr uint8_t kNavigatorFrontPanel = 2;
inline constexpr uint8_t kNavigatorStamp = 4;

// The navigator-active flag: bit value 4 of byte 106 of section 0.
inline constexpr uint16_t kNavigatorFlagByte = 106;
inline constexpr uint8_t kNavigatorActiveBit = 4;

// The page pictures in the program folder.
inline constexpr const char* kSignNavigatorPicture = "NavSchild.BMP";
inline constexpr const char* kFrontPanelNavigatorPicture = "NavFront.BMP";
inline constexpr const char* kStampNavigatorPicture = "NavStempel.BMP";

// ---- Module state ---------------------------------------------------------------------

// The job kind whose page is open or was left open (0 none, 1 sign, 2 front panel,
// 4 stamp).
extern uint8_t NavigatorKind;
// The current step of the open page, from 0.
extern uint8_t NavigatorStep;
// What EnterNavigatorStep saved: the toolbar page code (-1: none to put back) and the two
// grid steps.
extern int16_t NavigatorSavedToolbarPage;
extern float NavigatorSavedGridStepX;
extern float NavigatorSavedGridStepY;

void ResetNavigators();

// ---- Around a workspace ---------------------------------------------------------------

// Saves the toolbar page and the grid steps (the grid is off afterwards), puts the active
// objects back, hides the menu bar and toolbar, remembers the side menu block
// (RestoreMenuBlock) and gives the graphics area the whole window without rulers.
void EnterNavigatorStep();
// Toolbar mode 1, grid steps and side menu back, menu bar shown, WorkspaceMode := 0,
// ViewMode := 2, the graphics-area layout applied again; redraw bit 0 set redraws the view,
// otherwise the plate is shown; the saved toolbar page back when it is 0 or more. The
// code the workspace ended with (CommandCode) survives.
void LeaveNavigatorStep(uint8_t redraw);

// ---- The pages ------------------------------------------------------------------------

// 6001 (open = true, kinds = 11: sign, front panel and stamp). Sets the navigator-active
// flag when open; without a kind left open the start page chooses one (bit 1 sign, 2 front
// panel, 8 stamp, then the end item); then the page of NavigatorKind runs.
void ShowNavigatorStart(bool open, uint8_t kinds);
// The three pages; each runs until its menu gives 0.
void RunSignNavigatorPage();
void RunFrontPanelNavigatorPage();
void RunStampNavigatorPage();
// NavigatorStep grows by 1 when choice is below limit and is the current step's item.
void AdvanceNavigatorStep(int16_t choice, int16_t limit);

// Opens the information panel (X 20 to 676, 25 rows, its top 34 pixels above
// HeaderHeight) and fills it: the title, the colour ramp, the help topic's lines from text
// column `column` ("!" colour 12, "&" a 256 x 80 bitmap and 6 lines on, "|" colour 274),
// and the picture file (when named) with its lower right corner 8 pixels inside the
// panel's. The caller closes the panel.
void ShowNavigatorInfo(const std::string& title, int16_t column, int16_t helpTopic, int16_t pictureHeight,
                       int16_t pictureWidth, const std::string& pictureFile, TPopupPanel& panel);

// The navigator-active flag of section 0; SetNavigatorActiveFlag writes the section back
// only when the flag changes.
bool NavigatorActiveFlag();
void SetNavigatorActiveFlag(bool on);

// The menu runs of the start page and the pages; tests put their choices in.
extern TestSeam<void(TChoiceMenu& menu)> RunNavigatorMenuTestSeam;
// The tool-table dialog of the tool step (ChooseTool); tests put their own in.
extern TestSeam<bool(int16_t& tool, int16_t lastIndex, uint8_t mode)> NavigatorToolDialogTestSeam;

}  // namespace zevo
