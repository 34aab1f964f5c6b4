#include "core/NamedBitmaps.h"

#include "core/CodePage.h"
#include "core/MainWindow.h"
#include "platform/Files.h"
#include "shell/ShellState.h"

namespace zevo {

std::string ResourceLibrary;

namespace {

constexpr const char* kLibraryFolder = "Resourc1";
constexpr const char* kOwnFolder = "Resourc0\\";
constexpr int kMostKeyedPixels = 5160;

}  // namespace

void LoadResourceLibrary() {
    ResourceLibrary.clear();
    if (platform::FolderExists(kLibraryFolder)) ResourceLibrary = platform::FullPath(kLibraryFolder) + "\\";
}

void LoadBitmapByName(const std::string& name, platform::Bitmap*& bitmap) {
    bitmap = nullptr;
    std::string copy = name;
    const std::string windowsName = DosStringToPChar(copy, 255);
    if (windowsName.empty()) return;
    // A bitmap name is a plain name: it never leads out of its folder.
    if (windowsName.find_first_of("\\/") != std::string::npos) return;
    std::string file;
    if (windowsName[0] == '_') {
        if (windowsName.size() < 2) return;
        file = ProgramFolder + kOwnFolder + windowsName.substr(1) + ".BMP";
    } else {
        if (ResourceLibrary.empty()) return;
        file = ResourceLibrary + windowsName + ".BMP";
    }
    bitmap = platform::LoadBitmapFile(file);
}

void BlitBitmapAndFree(platform::Bitmap*& bitmap, int x, int y, int width, int height, uint32_t rop) {
    if (!bitmap) return;
    platform::BlitBitmap(DrawDC, x, y, width, height, bitmap, rop);
    platform::DeleteBitmap(bitmap);
    bitmap = nullptr;
}

void DrawBitmapResource(int x, int y, int width, int height, const std::string& name, uint32_t rop) {
    platform::Bitmap* bitmap = nullptr;
    LoadBitmapByName(name, bitmap);
    BlitBitmapAndFree(bitmap, x, y, width, height, rop);
}

void DrawBitmapResourceKeyed(int x, int y, int width, int height, const std::string& name, uint32_t keyColour,
                             uint32_t newColour) {
    platform::Bitmap* loaded = nullptr;
    LoadBitmapByName(name, loaded);
    if (!loaded) return;
    platform::Bitmap* part = platform::CopyBitmapPart(loaded, width, height);
    platform::DeleteBitmap(loaded);
    if (!part) return;
    if (static_cast<int64_t>(width) * height <= kMostKeyedPixels) platform::ReplaceBitmapPixels(part, keyColour, newColour);
    BlitBitmapAndFree(part, x, y, width, height, platform::SRCCOPY);
}

void ResetNamedBitmaps() { ResourceLibrary.clear(); }

}  // namespace zevo
