#include "core/ErrorNumbers.h"
#include "core/WorkFiles.h"
#include "toolpath/OffsetResult.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/VectorRecords.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetLines.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

namespace {

constexpr double kCloseness[6] = {0.002, 0.002, 0.0025, 0.001, 0.0005, 0.0002};
constexpr double kSameRecord = 0.001;  // a record this close to the last written one is dropped
constexpr double kEndNear = 0.0008;

struct Pt {
    double x, y;
};

// One source segment with its traced points and their relative distances.
struct Segment {
    Pt s, e;                    // source start and end
    const Pt* p = nullptr;      // the points
    const double* v = nullptr;  // their relative distances
    size_t count = 0;
    bool contourStart = false;  // the first segment of a contour in kOffsetPreparedFile
};

// The crossing of the line through a and b with the line through c and d.
bool Cross(const Pt& a, const Pt& b, const Pt& c, const Pt& d, Pt& x, double* along = nullptr) {
    double t, u;
    const double den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
    if (!(std::fabs(den) > 1e-18)) return false;
    t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / den;
    u = ((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / den;
    x = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    if (along) *along = u;
    return true;
}

// A record list in memory read as RecordReader reads a file.
template <class Record>
class ListReader {
public:
    explicit ListReader(const std::vector<Record>& records) : records_(records) {}
    bool Next(void* record) {
        if (position_ >= static_cast<int64_t>(records_.size())) return false;
        std::memcpy(record, &records_[static_cast<size_t>(position_++)], sizeof(Record));
        return true;
    }
    int64_t Count() const { return static_cast<int64_t>(records_.size()); }
    int64_t Position() const { return position_; }

private:
    const std::vector<Record>& records_;
    int64_t position_ = 0;
};

// The engine's three work files, or its results in memory.
struct WorkFileSource {
    RecordReader prepared{sizeof(TOffsetRecord), 1024};
    RecordReader points{sizeof(TOffsetRecord), 1024};
    RecordReader index{sizeof(int32_t), 1024};
    bool Open() {
        return prepared.Open(WorkFilePath(kOffsetPreparedFile)) && points.Open(WorkFilePath(kOffsetPointFile)) &&
               index.Open(WorkFilePath(kOffsetIndexFile));
    }
};
struct WorkListSource {
    explicit WorkListSource(const TOffsetWork& w) : prepared(w.Prepared), points(w.Points), index(w.Index) {}
    ListReader<TOffsetRecord> prepared, points;
    ListReader<int32_t> index;
    bool Open() { return true; }
};

// The engine's three results read side by side, one source segment at a time: the
// segments run from each prepared point to the next, the last of a contour back to its
// first; each takes the points between its index and the next one.
template <class Source>
class SegmentStream {
public:
    explicit SegmentStream(Source& source) : prepared_(source.prepared), points_(source.points), index_(source.index) {
        opened_ = source.Open();
    }
    // False when a file is missing or the files do not fit together.
    bool Open() {
        if (!opened_) return false;
        // The last record of kOffsetPreparedFile is the terminator.
        remaining_ = prepared_.Count() > 0 ? prepared_.Count() - 1 : 0;
        if (index_.Count() < remaining_ + 1) return false;
        return remaining_ == 0 || (prepared_.Next(&next_) && index_.Next(&from_));
    }

    // The next segment; false at the end, or when the files turn out damaged.
    bool Next(Segment& sg) {
        if (remaining_ <= 0) return false;
        const TOffsetRecord cur = next_;
        if (!prepared_.Next(&next_)) return false;
        if (cur.Op == op::ContourStart) contourFirst_ = cur;
        const TOffsetRecord& end = next_.Op == op::ContourStart ? contourFirst_ : next_;
        int32_t to = 0;
        if (!index_.Next(&to) || from_ < 0 || to < from_ || to > points_.Count() || points_.Position() > from_)
            return false;
        TOffsetRecord r;
        while (points_.Position() < from_)
            if (!points_.Next(&r)) return false;
        p_.clear();
        v_.clear();
        for (int32_t k = from_; k < to; ++k) {
            if (!points_.Next(&r) || !std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Value))
                return false;
            p_.push_back({r.X, r.Y});
            v_.push_back(static_cast<double>(r.Value));
        }
        sg.s = {cur.X, cur.Y};
        sg.e = {end.X, end.Y};
        sg.contourStart = cur.Op == op::ContourStart;
        sg.p = p_.data();
        sg.v = v_.data();
        sg.count = p_.size();
        from_ = to;
        --remaining_;
        return true;
    }

private:
    decltype(Source::prepared)& prepared_;
    decltype(Source::points)& points_;
    decltype(Source::index)& index_;
    bool opened_ = false;
    TOffsetRecord next_{}, contourFirst_{};
    int32_t from_ = 0;
    int64_t remaining_ = 0;
    std::vector<Pt> p_;
    std::vector<double> v_;
};

// A point record for the output files.
struct Out {
    uint8_t op;
    Pt p;
    double z;
};

// The walk of one segment at a level: the parts of its point list above the level,
// replaced by the radius line between the crossings. Calls put(op, point, z) in order;
// with passThrough the points below the level are passed on too (Z v / level).
// crossings, when given, receives the points where the path meets the radius line going
// up (+1) or down (-1), the ends of a stretch that begins or ends above included.
template <class Put>
void WalkLevel(const Segment& sg, const Pt& n, double level, double radius, bool passThrough, Put put,
               std::vector<std::pair<int, Pt>>* crossings = nullptr) {
    const size_t count = sg.count;
    if (count == 0) return;
    const Pt r0{sg.s.x + radius * n.x, sg.s.y + radius * n.y};
    const Pt r1{sg.e.x + radius * n.x, sg.e.y + radius * n.y};
    bool above = sg.v[0] > level;
    if (above) {
        Pt x;
        if (Cross(r0, r1, sg.s, sg.p[0], x)) {
            put(op::ContourStart, x, 1.0);
            if (crossings) crossings->push_back({+1, x});
        }
    } else if (passThrough) {
        put(op::ContourStart, sg.p[0], sg.v[0] / level);
    }
    for (size_t k = 0; k + 1 < count; ++k) {
        const double va = sg.v[k], vb = sg.v[k + 1];
        const Pt& a = sg.p[k];
        const Pt& b = sg.p[k + 1];
        if (above) {
            if (vb <= level) {
                const double f = (va - level) / (va - vb);
                const Pt x{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
                put(op::Point, x, 1.0);
                if (crossings) crossings->push_back({-1, x});
                above = false;
                if (passThrough && k + 2 < count) put(op::Point, b, vb / level);
            }
        } else if (vb > level) {
            const double f = (level - va) / (vb - va);
            const Pt x{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
            put(passThrough ? op::Point : op::ContourStart, x, 1.0);
            if (crossings) crossings->push_back({+1, x});
            above = true;
        } else if (passThrough && k + 2 < count) {
            put(op::Point, b, vb / level);
        }
    }
    const Pt& last = sg.p[count - 1];
    if (above) {
        Pt x;
        if (!(std::fabs(last.x - sg.e.x) <= kEndNear && std::fabs(last.y - sg.e.y) <= kEndNear) &&
            Cross(r0, r1, sg.e, last, x)) {
            put(op::Point, x, 1.0);
            if (crossings) crossings->push_back({-1, x});
        }
    } else if (passThrough && count > 1) {
        put(op::Point, last, sg.v[count - 1] / level);
    }
}

// The unit normal on the offset side of a segment.
Pt NormalOf(const Segment& sg, uint8_t side) {
    const double dx = sg.e.x - sg.s.x, dy = sg.e.y - sg.s.y;
    const double len = Length(dx, dy);
    if (!(len > 0)) return {0, 0};
    const double sgn = side == 0 ? 1.0 : -1.0;
    return {-sgn * dy / len, sgn * dx / len};
}

// A segment with a single point gets a second one 0.001 mm further along its dominant
// axis, with the same relative distance (kept in room).
void Widen(Segment& sg, Pt room[2], double values[2]) {
    if (sg.count != 1) return;
    const double dx = sg.e.x - sg.s.x, dy = sg.e.y - sg.s.y;
    const double dom = std::max(std::fabs(dx), std::fabs(dy));
    if (!(dom > 0)) return;
    room[0] = sg.p[0];
    room[1] = {sg.p[0].x + dx / (1000 * dom), sg.p[0].y + dy / (1000 * dom)};
    values[0] = values[1] = sg.v[0];
    sg.p = room;
    sg.v = values;
    sg.count = 2;
}

// The stretches of the offset at distance a on one segment, each cut to the parts
// between the normals through the crossings of the radius level.
void WriteCornerStretches(const Segment& sg, const Pt& n, double level, double levelA, double from, double a,
                          std::vector<Out>& out) {
    std::vector<std::pair<int, Pt>> crossings;
    WalkLevel(sg, n, level, from, false, [](uint8_t, const Pt&, double) {}, &crossings);
    const bool startsAbove = sg.count > 0 && sg.v[0] > level;

    std::vector<std::vector<Pt>> stretches;
    WalkLevel(sg, n, levelA, a, false, [&](uint8_t o, const Pt& p, double) {
        if (o == op::ContourStart || stretches.empty()) stretches.emplace_back();
        stretches.back().push_back(p);
    });

    // The valid parts at the radius, as pairs of cutting lines (foot, crossing); a
    // missing bound is open.
    const double dx = sg.e.x - sg.s.x, dy = sg.e.y - sg.s.y;
    const double len2 = dx * dx + dy * dy;
    auto footOf = [&](const Pt& c) {
        Pt f{c.x - from * n.x, c.y - from * n.y};
        if (len2 > 0) {
            const double t = std::clamp(((f.x - sg.s.x) * dx + (f.y - sg.s.y) * dy) / len2, 0.0, 1.0);
            f = {sg.s.x + t * dx, sg.s.y + t * dy};
        }
        return f;
    };
    auto param = [&](const Pt& p) { return len2 > 0 ? ((p.x - sg.s.x) * dx + (p.y - sg.s.y) * dy) / len2 : 0.0; };
    struct Bound {
        bool open;
        Pt foot, cross;
        double t;
    };
    std::vector<std::pair<Bound, Bound>> valid;
    Bound pendingUp{true, {}, {}, -INFINITY};
    bool inside = startsAbove;
    for (const auto& [kind, c] : crossings) {
        const Bound b{false, footOf(c), c, param(c)};
        if (kind > 0) {
            pendingUp = b;
            inside = true;
        } else if (inside) {
            valid.push_back({pendingUp, b});
            inside = false;
        }
    }
    if (inside) valid.push_back({pendingUp, Bound{true, {}, {}, INFINITY}});

    // Where the cutting line meets the stretch: the index of the piece and the point.
    auto meet = [](const std::vector<Pt>& q, const Bound& b, size_t& piece, Pt& at) {
        for (size_t k = 0; k + 1 < q.size(); ++k) {
            Pt x;
            double along;
            if (!Cross(b.foot, b.cross, q[k], q[k + 1], x, &along)) continue;
            if (along >= -0.000001 && along <= 1.000001) {
                piece = k;
                at = x;
                return true;
            }
        }
        return false;
    };
    for (const std::vector<Pt>& q : stretches) {
        if (q.size() < 2) continue;
        const double qa = std::min(param(q.front()), param(q.back())), qb = std::max(param(q.front()), param(q.back()));
        for (const auto& [up, down] : valid) {
            if (up.t > qb || down.t < qa) continue;
            size_t firstPiece = 0, lastPiece = q.size() - 2;
            Pt startAt = q.front(), endAt = q.back();
            if (!up.open) meet(q, up, firstPiece, startAt);
            if (!down.open) meet(q, down, lastPiece, endAt);
            if (lastPiece < firstPiece) continue;
            out.push_back({op::ContourStart, startAt, 0.0});
            for (size_t k = firstPiece + 1; k <= lastPiece; ++k) out.push_back({op::Point, q[k], 0.0});
            out.push_back({op::Point, endAt, 0.0});
        }
    }
}

}  // namespace

namespace {

// Records written into a list in memory, as RecordWriter writes them into a file.
struct ListWriter {
    std::vector<TVectorRecord>* records = nullptr;
    void Put(const void* record) {
        if (records) records->push_back(*static_cast<const TVectorRecord*>(record));
    }
};

// The body of WriteOffsetResult: the segments of the source into main, or with a > 0
// the corner stretches into second.
template <class Source, class Writer>
void WriteResultFrom(Source& source, Writer& main, Writer& second, uint8_t side, float to, float from, float a,
                     uint8_t startEach, bool preview, uint16_t closenessIndex) {
    const double level = static_cast<double>(from) / to;
    const bool corner = a > 0.0f;
    const double levelA = corner ? static_cast<double>(a) / to : 1.0;
    SegmentStream<Source> segs(source);
    if (!segs.Open() || !(level > 0) || !std::isfinite(level)) return;

    const double closeness = corner ? kCloseness[std::clamp<int>(closenessIndex, 1, 5)] : kSameRecord;
    bool haveLast = false;
    Pt last{};
    bool contourBegins = false;
    auto write = [&](Writer& w, double near, uint8_t o, const Pt& p, double z) {
        if (haveLast && !contourBegins && std::fabs(p.x - last.x) <= near && std::fabs(p.y - last.y) <= near) return;
        const TVectorRecord r{o, static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(z)};
        w.Put(&r);
        haveLast = true;
        contourBegins = false;
        last = p;
        if (preview) {
            if (o == op::ContourStart)
                ReliefMoveTo(r.X, r.Y);
            else
                ReliefLineTo(r.X, r.Y);
        }
    };

    std::vector<Out> cornerOut;
    Pt room[2];
    double roomValues[2];
    Segment sg;
    while (segs.Next(sg)) {
        if (sg.contourStart) contourBegins = true;
        Widen(sg, room, roomValues);
        const Pt n = NormalOf(sg, side);
        if (!corner) {
            WalkLevel(sg, n, level, from, startEach == 0,
                      [&](uint8_t o, const Pt& p, double z) { write(main, kSameRecord, o, p, z); });
        } else {
            cornerOut.clear();
            WriteCornerStretches(sg, n, level, levelA, from, a, cornerOut);
            for (const Out& o : cornerOut) write(second, closeness, o.op, o.p, o.z);
        }
    }
}

}  // namespace

void WriteOffsetResult(const std::string& name1, const std::string& name2, uint8_t side, float to, float from,
                       float a, uint8_t startEach, uint16_t pen, uint16_t closenessIndex) {
    const bool corner = a > 0.0f;
    const bool preview = (pen & 0x8000) == 0 && CalcErrorCode >= -1;
    if (preview) ReliefSetDrawMode(13, pen);

    RecordWriter main(sizeof(TVectorRecord), 1024);
    main.Create(InWorkFolder(name2));
    RecordWriter second(sizeof(TVectorRecord), 1024);
    if (corner) second.Create(InWorkFolder(name1));
    WorkFileSource files;
    WriteResultFrom(files, main, second, side, to, from, a, startEach, preview, closenessIndex);
    main.Close();
    if (corner) second.Close();
}

void OffsetResultRecords(const TOffsetWork& work, uint8_t side, float to, float from, std::vector<TVectorRecord>& out) {
    out.clear();
    WorkListSource source(work);
    ListWriter main{&out}, second;
    WriteResultFrom(source, main, second, side, to, from, 0.0f, 1, false, 1);
}

void OffsetAndConnect(const std::string& name1, const std::string& target, uint8_t side, float to, float from,
                      uint8_t flag, uint16_t pen) {
    WriteOffsetResult(name1, kScratchFile, side, to, from, 0.0f, 1, pen, 1);
    ConnectOffsetPieces(kScratchFile, target, flag, from);
}

void OffsetToCornerFile(uint8_t side, uint16_t pen, uint16_t closenessIndex, float to, float from, float a) {
    WriteOffsetResult(kOffsetCornerFile, kScratchFile, side, to, from, a, 1, pen, closenessIndex);
    CalcErrorCode = 0;
    ConnectOffsetPieces(kOffsetCornerFile, kOffsetCornerPiecesFile, 1, a);
}

void OffsetContoursWithCornerRetry(const std::string& target, uint8_t side, uint16_t pen, float to, float from,
                                   uint8_t lastTryFlag) {
    const float step = std::min((to - from) / 2.0f, 0.01f);
    int tries = 0;
    for (;;) {
        OffsetAndConnect("", target, side, to, from, tries == 5 ? lastTryFlag : 0, pen);
        if (CalcErrorCode != kErrContourNoPath) return;
        from += step;
        if (from > 0.999f * to) {
            from = 0.999f * to;
            tries = std::max(tries, 4);
        }
        CalcErrorCode = 0;
        if (++tries > 5) {
            CalcErrorCode = kErrContourImpossible;
            return;
        }
    }
}

float OffsetTolerance(const TWorldRect& extents, float radius) {
    const float width = extents.X2 - extents.X1, height = extents.Y2 - extents.Y1;
    return std::max({radius + 0.01f, 1.05f * radius, 0.03f, 0.0005f * width, 0.0005f * height});
}

float OffsetToleranceNoExtents(float radius) { return std::max({radius + 0.01f, 1.05f * radius, 0.03f}); }

}  // namespace zevo
