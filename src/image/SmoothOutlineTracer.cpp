/*
 * Traces the outlines of the scan raster and writes them to an output file as smoothed vector
 * records in millimetres. An outline walk feeds raster corners to the engine, which holds back the
 * start of a contour until it proves long enough, then converts, draws and buffers its points.
 * When the next contour starts or the walk ends, the buffered contour is shifted sideways,
 * smoothed and written; a contour that outgrows the buffer goes out as a chain of open pieces. The
 * closed routines expect the last record to repeat the first. Errors travel through one status
 * reference and end up in CalcErrorCode.
 */
#include "image/SmoothOutlineTracer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <climits>
#include <functional>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/WorkFiles.h"
#include "image/CentreLineTracer.h"
#include "image/OutlineCorners.h"
#include "image/ScanRaster.h"
#include "image/TraceWalk.h"
#include "platform/Dc.h"
#include "ui/Panels.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

namespace {

constexpr uint16_t kTraceColour = 1;
// Shifts below this many millimetres are left out.
constexpr float kLeastShift = 0.01f;
// |sine| of two lines taken as parallel by the shift.
constexpr double kShiftParallel = 0.00001;

// The weights of a kernel class, from the outermost to the centre, and their divisor.
struct Kernel {
    // One half of a symmetric kernel, centre weight last, so Weight mirrors it for positive and
    // negative offsets. Class 4 stores 1, 4, 6 and stands for the taps 1 4 6 4 1.
    std::array<int, 6> w{};
    int half = 0;  // taps = 2 half + 1
    // Equals the sum of the taps, so equal coordinates stay as they are. Class 10: 2 * (1 + 25 +
    // 53 + 93 + 182) + 316 = 1024.
    double divisor = 1;
};

// An even class and the odd one after it share a kernel, and half is never more than half the
// class. OpenPass relies on this to stay inside its run near the ends.
Kernel KernelOf(int cls) {
    switch (cls) {
        case 2:
        case 3: return Kernel{{1, 2}, 1, 4};
        case 4:
        case 5: return Kernel{{1, 4, 6}, 2, 16};
        case 6:
        case 7: return Kernel{{1, 8, 12, 22}, 3, 64};
        case 8:
        case 9: return Kernel{{1, 10, 20, 50, 94}, 4, 256};
        case 10: return Kernel{{1, 25, 53, 93, 182, 316}, 5, 1024};
        default: return Kernel{{1}, 0, 1};
    }
}

// The weight of the tap at offset j (-half ... half).
int Weight(const Kernel& k, int j) { return k.w[static_cast<size_t>(k.half - std::abs(j))]; }

// One pass of class cls over the period of n - 1 points of a closed contour.
void ClosedPass(std::vector<TVectorRecord>& p, int cls, std::vector<TVectorRecord>& scratch) {
    // The last record repeats the first, so n records hold n - 1 different points. Smoothing over
    // n would count the start point twice.
    const auto n = static_cast<int32_t>(p.size());
    const int32_t period = n - 1;
    const Kernel k = KernelOf(cls);
    if (k.half == 0 || period < 1) return;
    // The sums read this copy, because p is overwritten as the loop goes and later points still
    // need their unsmoothed neighbours.
    scratch = p;
    for (int32_t i = 0; i < period; ++i) {
        double x = 0, y = 0;
        for (int j = -k.half; j <= k.half; ++j) {
            // The double modulo wraps negative indices too, since % keeps the sign in C++. With
            // period 4, i = 0 and j = -5: -5 % 4 = -1, plus 4 gives 3. Contours shorter than the
            // kernel therefore work as well, with points used more than once.
            const TVectorRecord& q = scratch[static_cast<size_t>(((i + j) % period + period) % period)];
            x += Weight(k, j) * double{q.X};
            y += Weight(k, j) * double{q.Y};
        }
        p[static_cast<size_t>(i)].X = static_cast<float>(x / k.divisor);
        p[static_cast<size_t>(i)].Y = static_cast<float>(y / k.divisor);
    }
    // Repeats the smoothed first point at the end, so the contour stays closed exactly.
    p[static_cast<size_t>(period)].X = p[0].X;
    p[static_cast<size_t>(period)].Y = p[0].Y;
}

// One pass over an open run: the class at a point is at most its index + 1 from either end.
void OpenPass(TVectorRecord* p, int32_t n, int cls, std::vector<TVectorRecord>& scratch) {
    scratch.assign(p, p + n);
    for (int32_t i = 0; i < n; ++i) {
        // The class shrinks towards the ends so that no tap leaves the run: index 0 gets class 1
        // and stays put, index 1 gets class 2 with one neighbour a side, index 3 gets at most
        // class 4 with two. The fixed end points are what keeps corners and piece joints in place
        // during smoothing.
        const Kernel k = KernelOf(std::min({cls, i + 1, n - i}));
        if (k.half == 0) continue;
        double x = 0, y = 0;
        for (int j = -k.half; j <= k.half; ++j) {
            const TVectorRecord& q = scratch[static_cast<size_t>(i + j)];
            x += Weight(k, j) * double{q.X};
            y += Weight(k, j) * double{q.Y};
        }
        p[i].X = static_cast<float>(x / k.divisor);
        p[i].Y = static_cast<float>(y / k.divisor);
    }
}

// The corner at p2 of the contour moved by t to the outside of the ink.
TracePointF ShiftedCorner(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c, float t) {
    const TracePointF p1{a.X, a.Y}, p2{b.X, b.Y}, p3{c.X, c.Y};
    return OffsetCorner(p1, StaircasePoint(p1, p2, p3), p2, p3, t, PaperSide::MillimetreRight, kShiftParallel);
}

// Every point of the closed contour replaced by its shifted corner.
void ShiftClosedContour(std::vector<TVectorRecord>& p, float t) {
    const auto period = static_cast<int32_t>(p.size()) - 1;
    if (period < 2) return;
    // Corners are computed from the unshifted contour; with p itself, the previous neighbour would
    // already have moved.
    const std::vector<TVectorRecord> source = p;
    for (int32_t i = 0; i < period; ++i) {
        const TracePointF q = ShiftedCorner(source[static_cast<size_t>((i + period - 1) % period)],
                                            source[static_cast<size_t>(i)],
                                            source[static_cast<size_t>((i + 1) % period)], t);
        p[static_cast<size_t>(i)].X = q.x;
        p[static_cast<size_t>(i)].Y = q.y;
    }
    p[static_cast<size_t>(period)].X = p[0].X;
    p[static_cast<size_t>(period)].Y = p[0].Y;
}

// The same for an open piece; its end points move with their one segment.
void ShiftOpenRun(std::vector<TVectorRecord>& p, float t) {
    const auto n = static_cast<int32_t>(p.size());
    if (n < 2) return;
    const std::vector<TVectorRecord> s = p;
    for (int32_t i = 0; i < n; ++i) {
        TracePointF q;
        if (i == 0) {
            // A point before the first on the line of the first segment.
            const TVectorRecord before{10, 2 * s[0].X - s[1].X, 2 * s[0].Y - s[1].Y, 0};
            q = ShiftedCorner(before, s[0], s[1], t);
        } else if (i == n - 1) {
            const TVectorRecord after{10, 2 * s[static_cast<size_t>(i)].X - s[static_cast<size_t>(i - 1)].X,
                                      2 * s[static_cast<size_t>(i)].Y - s[static_cast<size_t>(i - 1)].Y, 0};
            q = ShiftedCorner(s[static_cast<size_t>(i - 1)], s[static_cast<size_t>(i)], after, t);
        } else {
            q = ShiftedCorner(s[static_cast<size_t>(i - 1)], s[static_cast<size_t>(i)], s[static_cast<size_t>(i + 1)], t);
        }
        p[static_cast<size_t>(i)].X = q.x;
        p[static_cast<size_t>(i)].Y = q.y;
    }
}

// ---- The engine -------------------------------------------------------------------------

class SmoothOutlineEngine {
public:
    // A factor below 1 is raised to 1, as Add divides by it in the reduced view. The engine keeps
    // references to out and status, so both must outlive it.
    SmoothOutlineEngine(const TSmoothTraceSettings& s, TFileVar& out, int32_t factor, int32_t firstScreenRow,
                        bool reduced, float pw, float ph, float x0, float y0, int32_t rows, int32_t& status)
        : s_(s),
          out_(out),
          factor_(std::max(factor, 1)),
          firstScreenRow_(firstScreenRow),
          reduced_(reduced),
          pw_(pw),
          ph_(ph),
          x0_(x0),
          y0_(y0),
          rows_(rows),
          status_(status) {
        contour_.reserve(static_cast<size_t>(s.PointLimit));
        held_.reserve(static_cast<size_t>(s.RunLength) + 1);
    }

    // PushSmoothPoint: the walk's points; the first M after a start are held back.
    void Offer(uint8_t op, int32_t c, int32_t r) {
        // A new start drops whatever is still held: the contour before it was too short and leaves
        // no trace on the screen or in the file.
        if (op == kTraceOpMove) {
            held_.clear();
            held_.push_back(Cell{c, r});
            holding_ = true;
            return;
        }
        if (!holding_) {
            Add(kTraceOpDraw, c, r);
            return;
        }
        // Holds the start and up to RunLength draws. With RunLength 2, the third draw after the
        // start releases the contour; with 0 the first one does.
        if (static_cast<int32_t>(held_.size()) < s_.RunLength + 1) {
            held_.push_back(Cell{c, r});
            return;
        }
        // The held start is replayed as a move, and that move makes Add process the contour
        // buffered before it.
        Add(kTraceOpMove, held_[0].c, held_[0].r);
        for (size_t i = 1; i < held_.size(); ++i) Add(kTraceOpDraw, held_[i].c, held_[i].r);
        Add(kTraceOpDraw, c, r);
        held_.clear();
        holding_ = false;
    }

    // The final move: the last contour is processed.
    void Finish() { StartContour(); }

private:
    struct Cell {
        int32_t c, r;
    };

    // AddSmoothPoint: converts to millimetres, draws and collects.
    void Add(uint8_t op, int32_t c, int32_t r) {
        // Raster rows count downwards and Y upwards, hence rows_ - r. With 100 rows, a pixel
        // height of 0.1 and y0 = 0, row 30 lies at Y = 7.
        const TVectorRecord record{op, static_cast<float>(c) * pw_ + x0_,
                                   static_cast<float>(rows_ - r) * ph_ + y0_, 0.0f};
        const int32_t row = r - firstScreenRow_;
        // Integer division when reduced: at factor 4, column 10 is drawn at x = 2, enlarged at x =
        // 40. This affects the preview alone; the record keeps the full resolution.
        const int x = reduced_ ? c / factor_ : c * factor_;
        const int y = reduced_ ? row / factor_ : row * factor_;
        if (op == kTraceOpMove) {
            MoveToPoint(x, y);
            // Must run before the push below, or the new start point would become the end of the
            // previous contour.
            StartContour();
        } else {
            LineToPoint(x, y);
            // Checked before the push, so the piece written holds PointLimit points and the new
            // point becomes the second one of the next piece.
            if (static_cast<int32_t>(contour_.size()) >= s_.PointLimit) WritePiece();
        }
        contour_.push_back(record);
    }

    // Processes the collected contour (a whole one when it holds at least M points, the
    // last piece of a long one always) and empties the buffer.
    void StartContour() {
        // Once a piece has been written, the rest of the contour is no longer a closed loop in the
        // buffer, so it is finished as an open run instead of going through the closed smoothing.
        if (split_) {
            if (contour_.size() > 1) ProcessPiece();
        } else if (static_cast<int32_t>(contour_.size()) >= std::max(s_.RunLength, 2)) {
            ProcessSmoothContour();
        }
        contour_.clear();
        split_ = false;
    }

    // A full buffer of an unfinished contour: written as an open piece; the next piece
    // goes on from its last point.
    void WritePiece() {
        // Saved before ProcessPiece, which shifts the buffer in place. The next piece has to start
        // from the unshifted point, or the shift would be applied to it twice.
        const TVectorRecord last = contour_.back();
        ProcessPiece();
        contour_.clear();
        contour_.push_back(last);
        contour_.back().Op = kTraceOpDraw;
        // Set after the write, so the first piece still opens with a move and the later ones carry
        // on with draws.
        split_ = true;
    }

    // Pieces get no corner search, and the end points stay unsmoothed, so smoothing cannot pull
    // neighbouring pieces apart.
    void ProcessPiece() {
        if (s_.Tolerance > kLeastShift) ShiftOpenRun(contour_, s_.Tolerance);
        if (s_.Level > 1) SmoothOpenRun(contour_.data(), static_cast<int32_t>(contour_.size()), s_.Level);
        if (!split_) contour_.front().Op = kTraceOpMove;
        WriteContour(!split_);
    }

    // The shift comes first, so the corner search and the smoothing work on the moved contour.
    void ProcessSmoothContour() {
        if (s_.Tolerance > kLeastShift) ShiftClosedContour(contour_, s_.Tolerance);
        if (s_.Level > 1) SmoothContourWithCorners(contour_, s_.Level, s_.CornerLimit, s_.LengthFactor);
        WriteContour(true);
    }

    // Writes the buffer: a move first when `fresh`, draws after it, Z 0.
    void WriteContour(bool fresh) {
        // Sets the op of every record anew, so the codes left by the collecting and smoothing
        // steps do not reach the file.
        for (size_t i = 0; i < contour_.size(); ++i) {
            contour_[i].Op = i == 0 && fresh ? kTraceOpMove : kTraceOpDraw;
            contour_[i].Z = 0;
        }
        int32_t written = 0;
        BlockWriteWithStatus(out_, contour_.data(), static_cast<int32_t>(contour_.size()), written);
        // A short write is noted but does not stop the walk; the status stays set through later
        // successful writes.
        if (written != static_cast<int32_t>(contour_.size())) status_ = kSmoothStatusShortWrite;
    }

    const TSmoothTraceSettings s_;
    TFileVar& out_;
    const int32_t factor_;
    const int32_t firstScreenRow_;
    const bool reduced_;
    const float pw_, ph_, x0_, y0_;
    const int32_t rows_;
    int32_t& status_;
    // Points of the current contour or piece in millimetres, not yet shifted or smoothed while
    // they are collected.
    std::vector<TVectorRecord> contour_;
    // Raster corners of a contour that has not yet proved long enough.
    std::vector<Cell> held_;
    bool holding_ = false;
    // True while the contour in the buffer already has a piece in the file.
    bool split_ = false;
};

}  // namespace

// Brings the caller's values into the ranges the engine counts on. With pw = 0.1, a tolerance of
// 0.5 is cut to 0.2, two pixel widths, and a negative one becomes 0, which turns the shift off.
TSmoothTraceSettings ClampSmoothTraceSettings(int32_t level, float tolerance, int32_t runLength, float lengthFactor,
                                              float cornerFactor, int32_t pointLimit, float pw) {
    TSmoothTraceSettings s;
    s.Level = std::clamp(level, 6, 20);
    s.Tolerance = std::max(0.0f, std::min(tolerance, 2 * pw));
    s.RunLength = std::clamp(runLength, 0, 200);
    s.LengthFactor = lengthFactor;
    // A limit of 0 switches the corner search off, so a factor of 2 or more smooths the whole
    // contour evenly. Otherwise the factor counts in pixel widths: 0.52 at pw = 0.1 gives 0.052
    // mm.
    s.CornerLimit = cornerFactor >= 2.0f ? 0.0f : cornerFactor * pw;
    // The buffer holds at least a few points, so a long contour always moves on.
    s.PointLimit = std::max(pointLimit, 16);
    return s;
}

// Translates an amount into the kernel classes to run one after the other. 16 gives a light pass
// of class 4 and then class 10; 45 gives four passes of class 10. Below 2 or above 200 the list is
// empty and the points stay as they are.
std::vector<int> SmoothingPasses(int32_t amount) {
    if (amount >= 2 && amount <= 13) return {amount};
    if (amount >= 14 && amount <= 19) return {4, 10};
    int count = 0;
    if (amount >= 20 && amount <= 29) count = 2;
    else if (amount >= 30 && amount <= 39) count = 3;
    else if (amount >= 40 && amount <= 49) count = 4;
    else if (amount >= 50 && amount <= 99) count = 5;
    else if (amount >= 100 && amount <= 149) count = 10;
    else if (amount >= 150 && amount <= 199) count = 15;
    else if (amount == 200) count = 20;
    return std::vector<int>(static_cast<size_t>(count), 10);
}

// The scratch buffer is shared by the passes, so its memory is reused. Fewer than 3 records are
// left untouched.
void SmoothClosedContour(std::vector<TVectorRecord>& points, int32_t amount) {
    if (points.size() < 3) return;
    std::vector<TVectorRecord> scratch;
    for (const int cls : SmoothingPasses(amount)) ClosedPass(points, cls, scratch);
}

// Works in place on part of a larger array, which lets the corner smoothing treat one stretch at a
// time. The first and last points do not move.
void SmoothOpenRun(TVectorRecord* points, int32_t n, int32_t amount) {
    if (n < 3) return;
    std::vector<TVectorRecord> scratch;
    for (const int cls : SmoothingPasses(amount)) OpenPass(points, n, cls, scratch);
}

// Smooths a closed contour but keeps its sharp corners. When corners are found, the contour
// afterwards starts at the first of them instead of its old start point.
void SmoothContourWithCorners(std::vector<TVectorRecord>& points, int32_t level, float cornerLimit,
                              float lengthFactor) {
    const auto n = static_cast<int32_t>(points.size());
    if (n < 3) return;
    const int32_t period = n - 1;
    std::vector<bool> corner(static_cast<size_t>(period), false);
    bool anyCorner = false;
    if (cornerLimit > 0) {
        // A trial pass on a copy: a strong smoothing pulls a sharp corner far from its place and
        // hardly moves a straight stretch, so the distance moved measures the sharpness.
        std::vector<TVectorRecord> smoothed = points, scratch;
        ClosedPass(smoothed, 10, scratch);
        std::vector<double> distance(static_cast<size_t>(period));
        for (int32_t i = 0; i < period; ++i)
            distance[static_cast<size_t>(i)] =
                std::hypot(double{points[static_cast<size_t>(i)].X} - smoothed[static_cast<size_t>(i)].X,
                           double{points[static_cast<size_t>(i)].Y} - smoothed[static_cast<size_t>(i)].Y);
        for (int32_t i = 0; i < period; ++i) {
            const double d = distance[static_cast<size_t>(i)];
            const double before = distance[static_cast<size_t>((i + period - 1) % period)];
            const double after = distance[static_cast<size_t>((i + 1) % period)];
            // A corner must move further than the limit and further than both neighbours, so the
            // points beside the peak of a bend do not count as corners of their own.
            corner[static_cast<size_t>(i)] = d > cornerLimit && d > before && d > after;
            anyCorner = anyCorner || corner[static_cast<size_t>(i)];
        }
    }
    if (!anyCorner) {
        // Short contours get a weaker smoothing. With 5 records and a length factor of 0.75, 3.75
        // rounds to 4, so a level of 6 is lowered to 4.
        SmoothClosedContour(points, std::min(level, static_cast<int32_t>(std::nearbyint(n * lengthFactor))));
        return;
    }
    // Starting at a corner means no stretch runs across the seam. With a period of 100 and corners
    // at 20 and 70, the corners land at 0 and 50, and the closing copy at 100.
    int32_t first = 0;
    while (!corner[static_cast<size_t>(first)]) ++first;
    std::vector<TVectorRecord> rotated;
    rotated.reserve(static_cast<size_t>(n));
    std::vector<bool> isCorner;
    for (int32_t i = 0; i < period; ++i) {
        const auto k = static_cast<size_t>((first + i) % period);
        rotated.push_back(points[k]);
        rotated.back().Op = 10;
        isCorner.push_back(corner[k]);
    }
    rotated.push_back(rotated[0]);
    // The closing copy counts as a corner, which ends the last stretch; with a single corner the
    // whole contour is one stretch.
    isCorner.push_back(true);
    rotated[0].Op = 11;
    int32_t start = 0;
    for (int32_t i = 1; i < n; ++i) {
        if (!isCorner[static_cast<size_t>(i)]) continue;
        // Both corners belong to the stretch, and neighbouring stretches share one. That works
        // because the open smoothing leaves its end points alone.
        SmoothOpenRun(rotated.data() + start, i - start + 1, level);
        start = i;
    }
    rotated.back().Op = 10;
    points = std::move(rotated);
}

// Runs the trace without setting up the screen or clearing CalcErrorCode, which it reads at the
// end; the caller must do both beforehand.
void RunSmoothOutlineTracer(int32_t factor, int32_t firstScreenRow, bool reduced, float pw, float ph, float x0,
                            float y0, int32_t level, float tolerance, int32_t runLength, float lengthFactor,
                            float cornerFactor, int32_t pointLimit, int32_t width, int32_t height,
                            const std::string& rasterFile, const std::string& workFile, int32_t& status,
                            const std::string& target) {
    const TSmoothTraceSettings settings =
        ClampSmoothTraceSettings(level, tolerance, runLength, lengthFactor, cornerFactor, pointLimit, pw);
    status = 0;
    ReliefStatus = 0;
    bool cancelled = false;
    const TraceSetup setup = RunTraceOnBlocks(
        rasterFile, workFile, target, width, height, std::min<int64_t>(TraceDiskFreeTestSeam(0), INT32_MAX), [&](TraceBlocks& blocks, TFileVar& out) {
            SmoothOutlineEngine engine(settings, out, factor, firstScreenRow, reduced, pw, ph, x0, y0, height, status);
            OutlineWalk<SmoothOutlineEngine> walk(blocks, engine, width, height);
            if (walk.ScanRows([&] {
                    // Once Esc has been seen the flag stays set, so a later query cannot undo the
                    // cancel.
                    cancelled = cancelled || ReliefEscPressed();
                    // Finish depends on the result of ScanRows, as the last contour is still in
                    // the buffer when the walk ends and no further move will push it out.
                    return cancelled;
                }))
                engine.Finish();
        });
    // The later checks win: a cancel replaces a short write noted by the engine, and a missing
    // raster is reported as a cancel too. CalcErrorCode counts when nothing else has set the
    // status.
    if (setup == TraceSetup::NoDisk) status = kSmoothStatusNoDisk;
    if (setup == TraceSetup::NoRaster) status = kSmoothStatusCancelled;
    if (cancelled) status = kSmoothStatusCancelled;
    if (status == 0 && CalcErrorCode > 0) status = CalcErrorCode;
}

void TraceSmoothOutlines(int32_t factor, int32_t firstScreenRow, bool reduced, float pw, float ph, float x0,
                         float y0, int32_t level, float tolerance, int32_t runLength, float lengthFactor,
                         float cornerFactor, int32_t pointLimit, const std::string& target) {
    PumpMessages();
    // The engine draws without checking bounds, so the clip keeps its lines below the header and
    // left of the menu panel until it is reset at the end.
    SetClipWindow(0, HeaderHeight, MenuPanelLeft - 1, ScreenHeight);
    SetDrawMode(platform::R2_COPYPEN, kTraceColour);
    // Cleared first, or an error left from an earlier command would be taken as the result of this
    // trace.
    CalcErrorCode = 0;
    int32_t status = 0;
    RunSmoothOutlineTracer(factor, firstScreenRow, reduced, pw, ph, x0, y0, level, tolerance, runLength,
                           lengthFactor, cornerFactor, pointLimit, ScanWidth, ScanHeight, WorkFilePath(kScanFile),
                           WorkFilePath(kScanWorkFile), status, target);
    CalcErrorCode = status;
    ResetClipWindow();
}

void TraceSmoothOutlinesDefault(float pw, float ph, float x0, float y0, const std::string& target) {
    // The factor 0 becomes 1 in the engine. With pw = 0.1 the shift is 0.05 mm and the corner
    // limit 0.052 mm, and a contour needs 41 draws after its start to be written. Pixels narrower
    // than 0.02 mm get no shift, as half their width falls below kLeastShift.
    TraceSmoothOutlines(0, 0, false, pw, ph, x0, y0, 6, pw / 2, 40, 0.75f, 0.52f, 100000, target);
}

}  // namespace zevo
