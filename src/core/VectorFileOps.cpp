#include "core/VectorFileOps.h"

#include <cmath>
#include <numbers>

#include "core/Messages.h"
#include "core/RamFile.h"
#include "core/ScreenPixels.h"
#include "core/ServiceDisplay.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"

namespace zevo {

namespace {

constexpr uint8_t kReadOnly = 0;
constexpr uint8_t kReadWrite = 2;
constexpr int kCopyDrawMode = 13;   // copy pen
constexpr int kCopyFillStyle = 8;   // cross-hatched
constexpr uint16_t kWriteErrorMessage = 8;

// Only files of 13-byte (kind 1) and 9-byte (kind 3) records hold points; the byte and
// relief-cell kinds have no record buffer these routines could work on.
bool IsRecordKind(int kind) { return kind == 1 || kind == 3; }

bool IsRamChannel(uint8_t channel) { return channel >= 9 && channel <= 16; }

TRamFile* RamFileOf(uint8_t channel) { return IsRamChannel(channel) ? RamFileSlots[channel - 9].SlotFile : nullptr; }

// RAM channels stay open for their owner; closing one would only log "Fehler CloseFile".
void CloseOwnChannel(uint8_t channel) {
    if (!IsRamChannel(channel)) CloseChannel(channel);
}

// Records in the file behind an open channel: the file's size in records of its kind,
// or a RAM file's high-water mark.
int32_t ChannelRecordCount(uint8_t channel) {
    if (IsRamChannel(channel)) {
        const TRamFile* file = RamFileOf(channel);
        return file ? file->HighWater : 0;
    }
    return FileSizeChecked(ChannelFiles[channel - 1]);
}

// Puts an opened target behind its last record.
void SeekToEnd(uint8_t channel) {
    if (TRamFile* file = RamFileOf(channel))
        SeekChannel(channel, file->HighWater);
    else
        SeekChannelEnd(channel);
}

bool IsHeaderOrTool(uint8_t o) {
    return o == op::ExtentsMin || o == op::ExtentsMax || o == op::HeaderThird || o == op::HeaderFourth ||
           o == op::PathEnd || (o >= op::ToolGeometry && o <= op::ToolSpeed);
}

// Copy filter into a 13-byte target; true when the record is kept unchanged.
bool KeepFor13(uint8_t o, uint8_t flags) {
    if (o == op::Empty) return false;
    if ((flags & kCopyDropHeaders) && IsHeaderOrTool(o)) return false;
    if ((flags & kCopyDropPens) && o == op::PenChange) return false;
    return true;
}

// Copy filter into a 9-byte target; true when kept, with the record to store. A tool
// change (op 157, tool number in Z) becomes a pen record carrying the tool number.
bool KeepFor9(const TVectorRecord& r, uint8_t flags, TVectorRecord2D& out) {
    const uint8_t o = r.Op;
    if (o == op::ToolSpeed) {
        out = TVectorRecord2D{op::PenChange, r.Z, 0.0f};
        return true;
    }
    if (o == op::Empty || IsHeaderOrTool(o)) return false;
    if ((flags & kCopyDropPens) && o == op::PenChange) return false;
    out = TVectorRecord2D{o, r.X, r.Y};
    return true;
}

TVectorRecord Widened(const TVectorRecord2D& r) {
    TVectorRecord w{};
    VectorRecord2DTo3D(w, r);
    return w;
}

// The point records the transforms move: 10, 11 and 12, and rapid moves (27) in 13-byte
// files only.
bool IsTransformedPoint(uint8_t o, bool wide) {
    return o == op::Point || o == op::ContourStart || o == op::Point3D || (wide && o == op::RapidMove);
}

// The point records a rotation turns: 10 and 11, with 12 and 27 in 13-byte files.
bool IsRotatedPoint(uint8_t o, bool wide) {
    return o == op::Point || o == op::ContourStart || (wide && (o == op::Point3D || o == op::RapidMove));
}

// Moves, mirrors or scales the points of one block (fields of packed records are read
// and written by value).
template <typename Record>
void TransformBlock(Record* records, uint16_t count, bool wide, const TVectorRecord2D& centre,
                    const TVectorRecord2D& amount, uint8_t mode) {
    const double cx = centre.X, cy = centre.Y;
    const double ax = amount.X, ay = amount.Y;
    const bool withExtents = mode == kTransformMove || mode == kTransformScale;
    for (uint16_t i = 0; i < count; ++i) {
        Record& r = records[i];
        const uint8_t o = r.Op;
        if (!IsTransformedPoint(o, wide) && !(withExtents && (o == op::ExtentsMin || o == op::ExtentsMax)))
            continue;
        const double x = r.X, y = r.Y;
        switch (mode) {
            case kTransformMove:
                r.X = static_cast<float>(x + ax);
                r.Y = static_cast<float>(y + ay);
                break;
            case kTransformMirrorX: r.X = static_cast<float>(ax - x); break;
            case kTransformMirrorY: r.Y = static_cast<float>(ay - y); break;
            case kTransformScale:
                r.X = static_cast<float>(cx + ax * (x - cx));
                r.Y = static_cast<float>(cy + ay * (y - cy));
                break;
            default: break;
        }
    }
}

// Turns the points of one block about the centre and widens the bounds by the new points.
template <typename Record>
void RotateBlock(Record* records, uint16_t count, bool wide, double cx, double cy, double angle,
                 TExtentsPair& bounds) {
    for (uint16_t i = 0; i < count; ++i) {
        Record& r = records[i];
        if (!IsRotatedPoint(r.Op, wide)) continue;
        const double dx = r.X - cx;
        const double dy = r.Y - cy;
        const double radius = std::sqrt(dx * dx + dy * dy);
        double direction = 0.0;
        if (dx != 0.0)
            direction = std::atan(dy / dx) + (dx < 0.0 ? std::numbers::pi : 0.0);
        else
            direction = dy > 0.0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
        const float x = static_cast<float>(cx + radius * std::cos(direction + angle));
        const float y = static_cast<float>(cy + radius * std::sin(direction + angle));
        r.X = x;
        r.Y = y;
        if (x < bounds.Min.X) bounds.Min.X = x;
        if (y < bounds.Min.Y) bounds.Min.Y = y;
        if (x > bounds.Max.X) bounds.Max.X = x;
        if (y > bounds.Max.Y) bounds.Max.Y = y;
    }
}

// Rewrites an open file in place block by block: read at the read position, change the
// block, write it back at the write position. Stops after a short block or a short
// write; true when every block read was written back whole.
template <typename ChangeBlock>
bool RewriteInPlace(uint8_t channel, bool wide, ChangeBlock change) {
    StartProgressHook(ChannelRecordCount(channel));
    int32_t readPos = 0, writePos = 0;
    uint16_t read = 0, written = 0;
    do {
        SeekChannel(channel, readPos);
        ReadChannel(channel, kBlockRecords, read);
        readPos += read;
        StepProgressHook(readPos);
        if (wide)
            change(RecordBuffer, read);
        else
            change(RecordBuffer2D, read);
        written = 0;
        if (read > 0) {
            SeekChannel(channel, writePos);
            WriteChannel(channel, read, written);
            writePos += written;
        }
    } while (read == kBlockRecords && written == read);
    return written == read;
}

}  // namespace

// ---- Copy ------------------------------------------------------------------------------

// Copies source into target block by block, filtering and converting each record for
// the target's kind; with kCopyDraw each record is drawn in the colour on the way.
// Shows box 1 for an unknown kind (through the kind test) and box 8 after a short
// write; a failed open is reported by the channel layer. A file copied onto itself is
// refused: replacing would empty the source, appending would never end.
bool CopyVectorFile(const std::string& source, const std::string& target, uint8_t flags, int32_t colour) {
    const bool draw = (flags & kCopyDraw) != 0;
    if (draw) HideSoftwareCursor();
    const int sourceKind = GetVectorFileKind(source);
    if (sourceKind == 0) return false;
    const int targetKind = GetVectorFileKind(target);
    if (targetKind == 0) return false;
    if (!IsRecordKind(sourceKind) || !IsRecordKind(targetKind)) return false;
    if (platform::FullPath(source) == platform::FullPath(target)) return false;

    uint8_t in = 0;
    OpenChannel(source, static_cast<uint8_t>(sourceKind), in, kReadOnly);
    if (in == 0) return false;
    const int32_t count = ChannelRecordCount(in);
    const bool sourceWide = sourceKind == 1;
    const bool targetWide = targetKind == 1;
    AllocChannelBuffer(sourceKind, true);
    if (targetKind != sourceKind) AllocChannelBuffer(targetKind, true);

    bool ok = false;
    uint8_t out = 0;
    OpenChannel(target, static_cast<uint8_t>(targetKind + (flags & kCopyReplace)), out, kReadWrite);
    if (out != 0) {
        if (!(flags & kCopyReplace)) SeekToEnd(out);
        int32_t total = 0;
        uint16_t read = 0, kept = 0, written = 0;
        if (count > 0) {
            const auto pen = static_cast<uint16_t>(colour);
            if (!draw) StartProgressHook(count);
            do {
                ReadChannel(in, kBlockRecords, read);
                total += read;
                if (draw) {
                    SetDrawMode(kCopyDrawMode, pen);
                    SetFillStyle(kCopyFillStyle, pen);
                } else {
                    StepProgressHook(total);
                }
                // Kept records are stored at or before the place they were read from,
                // so one buffer serves when both kinds are the same.
                kept = 0;
                for (uint16_t i = 0; i < read; ++i) {
                    const TVectorRecord r = sourceWide ? RecordBuffer[i] : Widened(RecordBuffer2D[i]);
                    if (draw) DrawRecordHook(r);
                    if (targetWide) {
                        if (KeepFor13(r.Op, flags)) RecordBuffer[kept++] = r;
                    } else {
                        TVectorRecord2D narrow{};
                        if (KeepFor9(r, flags, narrow)) RecordBuffer2D[kept++] = narrow;
                    }
                }
                written = 0;
                if (kept > 0) WriteChannel(out, kept, written);
            } while (read == kBlockRecords && written == kept);
            if (written < kept) ShowErrorMessage(kWriteErrorMessage);
        }
        // A read that failed midway leaves the copy short although every write went through.
        ok = written == kept && total >= count;
        CloseOwnChannel(out);
    }

    if (targetKind != sourceKind) AllocChannelBuffer(targetKind, false);
    AllocChannelBuffer(sourceKind, false);
    CloseOwnChannel(in);
    if (draw) FlushDrawnRecordsHook();
    return ok;
}

// ---- Move, mirror, scale -----------------------------------------------------------------

// Rewrites the file in place; points of ops 10, 11, 12 (and 27 in 13-byte files) are
// changed, the extents head only by a move or a scale. Box 1 for an unknown kind, box 8
// after a short write (what was written stays). An unknown mode changes nothing.
void TransformVectorFile(const std::string& name, const TVectorRecord2D& centre, const TVectorRecord2D& amount,
                         uint8_t mode) {
    const int kind = GetVectorFileKind(name);
    if (!IsRecordKind(kind) || mode < kTransformMove || mode > kTransformScale) return;
    uint8_t ch = 0;
    OpenChannel(name, static_cast<uint8_t>(kind), ch, kReadWrite);
    if (ch == 0) return;
    const bool wide = kind == 1;
    AllocChannelBuffer(kind, true);
    const bool complete = RewriteInPlace(ch, wide, [&](auto* records, uint16_t count) {
        TransformBlock(records, count, wide, centre, amount, mode);
    });
    CloseOwnChannel(ch);
    AllocChannelBuffer(kind, false);
    if (!complete) ShowErrorMessage(kWriteErrorMessage);
}

// ---- Rotate ----------------------------------------------------------------------------

// Rewrites the file in place with its points turned about the centre; a file that starts
// with an extents head (op 1, op 5) gets the bounds of the turned points (Z bounds 0).
// Box 1 for an unknown kind; box 8 after a short write, and then the head is left as
// it was, since part of the file still holds the points before the turn.
void RotateVectorFile(const std::string& name, const TVectorRecord2D& centre, float angle) {
    const int kind = GetVectorFileKind(name);
    if (!IsRecordKind(kind)) return;
    uint8_t ch = 0;
    OpenChannel(name, static_cast<uint8_t>(kind), ch, kReadWrite);
    if (ch == 0) return;
    const bool wide = kind == 1;
    AllocChannelBuffer(kind, true);

    uint16_t got = 0;
    SeekChannel(ch, 0);
    ReadChannel(ch, 2, got);
    bool hasHead = false;
    if (got >= 2) {
        hasHead = wide ? (RecordBuffer[0].Op == op::ExtentsMin && RecordBuffer[1].Op == op::ExtentsMax)
                       : (RecordBuffer2D[0].Op == op::ExtentsMin && RecordBuffer2D[1].Op == op::ExtentsMax);
    }

    TExtentsPair bounds{};
    InitBounds3D(bounds);
    const double cx = centre.X, cy = centre.Y;
    const bool complete = RewriteInPlace(ch, wide, [&](auto* records, uint16_t count) {
        RotateBlock(records, count, wide, cx, cy, angle, bounds);
    });

    bool headWritten = true;
    if (complete && hasHead) {
        if (wide) {
            RecordBuffer[0] = bounds.Min;
            RecordBuffer[1] = bounds.Max;
        } else {
            RecordBuffer2D[0] = TVectorRecord2D{op::ExtentsMin, bounds.Min.X, bounds.Min.Y};
            RecordBuffer2D[1] = TVectorRecord2D{op::ExtentsMax, bounds.Max.X, bounds.Max.Y};
        }
        uint16_t written = 0;
        SeekChannel(ch, 0);
        WriteChannel(ch, 2, written);
        headWritten = written == 2;
    }
    CloseOwnChannel(ch);
    AllocChannelBuffer(kind, false);
    if (!complete || !headWritten) ShowErrorMessage(kWriteErrorMessage);
}

}  // namespace zevo
