// Clicks and keys on a real X server (Xvfb, driven by xdotool): each acts when it is given,
// on the window it was given to, whatever its length. Clicks are given as taps (press and
// release at once) and as presses held long enough that the program acts on the press
// before the release comes, as it does on a fast machine.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/TextSections.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "e2e/McgSession.h"
#include "e2e/XvfbSession.h"
#include "probing/RectangleProbe.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/McgController.h"
#include "support/ReliefTestFiles.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/SignText.h"

namespace zevo {
namespace {

using namespace test::xsession;

// A LANG MCG on a pseudo-terminal, for the started program to open as a serial device: a
// thread of the test answers what the program sends as the controller does.
class PtyMcg {
public:
    PtyMcg() {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        device_ = name;
        termios t{};
        tcgetattr(master_, &t);
        cfmakeraw(&t);
        tcsetattr(master_, TCSANOW, &t);
        thread_ = std::thread([this] { Serve(); });
    }
    ~PtyMcg() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    PtyMcg(const PtyMcg&) = delete;
    PtyMcg& operator=(const PtyMcg&) = delete;

    // The slave side's path, "" when no pseudo-terminal could be had.
    const std::string& Device() const { return device_; }
    // What the controller followed so far.
    int Measures() {
        std::lock_guard<std::mutex> lock(mutex_);
        return mcg_.measures;
    }
    std::vector<std::array<int32_t, 3>> Moves() {
        std::lock_guard<std::mutex> lock(mutex_);
        return mcg_.moves;
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            uint8_t bytes[256];
            const ssize_t n = read(master_, bytes, sizeof bytes);
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (ssize_t i = 0; i < n; ++i) answer += mcg_(bytes[i]);
            }
            for (size_t done = 0; done < answer.size();) {
                const ssize_t w = write(master_, answer.data() + done, answer.size() - done);
                if (w > 0) done += static_cast<size_t>(w);
                else std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    int master_ = -1, slave_ = -1;  // the slave side stays open: the program's close hangs nothing up
    std::string device_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    test::McgController mcg_;
};

class DesktopInputTest : public XvfbSessionTest {
protected:
    // The records of layer 0 once there are at least `count` (the drawing writes each point
    // as it is taken), at most 20 s.
    std::vector<TVectorRecord> LayerRecords(size_t count) {
        std::vector<TVectorRecord> records;
        for (const auto deadline = Clock::now() + std::chrono::seconds(20); Clock::now() < deadline;) {
            records = test::ReadRecordFile(Path("Layer0.TMP"));
            if (records.size() >= count) break;
            Settle(200);
        }
        return records;
    }

    // "Linienzug" from the "Zeichnen" block of the side menu, by its hot keys.
    void StartPolyline() {
        Tool({"windowfocus", "--sync", main_});
        MoveTo(Middle().first, Middle().second);
        Tool({"key", "alt+z"});
        Settle();
        Tool({"key", "z"});
        Settle();
    }

    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    // Waits up to 30 s until the event log satisfies `done`.
    bool WaitForLog(const std::function<bool(const std::string&)>& done) {
        for (const auto deadline = Clock::now() + std::chrono::seconds(30); Clock::now() < deadline; Settle(100))
            if (done(EventLog())) return true;
        return false;
    }

    std::pair<int, int> Middle() const { return {(width_ - kSidePanelWidth) / 2, height_ / 2}; }

    // The panel that came up since `before` (the box of the rows and columns of the area in
    // which at least `dense` pixels changed, larger than the least size), waiting up to 30 s
    // for it. The area is the window below the header unless `within` names one.
    Area NewPanel(const Picture& before, const std::string& name, Area within = Area{0, 0, -1, -1, ""},
                  int dense = 60, int leastWidth = 100, int leastHeight = 100) {
        const Area window = within.x2 >= 0 ? within : Area{0, kHeaderHeight, width_ - 1, height_ - 1, "window"};
        for (const auto deadline = Clock::now() + std::chrono::seconds(30); Clock::now() < deadline;) {
            const Picture now = Shot(name);
            if (now.width != before.width || now.height != before.height) continue;
            const Area box = DenseDifferenceBox(before, now, window, dense);
            if (box.x2 - box.x1 > leastWidth && box.y2 - box.y1 > leastHeight) return box;
        }
        return Area{0, 0, -1, -1, "nothing"};
    }

    // "Rechteck mit runden Ecken" from the shapes of the "Zeichnen" block: the box of its
    // form once it stands.
    Area OpenRoundedRectangleForm() {
        OpenBlockFromTheMiddle("alt+z");
        Settle();
        const Picture block = Shot("block");
        Tool({"key", "r"});  // "Rechteck, Vieleck": its choice of shapes, 21 pixels a row
        const Area menu = NewPanel(block, "shapes");
        if (menu.x2 < 0) return menu;
        ClickAt(menu.x1 + 60, menu.y1 + 21 * 7 + 14, 0);  // row 7, "Rechteck mit runden Ecken"
        MoveTo(Middle().first, Middle().second);  // the cross-hair where it was in "block"
        return NewPanel(block, "form");
    }

    // The row at the top of the side menu that shows the pointer's place in the view.
    Area Readout() const {
        return Area{width_ - kSidePanelWidth - 1, kHeaderHeight, width_ - 1, kHeaderHeight + kSideMenuItemPitch, "readout"};
    }

    // The pointer moved into the view and to its middle: the readout shows the place there.
    // Focuses the window, puts the pointer over the view's middle and opens a side-menu block
    // by its Alt key.
    void OpenBlockFromTheMiddle(const std::string& altKey) {
        Tool({"windowfocus", "--sync", main_});
        MoveTo(Middle().first, Middle().second);
        Tool({"key", altKey});
    }

    void PointerToTheMiddle() {
        MoveTo(Middle().first + 20, Middle().second + 20);
        MoveTo(Middle().first, Middle().second);
        Settle();
    }

    // Starts the text line editor by `key` of the "Text" block (whose event-log line holds
    // `logged`; `limits`: the layout limits come first and are left by Esc), types a line,
    // starts a new one by a click beside it and places it by a second click.
    void PlaceANewTextLineByClicks(const char* key, const char* logged, bool limits, int holdMs = 0) {
        ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
        OpenBlockFromTheMiddle("alt+t");
        Settle();
        Tool({"key", key});
        ASSERT_TRUE(WaitForLog([&](const std::string& log) { return log.find(logged) != std::string::npos; }))
            << logged << " did not start";
        if (limits) {
            Settle(1500);
            Tool({"key", "Escape"});
            Settle(1500);
        }
        PointerToTheMiddle();
        Tool({"type", "AB"});
        Settle(1000);
        auto lineCount = [&] {
            const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("HS01.TMP"));
            int16_t count = 0;
            if (bytes.size() >= 37) std::memcpy(&count, bytes.data() + 35, sizeof count);
            return count;
        };
        auto storedLine = [&](int n) {
            const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("HS01.TMP"));
            TTextLine line{};
            const size_t at = kSignParamsSize + static_cast<size_t>(n - 1) * kTextLineRecordSize;
            if (bytes.size() >= at + sizeof line) std::memcpy(static_cast<void*>(&line), bytes.data() + at, sizeof line);
            return line;
        };
        const int viewWidth = width_ - kSidePanelWidth;
        const int typed = std::max<int>(lineCount(), 1);
        ClickAt(viewWidth / 4, height_ / 3, holdMs);
        Settle(1500);
        ASSERT_EQ(lineCount(), typed + 1) << "the click after typing did not start one new line";
        const TTextLine started = storedLine(typed + 1);
        MoveTo(viewWidth / 2, height_ * 2 / 3);
        Settle();
        ClickAt(viewWidth / 2, height_ * 2 / 3, holdMs);
        Settle(1500);
        EXPECT_EQ(lineCount(), typed + 1) << "the placing click made another line";
        const TTextLine placed = storedLine(typed + 1);
        EXPECT_GT(placed.X, started.X + 1.0f) << "the new line did not go where it was clicked";
        EXPECT_LT(placed.Y, started.Y - 1.0f) << "the new line did not go where it was clicked";
        // The placing click is taken once: the editor is back at typing, into the line placed,
        // which stays where it was put while the pointer moves on.
        MoveTo(viewWidth * 3 / 4, height_ / 2);
        Settle();
        Tool({"type", "CD"});
        Settle(1500);
        const TTextLine typedInto = storedLine(typed + 1);
        EXPECT_EQ(typedInto.Text.str(), "CD") << "the keys after the placing click did not type into the new line";
        EXPECT_EQ(typedInto.X, placed.X) << "the placed line moved after the placing click";
        EXPECT_EQ(typedInto.Y, placed.Y) << "the placed line moved after the placing click";
        Tool({"key", "Escape"});
    }

    // Clicks the check mark of a panel (22 pixels left of its close button, in its caption
    // strip), moves the pointer back to the middle of the view and checks that the window
    // shows what `before` showed and that no command ran.
    void ConfirmAndExpectTheScreenAsBefore(const Area& panel, int holdMs, const Picture& before,
                                           const std::string& name) {
        const size_t logged = EventLog().size();
        ClickAt(panel.x2 - 37, panel.y1 + 15, holdMs);
        PointerToTheMiddle();
        const Picture after = Shot(name);
        ASSERT_EQ(after.width, before.width);
        ASSERT_EQ(after.height, before.height);
        // All but the pointer's readout at the top of the side menu, which shows the place the
        // pointer last had in the view.
        const Area window{0, 0, width_ - 1, height_ - 1, "window"};
        const Area readout = Readout();
        EXPECT_EQ(ChangedPixels(before, after, window) - ChangedPixels(before, after, readout), 0)
            << "the window changed under the check mark held " << holdMs << " ms: " << ChangedBox(before, after, window);
        EXPECT_EQ(EventLog().substr(logged), "") << "the check mark held " << holdMs << " ms ran a command";
        EXPECT_EQ(WaitForOtherWindow(1), "") << "a box came up after the check mark";
    }
};

// Return in the save dialog of "Speichern unter" writes the project at once: the file is
// there within a second, with no further key, click or pointer move.
TEST_F(DesktopInputTest, ASavedProjectIsOnDiskWithinASecondOfReturnInTheSaveDialog) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    Tool({"windowfocus", "--sync", main_});
    // Something to save: a line of a polyline, ended with Esc.
    ASSERT_NO_FATAL_FAILURE(StartPolyline());
    ClickAt((width_ - kSidePanelWidth) / 4, height_ / 3, 0);
    Settle();
    ClickAt((width_ - kSidePanelWidth) / 2, height_ / 2, 0);
    Settle();
    ASSERT_EQ(LayerRecords(2).size(), 2u) << "the clicks drew no line";
    // Esc once the command waits for the next point (the third "Linienzug" in the log).
    ASSERT_TRUE(WaitForLog([](const std::string& log) { return Count(log, "#0093") >= 3; }))
        << "\"Linienzug\" did not go on after the second point";
    Tool({"key", "Escape"});
    ASSERT_TRUE(WaitForLog([](const std::string& log) { return log.find("AbbruchEsc") != std::string::npos; }))
        << "Esc did not end the polyline";
    Tool({"key", "alt+d"});  // back to the main side menu ("Datei")
    Settle();

    // "Speichern unter", pressed long: the program goes on while the button is still down.
    ClickAt(SideMenuX(), SideMenuY(4), 700);
    const std::string dialog = WaitForOtherWindow(30);
    ASSERT_FALSE(dialog.empty()) << "\"Speichern unter\" opened no file selection";
    Tool({"windowfocus", "--sync", dialog});
    Settle(300);
    Tool({"key", "ctrl+a"});
    Tool({"type", Path("desk")});
    // The name field's completion list may take a Return on a loaded machine: Return again
    // while the dialog stands; the second counts from the Return that closed it.
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
        Tool({"key", "Return"});
        closed = WaitUntilGone(dialog, 5);
    }
    ASSERT_TRUE(closed) << "Return did not close the save dialog";
    const auto returned = Clock::now();
    bool written = false;
    while (!written && Clock::now() - returned < std::chrono::seconds(1)) {
        written = fs::exists(Path("desk.SLD"));
        if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(written) << "no project file a second after Return in the save dialog";
}

// "Linienzug" and four corners clicked, each click of another length, then the first corner
// again: one closed contour of four points. Two of the clicks are taps given with the move
// to their corner in one go, as a quick hand gives them: move, press and release reach the
// program together, while it may still be busy with the corner before.
TEST_F(DesktopInputTest, FourClickedCornersGiveAClosedContourOfFourPoints) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    ASSERT_NO_FATAL_FAILURE(StartPolyline());
    const int left = (width_ - kSidePanelWidth) / 4, right = (width_ - kSidePanelWidth) * 3 / 4;
    const int top = height_ / 3, bottom = height_ * 2 / 3;
    const struct {
        int x, y, holdMs;
        bool withMove;  // moved to and tapped in one go
    } clicks[] = {{left, top, 0, false},
                  {right, top, 600, false},
                  {right, bottom, 0, true},
                  {left, bottom, 1000, false},
                  {left, top, 0, true}};
    for (const auto& c : clicks) {
        if (c.withMove)
            Tool({"mousemove", std::to_string(left_ + c.x), std::to_string(top_ + c.y), "click", "1"});
        else
            ClickAt(c.x, c.y, c.holdMs);
        Settle(400);
    }
    const std::vector<TVectorRecord> records = LayerRecords(5);
    ASSERT_EQ(records.size(), 5u) << "the contour has not five records";
    EXPECT_EQ(records[0].Op, 11);
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(records[i].Op, 10) << i;
    const float x[5] = {records[0].X, records[1].X, records[2].X, records[3].X, records[4].X};
    const float y[5] = {records[0].Y, records[1].Y, records[2].Y, records[3].Y, records[4].Y};
    EXPECT_EQ(x[4], x[0]);
    EXPECT_EQ(y[4], y[0]);
    // The corners of the clicked rectangle, in the order clicked (the view's y grows up).
    EXPECT_NEAR(x[1], x[2], 0.5f);
    EXPECT_NEAR(x[3], x[0], 0.5f);
    EXPECT_NEAR(y[0], y[1], 0.5f);
    EXPECT_NEAR(y[2], y[3], 0.5f);
    EXPECT_GT(x[1] - x[0], 10.0f);
    EXPECT_GT(y[0] - y[3], 10.0f);
}

// The points of a polyline typed: the start clicked, then "160 35" and Return, then
// "170 45" and Return; each typed point is the next point, the prompt stays for the next.
TEST_F(DesktopInputTest, TypedCoordinatesGiveEveryPointOfAPolyline) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    ASSERT_NO_FATAL_FAILURE(StartPolyline());
    ClickAt((width_ - kSidePanelWidth) / 4, height_ / 3, 0);
    Settle();
    const std::vector<TVectorRecord> start = LayerRecords(1);
    ASSERT_EQ(start.size(), 1u) << "the click gave no start point";
    size_t points = 1;
    for (const char* typed : {"160 35", "170 45"}) {
        // Typed once the command waits for the next point: before, the keys are the main
        // loop's.
        ASSERT_TRUE(WaitForLog([&](const std::string& log) { return Count(log, "#0093") >= points + 1; }))
            << "\"Linienzug\" did not go on after point " << points << "; the event log:\n" << EventLog();
        Tool({"type", typed});
        Settle(300);
        Tool({"key", "Return"});
        ++points;
        LayerRecords(points);
    }
    const std::vector<TVectorRecord> records = LayerRecords(3);
    ASSERT_EQ(records.size(), 3u) << "the typed points are not the next points; the event log:\n" << EventLog();
    const float x1 = records[1].X, y1 = records[1].Y, x2 = records[2].X, y2 = records[2].Y;
    EXPECT_EQ(records[1].Op, 10);
    EXPECT_FLOAT_EQ(x1, 160.0f);
    EXPECT_FLOAT_EQ(y1, 35.0f);
    EXPECT_EQ(records[2].Op, 10);
    EXPECT_FLOAT_EQ(x2, 170.0f);
    EXPECT_FLOAT_EQ(y2, 45.0f);
}

// "Rechteck mit runden Ecken": R set to 0, which the field refuses, then a click into
// "X Bezugspunkt" held long and 100 typed, a tap into "Y Bezugspunkt" and 7 typed, and the
// check mark held long: each value lands in the field clicked, the refused R keeps its
// value, OK draws the rectangle (50 x 30 about the point 100, 7), and the press on OK
// reaches nothing beneath the form (no command, no box).
TEST_F(DesktopInputTest, AValueTypedAfterClickingAnotherFieldLandsThereAndARefusedValueLeavesOkUsable) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    OpenBlockFromTheMiddle("alt+z");
    Settle();
    const Picture block = Shot("block");
    Tool({"key", "r"});  // "Rechteck, Vieleck": its choice of shapes, 21 pixels a row
    const Area menu = NewPanel(block, "shapes");
    ASSERT_GE(menu.x2, 0) << "\"Rechteck, Vieleck\" showed no choice of shapes";
    ClickAt(menu.x1 + 60, menu.y1 + 21 * 7 + 14, 0);  // row 7, "Rechteck mit runden Ecken"
    MoveTo(Middle().first, Middle().second);  // the cross-hair where it was in "block"
    const Area form = NewPanel(block, "form");
    ASSERT_GE(form.x2, 0) << "no form \"Rechteck mit runden Ecken\"";
    // Its last seven rows: Breite, Höhe, Eckengröße R, Bezugspunkt, X, Y, Drehwinkel.
    auto row = [&](int i) { return form.y2 - 14 - 16 * (6 - i); };
    const int valueX = form.x2 - 38;
    ClickAt(valueX, row(2), 0);
    Settle();
    Tool({"type", "0"});
    Settle(300);
    ClickAt(valueX, row(4), 500);
    Settle();
    Tool({"type", "100"});
    Settle(300);
    ClickAt(valueX, row(5), 0);
    Settle();
    Tool({"type", "7"});
    Settle(300);
    const size_t logged = EventLog().size();
    ClickAt(form.x2 - 36, form.y1 + 12, 1200);
    MoveTo(Middle().first, Middle().second);
    Shot("drawn");
    EXPECT_EQ(WaitForOtherWindow(1), "") << "a box came up after the form's OK";
    EXPECT_EQ(EventLog().substr(logged), "") << "the press on OK ran a command";
    const std::vector<TVectorRecord> records = LayerRecords(5);
    ASSERT_GE(records.size(), 5u) << "OK drew no rectangle";
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const TVectorRecord& r : records) {
        const float x = r.X, y = r.Y;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    EXPECT_NEAR(minX, 75.0f, 0.01f);
    EXPECT_NEAR(maxX, 125.0f, 0.01f);
    EXPECT_NEAR(minY, -8.0f, 0.01f);
    EXPECT_NEAR(maxY, 22.0f, 0.01f);
}

// "Rechteck mit runden Ecken" with R set to 0, which the field refuses, and the check mark
// clicked at once: the form does not go on with the radius it had before (it drew a second
// rectangle with it); it stays, shows that radius again, and Esc leaves it with nothing drawn.
TEST_F(DesktopInputTest, ARefusedRadiusConfirmedWithOkDrawsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    const Area form = OpenRoundedRectangleForm();
    ASSERT_GE(form.x2, 0) << "no form \"Rechteck mit runden Ecken\"";
    auto row = [&](int i) { return form.y2 - 14 - 16 * (6 - i); };
    ClickAt(form.x2 - 38, row(2), 0);  // "Eckengröße R"
    Settle();
    Tool({"type", "0"});
    Settle(300);
    ClickAt(form.x2 - 36, form.y1 + 12, 0);  // the check mark
    Settle(1500);
    EXPECT_TRUE(test::ReadRecordFile(Path("Layer0.TMP")).empty()) << "OK drew with the radius the field refused";
    Tool({"key", "Escape"});
    Settle(1500);
    EXPECT_TRUE(test::ReadRecordFile(Path("Layer0.TMP")).empty()) << "Esc drew the rectangle";
}

// Ctrl+Z in the drawing undoes as "UnDo" of the menu does: the rectangle a form drew is gone.
TEST_F(DesktopInputTest, CtrlZInTheDrawingUndoesTheLastCommand) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    const Area form = OpenRoundedRectangleForm();
    ASSERT_GE(form.x2, 0) << "no form \"Rechteck mit runden Ecken\"";
    ClickAt(form.x2 - 36, form.y1 + 12, 0);  // the check mark: the rectangle as the form holds it
    ASSERT_GE(LayerRecords(5).size(), 5u) << "OK drew no rectangle";
    Tool({"key", "Escape"});  // out of the command, back at the command wait
    Settle(1000);
    Tool({"windowfocus", "--sync", main_});
    PointerToTheMiddle();
    Tool({"key", "ctrl+z"});
    bool undone = false;
    for (const auto deadline = Clock::now() + std::chrono::seconds(20); !undone && Clock::now() < deadline; Settle(200))
        undone = test::ReadRecordFile(Path("Layer0.TMP")).empty();
    EXPECT_TRUE(undone) << "Ctrl+Z left the rectangle; the event log:\n" << EventLog();
}

// The start screen answers a click on the words of a row, not only on its small button:
// "Neue Zeichnung" clicked on its text closes the start screen and opens the plate form.
TEST_F(DesktopInputTest, TheStartScreenTakesAClickOnTheWordsBesideItsButtons) {
    test::WriteStoredMenuStyle(1);
    test::CopyPictureFolders(Folder());
    test::WriteStoredStartScreen(true);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(FindMainWindow(90));
    // The start screen: 400 pixels wide about the middle, its rows from 48 pixels below its
    // top, 32 apart; the text of a row starts 48 pixels right of its left edge.
    // (The program's screen width and height are the window's less one.)
    const int x1 = width_ / 2 - 200, y1 = (height_ / 2 / 16 - 7) * 16;
    const int textX = x1 + 48 + 40, rowY = y1 + 48 + 12;
    const Area panel{x1, y1, x1 + 400, y1 + 14 * 16 - 1, "start screen"};
    // The start screen stands once the window stops changing (after the start's pause).
    Settle(3000);
    Picture before = Shot("start");
    for (const auto deadline = Clock::now() + std::chrono::seconds(30); Clock::now() < deadline;) {
        Settle(1000);
        const Picture now = Shot("start");
        if (now.width == before.width && ChangedPixels(before, now, panel) == 0) break;
        before = now;
    }
    WaitUntilTheProgramWaits();
    ClickAt(textX, rowY, 0);
    PointerToTheMiddle();
    const Picture after = Shot("after");
    ASSERT_EQ(after.width, before.width);
    EXPECT_GT(ChangedPixels(before, after, panel), 2000)
        << "a click on the words \"Neue Zeichnung\" did nothing: " << ChangedBox(before, after, panel);
    Tool({"key", "Escape"});
}

// In the text line editor a line is typed; a click on an empty place of the view ends the
// typing and starts a new line there, which follows the pointer; a click at another place
// puts it there. The sign text then holds one line more, where the second click was (right
// of and below the first), and no more; keys typed next go into that line, which stays put
// (the placing click is not taken again as a click on the line, which moved it on by the
// next click). The editor is reached by "Zeilen bearbeiten" and by
// "Schildtexte" (the sign text job, after its layout limits, left by Esc).
TEST_F(DesktopInputTest, ANewTextLineIsPlacedByAClick) {
    ASSERT_NO_FATAL_FAILURE(PlaceANewTextLineByClicks("b", "#9920", false));
}

// The same with the clicks held long, so that the program takes each press before its
// release comes, as it does on a fast machine.
TEST_F(DesktopInputTest, ANewTextLineIsPlacedByAHeldClick) {
    ASSERT_NO_FATAL_FAILURE(PlaceANewTextLineByClicks("b", "#9920", false, 400));
}

TEST_F(DesktopInputTest, ANewTextLineOfTheSignTextJobIsPlacedByAClick) {
    ASSERT_NO_FATAL_FAILURE(PlaceANewTextLineByClicks("s", "#0037", true));
}

// The corner entry of the relief probing ends by the Escape key as by the jog panel's Esc
// button. The stored machine is a LANG MCG on a pseudo-terminal, layer 0 holds a milled path:
// "Maschinensteuerung" of the "Ausgabe" block opens the machine window, a click on its
// "Relief abtasten" shows the menu "Punkte im Rechteck", a click on "MCG-Pos links-unten"
// brings the jog panel, which drives the machine to the field's lower left corner. Escape
// asks whether to stop, "Ja" (Alt+J) ends the entry, and Escape closes the menu that comes
// back: the window shows what it showed before, with no panel left standing; the field and
// the corner height are as stored, the machine did not probe nor leave the corner, no probe
// file and no relief were written; the window's next line clicked ("Zurück") runs.
TEST_F(DesktopInputTest, EscapeEndsTheCornerEntryOfTheReliefProbingWithNothingTaken) {
    PtyMcg mcg;
    ASSERT_FALSE(mcg.Device().empty()) << "no pseudo-terminal for the machine";
    fs::create_directories(Path("config/ZEVO"));
    std::ofstream(Path("config/ZEVO/ZEVO.ini")) << "[Serial]\nCOM1=" << mcg.Device() << "\n";
    constexpr float kStep = 0.01f;
    TProbeSettings field{};
    LoadParamStore();
    {
        auto machine = std::make_unique<TMachineRecord>();
        ReadParamSection(kMachineSection, machine.get(), sizeof *machine);
        test::MakeSessionMcg(*machine, kStep);
        machine->AxisLetters[0] = 'X';
        machine->AxisLetters[1] = 'Y';
        machine->AxisLetters[2] = 'Z';
        WriteParamSection(kMachineSection, machine.get(), sizeof *machine);
        ReadParamSection(kProbeSettingsSection, &field, sizeof field);
        field.FieldLeft = 5, field.FieldBottom = 6, field.FieldRight = 25, field.FieldTop = 16;
        field.CornerZLow = 0.5f, field.CornerZHigh = 0.75f;
        field.ProbeStepX = field.ProbeStepY = 1;
        WriteParamSection(kProbeSettingsSection, &field, sizeof field);
    }
    SaveParamStore();
    ResetParamStore();
    // A path with its tool: the machine window opens on it.
    const std::vector<TVectorRecord> path = {
        {op::ToolGeometry, 3, 0, 0},  {op::ToolFunction, 0, 0, 0.5f}, {op::ToolFeed, 1.5f, 2, 5},
        {op::ToolSpeed, 12000, 0, 1}, {op::ContourStart, 10, 10, 0}, {op::Point, 40, 10, 0},
        {op::Point, 40, 30, 0}};
    test::WriteRecordFile(Path("Layer0.TMP"), path);

    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    const std::vector<uint8_t> probeFile = test::ReadFileBytes(Path(kProbeFile));
    const std::vector<uint8_t> relief = test::ReadFileBytes(Path(kReliefWorkFile));
    OpenBlockFromTheMiddle("alt+u");
    Settle();
    Tool({"key", "n"});  // "Maschinensteuerung"
    ASSERT_TRUE(WaitForLog([](const std::string& log) { return log.find("#3200") != std::string::npos; }))
        << "\"Maschinensteuerung\" did not start";
    // The window as it stands, with the pointer in the view (as at the end), and with the
    // pointer on "Relief abtasten" (where the menu comes up).
    PointerToTheMiddle();
    const Picture before = Shot("machine-window");
    MoveTo(SideMenuX(), SideMenuY(14));
    const Picture window = Shot("relief-line");
    const size_t started = EventLog().size();
    Tool({"click", "1"});
    ASSERT_TRUE(WaitForLog([&](const std::string& log) { return log.find("#3229", started) != std::string::npos; }))
        << "\"Relief abtasten\" did not start; the event log:\n" << EventLog();
    const Area whole{0, 0, width_ - 1, height_ - 1, "window"};
    const Area menu = NewPanel(window, "probe-menu", whole, 30, 100, 60);
    ASSERT_GE(menu.x2, 0) << "\"Relief abtasten\" showed no menu; the program's output:\n"
                          << test::ReadFileText(Path("program-output.txt"));
    ClickAt(menu.x1 + 60, menu.y1 + 34 + 21, 0);  // "MCG-Pos links-unten", its second line
    const std::array<int32_t, 3> corner{500, 600, 0};  // (5, 6) at Z 0 in steps of 0.01 mm
    // A loaded machine (the whole suite beside it, under the sanitizers) takes its time over
    // the controller's replies.
    bool atCorner = false;
    for (const auto deadline = Clock::now() + std::chrono::seconds(60); !atCorner && Clock::now() < deadline;
         Settle(100)) {
        const auto moves = mcg.Moves();
        atCorner = std::find(moves.begin(), moves.end(), corner) != moves.end();
    }
    if (!atCorner) {
        std::string moves;
        for (const auto& m : mcg.Moves())
            moves += " (" + std::to_string(m[0]) + ", " + std::to_string(m[1]) + ", " + std::to_string(m[2]) + ")";
        Shot("no-corner");
        FAIL() << "the corner entry did not drive the machine to the field's corner; moves:" << moves
               << "\nthe event log:\n" << EventLog();
    }
    const Area jog = NewPanel(window, "jog-panel", whole, 60, 300, 300);
    ASSERT_GE(jog.x2, 0) << "the corner entry showed no jog panel";
    Tool({"key", "Escape"});
    const std::string box = WaitForOtherWindow(20);
    ASSERT_FALSE(box.empty()) << "Escape in the jog panel asked nothing";
    Tool({"windowfocus", "--sync", box});
    Tool({"key", "alt+j"});
    ASSERT_TRUE(WaitUntilGone(box, 20)) << "Alt+J did not answer the question";
    Tool({"windowfocus", "--sync", main_});
    const Area again = NewPanel(window, "probe-menu-again", whole, 30, 100, 60);
    ASSERT_GE(again.x2, 0) << "the menu \"Punkte im Rechteck\" did not come back after the entry was ended";
    Tool({"key", "Escape"});
    PointerToTheMiddle();
    const Picture back = Shot("back");
    ASSERT_EQ(back.width, before.width);
    // Below the header (whose toolbar shows the command pending, the probing's now) and
    // but for the pointer's readout.
    const Area below{0, kHeaderHeight, width_ - 1, height_ - 1, "below the header"};
    EXPECT_EQ(ChangedPixels(before, back, below) - ChangedPixels(before, back, Readout()), 0)
        << "the machine window is not as before the probing: " << ChangedBox(before, back, below);
    EXPECT_EQ(WaitForOtherWindow(1), "") << "a box stands after the probing";
    EXPECT_EQ(mcg.Measures(), 0) << "the machine probed";
    for (const auto& m : mcg.Moves())
        EXPECT_TRUE(m[0] == corner[0] && m[1] == corner[1]) << "the machine left the corner: " << m[0] << ", " << m[1];
    EXPECT_EQ(test::ReadFileBytes(Path(kProbeFile)), probeFile) << "the probe file was written";
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), relief) << "the relief was written";

    const size_t left = EventLog().size();
    ClickAt(SideMenuX(), SideMenuY(20), 0);  // "Zurück"
    EXPECT_TRUE(WaitForLog([&](const std::string& log) { return log.find("#9900", left) != std::string::npos; }))
        << "\"Zur\xC3\xBC" "ck\" of the machine window did not run after the probing";
    Tool({"key", "alt+d"});  // the main side menu
    Settle();
    ASSERT_NO_FATAL_FAILURE(Quit());
    LoadParamStore();
    TProbeSettings kept{};
    ReadParamSection(kProbeSettingsSection, &kept, sizeof kept);
    ResetParamStore();
    EXPECT_EQ(kept.FieldLeft, field.FieldLeft) << "the cancelled entry took its corner";
    EXPECT_EQ(kept.FieldBottom, field.FieldBottom) << "the cancelled entry took its corner";
    EXPECT_EQ(kept.CornerZLow, field.CornerZLow) << "the cancelled entry took its height";
}

// The text line editor keeps what a click in the view does across a repaint that the
// desktop asks for: a sign text of two lines ("AB" small at the lower left, "CD" large to the
// right of the middle), the editor started and its typing on line 1 ended with Esc, the
// window made larger and then as large as before (the view is drawn anew each time; at the
// last repaint the pointer rests on the side menu), then the pointer moved onto "CD" and
// pressed in one go, as a quick hand does. That press picks "CD" at once (the editor does
// not take it for a click on nothing and wait for a second one), so that a key typed next
// goes into "CD", not into "AB". (A pointer resting in the view after the repaint gives the
// editor its line pick back by the view's own hover.)
TEST_F(DesktopInputTest, AClickPicksATextLineAfterTheDesktopRepaintedTheTextLineEditor) {
    TSignParams header{};
    header.Gr = header.Kl = header.Ho = header.Ti = header.Ve = header.Ne = header.Percent65 = header.Sp = 100;
    header.Wa = 1;
    header.Nr = 1;
    header.LineCount = 2;
    TTextLine large = test::MakeSignLine(60, 40, "CD");
    large.Height = 20;
    std::vector<uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    for (const TTextLine& line : {test::MakeSignLine(10, 10, "AB"), large}) {
        const size_t at = bytes.size();
        bytes.resize(at + kTextLineRecordSize, 0);
        std::memcpy(static_cast<void*>(bytes.data() + at), &line, sizeof line);
    }
    test::WriteFileBytes(Path("HS01.TMP"), bytes);
    auto storedText = [&](int n) {
        const std::vector<uint8_t> stored = test::ReadFileBytes(Path("HS01.TMP"));
        TTextLine line{};
        const size_t at = kSignParamsSize + static_cast<size_t>(n - 1) * kTextLineRecordSize;
        if (stored.size() >= at + sizeof line) std::memcpy(static_cast<void*>(&line), stored.data() + at, sizeof line);
        return line.Text.str();
    };

    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    OpenBlockFromTheMiddle("alt+t");
    Settle();
    Tool({"key", "b"});
    ASSERT_TRUE(WaitForLog([](const std::string& log) { return log.find("#9920") != std::string::npos; }))
        << "\"Zeilen bearbeiten\" did not start";
    Settle(1000);
    Tool({"key", "Escape"});  // the typing on line 1 ends: the editor waits for a command
    // The pointer off the view, so that its cross-hair (pure black) stands apart from the
    // letters (drawn in the dark grey of layer 0): the letters right of the view's middle
    // are those of "CD".
    MoveTo(width_ - kSidePanelWidth / 2, height_ - 8);
    const Picture editor = Shot("editor");
    ASSERT_EQ(editor.width, width_);
    const int viewLeft = kLayerColumnRight + kRulerWidth + 1, viewRight = width_ - kSidePanelWidth - 2;
    Area letters{viewRight, height_, -1, -1, "CD"};
    for (int y = kHeaderHeight + kRulerWidth; y < height_; ++y)
        for (int x = (viewLeft + viewRight) / 2; x <= viewRight; ++x) {
            const uint32_t rgb = editor.At(x, y);
            const uint32_t r = rgb >> 16 & 255, g = rgb >> 8 & 255, b = rgb & 255;
            if (r == g && g == b && r > 0 && r < 80) {
                letters.x1 = std::min(letters.x1, x), letters.y1 = std::min(letters.y1, y);
                letters.x2 = std::max(letters.x2, x), letters.y2 = std::max(letters.y2, y);
            }
        }
    ASSERT_GT(letters.x2 - letters.x1, 40) << "the editor drew no line \"CD\" right of the view's middle";
    ASSERT_GT(letters.y2 - letters.y1, 40) << "the editor drew no line \"CD\" right of the view's middle";
    const int width = width_, height = height_;
    for (const auto& [w, h] : {std::pair{width + 120, height + 90}, std::pair{width, height}}) {
        Tool({"windowsize", "--sync", main_, std::to_string(w), std::to_string(h)});
        ASSERT_NO_FATAL_FAILURE(FindMainWindow(10));
        ASSERT_EQ(width_, w) << "the window did not take the size asked for";
        Shot("size-" + std::to_string(w));
    }
    const size_t logged = EventLog().size();
    Tool({"mousemove", std::to_string(left_ + (letters.x1 + letters.x2) / 2),
          std::to_string(top_ + (letters.y1 + letters.y2) / 2), "click", "1"});
    EXPECT_TRUE(WaitForLog([&](const std::string& log) { return log.find("#0041", logged) != std::string::npos; }))
        << "the click after the repaint ran no line pick; the event log since:\n" << EventLog().substr(logged);
    Settle(1000);
    Tool({"type", "Q"});
    bool typed = false;
    for (const auto deadline = Clock::now() + std::chrono::seconds(10); !typed && Clock::now() < deadline; Settle(200))
        typed = storedText(2) != "CD" || storedText(1) != "AB";
    EXPECT_EQ(storedText(1), "AB") << "the key after the click went into the line that was current before it";
    EXPECT_NE(storedText(2).find('Q'), std::string::npos) << "the click after the repaint did not pick \"CD\"";
    Tool({"key", "Escape"});
}

// In the text line editor ("Zeilen bearbeiten" of the "Text" block) the value popup of
// "Höhe" stands over the menu lines below it, "Breite" among them. Its check mark, tapped
// and held long, closes it and reaches nothing beneath: no "Breite" popup, no command, the
// screen as before the popup.
TEST_F(DesktopInputTest, TheCheckMarkOfTheHeightPopupReachesNothingBeneathIt) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    OpenBlockFromTheMiddle("alt+t");
    Settle();
    Tool({"key", "b"});
    ASSERT_TRUE(WaitForLog([](const std::string& log) { return log.find("#9920") != std::string::npos; }))
        << "\"Zeilen bearbeiten\" did not start";
    PointerToTheMiddle();
    const Picture editor = Shot("editor");
    for (const int holdMs : {0, 1000}) {
        ClickAt(SideMenuX(), SideMenuY(5), 0);  // "Höhe:", the sixth line
        PointerToTheMiddle();
        const Area side{width_ - kSidePanelWidth, Readout().y2 + 1, width_ - 1, height_ - 1, "side menu"};
        const Area popup = NewPanel(editor, "height-" + std::to_string(holdMs), side, 30, 100, 40);
        ASSERT_GE(popup.x2, 0) << "\"H\xC3\xB6he\" opened no popup in the side menu";
        ASSERT_NO_FATAL_FAILURE(
            ConfirmAndExpectTheScreenAsBefore(popup, holdMs, editor, "height-closed-" + std::to_string(holdMs)));
    }
}

// The tool table ("Werkzeugtabelle" of the "Ausgabe" block) stands over the view and the
// buttons above it; its check mark, tapped and held long, closes it and reaches nothing
// beneath: the view is not panned, no command runs.
TEST_F(DesktopInputTest, TheCheckMarkOfTheToolTableReachesNothingBeneathIt) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    OpenBlockFromTheMiddle("alt+u");
    PointerToTheMiddle();
    const Picture block = Shot("block");
    for (const int holdMs : {0, 1000}) {
        Tool({"key", "w"});
        const Area table = NewPanel(block, "table-" + std::to_string(holdMs), Area{0, 0, width_ - 1, height_ - 1, ""});
        ASSERT_GE(table.x2, 0) << "\"Werkzeugtabelle\" showed no tool table";
        ASSERT_NO_FATAL_FAILURE(
            ConfirmAndExpectTheScreenAsBefore(table, holdMs, block, "table-closed-" + std::to_string(holdMs)));
    }
}

// The workspaces hand the screen back whole: after the relief workspace and the raster
// image workspace, entered from the "Extras" block and left by their own menu lines, and
// after the relief projection, entered with a line drawn, a relief loaded from its menu (all
// of whose items show their texts) and left by Esc, the layer column and the rulers are drawn
// as before, with no redraw asked for, and the menu bar's right end keeps no switch picture
// of the relief workspace's shorter bar.
TEST_F(DesktopInputTest, TheLayerColumnAndTheRulersAreBackAfterAWorkspace) {
    test::WriteReliefFile(Path("probe.HRL"), test::Relief16Header(40, 30, 0, 300), std::vector<int16_t>(1200, 150));
    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    Tool({"windowfocus", "--sync", main_});
    // A line for the relief projection to work on, ended with Esc.
    ASSERT_NO_FATAL_FAILURE(StartPolyline());
    ClickAt((width_ - kSidePanelWidth) / 4, height_ / 3, 0);
    ClickAt((width_ - kSidePanelWidth) / 2, height_ / 2, 0);
    ASSERT_EQ(LayerRecords(2).size(), 2u) << "the clicks drew no line";
    Tool({"key", "Escape"});
    Tool({"key", "alt+d"});
    PointerToTheMiddle();
    const Picture before = Shot("before");
    const Area frame[] = {{0, kHeaderHeight, kLayerColumnRight, height_ - 1, "layer column"},
                          {kLayerColumnRight + 1, kHeaderHeight, width_ - kSidePanelWidth - 2,
                           kHeaderHeight + kRulerWidth - 1, "top ruler"},
                          {kLayerColumnRight + 1, kHeaderHeight, kLayerColumnRight + kRulerWidth, height_ - 1,
                           "left ruler"},
                          {width_ - 110, 0, width_ - 1, 25, "menu bar's right end"}};
    // The relief projection's choice menu stands at the window's right edge below the
    // header: the left end of its caption bar and the bar's top (where the bar's dark left
    // part fills 20 rows in two columns), or -1, -1 when none shows. The middle of its first
    // item lies 34 pixels below the caption's top, each further item 21 pixels lower.
    const auto menuAt = [&](const Picture& p) {
        const auto dark = [&](int x, int y) {
            const uint32_t rgb = p.At(x, y);
            return (rgb >> 16 & 255) < 100 && (rgb >> 8 & 255) < 100 && (rgb & 255) < 160;
        };
        for (int y = kHeaderHeight; y + 20 < height_; ++y)
            for (int x = kLayerColumnRight + kRulerWidth + 1; x + 1 < width_; ++x) {
                bool bar = true;
                for (int dy = 0; dy < 20 && bar; ++dy) bar = dark(x, y + dy) && dark(x + 1, y + dy);
                if (bar) return std::pair<int, int>{x, y};
            }
        return std::pair<int, int>{-1, -1};
    };
    // Its first item: a relief chosen in the file selection, shown in the view; the menu
    // comes back for the next step. Each of its five items shows its text (black letters
    // right of the item's picture).
    const auto loadRelief = [&] {
        const Picture shown = Shot("projection");
        const auto [left, top] = menuAt(shown);
        ASSERT_GE(top, 0) << "the relief projection showed no menu with a caption";
        for (int item = 0; item < 5; ++item) {
            const int middle = top + 34 + 21 * item;
            int letters = 0;
            for (int y = middle - 5; y <= middle + 5; ++y)
                for (int x = left + 28; x < std::min(left + 140, width_); ++x) letters += shown.At(x, y) == 0;
            EXPECT_GT(letters, 20) << "item " << item + 1 << " of the relief projection's menu shows no text";
        }
        ClickAt(left + 60, top + 34, 0);
        const std::string dialog = WaitForOtherWindow(30);
        ASSERT_FALSE(dialog.empty()) << "the first item of the relief projection opened no file selection";
        ASSERT_TRUE(EnterFileName(dialog, Path("probe.HRL"))) << "Return did not close the file selection";
        Tool({"windowfocus", "--sync", main_});  // no window manager gives it back
        bool back = false;
        for (const auto deadline = Clock::now() + std::chrono::seconds(30); !back && Clock::now() < deadline;)
            back = menuAt(Shot("loaded")).second >= 0;
        ASSERT_TRUE(back) << "the relief projection's menu did not come back after the relief was loaded";
    };
    const struct {
        const char* name;
        const char* enter;  // the hot key in the "Extras" block
        std::function<void()> step;  // what is done inside, if anything
        const char* leave;  // the key that leaves it
        bool logged;        // leaving writes "#9998" to the event log
    } workspaces[] = {{"relief", "r", {}, "e", true},
                      {"raster image", "b", {}, "z", true},
                      {"relief projection", "j", loadRelief, "Escape", false}};
    for (const auto& w : workspaces) {
        const size_t logged = EventLog().size();
        Tool({"key", "alt+x"});
        Settle();
        Tool({"key", w.enter});
        Settle(1500);
        if (w.step) {
            ASSERT_NO_FATAL_FAILURE(w.step());
        }
        Tool({"key", w.leave});
        if (w.logged) {
            const auto left = [&](const std::string& log) { return log.find("#9998", logged) != std::string::npos; };
            ASSERT_TRUE(WaitForLog(left)) << "the " << w.name << " workspace was not left";
        }
        PointerToTheMiddle();
        const Picture after = Shot(std::string("after-") + w.name);
        ASSERT_EQ(after.width, before.width);
        // The rulers mark the pointer's place with a line across them, drawn as the pointer
        // moves: a few dozen pixels may differ, a ruler or column that is gone differs in
        // hundreds.
        for (const Area& a : frame)
            EXPECT_LT(ChangedPixels(before, after, a), 60)
                << "the " << a.name << " after the " << w.name << " workspace: " << ChangedBox(before, after, a);
    }
}

// Ctrl+Z in the relief workspace undoes the relief's last step: a relief whose last step
// left its undo copy, the workspace entered from the "Extras" block, Ctrl+Z given by the
// desktop and its question answered "Ja": the relief is its copy again.
TEST_F(DesktopInputTest, CtrlZInTheReliefWorkspacePutsTheReliefBackAsItWasBeforeItsLastStep) {
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(4, 3, 0, 300), std::vector<int16_t>(12, 300));
    test::WriteReliefFile(Path(kReliefWorkBackupFile), test::Relief16Header(4, 3, 0, 100),
                          std::vector<int16_t>(12, 100));
    const std::vector<uint8_t> before = test::ReadFileBytes(Path(kReliefWorkBackupFile));
    ASSERT_NE(test::ReadFileBytes(Path(kReliefWorkFile)), before);
    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    Tool({"windowfocus", "--sync", main_});
    PointerToTheMiddle();
    Tool({"key", "alt+x"});
    Tool({"key", "r"});
    ASSERT_TRUE(WaitForLog([](const std::string& log) { return log.find("#9944") != std::string::npos; }))
        << "\"Relief\" did not start";
    Tool({"key", "ctrl+z"});
    const std::string box = WaitForOtherWindow(30);
    ASSERT_FALSE(box.empty()) << "Ctrl+Z asked nothing";
    Tool({"windowfocus", "--sync", box});
    Tool({"key", "alt+j"});
    bool back = false;
    for (const auto deadline = Clock::now() + std::chrono::seconds(20); !back && Clock::now() < deadline; Settle(100))
        back = test::ReadFileBytes(Path(kReliefWorkFile)) == before;
    EXPECT_TRUE(back) << "the relief is not as it was before its last step";
}

// A rubber band is gone from the screen once the construction is given up by Esc: the
// start of a polyline clicked, the pointer moved away, Esc, and the view shows no trace of
// the band (a few pixels may differ where the cross-hair crosses the grid).
TEST_F(DesktopInputTest, ARubberBandIsGoneOnceTheConstructionIsGivenUp) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    const int x1 = (width_ - kSidePanelWidth) / 4, y1 = height_ / 3;
    const int x2 = (width_ - kSidePanelWidth) * 3 / 4, y2 = height_ * 2 / 3;
    // The middle third of the band, away from the start point's mark and the cross-hair.
    const Area band{x1 + (x2 - x1) / 3, y1 + (y2 - y1) / 3, x1 + (x2 - x1) * 2 / 3, y1 + (y2 - y1) * 2 / 3, "band"};
    Tool({"windowfocus", "--sync", main_});
    PointerToTheMiddle();
    const Picture before = Shot("before");
    ASSERT_NO_FATAL_FAILURE(StartPolyline());
    ClickAt(x1, y1, 0);
    MoveTo(x2 - 40, y2 - 20);
    MoveTo(x2, y2);
    const Picture drawn = Shot("band");
    ASSERT_GT(ChangedPixels(before, drawn, band), 50) << "no rubber band to the pointer";
    Tool({"key", "Escape"});
    PointerToTheMiddle();
    const Picture after = Shot("given-up");
    EXPECT_LT(ChangedPixels(before, after, band), 10) << "the band stays after Esc: " << ChangedBox(before, after, band);
}

// Esc at the command wait cancels nothing, as no command runs there: the command chosen
// next runs whole. Esc given in the view, then "Bibliothek sichern" of the "Ausgabe" block
// by its hot key: the library named in the save dialog is written with every tool of the
// table, the starter tools of the first start.
TEST_F(DesktopInputTest, ACommandChosenAfterEscAtTheCommandWaitRunsWhole) {
    const std::string starter = std::string(ZEVO_DATA_DIR) + "/StartWerkz.WZB";
    fs::copy_file(starter, Path("StartWerkz.WZB"), fs::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    OpenBlockFromTheMiddle("alt+u");
    PointerToTheMiddle();
    Tool({"key", "Escape"});
    Settle();
    const size_t logged = EventLog().size();
    Tool({"key", "s"});
    const std::string dialog = WaitForOtherWindow(30);
    ASSERT_FALSE(dialog.empty()) << "\"Bibliothek sichern\" opened no file selection";
    ASSERT_TRUE(EnterFileName(dialog, Path("werkzeuge.WZB"))) << "Return did not close the save dialog";
    // The note (the drawing's, empty here), then the whole table, which starts with the
    // tools of the starter library.
    constexpr size_t kNoteBytes = 204;
    const std::vector<uint8_t> starterBytes = test::ReadFileBytes(starter);
    std::vector<uint8_t> written;
    for (const auto deadline = Clock::now() + std::chrono::seconds(20);
         written.size() < kNoteBytes + kToolTableBytes && Clock::now() < deadline; Settle(100))
        written = test::ReadFileBytes(Path("werkzeuge.WZB"));
    ASSERT_EQ(written.size(), kNoteBytes + kToolTableBytes) << "the library written after Esc is not whole";
    ASSERT_GT(starterBytes.size(), kNoteBytes);
    EXPECT_TRUE(std::equal(starterBytes.begin() + kNoteBytes, starterBytes.end(), written.begin() + kNoteBytes))
        << "the library written does not hold the table's starter tools";
    EXPECT_EQ(EventLog().find("AbbruchEsc", logged), std::string::npos) << "the command was logged as cancelled";
}

// The window made larger by the desktop is as large at the next start.
TEST_F(DesktopInputTest, TheWindowSizeSurvivesARestart) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    const int width = width_ + 120, height = height_ + 90;
    Tool({"windowsize", "--sync", main_, std::to_string(width), std::to_string(height)});
    Settle();
    ASSERT_NO_FATAL_FAILURE(FindMainWindow(10));
    ASSERT_EQ(width_, width);
    ASSERT_NO_FATAL_FAILURE(Quit());
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(FindMainWindow(90));
    EXPECT_EQ(width_, width);
    EXPECT_EQ(height_, height);
}

}  // namespace
}  // namespace zevo
