// A whole-program session of contour milling: the user opens a project whose layer 0
// holds a rectangle of 40 x 20 mm, picks the whole layer with Ctrl+A, opens the tool-path
// menu with Alt+W and chooses "Konturfraesen" (code 701) with its hot key; the form comes
// up with a 3 mm end mill, the outer side, no clearing and layer 1 as the target, and the
// user accepts it. Layer 1 then holds one path behind a tool header, 1.5 mm outside the
// rectangle, which is compared with Clipper's offset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MachiningSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "machining/RadiusCorrectedPath.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ClipperCompare.h"
#include "support/ContourFiles.h"
#include "support/ProjectImage.h"
#include "support/RectangleMilling.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ContourMillingSessionTest : public test::ProgramFolderTest {};

std::string g_folder;
bool g_openSeen = false, g_pathSeen = false;

void CheckMilledLayer() {
    g_pathSeen = true;
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer1.TMP");
    ASSERT_GT(layer.size(), 14u);
    EXPECT_EQ(LayerRecordCount[1], static_cast<int32_t>(layer.size()));
    // The header: extents of the rectangle, the record count, function code 50.
    EXPECT_EQ(layer[0].Op, op::ExtentsMin);
    EXPECT_EQ(+layer[0].X, 10.0f);
    EXPECT_EQ(+layer[0].Y, 10.0f);
    EXPECT_EQ(FloatBitsToInt(layer[0].Z), static_cast<int32_t>(layer.size()));
    EXPECT_EQ(layer[1].Op, op::ExtentsMax);
    EXPECT_EQ(+layer[1].X, 50.0f);
    EXPECT_EQ(+layer[1].Y, 30.0f);
    EXPECT_EQ(layer[9].Op, op::ToolFunction);
    EXPECT_EQ(+layer[9].X, 50.0f);
    EXPECT_EQ(layer.back().Op, op::PathEnd);
    // The path: one contour 1.5 mm outside the rectangle.
    const std::vector<TVectorRecord> path(layer.begin() + 12, layer.end() - 1);
    test::WriteRecords(g_folder + "path.TMP", path);
    const std::vector<test::Contour> ours = test::WithoutClosingPoints(test::ReadContours(g_folder + "path.TMP"));
    const std::vector<test::Contour> theirs = test::ClipperOffset({test::kMilledRectangle}, 1.5, 0.0005);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_LE(test::Hausdorff(ours, theirs), 0.01);
    // The rectangle went back into layer 0.
    EXPECT_EQ(test::ReadContours(g_folder + "Layer0.TMP").size(), 1u);
}

// Queued when the first screen is shown; each step is handed over when the program waits.
void PlayMillingSession() {
    test::WriteFileBytes(g_folder + "Rahmen.SLD", test::RectangleProjectFile());
    script::TypeChar('l');  // "Zeichnung laden"
    script::FileDialogHighlight(WorkFolder + "Rahmen.SLD");
    script::FileDialogAccept();
    script::Check([] {
        g_openSeen = true;
        EXPECT_EQ(test::ReadContours(g_folder + "Layer0.TMP").size(), 1u);
        test::SetUpRectangleMilling();
    });
    script::TypeControlLetter('a');  // the whole layer into the active objects
    script::TypeAltChar('w');         // "Werkzeugweg": its menu as the side menu
    script::TypeChar('k');            // "Konturfraesen", 701
    script::PressKey(platform::VK_F1);  // the form accepted as it stands
    script::Check(CheckMilledLayer);
}

TEST_F(ContourMillingSessionTest, APickedRectangleIsMilledOutsideIntoLayerOneBehindAToolHeader) {
    g_folder = Folder();
    test::WriteStoredMenuStyle(1);  // the text side menu with its hot keys
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = PlayMillingSession;
    script::PushBoxAnswer(platform::IDOK);  // the installation is not complete yet
    script::EditorClose();                  // and its report is closed
    // The session ends where the script does: at the next wait for a command.
    EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);

    EXPECT_TRUE(g_openSeen);
    EXPECT_TRUE(g_pathSeen);
}

// A V-cutter on the same rectangle, recessed, 2D+3D: a 60-degree cutter with a tip radius
// of 0.1 cutting 3 mm deep cuts 3.664 mm wide at that depth, the rectangle is 20 mm wide.
// Accepting the form brings the notice of the flat bottom before anything is cut; "no"
// shows the form again with nothing cut, "yes" on the second acceptance cuts the path.
void SetUpVCarve() {
    test::SetUpRectangleMilling();
    TToolRecord tool{};
    InitToolRecord(tool, 1);
    tool.FEt = 3.0f;
    tool.FrS = 0.1f;
    tool.FWi = 30.0f;
    tool.SnR = 5.0f;
    tool.VXY = 1.0f;
    tool.EVZ = 1.0f;
    tool.WSt = 2;
    StoreToolRecord(tool, 0);
    TCamJobRecord job{};
    ReadParamSection(kMillingJobSection, &job, sizeof job);
    job.Side = 2;
    job.CorrectionMethod = kCorrection2D3D;
    WriteParamSection(kMillingJobSection, &job, sizeof job);
}

bool g_toldFirst = false;

void PlayVCarveSession() {
    test::WriteFileBytes(g_folder + "Rahmen.SLD", test::RectangleProjectFile());
    script::TypeChar('l');  // "Zeichnung laden"
    script::FileDialogHighlight(WorkFolder + "Rahmen.SLD");
    script::FileDialogAccept();
    script::Check(SetUpVCarve);
    script::TypeControlLetter('a');
    script::TypeAltChar('w');
    script::TypeChar('k');
    script::PressKey(platform::VK_F1);     // accepted: the notice comes
    script::PushBoxAnswer(platform::IDNO);  // not like this: the form again
    script::Check([] {
        // The form is up again and nothing has been cut.
        g_toldFirst = true;
        ASSERT_FALSE(script::BoxesShown().empty());
        const std::string& text = script::BoxesShown().back().text;
        EXPECT_NE(text.find("flacher Grund"), std::string::npos) << text;
        EXPECT_NE(text.find(" 3.664 mm"), std::string::npos) << text;
        EXPECT_NE(text.find(" 20.00"), std::string::npos) << text;
        EXPECT_TRUE(test::ReadRecordFile(g_folder + "Layer1.TMP").empty());
    });
    script::PressKey(platform::VK_F1);
    script::PushBoxAnswer(platform::IDYES);
    script::Check([] {
        g_pathSeen = true;
        // The flat contour at the full depth and the V-grooves into the corners.
        const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer1.TMP");
        size_t lines = 0, points3D = 0;
        for (const TVectorRecord& r : layer) {
            lines += r.Op == op::Point ? 1 : 0;
            points3D += r.Op == op::Point3D ? 1 : 0;
        }
        EXPECT_GT(lines, 0u);
        EXPECT_GT(points3D, 0u);
    });
}

TEST_F(ContourMillingSessionTest, AVCutterOnLinesWiderThanItsCutIsToldBeforeAnythingIsCut) {
    g_folder = Folder();
    g_pathSeen = false;
    g_toldFirst = false;
    test::WriteStoredMenuStyle(1);
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = PlayVCarveSession;
    script::PushBoxAnswer(platform::IDOK);
    script::EditorClose();
    EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);
    EXPECT_TRUE(g_toldFirst);
    EXPECT_TRUE(g_pathSeen);
}

}  // namespace
}  // namespace zevo
