#include "text/SignTextDrawing.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/LayerVisibility.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "text/TextLineRendering.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {

uint8_t TextEditActive = 0;
TestSeam<void(const TSignParams&, TTextLine&, float&, float&)> MeasureTextLineTestSeam{MeasureTextLine};
TestSeam<void(const TSignParams&, TTextLine&, const TTextLineFrame&, uint8_t)> OutputTextLineTestSeam{
    OutputTextLine};

void ResetSignTextDrawing() {
    TextEditActive = 0;
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr uint8_t kAlignLeft = 12;
constexpr uint8_t kAlignCentre = 26;
constexpr uint8_t kAlignRight = 18;
constexpr uint8_t kReferenceMiddle = 2;
constexpr uint8_t kReferenceTop = 3;
constexpr int kMaxLineLayer = 50;
constexpr double kMinLinePixels = 6.0;
constexpr int kEscapePollLines = 7;
// Points of one arc at most: a whole circle at the largest step rate needs about 500;
// only a damaged line or damaged settings ask for more.
constexpr int kMaxArcPoints = 10000;

struct Point {
    double x = 0, y = 0;
};

void MeasureLine(const TSignParams& header, TTextLine& line, double& height, double& width) {
    float h = 0, w = 0;
    MeasureTextLineTestSeam(header, line, h, w);
    height = h;
    width = w;
}

// (x, y) turned by angle (radians, counter-clockwise) about the centre.
Point RotateAbout(Point p, double angle, Point centre) {
    const double u = p.x - centre.x, v = p.y - centre.y;
    const double c = std::cos(angle), s = std::sin(angle);
    return Point{centre.x + u * c - v * s, centre.y + u * s + v * c};
}

Point CornerOf(const TTextLineFrame& frame, int i) {
    return Point{frame.Corners[2 * i], frame.Corners[2 * i + 1]};
}

void SetCorner(TTextLineFrame& frame, int i, Point p) {
    frame.Corners[2 * i] = static_cast<float>(p.x);
    frame.Corners[2 * i + 1] = static_cast<float>(p.y);
}

}  // namespace

void TraceTextLineFrame(const TTextLineFrame& frame) {
    const Point c1 = CornerOf(frame, 0), c2 = CornerOf(frame, 1), c3 = CornerOf(frame, 2), c4 = CornerOf(frame, 3);
    if (frame.IsArc != 0) {
        DrawArcSegments(frame.BaseSweep, frame.BaseStart, frame.BaseRadius, frame.Corners[0], frame.Corners[1]);
        LineToWorld(static_cast<float>(c3.x), static_cast<float>(c3.y));
        DrawArcSegments(frame.TopSweep, frame.TopStart, frame.TopRadius, frame.Corners[4], frame.Corners[5]);
        LineToWorld(static_cast<float>(c1.x), static_cast<float>(c1.y));
        return;
    }
    if (c1.x == c2.x && c1.y == c2.y) return;
    MoveToWorld(static_cast<float>(c1.x), static_cast<float>(c1.y));
    LineToWorld(static_cast<float>(c2.x), static_cast<float>(c2.y));
    LineToWorld(static_cast<float>(c3.x), static_cast<float>(c3.y));
    LineToWorld(static_cast<float>(c4.x), static_cast<float>(c4.y));
    LineToWorld(static_cast<float>(c1.x), static_cast<float>(c1.y));
}

void OutputTextLineOrFrame(const TSignParams& header, TTextLine& line, const TTextLineFrame& frame) {
    OutputTextLineTestSeam(header, line, frame, 0);
}

// ---- Frames --------------------------------------------------------------------------------

void LayoutTextLine(const TSignParams& header, TTextLine& line, TTextLineFrame& frame, int rop, uint16_t colour,
                    bool draw) {
    const double rho = line.ArcRadius;
    double r = std::fabs(rho);
    double h = 0, wd = 0;
    MeasureLine(header, line, h, wd);
    double rot = line.Rotation * kDegree;
    const uint8_t horizontal = line.Alignment & 0x3F;
    const uint8_t reference = static_cast<uint8_t>(line.Alignment >> 6);
    const bool outside = line.Direction == 'N';  // arc text standing on the outside

    // The reference point C: the alignment point, moved onto the circle of a centred arc.
    Point c{line.X, line.Y};
    if (rho < 0) {
        const double d = line.Direction == 'P' ? rho : r;
        if (reference == kReferenceMiddle) r -= h / 2;
        if (reference == kReferenceTop) r -= h;
        c = Point{line.X - std::sin(rot) * d, line.Y + std::cos(rot) * d};
    }
    // The vertical reference moves C to the baseline (radially for arc text).
    double s = reference == kReferenceMiddle ? h / 2 : reference == kReferenceTop ? h : 0.0;
    if ((r == 0 && outside) || (r != 0 && line.Direction == 'P')) s = -s;
    c.x += s * std::sin(rot);
    c.y -= s * std::cos(rot);

    TTextLineFrame result = frame;
    if (r == 0) {
        result.BaseRadius = result.BaseStart = result.BaseSweep = 0;
        result.TopRadius = result.TopStart = result.TopSweep = 0;
        result.IsArc = 0;
        Point c1 = c;
        if (horizontal == kAlignCentre) c1.x -= wd / 2;
        if (horizontal == kAlignRight) c1.x -= wd;
        const double lean = std::tan(line.Slant * kDegree) * h;
        Point corners[4] = {c1, Point{c1.x + wd, c1.y}, Point{c1.x + wd + lean, c1.y + h},
                            Point{c1.x + lean, c1.y + h}};
        if (line.Rotation != 0 || outside) {
            if (outside) rot += kPi;
            for (Point& p : corners) p = RotateAbout(p, rot, c);
        }
        for (int i = 0; i < 4; ++i) SetCorner(result, i, corners[i]);
    } else {
        result.IsArc = 1;
        const double phi = wd / r;
        double t, r1, a1, baseSweep, r2, topSweep, toTop;
        if (outside) {
            t = rot + kPi / 2;
            r1 = r;
            a1 = horizontal == kAlignCentre ? t + phi / 2 : horizontal == kAlignRight ? t + phi : t;
            baseSweep = -phi;
            r2 = r + h;
            topSweep = phi;
            toTop = h;
        } else {
            t = rot - kPi / 2;
            r1 = r + h;
            a1 = horizontal == kAlignCentre ? t - phi / 2 : horizontal == kAlignRight ? t - phi : t;
            baseSweep = phi;
            r2 = r;
            topSweep = -phi;
            toTop = -h;
        }
        const double a2 = a1 + baseSweep;
        const Point centre{c.x - r * std::cos(t), c.y - r * std::sin(t)};
        const Point c1{centre.x + r1 * std::cos(a1), centre.y + r1 * std::sin(a1)};
        const Point c2{c1.x + r1 * (std::cos(a2) - std::cos(a1)), c1.y + r1 * (std::sin(a2) - std::sin(a1))};
        const Point c3{c2.x + toTop * std::cos(a2), c2.y + toTop * std::sin(a2)};
        const Point c4{c3.x + r2 * (std::cos(a2 + topSweep) - std::cos(a2)),
                       c3.y + r2 * (std::sin(a2 + topSweep) - std::sin(a2))};
        SetCorner(result, 0, c1);
        SetCorner(result, 1, c2);
        SetCorner(result, 2, c3);
        SetCorner(result, 3, c4);
        const bool known = horizontal == kAlignLeft || horizontal == kAlignCentre || horizontal == kAlignRight;
        result.BaseRadius = known ? static_cast<float>(r1) : 0.0f;
        result.BaseStart = known ? static_cast<float>(a1) : 0.0f;
        result.BaseSweep = known ? static_cast<float>(baseSweep) : 0.0f;
        result.TopRadius = known ? static_cast<float>(r2) : 0.0f;
        result.TopStart = known ? static_cast<float>(a2) : 0.0f;
        result.TopSweep = known ? static_cast<float>(topSweep) : 0.0f;
    }
    if (draw) DrawTextLineFrame(frame, rop, colour);
    frame = result;
    if (draw) DrawTextLineFrame(frame, rop, colour);
}

void DrawTextLineFrame(const TTextLineFrame& frame, int rop, uint16_t colour) {
    if (TextEditActive == 0) return;
    SetDrawMode(rop, colour);
    TraceTextLineFrame(frame);
}

void DrawArcSegments(float sweep, float startAngle, float radius, float startX, float startY) {
    const double cx = startX - static_cast<double>(radius) * std::cos(startAngle);
    const double cy = startY - static_cast<double>(radius) * std::sin(startAngle);
    const auto pointAt = [&](double angle) {
        LineToWorld(static_cast<float>(cx + radius * std::cos(angle)),
                    static_cast<float>(cy + radius * std::sin(angle)));
    };
    double k = static_cast<double>(radius) * ViewScaleX / 30.0;
    k = std::max<double>(ArcStepsPerRadianMin, std::min<double>(k, ArcStepsPerRadianMax));
    const double n = sweep * k;
    MoveToWorld(startX, startY);
    if (std::fabs(n) > 2) {
        const int inner = static_cast<int>(std::min<double>(std::nearbyint(std::fabs(n)) - 1, kMaxArcPoints));
        const double step = (sweep < 0 ? -1.0 : 1.0) / k;
        for (int i = 1; i <= inner; ++i) pointAt(startAngle + i * step);
    } else {
        pointAt(startAngle + sweep / 2.0);
    }
    pointAt(static_cast<double>(startAngle) + sweep);
}

bool IsTextLineFrameOutside(const TTextLineFrame& frame) {
    float minX = frame.Corners[0], maxX = frame.Corners[0];
    float minY = frame.Corners[1], maxY = frame.Corners[1];
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, frame.Corners[2 * i]);
        maxX = std::max(maxX, frame.Corners[2 * i]);
        minY = std::min(minY, frame.Corners[2 * i + 1]);
        maxY = std::max(maxY, frame.Corners[2 * i + 1]);
    }
    return maxX < ViewMinX || minX > ViewMaxX || maxY < ViewMinY || minY > ViewMaxY;
}

// ---- The sign text in the view ----------------------------------------------------------------

namespace {

// Walks the lines of "HS01.TMP" in order after reading its header into SignParams and
// hands each valid one to the visitor. A line that is invalid, on a layer above 50 or
// cut short by the end of the file ends the list: the file is cut in front of it and the
// line count of the header becomes the number of lines before it. Esc is polled after
// every 7th line and ends the walk; what was done stays. False when the walk did not reach
// the end of the list (Esc, or the file could not be opened).
template <typename Visit>
bool WalkSignTextLines(Visit&& visit) {
    ReadSignParams(SignParams);
    const int count = std::min<int>(SignParams.LineCount, kMaxTextLines);
    if (count <= 0) return true;
    TFileVar file;
    AssignFileChecked(file, SignTextFileName());
    ResetFileChecked(file, 1, 2);
    if (!file.IsOpen()) return false;

    int goodLines = -1;  // set when the list ends early
    bool stopped = false;
    for (int n = 1; n <= count; ++n) {
        TTextLine line{};
        uint32_t got = 0;
        const int64_t at = kSignParamsSize + int64_t{n - 1} * kTextLineRecordSize;
        SeekFile(file, at);
        if (TakeIOResult() == 0) BlockRead(file, &line, kTextLineSize, got);
        TakeIOResult();  // a record beyond the end of the file ends the list below
        if (got < static_cast<uint32_t>(kTextLineSize) || IsInvalidTextLine(line) || line.Layer > kMaxLineLayer) {
            SeekFile(file, at);
            if (TakeIOResult() == 0) {  // a file that ends before the record needs no cut
                TruncateFile(file);
                CheckIOResult();
            }
            goodLines = n - 1;
            break;
        }
        visit(line);
        if (n % kEscapePollLines == 0 && EscapePressed()) {
            stopped = n < count;  // after the last line there is nothing left to stop
            break;
        }
    }
    CloseFileChecked(file);
    if (goodLines >= 0) {
        SignParams.LineCount = static_cast<int16_t>(goodLines);
        PutSignParams(SignParams, SignParams.LineCount);
    }
    return !stopped;
}

}  // namespace

void DrawSignTexts() {
    WalkSignTextLines([](TTextLine& line) {
        if (!LayerShown(line.Layer)) return;
        TTextLineFrame frame;
        ClearTextLineFrame(frame);
        LayoutTextLine(SignParams, line, frame, platform::R2_COPYPEN, 3, true);
        const bool readable =
            static_cast<double>(line.Height) * ViewScaleX >= kMinLinePixels && !IsTextLineFrameOutside(frame);
        if (readable || TextEditActive == 0) {
            SetDrawMode(platform::R2_COPYPEN, GetPenColour(static_cast<int16_t>(line.Layer)));
            OutputTextLineOrFrame(SignParams, line, frame);
        }
    });
}

void OutputSignTexts(bool clearAfterwards) {
    bool whole = false;
    {
        RecordBufferHold buffer;  // one record buffer for the outlines of all lines
        whole = WalkSignTextLines([](TTextLine& line) {
            const std::string name = LayerFileName(line.Layer);
            uint8_t channel = 0;
            if (FileOrMatchExists(name)) {
                OpenChannel(name, 1, channel, 2);
                if (channel != 0) SeekChannelEnd(channel);
            } else {
                OpenChannel(name, 2, channel, 2);
            }
            if (channel == 0) return;  // the failed open was reported
            TTextLineFrame frame;
            ClearTextLineFrame(frame);
            LayoutTextLine(SignParams, line, frame, platform::R2_COPYPEN, 3, false);
            SetDrawMode(platform::R2_COPYPEN, GetPenColour(static_cast<int16_t>(line.Layer)));
            OutputTextLineTestSeam(SignParams, line, frame, channel);
            CloseChannel(channel);
            LayerRecordCount[line.Layer] = GetRecordCount(name);
        });
    }
    // Lines that were not written yet are not thrown away: an output stopped by Esc, or
    // one that could not read the sign text, keeps it.
    if (clearAfterwards && whole) ResetSignText();
}

}  // namespace zevo
