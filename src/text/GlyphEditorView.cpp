/*
 * Draws one glyph over a measuring grid and reports the box it fills. A redraw paints the grid and
 * title first and the glyph on top; the glyph is read from disk again on each pass, flattened into
 * short straight steps and drawn record by record. No picture or point list is kept between calls,
 * so the work file and the current view window decide what appears. The window therefore has to be
 * set before drawing, as the sheet and zoom commands do. Building the title also writes the
 * current width into the shared font editor state.
 */
#include "text/GlyphEditorView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "text/FontEditorState.h"
#include "text/GlyphRendering.h"
#include "text/HzeFont.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint16_t kGuideColour = 11;
constexpr uint16_t kDotColour = 3;
constexpr uint16_t kOriginColour = 13;
constexpr uint16_t kGlyphColour = 15;
constexpr uint16_t kArcArrowColour = 10;
constexpr uint16_t kCurveArrowColour = 9;
constexpr uint16_t kSplineColour = 14;
constexpr uint16_t kTitleBack = 261;
constexpr uint16_t kTitleText = 274;
constexpr int kCopyMode = 13;
constexpr int16_t kStartMarker = 11;
constexpr int16_t kOriginMarker = 1;
constexpr uint16_t kNoFontTitle = 401;
// A line shorter than this in x and in y is not drawn.
constexpr float kShortestLine = 0.002f;
constexpr float kGuideHeights[] = {11.25f, 10.15f, 10.0f, 0.0f, -0.15f, -3.25f, -3.4f};

// A missing file, one without a whole record or one that cannot be opened gives an empty list, so
// callers need no separate error path.
std::vector<TVectorRecord> ReadGlyphFile(const std::string& file) {
    std::vector<TVectorRecord> records;
    if (!FileExistsPlain(file)) return records;
    const int32_t n = GetRecordCount(file);
    if (n <= 0) return records;
    TFileVar in;
    AssignFileChecked(in, file);
    ResetFileChecked(in, sizeof(TVectorRecord), 0);
    if (!in.IsOpen()) return records;
    records.resize(static_cast<size_t>(n));
    int32_t done = 0;
    BlockReadLong(in, records.data(), n, done);
    CloseFileChecked(in);
    // The list was sized from the record count; cutting it to the number really read keeps zeroed
    // records from a short read out of the drawing.
    records.resize(static_cast<size_t>(std::max(done, 0)));
    return records;
}

// The two strokes of a direction arrow at the end of p0 -> p1.
void DrawArrow(float x0, float y0, float x1, float y1, uint16_t colour) {
    const double dx = x1 - x0, dy = y1 - y0, d = std::hypot(dx, dy);
    // Coinciding ends have no direction, and d divides below.
    if (d == 0.0) return;
    // The head scales with the visible height, so it keeps its screen size when zoomed. A view 18
    // high gives b = 0.1: the strokes start 0.2 behind the tip and 0.1 to either side.
    const double b = (ViewMaxY - ViewMinY) / 180.0;
    const double bx = x1 - dx * 2 * b / d, by = y1 - dy * 2 * b / d;
    const double nx = -dy / d * b, ny = dx / d * b;
    const uint16_t old = GetDrawColour();
    SetDrawColour(colour);
    MoveToWorld(static_cast<float>(bx + nx), static_cast<float>(by + ny));
    LineToWorld(x1, y1);
    MoveToWorld(static_cast<float>(bx - nx), static_cast<float>(by - ny));
    LineToWorld(x1, y1);
    SetDrawColour(old);
}

// The character in quotes padded to ten places, as the title shows it.
std::string QuotedCharacterField(uint16_t code) {
    std::string text = QuotedCharacter(code);
    text += "    ";
    if (text.size() > 10) text.resize(10);
    return text;
}

}  // namespace

std::string QuotedCharacter(uint16_t code) {
    if (code == 32) return "\"SPACE\"";
    std::string text(3, '"');
    // The cast keeps one byte, so only the low eight bits of the code reach the text.
    text[1] = static_cast<char>(code);
    return text;
}

// Pads but never cuts: 7 gives "007", 1234 stays "1234".
std::string ThreeDigits(uint16_t code) {
    std::string digits = std::to_string(code);
    return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

std::string GlyphEditorTitle() {
    if (!FontEditorHasFont()) return GetMessageText(kNoFontTitle, -39);
    const uint16_t code = FontEditorState.CurrentCode;
    // A side effect of asking for the title: the width is looked up again for the current code.
    // Without a font the early return leaves the stored width as it was.
    FontEditorState.CurrentWidth = GetGlyphWidth(code);
    return FontEditorState.FontFile + " " + CurrentFontHeader.Name.str() + " #" + ThreeDigits(code) + " " +
           QuotedCharacterField(code) + " >" + FormatNumber(6, 2, FontEditorState.CurrentWidth);
}

void DrawGlyphEditorGrid() {
    SetDrawMode(kCopyMode, kGuideColour);
    for (float y : kGuideHeights) {
        MoveToWorld(kGlyphSheetMinX, y);
        LineToWorld(kGlyphSheetMaxX, y);
    }
    MoveToWorld(0, kGlyphSheetMinY);
    LineToWorld(0, kGlyphSheetMaxY);
    SetDrawColour(kDotColour);
    for (int y = static_cast<int>(kGlyphSheetMinY); y <= 15; ++y) {
        int16_t sx = 0, sy = 0;
        // The row's screen height is taken once at x = 0 and tested first, so a row outside the
        // graphic area costs one conversion instead of one for each of its 28 dots.
        WorldToScreen(0, static_cast<float>(y), sx, sy);
        if (sy < GraphicArea.Y1 - 1000 || sy > GraphicArea.Y2 + 1000) continue;
        if (sy < GraphicArea.Y1 || sy > GraphicArea.Y2) continue;
        for (int x = static_cast<int>(kGlyphSheetMinX); x <= static_cast<int>(kGlyphSheetMaxX); ++x) {
            WorldToScreen(static_cast<float>(x), static_cast<float>(y), sx, sy);
            if (sx < GraphicArea.X1 || sx > GraphicArea.X2) continue;
            DrawLine(sx, sy, sx + 1, sy);
        }
    }
    SetDrawColour(kOriginColour);
    DrawMarker(kOriginMarker, 0, 0);
    ClearStatusLine();
    WriteTextAt(1, 2, GlyphEditorTitle(), kTitleBack, kTitleText, false);
    // Leaves copy mode set for whatever is drawn next.
    SetCopyMode();
}

void DrawGlyphFile(const std::string& file, int drawMode, uint16_t colour, bool arrows) {
    const std::vector<TVectorRecord> records = ReadGlyphFile(file);
    if (records.empty()) return;
    std::vector<TVectorRecord> points;
    std::vector<size_t> ends;
    // ends[i] is used as the index just past the points that came from record i. That ties each
    // flattened step back to its record, whose kind picks the line and arrow colours.
    FlattenGlyphRecords(records.data(), records.size(), points, &ends);
    SetDrawMode(drawMode, colour);
    size_t from = 0;
    // Stands in for a contour start at the origin, so a file that begins with a drawing record
    // still has a point to draw from.
    TVectorRecord last{op::ContourStart, 0, 0, 0};
    bool lastIsMove = true;
    for (size_t i = 0; i < records.size(); ++i) {
        const uint8_t kind = records[i].Op;
        const bool spline = kind == 17 || kind == 18;
        const uint16_t lineColour = spline ? kSplineColour : colour;
        uint16_t arrowColour = colour;
        if (kind == op::Arc) arrowColour = kArcArrowColour;
        else if (kind == 16 || kind == 17 || kind == 26) arrowColour = kCurveArrowColour;
        // Carries the last drawn point across records, since a record's first step begins where
        // the one before it ended.
        TVectorRecord previous = last;
        bool drew = false;
        for (size_t k = from; k < ends[i]; ++k) {
            const TVectorRecord& p = points[k];
            if (p.Op == op::ContourStart) {
                last = p;
                lastIsMove = true;
                continue;
            }
            // A skipped point does not become the new last point, so tiny steps add up instead of
            // leaving a gap: with steps of 0.0015 in x the first is skipped and the second, now
            // 0.003 away, is drawn.
            if (std::fabs(p.X - last.X) <= kShortestLine && std::fabs(p.Y - last.Y) <= kShortestLine) continue;
            // The start is marked only once a line really leaves it; a contour with no visible
            // line gets no marker.
            if (lastIsMove) {
                SetDrawColour(colour);
                DrawMarker(kStartMarker, last.X, last.Y);
            }
            SetDrawColour(lineColour);
            MoveToWorld(last.X, last.Y);
            LineToWorld(p.X, p.Y);
            // Keeps the start of the newest step, so the arrow on a curve follows its last drawn
            // chord and not the line between the curve's ends.
            previous = last;
            last = p;
            lastIsMove = false;
            drew = true;
        }
        from = ends[i];
        // Four kinds are drawn without an arrow, and so is a record whose steps were all too
        // short.
        if (drew && arrows && kind != 25 && kind != 18 && kind != 14 && kind != 15)
            DrawArrow(previous.X, previous.Y, last.X, last.Y, arrowColour);
    }
    SetCopyMode();
}

void GlyphFileExtents(TWorldRect& rect) {
    rect.X1 = rect.Y1 = 900;
    rect.X2 = rect.Y2 = -900;
    const std::vector<TVectorRecord> records = ReadGlyphFile(kGlyphWorkFile);
    std::vector<TVectorRecord> points;
    // Contour starts count as points here, even those no line leaves, so the box can be larger
    // than the visible strokes.
    FlattenGlyphRecords(records.data(), records.size(), points);
    float x1 = rect.X1, y1 = rect.Y1, x2 = rect.X2, y2 = rect.Y2;
    for (const auto& p : points) {
        const float x = p.X, y = p.Y;
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
    }
    rect.X1 = x1;
    rect.Y1 = y1;
    rect.X2 = x2;
    rect.Y2 = y2;
}

void RedrawGlyphView() {
    // The grid goes first so that the glyph lies over the guide lines.
    DrawGlyphEditorGrid();
    DrawGlyphFile(kGlyphWorkFile, kCopyMode, kGlyphColour, true);
}

void ShowGlyphEditorView() {
    TWorldRect sheet;
    sheet.X1 = kGlyphSheetMinX;
    sheet.Y1 = kGlyphSheetMinY;
    sheet.X2 = kGlyphSheetMaxX;
    sheet.Y2 = kGlyphSheetMaxY;
    // Must come before the redraw: the dot positions and the arrow size are worked out from the
    // window in force.
    SetViewWindow(sheet);
    RedrawGlyphView();
}

void ZoomGlyphView() {
    TWorldRect rect;
    bool picked = false;
    PickWorldRectangle(rect, picked);
    // Without a picked rectangle the window and the picture stay untouched.
    if (!picked) return;
    SetViewWindow(rect);
    RedrawGlyphView();
}

}  // namespace zevo
