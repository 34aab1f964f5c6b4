// The contour-order command 645 driven as a user would: a click on an item of the menu at
// the right edge of the view, a click on a contour, the menu cancelled with the right
// button. The layer file is compared record for record.
#include "editing/ContourOrder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/WorkFiles.h"
#include "drawing/ScriptedView.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// A closed square contour with its lower-left corner at (x, y) and side s.
std::vector<TVectorRecord> Square(float x, float y, float s = 20) {
    return {R(11, x, y), R(10, x + s, y), R(10, x + s, y + s), R(10, x, y + s), R(10, x, y)};
}

std::vector<TVectorRecord> Joined(const std::vector<std::vector<TVectorRecord>>& parts) {
    std::vector<TVectorRecord> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<uint8_t> Bytes(const std::vector<TVectorRecord>& r) { return test::RecordBytes(r); }

// Records ahead of the first contour: a tool head of two tool records.
const std::vector<TVectorRecord> kHead = {R(op::ToolGeometry, 3, 0, 0), R(op::ToolFeed, 1000, 0, 0)};
const std::vector<TVectorRecord> kA = Square(10, 10);
const std::vector<TVectorRecord> kB = Square(50, 10);
const std::vector<TVectorRecord> kC = Square(10, 50);

// ---- The swap of neighbours ---------------------------------------------------------------

TEST(ContourOrderSwapTest, NeighboursSwapAsRangesAndTheEndsStay) {
    const std::vector<TVectorRecord> file = Joined({kHead, kA, kB, kC});
    const int32_t inA = 4, inB = 9, inC = 14;  // a record inside each contour
    struct Case {
        const char* what;
        int32_t picked;
        uint8_t direction;
        std::vector<TVectorRecord> want;
    };
    const Case cases[] = {
        {"first one place earlier stays behind the head", inA, 0, file},
        {"last one place later stays", inC, 1, file},
        {"middle earlier", inB, 0, Joined({kHead, kB, kA, kC})},
        {"middle later", inB, 1, Joined({kHead, kA, kC, kB})},
        {"first later", inA, 1, Joined({kHead, kB, kA, kC})},
        {"last earlier", inC, 0, Joined({kHead, kA, kC, kB})},
        {"a head record picked", 1, 1, file},
        {"beyond the file", 99, 0, file},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(SwapContourRecords(file, c.picked, c.direction)), Bytes(c.want)) << c.what;
}

// ---- The command ---------------------------------------------------------------------------

class ContourOrderTest : public test::ScriptedViewTest {
protected:
    std::string Layer() const { return Path("Layer0.TMP"); }
    void SetLayer(const std::vector<TVectorRecord>& records) {
        test::WriteRecordFile(Layer(), records);
        LayerRecordCount[0] = static_cast<int32_t>(records.size());
    }
    std::vector<uint8_t> LayerBytes() const { return test::ReadFileBytes(Layer()); }
    // The menu stands at the right edge of the screen with its top at the top of the view;
    // item i is centred kFirstItem + 21 (i - 1) pixels below the top of the view.
    static constexpr int kFirstItem = 59;
    static void ChooseItem(int item) { script::Click(Button::Left, 1010, GraphicArea.Y1 + kFirstItem + 21 * (item - 1)); }
    static void CancelMenu() { script::Click(Button::Right, 1010, GraphicArea.Y1 + kFirstItem); }
};

// Each action is followed by the menu again, until the right button cancels it.
TEST_F(ContourOrderTest, MenuActionsRewriteTheLayerInTheirOrder) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> layer;
        int item;
        float clickX, clickY;  // the pick of the action, none when clickX < 0
        std::vector<TVectorRecord> want;
    };
    const Case cases[] = {
        {"one place later on the last contour", Joined({kA, kB, kC}), 5, 30, 70, Joined({kA, kB, kC})},
        {"one place earlier", Joined({kA, kB, kC}), 4, 70, 30, Joined({kB, kA, kC})},
        {"picked contour to the front", Joined({kA, kB, kC}), 2, 20, 50, Joined({kC, kA, kB})},
        {"picked contour to the end", Joined({kA, kB, kC}), 3, 20, 10, Joined({kB, kC, kA})},
        {"reverse order", Joined({kA, kB, kC}), 6, -1, 0, Joined({kC, kB, kA})},
        {"a pick with the right button changes nothing", Joined({kA, kB, kC}), 2, -2, 0, Joined({kA, kB, kC})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLayer(c.layer);
        ChooseItem(c.item);
        if (c.clickX >= 0) test::ScriptClick(c.clickX, c.clickY);
        if (c.clickX == -2) test::ScriptClick(20, 50, Button::Right);
        CancelMenu();
        RunPathSortMenu();
        EXPECT_EQ(script::PendingEvents(), 0u);
        EXPECT_EQ(LayerBytes(), Bytes(c.want));
        EXPECT_EQ(LayerRecordCount[0], static_cast<int32_t>(c.want.size()));
        test::DrainScript();
    }
}

// The menu's title and items are its messages whole, in either language.
TEST_F(ContourOrderTest, MenuShowsItsTextsWhole) {
    struct Case {
        const char* language;
        const char* title;
        const char* sortItem;     // item 1
        const char* reverseItem;  // item 6
    };
    const Case cases[] = {
        {"DE", "Reihenfolge der Bahnen", "Automatisch sortieren", "Umgekehrte Reihenfolge"},
        {"EN", "Order of the paths", "Sort automatically", "Reverse order"},
    };
    static TChoiceMenu offered;
    ChoicesOfferedTestSeam = [](const TChoicesOffered& o) {
        if (o.Menu && !o.Items.empty()) offered = *o.Menu;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        offered = TChoiceMenu{};
        SetLayer(Joined({kA, kB}));
        CancelMenu();
        RunPathSortMenu();
        EXPECT_EQ(offered.Title.str(), c.title);
        EXPECT_EQ(offered.Items[0].str(), c.sortItem);
        EXPECT_EQ(offered.Items[5].str(), c.reverseItem);
        test::DrainScript();
    }
    ChoicesOfferedTestSeam = nullptr;
    test::UseMessagesOf("DE");
}

// Items 8 and 9 on three nested squares: the innermost first, or the outermost first.
TEST_F(ContourOrderTest, NestingSortsPutTheInnermostOrTheOutermostFirst) {
    const std::vector<TVectorRecord> outer = Square(0, 0, 60), middle = Square(10, 10, 40), inner = Square(20, 20, 20);
    struct Case {
        int item;
        float firstX;  // X of the first contour start
    };
    for (const Case c : {Case{8, 20}, Case{9, 0}}) {
        SCOPED_TRACE(c.item);
        SetLayer(Joined({middle, outer, inner}));
        ChooseItem(c.item);
        CancelMenu();
        RunPathSortMenu();
        const std::vector<TVectorRecord> got = test::ReadRecordFile(Layer());
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].Op, op::ContourStart);
        EXPECT_FLOAT_EQ(float{got[0].X}, c.firstX);
        if (c.item == 8) {
            EXPECT_EQ(Bytes(got), Bytes(Joined({inner, middle, outer})));
        }
        test::DrainScript();
    }
}

// A tool head ahead of the contours stays the first records through the automatic sort,
// the reverse order and a move to the front (the tool-record question answered with F1,
// its default "go on").
TEST_F(ContourOrderTest, ALeadingToolHeadStaysFirst) {
    struct Case {
        const char* what;
        int item;
        bool click;
        std::vector<TVectorRecord> want;  // empty: only the head is checked
    };
    const Case cases[] = {
        {"automatic sort", 1, false, {}},
        {"reverse order", 6, false, Joined({kHead, kC, kB, kA})},
        {"picked contour to the front", 2, true, Joined({kHead, kC, kA, kB})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLayer(Joined({kHead, kA, kB, kC}));
        script::PressKey(platform::VK_F1);
        ChooseItem(c.item);
        if (c.click) test::ScriptClick(20, 50);
        CancelMenu();
        RunPathSortMenu();
        const std::vector<TVectorRecord> got = test::ReadRecordFile(Layer());
        ASSERT_EQ(got.size(), 2u + 15u);
        EXPECT_EQ(Bytes({got[0], got[1]}), Bytes(kHead));
        if (!c.want.empty()) {
            EXPECT_EQ(Bytes(got), Bytes(c.want));
        }
        EXPECT_EQ(test::CountContourStarts(got), 3u);
        test::DrainScript();
    }
}

// A frame round each start and a label beside it change the view there.
TEST_F(ContourOrderTest, ShowContourOrderMarksEveryStart) {
    SetLayer(Joined({kA, kB}));
    std::vector<uint32_t> before;
    const float starts[2][2] = {{10, 10}, {50, 10}};
    for (const auto& p : starts) before.push_back(test::ScreenPixel(test::ScreenXOf(p[0]) - 2, test::ScreenYOf(p[1]) - 2));
    ShowContourOrder(Layer());
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(test::ScreenPixel(test::ScreenXOf(starts[i][0]) - 2, test::ScreenYOf(starts[i][1]) - 2), before[i]) << i;
}

}  // namespace
}  // namespace zevo
