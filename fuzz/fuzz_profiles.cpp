// Fuzz target for the profile readers and the float working relief. The first byte
// chooses: 0 a 13-byte profile file, 1 a 9-byte one, each read (ReadProfileFile),
// resampled and stamped once as a disc into a small float work raster; 2 a float working
// relief opened as a work raster, stamped and merged (OpenFloatReliefWork,
// CloseFloatReliefWork); 3 a mirrored-profile copy of a 9-byte file and its check
// (ConvertToMirrorProfile, ValidateMirrorProfile). The rest is the file. A table must hold
// finite heights whenever its points do.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/ProfileTables.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, name, data, size);
}

// A sound float working relief of 20 x 20 cells of 0.5 mm.
void WriteWorkingFile() {
    zevo::TReliefHeader h{};
    h.Format = zevo::kReliefFormatFloat;
    h.HeightKind = zevo::kHeightKindFloat;
    h.Rows = h.Columns = 20;
    h.CellSizeX = h.CellSizeY = 0.5f;
    h.ZStep = 1;
    h.MaxHeight = 1;
    std::vector<uint8_t> bytes(sizeof h + 400 * 4, 0);
    std::memcpy(bytes.data(), &h, sizeof h);
    WriteFile(zevo::kFloatReliefWorkFile, bytes.data(), bytes.size());
}

void StampDisc(const std::vector<zevo::TProfilePoint>& points) {
    auto state = std::make_unique<zevo::TStampState>();
    zevo::InitStampState(*state);
    zevo::ResampleProfile(points.data(), static_cast<int32_t>(points.size()), state->Table, 1, 1);
    bool finite = true;
    for (const zevo::TProfilePoint& p : points) finite = finite && std::isfinite(p.Distance) && std::isfinite(p.Height);
    if (finite && std::fabs(state->Table.Length) < 1e6f)
        for (float h : state->Table.Heights)
            if (std::isnan(h)) std::abort();
    state->Centre = zevo::TVectorRecord{10, 5, 5, 0};
    zevo::StampDiscIntoRelief(*state, zevo::kCombineOr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "profiles");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    zevo::fuzz::StartFuzzInput(8);
    zevo::StampThreadCount = 1;
    switch (data[0] % 4) {
        case 0:
        case 1: {
            const std::string name = data[0] % 4 == 0 ? "FUZZ.LG1" : "FUZZ.PLI";
            WriteFile(name, data + 1, size - 1);
            WriteWorkingFile();
            std::vector<zevo::TProfilePoint> points;
            zevo::ReadProfileFile(name, points);
            if (points.size() > static_cast<size_t>(zevo::kProfileMaxPoints)) std::abort();
            StampDisc(points);
            break;
        }
        case 2: {
            WriteFile(zevo::kFloatReliefWorkFile, data + 1, size - 1);
            StampDisc({{11, 0, 2}, {10, 1, 0}});
            break;
        }
        default: {
            WriteFile("FUZZ.PLI", data + 1, size - 1);
            zevo::ConvertToMirrorProfile("FUZZ.PLI", "SPIEGEL.TMP");
            zevo::ValidateMirrorProfile("SPIEGEL.TMP");
            break;
        }
    }
    return 0;
}
