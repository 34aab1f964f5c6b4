/*
 * Turns a picture name into a .BMP path, loads the file, draws it on DrawDC and frees it; no
 * bitmap is kept between calls. The functions share the folder texts at namespace level:
 * LoadResourceLibrary has to run before SetBitmapLanguage, which builds the language's library
 * path from ResourceLibrary. A folder is chosen for a whole set, so a picture missing from the
 * language's folder is not looked up in the base folder. The drawing routines then turn to the
 * text table, in which no name begins with "_".
 */
#include "core/NamedBitmaps.h"

#include <array>

#include "core/CodePage.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/Files.h"

namespace zevo {

std::string ResourceLibrary;
std::string BitmapLanguage;

namespace {

constexpr const char* kLibraryFolder = "Resourc1";
constexpr const char* kOwnFolder = "Resourc0";
// The limit is inclusive: 60 x 86 = 5160 pixels are still recoloured, 60 x 87 = 5220 are not.
constexpr int kMostKeyedPixels = 5160;

// The button pictures with a text of their own, by name in upper case.
struct TBitmapText {
    const char* name;
    int16_t message;
};
// The count has to equal the number of rows: spare entries would have a null name, which the
// comparison in NamedBitmapText cannot take.
constexpr std::array<TBitmapText, 30> kBitmapTexts = {{
    {"ABBRUCH", 4100},     {"OK", 4101},          {"KHILFE1", 4102},    {"KHILFE", 4102},
    {"PARAMETER", 4103},   {"GRAFIKHINTG", 4104}, {"GRAFIKAUSW", 4105}, {"HANDVERSCH", 4106},
    {"GRAFIKALLES", 4107}, {"GRAFIKNEU", 4108},   {"GRAFIKNORM", 4109}, {"GRAFIKZOOMM", 4110},
    {"GRAFIKZOOMP", 4111}, {"MARKSTPKT", 4112},   {"MARKSUCH", 4113},   {"FRSPUR", 4114},
    {"EXPORTFR", 4115},    {"PRINTER16", 4116},   {"SPEICHE", 4117},    {"REDO", 4118},
    {"UNDO", 4119},        {"SPEICHUNTER", 4120}, {"OEFFNEN", 4121},    {"MARKHOCH", 4122},
    {"MARKHOCHR", 4123},   {"MARKLINKS", 4124},   {"MARKRECHTS", 4125}, {"MARKABLI", 4126},
    {"MARKAB", 4127},      {"MARKABRE", 4128},
}};

// The folders of the language's set, each with a trailing backslash; empty where the
// language has no set of that folder (its base folder serves).
std::string LanguageOwnFolder;
std::string LanguageLibrary;

// The folder name is joined on directly, so ProgramFolder has to end with its own backslash.
std::string OwnFolder() { return LanguageOwnFolder.empty() ? ProgramFolder + kOwnFolder + "\\" : LanguageOwnFolder; }
std::string LibraryFolder() { return LanguageLibrary.empty() ? ResourceLibrary : LanguageLibrary; }

std::string UpperLetters(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

void LoadResourceLibrary() {
    ResourceLibrary.clear();
    if (platform::FolderExists(kLibraryFolder)) ResourceLibrary = platform::FullPath(kLibraryFolder) + "\\";
}

void SetBitmapLanguage(const std::string& code) {
    BitmapLanguage.clear();
    LanguageOwnFolder.clear();
    LanguageLibrary.clear();
    // A code is a plain name: it never leads out of the program folder.
    if (code.empty() || code.find_first_of("\\/.") != std::string::npos) return;
    const std::string own = ProgramFolder + kOwnFolder + code;
    if (platform::FolderExists(own)) LanguageOwnFolder = own + "\\";
    if (!ResourceLibrary.empty()) {
        // The last backslash is dropped before the code is added: "C:\P\Resourc1\" with "EN"
        // becomes "C:\P\Resourc1EN", a folder beside the base one.
        const std::string library = ResourceLibrary.substr(0, ResourceLibrary.size() - 1) + code;
        if (platform::FolderExists(library)) LanguageLibrary = library + "\\";
    }
    if (!LanguageOwnFolder.empty() || !LanguageLibrary.empty()) BitmapLanguage = code;
}

void LoadBitmapByName(const std::string& name, platform::Bitmap*& bitmap) {
    bitmap = nullptr;
    std::string copy = name;
    const std::string windowsName = DosStringToPChar(copy, 255);
    if (windowsName.empty()) return;
    // A bitmap name is a plain name: it never leads out of its folder.
    if (windowsName.find_first_of("\\/") != std::string::npos) return;
    std::string file;
    // "_OK" leads to OK.BMP in the own folder, "OK" to OK.BMP in the library folder. The first
    // kind needs no ResourceLibrary, and a lone "_" leaves no file name.
    if (windowsName[0] == '_') {
        if (windowsName.size() < 2) return;
        file = OwnFolder() + windowsName.substr(1) + ".BMP";
    } else {
        if (ResourceLibrary.empty()) return;
        file = LibraryFolder() + windowsName + ".BMP";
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
    if (!bitmap) {
        DrawNamedBitmapText(x, y, width, height, name);
        return;
    }
    BlitBitmapAndFree(bitmap, x, y, width, height, rop);
}

void DrawBitmapResourceKeyed(int x, int y, int width, int height, const std::string& name, uint32_t keyColour,
                             uint32_t newColour) {
    platform::Bitmap* loaded = nullptr;
    LoadBitmapByName(name, loaded);
    if (!loaded) {
        DrawNamedBitmapText(x, y, width, height, name);
        return;
    }
    // The recolouring works on this copy alone, so the loaded bitmap can go at once. When no copy
    // comes back nothing is drawn, not even the text.
    platform::Bitmap* part = platform::CopyBitmapPart(loaded, width, height);
    platform::DeleteBitmap(loaded);
    if (!part) return;
    if (static_cast<int64_t>(width) * height <= kMostKeyedPixels) platform::ReplaceBitmapPixels(part, keyColour, newColour);
    BlitBitmapAndFree(part, x, y, width, height, platform::SRCCOPY);
}

// Loads the whole file and frees it again, so a test followed by drawing reads the file twice; a
// name that merely has a text counts as missing.
bool NamedBitmapExists(const std::string& name) {
    platform::Bitmap* bitmap = nullptr;
    LoadBitmapByName(name, bitmap);
    if (!bitmap) return false;
    platform::DeleteBitmap(bitmap);
    return true;
}

std::string NamedBitmapText(const std::string& name) {
    const std::string upper = UpperLetters(name);
    for (const TBitmapText& entry : kBitmapTexts)
        if (upper == entry.name) return GetMessageText(entry.message, -static_cast<int16_t>(kMessageReadLength));
    return "";
}

void DrawNamedBitmapText(int x, int y, int width, int height, const std::string& name) {
    if (GraphicsState == 0 || !DrawDC) return;
    const std::string text = NamedBitmapText(name);
    if (text.empty()) return;
    const uint32_t colour = platform::SetTextColor(DrawDC, ColourNumberToColorRef(kColourBlack));
    // With TA_CENTER the x passed on is the middle of the text: a box at (100, 50) of 40 x 20
    // gives the point (120, 56).
    const uint32_t align = platform::SetTextAlign(DrawDC, platform::TA_CENTER | platform::TA_TOP);
    // The small font's letters stand about 10 pixels high below its cell top + 1.
    DrawSmallText(x + width / 2, y + height / 2 - 4, text);
    platform::SetTextAlign(DrawDC, align);
    platform::SetTextColor(DrawDC, colour);
}

// After this, library names find nothing until LoadResourceLibrary has run again, while names with
// "_" come from the base folder.
void ResetNamedBitmaps() {
    ResourceLibrary.clear();
    BitmapLanguage.clear();
    LanguageOwnFolder.clear();
    LanguageLibrary.clear();
}

}  // namespace zevo
