// A whole-program session from a relief model to paths on planes: the program starts with a
// plate of 200 x 100 mm; command 1715 makes a new relief of 0.25 mm cells on layer 3, and
// three squares waiting in "VekArZw.TMP" get one profile sweep each (command 1722, the
// profile (0,0)-(5,5) from the project folder). The list editor (1734) walks to the last
// application and moves it to the front; 1731 rebuilds the relief in the new order, which,
// the sweeps adding on separate squares, is the relief before byte for byte.
// Then the projection workspace: "Mehrere Ebenen" (9932), the planes of layers 0 and 1
// loaded from a plane-set file (8601), "Projizieren" (8709) with layers 0 and 1 chosen and the
// tool values as they stand, and "Zurück" twice. Layer 0 (tool number 5) lies on a level
// plane 1 mm deep, layer 1 (tool number 9) on a plane falling 1 mm per 100 mm in X; each
// square's path is in the PLayer file of its tool number, and no other PLayer file exists.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/FolderSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "e2e/MenuSession.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "projection/PlaneSetFiles.h"
#include "projection/ProjectionWorkspace.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefListEditor.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "relieftools/ProfileSweepTool.h"
#include "support/ReliefSession.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "tooltable/ToolTable.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
std::vector<std::string> g_checked;

constexpr int kAcceptItem = 18;

int ToolItemY(int item) { return GraphicArea.Y1 + kReliefToolDialogOffsetY + 24 + 4 + 21 * (item - 1) + 10; }
int ListItemY(int item) { return GraphicArea.Y1 + 305 + 24 + 4 + 21 * (item - 1) + 10; }
int ItemX() { return ScreenWidth - 60; }
void ChooseListItem(int item) { script::Click(script::Button::Left, ItemX(), ListItemY(item)); }

// A window around (x1, y1)-(x2, y2) mm.
void PickWindow(float x1, float y1, float x2, float y2) {
    const int sx1 = test::ScreenXOf(x1), sy1 = test::ScreenYOf(y1);
    const int sx2 = test::ScreenXOf(x2), sy2 = test::ScreenYOf(y2);
    script::MoveMouse(sx1, sy1);
    script::MouseDown(script::Button::Left, sx1, sy1);
    script::MoveMouse(sx2, sy2, 1);
    script::MouseUp(script::Button::Left, sx2, sy2);
}

void SweepOneSquare(float x1, float y1, float x2, float y2) {
    PickWindow(x1, y1, x2, y2);
    script::MoveMouse(ItemX(), ToolItemY(1));
    script::Click(script::Button::Left, ItemX(), ToolItemY(1));
    script::Click(script::Button::Left, ScreenWidth - 26 * 3 - 11, GraphicArea.Y1 + 15 + 12);
    script::FileDialogAccept(WorkFolder + "PROJECT\\RAMP5.PLI");
    script::Click(script::Button::Left, ItemX(), ToolItemY(kAcceptItem));
    CommandCode = kProfileSweepCommand;
    EXPECT_TRUE(RunReliefCommand(kProfileSweepCommand));
}

// The property tags of the relief objects' starts, in list order.
std::vector<float> StartTags() {
    std::vector<float> tags;
    for (const TVectorRecord& r : test::ReadRecordFile(g_folder + "Layer3.TMP"))
        if (r.Op == op::ContourStart) tags.push_back(+r.Z);
    return tags;
}

// Tool n: a ball with a feed and the tool number.
void StoreTool(int16_t n, int16_t number) {
    TToolRecord tool{};
    DefaultToolRecord(tool, n);
    tool.FrK = 1.0f;
    tool.VXY = 2.0f;
    tool.WSt = number;
    StoreToolRecord(tool, n);
}

// The drawing of layers 0 and 1, their tools, the layers chosen for the projection and a
// cutting depth of 0.5 mm in the projection record.
void SetUpProjection() {
    test::WriteRecordFile(g_folder + "Layer0.TMP", test::SquareContour(20, 20, 20));
    test::WriteRecordFile(g_folder + "Layer1.TMP", test::SquareContour(120, 40, 40));
    UpdateLayerRecordCounts();
    CurrentLayer = 0;
    StoreTool(0, 5);
    StoreTool(1, 9);
    TOutputLayers layers{};
    layers.Output[0] = layers.Output[1] = 1;
    WriteParamSection(kOutputLayerSection, &layers, sizeof layers);
    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    r.SourceMode = 'H';
    r.LiftEnabled = 0;
    r.CutDepth = 0.5f;
    r.ClearanceHeight = 2.0f;
    r.ToolRadius = 0.0f;
    WriteParamSection(kProjectionSection, &r, sizeof r);
}

// The plane set the user loads: layer 0 level at 1 mm, layer 1 from 0 at X 0 to 2 mm at
// X 200; the other layers keep the default plane.
void WritePlaneSet() {
    TPlaneSet planes{};
    ResetPlaneSet(planes, PlateRect);
    auto set = [&](int layer, float z1, float x2, float z2, float z3) {
        TPlaneRecord& p = planes[layer];
        p.P1 = {op::Point, 0.0f, 0.0f};
        p.P2 = {op::Point, x2, 0.0f};
        p.P3 = {op::Point, 0.0f, 100.0f};
        p.Z1 = z1;
        p.Z2 = z2;
        p.Z3 = z3;
    };
    set(0, 1.0f, 100.0f, 1.0f, 1.0f);
    set(1, 0.0f, 200.0f, 2.0f, 0.0f);
    std::vector<uint8_t> bytes(sizeof planes);
    std::memcpy(bytes.data(), planes, bytes.size());
    test::WriteFileBytes(g_folder + "Ebenen.PSP", bytes);
}

void CheckPLayers() {
    g_checked.emplace_back("projected");
    for (int n = 0; n <= 15; ++n)
        EXPECT_EQ(test::PosixFileExists(g_folder + "PLayer" + std::to_string(n) + ".TMP"), n == 5 || n == 9) << n;
    struct Layer {
        const char* file;
        float x, y, side;
        float (*depth)(float x);
    } layers[] = {
        {"PLayer5.TMP", 20, 20, 20, [](float) { return 1.5f; }},
        {"PLayer9.TMP", 120, 40, 40, [](float x) { return x / 100.0f + 0.5f; }},
    };
    for (const Layer& l : layers) {
        const std::vector<TVectorRecord> out = test::ReadRecordFile(g_folder + l.file);
        ASSERT_EQ(out.size(), 12u + 1u + 5u + 1u) << l.file;
        EXPECT_EQ(out[0].Op, op::ExtentsMin) << l.file;
        EXPECT_EQ(FloatBitsToInt(out[0].Z), 19) << l.file;
        EXPECT_FLOAT_EQ(+out[9].X, 22.0f) << l.file;
        EXPECT_EQ(out[12].Op, op::ContourStart) << l.file;
        EXPECT_FLOAT_EQ(+out[12].X, l.x) << l.file;
        for (size_t i = 13; i < 18; ++i) {
            EXPECT_EQ(out[i].Op, op::Point3D) << l.file << " " << i;
            EXPECT_NEAR(+out[i].Z, l.depth(out[i].X), 1e-4) << l.file << " " << i;
        }
        EXPECT_EQ(out[18].Op, op::PathEnd) << l.file;
    }
    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    EXPECT_FLOAT_EQ(+r.Planes[1].Z2, 2.0f);
    EXPECT_FLOAT_EQ(+r.ZMax, 2.1f);
}

void PlaySession() {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    test::MakeReliefBySize("0.25", "5", "3");
    std::filesystem::create_directory(g_folder + "PROJECT");
    test::WriteRecord2DFile(g_folder + "PROJECT/RAMP5.PLI", {{11, 0, 0}, {10, 5, 5}});
    test::WriteRecordFile(g_folder + kParkingFile,
                          test::Joined({test::SquareContour(10, 10, 20), test::SquareContour(50, 30, 30),
                                        test::SquareContour(100, 10, 20)}));
    SetViewWindow(PlateRect);

    // Three applications, one per square.
    SweepOneSquare(5, 5, 35, 35);
    SweepOneSquare(45, 25, 85, 65);
    SweepOneSquare(95, 5, 125, 35);
    ASSERT_EQ(StartTags(), (std::vector<float>{-1001, -1002, -1003}));
    const std::vector<uint8_t> built = test::ReadFileBytes(g_folder + kReliefWorkFile);

    // 1734: the last entry, the order dialog, to the front, OK.
    ReliefListPosition = 0;
    ChooseListItem(3);
    ChooseListItem(7);
    ChooseListItem(2);
    ChooseListItem(7);
    CommandCode = kReliefListEditorCommand;
    EXPECT_TRUE(RunReliefCommand(kReliefListEditorCommand));
    EXPECT_EQ(StartTags(), (std::vector<float>{-1003, -1001, -1002}));
    g_checked.emplace_back("reordered");

    // 1731: the list in its new order rebuilds the same relief.
    CommandCode = kRecomputeReliefFunctionsCommand;
    EXPECT_TRUE(RunReliefCommand(kRecomputeReliefFunctionsCommand));
    EXPECT_EQ(test::ReadFileBytes(g_folder + kReliefWorkFile), built);
    g_checked.emplace_back("recomputed");

    // The multi-plane kind in the projection workspace.
    SetUpProjection();
    script::TypeChar('m');  // "Mehrere Ebenen", 9932
    WritePlaneSet();
    script::TypeChar('d');                   // "Ebenen laden", 8601
    script::PushBoxAnswer(platform::IDYES);  // load a plane set: yes
    script::FileDialogAccept(WorkFolder + "Ebenen.PSP");
    script::TypeChar('p');                   // "Projizieren", 8709
    script::PressKey(platform::VK_F1);       // layers 0 and 1 as chosen before
    script::PressKey(platform::VK_F1);       // the tool values as they stand
    script::TypeChar('r');                   // "Zurück", 9998: out of the kind
    script::TypeChar('r');                   // "Zurück", 9998: out of the workspace
    RunProjectionWorkspace(31);
    EXPECT_EQ(WorkspaceMode, 0);
    CheckPLayers();
}

class MultiPlaneSessionTest : public test::MenuSessionTest {};

TEST_F(MultiPlaneSessionTest, AReorderedReliefListRebuildsAndTwoLayersGoOntoTheirPlanesByToolNumber) {
    g_folder = Folder();
    g_checked.clear();
    RunSession(PlaySession);
    EXPECT_EQ(g_checked, (std::vector<std::string>{"reordered", "recomputed", "projected"}));
}

}  // namespace
}  // namespace zevo
