#include "toolpath/PointReduction.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

namespace {

constexpr int32_t kMemoryPoints = 49149;   // points after the start thinned in one piece
constexpr size_t kFileStageLimit = 9999;   // records the coarse stage may leave
constexpr size_t kEngineRecords = 32767;   // records of a contour the offset engine refuses

// Coordinates are compared divided by div; the tolerances are in those units.
struct Units {
    double div;
    double d;  // closeness
    double x(const TVectorRecord& r) const { return r.X / div; }
    double y(const TVectorRecord& r) const { return r.Y / div; }
};

// Twice the area of the triangle k, p, q.
double Area2(const Units& u, const TVectorRecord& k, const TVectorRecord& p, const TVectorRecord& q) {
    return std::fabs((u.x(k) - u.x(p)) * (u.y(k) - u.y(q)) - (u.x(k) - u.x(q)) * (u.y(k) - u.y(p)));
}

// First pass: keeps a point when the triangle of the anchor, the point and its
// successor exceeds the tolerance, else tries the point halfway back to the anchor;
// the last point is always kept. in holds the start and count further points.
void FirstPass(const TVectorRecord* in, size_t count, double tol, const Units& u, std::vector<TVectorRecord>& out) {
    out.clear();
    out.push_back(in[0]);
    size_t k = 0;
    for (size_t i = 1; i < count; ++i) {
        if (Area2(u, in[k], in[i], in[i + 1]) > tol) {
            out.push_back(in[i]);
            k = i;
        } else if (i - k > 2) {
            const size_t m = i - (i - k) / 2;
            if (Area2(u, in[k], in[m], in[i + 1]) > tol) {
                out.push_back(in[m]);
                k = m;
            }
        }
    }
    if (count >= 1) out.push_back(in[count]);
}

// Second pass: a run of points that stays within the tolerance of the line from the
// anchor K through the direction point C is replaced by its last point L. The last
// point of the input ends the output.
void SecondPass(const std::vector<TVectorRecord>& in, double tol, const Units& u, std::vector<TVectorRecord>& out) {
    out.clear();
    if (in.empty()) return;
    out.push_back(in[0]);
    if (in.size() < 2) return;
    TVectorRecord k = in[0], c = in[1], l = in[1];
    for (size_t j = 2; j < in.size(); ++j) {
        const TVectorRecord& r = in[j];
        if (std::fabs(u.x(r) - u.x(c)) > u.d || std::fabs(u.y(r) - u.y(c)) > u.d) {
            const double dx = u.x(c) - u.x(k), dy = u.y(c) - u.y(k);
            double dist;
            if (std::fabs(dx) > std::fabs(dy))
                dist = std::fabs(u.y(r) - (u.y(k) + dy * (u.x(r) - u.x(k)) / dx));
            else if (dy != 0.0)
                dist = std::fabs(u.x(r) - (u.x(k) + dx * (u.y(r) - u.y(k)) / dy));
            else  // anchor and direction point coincide: the distance from the anchor
                dist = std::hypot(u.x(r) - u.x(k), u.y(r) - u.y(k));
            if (dist > tol) {
                out.push_back(l);
                k = c;
                c = r;
            }
        }
        l = r;
    }
    out.push_back(l);  // the run's last point ends the contour as the last input point did
}

// Ends the contour exactly on its start: the start point is appended, or replaces a
// last point that lies within the closeness. The closing point keeps the depth (Z) of
// the record it stands for, never the start record's mark.
void CloseOnStart(std::vector<TVectorRecord>& out, const TVectorRecord& lastInput, const Units& u) {
    const TVectorRecord first = out.front();
    TVectorRecord& last = out.back();
    if (last.X == first.X && last.Y == first.Y) return;
    TVectorRecord closing = first;
    closing.Op = op::Point;
    if (std::fabs(u.x(last) - u.x(first)) > u.d || std::fabs(u.y(last) - u.y(first)) > u.d) {
        closing.Z = lastInput.Z;
        out.push_back(closing);
    } else {
        closing.Z = last.Z;
        last = closing;
    }
}

float GrowTolerance(float tol, size_t records) {
    if (!(tol > 0.0f)) tol = 0.0001f;
    if (tol < 0.0045f) return tol * 3.333f;
    return records - 32766 > 500 ? tol * 2.0f : tol * 1.5f;
}

// Both passes and the closing, repeated with a growing tolerance until the contour
// fits the offset engine. in holds the start and count further points.
void Thin(const TVectorRecord* in, size_t count, float tolerance, const Units& u, std::vector<TVectorRecord>& out) {
    std::vector<TVectorRecord> scratch;
    FirstPass(in, count, tolerance, u, scratch);
    SecondPass(scratch, tolerance, u, out);
    const TVectorRecord lastInput = in[count];
    CloseOnStart(out, lastInput, u);
    while (out.size() >= kEngineRecords) {
        tolerance = GrowTolerance(tolerance, out.size());
        const std::vector<TVectorRecord> previous = out;
        FirstPass(previous.data(), previous.size() - 1, tolerance, u, scratch);
        SecondPass(scratch, tolerance, u, out);
        CloseOnStart(out, lastInput, u);
    }
}

void DrawContour(int16_t pen, const std::vector<TVectorRecord>& contour) {
    ReliefSetDrawMode(13, static_cast<uint16_t>(pen));
    for (const TVectorRecord& r : contour) {
        if (r.Op == op::ContourStart)
            ReliefMoveTo(r.X, r.Y);
        else
            ReliefLineTo(r.X, r.Y);
    }
}

// A contour longer than the memory stage is first thinned coarsely (both passes with a
// working tolerance that grows until the result is short enough), then as usual.
void ProcessContour(std::vector<TVectorRecord>& contour, float tolerance, const Units& u, int16_t pen,
                    std::vector<TVectorRecord>& out) {
    std::vector<TVectorRecord> work;
    const std::vector<TVectorRecord>* source = &contour;
    if (contour.size() - 1 >= static_cast<size_t>(kMemoryPoints)) {
        float t = tolerance;
        std::vector<TVectorRecord> coarse;
        for (;;) {
            FirstPass(contour.data(), contour.size() - 1, t, u, coarse);
            bool full = coarse.size() > kFileStageLimit;
            if (!full) {
                SecondPass(coarse, t, u, work);
                full = work.size() - 1 >= static_cast<size_t>(kMemoryPoints);
            }
            if (!full) break;
            t = t < 0.0045f ? t * 3.333f : t * 2.0f;
        }
        source = &work;
    }
    std::vector<TVectorRecord> result;
    Thin(source->data(), source->size() - 1, tolerance, u, result);
    if (result.size() < 4) return;
    out.insert(out.end(), result.begin(), result.end());
    if (pen > 0) DrawContour(pen, result);
}

// The scale of a relative mode: the larger side of the point records' bounds over the
// mode's divisor; 1 for other modes and for a drawing without extent.
double ScaleOf(const std::vector<TVectorRecord>& records, float scaleMode, float factor) {
    if (scaleMode == kReduceAbsolute) return 1.0;
    double scale = 1.0;
    double divisor = 0.0;
    if (scaleMode == -4.0f) divisor = 500.0;
    else if (scaleMode == -3.0f) divisor = 200.0;
    else if (scaleMode == -2.0f) divisor = 100.0;
    else if (scaleMode == -1.0f) divisor = 50.0;
    if (divisor > 0.0) {
        double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (const TVectorRecord& r : records) {
            if (r.Op < op::Point || r.Op > op::Point3D || !std::isfinite(r.X) || !std::isfinite(r.Y)) continue;
            minX = std::min<double>(minX, r.X);
            maxX = std::max<double>(maxX, r.X);
            minY = std::min<double>(minY, r.Y);
            maxY = std::max<double>(maxY, r.Y);
        }
        const double side = std::max(maxX - minX, maxY - minY);
        if (side > 0.0 && std::isfinite(side)) scale = side / divisor;
    }
    if (factor > 1.0f && std::isfinite(factor)) scale *= factor;
    return scale;
}

}  // namespace

void ThinPolyline(std::vector<TVectorRecord>& points, std::vector<TVectorRecord>& scratch, int32_t count,
                  float tolerance, float scale, int32_t& resultCount) {
    resultCount = 0;
    if (count < 0 || points.size() < static_cast<size_t>(count) + 1) return;
    const Units u{1.0, 0.005 / ((scale > 0.0f && std::isfinite(scale)) ? scale : 1.0f)};
    Thin(points.data(), static_cast<size_t>(count), tolerance, u, scratch);
    points = scratch;
    resultCount = static_cast<int32_t>(points.size()) - 1;
}

void ReduceContourRecords(const std::vector<TVectorRecord>& records, std::vector<TVectorRecord>& out, int16_t pen,
                          float tolerance, float scaleMode, float factor) {
    out.clear();
    if (!(tolerance >= 0.0001f)) tolerance = 0.0001f;
    if (scaleMode == kReduceCopyOnly) {
        out = records;
        return;
    }
    const double scale = ScaleOf(records, scaleMode, factor);
    const Units u{scale, 0.005 / scale};
    std::vector<TVectorRecord> contour;
    TVectorRecord pending{};
    bool hasPending = false;
    bool inContour = false;
    auto finish = [&]() {
        if (inContour && contour.size() - 1 > 2) ProcessContour(contour, tolerance, u, pen, out);
        inContour = false;
        contour.clear();
    };
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart) {
            finish();
            pending = r;
            hasPending = true;
        } else if (r.Op == op::Point) {
            if (!inContour) {
                inContour = true;
                if (hasPending) {
                    contour.push_back(pending);
                    hasPending = false;
                } else {
                    // Points before any start record: the first of them starts the contour.
                    TVectorRecord start = r;
                    start.Op = op::ContourStart;
                    contour.push_back(start);
                    continue;
                }
            }
            contour.push_back(r);
        }
    }
    finish();
}

void ReduceContourPoints(const std::string& source, const std::string& target, int16_t pen, float tolerance,
                         float scaleMode, float factor, float /*reserved*/) {
    if (!FileExistsPlain(source)) return;
    if (scaleMode == kReduceCopyOnly) {
        CopyFileBytes(source, target, false);
        return;
    }
    std::vector<TVectorRecord> records;
    ReadWholeFile(source, records);
    RecordWriter out(sizeof(TVectorRecord), 5000);
    if (!out.Create(target)) return;
    std::vector<TVectorRecord> result;
    ReduceContourRecords(records, result, pen, tolerance, scaleMode, factor);
    out.PutMany(result.data(), result.size());
    out.Close();
}

}  // namespace zevo
