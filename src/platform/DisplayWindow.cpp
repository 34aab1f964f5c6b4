/*
 * Runs a modal page that the program paints through callbacks, either in a Qt dialog or, under
 * scripted input, in a loop over the message queue with no window. RunDisplayWindow picks the way
 * and returns once the page is closed. Both ways turn input into the same DisplayWindowEvents
 * calls, with positions counted on the page and not in the window. The page is painted whole on a
 * temporary context, whose image goes to the screen or into the script's record. A true result
 * from MouseUp or Wheel closes the page, as Escape does, and Destroyed follows the closing.
 */
#include "platform/DisplayWindow.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "platform/Dc.h"
#include "platform/DcQt.h"
#include "platform/Encoding.h"
#include "platform/MessageBoxQt.h"
#include "platform/QtKeys.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "platform/WindowQt.h"

namespace zevo::platform {

namespace {

// A scroll range of 500 in a window 248 high gives a page of 501 rows; a range of 0 gives 248, so
// the page is never shorter than the window.
int PageHeight(const DisplayWindowSetup& setup) { return std::max(setup.clientHeight, setup.scrollRange + 1); }

// GetPixelValue gives red in the low byte and the picture wants it in the high one, so red and
// blue change places while green stays: 0x332211 becomes 0x112233.
script::Picture PictureOf(Dc* dc) {
    script::Picture p;
    p.width = DcWidth(dc);
    p.height = DcHeight(dc);
    p.pixels.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint32_t c = GetPixelValue(dc, x, y);
            p.pixels[static_cast<size_t>(y) * p.width + x] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        }
    return p;
}

// ---- Scripted window ---------------------------------------------------------------------------

void RunScripted(const DisplayWindowSetup& setup, DisplayWindowEvents& events) {
    script::ShownDisplayWindow shown;
    shown.caption = setup.caption;
    shown.left = setup.left;
    shown.top = setup.top;
    shown.width = setup.clientWidth;
    shown.height = setup.clientHeight;
    shown.scrollRange = setup.scrollRange;
    const size_t record = script::RecordDisplayWindow(shown);
    // At the largest scroll position the page's last row is the window's last row: a range of 500
    // and a height of 248 give 253. A page that fits gives 0, since std::clamp below must not get
    // an upper bound under its lower one.
    const int maxScroll = std::max(0, setup.scrollRange + 1 - setup.clientHeight);
    // Each painting starts on a new context, so Paint must draw the whole page and cannot build on
    // the last picture. The pixels are copied into the record before the context is destroyed.
    auto paint = [&] {
        Dc* dc = CreateMemoryDc(std::max(1, setup.clientWidth), PageHeight(setup));
        events.Paint(dc, DcWidth(dc), DcHeight(dc));
        script::RecordDisplayPicture(PictureOf(dc));
        DestroyDc(dc);
    };
    // Raised before the first painting, so that whatever the handler sets up already shows in the
    // first recorded picture.
    events.Activated();
    paint();
    bool control = false, shift = false, open = true;
    while (open) {
        Message m;
        if (!PeekMessage(m)) {
            WaitMessage();
            continue;
        }
        // The casts to 16 bits keep the sign of a position left of or above the window: 0xFFFF
        // becomes -1, not 65535.
        const int x = static_cast<int16_t>(m.lParam & 0xFFFF), y = static_cast<int16_t>((m.lParam >> 16) & 0xFFFF);
        switch (m.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                // Key messages do not carry the modifiers, so they are followed here from press to
                // release; button messages bring theirs in wParam.
                if (m.wParam == VK_CONTROL) control = true;
                if (m.wParam == VK_SHIFT) shift = true;
                if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE && !control && !shift) {
                    // Escape closes the page, as on the desktop; its character goes with it.
                    Message rest;
                    // The message after Escape is dropped only when it is Escape's own character.
                    // Anything else has already been taken from the queue and is dispatched, or it
                    // would be lost.
                    if (PeekMessage(rest) && !(rest.message == WM_CHAR && rest.wParam == 27)) DispatchMessage(rest);
                    open = false;
                    break;
                }
                events.KeyDown(m.wParam, control, shift, m.message == WM_SYSKEYDOWN);
                break;
            case WM_KEYUP:
            case WM_SYSKEYUP:
                if (m.wParam == VK_CONTROL) control = false;
                if (m.wParam == VK_SHIFT) shift = false;
                break;
            case WM_CHAR: events.KeyPress(static_cast<uint8_t>(m.wParam)); break;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
            case WM_MBUTTONUP: {
                const DisplayButton b = m.message == WM_LBUTTONUP   ? DisplayButton::Left
                                        : m.message == WM_RBUTTONUP ? DisplayButton::Right
                                                                    : DisplayButton::Middle;
                // The message counts y from the top of the window, the handler from the top of the
                // page: y 10 at scroll position 16 arrives as 26.
                if (events.MouseUp(b, x, y + shown.scrollPosition, (m.wParam & MK_CONTROL) != 0,
                                   (m.wParam & MK_SHIFT) != 0))
                    open = false;
                break;
            }
            case WM_MOUSEWHEEL: {
                // The high word is a signed step: 0xFF88 becomes -120, a notch towards the user.
                const int delta = static_cast<int16_t>(m.wParam >> 16);
                const int step = delta > 0 ? -kDisplayScrollIncrement : kDisplayScrollIncrement;
                // Scrolling comes before the event, so the handler gets y by the new position. The
                // clamp shortens the last step: from 4, a step of -8 ends at 0.
                shown.scrollPosition = std::clamp(shown.scrollPosition + step, 0, maxScroll);
                if (events.Wheel(delta, x, y + shown.scrollPosition, m.wParam & 0xFFFF)) open = false;
                break;
            }
            // These are swallowed, as the page acts on releases only; through the default branch
            // they would reach the main window behind it.
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_MOUSEMOVE: break;
            default: DispatchMessage(m); break;
        }
        // The message that closes the page paints nothing more, so the last recorded picture is
        // the one from before it. The record is updated either way, to keep the final scroll
        // position.
        if (open) paint();
        script::UpdateDisplayWindow(record, shown);
    }
    events.Destroyed();
}

// ---- The desktop's window ------------------------------------------------------------------------

class PageWidget final : public QWidget {
public:
    PageWidget(QWidget* parent, DisplayWindowEvents& events, QDialog& dialog)
        : QWidget(parent), events_(events), dialog_(dialog) {}

protected:
    // The widget is as large as the whole page, so the context covers hidden rows too. The
    // finished image is drawn from the page's origin, and Qt clips it to the part in view.
    void paintEvent(QPaintEvent*) override {
        Dc* dc = CreateMemoryDc(std::max(1, width()), std::max(1, height()));
        events_.Paint(dc, DcWidth(dc), DcHeight(dc));
        QPainter painter(this);
        if (const QImage* image = DcImage(dc)) painter.drawImage(0, 0, *image);
        DestroyDc(dc);
    }
    // Positions need no scroll offset here, because this widget is the page itself and the scroll
    // area moves it. If the page stays open it is painted again, as the handler may have changed
    // what it shows.
    void mouseReleaseEvent(QMouseEvent* e) override {
        const DisplayButton b = e->button() == Qt::LeftButton    ? DisplayButton::Left
                                : e->button() == Qt::RightButton ? DisplayButton::Right
                                : e->button() == Qt::MiddleButton ? DisplayButton::Middle
                                                                  : DisplayButton::None;
        const auto mods = e->modifiers();
        if (events_.MouseUp(b, static_cast<int>(e->position().x()), static_cast<int>(e->position().y()),
                            mods & Qt::ControlModifier, mods & Qt::ShiftModifier))
            dialog_.accept();
        else
            update();
    }

private:
    DisplayWindowEvents& events_;
    QDialog& dialog_;
};

// The frame around the page: a scroll area holding a PageWidget of full page size. It translates
// Qt's wheel, key and activation events for the program and closes through accept(), which ends
// exec() in RunDisplayWindow.
class DisplayDialog final : public QDialog {
public:
    DisplayDialog(const DisplayWindowSetup& setup, DisplayWindowEvents& events)
        : QDialog(MainWindowWidget() ? MainWindowWidget() : QApplication::activeWindow()), events_(events) {
        setWindowTitle(QString::fromStdString(WindowsToUtf8(setup.caption)));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        scroll_ = new QScrollArea(this);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setVerticalScrollBarPolicy(setup.scrollRange > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        scroll_->verticalScrollBar()->setSingleStep(kDisplayScrollIncrement);
        page_ = new PageWidget(scroll_, events, *this);
        page_->setFixedSize(setup.clientWidth, PageHeight(setup));
        scroll_->setWidget(page_);
        // Wheel events are caught at the viewport, before the scroll area acts on them, so that
        // eventFilter alone decides how far a step goes.
        scroll_->viewport()->installEventFilter(this);
        layout->addWidget(scroll_);
        // The scroll bar takes its width from the window, so that width is added here; otherwise
        // it would cover the right edge of the page.
        setFixedSize(setup.clientWidth + (setup.scrollRange > 0 ? scroll_->verticalScrollBar()->sizeHint().width() : 0),
                     setup.clientHeight);
        // Over the main window the window stands centred as it shows (StandOverMainWindow),
        // never where nobody looks; the program's place counts only without one.
        if (!MainWindowWidget()) move(setup.left, setup.top);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            auto* e = static_cast<QWheelEvent*>(event);
            const int delta = e->angleDelta().y();
            QScrollBar* bar = scroll_->verticalScrollBar();
            // setValue keeps the position within the bar's range. The handler below adds
            // bar->value() after this, so its y belongs to the page as scrolled.
            bar->setValue(bar->value() + (delta > 0 ? -kDisplayScrollIncrement : kDisplayScrollIncrement));
            uint32_t flags = 0;
            if (e->buttons() & Qt::LeftButton) flags |= MK_LBUTTON;
            if (e->buttons() & Qt::RightButton) flags |= MK_RBUTTON;
            if (e->buttons() & Qt::MiddleButton) flags |= MK_MBUTTON;
            if (e->modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
            if (e->modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
            if (events_.Wheel(delta, static_cast<int>(e->position().x()),
                              static_cast<int>(e->position().y()) + bar->value(), flags))
                accept();
            // The event ends here; passed on, it would make the scroll area scroll a second time.
            return true;
        }
        return QDialog::eventFilter(object, event);
    }
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        StandOverMainWindow(*this);
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Escape closes the page as the right button does: without a window manager the
        // window has no title bar and no close button.
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            accept();
            return;
        }
        const auto mods = e->modifiers();
        // A key without a virtual-key code gives 0 and raises no KeyDown, though its character may
        // still follow.
        if (const uint32_t vk = VirtualKeyOfQtKey(e->key()))
            events_.KeyDown(vk, mods & Qt::ControlModifier, mods & Qt::ShiftModifier, mods & Qt::AltModifier);
        // Just a single Windows byte counts as a typed character. Keys without text give an empty
        // string and are left out, and so are characters typed with Alt held.
        const std::string text = Utf8ToWindows(e->text().toStdString());
        if (text.size() == 1 && !(mods & Qt::AltModifier)) events_.KeyPress(static_cast<uint8_t>(text[0]));
        page_->update();
    }
    void changeEvent(QEvent* event) override {
        QDialog::changeEvent(event);
        // This change is also reported when the window loses activation; isActiveWindow() lets
        // only the gain through.
        if (event->type() == QEvent::ActivationChange && isActiveWindow()) events_.Activated();
    }

private:
    DisplayWindowEvents& events_;
    QScrollArea* scroll_ = nullptr;
    PageWidget* page_ = nullptr;
};

}  // namespace

void RunDisplayWindow(const DisplayWindowSetup& setup, DisplayWindowEvents& events) {
    if (script::IsScripted()) {
        RunScripted(setup, events);
        return;
    }
    if (!QApplication::instance()) return;
    {
        // The inner block destroys the dialog before Destroyed is raised, so that handler runs
        // with the window already gone.
        DisplayDialog dialog(setup, events);
        WatchBox(dialog);
        dialog.exec();
        ShowAgainUnder(dialog);
    }
    events.Destroyed();
}

}  // namespace zevo::platform
