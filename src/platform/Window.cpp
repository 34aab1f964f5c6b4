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
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <deque>
#include <memory>
#include <vector>

#include "platform/DcQt.h"
#include "platform/DesktopInput.h"
#include "platform/Encoding.h"
#include "platform/QtKeys.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"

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
    std::deque<Message> queue;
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
    // The buttons whose press was delivered, with its release already queued, since the
    // program last waited: the release is held back until it waits again (one pass of its
    // loop has looked at the press), or until it has polled kHeldReleasePolls times without a wait (a loop that polls for the
    // release without waiting still gets it). So no click is lost, however short.
    uint32_t pressSeen = 0;
    int heldPolls = 0;
    // The buttons whose press the program took since it last waited, slept or polled idly.
    // A release the desktop sends for one of them before that (it came in the same pump as
    // its press, or in the next one, before the program looked at the button state) is
    // held back as a release queued behind its press is.
    uint32_t pressTaken = 0;
    // Peeks in a row that found nothing, with no wait or sleep between them (scripted
    // input only): a loop that polls without ever waiting.
    uint32_t emptyPeeks = 0;
    // Test-clock milliseconds slept since the desktop was last served in a sleep.
    uint32_t testSleptMs = 0;
};

constexpr int kHeldReleasePolls = 100;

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

// Queues a message the desktop sent: a release whose press the program took since it
// last waited is marked to be held back (see WindowState::pressTaken).
void PostDesktopInput(const Message& msg) {
    auto& w = W();
    const uint32_t button = ButtonOfMessage(msg.message);
    if (IsButtonRelease(msg.message) && (w.pressTaken & button)) w.pressSeen |= button;
    w.queue.push_back(msg);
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
    switch (mode) {
        case ShowMode::Hidden: w.widget->hide(); break;
        case ShowMode::Shown: w.widget->show(); break;
        case ShowMode::Maximised: w.widget->showMaximized(); break;
    }
}

bool WindowExists() { return W().widget != nullptr; }

void DestroyWindow() {
    auto& w = W();
    if (w.dc) DestroyDc(w.dc);
    w.dc = nullptr;
    delete w.widget;
    w.widget = nullptr;
    w.backbuffer.reset();
    w.queue.clear();
    w.invalidSet = false;
    w.paintSent = false;
}

void SetWindowTitle(const std::string& windowsText) {
    auto& w = W();
    w.title = windowsText;
    if (w.widget) w.widget->setWindowTitle(QString::fromStdString(WindowsToUtf8(windowsText)));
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

bool PeekMessage(Message& msg) {
    auto& w = W();
    FlushToScreen();
    ProcessDesktopEvents();
    if (!w.queue.empty()) {
        const uint32_t button = ButtonOfMessage(w.queue.front().message);
        if (IsButtonRelease(w.queue.front().message) && (w.pressSeen & button)) {
            if (++w.heldPolls < kHeldReleasePolls) return false;
            w.pressSeen = 0;
            w.heldPolls = 0;
        }
        msg = w.queue.front();
        w.queue.pop_front();
        w.emptyPeeks = 0;
        if (IsButtonPress(msg.message)) {
            // Only a release that is already waiting behind its press is held: a click too
            // short for the program to have polled in between. (A release the desktop sends
            // later, before the program waited, is marked when it comes.)
            const uint32_t pressed = ButtonOfMessage(msg.message);
            w.pressTaken |= pressed;
            for (const Message& later : w.queue)
                if (IsButtonRelease(later.message) && ButtonOfMessage(later.message) == pressed) {
                    w.pressSeen |= pressed;
                    break;
                }
        }
        return true;
    }
    if (w.widget && w.invalidSet && !w.paintSent) {
        w.paintSent = true;
        msg = Message{WM_PAINT, 0, 0};
        w.emptyPeeks = 0;
        return true;
    }
    if (script::IsScripted() && ++w.emptyPeeks >= kSpinningPeeks) WaitMessage();
    return false;
}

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
    for (const Message& m : step.messages) w.queue.push_back(m);
    if (step.action) step.action();
}

}  // namespace

void WaitMessage() {
    auto& w = W();
    w.emptyPeeks = 0;
    w.pressSeen = 0;  // the program looked at its presses: their releases may come
    w.heldPolls = 0;
    w.pressTaken = 0;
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
    w.pressTaken = 0;
    FlushToScreen();
    ProcessDesktopEvents();
    if (SomethingPending()) return;
    if (script::IsScripted()) {
        HandOverScriptStep("a polling wait for input");
        return;
    }
    QThread::msleep(1);
}

void PostMessage(const Message& msg) { W().queue.push_back(msg); }

void PostQuitMessage(int exitCode) { W().queue.push_back(Message{WM_QUIT, static_cast<uint32_t>(exitCode), 0}); }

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
    w.pressSeen = w.pressTaken = 0;
    w.testSleptMs = 0;
    w.heldPolls = 0;
}

void SleepMs(uint32_t ms) {
    if (ms == 0) return;
    W().emptyPeeks = 0;
    W().pressTaken = 0;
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
