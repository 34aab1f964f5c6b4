// The relief display and save settings form: a cancel keeps section 58, an accepted form
// writes bytes 5, 4 (inverted in the form) and 7 and nothing else.
#include "relief/ReliefDisplaySettings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefSections.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmill/ReliefWorkspace.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Works on the stored section itself, so the tests compare what a later reader of the section
// would get and not the state of the form.
class ReliefDisplaySettingsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpPickingScreen();
    }
    static TReliefDisplaySettings Section58() {
        TReliefDisplaySettings s{};
        ReadParamSection(kReliefDisplaySection, &s, sizeof s);
        return s;
    }
    // Reads the section first and changes three bytes of it, so the rest keeps its loaded values.
    // Bytes6 starts at byte 6, which makes Bytes6[1] byte 7.
    static void Store(uint8_t byte4, uint8_t format, uint8_t slope) {
        TReliefDisplaySettings s = Section58();
        s.Byte4 = byte4;
        s.SaveFormat = format;
        s.Bytes6[1] = slope;
        WriteParamSection(kReliefDisplaySection, &s, sizeof s);
    }
};

TEST_F(ReliefDisplaySettingsTest, ACancelledFormLeavesSection58) {
    Store(0, 1, 3);
    const TReliefDisplaySettings before = Section58();
    // The n would turn the save format from 1 to 0 if the form were accepted. Escape (27) then
    // cancels, so a change that leaked through would show in the comparison.
    script::TypeChar('n');
    script::TypeChar(27);
    EditReliefDisplaySettings();
    const TReliefDisplaySettings after = Section58();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// The fields come in the order save format, byte 4, slope. In "all changed", n stores format 0,
// the second n stores byte 4 as 1 because that field is inverted, and 5 becomes the slope. An
// Enter alone keeps a field's value.
TEST_F(ReliefDisplaySettingsTest, TheAcceptedFormWritesTheThreeBytesWithTheSecondInverted) {
    const struct {
        const char* name;
        uint8_t byte4, format, slope;
        const char* keys;  // typed into the three fields in turn, each ended by Enter
        uint8_t newByte4, newFormat, newSlope;
    } cases[] = {
        // Unchanged values come back as they were: the second field shows yes for byte 4 = 0.
        {"kept with byte 4 = 0", 0, 1, 3, "\r\r\r", 0, 1, 3},
        {"kept with byte 4 = 1", 1, 0, 2, "\r\r\r", 1, 0, 2},
        {"all changed", 0, 1, 3, "n\rn\r5\r", 1, 0, 5},
        {"to packed and the size dialog", 1, 0, 1, "j\rj\r\r", 0, 1, 1},
    };
    for (const auto& c : cases) {
        Store(c.byte4, c.format, c.slope);
        // Taken after Store, so that it differs from the stored section in the three bytes at
        // most; the comparison then also catches a write to another byte.
        TReliefDisplaySettings expected = Section58();
        expected.Byte4 = c.newByte4;
        expected.SaveFormat = c.newFormat;
        expected.Bytes6[1] = c.newSlope;
        // The keys have to be queued before the command, which reads them while its form is open.
        for (const char* k = c.keys; *k != 0; ++k) script::TypeChar(*k);
        CommandCode = kReliefDisplaySettingsCommand;
        EXPECT_TRUE(RunReliefCommand(kReliefDisplaySettingsCommand));
        const TReliefDisplaySettings after = Section58();
        // The unary plus turns each uint8_t into an int, so a failure prints numbers and not
        // characters.
        EXPECT_EQ(std::memcmp(&expected, &after, sizeof after), 0) << c.name << ": byte 4 " << +after.Byte4
                                                                   << ", byte 5 " << +after.SaveFormat << ", byte 7 "
                                                                   << +after.Bytes6[1];
    }
}

}  // namespace
}  // namespace zevo
