/*
 * Reads tool records from the parameter store and resets the first fifty, going through a copy of
 * the whole section each time.
 */
#include "toolpath/ToolTable.h"

#include <cstring>
#include <vector>

#include "core/ParamStore.h"

namespace zevo {

namespace {

// 200 records of 140 bytes make 28000, which fits the 16-bit size; beyond 65535 the value would no
// longer fit.
constexpr uint16_t kTableBytes = kToolCount * sizeof(TToolRecord);

std::vector<TToolRecord> ReadToolTable() {
    std::vector<TToolRecord> tools(kToolCount);
    ReadParamSection(kToolTableSection, tools.data(), kTableBytes);
    return tools;
}

}  // namespace

void GetToolRecord(TToolRecord& tool, int16_t n) {
    if (n < 0 || n >= kToolCount) {
        InitToolRecord(tool, static_cast<int16_t>(ToolSlotPenColour(n)));
        return;
    }
    const std::vector<TToolRecord> tools = ReadToolTable();
    std::memcpy(static_cast<void*>(&tool), &tools[n], sizeof tool);
}

void ResetFirstFiftyTools() {
    // The full table is read first because the write below covers tools 50..199 too.
    std::vector<TToolRecord> tools = ReadToolTable();
    for (int16_t i = 0; i < 50; ++i) InitToolRecord(tools[i], static_cast<int16_t>(ToolSlotPenColour(i)));
    WriteParamSection(kToolTableSection, tools.data(), kTableBytes);
}

}  // namespace zevo
