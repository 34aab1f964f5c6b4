/*
 * Checks the point list editor's cursor step and layout as plain functions, then the whole dialog
 * with scripted input. The dialog tests queue keys and clicks before they call EditPointList,
 * because the call returns once the dialog has ended. PointListLayout, given the arguments of that
 * call, tells them where the cells and buttons will be. Records are edited in place, so the checks
 * read the caller's vector afterwards.
 */
#include "relieftools/PointListEditor.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/TimeFormat.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "ui/EntryFields.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;

// A cursor is written {Record, Field, First}, with fields 0 to 2 for X, Y and Z. With the last
// argument 9, records First .. First + 9 count as shown: Down from record 9 with First 0 gives
// record 10 and First 10 - 9 = 1. The result tells whether the list scrolled, not whether the
// cursor moved.
TEST(PointListCursorTest, KeysMoveBetweenCellsRecordsAndPages) {
    struct Case {
        const char* what;
        TPointListCursor from;
        uint8_t exitCode;
        int32_t count;
        TPointListCursor to;
        bool redrawn;
    };
    const Case cases[] = {
        {"PgDn from record 0 with 9 rows goes a page of ten", {0, 0, 0}, 6, 30, {10, 0, 10}, true},
        {"PgDn near the end stops at the last record", {25, 1, 20}, 6, 30, {29, 1, 20}, false},
        {"PgUp goes back a page", {15, 2, 10}, 7, 30, {5, 2, 0}, true},
        {"Enter goes X to Y", {3, 0, 0}, 2, 30, {3, 1, 0}, false},
        {"Enter on Z goes to X of the next record", {3, 2, 0}, 2, 30, {4, 0, 0}, false},
        {"Enter on the last Z stays", {29, 2, 20}, 2, 30, {29, 2, 20}, false},
        {"Ctrl+Right is Enter", {9, 2, 0}, 121, 30, {10, 0, 1}, true},
        {"Ctrl+Left on the first X does nothing", {0, 0, 0}, 122, 30, {0, 0, 0}, false},
        {"Ctrl+Left on X goes to Z of the record before", {4, 0, 0}, 122, 30, {3, 2, 0}, false},
        {"Down below the last row shown scrolls one", {9, 1, 0}, 5, 30, {10, 1, 1}, true},
        {"Up above the first row shown scrolls one", {10, 1, 10}, 4, 30, {9, 1, 9}, true},
        {"Up on record 0 stays", {0, 1, 0}, 4, 30, {0, 1, 0}, false},
    };
    for (const Case& c : cases) {
        TPointListCursor cursor = c.from;
        EXPECT_EQ(MovePointListCursor(cursor, c.exitCode, c.count, 9), c.redrawn) << c.what;
        EXPECT_EQ(cursor.Record, c.to.Record) << c.what;
        EXPECT_EQ(cursor.Field, c.to.Field) << c.what;
        EXPECT_EQ(cursor.First, c.to.First) << c.what;
    }
}

TEST(PointListCursorTest, TheLayoutWidensForTheScrollBarOnlyWithMoreRecordsThanRows) {
    const TPointListLayout few = PointListLayout(10, 47, 4, 9, 9);
    EXPECT_FALSE(few.ScrollBar);
    EXPECT_EQ(few.Left, 80);
    EXPECT_EQ(few.Right, 80 + 376 + 32);
    EXPECT_EQ(few.Top, 64);
    EXPECT_EQ(few.Bottom, 64 + 16 * 14 - 1);
    const TPointListLayout many = PointListLayout(10, 47, 4, 10, 9);
    EXPECT_TRUE(many.ScrollBar);
    EXPECT_EQ(many.Right, few.Right + 17);
    // The unary plus makes a copy, so EXPECT_EQ's reference parameters need not bind to the member
    // itself.
    EXPECT_EQ(+many.Cancel.X1, many.Right - 26);
    EXPECT_EQ(+many.Ok.X2, +many.Cancel.X1);
}

class PointListEditorTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        ResetEntryFields();
        test::SetUpDialogScreen();
        SetFixedClock(ClockMoment{});
        script::SetDeliverOnWait(true);
        // Record i starts as (i, 2i, 0.5), so an X left alone still tells its record.
        for (int i = 0; i < 30; ++i)
            points.push_back(TVectorRecord{12, static_cast<float>(i), static_cast<float>(2 * i), 0.5f});
    }
    std::vector<TVectorRecord> points;
};

TEST_F(PointListEditorTest, TypedValuesGoIntoTheRecordsAndOkAcceptsThem) {
    const TPointListLayout l = PointListLayout(20, 47, 4, 30, 9);
    script::TypeText("7\r8\r9\r");  // X, Y and Z of record 0, then X of record 1
    script::Click(script::Button::Left, (l.Ok.X1 + l.Ok.X2) / 2, (l.Ok.Y1 + l.Ok.Y2) / 2);
    EXPECT_TRUE(EditPointList(20, 47, 4, 30, points.data(), "Punkte", 9));
    EXPECT_EQ(+points[0].X, 7.0f);
    EXPECT_EQ(+points[0].Y, 8.0f);
    EXPECT_EQ(+points[0].Z, 9.0f);
    EXPECT_EQ(+points[1].X, 1.0f);
    EXPECT_EQ(+points[0].Op, 12);
}

TEST_F(PointListEditorTest, AValueLeftWithEscIsNotStoredAndEscEndsWithFalse) {
    // Enter after the 4 stores X and moves on to Y. The 5 gets no Enter, so Esc drops it and Y
    // keeps its start value 2 * 0.
    script::TypeText("4\r5\x1B");
    EXPECT_FALSE(EditPointList(20, 47, 4, 30, points.data(), "Punkte", 9));
    EXPECT_EQ(+points[0].X, 4.0f) << "stored before the Esc; the caller drops it";
    EXPECT_EQ(+points[0].Y, 0.0f);
}

TEST_F(PointListEditorTest, AClickOnACellMakesItCurrent) {
    const TPointListLayout l = PointListLayout(20, 47, 4, 30, 9);
    // The Z cell of the third row shown (record 2).
    const int x = 8 * (l.Left / 8 + 1 + 8 + 28) + 20, y = 16 * (l.Top / 16 + 2 + 3) + 5;
    // With Left 160 and Top 64 the click lands at (476, 149). Without it the typed 3 would go into
    // X of record 0, which is why that value is checked as well.
    script::Click(script::Button::Left, x, y);
    script::TypeText("3\r");
    script::Click(script::Button::Left, (l.Ok.X1 + l.Ok.X2) / 2, (l.Ok.Y1 + l.Ok.Y2) / 2);
    EXPECT_TRUE(EditPointList(20, 47, 4, 30, points.data(), "Punkte", 9));
    EXPECT_EQ(+points[2].Z, 3.0f);
    EXPECT_EQ(+points[0].X, 0.0f);
}

}  // namespace
}  // namespace zevo
