// The main command loop and the two screen routines every command loop uses: ResetScreen
// (the screen frame built anew) and RepaintView (the repaint handler of the main window
// and command 1).
//
// Each pass of the loop: the pending calculation error is reported, the free disk space
// is checked against the size of the current layer (message 59 while it is not larger),
// the cursor kind and the status line are restored, then WaitForCommand and
// DispatchCommand. The loop ends when CommandCode is 9999 or more after a dispatch.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ViewTransform.h"
#include "core/Hook.h"

namespace zevo {

// Test seam of the start screen (ShowStartScreen): whole-program tests play their
// session from it.
extern TestSeam<void()> ShowStartScreenTestSeam;

// The layer the relief modules work on and its file (initially 15 and "VekArZw.TMP").
extern int16_t ReliefLayerNumber;
extern std::string ReliefLayerFile;

// The free bytes of a drive: GetDiskFree; tests put their own routine here.
extern TestSeam<int64_t(int16_t drive)> MainLoopDiskFreeTestSeam;

// Runs once between the start-up and the shut-down.
void RunMainLoop();
// True (and message 59 shown) when the free bytes are not larger than the current layer
// file (13 bytes a record of LayerRecordCount of CurrentLayer).
bool CheckDiskSpace();

// The frame built anew after a size change, a settings change or a workspace: layout,
// title, toolbar, menu bar and side menu (unless ViewEvent is 255).
void ResetScreen();
// The repaint handler: ResetScreen, then the redraw by ViewMode; CommandCode := 0 and
// ViewEvent := 2 afterwards. With ViewEvent 255 only the frame is rebuilt.
void RepaintView();

void ResetMainLoop();

}  // namespace zevo
