/*
 * Turns header records back into a tool, one record per call, and writes only the fields that the
 * record's op carries. The caller keeps the TToolRecord between calls, so the tool builds up over
 * the run of records and fields without a record keep their earlier values. The order matters for
 * the name alone: op::ToolName2 appends to whatever name op::ToolName1 left. Name bytes and the
 * tool number pass through their own helpers, which bound lengths and ranges before anything is
 * stored.
 */
#include "core/ToolRecordDecode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace zevo {

bool ApplyToolHeaderRecord(const TVectorRecord& record, TToolRecord& tool) {
    switch (record.Op) {
        case op::ToolGeometry:
            tool.SnR = record.X;
            tool.FrS = record.Y;
            tool.FWi = record.Z;
            return true;
        case op::ToolBall:
            tool.FrK = record.X;
            return true;
        case op::ToolName1: {
            const ShortString<10> part = ToolHeaderNamePart(record);
            tool.Name = std::string_view(part.chars, part.size());
            return true;
        }
        case op::ToolName2: {
            // Joined in a copy: the name is assigned from its own characters.
            const ShortString<10> part = ToolHeaderNamePart(record);
            // Holds a full name plus a whole part, so neither memcpy can run past the end.
            char joined[decltype(tool.Name)::capacity() + sizeof part.chars];
            const size_t kept = tool.Name.size();
            std::memcpy(joined, tool.Name.chars, kept);
            std::memcpy(joined + kept, part.chars, part.size());
            tool.Name = std::string_view(joined, kept + part.size());
            return true;
        }
        case op::ToolZero:
            return true;
        case op::ToolFunction:
            tool.EVZ = record.Z;
            return true;
        case op::ToolFeed:
            tool.VXY = record.X;
            tool.FEt = record.Y;
            tool.Off = record.Z;
            return true;
        case op::ToolSpeed:
            tool.Spd = record.X;
            tool.StZ = record.Y;
            tool.WSt = ToolNumberOfRecord(record.Z);
            return true;
        default:
            return false;
    }
}

ShortString<10> ToolHeaderNamePart(const TVectorRecord& record) {
    uint8_t bytes[12];
    std::memcpy(bytes, reinterpret_cast<const uint8_t*>(&record) + offsetof(TVectorRecord, X), sizeof bytes);
    ShortString<10> part;
    part.len = std::min<uint8_t>(bytes[0], 10);
    std::memcpy(part.chars, bytes + 1, part.len);
    return part;
}

uint16_t ToolNumberOfRecord(float z) {
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    const float r = std::nearbyint(z);
    // Written as a negated comparison so that NaN, which fails every ordered comparison, leaves
    // here together with the negatives.
    if (!(r >= 0.0f)) return 0;
    if (r > 65535.0f) return 65535;
    return static_cast<uint16_t>(r);
}

}  // namespace zevo
