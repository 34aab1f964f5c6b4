/*
 * Runs a text editor window over one parameter block: EditTextModal turns the block into a window
 * setup, and an event object loads the file, carries out the menu commands and writes the
 * placement back on closing. Inside the window lines end in a single "\n"; reading and writing
 * convert at the file boundary. The file named in the block stays the target of the question on
 * closing, whatever Open or SaveAs did in between. Texts missing from the block are replaced by
 * built-in German ones. Searches go through FindInText, whose byte offsets are used directly as
 * editor positions.
 */
#include "ui/TextEdit.h"

#include <algorithm>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "platform/FileDialog.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/TextEditorWindow.h"

namespace zevo {

// Points at the caller's block while EditTextModal runs and is null otherwise; it does not own the
// block.
TTextEditorParams* CurrentEditorParams = nullptr;

// Only forgets the pointer: the block belongs to the caller of EditTextModal, so nothing is freed.
void ResetTextEdit() { CurrentEditorParams = nullptr; }

namespace {

using platform::EditorCommand;
using platform::TextEditorControl;

// Built-in texts (Windows code page).
constexpr const char* kQuestionCaption = "Abfrage";
// The literal is split after \xFC because a hex escape takes in every hex digit that follows; the
// "b" and "e" of the next word would otherwise become part of it.
constexpr const char* kQuestionText = "Ge\xE4nderten Text \xFC" "bernehmen?";
// Both error texts end in "\r" because ShowError appends the file name directly behind them.
constexpr const char* kLoadError = "Fehler:\rDie Textdaten konnten nicht geladen werden!\r";
constexpr const char* kSaveError = "Fehler:\rDie Textdaten konnten nicht geschrieben werden!\r";
constexpr const char* kFilter = "Textdateien (*.txt)|*.txt|Alle Dateien|*.*";
constexpr const char* kDefaultExtension = ".txt";
constexpr const char* kPrintTitle = "TextEditor";

// Lowers one byte of the Windows code page by adding 32, for A to Z and for the accented capitals
// 0xC0 to 0xDE: 0xC4 becomes 0xE4. 0xD7 lies in that range but is the multiplication sign, so it
// is left out.
uint8_t LowerWindowsChar(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<uint8_t>(c + 32);
    return c;
}

// Works byte for byte, so the length stays the same and a position found in the lowered text is
// also valid in the original.
std::string Lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(LowerWindowsChar(static_cast<uint8_t>(c)));
    return text;
}

// The file's bytes; false when it cannot be read.
bool ReadTextFile(const std::string& name, std::string& text) {
    platform::FileHandle h = platform::kNoHandle;
    if (name.empty() || platform::OpenFile(name, platform::Access::ReadOnly, h) != platform::kErrNone) return false;
    std::string bytes;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        size_t done = 0;
        if (platform::ReadFile(h, buffer, sizeof buffer, done) != platform::kErrNone) {
            ok = false;
            break;
        }
        // A successful read of no bytes marks the end of the file.
        if (done == 0) break;
        bytes.append(buffer, done);
    }
    platform::CloseFile(h);
    // A read error part way discards what was collected; the caller's text is cleared only after
    // this point, so it is unchanged on failure.
    if (!ok) return false;
    // Lines end in a single "\n" inside the window.
    text.clear();
    // CR LF and a lone CR both become one "\n", and a lone LF is kept: "a\r\nb\rc" gives
    // "a\nb\nc".
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            text += bytes[i];
        }
    }
    return true;
}

// Writes the text with CR LF line ends into a temporary file beside the target and puts
// it in place; false (the target untouched) when that fails.
bool WriteTextFile(const std::string& name, const std::string& text) {
    if (name.empty()) return false;
    std::string bytes;
    for (char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    const std::string temporary = name + ".$$$";
    platform::FileHandle h = platform::kNoHandle;
    if (platform::CreateFile(temporary, platform::Access::WriteOnly, h) != platform::kErrNone) return false;
    size_t done = 0;
    // A write that reports success but stored fewer bytes than asked counts as failed too.
    const bool written = platform::WriteFile(h, bytes.data(), bytes.size(), done) == platform::kErrNone &&
                         done == bytes.size();
    // The close is done before the results are tested, so the handle is released after a failed
    // write as well and the file is no longer open when it is moved or deleted.
    const bool closed = platform::CloseFile(h) == platform::kErrNone;
    // The move is tried only after a complete write and a good close; on any failure the temporary
    // file is removed.
    if (!written || !closed || platform::MoveFile(temporary, name, true) != platform::kErrNone) {
        platform::DeleteFile(temporary);
        return false;
    }
    return true;
}

std::string OrDefault(const std::string& text, const char* builtIn) { return text.empty() ? builtIn : text; }

// The program's side of the editor window, on the parameter block.
class TTextEditorZV final : public platform::TextEditorEvents {
public:
    explicit TTextEditorZV(TTextEditorParams& params) : params_(params) {}
    bool modified = false;

    // FormShow, the part after the window exists: the file and the menu state.
    void Shown(TextEditorControl& editor) override {
        std::string text;
        if (ReadTextFile(params_.FileName, text))
            editor.LoadText(text);
        else
            ShowLoadError(params_.FileName);
        // Loading must not count as an edit, otherwise CloseQuery would ask about a text the user
        // never touched. After a load error the window stays open all the same.
        editor.SetModified(false);
        UpdateEditMenu(editor);
    }

    void Command(TextEditorControl& editor, EditorCommand command) override {
        switch (command) {
            case EditorCommand::New:
                editor.LoadText("");
                // The emptied text counts as a change to the block's file, so closing asks before
                // that file is overwritten. Open sets the mark for the same reason.
                editor.SetModified(true);
                break;
            case EditorCommand::Open: {
                const std::string name = AskFileName(false);
                if (name.empty()) break;
                std::string text;
                if (ReadTextFile(name, text)) {
                    editor.LoadText(text);
                    editor.SetModified(true);
                } else {
                    ShowLoadError(name);
                }
                break;
            }
            case EditorCommand::SaveAs: {
                std::string name = AskFileName(true);
                if (name.empty()) break;
                // A name without an extension gets the block's default or ".txt": "notes" becomes
                // "notes.txt".
                if (GetFileNamePart(name, 'E').empty()) name += OrDefault(params_.DefaultExtension, kDefaultExtension);
                if (!WriteTextFile(name, editor.Text())) ShowSaveError(name);
                // The modified mark and the block's file name are left alone, so closing still
                // asks about the block's own file.
                break;
            }
            case EditorCommand::PrinterSetup: editor.PrinterSetup(); break;
            case EditorCommand::Print: editor.PrintText(OrDefault(params_.PrintTitle, kPrintTitle)); break;
            case EditorCommand::Exit: editor.Close(); break;
            case EditorCommand::Undo: editor.Undo(); break;
            case EditorCommand::Cut: editor.Cut(); break;
            case EditorCommand::Copy: editor.Copy(); break;
            case EditorCommand::Paste: editor.Paste(); break;
            case EditorCommand::Delete: editor.DeleteSelection(); break;
            case EditorCommand::SelectAll: editor.SelectAll(); break;
            case EditorCommand::Find: editor.ShowFindDialog(); break;
            case EditorCommand::FindNext:
                // Repeats the search with the find dialog's current text; with no text there yet,
                // the dialog is opened instead.
                if (!editor.FindDialogText().empty())
                    Find(editor, editor.FindDialogText(), editor.FindDialogMatchCase());
                else
                    editor.ShowFindDialog();
                break;
            case EditorCommand::Replace: editor.ShowReplaceDialog(); break;
        }
        UpdateEditMenu(editor);
    }

    // FindDialogFind and ReplaceDialogFind: from the end of the selection, or from the
    // start when nothing is selected.
    void Find(TextEditorControl& editor, const std::string& text, bool matchCase) override {
        // Starting behind the selection makes a repeated search advance: a hit selected at 10 with
        // length 3 continues at 13. There is no wrap at the end; without a further hit the
        // selection stays.
        const int start = editor.SelectionLength() > 0 ? editor.SelectionStart() + editor.SelectionLength() : 0;
        const int hit = FindInText(text, editor.Text(), start, matchCase);
        if (hit < 0) return;
        editor.FocusText();
        editor.Select(hit, static_cast<int>(text.size()));
    }

    // ReplaceDialogReplace. Replace all goes on behind each inserted replacement, so a
    // replacement that holds the search text does not loop.
    void Replace(TextEditorControl& editor, const std::string& text, const std::string& replacement, bool all,
                 bool matchCase) override {
        const int length = static_cast<int>(text.size());
        if (all) {
            editor.FocusText();
            editor.Select(editor.SelectionStart(), 0);
            // Replace all covers the whole text from position 0, whatever was selected. The text
            // is fetched again in each round because every replacement shifts what follows.
            // Replacing "a" by "aa" in "aba": hit at 0, go on at 2; hit at 3, go on at 5, which is
            // the end, so the result is "aabaa".
            int start = 0;
            for (;;) {
                const int hit = FindInText(text, editor.Text(), start, matchCase);
                if (hit < 0) break;
                editor.Select(hit, length);
                editor.ReplaceSelection(replacement);
                start = editor.SelectionStart();
            }
        } else {
            const int start = editor.SelectionLength() > 0 ? editor.SelectionStart() + editor.SelectionLength() : 0;
            const int hit = FindInText(text, editor.Text(), start, matchCase);
            if (hit >= 0) {
                editor.Select(hit, length);
                editor.ReplaceSelection(replacement);
                // The inserted text is left selected, so the next search or replacement starts
                // behind it.
                editor.Select(hit, static_cast<int>(replacement.size()));
            }
        }
        UpdateEditMenu(editor);
    }

    void Changed(TextEditorControl& editor) override { UpdateEditMenu(editor); }

    bool CloseQuery(TextEditorControl& editor) override {
        if (!editor.Modified()) return true;
        // The block's caption and question are used only as a pair; if either is empty, both
        // built-in texts appear, so the two never mix.
        const bool given = !params_.QuestionCaption.empty() && !params_.QuestionText.empty();
        const int answer = platform::MessageBox(given ? params_.QuestionCaption : kQuestionCaption,
                                                given ? params_.QuestionText : kQuestionText,
                                                platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
        if (answer == platform::IDCANCEL) return false;
        // Yes writes to the block's file, and a failed write keeps the window open so the text is
        // not lost. No closes without writing.
        if (answer == platform::IDYES && !WriteTextFile(params_.FileName, editor.Text())) {
            ShowSaveError(params_.FileName);
            return false;
        }
        return true;
    }

    // FormClose: the placement goes back into the block, kept on the screen.
    void Closed(TextEditorControl& editor) override {
        modified = editor.Modified();
        int left, top, width, height, screenWidth, screenHeight;
        editor.Placement(left, top, width, height);
        platform::GetDesktopSize(screenWidth, screenHeight);
        // A window partly off the left or top edge is stored at 0, and one larger than the desktop
        // is cut to its size, as EditTextModal accepts neither negative positions nor oversized
        // windows.
        params_.Left = std::max(left, 0);
        params_.Top = std::max(top, 0);
        params_.Width = std::min(width, screenWidth);
        params_.Height = std::min(height, screenHeight);
    }

private:
    // Has to run after everything that can alter the text, selection or clipboard state, which is
    // why the handlers for loading, commands, replacing and changes end with it.
    void UpdateEditMenu(TextEditorControl& editor) {
        const bool selected = editor.SelectionLength() > 0;
        editor.EnableCommand(EditorCommand::Undo, editor.CanUndo());
        editor.EnableCommand(EditorCommand::Cut, selected);
        editor.EnableCommand(EditorCommand::Copy, selected);
        editor.EnableCommand(EditorCommand::Delete, selected);
        editor.EnableCommand(EditorCommand::Paste, editor.ClipboardHasText());
        editor.EnableCommand(EditorCommand::SelectAll, !editor.Text().empty());
    }

    std::string AskFileName(bool save) {
        platform::FileDialogSetup setup;
        setup.save = save;
        setup.filter = OrDefault(params_.Filter, kFilter);
        setup.fileMustExist = !save;
        setup.askOverwrite = save;
        setup.initialFolder = GetFolderOf(params_.FileName);
        platform::FileDialogEvents plain;
        std::string name;
        // An empty name tells the callers that the dialog was cancelled.
        return platform::RunFileDialog(setup, plain, name) ? name : std::string();
    }

    void ShowError(const std::string& part, const char* builtIn, const std::string& name) {
        std::string text;
        // The block's wording needs both the error word and the message. Otherwise the built-in
        // text is used, which already contains its own "Fehler:" line.
        if (!params_.ErrorWord.empty() && !part.empty())
            text = params_.ErrorWord + ":\r" + part + "\r" + name;
        else
            text = builtIn + name;
        ShowMessageBoxPChar(kProductWord, text);
    }
    void ShowLoadError(const std::string& name) { ShowError(params_.LoadErrorText, kLoadError, name); }
    void ShowSaveError(const std::string& name) { ShowError(params_.SaveErrorText, kSaveError, name); }

    TTextEditorParams& params_;
};

}  // namespace

// Returns the byte offset of the first hit at or after start, or -1. An empty search text gives
// -1, which also ends the replace-all loop at once.
int FindInText(const std::string& search, const std::string& text, int start, bool matchCase) {
    if (search.empty() || text.empty() || start < 0) return -1;
    // Start must lie on an existing character: with 5 characters, 4 is the last valid start and 5
    // gives -1.
    if (text.size() < static_cast<size_t>(start) + 1) return -1;
    const std::string needle = matchCase ? search : Lowered(search);
    const std::string haystack = matchCase ? text : Lowered(text);
    const size_t hit = haystack.find(needle, static_cast<size_t>(start));
    return hit == std::string::npos ? -1 : static_cast<int>(hit);
}

bool EditTextModal(TTextEditorParams& params) {
    CurrentEditorParams = &params;
    platform::TextEditorSetup setup;
    setup.caption = OrDefault(params.Caption, "Texteditor - []");
    int screenWidth, screenHeight;
    platform::GetDesktopSize(screenWidth, screenHeight);
    // A stored placement is used only as a whole. The top left corner must be more than 50 pixels
    // from the right and bottom edges: on a desktop 1920 wide, Left may be 0 to 1869. One value
    // out of range leaves the placement to the window's defaults.
    setup.placementGiven = params.Left >= 0 && params.Left < screenWidth - 50 && params.Top >= 0 &&
                           params.Top < screenHeight - 50 && params.Width > 50 && params.Width <= screenWidth &&
                           params.Height > 50 && params.Height <= screenHeight;
    if (setup.placementGiven) {
        setup.left = params.Left;
        setup.top = params.Top;
        setup.width = params.Width;
        setup.height = params.Height;
    }
    // Font names of up to two characters and sizes outside 8 to 99 are ignored, and the setup
    // keeps its own defaults.
    if (params.FontName.size() > 2) setup.fontName = params.FontName;
    if (params.FontSize >= 8 && params.FontSize <= 99) setup.fontSize = params.FontSize;
    setup.menuCaptions.assign(std::begin(params.MenuCaptions), std::end(params.MenuCaptions));
    // The event object holds a reference to the block, so the block must stay alive until
    // RunTextEditor has returned.
    TTextEditorZV editor(params);
    platform::RunTextEditor(setup, editor);
    CurrentEditorParams = nullptr;
    return editor.modified;
}

}  // namespace zevo
