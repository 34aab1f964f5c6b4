// Commands of the text, fonts and signs that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>

namespace zevo {

// 26
void RunLayoutFunctions();
// 36
void RunSerialSignJob();
// 37
void RunSignTextJob(uint8_t mode);
// 1306
void OutputTextLinesToLayers();
// 1318
void RunSignNavigator();
// 1319, 1381, 1382, 1384, 9912, 9920 (reads CommandCode)
void RunTextCommand();
// 1383
void RunTextInFrameCommand();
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
void ImportZeiFont();
void ImportLz1Font();
void RunFontListMenu();
// Font export menu items
void ExportFontAsZei();
void ExportFontKuhlmannSor();
void ExportFontKuhlmannZcom();
// Character tools menu items
void ReverseCharacterContours();
void CorrectCharacterSense();
void CorrectFontSense();

}  // namespace zevo
