/*
 * Lets ordinary drawing code paint into memory by swapping the global DrawDC, then turns that
 * memory into a picture file. The first call hands the caller the old context and the new bitmap;
 * the second needs both back, so the calls belong in pairs with the same two variables.
 */
#include "exchange/BitmapExport.h"

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/MainWindow.h"
#include "core/SaveErrors.h"
#include "core/ScreenPixels.h"
#include "platform/Images.h"
#include "ui/Pictures.h"

namespace zevo {

void BeginOffscreenBitmap(platform::Dc*& bitmap, int32_t width, int32_t height, platform::Dc*& savedContext) {
    savedContext = DrawDC;
    bitmap = platform::CreateMemoryDc(width, height);
    DrawDC = bitmap;
    // A new context needs the program's drawing objects selected into it before the primitives can
    // use them.
    if (bitmap) SelectDrawingObjects();
}

bool EndOffscreenBitmap(const std::string& fileName, uint8_t quality, platform::Dc*& bitmap,
                        platform::Dc*& savedContext) {
    DrawDC = savedContext;
    const std::string extension = UpperExtension(fileName);
    platform::ImageFileType type = platform::ImageFileType::Bmp;
    bool save = true;
    if (extension == ".BMP")
        type = platform::ImageFileType::Bmp;
    else if (extension == ".JPG")
        type = platform::ImageFileType::Jpeg;
    else if (extension == ".GIF")
        type = platform::ImageFileType::Gif;
    else
        save = false;

    bool ok = true;
    if (save) {
        platform::DecodedBitmap pixels;
        ok = platform::CaptureDc(bitmap, pixels);
        // A failed capture skips the file writing and its message and just sets the error code
        // below.
        if (ok && platform::SaveImageFile(fileName, pixels, type, quality) != platform::ImageError::None) {
            ok = false;
            ShowWriteErrorOf(fileName);
        }
        if (!ok) CalcErrorCode = kErrBitmapExport;
    }
    platform::DestroyDc(bitmap);
    bitmap = nullptr;
    return ok;
}

}  // namespace zevo
