// The four cycles that find a workpiece on the machine table with the touch probe and give
// its centre in machine X and Y:
//   rectangle edges      four sides touched from outside; centre X from sides 1 and 3,
//                        centre Y from sides 2 and 4
//   rectangle + offset   sides 1 and 3 give centre X; side 2 plus EdgeOffsetY gives Y
//   circle from outside  three touches on a cylinder; the circle through them
//   circle from inside   three touches on the wall of a bore from one start point
//
// A side is named by the direction the probe moves in: side 1 +X (0 degrees), side 2 +Y
// (90), side 3 -X (180), side 4 -Y (270); a circle point moves at its own angle. A touch
// is made by the LANG MCG's switching probe when CanProbeAutomatically, otherwise the
// operator drives to the edge in the position entry and confirms.
//
// Start points, ProbeMaxTravel, ProbeTipDiameter and EdgeOffsetY live in the machine
// record (the caller stores it); what was measured lives only while the dialog is open.
// A value of kNotMeasured (-9999.999) means "not measured"; a value counts when it is
// above it.
//
// A manual touch the operator cancels is not a measurement: the side or point stays as
// it was (measured or not), so no centre is ever computed from a value never measured.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/MachineSections.h"
#include "core/ScreenLayout.h"

namespace zevo {

inline constexpr float kNotMeasured = -9999.999f;

enum class TProbeCycle : uint8_t { RectEdges, RectOffset, OuterCircle, InnerCircle };

// The measured state of one dialog run. Touch k (0-based selector) holds the touched
// machine X and Y; Measured has bit k set once touch k was made.
struct TProbeCycleState {
    TProbeCycle Cycle = TProbeCycle::RectEdges;
    uint8_t Measured = 0;
    float TouchX[4] = {0, 0, 0, 0};
    float TouchY[4] = {0, 0, 0, 0};
    float CentreX = kNotMeasured;
    float CentreY = kNotMeasured;
    float Radius = kNotMeasured;  // circle cycles only
};

// The number of sides or points of a cycle (4, 3, 3, 3).
int ProbeCycleSelectors(TProbeCycle cycle);
// The path angle of selector k (0-based): 0, 90, 180, 270 for the rectangle sides, the
// point's Angle for the circles.
float ProbeSelectorAngle(const TMachineRecord& machine, TProbeCycle cycle, int k);

// The machine direction of a touch at the path angle: the path direction (cos, sin)
// taken through the axis letters of machine X and Y as the workpiece-to-machine
// conversion takes a point ("X", "Y" as is, "x", "y" negated), in degrees in
// (-180, 180]. False when a letter is none of X, Y, x, y (that axis then keeps the
// path's own component).
bool MachineProbeAngle(const TMachineRecord& machine, float pathAngle, float& machineAngle);

// True for a LANG MCG (type 2) with ProbeAutomatic 'J'; otherwise the warning of messages
// 3046, 3047 and 3048 on three lines, and false.
bool CanProbeAutomatically(const TMachineRecord& machine);

// One automatic touch in the XY plane from the start point at the path angle, at most
// `maximum` mm (McgProbeAlong with the lift mode). x, y := the start first; only a LANG
// MCG moves. Unknown axis letters ask message 3049 and 15 first; the touch is made only
// on yes.
void ProbeHorizontal(uint8_t liftMode, const TMachineRecord& machine, float& x, float startX, float startY,
                     float startZ, float angle, float maximum, float& y);

// The position entry from (x, y, z) with the caption: X, Y and Z entered, no end-position
// question, teaching by hand when TeachInOption is 'J'. False (values unchanged) when the
// operator cancelled (CalcErrorCode 1).
bool TeachProbePosition(float& x, float& y, float& z, const std::string& caption, TMachineRecord& machine);

// Records touch k (0-based) and computes the results it allows:
//   rectangle edges  X from sides 1, 3, Y from sides 2, 4 (only the pair of k)
//   offset cycle     X from sides 1, 3; after side 2: Y of side 2 + EdgeOffsetY for a
//                    machine Y letter 'X' or 'Y', minus it for 'x' or 'y', else unchanged
//   circles          once all three points are measured: the circle through them;
//                    radius = distance of point 1 from the centre - ProbeTipDiameter / 2,
//                    at least 0 (collinear points: radius 9999.999 with no centre)
void RecordProbeTouch(TProbeCycleState& state, const TMachineRecord& machine, int k, float x, float y);

// The take-over: shows message 3037 (X only), 3038 (Y only), 3039 (both) or 3040 and 3041
// (neither) and gives the results that count in x and y (the others kNotMeasured).
// True when something was taken over (the dialog accepts), false when nothing was.
bool TakeOverProbeResults(const TProbeCycleState& state, float& x, float& y);

// The places of a cycle's dialog on the current screen: the panel (384 x 320, centred),
// the buttons input, measure and take-over, the selectors of the sides or points, the
// value column and the text row of value row 0.
struct TProbeCycleLayout {
    int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    TScreenRect Buttons[3]{};
    TScreenRect Selectors[4]{};
    int16_t LabelColumn = 0, ValueColumn = 0, FirstRow = 0;
    int16_t PictureX = 0, PictureY = 0;
};
TProbeCycleLayout ProbeCycleDialogLayout(TProbeCycle cycle);

// The dialogs. Both outputs start at kNotMeasured and receive what was taken over; the
// machine record keeps edited start points, travel, tip diameter and offset.
void RunRectEdgeProbing(TMachineRecord& machine, float& centreX, float& centreY);
void RunRectOffsetProbing(TMachineRecord& machine, float& centreX, float& centreY);
void RunOuterCircleProbing(TMachineRecord& machine, float& centreX, float& centreY);
void RunInnerCircleProbing(TMachineRecord& machine, float& centreX, float& centreY);

// Test seam: the position entry of TeachProbePosition (true: taken, false: cancelled).
extern TestSeam<bool(float& x, float& y, float& z, const std::string& caption, TMachineRecord& machine)>
    TeachProbePositionTestSeam;

}  // namespace zevo
