/*
 * Runs a panel in which two of a segment's radius, height and chord width are typed and the third
 * is worked out. EditCircularSegment copies the caller's values into a TSegmentForm, moves the
 * sign of the height into the yes/no answer, and goes from row to row until a field, a button or
 * the mouse ends the loop. After a mode choice or a typed measure, RecomputeCircularSegment brings
 * the three values back into agreement and the form repaints them. The caller's variables are
 * written only on OK, when the height gets its sign back.
 */
#include "projection/CircularSegmentDialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kMsgTitle = 252;
constexpr int16_t kMsgModeCaption = 2436;
constexpr int16_t kMsgRowCaptions[5] = {994, 995, 996, 997, 998};  // R, H, W, answer, extra
constexpr const char* kModeTexts[3] = {"   R + H", "   R + W", "   H + W"};
constexpr uint16_t kGivenColour = 261;
constexpr uint16_t kDerivedColour = 260;
constexpr int16_t kPanelWidth = 264;
constexpr int16_t kPanelTop = 49;
constexpr int16_t kFirstTextRow = 10;
constexpr int16_t kSeparatorY = 152;
constexpr int16_t kFieldOffset = 21;  // columns from the captions to the fields
constexpr float kMostValue = 9999.999f;
constexpr float kLeastGap = 0.0001f;  // R stays this much above H and W/2

// The numbering matters: a row added to kFirstTextRow is its screen line, a row less 1 indexes
// kMsgRowCaptions, and the loop moves by adding or subtracting 1.
enum Row : int16_t { kModeRow = 0, kRadiusRow, kHeightRow, kWidthRow, kAnswerRow, kExtraRow };

// Both values double as exit codes: the loop copies a field's exit code 3 or 8 straight into its
// state, so they must stay equal to what the fields return.
constexpr uint8_t kStateCancel = 3;
constexpr uint8_t kStateOk = 8;

// R = 5 and H = 2 give 2 sqrt (25 - 9) = 8. The max keeps a negative number from under the root,
// as a height above 2 R would put there.
float ChordWidth(float r, float h) { return 2.0f * std::sqrt(std::max(r * r - (r - h) * (r - h), 0.0f)); }

// The row the mode derives.
int16_t DerivedRow(uint8_t mode) { return mode == 1 ? kWidthRow : mode == 2 ? kHeightRow : kRadiusRow; }

// Segment.Height carries no sign here; Answer 'J' stands for a negative height. Ok and Cancel are
// handed to DrawDialogCaption in Draw, so Draw has to run before a click is tested against them.
struct TSegmentForm {
    TCircularSegment Segment;
    char Answer = 'N';
    float Extra = -1.0f;
    bool HasExtra = false;
    TPopupPanel Panel;
    TScreenRect Ok, Cancel;
    int16_t CaptionColumn = 0;
    int16_t FieldColumn() const { return static_cast<int16_t>(CaptionColumn + kFieldOffset); }
    int16_t LastRow() const { return HasExtra ? kExtraRow : kAnswerRow; }

    // Kept apart from Draw because the picture depends on the answer and is repainted alone when
    // that changes.
    void DrawLeftPicture() const {
        DrawBitmapResource(Panel.X1 + 8, Panel.Y1 + 29, 96, 64, Answer == 'J' ? "RadBildE" : "RadBildV",
                           platform::SRCCOPY);
    }

    void DrawValue(int16_t row, float value) const {
        // The colour follows the mode at the time of drawing, so a mode change needs all three
        // measures redrawn, not just the one with a new number.
        const uint16_t colour = row == DerivedRow(Segment.Mode) ? kDerivedColour : kGivenColour;
        WriteTextAt(FieldColumn(), static_cast<int16_t>(kFirstTextRow + row), FormatNumber(8, 3, value), colour,
                    kColourBlack, false);
    }

    void DrawValues() const {
        HideSoftwareCursor();
        WriteTextAt(FieldColumn(), kFirstTextRow, kModeTexts[Segment.Mode - 1], kGivenColour, kColourBlack, false);
        DrawValue(kRadiusRow, Segment.Radius);
        DrawValue(kHeightRow, Segment.Height);
        DrawValue(kWidthRow, Segment.Width);
        WriteTextAt(FieldColumn(), kFirstTextRow + kAnswerRow, YesNoText(Answer), kGivenColour, kColourBlack, false);
        if (HasExtra)
            WriteTextAt(FieldColumn(), kFirstTextRow + kExtraRow, FormatNumber(8, 3, Extra), kGivenColour,
                        kColourBlack, false);
    }

    void Draw() {
        HideSoftwareCursor();
        DrawDialogCaption(Panel.X1, Panel.Y1, Panel.X2, Panel.Y2, GetMessageText(kMsgTitle, -39), Ok, Cancel);
        DrawLeftPicture();
        DrawBitmapResource(Panel.X1 + 110, Panel.Y1 + 29, 96, 64, "RadBildVerz", platform::SRCCOPY);
        SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        DrawLine(Panel.X1 + 4, kSeparatorY, Panel.X2 - 4, kSeparatorY);
        const int room = std::min<int>(20, kFieldOffset);
        WriteTextAt(CaptionColumn, kFirstTextRow, MessageInCells(kMsgModeCaption, CaptionColumn, kFirstTextRow, room),
                    kDerivedColour, kColourBlack, false);
        for (int16_t row = kRadiusRow; row <= LastRow(); ++row) {
            const auto line = static_cast<int16_t>(kFirstTextRow + row);
            WriteTextAt(CaptionColumn, line, MessageInCells(kMsgRowCaptions[row - 1], CaptionColumn, line, room),
                        kDerivedColour, kColourBlack, false);
        }
        DrawValues();
    }

    // The row of a click on the field area, -1 for none.
    int16_t ClickedRow() const {
        if (CursorX < Panel.X1 + 4 || CursorX > Panel.X2 - 4) return -1;
        // Text rows are 16 pixels high and the click grid starts 4 pixels down: CursorY = 180
        // gives 176 / 16 - 10 = 1, the radius row.
        const int16_t row = static_cast<int16_t>((CursorY - 4) / 16 - kFirstTextRow);
        return row >= kModeRow && row <= LastRow() && CursorY >= 4 ? row : -1;
    }
};

}  // namespace

void RecomputeCircularSegment(TCircularSegment& s) {
    switch (s.Mode) {
        case 1:
            // A height typed above the radius raises the radius and is not cut itself: R = 5 with
            // H = 6 becomes R = 6.0001.
            s.Radius = std::max(s.Radius, s.Height + kLeastGap);
            s.Width = ChordWidth(s.Radius, s.Height);
            break;
        case 2:
            s.Radius = std::max(s.Radius, s.Width / 2.0f + kLeastGap);
            // The minus sign picks the smaller of the two segments over the chord, so H does not
            // exceed R: R = 5 and W = 8 give 5 - sqrt (25 - 16) = 2.
            s.Height = s.Radius - std::sqrt(std::max(s.Radius * s.Radius - s.Width * s.Width / 4.0f, 0.0f));
            break;
        default:
            // Solved from R^2 = (R - H)^2 + (W / 2)^2: H = 2 and W = 8 give (4 + 16) / 4 = 5. H
            // may exceed R here, as H = 4 and W = 2 give 2.125; a later change to mode 1 then
            // lifts R to just above H.
            if (s.Height > 0.0f) s.Radius = (s.Height * s.Height + s.Width * s.Width / 4.0f) / (2.0f * s.Height);
            break;
    }
}

bool EditCircularSegment(float& radius, float& height, float& extra) {
    TSegmentForm form;
    form.Answer = height < 0.0f ? 'J' : 'N';
    form.Segment.Radius = radius;
    // The formulas work on the magnitude, trimmed to stay below the radius: radius 5 with height
    // -7 starts as 4.9999 and answer yes.
    form.Segment.Height = std::min(std::fabs(height), radius - kLeastGap);
    form.Segment.Width = ChordWidth(radius, form.Segment.Height);
    form.Segment.Mode = 1;
    form.Extra = extra;
    form.HasExtra = extra >= 0.0f;

    const int16_t rows = form.HasExtra ? 14 : 13;
    TPopupPanel& p = form.Panel;
    p.X1 = static_cast<int16_t>(ScreenWidth - kPanelWidth);
    p.X2 = ScreenWidth;
    p.Y1 = kPanelTop;
    p.Y2 = static_cast<int16_t>(rows * 16 + 47);
    p.Rows = rows;
    form.CaptionColumn = static_cast<int16_t>(p.X1 / 8 + 3);
    const uint8_t shapeBefore = CursorShape;
    OpenPanel(p);
    SwitchToArrowCursor();
    form.Draw();

    TChoiceList modes;
    modes.Column = form.FieldColumn();
    modes.Row = kFirstTextRow;
    modes.Width = 8;
    for (int i = 0; i < 3; ++i) modes.Items[i] = kModeTexts[i];
    const TChoiceFieldItems answers{{{'J', YesNoText('J')}, {'N', YesNoText('N')}}};

    TCircularSegment& s = form.Segment;
    int16_t row = kModeRow;
    int16_t direction = 1;
    uint8_t state = 0;
    bool lastWasChoice = false;
    while (state != kStateCancel && state != kStateOk) {
        uint8_t exitCode = 0;
        const auto textRow = static_cast<int16_t>(kFirstTextRow + row);
        if (row == kModeRow) {
            modes.Selected = s.Mode;
            RunChoiceList(modes, !lastWasChoice);
            if (modes.ExitCode == kStateCancel) {
                state = kStateCancel;
                break;
            }
            // The list counts from 1 as Mode does. The clamp matters because DrawValues indexes
            // kModeTexts with Mode - 1.
            s.Mode = static_cast<uint8_t>(std::clamp<int16_t>(modes.Selected, 1, 3));
            RecomputeCircularSegment(s);
            form.DrawValues();
            lastWasChoice = true;
            // Goes to the first measure that is typed in this mode; in mode 3 the radius is
            // derived, so that is the height.
            row = s.Mode == 3 ? kHeightRow : kRadiusRow;
            direction = 1;
            continue;
        }
        lastWasChoice = false;
        if (row >= kRadiusRow && row <= kWidthRow && row == DerivedRow(s.Mode)) {
            // The derived value is not typed: pass over it in the direction of travel.
            row = static_cast<int16_t>(row + direction);
            // One extra step is enough, since just one row is derived and both its neighbours can
            // be entered.
            continue;
        }
        if (row == kAnswerRow) {
            const char before = form.Answer;
            EditChoiceField(form.Answer, answers, form.FieldColumn(), textRow, exitCode);
            if (form.Answer != before) form.DrawLeftPicture();
        } else if (row == kExtraRow) {
            EditFloatField(form.Extra, form.FieldColumn(), textRow, kMostValue, 0.0f, 3, exitCode);
        } else {
            // The field edits the segment's member in place, so the recomputation below already
            // sees the new number.
            float& value = row == kRadiusRow ? s.Radius : row == kHeightRow ? s.Height : s.Width;
            EditFloatField(value, form.FieldColumn(), textRow, kMostValue, 0.0f, 3, exitCode);
            RecomputeCircularSegment(s);
        }
        form.DrawValues();

        ReadMouseAfterField();
        if (MouseButtons == kMouseRight) {
            state = kStateCancel;
        } else if (MouseButtons == kMouseLeft && exitCode == kExitAccept) {
            if (IsCursorInRect(form.Ok)) {
                state = kStateOk;
            } else if (IsCursorInRect(form.Cancel)) {
                state = kStateCancel;
            } else if (const int16_t clicked = form.ClickedRow(); clicked >= 0) {
                // The direction is set for a click too, so that a click on the derived row moves
                // on the way the click pointed: in mode 1, clicking the width from the radius row
                // ends on the answer.
                direction = clicked >= row ? 1 : -1;
                row = clicked;
            }
        } else if (exitCode == kExitAccept || exitCode == 5 || exitCode == 6) {
            direction = 1;
            row = std::min<int16_t>(static_cast<int16_t>(row + 1), kAnswerRow);
        } else if (exitCode == 4 || exitCode == 7) {
            direction = -1;
            row = std::max<int16_t>(static_cast<int16_t>(row - 1), kModeRow);
        } else if (exitCode == kStateCancel || exitCode == kStateOk) {
            state = exitCode;
        }
    }
    // Waiting for the release keeps the click that ended the form from also acting on whatever
    // lies beneath the panel.
    WaitMouseButtonsUp();
    ClosePanel(p);
    CursorShape = shapeBefore;

    if (state != kStateOk) return false;
    radius = s.Radius;
    height = form.Answer == 'J' ? -s.Height : s.Height;
    // Without an extra row this hands back the negative value that came in, so the caller's marker
    // survives.
    extra = form.Extra;
    return true;
}

}  // namespace zevo
