/*
 * Mirrors, turns and tilts reliefs, as float or 16-bit cells, in memory or straight from file to
 * file. The menu saves the undo state and starts a mirror or a rotation; both rename the relief to
 * its backup name, build the result under the old name and copy the backup back when that fails.
 * ReliefStatus is the shared error flag: the file functions clear it on entry, and callers read it
 * afterwards to decide on that copy. The tilts work on a separate source and target in memory,
 * spreading each raised cell over the cells it leans across.
 */
#include "relief/ReliefTransforms.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/ReliefBackup.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "relief/NewRelief.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefMargins.h"
#include "relief/ReliefRowRewrite.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ChoiceMenus.h"
#include "ui/HelpViewer.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"

namespace zevo {

namespace {

// The header size in 2-byte records: the files below are opened with that record size, so that
// counts and seek positions are in cells.
constexpr int32_t kHeaderRecords16 = kReliefHeaderSize / 2;
constexpr int16_t kItemLength = 30;
// Menu choices count from 1. The choices 1 to 4 are at the same time the mirror kinds, so these
// have to follow them.
constexpr int kRotatePlus = 5, kRotateMinus = 6, kMenuHelp = 7;

int32_t RoundToInt(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The raw value of the 16-bit height mirror.
int16_t MirrorRaw(int16_t v, int32_t minRaw, int32_t maxRaw) {
    if (IsEmptyReliefCell(v)) return kReliefEmptyCell;
    // min + max - v maps the range onto itself: with 100 .. 500 a cell of 150 becomes 450. A range
    // wider than 32767 is negated instead, so -20000 .. 20000 takes 15000 to -15000. The clamp
    // then limits the result, for example -32767 to -32766.
    const int32_t r = maxRaw - minRaw <= 32767 ? maxRaw + minRaw - v : -v;
    return static_cast<int16_t>(std::clamp(r, -32766, 32767));
}

void MirrorHeights(TMemoryRelief& relief) {
    const TReliefHeader& h = relief.Header;
    if (relief.IsFloat()) {
        // The range comes from the header, not from the cells, so it has to be current before the
        // mirror. With 1 .. 5 a height of 2 becomes 4; empty cells keep their marker value.
        const float sum = GetReliefMinMm(h) + GetReliefMaxMm(h);
        for (float& v : relief.Heights)
            if (v > kFloatReliefEmpty) v = sum - v;
        return;
    }
    for (int16_t& v : relief.Raw) v = MirrorRaw(v, h.MinRaw, h.MaxRaw);
}

}  // namespace

// Measures the filled cells alone, since the marker value of empty ones would otherwise become the
// minimum or maximum.
void UpdateFilledReliefRange(TMemoryRelief& relief) {
    TReliefHeader& h = relief.Header;
    if (relief.IsFloat()) {
        float lo = 1e30f, hi = -1e30f;
        for (const float v : relief.Heights)
            if (v > kFloatReliefEmpty) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        // lo still above hi means that no filled cell was found; the header then keeps its old
        // range.
        if (lo > hi) return;
        h.MinHeight = lo;
        h.MaxHeight = hi;
        return;
    }
    int32_t lo = 32767, hi = -32767;
    for (const int16_t v : relief.Raw)
        if (!IsEmptyReliefCell(v)) {
            lo = std::min<int32_t>(lo, v);
            hi = std::max<int32_t>(hi, v);
        }
    if (lo > hi) return;
    h.MinRaw = static_cast<int16_t>(lo);
    h.MaxRaw = static_cast<int16_t>(hi);
    // For 16-bit cells the float limits are derived from the raw ones, so the two pairs agree.
    h.MinHeight = static_cast<float>(lo) * h.ZStep;
    h.MaxHeight = static_cast<float>(hi) * h.ZStep;
}

// ---- Mirrors -------------------------------------------------------------------------------------

void TransformReliefRaster(TMemoryRelief& relief, int kind) {
    switch (kind) {
        case 1: MirrorReliefColumns(relief); break;
        case 2: MirrorReliefRows(relief); break;
        case 3: MirrorHeights(relief); break;
        case 4:
            // The order of the two steps does not matter: one changes values by the header range,
            // the other just moves them.
            MirrorHeights(relief);
            MirrorReliefColumns(relief);
            break;
        default: return;
    }
    // Has to come after the mirror, which still needs the old range.
    UpdateFilledReliefRange(relief);
}

void TransformReliefFile(const std::string& source, const std::string& target, int kind) {
    ReliefStatus = 0;
    TMemoryRelief relief;
    LoadRelief(source, relief);
    // Nothing is saved after a failed load; the caller finds the reason in ReliefStatus.
    if (ReliefStatus != 0 || !relief.HasRows()) return;
    TransformReliefRaster(relief, kind);
    SaveRelief(relief, target, false);
}

// Holds one row at a time, so the relief never has to fit in memory. The header is copied with its
// old range, which the caller has to refresh with UpdateReliefRawRange.
bool TransformReliefStream(const std::string& source, const std::string& target, int kind) {
    ReliefStatus = 0;
    TFileVar in, out;
    AssignFile(in, source);
    ResetWithStatus(in, 2, 0);
    if (ReliefStatus != 0) return false;  // the source is missing: nothing more to say
    TReliefHeader h{};
    int32_t read = 0, written = 0;
    BlockReadWithStatus(in, &h, kHeaderRecords16, read);
    // Failures are gathered in this flag instead of returning at once, so that the files are
    // closed on the way out and the message appears in one place.
    bool failed = read < kHeaderRecords16;
    if (!failed) {
        ValidateReliefHeader(h);
        AssignFile(out, target);
        RewriteWithStatus(out, 2);
        failed = ReliefStatus != 0;
    }
    if (!failed) {
        BlockWriteWithStatus(out, &h, kHeaderRecords16, written);
        failed = written < kHeaderRecords16;
        const int32_t columns = h.Columns;
        std::vector<int16_t> row(static_cast<size_t>(std::max(columns, 1)));
        ReliefProgressStart(std::max(h.Rows - 1, 1));
        for (int32_t i = 0; i < h.Rows && !failed && columns > 0; ++i) {
            // Reads the rows from the last to the first while writing forwards: with 100 rows of
            // 50 cells the first seek goes 99 * 50 = 4950 cells past the header.
            if (kind == 2) SeekFile(in, kHeaderRecords16 + static_cast<int64_t>(h.Rows - 1 - i) * columns);
            BlockReadWithStatus(in, row.data(), columns, read);
            if (read < columns) continue;
            if (kind == 3 || kind == 4)
                for (int16_t& v : row) v = MirrorRaw(v, h.MinRaw, h.MaxRaw);
            if (kind == 1 || kind == 4) std::reverse(row.begin(), row.begin() + columns);
            BlockWriteWithStatus(out, row.data(), columns, written);
            failed = written < columns;
            ReliefProgressStep(i);
        }
        // Reached only when the target was opened; a failed rewrite skips this block, and the
        // source alone is closed.
        CloseWithStatus(out);
    }
    CloseWithStatus(in);
    if (failed) {
        ShowErrorMessage(kMsgTransformWriteFailed);
        CalcErrorCode = kStreamTransformError;
        return false;
    }
    return true;
}

void RunReliefTransform(const std::string& name, int kind) {
    const bool working = name == GetCurrentReliefName() || (FloatReliefMode != 0 && name == GetFloatReliefPath());
    // The 16-bit working file has its own backup name; another relief, the float one included,
    // gets a name derived from its own.
    const std::string bak =
        working && name == GetCurrentReliefName() ? GetCurrentReliefBakName() : MakeBackupName(name);
    // An old backup has to go first, or its name would be taken when the relief is renamed.
    DeleteFileIfExists(bak);
    RenameFileTo(name, bak);
    // From here on the data lie under the backup name, so the cell type is tested there. Float
    // reliefs and the plain column and row mirrors go through memory; the 16-bit height mirrors
    // are streamed.
    if (IsFloatReliefFile(bak) || kind == 1 || kind == 2) {
        TransformReliefFile(bak, name, kind);
        // A copy, not a rename back, so the backup remains as well.
        if (ReliefStatus != 0) CopyWholeFile(bak, name);
    } else if (TransformReliefStream(bak, name, kind)) {
        // Needed above all when the heights were negated, since the range in the copied header is
        // then wrong.
        UpdateReliefRawRange(name);
    } else {
        // A failed rewrite leaves the relief as it was before the command.
        CopyWholeFile(bak, name);
    }
    if (working) RedrawView("", kReliefRedrawMode);
}

// ---- Rotation ------------------------------------------------------------------------------------

void RotateReliefRaster(TMemoryRelief& relief, bool positive) {
    const TReliefHeader old = relief.Header;
    const int32_t r0 = old.Rows, c0 = old.Columns;
    TMemoryRelief turned;
    turned.Header = old;
    // A quarter turn exchanges the axes, so the cell sizes change places along with the counts.
    turned.Header.Rows = old.Columns;
    turned.Header.Columns = old.Rows;
    turned.Header.CellSizeX = old.CellSizeY;
    turned.Header.CellSizeY = old.CellSizeX;
    if (!relief.HasRows() || !AllocReliefRows(turned)) {
        relief.Header = turned.Header;
        return;
    }
    const int32_t rows = c0, columns = r0;
    ReliefProgressStart(std::max(rows, 1));
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j) {
            // The positive turn is counterclockwise with row 0 at the top: in 2 rows of 3 columns
            // the new cell (0, 0) comes from row 0, column 2, and the new (2, 1) from row 1,
            // column 0. The other turn takes the new (0, 0) from row 1, column 0, and undoes the
            // first.
            const int32_t oldRow = positive ? j : r0 - 1 - j;
            const int32_t oldColumn = positive ? c0 - 1 - i : i;
            if (relief.IsFloat())
                turned.FloatRow(i)[j] = relief.FloatRow(oldRow)[oldColumn];
            else
                turned.RawRow(i)[j] = relief.RawRow(oldRow)[oldColumn];
        }
        ReliefProgressStep(i);
    }
    // Replaces header and cells together, so the swapped dimensions never meet the old cell order.
    relief = std::move(turned);
}

void RotateReliefFile(const std::string& source, const std::string& target, bool positive) {
    ReliefStatus = 0;
    TMemoryRelief relief;
    LoadRelief(source, relief);
    if (ReliefStatus != 0 || !relief.HasRows()) return;
    RotateReliefRaster(relief, positive);
    SaveRelief(relief, target, false);
}

// Same order as for a mirror: free the backup name, rename, build the result from the backup, and
// restore by copying if ReliefStatus reports an error.
void RotateCurrentRelief(bool positive) {
    const bool isFloat = FloatReliefMode != 0;
    const std::string work = isFloat ? GetFloatReliefPath() : GetCurrentReliefName();
    const std::string bak = isFloat ? MakeBackupName(work) : GetCurrentReliefBakName();
    DeleteFileIfExists(bak);
    RenameFileTo(work, bak);
    RotateReliefFile(bak, work, positive);
    if (ReliefStatus != 0) CopyWholeFile(bak, work);
    RedrawView("", kReliefRedrawMode);
}

// ---- Tilt ----------------------------------------------------------------------------------------

namespace {

float LimitAngle(float a) { return std::clamp(a, -kTiltAngleLimit, kTiltAngleLimit); }

// The spread of one cell of height n (above the base) over the cells it moves across:
// raise(k, value) for each cell offset k reached, ending with value n at round(t).
template <typename Raise>
void SpreadCell(double t, double n, int32_t j, int32_t count, Raise raise) {
    // t is the signed shift in cells. With t = 2, n = 10 and j = 4 the cells 4 and 5 get about 2.5
    // and 7.5, the slope at their middles, and cell 6 gets the full 10. A t of 0 takes the other
    // branch, where the loop does not run, so nothing is divided by it.
    if (t > 0) {
        int32_t k = 0;
        for (; k + 0.49995 < t && j + k < count; ++k) raise(j + k, (k + 0.50005) * n / t);
        // The slope has left the relief before reaching its top, so there is no end cell to raise.
        if (j + k >= count) return;
    } else {
        int32_t k = 0;
        for (; k - 0.49995 > t && j + k >= 0; --k) raise(j + k, (k - 0.50005) * n / t);
        if (j + k < 0) return;
    }
    const int32_t end = j + RoundToInt(t);
    if (end >= 0 && end < count) raise(end, n);
}

}  // namespace

void TiltReliefRows(TMemoryRelief& source, TMemoryRelief& target, bool rotate, bool showProgress, float angle) {
    const float m = GetReliefMinMm(source.Header);
    // With rotate false the heights keep their size and are merely shifted sideways; with rotate
    // true they, and the range in the target header, also shrink by the cosine.
    double c = 1.0, b = m;
    if (rotate) {
        c = std::cos(angle);
        SetReliefMaxMm(target.Header, static_cast<float>(GetReliefMaxMm(source.Header) * c));
        SetReliefMinMm(target.Header, static_cast<float>(m * c));
        b = m * c;
    }
    const int32_t columns = source.Header.Columns;
    // Shift in cells per unit of height: a sine of 0.5 and a cell size of 0.1 give 5, so a point 2
    // above the base moves 10 cells.
    const double s = std::sin(angle) / source.Header.CellSizeX;
    std::vector<float> in(static_cast<size_t>(columns)), out(static_cast<size_t>(columns));
    if (showProgress) ReliefProgressStart(std::max<int32_t>(source.Header.Rows, 1));
    for (int32_t r = 0; r < source.Header.Rows; ++r) {
        GetReliefRowMm(source, r, in.data());
        std::fill(out.begin(), out.end(), 0.0f);
        for (int32_t j = 0; j < columns; ++j) {
            const double d = static_cast<double>(in[static_cast<size_t>(j)]) - m;
            // Cells at the base do not move and need no spreading; written this way, the test also
            // drops a NaN.
            if (!(d > 0)) continue;
            SpreadCell(s * d, c * d, j, columns, [&](int32_t k, double v) {
                float& o = out[static_cast<size_t>(k)];
                // Where several slopes cover one cell the highest wins, so the order of the cells
                // does not matter.
                o = std::max(o, static_cast<float>(v));
            });
        }
        // The row was built above a base of 0; adding b puts it back, and cells that nothing
        // reached get the base itself.
        if (b != 0)
            for (float& o : out) o = static_cast<float>(o + b);
        PutReliefRowMm(target, r, out.data());
        if (showProgress) ReliefProgressStep(r);
    }
}

// Raises cells directly in the target instead of replacing whole lines, so the target has to hold
// the base or lower values beforehand. It must also not be the source, or cells already raised
// would be spread again.
void TiltReliefColumns(TMemoryRelief& source, TMemoryRelief& target, bool rotate, bool showProgress, float angle) {
    const float m = GetReliefMinMm(source.Header);
    double c = 1.0, b = m;
    if (rotate) {
        c = std::cos(angle);
        SetReliefMaxMm(target.Header, static_cast<float>(GetReliefMaxMm(source.Header) * c));
        SetReliefMinMm(target.Header, static_cast<float>(m * c));
        b = m * c;
    }
    const int32_t rows = source.Header.Rows, columns = source.Header.Columns;
    // The minus moves raised cells towards row 0 for a positive angle.
    const double s = -std::sin(angle) / source.Header.CellSizeY;
    if (showProgress) ReliefProgressStart(std::max(columns, 1));
    for (int32_t j = 0; j < columns; ++j) {
        for (int32_t r = 0; r < rows; ++r) {
            const double d = static_cast<double>(GetReliefCellMm(source, j, r)) - m;
            // The cell functions take the column first, RawRow the row first. Empty 16-bit cells
            // are tested by their marker, not by their height.
            if (!(d > 0) || (!source.IsFloat() && IsEmptyReliefCell(source.RawRow(r)[j]))) continue;
            SpreadCell(s * d, c * d, r, rows, [&](int32_t k, double v) {
                const float value = static_cast<float>(b + v);
                if (GetReliefCellMm(target, j, k) < value) SetReliefCellMm(target, j, k, value);
            });
        }
        if (showProgress) ReliefProgressStep(j);
    }
}

void TiltReliefRaster(TMemoryRelief& source, TMemoryRelief& target, bool rotate, float angleY, float angleX,
                      bool showProgress) {
    // The limit is applied before the tests for 0, which choose the passes to run.
    angleY = LimitAngle(angleY);
    angleX = LimitAngle(angleX);
    if (angleY != 0 && angleX != 0) {
        // Two angles need an intermediate relief: the row pass writes it, and the column pass then
        // reads heights and base from it. If it cannot be allocated the target stays as it was.
        TMemoryRelief temporary;
        temporary.Header = source.Header;
        if (!AllocReliefRows(temporary)) return;
        FillReliefRows(temporary, source.IsFloat() ? source.Header.MinHeight : source.Header.MinRaw);
        TiltReliefRows(source, temporary, rotate, showProgress, angleY);
        TiltReliefColumns(temporary, target, rotate, showProgress, angleX);
        return;
    }
    if (angleY != 0) {
        TiltReliefRows(source, target, rotate, showProgress, angleY);
        return;
    }
    if (angleX != 0) {
        TiltReliefColumns(source, target, rotate, showProgress, angleX);
        return;
    }
    // Without an angle just the cells are copied; the target keeps its own header.
    if (source.IsFloat())
        target.Heights = source.Heights;
    else
        target.Raw = source.Raw;
}

// ---- Range and reversed copy ----------------------------------------------------------------------

void UpdateReliefRawRange(const std::string& name) {
    ReliefStatus = 0;
    TFileVar f;
    AssignFile(f, name);
    ResetWithStatus(f, 2, 2);
    if (ReliefStatus != 0) return;
    // A file no longer than its header has no cells to measure.
    if (FileSizeOf(f) <= kHeaderRecords16) {
        CloseWithStatus(f);
        return;
    }
    TReliefHeader h{};
    int32_t read = 0;
    BlockReadWithStatus(f, &h, kHeaderRecords16, read);
    ValidateReliefHeader(h);
    const int32_t columns = h.Columns;
    std::vector<int16_t> row(static_cast<size_t>(std::max(columns, 1)));
    int32_t lo = 32767, hi = -32767;
    for (int32_t r = 0; r < h.Rows && columns > 0; ++r) {
        BlockReadWithStatus(f, row.data(), columns, read);
        // A short file ends the scan, and the range of the rows read so far is still written.
        if (read < columns) break;
        for (const int16_t v : row)
            if (!IsEmptyReliefCell(v)) {
                lo = std::min<int32_t>(lo, v);
                hi = std::max<int32_t>(hi, v);
            }
    }
    if (lo <= hi) {
        h.MinRaw = static_cast<int16_t>(lo);
        h.MaxRaw = static_cast<int16_t>(hi);
        // Reading has moved the position past the cells, so without this seek the header would not
        // land at the start.
        SeekFile(f, 0);
        int32_t written = 0;
        BlockWriteWithStatus(f, &h, kHeaderRecords16, written);
    }
    CloseWithStatus(f);
}

void CopyReliefReversed(const std::string& source, const std::string& target) {
    ReliefStatus = 0;
    TMemoryRelief relief;
    LoadReliefRaw(source, relief);
    if (ReliefStatus != 0 || !relief.HasRows()) return;
    SaveReliefRaw(relief, target, true);
}

// ---- Menu ----------------------------------------------------------------------------------------

void RunReliefMirrorRotateMenu() {
    const std::string name = FloatReliefMode != 0 ? GetFloatReliefPath() : GetCurrentReliefName();
    if (!ReliefFilePresent(name)) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgMirrorRotateTitle, -kItemLength);
    // The order has to match the kinds of TransformReliefRaster, because the choice is passed on
    // as the kind.
    const int16_t captions[4] = {kMsgMirrorColumns, kMsgMirrorRows, kMsgMirrorHeight, kMsgMirrorHeightColumns};
    const char* pictures[4] = {"RelSpiegelX", "RelSpiegelY", "SpiegelnZ", "SpiegelnZX"};
    for (int i = 0; i < 4; ++i) {
        menu.Items[i] = GetMessageText(captions[i], -kItemLength);
        menu.ItemPictures[i] = pictures[i];
    }
    const std::string rotate = GetMessageText(kMsgRotate, -kItemLength);
    menu.Items[kRotatePlus - 1] = rotate + " +90\xF8";
    menu.ItemPictures[kRotatePlus - 1] = "drehep90";
    menu.Items[kRotateMinus - 1] = rotate + " -90\xF8";
    menu.ItemPictures[kRotateMinus - 1] = "drehem90";
    menu.Items[kMenuHelp - 1] = GetMessageText(kMsgMirrorRotateHelp, -kItemLength);
    menu.ItemPictures[kMenuHelp - 1] = "HILFE_W";
    RunChoiceMenuEx(menu, 24, kMenuNormal, 2, 0);
    const int choice = menu.Choice;
    if (choice >= 1 && choice <= 4) {
        // The undo copy has to be made before the command renames and rewrites the file. A choice
        // outside the menu items changes nothing.
        SaveReliefUndo();
        RunReliefTransform(name, choice);
    } else if (choice == kRotatePlus || choice == kRotateMinus) {
        SaveReliefUndo();
        RotateCurrentRelief(choice == kRotatePlus);
    } else if (choice == kMenuHelp) {
        HideSoftwareCursor();
        SetArrowCursorShape();
        ShowHelp(kReliefMirrorRotateCommand);
    }
}

}  // namespace zevo
