// Slot shapes: a band of constant width with semicircular ends, either straight (a long
// hole) or bent along a circle. ChooseSlotKind asks which kind is wanted, runs its dialog
// and leaves the outline in the caller's array; the caller writes and draws it.
//
// Outline: one closed contour, clockwise: an op-11 start, op-10 points (the arcs as the
// points of ArcToPoints at the normal resolution), the last point set exactly on the
// start, Z 0 throughout. An empty array means nothing was made.
//
// The settings of both dialogs persist in parameter-store section 57 (TSlotSettings). A
// cancelled dialog leaves the section as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int16_t kSlotSection = 57;

// Where the point (X, Y) of a circular slot lies.
inline constexpr uint8_t kSlotCentreIsCircleCentre = 1;
inline constexpr uint8_t kSlotCentreIsSlotMiddle = 2;

// How the arc of a circular slot is given.
inline constexpr uint8_t kSlotPositionAndSweep = 1;   // "LW/UW"
inline constexpr uint8_t kSlotPositionAndLength = 2;  // "LW/B"
inline constexpr uint8_t kSlotStartAndSweep = 3;      // "AW/UW"
inline constexpr uint8_t kSlotStartAndEnd = 4;        // "AW/EW"

#pragma pack(push, 1)
// Section 57 (42 bytes). Angles in degrees.
struct TSlotSettings {
    uint8_t CentreMode;  // kSlotCentreIs...
    float X;             // straight slot: its middle; circular slot: see CentreMode
    float Y;
    float Length;        // straight slot overall length; circular slot length (angle mode 2)
    float Width;
    float Angle;         // straight slot direction
    float Radius;        // radius of the circular slot's centre line
    uint8_t AngleMode;   // kSlotPositionAndSweep ... kSlotStartAndEnd
    float Position;      // angle of the slot's middle
    float Sweep;
    float StartAngle;
    float EndAngle;
};
#pragma pack(pop)
static_assert(sizeof(TSlotSettings) == 42);
static_assert(offsetof(TSlotSettings, Length) == 9 && offsetof(TSlotSettings, Radius) == 21);
static_assert(offsetof(TSlotSettings, AngleMode) == 25 && offsetof(TSlotSettings, EndAngle) == 38);

// The arc of a circular slot: its circle centre, the angle of its middle and its sweep
// (degrees), including the rounded ends.
struct TSlotArc {
    double CentreX = 0;
    double CentreY = 0;
    double Middle = 0;
    double Sweep = 0;
};

// The arc that the circular slot settings describe (angle mode and centre mode applied).
// Angle mode 2 needs W/2 < R and (L - W)/2 <= R; outside that its sweep is not a number.
TSlotArc CircularSlotArc(const TSlotSettings& settings);

// True when a circular slot can be made: W/2 < R, so that its caps have an angle
// k = asin(W/2 / R), and a finite sweep of at least the 2k its two caps take.
bool CircularSlotPossible(double radius, double width, double sweepDegrees);

// Appends the straight slot of overall length L and width W about its middle (x, y),
// turned by angleDegrees. Needs L > W; otherwise nothing is appended.
void AppendStraightSlot(std::vector<TVectorRecord>& records, float x, float y, float length, float width,
                        float angleDegrees);

// Appends the circular slot whose centre line is the circle of the radius about
// (cx, cy), spanning middle - sweep/2 .. middle + sweep/2 (degrees) to the outer ends of
// its caps. Needs CircularSlotPossible; otherwise nothing is appended.
void AppendCircularSlot(std::vector<TVectorRecord>& records, double cx, double cy, double radius, double width,
                        double middleDegrees, double sweepDegrees);

// The slot menu at the pointer (straight or circular), then the dialog of the kind
// chosen. records is emptied first and holds the outline when a dialog was confirmed.
// A straight slot with L <= W (warning of messages 58 and 2720) and a circular slot that
// is not CircularSlotPossible (warning of message 58) are refused and the dialog comes
// again. Writes section 57 on a confirmed dialog.
void ChooseSlotKind(std::vector<TVectorRecord>& records);

}  // namespace zevo
