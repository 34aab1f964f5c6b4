// The poly-radius kind of the projection workspace (code 9939): paths are laid onto a body
// of revolution whose axis lies parallel to X or Y at AxisPosition and whose radius changes
// along the axis as a polyline, the profile. The body is convex (a turned part lying on the
// plate, its highest line 0 deep; PolyRadiusConcave 0, picture letter E) or concave (its
// mould sunk into the plate; any other value, letter V).
//
// The profile is the work file kProjectionPathFile ("ProjAr08.TMP"): every record is a
// point, X the position along the axis, Y the radius there (Z unused). At most 5000 points
// are used. With tool correction (the drawing as source) the profile is offset by the ball
// radius (away from the axis for the convex body, towards it for the concave one), so that
// it describes the path of the ball's centre; a radius below 0 becomes 0.
//
// Radius at the axial position t (ProfileRadiusAt), points x_0 .. x_n: j is the first index
// of 1 .. n-1 with x_j >= t, else n; with d = max (t - x_(j-1), 0.0001) and e = max
// (x_j - x_(j-1), d), r = y_(j-1) + (y_j - y_(j-1)) d / e; beyond the last point (x_j < t)
// r = 0. Before the first point this is the radius 0.0001 past it; a step (two points at
// one position) divides by nothing smaller than 0.0001. A profile of fewer than two points
// has radius 0 everywhere.
//
// Depth (PolyRadiusDepth) with u the distance across the axis and M the largest radius:
//   concave: sqrt (r^2 - u^2) where |u| < r, else 0 (the axis in the top plane)
//   convex:  M - sqrt (r^2 - u^2) where |u| < r, else M (the axis M deep)
//
// Commands of the loop: 8717 and 8726 shade, 8718 and 8725 project, 8719 project again,
// 8721 swap the axis, 8722 the axis position, 8727 switch the form, 8761 choose the
// profile, 8799 the 3D preview, 1092 the settings menu, 1101 and 1105..1107 redraw.
//
// Messages: 250 (the prompt of the axis position); the profile import's (300 for falling
// positions); the project command's are those of CurvedProjection.h.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/CommandTable.h"
#include "core/ProjectionSections.h"
#include "projection/CurvedProjection.h"
#include "projection/ProjectionSupport.h"

namespace zevo {

inline constexpr uint16_t kPolyRadiusProjectionCode = 9939;
// Profile points used at most.
inline constexpr int32_t kPolyRadiusMostPoints = 5000;

// A loaded profile, held for one drawing, shading or project command.
struct TPolyRadiusProfile {
    std::vector<float> Position;  // x_i along the axis
    std::vector<float> Radius;    // y_i, at least 0
    std::vector<float> Reach;     // Reach[k]: the largest of x_1 .. x_k (k = 1 .. n-1)
    float Largest = 0;            // M, the upper Y of the profile's bounds (at least 0)
    float Smallest = 0;           // the lower Y of the bounds
};

// The surface prepared for one projection or shading.
struct TPolyRadiusSurface {
    bool AxisIsX = true;
    float AxisPosition = 0;
    bool Concave = true;
    TPolyRadiusProfile Profile;
};

// Reads the profile file of the work folder (see the top); no file gives an empty profile
// with M 0. With toolCorrection the profile is offset by the record's ToolRadius.
void LoadPolyRadiusProfile(const TProjectionRecord& record, bool toolCorrection, TPolyRadiusProfile& profile);
// The radius at the axial position t.
float ProfileRadiusAt(const TPolyRadiusProfile& profile, float t);
// Takes the axis and the form from the record and loads the profile.
void SetUpPolyRadiusSurface(const TProjectionRecord& record, bool toolCorrection, TPolyRadiusSurface& surface);
// The surface depth at (x, y).
float PolyRadiusDepth(const TPolyRadiusSurface& surface, float x, float y);

// The kind's record for the curved projector, its depth taken from surface.
TCurvedKind PolyRadiusKind(TProjectionRecord& record, TPolyRadiusSurface& surface);
// Codes 8718 / 8725 (again false) and 8719 (again true).
void ProjectOntoPolyRadius(TProjectionRecord& record, bool again);

struct TPolyRadiusKindState {
    TPanelRect Plate, TopPanel, SidePanel;
};

const char* PolyRadiusKindPicture(const TProjectionRecord& record);
// The body's silhouette seen from above, the profile drawn to both sides of the axis in
// colour 12, exclusive-or: drawn a second time it is gone. Nothing without profile points.
void DrawPolyRadiusOutline(const TProjectionRecord& record);
// The profile in the panel along the axis (the top panel for an X axis, the side panel for
// a Y axis), the largest radius at the panel's outer edge; the half circle of the largest
// radius in the panel across the axis, sunk into it for the concave body, standing on it
// for the convex one.
void DrawPolyRadiusPanels(const TProjectionRecord& record, const TPolyRadiusKindState& state);
// Codes 8717 / 8726: every pixel of the plate in the colour of its depth, row by row,
// without tool correction; Esc confirmed after a row ends it.
void ShadePolyRadiusPlate(const TProjectionRecord& record, const TPanelRect& plateOnScreen);
// One command of the kind's loop (the codes above); other codes do nothing.
void RunPolyRadiusCommand(TProjectionRecord& record, uint16_t code, TPolyRadiusKindState& state);
// The kind's command table, for the menu check and the menu crawl.
std::span<const CommandRow> PolyRadiusCommandTable();
// The kind's command loop: until CommandCode reaches 9998 or more; then the record is
// written to section 5.
void RunPolyRadiusProjection(TProjectionRecord& record);

// Forgets the command call the kind's loop was running.
void ResetPolyRadiusCommandCall();

}  // namespace zevo
