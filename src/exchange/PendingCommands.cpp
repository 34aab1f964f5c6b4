#include "exchange/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void ExportInFieldTiles() { ShowCommandNotAvailable("ExportInFieldTiles"); }
void ImportZeiCharacters(const std::string&) { ShowCommandNotAvailable("ImportZeiCharacters"); }
void ImportZeiProject(const std::string&) { ShowCommandNotAvailable("ImportZeiProject"); }
void ImportAiEps(const std::string&) { ShowCommandNotAvailable("ImportAiEps"); }
void ImportAsciiVectors(const std::string&) { ShowCommandNotAvailable("ImportAsciiVectors"); }
void ImportGenericCaddMcr(const std::string&) { ShowCommandNotAvailable("ImportGenericCaddMcr"); }
void ImportWmf(const std::string&) { ShowCommandNotAvailable("ImportWmf"); }
void ImportBaublysDig(const std::string&) { ShowCommandNotAvailable("ImportBaublysDig"); }
void ImportBaublysProgram(const std::string&) { ShowCommandNotAvailable("ImportBaublysProgram"); }
void RunDinIsoImport(const std::string&) { ShowCommandNotAvailable("RunDinIsoImport"); }
void ImportNillRitzLog() { ShowCommandNotAvailable("ImportNillRitzLog"); }
void ExportZeiCharacters(const std::string&) { ShowCommandNotAvailable("ExportZeiCharacters"); }
void ExportZeiProject(const std::string&) { ShowCommandNotAvailable("ExportZeiProject"); }
void ExportEps(const std::string&) { ShowCommandNotAvailable("ExportEps"); }
void ExportDxf(const std::string&) { ShowCommandNotAvailable("ExportDxf"); }
void ExportAsciiVectors(const std::string&) { ShowCommandNotAvailable("ExportAsciiVectors"); }
void ExportIselOut(const std::string&) { ShowCommandNotAvailable("ExportIselOut"); }
void HandOverToControlProgram(const std::string&) { ShowCommandNotAvailable("HandOverToControlProgram"); }
void ExportDatronMcr(const std::string&) { ShowCommandNotAvailable("ExportDatronMcr"); }
void ExportBaublysDig(const std::string&) { ShowCommandNotAvailable("ExportBaublysDig"); }
void ExportBaublysProgram(const std::string&, uint8_t) { ShowCommandNotAvailable("ExportBaublysProgram"); }
void ExportBaublysDot3(const std::string&) { ShowCommandNotAvailable("ExportBaublysDot3"); }
void ExportGenericCaddMcr(const std::string&) { ShowCommandNotAvailable("ExportGenericCaddMcr"); }
void ExportNillRitzLog(const std::string&) { ShowCommandNotAvailable("ExportNillRitzLog"); }
void ExportLangLdp(const std::string&) { ShowCommandNotAvailable("ExportLangLdp"); }
void ShowExportAids(const std::string&) { ShowCommandNotAvailable("ShowExportAids"); }
void ImportVhfProgramNotAvailable(const std::string&, const std::string&) { ShowCommandNotAvailable("ImportVhfProgram"); }
void ExportMachineHpglNotAvailable(const std::string&) { ShowCommandNotAvailable("ExportMachineHpgl"); }
void ShowHpglDialectMenuNotAvailable(const std::string&) { ShowCommandNotAvailable("ShowHpglDialectMenu"); }
void ExportLaserJobNotAvailable(const std::string&) { ShowCommandNotAvailable("ExportLaserJob"); }
void ShowLaserMenuNotAvailable(const std::string&) { ShowCommandNotAvailable("ShowLaserMenu"); }
void ExportRolandPrinterNotAvailable(const std::string&) { ShowCommandNotAvailable("ExportRolandPrinter"); }
void RunMachineControlWindowNotAvailable(const std::string&, int16_t) { ShowCommandNotAvailable("RunMachineControlWindow"); }
void ExportAsH2RFileNotAvailable(const std::string&) { ShowCommandNotAvailable("ExportAsH2RFile"); }

}  // namespace zevo
