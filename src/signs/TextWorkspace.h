// The text and sign workspace: the entry of the side menu's text and sign commands. Each
// command switches WorkspaceMode to 5 while it runs, runs one tool (the text menu, the
// sign-set menu, the serial signs, the scale generator, the distance-scale texts or the
// text line editor) and returns with side-menu block 9 shown and a pending error reported.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/CommandTable.h"
#include "core/Hook.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// Side-menu block shown after a text command.
inline constexpr int16_t kTextMenuBlock = 9;

// 1319, 1381, 1382, 1384, 9912, 9920 (by CommandCode, through the workspace's command
// table); false for any other code, which still enters and leaves the workspace.
bool RunTextCommand();
// The entry's command table (core/CommandTable.h): each code runs the routine of its row
// (noted in the routine trace as TCommandLoop::TextWorkspace); for the menu check and the
// crawl.
std::span<const CommandRow> TextWorkspaceCommandTable();
// The text menu runs through this seam (RunChoiceMenu).
extern TestSeam<void(TChoiceMenu& menu)> RunTextMenuTestSeam;
// The sign-set menu runs through this (tests put their own in).
extern TestSeam<void(TChoiceMenu& menu)> RunSignSetMenuTestSeam;

// The text menu (1382): new sign text, blank texts, open or append a text file, edit the
// texts as a list, and the text table items.
void RunSignTextMenu();
// The sign-set menu (1319): automatic sign sets by rows, columns and matrix.
void RunSignSetMenu();
// EditTextLines with WorkspaceMode 5 (the sign-set menu's text item).
void EditSignTextInWorkspace();

// A text file chosen in the folder of section 50 (which keeps its folder) becomes the
// texts of the sign text; append keeps the present texts and adds the file's lines behind
// them. Nothing when no file is chosen.
void OpenTextFileAsSignText();
void AppendTextFileToSignText();
// The same with a known file (the routines above after the file selection).
void ReadTextFileIntoSignText(const std::string& fileName, bool append);
// The texts shown as a list in the text editor window and read back.
void EditSignTextList();

}  // namespace zevo
