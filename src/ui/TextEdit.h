// The text editor window: the program edits and shows its plain text files (reports,
// the event log, the text lists, the help copy) in one modal window with a menu of file,
// print and edit commands and the find and replace dialogs (platform/TextEditorWindow.h).
// The caller hands over one parameter block with the file name, the captions, the font
// and the placement, and learns whether the text was changed.
//
// The file named in the block is loaded at the start and written back when the user
// closes a changed text with Yes ("\n" in the window, CR LF in the file; written to a
// temporary file and renamed). "Öffnen" replaces the window's text by another file's
// (which is then written into the block's file on Yes); "Speichern unter" writes a copy
// elsewhere and changes neither the block's file nor the changed flag.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int kEditorMenuCaptions = 17;

// The block (owned by the caller). Texts are in the Windows code page; an empty text
// means none: the built-in text is used.
struct TTextEditorParams {
    std::string Caption;
    std::string FileName;   // loaded at the start, saved on closing
    std::string FontName;   // used when longer than two characters
    int32_t FontSize = 0;   // points; used when 8 ... 99
    // The placement in screen pixels; in and out.
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    // Datei, Neu, Oeffnen, SpeichernUnter, Druckeinrichtung, Drucken, Beenden, Bearbeiten,
    // Rueckgaengig, Ausschneiden, Kopieren, Einfuegen, Loeschen, Suchen, Weitersuchen,
    // Ersetzen, AllesMarkieren.
    std::string MenuCaptions[kEditorMenuCaptions];
    // The question when a changed text is closed (both must be given).
    std::string QuestionCaption, QuestionText;
    // The parts of the load and save error messages (ErrorWord with one of the others).
    std::string ErrorWord, LoadErrorText, SaveErrorText;
    // The filter of the open and save dialogs ("description|patterns|..."), the extension
    // given to a name saved without one (with its point), the title of a print job.
    std::string Filter, DefaultExtension, PrintTitle;
};

// The block of the open window (nullptr when none is open).
extern TTextEditorParams* CurrentEditorParams;

// Shows the window with the block's file; the result is whether the text was changed
// (saved or not). The window's placement is written back into the block.
bool EditTextModal(TTextEditorParams& params);

// The 0-based position of the first match of the search text in the text at or after
// start; without matchCase both are compared in lower case. -1 when either text is
// empty, the text is shorter than start + 1, or nothing matches.
int FindInText(const std::string& search, const std::string& text, int start, bool matchCase);

void ResetTextEdit();

}  // namespace zevo
