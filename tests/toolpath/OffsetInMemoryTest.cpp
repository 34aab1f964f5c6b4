// The offset engine, its result cut and the point reduction on records in memory give what
// their file entries write, record for record, with the same errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/WorkFiles.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/PointReduction.h"

namespace zevo {
namespace {

using test::Contour;

constexpr float kDeg = static_cast<float>(M_PI / 180);

// Gives the records as the bytes a file would hold, so that comparisons are exact to the bit and
// cover every field. An empty list skips the copy, as its data pointer may be null.
template <class Record>
std::vector<uint8_t> BytesOf(const std::vector<Record>& records) {
    std::vector<uint8_t> bytes(records.size() * sizeof(Record));
    if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    return bytes;
}

// A 40 x 30 rectangle with a notch, a star with sharp corners and a rounded shape of many
// points; a small square inside the rectangle.
std::vector<Contour> Drawing() {
    Contour star;
    for (int i = 0; i < 10; ++i) {
        // The ten points are 36 degrees apart and alternate between radius 12 and 5, which gives
        // five sharp tips with concave corners between them.
        const double a = i * M_PI / 5, r = i % 2 == 0 ? 12 : 5;
        star.push_back({80 + r * std::cos(a), 20 + r * std::sin(a)});
    }
    Contour round;
    for (int i = 0; i < 90; ++i) round.push_back({140 + 10 * std::cos(i * M_PI / 45), 20 + 7 * std::sin(i * M_PI / 45)});
    return {{{0, 0}, {40, 0}, {40, 30}, {22, 30}, {20, 12}, {18, 30}, {0, 30}},
            star,
            round,
            {{5, 5}, {9, 5}, {9, 9}, {5, 9}}};
}

class OffsetInMemoryTest : public test::ProgramFolderTest {};

TEST_F(OffsetInMemoryTest, TheEngineInMemoryGivesTheRecordsOfItsWorkFiles) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> input;
        uint8_t side;
        float distance, roundAngle;
        int32_t error;
        // Tells whether the run gets as far as writing the point and index files. It is separate
        // from the error code and from the prepared contours, which can exist without it.
        bool swept;
    };
    const std::vector<TVectorRecord> drawing = test::ContourRecords(Drawing());
    std::vector<Contour> triangles;
    for (int i = 0; i < 20000; ++i) triangles.push_back({{i * 3.0, 0}, {i * 3.0 + 1, 0}, {i * 3.0, 1}});
    const Case cases[] = {
        {"outside, rounded corners", drawing, 0, 1.05f, 10 * kDeg, 0, true},
        {"inside, coarse corners", drawing, 1, 2.5f, 40 * kDeg, 0, true},
        {"only contours below the closeness: nothing to offset",
         {{11, 0, 0, 0}, {10, 0.001f, 0, 0}, {10, 0.001f, 0.001f, 0}, {10, 0, 0, 0}}, 0, 1, 10 * kDeg, 0, true},
        {"fewer than four records", {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}}, 0, 1, 10 * kDeg, 100, false},
        {"a distance of 0", drawing, 0, 0, 10 * kDeg, 13, false},
        {"more than 19,999 contours: the contours prepared before the stop", test::ContourRecords(triangles), 1, 0.5f,
         30 * kDeg, 3, false},
    };
    const char* files[] = {kOffsetPreparedFile, kOffsetPointFile, kOffsetIndexFile};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files the engine does not write keep what they held.
        for (const char* f : files) test::WriteFileBytes(Path(f), {1, 2, 3});
        test::WriteRecords(Path("in.TMP"), c.input);
        CalcErrorCode = 0;
        OffsetContours("in.TMP", c.side, c.distance, c.roundAngle, static_cast<float>(M_PI));
        EXPECT_EQ(CalcErrorCode, c.error);

        // Cleared again because the file entry may have left its own code, which would hide a
        // memory entry that fails to report one.
        CalcErrorCode = 0;
        TOffsetWork work;
        EXPECT_EQ(OffsetContourRecords(c.input, c.side, c.distance, c.roundAngle, static_cast<float>(M_PI), work),
                  c.error == 0);
        EXPECT_EQ(CalcErrorCode, c.error);
        EXPECT_EQ(work.Swept, c.swept);
        const std::vector<uint8_t> untouched = {1, 2, 3};
        // The prepared file is judged by whether the list has records, not by Swept: the run with
        // too many contours stops with error 3 after preparing some, and those are still written.
        // Where the list is empty, the file must hold the three bytes put there before the run.
        EXPECT_EQ(test::ReadFileBytes(Path(kOffsetPreparedFile)), work.Prepared.empty() ? untouched : BytesOf(work.Prepared));
        EXPECT_EQ(test::ReadFileBytes(Path(kOffsetPointFile)), c.swept ? BytesOf(work.Points) : untouched);
        EXPECT_EQ(test::ReadFileBytes(Path(kOffsetIndexFile)), c.swept ? BytesOf(work.Index) : untouched);
        if (c.error != 0) continue;

        // The cut at the radius, from the files and from memory.
        const float radius = c.distance / 1.05f;
        // Cuts from the work files that the file entry wrote for this case, so it has to come
        // before the next case overwrites them. The radius is the distance without its 5 percent
        // surplus: 1.05 gives 1.0, and 2.5 gives about 2.38.
        WriteOffsetResult("", "out.TMP", c.side, c.distance, radius, 0, 1, 0x8000, 1);
        std::vector<TVectorRecord> cut;
        OffsetResultRecords(work, c.side, c.distance, radius, cut);
        EXPECT_EQ(test::ReadFileBytes(Path("out.TMP")), BytesOf(cut));
        // A point list of one record holds just the terminator, so there is nothing to cut. In the
        // other cases the floor of 20 records keeps two empty results from passing as equal.
        if (c.swept && work.Points.size() > 1) {
            EXPECT_GT(cut.size(), 20u);
        }
    }
}

TEST_F(OffsetInMemoryTest, ThePointReductionInMemoryGivesTheRecordsOfItsFile) {
    std::vector<TVectorRecord> input = test::ContourRecords(Drawing());
    // Points before any start, a contour too short to keep, a record of another kind.
    input.insert(input.begin(), {{10, 200, 0, 0}, {10, 210, 0, 0}, {10, 210, 10, 0}, {10, 200, 10, 0}});
    // This start with a single point after it is the contour too short to keep, and it is followed
    // directly by the record with op 150, so the end of the input is covered as well.
    input.push_back({11, 300, 0, 0});
    input.push_back({10, 301, 0, 0});
    input.push_back({150, 1, 2, 3});
    struct Case {
        float tolerance, scaleMode, factor;
    };
    // The cases go through the different scale modes as well as two absolute tolerances, since
    // both entries must agree in each mode. The factor differs from 1 in the -1 case alone.
    for (const Case c : {Case{0.001f, kReduceAbsolute, 1}, Case{0.05f, kReduceAbsolute, 1}, Case{0.01f, -2, 1},
                         Case{0.01f, -1, 3}, Case{0, kReduceCopyOnly, 1}}) {
        SCOPED_TRACE(c.tolerance);
        test::WriteRecords(Path("in.TMP"), input);
        ReduceContourPoints(Path("in.TMP"), Path("out.TMP"), 0, c.tolerance, c.scaleMode, c.factor, 0);
        std::vector<TVectorRecord> out;
        ReduceContourRecords(input, out, 0, c.tolerance, c.scaleMode, c.factor);
        EXPECT_EQ(test::ReadFileBytes(Path("out.TMP")), BytesOf(out));
        // The drawing alone has 111 points, so even a strong reduction should leave more than 10
        // records, and two empty outputs cannot pass as a match.
        EXPECT_GT(out.size(), 10u);
    }
}

}  // namespace
}  // namespace zevo
