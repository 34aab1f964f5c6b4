// Machining paths as a layer file holds them, for tests: a tool header of twelve records,
// the path records and the closing op-9 record, with the block's record count filled in.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "tooltable/ToolHeader.h"

namespace zevo::test {

// A tool with the values the path tests care about; everything else as InitToolRecord.
inline TToolRecord MakeTool(uint16_t number, float tipRadius, float depth, float depthPerPass = 0,
                            float flankAngle = 0, uint16_t pen = 1) {
    TToolRecord tool{};
    InitToolRecord(tool, static_cast<int16_t>(pen));
    tool.WSt = number;
    tool.FrS = tipRadius;
    tool.FEt = depth;
    tool.STi = depthPerPass;
    tool.FWi = flankAngle;
    return tool;
}

// One block: header for the tool (function code 10), body, op 9.
inline std::vector<TVectorRecord> ToolPathBlock(uint16_t toolIndex, const TToolRecord& tool,
                                                const std::vector<TVectorRecord>& body) {
    TToolHeader header{};
    BuildToolHeader(toolIndex, tool, header, 10.0f);
    std::vector<TVectorRecord> block(header.Records, header.Records + kToolHeaderRecords);
    block.insert(block.end(), body.begin(), body.end());
    block.push_back(header.Records[kToolHeaderRecords]);
    block[0].Z = IntToFloatBits(static_cast<int32_t>(block.size()));
    return block;
}

}  // namespace zevo::test
