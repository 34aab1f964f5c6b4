/*
 * Places the heights of a relief file, scaled and turned, into an open working relief, where a
 * cell changes only if the placed height is greater. One shared routine walks the target rows from
 * top to bottom, finds the column spans inside the turned outline, maps each cell back into the
 * source and interpolates there. The 16-bit and float engines supply the row selection and the
 * height arithmetic, and the InWork functions wrap them in opening and closing the work. The rest
 * prepares the insert work file: loading, converting, zeroing its origin and mirroring.
 */
#include "relieftools/ReliefPlacement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "platform/WholeFileIo.h"
#include "relief/ReliefCrop.h"
#include "relief/ReliefFilters.h"
#include "relief/ReliefMargins.h"
#include "relief/ReliefResample.h"
#include "relief/ReliefTransforms.h"
#include "relief/ReliefLoadSave.h"
#include "relief/ReliefView.h"
#include "relief/ScanCrossings.h"
#include "reliefformats/PackedRelief.h"
#include "reliefformats/RlfRelief.h"
#include "ui/FileDlg.h"
#include "ui/Pictures.h"
#include "ui/Questions.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

// (x, y) turned about (px, py) by the angle (counter-clockwise).
void TurnAbout(float px, float py, double cosA, double sinA, float& x, float& y) {
    // Both differences are taken before x is overwritten, because x and y are references and the
    // second line still needs the old x. With cosine 0 and sine 1 the point (px + 1, py) goes to
    // (px, py + 1).
    const double dx = x - px, dy = y - py;
    x = static_cast<float>(px + dx * cosA - dy * sinA);
    y = static_cast<float>(py + dx * sinA + dy * cosA);
}

TVectorRecord Record(uint8_t op, float x, float y, float z = 0.0f) {
    TVectorRecord r{};
    r.Op = op;
    r.X = x;
    r.Y = y;
    r.Z = z;
    return r;
}

// The rectangle corners C .. C + (w, h) as a closed contour of 5 records, turned about P.
void AppendRectangle(std::vector<TVectorRecord>& out, float px, float py, float x0, float y0, float w, float h,
                     double cosA, double sinA) {
    // The corner C is turned about P together with the others, so rectangles given different
    // corners but the same P and angle stay parallel. The fifth corner repeats the first to close
    // the contour.
    const float xs[] = {x0, x0 + w, x0 + w, x0, x0};
    const float ys[] = {y0, y0, y0 + h, y0 + h, y0};
    for (int i = 0; i < 5; ++i) {
        float x = xs[i], y = ys[i];
        TurnAbout(px, py, cosA, sinA, x, y);
        out.push_back(Record(i == 0 ? op::ContourStart : op::Point, x, y));
    }
}

// The source of a placement: its header (origins 0) and two cached rows with the minimum
// subtracted, as doubles.
template <typename Cell>
class PlacementSource {
public:
    explicit PlacementSource(const std::string& name) {
        // An early return leaves ok_ false, and the caller must ask Ok() before it uses the header
        // or selects rows.
        if (platform::OpenFile(name, platform::Access::ReadOnly, file_.h) != 0 || !platform::ReadWhole(file_.h, &h_, sizeof h_))
            return;
        if constexpr (sizeof(Cell) == 2)
            ValidateReliefHeader(h_);
        else
            SanitizeReliefHeader(h_);
        h_.OriginX = h_.OriginY = h_.OriginZ = 0.0f;
        // The minimum is in the unit of the cells: raw steps for 16-bit files, heights for float
        // files.
        minimum_ = sizeof(Cell) == 2 ? static_cast<double>(h_.MinRaw) : static_cast<double>(h_.MinHeight);
        raw_.resize(h_.Columns);
        rows_[0].resize(h_.Columns);
        rows_[1].resize(h_.Columns);
        // Interpolation needs a neighbour in both directions, hence at least two rows and columns,
        // and the cell sizes are divisors later.
        ok_ = h_.Columns >= 2 && h_.Rows >= 2 && h_.CellSizeX > 0 && h_.CellSizeY > 0;
    }
    bool Ok() const { return ok_; }
    const TReliefHeader& Header() const { return h_; }
    // The rows b and b + 1 (from the bottom); false when one cannot be read.
    bool Select(int32_t b, const std::vector<double>*& low, const std::vector<double>*& high) {
        // Neighbouring target cells mostly fall into the same or an adjacent source row, so the
        // two cached rows are reused wherever possible. The returned pointers hold until the next
        // call.
        if (b == loaded_) {
            low = &rows_[lowSlot_];
            high = &rows_[1 - lowSlot_];
            return true;
        }
        if (b == loaded_ + 1) {
            // One row up: the old upper row becomes the lower one.
            lowSlot_ = 1 - lowSlot_;
            // With rows 4 and 5 cached and b = 5, the flip makes row 5 the lower one and only row
            // 6 is read, over the old row 4.
            if (!ReadRow(b + 1, rows_[1 - lowSlot_])) return Fail();
        } else if (b == loaded_ - 1) {
            // One row down: the flip makes the old lower row the upper one, and only row b is
            // read, into the slot that held row b + 2.
            lowSlot_ = 1 - lowSlot_;
            if (!ReadRow(b, rows_[lowSlot_])) return Fail();
        } else {
            if (!ReadRow(b, rows_[lowSlot_]) || !ReadRow(b + 1, rows_[1 - lowSlot_])) return Fail();
        }
        loaded_ = b;
        low = &rows_[lowSlot_];
        high = &rows_[1 - lowSlot_];
        return true;
    }

private:
    bool Fail() {
        // A failed read may leave the slots flipped or partly filled. The value -10 neither equals
        // nor adjoins a row number from 0 up, so the next Select reads both rows afresh.
        loaded_ = -10;
        return false;
    }
    bool ReadRow(int32_t fromBottom, std::vector<double>& out) {
        // Rows are stored from the top down, so row 0 from the bottom is the last one in the file.
        // The 64-bit type keeps the byte offset of a large file from overflowing.
        const int64_t row = h_.Rows - 1 - fromBottom;
        const int64_t at = kReliefHeaderSize + row * h_.Columns * static_cast<int64_t>(sizeof(Cell));
        if (platform::SeekFile(file_.h, at) != 0 ||
            !platform::ReadWhole(file_.h, raw_.data(), raw_.size() * sizeof(Cell)))
            return false;
        for (size_t i = 0; i < raw_.size(); ++i) out[i] = static_cast<double>(raw_[i]) - minimum_;
        return true;
    }
    platform::HandleHold file_;
    TReliefHeader h_{};
    double minimum_ = 0;
    std::vector<Cell> raw_;
    std::vector<double> rows_[2];
    // The index in rows_ of the lower row; the upper row is in the other slot. Moving by one row
    // flips this index instead of copying data.
    int32_t lowSlot_ = 0;
    // The number, counted from the bottom, of the lower cached row.
    int32_t loaded_ = -10;
    bool ok_ = false;
};

// The steps shared by both engines. Writes each cell through put(column, sample) on the
// row that select(y) made current; the sample is already multiplied by f.
template <typename Cell, typename SelectRow, typename Put, typename DrawSpan>
bool PlaceSpans(const TReliefHeader& work, const TVectorRecord& position, const TVectorRecord& scale,
                const TExtentsPair& frame, const std::string& reliefFile, float angle, double f, SelectRow select,
                Put put, DrawSpan drawSpan) {
    // The result is false only when Esc stopped the work. An unreadable source, a zero scale or a
    // placement outside the work counts as done with nothing placed.
    PlacementSource<Cell> source(reliefFile);
    if (!source.Ok() || work.Rows == 0 || work.Columns == 0 || !(work.CellSizeX > 0) || !(work.CellSizeY > 0))
        return true;
    if (scale.X == 0.0f || scale.Y == 0.0f) return true;
    const TReliefHeader& s = source.Header();
    std::vector<TVectorRecord> outline;
    int32_t count = 0;
    // Without contour lines the outline has exactly five records, so outline[0] exists, and their
    // extremes give the upright box around the turned relief.
    BuildPlacedReliefFrame(position, scale, frame, false, count, outline, angle);
    float bx1 = outline[0].X, by1 = outline[0].Y, bx2 = bx1, by2 = by1;
    for (const TVectorRecord& r : outline) {
        const float x = r.X, y = r.Y;
        bx1 = std::min(bx1, x);
        bx2 = std::max(bx2, x);
        by1 = std::min(by1, y);
        by2 = std::max(by2, y);
    }
    TWorldRect box{};
    box.X1 = bx1;
    box.Y1 = by1;
    box.X2 = bx2;
    box.Y2 = by2;
    const float workX2 = work.OriginX + static_cast<float>(work.Columns - 1) * work.CellSizeX;
    const float workY2 = work.OriginY + static_cast<float>(work.Rows - 1) * work.CellSizeY;
    // The origin and workX2, workY2 are cell centres, so the work reaches half a cell further on
    // each side.
    if (box.X2 < work.OriginX - work.CellSizeX / 2 || box.X1 > workX2 + work.CellSizeX / 2 ||
        box.Y2 < work.OriginY - work.CellSizeY / 2 || box.Y1 > workY2 + work.CellSizeY / 2)
        return true;
    const double cosA = std::cos(static_cast<double>(angle)), sinA = std::sin(static_cast<double>(angle));
    const float px = position.X, py = position.Y;
    std::vector<TVectorRecord> scanOutline;
    const float cellX = work.CellSizeX, cellY = work.CellSizeY;
    const float d = std::min(cellX, cellY) / 1000.0f;
    AppendRectangle(scanOutline, px, py, px + frame.Min.X - d, py + frame.Min.Y - d,
                    (frame.Max.X - frame.Min.X) * scale.X + 2 * d, (frame.Max.Y - frame.Min.Y) * scale.Y + 2 * d, cosA,
                    sinA);
    std::vector<TCrossing> crossings(static_cast<size_t>(kCrossingCapacity));
    // The rows on the grid from the top of the box down to its bottom. The rows cross the
    // outline widened by a thousandth of a cell on every side, so that an edge lying on a
    // row or a column keeps it inside (the sampling limits the source's own extent).
    const double yStart = SnapToRowYRaw(work, box.Y2);
    // The walk ends half a cell below the lower edge of the box or of the work, whichever is
    // higher. With the work's origin at 0, a cell of 1 and a box down to -3 the limit is -0.5, so
    // the row at 0 is still visited.
    const double yEnd = std::max<double>(by1, work.OriginY) - work.CellSizeY / 2.0;
    const double step = work.CellSizeY / 20.0;
    for (double y = yStart; y > yEnd; y -= work.CellSizeY) {
        int32_t n = 0;
        FindCrossingsAtY(scanOutline.data(), kPlacementOutlineRecords, crossings.data(), n, step, y);
        if (n > 0) {
            select(static_cast<float>(y));
            for (;;) {
                // An index of n stands for no crossing found. Crossings are taken in pairs from
                // the right, and clearing Free makes the second call find the next one to the
                // left; a single crossing left over ends the row.
                int32_t right = n, left = n;
                TakeLargestCrossing(crossings.data(), n, right);
                if (right >= n) break;
                crossings[static_cast<size_t>(right)].Free = 0;
                TakeLargestCrossing(crossings.data(), n, left);
                if (left >= n) break;
                crossings[static_cast<size_t>(left)].Free = 0;
                const double x1 = crossings[static_cast<size_t>(left)].Coordinate;
                const double x2 = crossings[static_cast<size_t>(right)].Coordinate;
                // The crossings become the nearest columns: with an origin of 10 and a cell of
                // 0.5, a crossing at 12.1 gives 4.2 and so column 4.
                auto c1 = static_cast<int32_t>(std::nearbyint((x1 - work.OriginX) / work.CellSizeX));
                auto c2 = static_cast<int32_t>(std::nearbyint((x2 - work.OriginX) / work.CellSizeX));
                c1 = std::max(c1, 0);
                // Both crossings are already marked as taken, so skipping a span wholly right or
                // left of the work goes on to the next pair and cannot loop forever.
                if (c1 >= work.Columns) continue;
                c2 = std::min(c2, work.Columns - 1);
                if (c2 < 0) continue;
                // The row's world Y snapped to the grid: the cell centres of the span.
                const double rowY = SnapToRowYRaw(work, static_cast<float>(y));
                for (int32_t c = c1; c <= c2; ++c) {
                    double x = work.OriginX + static_cast<double>(c) * work.CellSizeX, yy = rowY;
                    if (angle != 0.0f) {
                        const double dx = x - px, dy = yy - py;
                        // The turn undone: the sine has the opposite sign to TurnAbout, which
                        // brings the target point back into the unturned relief.
                        x = px + dx * cosA + dy * sinA;
                        yy = py - dx * sinA + dy * cosA;
                    }
                    // The position in the source counted in cells from the placement point, u in
                    // columns and v in rows from the bottom.
                    const double u = (x - px) / scale.X / s.CellSizeX;
                    const double v = (yy - py) / scale.Y / s.CellSizeY;
                    // The small shift assigns a point exactly on a grid line to the cell before
                    // it, so the last column and row still count. With 5 columns and u = 4, ta is
                    // 3 and fu becomes 1, which yields column 4 itself.
                    const double ta = std::trunc(u - 0.001), tb = std::trunc(v - 0.001);
                    // Tested on doubles before the conversion, so a value too large for int32_t is
                    // never cast. The negated form also rejects NaN.
                    if (!(ta >= 0 && ta < s.Columns - 1 && tb >= 0 && tb <= s.Rows - 2)) continue;
                    const auto a = static_cast<int32_t>(ta);
                    const auto b = static_cast<int32_t>(tb);
                    const std::vector<double>* low = nullptr;
                    const std::vector<double>* high = nullptr;
                    if (!source.Select(b, low, high)) continue;
                    const double p00 = (*low)[static_cast<size_t>(a)], p10 = (*low)[static_cast<size_t>(a) + 1];
                    const double p01 = (*high)[static_cast<size_t>(a)], p11 = (*high)[static_cast<size_t>(a) + 1];
                    // The minimum is already subtracted, so a negative corner lies below the range
                    // in the header, as empty cells do. One such corner drops the whole sample,
                    // and the placement therefore depends on a correct minimum in the source
                    // header.
                    if (p00 < 0 || p10 < 0 || p01 < 0 || p11 < 0) continue;
                    const double fu = u - a, fv = v - b;
                    // Bilinear: first along the two rows, then between them. Corners 10 and 20
                    // below, 30 and 40 above, with fu = 0.5 and fv = 0.25, give 15 and 35 and then
                    // 20, which is multiplied by f.
                    const double bottom = p00 + (p10 - p00) * fu;
                    const double top = p01 + (p11 - p01) * fu;
                    put(c, (bottom + (top - bottom) * fv) * f);
                }
                // Drawn after the whole span is written, so the screen shows the final cells.
                drawSpan(c1, c2, static_cast<float>(rowY));
            }
        }
        // Checked once per target row; the rows placed before the stop keep their new heights in
        // the work.
        if (EscapePressed()) return false;
    }
    return true;
}

void DrawPlacedSpan(const TReliefHeader& work, int32_t c1, int32_t c2, float y) {
    int32_t sx = 0, sy = 0;
    // Only the screen row is needed, as the span is drawn by columns; the 0 for x has no effect on
    // it.
    WorldToScreenLong(0, y, sx, sy);
    DrawReliefCellSpanLine(work, c1, c2, sy);
}

// The position moved so that the relief's centre lands on it.
TVectorRecord CentredPosition(const TVectorRecord& position, const TVectorRecord& scale, const TExtentsPair& frame,
                              float angle) {
    // Half the scaled size is the way from the corner to the centre; it is turned like the relief
    // and subtracted. With halves of 10 and 5 and a quarter turn, the corner goes to X + 5 and Y -
    // 10.
    const double w = (frame.Max.X - frame.Min.X) * scale.X / 2.0, h = (frame.Max.Y - frame.Min.Y) * scale.Y / 2.0;
    const double c = std::cos(static_cast<double>(angle)), s = std::sin(static_cast<double>(angle));
    TVectorRecord p = position;
    p.X = static_cast<float>(position.X - (w * c - h * s));
    p.Y = static_cast<float>(position.Y - (w * s + h * c));
    return p;
}

// Returns the header as stored; the callers validate or sanitize it before they rely on its
// values.
bool ReadHeaderOf(const std::string& name, TReliefHeader& h) {
    platform::HandleHold file;
    return platform::OpenFile(name, platform::Access::ReadOnly, file.h) == 0 && platform::ReadWhole(file.h, &h, sizeof h);
}

// A 16-bit relief file turned into float cells in mm.
bool ConvertToFloatRelief(const std::string& source, const std::string& target) {
    platform::HandleHold in, out;
    TReliefHeader h{};
    if (platform::OpenFile(source, platform::Access::ReadOnly, in.h) != 0 || !platform::ReadWhole(in.h, &h, sizeof h))
        return false;
    ValidateReliefHeader(h);
    TReliefHeader f = h;
    f.Format = kReliefFormatFloat;
    f.HeightKind = kHeightKindFloat;
    // The header is written first to reserve its place and again at the end, once the height range
    // is known. Source and target must be different files, since the target is created while the
    // source is being read. A failure leaves a partial target for the caller to delete.
    if (platform::CreateFile(target, platform::Access::ReadWrite, out.h) != 0 || !platform::WriteWhole(out.h, &f, sizeof f))
        return false;
    std::vector<int16_t> row(h.Columns);
    std::vector<float> cells(h.Columns);
    // The limits start reversed so that the first filled cell sets both. Empty cells are skipped,
    // or their marker would become the minimum.
    float least = 9999.999f, greatest = kFloatReliefEmpty;
    for (int32_t r = 0; r < h.Rows; ++r) {
        if (!platform::ReadWhole(in.h, row.data(), row.size() * 2)) return false;
        for (size_t c = 0; c < row.size(); ++c) {
            if (IsEmptyReliefCell(row[c])) {
                cells[c] = kFloatReliefEmpty;
                continue;
            }
            cells[c] = ReliefRawHeight(h, row[c]);
            least = std::min(least, cells[c]);
            greatest = std::max(greatest, cells[c]);
        }
        if (!platform::WriteWhole(out.h, cells.data(), cells.size() * 4)) return false;
    }
    f.MinHeight = least;
    f.MaxHeight = greatest;
    return platform::SeekFile(out.h, 0) == 0 && platform::WriteWhole(out.h, &f, sizeof f);
}

}  // namespace

// ---- Frames and outlines ----------------------------------------------------------------------

bool ReadReliefFileFrame(const std::string& name, TExtentsPair& frame) {
    TReliefHeader h{};
    if (!ReadHeaderOf(name, h)) return false;
    SanitizeReliefHeader(h);
    // The stored origin is dropped, so that where the relief lands depends on the position given
    // by the user and not on where the file once lay.
    h.OriginX = h.OriginY = 0.0f;
    GetReliefHeaderBox(h, frame);
    return true;
}

bool ReadWorkReliefFrame(const std::string& name, TExtentsPair& frame) {
    TReliefHeader h{};
    if (!ReadHeaderOf(name, h)) return false;
    ValidateReliefHeader(h);
    h.OriginX = h.OriginY = 0.0f;
    GetReliefExtents(h, frame, false);
    return true;
}

// The closed outline always comes first, in five records. With contours, two inset rectangles
// follow and then the contour lines, so these start at record 15. The buffer is rebuilt from empty
// on each call, and count repeats its size.
void BuildPlacedReliefFrame(const TVectorRecord& position, const TVectorRecord& scale, const TExtentsPair& frame,
                            bool withContours, int32_t& count, std::vector<TVectorRecord>& buffer, float angle) {
    buffer.clear();
    const double cosA = std::cos(static_cast<double>(angle)), sinA = std::sin(static_cast<double>(angle));
    const float px = position.X, py = position.Y;
    const float cx = px + frame.Min.X, cy = py + frame.Min.Y;
    const float w = (frame.Max.X - frame.Min.X) * scale.X, h = (frame.Max.Y - frame.Min.Y) * scale.Y;
    AppendRectangle(buffer, px, py, cx, cy, w, h, cosA, sinA);
    if (withContours) {
        // The size of one screen pixel in world units, so the two inset rectangles lie one and two
        // pixels inside at any zoom. With ViewScaleX = 4 the insets are 0.25 and 0.5.
        const float pixel = ViewScaleX > 0 ? 1.0f / ViewScaleX : 0.0f;
        for (int i = 1; i <= 2; ++i) {
            const float d = pixel * static_cast<float>(i);
            AppendRectangle(buffer, px, py, cx + d, cy + d, w - 2 * d, h - 2 * d, cosA, sinA);
        }
        platform::HandleHold file;
        // A contour file that cannot be opened only leaves the lines out; the rectangles remain
        // valid.
        if (platform::OpenFile(WorkFilePath(kInsertContourFile), platform::Access::ReadOnly, file.h) == 0) {
            std::vector<TVectorRecord> lines(static_cast<size_t>(kPlacementContourRecords));
            size_t done = 0;
            // One read of at most kPlacementContourRecords records. The vector is then cut to the
            // whole records received, so no zeroed rest enters the buffer.
            platform::ReadFile(file.h, lines.data(), lines.size() * sizeof(TVectorRecord), done);
            lines.resize(done / sizeof(TVectorRecord));
            for (const TVectorRecord& r : lines) {
                // Contour points are scaled from the frame's lower left corner and then turned, in
                // the same order as the outline.
                float x = px + (r.X - frame.Min.X) * scale.X, y = py + (r.Y - frame.Min.Y) * scale.Y;
                TurnAbout(px, py, cosA, sinA, x, y);
                buffer.push_back(Record(r.Op, x, y, r.Z));
            }
        }
    }
    count = static_cast<int32_t>(buffer.size());
}

// ---- Engines ---------------------------------------------------------------------------------------

void PlaceReliefInFrame(TReliefWork& raster, int32_t& rowIndex, const TVectorRecord& position, bool draw,
                        const TExtentsPair& frame, const std::string& reliefFile, const TVectorRecord& scale,
                        float angle) {
    TReliefHeader s{};
    if (raster.RowTable.empty() || !ReadHeaderOf(reliefFile, s)) return;
    ValidateReliefHeader(s);
    const TReliefHeader& w = raster.Header;
    // Converts source steps into work steps, including the height scale. With steps of 0.02 and
    // 0.01 and a scale of 1.5 the factor is 3, so a sample of 100 becomes 300.
    const double f = static_cast<double>(s.ZStep) / w.ZStep * scale.Z;
    // The base in work steps: the placement height plus the scaled source minimum, each rounded on
    // its own. For a height of 1, a minimum of 0.5, a scale of 1.5 and a step of 0.01 this is 100
    // + 75 = 175.
    const double o = std::nearbyint(position.Z / static_cast<double>(w.ZStep)) +
                     std::nearbyint(static_cast<double>(s.MinHeight) * scale.Z / w.ZStep);
    int16_t* row = nullptr;
    const bool whole = PlaceSpans<int16_t>(
        w, position, scale, frame, reliefFile, angle, f,
        [&](float y) {
            // The row pointer is fetched after the selection, because that call sets rowIndex.
            SelectReliefWorkRow(raster, rowIndex, y);
            row = raster.RowTable[static_cast<size_t>(rowIndex)];
        },
        [&](int32_t c, double sample) {
            const double placed = std::min(32767.0, o + std::nearbyint(sample));
            // A sample that rounds to 0 is the source's floor and leaves the work as it is. Above
            // it the greater height wins. The cap at 32767 and the comparison with an existing
            // cell keep the value within int16_t.
            if (std::nearbyint(sample) > 0 && placed > row[c]) row[c] = static_cast<int16_t>(placed);
        },
        [&](int32_t c1, int32_t c2, float y) {
            if (draw) DrawPlacedSpan(w, c1, c2, y);
        });
    // A stop by Esc is reported through the shared error code, as there is no return value.
    if (!whole) CalcErrorCode = 1;
}

void PlaceReliefInFrameCentred(TReliefWork& raster, int32_t& rowIndex, const TVectorRecord& position, bool draw,
                               const TExtentsPair& frame, const std::string& reliefFile, const TVectorRecord& scale,
                               float angle) {
    PlaceReliefInFrame(raster, rowIndex, CentredPosition(position, scale, frame, angle), draw, frame, reliefFile,
                       scale, angle);
}

void PlaceReliefScaled(TFloatReliefWork& raster, const TVectorRecord& position, const TVectorRecord& scale, bool draw,
                       const TExtentsPair& frame, bool addMinimum, const std::string& reliefFile, float angle) {
    TReliefHeader s{};
    if (raster.RowTable.empty() || !ReadHeaderOf(reliefFile, s)) return;
    SanitizeReliefHeader(s);
    const TReliefHeader& w = raster.Header;
    // Float cells already hold heights, so no step conversion is needed and the factor is the
    // height scale alone.
    const double f = scale.Z;
    // For a height of 2, a minimum of -1 and a scale of 2 the base is 0 with addMinimum and 2
    // without it.
    const double o = position.Z + (addMinimum ? static_cast<double>(s.MinHeight) * scale.Z : 0.0);
    float* row = nullptr;
    const bool whole = PlaceSpans<float>(
        w, position, scale, frame, reliefFile, angle, f,
        [&](float y) { row = raster.RowTable[static_cast<size_t>(FloatWorkRowAtY(w, y))]; },
        [&](int32_t c, double sample) {
            const auto placed = static_cast<float>(o + sample);
            // Nothing is rounded here, so even the smallest sample above the floor can raise a
            // cell.
            if (sample > 0 && placed > row[c]) row[c] = placed;
        },
        [&](int32_t c1, int32_t c2, float y) {
            if (draw) DrawPlacedSpan(w, c1, c2, y);
        });
    // This engine reports a stop in ReliefStatus, not in CalcErrorCode as the 16-bit one does.
    if (!whole) ReliefStatus = kReliefStatusStopped;
}

void PlaceReliefCentred(TFloatReliefWork& raster, const TVectorRecord& position, const TVectorRecord& scale,
                        bool draw, const TExtentsPair& frame, bool addMinimum, const std::string& reliefFile,
                        float angle) {
    PlaceReliefScaled(raster, CentredPosition(position, scale, frame, angle), scale, draw, frame, addMinimum,
                      reliefFile, angle);
}

void PlaceReliefInWork(const TVectorRecord& position, const TVectorRecord& scale, uint8_t mode,
                       std::vector<TVectorRecord>& outline, bool draw, bool addMinimum, const std::string& reliefFile,
                       float angle) {
    (void)addMinimum;  // the 16-bit engine always adds the minimum
    TExtentsPair frame{};
    // The result may be ignored: if the header cannot be read, the engine's own header read fails
    // too and nothing is placed.
    ReadWorkReliefFrame(reliefFile, frame);
    int32_t count = 0;
    // Built before the work is opened, so the caller receives the outline even if opening fails.
    BuildPlacedReliefFrame(position, scale, frame, false, count, outline, angle);
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (CalcErrorCode == 0) {
        int32_t rowIndex = 0;
        PlaceReliefInFrame(raster, rowIndex, position, draw, frame, reliefFile, scale, angle);
    }
    // Closing follows every opening, also after an error or a stop; mode goes to the closing step
    // and not to the engine.
    CloseReliefWork(raster, snapshotFlag, mode);
}

void PlaceReliefInFloatWork(const TVectorRecord& position, const TVectorRecord& scale, uint8_t mode,
                            std::vector<TVectorRecord>& outline, bool draw, bool addMinimum,
                            const std::string& reliefFile, float angle) {
    TExtentsPair frame{};
    ReadReliefFileFrame(reliefFile, frame);
    int32_t count = 0;
    BuildPlacedReliefFrame(position, scale, frame, false, count, outline, angle);
    TFloatReliefWork raster;
    OpenFloatReliefWork(raster);
    if (ReliefStatus == 0) PlaceReliefScaled(raster, position, scale, draw, frame, addMinimum, reliefFile, angle);
    CloseFloatReliefWork(raster, true, mode);
}

// ---- The insert work file ------------------------------------------------------------------------

bool IsReliefFileUsable(const std::string& name) {
    if (!platform::IsRegularFile(name)) return false;
    TReliefHeader h{};
    if (!ReadHeaderOf(name, h)) return false;
    // Either float mark in the header is enough for four-byte cells. The size test asks for one
    // cell beyond the header, and the row readers check their own reads.
    const int64_t cell = h.Format == kReliefFormatFloat || h.HeightKind == kHeightKindFloat ? 4 : 2;
    return h.Rows > 0 && h.Columns > 0 && ReliefFileSizeOnDisk(name) >= kReliefHeaderSize + cell;
}

namespace {

// A usable relief file of 16-bit cells (the 16-bit engines would read float cells as pairs
// of two-byte cells).
bool IsRawReliefFileUsable(const std::string& name) {
    TReliefHeader h{};
    return IsReliefFileUsable(name) && ReadHeaderOf(name, h) && h.Format != kReliefFormatFloat &&
           h.HeightKind != kHeightKindFloat;
}

}  // namespace

void ChooseReliefFile(std::string& name, size_t maxLength) {
    name = SelectFileInStoredFolder(kReliefCopyFolderSection, FloatReliefMode != 0 ? kFloatReliefExtension : "",
                                    kReliefFileKind, 0);
    // A name that is too long is emptied, not cut, because a shortened path would name a different
    // file.
    if (name.size() > maxLength) name.clear();
}

// On success name becomes the work file's name; on failure it is empty, and callers can tell the
// outcome by that alone.
void LoadReliefIntoWork2(std::string& name, size_t maxLength) {
    // Deleted first, so that a work file from an earlier run cannot pass the check below when the
    // copy or the unpacking fails.
    DeleteFileQuiet(kInsertWorkFile);
    if (UpperExtension(name) == ".HRP") {
        if (platform::IsRegularFile(name)) ReadPackedRelief(name, kInsertWorkFile);
    } else if (IsReliefFileUsable(name)) {
        CopyWholeFile(name, kInsertWorkFile);
    }
    if (!IsRawReliefFileUsable(kInsertWorkFile)) {
        DeleteFileQuiet(kInsertWorkFile);
        name.clear();
        return;
    }
    NormalizeReliefRange(kInsertWorkFile);
    name = std::string(kInsertWorkFile).substr(0, maxLength);
}

void ImportReliefIntoWork2(std::string& name, size_t maxLength) {
    DeleteFileQuiet(kInsertWorkFile);
    const std::string ext = UpperExtension(name);
    bool ok = false;
    if (ext == ".HRS") {
        // Copied without conversion, unlike the other kinds. A zero result of CopyWholeFile is
        // taken as success, hence the negation.
        ok = IsReliefFileUsable(name) && !CopyWholeFile(name, kInsertWorkFile);
    } else if (ext == ".HRP") {
        if (platform::IsRegularFile(name)) {
            ReadPackedRelief(name, kInsertReducedFile);
            // The packed file is unpacked to an intermediate file, which is then converted to
            // float cells and deleted whether or not the conversion succeeded.
            ok = IsReliefFileUsable(kInsertReducedFile) && ConvertToFloatRelief(kInsertReducedFile, kInsertWorkFile);
            DeleteFileQuiet(kInsertReducedFile);
        }
    } else if (ext == ".RLF") {
        // Decoded into the reduced copy's name, so that the working relief stays untouched.
        if (platform::IsRegularFile(name)) {
            ok = DecodeRlfRelief(name, kInsertReducedFile) && IsReliefFileUsable(kInsertReducedFile) &&
                 ConvertToFloatRelief(kInsertReducedFile, kInsertWorkFile);
            DeleteFileQuiet(kInsertReducedFile);
        }
    } else if (IsReliefFileUsable(name)) {
        ok = ConvertToFloatRelief(name, kInsertWorkFile);
    }
    // A conversion can stop halfway, so the partial work file is removed before the empty name
    // reports the failure.
    if (!ok) {
        DeleteFileQuiet(kInsertWorkFile);
        name.clear();
        return;
    }
    name = std::string(kInsertWorkFile).substr(0, maxLength);
}

// Rewrites just the header in place, and only for a 16-bit file whose origin differs from zero by
// more than 0.0001; the cells and OriginZ stay as they are.
void ZeroInsertWorkOrigin(const std::string& name) {
    TReliefHeader h{};
    if (!ReadHeaderOf(name, h) || h.HeightKind == kHeightKindFloat) return;
    if (std::fabs(h.OriginX) <= 0.0001f && std::fabs(h.OriginY) <= 0.0001f) return;
    h.OriginX = h.OriginY = 0.0f;
    platform::HandleHold file;
    if (platform::OpenFile(name, platform::Access::ReadWrite, file.h) == 0) platform::WriteWhole(file.h, &h, sizeof h);
}

void ApplyReliefMirrorFlags(const std::string& name, uint8_t flags) {
    if ((flags & (kMirrorHeights | kMirrorRows | kMirrorColumns)) == 0) return;
    if ((flags & kMirrorHeights) != 0) RunReliefTransform(name, 3);
    if ((flags & kMirrorRows) != 0) RunReliefTransform(name, 2);
    if ((flags & kMirrorColumns) != 0) {
        // The column mirror reads one file and writes another, so the relief is first moved to its
        // .BAK name. After success the unmirrored relief remains there, replacing whatever had
        // that name before.
        const std::string backup = ChangeExtension(name, ".BAK");
        DeleteFileQuiet(backup);
        // If the move fails the column mirror is skipped, while height and row changes made above
        // remain.
        if (platform::MoveFile(name, backup, true) != 0) return;
        if (TransformReliefStream(backup, name, 1))
            UpdateReliefRawRange(name);
        else
            platform::MoveFile(backup, name, true);  // a failed transform leaves the file as it was
    }
}

}  // namespace zevo
