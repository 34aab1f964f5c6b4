/*
 * Builds the header block that stands before a generated path, puts it on a disk or memory
 * channel, and recognises such a header in a file. FillHeader lays out the records for the
 * different builders, which differ in where the pen colour comes from. A path is written in three
 * steps: WriteToolHeader puts down a provisional header and gives its start position, the caller
 * writes the path, and FinishToolHeader uses that position to fill in extents and count and to add
 * the end record. The same TToolHeader has to be carried from the first step to the last.
 */
#include "tooltable/ToolHeader.h"

#include <cstring>

#include "core/RamFile.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "tooltable/ToolTable.h"

namespace zevo {

namespace {

void SetRecord(TVectorRecord& r, uint8_t op, float x, float y, float z) {
    r.Op = op;
    r.X = x;
    r.Y = y;
    r.Z = z;
}

// Ten characters of the blank-padded name from the 1-based position, stored as a
// counted string of length 11 whose eleventh character is a zero byte.
void SetNamePart(TVectorRecord& r, uint8_t op, const std::string& padded, size_t from) {
    uint8_t bytes[12] = {};
    bytes[0] = 11;
    std::memcpy(bytes + 1, padded.data() + from - 1, 10);
    bytes[11] = 0;
    r.Op = op;
    // The string lies as raw bytes across the three float fields, so X, Y and Z of a name record
    // must not be read as numbers.
    std::memcpy(&r.X, bytes, 4);
    std::memcpy(&r.Y, bytes + 4, 4);
    std::memcpy(&r.Z, bytes + 8, 4);
}

// The record count, the tool index and the colour are integers stored bit for bit in float fields
// through IntToFloatBits; a plain conversion to float would change their bits.
void FillHeader(int32_t toolIndex, const TToolRecord& tool, TToolHeader& header, float functionCode, uint32_t rgb) {
    TVectorRecord* r = header.Records;
    SetRecord(r[0], op::ExtentsMin, 0.0f, 0.0f, IntToFloatBits(1));
    SetRecord(r[1], op::ExtentsMax, 0.0f, 0.0f, 0.0f);
    SetRecord(r[2], op::HeaderThird, 1.0f, 0.0f, 0.0f);
    SetRecord(r[3], op::HeaderFourth, 1.0f, 0.0f, IntToFloatBits(toolIndex));
    SetRecord(r[4], op::ToolGeometry, tool.SnR, tool.FrS, tool.FWi);
    SetRecord(r[5], op::ToolBall, tool.FrK, 0.0f, IntToFloatBits(static_cast<int32_t>(rgb)));
    std::string padded = tool.Name.str();
    // Padding to 21 guarantees that both ten-character copies below stay inside the string, even
    // for an empty name. Characters after the twentieth do not reach the header.
    if (padded.size() < 21) padded.resize(21, ' ');
    SetNamePart(r[6], op::ToolName1, padded, 1);
    SetNamePart(r[7], op::ToolName2, padded, 11);
    SetRecord(r[8], op::ToolZero, 0.0f, 0.0f, 0.0f);
    SetRecord(r[9], op::ToolFunction, functionCode, 0.0f, tool.EVZ);
    SetRecord(r[10], op::ToolFeed, tool.VXY, tool.FEt, tool.Off);
    SetRecord(r[11], op::ToolSpeed, tool.Spd, tool.StZ, static_cast<float>(tool.WSt));
    SetRecord(r[12], op::PathEnd, 0.0f, 0.0f, 0.0f);
}

bool IsDisk(uint8_t channel) { return channel >= 1 && channel <= 8 && ChannelKinds[channel - 1] != 0; }
// Channels 9 to 16 map to memory slots 0 to 7; a null result means that the channel is no memory
// channel or its slot is empty.
TRamFile* RamOf(uint8_t channel) {
    return channel >= 9 && channel <= 16 ? RamFileSlots[channel - 9].SlotFile : nullptr;
}

// The record position of a channel (0 for a channel that is not open).
int32_t ChannelPosition(uint8_t channel) {
    if (IsDisk(channel)) return FilePosChecked(ChannelFiles[channel - 1]);
    if (TRamFile* ram = RamOf(channel)) return ram->Position;
    return 0;
}

// Writes records straight to the channel's file at its position, leaving the shared
// record buffers to the caller's path data.
void WriteAt(uint8_t channel, int32_t position, const TVectorRecord* records, uint16_t count) {
    // A channel that is neither an open disk channel nor a filled memory slot falls through both
    // branches, and nothing is written.
    uint16_t done = 0;
    if (IsDisk(channel)) {
        TFileVar& f = ChannelFiles[channel - 1];
        SeekFile(f, position);
        TakeIOResult();
        BlockWriteChecked(f, records, count, done);
    } else if (TRamFile* ram = RamOf(channel)) {
        RamFileSeek(*ram, position);
        RamFileWrite(*ram, records, count, done);
    }
}

}  // namespace

void BuildToolHeader(uint16_t toolIndex, const TToolRecord& tool, TToolHeader& header, float functionCode) {
    FillHeader(toolIndex, tool, header, functionCode, PenToRgb(tool.Pen));
}

void BuildToolHeaderRecords(uint16_t toolIndex, const TToolRecord& tool, TToolHeader& header, float functionCode) {
    FillHeader(toolIndex, tool, header, functionCode, ColourNumberToRgb(tool.Pen));
}

void WriteToolHeader(uint16_t toolIndex, uint8_t channel, const TToolRecord& tool, float functionCode,
                     TToolHeader& header, int32_t& startPos, int32_t& startPos2) {
    if (toolIndex > MaxLayer) return;
    startPos = ChannelPosition(channel);
    startPos2 = startPos;
    BuildToolHeader(toolIndex, tool, header, functionCode);
    // Record 12 stays behind in header, because the path has to follow record 11 directly;
    // FinishToolHeader writes it after the path.
    WriteAt(channel, startPos, header.Records, kToolHeaderRecords);
}

void FinishToolHeader(uint8_t channel, const TWorldRect& extents, TToolHeader& header, int32_t startPos,
                      int32_t endPos) {
    TVectorRecord* r = header.Records;
    r[0].X = extents.X1;
    r[0].Y = extents.Y1;
    r[1].X = extents.X2;
    r[1].Y = extents.Y2;
    r[1].Z = extents.X1;
    r[3].Y = extents.Y1;
    // Both ends count: a block from record 100 to its end record at 150 holds 51 records, namely
    // 12 of header, 38 of path and the end record, and the next block starts at 151.
    r[0].Z = IntToFloatBits(endPos - startPos + 1);
    // Only records 0 to 3 carry values that were unknown when the header was first written, so the
    // others are not written again.
    WriteAt(channel, startPos, r, 4);
    WriteAt(channel, endPos, &r[12], 1);
}

bool HasToolHeader(const std::string& fileName) {
    // Starts as zeros, so records that a missing or short file does not supply match none of the
    // ops looked for.
    TVectorRecord first[kToolHeaderRecords] = {};
    TFileVar f;
    AssignFile(f, fileName);
    const uint8_t mode = FileMode;
    // The file is only looked at, so it is opened for reading alone; the global mode is put back
    // right after the opening, for whoever opens a file next.
    FileMode = 0;
    ResetFile(f, sizeof(TVectorRecord));
    FileMode = mode;
    if (f.IsOpen()) {
        uint32_t read = 0;
        BlockRead(f, first, kToolHeaderRecords, read);
        CloseFile(f);
    }
    TakeIOResult();

    static constexpr uint8_t kOps[7] = {op::ExtentsMin, op::ExtentsMax, op::HeaderThird, op::HeaderFourth,
                                        op::ToolGeometry, op::ToolBall, op::ToolName1};
    const int shift = first[0].Op == 132 ? 1 : 0;
    // The highest index reached is 1 + 4 + 6 = 11, the last of the records read. A longer search
    // or more ops would need a larger array.
    for (int k = 0; k <= 4; ++k) {
        bool match = true;
        for (int j = 0; j < 7 && match; ++j) match = first[shift + k + j].Op == kOps[j];
        if (match) return true;
    }
    return false;
}

void WriteToolHeaderFile(const TToolRecord& tool, int32_t toolIndex, const std::string& fileName) {
    TToolHeader header;
    FillHeader(toolIndex, tool, header, 40.0f, ColourNumberToRgb(tool.Pen));
    RecordWriter out(sizeof(TVectorRecord), kToolHeaderRecords);
    if (!out.Create(fileName)) return;
    // Only the header proper goes out; the end record that FillHeader also prepared is left off,
    // as there is no path to close.
    out.PutMany(header.Records, kToolHeaderRecords);
    out.Close();
}

}  // namespace zevo
