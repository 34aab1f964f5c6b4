/*
 * Reads, repairs, builds and writes relief headers, loads float rows into memory and turns header
 * fields into cell positions and boxes. Both read paths zero the header, fill it from disk and
 * repair it through RepairOriginsAndSteps, so that zero or NaN steps are replaced before the
 * geometry uses them; a channel read that finds no file skips the repair. The box functions share
 * PlanBox for X and Y and FinishBox for the least sides. Channel transfers go through the global
 * ChannelBuffer2, which ChannelBuffer2Hold lends out and restores.
 */
#include "core/ReliefFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"

namespace zevo {

static_assert(kReliefHeaderSize == 64 * 2 && kReliefHeaderSize == 32 * 4);

namespace {

constexpr uint16_t kHeaderCells = kReliefHeaderSize / 2;
constexpr int32_t kHeaderLongs = kReliefHeaderSize / 4;

// Round to the nearest integer, halves to the even neighbour, limited to lo .. hi; a
// value that is not a number gives lo.
int32_t RoundClamped(double v, int32_t lo, int32_t hi) {
    // Written as a negated comparison so that NaN, which fails >=, returns here and does not reach
    // the integer cast.
    if (!(v >= lo)) return lo;
    if (v > hi) return hi;
    return static_cast<int32_t>(std::nearbyint(v));
}

bool Within(float v, float limit) { return std::fabs(v) <= limit; }  // false for NaN

// One bad origin resets all three: OriginX 20000 with OriginY 50 ends at 0, 0, 0. Steps are judged
// one by one, and a negative step is kept.
void RepairOriginsAndSteps(TReliefHeader& h) {
    if (!Within(h.OriginX, 10000.0f) || !Within(h.OriginY, 10000.0f) || !Within(h.OriginZ, 5000.0f)) {
        h.OriginX = 0.0f;
        h.OriginY = 0.0f;
        h.OriginZ = 0.0f;
    }
    // Packed fields: assigned one by one, never through a pointer.
    auto step = [](float v) { return (v == 0.0f || std::isnan(v)) ? 1.0f : v; };
    h.CellSizeX = step(h.CellSizeX);
    h.CellSizeY = step(h.CellSizeY);
    h.ZStep = step(h.ZStep);
}

// The box from the corner values with the least sides; op 10, or 0 when widened.
void FinishBox(TExtentsPair& box, float x1, float y1, float z1, float x2, float y2, float z2, float minXY) {
    // Sets the op of Min; Max.Op keeps what the caller had. The negated comparisons below also
    // catch NaN sides. A single-column relief has x1 equal to x2, so with minXY 0.1 its box
    // becomes 0.1 wide and the op turns to Empty.
    box.Min.Op = op::Point;
    if (!(x2 - x1 >= minXY)) {
        x2 = x1 + minXY;
        box.Min.Op = op::Empty;
    }
    if (!(y2 - y1 >= minXY)) {
        y2 = y1 + minXY;
        box.Min.Op = op::Empty;
    }
    if (!(z2 - z1 >= 0.005f)) {
        z2 = z1 + 0.005f;
        box.Min.Op = op::Empty;
    }
    box.Min.X = x1;
    box.Min.Y = y1;
    box.Min.Z = z1;
    box.Max.X = x2;
    box.Max.Y = y2;
    box.Max.Z = z2;
}

void PlanBox(const TReliefHeader& h, float& x1, float& y1, float& x2, float& y2) {
    x1 = h.OriginX;
    y1 = h.OriginY;
    x2 = h.OriginX + static_cast<float>(std::max<int32_t>(h.Columns - 1, 0)) * h.CellSizeX;
    y2 = h.OriginY + static_cast<float>(std::max<int32_t>(h.Rows - 1, 0)) * h.CellSizeY;
}

}  // namespace

// ---- Cells ----------------------------------------------------------------------------------

void ReliefCellOfPoint(const TReliefHeader& h, float x, float y, int32_t& row, int32_t& column) {
    const int32_t lastColumn = std::max<int32_t>(h.Columns - 1, 0);
    const int32_t lastRow = std::max<int32_t>(h.Rows - 1, 0);
    // The all-zero header of a missing file has cell size 0; the quotient is then infinite or NaN,
    // and RoundClamped still returns a column in range.
    column = RoundClamped((x - h.OriginX) / h.CellSizeX, 0, lastColumn);
    // File rows run from the top down while y grows upwards: with 100 rows, OriginY 0 and step 1,
    // y 0 gives row 99 and y 99 gives row 0.
    row = RoundClamped(static_cast<float>(h.Rows) - (y - h.OriginY) / h.CellSizeY - 1.0f, 0, lastRow);
}

void ReliefCellCentre(const TReliefHeader& h, int32_t row, int32_t column, float& x, float& y) {
    x = h.OriginX + static_cast<float>(column) * h.CellSizeX;
    y = h.OriginY + static_cast<float>(h.Rows - 1 - row) * h.CellSizeY;
}

float ReliefRawHeight(const TReliefHeader& h, int16_t raw) { return static_cast<float>(raw) * h.ZStep + h.OriginZ; }

int64_t ReliefFileBytes(const TReliefHeader& h, int32_t cellSize) {
    return kReliefHeaderSize + static_cast<int64_t>(h.Rows) * h.Columns * cellSize;
}

int64_t ReliefFileSizeOnDisk(const std::string& name) {
    TSearchRec rec;
    int64_t size = 0;
    if (!name.empty() && FindFirstEntry(name, platform::kAttrAnyFile, rec) == 0) size = rec.size;
    FindCloseEntry(rec);
    return size;
}

// ---- Repair rules -----------------------------------------------------------------------------

void SanitizeReliefHeader(TReliefHeader& h) {
    RepairOriginsAndSteps(h);
    // Equal heights count as no range, and the negation catches NaN. An all-zero header thus ends
    // with HeightKind 255, which GetReliefHeaderBox treats as raw.
    if (!(h.MaxHeight - h.MinHeight > 0.0f)) {
        h.MinHeight = kRepairedMinHeight;
        h.MaxHeight = kRepairedMaxHeight;
        h.HeightKind = kHeightKindRepaired;
    }
    if (h.Columns > kQuietReliefMaxColumns) ReliefStatus = kReliefStatusStopped;
}

void ValidateReliefHeader(TReliefHeader& h) {
    RepairOriginsAndSteps(h);
    // A flat relief with MaxRaw equal to MinRaw passes here, unlike equal heights in
    // SanitizeReliefHeader.
    if (h.MaxRaw < h.MinRaw) {
        h.MinRaw = kReliefEmptyCell;
        h.MaxRaw = 32767;
        ShowWarning(GetMessageText(kMsgReliefWord, -19) + " - " + GetMessageText(kMsgBadReliefRange, -39));
        h.HeightKind = kHeightKindRepaired;
    }
}

// ---- Quiet header access ------------------------------------------------------------------------

void ReadHeaderRecords(TFileVar& f, TReliefHeader& header) {
    // Cleared first so that a short read leaves zeros, not values of an earlier header, in the
    // fields it did not reach.
    header = TReliefHeader{};
    int32_t read = 0;
    BlockReadWithStatus(f, &header, kHeaderLongs, read);
    SanitizeReliefHeader(header);
}

void WriteHeaderRecords(TFileVar& f, const TReliefHeader& header) {
    TakeIOResult();
    SeekFile(f, 0);
    if (TakeIOResult() != 0) ReliefStatus = kReliefStatusBlock;
    int32_t written = 0;
    BlockWriteWithStatus(f, &header, kHeaderLongs, written);
}

void ReadReliefHeaderQuiet(const std::string& name, TReliefHeader& header) {
    TFileVar f;
    AssignFile(f, name);
    ResetWithStatus(f, 4, 0);
    ReadHeaderRecords(f, header);
    CloseWithStatus(f);
}

void WriteReliefHeaderQuiet(const std::string& name, const TReliefHeader& header) {
    TFileVar f;
    AssignFile(f, name);
    ResetWithStatus(f, 4, 2);
    WriteHeaderRecords(f, header);
    CloseWithStatus(f);
}

// ---- Channel header access --------------------------------------------------------------------------

ChannelBuffer2Hold::ChannelBuffer2Hold(int16_t* buffer, int32_t cells)
    : previous_(ChannelBuffer2), previousCells_(ChannelBuffer2Cells) {
    // The initialisers have already kept the old buffer and count. Holds can nest as long as they
    // end in reverse order.
    ChannelBuffer2 = buffer;
    ChannelBuffer2Cells = cells;
}

ChannelBuffer2Hold::~ChannelBuffer2Hold() {
    ChannelBuffer2 = previous_;
    ChannelBuffer2Cells = previousCells_;
}

void SeekReliefChannel(uint8_t channel, int64_t record) {
    // Channels count from 1 and the tables from 0, so channel 8 uses entry 7. A number out of
    // range or a channel of kind 0 is ignored without an error.
    if (channel < 1 || channel > 8 || ChannelKinds[channel - 1] == 0) return;
    SeekFile(ChannelFiles[channel - 1], std::max<int64_t>(record, 0));
    TakeIOResult();
}

void ReadReliefHeader(const std::string& name, TReliefHeader& header) {
    // Both early returns below skip the repair, so the steps stay 0 as well; callers must test
    // Rows or Columns before dividing by a step.
    header = TReliefHeader{};
    if (!FileOrMatchExists(name)) return;
    int16_t cells[kHeaderCells] = {};
    ChannelBuffer2Hold hold(cells, kHeaderCells);
    uint8_t channel = 0;
    OpenChannel(name, 11, channel, 0);
    if (channel == 0) return;
    uint16_t read = 0;
    ReadChannel(channel, kHeaderCells, read);
    // Closed before the validation, which can show a warning box, so that the file is not held
    // open while the box stands.
    CloseChannel(channel);
    std::memcpy(static_cast<void*>(&header), cells, sizeof header);
    ValidateReliefHeader(header);
}

void WriteReliefHeader(const std::string& name, const TReliefHeader& header) {
    if (!FileOrMatchExists(name)) return;
    int16_t cells[kHeaderCells];
    std::memcpy(cells, &header, sizeof header);
    ChannelBuffer2Hold hold(cells, kHeaderCells);
    uint8_t channel = 0;
    OpenChannel(name, 11, channel, 2);
    if (channel == 0) return;
    uint16_t written = 0;
    SeekChannel(channel, 0);
    WriteChannel(channel, kHeaderCells, written);
    CloseChannel(channel);
}

void ReadCurrentReliefHeader(TReliefHeader& header) { ReadReliefHeader(ReliefFileName, header); }

void BuildReliefHeader(TReliefHeader& h, int32_t rows, int32_t columns, int16_t minRaw, int16_t maxRaw,
                       float cellSizeX, float cellSizeY, float zStep, float originX, float originY,
                       float originZ, const std::string& title) {
    if (columns > kReliefMaxColumns) {
        // Keeps columns x CellSizeX constant: 131,068 columns of 0.5 mm become 65,534 of 1 mm.
        // This must come before columns is overwritten.
        cellSizeX = cellSizeX / static_cast<float>(kReliefMaxColumns) * static_cast<float>(columns);
        columns = kReliefMaxColumns;
    }
    h.Format = kReliefFormat16;
    h.HeightKind = kHeightKindRaw;
    h.Rows = static_cast<uint16_t>(std::clamp<int32_t>(rows, 0, 0xFFFF));
    h.Columns = static_cast<uint16_t>(std::max<int32_t>(columns, 0));
    h.MinRaw = minRaw;
    h.MaxRaw = maxRaw;
    h.CellSizeX = cellSizeX;
    h.CellSizeY = cellSizeY;
    h.ZStep = zStep;
    h.OriginX = originX;
    h.OriginY = originY;
    h.OriginZ = originZ;
    // OriginZ is left out of both heights, so GetReliefHeaderBox takes the Z of a raw relief from
    // MinRaw and MaxRaw instead.
    h.MinHeight = static_cast<float>(minRaw) * zStep;
    h.MaxHeight = static_cast<float>(maxRaw) * zStep;
    std::memset(h.Reserved42, 0, sizeof h.Reserved42);
    h.Code = ShortString<8>();
    h.Title = ShortString<63>();
    h.Title = title;
}

// ---- Float reliefs in memory -------------------------------------------------------------------------

bool LoadFloatReliefRows(const std::string& name, TFloatRelief& relief) {
    FreeFloatReliefRows(relief);
    TFileVar f;
    AssignFile(f, name);
    ResetWithStatus(f, 4, 0);
    // Read after the open, so an open error is kept here. Clearing the status lets the test below
    // see what the header read alone reported; if that is 0, the old value is put back.
    const int16_t statusBefore = ReliefStatus;
    ReliefStatus = 0;
    ReadHeaderRecords(f, relief.Header);
    bool usable = ReliefStatus == 0 && f.IsOpen();
    if (ReliefStatus == 0) ReliefStatus = statusBefore;
    const TReliefHeader& h = relief.Header;
    const int64_t cells = static_cast<int64_t>(h.Rows) * h.Columns;
    if (usable) {
        TakeIOResult();
        const int64_t records = FileSizeOf(f);
        // Checked before memory is requested, so that a damaged row count fails here: 100 rows of
        // 200 columns need 32 + 20,000 records. A longer file is accepted.
        if (TakeIOResult() != 0 || records < kHeaderLongs + cells) {
            ReliefStatus = kReliefStatusBlock;
            usable = false;
        }
    }
    if (usable && !AllocFloatReliefRows(relief, 0.0f)) {
        ReliefStatus = kReliefStatusRowMemory;
        usable = false;
    }
    // With 0 cells RowTable is empty even when Rows is not 0, so the loop must not index it.
    if (usable && cells > 0) {
        for (int32_t r = 0; r < h.Rows; ++r) {
            int32_t read = 0;
            BlockReadWithStatus(f, relief.RowTable[r], h.Columns, read);
        }
    }
    CloseWithStatus(f);
    // A header without cells sets no error status here and still returns false, since there are no
    // rows to use.
    return usable && !relief.RowTable.empty();
}

bool AllocFloatReliefRows(TFloatRelief& relief, float fill) {
    FreeFloatReliefRows(relief);
    const TReliefHeader& h = relief.Header;
    const int64_t cells = static_cast<int64_t>(h.Rows) * h.Columns;
    if (cells == 0) return true;
    const int64_t bytes = cells * 4 + static_cast<int64_t>(h.Rows) * static_cast<int64_t>(sizeof(float*));
    try {
        if (bytes > GetFreeMemory()) throw std::bad_alloc();
        relief.Cells.assign(static_cast<size_t>(cells), fill);
        relief.RowTable.resize(h.Rows);
    } catch (const std::bad_alloc&) {
        FreeFloatReliefRows(relief);
        return false;
    }
    // The pointers lead into Cells: they hold until Cells is resized or replaced, and a copy of
    // the struct would still point at the cells of the original.
    for (size_t r = 0; r < h.Rows; ++r) relief.RowTable[r] = relief.Cells.data() + r * h.Columns;
    return true;
}

void FreeFloatReliefRows(TFloatRelief& relief) {
    std::vector<float>().swap(relief.Cells);
    std::vector<float*>().swap(relief.RowTable);
}

// ---- Extents ------------------------------------------------------------------------------------------

void GetReliefHeaderBox(const TReliefHeader& h, TExtentsPair& box) {
    float x1, y1, x2, y2;
    PlanBox(h, x1, y1, x2, y2);
    float z1, z2;
    if (h.HeightKind == kHeightKindFloat) {
        z1 = h.MinHeight;
        z2 = h.MaxHeight;
    } else {
        z1 = static_cast<float>(h.MinRaw) * h.ZStep + h.OriginZ;
        z2 = static_cast<float>(h.MaxRaw) * h.ZStep + h.OriginZ;
    }
    FinishBox(box, x1, y1, z1, x2, y2, z2, 0.5f);
}

void GetReliefFileBox(const std::string& name, TExtentsPair& box) {
    TReliefHeader h;
    // A file that cannot be opened yields, through the repaired zero header, a box from 0 to 0.5
    // in X and Y and 0 to 0.005 in Z with op Empty.
    ReadReliefHeaderQuiet(name, h);
    GetReliefHeaderBox(h, box);
}

void GetReliefExtents(const TReliefHeader& h, TExtentsPair& box, bool addOriginZ) {
    float x1, y1, x2, y2;
    PlanBox(h, x1, y1, x2, y2);
    const float z0 = addOriginZ ? h.OriginZ : 0.0f;
    FinishBox(box, x1, y1, static_cast<float>(h.MinRaw) * h.ZStep + z0, x2, y2,
              static_cast<float>(h.MaxRaw) * h.ZStep + z0, 0.1f);
}

void GetCurrentReliefExtents(TExtentsPair& box, bool addOriginZ) {
    TReliefHeader h;
    ReadCurrentReliefHeader(h);
    GetReliefExtents(h, box, addOriginZ);
}

void GetReliefFileExtents(const std::string& name, TExtentsPair& box, bool addOriginZ) {
    TReliefHeader h;
    ReadReliefHeader(name, h);
    GetReliefExtents(h, box, addOriginZ);
}

}  // namespace zevo
