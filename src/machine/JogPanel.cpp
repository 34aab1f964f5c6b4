/*
 * Runs an on-screen jog session in which buttons, keys or a teach-in device change a live position
 * and the operator chooses which coordinates to keep. RunJogPanel sets up one TJogPanel and
 * repeats Step until a result is set; Step turns mouse and key input into button numbers, and
 * Press acts on them. Three coordinate sets stay apart: the live one, the taken one that OK
 * returns, and the starting one that reveals an unchanged OK. EnterMachinePosition opens and
 * closes the machine around the panel, while EnterProbePosition calls it directly and needs a
 * machine already open.
 */
#include "machine/JogPanel.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "machine/JogStepBar.h"
#include "machine/MachineDispatcher.h"
#include "machine/MachineErrors.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/ScopedPanel.h"
#include "ui/Waits.h"

namespace zevo {


namespace {

constexpr uint8_t kNoKey = 255;
constexpr uint8_t kTabKey = 9;
constexpr uint8_t kEscapeKey = 27;
constexpr int16_t kFirstRepeat = 80;  // hundredths of a second before the first repeat
constexpr int16_t kNextRepeat = 5;
// Index 13 is the 200 mm step, the value at which the bar is full, so a higher limit here needs a
// higher kMaxStep too.
constexpr int16_t kMaxStepIndex = 13;
constexpr int16_t kStartStepIndex = 7;
constexpr float kMaxStep = 200.0f;    // the step bar is full at 200 mm
constexpr uint8_t kArrowCursor = 4;
constexpr uint8_t kNoCursor = 255;
// The title of the panel on which a probe position is typed or moved to.
constexpr int16_t kMsgEnterPosition = 5515;
constexpr uint16_t kTeachInErrorColour = 12;
constexpr uint8_t kYes = 'J';
// Extended keys of the cursor block (scan codes).
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81;

// The numbers index the rectangle and caption tables and are also tested as ranges: 1 to 12 select
// the XY pad, 13 to 20 the Z/A pad, and 23 to 26 map to axes 0 to 3. Renumbering a button affects
// those tests.
enum Button : int {
    kXYSmaller = 1, kXYBar = 2, kXYLarger = 3, kXYCentre = 8,
    kZASmaller = 13, kZABar = 14, kZALarger = 15, kZUp = 16, kAMinus = 17, kZACentre = 18, kAPlus = 19, kZDown = 20,
    kEsc = 21, kOk = 22, kTakeX = 23, kTakeA = 26, kFunction = 27
};

// Direction of each axis (X, Y, Z, A) for the jog buttons 4..20; 0 leaves the axis.
struct TJogDirection {
    int8_t d[4];
};
TJogDirection JogDirection(int b) {
    switch (b) {
        case 4: return {{-1, 1, 0, 0}};
        case 5: return {{0, 1, 0, 0}};
        case 6: return {{1, 1, 0, 0}};
        case 7: return {{-1, 0, 0, 0}};
        case 9: return {{1, 0, 0, 0}};
        case 10: return {{-1, -1, 0, 0}};
        case 11: return {{0, -1, 0, 0}};
        case 12: return {{1, -1, 0, 0}};
        case kZUp: return {{0, 0, -1, 0}};
        case kAMinus: return {{0, 0, 0, -1}};
        case kAPlus: return {{0, 0, 0, 1}};
        case kZDown: return {{0, 0, 1, 0}};
        default: return {{0, 0, 0, 0}};
    }
}
// The pad centres 8 and 18 are left out, so a click there at most picks the pad in Press.
bool IsJogButton(int b) { return (b >= 4 && b <= 12 && b != kXYCentre) || (b >= kZUp && b <= kZDown && b != kZACentre); }
bool IsStepButton(int b) { return b == kXYSmaller || b == kXYLarger || b == kZASmaller || b == kZALarger; }

std::string Value(float v) { return FormatNumber(8, 3, v); }

// State of one panel session. The machine record that m points to is borrowed and has to outlive
// it.
struct TJogPanel {
    const TMachineRecord* m = nullptr;
    uint8_t mode = 0;
    uint8_t axes = 0;
    // The live position: jogs, teach-in and tool measuring change it, but it is not what the
    // caller gets back.
    float cur[4] = {};
    float take[4] = {};
    float start[4] = {};
    int16_t step[2] = {kStartStepIndex, kStartStepIndex};
    int pad = 0;  // 0 the XY pad, 1 the Z/A pad
    bool teachIn = false;
    int16_t failures = 0;
    // Stays 0 while the session runs; an accepted OK or a confirmed Esc sets it and ends the loop
    // in RunJogPanel.
    uint8_t result = 0;
    uint32_t lastRefresh = 0;
    TPopupPanel panel;
    TScreenRect buttons[kJogButtons + 1];
    int held = 0;  // the jog or step button held since the last step
    int16_t stamp = 0;
    int16_t delay = kFirstRepeat;
    int16_t column = 0, row = 0;  // text cell of row 1

    // One flag of the two opens the whole Z/A pad: with kEnterA alone Z can still be jogged, but
    // Press refuses to take it.
    bool ZAEntered() const { return (axes & (kEnterZ | kEnterA)) != 0; }
    const TMachineRecord& M() const { return *m; }
    float Travel(int axis) const {
        const float t[4] = {m->TravelX, m->TravelY, m->TravelZ, m->TravelA};
        return t[axis];
    }

    void WriteRow(int r, const std::string& text) {
        WriteTextAt(column, static_cast<int16_t>(row + r - 1), text, kColourWhite, kColourBlack, false);
    }
    void ShowValue(int axis) {
        WriteTextAt(static_cast<int16_t>(column + 6), static_cast<int16_t>(row + 1 + axis), Value(cur[axis]),
                    kColourWhite, kColourBlack, false);
    }
    void DrawStepBar(int p) {
        const TScreenRect& r = buttons[p == 0 ? kXYBar : kZABar];
        DrawJogProgressBar(r, JogStepSize(step[p]), kMaxStep);
    }
    void DrawTake(int axis) {
        static const char* const kLabels[4] = {"X= ", "Y= ", "Z= ", "A= "};
        DrawButton(kLabels[axis] + Value(take[axis]), buttons[kTakeX + axis], kColourFace, kColourBlack, false);
    }
    // Sends X, Y and Z of the live position; A is not part of this move. After a machine error
    // nothing more is sent, though the panel goes on working.
    void MoveToCurrent() {
        if (MachineError != 0) return;
        MoveMachine(M(), true, cur[0], cur[1], cur[2]);
        if (M().MachineType == kMachineRoland3D) SwitchSpindleOff(M());
    }
    // More than a redraw: it also sends the machine to the live position, so a call can have a
    // physical effect.
    void ShowPad(int p) {
        if (p == 0) {
            ShowValue(0);
            ShowValue(1);
        } else {
            ShowValue(2);
            ShowValue(3);
        }
        MoveToCurrent();
    }

    void Draw(const std::string& title, const std::string& prompt) {
        DrawPanelFrame(panel, title);
        WriteRow(1, prompt);
        WriteRow(2, "X =    0000.000");
        WriteRow(3, "Y =    0000.000");
        WriteRow(4, "Z =    0000.000");
        WriteRow(5, "A =    0000.000");
        static const char* const kCaptions[kJogButtons + 1] = {
            "", "<-", "", "+>", "X-Y+", "Y+", "X+Y+", "X-", "X/Y", "X+", "X-Y-", "Y-", "X+Y-",
            "<-", "", "+>", "Z-", "A-", "A/Z", "A+", "Z+", "Esc", "OK", "", "", "", "", ""};
        for (int b = 1; b <= kJogButtons; ++b) {
            if (b == kXYBar || b == kZABar || (b >= kTakeX && b <= kTakeA)) continue;
            if (b == kFunction) {
                if ((mode & 3) == 0) continue;
                DrawButton(GetMessageText((mode & 3) == kJogTeachIn ? kMsgJogTeachIn : kMsgJogMeasure, -39), buttons[b],
                           kColourFace, kColourBlack, false);
                continue;
            }
            // Undrawn buttons keep their rectangles; the matching test in Press makes clicks on
            // them do nothing.
            if ((b >= kZASmaller && b <= kZDown) && !ZAEntered()) continue;
            DrawButton(kCaptions[b], buttons[b], kColourFace, kColourBlack, false);
        }
        for (int axis = 0; axis < 4; ++axis) DrawTake(axis);
    }

    void EndTeachIn() {
        if (!teachIn) return;
        // The qualifier is needed: inside this struct the plain name finds the member, which takes
        // no machine.
        zevo::EndTeachIn(M());
        teachIn = false;
        CursorShape = kArrowCursor;
    }

    void Jog(int b) {
        // While teach-in is on, X and Y come from its readings, and a jog would compete with them.
        if (teachIn) return;
        const TJogDirection dir = JogDirection(b);
        const float size = JogStepSize(step[pad]);
        for (int axis = 0; axis < 4; ++axis) {
            int d = dir.d[axis];
            if (d == 0) continue;
            const uint8_t letter = M().AxisLetters[axis];
            // With the letter 'y', button 5 (Y+) turns from +1 to -1 and lowers cur[1].
            if (letter >= 'a' && letter <= 'z') d = -d;
            // The last step is cut short at the limits: with a travel of 300 and a 2 mm step, 299
            // goes to 300 and 1 goes to 0. A starting value of 310 stays there on an outward jog,
            // while an inward one gives 308.
            if (d < 0 && cur[axis] > 0)
                cur[axis] = std::max(cur[axis] - size, 0.0f);
            else if (d > 0 && cur[axis] < Travel(axis))
                cur[axis] = std::min(cur[axis] + size, Travel(axis));
        }
        ShowPad(pad);
    }

    void Function() {
        if ((mode & 3) == kJogTeachIn) {
            if (teachIn) {
                EndTeachIn();
                return;
            }
            DrawButton(GetMessageText(kMsgJogTeachIn, -39), buttons[kFunction], kColourFace, kColourBlack, true);
            CursorShape = kNoCursor;
            BeginTeachIn(M());
            // A failed start puts the button and cursor back and leaves teachIn false, so Step
            // does not begin to poll for positions.
            if (MachineError != 0) {
                DrawButton(GetMessageText(kMsgJogTeachIn, -39), buttons[kFunction], kColourFace, kColourBlack, false);
                CursorShape = kArrowCursor;
                ShowErrorMessage(static_cast<uint16_t>(kMsgJogTeachInError));
                return;
            }
            teachIn = true;
        } else if ((mode & 3) == kJogMeasuring) {
            // A negative length is ignored. A new one replaces the live Z and its display without
            // a move; the next MoveToCurrent sends it, and Z still has to be taken to reach the
            // caller.
            const float z = MeasureToolLength(M());
            if (z >= 0 && z != cur[2]) {
                cur[2] = z;
                ShowValue(2);
            }
        }
    }

    // One button; `repeat` for the repeats of a held button.
    void Press(int b, bool repeat) {
        // The pad is chosen before anything else, because Jog reads its step size from it.
        if (b >= 1 && b <= 12) pad = 0;
        if (b >= kZASmaller && b <= kZDown) {
            if (!ZAEntered()) return;
            pad = 1;
        }
        if (b == kTakeX + 2 && (axes & kEnterZ) == 0) return;
        if (b == kTakeA && (axes & kEnterA) == 0) return;
        if (IsStepButton(b)) {
            if (teachIn) return;
            const int p = b <= 12 ? 0 : 1;
            if (b == kXYSmaller || b == kZASmaller)
                step[p] = static_cast<int16_t>(std::max(step[p] - 1, 0));
            else
                step[p] = static_cast<int16_t>(std::min<int>(step[p] + 1, kMaxStepIndex));
            DrawStepBar(p);
            return;
        }
        if (IsJogButton(b)) {
            Jog(b);
            return;
        }
        // Jog and step buttons have returned above; what follows must act once per press.
        if (repeat) return;
        if (b >= kTakeX && b <= kTakeA) {
            const int axis = b - kTakeX;
            take[axis] = cur[axis];
            DrawTake(axis);
        } else if (b == kOk) {
            // Catches an operator who jogged but took nothing: with a start X of 10, a jog to 12
            // and then OK, take is still 10 and the question appears. Exact float comparison works
            // because take begins as a copy of start. A no leaves result at 0 and the panel open.
            const bool unchanged = std::equal(std::begin(take), std::end(take), std::begin(start));
            if (!unchanged || AskYesNoTwoLines(GetMessageText(kMsgJogNoChange1, -39), GetMessageText(kMsgJogNoChange2, -39)))
                result = kExitAccept;
            if (result == kExitAccept) EndTeachIn();
        } else if (b == kEsc) {
            if (AskYesNoMessage(kMsgJogCancel)) {
                result = kExitCancel;
                EndTeachIn();
            }
        } else if (b == kFunction && (mode & 3) != 0) {
            Function();
        }
    }

    int ButtonUnderCursor() const {
        for (int b = 1; b <= kJogButtons; ++b) {
            if (b == kFunction && (mode & 3) == 0) continue;
            if (IsCursorInRect(buttons[b])) return b;
        }
        return 0;
    }

    // The key table; true when the key was one of the panel's.
    bool Key(uint8_t key, bool extended) {
        // Picks the button for the active pad. A 0 means the key does nothing on that pad, yet Key
        // still reports it as handled: 7 jogs X-Y+ on the XY pad and is swallowed on the Z/A pad.
        auto pick = [&](int xy, int za) {
            const int b = pad == 0 ? xy : za;
            if (b != 0) Press(b, false);
        };
        // Scan codes and characters overlap, so the flag has to be tested first: kUp is 72, which
        // is also the character 'H'.
        if (extended) {
            switch (key) {
                case kHome: pick(4, 0); return true;
                case kUp: pick(5, kZUp); return true;
                case kPgUp: pick(6, 0); return true;
                case kLeft: pick(7, kAMinus); return true;
                case kRight: pick(9, kAPlus); return true;
                case kEnd: pick(10, 0); return true;
                case kDown: pick(11, kZDown); return true;
                case kPgDn: pick(12, 0); return true;
                default: return false;
            }
        }
        switch (key) {
            case kTabKey:
                if (!teachIn && ZAEntered()) pad = 1 - pad;
                return true;
            // Escape is the Esc button: asked, it ends the entry.
            case kEscapeKey: Press(kEsc, false); return true;
            case '+': pick(kXYLarger, kZALarger); return true;
            case '-': pick(kXYSmaller, kZASmaller); return true;
            case '7': pick(4, 0); return true;
            case '8': pick(5, kZUp); return true;
            case '9': pick(6, 0); return true;
            case '4': pick(7, kAMinus); return true;
            case '6': pick(9, kAPlus); return true;
            case '1': pick(10, 0); return true;
            case '2': pick(11, kZDown); return true;
            case '3': pick(12, 0); return true;
            case 'X': Press(kTakeX, false); return true;
            case 'Y': Press(kTakeX + 1, false); return true;
            case 'Z': Press(kTakeX + 2, false); return true;
            case 'A': Press(kTakeA, false); return true;
            case 'E': Press(kOk, false); return true;
            case 'L': pad = 0; return true;
            case 'R':
                if (ZAEntered()) pad = 1;
                return true;
            default: return false;
        }
    }

    // Puts the reading into cur and shows it without commanding a move; Z and A keep their values.
    void ReadTeachIn() {
        float x = cur[0], y = cur[1];
        if (ReadTeachInPosition(M(), x, y, failures)) {
            // std::clamp needs a lower bound not above the upper one, so the travels must not be
            // negative.
            const float travelX = M().TravelX, travelY = M().TravelY;
            x = std::clamp(x, 0.0f, travelX);
            y = std::clamp(y, 0.0f, travelY);
            if (x != cur[0] || y != cur[1]) {
                cur[0] = x;
                cur[1] = y;
                ShowValue(0);
                ShowValue(1);
            }
        }
        // A failure count of 3 ends teach-in with a message; clearing it lets a later start begin
        // afresh.
        if (failures > 2) {
            WriteTextAt(1, 2, GetMessageText(kMsgJogTeachInFailed, -39), kColourWhite, kTeachInErrorColour, false);
            EndTeachIn();
            failures = 0;
        }
    }

    void Refresh() {
        if (M().MachineType != kMachineMimaki) return;
        const uint32_t now = GetTickCountMs();
        const int16_t interval = M().JogRefreshInterval;
        // Unsigned subtraction survives the wrap of the tick counter: from 4294967280 to 16 gives
        // 32. A negative interval is raised to 0 first, as the cast would otherwise turn it into a
        // huge wait.
        if (now - lastRefresh > static_cast<uint32_t>(std::max<int16_t>(interval, 0))) {
            lastRefresh = now;
            MoveToCurrent();
        }
    }

    // One pass of the loop. A key the panel knows comes first, then the left button, then the
    // right; an idle pass may refresh the machine, and teach-in is polled last whatever the input
    // was.
    void Step() {
        // Pointer position and error code are saved before the tracking step, because that step
        // may change both.
        const int16_t cx = CursorX, cy = CursorY;
        const auto error = CalcErrorCode;
        RunDialogTrackStep();
        const uint8_t key = LastKeyCode;
        const bool extended = LastKeyExtended != 0;
        // The tracking takes Escape for a cancel; here the Esc button's question decides.
        if (key == kEscapeKey && !extended) CalcErrorCode = error;
        if (key != kNoKey && Key(key, extended)) {
            // The cursor keys jog; they must not move the pointer.
            if (extended && (CursorX != cx || CursorY != cy)) SetMousePosition(cx, cy);
            held = 0;
        } else if (MouseButtons == kMouseLeft && key == kNoKey) {
            const int b = ButtonUnderCursor();
            if (b != 0 && b == held && (IsJogButton(b) || IsStepButton(b))) {
                if (TimeStepElapsed(stamp, delay)) {
                    delay = kNextRepeat;
                    Press(b, true);
                }
            } else if (b != held) {
                // A new button acts at once, also when the pointer slides onto it with the mouse
                // button down. Sliding off to an empty spot makes b 0, which leads to the wait
                // below.
                held = b;
                delay = kFirstRepeat;
                uint16_t h = 0;
                GetHundredths(h);
                stamp = static_cast<int16_t>(h);
                if (b != 0) Press(b, false);
                // These buttons act once per click. Without the wait, held going back to 0 would
                // make the next pass press the same button again.
                if (!IsJogButton(b) && !IsStepButton(b)) {
                    WaitMouseButtonsUp();
                    held = 0;
                }
            }
        } else if (MouseButtons == kMouseRight) {
            held = 0;
            Press(kEsc, false);
            // After a no the session goes on, and without this wait a right button still down
            // would bring the question up again.
            if (result == 0) WaitMouseButtonsUp();
        } else {
            held = 0;
            delay = kFirstRepeat;
            if (key == kNoKey) Refresh();
        }
        if (teachIn) ReadTeachIn();
    }
};

}  // namespace

// A 640 x 480 screen gives (288, 4), an 800 x 600 one (448, 68).
void JogPanelOrigin(int16_t& x1, int16_t& y1) {
    x1 = static_cast<int16_t>(ScreenWidth - kJogPanelWidth);
    y1 = ScreenHeight > 550 ? 68 : 4;
}

TScreenRect JogButtonRect(int b, int16_t x1, int16_t y1) {
    auto rect = [](int ax, int ay, int w, int h) {
        TScreenRect r;
        r.Visible = 1;
        r.X1 = static_cast<int16_t>(ax);
        r.Y1 = static_cast<int16_t>(ay);
        r.X2 = static_cast<int16_t>(ax + w);
        r.Y2 = static_cast<int16_t>(ay + h);
        return r;
    };
    const int top = y1 + 124;
    const int grid = top + 28;
    const int padX = b <= 12 ? x1 + 8 : x1 + 184;
    switch (b) {
        case kXYSmaller: case kZASmaller: return rect(padX, top, 30, 22);
        case kXYBar: case kZABar: return rect(padX + 34, top, 88, 22);
        case kXYLarger: case kZALarger: return rect(padX + 126, top, 30, 22);
        case kZUp: return rect(padX + 53, grid, 48, 32);
        case kAMinus: return rect(padX, grid + 36, 48, 32);
        case kZACentre: return rect(padX + 53, grid + 36, 48, 32);
        case kAPlus: return rect(padX + 106, grid + 36, 48, 32);
        case kZDown: return rect(padX + 53, grid + 72, 48, 32);
        case kEsc: return rect(x1 + 8, y1 + 268, 60, 22);
        case kOk: return rect(x1 + 76, y1 + 268, 60, 22);
        case kFunction: return rect(x1 + 144, y1 + 268, 200, 22);
        case 23: case 24: case 25: case 26: {
            const int k = b - 23;
            return rect(x1 + 8 + (k % 2) * 172, y1 + 296 + (k / 2) * 26, 164, 22);
        }
        default:
            if (b >= 4 && b <= 12) {
                // Button 9 has k = 5, so column 2 and row 1; with the panel at (448, 68) it starts
                // at (562, 256).
                const int k = b - 4;
                return rect(padX + (k % 3) * 53, grid + (k / 3) * 36, 48, 32);
            }
            return TScreenRect{};
    }
}

// The references are written after an accepted OK, so a cancel leaves the caller's values as they
// were. Unless a machine error is pending, the machine is driven before any button is pressed.
void RunJogPanel(const std::string& title, const std::string& prompt, float& x, float& y, float& z, float& a,
                 const TMachineRecord& machine, uint8_t mode, uint8_t axes) {
    TJogPanel p;
    p.m = &machine;
    p.axes = axes;
    // Step 1: the mode bits the driver cannot serve are cleared.
    p.mode = mode;
    // The function button depends on p.mode, so a cleared mode hides it as well. Clearing with ~3
    // keeps kJogStayAtZ.
    if ((mode & 3) == kJogTeachIn && !MachineSupportsFeature(machine, kFeatureTeachIn)) p.mode &= ~3;
    if ((mode & 3) == kJogMeasuring && !(MachineSupportsFeature(machine, kFeatureToolMeasuring) && machine.ToolLengthMode == 1))
        p.mode &= ~3;
    // 3 selects neither function; a mode of 7 becomes 4 here.
    if ((mode & 3) == 3) p.mode &= ~3;
    HideSoftwareCursor();
    int16_t x1 = 0, y1 = 0;
    JogPanelOrigin(x1, y1);
    p.panel.X1 = x1;
    p.panel.Y1 = y1;
    p.panel.X2 = static_cast<int16_t>(x1 + kJogPanelWidth - 1);
    p.panel.Y2 = static_cast<int16_t>(y1 + 16 * kJogPanelRows - 1);
    p.panel.Rows = kJogPanelRows;
    OpenPanel(p.panel);
    // The panel is closed however the panel's loop is left (a session ended by an exception
    // included), so that its save-under picture does not outlive it.
    const TScopedPanel closer{p.panel};
    // Pixels become 1-based text cells of 8 x 16: the panel at (448, 68) gives column 57 and row
    // 6, with 24 pixels skipped at the top of the frame.
    p.column = static_cast<int16_t>(x1 / 8 + 1);
    p.row = static_cast<int16_t>((y1 + 24) / 16 + 1);
    for (int b = 1; b <= kJogButtons; ++b) p.buttons[b] = JogButtonRect(b, x1, y1);

    // Step 3: values, bars, the start position.
    const float values[4] = {x, y, z, a};
    for (int i = 0; i < 4; ++i) p.cur[i] = p.take[i] = p.start[i] = values[i];
    p.Draw(title, prompt);
    p.DrawStepBar(0);
    if (p.ZAEntered()) p.DrawStepBar(1);
    // X and Y are approached with Z 0 first; ShowPad then sends the real Z. With kJogStayAtZ this
    // is skipped and the first move goes straight to the full position.
    if ((p.mode & kJogStayAtZ) == 0 && MachineError == 0) MoveMachine(machine, true, p.cur[0], p.cur[1], 0);
    p.ShowPad(0);
    p.ShowPad(1);
    const uint8_t shape = CursorShape;
    CursorShape = kArrowCursor;
    // A click that opened the panel must be released first, or it would press whatever button lies
    // under the pointer.
    WaitMouseButtonsUp();
    p.lastRefresh = GetTickCountMs();

    // Step 4: the loop.
    while (p.result == 0) p.Step();

    // Step 6: the end.
    if ((p.mode & kJogStayAtZ) == 0 && MachineError == 0) MoveMachine(machine, true, p.cur[0], p.cur[1], 0);
    if (p.result == kExitAccept) {
        x = p.take[0];
        y = p.take[1];
        z = p.take[2];
        a = p.take[3];
    } else {
        CalcErrorCode = kErrCancelled;
    }
    CursorShape = shape;
    ClosePanel(p.panel);
}

void EnterMachinePosition(const std::string& title, const std::string& prompt, uint8_t axes, uint8_t mode, float& x,
                          float& y, float& z, float& a, float /*spare*/, TMachineRecord& machine,
                          TPathRunContext* context, bool suspend) {
    // Step 1: machines without live control.
    if (machine.MachineType == kMachineNone || machine.MachineType == kMachineDinIso) {
        ShowWarning("Error MaschTyp!");
        return;
    }
    // Without these flags the Z/A pad is not drawn, and z and a come back unchanged.
    if (machine.MachineType == kMachineRoland2D) axes &= static_cast<uint8_t>(~(kEnterZ | kEnterA));
    // Step 2.
    if ((axes & kEntryEnabled) == 0) return;
    if ((axes & kNeedReferenceTool) != 0 && machine.SpindleTool != machine.ReferenceTool) {
        ShowWarning(GetMessageText(kMsgNotReferenceTool1, -39) + "\r\n" + GetMessageText(kMsgNotReferenceTool2, -39));
        return;
    }
    // Step 3: the prompt.
    std::string text = prompt;
    if (text.empty()) {
        text = "Input ";
        const char letters[4] = {'X', 'Y', 'Z', 'A'};
        // Flag i is bit 1 << i, so kEnterX, kEnterY and kEnterZ together give "Input XYZ".
        for (int i = 0; i < 4; ++i)
            if ((axes & (1 << i)) != 0) text += letters[i];
    }
    // Step 4: the machine opened without its auxiliary outputs and stops.
    float lx = x, ly = y, lz = z, la = a;
    const uint8_t aux2 = machine.AuxiliaryOutput2, aux1 = machine.AuxiliaryOutput1, stop = machine.StopBetweenRepeats;
    // The three settings are 'N' just during OpenMachine and are put back right after it, so later
    // code sees the caller's choice.
    machine.AuxiliaryOutput2 = machine.AuxiliaryOutput1 = machine.StopBetweenRepeats = 'N';
    OpenMachine(machine, context);
    machine.AuxiliaryOutput2 = aux2;
    machine.AuxiliaryOutput1 = aux1;
    machine.StopBetweenRepeats = stop;
    // Step 5: the Kuhlmann controller reports its position first.
    if (machine.MachineType == kMachineKuhlmann) {
        TVectorRecord p{0, x, y, z};
        ReadMachinePosition(p, machine);
        // Written back before the question, so a yes returns the reported position without showing
        // the panel.
        x = p.X;
        y = p.Y;
        z = p.Z;
        std::string q = GetMessageText(kMsgKuhlmannPosition, 29) + "\r\nX= " + FormatNumber(10, 3, p.X) +
                        "\r\nY= " + FormatNumber(10, 3, p.Y) + "\r\nZ= " + FormatNumber(10, 3, p.Z) + "\r\n" +
                        GetMessageText(kMsgKuhlmannQuestion, -39);
        if (AskYesNo(q)) {
            CloseMachine(machine, 0);
            ShowMachineError();
            return;
        }
        lx = p.X;
        ly = p.Y;
    }
    // Step 6.
    if (suspend) {
        // Drives to the end position at Z 0 before the outputs are suspended; step 10 repeats the
        // move before resuming them.
        if ((axes & kEndAroundSuspend) != 0) MoveMachine(machine, true, machine.EndX, machine.EndY, 0);
        SuspendMachineOutputs(machine);
    }
    // Step 7: an error of the open is left to the caller.
    if (MachineError != 0) return;
    // Step 8: the panel; only the entered axes come back.
    RunJogPanel(title, text, lx, ly, lz, la, machine, mode, axes);
    // The panel lets X and Y be taken even when not asked for; with kEnterX as the one axis flag,
    // a taken Y is dropped here.
    if ((axes & kEnterX) != 0) x = lx;
    if ((axes & kEnterY) != 0) y = ly;
    if ((axes & kEnterZ) != 0) z = lz;
    if ((axes & kEnterA) != 0) a = la;
    machine.LastX = x;
    machine.LastY = y;
    // Step 9: the end position.
    if ((axes & kNoEndQuestion) == 0 && AskYesNoMessage(kMsgGoToEndPosition)) {
        // The first move crosses at Z 0 and the second goes to EndZ on the spot; a single move
        // would combine both.
        MoveMachine(machine, true, machine.EndX, machine.EndY, 0);
        MoveMachine(machine, true, machine.EndX, machine.EndY, machine.EndZ);
        machine.LastX = machine.EndX;
        machine.LastY = machine.EndY;
    }
    // Step 10.
    if (suspend) {
        if ((axes & kEndAroundSuspend) != 0) MoveMachine(machine, true, machine.EndX, machine.EndY, 0);
        ResumeMachineOutputs(machine);
    }
    // Step 11.
    CloseMachine(machine, 0);
    ShowMachineError();
}

// Neither opens nor closes the machine. A can be jogged and taken in the panel, but its value ends
// in the local a and is dropped. After a cancel the point gets its own coordinates back.
void EnterProbePosition(const TMachineRecord& machine, TVectorRecord& point) {
    // The record is packed: the panel edits aligned copies of its coordinates.
    float x = point.X, y = point.Y, z = point.Z, a = 0;
    RunJogPanel(GetMessageText(kMsgEnterPosition, -39), "Input XYZ", x, y, z, a, machine,
                machine.TeachInOption == kYes ? kJogTeachIn : 0, kEnterX | kEnterY | kEnterZ | kEnterA);
    point.X = x;
    point.Y = y;
    point.Z = z;
}

}  // namespace zevo
