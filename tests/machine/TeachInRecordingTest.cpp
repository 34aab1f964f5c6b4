/*
 * Checks the vector records that taught points are written as. A point goes through
 * WriteTeachInPoint into a file, and the file's bytes are turned back into points and compared
 * with values worked out by hand. The fixture sets the axis letters and the zero point these
 * values depend on. A last test runs the recording on a machine type that it answers with a
 * message box.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/VectorRecords.h"
#include "machine/TeachInRecording.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

struct Point {
    int op;
    float x, y, z;
};

// Takes whole records only and ignores a shorter rest. The memcpy into a local record avoids
// reading through a pointer that may not be aligned for it.
std::vector<Point> Records(const std::vector<uint8_t>& bytes) {
    std::vector<Point> points;
    for (size_t i = 0; i + sizeof(TVectorRecord) <= bytes.size(); i += sizeof(TVectorRecord)) {
        TVectorRecord r{};
        std::memcpy(&r, bytes.data() + i, sizeof r);
        points.push_back({r.Op, r.X, r.Y, r.Z});
    }
    return points;
}

void ExpectPoints(const std::vector<Point>& actual, const std::vector<Point>& expected) {
    // Stops here on different sizes, since the loop would otherwise index past the end of
    // expected.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].op, expected[i].op);
        EXPECT_FLOAT_EQ(actual[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(actual[i].y, expected[i].y);
        EXPECT_FLOAT_EQ(actual[i].z, expected[i].z);
    }
}

class TeachInRecordingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, 100000);
        test::StartDialogTest();
        script::SetDeliverOnWait(true);
        m = std::make_unique<TMachineRecord>();
        ReadParamSection(kMachineSection, m.get(), sizeof *m);
        m->MachineType = kMachineIsel;
        m->TravelX = m->TravelY = m->TravelZ = m->TravelA = 100;
        std::memcpy(m->AxisLetters, "XYZA", 4);
        // Zero points count from 1 and are stored from 0, so 2 selects ZeroPoints[1], which is
        // (10, 20, 5).
        m->CurrentZeroPoint = 2;
        m->ZeroPoints[1].X = 10;
        m->ZeroPoints[1].Y = 20;
        m->ZeroPoints[1].Z = 5;
        m->TeachInOption = 'N';
    }
    // The records one point writes into a fresh file.
    std::vector<Point> Written(float x, float y, float z, bool withZ) {
        const std::string name = Path("POINT.TMP");
        TFileVar f;
        AssignFileChecked(f, name);
        RewriteFileChecked(f, sizeof(TVectorRecord));
        WriteTeachInPoint(f, *m, x, y, z, withZ);
        // Closed before the bytes are read back, so that the records are complete in the file.
        CloseFileChecked(f);
        return Records(test::ReadFileBytes(name));
    }
    std::unique_ptr<TMachineRecord> m;
};

TEST_F(TeachInRecordingTest, APointIsWrittenRelativeToTheZeroPoint) {
    // 15 - 10 = 5, 20 - 20 = 0 and 7 - 5 = 2. The first record has Z 0 either way; the second is
    // op 12 with the Z, or op 10 at Z 0 when no Z is wanted.
    ExpectPoints(Written(15, 20, 7, true), {{11, 5, 0, 0}, {12, 5, 0, 2}});
    ExpectPoints(Written(15, 20, 7, false), {{11, 5, 0, 0}, {10, 5, 0, 0}});
    // A reversed X (letter 'x') is written mirrored; so is a reversed Z.
    m->AxisLetters[0] = 'x';
    m->AxisLetters[2] = 'z';
    // The sign changes after the zero point is taken off: -(15 - 10) = -5 and -(7 - 5) = -2.
    ExpectPoints(Written(15, 20, 7, true), {{11, -5, 0, 0}, {12, -5, 0, -2}});
}

TEST_F(TeachInRecordingTest, MachinesThatCannotFollowOnlyWarn) {
    m->MachineType = kMachineVhf;
    script::PushBoxAnswer(1);
    RecordTeachInPoints(*m, nullptr);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, "Error MaschTyp!");
}

}  // namespace
}  // namespace zevo
