// Drawings written as ZEI parts: heights through relative 3D records, parts and their
// opening moves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/VectorRecords.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "text/ZeiExport.h"
#include "text/ZeiFont.h"

namespace zevo {
namespace {

// The loaded image and the message language outlive a test, so TearDown puts both back before the
// program folder is taken down.
class ZeiExportTest : public test::ProgramFolderTest {
protected:
    void TearDown() override {
        test::UseMessagesOf("DE");
        FreeZeiFont();
        test::ProgramFolderTest::TearDown();
    }
    // The records of character 33 of a written part: (op, position).
    std::vector<std::pair<uint8_t, int32_t>> Records() {
        std::vector<std::pair<uint8_t, int32_t>> r;
        // Character records start at byte 627 of the image, and the entry of character 34 ends
        // character 33. Each record begins with its length and has its op in the second byte,
        // hence p + 1, while p itself is kept for reading the values.
        for (int32_t p = 627 + ZeiOffset(33); p < 627 + ZeiOffset(34); p += ZeiRecordLength(p)) r.push_back({ZeiByte(p + 1), p});
        return r;
    }
};

TEST_F(ZeiExportTest, HeightsSurviveTheRelativeRecords) {
    // The contour starts at (1, 1, 0), which is where the sums below begin.
    std::vector<TVectorRecord> v = {{op::ContourStart, 1, 1, 0}};
    double z = 0;
    for (int i = 1; i <= 400; ++i) {
        // The sine makes the height rise and fall, so steps of both signs are written; the first
        // heights lie below zero.
        z = -0.5 + 0.3 * std::sin(i * 0.37) + 0.0031 * i;
        v.push_back({op::Point3D, static_cast<float>(1 + 0.0137 * i), static_cast<float>(1 + 0.0071 * i), static_cast<float>(z)});
    }
    test::WriteRecords(Path("D.TMP"), v);
    int16_t part = 0;
    uint8_t aborted = 9;
    WriteVectorFileAsZei("D.TMP", "D3", part, aborted, 0);
    // The part number comes back as 1, and the file name is the prefix plus two digits: D3 and 01.
    EXPECT_EQ(part, 1);
    EXPECT_EQ(aborted, 0);
    EXPECT_EQ(ZeiBufferAllocated, 0);
    LoadZeiFont("D301.ZEI");
    double x = 1, y = 1, sz = 0;
    int steps = 0;
    for (auto [opCode, p] : Records()) {
        if (opCode != 101) continue;
        ++steps;
        // In a 3D record the hundredths of y stand before its whole number, at p + 5 and p + 6,
        // unlike those of x and z.
        x += ZeiValue(ZeiWord(p + 2), ZeiByte(p + 4), true);
        y += ZeiValue(ZeiWord(p + 6), ZeiByte(p + 5), true);
        sz += ZeiValue(ZeiWord(p + 8), ZeiByte(p + 10), true);
    }
    EXPECT_EQ(steps, 400);
    // Each step is rounded to hundredths, so 400 steps off by up to 0.005 could drift by 2 mm. The
    // sum stays within 0.005 only if each step is taken from the position already stored, not from
    // the previous exact point.
    EXPECT_NEAR(sz, z, 0.005);
    EXPECT_NEAR(x, 1 + 0.0137 * 400, 0.005);
    EXPECT_NEAR(y, 1 + 0.0071 * 400, 0.005);
    for (int c = 0; c < 100; ++c) EXPECT_EQ(ZeiCharHasStrokes(c), c == 33);
}

// The numbers of pen changes are rounded to whole numbers, halves to even; the steps of
// 3D lines to hundredths, halves to even as well.
TEST_F(ZeiExportTest, NumbersAndStepsAreRoundedHalvesToEven) {
    // The values 2.5, 3.5, 1.125 and 1.25 are exact in binary, so the halves tested here are true
    // halves and not nearly so.
    test::WriteRecords(Path("N.TMP"), {{op::ContourStart, 1, 1, 0}, {129, 2.5f, 0, 0}, {129, 3.5f, 0, 0},
                                       {129, 7.49f, 0, 0}, {op::Point3D, 1.125f, 1, 0}, {op::Point3D, 1.25f, 1, 0}});
    int16_t part = 0;
    uint8_t aborted = 0;
    WriteVectorFileAsZei("N.TMP", "NU", part, aborted, 0);
    LoadZeiFont("NU01.ZEI");
    std::vector<int> numbers;
    std::vector<double> steps;
    for (auto [opCode, p] : Records()) {
        if (opCode == 24) numbers.push_back(ZeiByte(p + 2));
        if (opCode == 101) steps.push_back(ZeiValue(ZeiWord(p + 2), ZeiByte(p + 4), true));
    }
    EXPECT_EQ(numbers, (std::vector<int>{2, 4, 7}));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_DOUBLE_EQ(steps[0], 0.12) << "0.125 is a half: to the even 12 hundredths";
    EXPECT_DOUBLE_EQ(steps[1], 0.13) << "the rest of 1.25 from the 1.12 stored";
}

TEST_F(ZeiExportTest, LargeDrawingsAreCutIntoPartsThatOpenWhereTheLastStopped) {
    std::vector<TVectorRecord> v = {{op::ContourStart, 0, 0, 0}};
    // Neighbouring points differ, so the position where the cut falls can be told from the ones
    // around it.
    for (int i = 1; i <= 4700; ++i) v.push_back({op::Point, static_cast<float>(i % 100), static_cast<float>(i / 100), 0});
    test::WriteRecords(Path("BIG.TMP"), v);
    int16_t part = 0;
    uint8_t aborted = 0;
    WriteVectorFileAsZei("BIG.TMP", "BG", part, aborted, 0);
    EXPECT_EQ(part, 2);
    EXPECT_EQ(aborted, 0);
    LoadZeiFont("BG01.ZEI");
    const auto first = Records();
    ASSERT_FALSE(first.empty());
    const int32_t lastAt = first.back().second;
    const double lastX = ZeiValue(ZeiWord(lastAt + 2), ZeiByte(lastAt + 4), true);
    const double lastY = ZeiValue(ZeiWord(lastAt + 6), ZeiByte(lastAt + 8), true);
    // Entry 100 marks the end of the records. At 10 bytes a point the drawing needs about 47000
    // bytes, and the first part is filled beyond 45000 before the cut.
    EXPECT_GT(ZeiOffset(100), 45000);
    LoadZeiFont("BG02.ZEI");
    const auto second = Records();
    ASSERT_FALSE(second.empty());
    const int32_t p = second.front().second;
    // The second part opens with a contour start, marked 'A', at the exact position of the last
    // record in the first part.
    EXPECT_EQ(ZeiByte(p + 1), 2);
    EXPECT_EQ(ZeiByte(p + 5), 'A');
    EXPECT_DOUBLE_EQ(ZeiValue(ZeiWord(p + 2), ZeiByte(p + 4), true), lastX);
    EXPECT_DOUBLE_EQ(ZeiValue(ZeiWord(p + 6), ZeiByte(p + 8), true), lastY);
    // One start and 4700 points make 4701 records; the extra one is the opening move added to the
    // second part.
    EXPECT_EQ(first.size() + second.size(), 4701u + 1);
    EXPECT_FALSE(test::PosixFileExists(Path("BG03.ZEI")));
}

TEST_F(ZeiExportTest, AnEmptyDrawingWritesNoFileAndAHundredthPartIsRefused) {
    test::WriteRecords(Path("E.TMP"), {});
    int16_t part = 0;
    uint8_t aborted = 0;
    WriteVectorFileAsZei("E.TMP", "EM", part, aborted, 0);
    // The part number reaches 1 even though nothing is written, so it does not prove that a file
    // exists.
    EXPECT_EQ(part, 1);
    EXPECT_FALSE(test::PosixFileExists(Path("EM01.ZEI")));

    // A missing file still yields a cleared image, so the refusal below comes from the part number
    // and not from the lack of an image.
    LoadZeiFont("NONE.ZEI");
    WriteZeiPart("HU", 100, aborted);
    EXPECT_EQ(aborted, 1);
    EXPECT_FALSE(test::PosixFileExists(Path("HU100.ZEI")));
}

// A target without room asks the two messages whole, in either language, until "no".
TEST_F(ZeiExportTest, ATargetWithoutRoomAsksBothMessagesWhole) {
    // The German literal is split after \xE4 because the following "c" would otherwise be read as
    // another hex digit.
    const struct {
        const char* language;
        const char* question;  // Windows code page
    } cases[] = {
        {"DE", "Zu wenig Platz auf dem Datentr\xE4ger!\r\nN\xE4" "chste Diskette einlegen!"},
        {"EN", "Not enough space on the disk!\r\nInsert the next disk!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        // The reset clears the boxes of the previous language, so each pass can expect exactly
        // one.
        platform::script::Reset();
        platform::script::SetScripted(true);
        platform::script::PushBoxAnswer(platform::IDNO);
        // No disk has this much room, so the question is certain to come; the scripted "no" ends
        // the asking and gives false.
        EXPECT_FALSE(CheckZeiDiskSpace(Path("BG01.ZEI"), std::numeric_limits<int64_t>::max()));
        ASSERT_EQ(platform::script::BoxesShown().size(), 1u);
        EXPECT_EQ(platform::script::BoxesShown()[0].text, c.question);
    }
}

}  // namespace
}  // namespace zevo
