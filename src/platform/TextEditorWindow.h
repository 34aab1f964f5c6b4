// The text editor window: a modal window with a plain-text edit control (no word wrap,
// both scroll bars, tabs typed into the text), a menu of file, print and edit commands
// and find and replace dialogs. Created, shown and freed within one call.
//
// The platform runs the window; what the commands do is the program's: every menu
// command, search, replacement, change and the closing go to a TextEditorEvents object,
// which works on the text through TextEditorControl.
//
// Texts are in the Windows code page. Inside the control a line ends in a single "\n":
// positions and lengths count characters of that text.
//
// With scripted input no window shows: the edit control works as usual, and the user's
// steps come from the script (script::EditorMenu, EditorSetText, EditorFind ...); the
// print dialog takes the next print answer (a PDF file to print into, or a cancel).
#pragma once

#include <string>
#include <vector>

#include "platform/Script.h"

namespace zevo::platform {

using script::EditorCommand;
inline constexpr int kEditorCommandCount = 15;

struct TextEditorSetup {
    std::string caption;
    // The placement of the window (outer edges, screen pixels); used when given.
    bool placementGiven = false;
    int left = 308, top = 194, width = 536, height = 351;
    // The font of the text (points); an empty name or a size of 0 keeps the built-in one
    // ("Lucida Console", 13 pixels).
    std::string fontName;
    int fontSize = 0;
    // Captions of the menus "Datei" and "Bearbeiten" and their items in the order of
    // EditorCommand with the two menu captions first: Datei, Neu, Oeffnen, Speichern
    // unter, Druckeinrichtung, Drucken, Beenden, Bearbeiten, Rueckgaengig, Ausschneiden,
    // Kopieren, Einfuegen, Loeschen, Suchen, Weitersuchen, Ersetzen, Alles markieren.
    // An empty caption keeps the built-in one.
    std::vector<std::string> menuCaptions;
};

class TextEditorControl {
public:
    virtual ~TextEditorControl() = default;
    virtual std::string Text() const = 0;
    // Replaces the whole text (as loading a file does: the undo history starts anew).
    virtual void LoadText(const std::string& text) = 0;
    virtual int SelectionStart() const = 0;
    virtual int SelectionLength() const = 0;
    virtual void Select(int start, int length) = 0;
    // Replaces the selection by the text; the caret stands behind it.
    virtual void ReplaceSelection(const std::string& text) = 0;
    virtual bool Modified() const = 0;
    virtual void SetModified(bool modified) = 0;
    virtual bool CanUndo() const = 0;
    virtual void Undo() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual void DeleteSelection() = 0;
    virtual void SelectAll() = 0;
    virtual bool ClipboardHasText() const = 0;
    virtual void FocusText() = 0;
    virtual void EnableCommand(EditorCommand command, bool enabled) = 0;
    virtual bool CommandEnabled(EditorCommand command) const = 0;
    // The find and replace dialogs (showing one closes the other) and the text and
    // options they hold.
    virtual void ShowFindDialog() = 0;
    virtual void ShowReplaceDialog() = 0;
    virtual std::string FindDialogText() const = 0;
    virtual bool FindDialogMatchCase() const = 0;
    // The printer set-up dialog; the print dialog and, when confirmed, the text printed
    // under the title. False when nothing was printed.
    virtual void PrinterSetup() = 0;
    virtual bool PrintText(const std::string& title) = 0;
    // Asks the window to close (CloseQuery decides).
    virtual void Close() = 0;
    // The window's outer edges on the screen.
    virtual void Placement(int& left, int& top, int& width, int& height) const = 0;
};

class TextEditorEvents {
public:
    virtual ~TextEditorEvents() = default;
    virtual void Shown(TextEditorControl&) {}
    virtual void Command(TextEditorControl&, EditorCommand) {}
    // "Find next" of the find dialog, and of the replace dialog.
    virtual void Find(TextEditorControl&, const std::string& /*text*/, bool /*matchCase*/) {}
    virtual void Replace(TextEditorControl&, const std::string& /*text*/, const std::string& /*replacement*/,
                         bool /*all*/, bool /*matchCase*/) {}
    // After every change of the text, key and mouse click in it, and when the window is
    // activated.
    virtual void Changed(TextEditorControl&) {}
    // The window is to close; false keeps it open.
    virtual bool CloseQuery(TextEditorControl&) { return true; }
    virtual void Closed(TextEditorControl&) {}
};

// Runs the window until it closes.
void RunTextEditor(const TextEditorSetup& setup, TextEditorEvents& events);

// The size of the desktop's screen in pixels.
void GetDesktopSize(int& width, int& height);

}  // namespace zevo::platform
