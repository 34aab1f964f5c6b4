#include "reliefmodel/ProfileStamping.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "relief/ScanCrossings.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ViewTransform.h"
#include "platform/SystemInfo.h"

namespace zevo {

int32_t StampThreadCount = 0;
Hook<void(const TReliefHeader&, int32_t, int32_t, int32_t)> DrawReliefCellSpan;

void ResetProfileStamping() { StampThreadCount = 0; }

namespace {

// A walk over fewer records runs on the calling thread.
constexpr int32_t kThreadedWalkRecords = 256;
constexpr int32_t kFileBlockRecords = 100000;
constexpr std::chrono::milliseconds kEscPollPeriod{5};

// ---- Stage 1: the walker, one per thread ----------------------------------------------------------
// It carries what the kernel reads of the state (the raster's geometry and rows, the
// table, the flags) and the segment fields it changes. On the calling thread it alone
// polls Esc, sets ReliefStatus and draws. On a worker it walks a share of the records,
// stops when the calling thread raises the stop flag, and writes cells by atomic
// compare-and-swap, since the stamps of two workers may meet on a cell.

struct Walker {
    const TReliefHeader* h = nullptr;
    float* const* rows = nullptr;
    int32_t rowCount = 0;
    const TProfileTable* t = nullptr;
    bool anchored = false;
    bool drawSpans = false;
    bool minMode = true;
    float base = 0.0f;
    float tableMax = 0.0f;
    TWorldRect frame{};
    // Segment fields.
    TVectorRecord prev{}, cur{}, centre{};
    uint8_t endDisc = 1;
    // Thread and stop.
    bool main = true;
    const std::atomic<bool>* stop = nullptr;
    std::atomic<int32_t>* position = nullptr;

    void Load(const TStampState& s) {
        h = &s.Raster.Header;
        rows = s.Raster.RowTable.data();
        rowCount = static_cast<int32_t>(s.Raster.RowTable.size());
        t = &s.Table;
        anchored = s.Anchored != 0;
        drawSpans = s.DrawSpans != 0;
        minMode = s.MinMode != 0;
        base = s.BaseHeight;
        tableMax = s.TableMax;
        frame = s.Frame;
        prev = s.Prev;
        cur = s.Cur;
        centre = s.Centre;
        endDisc = s.EndDisc;
    }
    void Store(TStampState& s) const {
        s.Prev = prev;
        s.Cur = cur;
        s.Centre = centre;
        s.EndDisc = endDisc;
    }

    // The next Esc poll of the calling thread: at the first line, then at most every 5 ms,
    // so that a walk of a million lines does not spend its time pumping messages.
    std::chrono::steady_clock::time_point nextPoll{};

    // Set when a scan line could not step down: the cell height is lost in the precision
    // of y (a denormal height, or one far below the spacing of floats at y). Every scan of
    // this raster would stand still, so the walk ends.
    bool stuck = false;

    bool Stopped() const { return stuck || (main ? ReliefStatus > 0 : stop->load(std::memory_order_relaxed)); }
    // The scan line one cell below y; false (and stuck) when it is not below y.
    bool StepDown(float y, float& next) {
        next = y - h->CellSizeY;
        if (next < y) return true;
        stuck = true;
        return false;
    }
    // After a scan line: the calling thread polls Esc; true when the work is to end.
    bool LineDone() {
        if (!main) return stop->load(std::memory_order_relaxed);
        const auto now = std::chrono::steady_clock::now();
        if (now < nextPoll) return false;
        nextPoll = now + kEscPollPeriod;
        if (!ReliefEscPressed()) return false;
        ReliefStatus = kReliefStatusStopped;
        return true;
    }
    // The row of a scan line.
    float* RowAt(float y) const { return rowCount == 0 ? nullptr : rows[FloatWorkRowAtY(*h, y)]; }
    bool TableUsable() const {
        return t->Length > 0.0f && t->Step > 0.0f && std::isfinite(t->Length) && std::isfinite(t->Step) &&
               h->CellSizeX > 0.0f && h->CellSizeY > 0.0f && rowCount > 0 && h->Columns > 0;
    }
    void Draw(int32_t c1, int32_t c2, float y) const {
        if (!drawSpans || !main) return;
        int32_t sx = 0, sy = 0;
        WorldToScreenLong(h->OriginX, y, sx, sy);
        DrawReliefCellSpan(*h, c1, c2, sy);
    }

    // The cell takes h by the combination of the run.
    void Combine(float& cell, float profile, float z) const {
        float g;
        if (anchored) {
            g = profile - (tableMax - z);
            if (g <= 0.0005f) return;
        } else {
            g = profile + z;
        }
        const float v = g + base;
        // A height that is not a number is never stored: it would stay in the cell against
        // every later stamp, and the result would depend on the order of the stamps.
        if (std::isnan(v)) return;
        if (main) {
            if (Takes(cell, v)) cell = v;
            return;
        }
        std::atomic_ref<float> shared(cell);
        float old = shared.load(std::memory_order_relaxed);
        while (Takes(old, v) && !shared.compare_exchange_weak(old, v, std::memory_order_relaxed)) {
        }
    }
    // By minimum a cell takes a lower height, by maximum a higher one; an empty cell takes
    // any. Either way the cell ends with the extreme of its stamps, in any order.
    bool Takes(float cell, float v) const {
        if (cell <= kFloatReliefEmpty) return true;
        return minMode ? v < cell : v > cell;
    }

    void Disc();
    void Segment();
    void FillBandSpan(float* row, float x1, float x2, float y, float len2);
    void Walk(TVectorRecord* records, int32_t count, int32_t first, int32_t end, uint8_t capFlag, bool progress);
};

// ---- Stage 2: a disc ------------------------------------------------------------------------------

void Walker::Disc() {
    if (!TableUsable()) return;
    const float r = t->Length;
    const float r2 = r * r;
    const float xc = centre.X, yc = centre.Y, zc = centre.Z;
    TWorldRect box{};
    box.X1 = xc - r;
    box.X2 = xc + r;
    box.Y1 = yc - r;
    box.Y2 = yc + r;
    float yStart = 0, yEnd = 0;
    GetScanRangeY(yStart, yEnd, *h, box);
    const float cx = h->CellSizeX;
    const int32_t columns = h->Columns;
    for (float y = yStart, next = 0; y >= yEnd; y = next) {
        const float dy2 = (y - yc) * (y - yc);
        if (dy2 <= r2) {
            const float half = std::sqrt(r2 - dy2);
            const double first = std::trunc((static_cast<double>(xc) - half - h->OriginX) / cx);
            const double last = std::nearbyint((static_cast<double>(xc) + half - h->OriginX) / cx);
            if (first < columns && last >= 0) {
                const int32_t c1 = first < 0 ? 0 : static_cast<int32_t>(first);
                const int32_t c2 = last > columns - 1 ? columns - 1 : static_cast<int32_t>(last);
                if (float* row = RowAt(y)) {
                    const float dx0 = xc - h->OriginX;
                    for (int32_t c = c1; c <= c2; ++c) {
                        const float dx = static_cast<float>(c) * cx - dx0;
                        const float d2 = dx * dx + dy2;
                        if (d2 > r2) continue;
                        Combine(row[c], ProfileHeightStepped(*t, std::sqrt(d2)), zc);
                    }
                    Draw(c1, c2, y);
                }
            }
        }
        if (LineDone() || !StepDown(y, next)) return;
    }
}

// ---- Stage 3: the band of a segment ----------------------------------------------------------------

void Walker::FillBandSpan(float* row, float x1, float x2, float y, float len2) {
    const float lo = std::min(x1, x2), hi = std::max(x1, x2);
    const double first = std::nearbyint((static_cast<double>(lo) - h->OriginX) / h->CellSizeX);
    const double last = std::nearbyint((static_cast<double>(hi) - h->OriginX) / h->CellSizeX);
    const int32_t columns = h->Columns;
    if (last < 0 || first >= columns) return;
    const int32_t c1 = first < 0 ? 0 : static_cast<int32_t>(first);
    const int32_t c2 = last > columns - 1 ? columns - 1 : static_cast<int32_t>(last);
    const TVectorRecord& p = prev;
    const TVectorRecord& q = cur;
    const float length = t->Length;
    for (int32_t c = c1; c <= c2; ++c) {
        const float x = h->OriginX + static_cast<float>(c) * h->CellSizeX;
        float d, z;
        SegmentDistanceAndHeight(p, q, len2, x, y, d, z);
        Combine(row[c], d >= length ? t->EndHeight : ProfileHeightAt(*t, d), z);
    }
    Draw(c1, c2, y);
}

void Walker::Segment() {
    if (!TableUsable()) return;
    const float pqx = cur.X - prev.X, pqy = cur.Y - prev.Y;
    const float len = std::sqrt(pqx * pqx + pqy * pqy);
    if (len <= h->CellSizeX / 2) {
        if (endDisc == 1) {
            if (cur.Z > prev.Z) prev.Z = cur.Z;
            centre = prev;
            Disc();
        }
        return;
    }
    const float r = t->Length;
    const float nx = -pqy / len * r, ny = pqx / len * r;
    // The corners Q - n, P - n, P + n, Q + n, the band's outline in this order.
    const float cxs[4] = {cur.X - nx, prev.X - nx, prev.X + nx, cur.X + nx};
    const float cys[4] = {cur.Y - ny, prev.Y - ny, prev.Y + ny, cur.Y + ny};
    const float highest = *std::max_element(cys, cys + 4);
    const float lowest = *std::min_element(cys, cys + 4);
    const float top = std::max(highest, +frame.Y1);
    const float bottom = std::min(lowest, +frame.Y2);
    const float len2 = pqx * pqx + pqy * pqy;
    const float nudge = h->CellSizeY / 20;
    bool stopped = false;
    float y = SnapToRowY(*h, top);
    while (y >= bottom && y >= h->OriginY) {
        // A line above every corner meets no edge and no corner, so it is neither filled
        // nor moved; below every corner so is each line after it. The frame may widen the
        // range far beyond the band: such lines are passed over without work.
        if (y < lowest) break;
        if (y > highest) {
            if (!StepDown(y, y)) break;
            continue;
        }
        float line = y;
        for (int32_t tries = 1;; ++tries) {
            float xs[4];
            int32_t n = 0;
            bool corner = false;
            for (int32_t k = 0; k < 4; ++k) {
                const int32_t k2 = (k + 1) & 3;
                if (cys[k] == line) corner = true;
                const float dy = cys[k2] - cys[k];
                if (dy == 0.0f) continue;
                const float u = (line - cys[k]) / dy;
                if (u > 0.0f && u < 1.0f) xs[n++] = cxs[k] + u * (cxs[k2] - cxs[k]);
            }
            if (corner || (n & 1)) {
                if (tries == 6) break;
                line += nudge;
                continue;
            }
            if (n >= 2)
                if (float* row = RowAt(line)) FillBandSpan(row, xs[0], xs[1], line, len2);
            break;
        }
        // The next line lies below this one, also when the nudges moved this one up.
        float next = 0;
        if (!StepDown(line, next) || !(next < y)) {
            stuck = true;
            stopped = true;
            break;
        }
        y = next;
        if (LineDone()) {
            stopped = true;
            break;
        }
    }
    if (!stopped && !Stopped() && endDisc == 1) {
        centre = cur;
        Disc();
    }
}

// ---- Stage 4: the walk over records ------------------------------------------------------------------

// Records first .. end - 1 of the count; a share after the first starts from the record
// before it that the walk would have kept.
void Walker::Walk(TVectorRecord* records, int32_t count, int32_t first, int32_t end, uint8_t capFlag,
                  bool progress) {
    if (progress) ReliefProgressStart(count - 1);
    bool havePrevious = false;
    TVectorRecord previous{};
    for (int32_t k = first - 1; k >= 0 && !havePrevious; --k) {
        const uint8_t o = records[k].Op;
        if (o != op::Point && o != op::Point3D && o != op::ContourStart && o != op::RapidMove) continue;
        previous = records[k];
        if (o == op::ContourStart) previous.Z = 0.0f;
        havePrevious = true;
    }
    for (int32_t k = first; k < end; ++k) {
        TVectorRecord& r = records[k];
        if (r.Op == op::Point || r.Op == op::Point3D) {
            // On a worker the calling thread has set the Z of op 10 already.
            if (r.Op == op::Point && main) r.Z = 0.0f;
            if (havePrevious) {
                if (previous.Op == op::ContourStart && capFlag == 1 &&
                    std::hypot(r.X - previous.X, r.Y - previous.Y) >= 0.001f) {
                    centre = previous;
                    Disc();
                }
                endDisc = (k + 1 < count && records[k + 1].Op == op::Point) ? 1 : capFlag;
                prev = previous;
                cur = r;
                Segment();
            }
            previous = r;
            havePrevious = true;
        } else if (r.Op == op::ContourStart) {
            previous = r;
            previous.Z = 0.0f;
            havePrevious = true;
        } else if (r.Op == op::RapidMove) {
            previous = r;
            havePrevious = true;
        }
        if (progress) ReliefProgressStep(k);
        if (position) position->store(k - first, std::memory_order_relaxed);
        if (Stopped()) break;
    }
}

// The walk split among threads, each a run of consecutive records; the calling thread
// polls Esc and drives the progress bar (by the first share, scaled) while they run.
void WalkThreaded(const Walker& model, TVectorRecord* records, int32_t count, uint8_t capFlag, bool progress,
                  int32_t threads) {
    for (int32_t k = 0; k < count; ++k)
        if (records[k].Op == op::Point) records[k].Z = 0.0f;
    std::atomic<bool> stop{false};
    std::atomic<int32_t> position{0};
    std::vector<std::future<void>> workers;
    workers.reserve(static_cast<size_t>(threads));
    for (int32_t i = 0; i < threads; ++i) {
        Walker w = model;
        w.main = false;
        w.stop = &stop;
        w.position = i == 0 ? &position : nullptr;
        const auto first = static_cast<int32_t>(static_cast<int64_t>(count) * i / threads);
        const auto end = static_cast<int32_t>(static_cast<int64_t>(count) * (i + 1) / threads);
        workers.push_back(std::async(std::launch::async, [w, records, count, first, end, capFlag]() mutable {
            w.Walk(records, count, first, end, capFlag, false);
        }));
    }
    if (progress) ReliefProgressStart(count - 1);
    for (std::future<void>& worker : workers) {
        while (worker.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            if (progress) ReliefProgressStep(std::min(position.load(std::memory_order_relaxed) * threads, count - 1));
            if (!stop.load() && ReliefEscPressed()) {
                ReliefStatus = kReliefStatusStopped;
                stop.store(true);
            }
        }
        worker.get();
    }
    if (progress && !stop.load()) ReliefProgressStep(count - 1);
}

int32_t ThreadsFor(const TStampState& state, int32_t count) {
    if (state.DrawSpans != 0 || count < kThreadedWalkRecords || ReliefStatus > 0) return 1;
    const int32_t threads =
        StampThreadCount > 0 ? StampThreadCount : static_cast<int32_t>(platform::UsableCpuCount());
    return std::clamp(threads, 1, std::min(count / (kThreadedWalkRecords / 4), 64));
}

void PrepareTable(TStampState& state, const TProfilePoint* points, int32_t pointCount) {
    ResampleProfile(points, pointCount, state.Table, state.LengthFactor, state.HeightFactor);
    state.MinMode = ProfileRisesAboveStart(state.Table) ? 1 : 0;
    if (state.Anchored) state.TableMax = GetProfileTableMax(state.Table);
}

std::unique_ptr<TStampState> FrameState(const TWorldRect& frame, float baseHeight, uint8_t anchored,
                                        uint8_t drawSpans) {
    auto state = std::make_unique<TStampState>();
    InitStampState(*state);
    state->Frame = frame;
    state->BaseHeight = baseHeight;
    state->Anchored = anchored;
    state->DrawSpans = drawSpans;
    return state;
}

}  // namespace

// ---- Entries ------------------------------------------------------------------------------------------

void InitStampState(TStampState& s) {
    FreeFloatWork(s.Raster);
    s.Raster.Header = TReliefHeader{};
    s.Anchored = 0;
    s.DrawSpans = 0;
    s.MinMode = 1;
    s.Progress = 0;
    s.BaseHeight = 0.0f;
    s.LengthFactor = 1.0f;
    s.HeightFactor = 1.0f;
    std::memset(static_cast<void*>(&s.Table), 0, sizeof s.Table);
    s.TableMax = 0.0f;
    s.Prev = TVectorRecord{};
    s.Cur = TVectorRecord{};
    s.EndDisc = 1;
    s.Frame = TWorldRect{};
    s.Centre = TVectorRecord{};
}

void StampProfileDisc(TStampState& state) {
    Walker w;
    w.Load(state);
    w.Disc();
    w.Store(state);
}

void StampProfileSegment(TStampState& state) {
    Walker w;
    w.Load(state);
    w.Segment();
    w.Store(state);
}

void StampProfilePath(TStampState& state, TVectorRecord* records, int32_t count, uint8_t capFlag) {
    if (!records || count <= 0) return;
    Walker w;
    w.Load(state);
    const int32_t threads = ThreadsFor(state, count);
    if (threads <= 1) {
        w.Walk(records, count, 0, count, capFlag, state.Progress != 0);
        w.Store(state);
    } else {
        WalkThreaded(w, records, count, capFlag, state.Progress != 0, threads);
    }
}

void StampProfileAlongPaths(TStampState& state, TVectorRecord* records, int32_t count, const TProfilePoint* points,
                            int32_t pointCount, uint8_t capFlag) {
    PrepareTable(state, points, pointCount);
    StampProfilePath(state, records, count, capFlag);
}

void StampPathsIntoRelief(TStampState& state, TVectorRecord* records, int32_t count, const TProfilePoint* points,
                          int32_t pointCount, uint8_t capFlag, uint8_t mergeMode) {
    OpenFloatReliefWork(state.Raster);
    StampProfileAlongPaths(state, records, count, points, pointCount, capFlag);
    CloseFloatReliefWork(state.Raster, true, mergeMode);
}

void StampDiscIntoRelief(TStampState& state, uint8_t mergeMode) {
    OpenFloatReliefWork(state.Raster);
    StampProfileDisc(state);
    CloseFloatReliefWork(state.Raster, true, mergeMode);
}

void StampPathsInFrame(TVectorRecord* records, int32_t count, const TWorldRect& frame, const TProfilePoint* points,
                       int32_t pointCount, float baseHeight, uint8_t anchored, uint8_t drawSpans, uint8_t capFlag,
                       uint8_t mergeMode) {
    auto state = FrameState(frame, baseHeight, anchored, drawSpans);
    StampPathsIntoRelief(*state, records, count, points, pointCount, capFlag, mergeMode);
}

void StampPathFile(const std::string& name, TStampState& state, const TProfilePoint* points, int32_t pointCount,
                   uint8_t capFlag) {
    PrepareTable(state, points, pointCount);
    const int32_t total = GetRecordCountQuiet(name);
    TFileVar f;
    AssignFile(f, name);
    ResetWithStatus(f, sizeof(TVectorRecord), 0);
    if (!f.IsOpen()) return;
    std::vector<TVectorRecord> block(kFileBlockRecords);
    std::vector<TVectorRecord> contour;
    contour.reserve(kFileBlockRecords);
    const uint8_t progress = state.Progress;
    state.Progress = 0;
    ReliefProgressStart(total);
    int32_t done = 0;
    auto stampContour = [&]() {
        if (!contour.empty()) {
            StampProfilePath(state, contour.data(), static_cast<int32_t>(contour.size()), capFlag);
            done += static_cast<int32_t>(contour.size());
            ReliefProgressStep(done);
        }
        contour.clear();
    };
    int32_t read = 0;
    do {
        BlockReadWithStatus(f, block.data(), kFileBlockRecords, read);
        for (int32_t k = 0; k < read && ReliefStatus == 0; ++k) {
            TVectorRecord r = block[static_cast<size_t>(k)];
            if (r.Op == op::Point && r.Z <= -10000.0f) r.Op = op::ContourStart;
            if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
            if (r.Op == op::ContourStart) stampContour();
            // One contour holds at most the buffer's records.
            if (static_cast<int32_t>(contour.size()) < kFileBlockRecords) contour.push_back(r);
        }
    } while (read >= kFileBlockRecords && ReliefStatus == 0);
    if (ReliefStatus == 0) stampContour();
    CloseWithStatus(f);
    state.Progress = progress;
}

void StampPathFileIntoRelief(const std::string& name, TStampState& state, const TProfilePoint* points,
                             int32_t pointCount, uint8_t capFlag, uint8_t mergeMode) {
    OpenFloatReliefWork(state.Raster);
    StampPathFile(name, state, points, pointCount, capFlag);
    CloseFloatReliefWork(state.Raster, true, mergeMode);
}

void StampPathFileInFrame(const std::string& name, const TWorldRect& frame, const TProfilePoint* points,
                          int32_t pointCount, float baseHeight, uint8_t anchored, uint8_t drawSpans, uint8_t capFlag,
                          uint8_t mergeMode) {
    auto state = FrameState(frame, baseHeight, anchored, drawSpans);
    StampPathFileIntoRelief(name, *state, points, pointCount, capFlag, mergeMode);
}

// ---- Scaling ------------------------------------------------------------------------------------------

void ScaleReliefToHeight(TMemoryRelief& relief, float height) {
    if (!relief.HasRows()) return;
    const int32_t rows = relief.Header.Rows;
    std::vector<float> row(relief.Header.Columns);
    float highest = kFloatReliefEmpty;
    bool any = false;
    for (int32_t r = 0; r < rows; ++r) {
        GetReliefRowMm(relief, r, row.data());
        for (float v : row) {
            if (v <= kFloatReliefEmpty) continue;
            highest = any ? std::max(highest, v) : v;
            any = true;
        }
    }
    // An all-empty relief is left as it is: writing its rows back would still touch its
    // header's range.
    if (!any || highest == 0.0f) return;
    const float factor = height / highest;
    for (int32_t r = 0; r < rows; ++r) {
        GetReliefRowMm(relief, r, row.data());
        for (float& v : row)
            if (v > kFloatReliefEmpty) v *= factor;
        PutReliefRowMm(relief, r, row.data());
    }
}

// ---- Transition profiles ------------------------------------------------------------------------------

void BuildTransitionProfile(int32_t kind, float* heights, float& length, float flatEnd, float& step,
                            float& endHeight, float lengthFactor, float heightFactor) {
    std::vector<TProfilePoint> points;
    auto add = [&](double x, double y) {
        points.push_back(TProfilePoint{op::Point, static_cast<float>(x), static_cast<float>(y)});
    };
    add(0, 0);
    switch (kind) {
        case 0: add(0, 1); break;
        case 2:
            for (int k = 1; k <= 8; ++k) {
                const double a = k / 6.0;
                add(1 - std::cos(a), std::sin(a));
            }
            break;
        case 4:
            for (int k = 1; k <= 9; ++k) {
                const double x = k / 10.0;
                add(x, 2 * x - x * x);
            }
            break;
        case 5:
            // The cubic Bezier curve over (0, 0), (0.55, 0), (0.6, 1), (1, 1).
            for (int k = 1; k <= 9; ++k) {
                const double t = k / 10.0, u = 1 - t;
                add(3 * u * u * t * 0.55 + 3 * u * t * t * 0.6 + t * t * t, 3 * u * t * t + t * t * t);
            }
            break;
        default: break;
    }
    add(1, 1);
    if (flatEnd > 0) add(1.0 + flatEnd, 1);
    auto table = std::make_unique<TProfileTable>();
    ResampleProfile(points.data(), static_cast<int32_t>(points.size()), *table, lengthFactor, heightFactor);
    std::memcpy(heights, table->Heights, sizeof table->Heights);
    length = table->Length;
    step = table->Step;
    endHeight = table->EndHeight;
}

}  // namespace zevo
