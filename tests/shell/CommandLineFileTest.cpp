/*
 * Checks how a file named on the command line is handled: its extension, in any case, picks a
 * numeric kind, and a project file is then opened into the layer files. The table-driven test
 * covers only the extension. The fixture tests work on real files in the test's program folder and
 * judge the result by the bytes of Layer0.TMP.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/VectorChannels.h"
#include "shell/CommandLineFile.h"
#include "shell/ProjectCommands.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

struct KindCase {
    const char* argument;
    uint8_t kind;
};

class CommandLineFileKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(CommandLineFileKindTest, ComesFromTheUpperCasedExtension) {
    EXPECT_EQ(CommandLineFileKind(GetParam().argument), GetParam().kind);
}

// Kind 0 covers both a foreign extension and a name without one.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineFileKindTest,
                         ::testing::Values(KindCase{"x.sld", 1}, KindCase{"C:\\Schilder\\Tuer.SLD", 1},
                                           KindCase{"a.Lg1", 2}, KindCase{"b.h2r", 3}, KindCase{"c.dxf", 0},
                                           KindCase{"noextension", 0}));

class CommandLineFileTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        for (int layer = 0; layer <= MaxLayer; ++layer) EnsureFileExists(LayerFileName(layer));
    }
};

TEST_F(CommandLineFileTest, AProjectNamedInLowerCaseOpens) {
    const std::vector<uint8_t> square = test::RecordBytes(test::SquareContour(10, 10, 20));
    test::WriteFileBytes(Path("Layer0.TMP"), square);
    // The layer file was written directly, so the record counts are refreshed before the project
    // is saved.
    UpdateLayerRecordCounts();
    ASSERT_TRUE(SaveProjectTo(Path("X.SLD"), false));
    // With the layer emptied, the square can only come back from the project, saved as X.SLD but
    // opened as x.sld.
    test::WriteFileBytes(Path("Layer0.TMP"), {});
    UpdateLayerRecordCounts();
    OpenFileFromCommandLine(Path("x.sld"));
    EXPECT_EQ(test::ReadFileBytes(Path("Layer0.TMP")), square);
}

TEST_F(CommandLineFileTest, AnyOtherExtensionOrAMissingFileIsIgnored) {
    test::WriteFileText(Path("drawing.dxf"), "0\nEOF\n");
    OpenFileFromCommandLine(Path("drawing.dxf"));
    OpenFileFromCommandLine(Path("missing.sld"));
    EXPECT_TRUE(test::Boxes().empty());
    EXPECT_TRUE(test::ReadFileBytes(Path("Layer0.TMP")).empty());
}

}  // namespace
}  // namespace zevo
