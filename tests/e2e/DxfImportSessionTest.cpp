// A whole-program session with the DXF import: the user opens the quick import menu from
// "Extras" (Alt+X, "Schnellimport"), picks "DXF" (a remembered import of a new
// installation), chooses a drawing in the open dialog, lets the contours be closed and the
// layer names become tool names, and quits. The drawing has two layers: three lines on
// layer "RAND" that the closing joins into one triangle, an open polyline with a bulge and
// two texts on layer "SCHILD". Afterwards the layer files hold the geometry on layers 1 and 2
// and "HS01.TMP" the two texts as sign text lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/ScreenPixels.h"
#include "core/TextSections.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using ::testing::ExitedWithCode;

std::string g_folder;
constexpr int kMenuX = 300, kMenuY = 400;

const char* const kDrawing =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
    "0\nLAYER\n2\n0\n0\nLAYER\n2\nRAND\n0\nLAYER\n2\nSCHILD\n0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nRAND\n10\n0\n20\n0\n11\n40\n21\n0\n"
    "0\nLINE\n8\nRAND\n10\n40\n20\n0\n11\n20\n21\n30\n"
    "0\nLINE\n8\nRAND\n10\n0\n20\n0\n11\n20\n21\n30\n"
    "0\nPOLYLINE\n8\nSCHILD\n66\n1\n70\n0\n"
    "0\nVERTEX\n8\nSCHILD\n10\n60\n20\n0\n42\n1\n"
    "0\nVERTEX\n8\nSCHILD\n10\n80\n20\n0\n"
    "0\nVERTEX\n8\nSCHILD\n10\n80\n20\n20\n0\nSEQEND\n"
    "0\nTEXT\n8\nSCHILD\n10\n5\n20\n40\n40\n6\n1\nEingang\n"
    "0\nTEXT\n8\nSCHILD\n10\n5\n20\n50\n40\n4\n50\n90\n1\nAusgang\n72\n1\n11\n30\n21\n50\n"
    "0\nENDSEC\n0\nEOF\n";

void PlayImport() {
    // The menu's panel starts at the pointer, 32 pixels above it; its picture takes the left
    // 72 pixels; with the caption bar item 3 is centred 24 + 4 + 2 x 21 + 10 pixels below
    // the panel's top.
    script::Click(script::Button::Left, CursorX + 100, CursorY - 32 + 24 + 4 + 2 * 21 + 10);
    script::FileDialogAccept(g_folder + "plan.dxf");
    script::RequestClose();
}

void PlaySession() {
    script::MoveMouse(kMenuX, kMenuY);
    script::TypeAltChar('x');  // "Extras" as the side menu
    script::TypeChar('i');     // "Schnellimport"
    script::Check(PlayImport);
}

class DxfImportSessionTest : public test::ProgramFolderTest {};

std::vector<std::vector<uint8_t>> g_layersBefore;

std::vector<std::vector<uint8_t>> LayerFiles() {
    std::vector<std::vector<uint8_t>> all;
    for (int layer = 0; layer < 16; ++layer) all.push_back(test::ReadFileBytes(g_folder + "Layer" + std::to_string(layer) + ".TMP"));
    return all;
}

// Its cases that end the program: death-test suites run before every other case of their
// process, so the fork comes from a process no other case has started threads in.
using DxfImportSessionDeathTest = DxfImportSessionTest;

TEST_F(DxfImportSessionDeathTest, ADrawingIsImportedThroughTheQuickImportMenu) {
    g_folder = Folder();
    test::WriteStoredMenuStyle(1);
    test::CopyPictureFolders(Folder());
    test::WriteFileText(Path("plan.dxf"), kDrawing);
    EXPECT_EXIT(
        {
            script::SetDeliverOnWait(true);
            ShowStartScreenTestSeam = PlaySession;
            script::PushBoxAnswer(platform::IDYES);  // close and orient the contours
            script::PushBoxAnswer(platform::IDYES);  // take the layer names as tool names
            script::PushBoxAnswer(platform::IDYES);  // quit
            Zevo7(Folder(), {});
        },
        ExitedWithCode(0), "");

    // Layer 1 ("RAND"): one closed triangle.
    const auto rand = test::ReadRecordFile(Path("Layer1.TMP"));
    ASSERT_EQ(rand.size(), 4u);
    EXPECT_EQ(rand[0].Op, 11);
    EXPECT_FLOAT_EQ(rand[0].X, rand[3].X);
    EXPECT_FLOAT_EQ(rand[0].Y, rand[3].Y);
    for (size_t i = 1; i < rand.size(); ++i) EXPECT_EQ(rand[i].Op, 10);
    // Layer 2 ("SCHILD"): the half circle from (60, 0) to (80, 0) below the chord, then
    // the line up to (80, 20), in one contour (closing keeps open contours open).
    const auto schild = test::ReadRecordFile(Path("Layer2.TMP"));
    ASSERT_GT(schild.size(), 5u);
    size_t starts = 0;
    float lowest = 0;
    for (const auto& r : schild) {
        starts += r.Op == 11;
        lowest = std::min(lowest, float{r.Y});
        EXPECT_TRUE(std::fabs(std::hypot(r.X - 70.0, r.Y) - 10.0) < 0.01 || std::fabs(r.X - 80) < 1e-3) << r.X << " " << r.Y;
    }
    EXPECT_EQ(starts, 1u);
    EXPECT_NEAR(lowest, -10, 0.05);
    // The texts are sign text lines on layer 2.
    const auto bytes = test::ReadFileBytes(Path("HS01.TMP"));
    ASSERT_EQ(bytes.size(), 379u + 2u * 219u);
    int16_t count = 0;
    std::memcpy(&count, bytes.data() + 35, sizeof count);
    EXPECT_EQ(count, 2);
    TTextLine first, second;
    std::memcpy(static_cast<void*>(&first), bytes.data() + 379, sizeof first);
    std::memcpy(static_cast<void*>(&second), bytes.data() + 379 + 219, sizeof second);
    EXPECT_EQ(first.Text.str(), "Eingang");
    EXPECT_EQ(+first.Layer, 2);
    EXPECT_FLOAT_EQ(first.X, 5);
    EXPECT_FLOAT_EQ(first.Y, 40);
    EXPECT_FLOAT_EQ(first.Height, 6);
    EXPECT_EQ(first.Alignment, 12 + 64);
    EXPECT_EQ(second.Text.str(), "Ausgang");
    EXPECT_EQ(second.Alignment, 26 + 64);
    EXPECT_FLOAT_EQ(second.X, 30);
    EXPECT_NEAR(second.Rotation, 90, 1e-4);
    // The layer names became the tool names of layers 1 and 2.
    const std::string store = test::ReadFileText(Path("ZEVO.PAR"));
    EXPECT_NE(store.find("RAND"), std::string::npos);
    EXPECT_NE(store.find("SCHILD"), std::string::npos);
}

// 64 KB of random bytes chosen as a DXF drawing from the quick import menu: the program
// names the damage in a box, imports nothing and goes on; every layer file stays as it was.
TEST_F(DxfImportSessionTest, ARandomBytesDrawingIsRefusedWithABox) {
    g_folder = Folder();
    test::WriteStoredMenuStyle(1);
    test::CopyPictureFolders(Folder());
    std::mt19937 random(69);
    std::vector<uint8_t> junk(64 * 1024);
    for (uint8_t& b : junk) b = static_cast<uint8_t>(random() & 0xFF);
    test::WriteFileBytes(Path("plan.dxf"), junk);
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = [] {
        script::MoveMouse(kMenuX, kMenuY);
        script::Check([] { g_layersBefore = LayerFiles(); });
        script::TypeAltChar('x');  // "Extras" as the side menu
        script::TypeChar('i');     // "Schnellimport"
        script::Check([] {
            script::Click(script::Button::Left, CursorX + 100, CursorY - 32 + 24 + 4 + 2 * 21 + 10);
            script::FileDialogAccept(g_folder + "plan.dxf");
        });
    };
    script::PushBoxAnswer(platform::IDOK);  // the damaged drawing
    EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);
    ShowStartScreenTestSeam = nullptr;

    bool told = false;
    for (const auto& box : script::BoxesShown())
        told = told || (box.text.find("DXF-Datei") != std::string::npos && box.text.find("Zeile 1:") != std::string::npos);
    EXPECT_TRUE(told);
    ASSERT_FALSE(g_layersBefore.empty());
    EXPECT_EQ(LayerFiles(), g_layersBefore);
}

}  // namespace
}  // namespace zevo
