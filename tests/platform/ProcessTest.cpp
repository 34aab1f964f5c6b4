#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "platform/Script.h"
#include "support/TestSupport.h"

namespace zevo::platform {
namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLine, ClassicRules) {
    const struct {
        const char* line;
        Args args;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"prog", {"prog"}},
        {"  prog  a\tb  ", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\Conv.exe\" -i:\"LKorrTiff.TIF\"", {"C:\\Program Files\\Conv.exe", "-i:LKorrTiff.TIF"}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        {"\"\"", {""}},
        {"x \"\" y", {"x", "", "y"}},
        {"\"a \"\"quoted\"\" word\"", {"a \"quoted\" word"}},
        {"a\\\\b", {"a\\\\b"}},            // backslashes not before a quote stay
        {"a\\\"b", {"a\"b"}},              // an odd count: a literal quote
        {"\"a\\\\\" b", {"a\\", "b"}},     // an even count: the quote ends the part
        {"a\\\\\\\"b", {"a\\\"b"}},        // three backslashes and a quote
        {"\"unterminated part", {"unterminated part"}},
        {"a;b c|d", {"a;b", "c|d"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

class ArgumentMappingTest : public test::ProgramFolderTest {};

TEST_F(ArgumentMappingTest, NamesBecomePathsOtherArgumentsStay) {
    std::filesystem::create_directory(Path("Tools"));
    test::WriteFileText(Path("Tools/conv.sh"), "");
    test::WriteFileText(Path("Here.sh"), "");
    test::WriteFileText(Path("Data.IGS"), "");
    const std::string folder = Folder();  // POSIX, with '/'
    std::string programNotation = folder;
    for (char& c : programNotation)
        if (c == '/') c = '\\';

    EXPECT_EQ(MapArgumentVector({programNotation + "TOOLS\\Conv.SH", "-x", programNotation + "data.igs", "a/b"}),
              (Args{folder + "Tools/conv.sh", "-x", folder + "Data.IGS", "a/b"}));
    const Args shell = MapArgumentVector({"sh", "-c", "exit 3"});
    ASSERT_EQ(shell.size(), 3u);
    EXPECT_EQ(shell[0].front(), '/') << "a bare name becomes the program found in PATH";
    EXPECT_EQ(std::filesystem::path(shell[0]).filename(), "sh");
    EXPECT_EQ(shell[2], "exit 3");
    const Args echo = MapArgumentVector({"echo", std::string("Gr\xF6\xDF" "e")});
    EXPECT_EQ(echo.at(1), "Gr\xC3\xB6\xC3\x9F" "e");
    EXPECT_EQ(MapArgumentVector({}), Args{});
}

// A bare program name is looked up in the absolute folders of PATH only: an executable
// file of that name in the current folder (the work folder, where any file can land) is
// never started in its place, not even when PATH holds "." or an empty entry.
TEST_F(ArgumentMappingTest, ABareNameIsLookedUpInThePathOnly) {
    const std::string folder = Folder();  // the current folder
    test::WriteFileText(Path("converter"), "#!/bin/sh\ntouch started-from-work-folder\n");
    std::filesystem::permissions(Path("converter"), std::filesystem::perms::owner_all);
    std::filesystem::create_directory(Path("bin"));
    test::WriteFileText(Path("bin/converter"), "#!/bin/sh\ntouch started-from-path\n");
    std::filesystem::permissions(Path("bin/converter"), std::filesystem::perms::owner_all);
    const char* saved = std::getenv("PATH");
    const std::string oldPath = saved ? saved : "";

    setenv("PATH", ("::.:" + oldPath).c_str(), 1);
    EXPECT_EQ(MapArgumentVector({"converter"}), Args{"converter"});
    EXPECT_EQ(RunProgramToEnd({"converter"}).state, ProcessState::NotStarted);
    EXPECT_EQ(StartProgram({"converter"}).state, ProcessState::NotStarted);
    EXPECT_FALSE(test::PosixFileExists(Path("started-from-work-folder")));

    setenv("PATH", (".:" + folder + "bin:" + oldPath).c_str(), 1);
    EXPECT_EQ(MapArgumentVector({"converter"}), Args{folder + "bin/converter"});
    EXPECT_TRUE(RunProgramToEnd({"converter"}).Succeeded());
    EXPECT_TRUE(test::PosixFileExists(Path("started-from-path")));
    // A name with a folder is taken as it is.
    EXPECT_TRUE(RunProgramToEnd({".\\converter"}).Succeeded());
    EXPECT_TRUE(test::PosixFileExists(Path("started-from-work-folder")));
    setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(ArgumentMappingTest, DocumentsAreRecordedNotOpenedWhenScripted) {
    ClearDocumentsOpened();
    EXPECT_TRUE(OpenDocument("C:\\HELP\\index.htm"));
    EXPECT_TRUE(OpenDocument("https://example.invalid/help"));
    EXPECT_FALSE(OpenDocument(""));
    EXPECT_EQ(DocumentsOpened(), (Args{"C:\\HELP\\index.htm", "https://example.invalid/help"}));
    ClearDocumentsOpened();
}

}  // namespace
}  // namespace zevo::platform
