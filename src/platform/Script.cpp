/*
 * Turns scripted keys, mouse actions and replies into window messages and queued answers, and
 * keeps records of what the program showed. An input call opens a Step and sends its messages
 * through Post, which either queues them at once or gathers them in g_step until the outermost
 * Step ends. Answers wait in first-in, first-out queues; the Pop functions take from the front and
 * go to Exhausted when nothing is left, unless crawl mode supplies a closing value. All of this is
 * shared state at file level, so what one test leaves behind stays until it is consumed or Reset
 * runs.
 */
#include "platform/Script.h"

#include <deque>
#include <map>
#include <utility>

#include "platform/TextsDrawn.h"
#include "platform/Window.h"

namespace zevo::platform::script {

namespace {
// Reset leaves this flag alone, so scripted mode lasts until SetScripted changes it.
bool g_scripted = false;
std::deque<int> g_boxAnswers;
// Keyed by the exact text of the box. Looking an answer up does not remove it, so a box that comes
// back gets the same answer again.
std::map<std::string, int> g_crawlBoxAnswers;
std::deque<std::string> g_textAnswers;
std::vector<ShownBox> g_boxes;
std::vector<uint32_t> g_beeps;
std::deque<FileDialogAction> g_fileDialogActions;
std::vector<ShownFileDialog> g_fileDialogs;
Picture g_previewPicture;
int g_previewPaints = 0;
std::deque<FormAnswer> g_formAnswers;
std::vector<ShownForm> g_forms;
std::deque<EditorStep> g_editorSteps;
std::vector<ShownEditor> g_editors;
std::deque<std::string> g_printAnswers;
std::vector<ShownDisplayWindow> g_displayWindows;
Picture g_displayPicture;
std::function<void()> g_crawlIdle;
std::function<void(int, int, const std::string&)> g_textDrawnWatcher;

bool g_deliverOnWait = false;
// The messages of the step being built while a script call runs (on-wait delivery).
std::vector<Message> g_step;
// Number of Step objects now open. Only the return to 0 hands g_step over.
int g_stepDepth = 0;

// With on-wait delivery the message is only stored, and it leaves when the enclosing Step ends. A
// caller must therefore hold a Step, or its messages would wait and go out mixed into the next
// one.
void Post(uint32_t message, uint32_t wParam, int32_t lParam) {
    if (g_deliverOnWait)
        g_step.push_back(Message{message, wParam, lParam});
    else
        PostMessage(Message{message, wParam, lParam});
}

// Groups the messages of one script call into one step; nested calls join the outer one.
struct Step {
    Step() { ++g_stepDepth; }
    ~Step() {
        // In PressControlKey the depth goes to 1, rises and falls again in the nested calls, and
        // reaches 0 only at the end, so its four messages go out as one step. With delivery at
        // once g_step is empty here and nothing is handed over.
        if (--g_stepDepth == 0 && !g_step.empty()) {
            PostScriptStep(g_step.data(), g_step.size());
            g_step.clear();
        }
    }
    // A copy would run the destructor's decrement without a matching increment and end the outer
    // step too early.
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
};

// Letters and digits have virtual-key codes equal to their upper-case ASCII codes: 'a' gives 97 -
// 97 + 65 = 65, the same as 'A'. A character without a case here gives 0; its key messages then
// carry 0, while WM_CHAR still carries the character itself.
uint32_t VirtualKeyOfChar(uint8_t c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    switch (c) {
        case '\r': return VK_RETURN;
        case 27: return VK_ESCAPE;
        case 8: return VK_BACK;
        case '\t': return VK_TAB;
        case ' ': return VK_SPACE;
        default: return 0;
    }
}

uint32_t ButtonFlag(Button b) {
    switch (b) {
        case Button::Left: return MK_LBUTTON;
        case Button::Right: return MK_RBUTTON;
        case Button::Middle: return MK_MBUTTON;
    }
    return 0;
}

// MK_ bits of the buttons pressed by MouseDown and not yet released by MouseUp. Moves and wheel
// steps carry them too, which makes MouseDown, MoveMouse, MouseUp a drag. They change when the
// script call is made, not when the program takes the message.
uint32_t g_buttonsHeld = 0;
}  // namespace

void SetScripted(bool on) { g_scripted = on; }
bool IsScripted() { return g_scripted; }

void SetDeliverOnWait(bool on) { g_deliverOnWait = on; }
bool DeliversOnWait() { return g_deliverOnWait; }

// Setting the two hooks to nullptr also destroys what they captured, so neither can call into a
// test that has ended. A test that wants crawl mode or on-wait delivery has to ask for it after
// this call.
void Reset() {
    g_deliverOnWait = false;
    g_crawlIdle = nullptr;
    g_step.clear();
    g_stepDepth = 0;
    g_boxAnswers.clear();
    g_crawlBoxAnswers.clear();
    g_textAnswers.clear();
    g_boxes.clear();
    g_beeps.clear();
    g_textDrawnWatcher = nullptr;
    g_fileDialogActions.clear();
    g_fileDialogs.clear();
    g_previewPicture = Picture{};
    g_previewPaints = 0;
    g_formAnswers.clear();
    g_forms.clear();
    g_editorSteps.clear();
    g_editors.clear();
    g_printAnswers.clear();
    g_displayWindows.clear();
    g_displayPicture = Picture{};
    g_buttonsHeld = 0;
    // Messages already handed over are held outside the variables above and need this call of
    // their own.
    DiscardMessages();
}

// Never returns, so the Pop functions can go on to front() after their test for an empty queue.
void Exhausted(const std::string& what) {
    throw ScriptExhausted("scripted input exhausted: " + what +
                          " found nothing left to consume (the test must script this input)");
}

// The stored function is itself the mode flag: Crawling is true exactly while it is not empty.
void SetCrawl(std::function<void()> onIdle) { g_crawlIdle = std::move(onIdle); }
bool Crawling() { return static_cast<bool>(g_crawlIdle); }
void RunCrawlIdle() {
    if (g_crawlIdle) g_crawlIdle();
}

// The last three arguments of MakeKeyData are the context (Alt), previous-state and transition
// bits. A key down leaves the transition bit clear; KeyUp sets it together with the previous-state
// bit, since a released key was down before.
void KeyDown(uint32_t vk, uint16_t repeat, bool previousDown) {
    Step step;
    Post(WM_KEYDOWN, vk, MakeKeyData(repeat, ScanCodeOfVirtualKey(vk), IsExtendedVirtualKey(vk), false, previousDown, false));
}

void KeyUp(uint32_t vk) {
    Step step;
    Post(WM_KEYUP, vk, MakeKeyData(1, ScanCodeOfVirtualKey(vk), IsExtendedVirtualKey(vk), false, true, true));
}

// Posts the character itself between key down and key up. For 'a' that is WM_KEYDOWN 65, WM_CHAR
// 97, WM_KEYUP 65. No Shift messages are added, so 'A' differs from 'a' in the WM_CHAR only.
void TypeChar(uint8_t windowsChar) {
    Step step;
    uint32_t vk = VirtualKeyOfChar(windowsChar);
    uint8_t scan = ScanCodeOfVirtualKey(vk);
    Post(WM_KEYDOWN, vk, MakeKeyData(1, scan, false, false, false, false));
    Post(WM_CHAR, windowsChar, MakeKeyData(1, scan, false, false, false, false));
    Post(WM_KEYUP, vk, MakeKeyData(1, scan, false, false, true, true));
}

// Holds no Step of its own, so with on-wait delivery each character is a separate step, unlike the
// key combinations below.
void TypeText(const std::string& windowsText) {
    for (unsigned char c : windowsText) TypeChar(c);
}

// With repeats 3 the previous-state bit goes false, true, true over the key downs, and one key up
// follows. The Step keeps them all together.
void PressKey(uint32_t vk, int repeats) {
    Step step;
    for (int i = 0; i < repeats; ++i) KeyDown(vk, 1, i > 0);
    KeyUp(vk);
}

void PressControlKey(uint32_t vk) {
    Step step;
    KeyDown(VK_CONTROL);
    PressKey(vk);
    KeyUp(VK_CONTROL);
}

void TypeControlLetter(char letter) {
    Step step;
    char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    KeyDown(VK_CONTROL);
    uint8_t scan = ScanCodeOfVirtualKey(static_cast<uint8_t>(up));
    Post(WM_KEYDOWN, static_cast<uint8_t>(up), MakeKeyData(1, scan, false, false, false, false));
    // Maps 'A' to 1, 'C' to 67 - 65 + 1 = 3 and 'Z' to 26. The argument is not checked, so the
    // caller must pass a letter.
    Post(WM_CHAR, static_cast<uint32_t>(up - 'A' + 1), MakeKeyData(1, scan, false, false, false, false));
    Post(WM_KEYUP, static_cast<uint8_t>(up), MakeKeyData(1, scan, false, false, true, true));
    KeyUp(VK_CONTROL);
}

void TypeAltChar(uint8_t windowsChar) {
    Step step;
    uint32_t vk = VirtualKeyOfChar(windowsChar);
    uint8_t scan = ScanCodeOfVirtualKey(vk);
    Post(WM_SYSKEYDOWN, VK_MENU, MakeKeyData(1, ScanCodeOfVirtualKey(VK_MENU), false, true, false, false));
    Post(WM_SYSKEYDOWN, vk, MakeKeyData(1, scan, false, true, false, false));
    Post(WM_SYSCHAR, windowsChar, MakeKeyData(1, scan, false, true, false, false));
    Post(WM_SYSKEYUP, vk, MakeKeyData(1, scan, false, true, true, true));
    // The character key is released while Alt is still held, hence WM_SYSKEYUP with the context
    // bit above. Alt's own release comes last, as a plain WM_KEYUP without that bit.
    Post(WM_KEYUP, VK_MENU, MakeKeyData(1, ScanCodeOfVirtualKey(VK_MENU), false, false, true, true));
}

// The modifiers count for this one message only, while held buttons are remembered between calls.
void MoveMouse(int x, int y, uint32_t modifiers) {
    Step step;
    Post(WM_MOUSEMOVE, g_buttonsHeld | modifiers, MakeMouseLParam(x, y));
}

void MouseDown(Button b, int x, int y, uint32_t modifiers) {
    Step step;
    // Set before the message is built, so that a press reports its own button as down.
    g_buttonsHeld |= ButtonFlag(b);
    uint32_t msg = b == Button::Left ? WM_LBUTTONDOWN : b == Button::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    Post(msg, g_buttonsHeld | modifiers, MakeMouseLParam(x, y));
}

void MouseUp(Button b, int x, int y, uint32_t modifiers) {
    Step step;
    // Cleared before the message is built: releasing the left button while the right one is held
    // reports MK_RBUTTON alone.
    g_buttonsHeld &= ~ButtonFlag(b);
    uint32_t msg = b == Button::Left ? WM_LBUTTONUP : b == Button::Right ? WM_RBUTTONUP : WM_MBUTTONUP;
    Post(msg, g_buttonsHeld | modifiers, MakeMouseLParam(x, y));
}

void Click(Button b, int x, int y, uint32_t modifiers) {
    {
        // The block ends this Step before MouseUp opens its own. With on-wait delivery the move
        // and the press are one step and the release is the next, so the program can act on the
        // press before the release arrives.
        Step press;
        MoveMouse(x, y, modifiers);
        MouseDown(b, x, y, modifiers);
    }
    MouseUp(b, x, y, modifiers);
}

void Wheel(int notches, int x, int y) {
    Step step;
    // One notch towards the user is -120, or 0xFF88 as 16 bits, which becomes the high word of
    // wParam; the low word holds the buttons. Up to 273 notches either way fit into 16 bits.
    uint32_t delta = static_cast<uint16_t>(static_cast<int16_t>(notches * 120));
    Post(WM_MOUSEWHEEL, (delta << 16) | g_buttonsHeld, MakeMouseLParam(x, y));
}

void RequestClose() {
    Step step;
    Post(WM_CLOSE, 0, 0);
}

// Goes around Post and g_step. Steps finished before this call have already been handed over, so
// the action follows them.
void Check(std::function<void()> action) { PostScriptAction(std::move(action)); }

void PushBoxAnswer(int answer) { g_boxAnswers.push_back(answer); }
void PushTextAnswer(const std::string& text) { g_textAnswers.push_back(text); }

// Does not look at g_crawlBoxAnswers. For an answer that depends on the text, the caller has to
// pass the result of CrawlBoxAnswer as closedAnswer.
int PopBoxAnswer(const std::string& what, int closedAnswer) {
    if (g_boxAnswers.empty() && Crawling()) return closedAnswer;
    if (g_boxAnswers.empty()) Exhausted(what);
    int a = g_boxAnswers.front();
    g_boxAnswers.pop_front();
    return a;
}

void AnswerBoxesShowing(const std::string& windowsText, int answer) { g_crawlBoxAnswers[windowsText] = answer; }

int CrawlBoxAnswer(const std::string& windowsText, int closedAnswer) {
    const auto given = g_crawlBoxAnswers.find(windowsText);
    return given != g_crawlBoxAnswers.end() ? given->second : closedAnswer;
}

// Crawl mode makes no difference here: an empty queue throws in either mode.
std::string PopTextAnswer(const std::string& what) {
    if (g_textAnswers.empty()) Exhausted(what);
    std::string t = g_textAnswers.front();
    g_textAnswers.pop_front();
    return t;
}

// ---- File dialogs ---------------------------------------------------------------

namespace {
// The meaning of number depends on kind: a filter index, 1 or 0 for the preview tick, or a
// FileDialogButton as an int. Kinds that do not use it pass 0.
void PushFileDialogAction(FileDialogAction::Kind kind, const std::string& text, int number) {
    g_fileDialogActions.push_back(FileDialogAction{kind, text, number});
}
// In crawl mode an empty queue gives the cancelling answer.
template <typename T>
T PopFront(std::deque<T>& queue, const std::string& what, T cancel) {
    if (queue.empty() && Crawling()) return cancel;
    if (queue.empty()) Exhausted(what);
    // Moved out first, because pop_front destroys the element.
    T t = std::move(queue.front());
    queue.pop_front();
    return t;
}
}  // namespace

void FileDialogHighlight(const std::string& name) { PushFileDialogAction(FileDialogAction::Kind::Highlight, name, 0); }
void FileDialogChooseFilter(int index) { PushFileDialogAction(FileDialogAction::Kind::Filter, "", index); }
void FileDialogTickPreview(bool ticked) { PushFileDialogAction(FileDialogAction::Kind::Preview, "", ticked ? 1 : 0); }
void FileDialogTypeNote(const std::string& windowsText) {
    PushFileDialogAction(FileDialogAction::Kind::Note, windowsText, 0);
}
void FileDialogPress(FileDialogButton button) {
    PushFileDialogAction(FileDialogAction::Kind::Press, "", static_cast<int>(button));
}
void FileDialogAccept(const std::string& name) { PushFileDialogAction(FileDialogAction::Kind::Accept, name, 0); }
void FileDialogCancel() { PushFileDialogAction(FileDialogAction::Kind::Cancel, "", 0); }
FileDialogAction PopFileDialogAction(const std::string& what) {
    // A default action has the kind Cancel, so in crawl mode the dialog is cancelled.
    return PopFront(g_fileDialogActions, what, FileDialogAction{});
}

size_t RecordFileDialog(const ShownFileDialog& dialog) {
    g_fileDialogs.push_back(dialog);
    return g_fileDialogs.size() - 1;
}
void UpdateFileDialog(size_t index, const ShownFileDialog& dialog) {
    // An index past the end, as after Reset has emptied the list, is ignored.
    if (index < g_fileDialogs.size()) g_fileDialogs[index] = dialog;
}
// Gives the live list. A later record may move its elements, so a reference to a single record
// should not be kept across further dialogs.
const std::vector<ShownFileDialog>& FileDialogsShown() { return g_fileDialogs; }

// Keeps only the newest picture, while the count runs on over several dialogs until Reset.
void RecordPreviewPicture(Picture picture) {
    g_previewPicture = std::move(picture);
    ++g_previewPaints;
}
const Picture& LastPreviewPicture() { return g_previewPicture; }
int PreviewPaints() { return g_previewPaints; }

// ---- Forms, editor, printing, display window ---------------------------------------------

void NoteFormAnswer(const std::string& windowsText, bool ok) { g_formAnswers.push_back(FormAnswer{windowsText, ok}); }
FormAnswer PopFormAnswer(const std::string& what) { return PopFront(g_formAnswers, what, FormAnswer{}); }
void RecordForm(const ShownForm& form) { g_forms.push_back(form); }
const std::vector<ShownForm>& FormsShown() { return g_forms; }

// Like the functions after it, fills only the fields its kind uses. The others keep the defaults
// of EditorStep, so a reader must look at kind first.
void EditorMenu(EditorCommand command) {
    EditorStep step;
    step.kind = EditorStep::Kind::Command;
    step.command = command;
    g_editorSteps.push_back(std::move(step));
}
void EditorSetText(const std::string& windowsText) {
    EditorStep step;
    step.kind = EditorStep::Kind::SetText;
    step.text = windowsText;
    g_editorSteps.push_back(std::move(step));
}
void EditorSelect(int start, int length) {
    EditorStep step;
    step.kind = EditorStep::Kind::Select;
    step.start = start;
    step.length = length;
    g_editorSteps.push_back(std::move(step));
}
void EditorFind(const std::string& text, bool matchCase) {
    EditorStep step;
    step.kind = EditorStep::Kind::Find;
    step.text = text;
    step.matchCase = matchCase;
    g_editorSteps.push_back(std::move(step));
}
void EditorReplace(const std::string& text, const std::string& replacement, bool all, bool matchCase) {
    EditorStep step;
    step.kind = EditorStep::Kind::Replace;
    step.text = text;
    step.replacement = replacement;
    step.all = all;
    step.matchCase = matchCase;
    g_editorSteps.push_back(std::move(step));
}
void EditorClose() {
    EditorStep step;
    step.kind = EditorStep::Kind::Close;
    g_editorSteps.push_back(std::move(step));
}
// Only stores the function. It is there to be called once the step has been popped, so whatever it
// captures by reference must live until then.
void EditorCheck(std::function<void(const std::string&, int, int)> check) {
    EditorStep step;
    step.kind = EditorStep::Kind::Check;
    step.check = std::move(check);
    g_editorSteps.push_back(std::move(step));
}
// A default step has the kind Close, so in crawl mode an editor without steps is closed.
EditorStep PopEditorStep(const std::string& what) { return PopFront(g_editorSteps, what, EditorStep{}); }
size_t RecordEditor(const ShownEditor& editor) {
    g_editors.push_back(editor);
    return g_editors.size() - 1;
}
void UpdateEditor(size_t index, const ShownEditor& editor) {
    if (index < g_editors.size()) g_editors[index] = editor;
}
const std::vector<ShownEditor>& EditorsShown() { return g_editors; }

void PrintAnswer(const std::string& pdfPath) { g_printAnswers.push_back(pdfPath); }
std::string PopPrintAnswer(const std::string& what) { return PopFront(g_printAnswers, what, std::string()); }

size_t RecordDisplayWindow(const ShownDisplayWindow& window) {
    g_displayWindows.push_back(window);
    return g_displayWindows.size() - 1;
}
void UpdateDisplayWindow(size_t index, const ShownDisplayWindow& window) {
    if (index < g_displayWindows.size()) g_displayWindows[index] = window;
}
const std::vector<ShownDisplayWindow>& DisplayWindowsShown() { return g_displayWindows; }
void RecordDisplayPicture(Picture picture) { g_displayPicture = std::move(picture); }
const Picture& LastDisplayPicture() { return g_displayPicture; }

void RecordBox(const ShownBox& box) { g_boxes.push_back(box); }
const std::vector<ShownBox>& BoxesShown() { return g_boxes; }
void RecordBeep(uint32_t type) { g_beeps.push_back(type); }
const std::vector<uint32_t>& BeepsHeard() { return g_beeps; }

void SetTextDrawnWatcher(std::function<void(int x, int y, const std::string& windowsText)> watcher) {
    g_textDrawnWatcher = std::move(watcher);
}
// The text is passed on and not stored, so drawing that happens before a watcher is set cannot be
// looked up later.
void RecordTextDrawn(int x, int y, const std::string& windowsText) {
    if (g_textDrawnWatcher) g_textDrawnWatcher(x, y, windowsText);
}

// Adds two different units: a held-back TypeChar counts as one step, but as three messages once it
// is in the queue. Unused answers are not counted.
size_t PendingEvents() { return QueuedMessageCount() + PendingScriptSteps(); }

}  // namespace zevo::platform::script
