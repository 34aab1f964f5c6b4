/*
 * Shrinks a relief file by reading it in strips of ry rows and writing one row of block maxima for
 * each strip. ReduceBlocks does this for both cell types, with a traits class supplying the empty
 * value and the range kept for the header. The quiet reducers pass its status on through the
 * shared ReliefStatus, while the command form turns it into a message and a bool. ReduceReliefFile
 * sits on top and picks factors, reducer or plain copy from the source header.
 */
#include "relief/ReliefReduction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/WholeFileIo.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

inline constexpr uint16_t kMsgFileError = 8;

// The cell traits of the two relief kinds: the empty value and the range kept in the header.
struct Cells16 {
    using Cell = int16_t;
    static constexpr Cell kEmpty = kReliefEmptyCell;
    static bool IsEmpty(Cell c) { return c < kReliefEmptyLimit; }
    // The range starts inverted so that the first real cell sets both ends. Empty cells are kept
    // out of least only, since any real cell is greater than they are. A wholly empty relief
    // therefore stores MinRaw 32767.
    Cell least = 32767, greatest = -32767;
    void Track(Cell c) {
        if (!IsEmpty(c) && c < least) least = c;
        if (c > greatest) greatest = c;
    }
    void Store(TReliefHeader& h) const {
        h.MinRaw = least;
        h.MaxRaw = greatest;
    }
};

struct CellsFloat {
    using Cell = float;
    static constexpr Cell kEmpty = kFloatReliefEmpty;
    static bool IsEmpty(Cell c) { return c <= kFloatReliefEmpty; }
    Cell least = 9999.999f, greatest = -9999.999f;
    void Track(Cell c) {
        if (c > kFloatReliefEmpty && c < least) least = c;
        if (c > greatest) greatest = c;
    }
    void Store(TReliefHeader& h) const {
        h.MinHeight = least;
        h.MaxHeight = greatest;
    }
};

// Selects the header repair and the progress bar: Command uses ValidateReliefHeader and may show a
// bar, Quiet uses SanitizeReliefHeader and shows none. Escape is polled in both.
enum class Plumbing { Quiet, Command };

// The block reduction of both kinds; the status codes of the header (0 when done, 1 after
// Escape).
template <typename Traits>
int16_t ReduceBlocks(const std::string& source, const std::string& target, int32_t rx, int32_t ry,
                     Plumbing plumbing) {
    using Cell = typename Traits::Cell;
    // Factors of 0 or below become 1 here, which the divisions below rely on and which lets
    // ChooseReduceFactors hand over a 0.
    rx = std::clamp(rx, 1, kMaxReduceFactor);
    ry = std::clamp(ry, 1, kMaxReduceFactor);
    platform::FileHandle in = platform::kNoHandle;
    if (platform::OpenFile(source, platform::Access::ReadOnly, in) != 0) return kReliefStatusOpen;
    TReliefHeader h{};
    if (!platform::ReadWhole(in, &h, sizeof h)) {
        platform::CloseFile(in);
        return kReliefStatusBlock;
    }
    if (plumbing == Plumbing::Command)
        ValidateReliefHeader(h);
    else
        SanitizeReliefHeader(h);
    const int32_t columns = h.Columns, rows = h.Rows;
    TReliefHeader out = h;
    // Rounding up keeps a partial last block: 10 columns with rx 3 give (10 + 2) / 3 = 4 output
    // columns, the last standing for one source column.
    const int32_t outColumns = (columns + rx - 1) / rx;
    const int32_t outRows = (rows + ry - 1) / ry;
    out.Columns = static_cast<uint16_t>(outColumns);
    out.Rows = static_cast<uint16_t>(outRows);
    out.CellSizeX = static_cast<float>(rx) * h.CellSizeX;
    out.CellSizeY = static_cast<float>(ry) * h.CellSizeY;
    out.Title = ReducedReliefTitle(rx, ry);

    // ry input rows of (outColumns + 1) x rx cells; the cells after the last source column
    // are empty once and for all, the reads never reach them.
    const size_t rowCells = static_cast<size_t>(outColumns + 1) * static_cast<size_t>(rx);
    // With 10 columns and rx 3 each buffer has 15 cells and the reads fill 10, so the last block
    // compares column 9 with two empty cells and needs no special case.
    std::vector<std::vector<Cell>> buffers;
    std::vector<Cell> outRow;
    try {
        buffers.assign(static_cast<size_t>(ry), std::vector<Cell>(rowCells, Traits::kEmpty));
        outRow.assign(static_cast<size_t>(std::max(outColumns, 1)), Traits::kEmpty);
    } catch (const std::bad_alloc&) {
        platform::CloseFile(in);
        return kReliefStatusRowMemory;
    }
    platform::FileHandle outFile = platform::kNoHandle;
    // The target is created only once the header is read and the buffers exist, so those earlier
    // failures leave an existing target untouched.
    if (platform::CreateFile(target, platform::Access::ReadWrite, outFile) != 0) {
        platform::CloseFile(in);
        return kReliefStatusCreate;
    }
    int16_t status = 0;
    // This first header reserves the space in front of the rows. Its range is still the source's
    // and is replaced after the loop.
    if (!platform::WriteWhole(outFile, &out, sizeof out)) status = kReliefStatusBlock;
    const bool progress = plumbing == Plumbing::Command && rows > kReduceProgressRows;
    if (progress) InitProgressBar(outRows);
    Traits range;
    int32_t sourceRow = 0;
    const size_t readBytes = static_cast<size_t>(columns) * sizeof(Cell);
    for (int32_t r = 0; r < outRows && status == 0; ++r) {
        int32_t filled = 0;
        // The last strip may be short: 7 rows with ry 3 are read as 3, 3 and 1.
        for (; filled < ry && sourceRow < rows; ++filled, ++sourceRow) {
            if (!platform::ReadWhole(in, buffers[static_cast<size_t>(filled)].data(), readBytes)) {
                status = kReliefStatusBlock;
                break;
            }
        }
        if (status != 0) break;
        Cell* first = buffers[0].data();
        // Merging stops at filled because the buffers behind it still hold rows of the previous
        // strip. The maxima collect in buffer 0, which the next strip reads over.
        for (int32_t b = 1; b < filled; ++b) {
            const Cell* other = buffers[static_cast<size_t>(b)].data();
            for (int32_t c = 0; c < columns; ++c) first[c] = std::max(first[c], other[c]);
        }
        for (int32_t k = 0; k < outColumns; ++k) {
            const Cell* block = first + static_cast<size_t>(k) * static_cast<size_t>(rx);
            Cell m = block[0];
            for (int32_t i = 1; i < rx; ++i) m = std::max(m, block[i]);
            outRow[static_cast<size_t>(k)] = m;
            range.Track(m);
        }
        if (!platform::WriteWhole(outFile, outRow.data(), static_cast<size_t>(outColumns) * sizeof(Cell))) {
            status = kReliefStatusBlock;
            break;
        }
        if (progress) StepProgressBar(r + 1);
        if (EscapePressed()) status = kReliefStatusStopped;
    }
    if (progress) ClearProgressBar();
    // After Escape the header also receives the range, here of the rows written so far, while Rows
    // keeps the full count. After a read or write failure the first header is left as it is.
    if (status == 0 || status == kReliefStatusStopped) {
        range.Store(out);
        if (platform::SeekFile(outFile, 0) != 0 || !platform::WriteWhole(outFile, &out, sizeof out))
            status = kReliefStatusBlock;
    }
    platform::CloseFile(outFile);
    platform::CloseFile(in);
    return status;
}

template <typename Traits>
void ReduceQuiet(const std::string& source, const std::string& target, int32_t rx, int32_t ry) {
    // The first error is kept through a chain of quiet calls. Escape is stored like a failure, so
    // it too blocks later reductions until ReliefStatus is cleared.
    if (ReliefStatus != 0) return;
    const int16_t status = ReduceBlocks<Traits>(source, target, rx, ry, Plumbing::Quiet);
    if (status != 0) ReliefStatus = status;
}

}  // namespace

std::string ReducedReliefTitle(int32_t rx, int32_t ry) {
    auto two = [](int32_t v) {
        std::string s = std::to_string(v);
        return s.size() < 2 ? " " + s : s;
    };
    return ("reduziert mit rx=" + two(rx) + " ry=" + two(ry)).substr(0, 63);
}

// The smallest of three limits wins on each axis. With a wanted size of 1.6 and cells of 0.5 the
// quotient 3.2 gives 3; 2400 cells would allow 4, so the factor is 3, but 1200 cells allow only 2.
// The result can be 0, as for 200 cells, and callers must take that as no reduction.
void ChooseReduceFactors(const TReliefHeader& header, float cellSize, int32_t& rx, int32_t& ry) {
    auto factor = [cellSize](float cell, int32_t count) {
        // A cell size that is not positive cannot be divided by and counts as factor 1.
        const float wanted = cell > 0.0f ? std::trunc(cellSize / cell) : 1.0f;
        int32_t f = wanted > static_cast<float>(std::numeric_limits<int32_t>::max())
                        ? std::numeric_limits<int32_t>::max()
                        : static_cast<int32_t>(wanted);
        f = std::min(f, count);
        // Halves go to the even neighbour: 900 cells give 2.
        return std::min(f, static_cast<int32_t>(std::nearbyint(static_cast<double>(count) / kReduceKeepCells)));
    };
    rx = factor(header.CellSizeX, header.Columns);
    ry = factor(header.CellSizeY, header.Rows);
}

void ReduceReliefFile16(const std::string& source, const std::string& target, int32_t rx, int32_t ry) {
    ReduceQuiet<Cells16>(source, target, rx, ry);
}

void ReduceReliefFileFloat(const std::string& source, const std::string& target, int32_t rx, int32_t ry) {
    ReduceQuiet<CellsFloat>(source, target, rx, ry);
}

bool ReduceReliefRaster(int32_t rx, int32_t ry, const std::string& source, const std::string& target) {
    const int16_t status = ReduceBlocks<Cells16>(source, target, rx, ry, Plumbing::Command);
    // Escape returns false without a message.
    if (status != 0 && status != kReliefStatusStopped) ShowErrorMessage(kMsgFileError);
    return status == 0;
}

void ReduceReliefFile(const std::string& source, const std::string& target, float cellSize) {
    // Written as a negation so that a NaN size also ends in the plain copy.
    if (!(cellSize > 0.0f)) {
        CopyFileBytes(source, target, false);
        return;
    }
    TReliefHeader h{};
    ReadReliefHeaderQuiet(source, h);
    int32_t rx = 1, ry = 1;
    ChooseReduceFactors(h, cellSize, rx, ry);
    // One axis above 1 is enough to reduce; a 0 on the other axis is raised to 1 in ReduceBlocks.
    if (rx > 1 || ry > 1) {
        if (h.HeightKind == kHeightKindFloat)
            ReduceReliefFileFloat(source, target, rx, ry);
        else
            ReduceReliefFile16(source, target, rx, ry);
    } else {
        CopyFileBytes(source, target, false);
    }
}

void ReduceRelief1(float cellSize) { ReduceReliefFile(ReliefFileName, kRelief1File, cellSize); }

}  // namespace zevo
