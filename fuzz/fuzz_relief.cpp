// Fuzz target for the relief readers. The first byte chooses: 0 a float relief read whole
// (LoadFloatReliefRows), 1 the quiet header and box of any relief (ReadReliefHeaderQuiet,
// GetReliefFileBox), 2 a 16-bit working file through the channel readers and the passes
// over its cells (ReadCurrentReliefHeader, UpdateReliefFileRange, NormalizeReliefRange),
// 3 a work raster merged into a fixed working file from a property snapshot
// (ReapplyReliefSnapshot); the rest is the file. A float relief read whole must hold every
// cell its header names.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/WorkFiles.h"
#include "relief/ReliefWork.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, name, data, size);
}

// A sound working file of 3 x 4 cells for the merge.
void WriteWorkingFile() {
    zevo::TReliefHeader h{};
    zevo::BuildReliefHeader(h, 3, 4, 0, 10, 1, 1, 0.01f, 0, 0, 0, "FUZZ");
    std::vector<uint8_t> bytes(sizeof h + 24, 1);
    std::memcpy(bytes.data(), &h, sizeof h);
    WriteFile(zevo::kReliefWorkFile, bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "relief");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    zevo::fuzz::StartFuzzInput(8);
    switch (data[0] % 4) {
        case 0: {
            WriteFile("Fuzz.HRS", data + 1, size - 1);
            zevo::TFloatRelief relief;
            if (zevo::LoadFloatReliefRows("Fuzz.HRS", relief)) {
                const auto cells = static_cast<size_t>(relief.Header.Rows) * relief.Header.Columns;
                if (relief.Cells.size() != cells || relief.RowTable.size() != relief.Header.Rows) std::abort();
                if (128 + cells * 4 > size - 1) std::abort();
            }
            break;
        }
        case 1: {
            WriteFile("Fuzz.HRL", data + 1, size - 1);
            zevo::TReliefHeader h;
            zevo::ReadReliefHeaderQuiet("Fuzz.HRL", h);
            zevo::TExtentsPair box;
            zevo::GetReliefFileBox("Fuzz.HRL", box);
            break;
        }
        case 2: {
            WriteFile(zevo::kReliefWorkFile, data + 1, size - 1);
            zevo::TReliefHeader h;
            zevo::ReadCurrentReliefHeader(h);
            zevo::UpdateReliefFileRange(zevo::kReliefWorkFile);
            zevo::NormalizeReliefRange(zevo::kReliefWorkFile);
            zevo::CheckReliefFileSane();
            break;
        }
        default: {
            WriteWorkingFile();
            WriteFile("RO000001.TMR", data + 1, size - 1);
            zevo::ReapplyReliefSnapshot(1, data[0] >> 2);
            break;
        }
    }
    return 0;
}
