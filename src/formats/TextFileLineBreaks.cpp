/*
 * Reads one block from the start of the file and sets a bit for each kind of break met, so a CR
 * and an LF count wherever they stand, not only as a pair.
 */
#include "formats/TextFileLineBreaks.h"

#include <array>

#include "core/CheckedFiles.h"
#include "core/RecordFiles.h"

namespace zevo {

namespace {

constexpr uint32_t kBytesLooked = 255;

}  // namespace

uint8_t TextFileLineBreaks(const std::string& fileName) {
    std::array<char, kBytesLooked> bytes{};
    uint32_t read = 0;
    {
        TFileVar file;
        AssignFileChecked(file, InWorkFolder(fileName));
        ResetFileChecked(file, 1, 0);
        if (!file.IsOpen()) return 0;
        BlockRead(file, bytes.data(), kBytesLooked, read);
        CloseFileChecked(file);
    }
    uint8_t found = 0;
    // Only the bytes read are tested; a shorter file leaves the rest zero.
    for (uint32_t i = 0; i < read; ++i) {
        if (bytes[i] == '\r') found |= kLineBreakCr;
        if (bytes[i] == '\n') found |= kLineBreakLf;
    }
    return found;
}

}  // namespace zevo
