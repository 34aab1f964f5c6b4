// The Illustrator and EPS import: the records of the path operators, curves, layers, the
// errors with their messages, and the deliberately broken files of the fuzz target.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/AiEpsImport.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/FixtureTables.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr float kPt = 25.4f / 72.0f;

TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

class AiEpsImportTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, 100000);
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        LoadParamStore();
        MaxLayer = 15;
        CurrentLayer = 0;
        for (int n = 0; n <= MaxLayer; ++n) test::WriteRecordFile(Path(LayerName(n)), {});
    }
    static std::string LayerName(int n) { return "Layer" + std::to_string(n) + ".TMP"; }
    std::vector<TVectorRecord> Layer(int n) { return test::ReadRecordFile(Path(LayerName(n))); }

    // Reads the text (lines joined by CR LF) into the current layer file.
    uint16_t Import(const std::string& text, uint16_t steps = 8) {
        test::WriteFileBytes(Path("IN.AI"), std::vector<uint8_t>(text.begin(), text.end()));
        return ReadAiEpsFile(Path("IN.AI"), Path(LayerName(CurrentLayer)), steps);
    }
    static std::string Body(const std::string& lines) { return "%!PS-Adobe-3.0\r\n%%EndProlog\r\n" + lines; }
};

struct ImportCase {
    const char* name;
    std::string body;
    uint16_t steps;
    std::vector<TVectorRecord> records;
};

class AiEpsImportCases : public AiEpsImportTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(AiEpsImportCases, GivesTheseRecords) {
    const ImportCase& c = GetParam();
    EXPECT_EQ(Import(Body(c.body), c.steps), kAiEpsEnd);
    EXPECT_EQ(CalcErrorCode, 0);
    test::ExpectRecordsNear(Layer(0), c.records, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AiEpsImportCases,
    ::testing::Values(
        ImportCase{"Rectangle", "0 0 72 36 R\r\nS\r\n", 8,
                   {Rec(11, 0, 0), Rec(10, 25.4f, 0), Rec(10, 25.4f, 12.7f), Rec(10, 0, 12.7f), Rec(10, 0, 0)}},
        ImportCase{"MovetoLinetoWithColourAndLayerWords",
                   "0 0 0 1 k\r\n100 200 m\r\n300 200 L Lb\r\n1 Lb 300 400 L\n\nS\r\n", 8,
                   {Rec(11, 35.2778f, 70.5556f), Rec(10, 105.8333f, 70.5556f), Rec(10, 105.8333f, 141.1111f)}},
        // A "v" curve starts at the current point; its four points end at the end point.
        ImportCase{"CurveOfFourSteps", "0 0 m\r\n0 72 72 0 v\r\nS\r\n", 4,
                   {Rec(11, 0, 0), Rec(10, 0.396875f, 3.571875f), Rec(10, 3.175f, 9.525f),
                    Rec(10, 10.715625f, 10.715625f), Rec(10, 25.4f, 0)}},
        ImportCase{"CurveAsControlPoints", "0 0 m\r\n0 72 72 72 72 0 c\r\n72 36 144 36 y\r\nf\r\n", 0,
                   {Rec(11, 0, 0), Rec(14, 0, 25.4f), Rec(15, 25.4f, 25.4f), Rec(16, 25.4f, 0), Rec(14, 25.4f, 12.7f),
                    Rec(15, 50.8f, 12.7f), Rec(16, 50.8f, 12.7f)}},
        // Paths ended by F or n go with the next committed one; the setup is skipped, the
        // line of "%%EndSetup" goes on after it; a path without commit at the end is lost.
        ImportCase{"UncommittedPathsWaitForTheNextCommit",
                   "0 0 m 72 0 L F\r\n%%BeginSetup\r\n9 9 m 9 9 L S\r\n%%EndSetup 0 72 m\r\n72 72 L\r\nS\r\n"
                   "144 0 m 144 72 L n\r\n",
                   8,
                   {Rec(11, 0, 0), Rec(10, 25.4f, 0), Rec(11, 0, 25.4f), Rec(10, 25.4f, 25.4f)}},
        ImportCase{"TrailerEndsTheReading", "0 0 m 72 0 L S\r\n%%Trailer\r\n0 0 m 72 72 L S\r\n", 8,
                   {Rec(11, 0, 0), Rec(10, 25.4f, 0)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Illustrator layers go to the following drawing layers, after the last one to layer 0; an
// empty Illustrator layer does not move on.
TEST_F(AiEpsImportTest, IllustratorLayersFollowTheDrawingLayers) {
    CurrentLayer = 15;
    const std::string text = Body(
        "%AI5_BeginLayer\r\n0 0 m 72 0 L S\r\n%AI5_EndLayer--\r\n"
        "%AI5_BeginLayer\r\n0 0 m 0 72 L S\r\n%AI5_EndLayer--\r\n"
        "%AI5_BeginLayer\r\n%AI5_EndLayer--\r\n"
        "%AI5_BeginLayer\r\n72 72 m 0 0 L S\r\n%AI5_EndLayer--\r\n");
    EXPECT_EQ(Import(text), kAiEpsEnd);
    test::ExpectRecordsNear(Layer(15), {Rec(11, 0, 0), Rec(10, 25.4f, 0)}, 1e-4);
    test::ExpectRecordsNear(Layer(0), {Rec(11, 0, 0), Rec(10, 0, 25.4f)}, 1e-4);
    test::ExpectRecordsNear(Layer(1), {Rec(11, 25.4f, 25.4f), Rec(10, 0, 0)}, 1e-4);
    EXPECT_TRUE(Layer(2).empty());
}

// A path longer than the buffer goes through the overflow file and arrives whole and in order.
TEST_F(AiEpsImportTest, APathLongerThanTheBufferArrivesWhole) {
    std::string body = "0 0 m\r\n";
    std::vector<TVectorRecord> want = {Rec(11, 0, 0)};
    for (int k = 1; k <= 12000; ++k) {
        body += std::to_string(k % 500) + " " + std::to_string(k / 500) + " L\r\n";
        want.push_back(Rec(10, static_cast<float>(k % 500) * kPt, static_cast<float>(k / 500) * kPt));
    }
    body += "S\r\n";
    EXPECT_EQ(Import(Body(body)), kAiEpsEnd);
    test::ExpectRecordsNear(Layer(0), want, 1e-3);
}

struct ErrorCase {
    const char* name;
    std::string text;
    uint16_t status;
    const char* message;  // a piece of the box text
    size_t records;       // kept in the layer
};

class AiEpsErrorCases : public AiEpsImportTest, public ::testing::WithParamInterface<ErrorCase> {};

// Each error shows its message, then the help topic (not found here: its warning), sets
// CalcErrorCode 1 and keeps what was committed before it.
TEST_P(AiEpsErrorCases, ShowsItsMessageAndKeepsWhatWasCommitted) {
    const ErrorCase& c = GetParam();
    script::PushBoxAnswer(platform::IDOK);
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_EQ(Import(c.text), c.status);
    EXPECT_EQ(CalcErrorCode, 1);
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_NE(script::BoxesShown()[0].text.find(c.message), std::string::npos) << script::BoxesShown()[0].text;
    EXPECT_EQ(Layer(0).size(), c.records);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AiEpsErrorCases,
    ::testing::Values(
        ErrorCase{"NoEndProlog", "%!PS\r\n0 0 m 72 0 L S\r\n", kAiEpsEnd, "Keine Objekte", 0},
        ErrorCase{"NothingCommitted", "%%EndProlog\r\n0 0 m 72 0 L\r\n", kAiEpsEnd, "Keine Objekte", 0},
        ErrorCase{"LoneNumberBeforeLineto", "%%EndProlog\r\n0 0 m 72 0 L S\r\n0 0 m\r\n5 L\r\nS\r\n",
                  kAiEpsOperandError, "Pfaddaten", 2},
        ErrorCase{"OperandsOnTheLineBefore", "%%EndProlog\r\n0 0\r\nm\r\n", kAiEpsOperandError, "Pfaddaten", 0},
        ErrorCase{"FiftyOneOperands",
                  "%%EndProlog\r\n0 0 m 72 0 L S\r\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 "
                  "26 27 28 29 30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51 L\r\n",
                  kAiEpsOperandError, "Pfaddaten", 2},
        ErrorCase{"NumberWithTwoPoints", "%%EndProlog\r\n1.2.3 0 m\r\n", kAiEpsNumberError, "Verschachtelte", 0},
        ErrorCase{"NumberBeyondTheLimit", "%%EndProlog\r\n0 9" + std::string(40, '9') + " m S\r\n",
                  kAiEpsNumberError, "Verschachtelte", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A PDF file is refused with the warning that shows its first bytes; a missing file with 2042.
TEST_F(AiEpsImportTest, APdfOrMissingFileIsRefused) {
    test::WriteFileBytes(Path("DOC.AI"), {'%', 'P', 'D', 'F', '-', '1', '.', '5', '\n', '%'});
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(IsNotPdfFile(Path("DOC.AI")));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text.rfind("%PDF-1.5", 0), 0u) << script::BoxesShown()[0].text;
    EXPECT_NE(script::BoxesShown()[0].text.find("PDF-Datei"), std::string::npos);
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(IsNotPdfFile(Path("NONE.AI")));
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_NE(script::BoxesShown()[1].text.find("nicht ge"), std::string::npos) << script::BoxesShown()[1].text;
    test::WriteFileBytes(Path("OK.EPS"), {'%', '!', 'P', 'S'});
    EXPECT_TRUE(IsNotPdfFile(Path("OK.EPS")));
}

// The broken files of the fuzz target, each with the status and message the reader gives.
TEST_F(AiEpsImportTest, BrokenFilesGiveTheirMessages) {
    const std::string table = test::FixturePath("broken/aieps/expected.txt");
    const int rows = test::ForEachFixtureRow(table, [&](std::istringstream& fields) {
        std::string name;
        int status = -1, records = -1;
        std::string message;
        ASSERT_TRUE(fields >> name >> status >> records >> message) << name;
        SCOPED_TRACE(name);
        script::Reset();
        script::SetScripted(true);
        for (int n = 0; n <= MaxLayer; ++n) test::WriteRecordFile(Path(LayerName(n)), {});
        const std::string file = test::FixturePath("broken/aieps/" + name);
        script::PushBoxAnswer(platform::IDOK);
        script::PushBoxAnswer(platform::IDOK);
        if (IsNotPdfFile(file)) {
            EXPECT_EQ(ReadAiEpsFile(file, Path(LayerName(0)), 8), status);
        }
        ASSERT_FALSE(script::BoxesShown().empty());
        EXPECT_NE(script::BoxesShown()[0].text.find(message), std::string::npos) << script::BoxesShown()[0].text;
        EXPECT_EQ(static_cast<int>(Layer(0).size()), records);
    });
    EXPECT_GT(rows, 0);
}

}  // namespace
}  // namespace zevo
