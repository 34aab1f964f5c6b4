// The relief workspace's format menus: a full import and export menu with every relief,
// point, surface and picture format, a short pair with the three most used ones, the
// DXF 3DFACE import and the import of IGES and VDA-FS files through an outside
// converter program that the user names (its path in parameter-store section 49).
//
// Relief commands: 3308 the full import menu, 3309 the short import menu, 3310 the full
// export menu, 3311 the short export menu, 3314 the DXF grid export, 3316 the converter
// import.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

inline constexpr int16_t kReliefImportMenuCommand = 3308;
inline constexpr int16_t kReliefImportMenuShortCommand = 3309;
inline constexpr int16_t kReliefExportMenuCommand = 3310;
inline constexpr int16_t kReliefExportMenuShortCommand = 3311;
inline constexpr int16_t kConverterImportCommand = 3316;

// Menu texts.
inline constexpr int16_t kMsgReliefImportTitle = 2227;  // 20 characters; info lines 2228, 2229
inline constexpr int16_t kMsgReliefExportTitle = 2234;  // 20 characters; info lines 2235 .. 2237
inline constexpr int16_t kMsgConverterImport = 2375;    // 8 characters; info lines 2376 .. 2380
inline constexpr int16_t kMsgConverterNoPath = 1706;
// The laser-scan entries (the caption ends " (*.DAT)").
inline constexpr const char* kScanMenuCaption = "Laserscan (*.DAT)";
inline constexpr const char* kScanMenuPicture = "LaserScan";

// Every menu of this file runs through this seam (RunChoiceMenu).
extern TestSeam<void(TChoiceMenu& menu)> ReliefFileMenuTestSeam;

// One entry of an import menu: its caption, its picture and the reader it starts.
struct TReliefImportEntry {
    std::string Caption;
    const char* Picture;
    void (*Run)();
};
// The entries of the full and the short import menu, in menu order (the choice k starts
// the entry k - 1); the captions in the current language.
std::vector<TReliefImportEntry> ReliefImportEntries();
std::vector<TReliefImportEntry> ReliefImportEntriesShort();

void RunReliefImportMenu();
void RunReliefImportMenuShort();
void RunReliefExportMenu();
void RunReliefExportMenuShort();

// The "TIFF 16Bit" entry: a ".TIF" file (folder of section 10) written from the working
// relief by the picture converter.
void ExportReliefTiff16();

// keepView 0: the file selection for ".DXF" (folder of section 50) gives the name (the
// name passed in is not used then); with a name ImportDxf3DFace and its result; without
// one false.
bool ChooseAndImportDxf3DFace(uint8_t keepView, const std::string& fileName, float cellSizeY, float cellSizeX);

// The converter menu ("MasterCamBild").
void ImportIgesVdaByConverter();
// The converter program's path of section 49 (empty when none is set) and its write-back.
std::string ConverterProgramPath();
void SetConverterProgramPath(const std::string& path);
// Starts the converter on a file: its path and the file name as two arguments, no shell;
// waits until the user is back in the program. False when no converter is set or it
// could not be started.
bool StartConverterOnFile(const std::string& converter, const std::string& file);

// Enters the relief commands above.
void RegisterReliefFileMenus();

}  // namespace zevo
