// The text exports that write a user's file beside it and rename (DATRON programs, Nill &
// Ritz LOG files, HP-GL plot files, DXF drawings, EPS pictures): a full disk, a file that
// cannot be created, synced or renamed, and a kill -9 while writing each leave the old file
// byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/SaveErrors.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/TimeFormat.h"
#include "core/VectorRecords.h"
#include "formats/DatronMcr.h"
#include "formats/DxfExport.h"
#include "formats/EpsExport.h"
#include "formats/HpglFile.h"
#include "formats/NillRitzLog.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/SaveFaults.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

struct Export {
    const char* what;
    const char* target;
    void (*write)(const std::string& source, const std::string& target);
};

const Export kExports[] = {
    {"DATRON", "OLD.MCR", [](const std::string& s, const std::string& t) { WriteDatronMcr(s, t, true); }},
    {"Nill & Ritz", "OLD.LOG", [](const std::string& s, const std::string& t) { WriteNillRitzLog(s, t); }},
    {"HP-GL", "OLD.PLT", [](const std::string& s, const std::string& t) { WriteHpglFile(s, t); }},
    {"DXF", "OLD.DXF", [](const std::string& s, const std::string& t) { WriteDxfFile(s, t, 3, 1, kDxfFormPolylines); }},
    {"EPS", "OLD.EPS", [](const std::string& s, const std::string& t) { WriteEpsFile(s, t, 0); }},
};

// Contours of lines: every 50th record starts a new one.
Records Paths(int count) {
    Records paths;
    for (int k = 0; k < count; ++k)
        paths.push_back({static_cast<uint8_t>(k % 50 == 0 ? op::ContourStart : op::Point), static_cast<float>(k % 997),
                         static_cast<float>(k % 13), 0});
    return paths;
}

class ExportSaveFaultsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        SetFixedClock(ClockMoment{2026, 3, 7, 9, 5, 2, 0});
        PlateRect = {1, 0, 0, 5, 1000, 20};
    }
};

// Each fault leaves the old file, no temporary, and is reported: the short write of a full
// disk by message 8 with the file kept and its name, the others by the file routines' error code, which the export menu shows.
TEST_F(ExportSaveFaultsTest, AFailedExportLeavesTheOldFileWhole) {
    test::WriteRecordFile(Path("paths.TMP"), Paths(2000));
    const std::vector<uint8_t> old(14600, 0x5A);
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.what);
        const std::string target = Path(e.target);
        test::WriteFileBytes(target, old);
        e.write(Path("paths.TMP"), target);
        EXPECT_NE(test::ReadFileBytes(target), old);
        for (const auto& fault : test::kSaveFaults) {
            SCOPED_TRACE(fault.what);
            test::WriteFileBytes(target, old);
            CalcErrorCode = 0;
            BeginCommandMessages();
            const size_t boxes = script::BoxesShown().size();
            for (int k = 0; k < 2; ++k) script::PushBoxAnswer(platform::IDOK);
            platform::InjectFault(fault.op, 1, fault.error, e.target, fault.times);
            e.write(Path("paths.TMP"), target);
            platform::ClearFaults();
            EXPECT_EQ(test::ReadFileBytes(target), old);
            EXPECT_FALSE(test::PosixFileExists(target + "~"));
            if (fault.op == platform::FileOp::Write) {
                ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
                EXPECT_EQ(script::BoxesShown().back().text, GetMessageText(kMsgWriteError, -39) + "\r\n" +
                                                                GetMessageText(kMsgNotSavedOldKept, -39) + "\r\n" +
                                                                target);
            } else {
                EXPECT_GT(CalcErrorCode, 0);
            }
        }
    }
}

// An export killed (kill -9) while it writes leaves the old file or the new one whole.
using ExportSaveFaultsDeathTest = ExportSaveFaultsTest;

TEST_F(ExportSaveFaultsDeathTest, AnExportKilledWhileItWritesLeavesTheOldFileWhole) {
    test::WriteRecordFile(Path("paths.TMP"), Paths(100000));
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.what);
        const std::string target = Path(e.target);
        e.write(Path("paths.TMP"), target);
        const std::vector<uint8_t> fresh = test::ReadFileBytes(target);
        test::ExpectKilledSavesLeaveAWholeFile(target, std::vector<uint8_t>(14600, 0x5A), fresh,
                                               [&] { e.write(Path("paths.TMP"), target); });
        e.write(Path("paths.TMP"), target);
        EXPECT_EQ(test::ReadFileBytes(target), fresh);
        EXPECT_FALSE(test::PosixFileExists(target + "~"));
    }
}

}  // namespace
}  // namespace zevo
