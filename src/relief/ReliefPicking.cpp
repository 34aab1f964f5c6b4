/*
 * Lets the user point at cells of the working relief and reads out their position, height and
 * slopes. The pick loop turns the cursor position into a cell, reads that cell and its neighbours
 * straight from the file, and rewrites the text when the cell changes, until a mouse button ends
 * it. The simpler picks and the value entry are built on this loop, while HeightAtPoint looks up a
 * given position without the user. Row 0 is the top row while Y grows upward, so the conversions
 * between row and Y turn the order round.
 */
#include "relief/ReliefPicking.h"

#include <algorithm>
#include <cmath>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "relief/ReliefView.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/Palettes.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint8_t kExitPickKey = 9;  // F2 in the stepped entry
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// The working file read one cell at a time; no message on any failure.
class ReliefCells {
public:
    // Ok() is true only after a whole header was read; callers test it before they use Header() or
    // Cell(). The file stays open for the life of the object, which spares an open for each cell
    // during a pick.
    ReliefCells() {
        if (platform::OpenFile(GetCurrentReliefName(), platform::Access::ReadOnly, handle_) != 0) return;
        size_t done = 0;
        if (platform::ReadFile(handle_, &header_, sizeof header_, done) == 0 && done == sizeof header_) {
            ValidateReliefHeader(header_);
            ok_ = true;
        }
    }
    ~ReliefCells() {
        if (handle_ != platform::kNoHandle) platform::CloseFile(handle_);
    }
    // A copy would close the same handle a second time.
    ReliefCells(const ReliefCells&) = delete;
    ReliefCells& operator=(const ReliefCells&) = delete;
    bool Ok() const { return ok_; }
    const TReliefHeader& Header() const { return header_; }
    // The raw value of the cell (row 0 the top row); 0 when it cannot be read.
    int16_t Cell(int32_t row, int32_t column) {
        int16_t v = 0;
        size_t done = 0;
        // Cells follow the header row by row, two bytes each: with 100 columns, row 2, column 5
        // lies 410 bytes behind the header. The sum is done in 64 bits because 32768 x 32768 cells
        // of two bytes exceed a 32-bit offset.
        const int64_t at = static_cast<int64_t>(sizeof header_) + (static_cast<int64_t>(row) * header_.Columns + column) * 2;
        if (platform::SeekFile(handle_, at) != 0 || platform::ReadFile(handle_, &v, 2, done) != 0 || done != 2) return 0;
        return v;
    }

private:
    platform::FileHandle handle_ = platform::kNoHandle;
    TReliefHeader header_{};
    bool ok_ = false;
};

TCellSlopes SlopesOf(ReliefCells& file, int32_t column, int32_t row) {
    const TReliefHeader& h = file.Header();
    TCellSlopes s;
    // At an edge the missing neighbour is replaced by the cell itself, and the distance below
    // shrinks to one cell. With a single column or row the distance would be 0, so that angle is
    // not computed.
    const int32_t c1 = std::max(column - 1, 0), c2 = std::min(column + 1, h.Columns - 1);
    const int32_t r1 = std::max(row - 1, 0), r2 = std::min(row + 1, h.Rows - 1);
    s.Left = file.Cell(row, c1);
    s.Right = file.Cell(row, c2);
    s.Up = file.Cell(r1, column);
    s.Down = file.Cell(r2, column);
    if (c2 > c1)
        s.B = static_cast<float>(std::atan((static_cast<double>(s.Left) - s.Right) * h.ZStep /
                                           ((c2 - c1) * static_cast<double>(h.CellSizeX))) * kDegrees);
    if (r2 > r1)
        s.A = static_cast<float>(std::atan((static_cast<double>(s.Down) - s.Up) * h.ZStep /
                                           ((r2 - r1) * static_cast<double>(h.CellSizeY))) * kDegrees);
    return s;
}

float CellX(const TReliefHeader& h, int32_t column) { return static_cast<float>(column * static_cast<double>(h.CellSizeX) + h.OriginX); }
// OriginY is the centre of the bottom row: with 100 rows of 0.1 mm from Y 0, row 0 lies at 9.9 and
// row 99 at 0.
float CellY(const TReliefHeader& h, int32_t row) {
    return static_cast<float>((h.Rows - 1.0 - row) * h.CellSizeY + h.OriginY);
}

// Drawn with XOR, so the same line drawn again disappears. Every call that shows a line needs a
// second one with exactly the same end points.
void RubberLine(float x, float y, float toX, float toY) {
    SetDrawMode(platform::R2_XORPEN, HeightColourBase);
    MoveToWorld(x, y);
    LineToWorld(toX, toY);
}

}  // namespace

// Gives -1 for both indices when the cursor is outside the graphic area. Inside it, a position
// beside the relief is taken to the nearest edge cell.
void PickReliefCell(int32_t rows, int32_t columns, int32_t& column, float originX, float originY, float cellSizeX,
                    float cellSizeY, int32_t& row) {
    TrackCursorWithReadoutOrWait();
    if (CursorX < GraphicArea.X1 || CursorX > GraphicArea.X2 || CursorY < GraphicArea.Y1 || CursorY > GraphicArea.Y2) {
        column = -1;
        row = -1;
        return;
    }
    column = std::clamp(RoundPixel((static_cast<double>(CursorWorldPos.X) - originX) / cellSizeX), 0, std::max(columns - 1, 0));
    // The reverse of CellY: with 100 rows of 0.1 mm from Y 0, Y 9.9 gives 100 - 99 - 1 = row 0.
    row = std::clamp(RoundPixel(rows - (static_cast<double>(CursorWorldPos.Y) - originY) / cellSizeY - 1), 0,
                     std::max(rows - 1, 0));
}

// Opens the file for this one cell; when that fails, the default slopes come back without a
// message.
TCellSlopes ReadReliefCellSlopes(int32_t column, int32_t row) {
    ReliefCells file;
    if (!file.Ok()) return TCellSlopes{};
    return SlopesOf(file, column, row);
}

int32_t ReadoutTextColour(int32_t level) {
    // Takes the text colour from the end of the palette away from the background level. With 256
    // colours the middle is 144: level 145 gets colour 32, level 144 gets 256.
    return level > (NumPaletteColours - 32) / 2 + 32 ? 32 : NumPaletteColours;
}

std::string ReliefCellReadoutText(const TReliefHeader& h, int32_t column, int32_t row, bool absolute, int16_t raw,
                                  const TCellSlopes& s) {
    // Without the absolute flag the height counts down from the top of the relief: raw 800 with
    // MaxRaw 1000 and ZStep 0.01 shows -2. The short readout below counts from raw 0 instead and
    // shows 8.
    const float z = absolute ? raw * h.ZStep + h.OriginZ : (static_cast<float>(raw) - h.MaxRaw) * h.ZStep;
    // The blanks after the first degree sign must stay: a B directly behind \xB0 would be read as
    // another hex digit of the escape.
    return "X=" + FormatNumber(8, 3, CellX(h, column)) + "mm  Y=" + FormatNumber(8, 3, CellY(h, row)) + "mm  Z=" +
           FormatNumber(8, 4, z) + "mm  A=" + FormatNumber(8, 2, s.A) + "\xB0  B=" + FormatNumber(8, 2, s.B) + "\xB0";
}

std::string ReliefCellNeighboursText(int32_t column, int32_t row, int16_t raw, const TCellSlopes& s) {
    const auto n = [](int32_t v) { return FormatNumber(6, 0, static_cast<float>(v)); };
    return "px=" + n(column) + " py=" + n(row) + " pzl=" + n(s.Left) + " pz=" + n(raw) + " pzr=" + n(s.Right) +
           " pzo=" + n(s.Up) + " pzu=" + n(s.Down);
}

std::string ReliefCellShortReadoutText(const TReliefHeader& h, int32_t column, int32_t row, bool absolute,
                                       int16_t raw) {
    const float z = raw * h.ZStep + (absolute ? h.OriginZ : 0.0f);
    return "RX=" + FormatNumber(8, 3, CellX(h, column)) + "  RY=" + FormatNumber(8, 3, CellY(h, row)) +
           "  RZ=" + FormatNumber(8, 4, z);
}

void ShowReliefCellReadout(const TReliefHeader& header, int32_t column, int32_t row, bool absolute, int32_t level,
                           int16_t textColumn, int16_t textRow, const TCellSlopes& slopes, int16_t raw) {
    // The cell's own level is the background of the text. The neighbours go one text row higher,
    // so textRow has to leave room above it.
    WriteTextAt(textColumn, textRow, ReliefCellReadoutText(header, column, row, absolute, raw, slopes),
                static_cast<uint16_t>(ReadoutTextColour(level)), static_cast<uint16_t>(level), false);
    WriteTextAt(textColumn, static_cast<int16_t>(textRow - 1), ReliefCellNeighboursText(column, row, raw, slopes),
                kColourBlack, kColourWhite, false);
}

void ShowReliefCellShortReadout(const TReliefHeader& header, int32_t column, int32_t row, bool absolute,
                                int32_t level, int16_t textColumn, int16_t textRow, int16_t raw) {
    WriteTextAt(textColumn, textRow, ReliefCellShortReadoutText(header, column, row, absolute, raw),
                static_cast<uint16_t>(ReadoutTextColour(level)), static_cast<uint16_t>(level), false);
}

// On entry x and y are the fixed end of the rubber line; on return they are the centre of the
// cell. The result is true only when the left button alone ended the pick. If the file cannot be
// read, x, y, column and row keep their values.
bool PickReliefCellWithReadout(const std::string& prompt, float& x, float& y, bool rubberLine, bool absolute,
                               int32_t& column, int32_t& row, int16_t& raw, int32_t& level) {
    raw = HeightColourBase;
    level = HeightColourBase;
    WriteStatusLine(0, prompt, kColourWhite, kColourBlack);
    ReliefCells file;
    if (!file.Ok()) return false;
    const TReliefHeader& h = file.Header();
    const float scale = ReliefColourScale(h.MaxRaw, h.MinRaw);
    float endX = CursorWorldPos.X, endY = CursorWorldPos.Y;
    if (rubberLine) RubberLine(x, y, endX, endY);
    int32_t shownColumn = -1, shownRow = -1;
    column = -1;
    row = -1;
    while (GetMouseButtons() == 0) {
        PickReliefCell(h.Rows, h.Columns, column, h.OriginX, h.OriginY, h.CellSizeX, h.CellSizeY, row);
        if (column >= 0) {
            // The old line is erased with the end point it was drawn with before the new one is
            // stored and drawn.
            if (rubberLine && (CursorWorldPos.X != endX || CursorWorldPos.Y != endY)) {
                RubberLine(x, y, endX, endY);
                endX = CursorWorldPos.X;
                endY = CursorWorldPos.Y;
                RubberLine(x, y, endX, endY);
            }
            // The file reads and the text output are done only when the cursor enters another
            // cell, not on every pass.
            if (column != shownColumn || row != shownRow) {
                raw = file.Cell(row, column);
                const TCellSlopes slopes = SlopesOf(file, column, row);
                level = ReliefGreyLevel(raw, h.MinRaw, scale);
                ShowReliefCellReadout(h, column, row, absolute, level, 1, 2, slopes, raw);
                shownColumn = column;
                shownRow = row;
            }
        }
        // The click is looked for inside the loop, as the loop condition ends the pick right after
        // it. The mark gets the height by the same rule as the readout.
        if (!rubberLine && (GetMouseButtons() & kMouseLeft) != 0) {
            SetDrawMode(platform::R2_COPYPEN, 12);
            DrawMarker(6, CursorWorldPos.X, CursorWorldPos.Y);
            int16_t sx = 0, sy = 0;
            WorldToScreen(CursorWorldPos.X, CursorWorldPos.Y, sx, sy);
            const float z = absolute ? raw * h.ZStep + h.OriginZ : (static_cast<float>(raw) - h.MaxRaw) * h.ZStep;
            DrawLabelText(sx + 6, sy - 4, FormatNumber(0, 3, z));
        }
    }
    // The last line has to be erased before x and y are overwritten, since they are its starting
    // point.
    if (rubberLine) RubberLine(x, y, endX, endY);
    x = CellX(h, column);
    y = CellY(h, row);
    return GetMouseButtons() == kMouseLeft;
}

bool PickReliefPoint(int16_t& raw, int32_t& level, bool absolute) {
    float x = 0.0f, y = 0.0f;
    int32_t column = 0, row = 0;
    return PickReliefCellWithReadout("", x, y, false, absolute, column, row, raw, level);
}

void PickReliefHeight(bool absolute, float& z) {
    // The pick loop runs only while no button is down; a button still held from the previous
    // action would end it before a cell was read.
    WaitMouseButtonsUp();
    int16_t raw = 0;
    int32_t level = 0;
    // A pick that fails or ends without the left button leaves z as it was.
    if (!PickReliefPoint(raw, level, absolute) || (GetMouseButtons() & kMouseLeft) == 0) return;
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    z = raw * h.ZStep + (absolute ? h.OriginZ : 0.0f);
}

void EnterValueOrPickZ(const std::string& caption, float& value, int16_t row, bool absolute) {
    uint8_t exitCode = 0;
    InputValueStepped(caption, row, value, -9999.0f, 9999.0f, 0.1f, exitCode);
    // The picked height replaces the typed value and is not held to the entry limits; a cancelled
    // pick keeps what the entry left.
    if (exitCode == kExitPickKey) PickReliefHeight(absolute, value);
}

// Takes the nearest cell without interpolating, and the edge cell for a point outside the relief.
// The height includes OriginZ; z stays unchanged when the file cannot be read or has no cells.
void HeightAtPoint(float& z, float x, float y) {
    ReliefCells file;
    if (!file.Ok()) return;
    const TReliefHeader& h = file.Header();
    if (h.Rows == 0 || h.Columns == 0) return;
    const int32_t column = std::clamp(RoundPixel((static_cast<double>(x) - h.OriginX) / h.CellSizeX), 0, h.Columns - 1);
    const int32_t row = std::clamp(RoundPixel(h.Rows - (static_cast<double>(y) - h.OriginY) / h.CellSizeY - 1), 0, h.Rows - 1);
    z = file.Cell(row, column) * h.ZStep + h.OriginZ;
}

}  // namespace zevo
