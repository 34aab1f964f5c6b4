// Every drawing format of the import menu fed with a file cut at half, a file of junk, an
// empty file and a file whose header claims absurd values, through the import command as
// the menu runs it. Each must name the file in a box, and what it refused (or what the user
// chose not to keep when asked) must leave the program folder's files as they were.
//
// The formats come from the menu's own table: a new row without a case here fails.
//
// Each input's rise of the process's peak memory and the bytes it wrote are printed; an
// absurd header may claim gigabytes, but its reading stays within a few megabytes of both.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "exchange/ImportExportDispatcher.h"
#include "formats/AsciiListing.h"
#include "formats/BaublysProgram.h"
#include "formats/GenericCaddMcr.h"
#include "formats/HpglFile.h"
#include "formats/NciImport.h"
#include "formats/NillRitzLog.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/Startup.h"
#include "ui/ChoiceMenus.h"
#include "ui/ZoomCommands.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;
namespace script = platform::script;
using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A drawing of a few closed squares, the source of the files our own writers make.
std::vector<TVectorRecord> Squares() {
    std::vector<TVectorRecord> r;
    for (int k = 0; k < 6; ++k) {
        const float x = 20.0f * static_cast<float>(k);
        r.push_back({op::ContourStart, x, 0, 0});
        r.push_back({op::Point, x + 10, 0, 0});
        r.push_back({op::Point, x + 10, 10, 0});
        r.push_back({op::Point, x, 10, 0});
        r.push_back({op::Point, x, 0, 0});
    }
    return r;
}

// A disk metafile with three polylines.
Bytes GoodWmf() {
    Bytes b;
    Bytes records;
    for (int k = 0; k < 3; ++k) {
        Put32(records, 3 + 1 + 2 * 4);
        Put16(records, 0x0325);
        Put16(records, 4);
        for (int p = 0; p < 4; ++p) {
            Put16(records, static_cast<uint32_t>(100 * k + 50 * (p & 1)));
            Put16(records, static_cast<uint32_t>(50 * (p >> 1)));
        }
    }
    Put32(records, 3);
    Put16(records, 0);
    Put16(b, 1);
    Put16(b, 9);
    Put16(b, 0x0300);
    Put32(b, static_cast<uint32_t>((18 + records.size()) / 2));
    Put16(b, 0);
    Put32(b, 12);
    Put16(b, 0);
    b.insert(b.end(), records.begin(), records.end());
    return b;
}

Bytes AbsurdWmf() {
    Bytes b;
    Put16(b, 1);
    Put16(b, 9);
    Put16(b, 0x0300);
    Put32(b, 0xFFFFFFFFu);
    Put16(b, 0xFFFF);
    Put32(b, 0xFFFFFFFFu);
    Put16(b, 0);
    Put32(b, 0x7FFFFFFFu);  // a polygon record claiming two gigawords
    Put16(b, 0x0324);
    Put16(b, 0xFFFF);
    return b;
}

// Records with values no drawing has, in the 13-byte layout of the vector files.
Bytes AbsurdRecords() {
    const float huge = 3.0e38f;
    return test::RecordBytes({{op::ContourStart, huge, -huge, huge}, {op::Point, huge, huge, huge}});
}

struct FormatCase {
    int16_t code;
    const char* extension;
    // The good file; also a writer may make it from the drawing in "source".
    std::function<Bytes(const std::string& folder)> good;
    Bytes absurd;
    int16_t kind = 0;  // the line of the command's kind menu (the Mastercam import), 0 none
    const char* tag = "";  // told apart in the file's name: a further absurd file of a code
};

Bytes Written(const std::string& folder, const char* name, const std::function<void(const std::string&, const std::string&)>& write) {
    test::WriteRecordFile(folder + "src.TMP", Squares());
    write(folder + "src.TMP", folder + name);
    Bytes bytes = test::ReadFileBytes(folder + name);
    fs::remove(folder + "src.TMP");
    fs::remove(folder + name);
    return bytes;
}

const std::string kAiBody =
    "%!PS-Adobe-3.0\r\n%%EndProlog\r\n0 0 m\r\n72 0 L\r\n72 72 L\r\nS\r\n100 100 m\r\n172 100 L\r\n"
    "172 172 L\r\nS\r\n200 200 m\r\n272 200 L\r\n272 272 L\r\nS\r\n%%Trailer\r\n";
const std::string kDinIso =
    "%\r\nN10 G00 X0 Y0 Z5\r\nN20 G01 Z-1 F100\r\nN30 X10\r\nN40 Y10\r\nN50 X0\r\nN60 Y0\r\nN70 G00 Z5\r\nM30\r\n";
const std::string kDxf =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n10\n0\nLINE\n8\n0\n10\n10\n20\n0\n11\n"
    "20\n21\n10\n0\nLINE\n8\n0\n10\n30\n20\n0\n11\n40\n21\n10\n0\nENDSEC\n0\nEOF\n";

std::vector<FormatCase> Cases() {
    return {
        {3002, ".ZEI", [](const std::string&) { return Bytes(); }, Bytes(4096, 0xFF)},
        {3003, ".ZEI", [](const std::string&) { return Bytes(); }, Bytes(4096, 0xFF)},
        {3006, ".AI", [](const std::string&) { return Text(kAiBody); },
         Text("%!PS-Adobe-3.0\r\n%%EndProlog\r\n1e300 1e300 m\r\n2e300 -2e300 L\r\nS\r\n")},
        {3008, ".PLT",
         [](const std::string& f) { return Written(f, "w.PLT", [](auto& s, auto& t) { WriteHpglFile(s, t); }); },
         Text("IN;SP99999999999;PU99999999999999999999,99999999999999999999;PD-99999999999999999999,1;")},
        {3009, ".NCD", [](const std::string&) { return Text("T1C0.8\r\n%\r\nX0500000Y0500000\r\nX0600000Y0500000\r\nX0700000Y0500000\r\nX0800000Y0500000\r\nM30\r\n"); },
         Text("T99999999999C1e300\r\n%\r\nT99999999999\r\nM30\r\n")},
        {3014, ".SLD", [](const std::string&) { return test::RecordBytes(Squares()); }, AbsurdRecords()},
        {3016, ".TXT",
         [](const std::string& f) { return Written(f, "w.TXT", [](auto& s, auto& t) { WriteAsciiVectors(s, t); }); },
         Text("P1 99999999999999999999 99999999999999999999 1\r\nP0 -99999999999999999999 1 0\r\n")},
        {3017, ".MCR",
         [](const std::string& f) { return Written(f, "w.MCR", [](auto& s, auto& t) { WriteGenericCaddMcr(s, t); }); },
         Text("LI, 99999999999999999999, 99999999999999999999;\r\n    -99999999999999999999, 1;\r\n")},
        {3018, ".WMF", [](const std::string&) { return GoodWmf(); }, AbsurdWmf()},
        {3019, ".NCI", [](const std::string&) { return test::ReadFileBytes(test::FixturePath("broken/nci/good.NCI")); },
         Text("0\r\n1e300 1e300 1e300 1e300 1e300\r\n"), 1},
        {3019, ".NCI", [](const std::string&) { return test::ReadFileBytes(test::FixturePath("broken/nci/good.NCI")); },
         Text("0\r\n1e300 1e300 1e300 1e300 1e300\r\n"), 2},
        {3019, ".DOC", [](const std::string&) { return Text("0 0 0\r\n10 0 1\r\n10 10 2\r\n0 10 3\r\n0 0 4\r\n"); },
         Text("0 0 0\r\n1e300 -9e99 1\r\n99999999999999999999 1 2\r\n"), 3},
        {3019, ".FIA", [](const std::string&) { return Text("M\r\nX0 Y0 Z0\r\nX10 Y0 Z1\r\nX10 Y10\r\nX0 Y10 Z3\r\n"); },
         Text("M\r\nX1e300 Y-9e99 Z0\r\nX99999999999999999999\r\n"), 4},
        {3021, ".DIG",
         [](const std::string& f) { return Written(f, "w.DIG", [](auto& s, auto& t) { WriteBaublysDig(s, t); }); },
         Bytes(29, 0x7F)},
        {3022, ".SOR", [](const std::string&) { return test::ReadFileBytes(test::FixturePath("broken/sor/good.sor")); },
         Text("PR 99999999999\r\nGE 1e300 1e300\r\nEND\r\n")},
        {3023, ".NCD", [](const std::string&) { return test::ReadFileBytes(test::FixturePath("drill/board.drl")); },
         Text("M48\r\nINCH,TZ\r\nT1C1e300\r\n%\r\nT1\r\nX99999999999999999999Y99999999999999999999\r\nM30\r\n")},
        {3024, ".VX3",
         [](const std::string& f) {
             return Written(f, "w.VX3", [](auto& s, auto& t) { WriteBaublysProgram(s, t, 2); });
         },
         AbsurdRecords()},
        {3026, ".DXF", [](const std::string&) { return Text(kDxf); },
         Text("0\nSECTION\n2\nHEADER\n9\n$EXTMAX\n10\n1e300\n20\n1e300\n0\nENDSEC\n0\nEOF\n")},
        {3027, ".NC", [](const std::string&) { return Text(kDinIso); },
         Text("%\r\nN10 T99999999999 M06\r\nN20 F99999999999 S99999999999\r\nM30\r\n")},
        // Coordinates beyond any machine: a program of nothing else, one with a 20-digit X
        // between good moves, and an arc of a radius of a million metres.
        {3027, ".NC", [](const std::string&) { return Text(kDinIso); },
         Text("%\r\nN10 G01 X99999999999999999999 Y1\r\nN20 X1 Y-9999999999\r\nN30 Z99999999\r\nM30\r\n"), 0, "A"},
        {3027, ".NC", [](const std::string&) { return Text(kDinIso); },
         Text("%\r\nN10 G00 X0 Y0\r\nN20 G01 X10\r\nN30 X99999999999999999999 Y-99999999999999999999\r\n"
              "N40 Y10\r\nM30\r\n"), 0, "B"},
        {3027, ".NC", [](const std::string&) { return Text(kDinIso); },
         Text("%\r\nN10 G00 X0 Y0\r\nN20 G01 X10\r\nN30 G02 X20 Y0 R1000000000000\r\nM30\r\n"), 0, "C"},
        {3028, ".APT", [](const std::string&) { return Text("FROM/0,0,30\r\nGOTO/0,0,30\r\nGOTO/10,0,25\r\nGOTO/10,10,25\r\nGOTO/0,10,25\r\nGOTO/0,0,25\r\nGOTO/0,0,30\r\n"); },
         Text("CUTTER/99999999999999999999\r\nFEDRAT/99999999999999999999\r\nGOTO/99999999999999999999,99999999999999999999,99999999999999999999\r\n")},
        {3029, ".LOG",
         [](const std::string& f) { return Written(f, "w.LOG", [](auto& s, auto& t) { WriteNillRitzLog(s, t); }); },
         Text("> KOPF\r\n{\r\nSCALE=1\r\n}\r\nGEO 99999999999999999999 99999999999999999999\r\n")},
        {3030, ".NC", [](const std::string&) { return Bytes(); }, Bytes()},
    };
}

// Codes whose bad files are checked elsewhere; listed so that the table still covers every
// row: the vhf programs.
bool CheckedElsewhere(int16_t code) { return code == 3030; }

// The line the Mastercam import's kind menu is answered with.
int16_t& KindLine() {
    static int16_t line = 0;
    return line;
}

// A file of junk: bytes of every value from a fixed sequence, no line structure.
Bytes Junk() {
    Bytes b;
    uint32_t x = 12345;
    for (int i = 0; i < 333; ++i) {
        x = x * 1103515245u + 12345u;
        b.push_back(static_cast<uint8_t>(x >> 16));
    }
    return b;
}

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

// What the reading of an absurd header may cost at most: the scratch files of a small file
// and the buffers of the readers, never what the header claims.
constexpr int64_t kAbsurdPeakKb = 64 * 1024;
constexpr int64_t kAbsurdWrittenBytes = 1 << 20;

// The scratch files every import and many other commands write anew (core/WorkFiles.h);
// the active objects file is one of them once the objects were put back into their layers,
// as the import command does first.
bool IsScratch(const std::string& name) {
    for (const char* scratch : {kActiveObjectsFile, kScratchFile, kTurnedPathFile, kCentredPathFile, kDxfLineTypeFile})
        if (name == scratch) return true;
    return false;
}

class BadImportFilesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        MaxLayer = 7;
        CurrentLayer = 0;
        // The user's drawing: a square on layer 0, another on layer 2.
        test::WriteRecordFile(Path("Layer0.TMP"), {{op::ContourStart, 1, 1, 0}, {op::Point, 5, 1, 0}, {op::Point, 5, 5, 0}});
        test::WriteRecordFile(Path("Layer2.TMP"), {{op::ContourStart, 2, 2, 0}, {op::Point, 7, 2, 0}});
        // The work files start-up makes, as a user's program folder holds them, and the view
        // drawn once.
        EnsureWorkFiles();
        UpdateLayerRecordCounts();
        ZoomToExtents("", 2);
        fs::create_directory(Path("in"));
    }

    // The files of the program folder and their bytes, leaving out the inputs and the
    // settings (the file dialog remembers the folder it was in).
    std::map<std::string, Bytes> Snapshot() {
        std::map<std::string, Bytes> files;
        for (const auto& e : fs::recursive_directory_iterator(Folder())) {
            if (!e.is_regular_file()) continue;
            const std::string rel = fs::relative(e.path(), Folder()).string();
            if (rel.rfind("in/", 0) == 0 || rel == "ZEVO.PAR" || rel == "MENUREC.TXT" || IsScratch(rel)) continue;
            files[rel] = test::ReadFileBytes(e.path().string());
        }
        return files;
    }

    // Runs the import of the code on the file as the menu does; every question is closed
    // as a user closes it (a yes/no question: No), every menu or picker with Escape.
    void Import(int16_t code, const std::string& file, int16_t kind = 0) {
        script::SetDeliverOnWait(true);
        KindLine() = kind;
        MastercamKindMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = KindLine(); };
        if (code == 3027) script::PressKey(platform::VK_F1);  // the options form: as stored
        script::FileDialogAccept(file);
        // Anything else that waits (a character picker) is left with Escape.
        int idles = 0;
        script::SetCrawl([&idles] {
            if (++idles <= 20) script::TypeChar(27);
        });
        CommandCode = static_cast<uint16_t>(code);
        try {
            RunImportExportCommand(CurrentLayerFileName(), false);
        } catch (const script::ScriptExhausted& e) {
            ADD_FAILURE() << "the import waited for more than the script gives: " << e.what();
        }
        script::SetCrawl(nullptr);
        MastercamKindMenuTestSeam = nullptr;
        CommandCode = 0;
    }
};

TEST_F(BadImportFilesTest, EveryRowOfTheImportMenuHasItsCases) {
    const std::vector<FormatCase> cases = Cases();
    for (const TFormatMenuEntry& row : ImportFormatTable()) {
        const int16_t code = FormatEntryCode(row);
        EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const FormatCase& c) { return c.code == code; }))
            << "no bad files for the import row " << code;
    }
}

struct BadKind {
    const char* name;
    std::function<Bytes(const Bytes& good, const Bytes& absurd)> make;
};

const BadKind kBadKinds[] = {
    {"CUT", [](const Bytes& good, const Bytes&) { return Bytes(good.begin(), good.begin() + good.size() / 2); }},
    {"JUNK", [](const Bytes&, const Bytes&) { return Junk(); }},
    {"EMPTY", [](const Bytes&, const Bytes&) { return Bytes(); }},
    {"ABSURD", [](const Bytes&, const Bytes& absurd) { return absurd; }},
};

TEST_F(BadImportFilesTest, ABadFileIsNamedAndLeavesTheFolderAsItWas) {
    int inputs = 0, silent = 0, changed = 0;
    std::ostringstream costs;
    for (const FormatCase& c : Cases()) {
        if (CheckedElsewhere(c.code)) continue;
        const Bytes good = c.good(Folder());
        for (const BadKind& kind : kBadKinds) {
            const std::string name = std::string(kind.name) + std::to_string(c.code) +
                                     (c.kind > 0 ? "K" + std::to_string(c.kind) : "") + c.tag + c.extension;
            SCOPED_TRACE(name);
            const Bytes bytes = kind.make(good, c.absurd);
            if (std::string(kind.name) == "CUT" && good.empty()) continue;  // no good file to cut
            test::WriteFileBytes(Path("in/" + name), bytes);
            script::Reset();
            script::SetScripted(true);
            const auto before = Snapshot();
            const int64_t peak = PeakKb(), wrote = BytesWritten();
            Import(c.code, Path("in/" + name), c.kind);
            const int64_t peakRise = PeakKb() - peak, written = BytesWritten() - wrote;
            const auto after = Snapshot();
            costs << name << " | peak +" << peakRise << " KB | wrote " << written << " bytes\n";
            if (std::string(kind.name) == "ABSURD") {
                EXPECT_LE(peakRise, kAbsurdPeakKb) << "the reader's memory follows the header";
                EXPECT_LE(written, kAbsurdWrittenBytes) << "the reader's writing follows the header";
            }
            ++inputs;
            std::string differ;
            for (const auto& [file, content] : after) {
                const auto was = before.find(file);
                if (was == before.end()) differ += " new " + file;
                else if (was->second != content) differ += " changed " + file;
            }
            for (const auto& [file, content] : before)
                if (!after.count(file)) differ += " went " + file;
            std::string shownBoxes;
            for (const auto& b : test::Boxes()) shownBoxes += " [" + b.text + "]";
            EXPECT_EQ(differ, "") << shownBoxes;
            const bool same = differ.empty();
            const auto& boxes = test::Boxes();
            const bool named = std::any_of(boxes.begin(), boxes.end(),
                                           [&](const script::ShownBox& b) { return test::Contains(b.text, name); });
            std::string shown;
            for (const auto& b : boxes) shown += " [" + b.text + "]";
            EXPECT_TRUE(named) << "no box names the file:" << shown;
            silent += named ? 0 : 1;
            changed += same ? 0 : 1;
        }
    }
    std::printf("%sbad inputs %d: %d not named, %d changed the program folder\n", costs.str().c_str(), inputs, silent,
                changed);
}

// A metafile cut before its end record: the question names the file; Yes keeps what was
// read, No leaves the layer as it was.
TEST_F(BadImportFilesTest, KeepingWhatWasReadOfACutFileIsTheUsersChoice) {
    const Bytes good = GoodWmf();
    test::WriteFileBytes(Path("in/HALF.WMF"), Bytes(good.begin(), good.begin() + static_cast<long>(good.size()) - 20));
    const Bytes layer = test::ReadFileBytes(Path("Layer0.TMP"));
    for (const int answer : {platform::IDNO, platform::IDYES}) {
        SCOPED_TRACE(answer);
        script::Reset();
        script::SetScripted(true);
        script::FileDialogAccept(Path("in/HALF.WMF"));
        script::PushBoxAnswer(answer);
        const auto before = Snapshot();
        CommandCode = 3018;
        RunImportExportCommand(CurrentLayerFileName(), false);
        CommandCode = 0;
        ASSERT_EQ(test::Boxes().size(), 1u);
        EXPECT_TRUE(test::Contains(test::Boxes()[0].text, "HALF.WMF")) << test::Boxes()[0].text;
        const Bytes now = test::ReadFileBytes(Path("Layer0.TMP"));
        if (answer == platform::IDNO) {
            EXPECT_EQ(now, layer);
            EXPECT_TRUE(Snapshot() == before);
        } else {
            ASSERT_GT(now.size(), layer.size());
            EXPECT_TRUE(std::equal(layer.begin(), layer.end(), now.begin()));
        }
    }
}

}  // namespace
}  // namespace zevo
