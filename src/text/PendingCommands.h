// Commands of the text, fonts and signs that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>

namespace zevo {

// 26
void RunLayoutFunctions();
// 1318
void RunSignNavigator();
// The tools of the text and sign workspace: 1381 the serial-sign panel, 1384 the
// distance-scale texts, 9912 the scale workspace (1: the ruler).
void RunSerialSignPanel();
void RunDistanceScaleTexts();
void RunScaleWorkspace(uint8_t kind);
// Items 6 to 8 of the text menu: the text table.
void ImportTextTable();
void TakeNextTableRow();
void TakeTableRowsByNumber();
// Items of the sign-set menu; the dialogs answer false (not confirmed).
void RunPlateLimitsForm();
bool RunSignRowsDialog(uint8_t a, uint8_t b);
bool RunSignColumnsDialog();
bool RunSignMatrixDialog();
void RunSignTextListStep();
void RunSignTextRangeStep(uint8_t matrix);
void RunSignLayoutFileMenu(uint8_t& flags);
void RunSignSetSettingsForm();
// 1113
void RunBackgroundImageCommand();
// The font editor's character commands, font list, converters, exports and tools
// (codes of the font editor's loop).
// 8976
void EditCharacterLeftOffset();
// 8977
void EditCharacterWidth();
// 8978
void ConvertAllGlyphs();
// 8980 (move), 8981 (copy)
void MoveOrCopyCharacters(bool copy);
// 8982
void ReviewCharacterDeletion();
// 8983
void CopyCharactersFromFont();
// 8986
void RunKerningEditor();
// 8987
void EditFontInfo();
// Font import menu items 1, 2, 4 to 8
void ImportType1Font();
void ImportType1FontBatch();
void ImportBinFontMenu(uint8_t variant);
void ImportLz1Font();
// Font export menu items
void ExportFontAsZei();
void ExportFontKuhlmannSor();
void ExportFontKuhlmannZcom();
// Character tools menu items
void ReverseCharacterContours();
void CorrectCharacterSense();
void CorrectFontSense();

}  // namespace zevo
