// The edit dispatcher: which codes make sure of active objects first, which handler each
// code reaches, and the codes that do nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RoutineTrace.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "editing/EditCommands.h"
#include "reliefmodel/LineProfileCommands.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"
#include "ui/NotAvailable.h"

namespace zevo {
namespace {

namespace script = platform::script;

class EditCommandsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpPickingScreen();
        CurrentLayer = 0;
        ActiveBufferInUse = 0;
    }

    void Run(uint16_t code) {
        ResetNotAvailable();
        CommandCode = code;
        RunEditCommand();
    }
    std::string Active() const { return Path(kActiveObjectsFile); }
    std::string Layer() const { return Path("Layer0.TMP"); }
    void MakeActive(const std::vector<test::Contour>& contours) {
        test::WriteContours(Active(), contours);
        ActiveBufferInUse = 1;
    }
    static size_t BoxesWith(const std::string& text) {
        size_t n = 0;
        for (const script::ShownBox& box : script::BoxesShown()) n += box.text.find(text) != std::string::npos;
        return n;
    }
};

struct StandInCase {
    uint16_t code;
    const char* routine;
};

// Handlers are reached without active objects when their code skips the selection (50 and
// everything above 790), and through it otherwise.
TEST_F(EditCommandsTest, CodesReachTheirHandlersWithOrWithoutTheSelectionStep) {
    // Laser hatching and the inlay clearing take the whole layer themselves: an empty one
    // is refused once, by the command and not by a selection step before it.
    for (uint16_t code : {710, 713}) {
        script::PushBoxAnswer(platform::IDOK);
        const size_t before = BoxesWith("Keine Objekte");
        Run(code);
        EXPECT_EQ(BoxesWith("Keine Objekte"), before + 1) << code;
        EXPECT_EQ(LastStandInRoutine, nullptr) << code;
    }
    MakeActive({test::Square(0, 0, 10)});
    // The line outline (56) and the Z course (708) open their forms, the reference point
    // (77) its menu; each is cancelled there.
    static std::vector<std::string> reached;
    reached.clear();
    LineProfileFormTestSeam = [](const std::string& caption, TParamForm& form, int16_t, const std::string&, int16_t,
                                 int16_t) {
        reached.push_back(caption);
        form[kParamFormFields - 1].Decimals = 3;
    };
    ReferencePointMenuTestSeam = [](TChoiceMenu& menu) {
        reached.push_back(menu.Title.str());
        menu.Choice = 0;
    };
    const struct {
        uint16_t code;
        int16_t caption;
        int16_t length;
    } withObjects[] = {{56, 1435, -39}, {77, 1319, -29}, {708, 2130, -39}};
    for (const auto& c : withObjects) {
        reached.clear();
        Run(c.code);
        ASSERT_EQ(reached.size(), 1u) << c.code;
        EXPECT_EQ(reached[0], GetMessageText(c.caption, c.length)) << c.code;
        EXPECT_EQ(LastStandInRoutine, nullptr) << c.code;
    }
    LineProfileFormTestSeam = nullptr;
    ReferencePointMenuTestSeam = nullptr;
}

// Without active objects and with an empty current layer, a code that needs objects is
// refused with message 42 before any handler runs; codes without a handler stay silent.
TEST_F(EditCommandsTest, AnEmptyLayerIsRefusedAndCodesWithoutAHandlerDoNothing) {
    for (uint16_t code : {60, 52, 702, 750}) {
        script::PushBoxAnswer(platform::IDOK);
        const size_t before = BoxesWith("Keine Objekte");
        Run(code);
        EXPECT_EQ(BoxesWith("Keine Objekte"), before + 1) << code;
        EXPECT_EQ(LastStandInRoutine, nullptr) << code;
    }
    const size_t boxes = script::BoxesShown().size();
    for (uint16_t code = 791; code <= 795; ++code) Run(code);
    EXPECT_EQ(script::BoxesShown().size(), boxes);
    EXPECT_EQ(LastStandInRoutine, nullptr);

    // With objects active, a code without a handler leaves them as they are.
    MakeActive({test::Square(0, 0, 10)});
    const std::vector<uint8_t> active = test::ReadFileBytes(Active());
    for (uint16_t code : {51, 52, 64, 79, 702, 714}) Run(code);
    EXPECT_EQ(test::ReadFileBytes(Active()), active);
    EXPECT_EQ(script::BoxesShown().size(), boxes);
}

// The routine trace notes an edit routine only once it runs: not when the selection step
// refused the command, nor for a code without a row; a code that skips the selection is
// noted although its routine then refuses the empty layer.
TEST_F(EditCommandsTest, TheTraceNotesARoutineOnlyWhenItRuns) {
    ResetRoutineTrace();
    script::PushBoxAnswer(platform::IDOK);
    Run(60);  // the empty layer refused by the selection step
    script::PushBoxAnswer(platform::IDOK);
    Run(713);
    MakeActive({test::Square(0, 0, 10)});
    Run(52);
    Run(55);
    EXPECT_FALSE(WasRoutineEntered(TCommandLoop::Edit, 60));
    EXPECT_TRUE(WasRoutineEntered(TCommandLoop::Edit, 713));
    EXPECT_FALSE(WasRoutineEntered(TCommandLoop::Edit, 52));
    EXPECT_TRUE(WasRoutineEntered(TCommandLoop::Edit, 55));
    EXPECT_FALSE(WasRoutineEntered(TCommandLoop::Main, 55));
}

// 69 deletes the active objects with an undo step; 55 reverses them; 59 thins and fits
// them in place with an undo step of the layer and the objects.
TEST_F(EditCommandsTest, DeleteReverseAndReduceWorkOnTheActiveObjects) {
    const test::Contour square = test::Square(0, 0, 10);
    MakeActive({square});
    Run(55);
    const std::vector<test::Contour> reversed = test::ReadContours(Active());
    ASSERT_EQ(reversed.size(), 1u);
    EXPECT_LT(test::SignedArea(reversed[0]) * test::SignedArea(square), 0.0);

    // A square with a point in the middle of every side: the extra points go.
    test::Contour dense;
    for (int i = 0; i <= 8; ++i) {
        const double t = (i % 2) * 5.0;
        const int side = i / 2 % 4;
        const double x[] = {t, 10, 10 - t, 0}, y[] = {0, t, 10, 10 - t};
        dense.push_back({x[side], y[side]});
    }
    MakeActive({dense});
    const size_t written = test::ReadContours(Active()).front().size();
    Run(59);
    const std::vector<test::Contour> reduced = test::ReadContours(Active());
    ASSERT_EQ(reduced.size(), 1u);
    EXPECT_LT(reduced[0].size(), written);
    EXPECT_NEAR(std::abs(test::SignedArea(reduced[0])), 100.0, 1e-3);
    EXPECT_TRUE(UndoRedo(0));
    EXPECT_EQ(test::ReadContours(Active()).front().size(), written);

    MakeActive({square});
    Run(69);
    EXPECT_EQ(ActiveBufferInUse, 0);
    EXPECT_TRUE(test::ReadFileBytes(Active()).empty());
    EXPECT_TRUE(UndoRedo(0));
    EXPECT_EQ(ActiveBufferInUse, 1);
}

}  // namespace
}  // namespace zevo
