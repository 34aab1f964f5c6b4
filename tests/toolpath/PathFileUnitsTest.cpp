// Unit conversion of path files: which records and fields the factor reaches, and the
// factors that leave a file as it is.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/PathFileUnits.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

class PathFileUnitsTest : public test::ProgramFolderTest {};

// Besides points (10, 11, 12) and an arc (13) the list holds records the factor must pass over.
// The nonzero fields in 150, 156 and 128 would show any scaling there.
const Records kPath = {{150, 1, 0.5f, 30}, {156, 2, 1, 3},  {11, 1, 2, 3},  {10, 4, 5, 6},
                       {12, 7, 8, 9},      {13, 2, 0.5f, 1}, {128, 3, 0, 0}, {9, 0, 0, 0}};

TEST_F(PathFileUnitsTest, TheFactorScalesPointsAndArcRadiiAndWithMode1AlsoDepths) {
    struct Case {
        const char* name;
        uint8_t mode;
        Records want;
    };
    // With factor 2 the record 10 (4, 5, 6) becomes (8, 10, 6) in mode 0 and (8, 10, 12) in mode
    // 1. Record 13 doubles only X in both modes.
    const std::vector<Case> cases = {
        {"mode 0", 0,
         {{150, 1, 0.5f, 30}, {156, 2, 1, 3}, {11, 2, 4, 3}, {10, 8, 10, 6}, {12, 14, 16, 9}, {13, 4, 0.5f, 1},
          {128, 3, 0, 0}, {9, 0, 0, 0}}},
        {"mode 1", 1,
         {{150, 1, 0.5f, 30}, {156, 2, 1, 3}, {11, 2, 4, 6}, {10, 8, 10, 12}, {12, 14, 16, 18}, {13, 4, 0.5f, 1},
          {128, 3, 0, 0}, {9, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion rewrites the file in place, so each case needs a fresh one; otherwise
        // mode 1 would start from coordinates already doubled.
        test::WriteRecordFile(Path("p.TMP"), kPath);
        ConvertPathFileUnits(Path("p.TMP"), c.mode, 2.0f);
        test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("p.TMP")), c.want);
    }
}

TEST_F(PathFileUnitsTest, AFactorOfOneZeroOrNotANumberLeavesTheFileAsItIs) {
    test::WriteRecordFile(Path("p.TMP"), kPath);
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("p.TMP"));
    // NaN compares unequal to everything, itself included, so equality checks against 1 and 0 do
    // not catch it.
    for (float factor : {1.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        ConvertPathFileUnits(Path("p.TMP"), 1, factor);
        EXPECT_EQ(test::ReadFileBytes(Path("p.TMP")), before) << factor;
    }
}

}  // namespace
}  // namespace zevo
