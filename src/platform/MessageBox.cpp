/*
 * Shows a modal Qt box for Windows-style flags and gives back the matching answer number.
 * MessageBox takes one of three paths: a scripted answer with no window, a line on stderr when no
 * application object exists, or a real box centred over the main window. The button captions and
 * the watcher live in function-local statics that the setters fill and later boxes read. With a
 * watcher set, a box reports its place and closes itself as soon as its event loop runs, so
 * WatchBox has to be called before exec.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/Encoding.h"
#include "platform/MessageBoxQt.h"
#include "platform/Script.h"
#include "platform/ShownBoxes.h"
#include "platform/WindowQt.h"

namespace zevo::platform {

namespace {

QString ToQt(const std::string& windowsText) { return QString::fromStdString(WindowsToUtf8(windowsText)); }

// The buttons of a box type, with the answer each gives; the first is the default.
std::vector<std::pair<QMessageBox::StandardButton, int>> ButtonsOf(uint32_t type) {
    switch (type) {
        case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_ABORTRETRYIGNORE:
            return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        case MB_YESNOCANCEL:
            return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        default: return {{QMessageBox::Ok, IDOK}};
    }
}

BoxButtonTexts& ButtonTexts() {
    static BoxButtonTexts texts;
    return texts;
}

// The program's caption of a standard button, empty for none.
const std::string& CaptionOf(QMessageBox::StandardButton button) {
    // Returned for Abort, Retry and Ignore, and looks the same to the caller as a caption never
    // set: both leave the platform's text.
    static const std::string none;
    const BoxButtonTexts& t = ButtonTexts();
    switch (button) {
        case QMessageBox::Ok: return t.ok;
        case QMessageBox::Cancel: return t.cancel;
        case QMessageBox::Yes: return t.yes;
        case QMessageBox::No: return t.no;
        default: return none;
    }
}

QMessageBox::Icon IconOf(uint32_t flags) {
    // Compares the whole field, since MB_ICONEXCLAMATION (0x30) contains the bits of both
    // MB_ICONHAND and MB_ICONQUESTION.
    switch (flags & MB_ICONMASK) {
        case MB_ICONHAND: return QMessageBox::Critical;
        case MB_ICONQUESTION: return QMessageBox::Question;
        case MB_ICONEXCLAMATION: return QMessageBox::Warning;
        case MB_ICONASTERISK: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

// The answer of a box closed without a button (Escape or the window's close button).
int ClosedAnswer(uint32_t type) {
    // Serves as the answer without an application object as well, and is handed to the script as a
    // value to fall back on.
    switch (type) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_RETRYCANCEL: return IDCANCEL;
        case MB_YESNO: return IDNO;
        case MB_ABORTRETRYIGNORE: return IDABORT;
        default: return IDOK;
    }
}

std::function<void(const ShownBoxPlace&)>& Watcher() {
    static std::function<void(const ShownBoxPlace&)> watcher;
    return watcher;
}

// Right and bottom lie one past the last pixel: left 10 and width 5 give 15, where QRect::right()
// would give 14.
PixelRect RectOf(const QRect& r) { return PixelRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// The message box, which takes the keyboard when it shows.
class Box final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e);
        StandOverMainWindow(*this);
    }
};

}  // namespace

// Centres the box on the main window and gives it the keyboard. With a window at 100 that is 800
// wide, a box 300 wide goes to 350; one 900 wide stays at 100, as the offset is not allowed below
// 0. Without a main window the box keeps its place.
void StandOverMainWindow(QWidget& box) {
    if (const QWidget* owner = MainWindowWidget()) {
        // The size is the shown one now (a box settles its size as it shows).
        const QRect area = owner->frameGeometry();
        const QSize size = box.frameGeometry().size();
        const int x = area.left() + std::max(0, (area.width() - size.width()) / 2);
        const int y = area.top() + std::max(0, (area.height() - size.height()) / 2);
        box.move(x, y);  // a window's position is that of its frame
    }
    box.raise();
    box.activateWindow();
    box.setFocus(Qt::ActiveWindowFocusReason);
}

void WatchBox(QDialog& box) {
    if (!Watcher()) return;
    // The zero timer fires once the box's event loop is running, when the box has its final place.
    // Using the box as context drops the call if the box is destroyed first.
    QTimer::singleShot(0, &box, [&box] {
        ShownBoxPlace place;
        place.box = RectOf(box.frameGeometry());
        if (const QWidget* owner = MainWindowWidget()) place.mainWindow = RectOf(owner->frameGeometry());
        // Asked again because the watcher may have been taken away since the timer was set.
        if (Watcher()) Watcher()(place);
        box.reject();
    });
}

// Has the main window repaint the part the box covered. The box's frame is in screen coordinates,
// so it is mapped into the window and cut to its area; update only queues the painting.
void ShowAgainUnder(const QWidget& box) {
    QWidget* owner = MainWindowWidget();
    if (!owner || !owner->isVisible()) return;
    const QRect covered(owner->mapFromGlobal(box.frameGeometry().topLeft()), box.frameGeometry().size());
    owner->update(covered.intersected(owner->rect()));
}

void SetShownBoxWatcher(std::function<void(const ShownBoxPlace&)> watcher) { Watcher() = std::move(watcher); }

void SetBoxButtonTexts(const BoxButtonTexts& texts) { ButtonTexts() = texts; }

// Refers to the live texts, so a later SetBoxButtonTexts shows through a reference kept from here.
const BoxButtonTexts& BoxButtonTextsInForce() { return ButtonTexts(); }

int MessageBox(const std::string& windowsCaption, const std::string& windowsText, uint32_t flags) {
    uint32_t type = flags & MB_TYPEMASK;
    if (script::IsScripted()) {
        // The answer is taken before the box is recorded, so a box for which this throws leaves no
        // record.
        int answer = script::PopBoxAnswer("message box \"" + WindowsToUtf8(windowsCaption) + "\": " +
                                          WindowsToUtf8(windowsText),
                                          script::CrawlBoxAnswer(windowsText, ClosedAnswer(type)));
        script::RecordBox(script::ShownBox{windowsCaption, windowsText, flags, answer});
        return answer;
    }
    if (!QApplication::instance()) {
        std::fprintf(stderr, "%s: %s\n", WindowsToUtf8(windowsCaption).c_str(), WindowsToUtf8(windowsText).c_str());
        return ClosedAnswer(type);
    }
    QWidget* owner = MainWindowWidget();
    Box box(IconOf(flags), ToQt(windowsCaption), ToQt(windowsText), QMessageBox::NoButton,
            owner ? owner : QApplication::activeWindow());
    // Without this Qt guesses the format, and a text containing something like <b> could be shown
    // as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    auto buttons = ButtonsOf(type);
    // The third button is tested first and wins if both flags are set. MB_YESNO | MB_DEFBUTTON2
    // gives index 1, No; MB_OKCANCEL | MB_DEFBUTTON3 gives 2, which that box lacks, so OK becomes
    // the default.
    size_t defaultIndex = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
    if (defaultIndex >= buttons.size()) defaultIndex = 0;
    std::vector<QAbstractButton*> made;
    for (size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* b = box.addButton(buttons[i].first);
        // The first letter of Yes, No and Cancel is the button's key with Alt, as on the
        // system the boxes come from ("&Ja", "&Nein"); a "&" in a caption is shown as one.
        const std::string& caption = CaptionOf(buttons[i].first);
        if (!caption.empty()) {
            // The "&" signs are doubled before the key marker goes in front, or the marker would
            // be doubled too: "R&D" on the No button becomes "&R&&D".
            QString text = ToQt(caption).replace("&", "&&");
            if (buttons[i].first != QMessageBox::Ok) text.prepend('&');
            b->setText(text);
        }
        made.push_back(b);
        if (i == defaultIndex) box.setDefaultButton(b);
    }
    WatchBox(box);
    box.exec();
    ShowAgainUnder(box);
    QAbstractButton* clicked = box.clickedButton();
    // made runs parallel to buttons, so the index of the clicked button finds its answer. No match
    // means the box closed without one of them, as after the watcher's reject.
    for (size_t i = 0; i < made.size(); ++i)
        if (made[i] == clicked) return buttons[i].second;
    return ClosedAnswer(type);
}

}  // namespace zevo::platform
