// The font editor workspace (command 9911): the user takes one character at a time out of
// the edited font into the glyph work file kGlyphWorkFile, edits it with the ordinary
// drawing commands and stores it back under a code; fonts are chosen, created, imported,
// exported, scaled, named and shown whole from its side menu (menu block 11).
//
// RunFontEditor runs a loop of the main loop's shape: wait for a command, clear
// CalcErrorCode, dispatch by the table below, until a code of 9900 or more arrives (9999
// then ends the program in the main loop). Errors set by a command are not reported here.
//
//   1092 settings            1105, 1106 redraw       1107 zoom to a rectangle
//   8970, 8972 export menu   8971 import menu        8973 choose font
//   8974 take character      8975 store character    8976 left offset
//   8977 advance             8978 outline font       8979 character tools menu
//   8980 move characters     8981 copy characters    8982 delete characters
//   8983 copy from a font    8984 new font           8986 kerning
//   8987 font info           8988 overview           8994 name unnamed fonts
//   8995 scale the font      8996 clipboard menu     others nothing
//
// On entry the grid is switched off and its steps saved, the plate rectangle is kept in
// the first 18 bytes of SignParams, menu bar and graphic area are set for the workspace,
// the edited font is loaded again when it still exists (else the editor starts without a
// font at code 65), the glyph work file starts empty and takes what the clipboard file
// "VekArZw.TMP" holds. On leaving, the glyph work files and the font's ".BAK" are deleted
// and everything saved is put back.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/CommandTable.h"

namespace zevo {

void RunFontEditor();
// One command of the workspace: the routine of the code's row in its command table (noted
// in the routine trace as TCommandLoop::FontEditor); codes in no row do nothing.
void DispatchFontEditorCommand(uint16_t code);
// The font editor's command table (core/CommandTable.h), for the menu check and the crawl.
std::span<const CommandRow> FontEditorCommandTable();
// 8973: a font of the font list becomes the edited font.
void ChooseEditorFont();
// 8984: a new empty font file becomes the edited font, at code 1.
void CreateNewFont();
// 8996: new character, load from the clipboard, or copy to the clipboard.
void RunGlyphClipboardMenu();
// The clipboard file's records (when it has any) become the start of the character.
void LoadGlyphFromClipboard();
// Appends source to target, fitting arcs into its contours when the settings ask for an
// arc tolerance.
void InsertClipboardIntoGlyph(const std::string& source, const std::string& target);

}  // namespace zevo
