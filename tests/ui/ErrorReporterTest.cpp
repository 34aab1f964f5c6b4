/*
 * Checks what ReportCalcError does with the number in the global CalcErrorCode: which message box
 * it shows, what it writes to the log MENUREC.TXT and whether the number is still set afterwards.
 * The tests store a number, call the reporter and read back the boxes recorded by the script
 * layer. Most numbers stay pending after the report; the file error 1004 is the one here that is
 * reset to 0.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/EventLog.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "ui/ErrorReporter.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ErrorReporterTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        // The base class goes first, because the message file is opened within the program folder
        // it prepares.
        ProgramFolderTest::SetUp();
        OpenMessageFile();
    }

    // Reports the code with one box answer ready; gives the boxes shown.
    std::vector<script::ShownBox> Report(int32_t code) {
        // The answer has to be queued before the call, since the box opens and is answered inside
        // ReportCalcError.
        script::PushBoxAnswer(platform::IDOK);
        CalcErrorCode = code;
        ReportCalcError();
        return script::BoxesShown();
    }
};

struct TextCase {
    int32_t code;
    const char* caption;
    const char* text;  // Windows code page
};

// Found by GoogleTest through the argument's namespace; a failing case is then named by its code
// instead of a dump of the struct's bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.code; }

class ErrorTextTest : public ErrorReporterTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ErrorTextTest, ShowsItsBoxAndKeepsTheNumber) {
    const TextCase& c = GetParam();
    const auto boxes = Report(c.code);
    // ASSERT rather than EXPECT, so that an empty list stops the test before boxes[0] is read.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, c.caption);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(CalcErrorCode, c.code);
}

// The literal is split after \xDC because a hex escape takes in every hex digit that follows, here
// the "be" of "berschneidung". 999 and 1101 lie on either side of the file error 1004 and still
// get the text for unknown numbers. The code forms the test name, so a code may appear only once
// and a negative one would give an invalid name.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorTextTest,
    ::testing::Values(
        TextCase{2, "Error", "HRKORRD : zuviele Vektoren pro Bahn"},
        TextCase{3, "Error", "HRKORRD : zuviele Konturen (>20000)"},
        TextCase{6, "Error", "HRKORRD : \xDC" "berschneidung in Bahn(en)?"},
        TextCase{11, "Error", "HRKORRD : \xDC" "berschneidung in Bahn(en)?"},
        TextCase{7, "ZEVO",
                 "HRKORRD : zuviele Kontrollvektoren!\r\nReduzieren Sie die Datenmenge und/oder\r\nerh\xF6hen Sie "
                 "den Abrundungswinkel!"},
        TextCase{10, "Error", "HRKORRD :\r\nZu viele 3D-Vektoren aus einem Konturvektor!"},
        TextCase{40, "Error", "HSCHRAFF : falsche Abr\xE4umgrenze"},
        TextCase{45, "Error", "HSCHRAFF : falscher Abr\xE4umwinkel"},
        TextCase{52, "Error", "Kein Werkzeugwinkel!"},
        TextCase{100, "Error", "KONTBILD : keine Daten"},
        TextCase{104, "Error", "KONTBILD : Bahnerzeugung unm\xF6glich"},
        TextCase{200, "ZEVO", "Dieses Bildformat wird nicht unterst\xFCtzt!"},
        TextCase{5, "Error", "wei\xDF-nicht-Fehler"},
        TextCase{999, "Error", "wei\xDF-nicht-Fehler"},
        TextCase{1101, "Error", "wei\xDF-nicht-Fehler"}),
    [](const auto& info) { return "Code" + std::to_string(info.param.code); });

TEST_F(ErrorReporterTest, MessageNumbersAreReadFromTheMessageFile) {
    struct Case {
        int32_t code;
        int16_t message;
        const char* caption;
    } cases[] = {{50, 8, "Error"}, {102, 8, "Error"}, {51, 1106, "Error"},
                 {54, 685, "Error"}, {60, 59, "Error"}, {105, 2330, "ZEVO"}};
    for (const Case& c : cases) {
        // Recorded boxes add up over calls, so without the reset the second case would find two
        // boxes instead of one.
        script::Reset();
        BeginCommandMessages();  // each case is a command of its own
        script::SetScripted(true);
        const auto boxes = Report(c.code);
        ASSERT_EQ(boxes.size(), 1u) << c.code;
        EXPECT_EQ(boxes[0].caption, c.caption) << c.code;
        // The expected text comes from the same message file, so this pins the message number and
        // not its wording.
        EXPECT_EQ(boxes[0].text, DosTextToAnsi(GetMessageText(c.message, -39))) << c.code;
        EXPECT_EQ(CalcErrorCode, c.code);
    }
}

TEST_F(ErrorReporterTest, AFileErrorShowsItsNumberLogsItAndIsCleared) {
    const auto boxes = Report(1004);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, " File-Error IOResult=1004");
    // Unlike the numbers in the table, a file error does not stay pending once it is reported.
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_NE(test::ReadFileText(Path("MENUREC.TXT")).find("#0000 : IOFehler 1004\r\n"), std::string::npos);
}

TEST_F(ErrorReporterTest, SilentNumbersShowNothingAndStayPending) {
    // The number is set directly, not through Report, which would queue an answer and so let an
    // unwanted box pass.
    for (int32_t code : {0, 23, 53, -1, -2, -7}) {
        CalcErrorCode = code;
        ReportCalcError();  // no box answer: a box would end the test
        EXPECT_EQ(CalcErrorCode, code);
    }
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(ErrorReporterTest, ACancelMarksTheCommandsLogLineOnceAndStays) {
    CommandCode = 411;
    // The log line must exist first, as the cancel is appended to it and gets no line of its own.
    WriteEventLog(411, "Objekte w\x84hlen");
    CalcErrorCode = 1;
    ReportCalcError();
    ReportCalcError();
    EXPECT_EQ(CalcErrorCode, 1);
    const std::string log = test::ReadFileText(Path("MENUREC.TXT"));
    EXPECT_NE(log.find("#0411 : Objekte w\x84hlen : AbbruchEsc"), std::string::npos);
    // Equal first and last positions mean one occurrence; the check above has already ruled out
    // that both are npos.
    EXPECT_EQ(log.find("AbbruchEsc"), log.rfind("AbbruchEsc"));
    EXPECT_TRUE(script::BoxesShown().empty());
}

}  // namespace
}  // namespace zevo
