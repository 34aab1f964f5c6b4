/*
 * Converts a TrueType font file into the program's own font format: a header with an offset and a
 * width for each character code, followed by byte-coded outlines. ConvertTrueTypeFont holds the
 * whole source in memory and lets ReadTrueTypeFont find the tables, the glyph ranges and the glyph
 * of each code. Then, code by code, ConvertTtfGlyph collects the points and the scaling into a
 * TTtfGlyphState, from which EncodeTtfGlyph appends the bytes. The order matters, because
 * collecting needs the glyph ranges and encoding needs the scaling. Reads are checked against the
 * file's size, and outline reads also against the end of the glyph.
 */
#include "text/TrueTypeFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/CheckedFiles.h"
#include "core/VectorChannels.h"
#include "text/FontFileBytes.h"
#include "text/HzeFont.h"
#include "ui/ProgressBar.h"

namespace zevo {

namespace {

// ---- Big-endian reads within the file ---------------------------------------------------

bool ReadU8(const TTtfFont& f, uint64_t pos, uint8_t& v) {
    // Positions are 64 bits wide, so sums of 32-bit offsets from the file cannot wrap round and
    // pass this test. On failure v keeps its value, here and in the wider reads, and callers rely
    // on that for their defaults.
    if (pos + 1 > f.Bytes.size()) return false;
    v = f.Bytes[pos];
    return true;
}

bool ReadU16(const TTtfFont& f, uint64_t pos, uint16_t& v) {
    if (pos + 2 > f.Bytes.size()) return false;
    // The high byte comes first: the bytes 0x01 0x02 give 258.
    v = static_cast<uint16_t>((f.Bytes[pos] << 8) | f.Bytes[pos + 1]);
    return true;
}

bool ReadI16(const TTtfFont& f, uint64_t pos, int16_t& v) {
    uint16_t u = 0;
    if (!ReadU16(f, pos, u)) return false;
    v = static_cast<int16_t>(u);
    return true;
}

bool ReadU32(const TTtfFont& f, uint64_t pos, uint32_t& v) {
    if (pos + 4 > f.Bytes.size()) return false;
    v = (static_cast<uint32_t>(f.Bytes[pos]) << 24) | (static_cast<uint32_t>(f.Bytes[pos + 1]) << 16) |
        (static_cast<uint32_t>(f.Bytes[pos + 2]) << 8) | f.Bytes[pos + 3];
    return true;
}

// A read at `at` bytes into a table, only when the value lies inside the table.
bool TableU16(const TTtfFont& f, const TTtfTable& t, uint32_t at, uint16_t& v) {
    // An absent table fails like a short one, so callers need no separate test for optional
    // tables.
    return t.Present && static_cast<uint64_t>(at) + 2 <= t.Length && ReadU16(f, uint64_t{t.Offset} + at, v);
}

bool TableI16(const TTtfFont& f, const TTtfTable& t, uint32_t at, int16_t& v) {
    uint16_t u = 0;
    if (!TableU16(f, t, at, u)) return false;
    v = static_cast<int16_t>(u);
    return true;
}

// F2Dot14: a signed 16-bit value with 14 fraction bits.
double F2Dot14(uint16_t v) { return static_cast<int16_t>(v) / 16384.0; }

// ---- Character map ---------------------------------------------------------------------------

// The code-page characters that differ from their Unicode code point in a text font.
struct TCodeMapping {
    uint16_t Code;
    uint16_t Unicode;
};
// Codes not listed keep their value: 65 stays 65, while 129 becomes 252, the letter ü.
constexpr TCodeMapping kGermanCodes[] = {{129, 252}, {132, 228}, {142, 196}, {148, 246}, {153, 214},
                                         {154, 220}, {156, 230}, {225, 223}, {248, 176}};

// Symbol fonts place their characters in this part of Unicode's private use area, so the first
// character tells them from text fonts.
bool IsSymbolFirstChar(uint32_t first) { return first >= 0xF000 && first <= 0xF0FF; }

// The file offset of the Windows format 4 subtable: the first platform 3 record whose
// subtable has format 4. 0 when there is none; with damaged set when the records are cut
// short or a Windows record points at a subtable that does not lie inside "cmap".
uint32_t FindCharMapSubtable(const TTtfFont& f, bool& damaged) {
    uint16_t count = 0;
    if (!TableU16(f, f.Cmap, 2, count)) {
        // A font without the table merely has no character map; a table too short for its record
        // count is damage.
        damaged = f.Cmap.Present;
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // The records follow a 4-byte head and take 8 bytes each, with the platform at 0 and the
        // subtable's offset at 4. ReadU32 only knows the end of the file, so the condition below
        // also keeps the record inside the table.
        const uint32_t rec = 4 + i * 8;
        uint16_t platform = 0;
        uint32_t offset = 0;
        if (!TableU16(f, f.Cmap, rec, platform) || static_cast<uint64_t>(rec) + 8 > f.Cmap.Length ||
            !ReadU32(f, uint64_t{f.Cmap.Offset} + rec + 4, offset)) {
            damaged = true;
            return 0;
        }
        if (platform != 3) continue;
        uint16_t format = 0, length = 0, segX2 = 0;
        if (!TableU16(f, f.Cmap, offset, format)) {
            damaged = true;
            return 0;
        }
        if (format != 4) continue;
        // segX2 is twice the number of segments, so it must be even. The subtable needs 14 bytes
        // of head, four arrays of segX2 bytes and a 2-byte pad: 3 segments give 16 + 6 * 4 = 40
        // bytes.
        if (!TableU16(f, f.Cmap, offset + 2, length) || !TableU16(f, f.Cmap, offset + 6, segX2) || segX2 == 0 ||
            segX2 % 2 != 0 || uint64_t{offset} + 16 + uint64_t{segX2} * 4 > f.Cmap.Length) {
            damaged = true;
            return 0;
        }
        // Made absolute here; TtfGlyphIndex adds its positions directly to this value.
        return f.Cmap.Offset + offset;
    }
    return 0;
}

// ---- Glyph outlines ----------------------------------------------------------------------

using TPoint = TTtfGlyphState::Point;

// A glyph's own points (font units), its contour ends and the number of points of its
// first outline (the first simple glyph reached through first components).
struct TOutline {
    std::vector<TPoint> Points;
    // Each end is one past the contour's last point: contours of 4 and 3 points give 4 and 7.
    std::vector<size_t> ContourEnds;
    size_t FirstCount = 0;
};

// Declared ahead because CollectComposite and CollectOutline call each other.
bool CollectOutline(const TTtfFont& f, uint16_t glyph, int depth, int& visits, TOutline& out);

// Expects an empty outline, since the contour ends and FirstCount are stored without adding what
// is already there.
bool CollectSimple(const TTtfFont& f, uint32_t start, uint32_t end, int16_t contours, TOutline& out) {
    uint64_t pos = uint64_t{start} + 10;
    // Here end is the end of this glyph, so a damaged glyph cannot take its points from the bytes
    // of the next one.
    auto inside = [&](uint64_t p, uint64_t n) { return p + n <= end; };
    // Ends the glyph cannot hold are not made room for (a damaged count asks for 32767).
    if (contours < 0 || !inside(pos, 2 * uint64_t(contours))) return false;
    std::vector<uint16_t> ends(static_cast<size_t>(contours));
    for (auto& e : ends) {
        if (!inside(pos, 2) || !ReadU16(f, pos, e)) return false;
        pos += 2;
    }
    // Must come before ends.back(), which is undefined for an empty list.
    if (contours == 0) return true;
    // Strictly rising ends give each contour at least one point and make the last end the highest
    // point index.
    for (size_t i = 1; i < ends.size(); ++i)
        if (ends[i] <= ends[i - 1]) return false;
    const size_t count = size_t{ends.back()} + 1;
    uint16_t instructions = 0;
    if (!inside(pos, 2) || !ReadU16(f, pos, instructions)) return false;
    // The hinting instructions are skipped. A length that leads past the glyph is caught by the
    // next inside(), which is reached because count is at least 1.
    pos += 2 + instructions;
    std::vector<uint8_t> flags;
    flags.reserve(count);
    while (flags.size() < count) {
        uint8_t fl = 0;
        if (!inside(pos, 1) || !ReadU8(f, pos++, fl)) return false;
        flags.push_back(fl);
        // Bit 0x08 means that the next byte tells how many further points share these flags: a
        // repeat of 3 makes 4 points in all. A repeat that goes beyond count is cut off.
        if (fl & 0x08) {
            uint8_t repeat = 0;
            if (!inside(pos, 1) || !ReadU8(f, pos++, repeat)) return false;
            for (int r = 0; r < repeat && flags.size() < count; ++r) flags.push_back(fl);
        }
    }
    std::vector<int32_t> xs(count), ys(count);
    // Coordinates are stored as differences from the previous point. In the one-byte form sameBit
    // is the sign, set for plus; without shortBit it means that the coordinate is unchanged and
    // takes no bytes, otherwise a signed 16-bit difference follows.
    auto readAxis = [&](std::vector<int32_t>& values, uint8_t shortBit, uint8_t sameBit) {
        int32_t v = 0;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t fl = flags[i];
            if (fl & shortBit) {
                uint8_t d = 0;
                if (!inside(pos, 1) || !ReadU8(f, pos++, d)) return false;
                v += (fl & sameBit) ? d : -static_cast<int32_t>(d);
            } else if (!(fl & sameBit)) {
                int16_t d = 0;
                if (!inside(pos, 2) || !ReadI16(f, pos, d)) return false;
                pos += 2;
                v += d;
            }
            values[i] = v;
        }
        return true;
    };
    // All x values precede all y values in the file and both calls advance pos, so the order of
    // the calls is fixed.
    if (!readAxis(xs, 0x02, 0x10) || !readAxis(ys, 0x04, 0x20)) return false;
    // Points are handed over only after both axes were read, so a damaged simple glyph adds none.
    for (size_t i = 0; i < count; ++i)
        out.Points.push_back({static_cast<double>(xs[i]), static_cast<double>(ys[i]), (flags[i] & 0x01) != 0});
    for (uint16_t e : ends) out.ContourEnds.push_back(size_t{e} + 1);
    out.FirstCount = count;
    return true;
}

// Walks the component records until one lacks the flag 0x0020. Each component is collected on its
// own, scaled, shifted and then appended. One that cannot be collected is left out and the rest go
// on, while a record that is cut short ends the glyph with false and keeps the components placed
// so far.
bool CollectComposite(const TTtfFont& f, uint32_t start, uint32_t end, int depth, int& visits, TOutline& out) {
    uint64_t pos = uint64_t{start} + 10;
    auto inside = [&](uint64_t p, uint64_t n) { return p + n <= end; };
    bool firstComponent = true;
    for (;;) {
        uint16_t flags = 0, index = 0;
        if (!inside(pos, 4) || !ReadU16(f, pos, flags) || !ReadU16(f, pos + 2, index)) return false;
        pos += 4;
        int32_t arg1 = 0, arg2 = 0;
        // Decides how the two arguments are read: as signed offsets when set, otherwise as
        // unsigned point numbers. The byte 0xFE is -2 as an offset and 254 as a point number.
        const bool xy = (flags & 0x0002) != 0;
        if (flags & 0x0001) {
            uint16_t a = 0, b = 0;
            if (!inside(pos, 4) || !ReadU16(f, pos, a) || !ReadU16(f, pos + 2, b)) return false;
            pos += 4;
            arg1 = xy ? static_cast<int16_t>(a) : a;
            arg2 = xy ? static_cast<int16_t>(b) : b;
        } else {
            uint8_t a = 0, b = 0;
            if (!inside(pos, 2) || !ReadU8(f, pos, a) || !ReadU8(f, pos + 1, b)) return false;
            pos += 2;
            arg1 = xy ? static_cast<int8_t>(a) : a;
            arg2 = xy ? static_cast<int8_t>(b) : b;
        }
        // Stays the identity when no scale flag is set. The three forms are one scale for both
        // axes, one for each axis, and a full 2 x 2 matrix.
        double xx = 1, yx = 0, xy2 = 0, yy = 1;  // x' = xx x + xy2 y, y' = yx x + yy y
        if (flags & 0x0008) {
            uint16_t s = 0;
            if (!inside(pos, 2) || !ReadU16(f, pos, s)) return false;
            pos += 2;
            // The value 0x2000 is 8192 / 16384, so it halves the component.
            xx = yy = F2Dot14(s);
        } else if (flags & 0x0040) {
            uint16_t a = 0, b = 0;
            if (!inside(pos, 4) || !ReadU16(f, pos, a) || !ReadU16(f, pos + 2, b)) return false;
            pos += 4;
            xx = F2Dot14(a);
            yy = F2Dot14(b);
        } else if (flags & 0x0080) {
            uint16_t a = 0, b = 0, c = 0, d = 0;
            if (!inside(pos, 8) || !ReadU16(f, pos, a) || !ReadU16(f, pos + 2, b) || !ReadU16(f, pos + 4, c) ||
                !ReadU16(f, pos + 6, d))
                return false;
            pos += 8;
            xx = F2Dot14(a);
            yx = F2Dot14(b);
            xy2 = F2Dot14(c);
            yy = F2Dot14(d);
        }

        // A fresh outline for each component, because point numbers in arg2 count the component's
        // own points from 0.
        TOutline child;
        if (CollectOutline(f, index, depth + 1, visits, child)) {
            for (auto& p : child.Points) {
                // Both are copied first, as the new Y still needs the old X. The results are
                // rounded to whole font units.
                const double x = p.X, y = p.Y;
                p.X = std::nearbyint(xx * x + xy2 * y);
                p.Y = std::nearbyint(yx * x + yy * y);
            }
            double dx = 0, dy = 0;
            bool placed = true;
            if (xy) {
                dx = arg1;
                dy = arg2;
                if (flags & 0x0800) {  // the offset is scaled with the component
                    dx = std::nearbyint(xx * arg1 + xy2 * arg2);
                    dy = std::nearbyint(yx * arg1 + yy * arg2);
                }
            } else if (static_cast<size_t>(arg1) < out.Points.size() &&
                       static_cast<size_t>(arg2) < child.Points.size()) {
                // Moves the component so that its point arg2, already scaled, lands on point arg1
                // of the outline so far: (300, 0) and (100, 50) give a shift of (200, -50).
                dx = out.Points[static_cast<size_t>(arg1)].X - child.Points[static_cast<size_t>(arg2)].X;
                dy = out.Points[static_cast<size_t>(arg1)].Y - child.Points[static_cast<size_t>(arg2)].Y;
            } else {
                placed = false;  // matching points that do not exist: the component is left out
            }
            if (placed) {
                // Taken before the points are appended, as the component's ends count from its own
                // start: with 7 points present an end of 4 becomes 11.
                const size_t base = out.Points.size();
                for (const auto& p : child.Points) out.Points.push_back({p.X + dx, p.Y + dy, p.OnCurve});
                for (size_t e : child.ContourEnds) out.ContourEnds.push_back(base + e);
                // When the first component was left out, FirstCount stays 0 and ConvertTtfGlyph
                // measures all points instead.
                if (firstComponent) out.FirstCount = child.FirstCount;
            }
        }
        // Also cleared after a component that was left out, so a later one does not take over the
        // role of the first.
        firstComponent = false;
        if (!(flags & 0x0020)) break;
    }
    return true;
}

// The glyph's own outline; false when the glyph is damaged (what was collected of it
// before stays). Empty glyphs, glyph indices out of range and nesting beyond the caps
// give nothing.
bool CollectOutline(const TTtfFont& f, uint16_t glyph, int depth, int& visits, TOutline& out) {
    // The depth stops glyphs that contain themselves. The visits are counted through one shared
    // reference over the whole tree, which also limits glyphs with many components on few levels.
    if (depth > kTtfMaxComponentDepth || ++visits > kTtfMaxComponentVisits) return false;
    if (glyph >= f.GlyphStart.size()) return false;
    const uint32_t start = f.GlyphStart[glyph], end = f.GlyphEnd[glyph];
    // Too short for the 10-byte glyph head counts as an empty glyph, such as a space, and not as
    // an error.
    if (end <= start || end - start < 10) return true;
    int16_t contours = 0;
    if (!ReadI16(f, start, contours)) return false;
    // A negative contour count marks a glyph made of components.
    if (contours >= 0) return CollectSimple(f, start, end, contours, out);
    return CollectComposite(f, start, end, depth, visits, out);
}

int16_t ToHundredths(double v) {
    const double r = std::nearbyint(v);
    // Limited before the cast, because converting a double outside the range of int16_t is
    // undefined: 40000 becomes 32767.
    return static_cast<int16_t>(std::clamp(r, -32768.0, 32767.0));
}

// ---- Reading the font ---------------------------------------------------------------------

}  // namespace

// ---- Character map -------------------------------------------------------------------------

uint32_t TtfCodeToUnicode(uint16_t code, uint32_t firstChar, uint32_t lastChar) {
    uint32_t u = code;
    if (IsSymbolFirstChar(firstChar)) {
        // The font's first character stands for code 32: with a first character of 0xF020, code 65
        // becomes 0xF041.
        u = code + firstChar - 32;
    } else {
        for (const auto& m : kGermanCodes)
            if (m.Code == code) u = m.Unicode;
    }
    // 0 stands for no character, and ReadTrueTypeFont then assigns glyph 0 without a lookup.
    return u > lastChar ? 0 : u;
}

uint16_t TtfGlyphIndex(const TTtfFont& f, uint32_t sub, uint32_t u) {
    if (u > 0xFFFF) return 0;
    uint16_t segX2 = 0;
    if (!ReadU16(f, uint64_t{sub} + 6, segX2)) return 0;
    const uint32_t segs = segX2 / 2u;
    const uint64_t endCodes = uint64_t{sub} + 14;
    // The extra 2 skips the pad word behind the end codes. With sub 100 and segX2 6 the four
    // arrays start at 114, 122, 128 and 134.
    const uint64_t startCodes = endCodes + segX2 + 2;
    const uint64_t deltas = startCodes + segX2;
    const uint64_t rangeOffsets = deltas + segX2;
    const uint64_t cmapEnd = uint64_t{f.Cmap.Offset} + f.Cmap.Length;
    for (uint32_t i = 0; i < segs; ++i) {
        uint16_t endCode = 0, startCode = 0, delta = 0, rangeOffset = 0;
        if (!ReadU16(f, endCodes + 2 * i, endCode) || !ReadU16(f, startCodes + 2 * i, startCode) ||
            !ReadU16(f, deltas + 2 * i, delta) || !ReadU16(f, rangeOffsets + 2 * i, rangeOffset))
            return 0;
        // The first segment that contains u decides; later ones are not tried.
        if (!(startCode <= u && u <= endCode)) continue;
        // The sum wraps at 65536, which lets the unsigned delta act as a negative one: 65 + 0xFFE4
        // gives glyph 37.
        if (rangeOffset == 0) return static_cast<uint16_t>((u + delta) & 0xFFFF);
        // The range offset counts bytes from its own place in the array. With the array at 134,
        // segment 1, an offset of 10 and u two past the start code, the entry lies at 134 + 2 + 10
        // + 4 = 150.
        const uint64_t at = rangeOffsets + 2 * i + rangeOffset + 2 * (uint64_t{u} - startCode);
        uint16_t g = 0;
        if (at + 2 > cmapEnd || !ReadU16(f, at, g)) return 0;
        // An entry of 0 means a missing glyph and must not be shifted by the delta.
        return g == 0 ? 0 : static_cast<uint16_t>((g + delta) & 0xFFFF);
    }
    return 0;
}

// Needs Bytes filled and an otherwise fresh font, since FontName is appended to and Present flags
// are only set here. On false, Damaged separates a broken file from an intact one that cannot be
// converted.
bool ReadTrueTypeFont(TTtfFont& f) {
    uint32_t version = 0;
    uint16_t tables = 0;
    f.Damaged = false;
    if (!ReadU32(f, 0, version) || !ReadU16(f, 4, tables)) {
        f.Damaged = true;
        return false;
    }
    for (uint32_t i = 0; i < tables; ++i) {
        // The directory follows a 12-byte head with 16 bytes per entry: tag, checksum, offset and
        // length. The checksum is not read.
        const uint64_t rec = 12 + uint64_t{i} * 16;
        uint32_t tag = 0, offset = 0, length = 0;
        if (!ReadU32(f, rec, tag) || !ReadU32(f, rec + 8, offset) || !ReadU32(f, rec + 12, length)) {
            f.Damaged = true;
            return false;
        }
        const TTtfTable t{offset, length, true};
        const bool inside = uint64_t{offset} + length <= f.Bytes.size();
        switch (tag) {
            case 0x6E616D65: f.Name = t; break;  // name
            case 0x6D617870: f.Maxp = t; break;  // maxp
            case 0x68656164: f.Head = t; break;  // head
            case 0x6C6F6361: f.Loca = t; break;  // loca
            case 0x68686561: f.Hhea = t; break;  // hhea
            case 0x4F532F32: f.Os2 = t; break;   // OS/2
            case 0x636D6170: f.Cmap = t; break;  // cmap
            case 0x676C7966: f.Glyf = t; break;  // glyf
            // This goes on with the next directory entry, so the range check below applies only to
            // the tables listed above.
            default: continue;                   // a table we do not read may be anything
        }
        // A table we read that runs past the end of the file: the file was cut short.
        if (!inside) {
            f.Damaged = true;
            return false;
        }
    }
    // Damaged stays false here: a font that keeps its outlines in another table than "glyf" is
    // intact but not convertible.
    if (!f.Glyf.Present || !f.Loca.Present || !f.Head.Present || !f.Maxp.Present) return false;

    // Names: the first Windows full name.
    uint16_t nameCount = 0, storage = 0;
    // The name is optional; without a usable record FontName stays empty and the conversion goes
    // on.
    if (TableU16(f, f.Name, 2, nameCount) && TableU16(f, f.Name, 4, storage)) {
        for (uint32_t i = 0; i < nameCount; ++i) {
            const uint32_t rec = 6 + i * 12;
            uint16_t platform = 0, nameId = 0, length = 0, offset = 0;
            if (!TableU16(f, f.Name, rec, platform) || !TableU16(f, f.Name, rec + 6, nameId) ||
                !TableU16(f, f.Name, rec + 8, length) || !TableU16(f, f.Name, rec + 10, offset))
                break;
            if (platform != 3 || nameId != 4) continue;
            const uint64_t from = uint64_t{storage} + offset;
            if (from + length > f.Name.Length) break;
            // Windows names are stored as UTF-16 with the high byte first, so starting at 1 in
            // steps of 2 takes the low bytes: 00 41 00 72 gives "Ar". The direct access is covered
            // by the length check above and the table check in the directory loop.
            for (uint32_t k = 1; k < length && f.FontName.size() < 32; k += 2)
                f.FontName.push_back(static_cast<char>(f.Bytes[f.Name.Offset + from + k]));
            break;
        }
    }

    // The results are not tested: a value that lies outside its table leaves the field as it was.
    TableU16(f, f.Maxp, 4, f.GlyphCount);
    TableI16(f, f.Head, 36, f.XMin);
    TableI16(f, f.Head, 38, f.YMin);
    TableI16(f, f.Head, 40, f.XMax);
    TableI16(f, f.Head, 42, f.YMax);
    TableI16(f, f.Head, 50, f.LocaFormat);

    // Glyph ranges: an entry missing from "loca", or a range that runs backwards or past
    // "glyf", makes the glyph empty.
    f.GlyphStart.assign(f.GlyphCount, 0);
    f.GlyphEnd.assign(f.GlyphCount, 0);
    auto locaEntry = [&](uint32_t g, uint64_t& value) {
        // Format 1 holds byte offsets in 32 bits; otherwise 16-bit entries hold half the offset,
        // so 150 stands for byte 300.
        if (f.LocaFormat == 1) {
            uint32_t v = 0;
            if (uint64_t{g} * 4 + 4 > f.Loca.Length || !ReadU32(f, uint64_t{f.Loca.Offset} + g * 4ull, v)) return false;
            value = v;
        } else {
            uint16_t v = 0;
            if (!TableU16(f, f.Loca, g * 2, v)) return false;
            value = uint64_t{v} * 2;
        }
        return true;
    };
    for (uint32_t g = 0; g < f.GlyphCount; ++g) {
        uint64_t a = 0, b = 0;
        // A glyph ends where the next one starts, so "loca" needs one entry more than there are
        // glyphs. Equal entries give an empty glyph.
        if (!locaEntry(g, a) || !locaEntry(g + 1, b) || b < a || b > f.Glyf.Length) continue;
        // Stored as positions in the file, which is what CollectOutline reads from.
        f.GlyphStart[g] = static_cast<uint32_t>(f.Glyf.Offset + a);
        f.GlyphEnd[g] = static_cast<uint32_t>(f.Glyf.Offset + b);
    }

    int16_t ascender = 0, descender = 0;
    TableI16(f, f.Hhea, 4, ascender);
    TableI16(f, f.Hhea, 6, descender);
    f.Ascender = ascender;
    f.Descender = descender;
    uint16_t first = 0, last = 0, winAscent = 0, winDescent = 0;
    if (TableU16(f, f.Os2, 64, first) && TableU16(f, f.Os2, 66, last)) {
        f.FirstChar = first;
        f.LastChar = last;
    }
    // The Windows heights replace those from "hhea" only when both can be read. winDescent counts
    // downwards as a positive number, so it is negated to match: 900 and 200 become 900 and -200.
    if (TableU16(f, f.Os2, 74, winAscent) && TableU16(f, f.Os2, 76, winDescent)) {
        f.Ascender = winAscent;
        f.Descender = -static_cast<int32_t>(winDescent);
    }
    // ConvertTtfGlyph divides by this sum, so it must be positive.
    if (f.Ascender + f.Descender <= 0) return false;

    // Damaged is passed on directly, so a broken character map is reported as damage and a missing
    // one as not convertible.
    const uint32_t sub = FindCharMapSubtable(f, f.Damaged);
    f.HasCharMap = sub != 0;
    if (!f.HasCharMap) return false;
    for (uint16_t c = kFirstGlyphCode; c <= kLastGlyphCode; ++c) {
        const uint32_t u = TtfCodeToUnicode(c, f.FirstChar, f.LastChar);
        f.GlyphOfCode[c - kFirstGlyphCode] = u == 0 ? 0 : TtfGlyphIndex(f, sub, u);
    }
    return true;
}

// ---- One glyph -----------------------------------------------------------------------------

void ConvertTtfGlyph(const TTtfFont& font, uint16_t glyph, double offsetX, double offsetY, bool first,
                     double xscale, double scale01, double scale10, double yscale, TTtfGlyphState& state,
                     int depth) {
    TOutline outline;
    // The result is not needed: what could be collected of a damaged glyph is still used, and
    // nothing at all gives an empty outline.
    CollectOutline(font, glyph, depth, state.Visits, outline);
    const size_t base = state.Points.size();
    for (const auto& p : outline.Points)
        state.Points.push_back({offsetX + std::nearbyint(xscale * p.X + scale10 * p.Y),
                                offsetY + std::nearbyint(scale01 * p.X + yscale * p.Y), p.OnCurve});
    for (size_t e : outline.ContourEnds) state.ContourEnds.push_back(base + e);
    // The scaling is set once, from the first glyph that has points. A glyph without any stays
    // unmapped, and EncodeTtfGlyph then writes no bytes for it.
    if (!first || state.Mapped || outline.Points.empty()) return;
    // Only the first outline is measured, so a further component that sticks out at the side
    // changes neither the left edge nor the advance.
    const size_t n = outline.FirstCount > 0 ? outline.FirstCount : outline.Points.size();
    double minX = std::numeric_limits<double>::max(), maxX = std::numeric_limits<double>::lowest();
    for (size_t i = base; i < base + n; ++i) {
        minX = std::min(minX, state.Points[i].X);
        maxX = std::max(maxX, state.Points[i].X);
    }
    state.Mapped = true;
    state.MinX = minX;
    // Descender is normally negative, so the sum is the reduced height that becomes 1000 units:
    // 2500 and -500 give 1000 / 2000 = 0.5.
    state.Scale = 1000.0 / (font.Ascender + font.Descender);
    // Applied before the scaling, it moves the font's lowest y to the descender: with -500 and a
    // YMin of -600 the shift is 100.
    state.YShift = static_cast<double>(font.Descender) - font.YMin;
    // Limited to what the 16-bit width in the header can hold. Points from 100 to 1300 at a scale
    // of 0.5 give 600.
    state.Advance = static_cast<int32_t>(std::clamp(std::nearbyint((maxX - minX) * state.Scale), 0.0, 65535.0));
}

void EncodeTtfGlyph(const TTtfGlyphState& state, std::vector<uint8_t>& out) {
    if (!state.Mapped) return;
    // Each point takes five bytes: the operation, then x and y as signed 16-bit values with the
    // low byte first. An x of 300 is written as 2C 01.
    auto put = [&](uint8_t op, const TPoint& p) {
        const int16_t x = ToHundredths((p.X - state.MinX) * state.Scale);
        const int16_t y = ToHundredths((p.Y + state.YShift) * state.Scale);
        out.push_back(op);
        out.push_back(static_cast<uint8_t>(x & 0xFF));
        out.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
        out.push_back(static_cast<uint8_t>(y & 0xFF));
        out.push_back(static_cast<uint8_t>((y >> 8) & 0xFF));
    };
    size_t from = 0;
    for (size_t end : state.ContourEnds) {
        if (end <= from || end > state.Points.size()) {
            // A contour that is empty or reaches past the points is skipped, but the start still
            // moves on for the next one.
            from = std::max(from, end);
            continue;
        }
        // True while the last point written was a curve's control point. Operation 11 opens a
        // contour, 25 is a control point, 26 the point that ends a curve and 10 the end of a
        // straight line: points on, off, on give 11, 25, 26 and then the closing 10.
        bool pending = false;
        for (size_t i = from; i < end; ++i) {
            const TPoint& p = state.Points[i];
            if (i == from) {
                put(11, p);
                pending = false;
            } else if (!p.OnCurve) {
                put(25, p);
                pending = true;
            } else {
                put(pending ? 26 : 10, p);
                pending = false;
            }
        }
        // Closes the contour by repeating its first point, as a curve's end when a control point
        // came last.
        put(pending ? 26 : 10, state.Points[from]);
        from = end;
    }
}

// ---- The whole font ----------------------------------------------------------------------

namespace {

// The 6-byte real of a converted font's header (bytes 8..13) and its value.
constexpr uint8_t kTtfFormatValue[6] = {0x9D, 0x00, 0x00, 0xB3, 0x5C, 0x01};

// Decodes the 6-byte real of Turbo Pascal: byte 0 is the exponent with a bias of 129, the top bit
// of byte 5 is the sign, and the other bits are the fraction behind an implied 1. An exponent byte
// of 130 with 0x40 in byte 5 gives 1.5 * 2 = 3.
double Real48Value(const uint8_t r[6]) {
    // An exponent byte of 0 means the value 0, whatever the other bytes hold.
    if (r[0] == 0) return 0;
    double mantissa = 1.0;
    double weight = 0.5;
    for (int byte = 5; byte >= 1; --byte)
        for (int bit = (byte == 5 ? 6 : 7); bit >= 0; --bit) {
            if (r[byte] & (1 << bit)) mantissa += weight;
            weight /= 2;
        }
    const double v = std::ldexp(mantissa, r[0] - 129);
    return (r[5] & 0x80) ? -v : v;
}

}  // namespace

// The outcome is reported only through error. The target is not touched until the new file has
// been written completely under another name.
void ConvertTrueTypeFont(const std::string& source, const std::string& target, bool /*flag*/, uint8_t& error) {
    error = kTtfOk;
    CalcErrorCode = 0;
    TTtfFont font;
    if (!ReadFontFileBytes(source, font.Bytes, kTtfMaxFileBytes, LongFontFile::Refuse)) {
        error = kTtfSourceNotOpened;
        return;
    }
    if (!ReadTrueTypeFont(font)) {
        error = font.Damaged ? kTtfDamaged : kTtfNotConvertible;
        return;
    }

    THzeFontHeader header{};
    header.Maker = "ZV-Soft";
    std::memcpy(header.FormatValue, kTtfFormatValue, sizeof kTtfFormatValue);
    header.FormatFlag = 0;
    header.Name = font.FontName;
    header.AutoSpacingGap = 0;
    // The reciprocal is computed from the same constant that goes into FormatValue, so the two
    // header fields agree.
    const float check = static_cast<float>(1.0 / Real48Value(kTtfFormatValue));
    std::memcpy(header.FormatCheck, &check, sizeof check);

    InitProgressBar(224);
    std::vector<uint8_t> data;
    for (uint16_t c = kFirstGlyphCode; c <= kLastGlyphCode; ++c) {
        StepProgressBar(c - kFirstGlyphCode);
        // Taken before the glyph is appended, so it is the glyph's start counted from the end of
        // the header. A code without an outline gets the same offset as the entry after it.
        header.Glyphs[c - kFirstGlyphCode].Offset = static_cast<int32_t>(data.size());
        // A new state for each code, since Mapped, Visits and the collected points must start
        // afresh.
        TTtfGlyphState state;
        ConvertTtfGlyph(font, font.GlyphOfCode[c - kFirstGlyphCode], 0, 0, true, 1, 0, 0, 1, state);
        EncodeTtfGlyph(state, data);
        header.Glyphs[c - kFirstGlyphCode].Width = static_cast<uint16_t>(state.Advance);
    }
    // The total size is only known after the loop; it marks where the data of the last glyph ends.
    header.Glyphs[kGlyphEndMark - kFirstGlyphCode].Offset = static_cast<int32_t>(data.size());
    // The first code takes the width of "A" in place of its own. This has to follow the loop,
    // which fills both entries.
    header.Glyphs[0].Width = header.Glyphs['A' - kFirstGlyphCode].Width;

    const std::string temporary = SaveTemporaryName(target);
    RemoveStaleSaveTemporary(target);
    TFileVar out;
    AssignFileChecked(out, temporary);
    RewriteFileChecked(out, 1);
    if (!out.IsOpen()) {
        error = kTtfTargetNotCreated;
        return;
    }
    // Both start at 0, so skipping the write for empty data still matches its size in the check
    // below.
    int32_t done = 0, doneData = 0;
    BlockWriteLong(out, &header, kHzeHeaderSize, done);
    if (!data.empty()) BlockWriteLong(out, data.data(), static_cast<int32_t>(data.size()), doneData);
    // Closed before the replacement, which works on the finished file by its name.
    CloseFileChecked(out);
    // The replacement is tried only when both byte counts are right, so a short write never
    // reaches the target. On any failure the temporary file is removed.
    if (done != kHzeHeaderSize || doneData != static_cast<int32_t>(data.size()) ||
        !ReplaceUserFileWith(temporary, target)) {
        DeleteFileIfExists(temporary);
        error = kTtfTargetNotCreated;
    }
}

}  // namespace zevo
