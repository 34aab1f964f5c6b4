#include "toolpath/ContourSorting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/ContourSplit.h"
#include "core/ErrorNumbers.h"
#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "toolpath/StartGrid.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr double kInfinite = std::numeric_limits<double>::infinity();
constexpr size_t kBlockRecords = 5000;

// The work files of the travel sort, one per candidate order (TTravelOrder).
constexpr const char* kTravelOrderFiles[] = {kOffsetPreparedFile, kTurnedPathFile, kCentredPathFile,
                                             kOffsetIndexFile, kOffsetPointFile};
// The nesting sort: closed contours, open paths, the output of mode 0 and of mode 1.
constexpr const char* kClosedContoursFile = kScratchFile;
constexpr const char* kOpenPathsFile = kTurnedPathFile;
constexpr const char* kInnerFirstFile = kCentredPathFile;
constexpr const char* kLevelsFile = kOffsetIndexFile;

constexpr uint16_t kClosedContourPen = 13;
constexpr uint16_t kOpenPathPen = 14;
constexpr int32_t kManyContoursIndex = 32000;  // above it the nesting sort says it takes time
constexpr uint16_t kMsgNoClosedContours = 62;
constexpr int16_t kMsgSortTakesTime = 5524;  // after the number of contours
constexpr int16_t kMsgTooManyContours = 5525;
constexpr size_t kMaxReversedContours = 65536;
constexpr double kScanlineRaise = 0.00002;
constexpr double kTestPointShift = 0.0005;
constexpr float kPenUpZ = -10000.0f;

double Distance(double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    return std::sqrt(dx * dx + dy * dy);
}

bool Escaped(const TSortPolls& polls) { return polls.Escape && polls.Escape(); }
void Step(const TSortPolls& polls, int32_t taken) {
    if (polls.Step) polls.Step(taken);
}

// The polls of the file routines: the progress bar and Esc (EscapePressed leaves
// CalcErrorCode 1 when the user confirms).
TSortPolls ScreenPolls() { return {[] { return EscapePressed(); }, [](int32_t taken) { StepProgressBar(taken); }}; }

// The number of records ahead of the first contour start (all of them when there is none).
size_t HeadLength(const std::vector<TVectorRecord>& records) {
    size_t k = 0;
    while (k < records.size() && records[k].Op != op::ContourStart) ++k;
    return k;
}

TVectorArray ArrayOf(std::vector<TVectorRecord>& records) {
    const int32_t n = static_cast<int32_t>(records.size());
    return TVectorArray{records.empty() ? nullptr : records.data(), n, n};
}

// Builds the contour table over records in memory (radius 0) and gives its entries;
// ReliefStatus as BuildContourTable leaves it.
std::vector<TContourEntry> ContourEntries(std::vector<TVectorRecord>& records, TWorldRect& bounds) {
    std::vector<TContourEntry> entries;
    if (records.size() > static_cast<size_t>(INT32_MAX)) {
        ReliefStatus = static_cast<int16_t>(kErrTableOverflow);
        return entries;
    }
    TContourTable table;
    InitContourTable(table);
    int32_t count = -1;
    BuildContourTable(ArrayOf(records), count, table, 0.0f);
    entries.reserve(static_cast<size_t>(count + 1));
    for (int32_t i = 0; i <= count; ++i) {
        LoadContourEntry(table, i);
        entries.push_back(table.Current);
    }
    bounds = table.Bounds;
    FreeContourTable(table);
    return entries;
}

// Writes head records, then whole record ranges, into a work file created anew, and puts it
// in place of target. False (ReliefStatus or CalcErrorCode set, target unchanged) on failure.
class OrderWriter {
public:
    explicit OrderWriter(const std::string& work) : work_(work), out_(sizeof(TVectorRecord), kBlockRecords) {
        out_.Create(work_);
    }
    void Put(const TVectorRecord* records, size_t count) {
        if (count > 0 && out_.IsOpen()) out_.PutMany(records, count);
    }
    void Put(const TVectorRecord& record) { Put(&record, 1); }
    bool ReplaceOnto(const std::string& target) {
        const bool written = out_.IsOpen() && out_.Close();
        if (!written) {
            EraseQuiet(work_);
            if (CalcErrorCode == 0) CalcErrorCode = ReliefStatus != 0 ? ReliefStatus : kErrBlock;
            return false;
        }
        return ReplaceFileWith(work_, target);
    }

private:
    std::string work_;
    RecordWriter out_;
};

// The records of one contour.
void PutContour(OrderWriter& out, const std::vector<TVectorRecord>& records, const TContourEntry& c) {
    out.Put(records.data() + c.FirstRecord, static_cast<size_t>(c.LastRecord - c.FirstRecord + 1));
}

// Reads a whole vector file (an empty one too); false (CalcErrorCode := the file error)
// when it cannot be read.
bool ReadVectorFile(const std::string& name, std::vector<TVectorRecord>& records) {
    ReliefStatus = 0;
    if (ReadWholeFile(name, records)) return true;
    if (FileOrMatchExistsQuiet(name) && GetFileSizeQuiet(name) == 0) {
        ReliefStatus = 0;
        return true;
    }
    CalcErrorCode = ReliefStatus != 0 ? ReliefStatus : kErrReset;
    return false;
}

// ---- Candidate orders of the travel sort --------------------------------------------------

// Takes the contours with a finite key in rising key order, equal keys in table order.
std::vector<int32_t> ByKey(const std::vector<double>& keys, const TSortPolls& polls) {
    std::vector<std::pair<double, int32_t>> ranked;
    ranked.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] < kInfinite) ranked.emplace_back(keys[i], static_cast<int32_t>(i));
    std::sort(ranked.begin(), ranked.end());
    std::vector<int32_t> order;
    order.reserve(ranked.size());
    for (const auto& [key, i] : ranked) {
        order.push_back(i);
        Step(polls, static_cast<int32_t>(order.size()));
        if (Escaped(polls)) break;
    }
    return order;
}

// In a cell every qualifying contour is taken before the next cell, and the key (the
// distance from the cell's corner) does not change while the cell is worked, so the
// repeated smallest-key selection is the qualifying contours sorted by key.
std::vector<int32_t> GridSweep(const std::vector<TContourEntry>& contours, const TWorldRect& bounds,
                               const TSortPolls& polls) {
    const double minX = bounds.X1, minY = bounds.Y1, maxX = bounds.X2, maxY = bounds.Y2;
    const double width = std::max(2.0, (maxX - minX) / 20), height = std::max(2.0, (maxY - minY) / 20);
    std::vector<int32_t> order, left(contours.size()), keep;
    for (size_t i = 0; i < left.size(); ++i) left[i] = static_cast<int32_t>(i);
    std::vector<std::pair<double, int32_t>> cell;
    for (double y = maxY; y >= minY;) {
        for (double x = minX; x <= maxX;) {
            cell.clear();
            keep.clear();
            for (const int32_t i : left) {
                const TContourEntry& c = contours[static_cast<size_t>(i)];
                const double key = Distance(x, y, c.StartX, c.StartY);
                if (c.StartX <= x + width && c.StartY >= y - height && key < kInfinite)
                    cell.emplace_back(key, i);
                else
                    keep.push_back(i);
            }
            std::sort(cell.begin(), cell.end());
            for (const auto& [key, i] : cell) {
                order.push_back(i);
                Step(polls, static_cast<int32_t>(order.size()));
            }
            left.swap(keep);
            if (Escaped(polls)) return order;
            // A cell size lost against huge coordinates would never move on.
            if (!(x + width > x)) break;
            x += width;
        }
        if (!(y - height < y)) break;
        y -= height;
    }
    return order;
}

std::vector<int32_t> NearestNeighbour(const std::vector<TContourEntry>& contours, const TWorldRect& bounds,
                                      const TSortPolls& polls) {
    std::vector<int32_t> order;
    StartGrid grid(contours, true);
    float x = bounds.X1, y = bounds.Y2;
    for (;;) {
        double distance = 0;
        const int32_t k = grid.Nearest(x, y, distance);
        if (k < 0 || !(distance < kInfinite)) break;
        grid.Remove(k);
        order.push_back(k);
        x = contours[static_cast<size_t>(k)].EndX;
        y = contours[static_cast<size_t>(k)].EndY;
        Step(polls, static_cast<int32_t>(order.size()));
        if (Escaped(polls)) break;
    }
    return order;
}

// ---- Nesting -------------------------------------------------------------------------------

// The contours whose height range holds a line at y: bands of equal height over the
// drawing, each listing the contours that reach into it (their left edge and height range
// kept beside the number, so that a query reads one array), sorted by their left edge.
// Contours spanning many bands and contours with bounds that are no finite numbers are
// listed apart and looked at for every line.
class HeightBands {
public:
    explicit HeightBands(const std::vector<TContourEntry>& contours) : n_(contours.size()) {
        double lo = kInfinite, hi = -kInfinite;
        for (const TContourEntry& e : contours) {
            if (!Finite(e)) continue;
            lo = std::min(lo, static_cast<double>(e.MinY));
            hi = std::max(hi, static_cast<double>(e.MaxY));
            reachX_ = std::max({reachX_, std::fabs(static_cast<double>(e.MinX)), std::fabs(static_cast<double>(e.MaxX))});
        }
        if (lo <= hi) {
            lo_ = lo;
            hi_ = hi;
            bands_ = static_cast<int32_t>(std::clamp(std::sqrt(static_cast<double>(n_)) * 4, 1.0, 4096.0));
            height_ = (hi - lo) / bands_;
            if (!(height_ > 0) || !std::isfinite(height_)) {
                bands_ = 1;
                height_ = 1;
            }
        }
        std::vector<std::vector<Item>> lists(static_cast<size_t>(bands_));
        for (size_t i = 0; i < n_; ++i) {
            const TContourEntry& e = contours[i];
            const Item item{e.MinX, e.MinY, e.MaxY, static_cast<int32_t>(i)};
            if (!Finite(e)) {
                odd_.push_back(item.Number);
                continue;
            }
            const int32_t b0 = Band(e.MinY), b1 = Band(e.MaxY);
            if (b1 - b0 >= kTallBands) {
                tall_.push_back(item);
                continue;
            }
            for (int32_t b = b0; b <= b1; ++b) lists[static_cast<size_t>(b)].push_back(item);
        }
        auto byLeft = [](const Item& a, const Item& b) { return a.MinX < b.MinX; };
        start_.assign(lists.size() + 1, 0);
        for (size_t b = 0; b < lists.size(); ++b) {
            std::sort(lists[b].begin(), lists[b].end(), byLeft);
            start_[b + 1] = start_[b] + lists[b].size();
        }
        items_.reserve(start_.back());
        for (const auto& list : lists) items_.insert(items_.end(), list.begin(), list.end());
        std::sort(tall_.begin(), tall_.end(), byLeft);
    }

    // Calls visit(j) for every contour that may cross the line at y left of limit (every
    // contour when y is no finite number inside the drawing's height range).
    template <class Fn>
    void Visit(double y, double limit, Fn&& visit) const {
        if (!(y >= lo_ && y <= hi_)) {
            for (size_t j = 0; j < n_; ++j) visit(static_cast<int32_t>(j));
            return;
        }
        // A crossing lies no further left of its contour's left edge than the rounding of
        // its interpolation, which this margin covers.
        const double edge = limit + 1e-12 * reachX_;
        auto walk = [&](const Item* from, const Item* to) {
            for (const Item* it = from; it != to && !(it->MinX > edge); ++it)
                if (y >= it->MinY && y <= it->MaxY) visit(it->Number);
        };
        const size_t b = static_cast<size_t>(Band(y));
        walk(items_.data() + start_[b], items_.data() + start_[b + 1]);
        walk(tall_.data(), tall_.data() + tall_.size());
        for (const int32_t j : odd_) visit(j);
    }

    // Every contour once, in the order the bands list them (then the tall and the odd
    // ones): contours that one query meets lie close together in it.
    std::vector<int32_t> Order() const {
        std::vector<int32_t> order;
        std::vector<uint8_t> seen(n_, 0);
        auto add = [&](int32_t j) {
            if (!seen[static_cast<size_t>(j)]) order.push_back(j);
            seen[static_cast<size_t>(j)] = 1;
        };
        for (const Item& it : items_) add(it.Number);
        for (const Item& it : tall_) add(it.Number);
        for (const int32_t j : odd_) add(j);
        return order;
    }
    // Contour j becomes contour number[j].
    void Renumber(const std::vector<int32_t>& number) {
        for (Item& it : items_) it.Number = number[static_cast<size_t>(it.Number)];
        for (Item& it : tall_) it.Number = number[static_cast<size_t>(it.Number)];
        for (int32_t& j : odd_) j = number[static_cast<size_t>(j)];
    }

private:
    struct Item {
        float MinX, MinY, MaxY;
        int32_t Number;
    };
    static constexpr int32_t kTallBands = 64;
    static bool Finite(const TContourEntry& e) {
        return std::isfinite(e.MinX) && std::isfinite(e.MaxX) && std::isfinite(e.MinY) && std::isfinite(e.MaxY);
    }
    // Monotonic in v, so a height inside a contour's range falls into one of its bands.
    int32_t Band(double v) const {
        const double b = std::floor((v - lo_) / height_);
        return static_cast<int32_t>(std::clamp(b, 0.0, static_cast<double>(bands_ - 1)));
    }

    size_t n_;
    double lo_ = kInfinite, hi_ = -kInfinite, height_ = 1, reachX_ = 0;
    int32_t bands_ = 1;
    std::vector<size_t> start_;  // band b: items_[start_[b] .. start_[b + 1])
    std::vector<Item> items_, tall_;
    std::vector<int32_t> odd_;
};

// Contours in depth-first order from the roots: each contour, then its children, children
// in table order.
std::vector<int32_t> DepthFirstOrder(const std::vector<int32_t>& parents) {
    const size_t n = parents.size();
    std::vector<std::vector<int32_t>> children(n);
    std::vector<int32_t> roots, order;
    for (size_t i = 0; i < n; ++i) {
        if (parents[i] < 0)
            roots.push_back(static_cast<int32_t>(i));
        else
            children[static_cast<size_t>(parents[i])].push_back(static_cast<int32_t>(i));
    }
    order.reserve(n);
    std::vector<std::pair<int32_t, size_t>> stack;
    for (const int32_t root : roots) {
        order.push_back(root);
        stack.emplace_back(root, 0);
        while (!stack.empty()) {
            auto& [node, next] = stack.back();
            const auto& kids = children[static_cast<size_t>(node)];
            if (next == kids.size()) {
                stack.pop_back();
                continue;
            }
            const int32_t child = kids[next++];
            order.push_back(child);
            stack.emplace_back(child, 0);
        }
    }
    return order;
}

// The nesting levels from the outside, each in table order.
std::vector<std::vector<int32_t>> NestingLevels(const std::vector<int32_t>& parents) {
    const size_t n = parents.size();
    std::vector<std::vector<int32_t>> children(n), levels;
    std::vector<int32_t> level;
    for (size_t i = 0; i < n; ++i) {
        if (parents[i] < 0)
            level.push_back(static_cast<int32_t>(i));
        else
            children[static_cast<size_t>(parents[i])].push_back(static_cast<int32_t>(i));
    }
    while (!level.empty()) {
        std::vector<int32_t> next;
        for (const int32_t i : level) {
            const auto& kids = children[static_cast<size_t>(i)];
            next.insert(next.end(), kids.begin(), kids.end());
        }
        std::sort(next.begin(), next.end());
        levels.push_back(std::move(level));
        level = std::move(next);
    }
    return levels;
}

// The contour runs of a file of contours only (as the contour split writes them).
std::vector<std::pair<size_t, size_t>> ContourRuns(const std::vector<TVectorRecord>& records) {
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t k = 0; k < records.size(); ++k) {
        if (records[k].Op == op::ContourStart || runs.empty())
            runs.emplace_back(k, k);
        else
            runs.back().second = k;
    }
    return runs;
}

void EmptyWorkFile(const char* name) { CreateEmptyFile(InWorkFolder(name)); }

}  // namespace

// ---- Crossings -------------------------------------------------------------------------------

TScanlineCrossings ScanlineCrossings(const TVectorRecord* records, int32_t count, const TContourEntry& contour,
                                     double y, double limit) {
    TScanlineCrossings out{kInfinite, 0, -kInfinite};
    if (y < contour.MinY || y > contour.MaxY) return out;
    const int32_t first = contour.FirstRecord, last = std::min(contour.LastRecord, count - 1);
    if (first < 0 || first >= last) return out;
    for (int32_t k = first + 1; k <= last; ++k) {
        const TVectorRecord& p = records[k - 1];
        const TVectorRecord& q = records[k];
        if (p.Y == y || q.Y == y) {
            // A vertex on the line: the line moves up a little and the walk starts again.
            double raised = y + kScanlineRaise;
            if (!(raised > y)) raised = std::nextafter(y, kInfinite);
            if (!std::isfinite(raised)) return TScanlineCrossings{kInfinite, 0, -kInfinite};
            y = raised;
            out = TScanlineCrossings{kInfinite, 0, -kInfinite};
            k = first;
            continue;
        }
        // A segment with both ends on one side of the line has t outside (0, 1).
        if ((q.Op != op::Point && q.Op != op::Point3D) || (p.Y < y) == (q.Y < y)) continue;
        const double t = (y - p.Y) / (static_cast<double>(q.Y) - p.Y);
        if (!(t > 0 && t < 1)) continue;
        const double x = p.X + t * (static_cast<double>(q.X) - p.X);
        out.SmallestX = std::min(out.SmallestX, x);
        if (x < limit) {
            ++out.CountBelow;
            out.LargestBelow = std::max(out.LargestBelow, x);
        }
    }
    return out;
}

// ---- Orders ----------------------------------------------------------------------------------

std::vector<int32_t> TravelOrder(const std::vector<TContourEntry>& contours, const TWorldRect& bounds,
                                 TTravelOrder kind, const TSortPolls& polls) {
    std::vector<double> keys(contours.size());
    switch (kind) {
    case TTravelOrder::GridSweep:
        return GridSweep(contours, bounds, polls);
    case TTravelOrder::NearestNeighbour:
        return NearestNeighbour(contours, bounds, polls);
    case TTravelOrder::RisingY:
        for (size_t i = 0; i < keys.size(); ++i) keys[i] = contours[i].StartY;
        break;
    case TTravelOrder::RisingX:
        for (size_t i = 0; i < keys.size(); ++i) keys[i] = contours[i].StartX;
        break;
    case TTravelOrder::CornerDistance:
        for (size_t i = 0; i < keys.size(); ++i)
            keys[i] = Distance(bounds.X1, bounds.Y2, contours[i].StartX, contours[i].StartY);
        break;
    }
    return ByKey(keys, polls);
}

double OrderTravel(const std::vector<TContourEntry>& contours, const std::vector<int32_t>& order) {
    double travel = 0;
    for (size_t k = 1; k < order.size(); ++k) {
        const TContourEntry& a = contours[static_cast<size_t>(order[k - 1])];
        const TContourEntry& b = contours[static_cast<size_t>(order[k])];
        travel += Distance(a.EndX, a.EndY, b.StartX, b.StartY);
    }
    return travel;
}

// The contours and their records are first copied in the order of the bands, so that the
// crossings of one line read memory that lies together; the copies give the same crossings.
std::vector<int32_t> NestingParents(const TVectorRecord* records, int32_t count,
                                    const std::vector<TContourEntry>& contours, const TSortPolls& polls) {
    const size_t n = contours.size();
    std::vector<int32_t> parents(n, -1);
    HeightBands bands(contours);
    const std::vector<int32_t> order = bands.Order();
    std::vector<int32_t> local(n);
    std::vector<TContourEntry> near(n);
    std::vector<TVectorRecord> nearRecords;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = static_cast<size_t>(order[k]);
        local[i] = static_cast<int32_t>(k);
        TContourEntry e = contours[i];
        const int32_t last = std::min(e.LastRecord, count - 1);
        if (e.FirstRecord < 0 || e.FirstRecord >= last) {
            e.FirstRecord = e.LastRecord = -1;  // no crossings, as in the original
        } else {
            const int32_t at = static_cast<int32_t>(nearRecords.size());
            nearRecords.insert(nearRecords.end(), records + e.FirstRecord, records + last + 1);
            e.LastRecord = at + (last - e.FirstRecord);
            e.FirstRecord = at;
        }
        near[k] = e;
    }
    bands.Renumber(local);
    const TVectorRecord* r = nearRecords.data();
    const int32_t rn = static_cast<int32_t>(nearRecords.size());
    for (size_t k = 0; k < n; ++k) {
        const TContourEntry& c = near[k];
        const double y = c.MiddleY;
        const double testX = ScanlineCrossings(r, rn, c, y, kInfinite).SmallestX - kTestPointShift;
        int32_t best = -1;
        double bestDistance = kInfinite;
        bands.Visit(y, testX, [&](int32_t j) {
            if (static_cast<size_t>(j) == k) return;
            const TScanlineCrossings s = ScanlineCrossings(r, rn, near[static_cast<size_t>(j)], y, testX);
            if (s.CountBelow % 2 == 0) return;
            const double distance = testX - s.LargestBelow;
            const int32_t number = order[static_cast<size_t>(j)];
            if (distance < bestDistance || (distance == bestDistance && best >= 0 && number < best)) {
                best = number;
                bestDistance = distance;
            }
        });
        parents[static_cast<size_t>(order[k])] = best;
        Step(polls, static_cast<int32_t>(k + 1));
        if (Escaped(polls)) break;
    }
    return parents;
}

void BreakParentLoops(std::vector<int32_t>& parents) {
    const size_t n = parents.size();
    std::vector<uint8_t> state(n, 0);  // 0 not seen, 1 on the walk under way, 2 settled
    std::vector<int32_t> walk;
    for (size_t i = 0; i < n; ++i) {
        walk.clear();
        int32_t k = static_cast<int32_t>(i);
        while (k >= 0 && static_cast<size_t>(k) < n && state[static_cast<size_t>(k)] == 0) {
            state[static_cast<size_t>(k)] = 1;
            walk.push_back(k);
            k = parents[static_cast<size_t>(k)];
        }
        if (k >= 0 && static_cast<size_t>(k) < n && state[static_cast<size_t>(k)] == 1) {
            const auto from = std::find(walk.begin(), walk.end(), k);
            parents[static_cast<size_t>(*std::min_element(from, walk.end()))] = -1;
        } else if (static_cast<size_t>(k) >= n && k >= 0) {
            parents[static_cast<size_t>(walk.back())] = -1;
        }
        for (const int32_t w : walk) state[static_cast<size_t>(w)] = 2;
    }
}

// ---- The file routines -----------------------------------------------------------------------

// Stage 1: the file and its contour table in memory. Stage 2: the candidate orders and the
// file's own order; the shortest complete one wins, the file's own order on a tie. Stage 3:
// the winner written behind the head records and renamed onto the file.
void SortContoursByTravel(const std::string& file) {
    CalcErrorCode = 0;
    const std::string path = InWorkFolder(file);
    std::vector<TVectorRecord> records;
    if (!ReadVectorFile(path, records)) return;
    TWorldRect bounds;
    const std::vector<TContourEntry> contours = ContourEntries(records, bounds);
    CalcErrorCode = ReliefStatus;
    if (CalcErrorCode != 0) return;

    // An order carries the whole file only when every record after the head belongs to a
    // contour of the table (a lone contour start has no entry).
    const size_t head = HeadLength(records);
    size_t carried = 0;
    for (const TContourEntry& c : contours) carried += static_cast<size_t>(c.LastRecord - c.FirstRecord + 1);
    if (head + carried != records.size()) return;

    const TSortPolls polls = ScreenPolls();
    int best = -1;
    std::vector<int32_t> bestOrder;
    double bestTravel = kInfinite;
    for (int kind = 0; kind < 5; ++kind) {
        StartProgress(static_cast<int32_t>(contours.size()));
        std::vector<int32_t> order = TravelOrder(contours, bounds, static_cast<TTravelOrder>(kind), polls);
        if (CalcErrorCode != 0) break;
        if (order.size() != contours.size()) continue;
        const double travel = OrderTravel(contours, order);
        if (best < 0 || travel < bestTravel) {
            best = kind;
            bestTravel = travel;
            bestOrder = std::move(order);
        }
    }
    if (CalcErrorCode != 0 || best < 0) return;
    double ownTravel = 0;
    for (size_t k = 1; k < contours.size(); ++k)
        ownTravel += Distance(contours[k - 1].EndX, contours[k - 1].EndY, contours[k].StartX, contours[k].StartY);
    if (!(bestTravel < ownTravel)) return;

    OrderWriter out(InWorkFolder(kTravelOrderFiles[best]));
    out.Put(records.data(), head);
    for (const int32_t i : bestOrder) PutContour(out, records, contours[static_cast<size_t>(i)]);
    out.ReplaceOnto(path);
}

// Stage 1: the closed contours and the open paths apart. Stage 2: the parents. Stage 3: the
// output behind the file's head records, renamed onto the file. Stage 4: work files emptied,
// table errors shown.
void SortContoursInnerFirst(const std::string& file, const std::string& secondName, uint8_t mode) {
    (void)secondName;
    const std::string path = InWorkFolder(file);
    for (const char* name : {kClosedContoursFile, kOpenPathsFile, kInnerFirstFile, kLevelsFile}) EmptyWorkFile(name);
    std::vector<TVectorRecord> source, closed, open;
    bool failed = false;
    if (ReadVectorFile(path, source)) {
        JoinContours(failed, path, InWorkFolder(kClosedContoursFile), kClosedContourPen, InWorkFolder(kOpenPathsFile),
                     kOpenPathPen);
    } else {
        failed = true;
    }
    if (!failed && ReadVectorFile(InWorkFolder(kClosedContoursFile), closed) &&
        ReadVectorFile(InWorkFolder(kOpenPathsFile), open)) {
        TWorldRect bounds;
        const std::vector<TContourEntry> contours = ContourEntries(closed, bounds);
        CalcErrorCode = ReliefStatus;
        if (CalcErrorCode <= 1) {
            const int32_t last = static_cast<int32_t>(contours.size()) - 1;
            if (last > kManyContoursIndex)
                WriteStatusLine(0, std::to_string(last + 1) + " " + GetMessageText(kMsgSortTakesTime, -39),
                                kColourWhite, kColourBlack);
            StartProgress(static_cast<int32_t>(contours.size()));
            std::vector<int32_t> parents =
                NestingParents(closed.data(), static_cast<int32_t>(closed.size()), contours, ScreenPolls());
            if (CalcErrorCode == 0) {
                BreakParentLoops(parents);
                const size_t head = HeadLength(source);
                if (mode == 0) {
                    // Inner contours first: the depth-first order from the outside, reversed,
                    // behind the open paths in reverse order.
                    OrderWriter out(InWorkFolder(kInnerFirstFile));
                    out.Put(source.data(), head);
                    const auto runs = ContourRuns(open);
                    for (auto r = runs.rbegin(); r != runs.rend(); ++r)
                        out.Put(open.data() + r->first, r->second - r->first + 1);
                    const std::vector<int32_t> order = DepthFirstOrder(parents);
                    for (auto i = order.rbegin(); i != order.rend(); ++i)
                        PutContour(out, closed, contours[static_cast<size_t>(*i)]);
                    out.ReplaceOnto(path);
                } else if (mode == 1) {
                    // Each level one path: its contour starts after the first become pen-up
                    // points; the open paths follow.
                    OrderWriter out(InWorkFolder(kLevelsFile));
                    out.Put(source.data(), head);
                    for (const std::vector<int32_t>& level : NestingLevels(parents)) {
                        bool first = true;
                        for (const int32_t i : level) {
                            const TContourEntry& c = contours[static_cast<size_t>(i)];
                            TVectorRecord start = closed[static_cast<size_t>(c.FirstRecord)];
                            if (!first) {
                                start.Op = op::Point;
                                start.Z = kPenUpZ;
                            }
                            first = false;
                            out.Put(start);
                            out.Put(closed.data() + c.FirstRecord + 1, static_cast<size_t>(c.LastRecord - c.FirstRecord));
                        }
                    }
                    out.Put(open.data(), open.size());
                    out.ReplaceOnto(path);
                }
            }
        }
    }
    EmptyWorkFile(kClosedContoursFile);
    EmptyWorkFile(kOpenPathsFile);
    if (CalcErrorCode == kErrTableOverflow) {
        ShowWarning(GetMessageText(kMsgTooManyContours, -39));
        CalcErrorCode = 0;
    } else if (CalcErrorCode == kReliefStatusTooFewRecords) {
        ShowErrorMessage(kMsgNoClosedContours);
        CalcErrorCode = 0;
    }
    ClearHeaderArea();
}

void ReverseContourOrder(const std::string& file) {
    const std::string path = InWorkFolder(file);
    std::vector<TVectorRecord> records;
    if (!ReadVectorFile(path, records)) return;
    const size_t head = HeadLength(records);
    if (head == records.size()) return;
    // Record ranges [first, last] of the contours; a start directly followed by another is
    // replaced by it.
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t k = head; k < records.size(); ++k) {
        if (records[k].Op != op::ContourStart) continue;
        if (!runs.empty() && runs.back().first + 1 == k) {
            runs.back().first = k;
            continue;
        }
        if (!runs.empty()) runs.back().second = k - 1;
        if (runs.size() == kMaxReversedContours) {
            CalcErrorCode = kErrContourTooManyPieces;
            return;
        }
        runs.emplace_back(k, k);
    }
    runs.back().second = records.size() - 1;

    std::string bak;
    MakeBakFileName(path, bak);
    OrderWriter out(bak);
    out.Put(records.data(), head);
    for (auto r = runs.rbegin(); r != runs.rend(); ++r) out.Put(records.data() + r->first, r->second - r->first + 1);
    out.ReplaceOnto(path);
}

uint16_t ReadReliefStatus() { return static_cast<uint16_t>(ReliefStatus); }

void ClearReliefStatus() { ReliefStatus = 0; }

}  // namespace zevo
