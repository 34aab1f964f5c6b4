// A whole-program session with the file selection on a folder that holds a packed relief
// (".HRP"), a 16-bit TIFF picture and a binary STL mesh: the user opens the load dialog
// three times, highlights one of the files each time and cancels; the preview box shows
// the relief, the picture and the mesh rendered as a relief (many colours, not an empty
// box), and the mesh preview leaves the working relief and the relief tool snapshot alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/ReliefFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefformats/PackedRelief.h"
#include "reliefformats/ReliefImages.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "e2e/MenuSession.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
std::vector<size_t> g_colours;
std::vector<int> g_paints;
std::vector<std::vector<uint8_t>> g_workingRelief;
std::vector<bool> g_noPreviewLeftovers;

// A dome of 40 x 40 cells.
std::vector<int16_t> Dome() {
    std::vector<int16_t> cells;
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c)
            cells.push_back(static_cast<int16_t>(std::max(0.0, 400.0 - (r - 20) * (r - 20) - (c - 20) * (c - 20))));
    return cells;
}

// A pyramid of four binary facets over a square of 40 mm.
std::vector<uint8_t> Pyramid() {
    std::vector<uint8_t> b(80, 0);
    const uint32_t count = 4;
    b.resize(84);
    std::memcpy(&b[80], &count, 4);
    const float corners[4][2] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    for (int k = 0; k < 4; ++k) {
        const float f[12] = {0, 0, 1, corners[k][0], corners[k][1], 0, corners[(k + 1) % 4][0], corners[(k + 1) % 4][1],
                             0, 20, 20, 15};
        const auto* p = reinterpret_cast<const uint8_t*>(f);
        b.insert(b.end(), p, p + sizeof f);
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

void LookAtPreview() {
    const script::Picture& p = script::LastPreviewPicture();
    std::set<uint32_t> colours;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) colours.insert(p.At(x, y));
    g_colours.push_back(colours.size());
    g_paints.push_back(script::PreviewPaints());
    g_workingRelief.push_back(test::ReadFileBytes(g_folder + "RELAR0.TMR"));
    g_noPreviewLeftovers.push_back(!test::PosixFileExists(g_folder + "ROSICH.TMR") &&
                                   !test::PosixFileExists(g_folder + "RELARS.TMR"));
}

void PlayPreviews() {
    for (const char* name : {"Dome.HRP", "Dome.TIF", "Pyramid.STL"}) {
        script::TypeChar('l');  // "Zeichnung laden": the open dialog
        script::FileDialogHighlight(WorkFolder + name);
        script::FileDialogCancel();
        script::Check(LookAtPreview);
    }
}

class ReliefFilePreviewSessionTest : public test::ProgramFolderTest {};

TEST_F(ReliefFilePreviewSessionTest, TheFileDialogPreviewsAPackedReliefATiffPictureAndAnStlMesh) {
    g_folder = Folder();
    TReliefHeader h = test::Relief16Header(40, 40, 0, 400);
    test::WriteReliefFile(Path("dome.HRL"), h, Dome());
    WritePackedRelief(Path("dome.HRL"), Path("Dome.HRP"));
    WriteReliefAsTiff(Path("dome.HRL"), Path("Dome.TIF"));
    test::WriteFileBytes(Path("Pyramid.STL"), Pyramid());
    test::WriteReliefFile(Path("RELAR0.TMR"), h, Dome());  // the working relief
    test::WriteStoredMenuStyle(1);  // the hot key "l" chooses an item of the side menu
    test::RunScriptedSession(Folder(), PlayPreviews);

    ASSERT_EQ(g_colours.size(), 3u);
    EXPECT_GT(g_colours[0], 8u) << "the packed relief";
    EXPECT_GT(g_colours[1], 8u) << "the picture";
    EXPECT_GT(g_colours[2], 8u) << "the mesh";
    ASSERT_EQ(g_workingRelief.size(), 3u);
    EXPECT_EQ(g_workingRelief[2], g_workingRelief[1]) << "the mesh preview renders into a relief of its own";
    EXPECT_TRUE(g_noPreviewLeftovers[2]);
    EXPECT_LT(g_paints[0], g_paints[1]);
    EXPECT_LT(g_paints[1], g_paints[2]);
}

}  // namespace
}  // namespace zevo
