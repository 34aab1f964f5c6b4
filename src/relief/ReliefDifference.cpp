/*
 * Combines the working relief cell by cell with a background relief, or writes a moved copy of the
 * working relief as that background; one menu of four entries leads to both. Cells travel as raw
 * 16-bit rows and become mm only inside the cell loop, because the two files may differ in ZStep
 * and OriginZ. Row positions follow from the header size and two bytes per cell, so the headers
 * must agree before a row is read. Combining overwrites the working file, which is why the menu
 * path copies it to the work backup first and redraws afterwards.
 */
#include "relief/ReliefDifference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/WholeFileIo.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefRowRewrite.h"
#include "ui/ChoiceMenus.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"

namespace zevo {

namespace {

// ZStep and OriginZ may differ, since each cell is converted with its own file's scale. The
// origins must match exactly, without a tolerance.
bool SameGrid(const TReliefHeader& a, const TReliefHeader& b) {
    return a.Format == b.Format && a.HeightKind == b.HeightKind && a.Rows == b.Rows && a.Columns == b.Columns &&
           a.OriginX == b.OriginX && a.OriginY == b.OriginY;
}

// The position is the meaning: entries 1 to 3 are passed on as mode 0 to 2 and the fourth runs the
// shift, so reordering them changes what they do.
const char* const kDifferenceItems[] = {"RelArb0 - RelHgr", "RelArb0 + RelHgr", "2*RelArb0 - RelHgr",
                                        "RelHgr = RelArb0+2+2"};
constexpr int16_t kMsgDifferenceTitle = 5438;

}  // namespace

bool CombineWithBackgroundRelief(const std::string& background, int32_t mode) {
    platform::HandleHold work, back;
    if (platform::OpenFile(ReliefFileName, platform::Access::ReadWrite, work.h) != 0 ||
        platform::OpenFile(background, platform::Access::ReadOnly, back.h) != 0)
        return false;
    TReliefHeader a{}, b{};
    if (!platform::ReadWhole(work.h, &a, sizeof a) || !platform::ReadWhole(back.h, &b, sizeof b)) return false;
    ValidateReliefHeader(a);
    ValidateReliefHeader(b);
    if (!SameGrid(a, b)) return false;
    const int32_t columns = a.Columns;
    std::vector<int16_t> rowA(static_cast<size_t>(columns)), rowB(static_cast<size_t>(columns));
    const size_t bytes = static_cast<size_t>(columns) * 2;
    int16_t least = 0, greatest = 0;
    bool whole = true;
    InitProgressBar(a.Rows);
    for (int32_t r = 0; r < a.Rows; ++r) {
        // The offset is kept for the write, because reading moves the working file past the row.
        // With 100 columns, row 3 starts 600 bytes after the header. The background file is only
        // read in order and needs no seek.
        const int64_t at = kReliefHeaderSize + static_cast<int64_t>(r) * static_cast<int64_t>(bytes);
        if (!platform::ReadWhole(work.h, rowA.data(), bytes) || !platform::ReadWhole(back.h, rowB.data(), bytes)) {
            whole = false;
            break;
        }
        for (int32_t c = 0; c < columns; ++c) {
            int16_t& cell = rowA[static_cast<size_t>(c)];
            const int16_t other = rowB[static_cast<size_t>(c)];
            if (IsEmptyReliefCell(cell) || IsEmptyReliefCell(other)) {
                cell = kReliefEmptyCell;
                continue;
            }
            // Example for mode 0: raw 200 at ZStep 0.01 and OriginZ 5 is 7 mm, raw 100 at ZStep
            // 0.02 and OriginZ 1 is 3 mm. The difference of 4 mm is stored as (4 - 5) / 0.01 =
            // -100.
            const double h = cell * static_cast<double>(a.ZStep) + a.OriginZ;
            const double l = other * static_cast<double>(b.ZStep) + b.OriginZ;
            const double m = mode == 0 ? h - l : mode == 1 ? h + l : 2.0 * h - l;
            const double raw = std::nearbyint((m - a.OriginZ) / a.ZStep);
            // The clamp must come before the cast, as a double outside the range of int16_t has no
            // defined conversion.
            cell = static_cast<int16_t>(std::clamp(raw, static_cast<double>(kReliefEmptyLimit), 32767.0));
            least = std::min(least, cell);
            greatest = std::max(greatest, cell);
        }
        if (platform::SeekFile(work.h, at) != 0 || !platform::WriteWhole(work.h, rowA.data(), bytes)) {
            whole = false;
            break;
        }
        StepProgressBar(r + 1);
        // Escape is looked at after the row is written, so such a stop leaves each row either
        // wholly combined or untouched.
        if (EscapePressed()) {
            whole = false;
            break;
        }
    }
    ClearProgressBar();
    a.MinRaw = least;
    a.MaxRaw = greatest;
    if (platform::SeekFile(work.h, 0) != 0 || !platform::WriteWhole(work.h, &a, sizeof a)) return false;
    return whole;
}

void ShiftReliefFile(const std::string& source, const std::string& target, int32_t a, int32_t b) {
    if (a == 0 && b == 0) return;
    platform::HandleHold in, out;
    if (platform::OpenFile(source, platform::Access::ReadOnly, in.h) != 0) return;
    TReliefHeader h{};
    if (!platform::ReadWhole(in.h, &h, sizeof h)) return;
    ValidateReliefHeader(h);
    const int32_t rows = h.Rows, columns = h.Columns;
    // Tested before the target is created, so a refused shift leaves an existing target as it was.
    if (std::abs(b) >= rows || std::abs(a) >= columns) return;
    if (platform::CreateFile(target, platform::Access::ReadWrite, out.h) != 0) return;
    // The origins and the size go over from the source, so the copy lies on the same grid and
    // passes SameGrid against it; only the cells move.
    if (!platform::WriteWhole(out.h, &h, sizeof h)) return;
    const size_t bytes = static_cast<size_t>(columns) * 2;
    std::vector<int16_t> row(static_cast<size_t>(columns)), shifted(static_cast<size_t>(columns));
    const std::vector<int16_t> zero(static_cast<size_t>(columns), 0);
    // With b = 2 and 10 rows, source rows 2 to 9 become target rows 0 to 7 and two zero rows
    // follow. With b = -2 the zero rows come first and the last two source rows are not read. The
    // zero loop for the other sign has a negative bound and does not run.
    if (b > 0) {
        if (platform::SeekFile(in.h, kReliefHeaderSize + static_cast<int64_t>(b) * static_cast<int64_t>(bytes)) != 0)
            return;
    }
    for (int32_t i = 0; i < -b; ++i)
        if (!platform::WriteWhole(out.h, zero.data(), bytes)) return;
    const int32_t moved = rows - std::abs(b);
    for (int32_t r = 0; r < moved; ++r) {
        if (!platform::ReadWhole(in.h, row.data(), bytes)) return;
        std::fill(shifted.begin(), shifted.end(), int16_t{0});
        for (int32_t c = 0; c < columns; ++c) {
            // With a = 2, column 5 takes source column 3, while columns 0 and 1 have no source and
            // stay 0.
            const int32_t from = c - a;
            if (from >= 0 && from < columns) shifted[static_cast<size_t>(c)] = row[static_cast<size_t>(from)];
        }
        if (!platform::WriteWhole(out.h, shifted.data(), bytes)) return;
    }
    for (int32_t i = 0; i < b; ++i)
        if (!platform::WriteWhole(out.h, zero.data(), bytes)) return;
}

void RunReliefDifference() {
    if (!CurrentReliefPresent()) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgDifferenceTitle, -39);
    for (size_t i = 0; i < std::size(kDifferenceItems); ++i) menu.Items[i] = kDifferenceItems[i];
    RunChoiceMenu(menu);
    if (menu.Choice >= 1 && menu.Choice <= 3) {
        if (!ReliefFilePresent(kBackgroundReliefFile)) {
            ShowErrorMessage(kMsgNoReliefFile);
            return;
        }
        // The copy has to come first, because the combination overwrites the working relief in
        // place.
        CopyWholeFile(ReliefFileName, kReliefWorkBackupFile);
        CombineWithBackgroundRelief(kBackgroundReliefFile, menu.Choice - 1);
        RedrawView("", kReliefRedrawMode);
    } else if (menu.Choice == 4) {
        // The working relief is only read here, so this entry needs neither backup nor redraw.
        ShiftReliefFile(ReliefFileName, kBackgroundReliefFile, 2, 2);
    }
}

}  // namespace zevo
