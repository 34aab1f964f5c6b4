/*
 * Mirrors, turns and scales the active objects, and turns whole layers as well. Each command first
 * gathers its points, angle or size from menus, forms and picks, builds one plane map from them
 * and then runs that map over the record files in place. The screen is kept in step by two means:
 * objects are painted out in the plate colour before their file changes and drawn in colour 12
 * afterwards, while markers, boxes and the mirror preview are XOR drawings that vanish when drawn
 * a second time. The undo snapshot has to come before the first write to a file.
 */
#include "editing/MirrorRotateScale.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "editing/ActivePlacement.h"
#include "editing/ContourReversal.h"
#include "editing/RecordTransforms.h"
#include "platform/Dc.h"
#include "text/SignText.h"
#include "text/TextObjects.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/ParamForms.h"
#include "ui/PointInput.h"
#include "ui/PointSnapping.h"
#include "ui/RedrawModes.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"
#include "ui/ZoomCommands.h"

namespace zevo {
namespace {

constexpr uint16_t kSelectionColour = 12;
constexpr uint8_t kSelectionDrawFlags = kDrawIgnoreColours | kDrawIgnorePens;
constexpr int16_t kPickMarkerSize = 3;

// Messages.
constexpr int16_t kMsgFirstPoint = 11;
constexpr int16_t kMsgSecondPoint = 12;
constexpr int16_t kMsgWidth = 13;
constexpr int16_t kMsgHeight = 14;
constexpr uint16_t kMsgTooSmall = 58;
constexpr int16_t kMsgNewSize = 104;
constexpr int16_t kMsgScaleObject = 105;
constexpr int16_t kMsgAngle = 114;
constexpr int16_t kMsgLinePoint1 = 730;
constexpr int16_t kMsgLinePoint2 = 731;
constexpr int16_t kMsgReplacePicture = 732;
constexpr int16_t kMsgRotateFree = 784;
constexpr int16_t kMsgRotateCaption = 1000;
constexpr int16_t kMsgMirrorTitle = 1308;
constexpr int16_t kMsgMirrorAboutLine = 1309;
constexpr int16_t kMsgRotateTitle = 1310;
constexpr int16_t kMsgScaleTitle = 781;
constexpr int16_t kMsgAlignHorizontal = 2003;
constexpr int16_t kMsgAlignVertical = 2004;

// The smallest measured or typed size a dimension scale accepts (mm).
constexpr float kSmallestDimension = 0.001f;
// A box side up to this size counts as none for the box mirror (mm).
constexpr float kFlatBox = 0.01f;
// Angles below these are no turn: typed (degrees) and aligned (radians).
constexpr float kSmallestTypedAngle = 0.001f;
// Serves twice in RotateLayout: as the least angle in radians that is worth a turn, and as the
// least dx or dy in mm by which the slope is divided.
constexpr double kSmallestAlignAngle = 1e-5;

std::string ActiveFile() { return WorkFilePath(kActiveObjectsFile); }

// The box starts zeroed, so its fields have defined values even if the call leaves them unfilled.
TExtentsPair2D BoxOf(const std::string& name) {
    TExtentsPair2D box{};
    GetFileBoundsPair2DBuffered(name, true, box);
    return box;
}

// The reference point of the active objects, when their first record is one.
bool ReferencePoint(TVectorRecord2D& point) {
    // On false the caller's point is left untouched. ScaleActiveToDimension relies on this: it
    // presets its own fixed point and ignores the result.
    TVectorRecord first{};
    if (!ReadFileStart(ActiveFile(), &first, sizeof first)) return false;
    // The mark is a contour start with a Z of exactly -3; the value is exact in a float, so a
    // plain comparison is enough.
    if (first.Op != op::ContourStart || first.Z != -3.0f) return false;
    point = TVectorRecord2D{op::Point, first.X, first.Y};
    return true;
}

// Draws from the file as it stands at the moment of the call. To paint the old picture out, call
// it with PlateColour before the file is transformed; afterwards the old position is no longer
// known.
void DrawActiveObjects(uint16_t colour) {
    HideSoftwareCursor();
    DrawVectorFile(ActiveFile(), platform::R2_COPYPEN, colour, kSelectionDrawFlags);
}

// The first call shows the marker and a second one with the same point takes it away, so whoever
// leaves a marker standing must keep its coordinates unchanged until it is erased.
void XorBoxMarker(const TVectorRecord2D& point) {
    HideSoftwareCursor();
    SetDrawMode(platform::R2_XORPEN, kSelectionColour);
    DrawBoxMarker(kPickMarkerSize, point.X, point.Y);
}

// Question 732 in the status line: true keeps only the transformed objects (their old
// picture is to go); false leaves a copy of the untransformed ones in the current layer.
bool AskReplacePicture() {
    ShowStatusText(GetMessageText(kMsgReplacePicture, -39));
    const bool yes = WaitForYesNo();
    ClearStatusLine();
    return yes;
}

// Mirrors the active objects by the map after question 732, then reverses their
// contours so that each keeps its turning sense; drawn in colour 12. Nothing changes
// when the copy for the current layer could not be written (error message 8 was shown).
void MirrorActiveObjects(const TPlaneMap& map) {
    // Both branches work on the untransformed file and therefore come before TransformRecordFile:
    // one paints the old picture out, the other appends the objects to the current layer in their
    // old position.
    if (AskReplacePicture()) {
        DrawActiveObjects(PlateColour);
    } else {
        if (!AppendActiveObjectsTo(CurrentLayerFileName(), CurrentLayerPen())) return;
        UpdateCurrentLayerRecordCount();
    }
    const std::string active = ActiveFile();
    TransformRecordFile(active, map);
    // A mirror map flips the turning sense and the reversal flips it back. For example (0,0),
    // (1,0), (1,1) runs counter-clockwise; mirrored about x = 0 it becomes (0,0), (-1,0), (-1,1),
    // which runs clockwise, and read backwards it is counter-clockwise again.
    ReverseContoursInFile(active);
    DrawActiveObjects(kSelectionColour);
}

// An item of the command menus: its text and picture.
struct TMenuItem {
    std::string text;
    // Not owned; the menus here pass string literals, which live as long as the program.
    const char* picture;
};

// Runs a choice menu at the pointer with the title and items; the item chosen, 0 when
// cancelled.
int16_t RunMenuAtPointer(int16_t title, const std::vector<TMenuItem>& items) {
    // The choice counts from 1, so items[0] comes back as 1. The callers compare against fixed
    // numbers, which means that inserting or moving an item requires the same change in their
    // branches.
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(title, -39);
    // Items beyond the room of the menu structure are dropped rather than written past its arrays.
    for (size_t i = 0; i < items.size() && i < kChoiceMenuItems; ++i) {
        menu.Items[i] = items[i].text;
        menu.ItemPictures[i] = items[i].picture;
    }
    RunChoiceMenu(menu);
    return menu.Choice;
}

// ---- The rubber line of the line mirror ---------------------------------------------------

// What follows the pointer: the active objects mirrored about the line from the first
// point to the pointer (their first block when the file holds fewer than 5001 records,
// else the outline of their box), and the line itself; XOR in colour 12.
class MirrorPreview {
public:
    // Records or box are read once here and not again while the pointer moves, so the active file
    // must stay unchanged as long as the preview is in use.
    explicit MirrorPreview(const TVectorRecord2D& first) : first_(first) {
        const std::string active = ActiveFile();
        if (GetRecordCount(active) <= static_cast<int32_t>(kBlockRecords)) {
            records_ = LoadVectorRecords(active);
            withRecords_ = true;
        } else {
            box_ = BoxOf(active);
        }
    }
    // Shows the preview for the pointer at (x, y), taking away the one shown before.
    void MoveTo(float x, float y) {
        // Has to come before x_ and y_ are changed, because erasing repeats the old drawing with
        // the old pointer position.
        Hide();
        // With the pointer on the first point the line has no direction and no mirror map can be
        // formed, so nothing is drawn until the pointer moves away.
        shown_ = !(x == first_.X && y == first_.Y);
        x_ = x;
        y_ = y;
        if (shown_) Draw();
    }
    // Clearing shown_ makes a repeated call harmless; without it the second XOR pass would bring
    // the picture back.
    void Hide() {
        if (shown_) Draw();
        shown_ = false;
    }

private:
    // Shows and erases alike. Both passes must produce the same lines, so everything is derived
    // from members that stay the same between them.
    void Draw() const {
        HideSoftwareCursor();
        SetDrawMode(platform::R2_XORPEN, kSelectionColour);
        MoveToWorld(first_.X, first_.Y);
        LineToWorld(x_, y_);
        const TPlaneMap map = MirrorMapAboutLine(first_.X, first_.Y, x_, y_);
        if (withRecords_) {
            bool started = false;  // a line before the first start begins with a move
            for (const TVectorRecord& r : records_) {
                float x = r.X, y = r.Y;
                MapPoint(map, x, y);
                switch (r.Op) {
                    case op::Point:
                    case op::Point3D:
                        if (started)
                            LineToWorld(x, y);
                        else
                            MoveToWorld(x, y);
                        started = true;
                        break;
                    case op::ContourStart:
                        MoveToWorld(x, y);
                        started = true;
                        break;
                    // Spline records get a marker each; the preview does not work out the curve
                    // and leaves the started state as it is.
                    case op::SplineEdge:
                    case op::SplinePoint: DrawMarker(14, x, y); break;
                    default: break;
                }
            }
            return;
        }
        // The four corners are mapped one by one because a box mirrored about a slanted line no
        // longer lies parallel to the axes; mapping just Min and Max would lose its shape.
        float xs[4] = {box_.Min.X, box_.Max.X, box_.Max.X, box_.Min.X};
        float ys[4] = {box_.Min.Y, box_.Min.Y, box_.Max.Y, box_.Max.Y};
        for (int i = 0; i < 4; ++i) MapPoint(map, xs[i], ys[i]);
        MoveToWorld(xs[3], ys[3]);
        for (int i = 0; i < 4; ++i) LineToWorld(xs[i], ys[i]);
    }

    TVectorRecord2D first_;
    std::vector<TVectorRecord> records_;
    TExtentsPair2D box_{};
    bool withRecords_ = false;
    // True while the XOR drawing stands on the screen, that is after an odd number of Draw passes.
    bool shown_ = false;
    float x_ = 0, y_ = 0;
};

// ---- Turning files -------------------------------------------------------------------------

// The box of the scope of RotateLayout (text objects not included).
TExtentsPair2D ScopeBox(uint8_t scope) {
    if (scope == kRotateActiveObjects) return BoxOf(ActiveFile());
    if (scope == kRotateAllLayers) {
        TWorldRect rect{};
        ComputeVisibleExtents(0, rect);
        return TExtentsPair2D{{op::ExtentsMin, rect.X1, rect.Y1}, {op::ExtentsMax, rect.X2, rect.Y2}};
    }
    return BoxOf(CurrentLayerFileName());
}

// Translates the scope into the source for the picks, so that the two points of an alignment snap
// to the objects in question and not to some other layer.
uint8_t SnapSourceOf(uint8_t scope) {
    if (scope == kRotateActiveObjects) return kPickActiveObjects;
    return scope == kRotateAllLayers ? kPickVisibleLayers : kPickCurrentLayer;
}

// Maps a file in place; files without records are left alone.
void TransformFileIfAny(const std::string& name, const TPlaneMap& map) {
    // Less than one record's length counts as empty. The loop over the layers in RotateLayout
    // depends on this, as it calls here for each layer number whether or not the layer holds
    // anything.
    if (GetFileSizeBytes(name) >= static_cast<int32_t>(sizeof(TVectorRecord))) TransformRecordFile(name, map);
}

// The typed angle of RotateLayout in degrees; false when the form was cancelled.
bool AskRotationAngle(float& degrees) {
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(kMsgAngle, -39), 'S', 8, 0.0f, -360.0f, 360.0f, 3);
    RunParameterFormPictured(GetMessageText(kMsgRotateCaption, -39), form, 1, "DreheBild", 200, 120);
    // Set even when the form was cancelled, so the caller must look at the result before using the
    // angle.
    degrees = form[0].Value;
    return ExitCode(form) != 3;
}

// An exact quarter turn about (cx, cy): counter-clockwise (x, y) -> (cx - (y - cy), cy + (x - cx)).
TPlaneMap QuarterTurnAbout(double cx, double cy, bool counterClockwise) {
    // Written with exact zeros and ones, since a cosine of 90 degrees computed from a rounded pi
    // is not quite zero. Example: counter-clockwise about (10, 5) gives E = 15 and F = -5; the
    // point (12, 5) goes to x = -5 + 15 = 10 and y = 12 - 5 = 7.
    TPlaneMap map;
    const double s = counterClockwise ? 1.0 : -1.0;
    map.A = 0.0;
    map.B = -s;
    map.C = s;
    map.D = 0.0;
    map.E = cx + s * cy;
    map.F = cy - s * cx;
    return map;
}

// ---- Two picked points ---------------------------------------------------------------------

// One pick of PickTwoPoints: false unless the left button ended it.
bool PickOnePoint(int16_t prompt, uint8_t source, TVectorRecord2D& point) {
    ShowStatusText(GetMessageText(prompt, -39));
    WaitForViewClick();
    if (MouseButtons != kMouseLeft) return false;
    // The pointer position is the fallback result. The search works on a copy, which serves as
    // both its input and its output, so a search without a hit cannot spoil the point.
    point = TVectorRecord2D{op::Point, CursorWorldPos.X, CursorWorldPos.Y};
    TVectorRecord2D nearest = point;
    int32_t index = 0;
    switch (source) {
        case kPickVisibleLayers: FindNearestInLayers(nearest, kNearestVisibleLayers); break;
        case kPickActiveObjects: FindNearestInFile(ActiveFile(), nearest, index, 0); break;
        default: FindNearestInFile(CurrentLayerFileName(), nearest, index, 0); break;
    }
    // op::Empty means that nothing was found; the raw pointer position then stands.
    if (nearest.Op != op::Empty) point = TVectorRecord2D{op::Point, nearest.X, nearest.Y};
    // The marker stays on the screen after a successful pick, and the point returned is the one
    // needed to erase it.
    XorBoxMarker(point);
    return true;
}

}  // namespace

// After kPickedBoth both markers are still standing and the caller has to remove them or redraw
// the view. After kPickCancelled none is left: a first marker is taken away here when the second
// pick fails.
void PickTwoPoints(TVectorRecord2D& first, TVectorRecord2D& second, uint8_t source, uint8_t& code) {
    code = kPickCancelled;
    if (PickOnePoint(kMsgFirstPoint, source, first)) {
        if (PickOnePoint(kMsgSecondPoint, source, second))
            code = kPickedBoth;
        else
            XorBoxMarker(first);
    }
    ClearStatusLine();
}

// ---- Mirror ------------------------------------------------------------------------------

int16_t ChooseMirrorAxis() {
    // The order is a contract with RunMirrorMenu: 1 to 3 are mirror lines across X, 4 to 6 the
    // same across Y, and 7 is the free line.
    auto text = [](int16_t message) { return GetMessageText(message, -39); };
    return RunMenuAtPointer(kMsgMirrorTitle, {{text(653), "TeModLi"},
                                              {text(654), "TeModZe"},
                                              {text(655), "TeModRe"},
                                              {text(362), "TeModUn"},
                                              {text(361), "TeModMi"},
                                              {text(360), "TeModOb"},
                                              {text(kMsgMirrorAboutLine), "SpiegelDreh"}});
}

void RunMirrorMenu() {
    const int16_t item = ChooseMirrorAxis();
    // Leaves before the snapshot below, since MirrorAboutLine takes its own.
    if (item == 7) {
        MirrorAboutLine();
        return;
    }
    if (item < 1 || item > 6) return;
    // The current layer is included because answering no to question 732 appends a copy of the
    // objects to it.
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
    const TExtentsPair2D box = BoxOf(ActiveFile());
    if (box.Max.X - box.Min.X <= kFlatBox && box.Max.Y - box.Min.Y <= kFlatBox) return;
    // Items 1 ... 3: the left edge, the centre line, the right edge; 4 ... 6 likewise in Y.
    const int side = (item - 1) % 3;
    TPlaneMap map;
    if (item <= 3) {
        // Example: for a box from X = 10 to 30, item 2 gives side 1 and c = 20, so the left edge
        // at 10 lands on 30 and the box keeps its place. Item 1 gives c = 10, and the right edge
        // goes to -10.
        const double c = side == 0 ? box.Min.X : side == 1 ? (box.Min.X + box.Max.X) / 2.0 : box.Max.X;
        // Any two different points with X = c describe the vertical line; the distance of 1 has no
        // meaning of its own.
        map = MirrorMapAboutLine(c, 0.0, c, 1.0);
    } else {
        const double c = side == 0 ? box.Min.Y : side == 1 ? (box.Min.Y + box.Max.Y) / 2.0 : box.Max.Y;
        map = MirrorMapAboutLine(0.0, c, 1.0, c);
    }
    MirrorActiveObjects(map);
}

void MirrorAboutLine() {
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
    TVectorRecord2D first{};
    InputPoint(GetMessageText(kMsgLinePoint1, -39), first);
    // Nothing has been drawn or changed up to here, so leaving needs no clean-up.
    if (first.Op == op::Empty || MouseButtons != kMouseLeft) return;
    SnapPoint(first, SnapMode);

    ShowStatusText(GetMessageText(kMsgLinePoint2, -39));
    MirrorPreview preview(first);
    // The click that set the first point must be released first, as the loop below ends as soon as
    // a button is down.
    WaitMouseButtonsUp();
    ClearKeyQueue();
    std::string typed;
    float shownX = first.X, shownY = first.Y;
    do {
        EditStatusLineText(typed);
        // The button is tested again because it may have gone down while the status line was being
        // served. Comparing with the last position shown keeps a resting pointer from redrawing
        // the preview at each pass, which would flicker.
        if (MouseButtons == 0 && (CursorWorldPos.X != shownX || CursorWorldPos.Y != shownY)) {
            shownX = CursorWorldPos.X;
            shownY = CursorWorldPos.Y;
            preview.MoveTo(shownX, shownY);
        }
    } while (MouseButtons == 0);
    // Kept at once, since MouseButtons follows the mouse and may have changed by the time the
    // decisions below are made.
    const uint8_t button = MouseButtons;
    // Erasing switches to XOR mode, so copy mode can be restored only after it.
    preview.Hide();
    SetCopyMode();

    TVectorRecord2D second{op::Point, CursorWorldPos.X, CursorWorldPos.Y};
    TypedPoints typedPoints{};
    uint8_t count = 0;
    // Typed text counts only when the left button confirms it. Typed coordinates then take
    // precedence over the pointer and are not snapped; the pointer position is.
    if (button == kMouseLeft) ParseTypedPoints(typed, typedPoints, 2, count);
    if (count == 2)
        second = TVectorRecord2D{op::Point, typedPoints[0].X, typedPoints[0].Y};
    else if (SnapRadiusPixels != 0)
        SnapPoint(second, SnapMode);
    ClearStatusLine();

    // Compared after snapping, because the snap can pull the second point onto the first; two
    // equal points define no line and the objects stay as they are.
    if (button == kMouseLeft && (second.X != first.X || second.Y != first.Y)) {
        MirrorActiveObjects(MirrorMapAboutLine(first.X, first.Y, second.X, second.Y));
    } else if (button != kMouseLeft) {
        DrawActiveObjects(kSelectionColour);
    }
    // Keeps the closing click from being taken as input by whatever runs next.
    WaitMouseButtonsUp();
}

// ---- Rotate ------------------------------------------------------------------------------

void RunRotateMenu() {
    const int16_t choice = RunMenuAtPointer(kMsgRotateTitle, {{"+90\xF8", "drehep90"},
                                                              {"-90\xF8", "drehem90"},
                                                              {GetMessageText(kMsgRotateFree, -39), "DREHEN"},
                                                              {GetMessageText(kMsgAlignHorizontal, -39), "DreheWagger"},
                                                              {GetMessageText(kMsgAlignVertical, -39), "DreheSenkr"}});
    switch (choice) {
        case 1: RotateActiveQuarterTurn(true); break;
        case 2: RotateActiveQuarterTurn(false); break;
        case 3: PlaceActiveObjects(kPlaceRotate, kPlaceOnce); break;
        // Scope, fixed point and mode occupy separate bits of the flags, so one value of each can
        // be joined by OR.
        case 4: RotateLayout(kRotateActiveObjects | kRotateAboutBoxCentre | kRotateAlignHorizontal); break;
        case 5: RotateLayout(kRotateActiveObjects | kRotateAboutBoxCentre | kRotateAlignVertical); break;
        default: break;
    }
}

void RotateActiveQuarterTurn(bool counterClockwise) {
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
    DrawActiveObjects(PlateColour);
    TVectorRecord2D centre{};
    // A reference point lies on the centre of the turn and so maps onto itself, and a box turned a
    // quarter about its centre keeps that centre. Either way repeated turns go about the same
    // spot, and four of them restore the position apart from rounding.
    if (!ReferencePoint(centre)) {
        const TExtentsPair2D box = BoxOf(ActiveFile());
        centre = TVectorRecord2D{op::Point, (box.Min.X + box.Max.X) / 2.0f, (box.Min.Y + box.Max.Y) / 2.0f};
    }
    TransformRecordFile(ActiveFile(), QuarterTurnAbout(centre.X, centre.Y, counterClockwise));
    DrawActiveObjects(kSelectionColour);
}

void RotateLayout(uint8_t flags) {
    // Bits 0-1 hold the way the angle is found, bits 2-3 the fixed point and bits 4-5 the scope.
    const uint8_t mode = flags & 3;
    const uint8_t fixedPoint = flags & 12;
    const uint8_t scope = flags & 48;
    if (!ConfirmEditSpecialData(CurrentLayerFileName(), CurrentLayerPen(), kConfirm3DPoints)) return;
    // The question concerns layer scopes alone; turning just the active objects does not touch the
    // text objects.
    if (scope != kRotateActiveObjects && HasTextObjects() && !AskTextIntoGraphic()) return;
    HideSoftwareCursor();
    SetDrawMode(platform::R2_XORPEN, kSelectionColour);

    double angle = 0.0;
    TVectorRecord2D centre{};
    // Called once the corner is known: the lower left of the box for a typed angle, the first
    // point after sorting for an alignment. The corner is the centre when the flags name neither
    // plate nor box.
    auto centreByFlags = [&](const TVectorRecord2D& corner) {
        if (fixedPoint == kRotateAboutPlateCentre) {
            centre = TVectorRecord2D{op::Point, (PlateRect.X1 + PlateRect.X2) / 2.0f, (PlateRect.Y1 + PlateRect.Y2) / 2.0f};
        } else if (fixedPoint == kRotateAboutBoxCentre) {
            const TExtentsPair2D box = ScopeBox(scope);
            centre = TVectorRecord2D{op::Point, (box.Min.X + box.Max.X) / 2.0f, (box.Min.Y + box.Max.Y) / 2.0f};
        } else {
            centre = corner;
        }
    };

    if (mode == kRotateTypedAngle) {
        const TExtentsPair2D box = ScopeBox(scope);
        const TWorldRect rect{op::ExtentsMin, box.Min.X, box.Min.Y, op::ExtentsMax, box.Max.X, box.Max.Y};
        centreByFlags(TVectorRecord2D{op::Point, box.Min.X, box.Min.Y});
        DrawWorldRect(rect);
        XorBoxMarker(centre);
        float degrees = 0.0f;
        const bool accepted = AskRotationAngle(degrees);
        if (!accepted || std::fabs(degrees) < kSmallestTypedAngle) {
            // The mode is set anew because the form has drawn in between; the same rectangle and
            // marker drawn again in XOR disappear.
            SetDrawMode(platform::R2_XORPEN, kSelectionColour);
            DrawWorldRect(rect);
            XorBoxMarker(centre);
            return;
        }
        angle = degrees * std::numbers::pi / 180.0;
    } else if (mode == kRotateAlignHorizontal || mode == kRotateAlignVertical) {
        TVectorRecord2D p1{}, p2{};
        uint8_t code = kPickCancelled;
        PickTwoPoints(p1, p2, SnapSourceOf(scope), code);
        if (code != kPickedBoth) return;
        const TVectorRecord2D picked1 = p1, picked2 = p2;
        // Makes p1 the left point, or the lower one for a vertical alignment, whatever the order
        // of the clicks. The angle is the same either way, but p1 may become the centre and would
        // then stay in place.
        if (mode == kRotateAlignHorizontal ? p2.X < p1.X : p2.Y < p1.Y) std::swap(p1, p2);
        const double dx = static_cast<double>(p2.X) - p1.X, dy = static_cast<double>(p2.Y) - p1.Y;
        // The turn undoes the slope of the line and stays within 90 degrees. For points (0,0) and
        // (10,10) the horizontal case gives -atan(1) = -45 degrees and the vertical case +45
        // degrees. A dx or dy near zero would make the quotient overflow or undefined, so the
        // angle is then taken as 0 and the objects are not turned.
        if (mode == kRotateAlignHorizontal)
            angle = std::fabs(dx) <= kSmallestAlignAngle ? 0.0 : -std::atan(dy / dx);
        else
            angle = std::fabs(dy) <= kSmallestAlignAngle ? 0.0 : std::atan(dx / dy);
        centreByFlags(p1);
        if (std::fabs(angle) <= kSmallestAlignAngle) {
            XorBoxMarker(picked1);
            XorBoxMarker(picked2);
            return;
        }
    } else {
        return;
    }

    // One map serves all files of the scope, which keeps the layers in register with each other.
    // The snapshots come after the last way to cancel, so an abandoned command takes none.
    const TPlaneMap map = RotateMapAbout(centre.X, centre.Y, angle);
    if (scope == kRotateActiveObjects) {
        TakeUndoSnapshot(kUndoActiveObjects);
        TransformFileIfAny(ActiveFile(), map);
    } else if (scope == kRotateAllLayers) {
        TakeUndoSnapshot(kUndoAllLayers | kUndoSignTexts);
        for (int layer = 0; layer <= MaxLayer; ++layer) TransformFileIfAny(LayerFileName(layer), map);
    } else {
        TakeUndoSnapshot(kUndoCurrentLayer | kUndoSignTexts);
        TransformFileIfAny(CurrentLayerFileName(), map);
    }
    // The XOR marks were not erased on this path; the new picture has to replace them along with
    // the old objects.
    RefreshView(2);
    ClearStatusLine();
}

// ---- Scale -------------------------------------------------------------------------------

void RunScaleMenu() {
    auto text = [](int16_t message) { return GetMessageText(message, -39); };
    const int16_t choice = RunMenuAtPointer(kMsgScaleTitle, {{text(kMsgScaleObject), "MASS"},
                                                             {text(1317), "MASS"},
                                                             {text(1318), "MASS"},
                                                             {text(2723), "MASS"},
                                                             {text(2724), "MASS"},
                                                             {text(1020), "VERZERRX"},
                                                             {text(1021), "VERZERRY"}});
    switch (choice) {
        case 1: PlaceActiveObjects(kPlaceScale, kPlaceOnce); break;
        case 2: ScaleActiveToDimension(kDimensionPickedWidth); break;
        case 3: ScaleActiveToDimension(kDimensionPickedHeight); break;
        case 4: ScaleActiveToDimension(kDimensionBoxWidth); break;
        case 5: ScaleActiveToDimension(kDimensionBoxHeight); break;
        case 6: PlaceActiveObjects(kPlaceScaleX, kPlaceOnce); break;
        case 7: PlaceActiveObjects(kPlaceScaleY, kPlaceOnce); break;
        default: break;
    }
}

void ScaleActiveToDimension(uint8_t kind) {
    // The range test relies on the four kinds having consecutive values from kDimensionPickedWidth
    // to kDimensionBoxHeight.
    if (kind < kDimensionPickedWidth || kind > kDimensionBoxHeight) return;
    const bool picked = kind == kDimensionPickedWidth || kind == kDimensionPickedHeight;
    TVectorRecord2D p1{}, p2{};
    if (picked) {
        uint8_t code = kPickCancelled;
        PickTwoPoints(p1, p2, kPickActiveObjects, code);
        if (code != kPickedBoth) return;
    } else {
        const TExtentsPair2D box = BoxOf(ActiveFile());
        // The lower left corner doubles as the fixed point further down, so a box scaled by its
        // width or height grows to the right and upwards unless a reference point says otherwise.
        p1 = TVectorRecord2D{op::Point, box.Min.X, box.Min.Y};
        p2 = TVectorRecord2D{op::Point, box.Max.X, box.Max.Y};
    }
    // To be run exactly once on each way out after picking, as a second run would show the markers
    // again. It reads p1 and p2 when called, so these must not be altered before; the fixed point
    // below is a copy for that reason.
    auto eraseMarks = [&] {
        if (!picked) return;
        XorBoxMarker(p1);
        XorBoxMarker(p2);
    };

    const bool width = kind == kDimensionPickedWidth || kind == kDimensionBoxWidth;
    const float measured = width ? std::fabs(p2.X - p1.X) : std::fabs(p2.Y - p1.Y);
    // Also protects the division that forms the factor from a zero or tiny measure.
    if (measured < kSmallestDimension) {
        eraseMarks();
        ShowErrorMessage(kMsgTooSmall);
        return;
    }
    const std::string caption =
        GetMessageText(width ? kMsgWidth : kMsgHeight, -39) + " " + FormatNumber(8, 3, measured);
    // Preset with the measured size, so confirming the form unchanged gives a factor of 1.
    float size = measured, unused2 = 0, unused3 = 0, unused4 = 0;
    uint8_t exitCode = 0;
    EditValuesForm(caption, GetMessageText(kMsgNewSize, -39), size, "", unused2, "", unused3, "", unused4, 1,
                   exitCode);
    if (exitCode == 3) {
        eraseMarks();
        return;
    }
    // Catches zero and negative entries too, which would collapse or flip the objects.
    if (size < kSmallestDimension) {
        eraseMarks();
        ShowErrorMessage(kMsgTooSmall);
        return;
    }

    // Example: measured 40, entered 50 gives 1.25. The factor is applied to both axes, so a new
    // width changes the height in proportion.
    const double factor = static_cast<double>(size) / measured;
    TakeUndoSnapshot(kUndoActiveObjects);
    DrawActiveObjects(PlateColour);
    eraseMarks();
    TVectorRecord2D fixed = p1;
    // Overwrites the preset with the reference point if there is one; otherwise the first picked
    // point or the box corner stays in place.
    ReferencePoint(fixed);
    TransformRecordFile(ActiveFile(), ScaleMapAbout(fixed.X, fixed.Y, factor, factor));
    DrawActiveObjects(kSelectionColour);
}

}  // namespace zevo
