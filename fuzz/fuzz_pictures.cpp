// Fuzz target for the picture readers: BMP, GIF and JPEG decoding with the conversion
// into grey and index rasters, and the directory of the picture archives.
//
// The first byte picks the reader (0 BMP, 1 GIF, 2 JPEG, 3 archive; bit 2 the scale
// flag of the grey raster); the rest is the file. Archives are read from a file in a
// temporary folder, as the program reads them. Seeds: the files of tests/fixtures/
// pictures and tests/fixtures/broken/pictures, each behind its selector byte.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/CheckedFiles.h"
#include "platform/Images.h"
#include "platform/Platform.h"
#include "ui/PictureArchive.h"
#include "ui/Pictures.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The JPEG decoder warns about every damaged input.
    setenv("QT_LOGGING_RULES", "qt.gui.imageio*=false", 0);
    zevo::platform::Initialise(*argc, *argv);
    char folder[] = "/tmp/zevo-fuzz-pictures-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned selector = data[0];
    const uint8_t* file = data + 1;
    const size_t fileSize = size - 1;
    zevo::CalcErrorCode = 0;

    if ((selector & 3) == 3) {
        {
            std::ofstream out("FUZZ.DAT", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file), static_cast<std::streamsize>(fileSize));
        }
        // The name of the first directory entry, when there is one, so that matches happen.
        std::string name = "A.GIF";
        if (fileSize >= 12 && file[11] <= 39 && fileSize >= 12u + file[11])
            name.assign(reinterpret_cast<const char*>(file) + 12, file[11]);
        zevo::ExtractArchivePicture("FUZZ.DAT", name, "_BildDat.GIF");
        return 0;
    }

    static constexpr zevo::platform::ImageFileType kTypes[] = {
        zevo::platform::ImageFileType::Bmp, zevo::platform::ImageFileType::Gif, zevo::platform::ImageFileType::Jpeg};
    zevo::platform::DecodedBitmap bitmap;
    zevo::platform::DecodeImage(file, fileSize, kTypes[selector & 3], bitmap);
    zevo::TGreyRaster raster;
    zevo::TRasterPalette palette;
    zevo::BitmapToGreyRaster(bitmap, (selector & 4) ? 1 : 0, raster);
    zevo::BitmapToIndexRaster(bitmap, raster, palette);
    return 0;
}
