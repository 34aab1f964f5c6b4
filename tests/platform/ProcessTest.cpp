#include <gtest/gtest.h>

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
    EXPECT_EQ(MapArgumentVector({"here.sh"}), Args{"./Here.sh"});
    EXPECT_EQ(MapArgumentVector({"sh", "-c", "exit 3"}), (Args{"sh", "-c", "exit 3"}));
    EXPECT_EQ(MapArgumentVector({"echo", std::string("Gr\xF6\xDF" "e")}), (Args{"echo", "Gr\xC3\xB6\xC3\x9F" "e"}));
    EXPECT_EQ(MapArgumentVector({}), Args{});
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
