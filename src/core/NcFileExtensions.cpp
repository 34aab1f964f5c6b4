/*
 * Gives the file extension for a controller dialect: a fixed table serves dialects 1 to 112, while
 * dialect 0 reads the user's choice from the parameter store at each call.
 */
#include "core/NcFileExtensions.h"

#include <algorithm>
#include <array>
#include <memory>

#include "core/NcParamBlock.h"
#include "core/ParamStore.h"

namespace zevo {

namespace {

// The extension of each dialect 1..112 (dialect 0 is the user's).
constexpr std::array<const char*, kNcDialectCount> kExtensions = {
    "",     ".DNC", ".PGM", ".NC",  ".TXT", ".PRG", ".NC",  ".ISO", ".ISO", ".NCP",  // 0-9
    ".ISO", ".TXT", "",     ".NC",  ".TXT", ".TXT", ".ISO", ".ISO", ".TXT", ".ISO",  // 10-19
    ".DIN", ".CNC", ".HNC", ".TXT", ".TXT", ".CNC", ".T",   ".TXT", ".EIA", ".CNC",  // 20-29
    ".TXT", ".SBL", ".EIA", ".TXT", ".DID", ".DID", ".MPF", ".DIN", ".TXT", ".DIN",  // 30-39
    ".ROD", ".NC",  ".TXT", ".NC",  ".TXT", ".CNC", ".TXT", ".H",   ".KNC", ".TXT",  // 40-49
    ".ISO", ".MPF", ".DAT", ".TXT", ".H",   ".DIN", ".NC",  ".PRG", ".NC",  ".DIN",  // 50-59
    ".EIA", ".ISO", "",     ".HS1", ".SPF", ".PRG", ".DIN", ".NC",  ".H",   ".H",    // 60-69
    ".NC",  ".NC",  ".MPF", ".H",   ".MPF", ".MPF", ".TXT", ".ISO", ".PGM", ".GIO",  // 70-79
    ".CNC", ".CNC", ".S4G", ".MPF", ".MIN", ".TXT", ".TAP", ".TXT", ".DIN", ".EIA",  // 80-89
    ".TAP", ".DIN", ".NC",  ".H",   ".CNC", ".NC",  ".TXT", ".TXT", ".TAP", ".H",    // 90-99
    ".NC",  ".DIN", "",     "",     ".NC",  ".H",   ".NCP", ".NC",  ".DIN", ".DIN",  // 100-109
    ".NC",  ".TAP", ".NC",                                                          // 110-112
};

}  // namespace

std::string GetUserNcExtension() {
    // The block of 7510 bytes is read whole for this one field, and is held on the heap rather
    // than the stack.
    auto block = std::make_unique<TNcParamBlock>();
    ReadParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
    std::string extension(".");
    extension += block->UserExtension.str();
    // Taking the smaller length keeps resize from padding: "NC" gives ".NC" with 3 characters, and
    // an empty choice leaves "." alone.
    extension.resize(std::min<size_t>(extension.size(), 4));
    return extension;
}

void GetNcFileExtension(int dialect, std::string& extension) {
    if (dialect < 0 || dialect >= kNcDialectCount) return;
    // Entry 0 of the table is never used; dialect 12 yields an empty text, which replaces what the
    // caller passed in.
    extension = dialect == 0 ? GetUserNcExtension() : std::string(kExtensions[dialect]);
}

}  // namespace zevo
