// The file commands driven as a user drives them, with scripted answers to every box
// and dialog: open a project from the list, check its layers, save it under another
// name; merge and save questions; damaged and missing files.
#include "core/ProgramState.h"
#include "shell/ProjectCommands.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ShortString.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/ProjectFiles.h"
#include "shell/ProjectList.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/ProjectImage.h"
#include "text/SignText.h"
#include "tooltable/ToolTable.h"
#include "ui/ErrorReporter.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string Msg(int16_t n) { return DosTextToAnsi(GetMessageText(n, -40)); }

class ProjectCommandsTest : public test::DrawingFolderTest {
protected:
    std::string NameSection(int16_t section) {
        ShortString<255> name;
        ReadParamSection(section, &name, sizeof name);
        return name.str();
    }
    void SetNameSection(int16_t section, const std::string& text) {
        const ShortString<255> name(text);
        WriteParamSection(section, &name, sizeof name);
    }

    // A project of three layers as the project writer lays it out: two text lines, the
    // guide lines, tools 0..15, a frame and the two properties its contours refer to.
    test::ProjectImage ThreeLayerProject() {
        test::ProjectImage p;
        p.header.SignFrame = TWorldRect{1, 0, 0, 5, 400, 300};
        p.header.MarginLeft = 5;
        p.header.MarginTop = 6;
        p.header.MarginRight = -7;
        p.header.MarginBottom = 8;
        p.header.MarginFlags = 3;
        p.header.Gr = 150;
        p.header.Kl = 75;
        p.header.Wa = 1;
        p.header.Nr = 1;
        p.header.LayoutDistance = 3;
        p.header.FileNote[0] = "Kunde Meier";
        p.header.FileNote[3] = "Messingschild";
        p.lines = {test::MakeTextLine("Praxis", 0), test::MakeTextLine("Dr. Meier", 2)};
        p.vectors = {{op::PenChange, 0, 0, 0},     {op::ContourStart, 0, 0, -1001}, {op::Point, 50, 0, 0},
                     {op::Point, 50, 50, 0},       {op::Point, 0, 0, 0},            {op::PenChange, 1, 0, 0},
                     {op::ContourStart, 10, 10, 0}, {op::Point3D, 20, 20, -1},      {op::RapidMove, 0, 0, 5},
                     {op::PenChange, 2, 0, 0},     {op::ContourStart, 5, 5, -1002}, {op::Point, 6, 6, 0},
                     {op::ContourStart, 7, 7, -1001}, {op::Point, 8, 8, 0},         {op::PathEnd, 0, 0, 0}};
        for (int i = 0; i < 443; ++i) p.guides[i] = static_cast<uint8_t>(i * 7);
        for (int16_t i = 0; i <= 15; ++i) {
            TToolRecord tool;
            GetToolRecord(tool, i);
            tool.Pen = GetPenColour(i);
            if (i < 3) {
                tool.Name = "Werkzeug " + std::to_string(i);
                tool.FEt = 0.5f + i;
                tool.WSt = static_cast<uint16_t>(i + 1);
            }
            p.tools.push_back(tool);
        }
        p.frame = test::RecordBytes({{op::ContourStart, 0, 0, 0}, {op::Point, 400, 0, 0}, {op::Point, 400, 300, 0},
                                     {op::Point, 0, 0, 0}});
        p.properties = "#000001\r\nKONTUR 1 2.5\r\n#000002\r\nBOHRUN 3\r\n";
        return p;
    }
    std::vector<TVectorRecord> LayerOf(const test::ProjectImage& p, float pen) {
        std::vector<TVectorRecord> records;
        float current = -1;
        for (const TVectorRecord& r : p.vectors) {
            if (r.Op == op::PenChange) {
                current = r.X;
                continue;
            }
            if (current == pen) records.push_back(r);
        }
        return records;
    }
};

TEST_F(ProjectCommandsTest, OpenAThreeLayerProjectFromTheListAndSaveItUnderAnotherName) {
    test::SetUpDialogScreen();  // the font chooser opens on the screen
    const test::ProjectImage project = ThreeLayerProject();
    const std::vector<uint8_t> original = project.Bytes();
    test::WriteFileBytes(Path("Kunde.SLD"), original);
    AddToProjectList(WorkFolder + "Kunde.SLD", true);

    // The font of the lines is not installed: one question, answered "go on".
    script::PushBoxAnswer(test::kIdNo);
    test::QueueStages({test::ClickAt(700, 150, script::Button::Right)});  // the font chooser: cancelled
    OpenProjectListEntry(0);

    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, Msg(29));
    for (int n = 0; n <= 2; ++n) {
        EXPECT_EQ(test::RecordBytes(Layer(n)), test::RecordBytes(LayerOf(project, static_cast<float>(n)))) << n;
        EXPECT_EQ(LayerRecordCount[n], static_cast<int32_t>(LayerOf(project, static_cast<float>(n)).size())) << n;
    }
    for (int n = 3; n <= MaxLayer; ++n) EXPECT_EQ(LayerRecordCount[n], 0) << n;
    EXPECT_EQ(NameSection(kProjectNameSection), WorkFolder + "Kunde.SLD");
    EXPECT_FLOAT_EQ(PlateRect.X2, 400.0f);
    EXPECT_EQ(+PlateMargins.Op1, 3);
    EXPECT_EQ(CommandCode, 41);

    script::FileDialogAccept(WorkFolder + "Kunde2.SLD");
    EXPECT_TRUE(SaveProject(true));

    EXPECT_EQ(test::ReadFileBytes(Path("Kunde2.SLD")), original);
    EXPECT_EQ(NameSection(kProjectNameSection), WorkFolder + "Kunde2.SLD");
    EXPECT_EQ(ReadProjectList(), (std::vector<std::string>{WorkFolder + "Kunde2.SLD", WorkFolder + "Kunde.SLD"}));
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

TEST_F(ProjectCommandsTest, SaveUnderTheKnownNameAsksNothing) {
    SetLayer(0, {{op::ContourStart, 1, 1, 0}, {op::Point, 2, 2, 0}});
    SetNameSection(kProjectNameSection, WorkFolder + "Da.SLD");
    EXPECT_TRUE(SaveProject(false));
    EXPECT_TRUE(test::PosixFileExists(Path("Da.SLD")));
    EXPECT_TRUE(script::BoxesShown().empty());

    // A name that is not a full ".SLD" name is asked for; cancelling saves nothing.
    SetNameSection(kProjectNameSection, "Zeichnung.LG1");
    script::FileDialogCancel();
    EXPECT_FALSE(SaveProject(false));
}

TEST_F(ProjectCommandsTest, EmptyDrawingIsNotSaved) {
    EXPECT_FALSE(SaveProject(true));
    EXPECT_FALSE(AskSaveDrawing());
    EXPECT_FALSE(SaveDrawingOnQuestion());
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(ProjectCommandsTest, FailedSaveCountsAsNotSaved) {
    SetLayer(0, {{op::Point, 1, 1, 0}});
    SetNameSection(kProjectNameSection, WorkFolder + "Voll.SLD");
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "Voll.SLD");
    script::PushBoxAnswer(test::kIdOk);
    EXPECT_FALSE(SaveProject(false));
    platform::ClearFaults();
    EXPECT_FALSE(test::PosixFileExists(Path("Voll.SLD")));
}

TEST_F(ProjectCommandsTest, SaveQuestionBeforeOpening) {
    SetLayer(0, {{op::Point, 1, 1, 0}});
    // Yes, but the save dialog is cancelled: the open command ends there.
    script::PushBoxAnswer(test::kIdYes);
    script::FileDialogCancel();
    OpenDrawingWithSaveQuestion();
    EXPECT_EQ(Layer(0).size(), 1u);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, Msg(605) + "\r\n" + Msg(40));

    // No: the open dialog follows and the chosen file replaces the drawing.
    WriteRecords("Neu.LG1", {{op::ContourStart, 3, 3, 0}, {op::Point, 4, 4, 0}, {op::Point, 5, 5, 0}});
    script::PushBoxAnswer(test::kIdNo);
    script::FileDialogAccept(WorkFolder + "Neu.LG1");
    OpenDrawingWithSaveQuestion();
    EXPECT_EQ(Layer(0).size(), 3u);
    EXPECT_EQ(NameSection(kImportFolderSection), WorkFolder);
    EXPECT_EQ(ReadProjectList().front(), WorkFolder + "Neu.LG1");

    // The command-line file: yes and a cancelled save dialog mean "open nothing".
    script::PushBoxAnswer(test::kIdYes);
    script::FileDialogCancel();
    EXPECT_TRUE(SaveDrawingOnQuestion());
}

TEST_F(ProjectCommandsTest, MergeOfAVectorFileGoesIntoTheCurrentLayer) {
    SetLayer(0, {{op::Point, 1, 1, 0}});
    WriteRecords("Dazu.LG1", {{op::ContourStart, 3, 3, 0}, {op::Point, 4, 4, 0}});
    test::WriteFileText(Path("LG_LDP.TMP"), "x");
    CurrentLayer = 5;
    ImportVectorFileNamed(WorkFolder + "Dazu.LG1", kSldMerge);
    EXPECT_EQ(Layer(0).size(), 1u);
    EXPECT_EQ(Layer(5).size(), 2u);
    EXPECT_EQ(LayerRecordCount[5], 2);
    EXPECT_FALSE(test::PosixFileExists(Path("LG_LDP.TMP")));
}

TEST_F(ProjectCommandsTest, AMergeKeepsTheActiveObjectsInTheDrawing) {
    WriteRecords("VekAR1.TMP", {{op::ContourStart, 7, 7, 0}, {op::Point, 8, 8, 0}});
    ActiveBufferInUse = 1;
    WriteRecords("Dazu.LG1", {{op::ContourStart, 3, 3, 0}, {op::Point, 4, 4, 0}});
    CurrentLayer = 2;
    ImportVectorFileNamed(WorkFolder + "Dazu.LG1", kSldMerge);
    EXPECT_EQ(Layer(2).size(), 4u);
    EXPECT_EQ(ActiveBufferInUse, 0);
}

TEST_F(ProjectCommandsTest, DamagedProjectLeavesTheDrawingAndItsName) {
    SetLayer(0, {{op::Point, 1, 1, 0}});
    SetNameSection(kProjectNameSection, WorkFolder + "Alt.SLD");
    SignParams.LineCount = 0;
    PutSignParams(SignParams, 0);
    const std::vector<uint8_t> signText = test::ReadFileBytes(Path("HS01.TMP"));
    test::WriteFileBytes(Path("Kaputt.SLD"), test::ReadFileBytes(test::FixturePath("broken/offset_past_end.SLD")));

    EXPECT_FALSE(OpenDrawingFile(WorkFolder + "Kaputt.SLD", 0));

    EXPECT_EQ(CalcErrorCode, kErrBlock);
    EXPECT_EQ(Layer(0).size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")), signText);
    EXPECT_EQ(NameSection(kProjectNameSection), WorkFolder + "Alt.SLD");
}

// A damaged project chosen with "Zeichnung laden" is reported with the file error at once
// and never enters the project list; the drawing and the picked objects stay.
TEST_F(ProjectCommandsTest, ADamagedProjectIsReportedAndLeavesTheProjectList) {
    SetLayer(0, {{op::Point, 1, 1, 0}});
    WriteRecords("VekAR1.TMP", {{op::ContourStart, 7, 7, 0}, {op::Point, 8, 8, 0}});
    ActiveBufferInUse = 1;
    WriteRecords("Gut.LG1", {{op::ContourStart, 3, 3, 0}, {op::Point, 4, 4, 0}});
    AddToProjectList(WorkFolder + "Gut.LG1", true);
    const std::vector<std::string> list = ReadProjectList();
    test::WriteFileBytes(Path("Kaputt.SLD"), test::ReadFileBytes(test::FixturePath("broken/negative_offset.SLD")));

    script::PushBoxAnswer(test::kIdNo);  // the drawing is not saved first
    script::FileDialogAccept(WorkFolder + "Kaputt.SLD");
    script::PushBoxAnswer(test::kIdOk);
    script::PushBoxAnswer(test::kIdOk);
    BeginCommandMessages();
    OpenDrawingWithSaveQuestion();

    ASSERT_EQ(script::BoxesShown().size(), 3u);
    EXPECT_EQ(script::BoxesShown()[1].caption, kErrorCaption);
    EXPECT_EQ(script::BoxesShown()[1].text, " File-Error IOResult=1011");
    // Then the refusal names the file.
    EXPECT_NE(script::BoxesShown()[2].text.find("Kaputt.SLD"), std::string::npos) << script::BoxesShown()[2].text;
    EXPECT_EQ(ReadProjectList(), list);
    EXPECT_EQ(CalcErrorCode, 0) << "reported once, not again by the command loop";
    EXPECT_EQ(Layer(0).size(), 3u) << "the picked contour went back into the drawing";

    // From the list: a project that became damaged is reported and does not move up.
    AddToProjectList(WorkFolder + "Kaputt.SLD", false);
    AddToProjectList(WorkFolder + "Gut.LG1", true);
    script::PushBoxAnswer(test::kIdNo);
    script::PushBoxAnswer(test::kIdOk);
    BeginCommandMessages();
    OpenProjectListEntry(1);
    ASSERT_EQ(script::BoxesShown().size(), 5u);
    EXPECT_EQ(script::BoxesShown()[4].text, " File-Error IOResult=1011");
    EXPECT_EQ(ReadProjectList().front(), WorkFolder + "Gut.LG1");
}

// A full disk fails every write of a save: the layers' active objects, the project, the
// settings and the error the command leaves. The user gets one clear box per command (the
// write error); the others go to the event log (which the full disk refuses here too).
TEST_F(ProjectCommandsTest, AFullDiskGivesOneMessagePerFailedCommand) {
    SetLayer(0, {{op::ContourStart, 1, 1, 0}, {op::Point, 2, 2, 0}});
    SetNameSection(kProjectNameSection, WorkFolder + "Voll.SLD");
    auto saveCommand = [this] {
        WriteRecords("VekAR1.TMP", {{op::ContourStart, 7, 7, 0}, {op::Point, 8, 8, 0}});
        ActiveBufferInUse = 1;
        BeginCommandMessages();
        EXPECT_FALSE(SaveProject(false));
        ReportCalcError();  // as the command loop does after each command
    };
    for (int i = 0; i < 2; ++i) script::PushBoxAnswer(test::kIdOk);
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "", -1);

    saveCommand();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, Msg(kMsgWriteError));
    EXPECT_EQ(CalcErrorCode, 0);

    saveCommand();  // the next command says it again, once
    EXPECT_EQ(script::BoxesShown().size(), 2u);
    platform::ClearFaults();
}

// A project the program saved comes back whole through "Zeichnung laden", and nothing
// asks to save the drawing the load just made.
TEST_F(ProjectCommandsTest, ASavedProjectIsOpenedThroughTheOpenDialog) {
    const std::vector<TVectorRecord> rectangle = {
        {op::ContourStart, 0, 0, 0}, {op::Point, 100, 0, 0}, {op::Point, 100, 60, 0}, {op::Point, 0, 0, 0}};
    const std::vector<TVectorRecord> circle = {{op::ContourStart, 30, 30, 0}, {op::Point, 40, 30, 0}};
    SetLayer(0, rectangle);
    SetLayer(2, circle);
    SetNameSection(kProjectNameSection, WorkFolder + "Rechteck.DXF");
    script::FileDialogAccept(WorkFolder + "Rechteck.SLD");
    ASSERT_TRUE(SaveProject(false));
    SetLayer(0, {});
    SetLayer(2, {});
    SetNameSection(kProjectNameSection, "");

    script::FileDialogAccept(WorkFolder + "Rechteck.SLD");
    OpenDrawingWithSaveQuestion();

    EXPECT_EQ(test::RecordBytes(Layer(0)), test::RecordBytes(rectangle));
    EXPECT_EQ(test::RecordBytes(Layer(2)), test::RecordBytes(circle));
    EXPECT_EQ(LayerRecordCount[0], 4);
    EXPECT_EQ(NameSection(kProjectNameSection), WorkFolder + "Rechteck.SLD");
    EXPECT_TRUE(script::BoxesShown().empty());
    ASSERT_EQ(script::FileDialogsShown().size(), 2u);
    EXPECT_FALSE(script::FileDialogsShown()[1].save);
}

// A load the user cancels at the font question of a text line leaves the drawing, its
// name, its sign text and the project list as they were, and reports no file error.
TEST_F(ProjectCommandsTest, ALoadCancelledAtTheFontQuestionChangesNothing) {
    test::SetUpDialogScreen();  // the font chooser opens on the screen
    test::ProjectImage project = ThreeLayerProject();
    project.lines = {test::MakeTextLine("Praxis", 0)};
    test::WriteFileBytes(Path("Kunde.SLD"), project.Bytes());
    SetLayer(0, {{op::ContourStart, 1, 1, 0}, {op::Point, 2, 2, 0}});
    SetNameSection(kProjectNameSection, WorkFolder + "Alt.SLD");
    const std::vector<uint8_t> signText = test::ReadFileBytes(Path("HS01.TMP"));
    AddToProjectList(WorkFolder + "Kunde.SLD", true);
    const std::vector<std::string> list = ReadProjectList();

    for (int route = 0; route < 2; ++route) {
        SCOPED_TRACE(route == 0 ? "open dialog" : "project list");
        script::Reset();
        script::PushBoxAnswer(test::kIdNo);   // the drawing is not saved first
        script::PushBoxAnswer(test::kIdYes);  // the font question: cancel the load
        test::QueueStages({test::ClickAt(700, 150, script::Button::Right)});  // the font chooser: cancelled
        BeginCommandMessages();
        if (route == 0) {
            script::FileDialogAccept(WorkFolder + "Kunde.SLD");
            OpenDrawingWithSaveQuestion();
        } else {
            OpenProjectListEntry(0);
        }
        ASSERT_EQ(script::BoxesShown().size(), 2u);
        EXPECT_EQ(script::BoxesShown()[1].text, Msg(29));
        EXPECT_EQ(CalcErrorCode, 0);
        EXPECT_EQ(Layer(0).size(), 2u);
        EXPECT_EQ(LayerRecordCount[0], 2);
        EXPECT_EQ(NameSection(kProjectNameSection), WorkFolder + "Alt.SLD");
        EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")), signText);
        EXPECT_EQ(ReadProjectList(), list);
    }
}

TEST_F(ProjectCommandsTest, MissingListEntryWarns) {
    AddToProjectList(WorkFolder + "Weg.SLD", false);
    script::PushBoxAnswer(test::kIdOk);
    OpenProjectListEntry(0);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, Msg(49));
}

// The note typed in the file-note form goes into the path file and the sign header; a
// cancelled form keeps the note as it was.
TEST_F(ProjectCommandsTest, PathFileIsSavedWithItsFolderRememberedAndTheNoteTyped) {
    WriteRecords("Pfad.TMP", {{op::ContourStart, 0, 0, 0}});
    EXPECT_FALSE(SavePathFileTo(WorkFolder + "Pfad.TMP", WorkFolder + "P.SLD", kSldPathFile));
    EXPECT_TRUE(script::FormsShown().empty());
    WriteRecords("Pfad.TMP", {{op::ContourStart, 0, 0, 0}, {op::Point, 1, 0, 0}});
    SignParams.FileNote[0] = "alt";
    script::NoteFormAnswer("Schild\r\nMessing", true);
    EXPECT_TRUE(SavePathFileTo(WorkFolder + "Pfad.TMP", WorkFolder + "P.SLD", kSldPathFile));
    EXPECT_EQ(NameSection(kPathFileFolderSection), WorkFolder);
    const std::vector<uint8_t> file = test::ReadFileBytes(Path("P.SLD"));
    EXPECT_EQ(file.size(), static_cast<size_t>(kSignParamsSize + 26));
    ASSERT_EQ(script::FormsShown().size(), 1u);
    EXPECT_EQ(script::FormsShown()[0].caption, Msg(2824));
    EXPECT_EQ(script::FormsShown()[0].text, "alt\r\n\r\n\r\n");
    TSignParams saved;
    std::memcpy(&saved, file.data(), sizeof saved);
    EXPECT_EQ(saved.FileNote[0].str(), "Schild");
    EXPECT_EQ(saved.FileNote[1].str(), "Messing");
    EXPECT_EQ(saved.FileNote[2].str(), "");
    EXPECT_EQ(SignParams.FileNote[1].str(), "Messing");

    script::NoteFormAnswer("weg", false);
    EditPathFileNote();
    EXPECT_EQ(SignParams.FileNote[0].str(), "Schild");
    EXPECT_EQ(SignParams.FileNote[1].str(), "Messing");
}

// A note of more than four lines asks before the form closes, in the chosen language.
TEST_F(ProjectCommandsTest, TheTooLongNoteQuestionIsInTheChosenLanguage) {
    const struct {
        const char* language;
        const char* caption;
        const char* question;  // Windows code page
    } cases[] = {{"DE", "Abfrage", "Notiz auf 4 x 50 Zeichen k\xFCrzen?"},
                 {"EN", "Question", "Cut the note to 4 x 50 characters?"}};
    for (const auto& c : cases) {
        test::UseMessagesOf(c.language);
        const size_t shown = script::BoxesShown().size();
        script::NoteFormAnswer("1\r\n2\r\n3\r\n4\r\n5", true);
        script::PushBoxAnswer(platform::IDYES);
        EditPathFileNote();
        ASSERT_EQ(script::BoxesShown().size(), shown + 1) << c.language;
        EXPECT_EQ(script::BoxesShown().back().caption, c.caption);
        EXPECT_EQ(script::BoxesShown().back().text, c.question);
        EXPECT_EQ(SignParams.FileNote[3].str(), "4");
    }
    test::UseMessagesOf("DE");
}

}  // namespace
}  // namespace zevo
