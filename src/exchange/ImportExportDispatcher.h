// The import and export dispatcher: every import of a foreign file and every export of
// calculated paths passes RunImportExportCommand, which runs the handler of the pending
// CommandCode with a file name (the vector file an export reads, or the current layer
// file for an import).
//
// The two format tables fill the import and export menus; the quick menus offer the three
// formats used last, which parameter-store section 21 (TExportMemory) remembers:
//   bytes 285, 287, 289  the three import codes used last (most recent first, 0 = none)
//   bytes 291, 293, 295  the three export codes used last (291 is what RepeatLastExport
//                        runs again)
// A repeated import code keeps its place; a repeated export code moves to the front.
//
// Adding a format: a row in kImportHandlers or kExportHandlers of the .cpp (and an entry in
// the format table for the menus). Readers and writers owned by higher folders are the
// hooks below, which their owners fill when the program starts.
//
// CalcErrorCode: whatever the handler leaves is reported (and a file error cleared) once,
// by ReportCalcError at the end of every dispatch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/ShortString.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

struct TExportSettings;

// ---- Format tables --------------------------------------------------------------------------

#pragma pack(push, 1)
// One entry of a format table: characters 1 to 19 the caption (padded with blanks),
// 20 to 23 the command code as four digits, then a byte 0.
struct TFormatMenuEntry {
    ShortString<23> Text;
    uint8_t Zero;
};
#pragma pack(pop)
static_assert(sizeof(TFormatMenuEntry) == 25);

inline constexpr int kImportFormatCount = 19;
inline constexpr int kExportFormatCount = 25;
using TImportFormatTable = std::array<TFormatMenuEntry, kImportFormatCount>;
using TExportFormatTable = std::array<TFormatMenuEntry, kExportFormatCount>;

// The entry of a caption and a code.
TFormatMenuEntry MakeFormatEntry(const std::string& caption, int16_t code);
// The integer value of characters 20 to 23 (0 when they are not digits).
int16_t FormatEntryCode(const TFormatMenuEntry& entry);
// Characters 1 to 19.
std::string FormatEntryCaption(const TFormatMenuEntry& entry);
// The import table in menu order.
TImportFormatTable ImportFormatTable();
// The export table in menu order, with the captions of 3193 and 3112 taken from messages
// 1709 and 2880 (as the export menus show them).
TExportFormatTable ExportFormatTable();
// The codes the export dispatcher has a handler for (3101 ... 3200), in table order.
std::vector<int16_t> ExportHandlerCodes();

// ---- Remembered formats (section 21) --------------------------------------------------------

inline constexpr int kRememberedCodes = 3;
using TRememberedCodes = std::array<int16_t, kRememberedCodes>;

// Section 21 as stored (on the heap: 560 bytes).
std::unique_ptr<TExportSettings> ReadExportSettings();

TRememberedCodes ReadRememberedImports();
TRememberedCodes ReadRememberedExports();
// An import code already remembered keeps the order; a new one goes first (the third
// drops out) and section 21 is written.
void RememberImportCode(int16_t code);
// The code moves to the front (the others keep their order behind it); section 21 is
// written in both cases.
void RememberExportCode(int16_t code);

// ---- The dispatcher -----------------------------------------------------------------------

// Dispatches on CommandCode (view codes 1092 ... 7926, imports 3002 ... 3030, exports
// 3100 ... 3249). useStored picks the variants that use the settings stored last (DIN/ISO,
// machine HP-GL, laser, the mill printout). True when the code was handled (3123 does
// nothing and is handled). Always ends with ReportCalcError.
bool RunImportExportCommand(const std::string& fileName, bool useStored);

// 9925 with runNow: the quick import menu; the code chosen (0 none). CommandCode is 0
// afterwards.
int16_t ShowQuickImportMenu(bool runNow);
// The quick export menu after a calculation: stays open until cancelled, so that several
// formats can be written from one calculation.
void ShowQuickExportMenu(const std::string& fileName);
// The project export menu (SLD, DIN/ISO and four Eckelmann NC dialects), until cancelled.
void ShowProjectExportMenu(const std::string& fileName);

// Every choice menu of this module runs through this seam (RunChoiceMenu).
extern TestSeam<void(TChoiceMenu& menu)> RunExchangeMenuTestSeam;

// ---- Routines of higher folders -------------------------------------------------------------

// Shell: 3014 ImportVectorFile (mode), 3131/3132 SavePathFileAs (file, mode); 1092 runs
// RunSettingsMenuHook (text/WorkspaceMenus.h).
extern Hook<void(uint8_t mode)> ImportVectorFileHook;
extern Hook<void(const std::string& vectorFile, uint8_t mode)> SavePathFileAsHook;
// Machine control: 3030, 3109, 3115, 3119, 3200; filled by the shell with the machine
// folder's routines.
extern Hook<void(const std::string& file, const std::string& target)> ImportVhfProgramHook;
extern Hook<void(const std::string& file)> ExportMachineHpglHook;
extern Hook<void(const std::string& file)> ShowHpglDialectMenuHook;
extern Hook<void(const std::string& file)> ExportLaserJobHook;
extern Hook<void(const std::string& file)> ShowLaserMenuHook;
extern Hook<void(const std::string& file)> ExportRolandPrinterHook;
extern Hook<void(const std::string& file, int16_t mode)> RunMachineControlWindowHook;
// Image tracing: 3110, 3111.
extern Hook<void(const std::string& file)> ExportAsH2RFileHook;

}  // namespace zevo
