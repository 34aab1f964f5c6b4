/*
 * Handles the user's work on the support grid, a field of heights over the plate: defining it,
 * editing and reinterpreting its heights, drawing it, loading and saving it. The functions share
 * the global SupportGridHeader and SupportGrid, and the work file is rewritten after a new grid, a
 * mode change, an edit or a load. Strips are drawn either as straight lines between support points
 * or as the surface sampled at every pixel; the sampling functions prepare SupportSurfaceState
 * first. A confirmed new grid passes through the dialog straight into the height editor, which
 * brings top and border up to date when it ends.
 */
#include "projection/SupportGridCommands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "projection/SurfaceKindLoop.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/FileDlg.h"
#include "ui/Markers.h"
#include "ui/Panels.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint16_t kMsgFileDamaged = 28;
constexpr int16_t kMsgNewGridQuestion = 31;
constexpr uint16_t kMsgNoGrid = 42;
constexpr int16_t kMsgModeQuestion = 68;
constexpr int16_t kMsgNewGridCaption = 256;
constexpr int16_t kMsgPointsX = 257, kMsgPointsY = 258, kMsgSymmetry = 259, kMsgMode = 260;
constexpr int16_t kMsgSettingsCaption = 261;
constexpr int16_t kMsgEditorCaption = 262;
constexpr int16_t kMsgEditorPosition = 263;
constexpr int16_t kMsgOtherPlate = 265, kMsgFitToPlate = 266;

constexpr int16_t kNewGridRight = 416;
constexpr int16_t kEditorRight = 536;
constexpr int16_t kLabelColumn = 1;
constexpr int16_t kValueColumn = 24;
constexpr int16_t kFirstGridRow = 2, kLastGridRow = 5;
constexpr int kTableColumns = 8, kTableRows = 5;
constexpr int16_t kTableFirstScreenRow = 4;
constexpr int kHeightWidth = 7;
// The largest value that fits the seven character cells with three decimals.
constexpr float kHighestTypedHeight = 999.999f;
constexpr uint16_t kSectionColour = 12;
constexpr uint16_t kMarkerColour = 12;
constexpr uint16_t kCurrentPointColour = 10;
constexpr uint16_t kMiddleLinePattern = 0xF18F;
constexpr int kShadeRun = 16;
constexpr float kFlatRange = 0.01f;

// Exit codes of the fields.
constexpr uint8_t kExitNext = 2, kExitEsc = 3, kExitUp = 4, kExitDown = 5, kExitPgDn = 6, kExitPgUp = 7;
constexpr uint8_t kExitF1 = 8, kExitF2 = 9;

int16_t Short(int v) { return static_cast<int16_t>(v); }

float ScreenXToWorld(int sx) { return ViewMinX + static_cast<float>(sx - GraphicArea.X1) / ViewScaleX; }
// Screen Y grows downwards and world Y upwards, so the distance is taken from the bottom edge of
// the graphic area: sy = GraphicArea.Y2 gives ViewMinY.
float ScreenYToWorld(int sy) { return ViewMinY + static_cast<float>(GraphicArea.Y2 - sy) / ViewScaleY; }

// Takes support indices counted from 0, as the loops here use them; SupportGridIndex counts from
// 1.
float SupportHeight(int i, int j) {
    return SupportGrid.Heights[SupportGridIndex(SupportGridHeader, i + 1, j + 1)];
}

void FillStrip(const TPanelRect& p) {
    SetCopyMode();
    SetFillStyle(1, PlateColour);
    SetPenColourNumber(PlateColour);
    DrawRectangle(p.X1, p.YTop, p.X2, p.YBottom);
}

// The offset of a height from the strip's outer edge in mm: mode N the height kept within
// smallest..top less the smallest, mode K the top less the height capped at the top, at
// least 0.
float SurfaceOffset(float h) {
    const TSupportSurfaceState& s = SupportSurfaceState;
    const float top = SupportGridHeader.Top;
    // With a top of 20 a height of 15 lies 5 from the edge, and a height of 25 is capped and lies
    // at 0.
    if (SupportGridHeader.HeightMode == kHeightModeK) return std::max(top - std::min(h, top), 0.0f);
    // The upper limit is raised to Smallest where the top is lower, because std::clamp requires
    // limits in ascending order. With a smallest height of 5 and a top of 20, a height of 25 gives
    // 15.
    return std::clamp(h, s.Smallest, std::max(s.Smallest, top)) - s.Smallest;
}

// Prepares the surface without tool compensation, so an empty record is enough. The two returned
// values are dropped; the drawing functions read SupportSurfaceState instead, and must call this
// before they sample heights.
void PrepareWithoutCompensation() {
    TProjectionRecord none{};
    float smallest = 0, range = 0;
    PrepareSupportSurface(false, none, smallest, range);
}

}  // namespace

std::string SupportOptionText(uint8_t option) {
    // Text 269 serves the symmetry option '0' and also every byte that matches none of the cases.
    int16_t n = 269;
    switch (option) {
        case kSymmetryX: n = 267; break;
        case kSymmetryY: n = 268; break;
        case kHeightModeN: n = 270; break;
        case kHeightModeK: n = 271; break;
        default: break;
    }
    return GetMessageText(n, -20);
}

// Settles a difference between the grid's area and the plate. On yes the header is updated and
// true is returned; on no the global PlateRect takes over the grid's area and the header stays as
// it was. False therefore means an unchanged header, not an unchanged plate.
bool CheckSupportGridArea(TSupportGridHeader& header) {
    const TWorldRect& a = header.Area;
    const TWorldRect& p = PlateRect;
    // The comparison is exact, so even a tiny difference in one edge brings up the question.
    if (a.X1 == p.X1 && a.Y1 == p.Y1 && a.X2 == p.X2 && a.Y2 == p.Y2) return false;
    if (AskYesNoTwoLines(GetMessageText(kMsgOtherPlate, -39), GetMessageText(kMsgFitToPlate, -39))) {
        UpdateSupportGridHeader(header);
        return true;
    }
    PlateRect.X1 = a.X1;
    PlateRect.Y1 = a.Y1;
    PlateRect.X2 = a.X2;
    PlateRect.Y2 = a.Y2;
    return false;
}

// ---- Displays ---------------------------------------------------------------------------------

void DrawSupportGridMarkers() {
    if (!SupportGridUsable()) return;
    const TSupportGridHeader& h = SupportGridHeader;
    const TWorldRect& plate = PlateRect;
    SetDrawMode(platform::R2_COPYPEN, kMarkerColour);
    if (h.Symmetry == kSymmetryX || h.Symmetry == kSymmetryY) {
        SetLineStyle(4, kMiddleLinePattern, 1);
        if (h.Symmetry == kSymmetryX) {
            // Symmetry X mirrors the X positions, so its middle line runs vertically through the
            // centre of the plate.
            const float m = (plate.X1 + plate.X2) / 2.0f;
            WorldLine(m, plate.Y1, m, plate.Y2);
        } else {
            const float m = (plate.Y1 + plate.Y2) / 2.0f;
            WorldLine(plate.X1, m, plate.X2, m);
        }
        SetLineStyle(0, 0xFFFF, 1);
    }
    // Both loops include the last interval's end: 4 intervals give 5 markers in that direction.
    for (int j = 0; j <= h.IntervalsY; ++j)
        for (int i = 0; i <= h.IntervalsX; ++i)
            DrawMarker(2, h.Area.X1 + static_cast<float>(i) * h.SpacingX, h.Area.Y1 + static_cast<float>(j) * h.SpacingY);
    SetCopyMode();
}

// Draws the stored heights themselves, joined by straight lines, without preparing or sampling the
// surface. Each strip overlays the profiles of all stored columns or rows. With symmetry the
// profile along the mirrored direction is continued over its second half.
void DrawSupportSections(const TSupportKindView& view) {
    if (!SupportGridUsable()) return;
    const TSupportGridHeader& h = SupportGridHeader;
    const float scale = ViewScaleX;
    const float top = h.Top;
    // The distance from the strip's outer edge in pixels. At 2 pixels per mm and a top of 20, a
    // height of 15 gives 10 pixels in mode K and 30 in the other mode.
    const auto offset = [&](float v) {
        return static_cast<int>(std::nearbyint((h.HeightMode == kHeightModeK ? top - v : v) * scale));
    };
    // Side strip: one polyline per support column, along Y.
    {
        const TPanelRect& p = view.SidePanel;
        FillStrip(p);
        SetPanelClip(p);
        SetDrawMode(platform::R2_COPYPEN, kSectionColour);
        const int n = h.Symmetry == kSymmetryY ? 2 * h.PointsY - 1 : h.PointsY;
        for (int i = 0; i < h.PointsX; ++i) {
            int px = 0, py = 0;
            for (int k = 0; k < n; ++k) {
                // Past the last stored row the index runs backwards. With 4 stored rows n is 7,
                // and k = 0..6 reads the rows 0, 1, 2, 3, 2, 1, 0; the middle row is used once.
                const int j = k < h.PointsY ? k : 2 * (h.PointsY - 1) - k;
                int16_t sx = 0, sy = 0;
                WorldToScreen(h.Area.X1, h.Area.Y1 + static_cast<float>(k) * h.SpacingY, sx, sy);
                // WorldToScreen gives whole-screen coordinates, while drawing inside the clip
                // counts from the strip's corner, so the corner is subtracted. Heights grow to the
                // left from the strip's right edge.
                const int x = p.X2 - offset(SupportHeight(i, j)) - p.X1, y = sy - p.YTop;
                if (k > 0) DrawLine(px, py, x, y);
                px = x;
                py = y;
            }
        }
        ClearPanelClip();
    }
    // Top strip: one polyline per support row, along X.
    {
        const TPanelRect& p = view.TopPanel;
        FillStrip(p);
        SetPanelClip(p);
        SetDrawMode(platform::R2_COPYPEN, kSectionColour);
        const int n = h.Symmetry == kSymmetryX ? 2 * h.PointsX - 1 : h.PointsX;
        for (int j = 0; j < h.PointsY; ++j) {
            int px = 0, py = 0;
            for (int k = 0; k < n; ++k) {
                // The same mirroring as in the side strip, here over the columns.
                const int i = k < h.PointsX ? k : 2 * (h.PointsX - 1) - k;
                int16_t sx = 0, sy = 0;
                WorldToScreen(h.Area.X1 + static_cast<float>(k) * h.SpacingX, h.Area.Y1, sx, sy);
                const int x = sx - p.X1, y = offset(SupportHeight(i, j));
                if (k > 0) DrawLine(px, py, x, y);
                px = x;
                py = y;
            }
        }
        ClearPanelClip();
    }
    SetCopyMode();
}

// Shows the course of the computed surface between the support points, where DrawSupportSections
// shows only straight joins. For each stored column and row it asks SupportSurfaceHeight once per
// pixel along the strip, so the cost grows with both strip length and number of points.
void DrawSupportSurfaceSections(const TSupportKindView& view) {
    if (!SupportGridUsable()) {
        ShowErrorMessage(kMsgNoGrid);
        return;
    }
    PrepareWithoutCompensation();
    const TSupportGridHeader& h = SupportGridHeader;
    const float scale = ViewScaleX;
    FillStrip(view.SidePanel);
    FillStrip(view.TopPanel);
    SetDrawMode(platform::R2_COPYPEN, kSectionColour);
    // A line one pixel long stands for a single dot.
    const auto pixel = [](int x, int y) { DrawLine(x, y, x + 1, y); };
    // Inside a strip's clip the origin lies at its top left corner.
    {
        const TPanelRect& p = view.SidePanel;
        SetPanelClip(p);
        for (int i = 0; i < h.PointsX; ++i) {
            const float x = h.Area.X1 + static_cast<float>(i) * h.SpacingX;
            for (int sy = p.YTop; sy <= p.YBottom; ++sy) {
                // The screen row is turned back into a world position, so the curve lines up with
                // the plate beside it at any zoom.
                const float d = SurfaceOffset(SupportSurfaceHeight(x, ScreenYToWorld(sy)));
                pixel(p.X2 - static_cast<int>(std::nearbyint(d * scale)) - p.X1, sy - p.YTop);
            }
        }
        ClearPanelClip();
    }
    {
        const TPanelRect& p = view.TopPanel;
        SetPanelClip(p);
        for (int j = 0; j < h.PointsY; ++j) {
            const float y = h.Area.Y1 + static_cast<float>(j) * h.SpacingY;
            for (int sx = p.X1; sx <= p.X2; ++sx) {
                const float d = SurfaceOffset(SupportSurfaceHeight(ScreenXToWorld(sx), y));
                pixel(sx - p.X1, static_cast<int>(std::nearbyint(d * scale)));
            }
        }
        ClearPanelClip();
    }
    SetCopyMode();
}

// Colours the plate by surface offset. The surface is evaluated only at the ends of short pixel
// runs and interpolated between them, which saves most of the costly height calls; detail narrower
// than a run can be smoothed away.
void ShadeSupportSurface(const TSupportKindView& view) {
    PrepareWithoutCompensation();
    const TSupportSurfaceState& s = SupportSurfaceState;
    // A nearly flat surface has no useful colour span, so the plate is left as it is.
    if (s.Range <= kFlatRange) return;
    float scale = 1.0f;
    ComputeHeightColourScale(true, scale, 0.0f, s.Range);
    const float top = SupportGridHeader.Top;
    const auto offset = [&](float h) {
        // Unlike SurfaceOffset this limits the result from above: with a top of 20 a height of -5
        // would give 25 and is held at 20. It cannot fall below 0, as the height is capped at the
        // top first.
        if (SupportGridHeader.HeightMode == kHeightModeK) return std::min(top - std::min(h, top), top);
        return std::clamp(h, s.Smallest, std::max(s.Smallest, top)) - s.Smallest;
    };
    const TPanelRect& p = view.Plate;
    SetCopyMode();
    for (int sy = p.YTop; sy <= p.YBottom; ++sy) {
        const float y = ScreenYToWorld(sy);
        // Exact heights at both ends of every run of 16 pixels, straight between.
        for (int start = p.X1; start <= p.X2; start += kShadeRun) {
            // The last run ends at the plate's edge and may be shorter. The unary plus turns the
            // edge into a plain int value for std::min.
            const int end = std::min(start + kShadeRun - 1, +p.X2);
            const float h0 = offset(SupportSurfaceHeight(ScreenXToWorld(start), y));
            const float h1 = offset(SupportSurfaceHeight(ScreenXToWorld(end), y));
            for (int sx = start; sx <= end; ++sx) {
                // A run of a single pixel would divide by 0 and takes the starting height instead.
                // In a run from 100 to 115, pixel 103 gets f = 3 / 15 = 0.2; between the offsets 4
                // and 9 that is 5.
                const float f = end > start ? static_cast<float>(sx - start) / static_cast<float>(end - start) : 0.0f;
                const float v = h0 + (h1 - h0) * f;
                SetPenColourNumber(static_cast<uint16_t>(HeightColourEntry(v, scale)));
                DrawLine(sx, sy, sx + 1, sy);
            }
        }
    }
}

void DrawSupportStrips(const TSupportKindView& view) {
    DrawSupportGridMarkers();
    if (SupportGridUsable()) {
        DrawSupportSections(view);
    } else {
        ClearTopSectionPanel(view.TopPanel);
        ClearSideSectionPanel(view.SidePanel);
    }
}

// The layout comes first, because the strips are then drawn into the panel rectangles held in
// view.
void RedrawSupportPointProjection(TSupportKindView& view) {
    LayoutProjectionDisplay(view.Plate, view.TopPanel, view.SidePanel);
    RedrawProjectionSources(view.SourceMode);
    DrawSupportStrips(view);
}

// ---- New grid and settings ----------------------------------------------------------------------

namespace {

void WriteGridRow(int16_t row, int16_t label, const std::string& value) {
    WriteTextAt(kLabelColumn, row, MessageInCells(label, kLabelColumn, row, kValueColumn - kLabelColumn - 1),
                kColourWhite, kColourBlack, false);
    WriteTextAt(kValueColumn, row, value, kColourWhite, kColourBlack, false);
}

void WriteGridRows(const TSupportGridHeader& h) {
    WriteGridRow(2, kMsgPointsX, FormatSmallInt(h.PointsX, 8));
    WriteGridRow(3, kMsgPointsY, FormatSmallInt(h.PointsY, 8));
    WriteGridRow(4, kMsgSymmetry, PadRight(SupportOptionText(h.Symmetry), 20));
    WriteGridRow(5, kMsgMode, PadRight(SupportOptionText(h.HeightMode), 20));
}

}  // namespace

// Edits the global header in place, starting from its reset values. Esc and F1 both just end the
// entry: the values reached by then are kept and a new grid is allocated from them in either case.
void RunNewSupportGridDialog(TSupportKindView& view) {
    TPopupPanel panel;
    panel.Rows = 7;
    OpenTopPanel(panel, kNewGridRight, GetMessageText(kMsgNewGridCaption, 39));
    ResetSupportGridHeader();
    TSupportGridHeader& h = SupportGridHeader;
    WriteGridRows(h);
    int16_t row = kFirstGridRow;
    for (;;) {
        uint8_t exitCode = 0;
        switch (row) {
            case 2:
            case 3: {
                // A copy: the header is packed.
                int16_t points = row == 2 ? h.PointsX : h.PointsY;
                EditSmallIntField(points, kMaxSupportPoints, kMinSupportPoints, 8, kValueColumn, row, exitCode);
                if (row == 2)
                    h.PointsX = points;
                else
                    h.PointsY = points;
                break;
            }
            case 4: {
                const TChoiceFieldItems items{{{'X', SupportOptionText('X')}, {'Y', SupportOptionText('Y')},
                                               {'0', SupportOptionText('0')}}};
                char answer = static_cast<char>(h.Symmetry);
                EditChoiceField(answer, items, kValueColumn, row, exitCode);
                // The answer is stored only if it is one of the offered letters, so the header
                // keeps its previous option otherwise.
                if (answer == 'X' || answer == 'Y' || answer == '0') h.Symmetry = static_cast<uint8_t>(answer);
                break;
            }
            default: {
                const TChoiceFieldItems items{{{'N', SupportOptionText('N')}, {'K', SupportOptionText('K')}}};
                char answer = static_cast<char>(h.HeightMode);
                EditChoiceField(answer, items, kValueColumn, row, exitCode);
                if (answer == 'N' || answer == 'K') h.HeightMode = static_cast<uint8_t>(answer);
                break;
            }
        }
        // The rows are written again after every field, so the panel shows what the header holds
        // rather than what was typed.
        WriteGridRows(h);
        if (exitCode == kExitEsc || exitCode == kExitF1) break;
        // The row stops at the last field instead of leaving the dialog; Enter there stays on row
        // 5.
        if (exitCode == kExitNext || exitCode == kExitDown) row = std::min<int16_t>(Short(row + 1), kLastGridRow);
        if (exitCode == kExitUp) row = std::max<int16_t>(Short(row - 1), kFirstGridRow);
    }
    // The header is completed from the edited counts before the grid is allocated from it, and the
    // work file is written last so that it receives the new grid.
    UpdateSupportGridHeader(h);
    AllocSupportGrid();
    SaveSupportGridWorkFile();
    ClosePanel(panel);
    RedrawSupportPointProjection(view);
    ClearKeyQueue();
}

void ShowSupportGridSettings(TSupportKindView& view) {
    TPopupPanel panel;
    panel.Rows = 7;
    OpenTopPanel(panel, kNewGridRight, GetMessageText(kMsgSettingsCaption, 39));
    WriteGridRows(SupportGridHeader);
    WaitForKeyOrClick();
    ClosePanel(panel);
    // The popup covered part of the display, so everything is drawn again.
    RedrawSupportPointProjection(view);
}

void ConfirmNewSupportGrid(TSupportKindView& view) {
    if (!AskYesNoMessage(kMsgNewGridQuestion)) return;
    RunNewSupportGridDialog(view);
    // Goes straight on to the heights; the editor returns at once if the dialog left no usable
    // grid.
    RunSupportHeightEditor(view);
}

void ToggleSupportHeightMode(TSupportKindView& view) {
    ClampSupportHeights();
    if (!SupportGridUsable()) return;
    if (!AskYesNoMessage(kMsgModeQuestion)) return;
    // The switch changes only the mode in the header. The stored heights keep their values, and
    // the sections are redrawn measuring them from the other reference.
    SupportGridHeader.HeightMode = SupportGridHeader.HeightMode == kHeightModeK ? kHeightModeN : kHeightModeK;
    SaveSupportGridWorkFile();
    DrawSupportSections(view);
}

// ---- Height table -------------------------------------------------------------------------------

namespace {

// The visible part of the height table and the cell being edited. FirstColumn + CellColumn and
// FirstRow + CellRow are the support point counted from 0; the move functions keep both sums
// inside the grid. Columns and Rows never exceed the grid's point counts.
struct TTableWindow {
    int FirstRow = 0, FirstColumn = 0;  // support row and column of the window's corner
    int CellRow = 0, CellColumn = 0;    // the edited cell within the window
    int Rows = 0, Columns = 0;
};

void ShowSupportTableWindow(TTableWindow& w) {
    const TSupportGridHeader& h = SupportGridHeader;
    // The corrected column is written back to the window. Columns is at most PointsX, so the upper
    // limit is not below 0.
    w.FirstColumn = std::clamp(w.FirstColumn, 0, h.PointsX - w.Columns);
    for (int k = 0; k < kTableRows; ++k) {
        const int j = w.FirstRow + k;
        std::string text;
        if (k >= w.Rows || j < 0 || j >= h.PointsY) {
            // Unused rows are blanked over the full width: one leading space and 8 cells of 7
            // characters plus a space make 65.
            text.assign(65, ' ');
        } else {
            text = " ";
            for (int c = 0; c < w.Columns; ++c)
                text += FormatNumber(kHeightWidth, 3, SupportHeight(w.FirstColumn + c, j)) + " ";
        }
        WriteTextAt(kLabelColumn, Short(kTableFirstScreenRow + k), text, kColourWhite, kColourBlack, false);
    }
}

void ShowEditorPosition(const TTableWindow& w) {
    std::string text = PadRight(GetMessageText(kMsgEditorPosition, -39), 39);
    // Columns count from 1, and each number overwrites 4 characters of the text. The padding to 39
    // matters: the last number starts at column 36 and fills exactly up to 39.
    const auto put = [&](size_t column, int value) { text.replace(column - 1, 4, FormatSmallInt(Short(value), 4)); };
    put(8, w.FirstRow + w.CellRow + 1);
    put(13, SupportGridHeader.PointsY);
    put(31, w.FirstColumn + w.CellColumn + 1);
    put(36, SupportGridHeader.PointsX);
    WriteTextAt(kLabelColumn, 2, text, kColourWhite, kColourBlack, false);
}

// The support point and, with symmetry, its mirror image, in exclusive-or.
void MarkCurrentSupportPoint(int i, int j) {
    const TSupportGridHeader& h = SupportGridHeader;
    const float x = h.Area.X1 + static_cast<float>(i) * h.SpacingX;
    const float y = h.Area.Y1 + static_cast<float>(j) * h.SpacingY;
    SetDrawMode(platform::R2_XORPEN, kCurrentPointColour);
    DrawMarker(9, x, y);
    // The last stored column lies on the middle line and is its own mirror image. A second
    // exclusive-or marker there would erase the first, so it is left out; the same holds for the
    // last row below.
    if (h.Symmetry == kSymmetryX && i < h.PointsX - 1) DrawMarker(9, h.Area.X2 - static_cast<float>(i) * h.SpacingX, y);
    if (h.Symmetry == kSymmetryY && j < h.PointsY - 1) DrawMarker(9, x, h.Area.Y2 - static_cast<float>(j) * h.SpacingY);
    SetCopyMode();
}

// Edits the height of the cell until it reads as a number; left with Enter or Tab it must
// lie within 0..999.999. Esc on a text that is no number keeps the height.
void EditSupportHeight(float& value, const TTableWindow& w, uint8_t& exitCode) {
    // The table text starts with a space at column 1, so cell 0 begins at column 2 and cell 3 at
    // column 26.
    const int16_t column = Short(8 * w.CellColumn + 2), row = Short(w.CellRow + kTableFirstScreenRow);
    std::string text = FormatNumber(kHeightWidth, 3, value);
    // A rejected text is kept in the field, so the user goes on correcting what was typed. Esc on
    // a text that does read as a number still takes that number over.
    for (;;) {
        exitCode = 0;
        EditFieldAt(column, row, kHeightWidth, 2, text, kColourBlack, kColourWhite, exitCode);
        int16_t errorPos = 0;
        const float typed = EvaluateNumberEntry(text, errorPos);
        if (errorPos != 0 || !std::isfinite(typed)) {
            if (exitCode == kExitEsc) break;
            SignalError();
            continue;
        }
        if (exitCode == kExitNext && (typed < 0.0f || typed > kHighestTypedHeight)) {
            SignalError();
            continue;
        }
        value = typed;
        break;
    }
    // Writes the height in the table's normal colours, which also replaces a rejected text after
    // Esc with the kept value.
    WriteTextAt(column, row, FormatNumber(kHeightWidth, 3, value), kColourWhite, kColourBlack, false);
}

// The next support point: the next cell, scrolling right at the window's last column; from
// the grid's last column the first column of the next row. True when the window scrolled.
bool MoveToNextPoint(TTableWindow& w) {
    const TSupportGridHeader& h = SupportGridHeader;
    const int i = w.FirstColumn + w.CellColumn, j = w.FirstRow + w.CellRow;
    if (i < h.PointsX - 1) {
        if (w.CellColumn < w.Columns - 1) {
            ++w.CellColumn;
            return false;
        }
        // With 12 columns and 8 visible, leaving cell 7 at FirstColumn 0 shifts the window to
        // FirstColumn 1 while the cell stays at 7.
        ++w.FirstColumn;
        return true;
    }
    if (j >= h.PointsY - 1) return false;
    // Must be worked out before the window changes: a redraw is needed if the columns jump back to
    // the left or the rows move up by one.
    const bool scrolled = w.FirstColumn != 0 || w.CellRow == w.Rows - 1;
    w.FirstColumn = 0;
    w.CellColumn = 0;
    if (w.CellRow < w.Rows - 1)
        ++w.CellRow;
    else
        ++w.FirstRow;
    return scrolled;
}

// The reverse of MoveToNextPoint: from the grid's first column it goes to the last column of the
// row above, and at the very first point it stays. Returns true when the table has to be shown
// again.
bool MoveToPreviousPoint(TTableWindow& w) {
    const TSupportGridHeader& h = SupportGridHeader;
    const int i = w.FirstColumn + w.CellColumn, j = w.FirstRow + w.CellRow;
    if (i > 0) {
        if (w.CellColumn > 0) {
            --w.CellColumn;
            return false;
        }
        --w.FirstColumn;
        return true;
    }
    if (j <= 0) return false;
    // The window position that shows the grid's last column: 12 points with 8 visible give 4, and
    // cell 7 is then column 11.
    const int lastFirst = h.PointsX - w.Columns;
    const bool scrolled = w.FirstColumn != lastFirst || w.CellRow == 0;
    w.FirstColumn = lastFirst;
    w.CellColumn = w.Columns - 1;
    if (w.CellRow > 0)
        --w.CellRow;
    else
        --w.FirstRow;
    return scrolled;
}

// Moves by delta rows in the same column, called here with 1 or -1. Beyond the window's edge the
// window moves and the cell keeps its place; beyond the grid nothing changes. Returns true when
// the window scrolled.
bool MoveRows(TTableWindow& w, int delta) {
    const int j = w.FirstRow + w.CellRow + delta;
    if (j < 0 || j >= SupportGridHeader.PointsY) return false;
    const int cell = w.CellRow + delta;
    if (cell >= 0 && cell < w.Rows) {
        w.CellRow = cell;
        return false;
    }
    w.FirstRow += delta;
    return true;
}

}  // namespace

// Edits the heights point by point until Esc or F1. Each changed height goes into memory and, if
// the work file is open, to its place in that file at once; the values derived from all heights
// follow only after the loop.
void RunSupportHeightEditor(TSupportKindView& view) {
    if (!SupportGridUsable()) return;
    TSupportGridHeader& h = SupportGridHeader;
    DrawSupportGridMarkers();
    TPopupPanel panel;
    panel.Rows = 10;
    OpenTopPanel(panel, kEditorRight, GetMessageText(kMsgEditorCaption, 39));
    TTableWindow w;
    w.Columns = h.PointsX > kTableColumns - 1 ? kTableColumns : h.PointsX;
    w.Rows = h.PointsY > kTableRows - 1 ? kTableRows : h.PointsY;
    ShowSupportTableWindow(w);

    const std::string workFile = WorkFilePath(kSupportGridWorkFile);
    // The file must exist before it is opened for writing single heights in place.
    if (!FileExistsPlain(workFile)) SaveSupportGridWorkFile();
    TFileVar file;
    AssignFileChecked(file, workFile);
    ResetFileChecked(file, 1, 2);

    uint8_t exitCode = 0;
    do {
        ShowEditorPosition(w);
        const int i = w.FirstColumn + w.CellColumn, j = w.FirstRow + w.CellRow;
        const size_t index = SupportGridIndex(h, i + 1, j + 1);
        const float old = SupportGrid.Heights[index];
        float value = old;
        MarkCurrentSupportPoint(i, j);
        EditSupportHeight(value, w, exitCode);
        // The second call with the same point removes the exclusive-or marker. It has to come
        // before the move, while i and j still name the edited point.
        MarkCurrentSupportPoint(i, j);
        if (!(value == old)) {
            SupportGrid.Heights[index] = value;
            if (file.IsOpen()) {
                // Heights follow the header as 4-byte values in index order, so index 10 lies 40
                // bytes after the header's end.
                SeekFile(file, static_cast<int64_t>(sizeof(TSupportGridHeader) + 4 * index));
                uint32_t done = 0;
                BlockWrite(file, &value, 4, done);
                CheckIOResult();
            }
        }
        bool scrolled = false;
        switch (exitCode) {
            case kExitNext:
            case kExitDown:
            case kExitF2: scrolled = MoveToNextPoint(w); break;
            case kExitUp:
            case kExitF1: scrolled = MoveToPreviousPoint(w); break;
            case kExitPgDn: scrolled = MoveRows(w, 1); break;
            case kExitPgUp: scrolled = MoveRows(w, -1); break;
            default: break;
        }
        if (scrolled) ShowSupportTableWindow(w);
    } while (exitCode != kExitEsc && exitCode != kExitF1);

    // The start value lies below any height that can be typed with Enter, so the first such height
    // replaces it. The top is taken anew from all heights, since lowering the former highest point
    // must lower it too.
    float largest = -10000.0f;
    for (int jj = 0; jj < h.PointsY; ++jj)
        for (int ii = 0; ii < h.PointsX; ++ii) largest = std::max(largest, SupportHeight(ii, jj));
    h.Top = largest;
    ComputeSupportBorder(h, SupportGrid.Heights);
    // The file is closed before the whole grid, now with its new top and border, is saved under
    // the same name.
    if (file.IsOpen()) CloseFileChecked(file);
    SaveSupportGridWorkFile();
    ClosePanel(panel);
    DrawSupportSections(view);
    ClearKeyQueue();
}

// ---- Files ------------------------------------------------------------------------------------------

bool LoadSupportGridFrom(const std::string& path) {
    std::vector<uint8_t> bytes;
    TSupportGridHeader header{};
    // Reading and checking work on local bytes and a local header, so a damaged file leaves the
    // current grid untouched.
    if (!ReadSupportGridFile(path, bytes) || !CheckSupportGridBytes(bytes, header)) {
        ShowErrorMessage(kMsgFileDamaged);
        return false;
    }
    // Comes before the bytes are taken over, because it may change the header that goes with them.
    CheckSupportGridArea(header);
    FreeSupportGrid();
    if (!TakeSupportGridBytes(bytes, header)) return false;
    SaveSupportGridWorkFile();
    return true;
}

void LoadSupportGridFile(TSupportKindView& view) {
    const std::string name = SelectFile(WorkFolder, kSupportGridExtension, 0, 0);
    if (name.empty()) return;
    LoadSupportGridFrom(name);
    // Redraws whatever the outcome of the load, as both the grid and the plate rectangle may have
    // changed.
    RedrawSupportPointProjection(view);
}

void SaveSupportGridFile() {
    // A grid whose heights are all 0 counts as no grid: it gets the same message and is not
    // written.
    const bool anyHeight = SupportGridUsable() && std::any_of(SupportGrid.Heights.begin(), SupportGrid.Heights.end(),
                                                              [](float v) { return v != 0.0f; });
    if (!anyHeight) {
        ShowErrorMessage(kMsgNoGrid);
        return;
    }
    const std::string name = SelectFile(WorkFolder, kSupportGridExtension, 0, 1);
    if (name.empty()) return;
    WriteSupportGridFile(name, true);
}

}  // namespace zevo
