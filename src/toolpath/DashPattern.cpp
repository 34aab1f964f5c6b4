// The dash pattern of DashesAndOutlines.h.
#include <algorithm>
#include <cmath>

#include "toolpath/DashesAndOutlines.h"
#include "toolpath/PathFiles.h"

namespace zevo {

namespace {

// Bounds the working array of DashPolyline; ApplyDashPattern clamps the pattern's count to it
// before any length is read.
constexpr int kMaxPatternLengths = 12;

// Writes records into the output, dropping one that repeats the last one written.
class DashWriter {
public:
    explicit DashWriter(RecordList& out) : out_(out) {}
    void Write(const TVectorRecord& r) {
        if (!out_.empty()) {
            const TVectorRecord& l = out_.back();
            // Op is compared as well, so a point at the same place as the contour start before it
            // is kept; that is how a length of 0 after a gap becomes a dot.
            if (l.Op == r.Op && l.X == r.X && l.Y == r.Y && l.Z == r.Z) return;
        }
        out_.push_back(r);
    }

private:
    RecordList& out_;
};

double PolylineLength(const TVectorRecord* r, size_t count) {
    double length = 0;
    for (size_t i = 1; i < count; ++i) length += std::hypot(double(r[i].X) - r[i - 1].X, double(r[i].Y) - r[i - 1].Y);
    return length;
}

// Dashes one polyline (its start, when it has one, first).
void DashPolyline(const TVectorRecord* line, size_t count, const TDashPattern& pattern, int lengths, bool fit,
                  DashWriter& writer) {
    double working[kMaxPatternLengths];
    double period = 0;
    for (int i = 0; i < lengths; ++i) {
        working[i] = pattern.Lengths[i];
        period += std::fabs(working[i]);
    }
    // Example: a polyline of length 100 and a period of 30 give n = 3, so each length is
    // multiplied by 100 / 3 / 30 = 1.11. With n of 0 or 1 the lengths stay unscaled.
    if (fit && lengths >= 2 && period > 0) {
        const double length = PolylineLength(line, count);
        const double n = std::nearbyint(length / period);
        if (n > 1)
            for (int i = 0; i < lengths; ++i) working[i] *= (length / n) / period;
    }
    int index = 0;
    double rest = std::fabs(working[0]);
    bool dash = !(working[0] < 0);
    const TVectorRecord* previous = nullptr;
    double qx = 0, qy = 0;
    for (size_t i = 0; i < count; ++i) {
        const TVectorRecord& r = line[i];
        if (r.Op == op::ContourStart || !previous) {
            index = 0;
            rest = std::fabs(working[0]);
            dash = !(working[0] < 0);
            writer.Write(r);
            previous = &r;
            qx = r.X;
            qy = r.Y;
            continue;
        }
        // Example: lengths 5 and -3 on a segment from 0 to 12 write a point at 5, a contour start
        // at 8 and the end point at 12; the 1 left of the second dash carries over to the next
        // segment.
        double d = std::hypot(double(r.X) - qx, double(r.Y) - qy);
        // A tiny slack keeps a piece that ends on R from leaving a piece of length 0 behind.
        while (d > rest + 1e-9) {
            const double f = rest / d;
            const double cx = qx + (double(r.X) - qx) * f;
            const double cy = qy + (double(r.Y) - qy) * f;
            if (dash)
                writer.Write(MakeRecord(r.Op, cx, cy, r.Z));
            else
                writer.Write(MakeRecord(op::ContourStart, cx, cy, 0.0));
            qx = cx;
            qy = cy;
            d -= rest;
            // Lengths of 0 take nothing from d, so the loop relies on the caller letting through
            // only patterns with a period above 0.
            index = (index + 1) % lengths;
            rest = std::fabs(working[index]);
            dash = !(working[index] < 0);
        }
        if (d > 0) {
            if (dash) writer.Write(r);
            // When a piece ends exactly on a corner, rest is 0 and the next segment cuts at the
            // corner first; DashWriter drops that point if it repeats the last record.
            rest -= d;
        }
        qx = r.X;
        qy = r.Y;
        previous = &r;
    }
}

}  // namespace

void ApplyDashPattern(const TVectorRecord* records, int32_t count, TVectorArray& output, const TDashPattern& pattern,
                      bool fitToLength) {
    RecordList out = ToRecordList(output);
    DashWriter writer(out);
    const int lengths = std::clamp<int>(pattern.Count, 0, kMaxPatternLengths);
    double period = 0;
    for (int i = 0; i < lengths; ++i) period += std::fabs(pattern.Lengths[i]);
    // The negated comparison also holds for a NaN period.
    const bool unchanged = lengths < 2 || !(period > 0);
    RecordList line;
    auto flush = [&]() {
        if (line.empty()) return;
        if (unchanged)
            for (const TVectorRecord& r : line) writer.Write(r);
        else
            DashPolyline(line.data(), line.size(), pattern, lengths, fitToLength, writer);
        line.clear();
    };
    for (int32_t i = 0; i < count; ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
        // Flushing before the push makes the contour start the first record of its own line, so
        // each line is measured and fitted alone.
        if (r.Op == op::ContourStart) flush();
        line.push_back(r);
    }
    // No contour start follows the last polyline, so it is flushed here.
    flush();
    AssignVectorArray(output, out);
}

}  // namespace zevo
