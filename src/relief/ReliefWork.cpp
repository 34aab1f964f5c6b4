#include "relief/ReliefWork.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

int32_t SnapshotDiskLimit = 0;
TestSeam<int64_t(int16_t)> ReliefWorkDiskFreeTestSeam{GetDiskFree};

void ResetReliefWork() { SnapshotDiskLimit = 0; }

namespace {

constexpr uint16_t kHeaderCells = kReliefHeaderSize / 2;
constexpr int32_t kRowBufferCells = 65535;
constexpr int32_t kMaxCell = 32767;

int16_t Limited(int64_t raw) { return static_cast<int16_t>(std::clamp<int64_t>(raw, -kMaxCell, kMaxCell)); }

// round(v) as a 64-bit number; NaN gives the empty value, infinities the limits.
int64_t RoundRaw(double v) {
    if (std::isnan(v)) return kReliefEmptyCell;
    return static_cast<int64_t>(std::nearbyint(std::clamp(v, -1e15, 1e15)));
}

// Points ChannelBuffer2 at a row of the raster (or at nothing).
void PointAtRow(TReliefWork& raster, int32_t index) {
    if (raster.RowTable.empty()) {
        ChannelBuffer2 = nullptr;
        ChannelBuffer2Cells = 0;
        return;
    }
    index = std::clamp<int32_t>(index, 0, static_cast<int32_t>(raster.RowTable.size()) - 1);
    ChannelBuffer2 = raster.RowTable[static_cast<size_t>(index)];
    ChannelBuffer2Cells = raster.Header.Columns;
}

// The cell of the current row, or nullptr for a column outside it.
int16_t* CurrentCell(int32_t column) {
    if (!ChannelBuffer2 || column < 0 || column >= ChannelBuffer2Cells) return nullptr;
    return ChannelBuffer2 + column;
}

// Allocates the row table and the cells for the header; false (and the cells freed) when
// the memory cannot be had.
bool AllocateCells(TReliefWork& raster) {
    const TReliefHeader& h = raster.Header;
    const int64_t cells = static_cast<int64_t>(h.Rows) * h.Columns;
    raster.Cells.clear();
    raster.RowTable.clear();
    if (cells == 0) return true;
    const int64_t bytes = cells * 2 + static_cast<int64_t>(h.Rows) * static_cast<int64_t>(sizeof(int16_t*));
    try {
        if (bytes > GetFreeMemory()) throw std::bad_alloc();
        raster.Cells.resize(static_cast<size_t>(cells));
        raster.RowTable.resize(h.Rows);
    } catch (const std::bad_alloc&) {
        std::vector<int16_t>().swap(raster.Cells);
        std::vector<int16_t*>().swap(raster.RowTable);
        return false;
    }
    for (size_t r = 0; r < h.Rows; ++r) raster.RowTable[r] = raster.Cells.data() + r * h.Columns;
    return true;
}

// ---- Stage 2 of the merge: one row of cells by the mode ----------------------------------------
// Each combiner gives the new file cell for a work cell that is not empty; the row loop
// keeps the file cell where the work cell is empty and tracks the range.

struct RowRange {
    int32_t lo = kMaxCell;
    int32_t hi = -kMaxCell;
};

template <typename Combine>
void CombineRow(int16_t* file, const int16_t* work, int32_t count, RowRange& range, Combine combine) {
    int32_t lo = range.lo;
    int32_t hi = range.hi;
    for (int32_t c = 0; c < count; ++c) {
        const int16_t w = work[c];
        if (w >= kReliefEmptyLimit) file[c] = combine(file[c], w);
        lo = std::min<int32_t>(lo, file[c]);
        hi = std::max<int32_t>(hi, file[c]);
    }
    range.lo = lo;
    range.hi = hi;
}

void MergeRow(uint8_t mode, int16_t* file, int16_t* work, int32_t count, int16_t maxRawBefore, float zStep,
              RowRange& range) {
    switch (mode) {
        case kCombineCopy: CombineRow(file, work, count, range, [](int16_t, int16_t w) { return w; }); break;
        case kCombineOr:
            CombineRow(file, work, count, range, [](int16_t f, int16_t w) { return w > f ? w : f; });
            break;
        case kCombineAnd:
            CombineRow(file, work, count, range, [](int16_t f, int16_t w) { return w < f ? w : f; });
            break;
        case kCombineNegate:
            CombineRow(file, work, count, range, [](int16_t, int16_t w) { return static_cast<int16_t>(-w); });
            break;
        case kCombineAdd:
            CombineRow(file, work, count, range,
                       [](int16_t f, int16_t w) { return Limited(static_cast<int32_t>(f) + w); });
            break;
        case kCombineSub:
            CombineRow(file, work, count, range,
                       [](int16_t f, int16_t w) { return Limited(static_cast<int32_t>(f) - w); });
            break;
        case kCombineInvert:
            CombineRow(file, work, count, range,
                       [maxRawBefore](int16_t f, int16_t) { return Limited(static_cast<int32_t>(maxRawBefore) - f); });
            break;
        case kCombineScale:
            CombineRow(file, work, count, range, [zStep](int16_t f, int16_t w) {
                const int32_t product = static_cast<int32_t>(f) * w;
                return Limited(RoundRaw(static_cast<float>(product) * zStep));
            });
            break;
        case kCombineMinusOr:
            CombineRow(file, work, count, range, [](int16_t f, int16_t w) {
                const int16_t m = static_cast<int16_t>(-w);
                return m < f ? m : f;
            });
            break;
        default:
            if (mode < kCombineAndClear) {
                CombineRow(file, work, count, range, [](int16_t f, int16_t) { return f; });
                break;
            }
            // The empty work cells become 0 in the raster itself, so that its snapshot
            // holds them as the merge used them.
            for (int32_t c = 0; c < count; ++c)
                if (work[c] < kReliefEmptyLimit) work[c] = 0;
            CombineRow(file, work, count, range, [](int16_t f, int16_t w) { return w < f ? w : f; });
            break;
    }
}

}  // namespace

// ---- Names ---------------------------------------------------------------------------------------

std::string GetReliefSnapshotName(int32_t property) {
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, property);
    std::string number(digits, ec == std::errc() ? end : digits);
    if (number.size() < 6) number.insert(0, 6 - number.size(), '0');
    return WorkFilePath("RO" + number + ".TMR");
}

// ---- Opening and cells -----------------------------------------------------------------------------

void OpenReliefWork(TReliefWork& raster, int32_t& snapshotFlag) {
    CalcErrorCode = 0;
    ReadCurrentReliefHeader(raster.Header);
    AllocReliefWorkRows(raster);
    snapshotFlag = 0;
    FillReliefWork(raster, kReliefEmptyCell);
}

void AllocReliefWorkRows(TReliefWork& raster) {
    // A damaged header must not size the raster: the working file holds every row it names.
    if (raster.Header.Rows > 0 && raster.Header.Columns > 0 &&
        ReliefFileBytes(raster.Header, 2) > ReliefFileSizeOnDisk(ReliefFileName)) {
        raster.Cells.clear();
        raster.RowTable.clear();
        CalcErrorCode = kErrBlock;
        return;
    }
    if (!AllocateCells(raster)) CalcErrorCode = kReliefStatusRowMemory;
}

void FillReliefWork(TReliefWork& raster, int16_t value) {
    std::fill(raster.Cells.begin(), raster.Cells.end(), value);
    PointAtRow(raster, 0);
}

void SelectReliefWorkRow(TReliefWork& raster, int32_t& index, float y) {
    const double v = (static_cast<double>(y) - raster.Header.OriginY) / raster.Header.CellSizeY;
    const int32_t last = std::max<int32_t>(raster.Header.Rows - 1, 0);
    index = !(v >= 0.0) ? 0 : v >= last ? last : static_cast<int32_t>(std::nearbyint(v));
    PointAtRow(raster, index);
}

void SelectWorkRowAtY(TReliefWork& raster, float y) {
    int32_t index = 0;
    SelectReliefWorkRow(raster, index, y);
}

void SelectScanRowAtY(TReliefWork& raster, float y) { SelectWorkRowAtY(raster, y); }

void SelectWorkRow(TReliefWork& raster, int32_t index) { PointAtRow(raster, index); }

void RaiseCellTo(float height, int32_t column, float zStep) {
    int16_t* cell = CurrentCell(column);
    if (!cell) return;
    const int64_t raw = RoundRaw(static_cast<double>(height / zStep));
    if (raw > *cell) *cell = Limited(raw);
}

void LowerCellTo(float height, int32_t column, float zStep) {
    int16_t* cell = CurrentCell(column);
    if (!cell) return;
    const int64_t raw = RoundRaw(static_cast<double>(height / zStep));
    if (raw < *cell || *cell == kReliefEmptyCell) *cell = Limited(raw);
}

void RaiseCellTracked(float height, int32_t column, TReliefHeader& header) {
    int16_t* cell = CurrentCell(column);
    if (!cell) return;
    const int16_t raw = Limited(RoundRaw(static_cast<double>((height - header.OriginZ) / header.ZStep)));
    if (raw <= *cell) return;
    *cell = raw;
    if (raw > header.MaxRaw)
        header.MaxRaw = raw;
    else if (raw < header.MinRaw)
        header.MinRaw = raw;
}

// ---- Closing: merge, snapshot, free -----------------------------------------------------------------

void CloseReliefWork(TReliefWork& raster, int32_t snapshotFlag, uint8_t mode) {
    if (CalcErrorCode == 0) {
        MergeReliefWork(raster, mode);
        if (snapshotFlag >= 0) SaveReliefWorkSnapshot(raster);
    }
    FreeReliefWork(raster);
}

void MergeReliefWork(TReliefWork& raster, uint8_t mode) {
    mode &= static_cast<uint8_t>(~kCombineInactive);
    // Stage 1: the working file and its header; the row buffer of the channel.
    std::vector<int16_t> buffer(kRowBufferCells);
    ChannelBuffer2Hold hold(buffer.data(), kRowBufferCells);
    uint8_t channel = 0;
    OpenChannel(ReliefFileName, 11, channel, 2);
    if (channel == 0) return;
    TReliefHeader header{};
    uint16_t read = 0;
    ReadChannel(channel, kHeaderCells, read);
    std::memcpy(static_cast<void*>(&header), buffer.data(), static_cast<size_t>(read) * 2);
    const int64_t fileColumns = header.Columns;
    const int32_t columns = std::min<int32_t>(raster.Header.Columns, header.Columns);
    const int64_t rows = std::min<int64_t>(header.Rows, static_cast<int64_t>(raster.RowTable.size()));
    const int16_t maxRawBefore = header.MaxRaw;
    RowRange range;

    // Stage 2: file row j (top first) with raster row Rows - 1 - j, never past either.
    for (int64_t j = 0; j < rows && fileColumns > 0; ++j) {
        const int64_t record = kHeaderCells + j * fileColumns;
        SeekReliefChannel(channel, record);
        ReadChannel(channel, static_cast<uint16_t>(fileColumns), read);
        if (read < fileColumns) break;
        int16_t* work = raster.RowTable[static_cast<size_t>(raster.RowTable.size() - 1 - j)];
        MergeRow(mode, buffer.data(), work, columns, maxRawBefore, header.ZStep, range);
        SeekReliefChannel(channel, record);
        uint16_t written = 0;
        WriteChannel(channel, static_cast<uint16_t>(fileColumns), written);
        if (j % 4 == 0 && ReliefEscPressed()) {
            CalcErrorCode = kErrCancelled;
            break;
        }
        if (written < fileColumns) break;
    }

    // Stage 3: the range of the cells visited into the header. Without a cell visited the
    // header keeps its range rather than taking the reversed start values.
    if (range.lo <= range.hi) {
        header.MinRaw = static_cast<int16_t>(range.lo);
        header.MaxRaw = static_cast<int16_t>(range.hi);
    }
    std::memcpy(buffer.data(), &header, sizeof header);
    SeekReliefChannel(channel, 0);
    uint16_t written = 0;
    WriteChannel(channel, kHeaderCells, written);
    CloseChannel(channel);
}

void SaveReliefWorkSnapshot(const TReliefWork& raster) {
    if (SnapshotDiskLimit > 0) {
        const int64_t reserve = ReliefWorkDiskFreeTestSeam(0) - kSnapshotDiskReserve;
        if (reserve < SnapshotDiskLimit) return;
    }
    int16_t headerCells[kHeaderCells];
    std::memcpy(headerCells, &raster.Header, sizeof raster.Header);
    ChannelBuffer2Hold hold(headerCells, kHeaderCells);
    uint8_t channel = 0;
    OpenChannel(kReliefRunSnapshotFile, 12, channel, 2);
    if (channel == 0) return;
    uint16_t written = 0;
    WriteChannel(channel, kHeaderCells, written);
    const uint16_t columns = raster.Header.Columns;
    for (size_t r = 0; r < raster.RowTable.size() && written > 0 && columns > 0; ++r) {
        ChannelBuffer2 = raster.RowTable[r];
        ChannelBuffer2Cells = columns;
        WriteChannel(channel, columns, written);
        if (written < columns) break;
    }
    CloseChannel(channel);
}

void FreeReliefWork(TReliefWork& raster) {
    const int16_t* first = raster.Cells.data();
    const int16_t* end = first + raster.Cells.size();
    if (ChannelBuffer2 && ChannelBuffer2 >= first && ChannelBuffer2 < end) {
        ChannelBuffer2 = nullptr;
        ChannelBuffer2Cells = 0;
    }
    std::vector<int16_t>().swap(raster.Cells);
    std::vector<int16_t*>().swap(raster.RowTable);
    raster.Header.RowTable = 0;
}

bool ReapplyReliefSnapshot(int32_t property, uint8_t mode) {
    if (property <= 0) return false;
    const std::string name = GetReliefSnapshotName(property);
    if (!FileOrMatchExists(name)) return false;
    TReliefWork raster;
    {
        int16_t headerCells[kHeaderCells] = {};
        ChannelBuffer2Hold hold(headerCells, kHeaderCells);
        uint8_t channel = 0;
        OpenChannel(name, 11, channel, 0);
        if (channel == 0) return false;
        uint16_t read = 0;
        ReadChannel(channel, kHeaderCells, read);
        std::memcpy(static_cast<void*>(&raster.Header), headerCells, sizeof raster.Header);
        // The header sizes the raster only when the file holds the rows it names.
        if (read < kHeaderCells || ReliefFileBytes(raster.Header, 2) > ReliefFileSizeOnDisk(name) || !AllocateCells(raster)) {
            CloseChannel(channel);
            return false;
        }
        const uint16_t columns = raster.Header.Columns;
        for (size_t r = 0; r < raster.RowTable.size() && columns > 0; ++r) {
            ChannelBuffer2 = raster.RowTable[r];
            ChannelBuffer2Cells = columns;
            ReadChannel(channel, columns, read);
            if (read < columns) break;
        }
        CloseChannel(channel);
    }
    CloseReliefWork(raster, -1, mode);
    return true;
}

void WarnReliefRangeLimit() {
    TReliefHeader h;
    ReadCurrentReliefHeader(h);
    if (std::abs(static_cast<int32_t>(h.MinRaw)) <= kReliefRangeWarnLimit &&
        std::abs(static_cast<int32_t>(h.MaxRaw)) <= kReliefRangeWarnLimit)
        return;
    ShowWarning(GetMessageText(kMsgRangeLimit1, -39) + "\r\n" + GetMessageText(kMsgRangeLimit2, -39) + "\r\n" +
                GetMessageText(kMsgRangeLimit3, -39));
}

// ---- The combination-mode menu ------------------------------------------------------------------------

void FillCombineModeMenu(TChoiceMenu& menu, int16_t options, uint8_t mode, const std::string& picture,
                         bool showActive, bool extraKind) {
    struct Item {
        const char* caption;
        const char* picture;
        uint8_t mode;
    };
    static constexpr Item kBase[] = {{"ADD (+)", "RelADD", kCombineAdd},       {"SUB (-)", "RelSUB", kCombineSub},
                                     {"COPY", "RelCopy", kCombineCopy},        {"AND (min)", "RelAND", kCombineAnd},
                                     {"OR (max)", "RelOR", kCombineOr},        {"-OR (min)", "_RELMINOR", kCombineMinusOr}};
    static constexpr Item kInvert{"INVERS", "SpiegelnZ", kCombineInvert};
    static constexpr Item kScale{"SKAL (mul)", "SkalierungZ", kCombineScale};
    static constexpr Item kAndClear{"AND (Clr)", "_RelANDClr", kCombineAndClear};

    const uint8_t current = mode & static_cast<uint8_t>(~kCombineInactive);
    int index = std::max(options & 0x3F, 1) - 1;
    auto put = [&](const std::string& caption, const std::string& pictureName, uint8_t state) {
        if (index >= kChoiceMenuItems) return;
        menu.Items[index] = caption;
        menu.ItemPictures[index] = pictureName;
        menu.ItemStates[index] = state;
        ++index;
    };
    auto putMode = [&](const Item& item) {
        const bool marked = item.mode == kCombineAndClear ? current >= kCombineAndClear : current == item.mode;
        put(item.caption, item.picture, marked ? 65 : 66);
    };
    for (const Item& item : kBase) putMode(item);
    if (options & 0x40) putMode(kInvert);
    if (options & 0x80) putMode(kScale);
    if (options & 0x100) putMode(kAndClear);
    if (showActive) {
        if (mode & kCombineInactive)
            put("InActiv", "_RELINACTIV", 52);
        else
            put("Activ", "_RELACTIV", 50);
    }
    if (picture != "NO") {
        std::string caption = GetMessageText(extraKind ? kMsgCombineExtraKind : kMsgCombineExtra, -20);
        if (caption.size() > 49) caption.resize(49);
        put(caption, picture.substr(0, 16), 33);
    }
}

}  // namespace zevo
