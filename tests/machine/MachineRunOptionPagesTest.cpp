/*
 * Runs the option pages of the machine with scripted keys and checks the record in memory and in
 * the parameter store. Keys and box answers are queued before a page is opened, and the page works
 * through them until F1 accepts or Escape cancels. Keys go to the rows shown for the machine type,
 * so a test has to count shown rows, not all rows. Boxes add up over a test, which lets an
 * unchanged count prove that no further warning came.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "machine/MachineRunOptionPages.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/MachinePagesFixture.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The value of IDNO, the "No" button of a Windows message box.
constexpr int kIdNo = 7;

class MachineRunOptionPagesTest : public test::MachinePagesTest {};

TEST_F(MachineRunOptionPagesTest, ACopyGridWithRepetitionsIsSwitchedOffWithAWarning) {
    m->MachineType = kMachineMimaki;  // rows 1 ... 7 and 9
    m->CopyGrid = 'N';
    m->RepeatCount = 0;
    // Answers the grid row with yes although the record says no, so grid and repetitions are both
    // asked for when F1 ends the page. The repetitions win: 3 stays and the grid goes back to 'N'.
    script::TypeChar('j');
    Enters(7);  // to the repetitions, the 8th row shown
    script::TypeText("3");
    script::PressKey(platform::VK_F1);
    script::PushBoxAnswer(1);
    EditCopyGrid(*m);
    // The unary plus hands gtest a value instead of a reference to the field of the record, and a
    // letter is then compared as an integer.
    EXPECT_EQ(+m->CopyGrid, 'N');
    EXPECT_EQ(+m->RepeatCount, 3);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(GetMessageText(kMsgCopyGridAndRepeats1, -39)), std::string::npos);
    EXPECT_TRUE(StoredAsInMemory());

    // A grid alone is kept and written without a warning.
    m->RepeatCount = 0;
    script::TypeChar('j');
    Enters(7);
    script::TypeText("0");
    script::PressKey(platform::VK_F1);
    EditCopyGrid(*m);
    EXPECT_EQ(+m->CopyGrid, 'J');
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(Stored().CopyGrid, 'J');
}

TEST_F(MachineRunOptionPagesTest, LengthsAreShownInTheMachinesUnitAndUntouchedOnesKeepTheirBits) {
    m->MachineType = kMachineMimaki;
    // Lengths are stored in mm and shown divided by this factor: 254 / 25.4 = 10 on the page, and
    // the typed 20 is stored as 20 * 25.4 = 508.
    m->LengthUnitFactor = 25.4f;
    m->CopyPitchX = 254.0f;
    m->CopyPitchY = 0.1f;  // 0.1 / 25.4 * 25.4 is not 0.1 in float arithmetic
    m->CopyGrid = 'N';
    m->RepeatCount = 0;
    // Row 2 shows 10: "+1" would give 11 when added; type 20 instead and check the stored mm.
    Enters(1);
    script::TypeText("20");
    script::PressKey(platform::VK_F1);
    EditCopyGrid(*m);
    EXPECT_FLOAT_EQ(+m->CopyPitchX, 508.0f);
    const float expected = 0.1f;
    // Compares bits, because EXPECT_FLOAT_EQ allows a few units in the last place and would accept
    // a rescaled value.
    EXPECT_EQ(std::memcmp(&m->CopyPitchY, &expected, sizeof expected), 0) << "an unchanged length is not rescaled";
    EXPECT_TRUE(StoredAsInMemory());
}

TEST_F(MachineRunOptionPagesTest, ACancelledOrUnchangedPageWritesNothing) {
    m->MachineType = kMachineMimaki;
    const TMachineRecord before = Stored();
    // Changed in memory but not stored, so that a write by the page can show up as a difference in
    // the store.
    m->SpindleControl = 'N';
    script::TypeChar('j');
    script::TypeChar(27);
    EditStartEndOptions(*m);
    EXPECT_EQ(+m->SpindleControl, 'N');
    // F1 without a changed row: the page is accepted, yet nothing may be written.
    script::PressKey(platform::VK_F1);
    EditStartEndOptions(*m);
    const TMachineRecord after = Stored();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// The start and end page of each type, every shown row answered "no": the rows the type
// shows are the ones that change.
TEST_F(MachineRunOptionPagesTest, StartAndEndOptionsShowTheRowsOfTheMachineType) {
    struct Case {
        uint8_t type;
        int rows;
        bool aux2, aux1, spindle, stop, toolChange, keepPort;
    };
    // The flags stand in the order of the checks below, and the number of true ones equals the row
    // count, as with 2 for kMachineDinIso: aux1 and stop.
    const Case cases[] = {
        {kMachineMimaki, 3, false, false, true, true, true, false},
        {kMachineDinIso, 2, false, true, false, true, false, false},
        {kMachineVhf, 6, true, true, true, true, true, true},
        {kMachineRoland3D, 4, false, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        m->MachineType = c.type;
        // All options start at 'J', so an 'N' afterwards marks a row that was shown and answered.
        // A hidden row keeps its 'J'.
        m->AuxiliaryOutput2 = m->AuxiliaryOutput1 = m->SpindleControl = m->StopBetweenRepeats = 'J';
        m->ToolChangeCommand = m->KeepPortOpen = 'J';
        for (int i = 0; i < c.rows; ++i) {
            if (i > 0) script::TypeChar('\r');  // Enter on the last row would end the form
            script::TypeChar('n');
        }
        script::PressKey(platform::VK_F1);
        EditStartEndOptions(*m);
        EXPECT_EQ(+m->AuxiliaryOutput2, c.aux2 ? 'N' : 'J');
        EXPECT_EQ(+m->AuxiliaryOutput1, c.aux1 ? 'N' : 'J');
        EXPECT_EQ(+m->SpindleControl, c.spindle ? 'N' : 'J');
        EXPECT_EQ(+m->StopBetweenRepeats, c.stop ? 'N' : 'J');
        EXPECT_EQ(+m->ToolChangeCommand, c.toolChange ? 'N' : 'J');
        EXPECT_EQ(+m->KeepPortOpen, c.keepPort ? 'N' : 'J');
        EXPECT_TRUE(StoredAsInMemory());
    }
}

TEST_F(MachineRunOptionPagesTest, AMachineWithoutMeasuringHasNoToolLengthRowsAndNoPosition) {
    m->MachineType = kMachineNone;
    m->MeasureX = 5;
    m->MeasureY = 6;
    m->MeasureZ = 7;
    m->ToolLengthMode = 2;
    // No key is queued: the page has to return by itself for this type. It clears the measuring
    // position but leaves the mode at 2.
    EditToolLengthSettings(*m, nullptr);
    EXPECT_FLOAT_EQ(+m->MeasureX, 0);
    EXPECT_FLOAT_EQ(+m->MeasureY, 0);
    EXPECT_FLOAT_EQ(+m->MeasureZ, 0);
    EXPECT_EQ(+m->ToolLengthMode, 2);
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(MachineRunOptionPagesTest, TheToolLengthPageOfAMimakiSkipsTheFlapTravelAndRow5) {
    m->MachineType = kMachineMimaki;
    // The flap and the travel belong to rows that are not shown here; their values must come
    // through unchanged.
    m->ToolChangeFlap = 'N';
    m->MeasureTravel = 4;
    m->LengthUnitFactor = 2.0f;
    // Rows 1, 3, 6, 7, 8: mode kept, reference tool 12, feed 3 (6 mm), row 7 yes, X 10 (20 mm).
    Enters(1);
    script::TypeText("12\r3\rj\r10");
    script::PressKey(platform::VK_F1);
    EditToolLengthSettings(*m, nullptr);
    EXPECT_EQ(+m->ReferenceTool, 12);
    EXPECT_FLOAT_EQ(+m->MeasureFeed, 6);
    EXPECT_EQ(+m->Flag409, 'J');
    EXPECT_FLOAT_EQ(+m->MeasureX, 20);
    EXPECT_EQ(+m->ToolChangeFlap, 'N');
    EXPECT_FLOAT_EQ(+m->MeasureTravel, 4);
    EXPECT_TRUE(StoredAsInMemory());
}

TEST_F(MachineRunOptionPagesTest, WithoutAReferenceLengthTheMeasurementAsksFirst) {
    m->MachineType = kMachineNone;
    m->ReferenceTool = 3;
    // Station 2 of the array belongs to tool 3, and a length of 0 counts as no reference length.
    m->ToolStations[2].Length = 0;
    m->MeasureReferenceZ = 11;
    // "No" gives up the measurement: the call returns false and the old value 11 stays.
    script::PushBoxAnswer(kIdNo);
    EXPECT_FALSE(EditMeasureReferenceZ(*m, nullptr, true));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(GetMessageText(kMsgAskReferenceLength2, -39)), std::string::npos);
    EXPECT_FLOAT_EQ(+m->MeasureReferenceZ, 11);
    // Not left with the field key: nothing is asked.
    EXPECT_FALSE(EditMeasureReferenceZ(*m, nullptr, false));
    EXPECT_EQ(script::BoxesShown().size(), 1u);
}

}  // namespace
}  // namespace zevo
