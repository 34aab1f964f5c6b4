// The help viewer: every command code and many dialogs have a topic in the help text file
// "H4HELP.TXT", the working copy in the work folder (one copy per language, put in place by
// the language switch; "H4Helpde.txt" of the program folder is the German fallback). A topic is found by its number, the
// topics it includes are put in, and the text is shown in the display window (ui/D_Fenster.h
// with the text page of ui/TextPage.h) or, by the settings, as a plain text file in the
// text editor window. A popup box shows the first lines of a topic beside the cursor.
//
// The file: text in the DOS code page, lines ending in CR LF.
// - A topic line is "#", the number in characters 2 to 5 (read as an integer: leading
//   zeros and blanks are allowed, trailing blanks are not: "#0005" and "#   5" name topic
//   5, "#5   " does not), a separator and the title from character 7 (18 characters of it
//   are used).
// - The topic's lines follow up to the next line beginning with "#" or the end of the
//   file; at most 400 lines, each cut to 100 characters.
// - Markers in the first character: "!" highlighted, "%" the fixed-pitch screen font, "&"
//   a picture line (not in the popup nor the editor copy), "|" ends what the popup shows,
//   "$" an include: characters 2 to 5 give a topic 1 ... 9998 of "H4HELP.TXT" whose lines
//   replace the line (an include that cannot be read vanishes).
#pragma once

#include <cstdint>
#include <string>

#include "core/ShortString.h"
#include "ui/Panels.h"

namespace zevo {

inline constexpr int kHelpTopicLines = 401;
inline constexpr int kHelpMaxTopicLines = 400;
// The warning a topic found in no help file shows ("Help not found!").
inline constexpr int16_t kMsgHelpNotFound = 5235;

// A topic as read: its topic line, up to 401 lines and their number.
struct THelpTopic {
    std::string TopicLine;
    ShortString<100> Lines[kHelpTopicLines];
    int16_t Count = 0;
};

// Reads the topic from the file; true when its topic line was found (the lines may still
// be none). An open error is reported as the checked text files do.
bool ReadHelpTopicFrom(const std::string& fileName, int16_t topic, THelpTopic& result);
// ReadHelpTopicFrom on "H4HELP.TXT" of the work folder.
bool ReadHelpTopic(int16_t topic, THelpTopic& result);
// Puts the included topics (from "H4HELP.TXT") in place of the topic's "$" lines, once:
// included topics are not expanded again; an include that cannot be read vanishes; the
// list ends at 401 lines. Every view of a topic's lines shows them so.
void ExpandHelpIncludes(THelpTopic& topic);

// Shows a topic (the help entry point): from "H4HELP.TXT", else from "H4Helpde.txt";
// includes put in once (the list ends at 401 lines); then, by bit 0 of byte 106 of
// parameter-store section 0, the editor copy "H4HELP.TMP" in the text editor
// (CommandCode := 0 afterwards) or the display window. A topic found in neither file (or
// without lines) shows the warning box "Help not found!" and returns: nothing else opens
// and the editor copy stays as it was.
void ShowHelpTopicText(int16_t topic);
void ShowHelp(int16_t topic);
// Commands 7903 to 7906: the topic of the command code.
void ShowHelpTopic(uint16_t code);
// When show is set: the topic of the code, then MouseX := 0.
void ShowHelpForCode(uint16_t& code, bool show);
// The help callback (F9): the topic of CommandCode.
void ShowHelpForCommand();

// The popup box of a topic's first lines beside the cursor (from "H4HELP.TXT" only, no
// includes); false, and no panel, when the topic is missing or shows no line. The panel
// stays open until CloseHelpPanel.
bool ShowHelpPopup(int16_t topic, TPopupPanel& panel);
// Closes the popup when its Rows are above 0 and sets Rows to 0.
void CloseHelpPanel(TPopupPanel& panel);

}  // namespace zevo
