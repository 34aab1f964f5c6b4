// The Kuhlmann driver against the pseudo-terminal peer, which answers as the controller
// does: the "OE" line of the start, the probe input of "LI 5 " and the position of "OT".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "machine/KuhlmannDriver.h"
#include "machine/MachineDispatcher.h"
#include "machine/SerialLink.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/PtyPeer.h"
#include "support/SerialDriverFixture.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

// Drives a machine record through the dispatcher calls and compares the exact bytes that reach the
// peer. A simulated controller reads the same bytes and supplies the answers, so that probing and
// position queries run to their end. The first test checks the start sequence itself; the others
// open through a helper that drops those bytes. Sent() hands over what has arrived since its last
// call, so it has to be called between steps for a comparison to cover one step alone.
constexpr double kPi = 3.14159265358979323846;

// Follows the command stream: the tool tip's height from the last "Z" line, contact at
// or below ContactZ (machine Z, growing downwards).
struct KuhlmannController {
    std::string line, recent;
    float tipZ = 0;
    float contactZ = 13.37f;
    int positionTries = 0;  // answers that do not start with "OT" before the good one
    std::string operator()(uint8_t b) {
        const char c = static_cast<char>(b);
        recent += c;
        // Eight characters are enough to match the queries, the longest of which, "LI 5 ", has
        // five.
        if (recent.size() > 8) recent.erase(0, 1);
        if (c == '\n') {
            if (line.rfind("Z ", 0) == 0) {
                float x = 0, y = 0, z = 0;
                // The driver sends Z with its sign turned, so "Z 20 30 -14" puts the tip at 14,
                // past the contact at 13.37.
                if (std::sscanf(line.c_str() + 2, "%f %f %f", &x, &y, &z) == 3) tipZ = -z;
            }
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
        auto ends = [&](const std::string& s) {
            return recent.size() >= s.size() && recent.compare(recent.size() - s.size(), s.size(), s) == 0;
        };
        if (ends("OE")) return "OE 1.0\r\n";
        if (ends("LI 5 ")) {
            // The query has no line end. Without this the next move would be gathered as "LI 5 Z
            // ..." and its height missed.
            line.clear();
            return tipZ >= contactZ ? "0" : "1";
        }
        if (ends("OT")) {
            line.clear();
            if (positionTries > 0) {
                --positionTries;
                return "XX busy\r\n";
            }
            return "OT X 1.5 Y -2 Z 0.25\r\n";
        }
        return "";
    }
};

class KuhlmannDriverTest : public test::SerialDriverTest {
protected:
    void SetUp() override {
        SerialDriverTest::SetUp();
        // The reference keeps the peer on this very object, so a test can still change contactZ or
        // positionTries later.
        peer_.AnswerWith(std::ref(controller_));
        // With no tolerance a move goes out at once instead of being held back for an arc.
        SetTolerance(0);
        machine_ = PlainMachineOnPeer(kMachineKuhlmann);
        machine_.StepA = 0.01f;
        machine_.RapidFeed = 6.0f;
        machine_.TravelX = 600;
        machine_.TravelY = 400;
        machine_.TravelZ = 100;
        machine_.TravelA = 360;
    }
    void Open() {
        OpenMachine(machine_, nullptr);
        ASSERT_EQ(MachineError, 0);
        Sent();
    }
    KuhlmannController controller_;
    TMachineRecord machine_{};
};

TEST_F(KuhlmannDriverTest, TheStartSequenceSetsUpTheController) {
    machine_.AuxiliaryOutput1 = 'J';
    OpenMachine(machine_, nullptr);
    ASSERT_EQ(MachineError, 0);
    // StepA of 0.01 goes out as 1 / 0.01 = 100 steps per unit, and the travels follow in the order
    // X, Y, Z, A.
    const std::string expected = std::string(30, '\x04') + " GN ZD 100.00000 100.00000 100.00000 100.00000\r\n" +
                                 "600.000 400.000 100.000 360.000\r\n\x03" +
                                 "OEKD 100.00000 100.00000 100.00000 100.00000 3 1000\r\nKS FK9A FK8A KB 0 0 R 0\r\nVV\r\nFK8E ";
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(SerialBusyThreshold, 2000);
    CloseMachine(machine_, 0);
    EXPECT_EQ(Sent(), "FK8A FK9A ");
}

TEST_F(KuhlmannDriverTest, SpindleSpeedsAreSentAsCodes) {
    Open();
    struct Case {
        float rpm;
        const char* sent;
    };
    // 100 goes out as it is, while the speeds from 7000 to 60000 become codes from 0 to 127. The
    // codes are not linear: 9000 to 18000 spans 57 of them, 46000 to 60000 only 5.
    const Case cases[] = {{100, "FD 100\r\n"},   {9000, "FD 28\r\n"},  {18000, "FD 85\r\n"}, {7000, "FD 0\r\n"},
                          {60000, "FD 127\r\n"}, {7201, "FD 1\r\n"},   {58500, "FD 126\r\n"}, {46000, "FD 122\r\n"}};
    for (const Case& c : cases) {
        SetSpindleSpeed(machine_, c.rpm);
        EXPECT_EQ(Sent(), c.sent) << c.rpm;
    }
    CloseMachine(machine_, 0);
}

TEST_F(KuhlmannDriverTest, MovesSpeedsAndTools) {
    Open();
    SetFeedXY(machine_, 10.0f);
    MoveMachine(machine_, false, 1, 2, 3);
    // The feed is scaled by 0.06, so 10 becomes 0.6, and Z 3 is sent as -3.
    EXPECT_EQ(Sent(), "V 0.6\r\nZ 1 2 -3\r\n");
    MoveMachine(machine_, false, 1.005f, 2, 3);  // less than a step: nothing
    EXPECT_EQ(Sent(), "");
    // A rapid move takes RapidFeed unscaled, and the cutting move after it sends its own feed
    // again.
    MoveMachine(machine_, true, 1, 2, -5);
    EXPECT_EQ(Sent(), "V 6\r\nZ 1 2 5\r\n");
    SetFeedXY(machine_, 20.0f);
    MoveMachine(machine_, false, 4, 2, 1.25f);
    EXPECT_EQ(Sent(), "V 1.2\r\nZ 4 2 -1.25\r\n");
    ChangeMachineTool(3, machine_);
    EXPECT_EQ(Sent(), "WZ 3\n");
    // With this set to 'J' a tool change sends nothing.
    machine_.ToolChanger = 'J';
    ChangeMachineTool(4, machine_);
    EXPECT_EQ(Sent(), "");
    EXPECT_TRUE(MachineSupportsFeature(machine_, kFeatureToolMeasuring));
    EXPECT_FALSE(MachineSupportsFeature(machine_, kFeatureTeachIn));
    CloseMachine(machine_, 0);
}

TEST_F(KuhlmannDriverTest, ThePositionQueryAsksUntilTheAnswerStartsWithOT) {
    Open();
    // Two wrong answers and then the good one make three queries. The Z read back keeps its sign,
    // unlike the Z of a move.
    controller_.positionTries = 2;
    TVectorRecord p{};
    ReadMachinePosition(p, machine_);
    EXPECT_EQ(Sent(), "OTOTOT");
    EXPECT_EQ(p.Op, 10);
    EXPECT_FLOAT_EQ(p.X, 1.5f);
    EXPECT_FLOAT_EQ(p.Y, -2.0f);
    EXPECT_FLOAT_EQ(p.Z, 0.25f);
    // The parser also takes bare numbers without the axis letters.
    const TVectorRecord q = ParseKuhlmannPosition("OT 12.5 -3 40.125");
    EXPECT_FLOAT_EQ(q.X, 12.5f);
    EXPECT_FLOAT_EQ(q.Y, -3.0f);
    EXPECT_FLOAT_EQ(q.Z, 40.125f);
    CloseMachine(machine_, 0);
}

TEST_F(KuhlmannDriverTest, TheToolLengthIsProbedInEverFinerSteps) {
    machine_.MeasureX = 20;
    machine_.MeasureY = 30;
    machine_.MeasureZ = 10;
    // Probing starts at 10 and may go down 20, so its limit is 30, sent as -30.
    machine_.MeasureTravel = 20;
    machine_.MeasureFeed = 0.5f;
    Open();
    const float z = MeasureToolLength(machine_);
    EXPECT_NEAR(z, 13.37, 0.0051);
    EXPECT_EQ(MachineError, 0);
    const std::string sent = Sent();
    // The pattern is 11 characters long, so a match at size - 11 means nothing was sent after it.
    EXPECT_EQ(sent.rfind("Z 20 30 0\r\n"), sent.size() - 11) << "back up at the end: " << sent;
    // Nothing touched within the travel: the probe gives up at the limit.
    controller_.contactZ = 1000;
    Sent();
    EXPECT_EQ(MeasureToolLength(machine_), 0.0f) << "no length is reported when nothing was touched";
    EXPECT_NE(Sent().find("Z 20 30 -30\r\n"), std::string::npos) << "the probe went down to the travel's end";
    CloseMachine(machine_, 0);
}

TEST_F(KuhlmannDriverTest, HeldMovesGoOutAsAnArcBeforeTheClose) {
    SetTolerance(0.01f);
    Open();
    SetFeedXY(machine_, 10.0f);
    // A quarter circle of radius 20 about (50, 50), from (70, 50) to (50, 70) at constant Z. Only
    // the first point goes out as a move; the other 50 are held until the close sends them as one
    // arc, ahead of its own commands.
    for (int i = 0; i <= 50; ++i) {
        const double a = kPi / 2 * i / 50;
        MoveMachine(machine_, false, static_cast<float>(50 + 20 * std::cos(a)), static_cast<float>(50 + 20 * std::sin(a)), 1);
    }
    EXPECT_EQ(Sent(), "V 0.6\r\nZ 70 50 -1\r\n");
    CloseMachine(machine_, 0);
    EXPECT_EQ(Sent(), "AB 0 90 20\r\nFK8A FK9A ");
}

TEST_F(KuhlmannDriverTest, APeerThatGoesAwayStopsEverythingThatFollows) {
    Open();
    peer_.CloseMaster();
    for (int i = 1; i < 40; ++i) MoveMachine(machine_, false, static_cast<float>(i), 0, 0);
    // Only the low byte is compared with the error kind.
    EXPECT_EQ(MachineError & 0xFF, kMachineErrorInterface);
    Sent();
    SetSpindleSpeed(machine_, 9000);
    AbortMachine(machine_);
    // Closing after a link error sends nothing but still has to clear the driver's state.
    CloseMachine(machine_, 0);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(CurrentKuhlmannState(), nullptr);
}

}  // namespace
}  // namespace zevo
