// The Roland printer export: the menu's items, the job handed to the printer queue through
// the spool seam, and the parameter form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorRecords.h"
#include "exchange/RawSpooling.h"
#include "machine/HpglChannel.h"
#include "machine/HpglOutput.h"
#include "machine/RolandPrinterExport.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

// Menu answers still to be given, taken from the front by the menu seam that SetUp installs. Like
// the two lists below, it is a function static that outlives a single test, so SetUp has to clear
// it.
std::vector<int16_t>& Choices() {
    static std::vector<int16_t> choices;
    return choices;
}
// Gets one entry each time the menu is shown, so its size also counts the showings.
std::vector<std::string>& Titles() {
    static std::vector<std::string> titles;
    return titles;
}
// A snapshot taken at the moment of the hand-over. The export deletes the spool file before it
// returns, so a test could not read the contents afterwards.
struct Spooled {
    std::string name, bytes;
    bool existed = false;
};
std::vector<Spooled>& SpoolLog() {
    static std::vector<Spooled> log;
    return log;
}

// The whole settings record as raw bytes, so that a comparison before and after catches a change
// in any field, not just in those a test names.
std::vector<uint8_t> SectionBytes() {
    const TOutputSettings s = ReadOutputSettings();
    std::vector<uint8_t> bytes(sizeof s);
    std::memcpy(bytes.data(), &s, sizeof s);
    return bytes;
}

class RolandPrinterExportTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, 100000);
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        script::MoveMouse(1000, 700);
        LoadParamStore();
        TOutputSettings s = ReadOutputSettings();
        // The separator and the destination start with values other than the ',' and 'D' that item
        // 3 stores; otherwise the test could not tell whether they had been written.
        s.CoordinateSeparator = ' ';
        s.OutputDestination = 'N';
        s.PlotterStep = 0.01f;
        s.PrinterName = "Roland EGX-30";
        WriteOutputSettings(s);
        Choices().clear();
        Titles().clear();
        SpoolLog().clear();
        RunRolandMenuTestSeam = [](TChoiceMenu& menu) {
            Titles().push_back(menu.Title.str());
            // An empty queue answers 0, the same as Escape, so a menu that is shown again after
            // its last planned answer still ends.
            menu.Choice = Choices().empty() ? 0 : Choices().front();
            if (!Choices().empty()) Choices().erase(Choices().begin());
        };
        SpoolFileToPrinterTestSeam = [](const std::string& name) {
            // The name may hold backslashes. Only this copy gets slashes for the file access; the
            // log keeps the name exactly as it was handed over.
            std::string posix = name;
            std::replace(posix.begin(), posix.end(), '\\', '/');
            Spooled s{name, "", test::PosixFileExists(posix)};
            if (s.existed) s.bytes = test::ReadFileText(posix);
            SpoolLog().push_back(s);
        };
        test::WriteRecordFile(Path("JOB.TMP"), {Rec(152, 0, 0), Rec(156, 1.5f, 0.3f, 1.0f), Rec(157, 18000, 0, 1),
                                                Rec(11, 10, 10), Rec(10, 20, 10), Rec(12, 20, 20, 0.5f),
                                                Rec(10, 10, 20), Rec(27, 0, 0, -5)});
    }
    void TearDown() override {
        // The seams are globals and would otherwise stay in force for tests of other fixtures.
        RunRolandMenuTestSeam = nullptr;
        SpoolFileToPrinterTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
};

TEST_F(RolandPrinterExportTest, ItemThreeHandsTheDialect8JobToThePrinter) {
    Choices() = {3};
    ExportRolandPrinter("JOB.TMP");
    const TOutputSettings s = ReadOutputSettings();
    EXPECT_EQ(s.CoordinateSeparator, ',');
    EXPECT_EQ(s.OutputDestination, 'D');
    EXPECT_EQ(s.LastHpglDialect, 8);
    ASSERT_EQ(Titles().size(), 1u);
    EXPECT_EQ(Titles()[0], "Roland EGX-30");
    ASSERT_EQ(SpoolLog().size(), 1u);
    EXPECT_EQ(SpoolLog()[0].name, ProgramFolder + kHpglSpoolFile);
    ASSERT_TRUE(SpoolLog()[0].existed);
    EXPECT_FALSE(test::PosixFileExists(Path(kHpglSpoolFile))) << "the spool file is deleted";
    // The same job written in dialect 8 to a file, with the settings item 3 stored.
    TOutputSettings f = s;
    // Only the destination differs from what item 3 stored, so the file written next must match
    // the spooled bytes exactly.
    f.OutputDestination = 'J';
    WriteOutputSettings(f);
    WriteMachineHpgl("JOB.TMP", Path("REF.PRN"), 8);
    const std::string reference = test::ReadFileText(Path("REF.PRN"));
    EXPECT_FALSE(reference.empty());
    EXPECT_EQ(SpoolLog()[0].bytes, reference);
    // The point (20, 10) at a plotter step of 0.01 gives 20 / 0.01 = 2000 and 10 / 0.01 = 1000.
    EXPECT_NE(reference.find("2000,1000"), std::string::npos) << "the separator is a comma:\n" << reference;
}

TEST_F(RolandPrinterExportTest, EscapeAndTheOtherItemsWriteNothing) {
    const std::vector<uint8_t> before = SectionBytes();
    // Escape at once.
    ExportRolandPrinter("JOB.TMP");
    EXPECT_EQ(SectionBytes(), before);
    // The parameter form left with Escape, then the menu left with Escape.
    Choices() = {2, 0};
    // Queued before the call, because the export returns only after the form and the menu have
    // both been left.
    script::TypeChar(27);
    ExportRolandPrinter("JOB.TMP");
    EXPECT_EQ(SectionBytes(), before);
    // One showing from the first export and two from the second, before and after the form.
    EXPECT_EQ(Titles().size(), 3u) << "shown again after the form";
    EXPECT_TRUE(SpoolLog().empty());
    EXPECT_FALSE(test::PosixFileExists(Path(kHpglSpoolFile)));
}

TEST_F(RolandPrinterExportTest, TheParameterFormStoresItsValuesWithACommaOnlyWhenChanged) {
    // Accepted unchanged (F1 at once): the separator stays a blank.
    script::PressKey(platform::VK_F1);
    EditRolandPrinterParameters();
    EXPECT_EQ(ReadOutputSettings().CoordinateSeparator, ' ');
    // The park X typed over: stored, with the separator ",".
    script::TypeControlLetter('y');
    script::TypeText("12.5");
    script::TypeChar('\r');
    script::PressKey(platform::VK_F1);
    EditRolandPrinterParameters();
    const TOutputSettings s = ReadOutputSettings();
    EXPECT_FLOAT_EQ(s.ParkX, 12.5f);
    EXPECT_EQ(s.CoordinateSeparator, ',');
    // Unlike item 3, storing the form leaves the destination as SetUp wrote it.
    EXPECT_EQ(s.OutputDestination, 'N');
}

}  // namespace
}  // namespace zevo
