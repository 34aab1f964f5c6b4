// The live height section: no panel for a flat relief, and the section of a partly visible
// row kept whole, at its true X, in the relief clipboard.
#include "relief/ReliefSection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "drawing/ScriptedView.h"
#include "platform/Files.h"
#include "reliefmill/ReliefWorkspace.h"
#include "support/ReliefTestFiles.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

class ReliefSectionTest : public test::ScriptedViewTest {
protected:
    std::string Work() const { return Path("RELAR0.TMR"); }
};

// A flat relief opens no panel: the command ends at once, the screen above the view as it
// was and the mouse input left for what comes next.
TEST_F(ReliefSectionTest, AFlatReliefOpensNoPanel) {
    test::WriteReliefFile(Work(), test::Relief16Header(4, 4, 7, 7), std::vector<int16_t>(16, 7));
    script::MoveMouse(test::ScreenXOf(1.0f), test::ScreenYOf(1.0f));
    script::Click(Button::Left, test::ScreenXOf(1.0f), test::ScreenYOf(1.0f));
    const size_t pending = script::PendingEvents();
    CommandCode = kHeightSectionCommand;
    EXPECT_TRUE(RunReliefCommand(kHeightSectionCommand));
    EXPECT_EQ(script::PendingEvents(), pending);
}

// The curve is read and drawn for the first row under the mouse and again only when the
// row changes: moves along a row read nothing. A left click ends it without a question.
TEST_F(ReliefSectionTest, OnlyAChangeOfRowRedrawsTheSection) {
    std::vector<int16_t> cells(10u * 20u);  // more than the 128 records of a header
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int16_t>(i % 13);
    test::WriteReliefFile(Work(), test::Relief16Header(10, 20, 0, 12), cells);
    const auto at = [](float x, float y) { script::MoveMouse(test::ScreenXOf(x), test::ScreenYOf(y)); };
    at(1.0f, 8.0f);  // row 1, where the mouse rests when the command starts
    test::DrainScript();
    at(4.0f, 8.0f);
    at(16.0f, 8.0f);
    at(16.0f, 6.0f);  // row 3
    at(2.0f, 6.0f);
    script::Click(Button::Left, test::ScreenXOf(2.0f), test::ScreenYOf(6.0f));
    platform::RecordFileOps(true);
    DrawHeightSection();
    size_t rowReads = 0;
    for (const platform::FileOpRecord& op : platform::RecordedFileOps())
        if (op.op == platform::FileOp::Read && op.path.find("RELAR0.TMR") != std::string::npos) ++rowReads;
    platform::ClearFaults();
    EXPECT_EQ(rowReads, 3u);  // the header, row 1, row 3
    EXPECT_FALSE(test::PosixFileExists(Path("VekArZw.TMP")));
}

// A relief whose left 48 columns lie left of the view: the section of the row under the
// mouse, kept with the middle button, is the whole row of 60 points from X = OriginX.
TEST_F(ReliefSectionTest, AKeptSectionIsTheWholeRowAtItsTrueX) {
    TReliefHeader h = test::Relief16Header(3, 60, 0, 200);
    h.OriginX = -50.0f;
    h.OriginY = 300.0f;  // high in the view, so that the menu at the mouse is not moved
    std::vector<int16_t> cells(180);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int16_t>(i % 60 + 60 * (i / 60 == 1));
    test::WriteReliefFile(Work(), h, cells);
    const int x = test::ScreenXOf(5.0f), y = test::ScreenYOf(301.0f);  // row 1
    script::MoveMouse(x, y);
    script::Click(Button::Middle, x, y);
    script::MoveMouse(x, y);
    script::Click(Button::Left, x + 30, y - 32 + 38);  // "keep as a path"
    DrawHeightSection();
    const std::vector<TVectorRecord> path = test::ReadRecordFile(Path("VekArZw.TMP"));
    ASSERT_EQ(path.size(), 60u);
    for (size_t i = 0; i < path.size(); ++i) {
        const int op = path[i].Op;
        const float px = path[i].X, py = path[i].Y, pz = path[i].Z;  // out of the packed record
        EXPECT_EQ(op, i == 0 ? 11 : 10) << i;
        EXPECT_FLOAT_EQ(px, static_cast<float>(i) - 50.0f) << i;
        EXPECT_FLOAT_EQ(py, (static_cast<float>(i) + 60.0f) * 0.01f + 300.0f) << i;
        EXPECT_EQ(pz, 0.0f);
    }
}

}  // namespace
}  // namespace zevo
