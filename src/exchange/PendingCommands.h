// Commands of the exchange formats and printing that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// 3197
void ExportInFieldTiles();

// ---- Readers of RunImportExportCommand (the file is the current layer file) ----------------
// 3002, 3003
void ImportZeiCharacters(const std::string& file);
void ImportZeiProject(const std::string& file);
// 3006
void ImportAiEps(const std::string& file);
// 3016
void ImportAsciiVectors(const std::string& file);
// 3017
void ImportGenericCaddMcr(const std::string& file);
// 3018
void ImportWmf(const std::string& file);
// 3021, 3024
void ImportBaublysDig(const std::string& file);
void ImportBaublysProgram(const std::string& file);
// 3027
void RunDinIsoImport(const std::string& file);
// 3029
void ImportNillRitzLog();

// ---- Writers of RunImportExportCommand (the file holds the calculated paths) --------------
// 3101, 3127
void ExportZeiCharacters(const std::string& file);
void ExportZeiProject(const std::string& file);
// 3102
void ExportEps(const std::string& file);
// 3104
void ExportDxf(const std::string& file);
// 3105
void ExportAsciiVectors(const std::string& file);
// 3108
void ExportIselOut(const std::string& file);
// 3113 (and every output with output mode 2)
void HandOverToControlProgram(const std::string& file);
// 3117
void ExportDatronMcr(const std::string& file);
// 3122, 3126, 3128
void ExportBaublysDig(const std::string& file);
void ExportBaublysProgram(const std::string& file, uint8_t mode);
void ExportBaublysDot3(const std::string& file);
// 3124
void ExportGenericCaddMcr(const std::string& file);
// 3129
void ExportNillRitzLog(const std::string& file);
// 3130
void ExportLangLdp(const std::string& file);
// 3193
void ShowExportAids(const std::string& file);

// ---- Stand-ins of the hooks of higher folders (exchange/ImportExportDispatcher.h) -----------
void ImportVhfProgramNotAvailable(const std::string& file, const std::string& target);
void ExportMachineHpglNotAvailable(const std::string& file);
void ShowHpglDialectMenuNotAvailable(const std::string& file);
void ExportLaserJobNotAvailable(const std::string& file);
void ShowLaserMenuNotAvailable(const std::string& file);
void ExportRolandPrinterNotAvailable(const std::string& file);
void RunMachineControlWindowNotAvailable(const std::string& file, int16_t mode);
void ExportAsH2RFileNotAvailable(const std::string& file);

}  // namespace zevo
