// Fitted arcs rounded to the precision of the glyph stream before they go into a font.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/GlyphArcRounding.h"

namespace zevo {
namespace {

class GlyphArcRoundingTest : public test::ProgramFolderTest {};

TEST_F(GlyphArcRoundingTest, ArcsAreRoundedAndMissedEndsJoinedByALine) {
    const float quarter = static_cast<float>(std::numbers::pi / 2);
    // An arc whose values round to the same end keeps no end point; one whose end point lies
    // 0.05 mm off the rounded arc gets a line to it.
    test::WriteRecordFile(Path("SRC.TMP"), {{11, 2, 0, 0}, {13, 2.0001f, 0, quarter}, {10, 0, 2, 0},
                                            {13, 2, quarter, quarter}, {10, -2.05f, 0, 0}});
    test::WriteRecordFile(Path("DST.TMP"), {{11, 9, 9, 0}, {10, 9, 8, 0}});
    RoundArcsToGlyphPrecision(Path("SRC.TMP"), Path("DST.TMP"));
    const auto out = test::ReadRecordFile(Path("DST.TMP"));
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[2].Op, 11);
    EXPECT_EQ(out[3].Op, 13);
    EXPECT_FLOAT_EQ(float{out[3].X}, 2.0f);
    EXPECT_EQ(out[4].Op, 13);
    EXPECT_EQ(out[5].Op, 10);
    EXPECT_FLOAT_EQ(float{out[5].X}, -2.05f);
}

TEST_F(GlyphArcRoundingTest, AContourEndingNearItsStartIsClosed) {
    test::WriteRecordFile(Path("SRC.TMP"), {{11, 0, 0, 0}, {10, 4, 0, 0}, {10, 4, 4, 0}, {10, 0.015f, 0.01f, 0},
                                            {11, 10, 0, 0}, {10, 14, 0, 0}, {10, 10.05f, 0, 0}});
    RoundArcsToGlyphPrecision(Path("SRC.TMP"), Path("NEW.TMP"));
    const auto out = test::ReadRecordFile(Path("NEW.TMP"));
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(float{out[3].X}, 0.0f);
    EXPECT_EQ(float{out[3].Y}, 0.0f);
    EXPECT_FLOAT_EQ(float{out[6].X}, 10.05f);  // 0.05 mm away: left open
}

}  // namespace
}  // namespace zevo
