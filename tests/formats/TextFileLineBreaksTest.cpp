// The line-break test of text files: which of CR and LF occur in the first 255 bytes.
#include <gtest/gtest.h>

#include <string>

#include "core/CheckedFiles.h"
#include "formats/TextFileLineBreaks.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

struct BreakCase {
    const char* name;
    std::string text;
    uint8_t bits;
};

class TextFileLineBreaksTest : public test::ProgramFolderTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(TextFileLineBreaksTest, NamesTheBreaksOfTheFirst255Bytes) {
    const BreakCase& c = GetParam();
    test::WriteFileText(Path("TEXT.DXF"), c.text);
    EXPECT_EQ(+TextFileLineBreaks(Path("TEXT.DXF")), +c.bits);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextFileLineBreaksTest,
    ::testing::Values(BreakCase{"CrLf", "A\r\nB", 3}, BreakCase{"LfAlone", "A\nB", 2}, BreakCase{"CrAlone", "A\rB", 1},
                      BreakCase{"None", "AB", 0}, BreakCase{"Empty", "", 0},
                      // Byte 255 is the first one not looked at; byte 254 the last one that is.
                      BreakCase{"AfterByte255", std::string(255, 'x') + "\r\nB", 0},
                      BreakCase{"AtTheLastByteLooked", std::string(254, 'x') + "\nB", 2}),
    [](const auto& info) { return std::string(info.param.name); });

class TextFileLineBreaksFileTest : public test::ProgramFolderTest {};

TEST_F(TextFileLineBreaksFileTest, AMissingFileHasNoBreaksAndReportsTheOpen) {
    CalcErrorCode = 0;
    EXPECT_EQ(+TextFileLineBreaks(Path("NONE.DXF")), 0);
    EXPECT_EQ(CalcErrorCode, 1001);
    CalcErrorCode = 0;
}

}  // namespace
}  // namespace zevo
