// Machine positions entered by driving the machine: the jog panel and its wrappers.
//
// The panel (RunJogPanel) stands at the right edge of the screen, 352 pixels wide and 22
// text rows high. Rows 1 to 5 hold the prompt and the current X, Y, Z and A. Below
// them two pads: XY on the left, Z/A on the right, each a row of step buttons (smaller,
// the step bar, larger) over a 3 x 3 block laid out like a numeric keypad:
//
//    XY pad                     Z/A pad
//     1   2   3                 13  14  15
//     4   5   6     X-Y+ Y+ X+Y+     .  16  .     Z- (up)
//     7   8   9     X-  X/Y X+      17  18 19     A-  A/Z  A+
//    10  11  12     X-Y- Y- X+Y-     .  20  .     Z+ (down)
//
// then Esc (21), OK (22), the take buttons of X, Y, Z and A (23 to 26) and the function
// button (27: teach-in by the hand-held joystick or automatic tool measuring, when the
// mode asks for it and the driver can). A jog moves the current position one step of
// the pad's step size (JogStepSize, index 0..13, both pads start at 7 = 2 mm), clamped
// to 0 .. the machine's travel, and sends a rapid move there; a lower-case axis letter
// in AxisLetters reverses that axis. Held jog and step buttons repeat after 0.8 s and
// then every 0.05 s. The take buttons copy the current value into the taken one; OK
// hands back the taken values (not the current ones).
//
// Keys: Tab switches pads, "+" / "-" step, the digits and the cursor block jog (the
// Z/A pad: 8 / Up Z-, 2 / Down Z+, 4 / Left A-, 6 / Right A+), X Y Z A take, E is OK,
// L and R choose the pad; the right button, the Esc button or the Escape key asks whether
// to stop, and yes cancels (CalcErrorCode := 1).
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/MachineSections.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

struct TPathRunContext;

// Message numbers.
inline constexpr int16_t kMsgJogNoChange1 = 15;
inline constexpr int16_t kMsgJogNoChange2 = 855;
inline constexpr int16_t kMsgJogCancel = 29;
inline constexpr int16_t kMsgJogTeachIn = 1519;
inline constexpr int16_t kMsgJogMeasure = 1520;
inline constexpr int16_t kMsgJogTeachInFailed = 42;
inline constexpr int16_t kMsgJogTeachInError = 58;
inline constexpr int16_t kMsgNotReferenceTool1 = 1517;
inline constexpr int16_t kMsgNotReferenceTool2 = 1518;
inline constexpr int16_t kMsgGoToEndPosition = 1209;
inline constexpr int16_t kMsgKuhlmannPosition = 2715;
inline constexpr int16_t kMsgKuhlmannQuestion = 44;

// Mode byte of the panel.
inline constexpr uint8_t kJogTeachIn = 1;    // mode & 3: the function button teaches
inline constexpr uint8_t kJogMeasuring = 2;  // mode & 3: the function button measures the tool
inline constexpr uint8_t kJogStayAtZ = 4;    // no move to Z 0 at the start and the end

// Axis flags.
inline constexpr uint8_t kEnterX = 1, kEnterY = 2, kEnterZ = 4, kEnterA = 8;
inline constexpr uint8_t kEntryEnabled = 16;
inline constexpr uint8_t kNoEndQuestion = 32;
inline constexpr uint8_t kNeedReferenceTool = 64;
inline constexpr uint8_t kEndAroundSuspend = 128;

inline constexpr int kJogButtons = 27;
inline constexpr int16_t kJogPanelWidth = 352;
inline constexpr int16_t kJogPanelRows = 22;

// The rectangle of button b (1..27) of a panel whose top left corner is (x1, y1).
TScreenRect JogButtonRect(int b, int16_t x1, int16_t y1);
// Where the panel stands on the current screen (its top left corner).
void JogPanelOrigin(int16_t& x1, int16_t& y1);

// The panel on an already opened machine. The values are changed only when the panel
// ends with OK; Esc (confirmed) sets CalcErrorCode to 1.
void RunJogPanel(const std::string& title, const std::string& prompt, float& x, float& y, float& z, float& a,
                 const TMachineRecord& machine, uint8_t mode, uint8_t axes);
// The entry of a machine position with the machine opened and closed around the panel
// (the outputs suspended when asked), and the question for the end position. Machine
// types 1 and 3 only warn ("Error MaschTyp!"). The spare value is not used.
void EnterMachinePosition(const std::string& title, const std::string& prompt, uint8_t axes, uint8_t mode, float& x,
                          float& y, float& z, float& a, float spare, TMachineRecord& machine, TPathRunContext* context,
                          bool suspend);
// The short entry of relief digitising: X, Y and Z of the point, teach-in when the
// machine has the option.
void EnterProbePosition(const TMachineRecord& machine, TVectorRecord& point);

}  // namespace zevo
