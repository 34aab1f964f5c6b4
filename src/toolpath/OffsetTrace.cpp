// The tracing of one offset line: its control vectors (the boundaries between its band
// and the bands of the segments that reach it) and the walk along them that gives the
// valid stretch of the line.
#include <algorithm>
#include <cmath>

#include "toolpath/OffsetLines.h"

namespace zevo {

namespace {

constexpr double kOppositeLimit = 3.1398473;  // pi less 0.1 degree
constexpr double kEdgeTolerance = 0.0004;     // range tolerance of crossings
constexpr double kDistinct = 0.0001;          // crossings closer than this are one
constexpr double kEqual = 0.00033;            // equally near, touching ends
constexpr double kEndReach = 0.00022;         // crossings counted beyond a vector's end
constexpr size_t kMaxControls = 32764;
constexpr size_t kMaxWalk = 1999;
constexpr size_t kMaxJoined = 1998;
constexpr size_t kMaxEqual = 299;
// A crossing that InsideRange accepts lies within kEdgeTolerance * sqrt 2 (0.00057) of
// its edge, so a line farther than this from both ends of an edge, on one side, gives
// no crossing with it (the rest is room for rounding).
constexpr double kClearSide = 0.001;

struct Pt {
    double x, y;
};

// A control vector: a segment tagged with the segment number it comes from and its
// deviation from the direction back toward the source line.
struct Control {
    double x, y, dx, dy;
    double dev;
    int32_t tag;
    int axis;
    double ex() const { return x + dx; }
    double ey() const { return y + dy; }
};

double Coord(int axis, double x, double y) { return axis == 0 ? x : y; }

bool Near(double ax, double ay, double bx, double by, double tol) {
    return std::fabs(ax - bx) <= tol && std::fabs(ay - by) <= tol;
}

// True when x, y lies within the segment a-b on the segment's dominant axis, with the
// range tolerance.
bool InsideRange(double ax, double ay, double bx, double by, double x, double y, double tol) {
    if (std::fabs(bx - ax) >= std::fabs(by - ay))
        return x >= std::min(ax, bx) - tol && x <= std::max(ax, bx) + tol;
    return y >= std::min(ay, by) - tol && y <= std::max(ay, by) + tol;
}

// Clips the infinite line p + t w against a band: the crossings with the band's edges
// inside their ranges, those closer than kDistinct taken as one; false with fewer than
// two. lo and hi receive the smallest and largest t. len is the length of w. An edge
// whose ends both lie farther than kClearSide from the line, on one side, has no such
// crossing and is passed over without a division.
bool ClipToBand(const TOffsetBand& b, double px, double py, double wx, double wy, double len, double& lo,
                double& hi) {
    const double reach = kClearSide * len;
    int side[4];  // -1 or +1 beyond the reach, else 0
    for (int k = 0; k < 4; ++k) {
        const double cross = (b.x[k] - px) * wy - (b.y[k] - py) * wx;
        side[k] = cross < -reach ? -1 : (cross > reach ? 1 : 0);
    }
    double ts[4];
    Pt xs[4];
    int n = 0;
    for (int k = 0; k < 4; ++k) {
        if (side[k] != 0 && side[k] == side[(k + 1) % 4]) continue;
        const Pt a{b.x[k], b.y[k]};
        const Pt c{b.x[(k + 1) % 4], b.y[(k + 1) % 4]};
        double t, u;
        if (!IntersectLines(px, py, wx, wy, a.x, a.y, c.x - a.x, c.y - a.y, t, u)) continue;
        const double x = px + t * wx, y = py + t * wy;
        if (!InsideRange(a.x, a.y, c.x, c.y, x, y, kEdgeTolerance)) continue;
        bool same = false;
        for (int j = 0; j < n && !same; ++j)
            same = std::fabs(xs[j].x - x) <= kDistinct && std::fabs(xs[j].y - y) <= kDistinct;
        if (same) continue;
        xs[n] = {x, y};
        ts[n++] = t;
    }
    if (n < 2) return false;
    lo = *std::min_element(ts, ts + n);
    hi = *std::max_element(ts, ts + n);
    return true;
}

Control MakeControl(double x0, double y0, double x1, double y1, int32_t tag, double phi) {
    TOffsetLine l;
    l.DX = x1 - x0;
    l.DY = y1 - y0;
    ComputeLineShape(l);
    return Control{x0, y0, l.DX, l.DY, AngleBetween(l.angle, phi), tag, l.axis};
}

// The control vector between the current line a and a candidate b whose directions
// differ by diff; false when the candidate is dropped.
bool BuildControl(const TOffsetLine& as, const TOffsetLine& ao, const TOffsetBand& bandA, const TOffsetLine& bs,
                  const TOffsetLine& bo, double diff, double phi, Control& out) {
    double px, py, wx, wy;
    if (diff <= kOppositeLimit) {
        // On the bisector: from the crossing of the source lines to that of the offsets.
        double t, u;
        if (!IntersectLines(as.X, as.Y, as.DX, as.DY, bs.X, bs.Y, bs.DX, bs.DY, t, u)) return false;
        px = as.X + t * as.DX;
        py = as.Y + t * as.DY;
        if (!IntersectLines(ao.X, ao.Y, ao.DX, ao.DY, bo.X, bo.Y, bo.DX, bo.DY, t, u)) return false;
        wx = ao.X + t * ao.DX - px;
        wy = ao.Y + t * ao.DY - py;
    } else {
        // Halfway between two nearly opposite source lines, along the current one.
        const double len2 = bs.DX * bs.DX + bs.DY * bs.DY;
        if (!(len2 > 0)) return false;
        auto mid = [&](double x, double y, double& mx, double& my) {
            const double f = ((x - bs.X) * bs.DX + (y - bs.Y) * bs.DY) / len2;
            mx = (x + bs.X + f * bs.DX) / 2;
            my = (y + bs.Y + f * bs.DY) / 2;
        };
        double mx1, my1;
        mid(as.X, as.Y, px, py);
        mid(as.EndX(), as.EndY(), mx1, my1);
        wx = mx1 - px;
        wy = my1 - py;
    }
    const double len = Length(wx, wy);
    if (!(len > 1e-12)) return false;
    double a1, a2, b1, b2;
    if (!ClipToBand(bandA, px, py, wx, wy, len, a1, a2) || !ClipToBand(BandOf(bs, bo), px, py, wx, wy, len, b1, b2))
        return false;
    const double lo = std::max(a1, b1), hi = std::min(a2, b2);
    if (!((hi - lo) * len > 1e-9)) return false;
    double x0 = px + lo * wx, y0 = py + lo * wy, x1 = px + hi * wx, y1 = py + hi * wy;
    if ((x1 - x0) * ao.DX + (y1 - y0) * ao.DY < 0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    out = MakeControl(x0, y0, x1, y1, bs.segmentNumber, phi);
    return true;
}

// ---- Walks ---------------------------------------------------------------------------

struct Walk {
    std::vector<Pt> pts;
    bool met = false;   // stopped on the meeting point
    bool full = false;  // reached the point limit
};

// The crossing of the current vector with another: x, y and the parameter on the
// current vector; false when parallel or outside the other's range.
bool CrossingOf(const Control& v, const Control& w, double& x, double& y) {
    double t, u;
    if (!IntersectLines(v.x, v.y, v.dx, v.dy, w.x, w.y, w.dx, w.dy, t, u)) return false;
    x = v.x + t * v.dx;
    y = v.y + t * v.dy;
    return InsideRange(w.x, w.y, w.ex(), w.ey(), x, y, kEdgeTolerance);
}

// Walks along the control vectors from the start (forward) or the end (backward) of
// vector first. Forward, the walk turns at the nearest crossing ahead onto a vector that
// deviates less from the direction toward the source; backward it runs against the
// vectors and turns onto one that deviates more. Where no crossing is found a vector
// touching the current one's far end continues it, unless the walk was on it before
// (turns at crossings cannot loop: each deviates less, or more, than the one before).
// maxSteps limits the turns;
// stop, when given, ends the walk at a point within stopTol of it. The points go to w.
struct Hit {
    int j;
    double x, y, dist;
};

void RunWalk(const std::vector<Control>& ctl, int first, bool forward, size_t maxSteps, const Pt* stop,
             double stopTol, Walk& w) {
    static std::vector<Hit> hits;      // working room, reused from call to call
    static std::vector<int> visited;   // vectors the walk has been on
    visited.assign(1, first);
    w.pts.clear();
    w.met = false;
    w.full = false;
    int cur = first, prev = -1;
    Pt p = forward ? Pt{ctl[cur].x, ctl[cur].y} : Pt{ctl[cur].ex(), ctl[cur].ey()};
    w.pts.push_back(p);
    for (size_t step = 0; step < maxSteps; ++step) {
        if (w.pts.size() >= kMaxWalk) {
            w.full = true;
            break;
        }
        const Control& v = ctl[cur];
        const double sgn = Coord(v.axis, v.dx, v.dy) >= 0 ? 1.0 : -1.0;
        const double pa = Coord(v.axis, p.x, p.y);
        const double lim = forward ? Coord(v.axis, v.ex(), v.ey()) : Coord(v.axis, v.x, v.y);
        // Pass 1: the nearest crossing; pass 2: among the equally near the best deviation.
        double best = 1e7;
        hits.clear();
        for (int j = 0; j < static_cast<int>(ctl.size()); ++j) {
            if (j == cur || j == prev) continue;
            const Control& o = ctl[j];
            if (forward ? !(o.dev < v.dev) : !(o.dev > v.dev)) continue;
            double x, y;
            if (!CrossingOf(v, o, x, y)) continue;
            const double xa = Coord(v.axis, x, y);
            if (forward) {
                if ((xa - pa) * sgn < -1e-12 || (xa - lim) * sgn > kEndReach) continue;
            } else {
                if ((pa - xa) * sgn < -1e-12 || (lim - xa) * sgn > kEndReach) continue;
            }
            const double dist = Length(x - p.x, y - p.y);
            hits.push_back({j, x, y, dist});
            best = std::min(best, dist);
        }
        int chosen = -1;
        Pt next{};
        for (const Hit& h : hits) {
            if (h.dist > best + kEqual) continue;
            if (chosen < 0) {
                chosen = h.j;
                next = {h.x, h.y};
                continue;
            }
            const double dc = ctl[chosen].dev, dh = ctl[h.j].dev;
            const double nearC = Length(next.x - p.x, next.y - p.y);
            const bool better = forward ? (dh < dc || (dh == dc && h.dist < nearC))
                                        : (dh > dc || (dh == dc && h.dist < nearC));
            if (better) {
                chosen = h.j;
                next = {h.x, h.y};
            }
        }
        if (chosen < 0) {
            // A vector touching the far end of the current one continues the walk.
            const double fx = forward ? v.ex() : v.x, fy = forward ? v.ey() : v.y;
            for (int j = 0; j < static_cast<int>(ctl.size()); ++j) {
                if (j == cur || j == prev) continue;
                // Never back onto a vector walked before: that would be a loop.
                if (std::find(visited.begin(), visited.end(), j) != visited.end()) continue;
                const Control& o = ctl[j];
                const double ox = forward ? o.x : o.ex(), oy = forward ? o.y : o.ey();
                if (!Near(ox, oy, fx, fy, kEqual)) continue;
                if (chosen < 0 || (forward ? o.dev < ctl[chosen].dev : o.dev > ctl[chosen].dev)) {
                    chosen = j;
                    next = {ox, oy};
                }
            }
        }
        if (chosen < 0) break;
        visited.push_back(chosen);
        prev = cur;
        cur = chosen;
        p = next;
        w.pts.push_back(p);
        if (stop && Near(p.x, p.y, stop->x, stop->y, stopTol)) {
            w.met = true;
            break;
        }
    }
}

// The vector on which the tracing begins (atStart) or ends at a smooth vertex: among
// the vectors crossing the probe from the source vertex to the offset point with their
// start (end) at the crossing, the nearest to the vertex, and of the equally near the
// one deviating least (most) from the direction toward the source.
int ProbeVector(const std::vector<Control>& ctl, double sx, double sy, double ox, double oy, bool atStart) {
    const double px = ox - sx, py = oy - sy;
    const int axis = std::fabs(px) > std::fabs(py) ? 0 : 1;
    struct ProbeHit {
        int j;
        double near;
    };
    static std::vector<ProbeHit> hits;  // working room, reused from call to call
    hits.clear();
    double best = INFINITY;
    for (int j = 0; j < static_cast<int>(ctl.size()); ++j) {
        const Control& w = ctl[j];
        double t, u;
        if (!IntersectLines(sx, sy, px, py, w.x, w.y, w.dx, w.dy, t, u)) continue;
        const double x = sx + t * px, y = sy + t * py;
        if (!InsideRange(sx, sy, ox, oy, x, y, kEdgeTolerance)) continue;
        const double ex = atStart ? w.x : w.ex(), ey = atStart ? w.y : w.ey();
        if (!Near(ex, ey, x, y, kEqual)) continue;
        const double near = std::fabs(Coord(axis, x, y) - Coord(axis, sx, sy));
        hits.push_back({j, near});
        best = std::min(best, near);
    }
    int chosen = -1;
    size_t kept = 0;
    for (const ProbeHit& h : hits) {
        if (h.near > best + kEqual) continue;
        if (++kept > kMaxEqual) break;
        if (chosen < 0 || (atStart ? ctl[h.j].dev < ctl[chosen].dev : ctl[h.j].dev > ctl[chosen].dev)) chosen = h.j;
    }
    return chosen;
}

int TaggedVector(const std::vector<Control>& ctl, int32_t tag) {
    for (int j = 0; j < static_cast<int>(ctl.size()); ++j)
        if (ctl[j].tag == tag) return j;
    return -1;
}

}  // namespace

void TraceOffsetLine(const TraceInput& in, int32_t g, const std::vector<int32_t>& candidates,
                     std::vector<TracePoint>& points, int32_t& code) {
    points.clear();
    const std::vector<TOffsetLine>& src = *in.source;
    const std::vector<TOffsetLine>& off = *in.offset;
    const TOffsetLine& as = src[g];
    const TOffsetLine& ao = off[g];
    const int32_t contour = (*in.contourOf)[g];
    const int32_t first = (*in.firstOf)[contour], last = (*in.firstOf)[contour + 1] - 1;
    const int32_t prevLine = g == first ? last : g - 1;
    const int32_t nextLine = g == last ? first : g + 1;
    const uint8_t startKind = as.kind, endKind = src[nextLine].kind;

    double phi = as.angle + (in.side == 0 ? -kPi / 2 : kPi / 2);
    if (phi < 0) phi += kTwoPi;
    if (phi >= kTwoPi) phi -= kTwoPi;

    // Control vectors of the candidates, then the line itself (working room reused from
    // line to line, as are the walks below: the engine runs one line at a time).
    static std::vector<Control> ctl;
    ctl.clear();
    const TOffsetBand bandA = BandOf(as, ao);
    for (int32_t c : candidates) {
        if (c == g) continue;
        const TOffsetLine& bs = src[c];
        const double diff = AngleBetween(as.angle, bs.angle);
        if (diff < kOneDegree) continue;
        if ((*in.contourOf)[c] == contour) {
            if (c == nextLine && bs.kind == 0) continue;
            if (c == prevLine && startKind == 0) continue;
        }
        Control cv;
        if (!BuildControl(as, ao, bandA, bs, off[c], diff, phi, cv)) continue;
        if (ctl.size() >= kMaxControls) {
            code = 7;
            break;
        }
        ctl.push_back(cv);
    }
    ctl.push_back(MakeControl(ao.X, ao.Y, ao.EndX(), ao.EndY(), g, phi));
    const int self = static_cast<int>(ctl.size()) - 1;

    if (self == 0) {
        points = {{ao.X, ao.Y}, {ao.EndX(), ao.EndY()}};
        return;
    }

    int startVec, endVec;
    if (startKind == 0) {
        startVec = ProbeVector(ctl, as.X, as.Y, ao.X, ao.Y, true);
        if (startVec < 0) startVec = self;
    } else {
        startVec = TaggedVector(ctl, src[prevLine].segmentNumber);
        if (startVec < 0) {
            code = 13;
            startVec = self;
        }
    }
    if (endKind == 0) {
        const TOffsetLine& no = off[nextLine];
        endVec = ProbeVector(ctl, as.EndX(), as.EndY(), no.X, no.Y, false);
        if (endVec < 0) endVec = self;
    } else {
        endVec = TaggedVector(ctl, src[nextLine].segmentNumber);
        if (endVec < 0) {
            code = 13;
            endVec = self;
        }
    }

    // The walks: lists of points that begin with their own starting point (the start
    // vector's start, the end vector's end) followed by their turning points.
    // A start and end on one control vector other than the line: that vector alone.
    static std::vector<Pt> walk;
    static Walk back1, fw, bw;
    walk.clear();
    bool walked = false;  // walk holds both starting points at its ends
    if (!(startVec == endVec && startVec != self)) {
        RunWalk(ctl, endVec, false, 1, nullptr, 0, back1);
        if (back1.pts.size() < 2) {
            // Nothing turns off the end vector: the forward walk alone, none on one vector.
            if (startVec != endVec) {
                RunWalk(ctl, startVec, true, SIZE_MAX, nullptr, 0, fw);
                if (fw.full) code = 8;
                walk = fw.pts;
            } else {
                walk.assign(1, Pt{ctl[startVec].x, ctl[startVec].y});
            }
            walk.push_back({ctl[endVec].ex(), ctl[endVec].ey()});
        } else {
            const Pt b1 = back1.pts[1];
            RunWalk(ctl, startVec, true, SIZE_MAX, &b1, kDistinct, fw);
            if (fw.full) code = 8;
            if (fw.met) {
                walk = fw.pts;
                walk.push_back({ctl[endVec].ex(), ctl[endVec].ey()});
            } else if (fw.pts.size() < 2) {
                RunWalk(ctl, endVec, false, SIZE_MAX, nullptr, 0, bw);
                if (bw.full) code = 8;
                walk.assign(1, fw.pts[0]);
                walk.insert(walk.end(), bw.pts.rbegin(), bw.pts.rend());
            } else {
                const Pt f1 = fw.pts[1];
                RunWalk(ctl, endVec, false, SIZE_MAX, &f1, 0.0003, bw);
                if (bw.full) code = 8;
                if (bw.met) {
                    walk.assign(1, fw.pts[0]);
                    walk.insert(walk.end(), bw.pts.rbegin(), bw.pts.rend());
                } else if (bw.pts.size() < 2) {
                    walk = fw.pts;
                    walk.insert(walk.end(), bw.pts.rbegin(), bw.pts.rend());
                } else {
                    // The first common point joins the two walks.
                    size_t fi = 0, bj = 0;
                    for (size_t j = 1; j < bw.pts.size() && fi == 0; ++j)
                        for (size_t i = 1; i < fw.pts.size(); ++i)
                            if (Near(fw.pts[i].x, fw.pts[i].y, bw.pts[j].x, bw.pts[j].y, kDistinct)) {
                                fi = i;
                                bj = j;
                                break;
                            }
                    if (fi > 0) {
                        walk.assign(fw.pts.begin(), fw.pts.begin() + static_cast<std::ptrdiff_t>(fi) + 1);
                        for (size_t j = bj; j-- > 0;) walk.push_back(bw.pts[j]);
                    } else if (fw.pts.size() + bw.pts.size() < kMaxWalk) {
                        walk = fw.pts;
                        walk.insert(walk.end(), bw.pts.rbegin(), bw.pts.rend());
                    } else {
                        walk = {fw.pts[0], bw.pts[0]};
                    }
                }
            }
        }
        if (walk.size() > kMaxJoined + 2) code = 10;
        walked = true;
    }

    // The start vector's start (left out at a concave vertex of kind 2: the result
    // routines rebuild that corner from the source vertex), the turning points, the end
    // vector's end (likewise).
    auto put = [&](double x, double y) {
        if (!points.empty() && std::fabs(points.back().x - x) < 1e-9 && std::fabs(points.back().y - y) < 1e-9) return;
        points.push_back({x, y});
    };
    if (startKind != 2) put(ctl[startVec].x, ctl[startVec].y);
    if (walked)
        for (size_t i = 1; i + 1 < walk.size(); ++i) put(walk[i].x, walk[i].y);
    if (endKind != 2) put(ctl[endVec].ex(), ctl[endVec].ey());
}

}  // namespace zevo
