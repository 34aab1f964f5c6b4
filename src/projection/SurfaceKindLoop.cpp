/*
 * Gives the profile and grid kinds their command loop, view drawing and height colouring, while
 * each kind supplies its own parts as callbacks in a frame. RunSurfaceKindFrame owns the screen
 * rectangles for the length of the loop; a redraw fills them through the layout call, and strips
 * and shading then work from them. Each command passes through one shared call structure, set just
 * before the routine runs and put back afterwards, because the routines in the command tables take
 * no arguments. A shading command therefore relies on an earlier redraw having laid out the
 * screen.
 */
#include "projection/SurfaceKindLoop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "projection/ProjectionCommands.h"
#include "ui/Questions.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr uint16_t kProfileLineColour = 12;
// The strips hold at most this many points of a profile.
constexpr size_t kMaxStripPoints = 5993;

// The world point under a screen pixel (the inverse of WorldToScreen).
float WorldXOfPixel(int sx) { return ViewMinX + static_cast<float>(sx - GraphicArea.X1) / ViewScaleX; }
// Screen rows count downwards and world y upwards, so the distance is taken from the bottom edge:
// with Y2 = 500, ViewMinY = 0 and ViewScaleY = 2, row 480 gives 10.
float WorldYOfPixel(int sy) { return ViewMinY + static_cast<float>(GraphicArea.Y2 - sy) / ViewScaleY; }

// The 0x00RRGGBB pixel of a palette entry.
uint32_t PalettePixel(int entry) {
    // Without a palette the entry becomes a grey by repeating its low byte in all three channels:
    // entry 64 gives 0x404040.
    if (LogPalette == nullptr) return static_cast<uint32_t>(entry & 0xFF) * 0x010101u;
    const TPaletteEntry& e = LogPalette->entries[std::clamp(entry, 0, 255)];
    return (static_cast<uint32_t>(e.red) << 16) | (static_cast<uint32_t>(e.green) << 8) | e.blue;
}

}  // namespace

// ---- Area and steps ------------------------------------------------------------------------

void TSurfaceBounds::Clamp(float& x, float& y) const {
    // std::clamp needs the lower bound not above the upper one, so the area must not be inverted.
    x = std::clamp(x, X1, X2);
    y = std::clamp(y, Y1, Y2);
}

TSurfaceBounds WidenedPlate(float step) {
    const float half = step / 2.0f;
    return TSurfaceBounds{PlateRect.X1 - half, PlateRect.Y1 - half, PlateRect.X2 + half, PlateRect.Y2 + half};
}

float ProfileKindStep(const TProjectionRecord& record) {
    return record.PolylineAxis == 1 ? +record.StepY : +record.StepX;
}

float MeanProjectionStep(const TProjectionRecord& record) { return (record.StepX + record.StepY) / 2.0f; }

TCurvedKind MakeSurfaceKind(float functionCode) {
    TCurvedKind kind;
    kind.FunctionCode = functionCode;
    // Only the ring gets a height tolerance and the larger block; a code that is neither ring nor
    // support points takes the polyline settings.
    const bool ring = functionCode == kPolyRingFunctionCode;
    kind.BlockRecords = ring ? kPolyRingBlock : kSurfaceKindBlock;
    kind.EqualHeights = ring ? kPolyRingEqualHeights : 0.0f;
    kind.AlwaysWriteHeld = ring || functionCode == kSupportPointFunctionCode;
    return kind;
}

void ProjectSourcesOntoSurface(TProjectionRecord& record, bool again, const TCurvedKind& kind) {
    RunCurvedKindProjection(record, again, kind);
}

// ---- Strips and shading --------------------------------------------------------------------

void DrawProfileStrip(const TPanelRect& strip, bool right, const std::vector<TStripPoint>& points, float top) {
    SetCopyMode();
    SetFillStyle(1, kColourFace);
    SetPenColourNumber(kColourFace);
    DrawRectangle(strip.X1, strip.YTop, strip.X2, strip.YBottom);
    if (points.size() < 2) return;
    const float scale = ViewScaleX;
    // The profile in screen pixels; a coordinate along the strip beyond its far end (right
    // of the top strip, above the right strip) ends the shape at that edge.
    std::vector<platform::Point> line;
    line.reserve(std::min(points.size(), kMaxStripPoints) + 3);
    // Both strips use the x scale, so a height has the same depth in each. With top 10, ordinate 4
    // and scale 3 the offset is 18 pixels, down from YTop in the top strip and left from X2 in the
    // right one.
    auto across = [&](float ordinate) {
        const int offset = static_cast<int>(std::nearbyint((top - ordinate) * scale));
        return right ? strip.X2 - offset : strip.YTop + offset;
    };
    // Only the coordinate along the strip is kept, so the 0 passed for the other one has no
    // effect.
    auto alongPixel = [&](float along) {
        int16_t sx = 0, sy = 0;
        if (right)
            WorldToScreen(0.0f, along, sx, sy);
        else
            WorldToScreen(along, 0.0f, sx, sy);
        return right ? static_cast<int>(sy) : static_cast<int>(sx);
    };
    // World y grows towards smaller screen rows, so the far end of the right strip is its top and
    // the comparison turns round. A point exactly on the edge still counts as inside.
    auto beyond = [&](int a) { return right ? a < strip.YTop : a > strip.X2; };
    const int farEdge = right ? strip.YTop : strip.X2;
    for (size_t i = 0; i < points.size() && i < kMaxStripPoints; ++i) {
        const int a = alongPixel(points[i].Along);
        const int c = across(points[i].Ordinate);
        if (beyond(a)) {
            if (!line.empty()) {
                // Where the segment from the last point crosses the far edge.
                const platform::Point& p = line.back();
                const int pa = right ? p.y : p.x, pc = right ? p.x : p.y;
                // The last kept point is inside and the new one beyond, so f stays within 0..1. In
                // a top strip with X2 = 600, a segment from (590, 20) to (610, 40) gives f = 0.5
                // and ends at (600, 30).
                const float f = a != pa ? static_cast<float>(farEdge - pa) / static_cast<float>(a - pa) : 0.0f;
                const int cc = pc + static_cast<int>(std::nearbyint(f * static_cast<float>(c - pc)));
                line.push_back(right ? platform::Point{cc, farEdge} : platform::Point{farEdge, cc});
            }
            // Everything after the first point beyond the edge is dropped, so the points must run
            // towards the far end; a profile that came back into the strip would lose that part.
            break;
        }
        line.push_back(right ? platform::Point{c, a} : platform::Point{a, c});
    }
    if (line.size() < 2) return;
    // Closed along the strip's inner edge: the bottom of the top strip, the left of the right strip.
    std::vector<platform::Point> shape;
    shape.reserve(line.size() + 2);
    const platform::Point& first = line.front();
    const platform::Point& last = line.back();
    shape.push_back(right ? platform::Point{strip.X1, first.y} : platform::Point{first.x, strip.YBottom});
    shape.insert(shape.end(), line.begin(), line.end());
    shape.push_back(right ? platform::Point{strip.X1, last.y} : platform::Point{last.x, strip.YBottom});
    // The clip puts the origin at the strip's corner.
    for (auto& p : shape) {
        p.x -= strip.X1;
        p.y -= strip.YTop;
    }
    // The shape holds copies of these points, so the line needs the same shift of its own.
    for (auto& p : line) {
        p.x -= strip.X1;
        p.y -= strip.YTop;
    }
    SetPanelClip(strip);
    SetFillStyle(1, PlateColour);
    SetPenColourNumber(PlateColour);
    DrawPolygon(static_cast<int>(shape.size()), shape.data());
    // The line comes after the polygon, whose fill and outline in the plate colour would otherwise
    // paint over it.
    SetPenColourNumber(kProfileLineColour);
    DrawPolyline(static_cast<int>(line.size()), line.data());
    ClearPanelClip();
    SetFillStyle(1, PlateColour);
}

int HeightColourEntry(float height, float scale) {
    const float entry = static_cast<float>(NumPaletteColours) - std::nearbyint(height * scale);
    // Written as a negated test so that a height that is not a number also gives entry 0.
    if (!(entry >= 0.0f)) return 0;
    // The limit is applied while the value is still a float, because converting one too large for
    // int is undefined; strongly negative heights end at 255.
    return static_cast<int>(std::min(entry, 255.0f));
}

bool ShadePlateHeights(const TPanelRect& plate, const std::function<float(float x, float y)>& height, float scale,
                       int cell, bool pollEscape) {
    // A cell of 0 or less would keep the loops below from advancing.
    cell = std::max(cell, 1);
    const int width = plate.X2 - plate.X1 + 1;
    if (width <= 0 || plate.YBottom < plate.YTop) return true;
    std::vector<uint8_t> row;
    AllocPixelRow(row, width);
    SetCopyMode();
    // Each cell takes the height under its top left pixel. With cell 2 and columns 10 to 14, cells
    // start at 10, 12 and 14, the last one pixel wide.
    for (int y = plate.YTop; y <= plate.YBottom; y += cell) {
        const float wy = WorldYOfPixel(y);
        for (int x = plate.X1; x <= plate.X2; x += cell) {
            const uint32_t pixel = PalettePixel(HeightColourEntry(height(WorldXOfPixel(x), wy), scale));
            for (int k = 0; k < cell && x + k <= plate.X2; ++k) SetRowPixel(row, x + k - plate.X1, pixel);
        }
        // The same pixel row is drawn once for each screen row of the cell, so heights are
        // computed only once per cell.
        for (int k = 0; k < cell && y + k <= plate.YBottom; ++k) DrawPixelRow(row, plate.X1, y + k);
        if (pollEscape && PollRedrawAbort()) return false;
    }
    return true;
}

// ---- Loop ----------------------------------------------------------------------------------

void RedrawSurfaceKindView(const TProjectionRecord& record, const TSurfaceKindFrame& frame,
                           TSurfaceKindScreen& screen) {
    // The layout must come first: it sets the rectangles that DrawStrips receives and that later
    // shading commands reuse.
    LayoutProjectionDisplay(screen.Plate, screen.TopStrip, screen.RightStrip);
    RedrawProjectionSources(record.SourceMode);
    if (frame.DrawStrips) frame.DrawStrips(screen);
}

void ShadeSurfaceKind(const TProjectionRecord& record, const TSurfaceKindFrame& frame,
                      const TSurfaceKindScreen& screen) {
    if (frame.Shade) frame.Shade(screen);
    // The sources are drawn again last because the shaded picture covers the plate they lie on.
    RedrawProjectionSources(record.SourceMode);
}

namespace {
// Holds pointers to objects owned by the running loop, so they may be used only during a command
// routine's call.
TSurfaceKindCall g_call;
}  // namespace

const TSurfaceKindCall& SurfaceKindCall() { return g_call; }

// The pointers are not checked here, so this routine and the next two may run only while the loop
// has the call set.
void RedrawSurfaceKindViewCommand() { RedrawSurfaceKindView(*g_call.Record, *g_call.Frame, *g_call.Screen); }
void ShadeSurfaceKindCommand() { ShadeSurfaceKind(*g_call.Record, *g_call.Frame, *g_call.Screen); }
void ProjectSurfaceKindCommand() {
    if (g_call.Frame->Project) g_call.Frame->Project(g_call.Code == 8719);
}

namespace {

// The rows every framed kind answers alike, looked up after the kind's own table. One row a
// line: {code, last code, routine, "routine", flags} (tools/check_menu_codes.py reads the
// rows in this layout and counts them as the last rows of each framed kind's table).
constexpr CommandRow kSurfaceKindTailCommands[] = {
    {1092, 1092, OpenProjectionSettingsMenu, "OpenProjectionSettingsMenu", kRowPlain},
    {1101, 1101, RedrawSurfaceKindViewCommand, "RedrawSurfaceKindViewCommand", kRowPlain},
    {1105, 1107, RedrawSurfaceKindViewCommand, "RedrawSurfaceKindViewCommand", kRowPlain},
    {8717, 8717, ShadeSurfaceKindCommand, "ShadeSurfaceKindCommand", kRowPlain},
    {8718, 8719, ProjectSurfaceKindCommand, "ProjectSurfaceKindCommand", kRowPlain},
    {8799, 8799, ShowProjectedPreview, "ShowProjectedPreview", kRowPlain},
};

}  // namespace

std::span<const CommandRow> SurfaceKindTailCommandTable() { return kSurfaceKindTailCommands; }

const CommandRow* FindSurfaceKindRow(std::span<const CommandRow> own, uint16_t code) {
    // The kind's own rows come first, so a kind can replace a shared command by listing the same
    // code.
    if (const CommandRow* row = FindCommandRow(own, code)) return row;
    return FindCommandRow(kSurfaceKindTailCommands, code);
}

void RunSurfaceKindFrame(TProjectionRecord& record, const TSurfaceKindFrame& frame) {
    TSurfaceKindScreen screen;
    if (frame.Enter) frame.Enter();
    RunSurfaceKindLoop(
        record, [&] { RedrawSurfaceKindView(record, frame, screen); },
        [&] { return frame.Picture ? frame.Picture() : std::string(); },
        [&] {
            if (frame.AfterCommand) frame.AfterCommand();
        },
        [&](uint16_t code) {
            // The previous call is kept because a routine may itself start another framed loop;
            // once that returns, the outer routine finds its own record, frame, screen and code
            // again.
            const TSurfaceKindCall outer = g_call;
            g_call = {&record, &frame, &screen, code};
            // A code found in neither table runs no routine.
            if (const CommandRow* row = FindSurfaceKindRow(frame.Commands, code))
                RunTracedRow(*row, TCommandLoop::SurfaceKind, code);
            g_call = outer;
        },
        [&] {
            if (frame.Leave) frame.Leave();
        });
}

void ResetSurfaceKindCall() { g_call = {}; }

}  // namespace zevo
