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
// Pops the next answer; throws ScriptExhausted when none is left.
int PopBoxAnswer(const std::string& what);
std::string PopTextAnswer(const std::string& what);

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
