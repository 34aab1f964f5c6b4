#include "toolpath/HatchEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/VectorFileOps.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "toolpath/RecordConversion.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

constexpr int32_t kBandTarget = 6000;       // records a band aims at
constexpr int32_t kBandMinimum = 750;       // a smaller target gives error 23
constexpr int32_t kOneBandBelow = 15000;    // a smaller source is one band
constexpr int32_t kBandCapacity = 30000;    // a band counting this many records is refused
constexpr size_t kMaxBandLines = 45000;     // lines one band may hand to the linking
constexpr int kMaxRetries = 10;             // nudges of one scan line before it is given up
constexpr float kLimitMargin = 0.01f;       // the data extents are widened by this
constexpr float kExtentStart = 10000.0f;    // the extents search starts from +-this
constexpr size_t kFlushAt = 997;            // linked records waiting before they are written
constexpr size_t kReadBlock = 1000;         // records of the engine's block buffers
constexpr uint32_t kEscSteps = 256;         // link steps between two looks for Esc
constexpr int kCopyMode = 13;               // the copy draw mode
constexpr int32_t kLongPairRows = 64;       // a segment over more rows is checked at every scan line
constexpr int64_t kLongPairCells = 4096;    // a segment over more cells is checked at every link test
constexpr double kLinkCellSpacings = 8;     // link-test cells are this many spacings wide
constexpr double kMaxLinkCells = 4.0e6;    // cells of the link grid at most (coarser beyond)

// Turns (x, y) about the origin by angle through polar form (the angle of x = 0 is +-pi/2 by
// the sign of y). An angle of exactly 0 leaves the point as it is.
void RotatePointByAngle(double& x, double& y, double angle) {
    if (angle == 0) return;
    const double r = std::sqrt(x * x + y * y);
    double a;
    if (x == 0) {
        a = y < 0 ? -kPi / 2 : kPi / 2;
    } else {
        a = std::atan(y / x);
        if (x < 0) a += kPi;
    }
    a += angle;
    x = r * std::cos(a);
    y = r * std::sin(a);
}

TVectorRecord2D Rotated(const TVectorRecord2D& r, double angle) {
    double x = r.X, y = r.Y;
    RotatePointByAngle(x, y, angle);
    return TVectorRecord2D{r.Op, static_cast<float>(x), static_cast<float>(y)};
}

bool IsSegmentEnd(uint8_t op) { return op == op::Point || op == op::Point3D; }

// ---- The segments of a band by rows -----------------------------------------------------
// The band buffer is one chain: the pair (k-1, k) joins record k-1 to record k. Each pair is
// listed in the rows of one spacing that its Y range touches (a pair over more than
// kLongPairRows rows in a list of its own that every query takes), so that a scan line
// visits only the pairs that can reach it. The rows (and the cells of the link grid below)
// only choose candidates; every test on them is the exact one of the walk over the chain.

class BandIndex {
public:
    void Build(const TVectorRecord2D* band, size_t count, double rowHeight) {
        rows_ = 0;
        start_.clear();
        pairs_.clear();
        long_.clear();
        if (count < 2) return;
        double lo = INFINITY, hi = -INFINITY;
        for (size_t k = 0; k < count; ++k) {
            const double y = band[k].Y;
            if (y < lo) lo = y;
            if (y > hi) hi = y;
        }
        base_ = lo;
        rowHeight_ = rowHeight;
        if (!(hi >= lo) || !(rowHeight_ > 0)) {
            base_ = 0;
            rowHeight_ = 1;
            hi = lo = 0;
        }
        const double span = (hi - lo) / rowHeight_;
        rows_ = static_cast<int32_t>(std::min(span, 1.0e6)) + 1;
        start_.assign(static_cast<size_t>(rows_) + 1, 0);
        // First pass counts the entries of each row, the second fills them in pair order.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<uint32_t> fill;
            if (pass == 1) {
                for (int32_t r = 0; r < rows_; ++r) start_[r + 1] += start_[r];
                pairs_.resize(start_[rows_]);
                fill.assign(start_.begin(), start_.end() - 1);
            }
            for (size_t k = 1; k < count; ++k) {
                const double a = band[k - 1].Y, b = band[k].Y;
                const int32_t r0 = Row(std::min(a, b)), r1 = Row(std::max(a, b));
                if (r1 - r0 + 1 > kLongPairRows || a != a || b != b) {
                    if (pass == 0) long_.push_back(static_cast<uint32_t>(k));
                    continue;
                }
                for (int32_t r = r0; r <= r1; ++r) {
                    if (pass == 0)
                        ++start_[r + 1];
                    else
                        pairs_[fill[r]++] = static_cast<uint32_t>(k);
                }
            }
        }
    }

    // The pairs listed in the row of y, in chain order.
    void PairsAt(double y, std::vector<uint32_t>& out) const {
        out.clear();
        if (rows_ == 0) return;
        const int32_t r = Row(y);
        std::merge(pairs_.begin() + start_[r], pairs_.begin() + start_[r + 1], long_.begin(), long_.end(),
                   std::back_inserter(out));
    }

private:
    int32_t Row(double y) const {
        const double v = (y - base_) / rowHeight_;
        if (!(v >= 0)) return 0;
        if (v >= rows_) return rows_ - 1;
        return static_cast<int32_t>(v);
    }

    double base_ = 0, rowHeight_ = 1;
    int32_t rows_ = 0;
    std::vector<uint32_t> start_;
    std::vector<uint32_t> pairs_;
    std::vector<uint32_t> long_;
};

// The same pairs in a grid of cells one spacing high and several wide, for the link tests:
// a link is short, so it looks at the pairs of a few cells only. A pair over more than
// kLongPairCells cells is checked at every query.
class LinkGrid {
public:
    void Build(const TVectorRecord2D* band, size_t count, double spacing) {
        cols_ = rows_ = 0;
        start_.clear();
        pairs_.clear();
        long_.clear();
        seen_.assign(count, 0);
        stamp_ = 0;
        widest_ = 0;
        if (count < 2) return;
        double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
        for (size_t k = 0; k < count; ++k) {
            const double x = band[k].X, y = band[k].Y;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        if (!(x1 >= x0 && y1 >= y0)) x0 = x1 = y0 = y1 = 0;
        baseX_ = x0;
        baseY_ = y0;
        height_ = spacing;
        width_ = kLinkCellSpacings * spacing;
        // Not more than kMaxLinkCells cells: coarser cells for a fine spacing on a large area.
        const double cells = ((x1 - x0) / width_ + 1) * ((y1 - y0) / height_ + 1);
        if (cells > kMaxLinkCells) {
            const double grow = std::sqrt(cells / kMaxLinkCells);
            width_ *= grow;
            height_ *= grow;
        }
        cols_ = static_cast<int32_t>((x1 - x0) / width_) + 1;
        rows_ = static_cast<int32_t>((y1 - y0) / height_) + 1;
        start_.assign(static_cast<size_t>(cols_) * rows_ + 1, 0);
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<uint32_t> fill;
            if (pass == 1) {
                for (size_t c = 0; c + 1 < start_.size(); ++c) start_[c + 1] += start_[c];
                pairs_.resize(start_.back());
                fill.assign(start_.begin(), start_.end() - 1);
            }
            for (size_t k = 1; k < count; ++k) {
                const double ax = band[k - 1].X, ay = band[k - 1].Y, bx = band[k].X, by = band[k].Y;
                const int32_t c0 = Col(std::min(ax, bx)), c1 = Col(std::max(ax, bx));
                const int32_t r0 = Row(std::min(ay, by)), r1 = Row(std::max(ay, by));
                const int64_t n = static_cast<int64_t>(c1 - c0 + 1) * (r1 - r0 + 1);
                if (n > kLongPairCells || !std::isfinite(ax + ay + bx + by)) {
                    if (pass == 0) long_.push_back(static_cast<uint32_t>(k));
                    continue;
                }
                if (pass == 0) widest_ = std::max(widest_, std::fabs(bx - ax));
                for (int32_t c = c0; c <= c1; ++c)
                    for (int32_t r = r0; r <= r1; ++r) {
                        const size_t cell = Cell(c, r);
                        if (pass == 0)
                            ++start_[cell + 1];
                        else
                            pairs_[fill[cell]++] = static_cast<uint32_t>(k);
                    }
            }
        }
    }

    // Calls test(k) once for every pair whose cells reach the box of a link from x0 to x1
    // (widened by the 0.0001 of a link or pair length that the crossing test allows) and from
    // y0 to y1, and for the long pairs; stops at the first true and answers it.
    template <class Test>
    bool Any(double x0, double x1, double y0, double y1, Test test) {
        if (cols_ == 0) return false;
        const double margin = 0.0001 * ((x1 - x0) + widest_) + 1e-9;
        x0 -= margin;
        x1 += margin;
        for (uint32_t k : long_)
            if (test(k)) return true;
        if (++stamp_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0);
            stamp_ = 1;
        }
        const int32_t c0 = Col(x0), c1 = Col(x1), r0 = Row(y0), r1 = Row(y1);
        for (int32_t c = c0; c <= c1; ++c)
            for (int32_t r = r0; r <= r1; ++r) {
                const size_t cell = Cell(c, r);
                for (uint32_t i = start_[cell]; i < start_[cell + 1]; ++i) {
                    const uint32_t k = pairs_[i];
                    if (seen_[k] == stamp_) continue;
                    seen_[k] = stamp_;
                    if (test(k)) return true;
                }
            }
        return false;
    }

private:
    static int32_t Clamp(double v, int32_t n) {
        if (!(v >= 0)) return 0;
        if (v >= n) return n - 1;
        return static_cast<int32_t>(v);
    }
    int32_t Col(double x) const { return Clamp((x - baseX_) / width_, cols_); }
    int32_t Row(double y) const { return Clamp((y - baseY_) / height_, rows_); }
    // Column by column: a zig-zag's links run from one scan line to the next at nearly the
    // same X, so the cells of one link and of the next lie side by side in memory.
    size_t Cell(int32_t c, int32_t r) const { return static_cast<size_t>(c) * rows_ + r; }

    double baseX_ = 0, baseY_ = 0, width_ = 1, height_ = 1;
    double widest_ = 0;  // the largest X extent of a pair in the cells
    int32_t cols_ = 0, rows_ = 0;
    std::vector<uint32_t> start_;
    std::vector<uint32_t> pairs_;
    std::vector<uint32_t> long_;
    std::vector<uint32_t> seen_;  // the query that last tested each pair
    uint32_t stamp_ = 0;
};

struct Crossing {
    float x;
    uint32_t order;  // position in the list: among equal Xs the later one is taken first
};

struct LinkLine {
    TVectorRecord2D start, end;
};

// ---- One run of the engine --------------------------------------------------------------

class HatchRun {
public:
    HatchRun(THatchParams& params, int16_t pen, uint8_t& error) : p_(params), pen_(pen), error_(error) {}

    void Run(const std::string& sourceName, const std::string& destinationName);
    // The same run on records in memory: source is taken and handed back turned, the lines
    // are appended to lines and the band lines wait in memory instead of "HELP.TMP".
    void RunInMemory(std::vector<TVectorRecord2D>& source, std::vector<TVectorRecord2D>& lines);

private:
    // Stage 1: the source in memory, its extents and the checks before anything is written.
    bool LoadAndCheck(const std::string& sourceName);
    bool CheckSource();
    // Stage 2: the limit rectangle and the turn into the frame of horizontal lines.
    void RotateSource();
    void WriteRotatedSource(const std::string& sourceName);
    void PrepareBands();
    // The output of the lines and of the band lines: the files, or memory (memoryLines_ set).
    void PutLine(const TVectorRecord2D& r) {
        if (memoryLines_)
            memoryLines_->push_back(r);
        else
            destination_.Put(&r);
    }
    void PutBandLine(const TVectorRecord2D& r) {
        if (memoryLines_)
            bandLines_.push_back(r);
        else
            help_.Put(&r);
    }
    bool LinesFailed() const { return !memoryLines_ && destination_.Failed(); }
    bool BandLinesFailed() const { return !memoryLines_ && help_.Failed(); }
    // Stage 3: the bands.
    void RunBands();
    void FillBand(float top, float bottom, int32_t& counted);
    void GenerateBandLines(bool linking);
    bool FindScanCrossings();
    void EmitHatchPoint(bool line, double x);
    void WritePoint(uint8_t op, double x, double y);
    void LinkBandLines();
    bool LinkCrossesContour(double ax, double ay, double bx, double by);
    void FlushLinked(std::vector<TVectorRecord2D>& out);
    void Fail(uint8_t code) {
        if (error_ == kHatchOk) error_ = code;
    }

    THatchParams& p_;
    int16_t pen_;
    uint8_t& error_;

    std::vector<TVectorRecord2D> source_;
    std::vector<TVectorRecord2D> bandBuffer_;
    const TVectorRecord2D* band_ = nullptr;  // the current band: source_ or bandBuffer_
    size_t bandCount_ = 0;
    BandIndex index_;
    LinkGrid linkGrid_;

    RecordWriter destination_{sizeof(TVectorRecord2D), kReadBlock};
    RecordWriter help_{sizeof(TVectorRecord2D), kReadBlock};
    std::string helpName_;
    std::vector<TVectorRecord2D>* memoryLines_ = nullptr;  // in memory: the lines go here
    std::vector<TVectorRecord2D> bandLines_;                // in memory: the lines of the band
    int64_t helpCountBeforeBand_ = 0;                       // records put into "HELP.TMP" before the band
    bool linking_ = false;

    double y_ = 0;            // the current scan line, rotated frame
    float bandBottom_ = 0;
    double nudge_ = 0, linkWindow_ = 0, linkReach_ = 0;
    bool nudgeUp_ = false;    // a line of this band succeeded: nudge upwards
    std::vector<Crossing> crossings_;
    std::vector<uint32_t> rowPairs_;
    bool pendingMove_ = false;
    double pendingX_ = 0, pendingY_ = 0;
};

void HatchRun::Run(const std::string& sourceName, const std::string& destinationName) {
    if (!LoadAndCheck(sourceName)) return;
    if (p_.Angle != 0) {
        RotateSource();
        WriteRotatedSource(sourceName);
    }
    PrepareBands();
    helpName_ = InWorkFolder(kHatchBandFile);

    if (!destination_.Create(destinationName)) {
        Fail(kHatchBadData);
        return;
    }
    RunBands();
    if (!destination_.Close()) Fail(kHatchBadData);
}

void HatchRun::RunInMemory(std::vector<TVectorRecord2D>& source, std::vector<TVectorRecord2D>& lines) {
    source_.swap(source);
    memoryLines_ = &lines;
    if (CheckSource()) {
        if (p_.Angle != 0) RotateSource();
        PrepareBands();
        RunBands();
    }
    source_.swap(source);
}

void HatchRun::PrepareBands() {
    nudge_ = p_.Spacing / 20.0;
    linkWindow_ = 1.9 * p_.Spacing;
    linkReach_ = (36.0 * p_.Spacing) * (36.0 * p_.Spacing);
    linking_ = p_.LinkLines != 0;
}

bool HatchRun::LoadAndCheck(const std::string& sourceName) {
    if (!ReadWholeFile(sourceName, source_)) source_.clear();
    return CheckSource();
}

bool HatchRun::CheckSource() {
    if (source_.empty()) {
        error_ = kHatchEmptySource;
        return false;
    }
    if (!(p_.EndDistance >= 0)) p_.EndDistance = 0;
    if (!(std::fabs(p_.Angle) < kTwoPi)) {
        error_ = kHatchBadAngle;
        return false;
    }
    if (!(std::isfinite(p_.Spacing) && p_.Spacing > 0)) {
        error_ = kHatchBadData;
        return false;
    }

    float minX = kExtentStart, minY = kExtentStart, maxX = -kExtentStart, maxY = -kExtentStart;
    for (const TVectorRecord2D& r : source_) {
        if (!IsSegmentEnd(r.Op)) continue;
        const float x = r.X, y = r.Y;
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
    }
    if (p_.BoxFromData == 1) {
        p_.MinX = minX - kLimitMargin;
        p_.MaxX = maxX + kLimitMargin;
        p_.MaxY = maxY + kLimitMargin;
        p_.MinY = minY - kLimitMargin;
    } else if (!(minX >= p_.MinX && maxX <= p_.MaxX && maxY <= p_.MaxY && minY >= p_.MinY)) {
        // Touching the limit is allowed; a limit that is not a number is refused too.
        error_ = kHatchOutsideLimit;
        return false;
    }
    return true;
}

void HatchRun::RotateSource() {
    const double angle = p_.Angle;
    if (p_.BoxFromData == 0) {
        // The limit rectangle bounds the hatched area through the even-odd rule.
        source_.push_back({op::ContourStart, p_.MinX, p_.MinY});
        source_.push_back({op::Point, p_.MaxX, p_.MinY});
        source_.push_back({op::Point, p_.MaxX, p_.MaxY});
        source_.push_back({op::Point, p_.MinX, p_.MaxY});
        source_.push_back({op::Point, p_.MinX, p_.MinY});
        p_.BoxFromData = 1;
    }
    const double cornersX[4] = {p_.MinX, p_.MaxX, p_.MaxX, p_.MinX};
    const double cornersY[4] = {p_.MinY, p_.MinY, p_.MaxY, p_.MaxY};
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        double x = cornersX[i], y = cornersY[i];
        RotatePointByAngle(x, y, -angle);
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        minX = std::min(minX, fx);
        maxX = std::max(maxX, fx);
        minY = std::min(minY, fy);
        maxY = std::max(maxY, fy);
    }
    p_.MinX = minX - kLimitMargin;
    p_.MaxX = maxX + kLimitMargin;
    p_.MaxY = maxY + kLimitMargin;
    p_.MinY = minY - kLimitMargin;
    for (TVectorRecord2D& r : source_) r = Rotated(r, -angle);
}

void HatchRun::WriteRotatedSource(const std::string& sourceName) {
    // The source file is rotated in place, as callers expect. A failure here sets
    // ReliefStatus; the lines are made from the records in memory either way.
    TFileVar f;
    AssignFile(f, sourceName);
    ResetWithStatus(f, sizeof(TVectorRecord2D), 2);
    if (!f.IsOpen()) return;
    int32_t written = 0;
    BlockWriteWithStatus(f, source_.data(), static_cast<int32_t>(source_.size()), written);
    CloseWithStatus(f);
}

// ---- Stage 3: bands -----------------------------------------------------------------------

void HatchRun::RunBands() {
    const auto count = static_cast<int32_t>(source_.size());
    int32_t n = kBandTarget;
    auto bandHeight = [&] { return (static_cast<double>(p_.MaxY) - p_.MinY) / (static_cast<double>(count) / n); };
    double h = bandHeight();
    y_ = static_cast<double>(p_.MaxY) - p_.Spacing / 8.0;
    bandBottom_ = p_.MaxY;

    while (bandBottom_ > p_.MinY && error_ == kHatchOk) {
        if (count < kOneBandBelow) {
            band_ = source_.data();
            bandCount_ = source_.size();
            bandBottom_ = p_.MinY;
        } else {
            const float top = bandBottom_;
            const float bottom = static_cast<float>(top - h);
            int32_t counted = 0;
            FillBand(top, bottom, counted);
            if (counted >= kBandCapacity) {
                n /= 2;
                h = bandHeight();
                if (n < kBandMinimum) error_ = kHatchBandTooSmall;
                continue;
            }
            band_ = bandBuffer_.data();
            bandCount_ = bandBuffer_.size();
            bandBottom_ = std::max(bottom, p_.MinY);
        }
        index_.Build(band_, bandCount_, p_.Spacing);
        if (linking_) linkGrid_.Build(band_, bandCount_, p_.Spacing);
        if (pen_ >= 0) ReliefSetDrawMode(kCopyMode, static_cast<uint16_t>(pen_));
        pendingMove_ = false;
        if (linking_ && memoryLines_) {
            bandLines_.clear();
            GenerateBandLines(true);
            LinkBandLines();
        } else if (linking_) {
            if (!help_.Create(helpName_)) {
                Fail(kHatchBadData);
                return;
            }
            helpCountBeforeBand_ = help_.Count();
            GenerateBandLines(true);
            if (!help_.Close()) Fail(kHatchBadData);
            LinkBandLines();
        } else {
            GenerateBandLines(false);
            if (LinesFailed()) Fail(kHatchBadData);
        }
    }
}

// The records of the band from top to bottom: a record is kept unless it and the record
// before it both lie outside the band and the segment between them does not cross it; when
// records were skipped, the one just before the next kept record is kept first, so that
// every kept segment is whole. counted counts every kept record, also those the full
// buffer drops.
void HatchRun::FillBand(float top, float bottom, int32_t& counted) {
    bandBuffer_.clear();
    counted = 0;
    auto keep = [&](const TVectorRecord2D& r) {
        ++counted;
        if (bandBuffer_.size() < static_cast<size_t>(kBandCapacity)) bandBuffer_.push_back(r);
    };
    bool previousOutside = true;
    bool skipped = false;
    for (size_t i = 0; i < source_.size(); ++i) {
        const TVectorRecord2D& r = source_[i];
        const bool outside = r.Y > top || r.Y < bottom;
        bool store = true;
        if (outside && previousOutside) {
            store = false;
            if (i > 0) {
                const double py = source_[i - 1].Y;
                const double dy = static_cast<double>(r.Y) - py;
                if (dy != 0) {
                    const double t = (top - py) / dy;
                    store = t >= 0 && t <= 1;
                }
            }
        }
        if (store) {
            if (skipped) keep(source_[i - 1]);
            keep(r);
            skipped = false;
        } else {
            skipped = true;
        }
        previousOutside = outside;
    }
}

// ---- Scan lines ---------------------------------------------------------------------------

// The crossings of the scan line at y_ with the band's segments, in chain order. A record
// exactly on the line, or an odd number of crossings, nudges the line by Spacing / 20 (down
// until a line of the band has succeeded, up afterwards) and tries again; after more than
// 10 retries the line is given up (false, no crossings) and y_ keeps its offset.
bool HatchRun::FindScanCrossings() {
    crossings_.clear();
    if (bandCount_ < 2) return true;
    for (int retries = 0;; ++retries) {
        crossings_.clear();
        bool degenerate = false;
        index_.PairsAt(y_, rowPairs_);
        for (uint32_t k : rowPairs_) {
            const TVectorRecord2D& a = band_[k - 1];
            const TVectorRecord2D& b = band_[k];
            if (a.Y == y_ || b.Y == y_) {
                degenerate = true;
                break;
            }
            if (!IsSegmentEnd(b.Op) || a.Y == b.Y) continue;
            const double t = (y_ - a.Y) / (static_cast<double>(b.Y) - a.Y);
            if (!(t > 0 && t < 1)) continue;
            const double x = a.X + (static_cast<double>(b.X) - a.X) * t;
            if (!std::isfinite(x)) continue;
            crossings_.push_back({static_cast<float>(x), k});
        }
        if (!degenerate && crossings_.size() % 2 == 0) {
            nudgeUp_ = true;
            return true;
        }
        if (retries >= kMaxRetries) {
            crossings_.clear();
            return false;
        }
        y_ += nudgeUp_ ? nudge_ : -nudge_;
    }
}

// A move is held and replaced by any later move; a line point writes the held move and
// then itself.
void HatchRun::EmitHatchPoint(bool line, double x) {
    if (!line) {
        pendingMove_ = true;
        pendingX_ = x;
        pendingY_ = y_;
        return;
    }
    if (pendingMove_) {
        WritePoint(op::ContourStart, pendingX_, pendingY_);
        pendingMove_ = false;
    }
    WritePoint(op::Point, x, y_);
}

void HatchRun::WritePoint(uint8_t opCode, double x, double y) {
    const TVectorRecord2D frame{opCode, static_cast<float>(x), static_cast<float>(y)};
    const TVectorRecord2D world = Rotated(frame, p_.Angle);
    if (linking_)
        PutBandLine(frame);
    else
        PutLine(world);
    if (pen_ >= 0) {
        if (opCode == op::ContourStart)
            ReliefMoveTo(world.X, world.Y);
        else
            ReliefLineTo(world.X, world.Y);
    }
}

// The lines of one band. Direction 1 runs in +X, 0 in -X; the first line of a band runs in
// +X. With BoxFromData 1 the inside of the contours is hatched (a crossing from outside is
// an entry, moved EndDistance ahead); with 0 the area around them (the entry into a contour
// ends a line EndDistance before it). An inside run shorter than 2 EndDistance gives no line.
void HatchRun::GenerateBandLines(bool linking) {
    const bool fromData = p_.BoxFromData == 1;
    const bool alternate = linking || p_.OneWay == 0;
    const double ed = p_.EndDistance;
    const double spacing = p_.Spacing;
    bool direction = linking ? false : p_.OneWay != 0;
    bool firstLine = true;
    bool outside = true;
    bool bottomRuleArmed = true;
    bool lastLineRuleArmed = linking;
    double lastEntry = p_.MinX, lastExit = p_.MinX;
    nudgeUp_ = false;

    do {
        if (alternate) direction = !direction;
        const bool lineDirection = direction;
        const double minX = p_.MinX, maxX = p_.MaxX;
        const double startEdge = direction ? minX : maxX, farEdge = direction ? maxX : minX;
        const double ahead = direction ? 1.0 : -1.0;
        auto beyond = [&](double a, double b) { return direction ? a > b : a <= b; };

        if (!FindScanCrossings()) {
            direction = !direction;  // the next line runs opposite to the last written one
        } else {
            if (firstLine || outside) {
                const double x = firstLine ? minX : startEdge;
                EmitHatchPoint(false, x);
                lastEntry = lastExit = x;
            }
            if (crossings_.empty()) {
                EmitHatchPoint(!fromData, farEdge);
                outside = true;
            } else {
                // The order of repeated nearest search: by X, equal Xs later-found first;
                // crossings beyond the far limit are never taken.
                std::vector<Crossing>& c = crossings_;
                if (direction) {
                    std::sort(c.begin(), c.end(), [](const Crossing& a, const Crossing& b) {
                        return a.x != b.x ? a.x < b.x : a.order > b.order;
                    });
                } else {
                    std::sort(c.begin(), c.end(), [](const Crossing& a, const Crossing& b) {
                        return a.x != b.x ? a.x > b.x : a.order > b.order;
                    });
                }
                for (const Crossing& k : c) {
                    const double x = k.x;
                    if (direction ? x > maxX : x < minX) break;
                    if (x <= minX || x >= maxX) continue;  // at or beyond the limit: used up
                    if (outside) {
                        outside = false;
                        const double entry = fromData ? x + ed * ahead : x - ed * ahead;
                        lastEntry = entry;
                        if (beyond(entry, lastExit)) EmitHatchPoint(!fromData, entry);
                    } else {
                        outside = true;
                        const double exit = fromData ? x - ed * ahead : x + ed * ahead;
                        lastExit = exit;
                        if (beyond(exit, lastEntry)) EmitHatchPoint(fromData, exit);
                    }
                }
                if (outside) EmitHatchPoint(!fromData, farEdge);
            }
        }
        firstLine = false;

        y_ -= spacing;
        // One more line close above the band bottom (once per band, so that a line nudged
        // upwards cannot bring it back for ever).
        if (bottomRuleArmed && y_ <= bandBottom_ && bandBottom_ - y_ < spacing / 2) {
            y_ = bandBottom_ + spacing / 8;
            bottomRuleArmed = false;
        }
        if (lastLineRuleArmed && p_.MinY - y_ >= 0 && p_.MinY - y_ <= 0.75 * spacing) {
            y_ = static_cast<double>(p_.MinY) + 0.01;
            lastLineRuleArmed = false;
        }
        if (lineDirection && ReliefEscPressed()) error_ = kHatchEscape;
        if (linking ? BandLinesFailed() : LinesFailed()) Fail(kHatchBadData);
    } while (y_ > bandBottom_ && error_ == kHatchOk);
    bandBottom_ = static_cast<float>(y_);
}

// ---- Linking ------------------------------------------------------------------------------

// True when the straight link from A to B crosses a segment of the band's chain (every pair
// of consecutive records, the steps between contours included). Pairs wholly above the
// upper point or wholly below the lower one are skipped; parallel pairs do not cross.
bool HatchRun::LinkCrossesContour(double ax, double ay, double bx, double by) {
    if (ay < by) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const double dx = bx - ax, dy = by - ay;
    return linkGrid_.Any(std::min(ax, bx), std::max(ax, bx), by, ay, [&](uint32_t k) {
        const TVectorRecord2D& p = band_[k - 1];
        const TVectorRecord2D& q = band_[k];
        const double py = p.Y, qy = q.Y;
        if ((py > ay && qy > ay) || (py < by && qy < by)) return false;
        const double ex = static_cast<double>(q.X) - p.X, ey = qy - py;
        const double det = dx * ey - dy * ex;
        if (det == 0) return false;
        const double wx = p.X - ax, wy = py - ay;
        const double s = (wx * ey - wy * ex) / det;
        const double u = (wx * dy - wy * dx) / det;
        return s >= -0.0001 && s <= 0.9999 && u >= -0.0001 && u <= 0.9999;
    });
}

// The first position from begin to end (sorted values) whose value is not below v, end when
// none: a lower bound without a branch on each comparison.
uint32_t FirstNotBelow(const double* values, uint32_t begin, uint32_t end, double v) {
    if (begin == end) return end;
    uint32_t base = begin, n = end - begin;
    while (n > 1) {
        const uint32_t half = n / 2;
        base = values[base + half] < v ? base + half : base;
        n -= half;
    }
    return base + (values[base] < v ? 1 : 0);
}

void HatchRun::FlushLinked(std::vector<TVectorRecord2D>& out) {
    for (const TVectorRecord2D& r : out) {
        PutLine(Rotated(r, p_.Angle));
    }
    out.clear();
    if (LinesFailed()) Fail(kHatchBadData);
}

// Links the lines of the band in "HELP.TMP" into paths. Each path starts at the first line
// still free; it goes on to the free line of a higher index than its first whose start lies
// within 1.9 Spacing in Y and nearest to the current end (closer than 36 Spacing): straight
// when that link crosses no segment, else back along the current line to the candidate's X
// and across, when that crosses none. Otherwise the path ends.
void HatchRun::LinkBandLines() {
    if (error_ != kHatchOk) return;
    std::vector<TVectorRecord2D> records;
    if (memoryLines_) {
        records.swap(bandLines_);
    } else if (help_.Count() == helpCountBeforeBand_) {
        return;  // a band without lines: the empty "HELP.TMP" has nothing to link
    } else if (!ReadWholeFile(helpName_, records)) {
        Fail(kHatchBadData);
        return;
    }
    std::vector<LinkLine> lines;
    bool haveStart = false;
    TVectorRecord2D start{};
    for (const TVectorRecord2D& r : records) {
        if (r.Op != op::Point) {
            start = r;
            haveStart = true;
        } else if (haveStart) {
            lines.push_back({start, r});
        }
    }
    if (lines.size() > kMaxBandLines) {
        error_ = kHatchTooManyLines;
        return;
    }
    // The lines by the Y of their starts and, among equal Ys (the lines of one scan line), by
    // the X of their starts, for the candidate search: their starts in that order (xs, ys)
    // and the rows of equal Y (rowY, from rowStart[r] to rowStart[r + 1]).
    std::vector<uint32_t> byY(lines.size());
    for (uint32_t i = 0; i < byY.size(); ++i) byY[i] = i;
    auto startY = [&](uint32_t i) { return static_cast<double>(lines[i].start.Y); };
    auto startX = [&](uint32_t i) { return static_cast<double>(lines[i].start.X); };
    std::sort(byY.begin(), byY.end(), [&](uint32_t a, uint32_t b) {
        if (startY(a) != startY(b)) return startY(a) < startY(b);
        return startX(a) != startX(b) ? startX(a) < startX(b) : a < b;
    });
    std::vector<double> xs(byY.size()), rowY;
    std::vector<uint32_t> rowStart, rowOf(lines.size());
    for (uint32_t p = 0; p < byY.size(); ++p) {
        xs[p] = startX(byY[p]);
        if (p == 0 || startY(byY[p]) != rowY.back()) {
            rowY.push_back(startY(byY[p]));
            rowStart.push_back(p);
        }
        rowOf[byY[p]] = static_cast<uint32_t>(rowY.size() - 1);
    }
    rowStart.push_back(static_cast<uint32_t>(byY.size()));
    // A candidate farther than this in X is beyond the reach whatever its Y (a little more
    // than the reach's root: the exact test decides).
    const double reachX = std::sqrt(linkReach_) * (1 + 1e-9) + 1e-9;
    std::vector<uint8_t> available(lines.size(), 1);
    // The search skips used lines: free[p] leads to the first free position from p on in
    // byY (shortened on every look-up).
    std::vector<uint32_t> position(lines.size()), free(lines.size() + 1);
    for (uint32_t p = 0; p < byY.size(); ++p) position[byY[p]] = p;
    for (uint32_t p = 0; p < free.size(); ++p) free[p] = p;
    auto firstFree = [&](uint32_t p) {
        uint32_t root = p;
        while (free[root] != root) root = free[root];
        while (free[p] != root) p = std::exchange(free[p], root);
        return root;
    };
    auto use = [&](uint32_t line) {
        available[line] = 0;
        free[position[line]] = position[line] + 1;
    };
    std::vector<TVectorRecord2D> out;
    out.reserve(kReadBlock);

    // Esc is asked after the first step and then every kEscSteps steps (a step takes well
    // under a microsecond; asking costs a clock read).
    uint32_t steps = 0;
    auto afterStep = [&] {
        if (out.size() >= kFlushAt) FlushLinked(out);
        if (steps++ % kEscSteps == 0 && ReliefEscPressed()) error_ = kHatchEscape;
    };

    for (uint32_t first = 0; first < lines.size() && error_ == kHatchOk; ++first) {
        if (!available[first]) continue;
        use(first);
        out.push_back({op::ContourStart, lines[first].start.X, lines[first].start.Y});
        out.push_back({op::Point, lines[first].end.X, lines[first].end.Y});
        uint32_t current = first;
        afterStep();
        while (error_ == kHatchOk) {
            const double ex = lines[current].end.X, ey = lines[current].end.Y;
            // The nearest free candidate; equal distances go to the lower index. Each scan
            // line in the Y window is searched only where its starts lie within the reach in X.
            int64_t best = -1;
            double bestD = 0;
            // The first row above ey - linkWindow_, found from the current line's row.
            size_t firstRow = rowOf[current];
            while (firstRow > 0 && rowY[firstRow - 1] > ey - linkWindow_) --firstRow;
            while (firstRow < rowY.size() && !(rowY[firstRow] > ey - linkWindow_)) ++firstRow;
            for (size_t r = firstRow; r < rowY.size() && rowY[r] < ey + linkWindow_; ++r) {
                const uint32_t end = rowStart[r + 1];
                const uint32_t left = FirstNotBelow(xs.data(), rowStart[r], end, ex - reachX);
                for (uint32_t p = firstFree(left); p < end && xs[p] <= ex + reachX;
                     p = firstFree(p + 1)) {
                    const uint32_t i = byY[p];
                    if (i <= first) continue;
                    const double dx = xs[p] - ex, dy = rowY[r] - ey;
                    const double d = dx * dx + dy * dy;
                    if (d < linkReach_ && (best < 0 || d < bestD || (d == bestD && i < best))) {
                        bestD = d;
                        best = i;
                    }
                }
            }
            if (best < 0) break;
            const LinkLine& next = lines[static_cast<size_t>(best)];
            const double sx = next.start.X, sy = next.start.Y;
            if (!LinkCrossesContour(ex, ey, sx, sy)) {
                out.push_back({op::Point, next.start.X, next.start.Y});
                out.push_back({op::Point, next.end.X, next.end.Y});
            } else {
                const double x0 = lines[current].start.X, x1 = ex;
                if (sx < std::min(x0, x1) || sx > std::max(x0, x1) || LinkCrossesContour(sx, ey, sx, sy)) break;
                out.push_back({op::Point, next.start.X, lines[current].end.Y});
                out.push_back({op::Point, next.start.X, next.start.Y});
                out.push_back({op::Point, next.end.X, next.end.Y});
            }
            current = static_cast<uint32_t>(best);
            use(current);
            afterStep();
        }
    }
    FlushLinked(out);
}

}  // namespace

void HatchContourFile(const std::string& source, const std::string& destination, int16_t pen, THatchParams& params,
                      uint8_t& error) {
    error = kHatchOk;
    HatchRun run(params, pen, error);
    run.Run(source, destination);
}

void HatchContourRecords(std::vector<TVectorRecord2D>& source, std::vector<TVectorRecord2D>& lines, int16_t pen,
                         THatchParams& params, uint8_t& error) {
    error = kHatchOk;
    HatchRun run(params, pen, error);
    run.RunInMemory(source, lines);
}

uint8_t HatchVectorFile(const std::string& file, int16_t pen, float spacing) {
    THatchParams params{};
    params.BoxFromData = 1;
    params.LinkLines = 1;
    params.Zoned = 0;
    params.OneWay = 0;
    params.Spacing = spacing;
    params.EndDistance = spacing / 2;
    params.Angle = 0;

    const std::string source = InWorkFolder(kHatchSourceFile);
    const std::string lines = InWorkFolder(kHatchLinesFile);
    const std::string assembly = InWorkFolder(kHatchAssemblyFile);
    uint8_t error = kHatchOk;
    if (!CopyVectorFile(file, source, kCopyReplace | kCopyDropHeaders, 0)) {
        error = kHatchBadData;
    } else {
        HatchContourFile(source, lines, pen, params, error);
    }
    if (error == kHatchOk) {
        // The new contents are put together beside the file and replace it in one rename, so
        // a failure on the way leaves the file as it was.
        ReliefStatus = 0;
        ConvertH2RToVector(lines, assembly, false);
        CopyFileBytes(file, assembly, true);
        if (ReliefStatus != 0 || !ReplaceFileWith(assembly, file)) error = kHatchBadData;
        DeleteFileQuiet(assembly);
    }
    DeleteFileQuiet(source);
    DeleteFileQuiet(lines);
    return error;
}

}  // namespace zevo
