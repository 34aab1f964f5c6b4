// Every reader of the relief import menus, taken from the menus' own entry tables, meets four
// bad inputs: a good file cut by its last byte, junk, an empty file and a header (or points)
// asking for an absurd relief. Nothing the user had may be lost: the working relief, its undo
// copy, the snapshots and the layers are compared before and after; a refused file leaves
// them byte for byte and says why in a box naming the file; no reader waits for a person;
// a file taken leaves the relief before as the working relief or its undo copy.
// The peak memory and the bytes written per case are printed as a table, and bounded: a
// file that leaves the user's files as they were (refused, or an absurd header asking for
// gigabytes) writes and holds no more than a few megabytes of scratch; a file taken no more
// than a few times the relief it made.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "exchange/ReliefFileMenus.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefformats/BffRelief.h"
#include "reliefformats/RlfRelief.h"
#include "reliefformats/TriangleReliefs.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Bytes = std::vector<uint8_t>;

int16_t& MenuChoice() {
    static int16_t choice = 0;
    return choice;
}
// The captions of the last menu shown.
std::vector<std::string>& MenuCaptions() {
    static std::vector<std::string> captions;
    return captions;
}

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes RecordBytes(const std::vector<TVectorRecord>& records) {
    Bytes bytes(records.size() * sizeof(TVectorRecord));
    if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    return bytes;
}

// An .RLF file whose header names rows x columns; `cells` cells follow it (all of them by
// default).
Bytes RlfFile(int rows, int columns, int64_t cells = -1) {
    const TRlfHeader h = MakeRlfHeader("T", rows, columns, 0.5f, 0, 900, 0.01f);
    if (cells < 0) cells = int64_t{rows} * RlfPaddedColumns(columns);
    Bytes bytes(sizeof h + size_t(cells) * 2);
    std::memcpy(bytes.data(), &h, sizeof h);
    for (int64_t k = 0; k < cells; ++k) {
        const auto v = static_cast<int16_t>(k * 37 % 900);
        std::memcpy(bytes.data() + sizeof h + size_t(k) * 2, &v, 2);
    }
    return bytes;
}

Bytes BffFile(uint16_t rows, uint16_t columns, size_t values) {
    TBffHeader h{};
    h.CellSizeX = h.CellSizeY = 0.5f;
    h.Rows = rows;
    h.Columns = columns;
    Bytes bytes(sizeof h + values * 4);
    std::memcpy(bytes.data(), &h, sizeof h);
    for (size_t k = 0; k < values; ++k) {
        const float v = static_cast<float>(k % 7) * 0.1f;
        std::memcpy(bytes.data() + sizeof h + k * 4, &v, 4);
    }
    return bytes;
}

Bytes Junk() {
    Bytes bytes(700);
    uint32_t x = 12345;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

// A grid of 4 x 4 points 0.5 mm apart as "x y z" lines; the absurd list puts a point 1 km
// beside points 1 um apart.
const char* const kPointText = "0 0 0\r\n0.5 0 0.1\r\n1 0 0.2\r\n1.5 0 0.3\r\n0 0.5 0.1\r\n0.5 0.5 0.2\r\n"
                               "1 0.5 0.3\r\n1.5 0.5 0.4\r\n0 1 0.2\r\n0.5 1 0.3\r\n1 1 0.4\r\n1.5 1 0.5\r\n"
                               "0 1.5 0.3\r\n0.5 1.5 0.4\r\n1 1.5 0.5\r\n1.5 1.5 0.6\r\n";
const char* const kAbsurdPointText = "0 0 0\r\n0.001 0 0\r\n0 0.001 0\r\n0.001 0.001 0\r\n1000000000 1000000000 0\r\n";
const char* const kNcText = "G90\nG0 X0 Y0 Z0\nG1 X1 Y0 Z-0.2\nG1 X1 Y1 Z-0.4\nG1 X0 Y1 Z-0.2\nG1 X0 Y2 Z-0.1\n"
                            "G1 X1 Y2 Z-0.3\nM30\n";
const char* const kAbsurdNcText = "G90\nG1 X0 Y0 Z0\nG1 X0.001 Y0 Z-0.001\nG1 X1000000 Y1000000 Z0\nM30\n";

std::string FaceDxf(float far) {
    std::ostringstream out;
    out << "0\nSECTION\n2\nENTITIES\n";
    const float xs[2][4] = {{0, 10, 10, 0}, {10, far, far, 10}};
    for (const auto& x : xs) {
        out << "0\n3DFACE\n8\n0\n";
        const float y[4] = {0, 0, 10, 10};
        for (int k = 0; k < 4; ++k)
            out << (10 + k) << "\n" << x[k] << "\n" << (20 + k) << "\n" << y[k] << "\n" << (30 + k) << "\n" << k << "\n";
    }
    out << "0\nENDSEC\n0\nEOF\n";
    return out.str();
}

std::string LineDxf(float far) {
    std::ostringstream out;
    out << "0\nSECTION\n2\nENTITIES\n";
    for (int r = 0; r < 4; ++r) {
        out << "0\nLINE\n8\n0\n10\n" << (r == 3 ? far : 0.0f) << "\n20\n" << r << "\n30\n" << -0.1 * r << "\n11\n" << (r == 3 ? far : 3.0f)
            << "\n21\n" << r << "\n31\n" << -0.2 * r << "\n";
    }
    out << "0\nENDSEC\n0\nEOF\n";
    return out.str();
}

const char* const kStlText = "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 10 0 1\nvertex 0 10 2\n"
                             "endloop\nendfacet\nfacet normal 0 0 1\nouter loop\nvertex 10 0 1\nvertex 10 10 3\n"
                             "vertex 0 10 2\nendloop\nendfacet\nendsolid t\n";
const char* const kAbsurdStlText = "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1e30 0 1\n"
                                   "vertex 0 1e30 2\nendloop\nendfacet\nendsolid t\n";

Bytes BmpFile(int32_t width, int32_t height, size_t pixelBytes) {
    Bytes b(54 + pixelBytes, 0x80);
    const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    const auto put16 = [&](size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(6, 0);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(30, 0);
    put32(34, static_cast<uint32_t>(pixelBytes));
    return b;
}

std::string ScanText(int lines, int perLine, int valuesGiven) {
    std::ostringstream out;
    out << "ScanXStep=0.5\r\nScanYStep=0.5\r\nFullRange=5000\r\nNumberDataLines=" << lines
        << "\r\nNumberDataInLine=" << perLine << "\r\n**\r\n";
    for (int k = 0; k < valuesGiven; ++k) out << (k * 311 % 32000) << "\r\n";
    return out.str();
}

// The inputs of one reader: the extension its selection needs, a good file (cut by its last
// byte for the cut case) and the absurd one.
struct ReaderInputs {
    std::string extension;
    Bytes good;
    Bytes absurd;
    bool escapeDialog = false;  // Esc for a dialog the keys F1 do not end (the STL orientation)
};

// Keyed by the German caption of the menu entry.
std::map<std::string, ReaderInputs> InputsByCaption() {
    std::vector<TVectorRecord> lines;
    for (int r = 0; r < 3; ++r) {
        lines.push_back({11, 0, static_cast<float>(r), 0});
        for (int c = 0; c < 4; ++c)
            lines.push_back({12, static_cast<float>(c), static_cast<float>(r), -0.1f * static_cast<float>(c + r)});
    }
    std::vector<TVectorRecord> farLines = {{11, 0, 0, 0}, {12, 0.001f, 0, 0}, {12, 1e9f, 1e9f, 0}};
    const Bytes points = TextBytes(kPointText), absurdPoints = TextBytes(kAbsurdPointText);
    return {
        {"LANG (*.RLF)", {".RLF", RlfFile(6, 13), RlfFile(65535, 65528, 64)}},
        {"Vektorlinien (*.LG1)", {".LG1", RecordBytes(lines), RecordBytes(farLines)}},
        {"NC-Programmzeilen (*.*)", {".NC", TextBytes(kNcText), TextBytes(kAbsurdNcText)}},
        {"Baublys (*.BFF)", {".BFF", BffFile(4, 5, 20), BffFile(65535, 65535, 20)}},
        {"ASCII-Punkte (DOC,ASC,FIA)", {".ASC", points, absurdPoints}},
        {"DXF-St\x81tzpkte (*.DXF)", {".DXF", TextBytes(LineDxf(3)), TextBytes(LineDxf(20000))}},
        {"WinPC-NC (CNC,MES)",
         {".MES", TextBytes("0 0 0 0 0 0 500 500 0\r\nX0 Y0 Z0\r\nX500 Y0 Z100\r\nX1000 Y0 Z200\r\nX0 Y500 Z300\r\n"
                            "X500 Y500 Z400\r\nX1000 Y500 Z500\r\nX0 Y1000 Z600\r\nX500 Y1000 Z700\r\n"
                            "X1000 Y1000 Z800\r\n"),
          TextBytes("0 0 0 0 0 0 1 1 0\r\nX0 Y0 Z0\r\nX1 Y0 Z0\r\nX0 Y1 Z0\r\nX1000000000 Y1000000000 Z0\r\n")}},
        {"ACSYS (*.*)", {".ASC", points, absurdPoints}},
        {"Mach 3 (*.TXT)", {".TXT", points, absurdPoints}},
        {"NCGraf (NC,DXF)", {".NC", TextBytes(kNcText), TextBytes(kAbsurdNcText)}},
        {"Kuhlmann (ASC,DXF,IBL.MF)", {".ASC", points, absurdPoints}},
        {"Gau\xE1-Kr\x81ger (*.*)", {".TXT", points, absurdPoints}},
        {"STL (*.STL)", {".STL", TextBytes(kStlText), TextBytes(kAbsurdStlText), true}},
        {"DXF-3DFace (*.DXF)", {".DXF", TextBytes(FaceDxf(20)), TextBytes(FaceDxf(1e9f))}},
        {"Photo (PCX,BMP,GIF,JPG,TIF)", {".BMP", BmpFile(8, 6, 8 * 6 * 3), BmpFile(65535, 65535, 64)}},
        {kScanMenuCaption, {".DAT", TextBytes(ScanText(4, 5, 20)), TextBytes(ScanText(30000, 32768, 20))}},
    };
}

// The bounds of the table's costs: scratch files, previews and buffers of any reader, and
// the copies a relief taken needs (its temporary, the merge, the undo copy).
constexpr int64_t kScratchBytes = 4 << 20;
constexpr int64_t kScratchPeakKb = 64 * 1024;
constexpr int64_t kCopiesOfTheRelief = 4;

int64_t PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Bytes the process has written so far (write calls of any kind).
int64_t BytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return 0;
}

class ReliefImportRefusalTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        SetAllParamDefaults();
        test::OpenTestWindow(1024, 768);
        ReliefFileMenuTestSeam = [](TChoiceMenu& menu) {
            MenuCaptions().clear();
            for (const auto& item : menu.Items)
                if (!item.str().empty()) MenuCaptions().push_back(item.str());
            menu.Choice = MenuChoice();
        };
    }
    void TearDown() override {
        ReliefFileMenuTestSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    // The user's files, each with its own bytes.
    void WriteUserFiles() {
        std::vector<int16_t> cells;
        for (int16_t k = 0; k < 120 * 50; ++k) cells.push_back(static_cast<int16_t>(k % 300));
        test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(50, 120, 0, 300), cells);
        test::WriteReliefFile(Path("RELAR0.BAK"), test::Relief16Header(2, 2, 1, 1), {1, 1, 1, 1});
        test::WriteReliefFile(Path("RELAR00.BAK"), test::Relief16Header(1, 2, 2, 2), {2, 2});
        test::WriteFileBytes(Path("RO000001.TMR"), Bytes(200, 3));
        test::WriteFileBytes(Path("Hintergr.TMH"), Bytes(300, 4));
        for (int layer : {1, 2, 11})
            test::WriteFileBytes(WLayerFileName(layer), RecordBytes({{11, 1, 2, 0}, {12, 3, static_cast<float>(layer), 0}}));
    }
    std::map<std::string, Bytes> UserFiles() {
        std::map<std::string, Bytes> files;
        // Not RELAR00.BAK: a command's parking place while it works, not a file of the user.
        for (const char* name : {"RELAR0.TMR", "RELAR0.BAK", "RO000001.TMR", "Hintergr.TMH"})
            files[name] = test::ReadFileBytes(Path(name));
        for (int layer : {1, 2, 11}) files[WLayerFileName(layer)] = test::ReadFileBytes(WLayerFileName(layer));
        return files;
    }
};

struct Outcome {
    bool changed = false;    // a user's file is not as it was
    bool lost = false;       // the relief the user had is neither the working relief nor its undo copy
    bool told = false;       // a box named the file
    bool waited = false;     // the reader waited for input the script did not give
    int64_t peakKbRise = 0;  // rise of the process's peak memory
    int64_t written = 0;     // bytes written
    std::string box;
    std::string changedFiles;
    std::string waitedAt;
};

TEST_F(ReliefImportRefusalTest, NoBadInputLosesOrChangesTheUsersFilesAndEachRefusalNamesTheFile) {
    const std::map<std::string, ReaderInputs> inputs = InputsByCaption();
    // The readers as the menu offers them: a reader added to the menu needs its bad inputs.
    MenuChoice() = 0;
    RunReliefImportMenu();
    const std::vector<std::string> captions = MenuCaptions();
    ASSERT_FALSE(captions.empty());
    int cases = 0, changed = 0, lost = 0, silent = 0, waited = 0;
    std::ostringstream table;
    for (size_t k = 0; k < captions.size(); ++k) {
        const std::string caption = captions[k];
        const auto found = inputs.find(caption);
        ASSERT_NE(found, inputs.end()) << "a reader of the import menu without bad inputs: " << caption;
        const ReaderInputs& in = found->second;
        Bytes cut = in.good;
        cut.pop_back();
        const std::pair<const char*, Bytes> bad[] = {
            {"cut", cut}, {"junk", Junk()}, {"empty", Bytes{}}, {"absurd", in.absurd}};
        for (const auto& [kind, bytes] : bad) {
            SCOPED_TRACE(caption + " / " + kind);
            ++cases;
            WriteUserFiles();
            const std::map<std::string, Bytes> before = UserFiles();
            const std::string file = Path(std::string("BAD") + std::to_string(k) + kind + in.extension);
            test::WriteFileBytes(file, bytes);
            script::Reset();
            script::SetDeliverOnWait(true);
            script::FileDialogAccept(file);
            for (int a = 0; a < 8; ++a) script::PushBoxAnswer(platform::IDNO);
            if (in.escapeDialog) script::TypeChar(27);
            for (int a = 0; a < 3; ++a) script::PressKey(platform::VK_F1);
            MenuChoice() = static_cast<int16_t>(k + 1);
            CalcErrorCode = 0;
            PlateRect = {1, 0, 0, 5, 200, 100};
            Outcome o;
            const int64_t peak = PeakKb(), wrote = BytesWritten();
            try {
                RunReliefImportMenu();
            } catch (const script::ScriptExhausted& e) {
                o.waited = true;
                o.waitedAt = e.what();
            }
            o.peakKbRise = PeakKb() - peak;
            o.written = BytesWritten() - wrote;
            const std::map<std::string, Bytes> after = UserFiles();
            o.changed = after != before;
            for (const auto& [name, content] : after)
                if (before.at(name) != content) o.changedFiles += " " + name.substr(name.rfind('/') + 1);
            o.lost = after.at("RELAR0.TMR") != before.at("RELAR0.TMR") &&
                     after.at("RELAR0.BAK") != before.at("RELAR0.TMR");
            for (const auto& shown : script::BoxesShown())
                if (shown.text.find(file.substr(file.rfind('/') + 1)) != std::string::npos) {
                    o.told = true;
                    o.box = shown.text.substr(0, shown.text.find('\r'));
                }
            EXPECT_FALSE(o.lost) << "the relief the user had is gone";
            EXPECT_FALSE(o.waited) << "the reader waited for a person";
            // A text cut by its last byte may still hold every point (its last line end is
            // gone); a binary one is damaged. Junk and empty files are refused; an absurd one
            // is refused, or taken after a warning naming the file (the STL reader scales an
            // object beyond 10 m down, as it always did).
            if (std::string(kind) != "cut") {
                EXPECT_TRUE(o.told) << "a refusal without a word";
            }
            if (std::string(kind) == "junk" || std::string(kind) == "empty") {
                EXPECT_FALSE(o.changed) << "a bad input changed the user's files";
            }
            // What the import may cost: the relief it made (none when the user's files stayed)
            // a few times over, and the scratch any reader writes and holds.
            const int64_t made = o.changed ? static_cast<int64_t>(after.at("RELAR0.TMR").size()) : 0;
            EXPECT_LE(o.written, kCopiesOfTheRelief * made + kScratchBytes) << "bytes written beyond the relief made";
            EXPECT_LE(o.peakKbRise, kCopiesOfTheRelief * made / 1024 + kScratchPeakKb)
                << "memory held beyond the relief made";
            changed += o.changed;
            lost += o.lost;
            silent += !o.told;
            waited += o.waited;
            table << caption << " | " << kind << " | " << (o.changed ? "changed" + o.changedFiles : "kept") << " | "
                  << (o.told ? "told: " + o.box : "silent") << (o.waited ? " | WAITED: " + o.waitedAt : "") << " | peak +"
                  << o.peakKbRise << " KB | wrote " << o.written << " bytes\n";
        }
    }
    std::cout << table.str() << "readers " << captions.size() << ", cases " << cases << ", changed " << changed
              << ", lost " << lost << ", silent " << silent << ", waited " << waited << "\n";
}

// The mesh and face imports stopped after their relief was made and before it is whole:
// cancelled in the relief size form, or killed while the raster is being smoothed (the
// seam throws, so that nothing after it runs, as after a kill). What the user had stays:
// the working relief and its undo copy byte for byte, and the snapshots of the relief
// objects. Taken to its end, the same import makes the relief (the kill came mid-way).
struct Killed {};
enum class Ending { Taken, Cancelled, Killed };
Ending& ImportEnding() {
    static Ending ending = Ending::Taken;
    return ending;
}
bool& Smoothed() {
    static bool smoothed = false;
    return smoothed;
}

TEST_F(ReliefImportRefusalTest, AMeshOrFaceImportCancelledOrKilledMidwayLeavesTheUsersFiles) {
    // The orientation dialog of the mesh import lies over the side menu: its OK button
    // 22 pixels left of the cancel button in the caption bar.
    ScreenWidth = 1023;
    ScreenHeight = 767;
    MenuPanelRect = TScreenRect{1, 848, 52, 1023, 500};
    const int okX = ScreenWidth - 26 - 22 + 11, okY = MenuPanelRect.Y1 + 86 + 4 + 11;
    MenuChoice() = 0;
    RunReliefImportMenu();
    const std::vector<std::string> captions = MenuCaptions();
    const std::map<std::string, ReaderInputs> inputs = InputsByCaption();
    for (const char* caption : {"STL (*.STL)", "DXF-3DFace (*.DXF)"}) {
        const auto at = std::find(captions.begin(), captions.end(), caption);
        ASSERT_NE(at, captions.end()) << caption;
        const ReaderInputs& in = inputs.at(caption);
        for (const Ending ending : {Ending::Cancelled, Ending::Killed, Ending::Taken}) {
            SCOPED_TRACE(std::string(caption) + " / " + std::to_string(static_cast<int>(ending)));
            WriteUserFiles();
            const std::map<std::string, Bytes> before = UserFiles();
            const std::string file = Path("GOOD" + in.extension);
            test::WriteFileBytes(file, in.good);
            script::Reset();
            script::SetDeliverOnWait(true);
            script::FileDialogAccept(file);
            if (in.escapeDialog) script::Click(script::Button::Left, okX, okY);
            if (ending == Ending::Cancelled) script::TypeChar(27);
            for (int a = 0; a < 3; ++a) script::PressKey(platform::VK_F1);
            for (int a = 0; a < 4; ++a) script::PushBoxAnswer(platform::IDNO);
            Smoothed() = false;
            ImportEnding() = ending;
            SmoothImportedRasterTestSeam = [](TReliefWork& raster) {
                Smoothed() = true;
                if (ImportEnding() == Ending::Killed) throw Killed{};
                SmoothImportedRaster(raster);
            };
            MenuChoice() = static_cast<int16_t>(at - captions.begin() + 1);
            PlateRect = {1, 0, 0, 5, 200, 100};
            bool killed = false;
            try {
                RunReliefImportMenu();
            } catch (const Killed&) {
                killed = true;
            } catch (const script::ScriptExhausted& e) {
                ADD_FAILURE() << "the import waited for a person: " << e.what();
            }
            SmoothImportedRasterTestSeam = nullptr;
            const std::map<std::string, Bytes> after = UserFiles();
            EXPECT_EQ(killed, ending == Ending::Killed);
            EXPECT_EQ(Smoothed(), ending != Ending::Cancelled) << "the relief was not rendered";
            if (ending == Ending::Taken) {
                EXPECT_NE(after.at("RELAR0.TMR"), before.at("RELAR0.TMR")) << "the import took nothing";
                EXPECT_EQ(after.at("RELAR0.BAK"), before.at("RELAR0.TMR")) << "the relief before is not the undo copy";
                continue;
            }
            for (const auto& [name, content] : before)
                EXPECT_TRUE(after.at(name) == content) << name.substr(name.rfind('/') + 1) << " changed";
        }
    }
}

}  // namespace
}  // namespace zevo
