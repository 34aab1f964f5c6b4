/*
 * Turns a centre and a size, or two opposite points, into a full circle or ellipse on the layer.
 * The command code picks a shape and an output variant, and one routine takes it through the same
 * stages: anchor, live XOR preview, final size from typed numbers or the cursor, then output.
 * TRound recomputes centre and radii at each cursor update and leaves the preview in
 * Construction.PointBuffer. Record 0 of that buffer is the start point written at the end, so the
 * preview must be refreshed with the final size before anything goes to the layer.
 */
#include "drawing/Circles.h"

#include <cmath>
#include <string>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "drawing/Arcs.h"
#include "drawing/ConstructionFrame.h"
#include "drawing/CurvePreview.h"
#include "ui/CursorTracking.h"
#include "ui/PointInput.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr float kFullTurn = 6.28318530718f;
constexpr int16_t kMsgFirstPoint = 11;
constexpr int16_t kMsgSecondPoint = 12;
constexpr int16_t kMsgEllipseRadii = 24;
constexpr int16_t kMsgRadius = 35;

enum class TRoundShape : uint8_t { CircleByCentre, CircleByDiameter, EllipseByCentre, EllipseByCorners };

// A shape in the making: its centre and signed radii.
struct TRound {
    TRoundShape Shape;
    TVectorRecord2D Anchor;  // the centre, or the first point of the two-point shapes
    float CentreX = 0.0f, CentreY = 0.0f;
    // An ellipse taken from the cursor keeps the sign of the offset here; the sign decides on
    // which side the start point lies and which way the turn runs.
    float RadiusX = 0.0f, RadiusY = 0.0f;

    bool IsCircle() const { return Shape == TRoundShape::CircleByCentre || Shape == TRoundShape::CircleByDiameter; }

    // Centre and radii from the cursor (or the typed second point).
    void From(float x, float y) {
        const float dx = x - Anchor.X, dy = y - Anchor.Y;
        switch (Shape) {
            case TRoundShape::CircleByCentre:
                CentreX = Anchor.X;
                CentreY = Anchor.Y;
                RadiusX = RadiusY = std::hypot(dx, dy);
                break;
            case TRoundShape::CircleByDiameter:
                CentreX = (Anchor.X + x) / 2.0f;
                CentreY = (Anchor.Y + y) / 2.0f;
                RadiusX = RadiusY = std::hypot(dx, dy) / 2.0f;
                break;
            case TRoundShape::EllipseByCentre:
                CentreX = Anchor.X;
                CentreY = Anchor.Y;
                RadiusX = dx;
                RadiusY = dy;
                break;
            // Corners (0, 0) and (-10, 4) give the centre (-5, 2) and the radii -5 and 2, so the
            // start point at centre + RadiusX lies at (-10, 2).
            case TRoundShape::EllipseByCorners:
                CentreX = (Anchor.X + x) / 2.0f;
                CentreY = (Anchor.Y + y) / 2.0f;
                RadiusX = dx / 2.0f;
                RadiusY = dy / 2.0f;
                break;
        }
    }

    // The start point into buffer record 0 and the preview of the full turn.
    void Preview() const {
        TConstructionState& s = Construction;
        s.PointBuffer[0] = TVectorRecord2D{op::ContourStart, CentreX + RadiusX, CentreY};
        // Steps per radian: the mean radius times PreviewDensity, which is ViewScaleX / 16. A
        // radius of 40 at 4 pixels per unit gives 10 steps per radian, one for each 16 pixels of
        // arc, before GenerateCurvePoints clamps it.
        const float density = (std::fabs(RadiusX) + std::fabs(RadiusY)) / 2.0f * s.PreviewDensity;
        GenerateCurvePoints(false, density, kFullTurn, 0.0f, RadiusY, RadiusX);
        const std::string hint = IsCircle() ? "R=" + FormatNumber(0, 3, RadiusX)
                                            : "RX=" + FormatNumber(0, 3, RadiusX) + " RY=" + FormatNumber(0, 3, RadiusY);
        ShowStatusHint(hint);
    }
};

void DrawRoundShape(TRoundShape shape, TCurveVariant variant) {
    TConstructionState& s = Construction;
    const bool twoPoint = shape == TRoundShape::CircleByDiameter || shape == TRoundShape::EllipseByCorners;
    // For the centre shapes LastPoint must already hold the centre; for the two-point shapes the
    // input below replaces the anchor.
    TRound round{shape, s.LastPoint};
    if (twoPoint) {
        InputConstructionPoint(GetMessageText(kMsgFirstPoint, -39), round.Anchor);
        if (s.Buttons != kMouseLeft) return;
        round.From(round.Anchor.X, round.Anchor.Y);
    } else {
        round.From(CursorWorldPos.X, CursorWorldPos.Y);
        if (shape == TRoundShape::EllipseByCentre) {
            round.RadiusX = std::fabs(round.RadiusX);
            round.RadiusY = std::fabs(round.RadiusY);
        }
    }
    // Preview assigns record 0 without a size check, so the buffer needs at least one record.
    if (s.PointBuffer.empty()) s.PointBuffer.resize(1);
    round.Preview();
    // The click that gave the centre or the first point may still be held: the loop below
    // ends on a button, and would take that press as the final point (a radius of 0).
    WaitMouseButtonsUp();
    const int16_t prompt = shape == TRoundShape::CircleByCentre    ? kMsgRadius
                           : shape == TRoundShape::EllipseByCentre ? kMsgEllipseRadii
                                                                   : kMsgSecondPoint;
    auto update = [&](const TVectorRecord2D& c) {
        round.From(c.X, c.Y);
        round.Preview();
    };
    RunCurvePreviewLoop(GetMessageText(prompt, -39), false, false, update);

    // Typed numbers count when they are exactly as many as the shape takes.
    TypedPoints numbers{};
    uint8_t count = 0;
    ParseTypedPoints(s.TypedText, numbers, 0, count);
    const uint8_t wanted = shape == TRoundShape::CircleByCentre ? 1 : 2;
    // Erases the last preview while the buffer still holds exactly the points drawn; the branches
    // below refill the buffer without drawing it.
    XorDrawPointBuffer(s.PointCount);
    // The centre of both centre shapes stays at the anchor wherever the cursor went, so typed
    // numbers replace the radii alone.
    if (count == wanted && shape == TRoundShape::CircleByCentre) {
        round.RadiusX = round.RadiusY = numbers[0].X;
        round.Preview();
    } else if (count == wanted && shape == TRoundShape::EllipseByCentre) {
        round.RadiusX = numbers[0].X;
        round.RadiusY = numbers[0].Y;
        round.Preview();
    } else if (count == wanted) {
        update(TVectorRecord2D{op::Point, numbers[0].X, numbers[0].Y});
    } else {
        TVectorRecord2D c;
        TakeConstructionPoint(c);
        update(c);
    }

    // A circle or ellipse without size has no outline to write.
    if (s.Buttons != kMouseLeft || round.RadiusX == 0.0f || round.RadiusY == 0.0f) return;
    TVectorRecord2D start = s.PointBuffer[0];
    // RecordCount was read when the command began and nothing has been appended since, so it is
    // the index that the start record gets.
    const int32_t startIndex = s.RecordCount;
    WriteConstructionPoint(start);
    // Set only after the write, whose closing test would otherwise compare the point with itself
    // and report a closed contour. It must be in place before FinishFullEllipse, which ends the
    // turn on this start.
    s.ContourStart = start;
    s.ContourStartIndex = startIndex;
    s.LastPoint = start;
    FinishFullEllipse(variant, round.RadiusY, round.RadiusX);
}

}  // namespace

void RunCircleConstruction(uint16_t code) {
    switch (code) {
        case 100: DrawRoundShape(TRoundShape::CircleByCentre, TCurveVariant::Points); return;
        case 227: DrawRoundShape(TRoundShape::CircleByCentre, TCurveVariant::Record); return;
        case 101: DrawRoundShape(TRoundShape::CircleByDiameter, TCurveVariant::Points); return;
        case 228: DrawRoundShape(TRoundShape::CircleByDiameter, TCurveVariant::Record); return;
        case 96: DrawRoundShape(TRoundShape::EllipseByCentre, TCurveVariant::Points); return;
        case 234: DrawRoundShape(TRoundShape::EllipseByCentre, TCurveVariant::Record); return;
        case 97: DrawRoundShape(TRoundShape::EllipseByCorners, TCurveVariant::Points); return;
        case 235: DrawRoundShape(TRoundShape::EllipseByCorners, TCurveVariant::Record); return;
        default: return;
    }
}

}  // namespace zevo
