// Device contexts over Qt images: state, palettes, pixels, lines, shapes, bitmaps
// and device-independent rows. Text is in Fonts.cpp.
#include "platform/Dc.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/DcPrivate.h"
#include "platform/DcQt.h"
#include "platform/SolidLines.h"

namespace zevo::platform {

// ---- Rectangles and pixels ---------------------------------------------------

DeviceRect Intersect(const DeviceRect& a, const DeviceRect& b) {
    DeviceRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.empty()) return DeviceRect{};
    return r;
}

DeviceRect DrawableRect(const Dc& dc) {
    if (!dc.image || dc.image->isNull()) return DeviceRect{};
    DeviceRect r{0, 0, dc.image->width(), dc.image->height()};
    if (dc.clipped) r = Intersect(r, dc.clip);
    return r;
}

void MarkDirty(Dc& dc, const DeviceRect& r) {
    if (r.empty()) return;
    if (!dc.dirty) {
        dc.dirtyRect = r;
        dc.dirty = true;
        return;
    }
    dc.dirtyRect.left = std::min(dc.dirtyRect.left, r.left);
    dc.dirtyRect.top = std::min(dc.dirtyRect.top, r.top);
    dc.dirtyRect.right = std::max(dc.dirtyRect.right, r.right);
    dc.dirtyRect.bottom = std::max(dc.dirtyRect.bottom, r.bottom);
}

namespace {

// Colour value (red low) <-> image pixel (0xAARRGGBB).
uint32_t RgbToPixel(uint32_t c) { return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

uint32_t ApplyRop(int rop, uint32_t p, uint32_t d) {
    switch (rop) {
        case R2_COPYPEN: return p;
        case R2_XORPEN: return p ^ d;
        default: break;
    }
    // The code less one is the truth table of the operation over pen and screen bits.
    const unsigned m = static_cast<unsigned>(rop - 1) & 15u;
    uint32_t r = 0;
    if (m & 8u) r |= p & d;
    if (m & 4u) r |= p & ~d;
    if (m & 2u) r |= ~p & d;
    if (m & 1u) r |= ~p & ~d;
    return r;
}

}  // namespace

uint32_t ResolveColour(const Dc* dc, uint32_t colour) {
    const uint32_t kind = colour >> 24;
    if (kind == 0x01) {
        if (!dc || !dc->palette || dc->palette->entries.empty()) return 0;
        size_t index = colour & 0xFFFF;
        if (index >= dc->palette->entries.size()) index = 0;
        const PaletteEntry& e = dc->palette->entries[index];
        return MakeColour(e.red, e.green, e.blue);
    }
    return colour & 0xFFFFFF;
}

uint32_t ColourToPixel(const Dc& dc, uint32_t colour) { return RgbToPixel(ResolveColour(&dc, colour)); }

uint32_t PixelToColour(uint32_t pixel) { return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16); }

PixelWriter::PixelWriter(Dc& dc, int rop) : dc_(&dc), rop_(rop), clip_(DrawableRect(dc)) {
    if (!clip_.empty()) {
        bits_ = reinterpret_cast<uint32_t*>(dc.image->bits());
        stride_ = static_cast<int>(dc.image->bytesPerLine() / 4);
    }
}

void PixelWriter::Put(int x, int y, uint32_t pixel) {
    if (!Inside(x, y)) return;
    uint32_t* p = PixelAt(x, y);
    *p = 0xFF000000u | (ApplyRop(rop_, pixel, *p) & 0xFFFFFFu);
    Touched(DeviceRect{x, y, x + 1, y + 1});
}

void PixelWriter::FillSpan(int y, int x0, int x1, uint32_t pixel) {
    if (y < clip_.top || y >= clip_.bottom) return;
    x0 = std::max(x0, clip_.left);
    x1 = std::min(x1, clip_.right);
    if (x0 >= x1) return;
    uint32_t* p = PixelAt(0, y);
    if (rop_ == R2_COPYPEN) {
        std::fill(p + x0, p + x1, 0xFF000000u | pixel);
    } else {
        for (int x = x0; x < x1; ++x) p[x] = 0xFF000000u | (ApplyRop(rop_, pixel, p[x]) & 0xFFFFFFu);
    }
    Touched(DeviceRect{x0, y, x1, y + 1});
}

void PixelWriter::Finish() {
    if (touched_ && dc_ != nullptr) MarkDirty(*dc_, bounds_);
    touched_ = false;
}

// ---- System colours and palettes -----------------------------------------------

uint32_t GetSysColor(int index) {
    // The classic Windows scheme, as colour values (red in the low byte).
    static constexpr uint32_t kColours[] = {
        0xC0C0C0,  //  0 scroll bar
        0x808000,  //  1 desktop
        0x800000,  //  2 active caption
        0x808080,  //  3 inactive caption
        0xC0C0C0,  //  4 menu
        0xFFFFFF,  //  5 window
        0x000000,  //  6 window frame
        0x000000,  //  7 menu text
        0x000000,  //  8 window text
        0xFFFFFF,  //  9 caption text
        0xC0C0C0,  // 10 active border
        0xC0C0C0,  // 11 inactive border
        0x808080,  // 12 application workspace
        0x800000,  // 13 highlight
        0xFFFFFF,  // 14 highlight text
        0xC0C0C0,  // 15 button face
        0x808080,  // 16 button shadow
        0x808080,  // 17 grey text
        0x000000,  // 18 button text
        0xC0C0C0,  // 19 inactive caption text
        0xFFFFFF,  // 20 button highlight
        0x000000,  // 21 3D dark shadow
        0xDFDFDF,  // 22 3D light
        0x000000,  // 23 tool-tip text
        0xE1FFFF,  // 24 tool-tip background
        0xB5B5B5,  // 25
        0x800000,  // 26 hot-tracked item
        0xD08410,  // 27 active caption gradient
        0xB5B5B5,  // 28 inactive caption gradient
        0x800000,  // 29 menu highlight
        0xC0C0C0,  // 30 menu bar
    };
    if (index < 0 || index >= static_cast<int>(std::size(kColours))) return 0;
    return kColours[index];
}

Palette* CreatePalette(const PaletteEntry* entries, int count) {
    if (!entries || count < 1 || count > 256) return nullptr;
    auto* p = new Palette;
    p->entries.assign(entries, entries + count);
    return p;
}

void DeletePalette(Palette* palette) { delete palette; }

int PaletteSize(const Palette* palette) { return palette ? static_cast<int>(palette->entries.size()) : 0; }

bool ResizePalette(Palette* palette, int count) {
    if (!palette || count < 1 || count > 256) return false;
    palette->entries.resize(static_cast<size_t>(count));
    return true;
}

int GetPaletteEntries(const Palette* palette, int first, int count, PaletteEntry* out) {
    if (!palette || !out || first < 0 || count <= 0) return 0;
    const int size = PaletteSize(palette);
    int n = 0;
    for (int i = first; i < size && n < count; ++i) out[n++] = palette->entries[static_cast<size_t>(i)];
    return n;
}

int SetPaletteEntries(Palette* palette, int first, int count, const PaletteEntry* entries) {
    if (!palette || !entries || first < 0 || count <= 0) return 0;
    const int size = PaletteSize(palette);
    int n = 0;
    for (int i = first; i < size && n < count; ++i) palette->entries[static_cast<size_t>(i)] = entries[n++];
    return n;
}

int GetNearestPaletteIndex(const Palette* palette, uint32_t colour) {
    if (!palette || palette->entries.empty()) return 0;
    const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    int best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < palette->entries.size(); ++i) {
        const PaletteEntry& e = palette->entries[i];
        const int dr = e.red - r, dg = e.green - g, db = e.blue - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// ---- Contexts ----------------------------------------------------------------------

namespace {

// The drawing code writes 32-bit pixels; other formats are converted once.
void PrepareImage(QImage* image) {
    if (!image || image->isNull()) return;
    const QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        *image = image->convertToFormat(QImage::Format_RGB32);
}

}  // namespace

Dc* CreateDcForImage(QImage* image) {
    auto* dc = new Dc;
    PrepareImage(image);
    dc->image = image;
    return dc;
}

Dc* CreateMemoryDc(int width, int height) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    auto* dc = new Dc;
    dc->ownImage = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
    if (dc->ownImage->isNull()) {
        delete dc;
        return nullptr;
    }
    dc->ownImage->fill(0xFFFFFFFFu);
    dc->image = dc->ownImage.get();
    return dc;
}

void DestroyDc(Dc* dc) { delete dc; }

void RetargetDc(Dc* dc, QImage* image) {
    if (!dc) return;
    PrepareImage(image);
    dc->ownImage.reset();
    dc->image = image;
    dc->dirty = false;
}

QImage* DcImage(Dc* dc) { return dc ? dc->image : nullptr; }

int DcWidth(const Dc* dc) { return dc && dc->image ? dc->image->width() : 0; }
int DcHeight(const Dc* dc) { return dc && dc->image ? dc->image->height() : 0; }

uint32_t GetPixelValue(const Dc* dc, int x, int y) {
    if (!dc || !dc->image || !dc->image->valid(x, y)) return CLR_INVALID;
    return PixelToColour(reinterpret_cast<const uint32_t*>(dc->image->constScanLine(y))[x]);
}

void ClearDc(Dc* dc, uint32_t colour) {
    if (!dc || !dc->image || dc->image->isNull()) return;
    dc->image->fill(ColourToPixel(*dc, colour));
    MarkDirty(*dc, DeviceRect{0, 0, dc->image->width(), dc->image->height()});
}

bool SaveDcImage(const Dc* dc, const std::string& path) {
    if (!dc || !dc->image || dc->image->isNull()) return false;
    return dc->image->save(QString::fromStdString(path));
}

bool TakeDirtyRect(Dc* dc, PixelRect& rect) {
    if (!dc || !dc->dirty) return false;
    rect.left = dc->dirtyRect.left;
    rect.top = dc->dirtyRect.top;
    rect.right = dc->dirtyRect.right;
    rect.bottom = dc->dirtyRect.bottom;
    dc->dirty = false;
    return true;
}

// ---- State ---------------------------------------------------------------------------

void SetPen(Dc* dc, const PenState& pen) {
    if (dc) dc->pen = pen;
}
PenState GetPen(const Dc* dc) { return dc ? dc->pen : PenState{}; }
void SetBrush(Dc* dc, const BrushState& brush) {
    if (dc) dc->brush = brush;
}
BrushState GetBrush(const Dc* dc) { return dc ? dc->brush : BrushState{}; }

int SetRop2(Dc* dc, int rop) {
    if (!dc || rop < R2_BLACK || rop > R2_WHITE) return 0;
    const int old = dc->rop;
    dc->rop = rop;
    return old;
}
int GetRop2(const Dc* dc) { return dc ? dc->rop : 0; }

uint32_t SetTextColor(Dc* dc, uint32_t colour) {
    if (!dc) return CLR_INVALID;
    const uint32_t old = dc->textColour;
    dc->textColour = colour;
    return old;
}

uint32_t SetBkColor(Dc* dc, uint32_t colour) {
    if (!dc) return CLR_INVALID;
    const uint32_t old = dc->bkColour;
    dc->bkColour = colour;
    return old;
}

int SetBkMode(Dc* dc, int mode) {
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}
int GetBkMode(const Dc* dc) { return dc ? dc->bkMode : 0; }

uint32_t SetTextAlign(Dc* dc, uint32_t align) {
    if (!dc) return 0;
    const uint32_t old = dc->textAlign;
    dc->textAlign = align;
    return old;
}

void SelectFont(Dc* dc, const LogFont& font) {
    if (dc) dc->font = font;
}
LogFont GetSelectedFont(const Dc* dc) { return dc ? dc->font : LogFont{}; }

Palette* SelectPalette(Dc* dc, Palette* palette) {
    if (!dc) return nullptr;
    Palette* old = dc->palette;
    dc->palette = palette;
    return old;
}

void SetWindowOrigin(Dc* dc, int x, int y) {
    if (!dc) return;
    dc->orgX = x;
    dc->orgY = y;
}

void GetWindowOrigin(const Dc* dc, int& x, int& y) {
    x = dc ? dc->orgX : 0;
    y = dc ? dc->orgY : 0;
}

void SetClipRect(Dc* dc, int left, int top, int right, int bottom) {
    if (!dc) return;
    dc->clipped = true;
    dc->clip = DeviceRect{left, top, right, bottom};
    if (dc->clip.empty()) dc->clip = DeviceRect{};
}

void ClearClip(Dc* dc) {
    if (!dc) return;
    dc->clipped = false;
    dc->clip = DeviceRect{};
}

void IntersectClipRect(Dc* dc, int left, int top, int right, int bottom) {
    if (!dc) return;
    const DeviceRect r{left - dc->orgX, top - dc->orgY, right - dc->orgX, bottom - dc->orgY};
    if (!dc->clipped) {
        dc->clipped = true;
        dc->clip = r.empty() ? DeviceRect{} : r;
    } else {
        dc->clip = Intersect(dc->clip, r);
    }
}

bool GetClipBox(const Dc* dc, int& left, int& top, int& right, int& bottom) {
    left = top = right = bottom = 0;
    if (!dc) return false;
    const DeviceRect r = DrawableRect(*dc);
    if (r.empty()) return false;
    left = r.left + dc->orgX;
    top = r.top + dc->orgY;
    right = r.right + dc->orgX;
    bottom = r.bottom + dc->orgY;
    return true;
}

// ---- Lines ---------------------------------------------------------------------------

namespace {

// Whether pixel number `step` of a line in this pen style is painted with the pen
// (false: a gap, shown in the background colour when the background is opaque).
bool PenPatternOn(int32_t style, uint32_t step) {
    switch (style) {
        case PS_SOLID: return true;
        case PS_DASH: return step % 24 < 18;
        case PS_DOT: return step % 6 < 3;
        case PS_DASHDOT: {
            const uint32_t s = step % 24;
            return s < 9 || (s >= 15 && s < 18);
        }
        case PS_DASHDOTDOT: {
            const uint32_t s = step % 24;
            return s < 9 || (s >= 12 && s < 15) || (s >= 18 && s < 21);
        }
        default: return (static_cast<uint32_t>(style) & (0x8000u >> (step % 16))) != 0;
    }
}

// Floor and ceiling of a / b (b > 0) in the integer width the caller picked.
template <class Wide>
int64_t FloorDiv(Wide a, Wide b) {
    Wide q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return static_cast<int64_t>(q);
}

template <class Wide>
int64_t CeilDiv(Wide a, Wide b) {
    return -FloorDiv<Wide>(-a, b);
}

// The pixels of the line from (x0, y0) towards (x1, y1), end point left out, that lie
// inside a clip rectangle. Pixel i (0 ... n - 1) lies at major coordinate m0 + sm i
// and minor coordinate n0 + sn k(i), k(i) = floor((2 i dMinor + dMajor) / (2 dMajor)):
// the closed form of Bresenham's rule (minor coordinate rounded, halves forward), so
// a clipped line paints exactly the visible part of the unclipped one.
struct LineSpan {
    int64_t n = 0;               // pixels of the whole line
    int64_t first = 0, end = 0;  // the visible ones: first ... end - 1; none when first >= end
    bool xMajor = true;
    int sm = 1, sn = 1;
    int64_t m0 = 0, n0 = 0, dMajor = 0, dMinor = 0;
    int64_t k = 0, rem = 0;  // k(first) and the remainder of its division by 2 dMajor
    bool whole = false;      // every pixel of the line lies inside the clip
    int64_t kLast = 0;       // k(end - 1) when the line was clipped

    bool Empty() const { return first >= end; }
    int64_t X(int64_t i, int64_t ki) const { return xMajor ? m0 + sm * i : n0 + sn * ki; }
    int64_t Y(int64_t i, int64_t ki) const { return xMajor ? n0 + sn * ki : m0 + sm * i; }
};

// Narrows the span to the clip. Wide is int64_t when every coordinate is below 2^29
// in size (the products below then stay under 2^62), else __int128.
template <class Wide>
void ClipSpan(LineSpan& s, const DeviceRect& clip) {
    const int64_t mLo = s.xMajor ? clip.left : clip.top, mHi = s.xMajor ? clip.right : clip.bottom;  // [lo, hi)
    const int64_t nLo = s.xMajor ? clip.top : clip.left, nHi = s.xMajor ? clip.bottom : clip.right;
    // Step range in which the major coordinate is inside.
    if (s.sm > 0) {
        s.first = std::max(s.first, mLo - s.m0);
        s.end = std::min(s.end, mHi - s.m0);
    } else {
        s.first = std::max(s.first, s.m0 - mHi + 1);
        s.end = std::min(s.end, s.m0 - mLo + 1);
    }
    // The minor offset k(i) must stay inside too.
    const int64_t kMin = s.sn > 0 ? nLo - s.n0 : s.n0 - nHi + 1;
    const int64_t kMax = s.sn > 0 ? nHi - 1 - s.n0 : s.n0 - nLo;
    if (kMax < 0 || kMin > kMax || (s.dMinor == 0 && kMin > 0)) {
        s.end = s.first;
        return;
    }
    const Wide two = 2, dMajor = s.dMajor, dMinor = s.dMinor;
    if (s.dMinor != 0) {
        if (kMin > 0) s.first = std::max(s.first, CeilDiv<Wide>((two * kMin - 1) * dMajor, two * dMinor));
        s.end = std::min(s.end, CeilDiv<Wide>((two * kMax + 1) * dMajor, two * dMinor));
    }
    if (s.first >= s.end) return;
    // Numerator 2 i dMinor + dMajor split into k and remainder, at the first and last step.
    const Wide den = two * dMajor;
    const Wide num = two * s.first * dMinor + dMajor;
    s.k = FloorDiv<Wide>(num, den);
    s.rem = static_cast<int64_t>(num - static_cast<Wide>(s.k) * den);
    s.kLast = FloorDiv<Wide>(two * (s.end - 1) * dMinor + dMajor, den);
}

// Whether both ends of a line lie inside the clip, and so every pixel of it does.
bool EndsInside(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const DeviceRect& clip) {
    return std::min(x0, x1) >= clip.left && std::max(x0, x1) < clip.right && std::min(y0, y1) >= clip.top &&
           std::max(y0, y1) < clip.bottom;
}

// The span of the line from (x0, y0) to (x1, y1) inside the clip.
LineSpan ClipLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const DeviceRect& clip) {
    LineSpan s;
    const int64_t adx = x1 >= x0 ? x1 - x0 : x0 - x1;
    const int64_t ady = y1 >= y0 ? y1 - y0 : y0 - y1;
    s.n = std::max(adx, ady);
    if (s.n == 0 || clip.empty()) return s;
    // Work in (major, minor) coordinates.
    s.xMajor = adx >= ady;
    s.m0 = s.xMajor ? x0 : y0;
    s.n0 = s.xMajor ? y0 : x0;
    s.sm = (s.xMajor ? x1 >= x0 : y1 >= y0) ? 1 : -1;
    s.sn = (s.xMajor ? y1 >= y0 : x1 >= x0) ? 1 : -1;
    s.dMajor = s.xMajor ? adx : ady;
    s.dMinor = s.xMajor ? ady : adx;
    s.end = s.n;
    s.rem = s.dMajor;  // k(0) = 0
    // The common case: both ends inside the clip, so the whole line is, without a division.
    if (EndsInside(x0, y0, x1, y1, clip)) {
        s.whole = true;
        return s;
    }
    // Wholly beyond one side of the clip (the box of its ends holds every pixel): nothing.
    if (std::max(x0, x1) < clip.left || std::min(x0, x1) >= clip.right || std::max(y0, y1) < clip.top ||
        std::min(y0, y1) >= clip.bottom) {
        s.end = s.first;
        return s;
    }
    constexpr int64_t kSmall = int64_t{1} << 29;
    const int64_t size = std::max({std::abs(x0), std::abs(y0), std::abs(x1), std::abs(y1),
                                   std::abs(static_cast<int64_t>(clip.left)), std::abs(static_cast<int64_t>(clip.top)),
                                   std::abs(static_cast<int64_t>(clip.right)), std::abs(static_cast<int64_t>(clip.bottom))});
    if (size < kSmall)
        ClipSpan<int64_t>(s, clip);
    else
        ClipSpan<__int128>(s, clip);
    return s;
}

// Walks the visible pixels of the line from (x0, y0) towards (x1, y1), end point left
// out, calling plot(x, y, i) for each; i is the pixel's number along the line. Gives
// the number of pixels of the whole line.
template <class Plot>
int64_t WalkLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const DeviceRect& clip, Plot&& plot) {
    const LineSpan s = ClipLine(x0, y0, x1, y1, clip);
    const int64_t den = 2 * s.dMajor;
    int64_t k = s.k, rem = s.rem;
    for (int64_t i = s.first; i < s.end; ++i) {
        const int64_t x = s.X(i, k), y = s.Y(i, k);
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
            plot(static_cast<int>(x), static_cast<int>(y), i);
        rem += 2 * s.dMinor;
        if (rem >= den) {
            rem -= den;
            ++k;
        }
    }
    return s.n;
}

// The box of the first and last pixel of a line, which holds all of its pixels.
DeviceRect PixelBox(int ax, int ay, int bx, int by) {
    return DeviceRect{std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1};
}

// Solid thin lines in copy mode make up nearly every redraw. Their fast path writes the
// pixels WalkLine would give straight into the image after one clip per segment, and
// records the box of the first and last pixel once (a line runs monotonously along
// both axes). This part takes a segment the clip cuts. Gives false, having drawn
// nothing, when the clipped ends are not inside the clip, which leaves the segment to
// the general path.
bool WriteSolidCopySpan(PixelWriter& w, uint32_t pixel, const LineSpan& s) {
    if (s.Empty()) return true;
    const DeviceRect& clip = w.Clip();
    auto inside = [&clip](int64_t x, int64_t y) {
        return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
    };
    const int64_t fx = s.X(s.first, s.k), fy = s.Y(s.first, s.k);
    if (!s.whole && (!inside(fx, fy) || !inside(s.X(s.end - 1, s.kLast), s.Y(s.end - 1, s.kLast)))) return false;

    const ptrdiff_t majorStep = s.xMajor ? s.sm : s.sm * w.Stride();
    const ptrdiff_t minorStep = s.xMajor ? s.sn * w.Stride() : s.sn;
    const int64_t k = s.k + WriteLinePixels<int64_t>(w.PixelAt(static_cast<int>(fx), static_cast<int>(fy)),
                                                     s.end - s.first, s.rem, 2 * s.dMajor, 2 * s.dMinor, majorStep,
                                                     minorStep, 0xFF000000u | pixel);
    w.Touched(PixelBox(static_cast<int>(fx), static_cast<int>(fy), static_cast<int>(s.X(s.end - 1, k)),
                       static_cast<int>(s.Y(s.end - 1, k))));
    return true;
}

// The pixel colours of a thin line in the context's pen and background.
struct ThinPen {
    int32_t style;
    uint32_t penPixel;
    uint32_t bkPixel;  // gaps of an opaque pattern only
    bool opaque;
};

ThinPen MakeThinPen(const Dc& dc) {
    const bool opaque = dc.bkMode == OPAQUE && dc.pen.style != PS_SOLID;
    return ThinPen{dc.pen.style, ColourToPixel(dc, dc.pen.colour), opaque ? ColourToPixel(dc, dc.bkColour) : 0,
                   opaque};
}

// The fast path for a solid copy-pen segment with both ends inside the clip, and so
// every pixel: the walk of WalkLine from pixel 0 over the image rows, in
// 32-bit arithmetic (the image is at most 32767 pixels wide and high). Gives the
// number of pixels of the line.
inline int64_t SolidCopyInside(PixelWriter& w, uint32_t pixel, int x0, int y0, int x1, int y1) {
    const int adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
    const bool xMajor = adx >= ady;
    const int n = xMajor ? adx : ady;
    if (n == 0) return 0;
    const int twoMinor = 2 * (xMajor ? ady : adx);
    const ptrdiff_t stepX = x1 >= x0 ? 1 : -1, stepY = y1 >= y0 ? w.Stride() : -w.Stride();
    const ptrdiff_t majorStep = xMajor ? stepX : stepY, minorStep = xMajor ? stepY : stepX;
    const int k =
        WriteLinePixels<int>(w.PixelAt(x0, y0), n, n, 2 * n, twoMinor, majorStep, minorStep, 0xFF000000u | pixel);
    const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    w.Touched(PixelBox(x0, y0, xMajor ? x0 + sx * (n - 1) : x0 + sx * k, xMajor ? y0 + sy * k : y0 + sy * (n - 1)));
    return n;
}

// A segment of a thin line that is not wholly inside the clip or not drawn with a solid
// copy pen: the clipped fast path where it applies, else WalkLine and the pixel writer.
[[gnu::noinline]] void ThinSegmentGeneral(PixelWriter& w, const ThinPen& pen, int64_t x0, int64_t y0, int64_t x1,
                                          int64_t y1, uint32_t& step) {
    const uint32_t base = step;
    if (pen.style == PS_SOLID && w.Rop() == R2_COPYPEN) {
        const LineSpan s = ClipLine(x0, y0, x1, y1, w.Clip());
        if (WriteSolidCopySpan(w, pen.penPixel, s)) {
            step = base + static_cast<uint32_t>(s.n);
            return;
        }
    }
    const int64_t n = WalkLine(x0, y0, x1, y1, w.Clip(), [&](int x, int y, int64_t i) {
        const uint32_t s = base + static_cast<uint32_t>(i);
        if (PenPatternOn(pen.style, s))
            w.Put(x, y, pen.penPixel);
        else if (pen.opaque)
            w.Put(x, y, pen.bkPixel);
    });
    step = base + static_cast<uint32_t>(n);
}

// One segment of a thin line, in device coordinates; the pattern position runs on.
// A solid copy-pen segment inside the clip, the most common of all, is drawn here in
// the caller's loop; every other goes to ThinSegmentGeneral.
inline void ThinSegment(PixelWriter& w, const ThinPen& pen, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                        uint32_t& step) {
    if (pen.style == PS_SOLID && w.Rop() == R2_COPYPEN && EndsInside(x0, y0, x1, y1, w.Clip())) {
        step += static_cast<uint32_t>(SolidCopyInside(w, pen.penPixel, static_cast<int>(x0), static_cast<int>(y0),
                                                      static_cast<int>(x1), static_cast<int>(y1)));
        return;
    }
    ThinSegmentGeneral(w, pen, x0, y0, x1, y1, step);
}

// A solid copy-pen polyline whose points all lie inside the clip, and so every pixel of
// it, the common case of a redraw: written by WriteSolidPolyline, in 32-bit arithmetic
// without a clip test. False, having drawn nothing, when a point lies outside the clip.
[[gnu::noinline]] bool SolidCopyPolylineInside(PixelWriter& w, uint32_t pixel, const Point* points, int count,
                                               int orgX, int orgY) {
    const DeviceRect& clip = w.Clip();
    const Point end = points[count - 1];
    const int painted = PaintedPoints(points, count);
    if (painted == 0) return true;  // every segment has no length
    PixelBounds box{points[0].x, points[0].y, points[0].x, points[0].y};  // the box of the painted points
    for (int i = 1; i < painted; ++i) {
        box.left = std::min(box.left, points[i].x);
        box.right = std::max(box.right, points[i].x);
        box.top = std::min(box.top, points[i].y);
        box.bottom = std::max(box.bottom, points[i].y);
    }
    const int64_t lowX = std::min(box.left, end.x), highX = std::max(box.right, end.x);
    const int64_t lowY = std::min(box.top, end.y), highY = std::max(box.bottom, end.y);
    if (lowX - orgX < clip.left || highX - orgX >= clip.right || lowY - orgY < clip.top || highY - orgY >= clip.bottom)
        return false;
    WriteSolidPolyline(w.PixelAt(0, 0), w.Stride(), -static_cast<ptrdiff_t>(orgY) * w.Stride() - orgX,
                       0xFF000000u | pixel, points, painted, box);
    w.Touched(DeviceRect{box.left - orgX, box.top - orgY, box.right + 1 - orgX, box.bottom + 1 - orgY});
    return true;
}

// The pattern of a pen style as one bit per position, for positions modulo 48 (a
// multiple of every pattern's period: 6, 16 and 24).
// The last style asked for is kept: a drawing asks for the same one over and over.
uint64_t PatternBits(int32_t style) {
    thread_local int32_t keptStyle = PS_SOLID;
    thread_local uint64_t keptBits = (uint64_t{1} << 48) - 1;
    if (style != keptStyle) {
        uint64_t bits = 0;
        for (uint32_t s = 0; s < 48; ++s)
            if (PenPatternOn(style, s)) bits |= uint64_t{1} << s;
        keptStyle = style;
        keptBits = bits;
    }
    return keptBits;
}

// A patterned copy-pen polyline whose points all lie inside the clip, and so every pixel
// of it (the dotted overlay of a filled contour, the dashed lines of the view), written by
// WritePatternedPolyline. False, having drawn nothing, when a point lies outside the clip.
[[gnu::noinline]] bool PatternedCopyPolylineInside(PixelWriter& w, const ThinPen& pen, const Point* points, int count,
                                                   int orgX, int orgY) {
    const DeviceRect& clip = w.Clip();
    for (int i = 0; i < count; ++i) {
        const int64_t x = int64_t{points[i].x} - orgX, y = int64_t{points[i].y} - orgY;
        if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return false;
    }
    PatternedLineTarget target;
    target.bits = w.PixelAt(0, 0);
    target.stride = w.Stride();
    target.origin = -static_cast<ptrdiff_t>(orgY) * w.Stride() - orgX;
    target.penValue = 0xFF000000u | pen.penPixel;
    target.gapValue = 0xFF000000u | pen.bkPixel;
    target.opaque = pen.opaque;
    target.pattern = PatternBits(pen.style);
    PixelBounds box = kNoPixels;
    WritePatternedPolyline(target, points, count, box);
    if (box.left <= box.right)
        w.Touched(DeviceRect{box.left - orgX, box.top - orgY, box.right + 1 - orgX, box.bottom + 1 - orgY});
    return true;
}

bool IsWidePen(const PenState& pen) { return pen.width > 1; }

// ---- Masks ---------------------------------------------------------------------

// An 8-bit coverage mask over a device box; painting on it uses device coordinates.
struct Mask {
    DeviceRect box;
    QImage image;

    explicit Mask(const DeviceRect& r) : box(r) {
        if (!r.empty()) {
            image = QImage(r.right - r.left, r.bottom - r.top, QImage::Format_Alpha8);
            image.fill(0);
        }
    }
    bool Valid() const { return !image.isNull(); }
    bool At(int x, int y) const {
        if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return false;
        return image.constScanLine(y - box.top)[x - box.left] != 0;
    }
    void Clear(int x, int y) {
        if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return;
        image.scanLine(y - box.top)[x - box.left] = 0;
    }
};

// A painter on the mask with device coordinates, no antialiasing, solid coverage.
void BeginMaskPainter(QPainter& p, Mask& m) {
    p.begin(&m.image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(-m.box.left, -m.box.top);
}

QPen MaskPen(int width) {
    QPen pen(QColor(255, 255, 255, 255));
    pen.setWidth(std::max(width, 1));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The brush of the context as a colour per device pixel.
struct BrushPaint {
    bool hollow = true;
    bool hatched = false;
    int32_t hatch = 0;
    bool opaque = false;
    uint32_t fg = 0, bg = 0;

    // False when the pixel is left alone.
    bool At(int x, int y, uint32_t& pixel) const {
        if (hollow) return false;
        if (!hatched) {
            pixel = fg;
            return true;
        }
        if (HatchOn(x, y)) {
            pixel = fg;
            return true;
        }
        if (opaque) {
            pixel = bg;
            return true;
        }
        return false;
    }
    bool HatchOn(int x, int y) const {
        const bool h = (y & 7) == 0, v = (x & 7) == 0;
        const bool f = ((x - y) & 7) == 0, b = ((x + y) & 7) == 0;
        switch (hatch) {
            case HS_HORIZONTAL: return h;
            case HS_VERTICAL: return v;
            case HS_FDIAGONAL: return f;
            case HS_BDIAGONAL: return b;
            case HS_CROSS: return h || v;
            case HS_DIAGCROSS: return f || b;
            default: return h;
        }
    }
};

BrushPaint MakeBrushPaint(const Dc& dc) {
    BrushPaint b;
    b.hollow = dc.brush.style == BS_HOLLOW;
    b.hatched = dc.brush.style == BS_HATCHED;
    b.hatch = dc.brush.hatch;
    b.opaque = dc.bkMode == OPAQUE;
    b.fg = ColourToPixel(dc, dc.brush.colour);
    b.bg = ColourToPixel(dc, dc.bkColour);
    return b;
}

// Calls paint(y, x0, x1) for every run of covered pixels x0 ... x1 - 1 of a mask row
// (row holds the pixels box.left ... box.right - 1).
template <class Paint>
void ForEachRun(const uint8_t* row, int y, const DeviceRect& box, Paint&& paint) {
    const int width = box.right - box.left;
    int i = 0;
    while (i < width) {
        while (i < width && row[i] == 0) ++i;
        const int start = i;
        while (i < width && row[i] != 0) ++i;
        if (i > start) paint(y, box.left + start, box.left + i);
    }
}

// The covered pixels of mask rows (row(y) gives the row of device row y) painted with
// the brush: solid brushes a run at a time.
void PaintSpanWithBrush(PixelWriter& w, int y, int x0, int x1, const BrushPaint& brush) {
    if (brush.hollow) return;
    if (!brush.hatched) {
        w.FillSpan(y, x0, x1, brush.fg);
        return;
    }
    for (int x = x0; x < x1; ++x) {
        uint32_t pixel;
        if (brush.At(x, y, pixel)) w.Put(x, y, pixel);
    }
}

template <class Row>
void PaintRowsWithBrush(PixelWriter& w, const DeviceRect& box, Row&& row, const BrushPaint& brush) {
    if (box.empty() || brush.hollow) return;
    for (int y = box.top; y < box.bottom; ++y)
        ForEachRun(row(y), y, box, [&](int ry, int x0, int x1) { PaintSpanWithBrush(w, ry, x0, x1, brush); });
}

void PaintMaskSolid(PixelWriter& w, const Mask& m, uint32_t pixel) {
    if (!m.Valid()) return;
    for (int y = m.box.top; y < m.box.bottom; ++y)
        ForEachRun(m.image.constScanLine(y - m.box.top), y, m.box,
                   [&](int ry, int x0, int x1) { w.FillSpan(ry, x0, x1, pixel); });
}

// The device box of points (logical), widened by a margin, within the drawable area.
DeviceRect PointsBox(const Dc& dc, const Point* points, int count, int margin) {
    int64_t l = INT64_MAX, t = INT64_MAX, r = INT64_MIN, b = INT64_MIN;
    for (int i = 0; i < count; ++i) {
        const int64_t x = static_cast<int64_t>(points[i].x) - dc.orgX;
        const int64_t y = static_cast<int64_t>(points[i].y) - dc.orgY;
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x);
        b = std::max(b, y);
    }
    const DeviceRect drawable = DrawableRect(dc);
    DeviceRect box{static_cast<int>(std::max<int64_t>(l - margin, drawable.left)),
                   static_cast<int>(std::max<int64_t>(t - margin, drawable.top)),
                   static_cast<int>(std::min<int64_t>(r + margin + 1, drawable.right)),
                   static_cast<int>(std::min<int64_t>(b + margin + 1, drawable.bottom))};
    if (box.empty()) return DeviceRect{};
    return box;
}

// Device points for Qt's strokes, coordinates kept within a range Qt's rasteriser handles
// (far points only change the shape outside the box), at pixel centres (offset 0.5).
QPolygonF DevicePolygon(const Dc& dc, const Point* points, int count, double offset) {
    QPolygonF poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double x = std::clamp(static_cast<double>(points[i].x) - dc.orgX, -4.0e6, 4.0e6);
        const double y = std::clamp(static_cast<double>(points[i].y) - dc.orgY, -4.0e6, 4.0e6);
        poly << QPointF(x + offset, y + offset);
    }
    return poly;
}

// The coverage of a polygon fill: one byte per pixel of a device box, kept in the
// context's scratch buffer so that filling allocates nothing once the buffer has grown.
struct FillMask {
    DeviceRect box;
    std::vector<uint8_t>& bytes;
    int width = 0;

    FillMask(std::vector<uint8_t>& buffer, const DeviceRect& r) : box(r), bytes(buffer) {
        if (r.empty()) return;
        width = r.right - r.left;
        const size_t size = static_cast<size_t>(width) * static_cast<size_t>(r.bottom - r.top);
        if (bytes.size() < size) bytes.resize(size);
        std::fill(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size), uint8_t{0});
    }
    bool Valid() const { return !box.empty(); }
    uint8_t* Row(int y) { return bytes.data() + static_cast<size_t>(y - box.top) * static_cast<size_t>(width); }
    const uint8_t* Row(int y) const {
        return bytes.data() + static_cast<size_t>(y - box.top) * static_cast<size_t>(width);
    }
    void Clear(int x, int y) {
        if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return;
        Row(y)[x - box.left] = 0;
    }
};

// The interior of a polygon (alternate rule) within a device box, as runs of pixels
// span(y, x0, x1) (x1 excluded), row by row. Rows are sampled at their centres (which
// never meet a vertex); on a row the pixels from floor(X + 1/2) of one crossing X up to
// that of the next are inside, the crossings stepped down each edge in 16.16 fixed point
// from its upper end with the slope truncated to 16 fractional bits, as the rasteriser of
// the earlier fills (Qt's aliased scan converter) stepped them, so that the shapes the
// program draws keep their pixels. Points are taken as device points, each coordinate
// kept within +-4,000,000 (far points only change the shape outside the box).
template <class Span>
void ScanPolygon(ScanRoom& room, int64_t orgX, int64_t orgY, const Point* points, int count, const DeviceRect& box,
                 Span&& span) {
    using Edge = ScanEdge;
    constexpr int64_t kFar = 4000000;
    constexpr int64_t kOne = 65536, kHalf = 32768;
    auto device = [&](const Point& p) {
        return std::pair<int64_t, int64_t>{std::clamp<int64_t>(static_cast<int64_t>(p.x) - orgX, -kFar, kFar),
                                           std::clamp<int64_t>(static_cast<int64_t>(p.y) - orgY, -kFar, kFar)};
    };
    std::vector<Edge>& edges = room.edges;
    std::vector<Edge*>& active = room.active;
    std::vector<int64_t>& crossings = room.crossings;
    edges.clear();
    active.clear();
    for (int i = 0; i < count; ++i) {
        auto [ax, ay] = device(points[i]);
        auto [bx, by] = device(points[(i + 1) % count]);
        if (ay == by) continue;
        if (ay > by) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        if (by <= box.top || ay >= box.bottom) continue;
        // The slope in 16.16 truncated towards zero; the crossing at the centre of row ay
        // from the upper end (x + 1/2 in 16.16), half a row's step further.
        const auto slope = static_cast<int64_t>(static_cast<double>(bx - ax) / static_cast<double>(by - ay) *
                                                static_cast<double>(kOne));
        edges.push_back(Edge{ay, by, ax * kOne + kHalf + ((slope * kHalf) >> 16), slope});
    }
    if (edges.size() < 2) return;
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
    const int64_t firstRow = std::max<int64_t>(box.top, edges.front().top);
    size_t next = 0;  // the first edge not yet taken in
    for (int64_t y = firstRow; y < box.bottom; ++y) {
        while (next < edges.size() && edges[next].top <= y) active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->bottom <= y; }),
                     active.end());
        if (active.empty()) {
            if (next == edges.size()) break;
            continue;
        }
        crossings.clear();
        for (const Edge* e : active) crossings.push_back((e->x + (y - e->top) * e->step) >> 16);
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const int64_t x0 = std::max<int64_t>(crossings[k], box.left);
            const int64_t x1 = std::min<int64_t>(crossings[k + 1], box.right);
            if (x0 < x1) span(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1));
        }
    }
}

// ---- Small shapes ----------------------------------------------------------------

// A polygon drawn in copy mode with a solid one-pixel pen and a solid brush of the pen's
// colour paints its interior and its outline alike: the pixels of the shape depend on
// its points relative to the first one only. The wide lines draw the same few discs and
// short segments over and over; the pixels of such shapes are kept and painted as runs.
constexpr int kShapePoints = 32;  // shapes of at most this many points
constexpr int kShapeSize = 64;    // and within a box this wide and high
constexpr int kGroupPolygons = 4;  // groups drawn together of at most this many polygons
constexpr int kGroupPoints = 64;   // and points

bool IsOneColourShape(const Dc& dc, int count) {
    return count >= 3 && count <= kShapePoints && dc.rop == R2_COPYPEN && dc.pen.style == PS_SOLID &&
           dc.pen.width <= 1 && dc.brush.style == BS_SOLID &&
           (dc.pen.colour == dc.brush.colour || ResolveColour(&dc, dc.pen.colour) == ResolveColour(&dc, dc.brush.colour));
}

// The key of a small shape: its polygons (counts[i] points each, one after the other) by
// their points relative to the very first, hashed; never 0. 0 for a shape too large to keep.
uint64_t ShapeKey(const Point* points, const int* counts, int polygons) {
    uint64_t h = 1469598103934665603ull ^ static_cast<uint64_t>(polygons);
    int total = 0;
    for (int k = 0; k < polygons; ++k) {
        h = (h ^ static_cast<uint64_t>(counts[k])) * 1099511628211ull;
        total += counts[k];
    }
    // Four points of 16 bits to a word, each word mixed in.
    uint64_t word = 0;
    for (int i = 1; i < total; ++i) {
        const int64_t x = int64_t{points[i].x} - points[0].x, y = int64_t{points[i].y} - points[0].y;
        if (x < -kShapeSize || x > kShapeSize || y < -kShapeSize || y > kShapeSize) return 0;
        word = (word << 16) | static_cast<uint64_t>((x + 128) | ((y + 128) << 8));
        if (i % 4 == 0) {
            h = (h ^ word) * 1099511628211ull;
            word = 0;
        }
    }
    h = (h ^ word) * 1099511628211ull;
    h ^= h >> 29;
    return h | 1;
}

bool SameShape(const ShapeRuns& kept, const Point* points, const int* counts, int polygons) {
    if (kept.counts.size() != static_cast<size_t>(polygons)) return false;
    size_t total = 0;
    for (int k = 0; k < polygons; ++k) {
        if (kept.counts[static_cast<size_t>(k)] != counts[k]) return false;
        total += static_cast<size_t>(counts[k]);
    }
    if (kept.points.size() != total) return false;
    for (size_t i = 1; i < total; ++i)
        if (kept.points[i].x != points[i].x - points[0].x || kept.points[i].y != points[i].y - points[0].y) return false;
    return true;
}

// The runs of a shape whose first point lies at (0, 0): the interiors as the fill scans
// them and the outlines as the thin pen walks them, polygon after polygon. The shape lies
// within kShapeSize of its first point.
void MeasureShape(Dc& dc, const Point* points, const int* counts, int polygons, std::vector<PixelRun>& runs,
                  DeviceRect& runsBox) {
    int total = 0;
    for (int k = 0; k < polygons; ++k) total += counts[k];
    int left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 1; i < total; ++i) {
        left = std::min(left, points[i].x - points[0].x);
        right = std::max(right, points[i].x - points[0].x);
        top = std::min(top, points[i].y - points[0].y);
        bottom = std::max(bottom, points[i].y - points[0].y);
    }
    const DeviceRect box{left, top, right + 1, bottom + 1};
    const int width = box.right - box.left;
    std::vector<uint8_t>& mask = dc.scan.mask;
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(box.bottom - box.top);
    if (mask.size() < size) mask.resize(size);
    std::fill(mask.begin(), mask.begin() + static_cast<ptrdiff_t>(size), uint8_t{0});
    auto at = [&](int x, int y) -> uint8_t& {
        return mask[static_cast<size_t>(y - box.top) * static_cast<size_t>(width) + static_cast<size_t>(x - box.left)];
    };
    const Point* polygon = points;
    for (int k = 0; k < polygons; ++k) {
        const int count = counts[k];
        // The very first point taken as the origin.
        ScanPolygon(dc.scan, points[0].x, points[0].y, polygon, count, box, [&](int y, int x0, int x1) {
            for (int x = x0; x < x1; ++x) at(x, y) = 1;
        });
        for (int i = 0; i < count; ++i) {
            const Point& a = polygon[i];
            const Point& b = polygon[(i + 1) % count];
            WalkLine(a.x - points[0].x, a.y - points[0].y, b.x - points[0].x, b.y - points[0].y, box,
                     [&](int x, int y, int64_t) { at(x, y) = 1; });
        }
        polygon += count;
    }
    runs.clear();
    runsBox = DeviceRect{};
    for (int y = box.top; y < box.bottom; ++y)
        ForEachRun(&at(box.left, y), y, box, [&](int ry, int x0, int x1) {
            runsBox = runs.empty() ? DeviceRect{x0, ry, x1, ry + 1}
                                   : DeviceRect{std::min(runsBox.left, x0), runsBox.top, std::max(runsBox.right, x1),
                                                ry + 1};
            runs.push_back(PixelRun{ry, x0, x1});
        });
}

// The runs of the shape when it is kept, or measured now when it was drawn lately (most
// shapes are drawn once, the discs and short segments of the wide lines over and over);
// nullptr otherwise.
const ShapeRuns* RunsOfShape(Dc& dc, const Point* points, const int* counts, int polygons) {
    const uint64_t key = ShapeKey(points, counts, polygons);
    if (key == 0) return nullptr;
    ScanRoom& room = dc.scan;
    if (room.shapes.empty()) {
        room.shapes.resize(2 * kShapeSets);
        room.seen.assign(kSeenSlots, 0);
    }
    ++room.uses;
    ShapeRuns* set = &room.shapes[2 * (key % kShapeSets)];
    for (int way = 0; way < 2; ++way)
        if (set[way].key == key && SameShape(set[way], points, counts, polygons)) {
            set[way].lastUse = room.uses;
            return &set[way];
        }
    // Kept from the third time on: the low bit of a key (always 1) is clear in the table
    // after the first sighting and set after the second.
    uint64_t& seen = room.seen[(key >> 7) % kSeenSlots];
    if (seen != key) {
        seen = seen == (key & ~uint64_t{1}) ? key : key & ~uint64_t{1};
        return nullptr;
    }
    ShapeRuns& slot = set[0].lastUse <= set[1].lastUse ? set[0] : set[1];
    slot.lastUse = room.uses;
    MeasureShape(dc, points, counts, polygons, slot.runs, slot.box);
    slot.key = key;
    slot.counts.assign(counts, counts + polygons);
    int total = 0;
    for (int k = 0; k < polygons; ++k) total += counts[k];
    slot.points.resize(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i)
        slot.points[static_cast<size_t>(i)] = Point{points[i].x - points[0].x, points[i].y - points[0].y};
    return &slot;
}

// A kept shape painted with its first point at the logical point (copy mode, the pen's
// colour).
void PaintShape(Dc& dc, const ShapeRuns& shape, const Point& first) {
    const int64_t ox = static_cast<int64_t>(first.x) - dc.orgX;
    const int64_t oy = static_cast<int64_t>(first.y) - dc.orgY;
    PixelWriter w(dc, dc.rop);
    const DeviceRect& clip = w.Clip();
    const uint32_t pixel = ColourToPixel(dc, dc.pen.colour);
    if (!shape.runs.empty() && ox + shape.box.left >= clip.left && ox + shape.box.right <= clip.right &&
        oy + shape.box.top >= clip.top && oy + shape.box.bottom <= clip.bottom) {
        // Wholly inside: straight into the image (copy mode).
        const int x = static_cast<int>(ox), y = static_cast<int>(oy);
        for (const PixelRun& r : shape.runs) {
            uint32_t* row = w.PixelAt(x, y + r.y);
            std::fill(row + r.x0, row + r.x1, 0xFF000000u | pixel);
        }
        w.Touched(DeviceRect{x + shape.box.left, y + shape.box.top, x + shape.box.right, y + shape.box.bottom});
        return;
    }
    for (const PixelRun& r : shape.runs) {
        const int64_t y = oy + r.y;
        if (y < clip.top || y >= clip.bottom) continue;
        const int64_t x0 = std::max<int64_t>(ox + r.x0, clip.left), x1 = std::min<int64_t>(ox + r.x1, clip.right);
        if (x0 < x1) w.FillSpan(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1), pixel);
    }
}

void WidePolyline(Dc& dc, const Point* points, int count, bool closed) {
    const int margin = dc.pen.width / 2 + 2;
    Mask m(PointsBox(dc, points, count, margin));
    if (!m.Valid()) return;
    {
        QPainter p;
        BeginMaskPainter(p, m);
        p.setPen(MaskPen(dc.pen.width));
        p.setBrush(Qt::NoBrush);
        const QPolygonF poly = DevicePolygon(dc, points, count, 0.5);
        if (count == 1 || (count == 2 && poly[0] == poly[1])) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 255));
            const double r = dc.pen.width / 2.0;
            p.drawEllipse(poly[0], r, r);
        } else if (closed) {
            p.drawPolygon(poly);
        } else {
            p.drawPolyline(poly);
        }
    }
    PixelWriter w(dc, dc.rop);
    PaintMaskSolid(w, m, ColourToPixel(dc, dc.pen.colour));
}

}  // namespace

void MoveTo(Dc* dc, int x, int y) {
    if (!dc) return;
    dc->curX = x;
    dc->curY = y;
    dc->styleStep = 0;
}

void GetCurrentPosition(const Dc* dc, int& x, int& y) {
    x = dc ? dc->curX : 0;
    y = dc ? dc->curY : 0;
}

void LineTo(Dc* dc, int x, int y) {
    if (!dc) return;
    const int x0 = dc->curX, y0 = dc->curY;
    dc->curX = x;
    dc->curY = y;
    if (dc->pen.style == PS_NULL || !dc->image) return;
    if (IsWidePen(dc->pen)) {
        const Point pts[2] = {{x0, y0}, {x, y}};
        WidePolyline(*dc, pts, 2, false);
        return;
    }
    PixelWriter w(*dc, dc->rop);
    ThinSegment(w, MakeThinPen(*dc), static_cast<int64_t>(x0) - dc->orgX, static_cast<int64_t>(y0) - dc->orgY,
                static_cast<int64_t>(x) - dc->orgX, static_cast<int64_t>(y) - dc->orgY, dc->styleStep);
}

void Polyline(Dc* dc, const Point* points, int count) {
    if (!dc || !points || count < 2 || dc->pen.style == PS_NULL || !dc->image) return;
    if (IsWidePen(dc->pen)) {
        WidePolyline(*dc, points, count, false);
        return;
    }
    PixelWriter w(*dc, dc->rop);
    const ThinPen pen = MakeThinPen(*dc);
    if (pen.style == PS_SOLID && w.Rop() == R2_COPYPEN &&
        SolidCopyPolylineInside(w, pen.penPixel, points, count, dc->orgX, dc->orgY))
        return;
    if (pen.style != PS_SOLID && w.Rop() == R2_COPYPEN &&
        PatternedCopyPolylineInside(w, pen, points, count, dc->orgX, dc->orgY))
        return;
    uint32_t step = 0;
    for (int i = 1; i < count; ++i)
        ThinSegment(w, pen, static_cast<int64_t>(points[i - 1].x) - dc->orgX,
                    static_cast<int64_t>(points[i - 1].y) - dc->orgY, static_cast<int64_t>(points[i].x) - dc->orgX,
                    static_cast<int64_t>(points[i].y) - dc->orgY, step);
}

namespace {

// The image and drawable pixels of a context with a thin pen in copy mode; false, having
// taken nothing, when no pixel can be drawn.
bool TakeLineImage(const Dc& dc, LineImage& image) {
    if (!dc.image || IsWidePen(dc.pen) || dc.rop != R2_COPYPEN) return false;
    const DeviceRect clip = DrawableRect(dc);
    if (clip.empty()) return false;
    image.bits = reinterpret_cast<uint32_t*>(dc.image->bits());
    image.stride = static_cast<ptrdiff_t>(dc.image->bytesPerLine() / 4);
    image.origin = -static_cast<ptrdiff_t>(dc.orgY) * image.stride - dc.orgX;
    image.left = clip.left + dc.orgX;
    image.top = clip.top + dc.orgY;
    image.right = clip.right + dc.orgX;
    image.bottom = clip.bottom + dc.orgY;
    image.orgX = dc.orgX;
    image.orgY = dc.orgY;
    return true;
}

}  // namespace

bool GetSolidLineTarget(Dc* dc, SolidLineTarget& target) {
    target = SolidLineTarget{};
    if (!dc || dc->pen.style != PS_SOLID || !TakeLineImage(*dc, target)) return false;
    target.value = 0xFF000000u | MakeThinPen(*dc).penPixel;
    return true;
}

void WriteClippedSolidPolyline(const SolidLineTarget& target, const Point* points, int count, int top, int bottom,
                               PixelBounds& box) {
    const DeviceRect clip{target.left - target.orgX, std::max(top, target.top) - target.orgY,
                          target.right - target.orgX, std::min(bottom, target.bottom) - target.orgY};
    if (clip.empty()) return;
    const int stride = static_cast<int>(target.stride);
    PixelWriter w(target.bits, stride, clip);
    const ThinPen pen{PS_SOLID, target.value, 0, false};
    uint32_t step = 0;
    for (int i = 1; i < count; ++i)
        ThinSegment(w, pen, int64_t{points[i - 1].x} - target.orgX, int64_t{points[i - 1].y} - target.orgY,
                    int64_t{points[i].x} - target.orgX, int64_t{points[i].y} - target.orgY, step);
    DeviceRect touched;
    if (!w.TouchedBox(touched)) return;
    Widen(box, PixelBounds{touched.left + target.orgX, touched.top + target.orgY, touched.right - 1 + target.orgX,
                           touched.bottom - 1 + target.orgY});
}

bool GetPatternedLineTarget(Dc* dc, PatternedLineTarget& target) {
    target = PatternedLineTarget{};
    if (!dc || dc->pen.style == PS_SOLID || dc->pen.style == PS_NULL || !TakeLineImage(*dc, target)) return false;
    const ThinPen pen = MakeThinPen(*dc);
    target.penValue = 0xFF000000u | pen.penPixel;
    target.gapValue = 0xFF000000u | pen.bkPixel;
    target.opaque = pen.opaque;
    target.pattern = PatternBits(pen.style);
    return true;
}

void AddWrittenPixels(Dc* dc, const PixelBounds& box) {
    if (!dc || box.left > box.right || box.top > box.bottom) return;
    MarkDirty(*dc, DeviceRect{box.left - dc->orgX, box.top - dc->orgY, box.right + 1 - dc->orgX,
                              box.bottom + 1 - dc->orgY});
}

void Polygon(Dc* dc, const Point* points, int count) {
    if (!dc || !points || count < 2 || !dc->image) return;
    if (IsOneColourShape(*dc, count)) {
        if (const ShapeRuns* shape = RunsOfShape(*dc, points, &count, 1)) {
            PaintShape(*dc, *shape, points[0]);
            return;
        }
    }
    const bool outline = dc->pen.style != PS_NULL;
    const bool wide = outline && IsWidePen(dc->pen);
    const BrushPaint brush = MakeBrushPaint(*dc);
    const DeviceRect box = brush.hollow ? DeviceRect{} : PointsBox(*dc, points, count, 0);
    const ThinPen pen = MakeThinPen(*dc);
    auto forEachEdge = [&](auto&& segment) {
        for (int i = 0; i < count; ++i) {
            const Point& a = points[i];
            const Point& b = points[(i + 1) % count];
            segment(static_cast<int64_t>(a.x) - dc->orgX, static_cast<int64_t>(a.y) - dc->orgY,
                    static_cast<int64_t>(b.x) - dc->orgX, static_cast<int64_t>(b.y) - dc->orgY);
        }
    };
    auto drawThinOutline = [&](PixelWriter& w) {
        uint32_t step = 0;
        forEachEdge([&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) { ThinSegment(w, pen, x0, y0, x1, y1, step); });
    };

    if (dc->rop == R2_COPYPEN) {
        // In copy mode a pixel painted twice keeps the second paint: the interior goes
        // straight into the image and the thin outline over it.
        {
            PixelWriter w(*dc, dc->rop);
            if (!box.empty())
                ScanPolygon(dc->scan, dc->orgX, dc->orgY, points, count, box,
                            [&](int y, int x0, int x1) { PaintSpanWithBrush(w, y, x0, x1, brush); });
            if (outline && !wide) drawThinOutline(w);
        }
        if (wide) WidePolyline(*dc, points, count, true);
        return;
    }

    // Other modes paint each pixel once: the interior is gathered in a mask and the pixels
    // the thin outline paints are taken out of it.
    FillMask fill(dc->scan.mask, box);
    if (fill.Valid()) {
        ScanPolygon(dc->scan, dc->orgX, dc->orgY, points, count, box, [&](int y, int x0, int x1) {
            uint8_t* row = fill.Row(y);
            std::fill(row + (x0 - box.left), row + (x1 - box.left), uint8_t{255});
        });
        if (outline && !wide) {
            const DeviceRect clip = DrawableRect(*dc);
            uint32_t step = 0;
            forEachEdge([&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
                const uint32_t base = step;
                step += static_cast<uint32_t>(WalkLine(x0, y0, x1, y1, clip, [&](int x, int y, int64_t i) {
                    if (PenPatternOn(pen.style, base + static_cast<uint32_t>(i)) || pen.opaque) fill.Clear(x, y);
                }));
            });
        }
    }
    {
        PixelWriter w(*dc, dc->rop);
        if (fill.Valid()) PaintRowsWithBrush(w, box, [&](int y) { return fill.Row(y); }, brush);
        if (outline && !wide) drawThinOutline(w);
    }
    if (wide) WidePolyline(*dc, points, count, true);
}

void Polygons(Dc* dc, const Point* points, const int* counts, int polygons) {
    if (!dc || !points || !counts || polygons <= 0 || !dc->image) return;
    // A small group in one colour and copy mode: the polygons' pixels together, as one
    // kept shape (a pixel painted twice in copy mode keeps the same paint).
    bool together = polygons <= kGroupPolygons;
    int total = 0;
    for (int k = 0; k < polygons && together; ++k) {
        together = IsOneColourShape(*dc, counts[k]);
        total += counts[k];
    }
    if (together && total <= kGroupPoints)
        if (const ShapeRuns* shape = RunsOfShape(*dc, points, counts, polygons)) {
            PaintShape(*dc, *shape, points[0]);
            return;
        }
    for (int k = 0; k < polygons; ++k) {
        if (counts[k] > 0) Polygon(dc, points, counts[k]);
        points += std::max(counts[k], 0);
    }
}

void Rectangle(Dc* dc, int left, int top, int right, int bottom) {
    if (!dc || !dc->image) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const int64_t l = static_cast<int64_t>(left) - dc->orgX, t = static_cast<int64_t>(top) - dc->orgY;
    const int64_t r = static_cast<int64_t>(right) - dc->orgX, b = static_cast<int64_t>(bottom) - dc->orgY;
    if (r - l < 1 || b - t < 1) return;
    const BrushPaint brush = MakeBrushPaint(*dc);
    const DeviceRect clip = DrawableRect(*dc);
    auto fillArea = [&](PixelWriter& w, int64_t fl, int64_t ft, int64_t fr, int64_t fb) {
        if (brush.hollow) return;
        const int64_t x0 = std::max<int64_t>(fl, clip.left), x1 = std::min<int64_t>(fr, clip.right);
        const int64_t y0 = std::max<int64_t>(ft, clip.top), y1 = std::min<int64_t>(fb, clip.bottom);
        if (!brush.hatched) {
            for (int64_t y = y0; y < y1; ++y)
                w.FillSpan(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1), brush.fg);
            return;
        }
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t x = x0; x < x1; ++x) {
                uint32_t pixel;
                if (brush.At(static_cast<int>(x), static_cast<int>(y), pixel))
                    w.Put(static_cast<int>(x), static_cast<int>(y), pixel);
            }
    };

    if (dc->pen.style == PS_NULL) {  // without a pen the figure is one pixel smaller
        PixelWriter w(*dc, dc->rop);
        fillArea(w, l, t, r - 1, b - 1);
        return;
    }
    if (IsWidePen(dc->pen)) {
        const int margin = dc->pen.width / 2 + 2;
        const DeviceRect box =
            Intersect(clip, DeviceRect{static_cast<int>(std::max<int64_t>(l - margin, INT32_MIN / 2)),
                                       static_cast<int>(std::max<int64_t>(t - margin, INT32_MIN / 2)),
                                       static_cast<int>(std::min<int64_t>(r + margin, INT32_MAX / 2)),
                                       static_cast<int>(std::min<int64_t>(b + margin, INT32_MAX / 2))});
        Mask outline(box);
        if (outline.Valid()) {
            QPainter p;
            BeginMaskPainter(p, outline);
            QPen pen = MaskPen(dc->pen.width);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(static_cast<double>(l) + 0.5, static_cast<double>(t) + 0.5,
                              static_cast<double>(r - l - 1), static_cast<double>(b - t - 1)));
        }
        PixelWriter w(*dc, dc->rop);
        if (!brush.hollow) {
            const int64_t x0 = std::max<int64_t>(l + 1, clip.left), x1 = std::min<int64_t>(r - 1, clip.right);
            const int64_t y0 = std::max<int64_t>(t + 1, clip.top), y1 = std::min<int64_t>(b - 1, clip.bottom);
            for (int64_t y = y0; y < y1; ++y)
                for (int64_t x = x0; x < x1; ++x) {
                    uint32_t pixel;
                    if (!outline.At(static_cast<int>(x), static_cast<int>(y)) &&
                        brush.At(static_cast<int>(x), static_cast<int>(y), pixel))
                        w.Put(static_cast<int>(x), static_cast<int>(y), pixel);
                }
        }
        PaintMaskSolid(w, outline, ColourToPixel(*dc, dc->pen.colour));
        return;
    }
    PixelWriter w(*dc, dc->rop);
    fillArea(w, l + 1, t + 1, r - 1, b - 1);
    const ThinPen pen = MakeThinPen(*dc);
    uint32_t step = 0;
    if (r - l == 1 || b - t == 1) {  // a strip: every pixel once
        ThinSegment(w, pen, l, t, r - 1 + (r - l == 1 ? 0 : 1), b - 1 + (r - l == 1 ? 1 : 0), step);
        return;
    }
    ThinSegment(w, pen, l, t, r - 1, t, step);
    ThinSegment(w, pen, r - 1, t, r - 1, b - 1, step);
    ThinSegment(w, pen, r - 1, b - 1, l, b - 1, step);
    ThinSegment(w, pen, l, b - 1, l, t, step);
}

void Ellipse(Dc* dc, int left, int top, int right, int bottom) {
    if (!dc || !dc->image) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const double l = static_cast<double>(left) - dc->orgX, t = static_cast<double>(top) - dc->orgY;
    const double r = static_cast<double>(right) - dc->orgX, b = static_cast<double>(bottom) - dc->orgY;
    if (r - l < 1 || b - t < 1) return;
    const bool outline = dc->pen.style != PS_NULL;
    const bool wide = outline && IsWidePen(dc->pen);
    const int margin = wide ? dc->pen.width / 2 + 2 : 1;
    const Point corners[2] = {{left, top}, {right, bottom}};
    const DeviceRect box = PointsBox(*dc, corners, 2, margin);
    if (box.empty()) return;

    // The area of the ellipse: pixel centres inside the ellipse of the box.
    Mask area(box);
    {
        const double cx = (l + r) / 2, cy = (t + b) / 2, a = (r - l) / 2, bb = (b - t) / 2;
        for (int y = box.top; y < box.bottom; ++y) {
            const double v = (y + 0.5 - cy) / bb;
            uchar* row = area.image.scanLine(y - box.top);
            for (int x = box.left; x < box.right; ++x) {
                const double u = (x + 0.5 - cx) / a;
                if (u * u + v * v <= 1.0) row[x - box.left] = 255;
            }
        }
    }
    // The outline: a wide pen stroked by Qt, a thin one the area's border pixels.
    Mask line(box);
    if (wide) {
        QPainter p;
        BeginMaskPainter(p, line);
        p.setPen(MaskPen(dc->pen.width));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1));
    } else if (outline) {
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                if (area.At(x, y) &&
                    (!area.At(x - 1, y) || !area.At(x + 1, y) || !area.At(x, y - 1) || !area.At(x, y + 1)))
                    line.image.scanLine(y - box.top)[x - box.left] = 255;
    }
    const BrushPaint brush = MakeBrushPaint(*dc);
    PixelWriter w(*dc, dc->rop);
    if (!brush.hollow) {
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                uint32_t pixel;
                if (area.At(x, y) && !line.At(x, y) && brush.At(x, y, pixel)) w.Put(x, y, pixel);
            }
    }
    if (outline) PaintMaskSolid(w, line, ColourToPixel(*dc, dc->pen.colour));
}

uint32_t SetPixel(Dc* dc, int x, int y, uint32_t colour) {
    if (!dc) return CLR_INVALID;
    PixelWriter w(*dc, R2_COPYPEN);
    const int64_t dx = static_cast<int64_t>(x) - dc->orgX, dy = static_cast<int64_t>(y) - dc->orgY;
    if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX ||
        !w.Inside(static_cast<int>(dx), static_cast<int>(dy)))
        return CLR_INVALID;
    w.Put(static_cast<int>(dx), static_cast<int>(dy), ColourToPixel(*dc, colour));
    return ResolveColour(dc, colour);
}

uint32_t GetPixel(const Dc* dc, int x, int y) {
    if (!dc) return CLR_INVALID;
    const DeviceRect r = DrawableRect(*dc);
    const int64_t dx = static_cast<int64_t>(x) - dc->orgX, dy = static_cast<int64_t>(y) - dc->orgY;
    if (dx < r.left || dx >= r.right || dy < r.top || dy >= r.bottom) return CLR_INVALID;
    return GetPixelValue(dc, static_cast<int>(dx), static_cast<int>(dy));
}

// ---- Bitmaps -------------------------------------------------------------------------

Bitmap* CopyToBitmap(Dc* dc, int x, int y, int width, int height) {
    if (!dc || !dc->image || width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    auto* bm = new Bitmap;
    bm->image = QImage(width, height, QImage::Format_RGB32);
    if (bm->image.isNull()) {
        delete bm;
        return nullptr;
    }
    bm->image.fill(0xFF000000u);
    CopyIntoBitmap(dc, x, y, bm);
    return bm;
}

void CopyIntoBitmap(Dc* dc, int x, int y, Bitmap* bitmap) {
    if (!dc || !dc->image || !bitmap || bitmap->image.isNull()) return;
    const int width = bitmap->image.width(), height = bitmap->image.height();
    const int64_t sx = static_cast<int64_t>(x) - dc->orgX, sy = static_cast<int64_t>(y) - dc->orgY;
    const QImage& src = *dc->image;
    for (int row = 0; row < height; ++row) {
        const int64_t yy = sy + row;
        if (yy < 0 || yy >= src.height()) continue;
        const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(static_cast<int>(yy)));
        auto* out = reinterpret_cast<uint32_t*>(bitmap->image.scanLine(row));
        const int64_t c0 = std::max<int64_t>(0, -sx), c1 = std::min<int64_t>(width, src.width() - sx);
        for (int64_t c = c0; c < c1; ++c) out[c] = 0xFF000000u | in[sx + c];
    }
}

void DrawBitmap(Dc* dc, int x, int y, const Bitmap* bitmap) {
    if (!dc || !bitmap || bitmap->image.isNull()) return;
    const DeviceRect clip = DrawableRect(*dc);
    if (clip.empty()) return;
    const int64_t dx = static_cast<int64_t>(x) - dc->orgX, dy = static_cast<int64_t>(y) - dc->orgY;
    const int64_t l = std::max<int64_t>(dx, clip.left), r = std::min<int64_t>(dx + bitmap->image.width(), clip.right);
    const int64_t t = std::max<int64_t>(dy, clip.top), b = std::min<int64_t>(dy + bitmap->image.height(), clip.bottom);
    if (l >= r || t >= b) return;
    for (int64_t yy = t; yy < b; ++yy) {
        const auto* in = reinterpret_cast<const uint32_t*>(bitmap->image.constScanLine(static_cast<int>(yy - dy)));
        auto* out = reinterpret_cast<uint32_t*>(dc->image->scanLine(static_cast<int>(yy)));
        std::memcpy(out + l, in + (l - dx), static_cast<size_t>(r - l) * 4);
    }
    MarkDirty(*dc, DeviceRect{static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b)});
}

void DeleteBitmap(Bitmap* bitmap) { delete bitmap; }
int BitmapWidth(const Bitmap* bitmap) { return bitmap ? bitmap->image.width() : 0; }
int BitmapHeight(const Bitmap* bitmap) { return bitmap ? bitmap->image.height() : 0; }

void SetDibBits(Dc* dc, int x, int y, int width, int height, int bitsPerPixel, const uint8_t* bits, size_t size,
                const uint8_t* colourTable) {
    if (!dc || !bits || width <= 0 || height <= 0) return;
    if (bitsPerPixel != 8 && bitsPerPixel != 32) return;
    if (bitsPerPixel == 8 && !colourTable) return;
    const size_t rowBytes = bitsPerPixel == 8 ? static_cast<size_t>(width) : static_cast<size_t>(width) * 4;
    const size_t stride = (rowBytes + 3) & ~static_cast<size_t>(3);
    if (size < stride * static_cast<size_t>(height - 1) + rowBytes) return;
    const DeviceRect clip = DrawableRect(*dc);
    if (clip.empty()) return;
    const int64_t dx = static_cast<int64_t>(x) - dc->orgX, dy = static_cast<int64_t>(y) - dc->orgY;
    const int64_t l = std::max<int64_t>(dx, clip.left), r = std::min<int64_t>(dx + width, clip.right);
    const int64_t t = std::max<int64_t>(dy, clip.top), b = std::min<int64_t>(dy + height, clip.bottom);
    if (l >= r || t >= b) return;
    for (int64_t yy = t; yy < b; ++yy) {
        const int64_t rowFromTop = yy - dy;
        const uint8_t* in = bits + stride * static_cast<size_t>(height - 1 - rowFromTop);
        auto* out = reinterpret_cast<uint32_t*>(dc->image->scanLine(static_cast<int>(yy)));
        for (int64_t xx = l; xx < r; ++xx) {
            const int64_t c = xx - dx;
            const uint8_t* px = bitsPerPixel == 8 ? colourTable + 4 * static_cast<size_t>(in[c]) : in + 4 * c;
            out[xx] = 0xFF000000u | (static_cast<uint32_t>(px[2]) << 16) | (static_cast<uint32_t>(px[1]) << 8) | px[0];
        }
    }
    MarkDirty(*dc, DeviceRect{static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b)});
}

void SetDibPixel(Dc* dc, int x, int y, uint32_t pixel) {
    if (!dc || !dc->image || dc->image->isNull()) return;
    const int64_t dx = static_cast<int64_t>(x) - dc->orgX, dy = static_cast<int64_t>(y) - dc->orgY;
    if (dx < 0 || dy < 0 || dx >= dc->image->width() || dy >= dc->image->height()) return;
    if (dc->clipped &&
        (dx < dc->clip.left || dx >= dc->clip.right || dy < dc->clip.top || dy >= dc->clip.bottom))
        return;
    const int px = static_cast<int>(dx), py = static_cast<int>(dy);
    reinterpret_cast<uint32_t*>(dc->image->scanLine(py))[px] = 0xFF000000u | (pixel & 0xFFFFFFu);
    MarkDirty(*dc, DeviceRect{px, py, px + 1, py + 1});
}

}  // namespace zevo::platform
