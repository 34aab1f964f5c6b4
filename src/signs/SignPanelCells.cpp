/*
 * Draws the cells and the plate preview of the sign layout panels, steps between their input
 * fields, and opens and closes the panel. Cell positions come from one grid of 8 by 16 pixels,
 * while the preview works in world millimetres and is converted by WorldToScreen just before
 * painting. Painting goes from back to front, so the order of the calls decides what stays
 * visible. MoveSignPanelField draws nothing: it changes the caller's field number and asks for
 * scrolling through the callback. CloseSignPanel loads the stored settings before it draws the
 * plate again, because the preview was drawn from the caller's own parameters.
 */
#include "signs/SignPanelCells.h"

#include <cstring>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "signs/SignSetLayouts.h"
#include "text/SignTextDrawing.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kPanelWidth = 332;
// From 16 to 383 inclusive are 368 pixels, which is 23 text rows of 16.
constexpr int16_t kPanelTop = 16, kPanelBottom = 383, kPanelRows = 23;

constexpr uint32_t kPlateFill = platform::MakeColour(210, 255, 210);
constexpr uint32_t kBoxFill = platform::MakeColour(255, 210, 210);
constexpr uint16_t kOutlineColour = 3;
constexpr uint16_t kDimensionColour = 13;

int16_t Short(int v) { return static_cast<int16_t>(v); }

// The value stands beside the middle of the line, 2 pixels right and 8 up, so the same code serves
// horizontal and vertical dimensions.
void DrawMarginDimension(float x1, float y1, float x2, float y2, float value) {
    SetDrawMode(platform::R2_COPYPEN, kDimensionColour);
    MoveToWorld(x1, y1);
    LineToWorld(x2, y2);
    int16_t sx = 0, sy = 0;
    WorldToScreen((x1 + x2) / 2.0f, (y1 + y2) / 2.0f, sx, sy);
    SetDrawMode(platform::R2_COPYPEN, kOutlineColour);
    DrawLabelText(sx + 2, sy - 8, FixedPointText(value, 0, 2));
}

// World y grows upwards and screen y downwards, so the upper left screen corner comes from X1 with
// Y2 and the lower right one from X2 with Y1.
void FillWorldRectRgb(const TWorldRect& r, uint32_t value) {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WorldToScreen(r.X1, r.Y2, x1, y1);
    WorldToScreen(r.X2, r.Y1, x2, y2);
    FillRectangleRgb(x1, y1, x2, y2, value);
}

}  // namespace

void WriteSignPanelValue(int16_t column, int16_t row, const std::string& text, uint16_t colour) {
    WriteTextAt(column, row, text, kColourWhite, colour, false);
    SetCopyMode();
}

void DrawSignPanelLabel(int16_t column, int16_t row, const std::string& text) {
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawDosText(8 * column, 16 * row + 4, text);
}

// The right edge is the last pixel inside the cells: column 2 with width 3 gives x 16 to 39. Row 1
// gives y 20 to 31, starting at the same 4 pixel offset as the labels.
TScreenRect SignPanelCellRect(int16_t column, int16_t row, int16_t width) {
    TScreenRect r;
    r.Visible = 1;
    r.X1 = Short(8 * column);
    r.X2 = Short(8 * (column + width) - 1);
    r.Y1 = Short(16 * row + 4);
    r.Y2 = Short(16 * row + 15);
    return r;
}

// Cuts at the first dot, then pads or cuts to exactly 13 characters: "ARIAL.TTF" becomes "ARIAL"
// and eight spaces. The fixed length lets a short name overwrite a longer one shown before it.
std::string SignFontFieldText(const TSignSetParams& p) {
    std::string name = p.FontFile.str();
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    name.resize(13, ' ');
    return name;
}

// Written as raw bytes because the string runs on behind the declared FontFile field: a length
// byte and room for 40 characters, 41 bytes in all. Clearing them first leaves no tail of a longer
// earlier name.
void SetSignFontFileName(TSignSetParams& p, const std::string& name) {
    uint8_t* at = reinterpret_cast<uint8_t*>(&p) + offsetof(TSignSetParams, FontFile);
    std::memset(at, 0, 41);
    at[0] = static_cast<uint8_t>(name.size());
    std::memcpy(at + 1, name.data(), name.size());
}

void DrawSignPlatePreview(const TSignSetParams& p, const std::vector<TWorldRect>& boxes, uint8_t alignment) {
    ClearGraphicArea();
    TWorldRect plate;
    plate.X2 = p.PlateWidth;
    plate.Y2 = p.PlateHeight;
    FillWorldRectRgb(plate, kPlateFill);
    DrawPlateFrame(true);
    // Fill, outline, label is a fixed order within a box, since a later fill would cover the other
    // two. Labels count from 1, the vector from 0.
    for (size_t i = 0; i < boxes.size(); ++i) {
        FillWorldRectRgb(boxes[i], kBoxFill);
        SetDrawMode(platform::R2_COPYPEN, kOutlineColour);
        DrawWorldRect(boxes[i]);
        DrawLineBoxLabel(static_cast<int>(i + 1), boxes[i], alignment);
    }
    // The dimensions come after the boxes so that no box fill hides them. With PlateHeight 200 and
    // MarginTop 10 the top one runs from y 190 to 200 at half the plate width.
    const float midX = p.PlateWidth / 2.0f, midY = p.PlateHeight / 2.0f;
    DrawMarginDimension(midX, p.PlateHeight - p.MarginTop, midX, p.PlateHeight, p.MarginTop);
    DrawMarginDimension(0, midY, p.MarginLeft, midY, p.MarginLeft);
    DrawMarginDimension(p.PlateWidth - p.MarginRight, midY, p.PlateWidth, midY, p.MarginRight);
    DrawMarginDimension(midX, 0, midX, p.MarginBottom, p.MarginBottom);
    SetCopyMode();
}

void MoveSignPanelField(int16_t& field, uint8_t exitCode, int32_t firstLine, int32_t count,
                        const TSignPanelFields& fields, const std::function<void(int32_t)>& scrollBy) {
    // With TableField 10 and 5 table lines the table holds fields 10 to 24, three to a line; field
    // 17 is on line (17 - 10) / 3 = 2.
    const int16_t lastField = Short(fields.TableField + 3 * fields.TableLines - 1);
    const bool table = field >= fields.TableField;
    const int line = table ? (field - fields.TableField) / 3 : -1;
    if (exitCode == kExitAccept || exitCode == 10) {
        if (field < lastField) {
            field = Short(field + 1);
        } else if (firstLine + fields.TableLines < count) {
            // The table moves up one line under the focus, so stepping back 2 fields lands on the
            // first field of the bottom line, which now shows the next entry. With no further
            // entry the focus stays where it is.
            scrollBy(1);
            field = Short(field - 2);
        }
    } else if (exitCode == 4) {
        if (!table) {
            if (field > fields.TopField) field = Short(field - 1);
        } else if (line == 0) {
            // Scrolling keeps the focus on the top line; once the table is at its start, the focus
            // leaves it for the last setting.
            if (firstLine > 0)
                scrollBy(-1);
            else
                field = Short(fields.TableField - 1);
        } else {
            field = Short(field - 3);
        }
    } else if (exitCode == 5) {
        if (!table) {
            field = Short(field + 1);
        } else if (line < fields.TableLines - 1) {
            field = Short(field + 3);
        } else if (firstLine + fields.TableLines < count) {
            scrollBy(1);
        }
    } else if (exitCode == fields.PageDownExit) {
        // The page exits keep the field and pass a full page without comparing it with firstLine
        // or count, so limiting the range is left to scrollBy.
        scrollBy(fields.TableLines);
    } else if (exitCode == fields.PageUpExit) {
        scrollBy(-fields.TableLines);
    } else if (exitCode == 9) {
        if (field == fields.TableField && firstLine > 0)
            scrollBy(-1);
        else if (field > fields.FirstField)
            field = Short(field - 1);
    }
}

// The position and row count must be in the panel before OpenPanel, which gets nothing else to
// work from.
void OpenSignPanel(TPopupPanel& panel) {
    panel.X1 = Short(ScreenWidth - kPanelWidth);
    panel.X2 = ScreenWidth;
    panel.Y1 = Short(GraphicArea.Y1 + kPanelTop);
    panel.Y2 = Short(GraphicArea.Y1 + kPanelBottom);
    panel.Rows = kPanelRows;
    OpenPanel(panel);
    ClearStatusLine();
}

void CloseSignPanel(TPopupPanel& panel) {
    ClosePanel(panel);
    LoadSignParams();
    ClearHeaderArea();
    ClearGraphicArea();
    DrawPlate(true);
    DrawSignTexts();
}

}  // namespace zevo
