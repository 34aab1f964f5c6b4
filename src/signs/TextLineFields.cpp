/*
 * Lets the operator change one line of the sign text through panels, menus and the pointer, and
 * hands the result to ApplyTextLineChange, which works for the single line or its block.
 * CurrentTextLine and CurrentTextLineNumber are the shared state: a dialog copies the line,
 * changes one field and applies the copy. The choices take their undo snapshot after the user has
 * picked something new, while the value panels and the move take it first, because they change
 * things as they run. Placing beside a contour differs: it writes temporary guide lines, changes
 * CurrentTextLine in memory and puts the guide lines back. The pointer and dialog steps run
 * through test seams.
 */
#include "signs/TextLineFields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "signs/LineSpacingDialog.h"
#include "signs/TextLineEditor.h"
#include "text/SignTextDrawing.h"
#include "text/TextLineBlocks.h"
#include "text/TextModeChoosers.h"
#include "text/WorkspaceMenus.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/CursorTracking.h"
#include "ui/Panels.h"
#include "ui/PointInput.h"
#include "ui/PointSnapping.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// Messages.
constexpr int16_t kMsgDirectionTitle = 1303;
constexpr int16_t kMsgDirectionPositive = 356;
constexpr int16_t kMsgDirectionNegative = 357;
constexpr int16_t kMsgAlignmentCaption = 245;
constexpr int16_t kMsgMoveTitle = 777;
constexpr int16_t kMsgMoveModes[4] = {664, 665, 666, 667};
constexpr int16_t kMsgMoveRelative = 79;
constexpr int16_t kMsgMoveAlongX = 80;
constexpr int16_t kMsgMoveAlongY = 81;
constexpr int16_t kMsgMoveAbsolute = 32;
constexpr int16_t kMsgOutsideView = 3140;
constexpr int16_t kMsgArcWidthTitle = 3209;
constexpr int16_t kMsgArcWidthMm = 3210;
constexpr int16_t kMsgArcWidthDegrees = 3211;
constexpr int16_t kMsgGuideDistance = 1038;
constexpr int16_t kMsgPickContour = 1168;
constexpr int16_t kMsgNoContour = 1854;
constexpr int16_t kMsgNoGuideRoom = 1137;
constexpr int16_t kMsgPickGuidePoint = 2336;

constexpr uint8_t kViewMode = 2;
constexpr uint8_t kLeftMouseButton = 2;
constexpr uint8_t kCancelled = 3;
constexpr double kPi = 3.14159265358979323846;
// Two coordinates no further apart than this count as lying on the same guide line, which absorbs
// float rounding in AlignmentAtGuidePoint.
constexpr float kOnGuide = 0.001f;
// A stored position at or below this value marks an unused place in the guide line table, so a
// real guide line must lie above it.
constexpr float kFreeGuide = -10000.0f;
constexpr int kGuidePlaces = 50;

// Move modes: the items of the mode menu give 7, 3, 1, 2.
constexpr int16_t kMoveModes[4] = {7, 3, 1, 2};

// The upper limit is applied last, so it wins if the limits should ever cross.
float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// The buffer holds any finite float at the three decimals used here: 39 digits, point, decimals,
// sign and end mark take 45 of the 48 characters.
std::string Fixed(float value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    return text;
}

// Shares its name with the step size function further down; the parameter list tells them apart,
// and the type of the seam selects this one.
void LineValueStep(TStepDialog& dialog) { RunStepDialogStep(dialog, true); }

int16_t ChooseMoveMode() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = static_cast<int16_t>(ScreenWidth - 200);
    menu.Y = 80;
    menu.Title = GetMessageText(kMsgMoveTitle, -12);
    static constexpr const char* kPictures[4] = {"ABSOLUT", "RELATIV", "SCHIEBEN", "SCHIEBEY"};
    for (int i = 0; i < 4; ++i) {
        menu.Items[i] = GetMessageText(kMsgMoveModes[i], 12);
        menu.ItemPictures[i] = kPictures[i];
    }
    RunChoiceMenu(menu);
    // The choice is 1-based: item 2 gives kMoveModes[1], which is mode 3. Any other result becomes
    // 0, which MoveTextLine takes as cancelled.
    return menu.Choice >= 1 && menu.Choice <= 4 ? kMoveModes[menu.Choice - 1] : 0;
}

// The pointer loop of a move: the target follows the cursor (snapped to the guide lines)
// with the block frame in XOR and the offset in the status value box; numbers may be typed
// meanwhile. Ends on any button, which it gives back.
uint8_t TrackLineMove(int16_t mode, std::string& typed, float& x, float& y) {
    // Offsets are measured from the line as it is current on entry; MoveTextLine makes the first
    // line of the block current before it calls this.
    const float startX = CurrentTextLine.X, startY = CurrentTextLine.Y;
    float shownX = 0, shownY = 0;
    // A button still held from the menu would end the loop after its first pass, so it has to be
    // released first.
    WaitMouseButtonsUp();
    ClearKeyQueue();
    do {
        EditStatusLineText(typed);
        TVectorRecord p{0, CursorWorldPos.X, CursorWorldPos.Y, 0};
        SnapPointToGuideLines(p);
        // Mode 2 holds X at the start and mode 1 holds Y, so the frame slides along one axis while
        // the cursor is free to leave it.
        const float tx = (mode == 2) ? startX : +p.X;  // the record is packed: no reference to its fields
        const float ty = (mode == 1) ? startY : +p.Y;
        // The frame is redrawn only when the offset changes. Drawing it in XOR at the old offset
        // removes it and drawing it at the new one shows it, so the calls must stay paired. The
        // first call removes the frame at offset 0, which must therefore be on screen at entry.
        if (tx - startX != shownX || ty - startY != shownY) {
            DrawBlockFrameShifted(shownX, shownY);
            shownX = tx - startX;
            shownY = ty - startY;
            DrawBlockFrameShifted(shownX, shownY);
            std::string text;
            if (mode == 1) text = "dX=" + Fixed(shownX, 3);
            else if (mode == 2) text = "dY=" + Fixed(shownY, 3);
            else if (mode == 3) text = "dX=" + Fixed(shownX, 3) + " dY=" + Fixed(shownY, 3);
            else text = "X=" + Fixed(tx, 3) + " Y=" + Fixed(ty, 3);
            ShowStatusValue(mode == 7 ? "PosAbs" : "PosRel", text);
        }
        // The caller gets the snapped cursor point without the axis lock; MoveTarget applies the
        // mode again when it works out the end point.
        x = p.X;
        y = p.Y;
    } while (MouseButtons == 0);
    // Removes the last frame, so the caller has to show the block again after the move.
    DrawBlockFrameShifted(shownX, shownY);
    const uint8_t button = MouseButtons;
    // The click that ends the move is the move's alone: taken up to its release here, it
    // does not reach the typing after the move, which took it as a click of its own and
    // picked the line just placed for a relative move.
    WaitMouseButtonsUp();
    return button;
}

// ---- PlaceTextAtContour ------------------------------------------------------------------------

// The 2D bounds of the contour nearest to a clicked point (current layer); false when none.
bool PickContourBounds(TWorldRect& bounds) {
    TVectorRecord2D point{};
    InputPoint(GetMessageText(kMsgPickContour, -39), point);
    // An Op of 0 means that no point was given. Nothing has been written yet, so there is nothing
    // to clear.
    if (point.Op == 0) return false;
    const std::string active = WorkFilePath(kActiveObjectsFile);
    uint8_t kind = 0;
    // The contour is copied to the active objects file only to measure it. An empty file
    // afterwards means that no contour was found, and bounds then keeps its old content.
    TakeContourToFile(CurrentLayerFileName(), active, point, kTakeBySegment, kind, 0.0f);
    bool found = GetRecordCount(active) > 0;
    if (found) {
        TExtentsPair2D pair{};
        GetFileBounds2D(active, pair);
        bounds.X1 = pair.Min.X;
        bounds.Y1 = pair.Min.Y;
        bounds.X2 = pair.Max.X;
        bounds.Y2 = pair.Max.Y;
    }
    // Runs whether or not a contour was found, so that the measured copy does not stay behind as
    // the active objects.
    ClearActiveObjects();
    return found;
}

bool AskGuideDistance(float& d) {
    uint8_t exit = 0;
    // The value is edited in place, so d may have changed even when the result is false; the
    // caller passes a local copy and stores it only on true.
    InputValueStepped(GetMessageText(kMsgGuideDistance, -39), 2, d, 0, 9999, 0.5f, exit);
    return exit != kCancelled;
}

bool PickGuidePoint(float& x, float& y) {
    TVectorRecord2D point{};
    InputPoint(GetMessageText(kMsgPickGuidePoint, -39), point);
    if (point.Op == 0) return false;
    TVectorRecord p{0, point.X, point.Y, 0};
    // The point goes through the guide line snap before it is returned; PlaceTextAtContour
    // switches GuideLineSnapOn on for this.
    SnapPointToGuideLines(p);
    x = p.X;
    y = p.Y;
    return true;
}

// Puts c into the first free place of the first 50 positions; false when all are taken.
bool AddGuide(float (&positions)[kGuideLineCount], float c) {
    // Only the first kGuidePlaces entries are searched, even if the array has more.
    for (int i = 0; i < kGuidePlaces; ++i)
        if (positions[i] <= kFreeGuide) {
            positions[i] = c;
            return true;
        }
    return false;
}

}  // namespace

TestSeam<void(TStepDialog& dialog)> LineValueStepTestSeam{LineValueStep};
TestSeam<int16_t()> ChooseMoveModeTestSeam{ChooseMoveMode};
TestSeam<uint8_t(int16_t mode, std::string& typed, float& x, float& y)> TrackLineMoveTestSeam{TrackLineMove};
TestSeam<bool(float& distance)> AskGuideDistanceTestSeam{AskGuideDistance};
TestSeam<bool(TWorldRect& bounds)> PickContourBoundsTestSeam{PickContourBounds};
TestSeam<bool(float& x, float& y)> PickGuidePointTestSeam{PickGuidePoint};

// ---- Value panels ----------------------------------------------------------------------------

float TextFieldFittingFactor(const TTextLine& line) {
    // Measures a copy at factor 100 and reads the factor back from that copy, so the caller's line
    // keeps its own. The sign is dropped and the result capped at 100.
    TTextLine probe = line;
    probe.WidthFactor = 100;
    float height = 0, width = 0;
    MeasureTextLineTestSeam(SignParams, probe, height, width);
    return std::min(std::fabs(probe.WidthFactor), 100.0f);
}

// Codes 10 and 18 edit the same width factor, and 11 and 19 the same width; they differ in the
// line kind that EditLineValue sets first. For an unknown code limits stays untouched.
bool LineValueLimits(int16_t code, const TTextLine& line, TLineValueLimits& limits) {
    switch (code) {
        case 10: limits = {-100, 100, 6}; return true;
        case 11: limits = {-9999.999f, 9999.999f, 7}; return true;
        case 12: limits = {0, 100, 9}; return true;
        case 14: limits = {-9999.999f, 9999.999f, 11}; return true;
        case 15: limits = {0.005f, 9999.99f, 5}; return true;
        case 16: limits = {-50, 50, 8}; return true;
        case 17: limits = {-359.999f, 359.999f, 12}; return true;
        // The range depends on the text: if the line fits its width at factor 80, the panel runs
        // from -80 to 80. The line must already have the kind set for this panel when it is
        // measured.
        case 18: {
            const float f = TextFieldFittingFactor(line);
            limits = {-f, f, 6};
            return true;
        }
        case 19: limits = {-9999.999f, 9999.999f, 7}; return true;
        case 20: limits = {-360, 360, 7}; return true;
        default: return false;
    }
}

float LineValueStep(int16_t code, float v) {
    // The sign is dropped so that negative values step like positive ones.
    v = std::fabs(v);
    switch (code) {
        case 10:
        case 18: return v > 2 ? 0.1f : 0.05f;
        case 11:
        case 19:
        case 20: return v > 100 ? 5.0f : (v > 10 ? 1.0f : 0.2f);
        case 12: return v > 5 ? 0.1f : 0.05f;
        case 14: return v > 50 ? 1.0f : 0.5f;
        // Steps get finer as the height shrinks: 12 gives 0.5, 3 gives 0.1, 0.3 gives 0.01 and
        // 0.04 gives 0.005. The comparisons are strict, so exactly 10 still steps by 0.1.
        case 15: return v > 10 ? 0.5f : (v > 0.5f ? 0.1f : (v > 0.05f ? 0.01f : 0.005f));
        default: return 1.0f;
    }
}

float LineValueOf(int16_t code, const TTextLine& line) {
    switch (code) {
        case 10:
        case 18: return line.WidthFactor;
        case 11:
        case 19: return line.Width;
        case 12: return line.Spacing;
        case 14: return line.ArcRadius;
        case 15: return line.Height;
        case 16: return line.Slant;
        case 17: return line.Rotation;
        case 20:
            // Arc length to angle: a width of 157.08 on a radius of 100 or -100 shows as 90
            // degrees. A radius of 0 has no angle and gives 0 instead of a division by zero.
            return line.ArcRadius == 0 ? 0.0f
                                       : static_cast<float>(line.Width / std::fabs(line.ArcRadius) * 180.0 / kPi);
        default: return 0;
    }
}

void StoreLineValue(int16_t code, TTextLine& line, float value) {
    switch (code) {
        case 10:
        case 18: line.WidthFactor = value; break;
        case 11:
        case 19: line.Width = value; break;
        case 12: line.Spacing = value; break;
        case 14: line.ArcRadius = value; break;
        case 15: line.Height = value; break;
        case 16: line.Slant = value; break;
        case 17: line.Rotation = value; break;
        // The inverse of LineValueOf: 90 degrees on a radius of 100 stores a width of about
        // 157.08. The sign of the radius is dropped, but a negative angle gives a negative width.
        // With a radius of 0 the width becomes 0.
        case 20: line.Width = static_cast<float>(std::fabs(line.ArcRadius) * value * kPi / 180.0); break;
        default: break;
    }
}

void EditLineValue(int16_t code) {
    const int16_t n = CurrentTextLineNumber;
    TTextLine work = CurrentTextLine;
    // Taken before the kind changes, so that a cancel brings back the old kind along with the old
    // value.
    TakeUndoSnapshot(kUndoSignTexts);
    uint8_t kind = 0;
    // The panel decides the kind: 10 makes it 'V', 11 and 20 make it 'B', 18 and 19 make it 'T'.
    // The other codes leave the kind as it is.
    if (code == 10 || code == 20) kind = code == 10 ? 'V' : 'B';
    if (code == 11) kind = 'B';
    if (code == 18 || code == 19) kind = 'T';
    if (kind != 0) {
        // The kind is applied before the limits are asked for, because the range of code 18 comes
        // from measuring the line. The copy is then taken anew, so that it includes whatever
        // applying the kind did to the line.
        work.Kind = kind;
        ApplyTextLineChange(n, work, field::Kind);
        work = CurrentTextLine;
    }
    TLineValueLimits limits;
    if (!LineValueLimits(code, work, limits)) return;
    // The name of the panel is the menu caption up to its first colon, followed by the unit for
    // widths in mm and for the angle.
    std::string caption = MenuItemCaptionHook(limits.Item);
    const size_t colon = caption.find(':');
    if (colon != std::string::npos) caption.resize(colon);
    if (code == 11 || code == 19) caption += "[mm]";
    if (code == 20) caption += "[\xB0]";

    TStepDialog dialog;
    // A stored value outside the range is limited here, so the panel opens with a value that it
    // can step.
    dialog.Value = Clamp(LineValueOf(code, work), limits.Minimum, limits.Maximum);
    dialog.Minimum = limits.Minimum;
    dialog.Maximum = limits.Maximum;
    dialog.Decimals = 2;
    dialog.Step = LineValueStep(code, dialog.Value);
    ErasePositionMark();
    WaitMouseButtonsUp();
    ClearKeyQueue();
    OpenStepDialogCaption(static_cast<int16_t>(ScreenWidth / 8), static_cast<int16_t>(limits.Item + 1), caption,
                          dialog);
    do {
        const float before = dialog.Value;
        // The step size is worked out again on each pass, because it depends on the value just
        // reached.
        dialog.Step = LineValueStep(code, dialog.Value);
        LineValueStepTestSeam(dialog);
        dialog.Value = Clamp(dialog.Value, limits.Minimum, limits.Maximum);
        // A change is applied while the panel is still open. A value that arrives together with
        // the closing result is left to the code after the loop.
        if (dialog.Result == 0 && dialog.Value != before) {
            StoreLineValue(code, work, dialog.Value);
            ApplyTextLineChange(n, work, code);
            // Applying a field can leave the line at another position, so the mark follows
            // CurrentTextLine, and the working copy is taken from it again before the next step.
            MovePositionMark(CurrentTextLine.X, CurrentTextLine.Y);
            work = CurrentTextLine;
            // For code 18 the panel takes back the factor that the line really has after the
            // change, so the next step starts from there.
            if (code == 18) dialog.Value = LineValueOf(code, CurrentTextLine);
        }
    } while (dialog.Result == 0);
    ClosePanel(dialog.Panel);
    if (dialog.Result == kCancelled) {
        // The snapshot restores the stored sign text; the header and the current line in memory
        // must then be read again, or they would still hold the cancelled values.
        UndoRedo(0);
        LoadSignParams();
        ReadTextLineFromFile(n, CurrentTextLine);
        RedrawView(WorkFilePath(kScratchFile), kViewMode);
        // Both shown flags are cleared after the full redraw, so that ShowTextBlock starts as if
        // no mark or frame were on screen.
        PositionMarkShown = 0;
        TextBlockBounds.Shown = 0;
        ShowTextBlock(n);
        return;
    }
    // A typed value: limited to the panel's range before it is stored.
    StoreLineValue(code, work, Clamp(dialog.Value, limits.Minimum, limits.Maximum));
    // Applied once more even if the last step already did so, because a typed value can close the
    // panel without having been applied in the loop.
    ApplyTextLineChange(n, work, code);
    RedrawCurrentTextLine(GetPenColour(static_cast<int16_t>(CurrentTextLine.Layer)));
}

// ---- Choices ------------------------------------------------------------------------------------

void ChooseLineFont() {
    const std::string name = ChooseFontHook(CurrentTextLine.FontFile.str());
    // An empty name means no choice. Returning here, as for the font already set, avoids an undo
    // step that changes nothing.
    if (name.empty() || name == CurrentTextLine.FontFile.str()) return;
    TakeUndoSnapshot(kUndoSignTexts);
    TTextLine changed = CurrentTextLine;
    changed.FontFile = name.substr(0, 12);
    ApplyTextLineChange(CurrentTextLineNumber, changed, field::Font);
}

void ChooseLineCase(const std::string& caption) {
    // The chooser works on a local value, and only a difference from the line counts as a choice;
    // a cancel that leaves it alone needs no handling of its own.
    uint8_t mode = CurrentTextLine.Case;
    ChooseTextBooleanMode(2, caption, mode);
    if (mode == CurrentTextLine.Case) return;
    TakeUndoSnapshot(kUndoSignTexts);
    TTextLine changed = CurrentTextLine;
    changed.Case = mode;
    ApplyTextLineChange(CurrentTextLineNumber, changed, field::Case);
}

void ChooseLineAlignment() {
    // Same pattern as the case: a local value, a comparison, then the snapshot and the change.
    uint8_t alignment = CurrentTextLine.Alignment;
    ShowTextLinePanel(GetMessageText(kMsgAlignmentCaption, 8), alignment);
    if (alignment == CurrentTextLine.Alignment) return;
    TakeUndoSnapshot(kUndoSignTexts);
    TTextLine changed = CurrentTextLine;
    changed.Alignment = alignment;
    ApplyTextLineChange(CurrentTextLineNumber, changed, field::Alignment);
}

void ChooseLineDirection() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgDirectionTitle, -39);
    menu.Items[0] = GetMessageText(kMsgDirectionPositive, 8);
    menu.Items[1] = GetMessageText(kMsgDirectionNegative, 8);
    // The pictures show curved text when the line has a radius and straight text otherwise; the
    // stored value is the same for both.
    const bool arc = CurrentTextLine.ArcRadius != 0;
    menu.ItemPictures[0] = arc ? "TextKAPos" : "TestGK";
    menu.ItemPictures[1] = arc ? "TextKANeg" : "TestGKNeg";
    RunChoiceMenu(menu);
    uint8_t direction = CurrentTextLine.Direction;
    // Any result other than 1 or 2 leaves the direction as it was, and the comparison below then
    // ends the method.
    if (menu.Choice == 1) direction = 'P';
    if (menu.Choice == 2) direction = 'N';
    if (direction == CurrentTextLine.Direction) return;
    TakeUndoSnapshot(kUndoSignTexts);
    TTextLine changed = CurrentTextLine;
    changed.Direction = direction;
    ApplyTextLineChange(CurrentTextLineNumber, changed, field::Direction);
}

void EditLineSpacing() {
    float spacing = CurrentTextLine.LineSpacing;
    // The dialog works with a local height; only the spacing is taken back into the line.
    float height = CurrentTextLine.Height;
    EditLineSpacingDialog(spacing, height);
    if (spacing == CurrentTextLine.LineSpacing) return;
    TakeUndoSnapshot(kUndoSignTexts);
    TTextLine changed = CurrentTextLine;
    changed.LineSpacing = spacing;
    ApplyTextLineChange(CurrentTextLineNumber, changed, field::LineSpacing);
}

void ChooseArcWidthUnit() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + 112);
    menu.Title = GetMessageText(kMsgArcWidthTitle, -8);
    menu.Items[0] = GetMessageText(kMsgArcWidthMm, -20);
    menu.Items[1] = GetMessageText(kMsgArcWidthDegrees, -20);
    menu.ItemPictures[0] = "_TEXTBINMM";
    menu.ItemPictures[1] = "_TEXTBINGRAD";
    RunChoiceMenu(menu);
    // Both panels change the same width; 20 only converts it to and from an angle through the
    // radius. Any other choice opens neither.
    if (menu.Choice == 1) EditLineValue(11);
    if (menu.Choice == 2) EditLineValue(20);
}

// ---- Moving ------------------------------------------------------------------------------------

bool MoveTarget(int16_t mode, const std::string& typed, float startX, float startY, float cursorX, float cursorY,
                float& x, float& y) {
    TypedPoints points{};
    uint8_t count = 0;
    ParseTypedPoints(typed, points, 0, count);
    // The start point is the default, so an axis that the mode locks and a rejected input both
    // leave the coordinate where it was.
    x = startX;
    y = startY;
    // Without typed numbers the cursor decides: mode 1 takes only its X, mode 2 only its Y, and
    // the other modes take both.
    if (count == 0) {
        if (mode != 2) x = cursorX;
        if (mode != 1) y = cursorY;
        return true;
    }
    if (mode == 1 && count == 1) {
        x = startX + points[0].X;
        return true;
    }
    if (mode == 2 && count == 1) {
        // A single typed number arrives in the X of the first point whatever the axis. In mode 2
        // with a start Y of 50, typing 20 gives a Y of 70.
        y = startY + points[0].X;
        return true;
    }
    // The numbers 10 and 5 typed at a start of (100, 50) end at (110, 55) in mode 3, but at (10,
    // 5) in mode 7, which ignores the start.
    if (mode == 3 && count == 2) {
        x = startX + points[0].X;
        y = startY + points[0].Y;
        return true;
    }
    if (mode == 7 && count == 2) {
        x = points[0].X;
        y = points[0].Y;
        return true;
    }
    return false;
}

void MoveTextLine(int16_t mode) {
    if (mode == 0) mode = ChooseMoveModeTestSeam();
    if (mode == 0) return;
    const int16_t prompt = mode == 1 ? kMsgMoveAlongX : mode == 2 ? kMsgMoveAlongY : mode == 3 ? kMsgMoveRelative
                                                                                             : kMsgMoveAbsolute;
    ShowStatusText(ReadMessageRaw(static_cast<uint16_t>(prompt)));
    if (mode == 7) BeepKind(0);
    // Taken before the pointer loop, so a move that ends without a new position has its snapshot
    // as well.
    TakeUndoSnapshot(kUndoSignTexts);
    ErasePositionMark();
    const int16_t current = CurrentTextLineNumber;
    int16_t first = current, last = current;
    FindTextBlock(current, TextGroupMode != 0, first, last);
    // The first line of the block becomes the current one for the length of the move, because the
    // tracking measures its offsets from CurrentTextLine.
    CurrentTextLineNumber = first;
    ReadTextLineFromFile(first, CurrentTextLine);
    const float startX = CurrentTextLine.X, startY = CurrentTextLine.Y;
    std::string typed;
    float cx = startX, cy = startY;
    const uint8_t button = TrackLineMoveTestSeam(mode, typed, cx, cy);
    TTextLine moved = CurrentTextLine;
    // Only the left button accepts the target. After any other button, or typed numbers that do
    // not fit the mode, moved still holds the start position.
    if (button == kLeftMouseButton) {
        float x = startX, y = startY;
        if (MoveTarget(mode, typed, startX, startY, cx, cy, x, y)) {
            // A target outside the view only brings a warning; the line is moved there all the
            // same.
            if (x < ViewMinX || x > ViewMaxX || y < ViewMinY || y > ViewMaxY)
                ShowWarning(GetMessageText(kMsgOutsideView, -39));
            moved.X = x;
            moved.Y = y;
        }
    }
    ClearStatusLine();
    ApplyTextLineChange(first, moved, field::Position);
    // The line that was current before is read from the file again, since its position may have
    // changed along with the block.
    CurrentTextLineNumber = current;
    ReadTextLineFromFile(current, CurrentTextLine);
    ShowTextBlock(current);
    MovePositionMark(CurrentTextLine.X, CurrentTextLine.Y);
}

// ---- Placing beside a contour -----------------------------------------------------------------

uint8_t AlignmentAtGuidePoint(float x, float y, float minX, float minY, float maxX, float maxY, float d) {
    // For bounds from (0, 0) to (100, 50) and a distance of 5, the guide lines lie at X -5, 50,
    // 105 and Y 55, 25, -5. The point (105, 25) gives column 2 and row 1, so 140; the point (-5,
    // 55) gives column 0 and row 0, so 82. A point on none of the lines falls to column 2 and row
    // 0.
    const auto on = [](float a, float b) { return std::fabs(a - b) <= kOnGuide; };
    // Column: 0 right-aligned (on the left guide), 1 centred, 2 left-aligned.
    const int column = on(x, minX - d) ? 0 : on(x, (minX + maxX) / 2) ? 1 : 2;
    // Row: 0 bottom, 1 middle, 2 top.
    const int row = on(y, (minY + maxY) / 2) ? 1 : on(y, minY - d) ? 2 : 0;
    static constexpr uint8_t kTable[3][3] = {{82, 90, 76}, {146, 154, 140}, {210, 218, 204}};
    return kTable[row][column];
}

void PlaceTextAtContour() {
    float d = SignParams.LayoutDistance;
    if (!AskGuideDistanceTestSeam(d)) return;
    SignParams.LayoutDistance = d;
    TWorldRect b{};
    if (!PickContourBoundsTestSeam(b)) {
        ShowErrorMessage(kMsgNoContour);
        return;
    }
    // The guide lines as stored are kept apart from the copy that takes the six new ones, because
    // the whole section is written back at the end.
    TGuideLines saved{};
    ReadParamSection(kGuideLineSection, &saved, sizeof saved);
    TGuideLines guides = saved;
    guides.Byte440 = 1;
    guides.Byte441 = 1;
    // For bounds from X 10 to 110 and a distance of 5 the vertical lines lie at 5, 60 and 115. The
    // horizontal ones follow the same scheme from the upper side down.
    const float vertical[3] = {b.X1 - d, (b.X1 + b.X2) / 2, b.X2 + d};
    const float horizontal[3] = {b.Y2 + d, (b.Y1 + b.Y2) / 2, b.Y1 - d};
    bool room = true;
    // AddGuide stands before the && so that it still runs for the remaining lines after one has
    // found no place.
    for (float c : vertical) room = AddGuide(guides.Positions0, c) && room;
    for (float c : horizontal) room = AddGuide(guides.Positions220, c) && room;
    for (float c : vertical) DrawGuideLine(true, platform::R2_COPYPEN, 1, c);
    for (float c : horizontal) DrawGuideLine(false, platform::R2_COPYPEN, 1, c);
    if (!room) {
        ShowErrorMessage(kMsgNoGuideRoom);
    } else {
        WriteParamSection(kGuideLineSection, &guides, sizeof guides);
        // The user's snap setting is kept and put back after the pick, whether or not a point was
        // chosen.
        const uint8_t snap = GuideLineSnapOn;
        GuideLineSnapOn = 1;
        float x = 0, y = 0;
        if (PickGuidePointTestSeam(x, y)) {
            TTextLine changed = CurrentTextLine;
            changed.X = x;
            changed.Y = y;
            if (changed.ArcRadius == 0) changed.Alignment = AlignmentAtGuidePoint(x, y, b.X1, b.Y1, b.X2, b.Y2, d);
            // Only the line in memory changes here; this method does not write it to the sign text
            // itself.
            CurrentTextLine = changed;
        }
        GuideLineSnapOn = snap;
        // Writes the header, which carries the distance entered above.
        PutSignParams(SignParams, 0);
    }
    // The six lines go again, and the guide lines as they were come back on every path.
    for (float c : vertical) DrawGuideLine(true, platform::R2_COPYPEN, PlateColour, c);
    for (float c : horizontal) DrawGuideLine(false, platform::R2_COPYPEN, PlateColour, c);
    WriteParamSection(kGuideLineSection, &saved, sizeof saved);
    // Drawn after the six lines have been painted over in the plate colour, since that may also
    // have covered a guide line of the user at the same position.
    DrawGuideLines(saved, platform::R2_COPYPEN);
}

}  // namespace zevo
