// The path filters under the contour merge: 1,000,000 records of hatch lines (500,000
// horizontal lines) split at a boundary of 100,000 segments and filtered to the inside,
// beside GEOS (libgeos-dev) clipping the same lines by the same polygon in one overlay
// (GEOSIntersection_r of the whole collection of lines with the polygon; clipping line by
// line costs GEOS a walk over the whole polygon for every line).
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <string>
#include <vector>

#include "BenchWorkFolder.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "toolpath/PathClipping.h"

namespace zevo {
namespace {

constexpr int kBoundarySegments = 100000;
constexpr int kLines = 500000;
constexpr double kRadius = 100.0;

// A wavy circle of kBoundarySegments segments about the origin.
std::vector<TVectorRecord> Boundary() {
    std::vector<TVectorRecord> r;
    for (int i = 0; i <= kBoundarySegments; ++i) {
        const double a = 2 * M_PI * (i % kBoundarySegments) / kBoundarySegments;
        const double rr = kRadius * (1 + 0.05 * std::sin(40 * a));
        r.push_back({i == 0 ? op::ContourStart : op::Point, static_cast<float>(rr * std::cos(a)),
                     static_cast<float>(rr * std::sin(a)), 0.0f});
    }
    return r;
}

// kLines horizontal lines across the boundary's box, evenly spaced.
std::vector<TVectorRecord> Hatch() {
    std::vector<TVectorRecord> r;
    const double reach = kRadius * 1.1;
    for (int i = 0; i < kLines; ++i) {
        const float y = static_cast<float>(-reach + 2 * reach * (i + 0.5) / kLines);
        r.push_back({op::ContourStart, static_cast<float>(-reach), y, 0.0f});
        r.push_back({op::Point, static_cast<float>(reach), y, 0.0f});
    }
    return r;
}

struct Inputs {
    std::vector<TVectorRecord> boundary = Boundary(), hatch = Hatch();
};
const Inputs& Data() {
    static const Inputs data;
    return data;
}

void BM_SplitAndInside(benchmark::State& state) {
    WorkFolderGuard work;
    const Inputs& d = Data();
    WriteWorkFile(WorkFilePath("H.TMP"), d.hatch);
    int64_t kept = 0;
    for (auto _ : state) {
        WriteWorkFile(WorkFilePath("K.TMP"), std::vector<TVectorRecord>{});
        SplitPathsAtContour(d.boundary.data(), d.boundary.size(), WorkFilePath("H.TMP"), WorkFilePath("S.TMP"), false);
        AppendPathsInsideContour(WorkFilePath("S.TMP"), WorkFilePath("K.TMP"), d.boundary.data(), d.boundary.size(), -1,
                                 -1);
        kept = GetRecordCount(WorkFilePath("K.TMP"));
    }
    state.counters["kept records"] = benchmark::Counter(static_cast<double>(kept));
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(d.hatch.size()) * state.iterations(),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SplitAndInside)->Unit(benchmark::kMillisecond)->Iterations(3);

GEOSGeometry* GeosPolygon(GEOSContextHandle_t c, const std::vector<TVectorRecord>& b) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(c, static_cast<unsigned>(b.size()), 2);
    for (size_t i = 0; i < b.size(); ++i) GEOSCoordSeq_setXY_r(c, seq, static_cast<unsigned>(i), b[i].X, b[i].Y);
    return GEOSGeom_createPolygon_r(c, GEOSGeom_createLinearRing_r(c, seq), nullptr, 0);
}

GEOSGeometry* GeosLine(GEOSContextHandle_t c, const TVectorRecord& p, const TVectorRecord& q) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(c, 2, 2);
    GEOSCoordSeq_setXY_r(c, seq, 0, p.X, p.Y);
    GEOSCoordSeq_setXY_r(c, seq, 1, q.X, q.Y);
    return GEOSGeom_createLineString_r(c, seq);
}

// All lines as one collection, clipped in one overlay.
void BM_GeosClipCollection(benchmark::State& state) {
    const Inputs& d = Data();
    GEOSContextHandle_t c = GEOS_init_r();
    GEOSGeometry* polygon = GeosPolygon(c, d.boundary);
    std::vector<GEOSGeometry*> lines;
    for (size_t i = 0; i + 1 < d.hatch.size(); i += 2) lines.push_back(GeosLine(c, d.hatch[i], d.hatch[i + 1]));
    GEOSGeometry* all =
        GEOSGeom_createCollection_r(c, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size()));
    int64_t pieces = 0;
    for (auto _ : state) {
        GEOSGeometry* cut = GEOSIntersection_r(c, all, polygon);
        pieces = cut ? GEOSGetNumGeometries_r(c, cut) : -1;
        if (cut) GEOSGeom_destroy_r(c, cut);
    }
    GEOSGeom_destroy_r(c, all);
    GEOSGeom_destroy_r(c, polygon);
    GEOS_finish_r(c);
    state.counters["pieces"] = benchmark::Counter(static_cast<double>(pieces));
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(d.hatch.size()) * state.iterations(),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GeosClipCollection)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace zevo

BENCHMARK_MAIN();
