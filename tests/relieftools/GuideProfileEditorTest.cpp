/*
 * Exercises the guide profile editor through its file functions, its section builder and its
 * panel. Parameters go out as a .PLI file of header records followed by section points, and the
 * header alone is enough to get them back. The plain tests call the functions directly, while the
 * panel tests queue a click first and then run the editor, which takes its input from that queue.
 * Message boxes and file dialogs are answered the same way, so every answer has to be queued
 * before the call that opens the box.
 */
#include "relieftools/GuideProfileEditor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "relief/ProjectFilePaths.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Ordinary copy of a section point, whose fields can go straight into the EXPECT macros, which
// take their arguments by reference.
struct Pt2 {
    uint8_t Op;
    float X, Y;
};

// Builds the section for one parameter set. A result other than 2 gives an empty vector, so the
// caller's size check fails before front() or back() is touched.
std::vector<Pt2> Section(const TGuideProfileParams& v) {
    std::vector<TVectorRecord2D> points;
    int result = 0;
    BuildGuideProfile(v, points, result);
    std::vector<Pt2> out;
    if (result == 2)
        for (const TVectorRecord2D& r : points) out.push_back(Pt2{r.Op, r.X, r.Y});
    return out;
}

class GuideProfileEditorTest : public test::ProgramFolderTest {
protected:
    // The base SetUp has to run first: PROJECT is created below the folder that Path() refers to,
    // and create_directory makes just the last level of a path.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        std::filesystem::create_directory(Path("PROJECT"));
    }
    // Gives the name as the program spells it, with the project folder in front. The tests reach
    // the same file from the host side as Path("PROJECT/...").
    std::string ProjectFile(const std::string& name) { return ProjectFolderPath() + name; }
};

TEST_F(GuideProfileEditorTest, ASavedProfileStartsWithItsHeaderAndReadsBack) {
    TGuideProfileParams v;
    // The seven values differ from one another, so two fields swapped between writing and reading
    // would show in the comparison with v.
    v.HL = 1.5f, v.EWL = 20, v.HS = 4, v.SWL = -10, v.SWR = 5, v.HR = 0.5f, v.EWR = 60;
    ASSERT_TRUE(WriteGuideProfile(v, ProjectFile("LEITK0001.PLI")));
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("PROJECT/LEITK0001.PLI"));
    // One record takes nine bytes: the op 0x87, which is 135, then X and Y as little-endian
    // floats. 00 00 E0 40 is 7.0 and 00 00 40 40 is 3.0.
    const std::vector<uint8_t> start = {0x87, 0x00, 0x00, 0xE0, 0x40, 0x00, 0x00, 0x40, 0x40};
    ASSERT_GE(bytes.size(), start.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 9), start);
    TGuideProfileParams read{};
    EXPECT_TRUE(ReadGuideProfileHeader(read, ProjectFile("LEITK0001.PLI")));
    EXPECT_EQ(read, v);
    // The points follow the five header records: the apex at X = 3 carries op 16.
    const std::vector<TVectorRecord2D> records = test::ReadRecord2DFile(Path("PROJECT/LEITK0001.PLI"));
    ASSERT_GT(records.size(), 10u);
    int apexes = 0;
    // Counting starts behind the five header records, so a header value can't be mistaken for the
    // apex. Its Y of 4 is HS, and its X of 3 is the middle of the 6 mm wide section.
    for (size_t i = 5; i < records.size(); ++i)
        if (records[i].Op == kOpApex) {
            ++apexes;
            EXPECT_FLOAT_EQ(+records[i].X, 3.0f);
            EXPECT_FLOAT_EQ(+records[i].Y, 4.0f);
        }
    EXPECT_EQ(apexes, 1);
}

// An edge is looked for at the second and the second-last point. With HL = 2 the section runs from
// (0, 0) to (0, 2) before it goes on; with HL = 0 that point would only repeat the start, so it
// must be absent. The right side mirrors this at X = 6 with HR.
TEST_F(GuideProfileEditorTest, EdgeHeightsGiveVerticalEdgesOnlyWhenAboveZero) {
    const struct {
        float hl, hr;
        bool leftEdge, rightEdge;
    } cases[] = {{0, 0, false, false}, {2, 0, true, false}, {0, 1, false, true}, {1, 3, true, true}};
    for (const auto& c : cases) {
        TGuideProfileParams v;
        v.HL = c.hl, v.HR = c.hr;
        const std::vector<Pt2> s = Section(v);
        ASSERT_GT(s.size(), 6u);
        EXPECT_EQ(s.front().Op, op::ContourStart);
        EXPECT_FLOAT_EQ(s.front().Y, 0.0f) << "the section starts at height 0";
        EXPECT_FLOAT_EQ(s.back().Y, 0.0f) << "and ends there";
        EXPECT_FLOAT_EQ(s.back().X, 6.0f);
        // Compares two truth values, so the check also fails when an edge turns up for a height of
        // 0.
        EXPECT_EQ(s[1].X == 0.0f && s[1].Y == c.hl, c.leftEdge) << c.hl;
        const Pt2& before = s[s.size() - 2];
        EXPECT_EQ(before.X == 6.0f && before.Y == c.hr, c.rightEdge) << c.hr;
    }
}

TEST_F(GuideProfileEditorTest, AHeaderOfAnotherEditorIsRefusedWithItsWarning) {
    // Op 135 and X 7 match the header of a saved guide profile; the Y of 4 instead of 3 is what
    // marks the file as belonging to another editor.
    test::WriteRecord2DFile(Path("PROJECT/OTHER.PLI"),
                            {TVectorRecord2D{135, 7, 4}, TVectorRecord2D{136, 9, 6}, TVectorRecord2D{137, 9, 9}});
    TGuideProfileParams v;
    const TGuideProfileParams before = v;
    // The boxes are counted as a difference, which keeps the check independent of those shown
    // earlier.
    const size_t boxes = script::BoxesShown().size();
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(ReadGuideProfileHeader(v, ProjectFile("OTHER.PLI")));
    ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
    EXPECT_EQ(script::BoxesShown().back().text, "Falscher Spiegelverlauf!");
    EXPECT_EQ(v, before) << "nothing after the wrong first record is taken";
    // A first record with X below 7 is no header: nothing taken, nothing shown.
    test::WriteRecord2DFile(Path("PROJECT/FREE.PLI"), {TVectorRecord2D{11, 0, 0}, TVectorRecord2D{10, 5, 5}});
    // No box answer is queued here, because this refusal has to be silent; the unchanged count
    // below confirms it.
    EXPECT_FALSE(ReadGuideProfileHeader(v, ProjectFile("FREE.PLI")));
    EXPECT_EQ(script::BoxesShown().size(), boxes + 1);
}

TEST_F(GuideProfileEditorTest, ProfilesAreSavedOnlyInTheProjectFolderAndUnderPlainNames) {
    const TGuideProfileParams v;
    const struct {
        std::string name;
        bool written;
    } cases[] = {{ProjectFolderPath() + "GOOD.PLI", true},
                 {WorkFolder + "OUTSIDE.PLI", false},
                 {ProjectFolderPath() + "..\\ESCAPED.PLI", false},
                 {ProjectFolderPath() + "QU\"OTE.PLI", false},
                 {ProjectFolderPath() + "LINE\nBREAK.PLI", false}};
    for (const auto& c : cases) {
        const size_t boxes = script::BoxesShown().size();
        // A refused name shows one box, so an answer is queued for just those cases.
        if (!c.written) script::PushBoxAnswer(platform::IDOK);
        EXPECT_EQ(WriteGuideProfile(v, c.name), c.written) << c.name;
        EXPECT_EQ(script::BoxesShown().size(), boxes + (c.written ? 0 : 1)) << c.name;
    }
    EXPECT_TRUE(test::PosixFileExists(Path("PROJECT/GOOD.PLI")));
    EXPECT_FALSE(test::PosixFileExists(Path("OUTSIDE.PLI")));
    EXPECT_FALSE(test::PosixFileExists(Path("ESCAPED.PLI")));
}

TEST_F(GuideProfileEditorTest, AnExistingFileIsOverwrittenOnlyAfterYes) {
    TGuideProfileParams v;
    test::WriteRecord2DFile(Path("PROJECT/KEEP.PLI"), {TVectorRecord2D{11, 0, 0}, TVectorRecord2D{10, 6, 0}});
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("PROJECT/KEEP.PLI"));
    std::string name = ProjectFile("KEEP.PLI");
    script::PushBoxAnswer(platform::IDNO);
    // After No the editor asks for another name. Cancelling that dialog is the second answer the
    // first call needs.
    script::FileDialogCancel();
    SaveGuideProfileAsked(v, name);
    EXPECT_EQ(test::ReadFileBytes(Path("PROJECT/KEEP.PLI")), before) << "No and no other name: nothing written";
    script::PushBoxAnswer(platform::IDYES);
    // Reuses name after the cancelled dialog, so the last check also needs it to still lead to
    // KEEP.PLI.
    SaveGuideProfileAsked(v, name);
    EXPECT_NE(test::ReadFileBytes(Path("PROJECT/KEEP.PLI")), before);
}

TEST_F(GuideProfileEditorTest, ANameIsProposedForEmptyAndStandardProfiles) {
    test::WriteRecord2DFile(Path("PROJECT/LEITK0001.PLI"), {TVectorRecord2D{11, 0, 0}});
    // Each name is a copy because the call changes it in place. LEITK0001 is taken, so 0002 is the
    // next free number. All three rounds give 0002, which also shows that proposing a name doesn't
    // create the file.
    for (std::string name : {std::string(), std::string("Standard.LG1"), std::string("#Rad003.000")}) {
        ProposeGuideProfileName(name);
        EXPECT_EQ(name, WorkFolder + "PROJECT\\LEITK0002.PLI");
    }
    std::string kept = "mine.PLI";
    ProposeGuideProfileName(kept);
    EXPECT_EQ(kept, "mine.PLI");
}

// Adds a dialog screen and scripted input to the file fixture. The parameter store is reset before
// the base TearDown runs, in the reverse order of the set-up.
class GuideProfilePanelTest : public GuideProfileEditorTest {
protected:
    void SetUp() override {
        GuideProfileEditorTest::SetUp();
        test::SetUpDialogScreen();
        MouseButtons = 0;
        script::SetDeliverOnWait(true);
    }
    void TearDown() override {
        ResetParamStore();
        GuideProfileEditorTest::TearDown();
    }
    // Queues a click 37 pixels left of the right screen edge and 30 below the top of the graphic
    // area. It must come before RunGuideProfileEditor, which returns only once the panel is
    // closed.
    static void ClickOk() { script::Click(script::Button::Left, ScreenWidth - 48 + 11, GraphicArea.Y1 + 15 + 4 + 11); }
};

TEST_F(GuideProfilePanelTest, OkWithoutChangesWritesNothing) {
    // A header with its points cut short: a rewrite would change the file.
    TGuideProfileParams v;
    v.HS = 3;
    const auto header = GuideProfileHeaderRecords(v);
    test::WriteRecord2DFile(Path("PROJECT/SHORT.PLI"), {header.begin(), header.end()});
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("PROJECT/SHORT.PLI"));
    std::string name = ProjectFile("SHORT.PLI");
    ClickOk();
    RunGuideProfileEditor(name, 255);
    EXPECT_EQ(test::ReadFileBytes(Path("PROJECT/SHORT.PLI")), before);
    EXPECT_EQ(name, ProjectFile("SHORT.PLI"));
}

// The panel's caption and its field labels read in the language of the message file.
TEST_F(GuideProfilePanelTest, CaptionAndLabelsFollowTheLanguage) {
    struct Case {
        const char* language;
        std::vector<std::string> texts;  // Windows code page
    };
    const Case cases[] = {
        {"EN", {"Guide curves - profile", "Height left HL [mm]", "Apex angle right SWR  [\xB0]"}},
        {"DE", {"Leitkurven - Verlauf", "H\xF6he links HL [mm]", "Scheitelwinkel rechts SWR  [\xB0]"}},
    };
    TGuideProfileParams v;
    const auto header = GuideProfileHeaderRecords(v);
    test::WriteRecord2DFile(Path("PROJECT/SHORT.PLI"), {header.begin(), header.end()});
    for (const Case& c : cases) {
        test::UseMessagesOf(c.language);
        // Joining the texts lets a label be found even if it is drawn in several pieces.
        std::string drawn;  // every text drawn, one after the other
        script::SetTextDrawnWatcher([&](int, int, const std::string& text) { drawn += text; });
        std::string name = ProjectFile("SHORT.PLI");
        ClickOk();
        RunGuideProfileEditor(name, 255);
        // The watcher holds a reference to drawn, which ends with this round of the loop, so it
        // must be removed before then.
        script::SetTextDrawnWatcher(nullptr);
        for (const std::string& text : c.texts)
            EXPECT_NE(drawn.find(text), std::string::npos) << c.language << ": " << text;
    }
}

}  // namespace
}  // namespace zevo
