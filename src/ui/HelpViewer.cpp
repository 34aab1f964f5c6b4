/*
 * Finds a numbered topic in the help text file, puts included topics in place of its include lines
 * and shows the result as a text page, a plain text file in the editor window or a popup beside
 * the cursor. The full views go through ShowHelpTopicText, which tries the fallback file when the
 * work copy gives no lines; the popup reads the work copy only. Both read into a THelpTopic and
 * expand its includes before laying out the text. ShowHelpPopup leaves its panel open with Rows
 * above 0, and CloseHelpPanel must end it.
 */
#include "ui/HelpViewer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "ui/BitmapButtons.h"
#include "ui/D_Fenster.h"
#include "ui/PanelFaces.h"
#include "ui/PanelPictures.h"
#include "ui/TextLists.h"
#include "ui/TextPage.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr uint16_t kHighlightColour = 12;
constexpr int kRowHeight = 14;
constexpr int kPopupMinWidth = 208;
constexpr int kPopupMaxRows = 40;
constexpr int16_t kMoreHelpMessage = 3111;
constexpr float kPopupLogoLightening = 2.8f;
constexpr int16_t kMaxInclude = 9998;

// An empty line gives '\0', which equals no marker, so callers compare without testing the length
// first.
char MarkerOf(const std::string& line) { return line.empty() ? '\0' : line[0]; }

// Characters 2 to 5 of a line as a number; false when they do not read as one (trailing
// blanks, letters) or there are none.
bool NumberAt2(const std::string& line, int32_t& number) {
    const std::string digits = CopySubString(line, 2, 4);
    if (digits.empty()) return false;
    int error = 0;
    number = ParseInteger(digits, error);
    return error == 0;
}

std::string HelpFileName() { return WorkFilePath(kHelpTextFile); }
std::string FallbackFileName() { return ProgramFolder + kHelpFallbackFile; }

std::string TitleOf(const std::string& topicLine) {
    std::string title = CopySubString(topicLine, 7, 18);
    TrimTrailingBlanks(title);
    return title;
}

// The editor copy: the title, then the lines without their "!", "%" and "|" markers and
// without the picture lines.
void ShowEditorCopy(const THelpTopic& topic) {
    const std::string name = WorkFilePath(kHelpEditorCopyFile);
    TFileVar f;
    AssignFileChecked(f, name);
    RewriteTextChecked(f);
    if (!f.IsOpen()) return;
    TextWriteLine(f, CopySubString(topic.TopicLine, 7, 18));
    for (int i = 0; i < topic.Count; ++i) {
        const std::string line = topic.Lines[i].str();
        switch (MarkerOf(line)) {
            case '!':
            case '%':
            case '|': TextWriteLine(f, line.substr(1)); break;
            case '&': break;
            default: TextWriteLine(f, line); break;
        }
    }
    // The copy is closed before the editor window is asked to show it, so that the window finds
    // the whole text on disk.
    CloseFileChecked(f);
    ShowTextFile(ExpandPath(name), 75, 0);
    CommandCode = 0;
}

bool HelpInEditor() {
    TGeneralSettings settings{};
    ReadParamSection(kGeneralSection, &settings, sizeof settings);
    return (settings.Options106 & 1) != 0;
}

}  // namespace

bool ReadHelpTopicFrom(const std::string& fileName, int16_t topic, THelpTopic& result) {
    // The result is emptied before the file is opened, so a reused THelpTopic keeps no lines of an
    // earlier topic even when the open fails.
    for (auto& line : result.Lines) line = ShortString<100>{};
    result.Count = 0;
    result.TopicLine.clear();
    TFileVar f;
    AssignFileChecked(f, fileName);
    if (!ResetTextChecked(f)) return false;
    bool found = false;
    while (!TextEof(f)) {
        const std::string line = TextReadLine(f, 255);
        int32_t number = 0;
        if (MarkerOf(line) == '#' && NumberAt2(line, number) && number == topic) {
            result.TopicLine = line;
            found = true;
            break;
        }
    }
    while (found && !TextEof(f) && result.Count < kHelpMaxTopicLines) {
        const std::string line = TextReadLine(f, 255);
        if (MarkerOf(line) == '#') break;
        result.Lines[result.Count++] = line.substr(0, 100);
    }
    TakeIOResult();
    CloseFile(f);
    TakeIOResult();
    return found;
}

bool ReadHelpTopic(int16_t topic, THelpTopic& result) { return ReadHelpTopicFrom(HelpFileName(), topic, result); }

void ExpandHelpIncludes(THelpTopic& topic) {
    bool any = false;
    for (int i = 0; i < topic.Count; ++i)
        if (MarkerOf(topic.Lines[i].str()) == '$') any = true;
    if (!any) return;
    // The lines are rebuilt in the same array, so the originals are copied first; an include that
    // brings several lines would otherwise overwrite lines not yet read. Three lines whose second
    // includes a topic of five become 2 + 5 = 7.
    std::vector<ShortString<100>> original(topic.Lines, topic.Lines + topic.Count);
    int16_t count = 0;
    auto add = [&](const ShortString<100>& line) {
        if (count < kHelpTopicLines) topic.Lines[count++] = line;
    };
    auto included = std::make_unique<THelpTopic>();
    for (const ShortString<100>& line : original) {
        const std::string text = line.str();
        if (MarkerOf(text) != '$') {
            add(line);
            continue;
        }
        int32_t number = 0;
        if (!NumberAt2(text, number) || number < 1 || number > kMaxInclude) continue;
        if (!FileExistsPlain(HelpFileName()) || !ReadHelpTopic(static_cast<int16_t>(number), *included)) continue;
        // Lines are copied as they are: a "$" line inside the included topic stays, so topics that
        // include each other cannot loop.
        for (int i = 0; i < included->Count; ++i) add(included->Lines[i]);
    }
    topic.Count = count;
}

void ShowHelpTopicText(int16_t topic) {
    HideSoftwareCursor();
    auto help = std::make_unique<THelpTopic>();
    bool found = FileExistsPlain(HelpFileName()) && ReadHelpTopic(topic, *help);
    // The fallback is tried also when the topic was found without lines; its read replaces found
    // and the lines. Both files are tested for existence first, so a missing one is passed over
    // without an open error being reported.
    if ((!found || help->Count == 0) && FileExistsPlain(FallbackFileName()))
        found = ReadHelpTopicFrom(FallbackFileName(), topic, *help);
    if (!found || help->Count == 0) {
        // A missing topic says so in a box that the next key or click answers, and the
        // program goes on: no page and no editor is left waiting for a way to close it.
        ShowWarning(GetMessageText(kMsgHelpNotFound, -39));
        return;
    }
    ExpandHelpIncludes(*help);
    if (HelpInEditor()) {
        ShowEditorCopy(*help);
        return;
    }
    OpenTextPage(help->TopicLine, help->Count, help->Lines);
    ShowDisplayWindow(kDisplayTextPage);
    CloseTextPage();
}

void ShowHelp(int16_t topic) { ShowHelpTopicText(topic); }

void ShowHelpTopic(uint16_t code) { ShowHelpTopicText(static_cast<int16_t>(code)); }

// The code is copied into the topic number at the call. ShowHelpForCommand passes CommandCode
// itself, so after the editor view, which sets CommandCode to 0, the caller's code is 0 too.
void ShowHelpForCode(uint16_t& code, bool show) {
    if (!show) return;
    ShowHelpTopicText(static_cast<int16_t>(code));
    MouseX = 0;
}

void ShowHelpForCommand() { ShowHelpForCode(CommandCode, true); }

// ---- The popup --------------------------------------------------------------------------------

bool ShowHelpPopup(int16_t topic, TPopupPanel& panel) {
    // Rows is 0 until the box is opened, so CloseHelpPanel does nothing for a panel whose topic
    // showed no line.
    panel.Rows = 0;
    auto help = std::make_unique<THelpTopic>();
    if (!ReadHelpTopic(topic, *help) || help->Count == 0) return false;
    // An included topic shows its lines here as on the page, never its "$" line.
    ExpandHelpIncludes(*help);
    HideSoftwareCursor();
    std::string title(1, '\'');
    title += TitleOf(help->TopicLine);
    title += '\'';
    int width = std::max(GetLabelTextWidth(title) + 48, kPopupMinWidth);

    // The rows the box shows: up to the first empty or "|" line, picture lines left out.
    int rows = 0;
    for (int i = 0; i < help->Count; ++i) {
        const std::string line = help->Lines[i].str();
        const char m = MarkerOf(line);
        if (m == '&') continue;
        if (line.empty() || m == '|') break;
        ++rows;
        width = std::max(width, m == '%' ? 8 * static_cast<int>(line.size()) : GetLabelTextWidth(line));
    }
    // A topic whose first line ends the box shows none, not even the hint.
    if (rows == 0) return false;
    // A topic of 10 lines with "|" as its fourth counts 3 rows here; 10 > 4 adds the hint's row,
    // and after drawing, the 10 - 4 = 6 lines left over let the hint appear.
    if (help->Count > rows + 1) ++rows;  // room for the hint to the whole topic
    // On a screen 600 pixels high, 600 / 14 - 4 = 38 rows is the limit; at 768 pixels it is the 40
    // of kPopupMaxRows. When rows are cut off here, the hint is not drawn.
    rows = std::min({rows, ScreenHeight / kRowHeight - 4, kPopupMaxRows});
    width = std::min<int>(width, ScreenWidth - 8);

    const int boxWidth = width + 16, boxHeight = kRowHeight * rows + 13;
    // The box ends at the cursor's column and is moved right when it would begin left of the
    // screen; it stands 32 pixels below the cursor, or as far above when its bottom would pass the
    // graphic area.
    panel.X1 = static_cast<int16_t>(std::max(CursorX - boxWidth, 0));
    int y1 = CursorY + 32;
    if (y1 + boxHeight > GraphicArea.Y2) y1 = CursorY - 32 - boxHeight;
    panel.Y1 = static_cast<int16_t>(y1);
    panel.X2 = static_cast<int16_t>(panel.X1 + boxWidth);
    panel.Y2 = static_cast<int16_t>(panel.Y1 + boxHeight);
    panel.Rows = static_cast<int16_t>(rows + 1);
    OpenPanel(panel);
    DrawInsetBox(panel.X1, panel.Y1, panel.X2, panel.Y2);
    // Four rows give 14 * 4 + 13 = 69 pixels, so the logo needs a box of at least five rows.
    if (boxWidth > 107 && boxHeight > 70)
        DrawArchivePictureFitted(panel.X1, panel.Y1, panel.X2, panel.Y2, kLogoPicture, kPopupLogoLightening, 97, 60, -1);

    int drawn = 0, consumed = 0;
    bool ended = false;
    for (int i = 0; i < help->Count && drawn < rows; ++i) {
        const std::string line = help->Lines[i].str();
        const char m = MarkerOf(line);
        consumed = i + 1;
        if (m == '&') continue;
        if (line.empty() || m == '|') {
            ended = true;
            break;
        }
        const int x = panel.X1 + 8, y = panel.Y1 + 8 + kRowHeight * drawn;
        if (m == '!') {
            SetDrawColour(kHighlightColour);
            DrawLabelText(x, y, line.substr(1));
        } else if (m == '%') {
            SetDrawColour(kColourBlack);
            DrawDosText(x, y, line.substr(1));
        } else {
            SetDrawColour(kColourBlack);
            DrawLabelText(x, y, line);
        }
        ++drawn;
    }
    if ((ended || consumed >= help->Count) && drawn < rows && help->Count - consumed > 1) {
        SetDrawColour(kHighlightColour);
        DrawLabelTextSized(panel.X1 + 8, panel.Y1 + 8 + kRowHeight * drawn + 4, GetMessageText(kMoreHelpMessage, 39), 6,
                           12);
    }
    return true;
}

void CloseHelpPanel(TPopupPanel& panel) {
    if (panel.Rows > 0) ClosePanel(panel);
    panel.Rows = 0;
}

}  // namespace zevo
