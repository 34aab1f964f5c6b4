// Arc recognition for drivers that stream moves to a controller that knows arcs (vhf,
// Kuhlmann). The run engine asks only for straight moves; with an arc tolerance above 0
// the driver hands every move to AddPoint, which holds back the feed moves of a run at one
// Z and sends each part of it that lies on one circle within the tolerance as a single arc
// command; everything else goes out straight, in the order received.
//
// A run grows while the chord from its first point keeps getting longer (never past half
// a circle), no corner of more than 50 degrees appears and every point and segment middle
// stays within the tolerance of the circle through its start, middle and end. At most
// 1,000 points are held; the first held point has always been sent already.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int kArcHoldPoints = 1000;
inline constexpr float kArcNoRun = -99999.0f;
// |u1 + u2|^2 of a turn of 50 degrees (2 + 2 cos 50 degrees).
inline constexpr float kArcCornerLimit = 3.2855752f;

// The arc command of one span.
struct TArcSpan {
    float CentreX = 0, CentreY = 0, Radius = 0;
    float StartAngle = 0, Sweep = 0;  // radians; Sweep positive counter-clockwise
    float Direction = 0;              // 1 counter-clockwise, 0 clockwise
    TVectorRecord End{};
};

struct TArcHold {
    enum class Kind : uint8_t { Vhf, Kuhlmann };
    Kind Variant = Kind::Vhf;
    float Tolerance = 0;
    float HeldRunZ = kArcNoRun;
    float LastChord = 0;
    float Radius = 0, StartAngle = 0, Sweep = 0, CentreX = 0, CentreY = 0, Direction = 0;
    std::vector<TVectorRecord> Buffer = std::vector<TVectorRecord>(kArcHoldPoints);
    uint16_t HeldCount = 0;
    uint8_t ArcContinues = 0;
    uint8_t Fits = 0;
    TVectorRecord Middle{};
    float MaxDev = 0;  // Kuhlmann: the largest deviation of the last tolerance test
    // The driver's senders: a straight move (rapid for op 11) and an arc command.
    std::function<void(const TVectorRecord&)> Straight;
    std::function<void(const TArcSpan&)> Arc;
};

// Takes a move: op 11 rapid, op 12 feed, any other op flushes what is held.
void ArcHoldAddPoint(TArcHold& h, const TVectorRecord& point);
// Sends what is held (an op-0 point) unless MachineError is set.
void ArcHoldFlush(TArcHold& h);

// The growth test, the middle point and the circle of a span, for the tests.
void ArcHoldFindMiddle(TArcHold& h, int count);
void ArcHoldSpanCircle(TArcHold& h, const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c);
// True when p1 turns by more than the limit's angle (|u1 + u2|^2 below limit) or one
// segment is more than ten times the other; false when a segment has length 0.
bool IsSharpCorner(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2, float limit);

}  // namespace zevo
