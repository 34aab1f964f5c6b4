// Moving the start of a closed contour to its topmost point.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

#include "core/VectorRecords.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/ContourStart.h"

namespace zevo {
namespace {

// Runs RotateContourStart on small closed contours written to a record file and reads the result
// back from the same file. The contours are given as op, X and Y; Records adds one constant Z, so
// the comparison also shows that Z travels with each point. A second test covers the contour that
// needs no change, where the file itself has to stay as it is.
struct P {
    uint8_t op;
    float x, y;
};

std::vector<TVectorRecord> Records(const std::vector<P>& points) {
    std::vector<TVectorRecord> r;
    for (const P& p : points) r.push_back({p.op, p.x, p.y, 1.5f});
    return r;
}

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class ContourStartTest : public test::ProgramFolderTest {};

TEST_F(ContourStartTest, StartMovesToTheTopmostPoint) {
    struct Case {
        const char* name;
        std::vector<P> in, out;
    };
    // In the square, (10, 10) and (0, 10) are equally high and the larger X wins. The old closing
    // point (0, 0) merges with the old start and the new start is repeated at the end, so the
    // count stays 5. In the second case (5, 3) occurs twice; starting at the later one would put
    // (0, 0) next instead of (2, 3).
    const Case cases[] = {
        {"square: the top right corner",
         {{11, 0, 0}, {10, 10, 0}, {10, 10, 10}, {10, 0, 10}, {10, 0, 0}},
         {{11, 10, 10}, {10, 0, 10}, {10, 0, 0}, {10, 10, 0}, {10, 10, 10}}},
        {"equal heights: the larger X; the first of equal points",
         {{11, 0, 0}, {10, 4, 0}, {10, 5, 3}, {10, 2, 3}, {10, 5, 3}, {10, 0, 0}},
         {{11, 5, 3}, {10, 2, 3}, {10, 5, 3}, {10, 0, 0}, {10, 4, 0}, {10, 5, 3}}},
    };
    for (const Case& c : cases) {
        test::WriteRecordFile(Path("C.TMP"), Records(c.in));
        RotateContourStart(Path("C.TMP"));
        const std::vector<TVectorRecord> r = test::ReadRecordFile(Path("C.TMP"));
        ASSERT_EQ(r.size(), c.out.size()) << c.name;
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(+r[i].Op, c.out[i].op) << c.name << " " << i;
            EXPECT_EQ(+r[i].X, c.out[i].x) << c.name << " " << i;
            EXPECT_EQ(+r[i].Y, c.out[i].y) << c.name << " " << i;
            EXPECT_EQ(+r[i].Z, 1.5f) << c.name << " " << i;
        }
        EXPECT_FALSE(test::PosixFileExists(Path("C.BAK"))) << c.name;
    }
}

TEST_F(ContourStartTest, ContourAlreadyStartingAtTheTopIsNotRewritten) {
    test::WriteRecordFile(Path("C.TMP"), Records({{11, 5, 10}, {10, 0, 0}, {10, 10, 0}, {10, 5, 10}}));
    const ino_t before = InodeOf(Path("C.TMP"));
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("C.TMP"));
    RotateContourStart(Path("C.TMP"));
    // The same inode shows that no new file was put in its place.
    EXPECT_EQ(InodeOf(Path("C.TMP")), before);
    EXPECT_EQ(test::ReadFileBytes(Path("C.TMP")), bytes);
    EXPECT_FALSE(test::PosixFileExists(Path("C.BAK")));
}

}  // namespace
}  // namespace zevo
