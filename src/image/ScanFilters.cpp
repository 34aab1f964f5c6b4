/*
 * Filters a one-bit raster by 64 pixels at a time and clears, sets or inverts polygons in it. A
 * filter reads "Scan0.TMP" row by row into WordRow buffers and writes its result to "Scan1.TMP",
 * which FilterFiles puts in the place of the input after a complete run, so a failed run leaves
 * the raster as it was. RunRowFilter keeps the sliding window of rows for shrinking, growing,
 * outlining and thinning, while smoothing and doubling walk the files themselves. Polygon changes
 * go straight into "Scan0.TMP", one row after the other. The filter commands check for a raster,
 * let the user confirm or choose, run the filter and then call ZoomToScan.
 */
#include "image/ScanFilters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/Messages.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "image/ScanEditing.h"
#include "image/ScanRaster.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/ProgressBar.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

using Word = uint64_t;
constexpr int kWordBits = 64;

std::string ScanPath() { return WorkFilePath(kScanFile); }
std::string WorkPath() { return WorkFilePath(kScanWorkFile); }

// A negative width counts as 0, and callers take a result of 0 as no raster to work on.
int32_t RowBytes() { return std::max(ScanWidth, 0) / 8; }

// ---- Rows as words ---------------------------------------------------------------------------

// One raster row as big-endian words, the leftmost pixel in the top bit of word 1; words
// 0 and n + 1 are paper, so that the neighbours of the first and last words need no test.
class WordRow {
public:
    // Rounds up to whole words and adds the two border words: 10 bytes give 2 data words and 4
    // words in all.
    explicit WordRow(int32_t bytes = 0)
        : bytes_(bytes), words_(static_cast<size_t>((bytes + 7) / 8 + 2), 0) {}

    // The data words, without the two border words; they have the indices 1 .. Words().
    int32_t Words() const { return static_cast<int32_t>(words_.size()) - 2; }
    Word operator[](int32_t i) const { return words_[static_cast<size_t>(i)]; }
    // Writers keep to the indices 1 .. Words(). A bit written into word 0 or Words() + 1 would act
    // as ink beside the raster in every later neighbour test.
    Word& operator[](int32_t i) { return words_[static_cast<size_t>(i)]; }

    void Clear() { std::fill(words_.begin(), words_.end(), 0); }
    // Expects a full row of bytes_ bytes. When the row does not end on a word, the low bits of the
    // last word are filled with paper: of 10 bytes the last 2 take the top 16 bits of word 2. The
    // border words are not touched.
    void Load(const uint8_t* bytes) {
        for (int32_t i = 0; i < Words(); ++i) {
            const int32_t n = std::min(8, bytes_ - 8 * i);
            Word w = 0;
            for (int32_t k = 0; k < 8; ++k) w = (w << 8) | (k < n ? bytes[8 * i + k] : 0u);
            words_[static_cast<size_t>(i + 1)] = w;
        }
    }
    // The reverse of Load: it writes exactly bytes_ bytes and drops the filling bits of the last
    // word.
    void Store(uint8_t* bytes) const {
        for (int32_t i = 0; i < Words(); ++i) {
            const int32_t n = std::min(8, bytes_ - 8 * i);
            const Word w = words_[static_cast<size_t>(i + 1)];
            for (int32_t k = 0; k < n; ++k) bytes[8 * i + k] = static_cast<uint8_t>(w >> (56 - 8 * k));
        }
    }

private:
    int32_t bytes_;
    std::vector<Word> words_;
};

// The pixels d columns to the left (d > 0) or right (d < 0) of the 64 pixels of word i,
// aligned with them.
inline Word Left(const WordRow& r, int32_t i, int d) { return (r[i] >> d) | (r[i - 1] << (kWordBits - d)); }
// Like Left it needs d in 1 .. 63, since a shift by the full 64 bits is undefined, and i in 1 ..
// Words(), since it reads the word next to i.
inline Word Right(const WordRow& r, int32_t i, int d) { return (r[i] << d) | (r[i + 1] >> (kWordBits - d)); }

// The pixels of columns first .. last of a row of `bytes` bytes.
WordRow ColumnMask(int32_t bytes, int32_t first, int32_t last) {
    // Columns count from 0 at the left, and both first and last belong to the mask. Column 70
    // falls into word 2 as b = 6, which is bit 57 of the word.
    WordRow mask(bytes);
    for (int32_t i = 1; i <= mask.Words(); ++i) {
        Word w = 0;
        for (int32_t b = 0; b < kWordBits; ++b) {
            const int32_t column = (i - 1) * kWordBits + b;
            if (column >= first && column <= last) w |= Word{1} << (kWordBits - 1 - b);
        }
        mask[i] = w;
    }
    return mask;
}
// The pixels a 3 x 3 filter decides: columns 1 .. W - 2.
WordRow InteriorMask(int32_t bytes) { return ColumnMask(bytes, 1, 8 * bytes - 2); }

// Exactly the pixels named by pattern (4 left, 2 centre, 1 right) of the triple are ink.
inline Word Triple(Word left, Word centre, Word right, int pattern) {
    // Each of the 64 bits is an answer for its own pixel. Pattern 5 gives a 1 where left and right
    // are ink and the centre is paper. The eight patterns exclude each other, so one of them holds
    // for each pixel.
    return ((pattern & 4) != 0 ? left : ~left) & ((pattern & 2) != 0 ? centre : ~centre) &
           ((pattern & 1) != 0 ? right : ~right);
}

// ---- The file frame ---------------------------------------------------------------------------

// "Scan0.TMP" read row by row and "Scan1.TMP" written; Finish lets the output replace the
// input when every row was written.
class FilterFiles {
public:
    // Without an open input the output is not created, and ok_ stays false. Callers ask Ok()
    // before they read a row.
    FilterFiles() : bytes_(RowBytes()), buffer_(static_cast<size_t>(bytes_)) {
        AssignFileChecked(in_, ScanPath());
        ResetFileChecked(in_, 1, 0);
        if (!in_.IsOpen()) return;
        size_ = FileSizeOf(in_);
        AssignFileChecked(out_, WorkPath());
        RewriteFileChecked(out_, 1);
        ok_ = out_.IsOpen() && bytes_ > 0;
    }
    // Covers the ways out that do not pass through Finish; after Finish both files are closed and
    // nothing is left to do here.
    ~FilterFiles() {
        if (in_.IsOpen()) CloseFileChecked(in_);
        if (out_.IsOpen()) CloseFileChecked(out_);
    }
    // The object owns two open files, which a copy would close a second time.
    FilterFiles(const FilterFiles&) = delete;
    FilterFiles& operator=(const FilterFiles&) = delete;

    bool Ok() const { return ok_; }
    int32_t Bytes() const { return bytes_; }
    int64_t Size() const { return size_; }

    // The next whole row into row; false at the end (a short read ends the input).
    bool Read(WordRow& row) {
        uint32_t done = 0;
        BlockRead(in_, buffer_.data(), static_cast<uint32_t>(bytes_), done);
        if (CheckIOResult() != 0 || done != static_cast<uint32_t>(bytes_)) return false;
        row.Load(buffer_.data());
        return true;
    }
    // Shares buffer_ with Read. That works because Read has already unpacked its bytes into a
    // WordRow, so nothing still needed is overwritten.
    void Write(const WordRow& row) {
        row.Store(buffer_.data());
        WriteBytes(buffer_.data(), bytes_);
    }
    // The first short write clears ok_. Later writes then do nothing, and Finish throws the
    // incomplete output away.
    void WriteBytes(const uint8_t* bytes, int32_t count) {
        if (!ok_) return;
        int32_t done = 0;
        BlockWriteLong(out_, bytes, count, done);
        if (done != count) ok_ = false;
    }
    void WritePaper() {
        std::fill(buffer_.begin(), buffer_.end(), 0);
        WriteBytes(buffer_.data(), bytes_);
    }
    // Closes both files; the output replaces "Scan0.TMP" when it was written whole,
    // otherwise it is deleted and "Scan0.TMP" stays.
    bool Finish() {
        // Both files are closed before the rename or the deletion touches them by name.
        if (in_.IsOpen()) CloseFileChecked(in_);
        if (out_.IsOpen()) CloseFileChecked(out_);
        // CalcErrorCode also catches errors that ok_ does not see, such as one while closing. The
        // filters set it to 0 before they open the files; an error left from an earlier command
        // would otherwise discard a good result.
        if (ok_ && CalcErrorCode == 0) {
            RenameFileTo(WorkPath(), ScanPath());
        } else {
            DeleteFileIfExists(WorkPath());
            ok_ = false;
        }
        return ok_;
    }

private:
    // Must stay declared before buffer_, whose size the constructor takes from it.
    int32_t bytes_;
    std::vector<uint8_t> buffer_;
    TFileVar in_;
    TFileVar out_;
    // Length of the input in bytes, the full scale of the progress bar.
    int64_t size_ = 0;
    bool ok_ = false;
};

// The common walk of the 3 x 3 filters and the thinning: a paper row, then one output row
// for every input row that has a row below it, then a paper row; `above` rows of window
// before the current row (the rows before the first start as paper). compute(window, out)
// fills out from window[0 .. above + 1], the current row at window[above].
template <class Compute>
void RunRowFilter(int32_t above, bool progress, Compute compute) {
    CalcErrorCode = 0;
    FilterFiles files;
    if (!files.Ok()) {
        if (files.Bytes() > 0) files.Finish();
        return;
    }
    const int32_t bytes = files.Bytes();
    // One slot for each row above, one for the current row and one for the row below. All start as
    // paper, so the thinning sees paper two rows above raster row 1.
    std::vector<WordRow> window(static_cast<size_t>(above + 2), WordRow(bytes));
    WordRow out(bytes);
    const size_t current = static_cast<size_t>(above);
    // The progress bar counts in 32 bits, so larger file sizes are cut to the largest value
    // instead of wrapping to a negative one.
    if (progress) StartProgress(static_cast<int32_t>(std::min<int64_t>(files.Size(), INT32_MAX)));
    int64_t readBytes = 0;
    int32_t rows = 0;
    // The first row, then every row that has one below it.
    if (files.Read(window[current])) {
        ++rows;
        readBytes += bytes;
        files.WritePaper();
        while (files.Read(window[current + 1])) {
            ++rows;
            readBytes += bytes;
            if (progress) UpdateProgress(static_cast<int32_t>(std::min<int64_t>(readBytes, INT32_MAX)));
            // The second row read completes the window for the first raster row, whose output is
            // already the paper row. With 4 rows the output is paper, the results for rows 1 and
            // 2, and paper, so the height is kept.
            if (rows > 2) {
                compute(window, out);
                files.Write(out);
            }
            // Moves each row one slot up. The oldest row lands in the last slot, where the next
            // Read overwrites it, so no buffer is allocated per row.
            std::rotate(window.begin(), window.begin() + 1, window.end());
        }
        // The last whole row.
        if (rows >= 2) files.WritePaper();
    }
    if (progress) ClearProgressBar();
    files.Finish();
}

// ---- The rules on words ---------------------------------------------------------------------------

// Removes from `ink` (the current row's word) the pixels the thinning takes away, given the
// rows two above (w), above (a), current (c) and below (b) at word i.
Word ThinWord(const WordRow& w, const WordRow& a, const WordRow& c, const WordRow& b, int32_t i) {
    // The removal rules judge input rows alone, not pixels already removed in this pass, so the
    // order of the words does not matter.
    const Word cc = c[i];
    // Thinning can only take ink away, so a word without ink is finished.
    if (cc == 0) return 0;
    // In these names m stands for columns to the left and p for columns to the right. The row two
    // above decides how thick bars lose their lower edge: in a bar two rows high the top row goes
    // and the bottom row stays, because w0 is paper there; in a bar three rows high w0 is ink for
    // the bottom row, and it goes too.
    const Word wm1 = Left(w, i, 1), w0 = w[i], wp1 = Right(w, i, 1);
    const Word am2 = Left(a, i, 2), am1 = Left(a, i, 1), a0 = a[i], ap1 = Right(a, i, 1);
    const Word cm2 = Left(c, i, 2), cm1 = Left(c, i, 1), cp1 = Right(c, i, 1), cp2 = Right(c, i, 2);
    const Word bm2 = Left(b, i, 2), bm1 = Left(b, i, 1), b0 = b[i], bp1 = Right(b, i, 1);

    const auto below = [&](int pattern) { return Triple(bm1, b0, bp1, pattern); };
    const auto above = [&](int pattern) { return Triple(am1, a0, ap1, pattern); };
    const Word twoAboveEmpty = Triple(wm1, w0, wp1, 0);
    const Word twoAboveFull = Triple(wm1, w0, wp1, 7);
    const Word neither = ~cm1 & ~cp1;
    const Word onlyRight = cp1 & ~cm1;
    const Word onlyLeft = cm1 & ~cp1;
    const Word both = cm1 & cp1;
    // No ink at either side and none below. Together with ink straight above this is the lower end
    // of a vertical line, which each pass shortens by one pixel.
    const Word edgeCut = neither & below(0);  // the step E
    // The row below is empty, or its ink is a run that reaches the right neighbour: patterns 001,
    // 011 and 111.
    const Word belowNotRaised = below(0) | below(1) | below(3) | below(7);

    // Row {}.
    const Word none = (neither & ~below(5)) | (onlyRight & ~(below(4) | below(5))) |
                      (onlyLeft & ~(below(1) | below(3) | below(5))) | (both & below(7));
    // Row {a+1}.
    const Word right = edgeCut | (onlyRight & ~(below(4) | below(5))) | (both & ~cm2 & b0 & ~bm1) |
                       (both & below(7));
    // Row {a0}: step 5 keeps the pixel before step 6 is tried.
    const Word centre = edgeCut | (onlyRight & belowNotRaised) | (onlyLeft & below(0)) |
                        (twoAboveEmpty & onlyLeft & below(6)) | (both & ~cm2 & ~bm1 & ~b0) |
                        (~twoAboveEmpty & cm2 & both & below(4));
    // Row {a0, a+1}.
    const Word centreRight = edgeCut | (onlyRight & belowNotRaised) |
                             (w0 & ~am2 & ~am1 & cm1 & ~cm2 & ~cp1 & ~bm2 & below(0)) |
                             (both & ~cm2 & (below(0) | below(1)));
    // Row {a-1}.
    const Word left = edgeCut | (onlyLeft & ~b0 & ~bp1) | (cm2 & onlyLeft & (below(2) | below(6) | below(7))) |
                      (cm2 & both & below(7));
    // Row {a-1, a+1}.
    const Word sides = cm2 & both & b0;
    // Row {a-1, a0}: step 5 keeps the pixel before step 6 is tried.
    const Word leftCentre = edgeCut | (onlyRight & ~(below(4) | below(5))) | (onlyLeft & below(0)) |
                            (cm2 & onlyLeft & (below(4) | below(6))) | (w0 & cm2 & onlyLeft & ~cp2 & below(7)) |
                            ((w0 | wp1) & both & below(0));
    // Row {a-1, a0, a+1}.
    const Word full = edgeCut | (onlyRight & belowNotRaised) | (twoAboveFull & onlyLeft & below(0)) |
                      (cm2 & onlyLeft & below(4)) | (twoAboveFull & cm2 & onlyLeft & ~cp2 & bm1 & b0) |
                      (w0 & both & below(0)) | (w0 & both & cp2 & below(1)) |
                      (twoAboveFull & cm2 & both & below(4));

    // The eight patterns of the row above are the cases, and each pixel falls into exactly one.
    // For the top row of a thick bar above(0) holds, and both & below(7) in none removes it; a
    // line one pixel high has below(0) instead and keeps its inner pixels.
    const Word removed = (above(0) & none) | (above(1) & right) | (above(2) & centre) | (above(3) & centreRight) |
                         (above(4) & left) | (above(5) & sides) | (above(6) & leftCentre) | (above(7) & full);
    return cc & ~removed;
}

// One smoothing decision for word i: the smoothed row above (u), the input row (c) and the
// input row below (d).
Word SmoothWord(const WordRow& u, const WordRow& c, const WordRow& d, int32_t i) {
    // The row above has to be the smoothed one. In a block of 2 x 2 pixels the upper two are
    // cleared as corners; the lower two then see an empty row above and stay. Judged against the
    // input row they would be cleared as lower corners too, and the block would vanish.
    const Word ul = Left(u, i, 1), uc = u[i], ur = Right(u, i, 1);
    const Word cl = Left(c, i, 1), cc = c[i], cr = Right(c, i, 1);
    const Word dl = Left(d, i, 1), dc = d[i], dr = Right(d, i, 1);
    const auto up = [&](int p) { return Triple(ul, uc, ur, p); };
    const auto cur = [&](int p) { return Triple(cl, cc, cr, p); };
    const auto down = [&](int p) { return Triple(dl, dc, dr, p); };
    const Word upEmpty = up(0), upRight = up(1), upLeft = up(4), upFull = up(7);
    // The patterns 2, 3, 5 and 6 of the row above. The test of uc with ~ul leaves 2 and 3, the one
    // with ~ur leaves 2 and 6.
    const Word other = ~(upEmpty | upRight | upLeft | upFull);

    // Takes off outer corners, where a vertical edge meets a horizontal one: rows 000, 011, 01x
    // lose the middle pixel, and so do 01x, 011, 000.
    const Word cleared = (upEmpty & cur(3) & dc & ~dl) | (upEmpty & cur(6) & dc & ~dr) |
                         (other & uc & ~ul & cur(3) & down(0)) | (other & uc & ~ur & cur(6) & down(0));
    // Fills inner corners: rows 111, 001, 001 gain the middle pixel, as do 100, 100, 111.
    const Word set = (upRight & cr & ~cl & down(7)) | (upLeft & cur(4) & down(7)) |
                     (upFull & ((cur(1) & down(1)) | (cur(4) & down(4))));
    // Setting needs the row above to be 001, 100 or 111, and clearing needs one of the other
    // patterns. No pixel is in both masks, so their order is free.
    return (cc | set) & ~cleared;
}

// The 16 pixels of each byte value doubled: 0x80 becomes 0xC000.
constexpr std::array<uint16_t, 256> MakeDoubledBytes() {
    std::array<uint16_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        uint16_t d = 0;
        // Bit b goes to the bits 2b and 2b + 1: 0x05, with bits 0 and 2, becomes 0x0033.
        for (int b = 0; b < 8; ++b)
            if ((v & (1 << b)) != 0) d = static_cast<uint16_t>(d | (3u << (2 * b)));
        table[static_cast<size_t>(v)] = d;
    }
    return table;
}
// Filled at compile time, so doubling a byte costs one lookup.
constexpr std::array<uint16_t, 256> kDoubledBytes = MakeDoubledBytes();

// True when the filter may run: a raster and, when rows3 is set, more than 3 rows.
bool HasScanFor(bool moreThanThreeRows) {
    if (!IsScanPresent()) return false;
    return !moreThanThreeRows || ScanHeight > 3;
}

// The confirmation of the filter commands.
bool ConfirmScanFilter() {
    // The question comes up once the buttons are released, so the click that started the command
    // is over by then.
    WaitMouseButtonsUp();
    return AskYesNoMessage(kMsgApplyScanFilter);
}

}  // namespace

// ---- Filters -----------------------------------------------------------------------------------------

void ShrinkScanInk() {
    // A pixel stays ink when all nine pixels of its 3 x 3 square are ink: a square of 5 x 5
    // becomes 3 x 3, and a line two pixels wide disappears. The outer columns become paper through
    // the mask, the outer rows through RunRowFilter.
    const WordRow interior = InteriorMask(RowBytes());
    RunRowFilter(1, true, [&](const std::vector<WordRow>& rows, WordRow& out) {
        const WordRow &a = rows[0], &c = rows[1], &b = rows[2];
        for (int32_t i = 1; i <= out.Words(); ++i) {
            // The three rows' common ink, then its common ink with both side neighbours.
            const Word v = a[i] & c[i] & b[i];
            // Shifts the combined word by hand, because Left works on a stored row. The 63-bit
            // shift carries the last pixel of the previous word into the top bit.
            const Word vl = (v >> 1) | ((a[i - 1] & c[i - 1] & b[i - 1]) << 63);
            const Word vr = (v << 1) | ((a[i + 1] & c[i + 1] & b[i + 1]) >> 63);
            out[i] = v & vl & vr & interior[i];
        }
    });
}

// A pixel becomes ink when any pixel of its 3 x 3 square is ink, so a single dot grows to 3 x 3.
// Ink does not spread into the outermost rows and columns, and ink already there is dropped.
void GrowScanInk() {
    const WordRow interior = InteriorMask(RowBytes());
    RunRowFilter(1, false, [&](const std::vector<WordRow>& rows, WordRow& out) {
        const WordRow &a = rows[0], &c = rows[1], &b = rows[2];
        for (int32_t i = 1; i <= out.Words(); ++i) {
            // The or over three rows grows the ink vertically; the shifted copies below then widen
            // that result by one pixel to each side, which also covers the diagonals.
            const Word v = a[i] | c[i] | b[i];
            const Word vl = (v >> 1) | ((a[i - 1] | c[i - 1] | b[i - 1]) << 63);
            const Word vr = (v << 1) | ((a[i + 1] | c[i + 1] | b[i + 1]) >> 63);
            out[i] = (v | vl | vr) & interior[i];
        }
    });
}

void ScanInkOutline() {
    const WordRow interior = InteriorMask(RowBytes());
    RunRowFilter(1, true, [&](const std::vector<WordRow>& rows, WordRow& out) {
        const WordRow &a = rows[0], &c = rows[1], &b = rows[2];
        for (int32_t i = 1; i <= out.Words(); ++i) {
            // Pixels whose four direct neighbours are ink as well. The mask limits the removal
            // here, not the result, so ink in columns 0 and W - 1 stays.
            const Word cross = a[i] & b[i] & c[i] & Left(c, i, 1) & Right(c, i, 1) & interior[i];
            // cross is part of c, so the exclusive or only removes: a square of 3 x 3 loses its
            // centre and leaves a ring of 8 pixels.
            out[i] = c[i] ^ cross;
        }
    });
}

// One pass, which takes away edge pixels; thicker strokes need several. It asks for two rows above
// the current one, because ThinWord looks that far up.
void ThinScan() {
    const WordRow interior = InteriorMask(RowBytes());
    RunRowFilter(2, false, [&](const std::vector<WordRow>& rows, WordRow& out) {
        const WordRow &w = rows[0], &a = rows[1], &c = rows[2], &b = rows[3];
        for (int32_t i = 1; i <= out.Words(); ++i) out[i] = ThinWord(w, a, c, b, i) & interior[i];
    });
}

// Walks the files itself instead of using RunRowFilter: it needs its own output as the row above,
// and it copies the last row and column 0 rather than turning them into paper.
void SmoothScanEdges() {
    CalcErrorCode = 0;
    FilterFiles files;
    if (!files.Ok()) {
        if (files.Bytes() > 0) files.Finish();
        return;
    }
    const int32_t bytes = files.Bytes();
    // Column 0 is copied; the other columns take the smoothed pixels.
    const WordRow firstColumn = ColumnMask(bytes, 0, 0);
    // Ends at the last real column. Without this limit the set rules could put ink into the
    // filling bits of the last word, where it would count as a right neighbour.
    const WordRow smoothed = ColumnMask(bytes, 1, 8 * bytes - 1);
    WordRow above(bytes), current(bytes), below(bytes), out(bytes);
    if (files.Read(current)) {
        while (files.Read(below)) {
            for (int32_t i = 1; i <= out.Words(); ++i)
                out[i] = (current[i] & firstColumn[i]) | (SmoothWord(above, current, below, i) & smoothed[i]);
            files.Write(out);
            // The row just written becomes the smoothed row above, and the input row below becomes
            // the current one. The two buffers set free are overwritten in the next round.
            std::swap(above, out);
            std::swap(current, below);
        }
        // The last row has no row below and is copied unchanged; a raster of one row is therefore
        // just copied.
        files.Write(current);
    }
    files.Finish();
}

void DoublePixelsOfScan() {
    // The descriptor's users take at most 65535 pixels either way: a raster that would pass
    // that stays as it is.
    if (int64_t{ScanWidth} * 2 > kLargestScanDescriptorSize || int64_t{ScanHeight} * 2 > kLargestScanDescriptorSize)
        return;
    CalcErrorCode = 0;
    {
        // This block ends the use of both files before the size and the view change.
        FilterFiles files;
        if (!files.Ok()) {
            if (files.Bytes() > 0) files.Finish();
            return;
        }
        const int32_t bytes = files.Bytes();
        WordRow row(bytes);
        std::vector<uint8_t> in(static_cast<size_t>(bytes));
        std::vector<uint8_t> doubled(2 * static_cast<size_t>(bytes));
        while (files.Read(row)) {
            row.Store(in.data());
            for (size_t k = 0; k < in.size(); ++k) {
                const uint16_t d = kDoubledBytes[in[k]];
                // High byte first, since the leftmost pixel is the top bit: 0x80 becomes 0xC0,
                // 0x00.
                doubled[2 * k] = static_cast<uint8_t>(d >> 8);
                doubled[2 * k + 1] = static_cast<uint8_t>(d);
            }
            // The same row is written twice, which doubles the height; the file grows to four
            // times its size.
            files.WriteBytes(doubled.data(), 2 * bytes);
            files.WriteBytes(doubled.data(), 2 * bytes);
        }
        // When the output was dropped, the old raster is still in place, so width, height and
        // descriptor have to stay as they are too.
        if (!files.Finish()) return;
    }
    ScanWidth *= 2;
    ScanHeight *= 2;
    // The zoom at which the doubled raster fits the screen's height and the preview's width.
    const int32_t byHeight = (ScanHeight + ScreenHeight) / (ScreenHeight + 1);
    const int32_t rowBytes = ScanWidth / 8;
    // Rounds up, so that the whole row fits: with 100 preview bytes a row of 300 bytes gives 3 and
    // one of 301 gives 4. Without a preview width the height alone decides.
    const int32_t byWidth = ScanPreviewBytes > 0 ? (rowBytes + ScanPreviewBytes - 1) / ScanPreviewBytes : 1;
    ScanZoomFactor = std::max({byHeight, byWidth, 1});
    ScanZoomReduced = ScanZoomFactor > 1 ? 1 : 0;
    if (ScanZoomReduced == 0) ScanZoomFactor = 1;
    const double p = GetScanPixelSize();
    // World coordinates count from the lower left corner of the raster, so the view starts there.
    ViewMinX = ViewMinY = 0;
    // Screen pixels per world unit, with p the world size of a raster pixel. With p = 0.1 the
    // scale is 10 for one screen pixel per raster pixel, and 5 at zoom 2, where two raster pixels
    // share one.
    ViewScaleX = ViewScaleY = static_cast<float>(ScanZoomReduced != 0 ? 1.0 / (p * ScanZoomFactor) : 1.0 / p);
    ViewMaxX = static_cast<float>((GraphicArea.X2 - GraphicArea.X1) / double{ViewScaleX});
    ViewMaxY = static_cast<float>((GraphicArea.Y2 - GraphicArea.Y1) / double{ViewScaleY});
    ShowScanZoomLabel(ScanZoomFactor, ScanZoomReduced != 0);
    // Comes after both sizes are doubled, because it stores ScanWidth and ScanHeight as they stand
    // now.
    PutScanDescriptor();
}

// ---- Commands ------------------------------------------------------------------------------------------

void RunShrinkScanInk() {
    // The raster is tested first, so no question appears when there is nothing to filter.
    if (!HasScanFor(true) || !ConfirmScanFilter()) return;
    ShrinkScanInk();
    ZoomToScan();
}

void RunGrowScanInk() {
    if (!HasScanFor(true) || !ConfirmScanFilter()) return;
    GrowScanInk();
    ZoomToScan();
}

void RunScanInkOutline() {
    if (!HasScanFor(true) || !ConfirmScanFilter()) return;
    ScanInkOutline();
    ZoomToScan();
}

void ThinScanRaster() {
    if (!HasScanFor(false) || !ConfirmScanFilter()) return;
    ThinScan();
    ZoomToScan();
}

void ThinScanRepeated() {
    if (!HasScanFor(false)) return;
    WaitMouseButtonsUp();
    HideSoftwareCursor();
    int16_t passes = 1;
    uint8_t exitCode = 0;
    EditIntegerStatusLine(GetMessageText(kMsgThinningPasses, 39), passes, 10, 1, exitCode);
    // Leaves before the first pass, with the raster untouched.
    if (exitCode == 3) return;
    // Keeps the loop within 1 .. 10 passes, whatever number comes back from the entry.
    passes = std::clamp<int16_t>(passes, 1, 10);
    for (int16_t pass = 1; pass <= passes; ++pass) {
        WriteTextAt(1, 2, GetMessageText(kMsgThinningPass, -39) + std::to_string(pass) + "/" + std::to_string(passes),
                    274, 261, false);
        // Each pass reads the result of the one before, because Finish has already made it the new
        // "Scan0.TMP".
        ThinScan();
    }
    ZoomToScan();
}

void RunScanSmoothMenu() {
    if (!HasScanFor(false)) return;
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgSmoothEdges, 20);
    menu.Items[0] = GetMessageText(kMsgSmoothEdges, -39);
    menu.ItemPictures[0] = "GlattLinie";
    menu.Items[1] = GetMessageText(kMsgDoublePixels, -39);
    menu.ItemPictures[1] = "ScanVerdick";
    menu.Items[2] = GetMessageText(kMsgDoubleAndSmooth, -39);
    menu.ItemPictures[2] = "ScanDoppel";
    RunChoiceMenu(menu);
    // Choice counts from 1 while Items counts from 0, so case 1 belongs to Items[0].
    switch (menu.Choice) {
    case 1:
        SmoothScanEdges();
        break;
    case 2:
        DoublePixelsOfScan();
        break;
    case 3:
        // Doubling comes first, so that the smoothing works on the steps of two pixels it leaves
        // and can alter them in single pixels.
        DoublePixelsOfScan();
        SmoothScanEdges();
        break;
    default:
        break;
    }
    ZoomToScan();
}

// ---- Polygon -------------------------------------------------------------------------------------------

void ScanPolygonSpans(const std::vector<TScanCorner>& polygon, int32_t row, std::vector<int32_t>& spans) {
    // Expects a closed polygon, its last corner equal to the first: edges are taken between
    // successive corners, and none is added here.
    spans.clear();
    std::vector<int32_t> crossings;
    const size_t n = polygon.size();
    for (size_t k = 0; k + 1 < n; ++k) {
        const TScanCorner& p1 = polygon[k];
        const TScanCorner& p2 = polygon[k + 1];
        // A horizontal edge cannot be crossed by a row and would divide by zero below.
        if (p1.Row == p2.Row) continue;
        // Corner rows are whole numbers, so a line at row + 0.2 never hits a corner, and a closed
        // outline is crossed an even number of times. An edge from column 10, row 0 to column 20,
        // row 10 gives t = 0.52 at row 5, so column 15.2, rounded to 15.
        const double t = (row + 0.2 - p1.Row) / static_cast<double>(p2.Row - p1.Row);
        if (t <= 0 || t >= 1) continue;
        crossings.push_back(static_cast<int32_t>(std::lround(p1.Column + (p2.Column - p1.Column) * t)));
    }
    // Sorted crossings enter and leave the polygon in turn: 40, 10, 30, 20 become the spans 10 ..
    // 20 and 30 .. 40, and the pixels between 20 and 30 stay outside.
    std::sort(crossings.begin(), crossings.end());
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
        spans.push_back(crossings[k]);
        spans.push_back(crossings[k + 1]);
    }
}

void ChangeScanPolygon(std::vector<TScanCorner> corners, uint8_t mode,
                       void (*onSpan)(int32_t row, int32_t x0, int32_t x1, uint8_t mode)) {
    // Fewer than three corners enclose no area. The list is taken by value, so closing it here
    // does not change the caller's corners.
    if (corners.size() < 3) return;
    if (corners.back().Row != corners.front().Row || corners.back().Column != corners.front().Column)
        corners.push_back(corners.front());
    const int32_t bytes = RowBytes();
    if (bytes <= 0) return;
    int32_t top = corners.front().Row, bottom = top;
    for (const TScanCorner& c : corners) {
        top = std::min(top, c.Row);
        bottom = std::max(bottom, c.Row);
    }
    // Corners may lie above or below the raster; the clamp limits the rows visited, not the shape
    // of the polygon.
    top = std::clamp(top, 0, ScanHeight);
    bottom = std::clamp(bottom, 0, ScanHeight);

    TFileVar file;
    AssignFileChecked(file, ScanPath());
    ResetFileChecked(file, 1, 2);
    if (!file.IsOpen()) return;
    std::vector<uint8_t> row(static_cast<size_t>(bytes));
    std::vector<int32_t> spans;
    const int32_t width = 8 * bytes;
    // The lowest corner row gives no span, because r + 0.2 is already past every edge there. When
    // the polygon reaches beyond the raster, row ScanHeight can have spans, and the short read at
    // the end of the file stops the loop.
    for (int32_t r = top; r <= bottom; ++r) {
        ScanPolygonSpans(corners, r, spans);
        if (spans.empty()) continue;
        // Rows lie in the file from the top down, without a header before them.
        const int64_t offset = int64_t{r} * bytes;
        SeekFile(file, offset);
        uint32_t done = 0;
        BlockRead(file, row.data(), static_cast<uint32_t>(bytes), done);
        if (CheckIOResult() != 0 || done != static_cast<uint32_t>(bytes)) break;
        for (size_t k = 0; k < spans.size(); k += 2) {
            // Both ends of a span are changed, so the right end is clipped to width - 1. A span
            // wholly outside ends up with x0 > x1 and changes nothing.
            const int32_t x0 = std::max(spans[k], 0);
            const int32_t x1 = std::min(spans[k + 1], width - 1);
            for (int32_t x = x0; x <= x1; ++x) {
                uint8_t& b = row[static_cast<size_t>(x / 8)];
                // Pixel 10 is bit 0x20 of byte 1.
                const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
                // Mode 0 makes paper, mode 1 ink, and any other value inverts.
                b = mode == 0 ? static_cast<uint8_t>(b & ~bit)
                              : mode == 1 ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b ^ bit);
            }
            if (onSpan != nullptr && x0 <= x1) onSpan(r, x0, x1, mode);
        }
        // Reading moved the file position past the row, so it is set back before writing.
        SeekFile(file, offset);
        int32_t written = 0;
        BlockWriteLong(file, row.data(), bytes, written);
        // Ends the walk; rows written before this one keep their change.
        if (written != bytes) break;
    }
    CloseFileChecked(file);
}

namespace {

uint16_t FillScreenColour() { return NumPaletteColours == 15 ? 7 : 8; }
constexpr uint16_t kPaperScreenColour = 15;

// A changed span on the screen at every screen row that shows its raster row.
void DrawPolygonSpan(int32_t row, int32_t x0, int32_t x1, uint8_t mode) {
    const double p = GetScanPixelSize();
    int16_t sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    // Raster rows count from the top and world heights from the bottom, so the row's upper edge is
    // at ScanHeight - row and its lower edge one less.
    WorldToScreen(static_cast<float>(x0 * p), static_cast<float>((ScanHeight - row) * p), sx1, sy1);
    WorldToScreen(static_cast<float>((x1 + 1) * p), static_cast<float>((ScanHeight - row - 1) * p), sx2, sy2);
    if (sy2 <= sy1) {
        // A reduced raster: a row is shown when it starts a new screen row.
        int16_t px = 0, py = 0;
        WorldToScreen(0, static_cast<float>((ScanHeight - row + 1) * p), px, py);
        // The raster row above already begins on this screen row, so this one is left out. In mode
        // 2 a second exclusive-or line on the same place would undo the first.
        if (py == sy1) return;
        sy2 = static_cast<int16_t>(sy1 + 1);
    }
    // x1 + 1 is where the next pixel begins, so one is taken off; in a reduced view at least one
    // screen pixel remains.
    sx2 = std::max<int16_t>(static_cast<int16_t>(sx2 - 1), sx1);
    sy2 = static_cast<int16_t>(sy2 - 1);
    const uint16_t fill = FillScreenColour();
    if (mode == 2) {
        // The pen holds the difference of both colours, which turns each into the other: 15 ^ 7 =
        // 8, then 15 ^ 8 = 7 and 7 ^ 8 = 15.
        SetDrawMode(platform::R2_XORPEN, static_cast<uint16_t>(kPaperScreenColour ^ fill));
    } else {
        SetDrawMode(platform::R2_COPYPEN, mode == 0 ? kPaperScreenColour : fill);
    }
    for (int16_t y = sy1; y <= sy2; ++y) DrawLine(sx1, y, sx2, y);
    // Puts the copying pen back, so that later drawing does not go on inverting the screen.
    SetDrawMode(platform::R2_COPYPEN, 0);
}

// The world point of a corner (rows from the top).
void CornerToScreen(const TScanCorner& c, int16_t& x, int16_t& y) {
    const double p = GetScanPixelSize();
    WorldToScreen(static_cast<float>(c.Column * p), static_cast<float>((ScanHeight - c.Row) * p), x, y);
}

// Drawn with exclusive or, so a second call with the same corners removes the lines. The closing
// edge is included only when the list itself is closed.
void DrawPolygonLines(const std::vector<TScanCorner>& corners) {
    SetDrawMode(platform::R2_XORPEN, XorColour);
    for (size_t k = 0; k + 1 < corners.size(); ++k) {
        int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        CornerToScreen(corners[k], x1, y1);
        CornerToScreen(corners[k + 1], x2, y2);
        DrawLine(x1, y1, x2, y2);
    }
}

}  // namespace

void EditScanPolygon(uint8_t mode) {
    if (!IsScanPresent()) return;
    const double p = GetScanPixelSize();
    std::vector<TScanCorner> corners;
    int16_t bandX = -1, bandY = -1;
    bool bandDrawn = false;
    // Draws the line from the last corner to the band position, or removes it when it is there.
    // Removing works only while bandX, bandY and the last corner are those it was drawn with.
    const auto toggleBand = [&] {
        if (corners.empty()) return;
        int16_t x = 0, y = 0;
        CornerToScreen(corners.back(), x, y);
        SetDrawMode(platform::R2_XORPEN, XorColour);
        DrawLine(x, y, bandX, bandY);
        bandDrawn = !bandDrawn;
    };
    WaitMouseButtonsUp();
    for (;;) {
        TrackCursorWithReadoutOrWait();
        if (bandX != CursorX || bandY != CursorY) {
            // The old band goes before bandX and bandY take the new cursor position.
            if (bandDrawn) toggleBand();
            bandX = CursorX;
            bandY = CursorY;
            toggleBand();
        }
        if (MouseButtons == 0) continue;
        // Kept before the wait, as the buttons are up again afterwards.
        const uint8_t buttons = MouseButtons;
        WaitMouseButtonsUp();
        // Any button but the left alone ends the entry, and so does a further click once the
        // largest number of corners is reached.
        if (buttons != kMouseLeft) break;
        if (static_cast<int32_t>(corners.size()) >= kMaxScanPolygonCorners) break;
        TScanCorner c;
        // Corners lie on the grid between pixels, so ScanWidth and ScanHeight themselves are
        // allowed.
        c.Column = std::clamp(static_cast<int32_t>(std::lround(CursorWorldPos.X / p)), 0, ScanWidth);
        // Turns the height from the bottom into a row from the top: with 1000 rows, a point 250
        // pixels up becomes row 750.
        c.Row = std::clamp(ScanHeight - static_cast<int32_t>(std::lround(CursorWorldPos.Y / p)), 0, ScanHeight);
        // Has to come before push_back, since the band was drawn from the corner that is still the
        // last one.
        if (bandDrawn) toggleBand();
        if (!corners.empty()) {
            // The edge to the new corner stays drawn.
            int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            CornerToScreen(corners.back(), x1, y1);
            CornerToScreen(c, x2, y2);
            SetDrawMode(platform::R2_XORPEN, XorColour);
            DrawLine(x1, y1, x2, y2);
        }
        corners.push_back(c);
        toggleBand();
    }
    if (bandDrawn) toggleBand();
    // Too few corners for an area: the edges drawn so far are removed and the raster stays
    // unchanged.
    if (corners.size() < 3) {
        DrawPolygonLines(corners);
        return;
    }
    std::vector<TScanCorner> closed = corners;
    if (closed.back().Row != closed.front().Row || closed.back().Column != closed.front().Column)
        closed.push_back(closed.front());
    // The closing edge completes the outline on the screen.
    {
        int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        CornerToScreen(corners.back(), x1, y1);
        CornerToScreen(closed.back(), x2, y2);
        SetDrawMode(platform::R2_XORPEN, XorColour);
        // Skipped when the last click came back to the first corner, because that edge is already
        // drawn and a second line would erase it.
        if (closed.size() > corners.size()) DrawLine(x1, y1, x2, y2);
    }
    ShowStatusText(GetMessageText(kMsgClickToConfirm, 39));
    do {
        TrackCursorWithReadoutOrWait();
    } while (MouseButtons == 0);
    // Read before the wait for the release, which would lose the button that was pressed.
    const bool confirmed = MouseButtons == kMouseLeft;
    WaitMouseButtonsUp();
    ClearStatusLine();
    if (!confirmed) {
        // Uses the closed list, so that the closing edge disappears along with the others.
        DrawPolygonLines(closed);
        return;
    }
    // DrawPolygonSpan shows each changed span at once, so the view need not be built again.
    ChangeScanPolygon(corners, mode, DrawPolygonSpan);
}

}  // namespace zevo
