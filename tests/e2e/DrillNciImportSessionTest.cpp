// Whole-program session with drill and NCI files: the user opens "Extras", "Schnellimport",
// takes "all formats" and "EXCELLON *.NCD" and names a drill file: the holes arrive in the
// current layer with the pen record of their tool. Then "all formats", "Mastercam",
// "*.NCI (3D)" and an NCI file: its path, with the tool header built from the file's tool
// change, follows in the same layer. Every menu is answered by clicks at the places the menu
// kit lays its items out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "support/VectorFiles.h"
#include "e2e/ExchangeSession.h"
#include "e2e/MenuSession.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

std::string g_folder;

constexpr int kMastercamItem = 8;
constexpr int kExcellonItem = 10;
constexpr int kNciMenuItems = 4;
constexpr int kNci3DItem = 1;

const Records kHoles = {{128, 1, 0, 0}, {11, -12.7f, 6.35f, 0}, {10, -12.7f, 6.35f, 0},
                        {11, 25.4f, 6.35f, 0},  {10, 25.4f, 6.35f, 0}};

void Play() {
    test::MovePointerToMenuEdge();
    script::Check([] {
        test::MenuPointer pointer{test::ExchangePointerY()};
        test::OpenFullImportMenu(pointer);
        pointer.Choose(test::kFullImportItems, kExcellonItem);
        script::FileDialogAccept(g_folder + "BOARD.NCD");
        script::Check([] {
            test::ExpectRecordsNear(test::ReadRecordFile(g_folder + "Layer0.TMP"), kHoles, 1e-4f);
            test::MenuPointer next{test::ExchangePointerY()};
            test::MovePointerToMenuEdge();
            test::OpenFullImportMenu(next);
            next.Choose(test::kFullImportItems, kMastercamItem);
            next.Choose(kNciMenuItems, kNci3DItem);
            script::FileDialogAccept(g_folder + "PATH.NCI");
        });
    });
}

class DrillNciImportSessionTest : public test::MenuSessionTest {};

TEST_F(DrillNciImportSessionTest, AnExcellonAndAnNciFileAreImportedFromTheImportMenu) {
    g_folder = Folder();
    test::WriteFileText(Path("BOARD.NCD"), "M48\r\nINCH\r\nT1C0.8\r\n%\r\nT2\r\nX-5000Y2500\r\nX10000\r\nM30\r\n");
    test::WriteFileText(Path("PATH.NCI"),
                        "1011\r\n0. 0. 0. 0. 0. 0. 0. 0. 0. 0.\r\n"
                        "1001\r\n0 1 1 7 7 7 0 9000 0.5 0 0. 0. 0. 0. 0. 0. 0 1.\r\n"
                        "0\r\n0 1. 2. -1. -2.\r\n1\r\n0 1. 2. 1. 300.\r\n1\r\n0 11. 2. 1. -1.\r\n"
                        "1003\r\n0. 0. 0.\r\n");
    RunSession(Play);
    const Records layer = test::ReadRecordFile(Path("Layer0.TMP"));
    ASSERT_EQ(layer.size(), kHoles.size() + 12 + 3 + 1);
    test::ExpectRecordsNear(Records(layer.begin(), layer.begin() + 5), kHoles, 1e-4f);
    const Records path(layer.begin() + 5, layer.end());
    EXPECT_EQ(path[0].Op, op::ExtentsMin);
    EXPECT_EQ(FloatBitsToInt(path[0].Z), 16) << "header, three points and the end record";
    EXPECT_EQ(FloatBitsToInt(path[3].Z), 7) << "the tool number of the file";
    EXPECT_FLOAT_EQ(+path[11].X, 9000);
    test::ExpectRecordsNear(Records(path.begin() + 12, path.end()),
                            {{27, 1, 2, 1}, {12, 1, 2, -1}, {12, 11, 2, -1}, {9, 0, 0, 0}}, 1e-6f);
    EXPECT_FLOAT_EQ(+path[0].X, 1);
    EXPECT_FLOAT_EQ(+path[1].X, 11);
}

}  // namespace
}  // namespace zevo
