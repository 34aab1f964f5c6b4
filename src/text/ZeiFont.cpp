/*
 * Keeps one ZEI font in a single heap image and edits it in place. LoadZeiFont allocates and fills
 * the image and has a damaged table rebuilt; the accessors, the width setter and
 * ReplaceZeiCharacter then work on that shared image; SaveZeiFont writes it out and frees it, so a
 * new load must come before further edits. A character ends where the next entry's offset begins,
 * so changing the length of one shifts the offsets of those behind it. Vector records become
 * strokes through RecordWriter, which leaves the check for room to its caller.
 */
#include "text/ZeiFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/SaveErrors.h"
#include "core/VectorRecords.h"

namespace zevo {

uint8_t ZeiBufferAllocated = 0;
TZeiFontImage* ZeiBuffer = nullptr;

namespace {

constexpr char kZeiHeader[] = "ubu 86            20";
constexpr int32_t kEntryBase = 21;
constexpr int32_t kVectorBlock = 300;

// Follows the pointer unchecked, so ZeiBufferAllocated has to be tested before anything reaches
// this.
uint8_t* Image() { return ZeiBuffer->Bytes; }

void PutWord(int32_t position, uint16_t v) {
    Image()[position] = static_cast<uint8_t>(v & 0xFF);
    Image()[position + 1] = static_cast<uint8_t>(v >> 8);
}

void SetOffset(int32_t c, uint16_t v) { PutWord(kEntryBase + 6 * c + 4, v); }

// Whether the records of character c lie inside [0, loaded) of the record space and
// each record ends before the character does.
bool CharacterSound(int32_t c, int32_t loaded) {
    const int32_t start = ZeiOffset(c), end = ZeiOffset(c + 1);
    if (start >= end) return true;
    if (end > loaded) return false;
    // A record may end exactly at the character's end; one that passes it would have its fields
    // read from the next character's bytes.
    for (int32_t p = start; p < end; p += ZeiRecordLength(kZeiTableEnd + p))
        if (p + ZeiRecordLength(kZeiTableEnd + p) > end) return false;
    return true;
}

// Rebuilds a damaged table: sound characters are packed in code order, the others lose
// their strokes. A sound table is left byte for byte as read.
void MendTable(int32_t loaded) {
    // A file shorter than the table makes loaded negative. No offset is that low, so the table
    // counts as damaged and all characters end up without strokes.
    bool sound = ZeiOffset(kZeiCharCount) <= loaded;
    for (int32_t c = 0; c < kZeiCharCount && sound; ++c)
        sound = ZeiOffset(c) <= ZeiOffset(c + 1) && CharacterSound(c, loaded);
    if (sound) return;
    // Records and offsets are copied out first, because SetOffset overwrites entries that
    // ZeiOffset must still supply and the record space is cleared before it is refilled.
    std::vector<uint8_t> records(Image() + kZeiTableEnd, Image() + kZeiTableEnd + std::max(loaded, 0));
    std::vector<uint16_t> starts(kZeiCharCount), ends(kZeiCharCount);
    std::vector<bool> keep(kZeiCharCount);
    for (int32_t c = 0; c < kZeiCharCount; ++c) {
        starts[c] = ZeiOffset(c);
        ends[c] = ZeiOffset(c + 1);
        keep[c] = starts[c] < ends[c] && CharacterSound(c, loaded);
    }
    std::memset(Image() + kZeiTableEnd, 0, kZeiRecordSpace);
    int32_t end = 0;
    for (int32_t c = 0; c < kZeiCharCount; ++c) {
        SetOffset(c, static_cast<uint16_t>(end));
        const int32_t length = ends[c] - starts[c];
        // Where offsets descend, characters can overlap, so the packed copies may add up to more
        // than was loaded; one that would pass 49,373 bytes is left out. A character left out
        // shares its offset with the next entry and so has no strokes, but its width stays.
        if (!keep[c] || end + length > kZeiMaxLoad - kZeiTableEnd) continue;
        std::memcpy(Image() + kZeiTableEnd + end, records.data() + starts[c], static_cast<size_t>(length));
        end += length;
    }
    SetOffset(kZeiCharCount, static_cast<uint16_t>(end));
}

// ---- Converting vector records ----------------------------------------------------------

class RecordWriter {
public:
    // Position and limit count from the start of the record space, not of the image; limit is the
    // first byte that must stay untouched.
    RecordWriter(int32_t position, int32_t limit) : position_(position), limit_(limit) {}
    int32_t Position() const { return position_; }
    bool Fits(int32_t bytes) const { return position_ + bytes <= limit_; }

    // Example: x = -12.34 is laid down as 12, 0, 134, the whole part low byte first and then 34
    // plus 100 for the sign.
    void Point(double x, double y, char letter) {
        uint8_t r[10] = {10, 2};
        Split(x, true, r + 2, r + 4);
        r[5] = static_cast<uint8_t>(letter);
        Split(y, true, r + 6, r + 8);
        r[9] = 10;
        Put(r, 10);
    }
    void Arc(double radius, double startRad, double sweepRad) {
        uint8_t r[13] = {13, 3};
        Split(radius, false, r + 2, r + 4);
        uint16_t whole;
        uint8_t hundredths;
        SplitZeiValue(startRad * 180.0 / M_PI, false, whole, hundredths);
        // The start angle has its hundredths byte in front of the whole part, the reverse of
        // radius and sweep, and readers must take bytes 5 to 7 in that order.
        r[5] = hundredths;
        r[6] = static_cast<uint8_t>(whole & 0xFF);
        r[7] = static_cast<uint8_t>(whole >> 8);
        // The sweep is cut to hundredths, then shortened by the angle of 0.1 mm of arc.
        const double degrees = sweepRad * 180.0 / M_PI;
        double sweep = std::trunc(std::fabs(degrees) * 100.0 + 1e-6) / 100.0;
        if (degrees < 0) sweep = -sweep;
        // With radius 10, h is about 0.573 degrees, so a sweep of 90 becomes 89.427 and is stored
        // as 89.42. A sweep no larger than h stays as it is, which keeps the shortening from
        // turning its direction round.
        const double h = 0.1 / std::fabs(radius) * 180.0 / M_PI;
        if (sweep > h)
            sweep -= h;
        else if (sweep < -h)
            sweep += h;
        Split(sweep, true, r + 8, r + 10);
        r[11] = 101;
        r[12] = 13;
        Put(r, 13);
    }
    void SplineStart() {
        const uint8_t r[6] = {6, 26, 10, 0, 2, 6};
        Put(r, 6);
    }
    void SplineEnd() {
        const uint8_t r[3] = {3, 27, 3};
        Put(r, 3);
    }

private:
    static void Split(double v, bool isSigned, uint8_t* whole, uint8_t* hundredths) {
        uint16_t w;
        SplitZeiValue(v, isSigned, w, *hundredths);
        whole[0] = static_cast<uint8_t>(w & 0xFF);
        whole[1] = static_cast<uint8_t>(w >> 8);
    }
    // Writes without a bounds check: Fits must have been asked with the size from ConvertedBytes
    // beforehand.
    void Put(const uint8_t* r, int32_t n) {
        std::memcpy(Image() + kZeiTableEnd + position_, r, static_cast<size_t>(n));
        position_ += n;
    }
    int32_t position_;
    int32_t limit_;
};

// ZEI bytes one vector record turns into (0 for a kind that cannot be converted).
int32_t ConvertedBytes(uint8_t opCode) {
    switch (opCode) {
        case op::Point:
        case op::ContourStart:
        case 18:
            return 10;
        case op::Arc:
            return 13;
        // An edge gives a point of 10 bytes plus either the 6 of SplineStart or the 3 of
        // SplineEnd; the larger sum serves for both.
        case op::SplineEdge:
            return 16;
        default:
            return 0;
    }
}

}  // namespace

uint16_t ZeiOffset(int32_t c) {
    // Index 100 is let through although no character has it, because its offset is the end of
    // character 99.
    if (!ZeiBufferAllocated || c < 0 || c > kZeiCharCount) return 0;
    return ZeiWord(kEntryBase + 6 * c + 4);
}

uint8_t ZeiByte(int32_t position) {
    if (!ZeiBufferAllocated || position < 0 || position >= kZeiImageSize) return 0;
    return Image()[position];
}

uint16_t ZeiWord(int32_t position) {
    return static_cast<uint16_t>(ZeiByte(position) | (ZeiByte(position + 1) << 8));
}

double ZeiValue(uint16_t whole, uint8_t hundredths, bool isSigned) {
    // Example: 12 with 134 is -12.34, and 5 with 100 is -5.
    if (isSigned && hundredths >= 100) return -(whole + (hundredths - 100) / 100.0);
    return whole + hundredths / 100.0;
}

namespace {

constexpr int64_t kLargestZeiHundredths = 65535 * 100 + 99;

// The parts of a magnitude in hundredths, with the sign of v in a signed field.
void SplitZeiHundredths(int64_t total, double v, bool isSigned, uint16_t& whole, uint8_t& hundredths) {
    whole = static_cast<uint16_t>(total / 100);
    hundredths = static_cast<uint8_t>(total % 100);
    // A negative value cut down to nothing gets no sign: -0.004 is stored as 0 and 0, not as 0 and
    // 100. The largest result, 199, still fits the byte.
    if (isSigned && v < 0 && total > 0) hundredths = static_cast<uint8_t>(hundredths + 100);
}

}  // namespace

void SplitZeiValue(double v, bool isSigned, uint16_t& whole, uint8_t& hundredths) {
    // Cut, not rounded; the thousandth of a hundredth added first only takes a value to the
    // hundredth it shows when its float lies just below (7.89f is 7.8899998).
    const double scaled = std::min(std::trunc(std::fabs(v) * 100.0 + 1e-3), static_cast<double>(kLargestZeiHundredths));
    SplitZeiHundredths(static_cast<int64_t>(scaled), v, isSigned, whole, hundredths);
}

void SplitZeiValueRounded(double v, bool isSigned, uint16_t& whole, uint8_t& hundredths) {
    const double scaled = std::fabs(v) * 100.0;
    // The limit is compared as a double because converting one beyond the int64 range is
    // undefined. Example of a half: 0.125 scales to 12.5 and is stored as 12 in the default
    // rounding mode.
    const int64_t total =
        scaled < static_cast<double>(kLargestZeiHundredths) ? static_cast<int64_t>(std::nearbyint(scaled)) : kLargestZeiHundredths;
    SplitZeiHundredths(total, v, isSigned, whole, hundredths);
}

int32_t ZeiRecordLength(int32_t position) {
    const uint8_t n = ZeiByte(position);
    // Loops over the records advance by this value, so a result of 0 would keep them on the same
    // byte for good.
    return n == 0 ? 1 : n;
}

void ClearZeiBuffer() {
    if (!ZeiBufferAllocated) return;
    Image()[0] = 20;
    std::memcpy(Image() + 1, kZeiHeader, 20);
    std::memset(Image() + 21, 0, kZeiImageSize - 21);
}

void LoadZeiFont(const std::string& name) {
    if (!ZeiBufferAllocated) {
        ZeiBuffer = new TZeiFontImage;
        ZeiBufferAllocated = 1;
    }
    ClearZeiBuffer();
    TSearchRec rec;
    // The file is looked up before it is opened, so a name that does not exist yet simply leaves
    // the cleared image, without an open being tried.
    const int found = FindFirstEntry(name, 0, rec);
    FindCloseEntry(rec);
    if (found != 0) return;
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 1, 0);
    if (!f.IsOpen()) return;
    int32_t done = 0;
    BlockReadLong(f, Image(), kZeiMaxLoad, done);
    CloseFileChecked(f);
    done = std::clamp(done, 0, kZeiMaxLoad);
    // Bytes a short read left behind stay cleared.
    std::memset(Image() + done, 0, static_cast<size_t>(kZeiImageSize - done));
    MendTable(done - kZeiTableEnd);
}

void FreeZeiFont() {
    if (ZeiBufferAllocated) delete ZeiBuffer;
    ZeiBuffer = nullptr;
    ZeiBufferAllocated = 0;
}

float GetZeiCharWidth(uint16_t code) {
    if (code >= kZeiCharCount || !ZeiBufferAllocated) return 0;
    const int32_t e = kEntryBase + 6 * code;
    // The width has no sign; its hundredths byte lies in front of the whole part.
    return static_cast<float>(ZeiByte(e + 1) / 100.0 + ZeiWord(e + 2));
}

bool ZeiCharHasStrokes(uint16_t code) {
    if (!ZeiBufferAllocated || code >= kZeiCharCount) return false;
    return ZeiOffset(code) < ZeiOffset(code + 1);
}

void SetZeiCharWidth(uint16_t code, float width) {
    if (!ZeiBufferAllocated || code >= kZeiCharCount) return;
    uint16_t whole;
    uint8_t hundredths;
    SplitZeiValue(width, false, whole, hundredths);
    const int32_t e = kEntryBase + 6 * code;
    Image()[e + 1] = hundredths;
    PutWord(e + 2, whole);
}

void SaveZeiFont(const std::string& name) {
    if (!ZeiBufferAllocated) return;
    // The count takes in one byte behind the last record, and the minimum keeps the copy inside
    // the image.
    const int32_t bytes = std::min<int32_t>(kZeiTableEnd + 1 + ZeiOffset(kZeiCharCount), kZeiImageSize);
    // Written beside a file of that name, which it replaces when whole.
    const std::vector<uint8_t> image(Image(), Image() + bytes);
    if (!WriteFileThroughTemporary(name, image, true)) ShowWriteErrorOf(name);
    // Freed after a failed write as well, so the edits are gone either way and the accessors
    // return 0 until the next load.
    FreeZeiFont();
}

void ReplaceZeiCharacter(const std::string& vectorFile, uint16_t code, int16_t& status) {
    if (!ZeiBufferAllocated) {
        status = 3;
        return;
    }
    status = 0;
    if (code >= kZeiCharCount) return;
    // The records behind the character wait at the top of the record space.
    const int32_t behind = ZeiOffset(code + 1), end = ZeiOffset(kZeiCharCount);
    const int32_t moved = std::max(end - behind, 0);
    // Sparing the topmost byte makes the moved records end at offset 50,000 at most, so the saved
    // size of 628 + 50,000 just reaches the image size of 50,628. Source and target can overlap,
    // hence memmove.
    const int32_t top = kZeiRecordSpace - 1 - moved;
    std::memmove(Image() + kZeiTableEnd + top, Image() + kZeiTableEnd + behind, static_cast<size_t>(moved));
    // Writing starts on the character's old strokes and may run up to the parked records.
    RecordWriter out(ZeiOffset(code), top);

    TFileVar f;
    AssignFileChecked(f, vectorFile);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    // A file that does not open yields no records: the character loses its strokes and status
    // stays 0.
    if (f.IsOpen()) {
        std::vector<TVectorRecord> block(kVectorBlock);
        bool splineOpen = false, stop = false;
        while (!stop) {
            uint16_t done = 0;
            BlockReadChecked(f, block.data(), kVectorBlock, done);
            if (done == 0) break;
            for (uint16_t i = 0; i < done && !stop; ++i) {
                const TVectorRecord& r = block[i];
                const int32_t bytes = ConvertedBytes(r.Op);
                if (bytes == 0) {
                    // Only this record is skipped; reading stops after the block. If room runs out
                    // later in the same block, status 2 replaces the 4.
                    status = 4;
                    continue;
                }
                // Checked before writing too: one vector record may give two ZEI records.
                if (!out.Fits(bytes)) {
                    status = 2;
                    stop = true;
                    break;
                }
                switch (r.Op) {
                    case op::Point:
                    case 18:
                        out.Point(r.X, r.Y, 'E');
                        break;
                    case op::ContourStart:
                        out.Point(r.X, r.Y, 'A');
                        break;
                    case op::Arc:
                        out.Arc(r.X, r.Y, r.Z);
                        break;
                    default:
                        // Edges work in pairs: the first puts the start record before its point,
                        // the second puts the end record after its own. Point records between them
                        // become points of the curve.
                        if (!splineOpen) {
                            out.SplineStart();
                            out.Point(r.X, r.Y, 'E');
                        } else {
                            out.Point(r.X, r.Y, 'E');
                            out.SplineEnd();
                        }
                        splineOpen = !splineOpen;
                        break;
                }
                // With 13 bytes or fewer left the space counts as full, even when this record
                // fitted and was the last one.
                if (out.Position() >= top - 13) {
                    status = 2;
                    stop = true;
                }
            }
            if (status == 4) stop = true;
        }
        CloseFileChecked(f);
    }
    // Reached after errors too: the parked records go back right behind whatever was written, so a
    // partly converted character still leaves a consistent table.
    const int32_t newEnd = out.Position();
    std::memmove(Image() + kZeiTableEnd + newEnd, Image() + kZeiTableEnd + top, static_cast<size_t>(moved));
    std::memset(Image() + kZeiTableEnd + newEnd + moved, 0,
                static_cast<size_t>(kZeiRecordSpace - newEnd - moved));
    // Example: strokes that ran from 100 to 130 and now end at 150 give a shift of 20, which every
    // later entry gets, the end entry included.
    const int32_t shift = newEnd - behind;
    for (int32_t c = code + 1; c <= kZeiCharCount; ++c)
        SetOffset(c, static_cast<uint16_t>(ZeiOffset(c) + shift));
}

void ResetZeiFont() { FreeZeiFont(); }

}  // namespace zevo
