// A whole-program session of the contour edits chosen from the menu bar: the user draws a
// square ("Formen", "Rechteck 2 Ecken", both corners typed), then, from "Konturen", cuts one
// corner off ("Ecke runden": the radius typed into its form, the chamfer kind stored in the
// settings, the corner clicked, the right button to end). The layer file "Layer0.TMP" is
// looked at after each step. The program runs in a fresh program folder; a scripted user
// acts whenever it waits.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"

#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::ClickWorld;
using test::TypeLine;

std::string g_folder;
std::vector<std::string> g_checked;

void ExpectLayer(const char* step, const std::vector<TVectorRecord>& want) {
    SCOPED_TRACE(step);
    g_checked.emplace_back(step);
    test::ExpectRecordsNear(test::ReadRecordFile(g_folder + "Layer0.TMP"), want, 1e-4);
}

TVectorRecord P(uint8_t o, float x, float y) { return TVectorRecord{o, x, y, 0}; }

const std::vector<TVectorRecord> kSquare = test::RectangleContour(10, 50, 30, 70);
// The corner (30, 50) chamfered with R 5: from 5 mm before it to 5 mm after it.
const std::vector<TVectorRecord> kChamfered = {P(11, 10, 50), P(10, 25, 50), P(10, 30, 55), P(10, 30, 70),
                                               P(10, 10, 70), P(10, 10, 50)};

void PlayCornerSession() {
    // 1. The square, both corners typed on the status line.
    script::TypeAltChar('f');  // "Formen"
    script::TypeChar('r');     // "Rechteck 2 Ecken": 118
    TypeLine("10 50");
    TypeLine("30 70");
    script::Check([] { ExpectLayer("square", kSquare); });

    // 2. "Ecke runden": R 5 typed into the form's first field, F1; the corner clicked; the
    //    right button ends the command.
    script::TypeAltChar('k');  // "Konturen"
    script::TypeChar('r');     // "Ecke runden": 630
    script::TypeText("5");
    script::PressKey(platform::VK_F1);
    ClickWorld(30, 50);
    ClickWorld(60, 20, Button::Right);
    script::Check([] { ExpectLayer("corner cut", kChamfered); });
}

class CornerMenuSessionTest : public test::MenuSessionTest {
protected:
    void SetUp() override {
        test::MenuSessionTest::SetUp();
        // The chamfer kind is kept in the settings, as a user left it.
        LoadParamStore();
        TGeneralSettings s{};
        ReadParamSection(kGeneralSection, &s, sizeof s);
        s.CornerKind = 3;
        WriteParamSection(kGeneralSection, &s, sizeof s);
        SaveParamStore();
        ResetParamStore();
    }
};

TEST_F(CornerMenuSessionTest, ASquareDrawnFromTheMenuHasACornerCut) {
    g_folder = Folder();
    g_checked.clear();
    RunSession(PlayCornerSession);
    const std::vector<std::string> steps = {"square", "corner cut"};
    EXPECT_EQ(g_checked, steps);
}

}  // namespace
}  // namespace zevo
