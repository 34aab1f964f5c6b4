// Fuzz target for the relief drop and the rectangle clip. The first byte chooses: even,
// the rest is a relief file that a fixed meander is dropped onto, with the header read
// from the file itself (HeightKind decides 16-bit or float) and written in two ramped
// depth levels; odd, the rest is a vector file clipped to a fixed rectangle. A relief
// whose size does not match its header must be refused with ReliefStatus set.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/VectorRecords.h"
#include "toolpath/VectorClip.h"
#include "reliefmill/DepthLevels.h"
#include "reliefmill/MachiningPatterns.h"
#include "reliefmill/ReliefDrop.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, name, data, size);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "reliefdrop");
    zevo::DropThreadCount = 2;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    zevo::fuzz::StartFuzzInput(0);
    if (data[0] % 2 == 1) {
        WriteFile("Fuzz.TMP", data + 1, size - 1);
        zevo::ClipVectorFileToRect("Fuzz.TMP", "FuzzOut.TMP", false, -5, -5, 5, 5, 1, 1);
        return 0;
    }
    WriteFile("Fuzz.TMR", data + 1, size - 1);
    zevo::TReliefHeader h{};
    if (size - 1 >= sizeof h) std::memcpy(&h, data + 1, sizeof h);
    zevo::MillingZAbsolute = static_cast<uint8_t>(data[0] >> 1 & 1);
    zevo::GenerateLinePattern('H', 'A', "VekAR1.TMP", -2, -2, 12, 9, 0.7f, 0.02f);
    float maxDepth = 0;
    zevo::DropPathOntoRelief("VekAR1.TMP", "VekAR2.TMP", "Fuzz.TMR", h, 0.1f, 0.7f, maxDepth, 0.001f);
    const int64_t expected = zevo::ReliefFileBytes(h, h.HeightKind == zevo::kHeightKindFloat ? 4 : 2);
    if (expected != static_cast<int64_t>(size - 1) && zevo::ReliefStatus == 0) std::abort();
    zevo::TExtentsPair box{};
    box.Max.Z = 5;
    zevo::ReliefStatus = 0;
    zevo::CreateEmptyFileQuiet(Folder + "PLayer2.TMP");
    zevo::WritePathInDepthLevels("VekAR2.TMP", "PLayer2.TMP", box, 2, 20, 0, 0.001f);
    return 0;
}
