// Contour joining: chains of open pieces, closed contours after open ones, orientation by
// nesting, and files that stay as they were when a step fails.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/ContourJoining.h"

namespace zevo {
namespace {

namespace script = platform::script;

using ContourJoiningTest = test::ProgramFolderTest;
using Records = std::vector<TVectorRecord>;
using test::Contour;

TVectorRecord R(uint8_t o, float x, float y, float z = 0) { return TVectorRecord{o, x, y, z}; }

// Only the first point gets the start code, so each call yields one contour, left open unless the
// caller repeats the first point.
Records Piece(std::initializer_list<std::pair<float, float>> points) {
    Records r;
    for (const auto& [x, y] : points) r.push_back(R(r.empty() ? 11 : 10, x, y));
    return r;
}

// The comparison is exact, so a contour whose ends merely lie within the tolerance still counts as
// open.
bool Closed(const Contour& c) { return c.size() >= 2 && c.front().x == c.back().x && c.front().y == c.back().y; }

// From (10,10) the nearest free end is (9.998,10), the last point of the third piece, so that
// piece must be taken backwards. It leads to (0,10), 0.002 from the fourth piece, whose end lies
// 0.002 from the first start.
TEST_F(ContourJoiningTest, FourSidesOfASquareJoinIntoOneCounterClockwiseContour) {
    // The third side runs the wrong way; the gaps are 0.002.
    test::WriteRecordFile(Path("sq.TMP"), test::Joined({Piece({{0, 0}, {10, 0}}), Piece({{10, 0.002f}, {10, 10}}),
                                                         Piece({{0, 10}, {9.998f, 10}}),
                                                         Piece({{0, 9.998f}, {0, 0.002f}})}));
    JoinOpenContours(Path("sq.TMP"), 0, false, 0.01f);
    const std::vector<Contour> out = test::ReadContours(Path("sq.TMP"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(Closed(out[0]));
    EXPECT_NEAR(test::SignedArea(out[0]), 100.0, 0.1);
}

TEST_F(ContourJoiningTest, SmallGapsAreWeldedAndLargerOnesKeepTheirLinks) {
    struct Case {
        float gap;
        size_t records;
    };
    // Three pieces of a square: welded, the chain has its 5 corners and the closing point;
    // with gaps of 0.008 the starts of the appended pieces stay as points.
    for (const Case c : {Case{0.003f, 6}, Case{0.008f, 8}}) {
        SCOPED_TRACE(c.gap);
        const float g = c.gap;
        // With the gap at 0.003 the records are 3 + 1 + 1 and a closing point, 6 in all. At 0.008
        // each appended piece also brings its start, giving 3 + 2 + 2 + 1 = 8. Both gaps are
        // within the tolerance of 0.01.
        test::WriteRecordFile(Path("p.TMP"), test::Joined({Piece({{0, 0}, {10, 0}, {10, 10}}),
                                                            Piece({{10 - g, 10}, {0, 10}}),
                                                            Piece({{0, 10 - g}, {0, g}})}));
        int32_t open = 0;
        JoinContourPass(Path("p.TMP"), Path("q.TMP"), false, 0.01f, open, false);
        EXPECT_EQ(open, 0);
        const Records out = test::ReadRecordFile(Path("q.TMP"));
        EXPECT_EQ(out.size(), c.records);
        EXPECT_EQ(+out.back().X, 0.0f);  // the closing point at the first start
        EXPECT_EQ(+out.back().Y, 0.0f);
    }
}

TEST_F(ContourJoiningTest, APieceRunningTheWrongWayIsAppendedReversed) {
    test::WriteRecordFile(Path("p.TMP"), test::Joined({Piece({{0, 0}, {10, 0}}), Piece({{20, 0}, {15, 0}, {10, 0}})}));
    int32_t open = 0;
    JoinContourPass(Path("p.TMP"), Path("q.TMP"), false, 0.01f, open, false);
    // The joined chain ends at (20,0), 20 away from its start, so it still counts as open. The
    // shared point (10,0) is written once, which leaves four points.
    EXPECT_EQ(open, 1);
    const std::vector<Contour> out = test::ReadContours(Path("q.TMP"));
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 4u);
    EXPECT_EQ(out[0][2].x, 15.0);
    EXPECT_EQ(out[0][3].x, 20.0);
}

TEST_F(ContourJoiningTest, OpenContoursComeBeforeTheClosedOnes) {
    // The closed square goes in first, so finding it last shows that the order was changed and not
    // just kept.
    const Contour square = test::Square(0, 0, 10, false);
    test::WriteRecordFile(Path("p.TMP"), test::Joined({test::ContourRecords({square}), Piece({{50, 0}, {60, 0}}),
                                                        Piece({{80, 0}, {90, 0}})}));
    JoinOpenContours(Path("p.TMP"), kJoinNoOpenMessage, false, 0.01f);
    const std::vector<Contour> out = test::ReadContours(Path("p.TMP"));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FALSE(Closed(out[0]));
    EXPECT_FALSE(Closed(out[1]));
    EXPECT_TRUE(Closed(out[2]));
    EXPECT_GT(test::SignedArea(out[2]), 0.0);  // turned counter-clockwise
}

TEST_F(ContourJoiningTest, OpenChainsAreReportedWithTheirCount) {
    test::WriteRecordFile(Path("p.TMP"), test::Joined({Piece({{0, 0}, {10, 0}}), Piece({{20, 0}, {30, 0}})}));
    // The answer has to be queued before the call that shows the box. The pieces end 10 apart, far
    // beyond the tolerance, so two chains remain.
    script::PushBoxAnswer(1);
    JoinOpenContours(Path("p.TMP"), 0, false, 0.01f);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text.substr(0, 1), "2");
    // With tolerance 0 the passes grow and no count is reported.
    script::Reset();
    JoinOpenContours(Path("p.TMP"), 0, false, 0.0f);
    EXPECT_TRUE(script::BoxesShown().empty());
}

// The pass as a plain scan over every later contour, for the comparison below.
Records ScanPass(const Records& in, bool keepLinks, float tolerance, int32_t& open) {
    // A table entry is one contour as an index range with both its ends. The flag open means not
    // yet written, and it is cleared once the contour is copied or joined to a chain.
    struct E {
        size_t first, last;
        bool open;
        float sx, sy, ex, ey;
    };
    std::vector<E> table;
    for (size_t i = 0; i < in.size(); ++i) {
        // Records before the first start, and a start directly followed by another start, get no
        // entry and so never reach the output.
        if (in[i].Op != op::ContourStart || (i + 1 < in.size() && in[i + 1].Op == op::ContourStart)) continue;
        size_t last = i;
        while (last + 1 < in.size() && in[last + 1].Op != op::ContourStart) ++last;
        // A lone start at the end of the input has last equal to i, so it enters with open false
        // and is never written.
        table.push_back({i, last, last > i, in[i].X, in[i].Y, in[last].X, in[last].Y});
        i = last;
    }
    auto dist = [](float ax, float ay, float bx, float by) { return std::hypot(double(bx) - ax, double(by) - ay); };
    Records out;
    // Contours that are already closed are copied unchanged ahead of the chains, which also keeps
    // them from being picked as candidates.
    for (E& e : table)
        if (e.open && e.sx == e.ex && e.sy == e.ey) {
            out.insert(out.end(), in.begin() + static_cast<long>(e.first), in.begin() + static_cast<long>(e.last) + 1);
            e.open = false;
        }
    for (size_t k = 0; k < table.size(); ++k) {
        if (!table[k].open) continue;
        E& c = table[k];
        c.open = false;
        out.insert(out.end(), in.begin() + static_cast<long>(c.first), in.begin() + static_cast<long>(c.last) + 1);
        // The moving end is held apart from c, because c.sx and c.sy must remain the start that
        // the chain has to come back to.
        float ex = c.ex, ey = c.ey;
        for (;;) {
            // A pick of -2 means nothing nearer than 10000 was found, -1 means closing at the
            // chain's own start, and other values are table indices.
            double best = 10000;
            long pick = -2;
            bool reversed = false;
            if (dist(ex, ey, c.sx, c.sy) < best) {
                best = dist(ex, ey, c.sx, c.sy);
                pick = -1;
            }
            // Entries before k have been used by now, so the search begins behind it. The
            // comparisons are strict: at equal distance closing wins over joining, an earlier
            // contour over a later one, and a start over an end of the same contour.
            for (size_t j = k + 1; j < table.size() && best != 0; ++j) {
                if (!table[j].open) continue;
                const double ds = dist(ex, ey, table[j].sx, table[j].sy);
                if (ds < best) best = ds, pick = static_cast<long>(j), reversed = false;
                if (best == 0) break;
                const double de = dist(ex, ey, table[j].ex, table[j].ey);
                if (de < best) best = de, pick = static_cast<long>(j), reversed = true;
            }
            // The chain ends here unclosed and is counted. A gap exactly equal to the tolerance is
            // still joined.
            if (pick == -2 || best > tolerance) {
                ++open;
                break;
            }
            if (pick == -1) {
                // With a gap of zero the last point already equals the start, so a closing point
                // would only double it.
                if (best > 0) out.push_back(R(10, c.sx, c.sy));
                break;
            }
            E& n = table[static_cast<size_t>(pick)];
            n.open = false;
            if (!reversed) {
                // A gap of 0.003 drops the start of the next piece unless keepLinks is set; a gap
                // of 0.008 keeps it in both cases. The kept start becomes a point, as its old code
                // would begin a new contour.
                if (best > 0.005 || (keepLinks && best >= 0.001)) {
                    TVectorRecord link = in[n.first];
                    link.Op = op::Point;
                    out.push_back(link);
                }
                out.insert(out.end(), in.begin() + static_cast<long>(n.first) + 1, in.begin() + static_cast<long>(n.last) + 1);
                ex = n.ex, ey = n.ey;
            } else {
                // The index is compared before it is lowered, so the loop visits last down to
                // first inclusive and also ends properly when first is 0.
                for (size_t i = n.last + 1; i-- > n.first;) {
                    // Taken backwards, the near end is kept only with keepLinks and a gap of at
                    // least 0.001. The limit of 0.005 plays no part here, so without keepLinks a
                    // gap of 0.008 also drops this point.
                    if (i == n.last && !(keepLinks && best >= 0.001)) continue;
                    TVectorRecord r = in[i];
                    r.Op = op::Point;
                    out.push_back(r);
                }
                ex = n.sx, ey = n.sy;
            }
        }
    }
    return out;
}

TEST_F(ContourJoiningTest, TheGridChoosesAsAScanOverAllLaterContours) {
    // Ends on a coarse lattice: many candidates at equal distances.
    std::mt19937 random(8804);
    // Thirteen values per axis give 169 places for the 800 ends of 400 pieces, so coinciding ends
    // and ties are certain, and the order of choice is put to the test.
    std::uniform_int_distribution<int> lattice(0, 12);
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        Records in;
        for (int p = 0; p < 400; ++p) {
            const int points = 2 + p % 3;
            for (int i = 0; i < points; ++i)
                in.push_back(R(i == 0 ? 11 : 10, 0.5f * static_cast<float>(lattice(random)),
                               0.5f * static_cast<float>(lattice(random))));
        }
        const bool keepLinks = run % 2 == 1;
        // Each tolerance is run once with and once without keepLinks. On the lattice step of 0.5,
        // 0.6 reaches the direct neighbours, 1.2 also the diagonal ones and those two steps away,
        // and 0.01 only coinciding ends.
        const float tolerance = run < 2 ? 0.6f : run < 4 ? 1.2f : 0.01f;
        test::WriteRecordFile(Path("r.TMP"), in);
        int32_t open = 0, scanOpen = 0;
        JoinContourPass(Path("r.TMP"), Path("s.TMP"), keepLinks, tolerance, open, false);
        const Records expected = ScanPass(in, keepLinks, tolerance, scanOpen);
        EXPECT_EQ(open, scanOpen);
        // Comparing bytes covers the codes, the coordinates and the order of the records, so
        // another choice among equal candidates shows up even if the shapes look alike.
        EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(Path("s.TMP"))), test::RecordBytes(expected));
    }
}

// Two nested squares, each in two open pieces running clockwise.
Records NestedPieces() {
    // The outer halves meet with gaps of 0.005 and the inner ones with gaps of 0 and 0.004, so
    // each pair has to be closed before its nesting can be judged.
    return test::Joined({Piece({{0, 0}, {0, 30}, {30, 30}}), Piece({{30, 30.005f}, {30, 0}, {0.005f, 0}}),
                         Piece({{10, 10}, {10, 20}, {20, 20}}), Piece({{20, 20}, {20, 10}, {10, 10.004f}})});
}

TEST_F(ContourJoiningTest, CloseAndOrientGivesOuterContoursCounterClockwiseAndHolesClockwise) {
    for (const char* name : {"VekAR4.TMP", "VekAR3.TMP", "VekAR2.TMP", "VekAR5.TMP"}) {
        SCOPED_TRACE(name);
        test::WriteRecordFile(Path(name), NestedPieces());
        CloseAndOrientContours(Path(name));
        const std::vector<Contour> out = test::ReadContours(Path(name));
        ASSERT_EQ(out.size(), 2u);
        for (const Contour& c : out) EXPECT_TRUE(Closed(c));
        // The order of the two results is left free; the larger area identifies the outer contour.
        // The expected areas are 30 x 30 and 10 x 10, the second negative because a hole runs
        // clockwise.
        const bool outerFirst = std::fabs(test::SignedArea(out[0])) > std::fabs(test::SignedArea(out[1]));
        const Contour& outer = out[outerFirst ? 0 : 1];
        const Contour& hole = out[outerFirst ? 1 : 0];
        EXPECT_NEAR(test::SignedArea(outer), 900.0, 1.0);
        EXPECT_NEAR(test::SignedArea(hole), -100.0, 1.0);
        EXPECT_FALSE(test::PosixFileExists(Path(std::string(name) + "~")));
        EXPECT_EQ(CalcErrorCode, 0);
    }
}

TEST_F(ContourJoiningTest, AFailedStepLeavesTheFileAsItWas) {
    // Too few records: the join fails and the error is cleared.
    test::WriteRecordFile(Path("VekAR4.TMP"), Piece({{0, 0}, {1, 0}, {1, 1}}));
    // The contents are kept as bytes, so that a file rewritten with equivalent but different
    // records would also fail the comparison.
    std::vector<uint8_t> before = test::ReadFileBytes(Path("VekAR4.TMP"));
    CloseAndOrientContours(Path("VekAR4.TMP"));
    EXPECT_EQ(test::ReadFileBytes(Path("VekAR4.TMP")), before);
    EXPECT_EQ(CalcErrorCode, 0);
    // A work file it uses itself comes back when the result cannot be written.
    test::WriteRecordFile(Path("VekAR3.TMP"), NestedPieces());
    before = test::ReadFileBytes(Path("VekAR3.TMP"));
    // The fault strikes the writing of another work file after the input was accepted, so the
    // source has to survive a failure in the middle of the run.
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "VekAR5", -1);
    CloseAndOrientContours(Path("VekAR3.TMP"));
    platform::ClearFaults();
    EXPECT_EQ(test::ReadFileBytes(Path("VekAR3.TMP")), before);
    // The joined file is only replaced once the orientation is complete.
    test::WriteRecordFile(Path("j.TMP"), NestedPieces());
    before = test::ReadFileBytes(Path("j.TMP"));
    script::PushBoxAnswer(1);
    // The fault is tied to the neighbouring file with the tilde, not to j.TMP itself, so the
    // original must still be whole when that write fails. The queued answer serves the box shown
    // for the error.
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "j.TMP~", -1);
    JoinOpenContours(Path("j.TMP"), kJoinNoOpenMessage, false, 0.01f);
    platform::ClearFaults();
    EXPECT_EQ(test::ReadFileBytes(Path("j.TMP")), before);
    EXPECT_EQ(CalcErrorCode, 0);
}

}  // namespace
}  // namespace zevo
