// The re-edit of an engraving line from the function list: profile, line ends, lower limit
// and combination mode, and the line's points moved, given new heights with the wheel or
// by number, or edited as a table. Stores the property and, when points changed, the line
// in the relief object file; computes nothing.
#include <algorithm>
#include <cmath>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefmodel/StandardProfiles.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "relieftools/LineEngravingTool.h"
#include "relieftools/PointListEditor.h"
#include "core/GeneralSettings.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/PointSnapping.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int16_t kMsgChooseProfile = 1951, kMsgLineEnds = 1959, kMsgLowerLimit = 1969, kMsgMovePoints = 665,
                  kMsgWheelHeights = 2137, kMsgTypeHeights = 2138, kMsgPointTable = 2139, kMsgPickPoint = 727,
                  kMsgWheelPrompt = 2136, kMsgNextPoint = 32, kMsgHeightPrompt = 2134, kMsgHeight = 1016;
// Equals the number of fixed menu entries plus one: seven entries come first here, so the
// combination choices start at 8. FillCombineModeMenu and ApplyCombineModeChoice must get the same
// value, and it has to move when a fixed entry is added or removed.
constexpr int16_t kCombineFlags = 8;
constexpr int16_t kPreviewSlot = 2;
constexpr uint16_t kMarkColour = 12;
constexpr uint8_t kKeyF1 = 59;
constexpr uint8_t kPickExit = 9;
constexpr int16_t kMsgDialogTitle = 3941;

std::string Active() { return WorkFilePath(kActiveObjectsFile); }

// The editing state shared by the four point editors. Record 0 of line is the op-11 start; for a
// spline the vector holds just that start and the op-10 control points. Edits stay in this copy
// until the dialog is accepted, and changed decides then whether the object in the relief file is
// replaced. It is set but not reset, so moving a point back by hand still counts as a change.
struct LineEdit {
    std::vector<TVectorRecord> line;
    float zStep = 0.05f;
    bool changed = false;
};

// Two results with different meanings: Op 0 of the returned point means the user ended the
// picking, while index -1 with another Op means that no editable point was found. The callers
// leave their loop on the first and ask again on the second.
TVectorRecord2D PickLinePoint(const std::string& prompt, const LineEdit& e, int32_t& index) {
    TVectorRecord2D p{};
    InputPointOrKey(prompt, p);
    index = p.Op == 0 ? -1 : FindNearestLinePoint(e.line, p.X, p.Y);
    return p;
}

// Drawing in XOR mode makes a second call with the same coordinates erase the line, so the calls
// must come in pairs; the drag loop relies on this instead of saving the screen.
void XorLine(const TVectorRecord& a, float x, float y) {
    SetDrawMode(platform::R2_XORPEN, XorColour);
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WorldToScreen(a.X, a.Y, x1, y1);
    WorldToScreen(x, y, x2, y2);
    DrawLine(x1, y1, x2, y2);
}

// Drags point i with its neighbour edges as rubber lines until a button; two typed numbers
// win over the cursor. True when its position changed.
bool DragLinePoint(LineEdit& e, int32_t i) {
    ShowStatusText(GetMessageText(kMsgPickPoint, -39));
    WaitMouseButtonsUp();
    ClearKeyQueue();
    std::vector<TVectorRecord> neighbours;
    // Point 1 lies on the start record 0, so a rubber line between them would have no length;
    // edges to the previous record begin with point 2. The last point likewise has just one
    // neighbour.
    if (i > 1) neighbours.push_back(e.line[static_cast<size_t>(i - 1)]);
    if (static_cast<size_t>(i + 1) < e.line.size()) neighbours.push_back(e.line[static_cast<size_t>(i + 1)]);
    float x = e.line[static_cast<size_t>(i)].X, y = e.line[static_cast<size_t>(i)].Y;
    for (const TVectorRecord& n : neighbours) XorLine(n, x, y);
    std::string typed;
    do {
        EditStatusLineText(typed);
        SnapPointToGuideLines(CursorWorldPos);
        if (CursorWorldPos.X != x || CursorWorldPos.Y != y) {
            // Erase with the old position before x and y take the new one; otherwise the old
            // rubber lines would stay on the screen.
            for (const TVectorRecord& n : neighbours) XorLine(n, x, y);
            x = CursorWorldPos.X, y = CursorWorldPos.Y;
            for (const TVectorRecord& n : neighbours) XorLine(n, x, y);
        }
    } while (MouseButtons == 0);
    // The loop leaves its last rubber lines drawn, and this third use of the same coordinates
    // removes them before the marker is set.
    for (const TVectorRecord& n : neighbours) XorLine(n, x, y);
    ClearStatusLine();
    TypedPoints numbers{};
    uint8_t count = 0;
    ParseTypedPoints(typed, numbers, 0, count);
    // Both coordinates must have been typed; with one number or none the cursor position of the
    // last pass stands.
    if (count == 2) x = numbers[0].X, y = numbers[0].Y;
    TVectorRecord& r = e.line[static_cast<size_t>(i)];
    SetDrawMode(platform::R2_COPYPEN, kMarkColour);
    DrawMarker(2, x, y);
    // An exact comparison: a point dropped where it was picked up does not mark the line as
    // changed.
    if (r.X == x && r.Y == y) return false;
    r.X = x;
    r.Y = y;
    // The op-11 start carries the position of the first point, so it moves along with it. Its Z is
    // left alone.
    if (i == 1) {
        e.line[0].X = x;
        e.line[0].Y = y;
    }
    return true;
}

void MoveLinePoints(LineEdit& e) {
    for (;;) {
        int32_t i = -1;
        const TVectorRecord2D p = PickLinePoint(GetMessageText(kMsgPickPoint, -39), e, i);
        if (p.Op == 0) return;
        // No point was near enough: ask again rather than end the command.
        if (i < 0) continue;
        if (DragLinePoint(e, i)) e.changed = true;
    }
}

// The box with a point's height beside its screen position.
void ShowHeightBox(int16_t sx, int16_t sy, float z, platform::Bitmap*& saved, int16_t& boxY) {
    // The box normally spans 20 to 4 pixels above the point: sy 150 with Y1 at 100 gives boxY 130.
    // Less than 16 pixels below the top edge it goes 4 pixels under the point instead: sy 110
    // gives 114.
    boxY = static_cast<int16_t>(sy - GraphicArea.Y1 < 16 ? sy + 4 : sy - 20);
    // The background is saved on the first call for a point only. Later calls redraw the number
    // over the box already there; saving again would capture the box itself.
    if (saved == nullptr) SaveScreenRect(sx + 3, boxY, sx + 68, boxY + 16, saved);
    FillRectangleRgb(sx + 3, boxY, sx + 68, boxY + 16, kRgbWhite);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawFrameRect(sx + 3, boxY, sx + 68, boxY + 16);
    DrawSmallText(sx + 6, boxY + 2, FormatNumber(8, 3, z));
}

// The outer loop picks points, the inner one turns the wheel for the picked point until a mouse
// button or F1. The new height is collected in z and reaches the record after the inner loop, so
// the screen box follows each step while the line changes once.
void WheelLinePointHeights(LineEdit& e) {
    for (;;) {
        int32_t i = -1;
        const TVectorRecord2D p = PickLinePoint(GetMessageText(kMsgWheelPrompt, -39), e, i);
        if (p.Op == 0) return;
        if (i < 0) continue;
        TVectorRecord& r = e.line[static_cast<size_t>(i)];
        SetDrawMode(platform::R2_COPYPEN, kMarkColour);
        DrawMarker(7, r.X, r.Y);
        int16_t sx = 0, sy = 0, boxY = 0;
        WorldToScreen(r.X, r.Y, sx, sy);
        platform::Bitmap* saved = nullptr;
        float z = r.Z;
        ShowHeightBox(sx, sy, z, saved, boxY);
        WaitMouseButtonsUp();
        // Wheel turns left over from before the pick must not count as height steps.
        // WheelKeptForCommand then reserves the wheel for this loop and has to be cleared again on
        // leaving it.
        MouseWheelDelta = 0;
        WheelKeptForCommand = 1;
        for (;;) {
            TrackCursorWithReadoutOrWait();
            if (MouseButtons != 0 || (LastKeyExtended == 1 && LastKeyCode == kKeyF1)) break;
            if (ApplyWheelStep(z, e.zStep)) ShowHeightBox(sx, sy, z, saved, boxY);
        }
        WheelKeptForCommand = 0;
        // The click that ended the wheel loop must be released first, or the next pick would take
        // it as its own.
        WaitMouseButtonsUp();
        if (saved != nullptr) RestoreAndFreeScreenRect(sx + 3, boxY, saved);
        if (z != r.Z) {
            r.Z = z;
            e.changed = true;
        }
    }
}

void EnterLinePointHeights(LineEdit& e) {
    for (;;) {
        int32_t i = -1;
        const TVectorRecord2D p =
            PickLinePoint(GetMessageText(kMsgNextPoint, -39) + " " + GetMessageText(kMsgHeightPrompt, -39), e, i);
        if (p.Op == 0) return;
        if (i < 0) continue;
        TVectorRecord& r = e.line[static_cast<size_t>(i)];
        int32_t sx = 0, sy = 0;
        WorldToScreenLong(r.X, r.Y, sx, sy);
        // Both screen coordinates at or below -32766 mean a point that cannot be placed on the
        // screen, so there is no spot for the input field and another point is asked for.
        if (sx <= -32766 && sy <= -32766) continue;
        // The input field is placed in text cells of 8 by 16 pixels, 80 pixels above the point and
        // held inside the graphic area. A point at 400, 400 gives column 51 and row 20; a point
        // nearer than 80 pixels to the top gives row 0.
        const int16_t column = static_cast<int16_t>(std::max(sx, 0) / 8 + 1);
        const int16_t row = static_cast<int16_t>(std::clamp(sy - 80, 0, std::max(0, GraphicArea.Y2 - 32)) / 16);
        float z = r.Z;
        uint8_t exitCode = 0;
        InputValueWithSteps(GetMessageText(kMsgHeight, -39), column, row, false, z, -9999, 9999, e.zStep, 3, exitCode);
        // This exit code means that the height is to be picked from the relief, and the picked
        // value replaces z. It then goes through the same comparison as a typed one.
        if (exitCode == kPickExit) PickReliefHeight(false, z);
        if (z != r.Z) {
            r.Z = z;
            e.changed = true;
        }
    }
}

// The table gets a copy of the op-10 and op-12 records, and after acceptance they go back in the
// same order. This works because both passes select by the same ops and the number of points is
// fixed for the editor: records 11 12 12 12 give three rows, which return to records 1 to 3. With
// no such record the table is not opened.
void EditLinePointsAsTable(LineEdit& e, const std::string& profile, const TScreenRect& box) {
    std::vector<TVectorRecord> points;
    for (const TVectorRecord& r : e.line)
        if (r.Op == 10 || r.Op == 12) points.push_back(r);
    if (!points.empty() && EditPointList(static_cast<int16_t>(ScreenWidth / 8 - 53), 47, 4,
                                         static_cast<int32_t>(points.size()), points.data(),
                                         GetMessageText(kMsgPointTable, -39), 9)) {
        size_t k = 0;
        for (TVectorRecord& r : e.line)
            if (r.Op == 10 || r.Op == 12) r = points[k++];
        // Acceptance alone counts as a change; the values are not compared with the old ones.
        e.changed = true;
    }
    DrawLineProfilePreview(profile, box);
}

}  // namespace

// ControlPointsOf strips the start record, because BuildSplineLine makes its own start, first
// point and control record from the first control point.
std::vector<TVectorRecord> RebuildSplineLine(const std::vector<TVectorRecord>& reduced, int16_t steps) {
    return BuildSplineLine(ControlPointsOf(reduced), steps);
}

// The emptiness test has to come first, since line[0] is read for the tag. The Z of the start
// record is that tag, not a height.
bool StoreChangedLineObject(const std::string& objectFile, const std::vector<TVectorRecord>& line) {
    return !line.empty() && ReplaceTaggedObject(objectFile, line, line[0].Z);
}

// Loads the settings as defaults, lets the property of the active object override them, runs the
// menu on local copies, and stores everything in one block after acceptance. The height step comes
// from the settings in either case, because the property does not hold one.
void RunLineEngravingTool() {
    CommandCode = kLineEngravingCommand;
    TProfileSettings s = ReadLineSettings();
    LineEdit e;
    e.line = LoadVectorRecords(Active());
    e.zStep = HeightsOf(s).ZStep;
    std::string profile = s.ProfileName.str();
    uint8_t edge = EdgeOf(s), kind = KindOf(s), mode = ModeOf(s);
    float lower = 0.0f;
    int32_t n = 0;
    FindObjectProperty(Active(), 1, n);
    if (n >= 1) {
        TLineEngravingProperty p;
        ReadToolProperty(n, p);
        profile = p.ProfileFile, edge = p.EndStyle, kind = p.EngraveKind, lower = p.LowerLimit, mode = p.CombineMode;
    }
    // A spline is edited through its control points alone. The curve points between them are
    // dropped here and calculated anew after acceptance, so they could not keep changes of their
    // own.
    if (kind == kLineSpline) {
        e.line = KeepControlPoints(e.line);
        WriteVectorRecords(Active(), e.line, false);
    }
    SetDrawMode(platform::R2_COPYPEN, kColourReliefObjects);
    for (const TVectorRecord& r : e.line) DrawMarker(2, r.X, r.Y);
    TPopupPanel preview;
    PlaceProfilePreviewBox(kPreviewSlot, preview);
    TScreenRect box = PanelRect(preview);
    DrawLineProfilePreview(profile, box);

    bool accepted = false;
    // The menu is built again on each pass, so the line end picture, the lower limit and the
    // combination mode show the values just chosen.
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kReliefToolDialogOffsetY);
        menu.Title = GetMessageText(kMsgDialogTitle, -39);
        menu.Items[0] = GetMessageText(kMsgChooseProfile, -39);
        menu.ItemPictures[0] = "OEFFNEN";
        menu.Items[1] = GetMessageText(kMsgLineEnds, -39);
        menu.ItemPictures[1] = edge == 1 ? "RELENDRUND" : "RELENDGLATT";
        menu.Items[2] = GetMessageText(kMsgLowerLimit, -39) + " " + FormatNumber(0, 3, lower);
        menu.ItemPictures[2] = "GrenzeUnten";
        menu.Items[3] = GetMessageText(kMsgMovePoints, -39);
        menu.ItemPictures[3] = "POSVERSC";
        menu.Items[4] = GetMessageText(kMsgWheelHeights, -39);
        menu.ItemPictures[4] = "ScrollZ";
        menu.Items[5] = GetMessageText(kMsgTypeHeights, -39);
        menu.ItemPictures[5] = "ZEIGEPOS3DZ";
        menu.Items[6] = GetMessageText(kMsgPointTable, -39);
        menu.ItemPictures[6] = "PunktListe";
        FillCombineModeMenu(menu, kCombineFlags, mode, "Eingabe", true, false);
        RunChoiceMenu(menu);
        const int16_t choice = menu.Choice;
        if (choice <= 0) break;
        // Choices from 15 up accept, 0 and below cancel, 1 to 7 are the fixed entries, and what
        // lies between goes to the combination mode.
        if (choice >= 15) {
            accepted = true;
            break;
        }
        switch (choice) {
            case 1:
                ChooseProfileCurve(profile, 255, box, 1);
                DrawLineProfilePreview(profile, box);
                break;
            // A toggle between 0 and 1; it relies on edge holding no other value.
            case 2: edge = static_cast<uint8_t>(1 - edge); break;
            case 3: EnterValueOrPickZ(GetMessageText(kMsgLowerLimit, -39), lower, 6, false); break;
            case 4: MoveLinePoints(e); break;
            case 5: WheelLinePointHeights(e); break;
            case 6: EnterLinePointHeights(e); break;
            case 7: EditLinePointsAsTable(e, profile, box); break;
            default: ApplyCombineModeChoice(choice, kCombineFlags, true, mode); break;
        }
    }
    ClosePanel(preview);
    if (accepted) {
        // The settings take the profile name as it was chosen, before it is made project-relative
        // for the property below.
        s.ProfileName = profile.substr(0, 255);
        EdgeOf(s) = edge;
        KindOf(s) = kind;
        ModeOf(s) = mode;
        WriteLineSettings(s);
        std::vector<TVectorRecord> line = e.line;
        if (kind == kLineSpline) line = RebuildSplineLine(e.line, static_cast<int16_t>(CurveResolution));
        // A spline is written back even without changes, because the active file was reduced to
        // control points when the dialog opened. For the other kinds the file still holds the
        // loaded line.
        if (e.changed || kind == kLineSpline) WriteVectorRecords(Active(), line, false);
        if (e.changed) {
            StoreChangedLineObject(ReliefObjectPath(), line);
            DrawVectorFile(ReliefObjectPath(), platform::R2_COPYPEN, kColourReliefObjects, 0);
        }
        // The property comes last, when the records of the active file are final, and stores the
        // project-relative profile name.
        ProjectRelativePli(profile, 255);
        WriteLineEngravingProperty(profile, edge, kind, lower, mode);
    }
    DrawVectorFile(Active(), platform::R2_COPYPEN, kColourReliefObjects, 0);
    ClearActiveObjects();
}

}  // namespace zevo
