/*
 * Builds and pages an index of the contours in a vector file, and tests straight links against
 * boundary lines. LoadContourTable reads a file into memory and passes it to BuildContourTable,
 * which fills the working copy Current and moves between entries with SelectContourEntry, the call
 * that writes Current back and allocates pages. CurrentIndex must therefore name the entry that
 * Current belongs to. SegmentCrossesContours works on the records alone and needs no table.
 */
#include "core/ContourTable.h"

#include <cmath>
#include <new>

#include "core/ErrorNumbers.h"
#include "core/QuietFiles.h"
#include "core/VectorRecords.h"

namespace zevo {

namespace {

bool InTable(int32_t n) { return n >= 0 && n < kContourTableCapacity; }

// The caller checks n with InTable first. Entry 310, for example, is element 1 of page 1.
TContourEntry* EntryIfPresent(TContourTable& table, int32_t n) {
    TContourEntry* page = table.Pages[static_cast<size_t>(n / kContourPageSize)].get();
    return page ? page + n % kContourPageSize : nullptr;
}

TContourEntry& EntryAllocating(TContourTable& table, int32_t n) {
    auto& page = table.Pages[static_cast<size_t>(n / kContourPageSize)];
    if (!page) page.reset(new TContourEntry[kContourPageSize]());
    return page[static_cast<size_t>(n % kContourPageSize)];
}

// Running extents of one contour, or of all of them.
struct Extents {
    // Minimum and maximum start inverted, so the first point added sets all four.
    float minX = kEmptyExtent, minY = kEmptyExtent, maxX = -kEmptyExtent, maxY = -kEmptyExtent;
    void Add(float x, float y) {
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
    }
    // The extents added must hold at least one point, or their inverted start values would spread
    // into the sum. BuildContourTable keeps to this, as a contour's start record is always added.
    void Add(const Extents& e) {
        Add(e.minX, e.minY);
        Add(e.maxX, e.maxY);
    }
};

TWorldRect RectOf(const Extents& e) {
    TWorldRect r;
    r.Op1 = op::ExtentsMin;
    r.X1 = e.minX;
    r.Y1 = e.minY;
    r.Op2 = op::ExtentsMax;
    r.X2 = e.maxX;
    r.Y2 = e.maxY;
    return r;
}

// Rounding lets a Z of -4.98 still count as -5. The marks are those numbers as unsigned bytes: 256
// - 5 = 251 and 256 - 4 = 252.
uint8_t NestingMarkOf(float z) {
    const float rounded = std::nearbyint(z);
    if (rounded == -5.0f) return kNestingMarkClockwise;
    if (rounded == -4.0f) return kNestingMarkCounterClockwise;
    return 0;
}

}  // namespace

void InitContourTable(TContourTable& table) {
    table.CurrentIndex = 0;
    table.Current = TContourEntry{};
    table.Status = 0;
    table.Bounds = TWorldRect{};
    FreeContourTable(table);
}

void FreeContourTable(TContourTable& table) {
    for (auto& page : table.Pages) page.reset();
}

void SelectContourEntry(TContourTable& table, int32_t n) {
    if (n == table.CurrentIndex) return;
    // CurrentIndex is checked too, because Current is about to be stored under it.
    if (!InTable(n) || !InTable(table.CurrentIndex)) {
        table.Status = kContourPageMissing;
        return;
    }
    EntryAllocating(table, table.CurrentIndex) = table.Current;
    table.Current = EntryAllocating(table, n);
    table.CurrentIndex = n;
}

// Unlike SelectContourEntry this does not store Current first, so changes made to it since its
// last store are lost.
void LoadContourEntry(TContourTable& table, int32_t n) {
    if (n == table.CurrentIndex) return;
    const TContourEntry* entry = InTable(n) ? EntryIfPresent(table, n) : nullptr;
    if (!entry) {
        table.Status = kContourPageMissing;
        return;
    }
    table.Current = *entry;
    table.CurrentIndex = n;
}

// The entry that Current came from is not updated; Current simply goes on as entry n.
void StoreContourEntry(TContourTable& table, int32_t n) {
    TContourEntry* entry = InTable(n) ? EntryIfPresent(table, n) : nullptr;
    if (!entry) {
        table.Status = kContourPageMissing;
        return;
    }
    *entry = table.Current;
    table.CurrentIndex = n;
}

// One pass over the records. A contour is open from its start record on; finishing it
// (at the next start, or after the last record) stores it when it has more than one
// record. count is the number of the entry being filled, which is the highest entry
// number once the last contour is finished.
void BuildContourTable(const TVectorArray& records, int32_t& count, TContourTable& table, float radius) {
    ReliefStatus = 0;
    Extents all, running;
    table.Bounds = RectOf(all);
    count = 0;
    // Makes entry 0 the working copy, after putting whatever Current held back into its own entry.
    SelectContourEntry(table, 0);
    table.Current.LastRecord = 0;
    table.Current.ToolRadius = radius;

    const int32_t n = records.Records ? records.Count : 0;
    if (n < 4) {
        ReliefStatus = kReliefStatusTooFewRecords;
        count = -1;
        return;
    }

    bool open = false;
    float currentRadius = radius;
    float lastX = 0, lastY = 0;
    // Finishes the open contour with its last record; true when it became an entry.
    auto finish = [&](int32_t lastRecord) {
        TContourEntry& e = table.Current;
        e.MiddleY = (running.minY + running.maxY) / 2;
        // Done before the length test, so a contour of a single record still widens the file's
        // bounds although it gets no entry.
        all.Add(running);
        e.LastRecord = lastRecord;
        // A rejected contour leaves count alone, and the next start reuses the same entry.
        if (e.LastRecord <= e.FirstRecord) return false;
        e.EndX = lastX;
        e.EndY = lastY;
        e.MinX = running.minX;
        e.MinY = running.minY;
        e.MaxX = running.maxX;
        e.MaxY = running.maxY;
        return true;
    };
    auto overflow = [&]() {
        ReliefStatus = static_cast<int16_t>(kErrTableOverflow);
        count = kContourTableCapacity - 1;
        table.Bounds = RectOf(all);
        SelectContourEntry(table, 0);
    };

    for (int32_t i = 0; i < n; ++i) {
        const TVectorRecord& r = records.Records[i];
        if (r.Op == op::ContourStart) {
            if (open) {
                // Set again at the end because a tool change may have come after the contour's
                // start; the new radius also carries over to the next contour.
                table.Current.ToolRadius = currentRadius;
                if (finish(i - 1)) {
                    if (++count >= kContourTableCapacity) {
                        overflow();
                        return;
                    }
                    // Stores the finished contour and opens the next entry: after the first
                    // contour count is 1 and entry 0 goes into its page.
                    SelectContourEntry(table, count);
                }
            }
            open = true;
            running = Extents{};
            TContourEntry& e = table.Current;
            // Clears what the entry may still hold from a rejected contour or an earlier build.
            e = TContourEntry{};
            e.FirstRecord = i;
            e.ToolRadius = currentRadius;
            e.StartX = r.X;
            e.StartY = r.Y;
            e.NestingMark = NestingMarkOf(r.Z);
            lastX = r.X;
            lastY = r.Y;
        } else if (r.Op == op::PenChange) {
            // A Z of 10 gives a radius of 7; a Z of 0 or below leaves the radius as it was.
            if (r.Z > 0) currentRadius = 0.7f * r.Z;
        } else {
            lastX = r.X;
            lastY = r.Y;
        }
        // Points before the first start are added as well, but the start then resets the running
        // extents.
        if (r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::Point3D) running.Add(r.X, r.Y);
    }

    // The last contour keeps the radius of its start; without any contour count ends at -1.
    if (!open || !finish(n - 1)) {
        // count named the entry being filled, which stays unused: with two stored contours and a
        // rejected third it goes from 2 to 1.
        --count;
    } else if (count == kContourTableCapacity - 1) {
        // It completes the 262,032nd contour: the table is full.
        overflow();
        return;
    }
    table.Bounds = RectOf(all);
    // Stores the last entry by moving away from it. With a single contour nothing moves, and entry
    // 0 exists only in Current.
    SelectContourEntry(table, 0);
}

void LoadContourTable(TFileVar& file, int32_t& count, TContourTable& table, float radius) {
    count = -1;
    if (!file.IsOpen() || file.recordSize != sizeof(TVectorRecord)) {
        ReliefStatus = kReliefStatusOpen;
        return;
    }
    const int64_t size = FileSizeOf(file);
    TakeIOResult();
    if (size < 4) {
        ReliefStatus = kReliefStatusTooFewRecords;
        return;
    }
    TVectorArray records;
    if (size <= INT32_MAX) {
        records.Count = static_cast<int32_t>(size);
        AllocVectorArrayQuiet(records);
    }
    // Catches both a file too large for a 32-bit count, which was never allocated, and an
    // allocation that failed.
    if (records.Capacity != size) {
        FreeVectorArrayQuiet(records);
        ReliefStatus = kReliefStatusBlock;
        return;
    }
    SeekFile(file, 0);
    int32_t read = 0;
    BlockReadWithStatus(file, records.Records, records.Count, read);
    if (read != records.Count) {
        FreeVectorArrayQuiet(records);
        ReliefStatus = kReliefStatusBlock;
        return;
    }
    // The entries hold record numbers and copied values, not pointers, so the records can be
    // released afterwards.
    BuildContourTable(records, count, table, radius);
    FreeVectorArrayQuiet(records);
}

// Solves for the crossing point as fractions s along the link and t along the boundary line. For
// the link (0,0)-(10,0) and a line from (4,-5) to (4,5), den is 100, s is 0.4 and t is 0.5, so
// they cross. The line from a contour's last point back to its start is tested only if the records
// contain it.
bool SegmentCrossesContours(const TVectorArray& boundary, float x1, float y1, float x2, float y2) {
    if (!boundary.Records || boundary.Count < 2) return false;
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    const TVectorRecord* q = &boundary.Records[0];
    for (int32_t i = 1; i < boundary.Count; ++i) {
        const TVectorRecord& r = boundary.Records[i];
        if (r.Op == op::ContourStart) {
            q = &r;
            continue;
        }
        if (r.Op != op::Point && r.Op != op::Point3D) continue;
        const double ex = static_cast<double>(q->X) - r.X, ey = static_cast<double>(q->Y) - r.Y;
        const double den = dy * ex - dx * ey;
        // Zero means the two are parallel or one has no length; such a pair never counts as
        // crossing, even where they overlap.
        if (den != 0) {
            const double qx = static_cast<double>(q->X) - x1, qy = static_cast<double>(q->Y) - y1;
            const double s = (qy * ex - qx * ey) / den;
            const double t = (qx * dy - qy * dx) / den;
            if (s >= -0.001 && s <= 1.001 && t >= -0.001 && t <= 1.001) return true;
        }
        q = &r;
    }
    return false;
}

}  // namespace zevo
