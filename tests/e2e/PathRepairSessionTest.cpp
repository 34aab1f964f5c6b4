// A whole-program session with the path library: the drawing holds a square in four open
// pieces (the third reversed, 0.002 apart) and a figure-eight. The user opens the output
// menu with Alt+U, runs "Offene verbinden" (8804) with the tolerance the form offers, then
// "Bahnpr\xFC" "fung" (8803) keeping the direction, and quits. The layer is looked at while
// the program waits; the crossing of the figure-eight must be the one mark in section 37 of
// the saved parameter file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using ::testing::ExitedWithCode;
using test::Contour;

TVectorRecord R(uint8_t o, float x, float y) { return TVectorRecord{o, x, y, 0.0f}; }

std::string g_folder;

std::vector<TVectorRecord> Drawing() {
    const std::vector<TVectorRecord> eight = test::ContourRecords(
        {{{100, 0}, {110, 10}, {110, 5}, {110, 0}, {100, 10}, {100, 5}}});
    return test::Joined({{R(11, 0, 0), R(10, 10, 0)},
                         {R(11, 10, 0.002f), R(10, 10, 10)},
                         {R(11, 0, 10), R(10, 9.998f, 10)},
                         {R(11, 0, 9.998f), R(10, 0, 0.002f)},
                         eight});
}

void PlaySession() {
    script::TypeAltChar('u');  // the output menu as the side menu
    script::TypeChar('v');     // "Offene verbinden"
    script::TypeChar(13);      // the tolerance as offered
    script::Check([] {
        // A copy of the layer for the look after the session (the end deletes the layers).
        test::WriteFileBytes(g_folder + "joined.TMP", test::ReadFileBytes(g_folder + "Layer0.TMP"));
    });
    // The direction choice opens at the cursor: the pointer goes to the graphic area first,
    // and the rest is queued once the cursor has followed it (the view may snap it).
    script::MoveMouse((GraphicArea.X1 + GraphicArea.X2) / 2, GraphicArea.Y1 + 80);
    script::Check([] {
        script::TypeChar('p');  // "Bahnpruefung"
        // Item 1 of the choice below its caption: keep the direction.
        script::Click(script::Button::Left, CursorX + 12, CursorY + 24 + 4 + 10);
        script::Check(
            [] { test::WriteFileBytes(g_folder + "checked.TMP", test::ReadFileBytes(g_folder + "Layer0.TMP")); });
        script::RequestClose();
    });
}

class PathRepairSessionTest : public test::ProgramFolderTest {};

// Its cases that end the program: death-test suites run before every other case of their
// process, so the fork comes from a process no other case has started threads in.
using PathRepairSessionDeathTest = PathRepairSessionTest;

TEST_F(PathRepairSessionDeathTest, JoinOpenPiecesThenCheckTheFigureEight) {
    g_folder = Folder();
    test::WriteStoredMenuStyle(1);
    test::CopyPictureFolders(Folder());
    test::WriteRecordFile(Path("Layer0.TMP"), Drawing());
    EXPECT_EXIT(
        {
            script::SetDeliverOnWait(true);
            ShowStartScreenTestSeam = PlaySession;
            script::PushBoxAnswer(platform::IDOK);   // the crossing found by the path check
            script::PushBoxAnswer(platform::IDYES);  // quit
            Zevo7(Folder(), {});
        },
        ExitedWithCode(0), "");

    // After the join: the square is one closed counter-clockwise contour, the figure-eight
    // is still there.
    const std::vector<Contour> joined = test::ReadContours(Path("joined.TMP"));
    ASSERT_EQ(joined.size(), 2u);
    int squares = 0;
    for (const Contour& c : joined) {
        ASSERT_GE(c.size(), 4u);
        EXPECT_EQ(c.front().x, c.back().x);
        EXPECT_EQ(c.front().y, c.back().y);
        if (c.front().x < 50) {
            ++squares;
            EXPECT_NEAR(test::SignedArea(c), 100.0, 0.1);
        }
    }
    EXPECT_EQ(squares, 1);
    EXPECT_EQ(test::ReadContours(Path("checked.TMP")).size(), 2u);

    // The saved parameter file holds the one crossing of the figure-eight.
    const std::vector<uint8_t> store = test::ReadFileBytes(Path("ZEVO.PAR"));
    ASSERT_EQ(store.size(), static_cast<size_t>(kParamStoreSize));
    TPathCheckMarks marks{};
    std::memcpy(&marks, store.data() + ParamSectionOffset(kPathCheckMarkSection), sizeof marks);
    ASSERT_EQ(marks.Count, 1);
    EXPECT_NEAR(marks.X[0], 105.0f, 1e-3);
    EXPECT_NEAR(marks.Y[0], 5.0f, 1e-3);
}

}  // namespace
}  // namespace zevo
