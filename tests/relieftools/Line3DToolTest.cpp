#include "relieftools/Line3DTool.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/ProgramState.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

TVectorRecord R(uint8_t op, float x, float y, float z = 0.0f) { return TVectorRecord{op, x, y, z}; }

class Line3DToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpPickingScreen();
    }
};

TEST_F(Line3DToolTest, TheRampRunsFromStartZToEndZAlongEachLine) {
    const struct {
        const char* Name;
        float StartZ, EndZ;
        std::vector<TVectorRecord> In, Want;
    } cases[] = {
        // The stamping takes a start at Z 0: a line whose first point lies away from its start
        // begins with a 3D copy of the start at StartZ.
        {"rising",
         1,
         3,
         {R(11, 0, 0, 7), R(12, 4, 0), R(12, 4, 4)},
         {R(11, 0, 0, 7), R(12, 0, 0, 1), R(12, 4, 0, 2), R(12, 4, 4, 3)}},
        {"level",
         2,
         2,
         {R(11, 0, 0), R(12, 3, 0), R(12, 3, 5)},
         {R(11, 0, 0), R(12, 0, 0, 2), R(12, 3, 0, 2), R(12, 3, 5, 2)}},
        // A line that already begins with a 3D point on its start keeps its records.
        {"3D point on the start", 1, 1, {R(11, 2, 2), R(12, 2, 2), R(12, 6, 2)}, {R(11, 2, 2), R(12, 2, 2, 1), R(12, 6, 2, 1)}},
        // A text of two strokes, the second begun at a pen-up point (after the end marking):
        // both run at StartZ from their first point on.
        {"stroke after a pen-up point",
         1,
         1,
         {R(11, 0, 0), R(12, 0, 0), R(12, 5, 0), R(11, 0, 3), R(12, 5, 3)},
         {R(11, 0, 0), R(12, 0, 0, 1), R(12, 5, 0, 1), R(11, 0, 3), R(12, 0, 3, 1), R(12, 5, 3, 1)}},
        // A closed contour: its end lies on its start and still gets EndZ.
        {"closed",
         0,
         8,
         {R(11, 0, 0), R(12, 2, 0), R(12, 2, 2), R(12, 0, 2), R(12, 0, 0)},
         {R(11, 0, 0), R(12, 0, 0, 0), R(12, 2, 0, 2), R(12, 2, 2, 4), R(12, 0, 2, 6), R(12, 0, 0, 8)}},
        // Without an op-12 second record the start is repeated as a 3D point.
        {"copy of the start", 1, 2, {R(11, 0, 0), R(10, 5, 0)}, {R(11, 0, 0), R(12, 0, 0, 1), R(12, 5, 0, 2)}},
        // A line of zero length, a lone start and other records are dropped.
        {"dropped",
         1,
         2,
         {R(11, 3, 3), R(12, 3, 3), R(11, 9, 9), R(13, 1, 1), R(11, 0, 0), R(12, 1, 0)},
         {R(11, 0, 0), R(12, 0, 0, 1), R(12, 1, 0, 2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TVectorRecord> records = c.In;
        ApplyZRamp(records, c.StartZ, c.EndZ);
        test::ExpectRecordsNear(records, c.Want, 1e-5);
    }
}

TEST_F(Line3DToolTest, TheEndMarkingMakesPointsThreeDimensionalAndPenUpsStarts) {
    test::WriteRecordFile(Path(kActiveObjectsFile),
                          {R(11, 0, 0, 5), R(10, 1, 0), R(10, 2, 0, -10000), R(10, 3, 0), R(13, 4, 4)});
    MarkLine3DEnds();
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path(kActiveObjectsFile)),
                               {R(11, 0, 0, 5), R(12, 1, 0), R(11, 2, 0), R(12, 3, 0), R(13, 4, 4)});
}

TEST_F(Line3DToolTest, ARampedObjectReplacesItsStoredObjectWholeWhenItsRecordCountChanged) {
    ReliefObjectFileName = kParkingFile;
    // Stored: object 7 of five records, then object 8.
    test::WriteRecordFile(Path(kParkingFile), {R(11, 0, 0, 7), R(12, 1, 0), R(10, 5, 5, -10000), R(12, 5, 5), R(12, 6, 0),
                                               R(11, 9, 9, 8), R(10, 10, 9)});
    // The ramp dropped the zero-length line: two records remain.
    test::WriteRecordFile(Path(kActiveObjectsFile), {R(11, 0, 0, 7), R(12, 1, 0, 2)});
    StoreLine3DObjects();
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path(kParkingFile)),
                               {R(11, 0, 0, 7), R(12, 1, 0, 2), R(11, 9, 9, 8), R(10, 10, 9)});
    // An untagged object is appended.
    test::WriteRecordFile(Path(kActiveObjectsFile), {R(11, 1, 1), R(12, 2, 2, 1)});
    StoreLine3DObjects();
    EXPECT_EQ(test::ReadRecordFile(Path(kParkingFile)).size(), 6u);
}

}  // namespace
}  // namespace zevo
