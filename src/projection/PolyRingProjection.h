// The poly-ring kind of the projection workspace (code 9942): a body of revolution whose
// height at a plan point is the profile height (projection/PolylineProjection.h) at the
// point's distance from the centre (PolyRingX, PolyRingY). The profile "ProjAr08.TMP" gives
// the distance as abscissa; the user draws it or makes it from a cone or torus body
// (projection/BodyDialogs.h). The projection follows projection/SurfaceKindLoop.h with
// function code 32, blocks of 500 records and heights within 0.001 counted as equal.
//
// Ring mapping (code 8796, the drawing "VekAR2.TMP" only): every point is moved along its
// ray from the centre so that its distance r from the centre becomes the abscissa reached
// after walking the length r along the profile from its first point
// (RingRadiusAtArcLength): the drawing, laid out flat, is wrapped onto the ring. Segments
// are cut into Trunc(larger plan extent / step) + 1 parts first (step the smaller of the
// X and Y step), a point within 0.001 mm of the centre stays where it is, and points
// closer than 0.005 mm to the point written before are dropped. The result goes through
// "VekAR1.TMP" back into "VekAR2.TMP". The start radius is asked (message 2176 / 2388,
// 0 up to the profile's last abscissa) and stored; the mapping itself measures from the
// profile's first point.
//
// Commands: 8781 take a profile, 8782 cone body, 8783 torus body, 8785 and 8786 pick the
// centre, 8717 and 8787 shade, 8718 and 8719 project, 8796 ring mapping (mode 'W':
// warning 2181). Message 1679 when the profile is missing.
#pragma once

#include <string>

#include "core/ProjectionSections.h"
#include "core/VectorRecords.h"
#include "projection/PolylineProjection.h"
#include "projection/ProjectionRecordFiles.h"
#include "projection/SurfaceKindLoop.h"

namespace zevo {

// The surface of one projection or picture.
struct TRingSurface {
    TProfile Profile;
    float CentreX = 0, CentreY = 0;
    TSurfaceBounds Bounds;
};
// The profile height at the plan distance from the centre (no plate test).
float RingProfileHeight(const TRingSurface& surface, float x, float y);
// 0 outside the widened plate, else RingProfileHeight.
float RingSurfaceHeight(const TRingSurface& surface, float x, float y);

// The abscissa reached after the length s along the profile, measured from its first
// abscissa; beyond the profile's end its last abscissa less its first.
float RingRadiusAtArcLength(const TProfile& profile, float s);

// The state of one ring mapping.
struct TRingMapping {
    TProfile Profile;
    float CentreX = 0, CentreY = 0;
    float Step = 0;
    float CurrentDepth = 0;
    TVectorRecord Previous{};  // the last record of ops 10, 11 or 12 read
    TVectorRecord Last{};      // the last point written
};
// Maps one point (see above) and writes it when it lies 0.005 mm or more from the last one.
void MapPointOntoRing(TRingMapping& mapping, TRecordWriter& out, uint8_t op, float x, float y,
                      float z);
// Maps the segment from the previous record to q, cut by its larger plan extent.
void MapSegmentOntoRing(TRingMapping& mapping, TRecordWriter& out, const TVectorRecord& q);
// Maps the records of the source into the target (created anew). False when a file could
// not be opened, read or written (CalcErrorCode tells which), so the target is not whole.
bool MapFileOntoRing(TRingMapping& mapping, const std::string& source, const std::string& target);
// Code 8796 in mode 'H'. A profile of fewer than two points: warning 1679 and nothing
// changes; the drawing is replaced only when the whole mapping was written.
void RunRingMapping(TProjectionRecord& record);

// The texts behind side-menu items 4 and 5: the centre x and y.
void ShowRingCentreInMenu(const TProjectionRecord& record);
// Codes 8785 and 8786: the centre picked on the plate; the strips follow.
void PickRingCentre(TProjectionRecord& record, const TSurfaceKindScreen& screen);
// The profile through the centre, mirrored about it, in both strips.
void DrawRingProfileStrips(const TProjectionRecord& record, const TSurfaceKindScreen& screen);
// Codes 8717 and 8787.
void ShadeRingSurface(const TProjectionRecord& record, const TSurfaceKindScreen& screen);
// Codes 8718 and 8719.
void ProjectOntoRingSurface(TProjectionRecord& record, bool again);
// The command loop (code 9942).
void RunPolyRingProjection(TProjectionRecord& record);
// The kind's own command table (the frame adds SurfaceKindTailCommandTable), for the menu
// check and the menu crawl.
std::span<const CommandRow> PolyRingCommandTable();

}  // namespace zevo
