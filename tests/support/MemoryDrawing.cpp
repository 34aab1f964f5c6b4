/*
 * Points the program's global drawing state at an off-screen context and takes it down again, so a
 * successful open is paired with one close.
 */
#include "support/MemoryDrawing.h"

#include <vector>

#include "core/MainWindow.h"
#include "core/ScreenPixels.h"

namespace zevo::test {

platform::Dc* OpenMemoryDrawing(int width, int height, uint16_t paletteEntries) {
    platform::Dc* dc = platform::CreateMemoryDc(width, height);
    // No global has changed yet, so a null result needs no close.
    if (!dc) return nullptr;
    DrawDC = dc;
    GraphicsState = 2;
    ScreenWidth = static_cast<int16_t>(width - 1);
    ScreenHeight = static_cast<int16_t>(height - 1);
    if (!LogPalette) LogPalette = new TLogPalette();
    LogPalette->count = paletteEntries;
    InitGreyDibHeader();
    InitTrueColourDibHeader();
    SelectDrawingObjects();
    std::vector<TRgbTriple> table(256);
    // Blue wraps at 256 (entry 7: 259 becomes 3); green runs from 200 down to 73.
    for (int i = 0; i < 256; ++i)
        table[static_cast<size_t>(i)] =
            TRgbTriple{static_cast<uint8_t>(i), static_cast<uint8_t>(200 - i / 2), static_cast<uint8_t>(i * 37)};
    LoadPaletteColours(table.data(), 0, 256);
    return dc;
}

void CloseMemoryDrawing(platform::Dc*& dc) {
    ReleaseDrawingObjects();
    DrawDC = nullptr;
    GraphicsState = 0;
    platform::DestroyDc(dc);
    dc = nullptr;
    delete LogPalette;
    // Null makes the next open allocate a new palette.
    LogPalette = nullptr;
}

}  // namespace zevo::test
