// A whole-program session of the contour edits chosen from the menu bar: the user draws a
// square ("Formen", "Rechteck 2 Ecken", both corners typed), then, from "Konturen", cuts one
// corner off ("Ecke runden": the radius typed into its form, the chamfer kind stored in the
// settings, the corner clicked, the right button to end), splits the contour along the chord
// of two picked vertices ("Kontur teilen") and inserts a point into a side of one part
// ("Punkt einfügen", placed on the side's foot point by the right button). The layer file
// "Layer0.TMP" is looked at after each step. The program runs in a fresh program folder; a scripted user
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

// Typed and picked vertices are exact up to float rounding; a point placed by a click lies
// within a pixel of its place.
void ExpectLayer(const char* step, const std::vector<TVectorRecord>& want, double tolerance = 1e-4) {
    SCOPED_TRACE(step);
    g_checked.emplace_back(step);
    test::ExpectRecordsNear(test::ReadRecordFile(g_folder + "Layer0.TMP"), want, tolerance);
}

TVectorRecord P(uint8_t o, float x, float y) { return TVectorRecord{o, x, y, 0}; }

const std::vector<TVectorRecord> kSquare = test::RectangleContour(10, 50, 30, 70);
// The corner (30, 50) chamfered with R 5: from 5 mm before it to 5 mm after it.
const std::vector<TVectorRecord> kChamfered = {P(11, 10, 50), P(10, 25, 50), P(10, 30, 55), P(10, 30, 70),
                                               P(10, 10, 70), P(10, 10, 50)};
// Split along the chord from (25, 50) to (30, 70): the part with the square's other corners
// and the triangle of the cut corner.
const std::vector<TVectorRecord> kFirstPart = {P(11, 10, 50), P(10, 25, 50), P(10, 30, 70), P(10, 10, 70),
                                               P(10, 10, 50)};
const std::vector<TVectorRecord> kTriangle = {P(11, 25, 50), P(10, 30, 55), P(10, 30, 70), P(10, 25, 50)};
// The point (20, 70) inserted into the top side; the edited part becomes the layer's last.
const std::vector<TVectorRecord> kFirstPartWithPoint = {P(11, 10, 50), P(10, 25, 50), P(10, 30, 70),
                                                        P(10, 20, 70), P(10, 10, 70), P(10, 10, 50)};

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

    // 3. "Kontur teilen": the two vertices of the chord picked.
    script::TypeChar('t');  // "Kontur teilen": 631
    ClickWorld(25, 50);
    ClickWorld(30, 70);
    script::Check([] { ExpectLayer("contour split", test::Joined({kFirstPart, kTriangle})); });

    // 4. "Punkt einfügen": the top side picked, the right button puts the point on its foot.
    script::TypeChar('e');  // "Punkt einfügen": 617
    ClickWorld(20, 71);
    ClickWorld(60, 20, Button::Right);
    script::Check([] { ExpectLayer("point inserted", test::Joined({kTriangle, kFirstPartWithPoint}), 0.1); });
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

TEST_F(CornerMenuSessionTest, ASquareDrawnFromTheMenuHasACornerCutIsSplitAndGetsAPoint) {
    g_folder = Folder();
    g_checked.clear();
    RunSession(PlayCornerSession);
    const std::vector<std::string> steps = {"square", "corner cut", "contour split", "point inserted"};
    EXPECT_EQ(g_checked, steps);
}

}  // namespace
}  // namespace zevo
