#include "text/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunLayoutFunctions() { ShowCommandNotAvailable("RunLayoutFunctions"); }

void RunSignNavigator() { ShowCommandNotAvailable("RunSignNavigator"); }

void RunSerialSignPanel() { ShowCommandNotAvailable("RunSerialSignPanel"); }

void RunDistanceScaleTexts() { ShowCommandNotAvailable("RunDistanceScaleTexts"); }

void RunScaleWorkspace(uint8_t) { ShowCommandNotAvailable("RunScaleWorkspace"); }

void ImportTextTable() { ShowCommandNotAvailable("ImportTextTable"); }

void TakeNextTableRow() { ShowCommandNotAvailable("TakeNextTableRow"); }

void TakeTableRowsByNumber() { ShowCommandNotAvailable("TakeTableRowsByNumber"); }

void RunPlateLimitsForm() { ShowCommandNotAvailable("RunPlateLimitsForm"); }

bool RunSignRowsDialog(uint8_t, uint8_t) {
    ShowCommandNotAvailable("RunSignRowsDialog");
    return false;
}

bool RunSignColumnsDialog() {
    ShowCommandNotAvailable("RunSignColumnsDialog");
    return false;
}

bool RunSignMatrixDialog() {
    ShowCommandNotAvailable("RunSignMatrixDialog");
    return false;
}

void RunSignTextListStep() { ShowCommandNotAvailable("RunSignTextListStep"); }

void RunSignTextRangeStep(uint8_t) { ShowCommandNotAvailable("RunSignTextRangeStep"); }

void RunSignLayoutFileMenu(uint8_t&) { ShowCommandNotAvailable("RunSignLayoutFileMenu"); }

void RunSignSetSettingsForm() { ShowCommandNotAvailable("RunSignSetSettingsForm"); }

void RunBackgroundImageCommand() { ShowCommandNotAvailable("RunBackgroundImageCommand"); }

void EditCharacterLeftOffset() { ShowCommandNotAvailable("EditCharacterLeftOffset"); }

void EditCharacterWidth() { ShowCommandNotAvailable("EditCharacterWidth"); }

void ConvertAllGlyphs() { ShowCommandNotAvailable("ConvertAllGlyphs"); }

void ReviewCharacterDeletion() { ShowCommandNotAvailable("ReviewCharacterDeletion"); }

void CopyCharactersFromFont() { ShowCommandNotAvailable("CopyCharactersFromFont"); }

void RunKerningEditor() { ShowCommandNotAvailable("RunKerningEditor"); }

void EditFontInfo() { ShowCommandNotAvailable("EditFontInfo"); }

void ImportType1Font() { ShowCommandNotAvailable("ImportType1Font"); }

void ImportType1FontBatch() { ShowCommandNotAvailable("ImportType1FontBatch"); }

void ImportLz1Font() { ShowCommandNotAvailable("ImportLz1Font"); }


void ExportFontAsZei() { ShowCommandNotAvailable("ExportFontAsZei"); }

void ExportFontKuhlmannSor() { ShowCommandNotAvailable("ExportFontKuhlmannSor"); }

void ExportFontKuhlmannZcom() { ShowCommandNotAvailable("ExportFontKuhlmannZcom"); }

void ReverseCharacterContours() { ShowCommandNotAvailable("ReverseCharacterContours"); }

void CorrectCharacterSense() { ShowCommandNotAvailable("CorrectCharacterSense"); }

void CorrectFontSense() { ShowCommandNotAvailable("CorrectFontSense"); }

void MoveOrCopyCharacters(bool) { ShowCommandNotAvailable("MoveOrCopyCharacters"); }

void ImportBinFontMenu(uint8_t) { ShowCommandNotAvailable("ImportBinFontMenu"); }

}  // namespace zevo
