/*
 * Marks the groove floors of a relief in a new relief file while holding only seven source rows in
 * memory. Each newly read row completes the surroundings of the row three above it, which is then
 * judged and written at once. ValleyCount takes the heights along a table of lines and lets
 * CountValleyLine decide on each, and the scan compares the sum with the sensitivity. The header
 * is written before the rows and corrected at the end only when fewer rows came out than it names.
 */
#include "relief/ReliefEdgeDetection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/ErrorNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ReliefFiles.h"
#include "platform/Files.h"
#include "platform/WholeFileIo.h"
#include "relief/ReliefRowRewrite.h"
#include "toolpath/ToolpathServices.h"
#include "ui/Questions.h"
#include "ui/StepValues.h"

namespace zevo {

namespace {

constexpr int16_t kSensitivityRow = 6;
constexpr float kSensitivityMaximum = 5.0f;
constexpr float kSensitivityStart = 1.0f;
constexpr uint8_t kExitCancelled = 3;

// Rows and columns on each side of a judged cell; the border the judgement cannot reach.
constexpr int32_t kReach = 3;
constexpr int32_t kWindowRows = 2 * kReach + 1;

// One side of a line: the far, middle and near cell as (row, column) offsets.
struct TLineSide {
    // The order depends on the side: index 0 is the far cell in First but the near cell in Second,
    // so that a line reads straight through from end to end.
    int8_t Row[3], Column[3];
};
// No offset may go beyond kReach, since the seven-row window and the skipped border columns are
// sized by it.
struct TValleyLine {
    TLineSide First, Second;
};

// The twelve lines through the centre: first side far to near, second side near to far.
constexpr TValleyLine kLines[12] = {
    {{{0, 0, 0}, {-3, -2, -1}}, {{0, 0, 0}, {1, 2, 3}}},
    {{{-3, -2, -1}, {0, 0, 0}}, {{1, 2, 3}, {0, 0, 0}}},
    {{{-3, -2, -1}, {-3, -2, -1}}, {{1, 2, 3}, {1, 2, 3}}},
    {{{3, 2, 1}, {-3, -2, -1}}, {{-1, -2, -3}, {1, 2, 3}}},
    {{{-3, -2, -1}, {-2, -1, -1}}, {{1, 2, 3}, {1, 1, 2}}},
    {{{-2, -1, -1}, {-3, -2, -1}}, {{1, 1, 2}, {1, 2, 3}}},
    {{{2, 1, 1}, {-3, -2, -1}}, {{-1, -1, -2}, {1, 2, 3}}},
    {{{3, 2, 1}, {-2, -1, -1}}, {{-1, -2, -3}, {1, 1, 2}}},
    {{{-1, -1, 0}, {-3, -2, -1}}, {{0, 1, 1}, {1, 2, 3}}},
    {{{1, 1, 0}, {-3, -2, -1}}, {{0, -1, -1}, {1, 2, 3}}},
    {{{-3, -2, -1}, {-1, -1, 0}}, {{1, 2, 3}, {0, 1, 1}}},
    {{{3, 2, 1}, {-1, -1, 0}}, {{-1, -2, -3}, {0, 1, 1}}},
};

// The count of valley lines of the cell in the middle row of the window at the column.
int32_t ValleyCount(const std::array<const int16_t*, kWindowRows>& rows, int32_t column) {
    // Row offset -3 picks rows[0] and 3 picks rows[6]. The column is not checked, so the caller
    // must stay kReach columns away from both edges.
    const auto cell = [&](int8_t row, int8_t offset) { return rows[static_cast<size_t>(kReach + row)][column + offset]; };
    const int16_t centre = rows[kReach][column];
    int32_t count = 0;
    for (const TValleyLine& l : kLines)
        CountValleyLine(cell(l.First.Row[0], l.First.Column[0]), cell(l.First.Row[1], l.First.Column[1]),
                        cell(l.First.Row[2], l.First.Column[2]), cell(l.Second.Row[0], l.Second.Column[0]),
                        cell(l.Second.Row[1], l.Second.Column[1]), cell(l.Second.Row[2], l.Second.Column[2]), centre,
                        count);
    return count;
}

}  // namespace

int16_t AskEdgeSensitivity(uint8_t& exitCode) {
    float value = kSensitivityStart;
    exitCode = 0;
    InputValueStepped(GetMessageText(kMsgEdgeSensitivity, -20), kSensitivityRow, value, 0.0f, kSensitivityMaximum,
                      1.0f, exitCode);
    // A cancelled question still gives a usable value, 1, so the caller has to look at exitCode to
    // tell it from an answer.
    if (exitCode == kExitCancelled) return static_cast<int16_t>(kSensitivityStart);
    return static_cast<int16_t>(std::clamp(std::nearbyint(value), 0.0f, kSensitivityMaximum));
}

void CountValleyLine(int16_t far1, int16_t mid1, int16_t near1, int16_t near2, int16_t mid2, int16_t far2,
                     int16_t centre, int32_t& count) {
    const int16_t c = centre;
    // The four cases differ in which steps may be level, and a wholly flat line fits none of them.
    // The heights 5 4 3, centre 3, 3 4 4 pass through the last case. A strict fall onto level
    // ground also counts: 6 5 4, centre 3, 3 3 3 passes through the second.
    const bool valley = (far1 >= mid1 && mid1 >= near1 && near1 >= c && c < near2 && near2 < mid2 && mid2 < far2) ||
                        (far1 > mid1 && mid1 > near1 && near1 > c && c <= near2 && near2 <= mid2 && mid2 <= far2) ||
                        (far1 >= mid1 && mid1 >= near1 && near1 > c && c < near2 && near2 <= mid2 && mid2 <= far2) ||
                        (far1 >= mid1 && mid1 > near1 && near1 >= c && c <= near2 && near2 < mid2 && mid2 <= far2);
    if (valley) ++count;
}

void DetectReliefEdges(const std::string& source, const std::string& target, int16_t sensitivity) {
    platform::HandleHold in, out;
    if (platform::OpenFile(source, platform::Access::ReadOnly, in.h) != 0) return;
    int64_t size = 0;
    TReliefHeader header{};
    if (platform::FileSize(in.h, size) != 0 || size <= kReliefHeaderSize || !platform::ReadWhole(in.h, &header, sizeof header))
        return;
    SanitizeReliefHeader(header);
    header.MinRaw = 0;
    header.MaxRaw = kEdgeCellRaw;
    header.ZStep = 0.001f;
    header.OriginZ = 0.0f;
    const int32_t rows = header.Rows;
    const int32_t columns = std::min<int32_t>(header.Columns, kReliefRowCells);
    if (platform::CreateFile(target, platform::Access::ReadWrite, out.h) != 0) {
        CalcErrorCode = kErrRewrite;
        return;
    }
    if (!platform::WriteWhole(out.h, &header, sizeof header)) {
        CalcErrorCode = kErrBlock;
        return;
    }
    const size_t rowBytes = static_cast<size_t>(columns) * sizeof(int16_t);
    std::vector<int16_t> window(static_cast<size_t>(kWindowRows) * std::max(columns, 1));
    std::vector<int16_t> output(static_cast<size_t>(std::max(columns, 1)), 0);
    const std::vector<int16_t> zeros(output.size(), 0);
    int32_t written = 0;
    bool failed = false;
    // After one failed write the later calls do nothing, so written counts just the rows that are
    // whole in the target.
    const auto writeRow = [&](const int16_t* cells) {
        if (failed) return;
        if (!platform::WriteWhole(out.h, cells, rowBytes)) {
            failed = true;
            CalcErrorCode = kErrBlock;
            return;
        }
        ++written;
    };
    // Rows live in the window by their number modulo seven.
    const auto slot = [&](int32_t row) { return window.data() + static_cast<size_t>(row % kWindowRows) * columns; };

    // Small reliefs share out their rows between the two borders: with 4 rows, top is 3 and bottom
    // later 1, so the target still gets exactly 4 rows.
    const int32_t top = std::min(kReach, rows);
    for (int32_t i = 0; i < top; ++i) writeRow(zeros.data());
    // One judged row needs seven source rows. Six are read ahead here and the loop adds the
    // seventh.
    bool reading = rows > 2 * kReach;
    for (int32_t i = 0; i < 2 * kReach && reading; ++i) reading = platform::ReadWhole(in.h, slot(i), rowBytes);
    ReliefProgressStart(std::max(rows, 1));
    // A relief of six rows or fewer has nothing to judge, so it counts as complete although no row
    // was read.
    bool complete = reading || rows <= 2 * kReach;
    for (int32_t i = 2 * kReach; reading && i < rows && !failed; ++i) {
        if (!platform::ReadWhole(in.h, slot(i), rowBytes)) {
            complete = false;
            break;
        }
        if (EscapePressed()) {
            complete = false;
            break;
        }
        // Row i has just been read and row i - 3 is judged. With 100 rows, i runs from 6 to 99 and
        // r from 3 to 96; the two zero borders make up the other six rows.
        const int32_t r = i - kReach;
        std::array<const int16_t*, kWindowRows> around{};
        // Puts the rows back into file order, top row first, wherever the modulo placed them in
        // the window.
        for (int32_t k = 0; k < kWindowRows; ++k) around[static_cast<size_t>(k)] = slot(r - kReach + k);
        std::fill(output.begin(), output.end(), int16_t{0});
        // In a relief narrower than seven columns this loop does not run and the rows stay zero.
        // The comparison is strict: sensitivity 0 asks for one valley line, 5 for six of the
        // twelve.
        for (int32_t c = kReach; c < columns - kReach; ++c)
            if (ValleyCount(around, c) > sensitivity) output[static_cast<size_t>(c)] = kEdgeCellRaw;
        writeRow(output.data());
        ReliefProgressStep(i);
    }
    const int32_t bottom = std::min(kReach, rows - top);
    // The closing border is written after an early stop too. A stop at i = 50 has 3 border rows
    // and judged rows 3 to 46 behind it, so the target ends with 50 rows.
    for (int32_t i = 0; i < bottom; ++i) writeRow(zeros.data());
    if (failed) return;
    // A scan that stopped early leaves a shorter target: its header names the rows it holds.
    if (!complete || written != rows) {
        header.Rows = static_cast<uint16_t>(written);
        if (platform::SeekFile(out.h, 0) != 0 || !platform::WriteWhole(out.h, &header, sizeof header)) CalcErrorCode = kErrBlock;
    }
}

}  // namespace zevo
