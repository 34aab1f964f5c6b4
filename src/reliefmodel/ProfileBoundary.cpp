/*
 * Runs the menu for building relief profiles and for storing a boundary frame. RunBoundaryCommand
 * sends the choice to the shape editor, to loading or saving a profile by way of the active
 * objects, or to loading or storing the frame. The editor reads a TProfileShape from its parameter
 * section, lets a button panel and a form change it, turns it into points in a work file and
 * writes the shape back. Hand drawing and profile editing borrow the guide line section, so the
 * user's own lines are saved before it is changed and come back when a profile is exported.
 */
#include "reliefmodel/ProfileBoundary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/NamedBitmaps.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefSections.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "drawing/Arcs.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefmodel/StandardProfiles.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/ContourJoining.h"
#include "toolpath/GridSnap.h"
#include "toolpath/PathChecks.h"
#include "toolpath/VectorOptimisation.h"
#include "ui/FileDlg.h"
#include "ui/ObjectSelection.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"

namespace zevo {

// The commands below call their dialogs through these seams, which start out holding the real
// routines, so that a test can put its own answers in their place.
TestSeam<void(TChoiceMenu& menu)> ProfileBoundaryMenuTestSeam{RunChoiceMenu};
TestSeam<void(const std::string& caption, TParamForm& form, int16_t count, const std::string& picture,
              int16_t pictureWidth, int16_t pictureHeight)>
    ProfileBoundaryFormTestSeam{RunParameterFormPictured};
TestSeam<int16_t(const std::vector<std::string>& buttons)> ShapeButtonPanelTestSeam{RunShapeButtonPanel};

namespace {

constexpr uint8_t kOpPoint = 10, kOpStart = 11;
// The section is read and written as the raw bytes of the struct, so any change to the layout of
// TProfileShape also changes how stored data is understood.
constexpr uint16_t kShapeBytes = sizeof(TProfileShape);
constexpr int16_t kMsgEditorTitle = 1936, kMsgHeight = 1615, kMsgLength = 1614, kMsgFlatStart = 1937,
                  kMsgAngle = 1938, kMsgWidth = 1939, kMsgPoint1X = 1940, kMsgPoint1Y = 1941, kMsgPoint2X = 1942,
                  kMsgPoint2Y = 1943, kMsgMirror = 1944, kMsgSlopeTitle = 1945, kMsgArcTitle = 1946,
                  kMsgQuadTitle = 1947, kMsgCubicTitle = 1948, kMsgDrawTitle = 1613;
constexpr int16_t kMsgBoundaryTitle = 1618, kMsgPreviewTitle = 702;
constexpr int16_t kMsgNotAtOrigin = 1813, kMsgMoveQuestion = 1674;
constexpr uint8_t kItemGrey = 0x73;
constexpr uint8_t kRedrawNormal = 2;
constexpr int16_t kFormPictureX = 48, kFormPictureY = 80;
constexpr uint8_t kProfileFileKind = 5;

// The struct is zeroed first, so bytes that the section does not supply are 0 and not left
// undefined.
TProfileShape ReadShape() {
    TProfileShape shape{};
    ReadParamSection(kReliefModelSection, &shape, kShapeBytes);
    return shape;
}

void WriteShape(const TProfileShape& shape) { WriteParamSection(kReliefModelSection, &shape, kShapeBytes); }

TGuideLines ReadGuides(int16_t section) {
    TGuideLines lines{};
    ReadParamSection(section, &lines, sizeof lines);
    return lines;
}

void WriteGuides(int16_t section, const TGuideLines& lines) { WriteParamSection(section, &lines, sizeof lines); }

// Section 1 copied into section 44 once, while its saved flag (byte 442) is clear.
void SaveUserGuideLines() {
    TGuideLines saved = ReadGuides(kReliefGuideLineSection);
    // A set flag means that section 44 already holds the user's lines. By then section 1 may hold
    // the editor's lines, and a second copy would overwrite the saved ones with them.
    if (saved.Byte442 != 0) return;
    saved = ReadGuides(kGuideLineSection);
    // The read above replaced the whole struct, flag byte included, so the flag can be set only
    // after it.
    saved.Byte442 = 1;
    WriteGuides(kReliefGuideLineSection, saved);
}

// The user's guide lines back from section 44 when they were saved.
void RestoreUserGuideLines() {
    TGuideLines saved = ReadGuides(kReliefGuideLineSection);
    if (saved.Byte442 == 0) return;
    saved.Byte442 = 0;
    TGuideLines lines = saved;
    // Byte 442 of section 44 is the saved flag, so section 1 gets its own byte 442 back and not
    // the one from the copy.
    lines.Byte442 = ReadGuides(kGuideLineSection).Byte442;
    WriteGuides(kGuideLineSection, lines);
    // Clears the flag in section 44 after section 1 has been rewritten, so that the next save
    // takes a fresh copy.
    WriteGuides(kReliefGuideLineSection, saved);
}

// Redraws with a margin of a tenth of the box on each side, so that lines on its edge are not cut
// off. A box from 0,0 to 100,20 is shown from -10,-2 to 110,22.
void ShowBoxWidened(float x1, float y1, float x2, float y2) {
    const float dx = (x2 - x1) * 0.1f, dy = (y2 - y1) * 0.1f;
    TWorldRect rect;
    rect.X1 = x1 - dx;
    rect.Y1 = y1 - dy;
    rect.X2 = x2 + dx;
    rect.Y2 = y2 + dy;
    RedrawInRect(WorkFilePath(kActiveObjectsFile), rect, kRedrawNormal);
}

// The value is forced into the field's range before it is shown, so a stored height of 0 opens as
// 0.01 where the minimum is 0.01. NaN has to be caught separately, since std::clamp would pass it
// through; an infinite value also becomes the minimum.
void NumberField(TParamField& field, int16_t caption, float value, float minimum, float maximum) {
    field.Caption = GetMessageText(caption, -39);
    field.Kind = 'S';
    field.Width = 8;
    field.Decimals = 3;
    field.Value = std::clamp(std::isfinite(value) ? value : minimum, minimum, maximum);
    field.Minimum = minimum;
    field.Maximum = maximum;
}

void CheckField(TParamField& field, int16_t caption, bool on) {
    field.Caption = GetMessageText(caption, -39);
    field.Kind = 'B';
    field.Value = on ? 1.0f : 0.0f;
}

// Runs the form; false when it was cancelled.
bool RunShapeForm(int16_t title, TParamForm& form, int16_t count, const std::string& picture) {
    ProfileBoundaryFormTestSeam(GetMessageText(title, -39), form, count, picture, kFormPictureX, kFormPictureY);
    return ExitCode(form) != 3;
}

// Serves the slope and both arc shapes, which differ here in title and picture. The shape is
// written after the form has been accepted, so cancelling leaves it as it was.
bool AskSlopeOrArc(TProfileShape& s, int16_t title, const std::string& picture) {
    TParamForm form{};
    NumberField(form[0], kMsgHeight, s.Height, 0.01f, 9999.99f);
    NumberField(form[1], kMsgFlatStart, s.FlatStart, 0.0f, 9999.99f);
    NumberField(form[2], kMsgAngle, s.Angle, 0.0f, 89.99f);
    CheckField(form[3], kMsgMirror, s.Mirror == 1);
    if (!RunShapeForm(title, form, 4, picture)) return false;
    s.Height = form[0].Value;
    s.FlatStart = form[1].Value;
    s.Angle = form[2].Value;
    s.Mirror = form[3].Value != 0.0f ? 1 : 0;
    return true;
}

// The control point is clamped twice. The first call makes the form open with a point inside the
// box; the second is needed because the fields take -9999.99 to 9999.99 and width or height may
// have just changed. With a width of 50, an entered X of 80 becomes 50. Cancelling keeps the
// effect of the first clamp.
bool AskQuadratic(TProfileShape& s) {
    ClampBezierControls(s);
    TParamForm form{};
    NumberField(form[0], kMsgHeight, s.Height, 0.01f, 9999.99f);
    NumberField(form[1], kMsgFlatStart, s.FlatStart, 0.0f, 9999.99f);
    NumberField(form[2], kMsgWidth, s.Width, 0.0f, 9999.99f);
    NumberField(form[3], kMsgPoint1X, s.QuadX, -9999.99f, 9999.99f);
    NumberField(form[4], kMsgPoint1Y, s.QuadY, -9999.99f, 9999.99f);
    CheckField(form[5], kMsgMirror, s.Mirror == 1);
    if (!RunShapeForm(kMsgQuadTitle, form, 6, "PolyParabel")) return false;
    s.Height = form[0].Value;
    s.FlatStart = form[1].Value;
    s.Width = form[2].Value;
    s.QuadX = form[3].Value;
    s.QuadY = form[4].Value;
    s.Mirror = form[5].Value != 0.0f ? 1 : 0;
    ClampBezierControls(s);
    return true;
}

// Works as AskQuadratic does, with two control points. ClampBezierControls treats the points of
// both curve kinds, so a smaller width or height entered here also pulls in the stored quadratic
// point.
bool AskCubic(TProfileShape& s) {
    ClampBezierControls(s);
    TParamForm form{};
    NumberField(form[0], kMsgHeight, s.Height, 0.01f, 9999.99f);
    NumberField(form[1], kMsgFlatStart, s.FlatStart, 0.0f, 9999.99f);
    NumberField(form[2], kMsgWidth, s.Width, 0.0f, 9999.99f);
    NumberField(form[3], kMsgPoint1X, s.Cubic1X, -9999.99f, 9999.99f);
    NumberField(form[4], kMsgPoint1Y, s.Cubic1Y, -9999.99f, 9999.99f);
    NumberField(form[5], kMsgPoint2X, s.Cubic2X, -9999.99f, 9999.99f);
    NumberField(form[6], kMsgPoint2Y, s.Cubic2Y, -9999.99f, 9999.99f);
    CheckField(form[7], kMsgMirror, s.Mirror == 1);
    if (!RunShapeForm(kMsgCubicTitle, form, 8, "PolyBezier")) return false;
    s.Height = form[0].Value;
    s.FlatStart = form[1].Value;
    s.Width = form[2].Value;
    s.Cubic1X = form[3].Value;
    s.Cubic1Y = form[4].Value;
    s.Cubic2X = form[5].Value;
    s.Cubic2Y = form[6].Value;
    s.Mirror = form[7].Value != 0.0f ? 1 : 0;
    ClampBezierControls(s);
    return true;
}

// Builds the shape's points into the profile work file, then offers to save it as a
// ".PLI" file of the project folder.
void WriteShapeProfile(TProfileShape& s, uint8_t shape) {
    s.Shape = shape;
    s.FlatEnd = 0.0f;
    std::vector<TVectorRecord> records;
    // The curve resolution is raised to at least 2, so a setting of 0 or 1 does not reach the
    // point builder.
    BuildProfilePoints(s, records, static_cast<int16_t>(std::max<int>(CurveResolution, 2)));
    const std::string work = WorkFilePath(kFreeProfileWorkFile);
    RecordWriter out(sizeof(TVectorRecord), 5000);
    if (out.Create(work)) {
        out.PutMany(records.data(), records.size());
        out.Close();
    }
    // The new profile stays in view while its file name is chosen.
    TPopupPanel preview;
    // The panel takes the right 232 pixels of the screen. Its height from 64 to 207 is 144 pixels,
    // which is the 9 rows of 16 given below.
    preview.X1 = static_cast<int16_t>(ScreenWidth - 232);
    preview.X2 = ScreenWidth;
    preview.Y1 = 64;
    preview.Y2 = 207;
    preview.Rows = 9;
    OpenPanel(preview);
    DrawPanelFrame(preview, GetMessageText(kMsgPreviewTitle, -29));
    DrawProfilePreview(work, PanelRect(preview));
    const std::string chosen = SelectFile(WorkFolder + "PROJECT\\", ".PLI", kProfileFileKind, 1);
    ClosePanel(preview);
    // The file name is kept when a name was chosen and the copy succeeded. Otherwise the shape
    // goes back to flat with an empty name, so the stored shape does not point to a file that was
    // not written.
    if (!chosen.empty() && CopyVectorFile(work, chosen, kCopyReplace | kCopyDropHeaders, 0)) {
        s.FileName = chosen;
    } else {
        s.Shape = kShapeFlat;
        s.FileName = "";
    }
}

// Sets up an empty drawing area with its lower left corner at 0,0 and guide lines on its four
// sides. The form proposes the size of the last stored box, raised to at least 0.1; cancelling
// returns before anything is changed.
void PrepareHandDrawing(TProfileShape& s) {
    TParamForm form{};
    NumberField(form[0], kMsgHeight, s.Box.Y2 - s.Box.Y1, 0.1f, 9999.99f);
    NumberField(form[1], kMsgLength, s.Box.X2 - s.Box.X1, 0.1f, 9999.99f);
    if (!RunShapeForm(kMsgDrawTitle, form, 2, "PolyDraw")) return;
    const float height = form[0].Value, length = form[1].Value;
    s.Box = TWorldRect{};
    s.Box.X2 = length;
    s.Box.Y2 = height;
    WriteShape(s);
    // Has to come before section 1 is changed, or the user's own lines would be lost.
    SaveUserGuideLines();
    TGuideLines lines = ReadGuides(kGuideLineSection);
    // All slots are emptied so that just the four sides of the box remain. Positions0 takes the X
    // values and Positions220 the Y values.
    std::fill(std::begin(lines.Positions0), std::end(lines.Positions0), kNoGuideLine);
    std::fill(std::begin(lines.Positions220), std::end(lines.Positions220), kNoGuideLine);
    AddGuideValue(lines.Positions0, kGuideLineCount, 0.0f);
    AddGuideValue(lines.Positions0, kGuideLineCount, length);
    AddGuideValue(lines.Positions220, kGuideLineCount, 0.0f);
    AddGuideValue(lines.Positions220, kGuideLineCount, height);
    WriteGuides(kGuideLineSection, lines);
    ShowBoxWidened(0.0f, 0.0f, length, height);
}

// Item 2: the active objects shown for editing with guide lines at their bounds.
void ViewActiveForEditing() {
    const std::string active = WorkFilePath(kActiveObjectsFile);
    // Fewer than two records cannot hold a start and a point, so it leaves before the box or the
    // guide lines are touched.
    if (GetRecordCountQuiet(active) < 2) return;
    ActiveBufferInUse = 1;
    TExtentsPair2D bounds{};
    GetFileBounds2DQuiet(active, bounds);
    TProfileShape s = ReadShape();
    s.Box = TWorldRect{};
    // The bounds are stored as the box, so the next hand drawing form proposes their width and
    // height.
    s.Box.X1 = bounds.Min.X;
    s.Box.Y1 = bounds.Min.Y;
    s.Box.X2 = bounds.Max.X;
    s.Box.Y2 = bounds.Max.Y;
    WriteShape(s);
    SaveUserGuideLines();
    TGuideLines lines = ReadGuides(kGuideLineSection);
    lines.Byte440 = lines.Byte441 = 1;
    // Unlike in PrepareHandDrawing the lists are not emptied, so the bounds join the guide lines
    // already there.
    AddGuideValue(lines.Positions0, kGuideLineCount, bounds.Min.X);
    AddGuideValue(lines.Positions0, kGuideLineCount, bounds.Max.X);
    AddGuideValue(lines.Positions220, kGuideLineCount, bounds.Min.Y);
    AddGuideValue(lines.Positions220, kGuideLineCount, bounds.Max.Y);
    WriteGuides(kGuideLineSection, lines);
    ShowBoxWidened(bounds.Min.X, bounds.Min.Y, bounds.Max.X, bounds.Max.Y);
}

// Item 3: the active objects saved as a profile file.
void ExportActiveAsProfile() {
    const std::string active = WorkFilePath(kActiveObjectsFile);
    // The conditions are tested from left to right, so the profile check runs only on a buffer
    // that is in use and has at least two records.
    if (ActiveBufferInUse == 0 || GetRecordCountQuiet(active) < 2 || !ValidateMirrorProfile(active)) return;
    const std::string chosen = SelectFileInStoredFolder(kProfileFolderSection, ".PLI", kProfileFileKind, 1);
    if (chosen.empty()) return;
    // Works on the active objects file itself, and so waits until a name has been chosen:
    // cancelling the file dialog leaves the objects unchanged.
    OptimiseVectorFile(active, 2, false, 0.0002667f, 0.001f, 0.000254f * 0.000254f, 0.001f, 0.0001f, 256);
    TExtentsPair2D bounds{};
    GetFileBounds2DQuiet(active, bounds);
    // Offsets up to 0.001 count as lying at the origin and raise no question. With a lower left
    // corner at 5,3 the user is asked, and on yes the objects move by -5,-3.
    if ((std::fabs(bounds.Min.X) > 0.001f || std::fabs(bounds.Min.Y) > 0.001f) &&
        AskYesNoTwoLines(GetMessageText(kMsgNotAtOrigin, -39), GetMessageText(kMsgMoveQuestion, -39))) {
        TVectorRecord2D centre{};
        TVectorRecord2D amount{};
        amount.X = -bounds.Min.X;
        amount.Y = -bounds.Min.Y;
        TransformVectorFile(active, centre, amount, kTransformMove);
    }
    CopyVectorFile(active, chosen, kCopyReplace | kCopyDropHeaders, 0);
    // Ends the editing that ViewActiveForEditing or PrepareHandDrawing began; when no lines were
    // saved it changes nothing.
    RestoreUserGuideLines();
    ClearActiveObjects();
    RedrawView("", kRedrawNormal);
}

}  // namespace

// ---- The button panel --------------------------------------------------------------------------

namespace {

// The open panel, for its redraw when the window is repainted.
struct TShapePanel {
    TPopupPanel Panel;
    std::vector<std::string> Buttons;
    // Filled by DrawShapePanel and read by the click loop, so the panel must be drawn before the
    // first click is tested.
    TScreenRect Close;
};
// Points to a local of RunShapeButtonPanel while that runs, and must be null again before it
// returns. The draw callback takes no argument and finds its panel through this pointer.
TShapePanel* OpenShapePanel = nullptr;

// Positions are worked out from the panel's present corners on each call, so the same routine
// serves the first drawing, a repaint and the redraw after a drag.
void DrawShapePanel() {
    if (!OpenShapePanel) return;
    TShapePanel& p = *OpenShapePanel;
    const auto closeX = static_cast<int16_t>(p.Panel.X2 - 20);
    DrawPanelFrame(p.Panel, GetMessageText(kMsgEditorTitle, -29), closeX);
    MakeCancelButton(closeX, static_cast<int16_t>(p.Panel.Y1 + 2), p.Close);
    const TScreenRect frame{0, p.Panel.X1, p.Panel.Y1, p.Panel.X2, p.Panel.Y2};
    for (size_t n = 1; n <= p.Buttons.size(); ++n) {
        const TScreenRect r = ShapeButtonRect(frame, n);
        DrawBitmapResource(r.X1, r.Y1, 80, 48, p.Buttons[n - 1], platform::SRCCOPY);
    }
}

}  // namespace

// Forgets the panel without closing it; a later repaint then draws nothing.
void ResetProfileBoundary() { OpenShapePanel = nullptr; }

// Each button takes 60 pixels, so six need 360 and seven 420; more than seven would not fit. With
// seven on a screen 1080 high the panel runs from 578 to 1032. On a low screen the top is held at
// 0 and the bottom may lie below the edge.
TScreenRect ShapeButtonPanelRect(size_t buttons) {
    const int a = buttons >= 7 ? 420 : 360;
    TScreenRect r{};
    r.Visible = 1;
    r.X1 = static_cast<int16_t>(ScreenWidth - 144);
    r.X2 = ScreenWidth;
    r.Y1 = static_cast<int16_t>(std::max(0, ScreenHeight - a - 82));
    r.Y2 = static_cast<int16_t>(r.Y1 + a + 34);
    return r;
}

// Buttons are counted from 1. The corners are inclusive, so 79 and 47 give the 80 by 48 pixels of
// the bitmap. In a panel starting at Y 578 the third button covers 728 to 775.
TScreenRect ShapeButtonRect(const TScreenRect& panel, size_t n) {
    TScreenRect r{};
    r.Visible = 1;
    r.X1 = static_cast<int16_t>(panel.X1 + 32);
    r.X2 = static_cast<int16_t>(r.X1 + 79);
    r.Y1 = static_cast<int16_t>(panel.Y1 + 30 + 60 * static_cast<int>(n - 1));
    r.Y2 = static_cast<int16_t>(r.Y1 + 47);
    return r;
}

// Holds the caller in a loop until a button is clicked, and returns its number from 1, or 0 for
// the close button. A click elsewhere in the panel leaves the choice at -1 and the loop goes on.
int16_t RunShapeButtonPanel(const std::vector<std::string>& buttons) {
    TShapePanel p;
    p.Buttons = buttons;
    const TScreenRect frame = ShapeButtonPanelRect(buttons.size());
    p.Panel.X1 = frame.X1;
    p.Panel.X2 = frame.X2;
    p.Panel.Y1 = frame.Y1;
    p.Panel.Y2 = frame.Y2;
    p.Panel.Rows = static_cast<int16_t>((frame.Y2 - frame.Y1 + 16) / 16);
    // Set before the panel opens, because the callback registered there draws nothing while the
    // pointer is null.
    OpenShapePanel = &p;
    OpenPanelWithCallback(DrawShapePanel, p.Panel);
    DrawShapePanel();
    // Waits for the click that led here to end, so that it is not taken as a choice in the panel.
    WaitMouseButtonsUp();
    int16_t choice = -1;
    while (choice < 0) {
        RunDialogTrackStep();
        if ((MouseButtons & kMouseLeft) == 0) continue;
        // Tested before the title strip, since the close button lies inside that strip and would
        // otherwise start a drag.
        if (IsButtonClicked(p.Close)) {
            choice = 0;
            break;
        }
        if (CursorY >= p.Panel.Y1 && CursorY <= p.Panel.Y1 + 22 && CursorX >= p.Panel.X1 && CursorX <= p.Panel.X2) {
            DragPanel(p.Panel);
            // The redraw also moves the close button's rectangle, which the next click is tested
            // against.
            DrawShapePanel();
            continue;
        }
        // Built anew for each click because a drag may have moved the panel. The buttons are 48
        // high at steps of 60, so at most one of them can match.
        const TScreenRect now{0, p.Panel.X1, p.Panel.Y1, p.Panel.X2, p.Panel.Y2};
        for (size_t n = 1; n <= buttons.size(); ++n)
            if (IsCursorInRect(ShapeButtonRect(now, n))) choice = static_cast<int16_t>(n);
        WaitMouseButtonsUp();
    }
    ClosePanelWithCallback(p.Panel);
    OpenShapePanel = nullptr;
    return choice;
}

// Entries at or below kNoGuideLine are free slots. The whole list is searched before anything is
// written, because an equal value, within 0.001, may stand behind the first free slot. A value
// already present adds nothing, and in a full list the new value is dropped.
void AddGuideValue(float* list, int count, float value) {
    int free = -1;
    for (int i = 0; i < count; ++i) {
        if (list[i] <= kNoGuideLine) {
            if (free < 0) free = i;
            continue;
        }
        if (std::fabs(list[i] - value) <= 0.001f) return;
    }
    if (free >= 0) list[free] = value;
}

// Keeps the control points inside the box from 0,0 to width,height. Negative sizes count as 0,
// since std::clamp needs an upper bound not below the lower one. In a box of 40 by 10, a point at
// 55,-2 moves to 40,0.
void ClampBezierControls(TProfileShape& s) {
    const float width = s.Width, height = s.Height;
    const float w = std::max(width, 0.0f), h = std::max(height, 0.0f);
    const auto clampX = [&](float x) { return std::clamp(x, 0.0f, w); };
    const auto clampY = [&](float y) { return std::clamp(y, 0.0f, h); };
    s.QuadX = clampX(s.QuadX);
    s.QuadY = clampY(s.QuadY);
    s.Cubic1X = clampX(s.Cubic1X);
    s.Cubic1Y = clampY(s.Cubic1Y);
    s.Cubic2X = clampX(s.Cubic2X);
    s.Cubic2Y = clampY(s.Cubic2Y);
}

// A slope with neither a flat start nor an angle gets a flat start of 0.01. Returns true when it
// changed the shape, so that the caller can warn the user.
bool CorrectFlatSlope(TProfileShape& s) {
    if (s.FlatStart < 0.001f && s.Angle < 0.01f) {
        s.FlatStart = 0.01f;
        return true;
    }
    return false;
}

void RunPolylineEditor(int16_t mode) {
    // Emptied first, so that a profile left from an earlier run is not taken for a new one.
    CreateEmptyFileQuiet(WorkFilePath(kFreeProfileWorkFile));
    TProfileShape s = ReadShape();
    // The shape starts as flat and is written back at the end even when the panel is closed, so
    // leaving without a choice also stores a flat shape.
    s.Shape = kShapeFlat;
    const struct {
        const char* Picture;
        uint8_t Shape;
    } buttons[] = {{"PolyDiagonal", 1}, {"PolyRadius", 2}, {"PolyRadiusE", 3}, {"PolyRadiusSW", 7},
                   {"PolyParabel", 4},  {"PolyBezier", 5}, {"PolyDraw", 0},    {"PolyDisk", 6}};
    std::vector<int> shown = {0, 1, 2, 3, 4, 5};
    // Six shapes are offered in each mode; mode 0 adds hand drawing and mode 1 adds storing a
    // project profile. The panel returns a place in this list, which leads through the table to
    // the shape code: the fourth button, for example, has code 7.
    if (mode == 0) shown.push_back(6);
    if (mode == 1) shown.push_back(7);
    std::vector<std::string> names;
    for (int index : shown) names.emplace_back(buttons[index].Picture);
    const int16_t choice = ShapeButtonPanelTestSeam(names);
    if (choice >= 1 && choice <= static_cast<int16_t>(shown.size())) {
        const auto& button = buttons[shown[static_cast<size_t>(choice - 1)]];
        const std::string picture = button.Picture;
        bool built = false;
        switch (button.Shape) {
            case 1:
                built = AskSlopeOrArc(s, kMsgSlopeTitle, picture);
                if (built && CorrectFlatSlope(s)) ShowWarning(GetMessageText(kMsgSlopeCorrected, -39));
                break;
            case 2:
            case 3: built = AskSlopeOrArc(s, kMsgArcTitle, picture); break;
            case 4: built = AskQuadratic(s); break;
            case 5: built = AskCubic(s); break;
            case 7: {
                // The hook edits copies, which reach the shape when it reports success, so a
                // cancelled edit leaves the stored cap values alone.
                float radius = s.CapRadius, depth = s.CapDepth, extra = s.CapHeightFactor;
                built = EditCircularSegmentHook(radius, depth, extra);
                if (built) {
                    s.CapRadius = radius;
                    s.CapDepth = depth;
                    s.CapHeightFactor = extra;
                    s.FlatStart = s.FlatEnd = 0.0f;
                    s.Mirror = 0;
                }
                break;
            }
            case 6: {
                std::string name = s.FileName.str();
                StoreProjectProfile(WorkFilePath(kFreeProfileWorkFile), name, 255);
                s.FileName = name;
                break;
            }
            default: PrepareHandDrawing(s); break;
        }
        // Hand drawing and the stored project profile leave this flag false, as they have no
        // computed points to write.
        if (built) WriteShapeProfile(s, button.Shape);
    }
    WriteShape(s);
}

// Each contour needs a start record and at least one point, the last of which lies on the start.
// Start 0,0 with points 10,0, 10,10 and 0,0 passes; without the final point it fails. A point
// before any start, or another kind of record, also gives false, while an empty file gives true.
bool AllContoursClosed(const std::string& vectorFile) {
    std::vector<TVectorRecord> records;
    ReadWholeFile(vectorFile, records);
    bool inContour = false;
    TVectorRecord start{}, last{};
    bool hasPoint = false;
    // True before the first start, when there is no contour to judge yet.
    const auto closed = [&] { return !inContour || (hasPoint && SamePoint2D(last, start)); };
    for (const TVectorRecord& r : records) {
        if (r.Op == kOpStart) {
            if (!closed()) return false;
            inContour = true;
            start = r;
            hasPoint = false;
        } else if (r.Op == kOpPoint) {
            if (!inContour) return false;
            last = r;
            hasPoint = true;
        } else {
            return false;
        }
    }
    return closed();
}

// Both checks run before the active file is changed, so refused contours stay as the user drew
// them. After that the joining, reversing and snapping work on the active file itself, and the
// result is copied as the frame.
bool StoreBoundaryFrame() {
    const std::string active = WorkFilePath(kActiveObjectsFile);
    if (!AllContoursClosed(active)) {
        ShowWarning(GetMessageText(kMsgContoursOpen, -39));
        return false;
    }
    // The findings come back in the shared LastPathCheck, which must be read before another check
    // runs.
    CheckPathIntersections(active, false, false);
    if (LastPathCheck.Crossings > 0 || LastPathCheck.Doubled > 0) {
        ShowWarning(GetMessageText(kMsgCrossings, -39));
        return false;
    }
    JoinOpenContours(active, 0, true, 0.0f);
    ReverseAllContours(active, 12);
    SnapAndCleanPathFile(active, 0, 0.001f);
    return CopyVectorFile(active, WorkFilePath(kBoundaryFrameFile), kCopyReplace, 0);
}

void RunBoundaryCommand() {
    const std::string frame = WorkFilePath(kBoundaryFrameFile);
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    menu.X = x;
    menu.Y = static_cast<int16_t>(y - 32);
    menu.Title = GetMessageText(kMsgBoundaryTitle, -29);
    const char* pictures[] = {"GRENZEN", "IMPORT", "EXPGRAFI", "IMPORT", "EXPGRAFI"};
    for (int i = 0; i < 5; ++i) {
        menu.Items[i] = GetMessageText(static_cast<int16_t>(1619 + i), -29);
        menu.ItemPictures[i] = pictures[i];
    }
    // Looked up once before the menu opens and used twice: to grey the item and to guard choice 4
    // below. ItemStates counts from 0, so index 3 belongs to choice 4.
    const bool frameThere = GetRecordCountQuiet(frame) > 0;
    if (!frameThere) menu.ItemStates[3] = kItemGrey;
    ProfileBoundaryMenuTestSeam(menu);
    const std::string active = WorkFilePath(kActiveObjectsFile);
    switch (menu.Choice) {
        case 1: RunPolylineEditor(0); break;
        case 2:
            // The objects being edited go back first, because the loaded profile takes over the
            // active objects file.
            PutActiveObjectsBack();
            StoreProjectProfileByName(active);
            ViewActiveForEditing();
            break;
        case 3:
            if (SelectForEditChecked()) ExportActiveAsProfile();
            break;
        case 4:
            if (!frameThere) break;
            PutActiveObjectsBack();
            // The frame comes back as active objects and the buffer is marked as in use, so that
            // it can be edited and stored again with choice 5.
            CopyVectorFile(frame, active, kCopyReplace | kCopyDraw, 12);
            ActiveBufferInUse = 1;
            break;
        case 5:
            if (SelectForEditChecked()) StoreBoundaryFrame();
            break;
        default: break;
    }
}

}  // namespace zevo
