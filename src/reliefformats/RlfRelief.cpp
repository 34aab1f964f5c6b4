/*
 * Turns .RLF height rasters into 16-bit reliefs and back, one row at a time over numbered file
 * channels. Import and plain decoding share one conversion: it checks the header, creates the
 * target, writes a provisional relief header, copies the rows with shifted heights and then
 * rewrites the header with the range it met. The export goes the other way into a temporary file,
 * pads the rows and swaps that file in once it is complete. Both directions depend on the same
 * rounding of a row to 8 cells.
 */
#include "reliefformats/RlfRelief.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/SaveErrors.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefView.h"
#include "toolpath/ToolpathServices.h"
#include "ui/FileDlg.h"
#include "ui/Palettes.h"
#include "ui/RedrawModes.h"
#include "ui/ViewBoxFit.h"

namespace zevo {

namespace {

// The two-byte row buffer of the channels (ChannelBuffer2).
constexpr int32_t kRowBufferCells = 65535;
// The channels count in two-byte cells here, so a header of 128 bytes is moved as 64 cells.
constexpr uint16_t kHeaderRecords = kReliefHeaderSize / 2;
// The widest range that still fits a signed 16-bit cell after its lowest height has been moved to
// 0.
constexpr int32_t kMaxShiftedSpan = 32767;

// Moves n cells between the channel and cells in chunks the channel's count can name.
// Gives the cells moved.
int32_t MoveCells(uint8_t channel, int16_t* cells, int32_t n, bool write) {
    int32_t done = 0;
    while (done < n) {
        // The channel's count is 16 bits wide, and a padded row of the export can reach 65,536
        // cells, which would wrap to 0. Chunks of 32,768 split such a row into two transfers.
        const auto chunk = static_cast<uint16_t>(std::min<int32_t>(n - done, 32768));
        ChannelBuffer2Hold hold(cells + done, chunk);
        uint16_t moved = 0;
        if (write)
            WriteChannel(channel, chunk, moved);
        else
            ReadChannel(channel, chunk, moved);
        done += moved;
        // A short transfer ends the loop. The caller detects it by comparing the sum returned with
        // the n it asked for.
        if (moved < chunk) break;
    }
    return done;
}

// The header of a .RLF file as its first 128 bytes; false when the file is shorter.
bool ReadRlfHeader(uint8_t channel, TRlfHeader& header) {
    int16_t cells[kHeaderRecords] = {};
    if (MoveCells(channel, cells, kHeaderRecords, false) < kHeaderRecords) return false;
    std::memcpy(static_cast<void*>(&header), cells, sizeof header);
    return true;
}

// One preview line of palette indices with the raster header DrawRaster8 takes.
std::vector<uint8_t> PreviewLine(int32_t width) {
    // The pixels are padded to a multiple of 4 bytes, so a width of 10 takes 12, while the raster
    // header keeps the true width.
    std::vector<uint8_t> line(sizeof(TRasterHeader) + ((static_cast<size_t>(width) + 3) & ~size_t{3}), 0);
    TRasterHeader rh;
    rh.width = static_cast<uint16_t>(width);
    rh.height = 1;
    std::memcpy(line.data(), &rh, sizeof rh);
    return line;
}

}  // namespace

// Integer division does the rounding: 10 gives 17 / 8 = 2 groups, so 16, and 16 gives 23 / 8 = 2
// and stays 16. Size check, reader and writer must share this rule, or the rows after the first
// would be read from the wrong place.
int32_t RlfPaddedColumns(int32_t columns) { return (columns + 7) / 8 * 8; }

TRlfHeader MakeRlfHeader(const std::string& code, int32_t rows, int32_t columns, float cellSize, int16_t minRaw,
                         int16_t maxRaw, float zStep) {
    TRlfHeader h{};
    h.Code = code;
    h.Rows = static_cast<uint16_t>(rows);
    h.Columns = static_cast<uint16_t>(columns);
    h.Groups = static_cast<uint16_t>(columns / 8 + 1);
    const int64_t cells = int64_t{rows} * RlfPaddedColumns(columns);
    // A block holds 64 cells and a started block counts in full: 5 rows of 16 cells are 80 cells,
    // so 1 + 1 = 2 blocks. The cap of 65,534 leaves room for that extra block, so the 16-bit field
    // cannot wrap.
    const int64_t whole = std::min<int64_t>(cells / 64, 65534);
    h.Blocks = static_cast<uint16_t>(whole + (cells % 64 != 0 ? 1 : 0));
    h.HeightMm = static_cast<float>(rows) * cellSize;
    h.WidthMm = static_cast<float>(columns) * cellSize;
    h.CellSize = cellSize;
    h.MinRaw = minRaw;
    h.MaxRaw = maxRaw;
    h.StepsPerMm = 1.0f / zStep;
    return h;
}

bool RlfHeaderUsable(const TRlfHeader& header, int64_t fileBytes) {
    if (header.Rows == 0 || header.Columns == 0 || header.Columns > kRlfMaxColumns) return false;
    // The Z step is later computed as 1 / StepsPerMm, so the value must be a usable divisor.
    // Written as a negated comparison, the test also refuses NaN.
    if (!(header.StepsPerMm > 0.0f) || !std::isfinite(header.StepsPerMm)) return false;
    // This needs 64 bits: 65,535 rows of 65,528 cells at 2 bytes come to about 8.6 billion bytes.
    const int64_t bytes = kReliefHeaderSize + int64_t{header.Rows} * RlfPaddedColumns(header.Columns) * 2;
    return bytes <= fileBytes;
}

float PreviewPixelsPerCell(int32_t rows, int32_t columns) {
    // With 800 pixels across for 1,600 columns and 600 down for 600 rows, the factors are 0.5 and
    // 1, and 0.5 is taken so that both directions fit.
    const float across = static_cast<float>(GraphicArea.X2 - GraphicArea.X1 - 1) / static_cast<float>(columns);
    const float down = static_cast<float>(ScreenHeight) / static_cast<float>(rows);
    return std::min(across, down);
}

namespace {

// The conversion shared by the import and the plain decoding. The import refuses a header
// with message 28 naming the file (and a relief too large with the size box), fits the view,
// draws the preview, follows the rows with the progress bar and stops on Esc; the plain
// decoding does none of these. Neither touches anything but the target. True when the
// header was taken and every row was written.
bool ConvertRlf(const std::string& source, const std::string& target, bool import) {
    std::vector<int16_t> row(kRowBufferCells);
    ChannelBuffer2Hold hold(row.data(), kRowBufferCells);
    uint8_t in = 0;
    OpenChannel(source, 9, in, 0);
    if (in == 0) return false;
    TRlfHeader rlf{};
    // The header is judged against the real file size before the target is opened, so a refusal
    // here creates no file.
    if (!ReadRlfHeader(in, rlf) || !RlfHeaderUsable(rlf, ReliefFileSizeOnDisk(source))) {
        CloseChannel(in);
        if (import) ShowFileMessage(kMsgRlfNotReadable, source);
        return false;
    }
    if (import && !ReliefSizeAccepted(source, rlf.Rows, rlf.Columns)) {
        CloseChannel(in);
        return false;
    }
    uint8_t out = 0;
    OpenChannel(target, 12, out, 2);
    if (out == 0) {
        CloseChannel(in);
        return false;
    }
    const int32_t rows = rlf.Rows, columns = rlf.Columns, padded = RlfPaddedColumns(columns);

    if (import) FitViewToBox(TStepBox{0, 0, columns, rows}, false);
    const float colourScale = ReliefColourScale(rlf.MaxRaw, rlf.MinRaw);
    if (import) ReliefProgressStart(rows);

    int32_t offset = 0;
    int16_t minRaw = rlf.MinRaw, maxRaw = rlf.MaxRaw;
    // Heights from 500 to 3000 get the offset -500 and become 0 to 2500. Heights from -20000 to
    // 20000 span 40,000, too many for a signed cell counted from 0, so they keep their values and
    // the offset stays 0.
    if (int32_t{rlf.MaxRaw} - rlf.MinRaw <= kMaxShiftedSpan) {
        offset = -int32_t{rlf.MinRaw};
        minRaw = 0;
        maxRaw = static_cast<int16_t>(int32_t{rlf.MaxRaw} - rlf.MinRaw);
    }
    TReliefHeader header{};
    BuildReliefHeader(header, rows, columns, minRaw, maxRaw, rlf.CellSize, rlf.CellSize, 1.0f / rlf.StepsPerMm, 0.0f,
                      0.0f, 0.0f, kRlfTitlePrefix + GetFileNamePart(source, 'N'));
    int16_t headerCells[kHeaderRecords];
    std::memcpy(headerCells, &header, sizeof header);
    // This header holds the place in front of the rows; its MinRaw and MaxRaw come from the source
    // and are replaced after the last row.
    bool writing = MoveCells(out, headerCells, kHeaderRecords, true) == kHeaderRecords;
    int32_t rowsDone = 0;
    // The start values are reversed so that the first cell sets both of them.
    int16_t runningMin = 32767, runningMax = -32767;

    const float pixels = import ? PreviewPixelsPerCell(rows, columns) : 0.0f;
    // One pixel less than the scaled width: 1,600 columns at 0.5 give 799. A width of 0 turns the
    // drawing off in the row loop.
    const int32_t previewWidth =
        import ? std::clamp(static_cast<int32_t>(std::trunc(static_cast<float>(columns) * pixels)) - 1, 0,
                            kReliefRasterPixels)
               : 0;
    std::vector<int32_t> columnOf;
    if (import) BuildColumnIndexTable(previewWidth, columns, columnOf, pixels);
    std::vector<uint8_t> line = PreviewLine(previewWidth);
    uint8_t* linePixels = line.data() + sizeof(TRasterHeader);
    int32_t linesDrawn = 0;

    for (int32_t r = 0; writing && r < rows; ++r) {
        // The padding cells are read as well, because the next row starts behind them, but they
        // are neither converted nor written.
        if (MoveCells(in, row.data(), padded, false) < padded) break;
        for (int32_t c = 0; c < columns; ++c) {
            // The sum is formed in 32 bits and limited before the cast, so a cell outside the
            // header's range cannot wrap around, and -32768 is never written.
            const auto cell = static_cast<int16_t>(std::clamp(row[static_cast<size_t>(c)] + offset, -32767, 32767));
            row[static_cast<size_t>(c)] = cell;
            runningMin = std::min(runningMin, cell);
            runningMax = std::max(runningMax, cell);
        }
        if (MoveCells(out, row.data(), columns, true) < columns) {
            if (import) ShowErrorMessage(kMsgRlfWriteError);
            break;
        }
        ++rowsDone;
        if (!import) continue;
        // Thins the rows to the preview's scale. At 0.5 pixels per cell, rows 0 and 1 are drawn,
        // row 2 is passed over (2 > 1.5) and row 3 is drawn (2 <= 2), so from then on every second
        // row gives a line.
        if (static_cast<float>(linesDrawn) <= static_cast<float>(r + 1) * pixels && previewWidth > 0) {
            for (int32_t k = 0; k < previewWidth; ++k) {
                const int16_t cell = row[static_cast<size_t>(columnOf[static_cast<size_t>(k)])];
                const float index =
                    std::nearbyint(static_cast<float>(cell - minRaw) * colourScale) + static_cast<float>(HeightColourBase);
                // A cell may lie outside the range the header claims, so the colour index is
                // limited to a byte before the cast.
                linePixels[k] = static_cast<uint8_t>(std::clamp(index, 0.0f, 255.0f));
            }
            DrawRaster8(GraphicArea.X1, GraphicArea.Y1 + linesDrawn, line);
            ++linesDrawn;
        }
        ReliefProgressStep(r + 1);
        // The row is already counted at this point, so Esc on the last row still gives a complete
        // relief.
        if (ReliefEscPressed()) break;
    }
    header.MinRaw = runningMin;
    header.MaxRaw = runningMax;
    std::memcpy(headerCells, &header, sizeof header);
    // Goes back over the provisional header, now with the range of the cells written. This also
    // runs after an early end, where the row count makes the result false.
    SeekChannel(out, 0);
    const bool headerWritten = MoveCells(out, headerCells, kHeaderRecords, true) == kHeaderRecords;
    CloseChannel(out);
    CloseChannel(in);
    return writing && headerWritten && rowsDone == rows;
}

}  // namespace

bool ImportRlfRelief(const std::string& source) {
    return TakeNewWorkingRelief([&](const std::string& made) { return ConvertRlf(source, made, true); });
}

bool DecodeRlfRelief(const std::string& source, const std::string& target) {
    if (ConvertRlf(source, target, false)) return true;
    // This is also reached when the source was refused, so a file that already stood under the
    // target name is removed too.
    DeleteFileQuiet(target);
    return false;
}

void ExportRlfRelief(const std::string& relief, const std::string& target) {
    // Room for a padded row of the widest relief: 65,535 columns round up to 65,536 cells, one
    // more than the buffer constant.
    std::vector<int16_t> row(static_cast<size_t>(RlfPaddedColumns(kRowBufferCells)));
    ChannelBuffer2Hold hold(row.data(), kRowBufferCells);
    uint8_t in = 0;
    OpenChannel(relief, 11, in, 0);
    if (in == 0) return;
    // The file is written beside the target and takes its place only when it is whole.
    const std::string temporary = SaveTemporaryName(target);
    RemoveStaleSaveTemporary(target);
    uint8_t out = 0;
    OpenChannel(temporary, 10, out, 2);
    if (out == 0) {
        CloseChannel(in);
        return;
    }
    int16_t headerCells[kHeaderRecords];
    if (MoveCells(in, headerCells, kHeaderRecords, false) < kHeaderRecords) {
        CloseChannel(out);
        CloseChannel(in);
        platform::DeleteFile(temporary);
        return;
    }
    TReliefHeader header;
    std::memcpy(static_cast<void*>(&header), headerCells, sizeof header);
    ValidateReliefHeader(header);
    if (header.CellSizeX != header.CellSizeY) ShowErrorMessage(kMsgRlfSquareCells);
    const int32_t rows = header.Rows, columns = header.Columns, padded = RlfPaddedColumns(columns);
    const TRlfHeader rlf = MakeRlfHeader(header.Code.str(), rows, columns, header.CellSizeX, header.MinRaw,
                                         header.MaxRaw, header.ZStep);
    std::memcpy(headerCells, &rlf, sizeof rlf);
    // Two flags, because the endings differ: a failed write is reported at the end, while an
    // unreadable row or Esc only drops the temporary file.
    bool writeFailed = MoveCells(out, headerCells, kHeaderRecords, true) < kHeaderRecords;
    bool whole = !writeFailed;
    ReliefProgressStart(rows);
    for (int32_t r = 0; whole && r < rows; ++r) {
        if (MoveCells(in, row.data(), columns, false) < columns) {
            whole = false;
            break;
        }
        // In a relief of 10 columns this clears cells 10 to 15, which the read did not fill.
        std::fill(row.begin() + columns, row.begin() + padded, int16_t{0});
        if (MoveCells(out, row.data(), padded, true) < padded) {
            writeFailed = true;
            whole = false;
            break;
        }
        ReliefProgressStep(r + 1);
        // Esc after the last row does not count as a break, since nothing is left to write.
        if (ReliefEscPressed()) whole = r + 1 == rows;
    }
    // Closing writes out what the file layer still holds: a failure there is a short write.
    if (!CheckedOk([&] { CloseChannel(out); })) writeFailed = true;
    CloseChannel(in);
    if (writeFailed || !whole) {
        // A file cut short (a write failed, the relief could not be read, or Escape) never
        // takes the place of the one there.
        platform::DeleteFile(temporary);
        if (writeFailed) ShowWriteErrorOf(target);
        return;
    }
    if (!ReplaceUserFileWith(temporary, target)) ShowWriteErrorOf(target);
}

void ChooseAndImportRlf() {
    const std::string name = SelectFileInStoredFolder(kReliefCopyFolderSection, ".RLF", 0, 0);
    if (name.empty()) return;
    // A file that is refused or not read whole changes nothing, the snapshots included.
    if (!ImportRlfRelief(name)) return;
    DeleteRoTmrFiles();
    RedrawInRect("", PlateRect, kReliefRedrawMode);
    UpdateTitleLine(kReliefTitleVersion);
}

void ChooseAndExportRlf() {
    const std::string name = SelectFileInStoredFolder(kReliefCopyFolderSection, ".RLF", 0, 1);
    if (name.empty()) return;
    ExportRlfRelief(ReliefFileName, name);
}

}  // namespace zevo
