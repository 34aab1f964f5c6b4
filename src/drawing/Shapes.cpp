#include "drawing/Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "drawing/Arcs.h"
#include "drawing/ConstructionFrame.h"
#include "drawing/CornerRectangles.h"
#include "drawing/CurvePreview.h"
#include "drawing/Slots.h"
#include "platform/Dc.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/EntryFields.h"
#include "ui/PointInput.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int16_t kStatusFieldRow = 2;
constexpr uint16_t kPlateFlashColour = 13;
constexpr uint32_t kPlateFlashMs = 150;
constexpr uint8_t kRectangleRecord = 24;
constexpr float kShapeRecordZ = -1.0f;

using Outline = std::vector<TVectorRecord2D>;

void DrawOutline(const Outline& points, int rop, uint16_t colour) {
    if (points.empty()) return;
    HideSoftwareCursor();
    SetDrawMode(rop, colour);
    MoveToWorld(points[0].X, points[0].Y);
    for (size_t i = 1; i < points.size(); ++i) LineToWorld(points[i].X, points[i].Y);
}

// The outline as the previewed curve of the run (its point buffer: op 11, then op 10).
void SetPreview(const Outline& points) {
    TConstructionState& s = Construction;
    const size_t n = std::min(points.size(), s.PointBuffer.size());
    for (size_t i = 0; i < n; ++i)
        s.PointBuffer[i] = TVectorRecord2D{i == 0 ? op::ContourStart : op::Point, points[i].X, points[i].Y};
    s.PointCount = static_cast<uint16_t>(n);
}

// Runs the preview loop of the run's curves: the preview of the cursor first, then
// update(cursor) whenever it moves; returns on a button with the preview drawn.
template <typename Update>
void FollowCursor(int16_t prompt, Update&& update) {
    WaitMouseButtonsUp();
    update(TVectorRecord2D{op::Point, CursorWorldPos.X, CursorWorldPos.Y});
    RunCurvePreviewLoop(GetMessageText(prompt, -39), false, false, update);
}

// The outline as a new contour (op 11, then op 10), its end tested against its own start,
// drawn in the pen colour.
void WriteOutline(const Outline& points) {
    for (size_t i = 0; i < points.size(); ++i) {
        TVectorRecord2D p{op::Point, points[i].X, points[i].Y};
        if (i == 0)
            WriteContourStart(p);
        else
            WriteConstructionPoint(p);
    }
    DrawOutline(points, platform::R2_COPYPEN, Construction.PenColour);
}

// The records of a shape dialog, in order, each contour's end tested against its own
// start, drawn as the view draws them.
void WriteShapeRecords(const std::vector<TVectorRecord>& records) {
    HideSoftwareCursor();
    SetDrawMode(platform::R2_COPYPEN, Construction.PenColour);
    for (const TVectorRecord& r : records) {
        TVectorRecord2D p{r.Op, r.X, r.Y};
        if (r.Op == op::ContourStart)
            WriteContourStart(p);
        else
            WriteConstructionPoint(p);
        DrawVectorRecord(TVectorRecord{p.Op, p.X, p.Y, 0.0f});
    }
    FlushPolygon();
}

// The typed numbers (expected: the count a left click asks for; 0 asks nothing).
uint8_t TypedNumbers(TypedPoints& numbers, uint8_t expected) {
    uint8_t count = 0;
    ParseTypedPoints(Construction.TypedText, numbers, Construction.Buttons == kMouseLeft ? expected : 0, count);
    return count;
}

// Step 1 of polygons and stars: the centre (typed or clicked), which becomes LastPoint.
// False when the run ends there.
bool InputShapeCentre(TVectorRecord2D& centre) {
    InputConstructionPoint(GetMessageText(kMsgShapeCentre, -39), centre);
    if (Construction.Buttons != kMouseLeft) return false;
    Construction.LastPoint = centre;
    return true;
}

// Step 2: the corner count and the start angle, edited on the status line until they are
// valid; false on Esc (or the right button). The field starts empty: what was typed
// before gave the centre.
bool InputCornerCount(int& corners, float& angle) {
    WaitMouseButtonsUp();
    ShowStatusText(GetMessageText(kMsgCornerCount, -39));
    std::string text;
    for (;;) {
        uint8_t exitCode = 0;
        EditFieldAt(StatusFieldColumn, kStatusFieldRow, StatusFieldWidth, 0, text, kColourWhite, kColourBlack,
                    exitCode);
        if (exitCode == kExitCancel) return false;
        if (ParseCornerCount(text, corners, angle)) return true;
    }
}

void ShowRadius(float r) { ShowStatusHint("R=" + FormatNumber(0, 3, r)); }

float Distance(const TVectorRecord2D& a, const TVectorRecord2D& b) {
    return static_cast<float>(std::hypot(double(a.X) - b.X, double(a.Y) - b.Y));
}

// One typed number replaces the value.
void TakeTypedValue(float& value) {
    TypedPoints numbers{};
    if (TypedNumbers(numbers, 1) == 1) value = numbers[0].X;
}

// A radius about the centre: the preview that preview(r) puts into the point buffer
// follows the cursor's distance (readout "R="); one typed number replaces it.
template <typename Preview>
float InputRadius(int16_t prompt, const TVectorRecord2D& centre, Preview preview) {
    float r = 0.0f;
    FollowCursor(prompt, [&](const TVectorRecord2D& p) {
        r = Distance(p, centre);
        ShowRadius(r);
        preview(r);
    });
    TakeTypedValue(r);
    return r;
}

// After the last input of a shape the XOR preview goes (drawing it over in the plate
// colour would wipe the drawing under it too); on the left button the outline is written.
void FinishOutline(const Outline& outline) {
    XorDrawPointBuffer(Construction.PointCount);
    if (Construction.Buttons == kMouseLeft) WriteOutline(outline);
}

// Corner 1 at a, corner 2 at b (not ordered).
TWorldRect Rect(const TVectorRecord2D& a, const TVectorRecord2D& b) { return TWorldRect{0, a.X, a.Y, 0, b.X, b.Y}; }

// Corner 1, (x2, y1), corner 2, (x1, y2), corner 1.
Outline RectangleOutline(const TWorldRect& r) {
    return {{op::Point, r.X1, r.Y1}, {op::Point, r.X2, r.Y1}, {op::Point, r.X2, r.Y2}, {op::Point, r.X1, r.Y2},
            {op::Point, r.X1, r.Y1}};
}

void DrawRect(const TWorldRect& r, int rop, uint16_t colour) {
    HideSoftwareCursor();
    SetDrawMode(rop, colour);
    DrawWorldRect(r);
}

}  // namespace

// ---- Pure geometry -----------------------------------------------------------------------------

bool ParseCornerCount(const std::string& text, int& corners, float& angle) {
    TypedPoints numbers{};
    uint8_t count = 0;
    ParseTypedPoints(text, numbers, 0, count);
    if (count < 1 || count > 2) return false;
    const float n = numbers[0].X;
    const float a = count == 2 ? numbers[0].Y : 0.0f;
    // The count is checked before it is rounded: 2.6 is refused, 3.4 gives 3.
    if (!(n >= kPolygonMinCorners && n <= kPolygonMaxCorners) || !(std::fabs(a) < 360.0f)) return false;
    corners = static_cast<int>(std::nearbyint(n));
    angle = a;
    return true;
}

std::vector<TVectorRecord2D> RegularPolygonPoints(uint8_t kind, float cx, float cy, int corners, float angleDegrees,
                                                  float radius) {
    Outline points;
    if (corners < 1) return points;
    const double step = 2 * kPi / corners;
    double start = angleDegrees * kPi / 180;
    if (kind == 2 || kind == 4) start += (step - kPi) / 2;
    // Kinds 3 and 4 are given by the radius of the inscribed circle.
    const double r = kind >= 3 ? radius / std::cos(step / 2) : radius;
    for (int k = 0; k < corners; ++k) {
        const double t = start + k * step;
        points.push_back(TVectorRecord2D{op::Point, static_cast<float>(cx + r * std::cos(t)),
                                         static_cast<float>(cy + r * std::sin(t))});
    }
    points.push_back(points[0]);
    return points;
}

std::vector<TVectorRecord2D> StarPoints(float cx, float cy, int corners, float angleDegrees, float radius1,
                                        float radius2) {
    Outline points;
    if (corners < 1) return points;
    const double half = kPi / corners;
    const double start = angleDegrees * kPi / 180;
    for (int k = 0; k < 2 * corners; ++k) {
        const double t = start + k * half;
        const double r = k % 2 == 0 ? radius2 : radius1;
        points.push_back(TVectorRecord2D{op::Point, static_cast<float>(cx + r * std::cos(t)),
                                         static_cast<float>(cy + r * std::sin(t))});
    }
    points.push_back(points[0]);
    return points;
}

// ---- Polygons and stars ------------------------------------------------------------------------

void DrawRegularPolygon(uint8_t kind) {
    TVectorRecord2D c;
    int n = 0;
    float angle = 0.0f;
    if (!InputShapeCentre(c) || !InputCornerCount(n, angle)) return;
    const float r = InputRadius(kind <= 2 ? kMsgOuterRadius : kMsgInnerRadius, c, [&](float radius) {
        SetPreview(RegularPolygonPoints(kind, c.X, c.Y, n, angle, radius));
    });
    FinishOutline(RegularPolygonPoints(kind, c.X, c.Y, n, angle, r));
}

void DrawStar() {
    TConstructionState& s = Construction;
    TVectorRecord2D c;
    int n = 0;
    float angle = 0.0f;
    if (!InputShapeCentre(c) || !InputCornerCount(n, angle)) return;
    // The first radius, shown as a circle about the centre.
    const float r1 = InputRadius(kMsgInnerRadius, c, [&](float radius) {
        s.PointBuffer[0] = TVectorRecord2D{op::ContourStart, c.X + radius, c.Y};
        GenerateCurvePoints(false, radius * s.PreviewDensity, static_cast<float>(2 * kPi), 0.0f, radius, radius);
    });
    if (s.Buttons != kMouseLeft) {
        XorDrawPointBuffer(s.PointCount);
        return;
    }
    // The circle stays while the second radius is given, shown as the star.
    const Outline circle(s.PointBuffer.begin(), s.PointBuffer.begin() + s.PointCount);
    const float r2 = InputRadius(kMsgOuterRadius, c, [&](float radius) {
        SetPreview(StarPoints(c.X, c.Y, n, angle, r1, radius));
    });
    DrawOutline(circle, platform::R2_XORPEN, XorColour);
    FinishOutline(StarPoints(c.X, c.Y, n, angle, r1, r2));
}

// ---- Rectangles ----------------------------------------------------------------------------------

void ConstructRectangle(uint8_t kind, bool records) {
    TConstructionState& s = Construction;
    TVectorRecord2D first;
    InputConstructionPoint(GetMessageText(kMsgShapeCentre, -39), first);
    if (s.Buttons != kMouseLeft) return;
    const bool centred = kind <= 1;
    if (centred) s.LastPoint = first;
    // The corners for a cursor at p: about the centre, or from the first corner.
    auto cornersFor = [&](const TVectorRecord2D& p) {
        if (centred) return Rect(p, TVectorRecord2D{op::Point, 2 * first.X - p.X, 2 * first.Y - p.Y});
        return Rect(first, p);
    };
    FollowCursor(kind == 0 || kind == 3 ? kMsgSecondCorner : kMsgRectangleSize, [&](const TVectorRecord2D& p) {
        const TWorldRect rect = cornersFor(p);
        const float dx = centred ? rect.X1 - rect.X2 : p.X - first.X;
        const float dy = centred ? rect.Y1 - rect.Y2 : p.Y - first.Y;
        ShowStatusHint("dx=" + FormatNumber(0, 3, dx) + " dy=" + FormatNumber(0, 3, dy));
        SetPreview(RectangleOutline(rect));
    });
    XorDrawPointBuffer(s.PointCount);
    if (s.Buttons != kMouseLeft) return;
    TWorldRect rect{};
    TypedPoints numbers{};
    if (TypedNumbers(numbers, 2) == 2) {
        const float a = numbers[0].X, b = numbers[0].Y;
        switch (kind) {
            case 0: rect = cornersFor(TVectorRecord2D{op::Point, a, b}); break;
            case 1:
                rect = Rect(TVectorRecord2D{op::Point, first.X - a / 2, first.Y - b / 2},
                            TVectorRecord2D{op::Point, first.X + a / 2, first.Y + b / 2});
                break;
            case 2: rect = Rect(first, TVectorRecord2D{op::Point, first.X + a, first.Y + b}); break;
            default: rect = Rect(first, TVectorRecord2D{op::Point, a, b}); break;
        }
    } else {
        TVectorRecord2D p;
        TakeConstructionPoint(p);
        rect = cornersFor(p);
    }
    if (!records) {
        WriteOutline(RectangleOutline(rect));
        return;
    }
    AppendConstructionRecord(
        TVectorRecord{op::ContourStart, std::fmin(rect.X1, rect.X2), std::fmin(rect.Y1, rect.Y2), kShapeRecordZ});
    AppendConstructionRecord(
        TVectorRecord{kRectangleRecord, std::fabs(rect.X2 - rect.X1), std::fabs(rect.Y2 - rect.Y1), kShapeRecordZ});
    DrawOutline(RectangleOutline(rect), platform::R2_COPYPEN, s.PenColour);
}

// ---- The shape menu and the generated shapes --------------------------------------------------

void RunShapeMenu() {
    struct Item {
        int16_t text;
        const char* picture;
    };
    static constexpr Item kItems[] = {
        {491, "ViEckUmkr"},      {492, "ViGruUmkr"},    {493, "ViEckInkr"},     {494, "ViGruInkr"},
        {495, "Stern"},          {103, "RECHTEMD"},     {2747, "_REckRAussen"}, {2748, "_REckRInnen"},
        {2749, "_RECKSCHRAEGE"}, {2793, "_RECKINNENECK"}, {2794, "_RERaute"},   {1279, "_REEllipse"},
    };
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgShapeMenuTitle, -39);
    for (int i = 0; i < static_cast<int>(std::size(kItems)); ++i) {
        menu.Items[i] = GetMessageText(kItems[i].text, -39);
        menu.ItemPictures[i] = kItems[i].picture;
    }
    RunChoiceMenu(menu);
    WaitMouseButtonsUp();
    const int16_t choice = menu.Choice;
    if (choice >= 1 && choice <= 4) {
        DrawRegularPolygon(static_cast<uint8_t>(choice));
    } else if (choice == 5) {
        DrawStar();
    } else if (choice == 6) {
        WriteRectangleSpiralMd();
    } else if (choice >= 7 && choice <= 12) {
        WriteGeneratedShape(static_cast<uint8_t>(choice - 6));
    }
}

void WriteGeneratedShape(uint8_t kind) {
    std::vector<TVectorRecord> records;
    if (kind >= 1 && kind <= 4) {
        EditCornerRectangle(kind, records);
    } else if (kind == 5) {
        EditEllipseOrRhombus(kShapeRhombus, records);
    } else if (kind == 6) {
        EditEllipseOrRhombus(kShapeEllipse, records);
    }
    WriteShapeRecords(records);
}

void WriteSlotShape() {
    std::vector<TVectorRecord> records;
    ChooseSlotKind(records);
    WriteShapeRecords(records);
}

void WriteRectangleSpiralMd() {
    const TWorldRect& p = PlateRect;
    const TVectorRecord outline[5] = {{op::ContourStart, p.X1, p.Y1, 0.0f},
                                      {op::Point, p.X2, p.Y1, 0.0f},
                                      {op::Point, p.X2, p.Y2, 0.0f},
                                      {op::Point, p.X1, p.Y2, 0.0f},
                                      {op::Point, p.X1, p.Y1, 0.0f}};
    if (Construction.File.IsOpen() && Construction.FileName == CurrentLayerFileName()) {
        // The shape menu's run holds the layer open and has taken the undo snapshot: the
        // outline goes through the run's own writer, never through a second handle.
        for (const TVectorRecord& r : outline) AppendConstructionRecord(r);
    } else {
        TakeUndoSnapshot(1);
        TFileVar layer;
        AssignFileChecked(layer, CurrentLayerFileName());
        ResetFileChecked(layer, sizeof(TVectorRecord), 2);
        if (layer.IsOpen()) {
            SeekFile(layer, FileSizeOf(layer));
            uint16_t written = 0;
            BlockWriteChecked(layer, outline, 5, written);
            CloseFileChecked(layer);
        }
    }
    DrawRect(PlateRect, platform::R2_COPYPEN, kPlateFlashColour);
    SleepMs(kPlateFlashMs);
    DrawRect(PlateRect, platform::R2_COPYPEN, CurrentLayerPen());
    SleepMs(kPlateFlashMs);
    WaitMouseButtonsUp();
}

// ---- The family entry ---------------------------------------------------------------------------

void RunShapeConstruction(uint16_t code) {
    // Rectangle kinds of 118 ... 121 and 230 ... 233.
    static constexpr uint8_t kRectangleKinds[] = {3, 0, 1, 2};
    if (code >= 109 && code <= 112) {
        DrawRegularPolygon(static_cast<uint8_t>(code - 108));
    } else if (code >= 118 && code <= 121) {
        ConstructRectangle(kRectangleKinds[code - 118], false);
    } else if (code >= 230 && code <= 233) {
        ConstructRectangle(kRectangleKinds[code - 230], true);
    } else if (code == 122) {
        DrawStar();
    } else if (code == 132) {
        RunShapeMenu();
    } else if (code == 136) {
        WriteSlotShape();
    }
}

}  // namespace zevo
