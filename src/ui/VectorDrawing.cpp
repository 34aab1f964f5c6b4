#include "ui/VectorDrawing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cfenv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The fast file drawing may transform records four at a time with AVX2, or eight at a
// time with AVX-512, chosen at run time.
#define ZEVO_WIDE_TRANSFORM 1
#endif

#include "core/ArcPoints.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/CurveFlattening.h"
#include "core/ErrorNumbers.h"
#include "core/GeneralSettings.h"
#include "core/HelperThreads.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "platform/SolidLines.h"
#include "platform/SystemInfo.h"
#include "ui/Markers.h"
#include "ui/Palettes.h"
#include "ui/RedrawModes.h"
#include "ui/Waits.h"

namespace zevo {

uint8_t LastDrawOp = 11;
TVectorRecord* PolygonBuffer = nullptr;
int16_t PolygonCount = 0;
uint8_t PolygonFilling = 0;
int32_t VectorTransformKernel = 0;
int32_t VectorDrawThreads = 0;
int32_t VectorDrawSharedWrites = 0;
std::atomic<void (*)()> VectorDrawPartTaken{nullptr};

namespace {

// Room of the collection; PolygonBuffer points here while a collection exists.
TVectorRecord PolygonStorage[kPolygonRoom];
// Device points of MarkFilledContour.
platform::Point MarkPoints[kPolygonRoom];
// The points of a drawn ellipse in a file.
TVectorRecord EllipsePoints[kArcPointCapacity];

constexpr uint8_t kKeyEscape = 27;
// The cancel question of a file drawing.
constexpr int16_t kMsgExitDrawing = 5501;
// Device coordinates handed to the platform stay within this range, so that a record
// far off the plate (or one that is not a number) cannot overflow the conversion.
constexpr double kDeviceCoordinateRange = 1.0e9;
// The outcode clipping settles in at most four steps; a few more allow for rounding.
constexpr int kMaxClipSteps = 8;

// The most points of one collection or polyline: the setting, within 2 ... 8000 (the
// room is 8001, and fewer than two points would never draw a line).
int PolygonLimit() { return std::clamp<int32_t>(FilledContourCapacity, 2, kPolygonRoom - 1); }

// An op-10 record whose Z rounds to -10000 or -10001 lifts the pen. Rounding moves a
// value by less than one in any rounding mode, so a Z outside -10002 ... -9999 (nearly
// every record) is answered without rounding it.
bool IsPenUp(const TVectorRecord& r) {
    const float z = r.Z;  // both limits are floats, so the test needs no conversion
    // The upper limit first: one test answers nearly every record.
    if (!(z <= -9999.0f)) [[likely]]
        return false;
    if (!(z >= -10002.0f)) return false;
    const double rounded = std::nearbyint(static_cast<double>(z));
    return rounded == -10000.0 || rounded == -10001.0;
}

// std::nearbyint for a value within the 32-bit range, as an integer. With SSE2 the
// conversion instruction rounds by the same control register as nearbyint (fesetround
// sets it), so the result is the same in every rounding mode, without a library call
// per coordinate.
int32_t RoundInMode(double v) {
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(v));
#else
    return static_cast<int32_t>(std::nearbyint(v));
#endif
}

// A device coordinate: the value within the range, rounded in the current mode. The
// conversions below follow this rule; DeviceMapping with SSE2 computes it two lanes at a time.
int32_t DeviceValue(double v) {
    if (!(v >= -kDeviceCoordinateRange)) return static_cast<int32_t>(-kDeviceCoordinateRange);
    if (v > kDeviceCoordinateRange) return static_cast<int32_t>(kDeviceCoordinateRange);
    return RoundInMode(v);
}

// The device point of a record relative to the top left corner of GraphicArea, each
// coordinate as DeviceValue gives it: x = (X - minX) scaleX and y = h - (Y - minY) scaleY.
// With SSE2 both at once: the same double operations per lane (y as h + (-1) t, which
// is h - t exactly), the range limits by max and min (a value that is not a number
// takes the lower limit, as in DeviceValue) and the conversion in the rounding mode.
class DeviceMapping {
public:
    DeviceMapping(double minX, double minY, double scaleX, double scaleY, double h)
        : minX_(minX), minY_(minY), scaleX_(scaleX), scaleY_(scaleY), h_(h) {
#if defined(__SSE2__)
        min_ = _mm_set_pd(minY_, minX_);
        scale_ = _mm_set_pd(scaleY_, scaleX_);
        sign_ = _mm_set_pd(-1.0, 1.0);
        offset_ = _mm_set_pd(h_, 0.0);
        low_ = _mm_set1_pd(-kDeviceCoordinateRange);
        high_ = _mm_set1_pd(kDeviceCoordinateRange);
#endif
    }

#if defined(__SSE2__)
    // The point's x and y in the two low 32-bit lanes, the others 0.
    __m128i Lanes(const TVectorRecord& r) const {
        const auto* xy = reinterpret_cast<const unsigned char*>(&r) + offsetof(TVectorRecord, X);
        const __m128d world = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(xy))));
        __m128d v = _mm_mul_pd(_mm_sub_pd(world, min_), scale_);
        v = _mm_add_pd(_mm_mul_pd(v, sign_), offset_);
        v = _mm_min_pd(_mm_max_pd(v, low_), high_);
        return _mm_cvtpd_epi32(v);
    }
#endif

    double MinX() const { return minX_; }
    double MinY() const { return minY_; }
    double ScaleX() const { return scaleX_; }
    double ScaleY() const { return scaleY_; }
    double Height() const { return h_; }

    platform::Point operator()(const TVectorRecord& r) const {
#if defined(__SSE2__)
        platform::Point p;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&p), Lanes(r));
        return p;
#else
        return platform::Point{DeviceValue((static_cast<double>(r.X) - minX_) * scaleX_),
                               DeviceValue(h_ - (static_cast<double>(r.Y) - minY_) * scaleY_)};
#endif
    }

private:
    double minX_, minY_, scaleX_, scaleY_, h_;
#if defined(__SSE2__)
    __m128d min_, scale_, sign_, offset_, low_, high_;
#endif
};

// The view window, its scales and the graphics area's corner, read once for a run of
// lines (nothing a line draws changes them), so that the clipped file drawing keeps them
// in registers instead of reading them again after every call that may draw.
struct ViewWindow {
    double minX, minY, maxX, maxY, scaleX, scaleY;
    int left, bottom;  // GraphicArea.X1 and Y2

    static ViewWindow Current() {
        return ViewWindow{ViewMinX,   ViewMinY,   ViewMaxX,       ViewMaxY,
                          ViewScaleX, ViewScaleY, GraphicArea.X1, GraphicArea.Y2};
    }

    int Outcode(double x, double y) const {
        int c = 0;
        if (x < minX)
            c = 1;
        else if (x > maxX)
            c = 2;
        if (y < minY)
            c |= 4;
        else if (y > maxY)
            c |= 8;
        return c;
    }

    // The screen point of a world point: x = X1 + DeviceValue((x - minX) scaleX) and
    // y = Y2 - DeviceValue((y - minY) scaleY), one coordinate at a time: the clipping
    // often leaves the two stored one by one just before, and a load of both at once
    // would wait for the stores.
    platform::Point Screen(double x, double y) const {
        return platform::Point{left + DeviceValue((x - minX) * scaleX), bottom - DeviceValue((y - minY) * scaleY)};
    }
};

// ---- Clipping against the view window ------------------------------------------------

// A line P1-P2 in world coordinates.
struct WorldLine {
    double x1, y1, x2, y2;
};

// The clip of a line that leaves the view window on a side its other end does not lie
// beyond: the outcode steps of ClipToView; false when nothing of it is visible.
[[gnu::noinline]] bool ClipCrossingLine(const ViewWindow& view, WorldLine& line, int c1, int c2) {
    double &x1 = line.x1, &y1 = line.y1, &x2 = line.x2, &y2 = line.y2;
    for (int step = 0; (c1 | c2) != 0; ++step) {
        if ((c1 & c2) != 0 || step == kMaxClipSteps) return false;
        const bool first = c1 != 0;
        const int c = first ? c1 : c2;
        double x = 0, y = 0;
        if (c & 1) {
            x = view.minX;
            y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
        } else if (c & 2) {
            x = view.maxX;
            y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
        } else if (c & 4) {
            y = view.minY;
            x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
        } else {
            y = view.maxY;
            x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
        }
        if (first) {
            x1 = x;
            y1 = y;
            c1 = view.Outcode(x1, y1);
        } else {
            x2 = x;
            y2 = y;
            c2 = view.Outcode(x2, y2);
        }
    }
    return true;
}

// Clips the line P1-P2 to the view window (points on the border are inside); false
// when nothing of it is visible. A start outside the window sets penUp. The clipped
// file drawing runs this for nearly every record: a line wholly inside or wholly beyond
// one side is settled here, inlined, and only a crossing line is cut.
[[gnu::always_inline]] inline bool ClipToView(const ViewWindow& view, double& x1, double& y1, double& x2, double& y2,
                                              uint8_t& penUp) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
        penUp = 1;
        return false;
    }
    const int c1 = view.Outcode(x1, y1);
    const int c2 = view.Outcode(x2, y2);
    if (c1 != 0) penUp = 1;
    if ((c1 | c2) == 0) return true;
    if ((c1 & c2) != 0) return false;
    // A copy, so that the ends stay in registers on the inlined paths above.
    WorldLine line{x1, y1, x2, y2};
    if (!ClipCrossingLine(view, line, c1, c2)) return false;
    x1 = line.x1;
    y1 = line.y1;
    x2 = line.x2;
    y2 = line.y2;
    return true;
}

// The line from the pen (penX, penY) to (x, y), handed to the device as MoveTo / LineTo
// calls in screen coordinates (see LineToWorld); the pen moves to (x, y). Always
// inlined: a call per record of the clipped file drawing costs as much as the clip test.
template <class Device>
[[gnu::always_inline]] inline void LineOn(Device& device, const ViewWindow& view, float& penX, float& penY,
                                          uint8_t& penUp, float x, float y) {
    double x1 = penX, y1 = penY;
    double x2 = x, y2 = y;
    penX = x;
    penY = y;
    if (ClipToView(view, x1, y1, x2, y2, penUp)) {
        if (penUp != 0) {
            const platform::Point start = view.Screen(x1, y1);
            device.MoveTo(start.x, start.y);
            penUp = 0;
        }
        const platform::Point end = view.Screen(x2, y2);
        device.LineTo(end.x, end.y);
    }
}

// The world pen's line to (x, y) on the device; LastDrawOp := 10.
template <class Device>
void LineToWorldOn(Device& device, float x, float y) {
    LineOn(device, ViewWindow::Current(), PenWorldX, PenWorldY, PenUpPending, x, y);
    LastDrawOp = 10;
}

// Every line straight to the device pen of DrawDC.
struct DirectDevice {
    void MoveTo(int x, int y) { MoveToPoint(x, y); }
    void LineTo(int x, int y) { LineToPoint(x, y); }
};

// Whether DrawDC's pen draws a polyline exactly as the same segments drawn one LineTo
// after another: a thin solid pen. (Each segment leaves out its end point and the next
// paints it, in the same order, whatever the raster operation; a wide pen joins its
// segments differently, and a pattern would restart where a run is split.)
bool PolylineDrawsLikeLineTo() {
    const platform::PenState pen = platform::GetPen(DrawDC);
    return DrawDC != nullptr && pen.style == platform::PS_SOLID && pen.width <= 1;
}

// A device for the clipped file drawing that collects the lines between two moves into
// one polyline, drawn with one platform call instead of one per segment, while the pen
// allows it (PolylineDrawsLikeLineTo; else the lines go straight to the device). Flush
// draws what is collected and leaves the device pen at its last point, as the LineTo
// calls would have; the caller flushes before anything else draws or changes the pen.
class PolylineRun {
public:
    PolylineRun(platform::Point* points, int room) : points_(points), room_(room) {}
    PolylineRun(const PolylineRun&) = delete;
    PolylineRun& operator=(const PolylineRun&) = delete;

    void MoveTo(int x, int y) {
        Flush();
        if (!PolylineDrawsLikeLineTo()) {
            MoveToPoint(x, y);
            return;
        }
        points_[0] = platform::Point{x, y};
        count_ = 1;
    }
    void LineTo(int x, int y) {
        if (count_ == 0) {
            if (!PolylineDrawsLikeLineTo()) {
                LineToPoint(x, y);
                return;
            }
            // The line goes on from wherever the device pen was left.
            platform::GetCurrentPosition(DrawDC, points_[0].x, points_[0].y);
            count_ = 1;
        }
        points_[count_++] = platform::Point{x, y};
        if (count_ == room_) {
            const platform::Point last = points_[count_ - 1];
            Flush();
            points_[0] = last;
            count_ = 1;
        }
    }
    void Flush() {
        if (count_ >= 2) DrawPolyline(count_, points_);
        if (count_ >= 1) MoveToPoint(points_[count_ - 1].x, points_[count_ - 1].y);
        count_ = 0;
    }

private:
    platform::Point* points_;
    int room_;
    int count_ = 0;
};

// ---- The dotted overlay of filled contours ----------------------------------------------

// Draws with the pen of the dotted overlay of filled contours, a dotted line in
// PlateColour; colour and a solid line style are put back.
template <class Draw>
void WithOverlayPen(Draw&& draw) {
    const uint16_t before = GetDrawColour();
    SetDrawColour(PlateColour);
    SetLineStyle(4, 0x3333, 1);
    draw();
    SetLineStyle(0, 0, 1);
    SetDrawColour(before);
}

// The points as the dotted overlay. The caller has set the drawing window to GraphicArea.
void DrawDottedOverlay(const platform::Point* points, int count) {
    WithOverlayPen([&] { DrawPolyline(count, points); });
}

void StartCollection() {
    PolygonBuffer = PolygonStorage;
    PolygonCount = 0;
}

void AppendToCollection(const TVectorRecord& r) {
    if (PolygonBuffer && PolygonCount < kPolygonRoom) PolygonBuffer[PolygonCount++] = r;
}

// ---- Whole files: shared steps -------------------------------------------------------------

// The blocks a whole file is drawn in: kBlockRecords records each (fewer at its end),
// read kReadBlocks blocks at a time, since each read is a system call that costs
// microseconds on a virtual machine. A read that fails is made again one block at a
// time from where it began, so that the blocks before the fault are drawn and the fault
// is reported as the reading of one block reports it.
class BlockSource {
public:
    static constexpr int32_t kReadBlocks = 4;
    static constexpr int32_t kRoom = kReadBlocks * kBlockRecords;

    // room holds readBlocks blocks; a source that is not together reads one block at a time.
    BlockSource(TFileVar& file, TVectorRecord* room, int32_t readBlocks = kReadBlocks, bool together = true)
        : file_(file), room_(room), roomRecords_(readBlocks * kBlockRecords), together_(together) {}
    BlockSource(const BlockSource&) = delete;
    BlockSource& operator=(const BlockSource&) = delete;

    // The next block; got is its number of records.
    const TVectorRecord* Next(int32_t& got) {
        if (next_ == held_) {
            next_ = held_ = 0;
            if (!together_) {
                BlockReadLong(file_, room_, kBlockRecords, got);
                return room_;
            }
            if (start_ < 0) {
                start_ = FilePos(file_);
                if (TakeIOResult() != 0) together_ = false;
            }
            uint32_t done = 0;
            if (together_) BlockRead(file_, room_, static_cast<uint32_t>(roomRecords_), done);
            if (together_ && TakeIOResult() != 0) {
                together_ = false;
                SeekFile(file_, start_);  // a fault here is reported by the read below
            }
            if (!together_) {
                BlockReadLong(file_, room_, kBlockRecords, got);
                return room_;
            }
            held_ = static_cast<int32_t>(std::min<uint32_t>(done, static_cast<uint32_t>(roomRecords_)));
            start_ += held_;
        }
        got = std::min<int32_t>(kBlockRecords, held_ - next_);
        const TVectorRecord* block = room_ + next_;
        next_ += got;
        return block;
    }

private:
    TFileVar& file_;
    TVectorRecord* room_;
    int32_t roomRecords_;
    bool together_;
    int64_t start_ = -1;  // the record the next read starts at, once known
    int32_t held_ = 0, next_ = 0;
};

// A pen record (op 128) or colour record (op 151) sets the file's current colour,
// unless its flag says to ignore it. Pens outside 0 ... 50 (-1 and 999 end an NC
// insertion) change nothing; a pen above MaxLayer counts as MaxLayer.
void ApplyColourRecord(const TVectorRecord& r, uint8_t flags, uint16_t& fileColour) {
    if (r.Op == op::PenChange) {
        const float pen = r.X;
        if ((flags & kDrawIgnorePens) != 0 || !(pen >= 0.0f && pen <= 50.0f)) return;
        const float limited = pen > MaxLayer ? static_cast<float>(MaxLayer) : pen;
        fileColour = GetPenColour(static_cast<int16_t>(std::nearbyint(limited)));
        SetDrawColour(fileColour);
    } else if (r.Op == op::ToolBall) {
        if ((flags & kDrawIgnoreColours) != 0) return;
        fileColour = GetColourRecordColour(r);
        SetDrawColour(fileColour);
    }
}

// After a block: a waiting key is taken; Esc signals and asks whether to stop (true for
// Yes). Any other key is dropped, an extended key with its scan code.
bool CancelledByEscape() {
    if (!KeyPressed()) return false;
    const uint8_t key = ReadKey();
    if (key == kKeyEscape) {
        SignalError();
        return AskExitDrawing();
    }
    if (key == 0 && KeyPressed()) ReadKey();
    return false;
}

// ---- Whole files: the clipped path ------------------------------------------------------------

// Whether the line from the world pen to (x, y) paints the pixel of the line-start mark
// at the pen (DrawMarker kind 11) itself: both ends lie inside the view, so clipping
// moves neither; the mark's pixel is the line's first pixel; and the line has a second
// pixel, so that its first one is drawn, away from the area's border. Every file is drawn in copy mode, so such a mark
// leaves no trace whether it is drawn before its line or not at all; the lines can then
// stay in one polyline.
bool LineCoversItsStartMark(float x, float y) {
    const float px = PenWorldX, py = PenWorldY;
    if (!(ViewMinX < px && px < ViewMaxX && ViewMinY < py && py < ViewMaxY)) return false;
    if (!(ViewMinX < x && x < ViewMaxX && ViewMinY < y && y < ViewMaxY)) return false;
    int16_t markX = 0, markY = 0;
    WorldToScreen(px, py, markX, markY);
    const ViewWindow view = ViewWindow::Current();
    const platform::Point start = view.Screen(px, py), end = view.Screen(x, y);
    if (markX != start.x || markY != start.y) return false;
    if (!(GraphicArea.X1 < start.x && start.x < GraphicArea.X2 && GraphicArea.Y1 < start.y && start.y < GraphicArea.Y2))
        return false;
    return end.x != start.x || end.y != start.y;
}

// Every line is clipped in world coordinates through the world pen. Plain lines (op 10
// without a mark) are collected into polylines of room points; every other record
// first draws what was collected. Returns true when the user cancelled.
bool DrawFileClipped(BlockSource& source, platform::Point* points, int room, uint16_t colour, uint8_t flags) {
    const int limit = PolygonLimit();
    uint16_t fileColour = colour;
    bool firstMove = true;
    bool cancelled = false;
    PolylineRun run(points, room);
    MoveToWorld(0.0f, 0.0f);
    int32_t got = 0;
    do {
        const TVectorRecord* const block = source.Next(got);
        for (int32_t i = 0; i < got; ++i) {
            const TVectorRecord& r = block[i];
            // The common case: a line that draws no mark (see LineToWorldMarked), or whose
            // line-start mark its own line paints over; without line-start marks, the
            // lines after it up to the next record of another kind, with the world pen and
            // the view held in locals for the run.
            if (r.Op == op::Point && !(LastDrawOp == 11 && r.X == PenWorldX && r.Y == PenWorldY) && !IsPenUp(r) &&
                ((flags & kDrawLineStartMarks) == 0 || LineCoversItsStartMark(r.X, r.Y))) {
                const ViewWindow view = ViewWindow::Current();
                const bool wholeRun = (flags & kDrawLineStartMarks) == 0;
                float penX = PenWorldX, penY = PenWorldY;
                uint8_t penUp = PenUpPending;
                for (;; ++i) {
                    const TVectorRecord& q = block[i];
                    LineOn(run, view, penX, penY, penUp, q.X, q.Y);
                    if (PolygonBuffer && PolygonCount < limit) AppendToCollection(q);
                    if (!wholeRun || i + 1 == got || block[i + 1].Op != op::Point || IsPenUp(block[i + 1])) break;
                }
                PenWorldX = penX;
                PenWorldY = penY;
                PenUpPending = penUp;
                LastDrawOp = 10;
                continue;
            }
            run.Flush();
            switch (r.Op) {
                case op::Point:
                    if (!IsPenUp(r)) {
                        if ((flags & kDrawLineStartMarks) != 0) DrawMarker(11, PenWorldX, PenWorldY);
                        LineToWorldMarked(r.X, r.Y);
                        if (PolygonBuffer && PolygonCount < limit) AppendToCollection(r);
                        break;
                    }
                    [[fallthrough]];
                case op::ContourStart:
                case op::RapidMove:
                    if ((flags & kDrawShowMoves) == 0) {
                        DrawVectorRecord(r);
                    } else if (firstMove) {
                        MoveToWorld(r.X, r.Y);
                    } else {
                        SetDrawColour(7);
                        LineToWorld(r.X, r.Y);
                        SetDrawColour(fileColour);
                        LastDrawOp = 11;
                    }
                    firstMove = false;
                    break;
                case op::Point3D:
                    if (LastDrawOp == 11 && r.X == PenWorldX && r.Y == PenWorldY) {
                        DrawMarker(PointMarkLevel > 1 ? 7 : 11, r.X, r.Y);
                        PenUpPending = 1;  // the marker has moved the device pen
                    }
                    LineToWorld(r.X, r.Y);
                    break;
                case op::PenChange:
                case op::ToolBall:
                    ApplyColourRecord(r, flags, fileColour);
                    break;
                case op::EllipseRadii: {
                    int16_t n = 0;
                    WholeEllipsePoints(r, PenWorldX, PenWorldY, 0.0f, EllipsePoints, n);
                    for (int k = 0; k < n; ++k) {
                        LineToWorldOn(run, EllipsePoints[k].X, EllipsePoints[k].Y);
                        if (PolygonBuffer && PolygonCount < limit) AppendToCollection(EllipsePoints[k]);
                    }
                    break;
                }
                default:
                    break;
            }
        }
        run.Flush();  // the view is complete before a question may show over it
        if (got == kBlockRecords && CancelledByEscape()) cancelled = true;
    } while (got == kBlockRecords && !cancelled);
    FlushPolygon();
    return cancelled;
}

// ---- Whole files: the fast path ----------------------------------------------------------------

// The points of a fast walk's polyline room: those below the limit, and the lanes the
// last step of four or eight at a time may write beyond them.
constexpr int kFastRoom = kPolygonRoom + 8;
// Margin in pixels around the drawing window within which a thin polyline may still paint.
constexpr int kThinLineReach = 2;
// The packed box of a polyline's points (16-bit lanes, values beyond saturated) decides
// for drawing areas smaller than this in both directions; larger ones measure exactly.
constexpr int kPackedBoxArea = 32000;

// The polyline being built on the fast path: device points relative to the top left
// corner of GraphicArea, and the box of all of them but the last, kept as each point
// comes (so that the last point, which a polyline does not paint, is known apart).
// With SSE2 the box is kept in 16-bit lanes; a value beyond that range saturates,
// which leaves it beyond the drawing window, as it is.
//
// While repeats may be dropped (a thin pen: a segment of no length paints nothing and
// moves no pattern on), a point equal to the one before it is not kept, so that the
// writing walks each pixel of a finely drawn curve once. The polyline still counts
// every record it took, for its limit and for whether it has a line at all; one whose
// points were all equal is handed on as its point twice, which draws what the repeats
// drew (nothing but the calls' own effects).
class FastPolyline {
public:
    // width: the records transformed at a time where plain lines follow (1, 4 or 8).
    FastPolyline(platform::Point* points, const DeviceMapping& device, int width)
        : points_(points), device_(device), width_(width) {}

    // The points kept, and the records taken since the polyline (re)started.
    int Count() const { return count_; }
    int Records() const { return records_; }
    const platform::Point* Points() const { return points_; }

    void SetDropRepeats(bool drop) { keepAll_ = drop ? 0 : 1; }

    void Append(const TVectorRecord& r) { AppendRun(&r, 0, 1, INT_MAX, [] {}); }

    // Appends the points of block[from] on while they are plain lines (op 10, pen down),
    // calling full() whenever the polyline reaches limit records; gives the index after
    // the last one taken. block[from] is taken whatever it is. The polyline's state stays
    // in registers for the run; with AVX-512 the records go eight at a time where eight
    // plain lines follow, with AVX2 four at a time, and the last lines of a run together.
    template <class Full>
    int32_t AppendRun(const TVectorRecord* block, int32_t from, int32_t got, int limit, Full&& full) {
        int32_t j = from;
        for (;;) {
#if defined(ZEVO_WIDE_TRANSFORM)
            // A lone line, such as a hatch stroke's, goes one at a time.
            const bool run = width_ > 1 && count_ > 0 && j + 1 < got && block[j + 1].Op == op::Point;
            int32_t taken = 0;
            if (run && width_ == 8 && j + 8 <= got && records_ + 8 < limit)
                taken = AppendPlainOctets(block + j, (got - j) / 8, limit);
            if (run && taken == 0 && j + 4 < got && records_ + 4 < limit)
                taken = AppendPlainQuads(block + j, (got - 1 - j) / 4, limit);
            if (taken > 0) {
                j += taken;
                if (j < got && block[j].Op == op::Point && !IsPenUp(block[j])) continue;
                return j;
            }
#endif
            j = AppendEach(block, j, got, limit, full);
            if (j >= got || block[j].Op != op::Point || IsPenUp(block[j])) return j;
        }
    }

    // The polyline restarts with the given record's point alone. (Append takes the
    // points after the first.)
    void StartAt(const TVectorRecord& r) {
#if defined(__SSE2__)
        const __m128i p = device_.Lanes(r);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(points_), p);
        last_ = p;
#else
        points_[0] = device_(r);
#endif
        count_ = 1;
        records_ = 1;
        ClearBox();
    }
    // The polyline restarts with its last point alone.
    void KeepLast() {
        points_[0] = points_[count_ - 1];
        count_ = 1;
        records_ = 1;
        ClearBox();
    }
    // A polyline of more than one record whose points were all equal: its point twice.
    void RepeatLoneKept() {
        points_[1] = points_[0];
        count_ = 2;
    }

    // The box of the points but the last (empty when there is one point) and that of all.
    void Boxes(platform::PixelBounds& allButLast, platform::PixelBounds& all) const {
#if defined(__SSE2__)
        allButLast = platform::PixelBounds{static_cast<int16_t>(_mm_extract_epi16(low_, 0)),
                                           static_cast<int16_t>(_mm_extract_epi16(low_, 1)),
                                           static_cast<int16_t>(_mm_extract_epi16(high_, 0)),
                                           static_cast<int16_t>(_mm_extract_epi16(high_, 1))};
        const __m128i last = _mm_packs_epi32(last_, last_);
        const int lastX = static_cast<int16_t>(_mm_extract_epi16(last, 0));
        const int lastY = static_cast<int16_t>(_mm_extract_epi16(last, 1));
#else
        allButLast = platform::PixelBounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int i = 0; i + 1 < count_; ++i) Widen(allButLast, points_[i].x, points_[i].y);
        const int lastX = points_[count_ - 1].x, lastY = points_[count_ - 1].y;
#endif
        all = allButLast;
        Widen(all, lastX, lastY);
    }

    static void Widen(platform::PixelBounds& box, int x, int y) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
    }

private:
    // One record at a time from block[j] on while they are plain lines, with AVX2 at most
    // four before the next four may go together; gives the index after the last one taken.
    template <class Full>
    int32_t AppendEach(const TVectorRecord* block, int32_t j, int32_t got, int limit, Full&& full) {
#if defined(__SSE2__)
        __m128i low = low_, high = high_, last = last_;
        platform::Point* points = points_;
        int count = count_, records = records_;
        const int keepAll = keepAll_;
        const DeviceMapping device = device_;  // a copy: the stores below cannot change it
        int budget = width_ > 1 ? 4 : INT_MAX;
        do {
            const __m128i p = device.Lanes(block[j]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(points + count), p);
            const int same = (_mm_movemask_epi8(_mm_cmpeq_epi32(p, last)) & 0xFF) == 0xFF ? 1 : 0;
            count += (same ^ 1) | keepAll;
            ++records;
            const __m128i lastPacked = _mm_packs_epi32(last, last);
            low = _mm_min_epi16(low, lastPacked);
            high = _mm_max_epi16(high, lastPacked);
            last = p;
            if (records >= limit) [[unlikely]] {
                low_ = low, high_ = high, last_ = last, count_ = count, records_ = records;
                full();
                low = low_, high = high_, last = last_, count = count_, records = records_;
            }
        } while (++j < got && --budget > 0 && block[j].Op == op::Point && !IsPenUp(block[j]));
        low_ = low, high_ = high, last_ = last, count_ = count, records_ = records;
#else
        do {
            const platform::Point p = device_(block[j]);
            const bool same = count_ > 0 && p.x == points_[count_ - 1].x && p.y == points_[count_ - 1].y;
            points_[count_] = p;
            if (!same || keepAll_ != 0) ++count_;
            ++records_;
            if (records_ >= limit) full();
        } while (++j < got && block[j].Op == op::Point && !IsPenUp(block[j]));
#endif
        return j;
    }

#if defined(ZEVO_WIDE_TRANSFORM)
    int32_t AppendPlainQuads(const TVectorRecord* block, int32_t quads, int limit);
    int32_t AppendPlainOctets(const TVectorRecord* block, int32_t octets, int limit);
#endif

#if defined(__SSE2__)
    // A last point no record gives: the device values lie within +-1e9.
    static __m128i NoPoint() { return _mm_set1_epi32(INT32_MIN); }
    void ClearBox() {
        low_ = _mm_set1_epi16(INT16_MAX);
        high_ = _mm_set1_epi16(INT16_MIN);
    }
#else
    void ClearBox() {}
#endif

    platform::Point* points_;
    const DeviceMapping& device_;
    [[maybe_unused]] int width_;
    int count_ = 0;
    int keepAll_ = 1;
#if defined(__SSE2__)
    __m128i low_ = _mm_set1_epi16(INT16_MAX), high_ = _mm_set1_epi16(INT16_MIN);
    __m128i last_ = NoPoint();  // the last point in lanes 0 and 1
#endif
    // Apart from count_: the two are stored one by one, and a load of both at once
    // right after would wait for the stores to reach the cache.
    int records_ = 0;
};

#if defined(ZEVO_WIDE_TRANSFORM)
// For four points held as their x values and then their y values: the lanes that put
// the kept ones (bit i of `keep` set for point i) in order as points, and how many
// they are.
struct CompactRows {
    alignas(32) int32_t lanes[16][8];
    int32_t kept[16];
};

constexpr CompactRows MakeCompactRows() {
    CompactRows rows{};
    for (int keep = 0; keep < 16; ++keep) {
        int n = 0;
        for (int i = 0; i < 4; ++i) {
            if ((keep >> i & 1) == 0) continue;
            rows.lanes[keep][2 * n] = i;
            rows.lanes[keep][2 * n + 1] = 4 + i;
            ++n;
        }
        rows.kept[keep] = n;
    }
    return rows;
}

constexpr CompactRows kCompactRows = MakeCompactRows();

// The least and the greatest of four 32-bit lanes, in every lane.
[[gnu::target("avx2")]] inline __m128i LeastLane(__m128i v) {
    v = _mm_min_epi32(v, _mm_shuffle_epi32(v, 0x4E));
    return _mm_min_epi32(v, _mm_shuffle_epi32(v, 0xB1));
}
[[gnu::target("avx2")]] inline __m128i GreatestLane(__m128i v) {
    v = _mm_max_epi32(v, _mm_shuffle_epi32(v, 0x4E));
    return _mm_max_epi32(v, _mm_shuffle_epi32(v, 0xB1));
}

// For a last quad of which only the first `taken` records (1 ... 3) are taken: the lanes
// that repeat the last point taken in the lanes after it (fill), and those that put the
// first lane there instead (head), for the x values (lanes 0 ... 3) and the y values
// (lanes 4 ... 7) alike.
struct PartialRows {
    alignas(32) int32_t fill[4][8];
    alignas(32) int32_t head[4][8];
};

constexpr PartialRows MakePartialRows() {
    PartialRows rows{};
    for (int taken = 1; taken < 4; ++taken) {
        for (int i = 0; i < 4; ++i) {
            const int fill = i < taken ? i : taken - 1, head = i < taken ? i : 0;
            rows.fill[taken][i] = fill;
            rows.fill[taken][4 + i] = 4 + fill;
            rows.head[taken][i] = head;
            rows.head[taken][4 + i] = 4 + head;
        }
    }
    return rows;
}

constexpr PartialRows kPartialRows = MakePartialRows();

// The constants of the four-at-a-time transform (see AppendPlainQuads).
struct QuadTransform {
    __m256d minX, minY, scaleX, scaleY, height, lowest, highest;
    __m128 liftLimit;
    __m128i opMask, pointOp;
};

// Which of the four records from r are plain lines (op 10 with a Z above -9999, which
// no lifted pen has), as bit i for record i; x and y get their X and Y values. Reads
// the first bytes of the record after the four.
[[gnu::target("avx2"), gnu::always_inline]] inline int PlainRecords(const unsigned char* r, const QuadTransform& t,
                                                                    __m128& x, __m128& y) {
    // From each record X, Y, Z and the op of the record after it.
    const unsigned char* xyz = r + offsetof(TVectorRecord, X);
    __m128 a0 = _mm_loadu_ps(reinterpret_cast<const float*>(xyz));
    __m128 a1 = _mm_loadu_ps(reinterpret_cast<const float*>(xyz + sizeof(TVectorRecord)));
    __m128 a2 = _mm_loadu_ps(reinterpret_cast<const float*>(xyz + 2 * sizeof(TVectorRecord)));
    __m128 a3 = _mm_loadu_ps(reinterpret_cast<const float*>(xyz + 3 * sizeof(TVectorRecord)));
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    x = a0;
    y = a1;
    const int plainZ = _mm_movemask_ps(_mm_cmp_ps(a2, t.liftLimit, _CMP_NLE_UQ));
    const int nextOp = _mm_movemask_ps(
        _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(a3), t.opMask), t.pointOp)));
    const int firstOp = r[offsetof(TVectorRecord, Op)] == op::Point ? 1 : 0;
    return plainZ & ((nextOp << 1) | firstOp) & 0xF;
}

// The device points of four records: x values in the low half, y values in the high one.
// DeviceMapping::Lanes computes x as t 1 + 0 and y as h + (-1) t, so that one operation
// serves both lanes; here they are t and h - t, which are the same values (adding 0 only
// turns -0 into 0, and both convert to 0).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i QuadPoints(__m128 worldX, __m128 worldY,
                                                                      const QuadTransform& t) {
    __m256d x = _mm256_mul_pd(_mm256_sub_pd(_mm256_cvtps_pd(worldX), t.minX), t.scaleX);
    x = _mm256_min_pd(_mm256_max_pd(x, t.lowest), t.highest);
    __m256d y = _mm256_mul_pd(_mm256_sub_pd(_mm256_cvtps_pd(worldY), t.minY), t.scaleY);
    y = _mm256_sub_pd(t.height, y);
    y = _mm256_min_pd(_mm256_max_pd(y, t.lowest), t.highest);
    return _mm256_set_m128i(_mm256_cvtpd_epi32(y), _mm256_cvtpd_epi32(x));
}

// Takes the records four at a time while all four are plain lines and the polyline
// stays below its limit, at most quads times, and then the plain lines that begin the
// next four (below the limit too); block[4 quads] must exist (its first bytes are read).
// Each device value comes from the same double operations as DeviceMapping::Lanes,
// four lanes at a time (all x, then all y), converted in the rounding mode; gives the
// records taken.
[[gnu::target("avx2")]] int32_t FastPolyline::AppendPlainQuads(const TVectorRecord* block, int32_t quads,
                                                                int limit) {
    const DeviceMapping& d = device_;
    const QuadTransform t{_mm256_set1_pd(d.MinX()),
                          _mm256_set1_pd(d.MinY()),
                          _mm256_set1_pd(d.ScaleX()),
                          _mm256_set1_pd(d.ScaleY()),
                          _mm256_set1_pd(d.Height()),
                          _mm256_set1_pd(-kDeviceCoordinateRange),
                          _mm256_set1_pd(kDeviceCoordinateRange),
                          _mm_set1_ps(-9999.0f),
                          _mm_set1_epi32(0xFF),
                          _mm_set1_epi32(op::Point)};
    const int keepAll = keepAll_ != 0 ? 0xF : 0;

    // The last point in the last lane of each half (x, then y).
    __m256i last = _mm256_set_m128i(_mm_shuffle_epi32(last_, 0x55), _mm_shuffle_epi32(last_, 0x00));
    __m256i low = _mm256_set1_epi32(INT32_MAX), high = _mm256_set1_epi32(INT32_MIN);
    platform::Point* const points = points_;
    int count = count_, records = records_;
    const auto* bytes = reinterpret_cast<const unsigned char*>(block);
    int32_t taken = 0;
    for (int32_t q = 0; q < quads; ++q) {
        const unsigned char* r = bytes + static_cast<ptrdiff_t>(q) * 4 * sizeof(TVectorRecord);
        __m128 worldX, worldY;
        const int plain = PlainRecords(r, t, worldX, worldY);
        const int room = limit - 1 - records;  // records that may come below the limit
        if (plain == 0xF && room >= 4) [[likely]] {
            const __m256i xy = QuadPoints(worldX, worldY, t);
            // Each point's predecessor: the box takes all but the last point, as one at a time.
            const __m256i before = _mm256_alignr_epi8(xy, last, 12);
            low = _mm256_min_epi32(low, before);
            high = _mm256_max_epi32(high, before);
            last = xy;
            const int equal = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(xy, before)));
            const int keep = (~(equal & (equal >> 4)) | keepAll) & 0xF;
            const __m256i row = _mm256_load_si256(reinterpret_cast<const __m256i*>(kCompactRows.lanes[keep]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(points + count), _mm256_permutevar8x32_epi32(xy, row));
            count += kCompactRows.kept[keep];
            records += 4;
            taken += 4;
            continue;
        }
        // The plain lines that begin these four, as four lanes of which those after the
        // last one taken repeat it (they neither differ from it nor widen the box).
        const int n = std::min(std::countr_one(static_cast<unsigned>(plain)), room);
        if (n > 0) {
            const __m256i fill = _mm256_load_si256(reinterpret_cast<const __m256i*>(kPartialRows.fill[n]));
            const __m256i head = _mm256_load_si256(reinterpret_cast<const __m256i*>(kPartialRows.head[n]));
            const __m256i xy = _mm256_permutevar8x32_epi32(QuadPoints(worldX, worldY, t), fill);
            const __m256i before = _mm256_alignr_epi8(xy, last, 12);
            const __m256i boxed = _mm256_permutevar8x32_epi32(before, head);
            low = _mm256_min_epi32(low, boxed);
            high = _mm256_max_epi32(high, boxed);
            last = xy;
            const int equal = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(xy, before)));
            const int keep = (~(equal & (equal >> 4)) | keepAll) & ((1 << n) - 1);
            const __m256i row = _mm256_load_si256(reinterpret_cast<const __m256i*>(kCompactRows.lanes[keep]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(points + count), _mm256_permutevar8x32_epi32(xy, row));
            count += kCompactRows.kept[keep];
            records += n;
            taken += n;
        }
        break;
    }
    if (taken == 0) return 0;
    // Back to the state of one at a time: the box in saturated 16-bit lanes.
    const __m128i lowXY = _mm_unpacklo_epi32(LeastLane(_mm256_castsi256_si128(low)),
                                             LeastLane(_mm256_extracti128_si256(low, 1)));
    const __m128i highXY = _mm_unpacklo_epi32(GreatestLane(_mm256_castsi256_si128(high)),
                                              GreatestLane(_mm256_extracti128_si256(high, 1)));
    low_ = _mm_min_epi16(low_, _mm_packs_epi32(lowXY, lowXY));
    high_ = _mm_max_epi16(high_, _mm_packs_epi32(highXY, highXY));
    last_ = _mm_srli_si128(
        _mm_unpackhi_epi32(_mm256_castsi256_si128(last), _mm256_extracti128_si256(last, 1)), 8);
    count_ = count;
    records_ = records;
    return taken;
}

// Eight records at a time with AVX-512 (and VBMI for the byte permutes): the bytes of
// the eight records read in two loads, their X and Y values gathered as pairs, their Z
// values and ops apart.
constexpr int kOctetBytes = 8 * static_cast<int>(sizeof(TVectorRecord));
static_assert(kOctetBytes > 64 && kOctetBytes <= 128, "eight records fill two 64-byte loads");

// The byte lanes that gather the eight records' X and Y values (as points: X then Y) and
// their Z values (lanes 0 ... 7) with their ops (the low bytes of lanes 8 ... 15) from
// the 128 bytes of two loads.
struct OctetRows {
    alignas(64) uint8_t xy[64];
    alignas(64) uint8_t zOp[64];
};

constexpr OctetRows MakeOctetRows() {
    OctetRows rows{};
    constexpr int size = sizeof(TVectorRecord);
    for (int k = 0; k < 64; ++k) {
        const int lane = k / 4, byte = k % 4, record = lane / 2;
        rows.xy[k] = static_cast<uint8_t>(record * size + byte +
                                          (lane % 2 == 0 ? offsetof(TVectorRecord, X) : offsetof(TVectorRecord, Y)));
        rows.zOp[k] = static_cast<uint8_t>(k < 32 ? (k / 4) * size + offsetof(TVectorRecord, Z) + byte
                                                  : ((k - 32) / 4) * size + offsetof(TVectorRecord, Op));
    }
    return rows;
}

constexpr OctetRows kOctetRows = MakeOctetRows();
// The bytes of zOp that are kept: the Z values and the low byte of each op lane.
constexpr uint64_t kOctetZOpBytes = 0x11111111FFFFFFFFull;

#define ZEVO_OCTET_TARGET gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vbmi,popcnt")
// GCC 12's AVX-512 intrinsics start many results from a deliberately undefined value,
// which its uninitialised-value checks take for a fault once they are inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// The device points of eight records, as points (x and y) in 64-bit lanes: the same
// double operations as DeviceMapping::Lanes, two lanes a point.
struct OctetTransform {
    __m512d min, scale, sign, offset, lowest, highest;
};

[[ZEVO_OCTET_TARGET, gnu::always_inline]] inline __m256i OctetHalf(__m512d world, const OctetTransform& t) {
    __m512d v = _mm512_mul_pd(_mm512_sub_pd(world, t.min), t.scale);
    v = _mm512_add_pd(_mm512_mul_pd(v, t.sign), t.offset);
    v = _mm512_min_pd(_mm512_max_pd(v, t.lowest), t.highest);
    return _mm512_cvtpd_epi32(v);
}

[[ZEVO_OCTET_TARGET, gnu::always_inline]] inline __m512i OctetPoints(__m512 worldXY, const OctetTransform& t) {
    const __m512d low = _mm512_cvtps_pd(_mm512_castps512_ps256(worldXY));
    const __m512d high = _mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(worldXY), 1)));
    return _mm512_inserti64x4(_mm512_castsi256_si512(OctetHalf(low, t)), OctetHalf(high, t), 1);
}

// Takes the records eight at a time while all eight are plain lines and the polyline
// stays below its limit, at most octets times, and then the plain lines that begin the
// next eight (below the limit too); reads no record beyond them. The points that repeat
// the one before are left out as one at a time leaves them; gives the records taken.
[[ZEVO_OCTET_TARGET]] int32_t FastPolyline::AppendPlainOctets(const TVectorRecord* block, int32_t octets,
                                                               int limit) {
    const DeviceMapping& d = device_;
    const OctetTransform t{_mm512_broadcast_f64x2(_mm_set_pd(d.MinY(), d.MinX())),
                           _mm512_broadcast_f64x2(_mm_set_pd(d.ScaleY(), d.ScaleX())),
                           _mm512_broadcast_f64x2(_mm_set_pd(-1.0, 1.0)),
                           _mm512_broadcast_f64x2(_mm_set_pd(d.Height(), 0.0)),
                           _mm512_set1_pd(-kDeviceCoordinateRange),
                           _mm512_set1_pd(kDeviceCoordinateRange)};
    const __m512i xyRows = _mm512_load_si512(kOctetRows.xy), zOpRows = _mm512_load_si512(kOctetRows.zOp);
    const __m512 liftLimit = _mm512_set1_ps(-9999.0f);
    const __m512i pointOp = _mm512_set1_epi32(op::Point);
    constexpr __mmask64 tailBytes = (uint64_t{1} << (kOctetBytes - 64)) - 1;
    const unsigned keepAll = keepAll_ != 0 ? 0xFF : 0;

    // The last point in every lane (the next points' predecessor comes from lane 7).
    __m512i last = _mm512_broadcastq_epi64(last_);
    __m512i low = _mm512_set1_epi32(INT32_MAX), high = _mm512_set1_epi32(INT32_MIN);
    platform::Point* const points = points_;
    int count = count_, records = records_;
    const auto* bytes = reinterpret_cast<const unsigned char*>(block);
    int32_t taken = 0;
    int lastLane = 7;
    for (int32_t q = 0; q < octets; ++q) {
        const unsigned char* r = bytes + static_cast<ptrdiff_t>(q) * kOctetBytes;
        const __m512i front = _mm512_loadu_si512(r);
        const __m512i back = _mm512_maskz_loadu_epi8(tailBytes, r + 64);
        const __m512 worldXY = _mm512_castsi512_ps(_mm512_permutex2var_epi8(front, xyRows, back));
        const __m512i zOp = _mm512_maskz_permutex2var_epi8(kOctetZOpBytes, front, zOpRows, back);
        // Plain lines: op 10 with a Z above -9999, which no lifted pen has.
        const unsigned plain = _mm512_mask_cmp_ps_mask(0x00FF, _mm512_castsi512_ps(zOp), liftLimit, _CMP_NLE_UQ) &
                               (_mm512_mask_cmpeq_epi32_mask(0xFF00, zOp, pointOp) >> 8);
        const int room = limit - 1 - records;  // records that may come below the limit
        // All eight, or the plain lines that begin them: the lanes after those are left
        // out, and for the box they repeat the first one's predecessor, which is in it
        // already.
        const bool all = plain == 0xFF && room >= 8;
        const int n = all ? 8 : std::min(std::countr_one(plain), room);
        if (n <= 0) break;
        const auto lanes = static_cast<__mmask8>((1u << n) - 1);
        const __m512i xy = OctetPoints(worldXY, t);
        const __m512i before = _mm512_alignr_epi64(xy, last, 7);  // each point's predecessor
        const __m512i first = _mm512_broadcastq_epi64(_mm512_castsi512_si128(before));
        const __m512i boxed = all ? before : _mm512_mask_mov_epi64(first, lanes, before);
        low = _mm512_min_epi32(low, boxed);
        high = _mm512_max_epi32(high, boxed);
        last = xy;
        const unsigned keep = (~static_cast<unsigned>(_mm512_cmpeq_epi64_mask(xy, before)) | keepAll) & lanes;
        // All eight lanes are stored (the room has them), whatever n: the polyline's last
        // points are read soon after, which a masked store would hold back.
        _mm512_storeu_si512(points + count, _mm512_maskz_compress_epi64(static_cast<__mmask8>(keep), xy));
        count += std::popcount(keep);
        records += n;
        taken += n;
        if (all) [[likely]]
            continue;
        lastLane = n - 1;
        break;
    }
    if (taken == 0) return 0;
    // Back to the state of one at a time: the box in saturated 16-bit lanes.
    const __m256i low4 = _mm256_min_epi32(_mm512_castsi512_si256(low), _mm512_extracti64x4_epi64(low, 1));
    const __m256i high4 = _mm256_max_epi32(_mm512_castsi512_si256(high), _mm512_extracti64x4_epi64(high, 1));
    __m128i lowXY = _mm_min_epi32(_mm256_castsi256_si128(low4), _mm256_extracti128_si256(low4, 1));
    __m128i highXY = _mm_max_epi32(_mm256_castsi256_si128(high4), _mm256_extracti128_si256(high4, 1));
    lowXY = _mm_min_epi32(lowXY, _mm_shuffle_epi32(lowXY, 0x4E));
    highXY = _mm_max_epi32(highXY, _mm_shuffle_epi32(highXY, 0x4E));
    low_ = _mm_min_epi16(low_, _mm_packs_epi32(lowXY, lowXY));
    high_ = _mm_max_epi16(high_, _mm_packs_epi32(highXY, highXY));
    last_ = _mm_move_epi64(_mm512_castsi512_si128(_mm512_permutexvar_epi64(_mm512_set1_epi64(lastLane), last)));
    count_ = count;
    records_ = records;
    return taken;
}
#pragma GCC diagnostic pop
#undef ZEVO_OCTET_TARGET
#endif

uint64_t PointBits(const platform::Point& p) {
    uint64_t bits;
    static_assert(sizeof p == sizeof bits);
    std::memcpy(&bits, &p, sizeof bits);
    return bits;
}

// The points a polyline of at least two points paints (platform::PaintedPoints), given
// the box of its points but the last, which becomes the box of those it paints: the
// same box unless a run of points equal to the last one ends the polyline.
[[gnu::always_inline]] inline int PaintedOf(const platform::Point* points, int count, platform::PixelBounds& box) {
    const platform::Point last = points[count - 1];
    // Both coordinates in one test: one of them alone is often equal.
    if (PointBits(points[count - 2]) != PointBits(last)) return count - 1;
    const int painted = platform::PaintedPoints(points, count);
    box = platform::kNoPixels;
    for (int i = 0; i < painted; ++i) FastPolyline::Widen(box, points[i].x, points[i].y);
    return painted;
}

// Polylines written into the screen image on several threads at once. The drawing thread
// gives them in the file's order (AddSolid, AddPatterned) and has them written (Write)
// before anything else draws: the drawing window's rows are cut into bands, and each
// thread that takes a band writes every polyline given, in order, into the rows of that
// band only (platform::RowBand), so the pixels are those of one thread writing them
// all. While the drawing thread writes, the drawing's helpers take bands too (TakeBand).
class BandedWrites {
public:
    // The bands for threads, a few for each, so that a thread held up holds up less; the
    // helpers are told of new bands by announce.
    void Start(int threads, void (*announce)()) {
        threads_ = threads;
        announce_ = announce;
        jobCount_ = 0;
        patterns_.clear();
        area_ = platform::SolidLineTarget{};
        rows_ = 0;
        bands_ = 1;
        written_ = platform::kNoPixels;
    }

    // The image and drawing window of the polylines given next; those given before are
    // written first when it changes.
    void Area(const platform::SolidLineTarget& area) {
        if (area.bits == area_.bits && area.stride == area_.stride && area.origin == area_.origin &&
            area.left == area_.left && area.top == area_.top && area.right == area_.right &&
            area.bottom == area_.bottom)
            return;
        Write();
        area_ = area;
        rows_ = area.bottom - area.top;
        bands_ = std::clamp(threads_ * kBandsPerThread, 1, std::max(rows_, 1));
        lists_.resize(static_cast<size_t>(bands_));
        bandOfRow_.resize(static_cast<size_t>(std::max(rows_, 1)));
        for (int band = 0; band < bands_; ++band)
            for (int row = BandTop(band); row < BandTop(band + 1); ++row)
                bandOfRow_[static_cast<size_t>(row - area_.top)] = static_cast<uint16_t>(band);
    }

    // A solid polyline of the area (WriteSolidPolyline's points, painted count and box),
    // its points in rows top ... bottom.
    void AddSolid(const platform::Point* points, int painted, uint32_t value, const platform::PixelBounds& box,
                  int top, int bottom) {
        Add(Job{points, painted, kSolid, value, top, bottom, box});
    }
    // A solid polyline that the drawing window clips.
    void AddClipped(const platform::Point* points, int count, uint32_t value, int top, int bottom) {
        Add(Job{points, count, kClipped, value, top, bottom, platform::kNoPixels});
    }
    // A patterned polyline of the area in a pen AddPattern gave.
    void AddPatterned(const platform::Point* points, int count, int pattern, int top, int bottom) {
        Add(Job{points, count, pattern, 0, top, bottom, platform::kNoPixels});
    }
    int AddPattern(const platform::PatternedLineTarget& pen) {
        patterns_.push_back(pen);
        return static_cast<int>(patterns_.size()) - 1;
    }

    // Writes the polylines given so far, this thread taking bands with the helpers.
    void Write() {
        if (jobCount_ == 0) return;
#if defined(__SSE2__)
        _mm_sfence();  // the streamed stores reach memory before the bands are given out
#endif
        const uint32_t bands = static_cast<uint32_t>(bands_);
        boxes_.assign(bands, platform::kNoPixels);
        done_.store(0, std::memory_order_relaxed);
        state_.store(uint64_t{bands} << 32, std::memory_order_release);
        if (announce_ != nullptr) announce_();
        while (TakeBand()) {
        }
        while (done_.load(std::memory_order_acquire) != bands) SpinPause();
        state_.store(0, std::memory_order_relaxed);
        for (const platform::PixelBounds& box : boxes_) platform::Widen(written_, box);
        jobCount_ = 0;
        for (std::vector<uint32_t>& list : lists_) list.clear();
    }

    // Writes the next band not yet taken; false when there is none. The band and the
    // count of bands are taken in one step: a value left from the last writing can only
    // take a band of the present one.
    bool TakeBand() {
        uint64_t state = state_.load(std::memory_order_acquire);
        for (;;) {
            const uint32_t band = static_cast<uint32_t>(state), bands = static_cast<uint32_t>(state >> 32);
            if (band >= bands) return false;
            if (state_.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
                WriteBand(band);
                done_.fetch_add(1, std::memory_order_release);
                return true;
            }
        }
    }

    // The box of the pixels written since the last call.
    platform::PixelBounds TakeWritten() { return std::exchange(written_, platform::kNoPixels); }

private:
    static constexpr int kBandsPerThread = 2;

    static constexpr int32_t kSolid = -1, kClipped = -2;
    struct alignas(16) Job {
        const platform::Point* points;
        int32_t count;    // solid: the points painted; otherwise all of them
        int32_t pattern;  // the pen of a patterned polyline, or kSolid or kClipped
        uint32_t value;   // a solid polyline's pixel
        int32_t top, bottom;
        platform::PixelBounds box;  // a solid polyline's painted points
    };

    int BandTop(int band) const { return area_.top + static_cast<int>(int64_t{rows_} * band / bands_); }
    int BandOf(int row) const {
        return bandOfRow_[static_cast<size_t>(std::clamp(row - area_.top, 0, std::max(rows_, 1) - 1))];
    }

    // The polyline is stored past the caches: the other threads read the lines of the list
    // the last time, and a store into a line they hold would first wait for them to give
    // it up. Each band lists the polylines whose rows meet it.
    void Add(const Job& job) {
        const auto index = static_cast<uint32_t>(jobCount_);
        if (jobCount_ == jobs_.size()) jobs_.resize(jobs_.size() * 2 + 1024);
#if defined(__SSE2__)
        static_assert(sizeof(Job) % 16 == 0 && alignof(Job) == 16);
        auto* to = reinterpret_cast<__m128i*>(&jobs_[jobCount_]);
        const auto* from = reinterpret_cast<const __m128i*>(&job);
        for (size_t part = 0; part < sizeof(Job) / 16; ++part)
            _mm_stream_si128(to + part, _mm_loadu_si128(from + part));
#else
        jobs_[jobCount_] = job;
#endif
        ++jobCount_;
        const int last = BandOf(job.bottom);
        for (int band = BandOf(job.top); band <= last; ++band) lists_[static_cast<size_t>(band)].push_back(index);
    }

    void WriteBand(uint32_t band) {
        const int top = BandTop(static_cast<int>(band)), bottom = BandTop(static_cast<int>(band) + 1);
        uint32_t spare = 0;
        auto rowStart = [this](int row) {
            return reinterpret_cast<uintptr_t>(area_.bits + (area_.origin + static_cast<ptrdiff_t>(row) * area_.stride +
                                                             area_.left));
        };
        const platform::RowBand rows{rowStart(top), rowStart(bottom), &spare};
        platform::PixelBounds written = platform::kNoPixels;
        const std::vector<uint32_t>& list = lists_[band];
        // The points were written on other processors: they are asked for a few
        // polylines ahead.
        constexpr size_t kAhead = 8, kJobsAhead = 32;
        for (size_t i = 0; i < list.size(); ++i) {
            if (i + kAhead < list.size()) {
                const auto* ahead = reinterpret_cast<const char*>(jobs_[list[i + kAhead]].points);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
                if (i + kJobsAhead < list.size()) {
                    const auto* job = reinterpret_cast<const char*>(&jobs_[list[i + kJobsAhead]]);
                    __builtin_prefetch(job);
                    __builtin_prefetch(job + sizeof(Job) - 1);
                }
            }
            const Job& job = jobs_[list[i]];
            const bool within = job.top >= top && job.bottom < bottom;
            platform::PixelBounds box = job.box;
            if (job.pattern == kClipped) {
                platform::SolidLineTarget pen = area_;
                pen.value = job.value;
                platform::WriteClippedSolidPolyline(pen, job.points, job.count, top, bottom, box);
            } else if (job.pattern >= 0) {
                const platform::PatternedLineTarget& pen = patterns_[static_cast<size_t>(job.pattern)];
                if (within)
                    platform::WritePatternedPolyline(pen, job.points, job.count, box);
                else
                    platform::WritePatternedPolyline(pen, job.points, job.count, box, rows);
            } else if (within) {
                platform::WriteSolidPolyline(area_.bits, area_.stride, area_.origin, job.value, job.points, job.count,
                                             box);
            } else {
                platform::WriteSolidPolyline(area_.bits, area_.stride, area_.origin, job.value, job.points, job.count,
                                             box, rows);
            }
            platform::Widen(written, box);
        }
        boxes_[band] = written;
    }

    int threads_ = 1;
    void (*announce_)() = nullptr;
    platform::SolidLineTarget area_;
    int rows_ = 0, bands_ = 1;
    std::vector<Job> jobs_;
    size_t jobCount_ = 0;
    std::vector<platform::PatternedLineTarget> patterns_;
    std::vector<platform::PixelBounds> boxes_;
    std::vector<std::vector<uint32_t>> lists_;  // each band's polylines
    std::vector<uint16_t> bandOfRow_;           // from the area's top row on
    platform::PixelBounds written_ = platform::kNoPixels;
    std::atomic<uint64_t> state_{0};  // the count of bands above, the next band below
    std::atomic<uint32_t> done_{0};
};

// Rows for platform::WriteSolidPolyline that write no pixel but list where each one goes,
// as its place from the image's first pixel, for another thread to write (the pixels of
// a polyline are the same wherever they are walked).
struct ListedPixels {
    const uint32_t* base;
    mutable uint32_t* next;
    mutable uint32_t spare = 0;
    uint32_t* At(uint32_t* p) const {
        *next++ = static_cast<uint32_t>(p - base);
        return &spare;
    }
};

// The drawing side of the fast path, in the order of the file: polylines clipped only
// by the drawing window, with the dotted overlay of a filled contour; the marks and the
// colour changes. A thin pen's polyline whose box lies wholly outside the window is not
// handed to the device (it would paint nothing). While the pen is thin and solid in copy
// mode, a polyline wholly inside the window is written straight into the image rows
// (platform/SolidLines.h, the pixels Polyline writes), and the box of what was written
// is added to the drawn area before the window is put back. The drawing window is set
// before the first polyline drawn and put back (as ResetClipWindow leaves it after every
// polyline) before anything else draws.
class FastDrawer {
public:
    FastDrawer(uint16_t colour, uint8_t flags)
        : fileColour_(colour),
          flags_(flags),
          thinPen_(PolylineDrawsLikeLineTo()),
          areaWidth_(GraphicArea.X2 - GraphicArea.X1),
          areaHeight_(GraphicArea.Y2 - GraphicArea.Y1),
          packedBox_(PackedBoxes(areaWidth_, areaHeight_)),
          thinLines_(PenIsThin()) {}

    void Polyline(const FastPolyline& line, uint8_t filling) {
        platform::PixelBounds painted{}, all{};
        PolylineBoxes(line, packedBox_, painted, all);
        Draw(line.Points(), line.Count(), kPaintedUnknown, painted, all, filling);
    }

    static constexpr int kPaintedUnknown = -1;

    // Polylines written straight into the image go to the bands from now on, to be
    // written on several threads; the points must stay until they are (WriteBanded).
    void SetBands(BandedWrites* bands) { bands_ = bands; }

    // A polyline of count points, with the box of all of them and, when the boxes are
    // packed, that of the points but the last (PolylineBoxes) or, when the painted
    // points are known (PaintedOf), their count and box.
    // Pixels listed for the image (ListedPixels, the painted box widened as their writing
    // widens it) are written as listed.
    [[gnu::always_inline]] void Draw(const platform::Point* points, int count, int paintedCount,
                                     const platform::PixelBounds& painted, const platform::PixelBounds& all,
                                     uint8_t filling, const uint32_t* listed = nullptr, int listedCount = 0) {
        clipOwed_ = true;
        if (thinPen_ && Outside(all, areaWidth_, areaHeight_)) return;
        if (!clipSet_) {
            SetClipToGraphicArea();
            clipSet_ = true;
            TakeTarget();
        }
        const bool inside = direct_ && packedBox_ && Inside(all, target_);
        if (inside && listed != nullptr && listedImage_) {
            WriteListed(listed, listedCount, painted);
        } else if (inside) {
            WriteInside(points, count, paintedCount, painted, all);
        } else if (direct_ && bands_ != nullptr) {
            bands_->AddClipped(points, count, target_.value, all.top, all.bottom);
        } else {
            WriteBanded();
            DrawPolyline(count, points);
        }
        if (filling == 1 && fileColour_ != PlateColour) {
            if (inside && count >= 2 && OverlayPen() >= 0) {
                WriteOverlay(points, count, all);
            } else {
                WriteBanded();
                DrawDottedOverlay(points, count);
                TakeTarget();
                thinLines_ = PenIsThin();
            }
        }
    }

    // Writes the polylines handed to the bands, before anything else draws.
    void WriteBanded() {
        if (bands_ != nullptr) bands_->Write();
    }

    // Whether a box lies in the image's drawing window.
    static bool Inside(const platform::PixelBounds& all, const platform::LineImage& image) {
        return all.left >= image.left && all.right < image.right && all.top >= image.top && all.bottom < image.bottom;
    }

    // The image and drawing window polylines are written into straight, while they are.
    bool WritesInto(platform::LineImage& image) const {
        if (!direct_) return false;
        image = target_;
        return true;
    }
    // Pixels listed for the image (FastRecorder::ListPixelsFor) are written as listed while
    // it is the one written into.
    void ListedFor(const platform::LineImage* image) {
        listed_ = image;
        listedImage_ = IsListed();
    }

    // Whether a thin pen's polyline in the box paints nothing in an area of the size.
    static bool Outside(const platform::PixelBounds& all, int width, int height) {
        return all.right < -kThinLineReach || all.left > width + kThinLineReach || all.bottom < -kThinLineReach ||
               all.top > height + kThinLineReach;
    }

    // The boxes of a polyline: packed (FastPolyline::Boxes), or else that of all its
    // points measured one by one, with no box of the painted ones.
    static void PolylineBoxes(const FastPolyline& line, bool packed, platform::PixelBounds& painted,
                              platform::PixelBounds& all) {
        if (packed) {
            line.Boxes(painted, all);
            return;
        }
        const platform::Point* points = line.Points();
        all = platform::PixelBounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int i = 0; i < line.Count(); ++i) FastPolyline::Widen(all, points[i].x, points[i].y);
    }

    // Whether the area is small enough for packed boxes.
    static bool PackedBoxes(int width, int height) { return width < kPackedBoxArea && height < kPackedBoxArea; }

    void Marker(int16_t kind, float x, float y) {
        WriteBanded();
        SettleClip();
        DrawMarker(kind, x, y);
    }

    void Colour(const TVectorRecord& r) {
        SettleClip();
        ApplyColourRecord(r, flags_, fileColour_);
        thinPen_ = PolylineDrawsLikeLineTo();
        thinLines_ = PenIsThin();
        overlay_ = kOverlayUnknown;
    }

    // Whether the pen is thin (any style): a segment of no length then paints nothing.
    bool ThinLines() const { return thinLines_; }

    // Before anything else draws: the pixels written counted as drawn, the drawing
    // window as the polylines before left it.
    void SettleClip() {
        if (bands_ != nullptr) platform::Widen(written_, bands_->TakeWritten());
        if (written_.left <= written_.right) {
            platform::AddWrittenPixels(DrawDC, written_);
            written_ = platform::kNoPixels;
        }
        if (!clipOwed_) return;
        ResetClipWindow();
        clipOwed_ = false;
        clipSet_ = false;
        direct_ = false;
    }

private:
    // The image to write into, when the pen allows it and the window lies within the
    // 16-bit range of the packed boxes.
    void TakeTarget() {
        direct_ = platform::GetSolidLineTarget(DrawDC, target_) && target_.left > INT16_MIN &&
                  target_.top > INT16_MIN && target_.right < INT16_MAX && target_.bottom < INT16_MAX;
        if (direct_ && bands_ != nullptr) bands_->Area(target_);
        listedImage_ = IsListed();
    }
    bool IsListed() const {
        return direct_ && listed_ != nullptr && *listed_ == static_cast<const platform::LineImage&>(target_);
    }

    // Writes a polyline's listed pixels, with the box of them all.
    void WriteListed(const uint32_t* listed, int count, const platform::PixelBounds& box) {
        uint32_t* const bits = target_.bits;
        const uint32_t value = target_.value;
        for (int i = 0; i < count; ++i) bits[listed[i]] = value;
        platform::Widen(written_, box);
    }

    // The pen of the dotted overlay, taken from the context once after each colour change:
    // the bands' number for it (0 without bands); -1 when it cannot be written straight
    // into the image.
    int OverlayPen() {
        if (overlay_ == kOverlayUnknown) {
            bool taken = false;
            WithOverlayPen([&] { taken = platform::GetPatternedLineTarget(DrawDC, overlayPen_); });
            TakeTarget();
            thinLines_ = PenIsThin();
            overlay_ = !taken ? -1 : bands_ != nullptr ? bands_->AddPattern(overlayPen_) : 0;
        }
        return overlay_;
    }

    // The dotted overlay of a polyline wholly inside the drawing window, in the pen taken.
    void WriteOverlay(const platform::Point* points, int count, const platform::PixelBounds& all) {
        if (bands_ != nullptr) {
            bands_->AddPatterned(points, count, overlay_, all.top, all.bottom);
            return;
        }
        platform::PixelBounds box = platform::kNoPixels;
        platform::WritePatternedPolyline(overlayPen_, points, count, box);
        platform::Widen(written_, box);
    }

    // A polyline every point of which lies in the drawing window.
    void WriteInside(const platform::Point* points, int count, int painted, platform::PixelBounds box,
                     const platform::PixelBounds& all) {
        if (painted == kPaintedUnknown) painted = PaintedOf(points, count, box);
        if (painted == 0) return;  // every segment has no length
        if (bands_ != nullptr) {
            bands_->AddSolid(points, painted, target_.value, box, all.top, all.bottom);
            return;
        }
        platform::WriteSolidPolyline(target_.bits, target_.stride, target_.origin, target_.value, points, painted,
                                     box);
        platform::Widen(written_, box);
    }

    static bool PenIsThin() { return DrawDC != nullptr && platform::GetPen(DrawDC).width <= 1; }

    uint16_t fileColour_;
    uint8_t flags_;
    bool thinPen_;
    int areaWidth_, areaHeight_;
    bool packedBox_;
    bool thinLines_;
    bool clipSet_ = false;   // the drawing window is set to GraphicArea
    bool clipOwed_ = false;  // a polyline came since the window was last put back
    bool direct_ = false;    // target_ may be written
    platform::SolidLineTarget target_;
    platform::PixelBounds written_ = platform::kNoPixels;
    BandedWrites* bands_ = nullptr;
    const platform::LineImage* listed_ = nullptr;
    bool listedImage_ = false;  // polylines listed for listed_ may be written as listed
    static constexpr int kOverlayUnknown = -2;
    int overlay_ = kOverlayUnknown;  // OverlayPen's
    platform::PatternedLineTarget overlayPen_;
};

// How many records go at a time where plain lines follow: eight where the processor has
// the AVX-512 the step needs, else four where it has AVX2, unless VectorTransformKernel
// asks for one at a time (1) or four (2).
int TransformWidth() {
#if defined(ZEVO_WIDE_TRANSFORM)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vbmi") &&
                               __builtin_cpu_supports("popcnt");
    if (!avx2 || VectorTransformKernel == 1) return 1;
    return avx512 && VectorTransformKernel != 2 ? 8 : 4;
#else
    return 1;
#endif
}

// The walk of the fast path through the records, in the order of the file: device
// points relative to the top left corner of GraphicArea, collected into polylines that
// go to the sink with the marks and colour changes between them. The sink is the
// drawer itself (FastDrawer) or a recorder whose events are drawn later in the same
// order (FastRecorder). The walk keeps its own pen, last operation and filling; the
// file drawing leaves them in the program's state when it ends.
template <class Sink>
class FastWalker {
public:
    // room holds kFastRoom points, ellipse kArcPointCapacity records.
    FastWalker(Sink* sink, platform::Point* room, TVectorRecord* ellipse, const DeviceMapping& device, int width,
               int limit)
        : sink_(sink), line_(room, device, width), limit_(limit), ellipse_(ellipse) {
        line_.SetDropRepeats(sink_->ThinLines());
    }
    FastWalker(const FastWalker&) = delete;
    FastWalker& operator=(const FastWalker&) = delete;

    // Walks count records; a walk may go on in the next call where this one ended.
    void Walk(const TVectorRecord* block, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            const TVectorRecord& r = block[i];
            // The common case: a run of lines that go on from a point other than a move,
            // so none of them draws a mark; their points go straight into the polyline.
            if (r.Op == op::Point && lastDrawOp_ != 11 && !IsPenUp(r)) {
                i = AppendRun(block, i, count) - 1;
                lastDrawOp_ = 10;
                continue;
            }
            switch (r.Op) {
                case op::Point:
                    if (lastDrawOp_ == 11 && r.X == penX_ && r.Y == penY_)
                        sink_->Marker(PointMarkLevel > 0 ? (filling_ == 1 ? 10 : 7) : 11, r.X, r.Y);
                    lastDrawOp_ = 10;
                    if (IsPenUp(r)) {
                        StartAt(r);
                    } else if (line_.Records() == 0) {
                        Append(r);
                    } else {
                        // The first line after a move, with the plain lines after it.
                        i = AppendRun(block, i, count) - 1;
                    }
                    break;
                case op::ContourStart:
                    StartAt(r);
                    filling_ = r.Z < 0.0f ? 1 : 0;
                    break;
                case op::RapidMove:
                    StartAt(r);
                    filling_ = 0;
                    break;
                case op::Point3D:
                    if (lastDrawOp_ == 11 && r.X == penX_ && r.Y == penY_)
                        sink_->Marker(PointMarkLevel > 1 ? 7 : 11, r.X, r.Y);
                    // After any 3D point the next point is no longer a line start (a
                    // path that returns to its start must not be marked there).
                    lastDrawOp_ = 12;
                    Append(r);
                    break;
                case op::PenChange:
                case op::ToolBall:
                    DrawPolyline();
                    sink_->Colour(r);
                    line_.SetDropRepeats(sink_->ThinLines());
                    break;
                case op::EllipseRadii: {
                    int16_t n = 0;
                    WholeEllipsePoints(r, lastX_, lastY_, 0.0f, ellipse_, n);
                    if (n > 0) lastDrawOp_ = 10;
                    for (int k = 0; k < n; ++k) Append(ellipse_[k]);
                    break;
                }
                default:
                    break;
            }
        }
    }

    // Draws the polyline built so far and restarts it at its last point. Fewer than two
    // records draw nothing and stay. (The dotted overlay may change the pen.)
    void DrawPolyline() {
        if (line_.Records() < 2) return;
        if (line_.Count() == 1) line_.RepeatLoneKept();
        sink_->Polyline(line_, filling_);
        line_.KeepLast();
        line_.SetDropRepeats(sink_->ThinLines());
    }

    // The world pen and the operations' state at the end of a file.
    void LeaveState() const {
        LastDrawOp = lastDrawOp_;
        PolygonFilling = filling_;
        PenWorldX = lastX_;
        PenWorldY = lastY_;
        PenUpPending = 1;
    }

private:
    int32_t AppendRun(const TVectorRecord* block, int32_t i, int32_t count) {
        const int32_t j = line_.AppendRun(block, i, count, limit_, [this] { DrawPolyline(); });
        lastX_ = block[j - 1].X;
        lastY_ = block[j - 1].Y;
        return j;
    }
    void Append(const TVectorRecord& r) {
        if (line_.Records() == 0)
            line_.StartAt(r);
        else
            line_.Append(r);
        lastX_ = r.X;
        lastY_ = r.Y;
        if (line_.Records() >= limit_) DrawPolyline();
    }
    void StartAt(const TVectorRecord& r) {
        DrawPolyline();
        line_.StartAt(r);
        lastDrawOp_ = 11;
        penX_ = lastX_ = r.X;
        penY_ = lastY_ = r.Y;
    }

    Sink* sink_;
    FastPolyline line_;  // empty until the first point
    int limit_;
    float penX_ = 0.0f, penY_ = 0.0f;    // the last move
    float lastX_ = 0.0f, lastY_ = 0.0f;  // the last point of any kind
    uint8_t lastDrawOp_ = 11;
    uint8_t filling_ = 0;
    TVectorRecord* ellipse_;  // the points of an ellipse in the file
};

// Records become device points relative to the top left corner of GraphicArea,
// collected into polylines that the drawing window clips (FastDrawer). Returns true when
// the user cancelled.
bool DrawFileFast(BlockSource& source, platform::Point* room, uint16_t colour, uint8_t flags) {
    FastDrawer drawer(colour, flags);
    const DeviceMapping device(ViewMinX, ViewMinY, ViewScaleX, ViewScaleY, GraphicArea.Y2 - GraphicArea.Y1);
    FastWalker<FastDrawer> walker(&drawer, room, EllipsePoints, device, TransformWidth(), PolygonLimit());
    bool cancelled = false;
    int32_t got = 0;
    do {
        const TVectorRecord* const block = source.Next(got);
        walker.Walk(block, got);
        if (got == kBlockRecords && ViewEvent == 1) {
            drawer.SettleClip();
            if (CancelledByEscape()) cancelled = true;
        }
    } while (got == kBlockRecords && !cancelled);
    walker.DrawPolyline();
    drawer.SettleClip();
    // The world pen is left at the file's last point, with the device pen to be moved there.
    walker.LeaveState();
    return cancelled;
}

// ---- Whole files: the fast path on several threads -------------------------------------

// One drawing step of the fast path, recorded to be drawn later in the file's order.
struct FastStep {
    enum Kind : uint8_t { kPolyline, kMarker, kColour };
    Kind kind;
    uint8_t filling;
    int16_t marker;
    int32_t count;         // a polyline's points (none when it lies wholly outside)
    int32_t paintedCount;  // the points it paints (PaintedOf), when its boxes are packed
    int32_t pixels;        // the pixels it writes, when listed (ListedPixels), else -1
    size_t first;          // its first point in the recorder's points
    size_t firstPixel;     // its first listed pixel in the recorder's pixels
    platform::PixelBounds painted, all;
    TVectorRecord record;  // a colour change's record, a mark's X and Y
};

// A sink of FastWalker that records the steps, for a pen that stays thin and solid (the
// dotted overlay puts back a solid pen of width 1, and colour changes keep the width
// and style). A polyline that such a pen would not paint keeps only its box.
class FastRecorder {
public:
    // The drawing area's size, for the boxes.
    void SetArea(int areaWidth, int areaHeight) {
        areaWidth_ = areaWidth;
        areaHeight_ = areaHeight;
        packed_ = FastDrawer::PackedBoxes(areaWidth, areaHeight);
    }

    // The image whose pixels the polylines wholly inside its drawing window are listed
    // for (ListedPixels), or none.
    void ListPixelsFor(const platform::LineImage* image) { image_ = image; }

    void Clear() {
        steps_.clear();
        points_.clear();
        pixelCount_ = 0;
    }

    void Polyline(const FastPolyline& line, uint8_t filling) {
        FastStep& step =
            steps_.emplace_back(FastStep{FastStep::kPolyline, filling, 0, 0, 0, -1, points_.size(), 0, {}, {}, {}});
        FastDrawer::PolylineBoxes(line, packed_, step.painted, step.all);
        if (FastDrawer::Outside(step.all, areaWidth_, areaHeight_)) return;
        step.count = line.Count();
        // Measured here, where the points are at hand, rather than where they are drawn.
        step.paintedCount =
            packed_ ? PaintedOf(line.Points(), line.Count(), step.painted) : FastDrawer::kPaintedUnknown;
        points_.insert(points_.end(), line.Points(), line.Points() + line.Count());
        if (image_ != nullptr && step.paintedCount > 0 && FastDrawer::Inside(step.all, *image_))
            List(step, line.Points());
    }
    void Marker(int16_t kind, float x, float y) {
        steps_.push_back(FastStep{FastStep::kMarker, 0, kind, 0, 0, -1, 0, 0, {}, {}, TVectorRecord{0, x, y, 0.0f}});
    }
    void Colour(const TVectorRecord& r) {
        steps_.push_back(FastStep{FastStep::kColour, 0, 0, 0, 0, -1, 0, 0, {}, {}, r});
    }
    static bool ThinLines() { return true; }

    // The steps, in the order they came.
    void DrawOn(FastDrawer& drawer) const {
        // The steps were written on another processor: they are asked for some steps ahead.
        constexpr size_t kAhead = 16;
        const size_t steps = steps_.size();
        for (size_t i = 0; i < steps; ++i) {
            if (i + kAhead < steps) __builtin_prefetch(steps_.data() + i + kAhead);
            const FastStep& step = steps_[i];
            switch (step.kind) {
                case FastStep::kPolyline:
                    drawer.Draw(points_.data() + step.first, step.count, step.paintedCount, step.painted, step.all,
                                step.filling, step.pixels >= 0 ? pixels_.get() + step.firstPixel : nullptr,
                                step.pixels);
                    break;
                case FastStep::kMarker: drawer.Marker(step.marker, step.record.X, step.record.Y); break;
                case FastStep::kColour: drawer.Colour(step.record); break;
            }
        }
    }

private:
    // The pixels of a polyline wholly inside the image's drawing window, in the order
    // platform::WriteSolidPolyline writes them; the step's painted box becomes the box
    // that writing widens it to.
    void List(FastStep& step, const platform::Point* points) {
        const int painted = step.paintedCount;
        size_t pixels = 0;
        for (int i = 0; i < painted; ++i)
            pixels += static_cast<size_t>(std::max({std::abs(points[i + 1].x - points[i].x),
                                                    std::abs(points[i + 1].y - points[i].y), 1}));
        if (pixelCount_ + pixels > pixelRoom_) {
            const size_t room = std::max(2 * pixelRoom_, pixelCount_ + pixels + 4096);
            auto more = std::make_unique_for_overwrite<uint32_t[]>(room);
            if (pixelCount_ > 0) std::memcpy(more.get(), pixels_.get(), pixelCount_ * sizeof(uint32_t));
            pixels_ = std::move(more);
            pixelRoom_ = room;
        }
        const ListedPixels list{image_->bits, pixels_.get() + pixelCount_};
        platform::WriteSolidPolyline(image_->bits, image_->stride, image_->origin, 0, points, painted, step.painted,
                                     list);
        step.firstPixel = pixelCount_;
        step.pixels = static_cast<int32_t>(list.next - (pixels_.get() + pixelCount_));
        pixelCount_ += static_cast<size_t>(step.pixels);
    }

    int areaWidth_ = 0, areaHeight_ = 0;
    bool packed_ = true;
    std::vector<FastStep> steps_;
    std::vector<platform::Point> points_;
    const platform::LineImage* image_ = nullptr;
    std::unique_ptr<uint32_t[]> pixels_;
    size_t pixelCount_ = 0, pixelRoom_ = 0;
};

// The blocks one read of the threaded drawing takes, and the least records of a part of
// them walked by one thread.
constexpr int32_t kThreadedReadBlocks = 64;
constexpr int32_t kThreadedPartRecords = 2000;
// The most threads of one drawing: the drawing thread hands on every part's polylines
// in turn, which more threads would not make faster.
constexpr int kMostDrawingThreads = 16;
// The least records of a file drawn on several threads.
constexpr int64_t kThreadedFileRecords = 2 * kBlockRecords;

// A contour start or a move: the walk from there on does not depend on the records
// before it, apart from the colour, which only the drawing uses.
bool WalkRestarts(const TVectorRecord& r) { return r.Op == op::ContourStart || r.Op == op::RapidMove; }

int32_t NextRestart(const TVectorRecord* records, int32_t from, int32_t count) {
    while (from < count && !WalkRestarts(records[from])) ++from;
    return from;
}

// The two rooms of the threaded reads, kept from one drawing to the next (the pages of a
// new room would be faulted in by every read).
std::unique_ptr<TVectorRecord[]> ThreadedRooms[2];

// The records of a file for the threaded drawing: kThreadedReadBlocks blocks at a time,
// an eighth of that the first time and twice the last read until then, so that the threads
// start sooner and a read takes about as long as the drawing of the last. The next read
// is posted as a job while the records of the last one are drawn: a helper takes it
// (TakeJob), or else the drawing thread makes it itself when it needs the records. A read
// reports nothing, and nothing else uses the file meanwhile. A read that fails is made
// again one block at a time from where it began, reporting as BlockSource does, which then
// gives the records block by block. There is one, kept from one drawing to the next
// (Start): a helper may look for a job after the drawing it helped has ended, and finds
// none or that of the next one.
class ThreadedReads {
public:
    static constexpr int32_t kRoomRecords = kThreadedReadBlocks * kBlockRecords;
    static constexpr int32_t kFirstReadRecords = kRoomRecords / 8;
    static_assert(kFirstReadRecords % kBlockRecords == 0);

    ThreadedReads() = default;
    ThreadedReads(const ThreadedReads&) = delete;
    ThreadedReads& operator=(const ThreadedReads&) = delete;

    // Reads file from its position on; the last drawing ended with Settle.
    void Start(TFileVar& file) {
        for (auto& room : ThreadedRooms)
            if (!room) room = std::make_unique_for_overwrite<TVectorRecord[]>(kRoomRecords);
        file_ = &file;
        start_ = -1;
        current_ = 0;
    }

    // The next records (n of them); more tells whether another read follows, as a
    // whole last block does.
    const TVectorRecord* Next(int32_t& n, bool& more) {
        if (blocks_) {
            const TVectorRecord* block = blocks_->Next(n);
            more = n == kBlockRecords;
            return block;
        }
        uint32_t done = 0;
        int16_t error = 0;
        if (job_.load(std::memory_order_relaxed) != kNoJob) {
            if (!TakeJob()) WaitForJob();
            job_.store(kNoJob, std::memory_order_relaxed);
            done = fetched_;
            error = fetchError_;
        } else {
            if (start_ < 0) {
                start_ = FilePos(*file_);
                if (TakeIOResult() != 0) return BlockByBlock(false, n, more);
            }
            Read(ThreadedRooms[current_].get(), kFirstReadRecords, done, error);
        }
        if (error != 0) return BlockByBlock(true, n, more);
        const TVectorRecord* records = ThreadedRooms[current_].get();
        n = static_cast<int32_t>(std::min<uint32_t>(done, static_cast<uint32_t>(kRoomRecords)));
        start_ += n;
        more = n > 0 && n % kBlockRecords == 0;
        if (more) {
            current_ ^= 1;
            jobRecords_ = std::min(2 * n, kRoomRecords);
            job_.store(kPosted, std::memory_order_release);
        }
        return records;
    }

    // Makes the posted read, unless another thread took it; false when there was none.
    bool TakeJob() {
        int expected = kPosted;
        if (job_.load(std::memory_order_relaxed) != kPosted ||
            !job_.compare_exchange_strong(expected, kTaken, std::memory_order_acquire))
            return false;
        Read(ThreadedRooms[current_].get(), jobRecords_, fetched_, fetchError_);
        job_.store(kDone, std::memory_order_release);
        return true;
    }

    // Before the drawing ends: a posted read is dropped, one being made is waited for.
    void Settle() {
        int expected = kPosted;
        if (!job_.compare_exchange_strong(expected, kNoJob, std::memory_order_acquire) && expected == kTaken)
            WaitForJob();
        job_.store(kNoJob, std::memory_order_relaxed);
        blocks_.reset();
        file_ = nullptr;
    }

private:
    static constexpr int kNoJob = 0, kPosted = 1, kTaken = 2, kDone = 3;

    void WaitForJob() {
        while (job_.load(std::memory_order_acquire) != kDone) SpinPause();
    }
    void Read(TVectorRecord* room, int32_t records, uint32_t& done, int16_t& error) {
        BlockRead(*file_, room, static_cast<uint32_t>(records), done);
        error = TakeIOResult();
    }
    const TVectorRecord* BlockByBlock(bool seek, int32_t& n, bool& more) {
        if (seek) SeekFile(*file_, start_);  // a fault here is reported by the read below
        blocks_.emplace(*file_, ThreadedRooms[current_].get(), 1, false);
        return Next(n, more);
    }

    TFileVar* file_ = nullptr;
    int64_t start_ = -1;  // the record the next read starts at, once known
    int current_ = 0;     // the room read into last, or to be read into by the job
    std::atomic<int> job_{kNoJob};
    int32_t jobRecords_ = 0;  // the records the job reads
    uint32_t fetched_ = 0;
    int16_t fetchError_ = 0;
    std::optional<BlockSource> blocks_;
};

// A part of a read walked by one thread, with its own polyline and ellipse rooms. The
// parts are kept from one drawing to the next.
struct ThreadedPart {
    FastRecorder recorder;
    std::unique_ptr<platform::Point[]> room = std::make_unique_for_overwrite<platform::Point[]>(kFastRoom);
    std::unique_ptr<TVectorRecord[]> ellipse = std::make_unique_for_overwrite<TVectorRecord[]>(kArcPointCapacity);
    std::optional<FastWalker<FastRecorder>> walker;  // made in place for each part walked
    std::atomic<int32_t> busy{0};                    // helpers about to walk it or walking it
};
// The polylines of the threaded drawing written in bands, kept from one drawing to the next.
BandedWrites ThreadedBands;

// What the threaded drawing shares with its helpers, kept from one drawing to the next: a
// helper may look for work after the drawing it helped has ended, and takes none but work
// of the drawing that runs. A round number is never used twice, so that a part of an
// earlier round is never taken for one of the present round.
//
// The parts of a read are given out in order (next); the drawing thread walks the first,
// whose walk goes on from the last read, and any it comes to first. A part a helper has
// taken and not finished while the drawing thread has nothing else to do, for longer than
// a part takes, is taken over: the drawing thread walks it again into a part of its own,
// which replaces the helper's in the slot, and the helper's result is dropped when it comes
// back. A part is used for a new walk only when no helper is busy with it. (What such a
// late helper reads may meanwhile be the next round's: it stays within the rooms.)
struct ThreadedWalk {
    static constexpr int kSlots = kMostDrawingThreads * 4;
    static constexpr int32_t kNoPart = 1 << 30;  // far above any count, and far from overflowing
    // A part's state: its round and one of these.
    static constexpr uint64_t kFree = 0, kTaken = 1, kDone = 2, kTakenOver = 3;
    static uint64_t State(uint32_t round, uint64_t what) { return uint64_t{round} << 2 | what; }

    // The read being walked and how; set before the round's parts are given out. The
    // walk rounds in the drawing thread's mode.
    std::optional<DeviceMapping> device;
    int width = 0, limit = 0, rounding = FE_TONEAREST;
    int areaWidth = 0, areaHeight = 0;
    std::atomic<const TVectorRecord*> records{nullptr};
    std::atomic<int32_t> n{0};

    std::atomic<int32_t> count{0}, next{kNoPart};
    std::atomic<uint32_t> round{0};
    std::array<std::atomic<uint64_t>, kSlots> states{};
    std::array<std::atomic<ThreadedPart*>, kSlots> slots{};
    std::atomic<int32_t> walking{0};  // threads in WalkOne past its first look
    // Whether the drawing thread sleeps while it waits for a part a helper walks (after
    // kSpinBeforeSleep). It does so on a busy machine: a thread that spins uses up its share
    // of a CPU, and the system then gives less of it to the drawing thread when it has
    // pixels to write. A helper that has walked a part wakes it (walked).
    static constexpr auto kSpinBeforeSleep = std::chrono::microseconds(20);
    bool waitAsleep = false;
    std::atomic<bool> sleeping{false};
    std::mutex sleepMutex;
    std::condition_variable walked;

    // Sleeps until the part's state is done, another part is free to walk, or the time.
    void SleepUntilWalked(const std::atomic<uint64_t>& state, uint64_t done,
                          std::chrono::steady_clock::time_point until) {
        std::unique_lock<std::mutex> lock(sleepMutex);
        sleeping.store(true, std::memory_order_seq_cst);
        walked.wait_until(lock, until, [&] {
            return state.load(std::memory_order_acquire) == done ||
                   next.load(std::memory_order_acquire) < count.load(std::memory_order_relaxed);
        });
        sleeping.store(false, std::memory_order_relaxed);
    }
    // Every part made, and those in no slot; only the drawing thread changes them.
    std::vector<std::unique_ptr<ThreadedPart>> made;
    std::vector<ThreadedPart*> spare;
    // The image whose pixels the parts list (FastRecorder::ListPixelsFor): none until the
    // drawing thread writes into one. An image given stays unchanged while a helper may
    // read it.
    std::atomic<const platform::LineImage*> image{nullptr};
    std::vector<std::unique_ptr<platform::LineImage>> images;

    // At the start of a drawing: no image, and the images given before go once no helper
    // can read them.
    void NoImage() {
        image.store(nullptr, std::memory_order_relaxed);
        if (walking.load(std::memory_order_seq_cst) == 0) images.clear();
    }
    // Gives the image the drawing writes into, for the parts walked from now on.
    const platform::LineImage* Share(const platform::LineImage& now) {
        const platform::LineImage* given = images.emplace_back(std::make_unique<platform::LineImage>(now)).get();
        image.store(given, std::memory_order_release);
        return given;
    }

    // Parts for the drawing's area in the first count slots.
    void Fill(int32_t count) {
        for (int32_t k = 0; k < count; ++k)
            if (slots[static_cast<size_t>(k)].load(std::memory_order_relaxed) == nullptr)
                slots[static_cast<size_t>(k)].store(Make(), std::memory_order_relaxed);
        for (auto& slot : slots) {
            ThreadedPart* part = slot.load(std::memory_order_relaxed);
            if (part != nullptr) part->recorder.SetArea(areaWidth, areaHeight);
        }
    }
    ThreadedPart* Make() { return made.emplace_back(std::make_unique<ThreadedPart>()).get(); }

    // After the drawing: the walkers, which refer to its mapping, and the recorders go,
    // but those of parts a helper that was taken over still walks.
    void Clear() {
        auto clear = [](ThreadedPart& part) {
            part.walker.reset();
            part.recorder.Clear();
        };
        for (auto& slot : slots)
            if (ThreadedPart* part = slot.load(std::memory_order_relaxed)) clear(*part);
        for (ThreadedPart* part : spare)
            if (part->busy.load(std::memory_order_acquire) == 0) clear(*part);
    }
    ThreadedPart& Slot(int32_t k) { return *slots[static_cast<size_t>(k)].load(std::memory_order_relaxed); }

    // Before the parts go (no drawing runs): helpers late from an earlier round finish
    // with them.
    void Forget() {
        while (walking.load(std::memory_order_seq_cst) != 0) SpinPause();
        for (auto& slot : slots) slot.store(nullptr, std::memory_order_relaxed);
        spare.clear();
        made.clear();
        image.store(nullptr, std::memory_order_relaxed);
        images.clear();
        records.store(nullptr, std::memory_order_relaxed);
        n.store(0, std::memory_order_relaxed);
    }

    void Walk(int32_t k, ThreadedPart& part) {
        part.recorder.Clear();
        part.recorder.ListPixelsFor(image.load(std::memory_order_acquire));
        const TVectorRecord* const read = records.load(std::memory_order_relaxed);
        const int32_t all = count.load(std::memory_order_relaxed), size = n.load(std::memory_order_relaxed);
        if (k >= all) return;  // a helper taken over, late, finds the next round's count
        const int32_t from = k == 0 ? 0 : NextRestart(read, static_cast<int32_t>(int64_t{size} * k / all), size);
        const int32_t to =
            k + 1 == all ? size : NextRestart(read, static_cast<int32_t>(int64_t{size} * (k + 1) / all), size);
        if (k > 0) part.walker.reset();
        if (from >= to) return;
        if (std::fegetround() != rounding) std::fesetround(rounding);
        if (k > 0) part.walker.emplace(&part.recorder, part.room.get(), part.ellipse.get(), *device, width, limit);
        part.walker->Walk(read + from, to - from);
        // The contour start or move after the part draws the polyline held, as in one walk;
        // at the end of the read the walk goes on in the next one.
        if (to < size) part.walker->DrawPolyline();
    }

    // Walks the next part not yet given out; false when there is none.
    bool WalkOne(bool helper) {
        if (next.load(std::memory_order_relaxed) >= count.load(std::memory_order_relaxed)) return false;
        walking.fetch_add(1, std::memory_order_seq_cst);
        const bool walked = TakeAndWalk(helper);
        walking.fetch_sub(1, std::memory_order_release);
        return walked;
    }
    bool TakeAndWalk(bool helper) {
        const int32_t k = next.fetch_add(1, std::memory_order_acq_rel);
        if (k >= count.load(std::memory_order_relaxed)) return false;
        const uint32_t now = round.load(std::memory_order_acquire);
        std::atomic<uint64_t>& state = states[static_cast<size_t>(k)];
        uint64_t expected = State(now, kFree);
        if (state.load(std::memory_order_acquire) != expected) return true;  // taken over already
        // The slot holds this round's part until the part is taken: the drawing thread
        // replaces it only after taking the part over, and the part is then not free.
        ThreadedPart& part = *slots[static_cast<size_t>(k)].load(std::memory_order_acquire);
        part.busy.fetch_add(1, std::memory_order_acq_rel);
        if (state.compare_exchange_strong(expected, State(now, kTaken), std::memory_order_acq_rel)) {
            if (helper) {
                if (void (*taken)() = VectorDrawPartTaken.load(std::memory_order_relaxed)) taken();
            }
            Walk(k, part);
            expected = State(now, kTaken);
            state.compare_exchange_strong(expected, State(now, kDone), std::memory_order_acq_rel);
            if (sleeping.load(std::memory_order_seq_cst)) {
                const std::lock_guard<std::mutex> lock(sleepMutex);
                walked.notify_all();
            }
        }
        part.busy.fetch_sub(1, std::memory_order_release);
        return true;
    }

    // The part k of the round now, walked: by a helper, or by this thread, in the end
    // taking it over from a helper held up for longer than patience.
    ThreadedPart& Walked(int32_t k, uint32_t now, std::chrono::nanoseconds patience) {
        std::atomic<uint64_t>& state = states[static_cast<size_t>(k)];
        auto since = std::chrono::steady_clock::now();
        for (int spin = 1;; ++spin) {
            if (state.load(std::memory_order_acquire) == State(now, kDone)) return Slot(k);
            if (WalkOne(false)) {
                since = std::chrono::steady_clock::now();
                continue;
            }
            SpinPause();
            if (spin % 16 != 0) continue;
            const auto waited = std::chrono::steady_clock::now() - since;
            if (waited < patience) {
                if (waitAsleep && waited > kSpinBeforeSleep)
                    SleepUntilWalked(state, State(now, kDone), since + patience);
                continue;
            }
            uint64_t expected = state.load(std::memory_order_acquire);
            if (expected != State(now, kFree) && expected != State(now, kTaken)) continue;
            if (!state.compare_exchange_strong(expected, State(now, kTakenOver), std::memory_order_acq_rel))
                continue;
            ThreadedPart* own = nullptr;
            for (auto it = spare.begin(); it != spare.end(); ++it)
                if ((*it)->busy.load(std::memory_order_acquire) == 0) {
                    own = *it;
                    spare.erase(it);
                    break;
                }
            if (own == nullptr) own = Make();
            own->recorder.SetArea(areaWidth, areaHeight);
            spare.push_back(slots[static_cast<size_t>(k)].load(std::memory_order_relaxed));
            slots[static_cast<size_t>(k)].store(own, std::memory_order_release);
            Walk(k, *own);
            return *own;
        }
    }
};
ThreadedWalk TheThreadedWalk;
ThreadedReads TheThreadedReads;

// A helper's share of the threaded drawing: the next read, the parts and the bands there are.
void HelpThreadedDrawing() {
    TheThreadedReads.TakeJob();
    while (TheThreadedWalk.WalkOne(true)) {
    }
    while (ThreadedBands.TakeBand()) {
    }
}
// The helpers of the threaded drawing. The drawing waits for none of them to start or
// to come back, only for the work one has taken. Made after what they work on, so that
// it stops them before that goes.
HelperCrew ThreadedCrew(&HelpThreadedDrawing);
void AnnounceThreadedWork() { ThreadedCrew.Announce(); }

// The fast path for a thin solid pen on several threads. Each read is cut into parts
// at contour starts and moves; the threads walk the parts into recorders at once, and
// the recorders are drawn in the file's order, which gives the pixels of one walk. With
// sharedWrites the drawing thread hands their polylines to the bands (BandedWrites), which
// all threads write at the end of the read or before anything else draws; without, it
// writes them itself as it draws the recorders. The walk of the read's
// first part goes on from the last read's last part (a polyline may run across the cut
// between two reads). A fault in a read is reported before what
// the read holds is drawn, as on one thread; Esc is asked for after each read. Returns
// true when the user cancelled.
bool DrawFileThreaded(TFileVar& file, uint16_t colour, uint8_t flags, int threads, bool sharedWrites) {
    const int areaWidth = GraphicArea.X2 - GraphicArea.X1, areaHeight = GraphicArea.Y2 - GraphicArea.Y1;
    ThreadedWalk& shared = TheThreadedWalk;
    shared.device.emplace(ViewMinX, ViewMinY, ViewScaleX, ViewScaleY, areaHeight);
    shared.width = TransformWidth();
    shared.limit = PolygonLimit();
    shared.rounding = std::fegetround();
    shared.areaWidth = areaWidth;
    shared.areaHeight = areaHeight;
    const int32_t most = threads * 4;
    shared.Fill(most);
    ThreadedPart* first = &shared.Slot(0);
    first->walker.emplace(&first->recorder, first->room.get(), first->ellipse.get(), *shared.device, shared.width,
                          shared.limit);

    ThreadedReads& reads = TheThreadedReads;
    reads.Start(file);
    BandedWrites& bands = ThreadedBands;
    bands.Start(threads, &AnnounceThreadedWork);
    FastDrawer drawer(colour, flags);
    if (sharedWrites) drawer.SetBands(&bands);
    // With one writer the helpers may have no CPUs of their own.
    shared.waitAsleep = !sharedWrites;
    // Without shared writes, the parts list the pixels their polylines write once the
    // drawing thread has an image to write them into.
    shared.NoImage();
    auto shareImage = [&] {
        platform::LineImage image;
        if (!sharedWrites && shared.image.load(std::memory_order_relaxed) == nullptr && drawer.WritesInto(image))
            drawer.ListedFor(shared.Share(image));
    };
    // A part, like the next read and a band of the polylines drawn, is taken by whichever
    // thread comes first.
    ThreadedCrew.Begin(threads - 1);

    bool cancelled = false;
    bool more = true;
    do {
        int32_t n = 0;
        shared.records.store(reads.Next(n, more), std::memory_order_relaxed);
        shared.n.store(n, std::memory_order_relaxed);
        const int32_t partCount = std::clamp<int32_t>(n / kThreadedPartRecords, 1, most);
        shared.count.store(partCount, std::memory_order_relaxed);
        const uint32_t now = shared.round.load(std::memory_order_relaxed) + 1;
        for (int32_t k = 0; k < partCount; ++k)
            shared.states[static_cast<size_t>(k)].store(ThreadedWalk::State(now, ThreadedWalk::kFree),
                                                        std::memory_order_relaxed);
        // A helper that takes a part of an earlier round and finds this one reads the
        // read's records after the round number.
        shared.round.store(now, std::memory_order_release);
        shared.next.store(1, std::memory_order_release);  // the first part is this thread's
        ThreadedCrew.Announce();
        // The parts are drawn in order, each as soon as it is walked; while the next one is
        // still being walked on another thread, this one walks a part of its own.
        const auto started = std::chrono::steady_clock::now();
        shared.Walk(0, *first);
        // A part held up for twice as long as this one took is taken over.
        const auto patience = std::max<std::chrono::nanoseconds>(2 * (std::chrono::steady_clock::now() - started),
                                                                  std::chrono::microseconds(20));
        first->recorder.DrawOn(drawer);
        shareImage();
        ThreadedPart* last = first;
        for (int32_t k = 1; k < partCount; ++k) {
            ThreadedPart& part = shared.Walked(k, now, patience);
            part.recorder.DrawOn(drawer);
            shareImage();
            if (part.walker) last = &part;
        }
        shared.next.store(ThreadedWalk::kNoPart, std::memory_order_release);
        // The polylines hold points of the parts, which the next read's walk replaces.
        drawer.WriteBanded();
        // The walk of the last part goes on in the next read, from the first slot.
        if (last != first) {
            const auto at = std::find_if(shared.slots.begin(), shared.slots.begin() + partCount,
                                         [last](const auto& slot) { return slot.load() == last; });
            at->store(first, std::memory_order_relaxed);
            shared.slots[0].store(last, std::memory_order_relaxed);
            first = last;
        }
        if (more && ViewEvent == 1) {
            drawer.SettleClip();
            if (CancelledByEscape()) cancelled = true;
        }
    } while (more && !cancelled);
    reads.Settle();
    first->recorder.Clear();
    first->walker->DrawPolyline();
    first->recorder.DrawOn(drawer);
    drawer.WriteBanded();
    ThreadedCrew.End();
    drawer.SettleClip();
    first->walker->LeaveState();
    shared.Clear();
    return cancelled;
}

// The choice of the drawings so far.
FastPathChoice TheFastPathChoice;

// How the fast path draws a large layer: on how many threads, and whether the helpers
// write pixels too.
struct FastPathWay {
    int threads = 1;
    bool shared = false;  // the pixels written by every thread, in bands of rows
};

// The threads of the fast path: the setting, or else the usable CPUs that are idle now,
// this one among them (the drawing's own helpers still spinning are not counted as busy),
// or on a busy machine every usable CPU, or one, as the times of the last drawings choose
// (FastPathChoice). The helpers write pixels only while they have CPUs of their own: a
// helper that gets no processor holds up the bands it took until it runs again, whereas a
// part of a read it took is walked by the drawing thread (ThreadedWalk::Walked).
FastPathWay ChooseFastPath() {
    const int usable = std::min(static_cast<int>(platform::UsableCpuCount()), kMostDrawingThreads);
    const int runnable = static_cast<int>(platform::RunnableThreadCount()) - ThreadedCrew.Awake();
    const int idle = runnable <= 0 ? usable : std::clamp(usable - (runnable - 1), 1, usable);
    FastPathWay way;
    const int32_t setting = VectorDrawThreads;
    way.threads = setting > 0 ? std::min<int32_t>(setting, kMostDrawingThreads)
                              : TheFastPathChoice.Threads(idle >= 2 ? idle : usable);
    const int32_t writes = VectorDrawSharedWrites;
    way.shared = writes == 1 || (writes == 0 && way.threads <= idle);
    return way;
}

}  // namespace

int FastPathChoice::Threads(int several) {
    if (several <= 1) return 1;
    if (several_.Typical() == 0) return several;  // the time on several threads is learnt first
    if (one_.Typical() == 0) return 1;
    const bool faster = SeveralFaster();
    if (++sinceProbe_ >= probeEvery_) {
        sinceProbe_ = 0;
        probing_ = true;
        return faster ? 1 : several;
    }
    return faster ? several : 1;
}

void FastPathChoice::Note(int threads, double secondsPerRecord) {
    if (!(secondsPerRecord > 0) || !std::isfinite(secondsPerRecord)) return;
    const bool before = SeveralFaster();
    (threads > 1 ? several_ : one_).Add(secondsPerRecord);
    const bool after = SeveralFaster();
    // The way not taken, tried and found slower again, is tried half as often as before,
    // down to once every kProbeEvery * kProbeSpread drawings; once it was faster this
    // time, or the way changes, it is tried every kProbeEvery drawings again.
    const bool probed = probing_ && (threads > 1) != before;
    const double taken = (before ? several_ : one_).Typical();
    if (after != before || (probed && secondsPerRecord < taken))
        probeEvery_ = kProbeEvery;
    else if (probed)
        probeEvery_ = std::min(2 * probeEvery_, kProbeEvery * kProbeSpread);
    if (probed) probing_ = false;
}

bool FastPathChoice::SeveralFaster() const { return several_.Typical() <= one_.Typical(); }

void FastPathChoice::Times::Add(double secondsPerRecord) {
    last = {secondsPerRecord, last[0], last[1]};
}

double FastPathChoice::Times::Typical() const {
    const double a = last[0], b = last[1], c = last[2];
    if (b == 0) return a;
    if (c == 0) return std::min(a, b);
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

void ResetVectorDrawing() {
    VectorTransformKernel = 0;
    VectorDrawThreads = 0;
    VectorDrawSharedWrites = 0;
    VectorDrawPartTaken = nullptr;
    TheFastPathChoice = FastPathChoice{};
    TheThreadedWalk.Forget();  // a helper late from a drawing may still read a room
    for (auto& room : ThreadedRooms) room.reset();
    LastDrawOp = 11;
    PolygonBuffer = nullptr;
    PolygonCount = 0;
    PolygonFilling = 0;
}

// ---- The world pen ------------------------------------------------------------------------

void MoveToWorld(float x, float y) {
    PenWorldX = x;
    PenWorldY = y;
    PenUpPending = 1;
    LastDrawOp = 11;
}

void LineToWorld(float x, float y) {
    DirectDevice device;
    LineToWorldOn(device, x, y);
}

void LineToWorldMarked(float x, float y) {
    if (LastDrawOp == 11 && x == PenWorldX && y == PenWorldY) {
        if (PointMarkLevel > 0) DrawMarker(PolygonFilling == 1 ? 10 : 7, x, y);
        MoveToWorld(x, y);
        LastDrawOp = 10;
    } else {
        LineToWorld(x, y);
    }
}

void DrawWorldRect(const TWorldRect& rect) {
    MoveToWorld(rect.X1, rect.Y1);
    LineToWorld(rect.X2, rect.Y1);
    LineToWorld(rect.X2, rect.Y2);
    LineToWorld(rect.X1, rect.Y2);
    LineToWorld(rect.X1, rect.Y1);
}

// ---- Single records ------------------------------------------------------------------------

void DrawRecordSimple(const TVectorRecord& record) {
    switch (record.Op) {
        case op::Point:
        case op::Point3D:
            LineToWorld(record.X, record.Y);
            break;
        case op::ContourStart:
        case op::RapidMove:
            MoveToWorld(record.X, record.Y);
            FreePolygonBuffer();
            break;
        default:
            break;
    }
}

void DrawVectorRecord(const TVectorRecord& record) {
    switch (record.Op) {
        case op::Point:
            if (IsPenUp(record)) {
                // A lifted pen restarts the collection at its point, also when only the
                // contour start was collected: otherwise the dotted overlay would join
                // that start to the points after the lift, where no line was drawn.
                if (PolygonBuffer) {
                    if (PolygonCount > 1) MarkFilledContour(PolygonBuffer, static_cast<uint16_t>(PolygonCount));
                    StartCollection();
                    AppendToCollection(record);
                    PolygonFilling = 1;
                }
                MoveToWorld(record.X, record.Y);
            } else {
                LineToWorldMarked(record.X, record.Y);
                if (PolygonCount > 0) {
                    if (PolygonCount >= PolygonLimit()) {
                        FlushPolygon();
                        StartCollection();
                    }
                    AppendToCollection(record);
                }
            }
            break;
        case op::ContourStart:
        case op::ContourStart3D:
            FlushPolygon();
            MoveToWorld(record.X, record.Y);
            if (record.Z < 0.0f) {
                StartCollection();
                AppendToCollection(record);
                PolygonFilling = 1;
            } else {
                PolygonCount = 0;
                PolygonFilling = 0;
            }
            break;
        case op::Point3D:
            if (LastDrawOp == 11) DrawMarker(11, record.X, record.Y);
            LineToWorld(record.X, record.Y);
            break;
        case op::RapidMove:
            FlushPolygon();
            MoveToWorld(record.X, record.Y);
            PolygonCount = 0;
            PolygonFilling = 0;
            break;
        default:
            break;
    }
}

void MarkFilledContour(const TVectorRecord* records, uint16_t count) {
    if (count == 0 || records == nullptr) return;
    const double minX = ViewMinX, minY = ViewMinY;
    const double scaleX = ViewScaleX, scaleY = ViewScaleY;
    const double h = GraphicArea.Y2 - GraphicArea.Y1;
    auto limited = [](double v) {
        if (std::isnan(v)) return -32768;
        return RoundInMode(std::clamp(v, -32768.0, 32767.0));
    };
    SetClipToGraphicArea();
    if (PolygonFilling == 1 && GetDrawColour() != PlateColour) {
        // Longer lists than the point room are drawn in pieces that share their ends.
        int done = 0;
        while (done + 1 < count) {
            const int n = std::min<int>(count - done, kPolygonRoom);
            for (int i = 0; i < n; ++i) {
                const TVectorRecord& r = records[done + i];
                MarkPoints[i] = platform::Point{limited((static_cast<double>(r.X) - minX) * scaleX),
                                                limited(h - (static_cast<double>(r.Y) - minY) * scaleY)};
            }
            DrawDottedOverlay(MarkPoints, n);
            done += n - 1;
        }
    }
    ResetClipWindow();
}

void FlushPolygon() {
    if (PolygonBuffer && PolygonCount > 1) MarkFilledContour(PolygonBuffer, static_cast<uint16_t>(PolygonCount));
    FreePolygonBuffer();
}

void FreePolygonBuffer() {
    PolygonBuffer = nullptr;
    PolygonCount = 0;
}

// ---- Whole files ------------------------------------------------------------------------------

bool PlateFitsDeviceRange() {
    const double s = ViewScaleX;
    const double h = GraphicArea.Y2 - GraphicArea.Y1;
    const double limit = DeviceCoordinateLimit;
    const double minX = ViewMinX, minY = ViewMinY;
    return std::fabs((PlateRect.X1 - minX) * s) < limit && std::fabs((PlateRect.X2 - minX) * s) < limit &&
           std::fabs(h - (PlateRect.Y1 - minY) * s) < limit && std::fabs(h - (PlateRect.Y2 - minY) * s) < limit;
}

bool AskExitDrawing() { return ShowMessageBox(kProductWord, GetMessageText(kMsgExitDrawing, -39), MB_YESNO); }

void DrawVectorFile(const std::string& name, uint16_t rop, uint16_t colour, uint8_t flags) {
    FreePolygonBuffer();
    if (name.empty() || name == WorkFolder) return;
    SetDrawMode(rop, colour);
    SetFillStyle(8, colour);  // leaves the copy mode selected
    const bool fast = (flags & kDrawClippedPathFlags) == 0 && PlateFitsDeviceRange();

    TFileVar file;
    AssignFileChecked(file, name);
    ResetFileChecked(file, sizeof(TVectorRecord), 0);
    if (!file.IsOpen()) return;
    bool cancelled = false;
    // Only a large layer asks how many CPUs are idle; its time is noted for the choice when
    // the drawing made it.
    FastPathWay way;
    int64_t chosenFor = 0;
    const auto started = std::chrono::steady_clock::now();
    const auto errorBefore = CalcErrorCode;
    if (fast && ViewEvent != 1 && PolylineDrawsLikeLineTo()) {
        const int64_t records = FileSizeOf(file);
        if (TakeIOResult() == 0 && records >= kThreadedFileRecords) {
            way = ChooseFastPath();
            if (VectorDrawThreads <= 0) chosenFor = records;
        }
    }
    if (way.threads > 1) {
        cancelled = DrawFileThreaded(file, colour, flags, way.threads, way.shared);
    } else {
        // One room for the blocks and one polyline for the whole file: nothing is allocated
        // per record. The room is read into before it is used. The fast path stores four
        // or eight points at a time, which may reach beyond the polyline's limit (kFastRoom).
        const auto block = std::make_unique_for_overwrite<TVectorRecord[]>(BlockSource::kRoom);
        const auto points = std::make_unique<platform::Point[]>(kFastRoom);
        BlockSource source(file, block.get());
        cancelled = fast ? DrawFileFast(source, points.get(), colour, flags)
                         : DrawFileClipped(source, points.get(), kPolygonRoom, colour, flags);
    }
    if (chosenFor > 0 && !cancelled && CalcErrorCode == errorBefore) {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        TheFastPathChoice.Note(way.threads, took.count() / static_cast<double>(chosenFor));
    }
    CloseFileChecked(file);
    if (cancelled && CalcErrorCode < kErrCancelled) CalcErrorCode = kErrCancelled;
}

// ---- Colours -----------------------------------------------------------------------------------

uint16_t RgbToColourNumber(uint32_t value) {
    switch (value) {
        case 0x000000: return 0;
        case 0x800000: return 1;
        case 0x008000: return 2;
        case 0x808000: return 3;
        case 0x000080: return 6;
        case 0x800080: return 5;
        case 0xC0C0C0: return 7;
        case 0x808080: return 8;
        case 0xFF0000: return 9;
        case 0x00FF00: return 10;
        case 0xFFFF00: return 11;
        case 0x0000FF: return 12;
        case 0xFF00FF: return 13;
        case 0x00FFFF: return 14;
        default: return 15;
    }
}

uint16_t GetColourRecordColour(const TVectorRecord& record) {
    if (record.Op != op::ToolBall) return 0;
    const float z = record.Z;  // a copy: the packed field is not aligned
    return RgbToColourNumber(std::bit_cast<uint32_t>(z));
}

}  // namespace zevo
