#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/SnapModeMenu.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/CursorTracking.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::ScreenXOf;
using test::ScreenYOf;

TVectorRecord R(uint8_t o, float x, float y) { return TVectorRecord{o, x, y, 0.0f}; }

// The menu opens with its corner at the software cursor; with its caption, item i spans
// 21 pixels from y = top + 28 + 21 (i - 1).
constexpr int kMenuX = 100;
constexpr int kMenuY = 100;

enum Item { kEingabe = 1, kEndpunkt, kVektMitte, kObjektMitt, kSchnittPkt, kSpktAufVek, kLotAufVekt,
            kVektNaechst, kVektSchnObjekt, kExtremPkte, kHauptRichtung, kZwPktMitte };

void ChooseItem(int item) { script::Click(Button::Left, kMenuX + 12, kMenuY + 28 + 21 * (item - 1) + 10); }
void ClickAt(float x, float y, Button b = Button::Left) { script::Click(b, ScreenXOf(x), ScreenYOf(y)); }

class SnapModeMenuTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpPickingScreen();
        SoundMode = 1;
        script::MoveMouse(ScreenXOf(90), ScreenYOf(300));
    }

    // Runs the menu from the current layer (or the selector) with a typed text that the
    // modes must empty; the menu's corner is put at (kMenuX, kMenuY).
    void RunMenu(int16_t selector = -1) {
        CursorX = kMenuX;
        CursorY = kMenuY;
        MouseButtons = 0;
        typed_ = "1 2";
        beepsBefore_ = script::BeepsHeard().size();
        RunSnapModeMenu(TVectorRecord2D{0, 90.0f, 300.0f}, typed_, selector);
    }
    bool Beeped() const { return script::BeepsHeard().size() > beepsBefore_; }

    void ExpectPoint(float x, float y) {
        EXPECT_EQ(MouseButtons, 2);
        EXPECT_FLOAT_EQ(CursorWorldPos.X, x);
        EXPECT_FLOAT_EQ(CursorWorldPos.Y, y);
        EXPECT_TRUE(typed_.empty());
    }
    void ExpectFailed() {
        EXPECT_EQ(MouseButtons, 4);
        EXPECT_TRUE(Beeped());
    }

    std::string typed_;
    size_t beepsBefore_ = 0;
};

TEST_F(SnapModeMenuTest, EndPointIsFoundWithinThirtyPixelsOnly) {
    test::WriteRecordFile(Path("Layer0.TMP"), {R(11, 50, 50), R(10, 50, 80)});
    struct {
        float offsetPixels;
        bool found;
    } cases[] = {{29, true}, {31, false}};
    for (const auto& c : cases) {
        ChooseItem(kEndpunkt);
        ClickAt(50 - c.offsetPixels / 2, 50);
        RunMenu();
        if (c.found)
            ExpectPoint(50, 50);
        else
            ExpectFailed();
    }
}

TEST_F(SnapModeMenuTest, PlainInputLeavesTheButtonsAtZero) {
    ChooseItem(kEingabe);
    RunMenu();
    EXPECT_EQ(MouseButtons, 0);
    EXPECT_EQ(typed_, "1 2");
}

TEST_F(SnapModeMenuTest, CrossingOfTwoPickedSegments) {
    struct {
        const char* name;
        std::vector<TVectorRecord> layer;
        Item mode;
        bool found;
        float x, y;
    } cases[] = {
        {"parallel", {R(11, 10, 10), R(10, 50, 10), R(11, 10, 20), R(10, 50, 20)}, kSchnittPkt, false, 0, 0},
        {"lines cross beyond the ends", {R(11, 10, 10), R(10, 30, 10), R(11, 50, 20), R(10, 50, 40)}, kSchnittPkt,
         true, 50, 10},
        {"within both segments only", {R(11, 10, 10), R(10, 30, 10), R(11, 50, 20), R(10, 50, 40)}, kSpktAufVek,
         false, 0, 0},
        {"within both segments", {R(11, 10, 30), R(10, 70, 30), R(11, 50, 10), R(10, 50, 60)}, kSpktAufVek, true,
         50, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteRecordFile(Path("Layer0.TMP"), c.layer);
        ChooseItem(c.mode);
        ClickAt((c.layer[0].X + c.layer[1].X) / 2, (c.layer[0].Y + c.layer[1].Y) / 2);
        ClickAt((c.layer[2].X + c.layer[3].X) / 2, (c.layer[2].Y + c.layer[3].Y) / 2);
        RunMenu();
        if (c.found)
            ExpectPoint(c.x, c.y);
        else
            ExpectFailed();
    }
}

TEST_F(SnapModeMenuTest, SegmentMiddlePerpendicularAndNearestPoint) {
    test::WriteRecordFile(Path("Layer0.TMP"), {R(11, 10, 10), R(10, 50, 10), R(10, 50, 40)});
    ChooseItem(kVektMitte);
    ClickAt(20, 11);
    RunMenu();
    ExpectPoint(30, 10);

    // The foot from the layer's last point (50, 40) on the line through (10, 10)-(50, 10).
    ChooseItem(kLotAufVekt);
    ClickAt(20, 11);
    RunMenu();
    ExpectPoint(50, 10);

    ChooseItem(kVektNaechst);
    ClickAt(45, 25);
    RunMenu();
    ExpectPoint(50, 25);
}

TEST_F(SnapModeMenuTest, ObjectCentreExtremePointAndLineThroughObject) {
    // A square of 20 mm at (30, 30); the current layer ends at (70, 40).
    test::WriteRecordFile(Path("Layer0.TMP"), test::Joined({test::SquareContour(30, 30, 20), {R(11, 70, 40)}}));
    ChooseItem(kObjektMitt);
    ClickAt(30, 35);
    RunMenu();
    ExpectPoint(40, 40);

    ChooseItem(kExtremPkte);
    ClickAt(30, 35);
    ClickAt(52, 28);  // nearest to the lower right corner
    RunMenu();
    ExpectPoint(50, 30);

    // The line from the last point (70, 40) through the reference point (90, 300) crosses
    // no segment of the square: nothing is found.
    ChooseItem(kVektSchnObjekt);
    ClickAt(30, 35);
    RunMenu();
    ExpectFailed();
}

TEST_F(SnapModeMenuTest, MainDirectionLocksVerticallyWhenTheVerticalTestComesFirst) {
    // The last point (60, 90) lies inside the contour's extreme points, and no other
    // reference point lies near the cursor, 15 pixels right of it and 3 pixels above.
    test::WriteRecordFile(Path("Layer0.TMP"), {R(11, 40, 5), R(10, 5, 40), R(10, 30, 110), R(10, 99, 40),
                                               R(10, 40, 5), R(10, 60, 90)});
    ChooseItem(kHauptRichtung);
    script::MoveMouse(ScreenXOf(67.5f), ScreenYOf(91.5f));
    ClickAt(67.5f, 91.5f);
    RunMenu();
    ExpectPoint(60, 91.5f);
}

TEST_F(SnapModeMenuTest, MainDirectionWithoutALockTakesTheCursorPlusTypedOffsets) {
    test::WriteRecordFile(Path("Layer0.TMP"), {R(11, 50, 10), R(10, 60, 60)});
    ChooseItem(kHauptRichtung);
    script::MoveMouse(ScreenXOf(20), ScreenYOf(200));
    script::TypeText("5 -3");
    ClickAt(20, 200);
    RunMenu();
    ExpectPoint(25, 197);
}

TEST_F(SnapModeMenuTest, MiddleBetweenTwoSnappedPoints) {
    test::WriteRecordFile(Path("Layer0.TMP"), {R(11, 10, 10), R(10, 50, 30)});
    ChooseItem(kZwPktMitte);
    ClickAt(11, 11);
    ClickAt(49, 31);
    RunMenu();
    ExpectPoint(30, 20);
}

// Every mode, cancelled at its first pick or run to its end, leaves the active-object
// buffer byte for byte as it was, a single record included.
TEST_F(SnapModeMenuTest, TheActiveObjectBufferIsTheSameAfterEveryMode) {
    test::WriteRecordFile(Path("Layer0.TMP"), test::SquareContour(30, 30, 20));
    const std::vector<std::vector<TVectorRecord>> buffers = {{R(11, 5, 5)},
                                                            {R(11, 80, 80), R(10, 90, 80), R(10, 90, 90)}};
    for (const auto& buffer : buffers) {
        for (int mode = kEingabe; mode <= kZwPktMitte; ++mode) {
            for (bool cancel : {true, false}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << (cancel ? " cancelled" : " picked"));
                test::WriteRecordFile(Path(kActiveObjectsFile), buffer);
                ActiveBufferInUse = 1;
                const std::vector<uint8_t> before = test::ReadFileBytes(Path(kActiveObjectsFile));
                ChooseItem(mode);
                if (mode != kEingabe) {
                    if (mode == kHauptRichtung) script::MoveMouse(ScreenXOf(31), ScreenYOf(35));
                    const int picks = cancel ? 1 : (mode == kSchnittPkt || mode == kSpktAufVek ||
                                                    mode == kExtremPkte || mode == kZwPktMitte) ? 2 : 1;
                    for (int i = 0; i < picks; ++i) ClickAt(30 + i, 35, cancel ? Button::Right : Button::Left);
                }
                RunMenu();
                EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)), before);
                EXPECT_EQ(ActiveBufferInUse, 1);
                EXPECT_EQ(CommandCode, 0);
            }
        }
    }
}

TEST_F(SnapModeMenuTest, TheActiveObjectsAsSnapFileComeBackToTheBuffer) {
    const std::vector<TVectorRecord> buffer = {R(11, 40, 40), R(10, 60, 40)};
    test::WriteRecordFile(Path(kActiveObjectsFile), buffer);
    ActiveBufferInUse = 1;
    ChooseItem(kObjektMitt);
    ClickAt(50, 41);
    RunMenu(-2);
    ExpectPoint(50, 40);
    EXPECT_EQ(test::ReadRecordFile(Path(kActiveObjectsFile)).size(), buffer.size());
    EXPECT_EQ(test::ReadFileBytes(Path(kActiveObjectsFile)), test::RecordBytes(buffer));
    EXPECT_EQ(ActiveBufferInUse, 1);
}

}  // namespace
}  // namespace zevo
