// The cone kind of the projection workspace (code 9937): paths are laid onto a circular
// segment along an axis parallel to X or Y whose radius and height change linearly from end
// 1 (the plate's lower edge along the axis) to end 2 (its upper edge). The sign of
// ConeHeight1 decides the form: above 0 a trough (concave, picture letter V), else a bar
// (convex, letter E).
//
// With a = the distance along the axis from the plate's lower edge, u = the distance
// across it from ConePosition, t = a / L (L the plate's extent along the axis),
// R = R1eff + dR t, H = H1 + dH t:
//   concave: s = sqrt (R^2 - u^2) (-9999.999 outside the radius); depth s - (R - H) where
//            that is above 0, else 0
//   convex:  l = dH t for dH >= 0, else |dH| (L - a) / L; d = R + l outside the radius,
//            else l + R - sqrt (R^2 - u^2); depth min (d, Hmax)
// Beyond the plate t leaves 0..1 and R and H go on linearly.
//
// Commands of the loop: 8717 and 8757 shade, 8718 and 8759 project, 8719 project again,
// 8751 swap the axis, 8752 the axis position, 8753 and 8754 the heights, 8755 and 8756 the
// circular-segment form of each end, 8799 the 3D preview, 1092 the settings menu, 1101 and
// 1105..1107 redraw.
//
// Messages: 27 (a corrected radius below 0, taken as 0; a slope lift above the clearance;
// a plate without extent along the axis, which is refused), 250 and 251 (prompts).
#pragma once

#include <cstdint>
#include <span>

#include "core/CommandTable.h"
#include "core/ProjectionSections.h"
#include "projection/CurvedProjection.h"
#include "projection/ProjectionSupport.h"

namespace zevo {

inline constexpr uint16_t kConeProjectionCode = 9937;

// The surface prepared for one projection or shading.
struct TConeSurface {
    bool AxisIsX = true;
    float Position = 0;
    float Start = 0;       // the plate's lower edge along the axis
    float Length = 0;      // L
    float R1 = 0, DR = 0;  // R1eff and R2eff - R1eff
    float H1 = 0, DH = 0;
    float HMax = 0;
    bool Valid = false;    // false: the plate has no extent along the axis
};

// Prepares the surface from the record and PlateRect; with toolCorrection each radius is
// less the ball radius where its own height is above 0, more it otherwise. A negative
// radius shows message 27 and becomes 0; a plate of no extent along the axis shows message
// 27 and leaves the surface invalid (false).
bool SetUpConeSurface(const TProjectionRecord& record, bool toolCorrection, TConeSurface& surface);
// The surface depth at (x, y); 0 on an invalid surface.
float ConeDepth(const TConeSurface& surface, float x, float y);
// The depth of the drawing's op-10 records in mode 'H': CutDepth, less the rise of the ball
// on the crest line's slope for a convex cone (message 27 when the rise exceeds the
// clearance).
float ConeDrawingDepth(const TProjectionRecord& record);
// After an edit of one height: the other takes its sign.
void AlignConeHeightSign(float edited, float& other);

// The kind's record for the curved projector, its depth taken from surface.
TCurvedKind ConeKind(TProjectionRecord& record, TConeSurface& surface);
// Codes 8718 / 8759 (again false) and 8719 (again true); a plate without extent along the
// axis is refused.
void ProjectOntoCone(TProjectionRecord& record, bool again);

struct TConeKindState {
    TPanelRect Plate, TopPanel, SidePanel;
};

const char* ConeKindPicture(const TProjectionRecord& record);
// The axis (dash-dot) and the two rim lines (dotted) in colour 12, exclusive-or.
void DrawConeGuideLines(const TProjectionRecord& record);
void DrawConePanels(const TProjectionRecord& record, const TConeKindState& state);
// Codes 8717 / 8757: every pixel of the plate in the colour of its depth.
void ShadeConePlate(const TProjectionRecord& record, const TPanelRect& plateOnScreen);
void RunConeCommand(TProjectionRecord& record, uint16_t code, TConeKindState& state);
// The kind's command table, for the menu check and the menu crawl.
std::span<const CommandRow> ConeCommandTable();
// The kind's command loop: until CommandCode reaches 9998 or more; then the record is
// written to section 5.
void RunConeProjection(TProjectionRecord& record);

// Forgets the command call the kind's loop was running.
void ResetConeCommandCall();

}  // namespace zevo
