// Fuzz target for the plane-set files (".PSP") of the multi-plane projection: the input is
// the file, loaded over the 51 planes. A file longer than 2448 bytes is refused and leaves
// every plane at the default; otherwise the leading planes are the file's whole 48-byte
// records byte for byte and the others the default. Every plane then computes and gives a
// depth without a fault.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ProjectionSections.h"
#include "platform/Script.h"
#include "projection/PlaneProjection.h"
#include "projection/PlaneSetFiles.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "planeset");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = zevo::platform::script;
    const std::string name = "Fuzz.PSP";
    zevo::fuzz::WriteFuzzFile(Folder, name, data, size);
    zevo::fuzz::StartFuzzInput(2);
    const zevo::TWorldRect plate{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    zevo::TPlaneSet planes{};
    zevo::TPlaneSet defaults{};
    zevo::ResetPlaneSet(defaults, plate);
    bool loaded = false;
    try {
        loaded = zevo::LoadPlaneSetFile(zevo::WorkFolder + name, planes, plate);
    } catch (const script::ScriptExhausted&) {
        std::abort();
    }
    const bool tooLong = size > static_cast<size_t>(zevo::kPlaneSetBytes);
    if (loaded == tooLong) std::abort();
    const size_t fromFile = tooLong ? 0 : size / sizeof(zevo::TPlaneRecord);
    for (size_t n = 0; n < static_cast<size_t>(zevo::kProjectionPlaneCount); ++n) {
        const void* want = n < fromFile ? static_cast<const void*>(data + n * sizeof(zevo::TPlaneRecord)) : &defaults[n];
        if (std::memcmp(&planes[n], want, sizeof(zevo::TPlaneRecord)) != 0) std::abort();
        zevo::ComputePlane(planes[n], plate);
        zevo::PlaneDepthAt(planes[n], plate, 50.0f, 50.0f);
    }
    return 0;
}
