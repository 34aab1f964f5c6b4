/*
 * Lets the user edit the four values of a cone or ring body in a panel at the right screen edge,
 * then stores the record and the body's contour. One form class runs both bodies; a body table
 * gives it the texts, the field offsets and the functions for limits and for the dependent value.
 * Edits go straight into the caller's record, and the value that follows from the others is
 * recomputed after each field. Only when the form ends with OK are the projection section and then
 * the profile file written, the profile being built from the finished record.
 */
#include "projection/BodyDialogs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <string>

#include "core/ArcPoints.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "projection/ProjectionPathServices.h"
#include "projection/ProjectionRecordFiles.h"
#include "ui/CursorTracking.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kPanelWidth = 328;
constexpr int16_t kPanelTop = 49;
constexpr int16_t kPanelBottom = 239;
constexpr int16_t kPanelRows = 12;
// Counted in 16-pixel text rows from the top of the screen, not of the panel; the click-to-row
// conversion in Run uses the same count.
constexpr int16_t kFirstTextRow = 10;
constexpr int16_t kSeparatorY = 152;
constexpr int16_t kFieldOffset = 29;  // columns from the captions to the fields
// Relative to the panel top: 49 + 104 = 153, the first pixel below the separator at 152.
constexpr int16_t kValueAreaTop = 104;
constexpr uint16_t kGivenColour = 261;
constexpr uint16_t kDerivedColour = 260;
constexpr float kMostValue = 9999.999f;
// Short of 90 degrees so that the tangent in ConeHeightFromAngle stays finite.
constexpr float kMostAngle = 89.99f;
constexpr float kLeastArcRadius = 0.001f;
constexpr uint8_t kStateOk = 2;
constexpr uint8_t kStateCancel = 3;
constexpr uint8_t kExitEnd = 8;
constexpr uint8_t kF1 = 59;

float Degrees(float radians) { return radians * 180.0f / std::numbers::pi_v<float>; }
float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

// One body panel: its texts, picture and the four fields in the record.
struct TBodyPanel {
    int16_t TitleMessage;
    int16_t FirstCaption;
    const char* Picture;
    // The order is the row order on screen, and Limits and Derive test these same row numbers, so
    // reordering the offsets means changing both functions too.
    std::array<size_t, 4> Fields;  // offsets of the four values in the (packed) record
    // The row shown as derived when the panel opens; nothing is recomputed until a field has been
    // edited.
    int16_t DerivedRow;
    // The limits of row r as they are when the row is edited.
    void (*Limits)(const TProjectionRecord& record, int16_t row, float& minimum, float& maximum);
    // Derives the dependent value after row r was typed; gives the row now derived.
    int16_t (*Derive)(TProjectionRecord& record, int16_t row, int16_t derivedRow);
};

// Rows are top diameter, base diameter, flank angle, height. The base may not be typed smaller
// than the current top diameter, while angle and height may be negative.
void ConeLimits(const TProjectionRecord& record, int16_t row, float& minimum, float& maximum) {
    maximum = kMostValue;
    minimum = 0.0f;
    if (row == 1) minimum = record.BodyTopDiameter;
    if (row == 2) {
        minimum = -kMostAngle;
        maximum = kMostAngle;
    }
    if (row == 3) minimum = -kMostValue;
}

// Angle and height depend on each other, so the one typed last counts. A typed height gives the
// angle; a typed diameter or angle gives the height, so changing a diameter after typing a height
// recomputes that height from the angle.
int16_t ConeDerive(TProjectionRecord& record, int16_t row, int16_t) {
    if (row == 3) {
        record.BodyFlankAngle = ConeAngleFromHeight(record);
        return 2;
    }
    record.BodyHeight = ConeHeightFromAngle(record);
    return 3;
}

// Rows are offset, arc radius, arc height, arc width. The height is held within plus or minus the
// radius as it stands when the row is edited.
void RingLimits(const TProjectionRecord& record, int16_t row, float& minimum, float& maximum) {
    maximum = kMostValue;
    minimum = 0.0f;
    if (row == 1) minimum = kLeastArcRadius;
    if (row == 2) {
        minimum = -record.RingArcRadius;
        maximum = record.RingArcRadius;
    }
}

int16_t RingDerive(TProjectionRecord& record, int16_t row, int16_t derivedRow) {
    if (row == 2) {
        record.RingArcWidth = RingWidthFromHeight(record.RingArcRadius, record.RingArcHeight);
        return 3;
    }
    if (row == 3) {
        // The width edit leaves the height alone: its sign is the one it had.
        record.RingArcHeight = RingHeightFromWidth(record.RingArcRadius, record.RingArcWidth, record.RingArcHeight);
        return 2;
    }
    // Offset and radius edits derive nothing here, so the row marked as derived stays the one it
    // was.
    return derivedRow;
}

class TBodyForm {
public:
    // Keeps references to both arguments, so the record and the body table must outlive the form.
    TBodyForm(TProjectionRecord& record, const TBodyPanel& body) : record_(record), body_(body) {
        derived_ = body.DerivedRow;
        panel_.X1 = static_cast<int16_t>(ScreenWidth - kPanelWidth);
        panel_.X2 = ScreenWidth;
        panel_.Y1 = kPanelTop;
        panel_.Y2 = kPanelBottom;
        panel_.Rows = kPanelRows;
        // Text columns are 8 pixels wide: with the panel's left edge at 696 the captions start in
        // column 90 and the fields in column 119.
        captionColumn_ = static_cast<int16_t>(panel_.X1 / 8 + 3);
    }

    // Returns true for OK (its button or F1) and false for cancel (its button or the right mouse
    // button). Draw has to come before the loop, because the hit tests use the button rectangles
    // it passes to DrawDialogCaption.
    bool Run() {
        const uint8_t shapeBefore = CursorShape;
        OpenPanel(panel_);
        SwitchToArrowCursor();
        Draw();
        uint8_t state = 0;
        bool clickPending = false;
        while (state != kStateOk && state != kStateCancel) {
            // After a field was left by a mouse button, that press is still in the mouse state;
            // another track step could replace it before it is handled, so this pass skips it.
            if (!clickPending) RunDialogTrackStep();
            clickPending = false;
            if (MouseButtons == kMouseLeft) {
                if (IsCursorInRect(cancel_)) {
                    state = kStateCancel;
                } else if (IsCursorInRect(ok_)) {
                    state = kStateOk;
                } else if (CursorX >= panel_.X1 + 4 && CursorX <= panel_.X2 - 4 &&
                           CursorY >= panel_.Y1 + kValueAreaTop && CursorY <= panel_.Y2 - 4) {
                    // Pixel to row: y 200 gives 196 / 16 = 12, less 10 is row 2. The edges of the
                    // area overshoot, 153 giving -1 and 235 giving 4, and EditFields clamps them.
                    clickPending = EditFields(static_cast<int16_t>((CursorY - 4) / 16 - kFirstTextRow));
                }
            } else if (MouseButtons == kMouseRight) {
                state = kStateCancel;
            } else if (LastKeyExtended != 0 && LastKeyCode == kF1) {
                state = kStateOk;
            }
        }
        // The press that ended the form is waited out first, so that it does not also act on what
        // lies under the panel.
        WaitMouseButtonsUp();
        ClosePanel(panel_);
        CursorShape = shapeBefore;
        return state == kStateOk;
    }

private:
    // The record is packed: its floats are copied in and out.
    float FieldValue(int16_t row) const {
        float v = 0.0f;
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(&record_) + body_.Fields[static_cast<size_t>(row)], sizeof v);
        return v;
    }
    void SetFieldValue(int16_t row, float v) {
        std::memcpy(reinterpret_cast<uint8_t*>(&record_) + body_.Fields[static_cast<size_t>(row)], &v, sizeof v);
    }

    int16_t FieldColumn() const { return static_cast<int16_t>(captionColumn_ + kFieldOffset); }

    void DrawValues() const {
        HideSoftwareCursor();
        for (int16_t row = 0; row < 4; ++row)
            WriteTextAt(FieldColumn(), static_cast<int16_t>(kFirstTextRow + row),
                        FormatNumber(8, 3, FieldValue(row)),
                        row == derived_ ? kDerivedColour : kGivenColour, kColourBlack, false);
    }

    void Draw() {
        HideSoftwareCursor();
        DrawDialogCaption(panel_.X1, panel_.Y1, panel_.X2, panel_.Y2, GetMessageText(body_.TitleMessage, -39), ok_,
                          cancel_);
        DrawBitmapResource(panel_.X1 + 8, panel_.Y1 + 29, 125, 64, body_.Picture, platform::SRCCOPY);
        SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        DrawLine(panel_.X1 + 4, kSeparatorY, panel_.X2 - 4, kSeparatorY);
        for (int16_t row = 0; row < 4; ++row) {
            const auto line = static_cast<int16_t>(kFirstTextRow + row);
            WriteTextAt(captionColumn_, line,
                        MessageInCells(static_cast<int16_t>(body_.FirstCaption + row), captionColumn_, line,
                                       std::min<int>(20, kFieldOffset)),
                        kDerivedColour, kColourBlack, false);
        }
        DrawValues();
    }

    // The field editor from the row; true when it ended on a mouse button, which the panel
    // loop then handles.
    bool EditFields(int16_t row) {
        row = std::clamp<int16_t>(row, 0, 3);
        for (;;) {
            float value = FieldValue(row);
            float minimum = 0.0f, maximum = 0.0f;
            // Fetched anew for each edit, since the limits of one row can depend on a value just
            // typed in another.
            body_.Limits(record_, row, minimum, maximum);
            uint8_t exitCode = 0;
            EditFloatField(value, FieldColumn(), static_cast<int16_t>(kFirstTextRow + row), maximum, minimum, 3,
                           exitCode);
            // Stored whatever the exit code is, and before Derive, which reads the record rather
            // than the local value.
            SetFieldValue(row, value);
            derived_ = body_.Derive(record_, row, derived_);
            DrawValues();
            ReadMouseAfterField();
            if (MouseButtons != 0) return true;
            if (exitCode == kStateCancel || exitCode == kExitEnd) return false;
            // These codes move down and 4 and 7 move up, stopping at the last and first row
            // without wrapping; any other code edits the same row again.
            if (exitCode == kExitAccept || exitCode == 5 || exitCode == 6)
                row = std::min<int16_t>(static_cast<int16_t>(row + 1), 3);
            else if (exitCode == 4 || exitCode == 7)
                row = std::max<int16_t>(static_cast<int16_t>(row - 1), 0);
        }
    }

    TProjectionRecord& record_;
    const TBodyPanel& body_;
    int16_t derived_ = 3;
    TPopupPanel panel_;
    TScreenRect ok_, cancel_;
    int16_t captionColumn_ = 0;
};

// Replaces the projection path file with these records. If the file does not open, it returns with
// nothing written.
void WriteProfile(const std::vector<TVectorRecord>& records) {
    TFileVar f;
    AssignFileChecked(f, WorkFilePath(kProjectionPathFile));
    RewriteFileChecked(f, sizeof(TVectorRecord));
    if (!f.IsOpen()) return;
    // The buffer is sized to hold the whole list, and at least one record when the list is empty.
    TRecordWriter writer(f, static_cast<uint32_t>(std::max<size_t>(records.size(), 1)));
    for (const TVectorRecord& r : records) writer.Put(r);
    writer.Flush();
    CloseFileChecked(f);
}

}  // namespace

// Height is the tangent of the angle times half the diameter difference: top 20, base 60 and 45
// degrees give 1 * 40 / 2 = 20. A negative angle gives a negative height.
float ConeHeightFromAngle(const TProjectionRecord& record) {
    return std::tan(Radians(record.BodyFlankAngle)) * (record.BodyBaseDiameter - record.BodyTopDiameter) / 2.0f;
}

float ConeAngleFromHeight(const TProjectionRecord& record) {
    const float half = (record.BodyBaseDiameter - record.BodyTopDiameter) / 2.0f;
    // Equal diameters give a cylinder: no angle follows from the height.
    if (half == 0.0f) return record.BodyFlankAngle;
    return Degrees(std::atan(record.BodyHeight / half));
}

// Chord width of an arc of the given height: radius 10 and height 4 leave 6 to the centre, so the
// width is 2 * sqrt(100 - 36) = 16. The sign of the height does not matter, and the floor of 0
// keeps rounding from putting a negative number under the root.
float RingWidthFromHeight(float radius, float height) {
    const float rest = radius - std::fabs(height);
    return 2.0f * std::sqrt(std::max(radius * radius - rest * rest, 0.0f));
}

// Inverse of RingWidthFromHeight for arcs up to a half circle: radius 10 and width 16 give 10 -
// sqrt(100 - 64) = 4. A width beyond the diameter hits the floor under the root, giving a height
// of about the radius less 0.001. A width carries no sign, so it is taken from the previous
// height.
float RingHeightFromWidth(float radius, float width, float previousHeight) {
    const float h = radius - std::sqrt(std::max(radius * radius - width * width / 4.0f, 0.000001f));
    return previousHeight < 0.0f ? -h : h;
}

// Runs from the axis outwards with its lowest level at 0. Top 20, base 60, height 20 gives (0,
// 20), (10, 20), (30, 0); height -20 gives (0, 0), (10, 0), (30, 20).
std::vector<TVectorRecord> ConeProfile(const TProjectionRecord& record) {
    const float h = record.BodyHeight;
    const float top = std::max(h, 0.0f);
    std::vector<TVectorRecord> r{{op::ContourStart, 0.0f, top, 0.0f}};
    // With a top diameter of 0 this point would coincide with the contour start, so a pointed cone
    // goes straight to the base.
    if (record.BodyTopDiameter > 0.0f) r.push_back({op::Point, record.BodyTopDiameter / 2.0f, top, 0.0f});
    r.push_back({op::Point, record.BodyBaseDiameter / 2.0f, h > 0.0f ? 0.0f : std::fabs(h), 0.0f});
    return r;
}

// A straight line from the axis to the near edge of the ring at level 0, then the arc across its
// width. Offset 50 and width 16 start the arc at 42.
std::vector<TVectorRecord> RingProfile(const TProjectionRecord& record) {
    const float w = record.RingArcWidth, r = record.RingArcRadius, h = record.RingArcHeight;
    const float startX = record.RingOffset - w / 2.0f;
    std::vector<TVectorRecord> out{{op::ContourStart, 0.0f, 0.0f, 0.0f}, {op::Point, startX, 0.0f, 0.0f}};
    // Half the opening angle of the arc. At a height equal to the radius the divisor would be 0;
    // the floor makes the angle practically 90 degrees instead.
    const float t = std::atan((w / 2.0f) / std::max(r - std::fabs(h), 0.00001f));
    const float halfPi = std::numbers::pi_v<float> / 2.0f;
    // Radius 10, height 4, width 16: half angle 53.13, start -143.13 and sweep 106.26 degrees. For
    // height -4 both change sign, which mirrors the arc to the other side.
    const float start = h >= 0.0f ? -t - halfPi : t + halfPi;
    const float sweep = h >= 0.0f ? 2.0f * t : -2.0f * t;
    std::vector<TVectorRecord> arc(kArcPointCapacity);
    int16_t count = 0;
    ArcToPoints(arc.data(), count, startX, 0.0f, 0.0f, r, r, start, sweep);
    // The clamp keeps the copied range inside the buffer whatever count comes back.
    out.insert(out.end(), arc.begin(), arc.begin() + std::clamp<int16_t>(count, 0, kArcPointCapacity));
    return out;
}

bool EditConeBody(TProjectionRecord& record) {
    const TBodyPanel body{1819,
                          1820,
                          "KegelStBild",
                          {offsetof(TProjectionRecord, BodyTopDiameter), offsetof(TProjectionRecord, BodyBaseDiameter),
                           offsetof(TProjectionRecord, BodyFlankAngle), offsetof(TProjectionRecord, BodyHeight)},
                          3,
                          ConeLimits,
                          ConeDerive};
    TBodyForm form(record, body);
    if (!form.Run()) return false;
    WriteParamSection(kProjectionSection, &record, sizeof record);
    WriteProfile(ConeProfile(record));
    return true;
}

// Same sequence as EditConeBody; the arc width starts as the derived row, and false means that
// neither the section nor the profile was written.
bool EditTorusBody(TProjectionRecord& record) {
    const TBodyPanel body{1824,
                          1825,
                          "TorusBild",
                          {offsetof(TProjectionRecord, RingOffset), offsetof(TProjectionRecord, RingArcRadius),
                           offsetof(TProjectionRecord, RingArcHeight), offsetof(TProjectionRecord, RingArcWidth)},
                          3,
                          RingLimits,
                          RingDerive};
    TBodyForm form(record, body);
    if (!form.Run()) return false;
    WriteParamSection(kProjectionSection, &record, sizeof record);
    WriteProfile(RingProfile(record));
    return true;
}

}  // namespace zevo
