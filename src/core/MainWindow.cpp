/*
 * Owns the program's single window, its drawing context and its input state, all kept in globals.
 * PumpMessages dispatches waiting messages to MainWindowProc, which stores keys in a small queue
 * and the mouse in plain variables; ReadKey, ReadMouse and the other readers pick them up from
 * there. Painting runs through two installed hooks while DrawDC points at the paint context for a
 * moment. CreateMainWindow must come before OpenGraphicsContext, since GraphicsState decides
 * whether anything is painted or released.
 */
#include "core/MainWindow.h"

#include <cstring>

#include "core/CodePage.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Platform.h"
#include "platform/Window.h"

namespace zevo {

bool MainWindowHandle = false;
platform::Dc* DrawDC = nullptr;
// 0 before the context is opened, 2 while it is open, 1 after it was closed. Painting is refused
// only at 0.
uint8_t GraphicsState = 0;
TLogPalette* LogPalette = nullptr;
// Highest palette index, not the number of entries: 245 gives a LogPalette count of 246.
uint16_t NumPaletteColours = 245;
platform::Palette* PaletteHandle = nullptr;
uint8_t ScreenBitsPerPixel = 0;
TUpdateRect UpdateRect = {0, 0, 0, 0};

// Bytes in arrival order, the oldest at index 0. Extended keys take two places, a 0 and then their
// code.
uint8_t KeyQueue[16] = {};
int16_t KeyQueueCount = 0;
// Button code for callers: 2 left, 4 right, 6 both, 1 middle, 0 none.
uint8_t MouseButtons = 0;
// Raw key flags of the last mouse message: 1 left, 2 right, 4 Shift, 8 Control. 128 is this
// program's own mark for the middle button.
uint8_t MouseKeyFlags = 0;
int16_t MouseX = 0;
int16_t MouseY = 0;
int16_t MouseWheelDelta = 0;

Hook<void()> RepaintHandler;
Hook<void()> PrePaintHandler;

int16_t ScreenWidth = 0;
int16_t ScreenHeight = 0;
int ProcessExitCode = 0;

namespace {
// Alt codes of the letters A to Z (PC scan codes) and of the digits 1..9, 0.
constexpr uint8_t kAltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

uint8_t LowByte(uint32_t v) { return static_cast<uint8_t>(v & 0xFF); }
uint16_t LowWord(uint32_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
uint16_t HighWord(uint32_t v) { return static_cast<uint16_t>(v >> 16); }
}  // namespace

// ---- Window lifetime ---------------------------------------------------------------

// Creates the one window. Ends the program with exit code 1 when the window procedure
// cannot be installed and with 2 when the window cannot be created.
void CreateMainWindow(uint32_t style, int16_t show) {
    (void)style;  // the window is always a plain top-level window; maximising is the show mode's
    // Set before the window is shown, so a paint message arriving during creation finds no open
    // context and draws nothing.
    GraphicsState = 0;
    if (!platform::RegisterWindowProcedure(&MainWindowProc)) platform::ExitProcess(1);
    if (!platform::CreateWindow(50, 50, 768, 596)) platform::ExitProcess(2);
    MainWindowHandle = true;
    switch (show) {
        case 1: platform::ShowWindow(platform::ShowMode::Hidden); break;
        case 2: platform::ShowWindow(platform::ShowMode::Shown); break;
        default: platform::ShowWindow(platform::ShowMode::Maximised); break;
    }
    // Frees the palette of an earlier call, so the window can be created again without a leak.
    delete LogPalette;
    LogPalette = new TLogPalette();
    LogPalette->version = 0x300;
    LogPalette->count = static_cast<uint16_t>(NumPaletteColours + 1);
    PaletteHandle = nullptr;
    CurrentColour = 0;
    MouseButtons = 0;
    platform::SetCursor(platform::CursorKind::Arrow);
}

// Works only from state 0. After CloseGraphicsContext the state is 1, and a further call does
// nothing until CreateMainWindow or ResetMainWindow puts it back to 0.
void OpenGraphicsContext() {
    if (GraphicsState != 0) return;
    DrawDC = platform::WindowDc();
    SelectDrawingObjects();
    GraphicsState = 2;
    ScreenBitsPerPixel = 32;
}

void CloseGraphicsContext() {
    if (GraphicsState != 2) return;
    ReleaseDrawingObjects();
    GraphicsState = 1;
}

// Releases the drawing objects while the window still exists, then destroys it and ends the
// process. Exiting directly, without pumping messages again, makes ProcessExitCode the result
// instead of the 255 that PumpMessages uses for a quit message.
void DestroyMainWindow() {
    platform::SetCursor(platform::CursorKind::Arrow);
    CloseGraphicsContext();
    delete LogPalette;
    LogPalette = nullptr;
    platform::DestroyWindow();
    MainWindowHandle = false;
    DrawDC = nullptr;
    platform::ExitProcess(ProcessExitCode);
}

void SetWindowCaption(const std::string& dosText) {
    // The conversion works on a local copy, so the caller's text stays unchanged.
    std::string copy = dosText;
    platform::SetWindowTitle(DosStringToPChar(copy, 255));
}

// Returns the last pixel coordinates rather than the size: a client area 768 wide gives 767, and
// an empty one gives -1.
void GetMainClientSize(int16_t& width, int16_t& height) {
    int w = 0, h = 0;
    platform::GetClientSize(w, h);
    width = static_cast<int16_t>(w - 1);
    height = static_cast<int16_t>(h - 1);
}

void GetWindowPosition(int16_t& left, int16_t& top) {
    int l = 0, t = 0;
    platform::GetWindowPosition(l, t);
    left = static_cast<int16_t>(l);
    top = static_cast<int16_t>(t);
}

void IntersectClip(int left, int top, int right, int bottom) {
    if (DrawDC) platform::IntersectClipRect(DrawDC, left, top, right, bottom);
}

// The comparisons are strict, so rectangles that only touch do not count: with UpdateRect.right at
// 100, an x1 of 100 is outside and 99 can be inside. The corners must be given in ascending order.
bool IsInUpdateRect(int x1, int y1, int x2, int y2) {
    return x1 < UpdateRect.right && x2 > UpdateRect.left && y1 < UpdateRect.bottom && y2 > UpdateRect.top;
}

// ---- Window procedure --------------------------------------------------------------

int32_t MainWindowProc(const platform::Message& msg) {
    using namespace platform;
    switch (msg.message & 0xFFFF) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_PAINT:
            PaintMainWindow();
            return 0;
        case WM_CLOSE:
            // The shut-down never runs in the middle of a command: the command wait
            // turns the request into the quit command.
            CloseRequested = true;
            return 0;
        case WM_KEYDOWN:
            HandleKeyDown(msg.wParam, msg.lParam);
            return 0;
        case WM_KEYUP:
            HandleKeyUp(msg.wParam, msg.lParam);
            return 0;
        case WM_CHAR:
            PushKey(ConvertAnsiCharToDos(LowByte(msg.wParam)));
            return 0;
        case WM_SYSCHAR:
            // Bit 29 of lParam tells that Alt was held. Returning 0 either way keeps the character
            // from the default menu handling.
            if (static_cast<uint32_t>(msg.lParam) & (1u << 29)) PushAltKey(LowByte(msg.wParam));
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            // Keeps the left and right bits and doubles them: 1 becomes 2, 2 becomes 4, both
            // together 6. This leaves 1 free for the middle button.
            MouseButtons = static_cast<uint8_t>((LowByte(msg.wParam) & 3) * 2);
            MouseKeyFlags = LowByte(msg.wParam);
            // The signed cast matters while the mouse is captured: left of the window the word
            // 0xFFFF must read as -1, not 65535.
            MouseX = static_cast<int16_t>(LowWord(static_cast<uint32_t>(msg.lParam)));
            MouseY = static_cast<int16_t>(HighWord(static_cast<uint32_t>(msg.lParam)));
            return 0;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            // A release takes the flags of the buttons still held: with 128 kept, the
            // middle button read as held until the pointer moved, and a menu opened by a
            // middle click waited for that move before it took any input.
            if (msg.wParam & MK_MBUTTON) {
                // The code and the mark belong together: UpdateMouseButtons later turns 128 into 1
                // again, and the raw middle flag would not match any of its cases.
                MouseButtons = 1;
                MouseKeyFlags = 128;
            } else {
                MouseButtons = static_cast<uint8_t>((LowByte(msg.wParam) & 3) * 2);
                MouseKeyFlags = LowByte(msg.wParam);
            }
            MouseX = static_cast<int16_t>(LowWord(static_cast<uint32_t>(msg.lParam)));
            MouseY = static_cast<int16_t>(HighWord(static_cast<uint32_t>(msg.lParam)));
            return 0;
        case WM_MOUSEWHEEL:
            StoreWheelDelta(msg.wParam, msg.lParam);
            return 0;
        default:
            return DefaultWindowProcedure(msg);
    }
}

// The high word is signed, so turning the wheel back gives a negative value. Each message
// overwrites the last one; nothing is summed.
void StoreWheelDelta(uint32_t wParam, int32_t) { MouseWheelDelta = static_cast<int16_t>(HighWord(wParam)); }

// Queues a key unless the message is an auto-repeat counted more than once.
void HandleKeyDown(uint32_t virtualKey, int32_t keyData) {
    using namespace platform;
    const uint32_t data = static_cast<uint32_t>(keyData);
    // The low word is the repeat count of this message.
    if (LowWord(data) != 1) return;
    const uint8_t scan = static_cast<uint8_t>((data >> 16) & 0xFF);
    if (virtualKey == VK_CONTROL) {
        MouseKeyFlags = 8;
        return;
    }
    // The range covers the paging, End, Home and arrow keys. They produce no WM_CHAR, so they are
    // queued here as 0 and their scan code; Up becomes 0, 72.
    if (virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN) {
        switch (scan) {
            case 71: case 72: case 73: case 75: case 77: case 79: case 80: case 81: {
                uint8_t code = scan;
                // With Control held, Home and End get codes of their own, 254 and 255; the other
                // keys keep their scan codes.
                if (MouseKeyFlags & 8) {
                    if (scan == 71) code = 254;
                    if (scan == 79) code = 255;
                }
                PushKey(0);
                PushKey(code);
                break;
            }
            default: break;
        }
        return;
    }
    if (virtualKey == VK_DELETE) {
        if (scan == 83) {
            PushKey(0);
            PushKey(83);
        }
        return;
    }
    if (virtualKey >= VK_F1 && virtualKey <= VK_F1 + 8) {
        const uint16_t high = HighWord(data);
        // Compares the whole high word, not just the scan byte, so any status bit above it rejects
        // the key. F1 arrives as 59 and is queued; when held down, the previous-state bit makes it
        // 16443 and it is ignored. The range ends at F9.
        if (high >= 59 && high <= 67) {
            PushKey(0);
            PushKey(static_cast<uint8_t>(high));
        }
    }
}

void HandleKeyUp(uint32_t virtualKey, int32_t keyData) {
    if (virtualKey == platform::VK_CONTROL && LowWord(static_cast<uint32_t>(keyData)) == 1) MouseKeyFlags = 0;
}

// Redraws the invalid area through the installed repaint routines; areas less than
// 3 pixels wide or high are only validated.
void PaintMainWindow() {
    platform::PixelRect r;
    if (GraphicsState == 0 || !platform::GetUpdateRect(r)) return;
    // Must be saved before BeginPaint, which validates the area; the repaint routines need it for
    // IsInUpdateRect.
    UpdateRect = TUpdateRect{r.left, r.top, r.right, r.bottom};
    if (r.right - r.left < 3 || r.bottom - r.top < 3) {
        // The empty pair marks the area as valid. Without it Windows would keep sending WM_PAINT
        // and PumpMessages would not run dry.
        platform::BeginPaint();
        platform::EndPaint();
        return;
    }
    // At a ViewMode of 254 or more both hooks are skipped and the area is only validated.
    if (ViewMode < 254) PrePaintHandler();
    platform::Dc* paintDc = platform::BeginPaint();
    if (!paintDc) {
        platform::EndPaint();
        return;
    }
    if (ViewMode < 254) {
        // Drawing code writes through DrawDC, so it is pointed at the paint context for the
        // repaint and put back before EndPaint, after which that context may no longer be used.
        platform::Dc* saved = DrawDC;
        DrawDC = paintDc;
        platform::SetBkColor(DrawDC, ColourNumberToColorRef(260));
        platform::SetBkMode(DrawDC, platform::TRANSPARENT);
        ViewEvent = 0;
        RepaintHandler();
        DrawDC = saved;
    }
    platform::EndPaint();
}

// ---- Message loop and input --------------------------------------------------------

// Handles every waiting message; never waits. A quit message ends the program (255).
void PumpMessages() {
    platform::Message msg;
    while (platform::PeekMessage(msg)) {
        // A quit message belongs to no window, so it is handled here instead of being dispatched.
        if (msg.message == platform::WM_QUIT) platform::ExitProcess(255);
        platform::DispatchMessage(msg);
    }
}

void WaitForMessage() { platform::WaitMessage(); }

void PollWithoutWaiting() { platform::PollIdle(); }

void SleepMs(uint32_t ms) { platform::SleepMs(ms); }

// Pumps first, so keys still waiting as messages are counted as well.
bool KeyPressed() {
    PumpMessages();
    return KeyQueueCount > 0;
}

// Takes the first queued key, waiting for one; a 0 announces an extended code.
uint8_t ReadKey() {
    while (!KeyPressed()) WaitForMessage();
    const uint8_t key = KeyQueue[0];
    // Moves the other 15 bytes one place forward; the ranges overlap, which memmove allows and
    // memcpy does not.
    std::memmove(KeyQueue, KeyQueue + 1, sizeof KeyQueue - 1);
    --KeyQueueCount;
    return key;
}

// Resetting the count is enough, because PushKey overwrites the old bytes.
void ClearKeyQueue() { KeyQueueCount = 0; }

// Returns the stored code without pumping; PollMouseButtons and ReadMouse fetch new messages
// first.
uint8_t GetMouseButtons() { return MouseButtons; }

void PollMouseButtons() {
    PumpMessages();
    UpdateMouseButtons();
}

void ReadMouse(int16_t& x, int16_t& y) {
    PumpMessages();
    x = MouseX;
    y = MouseY;
    UpdateMouseButtons();
}

// Derives the button code from the exact flag value. Combinations such as button plus Shift match
// no case and keep the code set by the window procedure.
void UpdateMouseButtons() {
    switch (MouseKeyFlags) {
        case 0: MouseButtons = 0; break;
        case 1: MouseButtons = 2; break;
        case 2: MouseButtons = 4; break;
        case 128: MouseButtons = 1; break;
        default: break;
    }
    // Shift with the right button stands in for the middle one: flags 6 leave the code at 4, which
    // becomes 1 here.
    if (MouseButtons == 4 && (MouseKeyFlags & 4)) MouseButtons = 1;
}

bool IsShiftUp() { return (MouseKeyFlags & 4) == 0; }
bool IsControlUp() { return (MouseKeyFlags & 8) == 0; }

void SetMousePosition(int x, int y) { platform::SetCursorPosition(x, y + 21); }
void CaptureMouse() { platform::CaptureMouse(); }
void ReleaseMouse() { platform::ReleaseMouse(); }

// ---- Queue writers -----------------------------------------------------------------

void PushKey(uint8_t key) {
    if (KeyQueueCount < 16) {
        KeyQueue[KeyQueueCount] = key;
        ++KeyQueueCount;
    } else {
        // A full queue keeps its 16 older bytes and drops the new one with a beep.
        platform::MessageBeep(0xFFFF);
    }
}

// Queues a 0 and the scan-style code of an Alt combination. Case is ignored: 'a' becomes 'A',
// index 0, code 30. Digits run from 120 for '1' to 128 for '9', then 129 for '0'; other characters
// queue nothing.
void PushAltKey(uint8_t character) {
    uint8_t c = character;
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') {
        PushKey(0);
        PushKey(kAltLetter[c - 'A']);
    } else if (c >= '1' && c <= '9') {
        PushKey(0);
        PushKey(static_cast<uint8_t>(120 + (c - '1')));
    } else if (c == '0') {
        PushKey(0);
        PushKey(129);
    }
}

// Returns the window state to its start values without ending the process, unlike
// DestroyMainWindow. Drawing objects are released first, while the window still exists. The two
// paint hooks stay installed.
void ResetMainWindow() {
    if (GraphicsState == 2) ReleaseDrawingObjects();
    platform::DeletePalette(PaletteHandle);
    if (platform::WindowExists()) platform::DestroyWindow();
    MainWindowHandle = false;
    delete LogPalette;
    LogPalette = nullptr;
    DrawDC = nullptr;
    GraphicsState = 0;
    NumPaletteColours = 245;
    PaletteHandle = nullptr;
    ScreenBitsPerPixel = 0;
    UpdateRect = TUpdateRect{0, 0, 0, 0};
    std::memset(KeyQueue, 0, sizeof KeyQueue);
    KeyQueueCount = 0;
    MouseButtons = 0;
    MouseKeyFlags = 0;
    MouseX = MouseY = 0;
    MouseWheelDelta = 0;
    ScreenWidth = ScreenHeight = 0;
    ProcessExitCode = 0;
}

}  // namespace zevo
