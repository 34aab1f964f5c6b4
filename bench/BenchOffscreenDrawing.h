// An off-screen drawing context with the program's drawing objects, standing in for the
// main window while a benchmark draws: the context, the screen size, a palette of the
// program's colours and the DIB headers. Everything goes again at the end.
#pragma once

#include "core/Drawing.h"
#include "core/MainWindow.h"
#include "platform/Dc.h"

namespace zevo {

struct OffscreenDrawing {
    platform::Dc* dc = nullptr;
    OffscreenDrawing(int width, int height) {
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
    ~OffscreenDrawing() {
        ReleaseDrawingObjects();
        DrawDC = nullptr;
        GraphicsState = 0;
        platform::DestroyDc(dc);
        delete LogPalette;
        LogPalette = nullptr;
    }
    OffscreenDrawing(const OffscreenDrawing&) = delete;
    OffscreenDrawing& operator=(const OffscreenDrawing&) = delete;
};

}  // namespace zevo
