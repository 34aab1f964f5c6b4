/*
 * Draws a run's status panel and keeps it current from a TRunStatus that the caller owns and
 * fills. ShowRunStatusPanel has to come first, because it sets the panel position, the value
 * column and the row heights that every later value draw reads, and also the start tick.
 * UpdateRunStatusPanel then compares the current values with the Shown fields and rewrites those
 * that differ, while the times are worked out afresh at each redraw. CloseRunStatusPanel ends the
 * sequence.
 */
#include "machine/RunStatusPanel.h"

#include <cmath>
#include <string>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "platform/BitmapFiles.h"
#include "platform/Dc.h"
#include "ui/CursorTracking.h"
#include "ui/PanelFaces.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

constexpr int kPanelWidth = 175;
constexpr int kPanelRows = 28;
constexpr int kPanelHeight = 447;
constexpr uint16_t kCaptionColour = 274;
constexpr uint16_t kValueColour = 1;
constexpr uint16_t kHintColour = 12;
constexpr uint32_t kSlotMs = 2000;
constexpr uint32_t kCloseDelayMs = 500;

std::string Message(int16_t n) { return GetMessageText(n, -40); }

std::string Whole(float value) { return FormatNumber(8, 0, value); }
std::string Feed(float value) { return FormatNumber(8, 3, value); }

// Rounds to whole percent: 250 mm of 1000 mm gives 25. The clamp to ±99999 keeps the conversion to
// an integer defined, and a quotient that is not finite, as with a total of 0, gives 0.
int32_t Percent(const TRunStatus& s) {
    const double p = std::nearbyint(static_cast<double>(s.DoneLength) / s.TotalLength * 100.0);
    return std::isfinite(p) ? static_cast<int32_t>(std::fmax(-99999.0, std::fmin(p, 99999.0))) : 0;
}

// A box with raised edges and its caption; gives the y of its first row.
int DrawBox(const TRunStatus& s, int top, int height, const std::string& caption) {
    const int x1 = s.Panel.X1;
    // The box height follows from its rows, 28 pixels plus 16 per row: 44 for one, 60 for two, 76
    // for three.
    DrawRaisedEdge(x1 + 4, top, x1 + 171, top + height);
    SetDrawColour(kCaptionColour);
    DrawLabelText(x1 + 12, top + 8, caption);
    return top + 8 + 16;
}

// The 16-pixel bitmap ends at X1 + 28, exactly where the value column begins, so clearing a value
// leaves it intact.
void DrawRowBitmap(const TRunStatus& s, int y, const char* name) {
    DrawBitmapResource(s.Panel.X1 + 12, y - 4, 16, 16, name, platform::SRCCOPY);
}

void DrawRowLabel(const TRunStatus& s, int y, const char* text) {
    SetDrawColour(kCaptionColour);
    DrawLabelText(s.Panel.X1 + 12, y - 3, text);
}

// Estimates the whole time as elapsed time divided by RunTimeFraction. With 27.5 % done after 11 s
// the fraction is 0.34375, which gives 32 s needed and 21 s remaining.
void DrawTimes(TRunStatus& s) {
    const double done = static_cast<double>(s.DoneLength) / s.TotalLength;
    // Up to a thousandth of the path the quotient would be too coarse, so the rows keep their last
    // text; the negated test also turns away NaN.
    if (!(done > 0.001)) return;
    const double f = RunTimeFraction(done);
    // Unsigned subtraction stays right when the tick counter wraps once during the run.
    const uint32_t elapsed = GetTickCountMs() - s.StartTick;
    const double needed = std::nearbyint(elapsed / f);
    const double remaining = needed - elapsed;
    DrawRunStatusValue(s, kRowElapsed, FormatSeconds(static_cast<int32_t>(elapsed / 1000)));
    // The cap of 2e9 seconds lies below the int32_t limit, so a huge estimate still converts.
    DrawRunStatusValue(s, kRowRemaining, FormatSeconds(static_cast<int32_t>(std::fmin(remaining / 1000, 2e9))));
    DrawRunStatusValue(s, kRowNeeded, FormatSeconds(static_cast<int32_t>(std::fmin(needed / 1000, 2e9))));
}

}  // namespace

// Early progress counts up to nearly double, which keeps the first estimates shorter than plain
// proportion would. The correction shrinks to nothing at 0.55, so both branches meet there without
// a jump.
double RunTimeFraction(double done) {
    if (done < 0.55) {
        const double q = (0.55 - done) / 0.55;
        return done * (1 + q * q);
    }
    return done;
}

// Clears the row's strip before writing, so a shorter text leaves no remains of a longer one; the
// text is right-aligned at ValueRight. RowY must already be set.
void DrawRunStatusValue(const TRunStatus& s, RunStatusRow row, const std::string& text) {
    const int y = s.RowY[row];
    FillRectangleRgb(s.ValueLeft, y, s.ValueRight, y + 10, platform::MakeColour(192, 192, 200));
    SetDrawColour(kValueColour);
    DrawLabelText(s.ValueRight - GetLabelTextWidth(text), y - 3, text);
}

void ShowRunStatusPanel(TRunStatus& s) {
    HideSoftwareCursor();
    TPopupPanel& p = s.Panel;
    p.X1 = static_cast<int16_t>(ScreenWidth - kPanelWidth);
    p.X2 = ScreenWidth;
    // On a 600-pixel screen the panel spans y 52 to 499, on a 480-pixel one 4 to 451.
    p.Y1 = ScreenHeight > 550 ? 52 : 4;
    p.Y2 = static_cast<int16_t>(p.Y1 + kPanelHeight);
    p.Rows = kPanelRows;
    OpenPanel(p);
    DrawPanelBox(p.X1, p.Y1, p.X2, p.Y2, Message(kMsgRunStatusCaption));
    s.ValueLeft = static_cast<int16_t>(p.X1 + 28);
    s.ValueRight = static_cast<int16_t>(p.X2 - 12);

    // Each box starts 4 pixels below the one before it, so top advances by the box height plus 4.
    // A changed height needs the matching change in the step after it and in kPanelHeight.
    int top = p.Y1 + 32;
    int y = DrawBox(s, top, 44, Message(kMsgRunStatusCopy));
    s.RowY[kRowCopy] = static_cast<int16_t>(y);
    top += 48;
    y = DrawBox(s, top, 44, Message(kMsgRunStatusPlunges));
    s.RowY[kRowPlunges] = static_cast<int16_t>(y);
    top += 48;
    y = DrawBox(s, top, 76, Message(kMsgRunStatusProgress));
    const char* progressBitmaps[] = {"Prozent", "Millimeter", "Summe"};
    // Relies on kRowPercent, kRowDone and kRowTotal being consecutive in the enum, in the order of
    // the bitmaps; the time rows below depend on the same.
    for (int i = 0; i < 3; ++i) {
        s.RowY[kRowPercent + i] = static_cast<int16_t>(y + 16 * i);
        DrawRowBitmap(s, y + 16 * i, progressBitmaps[i]);
    }
    top += 80;
    y = DrawBox(s, top, 76, Message(kMsgRunStatusTimes));
    const char* timeBitmaps[] = {"ZeitVerstrichen", "ZeitBenoetigt", "Summe"};
    for (int i = 0; i < 3; ++i) {
        s.RowY[kRowElapsed + i] = static_cast<int16_t>(y + 16 * i);
        DrawRowBitmap(s, y + 16 * i, timeBitmaps[i]);
    }
    top += 80;
    y = DrawBox(s, top, 60, Message(kMsgRunStatusFeeds));
    s.RowY[kRowFeedXY] = static_cast<int16_t>(y);
    s.RowY[kRowFeedZ] = static_cast<int16_t>(y + 16);
    DrawRowLabel(s, y, "xy");
    DrawRowLabel(s, y + 16, "z");
    top += 64;
    y = DrawBox(s, top, 44, Message(kMsgRunStatusSpindle));
    s.RowY[kRowSpindle] = static_cast<int16_t>(y);
    DrawRowBitmap(s, y, "Werkzeug");
    SetDrawColour(kHintColour);
    DrawLabelText(p.X1 + 12, top + 48 + 16, Message(kMsgRunStatusCancelHint));

    DrawRunStatusValue(s, kRowCopy, FormatInteger(s.CopyNumber, 0));
    DrawRunStatusValue(s, kRowPlunges, FormatInteger(s.Plunges, 0));
    DrawRunStatusValue(s, kRowPercent, "0");
    DrawRunStatusValue(s, kRowDone, Whole(s.DoneLength));
    DrawRunStatusValue(s, kRowTotal, Whole(s.TotalLength));
    for (RunStatusRow row : {kRowElapsed, kRowRemaining, kRowNeeded}) DrawRunStatusValue(s, row, "0");
    DrawRunStatusValue(s, kRowFeedXY, Feed(s.FeedXY));
    DrawRunStatusValue(s, kRowFeedZ, Feed(s.FeedZ));
    DrawRunStatusValue(s, kRowSpindle, FormatNumber(8, 0, static_cast<float>(s.SpindleRpm)));

    s.ShownCopy = s.CopyNumber;
    s.ShownTotalCopies = s.CopyTotal;
    s.ShownPlunges = s.Plunges;
    s.ShownDone = s.DoneLength;
    s.ShownFeedXY = s.FeedXY;
    s.ShownFeedZ = s.FeedZ;
    s.ToolLifeCopy = s.ToolLife;
    // Total and speed count as not shown, so that the first update draws them when not 0.
    s.ShownTotal = 0;
    s.ShownRpm = 0;
    s.ShownPercent = 0;
    s.StartTick = GetTickCountMs();
    s.Slot = s.StartTick / 1000;
    s.Redraws = 0;
    s.CancelAnswer = false;
    // Without this wait, a button still held from starting the run could be taken by the first
    // update as a request to cancel.
    WaitMouseButtonsUp();
}

void UpdateRunStatusPanel(TRunStatus& s, bool force) {
    // Guards the divisions by TotalLength further down; the cancel test is skipped as well while
    // there is no length.
    if (!(s.TotalLength > 0)) return;
    TrackCursor();
    const TPopupPanel& p = s.Panel;
    const bool onPanel = CursorX >= p.X1 && CursorX <= p.X2 && CursorY >= p.Y1 && CursorY <= p.Y2;
    // Tested on every call, ahead of the redraw limit, so a click need not wait for the next slot.
    // Once the answer is yes, the question is not asked again.
    if (!s.CancelAnswer && ((MouseButtons == kMouseLeft && onPanel) || MouseButtons == kMouseRight)) {
        s.CancelAnswer = AskYesNoMessage(kMsgCancelCalculation);
        if (!s.CancelAnswer) ViewEvent = 0;
    }
    const uint32_t slot = GetTickCountMs() / kSlotMs;
    // A slot is the tick count divided by 2000, so calls at 4100 and 5900 share slot 2 and one at
    // 6000 opens slot 3.
    if (force || slot != s.Slot) {
        ++s.Redraws;
        s.Slot = slot;
    }
    if (!force && s.Redraws == 0) return;
    s.Redraws = 0;
    HideSoftwareCursor();

    if (s.CopyNumber != s.ShownCopy) {
        DrawRunStatusValue(s, kRowCopy, FormatInteger(s.CopyNumber, 0));
        s.ShownCopy = s.CopyNumber;
    }
    if (s.Plunges != s.ShownPlunges) {
        DrawRunStatusValue(s, kRowPlunges, FormatInteger(s.Plunges, 0));
        s.ShownPlunges = s.Plunges;
    }
    // Percent and total are checked only when the done length has moved; a new total alone waits
    // for that.
    if (s.DoneLength != s.ShownDone) {
        const int32_t percent = Percent(s);
        if (percent != s.ShownPercent) {
            DrawRunStatusValue(s, kRowPercent, FormatInteger(percent, 3));
            s.ShownPercent = static_cast<int16_t>(percent);
        }
        DrawRunStatusValue(s, kRowDone, Whole(s.DoneLength));
        s.ShownDone = s.DoneLength;
        if (s.TotalLength != s.ShownTotal) {
            DrawRunStatusValue(s, kRowTotal, Whole(s.TotalLength));
            s.ShownTotal = s.TotalLength;
        }
    }
    if (s.FeedXY != s.ShownFeedXY) {
        DrawRunStatusValue(s, kRowFeedXY, Feed(s.FeedXY));
        s.ShownFeedXY = s.FeedXY;
    }
    if (s.FeedZ != s.ShownFeedZ) {
        DrawRunStatusValue(s, kRowFeedZ, Feed(s.FeedZ));
        s.ShownFeedZ = s.FeedZ;
    }
    if (s.SpindleRpm != s.ShownRpm) {
        DrawRunStatusValue(s, kRowSpindle, FormatNumber(8, 0, static_cast<float>(s.SpindleRpm)));
        s.ShownRpm = s.SpindleRpm;
    }
    // Runs at every redraw even if no value changed, since the elapsed time moves on by itself.
    DrawTimes(s);
}

void CloseRunStatusPanel(TRunStatus& s) {
    SleepMs(kCloseDelayMs);
    ClosePanel(s.Panel);
}

}  // namespace zevo
