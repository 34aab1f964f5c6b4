/*
 * Checks the header of the sign text file and the rules that decide whether a text line counts. A
 * test puts bytes into "HS01.TMP" or the parameter store, or sets globals such as SignParams and
 * PlateRect, calls the function in question and then compares the file with what memory holds. The
 * validity tests need no file: they change one field of a sound line and ask for the verdict.
 * State lives in globals, so the fixture resets it and loads the parameter store before each test.
 */
#include "text/SignText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/ParamStore.h"
#include "core/VectorChannels.h"
#include "support/TestSupport.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

class SignTextTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetSignTextState();
        LoadParamStore();
    }
    TSignParams FileHeader() {
        TSignParams header;
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("HS01.TMP"));
        EXPECT_GE(bytes.size(), sizeof header);
        // EXPECT_GE reports a short file but lets the test go on, so the copied length is held to
        // what was really read.
        std::memcpy(static_cast<void*>(&header), bytes.data(), std::min(bytes.size(), sizeof header));
        return header;
    }
    static TTextLine ValidLine() {
        TTextLine line;
        InitCharacterParams(line);
        // A line without text would count as unused, and the validity table needs a starting line
        // that passes both checks.
        line.Text = "Schild";
        return line;
    }
};

TEST_F(SignTextTest, MissingFileGetsANewHeaderFromThePlate) {
    PlateRect = TWorldRect{0, 10, 20, 0, 300, 200};
    // The margins all differ, so a mix-up shows: 3 becomes the layout distance, then 5 left, 6
    // bottom, 7 right and 8 top. The frame takes the plate's X2 of 300, not its width of 290.
    PlateMargins = TWorldRect{3, 5, 6, 0, 7, 8};
    LoadSignParams();
    const TSignParams h = FileHeader();
    EXPECT_FLOAT_EQ(h.SignFrame.X2, 300.0f);
    EXPECT_FLOAT_EQ(h.MarginLeft, 5.0f);
    EXPECT_FLOAT_EQ(h.MarginBottom, 6.0f);
    EXPECT_FLOAT_EQ(h.MarginRight, 7.0f);
    EXPECT_FLOAT_EQ(h.MarginTop, 8.0f);
    EXPECT_EQ(+h.MarginFlags, 7);
    EXPECT_EQ(+h.LineCount, 0);
    EXPECT_FLOAT_EQ(h.Gr, 150.0f);
    EXPECT_FLOAT_EQ(h.Kl, 75.0f);
    EXPECT_FLOAT_EQ(h.Wa, 1.0f);
    EXPECT_FLOAT_EQ(h.Sv, 10.0f);
    EXPECT_EQ(+h.Nr, 1);
    EXPECT_FLOAT_EQ(h.LayoutDistance, 3.0f);
    EXPECT_EQ(+h.Version, 8);
    // File and memory must agree in every byte, which also covers the fields not named above.
    EXPECT_EQ(std::memcmp(&h, &SignParams, sizeof h), 0);
}

TEST_F(SignTextTest, ExistingHeaderIsReadAsItIs) {
    TSignParams stored{};
    stored.LineCount = 3;
    stored.Gr = 123.0f;
    stored.FileNote[2] = "Kunde Meier";
    // Ten bytes behind the header are far less than one record, yet the count of 3 is taken over
    // as stored. LoadSignParams does not hold it against the file's length; putting a header right
    // is left to RepairSignParams.
    std::vector<uint8_t> bytes(kSignParamsSize + 10, 0);
    std::memcpy(bytes.data(), &stored, sizeof stored);
    test::WriteFileBytes(Path("HS01.TMP"), bytes);
    LoadSignParams();
    EXPECT_EQ(+SignParams.LineCount, 3);
    EXPECT_FLOAT_EQ(SignParams.Gr, 123.0f);
    EXPECT_EQ(SignParams.FileNote[2].str(), "Kunde Meier");
}

TEST_F(SignTextTest, ResetSignTextLeavesOnlyTheHeaderAndTheDefaultLine) {
    PlateRect = TWorldRect{0, 0, 0, 0, 200, 100};
    PlateMargins = TWorldRect{0, 0, 0, 0, 0, 10};
    // The old file holds three records and nothing but ones, so a leftover would show in the size
    // or in the line count.
    test::WriteFileBytes(Path("HS01.TMP"), std::vector<uint8_t>(kSignParamsSize + 3 * kTextLineRecordSize, 1));
    test::WriteFileBytes(Path("VekAR2.TMP"), std::vector<uint8_t>(26, 1));
    // The new default line takes its layer from here, so it has to be set before the reset.
    CurrentLayer = 4;
    ResetSignText();
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")).size(), static_cast<size_t>(kSignParamsSize));
    EXPECT_EQ(+FileHeader().LineCount, 0);
    EXPECT_TRUE(test::ReadFileBytes(Path("VekAR2.TMP")).empty());
    EXPECT_EQ(CurrentTextLineNumber, 1);
    EXPECT_EQ(CurrentTextLine.Text.size(), 0u);
    EXPECT_EQ(+CurrentTextLine.Layer, 4);
    EXPECT_FLOAT_EQ(CurrentTextLine.X, 100.0f);
    // 10 % below the top of a 100 mm plate, less 10 mm.
    EXPECT_FLOAT_EQ(CurrentTextLine.Y, 80.0f);
}

TEST_F(SignTextTest, ClearFileNoteEmptiesTheNoteAndKeepsTheLineCount) {
    // The values are set in memory alone and this test writes no file itself, so the header read
    // back shows that ClearFileNote saves SignParams.
    SignParams.LineCount = 0;
    SignParams.FileNote[0] = "Zeile";
    CurrentTextLineNumber = 5;
    ClearFileNote();
    const TSignParams h = FileHeader();
    EXPECT_TRUE(h.FileNote[0].empty());
    EXPECT_EQ(+h.LineCount, 0);
    EXPECT_FALSE(HasTextObjects());
}

// Allowed are -100000 to 100000 without 0; anything else becomes 1. INT32_MIN is among the cases
// because its absolute value does not fit an int32_t, so a check by way of abs would overflow.
TEST_F(SignTextTest, SerialNumberRepair) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {100001, 1}, {-100001, 1}, {100000, 100000},
                                                 {-7, -7}, {INT32_MIN, 1}};
    for (const auto& [nr, fixed] : cases) {
        TSignParams h{};
        h.Nr = nr;
        FixSignSerialNumber(h);
        EXPECT_EQ(+h.Nr, fixed) << nr;
    }
}

TEST_F(SignTextTest, TextLineValidity) {
    struct Case {
        const char* name;
        void (*change)(TTextLine&);
        bool invalid;
    };
    const Case cases[] = {
        {"valid line", [](TTextLine&) {}, false},
        {"height 0.007", [](TTextLine& l) { l.Height = 0.007f; }, true},
        {"height not a number", [](TTextLine& l) { l.Height = NAN; }, true},
        {"x beyond 10000", [](TTextLine& l) { l.X = 10001.0f; }, true},
        {"y infinite", [](TTextLine& l) { l.Y = INFINITY; }, true},
        {"kind X", [](TTextLine& l) { l.Kind = 'X'; }, true},
        {"mirrored width factor", [](TTextLine& l) { l.WidthFactor = -1.0f; }, false},
        {"arc radius 0.5", [](TTextLine& l) { l.ArcRadius = 0.5f; }, true},
        {"arc radius -20", [](TTextLine& l) { l.ArcRadius = -20.0f; }, false},
        {"rotation 400", [](TTextLine& l) { l.Rotation = 400.0f; }, true},
        {"slant 51", [](TTextLine& l) { l.Slant = 51.0f; }, true},
        {"text length 120", [](TTextLine& l) { l.Text.len = 120; }, true},
    };
    for (const Case& c : cases) {
        TTextLine line = ValidLine();
        c.change(line);
        EXPECT_EQ(IsInvalidTextLine(line), c.invalid) << c.name;
        EXPECT_EQ(IsUnusedTextLine(line), c.invalid) << c.name;
    }
    // An empty text makes a line unused even when its other fields are sound.
    TTextLine empty = ValidLine();
    empty.Text = "";
    EXPECT_TRUE(IsUnusedTextLine(empty));
}

// The question changes its argument: a length of 150 is set to 100 and the line counts as active.
// A caller that passes its working line gets the shortened text back.
TEST_F(SignTextTest, ActiveLineCutsAnOverlongText) {
    TTextLine line = ValidLine();
    // Setting the length directly goes past the string's own assignment and imitates a damaged
    // record.
    line.Text.len = 150;
    EXPECT_TRUE(IsTextLineActive(line));
    EXPECT_EQ(+line.Text.len, 100);
    line.Text.len = 0;
    EXPECT_FALSE(IsTextLineActive(line));
}

// HasTextObjects follows the line count, while SignTextHasContent also looks at the text when the
// count is 1. With a count of 2 it reports content even though the first text is empty.
TEST_F(SignTextTest, ContentNeedsATextInTheOnlyLine) {
    auto write = [&](int16_t count, const std::string& text) {
        TSignParams h{};
        h.LineCount = count;
        TTextLine line = ValidLine();
        line.Text = text;
        std::vector<uint8_t> bytes(kSignParamsSize + kTextLineRecordSize, 0);
        std::memcpy(bytes.data(), &h, sizeof h);
        std::memcpy(bytes.data() + kSignParamsSize, &line, sizeof line);
        test::WriteFileBytes(Path("HS01.TMP"), bytes);
    };
    write(1, "A");
    EXPECT_TRUE(SignTextHasContent());
    EXPECT_TRUE(HasTextObjects());
    write(1, "");
    EXPECT_FALSE(SignTextHasContent());
    EXPECT_TRUE(HasTextObjects());
    write(2, "");
    EXPECT_TRUE(SignTextHasContent());
    // The record with "A" is in the file, but a count of 0 outranks it.
    write(0, "A");
    EXPECT_FALSE(SignTextHasContent());
    EXPECT_FALSE(HasTextObjects());
}

TEST_F(SignTextTest, UnusableStoredDefaultLineIsResetToTheFactoryLine) {
    TTextLine broken = ValidLine();
    broken.Height = 0.0f;
    // The broken line goes straight into the store, so LoadDefaultTextLine meets a height of 0
    // when it reads the section.
    WriteParamSection(kCharacterParamSection, &broken, sizeof broken);
    LoadDefaultTextLine();
    // The working copy keeps what was read; the store gets the factory line.
    EXPECT_FLOAT_EQ(CurrentTextLine.Height, 0.0f);
    // After the call the two differ, 0 in CurrentTextLine and 10 in the store, so the repair shows
    // only when the section is read again.
    TTextLine stored;
    ReadParamSection(kCharacterParamSection, &stored, sizeof stored);
    EXPECT_FLOAT_EQ(stored.Height, 10.0f);
}

}  // namespace
}  // namespace zevo
