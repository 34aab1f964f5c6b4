/*
 * Handles whole-file steps on the relief working file: going back to the backup, filling the rows
 * of a new file and laying out a flat relief over a box. The undo renames the backup over the
 * working file and then redraws, so the view shows the restored data. The box routine works out
 * cell size, Z step and header, and hands the header to WriteFlatRelief.
 */
#include "relief/ReliefCommands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/ReliefBackup.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "relief/NewRelief.h"
#include "toolpath/ToolpathServices.h"
#include "ui/RedrawModes.h"

namespace zevo {

namespace {

constexpr int32_t kProgressRows = 10000;
// Most rows a 16-bit header can name.
constexpr int32_t kMaxRows = 65535;
// The cells FillReliefFileRows writes at a time.
constexpr int32_t kFillWriteCells = int32_t{1} << 19;

}  // namespace

void UndoReliefStep() {
    if (!ReliefFilePresent(kReliefWorkBackupFile)) {
        ShowErrorMessage(kNoRedoBackupMessage);
        return;
    }
    if (!AskYesNoMessage(kMsgUndoReliefQuestion)) return;
    RenameFileReplace(kReliefWorkBackupFile, ReliefFileName);
    RedrawView("", kReliefRedrawMode);
    UpdateTitleLine(kReliefTitleVersion);
}

void FillReliefFileRows(const TReliefHeader& header, uint8_t channel, int16_t value) {
    const bool progress = header.Rows > kProgressRows;
    if (progress) ReliefProgressStart(header.Rows);
    // Channels count from 1 while the tables count from 0. The test for zero columns also protects
    // the division below.
    if (channel < 1 || channel > 8 || ChannelKinds[channel - 1] == 0 || header.Columns == 0) return;
    // Whole rows of about 1 MiB per write: the file cache then holds the file in large
    // pieces, which every later pass over the relief reads and writes faster.
    const int32_t rowsPerWrite = std::clamp<int32_t>(kFillWriteCells / header.Columns, 1, std::max<int32_t>(header.Rows, 1));
    const std::vector<int16_t> rows(static_cast<size_t>(rowsPerWrite) * header.Columns, value);
    for (int32_t r = 0; r < header.Rows;) {
        const int32_t count = std::min(rowsPerWrite, header.Rows - r) * header.Columns;
        int32_t written = 0;
        BlockWriteLong(ChannelFiles[channel - 1], rows.data(), count, written);
        if (written < count) break;
        r += count / header.Columns;
        if (progress) ReliefProgressStep(r);
    }
}

void CreateReliefForBox(const TExtentsPair& box, float resolution) {
    const float dx = box.Max.X - box.Min.X;
    const float dy = box.Max.Y - box.Min.Y;
    const float dz = box.Max.Z - box.Min.Z;
    const float viewWidth = static_cast<float>(std::max(GraphicArea.X2 - GraphicArea.X1, 1));
    const float viewHeight = static_cast<float>(std::max(GraphicArea.Y2 - GraphicArea.Y1, 1));
    // Written as negated comparisons so that NaN is rejected too.
    if (!(dx > 0.0f) || !(dy > 0.0f) || !(resolution > 0.0f) || !std::isfinite(dx) || !std::isfinite(dy)) return;
    float cellX = dx / viewWidth * resolution;
    float cellY = dy / viewHeight * resolution;
    // Adjusts the cell so that a whole number fits the side: dx = 10, a view 800 wide and
    // resolution 3 give 0.0375, then 10 / 0.0375 rounds to 267 cells of about 0.03745.
    cellX = dx / std::max(1.0f, std::nearbyint(dx / cellX));
    cellY = dy / std::max(1.0f, std::nearbyint(dy / cellY));
    float cell = std::max(cellX, cellY);
    // A cell so small that the relief would pass the 16-bit counts is widened to fit.
    cell = std::max({cell, dx / static_cast<float>(kReliefMaxColumns - 1), dy / static_cast<float>(kMaxRows - 1)});
    const float zStep = PickZStep(2.0f * dz);
    const double maxRaw = std::trunc(static_cast<double>(dz) / zStep);
    TReliefHeader header{};
    // Four steps of a cell need five columns, hence the + 1 on both counts.
    BuildReliefHeader(header, static_cast<int32_t>(dy / cell) + 1, static_cast<int32_t>(dx / cell) + 1, 0,
                      static_cast<int16_t>(std::clamp(maxRaw, 0.0, 32767.0)), cell, cell, zStep, box.Min.X,
                      box.Min.Y, 0.0f, "DEFREL");
    WriteFlatRelief(header, 0);
}

}  // namespace zevo
