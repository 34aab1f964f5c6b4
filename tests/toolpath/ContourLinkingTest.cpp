/*
 * Checks the linking of contours from one record file into another by comparing the records
 * written with what the linking rules predict. ReferenceLink restates those rules as a plain
 * nearest-start scan in memory, and the random test holds the file routine to it byte for byte, so
 * a change of the rules has to be made in both. Records travel from a vector through WriteRecords
 * into src.TMP, through the linking to the end of dst.TMP, and back through ReadRecords. A
 * successful link consumes src.TMP and needs an existing destination, so both files are written
 * beforehand, and the outcome is read from the shared ReliefStatus.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/ContourTable.h"
#include "core/ErrorNumbers.h"
#include "core/QuietFiles.h"
#include "core/VectorRecords.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "toolpath/ContourLinking.h"

namespace zevo {
namespace {

using test::ReadRecords;
using test::WriteRecords;
using ContourLinkingTest = test::ProgramFolderTest;

// An open polyline of two records from (x, y) to (x + 1, y): linked, its start becomes a
// line point; unlinked, it stays a start.
std::vector<TVectorRecord> Stroke(float x, float y) {
    // The stroke ends at (x + 1, y + 1), and the gap to the next stroke is measured from there:
    // Stroke(1, 0) ends at (2, 1).
    return {{op::ContourStart, x, y, 0}, {op::Point, x + 1, y, 0}, {op::Point, x + 1, y + 1, 0}};
}

std::vector<TVectorRecord> Join(const std::vector<std::vector<TVectorRecord>>& parts) {
    std::vector<TVectorRecord> r;
    for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

// A linked contour gives up its start, so the starts that remain count the separate paths in the
// output.
int CountStarts(const std::vector<TVectorRecord>& r) {
    int n = 0;
    for (const TVectorRecord& x : r) n += x.Op == op::ContourStart;
    return n;
}

// The plain scan of the linking, as a reference: the records it appends.
std::vector<TVectorRecord> ReferenceLink(const std::vector<TVectorRecord>& src, std::vector<TVectorRecord> boundary,
                                         float radius, bool linkAlways, bool forward) {
    // The array type takes a pointer to mutable records, hence the cast; src is read again below
    // and has to keep its contents.
    TVectorArray arr{const_cast<TVectorRecord*>(src.data()), static_cast<int32_t>(src.size()),
                     static_cast<int32_t>(src.size())};
    TContourTable t;
    InitContourTable(t);
    // count comes back as the index of the last entry, not as a number of entries, so -1 means an
    // empty table and the loop below runs up to and including count.
    int32_t count = -1;
    BuildContourTable(arr, count, t, 0.7f * radius);
    std::vector<TContourEntry> e;
    for (int32_t i = 0; i <= count; ++i) {
        // Loading moves entry i into t.Current, which the next load overwrites, so each entry is
        // copied out before the table is freed.
        LoadContourEntry(t, i);
        e.push_back(t.Current);
    }
    FreeContourTable(t);
    const TVectorArray b{boundary.data(), static_cast<int32_t>(boundary.size()), static_cast<int32_t>(boundary.size())};
    std::vector<TVectorRecord> out;
    // Appends a record unless it is byte for byte the same as the one before it, which happens
    // when a linked contour starts exactly where the last one ended.
    auto put = [&](const TVectorRecord& r) {
        if (!out.empty() && std::memcmp(&out.back(), &r, sizeof r) == 0) return;
        out.push_back(r);
    };
    std::vector<bool> used(e.size(), false);
    const int32_t n = static_cast<int32_t>(e.size());
    if (n == 0) return out;
    // The search begins on the start of the first contour in scan order, at distance 0, so that
    // contour is taken first: number 0 forward, number n - 1 backward.
    float x = e[forward ? 0 : n - 1].StartX, y = e[forward ? 0 : n - 1].StartY;
    bool unlinked = true;
    for (;;) {
        int32_t best = -1;
        double bestD = 0;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t i = forward ? k : n - 1 - k;
            if (used[i]) continue;
            const double d = std::hypot(static_cast<double>(e[i].StartX) - x, static_cast<double>(e[i].StartY) - y);
            // The strict comparison leaves equal distances to the contour met first, which is the
            // lower number going forward and the higher one going backward. The indexed search has
            // to break ties the same way.
            if (best < 0 || d < bestD) {
                best = i;
                bestD = d;
            }
        }
        if (best < 0) break;
        const TContourEntry& c = e[best];
        // After a jump the contour is taken without a test. Otherwise the gap must be below the
        // contour's own limit, or linkAlways set, and in both cases the straight link must not
        // cross the boundary.
        if (unlinked || ((bestD < c.ToolRadius || linkAlways) && !SegmentCrossesContours(b, x, y, c.StartX, c.StartY))) {
            bool first = true;
            for (int32_t k = c.FirstRecord; k <= c.LastRecord; ++k) {
                TVectorRecord r = src[k];
                if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
                // The first drawable record of a linked contour becomes a line point, which draws
                // the link. It is dropped instead when the record after it is neither a point nor
                // a start; that neighbour is looked up in the whole source, with 0 standing in at
                // its end.
                if (first && !unlinked) {
                    first = false;
                    const uint8_t after = k + 1 < static_cast<int32_t>(src.size()) ? src[k + 1].Op : 0;
                    if (after != op::Point && after != op::ContourStart) continue;
                    r.Op = op::Point;
                }
                first = false;
                put(r);
            }
            used[best] = true;
            x = c.EndX;
            y = c.EndY;
            unlinked = false;
        } else {
            // No contour is used up in this branch. The position jumps to the first unused contour
            // in scan order, not to the near one just refused, and the next round takes it
            // unconditionally, so the loop always advances.
            unlinked = true;
            for (int32_t k = 0; k < n; ++k) {
                const int32_t i = forward ? k : n - 1 - k;
                if (!used[i]) {
                    x = e[i].StartX;
                    y = e[i].StartY;
                    break;
                }
            }
        }
    }
    return out;
}

// With radius 1 the limit is 0.7, so a gap of 0.5 joins and 0.8 does not unless linkAlways is set.
// A wall keeps the paths apart under either setting.
TEST_F(ContourLinkingTest, ShortLinksJoinAndLongOnesMove) {
    // The second stroke starts 0.5 (then 0.8) from the end (2, 1) of the first.
    struct Case {
        const char* what;
        float gap;
        bool linkAlways;
        bool wall;  // a boundary line across the link
        int starts;
    };
    const Case cases[] = {
        {"0.5 apart, limit 0.7", 0.5f, false, false, 1},
        {"0.8 apart", 0.8f, false, false, 2},
        {"0.8 apart, link always", 0.8f, true, false, 1},
        {"0.8 apart, link always, across a wall", 0.8f, true, true, 2},
        {"0.5 apart, across a wall", 0.5f, false, true, 2},
    };
    for (const Case& c : cases) {
        WriteRecords(Path("src.TMP"), Join({Stroke(1, 0), Stroke(2 + c.gap, 1)}));
        WriteRecords(Path("dst.TMP"), {});
        // The wall stands halfway along the link and reaches well past it: for a gap of 0.5 it
        // runs at x 2.25 from y -5 to 5, across the link at y 1.
        std::vector<TVectorRecord> wall = {{op::ContourStart, 2 + c.gap / 2, -5, 0}, {op::Point, 2 + c.gap / 2, 5, 0}};
        TVectorArray boundary{};
        if (c.wall) boundary = TVectorArray{wall.data(), 2, 2};
        LinkContoursInside("src.TMP", "dst.TMP", boundary, 1.0f, -1, c.linkAlways, true);
        EXPECT_EQ(ReliefStatus, 0) << c.what;
        const std::vector<TVectorRecord> out = ReadRecords(Path("dst.TMP"));
        EXPECT_EQ(CountStarts(out), c.starts) << c.what;
        EXPECT_EQ(out.size(), 6u) << c.what;  // a linked start becomes a line point
        EXPECT_FALSE(test::PosixFileExists(Path("src.TMP"))) << c.what;
    }
}

// The stroke at 20 ends at (21, 1), about 11 from the start of the stroke at 10, so nothing links
// and the order is purely that of the backward jumps: 20, 10, 0.
TEST_F(ContourLinkingTest, BackwardStartsWithTheLastContour) {
    WriteRecords(Path("src.TMP"), Join({Stroke(0, 0), Stroke(10, 0), Stroke(20, 0)}));
    WriteRecords(Path("dst.TMP"), {{op::ContourStart, 99, 99, 0}, {op::Point, 98, 98, 0}});
    LinkContoursInside("src.TMP", "dst.TMP", TVectorArray{}, 1.0f, -1, false, false);
    const std::vector<TVectorRecord> out = ReadRecords(Path("dst.TMP"));
    // Two records were there already and three strokes of three follow, so the strokes begin at 2,
    // 5 and 8.
    ASSERT_EQ(out.size(), 11u);
    EXPECT_EQ(out[2].Op, op::ContourStart);  // appended behind what was there
    EXPECT_EQ(+out[2].X, 20.0f);
    EXPECT_EQ(+out[5].X, 10.0f);
    EXPECT_EQ(+out[8].X, 0.0f);
}

TEST_F(ContourLinkingTest, AFailedBuildKeepsTheSourceAndReportsIt) {
    const std::vector<TVectorRecord> three = {{op::ContourStart, 0, 0, 0}, {op::Point, 1, 0, 0}, {op::Point, 1, 1, 0}};
    WriteRecords(Path("src.TMP"), three);
    WriteRecords(Path("dst.TMP"), {});
    LinkContoursInside("src.TMP", "dst.TMP", TVectorArray{}, 1.0f, -1, false, true);
    EXPECT_EQ(ReliefStatus, kReliefStatusTooFewRecords);
    EXPECT_EQ(CalcErrorForReliefStatus(ReliefStatus), kErrContourNoData);
    EXPECT_TRUE(test::PosixFileExists(Path("src.TMP")));
    EXPECT_TRUE(ReadRecords(Path("dst.TMP")).empty());

    // Six records are enough to build the table, so this time the failure comes from the
    // destination that does not exist. The source must survive this one too.
    WriteRecords(Path("src.TMP"), Join({Stroke(0, 0), Stroke(5, 0)}));
    LinkContoursInside("src.TMP", "missing.TMP", TVectorArray{}, 1.0f, -1, false, true);
    EXPECT_EQ(ReliefStatus, kReliefStatusOpen);
    EXPECT_TRUE(test::PosixFileExists(Path("src.TMP")));
}

TEST_F(ContourLinkingTest, TheGridFindsWhatThePlainScanFinds) {
    // Random strokes on a coarse lattice (many equal distances), some far apart, a
    // boundary of a few lines, both directions, with and without link-always.
    std::mt19937 rng(7);
    // Starts fall on multiples of 0.5 from 0 to 20, so with up to 470 contours many share a start
    // or lie equally far from an end, which puts the tie rule to the test.
    std::uniform_int_distribution<int> cell(0, 40);
    std::uniform_int_distribution<int> len(1, 3);
    for (int round = 0; round < 8; ++round) {
        std::vector<TVectorRecord> src;
        const int contours = 50 + 60 * round;
        for (int i = 0; i < contours; ++i) {
            const float x = cell(rng) * 0.5f, y = cell(rng) * 0.5f;
            src.push_back({op::ContourStart, x, y, 0});
            const int n = len(rng);
            for (int k = 1; k <= n; ++k) src.push_back({op::Point, x + 0.25f * k, y + (k % 2) * 0.25f, 0});
            if (i % 17 == 0) src.push_back({op::PenChange, 0, 0, 3});  // a wider limit from here on
        }
        std::vector<TVectorRecord> boundary = {{op::ContourStart, 3, 0, 0}, {op::Point, 3, 20, 0},
                                               {op::ContourStart, 0, 11, 0}, {op::Point, 20, 11, 0}};
        // Rounds 0 to 3 run through the four combinations of direction and linkAlways, and rounds
        // 4 to 7 repeat them with more contours.
        const bool forward = round % 2 == 0, always = round % 4 >= 2;
        const std::vector<TVectorRecord> expected = ReferenceLink(src, boundary, 1.0f, always, forward);
        WriteRecords(Path("src.TMP"), src);
        WriteRecords(Path("dst.TMP"), {});
        LinkContoursInside("src.TMP", "dst.TMP",
                           TVectorArray{boundary.data(), static_cast<int32_t>(boundary.size()),
                                        static_cast<int32_t>(boundary.size())},
                           1.0f, -1, always, forward);
        ASSERT_EQ(ReliefStatus, 0);
        const std::vector<TVectorRecord> out = ReadRecords(Path("dst.TMP"));
        // The sizes have to agree before the bytes are compared, since memcmp would otherwise read
        // past the shorter vector.
        ASSERT_EQ(out.size(), expected.size()) << round;
        EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(TVectorRecord)), 0) << round;
    }
}

// The gap of 0.5 is within the limit and linkAlways is set, so two starts can remain only if the
// wall at x 2.25 was read from its file.
TEST_F(ContourLinkingTest, TheBoundaryComesFromAFile) {
    WriteRecords(Path("src.TMP"), Join({Stroke(1, 0), Stroke(2.5f, 1)}));
    WriteRecords(Path("dst.TMP"), {});
    WriteRecords(Path("wall.TMP"), {{op::ContourStart, 2.25f, -5, 0}, {op::Point, 2.25f, 5, 0}});
    LinkContoursInsideFile("src.TMP", "dst.TMP", "wall.TMP", 1.0f, -1, true, true);
    EXPECT_EQ(CountStarts(ReadRecords(Path("dst.TMP"))), 2);
}

}  // namespace
}  // namespace zevo
