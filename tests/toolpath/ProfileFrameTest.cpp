#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/ProfileFrame.h"

namespace zevo {
namespace {

TVectorRecord R(uint8_t o, float x, float y) { return TVectorRecord{o, x, y, 0.0f}; }

class ProfileFrameTest : public test::ProgramFolderTest {};

TEST_F(ProfileFrameTest, AProfileIsAboveOnlyWhenAPointRisesMoreThanTwoMicrons) {
    struct {
        const char* name;
        std::vector<TVectorRecord> profile;
        bool above;
    } cases[] = {
        {"rising by 0.002", {R(11, 0, 1), R(10, 5, 1.002f), R(10, 10, 0)}, false},
        {"rising by 0.003", {R(11, 0, 1), R(10, 5, 1.003f), R(10, 10, 0)}, true},
        {"falling only", {R(11, 0, 1), R(10, 5, 0.5f), R(10, 10, 0)}, false},
        {"a later start higher is no line point", {R(11, 0, 1), R(10, 5, 0), R(11, 6, 5)}, false},
        {"the first record a tool record", {R(1, 0, -5), R(11, 0, 1), R(12, 5, 2)}, true},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteRecordFile(Path("profile.TMP"), c.profile);
        EXPECT_EQ(AnyPointAboveFirstY(Path("profile.TMP")), c.above);
    }
    EXPECT_FALSE(AnyPointAboveFirstY(Path("missing.TMP")));
}

}  // namespace
}  // namespace zevo
