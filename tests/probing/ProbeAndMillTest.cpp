/*
 * Exercises the probe-and-mill menu and the projection file it saves, with no operator and no
 * surface probing. Menu choices come from a queue that a hook empties one by one, and the answers
 * to message boxes are pushed beforehand, so both must be in place before the menu is run. Once
 * the queue is empty the hook hands out choice 0, which lets the menu end. The tests write
 * projection files byte by byte and then check the boxes shown, the path names in the run context
 * and the bytes left on disk.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "machine/MachineDispatcher.h"
#include "machine/PathRunContext.h"
#include "platform/Process.h"
#include "platform/Script.h"
#include "probing/ProbeAndMill.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/McgController.h"
#include "support/SerialDriverFixture.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/SignText.h"

namespace zevo {
namespace {

namespace script = platform::script;

TVectorRecord R(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

// Gives the records as they lie in a file, 13 bytes each (one for the op, three floats), so they
// can be compared with raw file contents. An empty vector skips the copy because its data pointer
// may be null.
std::vector<uint8_t> Bytes(const std::vector<TVectorRecord>& records) {
    std::vector<uint8_t> bytes(records.size() * sizeof(TVectorRecord));
    if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    return bytes;
}

// Compares bit for bit, without tolerance: coordinates must come back from the file exactly as
// written.
bool SameRecords(const std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b) {
    return Bytes(a) == Bytes(b);
}

class ProbeAndMillTest : public test::SerialDriverTest {
protected:
    void SetUp() override {
        SerialDriverTest::SetUp();
        m = test::McgOnPeer();
        Choices().clear();
        // The lambda captures nothing and reaches the queue through the static Choices(). It reads
        // the front before removing it and tests for empty both times, since front() and
        // pop_front() on an empty deque are undefined.
        ProbeAndMillMenuTestSeam = [](TChoiceMenu& menu) {
            menu.Choice = Choices().empty() ? 0 : Choices().front();
            if (!Choices().empty()) Choices().pop_front();
        };
    }
    void TearDown() override {
        // The seams are globals that outlive the fixture. One left set would go on acting in the
        // next test.
        ProbeAndMillMenuTestSeam = nullptr;
        ProbeSurfaceTestSeam = nullptr;
        SerialDriverTest::TearDown();
    }
    // The queue lives as long as the process, so SetUp clears it: a test may end with choices left
    // over, as the one for the wrong machine does.
    static std::deque<int16_t>& Choices() {
        static std::deque<int16_t> choices;
        return choices;
    }
    std::string MaschPro() const { return Path(kMaschProFile); }
    // A projection file: the description with the offset text, then the records.
    void WriteMaschPro(const std::string& offsetText, const std::vector<TVectorRecord>& records) {
        std::string head = "LANG MCG tasten & fr\xe4sen\r\nProjektion erstellt 01.02.03 04:05:06\r\n*" + offsetText;
        // Pads with blanks to the fixed description length, because the records are found by
        // position alone. With an eight-character offset the text takes 74 bytes and 30 blanks
        // follow, up to byte 104.
        head.resize(kMaschProDescriptionBytes, ' ');
        std::vector<uint8_t> bytes(head.begin(), head.end());
        const std::vector<uint8_t> body = Bytes(records);
        bytes.insert(bytes.end(), body.begin(), body.end());
        test::WriteFileBytes(MaschPro(), bytes);
    }
    static std::vector<TVectorRecord> Projected() {
        return {R(11, 1, 2, -0.5f), R(10, 3, 4, -0.6f), R(10, 5, 6, -0.7f)};
    }
    static std::string LastBox() { return script::BoxesShown().empty() ? "" : script::BoxesShown().back().text; }
    TMachineRecord m{};
    TPathRunContext context{};
};

// The choice still waiting in the queue is the proof that the menu hook was not called: the
// machine type is tested before the menu opens.
TEST_F(ProbeAndMillTest, OnlyTheLangMcgOpensTheMenu) {
    m.MachineType = kMachineMimaki;
    Choices() = {kProbeMillSetup};
    script::PushBoxAnswer(test::kIdOk);
    RunProbeAndMillMenu(m, context);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(LastBox(), "Ausgabe nur mit LANG-MCG m\xf6glich!");
    EXPECT_EQ(Choices().size(), 1u) << "no menu";
}

TEST_F(ProbeAndMillTest, TheDescriptionKeepsTheOffsetInEightCharacters) {
    struct Case {
        float offset;
        const char* written;
    };
    // The number is right-aligned in eight characters with three decimals: -1.25 becomes two
    // blanks and "-1.250". The fixed width lets a later offset replace it without moving the
    // records behind it.
    const Case cases[] = {{-1.25f, "*  -1.250"}, {0.5f, "*   0.500"}, {0, "*   0.000"}, {10, "*  10.000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string d = BuildMaschProDescription(c.offset);
        ASSERT_EQ(d.size(), 104u);
        EXPECT_EQ(d.rfind("LANG MCG tasten & fr\xe4sen\r\nProjektion erstellt ", 0), 0u) << d;
        const size_t star = d.find('*');
        ASSERT_NE(star, std::string::npos);
        // Takes the line break, the star and the eight characters of the number: 2 + 1 + 8 = 11.
        EXPECT_EQ(d.substr(star - 2, 11), std::string("\r\n") + c.written);
        EXPECT_EQ(d.find_first_not_of(' ', star + 9), std::string::npos) << "blanks to the end";
        EXPECT_FLOAT_EQ(MaschProOffset(d), c.offset);
    }
    // Text that cannot be read as a number gives 0, so a caller cannot tell it from a stored
    // offset of 0.
    EXPECT_FLOAT_EQ(MaschProOffset("abc *  x.500 "), 0) << "not a number";
    EXPECT_FLOAT_EQ(MaschProOffset("no star"), 0);
    EXPECT_FLOAT_EQ(MaschProOffset("star at the end *"), 0);
    // For display the line breaks turn into " / ", the star into "EintOffs=", and the padding at
    // the end is dropped.
    EXPECT_EQ(FormatMaschProDescription("Zeile 1\r\nZeile 2\r\n*   0.500    "), "Zeile 1 / Zeile 2 / EintOffs=   0.500");
}

TEST_F(ProbeAndMillTest, DamagedProjectionFilesCountAsNone) {
    // The first three sizes are too short for the 104-byte description. The last holds a
    // description, one whole record and 5 bytes of another, so the length does not divide into
    // records.
    const std::vector<size_t> sizes = {0, 50, 103, 104 + 13 + 5};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        script::Reset();
        std::vector<uint8_t> bytes(size, 'x');
        test::WriteFileBytes(MaschPro(), bytes);
        EXPECT_FALSE(MaschProExists());
        EXPECT_EQ(ReadMaschProDescription(), "");
        // Repetition and saving are refused; the path file runs as it is.
        Choices() = {kProbeMillRepeat, kProbeMillSaveProject};
        script::PushBoxAnswer(test::kIdOk);
        script::PushBoxAnswer(test::kIdOk);
        context.PathFile = WorkFolder + "RUN.NCV";
        RunProbeAndMillMenu(m, context);
        ASSERT_EQ(script::BoxesShown().size(), 2u);
        EXPECT_EQ(script::BoxesShown()[0].text, "Keine Projektionsdaten vorhanden!");
        EXPECT_EQ(script::BoxesShown()[1].text, "Keine Projektionsdaten vorhanden!");
        EXPECT_EQ(context.PathFile.str(), WorkFolder + "RUN.NCV");
        // The menu fills in the opened path even when both choices are refused, so the run that
        // follows has its file.
        EXPECT_EQ(context.OpenedPathFile.str(), WorkFolder + "RUN.NCV");
        UpdateMaschProOffset(2);
        EXPECT_EQ(test::ReadFileBytes(MaschPro()), bytes) << "a damaged file is left alone";
    }
}

TEST_F(ProbeAndMillTest, ASavedProjectionBecomesTheFileThatRunsWithItsOffset) {
    WriteMaschPro("   0.500", Projected());
    context.PathFile = WorkFolder + "RUN.NCV";
    // The session refers to the fixture's context, which is why the changed paths can be read from
    // context after loading.
    TProbeAndMillSession s{m, context};
    LoadSavedProjection(s);
    EXPECT_FLOAT_EQ(s.ImmersionOffset, 0.5f);
    EXPECT_EQ(context.OpenedPathFile.str(), WorkFolder + "RUN.NCV");
    // The projection is unpacked beside the path file under the extension BAK and takes its place
    // for the run, while OpenedPathFile keeps the name the operator chose.
    EXPECT_EQ(context.PathFile.str(), WorkFolder + "RUN.BAK");
    EXPECT_TRUE(SameRecords(test::ReadRecordFile(Path("RUN.BAK")), Projected()));

    // A new offset rewrites the description only.
    UpdateMaschProOffset(-1.25f);
    const std::vector<uint8_t> bytes = test::ReadFileBytes(MaschPro());
    ASSERT_EQ(bytes.size(), 104u + 3 * 13);
    const std::string head(bytes.begin(), bytes.begin() + 104);
    EXPECT_NE(head.find("\r\n*  -1.250"), std::string::npos) << head;
    EXPECT_FLOAT_EQ(MaschProOffset(ReadMaschProDescription()), -1.25f);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 104, bytes.end()), Bytes(Projected()));
    // The first line has 24 characters and the separator 3, hence 27. The comparison stops there
    // because the next line holds the time of creation.
    EXPECT_EQ(MaschProDescriptionLine().substr(0, 27), "LANG MCG tasten & fr\xe4sen / ");
}

TEST_F(ProbeAndMillTest, TheProjectProjectHoldsTheProjectionBehindASignHeader) {
    WriteMaschPro("   0.000", Projected());
    // Ten characters longer than a note line of the sign header holds, to show that the text is
    // cut at 50 and does not run on into the next note.
    const std::string line(60, 'L');
    ASSERT_TRUE(WriteProjectionProject(WorkFolder + "PROJ.SLD", line));
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("PROJ.SLD"));
    ASSERT_EQ(bytes.size(), 379u + 3 * 13);
    TSignParams h{};
    std::memcpy(&h, bytes.data(), sizeof h);
    // Copies the four bytes out, since offsets such as 77 are not aligned for an int32_t.
    const auto field = [&](size_t at) {
        int32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    // The header's offsets count from the start of the file. The records begin behind the 379-byte
    // header, and the other fields checked here point to their end, 379 + 3 * 13 = 418.
    EXPECT_EQ(field(77), 379);
    for (size_t at : {81u, 85u, 89u, 97u, 101u}) EXPECT_EQ(field(at), 418) << at;
    for (size_t at = 105; at <= 165; at += 4) EXPECT_EQ(field(at), 418) << at;
    EXPECT_EQ(bytes[174], 8);
    EXPECT_EQ(h.FileNote[0].str(), std::string(50, 'L'));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(h.FileNote[i].str(), "");
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 379, bytes.end()), Bytes(Projected()));
}

TEST_F(ProbeAndMillTest, WithoutAProbeLengthNothingIsProbed) {
    TProbeSettings settings{};
    // Reads the stored settings first so that writing them back changes the probe length alone.
    ReadParamSection(kProbeSettingsSection, &settings, sizeof settings);
    settings.ProbeLength = 0;
    WriteParamSection(kProbeSettingsSection, &settings, sizeof settings);
    // Static so that the lambda can count without a capture. It is set to 0 separately because the
    // initialisation happens once per process, even if the test is repeated.
    static int probed;
    probed = 0;
    ProbeSurfaceTestSeam = [](std::string&, TMachineRecord&, float&) { ++probed; };
    Choices() = {kProbeMillZeroPoint, kProbeMillRun, kProbeMillPreview};
    for (int i = 0; i < 3; ++i) script::PushBoxAnswer(test::kIdOk);
    context.PathFile = WorkFolder + "RUN.NCV";
    RunProbeAndMillMenu(m, context);
    EXPECT_EQ(probed, 0);
    ASSERT_EQ(script::BoxesShown().size(), 3u);
    for (const auto& box : script::BoxesShown()) EXPECT_EQ(box.text, "Bitte zuerst Tasterl\xe4nge eingeben!");
    EXPECT_FALSE(test::PosixFileExists(MaschPro())) << "no projection, nothing saved";
}

TEST_F(ProbeAndMillTest, TheHelpDocumentOpensInTheDesktopsProgram) {
    // Empties the record of opened documents, so that the single entry checked below comes from
    // this menu choice.
    platform::ClearDocumentsOpened();
    Choices() = {kProbeMillHelp};
    RunProbeAndMillMenu(m, context);
    ASSERT_EQ(platform::DocumentsOpened().size(), 1u);
    EXPECT_NE(platform::DocumentsOpened()[0].find(kProbeAndMillHelpFile), std::string::npos);
}

}  // namespace
}  // namespace zevo
