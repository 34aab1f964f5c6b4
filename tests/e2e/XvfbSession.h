// The built program on a real X server (Xvfb), driven by xdotool as a person drives it:
// a fixture that starts Xvfb on a free display and the program copied into the test
// folder, and finds, waits for and photographs windows; mouse moves, clicks and keys
// arrive through the X server, not through the scripted input.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"

extern char** environ;

namespace zevo::test::xsession {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A started process, stopped when the object goes.
class Process {
public:
    // output: a file that takes the process's standard output and error ("" keeps the
    // test's own).
    // passFd, when not -1, reaches the child as its descriptor 3.
    Process(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::string& output = "", int passFd = -1) {
        std::vector<std::string> env = extraEnv;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string key = entry.substr(0, entry.find('=') + 1);
            if (std::none_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& x) { return x.rfind(key, 0) == 0; }))
                env.push_back(entry);
        }
        std::vector<char*> envp, argv;
        for (std::string& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!output.empty()) {
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        if (passFd >= 0) posix_spawn_file_actions_adddup2(&actions, passFd, 3);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    // Asked to end first (Xvfb then removes its lock and socket), stopped after 3 s.
    ~Process() {
        if (pid_ <= 0 || ended_) return;
        kill(pid_, SIGTERM);
        if (WaitForExit(std::chrono::seconds(3)) == -1 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // The exit code when the process ends within the time, else -1 (it keeps running).
    int WaitForExit(std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Running() {
        if (ended_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) ended_ = true;
        return !ended_;
    }

private:
    pid_t pid_ = 0;
    bool ended_ = false;
};

inline std::string ToolOutput(const std::vector<std::string>& args) {
    return test::RunTool(args, false).output;
}

inline bool OnPath(const std::string& program) {
    return test::RunTool({"sh", "-c", "command -v " + program}).exitCode == 0;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// An RGB picture.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2];
    }
};

// A window dump of xwd (ZPixmap, 24 or 32 bits a pixel, true colour) as an RGB picture:
// reading it here spares an image converter's start for every screenshot.
inline bool ReadXwd(const std::string& path, Picture& picture) {
    const std::string bytes = test::ReadFileText(path);
    auto word = [&](size_t index) -> uint32_t {
        const size_t at = index * 4;
        if (at + 4 > bytes.size()) return 0;
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    const uint32_t headerSize = word(0), format = word(2), width = word(4), height = word(5), byteOrder = word(7),
                   bitsPerPixel = word(11), bytesPerLine = word(12), redMask = word(14), greenMask = word(15),
                   blueMask = word(16), colours = word(19);
    if (word(1) != 7 || format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 ||
        width > 10000 || height > 10000 || redMask == 0 || greenMask == 0 || blueMask == 0)
        return false;
    const size_t data = static_cast<size_t>(headerSize) + static_cast<size_t>(colours) * 12;
    if (bytesPerLine < width * (bitsPerPixel / 8) || data + static_cast<size_t>(bytesPerLine) * height > bytes.size())
        return false;
    auto shiftOf = [](uint32_t mask) {
        int shift = 0;
        while (!(mask >> shift & 1)) ++shift;
        return shift;
    };
    const int redShift = shiftOf(redMask), greenShift = shiftOf(greenMask), blueShift = shiftOf(blueMask);
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.rgb.resize(static_cast<size_t>(width) * height * 3);
    const size_t step = bitsPerPixel / 8;
    const auto* pixels = reinterpret_cast<const uint8_t*>(bytes.data()) + data;
    uint8_t* rgb = picture.rgb.data();
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* p = pixels + static_cast<size_t>(y) * bytesPerLine;
        for (uint32_t x = 0; x < width; ++x, p += step, rgb += 3) {
            uint32_t pixel = 0;
            if (byteOrder == 0)
                for (size_t i = step; i-- > 0;) pixel = pixel << 8 | p[i];
            else
                for (size_t i = 0; i < step; ++i) pixel = pixel << 8 | p[i];
            rgb[0] = static_cast<uint8_t>((pixel & redMask) >> redShift);
            rgb[1] = static_cast<uint8_t>((pixel & greenMask) >> greenShift);
            rgb[2] = static_cast<uint8_t>((pixel & blueMask) >> blueShift);
        }
    }
    return true;
}

// The picture as a binary PPM, for a look at a failed run's screenshots.
inline void WritePpm(const std::string& path, const Picture& picture) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
}

struct Area {
    int x1, y1, x2, y2;  // inclusive
    const char* name;
};

inline int ChangedPixels(const Picture& a, const Picture& b, const Area& area) {
    int changed = 0;
    for (int y = area.y1; y <= area.y2; ++y)
        for (int x = area.x1; x <= area.x2; ++x) changed += a.At(x, y) != b.At(x, y);
    return changed;
}

// The box in which two pictures differ inside the area; x2 is -1 when they do not.
inline Area DifferenceBox(const Picture& a, const Picture& b, const Area& area) {
    Area box{area.x2 + 1, area.y2 + 1, -1, -1, "changed"};
    for (int y = area.y1; y <= area.y2; ++y)
        for (int x = area.x1; x <= area.x2; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                box.x1 = std::min(box.x1, x), box.y1 = std::min(box.y1, y);
                box.x2 = std::max(box.x2, x), box.y2 = std::max(box.y2, y);
            }
    return box;
}

// The box of the rows and columns in which at least `dense` pixels differ: a window that
// opened, without the small marks (object handles, a cursor) that changed around it.
inline Area DenseDifferenceBox(const Picture& a, const Picture& b, const Area& area, int dense) {
    std::vector<int> rows(static_cast<size_t>(std::max(area.y2 - area.y1 + 1, 0)), 0);
    std::vector<int> columns(static_cast<size_t>(std::max(area.x2 - area.x1 + 1, 0)), 0);
    for (int y = area.y1; y <= area.y2; ++y)
        for (int x = area.x1; x <= area.x2; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                ++rows[static_cast<size_t>(y - area.y1)];
                ++columns[static_cast<size_t>(x - area.x1)];
            }
    Area box{area.x2 + 1, area.y2 + 1, -1, -1, "changed"};
    for (int y = area.y1; y <= area.y2; ++y)
        if (rows[static_cast<size_t>(y - area.y1)] >= dense) box.y1 = std::min(box.y1, y), box.y2 = std::max(box.y2, y);
    for (int x = area.x1; x <= area.x2; ++x)
        if (columns[static_cast<size_t>(x - area.x1)] >= dense) box.x1 = std::min(box.x1, x), box.x2 = std::max(box.x2, x);
    return box;
}

// Where two pictures differ inside the area: "x1,y1 - x2,y2", for the failure message.
inline std::string ChangedBox(const Picture& a, const Picture& b, const Area& area) {
    const Area box = DifferenceBox(a, b, area);
    if (box.x2 < 0) return "nothing";
    return std::to_string(box.x1) + "," + std::to_string(box.y1) + " - " + std::to_string(box.x2) + "," +
           std::to_string(box.y2);
}

class XvfbSessionTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        for (const char* tool : {"Xvfb", "xdotool", "xwd"})
            ASSERT_TRUE(OnPath(tool)) << tool << " is missing: the Makefile's package list installs it";
        ASSERT_NO_FATAL_FAILURE(StartXvfb());
    }

    // Starts Xvfb on a display number of this session's own; display_ and DISPLAY name it.
    void StartXvfb() {
        // Each session asks Xvfb for a display number of its own, spread by process and
        // session, and takes the next one while one is in use; Xvfb writes the number to
        // descriptor 3 once it accepts connections. A server that is ending drops its lock
        // before its sockets and removes a new server's socket path with its own, so a
        // number is first reserved among the test processes by a file lock that is held
        // until the session's server has been reaped.
        static int sessions = 0;
        const int first = 1000 + static_cast<int>((static_cast<unsigned>(getpid()) * 37u +
                                                   static_cast<unsigned>(sessions++) * 211u) % 28000u);
        std::string number;
        for (int attempt = 0; attempt < 60 && number.find('\n') == std::string::npos; ++attempt) {
            number.clear();
            if (!ReserveDisplay(first + attempt)) continue;
            int ready[2];
            ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
            xvfb_ = std::make_unique<Process>(
                std::vector<std::string>{"Xvfb", ":" + std::to_string(first + attempt), "-displayfd", "3", "-screen",
                                         "0", screen_, "-nolisten", "tcp"},
                std::vector<std::string>{}, Path("xvfb-output.txt"), ready[1]);
            close(ready[1]);
            ASSERT_TRUE(xvfb_->Started());
            pollfd wait{ready[0], POLLIN, 0};
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
                if (poll(&wait, 1, 100) <= 0) continue;
                char chunk[16];
                const ssize_t got = read(ready[0], chunk, sizeof chunk);
                if (got <= 0) break;  // the server ended: the number is taken
                number.append(chunk, static_cast<size_t>(got));
            }
            close(ready[0]);
        }
        ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start";
        display_ = ":";
        display_.append(number, 0, number.find('\n'));
        setenv("DISPLAY", display_.c_str(), 1);
    }

    // With ZEVO_E2E_KEEP naming a folder, a failed run leaves its program folder (the
    // screenshots, the written files) there for a look.
    void TearDown() override {
        program_.reset();
        xvfb_.reset();
        ReleaseDisplay();
        const char* keep = std::getenv("ZEVO_E2E_KEEP");
        if (keep && *keep && HasFailure()) {
            std::error_code ec;
            const fs::path target = fs::path(keep) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
            fs::remove_all(target, ec);
            fs::create_directories(target, ec);
            fs::copy(Folder(), target, fs::copy_options::recursive, ec);
        }
        ProgramFolderTest::TearDown();
    }

    // Starts the program placed in the test folder (its program folder). The user's
    // configuration folder is the folder "config" in it, so that the settings file the
    // program keeps there (window place, serial devices) is the test's own.
    void StartProgram() {
        const std::string program = test::PlaceProgramBinary(Folder());
        ASSERT_FALSE(program.empty()) << "the program could not be placed in the test folder";
        unsetenv("ZEVO_SCRIPT");  // input comes from the X server only
        std::vector<std::string> env{"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "ASAN_OPTIONS=detect_leaks=0",
                                     "XDG_CONFIG_HOME=" + Path("config")};
        env.insert(env.end(), programEnv_.begin(), programEnv_.end());
        program_ = std::make_unique<Process>(std::vector<std::string>{program}, env, Path("program-output.txt"));
        ASSERT_TRUE(program_->Started());
    }

    // Starts the program with the side menu in a complete installation and waits for its
    // main window: main_ and its place and size are known after.
    void StartAtTheSideMenu() {
        test::WriteStoredMenuStyle(1);        // the side menu
        test::CopyPictureFolders(Folder());   // a complete installation
        test::WriteStoredStartScreen(false);  // the session begins at the main menu
        StartProgram();
        ASSERT_NO_FATAL_FAILURE(FindMainWindow(90));
        // The start has drawn all it draws once its colour ramp (dark at the bottom) gave
        // way to the drawing; input before that is not yet the main loop's.
        auto light = [](uint32_t rgb) { return (rgb >> 16 & 255) > 160 && (rgb >> 8 & 255) > 160 && (rgb & 255) > 160; };
        bool drawn = false;
        for (const auto deadline = Clock::now() + std::chrono::seconds(60); !drawn && Clock::now() < deadline;) {
            const Picture now = Shot("start");
            drawn = now.width == width_ && light(now.At(kLayerColumnRight + kRulerWidth + 20, height_ - 20));
        }
        ASSERT_TRUE(drawn) << "the start did not end with the drawing shown";
        // A complete installation starts without a warning or any other box.
        EXPECT_EQ(WaitForOtherWindow(1), "") << "a window besides the main window at the start";
        ASSERT_GT(width_, kSidePanelWidth + 200);
    }

    // Window coordinates of row `item` of the side menu (1 its first line below the readout).
    int SideMenuX() const { return width_ - kSidePanelWidth / 2; }
    static int SideMenuY(int item) { return kHeaderHeight + kSideMenuItemPitch * (item + 1) + 9; }

    // A click at window coordinates with the button held `holdMs` (0: press and release in
    // one go, as a tap gives).
    void ClickAt(int x, int y, int holdMs, const std::string& button = "1") {
        MoveTo(x, y);
        if (holdMs == 0)
            Tool({"mousedown", button, "mouseup", button});
        else
            Tool({"mousedown", button, "sleep", std::to_string(holdMs / 1000.0), "mouseup", button});
    }

    // The command lines of the event log ("#0093 : ...").
    std::string EventLog() { return test::ReadFileText(Path("MENUREC.TXT")); }

    // "Beenden", the last line of the main side menu, answered "Ja" with Alt+J: the program
    // ends with 0.
    void Quit() {
        MoveTo(SideMenuX(), SideMenuY(19));
        Tool({"click", "1"});
        const std::string box = WaitForOtherWindow(30);
        ASSERT_FALSE(box.empty()) << "\"Beenden\" asked nothing";
        Tool({"windowfocus", "--sync", box});
        Tool({"key", "alt+j"});
        ASSERT_EQ(program_->WaitForExit(std::chrono::seconds(60)), 0) << "Alt+J did not answer \"Ja\"";
    }

    // Waits for the main window ("ZEVO 7..."): main_ and its place and size are known after.
    // A program that could not connect to its server (seen rarely on a loaded machine, with
    // the server running and its number reserved) is started again on a new server, twice at
    // most; each such start is reported on the test's output.
    void FindMainWindow(int seconds) {
        for (int again = 0;; ++again) {
            main_ = WaitForWindow([&](const std::string& id) { return WindowName(id).rfind("ZEVO 7", 0) == 0; },
                                  seconds, [&] { return !program_->Running(); });
            const std::string output = test::ReadFileText(Path("program-output.txt"));
            if (!main_.empty() || again == 2 || program_->Running() ||
                output.find("could not connect to display") == std::string::npos)
                break;
            std::fprintf(stderr, "the program could not connect to %s (socket file %s); a new server follows\n",
                         display_.c_str(),
                         fs::exists("/tmp/.X11-unix/X" + display_.substr(1)) ? "present" : "missing");
            program_.reset();
            ReleaseDisplay();
            ASSERT_NO_FATAL_FAILURE(StartXvfb());
            ASSERT_NO_FATAL_FAILURE(StartProgram());
        }
        if (main_.empty()) {
            std::string windows;
            for (const std::string& id : Windows()) windows += " \"" + WindowName(id) + "\"";
            FAIL() << "the main window did not appear; the program "
                   << (program_->Running() ? "still runs" : "has ended") << "; Xvfb on " << display_
                   << (xvfb_->Running() ? " still runs" : " has ended") << "; windows:" << windows
                   << "; the program's output:\n"
                   << test::ReadFileText(Path("program-output.txt")) << "Xvfb's output:\n"
                   << test::ReadFileText(Path("xvfb-output.txt"));
        }
        std::istringstream geometry(ToolOutput({"xdotool", "getwindowgeometry", "--shell", main_}));
        for (std::string line; std::getline(geometry, line);) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            const int value = std::atoi(line.c_str() + eq + 1);
            if (key == "X") left_ = value;
            if (key == "Y") top_ = value;
            if (key == "WIDTH") width_ = static_cast<int>(value / scale_);
            if (key == "HEIGHT") height_ = static_cast<int>(value / scale_);
        }
    }

    std::vector<std::string> Windows() { return Lines(ToolOutput({"xdotool", "search", "--onlyvisible", "--name", "."})); }

    std::string WindowName(const std::string& id) {
        std::string name = ToolOutput({"xdotool", "getwindowname", id});
        while (!name.empty() && name.back() == '\n') name.pop_back();
        return name;
    }

    // Waits until `found` gives a window id; "" after the time.
    // Gives up early once hopeless() says no window can come any more.
    std::string WaitForWindow(const std::function<bool(const std::string&)>& wanted, int seconds,
                              const std::function<bool()>& hopeless = {}) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            if (hopeless && hopeless()) return "";
            for (const std::string& id : Windows())
                if (wanted(id)) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "";
    }

    // A visible window other than the main window, "" when none comes within the time.
    std::string WaitForOtherWindow(int seconds) {
        return WaitForWindow([&](const std::string& id) { return id != main_ && !WindowName(id).empty(); }, seconds);
    }

    bool WaitUntilGone(const std::string& id, int seconds) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            const std::vector<std::string> shown = Windows();
            if (std::find(shown.begin(), shown.end(), id) == shown.end()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Types a full path into the file dialog `dialog` and confirms it with Return; true once
    // the dialog has closed. On a loaded machine the name field's completion list may come up
    // while the path is typed and take the first Return: Return is pressed again, at most
    // three times, while the dialog still stands.
    bool EnterFileName(const std::string& dialog, const std::string& path) {
        Tool({"windowfocus", "--sync", dialog});
        Settle(300);
        Tool({"key", "ctrl+a"});
        Tool({"type", path});
        for (int attempt = 0; attempt < 3; ++attempt) {
            Tool({"key", "Return"});
            if (WaitUntilGone(dialog, attempt == 2 ? 20 : 8)) return true;
            Tool({"windowfocus", "--sync", dialog});
        }
        return false;
    }

    // Keys wait until the program waits for input: a prompt drops the keys typed before it
    // came up, as the program drops type-ahead, and a loaded machine may take a second and
    // more from a command's log line to its prompt.
    void Tool(std::vector<std::string> args) {
        if (!args.empty() && (args[0] == "key" || args[0] == "type")) WaitUntilTheProgramWaits();
        args.insert(args.begin(), "xdotool");
        ToolOutput(args);
    }

    // Waits until the program's main thread sleeps (waits for input, or a dialog of its own
    // does) at three looks 20 ms apart; at most 30 s, after which the caller goes on and its
    // check tells what the program did.
    void WaitUntilTheProgramWaits() {
        if (!program_ || !program_->Running()) return;
        const std::string stat = "/proc/" + std::to_string(program_->Pid()) + "/task/" +
                                 std::to_string(program_->Pid()) + "/stat";
        int asleep = 0;
        for (const auto deadline = Clock::now() + std::chrono::seconds(30); asleep < 3 && Clock::now() < deadline;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::string text;
            std::getline(std::ifstream(stat), text);
            const size_t end = text.rfind(')');  // the state follows the name in brackets
            asleep = end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S' ? asleep + 1 : 0;
        }
    }

    // Window coordinates to screen coordinates (the middle of the window pixel's X pixels).
    void MoveTo(int x, int y) {
        // Without --sync: a prompt that holds the pointer would keep xdotool waiting.
        Tool({"mousemove", std::to_string(left_ + ScreenPixel(x)), std::to_string(top_ + ScreenPixel(y))});
        Settle(250);
    }

    // Lets the program take what the X server delivered.
    void Settle(int ms = 600) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // Two pictures alike, or apart only in a text caret's blink (a bar at most 3 pixels
    // wide and 24 high): a form with an open field never stands still.
    static bool AlikeButForACaret(const Picture& a, const Picture& b) {
        if (a.width != b.width || a.height != b.height) return false;
        if (a.rgb == b.rgb) return true;
        const Area box = DifferenceBox(a, b, Area{0, 0, a.width - 1, a.height - 1, "window"});
        return box.x2 - box.x1 < 3 && box.y2 - box.y1 < 24;
    }

    // The X pixel (from the window's left or top) at the middle of window pixel `v`.
    int ScreenPixel(int v) const { return scale_ == 1 ? v : static_cast<int>((v + 0.5) * scale_); }

    // A window dump at the display scale as a picture in window pixels: of each window pixel
    // the X pixel at its middle.
    Picture InWindowPixels(const Picture& screen) const {
        if (scale_ == 1) return screen;
        Picture picture;
        picture.width = static_cast<int>(screen.width / scale_);
        picture.height = static_cast<int>(screen.height / scale_);
        picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
        uint8_t* rgb = picture.rgb.data();
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x, rgb += 3) {
                const uint32_t pixel = screen.At(std::min(ScreenPixel(x), screen.width - 1),
                                                 std::min(ScreenPixel(y), screen.height - 1));
                rgb[0] = static_cast<uint8_t>(pixel >> 16), rgb[1] = static_cast<uint8_t>(pixel >> 8),
                rgb[2] = static_cast<uint8_t>(pixel);
            }
        return picture;
    }

    // The window once it stopped changing: three pictures 300 ms apart alike (a loaded
    // machine may still be drawing, or pause between two steps of it), at most 15 s; in
    // window pixels (the X pixels as taken are kept in screenShot_).
    Picture Shot(const std::string& name) {
        const std::string xwd = Path(name + ".xwd"), ppm = Path(name + ".ppm");
        Picture last, picture;
        int alike = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(15);
        for (auto next = Clock::now();; next += std::chrono::milliseconds(300)) {
            // Pictures taken 300 ms apart, however long taking one lasts.
            std::this_thread::sleep_until(next);
            next = Clock::now();
            ToolOutput({"xwd", "-id", main_, "-silent", "-out", xwd});
            picture = Picture{};
            const bool read = ReadXwd(xwd, picture);
            alike = read && AlikeButForACaret(picture, last) ? alike + 1 : 0;
            if (alike == 2 || Clock::now() > deadline) {
                EXPECT_TRUE(read) << "no screenshot " << name;
                if (read) WritePpm(ppm, picture);
                screenShot_ = picture;
                return InWindowPixels(picture);
            }
            last = picture;
        }
    }

    // Set by a fixture before SetUp: the X screen ("width x height x depth") and further
    // environment of the program (a display scale: "QT_SCALE_FACTOR=2"), with scale_ the X
    // pixels a window pixel of the program covers at it. Places the test gives (MoveTo,
    // ClickAt), the window's size (width_, height_) and Shot's pictures are in window pixels;
    // left_ and top_, the window's place on the screen, in X pixels.
    std::string screen_ = "1024x768x24";
    std::vector<std::string> programEnv_;
    double scale_ = 1;
    Picture screenShot_;  // the last Shot in X pixels

    std::string display_, main_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::unique_ptr<Process> xvfb_, program_;
    int displayLock_ = -1;  // the reservation of the display number

    bool ReserveDisplay(int number) {
        ReleaseDisplay();
        const std::string path = "/tmp/zevo-e2e-display-" + std::to_string(number) + ".lock";
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return false;
        }
        displayLock_ = fd;
        return true;
    }
    void ReleaseDisplay() {
        xvfb_.reset();  // the server that used the number is gone first
        if (displayLock_ >= 0) close(displayLock_);
        displayLock_ = -1;
    }
};

}  // namespace zevo::test::xsession
