/*
 * Checks helpers that the relief tools share: progress percentages, moving contours between the
 * active file and others, picking a distance, the profile preview and small text functions. The
 * file tests write records, call a helper and compare what is left in the files. Picks take their
 * clicks from a script queued before the call. In the records operation 11 starts a contour and 10
 * goes on with it, while Z holds a level on a start or a special value that marks a pen-up point
 * or a separator.
 */
#include "reliefmodel/ReliefToolServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "drawing/ScriptedView.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefView.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/ReliefModelHooks.h"
#include "support/VectorFiles.h"
#include "ui/Questions.h"

namespace zevo {
namespace {

using test::ScriptClick;
using test::ScriptMove;
namespace script = platform::script;

TVectorRecord R(uint8_t op, float x, float y, float z = 0.0f) { return TVectorRecord{op, x, y, z}; }

class ReliefToolServicesTest : public test::ScriptedViewTest {};

TEST_F(ReliefToolServicesTest, PercentsFollowTheRangeAndStopAt100) {
    struct Case {
        float startValue, endValue, value;
        int32_t percent;
    };
    // The percentage is (value - start) * factor, with 100 / (end - start) as the factor: from 10
    // to 0 the factor is -10, and the value 5 gives -5 * -10 = 50. With the factor fixed at 100, 7
    // gives 200, cut to 100, while 4 gives -100 and stays.
    const Case cases[] = {
        {0.0f, 200.0f, 50.0f, 25},
        {10.0f, 0.0f, 5.0f, 50},           // a falling range
        {5.0f, 5.0005f, 5.5f, 50},         // a span under 0.001 counts as factor 100
        {5.0f, 5.0005f, 7.0f, 100},        // at most 100
        {5.0f, 5.0005f, 4.0f, -100},       // no lower limit
        {0.0f, 3.0f, 1.0f, 33},
    };
    for (const Case& c : cases) {
        float start = 0.0f, factor = 0.0f;
        ProgressPercentInit(start, factor, c.startValue, c.endValue);
        EXPECT_EQ(PercentOf(c.value, start, factor), c.percent) << c.startValue << " " << c.endValue << " " << c.value;
        float start2 = 0.0f, factor2 = 0.0f;
        // Both init functions give the same start and factor, so PercentOf can work with either
        // pair.
        ReliefPercentInit(start2, factor2, c.startValue, c.endValue);
        EXPECT_EQ(start2, start);
        EXPECT_EQ(factor2, factor);
    }
}

TEST_F(ReliefToolServicesTest, ASecondGroupAppendedAndSplitOffAgainComesBackAsContourStarts) {
    const std::string active = Path(kActiveObjectsFile), guide = Path(kScratchFile), back = Path("VekAR3.TMP");
    // Both groups have two contours of two records. The Z of 4 on the guide's first start is there
    // to show that the round trip does not keep it.
    const std::vector<TVectorRecord> main = {R(11, 0, 0, 7), R(10, 5, 0), R(11, 9, 9), R(10, 9, 1)};
    test::WriteRecordFile(active, main);
    test::WriteRecordFile(guide, {R(11, 1, 1, 4), R(10, 2, 2), R(11, 3, 3), R(10, 4, 4)});
    AppendFileToActive(WorkFilePath(kActiveObjectsFile), WorkFilePath(kScratchFile));
    const std::vector<TVectorRecord> joined = test::ReadRecordFile(active);
    ASSERT_EQ(joined.size(), 8u);
    // Record 4 is the first start of the guide, turned into the separator: operation 10, with the
    // separator value in place of its Z of 4.
    EXPECT_EQ(int{joined[4].Op}, 10);
    EXPECT_EQ(float{joined[4].Z}, kSecondGroupSeparatorZ);
    // every contour start after the first is a pen-up point now
    EXPECT_EQ(test::CountContourStarts(joined), 1u);

    // Cuts at the separator and turns the guide's pen-up points back into starts, with Z 0. The
    // first group gets no such treatment, so its second contour at 9, 9 stays joined to the first.
    SplitActiveAtLevel(WorkFilePath(kActiveObjectsFile), WorkFilePath("VekAR3.TMP"));
    const std::vector<TVectorRecord> kept = test::ReadRecordFile(active);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(int{kept[0].Op}, 11);
    EXPECT_EQ(int{kept[2].Op}, 10);  // made a pen-up point by the append
    EXPECT_EQ(float{kept[2].Z}, -10000.0f);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(back), {R(11, 1, 1), R(10, 2, 2), R(11, 3, 3), R(10, 4, 4)});
}

TEST_F(ReliefToolServicesTest, SplittingAFileWithoutSeparatorKeepsItAndCreatesAnEmptyTarget) {
    const std::string active = Path(kActiveObjectsFile), target = Path("VekAR3.TMP");
    // -10000 is a pen-up, not the separator
    const std::vector<TVectorRecord> records = {R(11, 0, 0, 3), R(10, 1, 1, -10000), R(10, 2, 2)};
    test::WriteRecordFile(active, records);
    SplitActiveAtLevel(WorkFilePath(kActiveObjectsFile), WorkFilePath("VekAR3.TMP"));
    test::ExpectRecordsFloatEq(test::ReadRecordFile(active), records);
    EXPECT_TRUE(test::PosixFileExists(target));
    EXPECT_TRUE(test::ReadRecordFile(target).empty());
}

TEST_F(ReliefToolServicesTest, ActiveObjectsGoToTheirLevelInTheStoreOrToItsEnd) {
    const std::string store = Path(kParkingFile), active = Path(kActiveObjectsFile);
    // The object of level 2 has three records and the picked one two. Written over it, the picked
    // object replaces the points 5, 5 and 6, 5, and the point 7, 5 is left behind it.
    const std::vector<TVectorRecord> stored = {R(11, 0, 0, 1), R(10, 1, 0), R(11, 5, 5, 2), R(10, 6, 5), R(10, 7, 5)};
    const std::vector<TVectorRecord> picked = {R(11, 8, 8, 2), R(10, 9, 8)};
    struct Case {
        const char* what;
        float level;
        std::vector<TVectorRecord> result;
    };
    const Case cases[] = {
        {"a level no object has: at the end", 9.0f,
         {R(11, 0, 0, 1), R(10, 1, 0), R(11, 5, 5, 2), R(10, 6, 5), R(10, 7, 5), R(11, 8, 8, 2), R(10, 9, 8)}},
        {"level 0: at the end", 0.0f,
         {R(11, 0, 0, 1), R(10, 1, 0), R(11, 5, 5, 2), R(10, 6, 5), R(10, 7, 5), R(11, 8, 8, 2), R(10, 9, 8)}},
        {"over the object of level 2, its later records stay", 2.0f,
         {R(11, 0, 0, 1), R(10, 1, 0), R(11, 8, 8, 2), R(10, 9, 8), R(10, 7, 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are written anew for each case, because the call changes the store.
        test::WriteRecordFile(store, stored);
        test::WriteRecordFile(active, picked);
        // The level passed in decides the place, not the Z of the picked object: with 9 or 0 it
        // goes to the end although its own start has level 2. The store that changes is the
        // parking file.
        AppendActiveToClipboard(c.level);
        test::ExpectRecordsFloatEq(test::ReadRecordFile(store), c.result);
    }
}

TEST_F(ReliefToolServicesTest, TheDistanceOfTwoPointsIsGivenOnlyByTheLeftButton) {
    // The points differ by 3 and 4, so the distance is sqrt(9 + 16) = 5.
    ScriptClick(10, 20);
    ScriptMove(13, 24);
    ScriptClick(13, 24);
    EXPECT_FLOAT_EQ(PickTwoPointDistance(), 5.0f);

    // These points are 30 apart, but the right button at the second one gives up the pick, and the
    // result is 0.
    ScriptClick(10, 20);
    ScriptMove(40, 20);
    ScriptClick(40, 20, script::Button::Right);
    EXPECT_EQ(PickTwoPointDistance(), 0.0f);
}

TEST_F(ReliefToolServicesTest, TheProfilePreviewMirrorsAnExistingProfileOnly) {
    RegisterReliefModelHooks();
    ASSERT_TRUE(DrawProfilePreviewHook.IsFilled());
    EXPECT_TRUE(DrawReliefCellSpan == DrawReliefCellSpanLine);
    EXPECT_TRUE(EnterValueOrPickZHook == EnterValueOrPickZ);
    TPopupPanel panel;
    PlaceProfilePreviewBox2(panel);
    EXPECT_EQ(panel.X1, ScreenWidth - 208);
    EXPECT_EQ(panel.Y1, GraphicArea.Y1 + 31);
    EXPECT_EQ(panel.Y2, panel.Y1 + 127);
    const std::string mirror = Path("SPVERL.TMP");
    // The missing profile has to come first, while there is no mirror file yet. After the real
    // profile a file would be there in either case.
    DrawProfilePreviewHook(WorkFilePath("missing.LG1"), PanelRect(panel));
    EXPECT_FALSE(test::PosixFileExists(mirror));
    const std::vector<TVectorRecord> profile = {R(11, 0, 0), R(10, 5, -2), R(10, 10, 0)};
    test::WriteRecordFile(Path("bow.LG1"), profile);
    DrawProfilePreviewHook(WorkFilePath("bow.LG1"), PanelRect(panel));
    ClosePanel(panel);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(mirror), profile);
}

TEST(ReliefToolTextsTest, YesNoWordsBlanksAndCapitals) {
    // The text starts out filled, because a value other than 0 and 1 has to clear it.
    std::string text = "x";
    GetYesNoText(2, text);
    EXPECT_EQ(text, "");
    GetYesNoText(1, text);
    // The expected word is taken from YesNoText without its leading blanks, so the test holds
    // whatever the wording is.
    EXPECT_EQ(text, YesNoText('J').substr(YesNoText('J').find_first_not_of(' ')));
    EXPECT_NE(text.front(), ' ');
    GetYesNoText(0, text);
    EXPECT_EQ(text, YesNoText('N').substr(YesNoText('N').find_first_not_of(' ')));

    struct Case {
        std::string in;
        size_t maxLength;
        std::string out;
    };
    // The leading blanks go first and the length is cut after that: "   abc def" becomes "abc
    // def", and five characters of it are "abc d". Cutting first would leave just "ab". A trailing
    // blank within the length stays.
    const Case trims[] = {{"   abc def", 5, "abc d"}, {"    ", 3, ""}, {"ab ", 9, "ab "}, {"", 2, ""}};
    for (const Case& c : trims) {
        std::string t = c.in;
        TrimLeadingBlanks(t, c.maxLength);
        EXPECT_EQ(t, c.out) << c.in;
    }
    std::string word = "gr\xE4" "n-Zone 7z";
    UpperCaseShort(word);
    // The byte E4 stays as it is, and so do the digits: the change covers the plain ASCII letters.
    EXPECT_EQ(word, "GR\xE4" "N-ZONE 7Z");
}

}  // namespace
}  // namespace zevo
