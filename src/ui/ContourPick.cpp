#include "ui/ContourPick.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/LayerVisibility.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RamFile.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "ui/Markers.h"
#include "ui/Palettes.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"

namespace zevo {

namespace {

// The searches that are not picks start from this distance.
constexpr float kNoPickLimit = 10000.0f;
constexpr uint16_t kWriteErrorMessage = 8;
constexpr uint16_t kFoundMarkColour = 13;
constexpr int16_t kFoundMarkHalfSize = 2;
constexpr int kCopyDrawing = 13;  // raster operation: copy

std::string ActiveBufferFile() { return WorkFilePath(kActiveObjectsFile); }
std::string WindowRestFile() { return WorkFilePath(kScratchFile); }

bool IsPickPointOp(uint8_t op) {
    return op == op::Point || op == op::ContourStart || op == op::Point3D || op == op::SplinePoint;
}
bool IsSegmentEndOp(uint8_t op) { return op == op::Point || op == op::Point3D || op == op::SplinePoint; }
// Records that continue a contour after its op-11 start.
bool ContinuesContour(uint8_t op) {
    return op == op::Point || op == op::Point3D || op == op::SplineEdge || op == op::SplinePoint || op == 255;
}

float Distance2D(float ax, float ay, float bx, float by) {
    const float dx = ax - bx;
    const float dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}

// 20 pixels in millimetres at the current zoom; without a zoom no practical limit.
float PickLimit() { return ViewScaleX > 0.0f ? kPickTolerancePixels / ViewScaleX : kNoPickLimit; }

// ---- Channels ------------------------------------------------------------------------------

// One vector-file channel of 13-byte records, closed when it goes out of scope. Records
// go in and out through the shared record buffer; Read copies a block out of it, so that
// the buffer is free for writing while the block is worked on.
class Channel {
public:
    // Mode 1 opens an existing file (fileMode 0 read only, 2 read and write), mode 2
    // creates the file anew.
    Channel(const std::string& name, uint8_t mode, uint8_t fileMode) { OpenChannel(name, mode, id_, fileMode); }
    ~Channel() { Close(); }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    bool IsOpen() const { return id_ != 0; }
    void Close() {
        // RAM channels stay with their slot; only disk channels are closed.
        if (id_ >= 1 && id_ <= 8) CloseChannel(id_);
        id_ = 0;
    }
    int32_t Size() const {
        if (id_ >= 1 && id_ <= 8) return FileSizeChecked(ChannelFiles[id_ - 1]);
        if (id_ >= 9 && id_ <= 16)
            if (const TRamFile* f = RamFileSlots[id_ - 9].SlotFile) return f->HighWater;
        return 0;
    }
    void Seek(int32_t record) { SeekChannel(id_, record); }
    // Cuts the file after `record` records.
    void TruncateAt(int32_t record) {
        if (id_ >= 1 && id_ <= 8) {
            SeekFile(ChannelFiles[id_ - 1], record);
            TruncateFile(ChannelFiles[id_ - 1]);
            TakeIOResult();
        } else if (id_ >= 9 && id_ <= 16) {
            if (TRamFile* f = RamFileSlots[id_ - 9].SlotFile) {
                RamFileSeek(*f, record);
                RamFileTruncate(*f);
            }
        }
    }
    // Reads up to one block into `block` (room for kBlockRecords); the number read.
    int Read(TVectorRecord* block) {
        uint16_t n = 0;
        ReadChannel(id_, kBlockRecords, n);
        if (n > 0) std::memcpy(block, RecordBuffer, static_cast<size_t>(n) * sizeof(TVectorRecord));
        return n;
    }
    // Writes the records; false on a short write.
    bool Write(const TVectorRecord* records, size_t count) {
        while (count > 0) {
            const uint16_t n = static_cast<uint16_t>(std::min<size_t>(count, kBlockRecords));
            std::memcpy(RecordBuffer, records, static_cast<size_t>(n) * sizeof(TVectorRecord));
            uint16_t written = 0;
            WriteChannel(id_, n, written);
            if (written != n) return false;
            records += n;
            count -= n;
        }
        return true;
    }

private:
    uint8_t id_ = 0;
};

using Block = std::vector<TVectorRecord>;
Block NewBlock() { return Block(kBlockRecords); }

// Streams a file from record `from` on: fn(index, record) for every record; fn returns
// false to stop. False when the file could not be opened.
template <class Fn>
bool StreamFile(const std::string& name, int32_t from, Fn&& fn) {
    Channel in(name, 1, 0);
    if (!in.IsOpen()) return false;
    in.Seek(from);
    Block block = NewBlock();
    int32_t index = from;
    for (int n; (n = in.Read(block.data())) > 0;)
        for (int i = 0; i < n; ++i, ++index)
            if (!fn(index, block[static_cast<size_t>(i)])) return true;
    return true;
}

// Feeds every record of the file to the search; false when the file could not be opened.
template <class Search>
bool FeedFile(const std::string& name, Search& search) {
    return StreamFile(name, 0, [&search](int32_t i, const TVectorRecord& r) {
        search.Feed(i, r);
        return true;
    });
}

// Opens an existing file for writing and cuts it after `records` records: gives back
// what an append added.
void CutFileBack(const std::string& name, int32_t records) {
    Channel f(name, 1, 2);
    if (f.IsOpen()) f.TruncateAt(records);
}

// ---- Searches ------------------------------------------------------------------------------

// The record nearest the pick point among the records of ops 10, 11, 12 and 18, by their
// distance in x and y; an op-11 record counts kContourStartBias further away when `bias`.
// Keeps the index of the found record and the start of its contour (the last op-11
// record before it, else 0). Strictly nearer wins, so the first of equals stays.
struct NearestPointSearch {
    float px, py;
    float best;
    bool bias;
    int32_t contourStart = 0;
    int32_t foundIndex = 0;
    int32_t foundStart = 0;
    bool found = false;

    void Feed(int32_t index, const TVectorRecord& r) {
        if (!IsPickPointOp(r.Op)) return;
        float d = Distance2D(r.X, r.Y, px, py);
        if (r.Op == op::ContourStart) {
            contourStart = index;
            if (bias) d += kContourStartBias;
        }
        if (d < best) {
            best = d;
            foundIndex = index;
            foundStart = contourStart;
            found = true;
        }
    }
};

// How the segment searches move their previous point and their start.
enum class SegmentRule {
    Contour,  // op 11 starts a contour and moves the point; other ops change nothing
    Path,     // op 1 starts a path; op 11 only moves the point; other ops change nothing
    Array,    // every record but op 255 moves the point
    Stream,   // every record moves the point
};

// The segment (previous point to a record of op 10, 12 or 18) nearest the pick point by
// PickSegmentDistance; the previous point starts at (0, 0).
struct NearestSegmentSearch {
    float px, py;
    float best;
    SegmentRule rule;
    float prevX = 0.0f, prevY = 0.0f;
    int32_t start = 0;
    int32_t foundIndex = 0;
    int32_t foundStart = 0;
    bool found = false;

    void Feed(int32_t index, const TVectorRecord& r) {
        if (IsSegmentEndOp(r.Op)) {
            const float d = PickSegmentDistance(px, py, prevX, prevY, r.X, r.Y);
            if (d < best) {
                best = d;
                foundIndex = index;
                foundStart = start;
                found = true;
            }
            Move(r);
            return;
        }
        switch (rule) {
            case SegmentRule::Contour:
                if (r.Op == op::ContourStart) {
                    start = index;
                    Move(r);
                }
                break;
            case SegmentRule::Path:
                if (r.Op == op::ExtentsMin) start = index;
                if (r.Op == op::ContourStart) Move(r);
                break;
            case SegmentRule::Array:
                if (r.Op != 255) Move(r);
                break;
            case SegmentRule::Stream:
                Move(r);
                break;
        }
    }
    void Move(const TVectorRecord& r) {
        prevX = r.X;
        prevY = r.Y;
    }
};

// The contour whose start or last point (op 10, 12 or 18) is nearest the pick point by
// |dx| + |dy|, below the limit; kind 11 for a start, the op of the last point for an end.
struct EndPointSearch {
    float px, py;
    float best;
    bool inContour = false;
    int32_t start = 0;
    uint8_t lastOp = 0;
    float lastX = 0.0f, lastY = 0.0f;
    uint8_t kind = 0;
    int32_t foundStart = 0;

    void Feed(int32_t index, const TVectorRecord& r) {
        if (r.Op == op::ContourStart) {
            EndContour();
            inContour = true;
            start = index;
            lastOp = 0;
            Offer(r.X, r.Y, op::ContourStart);
        } else if (inContour && ContinuesContour(r.Op)) {
            if (IsSegmentEndOp(r.Op)) {
                lastOp = r.Op;
                lastX = r.X;
                lastY = r.Y;
            }
        } else {
            EndContour();
        }
    }
    void EndContour() {
        if (inContour && lastOp != 0) Offer(lastX, lastY, lastOp);
        inContour = false;
    }
    void Offer(float x, float y, uint8_t op) {
        const float d = std::fabs(x - px) + std::fabs(y - py);
        if (d < best) {
            best = d;
            kind = op;
            foundStart = start;
        }
    }
};

// ---- Taking --------------------------------------------------------------------------------

enum class RunKind {
    Contour,  // the record at the start (op 11 or a point) and the contour records after it
    Path,     // twelve header records, the run of ops 10, 11, 12, 17, 18, 255, its end record
};

struct RunResult {
    bool written = false;  // false: a short write
    int32_t end = 0;       // index after the last record taken or consumed
    int32_t taken = 0;     // records written to the output
};

// Copies the run that begins at `start` from the source into the output channel, block
// by block. A path's header records go into info instead, and the record that ends a
// path's run is consumed (counted in `end`) but not written.
RunResult CopyRun(const std::string& source, int32_t start, Channel& out, RunKind kind, TPathInfoRecord* info) {
    RunResult result;
    result.written = true;
    result.end = start;
    Channel in(source, 1, 0);
    if (!in.IsOpen()) return result;
    in.Seek(start);
    Block block = NewBlock();
    int32_t index = start;
    const int32_t headerEnd = (kind == RunKind::Path) ? start + 12 : start;
    bool ended = false;
    for (int n; !ended && (n = in.Read(block.data())) > 0;) {
        int first = -1;
        int count = 0;
        for (int i = 0; i < n && !ended; ++i, ++index) {
            const TVectorRecord& r = block[static_cast<size_t>(i)];
            bool take = false;
            if (kind == RunKind::Contour) {
                take = (index == start) ? (r.Op == op::ContourStart || ContinuesContour(r.Op)) : ContinuesContour(r.Op);
                if (!take) ended = true;
            } else if (index < headerEnd) {
                if (info) info->Slots[index - start] = r;
                continue;
            } else {
                take = r.Op == op::ContourStart || ContinuesContour(r.Op);
                if (!take) {
                    ended = true;
                    ++index;  // the end record goes with the path
                    break;
                }
            }
            if (take) {
                if (first < 0) first = i;
                ++count;
            }
        }
        if (ended && kind == RunKind::Contour) --index;  // the record that ended the run stays
        if (count > 0) {
            if (!out.Write(&block[static_cast<size_t>(first)], static_cast<size_t>(count))) {
                result.written = false;
                return result;
            }
            result.taken += count;
        }
    }
    result.end = index;
    return result;
}

}  // namespace

bool RemoveRecordsFromFile(const std::string& source, int32_t from, int32_t to) {
    RecordBufferHold buffer;
    const std::string fresh = source + "~";
    bool ok = true;
    {
        Channel in(source, 1, 0);
        Channel out(fresh, 2, 0);
        if (!in.IsOpen() || !out.IsOpen()) {
            ok = false;
        } else {
            Block block = NewBlock();
            int32_t index = 0;
            for (int n; ok && (n = in.Read(block.data())) > 0; index += n) {
                // The part of this block before the removed records, then the part after.
                const int32_t blockEnd = index + n;
                const int32_t keepBefore = std::clamp(from, index, blockEnd) - index;
                const int32_t afterStart = std::clamp(to, index, blockEnd) - index;
                if (keepBefore > 0 && !out.Write(block.data(), static_cast<size_t>(keepBefore))) ok = false;
                if (ok && afterStart < n &&
                    !out.Write(&block[static_cast<size_t>(afterStart)], static_cast<size_t>(n - afterStart)))
                    ok = false;
            }
        }
    }
    if (!ok) {
        DeleteFileIfExists(fresh);
        ShowErrorMessage(kWriteErrorMessage);
        return false;
    }
    return ReplaceFileWith(fresh, source);
}

namespace {

enum class DrawStyle {
    View,   // each record as the view shows it
    Lines,  // op 11 moves the pen, every other record draws a line
};

// Draws the records of the file from index `from` on, in copy mode in the colour. The
// filled-contour collection is left to the caller.
void DrawFileRecords(const std::string& name, int32_t from, uint16_t colour, DrawStyle style) {
    SetDrawMode(kCopyDrawing, colour);
    StreamFile(name, from, [style](int32_t, const TVectorRecord& r) {
        if (style == DrawStyle::View)
            DrawVectorRecord(r);
        else if (r.Op == op::ContourStart)
            MoveToWorld(r.X, r.Y);
        else
            LineToWorld(r.X, r.Y);
        return true;
    });
}

bool DrawsTaken(uint8_t flags) { return (flags & (kTakeDraw | kTakeDrawPlate)) != 0; }
uint16_t TakenColour(uint8_t flags) { return (flags & kTakeDrawPlate) ? PlateColour : kColourActiveObjects; }

// Takes the run at `start` of the source into the output file: appended to an existing
// file (the active-object buffer) or written into a file created anew; with kTakeRemove
// the source is rewritten without it. On any failure the output is cut back to what it
// held before and the answer is false. `records` receives the number of records taken.
bool TakeRun(const std::string& source, int32_t start, const std::string& output, bool append, RunKind kind,
             uint8_t flags, TPathInfoRecord* info, int32_t& outputStart, int32_t& records) {
    records = 0;
    outputStart = 0;
    RunResult run;
    {
        Channel out(output, append ? 1 : 2, 2);
        if (!out.IsOpen()) return false;
        if (append) {
            outputStart = out.Size();
            out.Seek(outputStart);
        }
        run = CopyRun(source, start, out, kind, info);
        if (!run.written) {
            // Never half a contour in the output.
            out.TruncateAt(outputStart);
            out.Close();
            ShowErrorMessage(kWriteErrorMessage);
            return false;
        }
    }
    if (run.end == start) return true;
    if ((flags & kTakeRemove) && !RemoveRecordsFromFile(source, start, run.end)) {
        CutFileBack(output, outputStart);
        return false;
    }
    records = run.taken;
    return true;
}

}  // namespace

// ---- Distances -----------------------------------------------------------------------------

float PickSegmentDistance(float cx, float cy, float ax, float ay, float bx, float by) {
    const float dA = Distance2D(cx, cy, ax, ay);
    const float dB = Distance2D(cx, cy, bx, by);
    const float length = Distance2D(bx, by, ax, ay);
    if (dA > length || dB > length) return dA <= dB ? dA : dB;
    float p = dA * length;
    if (std::fabs(p) < 0.0001f) p = 0.0001f;
    const float cross = (ay - cy) * (bx - ax) - (ax - cx) * (by - ay);
    return std::fabs(cross / p) * dA;
}

// ---- Picks ---------------------------------------------------------------------------------

void TakeContourAt(const std::string& name, const TVectorRecord2D& pick, uint8_t flags, uint8_t& found) {
    found = 0;
    if (!FileExistsPlain(name)) return;
    RecordBufferHold buffer;
    bool hit = false;
    int32_t start = 0;
    auto search = [&](auto&& s) {
        if (!FeedFile(name, s)) return false;
        hit = s.found;
        start = s.foundStart;
        return true;
    };
    const bool read = (flags & kTakeBySegment)
                          ? search(NearestSegmentSearch{pick.X, pick.Y, PickLimit(), SegmentRule::Contour})
                          : search(NearestPointSearch{pick.X, pick.Y, PickLimit(), true});
    if (!read) return;
    if (!hit) return;
    int32_t from = 0;
    int32_t taken = 0;
    if (!TakeRun(name, start, ActiveBufferFile(), true, RunKind::Contour, flags, nullptr, from, taken)) return;
    if (taken == 0) return;
    found = 1;
    if (DrawsTaken(flags)) DrawFileRecords(ActiveBufferFile(), from, TakenColour(flags), DrawStyle::View);
}

void TakeContoursInWindow(const std::string& name, const TWorldRect& rect, uint8_t flags, uint8_t& found) {
    found = 0;
    RecordBufferHold buffer;
    const bool touching = (flags & kWindowTouching) != 0;
    auto inside = [&rect](const TVectorRecord& r) {
        return rect.X1 <= r.X && r.X <= rect.X2 && rect.Y1 <= r.Y && r.Y <= rect.Y2;
    };
    auto isGroupPoint = [](uint8_t op) { return op == op::Point || op == op::Point3D; };

    // First pass: one decision per group (the records before the first group start form
    // group 0, which starts out not taken), so that a group is always taken whole.
    std::vector<uint8_t> taken{0};
    bool any = false;
    const bool opened = StreamFile(name, 0, [&](int32_t, const TVectorRecord& r) {
        const bool in = inside(r);
        if (!isGroupPoint(r.Op))
            taken.push_back(in ? 1 : 0);
        else if (!in && !touching)
            taken.back() = 0;
        else if (in && touching)
            taken.back() = 1;
        return true;
    });
    if (!opened) {
        ShowErrorMessage(kWriteErrorMessage);
        return;
    }
    for (uint8_t t : taken) any = any || t;
    if (!any) return;

    // Second pass: taken groups to the end of the active-object buffer, the rest to the
    // scratch file that then replaces the picked file.
    const std::string active = ActiveBufferFile();
    const std::string rest = WindowRestFile();
    int32_t activeStart = 0;
    bool ok = true;
    {
        Channel in(name, 1, 0);
        Channel toActive(active, 1, 2);
        Channel toRest(rest, 2, 0);
        if (!in.IsOpen() || !toActive.IsOpen() || !toRest.IsOpen()) {
            ShowErrorMessage(kWriteErrorMessage);
            return;
        }
        activeStart = toActive.Size();
        toActive.Seek(activeStart);
        Block block = NewBlock();
        Block picked;
        Block kept;
        picked.reserve(kBlockRecords);
        kept.reserve(kBlockRecords);
        size_t group = 0;
        for (int n; ok && (n = in.Read(block.data())) > 0;) {
            picked.clear();
            kept.clear();
            for (int i = 0; i < n; ++i) {
                const TVectorRecord& r = block[static_cast<size_t>(i)];
                if (!isGroupPoint(r.Op)) ++group;
                const bool take = group < taken.size() && taken[group];
                (take ? picked : kept).push_back(r);
            }
            ok = toActive.Write(picked.data(), picked.size()) && toRest.Write(kept.data(), kept.size());
        }
        if (!ok) {
            toActive.TruncateAt(activeStart);
            toRest.TruncateAt(0);
            ShowErrorMessage(kWriteErrorMessage);
            return;
        }
    }
    if (!(flags & kWindowKeepFile)) {
        if (!ReplaceFileWith(rest, name)) {
            CutFileBack(active, activeStart);
            CreateEmptyFile(rest);
            return;
        }
        CreateEmptyFile(rest);
    }
    found = 1;
    DrawFileRecords(active, activeStart, (flags & kWindowDrawPlate) ? PlateColour : kColourActiveObjects, DrawStyle::View);
}

void TakeContourToFile(const std::string& source, const std::string& target, const TVectorRecord2D& pick,
                       uint8_t flags, uint8_t& kind, float startDistance) {
    kind = 0;
    if (!FileExistsPlain(source)) return;
    RecordBufferHold buffer;
    EndPointSearch s{pick.X, pick.Y, startDistance};
    if (!FeedFile(source, s)) return;
    s.EndContour();
    if (s.kind == 0) return;
    int32_t from = 0;
    int32_t taken = 0;
    if (!TakeRun(source, s.foundStart, target, false, RunKind::Contour, flags, nullptr, from, taken)) return;
    kind = s.kind;
    if (DrawsTaken(flags)) DrawFileRecords(target, 0, TakenColour(flags), DrawStyle::View);
}

void TakeContourAtWithInfo(const std::string& source, const std::string& target, const TVectorRecord2D& pick,
                           uint8_t flags, uint8_t& found, TPathInfoRecord& info) {
    found = 0;
    std::memset(&info, 0, sizeof info);
    if (!FileExistsPlain(source)) return;
    RecordBufferHold buffer;
    NearestSegmentSearch s{pick.X, pick.Y, PickLimit(), SegmentRule::Path};
    if (!FeedFile(source, s)) return;
    if (!s.found) return;
    TPathInfoRecord header{};
    int32_t from = 0;
    int32_t taken = 0;
    if (!TakeRun(source, s.foundStart, target, false, RunKind::Path, flags, &header, from, taken)) return;
    info = header;
    found = 1;
    if (DrawsTaken(flags)) DrawFileRecords(target, 0, TakenColour(flags), DrawStyle::Lines);
}

// ---- Nearest points ------------------------------------------------------------------------

void FindNearestInArray(const TVectorRecord* records, int32_t count, TVectorRecord2D& point, uint8_t flags,
                        int32_t& index) {
    index = 0;
    bool found = false;
    int32_t at = 0;
    if (records && count > 0) {
        if (flags & kNearestBySegment) {
            NearestSegmentSearch s{point.X, point.Y, kNoPickLimit, SegmentRule::Array};
            for (int32_t i = 0; i < count; ++i) s.Feed(i, records[i]);
            found = s.found;
            at = s.foundIndex;
        } else {
            NearestPointSearch s{point.X, point.Y, kNoPickLimit, !(flags & kNearestNoStartBias)};
            for (int32_t i = 0; i < count; ++i) s.Feed(i, records[i]);
            found = s.found;
            at = s.foundIndex;
        }
    }
    if (!found) {
        point.Op = op::Empty;
        return;
    }
    const TVectorRecord& r = records[at];
    point.Op = r.Op;
    point.X = r.X;
    point.Y = r.Y;
    index = at;
}

namespace {

// Loads the file as an array and finds the record nearest the pick point; false when
// nothing was found (a missing or empty file included). Marks it with kNearestMark.
bool FindNearestRecordInFile(const std::string& name, float px, float py, uint8_t flags, TVectorRecord& found,
                             int32_t& index) {
    index = 0;
    if (!FileExistsPlain(name)) return false;
    TVectorArray array;
    LoadVectorArray(name, array);
    TVectorRecord2D point{op::Empty, px, py};
    FindNearestInArray(array.Records, array.Count, point, flags, index);
    const bool hit = point.Op != op::Empty;
    if (hit) found = array.Records[index];
    FreeVectorArray(array);
    if (hit && (flags & kNearestMark)) {
        SetDrawMode(kCopyDrawing, kFoundMarkColour);
        DrawBoxMarker(kFoundMarkHalfSize, found.X, found.Y);
    }
    return hit;
}

// The layer files the layer searches look at, by flags & 24; an empty name for none.
std::string SearchedLayerFile(int layer, uint8_t flags) {
    switch (flags & (kNearestVisibleLayers | kNearestWLayers)) {
        case kNearestVisibleLayers:
            return LayerShown(layer) ? LayerFileName(layer) : std::string();
        case kNearestWLayers: return WLayerFileName(layer);
        default: return {};
    }
}

// Over the searched layer files: the record found in each, kept when its distance from
// the pick point is strictly below the best so far, so ties keep the lower layer.
bool FindNearestRecordInLayers(float px, float py, uint8_t flags, TVectorRecord& best) {
    float bestDistance = kNoPickLimit;
    bool any = false;
    for (int layer = 0; layer <= MaxLayer; ++layer) {
        const std::string name = SearchedLayerFile(layer, flags);
        if (name.empty()) continue;
        TVectorRecord r{};
        int32_t index = 0;
        if (!FindNearestRecordInFile(name, px, py, static_cast<uint8_t>(flags & 7), r, index)) continue;
        const float d = Distance2D(r.X, r.Y, px, py);
        if (d < bestDistance) {
            bestDistance = d;
            best = r;
            any = true;
        }
    }
    return any;
}

}  // namespace

void FindNearestInFile(const std::string& name, TVectorRecord2D& point, int32_t& index, uint8_t flags) {
    TVectorRecord r{};
    if (!FindNearestRecordInFile(name, point.X, point.Y, flags, r, index)) {
        point.Op = op::Empty;
        return;
    }
    point = TVectorRecord2D{r.Op, r.X, r.Y};
}

void FindNearestFromRecord(const std::string& name, TVectorRecord& record, int32_t& index, uint8_t flags) {
    TVectorRecord r{};
    if (!FindNearestRecordInFile(name, record.X, record.Y, flags, r, index)) {
        record.Op = op::Empty;
        return;
    }
    record = r;
}

void FindNearestInLayers(TVectorRecord2D& point, uint8_t flags) {
    TVectorRecord best{};
    if (!FindNearestRecordInLayers(point.X, point.Y, flags, best)) {
        point.Op = op::Empty;
        return;
    }
    point = TVectorRecord2D{best.Op, best.X, best.Y};
}

void MarkNearestInLayers(TVectorRecord& record, uint8_t flags) {
    TVectorRecord best{};
    if (!FindNearestRecordInLayers(record.X, record.Y, flags, best)) {
        record.Op = op::Empty;
        return;
    }
    record = best;
}

void FindNearestInFileByChannel(const std::string& name, const TVectorRecord2D& pick, int32_t& index,
                                float& distance) {
    index = 0;
    distance = kNoPickLimit;
    if (!FileExistsPlain(name)) return;
    RecordBufferHold buffer;
    NearestSegmentSearch s{pick.X, pick.Y, kNoPickLimit, SegmentRule::Stream};
    FeedFile(name, s);
    index = s.foundIndex;
    distance = s.best;
}

// ---- Conversions ---------------------------------------------------------------------------

void ConvertPenUpMoves(const std::string& name, uint8_t mode) {
    if (mode > 1 || !FileExistsPlain(name)) return;
    RecordBufferHold buffer;
    Channel f(name, 1, 2);
    if (!f.IsOpen() || f.Size() == 0) return;
    Block block = NewBlock();
    bool firstStartSeen = false;
    int32_t position = 0;
    for (int n; (n = f.Read(block.data())) > 0; position += n) {
        bool changed = false;
        for (int i = 0; i < n; ++i) {
            TVectorRecord& r = block[static_cast<size_t>(i)];
            if (mode == 0 && r.Op == op::Point && r.Z <= -10000.0f) {
                r.Op = op::ContourStart;
                r.Z = 0.0f;
                changed = true;
            } else if (mode == 1 && r.Op == op::ContourStart) {
                if (firstStartSeen) {
                    r.Op = op::Point;
                    r.Z = -10000.0f;
                    changed = true;
                }
                firstStartSeen = true;
            }
        }
        if (!changed) continue;
        f.Seek(position);
        if (!f.Write(block.data(), static_cast<size_t>(n))) {
            ShowErrorMessage(kWriteErrorMessage);
            return;
        }
    }
}

}  // namespace zevo
