#include "machining/RoundedSpirals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/ArcPoints.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "machining/ClearingPatterns.h"
#include "ui/ChoiceMenus.h"
#include "ui/ParamForms.h"

namespace zevo {

namespace {

constexpr int16_t kMsgTitle = 2477;
constexpr int16_t kMsgKind = 237;
constexpr int16_t kMsgEdgeOffset = 238;
constexpr int16_t kMsgStep = 239;
constexpr int16_t kMsgCornerRadius = 2478;
constexpr int16_t kMsgKindMenu = 1413;

// Exit codes of the form: cancelled, and F2 (on the kind row: the picture menu).
constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kExitKindMenu = 9;

// The limits of the two forms; stored values outside them are held to them before any
// loop runs.
constexpr float kMinValue = 0.01f;
constexpr float kMaxValue = 200.0f;

constexpr float kPi = std::numbers::pi_v<float>;

// ---- The rounded rectangle ---------------------------------------------------------------------

// Collects the records; the first record of the pattern is a contour start whatever
// writes it.
class RecordSink {
public:
    explicit RecordSink(std::vector<TVectorRecord>& out) : out_(out) {}
    void Line(float x, float y) { out_.push_back({out_.empty() ? op::ContourStart : op::Point, x, y, 0.0f}); }

private:
    std::vector<TVectorRecord>& out_;
};

// The arc's points after its start (start angle and signed sweep in radians).
std::vector<TVectorRecord> ArcPoints(float x, float y, float radius, float start, float sweep) {
    std::vector<TVectorRecord> points(kArcPointCapacity);
    int16_t count = 0;
    ArcToPoints(points.data(), count, x, y, 0.0f, radius, radius, start, sweep);
    points.resize(static_cast<size_t>(std::max<int16_t>(count, 0)));
    return points;
}

struct TClipBox {
    float X0, Y0, X1, Y1;
    bool Holds(float x, float y) const { return x >= X0 && x <= X1 && y >= Y0 && y <= Y1; }
};

// The entry arc: only its points inside the clip box.
void EntryArc(RecordSink& sink, const TClipBox& box, float x, float y, float radius, float start, float sweep) {
    for (const TVectorRecord& p : ArcPoints(x, y, radius, start, sweep))
        if (box.Holds(p.X, p.Y)) sink.Line(p.X, p.Y);
}

// A corner arc: a line to its start, then all its points.
void CornerArc(RecordSink& sink, float x, float y, float radius, float start, float sweep) {
    sink.Line(x, y);
    for (const TVectorRecord& p : ArcPoints(x, y, radius, start, sweep)) sink.Line(p.X, p.Y);
}

// ---- The plate spiral ----------------------------------------------------------------------------

// A corner of the plate spiral with its distances to the plate edges in X and Y.
struct TSpiralCorner {
    double X, Y;
    double EdgeX, EdgeY;
};

struct TPlate {
    double XMin, YMin, XMax, YMax;
};

// The corners of the plate spiral with their edge distances (see PlateSpiralCorners).
std::vector<TSpiralCorner> SpiralCorners(char kind, const TPlate& plate, double step) {
    std::vector<TSpiralCorner> corners;
    const double w = plate.XMax - plate.XMin;
    const double h = plate.YMax - plate.YMin;
    if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h) || !(step > 0)) return corners;
    float fdx = 0, fdy = 0;
    PlateSpiralSteps(static_cast<float>(plate.XMin), static_cast<float>(plate.YMin),
                     static_cast<float>(plate.XMax), static_cast<float>(plate.YMax), static_cast<float>(step), fdx,
                     fdy);
    const double dx = fdx, dy = fdy;
    const double cx = (plate.XMin + plate.XMax) / 2, cy = (plate.YMin + plate.YMax) / 2;
    // Points on the left side (a) and right side (c) measure X to XMin and XMax, points
    // below (b) and above (d) measure Y to YMin and YMax.
    auto add = [&](double x, double y, bool right, bool above) {
        corners.push_back({x, y, right ? plate.XMax - x : x - plate.XMin, above ? plate.YMax - y : y - plate.YMin});
    };
    if (kind == 'T') {
        double a = cx, b = cy, c = cx, d = cy;
        add(cx, cy, false, false);
        b = std::max(b - dy, plate.YMin);
        add(a, b, false, false);
        a -= dx, c += dx, d += dy;
        while (true) {
            c = std::min(c, plate.XMax);
            add(c, b, true, false);
            d = std::min(d, plate.YMax);
            add(c, d, true, true);
            a = std::max(a, plate.XMin);
            add(a, d, false, true);
            b = std::max(b - dy, plate.YMin);
            add(a, b, false, false);
            if (a == plate.XMin && b == plate.YMin && c == plate.XMax && d == plate.YMax) break;
            a -= dx, c += dx, d += dy;
        }
        return corners;
    }
    double a = plate.XMin, b = plate.YMin - dy, c = plate.XMax + dx, d = plate.YMax + dy;
    add(a, b, false, false);
    while (true) {
        d = std::max(d - dy, cy);
        add(a, d, false, true);
        c = std::max(c - dx, cx);
        add(c, d, true, true);
        b = std::min(b + dy, cy);
        add(c, b, true, false);
        a = std::min(a + dx, cx);
        add(a, b, false, false);
        if (a == cx && b == cy && c == cx && d == cy) break;
    }
    return corners;
}

// Writes the plate spiral's records, leaving out line records within 0.001 in X and Y of
// the record before.
class SpiralWriter {
public:
    explicit SpiralWriter(std::vector<TVectorRecord>& out) : out_(out) {}
    void Add(uint8_t opCode, double x, double y) {
        const TVectorRecord r{opCode, static_cast<float>(x), static_cast<float>(y), 0.0f};
        if (opCode != op::ContourStart && !out_.empty() && std::fabs(r.X - out_.back().X) <= 0.001f &&
            std::fabs(r.Y - out_.back().Y) <= 0.001f)
            return;
        out_.push_back(r);
    }

private:
    std::vector<TVectorRecord>& out_;
};

// The middle corner of three: a line to it, or a line to A and a quadratic curve through
// the corner to B.
void WriteCorner(SpiralWriter& writer, const TSpiralCorner& p0, const TSpiralCorner& p1, const TSpiralCorner& p2,
                 double step) {
    const double inX = p1.X - p0.X, inY = p1.Y - p0.Y;
    const double outX = p2.X - p1.X, outY = p2.Y - p1.Y;
    const bool inAlongX = std::fabs(inX) > std::fabs(inY);
    const double setIn = inAlongX ? p1.EdgeX : p1.EdgeY;
    const double setOut = inAlongX ? p1.EdgeY : p1.EdgeX;
    if (setIn < step / 2 || setOut < step / 2) {
        writer.Add(op::Point, p1.X, p1.Y);
        return;
    }
    const double inLength = std::hypot(inX, inY), outLength = std::hypot(outX, outY);
    double ax = 0, ay = 0, bx = 0, by = 0;
    long inCount = 0, outCount = 0;
    if (inLength < 2 * setIn) {
        ax = (p0.X + p1.X) / 2, ay = (p0.Y + p1.Y) / 2;
        inCount = std::lround(inLength / step / 2);
    } else {
        ax = p1.X - inX / inLength * setIn, ay = p1.Y - inY / inLength * setIn;
        inCount = std::lround(setIn / step);
    }
    if (outLength < 2 * setOut) {
        bx = (p1.X + p2.X) / 2, by = (p1.Y + p2.Y) / 2;
        outCount = std::lround(outLength / step / 2);
    } else {
        bx = p1.X + outX / outLength * setOut, by = p1.Y + outY / outLength * setOut;
        outCount = std::lround(setOut / step);
    }
    const long n = std::clamp(std::max(inCount, outCount), 2L, 100L);
    writer.Add(op::Point, ax, ay);
    for (long i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        const double u = 1 - t;
        writer.Add(op::Point, u * u * ax + 2 * t * u * p1.X + t * t * bx, u * u * ay + 2 * t * u * p1.Y + t * t * by);
    }
}

TProjectionRecord ReadPatternSection() {
    TProjectionRecord p{};
    ReadParamSection(kProjectionSection, &p, sizeof p);
    return p;
}

// A kind of a spiral form: its letter, and the text and picture of its item in the
// picture menu (the message, then the suffix).
struct TSpiralKind {
    char Letter;
    int16_t Message;
    const char* Suffix;
    const char* Picture;
};

// The 1-based index of the stored kind letter, else the fallback.
template <size_t N>
int KindIndex(const TSpiralKind (&kinds)[N], uint8_t stored, int fallback) {
    for (size_t i = 0; i < N; ++i)
        if (stored == static_cast<uint8_t>(kinds[i].Letter)) return static_cast<int>(i) + 1;
    return fallback;
}

// The picture menu of the kinds at (400, 0); kind keeps its value when it is cancelled.
template <size_t N>
void ChooseKindByPicture(const TSpiralKind (&kinds)[N], int& kind) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = 400;
    menu.Y = 0;
    menu.Title = GetMessageText(kMsgKindMenu, 39);
    for (size_t i = 0; i < N; ++i) {
        menu.Items[i] = GetMessageText(kinds[i].Message, 39) + kinds[i].Suffix;
        menu.ItemPictures[i] = kinds[i].Picture;
    }
    SpiralKindMenuSeam(menu);
    if (menu.Choice >= 1 && menu.Choice <= static_cast<int16_t>(N)) kind = menu.Choice;
}

// The form of a spiral: the kind row first, then the rows that rows() puts in (store false;
// it answers the field count) or reads back (store true). F2 on the kind row opens the
// picture menu of the kinds and then the form again. False when cancelled.
template <size_t N, typename Rows>
bool RunSpiralForm(const TSpiralKind (&kinds)[N], int& kind, Rows rows) {
    std::vector<std::string> texts;
    for (const TSpiralKind& k : kinds) texts.push_back(PatternKindText(k.Letter));
    while (true) {
        TParamForm form{};
        form[0] = MakeChoiceField(GetMessageText(kMsgKind, 39), static_cast<float>(kind), texts, 16);
        const auto count = static_cast<int16_t>(rows(form, false));
        RunParameterFormPictured(GetMessageText(kMsgTitle, 39), form, count, "ReSpirRund", 0, 0);
        const uint8_t exit = ExitCode(form);
        if (exit == kExitCancelled) return false;
        kind = std::clamp(static_cast<int>(std::lround(form[0].Value)), 1, static_cast<int>(N));
        rows(form, true);
        if (exit == kExitKindMenu && LastField(form) == 1.0f) {
            ChooseKindByPicture(kinds, kind);
            continue;
        }
        return true;
    }
}

TParamField NumberField(int16_t message, float value, float minimum) {
    return MakeParamField(GetMessageText(message, 39), 'S', 8, std::clamp(value, minimum, kMaxValue), minimum,
                          kMaxValue, 3);
}

}  // namespace

TestSeam<void(TChoiceMenu&)> SpiralKindMenuSeam(RunChoiceMenu);

std::vector<TVectorRecord> MakeRoundedRectanglePattern(char kind, float x0, float y0, float x1, float y1, float step,
                                                       float cornerRadius) {
    std::vector<TVectorRecord> out;
    if (!(x1 > x0 && y1 > y0) || !(step > 0.0f)) return out;
    RecordSink sink(out);
    const TClipBox box{x0, y0, x1, y1};
    float X0 = x0, Y0 = y0, X1 = x1, Y1 = y1;
    const float h = step / 2;
    float r = std::min({cornerRadius, (X1 - X0) / 2, (Y1 - Y0) / 2});
    float xa = X0 + r, xb = X1 - r, ya = Y0 + r, yb = Y1 - r;
    if (kind == 'S' || kind == 'R') {
        if (Y1 - Y0 > h) EntryArc(sink, box, X0 - step, ya, r, kPi, kPi / 2);
        while (X1 - X0 >= h) {
            CornerArc(sink, xb, Y0, r, 3 * kPi / 2, kPi / 2);
            if (Y1 - Y0 < h) break;
            CornerArc(sink, X1, yb, r, 0, kPi / 2);
            CornerArc(sink, xa, Y1, r, kPi / 2, kPi / 2);
            Y0 += step, Y1 -= step;
            if (Y1 - Y0 < h) break;
            r = std::min(r, (Y1 - Y0) / 2);
            ya = Y0 + r;
            CornerArc(sink, X0, ya, r, kPi, kPi / 2);
            X0 += step, X1 -= step;
            r = std::min(r, (X1 - X0) / 2);
            xa = X0 + r, xb = X1 - r, yb = Y1 - r;
        }
    } else {
        if (X1 - X0 > h) EntryArc(sink, box, xa, Y0 - step, r, 3 * kPi / 2, -kPi / 2);
        while (Y1 - Y0 >= h) {
            if (X1 - X0 < h) break;
            CornerArc(sink, X0, yb, r, kPi, -kPi / 2);
            CornerArc(sink, xb, Y1, r, kPi / 2, -kPi / 2);
            CornerArc(sink, X1, ya, r, 0, -kPi / 2);
            X0 += step, X1 -= step;
            if (X1 - X0 < h) break;
            r = std::min(r, (X1 - X0) / 2);
            xa = X0 + r;
            CornerArc(sink, xa, Y0, r, 3 * kPi / 2, -kPi / 2);
            Y0 += step, Y1 -= step;
            r = std::min(r, (Y1 - Y0) / 2);
            xb = X1 - r, ya = Y0 + r, yb = Y1 - r;
        }
    }
    if (X0 < X1 && Y0 < Y1) {
        sink.Line(X0, Y1);
        sink.Line(X1, Y1);
    }
    if (kind == 'R' || kind == 'T') ReversePatternContours(out);
    return out;
}

void PlateSpiralSteps(float xMin, float yMin, float xMax, float yMax, float step, float& dx, float& dy) {
    const float hx = xMax - (xMin + xMax) / 2;
    const float hy = yMax - (yMin + yMax) / 2;
    if (hy < hx) {
        dx = step;
        dy = step * hy / hx;
    } else {
        dy = step;
        dx = hy > 0 ? step * hx / hy : 0.0f;
    }
}

std::vector<TVectorRecord2D> PlateSpiralCorners(char kind, float xMin, float yMin, float xMax, float yMax,
                                                float step) {
    std::vector<TVectorRecord2D> points;
    const auto corners = SpiralCorners(kind, {xMin, yMin, xMax, yMax}, step);
    for (size_t i = 0; i < corners.size(); ++i)
        points.push_back({i == 0 ? op::ContourStart : op::Point, static_cast<float>(corners[i].X),
                          static_cast<float>(corners[i].Y)});
    return points;
}

std::vector<TVectorRecord> MakePlateSpiralPattern(char kind, float xMin, float yMin, float xMax, float yMax,
                                                  float step) {
    std::vector<TVectorRecord> out;
    const auto corners = SpiralCorners(kind, {xMin, yMin, xMax, yMax}, step);
    if (corners.empty()) return out;
    SpiralWriter writer(out);
    writer.Add(op::ContourStart, corners[0].X, corners[0].Y);
    for (size_t i = 2; i < corners.size(); ++i) WriteCorner(writer, corners[i - 2], corners[i - 1], corners[i], step);
    writer.Add(op::Point, corners.back().X, corners.back().Y);
    return out;
}

void RunRoundedRectanglePattern() {
    static const TSpiralKind kKinds[] = {{'S', 1416, " [S]", "AbrRePos"},
                                         {'R', 1417, " [R]", "AbrReNeg"},
                                         {'U', 2475, " [U]", "ABRNEGAUSS"},
                                         {'T', 2476, " [T]", "ABRPOSINN"}};
    TProjectionRecord p = ReadPatternSection();
    // A stored kind outside "R" ... "U" shows as "R"; "H" and "V" have no rounded form.
    int kind = KindIndex(kKinds, p.PatternKind, 2);
    float offset = std::clamp(+p.PatternEdgeOffset, 0.0f, kMaxValue);
    float step = std::clamp(+p.PatternStep, kMinValue, kMaxValue);
    float radius = std::clamp(+p.PatternCornerRadius, kMinValue, kMaxValue);
    const bool confirmed = RunSpiralForm(kKinds, kind, [&](TParamForm& form, bool store) {
        if (store) {
            offset = std::clamp(+form[1].Value, 0.0f, kMaxValue);
            step = std::clamp(+form[2].Value, kMinValue, kMaxValue);
            radius = std::clamp(+form[3].Value, kMinValue, kMaxValue);
            return 4;
        }
        form[1] = NumberField(kMsgEdgeOffset, offset, 0.0f);
        form[2] = NumberField(kMsgStep, step, kMinValue);
        form[3] = NumberField(kMsgCornerRadius, radius, kMinValue);
        return 4;
    });
    if (!confirmed) return;
    p.PatternKind = static_cast<uint8_t>(kKinds[kind - 1].Letter);
    p.PatternEdgeOffset = offset;
    p.PatternStep = step;
    p.PatternCornerRadius = radius;
    WriteParamSection(kProjectionSection, &p, sizeof p);
    TakeUndoSnapshot(1);
    WritePatternToLayer(MakeRoundedRectanglePattern(kKinds[kind - 1].Letter, PlateRect.X1 + offset,
                                                    PlateRect.Y1 + offset, PlateRect.X2 - offset,
                                                    PlateRect.Y2 - offset, step, radius),
                        true);
    ClearKeyQueue();
    WaitMouseButtonsUp();
}

void RunPlateSpiralPattern() {
    static const TSpiralKind kKinds[] = {{'U', 2475, "", "ABRNEGAUSS"}, {'T', 2476, "", "ABRPOSINN"}};
    TProjectionRecord p = ReadPatternSection();
    int kind = KindIndex(kKinds, p.PatternKind, 1);
    float step = std::clamp(+p.PatternStep, kMinValue, kMaxValue);
    const bool confirmed = RunSpiralForm(kKinds, kind, [&](TParamForm& form, bool store) {
        if (store)
            step = std::clamp(+form[1].Value, kMinValue, kMaxValue);
        else
            form[1] = NumberField(kMsgStep, step, kMinValue);
        return 2;
    });
    if (!confirmed) return;
    p.PatternKind = static_cast<uint8_t>(kKinds[kind - 1].Letter);
    p.PatternStep = step;
    WriteParamSection(kProjectionSection, &p, sizeof p);
    const auto records = MakePlateSpiralPattern(kKinds[kind - 1].Letter, PlateRect.X1, PlateRect.Y1, PlateRect.X2,
                                                PlateRect.Y2, step);
    // A plate without area gives no spiral; the layer is not emptied for nothing.
    if (!records.empty()) {
        TakeUndoSnapshot(1);
        WritePatternToLayer(records, false);
    }
    ClearKeyQueue();
    WaitMouseButtonsUp();
}

}  // namespace zevo
