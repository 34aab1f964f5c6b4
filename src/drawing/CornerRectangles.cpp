#include "drawing/CornerRectangles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "drawing/OutlinePoints.h"
#include "drawing/PointInput.h"
#include "ui/ParamForms.h"

namespace zevo {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

constexpr int16_t kMsgWidth = 2740;
constexpr int16_t kMsgHeight = 2741;
constexpr int16_t kMsgCornerSize = 2742;
constexpr int16_t kMsgReference = 2743;
constexpr int16_t kMsgX = 2744;
constexpr int16_t kMsgY = 2745;
constexpr int16_t kMsgAngle = 2746;
constexpr int16_t kMsgCornerTooLarge = 2751;
constexpr int16_t kMsgPickReference = 113;
// The items of the reference choice, in the order of the reference numbers 1..9.
constexpr int16_t kMsgReferenceItems[9] = {650, 651, 652, 647, 648, 649, 351, 352, 353};

constexpr float kMostSize = 9999.999f;
constexpr float kLeastSize = 0.01f;
constexpr float kMostCornerSize = 999.99f;
constexpr float kMostCoordinate = 9999.999f;
constexpr float kLeastAngle = -3599.999f;
constexpr float kMostAngle = 360.0f;

constexpr uint8_t kFormCancelled = 3;
constexpr uint8_t kFormF2 = 9;

// A shape's dialog: title, picture and whether it has the corner size field.
struct TShapeDialog {
    int16_t title;
    int16_t titleLength;
    const char* picture;
    bool corners;
};

constexpr TShapeDialog kRectangleDialogs[4] = {
    {2747, -39, "_GRECKRAUSSEN", true},
    {2748, -39, "_GRECKRInnen", true},
    {2749, -39, "_GRECKRSchraeg", true},
    {2793, -39, "_GRECKRInnenEc", true},
};
constexpr TShapeDialog kEllipseDialog = {1279, 20, "_GRECKRELLIPSE", false};
constexpr TShapeDialog kRhombusDialog = {2794, -39, "_GRECKRAUTE", false};

// The form of a shape dialog and the places of its fields (0-based).
struct TShapeForm {
    TParamForm fields{};
    int16_t count = 0;
    int xField = 0, yField = 0;
};

TShapeForm MakeShapeForm(const TShapeDialog& dialog, const TCornerShapeSettings& s) {
    const auto number = [](int16_t message, float value, float minimum, float maximum) {
        return MakeParamField(GetMessageText(message, -39), 'S', 8, value, minimum, maximum, 3);
    };
    TShapeForm f;
    int n = 0;
    f.fields[n++] = number(kMsgWidth, s.Width, kLeastSize, kMostSize);
    f.fields[n++] = number(kMsgHeight, s.Height, kLeastSize, kMostSize);
    if (dialog.corners) f.fields[n++] = number(kMsgCornerSize, s.CornerSize, kLeastSize, kMostCornerSize);
    std::vector<std::string> items;
    for (int16_t m : kMsgReferenceItems) items.push_back(GetMessageText(m, -39));
    f.fields[n++] = MakeChoiceField(GetMessageText(kMsgReference, -39), s.Reference, items);
    f.xField = n;
    f.fields[n++] = number(kMsgX, s.X, -kMostCoordinate, kMostCoordinate);
    f.yField = n;
    f.fields[n++] = number(kMsgY, s.Y, -kMostCoordinate, kMostCoordinate);
    f.fields[n++] = number(kMsgAngle, s.Angle, kLeastAngle, kMostAngle);
    f.count = static_cast<int16_t>(n);
    return f;
}

void TakeShapeForm(const TShapeDialog& dialog, const TShapeForm& f, TCornerShapeSettings& s) {
    int n = 0;
    s.Width = f.fields[n++].Value;
    s.Height = f.fields[n++].Value;
    if (dialog.corners) s.CornerSize = f.fields[n++].Value;
    const float reference = f.fields[n++].Value;
    s.Reference = static_cast<uint8_t>(std::clamp(std::nearbyint(reference), 1.0f, 9.0f));
    s.X = f.fields[n++].Value;
    s.Y = f.fields[n++].Value;
    s.Angle = f.fields[n++].Value;
}

// The reference point picked in the drawing or typed (prompt 113, the cursor shape 0
// meanwhile); a pick cancelled with the right button leaves X and Y as they were.
void PickReferencePoint(TCornerShapeSettings& s) {
    const uint8_t shape = CursorShape;
    CursorShape = 0;
    TVectorRecord point{0, s.X, s.Y, 0.0f};
    InputSnappedPoint(GetMessageText(kMsgPickReference, 19), point);
    CursorShape = shape;
    if (MouseButtons == kMouseRight) return;
    s.X = point.X;
    s.Y = point.Y;
}

// The dialog loop of every shape: the form with the settings; F2 in the X or Y field
// picks the reference point and shows the form again. A confirmed form that passes the
// corner size check writes section 59 and leaves the shape in records; a cancelled form
// leaves records empty.
void RunShapeDialog(const TShapeDialog& dialog, int16_t kind, std::vector<TVectorRecord>& records) {
    records.clear();
    TCornerShapeSettings s{};
    ReadParamSection(kCornerShapeSection, &s, sizeof s);
    const std::string title = GetMessageText(dialog.title, dialog.titleLength);
    while (true) {
        TShapeForm f = MakeShapeForm(dialog, s);
        RunParameterFormPictured(title, f.fields, f.count, dialog.picture, 114, 58);
        const uint8_t exit = ExitCode(f.fields);
        if (exit == kFormCancelled) {
            // The user left the dialog: a shape made before a point pick is not wanted.
            records.clear();
            return;
        }
        const int last = static_cast<int>(LastField(f.fields)) - 1;
        const bool pick = exit == kFormF2 && (last == f.xField || last == f.yField);
        TakeShapeForm(dialog, f, s);
        if (dialog.corners && !CornerSizeFits(s.Width, s.Height, s.CornerSize)) {
            ShowWarning(GetMessageText(kMsgCornerTooLarge, -39));
            continue;
        }
        WriteParamSection(kCornerShapeSection, &s, sizeof s);
        records.clear();
        if (dialog.corners)
            AppendCornerRectangle(records, kind, s);
        else if (kind == kShapeEllipse)
            AppendEllipseBySize(records, s);
        else
            AppendRhombus(records, s);
        if (!pick) return;
        PickReferencePoint(s);
    }
}

}  // namespace

// ---- Geometry ---------------------------------------------------------------------------------

void ShapeBoxCorner(uint8_t reference, float x, float y, float width, float height, float& x0, float& y0) {
    if (reference < 1 || reference > 9) reference = 5;
    const int column = (reference - 1) % 3, row = (reference - 1) / 3;
    x0 = column == 0 ? x : column == 1 ? x - width / 2 : x - width;
    y0 = row == 0 ? y - height : row == 1 ? y - height / 2 : y;
}

bool CornerSizeFits(float width, float height, float cornerSize) {
    return 2 * cornerSize < width && 2 * cornerSize < height;
}

void AppendCornerRectangle(std::vector<TVectorRecord>& records, int16_t kind, const TCornerShapeSettings& s) {
    if (kind < kCornerRoundOutward || kind > kCornerNotch || !CornerSizeFits(s.Width, s.Height, s.CornerSize)) return;
    float x0 = 0, y0 = 0;
    ShapeBoxCorner(s.Reference, s.X, s.Y, s.Width, s.Height, x0, y0);
    const double w = s.Width, h = s.Height, r = s.CornerSize;
    const double pi = std::numbers::pi;
    // The four corners clockwise from the top left: the corner point, the end of the
    // edge that comes to it, and the start angles of the outward and the inward arc.
    struct TCorner {
        double x, y;        // the corner
        double inX, inY;    // the edge's end, R before the corner
        double outX, outY;  // R after the corner on the next edge
        double outward, inward;
    };
    const TCorner corners[4] = {
        {x0, y0 + h, x0, y0 + h - r, x0 + r, y0 + h, pi, -pi / 2},
        {x0 + w, y0 + h, x0 + w - r, y0 + h, x0 + w, y0 + h - r, pi / 2, pi},
        {x0 + w, y0, x0 + w, y0 + r, x0 + w - r, y0, 0, pi / 2},
        {x0, y0, x0 + r, y0, x0, y0 + r, -pi / 2, 0},
    };
    const size_t first = records.size();
    AppendOutlinePoint(records, 11, x0, y0 + r);
    for (const TCorner& c : corners) {
        AppendOutlinePoint(records, 10, c.inX, c.inY);
        switch (kind) {
            case kCornerRoundOutward: AppendOutlineArc(records, r, r, c.outward, -pi / 2); break;
            case kCornerRoundInward: AppendOutlineArc(records, r, r, c.inward, pi / 2); break;
            case kCornerNotch:
                AppendOutlinePoint(records, 10, c.inX + c.outX - c.x, c.inY + c.outY - c.y);
                AppendOutlinePoint(records, 10, c.outX, c.outY);
                break;
            default: AppendOutlinePoint(records, 10, c.outX, c.outY); break;
        }
    }
    CloseOutline(records, first);
    TurnOutline(records, first, s.X, s.Y, static_cast<float>(s.Angle * kDegree));
}

void AppendEllipseBySize(std::vector<TVectorRecord>& records, const TCornerShapeSettings& s) {
    float x0 = 0, y0 = 0;
    ShapeBoxCorner(s.Reference, s.X, s.Y, s.Width, s.Height, x0, y0);
    const double rx = s.Width / 2.0, ry = s.Height / 2.0;
    const size_t first = records.size();
    AppendOutlinePoint(records, 11, x0 + rx + rx, y0 + ry);
    AppendOutlineArc(records, rx, ry, 0, 2 * std::numbers::pi);
    CloseOutline(records, first);
    TurnOutline(records, first, s.X, s.Y, static_cast<float>(s.Angle * kDegree));
}

void AppendRhombus(std::vector<TVectorRecord>& records, const TCornerShapeSettings& s) {
    float x0 = 0, y0 = 0;
    ShapeBoxCorner(s.Reference, s.X, s.Y, s.Width, s.Height, x0, y0);
    const double w = s.Width, h = s.Height;
    const size_t first = records.size();
    AppendOutlinePoint(records, 11, x0, y0 + h / 2);
    AppendOutlinePoint(records, 10, x0 + w / 2, y0 + h);
    AppendOutlinePoint(records, 10, x0 + w, y0 + h / 2);
    AppendOutlinePoint(records, 10, x0 + w / 2, y0);
    AppendOutlinePoint(records, 10, x0, y0 + h / 2);
    TurnOutline(records, first, s.X, s.Y, static_cast<float>(s.Angle * kDegree));
}

// ---- The dialogs --------------------------------------------------------------------------------

void EditCornerRectangle(int16_t kind, std::vector<TVectorRecord>& records) {
    records.clear();
    if (kind < kCornerRoundOutward || kind > kCornerNotch) return;
    RunShapeDialog(kRectangleDialogs[kind - 1], kind, records);
}

void EditEllipseOrRhombus(int16_t kind, std::vector<TVectorRecord>& records) {
    records.clear();
    if (kind != kShapeEllipse && kind != kShapeRhombus) return;
    RunShapeDialog(kind == kShapeEllipse ? kEllipseDialog : kRhombusDialog, kind, records);
}

}  // namespace zevo
