/*
 * Saves and loads machine records as files and checks that a file is either taken whole or refused
 * with one warning and an unchanged record. SetUp builds a record that passes the checks on
 * loading; the tests damage its bytes or single fields, write them to a file and load that.
 * Answers to message boxes are queued before the call that shows them, and the list of shown boxes
 * keeps growing during a test, so the tests compare its size before and after. The last test goes
 * through the file menu with a scripted click instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "machine/MachineRecordFile.h"
#include "machine/VhfDriver.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/FixtureTables.h"
#include "support/TestSupport.h"
#include "ui/NotAvailable.h"

namespace zevo {
namespace {

namespace script = platform::script;

class MachineRecordFileTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
        m = std::make_unique<TMachineRecord>();
        // The stored section fills the whole record first; the fields below are then set to values
        // the loader accepts. Each refusal case can therefore be put down to the one thing it
        // changes.
        ReadParamSection(kMachineSection, m.get(), sizeof *m);
        m->MachineType = kMachineLangMcg;
        m->CurrentZeroPoint = 3;
        m->PortNumber = 1;
        m->MachineByteSize = 8;
        m->MachineParity = 'N';
        m->LengthUnitFactor = 1.0f;
        m->StepX = m->StepY = m->StepZ = m->StepA = 0.01f;
    }
    std::vector<uint8_t> Bytes(const TMachineRecord& r) const {
        // Copies the raw memory of the record, which is also the layout of the file, so records
        // and files can be compared as byte vectors.
        std::vector<uint8_t> bytes(sizeof r);
        std::memcpy(bytes.data(), &r, sizeof r);
        return bytes;
    }
    std::unique_ptr<TMachineRecord> m;
};

TEST_F(MachineRecordFileTest, ASavedRecordReadsBackByteForByte) {
    m->TravelX = 123.5f;
    m->ToolStations[41].Length = 7.25f;
    ASSERT_TRUE(SaveMachineRecordFile(Path("MILL.PAM"), *m));
    const std::vector<uint8_t> saved = test::ReadFileBytes(Path("MILL.PAM"));
    EXPECT_EQ(saved, Bytes(*m));
    // Starts zeroed, so the values set above can only come from the file.
    auto back = std::make_unique<TMachineRecord>();
    ASSERT_TRUE(LoadMachineRecordFile(Path("MILL.PAM"), *back));
    EXPECT_EQ(Bytes(*back), Bytes(*m));
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(MachineRecordFileTest, WrongSizesAndValuesOutOfRangeAreRefusedAndTheRecordStays) {
    const std::vector<uint8_t> before = Bytes(*m);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> shorter = before;
    shorter.pop_back();
    cases.push_back({"4074 bytes", shorter});
    std::vector<uint8_t> longer = before;
    longer.push_back(0);
    cases.push_back({"4076 bytes", longer});
    cases.push_back({"empty", {}});
    // Damages a copy and returns its bytes. The record m stays valid and serves as the target of
    // each load.
    auto with = [&](auto change) {
        auto r = std::make_unique<TMachineRecord>(*m);
        change(*r);
        return Bytes(*r);
    };
    cases.push_back({"zero point 200", with([](TMachineRecord& r) { r.CurrentZeroPoint = 200; })});
    cases.push_back({"zero point 0", with([](TMachineRecord& r) { r.CurrentZeroPoint = 0; })});
    cases.push_back({"type 11", with([](TMachineRecord& r) { r.MachineType = 11; })});
    cases.push_back({"step 0", with([](TMachineRecord& r) { r.StepY = 0.0f; })});
    cases.push_back({"negative step", with([](TMachineRecord& r) { r.StepA = -0.01f; })});
    cases.push_back({"port 9", with([](TMachineRecord& r) { r.PortNumber = 9; })});
    cases.push_back({"byte size 5", with([](TMachineRecord& r) { r.MachineByteSize = 5; })});
    cases.push_back({"parity X", with([](TMachineRecord& r) { r.MachineParity = 'X'; })});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t shown = script::BoxesShown().size();
        test::WriteFileBytes(Path("BAD.PAM"), c.bytes);
        script::PushBoxAnswer(1);
        EXPECT_FALSE(LoadMachineRecordFile(Path("BAD.PAM"), *m));
        EXPECT_EQ(Bytes(*m), before);
        ASSERT_EQ(script::BoxesShown().size(), shown + 1);
        const std::string& text = script::BoxesShown().back().text;
        // The warning has three lines, and all of them must be in the one box.
        for (int16_t n : {kMsgRecordFileWrong1, kMsgRecordFileWrong2, kMsgRecordFileWrong3})
            EXPECT_NE(text.find(GetMessageText(n, -39)), std::string::npos) << n << ": " << text;
    }
}

TEST_F(MachineRecordFileTest, AFailedSaveLeavesTheOlderFileWhole) {
    ASSERT_TRUE(SaveMachineRecordFile(Path("MILL.PAM"), *m));
    const std::vector<uint8_t> older = test::ReadFileBytes(Path("MILL.PAM"));
    // Makes the new record differ from the saved one; otherwise an overwritten file would look the
    // same as the older one.
    m->TravelY = 999.0f;
    // The fault hits the write to MILL.PAM~, the name the new bytes are expected to go to first.
    // MILL.PAM itself must still hold the earlier save afterwards.
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "MILL.PAM~", -1);
    EXPECT_FALSE(SaveMachineRecordFile(Path("MILL.PAM"), *m));
    platform::ClearFaults();
    EXPECT_EQ(test::ReadFileBytes(Path("MILL.PAM")), older);
}

// The broken record files beside the fuzz target: each is taken or refused as its table
// says, and a refused one leaves the record as it was after the warning.
TEST_F(MachineRecordFileTest, TheBrokenRecordFilesGiveTheirExpectedResults) {
    const std::string folder = test::FixturePath("broken/pam/");
    const std::vector<uint8_t> before = Bytes(*m);
    const int rows = test::ForEachFixtureRow(folder + "expected.txt", [&](std::istream& fields) {
        std::string file, result;
        // Each row holds a file name and a result; a result other than "taken" counts as refused.
        fields >> file >> result;
        SCOPED_TRACE(file);
        auto r = std::make_unique<TMachineRecord>(*m);
        const size_t shown = script::BoxesShown().size();
        const bool expected = result == "taken";
        // Queued for refused files only, as a taken file shows no box and would leave the answer
        // over for a later row.
        if (!expected) script::PushBoxAnswer(1);
        const bool taken = LoadMachineRecordFile(folder + file, *r);
        // Inside the lambda a failed ASSERT ends this row, not the whole test.
        ASSERT_EQ(taken, expected);
        if (taken) {
            EXPECT_EQ(Bytes(*r), test::ReadFileBytes(folder + file));
            EXPECT_EQ(script::BoxesShown().size(), shown);
        } else {
            EXPECT_EQ(Bytes(*r), before);
            EXPECT_EQ(script::BoxesShown().size(), shown + 1);
        }
    });
    // Without this check a table with no rows would pass unnoticed.
    EXPECT_GT(rows, 0);
}

// For a vhf controller the fourth item of the menu has the controller's INI file sent
// again at the next start.
TEST_F(MachineRecordFileTest, TheVhfIniItemHasTheIniFileSentAgain) {
    m->MachineType = kMachineVhf;
    VhfInitFilePending = 0;
    // The menu stands at (ScreenWidth / 2 - 60, ScreenHeight / 2 - 64): a caption of 24
    // pixels, then items of 21 pixels from 4 pixels below it.
    const int x = ScreenWidth / 2 - 60 + 12, y = ScreenHeight / 2 - 64 + 24 + 4 + 21 * 3 + 10;
    test::QueueStages({test::ClickAt(x, y)});
    EditMachineRecordFile(*m);
    EXPECT_EQ(VhfInitFilePending, 1);
    EXPECT_EQ(LastStandInRoutine, nullptr);
    // The click must have been used up by the menu, not left in the queue.
    EXPECT_EQ(test::StagesLeft(), 0u);
}

}  // namespace
}  // namespace zevo
