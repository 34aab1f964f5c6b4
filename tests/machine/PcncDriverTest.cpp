// The PC-NC driver against the pseudo-terminal peer, which answers "$Hzxy" with a line.
#include <gtest/gtest.h>

#include <string>

#include "machine/MachineDispatcher.h"
#include "machine/PcncDriver.h"
#include "machine/SerialLink.h"
#include "platform/SystemInfo.h"
#include "support/SerialDriverFixture.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class PcncDriverTest : public test::SerialDriverTest {
protected:
    void SetUp() override {
        SerialDriverTest::SetUp();
        peer_.AnswerWith([this](uint8_t b) {
            recent_ += static_cast<char>(b);
            if (recent_.size() > 6) recent_.erase(0, 1);
            return recent_ == "$Hzxy\r" ? std::string("0\r") : std::string();
        });
        machine_ = PlainMachineOnPeer(kMachinePcNc);
        machine_.RapidFeed = 3.0f;
    }
    std::string recent_;
    TMachineRecord machine_{};
};

TEST_F(PcncDriverTest, TheOpenSetsTheModesAndFeedMovesGoRelativeWhereShorter) {
    OpenMachine(machine_, nullptr);
    ASSERT_EQ(MachineError, 0);
    EXPECT_EQ(Sent(), "@M0\r#G0,50\r#G9,17\r#C7,1\r@M1\r$Hzxy\r@M2\r");
    struct Step {
        bool rapid;
        float x, y, z;
        const char* sent;
    };
    const Step steps[] = {
        {false, 2.5f, 0, 0, "V9,X2500Y0Z0\r"},  // the first feed move is absolute
        {false, 2.75f, 0, 0, "x250\r"},
        {false, 2.7504f, 0, 0, ""},             // less than a micrometre: nothing
        {false, 100, 0, 0, "x97250\r"},
        {false, 100.5f, 0, -1.25f, "x500Z-1250\r"},  // equal lengths: absolute
        {false, 0.5f, 0, -1.25f, "X500\r"},
        {true, 100, 200, 5, "V0,X100000Y200000Z5000\r"},
        {false, 100, 200.5f, 5, "V9,y500\r"},       // after a rapid the mode is given again
        {false, 100, 201, 5, "y500\r"},
    };
    for (const Step& s : steps) {
        MoveMachine(machine_, s.rapid, s.x, s.y, s.z);
        EXPECT_EQ(Sent(), s.sent) << s.x << " " << s.y << " " << s.z;
    }
    SetFeedXY(machine_, 12.5f);
    MoveMachine(machine_, false, 100, 201.5f, 5);
    MoveMachine(machine_, false, 100, 202, 5);
    EXPECT_EQ(Sent(), "G9,12500\rV9,y500\ry500\r");
    SwitchSpindleOn(machine_);  // nothing sent, but the mode is given again
    MoveMachine(machine_, false, 100, 202.5f, 5);
    EXPECT_EQ(Sent(), "V9,y500\r");
    EXPECT_EQ(MeasureToolLength(machine_), 0.0f);
    EXPECT_TRUE(MachineSupportsFeature(machine_, kFeatureToolMeasuring));
    CloseMachine(machine_, 0);
    EXPECT_EQ(Sent(), "@M0\r");
    EXPECT_EQ(CurrentPcncState(), nullptr);

    // A new open starts afresh: the first feed move is absolute again.
    OpenMachine(machine_, nullptr);
    Sent();
    MoveMachine(machine_, false, 2.5f, 0, 0);
    EXPECT_EQ(Sent(), "V9,X2500Y0Z0\r");
    CloseMachine(machine_, 0);
}

// Micrometres are rounded with halves to the even one: 0.0625 mm is 62.5 micrometres and
// goes out as 62, in absolute and in relative words.
TEST_F(PcncDriverTest, HalfMicrometresGoToTheEvenNeighbour) {
    OpenMachine(machine_, nullptr);
    ASSERT_EQ(MachineError, 0);
    Sent();
    MoveMachine(machine_, false, 0.0625f, -0.0625f, 0);
    EXPECT_EQ(Sent(), "V9,X62Y-62Z0\r");
    MoveMachine(machine_, false, 0.125f, -0.0625f, 0);
    EXPECT_EQ(Sent(), "x62\r");
    SetFeedXY(machine_, 0.0625f);
    EXPECT_EQ(Sent(), "G9,62\r");
    CloseMachine(machine_, 0);
}

TEST_F(PcncDriverTest, IselDoesNothingAtAll) {
    TMachineRecord m = machine_;
    m.MachineType = kMachineIsel;
    OpenMachine(m, nullptr);
    MoveMachine(m, false, 1, 2, 3);
    SetFeedXY(m, 10);
    SwitchSpindleOn(m);
    EXPECT_EQ(MeasureToolLength(m), 0.0f);
    EXPECT_FALSE(MachineSupportsFeature(m, kFeatureToolMeasuring));
    float x = 7, y = 8;
    int16_t failures = 0;
    EXPECT_FALSE(ReadTeachInPosition(m, x, y, failures));
    CloseMachine(m, 0);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(MachineDriverState, nullptr);
    EXPECT_EQ(MachineError, 0);
}

TEST_F(PcncDriverTest, APeerThatGoesAwayStopsEverythingThatFollows) {
    OpenMachine(machine_, nullptr);
    Sent();
    peer_.CloseMaster();
    for (int i = 1; i < 40; ++i) MoveMachine(machine_, false, static_cast<float>(i), 0, 0);
    EXPECT_EQ(MachineError & 0xFF, kMachineErrorInterface);
    Sent();
    SetFeedXY(machine_, 5);
    CloseMachine(machine_, 0);
    EXPECT_EQ(Sent(), "");
}

}  // namespace
}  // namespace zevo
