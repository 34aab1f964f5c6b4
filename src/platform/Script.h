// Scripted input: tests (and whole-program sessions) feed keys, clicks, wheel steps,
// close requests and the answers of message boxes and dialogs into the platform, in
// the form in which the desktop would deliver them. The program's waiting loops
// consume them as typed input. A wait that finds nothing left to consume does not
// hang: it throws ScriptExhausted, which fails the test with a message.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zevo::platform::script {

struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Scripted mode on or off. Off (the real program) input comes from the desktop only.
void SetScripted(bool on);
bool IsScripted();
// Forgets every queued event, answer and record (beeps, boxes shown), and goes back to
// delivering at once.
void Reset();
// How scripted input reaches the program. At once (the default): each call below queues
// its messages, and the next pump takes them, however many there are. On wait: each call
// (a click: its press and its release) is one step held back until the program waits
// for input with nothing else queued, as a person acts only while the program looks. Use
// it for dialogs and whole commands, whose loops wait between their polls.
void SetDeliverOnWait(bool on);
bool DeliversOnWait();
// Throws ScriptExhausted naming what was waited for.
[[noreturn]] void Exhausted(const std::string& what);

// Crawl mode, for tests that walk menu lines without knowing what each command asks: a
// wait that finds no step queued calls onIdle first, which may queue the next step (a wait
// that still finds none ends the script as usual), and a message box, file dialog, note
// form, text editor or print dialog that finds no answer queued is closed as a user closes
// it: a box with the answer of its close button, the others cancelled. An empty function
// ends the mode, and so does Reset.
void SetCrawl(std::function<void()> onIdle);
bool Crawling();
// Called by a wait that finds no step queued: onIdle in crawl mode, else nothing.
void RunCrawlIdle();

// ---- Keys (each queues the messages the desktop sends) ----------------------

// A key with a character: key down, the character (WM_CHAR, Windows code page) and key up.
void TypeChar(uint8_t windowsChar);
// Every byte of the text as TypeChar.
void TypeText(const std::string& windowsText);
// A key without a character (cursor block, Delete, F-keys, ...): key down and key up.
// repeats > 1 queues that many auto-repeated key-down messages (previous-state bit set
// on all but the first), each with a repeat count of 1.
void PressKey(uint32_t vk, int repeats = 1);
// Control held while a key is pressed: Control down, the key, Control up.
void PressControlKey(uint32_t vk);
// Control with a letter: the control character 1..26.
void TypeControlLetter(char letter);
// Alt held with a character (WM_SYSCHAR with the context bit).
void TypeAltChar(uint8_t windowsChar);
// Raw key messages for cases the helpers above do not cover.
void KeyDown(uint32_t vk, uint16_t repeat = 1, bool previousDown = false);
void KeyUp(uint32_t vk);

// ---- Mouse -----------------------------------------------------------------

enum class Button { Left, Right, Middle };
// Modifier flags as in the mouse messages' wParam (MK_SHIFT, MK_CONTROL).
void MoveMouse(int x, int y, uint32_t modifiers = 0);
void MouseDown(Button b, int x, int y, uint32_t modifiers = 0);
void MouseUp(Button b, int x, int y, uint32_t modifiers = 0);
// Move, press and release at one point.
void Click(Button b, int x, int y, uint32_t modifiers = 0);
// Wheel steps: +1 is one notch away from the user (delta 120).
void Wheel(int notches, int x, int y);

// ---- Window ----------------------------------------------------------------

// The desktop asks the window to close (its close button).
void RequestClose();

// ---- Looking at the program between steps ----------------------------------

// On-wait delivery only: a step that runs the action when the program waits for input
// at that point of the script, so that a test can look at files and state between two
// of the user's actions (a failed expectation inside fails the test as usual).
void Check(std::function<void()> action);

// ---- Answers of boxes and dialogs ------------------------------------------

// Message boxes take the next answer (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7 ...).
void PushBoxAnswer(int answer);
// Dialogs that ask for a text (file names, edited text) take the next text.
void PushTextAnswer(const std::string& text);
// Pops the next answer; throws ScriptExhausted when none is left (a box in crawl mode gets
// closedAnswer, the answer of its close button).
int PopBoxAnswer(const std::string& what, int closedAnswer = 2);
// In crawl mode a box showing exactly this text (Windows code page) takes `answer` in place
// of the answer of its close button, as a user answers a question that closing the box
// would only ask again; a queued answer still wins. Reset forgets these answers.
void AnswerBoxesShowing(const std::string& windowsText, int answer);
// What a box showing the text gets in crawl mode when no answer is queued: the answer given
// to AnswerBoxesShowing for the text, else closedAnswer (its close button's).
int CrawlBoxAnswer(const std::string& windowsText, int closedAnswer);
std::string PopTextAnswer(const std::string& what);

// ---- Open and save dialogs ---------------------------------------------------

// The user's actions in the file dialogs, taken in order by the dialogs that open: a
// dialog takes actions until one ends it (Accept, Cancel, or a panel button whose
// handler closes the dialog). A dialog with no action left ends the test
// (ScriptExhausted). Relative names are in the dialog's current folder.
enum class FileDialogButton { Edit, Project, Library };
// Clicks a file or folder of the list (the highlighted name changes, the preview and
// the note follow).
void FileDialogHighlight(const std::string& name);
// Chooses filter pair `index` (1-based) in the type box.
void FileDialogChooseFilter(int index);
// Ticks or clears the preview check box.
void FileDialogTickPreview(bool ticked);
// Types the text (lines joined by CR LF) into the note memo, in place of what it held.
void FileDialogTypeNote(const std::string& windowsText);
void FileDialogPress(FileDialogButton button);
// Types the name into the name box (an empty name keeps the highlighted one) and
// presses Open or Save. A folder is entered instead; a refusal of the desktop's checks
// (a missing file, the overwrite question answered No) keeps the dialog open.
void FileDialogAccept(const std::string& name = "");
// Cancel (or Escape).
void FileDialogCancel();

struct FileDialogAction {
    enum class Kind { Highlight, Filter, Preview, Note, Press, Accept, Cancel };
    Kind kind = Kind::Cancel;
    std::string text;
    int number = 0;
};
FileDialogAction PopFileDialogAction(const std::string& what);

// One dialog as the user saw it: its set-up when it opened, the note memo and the name
// it ended with (empty when it ended without one).
struct ShownFileDialog {
    std::string title;
    bool save = false;
    std::string folder;
    std::string filter;
    int filterIndex = 1;
    bool previewChecked = false;
    bool previewEnabled = false;
    bool editEnabled = false;
    bool projectEnabled = false;
    bool libraryEnabled = false;
    std::string memo;
    std::string result;
};
// Adds a record and gives its index; UpdateFileDialog replaces it.
size_t RecordFileDialog(const ShownFileDialog& dialog);
void UpdateFileDialog(size_t index, const ShownFileDialog& dialog);
const std::vector<ShownFileDialog>& FileDialogsShown();

// A picture painted by a form (pixels 0x00RRGGBB, row by row from the top).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool Empty() const { return pixels.empty(); }
    uint32_t At(int x, int y) const {
        return (x < 0 || y < 0 || x >= width || y >= height) ? 0xFFFFFFFFu
                                                             : pixels[static_cast<size_t>(y) * width + x];
    }
};
// The preview box of the last file dialog after its last paint, and the number of paints.
void RecordPreviewPicture(Picture picture);
const Picture& LastPreviewPicture();
int PreviewPaints();

// ---- Forms with a memo (the file-note form) -----------------------------------

// The text the user leaves in the memo and the button he presses (OK or Cancel). A form
// that refuses to close takes the next answer.
void NoteFormAnswer(const std::string& windowsText, bool ok);
struct FormAnswer {
    std::string text;
    bool ok = false;
};
FormAnswer PopFormAnswer(const std::string& what);
struct ShownForm {
    std::string caption;
    std::string text;  // the memo when the form opened
};
void RecordForm(const ShownForm& form);
const std::vector<ShownForm>& FormsShown();

// ---- The text editor window -----------------------------------------------------

// The menu commands of the text editor window.
enum class EditorCommand {
    New, Open, SaveAs, PrinterSetup, Print, Exit,
    Undo, Cut, Copy, Paste, Delete, Find, FindNext, Replace, SelectAll
};
struct EditorStep {
    enum class Kind { Command, SetText, Select, Find, Replace, Close, Check };
    Kind kind = Kind::Close;
    EditorCommand command = EditorCommand::Exit;
    std::string text, replacement;
    int start = 0, length = 0;
    bool matchCase = false, all = false;
    std::function<void(const std::string& text, int selectionStart, int selectionLength)> check;
};
// A menu command (Open and Save As then take the next file-dialog actions, Print the next
// print answer).
void EditorMenu(EditorCommand command);
// The user edits the whole text into this one (the text counts as changed).
void EditorSetText(const std::string& windowsText);
// Selects characters start ... start + length - 1 (0-based).
void EditorSelect(int start, int length);
// The find dialog with the text and "Find next" pressed (the dialog is shown first).
void EditorFind(const std::string& text, bool matchCase = false);
// The replace dialog with both texts and "Replace" (all: "Replace all") pressed.
void EditorReplace(const std::string& text, const std::string& replacement, bool all, bool matchCase = false);
// The window's close button.
void EditorClose();
// Looks at the editor's text and selection at this point of the script.
void EditorCheck(std::function<void(const std::string& text, int selectionStart, int selectionLength)> check);
EditorStep PopEditorStep(const std::string& what);
struct ShownEditor {
    std::string caption;
    int left = 0, top = 0, width = 0, height = 0;
    std::string fontName;
    int fontSize = 0;
    std::vector<std::string> menuCaptions;  // the top menus and their items, in order
    std::string text;                       // when it closed
};
size_t RecordEditor(const ShownEditor& editor);
void UpdateEditor(size_t index, const ShownEditor& editor);
const std::vector<ShownEditor>& EditorsShown();

// ---- Printing ----------------------------------------------------------------------

// The print dialog's answer: print into this PDF file; an empty name cancels.
void PrintAnswer(const std::string& pdfPath);
std::string PopPrintAnswer(const std::string& what);

// ---- The display window ---------------------------------------------------------------

// The display window takes the scripted keys, clicks and wheel steps (in its own client
// coordinates) from the message queue while it is open.
struct ShownDisplayWindow {
    std::string caption;
    int left = 0, top = 0, width = 0, height = 0;
    int scrollRange = 0;
    int scrollPosition = 0;  // when it closed
};
size_t RecordDisplayWindow(const ShownDisplayWindow& window);
void UpdateDisplayWindow(size_t index, const ShownDisplayWindow& window);
const std::vector<ShownDisplayWindow>& DisplayWindowsShown();
// The whole page of the display window after its last paint.
void RecordDisplayPicture(Picture picture);
const Picture& LastDisplayPicture();

// ---- Records of what the program did ----------------------------------------

struct ShownBox {
    std::string caption;
    std::string text;  // Windows code page
    uint32_t flags;
    int answer;
};
void RecordBox(const ShownBox& box);
const std::vector<ShownBox>& BoxesShown();
void RecordBeep(uint32_t type);
const std::vector<uint32_t>& BeepsHeard();

// Number of scripted messages not yet taken from the queue, and steps not yet handed over.
size_t PendingEvents();

}  // namespace zevo::platform::script
