// The font editor's commands on the edited font and character (FontEditorState): taking a
// character out of the font into the glyph work file, storing it back, naming unnamed
// fonts, the font overview, the TrueType import and the menus that lead to the importers,
// exporters and character tools. The workspace loop (shell/FontEditor.h) runs them.
//
// Commands that need a font show message 390 in an error box without one and change
// nothing. None reports file errors itself: they stay in CalcErrorCode.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ScreenLayout.h"
#include "text/FontEditorState.h"

namespace zevo {

// Parameter section holding the last import folder (256 bytes, a counted string).
inline constexpr int16_t kFontImportFolderSection = 50;

// Loads the edited font when the state names one; true when it is current afterwards.
bool LoadEditorFont();
// Deletes the edited font's ".BAK" copy (nothing without a font name).
void DeleteFontBackup();
// 8974: the chosen character of the font into the glyph work file, shown.
void TakeCharacterForEditing();
// Why a glyph work file cannot be stored: 0 when it can, else the message (42 fewer than
// two records, 392 extents beyond -300 .. 300 mm). extents gets the file's extents.
uint16_t CheckGlyphWorkFile(TWorldRect& extents);
// 8975: the glyph work file stored as the chosen code with its largest x as advance.
// True when stored.
bool StoreEditedCharacter();
// 8994: every unnamed ".HZE" font of a chosen folder named "-> " + its base name.
void NameUnnamedFonts();
// Names one font file when its display name is empty or "KeinName"; true when renamed.
bool NameUnnamedFont(const std::string& path);
// 8988: every character of the font drawn on a page big enough for them.
void ShowFontOverview();
// The overview page size h (the page is 24 h x 16 h mm) for a total advance in mm.
int OverviewPageUnits(double total);
// Import menu item 3: a TrueType (or OpenType with TrueType outlines) font chosen,
// converted into an engraving font in the current folder and made the edited font. A
// failed conversion shows an error box and leaves the font alone: 28 the source does not
// open, 8 the target cannot be written, 4996 the source is damaged, 2245 it holds no
// TrueType outlines.
void ImportTrueTypeFont(TFontEditorState& state);
// The engraving font made from a TrueType font: the first 8 characters of its base name
// with ".HZE".
std::string TrueTypeTargetName(const std::string& source);
// 8971: the import menu (the edited font is dropped first).
void RunFontImportMenu();
// 8970, 8972: the export menu of the kind (8 offers the ZCOM export too).
void RunFontExportMenu(uint8_t kind);
// The Kuhlmann exports of the export menu, which live with the exchange formats; the shell
// fills them (stand-in: "not available yet").
extern Hook<void()> ExportFontKuhlmannSorHook;
extern Hook<void()> ExportFontKuhlmannZcomHook;
// 8979: the character tools menu.
void RunCharacterToolsMenu();

}  // namespace zevo
