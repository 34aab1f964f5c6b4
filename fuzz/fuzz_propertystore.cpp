// Fuzz target for the object property store: the input is taken as "EIGENSCH.TMP"
// (projects bring it). Every header found is read, its value text is taken apart by the
// Take routines and by the readers of several tool keys, and the store is changed once
// (a new property appended, one deleted) and read again.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "reliefmodel/PatternToolProperties.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/PropertyValues.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefmodel/SurfaceToolProperties.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

template <class T>
void ReadAs(const std::string& valueText) {
    T params;
    zevo::ReadToolPropertyLine(valueText, T::Fields(), params);
    // What was read is written again as a line of at most the store's length per value.
    if (zevo::FormatToolPropertyLine(T::Fields(), params).empty() && !T::Fields().empty()) std::abort();
}

void TakeApart(std::string line) {
    // Each Take routine must shorten the line or leave it as it was, never lengthen it.
    for (int step = 0; step < 64 && !line.empty(); ++step) {
        const size_t before = line.size();
        switch (step % 6) {
            case 0: zevo::TakeReal(line); break;
            case 1: zevo::TakeByte(line); break;
            case 2: zevo::TakeSmallInt(line); break;
            case 3: zevo::TakeTextValue(line); break;
            case 4: zevo::TakeByteValueOr(line, 200, 7); break;
            default: zevo::TakeRealValue(line, 100, 1.5f); break;
        }
        if (line.size() > before) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "propertystore");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = zevo::platform::script;
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(Folder + zevo::kPropertyFile, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    script::Reset();
    script::SetScripted(true);

    // The headers of the input, in order (a few hundred at most).
    std::vector<int32_t> numbers;
    size_t start = 0;
    while (start < text.size() && numbers.size() < 200) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        int32_t n = 0;
        if (zevo::ParsePropertyHeader(text.substr(start, std::min<size_t>(end - start, 255)), n)) numbers.push_back(n);
        start = end + 1;
    }
    for (const int32_t n : numbers) {
        zevo::TPropertyRecord record;
        zevo::ReadPropertyRecord(n, record);
        if (record.size() > 255) std::abort();
        const std::string line = record.str();
        zevo::GetPropertyOpCode(n);
        TakeApart(line.size() > 6 ? line.substr(6) : line);
        const std::string values = line.size() > 6 ? line.substr(6) : "";
        ReadAs<zevo::TObliquePlaneProperty>(values);
        ReadAs<zevo::TProfileSweepProperty>(values);
        ReadAs<zevo::TReliefInsertProperty>(values);
        ReadAs<zevo::TLevelBandProperty>(values);
        ReadAs<zevo::TDirectionalSurfaceProperty>(values);
        ReadAs<zevo::TEffect3DProperty>(values);
        ReadAs<zevo::TPatternLineProperty>(values);
        ReadAs<zevo::TSpiralProperty>(values);
    }
    TakeApart(text.substr(0, 255));

    const int32_t next = zevo::NextPropertyNumber();
    zevo::TPropertyRecord added;
    added = "KONTUR \"a b\" 1 1 4 0";
    zevo::WritePropertyRecord(next, added);
    // Headers hold six digits: a number of seven digits cannot be found again.
    if (next < 1000000) {
        zevo::TPropertyRecord back;
        zevo::ReadPropertyRecord(next, back);
        if (back.str() != added.str()) std::abort();
    }
    if (!numbers.empty()) zevo::DeletePropertyRecord(numbers.front());
    zevo::CalcErrorCode = 0;
    return 0;
}
