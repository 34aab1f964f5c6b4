// The file handling the projectors share: opening a source of vector records for reading,
// opening a target positioned at its end, and an output buffer of records written in one
// block whenever it is full.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"
#include "ui/VectorDrawing.h"

namespace zevo {

// Opens an existing file of vector records for reading; false (nothing reported) when it
// cannot be opened.
bool OpenRecordsForReading(TFileVar& f, const std::string& name);
// Opens the target for reading and writing positioned at its end (created when missing);
// false when the checked operations failed (CalcErrorCode is set).
bool OpenRecordsForAppending(TFileVar& f, const std::string& name);

// How OpenProjectionFiles went.
enum class TProjectionFiles { Opened, NoSource, NoTarget };
// Opens the source for reading and the target positioned at its end. A source that cannot
// be opened gives NoSource (nothing reported); a target that fails closes the source again
// and clears the I/O result (CalcErrorCode tells), NoTarget.
TProjectionFiles OpenProjectionFiles(TFileVar& in, const std::string& source, TFileVar& out,
                                     const std::string& target);

// Records collected for one output file and written with one block write when the buffer
// is full and at Flush.
class TRecordWriter {
public:
    TRecordWriter(TFileVar& file, uint32_t capacity) : file_(file), capacity_(capacity) { buffer_.reserve(capacity); }
    void Put(const TVectorRecord& r) {
        if (buffer_.size() >= capacity_) Flush();
        buffer_.push_back(r);
    }
    void Flush();

private:
    TFileVar& file_;
    uint32_t capacity_;
    std::vector<TVectorRecord> buffer_;
};

// A record a projector passes on: an op-155 record takes the kind's function code as its X,
// an op-156 record's Y becomes the depth of the records after it; each is written, as is
// every other record, unchanged otherwise.
inline void PassProjectorRecord(TRecordWriter& writer, TVectorRecord& r, float functionCode, float& depth) {
    if (r.Op == op::ToolFunction)
        r.X = functionCode;
    else if (r.Op == op::ToolFeed)
        depth = r.Y;
    writer.Put(r);
}

// A point record of a flat projection (op 10, 12 or 27): op 10 takes the current depth as
// its Z and is written as op 12. A contour start waiting (pending) is written first, as an
// op-11 record at Z 0 and, when r is an op 10 or lies on it, the start point at its
// projected height; pending is then cleared. Then r goes out at its projected height
// height (x, y, z), and the view shows the path from the start on.
template <class Height>
void PutFlatProjectedPoint(TRecordWriter& writer, TVectorRecord& r, float depth, const TVectorRecord& previous,
                           bool& pending, Height&& height) {
    const uint8_t outOp = r.Op == op::Point ? op::Point3D : r.Op;
    if (r.Op == op::Point) r.Z = depth;
    if (pending) {
        MoveToWorld(previous.X, previous.Y);
        writer.Put({op::ContourStart, previous.X, previous.Y, 0.0f});
        pending = false;
        if (r.Op == op::Point || (r.X == previous.X && r.Y == previous.Y))
            writer.Put({outOp, previous.X, previous.Y, height(previous.X, previous.Y, r.Z)});
    }
    writer.Put({outOp, r.X, r.Y, height(r.X, r.Y, r.Z)});
    LineToWorldMarked(r.X, r.Y);
}

}  // namespace zevo
