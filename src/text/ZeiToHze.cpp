/*
 * Converts the strokes of the loaded ZEI image into the glyph data of an HZE font. A decoder
 * follows one character's stroke records with a running pen and fills the shared RecordBuffer, the
 * alignment shifts those records in place, and the writer packs them into bytes that go to a
 * temporary file in blocks. RecordBuffer holds one character at a time, so a glyph has to be
 * packed before the next is decoded. Widths and offsets gather in CurrentFontHeader, which is
 * therefore written again at the end. ZeiDecodeError adds up over the characters and decides
 * whether the font is registered.
 */
#include "text/ZeiToHze.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CharacterSetFile.h"
#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/RecordFiles.h"
#include "core/VectorChannels.h"
#include "text/HzeFont.h"
#include "text/FontList.h"
#include "text/ZeiFont.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"

namespace zevo {

uint8_t ZeiDecodeError = 0;

namespace {

constexpr int32_t kBufferRecords = 5001;
constexpr int32_t kZeiGlyphs = 96;
// A threshold, not a limit: the size is tested after a record was added, so a block can run past
// it by part of a record.
constexpr size_t kGlyphFlush = 2041;
constexpr int16_t kZeiFolderSection = 50;
constexpr int16_t kMsgFont = 5468, kMsgFontError = 5469, kMsgRangeExceeded = 5470;
constexpr int16_t kZeiExportFolderSection = 11;

double Value(int32_t wholeAt, int32_t hundredthsAt, bool isSigned) {
    return ZeiValue(ZeiWord(wholeAt), ZeiByte(hundredthsAt), isSigned);
}

// Serves one character per object: pen, spline state and duplicate check get their start values
// from the member initialisers, and Run does not reset them.
class Decoder {
public:
    int32_t Run(uint16_t code) {
        // A character's strokes end where those of the next code begin; both offsets count from
        // the end of the table.
        const int32_t begin = kZeiTableEnd + ZeiOffset(code), end = kZeiTableEnd + ZeiOffset(code + 1);
        for (int32_t p = begin; p < end; p += ZeiRecordLength(p)) {
            // A record whose first byte is 0 is stepped over before its op is looked at.
            if (ZeiByte(p) == 0) continue;
            if (!Record(p)) {
                ZeiDecodeError = 1;
                break;
            }
        }
        // A move at the end draws nothing. Circles and rectangles leave one behind at their
        // centre, so this is a common case.
        if (count_ > 0 && RecordBuffer[count_ - 1].Op == op::ContourStart) --count_;
        return count_;
    }

private:
    bool Record(int32_t p) {
        const int32_t length = ZeiRecordLength(p);
        switch (ZeiByte(p + 1)) {
            case 1:
            case 2: {
                if (length < 10) return false;
                const bool relative = ZeiByte(p + 1) == 1;
                const double vx = Value(p + 2, p + 4, true), vy = Value(p + 6, p + 8, true);
                // Only the letter 'E' makes a line; with another byte here the step becomes a
                // move.
                const bool line = ZeiByte(p + 5) == 'E';
                uint8_t opCode;
                if (relative) {
                    x_ += vx;
                    y_ += vy;
                    opCode = line ? op::Point : op::ContourStart;
                } else {
                    x_ = vx;
                    y_ = vy;
                    // Inside a spline the line or move byte is ignored: the first absolute point
                    // opens it as an edge, the following ones become op 18. Relative steps leave
                    // the spline state alone.
                    if (spline_ == 1) {
                        opCode = op::SplineEdge;
                        spline_ = 2;
                    } else if (spline_ == 2) {
                        opCode = 18;
                    } else {
                        opCode = line ? op::Point : op::ContourStart;
                    }
                }
                PointRecord({opCode, static_cast<float>(x_), static_cast<float>(y_), 0});
                return true;
            }
            case 3: {
                if (length < 12) return false;
                const double r = Value(p + 2, p + 4, false);
                // The start angle keeps its hundredths byte in front of its whole word, the
                // reverse of the other values, so the positions are p + 6 and then p + 5.
                const double s = Value(p + 6, p + 5, true) * M_PI / 180.0;
                const double w = Value(p + 8, p + 10, true) * M_PI / 180.0;
                if (!Append({op::Arc, static_cast<float>(r), static_cast<float>(s), static_cast<float>(w)})) return false;
                // The arc starts at the pen, so its centre lies at the pen minus r at angle s.
                // From (5, 0) with r = 2, s = 0 and w = 90 degrees the pen ends at (3, 2).
                x_ += r * (std::cos(s + w) - std::cos(s));
                y_ += r * (std::sin(s + w) - std::sin(s));
                return true;
            }
            case 4:
                return true;
            case 21: {
                if (length < 5) return false;
                const double r = Value(p + 2, p + 4, false);
                double cx = 0, cy = 0;
                if (count_ > 0) {
                    TVectorRecord& c = RecordBuffer[count_ - 1];
                    cx = c.X;
                    cy = c.Y;
                    // The full circle starts at angle 0, so a move waiting at the centre is
                    // shifted to the rightmost point: centre (10, 5) with radius 3 starts at (13,
                    // 5).
                    if (c.Op == op::ContourStart) c.X = static_cast<float>(cx + r);
                } else if (!Append({op::ContourStart, static_cast<float>(r), 0, 0})) {
                    return false;
                }
                if (!Append({op::Arc, static_cast<float>(r), 0, static_cast<float>(2 * M_PI)})) return false;
                // This move makes the centre the last record again, where a following circle or
                // rectangle looks for its own centre. The pen stays on the circle, and relative
                // steps go on from there.
                if (!Append({op::ContourStart, static_cast<float>(cx), static_cast<float>(cy), 0})) return false;
                x_ = cx + r;
                y_ = cy;
                return true;
            }
            case 22: {
                if (length < 10) return false;
                const double w = Value(p + 2, p + 4, false) / 2, h = Value(p + 6, p + 8, false) / 2;
                const double cx = count_ > 0 ? RecordBuffer[count_ - 1].X : 0.0;
                const double cy = count_ > 0 ? RecordBuffer[count_ - 1].Y : 0.0;
                // Both orders leave from the lower left corner and come back to it, which closes
                // the outline; they differ in going up or to the right first.
                const double clockwise[4][2] = {{-w, h}, {w, h}, {w, -h}, {-w, -h}};
                const double counter[4][2] = {{w, -h}, {w, h}, {-w, h}, {-w, -h}};
                const auto& corners = ZeiByte(p + 9) == 'i' ? clockwise : counter;
                if (!Append({op::ContourStart, static_cast<float>(cx - w), static_cast<float>(cy - h), 0})) return false;
                for (const auto& c : corners)
                    if (!Append({op::Point, static_cast<float>(cx + c[0]), static_cast<float>(cy + c[1]), 0})) return false;
                if (!Append({op::ContourStart, static_cast<float>(cx), static_cast<float>(cy), 0})) return false;
                x_ = cx;
                y_ = cy;
                return true;
            }
            case 26:
                spline_ = 1;
                return true;
            case 27:
                // The last point becomes the closing edge. Four absolute points between ops 26 and
                // 27 thus give edge, 18, 18, edge.
                if (count_ > 0) RecordBuffer[count_ - 1].Op = op::SplineEdge;
                spline_ = 0;
                return true;
            default:
                return false;
        }
    }

    // The move and duplicate rules of lines and moves.
    void PointRecord(const TVectorRecord& r) {
        // last_ starts as a move to (0, 0), so without this flag a character beginning with that
        // very move would lose it as a duplicate.
        if (first_) {
            first_ = false;
            if (!Append(r)) ZeiDecodeError = 1;
            return;
        }
        // The op is part of the comparison: a line to the place of the move before it stays.
        if (r.Op == last_.Op && r.X == last_.X && r.Y == last_.Y) return;
        // Of several moves in a row only the last one counts, so it takes the place of the one
        // before.
        if (r.Op == op::ContourStart && count_ > 0 && RecordBuffer[count_ - 1].Op == op::ContourStart) --count_;
        // Record answers true for lines and moves in any case, so a full buffer has to be noted
        // here.
        if (!Append(r)) ZeiDecodeError = 1;
    }

    bool Append(const TVectorRecord& r) {
        first_ = false;
        if (count_ >= kBufferRecords) return false;
        RecordBuffer[count_++] = r;
        last_ = r;
        return true;
    }

    int32_t count_ = 0;
    // The record as it was when appended; later changes in RecordBuffer, such as the shifted
    // circle start or the closing spline edge, do not reach it.
    TVectorRecord last_{op::ContourStart, 0, 0, 0};
    bool first_ = true;
    // 0 outside a spline, 1 after op 26 while the first absolute point is awaited, 2 from that
    // point until op 27.
    int spline_ = 0;
    double x_ = 0, y_ = 0;
};

// A coordinate in hundredths as the glyph stream keeps it; sets the range mark when
// clamped.
int16_t Hundredths(double v, bool& range) {
    // 12.34 mm becomes 1234. The 16-bit result reaches to about 327.67 mm either way, so 400 mm
    // (40000) is clamped to 32767.
    const double h = std::nearbyint(static_cast<float>(v * 100.0));
    if (h > 32767) {
        range = true;
        return 32767;
    }
    // NaN fails both comparisons and needs its own test, because converting it to an integer is
    // undefined.
    if (h < -32768 || std::isnan(h)) {
        range = true;
        return -32768;
    }
    return static_cast<int16_t>(h);
}

}  // namespace

void DecodeZeiCharacter(uint16_t code, int32_t& count) {
    count = 0;
    if (code >= kZeiCharCount || RecordBuffer == nullptr || !ZeiCharHasStrokes(code)) return;
    count = Decoder().Run(code);
}

// Measures first and shifts afterwards. The first pass keeps a current point in cx and cy, since
// an arc record holds only radius and angles and its place follows from the point before it.
void AlignGlyphLeft(int32_t count) {
    double minX = 100;
    double cx = 0, cy = 0;
    for (int32_t i = 0; i < count; ++i) {
        const TVectorRecord& r = RecordBuffer[i];
        const uint8_t next = i + 1 < count ? RecordBuffer[i + 1].Op : 0;
        switch (r.Op) {
            case op::Point:
            case 18:
                minX = std::min<double>(minX, r.X);
                break;
            case op::ContourStart:
                // A move followed by nothing drawn, such as the centre left after a circle, must
                // not count as the left edge.
                if (next == op::Point || next == 18 || next == op::Arc) minX = std::min<double>(minX, r.X);
                break;
            case op::Arc: {
                const double radius = r.X, s = r.Y, w = r.Z;
                const double mx = cx - radius * std::cos(s), my = cy - radius * std::sin(s);
                // Arcs are sampled every 0.2 radians. A quarter turn gives n = 7.85, hence 7
                // samples from 0.2 to 1.4, and its end is measured separately; sweeps up to 0.4
                // get only their midpoint.
                const double n = std::fabs(5 * w);
                if (n > 2) {
                    const long samples = std::lround(n) - 1;
                    const double dir = w < 0 ? -0.2 : 0.2;
                    for (long j = 1; j <= samples; ++j) minX = std::min(minX, mx + radius * std::cos(s + dir * j));
                } else {
                    minX = std::min(minX, mx + radius * std::cos(s + w / 2));
                }
                cx = mx + radius * std::cos(s + w);
                cy = my + radius * std::sin(s + w);
                minX = std::min(minX, cx);
                continue;
            }
            // Spline edges end up here: they are not measured, yet they set the current point and
            // are shifted with the rest.
            default:
                break;
        }
        if (r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::SplineEdge || r.Op == 18) {
            cx = r.X;
            cy = r.Y;
        }
    }
    // Still 100 means that no measured point lay left of x = 100; the records then stay where they
    // are.
    if (minX == 100) minX = 0;
    for (int32_t i = 0; i < count; ++i) {
        TVectorRecord& r = RecordBuffer[i];
        // Arcs are left out because their X is a radius; they move along with the point in front
        // of them.
        if (r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::SplineEdge || r.Op == 18)
            r.X = static_cast<float>(r.X - minX);
    }
}

void HzeNameForZei(const std::string& zeiName, std::string& hzeName) {
    hzeName = ExpandPath(GetFileNamePart(zeiName, 'N') + ".HZE");
}

void WriteHzeFromZei(const std::string& zeiName, const std::string& hzeName, bool alignLeft) {
    ZeiDecodeError = 0;
    bool range = false;
    NewEmptyFont();
    // Has to last through the loop below, since DecodeZeiCharacter gives count 0 while
    // RecordBuffer is null.
    RecordBufferHold hold;
    const std::string temporary = SaveTemporaryName(hzeName);
    RemoveStaleSaveTemporary(hzeName);
    TFileVar f;
    AssignFileChecked(f, temporary);
    RewriteFileChecked(f, 1);
    bool written = f.IsOpen();
    int32_t done = 0;
    // Reserves the header's space, so that the glyph data start behind it; the final values
    // overwrite it after the loop.
    if (written) BlockWriteLong(f, &CurrentFontHeader, kHzeHeaderSize, done);
    StartProgress(95);
    std::vector<uint8_t> bytes;
    uint32_t dataSize = 0;
    // After a failed write, written stays false and later blocks are only discarded.
    auto flush = [&] {
        if (written && !bytes.empty()) {
            BlockWriteLong(f, bytes.data(), static_cast<int32_t>(bytes.size()), done);
            written = done == static_cast<int32_t>(bytes.size());
        }
        bytes.clear();
    };
    auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
        // Counts bytes handed over, not bytes written, so offsets taken from it do not depend on
        // when a block is flushed.
        dataSize += static_cast<uint32_t>(n);
        if (bytes.size() >= kGlyphFlush) flush();
    };
    for (int32_t i = 0; i < kZeiGlyphs; ++i) {
        StepProgressBar(i);
        int32_t count = 0;
        DecodeZeiCharacter(static_cast<uint16_t>(i), count);
        if (count > 0 && alignLeft) AlignGlyphLeft(count);
        for (int32_t k = 0; k < count; ++k) {
            const TVectorRecord& r = RecordBuffer[k];
            // Arcs go out as whole records with radius and angles as floats. The others shrink to
            // five bytes, op, x and y: a point at (12.34, -5) stores 1234 and -500.
            if (r.Op == op::Arc) {
                put(&r, sizeof r);
            } else if (r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::SplineEdge || r.Op == 18) {
                const int16_t x = Hundredths(r.X, range), y = Hundredths(r.Y, range);
                uint8_t rec[5] = {r.Op};
                std::memcpy(rec + 1, &x, 2);
                std::memcpy(rec + 3, &y, 2);
                put(rec, 5);
            }
        }
        bool widthRange = false;
        const int16_t width = Hundredths(GetZeiCharWidth(static_cast<uint16_t>(i)), widthRange);
        range = range || widthRange;
        CurrentFontHeader.Glyphs[i].Width = static_cast<uint16_t>(std::max<int16_t>(width, 0));
        // The end of this glyph is the start of the next. If the first glyph is a move and two
        // lines, the second starts at 15; an empty glyph shares its offset with its successor.
        CurrentFontHeader.Glyphs[i + 1].Offset = static_cast<int32_t>(dataSize);
    }
    // Codes 128 to 255 have no ZEI source. Giving them and the closing entry 256 the same offset
    // makes them empty.
    for (int c = 128; c <= 256; ++c) CurrentFontHeader.Glyphs[c - kFirstGlyphCode].Offset = static_cast<int32_t>(dataSize);
    flush();
    if (written) {
        SeekFile(f, 0);
        BlockWriteLong(f, &CurrentFontHeader, kHzeHeaderSize, done);
        written = done == kHzeHeaderSize;
        CloseFileChecked(f);
    }
    // Only now, because the loop reads strokes and widths from the image.
    FreeZeiFont();
    // The target is replaced only by a complete new file.
    if (written) written = ReplaceUserFileWith(temporary, hzeName);
    else EraseQuiet(temporary);
    // The file stays as written; the return only keeps it from becoming the current character set,
    // and the range warning is then not shown.
    if (ZeiDecodeError) {
        ShowWarning(GetMessageText(kMsgFont, -39) + "\r\n" + zeiName + "\r\n" + GetMessageText(kMsgFontError, -39));
        return;
    }
    if (!written) return;
    SetCharacterSetFileName(hzeName);
    // The header in memory is the new font's; its glyph data must be too, or the next
    // load by the same name would keep the glyphs of the font loaded before.
    ReloadCurrentFont();
    if (range)
        ShowWarning(GetMessageText(kMsgFont, -39) + "\r\n" + zeiName + "\r\n" + GetMessageText(kMsgRangeExceeded, -39));
}

void ChooseZeiFile(std::string& name) { name = SelectFileInStoredFolder(kZeiFolderSection, ".ZEI", 0, 0); }

void ChooseZeiFile(std::string& name, bool forExport) {
    if (!forExport) {
        ChooseZeiFile(name);
        return;
    }
    // The chosen file stays until a new one takes its place: the exports write beside it.
    name = SelectFileInStoredFolder(kZeiExportFolderSection, ".ZEI", 0, 1);
}

void ImportZeiFont(TFontEditorState& font) {
    FreeZeiFont();
    std::string zeiName;
    ChooseZeiFile(zeiName);
    if (zeiName.empty()) return;
    font.FontFile = zeiName;
    // The conversion below reads this image and also frees it.
    LoadZeiFont(zeiName);
    std::string hzeName;
    HzeNameForZei(zeiName, hzeName);
    WriteHzeFromZei(zeiName, hzeName, true);
    RunFontListMenu();
    HzeNameForZei(zeiName, hzeName);
    font.FontFile = hzeName;
    font.Loaded = kFontLoaded;
}

void ResetZeiToHze() { ZeiDecodeError = 0; }

}  // namespace zevo
