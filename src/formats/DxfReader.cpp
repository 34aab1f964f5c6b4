/*
 * Turns a DXF text drawing into three files of records: vector records, text lines and dash
 * patterns. ReadDxfFile opens the files, finds the line ending and the version, then lets the
 * reader take the drawing as pairs of a group code and a value. Group code 0 completes the entity
 * before it and begins the next, and a state number tells what the values that follow belong to. A
 * completed entity is kept in the block being defined, or, inside the ENTITIES section,
 * limit-checked, flattened and written through a buffer. Layers, styles, line types and blocks are
 * looked up while reading, so a definition has to come before its use. The buffer must be flushed
 * after reading, before the status is taken.
 */
#include "formats/DxfReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ShortString.h"
#include "core/TextSections.h"
#include "core/VectorRecords.h"
#include "formats/ImportLimits.h"
#include "platform/Encoding.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Names are cut to this length both when a table stores them and when they are looked up, so a
// longer name still finds its entry. Two names that agree in their first 31 characters share the
// entry read first, because emplace does not replace.
constexpr size_t kNameLength = 31;
// Flush passes the number of buffered records as a uint16_t, so this must stay below 65536.
constexpr int kOutputBufferRecords = 1000;
// Escape is polled and the progress marker ticks once per this many group pairs: a poll
// pumps the desktop's messages, which would cost more than reading the pair.
constexpr uint32_t kPollPairs = 1024;
// Most points one ELLIPSE or SPLINE gives (a curve of absurd size stops being refined).
constexpr size_t kMaxCurvePoints = 200000;
// The first bytes of a binary DXF file.
constexpr char kBinaryDxfSentinel[] = "AutoCAD Binary DXF";

// ---- Stage 1: lines of the file ----------------------------------------------------------

// The lines of the DXF file through a buffer of its own, with the line ending found in its
// first 255 bytes: a CR without LF ends lines with CR, an LF without CR with LF, anything
// else with CR LF (a bare LF is taken there too). Lines are kept to 255 characters.
class LineSource {
public:
    explicit LineSource(TFileVar& file) : file_(file), buffer_(1 << 16) {}

    // Reads the first block and leaves it in the buffer. A head with both CR and LF, or with
    // neither, gives LF as the separator, and Next then drops the CR. The file has to stand at its
    // start here.
    void DetectEnding() {
        Fill();
        const size_t n = std::min<size_t>(end_, 255);
        const bool cr = std::memchr(buffer_.data(), '\r', n) != nullptr;
        const bool lf = std::memchr(buffer_.data(), '\n', n) != nullptr;
        separator_ = (cr && !lf) ? '\r' : '\n';
    }
    // The separator found by DetectEnding is kept. Emptying the buffer makes the next call of Next
    // read from the start of the file, and eof_ has to be cleared because a short file may already
    // have reached its end.
    void Rewind() {
        SeekFile(file_, 0);
        TakeIOResult();
        pos_ = end_ = 0;
        number_ = 0;
        eof_ = false;
    }
    // False at the end of the file (nothing read).
    bool Next(std::string& line) {
        line.clear();
        // Counted before it is known whether there is a line; taken back below when the file has
        // ended.
        ++number_;
        // The other half of a CR LF pair is removed wherever it stands in the line, not just at
        // its end.
        const char drop = separator_ == '\r' ? '\n' : '\r';
        bool any = false;
        for (;;) {
            // The buffer may run out in the middle of a line; the loop then refills it and goes on
            // appending. At the end of the file a last line without an ending is still returned,
            // since any is already true.
            if (pos_ == end_ && !Fill()) {
                if (!any) --number_;
                return any;
            }
            any = true;
            const char* start = buffer_.data() + pos_;
            const auto* hit = static_cast<const char*>(std::memchr(start, separator_, end_ - pos_));
            const size_t take = hit ? static_cast<size_t>(hit - start) : end_ - pos_;
            for (size_t i = 0; i < take; ++i) {
                const char c = start[i];
                // Characters beyond the 255th are read over but not kept, so the next line starts
                // in the right place and the line numbers stay correct.
                if (c != drop && line.size() < 255) line.push_back(c);
            }
            pos_ += take;
            if (hit) {
                // Steps over the separator itself. An empty line thus returns true with empty
                // text, which differs from the end of the file.
                ++pos_;
                return true;
            }
        }
    }

    // The 1-based number of the line read last.
    int64_t Number() const { return number_; }

private:
    // Replaces the whole buffer, so it may be called only when everything in it has been used. A
    // read error counts as the end of the file, and eof_ prevents further reads until Rewind.
    bool Fill() {
        if (eof_) return false;
        uint32_t done = 0;
        BlockRead(file_, buffer_.data(), static_cast<uint32_t>(buffer_.size()), done);
        if (TakeIOResult() != 0) done = 0;
        pos_ = 0;
        end_ = done;
        if (done == 0) eof_ = true;
        return done > 0;
    }

    TFileVar& file_;
    std::vector<char> buffer_;
    size_t pos_ = 0, end_ = 0;
    bool eof_ = false;
    char separator_ = '\n';
    int64_t number_ = 0;
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Accepts a text only when all of it is a number. from_chars takes no leading plus sign, so that
// is removed first. Callers must go by the result: "12a" gives false although 12 has been stored
// in value.
bool ParseInt(std::string_view s, int& value) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A group value as a number: false and 0 for a text that is no number. A number too large
// for a double gives an infinite value (so that the entity holding it is skipped), one too
// small 0.
bool ParseNumber(std::string_view s, double& value) {
    value = 0.0;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The full length is tested before the error code: for a value out of range from_chars still
    // moves its pointer past the number, so "1e999" gets through to the next test while "1.5x" is
    // refused here.
    if (s.empty() || r.ptr != s.data() + s.size()) return false;
    if (r.ec == std::errc::result_out_of_range) {
        // The range error does not say in which direction the value left the range; the sign of
        // the exponent does. "1e-400" leaves value at 0, "-1e400" gives minus infinity.
        const size_t e = s.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-';
        if (!tiny) value = s.front() == '-' ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (r.ec != std::errc()) return false;
    // from_chars also reads "nan". As infinity it fails the finite and range tests like a value
    // that is too large.
    value = std::isnan(v) ? HUGE_VAL : v;
    return true;
}

// Group codes whose values are numbers in every DXF version: coordinates, distances,
// angles, flags and counts.
bool NumericGroupCode(int code) {
    return (code >= 10 && code <= 99) || (code >= 110 && code <= 149) || (code >= 160 && code <= 179) ||
           (code >= 210 && code <= 239) || (code >= 270 && code <= 289);
}

// A value of the header or the tables: non-finite values count as missing.
double FiniteOr(double v, double fallback = 0.0) { return std::isfinite(v) ? v : fallback; }

// A group value as a whole number; 0 for values that are not numbers or lie beyond 1e9.
int WholeNumber(double v) {
    // Written as a negated range so that NaN, for which both comparisons are false, gives 0 as
    // well.
    if (!(v >= -1e9 && v <= 1e9)) return 0;
    return static_cast<int>(std::nearbyint(v));
}

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

// ---- Stage 2: the tables and entities in memory --------------------------------------------

enum Kind : uint8_t {
    // An entity set to this kind is dropped: Complete and Output return at once for it.
    kNone = 0,
    kPoint = 1,
    kLine = 2,
    kCircle = 3,
    kArc = 4,
    // Inside a block an insert is stored next to the copies of the entities it stands for; the
    // loops over a block's entities skip it.
    kInsert = 5,
    kText = 6,
    // Exists while a polyline is read. Complete makes a line or an arc of it before anything is
    // stored or written.
    kSegment = 7,
    kSolid = 8,
    kEllipse = 9,      // centre X1/Y1/Z1, axes (X2, Y2) and (P3X, P3Y), parameters Angle1..Angle2
    kSpline = 10,      // control points, knots and weights in Curve
    kLwPolyline = 11,  // vertices and bulges in Curve, expanded into segments when complete
};

struct Point3 {
    double x = 0, y = 0, z = 0;
};

// The data of a curve that do not fit the fixed fields of an Entity. A group with an x value opens
// a new point and the y and z groups fill in the last one.
struct CurveData {
    std::vector<Point3> points;   // control points (SPLINE) or vertices (LWPOLYLINE)
    std::vector<Point3> fit;      // fit points of a SPLINE without control points
    Point3 startTangent, endTangent;  // the end directions a SPLINE of fit points may give
    bool hasStartTangent = false, hasEndTangent = false;
    std::vector<double> knots;
    // For a LWPOLYLINE this list has one entry for each vertex. For a SPLINE it may be shorter
    // than the points; SplinePoint takes 1 for a missing weight or one that is not positive.
    std::vector<double> weights;  // also the bulges of a LWPOLYLINE
    int degree = 3;
    int flags = 0;
    double ratio = 1.0;
    double claimed = 0;  // the largest count the SPLINE states (knots, control or fit points)
};

// One record for all kinds, so the meaning of the number fields depends on Kind. Circles and arcs
// hold their radii in X2 and Y2. A SOLID has its third corner in P3X/P3Y and its fourth in
// Angle1/Angle2. An INSERT has its scales in P3X/P3Y and its rotation in Angle1. A TEXT has its
// height in X2, style number in Y2, width factor in P3X, alignment point in P3Y/P3Z, justification
// in Z1/Z2, rotation in Angle1 and slant in Angle2. Angles are radians.
struct Entity {
    uint8_t Kind = kNone;
    uint8_t LayerNumber = 0;
    std::string LayerName;
    // 255 stands for the line type of the layer, looked up when the entity is output.
    uint8_t LineType = 255;
    // The P3 fields start at 1 because they are the scales of an INSERT that states none;
    // StartEntity sets them to 0 for texts and curves.
    float X1 = 0, X2 = 0, Y1 = 0, Y2 = 0, Z1 = 0, Z2 = 0, P3X = 1, P3Y = 1, P3Z = 1, Angle1 = 0, Angle2 = 0;
    int Ref = -1;              // INSERT: the block
    std::string Name;          // INSERT: the block's name
    std::string Text;          // TEXT
    // Copies of an entity share this object, so it has to be duplicated before it is changed, as
    // TransformEntity does.
    std::shared_ptr<CurveData> Curve;
    uint32_t Owner = 0;        // the polyline a segment belongs to (0: none)
};

// The entities of nested inserts are copied in while the block is read, so the list is already
// flat and one pass over it outputs the block.
struct Block {
    std::string Name;
    std::vector<Entity> Entities;
    float BaseX = 0, BaseY = 0, BaseZ = 0;
    int Depth = 0;  // how deep inserts nest inside it
};

struct Style {
    std::string Name, FontFile;
    uint8_t Number = 0;
};
// Number is the position in the layer table, modulo 256, and serves again as an index into that
// table when a line type is resolved.
struct Layer {
    std::string Name;
    uint8_t Number = 0;
    uint8_t LineType = 255;
};
// ElementCount is what the drawing states, held to 0 to 255; Elements takes at most 12 values, so
// the two can differ.
struct LineType {
    std::string Name;
    uint8_t Number = 0;
    uint8_t ElementCount = 0;
    float PatternLength = 0;
    std::vector<float> Elements;
};

// The placement an INSERT gives its block. The defaults form the identity, and R is in radians.
struct Transform {
    double Ix = 0, Iy = 0, Sx = 1, Sy = 1, R = 0, Bx = 0, By = 0;
    // A direction (the axes of an ellipse): scaled and rotated, not moved.
    void Vector(double& x, double& y) const {
        x *= Sx;
        y *= Sy;
        if (R != 0.0) {
            const double c = std::cos(R), s = std::sin(R);
            const double rx = x * c - y * s;
            // The new x is kept in rx until y has been computed, because both need the old x.
            y = x * s + y * c;
            x = rx;
        }
    }
    void Vector(float& x, float& y) const {
        double px = x, py = y;
        Vector(px, py);
        x = static_cast<float>(px);
        y = static_cast<float>(py);
    }
    // A point: taken from the block's base, scaled, rotated and moved to the insert point.
    void Point(double& x, double& y) const {
        // For example, with base (1, 0), scales of 2, a rotation of 90 degrees and the insert
        // point (10, 5), the point (3, 0) becomes (2, 0), then (4, 0), then (0, 4) and finally
        // (10, 9).
        x -= Bx;
        y -= By;
        Vector(x, y);
        x += Ix;
        y += Iy;
    }
    void Point(float& x, float& y) const {
        double px = x, py = y;
        Point(px, py);
        x = static_cast<float>(px);
        y = static_cast<float>(py);
    }
};

// An angle brought into -2 pi ... 2 pi when its magnitude exceeds 2 pi.
float FoldAngle(float a) {
    // The sign is kept: 7 gives 0.717 and -7 gives -0.717. An infinite angle becomes NaN here and
    // is refused later by the finite test.
    if (std::fabs(a) <= kTwoPi) return a;
    const double turns = static_cast<double>(a) / kTwoPi;
    return static_cast<float>((turns - std::trunc(turns)) * kTwoPi);
}

// Takes off one turn at most, and only above 2 pi; negative results stay as they are.
float AddTurn(float a, double r) {
    double v = static_cast<double>(a) + r;
    if (v > kTwoPi) v -= kTwoPi;
    return static_cast<float>(v);
}

// A completed polyline segment as a LINE, or as an ARC when its bulge (Angle1) is not 0:
// every arc runs counter-clockwise from Angle1 to Angle2.
void SegmentToLineOrArc(Entity& e) {
    const double bulge = e.Angle1;
    e.Kind = kLine;
    if (bulge == 0.0) return;
    const double x1 = e.X1, y1 = e.Y1, x2 = e.X2, y2 = e.Y2;
    const double chord = std::hypot(x2 - x1, y2 - y1);
    // Two vertices in one place have no chord to build an arc on, so the piece stays a line
    // without length.
    if (chord == 0.0) return;
    // The bulge is the tangent of a quarter of the arc's angle. From (0, 0) to (2, 0) with bulge 1
    // the angle t is pi, the radius 1 and the centre (1, 0); the arc runs from pi to 0
    // counter-clockwise, below the chord.
    const double t = 4.0 * std::atan(bulge);
    const double radius = chord / (2.0 * std::sin(t / 2.0));
    const double dir = std::atan2(y2 - y1, x2 - x1) + (kPi - t) / 2.0;
    const double cx = x1 + radius * std::cos(dir), cy = y1 + radius * std::sin(dir);
    double a1 = std::atan2(y1 - cy, x1 - cx), a2 = std::atan2(y2 - cy, x2 - cx);
    // A negative bulge gives a negative angle and hence a negative radius, which still leads to
    // the right centre. Such an arc runs clockwise from the first point to the second, so its ends
    // are exchanged to store it counter-clockwise.
    if (radius < 0.0) std::swap(a1, a2);
    e.Kind = kArc;
    e.X1 = static_cast<float>(cx);
    e.Y1 = static_cast<float>(cy);
    e.X2 = static_cast<float>(std::fabs(radius));
    // 0 means that no second radius is known yet; TransformEntity sets it from the first.
    e.Y2 = 0;
    e.Angle1 = static_cast<float>(a1);
    e.Angle2 = static_cast<float>(a2);
}

// A polyline segment from a to b with its bulge, on the layer and line type of its owner.
Entity Segment(const Entity& owner, const Point3& a, const Point3& b, double bulge) {
    Entity s;
    s.Kind = kSegment;
    s.LayerNumber = owner.LayerNumber;
    s.LayerName = owner.LayerName;
    s.LineType = owner.LineType;
    s.X1 = static_cast<float>(a.x);
    s.Y1 = static_cast<float>(a.y);
    s.Z1 = static_cast<float>(a.z);
    s.X2 = static_cast<float>(b.x);
    s.Y2 = static_cast<float>(b.y);
    s.Z2 = static_cast<float>(b.z);
    s.Angle1 = static_cast<float>(bulge);
    s.Owner = owner.Owner;
    return s;
}

// The entity moved into place by an insert (or completed, with the identity transform).
void TransformEntity(Entity& e, const Transform& t) {
    // AddTurn takes off a single turn, so the start angle is brought into range before the
    // rotation is added.
    if (e.Kind == kArc || e.Kind == kText) e.Angle1 = FoldAngle(e.Angle1);
    switch (e.Kind) {
        case kPoint: t.Point(e.X1, e.Y1); break;
        case kLine: t.Point(e.X1, e.Y1); t.Point(e.X2, e.Y2); break;
        case kCircle:
        case kArc: {
            t.Point(e.X1, e.Y1);
            // Radii stay positive under a mirroring insert; a mirrored arc runs the other way.
            e.X2 = static_cast<float>(e.X2 * std::fabs(t.Sx));
            // A circle or arc gets its second radius in the identity pass that Complete makes,
            // before an insert can scale it. From then on the two radii are scaled apart: radius 5
            // under the scales 2 and 1 becomes 10 and 5, an ellipse.
            e.Y2 = static_cast<float>(std::fabs(t.Sy) * (e.Y2 != 0 ? e.Y2 : e.X2));
            if (e.Kind == kArc) {
                // Mirrored left to right, an angle a becomes pi - a. Start and end change places
                // so that the arc stays counter-clockwise: 0 to pi/2 becomes pi/2 to pi.
                if (t.Sx < 0 && t.Sy >= 0) {
                    const float a = e.Angle1;
                    e.Angle1 = static_cast<float>(kPi - e.Angle2);
                    e.Angle2 = static_cast<float>(kPi - a);
                } else if (t.Sy < 0 && t.Sx >= 0) {
                    // Mirrored top to bottom, an angle a becomes -a, again with the ends
                    // exchanged: 0 to pi/2 becomes -pi/2 to 0.
                    const float a = e.Angle1;
                    e.Angle1 = -e.Angle2;
                    e.Angle2 = -a;
                } else if (t.Sx < 0 && t.Sy < 0) {
                    // Both mirrorings together are half a turn, which keeps the direction, so the
                    // ends stay in order.
                    e.Angle1 = static_cast<float>(e.Angle1 + kPi);
                    e.Angle2 = static_cast<float>(e.Angle2 + kPi);
                }
                e.Angle1 = AddTurn(e.Angle1, t.R);
                e.Angle2 = AddTurn(e.Angle2, t.R);
            }
            break;
        }
        case kText:
            // A coordinate of 0 in the alignment point counts as not given and is taken from the
            // insertion point. This has to happen before either point is moved.
            if (e.P3Y == 0) e.P3Y = e.X1;
            if (e.P3Z == 0) e.P3Z = e.Y1;
            t.Point(e.X1, e.Y1);
            t.Point(e.P3Y, e.P3Z);
            e.Angle1 = AddTurn(e.Angle1, t.R);
            // The lettering grows with the insert: height by the Y scale, width by X over Y.
            if (t.Sy != 1.0 || t.Sx != 1.0) {
                const double sy = std::fabs(t.Sy);
                e.X2 = static_cast<float>(e.X2 * sy);
                // The width factor is relative to the height, which has just been scaled. Scales
                // of 3 in X and 2 in Y double the height and multiply the factor by 1.5.
                if (e.P3X != 0 && sy > 0) e.P3X = static_cast<float>(e.P3X * std::fabs(t.Sx) / sy);
            }
            break;
        case kSolid:
            t.Point(e.X1, e.Y1);
            t.Point(e.X2, e.Y2);
            t.Point(e.P3X, e.P3Y);
            // The fourth corner of the SOLID, not a pair of angles.
            t.Point(e.Angle1, e.Angle2);
            break;
        case kEllipse:
            t.Point(e.X1, e.Y1);
            // The axes are directions from the centre; moving them by the insert point would
            // distort the ellipse.
            t.Vector(e.X2, e.Y2);
            t.Vector(e.P3X, e.P3Y);
            break;
        case kSpline:
            if (e.Curve) {
                // The entity in the block shares this curve. Changing it in place would move the
                // block's own definition, and the next insert would start from the moved points.
                auto copy = std::make_shared<CurveData>(*e.Curve);
                for (auto& p : copy->points) t.Point(p.x, p.y);
                for (auto& p : copy->fit) t.Point(p.x, p.y);
                t.Vector(copy->startTangent.x, copy->startTangent.y);
                t.Vector(copy->endTangent.x, copy->endTangent.y);
                e.Curve = std::move(copy);
            }
            break;
        default: break;
    }
}

// ---- Stage 3: curves to points -------------------------------------------------------------

// A point of a (rational) B-spline by de Boor's algorithm; span k holds u.
Point3 SplinePoint(const CurveData& c, size_t span, double u) {
    // Needs span >= degree, a control point at index span and knots up to index span + degree;
    // SplineToPoints sees to this. x, y and z are carried multiplied by their weight and divided
    // by the blended weight at the end.
    const int p = c.degree;
    std::vector<double> wx(static_cast<size_t>(p + 1)), wy(wx.size()), wz(wx.size()), ww(wx.size());
    for (int j = 0; j <= p; ++j) {
        const size_t i = span - static_cast<size_t>(p) + static_cast<size_t>(j);
        const double w = i < c.weights.size() && c.weights[i] > 0 ? c.weights[i] : 1.0;
        wx[static_cast<size_t>(j)] = c.points[i].x * w;
        wy[static_cast<size_t>(j)] = c.points[i].y * w;
        wz[static_cast<size_t>(j)] = c.points[i].z * w;
        ww[static_cast<size_t>(j)] = w;
    }
    for (int r = 1; r <= p; ++r) {
        // j runs downwards so that entry J - 1 still holds the value of the round before when
        // entry J is computed.
        for (int j = p; j >= r; --j) {
            const size_t i = span - static_cast<size_t>(p) + static_cast<size_t>(j);
            const double left = c.knots[i], right = c.knots[i + static_cast<size_t>(p - r) + 1];
            // Repeated knots can make an interval empty; the factor 0 avoids a division by zero.
            const double a = right > left ? (u - left) / (right - left) : 0.0;
            const auto J = static_cast<size_t>(j);
            wx[J] = (1 - a) * wx[J - 1] + a * wx[J];
            wy[J] = (1 - a) * wy[J - 1] + a * wy[J];
            wz[J] = (1 - a) * wz[J - 1] + a * wz[J];
            ww[J] = (1 - a) * ww[J - 1] + a * ww[J];
        }
    }
    const auto P = static_cast<size_t>(p);
    const double w = ww[P] != 0 ? ww[P] : 1.0;
    return {wx[P] / w, wy[P] / w, wz[P] / w};
}

// Measured in x and y; z plays no part in how finely a curve is cut.
double DistanceToChord(const Point3& a, const Point3& b, const Point3& p) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0) return std::hypot(p.x - a.x, p.y - a.y);
    double s = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    // Holds the foot point on the chord itself. For the chord (0, 0) to (4, 0) and the point (6,
    // 0) s is cut from 1.5 to 1 and the distance is 2, so a curve that runs past its chord is
    // noticed.
    s = std::clamp(s, 0.0, 1.0);
    return std::hypot(p.x - (a.x + s * dx), p.y - (a.y + s * dy));
}

void SplineRange(const CurveData& c, size_t span, double u0, const Point3& p0, double u1, const Point3& p1, int depth,
                 std::vector<Point3>& out) {
    // Appends the points after p0 up to and including p1, so the caller must already have written
    // p0. The curve is sampled in the middle and at both quarters.
    const double um = 0.5 * (u0 + u1);
    const Point3 pm = SplinePoint(c, span, um);
    const Point3 pq = SplinePoint(c, span, 0.5 * (u0 + um));
    const Point3 pr = SplinePoint(c, span, 0.5 * (um + u1));
    const double error = std::max({DistanceToChord(p0, p1, pm), DistanceToChord(p0, pm, pq), DistanceToChord(pm, p1, pr)});
    // The first quarter point is also measured against the whole chord: an S-shaped piece can
    // cross its chord in the middle and would look straight there. The limits on depth and points
    // end the recursion for curves that do not become flat.
    if (depth < 20 && out.size() < kMaxCurvePoints && (error > kDxfCurveTolerance * 0.5 || DistanceToChord(p0, p1, pq) > kDxfCurveTolerance * 0.5)) {
        SplineRange(c, span, u0, p0, um, pm, depth + 1, out);
        SplineRange(c, span, um, pm, u1, p1, depth + 1, out);
        return;
    }
    // Reached with a large error when one of the limits stopped the refinement; the middle point,
    // already computed, is then still used.
    if (error > kDxfCurveTolerance * 0.5) {
        out.push_back(pm);
    }
    out.push_back(p1);
}

// ---- Splines given by fit points

Point3 Minus(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 Scaled(const Point3& a, double f) { return {a.x * f, a.y * f, a.z * f}; }
double Length(const Point3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// The length of the cross product, which is 0 for parallel chords.
double CrossLength(const Point3& a, const Point3& b) {
    return Length({a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
}

// The direction of the curve at its first fit point (Akima's five-point estimate): the
// chords before the first point are continued from the first two chords. d holds the
// chords from the first point on; at least two of them.
Point3 EstimatedStartDirection(const std::vector<Point3>& d) {
    // For the chords (1, 0) and (1, 1), q0 is (1, -1) and qm is (1, -2). Both cross products are
    // 1, a is 0.5 and the direction becomes (1, -0.5): the bend of the first two chords is carried
    // on backwards.
    const Point3 q0 = Minus(Scaled(d[0], 2), d[1]);   // the chord in front of the first point
    const Point3 qm = Minus(Scaled(q0, 2), d[0]);     // and the one in front of that
    const double v1 = CrossLength(qm, q0), v2 = CrossLength(d[0], d[1]);
    const double a = v1 + v2 > 0 ? v1 / (v1 + v2) : 0.5;
    const Point3 t = {(1 - a) * q0.x + a * d[0].x, (1 - a) * q0.y + a * d[0].y, (1 - a) * q0.z + a * d[0].z};
    // The blend can vanish, for instance when the second chord is three times the first; the first
    // chord then gives the direction.
    return Length(t) > 0 ? t : d[0];
}

// The unit tangent of an end: the one the file gives, when it has a length, else the estimate.
Point3 EndTangent(bool given, const Point3& tangent, const Point3& estimate) {
    // The division below needs a length above 0. The estimate has one because it falls back on a
    // chord, and FitPointSpline drops neighbouring points that coincide.
    const Point3& t = given && Length(tangent) > 0 ? tangent : estimate;
    return Scaled(t, 1.0 / Length(t));
}

// A SPLINE given only by fit points, as CAD programs draw it: the cubic spline through the
// points, twice continuously differentiable, parametrised by chord length, with the end
// tangents of the file or estimated from the first and last chords. The result is that
// curve as a cubic B-spline of Bezier spans (each knot threefold), so it is flattened like
// any other spline. Repeated fit points are taken once; fewer than three distinct points
// give them as they are (a line or a point).
CurveData FitPointSpline(const CurveData& source) {
    std::vector<Point3> q;
    // A point is compared with the one kept before it, so a curve that returns to its first point
    // keeps that last point. Every chord thus has a length above 0, which the divisions by h need.
    for (const Point3& p : source.fit)
        if (q.empty() || Length(Minus(p, q.back())) > 0) q.push_back(p);
    CurveData c;
    c.degree = 3;
    // The result has no knots; SplineToPoints puts uniform ones in for two points and returns a
    // single point as it is.
    if (q.size() < 3) {
        c.points = q;
        c.degree = 1;
        return c;
    }
    const size_t n = q.size() - 1;  // spans
    std::vector<Point3> chord(n);
    std::vector<double> h(n);
    for (size_t k = 0; k < n; ++k) {
        chord[k] = Minus(q[k + 1], q[k]);
        h[k] = Length(chord[k]);
    }
    // The curve seen from its far end: the chords in reverse order and direction. The estimate
    // made from them points backwards, so its sign is turned again below.
    std::vector<Point3> reversed(chord.rbegin(), chord.rend());
    for (Point3& d : reversed) d = Scaled(d, -1);
    std::vector<Point3> m(n + 1);  // derivatives by chord length at the fit points
    m[0] = EndTangent(source.hasStartTangent, source.startTangent, EstimatedStartDirection(chord));
    m[n] = EndTangent(source.hasEndTangent, source.endTangent, Scaled(EstimatedStartDirection(reversed), -1));

    // The inner derivatives: h[k] m[k-1] + 2 (h[k-1] + h[k]) m[k] + h[k-1] m[k+1]
    //   = 3 (h[k] / h[k-1] chord[k-1] + h[k-1] / h[k] chord[k]), solved as a tridiagonal system.
    std::vector<double> diag(n + 1), upper(n + 1);
    // Rows 1 to n - 1 are used; the derivatives at both ends are known already.
    std::vector<Point3> rhs(n + 1);
    for (size_t k = 1; k < n; ++k) {
        const double lower = h[k];
        diag[k] = 2 * (h[k - 1] + h[k]);
        upper[k] = h[k - 1];
        const double f1 = 3 * h[k] / h[k - 1], f2 = 3 * h[k - 1] / h[k];
        rhs[k] = {f1 * chord[k - 1].x + f2 * chord[k].x, f1 * chord[k - 1].y + f2 * chord[k].y,
                  f1 * chord[k - 1].z + f2 * chord[k].z};
        // The first row contains the known start tangent, which moves to the right-hand side. With
        // three fit points there is one row, and the end tangent is moved out of it as well.
        if (k == 1) rhs[k] = Minus(rhs[k], Scaled(m[0], lower));
        else {
            // Eliminates the entry below the diagonal using the row before. Each diagonal is at
            // first twice the sum of the other two coefficients in its row, so it stays above 0
            // and no rows need to be exchanged.
            const double w = lower / diag[k - 1];
            diag[k] -= w * upper[k - 1];
            rhs[k] = Minus(rhs[k], Scaled(rhs[k - 1], w));
        }
        if (k == n - 1) rhs[k] = Minus(rhs[k], Scaled(m[n], upper[k]));
    }
    // Back substitution from the last inner point to the first. The last row has no unknown to its
    // right any more, since the end tangent was subtracted from it above.
    for (size_t k = n - 1; k >= 1; --k) {
        const Point3 next = k + 1 < n ? m[k + 1] : Point3{};
        const Point3 r = k + 1 < n ? Minus(rhs[k], Scaled(next, upper[k])) : rhs[k];
        m[k] = Scaled(r, 1.0 / diag[k]);
    }

    double u = 0;
    // The ends get fourfold knots and the inner points threefold ones. For n spans that makes 3n +
    // 5 knots and 3n + 1 control points, the relation SplineToPoints checks for degree 3: two
    // spans give 11 knots and 7 points.
    c.knots.assign(4, 0.0);
    c.points.push_back(q[0]);
    for (size_t k = 0; k < n; ++k) {
        // The inner control points of a cubic Bezier span lie a third of its length along the
        // tangents at its two ends.
        const double third = h[k] / 3;
        c.points.push_back({q[k].x + third * m[k].x, q[k].y + third * m[k].y, q[k].z + third * m[k].z});
        c.points.push_back(
            {q[k + 1].x - third * m[k + 1].x, q[k + 1].y - third * m[k + 1].y, q[k + 1].z - third * m[k + 1].z});
        c.points.push_back(q[k + 1]);
        u += h[k];
        c.knots.insert(c.knots.end(), k + 1 < n ? 3 : 4, u);
    }
    return c;
}

// The points of a SPLINE: its control polygon evaluated span by span, each span cut until
// the chords lie within half the tolerance; a spline given only by fit points is the
// cubic spline through them (FitPointSpline). Knot vectors that do not fit the control
// points are replaced by clamped uniform ones.
std::vector<Point3> SplineToPoints(const CurveData& source) {
    std::vector<Point3> out;
    if (source.points.empty()) {
        if (source.fit.empty()) return out;
        // Recurses once at most, because the spline built here has control points.
        return SplineToPoints(FitPointSpline(source));
    }
    // One control point that is not finite makes the result empty, and nothing is written for the
    // curve.
    for (const Point3& p : source.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return out;
    CurveData c = source;
    const size_t n = c.points.size();
    c.degree = std::clamp(c.degree, 1, 10);
    // A curve of degree d needs d + 1 control points, so three points with degree 3 are drawn with
    // degree 2. A single point ends up with degree 0 and is returned itself.
    if (n <= static_cast<size_t>(c.degree)) c.degree = static_cast<int>(n) - 1;
    if (c.degree < 1) return c.points;
    const auto p = static_cast<size_t>(c.degree);
    bool knotsOk = c.knots.size() == n + p + 1;
    // Knots must not decrease. The negated comparison also refuses NaN.
    for (size_t i = 1; knotsOk && i < c.knots.size(); ++i)
        if (!(c.knots[i] >= c.knots[i - 1]) || !std::isfinite(c.knots[i])) knotsOk = false;
    // The curve is defined from knot p to knot n; when that range is empty there would be nothing
    // to evaluate.
    if (knotsOk && !(c.knots[n] > c.knots[p])) knotsOk = false;
    if (!knotsOk) {
        // For five points and degree 3 this gives 0 0 0 0 1 2 2 2 2: the curve begins at the first
        // control point and ends at the last.
        c.knots.assign(n + p + 1, 0.0);
        for (size_t i = 0; i < c.knots.size(); ++i) {
            if (i <= p) c.knots[i] = 0.0;
            else if (i >= n) c.knots[i] = static_cast<double>(n - p);
            else c.knots[i] = static_cast<double>(i - p);
        }
    }
    // Puts the first point into the list; SplineRange adds those that follow it.
    Point3 last = SplinePoint(c, p, c.knots[p]);
    out.push_back(last);
    for (size_t span = p; span < n; ++span) {
        const double u0 = c.knots[span], u1 = c.knots[span + 1];
        // Repeated knots make spans without length, which hold no part of the curve.
        if (!(u1 > u0)) continue;
        // Each span is cut into four before the flatness tests. These look at a few samples of a
        // piece, so a shorter piece makes it less likely that a bend between them goes unseen.
        constexpr int kStart = 4;
        double a = u0;
        for (int k = 1; k <= kStart; ++k) {
            const double b = u0 + (u1 - u0) * k / kStart;
            const Point3 pb = SplinePoint(c, span, b);
            SplineRange(c, span, a, last, b, pb, 0, out);
            a = b;
            last = pb;
        }
    }
    return out;
}

// The points of an ELLIPSE from parameter t0 to t1 (counter-clockwise), the chords within
// the tolerance of the curve.
std::vector<Point3> EllipseToPoints(const Entity& e) {
    std::vector<Point3> out;
    // The two axes need not be perpendicular after an insert with unequal scales; centre + u cos t
    // + v sin t remains a point of the moved ellipse all the same.
    const double ux = e.X2, uy = e.Y2, vx = e.P3X, vy = e.P3Y;
    const double radius = std::max(std::hypot(ux, uy), std::hypot(vx, vy));
    double t0 = e.Angle1, t1 = e.Angle2;
    double sweep = t1 - t0;
    if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(sweep)) return out;
    if (sweep > kTwoPi) sweep = kTwoPi;
    // An end parameter before the start means passing the zero direction: from 5 to 1 the sweep of
    // -4 becomes 2.283. Equal parameters give a full ellipse.
    if (sweep <= 1e-9) sweep = std::fmod(sweep, kTwoPi) + kTwoPi;
    double step = kTwoPi / 8;
    // Chords within half the tolerance, so that the points stay well inside it.
    const double sagitta = kDxfCurveTolerance * 0.5;
    // A chord over the angle s leaves a circle of radius r by r (1 - cos(s / 2)); solved for s.
    // With r = 100 and a permitted gap of 0.5 the step is 0.2 and a full turn takes 32 chords. The
    // larger half axis is used, which is the stricter choice.
    if (radius > sagitta) step = std::min(step, 2.0 * std::acos(1.0 - sagitta / radius));
    const int n = static_cast<int>(std::clamp(std::ceil(sweep / step), 2.0, 100000.0));
    // Both ends are included, so n chords give n + 1 points.
    for (int i = 0; i <= n; ++i) {
        const double t = t0 + sweep * i / n;
        out.push_back({e.X1 + ux * std::cos(t) + vx * std::sin(t), e.Y1 + uy * std::cos(t) + vy * std::sin(t), 0});
    }
    return out;
}

// ---- Limits -----------------------------------------------------------------------------------

bool Within(std::initializer_list<double> values) {
    for (const double v : values)
        if (!WithinImportLimit(v)) return false;
    return true;
}

bool Finite(std::initializer_list<double> values) {
    for (const double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

bool PointsWithin(const std::vector<Point3>& points) {
    for (const Point3& p : points)
        if (!Within({p.x, p.y, p.z})) return false;
    return true;
}

// True when every coordinate, radius and count of the completed entity lies within the
// import limits and its angles and factors are finite.
bool EntityWithinLimits(const Entity& e) {
    switch (e.Kind) {
        case kPoint: return Within({e.X1, e.Y1, e.Z1});
        case kLine: return Within({e.X1, e.Y1, e.Z1, e.X2, e.Y2, e.Z2});
        case kCircle:
        case kArc:
            // Centre plus radius is tested too, because two values within the limits can add up to
            // a point beyond them, and the contour starts there.
            return Within({e.X1, e.Y1, e.Z1, e.X2, e.Y2, e.X1 + e.X2, e.Y1 + e.Y2}) && Finite({e.Angle1, e.Angle2});
        // The two angle fields are the fourth corner here, so they are held to the limits for
        // coordinates.
        case kSolid: return Within({e.X1, e.Y1, e.X2, e.Y2, e.P3X, e.P3Y, e.Angle1, e.Angle2});
        case kText: return Within({e.X1, e.Y1, e.P3Y, e.P3Z, e.X2}) && Finite({e.P3X, e.Angle1, e.Angle2});
        case kEllipse:
            return Within({e.X1, e.Y1, e.Z1, e.X2, e.Y2, e.P3X, e.P3Y}) && Finite({e.Angle1, e.Angle2});
        case kSpline: {
            if (!e.Curve) return true;
            const CurveData& c = *e.Curve;
            const auto limit = static_cast<double>(kImportCountLimit);
            // The count the file states is tested as well as the number of points actually read.
            return c.claimed <= limit && static_cast<double>(c.points.size() + c.fit.size()) <= limit &&
                   c.knots.size() <= static_cast<size_t>(kImportCountLimit) && PointsWithin(c.points) &&
                   PointsWithin(c.fit);
        }
        default: return true;
    }
}

ImportKind ReportedKind(const Entity& e) {
    if (e.Owner != 0) return ImportKind::Polyline;
    switch (e.Kind) {
        case kPoint: return ImportKind::Point;
        case kCircle: return ImportKind::Circle;
        case kArc: return ImportKind::Arc;
        case kSolid: return ImportKind::Solid;
        case kText: return ImportKind::Text;
        case kEllipse: return ImportKind::Ellipse;
        case kSpline: return ImportKind::Spline;
        default: return ImportKind::Line;
    }
}

// ---- Stage 4: the reader -------------------------------------------------------------------

class DxfReader {
public:
    // Any value other than kDxfOk ends the loop in Read. Flags, in contrast, collects remarks that
    // do not stop the import.
    uint8_t Status = kDxfOk;
    uint8_t Flags = 0;

    DxfReader(TFileVar& vectors, TFileVar& texts) : vectors_(vectors), texts_(texts) {
        buffer_.reserve(kOutputBufferRecords);
    }

    // Records may still wait in the buffer when this returns, so Flush has to follow.
    // WriteLineTypes must come after Read because it applies the scale found in the header.
    void Read(LineSource& lines);
    void WriteLineTypes(TFileVar& file);
    void Flush();

    // Has to be set before Read, since texts are converted as soon as they are written.
    bool Utf8 = false;
    ImportReport Report;

private:
    // group pairs
    void GroupZero(const std::string& value);
    void HeaderVariable(const std::string& value);
    void EntityGroup(int code, const std::string& value, double number);
    void VertexGroup(int code, const std::string& value, double number);
    void CurveGroup(int code, const std::string& value, double number);
    void CommonGroup(Entity& e, int code, const std::string& value);

    void StartEntity(uint8_t kind);
    void FinishEntity();
    void FinishVertex();
    void CloseOpenPolyline();
    void Complete(Entity e);
    void InsertIntoBlock(const Entity& insert);
    void ExpandInsert(const Entity& insert);

    uint8_t LayerOf(const std::string& name);
    uint8_t LineTypeOf(const std::string& name);
    uint8_t ResolveLineType(const Entity& e);
    int FindBlock(const std::string& name) const;

    // output
    void Write(uint8_t op, float x, float y, float z);
    void WriteRaw(const TVectorRecord& r);
    void Output(const Entity& e);
    void ReleasePolyline();
    void WriteEntity(const Entity& e);
    void OutputPoints(const std::vector<Point3>& points, float z);
    void OutputText(const Entity& e);

    TFileVar& vectors_;
    TFileVar& texts_;
    std::vector<TVectorRecord> buffer_;
    // True while the record written last was a point that Write may compare the next one with.
    bool lastPointValid_ = false;
    TVectorRecord lastPoint_{};
    // -1 is no possible layer or line type number, so the first entity writes both records.
    int lastLayer_ = -1;
    int lastLineType_ = -1;
    // The segments of the polyline being output: written together, or skipped together
    // when one of them passes the limits.
    std::vector<Entity> polyline_;
    // 0 while no polyline is waiting.
    uint32_t polylineOwner_ = 0;
    uint32_t owners_ = 0;  // polylines numbered so far
    bool sectionOpen_ = false;

    // What the groups after the last code 0 or 9 belong to: 0 nothing but a section name, 1 a
    // BLOCK, 2 a STYLE, 3 a LAYER, 4 an LTYPE, 5 the code page, 6 an entity or vertex, 7 the line
    // type scale, 8 and 9 the extents, 10 the header of a POLYLINE.
    int state_ = 0;
    // Set at the ENTITIES section and not cleared again. It decides whether a completed entity is
    // stored in a block or output.
    bool inEntities_ = false;
    bool haveEntity_ = false;
    Entity cur_;
    // An index and not a pointer, because blocks_ moves its elements when it grows. -1 until the
    // first BLOCK.
    int currentBlock_ = -1;
    // Counted over all blocks together, while insertedEntities_ adds up what the inserts of the
    // drawing expand to.
    size_t blockEntities_ = 0;
    size_t insertedEntities_ = 0;

    // polylines
    bool inPolyline_ = false;
    bool polyClosed_ = false;
    bool vertexActive_ = false;
    // False for the first vertex of a polyline, whose coordinates are a start point; true for the
    // later ones, which give the end of a segment.
    bool segmentHasEnd_ = false;
    int vertexCount_ = 0;
    Point3 base_, firstVertex_, lastVertex_;
    // A bulge belongs to the segment that leaves its vertex. Read while the vertex is the end of
    // one segment, it waits here for the next.
    float pendingBulge_ = 0;
    Entity seg_;
    uint32_t polylineId_ = 0;

    // tables
    std::vector<Block> blocks_;
    std::unordered_map<std::string, int> blockIndex_;
    std::vector<Style> styles_;
    std::unordered_map<std::string, uint8_t> styleIndex_;
    std::vector<Layer> layers_;
    std::unordered_map<std::string, uint8_t> layerIndex_;
    std::vector<LineType> lineTypes_;
    std::unordered_map<std::string, uint8_t> lineTypeIndex_;

    // Equal minimum and maximum mean that the header gave no extents.
    double extMin_[3] = {0, 0, 0}, extMax_[3] = {0, 0, 0};
    double ltScale_ = 1.0;
    // Class 1, a name containing DOS8, is the one ConvertDxfText treats differently.
    int codePageClass_ = 0;
};

// A layer that is not in the table gives number 0 and a flag, so the entity is still imported.
uint8_t DxfReader::LayerOf(const std::string& name) {
    const auto it = layerIndex_.find(name.substr(0, kNameLength));
    if (it != layerIndex_.end()) return it->second;
    Flags |= kDxfUnknownLayer;
    return 0;
}

uint8_t DxfReader::LineTypeOf(const std::string& name) {
    if (name == "BYBLOCK") return 0;
    // The layer may be unknown at this moment, so 255 postpones the choice.
    if (Upper(name) == "BYLAYER") return 255;  // the layer's line type
    const auto it = lineTypeIndex_.find(name.substr(0, kNameLength));
    if (it != lineTypeIndex_.end()) return it->second;
    Flags |= kDxfUnknownLineType;
    return 0;
}

int DxfReader::FindBlock(const std::string& name) const {
    const auto it = blockIndex_.find(name.substr(0, kNameLength));
    return it == blockIndex_.end() ? -1 : it->second;
}

uint8_t DxfReader::ResolveLineType(const Entity& e) {
    // The choice goes from the entity's own type to that of its layer, then to "CONTINUOUS" and
    // last to number 0. A layer without a line type holds 255 itself, hence the second test.
    uint8_t lt = e.LineType;
    if (lt == 255 && e.LayerNumber < layers_.size()) lt = layers_[e.LayerNumber].LineType;
    if (lt == 255) {
        Flags |= kDxfUnknownLineType;
        const auto it = lineTypeIndex_.find("CONTINUOUS");
        lt = it != lineTypeIndex_.end() ? it->second : 0;
    }
    return lt;
}

void DxfReader::Read(LineSource& lines) {
    std::string codeLine, value;
    StartProgress(100);
    uint32_t pairs = 0;
    bool sawEof = false;
    while (Status == kDxfOk) {
        if (!lines.Next(codeLine)) break;
        // Kept now because reading the value moves the line number on.
        const int64_t codeLineNumber = lines.Number();
        const bool haveValue = lines.Next(value);
        int code = 0;
        if (!ParseInt(Trim(codeLine), code)) {
            // Codes and values alternate line by line. Once a code line holds no number the
            // pairing is lost, so nothing after it can be read reliably.
            Status = kDxfBadGroupCode;
            Report.NoteUnreadable(codeLineNumber, codeLine);
            Report.Stopped = true;
            break;
        }
        // The file ended between a code and its value; the incomplete pair is ignored.
        if (!haveValue) {
            Report.EndedEarly = true;
            break;
        }
        const std::string_view v = Trim(value);
        const std::string text(v);
        double number = 0.0;
        // Other values may be text, such as names or the hexadecimal data of code 310. An
        // unreadable value counts as damage only under codes that hold numbers in all DXF
        // versions; under the others number is simply 0.
        if (code >= 10 && code <= 999 && code != 310) {
            const bool readable = ParseNumber(v, number);
            if (!readable && NumericGroupCode(code)) Report.NoteUnreadable(lines.Number(), value);
            else ++Report.Readable;
        } else {
            ++Report.Readable;
        }

        if (code == 0) {
            if (text == "EOF") {
                // The entity before EOF is still waiting, since an entity is completed by the code
                // 0 that follows it.
                FinishEntity();
                sawEof = true;
                break;
            }
            if (text == "SECTION") sectionOpen_ = true;
            else if (text == "ENDSEC") sectionOpen_ = false;
            GroupZero(text);
        } else if (code == 9) {
            HeaderVariable(text);
        } else {
            switch (state_) {
                case 0:
                    // The extents are written once, ahead of the first entity. They are left out
                    // when the range in x or y is empty or a value lies beyond the import limits.
                    if (code == 2 && text == "ENTITIES" && !inEntities_) {
                        inEntities_ = true;
                        if (extMin_[0] != extMax_[0] && extMin_[1] != extMax_[1] &&
                            Within({extMin_[0], extMin_[1], extMin_[2], extMax_[0], extMax_[1], extMax_[2]})) {
                            Write(op::ExtentsMin, static_cast<float>(extMin_[0]), static_cast<float>(extMin_[1]),
                                  static_cast<float>(extMin_[2]));
                            Write(op::ExtentsMax, static_cast<float>(extMax_[0]), static_cast<float>(extMax_[1]),
                                  static_cast<float>(extMax_[2]));
                        }
                    }
                    break;
                case 1:
                    if (currentBlock_ >= 0) {
                        Block& b = blocks_[static_cast<size_t>(currentBlock_)];
                        if (code == 2) {
                            b.Name = text.substr(0, kNameLength);
                            // When two blocks have the same name, inserts find the first.
                            blockIndex_.emplace(b.Name, currentBlock_);
                        } else if (code == 10) b.BaseX = static_cast<float>(number);
                        else if (code == 20) b.BaseY = static_cast<float>(number);
                        else if (code == 30) b.BaseZ = static_cast<float>(number);
                    }
                    break;
                case 2:
                    if (!styles_.empty()) {
                        if (code == 2) {
                            styles_.back().Name = text.substr(0, kNameLength);
                            styleIndex_.emplace(styles_.back().Name, styles_.back().Number);
                        } else if (code == 3) styles_.back().FontFile = text.substr(0, kNameLength);
                    }
                    break;
                case 3:
                    if (!layers_.empty()) {
                        if (code == 2) {
                            layers_.back().Name = text.substr(0, kNameLength);
                            layerIndex_.emplace(layers_.back().Name, layers_.back().Number);
                        } else if (code == 6) {
                            // Looked up at once, so the line types have to be defined before the
                            // layers that use them.
                            const uint8_t lt = LineTypeOf(text);
                            layers_.back().LineType = lt;
                        }
                    }
                    break;
                case 4:
                    if (!lineTypes_.empty()) {
                        LineType& lt = lineTypes_.back();
                        if (code == 2) {
                            lt.Name = text.substr(0, kNameLength);
                            // The entry exists from here on; groups of an LTYPE that come before
                            // its name are still stored in the record.
                            lineTypeIndex_.emplace(lt.Name, lt.Number);
                        } else if (code == 73) lt.ElementCount = static_cast<uint8_t>(std::clamp(WholeNumber(number), 0, 255));
                        else if (code == 40) lt.PatternLength = static_cast<float>(FiniteOr(number));
                        else if (code == 49 && lt.Elements.size() < 12)
                            lt.Elements.push_back(static_cast<float>(FiniteOr(number)));
                    }
                    break;
                case 5:
                    if (code != 2) {
                        // "DOS850" gives class 1, "ANSI_1252" class 2 and "DOS437" class 0.
                        // Returning to state 0 makes the first value the one that counts.
                        const std::string name = Upper(text);
                        if (name == "UNDEFINED" || name.find("DOS4") != std::string::npos) codePageClass_ = 0;
                        else if (name.find("DOS8") != std::string::npos) codePageClass_ = 1;
                        else codePageClass_ = 2;
                        state_ = 0;
                    }
                    break;
                case 6: EntityGroup(code, text, number); break;
                case 7:
                    if (code == 40) ltScale_ = FiniteOr(number, 1.0);
                    break;
                case 8:
                case 9: {
                    // Stored unchecked; a value that is not finite makes the limit test fail when
                    // the extents are about to be written.
                    double* target = state_ == 8 ? extMin_ : extMax_;
                    if (code == 10) target[0] = number;
                    else if (code == 20) target[1] = number;
                    else if (code == 30) target[2] = number;
                    break;
                }
                case 10:
                    if (code == 10) base_.x = number;
                    else if (code == 20) base_.y = number;
                    else if (code == 30) base_.z = number;
                    else if (code == 70) {
                        // Bit 1 marks a closed polyline. The point of the header stays an offset
                        // for the vertices when the flags are 0 and is dropped otherwise, which
                        // relies on group 70 coming after the coordinates.
                        const int flags = WholeNumber(number);
                        polyClosed_ = (flags & 1) != 0;
                        if (flags != 0) base_ = {};
                    }
                    break;
                default: break;
            }
        }
        if (++pairs % kPollPairs == 0) {
            TickProgress();
            if (EscapePressed()) Status = kDxfCancelled;
        }
    }
    // A file without an EOF line still gets its last entity. After a cancel or a damaged line the
    // unfinished entity is left out.
    if (Status == kDxfOk) FinishEntity();
    // The segments of the last polyline are still waiting for a change of owner that would release
    // them.
    ReleasePolyline();
    if (Status == kDxfOk && !sawEof && sectionOpen_) Report.EndedEarly = true;
}

void DxfReader::HeaderVariable(const std::string& value) {
    FinishEntity();
    if (value == "$DWGCODEPAGE") state_ = 5;
    else if (value == "$LTSCALE") state_ = 7;
    else if (value == "$EXTMIN") state_ = 8;
    else if (value == "$EXTMAX") state_ = 9;
    else state_ = 0;
}

void DxfReader::GroupZero(const std::string& value) {
    // Comes before any state changes, because completing the entity uses the state it was read in.
    // A type not named below leaves state_ alone; in state 6 its groups are then ignored because
    // no entity is open.
    FinishEntity();
    if (value == "SECTION" || value == "ENDBLK" || value == "ENDTAB" || value == "ATTDEF" || value == "ATTRIB") {
        state_ = 0;
    } else if (value == "SEQEND") {
        CloseOpenPolyline();
        state_ = 0;
    } else if (value == "BLOCK") {
        blocks_.emplace_back();
        currentBlock_ = static_cast<int>(blocks_.size()) - 1;
        state_ = 1;
    } else if (value == "STYLE") {
        // The number is the position in the table in one byte, so it starts again at 0 after 256
        // entries.
        styles_.push_back({{}, {}, static_cast<uint8_t>(styles_.size() & 0xFF)});
        state_ = 2;
    } else if (value == "LAYER") {
        layers_.push_back({{}, static_cast<uint8_t>(layers_.size() & 0xFF), 255});
        state_ = 3;
    } else if (value == "LTYPE") {
        lineTypes_.push_back({});
        lineTypes_.back().Number = static_cast<uint8_t>((lineTypes_.size() - 1) & 0xFF);
        state_ = 4;
    } else if (value == "POLYLINE") {
        // Covers a polyline that was not ended by a SEQEND.
        CloseOpenPolyline();
        inPolyline_ = true;
        polylineId_ = ++owners_;
        polyClosed_ = false;
        vertexCount_ = 0;
        base_ = {};
        pendingBulge_ = 0;
        state_ = 10;
    } else if (value == "VERTEX") {
        state_ = 6;
        // A vertex outside a polyline leaves no entity or vertex open, so EntityGroup ignores its
        // groups.
        if (!inPolyline_) return;
        // With the vertices A, B and C, A fills the start of the first segment, B its end, and C a
        // new segment that begins at B. A closed polyline gets C to A from CloseOpenPolyline.
        const int index = vertexCount_++;
        vertexActive_ = true;
        if (index == 0) {
            seg_ = Entity{};
            seg_.Kind = kSegment;
            seg_.Owner = polylineId_;
            segmentHasEnd_ = false;
        } else if (index == 1) {
            // The first segment still holds just its start here, so this is the first vertex,
            // needed later to close the polyline.
            firstVertex_ = {seg_.X1, seg_.Y1, seg_.Z1};
            segmentHasEnd_ = true;
        } else {
            seg_ = Entity{};
            seg_.Kind = kSegment;
            seg_.Owner = polylineId_;
            seg_.X1 = static_cast<float>(lastVertex_.x);
            seg_.Y1 = static_cast<float>(lastVertex_.y);
            seg_.Z1 = static_cast<float>(lastVertex_.z);
            // The bulge read with the vertex before, which is the start of this segment.
            seg_.Angle1 = pendingBulge_;
            pendingBulge_ = 0;
            segmentHasEnd_ = true;
        }
        // The second vertex of a segment gives its end point; it defaults to the start.
        if (segmentHasEnd_) {
            seg_.X2 = seg_.X1;
            seg_.Y2 = seg_.Y1;
            seg_.Z2 = seg_.Z1;
        }
    } else if (value == "LINE" || value == "3DLINE") {
        StartEntity(kLine);
        if (value == "3DLINE") Flags |= kDxf3DEntities;
    } else if (value == "SOLID" || value == "TRACE") {
        StartEntity(kSolid);
        Flags |= kDxf3DEntities;
    } else if (value == "CIRCLE") StartEntity(kCircle);
    else if (value == "ARC") StartEntity(kArc);
    else if (value == "POINT") StartEntity(kPoint);
    else if (value == "INSERT") StartEntity(kInsert);
    else if (value == "TEXT") StartEntity(kText);
    else if (value == "ELLIPSE") StartEntity(kEllipse);
    else if (value == "SPLINE") StartEntity(kSpline);
    else if (value == "LWPOLYLINE") StartEntity(kLwPolyline);
}

void DxfReader::StartEntity(uint8_t kind) {
    CloseOpenPolyline();
    // A fresh entity, so no field of the one before shows through.
    cur_ = Entity{};
    cur_.Kind = kind;
    // For a text 0 means not given: OutputText then takes the width factor 1, and TransformEntity
    // the insertion point for the alignment point.
    if (kind == kText) cur_.P3X = cur_.P3Y = cur_.P3Z = 0;
    if (kind == kEllipse || kind == kSpline || kind == kLwPolyline) {
        cur_.Curve = std::make_shared<CurveData>();
        cur_.P3X = cur_.P3Y = cur_.P3Z = 0;
        // An ellipse without parameters is a full one.
        if (kind == kEllipse) cur_.Angle2 = static_cast<float>(kTwoPi);
    }
    haveEntity_ = true;
    state_ = 6;
}

void DxfReader::CommonGroup(Entity& e, int code, const std::string& value) {
    if (code == 8) {
        e.LayerName = value.substr(0, kNameLength);
        e.LayerNumber = LayerOf(value);
    } else if (code == 6) {
        e.LineType = LineTypeOf(value);
    } else if (code == 67 && inEntities_) {
        // Paper-space entities are dropped; "67 0" marks model space and keeps them.
        int space = 0;
        if (ParseInt(Trim(value), space) && space != 0) e.Kind = kNone;
    }
}

void DxfReader::VertexGroup(int code, const std::string& value, double number) {
    const auto f = static_cast<float>(number);
    if (code == 8 || code == 6 || code == 67) {
        // From the third vertex on the segment is a new entity, so layer and line type come from
        // the groups of that vertex.
        CommonGroup(seg_, code, value);
        return;
    }
    if (code == 10) (segmentHasEnd_ ? seg_.X2 : seg_.X1) = static_cast<float>(number + base_.x);
    else if (code == 20) (segmentHasEnd_ ? seg_.Y2 : seg_.Y1) = static_cast<float>(number + base_.y);
    else if (code == 30) (segmentHasEnd_ ? seg_.Z2 : seg_.Z1) = static_cast<float>(number + base_.z);
    else if (code == 42) (segmentHasEnd_ ? pendingBulge_ : seg_.Angle1) = f;
}

void DxfReader::CurveGroup(int code, const std::string& value, double number) {
    // Curve must be set; EntityGroup tests this before it calls.
    CurveData& c = *cur_.Curve;
    const auto f = static_cast<float>(number);
    if (code == 8 || code == 6 || code == 67) {
        CommonGroup(cur_, code, value);
        return;
    }
    switch (cur_.Kind) {
        case kEllipse:
            if (code == 10) cur_.X1 = f;
            else if (code == 20) cur_.Y1 = f;
            else if (code == 30) cur_.Z1 = f;
            else if (code == 11) cur_.X2 = f;
            else if (code == 21) cur_.Y2 = f;
            else if (code == 40) c.ratio = number;
            else if (code == 41) cur_.Angle1 = f;
            else if (code == 42) cur_.Angle2 = f;
            break;
        case kSpline:
            if (code == 70) c.flags = WholeNumber(number);
            else if (code == 71) c.degree = WholeNumber(number);
            else if (code >= 72 && code <= 74) c.claimed = std::max(c.claimed, std::fabs(number));
            else if (code == 40) c.knots.push_back(number);
            else if (code == 41) c.weights.push_back(number);
            else if (code == 10) c.points.push_back({number, 0, 0});
            else if (code == 20 && !c.points.empty()) c.points.back().y = number;
            else if (code == 30 && !c.points.empty()) c.points.back().z = number;
            else if (code == 11) c.fit.push_back({number, 0, 0});
            else if (code == 21 && !c.fit.empty()) c.fit.back().y = number;
            else if (code == 31 && !c.fit.empty()) c.fit.back().z = number;
            else if (code == 12) {
                // The x value alone marks the tangent as given; y and z stay 0 when their groups
                // are absent.
                c.startTangent.x = number;
                c.hasStartTangent = true;
            } else if (code == 22) c.startTangent.y = number;
            else if (code == 32) c.startTangent.z = number;
            else if (code == 13) {
                c.endTangent.x = number;
                c.hasEndTangent = true;
            } else if (code == 23) c.endTangent.y = number;
            else if (code == 33) c.endTangent.z = number;
            break;
        case kLwPolyline:
            if (code == 70) c.flags = WholeNumber(number);
            else if (code == 38) cur_.Z1 = f;
            else if (code == 10) {
                c.points.push_back({number, 0, 0});
                // Each vertex gets a bulge of 0 along with its point, so the lists stay equally
                // long and Complete can index both with one number.
                c.weights.push_back(0.0);
            } else if (code == 20 && !c.points.empty()) c.points.back().y = number;
            else if (code == 42 && !c.weights.empty()) c.weights.back() = number;
            break;
        default: break;
    }
}

void DxfReader::EntityGroup(int code, const std::string& value, double number) {
    if (vertexActive_) {
        VertexGroup(code, value, number);
        return;
    }
    if (!haveEntity_) return;
    // A curve dropped as paper space falls through to the plain fields; this has no effect, as
    // Complete discards it.
    if (cur_.Curve && cur_.Kind != kNone) {
        CurveGroup(code, value, number);
        return;
    }
    Entity& e = cur_;
    const auto f = static_cast<float>(number);
    const bool text = e.Kind == kText;
    constexpr double kDeg = kPi / 180.0;
    switch (code) {
        case 1:
            if (text) e.Text = value.substr(0, 255);
            break;
        case 2:
            if (e.Kind == kInsert) e.Name = value.substr(0, kNameLength);
            break;
        case 6:
        case 8:
        case 67: CommonGroup(e, code, value); break;
        case 7:
            if (text) {
                const auto it = styleIndex_.find(value.substr(0, kNameLength));
                // The style number, at most 255, is held exactly by a float.
                if (it != styleIndex_.end()) e.Y2 = it->second;
                else {
                    e.Y2 = 0;
                    Flags |= kDxfUnknownStyle;
                }
            }
            break;
        case 10: e.X1 = f; break;
        case 20: e.Y1 = f; break;
        case 30:
            if (!text) e.Z1 = f;
            break;
        // Groups 11 and 21 are the alignment point of a TEXT and the second point of the other
        // kinds.
        case 11: (text ? e.P3Y : e.X2) = f; break;
        case 21: (text ? e.P3Z : e.Y2) = f; break;
        case 31:
            if (!text) e.Z2 = f;
            break;
        case 12: e.P3X = f; break;
        case 22: e.P3Y = f; break;
        // Groups 13 and 23 are the fourth corner of a SOLID. Arcs, texts and inserts use the same
        // fields for the angles of groups 50 and 51.
        case 13: e.Angle1 = f; break;
        case 23: e.Angle2 = f; break;
        case 38:
        case 39:
            if (!text) e.Z1 = e.Z2 = f;
            break;
        // A radius for circles and arcs, the height for a text.
        case 40: e.X2 = f; break;
        case 41: e.P3X = f; break;
        case 42: e.P3Y = f; break;
        case 43: e.P3Z = f; break;
        case 50: e.Angle1 = static_cast<float>(number * kDeg); break;
        case 51: e.Angle2 = static_cast<float>(number * kDeg); break;
        case 72:
            if (text) {
                // Reduced to four cases: 4 is taken like 1 and 5 like 2. Other values leave the
                // field as it is.
                const int h = WholeNumber(number);
                if (h == 0) e.Z1 = 0;
                else if (h == 1 || h == 4) e.Z1 = 1;
                else if (h == 2 || h == 5) e.Z1 = 2;
                else if (h == 3) e.Z1 = 3;
            }
            break;
        case 73:
            if (text) {
                const int v = WholeNumber(number);
                if (v == 0 || v == 1) e.Z2 = 0;
                else if (v == 2) e.Z2 = 1;
                else if (v == 3) e.Z2 = 2;
            }
            break;
        default: break;
    }
}

// Ends the entity being read: a vertex or a plain entity.
void DxfReader::FinishEntity() {
    // While a vertex is open it is the thing being read, so it is finished first.
    if (vertexActive_) {
        FinishVertex();
        return;
    }
    if (!haveEntity_) return;
    // Cleared before completing, so a second call without a new entity does nothing.
    haveEntity_ = false;
    Complete(std::move(cur_));
    cur_ = Entity{};
}

void DxfReader::FinishVertex() {
    vertexActive_ = false;
    // Remembered as the start of the next segment. seg_ is passed on as a copy and stays intact,
    // because CloseOpenPolyline takes layer and line type from it. A first vertex alone completes
    // nothing.
    lastVertex_ = segmentHasEnd_ ? Point3{seg_.X2, seg_.Y2, seg_.Z2} : Point3{seg_.X1, seg_.Y1, seg_.Z1};
    if (segmentHasEnd_ && seg_.Kind == kSegment) Complete(seg_);
}

// SEQEND (or the start of something else) ends a polyline; a closed one gets its last
// segment back to the first vertex.
void DxfReader::CloseOpenPolyline() {
    if (!inPolyline_) return;
    if (vertexActive_) FinishVertex();
    // The closing segment uses the bulge of the last vertex, which no later vertex has taken up.
    if (polyClosed_ && vertexCount_ >= 2) Complete(Segment(seg_, lastVertex_, firstVertex_, pendingBulge_));
    inPolyline_ = false;
    polyClosed_ = false;
    vertexCount_ = 0;
    base_ = {};
    pendingBulge_ = 0;
}

void DxfReader::Complete(Entity e) {
    if (e.Kind == kNone) return;
    if (e.Kind == kLwPolyline) {
        // A light-weight polyline is read as a POLYLINE of its vertices.
        e.Owner = ++owners_;
        const CurveData& c = *e.Curve;
        const size_t n = c.points.size();
        const bool closed = (c.flags & 1) != 0;
        // Four vertices give four segments when closed and three when open; the remainder in the
        // index below leads the last segment back to the first vertex.
        const size_t segments = n < 2 ? 0 : (closed ? n : n - 1);
        for (size_t i = 0; i < segments; ++i) {
            // The vertices lie at the polyline's elevation.
            const Point3 a{c.points[i].x, c.points[i].y, e.Z1};
            const Point3 b{c.points[(i + 1) % n].x, c.points[(i + 1) % n].y, e.Z1};
            // Segment gives the kind kSegment, so the recursion goes one level deep.
            Complete(Segment(e, a, b, c.weights[i]));
        }
        return;
    }
    // Must precede the transform, which has no case for segments.
    if (e.Kind == kSegment) SegmentToLineOrArc(e);
    if (e.Kind == kEllipse && e.Curve) {
        // The minor axis: the major axis turned by 90 degrees, times the ratio.
        const double ratio = e.Curve->ratio;
        // Turning (x, y) by 90 degrees gives (-y, x). The major axis (4, 0) with the ratio 0.5 has
        // the minor axis (0, 2).
        e.P3X = static_cast<float>(-e.Y2 * ratio);
        e.P3Y = static_cast<float>(e.X2 * ratio);
        e.Curve.reset();
    }
    // The identity moves nothing, but this pass folds the angles, sets the second radius and fills
    // in the alignment point of a text. Inserts that act on the entity later rely on that.
    TransformEntity(e, Transform{});
    if (!inEntities_) {
        if (currentBlock_ < 0) return;  // before the first BLOCK
        // The copies come first and the insert itself is stored after them.
        if (e.Kind == kInsert) InsertIntoBlock(e);
        Block& b = blocks_[static_cast<size_t>(currentBlock_)];
        // Beyond the limit entities are left out while reading goes on.
        if (blockEntities_ < kMaxDxfBlockEntities) {
            b.Entities.push_back(std::move(e));
            ++blockEntities_;
        }
        return;
    }
    if (e.Kind == kInsert) ExpandInsert(e);
    else Output(e);
}

Transform InsertTransform(const Entity& insert, const Block& b) {
    // The scales sit in P3X and P3Y and the rotation in Angle1, already in radians.
    Transform t;
    t.Ix = insert.X1;
    t.Iy = insert.Y1;
    t.Sx = insert.P3X;
    t.Sy = insert.P3Y;
    t.R = insert.Angle1;
    t.Bx = b.BaseX;
    t.By = b.BaseY;
    return t;
}

// An INSERT inside a block definition: the referenced block's entities are copied into the
// block being defined, moved into place.
void DxfReader::InsertIntoBlock(const Entity& insert) {
    // Only blocks read so far can be found, so a block must be defined before another one inserts
    // it.
    const int ref = FindBlock(insert.Name);
    if (ref < 0) {
        Flags |= kDxfUnknownBlock;
        return;
    }
    // A block that inserts itself would be copied into itself without end.
    if (ref == currentBlock_) return;
    // Both references stay valid because no block is added while they are in use.
    Block& target = blocks_[static_cast<size_t>(currentBlock_)];
    const Block& source = blocks_[static_cast<size_t>(ref)];
    // A source without inserts has depth 0 and makes this block at least 1 deep. An insert that
    // would pass the limit contributes nothing.
    if (source.Depth + 1 > kMaxDxfBlockNesting) return;
    target.Depth = std::max(target.Depth, source.Depth + 1);
    const Transform t = InsertTransform(insert, source);
    // Each copy of a polyline is a polyline of its own.
    std::unordered_map<uint32_t, uint32_t> owners;
    // source is another block than target, so it does not grow while target is filled.
    for (const Entity& from : source.Entities) {
        if (blockEntities_ >= kMaxDxfBlockEntities) break;
        if (from.Kind == kInsert) continue;
        Entity e = from;
        if (e.Owner != 0) {
            // Maps each owner number of the source to a new one the first time it occurs, so the
            // segments of one copy still belong together.
            const auto [it, added] = owners.try_emplace(e.Owner, 0);
            if (added) it->second = ++owners_;
            e.Owner = it->second;
        }
        TransformEntity(e, t);
        target.Entities.push_back(std::move(e));
        ++blockEntities_;
    }
}

// An INSERT of the ENTITIES section: every entity of the block is output in place.
void DxfReader::ExpandInsert(const Entity& insert) {
    const int ref = FindBlock(insert.Name);
    if (ref < 0) {
        Flags |= kDxfUnknownBlock;
        return;
    }
    const Block& b = blocks_[static_cast<size_t>(ref)];
    // Added up before anything is written, so an insert that would pass the limit writes none of
    // its entities.
    insertedEntities_ += b.Entities.size();
    if (insertedEntities_ > kMaxDxfOutputEntities) {
        Status = kDxfTooLarge;
        return;
    }
    const Transform t = InsertTransform(insert, b);
    // The polylines of one copy are not joined to those of the copy before or after it.
    ReleasePolyline();
    for (const Entity& source : b.Entities) {
        if (source.Kind == kInsert) continue;
        Entity e = source;
        if (e.LineType == 255) {
            // An entity on layer number 0 that takes its line type from the layer gets that of the
            // insert; elsewhere its own layer decides. The layer number itself stays.
            if (e.LayerNumber == 0) e.LineType = insert.LineType;
            else if (e.LayerNumber < layers_.size()) e.LineType = layers_[e.LayerNumber].LineType;
        }
        TransformEntity(e, t);
        Output(e);
        if (Status != kDxfOk) return;
    }
    ReleasePolyline();
}

// ---- Output ----------------------------------------------------------------------------------

void DxfReader::WriteRaw(const TVectorRecord& r) {
    // Flushing before the append keeps the buffer at no more than 1000 records.
    if (buffer_.size() >= static_cast<size_t>(kOutputBufferRecords)) Flush();
    buffer_.push_back(r);
}

void DxfReader::Flush() {
    if (buffer_.empty()) return;
    uint16_t done = 0;
    // After a failed write later records are discarded without trying the file again.
    if (Status != kDxfWriteFailed) {
        BlockWriteChecked(vectors_, buffer_.data(), static_cast<uint16_t>(buffer_.size()), done);
        // A cancel is not overwritten, because ReadDxfFile erases the output files by that status.
        if (done != buffer_.size() && Status != kDxfCancelled) Status = kDxfWriteFailed;
    }
    buffer_.clear();
}

void DxfReader::Write(uint8_t op, float x, float y, float z) {
    // A repeated point of the same type is left out; z is not compared. A Point on the spot of its
    // ContourStart has another type and is written. The name in front of :: is looked up among
    // namespaces and types, so the parameter op does not hide the namespace.
    if (op == op::Point || op == op::ContourStart) {
        if (lastPointValid_ && lastPoint_.Op == op && lastPoint_.X == x && lastPoint_.Y == y) return;
    }
    const TVectorRecord r{op, x, y, z};
    WriteRaw(r);
    if (op == op::Point || op == op::ContourStart || op == op::Point3D) {
        lastPoint_ = r;
        lastPointValid_ = true;
    } else {
        // After an arc, pen or line type record the next point is written in any case, since there
        // is no point record to compare it with.
        lastPointValid_ = false;
    }
}

void DxfReader::OutputPoints(const std::vector<Point3>& points, float z) {
    // The first point opens a contour and the others continue it; an empty list writes nothing.
    bool first = true;
    for (const Point3& p : points) {
        const auto x = static_cast<float>(p.x), y = static_cast<float>(p.y);
        if (z != 0) Write(first ? op::ContourStart : op::Point3D, x, y, first ? 0.0f : z);
        else Write(first ? op::ContourStart : op::Point, x, y, 0);
        first = false;
    }
}

// An entity of the drawing: the segments of a polyline wait for the rest of it; anything
// beyond the import limits is counted and left out.
void DxfReader::Output(const Entity& e) {
    if (e.Kind == kNone || e.Kind == kInsert) return;
    // A waiting polyline is written before the entity that follows it, so the order of the drawing
    // is kept.
    if (e.Owner != polylineOwner_) ReleasePolyline();
    if (e.Owner != 0) {
        polylineOwner_ = e.Owner;
        polyline_.push_back(e);
        return;
    }
    if (!EntityWithinLimits(e)) {
        Report.Skip(ReportedKind(e));
        return;
    }
    WriteEntity(e);
}

void DxfReader::ReleasePolyline() {
    // One segment beyond the limits drops the whole polyline, which counts as one skipped entity.
    // For an empty queue the result is true and nothing happens.
    const bool sound = std::all_of(polyline_.begin(), polyline_.end(), EntityWithinLimits);
    if (!polyline_.empty() && !sound) Report.Skip(ImportKind::Polyline);
    for (const Entity& e : polyline_)
        if (sound) WriteEntity(e);
    polyline_.clear();
    polylineOwner_ = 0;
}

void DxfReader::WriteEntity(const Entity& e) {
    // Pen and name records are written at a change of layer, so consecutive entities of one layer
    // share them.
    if (e.LayerNumber != lastLayer_) {
        lastLayer_ = e.LayerNumber;
        Write(op::PenChange, e.LayerNumber, 0, 0);
        // The layer name in two records: characters 1 to 10 padded with blanks, then 11 to 20.
        std::string first = e.LayerName.substr(0, 10);
        first.resize(10, ' ');
        first.push_back('\0');
        std::string second = e.LayerName.size() > 10 ? e.LayerName.substr(10, 10) : std::string();
        second.push_back('\0');
        for (const auto& [opCode, part] : {std::pair<uint8_t, const std::string&>{op::ToolName1, first},
                                           std::pair<uint8_t, const std::string&>{op::ToolName2, second}}) {
            TVectorRecord r{};
            r.Op = opCode;
            uint8_t bytes[12] = {};
            // A length byte and up to 11 characters fill the 12 bytes of X, Y and Z, which
            // therefore must lie one behind the other. "WALLS" becomes 11, its five letters, five
            // blanks and a zero byte.
            bytes[0] = static_cast<uint8_t>(part.size());
            std::memcpy(bytes + 1, part.data(), part.size());
            std::memcpy(&r.X, bytes, 12);
            // Written past Write, because these bytes are text and no coordinates to be compared.
            WriteRaw(r);
        }
        lastPointValid_ = false;
    }
    const uint8_t lt = ResolveLineType(e);
    if (lt != lastLineType_) {
        lastLineType_ = lt;
        Write(op::Reserved22, lt, 0, 0);
    }
    switch (e.Kind) {
        case kPoint:
            Write(op::ContourStart, e.X1, e.Y1, 0);
            Write(op::Point, e.X1, e.Y1, e.Z1);
            break;
        case kLine:
            Write(op::ContourStart, e.X1, e.Y1, 0);
            // With a height at either end both points are written in 3D. The start is repeated
            // because the contour record above carries no z.
            if (e.Z1 != 0 || e.Z2 != 0) {
                Write(op::Point3D, e.X1, e.Y1, e.Z1);
                Write(op::Point3D, e.X2, e.Y2, e.Z2);
            } else {
                Write(op::Point, e.X2, e.Y2, 0);
            }
            break;
        case kCircle:
            // The contour starts at the rightmost point, angle 0. The sweep is negative, against
            // the direction of the arcs below.
            Write(op::ContourStart, e.X1 + e.X2, e.Y1, 0);
            // An exact comparison will do: when both scales have the same size the two radii come
            // from the same product.
            if (e.X2 == e.Y2) {
                Write(op::Arc, e.X2, 0, static_cast<float>(-kTwoPi));
            } else {
                Write(op::EllipseRadii, e.X2, e.Y2, 0);
                Write(op::EllipseArc, 0, static_cast<float>(-kTwoPi), 0);
            }
            break;
        case kArc: {
            Write(op::ContourStart, static_cast<float>(e.X1 + e.X2 * std::cos(static_cast<double>(e.Angle1))),
                  static_cast<float>(e.Y1 + e.Y2 * std::sin(static_cast<double>(e.Angle1))), 0);
            // For an arc from pi to 0 the difference is -pi, and adding a turn gives the sweep pi
            // counter-clockwise.
            double sweep = static_cast<double>(e.Angle2) - e.Angle1;
            if (sweep < 0) sweep += kTwoPi;
            if (e.X2 == e.Y2) {
                Write(op::Arc, e.X2, e.Angle1, static_cast<float>(sweep));
            } else {
                // The fields differ from those of op::Arc: the radii have a record of their own,
                // then start angle and sweep stand in X and Y.
                Write(op::EllipseRadii, e.X2, e.Y2, 0);
                Write(op::EllipseArc, e.Angle1, static_cast<float>(sweep), 0);
            }
            break;
        }
        case kSolid:
            Write(op::ContourStart, e.X1, e.Y1, 0);
            // The fourth corner is written before the third. DXF gives the corners of a SOLID in a
            // crossing order, and this exchange makes a plain outline of them.
            Write(op::Point, e.X2, e.Y2, 0);
            Write(op::Point, e.Angle1, e.Angle2, 0);
            Write(op::Point, e.P3X, e.P3Y, 0);
            Write(op::Point, e.X1, e.Y1, 0);
            break;
        case kText: OutputText(e); break;
        case kEllipse: OutputPoints(EllipseToPoints(e), 0); break;
        case kSpline:
            if (e.Curve) OutputPoints(SplineToPoints(*e.Curve), 0);
            break;
        default: break;
    }
}

void DxfReader::OutputText(const Entity& e) {
    TTextLine line;
    // Clears the padding and the unused characters too, so the bytes written to the file are
    // defined.
    std::memset(static_cast<void*>(&line), 0, sizeof line);
    // The style number came from the table, so it fits unless the drawing has no styles at all, in
    // which case the flag is set.
    const auto style = static_cast<size_t>(std::clamp(WholeNumber(e.Y2), 0, 256));
    if (style < styles_.size()) line.FontFile = std::string_view(styles_[style].Name).substr(0, 12);
    else Flags |= kDxfUnknownStyle;
    line.Case = 'K';
    line.Kind = 'V';
    line.Height = e.X2;
    // A factor of 0 means that none was given.
    line.WidthFactor = e.P3X != 0 ? e.P3X : 1.0f;
    line.Width = 0;
    line.Slant = static_cast<float>(e.Angle2 * 180.0 / kPi);
    line.Spacing = 2.5f;
    line.ArcRadius = 0;
    line.Rotation = static_cast<float>(e.Angle1 * 180.0 / kPi);
    line.Direction = 'P';
    line.LineSpacing = 0;
    const int h = WholeNumber(e.Z1);
    const int v = WholeNumber(e.Z2);
    // The horizontal case gives 12, 26 or 18 and the vertical one adds 64, 128 or 192: h = 1 with
    // v = 2 makes 26 + 192 = 218. With h = 3 x comes from the insertion point instead of the
    // alignment point.
    uint8_t align = 12;
    float x = e.P3Y;
    if (h == 1) align = 26;
    else if (h == 2) align = 18;
    else if (h == 3) x = e.X1;
    align = static_cast<uint8_t>(align + (v == 1 ? 128 : v == 2 ? 192 : 64));
    line.Alignment = align;
    line.X = x;
    line.Y = e.P3Z;
    std::string text = e.Text.substr(0, 255);
    text = ConvertDxfText(text, codePageClass_, Utf8);
    // Cut after the conversion, because characters of several UTF-8 bytes become shorter there.
    if (text.size() > 100) text.resize(100);
    if (text.empty()) return;
    line.Text = text;
    line.Layer = e.LayerNumber;
    uint16_t done = 0;
    BlockWriteChecked(texts_, &line, 1, done);
    // Reports a failed write unless another status has been set before.
    if (done != 1 && Status == kDxfOk) Status = kDxfWriteFailed;
}

void DxfReader::WriteLineTypes(TFileVar& file) {
    for (const LineType& lt : lineTypes_) {
        // Starts as zeros, so the elements a pattern does not have are 0 in the file.
        TLineTypeRecord r{};
        r.Number = lt.Number;
        r.ElementCount = lt.ElementCount;
        // The scale is applied here and not while reading, so it holds wherever the header
        // variable stood relative to the tables. A product that is not finite becomes 0.
        r.PatternLength = static_cast<float>(FiniteOr(lt.PatternLength * ltScale_));
        for (size_t i = 0; i < lt.Elements.size() && i < 12; ++i)
            r.Elements[i] = static_cast<float>(FiniteOr(lt.Elements[i] * ltScale_));
        uint16_t done = 0;
        BlockWriteChecked(file, &r, 1, done);
    }
}

// The version of the drawing from "$ACADVER" in its first 51 lines, shown in the status
// line; a version above R12 is announced in a warning box. Gives the number (0 when none).
int CheckDxfVersion(LineSource& lines) {
    std::string line;
    // Goes line by line and not pair by pair, so the name is found whatever comes before it. The
    // lines used up here are the reason for the Rewind in ReadDxfFile.
    for (int i = 0; i < 51 && lines.Next(line); ++i) {
        if (line != "$ACADVER") continue;
        std::string code, version;
        if (!lines.Next(code) || Trim(code) != "1" || !lines.Next(version)) return 0;
        version = std::string(Trim(version));
        // "AC1015" gives the number 1015; from_chars stops at the first character that is no
        // digit.
        const size_t digit = version.find_first_of("0123456789");
        int number = 0;
        if (digit == std::string::npos) return 0;
        const std::string_view digits = std::string_view(version).substr(digit);
        std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (number == 0) return 0;
        if (number == 1012) version += " Ver. 13 (R13 DXF)";
        else if (number == 1014) version += " Ver. 14 (R14 DXF)";
        ShowStatusText(version);
        if (number > 1009) {
            std::string text = version;
            for (int n : {3154, 3155, 3156, 3157, 2486, 2487}) text += "\r\n" + GetMessageText(static_cast<int16_t>(n), -40);
            ShowWarning(text);
        }
        return number;
    }
    return 0;
}

// Code page 850 to Windows-1252 for the bytes 128 to 255; '-' where Windows-1252 has no
// such character.
constexpr uint8_t kDos850ToWindows[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,  //
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, '-',   //
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,  //
    '-',  '-',  '-',  '-',  '-',  0xC1, 0xC2, 0xC0, 0xA9, '-',  '-',  '-',  '-',  0xA2, 0xA5, '-',   //
    '-',  '-',  '-',  '-',  '-',  '-',  0xE3, 0xC3, '-',  '-',  '-',  '-',  '-',  '-',  '-',  0xA4,  //
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, '-',  0xCD, 0xCE, 0xCF, '-',  '-',  '-',  '-',  0xA6, 0xCC, '-',   //
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE, 0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,  //
    0xAD, 0xB1, '-',  0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, '-',  0xA0,  //
};

}  // namespace

std::string ConvertDxfText(const std::string& text, int codePageClass, bool utf8) {
    std::string out = utf8 ? platform::Utf8ToWindows(text) : text;
    for (char& ch : out) {
        const auto c = static_cast<uint8_t>(ch);
        // UTF-8 text is in Windows characters by now and goes the same way as the classes 0 and 2.
        // Class 1 goes through the table, where bytes below 128 stay as they are except for 0. One
        // byte replaces one byte in the loop, so the length does not change.
        if (utf8 || codePageClass != 1) {
            ch = static_cast<char>(WindowsToDosChar(c));
        } else if (c == 0) {
            ch = static_cast<char>(0xFF);
        } else if (c >= 0x80) {
            ch = static_cast<char>(kDos850ToWindows[c - 0x80]);
        }
    }
    return out;
}

void ReadDxfFile(const std::string& dxfName, const std::string& vectorFile, const std::string& textFile,
                 const std::string& lineTypeFile, uint8_t& status, uint8_t& flags) {
    // The same import for callers that need no report; it is filled and thrown away.
    TDxfReadReport report;
    ReadDxfFile(dxfName, vectorFile, textFile, lineTypeFile, status, flags, report);
}

void ReadDxfFile(const std::string& dxfName, const std::string& vectorFile, const std::string& textFile,
                 const std::string& lineTypeFile, uint8_t& status, uint8_t& flags, TDxfReadReport& report) {
    status = kDxfOk;
    flags = 0;
    report = TDxfReadReport{};
    // Set before the first return, so the report also carries it when the file cannot be opened.
    report.Import.Commands = false;
    TFileVar in;
    AssignFileChecked(in, dxfName);
    if (!ResetTextChecked(in)) {
        status = kDxfCannotOpen;
        return;
    }
    // The first opening as text only tells whether the file can be read. It is then opened again
    // with records of one byte, which BlockRead and SeekFile need here.
    CloseFile(in);
    TakeIOResult();
    AssignFile(in, dxfName);
    // 0 opens the file for reading only. The setting is global, so it goes back to 2 before
    // anything else is opened.
    FileMode = 0;
    ResetFile(in, 1);
    FileMode = 2;
    if (TakeIOResult() != 0) {
        status = kDxfCannotOpen;
        return;
    }

    TFileVar vectors, texts, lineTypes;
    AssignFileChecked(vectors, vectorFile);
    RewriteFileChecked(vectors, sizeof(TVectorRecord));
    AssignFileChecked(texts, textFile);
    RewriteFileChecked(texts, sizeof(TTextLine));
    AssignFileChecked(lineTypes, lineTypeFile);
    RewriteFileChecked(lineTypes, sizeof(TLineTypeRecord));
    if (!vectors.IsOpen() || !texts.IsOpen() || !lineTypes.IsOpen()) {
        status = kDxfCannotCreate;
        return;
    }

    {
        // Without the terminating zero of the string, which is not part of the comparison.
        char head[sizeof kBinaryDxfSentinel - 1] = {};
        uint32_t got = 0;
        BlockRead(in, head, sizeof head, got);
        TakeIOResult();
        // A file shorter than the sentinel cannot be a binary drawing.
        report.Binary = got == sizeof head && std::memcmp(head, kBinaryDxfSentinel, sizeof head) == 0;
        // DetectEnding and the version check must see the file from its first byte.
        SeekFile(in, 0);
        TakeIOResult();
    }

    LineSource lines(in);
    lines.DetectEnding();
    // A binary drawing holds no lines to read: it is refused as a whole.
    const int version = report.Binary ? 0 : CheckDxfVersion(lines);
    lines.Rewind();

    DxfReader reader(vectors, texts);
    // Drawings from AC1021 on store their text in UTF-8.
    reader.Utf8 = version >= 1021;
    // The reader's report replaces report.Import below, so the setting made above has to be
    // repeated in it.
    reader.Report.Commands = false;
    // Shares the status of a damaged code line; report.Binary tells the two apart.
    if (report.Binary) reader.Status = kDxfBadGroupCode;
    else reader.Read(lines);
    // Writes the rest of the buffer. It can still set the status to a failed write, so the status
    // is taken after it.
    reader.Flush();
    reader.WriteLineTypes(lineTypes);
    status = reader.Status;
    flags = reader.Flags;
    report.Import = reader.Report;

    CloseFile(in);
    CloseFileChecked(vectors);
    CloseFileChecked(texts);
    CloseFileChecked(lineTypes);
    TakeIOResult();
    // Erasing waits until the files are closed.
    if (status == kDxfCancelled) {
        EraseFile(vectors);
        EraseFile(texts);
        TakeIOResult();
    }
}

}  // namespace zevo
