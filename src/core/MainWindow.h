// The program's one window: its lifetime, the window procedure and the input queues
// that every waiting routine polls (keys in DOS form, mouse buttons, wheel).
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "platform/Window.h"

namespace zevo {

namespace platform {
struct Dc;
struct Palette;
}  // namespace platform

// ---- Window and drawing context --------------------------------------------

// The window; false before it exists (the platform has one main window).
extern bool MainWindowHandle;
// The context every drawing primitive draws on: the window's backbuffer after
// OpenGraphicsContext, the same context while the repaint handler runs, an
// off-screen context during bitmap export.
extern platform::Dc* DrawDC;
// 0 no context yet, 2 open, 1 released.
extern uint8_t GraphicsState;

// Logical palette: entries of red, green, blue and flags, NumPaletteColours + 1 of them.
struct TPaletteEntry {
    uint8_t red, green, blue, flags;
};
static_assert(sizeof(TPaletteEntry) == 4);
struct TLogPalette {
    uint16_t version = 0x300;
    uint16_t count = 0;
    TPaletteEntry entries[256] = {};
};
extern TLogPalette* LogPalette;
extern uint16_t NumPaletteColours;
// The realised palette; nullptr until OpenGraphicsContext.
extern platform::Palette* PaletteHandle;
extern uint8_t ScreenBitsPerPixel;

struct TUpdateRect {
    int32_t left, top, right, bottom;
};
extern TUpdateRect UpdateRect;

// ---- Input cells -------------------------------------------------------------

extern uint8_t KeyQueue[16];
extern int16_t KeyQueueCount;
extern uint8_t MouseButtons;
// MouseButtons while one button is held: the left one, the right one.
inline constexpr uint8_t kMouseLeft = 2;
inline constexpr uint8_t kMouseRight = 4;
extern uint8_t MouseKeyFlags;
extern int16_t MouseX;
extern int16_t MouseY;
extern int16_t MouseWheelDelta;

using Handler = void (*)();
// The repaint callbacks that start-up installs (empty until then).
extern Hook<void()> RepaintHandler;
extern Hook<void()> PrePaintHandler;

extern int16_t ScreenWidth;
extern int16_t ScreenHeight;

// ---- Window lifetime -----------------------------------------------------------

inline constexpr uint32_t WS_MAXIMIZE = 0x01000000;
void CreateMainWindow(uint32_t style, int16_t show);
void OpenGraphicsContext();
void CloseGraphicsContext();
// The exit code of a start that cannot go on (the work folder cannot be written).
inline constexpr int kExitStartFailed = 4;
// The code the process ends with in DestroyMainWindow: 0, or kExitStartFailed when the
// start failed and shut the program down.
extern int ProcessExitCode;
// Frees the window and ends the process with ProcessExitCode.
[[noreturn]] void DestroyMainWindow();
void SetWindowCaption(const std::string& dosText);
void GetMainClientSize(int16_t& width, int16_t& height);
void GetWindowPosition(int16_t& left, int16_t& top);
void IntersectClip(int left, int top, int right, int bottom);
bool IsInUpdateRect(int x1, int y1, int x2, int y2);

// ---- Message loop and input ----------------------------------------------------

int32_t MainWindowProc(const platform::Message& msg);
void PumpMessages();
void WaitForMessage();
// One pass of a loop that polls without waiting for the next message: never spins a core
// and, with scripted input, takes the next step as a wait does (platform::PollIdle).
void PollWithoutWaiting();
void SleepMs(uint32_t ms);
bool KeyPressed();
uint8_t ReadKey();
void ClearKeyQueue();
uint8_t GetMouseButtons();
void PollMouseButtons();
void ReadMouse(int16_t& x, int16_t& y);
void UpdateMouseButtons();
bool IsShiftUp();
bool IsControlUp();
void SetMousePosition(int x, int y);
void CaptureMouse();
void ReleaseMouse();

void PushKey(uint8_t key);
void PushAltKey(uint8_t character);
void HandleKeyDown(uint32_t virtualKey, int32_t keyData);
void HandleKeyUp(uint32_t virtualKey, int32_t keyData);
void StoreWheelDelta(uint32_t wParam, int32_t lParam);
void PaintMainWindow();

void ResetMainWindow();

}  // namespace zevo
