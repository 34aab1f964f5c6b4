// The hooks the shell fills for the folders below it, where a test can see what the
// filled hook does: the file previews read a SOR program through the SOR reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/FilePreviews.h"

namespace zevo {
namespace {

class HookRegistryTest : public test::ProgramFolderTest {};

TEST_F(HookRegistryTest, TheFilePreviewsReadASorProgramThroughTheSorReader) {
    ASSERT_TRUE(ReadSorProgramHook.IsFilled());
    test::WriteFileText(Path("P.SOR"), "PR MAIN\r\nM 0 0\r\nD 10,5 20\r\nEND\r\n");
    std::string title;
    int16_t status = -1;
    ReadSorProgramHook(Path("P.SOR"), Path("OUT.TMP"), title, status, 255);
    EXPECT_EQ(status, 0);
    const std::vector<TVectorRecord> records = test::ReadRecordFile(Path("OUT.TMP"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].Op, op::Point);
    EXPECT_FLOAT_EQ(records[1].X, 10.5f);
    EXPECT_FLOAT_EQ(records[1].Y, 20.0f);
    // A program that cannot be opened is no success.
    status = 0;
    ReadSorProgramHook(Path("NONE.SOR"), Path("OUT.TMP"), title, status, 255);
    EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace zevo
