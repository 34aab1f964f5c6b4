#include "editing/ActivePlacement.h"

#include <cmath>
#include <numbers>
#include <string>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/Measuring.h"
#include "drawing/SnapModeMenu.h"
#include "editing/RecordTransforms.h"
#include "platform/Dc.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/PointSnapping.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {
namespace {

constexpr float kMinBoxSide = 0.001f;
// The Z that marks the first record of the active objects as their reference point.
constexpr float kReferenceZ = -3.0f;
constexpr int16_t kMsgBasePoint = 730;
constexpr uint8_t kMouseMiddle = 1;
// Snap modes: the points of the active objects; the current layer as the menu's file.
constexpr uint16_t kSnapActiveObjects = 0x8000;
constexpr int16_t kSnapMenuCurrentLayer = -1;
// Marker kind of a spline point in the pictures.
constexpr int16_t kPointMarker = 14;
constexpr uint32_t kSettleMs = 50;
// Below this |cos a| a typed shear angle is a right angle, which shears by nothing.
constexpr double kRightAngleCosine = 1e-9;

int16_t PromptOfMode(uint8_t mode) {
    switch (mode) {
        case 1: return 79;
        case 2: return 46;
        case 3:
        case 4: return 47;
        case 5:
        case 6: return 48;
        case 7: return 80;
        case 8: return 81;
        case 17: return 32;
        case 23: return 74;
        case 24: return 75;
        default: return 0;
    }
}

bool IsMoveMode(uint8_t mode) { return mode == kPlaceMove || mode == kPlaceMoveX || mode == kPlaceMoveY; }

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The transform of one step: a move of the point records by (Dx, Dy), or a map of every
// record; the readout of the preview.
struct PlacementStep {
    bool Move = false;
    float Dx = 0, Dy = 0;
    TPlaneMap Map;
    double Angle = 0;  // the turn, radians
    std::string Readout;
};

std::string AngleReadout(double angle) {
    return "Wi=" + FixedPointText(static_cast<float>(angle * 180.0 / std::numbers::pi), 0, 3);
}

// Moves change only the point records of ops 10, 11 and 12 and the end point of an arc.
void MoveRecords(TVectorArray& array, float dx, float dy) {
    for (int32_t i = 0; i < array.Count; ++i) {
        TVectorRecord& r = array.Records[i];
        const bool arcEnd = r.Op == op::Empty && i > 0 && array.Records[i - 1].Op == op::Arc;
        if (r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::Point3D || arcEnd) {
            r.X += dx;
            r.Y += dy;
        }
    }
}

class Placement {
public:
    Placement(uint8_t mode, uint8_t repeat) : fullMode_(mode), mode_(mode & 15), repeat_(repeat) {
        absolute_ = (mode & kPlaceAbsolute) != 0;
    }
    ~Placement() { FreeVectorArray(array_); }
    Placement(const Placement&) = delete;
    Placement& operator=(const Placement&) = delete;

    void Run();

private:
    uint8_t fullMode_, mode_, repeat_;
    bool absolute_ = false;
    TVectorArray array_{};
    TExtentsPair2D box_{};
    bool hasReference_ = false;
    float refX_ = 0, refY_ = 0;
    float w_ = 0, h_ = 0;
    float previewX_ = 0, previewY_ = 0;
    double previewAngle_ = 0;
    uint16_t savedSnapRadius_ = 0;
    bool snapRadiusTaken_ = false;

    std::string ActiveFile() const { return WorkFilePath(kActiveObjectsFile); }
    bool PreviewRecords() const { return array_.Count <= kPlacementPreviewLimit; }

    bool SetUp();
    bool PickBasePoint();
    void Pass(uint8_t& buttons);
    void RunSnapMenuHidingObjects(std::string& typed);
    void RestoreSnapRadius();
    PlacementStep StepAt(float px, float py, int count, const TypedPoints* typed);
    void DrawPreview();
    void Apply(const std::string& typed);
};

// Set-up: the records, their box (each side at least 0.001 mm), the reference point and
// the scale bases. False when there is nothing to place or the base point pick was
// cancelled.
bool Placement::SetUp() {
    LoadVectorArray(ActiveFile(), array_);
    if (array_.Records == nullptr || array_.Count <= 0) return false;
    GetArrayBounds2D(array_, box_);
    if (box_.Max.X - box_.Min.X < kMinBoxSide) box_.Max.X = box_.Min.X + kMinBoxSide;
    if (box_.Max.Y - box_.Min.Y < kMinBoxSide) box_.Max.Y = box_.Min.Y + kMinBoxSide;
    const TVectorRecord& first = array_.Records[0];
    hasReference_ = first.Op == op::ContourStart && first.Z == kReferenceZ;
    if (hasReference_) {
        refX_ = first.X;
        refY_ = first.Y;
    }
    if (mode_ >= kPlaceScale && mode_ <= kPlaceShear) {
        if (hasReference_) {
            w_ = std::max(box_.Max.X - refX_, refX_ - box_.Min.X);
            h_ = std::max(box_.Max.Y - refY_, refY_ - box_.Min.Y);
        } else {
            refX_ = box_.Min.X;
            refY_ = box_.Min.Y;
            w_ = box_.Max.X - box_.Min.X;
            h_ = box_.Max.Y - box_.Min.Y;
        }
    } else if (!hasReference_) {
        return PickBasePoint();
    }
    return true;
}

// The base point of the moves and the turn: a click snapped to the points of the active
// objects, or a point of the snap-point menu (middle button). A cancelled pick ends the
// placement.
bool Placement::PickBasePoint() {
    TVectorRecord2D point{};
    InputPoint(GetMessageText(kMsgBasePoint, -39), point);
    if (point.Op == 0) return false;
    if (MouseButtons == kMouseMiddle) {
        std::string typed = "X";
        RunSnapModeMenu(point, typed, -2);
        if (MouseButtons == kMouseRight) return false;
        if (typed.empty()) {
            point.X = CursorWorldPos.X;
            point.Y = CursorWorldPos.Y;
        }
    } else {
        SnapPointWithFlags(point, kSnapActiveObjects);
    }
    refX_ = point.X;
    refY_ = point.Y;
    WaitMouseButtonsUp();
    ClearKeyQueue();
    return true;
}

// The snap-point menu during a pass, with the active objects out of its reach: the menu
// snaps to the current layer while "VekAR1.TMP" stands empty, the point-snap radius at 0.
void Placement::RunSnapMenuHidingObjects(std::string& typed) {
    const std::string active = ActiveFile();
    const std::string aside = MakeBackupName(active);
    RenameFileTo(active, aside);
    CreateEmptyFile(active);
    if (!snapRadiusTaken_) {
        savedSnapRadius_ = SnapRadiusPixels;
        snapRadiusTaken_ = true;
    }
    SnapRadiusPixels = 0;
    RunSnapModeMenu(TVectorRecord2D{0, CursorWorldPos.X, CursorWorldPos.Y}, typed, kSnapMenuCurrentLayer);
    DeleteFileIfExists(active);
    RenameFileTo(aside, active);
    DeleteFileIfExists(aside);
    ActiveBufferInUse = 1;
}

// The radius the snap-point menu set to 0 comes back once the pass that used it is over.
void Placement::RestoreSnapRadius() {
    if (!snapRadiusTaken_) return;
    SnapRadiusPixels = savedSnapRadius_;
    snapRadiusTaken_ = false;
}

// The transform for the pointer at (px, py), or for the typed numbers when their count
// fits the mode.
PlacementStep Placement::StepAt(float px, float py, int count, const TypedPoints* typed) {
    PlacementStep step;
    const double v1 = typed ? (*typed)[0].X : 0.0;
    const double v2 = typed ? (*typed)[0].Y : 0.0;
    const double pdx = static_cast<double>(px) - refX_, pdy = static_cast<double>(py) - refY_;
    switch (mode_) {
        case kPlaceMove:
        case kPlaceMoveX:
        case kPlaceMoveY: {
            step.Move = true;
            double dx = pdx, dy = pdy;
            if (mode_ == kPlaceMove && count == 2) {
                dx = v1 - (absolute_ ? refX_ : 0.0);
                dy = v2 - (absolute_ ? refY_ : 0.0);
            } else if (mode_ == kPlaceMoveX && count == 1) {
                dx = v1 - (absolute_ ? refX_ : 0.0);
            } else if (mode_ == kPlaceMoveY && count == 1) {
                dy = v1 - (absolute_ ? refY_ : 0.0);
            }
            if (mode_ == kPlaceMoveX) dy = 0;
            if (mode_ == kPlaceMoveY) dx = 0;
            step.Dx = static_cast<float>(dx);
            step.Dy = static_cast<float>(dy);
            step.Map = MoveMap(step.Dx, step.Dy);
            if (mode_ == kPlaceMove) {
                step.Readout = FormatDistanceReadout(TVectorRecord2D{0, refX_, refY_},
                                                     TVectorRecord2D{0, refX_ + step.Dx, refY_ + step.Dy});
            } else if (mode_ == kPlaceMoveX) {
                step.Readout = "dx=" + FixedPointText(step.Dx, 0, 3);
            } else {
                step.Readout = "dy=" + FixedPointText(step.Dy, 0, 3);
            }
            return step;
        }
        case kPlaceScale:
        case kPlaceScaleX:
        case kPlaceScaleY: {
            double fx = 1.0, fy = 1.0;
            if (count == 1) {
                if (mode_ != kPlaceScaleY) fx = v1 / 100.0;
                if (mode_ != kPlaceScaleX) fy = v1 / 100.0;
            } else {
                if (mode_ != kPlaceScaleY) fx = pdx / w_;
                if (mode_ != kPlaceScaleX) fy = pdy / h_;
                if (mode_ == kPlaceScale) {
                    // Both take the smaller magnitude, each its own sign; with both 0 the
                    // factor is 0 and has no sign to keep.
                    const double m = std::min(std::fabs(fx), std::fabs(fy));
                    fx = std::copysign(m, fx);
                    fy = std::copysign(m, fy);
                }
            }
            step.Map = ScaleMapAbout(refX_, refY_, fx, fy);
            step.Readout = FixedPointText(static_cast<float>((mode_ == kPlaceScaleY ? fy : fx) * 100.0), 0, 2) + "%";
            return step;
        }
        case kPlaceShear: {
            double k = 0.0;
            if (count == 1) {
                const double a = Radians(v1);
                const double c = std::cos(a);
                k = std::fabs(c) <= kRightAngleCosine ? 0.0 : std::sin(a) / c;
            } else {
                k = pdx / (static_cast<double>(box_.Max.Y) - box_.Min.Y);
            }
            step.Map = ShearMap(refY_, k);
            return step;
        }
        case kPlaceRotate: {
            double a = 0.0;
            if (count == 1) {
                a = Radians(v1);
            } else if (pdx > 0) {
                a = std::atan(pdy / pdx);
            } else if (pdx < 0) {
                a = std::numbers::pi - std::atan(pdy / -pdx);
            }
            step.Angle = a;
            step.Map = RotateMapAbout(refX_, refY_, a);
            step.Readout = AngleReadout(a);
            return step;
        }
        default: return step;
    }
}

// The preview at the preview position, in XOR (drawing it twice takes it off): the
// records with ops 10 and 12 as lines, 11 as moves, 17 and 18 as points, or with more
// than kPlacementPreviewLimit records the outline of the box; and the readout.
void Placement::DrawPreview() {
    HideSoftwareCursor();
    SetDrawMode(platform::R2_XORPEN, kColourActiveObjects);
    SetLineStyle(0, 0xFFFF, 1);
    PlacementStep step = StepAt(previewX_, previewY_, 0, nullptr);
    if (mode_ == kPlaceRotate) {
        // The angle follows the pointer only while it lies off the reference's vertical.
        if (previewX_ != refX_) {
            previewAngle_ = step.Angle;
        } else {
            step.Map = RotateMapAbout(refX_, refY_, previewAngle_);
            step.Readout = AngleReadout(previewAngle_);
        }
    }
    if (PreviewRecords()) {
        for (int32_t i = 0; i < array_.Count; ++i) {
            TVectorRecord r = array_.Records[i];
            const bool spline = r.Op == op::SplineEdge || r.Op == op::SplinePoint;
            const bool point = r.Op == op::Point || r.Op == op::Point3D || r.Op == op::ContourStart;
            if (!spline && !point) continue;
            if (!step.Move || point) MapPoint(step.Map, r);
            if (spline)
                DrawMarker(kPointMarker, r.X, r.Y);
            else if (r.Op == op::ContourStart)
                MoveToWorld(r.X, r.Y);
            else
                LineToWorld(r.X, r.Y);
        }
    } else {
        TVectorRecord corners[4] = {{0, box_.Min.X, box_.Min.Y, 0},
                                    {0, box_.Max.X, box_.Min.Y, 0},
                                    {0, box_.Max.X, box_.Max.Y, 0},
                                    {0, box_.Min.X, box_.Max.Y, 0}};
        for (TVectorRecord& c : corners) MapPoint(step.Map, c);
        MoveToWorld(corners[3].X, corners[3].Y);
        for (const TVectorRecord& c : corners) LineToWorld(c.X, c.Y);
    }
    if (!step.Readout.empty()) ShowStatusHint(step.Readout);
}

// The pass ended with the left button: the step is applied to every record and the
// records are written back to "VekAR1.TMP".
void Placement::Apply(const std::string& typed) {
    float px = CursorWorldPos.X, py = CursorWorldPos.Y;
    if (typed.empty()) {
        TVectorRecord2D target{};
        SnapCursorPoint(target);
        px = previewX_ = target.X;
        py = previewY_ = target.Y;
    }
    HideSoftwareCursor();
    if (!hasReference_) TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
    const std::string active = ActiveFile();
    if (repeat_ == kPlaceCopies) {
        int32_t written = 0;
        AppendVectorArray(CurrentLayerFileName(), array_, written);
        UpdateCurrentLayerRecordCount();
        DrawVectorFile(active, platform::R2_COPYPEN, GetPenColour(CurrentLayer), 0);
    } else if (repeat_ == kPlaceMoveThenCopies) {
        repeat_ = kPlaceCopies;
    } else {
        DrawVectorFile(active, platform::R2_COPYPEN, PlateColour, 0);
    }
    SetDrawMode(platform::R2_COPYPEN, kColourActiveObjects);
    SetLineStyle(0, 0xFFFF, 1);

    TypedPoints values{};
    uint8_t count = 0;
    ParseTypedPoints(typed, values, IsMoveMode(mode_) ? 0 : 1, count);
    const PlacementStep step = StepAt(px, py, count, &values);
    if (step.Move) {
        MoveRecords(array_, step.Dx, step.Dy);
        refX_ += step.Dx;
        refY_ += step.Dy;
    } else {
        TransformVectorArray(array_, step.Map);
    }
    for (int32_t i = 0; i < array_.Count; ++i) {
        const TVectorRecord& r = array_.Records[i];
        if (r.Op == op::SplineEdge || r.Op == op::SplinePoint)
            DrawMarker(kPointMarker, r.X, r.Y);
        else
            DrawVectorRecord(r);
    }
    int32_t written = 0;
    SaveVectorArray(active, array_, written);
    FlushPolygon();
}

// One pass: the preview follows the pointer until a button is down (or a key stands for
// one); the left button applies the step. buttons gets the button that ended the pass.
void Placement::Pass(uint8_t& buttons) {
    WaitMouseButtonsUp();
    SleepMs(kSettleMs);
    previewX_ = CursorWorldPos.X;
    previewY_ = CursorWorldPos.Y;
    DrawPreview();
    std::string typed;
    ClearKeyQueue();
    const bool guideLines = (mode_ >= kPlaceMove && mode_ <= kPlaceScaleY) || mode_ == kPlaceMoveX || mode_ == kPlaceMoveY;
    do {
        EditStatusLineText(typed);
        if (MouseButtons == kMouseMiddle) RunSnapMenuHidingObjects(typed);
        buttons = MouseButtons;
        if (guideLines && SnapRadiusPixels == 0) SnapPointToGuideLines(CursorWorldPos);
        if (buttons == 0 && (CursorWorldPos.X != previewX_ || CursorWorldPos.Y != previewY_)) {
            DrawPreview();
            previewX_ = CursorWorldPos.X;
            previewY_ = CursorWorldPos.Y;
            DrawPreview();
        }
    } while (buttons == 0);
    DrawPreview();
    if (buttons == kMouseLeft) Apply(typed);
    RestoreSnapRadius();
}

void Placement::Run() {
    if (!SetUp()) return;
    const int16_t prompt = PromptOfMode(fullMode_);
    if (prompt != 0) ShowStatusText(GetMessageText(prompt, -39));
    uint8_t buttons = 0;
    bool again = false;
    do {
        Pass(buttons);
        again = IsMoveMode(mode_) && buttons != kMouseRight && !IsControlUp() && repeat_ != kPlaceOnce;
    } while (again);
    ClearStatusLine();
    if (buttons != kMouseLeft) {
        DrawVectorFile(ActiveFile(), platform::R2_COPYPEN, kColourActiveObjects, kDrawIgnoreColours);
        if (repeat_ == kPlaceMoveThenCopies) ClearActiveObjects();
    }
}

}  // namespace

void PlaceActiveObjects(uint8_t mode, uint8_t repeat) {
    Placement placement(mode, repeat);
    placement.Run();
}

}  // namespace zevo
