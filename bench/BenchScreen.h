// An off-screen context standing in for the window during one benchmark run: the
// program's drawing objects draw into it, and everything is given back at the end.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Drawing.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "platform/Dc.h"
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

// Palette entries 0 ... 255 as a fixed ramp of distinct colours.
inline void LoadRampPalette() {
    std::vector<TRgbTriple> table(256);
    for (int i = 0; i < 256; ++i)
        table[static_cast<size_t>(i)] =
            TRgbTriple{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
    LoadPaletteColours(table.data(), 0, 256);
}

}  // namespace zevo
