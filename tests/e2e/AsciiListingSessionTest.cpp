// A whole-program session with the ASCII vector listing: layer 0 holds a small drawing;
// the user calculates and outputs it ("Ausgabe", "Exportieren"), takes "all formats" in
// the quick export menu and "ASCII *.TXT" in the full one and names the file. Then, in an
// empty drawing, "Extras", "Schnellimport", "all formats", "ASCII *.TXT" and the file:
// layer 0 then holds the contours of the drawing again, record for record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/FolderSections.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "exchange/ImportExportDispatcher.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "e2e/ExchangeSession.h"

namespace zevo {
namespace {

namespace script = platform::script;
using ::testing::ExitedWithCode;

std::string g_folder;

constexpr int kListingExportItem = 13;  // "ASCII *.TXT", 3105
constexpr int kListingImportItem = 11;  // "ASCII  *.TXT", 3016

void ExportSession() {
    test::MovePointerToMenuEdge();
    script::Check([] {
        test::MenuPointer pointer{test::ExchangePointerY()};
        test::OpenFullExportMenu(pointer);
        pointer.Choose(test::kFullExportItems, kListingExportItem);
        script::FileDialogAccept(g_folder + "LIST.TXT");
        pointer.Cancel(test::kFullExportItems);
        pointer.Cancel(test::kQuickMenuItems);
        script::RequestClose();
    });
}

void ImportSession() { test::ImportFromFullMenu(kListingImportItem, g_folder + "LIST.TXT"); }

// The contour records (ops 10 and 11) of a vector file.
std::vector<TVectorRecord> Contours(const std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> out;
    for (const TVectorRecord& r : records)
        if (r.Op == op::Point || r.Op == op::ContourStart) out.push_back(r);
    return out;
}

class AsciiListingSessionTest : public test::ExchangeSessionTest {};
using AsciiListingSessionDeathTest = AsciiListingSessionTest;

TEST_F(AsciiListingSessionDeathTest, ADrawingExportedAsAListingComesBackThroughTheImportMenu) {
    g_folder = Folder();
    // Layer 0 is cut with tool number 1, so the calculation asks no question.
    LoadParamStore();
    test::NumberLayer0Tool();
    SaveParamStore();
    ResetParamStore();
    const std::vector<TVectorRecord> drawing = {
        {11, 10, 5, 0},        {10, 40, 5, 0},    {10, 40, 25.125f, 0}, {10, 10, 25.125f, 0}, {10, 10, 5, 0},
        {11, 15.5f, 10, 0},    {10, 22.345f, 20, 0}, {10, 30, 10, 0},
    };
    test::WriteRecordFile(Path("Layer0.TMP"), drawing);
    EXPECT_EXIT(test::RunQuittingSession(g_folder, ExportSession), ExitedWithCode(0), "");
    ASSERT_TRUE(test::PosixFileExists(Path("LIST.TXT")));
    const std::string listing = test::ReadFileText(Path("LIST.TXT"));
    EXPECT_NE(listing.find("PA 10 5 0\r\nPE 40 5 0\r\nPE 40 25.125 0\r\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("PE 22.345 20 0\r\n"), std::string::npos) << listing;
    LoadParamStore();
    EXPECT_EQ(+ReadExportSettings()->CommandCodes[3], 3105);
    ResetParamStore();

    test::WriteRecordFile(Path("Layer0.TMP"), {});
    EXPECT_EXIT(test::RunQuittingSession(g_folder, ImportSession), ExitedWithCode(0), "");
    const std::vector<TVectorRecord> back = Contours(test::ReadRecordFile(Path("Layer0.TMP")));
    ASSERT_EQ(back.size(), drawing.size()) << listing;
    for (size_t i = 0; i < drawing.size(); ++i) {
        EXPECT_EQ(+back[i].Op, +drawing[i].Op) << i;
        EXPECT_EQ(+back[i].X, +drawing[i].X) << i;
        EXPECT_EQ(+back[i].Y, +drawing[i].Y) << i;
        EXPECT_EQ(+back[i].Z, +drawing[i].Z) << i;
    }
}

}  // namespace
}  // namespace zevo
