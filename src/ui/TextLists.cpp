/*
 * Opens text files in the editor window and splits text at a separator. The opening functions all
 * end in ShowTextFile, which fills a new parameter block with message texts and a computed
 * placement and returns the editor's changed flag. OpenNamedTextFile first settles the file name,
 * the remembered folder and the existence of the file. The splitting functions are independent of
 * the editor; SplitTextFileColumns passes each line through SplitAtChar.
 */
#include "ui/TextLists.h"

#include <algorithm>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/FolderSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ShortString.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "ui/FileDlg.h"
#include "ui/TextEdit.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr size_t kEditorTextLength = 40;
constexpr int kMaxSplitItems = 41;

// A message for the editor window: read at the length, trailing blanks removed, cut to
// 40 characters, in the Windows code page.
std::string EditorText(int16_t number, int16_t length) {
    std::string text = GetMessageText(number, static_cast<int16_t>(-length));  // trailing blanks removed
    if (text.size() > kEditorTextLength) text.resize(kEditorTextLength);
    return DosTextToAnsi(text);
}

}  // namespace

// The block is a local variable that lives as long as the modal call. The placement the editor
// writes back is dropped with it, so each opening starts from the computed place.
bool ShowTextFile(const std::string& name, int16_t width, int16_t lines) {
    TTextEditorParams params;
    params.Caption = EditorText(1651, 16) + " - [" + name + "]";
    params.FileName = name;
    params.FontName = "Courier New";
    params.FontSize = -12;

    int16_t windowLeft = 0, windowTop = 0;
    GetWindowPosition(windowLeft, windowTop);
    // A main window that begins left of or above the screen has negative coordinates; it is
    // treated as starting at 0.
    const int32_t l = std::max<int32_t>(windowLeft, 0), t = std::max<int32_t>(windowTop, 0);
    // The editor's right edge is put just left of the side menu: with MenuPanelLeft 900 and width
    // 75 it starts at 900 - 1 - 600 = 299. If the main window starts further right than that, its
    // left edge wins.
    params.Left = std::max<int32_t>(std::max<int32_t>(l, MenuPanelLeft - 1 - 8 * width), 0);
    params.Top = std::max<int32_t>(GraphicArea.Y1 + 4, t + 20);
    params.Width = std::min<int32_t>(8 * width, ScreenWidth);
    // Top must be set before this line, as both cases subtract it. Ten lines ask for 160 pixels,
    // less if the screen ends sooner.
    params.Height = lines > 0 ? std::min<int32_t>(ScreenHeight - params.Top, 16 * lines)
                              : GraphicArea.Y2 + 20 + t - params.Top;

    // Each pair is a message number and its read length. The rows must keep the order of
    // MenuCaptions, because the index alone ties a text to its command.
    static constexpr int16_t kMenuMessages[kEditorMenuCaptions][2] = {
        {692, 19}, {747, 8},   {598, 29},  {597, 29},  {4190, 20}, {4191, 20}, {3369, 20}, {3370, 20}, {3371, 20},
        {3372, 20}, {3373, 20}, {3374, 20}, {3375, 20}, {3376, 20}, {3377, 20}, {3378, 20}, {3379, 20}};
    // A row added by raising kEditorMenuCaptions alone would be zero; the test then leaves its
    // caption empty, which selects the editor's built-in text.
    for (int i = 0; i < kEditorMenuCaptions; ++i)
        if (kMenuMessages[i][0] != 0) params.MenuCaptions[i] = EditorText(kMenuMessages[i][0], kMenuMessages[i][1]);
    params.QuestionCaption = EditorText(3380, 20);
    params.QuestionText = EditorText(3381, 39);
    params.ErrorWord = EditorText(3382, 20);
    params.LoadErrorText = EditorText(3383, 20);
    params.SaveErrorText = EditorText(3384, 20);
    params.Filter = EditorText(3385, 20) + " (*.txt)|*.txt|" + EditorText(3386, 20) + "|*.*";
    const bool changed = EditTextModal(params);
    PollMouseButtons();
    return changed;
}

bool ShowTextFileDefault(const std::string& name) { return ShowTextFile(name, 75, 0); }

bool ShowTextFileLines(int16_t width, int16_t lines, const std::string& name) {
    // The sum is formed as int and limited before the cast, so a large count cannot overflow: 10
    // becomes 16 rows, 120 becomes 100. A count of -6 or less selects the full height of
    // ShowTextFile.
    return ShowTextFile(name, width, static_cast<int16_t>(std::min(lines + 6, 100)));
}

void OpenTextFileIfExists(const std::string& name) {
    if (FileOrMatchExists(name)) ShowTextFileDefault(ExpandPath(name));
}

void OpenNamedTextFile(uint8_t kind) {
    ShortString<255> folder;
    // The section is read and written as a whole ShortString<255> record, so both calls must keep
    // the same type and size.
    ReadParamSection(kExportFolderSection, &folder, sizeof folder);
    std::string name;
    switch (kind) {
        case 0: name = SelectFile(folder.str(), ".*", 10, 0); break;
        case 2: name = WorkFilePath(kLayerReportFile); break;
        case 5: name = WorkFilePath(kEventLogFile); break;
        default: return;
    }
    // With no name the function ends before the section is written, so the remembered folder
    // stays.
    if (name.empty()) return;
    if (kind == 0) {
        // Only a chosen file's folder is remembered: the two fixed files would put an
        // empty folder over the one of the last export.
        const ShortString<255> chosenFolder(GetFolderOf(name));
        WriteParamSection(kExportFolderSection, &chosenFolder, sizeof chosenFolder);
    } else if (!FileExistsPlain(name)) {
        CreateEmptyFile(name);
    }
    ShowTextFileDefault(ExpandPath(name));
}

// The backslash is added only when missing, since the candidates are appended directly. Their
// order decides which program is taken when several exist.
void FindWordPadPath(std::string& path) {
    std::string windows;
    GetWindowsFolder(windows);
    if (windows.empty() || windows.back() != '\\') windows += '\\';
    for (const char* candidate : {"WRITE.EXE", "SYSTEM32\\WRITE.EXE", "SYSTEM\\WRITE.EXE"})
        if (FileExistsPlain(windows + candidate)) {
            path = windows + candidate;
            return;
        }
}

// Each pass adds at most one item and shortens the rest. "a;;b" gives "a", "" and "b"; "a;" gives
// only "a", because the empty rest is not added. An empty text gives no items.
std::vector<std::string> SplitAtChar(const std::string& text, char separator) {
    std::vector<std::string> items;
    std::string rest = text;
    for (;;) {
        const size_t p = rest.find(separator);
        if (p != std::string::npos) {
            items.push_back(rest.substr(0, p));
            rest = rest.substr(p + 1);
        } else if (!rest.empty()) {
            items.push_back(rest);
        }
        if (p == std::string::npos || static_cast<int>(items.size()) >= kMaxSplitItems) break;
    }
    return items;
}

// The target is rewritten before the source is opened, so the two names must differ, and a source
// that cannot be opened leaves an empty target. An empty source line yields no items and therefore
// no line in the target.
void SplitTextFileColumns(const std::string& sourceName, const std::string& targetName, char separator) {
    if (!FileExistsPlain(sourceName)) return;
    TFileVar target;
    AssignFileChecked(target, targetName);
    RewriteTextChecked(target);
    TFileVar source;
    AssignFileChecked(source, sourceName);
    if (ResetTextChecked(source)) {
        do {
            const std::string line = ReadLineChecked(source);
            for (const std::string& item : SplitAtChar(line, separator)) TextWriteLine(target, item);
        } while (!TextEof(source));
        CloseFileChecked(source);
    }
    CloseFileChecked(target);
}

}  // namespace zevo
