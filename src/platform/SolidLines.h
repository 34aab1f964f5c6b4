// Thin lines in copy mode written straight into a context's image: the pixel walk of
// Polyline for a polyline whose pixels all lie inside the clip, solid or patterned.
// Polyline uses it for such polylines, and a drawing of many small polylines (the layer
// redraw) uses it through a SolidLineTarget or PatternedLineTarget, so both give the
// same pixels. The writers may keep to a band of the image's rows (RowBand): threads
// that write the same polylines in the same order, each in a band of its own, write
// the pixels one thread writes.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Dc.h"

namespace zevo::platform {

// Which pixels a writer stores: every one (AllRows), or those of a band of the image's
// rows (RowBand). A band is told by address: from the leftmost drawable pixel of its
// first row to that of the row after its last, so that the address of a drawable pixel
// lies between the two exactly when its row is in the band. A pixel of another row is
// stored into a spare word instead, without a branch.
struct AllRows {
    static constexpr bool kAll = true;
    static uint32_t* At(uint32_t* p) { return p; }
    static bool Has(const uint32_t*) { return true; }
};
struct RowBand {
    static constexpr bool kAll = false;
    uintptr_t low = 0, high = 0;
    uint32_t* spare = nullptr;
    bool Has(const uint32_t* p) const { return reinterpret_cast<uintptr_t>(p) - low < high - low; }
    uint32_t* At(uint32_t* p) const { return Has(p) ? p : spare; }
};

// Writes count pixels of a line in one value from p on, the first pixel's remainder
// being rem: a step along the major axis each, and one along the minor axis whenever
// the remainder reaches den (the walk of a line from pixel 0, end point left out).
// Gives the minor steps taken.
template <class Int, class Rows = AllRows>
inline Int WriteLinePixels(uint32_t* p, Int count, Int rem, Int den, Int twoMinor, ptrdiff_t majorStep,
                           ptrdiff_t minorStep, uint32_t value, const Rows& rows = Rows{}) {
    // The minor step is taken without a branch (on a line of most slopes it would be
    // mispredicted over and over). The remainder is the lesser, taken without sign, of
    // rem + twoMinor and that less den (which wraps below 0 when no step is due), so
    // each pixel waits on an addition and a selection only.
    using Unsigned = std::make_unsigned_t<Int>;
    Int k = 0;
    Unsigned r = static_cast<Unsigned>(rem);
    const Unsigned plus = static_cast<Unsigned>(twoMinor), over = static_cast<Unsigned>(twoMinor - den);
    *rows.At(p) = value;
    for (Int i = 1; i < count; ++i) {
        const Unsigned stay = r + plus, stepped = r + over;
        r = std::min(stay, stepped);
        const ptrdiff_t minor = -static_cast<ptrdiff_t>(stepped < stay);  // all ones for a minor step
        p += majorStep + (minorStep & minor);
        k -= static_cast<Int>(minor);
        *rows.At(p) = value;
    }
    return k;
}

// The points of a polyline that start a segment painting at least one pixel, as a
// count from the first: every point but the last and the run of points equal to the
// last before it. 0 when no segment has a length.
inline int PaintedPoints(const Point* points, int count) {
    const Point end = points[count - 1];
    int painted = count - 1;
    while (painted > 0 && points[painted - 1].x == end.x && points[painted - 1].y == end.y) --painted;
    return painted;
}

// A box of pixels, right and bottom included.
struct PixelBounds {
    int left, top, right, bottom;
};

// The box of no pixel, which any box widens to itself.
inline constexpr PixelBounds kNoPixels{INT_MAX, INT_MAX, INT_MIN, INT_MIN};

// Widens a box to hold another.
inline void Widen(PixelBounds& box, const PixelBounds& more) {
    box.left = std::min(box.left, more.left);
    box.top = std::min(box.top, more.top);
    box.right = std::max(box.right, more.right);
    box.bottom = std::max(box.bottom, more.bottom);
}

// Writes the segments of points[0 ... painted] (painted from PaintedPoints) in one
// value; logical point (x, y) is the pixel bits[origin + y stride + x], and every pixel
// painted must lie in the image. Every point before the trailing run of points equal
// to the last one starts a segment that paints it (the last of its run of equal points
// does), and in copy mode nothing else is painted but the pixels of the longer
// segments; so a segment of at most one pixel each way writes its start pixel whether
// or not it has a length, without a branch a finely drawn curve would mispredict. The
// box is widened by the last pixel of every longer segment (the box of the painted
// points is the caller's; with it, it is the box of every pixel the polyline has, in
// whichever rows it is written).
template <class Rows = AllRows>
inline void WriteSolidPolyline(uint32_t* bits, ptrdiff_t stride, ptrdiff_t origin, uint32_t value,
                               const Point* points, int painted, PixelBounds& box, const Rows& rows = Rows{}) {
    for (int i = 0; i < painted; ++i) {
#if defined(__SSE2__)
        // Four short segments at a time, tested together: (d + 1) taken without sign is
        // at most 2 for every coordinate step d (d + 1 with the sign bit flipped, a
        // signed comparison). Points i ... i + 4 exist while i + 4 <= painted.
        const __m128i flip = _mm_set1_epi32(INT32_MIN + 1), most = _mm_set1_epi32(INT32_MIN + 2);
        for (; i + 4 <= painted; i += 4) {
            auto pair = [points](int from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(points + from)); };
            const __m128i from01 = pair(i), to01 = pair(i + 1), from23 = pair(i + 2), to23 = pair(i + 3);
            const __m128i far01 = _mm_cmpgt_epi32(_mm_add_epi32(_mm_sub_epi32(to01, from01), flip), most);
            const __m128i far23 = _mm_cmpgt_epi32(_mm_add_epi32(_mm_sub_epi32(to23, from23), flip), most);
            if (_mm_movemask_epi8(_mm_or_si128(far01, far23)) != 0) break;
            for (int k = 0; k < 4; ++k)
                *rows.At(bits + (static_cast<ptrdiff_t>(points[i + k].y) * stride + points[i + k].x + origin)) = value;
        }
        if (i == painted) break;
#endif
        // A run of short segments in a loop of its own, which keeps its few values in
        // registers (each point is read once): each writes its start pixel.
        for (Point p = points[i]; i < painted; ++i) {
            const Point q = points[i + 1];
            if (static_cast<unsigned>(q.x - p.x + 1) > 2u || static_cast<unsigned>(q.y - p.y + 1) > 2u) break;
            *rows.At(bits + (static_cast<ptrdiff_t>(p.y) * stride + p.x + origin)) = value;
            p = q;
        }
        if (i == painted) break;
        const int x0 = points[i].x, y0 = points[i].y;
        const int x1 = points[i + 1].x, y1 = points[i + 1].y;
        const int adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
        uint32_t* const start = bits + (static_cast<ptrdiff_t>(y0) * stride + x0 + origin);
        // The directions and which axis leads are selected by masks, not branches: they
        // change from one line to the next as the drawing goes.
        const int sx = 1 - 2 * static_cast<int>(x1 < x0), sy = 1 - 2 * static_cast<int>(y1 < y0);
        const int xMajor = -static_cast<int>(adx >= ady);  // all ones when x leads
        const int n = ady ^ ((adx ^ ady) & xMajor), minor = adx ^ ady ^ n;
        const ptrdiff_t stepX = sx, stepY = sy * stride;
        const ptrdiff_t majorStep = stepY ^ ((stepX ^ stepY) & static_cast<ptrdiff_t>(xMajor));
        const int k =
            WriteLinePixels<int>(start, n, n, 2 * n, 2 * minor, majorStep, stepX ^ stepY ^ majorStep, value, rows);
        const int alongX = k ^ (((n - 1) ^ k) & xMajor);  // n - 1 when x leads, else k
        const int lastX = x0 + sx * alongX;                // the segment's last pixel
        const int lastY = y0 + sy * ((n - 1) ^ k ^ alongX);
        box.left = std::min(box.left, lastX);
        box.right = std::max(box.right, lastX);
        box.top = std::min(box.top, lastY);
        box.bottom = std::max(box.bottom, lastY);
    }
}

// The image of a context for the line writers below: logical point (x, y) is the pixel
// bits[origin + y stride + x].
struct LineImage {
    uint32_t* bits = nullptr;
    ptrdiff_t stride = 0;
    ptrdiff_t origin = 0;
    // The drawable pixels (image and clip) in logical coordinates, right and bottom left out.
    int left = 0, top = 0, right = 0, bottom = 0;
    int orgX = 0, orgY = 0;  // the window origin: logical (orgX, orgY) is the image's first pixel

    bool operator==(const LineImage&) const = default;
};

// The image of a context with a thin solid pen in copy mode, for WriteSolidPolyline:
// valid while nothing changes the context's pen, raster operation, clip, window origin
// or image.
struct SolidLineTarget : LineImage {
    uint32_t value = 0;  // the pen's pixel
};

// The target of the context; false (and nothing to write to) unless the pen is thin and
// solid, the raster operation copies and some pixel can be drawn.
bool GetSolidLineTarget(Dc* dc, SolidLineTarget& target);

// The image of a context with a thin patterned pen in copy mode, for
// WritePatternedPolyline: valid while nothing changes the context's pen, background,
// raster operation, clip, window origin or image.
struct PatternedLineTarget : LineImage {
    uint32_t penValue = 0;
    uint32_t gapValue = 0;  // the gaps' pixel on an opaque background
    bool opaque = false;
    uint64_t pattern = 0;  // bit s set: pattern position s (modulo 48) is painted
};

// The target of the context; false (and nothing to write to) unless the pen is thin and
// patterned, the raster operation copies and some pixel can be drawn.
bool GetPatternedLineTarget(Dc* dc, PatternedLineTarget& target);

// Writes a polyline whose points all lie in the target's drawable pixels: each segment
// walked as a line is walked from pixel 0, end point left out, the pattern counted on
// along the polyline from position 0; a gap is written in the gap value on an opaque
// background and left alone otherwise. The box is widened by every pixel written.
template <class Rows = AllRows>
inline void WritePatternedPolyline(const PatternedLineTarget& pen, const Point* points, int count, PixelBounds& box,
                                   const Rows& rows = Rows{}) {
    auto put = [&](int x, int y, uint32_t value) {
        uint32_t* const p = pen.bits + (static_cast<ptrdiff_t>(y) * pen.stride + x + pen.origin);
        if (!rows.Has(p)) return;
        *p = value;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
    };
    auto pixel = [&](int x, int y, uint32_t phase) {
        if ((pen.pattern >> phase) & 1)
            put(x, y, pen.penValue);
        else if (pen.opaque)
            put(x, y, pen.gapValue);
    };
    uint32_t phase = 0;  // the pattern position modulo 48
    for (int i = 1; i < count; ++i) {
        const int x0 = points[i - 1].x, y0 = points[i - 1].y;
        const int x1 = points[i].x, y1 = points[i].y;
        const int adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
        if (adx <= 1 && ady <= 1) {
            // At most one pixel, the start (most segments of a finely drawn curve).
            if ((adx | ady) == 0) continue;
            pixel(x0, y0, phase);
            if (++phase == 48) phase = 0;
            continue;
        }
        const bool xMajor = adx >= ady;
        const int n = xMajor ? adx : ady;
        const int twoMinor = 2 * (xMajor ? ady : adx), den = 2 * n;
        const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
        const int majorX = xMajor ? sx : 0, majorY = xMajor ? 0 : sy;
        const int minorX = xMajor ? 0 : sx, minorY = xMajor ? sy : 0;
        int x = x0, y = y0, rem = n;
        for (int k = 0; k < n; ++k) {
            pixel(x, y, phase);
            if (++phase == 48) phase = 0;
            x += majorX;
            y += majorY;
            rem += twoMinor;
            if (rem >= den) {
                rem -= den;
                x += minorX;
                y += minorY;
            }
        }
    }
}
// Writes a polyline in the target's pen clipped to its drawable pixels of rows top ...
// bottom - 1, as Polyline writes it (each segment walked from pixel 0, end point left
// out): the pixels of rows outside are left alone. The box is widened by every pixel
// written.
void WriteClippedSolidPolyline(const SolidLineTarget& target, const Point* points, int count, int top, int bottom,
                               PixelBounds& box);
// Adds pixels written through the target to the area drawn: a box in logical
// coordinates, right and bottom included.
void AddWrittenPixels(Dc* dc, const PixelBounds& box);

}  // namespace zevo::platform
