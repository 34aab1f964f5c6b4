// Shared by the tests of the dialog kit: a window whose background tells every pixel's
// place (so that a save-under put back one pixel off shows), and a scripted user who
// acts while a dialog's loop waits for input.
//
// Scripted input delivered at once is taken whole by the next pump; a click queued that
// way before a dialog starts would be pressed and released before the dialog ever
// looks. The scripted user's stages are therefore script steps held back until the
// dialog waits (see QueueStages).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/ViewTransform.h"

namespace zevo::test {

inline constexpr int kScreenPixelsX = 1024;
inline constexpr int kScreenPixelsY = 768;

// ---- The screen ---------------------------------------------------------------------------

inline uint32_t PatternColour(int x, int y) {
    return platform::MakeColour(static_cast<uint8_t>(20 + (x * 7 + y) % 200),
                                static_cast<uint8_t>(30 + (x + y * 5) % 190),
                                static_cast<uint8_t>(40 + (x * 3 + y * 11) % 180));
}

inline uint32_t ScreenPixel(int x, int y) { return platform::GetPixelValue(DrawDC, x, y); }

// Every pixel of the graphics area, row by row.
inline std::vector<uint32_t> GrabGraphicArea() {
    std::vector<uint32_t> pixels;
    for (int y = GraphicArea.Y1; y <= GraphicArea.Y2; ++y)
        for (int x = GraphicArea.X1; x <= GraphicArea.X2; ++x) pixels.push_back(ScreenPixel(x, y));
    return pixels;
}

inline void FillPattern() {
    std::vector<uint8_t> raster(4 + size_t{kScreenPixelsX} * kScreenPixelsY * 4);
    raster[0] = kScreenPixelsX & 0xFF;
    raster[1] = kScreenPixelsX >> 8;
    raster[2] = kScreenPixelsY & 0xFF;
    raster[3] = kScreenPixelsY >> 8;
    for (int y = 0; y < kScreenPixelsY; ++y) {
        uint8_t* row = raster.data() + 4 + size_t(kScreenPixelsY - 1 - y) * kScreenPixelsX * 4;
        for (int x = 0; x < kScreenPixelsX; ++x) {
            const uint32_t c = PatternColour(x, y);
            row[4 * x] = static_cast<uint8_t>(c >> 16);
            row[4 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[4 * x + 2] = static_cast<uint8_t>(c);
            row[4 * x + 3] = 0;
        }
    }
    DrawRaster32(0, 0, raster);
}

// The bounding box of the pixels that are no longer the background pattern.
struct TChangedArea {
    bool any = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

inline TChangedArea ChangedArea() {
    TChangedArea area;
    for (int y = 0; y < kScreenPixelsY; ++y)
        for (int x = 0; x < kScreenPixelsX; ++x) {
            if (ScreenPixel(x, y) == PatternColour(x, y)) continue;
            if (!area.any) {
                area = TChangedArea{true, x, y, x, y};
                continue;
            }
            area.x1 = std::min(area.x1, x);
            area.x2 = std::max(area.x2, x);
            area.y1 = std::min(area.y1, y);
            area.y2 = std::max(area.y2, y);
        }
    return area;
}

// ---- The scripted user ----------------------------------------------------------------------

// What a person does while a dialog runs, queued before the dialog starts. A stage queues
// script steps with on-wait delivery (platform/Script.h): each step reaches the program
// only when it waits for input with nothing else queued, as a person acts only while the
// program looks. A click is two steps, the press and then the release, so that the
// dialog sees the button down in one poll and up in a later one; Press and Release hold
// the button across as many polls as the stages between them take.
using UserStage = std::function<void()>;

// For each stage of the last QueueStages, the number of steps from its first one to the
// end of the queue.
inline std::vector<size_t>& StageTails() {
    static std::vector<size_t> tails;
    return tails;
}

// Queues the stages in order. Script calls the test makes itself keep their delivery.
inline void QueueStages(const std::vector<UserStage>& stages) {
    const bool onWait = platform::script::DeliversOnWait();
    platform::script::SetDeliverOnWait(true);
    std::vector<size_t> starts;
    for (const UserStage& stage : stages) {
        starts.push_back(platform::PendingScriptSteps());
        stage();
    }
    platform::script::SetDeliverOnWait(onWait);
    const size_t end = platform::PendingScriptSteps();
    StageTails().clear();
    for (size_t start : starts) StageTails().push_back(end - start);
}

// The stages of the last QueueStages that the program has not begun to take (counted
// from the end of the queue, so nothing may be queued after them). A stage is taken with
// its first step: the release of a click whose press ended the dialog does not count.
inline size_t StagesLeft() {
    const size_t pending = platform::PendingScriptSteps();
    return static_cast<size_t>(
        std::count_if(StageTails().begin(), StageTails().end(), [&](size_t tail) { return tail <= pending; }));
}

// Hands the steps still queued over at once (the release of a click whose press ended
// the dialog), so that the next dialog does not get them.
inline void FinishStages() {
    while (platform::PendingScriptSteps() > 0) {
        platform::WaitMessage();
        PumpMessages();
    }
}

inline UserStage MoveTo(int x, int y) {
    return [=] { platform::script::MoveMouse(x, y); };
}
// The press carries the pointer's place.
inline UserStage Press(int x, int y) {
    return [=] { platform::script::MouseDown(platform::script::Button::Left, x, y); };
}
inline UserStage Release(int x, int y) {
    return [=] { platform::script::MouseUp(platform::script::Button::Left, x, y); };
}
// A released middle button keeps reading as pressed until the mouse moves, so the
// pointer moves after it.
inline UserStage ClickAt(int x, int y, platform::script::Button button = platform::script::Button::Left) {
    return [=] {
        platform::script::Click(button, x, y);
        if (button == platform::script::Button::Middle) platform::script::MoveMouse(x + 1, y);
    };
}
inline UserStage Type(uint8_t windowsChar) {
    return [=] { platform::script::TypeChar(windowsChar); };
}
inline UserStage Key(uint32_t vk) {
    return [=] { platform::script::PressKey(vk); };
}
// Runs the action when the program waits at this point (a check of the screen while the
// dialog shows, a change of state as another part of the program would make it). Script
// calls inside it reach the program at once, with the pump after that wait.
inline UserStage Do(std::function<void()> action) {
    return [action = std::move(action)] {
        platform::script::Check([action] {
            const bool onWait = platform::script::DeliversOnWait();
            platform::script::SetDeliverOnWait(false);
            action();
            platform::script::SetDeliverOnWait(onWait);
        });
    };
}
// Runs a check (or anything else) at the wait before the stage's input.
inline UserStage With(std::function<void()> first, UserStage stage) {
    return [first = std::move(first), stage = std::move(stage)] {
        Do(first)();
        stage();
    };
}
// A click whose place is known only while the dialog runs (found from the screen): the
// press at the place found at its wait, the release there at the next one.
inline UserStage ClickWhere(std::function<std::pair<int, int>()> where) {
    return [where = std::move(where)] {
        auto place = std::make_shared<std::pair<int, int>>();
        Do([=] {
            *place = where();
            platform::script::MoveMouse(place->first, place->second);
            platform::script::MouseDown(platform::script::Button::Left, place->first, place->second);
        })();
        Do([=] { platform::script::MouseUp(platform::script::Button::Left, place->first, place->second); })();
    };
}

// One Type stage for each character of the text.
inline std::vector<UserStage> Typed(const std::string& text) {
    std::vector<UserStage> stages;
    for (char c : text) stages.push_back(Type(static_cast<uint8_t>(c)));
    return stages;
}

// The stages of a followed by those of b.
inline std::vector<UserStage> Then(std::vector<UserStage> a, const std::vector<UserStage>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- The window -------------------------------------------------------------------------------

// The main window of 1024 x 768 pixels with the standard layout cells, the arrow cursor
// of the dialogs and the pattern.
inline void SetUpDialogScreen() {
    OpenTestWindow(kScreenPixelsX, kScreenPixelsY);
    ScreenWidth = kScreenPixelsX - 1;
    ScreenHeight = kScreenPixelsY - 1;
    GraphicArea = TScreenRect{1, 40, 52, 847, 767};
    MenuPanelLeft = 848;
    StageTails().clear();
    CursorShape = 4;  // the platform's arrow, which draws nothing
    FillPattern();
}

// The start of a dialog test: the settings store loaded at its defaults, the panels and
// entry fields reset, the dialog screen and no mouse button down.
inline void StartDialogTest() {
    LoadOrSaveParamStore(true);
    SetAllParamDefaults();
    ResetPanels();
    ResetEntryFields();
    SetUpDialogScreen();
    MouseButtons = 0;
}

}  // namespace zevo::test
