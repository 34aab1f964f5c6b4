/*
 * Checks the four-line file note: reading it out of files, cutting it down when its form closes,
 * and editing it in that form. The reading tests build their files byte by byte and pass them to
 * ReadFileNote. The dialog tests queue scripted answers before the call that uses them, then
 * inspect the recorded boxes, beeps and forms.
 */
#include "ui/KTextDlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

class KTextDlgTest : public test::ProgramFolderTest {
protected:
    std::string Work(const std::string& name) const { return WorkFolder + name; }
    // A file whose note stands at the offset, with the given length bytes.
    void WriteNoteFile(const std::string& name, size_t offset, const std::vector<std::string>& lines,
                       size_t size, uint8_t firstLength = 0) {
        TFileNote note;
        StoreFileNoteText(lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3], note);
        std::vector<uint8_t> bytes(size, 0);
        // The size must exceed the offset: the subtraction is unsigned and would wrap. A file that
        // ends inside the note receives only the part that fits.
        std::memcpy(bytes.data() + offset, &note, std::min(sizeof note, size - offset));
        if (firstLength) bytes[offset] = firstLength;
        test::WriteFileBytes(Path(name), bytes);
    }
};

TEST_F(KTextDlgTest, TheNoteIsReadFromItsPlaceInTheThreeKindsOfFile) {
    const std::vector<std::string> lines = {"Kunde", "", "Tor 3", "Ende"};
    WriteNoteFile("p.sld", 175, lines, 400);
    WriteNoteFile("t.wzb", 0, lines, 300);
    WriteNoteFile("m.akv", 0, lines, 204);
    for (const char* name : {"p.sld", "t.wzb", "m.akv"}) {
        // Cuts off a base name of exactly one letter, so "p.sld" gives ".sld"; a longer name in
        // the list would yield a wrong extension.
        const std::string ext = std::string(name).substr(1);
        EXPECT_EQ(ReadFileNote(Work(name), ext), "Kunde\r\n\r\nTor 3\r\nEnde") << name;
    }
    // Not a note's kind, or a missing file: nothing.
    EXPECT_EQ(ReadFileNote(Work("t.wzb"), ".WZB"), "");
    EXPECT_EQ(ReadFileNote(Work("none.wzb"), ".wzb"), "");
}

TEST_F(KTextDlgTest, ADamagedOrShortFileShowsNoNote) {
    const std::vector<std::string> lines = {"a", "b", "c", "d"};
    WriteNoteFile("bad.wzb", 0, lines, 300, 51);  // first length byte 51
    EXPECT_EQ(ReadFileNote(Work("bad.wzb"), ".wzb"), "");
    // Only 378 - 175 = 203 bytes remain for the note, one too few, and the reader must refuse it
    // rather than return a partial text.
    WriteNoteFile("short.sld", 175, lines, 378);  // shorter than the 379-byte head
    EXPECT_EQ(ReadFileNote(Work("short.sld"), ".sld"), "");
}

// Yes shortens the text in place; No returns false and leaves it untouched. An accepted text comes
// back as four lines joined by three line breaks, which is why "kurz" gains three.
TEST_F(KTextDlgTest, TheCloseQueryKeepsFourLinesOfFifty) {
    struct Case {
        std::string text;
        int answer;  // 0: no question expected
        bool closes;
        std::string result;
    };
    const std::string sixty(60, 'z'), fifty(50, 'z');
    const Case cases[] = {
        {"1\r\n2\r\n3\r\n4\r\n5\r\n6", platform::IDYES, true, "1\r\n2\r\n3\r\n4"},
        {"1\r\n2\r\n3\r\n4\r\n5", platform::IDNO, false, "1\r\n2\r\n3\r\n4\r\n5"},
        {sixty, platform::IDYES, true, fifty + "\r\n\r\n\r\n"},
        {"1\r\n2\r\n3\r\n4\r\n\r\n\r\n", 0, true, "1\r\n2\r\n3\r\n4"},  // trailing empty lines do not count
        {"kurz", 0, true, "kurz\r\n\r\n\r\n"},
    };
    for (const Case& c : cases) {
        // Drops the boxes and beeps of the previous case, so the counts below belong to one case.
        script::Reset();
        script::SetScripted(true);
        if (c.answer) script::PushBoxAnswer(c.answer);
        std::string text = c.text;
        EXPECT_EQ(FileNoteCloseQuery(text, "Abfrage", "Kuerzen?"), c.closes) << c.text;
        EXPECT_EQ(text, c.result) << c.text;
        EXPECT_EQ(script::BoxesShown().size(), c.answer ? 1u : 0u) << c.text;
        EXPECT_EQ(script::BeepsHeard().size(), c.answer ? 1u : 0u) << c.text;
    }
}

TEST_F(KTextDlgTest, TheFormEndsWithOkOrCancelAndStaysOpenOnNo) {
    std::string note = "alt";
    script::NoteFormAnswer("1\r\n2\r\n3\r\n4\r\n5", true);
    // The five lines of the first answer raise the question. After No the same form takes the
    // second answer, so only one form is recorded.
    script::PushBoxAnswer(platform::IDNO);  // keep the form open
    script::NoteFormAnswer("neu", true);
    EXPECT_TRUE(EditFileNote(note, "", "", "", "", ""));
    EXPECT_EQ(note, "neu\r\n\r\n\r\n");
    ASSERT_EQ(script::FormsShown().size(), 1u);
    EXPECT_EQ(script::FormsShown()[0].caption, "Dateinotiz-Eingabe - maximal 4 x 50 Zeichen");
    EXPECT_EQ(script::FormsShown()[0].text, "alt");
    EXPECT_NE(script::BoxesShown()[0].text.find("4 x 50"), std::string::npos);

    // Cancelling discards "weg" and keeps the note accepted by the first call.
    script::NoteFormAnswer("weg", false);
    EXPECT_FALSE(EditFileNote(note, "", "", "", "Notiz", ""));
    EXPECT_EQ(note, "neu\r\n\r\n\r\n");
    EXPECT_EQ(script::FormsShown()[1].caption, "Notiz");
}

}  // namespace
}  // namespace zevo
