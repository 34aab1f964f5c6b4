// A whole-program session of the H2R export: layer 0 holds a 30 x 20 mm rectangle; the user
// calculates and outputs the drawing ("Ausgabe", "Exportieren", F1), takes "all formats" in
// the quick export menu, then "ZVSoft *.H2R" in the full one, names a new file, keeps the pen
// records (Enter on the question as preset) and leaves both menus. The file is read back as
// 9-byte records: the rectangle's path with its corners, the tool header left out but for
// the pen record its last record becomes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/ParamStore.h"
#include "core/VectorRecords.h"
#include "e2e/ExchangeSession.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using ::testing::ExitedWithCode;

constexpr int kH2RExportItem = 5;  // "ZVSoft *.H2R", 3111

std::string g_file;

void ExportSession() {
    test::MovePointerToMenuEdge();
    script::Check([] {
        test::MenuPointer pointer{test::ExchangePointerY()};
        test::OpenFullExportMenu(pointer);
        pointer.Choose(test::kFullExportItems, kH2RExportItem);
        script::FileDialogAccept(g_file);
        script::TypeChar('\r');  // the pen-record question as preset
        pointer.Cancel(test::kFullExportItems);
        pointer.Cancel(test::kQuickMenuItems);
        script::RequestClose();
    });
}

class H2RExportSessionDeathTest : public test::ExchangeSessionTest {};

TEST_F(H2RExportSessionDeathTest, TheFullExportMenuWritesTheCalculatedPathAsNineByteRecords) {
    LoadParamStore();
    test::NumberLayer0Tool();
    SaveParamStore();
    ResetParamStore();
    g_file = Path("RAHMEN.H2R");
    test::WriteRecordFile(Path("Layer0.TMP"),
                          {{11, 10, 10, 0}, {10, 40, 10, 0}, {10, 40, 30, 0}, {10, 10, 30, 0}, {10, 10, 10, 0}});
    EXPECT_EXIT(test::RunQuittingSession(Folder(), ExportSession), ExitedWithCode(0), "");
    ASSERT_TRUE(test::PosixFileExists(g_file)) << "the export did not write the file";
    EXPECT_EQ(test::ReadFileBytes(g_file).size() % 9, 0u);
    const std::vector<TVectorRecord2D> records = test::ReadRecord2DFile(g_file);
    std::vector<TVectorRecord2D> points;
    int pens = 0;
    for (const TVectorRecord2D& r : records) {
        EXPECT_FALSE(r.Op >= 150 && r.Op <= 157) << +r.Op;
        pens += r.Op == op::PenChange ? 1 : 0;
        if (r.Op == op::ContourStart || r.Op == op::Point) points.push_back(r);
    }
    EXPECT_EQ(pens, 1);
    ASSERT_EQ(points.size(), 5u) << "records: " << records.size();
    EXPECT_EQ(+points[0].Op, op::ContourStart);
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{10, 10}, {40, 10}, {40, 30}, {10, 30}}) {
        bool found = false;
        for (const TVectorRecord2D& p : points) found = found || (std::fabs(p.X - x) < 1e-3f && std::fabs(p.Y - y) < 1e-3f);
        EXPECT_TRUE(found) << x << " " << y;
    }
    EXPECT_FLOAT_EQ(+points.back().X, +points.front().X);
    EXPECT_FLOAT_EQ(+points.back().Y, +points.front().Y);
}

}  // namespace
}  // namespace zevo
