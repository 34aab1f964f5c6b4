// The Z course of a line, the reference point's candidates and output kind, and saving
// the active objects about a reference point.
#include "reliefmodel/LineProfileCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// What the replaced form gives back: its first two values and whether it was cancelled. The
// outline test passes its width as start.
struct FormAnswer {
    float start, end;
    bool cancel;
};

// The lambda in SetUp captures nothing and reads its answers from this one object. It keeps its
// contents from test to test, so a test sets it before running a command that opens the form.
FormAnswer& Answer() {
    static FormAnswer answer{};
    return answer;
}

class LineProfileCommandsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        // Takes the place of the form: it fills the first two fields and reports the ending in
        // Decimals of the last field, 3 for a cancel and 8 for an accepted form.
        LineProfileFormTestSeam = [](const std::string&, TParamForm& form, int16_t, const std::string&, int16_t,
                                     int16_t) {
            form[0].Value = Answer().start;
            form[1].Value = Answer().end;
            form[kParamFormFields - 1].Decimals = Answer().cancel ? 3 : 8;
        };
    }
    void TearDown() override {
        // The seam is global; left set, it would go on answering forms after this fixture is gone.
        LineProfileFormTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
};

TEST_F(LineProfileCommandsTest, TheZCourseGrowsWithTheDistanceAlongTheLine) {
    // Each height is start + (end - start) * distance / length. In the first case the corner lies
    // 3 along a length of 7, giving 1 + 7 * 3 / 7 = 4. The opening record 11 keeps its own Z, and
    // the start height goes into an added record 12 at the same place, so three records become
    // four. The last case has that record already and runs downwards, from 10 to 0.
    const struct {
        const char* name;
        std::vector<TVectorRecord> line;
        float start, end;
        std::vector<TVectorRecord> expected;
    } cases[] = {
        {"length 7", {{11, 0, 0, 5}, {10, 3, 0, 0}, {10, 3, 4, 0}}, 1, 8,
         {{11, 0, 0, 5}, {12, 0, 0, 1}, {12, 3, 0, 4}, {12, 3, 4, 8}}},
        {"length 14", {{11, 0, 0, 0}, {10, 6, 0, 0}, {10, 6, 8, 0}}, 0, 14,
         {{11, 0, 0, 0}, {12, 0, 0, 0}, {12, 6, 0, 6}, {12, 6, 8, 14}}},
        {"a line with its course already: no second copy of the start",
         {{11, 0, 0, 0}, {12, 0, 0, 3}, {12, 0, 10, 9}}, 10, 0, {{11, 0, 0, 0}, {12, 0, 0, 10}, {12, 0, 10, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteRecords(Path("LINE.TMP"), c.line);
        Answer() = {c.start, c.end, false};
        ASSERT_TRUE(Edit3DLineProfile(Path("LINE.TMP")));
        const std::vector<TVectorRecord> got = test::ReadRecords(Path("LINE.TMP"));
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Op, c.expected[i].Op) << i;
            EXPECT_FLOAT_EQ(got[i].X, c.expected[i].X) << i;
            EXPECT_FLOAT_EQ(got[i].Y, c.expected[i].Y) << i;
            EXPECT_NEAR(got[i].Z, c.expected[i].Z, 1e-5) << i;
        }
        // The accepted values are also kept in the parameter store, the end directly behind the
        // start as 4-byte floats. They are read with memcpy because the section is a plain byte
        // array.
        uint8_t section[kZCourseSectionSize] = {};
        ReadParamSection(kZCourseSection, section, sizeof section);
        float start = 0, end = 0;
        std::memcpy(&start, section + kZCourseStartOffset, 4);
        std::memcpy(&end, section + kZCourseStartOffset + 4, 4);
        EXPECT_FLOAT_EQ(start, c.start);
        EXPECT_FLOAT_EQ(end, c.end);
    }
    EXPECT_FALSE(test::PosixFileExists(Path("LINE.BAK")));
}

TEST_F(LineProfileCommandsTest, SeveralLinesNoLengthOrACancelLeaveTheFileAsItWas) {
    // A second record 11 begins a second line. Where both points coincide the length is 0 and
    // there is no distance to spread the heights over. A cancel leaves the file alone too, but
    // without a message.
    const struct {
        const char* name;
        std::vector<TVectorRecord> records;
        bool warning;
    } cases[] = {
        {"two lines", {{11, 0, 0, 0}, {10, 5, 0, 0}, {11, 0, 5, 0}, {10, 5, 5, 0}}, true},
        {"no length", {{11, 2, 2, 0}, {10, 2, 2, 0}}, true},
        {"cancelled", {{11, 0, 0, 0}, {10, 5, 0, 0}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteRecords(Path("LINE.TMP"), c.records);
        const std::vector<uint8_t> before = test::ReadFileBytes(Path("LINE.TMP"));
        Answer() = {1, 2, true};
        // The list of shown boxes grows from case to case, so only the difference to this count
        // tells what the call itself showed.
        const size_t boxes = script::BoxesShown().size();
        if (c.warning) script::PushBoxAnswer(platform::IDOK);
        EXPECT_FALSE(Edit3DLineProfile(Path("LINE.TMP")));
        EXPECT_EQ(test::ReadFileBytes(Path("LINE.TMP")), before);
        ASSERT_EQ(script::BoxesShown().size(), boxes + (c.warning ? 1 : 0));
        if (c.warning) {
            EXPECT_EQ(script::BoxesShown().back().text, GetMessageText(kMsgZCourseNoLine, -39));
        }
    }
}

TEST_F(LineProfileCommandsTest, TheNineCandidatesRunInThreeRowsFromTheTop) {
    float xs[9], ys[9];
    // The box runs from (10, 20) to (30, 60): index 0 is its top left corner, index 4 the centre
    // (20, 40) and index 6 the bottom left corner.
    ReferenceCandidates(10, 20, 30, 60, xs, ys);
    const float ex[9] = {10, 20, 30, 10, 20, 30, 10, 20, 30};
    const float ey[9] = {60, 60, 60, 40, 40, 40, 20, 20, 20};
    for (int i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(xs[i], ex[i]) << i;
        EXPECT_FLOAT_EQ(ys[i], ey[i]) << i;
    }
    // Records 10 and 11 alone give kind 3; a single 12 or 150 among them gives kind 2. Kind 3 is
    // saved in 9-byte records, which have no room for the Z that a 12 carries.
    const struct {
        std::vector<TVectorRecord> records;
        uint8_t kind;
    } kinds[] = {{{{11, 0, 0, 0}, {10, 1, 1, 0}}, 3}, {{{11, 0, 0, 0}, {12, 1, 1, 2}}, 2}, {{{150, 0, 0, 0}, {10, 1, 1, 0}}, 2}};
    for (const auto& k : kinds) EXPECT_EQ(ReferenceOutputKind(k.records), k.kind);
}

TEST_F(LineProfileCommandsTest, TheSavedFileStartsAtTheReferencePoint) {
    test::WriteRecords(Path(kActiveObjectsFile), {{11, 10, 20, 0}, {10, 40, 20, 0}, {10, 40, 50, 0}});
    ASSERT_TRUE(SaveAboutReferencePoint(Path("OUT.LG1"), 2, 10, 20));
    const std::vector<TVectorRecord> got = test::ReadRecords(Path("OUT.LG1"));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_FLOAT_EQ(got[0].X, 0);
    EXPECT_FLOAT_EQ(got[0].Y, 0);
    EXPECT_FLOAT_EQ(got[2].X, 30);
    EXPECT_FLOAT_EQ(got[2].Y, 30);
    // Works on the same active objects again: the first point becomes 10 - 40 = -30 and 20 - 50 =
    // -30. Had the first save moved the objects themselves, this would give -40 and -50.
    ASSERT_TRUE(SaveAboutReferencePoint(Path("OUT.H2R"), 3, 40, 50));
    const std::vector<uint8_t> h2r = test::ReadFileBytes(Path("OUT.H2R"));
    ASSERT_EQ(h2r.size(), 27u) << "9-byte records";
    float x = 0, y = 0;
    // X and Y are the floats at bytes 1 and 5 of the first record, behind one leading byte.
    std::memcpy(&x, &h2r[1], 4);
    std::memcpy(&y, &h2r[5], 4);
    EXPECT_FLOAT_EQ(x, -30);
    EXPECT_FLOAT_EQ(y, -30);
}

TEST_F(LineProfileCommandsTest, TheCommandSavesAboutTheBoxCornerUnlessAnotherPointIsChosen) {
    test::WriteRecords(Path(kActiveObjectsFile), {{11, 10, 20, 0}, {10, 40, 20, 0}, {10, 40, 50, 0}});
    test::WriteRecords(Path("Layer0.TMP"), {});
    // Without this flag the command stops with message 42, as the next test shows.
    ActiveBufferInUse = 1;
    ReferencePointMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = 3; };
    script::FileDialogAccept(Path("REF.H2R"));
    SetProfileReferencePoint();
    // Cleared here because TearDown resets only the form's seam.
    ReferencePointMenuTestSeam = nullptr;
    EXPECT_EQ(ActiveBufferInUse, 1) << "the buffer is in use again";
    const std::vector<uint8_t> h2r = test::ReadFileBytes(Path("REF.H2R"));
    ASSERT_EQ(h2r.size(), 27u);
    float x = 0, y = 0;
    std::memcpy(&x, &h2r[1], 4);
    std::memcpy(&y, &h2r[5], 4);
    // The objects' box runs from (10, 20) to (40, 50), so a first point at 0, 0 means that its
    // lower left corner was the reference.
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 0);
}

TEST_F(LineProfileCommandsTest, WithoutActiveObjectsOrWithoutExtentMessageFortyTwo) {
    // One record, or two at the same place, span a box of no size, which is refused just like a
    // buffer that is not in use.
    const struct {
        const char* name;
        std::vector<TVectorRecord> records;
        uint8_t inUse;
    } cases[] = {{"not in use", {{11, 0, 0, 0}, {10, 5, 0, 0}}, 0},
                 {"one record", {{11, 0, 0, 0}}, 1},
                 {"a box without width and height", {{11, 3, 3, 0}, {10, 3, 3, 0}}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteRecords(Path(kActiveObjectsFile), c.records);
        ActiveBufferInUse = c.inUse;
        BeginCommandMessages();
        const size_t boxes = script::BoxesShown().size();
        script::PushBoxAnswer(platform::IDOK);
        SetProfileReferencePoint();
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_EQ(script::BoxesShown().back().text, GetMessageText(42, -39));
        // The refused command leaves the flag as it found it, be it 0 or 1.
        EXPECT_EQ(ActiveBufferInUse, c.inUse);
    }
}

TEST_F(LineProfileCommandsTest, TheOutlineOfALineHasTheWidthAndGoesIntoTheLayer) {
    // The outline of the line has square ends at the line's ends; above 0.01 that outline
    // (of width 0.01) is offset outwards by (width - 0.01) / 2 with sharp corners.
    const struct {
        float width;
        float length;
    } cases[] = {{0.005f, 10.0f}, {2.0f, 11.99f}};
    // For width 2 the offset is (2 - 0.01) / 2 = 0.995 on every side, so the length grows from 10
    // to 11.99. Width 0.005 is below the limit and the length stays 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Emptied for each case, or the first outline would still count in the extent measured for
        // the second.
        test::WriteRecords(Path("Layer0.TMP"), {});
        test::WriteRecords(Path(kActiveObjectsFile), {{11, 0, 0, 0}, {10, 10, 0, 0}});
        // Set again in each pass, since the command leaves it at 0.
        ActiveBufferInUse = 1;
        Answer() = {c.width, 0, false};
        RunLineOutlineCommand();
        const std::vector<TVectorRecord> layer = test::ReadRecords(Path("Layer0.TMP"));
        ASSERT_GE(layer.size(), 4u);
        float minY = 1e9f, maxY = -1e9f, minX = 1e9f, maxX = -1e9f;
        for (const TVectorRecord& r : layer) {
            if (r.Op != 10 && r.Op != 11) continue;
            const float x = r.X, y = r.Y;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        // The tolerance is tight enough to tell 0.005 from 0.01, so a narrow width raised to the
        // limit would fail here.
        EXPECT_NEAR(maxY - minY, c.width, 0.002);
        EXPECT_NEAR(maxX - minX, c.length, 0.01);
        EXPECT_EQ(ActiveBufferInUse, 0) << "the active objects are taken away";
        // The width is remembered in section 0, where it must equal what the form returned.
        uint8_t general[kGeneralSectionSize] = {};
        ReadParamSection(0, general, sizeof general);
        float stored = 0;
        std::memcpy(&stored, general + kOutlineWidthOffset, 4);
        EXPECT_FLOAT_EQ(stored, c.width);
    }
}

}  // namespace
}  // namespace zevo
