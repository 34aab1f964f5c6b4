#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "machine/MachineParameterPages.h"
#include "machine/SerialDeviceChoice.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/MachinePagesFixture.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

class MachineParameterPagesTest : public test::MachinePagesTest {
protected:
    // Replaces the text of the current text field and goes on with Enter unless last.
    static void Entry(const std::string& text, bool last = false) {
        script::TypeControlLetter('y');
        script::TypeText(text);
        if (!last) script::TypeChar('\r');
    }
};

TEST(AxisLetterTest, EntriesGiveTheLetterAndItsDirection) {
    const struct {
        const char* entry;
        char letter;
        bool valid;
    } cases[] = {
        {"+X", 'X', true}, {"-X", 'x', true}, {"-y", 'y', true}, {"+z", 'Z', true}, {"-A", 'a', true},
        {"+B", ' ', false}, {"X", ' ', false}, {"", ' ', false}, {"*X", ' ', false}, {"+X9", 'X', true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        bool valid = true;
        EXPECT_EQ(ParseAxisLetter(c.entry, valid), c.letter);
        EXPECT_EQ(valid, c.valid);
    }
}

TEST(AxisLetterTest, SetsOfLettersAreCheckedForTheirAxisCount) {
    const struct {
        const char* letters;
        int count;
        bool valid;
    } cases[] = {
        {"XY", 2, true},  {"xY", 2, true},   {"ZY", 2, false},  {"XA", 2, false}, {"yY", 2, false},
        {"XYz", 3, true}, {"XYA", 3, false}, {"XYx", 3, false}, {"XYzA", 4, true}, {"XYzZ", 4, false},
        {"XYza", 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letters);
        EXPECT_EQ(AxisLettersValid(reinterpret_cast<const uint8_t*>(c.letters), c.count), c.valid);
    }
}

TEST_F(MachineParameterPagesTest, AnInvalidSetOfAxisLettersShowsThePageAgain) {
    m->MachineType = kMachinePcNc;  // four axes
    std::memcpy(m->AxisLetters, "XYZA", 4);
    // Z twice: refused, the page again with the entries; -A for the fourth axis.
    Entry("+X");
    Entry("+Y");
    Entry("-Z");
    Entry("+Z", true);
    script::PressKey(platform::VK_F1);
    Enters(3);
    Entry("-A", true);
    script::PressKey(platform::VK_F1);
    EditAxisLetters(*m);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m->AxisLetters), 4), "XYza");
    EXPECT_TRUE(StoredAsInMemory());
}

TEST_F(MachineParameterPagesTest, ResettingTheGuidedSetUpForgetsTheToolStations) {
    m->MachineType = kMachinePcNc;  // every row; the set-up count is row 14
    m->MachineSetupDone = 5;
    m->ToolLengthMode = 1;
    m->ToolChanger = 'J';
    for (TToolStation& s : m->ToolStations) s.Length = 3.0f;
    Enters(13);
    script::TypeText("0");
    script::PressKey(platform::VK_F1);
    EditMachineParameters(*m);
    EXPECT_EQ(+m->MachineSetupDone, 0);
    EXPECT_EQ(+m->ToolLengthMode, 3);
    EXPECT_EQ(+m->ToolChanger, 'N');
    for (const TToolStation& s : m->ToolStations) EXPECT_FLOAT_EQ(+s.Length, 0.0f);
    EXPECT_TRUE(StoredAsInMemory());

    // Another row changed while the count stays: the stations stay.
    m->MachineSetupDone = 5;
    m->ToolStations[0].Length = 3.0f;
    script::TypeText("7");
    script::PressKey(platform::VK_F1);
    EditMachineParameters(*m);
    EXPECT_EQ(+m->SpindleSpeedCommands, 7);
    EXPECT_FLOAT_EQ(+m->ToolStations[0].Length, 3.0f);
}

TEST_F(MachineParameterPagesTest, HiddenEndPositionAxesAreZero) {
    m->MachineType = kMachineMimaki;  // return, X, Y
    m->LengthUnitFactor = 25.4f;
    m->EndX = 254.0f;
    m->EndZ = 9.0f;
    m->EndA = 45.0f;
    // X shows 10 (inches); 20 is stored as 508 mm.
    script::TypeChar('\r');
    script::TypeText("20");
    script::PressKey(platform::VK_F1);
    EditEndPosition(*m, nullptr);
    EXPECT_FLOAT_EQ(+m->EndX, 508.0f);
    EXPECT_FLOAT_EQ(+m->EndZ, 0.0f);
    EXPECT_FLOAT_EQ(+m->EndA, 0.0f);
    EXPECT_TRUE(StoredAsInMemory());
}

TEST_F(MachineParameterPagesTest, TheFieldKeyOnAStepPutsInThePresetOfTheChosenMotor) {
    m->MachineType = kMachineKuhlmann;  // rows 1, 2, 3, 5, 6, 7, 9
    m->StepY = 0.02f;
    // The menu stands 32 pixels above the pointer with its caption; item 2 is "DCServo (250)".
    script::MoveMouse(300, 300);
    Enters(4);  // to the Y step
    script::PressKey(platform::VK_F1 + 1);
    script::MoveMouse(312, 300 - 32 + 24 + 4 + 21 + 10);
    script::TypeChar('\r');
    script::PressKey(platform::VK_F1);  // the page again, left as it is
    EditTravelAndSteps(*m);
    EXPECT_FLOAT_EQ(+m->StepY, 0.004f);
    EXPECT_TRUE(StoredAsInMemory());
}

TEST_F(MachineParameterPagesTest, TravelsAreShownInTheMachinesUnitAndACancelPutsTheRecordBack) {
    m->MachineType = kMachineMimaki;
    m->LengthUnitFactor = 25.4f;
    m->TravelX = 254.0f;
    m->TravelY = 100.0f;
    m->StepX = 0.01f;
    // X shows 10 (inches): 20 is 508 mm; F2 on the X step gives the type's preset 0.01 mm.
    script::TypeText("20");
    script::TypeChar('\r');
    script::TypeChar('\r');
    script::TypeChar('\r');
    script::TypeText("0.001");
    script::PressKey(platform::VK_F1 + 1);
    script::PressKey(platform::VK_F1);
    EditTravelAndSteps(*m);
    EXPECT_FLOAT_EQ(+m->TravelX, 508.0f);
    EXPECT_FLOAT_EQ(+m->StepX, 0.01f);
    EXPECT_TRUE(StoredAsInMemory());

    // Changed and then cancelled: the record is what the store held when the page began.
    const float travelY = m->TravelY;
    script::TypeChar('\r');
    script::TypeText("30");
    script::TypeChar(27);
    EditTravelAndSteps(*m);
    EXPECT_FLOAT_EQ(+m->TravelY, travelY);
    EXPECT_FLOAT_EQ(+m->TravelX, 508.0f);
}

TEST_F(MachineParameterPagesTest, TheSerialPageOfAMimakiAsksUntilTheParityIsKnown) {
    m->MachineType = kMachineMimaki;
    m->MachineBaud = 2400;
    m->MachineParity = 'N';
    // Port, baud 4800, parity x (refused: the page again), then o.
    script::TypeChar('\r');
    script::TypeText("4800");
    script::TypeChar('\r');
    Entry("x", true);
    script::PressKey(platform::VK_F1);
    Enters(2);
    Entry("o", true);
    script::PressKey(platform::VK_F1);
    EditSerialSettings(*m);
    EXPECT_EQ(+m->MachineBaud, 4800);
    EXPECT_EQ(+m->MachineParity, 'O');
    EXPECT_EQ(+m->MachineByteSize, 7) << "the fixed values of the type";
    EXPECT_EQ(+m->MachineStopBits, 1);
    EXPECT_TRUE(StoredAsInMemory());
}

// A refused parity shows the page again, not the device choice: the devices of COM n are
// looked up and offered once, when the page is taken.
TEST_F(MachineParameterPagesTest, TheSerialPageOffersTheDevicesOnceWhenItIsTaken) {
    static int lookups;
    lookups = 0;
    SerialDeviceListTestSeam = [] {
        ++lookups;
        return std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyACM0"};
    };
    m->MachineType = kMachineMimaki;
    m->PortNumber = 2;
    script::TypeChar('\r');
    script::TypeChar('\r');
    Entry("x", true);
    script::PressKey(platform::VK_F1);
    Enters(2);
    Entry("o", true);
    script::PressKey(platform::VK_F1);
    script::TypeChar(27);  // the device choice left without a pick
    EditSerialSettings(*m);
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(+m->MachineParity, 'O');
    EXPECT_TRUE(StoredAsInMemory());
}

TEST_F(MachineParameterPagesTest, SerialDefaultsOfTheTypes) {
    const struct {
        uint8_t type;
        int32_t baud;
        char parity;
        uint8_t byteSize, handshake;
    } cases[] = {
        {kMachineMimaki, 9600, 'E', 7, 1},   {kMachineLangMcg, 1234, 'N', 8, 1}, {kMachineKuhlmann, 9600, 'O', 8, 1},
        {kMachinePcNc, 115200, 'N', 8, 3},   {kMachineGravograph, 19200, 'O', 8, 1},
        {kMachineRoland3D, 19200, 'E', 8, 1}, {kMachineRoland2D, 9600, 'N', 8, 1},
        {kMachineNone, 1234, 'X', 5, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        m->MachineType = c.type;
        m->MachineBaud = 1234;
        m->MachineParity = 'X';
        m->MachineByteSize = 5;
        m->MachineHandshake = 9;
        ApplySerialDefaults(*m);
        EXPECT_EQ(+m->MachineBaud, c.baud);
        EXPECT_EQ(+m->MachineParity, c.parity);
        EXPECT_EQ(+m->MachineByteSize, c.byteSize);
        EXPECT_EQ(+m->MachineHandshake, c.handshake);
    }
}

}  // namespace
}  // namespace zevo
