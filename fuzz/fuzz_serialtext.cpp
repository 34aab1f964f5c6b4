// Fuzz target for the serial-sign text table: the input is a "SERTXT.TXT", read sign by sign
// as the generator reads it (numbered with increment, placeholders filled, markers removed).
// Besides the sanitizers the run checks that no sign line and no output line passes 100
// characters, and that every control line is left out of the slots.
// Seeds: any text; tests/fixtures/serialtext.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "signs/SerialSignText.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "serialtext");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zevo;
    fuzz::StartFuzzInput(2);
    fuzz::WriteFuzzFile(Folder, kSerialTextFile, data, size);
    ResetSerialSignText();
    SerialText.LinesPerSign = static_cast<int16_t>(size == 0 ? 3 : data[0] % 21);
    SerialText.Step = size < 2 ? 1 : static_cast<int8_t>(data[1]) * 1000;
    if (!OpenSerialText()) std::abort();
    for (int sign = 0; sign < 1000 && !SerialTextEnded(); ++sign) {
        ReadSignLines(SerialText.LinesPerSign);
        NumberSignLines(sign > 0);
        for (const std::string& slot : SerialText.Slots) {
            if (slot.size() > kSignLineLength || (!slot.empty() && slot[0] == '.')) std::abort();
            std::string out = slot;
            FillPlaceholders(out);
            RemoveMarkerChars(out);
            if (out.size() > kSignLineLength) std::abort();
        }
    }
    CloseSerialText();
    return 0;
}
