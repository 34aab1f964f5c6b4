/*
 * Checks the removal of contours that occur more than once in a record file. The fixture writes
 * the records to Bahn.TMP, runs the removal, checks the count it returns and reads the file back
 * for a comparison byte by byte. Small hand-made files cover what counts as the same path, what is
 * left alone and what a failed write leaves behind. Random files are then compared with a plain
 * search over all pairs, which also supplies the expected count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/DoublePaths.h"
#include "core/ProgramState.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Joined;
using test::ReadRecordFile;
using test::RecordBytes;
using test::SquareContour;
using test::WriteRecordFile;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// The removal as its description reads, every later path compared with every earlier
// one: the oracle the grouped search must agree with.
std::vector<TVectorRecord> RemoveDoublesSlowly(const std::vector<TVectorRecord>& records, int& removed) {
    // Both indices are inclusive. The bounds are least X, least Y, greatest X and greatest Y, in
    // that order.
    struct Path {
        size_t first, last;
        float bounds[4];
        bool duplicate = false;
    };
    std::vector<Path> paths;
    size_t first = 0;
    bool points = false;
    auto close = [&](size_t last) {
        Path p{first, last, {1e30f, 1e30f, -1e30f, -1e30f}};
        for (size_t k = first; k <= last; ++k) {
            const TVectorRecord& r = records[k];
            // Records with other ops do not widen the bounds, but they stay in the range and still
            // count in its length and in the comparison of X and Y.
            if (r.Op != op::Point && r.Op != op::Point3D && !(k == first && r.Op == op::ContourStart)) continue;
            const float x = r.X, y = r.Y;
            p.bounds[0] = std::min(p.bounds[0], x);
            p.bounds[1] = std::min(p.bounds[1], y);
            p.bounds[2] = std::max(p.bounds[2], x);
            p.bounds[3] = std::max(p.bounds[3], y);
        }
        // Rounded to hundredths, 10.002 and 10 give the same bound; such paths are told apart only
        // by the exact comparison of their points.
        for (float& b : p.bounds) b = static_cast<float>(std::nearbyint(double(b) * 100) / 100);
        paths.push_back(p);
    };
    for (size_t k = 0; k < records.size(); ++k) {
        if (records[k].Op == op::ContourStart) {
            if (points) close(k - 1);
            // A range without points is abandoned here, not closed. With an op 128 record, a stray
            // start and then a square, first moves from 0 to 1 to 2, and both leading records are
            // lost. Points before any start keep first at 0 and so form a path.
            first = k;
            points = false;
        } else if (records[k].Op == op::Point || records[k].Op == op::Point3D) {
            points = true;
        }
    }
    // The last range has no following start to close it, so it is closed here, with or without
    // points; an empty input closes nothing.
    if (first < records.size()) close(records.size() - 1);
    removed = 0;
    // With fewer than two paths the input comes back whole, including records outside any path.
    if (paths.size() < 2) return records;
    for (size_t i = 0; i < paths.size(); ++i) {
        // A path already marked was matched by an earlier one, which also finds all its further
        // copies. Skipping it keeps a third copy from being counted twice.
        if (paths[i].duplicate) continue;
        for (size_t j = i + 1; j < paths.size(); ++j) {
            const Path &a = paths[i], &b = paths[j];
            if (!std::equal(a.bounds, a.bounds + 4, b.bounds)) continue;
            if (a.last - a.first != b.last - b.first) continue;
            bool same = true;
            // Op and Z are left out on purpose: paths that differ only there are the same.
            for (size_t k = 0; same && k <= a.last - a.first; ++k)
                same = records[a.first + k].X == records[b.first + k].X && records[a.first + k].Y == records[b.first + k].Y;
            if (same) {
                paths[j].duplicate = true;
                ++removed;
            }
        }
    }
    std::vector<TVectorRecord> out;
    for (const Path& p : paths)
        if (!p.duplicate) out.insert(out.end(), records.begin() + long(p.first), records.begin() + long(p.last) + 1);
    return out;
}

class DoublePathsTest : public test::ProgramFolderTest {
protected:
    // Runs the removal on the records; gives the file afterwards.
    std::vector<TVectorRecord> Remove(const std::vector<TVectorRecord>& records, int32_t expectedRemoved) {
        WriteRecordFile(Path("Bahn.TMP"), records);
        // The message with the number of corrections appears only when something was removed, so
        // only then is an answer queued.
        if (expectedRemoved > 0) script::PushBoxAnswer(platform::IDOK);
        EXPECT_EQ(RemoveDoublePaths(WorkFolder + "Bahn.TMP"), expectedRemoved);
        EXPECT_FALSE(test::PosixFileExists(Path("VekAR1.BAK")));
        return ReadRecordFile(Path("Bahn.TMP"));
    }
};

TEST_F(DoublePathsTest, OfAContourWrittenTwiceTheFirstCopyStays) {
    const auto a = SquareContour(0, 0, 10);
    const auto b = SquareContour(20, 0, 10);
    EXPECT_EQ(RecordBytes(Remove(Joined({a, b, a}), 1)), RecordBytes(Joined({a, b})));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    // The number is set right in 8 places, and the word with its blank takes 12 more: 20
    // characters.
    EXPECT_EQ(script::BoxesShown()[0].text.substr(0, 20), "       1 Korrekturen");
}

TEST_F(DoublePathsTest, WhatCountsAsTheSamePath) {
    const auto square = SquareContour(0, 0, 10);
    // Points are compared in file order, so the same corners run the other way round are a
    // different path.
    std::vector<TVectorRecord> clockwise = {R(11, 0, 0), R(10, 0, 10), R(10, 10, 10), R(10, 10, 0), R(10, 0, 0)};
    auto moved = square;
    moved[2].X += 0.002f;  // within the rounded bounds, but not the same point
    auto otherOpsAndZ = square;
    for (auto& r : otherOpsAndZ) {
        if (r.Op == op::Point) r.Op = op::Point3D;
        r.Z = -2;
    }
    struct Case {
        const char* name;
        std::vector<TVectorRecord> second;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"counter-clockwise and clockwise", clockwise, false},
        {"one point 0.002 away", moved, false},
        {"only ops and Z differ", otherOpsAndZ, true},
        {"one record more", Joined({square, {R(10, 0, 0)}}), false},
    };
    for (const Case& c : cases) {
        script::Reset();
        script::SetScripted(true);
        const auto out = Remove(Joined({square, c.second}), c.removed ? 1 : 0);
        // The copy that stays is the first, with its own ops and Z.
        EXPECT_EQ(RecordBytes(out), RecordBytes(c.removed ? square : Joined({square, c.second}))) << c.name;
    }
}

TEST_F(DoublePathsTest, FilesLeftAsTheyWere) {
    const auto square = SquareContour(0, 0, 10);
    EXPECT_EQ(RecordBytes(Remove(square, 0)), RecordBytes(square));
    EXPECT_TRUE(Remove({}, 0).empty());
    // More paths than the table holds: the file stays, doubles and all.
    std::vector<TVectorRecord> many;
    // Counting up to and including the limit gives one path too many. All are alike, so a search
    // would certainly have removed some.
    for (int i = 0; i <= kMostDoublePaths; ++i) {
        many.push_back(R(11, 0, 0));
        many.push_back(R(10, 1, 1));
    }
    EXPECT_EQ(RecordBytes(Remove(many, 0)), RecordBytes(many));
}

TEST_F(DoublePathsTest, RecordsOutsideEveryPathAreDroppedAndLeadingPointsFormAPath) {
    const auto square = SquareContour(0, 0, 10);
    EXPECT_EQ(RecordBytes(Remove(Joined({{R(128, 3, 0), R(11, 50, 50)}, square, square}), 1)), RecordBytes(square));
    script::Reset();
    script::SetScripted(true);
    const std::vector<TVectorRecord> lead = {R(10, 1, 1), R(10, 2, 2)};
    // The closing points have no start of their own and join the square's path, so they do not
    // match the leading ones.
    EXPECT_EQ(RecordBytes(Remove(Joined({lead, square, lead}), 0)), RecordBytes(Joined({lead, square, lead})));
}

TEST_F(DoublePathsTest, AFailedWritePutsTheFileBackAsItWas) {
    const auto a = SquareContour(0, 0, 10);
    WriteRecordFile(Path("Bahn.TMP"), Joined({a, a}));
    const auto before = test::ReadFileBytes(Path("Bahn.TMP"));
    // Set after the file is written and its bytes are kept, so that the fault meets the removal's
    // own write.
    platform::InjectFault(platform::FileOp::Write, 1, 28, "Bahn.TMP");
    EXPECT_EQ(RemoveDoublePaths(WorkFolder + "Bahn.TMP"), -1);
    platform::ClearFaults();
    EXPECT_EQ(CalcErrorCode, kErrBlock);
    EXPECT_EQ(test::ReadFileBytes(Path("Bahn.TMP")), before);
    EXPECT_FALSE(test::PosixFileExists(Path("VekAR1.BAK")));
    EXPECT_TRUE(script::BoxesShown().empty());
}

// Random drawings made of a few contours used many times, in copies that differ in ops,
// Z, one coordinate, direction, extra records or stray starts: the result equals that of
// comparing every pair.
TEST_F(DoublePathsTest, TheGroupedSearchFindsWhatComparingEveryPairFinds) {
    std::mt19937 random(20240605);
    std::uniform_int_distribution<int> coordinate(0, 400);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::vector<TVectorRecord>> shapes;
        for (int s = 0; s < 6; ++s) {
            // The coordinates run from 0 to 10 in steps of 0.025.
            std::vector<TVectorRecord> shape = {R(11, coordinate(random) / 40.0f, coordinate(random) / 40.0f)};
            const int n = 2 + s % 4;
            for (int k = 0; k < n; ++k) shape.push_back(R(10, coordinate(random) / 40.0f, coordinate(random) / 40.0f));
            shapes.push_back(shape);
        }
        std::vector<TVectorRecord> file;
        for (int p = 0; p < 120; ++p) {
            std::vector<TVectorRecord> copy = shapes[random() % shapes.size()];
            // Cases 0 and 1 still match the plain shape. Cases 2 to 4 change a point, the order or
            // the length, so they match only copies changed alike. The start added by case 5 has
            // no points and drops out. 6 and 7 leave the copy as it is.
            switch (random() % 8) {
                case 0: copy[1].Z = -1; break;
                case 1: copy.back().Op = op::Point3D; break;
                case 2: copy.back().X += 0.002f; break;
                case 3: std::reverse(copy.begin() + 1, copy.end()); break;
                case 4: copy.insert(copy.begin() + 1, R(128, 2, 0)); break;
                case 5: copy.insert(copy.begin(), R(11, 77, 77)); break;
                default: break;
            }
            file.insert(file.end(), copy.begin(), copy.end());
        }
        int removed = 0;
        const auto expected = RemoveDoublesSlowly(file, removed);
        ASSERT_GT(removed, 0);
        script::Reset();
        script::SetScripted(true);
        EXPECT_EQ(RecordBytes(Remove(file, removed)), RecordBytes(expected)) << "round " << round;
    }
}

}  // namespace
}  // namespace zevo
