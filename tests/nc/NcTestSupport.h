// NC output in tests: a pass state set up for a dialect from the factory NC settings, the
// text it has buffered, and checked-in expected files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "nc/NcGeneratorState.h"
#include "support/TestSupport.h"

namespace zevo::test {

// Section 14 with its factory defaults (loads the store's defaults first).
inline TNcParamBlock FactoryNcParamBlock() {
    LoadParamStore();
    auto block = std::make_unique<TNcParamBlock>();
    ReadParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
    return *block;
}

// A pass state for the dialect, set up from the block (the NC file stays closed).
inline std::unique_ptr<TNcGeneratorState> MakeNcState(int dialect, const TNcParamBlock& block) {
    auto state = std::make_unique<TNcGeneratorState>();
    EXPECT_TRUE(SetUpNcGeneratorState(*state, dialect, 1, "PATH.TMP", "OUT.NC", "OUT", block));
    return state;
}

// The bytes waiting in the output buffer.
inline std::string BufferedText(const TNcGeneratorState& state) {
    return std::string(state.OutputBuffer.data(), state.BufferFill);
}

// Control characters shown as \r and \n, so that a transcript line stays one line.
inline std::string Visible(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// Compares a transcript with a checked-in expected file under tests/fixtures/nc. With
// ZEVO_WRITE_EXPECTED=1 in the environment the file is written instead (to be reviewed
// before it is checked in).
inline void ExpectMatchesFile(const std::string& actual, const std::string& fixture) {
    const std::string path = FixturePath("nc/" + fixture);
    const char* write = std::getenv("ZEVO_WRITE_EXPECTED");
    if (write && std::string(write) == "1") {
        WriteFileText(path, actual);
        return;
    }
    ASSERT_TRUE(PosixFileExists(path)) << "missing expected file " << path;
    const std::string expected = ReadFileText(path);
    if (actual == expected) return;
    // The first line that differs, rather than two whole files.
    size_t line = 1, a = 0, e = 0;
    while (true) {
        const size_t aEnd = actual.find('\n', a), eEnd = expected.find('\n', e);
        const std::string aLine = actual.substr(a, aEnd == std::string::npos ? std::string::npos : aEnd - a);
        const std::string eLine = expected.substr(e, eEnd == std::string::npos ? std::string::npos : eEnd - e);
        if (aLine != eLine || aEnd == std::string::npos || eEnd == std::string::npos) {
            ADD_FAILURE() << path << " line " << line << "\n  expected: " << eLine << "\n  actual:   " << aLine;
            return;
        }
        a = aEnd + 1;
        e = eEnd + 1;
        ++line;
    }
}

}  // namespace zevo::test
