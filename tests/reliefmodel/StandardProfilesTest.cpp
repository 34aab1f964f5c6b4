// Standard profiles: the curve of the five numbers, the header that keeps them in the file,
// and the chooser driven by scripted clicks.
#include "reliefmodel/StandardProfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefSections.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ProjectFilePaths.h"
#include "reliefmodel/ProfileBoundary.h"
#include "reliefmodel/ProfileChoice.h"
#include "support/TestSupport.h"
#include "ui/NotAvailable.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr int kIdYes = 6;

// The five numbers are, in this order, height, base, width, start angle and end angle, with the
// angles in degrees.
TProfileParameters Params(float p0, float p1, float p2, float p3, float p4) { return {p0, p1, p2, p3, p4}; }

// Gives each test a program folder with a loaded parameter store, scripted input and a PROJECT
// folder for the profile files. The chooser tests build on it.
class StandardProfilesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        script::SetScripted(true);
        std::filesystem::create_directory(Path("PROJECT"));
    }
    // This and the next function name the same file in two forms: this one for calls into the
    // program, the other for the test's own file helpers.
    std::string Project(const std::string& name) const { return ProjectFolderPath() + name; }
    std::string ProjectPosix(const std::string& name) const { return Path("PROJECT/" + name); }
};

// ---- The curve ------------------------------------------------------------------------------------

TEST_F(StandardProfilesTest, TheCurvesStartAndEndWhereTheirKindPutsThem) {
    struct Case {
        const char* what;
        int kind;
        TProfileParameters p;
        std::vector<TVectorRecord> leading;  // the records before the curve
        float endX, endY;
    };
    // The base appears in a different place for each kind. A falling profile runs level from 0, 8
    // to 3, 8 before its curve, a rising one steps up from 0, 0 to 0, 2. The profile on a step has
    // no second leading record, as its base comes at the end of the curve.
    const Case cases[] = {
        {"falling", 1, Params(8, 0, 20, 0, 0), {{11, 0, 8, 0}}, 20, 0},
        {"falling on a base", 1, Params(8, 3, 20, -30, 10), {{11, 0, 8, 0}, {10, 3, 8, 0}}, 20, 0},
        {"rising", 0, Params(10, 0, 30, 0, 0), {{11, 0, 0, 0}}, 30, 10},
        {"rising from a base", 0, Params(10, 2, 30, 20, 0), {{11, 0, 0, 0}, {10, 0, 2, 0}}, 30, 10},
        {"on a step", 2, Params(10, 4, 30, 0, 0), {{11, 0, 10, 0}}, 30, 0},
    };
    for (const Case& c : cases) {
        TStandardProfile profile;
        BuildStandardProfile(c.kind, c.p, profile);
        EXPECT_EQ(profile.Status, 2) << c.what;
        // The curve adds 20 records to the leading ones, and kind 2 one more for its closing drop:
        // falling gives 1 + 20 = 21, falling on a base 22, on a step 1 + 20 + 1 = 22.
        ASSERT_EQ(profile.Records.size(), c.leading.size() + 20 + (c.kind == 2 ? 1 : 0)) << c.what;
        for (size_t k = 0; k < c.leading.size(); ++k) {
            EXPECT_EQ(+profile.Records[k].Op, +c.leading[k].Op) << c.what << " " << k;
            EXPECT_FLOAT_EQ(+profile.Records[k].X, +c.leading[k].X) << c.what << " " << k;
            EXPECT_FLOAT_EQ(+profile.Records[k].Y, +c.leading[k].Y) << c.what << " " << k;
        }
        for (size_t k = c.leading.size(); k < profile.Records.size(); ++k)
            EXPECT_EQ(+profile.Records[k].Op, 10) << c.what << " " << k;
        // The end of the curve is a computed floating point value, so it is compared with a
        // tolerance.
        EXPECT_NEAR(+profile.Records.back().X, c.endX, 1e-4) << c.what;
        EXPECT_NEAR(+profile.Records.back().Y, c.endY, 1e-4) << c.what;
    }
}

TEST_F(StandardProfilesTest, TheHandlesFollowTheSizesAndAngles) {
    // Rising, 10 high and 30 wide: L = sqrt(1000) / 3 is the handle in X, 10 (the height
    // above the base) the one in Y.
    TStandardProfile profile;
    BuildStandardProfile(0, Params(10, 0, 30, 0, 0), profile);
    // This is a third of the straight distance from start to end, sqrt(10 * 10 + 30 * 30) / 3,
    // about 10.54. With both angles at 0 the handles lie level: the first at height 0, the second
    // 10.54 before the end at height 10.
    const double l = std::sqrt(1000.0) / 3;
    EXPECT_NEAR(+profile.HandleLength, l, 1e-5);
    EXPECT_NEAR(+profile.P1.X, l, 1e-5);
    EXPECT_NEAR(+profile.P1.Y, 0, 1e-6);
    EXPECT_NEAR(+profile.P2.X, 30 - l, 1e-5);
    EXPECT_NEAR(+profile.P2.Y, 10, 1e-6);
    // From a base of 2 at 90 degrees: the first handle points straight up by the height
    // above the base (8, less than L).
    BuildStandardProfile(0, Params(10, 2, 30, 90, 0), profile);
    EXPECT_NEAR(+profile.P0.Y, 2, 1e-6);
    // At 90 degrees nothing of the handle goes into X. In Y it ends at the base plus its length, 2
    // + 8 = 10.
    EXPECT_NEAR(+profile.P1.X, 0, 1e-5);
    EXPECT_NEAR(+profile.P1.Y, 10, 1e-5);
    // The step curve with a base ends with a drop to 0 at its width.
    BuildStandardProfile(2, Params(10, 4, 30, 0, 0), profile);
    // The last record but one is the end of the curve at the base height of 4, and the last one is
    // the foot at 0.
    EXPECT_NEAR(+profile.Records[profile.Records.size() - 2].Y, 4, 1e-4);
}

// ---- The header ---------------------------------------------------------------------------------------

TEST_F(StandardProfilesTest, AWrittenProfileReadsBackItsFiveParameters) {
    struct Case {
        const char* file;
        int chooserKind;
        TProfileParameters p;
    };
    // All these numbers, 12.5 and 1.25 included, are exact in binary floating point, so they can
    // be compared for equality after the way through the file.
    const Case cases[] = {{"LINE0001.PLI", 1, Params(8, 0, 20, 0, 0)},
                          {"SPIE0001.PLI", 0, Params(12.5f, 1.25f, 40, 35, -20)},
                          {"RAND.LG1", 3, Params(6, 0.5f, 9, 10, 80)}};
    for (const Case& c : cases) {
        // Kind 3 goes through the other write function, which is given 0, the rising shape, and
        // the file is then read back as kind 3.
        if (c.chooserKind == 3) {
            WriteStandardProfileAny(c.p, 0, true, 255, Project(c.file));
        } else {
            std::string name = Project(c.file);
            WriteStandardProfile(c.p, c.chooserKind, true, 255, name);
        }
        TProfileParameters back{};
        bool valid = false;
        ReadProfileParameters(back, c.chooserKind, valid, Project(c.file));
        EXPECT_TRUE(valid) << c.file;
        EXPECT_EQ(back, c.p) << c.file;
    }
    // The falling profile's file: the header, then the curve from (0, 8) to (20, 0).
    const std::vector<TVectorRecord2D> file = test::ReadRecord2DFile(ProjectPosix("LINE0001.PLI"));
    // Four header records, then the start and the 20 points of the curve. With a base of 0 there
    // is no further leading record.
    ASSERT_EQ(file.size(), 4u + 21u);
    // The third code depends on the kind: 138 for falling, 137 for rising, as RAND.LG1 shows
    // below. The Y of the first record differs in the same way, 2 for falling and 1 for rising.
    const uint8_t ops[] = {135, 136, 138, 139};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(+file[static_cast<size_t>(k)].Op, ops[k]);
    EXPECT_EQ(+file[0].Y, 2.0f);
    EXPECT_EQ(+file[4].Op, 11);
    EXPECT_EQ(+file[4].X, 0.0f);
    EXPECT_EQ(+file[4].Y, 8.0f);
    EXPECT_NEAR(+file.back().X, 20, 1e-4);
    EXPECT_NEAR(+file.back().Y, 0, 1e-4);
    // The 13-byte file starts with the header of a rising profile; its base adds a record.
    const std::vector<TVectorRecord> lg1 = test::ReadRecordFile(ProjectPosix("RAND.LG1"));
    // The base of 0.5 makes it 22 after the header: the start, the step up to the base and 20
    // points.
    ASSERT_EQ(lg1.size(), 4u + 22u);
    EXPECT_EQ(+lg1[0].Op, 135);
    EXPECT_EQ(+lg1[0].Y, 1.0f);
    EXPECT_EQ(+lg1[2].Op, 137);
}

TEST_F(StandardProfilesTest, OnlyAHeaderOfTheChoosersKindIsTaken) {
    const TProfileParameters before = Params(1, 2, 3, 4, 5);
    struct Case {
        const char* what;
        std::vector<TVectorRecord2D> records;
        bool valid, taken, warned;
    };
    // In the last case {136, 9, 8} holds height 9 and width 8, {137, 7, 6} base 7 and start angle
    // 6, and {139, 5, 0} end angle 5, which makes Params(9, 7, 8, 6, 5). The other three cases
    // must leave the parameters alone, and just the header of the wrong kind brings up a message.
    const Case cases[] = {
        {"a free profile", {{11, 0, 0}, {10, 1, 1}, {10, 2, 1}, {10, 3, 0}}, true, false, false},
        {"a mark below 7 is no header", {{135, 6, 1}, {136, 9, 9}, {137, 9, 9}, {139, 9, 0}}, false, false, false},
        {"a header of the falling kind", {{135, 7, 2}, {136, 9, 9}, {138, 9, 9}, {139, 9, 0}}, false, false, true},
        {"a rising header", {{135, 7, 1}, {136, 9, 8}, {137, 7, 6}, {139, 5, 0}}, true, true, false},
    };
    for (const Case& c : cases) {
        test::WriteRecord2DFile(ProjectPosix("P.PLI"), c.records);
        // The list of shown boxes grows from case to case, so the count is compared with the one
        // taken here.
        const size_t boxes = script::BoxesShown().size();
        if (c.warned) script::PushBoxAnswer(platform::IDOK);
        TProfileParameters p = before;
        // Starts as the opposite of the expected value, so a call that does not set it fails the
        // check.
        bool valid = !c.valid;
        ReadProfileParameters(p, 0, valid, Project("P.PLI"));
        EXPECT_EQ(valid, c.valid) << c.what;
        EXPECT_EQ(p, c.taken ? Params(9, 7, 8, 6, 5) : before) << c.what;
        ASSERT_EQ(script::BoxesShown().size(), boxes + (c.warned ? 1 : 0)) << c.what;
        if (c.warned) {
            EXPECT_NE(script::BoxesShown().back().text.find("Falscher Spiegelverlauf!"), std::string::npos);
        }
    }
    // A file that is not there changes nothing, valid included.
    TProfileParameters p = before;
    bool valid = false;
    ReadProfileParameters(p, 0, valid, Project("NONE.PLI"));
    EXPECT_FALSE(valid);
    EXPECT_EQ(p, before);
}

TEST_F(StandardProfilesTest, AnExistingFileIsOverwrittenOnlyAfterYes) {
    // The old file has two records, so the 21 of the new profile show that it was replaced.
    test::WriteRecord2DFile(ProjectPosix("OLD.PLI"), {{11, 0, 0}, {10, 1, 1}});
    std::string name = Project("OLD.PLI");
    script::PushBoxAnswer(kIdYes);
    WriteStandardProfile(Params(5, 0, 10, 0, 0), 0, false, 255, name);
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_NE(script::BoxesShown().back().text.find("existiert"), std::string::npos);
    EXPECT_EQ(test::ReadRecord2DFile(ProjectPosix("OLD.PLI")).size(), 21u);

    // No, and no other name chosen: the file stays.
    script::PushBoxAnswer(platform::IDNO);
    script::FileDialogCancel();
    WriteStandardProfile(Params(5, 0, 10, 0, 0), 0, true, 255, name);
    EXPECT_EQ(test::ReadRecord2DFile(ProjectPosix("OLD.PLI")).size(), 21u);
}

// ---- The chooser --------------------------------------------------------------------------------------

class ProfileChooserTest : public StandardProfilesTest {
protected:
    void SetUp() override {
        StandardProfilesTest::SetUp();
        test::SetUpDialogScreen();
        // A button state left by an earlier test could otherwise look like a button still held
        // down.
        MouseButtons = 0;
        script::SetDeliverOnWait(true);
        // Connects the chooser hook that TearDown clears again, so that this wiring does not reach
        // into other tests.
        RegisterStandardProfileHooks();
    }
    void TearDown() override {
        ChooseProfileCurveHook = nullptr;  // wiring, which no module reset touches
        StandardProfilesTest::TearDown();
    }
    // The panel's controls as the chooser lays them out.
    int PanelX2() const { return ScreenWidth; }
    int PanelY1() const { return GraphicArea.Y1 + 15; }
    // Buttons count from the right edge, 26 pixels apart, and the 11 puts the click inside one:
    // index 0 lies 11, index 1 lies 37 and index 3 lies 89 pixels left of the edge. Index 0 leaves
    // the chooser without accepting, 1 is OK and 3 opens a file.
    void ClickButton(int index) { script::Click(script::Button::Left, PanelX2() - 26 * index - 11, PanelY1() + 12); }
    void ClickOk() { ClickButton(1); }
};

TEST_F(ProfileChooserTest, AcceptedParametersGoToTheNextFreeNameAndTheStore) {
    // Numbers 1 to 3 are taken, so the chooser has to go on to 0004. The prefix depends on the
    // kind: LINE for 1, SPIE for 0.
    for (const char* name : {"LINE0001.PLI", "LINE0002.PLI", "LINE0003.PLI"})
        test::WriteRecord2DFile(ProjectPosix(name), {{11, 0, 0}, {10, 1, 1}});
    // The chooser starts from the stored parameters, so OK without any entry accepts exactly
    // these.
    StoreProfileParameters(1, Params(8, 0, 20, -10, 15));
    const TProfileParameters rising = StoredProfileParameters(0);
    std::string name;
    TScreenRect noPreview{};
    // The click has to be queued before the call, because ChooseToolProfile returns after the
    // panel has closed.
    ClickOk();
    ChooseToolProfile(name, 255, noPreview, 1);
    EXPECT_EQ(name, Project("LINE0004.PLI"));
    TProfileParameters back{};
    bool valid = false;
    ReadProfileParameters(back, 1, valid, name);
    EXPECT_TRUE(valid);
    EXPECT_EQ(back, Params(8, 0, 20, -10, 15));
    // Kind 0 keeps its own parameters.
    EXPECT_EQ(StoredProfileParameters(0), rising);
}

TEST_F(ProfileChooserTest, CancelledOrRightClickedNothingIsWritten) {
    StoreProfileParameters(0, Params(10, 0, 30, 0, 0));
    // Tries both ways out in turn. The second round is offered number 0001 again, because the
    // first wrote no file.
    for (bool right : {false, true}) {
        std::string name;
        TScreenRect noPreview{};
        if (right)
            script::Click(script::Button::Right, 400, 400);
        else
            ClickButton(0);
        ChooseToolProfile(name, 255, noPreview, 0);
        // The name comes back filled after a cancel too, so a caller cannot recognise a cancel by
        // an empty name.
        EXPECT_EQ(name, Project("SPIE0001.PLI"));
        EXPECT_FALSE(test::PosixFileExists(ProjectPosix("SPIE0001.PLI")));
    }
}

TEST_F(ProfileChooserTest, AProfileOfTheOtherKindOpenedIsTakenAsAFreeProfile) {
    std::string falling = Project("LINE0001.PLI");
    // Kind 1 gives the file a falling header, which the chooser of kind 0 below does not take as
    // its own.
    WriteStandardProfile(Params(8, 0, 20, 0, 0), 1, true, 255, falling);
    StoreProfileParameters(0, Params(10, 0, 30, 0, 0));
    std::string name;
    TScreenRect noPreview{};
    ClickButton(3);  // "OEFFNEN"
    script::FileDialogAccept(Project("LINE0001.PLI"));
    // The queue follows the order in which the chooser asks: button, file dialog, message. No OK
    // click is queued after it, as opening the file already ends the choice.
    script::PushBoxAnswer(platform::IDOK);  // "Falscher Spiegelverlauf!"
    ChooseToolProfile(name, 255, noPreview, 0);
    EXPECT_NE(script::BoxesShown().back().text.find("Falscher Spiegelverlauf!"), std::string::npos);
    EXPECT_NE(name.find("LINE0001.PLI"), std::string::npos);
    TReliefModelSettings s{};
    ReadParamSection(kReliefModelSection, &s, sizeof s);
    EXPECT_EQ(s.Byte331, 6);
    // The stored parameters of kind 0 stay.
    EXPECT_EQ(StoredProfileParameters(0), Params(10, 0, 30, 0, 0));
}

TEST_F(ProfileChooserTest, TheEditorButtonOpensThePolylineEditorWithoutItsSeventhButton) {
    StoreProfileParameters(0, Params(10, 0, 30, 0, 0));
    std::string name;
    TScreenRect noPreview{};
    // Static storage lets the lambda below use the list without capturing it. The list is cleared
    // because it would keep its content if the test ran again.
    static std::vector<size_t> buttons;
    buttons.clear();
    // Takes the place of the editor's button panel and notes how many buttons it is given, one
    // entry per call.
    ShapeButtonPanelTestSeam = [](const std::vector<std::string>& names) -> int16_t {
        buttons.push_back(names.size());
        return 0;  // the editor is closed at once
    };
    script::Click(script::Button::Left, PanelX2() - 100, GraphicArea.Y1 + 350 - 18);
    // When the editor has closed, the chooser is still open and needs a cancel of its own.
    ClickButton(0);
    // Cleared here, so that a null pointer after the call shows that nothing set it in between.
    LastStandInRoutine = nullptr;
    ChooseToolProfile(name, 255, noPreview, 0);
    // Taken out again at once, since the seam is global and would act in later tests.
    ShapeButtonPanelTestSeam = nullptr;
    EXPECT_EQ(buttons, std::vector<size_t>{6}) << "mode 2: no seventh button";
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_EQ(LastStandInRoutine, nullptr);
    EXPECT_FALSE(test::PosixFileExists(ProjectPosix("SPIE0001.PLI")));
}

TEST_F(ProfileChooserTest, AnAngleOutsideItsLimitsIsAskedAgain) {
    StoreProfileParameters(0, Params(10, 0, 30, 0, 0));
    // The start angle of a rising profile lies in 0 .. 90: 95 is refused, 45 taken; Enter
    // moves on to the end angle, which keeps its value when OK is clicked.
    const int row = (GraphicArea.Y1 + 15 + 194) / 16 + 1 + 3;
    // Text rows are 16 pixels high. The division finds the whole row for the panel's offset, and
    // the 9 puts the click inside it. If the graphic area began at 15, the row would be 224 / 16 +
    // 4 = 18 and y 16 * 18 + 9 = 297.
    script::Click(script::Button::Left, ScreenWidth - 8 - 32, 16 * row + 9);
    // The \r is Enter and ends an entry. The refused 95 keeps the chooser on the same field, so
    // the next text is a second try at the start angle.
    script::TypeText("95\r");
    script::TypeText("45\r");
    ClickOk();
    std::string name;
    TScreenRect noPreview{};
    ChooseToolProfile(name, 255, noPreview, 0);
    EXPECT_EQ(StoredProfileParameters(0), Params(10, 0, 30, 45, 0));
    TProfileParameters back{};
    bool valid = false;
    // The written file has to carry the same numbers as the store, with 45 and not the refused 95.
    ReadProfileParameters(back, 0, valid, name);
    EXPECT_EQ(back, Params(10, 0, 30, 45, 0));
}

}  // namespace
}  // namespace zevo
