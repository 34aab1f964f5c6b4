// The texts of the machine drivers and their settings pages come from the message file of the
// chosen language.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "machine/HpglOutput.h"
#include "machine/LaserJob.h"
#include "machine/MachineDispatcher.h"
#include "machine/MachineParameterPages.h"
#include "machine/MachineRunOptionPages.h"
#include "machine/PathRun.h"
#include "machine/VhfDriver.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ScreenTexts.h"
#include "support/SerialDriverFixture.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// One row of the table below: how to bring a text up, and how it has to read in each language.
// Texts may be returned by show or drawn on the screen, so a row whose text is only drawn returns
// an empty string.
struct Screen {
    const char* name;
    // Shows the screen on the machine and gives the texts it returns (the drawn ones are
    // collected besides).
    std::function<std::string(TMachineRecord&)> show;
    const char* german;  // Windows code page
    const char* english;
};

// Works on its own copy, so the caller's record keeps its port. With port 0 the vhf driver exports
// to a file, which one of the rows checks.
TMachineRecord WithoutPort(TMachineRecord m, uint8_t type) {
    m.MachineType = type;
    m.PortNumber = 0;
    return m;
}

std::string ToolLengthPage(TMachineRecord& m, uint8_t mode) {
    m.MachineType = kMachineMimaki;
    m.ToolLengthMode = mode;
    // Escape is queued before the page opens, because the call returns only once the page is
    // closed. The text is picked up from the drawing.
    test::QueueStages({test::Type(27)});
    EditToolLengthSettings(m, nullptr);
    return "";
}

// The first row needs VHF.DEV to be absent and has to stay ahead of the second, which writes it.
// In the German texts a hex escape ends its string literal where a hex digit would follow: in
// "\xF6" "ffnen" the two letters f would otherwise be read as part of the escape.
const Screen kScreens[] = {
    {"missing VHF.DEV",
     [](TMachineRecord& m) {
         // Asks for the initialisation, so that opening the machine looks for its file and reports
         // it missing. The answer to that box has to be queued first.
         RequestVhfInit();
         script::PushBoxAnswer(platform::IDOK);
         OpenMachine(m, nullptr);
         CloseMachine(m, 0);
         return std::string();
     },
     "Ini-Datei VHF.DEV fehlt.", "INI file VHF.DEV is missing."},
    {"vhf init from its file",
     [](TMachineRecord& m) {
         test::WriteFileText(kVhfInitFile, "VS100;");  // in the program folder, the current one
         RequestVhfInit();
         OpenMachine(m, nullptr);
         CloseMachine(m, 0);
         return std::string();
     },
     "Steuerungs-Initialisierung", "Controller initialisation"},
    {"vhf without a port",
     [](TMachineRecord& m) {
         TMachineRecord vhf = WithoutPort(m, kMachineVhf);
         OpenMachine(vhf, nullptr);
         CloseMachine(vhf, 0);
         return std::string();
     },
     "Export in Datei!", "Export to file!"},
    {"Roland log question",
     [](TMachineRecord& m) {
         TMachineRecord roland = WithoutPort(m, kMachineRoland2D);
         OpenMachine(roland, nullptr);
         // The question about the log comes when the machine is closed, so the answer is queued
         // between opening and closing.
         script::PushBoxAnswer(platform::IDNO);
         CloseMachine(roland, 0);
         return std::string();
     },
     "Datei \"MKontr_Roland.DAT\"\r\n\xF6" "ffnen J/N", "File \"MKontr_Roland.DAT\"\r\nopen? Y/N"},
    {"Kuhlmann stepper",
     [](TMachineRecord&) {
         test::QueueStages({test::Type(27)});
         ChooseKuhlmannStepPreset(0.01f);
         return std::string();
     },
     "Schrittmotor (200)", "Stepper motor (200)"},
    {"Kuhlmann open servo",
     [](TMachineRecord&) {
         test::QueueStages({test::Type(27)});
         ChooseKuhlmannStepPreset(0.01f);
         return std::string();
     },
     "DCServo offen(125)", "DC servo open(125)"},
    {"MCG steps",
     [](TMachineRecord&) {
         test::QueueStages({test::Type(27)});
         ChooseMcgStepPreset(0.01f);
         return std::string();
     },
     "25 mm / 3200 Schr.", "25 mm / 3200 steps"},
    {"tool length by probe", [](TMachineRecord& m) { return ToolLengthPage(m, 1); }, "Me\xDF" "punkt", "Probing"},
    {"tool length by hand", [](TMachineRecord& m) { return ToolLengthPage(m, 2); }, " manuell", " manual"},
    {"tool length from the table", [](TMachineRecord& m) { return ToolLengthPage(m, 3); }, " Tabelle", " table"},
    {"unknown laser and dialect",
     [](TMachineRecord&) { return GetLaserTypeName(0) + "|" + GetHpglDialectName(99); }, "unbekannt|unbekannt",
     "unknown|unknown"},
    {"touch-off panel title", [](TMachineRecord&) { return TouchOffTitle(12); }, "Werkzeug 12 antasten",
     "Touch off tool 12 now"},
};

// Runs the table once for each language against a scripted serial peer. The language and the
// pending vhf initialisation are global and outlive a test, so TearDown puts them back to fixed
// values before the base class cleans up.
class MachineTextsLanguageTest : public test::SerialDriverTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        SerialDriverTest::SetUp();
        // The peer answers each byte with an empty string, so the driver receives no reply text.
        peer_.AnswerWith([](uint8_t) { return std::string(); });
        test::UseMessagesOf(GetParam());
    }
    void TearDown() override {
        VhfInitFilePending = 1;
        test::UseMessagesOf("DE");
        SerialDriverTest::TearDown();
    }
};

TEST_P(MachineTextsLanguageTest, EachScreenShowsItsTextInTheLanguage) {
    test::ExpectEachScreenInTheLanguage<Screen>(kScreens, std::string(GetParam()) == "EN", [&](const Screen& s) {
        // Each screen starts without an error and with a fresh record, since the rows change the
        // type and the tool length mode and may leave an error behind.
        MachineError = 0;
        TMachineRecord m = PlainMachineOnPeer(kMachineVhf);
        return s.show(m);
    });
}

// The language becomes the suffix of the test name, so a failure shows which of the two runs it
// belongs to.
INSTANTIATE_TEST_SUITE_P(Languages, MachineTextsLanguageTest, ::testing::Values("DE", "EN"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace zevo
