// A whole-program session of serial signs: the user has a text table "SERTXT.TXT" with two
// signs of two lines, chooses "Serienschilder" from the text menu, confirms the layout
// limits, and in the serial-sign panel generates mode 1 with frames around the signs in
// layer 2. The sign text then holds the four lines in the first two cells, and layer 2 two
// frames of five records each.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/TextSections.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "signs/SerialSignGenerator.h"
#include "support/TestSupport.h"
#include "text/SignText.h"

namespace zevo {
namespace {

namespace script = platform::script;

class SerialSignSessionTest : public test::MenuSessionTest {};

std::string g_folder;
bool g_checked = false;

// The settings of section 33: 100 x 40 mm signs without margins on a 400 x 200 plate, two
// lines per sign, top left aligned (a line's Y is the top of its letters), frames in layer 2.
void SetUpSettings() {
    TWorldRect plate;
    plate.X2 = 400;
    plate.Y2 = 200;
    PlateRect = plate;
    TSerialSignParams p{};
    ReadSerialSignParams(p);
    p.Width = 100;
    p.Height = 40;
    p.Margins.X1 = p.Margins.Y1 = p.Margins.X2 = p.Margins.Y2 = 0;
    p.GapX = p.GapY = 0;
    p.Count = 10;
    p.LinesPerSign = 2;
    p.FillOrder = 0;
    p.BorderKind = kBorderFrame;
    p.BorderLayer = 2;
    p.Template.Height = 5;
    p.Template.LineSpacing = 20;
    p.Template.Alignment = 3 * 64 + 12;
    p.Template.WidthFactor = 1;
    p.Template.Kind = 'V';
    p.Template.Layer = 1;
    WriteSerialSignParams(p);
    test::WriteFileText(g_folder + "SERTXT.TXT", "ANNA\r\nNR \xB3" "07\r\nBERT\r\nNR \xB3\r\n");
}

// Presses Enter on item 5 of the panel's menu ("Schilder erzeugen"), which stands at the
// right edge of the window from Y 160.
void GenerateModeOne() {
    script::SetDeliverOnWait(false);
    const int x = ScreenWidth - 16, y = 160 + 28 + 21 * 4 + 10;
    script::MoveMouse(x, y);
    script::TypeChar('\r');
    script::SetDeliverOnWait(true);
}

void CheckSigns() {
    const std::vector<uint8_t> bytes = test::ReadFileBytes(g_folder + "HS01.TMP");
    ASSERT_EQ(bytes.size(), size_t(kSignParamsSize + 4 * kTextLineRecordSize));
    TSignParams header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    EXPECT_EQ(int(header.LineCount), 4);
    struct Want {
        const char* text;
        float x, y;
    } want[4] = {{"ANNA", 0, 200}, {"NR 07", 0, 190}, {"BERT", 100, 200}, {"NR 08", 100, 190}};
    for (int i = 0; i < 4; ++i) {
        TTextLine line{};
        std::memcpy(&line, bytes.data() + kSignParamsSize + i * kTextLineRecordSize, sizeof line);
        EXPECT_EQ(line.Text.str(), want[i].text) << i;
        EXPECT_FLOAT_EQ(float{line.X}, want[i].x) << i;
        EXPECT_FLOAT_EQ(float{line.Y}, want[i].y) << i;
        EXPECT_EQ(int(line.Layer), 1) << i;
    }
    const std::vector<TVectorRecord> layer = LoadVectorRecords(g_folder + "Layer2.TMP");
    const float frames[2][5][2] = {{{0, 160}, {100, 160}, {100, 200}, {0, 200}, {0, 160}},
                                   {{100, 160}, {200, 160}, {200, 200}, {100, 200}, {100, 160}}};
    ASSERT_EQ(layer.size(), 10u);
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < 5; ++k) {
            const TVectorRecord& r = layer[size_t(5 * f + k)];
            EXPECT_EQ(int(r.Op), k == 0 ? op::ContourStart : op::Point) << f << " " << k;
            EXPECT_FLOAT_EQ(float{r.X}, frames[f][k][0]) << f << " " << k;
            EXPECT_FLOAT_EQ(float{r.Y}, frames[f][k][1]) << f << " " << k;
            EXPECT_FLOAT_EQ(float{r.Z}, 0.0f) << f << " " << k;
        }
    EXPECT_EQ(LayerRecordCount[2], 10);
    g_checked = true;
}

void PlaySession() {
    script::Check(SetUpSettings);
    script::TypeAltChar('t');              // the menu bar's "Text": block 9
    script::TypeChar('e');                 // "Serienschilder": 36
    script::PressKey(platform::VK_F1);     // the layout limits as they are
    script::Check(GenerateModeOne);
    script::Check(CheckSigns);             // the tool table of the output waits
    script::TypeChar(27);                  // which the user leaves
}

TEST_F(SerialSignSessionTest, TwoSignsFromTheTableWithFramesInLayerTwo) {
    g_folder = Folder();
    g_checked = false;
    RunSession(PlaySession);
    EXPECT_TRUE(g_checked);
}

}  // namespace
}  // namespace zevo
