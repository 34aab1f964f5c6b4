/*
 * Clips the polylines of a vector file to a rectangle and then takes out path blocks that hold no
 * contour records. Records are streamed one at a time: a contour start is merely remembered, and a
 * segment is cut against the borders and written with a new start wherever the visible line begins
 * afresh. The target is closed before RemoveEmptyPathBlocks reads it whole, compacts it in memory
 * and writes it again.
 */
#include "toolpath/VectorClip.h"

#include <vector>

#include "core/RecordFiles.h"
#include "core/VectorRecords.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

namespace {

constexpr size_t kClipReadBlock = 5000;
constexpr size_t kClipWriteBlock = 500;
constexpr int kCopyPenMode = 13;
constexpr uint16_t kClipDrawColour = 12;

// Copy passes through unchanged, Start sets the current point, Line is clipped, Drop is left out
// of the target.
enum class RecordClass { Copy, Start, Line, Drop };

RecordClass ClassOf(uint8_t o) {
    if (o == op::ExtentsMin || o == op::ExtentsMax || o == op::HeaderThird || o == op::HeaderFourth ||
        o == op::PathEnd || (o >= 150 && o <= 157))
        return RecordClass::Copy;
    if (o == op::ContourStart) return RecordClass::Start;
    if (o == op::Point || o == op::Point3D) return RecordClass::Line;
    return RecordClass::Drop;
}

struct ClipPoint {
    double x, y, z;
};

// Outcode bits: 1 left of, 2 right of, 4 below, 8 above the rectangle.
int OutCode(const ClipPoint& p, double minX, double minY, double maxX, double maxY) {
    // The comparisons are strict, so a point on the border counts as inside. A corner region sets
    // two bits, such as 1 + 8 = 9 for upper left.
    int code = 0;
    if (p.x < minX) code |= 1;
    if (p.x > maxX) code |= 2;
    if (p.y < minY) code |= 4;
    if (p.y > maxY) code |= 8;
    return code;
}

}  // namespace

void ClipVectorFileToRect(const std::string& source, const std::string& target, bool draw, float minX, float minY,
                          float maxX, float maxY, float offsetX, float offsetY) {
    {
        RecordReader in(sizeof(TVectorRecord), kClipReadBlock);
        RecordWriter out(sizeof(TVectorRecord), kClipWriteBlock);
        // The source is opened first, so a source that cannot be opened leaves an existing target
        // from being emptied.
        if (in.Open(InWorkFolder(source)) && out.Create(InWorkFolder(target))) {
            if (draw) ReliefSetDrawMode(kCopyPenMode, kClipDrawColour);
            auto write = [&](uint8_t o, double x, double y, double z) {
                TVectorRecord r{o, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
                if (draw) {
                    if (o == op::ContourStart) ReliefMoveTo(r.X, r.Y);
                    else ReliefLineTo(r.X, r.Y);
                }
                // The shift comes after the drawing: the preview shows source coordinates, the
                // file gets the shifted ones.
                r.X -= offsetX;
                r.Y -= offsetY;
                out.Put(&r);
            };
            ClipPoint current{0, 0, 0};
            bool movePending = true;
            TVectorRecord r{};
            while (in.Next(&r)) {
                switch (ClassOf(r.Op)) {
                    // These records are neither clipped nor shifted by the offset.
                    case RecordClass::Copy: out.Put(&r); break;
                    case RecordClass::Start:
                        current = {r.X, r.Y, 0};
                        movePending = true;
                        break;
                    case RecordClass::Drop: break;
                    case RecordClass::Line: {
                        ClipPoint s = current, p{r.X, r.Y, r.Z};
                        // The unclipped end is kept, since the next segment has to start from the
                        // true point and not from the cut on the border.
                        current = p;
                        int cs = OutCode(s, minX, minY, maxX, maxY), cp = OutCode(p, minX, minY, maxX, maxY);
                        // A segment that comes in from outside does not join the last point
                        // written, so it needs a start of its own.
                        if (cs != 0) movePending = true;
                        bool accepted = true;
                        while (cs != 0 || cp != 0) {
                            // Both ends lie beyond the same border, so nothing is visible. This
                            // can show up after a cut: in a 0..10 square, (-5, 8) to (5, 18) has
                            // codes 1 and 8, then its start moves to (0, 13) with code 8 and the
                            // segment is rejected.
                            if ((cs & cp) != 0) {
                                accepted = false;
                                break;
                            }
                            const bool moveStart = cs != 0;
                            const int code = moveStart ? cs : cp;
                            ClipPoint& end = moveStart ? s : p;
                            // The segment as it is now, so that both ends move along one line.
                            const ClipPoint a = s, b = p;
                            double t;
                            if (code & 3) {
                                const double border = (code & 1) ? minX : maxX;
                                // The divisor is not zero: one end is beyond this border and the
                                // other is not, or the test above would have ended the loop. For
                                // (-5, 5) to (15, 5) in a 0..10 square t is 5 / 20 = 0.25 and the
                                // start moves to (0, 5).
                                t = (border - a.x) / (b.x - a.x);
                                end = {border, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
                            } else {
                                const double border = (code & 4) ? minY : maxY;
                                t = (border - a.y) / (b.y - a.y);
                                end = {a.x + (b.x - a.x) * t, border, a.z + (b.z - a.z) * t};
                            }
                            (moveStart ? cs : cp) = OutCode(end, minX, minY, maxX, maxY);
                        }
                        if (!accepted) break;
                        if (movePending) {
                            write(op::ContourStart, s.x, s.y, 0);
                            movePending = false;
                            // The start record is written with Z 0, so a 3D line repeats the point
                            // to carry the height at which it enters.
                            if (r.Op == op::Point3D) write(op::Point3D, s.x, s.y, s.z);
                        }
                        write(r.Op, p.x, p.y, p.z);
                        break;
                    }
                }
            }
        }
        out.Close();
    }
    RemoveEmptyPathBlocks(InWorkFolder(target));
}

void RemoveEmptyPathBlocks(const std::string& fileName) {
    const std::string name = InWorkFolder(fileName);
    std::vector<TVectorRecord> records;
    if (!ReadWholeFile(name, records)) return;
    size_t write = 0, blockStart = 0;
    bool lineSeen = false;
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ExtentsMin) {
            // Remembers where the block begins in the compacted list, so that PathEnd can take it
            // back.
            blockStart = write;
        } else if (r.Op == op::PathEnd) {
            const bool keep = lineSeen;
            lineSeen = false;
            if (!keep) {
                // For a block begun at position 4 with two records kept so far, write falls from 6
                // to 4 and the next record overwrites them; the PathEnd itself is skipped.
                write = blockStart;
                continue;
            }
        } else if (r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::Point3D) {
            lineSeen = true;
        }
        // write never runs ahead of the record being read, so compacting within the same vector
        // overwrites no unread record.
        records[write++] = r;
    }
    records.resize(write);
    RecordWriter out(sizeof(TVectorRecord), 2000);
    if (!out.Create(name)) return;
    out.PutMany(records.data(), records.size());
    out.Close();
}

}  // namespace zevo
