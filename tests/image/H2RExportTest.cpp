// The H2R export of a path file: the user names a new file in the selection, which asks for a
// name to save under; the file holds the path as 9-byte records (Z dropped, the tool header
// left out but for its pen), and a second export over the same name replaces it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/VectorRecords.h"
#include "image/SimulationCommands.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

class H2RExportTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpDialogScreen();
        script::MoveMouse(1000, 700);
    }
};

TEST_F(H2RExportTest, ANewFileNamedInTheSelectionGetsThePathAsNineByteRecords) {
    const std::vector<TVectorRecord> path = {{157, 1000, 0, 3},  {11, 10, 10, 0},  {10, 40, 10, 0},
                                             {12, 40, 30, 1.5f}, {10, 10, 30, 0}, {10, 10, 10, 0}};
    script::SetDeliverOnWait(true);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        test::WriteRecordFile(Path("PATH.TMP"), path);
        script::FileDialogAccept(Path("NEW.H2R"));
        if (run == 1) script::PushBoxAnswer(platform::IDYES);  // replace the file that is there
        // The pen-record question answered as preset: the records kept.
        script::TypeChar('\r');
        ExportAsH2RFile(Path("PATH.TMP"));
        ASSERT_FALSE(script::FileDialogsShown().empty());
        EXPECT_TRUE(script::FileDialogsShown().back().save) << "the selection asks for a name to save under";
        ASSERT_TRUE(test::PosixFileExists(Path("NEW.H2R")));
        EXPECT_EQ(test::ReadFileBytes(Path("NEW.H2R")).size(), path.size() * 9);
        const std::vector<TVectorRecord2D> back = test::ReadRecord2DFile(Path("NEW.H2R"));
        ASSERT_EQ(back.size(), path.size());
        EXPECT_EQ(+back[0].Op, op::PenChange);
        for (size_t i = 1; i < path.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(+back[i].Op, +path[i].Op);
            EXPECT_EQ(+back[i].X, +path[i].X);
            EXPECT_EQ(+back[i].Y, +path[i].Y);
        }
    }
}

}  // namespace
}  // namespace zevo
