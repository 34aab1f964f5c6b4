// An off-screen context standing in for the window during one benchmark run: the
// program's drawing objects draw into it, and everything is given back at the end.
#pragma once

#include <cstdint>
#include <vector>

#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Window.h"
#include "ui/Palettes.h"
#include "ui/ViewTransform.h"

namespace zevo {

struct OffScreenGuard {
    platform::Dc* dc = nullptr;
    OffScreenGuard(int width, int height) {
        dc = platform::CreateMemoryDc(width, height);
        DrawDC = dc;
        GraphicsState = 2;
        ScreenWidth = static_cast<int16_t>(width - 1);
        ScreenHeight = static_cast<int16_t>(height - 1);
        LogPalette = new TLogPalette();
        LogPalette->count = static_cast<uint16_t>(NumPaletteColours + 1);
        InitGreyDibHeader();
        InitTrueColourDibHeader();
        SelectDrawingObjects();
    }
    ~OffScreenGuard() {
        ReleaseDrawingObjects();
        DrawDC = nullptr;
        GraphicsState = 0;
        platform::DestroyDc(dc);
        delete LogPalette;
        LogPalette = nullptr;
    }
    OffScreenGuard(const OffScreenGuard&) = delete;
    OffScreenGuard& operator=(const OffScreenGuard&) = delete;
};

// The program's main window as after start-up, its client area 1024 x 768 pixels, with
// the graphics context and the screen palette.
inline void OpenBenchWindow() {
    CreateMainWindow(WS_MAXIMIZE, 1);
    OpenGraphicsContext();
    platform::ResizeClient(1024, 768);
    PumpMessages();
    ScreenWidth = 1024;
    ScreenHeight = 768;
    InitScreenPalette();
}

// Palette entries 0 ... 255 as a fixed ramp of distinct colours.
inline void LoadRampPalette() {
    std::vector<TRgbTriple> table(256);
    for (int i = 0; i < 256; ++i)
        table[static_cast<size_t>(i)] =
            TRgbTriple{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
    LoadPaletteColours(table.data(), 0, 256);
}

}  // namespace zevo
