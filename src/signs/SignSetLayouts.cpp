/*
 * Computes where each line of a sign set stands, writes those places into the sign text file, and
 * draws the stored lines as numbered boxes. LayOutSignColumns and LayOutSignMatrix differ in the
 * line count and the position function they hand to RewriteSignLines, which does the file work for
 * both. The file is a header of kSignParamsSize bytes followed by records of equal size, each a
 * text line with its frame behind it, so line i is found by multiplication. ShowSignTextBoxes
 * reads the same records back and stops at the first one it cannot use. Positions are in world
 * millimetres with y growing upwards from the plate's lower edge.
 */
#include "signs/SignSetLayouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "core/CheckedFiles.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "ui/Markers.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr uint16_t kLabelColour = 3;
constexpr uint16_t kFrameColour = 13;
constexpr uint32_t kBoxFill = platform::MakeColour(240, 235, 235);
constexpr int kLabelMinPixels = 9;
constexpr int kBigBoxPixels = 22;
constexpr int16_t kBigMarker = 9;
constexpr int16_t kSmallMarker = 14;
// Lines are written with their layer clamped to this limit, and ShowSignTextBoxes stops at a line
// above it.
constexpr int kLayerLimit = 50;

// The line spacing in tenths of the height for a line of height h with gap g below it; a
// line without height keeps the usual 1.5 heights.
float SpacingOf(float g, float h) { return h > 0 ? (g + h) * 10.0f / h : 15.0f; }

// Any letter but 'L' and 'R' means the middle: edge 10 and width 100 give 10 for 'L', 110 for 'R'
// and 60 otherwise.
float XByLetter(uint8_t letter, float edge, float width) {
    if (letter == 'L') return edge;
    if (letter == 'R') return edge + width;
    return edge + width / 2.0f;
}

// Rewrites "HS01.TMP" into n lines placed by spot(i).
void RewriteSignLines(int32_t n, const TSignSetParams& p, const std::function<TSignLineSpot(int)>& spot) {
    n = std::clamp<int32_t>(n, 0, kMaxTextLines);
    TSignParams header{};
    ReadSignParams(header);
    TTextLine model{};
    SetDefaultTextLine(model);
    TFileVar f;
    if (!OpenSignTextFile(f)) return;
    const int32_t stored = std::clamp<int32_t>(+header.LineCount, 0, kMaxTextLines);
    // Counts the stored lines taken over. It stops growing at the first unusable record, and the
    // second loop starts there, so everything from that record on is replaced.
    int32_t kept = 0;
    for (int32_t i = 0; i < stored && i < n; ++i) {
        TTextLine line{};
        uint32_t done = 0;
        SeekFile(f, kSignParamsSize + int64_t{i} * kTextLineRecordSize);
        BlockRead(f, &line, sizeof line, done);
        TakeIOResult();
        // The byte count decides whether the record is whole; the I/O result taken just before is
        // not looked at.
        if (done != sizeof line || IsInvalidTextLine(line)) break;
        ApplySignLineSpot(line, spot(i), p);
        // Reading has moved the file position past the line, so it must be set back or the write
        // would land on the bytes behind it. Just the line part is written; the stored frame
        // stays.
        SeekFile(f, kSignParamsSize + int64_t{i} * kTextLineRecordSize);
        BlockWrite(f, &line, sizeof line, done);
        TakeIOResult();
        kept = i + 1;
    }
    // New records need both parts, the line and a cleared frame directly behind it. When the
    // stored lines were enough, kept equals n and this loop does nothing.
    for (int32_t i = kept; i < n; ++i) {
        TTextLine line = NewSignSetLine(model, spot(i), p);
        TTextLineFrame frame{};
        ClearTextLineFrame(frame);
        uint32_t done = 0;
        SeekFile(f, kSignParamsSize + int64_t{i} * kTextLineRecordSize);
        BlockWrite(f, &line, sizeof line, done);
        BlockWrite(f, &frame, sizeof frame, done);
        TakeIOResult();
    }
    // Cuts off the records of a formerly longer text. With n = 0 the file ends right behind the
    // header.
    SeekFile(f, kSignParamsSize + int64_t{n} * kTextLineRecordSize);
    TruncateFile(f);
    TakeIOResult();
    CloseFile(f);
    header.LineCount = static_cast<int16_t>(n);
    // The new count is put after the records are complete and the file is closed, and
    // LoadSignParams comes last so that it follows the changed header.
    PutSignParams(header, static_cast<int16_t>(n));
    LoadSignParams();
}

}  // namespace

// Serves old and new lines alike, so it leaves case, width factor, slant and character spacing as
// they are. An existing text survives; an empty one gets the placeholder.
void ApplySignLineSpot(TTextLine& line, const TSignLineSpot& s, const TSignSetParams& p) {
    line.X = s.X;
    line.Y = s.Y;
    line.Height = s.Height;
    line.LineSpacing = s.Spacing;
    line.Kind = 'T';
    line.Width = s.Width;
    line.Alignment = s.Alignment;
    line.ArcRadius = 0;
    line.Rotation = 0;
    line.Direction = 'P';
    line.FontFile = p.FontFile.str().substr(0, 12);
    line.Layer = static_cast<uint16_t>(std::clamp<int>(CurrentLayer, 0, kLayerLimit));
    if (line.Text.len == 0) line.Text = kSignLinePlaceholder;
}

// The fixed values go in before ApplySignLineSpot, which then adds the spot. Spacing is a
// different field from LineSpacing, which comes from the spot.
TTextLine NewSignSetLine(const TTextLine& model, const TSignLineSpot& spot, const TSignSetParams& p) {
    TTextLine line = model;
    line.Case = 'K';
    line.WidthFactor = 1.0f;
    line.Slant = 0;
    line.Spacing = 2.5f;
    line.Text = kSignLinePlaceholder;
    ApplySignLineSpot(line, spot, p);
    return line;
}

// Each row owns a band of its height plus its gap, and half the gap lies below the text, so the
// text sits in the middle of the band. Plate height 100, top margin 10 and rows of height 20 with
// gap 10: row 0 stands at y = 90 - 20 - 5 = 65 and row 1 at 35.
TSignLineSpot ColumnLinePosition(const TSignSetParams& p, const TSignRowItem* rows, int i, float dx, float dy) {
    float above = 0;
    for (int j = 0; j < i; ++j) above += rows[j].Height + rows[j].Gap;
    const float width = SignUsableWidth(p);
    TSignLineSpot s;
    s.X = XByLetter(p.RowAlignment, p.MarginLeft, width) + dx;
    s.Y = p.PlateHeight - p.MarginTop + dy - above - rows[i].Height - rows[i].Gap / 2.0f;
    s.Height = rows[i].Height;
    s.Width = width;
    s.Spacing = SpacingOf(rows[i].Gap, rows[i].Height);
    s.Alignment = p.RowAlignment;
    return s;
}

// Three columns of 4 signs with a header and no footer make 13 lines. MatrixLinePosition finds the
// footer by this count, so both must use the same conditions.
int32_t CountMatrixLines(const TSignSetParams& p) {
    int32_t n = p.ColumnCount * p.SignsPerColumn;
    if (p.HeaderHeight > 0) ++n;
    if (p.FooterHeight > 0) ++n;
    return n;
}

TSignLineSpot MatrixLinePosition(const TSignSetParams& p, const TSignColumnItem* columns, int i, float g, float h) {
    const bool header = p.HeaderHeight > 0;
    const bool footer = p.FooterHeight > 0;
    const float width = SignUsableWidth(p);
    TSignLineSpot s;
    // Set before the branch, so header and footer also carry the spacing worked out from the
    // signs' g and h, not from their own heights.
    s.Spacing = SpacingOf(g, h);
    if ((header && i == 0) || (footer && i == CountMatrixLines(p) - 1)) {
        const bool top = header && i == 0;
        s.X = p.MarginLeft + width / 2.0f;
        s.Y = top ? p.PlateHeight - p.MarginTop - p.HeaderHeight : p.MarginBottom;
        s.Width = width;
        s.Height = top ? p.HeaderHeight : p.FooterHeight;
        s.Alignment = 'Z';
        return s;
    }
    const int j = header ? i - 1 : i;
    const int per = std::max<int32_t>(+p.SignsPerColumn, 1);
    const int c = std::clamp(j / per, 0, kSignColumnItems - 1);
    const int k = j % per;
    const float areaTop = p.MarginTop + (header ? p.HeaderHeight + p.HeaderGap : 0.0f);
    float edge = p.MarginLeft;
    for (int m = 0; m < c; ++m) edge += columns[m].Width + columns[m].Gap;
    // Here whole gaps lie between the signs and none above the first. Plate height 200, top margin
    // 10, header 20 with gap 5, h = 15, g = 5, k = 1: y = 200 - 35 - 30 - 5 = 130.
    s.Y = p.PlateHeight - areaTop - static_cast<float>(k + 1) * h - static_cast<float>(k) * g;
    s.X = XByLetter(columns[c].Alignment, edge, columns[c].Width);
    s.Width = columns[c].Width;
    s.Height = h;
    s.Alignment = columns[c].Alignment;
    return s;
}

// The count is limited to the row table because the position function indexes rows by line number.
// The lambda may capture by reference, since it is used just during this call.
void LayOutSignColumns(const TSignRowItem* rows, const TSignSetParams& p) {
    RewriteSignLines(std::min<int32_t>(+p.RowCount, kSignRowItems), p,
                     [&](int i) { return ColumnLinePosition(p, rows, i, 0, 0); });
}

// RewriteSignLines cuts a count above kMaxTextLines from the end, so a footer, being the last
// line, is the first to go.
void LayOutSignMatrix(const TSignColumnItem* columns, const TSignSetParams& p, float g, float h) {
    RewriteSignLines(CountMatrixLines(p), p, [&](int i) { return MatrixLinePosition(p, columns, i, g, h); });
}

std::string SignLineNumberText(int number) {
    char text[16];
    // Three digits are a minimum: 7 gives "<007>" and 1000 gives "<1000>". The buffer has room for
    // the longest int with its sign.
    std::snprintf(text, sizeof text, "<%03d>", number);
    return text;
}

void DrawLineBoxLabel(int number, const TWorldRect& box, uint8_t letter) {
    int16_t left = 0, bottom = 0, right = 0, top = 0;
    WorldToScreen(box.X1, box.Y1, left, bottom);
    WorldToScreen(box.X2, box.Y2, right, top);
    // Taking the absolute difference here, and min and max below, makes the label independent of
    // which corner ends up higher or further left on the screen.
    const int high = std::abs(bottom - top);
    if (high <= kLabelMinPixels) return;
    SetDrawMode(platform::R2_COPYPEN, kLabelColour);
    DrawLabelText(std::min(left, right), std::max(bottom, top) - 16, SignLineNumberText(number));
    const int16_t marker = high > kBigBoxPixels ? kBigMarker : kSmallMarker;
    const float my = (box.Y1 + box.Y2) / 2.0f;
    if (letter == 'L') DrawMarker(marker, box.X1, my);
    if (letter == 'R') DrawMarker(marker, box.X2, my);
    if (letter == 'Z') DrawMarker(marker, (box.X1 + box.X2) / 2.0f, my);
    const std::string size = FixedPointText(box.X2 - box.X1, 0, 3) + "x" + FixedPointText(box.Y2 - box.Y1, 0, 3);
    const int wide = std::abs(right - left);
    // Assumes 8 pixels a character and keeps 40 for the five characters of the number.
    // "120.000x15.000" has 14 characters, so it needs a box at least 152 pixels wide.
    if (static_cast<int>(size.size()) * 8 + 40 <= wide)
        DrawLabelText(std::min(left, right) + 40, std::max(bottom, top) - 16, size);
}

void ShowSignTextBoxes() {
    TSignParams header{};
    ReadSignParams(header);
    TFileVar f;
    if (!OpenSignTextFile(f)) return;
    const int32_t count = std::clamp<int32_t>(+header.LineCount, 0, kMaxTextLines);
    for (int32_t n = 1; n <= count; ++n) {
        TTextLine line{};
        uint32_t done = 0;
        SeekFile(f, kSignParamsSize + int64_t{n - 1} * kTextLineRecordSize);
        BlockRead(f, &line, sizeof line, done);
        TakeIOResult();
        // Leaves the loop instead of returning, so the file is still closed below. Lines behind an
        // unusable one are not shown even if they are good.
        if (done != sizeof line || IsInvalidTextLine(line) || line.Layer > kLayerLimit) break;
        TTextLineFrame frame{};
        // Has to come before the box is computed, because it supplies the corners of the frame.
        LayoutTextLine(header, line, frame, platform::R2_COPYPEN, kFrameColour, true);
        TWorldRect box;
        // Indices 0, 1 and 4, 5 are taken as the x and y of two opposite corners; min and max put
        // them in order, giving an upright box.
        box.X1 = std::min(+frame.Corners[0], +frame.Corners[4]);
        box.X2 = std::max(+frame.Corners[0], +frame.Corners[4]);
        box.Y1 = std::min(+frame.Corners[1], +frame.Corners[5]);
        box.Y2 = std::max(+frame.Corners[1], +frame.Corners[5]);
        int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        WorldToScreen(box.X1, box.Y2, x1, y1);
        WorldToScreen(box.X2, box.Y1, x2, y2);
        // The fill covers what was drawn inside the box before, so the outline and the label have
        // to follow it.
        FillRectangleRgb(x1, y1, x2, y2, kBoxFill);
        SetDrawMode(platform::R2_COPYPEN, kLabelColour);
        DrawWorldRect(box);
        DrawLineBoxLabel(n, box, line.Alignment);
    }
    CloseFile(f);
}

}  // namespace zevo
