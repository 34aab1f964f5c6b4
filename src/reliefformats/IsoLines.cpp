/*
 * Turns a relief file into a text of tool moves, one row of cells at a time. ExportIsoLines reads
 * the header and then each row into one shared buffer, AppendIsoRowMoves makes the row's move
 * lines, and these gather in a text buffer that goes out in blocks. The modal state is carried
 * from row to row, so rows must be passed in the order in which their lines are written. The text
 * grows in a temporary file, which replaces the target only after a complete run.
 */
#include "reliefformats/IsoLines.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/SaveErrors.h"
#include "core/VectorChannels.h"
#include "toolpath/ToolpathServices.h"
#include "ui/FileDlg.h"
#include "ui/ProgramTitle.h"

namespace zevo {

namespace {

// ReadChannel takes its count as a uint16_t, so no single read can ask for more cells than this.
constexpr int32_t kRowBufferCells = 65535;
// The header comes through the same channel as the cells, so its size is counted in 2-byte
// records.
constexpr uint16_t kHeaderRecords = kReliefHeaderSize / 2;
// Lines are collected up to this many bytes before they are written.
constexpr size_t kOutputBufferBytes = 65535;

std::string IsoNumber(float v) { return FixedPointText(v, 1, 3); }

struct IsoPoint {
    float X, Y, Z;
};

class RowWriter {
public:
    RowWriter(TIsoState& state, std::vector<std::string>& lines) : state_(state), lines_(lines) {}
    void Move(int g, const IsoPoint& p) {
        std::string line;
        if (g != state_.LastG) line = g == 0 ? "G0 " : "G1 ";
        line += 'X';
        line += IsoNumber(p.X);
        line += " Y";
        line += IsoNumber(p.Y);
        line += " Z";
        line += IsoNumber(p.Z);
        lines_.push_back(std::move(line));
        state_.LastG = g;
        state_.LastZ = p.Z;
    }

private:
    TIsoState& state_;
    std::vector<std::string>& lines_;
};

// "dd.mm.yy hh:mm:ss".
std::string IsoDateTime() {
    const std::string now = FormatDateTimeNow();
    return now.size() > 8 ? now.substr(0, 8) + " " + now.substr(8) : now;
}

}  // namespace

void AppendIsoRowMoves(const TReliefHeader& header, int32_t row, const int16_t* cells, TIsoState& state,
                       std::vector<std::string>& lines) {
    const int32_t columns = header.Columns;
    if (columns <= 0) return;
    // Row 0 gets the largest Y: with 100 rows, a cell size of 0.5 and origin 0 it lies at 49.5,
    // and row 99 at 0.
    const float y = header.OriginY + static_cast<float>(header.Rows - 1 - row) * header.CellSizeY;
    const auto cell = [&](int32_t c) {
        return IsoPoint{header.OriginX + static_cast<float>(c) * header.CellSizeX, y,
                        static_cast<float>(cells[c]) * header.ZStep + header.OriginZ};
    };
    RowWriter out(state, lines);
    const IsoPoint first = cell(0);
    out.Move(0, IsoPoint{first.X, y, 0.0f});
    // Also sets LastZ to the first cell's height, which the loop needs for its first comparison.
    out.Move(1, first);
    std::optional<IsoPoint> pending;
    for (int32_t c = 1; c <= columns - 2; ++c) {
        const IsoPoint p = cell(c);
        if (std::fabs(p.Z - state.LastZ) < kIsoSameHeight) {
            pending = p;
            // LastZ follows skipped cells too, so each cell is measured against its neighbour and
            // not against the last point written.
            state.LastZ = p.Z;
            continue;
        }
        // Without this point the move to p would slope across the whole flat stretch. Heights 0,
        // 0, 0, -1, -1 give feed moves to cells 0, 2, 3 and 4.
        if (pending) out.Move(1, *pending);
        pending.reset();
        out.Move(1, p);
    }
    const IsoPoint last = cell(columns - 1);
    // When the last cell is level with the skipped one, the closing move covers it and no extra
    // point is needed.
    if (pending && std::fabs(last.Z - state.LastZ) >= kIsoSameHeight) out.Move(1, *pending);
    out.Move(1, last);
}

void ExportIsoLines(const std::string& relief, const std::string& target) {
    std::vector<int16_t> row(kRowBufferCells);
    // ReadChannel is given no buffer of its own; what it reads arrives in row, which must
    // therefore outlive this hold.
    ChannelBuffer2Hold hold(row.data(), kRowBufferCells);
    uint8_t in = 0;
    OpenChannel(relief, 11, in, 0);
    if (in == 0) return;
    // The program is written beside the target and takes its place only when it is whole.
    TFileVar out;
    const std::string temporary = CreateSaveTemporary(target, out);
    if (!out.IsOpen()) {
        CloseChannel(in);
        ShowWriteErrorOf(target);
        return;
    }
    // ok turns false on a failed write and brings up the error message; whole is false when the
    // relief ended early or Esc was pressed, which discards the text silently.
    bool ok = true, whole = false;
    uint16_t read = 0;
    ReadChannel(in, kHeaderRecords, read);
    if (read == kHeaderRecords) {
        TReliefHeader header;
        std::memcpy(static_cast<void*>(&header), row.data(), sizeof header);
        std::string buffer;
        const auto flush = [&] {
            size_t at = 0;
            while (ok && at < buffer.size()) {
                // BlockWriteChecked counts in a uint16_t, so a longer buffer is written in pieces.
                const auto chunk = static_cast<uint16_t>(std::min<size_t>(buffer.size() - at, 65535));
                uint16_t done = 0;
                BlockWriteChecked(out, buffer.data() + at, chunk, done);
                ok = done == chunk;
                at += chunk;
            }
            buffer.clear();
        };
        const auto put = [&](const std::string& line) {
            // The 2 stands for the CR LF added below.
            if (buffer.size() + line.size() + 2 > kOutputBufferBytes) flush();
            buffer += line;
            buffer += "\r\n";
        };
        // A comment line: the text in parentheses.
        const auto comment = [&](const std::string& text) {
            std::string line(1, '(');
            line += text;
            line += ')';
            put(line);
        };
        comment(GetProgramTitle());
        if (!header.Title.str().empty()) comment(header.Title.str());
        if (!header.Code.str().empty()) comment(header.Code.str());
        comment(IsoDateTime());
        TIsoState state;
        std::vector<std::string> lines;
        const int32_t columns = header.Columns;
        ReliefProgressStart(header.Rows);
        // A relief without rows or columns counts as whole, and its text holds the comment lines
        // alone.
        whole = true;
        for (int32_t r = 0; ok && whole && columns > 0 && r < header.Rows; ++r) {
            ReadChannel(in, static_cast<uint16_t>(columns), read);
            if (read < columns) {
                whole = false;
                break;
            }
            lines.clear();
            AppendIsoRowMoves(header, r, row.data(), state, lines);
            for (const std::string& line : lines) put(line);
            ReliefProgressStep(r + 1);
            // Esc after the final row no longer discards anything, since all moves have been made
            // by then.
            if (ReliefEscPressed()) whole = r + 1 == header.Rows;
        }
        flush();
    }
    // Closing writes out what the file layer still holds: a failure there is a short write.
    if (!CheckedOk([&] { CloseFileChecked(out); })) ok = false;
    CloseChannel(in);
    if (!ok || !whole) {
        // A program cut short never takes the place of the one there.
        platform::DeleteFile(temporary);
        if (!ok) ShowWriteErrorOf(target);
        return;
    }
    if (!ReplaceUserFileWith(temporary, target)) ShowWriteErrorOf(target);
}

void ChooseAndExportIso() {
    const std::string name = SelectFileInStoredFolder(kReliefCopyFolderSection, ".ISO", 0, 1);
    if (name.empty()) return;
    ExportIsoLines(ReliefFileName, name);
}

}  // namespace zevo
