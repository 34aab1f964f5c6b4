// Inside the device-context implementation only: the context record and the pixel
// writer shared by the shape, line and text code.
#pragma once

#include <QFont>
#include <QImage>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Dc.h"

namespace zevo::platform {

struct Palette {
    std::vector<PaletteEntry> entries;
};

struct Bitmap {
    QImage image;
};

// A rectangle of device pixels, right and bottom excluded.
struct DeviceRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};
DeviceRect Intersect(const DeviceRect& a, const DeviceRect& b);

// An edge of a polygon being filled, in device pixels: rows top ... bottom - 1 cross it.
struct ScanEdge {
    int64_t top, bottom;
    int64_t x;     // x + 1/2 in 16.16 fixed point where the edge crosses the centre of row top
    int64_t step;  // its change from row to row, 16.16
};
// A run of pixels x0 ... x1 - 1 of row y, relative to a shape's first point.
struct PixelRun {
    int32_t y, x0, x1;
};
// The pixels a small polygon, or a small group of polygons drawn together, covers
// (interiors and one-pixel outlines), by its points relative to the first one.
struct ShapeRuns {
    uint64_t key = 0;  // 0: an empty slot
    uint64_t lastUse = 0;
    std::vector<Point> points;
    std::vector<int> counts;  // the points of each polygon of a group drawn together
    std::vector<PixelRun> runs;
    DeviceRect box;  // the box of the runs
};
inline constexpr size_t kShapeSets = 1024;  // shapes kept: two in each set, the set by their key
inline constexpr size_t kSeenSlots = 4096; // keys of shapes drawn lately
// Working room of the polygon fill, kept with the context so that filling allocates
// nothing once it has grown, and the small shapes drawn more than once.
struct ScanRoom {
    std::vector<uint8_t> mask;
    std::vector<ScanEdge> edges;
    std::vector<ScanEdge*> active;
    std::vector<int64_t> crossings;
    std::vector<ShapeRuns> shapes;  // 2 x kShapeSets once used
    std::vector<uint64_t> seen;     // kSeenSlots once used
    uint64_t uses = 0;
};

struct Dc {
    QImage* image = nullptr;
    std::unique_ptr<QImage> ownImage;  // memory contexts

    PenState pen;
    BrushState brush;
    int rop = R2_COPYPEN;
    uint32_t textColour = 0;
    uint32_t bkColour = 0xFFFFFF;
    int bkMode = OPAQUE;
    uint32_t textAlign = TA_LEFT | TA_TOP;
    LogFont font;
    Palette* palette = nullptr;

    int curX = 0, curY = 0;  // current position (logical)
    uint32_t styleStep = 0;  // pixels of the pen pattern used since the last move
    int orgX = 0, orgY = 0;  // window origin
    bool clipped = false;
    DeviceRect clip;

    bool dirty = false;
    DeviceRect dirtyRect;

    ScanRoom scan;
};

// The area that can be drawn: the image, narrowed by the clip rectangle.
DeviceRect DrawableRect(const Dc& dc);
// Adds a device rectangle (already clipped) to the area drawn.
void MarkDirty(Dc& dc, const DeviceRect& r);
// A colour value (palette-relative resolved) as an image pixel 0xAARRGGBB.
uint32_t ColourToPixel(const Dc& dc, uint32_t colour);
uint32_t PixelToColour(uint32_t pixel);

// Writes pixels of one primitive through the raster operation, clipped, and keeps
// the bounds of what it touched until Finish.
class PixelWriter {
public:
    PixelWriter(Dc& dc, int rop);
    // A copy-mode writer into an image of no context, clipped to the given pixels: the
    // box touched is the caller's (Touched), not marked drawn anywhere.
    PixelWriter(uint32_t* bits, int stride, const DeviceRect& clip)
        : dc_(nullptr), rop_(R2_COPYPEN), clip_(clip), bits_(bits), stride_(stride) {}
    ~PixelWriter() { Finish(); }
    PixelWriter(const PixelWriter&) = delete;
    PixelWriter& operator=(const PixelWriter&) = delete;

    bool Inside(int x, int y) const { return x >= clip_.left && x < clip_.right && y >= clip_.top && y < clip_.bottom; }
    // Device coordinates; the pixel value is 0x??RRGGBB.
    void Put(int x, int y, uint32_t pixel);
    // Pixels x0 ... x1 - 1 of row y, all in one value.
    void FillSpan(int y, int x0, int x1, uint32_t pixel);
    const DeviceRect& Clip() const { return clip_; }
    int Rop() const { return rop_; }

    // Direct access for the fast paths, which clip and apply the raster operation
    // themselves: the image pixel at device (x, y), which must lie inside Clip(), the
    // distance between rows in pixels, and the record of a box of pixels written.
    uint32_t* PixelAt(int x, int y) const { return bits_ + static_cast<ptrdiff_t>(y) * stride_ + x; }
    ptrdiff_t Stride() const { return stride_; }
    void Touched(const DeviceRect& r) {
        if (!touched_) {
            bounds_ = r;
            touched_ = true;
            return;
        }
        bounds_.left = std::min(bounds_.left, r.left);
        bounds_.top = std::min(bounds_.top, r.top);
        bounds_.right = std::max(bounds_.right, r.right);
        bounds_.bottom = std::max(bounds_.bottom, r.bottom);
    }

    void Finish();
    // The box touched so far; false when nothing was.
    bool TouchedBox(DeviceRect& box) const {
        box = bounds_;
        return touched_;
    }

private:
    Dc* dc_;
    int rop_;
    DeviceRect clip_;
    uint32_t* bits_ = nullptr;
    int stride_ = 0;  // in pixels
    bool touched_ = false;
    DeviceRect bounds_;
};

// The Qt font for a description, with the cell metrics of the classic interface.
struct FontInfo {
    QFont font;
    int ascent = 0;     // cell ascent in pixels
    int descent = 0;    // cell descent
    int cellWidth = 0;  // > 0: every character in a cell of this width
    // Otherwise characters keep their own shapes and are placed at their advances
    // times this factor, which gives the description's average character width.
    double advanceScale = 1.0;
};
const FontInfo& FontFor(const LogFont& lf);

}  // namespace zevo::platform
