// A whole-program session of typing in the text line editor: the user opens the editor
// from the "Text" block (9920), types a line, presses Enter (a new line below it in group
// mode) and types a second one, leaves the typing with Esc, opens the text-line tools
// (9921), selects all lines (1353) and converts them into layer 3, deleting the text lines
// (1367). Layer 3's file then holds the letters' outlines and the sign text no line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "signs/TextLineToolChanges.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/SignText.h"

namespace zevo {
namespace {

namespace script = platform::script;

int g_menuRuns = 0;
bool g_typed = false, g_converted = false;

// The conversion menu: "delete the text lines", "all into layer" (3), OK.
void DeleteIntoOneLayer(TChoiceMenu& menu) {
    static constexpr int16_t kChoices[] = {2, 4, 5};
    menu.Choice = g_menuRuns < 3 ? kChoices[g_menuRuns] : 0;
    ++g_menuRuns;
}
bool LayerThree(uint16_t& layer) {
    layer = 3;
    return true;
}

void PlaySession() {
    script::TypeAltChar('t');  // the menu bar's "Text": block 9
    script::TypeChar('b');     // "Zeilen bearbeiten": the editor, typing on line 1
    script::TypeText("ZEILE EINS");
    script::TypeChar('\r');  // a new line below
    script::TypeText("ZEILE ZWEI");
    script::TypeChar(27);  // the typing ends; the keys choose commands again
    script::Check([] {
        g_typed = true;
        LoadSignParams();
        EXPECT_EQ(+SignParams.LineCount, 2);
        const TTextLine one = test::StoredTextLine(1), two = test::StoredTextLine(2);
        EXPECT_EQ(one.Text.str(), "ZEILE EINS");
        EXPECT_EQ(two.Text.str(), "ZEILE ZWEI");
        EXPECT_LT(two.Y, one.Y);
    });
    script::TypeChar('w');  // "Textwerkzeuge": 9921
    script::TypeChar('a');  // "Alle wählen": 1353
    script::TypeChar('w');  // "In Layer wandeln": 1367
    script::TypeChar('r');  // "Zurück": 9998, the empty lines go
    script::Check([] {
        g_converted = true;
        const std::vector<TVectorRecord> records = test::ReadRecordFile(platform::MapPath(LayerFileName(3)));
        const long starts = std::count_if(records.begin(), records.end(),
                                          [](const TVectorRecord& r) { return r.Op == op::ContourStart; });
        EXPECT_GE(starts, 18) << "a contour for each letter of both lines";
        LoadSignParams();
        EXPECT_EQ(+SignParams.LineCount, 0);
    });
}

class TypingSessionTest : public test::MenuSessionTest {};

TEST_F(TypingSessionTest, TwoTypedLinesAreConvertedIntoLayerThree) {
    g_menuRuns = 0;
    g_typed = g_converted = false;
    ConvertMenuTestSeam = DeleteIntoOneLayer;
    ChooseTargetLayerTestSeam = LayerThree;
    RunSession(PlaySession);
    ConvertMenuTestSeam = nullptr;
    ChooseTargetLayerTestSeam = nullptr;
    EXPECT_TRUE(g_typed);
    EXPECT_TRUE(g_converted);
    EXPECT_EQ(g_menuRuns, 3);
}

}  // namespace
}  // namespace zevo
