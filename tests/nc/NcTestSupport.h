// NC output in tests: a pass state set up for a dialect from the factory NC settings, the
// text it has buffered, and checked-in expected files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/VectorRecords.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcGeneratorState.h"
#include "nc/NcMainLoop.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"

namespace zevo::test {

// Section 14 with its factory defaults (loads the store's defaults first).
inline TNcParamBlock FactoryNcParamBlock() {
    LoadParamStore();
    auto block = std::make_unique<TNcParamBlock>();
    ReadParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
    return *block;
}

// The factory block as the whole-program tests use it: no block numbers, safe height 10,
// start position (5, 7.5), park position (100, 50), coolant on.
inline TNcParamBlock ProgramTestNcParamBlock() {
    TNcParamBlock block = FactoryNcParamBlock();
    block.NumberingMode = 0;
    block.SafeZ = 10.0f;
    block.StartX = 5.0f;
    block.StartY = 7.5f;
    block.EndX = 100.0f;
    block.EndY = 50.0f;
    block.CoolantOn = 1;
    return block;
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

// The text as one transcript line per line of the file, control characters shown.
inline std::string NcTranscript(const std::string& text) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size() - 1;
        out += Visible(text.substr(start, end + 1 - start)) + "\n";
        start = end + 1;
    }
    return out;
}

// One cutting move of LinuxCNC's interpreter: a line to (x, y, z), or an arc to (x, y)
// around (cx, cy) with its turn (1 counter-clockwise, -1 clockwise) at the height z.
struct Rs274Cut {
    bool arc = false;
    double x = 0, y = 0, z = 0, cx = 0, cy = 0;
    int turn = 0;
};

// A program as LinuxCNC reads it: the tape-start lines ("%", "%12345*%", dialect 56's
// "%1000") left out, BEAMICON's lone "G53" put into the block of the move it holds for,
// G90.1 in front for controllers that take arc centres as absolute, M2 at the end.
inline std::string ForLinuxCnc(const std::string& text, bool absoluteCentres) {
    std::string program = absoluteCentres ? "G90.1\r\n" : "";
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        at = end;
        if (line.rfind("%", 0) == 0) continue;
        if (line == "G53\r\n") {
            program += "G53 ";
            continue;
        }
        program += line;
    }
    return program + "M2\r\n";
}

// The STRAIGHT_FEED and ARC_FEED lines of the interpreter's canonical output.
inline std::vector<Rs274Cut> Rs274CutsOf(const std::string& canon) {
    std::vector<Rs274Cut> cuts;
    size_t start = 0;
    while (start < canon.size()) {
        size_t end = canon.find('\n', start);
        if (end == std::string::npos) end = canon.size();
        const std::string line = canon.substr(start, end - start);
        start = end + 1;
        Rs274Cut c;
        size_t at = line.find("STRAIGHT_FEED(");
        if (at != std::string::npos) {
            if (std::sscanf(line.c_str() + at, "STRAIGHT_FEED(%lf, %lf, %lf", &c.x, &c.y, &c.z) == 3) cuts.push_back(c);
            continue;
        }
        at = line.find("ARC_FEED(");
        if (at != std::string::npos) {
            c.arc = true;
            if (std::sscanf(line.c_str() + at, "ARC_FEED(%lf, %lf, %lf, %lf, %d, %lf", &c.x, &c.y, &c.cx, &c.cy,
                            &c.turn, &c.z) == 6)
                cuts.push_back(c);
        }
    }
    return cuts;
}

// ---- Path records -------------------------------------------------------------------------

// Compares the cuts rs274 printed with the expected ones: kind, end point and, for arcs,
// centre and turn, each coordinate within 0.001 mm.
inline void ExpectCutsNear(const std::vector<Rs274Cut>& cuts, const std::vector<Rs274Cut>& expected,
                           const std::string& context) {
    ASSERT_EQ(cuts.size(), expected.size()) << context;
    for (size_t i = 0; i < cuts.size(); ++i) {
        const Rs274Cut& a = cuts[i];
        const Rs274Cut& e = expected[i];
        EXPECT_EQ(a.arc, e.arc) << i;
        EXPECT_NEAR(a.x, e.x, 0.001) << i;
        EXPECT_NEAR(a.y, e.y, 0.001) << i;
        EXPECT_NEAR(a.z, e.z, 0.001) << i;
        if (e.arc) {
            EXPECT_NEAR(a.cx, e.cx, 0.001) << i;
            EXPECT_NEAR(a.cy, e.cy, 0.001) << i;
            EXPECT_EQ(a.turn, e.turn) << i;
        }
    }
}

inline TVectorRecord Rec(uint8_t op, float x, float y, float z = 0.0f) { return TVectorRecord{op, x, y, z}; }

// An op-152 or op-153 record holding a counted name part in its 12 value bytes.
inline TVectorRecord ToolNameRecord(uint8_t op, std::string_view part) {
    TVectorRecord r{op, 0.0f, 0.0f, 0.0f};
    char bytes[12] = {};
    const size_t n = std::min<size_t>(part.size(), 11);
    bytes[0] = static_cast<char>(n);
    std::memcpy(bytes + 1, part.data(), n);
    std::memcpy(reinterpret_cast<char*>(&r) + 1, bytes, sizeof bytes);
    return r;
}

struct ToolSpec {
    int number = 1;
    float speed = 12000.0f;     // rpm
    float feed = 1.5f;          // m/min
    float plungeFeed = 0.5f;    // m/min
    float depth = 2.0f;         // mm, positive into the material
    float clearance = 5.0f;     // mm
    float life = 0.0f;          // mm, 0 or 1: none
    std::string name = "MILL";
};

// The tool header of a machining operation: geometry, name, plunge feed, feeds with depth
// and clearance, then speed, life and number (the record that closes the header).
inline std::vector<TVectorRecord> ToolHeader(const ToolSpec& t) {
    return {Rec(op::ToolGeometry, 3.0f, 0.0f, 0.0f), ToolNameRecord(op::ToolName1, t.name),
            Rec(op::ToolFunction, 0.0f, 0.0f, t.plungeFeed), Rec(op::ToolFeed, t.feed, t.depth, t.clearance),
            Rec(op::ToolSpeed, t.speed, t.life, static_cast<float>(t.number))};
}

// ---- The NC file of a pass ----------------------------------------------------------------

// Opens the NC file of the state as the driver does.
inline void OpenNcFile(TNcGeneratorState& state, const std::string& name = "OUT.NC") {
    AssignFileChecked(state.NcFile, name);
    RewriteFileChecked(state.NcFile, 1);
    ASSERT_TRUE(state.NcFile.IsOpen());
}

// Writes what is buffered, closes the NC file and gives its text.
inline std::string CloseNcFile(TNcGeneratorState& state, const std::string& name = "OUT.NC") {
    if (state.BufferFill > 0) FlushNcBuffer(state);
    CloseFileChecked(state.NcFile);
    return ReadFileText(name);
}

// The main loop of a pass whose tool the caller has set, written into "OUT.NC" and run
// by rs274 inside the frame a preamble and a program end would give (units and plane,
// and the end): the loop's text, rs274's exit code and output, and its canonical calls.
struct FramedLoopRun {
    std::string body;
    int exitCode = -1;
    std::string output;
    std::string canon;
};
inline FramedLoopRun RunMainLoopThroughRs274(TNcGeneratorState& s, const std::string& ngc, const std::string& canon) {
    s.ApproachSafeZ = s.ParamBlock.SafeZ;
    s.LastPosition.Z = -s.ParamBlock.SafeZ;
    FramedLoopRun run;
    OpenNcFile(s);
    RunNcMainLoop(s);
    run.body = CloseNcFile(s);
    WriteFileText(ngc, "G21 G17 G90\r\n" + run.body + "M2\r\n");
    const ToolRun tool = RunRs274({"rs274", "-g", ngc, canon});
    run.exitCode = tool.exitCode;
    run.output = tool.output;
    if (tool.exitCode == 0) run.canon = ReadFileText(canon);
    return run;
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
