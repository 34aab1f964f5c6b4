/*
 * Arranges contours into groups, each an outer contour preceded by the contours inside it and
 * closed by a separator record, and reads such groups back one at a time. The ordering loads the
 * whole source, finds contour ranges and walks a grid of zones from the top left, where a flag on
 * each contour keeps it from being written twice. The two readers, one copying a group to a file
 * and one filling a buffer, resume at a record position that the caller keeps between calls.
 */
#include "toolpath/ContourZones.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/TurningSense.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr int16_t kTooFewRecords = 1103;
constexpr float kZoneMinimum = 2.0f;
constexpr double kZoneParts = 20.0;
constexpr float kLevelNudge = 0.0002f;
constexpr int kMaxNudges = 100;
constexpr size_t kGroupBlock = 5000;
constexpr size_t kExtractBlock = 2000;
constexpr int kDrawCopy = 13;

struct Contour {
    // The range may also hold records with other ops, which the copy step filters out, so its
    // length is not the number of records written.
    size_t first = 0, last = 0;  // records of the source, inclusive
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Z of the contour's first record, compared with the excluded seed mark.
    float mark = 0;
    bool used = false;
};

// Contours of the point records: each op 11 starts one; points before the first start
// form a contour of their own.
std::vector<Contour> FindContours(const std::vector<TVectorRecord>& r) {
    std::vector<Contour> contours;
    for (size_t i = 0; i < r.size(); ++i) {
        if (!IsContourOp(r[i].Op)) continue;
        if (r[i].Op == op::ContourStart || contours.empty()) {
            Contour c;
            c.first = c.last = i;
            c.minX = c.maxX = r[i].X;
            c.minY = c.maxY = r[i].Y;
            c.mark = r[i].Z;
            contours.push_back(c);
            continue;
        }
        Contour& c = contours.back();
        c.last = i;
        // The unary plus makes a temporary value, so std::min gets no reference to a field inside
        // the 13-byte record.
        c.minX = std::min(c.minX, +r[i].X);
        c.maxX = std::max(c.maxX, +r[i].X);
        c.minY = std::min(c.minY, +r[i].Y);
        c.maxY = std::max(c.maxY, +r[i].Y);
    }
    return contours;
}

}  // namespace

// Even-odd test: counts the segments crossing the horizontal line through the point at a smaller
// X, and an odd count means inside. For a square from 0 to 10, the point (5, 5) has one crossing
// to its left, at 0, and is inside; (12, 5) has two and is outside.
bool IsPointInSeed(const TVectorRecord* records, size_t count, float x, float y) {
    double y0 = y;
    for (int attempt = 0; attempt < kMaxNudges; ++attempt) {
        bool level = false;
        int crossings = 0;
        for (size_t i = 1; i < count && !level; ++i) {
            const TVectorRecord& b = records[i];
            if (!IsPointOp(b.Op)) continue;
            const TVectorRecord& a = records[i - 1];
            // A line through a segment end could count that corner twice or not at all, so the
            // count is dropped and restarted slightly higher. A point on the square's bottom edge
            // therefore tests as inside, one on its top edge as outside. After 100 failed heights,
            // about 0.02 in total, the answer is false.
            if (y0 == a.Y || y0 == b.Y) {
                level = true;
                break;
            }
            const double cx = CrossingXAt(a, b, y0);
            if (cx != kNoCrossing && cx < x) ++crossings;
        }
        if (!level) return (crossings & 1) != 0;
        y0 += kLevelNudge;
    }
    return false;
}

void OrderContoursByZones(const std::string& source, const std::string& target, int16_t pen,
                          int16_t excludedSeedMark, uint8_t mode) {
    CalcErrorCode = 0;
    std::vector<TVectorRecord> records;
    if (!ReadWholeFile(InWorkFolder(source), records) || records.size() < 4) {
        CalcErrorCode = kTooFewRecords;
        return;
    }
    std::vector<Contour> contours = FindContours(records);
    RecordWriter out(sizeof(TVectorRecord), 5000);
    if (!out.Create(InWorkFolder(target))) return;
    if (contours.empty()) {
        out.Close();
        return;
    }
    float minX = contours[0].minX, minY = contours[0].minY, maxX = contours[0].maxX, maxY = contours[0].maxY;
    for (const Contour& c : contours) {
        minX = std::min(minX, c.minX);
        minY = std::min(minY, c.minY);
        maxX = std::max(maxX, c.maxX);
        maxY = std::max(maxY, c.maxY);
    }
    if (pen > 0) SetDrawMode(kDrawCopy, static_cast<uint16_t>(pen));
    auto copy = [&](const Contour& c) {
        for (size_t i = c.first; i <= c.last; ++i) {
            if (!IsContourOp(records[i].Op)) continue;
            out.Put(&records[i]);
            if (pen > 0) DrawRecordSimple(records[i]);
        }
    };
    const auto excluded = static_cast<float>(excludedSeedMark);
    // One zone with its top-left corner (x, y): seeds and their groups until none is left.
    auto zone = [&](double x, double y, double dx, double dy) {
        // Each pass takes the unused contour whose top left box corner is nearest to the zone's
        // corner. Only the zone's right and lower edges limit the choice, so contours left over
        // from zones further left or higher still qualify.
        for (;;) {
            size_t seed = contours.size();
            double best = 1.0e20;
            for (size_t k = 0; k < contours.size(); ++k) {
                const Contour& c = contours[k];
                if (c.used || (excludedSeedMark != 0 && c.mark == excluded) || c.maxY < y - dy || c.minX > x + dx)
                    continue;
                const double d = std::hypot(c.minX - x, c.maxY - y);
                if (d < best) {
                    best = d;
                    seed = k;
                }
            }
            if (seed == contours.size()) return;
            Contour& s = contours[seed];
            // Set before the search for inner contours, otherwise the seed would be tested as a
            // member of its own group.
            s.used = true;
            const TVectorRecord* seedRecords = records.data() + s.first;
            const size_t seedCount = s.last - s.first + 1;
            for (Contour& c : contours) {
                // The cheap box comparison spares most contours the crossing count. The excluded
                // mark is not checked here: such a contour cannot start a group but can still join
                // one.
                if (c.used || c.minX < s.minX || c.minY < s.minY || c.maxX > s.maxX || c.maxY > s.maxY) continue;
                const TVectorRecord& p = records[c.first];
                if (!IsPointInSeed(seedRecords, seedCount, p.X, p.Y)) continue;
                copy(c);
                c.used = true;
            }
            // The seed follows its inner contours, so these come first in the cutting order.
            copy(s);
            const TVectorRecord separator{kGroupSeparatorOp, 0.0f, 0.0f, 0.0f};
            out.Put(&separator);
        }
    };
    if (mode == 2) {
        // The whole drawing is a single zone here, so seeds follow purely by distance from its top
        // left corner.
        zone(minX, maxY, static_cast<double>(maxX) - minX, static_cast<double>(maxY) - minY);
    } else {
        // The minimum also keeps the divisor above zero for a drawing without width or height. A
        // width of 100 gives zones of 5 and 21 columns, the extra one covering the right edge; a
        // width of 30 gives zones of 2 instead of 1.5, and 16 columns.
        const double dx = std::max<double>((static_cast<double>(maxX) - minX) / kZoneParts, kZoneMinimum);
        const double dy = std::max<double>((static_cast<double>(maxY) - minY) / kZoneParts, kZoneMinimum);
        const auto columns = static_cast<int64_t>(std::floor((static_cast<double>(maxX) - minX) / dx)) + 1;
        const auto rows = static_cast<int64_t>(std::floor((static_cast<double>(maxY) - minY) / dy)) + 1;
        if (mode == 1) {
            for (int64_t i = 0; i < columns; ++i)
                for (int64_t j = 0; j < rows; ++j) zone(minX + dx * i, maxY - dy * j, dx, dy);
        } else {
            for (int64_t j = 0; j < rows; ++j)
                for (int64_t i = 0; i < columns; ++i) zone(minX + dx * i, maxY - dy * j, dx, dy);
        }
    }
    // Excluded contours that joined no group go to the end without a separator, so the readers
    // return them together as the last group.
    if (excludedSeedMark != 0)
        for (const Contour& c : contours)
            if (!c.used) copy(c);
    out.Close();
    if (pen > 0) SetCopyMode();
}

// Copies records up to the next separator, which is consumed but not written. The result is true
// for a group ended by a separator, even an empty one, and for a tail without separator only if it
// holds a point record. In that tail case noSeparator stays true.
bool ExtractNextZoneGroup(const std::string& source, const std::string& target, int32_t& position,
                          bool& noSeparator) {
    noSeparator = true;
    RecordWriter out(sizeof(TVectorRecord), kExtractBlock);
    if (!out.Create(InWorkFolder(target))) return false;
    TFileVar f;
    AssignFile(f, InWorkFolder(source));
    ResetWithStatus(f, sizeof(TVectorRecord), 0);
    if (!f.IsOpen()) {
        out.Close();
        return false;
    }
    SeekFile(f, position);
    TakeIOResult();
    std::vector<TVectorRecord> block(kExtractBlock);
    bool points = false;
    for (;;) {
        int32_t read = 0;
        BlockReadWithStatus(f, block.data(), static_cast<int32_t>(kExtractBlock), read);
        for (int32_t i = 0; i < read && noSeparator; ++i) {
            // Counts records used, not records read, because the rest of the block is discarded
            // and read again by the next call. Three records and a separator from position 0 leave
            // position at 4.
            ++position;
            const TVectorRecord& r = block[static_cast<size_t>(i)];
            if (r.Op == kGroupSeparatorOp) {
                noSeparator = false;
                break;
            }
            if (r.Op >= op::Point && r.Op <= op::Point3D) points = true;
            out.Put(&r);
        }
        // A block that is not full means the end of the file was reached.
        if (!noSeparator || read < static_cast<int32_t>(kExtractBlock)) break;
    }
    CloseWithStatus(f);
    out.Close();
    return points || !noSeparator;
}

bool ReadNextPathGroup(const std::string& fileName, std::vector<TVectorRecord>& buffer, int32_t& count,
                       bool& noSeparator, int32_t& recordNo) {
    noSeparator = true;
    count = 0;
    buffer.clear();
    TFileVar f;
    AssignFile(f, InWorkFolder(fileName));
    ResetWithStatus(f, sizeof(TVectorRecord), 0);
    if (!f.IsOpen()) return false;
    // The group is read from its first record on, whatever its length.
    SeekFile(f, recordNo);
    TakeIOResult();
    std::vector<TVectorRecord> block(kGroupBlock);
    bool points = false, any = false, separator = false;
    // A group longer than one block continues with the next read, and only a separator or an empty
    // read ends it.
    while (!separator) {
        int32_t read = 0;
        BlockReadWithStatus(f, block.data(), static_cast<int32_t>(kGroupBlock), read);
        if (read <= 0) break;
        any = true;
        for (int32_t i = 0; i < read; ++i) {
            ++recordNo;
            const TVectorRecord& r = block[static_cast<size_t>(i)];
            if (r.Op == kGroupSeparatorOp) {
                noSeparator = false;
                separator = true;
                break;
            }
            if (r.Op >= op::Point && r.Op <= op::Point3D) points = true;
            buffer.push_back(r);
            ++count;
        }
    }
    CloseWithStatus(f);
    return separator || (any && points);
}

}  // namespace zevo
