// Fuzz target for the offset-method files (".AKV") of the multi-pass tool table: the input
// is the file, loaded through the file selection into a set-up and a copy of the tool table.
// Every row must name -1 or a tool of the table, the numbers of the set-up must be numbers
// within the dialog's limits, and every record of the table must be plausible.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "platform/Script.h"
#include "tooltable/MultiPassToolTable.h"
#include "tooltable/OffsetMethodFiles.h"
#include "tooltable/ToolTable.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "offsetmethod");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = zevo::platform::script;
    const std::string name = "Fuzz.AKV";
    {
        std::ofstream out(Folder + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    script::Reset();
    script::SetScripted(true);
    constexpr int kIdOk = 1;
    for (int i = 0; i < 8; ++i) script::PushBoxAnswer(kIdOk);
    zevo::CalcErrorCode = 0;
    zevo::TMultiPassSettings settings{};
    std::vector<zevo::TToolRecord> tools = zevo::ReadToolTable();
    try {
        script::FileDialogAccept(zevo::WorkFolder + name);
        zevo::LoadOffsetMethodFile(settings, tools);
    } catch (const script::ScriptExhausted&) {
        std::abort();
    }
    if (tools.size() != static_cast<size_t>(zevo::kToolCount)) std::abort();
    for (const zevo::TToolPassEntry& e : settings.Passes)
        if (e.Tool < -1 || e.Tool >= zevo::kToolCount) std::abort();
    if (!std::isfinite(settings.ClearingAngle) || std::fabs(settings.ClearingAngle) > 360.0f) std::abort();
    if (!(settings.ClearingWidth >= 0.0f && settings.ClearingWidth <= 100.0f)) std::abort();
    if (!(settings.TipOffset <= 10.0f) || !std::isfinite(settings.Distance)) std::abort();
    for (const zevo::TToolRecord& tool : tools)
        if (zevo::IsToolRecordOutOfRange(tool)) std::abort();
    zevo::CalcErrorCode = 0;
    zevo::SetAllParamDefaults();
    return 0;
}
