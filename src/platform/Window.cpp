#include "platform/Window.h"

#include "platform/WindowQt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include "platform/ButtonHandBack.h"
#include "platform/DcQt.h"
#include "platform/DesktopInput.h"
#include "platform/Encoding.h"
#include "platform/QtKeys.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "platform/UserSettings.h"

namespace zevo::platform {

// ---- Key data ------------------------------------------------------------------

int32_t MakeKeyData(uint16_t repeat, uint8_t scanCode, bool extended, bool alt, bool previousDown, bool released) {
    uint32_t v = repeat;
    v |= static_cast<uint32_t>(scanCode) << 16;
    if (extended) v |= 1u << 24;
    if (alt) v |= 1u << 29;
    if (previousDown) v |= 1u << 30;
    if (released) v |= 1u << 31;
    return static_cast<int32_t>(v);
}

uint8_t ScanCodeOfVirtualKey(uint32_t vk) {
    // PC keyboard scan codes (set 1) of the keys the program distinguishes.
    static constexpr uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (vk >= 'A' && vk <= 'Z') return kLetters[vk - 'A'];
    if (vk >= '1' && vk <= '9') return static_cast<uint8_t>(vk - '1' + 2);
    if (vk == '0') return 11;
    if (vk >= VK_F1 && vk <= VK_F1 + 9) return static_cast<uint8_t>(59 + (vk - VK_F1));
    switch (vk) {
        case VK_F1 + 10: return 87;
        case VK_F12: return 88;
        case VK_ESCAPE: return 1;
        case VK_BACK: return 14;
        case VK_TAB: return 15;
        case VK_RETURN: return 28;
        case VK_CONTROL: return 29;
        case VK_SHIFT: return 42;
        case VK_MENU: return 56;
        case VK_SPACE: return 57;
        case VK_HOME: return 71;
        case VK_UP: return 72;
        case VK_PRIOR: return 73;
        case VK_LEFT: return 75;
        case VK_RIGHT: return 77;
        case VK_END: return 79;
        case VK_DOWN: return 80;
        case VK_NEXT: return 81;
        case VK_INSERT: return 82;
        case VK_DELETE: return 83;
        default: return 0;
    }
}

bool IsExtendedVirtualKey(uint32_t vk) {
    return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE;
}

// ---- Window state --------------------------------------------------------------

uint32_t VirtualKeyOfQtKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint32_t>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<uint32_t>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + static_cast<uint32_t>(key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        default: return 0;
    }
}

namespace {

class MainWidget;

struct WindowState {
    WindowProcedure proc = nullptr;
    MainWidget* widget = nullptr;
    std::unique_ptr<QImage> backbuffer;
    Dc* dc = nullptr;
    // The queue; each message marked when it came from the desktop (a click of the user's,
    // not the script's).
    struct Queued {
        Message msg;
        bool fromDesktop = false;
    };
    std::deque<Queued> queue;
    struct ScriptStep {
        std::vector<Message> messages;
        std::function<void()> action;
    };
    std::deque<ScriptStep> scriptSteps;
    PixelRect invalid;
    bool invalidSet = false;
    // A paint message is made once per invalidation, so that a window procedure that
    // does not validate cannot make the pump loop for ever.
    bool paintSent = false;
    CursorKind cursor = CursorKind::Arrow;
    std::string title;
    // The buttons whose press the program took and whose release it has not taken: each
    // with the place of its press (client pixels), by ButtonIndex.
    uint32_t down = 0;
    int pressX[3] = {}, pressY[3] = {};
    // The buttons pressed or (from the desktop) released since the program last waited for
    // input, polled idly or slept: their next change is kept back until it does, so that each
    // pass of a loop that waits sees every press and every release, however short the click,
    // however soon the next click follows and however slowly the program comes round. For a
    // loop that polls without ever pausing the change comes once it has peeked at it
    // kHeldReleasePeeks times and kHeldReleaseMs have passed since the first of them.
    uint32_t held = 0;
    std::chrono::steady_clock::time_point heldSince;
    uint32_t heldPeeks = 0;
    // The presses of `held` handed on to the loop that takes over (HandOnButtons): they stay
    // down through the next wait.
    uint32_t handedOn = 0;
    // Buttons handed back by a closing form or dialog: the program reads them up until the
    // desktop's release (or a new press) comes; the release then only moves the pointer.
    uint32_t handedBack = 0;
    // Open waits for the release of the buttons (ButtonReleaseWait): while one is open, a
    // press that comes when no button is down stays queued for the loop after the wait,
    // unless the wait has paused with no button down (releaseWaitLifted).
    uint32_t releaseWaits = 0;
    bool releaseWaitLifted = false;
    // The flags word and place of the last mouse message taken.
    uint32_t lastFlags = 0;
    int32_t lastPlace = 0;
    // Peeks in a row that found nothing, with no wait or sleep between them (scripted
    // input only): a loop that polls without ever waiting.
    uint32_t emptyPeeks = 0;
    // The window's place is the program's own (taken from and kept in the user's settings).
    bool keepsPlace = false;
    // Test-clock milliseconds slept since the desktop was last served in a sleep.
    uint32_t testSleptMs = 0;
};

// A loop that polls without ever pausing gets a button change kept back after this long and
// this many of its peeks: a time alone ran out on a loaded machine while the program was
// still on its way from the look that took a tap's press to its next wait, which then found
// the button up and the click lost. A program on its way peeks a few times; a loop that
// polls for the change, thousands of times a second.
constexpr auto kHeldReleaseMs = std::chrono::milliseconds(250);
constexpr uint32_t kHeldReleasePeeks = 500;

// The user setting that keeps the window's place and size between runs: "x y width height
// maximised" (the size it has when not maximised).
constexpr const char* kPlaceKey = "Window/Place";

// With scripted input, this many empty peeks in a row count as a wait for input: a
// polling loop that never waits still gets its steps, and ends when none is left, instead
// of spinning for ever. Far more than any computation peeks between its waits.
constexpr uint32_t kSpinningPeeks = 200000;

// The button (1 left, 2 right, 4 middle) a button message is about; 0 for other messages.
uint32_t ButtonOfMessage(uint32_t message) {
    switch (message) {
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: return 1;
        case WM_RBUTTONDOWN: case WM_RBUTTONUP: return 2;
        case WM_MBUTTONDOWN: case WM_MBUTTONUP: return 4;
        default: return 0;
    }
}
bool IsButtonPress(uint32_t message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}
bool IsButtonRelease(uint32_t message) {
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
}
bool IsMouseMessage(uint32_t message) { return message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL; }
size_t ButtonIndex(uint32_t button) { return button == 1 ? 0 : button == 2 ? 1 : 2; }
// The flag bits of the wParam of mouse messages that stand for the buttons.
uint32_t FlagsOfButtons(uint32_t buttons) {
    return ((buttons & 1) ? MK_LBUTTON : 0) | ((buttons & 2) ? MK_RBUTTON : 0) | ((buttons & 4) ? MK_MBUTTON : 0);
}

WindowState& W() {
    static WindowState s;
    return s;
}

void Unite(PixelRect& a, const PixelRect& b) {
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
}

uint32_t MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    uint32_t f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

void PostDesktopInput(const Message& msg);
void TakeBackFromModalDialog();

// Times the main window became the active window.
uint32_t g_activations = 0;

class MainWidget : public QWidget {
public:
    MainWidget() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        if (W().backbuffer) p.drawImage(e->rect(), *W().backbuffer, e->rect());
    }

    void resizeEvent(QResizeEvent*) override {
        auto& w = W();
        QSize s = size();
        if (!w.backbuffer || w.backbuffer->size() != s) {
            auto img = std::make_unique<QImage>(s.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
            img->fill(QColor(0xC0, 0xC0, 0xC0));
            if (w.backbuffer) {
                QPainter p(img.get());
                p.drawImage(0, 0, *w.backbuffer);
            }
            w.backbuffer = std::move(img);
            if (w.dc) RetargetDc(w.dc, w.backbuffer.get());
        }
        InvalidateWindow();
    }

    void keyPressEvent(QKeyEvent* e) override {
        uint32_t vk = VirtualKeyOfQtKey(e->key());
        bool alt = e->modifiers() & Qt::AltModifier;
        bool ctrl = e->modifiers() & Qt::ControlModifier;
        uint8_t scan = ScanCodeOfVirtualKey(vk);
        int32_t data = MakeKeyData(1, scan, IsExtendedVirtualKey(vk), alt, e->isAutoRepeat(), false);
        if (vk) PostMessage(Message{alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, data});
        // The character the key types, in the Windows code page.
        int ch = -1;
        switch (vk) {
            case VK_RETURN: ch = '\r'; break;
            case VK_ESCAPE: ch = 27; break;
            case VK_BACK: ch = 8; break;
            case VK_TAB: ch = '\t'; break;
            default: break;
        }
        if (ch < 0 && ctrl && vk >= 'A' && vk <= 'Z') ch = static_cast<int>(vk - 'A' + 1);
        if (ch < 0) {
            QString text = e->text();
            if (text.isEmpty() || text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7F) return;
            ch = UnicodeToWindows(text.at(0).unicode());
            if (ch < 0) return;
        }
        PostMessage(Message{alt ? WM_SYSCHAR : WM_CHAR, static_cast<uint32_t>(ch), data});
    }

    void keyReleaseEvent(QKeyEvent* e) override {
        if (e->isAutoRepeat()) return;
        uint32_t vk = VirtualKeyOfQtKey(e->key());
        if (!vk) return;
        bool alt = e->modifiers() & Qt::AltModifier;
        PostMessage(Message{alt ? WM_SYSKEYUP : WM_KEYUP, vk,
                            MakeKeyData(1, ScanCodeOfVirtualKey(vk), IsExtendedVirtualKey(vk), alt, true, true)});
    }

    void mouseMoveEvent(QMouseEvent* e) override { PostMouse(WM_MOUSEMOVE, e); }
    void mousePressEvent(QMouseEvent* e) override {
        switch (e->button()) {
            case Qt::LeftButton: PostMouse(WM_LBUTTONDOWN, e); break;
            case Qt::RightButton: PostMouse(WM_RBUTTONDOWN, e); break;
            case Qt::MiddleButton: PostMouse(WM_MBUTTONDOWN, e); break;
            default: break;
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        switch (e->button()) {
            case Qt::LeftButton: PostMouse(WM_LBUTTONUP, e); break;
            case Qt::RightButton: PostMouse(WM_RBUTTONUP, e); break;
            case Qt::MiddleButton: PostMouse(WM_MBUTTONUP, e); break;
            default: break;
        }
    }
    // No double clicks: the second press arrives as a plain press.
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }

    void wheelEvent(QWheelEvent* e) override {
        int delta = e->angleDelta().y();
        if (delta == 0) return;
        uint32_t flags = MouseFlags(e->buttons(), e->modifiers());
        QPoint p = e->position().toPoint();
        PostMessage(Message{WM_MOUSEWHEEL, (static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16) | flags,
                            MakeMouseLParam(p.x(), p.y())});
    }

    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::ActivationChange && isActiveWindow()) ++g_activations;
        QWidget::changeEvent(e);
    }

    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowUnblocked) TakeBackFromModalDialog();
        return QWidget::event(e);
    }

    void closeEvent(QCloseEvent* e) override {
        // The program decides when to close: the request becomes a message.
        e->ignore();
        PostMessage(Message{WM_CLOSE, 0, 0});
    }

private:
    void PostMouse(uint32_t msg, QMouseEvent* e) {
        QPoint p = e->position().toPoint();
        PostDesktopInput(Message{msg, MouseFlags(e->buttons(), e->modifiers()), MakeMouseLParam(p.x(), p.y())});
    }
};

void PostDesktopInput(const Message& msg) { W().queue.push_back({msg, true}); }

void PostStateRefresh(int32_t place, uint32_t flags);

// A modal dialog over the window has closed. Its events never reached the window: a press
// the program took before it opened may have been released on it, and the pointer moved.
// Every press the program still counts is handed back (read up at once, its release, if it
// still comes, only moves the pointer), and a move at the head of the queue brings the
// pointer's place and buttons as they are now, so that what waits for the release or reads
// the pointer after the dialog goes on without further input.
void TakeBackFromModalDialog() {
    auto& w = W();
    if (!w.widget || script::IsScripted()) return;
    const Qt::MouseButtons real = QGuiApplication::mouseButtons();
    uint32_t stillDown = 0;
    if (real & Qt::LeftButton) stillDown |= 1;
    if (real & Qt::RightButton) stillDown |= 2;
    if (real & Qt::MiddleButton) stillDown |= 4;
    w.handedBack = (w.handedBack | w.down) & stillDown;
    w.down = w.held = w.handedOn = 0;
    const QPoint p = w.widget->mapFromGlobal(QCursor::pos());
    PostStateRefresh(MakeMouseLParam(p.x(), p.y()), MouseFlags(real, QGuiApplication::keyboardModifiers()));
}

void ProcessDesktopEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace

// ---- Window --------------------------------------------------------------------

bool RegisterWindowProcedure(WindowProcedure proc) {
    if (!proc) return false;
    W().proc = proc;
    return true;
}

int32_t DefaultWindowProcedure(const Message&) { return 0; }

bool CreateWindow(int x, int y, int width, int height) {
    auto& w = W();
    if (w.widget || !QCoreApplication::instance()) return false;
    w.widget = new MainWidget();
    w.widget->setGeometry(x, y, width, height);
    w.backbuffer = std::make_unique<QImage>(QSize(std::max(width, 1), std::max(height, 1)), QImage::Format_RGB32);
    w.backbuffer->fill(QColor(0xC0, 0xC0, 0xC0));
    w.dc = CreateDcForImage(w.backbuffer.get());
    w.invalid = PixelRect{0, 0, width, height};
    w.invalidSet = true;
    w.paintSent = false;
    return true;
}

void ShowWindow(ShowMode mode) {
    auto& w = W();
    if (!w.widget) return;
    // The program's own start (maximised, not scripted) takes the place and size the window
    // had when the program last ended from the user's settings, and keeps them at the end.
    w.keepsPlace = mode == ShowMode::Maximised && !script::IsScripted();
    std::string place;
    int x = 0, y = 0, width = 0, height = 0, maximised = 0;
    if (w.keepsPlace && ReadUserSetting(kPlaceKey, place) &&
        std::sscanf(place.c_str(), "%d %d %d %d %d", &x, &y, &width, &height, &maximised) == 5 && width > 0 &&
        height > 0) {
        w.widget->setGeometry(x, y, width, height);
        if (maximised)
            w.widget->showMaximized();
        else
            w.widget->show();
        return;
    }
    switch (mode) {
        case ShowMode::Hidden: w.widget->hide(); break;
        case ShowMode::Shown: w.widget->show(); break;
        case ShowMode::Maximised: w.widget->showMaximized(); break;
    }
}

bool WindowExists() { return W().widget != nullptr; }

void DestroyWindow() {
    auto& w = W();
    if (w.widget && w.widget->isVisible() && w.keepsPlace) {
        // Maximised only when the window fills the screen: a desktop without a window manager
        // keeps the state asked for and the size it had.
        const bool maximised =
            w.widget->isMaximized() && w.widget->frameGeometry().size() == w.widget->screen()->availableGeometry().size();
        const QRect r = maximised ? w.widget->normalGeometry() : w.widget->geometry();
        WriteUserSetting(kPlaceKey, std::to_string(r.x()) + " " + std::to_string(r.y()) + " " +
                                        std::to_string(r.width()) + " " + std::to_string(r.height()) + " " +
                                        (maximised ? "1" : "0"));
    }
    if (w.dc) DestroyDc(w.dc);
    w.dc = nullptr;
    delete w.widget;
    w.widget = nullptr;
    w.backbuffer.reset();
    w.queue.clear();
    w.down = w.held = w.handedOn = w.handedBack = 0;
    w.keepsPlace = false;
    w.invalidSet = false;
    w.paintSent = false;
}

void SetWindowTitle(const std::string& windowsText) {
    auto& w = W();
    w.title = windowsText;
    // The paths in the title (the project's) are shown with the system's '/'.
    QString shown = QString::fromStdString(WindowsToUtf8(windowsText));
    shown.replace('\\', '/');
    if (w.widget) w.widget->setWindowTitle(shown);
}

std::string WindowTitle() { return W().title; }

void GetClientSize(int& width, int& height) {
    auto& w = W();
    if (w.backbuffer) {
        width = w.backbuffer->width();
        height = w.backbuffer->height();
    } else {
        width = height = 0;
    }
}

void GetWindowPosition(int& left, int& top) {
    auto& w = W();
    if (w.widget) {
        QRect r = w.widget->frameGeometry();
        left = r.left();
        top = r.top();
    } else {
        left = top = 0;
    }
}

void ResizeClient(int width, int height) {
    auto& w = W();
    if (!w.widget) return;
    w.widget->resize(width, height);
    // Hidden and off-screen windows get no resize event until shown: make the
    // backbuffer follow at once.
    if (!w.backbuffer || w.backbuffer->width() != width || w.backbuffer->height() != height) {
        auto img = std::make_unique<QImage>(QSize(std::max(width, 1), std::max(height, 1)), QImage::Format_RGB32);
        img->fill(QColor(0xC0, 0xC0, 0xC0));
        if (w.backbuffer) {
            QPainter p(img.get());
            p.drawImage(0, 0, *w.backbuffer);
        }
        w.backbuffer = std::move(img);
        if (w.dc) RetargetDc(w.dc, w.backbuffer.get());
    }
    InvalidateWindow();
}

Dc* WindowDc() { return W().dc; }

// ---- Messages ------------------------------------------------------------------

namespace {

// The button's next change waits for the program's next wait (WindowState::held).
void HoldButton(uint32_t button) {
    auto& w = W();
    if (w.held == 0) {
        w.heldSince = std::chrono::steady_clock::now();
        w.heldPeeks = 0;
    }
    w.held |= button;
}

// Takes the next queued message, or false when the queue is empty or its first message is
// a button change kept back (WindowState::held, releaseWaits). Keeps the button bookkeeping
// and hides handed back buttons from the program.
bool TakeQueued(Message& msg) {
    auto& w = W();
    if (w.queue.empty()) return false;
    const Message& front = w.queue.front().msg;
    const uint32_t button = ButtonOfMessage(front.message);
    // A wait for the release ends where the buttons are up: a new click is the next loop's.
    if (IsButtonPress(front.message) && w.releaseWaits > 0 && !w.releaseWaitLifted && w.down == 0) return false;
    if ((w.held & button) && (IsButtonPress(front.message) || IsButtonRelease(front.message))) {
        if (++w.heldPeeks < kHeldReleasePeeks || std::chrono::steady_clock::now() - w.heldSince < kHeldReleaseMs)
            return false;
        w.held = w.handedOn = 0;
    }
    msg = front;
    const bool fromDesktop = w.queue.front().fromDesktop;
    w.queue.pop_front();
    if (IsButtonPress(msg.message) && (w.handedBack & button)) w.handedBack &= ~button;  // its release never came
    if (IsButtonRelease(msg.message) && (w.handedBack & button)) {
        w.handedBack &= ~button;
        msg.message = WM_MOUSEMOVE;  // the press went to the form that closed
    }
    if (IsMouseMessage(msg.message)) {
        msg.wParam &= ~FlagsOfButtons(w.handedBack);
        w.lastFlags = msg.wParam & 0xFFFF;
        w.lastPlace = msg.lParam;
    }
    if (IsButtonPress(msg.message)) {
        // A press is held until the program waits when it came from the desktop (its release
        // comes whenever the user lets go), or when its release is queued behind it already
        // (a click put in at once); a script gives its release as a step of its own.
        const bool held = fromDesktop || std::any_of(w.queue.begin(), w.queue.end(), [&](const WindowState::Queued& q) {
            return IsButtonRelease(q.msg.message) && ButtonOfMessage(q.msg.message) == button;
        });
        if (held) HoldButton(button);
        w.down |= button;
        w.pressX[ButtonIndex(button)] = static_cast<int16_t>(msg.lParam & 0xFFFF);
        w.pressY[ButtonIndex(button)] = static_cast<int16_t>((static_cast<uint32_t>(msg.lParam) >> 16) & 0xFFFF);
    }
    if (IsButtonRelease(msg.message)) {
        // The desktop's next press of the button waits for the program to see it up.
        if (fromDesktop) HoldButton(button);
        w.down &= ~button;
    }
    return true;
}

// The program has looked at its buttons: the changes kept back may come. Presses handed on
// stay held through this wait, for the loop that takes over. A wait for the release that pauses
// with no button down reads a button as down that the desktop does not: it takes the next
// press as any loop does, so that it cannot wait for ever behind a press it keeps back.
void EndHeldPresses() {
    auto& w = W();
    if (w.releaseWaits > 0 && w.down == 0) w.releaseWaitLifted = true;
    w.held &= w.handedOn;
    w.handedOn = 0;
}

// Puts a pointer move at the head of the queue that brings the program the pointer's place
// and the buttons without those handed back.
void PostStateRefresh(int32_t place, uint32_t flags) {
    auto& w = W();
    w.queue.push_front({Message{WM_MOUSEMOVE, flags & ~FlagsOfButtons(w.handedBack), place}});
}

}  // namespace

bool PeekMessage(Message& msg) {
    auto& w = W();
    FlushToScreen();
    ProcessDesktopEvents();
    if (TakeQueued(msg)) {
        w.emptyPeeks = 0;
        return true;
    }
    if (!w.queue.empty()) return false;
    if (w.widget && w.invalidSet && !w.paintSent) {
        w.paintSent = true;
        msg = Message{WM_PAINT, 0, 0};
        w.emptyPeeks = 0;
        return true;
    }
    if (script::IsScripted() && ++w.emptyPeeks >= kSpinningPeeks) WaitMessage();
    return false;
}

uint32_t HandBackButtons(int left, int top, int right, int bottom) {
    auto& w = W();
    uint32_t ended = 0;
    for (uint32_t button : {1u, 2u, 4u}) {
        if (!(w.down & button)) continue;
        const size_t i = ButtonIndex(button);
        if (w.pressX[i] >= left && w.pressX[i] < right && w.pressY[i] >= top && w.pressY[i] < bottom) ended |= button;
    }
    if (!ended) return 0;
    w.down &= ~ended;
    w.held &= ~ended;
    w.handedOn &= ~ended;
    w.handedBack |= ended;
    PostStateRefresh(w.lastPlace, w.lastFlags);
    return FlagsOfButtons(ended);
}

void HandOnButtons() {
    auto& w = W();
    w.handedOn = w.held & w.down;
}

ButtonReleaseWait::ButtonReleaseWait() {
    auto& w = W();
    if (w.releaseWaits++ == 0) w.releaseWaitLifted = false;
}

ButtonReleaseWait::~ButtonReleaseWait() { --W().releaseWaits; }

int32_t DispatchMessage(const Message& msg) {
    auto& w = W();
    if (w.proc) return w.proc(msg);
    return DefaultWindowProcedure(msg);
}

namespace {

bool SomethingPending() {
    auto& w = W();
    return !w.queue.empty() || (w.widget && w.invalidSet && !w.paintSent);
}

// Scripted input: the next step into the queue; none left ends the script.
void HandOverScriptStep(const char* what) {
    auto& w = W();
    if (w.scriptSteps.empty()) script::RunCrawlIdle();
    if (w.scriptSteps.empty()) script::Exhausted(what);
    WindowState::ScriptStep step = std::move(w.scriptSteps.front());
    w.scriptSteps.pop_front();
    for (const Message& m : step.messages) w.queue.push_back({m});
    if (step.action) step.action();
}

}  // namespace

void WaitMessage() {
    auto& w = W();
    w.emptyPeeks = 0;
    EndHeldPresses();
    FlushToScreen();
    ProcessDesktopEvents();
    if (SomethingPending()) return;
    if (script::IsScripted()) {
        HandOverScriptStep("a wait for input");
        return;
    }
    // Sleep until the desktop sends something. The wake-up every 100 ms serves what the
    // program times without a message (pointer hints count in tenths of a second); a shorter
    // period made the idle program run its whole wait pass a hundred times a second.
    constexpr int kIdleWakeMs = 100;
    if (QCoreApplication::instance()) {
        QTimer::singleShot(kIdleWakeMs, [] {});
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } else {
        QThread::msleep(kIdleWakeMs);
    }
}

void PollIdle() {
    auto& w = W();
    w.emptyPeeks = 0;
    EndHeldPresses();
    FlushToScreen();
    ProcessDesktopEvents();
    if (SomethingPending()) return;
    if (script::IsScripted()) {
        HandOverScriptStep("a polling wait for input");
        return;
    }
    QThread::msleep(1);
}

void PostMessage(const Message& msg) { W().queue.push_back({msg}); }

void PostQuitMessage(int exitCode) { W().queue.push_back({Message{WM_QUIT, static_cast<uint32_t>(exitCode), 0}}); }

size_t QueuedMessageCount() { return W().queue.size(); }

void PostScriptStep(const Message* messages, size_t count) {
    W().scriptSteps.push_back({std::vector<Message>(messages, messages + count), nullptr});
}

void PostScriptAction(std::function<void()> action) { W().scriptSteps.push_back({{}, std::move(action)}); }

size_t PendingScriptSteps() { return W().scriptSteps.size(); }

void DiscardMessages() {
    auto& w = W();
    w.queue.clear();
    w.scriptSteps.clear();
    w.invalidSet = false;
    w.paintSent = false;
    w.emptyPeeks = 0;
    w.down = w.held = w.handedOn = w.handedBack = 0;
    w.lastFlags = 0;
    w.lastPlace = 0;
    w.testSleptMs = 0;
}

void SleepMs(uint32_t ms) {
    if (ms == 0) return;
    W().emptyPeeks = 0;
    EndHeldPresses();  // a loop that sleeps between its polls has looked at its presses
    if (TestClockOn()) {
        // The test clock: the time passes at once. The desktop is served once per
        // kDesktopServeMs of clock time, as a real sleep would serve it: a loop that
        // sleeps a millisecond at a time through minutes of clock time would otherwise
        // spend nearly all its real time asking the desktop for events.
        constexpr uint32_t kDesktopServeMs = 10;
        auto& w = W();
        w.testSleptMs += ms;
        if (w.testSleptMs >= kDesktopServeMs) {
            w.testSleptMs = 0;
            ProcessDesktopEvents();
        }
        AdvanceTestClock(ms);
        return;
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        FlushToScreen();
        ProcessDesktopEvents();
        qint64 left = static_cast<qint64>(ms) - t.elapsed();
        if (left > 0) QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 10)));
    }
}

void InvalidateRect(const PixelRect& rect) {
    auto& w = W();
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    if (w.invalidSet) {
        Unite(w.invalid, rect);
    } else {
        w.invalid = rect;
        w.invalidSet = true;
    }
    w.paintSent = false;
}

void InvalidateWindow() {
    int width = 0, height = 0;
    GetClientSize(width, height);
    InvalidateRect(PixelRect{0, 0, width, height});
}

bool GetUpdateRect(PixelRect& rect) {
    auto& w = W();
    if (!w.invalidSet) return false;
    rect = w.invalid;
    return true;
}

Dc* BeginPaint() {
    auto& w = W();
    w.invalidSet = false;
    w.paintSent = false;
    return w.dc;
}

void EndPaint() { FlushToScreen(); }

void FlushToScreen() {
    auto& w = W();
    if (!w.dc || !w.widget) return;
    PixelRect r;
    if (TakeDirtyRect(w.dc, r) && w.widget->isVisible())
        w.widget->update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

// ---- Cursor, capture, beep -----------------------------------------------------

void SetCursor(CursorKind kind) {
    auto& w = W();
    w.cursor = kind;
    if (!w.widget) return;
    switch (kind) {
        case CursorKind::Arrow: w.widget->setCursor(Qt::ArrowCursor); break;
        case CursorKind::Cross: w.widget->setCursor(Qt::CrossCursor); break;
        case CursorKind::None: w.widget->setCursor(Qt::BlankCursor); break;
        case CursorKind::Relief: w.widget->setCursor(Qt::UpArrowCursor); break;
        case CursorKind::Help: w.widget->setCursor(Qt::WhatsThisCursor); break;
    }
}

CursorKind CurrentCursor() { return W().cursor; }

void SetCursorPosition(int screenX, int screenY) {
    if (script::IsScripted()) return;
    QCursor::setPos(screenX, screenY);
}

void CaptureMouse() {
    // Qt keeps delivering mouse events to the widget while a button is held.
}

void ReleaseMouse() {}

void MessageBeep(uint32_t type) {
    script::RecordBeep(type);
    if (!script::IsScripted()) QApplication::beep();
}

bool SaveBackbufferPng(const std::string& path) {
    auto& w = W();
    if (!w.backbuffer) return false;
    return w.backbuffer->save(QString::fromStdString(path), "PNG");
}

QWidget* MainWindowWidget() { return W().widget; }

// ---- Desktop input (tests) -----------------------------------------------------

void PostDesktopMouseButton(bool press, uint32_t button, int x, int y) {
    auto& w = W();
    if (!w.widget) return;
    const Qt::MouseButton qtButton = button == 2 ? Qt::RightButton : button == 4 ? Qt::MiddleButton : Qt::LeftButton;
    const QPointF local(x, y);
    const QPointF global = w.widget->mapToGlobal(local);
    QCoreApplication::postEvent(w.widget,
                                new QMouseEvent(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local,
                                                global, qtButton, press ? qtButton : Qt::NoButton, Qt::NoModifier));
}

void PlaceInside(QWidget& dialog, const QWidget& owner) {
    dialog.adjustSize();
    const QRect area = owner.frameGeometry();
    const QSize size = dialog.frameGeometry().size().expandedTo(dialog.sizeHint());
    int x = area.left() + (area.width() - size.width()) / 2;
    int y = area.top() + (area.height() - size.height()) / 2;
    x = std::max(area.left(), std::min(x, area.right() + 1 - size.width()));
    y = std::max(area.top(), std::min(y, area.bottom() + 1 - size.height()));
    dialog.move(x, y);
}

uint32_t MainWindowActivations() { return g_activations; }

}  // namespace zevo::platform
