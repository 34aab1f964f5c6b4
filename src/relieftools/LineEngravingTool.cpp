/*
 * Builds engraving lines from clicked positions, spline control points or freehand strokes, each
 * point with its own height, and sweeps a profile along them into the relief. The dialog only
 * edits the stored settings; the command for a new line reads them, collects the records in a
 * TLineBuilder, writes the property and the relief object, and then sweeps. A recompute repeats
 * the sweep from the property alone, or reuses a snapshot. The settings section and the active
 * objects file are the state shared by these paths, so the order in which they are written
 * matters. In the records op 11 starts a line, op 12 is a point to sweep through, and op 10 is a
 * spline control point or a pen-up.
 */
#include "relieftools/LineEngravingTool.h"

#include <algorithm>
#include <cmath>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/CurvePoints.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/LineProfileCommands.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefmodel/StandardProfiles.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "relieftools/PathReliefTool.h"
#include "core/GeneralSettings.h"
#include "toolpath/FreehandLine.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/ParamForms.h"
#include "ui/PointInput.h"
#include "ui/Pictures.h"
#include "ui/PointSnapping.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int16_t kMsgChooseProfile = 1951;
constexpr int16_t kMsgHeights = 2102;
constexpr int16_t kMsgInputKind = 816;
constexpr int16_t kMsgAccept = 787;
constexpr int16_t kMsgZmax = 2111, kMsgZAkt = 2112, kMsgZStep = 2113;
constexpr int16_t kMsgFirstPoint = 11, kMsgNextPoint = 32;
constexpr uint8_t kKeyF3 = 61, kKeyF4 = 62;
constexpr uint16_t kLineColour = 12;
constexpr uint16_t kRubberColour = 85;
constexpr int16_t kPreviewSlot = 2;
constexpr uint8_t kFormCancelled = 3;
// The Z that tells the two uses of op 10 apart: at or below this value the record is a pen-up
// inside a freehand line, above it a spline control point.
constexpr float kPenUpZ = -10000.0f;
constexpr const char* kStrokeFile = "VekAR3.TMP";
constexpr int16_t kMsgDialogTitle = 3941;

std::string Active() { return WorkFilePath(kActiveObjectsFile); }

TProfileSettings ReadSettings() { return ReadLineSettings(); }
void WriteSettings(const TProfileSettings& s) { WriteLineSettings(s); }

// Any value other than the first two kinds reads as a spline, in line with the default branch of
// the command for a new line.
const char* KindText(uint8_t kind) { return kind == kLineByPositions ? " Posit." : kind == kLineFreehand ? " FreiH." : " Spline"; }
const char* KindPicture(uint8_t kind) {
    return kind == kLineByPositions ? "POSITE" : kind == kLineFreehand ? "LinieFreihand" : "SPLINE";
}

// ---- The height status and the height box ------------------------------------------------------

void ShowHeightStatus(const TLineHeights& h) {
    ShowStatusHint("ZAkt=" + FormatNumber(5, 2, h.ZAkt) + " ZStep=" + FormatNumber(5, 2, h.ZStep));
}

// A panel 74 x 16 pixels, 16 pixels right of the cursor, with ZAkt and a bar on its left
// edge filled in colour 12 to ZAkt / Zmax of its height; the screen under it is kept.
class HeightBox {
public:
    // The saved background returns to the screen even when the caller leaves early.
    ~HeightBox() { Close(); }
    void Show(int16_t px, int16_t py, const TLineHeights& h) {
        // The input loop calls this on each pass; without the comparison the box would flicker
        // while the cursor rests.
        if (saved_ != nullptr && px == x_ && py == y_ && h.ZAkt == z_) return;
        // Close restores at x_ and y_, so it has to run before they take the new position.
        Close();
        x_ = px, y_ = py, z_ = h.ZAkt;
        const int x1 = px + 16, y1 = py, x2 = x1 + 74, y2 = y1 + 16;
        SaveScreenRect(x1, y1, x2, y2, saved_);
        FillRectangleRgb(x1, y1, x2, y2, kRgbWhite);
        SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        DrawFrameRect(x1, y1, x2, y2);
        // A Zmax of 0 gives an empty bar instead of a division by zero. ZAkt 1 with Zmax 4 gives
        // 0.25, and 3.5 is rounded to 4 of the 14 pixel rows.
        const float share = h.Zmax != 0 ? std::clamp(h.ZAkt / h.Zmax, 0.0f, 1.0f) : 0.0f;
        const int filled = static_cast<int>(std::lround(share * 14));
        DrawFrameRect(x1 + 1, y1 + 1, x1 + 10, y2 - 1);
        if (filled > 0) FillRectangleRgb(x1 + 2, y2 - 1 - filled, x1 + 9, y2 - 2, ColourNumberToColorRef(kLineColour));
        DrawSmallText(x1 + 14, y1 + 2, FormatNumber(8, 3, h.ZAkt));
    }
    void Close() {
        // saved_ doubles as the sign that the box is on the screen; when it is null there is
        // nothing to restore.
        if (saved_ != nullptr) RestoreAndFreeScreenRect(x_ + 16, y_, saved_);
    }

private:
    platform::Bitmap* saved_ = nullptr;
    int16_t x_ = 0, y_ = 0;
    float z_ = 0;
};

// The rubber band from the last point to the cursor, in XOR colour 85.
void DrawRubber(const TVectorRecord2D& from, const TVectorRecord2D& to) {
    // XOR drawing: the same call again removes the band, so each position drawn must be drawn once
    // more before it is forgotten.
    SetDrawMode(platform::R2_XORPEN, kRubberColour);
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WorldToScreen(from.X, from.Y, x1, y1);
    WorldToScreen(to.X, to.Y, x2, y2);
    DrawLine(x1, y1, x2, y2);
}

// ---- Point input ----------------------------------------------------------------------------

// One point: the prompt and the height status, the buttons waited up, then tracking steps
// with the height keys (TrackWithHeight) and, with a rubber band, the XOR line from the
// last point, until a button; two typed numbers win over the cursor (snapped to the guide
// lines). Op 0 for the right button or Esc, else 10.
TVectorRecord2D InputLinePoint(const std::string& prompt, const TVectorRecord2D* from, TLineHeights& h,
                               HeightBox& box) {
    ShowStatusText(prompt);
    ShowHeightStatus(h);
    WaitMouseButtonsUp();
    ClearKeyQueue();
    std::string typed;
    TVectorRecord2D cursor{0, CursorWorldPos.X, CursorWorldPos.Y};
    if (from) DrawRubber(*from, cursor);
    // Reserves the wheel for the height steps during the loop; it is released right after, before
    // the point is evaluated.
    WheelKeptForCommand = 1;
    do {
        EditStatusLineText(typed);
        SnapPointToGuideLines(CursorWorldPos);
        if (StepLineHeight(h, LastKeyExtended == 1, LastKeyCode)) ShowHeightStatus(h);
        int16_t sx = 0, sy = 0;
        WorldToScreen(CursorWorldPos.X, CursorWorldPos.Y, sx, sy);
        const TVectorRecord2D now{0, CursorWorldPos.X, CursorWorldPos.Y};
        if (from && (now.X != cursor.X || now.Y != cursor.Y)) {
            // The old band goes before the new one is drawn, and cursor then remembers what is on
            // the screen for the next pass.
            DrawRubber(*from, cursor);
            DrawRubber(*from, now);
        }
        cursor = now;
        box.Show(sx, sy, h);
    } while (MouseButtons == 0);
    WheelKeptForCommand = 0;
    // Removes the last band. The caller draws the real segment when it adds the point.
    if (from) DrawRubber(*from, cursor);
    const bool cancelled = MouseButtons == kMouseRight;
    TVectorRecord2D point{};
    TypedPoints numbers{};
    uint8_t count = 0;
    ParseTypedPoints(typed, numbers, 0, count);
    point.X = count == 2 ? numbers[0].X : CursorWorldPos.X;
    point.Y = count == 2 ? numbers[0].Y : CursorWorldPos.Y;
    // X and Y are filled in for a cancelled input too, and the callers that continue a line use
    // them for its last point.
    point.Op = cancelled ? 0 : 10;
    return point;
}

// The first point of a line by positions or spline: false when it was cancelled.
bool StartEngravingLine(TLineBuilder& line, uint8_t kind, TLineHeights& h, HeightBox& box) {
    const TVectorRecord2D p = InputLinePoint(GetMessageText(kMsgFirstPoint, -39), nullptr, h, box);
    if (p.Op == 0) {
        box.Close();
        ClearHeaderArea();
        return false;
    }
    // These records match the first ones BuildSplineLine produces, which is why the spline input
    // can skip them later. The start stands at Z 0 and the height comes with the op-12 record on
    // the same spot.
    line.Add(11, 0, p.X, p.Y);
    line.Add(12, h.ZAkt, p.X, p.Y);
    if (kind == kLineSpline) line.Add(10, h.ZAkt, p.X, p.Y);
    return true;
}

void InputPositionsLine(TLineBuilder& line, TLineHeights& h, HeightBox& box) {
    for (;;) {
        const TVectorRecord last = line.Last();
        const TVectorRecord2D from{0, last.X, last.Y};
        const TVectorRecord2D p = InputLinePoint(GetMessageText(kMsgNextPoint, -39), &from, h, box);
        // The point is added before Op is tested, so the input that ends the line also contributes
        // its position as the last point.
        line.Add(12, h.ZAkt, p.X, p.Y);
        if (p.Op == 0) return;
    }
}

void InputSplineLine(TLineBuilder& line, TLineHeights& h, HeightBox& box) {
    // The last record of the line is the op-10 record from StartEngravingLine, so the first click
    // becomes the first control point with its height.
    std::vector<TVectorRecord> controls{TVectorRecord{10, line.Last().X, line.Last().Y, line.Last().Z}};
    for (;;) {
        // A reference into the vector: push_back below may move the elements, so last must not be
        // used after it and is fetched anew on each pass.
        const TVectorRecord& last = controls.back();
        const TVectorRecord2D from{0, last.X, last.Y};
        const TVectorRecord2D p = InputLinePoint(GetMessageText(kMsgNextPoint, -39), &from, h, box);
        if (p.Op != 0 && p.X == last.X && p.Y == last.Y) continue;  // a click on the last control point
        // The closing input also becomes a control point, with the height current at that moment.
        controls.push_back(TVectorRecord{10, p.X, p.Y, h.ZAkt});
        if (p.Op == 0) break;
    }
    // The curve can be calculated only when the last control point is known. Until then the rubber
    // bands are all the user sees between the clicks.
    const std::vector<TVectorRecord> curve = BuildSplineLine(controls, static_cast<int16_t>(CurveResolution));
    // The start, the first point and its control record are in the line already.
    for (size_t i = 3; i < curve.size(); ++i) line.Add(curve[i].Op, curve[i].Z, curve[i].X, curve[i].Y);
}

// Collects strokes until one has fewer than two records or its profile edit is declined; each
// accepted stroke is appended to the same line. The settings are stored before the loop and read
// back after it, so values that the called dialogs put into the section are not overwritten by the
// caller's older copy.
void InputFreehandLine(TLineBuilder& line, TProfileSettings& s) {
    WriteSettings(s);
    const std::string stroke = WorkFilePath(kStrokeFile);
    for (;;) {
        bool closed = false;
        FreehandLine(stroke, kFreehandDraw | kFreehandSmooth, closed);
        const std::vector<TVectorRecord> records = LoadVectorRecords(stroke);
        if (records.size() < 2) break;
        if (!Edit3DLineProfile(stroke)) break;
        // Loaded a second time because the edit was given the file, not the records read above.
        CopyFreehandStroke(LoadVectorRecords(stroke), line);
    }
    s = ReadSettings();
}

// Takes the name by value, so the caller's string keeps its path while the property gets the
// shortened one.
std::string WithoutFolder(std::string profile) {
    ProjectRelativePli(profile, 255);
    return profile;
}

// The one place where both the new line and the recompute start the sweep. An edge of 1 is turned
// into the flag for shaped line ends.
void SweepLine(const std::string& profile, uint8_t edge, bool draw, float lower, uint8_t mode) {
    ApplyPathToolFile(profile, 0, edge == 1, false, draw, lower, mode);
}

}  // namespace

// ---- Settings, property and preview ------------------------------------------------------------

TProfileSettings ReadLineSettings() {
    // Zeroed first, so a field that the read does not fill is 0 rather than random.
    TProfileSettings s{};
    ReadParamSection(kProfileSettingsSection, &s, sizeof s);
    return s;
}
// Writes the whole structure. Callers start from ReadLineSettings and change single fields,
// otherwise the remaining ones would be lost.
void WriteLineSettings(const TProfileSettings& s) { WriteParamSection(kProfileSettingsSection, &s, sizeof s); }

void WriteLineEngravingProperty(const std::string& profile, uint8_t edge, uint8_t kind, float lower, uint8_t mode) {
    TLineEngravingProperty p;
    p.ProfileFile = profile;
    p.EndStyle = edge;
    p.EngraveKind = kind;
    p.LowerLimit = lower;
    p.CombineMode = mode;
    // The property is written for the active objects file, so the line has to be in that file
    // before this call.
    WriteToolProperty(WorkFilePath(kActiveObjectsFile), p);
}

// Takes the name by value because resolving a .PLI name changes it. The extension is compared in
// upper case; names without it go to the mirrored preview unresolved.
void DrawLineProfilePreview(std::string profile, const TScreenRect& box) {
    if (profile.size() >= 4 && UpperExtension(profile) == ".PLI") {
        ResolveProjectFile(profile, 255);
        DrawProfilePreview(profile, box);
    } else {
        DrawMirroredProfilePreview(profile, 255, box);
    }
}

// ---- Heights ----------------------------------------------------------------------------------

TLineHeights HeightsOf(const TProfileSettings& s) { return TLineHeights{s.Value259, s.Value263, s.Value267, s.Value271}; }

void StoreHeights(const TLineHeights& h, TProfileSettings& s) {
    s.Value259 = h.ZAkt;
    s.Value263 = h.Zmax;
    s.Value267 = h.Zmin;
    s.Value271 = h.ZStep;
}

// One step by key and one by wheel, each limited to Zmin and Zmax; true when the height differs at
// the end, so the caller redraws the status. Zmin must not exceed Zmax, as std::clamp requires.
// With Zmax 5 and step 0.05, F3 takes 4.98 to 5.
bool StepLineHeight(TLineHeights& h, bool extendedKey, uint8_t key) {
    const float before = h.ZAkt;
    if (extendedKey && key == kKeyF3) h.ZAkt = std::min(h.ZAkt + h.ZStep, h.Zmax);
    else if (extendedKey && key == kKeyF4) h.ZAkt = std::max(h.ZAkt - h.ZStep, h.Zmin);
    // A height already outside the range stays where it is on a key step: at 7 with Zmax 5, F3
    // would give 5 and is undone. A wheel step below still clamps it to the range.
    if (before != h.ZAkt && (before > h.Zmax || before < h.Zmin)) h.ZAkt = before;  // never stepped back into range
    float z = h.ZAkt;
    if (ApplyWheelStep(z, h.ZStep)) h.ZAkt = std::clamp(z, h.Zmin, h.Zmax);
    return h.ZAkt != before;
}

// ---- The line ---------------------------------------------------------------------------------

void TLineBuilder::Add(uint8_t op, float z, float x, float y) {
    // A start is only remembered and goes into the records with the next point. A start without a
    // point therefore leaves no record, and a second start replaces the first. Last returns the
    // pending start, so a rubber band can begin there.
    if (op == 11) {
        pendingStart_ = true;
        start_ = TVectorRecord{11, x, y, 0.0f};
        last_ = start_;
        return;
    }
    if (pendingStart_) {
        records_.push_back(start_);
        pendingStart_ = false;
    }
    const TVectorRecord r{op, x, y, z};
    // Op 10 draws nothing but still becomes last_. After a pen-up the next segment thus begins at
    // the pen-up position and the gap stays open on the screen.
    if (draw_ && op != 10) {
        SetDrawMode(platform::R2_COPYPEN, kLineColour);
        int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        WorldToScreen(last_.X, last_.Y, x1, y1);
        WorldToScreen(x, y, x2, y2);
        DrawLine(x1, y1, x2, y2);
    }
    records_.push_back(r);
    last_ = r;
}

void CopyFreehandStroke(const std::vector<TVectorRecord>& stroke, TLineBuilder& line) {
    if (stroke.size() <= 1) return;
    for (const TVectorRecord& r : stroke) {
        if (r.Op == 11) {
            // The first start opens the line and later ones become pen-ups, so several strokes
            // form one object. Strokes 11 12 12 and 11 12 12 give 11 12 12 10 12 12. Last is
            // tested as well because a pending start is not yet among the records.
            if (line.Records().empty() && line.Last().Op != 11) line.Add(11, 0, r.X, r.Y);
            else line.Add(10, kPenUpZ, r.X, r.Y);
        } else if (r.Op == 10 || r.Op == 12) {
            line.Add(12, r.Z, r.X, r.Y);
        }
    }
}

// Turns control points into the stored form of a spline: start, first point, its control record,
// then the curve as op-12 points with each control point repeated as op 10 behind the curve point
// that reaches it. KeepControlPoints can recover the controls from this and DropControlPoints the
// plain path. No controls give an empty line.
std::vector<TVectorRecord> BuildSplineLine(const std::vector<TVectorRecord>& controls, int16_t steps) {
    std::vector<TVectorRecord> line;
    if (controls.empty()) return line;
    const TVectorRecord& first = controls.front();
    line.push_back(TVectorRecord{11, first.X, first.Y, 0.0f});
    line.push_back(TVectorRecord{12, first.X, first.Y, first.Z});
    line.push_back(TVectorRecord{10, first.X, first.Y, first.Z});
    // Fewer than four control points give no curve, just the three opening records.
    if (controls.size() < 4) return line;
    // Limits the points per span to 1 to 80; the lower bound also keeps the modulo and the
    // division below from meeting zero.
    const int16_t perSpan = static_cast<int16_t>(std::clamp<int>(steps, 1, 80));
    std::vector<TVectorRecord> curve(static_cast<size_t>(perSpan) * controls.size() + 2);
    int32_t count = 0;
    SmoothPolyline3D(controls.data(), static_cast<int32_t>(controls.size()), perSpan, curve.data(), count);
    // curve[0] is the first control point; span k ends on control point k.
    for (int32_t i = 1; i < count; ++i) {
        TVectorRecord r = curve[static_cast<size_t>(i)];
        r.Op = 12;
        line.push_back(r);
        // With 10 points per span and 5 controls, curve point 10 is followed by control point 1
        // and curve point 40 by control point 4.
        if (i % perSpan == 0) {
            const TVectorRecord& c = controls[static_cast<size_t>(i / perSpan)];
            line.push_back(TVectorRecord{10, c.X, c.Y, c.Z});
        }
    }
    return line;
}

// Leaves the path for the sweep: 11 12 10 12 12 10 becomes 11 12 12 12. Pen-ups share op 10 and
// are kept by their Z, otherwise separate strokes would be joined. The first record stays whatever
// its op.
std::vector<TVectorRecord> DropControlPoints(const std::vector<TVectorRecord>& line) {
    std::vector<TVectorRecord> kept;
    for (size_t i = 0; i < line.size(); ++i)
        if (i == 0 || line[i].Op != 10 || line[i].Z <= kPenUpZ) kept.push_back(line[i]);
    return kept;
}

// Meant for splines: the op-12 points are dropped, and only a spline can restore them from its
// control points.
std::vector<TVectorRecord> KeepControlPoints(const std::vector<TVectorRecord>& line) {
    std::vector<TVectorRecord> kept;
    for (const TVectorRecord& r : line)
        if (r.Op == 10 || r.Op == 11) kept.push_back(r);
    return kept;
}

// Begins at index 1 because record 0 is the start, which is not a control point.
std::vector<TVectorRecord> ControlPointsOf(const std::vector<TVectorRecord>& reduced) {
    std::vector<TVectorRecord> controls;
    for (size_t i = 1; i < reduced.size(); ++i)
        if (reduced[i].Op == 10) controls.push_back(reduced[i]);
    return controls;
}

int32_t FindNearestLinePoint(const std::vector<TVectorRecord>& line, float x, float y) {
    // Also the search limit: points 10000 units away or farther are not considered and the result
    // is -1. Between equally distant points the first one wins, since the comparison is strict.
    double best = 10000.0;
    int32_t index = -1;
    for (size_t i = 0; i < line.size(); ++i) {
        // The op-11 start lies on the first point and must not be picked in its place.
        if (line[i].Op != 10 && line[i].Op != 12) continue;
        const double d = std::hypot(static_cast<double>(line[i].X) - x, static_cast<double>(line[i].Y) - y);
        if (d < best) {
            best = d;
            index = static_cast<int32_t>(i);
        }
    }
    return index;
}

// Names beginning with # are standard profiles, prepared with the current curve resolution; other
// names are resolved as project files. The name is replaced in place, so callers that still need
// the short one must keep a copy.
void ResolveLineProfile(std::string& name) {
    if (!name.empty() && name[0] == '#') EnsureDefaultProfile(name, 255, static_cast<int16_t>(CurveResolution));
    else ResolveProjectFile(name, 255);
}

// ---- The settings dialog ----------------------------------------------------------------------

void EditLineEngravingHeights(TProfileSettings& s) {
    TReliefHeader header{};
    ReadCurrentReliefHeader(header);
    TLineHeights h = HeightsOf(s);
    TParamForm form{};
    // Zmax may reach 32767 height steps of the current relief in both directions: a ZStep of 0.001
    // allows -32.767 to 32.767. The limits of ZAkt are the Zmin and Zmax from before the form
    // opened.
    form[0] = MakeParamField(GetMessageText(kMsgZmax, -29), 'S', 8, h.Zmax, -32767 * header.ZStep,
                             32767 * header.ZStep, 3);
    form[1] = MakeParamField(GetMessageText(kMsgZAkt, -29), 'S', 8, h.ZAkt, h.Zmin, h.Zmax, 3);
    form[2] = MakeParamField(GetMessageText(kMsgZStep, -29), 'S', 8, h.ZStep, 0.001f, 10.0f, 3);
    RunParameterFormPlain(GetMessageText(kMsgHeights, -39), form, 3);
    // A cancelled form leaves s untouched. Otherwise the values reach s only, and the dialog
    // stores them when it is accepted.
    if (ExitCode(form) == kFormCancelled) return;
    h.Zmax = form[0].Value;
    h.ZAkt = form[1].Value;
    h.ZStep = form[2].Value;
    StoreHeights(h, s);
    // Derived from the range and renewed with it: Zmax 2.56 and Zmin 0 give 0.01. Zmin has no
    // field in the form and keeps its stored value.
    s.Value275 = (h.Zmax - h.Zmin) / 256.0f;
}

void RunLineEngravingDialog() {
    TProfileSettings s = ReadSettings();
    // Each opening sets the line ends to 1, and accepting stores that, whatever the re-edit of a
    // line left in the settings.
    EdgeOf(s) = 1;
    TPopupPanel preview;
    PlaceProfilePreviewBox(kPreviewSlot, preview);
    TScreenRect box = PanelRect(preview);
    std::string profile = s.ProfileName.str();
    DrawLineProfilePreview(profile, box);
    // Three fixed entries come first, so the combination choices start at 4; the accepting choices
    // begin at 10.
    constexpr int16_t kCombineFlags = 4;
    bool accepted = false;
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kReliefToolDialogOffsetY);
        menu.Title = GetMessageText(kMsgDialogTitle, -39);
        menu.Items[0] = GetMessageText(kMsgChooseProfile, -39);
        menu.ItemPictures[0] = "OEFFNEN";
        menu.Items[1] = GetMessageText(kMsgHeights, -39);
        menu.ItemPictures[1] = "Parameter";
        menu.Items[2] = GetMessageText(kMsgInputKind, -39) + KindText(KindOf(s));
        menu.ItemPictures[2] = KindPicture(KindOf(s));
        menu.ItemStates[2] = 1;
        FillCombineModeMenu(menu, kCombineFlags, ModeOf(s), "RelLinGravPar", false, false);
        RunChoiceMenu(menu);
        const int16_t choice = menu.Choice;
        if (choice <= 0) break;
        if (choice >= 10) {
            accepted = true;
            break;
        }
        switch (choice) {
            case 1:
                ChooseProfileCurve(profile, 255, box, 1);
                DrawLineProfilePreview(profile, box);
                break;
            case 2: EditLineEngravingHeights(s); break;
            // Cycles through the kinds 1, 2, 3 and back to 1; a stored 0 becomes 1.
            case 3: KindOf(s) = static_cast<uint8_t>(KindOf(s) >= 3 ? 1 : KindOf(s) + 1); break;
            default: {
                uint8_t mode = ModeOf(s);
                ApplyCombineModeChoice(choice, kCombineFlags, false, mode);
                ModeOf(s) = mode;
                break;
            }
        }
    }
    ClosePanel(preview);
    // Cancelling drops the changes in s, including those from the heights form.
    if (!accepted) return;
    s.ProfileName = profile.substr(0, 255);
    WriteSettings(s);
}

// ---- The new line -----------------------------------------------------------------------------

void RunLineEngravingCommand() {
    if (!CheckReliefPresent()) return;
    TProfileSettings s = ReadSettings();
    TLineHeights h = HeightsOf(s);
    // Empties the active file, so that no earlier selection is taken for part of the new line.
    WriteVectorRecords(Active(), {}, false);
    MouseWheelDelta = 0;
    TLineBuilder line(true);
    HeightBox box;
    const uint8_t kind = KindOf(s);
    bool started = true;
    switch (kind) {
        case kLineByPositions:
            started = StartEngravingLine(line, kind, h, box);
            if (started) InputPositionsLine(line, h, box);
            break;
        case kLineFreehand:
            // The freehand input stores and rereads s, so the heights go into it first and are
            // taken out again afterwards.
            StoreHeights(h, s);
            InputFreehandLine(line, s);
            h = HeightsOf(s);
            break;
        default:
            started = StartEngravingLine(line, kLineSpline, h, box);
            if (started) InputSplineLine(line, h, box);
            break;
    }
    box.Close();
    ClearStatusLine();
    // Leaves before the settings are written: a line cancelled at its first point changes neither
    // the stored heights nor the relief.
    if (!started) return;
    WriteVectorRecords(Active(), line.Records(), false);
    // Heights stepped during the input become the starting values of the next line.
    StoreHeights(h, s);
    WriteSettings(s);

    std::string profile = WithoutFolder(s.ProfileName.str());
    const uint8_t edge = EdgeOf(s), mode = ModeOf(s);
    WriteLineEngravingProperty(profile, edge, kind, 0.0f, mode);
    // Replaces the short name by the one the sweep needs; the second property write below
    // therefore starts again from s.
    ResolveLineProfile(profile);
    // The copy has to be made before the control points are dropped: the relief object keeps them
    // for the later re-edit, while the sweep gets the active file without them.
    CopyVectorFile(Active(), ReliefObjectPath(), kCopyDraw, kColourReliefObjects);
    if (kind == kLineSpline) WriteVectorRecords(Active(), DropControlPoints(LoadVectorRecords(Active())), false);
    // Has to precede the sweep, which changes the relief.
    TakeReliefUndoCopy();
    SweepLine(profile, edge, true, 0.0f, mode);
    WriteLineEngravingProperty(WithoutFolder(s.ProfileName.str()), edge, kind, 0.0f, mode);
    ClearActiveObjects();
    RedrawView("", 7);
    WarnReliefRangeLimit();
    MouseWheelDelta = 0;
}

// Replays a stored line without screen output, in the order of the function list. An inactive
// entry is left out, and when the snapshot can be reapplied the sweep is skipped.
void RecomputeLineEngraving(int32_t n) {
    TLineEngravingProperty p;
    ReadToolProperty(n, p);
    if (p.CombineMode & kCombineInactive) return;
    std::string profile = p.ProfileFile;
    ResolveLineProfile(profile);
    if (ReapplyReliefSnapshot(n, p.CombineMode)) return;
    // The stored spline still contains its control points, which would otherwise enter the sweep
    // as extra records.
    if (p.EngraveKind == kLineSpline)
        WriteVectorRecords(Active(), DropControlPoints(LoadVectorRecords(Active())), false);
    SweepLine(profile, p.EndStyle, false, p.LowerLimit, p.CombineMode);
    // Kept under the same n, so the next recompute can take the result instead of sweeping again.
    SaveReliefSnapshot(n);
}

namespace {
void RunLineEngravingSettingsCommand() { RunLineEngravingDialog(); }
void RunLineEngravingNewCommand() { RunLineEngravingCommand(); }
}  // namespace

// Connects the re-edit and the recompute to the op of the function list, and the settings dialog
// and the new line to their command hooks. It must run before one of these is called through its
// hook.
void RegisterLineEngravingHooks() {
    RegisterReliefToolEntries(kLineEngravingOp, RunLineEngravingTool, RecomputeLineEngraving);
    RunLineEngravingSettingsCommandHook = RunLineEngravingSettingsCommand;
    RunLineEngravingNewCommandHook = RunLineEngravingNewCommand;
}

}  // namespace zevo
