/*
 * Turns a file note between its stored form, four counted strings, and the CR LF text that the
 * note form edits, and reads a note from a project or library file for display. EditFileNote hands
 * the form a working text and a close query; FileNoteCloseQuery may refuse the closing, and the
 * caller's note changes only when the form ends with OK.
 */
#include "ui/KTextDlg.h"

#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "platform/MessageBox.h"
#include "platform/NoteForm.h"
#include "platform/Window.h"
#include "ui/PreviewSupport.h"

namespace zevo {

namespace {

// The built-in texts of the form (Windows code page).
constexpr const char* kFormCaption = "Dateinotiz-Eingabe - maximal 4 x 50 Zeichen";
constexpr const char* kQuestionCaption = "Abfrage";
// The literal is split after \xDC because a hex escape takes every hex digit that follows, and the
// "b" and "e" of the next letters are such digits.
constexpr const char* kQuestionText =
    "Die Dateinotiz ist auf 4 x 50 Zeichen beschr\xE4nkt. \xDC" "bersch\xFCssige Zeichen entfernen?";

// Lines of a text, split at CR LF (a lone CR or LF ends a line as well).
std::vector<std::string> SplitLines(const std::string& text) {
    // Starts with one empty line, so an empty text gives one line, and "a" with CR LF after it
    // gives two, the second empty.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

std::string JoinFourLines(const std::vector<std::string>& lines) {
    std::string text;
    for (int i = 0; i < kFileNoteLines; ++i) {
        if (i > 0) text += "\r\n";
        if (static_cast<size_t>(i) < lines.size()) text += lines[static_cast<size_t>(i)].substr(0, kFileNoteLineLength);
    }
    return text;
}

}  // namespace

std::string FileNoteText(const TFileNote& note) {
    std::string text;
    for (int i = 0; i < kFileNoteLines; ++i) {
        // Three separators are written whatever the lines hold: a blank note gives six characters,
        // unlike the empty text by which ReadFileNote reports no note.
        if (i > 0) text += "\r\n";
        text += note.Lines[i].str();
    }
    return text;
}

void StoreFileNoteText(const std::string& text, TFileNote& note) {
    // Clears also the bytes behind each string's end, which belong to the 204 bytes of the note.
    std::memset(static_cast<void*>(&note), 0, sizeof note);
    const std::vector<std::string> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size() && i < kFileNoteLines; ++i) note.Lines[i] = lines[i];
}

std::string ReadFileNote(const std::string& fileName, const std::string& extension) {
    if (extension != ".sld" && extension != ".akv" && extension != ".wzb") return "";
    if (fileName.empty() || !FileExistsPlain(fileName)) return "";
    PreviewFile file(fileName);
    TFileNote note;
    const int64_t at = extension == ".sld" ? kSldFileNoteOffset : 0;
    if (!file.Open() || !file.ReadExactAt(at, &note, sizeof note)) return "";
    for (const auto& line : note.Lines)
        if (line.len > kFileNoteLineLength) return "";
    return FileNoteText(note);
}

bool FileNoteCloseQuery(std::string& text, const std::string& questionCaption, const std::string& questionText) {
    // Four lines with a CR LF after the last split into five, the fifth empty; dropping it keeps
    // such a text from raising the question.
    std::vector<std::string> lines = SplitLines(text);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    bool tooLong = lines.size() > kFileNoteLines;
    for (const std::string& line : lines)
        if (line.size() > kFileNoteLineLength) tooLong = true;
    if (tooLong) {
        platform::MessageBeep(0);
        const int answer = platform::MessageBox(questionCaption, questionText, platform::MB_YESNO | platform::MB_ICONQUESTION);
        if (answer != platform::IDYES) return false;
    }
    // The text is replaced only here, so a No leaves what was typed, overlong lines included.
    text = JoinFourLines(lines);
    return true;
}

bool EditFileNote(std::string& note, const std::string& okCaption, const std::string& cancelCaption,
                  const std::string& questionCaption, const std::string& formCaption,
                  const std::string& questionText) {
    platform::NoteFormSetup setup;
    setup.caption = formCaption.empty() ? kFormCaption : formCaption;
    if (!okCaption.empty()) setup.okText = okCaption;
    if (!cancelCaption.empty()) setup.cancelText = cancelCaption;
    const std::string caption = questionCaption.empty() ? kQuestionCaption : questionCaption;
    const std::string question = questionText.empty() ? kQuestionText : questionText;
    std::string text = note;
    const bool ok = platform::RunNoteForm(setup, text, [&](std::string& t) {
        return FileNoteCloseQuery(t, caption, question);
    });
    if (ok) note = text;
    return ok;
}

}  // namespace zevo
