/*
 * Exercises profile frames through files: each test writes a profile into the test's program
 * folder, runs the function under test on it and reads back what was written. AnyPointAboveFirstY
 * is tested on its own, and the widening test then shows the same kind of rise deciding whether
 * the left side of the frame moves. Frames are judged by geometry rather than by fixed records:
 * LinePoints strips other records and DistanceToProfile measures what remains against the source
 * polyline.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/ProfileFrame.h"

namespace zevo {
namespace {

TVectorRecord R(uint8_t o, float x, float y) { return TVectorRecord{o, x, y, 0.0f}; }

class ProfileFrameTest : public test::ProgramFolderTest {};

// The reference height is the Y of the first contour start, and points of op 10 or 12 are compared
// with it. A further op 11 is not, so the jump to Y 5 in the fourth case counts for nothing.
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


// Distance of (x, y) to the polyline through the line points of the profile.
float DistanceToProfile(const std::vector<TVectorRecord>& profile, float x, float y) {
    float best = 1e30f;
    for (size_t i = 1; i < profile.size(); ++i) {
        const float ax = profile[i - 1].X, ay = profile[i - 1].Y, bx = profile[i].X, by = profile[i].Y;
        const float dx = bx - ax, dy = by - ay;
        // Successive points must differ, because a segment of zero length would divide by zero
        // here.
        float t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
        // Beyond an end the nearest place is the end itself. For (5, 3) and the segment (4, 0) to
        // (5, 2), t is 7 / 5 = 1.4, becomes 1, and the distance is 1 to the peak.
        t = std::clamp(t, 0.0f, 1.0f);
        best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    return best;
}

std::vector<TVectorRecord> LinePoints(const std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> out;
    for (const auto& r : records)
        if (r.Op == 10 || r.Op == 11 || r.Op == 12) out.push_back(r);
    return out;
}

TEST_F(ProfileFrameTest, TheOffsetFrameLiesAtTheDistanceAboveTheProfileInsideItsBand) {
    const std::vector<TVectorRecord> profile = {R(11, 0, 0), R(10, 4, 0), R(10, 5, 2), R(10, 6, 0), R(10, 10, 0)};
    test::WriteRecordFile(Path("prof.TMP"), profile);
    AddOffsetFrame(Path("prof.TMP"), Path("frame.TMP"), false, 1.0f);
    const auto frame = LinePoints(test::ReadRecordFile(Path("frame.TMP")));
    ASSERT_GT(frame.size(), 4u);
    // The level run-on needs segments of its own. A frame point at (11, 1) is 1 from the added
    // (11, 0) but 1.41 from the profile's last point (10, 0), which would fail the tolerance.
    std::vector<TVectorRecord> extended = profile;
    extended.insert(extended.begin(), R(11, -1, 0));
    extended.push_back(R(10, 11, 0));
    float top = -1e30f;
    for (const auto& p : frame) {
        const float x = p.X, y = p.Y;
        // The closed contour runs on level from the first point and from the rightmost one.
        EXPECT_NEAR(DistanceToProfile(extended, x, y), 1.0f, 0.02f) << x << " " << y;
        EXPECT_GE(x, -1e-4f);
        EXPECT_LE(x, 11.0001f);
        EXPECT_GE(y, 1.0f - 1e-4f);
        EXPECT_LE(y, 3.0001f);
        top = std::max(top, y);
    }
    EXPECT_NEAR(top, 3.0f, 0.01f);  // over the peak

    // LoadOffsetFrame gives the same path from "VekAR11.TMP".
    const auto loaded = LoadOffsetFrame(Path("prof.TMP"), 1.0f);
    // Only the record counts are compared here, not the coordinates.
    EXPECT_EQ(loaded.size(), test::ReadRecordFile(Path("frame.TMP")).size());
    EXPECT_EQ(loaded.size(), test::ReadRecordFile(Path("VekAR11.TMP")).size());
}

TEST_F(ProfileFrameTest, WideningLeftTakesEffectOnlyForAProfileThatRisesAboveItsStart) {
    struct {
        const char* name;
        std::vector<TVectorRecord> profile;
        bool reachesLeft;
    } cases[] = {
        {"rising", {R(11, 0, 0), R(10, 5, 3), R(10, 10, -2)}, true},
        {"falling only", {R(11, 0, 5), R(10, 5, 2), R(10, 10, -2)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteRecordFile(Path("prof.TMP"), c.profile);
        AddOffsetFrame(Path("prof.TMP"), Path("narrow.TMP"), false, 1.0f);
        AddOffsetFrame(Path("prof.TMP"), Path("wide.TMP"), true, 1.0f);
        const auto narrow = LinePoints(test::ReadRecordFile(Path("narrow.TMP")));
        const auto wide = LinePoints(test::ReadRecordFile(Path("wide.TMP")));
        // Without this, an empty frame would pass the loop below unchecked.
        ASSERT_FALSE(narrow.empty());
        for (const auto& p : narrow) {
            const float x = p.X;
            EXPECT_GE(x, -1e-4f);
        }
        float leftmost = 1e30f;
        for (const auto& p : wide) {
            const float x = p.X;
            leftmost = std::min(leftmost, x);
        }
        // The rising profile peaks 3 above its start, so the wide frame goes left of x = 0, by at
        // most the distance of 1. The falling one starts at its highest point, and the flag must
        // change neither the left limit nor the record count.
        if (c.reachesLeft) {
            EXPECT_LT(leftmost, -0.1f);
            EXPECT_GE(leftmost, -1.0001f);
        } else {
            EXPECT_GE(leftmost, -1e-4f);
            EXPECT_EQ(wide.size(), narrow.size());
        }
    }
}

TEST_F(ProfileFrameTest, ADistanceOfZeroCopiesTheProfile) {
    const std::vector<TVectorRecord> profile = {R(11, 0, 0), R(10, 4, 1), R(10, 10, 0)};
    test::WriteRecordFile(Path("prof.TMP"), profile);
    // The stale record must be gone afterwards, which shows that the copy replaces the destination
    // instead of appending to it.
    test::WriteRecordFile(Path("frame.TMP"), {R(10, 99, 99)});
    AddOffsetFrame(Path("prof.TMP"), Path("frame.TMP"), true, 0.0f);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("frame.TMP")), profile);
}

}  // namespace
}  // namespace zevo
