// A whole-program session with lettering: the user opens a project whose sign text holds a
// straight line, an arc line and a mirrored line in the shipped engraving font (capitals,
// which stay above the baseline). The saved window (read back through ImageMagick as a
// plain RGB picture) shows the letters of each line in its layer's pen colour, all of them
// inside the line's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ExternalTool.h"
#include "support/ProjectImage.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_looked = false;

std::vector<TTextLine> Lines() {
    TTextLine straight = test::MakeTextLine("ZEVO Schild", 1);
    straight.X = 100;
    straight.Y = 110;
    straight.Height = 12;
    straight.Alignment = 90;
    TTextLine arc = test::MakeTextLine("BOGEN", 2);
    arc.X = 100;
    arc.Y = 60;
    arc.Height = 10;
    arc.ArcRadius = 40;  // (X, Y) is the middle of the text on the arc
    arc.Direction = 'N';
    arc.Alignment = 90;
    TTextLine mirrored = test::MakeTextLine("SPIEGEL", 3);
    mirrored.X = 100;
    mirrored.Y = 85;
    mirrored.Height = 10;
    mirrored.WidthFactor = -1;
    mirrored.Alignment = 90;
    return {straight, arc, mirrored};
}

std::vector<uint8_t> ProjectFile() {
    test::ProjectImage p;
    p.header.SignFrame = TWorldRect{1, 0, 0, 5, 200, 150};
    p.header.Gr = p.header.Ho = p.header.Ti = p.header.Ve = 150;
    p.header.Kl = 75;
    p.header.Ne = p.header.Sv = 10;
    p.header.Wa = 1;
    p.header.Nr = 1;
    p.lines = Lines();
    return p.Bytes();
}

// A picture read from a binary PPM ("P6", 8 bits per colour).
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
    }
};

Picture ReadPpm(const std::string& path) {
    Picture p;
    const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
    size_t pos = 0;
    auto token = [&] {
        while (pos < bytes.size() && std::isspace(bytes[pos])) ++pos;
        std::string t;
        while (pos < bytes.size() && !std::isspace(bytes[pos])) t += static_cast<char>(bytes[pos++]);
        return t;
    };
    if (token() != "P6") return p;
    p.width = std::stoi(token());
    p.height = std::stoi(token());
    token();  // the largest value, 255
    ++pos;
    if (bytes.size() < pos + static_cast<size_t>(p.width) * p.height * 3) return Picture{};
    p.rgb.assign(bytes.begin() + static_cast<long>(pos), bytes.end());
    return p;
}

uint32_t PenRgb(uint16_t layer) {
    const TPaletteEntry& e = LogPalette->entries[GetPenColour(static_cast<int16_t>(layer))];
    return (uint32_t{e.red} << 16) | (uint32_t{e.green} << 8) | e.blue;
}

struct Box {
    int x1, y1, x2, y2;
};

// The screen box of a frame: its corners and, for arc text, points along both arcs.
Box FrameBox(const TTextLineFrame& f) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 4; ++i) points.emplace_back(f.Corners[2 * i], f.Corners[2 * i + 1]);
    if (f.IsArc) {
        const double cx = f.Corners[0] - f.BaseRadius * std::cos(f.BaseStart);
        const double cy = f.Corners[1] - f.BaseRadius * std::sin(f.BaseStart);
        for (int k = 0; k <= 32; ++k) {
            const double a = f.BaseStart + f.BaseSweep * k / 32.0;
            points.emplace_back(cx + f.BaseRadius * std::cos(a), cy + f.BaseRadius * std::sin(a));
            points.emplace_back(cx + f.TopRadius * std::cos(a), cy + f.TopRadius * std::sin(a));
        }
    }
    int x1 = 32767, y1 = 32767, x2 = -32768, y2 = -32768;
    for (const auto& [x, y] : points) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(static_cast<float>(x), static_cast<float>(y), sx, sy);
        x1 = std::min<int>(x1, sx);
        y1 = std::min<int>(y1, sy);
        x2 = std::max<int>(x2, sx);
        y2 = std::max<int>(y2, sy);
    }
    return Box{x1, y1, x2, y2};
}

void LookAtTheLetters() {
    g_looked = true;
    const std::string png = g_folder + "lettering.png", ppm = g_folder + "lettering.ppm";
    ASSERT_TRUE(platform::SaveBackbufferPng(png));
    const test::ToolRun run = test::RunTool({"convert", png, ppm});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Picture picture = ReadPpm(ppm);
    ASSERT_GT(picture.width, 0);
    ASSERT_GE(+SignParams.LineCount, 3);
    for (TTextLine line : Lines()) {
        SCOPED_TRACE(line.Text.str());
        TTextLineFrame frame{};
        LayoutTextLine(SignParams, line, frame, 0, 0, false);
        const Box box = FrameBox(frame);
        const uint32_t pen = PenRgb(line.Layer);
        constexpr int kSlack = 2;  // rounding of the screen points
        int inside = 0, outside = 0;
        const int left = GraphicArea.X1, top = GraphicArea.Y1, right = GraphicArea.X2, bottom = GraphicArea.Y2;
        for (int y = top + 1; y < bottom && y < picture.height; ++y) {
            for (int x = left + 1; x < right && x < picture.width; ++x) {
                if (picture.At(x, y) != pen) continue;
                const bool in = x >= box.x1 - kSlack && x <= box.x2 + kSlack && y >= box.y1 - kSlack &&
                                y <= box.y2 + kSlack;
                ++(in ? inside : outside);
            }
        }
        const int area = (box.x2 - box.x1 + 1) * (box.y2 - box.y1 + 1);
        EXPECT_GT(inside, area / 100) << "letters drawn inside the frame";
        EXPECT_EQ(outside, 0) << "nothing of this pen outside the frame";
    }
}

// The font list "ZEVOHZE.PAR" naming the shipped font: a project's lines keep it.
void ListTheShippedFont() {
    const std::string name = kDefaultFontFile;
    std::vector<uint8_t> list(2 + 25, 0);
    list[0] = 2;  // one name
    list[2] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), list.begin() + 3);
    test::WriteFileBytes(g_folder + "ZEVOHZE.PAR", list);
}

void PlaySession() {
    ListTheShippedFont();
    test::OpenDrawingFile(g_folder, "Schild.SLD", ProjectFile());
    script::Check(LookAtTheLetters);
}

class SignTextSessionTest : public test::MenuSessionTest {};

TEST_F(SignTextSessionTest, AProjectsStraightArcAndMirroredLinesAreDrawnInTheirFramesInTheShippedFont) {
    g_folder = Folder();
    RunSession(PlaySession);
    EXPECT_TRUE(g_looked);
}

}  // namespace
}  // namespace zevo
