// Conversion between 9-byte 2D records and 13-byte vector records.
#include <gtest/gtest.h>

#include <vector>

#include "core/QuietFiles.h"
#include "core/VectorRecords.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/RecordConversion.h"

namespace zevo {
namespace {

class RecordConversionTest : public test::ProgramFolderTest {};

TEST_F(RecordConversionTest, ConvertsBothWaysReplacingOrAppending) {
    // Op 128 is no line point; it is here to show that conversion carries such records over too.
    const std::vector<TVectorRecord2D> flat = {{11, 1, 2}, {10, 3, 4}, {128, 7, 0}};
    test::WriteRecord2DFile(Path("A.H2R"), flat);
    ASSERT_TRUE(ConvertH2RToVector(Path("A.H2R"), Path("B.TMP"), false));
    std::vector<TVectorRecord> wide = test::ReadRecordFile(Path("B.TMP"));
    ASSERT_EQ(wide.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The unary plus makes a temporary, since a float inside a packed 13-byte record may be
        // misaligned and cannot be bound to the reference that EXPECT_EQ takes. It also prints Op
        // as a number.
        EXPECT_EQ(+wide[i].Op, +flat[i].Op);
        EXPECT_EQ(+wide[i].X, +flat[i].X);
        EXPECT_EQ(+wide[i].Y, +flat[i].Y);
        EXPECT_EQ(+wide[i].Z, 0.0f);
    }
    ASSERT_TRUE(ConvertH2RToVector(Path("A.H2R"), Path("B.TMP"), true));
    EXPECT_EQ(test::ReadRecordFile(Path("B.TMP")).size(), 6u);

    test::WriteRecordFile(Path("C.TMP"), {{12, 5, 6, 9}, {10, 7, 8, 2}});
    ASSERT_TRUE(ConvertVectorToH2R(Path("C.TMP"), Path("A.H2R"), true));
    const std::vector<TVectorRecord2D> back = test::ReadRecord2DFile(Path("A.H2R"));
    // A.H2R still holds the three records written at the start, so the two appended ones are at
    // index 3 and 4. Their Z values 9 and 2 have no place in a 9-byte record.
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(+back[3].Op, 12);
    EXPECT_EQ(+back[3].X, 5.0f);
    EXPECT_EQ(+back[4].Y, 8.0f);
    ASSERT_TRUE(ConvertVectorToH2R(Path("C.TMP"), Path("A.H2R"), false));
    EXPECT_EQ(test::ReadRecord2DFile(Path("A.H2R")).size(), 2u);
}

TEST_F(RecordConversionTest, MissingSourceIsReported) {
    // Cleared first so that a nonzero value can only come from the call below.
    ReliefStatus = 0;
    EXPECT_FALSE(ConvertH2RToVector(Path("NONE.H2R"), Path("B.TMP"), false));
    EXPECT_NE(ReliefStatus, 0);
}

}  // namespace
}  // namespace zevo
