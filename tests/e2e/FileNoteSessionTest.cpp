// A whole-program session of the file note: "Dateinotiz" of the "Projekt" menu opens the
// note form with the note of the drawing; the lines typed there are the drawing's note
// afterwards, in the sign header of "HS01.TMP" that the next project save writes.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/Script.h"
#include "support/TestSupport.h"
#include "text/SignText.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_checked = false;

void PlayFileNote() {
    script::NoteFormAnswer("Kunde Meier\r\nMessingschild", true);
    script::TypeAltChar('p');  // "Projekt"
    script::TypeChar('d');     // "Dateinotiz", 1311
    script::Check([] {
        g_checked = true;
        ASSERT_EQ(script::FormsShown().size(), 1u);
        EXPECT_EQ(script::FormsShown()[0].text, "\r\n\r\n\r\n");
        const std::vector<uint8_t> head = test::ReadFileBytes(g_folder + "HS01.TMP");
        ASSERT_GE(head.size(), sizeof(TSignParams));
        TSignParams params;
        std::memcpy(&params, head.data(), sizeof params);
        EXPECT_EQ(params.FileNote[0].str(), "Kunde Meier");
        EXPECT_EQ(params.FileNote[1].str(), "Messingschild");
    });
}

class FileNoteSessionTest : public test::MenuSessionTest {};

TEST_F(FileNoteSessionTest, TheNoteTypedInTheFormIsTheDrawingsNote) {
    g_folder = Folder();
    g_checked = false;
    RunSession(PlayFileNote);
    EXPECT_TRUE(g_checked);
}

}  // namespace
}  // namespace zevo
