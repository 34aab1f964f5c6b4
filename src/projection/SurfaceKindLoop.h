// The frame that the profile and grid kinds of the projection workspace share: the
// polyline profile (workspace code 9938), the crossed polylines (9940), the support points
// (9941) and the poly-ring (9942). Each kind is a command loop of its own, a height
// function over the plan and a projection that adds that height to every point of the
// sources; this module holds what they have in common:
//   - the loop (RunSurfaceKindFrame) over the kind's command table and then the shared
//     table of the codes every kind handles alike: 1092 the settings menu, 1101 and
//     1105..1107 redraw the view (layout, sources, strips), 8717 the shaded height picture
//     and then the sources, 8718 project, 8719 project again, 8799 the 3D preview;
//   - the screen: the plate fitted below a 135-pixel top strip and left of a 135-pixel
//     right strip, the kind's picture in the 133 x 133 square at the top right
//     (LayoutProjectionDisplay, ShowKindPicture of projection/ProjectionSupport.h);
//     profiles are drawn into the strips at the view's scale, aligned with the plate, the
//     profile's highest point on the strip's outer edge (DrawProfileStrip); a strip a
//     kind does not use is blanked (ClearTopSectionPanel, ClearSideSectionPanel);
//   - the shaded height picture over the plate (ShadePlateHeights);
//   - the plan area a surface covers: the plate widened by half the step on every side
//     (WidenedPlate); outside it the profile kinds give height 0.
//
// The projection command (codes 8718 and 8719) is the project command of the curved kinds
// (RunCurvedKindProjection, projection/CurvedProjection.h): the kind's input check, the
// sources (message 42), the tool values, the lift of the sources, the surface loaded, then
// mode 'H' projects "VekAR2.TMP" into "PLayer0.TMP" behind a tool header and deletes
// PLayer 1..15, mode 'W' projects "WLayer<n>.TMP" into "PLayer<n>.TMP"; projecting again
// projects each existing PLayer file once more from its copy "VekAR1.TMP". The projector
// (ProjectOntoCurvedSurface) cuts every segment into Trunc(d / step) + 1 equal parts when
// it is longer than the step, gives every part its surface height plus its own Z, holds
// back inner parts at the height last written and writes through an output buffer of the
// kind's block size (TRecordWriter, projection/ProjectionRecordFiles.h).
//
// What the four kinds set in their TCurvedKind (see MakeSurfaceKind):
//   kind              function code  step             block  equal heights  held point
//   polyline          29             Y if axis 1 else X  300  exactly        only when heights differ
//   crossed           30             as polyline       300    exactly        as polyline
//   support points    31             (X + Y) / 2       300    exactly        always
//   poly-ring         32             (X + Y) / 2       500    within 0.001   always
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/CommandTable.h"
#include "core/ProjectionSections.h"
#include "projection/CurvedProjection.h"
#include "projection/ProjectionSupport.h"

namespace zevo {

// Function codes of the profile and grid kinds in tool headers and op-155 records.
inline constexpr float kPolylineFunctionCode = 29.0f;
inline constexpr float kCrossedPolylineFunctionCode = 30.0f;
inline constexpr float kSupportPointFunctionCode = 31.0f;
inline constexpr float kPolyRingFunctionCode = 32.0f;

// Records per block and output buffer of the kinds; the poly-ring reads and writes 500.
inline constexpr uint32_t kSurfaceKindBlock = 300;
inline constexpr uint32_t kPolyRingBlock = 500;
// Heights of the poly-ring closer than this count as equal.
inline constexpr float kPolyRingEqualHeights = 0.001f;

// The plan area of a surface: the plate widened by half the step on every side.
struct TSurfaceBounds {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool Contains(float x, float y) const { return x >= X1 && x <= X2 && y >= Y1 && y <= Y2; }
    // The point moved into the area (the support-point kind clamps instead of giving 0).
    void Clamp(float& x, float& y) const;
};
TSurfaceBounds WidenedPlate(float step);

// The projection steps of the kinds: the polyline kinds take the Y step when the profile
// runs along Y (axis field 1), else the X step; the grid and ring kinds the mean of both.
float ProfileKindStep(const TProjectionRecord& record);
float MeanProjectionStep(const TProjectionRecord& record);

// A kind's TCurvedKind with the function code, block size, equal-height tolerance and
// held-point rule of the table above; the caller adds CheckInput, SetUp, Step, Depth
// (the height function) and Release.
TCurvedKind MakeSurfaceKind(float functionCode);

// The projection command of a kind (8718: again false, 8719: again true).
void ProjectSourcesOntoSurface(TProjectionRecord& record, bool again, const TCurvedKind& kind);

// ---- Screen ------------------------------------------------------------------------------

// The plate and the two strips on the screen, as the last layout left them.
struct TSurfaceKindScreen {
    TPanelRect Plate, TopStrip, RightStrip;
};

// One point of a profile drawn into a strip: the plan coordinate along the strip (x for
// the top strip, y for the right strip) and the profile ordinate.
struct TStripPoint {
    float Along = 0;
    float Ordinate = 0;
};

// Draws the profile into the top strip (right false) or the right strip (right true): the
// strip is cleared, then the shape between the profile line and the strip's inner edge
// (the edge at the plate) is filled in the plate colour and its profile line drawn in
// colour 12. An ordinate equal to top lies on the strip's outer edge, lower ones nearer
// the plate by (top - ordinate) x ViewScaleX pixels. A point beyond the strip's far end
// ends the shape at that edge. Fewer than two points: the strip is only cleared.
void DrawProfileStrip(const TPanelRect& strip, bool right, const std::vector<TStripPoint>& points, float top);

// The palette entry of a height: NumPaletteColours - round (height x scale), kept within
// the palette.
int HeightColourEntry(float height, float scale);

// Paints every pixel of the plate rectangle in the colour of the height of the world
// point under it (cell 2: one height for each block of 2 x 2 pixels, cut at the right and
// bottom edges). With pollEscape, Esc (PollRedrawAbort) ends the picture after a row of
// cells. False when it was ended by Esc.
bool ShadePlateHeights(const TPanelRect& plate, const std::function<float(float x, float y)>& height, float scale,
                       int cell, bool pollEscape);

// ---- Loop --------------------------------------------------------------------------------

// What a kind adds to the frame of the loop. Every member may be empty.
struct TSurfaceKindFrame {
    // Entry work, before the view is first drawn, and exit work, before the record is
    // written back.
    std::function<void()> Enter;
    std::function<void()> Leave;
    // The kind's strips (or blank strips) into the screen's strips.
    std::function<void(const TSurfaceKindScreen& screen)> DrawStrips;
    // The name of the kind's picture.
    std::function<std::string()> Picture;
    // Code 8717 (and the kind's own shading codes): the shaded picture; the frame then
    // draws the sources again.
    std::function<void(const TSurfaceKindScreen& screen)> Shade;
    // Codes 8718 (false) and 8719 (true).
    std::function<void(bool again)> Project;
    // The kind's own command table; a code in none of its rows goes to the rows every framed
    // kind answers alike (SurfaceKindTailCommandTable). Its routines find the loop's record,
    // frame, screen and code in SurfaceKindCall().
    std::span<const CommandRow> Commands;
    // After every command: the texts behind the side-menu items.
    std::function<void()> AfterCommand;
};

// Layout, sources and strips (codes 1101, 1105..1107 and after a view event).
void RedrawSurfaceKindView(const TProjectionRecord& record, const TSurfaceKindFrame& frame,
                           TSurfaceKindScreen& screen);
// The shaded picture of the kind followed by the sources.
void ShadeSurfaceKind(const TProjectionRecord& record, const TSurfaceKindFrame& frame, const TSurfaceKindScreen& screen);

// What the routine of a row of a framed kind's table works on, set by RunSurfaceKindFrame
// for the routine's call.
struct TSurfaceKindCall {
    TProjectionRecord* Record = nullptr;
    const TSurfaceKindFrame* Frame = nullptr;
    TSurfaceKindScreen* Screen = nullptr;
    uint16_t Code = 0;
};
const TSurfaceKindCall& SurfaceKindCall();

// The routines of the rows every framed kind answers alike: 1101 and 1105..1107 redraw the
// view (RedrawSurfaceKindView), 8717 (and a kind's own shading codes) the shaded picture
// (ShadeSurfaceKind), 8718 projects and 8719 projects again (the frame's Project).
void RedrawSurfaceKindViewCommand();
void ShadeSurfaceKindCommand();
void ProjectSurfaceKindCommand();

// The rows every framed kind answers alike (1092, 1101, 1105..1107, 8717, 8718, 8719,
// 8799), which the loop consults after the kind's own table.
std::span<const CommandRow> SurfaceKindTailCommandTable();
// The row the loop runs for a code: the first row of the kind's own table that holds it,
// else the first such row of the shared rows; nullptr when neither holds it.
const CommandRow* FindSurfaceKindRow(std::span<const CommandRow> own, uint16_t code);

// The loop of a kind: entry work, the view, then commands until CommandCode reaches 9998
// or more (left for the workspace; each code runs its FindSurfaceKindRow row, traced as
// TCommandLoop::SurfaceKind), then exit work; the record is written to section 5 and
// ViewMode restored (RunSurfaceKindLoop, projection/ProjectionCommands.h).
void RunSurfaceKindFrame(TProjectionRecord& record, const TSurfaceKindFrame& frame);

// Forgets the command call the kind's loop was running.
void ResetSurfaceKindCall();

}  // namespace zevo
