// The steps around the sign-set dialogs: the width fitting of the sign texts in its three
// modes (over all lines and per sign), the range question and its numbered list, and the
// plate-limits and settings forms driven by the scripted user.
#include "signs/SignSetTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/TextSections.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "signs/SignSetStore.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/SignSetDialogFixture.h"
#include "support/SignTextFiles.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Key;
using test::Then;
using test::Type;
using test::Typed;
using test::UserStage;

// The tests share one pattern: store a sign text and the layout section, run the step, then read
// the files and sections back. What a step is told goes through that stored section, not through
// arguments, so the section has to be written before the step is called.
class SignSetTextsTest : public test::SignSetDialogTest {
protected:
    // Section 68 with a usable width of w (no side margins) and the fit settings.
    static void StoreFit(float w, uint16_t mode, uint16_t perSign, int32_t rows = 1, int32_t signs = 1) {
        // Starting from the stored section keeps the fields not set here at their values, as the
        // whole structure is written back below.
        TSignSetParams p = Stored();
        p.PlateWidth = w;
        p.MarginLeft = p.MarginRight = 0;
        p.FitMode = mode;
        p.FitPerSign = perSign;
        p.RowCount = rows;
        p.SignCount = signs;
        WriteParamSection(kSignLayoutSection, &p, sizeof p);
    }
    // The natural length of a line (kind 'V', factor 1).
    static float Natural(TTextLine line) {
        // The line comes in by value: the layout writes its result into Width, so the caller's
        // line keeps its own width, kind and factor.
        TTextLineFrame frame{};
        ClearTextLineFrame(frame);
        line.Kind = 'V';
        line.WidthFactor = 1.0f;
        LayoutTextLine(SignParams, line, frame, platform::R2_COPYPEN, 3, false);
        return line.Width;
    }
    // Tests that compare lengths rely on equal heights, so the height is the same 10 unless a test
    // asks for another.
    static TTextLine Line(const std::string& text, float height = 10.0f) {
        TTextLine line = test::MakeSignLine(0, 0, text);
        line.Height = height;
        return line;
    }
    // The stages are queued first because the form does not return until it is closed. The count
    // at the end catches a form that closed before it had used up its input.
    bool RunForm(const std::vector<UserStage>& stages, bool (*form)()) {
        test::QueueStages(stages);
        const bool ok = form();
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        return ok;
    }
};

TEST_F(SignSetTextsTest, CommonModeGivesEveryLineTheFactorOfTheWidestWhenItIsTooWide) {
    test::WriteSignText({Line("ABCDEFGH"), Line("AB"), Line("ABCD")});
    const float widest = Natural(Line("ABCDEFGH"));
    ASSERT_GT(widest, Natural(Line("ABCD")));
    // The plate is the widest line divided by 1.6, so the common factor must be 1 / 1.6 = 0.625.
    // The two shorter lines would fit at factor 1 or nearly so, yet they take the same factor to
    // keep the letters of the sign alike.
    StoreFit(widest / 1.6f, 2, 2);
    FitSignTexts(false);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_NEAR(test::StoredTextLine(n).WidthFactor, 0.625f, 1e-4) << n;
        EXPECT_EQ(test::StoredTextLine(n).Kind, 'V') << "kinds stay as stored";
    }
}

TEST_F(SignSetTextsTest, CommonModeLeavesLinesNarrowerThanThePlateAlone) {
    TTextLine a = Line("ABC");
    a.WidthFactor = 1.3f;
    test::WriteSignText({a, Line("AB")});
    // Comparing the file bytes shows more than the factors would: no field of either line may
    // change, including the factor 1.3 set above.
    const std::vector<uint8_t> before = test::ReadFileBytes(platform::MapPath(WorkFolder + "HS01.TMP"));
    // Natural works with factor 1, so the plate is twice that length; at its stored 1.3 the line
    // takes up 65 percent of it and still fits.
    StoreFit(Natural(a) * 2.0f, 2, 2);
    FitSignTexts(false);
    EXPECT_EQ(test::ReadFileBytes(platform::MapPath(WorkFolder + "HS01.TMP")), before);
}

TEST_F(SignSetTextsTest, ByHeightModeMakesTheWidestLineOfEachHeightExactlyTheWidth) {
    const std::vector<TTextLine> lines = {Line("ABCDEF", 10), Line("AB", 10), Line("ABC", 5), Line("A", 5),
                                          Line("ABCDEFGHIJKLMNOP", 12)};
    test::WriteSignText(lines);
    // Height 10 therefore gets the factor 1.5, and "AB" gets it too, because the longest line of
    // its height decides.
    const float w = Natural(lines[0]) * 1.5f;  // height 10 is widened; height 12 compressed
    StoreFit(w, 3, 2);
    FitSignTexts(false);
    const float f10 = w / Natural(lines[0]);
    const float f5 = w / Natural(lines[2]);
    const float f12 = w / Natural(lines[4]);
    EXPECT_NEAR(test::StoredTextLine(1).WidthFactor, f10, 1e-4);
    EXPECT_NEAR(test::StoredTextLine(2).WidthFactor, f10, 1e-4);
    EXPECT_NEAR(test::StoredTextLine(3).WidthFactor, f5, 1e-4);
    EXPECT_NEAR(test::StoredTextLine(4).WidthFactor, f5, 1e-4);
    EXPECT_NEAR(test::StoredTextLine(5).WidthFactor, f12, 1e-4);
    EXPECT_GT(f10, 1.0f);
    EXPECT_LT(f12, 1.0f);
    EXPECT_NE(f5, f10);
}

TEST_F(SignSetTextsTest, PerSignTheCommonFactorIsFoundForEachGroupOfRows) {
    // Two signs of two rows: only the first has a line too wide.
    test::WriteSignText({Line("ABCDEFGH"), Line("AB"), Line("AB"), Line("A")});
    const float widest = Natural(Line("ABCDEFGH"));
    StoreFit(widest / 1.6f, 2, 1, 2, 2);
    FitSignTexts(false);
    EXPECT_NEAR(test::StoredTextLine(1).WidthFactor, 0.625f, 1e-4);
    EXPECT_NEAR(test::StoredTextLine(2).WidthFactor, 0.625f, 1e-4);
    EXPECT_FLOAT_EQ(test::StoredTextLine(3).WidthFactor, 1.0f);
    EXPECT_FLOAT_EQ(test::StoredTextLine(4).WidthFactor, 1.0f);
}

TEST_F(SignSetTextsTest, RowsOnlyFitsTheFirstRowCountLines) {
    test::WriteSignText({Line("ABCDEFGH"), Line("ABCDEFGH"), Line("ABCDEFGH")});
    // Half the natural length gives the factor 0.5. The third line is just as long, but with a row
    // count of 2 it lies outside the fitted lines and keeps factor 1.
    StoreFit(Natural(Line("ABCDEFGH")) / 2.0f, 2, 2, 2, 1);
    FitSignTexts(true);
    EXPECT_NEAR(test::StoredTextLine(2).WidthFactor, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(test::StoredTextLine(3).WidthFactor, 1.0f);
}

TEST_F(SignSetTextsTest, EachLineModeCompressesALineToItsOwnLength) {
    TTextLine longLine = Line("ABCDEFGH");
    const float natural = Natural(longLine);
    // In this mode the target is the Width stored in the line itself, here 80 percent of the
    // natural length.
    longLine.Width = natural * 0.8f;
    TTextLine shortLine = Line("AB");
    // Filling this width would take the factor 2. The mode does not widen, so the stored 0.5 ends
    // at 1 and not at 2.
    shortLine.Width = Natural(shortLine) * 2.0f;
    shortLine.WidthFactor = 0.5f;
    test::WriteSignText({longLine, shortLine});
    // A plate of 1000 keeps the plate width from being what limits the lines.
    StoreFit(1000, 1, 2);
    FitSignTexts(false);
    const TTextLine a = test::StoredTextLine(1), b = test::StoredTextLine(2);
    EXPECT_EQ(a.Kind, 'T');
    EXPECT_EQ(b.Kind, 'T');
    EXPECT_FLOAT_EQ(b.WidthFactor, 1.0f) << "a shorter line keeps factor 1";
    // The result is only bounded from above: the compressed line may not exceed its stored width
    // by more than 0.01.
    EXPECT_LT(a.WidthFactor * natural, natural * 0.8f + 0.01f);
}

TEST_F(SignSetTextsTest, TheRangeIsClampedToTheLinesAndListedWithNumbers) {
    std::vector<TTextLine> lines;
    for (int i = 0; i < 25; ++i) lines.push_back(Line("T" + std::to_string(i + 1)));
    test::WriteSignText(lines);
    TSignSetParams p = Stored();
    p.RangeFirst = 3;
    // The last number lies past the 25 lines, so accepting the form unchanged must bring it down
    // to 25, while the first stays at 3.
    p.RangeLast = 40;
    p.NumberedList = 1;
    WriteParamSection(kSignLayoutSection, &p, sizeof p);
    int32_t first = p.RangeFirst, last = p.RangeLast;
    test::QueueStages({Key(platform::VK_F1)});
    // Both numbers are passed by reference and come back corrected; the list below is written from
    // the corrected pair.
    ASSERT_TRUE(AskTextRange(first, last));
    test::FinishStages();
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 25);
    WriteNumberedTextList(first, last);
    const std::string list = test::ReadFileText(platform::MapPath(WorkFolder + "HS05.TMP"));
    EXPECT_EQ(list.rfind("003:", 0), 0u);
    // The number is followed directly by the line break, so the list holds the numbers without the
    // sign texts.
    EXPECT_NE(list.find("024:\r\n025:"), std::string::npos);
    EXPECT_EQ(list.find("026:"), std::string::npos);
    EXPECT_EQ(list.find("002:"), std::string::npos);
}

TEST_F(SignSetTextsTest, TheRangeStepStoresTheRangeAndReadsTheEditedLinesBack) {
    std::vector<TTextLine> lines;
    for (int i = 0; i < 12; ++i) lines.push_back(Line("T" + std::to_string(i + 1)));
    test::WriteSignText(lines);
    TSignSetParams p = Stored();
    p.MatrixRangeFirst = 15;
    p.MatrixRangeLast = 20;
    p.NumberedList = 1;
    WriteParamSection(kSignLayoutSection, &p, sizeof p);
    // The editor's text, its closing and the answer to the box are all prepared beforehand, since
    // the step below runs through them in one call. The number before the colon selects the line
    // to replace and does not become part of its text.
    script::EditorSetText("012:Zwoelf\n");
    script::EditorClose();
    script::PushBoxAnswer(platform::IDYES);
    test::QueueStages({Key(platform::VK_F1)});
    // With true the step works on the matrix range fields, which are the ones checked below.
    EditSignSetTextRange(true);
    test::FinishStages();
    EXPECT_EQ(+Stored().MatrixRangeFirst, 12);
    EXPECT_EQ(+Stored().MatrixRangeLast, 12);
    EXPECT_EQ(test::StoredTextLine(12).Text.str(), "Zwoelf");
    EXPECT_EQ(test::StoredTextLine(11).Text.str(), "T11");
}

TEST_F(SignSetTextsTest, ThePlateLimitsFormSetsThePlateTheMarginsAndTheStoreFlags) {
    NewSignSetStore();
    // Cleared so that the 1 found at the end can only come from the form.
    SignSetStore->RowsNeedDefaults = 0;
    // Plate width 200, then F1.
    std::vector<UserStage> stages = Typed("200");
    // Character 13 is Enter, which ends the entry in the width field before F1 accepts the form.
    stages.push_back(Type(13));
    stages.push_back(Key(platform::VK_F1));
    EXPECT_TRUE(RunForm(stages, RunSignPlateLimitsDialog));
    const TSignSetParams p = Stored();
    EXPECT_FLOAT_EQ(p.PlateWidth, 200);
    EXPECT_FLOAT_EQ(PlateRect.X2, 200);
    EXPECT_FLOAT_EQ(PlateRect.Y2, p.PlateHeight);
    // The left and top margins are stored as positive distances but enter the margin rectangle
    // with a minus sign.
    EXPECT_FLOAT_EQ(PlateMargins.X1, -p.MarginLeft);
    EXPECT_FLOAT_EQ(PlateMargins.Y2, -p.MarginTop);
    EXPECT_TRUE(SignFrameIsSet());
    EXPECT_EQ(SignSetStore->RowsNeedDefaults, 1);
    EXPECT_EQ(SignSetStore->ColumnsNeedDefaults, 1);
}

TEST_F(SignSetTextsTest, CancelledFormsChangeNothing) {
    const TSignSetParams before = Stored();
    std::vector<UserStage> stages = Typed("200");
    // The width is entered completely before Escape (27), so the test covers a form that already
    // holds a changed value, not just an untouched one.
    stages.push_back(Type(13));
    stages.push_back(Type(27));
    EXPECT_FALSE(RunForm(stages, RunSignPlateLimitsDialog));
    EXPECT_FALSE(RunForm({Type(27)}, RunSignSetSettingsDialog));
    const TSignSetParams after = Stored();
    // The structures are compared as a whole, so a change in a field the forms do not show would
    // be noticed as well.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_FALSE(SignFrameIsSet());
}

TEST_F(SignSetTextsTest, TheSettingsFormWritesTheFitSettings) {
    TSignSetParams p = Stored();
    // The list starts switched off, so that the 1 expected afterwards proves the answer 'J' was
    // taken over; the other three settings must come through the form unchanged.
    p.NumberedList = 0;
    p.FitMode = 1;
    p.FitPerSign = 1;
    p.Arrangement = 1;
    WriteParamSection(kSignLayoutSection, &p, sizeof p);
    // Yes on the list, then F1.
    EXPECT_TRUE(RunForm({Type('J'), Type(13), Key(platform::VK_F1)}, RunSignSetSettingsDialog));
    const TSignSetParams after = Stored();
    EXPECT_EQ(after.NumberedList, 1);
    EXPECT_EQ(after.FitMode, 1);
    EXPECT_EQ(after.FitPerSign, 1);
    EXPECT_EQ(after.Arrangement, 1);
}

}  // namespace
}  // namespace zevo
