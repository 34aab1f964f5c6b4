// Whole-program sessions of "Archiv verwalten" (3192) in the project menu: a scratch project
// folder holds two files of the user's and the drawing has a square in layer 0. The user
// opens the project menu with Alt+P and chooses the line by its hot key; the question
// about the project folder is answered by a button. "Speichern unter" saves the folder
// (with the drawing now saved into it) as a project archive and then empties it; "Löschen"
// empties it without an archive; "Abbruch" leaves everything; a save whose file
// selection is cancelled keeps the folder. "Archiv laden" asks the same question; there
// a save whose file selection is cancelled ends the command before another archive is
// chosen. The archive is unpacked with lhasa and compared file by file with what the
// folder held.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "e2e/MenuSession.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/ProjectArchives.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
namespace fs = std::filesystem;
using Contents = std::map<std::string, std::vector<uint8_t>>;

enum class Answer { Save, SaveCancelled, Delete, Cancel };

std::string g_folder;
Answer g_answer = Answer::Delete;
Contents g_before;  // the project folder when the question is asked
bool g_checked = false;
bool g_opening = false;  // "Archiv laden" (3194) instead of "Archiv verwalten" (3192)

std::string ProjectPosix() { return g_folder + "PROJECT/"; }
std::string ArchiveName() { return WorkFolder + "Kunde.PRO"; }
// Another project, for "Archiv laden" to open.
std::string OtherArchiveName() { return WorkFolder + "Alt.PRO"; }

Contents FolderContents(const std::string& folder) {
    Contents contents;
    if (!fs::exists(folder)) return contents;
    for (const auto& e : fs::directory_iterator(folder))
        contents[e.path().filename().string()] =
            e.is_regular_file() ? test::ReadFileBytes(e.path().string()) : std::vector<uint8_t>{'/'};
    return contents;
}

void SetUpProject() {
    fs::create_directories(ProjectPosix());
    if (g_opening) {
        test::WriteFileBytes(ProjectPosix() + "Alt.TXT", {'a', 'l', 't'});
        ASSERT_TRUE(SaveProjectArchiveTo(OtherArchiveName()));
        fs::remove(ProjectPosix() + "Alt.TXT");
    }
    test::WriteFileBytes(ProjectPosix() + "Plan.DXF", {'0', '\r', '\n', 'E', 'O', 'F'});
    test::WriteFileBytes(ProjectPosix() + "Notiz.TXT", {'T', 'o', 'r', ' ', '3'});
    test::WriteFileBytes(g_folder + "Fremd.TXT", {'x'});  // beside the project folder
    test::WriteRecordFile(g_folder + "Layer0.TMP", test::SquareContour(0, 0, 40));
    UpdateLayerRecordCounts();
}

// The left button of the question's panel ("Speichern unter"), laid out as the panel lays
// its buttons: the panel is centred in the graphic area and as wide as its widest part.
void ClickSaveButton() {
    const auto message = [](int16_t n) { return GetMessageText(n, -static_cast<int16_t>(kMessageTextLength)); };
    const auto columns = [](int pixels) { return (pixels + 7) / 8; };
    int widest = 0;
    for (int16_t n : {101, 609, 100}) widest = std::max(widest, GetLabelTextWidth(message(n).substr(0, 16)) + 16);
    const int bw = columns(widest + 16);
    int w = std::max(columns(GetLabelTextWidth("Project") + 24), 3 * bw + 4);
    for (const std::string& line : {message(2455) + " PROJECT ", message(40)})
        w = std::max(w, columns(GetLabelTextWidth(line) + 16));
    const int cx = (GraphicArea.X1 + GraphicArea.X2) / 2, cy = (GraphicArea.Y1 + GraphicArea.Y2) / 2;
    const int bottom = cy + (2 * 16 + 94) / 2 - 1;
    const int x = cx - 4 * w + 8 + 4 * bw, y = bottom - 20;
    script::MoveMouse(x, y);
    script::Click(script::Button::Left, x, y);
}

// Runs while the question waits: notes the folder, then answers.
void AnswerQuestion() {
    g_before = FolderContents(ProjectPosix());
    switch (g_answer) {
        case Answer::Save:
            ClickSaveButton();
            script::FileDialogAccept(ArchiveName());
            break;
        case Answer::SaveCancelled:
            ClickSaveButton();
            script::FileDialogCancel();
            // The selection of the archive to open, should the command go on to it.
            if (g_opening) script::FileDialogAccept(OtherArchiveName());
            break;
        case Answer::Delete: script::PressKey(platform::VK_F1); break;  // the default button
        case Answer::Cancel:  // the right button
            script::Click(script::Button::Right, (GraphicArea.X1 + GraphicArea.X2) / 2, GraphicArea.Y1 + 8);
            break;
    }
    script::Check([] { g_checked = true; });
}

void PlaySession() {
    script::Check(SetUpProject);
    script::TypeAltChar('p');  // "Projekt"
    script::TypeChar(g_opening ? 'l' : 'v');  // "Archiv laden", 3194; "Archiv verwalten", 3192
    script::Check(AnswerQuestion);
}

// The archive's members as lhasa unpacks them.
Contents ArchiveContents(const std::string& scratch) {
    const std::vector<uint8_t> file = test::ReadFileBytes(platform::MapPath(ArchiveName()));
    EXPECT_GT(file.size(), kProjectHeaderSize);
    if (file.size() <= kProjectHeaderSize) return {};
    const std::string lzh = scratch + "erg.lzh";
    test::WriteFileBytes(lzh, std::vector<uint8_t>(file.begin() + kProjectHeaderSize, file.end()));
    const std::string out = scratch + "unpacked";
    fs::create_directory(out);
    const test::ToolRun run = test::RunTool({"lhasa", "xw=" + out, lzh});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return FolderContents(out);
}

class ProjectArchiveSessionTest : public test::MenuSessionTest {
protected:
    void Run(Answer answer, bool opening = false) {
        g_folder = Folder();
        g_answer = answer;
        g_opening = opening;
        g_before.clear();
        g_checked = false;
        RunSession(PlaySession);
        ASSERT_TRUE(g_checked) << "the question was not answered";
    }
};

TEST_F(ProjectArchiveSessionTest, SavingArchivesExactlyTheFolderWithTheDrawingAndThenEmptiesIt) {
    Run(Answer::Save);
    // The drawing went into the folder as the project before the question.
    ASSERT_EQ(g_before.size(), 3u);
    EXPECT_TRUE(g_before.count("_Project.SLD"));
    EXPECT_EQ(ArchiveContents(Path("scratch_")), g_before);
    EXPECT_TRUE(FolderContents(ProjectPosix()).empty());
    EXPECT_TRUE(fs::exists(Path("Fremd.TXT")));
    EXPECT_EQ(test::ReadRecordFile(Path("Layer0.TMP")).size(), 0u);  // a new drawing
    EXPECT_EQ(LayerRecordCount[0], 0);
}

TEST_F(ProjectArchiveSessionTest, DeletingEmptiesTheFolderAndTheDrawingAndWritesNoArchive) {
    Run(Answer::Delete);
    EXPECT_EQ(g_before.size(), 3u);
    EXPECT_TRUE(FolderContents(ProjectPosix()).empty());
    EXPECT_FALSE(platform::FileExists(ArchiveName()));
    EXPECT_TRUE(fs::exists(Path("Fremd.TXT")));
    EXPECT_EQ(test::ReadRecordFile(Path("Layer0.TMP")).size(), 0u);
}

// Cancelling the question, or the file selection of the save, keeps folder and drawing.
class ProjectArchiveKeptTest : public ProjectArchiveSessionTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(ProjectArchiveKeptTest, TheFolderAndTheDrawingStay) {
    Run(GetParam());
    EXPECT_EQ(g_before.size(), 3u);
    EXPECT_EQ(FolderContents(ProjectPosix()), g_before);
    EXPECT_FALSE(platform::FileExists(ArchiveName()));
    EXPECT_EQ(test::ReadRecordFile(Path("Layer0.TMP")).size(), test::SquareContour(0, 0, 40).size());
}

// Opening another archive would replace the folder: after a save that wrote nothing the
// command ends and folder and drawing stay.
TEST_F(ProjectArchiveSessionTest, OpeningAfterACancelledSaveKeepsTheFolderAndTheDrawing) {
    Run(Answer::SaveCancelled, true);
    EXPECT_EQ(g_before.size(), 3u);
    EXPECT_EQ(FolderContents(ProjectPosix()), g_before);
    EXPECT_FALSE(platform::FileExists(ArchiveName()));
    EXPECT_EQ(test::ReadRecordFile(Path("Layer0.TMP")).size(), test::SquareContour(0, 0, 40).size());
}

INSTANTIATE_TEST_SUITE_P(Cancelled, ProjectArchiveKeptTest, ::testing::Values(Answer::Cancel, Answer::SaveCancelled),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                             return info.param == Answer::Cancel ? std::string("Question") : std::string("Save");
                         });

}  // namespace
}  // namespace zevo
