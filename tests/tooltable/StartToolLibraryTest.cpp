// The start tool library the build puts beside the program: its note and tools, and how
// an empty tool table is filled from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Geometry.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "support/TestSupport.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolTable.h"

namespace zevo {
namespace {

constexpr size_t kNoteBytes = 204;

class StartToolLibraryTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
        CalcErrorCode = 0;
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    // The shipped file as the fresh program folder holds it.
    std::vector<uint8_t> Shipped() const { return test::ReadFileBytes(Path(kStartToolLibrary)); }
    std::vector<TToolRecord> ShippedTools() const {
        const std::vector<uint8_t> bytes = Shipped();
        std::vector<TToolRecord> tools((bytes.size() - kNoteBytes) / sizeof(TToolRecord));
        std::memcpy(static_cast<void*>(tools.data()), bytes.data() + kNoteBytes, tools.size() * sizeof(TToolRecord));
        return tools;
    }
};

TEST_F(StartToolLibraryTest, TheProgramFolderHoldsTheLibraryAsANoteAndWholeRecords) {
    ASSERT_TRUE(test::PosixFileExists(Path(kStartToolLibrary)));
    const std::vector<uint8_t> bytes = Shipped();
    ASSERT_GT(bytes.size(), kNoteBytes);
    EXPECT_EQ((bytes.size() - kNoteBytes) % sizeof(TToolRecord), 0u);
    EXPECT_LE(bytes.size(), static_cast<size_t>(kToolLibraryBytes));
    // The note: four counted strings of 50 characters; the first says what the file is.
    for (size_t line = 0; line < 4; ++line) {
        const uint8_t length = bytes[line * 51];
        EXPECT_LE(length, 50) << line;
        for (size_t i = 1; i <= length; ++i) EXPECT_GE(bytes[line * 51 + i], 0x20) << line;
    }
    const std::string first(reinterpret_cast<const char*>(&bytes[1]), bytes[0]);
    EXPECT_NE(first.find("Werkzeug"), std::string::npos) << first;
}

TEST_F(StartToolLibraryTest, EveryShippedToolIsCompleteAndInTheRangeForWoodAndPlastics) {
    const std::vector<TToolRecord> tools = ShippedTools();
    ASSERT_GE(tools.size(), 8u);
    std::set<uint16_t> numbers;
    std::set<std::string> names;
    for (size_t i = 0; i < tools.size(); ++i) {
        const TToolRecord& t = tools[i];
        SCOPED_TRACE(t.Name.str());
        EXPECT_EQ(t.Version, kToolRecordVersion);
        EXPECT_EQ(t.Pen, ToolSlotPenColour(static_cast<int16_t>(i)));
        EXPECT_FALSE(IsDefaultToolRecord(t));
        EXPECT_TRUE(IsToolComplete(t));
        EXPECT_FALSE(IsToolRecordOutOfRange(t));
        EXPECT_TRUE(t.Name.len > 0 && t.Name.len <= 20);
        EXPECT_TRUE(names.insert(t.Name.str()).second) << "name twice";
        EXPECT_TRUE(t.WSt >= 1 && numbers.insert(t.WSt).second) << t.WSt;
        // Geometry: a cutting radius that holds the tip and the ball; a V flank below 90.
        EXPECT_TRUE(t.SnR >= 0.25f && t.SnR <= 6.0f) << t.SnR;
        EXPECT_LE(+t.FrS, +t.SnR);
        EXPECT_LE(+t.FrK, +t.SnR);
        EXPECT_TRUE(t.FWi >= 0 && t.FWi < 60) << t.FWi;
        // Depth and passes: no deeper than twice the diameter, passes no deeper than the cut.
        EXPECT_TRUE(t.FEt > 0 && t.FEt <= 4 * t.SnR) << t.FEt;
        EXPECT_TRUE(t.STi > 0 && t.STi <= t.FEt) << t.STi;
        EXPECT_TRUE(t.Off >= 1 && t.Off <= 10) << t.Off;
        // Feeds in m/min and the spindle of a router.
        EXPECT_TRUE(t.VXY >= 0.2f && t.VXY <= 6) << t.VXY;
        EXPECT_TRUE(t.EVZ > 0 && t.EVZ < t.VXY) << t.EVZ;
        EXPECT_TRUE(t.Spd >= 8000 && t.Spd <= 30000) << t.Spd;
        // What a path's tool header keeps of the name.
        EXPECT_EQ(t.Name.str().find('\0'), std::string::npos);
    }
}

TEST_F(StartToolLibraryTest, TheLibraryHoldsTheEndMillsVCuttersAndBallCutterOfAFirstJob) {
    const struct {
        const char* kind;
        float frs, fwi, frk, snr;
    } wanted[] = {
        {"end mill 1 mm", 0.5f, 0, 0, 0.5f},  {"end mill 2 mm", 1, 0, 0, 1},     {"end mill 3 mm", 1.5f, 0, 0, 1.5f},
        {"end mill 6 mm", 3, 0, 0, 3},        {"V-cutter 30", -1, 15, 0, -1},   {"V-cutter 60", -1, 30, 0, -1},
        {"V-cutter 90", -1, 45, 0, -1},       {"ball 3 mm", 0, 0, 1.5f, 1.5f},
    };
    const std::vector<TToolRecord> tools = ShippedTools();
    for (const auto& w : wanted) {
        bool found = false;
        for (const TToolRecord& t : tools) {
            const bool tipFits = w.frs < 0 ? (t.FrS > 0 && t.FrS <= 0.25f) : t.FrS == w.frs;
            const bool shankFits = w.snr < 0 ? t.SnR > t.FrS : t.SnR == w.snr;
            if (tipFits && shankFits && t.FWi == w.fwi && t.FrK == w.frk) found = true;
        }
        EXPECT_TRUE(found) << w.kind;
    }
}

TEST_F(StartToolLibraryTest, AVCutterCutsNarrowAtItsDepthAndAnEndMillWithItsRadius) {
    // The width the offset engine takes: an end mill its radius, a V-cutter its tip plus
    // the flank at the depth of cut, never more than its cutting radius.
    for (TToolRecord t : ShippedTools()) {
        SCOPED_TRACE(t.Name.str());
        const float snr = t.SnR, frs = t.FrS, frk = t.FrK, fwi = t.FWi, depth = t.FEt;
        const float expected = frk > 0 ? frk : std::min(snr, frs + std::tan(fwi * 3.14159265f / 180) * depth);
        EXPECT_NEAR(GetToolCutWidth(t), expected, 1e-3);
        EXPECT_EQ(t.RadiusClamped, 0) << "the depth of cut reaches past the cutting edge";
    }
}

TEST_F(StartToolLibraryTest, AnEmptyTableTakesTheShippedToolsByteForByte) {
    const std::vector<TToolRecord> shipped = ShippedTools();
    EXPECT_TRUE(LoadStartToolsIntoEmptyTable());
    const std::vector<TToolRecord> table = ReadToolTable();
    for (size_t i = 0; i < shipped.size(); ++i)
        EXPECT_EQ(std::memcmp(&table[i], &shipped[i], sizeof(TToolRecord)), 0) << i;
    TToolRecord next{};
    DefaultToolRecord(next, static_cast<int16_t>(shipped.size()));
    EXPECT_EQ(std::memcmp(&table[shipped.size()], &next, sizeof next), 0);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(StartToolLibraryTest, ATableWithAToolInAnySlotIsNeverFilled) {
    for (int16_t slot : {0, 49, 50, 199}) {
        SetAllParamDefaults();
        TToolRecord mine{};
        DefaultToolRecord(mine, slot);
        mine.Name = "Mine";
        mine.WSt = 42;
        StoreToolRecord(mine, slot);
        const std::vector<TToolRecord> before = ReadToolTable();
        EXPECT_FALSE(LoadStartToolsIntoEmptyTable()) << slot;
        const std::vector<TToolRecord> after = ReadToolTable();
        EXPECT_EQ(std::memcmp(before.data(), after.data(), kToolTableBytes), 0) << slot;
    }
}

TEST_F(StartToolLibraryTest, WithoutTheLibraryTheEmptyTableStaysEmpty) {
    std::remove(Path(kStartToolLibrary).c_str());
    EXPECT_FALSE(LoadStartToolsIntoEmptyTable());
    EXPECT_FALSE(AnyToolDefined(kToolCount - 1));
}

}  // namespace
}  // namespace zevo
