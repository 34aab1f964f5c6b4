// Fuzz target for the DXF reader: the input is a DXF file. Besides the sanitizers the run
// checks what the reader promises: a status of 0, 5 (a group code that is no number) or 6
// (inserts beyond the limit); output files of whole records (13-byte vector records,
// 160-byte text lines, 54-byte line types); texts of at most 100 characters.
// Seeds: tests/fixtures/dxf and tests/fixtures/broken/dxf.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/TextSections.h"
#include "formats/DxfReader.h"
#include "platform/Script.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "dxf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.dxf", data, size);
    zevo::fuzz::StartFuzzInput(1);  // the notice of a version above R12
    uint8_t status = 0xEE, flags = 0;
    zevo::ReadDxfFile(Folder + "in.dxf", Folder + "VekAR3.TMP", Folder + "VekAR2.TMP", Folder + "Linetype.TMP", status,
                      flags);
    if (status != zevo::kDxfOk && status != zevo::kDxfBadGroupCode && status != zevo::kDxfTooLarge) std::abort();
    if (zevo::fuzz::ReadFuzzFile(Folder + "VekAR3.TMP").size() % 13 != 0) std::abort();
    if (zevo::fuzz::ReadFuzzFile(Folder + "Linetype.TMP").size() % sizeof(zevo::TLineTypeRecord) != 0) std::abort();
    const std::vector<uint8_t> texts = zevo::fuzz::ReadFuzzFile(Folder + "VekAR2.TMP");
    if (texts.size() % sizeof(zevo::TTextLine) != 0) std::abort();
    for (size_t at = 0; at < texts.size(); at += sizeof(zevo::TTextLine)) {
        zevo::TTextLine line;
        std::memcpy(static_cast<void*>(&line), texts.data() + at, sizeof line);
        if (line.Text.str().empty() || line.Text.str().size() > 100) std::abort();
    }
    return 0;
}
