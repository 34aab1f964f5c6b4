// The small questions of the dialog kit: the Esc check that long computations poll
// (with its confirmation and log line), yes/no answers held as the characters "J" and
// "N" (with "O" and "Y" also taken as yes) and shown as the texts of messages 100 and
// 101, the yes/no question as a two-item choice menu, a message panel with three
// buttons, and a panel listing up to seven label/value pairs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace zevo {

// Message numbers.
inline constexpr int16_t kMsgCancelCalculation = 29;
inline constexpr int16_t kMsgYes = 100;
inline constexpr int16_t kMsgNo = 101;
inline constexpr int16_t kMsgParameterSummary = 2674;

// Asks message 29 in a Yes/No box. On yes: CalcErrorCode := 1 and the event log gets,
// under CommandCode, the time, a blank and "Abbruch mit Esc-Taste". Gives the answer.
bool ConfirmEscAbort();
// When a key waits it is read (and so consumed, whatever it is; an extended key takes
// two polls); Esc gives ConfirmEscAbort. Otherwise false, without a box. Outside scripted
// runs the window's messages are fetched for it once per 10 ms at most.
bool EscapePressed();
// EscapePressed during a redraw that runs with a clip window: the clip window is reset
// to the whole window for the question and set again afterwards, unless the abort was
// confirmed, or the screen changed in width and height meanwhile while the remembered
// window was marked as larger than the screen.
bool PollRedrawAbort();

// Three blanks and the first 5 characters of message 100 for "J", "O" and "Y", of
// message 101 for anything else (8 characters).
std::string YesNoText(char answer);
// 1.0 for "J", "O" and "Y" (upper case only), else 0.0.
float IsYesChar(char c);

// A two-item choice menu at (x, y) with the question (cut to 49 characters) as title:
// item 1 yes (picture "OK"), item 2 no (picture "Abbruch"). Yes sets the answer to "J",
// no to "N"; a cancelled menu leaves it unchanged.
void AskYesNoMenu(int16_t x, int16_t y, const std::string& question, char& answer);

// A message panel centred on the graphics view with up to 6 lines of the message (split
// at CR and LF) and three buttons. choice: 1, 2, 3 the button clicked, 0 cancelled (the
// right button, Esc, N or the caption's Abbruch), f1Choice or f2Choice for F1 and F2. An
// empty message shows nothing and leaves choice as it was.
void AskButtonChoice(const std::string& title, const std::string& message, const std::string& caption1,
                     const std::string& bitmap1, const std::string& caption2, const std::string& bitmap2,
                     const std::string& caption3, const std::string& bitmap3, int16_t f1Choice, int16_t f2Choice,
                     int16_t& choice);

// Up to seven pairs of label and value.
using TParameterSummary = std::array<std::pair<std::string, std::string>, 7>;
// A panel in the top left corner of the graphics view listing the pairs of which the
// label or the value is not empty. It does not wait and keeps no save-under: the next
// redraw of the view removes it.
void ShowParameterSummary(const TParameterSummary& pairs);

}  // namespace zevo
