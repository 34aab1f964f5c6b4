#include "ui/Questions.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/ErrorNumbers.h"
#include "core/EventLog.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/TimeFormat.h"
#include "platform/Script.h"
#include "ui/BitmapButtons.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint8_t kEscape = 27;
constexpr int kMaxLines = 6;
constexpr size_t kMaxLineLength = 80;
// The caption bar's text starts 8 pixels in and ends before the Abbruch 26 pixels from the
// right edge.
constexpr int kTitleRoom = 8 + 26;
// A button without a picture keeps 8 pixels of face either side of its caption.
constexpr int kPlainButtonRoom = 16;

bool IsYes(char c) { return c == 'J' || c == 'O' || c == 'Y'; }

// Whole pixels to text columns, rounded up.
int ColumnsFor(int pixels) { return (pixels + 7) / 8; }

// Lines end before a CR or LF; a run of CR and LF between two lines is skipped.
std::vector<std::string> SplitMessage(const std::string& message) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < message.size() && static_cast<int>(lines.size()) < kMaxLines) {
        size_t end = message.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = message.size();
        lines.push_back(message.substr(pos, std::min(end - pos, kMaxLineLength)));
        pos = end;
        while (pos < message.size() && (message[pos] == '\r' || message[pos] == '\n')) ++pos;
    }
    return lines;
}

}  // namespace

// ---- Esc ------------------------------------------------------------------------------------

bool ConfirmEscAbort() {
    const bool yes = AskYesNoMessage(kMsgCancelCalculation);
    if (yes) {
        CalcErrorCode = kErrCancelled;
        WriteEventLog(CommandCode, FormatTimeNow() + " Abbruch mit Esc-Taste");
    }
    return yes;
}

namespace {

// Long loops ask after every line or facet of a file, and each look at the window's
// messages is a system call: outside scripted runs the messages are fetched once per 10 ms
// at most (no one pressing Escape can tell), and in between only the keys already fetched
// are looked at. A scripted run fetches at every poll.
bool KeyWaitingForPoll() {
    if (!platform::script::IsScripted()) {
        using Clock = std::chrono::steady_clock;
        static Clock::time_point lastFetch{};  // timing only, no program state
        const Clock::time_point now = Clock::now();
        if (now - lastFetch < std::chrono::milliseconds(10)) return KeyQueueCount > 0;
        lastFetch = now;
    }
    return KeyPressed();
}

}  // namespace

bool EscapePressed() {
    if (!KeyWaitingForPoll()) return false;
    return ReadKey() == kEscape && ConfirmEscAbort();
}

bool PollRedrawAbort() {
    const TClipWindow remembered = ClipWindow;
    const int16_t width = ScreenWidth, height = ScreenHeight;
    ResetClipWindow();
    if (EscapePressed()) return true;
    const bool keepReset = ScreenWidth != width && ScreenHeight != height && remembered.x1 < 0 && remembered.y1 < 0;
    if (!keepReset) SetClipWindow(remembered.x1, remembered.y1, remembered.x2, remembered.y2);
    return false;
}

// ---- Yes and no ----------------------------------------------------------------------------

std::string YesNoText(char answer) { return "   " + GetMessageText(IsYes(answer) ? kMsgYes : kMsgNo, 5); }

float IsYesChar(char c) { return IsYes(c) ? 1.0f : 0.0f; }

void AskYesNoMenu(int16_t x, int16_t y, const std::string& question, char& answer) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = x;
    menu.Y = y;
    menu.Title = question;  // a counted string of 49: cut there
    menu.Items[0] = GetMessageText(kMsgYes, 5);
    menu.ItemPictures[0] = "OK";
    menu.Items[1] = GetMessageText(kMsgNo, 5);
    menu.ItemPictures[1] = "Abbruch";
    menu.Choice = 1;
    RunChoiceMenu(menu);
    if (menu.Choice == 1) answer = 'J';
    if (menu.Choice == 2) answer = 'N';
}

// ---- Button panel ----------------------------------------------------------------------------

// Shows the panel, then polls the pointer tracking: a left click (or Enter, J, O, Y) on
// the caption's Abbruch gives 0, on a button its number (a click elsewhere is ignored);
// the right button (or Esc, N) gives 0; F1 and F2 the caller's values.
void AskButtonChoice(const std::string& title, const std::string& message, const std::string& caption1,
                     const std::string& bitmap1, const std::string& caption2, const std::string& bitmap2,
                     const std::string& caption3, const std::string& bitmap3, int16_t f1Choice, int16_t f2Choice,
                     int16_t& choice) {
    HideSoftwareCursor();
    const std::vector<std::string> lines = SplitMessage(message);
    if (lines.empty()) return;

    // The title and the captions are shown whole: the buttons take the width of the widest
    // caption as their small bold font draws it, the panel that of the title or the buttons.
    const std::string captions[3] = {caption1, caption2, caption3};
    const std::string bitmaps[3] = {bitmap1, bitmap2, bitmap3};
    int widest = 0;
    for (int i = 0; i < 3; ++i)
        widest = std::max(widest, bitmaps[i].empty() ? GetSmallBoldTextWidth(captions[i]) + kPlainButtonRoom
                                                     : PictureButtonWidth(captions[i]));
    const int bw = ColumnsFor(widest);
    int w = std::max(ColumnsFor(GetSmallBoldTextWidth(title) + kTitleRoom), 3 * bw + 4);
    for (const std::string& line : lines) w = std::max(w, ColumnsFor(GetLabelTextWidth(line) + 16));

    const int cx = (GraphicArea.X1 + GraphicArea.X2) / 2, cy = (GraphicArea.Y1 + GraphicArea.Y2) / 2;
    const int h = (16 * static_cast<int>(lines.size()) + 94) / 2;
    TPopupPanel panel;
    panel.X1 = static_cast<int16_t>(cx - 4 * w);
    panel.X2 = static_cast<int16_t>(cx + 4 * w);
    panel.Y1 = static_cast<int16_t>(cy - h);
    panel.Y2 = static_cast<int16_t>(cy + h - 1);
    panel.Rows = static_cast<int16_t>((panel.Y2 - panel.Y1 + 15) / 16);
    OpenPanel(panel);
    DrawPanelBox(panel.X1, panel.Y1, panel.X2, panel.Y2, title, panel.X2 - 26);

    SetDrawColour(274);
    for (size_t i = 0; i < lines.size(); ++i)
        DrawLabelText(panel.X1 + 8, panel.Y1 + 46 + 16 * static_cast<int>(i), lines[i]);

    TScreenRect cancel;
    MakeCancelButton(static_cast<int16_t>(panel.X2 - 26), static_cast<int16_t>(panel.Y1 + 4), cancel);
    const int16_t top = static_cast<int16_t>(panel.Y2 - 32), bottom = static_cast<int16_t>(panel.Y2 - 8);
    const int lefts[3] = {panel.X1 + 8, cx - 4 * bw, panel.X2 - 8 - 8 * bw};
    TScreenRect buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = TScreenRect{1, static_cast<int16_t>(lefts[i]), top, static_cast<int16_t>(lefts[i] + 8 * bw),
                                 bottom};
        if (bitmaps[i].empty()) {
            DrawButton(captions[i], buttons[i], kColourFace, kColourBlack, false);
        } else {
            DrawBitmapButton(captions[i], bitmaps[i], buttons[i], kColourFace, kColourBlack, false);
            if (!captions[i].empty())
                DialogLaidOutTestSeam(TDialogLayout{{PictureButtonCaption(captions[i], buttons[i])}, buttons[i]});
        }
    }

    const char last = lines.back().empty() ? '\0' : lines.back().back();
    if (last == '!' || last == '?') SignalError();

    CursorShape = 4;
    DrawSoftwareCursor(CursorX, CursorY);
    WaitMouseButtonsUp();
    for (bool done = false; !done;) {
        RunDialogTrackStep();
        if (MouseButtons == 2) {
            if (IsCursorInRect(cancel)) {
                choice = 0;
                done = true;
            }
            for (int i = 0; i < 3 && !done; ++i) {
                if (IsCursorInRect(buttons[i])) {
                    choice = static_cast<int16_t>(i + 1);
                    done = true;
                }
            }
        } else if (MouseButtons == 4) {
            choice = 0;
            done = true;
        }
        if (!done && LastKeyExtended != 0 && LastKeyCode == 59) {
            choice = f1Choice;
            done = true;
        }
        if (!done && LastKeyExtended != 0 && LastKeyCode == 60) {
            choice = f2Choice;
            done = true;
        }
    }
    ClosePanel(panel);
}

// ---- Parameter summary ---------------------------------------------------------------------

void ShowParameterSummary(const TParameterSummary& pairs) {
    HideSoftwareCursor();
    const auto shown = [](const std::pair<std::string, std::string>& p) {
        return !p.first.empty() || !p.second.empty();
    };
    const int rows = 4 + static_cast<int>(std::count_if(pairs.begin(), pairs.end(), shown));
    const int x1 = GraphicArea.X1, y1 = GraphicArea.Y1;
    DrawPanelBox(x1, y1, x1 + 320, y1 + 16 * rows - 11, GetMessageText(kMsgParameterSummary, -39));
    int y = (y1 / 16) * 16 + 48;
    for (const auto& pair : pairs) {
        if (!shown(pair)) continue;
        SetDrawColour(274);
        DrawLabelTextSized(x1 + 8, y, pair.first, 7, 12);
        SetDrawColour(1);
        DrawLabelTextSized(x1 + 216, y, pair.second, 7, 12);
        y += 16;
    }
    SetCopyMode();
}

}  // namespace zevo
