// Raw spooling to cutters installed as printers: which names count as such a printer, the
// remembered printer, and the file's bytes reaching the (simulated) queue unchanged, or
// "Printer error!" with the file untouched when any step fails.
#include "exchange/RawSpooling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "platform/MessageBox.h"
#include "platform/RawPrintQueue.h"
#include "platform/Script.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
using platform::RawPrintStep;

// Kept outside the test because the hook's lambda captures nothing; it reads the name at the time
// of the call, so one hook serves all cases.
std::string g_chosenPrinter;

// Gives each test a simulated queue with two printers and a plot file in the program folder. Only
// one of the two names begins with "Roland", which lets a test tell the name rule from what the
// queue accepts.
class RawSpoolingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        platform::SimulateRawPrintQueue({"Roland GX-24", "Office"});
        // A command stream with the bytes a text conversion would spoil.
        bytes_ = {'I', 'N', ';', '\r', '\n', 0x00, 0x1A, 0xFF, 0x80, '\n', '\r', 'P', 'U', ';'};
        test::WriteFileBytes(Path("PLOT.PRN"), bytes_);
    }
    // The simulation and the hook are global state and would otherwise reach into the tests that
    // follow.
    void TearDown() override {
        platform::StopSimulatingRawPrintQueue();
        ChosenPrinterNameTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // Reads all output settings and writes them back with only the name changed.
    static void StorePrinter(const std::string& name) {
        TOutputSettings s = ReadOutputSettings();
        s.PrinterName = name;
        WriteOutputSettings(s);
    }
    // SpoolFileToPrinter on the file; true when it showed "Printer error!".
    bool SpoolShowsError() {
        const size_t boxes = script::BoxesShown().size();
        // The answer must be queued before the call, because the box would appear while
        // SpoolFileToPrinter is still running.
        script::PushBoxAnswer(platform::IDOK);
        SpoolFileToPrinter(Path("PLOT.PRN"));
        if (script::BoxesShown().size() == boxes) {
            // With no box shown the answer is still queued; taken out here, it cannot answer a
            // later box by mistake.
            script::PopBoxAnswer("the unused answer");
            return false;
        }
        // A box with another text fails the test but still counts as an error shown.
        EXPECT_EQ(script::BoxesShown().back().text, "Printer error!");
        return true;
    }
    std::vector<uint8_t> bytes_;
};

// The comparison is by prefix and exact case: "Roland" alone is enough, while a missing last
// letter, a leading space or a maker's name in front rules a name out.
TEST_F(RawSpoolingTest, OnlyNamesBeginningWithRolandInThatCaseAreRolandPrinters) {
    const struct {
        const char* name;
        bool roland;
    } cases[] = {{"Roland GX-24", true}, {"roland GX-24", false}, {"ROLAND GX-24", false}, {"Roland", true},
                 {"Rolan", false},       {" Roland GX-24", false}, {"", false},           {"HP Roland", false}};
    for (const auto& c : cases) EXPECT_EQ(IsRolandPrinterName(c.name), c.roland) << c.name;
}

TEST_F(RawSpoolingTest, TheFileReachesTheStoredPrinterUnchanged) {
    StorePrinter("Roland GX-24");
    EXPECT_FALSE(SpoolShowsError());
    const auto& jobs = platform::SimulatedRawJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "Roland GX-24");
    // The job's title is the file name without its folder.
    EXPECT_EQ(jobs[0].title, "PLOT.PRN");
    EXPECT_EQ(jobs[0].bytes, bytes_);
    EXPECT_EQ(test::ReadFileBytes(Path("PLOT.PRN")), bytes_);
}

TEST_F(RawSpoolingTest, EveryFailureShowsPrinterErrorAndLeavesTheFile) {
    struct Case {
        const char* name;
        std::string printer;
        bool fails;
        // Used only when fails is true; the first two cases fail through the printer name alone,
        // and their step is a mere filler.
        RawPrintStep step;
    };
    const std::vector<Case> cases = {
        {"no printer stored", "", false, RawPrintStep::OpenPrinter},
        {"unknown printer", "Roland Elsewhere", false, RawPrintStep::OpenPrinter},
        {"open fails", "Roland GX-24", true, RawPrintStep::OpenPrinter},
        {"job refused", "Roland GX-24", true, RawPrintStep::AddJob},
        {"copy fails", "Roland GX-24", true, RawPrintStep::CopyFile},
        {"schedule fails", "Roland GX-24", true, RawPrintStep::ScheduleJob},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a new simulation, this time with a single printer, so "Roland
        // Elsewhere" is unknown to it.
        platform::SimulateRawPrintQueue({"Roland GX-24"});
        if (c.fails) platform::FailRawPrintStep(c.step);
        StorePrinter(c.printer);
        EXPECT_TRUE(SpoolShowsError());
        // Holds for the late steps too: a job that was accepted but then failed at the copy or at
        // scheduling does not appear in the list.
        EXPECT_TRUE(platform::SimulatedRawJobs().empty());
        EXPECT_EQ(test::ReadFileBytes(Path("PLOT.PRN")), bytes_);
    }
}

// SpoolFileRaw reports failure by its result and is called here without any box answer queued. The
// one job at the end is the "Office" one, so neither failed call left anything behind.
TEST_F(RawSpoolingTest, AMissingFileFailsAndEmptyNamesNeverReachTheQueue) {
    EXPECT_FALSE(SpoolFileRaw("Roland GX-24", Path("NONE.PRN")));
    EXPECT_FALSE(SpoolFileRaw("", Path("PLOT.PRN")));
    EXPECT_TRUE(SpoolFileRaw("Office", Path("PLOT.PRN")));  // any queue takes a raw job
    EXPECT_EQ(platform::SimulatedRawJobs().size(), 1u);
}

// A name is stored only if the dialog is confirmed and the name begins with "Roland" in that case.
TEST_F(RawSpoolingTest, OnlyARolandPrinterChosenInTheSetUpDialogIsRemembered) {
    StorePrinter("Roland Old");
    // The cases share the stored name, so their order matters: the three that must leave "Roland
    // Old" alone come before the one that replaces it.
    const struct {
        const char* chosen;
        bool confirmed;
        const char* stored;
    } cases[] = {{"roland GX-24", true, "Roland Old"},
                 {"Office", true, "Roland Old"},
                 {"Roland GX-24", false, "Roland Old"},
                 {"Roland GX-24", true, "Roland GX-24"}};
    ChosenPrinterNameTestSeam = [] { return g_chosenPrinter; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        g_chosenPrinter = c.chosen;
        // An empty path makes the scripted dialog count as cancelled; any other path confirms it.
        script::PrintAnswer(c.confirmed ? Path("setup.pdf") : "");
        RememberRolandPrinterName();
        EXPECT_EQ(ReadOutputSettings().PrinterName.str(), c.stored);
    }
}

}  // namespace
}  // namespace zevo
