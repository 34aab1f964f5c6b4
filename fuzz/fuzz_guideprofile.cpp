// Fuzz target for the profile files of the guide-curve surface (".PLI", ".H2R", ".LG1",
// ".TMP"): the input's first byte chooses the extension, the rest is the file. The reader
// must keep at most 5000 points, every one of finite coordinates, and set no error for a
// file it could open; the header reader of the profile editor must take the seven values
// only from a header of its own kind.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "platform/Script.h"
#include "relieftools/GuideCurveSurfaceTool.h"
#include "relieftools/GuideProfileEditor.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;
const char* const kExtensions[] = {".PLI", ".H2R", ".LG1", ".TMP"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "guideprofile");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = zevo::platform::script;
    if (size < 1) return 0;
    const std::string name = Folder + "Fuzz" + kExtensions[data[0] % 4];
    {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    script::Reset();
    script::SetScripted(true);
    constexpr int kIdOk = 1;
    for (int i = 0; i < 4; ++i) script::PushBoxAnswer(kIdOk);
    zevo::CalcErrorCode = 0;
    const std::vector<zevo::TVectorRecord> points = zevo::LoadGuideProfile(name);
    if (zevo::CalcErrorCode != 0) std::abort();
    if (points.size() > static_cast<size_t>(zevo::kMaxGuideProfilePoints)) std::abort();
    for (const zevo::TVectorRecord& r : points)
        if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Z)) std::abort();

    zevo::TGuideProfileParams values;
    const zevo::TGuideProfileParams before = values;
    try {
        const bool taken = zevo::ReadGuideProfileHeader(values, name);
        if (!taken && !(values == before)) std::abort();
        if (taken && (size - 1 < 9 || data[1] != 135)) std::abort();
    } catch (const script::ScriptExhausted&) {
        std::abort();
    }
    zevo::CalcErrorCode = 0;
    return 0;
}
