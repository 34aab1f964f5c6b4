// The one main window of the program, its message queue and its backbuffer.
//
// Qt events become message records in the shape of the classic window messages
// (numbers, wParam and lParam as the window procedure of the core reads them). The
// program's own loops drive: they peek and dispatch messages, and wait for the
// next one; there is no event loop of Qt's own running.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zevo::platform {

struct Dc;

// ---- Message records -------------------------------------------------------

struct Message {
    uint32_t message = 0;
    uint32_t wParam = 0;
    int32_t lParam = 0;
};

inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCHAR = 0x0106;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;

// Key-state flags in the wParam of mouse messages.
inline constexpr uint32_t MK_LBUTTON = 0x01;
inline constexpr uint32_t MK_RBUTTON = 0x02;
inline constexpr uint32_t MK_SHIFT = 0x04;
inline constexpr uint32_t MK_CONTROL = 0x08;
inline constexpr uint32_t MK_MBUTTON = 0x10;

// Virtual key codes.
inline constexpr uint32_t VK_BACK = 0x08;
inline constexpr uint32_t VK_TAB = 0x09;
inline constexpr uint32_t VK_RETURN = 0x0D;
inline constexpr uint32_t VK_SHIFT = 0x10;
inline constexpr uint32_t VK_CONTROL = 0x11;
inline constexpr uint32_t VK_MENU = 0x12;
inline constexpr uint32_t VK_ESCAPE = 0x1B;
inline constexpr uint32_t VK_SPACE = 0x20;
inline constexpr uint32_t VK_PRIOR = 0x21;
inline constexpr uint32_t VK_NEXT = 0x22;
inline constexpr uint32_t VK_END = 0x23;
inline constexpr uint32_t VK_HOME = 0x24;
inline constexpr uint32_t VK_LEFT = 0x25;
inline constexpr uint32_t VK_UP = 0x26;
inline constexpr uint32_t VK_RIGHT = 0x27;
inline constexpr uint32_t VK_DOWN = 0x28;
inline constexpr uint32_t VK_INSERT = 0x2D;
inline constexpr uint32_t VK_DELETE = 0x2E;
inline constexpr uint32_t VK_F1 = 0x70;
inline constexpr uint32_t VK_F12 = 0x7B;

// Key data (lParam of key messages): repeat count in bits 0-15, PC scan code in
// bits 16-23, extended key bit 24, context (Alt held) bit 29, previous state bit 30,
// transition (key released) bit 31.
int32_t MakeKeyData(uint16_t repeat, uint8_t scanCode, bool extended, bool alt, bool previousDown,
                    bool released);
// The PC scan code of a virtual key (0 when the key has none), and whether it is
// one of the extended keys of the PC keyboard.
uint8_t ScanCodeOfVirtualKey(uint32_t vk);
bool IsExtendedVirtualKey(uint32_t vk);

inline constexpr int32_t MakeMouseLParam(int x, int y) {
    return static_cast<int32_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}

// ---- The window ------------------------------------------------------------

struct PixelRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

using WindowProcedure = int32_t (*)(const Message&);

// Installs the procedure that DispatchMessage calls. Returns false when no
// procedure is given (the class cannot be registered).
bool RegisterWindowProcedure(WindowProcedure proc);
// The procedure for messages the program does not handle itself; does nothing and gives 0.
int32_t DefaultWindowProcedure(const Message& msg);

// Creates the window (hidden) with its restored rectangle and a backbuffer of the
// client size. Returns false when the window cannot be created.
bool CreateWindow(int x, int y, int width, int height);
enum class ShowMode { Hidden, Shown, Maximised };
void ShowWindow(ShowMode mode);
bool WindowExists();
// How often the main window has become the active window since the start: a program
// started from it that takes the focus has handed it back when the count grows.
uint32_t MainWindowActivations();
// Closes the window and drops every queued message; the backbuffer is freed.
void DestroyWindow();

void SetWindowTitle(const std::string& windowsText);
std::string WindowTitle();
void GetClientSize(int& width, int& height);
void GetWindowPosition(int& left, int& top);
// Resizes the client area (and the backbuffer) as the desktop would; the whole
// client area becomes invalid.
void ResizeClient(int width, int height);

// The device context over the window's backbuffer; owned by the window.
Dc* WindowDc();

// ---- Messages --------------------------------------------------------------

// Takes the next message: first everything pending from the desktop is turned into
// messages, then the oldest queued message is removed. A paint message is made when
// nothing else is queued and part of the window is invalid, as on the desktop.
bool PeekMessage(Message& msg);
int32_t DispatchMessage(const Message& msg);
// Sleeps until a message is there (real desktop: at most a few milliseconds at a
// time, so that polling loops never spin a core). With scripted input a wait with
// nothing left to consume ends the test (see Script.h).
void WaitMessage();
// One pass of a loop that polls for input without sleeping until the next message (the
// command wait with idle polling set): on the desktop it lets the processor go for a
// millisecond when nothing is pending, so that the loop never spins a core; with scripted
// input it hands over the next step when nothing is queued, or ends an exhausted script,
// as WaitMessage does. (A scripted loop that only peeks is treated alike after many
// empty peeks in a row, so that no scripted run spins for ever.)
void PollIdle();
void PostMessage(const Message& msg);
void PostQuitMessage(int exitCode);
size_t QueuedMessageCount();
// Drops every queued message and scripted step and forgets the invalid area (tests
// start clean).
void DiscardMessages();
// Scripted input held back until the program waits: WaitMessage hands over one step
// (the messages of one key, one button change, one wheel notch ...) when nothing else
// is queued. See script::SetDeliverOnWait.
void PostScriptStep(const Message* messages, size_t count);
// A step that runs an action of the script (a test looking at the program's state)
// when it is handed over; it brings no message.
void PostScriptAction(std::function<void()> action);
size_t PendingScriptSteps();
// Sleeps ms milliseconds while serving the desktop. With the test clock on
// (SystemInfo.h) it only moves that clock on by ms.
void SleepMs(uint32_t ms);

// Invalid area: drawing on the window marks what must be shown; InvalidateRect
// asks for a paint message, as an exposed part of the window does.
void InvalidateRect(const PixelRect& rect);
void InvalidateWindow();
// The bounding rectangle of the invalid area; false when nothing is invalid.
bool GetUpdateRect(PixelRect& rect);
// Begins painting: validates the invalid area and gives the window's context.
Dc* BeginPaint();
void EndPaint();
// Shows the changed parts of the backbuffer on the screen (called while pumping).
void FlushToScreen();

// ---- Cursor, capture, beep -------------------------------------------------

enum class CursorKind { Arrow, Cross, None, Relief, Help };
void SetCursor(CursorKind kind);
CursorKind CurrentCursor();
void SetCursorPosition(int screenX, int screenY);
void CaptureMouse();
void ReleaseMouse();
// The platform's alert sound; the type selects it as on the desktop (0xFFFF simple beep).
void MessageBeep(uint32_t type);

// ---- Snapshot --------------------------------------------------------------

// Saves the backbuffer as a PNG file; false on failure.
bool SaveBackbufferPng(const std::string& path);

}  // namespace zevo::platform
