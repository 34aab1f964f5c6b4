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

namespace zevo {
namespace {

namespace script = platform::script;
using ::testing::ExitedWithCode;

std::string g_folder;

// Clicks into the choice menus at the right edge of the screen (the layout of the menu
// kit: caption 24 pixels, items of 21 pixels 4 pixels lower, the caption's Abbruch button
// at its right end).
struct MenuPointer {
    int y = 0;
    int X() const { return ScreenWidth - 16; }
    int Top(int items) const {
        const int height = items * 21 + 8 + 24;
        const int lowest = X() + 10 < MenuPanelLeft ? 16 : 66;
        int top = std::max(y - 32, lowest);
        if (top + height > ScreenHeight) top = ScreenHeight - height;
        return top;
    }
    void Choose(int items, int item) {
        y = Top(items) + 24 + 4 + 21 * (item - 1) + 10;
        script::Click(script::Button::Left, X(), y);
    }
    void Cancel(int items) {
        y = Top(items) + 15;
        script::Click(script::Button::Left, ScreenWidth - 15, y);
    }
};

constexpr int kQuickMenuItems = 4;
constexpr int kAllFormatsItem = 4;
constexpr int kFullExportItems = 25;
constexpr int kListingExportItem = 13;  // "ASCII *.TXT", 3105
constexpr int kFullImportItems = 19;
constexpr int kListingImportItem = 11;  // "ASCII  *.TXT", 3016

void ExportSession() {
    script::MoveMouse(ScreenWidth - 16, GraphicArea.Y1 + 200);
    script::Check([] {
        MenuPointer pointer{GraphicArea.Y1 + 200};
        script::TypeAltChar('u');           // "Ausgabe"
        script::TypeChar('x');              // "Exportieren": calculate and output
        script::PressKey(platform::VK_F1);  // the layers as they are
        pointer.Choose(kQuickMenuItems, kAllFormatsItem);
        pointer.Choose(kFullExportItems, kListingExportItem);
        script::FileDialogAccept(g_folder + "LIST.TXT");
        pointer.Cancel(kFullExportItems);
        pointer.Cancel(kQuickMenuItems);
        script::RequestClose();
    });
}

void ImportSession() {
    script::MoveMouse(ScreenWidth - 16, GraphicArea.Y1 + 200);
    script::Check([] {
        MenuPointer pointer{GraphicArea.Y1 + 200};
        script::TypeAltChar('x');  // "Extras"
        script::TypeChar('i');     // "Schnellimport"
        pointer.Choose(kQuickMenuItems, kAllFormatsItem);
        pointer.Choose(kFullImportItems, kListingImportItem);
        script::FileDialogAccept(g_folder + "LIST.TXT");
        script::RequestClose();
    });
}

void RunSession(void (*play)()) {
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = play;
    script::PushBoxAnswer(platform::IDYES);  // quit
    Zevo7(g_folder, {});
}

// The contour records (ops 10 and 11) of a vector file.
std::vector<TVectorRecord> Contours(const std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> out;
    for (const TVectorRecord& r : records)
        if (r.Op == op::Point || r.Op == op::ContourStart) out.push_back(r);
    return out;
}

class AsciiListingSessionTest : public test::ProgramFolderTest {};
using AsciiListingSessionDeathTest = AsciiListingSessionTest;

TEST_F(AsciiListingSessionDeathTest, ADrawingExportedAsAListingComesBackThroughTheImportMenu) {
    g_folder = Folder();
    test::WriteStoredMenuStyle(1);
    test::CopyPictureFolders(Folder());
    // Layer 0 is cut with tool number 1, so the calculation asks no question.
    LoadParamStore();
    TToolRecord tool{};
    GetToolRecord(tool, 0);
    tool.WSt = 1;
    StoreToolRecord(tool, 0);
    SaveParamStore();
    ResetParamStore();
    const std::vector<TVectorRecord> drawing = {
        {11, 10, 5, 0},        {10, 40, 5, 0},    {10, 40, 25.125f, 0}, {10, 10, 25.125f, 0}, {10, 10, 5, 0},
        {11, 15.5f, 10, 0},    {10, 22.345f, 20, 0}, {10, 30, 10, 0},
    };
    test::WriteRecordFile(Path("Layer0.TMP"), drawing);
    EXPECT_EXIT(RunSession(ExportSession), ExitedWithCode(0), "");
    ASSERT_TRUE(test::PosixFileExists(Path("LIST.TXT")));
    const std::string listing = test::ReadFileText(Path("LIST.TXT"));
    EXPECT_NE(listing.find("PA 10 5 0\r\nPE 40 5 0\r\nPE 40 25.125 0\r\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("PE 22.345 20 0\r\n"), std::string::npos) << listing;
    LoadParamStore();
    EXPECT_EQ(+ReadExportSettings()->CommandCodes[3], 3105);
    ResetParamStore();

    test::WriteRecordFile(Path("Layer0.TMP"), {});
    EXPECT_EXIT(RunSession(ImportSession), ExitedWithCode(0), "");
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
