// The Z origin of the working relief: the Z-zero kinds, the limits menu with its warning
// that switches the height display to absolute Z, the undo copy, and the typed height at a
// picked cell.
#include "relief/ReliefZLimits.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "drawing/ScriptedView.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ReliefTestFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Drives the Z-origin functions on a working relief, RELAR0.TMR, and checks the file on disk
// instead of values in memory. A test first writes a known relief with WriteRelief, then calls the
// function, then reads the header or the whole file back. The menu is answered through
// ReliefZLimitsMenuTestSeam, message boxes through answers queued before the call. The seam and
// ReliefZAbsolute are globals, so a test sets them itself before the call that depends on them.
class ReliefZLimitsTest : public test::ScriptedViewTest {
protected:
    void TearDown() override {
        // The seam outlives a test, and its lambda may point at locals of that test, so it is
        // cleared before anything else is torn down.
        ReliefZLimitsMenuTestSeam = nullptr;
        test::ScriptedViewTest::TearDown();
    }
    // 10 x 20 cells of 1 mm, raw -200 .. 300 at Z step 0.01, OriginZ 0.7.
    std::vector<uint8_t> WriteRelief() {
        // Both raw limits of the header occur in the cells, at the first and the last one, so the
        // lowest height is -2 mm and the highest 3 mm before OriginZ is added.
        TReliefHeader h = test::Relief16Header(10, 20, -200, 300);
        h.OriginZ = 0.7f;
        std::vector<int16_t> cells(200, 50);
        cells[0] = -200;
        cells[199] = 300;
        test::WriteReliefFile(Path("RELAR0.TMR"), h, cells);
        return test::ReadFileBytes(Path("RELAR0.TMR"));
    }
    float OriginZ() { return test::ReadHeaderBytes(Path("RELAR0.TMR")).OriginZ; }
};

TEST_F(ReliefZLimitsTest, ZZeroKindsSetTheOriginThroughTheUndoCopy) {
    struct Case {
        uint8_t kind;
        float want;
    };
    // The lowest cell is -200 * 0.01 = -2 mm, so an origin of 2.0 brings it to Z 0; the highest is
    // 300 * 0.01 = 3 mm and needs -3.0. The old origin of 0.7 does not enter the result.
    const Case cases[] = {{kZeroAtLowest, 2.0f}, {kZeroAtHighest, -3.0f}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> before = WriteRelief();
        SetReliefZZero(c.kind);
        EXPECT_NEAR(OriginZ(), c.want, 1e-5f) << int{c.kind};
        EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), before) << int{c.kind};
        // Only the origin changed.
        std::vector<uint8_t> after = test::ReadFileBytes(Path("RELAR0.TMR"));
        // The copy below writes into the new bytes at a fixed offset, so the sizes must agree
        // first.
        ASSERT_EQ(after.size(), before.size());
        // Puts the four old origin bytes into the new file image; if the images are then equal,
        // nothing else was changed.
        std::copy(before.begin() + offsetof(TReliefHeader, OriginZ), before.begin() + offsetof(TReliefHeader, OriginZ) + 4,
                  after.begin() + offsetof(TReliefHeader, OriginZ));
        EXPECT_EQ(after, before);
    }
    // Kinds that name neither zero leave the file as it was, byte for byte.
    for (const uint8_t kind : {0, 3}) {
        const std::vector<uint8_t> before = WriteRelief();
        SetReliefZZero(kind);
        EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), before) << int{kind};
    }
}

// Item 2 sets the lowest height to Z 0; heights shown relative are switched to absolute
// after the warning, and the switch is stored in section 3.
TEST_F(ReliefZLimitsTest, TheMenuWarnsOnceAndSetsTheChosenZero) {
    struct Case {
        int16_t choice;
        uint8_t absolute;
        size_t boxes;
        float want;
    };
    // Choice 1 puts the highest point at zero, choice 2 the lowest, and choice 0 leaves the menu
    // without a change. The last row shows that relative display alone brings no warning: a zero
    // must be chosen too.
    const Case cases[] = {
        {1, 1, 0, -3.0f},
        {2, 0, 1, 2.0f},
        {0, 0, 0, 0.7f},
    };
    for (const Case& c : cases) {
        WriteRelief();
        ReliefZAbsolute = c.absolute;
        // The list of shown boxes grows over the cases, so only the difference belongs to this
        // one.
        const size_t boxesBefore = script::BoxesShown().size();
        if (c.boxes > 0) script::PushBoxAnswer(platform::IDOK);
        TChoiceMenu shown;
        ReliefZLimitsMenuTestSeam = nullptr;
        // The lambda captures nothing and reaches the values of the current case through these
        // statics. They are set again in each round because the menu copy they point to is local
        // to the round.
        static int16_t choice;
        static TChoiceMenu* seen;
        choice = c.choice;
        seen = &shown;
        ReliefZLimitsMenuTestSeam = [](TChoiceMenu& menu) {
            *seen = menu;
            menu.Choice = choice;
        };
        EditReliefLimits();
        EXPECT_NEAR(OriginZ(), c.want, 1e-5f) << c.choice;
        EXPECT_EQ(script::BoxesShown().size() - boxesBefore, c.boxes) << c.choice;
        if (c.boxes == 1) {
            EXPECT_EQ(ReliefZAbsolute, 1);
            // Starts zeroed, so the 1 expected below has to come from the stored section and not
            // from the global.
            TScreenSettings s{};
            ReadParamSection(kScreenSection, &s, sizeof s);
            EXPECT_EQ(s.ReliefZAbsolute, 1);
        }
        EXPECT_EQ(shown.Title.str(), GetMessageText(kMsgZLimitsTitle, -30));
        EXPECT_EQ(shown.Items[1].str(), GetMessageText(kMsgZeroAtLowest, -30));
        EXPECT_EQ(shown.ItemPictures[2].str(), "VerschiebeZ");
        ASSERT_NE(shown.InfoLines, nullptr);
    }
}

TEST_F(ReliefZLimitsTest, WithoutReliefDataMessageFortyTwoAndNoMenu) {
    // No relief is written in this test, so reaching the menu at all is the failure.
    ReliefZLimitsMenuTestSeam = [](TChoiceMenu&) { ADD_FAILURE() << "no menu without a relief"; };
    script::PushBoxAnswer(platform::IDOK);
    EditReliefLimits();
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(42, -39));
}

// A picked cell of raw 50 (0.5 mm + 0.7 mm) typed as 5 mm: the origin moves by 3.8 mm.
TEST_F(ReliefZLimitsTest, APickedCellTakesTheTypedHeight) {
    WriteRelief();
    // The expected shift counts OriginZ in the old height: 50 * 0.01 + 0.7 = 1.2 mm, and 5 - 1.2 =
    // 3.8.
    ReliefZAbsolute = 1;
    test::QueueStages({test::ClickAt(test::ScreenXOf(5), test::ScreenYOf(5)), test::Type('5'), test::Type(13)});
    ShiftReliefZAtPoint();
    EXPECT_NEAR(OriginZ(), 0.7f + 3.8f, 1e-4f);
    EXPECT_TRUE(test::PosixFileExists(Path("RELAR0.BAK")));
}

TEST_F(ReliefZLimitsTest, ACancelledPickChangesNothing) {
    const std::vector<uint8_t> before = WriteRelief();
    // The right button ends the pick before a height can be typed.
    script::Click(script::Button::Right, test::ScreenXOf(5), test::ScreenYOf(5));
    ShiftReliefZAtPoint();
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), before);
}

}  // namespace
}  // namespace zevo
