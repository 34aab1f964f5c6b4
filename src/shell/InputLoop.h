// The input loop: WaitForCommand is the one place where the main window turns user input
// into a command code. Every command loop (the main loop and each workspace loop) calls it
// once per pass and then switches on CommandCode.
//
// It returns when a command was chosen (CommandReady 1), when the view changed under the
// waiting caller (ViewEvent 1, CommandCode 0), or after a zoom by "+" or "-" (ViewEvent 2,
// CommandReady 0, CommandCode unchanged). Meanwhile it polls keys and mouse, follows the
// pointer over the menu bar, side menu, icon panel, graphic-window buttons, layer column,
// rulers and graphic area, and runs a few keyboard shortcuts itself (clipboard, take the
// whole layer, delete the selection, save, zoom).
//
// Ways to a code: a hot key is a simulated click on its side-menu item (or, with Alt, its
// menu-bar entry); a left click in the graphic area runs the code CommandCode holds (the
// default command 41, or a repeatable command); the middle button gives the middle-click
// variant of a side-menu or icon-panel code; a close request of the desktop gives 9999.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ScreenPixels.h"
#include "ui/ViewTransform.h"

namespace zevo {

// Test seams of the wait: the help topic of a code (ShowHelpForCode), the menu bar's
// click (HandleMenuBar) and the x of a menu-bar hot key (MenuBarHotKeyX).
extern TestSeam<void(uint16_t& code, bool show)> ShowHelpForCodeTestSeam;
extern TestSeam<void()> HandleMenuBarTestSeam;
extern TestSeam<int16_t(uint8_t key)> MenuBarHotKeyXTestSeam;

// ---- Module state -------------------------------------------------------------------------

// Bit 0: the command just run can be repeated by a click in the graphic area; bit 1: the
// left button is held for a repeat.
extern uint8_t CommandRepeatFlags;
// The side menu and icon panel are redrawn at the next wait.
extern uint8_t MenuRepaintPending;
// True while WaitForCommand itself waits for input (not while it runs a shortcut).
extern bool AwaitingCommand;
// True from the start to the end of WaitForCommand: a repaint of the window in that time
// leaves the pending command (CommandCode) as it is.
extern bool CommandWaitOpen;
// The cursor shape a command asked for (low seven bits; 4 the arrow).
extern uint8_t CursorShapeWanted;
// The shape the software cursor last applied (0: set anew at the next drawing).
extern uint8_t& CursorShapeShown;
// Screen settings byte 105: 0 or 2 each pass first sleeps until the next window message;
// any other value polls (PollWithoutWaiting: a moment's pause when nothing is pending, and
// scripted steps handed over as by the wait).
extern uint8_t& IdlePolling;

// ---- The wait ---------------------------------------------------------------------------------

// Waits for a command: results in CommandCode and CommandReady (see above).
void WaitForCommand();

// ---- Pieces shared with the command loops ------------------------------------------------------

// With the middle button (MouseButtons 1): 38 -> 39, 618 -> 627, 3187 -> 3188, 8992 -> 8993,
// 9927 -> 3191; other codes stay.
void MapMiddleClickCommand();
uint16_t MiddleClickVariant(uint16_t code);
// True for the codes a click in the graphic area runs again: 69, 84, 93 ... 101,
// 105 ... 107, 114, 116 ... 121, 611, 613 ... 618, 633 ... 635, 651 ... 653, 1112, 1115.
bool IsRepeatableCommand();
bool IsRepeatableCode(uint16_t code);
// Between two waits: while bit 0 is set, bit 1 follows the left button and nothing else
// happens as long as the pointer stays in the graphic area; otherwise the buttons are
// waited for and bit 1 is cleared.
void UpdateCommandRepeatFlags();
// Button 5 of the graphics toolbar drawn released; DisplayFlags bit 0x20 cleared.
void ReleaseStartPointButton();
// The pointer in the rectangle, borders included (the visible flag is not looked at): the
// real mouse position while the grid is shown and the cursor is not the arrow, else
// CursorX, CursorY.
bool IsPointerInRect(const TScreenRect& rect);
// Takes CursorShapeWanted when the shape in use does not fit it.
void ApplyWantedCursorShape();
// Redraws the graphics-toolbar buttons marked pressed in their released look.
void ReleaseGraphicWindowButtons();
// The arrow cursor while the pointer is inside the window.
void UseArrowInsideWindow();
// The pointer on the layer-kind switch of the menu bar.
bool IsPointerOnLayerKindSwitch();
// The command log: the line of the chosen code in the event log.
void LogChosenCommand();
void WriteCommandLogLine(uint16_t code, const std::string& text);
// The caption the command log gives a code (the fixed texts, else the menu text file read
// from its start up to the first line whose code columns are not a number).
std::string CommandLogText(uint16_t code);
// Redraws the side menu and icon panel when MenuRepaintPending is set.
void RepaintMenusIfPending();
// Simulates a left click on the side-menu item (or, for Alt keys, the menu-bar entry)
// whose hot key is the key; nothing when none has it.
void HandleHotKey(uint8_t key);

void ResetInputLoop();

}  // namespace zevo
