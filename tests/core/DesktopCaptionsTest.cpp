/*
 * Switches the message file to English and then to German, and compares the texts the desktop
 * dialogs use with a table for each language. In each round the open and save dialogs run from a
 * script: the chosen names and box answers are queued first, then the dialog consumes them, and
 * the boxes it showed are read back afterwards. The button captions and the find dialog's texts
 * are read directly, without showing a box.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/DesktopTexts.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/ShownBoxes.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
using DesktopCaptionsTest = test::ProgramFolderTest;

// The second line of a box text: the check's text below the name.
std::string SecondLine(const std::string& text) {
    // Cuts at the first line break only, so further breaks stay in the result; a text of one line
    // gives an empty string.
    const size_t end = text.find("\r\n");
    return end == std::string::npos ? std::string() : text.substr(end + 2);
}

// The open and save dialogs' checks, the find dialog and the message boxes' buttons speak the
// language the message file was switched to, and German again after switching back.
TEST_F(DesktopCaptionsTest, TheDesktopDialogsFollowTheLanguage) {
    test::WriteFileText(Path("there.lg1"), "x");
    // The German texts are single-byte characters. The literal is split after \xF6 because the c
    // that follows would otherwise be read as another hex digit.
    const struct {
        const char* language;
        const char* pathMissing;
        const char* fileMissing;
        const char* replaceQuestion;
        const char* findWhat;
        const char* matchCase;
        const char* cancel;
        platform::BoxButtonTexts buttons;
    } cases[] = {
        {"EN", "The path does not exist.", "The file was not found.",
         " already exists.\r\nDo you want to replace it?", "Find what:", "Match case", "Cancel",
         {"OK", "Cancel", "Yes", "No"}},
        {"DE", "Der Pfad existiert nicht.", "Die Datei wurde nicht gefunden.",
         " ist bereits vorhanden.\r\nM\xF6" "chten Sie sie ersetzen?", "Suchen nach:",
         "Gro\xDF-/Kleinschreibung", "Abbrechen", {"OK", "Abbruch", "Ja", "Nein"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        // Taken when the file was opened, before any box.
        const platform::BoxButtonTexts& buttons = platform::BoxButtonTextsInForce();
        EXPECT_EQ(buttons.ok, c.buttons.ok);
        EXPECT_EQ(buttons.cancel, c.buttons.cancel);
        EXPECT_EQ(buttons.yes, c.buttons.yes);
        EXPECT_EQ(buttons.no, c.buttons.no);
        // The three boxes counted below are those of this round alone, so the script starts afresh
        // for each language.
        script::Reset();
        script::SetScripted(true);
        platform::FileDialogEvents events;
        std::string chosen;

        platform::FileDialogSetup open;
        open.title = "Open";
        open.initialFolder = Folder();
        open.fileMustExist = true;
        // Each refused name shows a box, and after its OK the dialog goes on to the next queued
        // name. Only the final cancel ends it, hence the false result.
        script::FileDialogAccept("missing.lg1");
        script::PushBoxAnswer(platform::IDOK);
        script::FileDialogAccept("nowhere/x.lg1");
        script::PushBoxAnswer(platform::IDOK);
        script::FileDialogCancel();
        EXPECT_FALSE(platform::RunFileDialog(open, events, chosen));

        platform::FileDialogSetup save;
        save.save = true;
        save.title = "Save";
        save.initialFolder = Folder();
        save.askOverwrite = true;
        script::FileDialogAccept("there.lg1");
        // No to the replace question leads back to the dialog, which therefore needs a cancel as
        // well.
        script::PushBoxAnswer(platform::IDNO);
        script::FileDialogCancel();
        EXPECT_FALSE(platform::RunFileDialog(save, events, chosen));

        const auto& boxes = script::BoxesShown();
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(SecondLine(boxes[0].text), c.fileMissing);
        EXPECT_EQ(SecondLine(boxes[1].text), c.pathMissing);
        const std::string& question = boxes[2].text;
        const size_t name = question.find("there.lg1");
        ASSERT_NE(name, std::string::npos) << question;
        // Skips the 9 characters of there.lg1; comparing from there keeps the test folder's path
        // out of the expected text.
        EXPECT_EQ(question.substr(name + 9), c.replaceQuestion);

        const platform::DesktopTexts& t = platform::GetDesktopTexts();
        EXPECT_EQ(t.findWhat, c.findWhat);
        EXPECT_EQ(t.matchCase, c.matchCase);
        EXPECT_EQ(t.cancel, c.cancel);
    }
}

}  // namespace
}  // namespace zevo
