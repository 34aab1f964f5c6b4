#include "text/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunLayoutFunctions() { ShowCommandNotAvailable("RunLayoutFunctions"); }

void OutputTextLinesToLayers() { ShowCommandNotAvailable("OutputTextLinesToLayers"); }

void RunSignNavigator() { ShowCommandNotAvailable("RunSignNavigator"); }


void ImportTextTable() { ShowCommandNotAvailable("ImportTextTable"); }

void TakeNextTableRow() { ShowCommandNotAvailable("TakeNextTableRow"); }

void TakeTableRowsByNumber() { ShowCommandNotAvailable("TakeTableRowsByNumber"); }

void RunPlateLimitsForm() { ShowCommandNotAvailable("RunPlateLimitsForm"); }

bool RunSignColumnsDialog() {
    ShowCommandNotAvailable("RunSignColumnsDialog");
    return false;
}

void RunSignTextListStep() { ShowCommandNotAvailable("RunSignTextListStep"); }

void RunSignTextRangeStep(uint8_t) { ShowCommandNotAvailable("RunSignTextRangeStep"); }

void RunSignLayoutFileMenu(uint8_t&) { ShowCommandNotAvailable("RunSignLayoutFileMenu"); }

void RunSignSetSettingsForm() { ShowCommandNotAvailable("RunSignSetSettingsForm"); }

void RunBackgroundImageCommand() { ShowCommandNotAvailable("RunBackgroundImageCommand"); }

void ConvertAllGlyphs() { ShowCommandNotAvailable("ConvertAllGlyphs"); }

void RunKerningEditor() { ShowCommandNotAvailable("RunKerningEditor"); }

void ImportType1Font() { ShowCommandNotAvailable("ImportType1Font"); }

void ImportType1FontBatch() { ShowCommandNotAvailable("ImportType1FontBatch"); }

void ImportLz1Font() { ShowCommandNotAvailable("ImportLz1Font"); }


void ExportFontAsZei() { ShowCommandNotAvailable("ExportFontAsZei"); }

void ExportFontKuhlmannSor() { ShowCommandNotAvailable("ExportFontKuhlmannSor"); }

void ExportFontKuhlmannZcom() { ShowCommandNotAvailable("ExportFontKuhlmannZcom"); }

void ReverseCharacterContours() { ShowCommandNotAvailable("ReverseCharacterContours"); }

void CorrectCharacterSense() { ShowCommandNotAvailable("CorrectCharacterSense"); }

void CorrectFontSense() { ShowCommandNotAvailable("CorrectFontSense"); }

void ImportBinFontMenu(uint8_t) { ShowCommandNotAvailable("ImportBinFontMenu"); }

}  // namespace zevo
