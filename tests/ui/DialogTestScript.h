// Shared by the tests of the dialog kit: a window whose background tells every pixel's
// place (so that a save-under put back one pixel off shows), and a scripted user who
// acts between two steps of a dialog's tracking loop.
//
// Scripted input reaches the program when it pumps messages, and one pump takes all
// that is queued; a click queued before a dialog starts would be pressed and released
// before the dialog ever looks. The scripted user therefore sends each stage's input
// just before one tracking step (its `before` part) and, for a click, the release just
// after it (its `after` part), as a person would while the dialog polls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/Drawing.h"
#include "core/MainWindow.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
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

struct UserStage {
    std::function<void()> before;
    std::function<void()> after;
};

inline std::deque<UserStage>& UserStages() {
    static std::deque<UserStage> stages;
    return stages;
}

// Installed as DialogTrackStep: one stage per tracking step.
inline void ScriptedUserStep() {
    auto& stages = UserStages();
    if (stages.empty()) {
        TrackCursor();
        return;
    }
    UserStage stage = std::move(stages.front());
    stages.pop_front();
    if (stage.before) stage.before();
    TrackCursor();
    if (stage.after) stage.after();
}

inline UserStage MoveTo(int x, int y) {
    return {[=] { platform::script::MoveMouse(x, y); }, nullptr};
}
inline UserStage Press(int x, int y) {
    return {[=] {
                platform::script::MoveMouse(x, y);
                platform::script::MouseDown(platform::script::Button::Left, x, y);
            },
            nullptr};
}
inline UserStage Release(int x, int y) {
    return {[=] { platform::script::MouseUp(platform::script::Button::Left, x, y); }, nullptr};
}
// Press before the step, release after it; a released middle button keeps reading as
// pressed until the mouse moves, so the pointer moves after it.
inline UserStage ClickAt(int x, int y, platform::script::Button button = platform::script::Button::Left) {
    return {[=] {
                platform::script::MoveMouse(x, y);
                platform::script::MouseDown(button, x, y);
            },
            [=] {
                platform::script::MouseUp(button, x, y);
                if (button == platform::script::Button::Middle) platform::script::MoveMouse(x + 1, y);
            }};
}
// A click whose place is known only while the dialog runs (found from the screen).
inline UserStage ClickWhere(std::function<std::pair<int, int>()> where) {
    auto place = std::make_shared<std::pair<int, int>>();
    return {[=] {
                *place = where();
                platform::script::MoveMouse(place->first, place->second);
                platform::script::MouseDown(platform::script::Button::Left, place->first, place->second);
            },
            [=] { platform::script::MouseUp(platform::script::Button::Left, place->first, place->second); }};
}
inline UserStage Type(uint8_t windowsChar) {
    return {[=] { platform::script::TypeChar(windowsChar); }, nullptr};
}
inline UserStage Key(uint32_t vk) {
    return {[=] { platform::script::PressKey(vk); }, nullptr};
}
// Runs a check (or anything else) before the step together with the stage's input.
inline UserStage With(std::function<void()> first, UserStage stage) {
    return {[=] {
                first();
                if (stage.before) stage.before();
            },
            stage.after};
}

// ---- The window -------------------------------------------------------------------------------

// The main window of 1024 x 768 pixels with the standard layout cells, the arrow cursor
// of the dialogs, the scripted user and the pattern.
inline void SetUpDialogScreen() {
    CreateMainWindow(WS_MAXIMIZE, 1);
    OpenGraphicsContext();
    platform::ResizeClient(kScreenPixelsX, kScreenPixelsY);
    PumpMessages();
    ScreenWidth = kScreenPixelsX - 1;
    ScreenHeight = kScreenPixelsY - 1;
    GraphicArea = TScreenRect{1, 40, 52, 847, 767};
    MenuPanelLeft = 848;
    UserStages().clear();
    DialogTrackStep = ScriptedUserStep;
    CursorShape = 4;  // the platform's arrow, which draws nothing
    FillPattern();
}

}  // namespace zevo::test
