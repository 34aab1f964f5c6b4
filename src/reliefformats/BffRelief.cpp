/*
 * Converts a file of float depths into a 16-bit relief in two passes. The first finds the smallest
 * and largest value, whose difference fixes the height step; the second reopens the file and
 * writes each value as its distance below the largest, row by row. ImportBffRelief runs this
 * through TakeNewWorkingRelief, which supplies the target path, and ChooseAndImportBff puts the
 * file choice before it and the redraw after it.
 */
#include "reliefformats/BffRelief.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "relief/ReliefCommands.h"
#include "toolpath/ToolpathServices.h"
#include "ui/FileDlg.h"
#include "ui/RedrawModes.h"
#include "ui/ViewFurniture.h"

namespace zevo {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Values are read in blocks of this many.
constexpr size_t kValueBlock = 16383;
constexpr int32_t kRowBufferCells = 65535;
// The output channel is written in 2-byte units, so the header is counted in 16-bit words.
constexpr uint16_t kHeaderRecords = kReliefHeaderSize / 2;

// The values of the file after its header, block by block.
class BffValues {
public:
    // Reading starts at the file's current position, so the header must have been read already.
    // The caller keeps ownership and must keep the file open.
    explicit BffValues(std::FILE* f) : f_(f), block_(kValueBlock) {}
    // The next value; false when the file holds no more.
    bool Next(float& v) {
        // Both start at 0, so the first call loads a block. A shorter last block is still handed
        // out in full before the empty read that returns false.
        if (at_ == count_) {
            count_ = std::fread(block_.data(), sizeof(float), block_.size(), f_);
            at_ = 0;
            if (count_ == 0) return false;
        }
        v = block_[at_++];
        return true;
    }

private:
    std::FILE* f_;
    std::vector<float> block_;
    size_t at_ = 0, count_ = 0;
};

FilePtr OpenBff(const std::string& source, TBffHeader& header) {
    FilePtr f(std::fopen(platform::MapPath(source).c_str(), "rb"));
    if (f && std::fread(&header, sizeof header, 1, f.get()) != 1) f.reset();
    return f;
}

// The largest value becomes 0 and lower ones count upwards: max 5, v 3 and zStep 0.01 give 200.
// NaN is caught before the cast, which would be undefined for it.
int16_t RawOfDepth(float max, float v, float zStep) {
    const float raw = std::nearbyint((max - v) / zStep);
    if (std::isnan(raw)) return 0;
    return static_cast<int16_t>(std::clamp(raw, -32767.0f, 32767.0f));
}

}  // namespace

namespace {

// Writes the relief of the BFF file into target; true when every row was written.
bool WriteBffRelief(const std::string& source, const std::string& title, const std::string& target) {
    TBffHeader bff{};
    FilePtr scan = OpenBff(source, bff);
    if (!scan) {
        ShowFileMessage(kMsgBffNotReadable, source);
        return false;
    }
    const int64_t cells = int64_t{bff.Rows} * bff.Columns;
    if (cells == 0 || kReliefHeaderSize + cells * 4 > ReliefFileSizeOnDisk(source)) {
        ShowFileMessage(kMsgBffNotReadable, source);
        return false;
    }
    if (!ReliefSizeAccepted(source, bff.Rows, bff.Columns)) return false;
    // Range of every value of the file.
    float min = 10000.0f, max = -9999.0f;
    {
        BffValues values(scan.get());
        float v;
        while (values.Next(v)) {
            if (v < min) min = v;
            if (v > max) max = v;
        }
    }
    scan.reset();
    // NaN values fail both comparisons above, so a file of nothing else leaves the start values
    // and span is -9999 - 10000 = -19999.
    const float span = max - min;
    // A file of one depth only, or of depths that are no numbers, gives no relief.
    if (!(span > 0.0f) || !std::isfinite(span)) {
        ShowFileMessage(kMsgBffNotReadable, source);
        return false;
    }

    std::vector<int16_t> row(kRowBufferCells);
    // WriteChannel gets no pointer: it writes from the buffer lent here. row is declared first so
    // that it outlives the hold.
    ChannelBuffer2Hold hold(row.data(), kRowBufferCells);
    uint8_t out = 0;
    OpenChannel(target, 12, out, 2);
    if (out == 0) return false;
    FilePtr in = OpenBff(source, bff);
    const float zStep = PickZStep(span);
    TReliefHeader header{};
    // The smallest depth lies span below the largest, so its raw value is the top of a raw range
    // that starts at 0.
    BuildReliefHeader(header, bff.Rows, bff.Columns, 0, RawOfDepth(span, 0.0f, zStep), bff.CellSizeX, bff.CellSizeY,
                      zStep, 0.0f, 0.0f, 0.0f, title);
    std::memcpy(row.data(), &header, sizeof header);
    uint16_t written = 0;
    WriteChannel(out, kHeaderRecords, written);
    // Failures are kept apart: ranOut still needs its message once the channel is closed, while
    // whole turns false for a short write or Escape.
    bool ranOut = !in;
    bool whole = written == kHeaderRecords;
    const int32_t rows = header.Rows, columns = header.Columns;
    ReliefProgressStart(rows);
    if (in && written == kHeaderRecords) {
        BffValues values(in.get());
        for (int32_t r = 0; r < rows && !ranOut; ++r) {
            // Cells whose values are missing stay 0; that row is still written, but the function
            // returns false.
            std::fill(row.begin(), row.begin() + columns, int16_t{0});
            for (int32_t c = 0; c < columns; ++c) {
                float v;
                if (!values.Next(v)) {
                    ranOut = true;
                    break;
                }
                row[static_cast<size_t>(c)] = RawOfDepth(max, v, zStep);
            }
            WriteChannel(out, static_cast<uint16_t>(columns), written);
            if (written < columns) {
                ShowErrorMessage(kMsgBffWriteError);
                whole = false;
                break;
            }
            ReliefProgressStep(r + 1);
            if (ReliefEscPressed()) {
                whole = false;
                break;
            }
        }
    }
    CloseChannel(out);
    if (ranOut) ShowFileMessage(kMsgBffNotReadable, source);
    return whole && !ranOut;
}

}  // namespace

bool ImportBffRelief(const std::string& source, const std::string& title) {
    return TakeNewWorkingRelief([&](const std::string& made) { return WriteBffRelief(source, title, made); });
}

void ChooseAndImportBff() {
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, ".BFF", 0, 0);
    if (name.empty()) return;
    // A failed or stopped import returns here, so the title and view are not refreshed.
    if (!ImportBffRelief(name, kBffTitlePrefix + GetFileNamePart(name, 'N') + GetFileNamePart(name, 'E'))) return;
    DeleteRoTmrFiles();
    UpdateTitleLine(kReliefTitleVersion);
    ClearGraphicArea();
    RedrawInRect("", PlateRect, kReliefRedrawMode);
}

}  // namespace zevo
