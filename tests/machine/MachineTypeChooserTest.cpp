/*
 * Chooses machine types from the menu with a scripted pointer and checks the presets they bring.
 * Choose queues the pointer move and the Enter key, then ChooseMachineType shows the menu, updates
 * the record m and the type of the window, and stores the record if the type changed. The tests
 * first put values into the record that differ from the presets, so a preset that was set and a
 * value that was left alone can be told apart. The store is compared with the record after each
 * change.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/MachineSections.h"
#include "core/MainWindow.h"
#include "machine/MachineTypeChooser.h"
#include "machine/VhfDriver.h"
#include "platform/Script.h"
#include "support/MachinePagesFixture.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The value of IDOK, the "OK" button of a Windows message box.
constexpr int kIdOk = 1;

// The items of the menu in their order.
enum Item { kMimaki = 1, kLangMcg, kVhf, kGravograph, kRoland2D, kRoland3D };

class MachineTypeChooserTest : public test::MachinePagesTest {
protected:
    // Chooses the item: the menu stands 32 pixels above the pointer (put there at once,
    // as the menu reads it before it waits), its items 21 pixels high below a caption of
    // 24 and a margin of 4; Enter picks the item under the pointer.
    static void Choose(int item) {
        // The first move must arrive before the menu opens, as it fixes where the menu stands. The
        // second is held back until the menu waits for input, otherwise it would shift the menu
        // along with the pointer.
        script::SetDeliverOnWait(false);
        script::MoveMouse(300, 300);
        PumpMessages();
        script::SetDeliverOnWait(true);
        // Items count from 1. For item 3 this gives 300 - 32 + 24 + 4 + 42 + 10 = 348, the middle
        // of the item that begins at 338.
        script::MoveMouse(312, 300 - 32 + 24 + 4 + 21 * (item - 1) + 10);
        script::TypeChar('\r');
    }
    // Every station the same length.
    void SetLengths(float length) {
        for (TToolStation& s : m->ToolStations) s.Length = length;
    }
    // Exact comparison works here because 7.5 and 1.0 have exact float values and are stored
    // without arithmetic.
    bool AllLengths(float length) const {
        for (const TToolStation& s : m->ToolStations)
            if (s.Length != length) return false;
        return true;
    }
};

TEST_F(MachineTypeChooserTest, VhfSetsTheStationLengthsOnlyAfterAVhfLikeType) {
    const struct {
        uint8_t windowType;
        bool lengthsSet;
    } cases[] = {
        {kMachineRoland2D, true}, {kMachineGravograph, true}, {kMachineMimaki, false}, {kMachineLangMcg, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.windowType));
        m->MachineType = c.windowType;
        // Differs from the 19200 expected below, so the new rate must come from the choice.
        m->MachineBaud = 9600;
        SetLengths(7.5f);
        uint8_t windowType = c.windowType;
        VhfInitFilePending = 0;
        Choose(kVhf);
        script::PushBoxAnswer(kIdOk);  // the controller's set-up notice
        const size_t boxes = script::BoxesShown().size();
        EXPECT_TRUE(ChooseMachineType(*m, windowType));
        EXPECT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_EQ(windowType, kMachineVhf);
        EXPECT_EQ(+m->MachineType, kMachineVhf);
        EXPECT_EQ(AllLengths(1.0f), c.lengthsSet);
        // Checked besides the line above so that a partly changed table fails too: with some
        // stations at 1 and others at 7.5, both calls give false.
        EXPECT_EQ(AllLengths(7.5f), !c.lengthsSet);
        EXPECT_EQ(+m->MachineBaud, 19200);
        // Four letters without a terminating zero, hence memcmp. The vhf type has a small y,
        // unlike the types in the next test.
        EXPECT_EQ(std::memcmp(m->AxisLetters, "XyZA", 4), 0);
        EXPECT_FLOAT_EQ(+m->StepY, 0.001f);
        EXPECT_FLOAT_EQ(+m->StepA, 0.001f);
        EXPECT_EQ(VhfInitFilePending, 1);
        EXPECT_TRUE(StoredAsInMemory());
    }
}

TEST_F(MachineTypeChooserTest, EachTypeBringsItsPresets) {
    const struct {
        int item;
        uint8_t type;
        float maxFeed, maxSpeed, minSpeed, travelX, travelZ, stepZ, stepA;
        int32_t baud;
        uint8_t returnToEnd;
    } cases[] = {
        // Values the type leaves alone stay as the record had them (feed 1, speeds 2 and
        // 3, travels 500 and 100, steps 0.02, baud 4800, no return).
        {kRoland3D, kMachineRoland3D, 6.0f, 30000, 8000, 406, 42.5f, 0.01f, 0.01f, 19200, 'J'},
        {kRoland2D, kMachineRoland2D, 3.0f, 15000, 4000, 305, 100, 0.01f, 0.02f, 9600, 'J'},
        {kGravograph, kMachineGravograph, 3.6f, 60000, 5000, 500, 100, 0.01f, 0.01f, 19200, 'N'},
        {kMimaki, kMachineMimaki, 1, 2, 3, 500, 100, 0.02f, 0.02f, 4800, 'N'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Set anew in each round, so the presets of one type cannot pass for those of the next.
        // The Roland 2D row, for example, expects StepZ to go from 0.02 to 0.01 while StepA stays
        // at 0.02.
        m->MachineType = kMachineLangMcg;
        m->MaxFeed = 1;
        m->MaxSpindleSpeed = 2;
        m->MinSpindleSpeed = 3;
        m->TravelX = 500;
        m->TravelZ = 100;
        m->StepX = m->StepY = m->StepZ = m->StepA = 0.02f;
        m->MachineBaud = 4800;
        m->ReturnToEndPosition = 'N';
        // Small letters, so the capitals checked below show that the letters were written, even
        // for the Mimaki type, which leaves the other checked values alone.
        std::memcpy(m->AxisLetters, "xyza", 4);
        uint8_t windowType = kMachineLangMcg;
        Choose(c.item);
        EXPECT_TRUE(ChooseMachineType(*m, windowType));
        EXPECT_EQ(windowType, c.type);
        EXPECT_FLOAT_EQ(+m->MaxFeed, c.maxFeed);
        EXPECT_FLOAT_EQ(+m->MaxSpindleSpeed, c.maxSpeed);
        EXPECT_FLOAT_EQ(+m->MinSpindleSpeed, c.minSpeed);
        EXPECT_FLOAT_EQ(+m->TravelX, c.travelX);
        EXPECT_FLOAT_EQ(+m->TravelZ, c.travelZ);
        EXPECT_FLOAT_EQ(+m->StepZ, c.stepZ);
        EXPECT_FLOAT_EQ(+m->StepA, c.stepA);
        EXPECT_EQ(+m->MachineBaud, c.baud);
        EXPECT_EQ(+m->ReturnToEndPosition, c.returnToEnd);
        EXPECT_EQ(std::memcmp(m->AxisLetters, "XYZA", 4), 0);
        EXPECT_TRUE(StoredAsInMemory());
    }
}

TEST_F(MachineTypeChooserTest, TheWindowsOwnTypeOrACancelStoresNothing) {
    m->MachineType = kMachineRoland3D;
    // Travel and speed differ from the Roland 3D presets of 42.5 and 30000, so presets applied
    // again would be noticed.
    m->TravelZ = 80;
    m->MaxSpindleSpeed = 12000;
    const TMachineRecord stored = Stored();
    const auto before = std::make_unique<TMachineRecord>(*m);
    uint8_t windowType = kMachineRoland3D;
    Choose(kRoland3D);
    EXPECT_FALSE(ChooseMachineType(*m, windowType));
    // The second call gets Escape in place of a chosen item and must have the same result.
    script::TypeChar(27);
    EXPECT_FALSE(ChooseMachineType(*m, windowType));
    EXPECT_EQ(windowType, kMachineRoland3D);
    EXPECT_EQ(std::memcmp(m.get(), before.get(), sizeof *m), 0) << "no presets";
    const TMachineRecord after = Stored();
    EXPECT_EQ(std::memcmp(&after, &stored, sizeof after), 0);
}

TEST_F(MachineTypeChooserTest, LeavingDinIsoResetsItsMeasuringValues) {
    // The first two types reset the measuring values when they are left; Roland 2D is the
    // counter-check and keeps 33 and 4.
    for (uint8_t windowType : {kMachineDinIso, kMachineNone, kMachineRoland2D}) {
        SCOPED_TRACE(static_cast<int>(windowType));
        m->MachineType = windowType;
        m->MeasureReferenceZ = 33;
        m->ZeroPoints[0].Z = 4;
        uint8_t type = windowType;
        Choose(kLangMcg);
        EXPECT_TRUE(ChooseMachineType(*m, type));
        const bool reset = windowType != kMachineRoland2D;
        EXPECT_FLOAT_EQ(+m->MeasureReferenceZ, reset ? 1.0f : 33.0f);
        EXPECT_FLOAT_EQ(+m->ZeroPoints[0].Z, reset ? 0.0f : 4.0f);
        EXPECT_TRUE(StoredAsInMemory());
    }
}

}  // namespace
}  // namespace zevo
