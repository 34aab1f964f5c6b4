// The tool-shape offset command: its form over the first pass record of section 25, the
// offset from the undo copy, and the working file put back when the offset fails.
#include "reliefmill/ReliefToolOffset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/MainWindow.h"
#include "core/ToolRecord.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

struct TFormAnswer {
    float tool;
    float mode;
    float fullResolution;
    uint8_t exitCode;
};
TFormAnswer g_answer{};
float g_shownTool = -1;
struct TOffsetCall {
    std::string source, target;
    float frs, frk;
    int16_t mode;
    uint8_t reduce;
};
std::vector<TOffsetCall> g_calls;
int16_t g_offsetStatus = 0;

void AnswerForm(const std::string&, TParamForm& form, int16_t) {
    g_shownTool = form[0].Value;
    form[0].Value = g_answer.tool;
    form[1].Value = g_answer.mode;
    form[2].Value = g_answer.fullResolution;
    form[kParamFormFields - 1].Decimals = g_answer.exitCode;
}

// The offset: a relief of the source's header with every cell 7, or the failure status.
void FakeOffset(const std::string& source, const std::string& target, float frs, float, float frk, float,
                int16_t mode, uint8_t reduce) {
    g_calls.push_back({source, target, frs, frk, mode, reduce});
    if (g_offsetStatus != 0) {
        ReliefStatus = g_offsetStatus;
        return;
    }
    const TReliefHeader h = test::ReadHeaderBytes(source);
    test::WriteReliefFile(target, h, std::vector<int16_t>(static_cast<size_t>(h.Rows) * h.Columns, 7));
}

class ReliefToolOffsetTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
        g_calls.clear();
        g_offsetStatus = 0;
        g_shownTool = -1;
        ReliefToolOffsetFormTestSeam = AnswerForm;
        ReliefToolOffsetTestSeam = FakeOffset;
        std::vector<TToolRecord> table = ReadToolTable();
        TToolRecord& t = table[4];
        t.FrS = 1.0f;
        t.FrK = 0.5f;
        t.SnR = 1.5f;
        t.FEt = 2.0f;
        t.VXY = 1.0f;
        t.EVZ = 0.5f;
        t.WSt = 4;
        TToolRecord& none = table[0];
        none.FrS = 0;
        none.FrK = 0;
        WriteParamSection(kToolTableSection, table.data(), kToolTableBytes);
        TReliefPasses passes{};
        ReadParamSection(kReliefPassSection, &passes, sizeof passes);
        passes.Passes[0].Tool = -1;
        WriteParamSection(kReliefPassSection, &passes, sizeof passes);
        std::vector<int16_t> cells(12 * 9);
        for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int16_t>(i % 17);
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(12, 9, 0, 16), cells);
        before_ = test::ReadFileBytes(Path(kReliefWorkFile));
    }
    void TearDown() override {
        ReliefToolOffsetFormTestSeam = nullptr;
        ReliefToolOffsetTestSeam = nullptr;
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    TReliefPassRecord FirstPass() {
        TReliefPasses passes{};
        ReadParamSection(kReliefPassSection, &passes, sizeof passes);
        return passes.Passes[0];
    }
    std::vector<uint8_t> before_;
};

TEST_F(ReliefToolOffsetTest, TheOffsetReplacesTheReliefAndTheFormIsStored) {
    struct Case {
        float fullResolution;
        uint8_t reduce;
        char stored;
    };
    for (const Case c : {Case{1.0f, 0, 'J'}, Case{0.0f, 1, 'N'}}) {
        test::WriteFileBytes(Path(kReliefWorkFile), before_);
        TReliefPasses passes{};
        ReadParamSection(kReliefPassSection, &passes, sizeof passes);
        passes.Passes[0].Tool = -1;
        WriteParamSection(kReliefPassSection, &passes, sizeof passes);
        g_calls.clear();
        g_answer = {4, 3, c.fullResolution, 8};
        RunReliefToolOffset();
        EXPECT_EQ(g_shownTool, 0.0f) << "a pass switched off shows tool 0";
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].source, "RELAR0.BAK");
        EXPECT_FLOAT_EQ(g_calls[0].frs, 1.0f);
        EXPECT_FLOAT_EQ(g_calls[0].frk, 0.5f);
        EXPECT_EQ(g_calls[0].mode, 3);
        EXPECT_EQ(g_calls[0].reduce, c.reduce);
        EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), std::vector<int16_t>(12 * 9, 7));
        EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), before_);
        const TReliefPassRecord first = FirstPass();
        EXPECT_EQ(first.Tool, 4);
        EXPECT_EQ(first.CorrectionMode, 3);
        EXPECT_EQ(first.Flags11[0], c.stored);
    }
}

TEST_F(ReliefToolOffsetTest, AFailedOffsetLeavesTheWorkingFileAsItWas) {
    struct Case {
        int16_t status;
        size_t boxes;  // message 28 or 58; other failures report themselves
    };
    for (const Case c : {Case{1011, 1}, Case{1105, 1}, Case{1, 0}}) {
        test::WriteFileBytes(Path(kReliefWorkFile), before_);
        script::Reset();
        g_answer = {4, 2, 1.0f, 8};
        g_offsetStatus = c.status;
        if (c.boxes) script::PushBoxAnswer(platform::IDOK);
        RunReliefToolOffset();
        EXPECT_EQ(script::BoxesShown().size(), c.boxes) << c.status;
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before_) << c.status;
        EXPECT_EQ(ReliefStatus, 0) << c.status;
    }
}

TEST_F(ReliefToolOffsetTest, ACancelOrAnInvalidToolChangesNothing) {
    const TReliefPassRecord stored = FirstPass();
    // Cancelled.
    g_answer = {4, 3, 0.0f, 3};
    RunReliefToolOffset();
    // Tool 0 has neither tip nor ball radius: the tool check refuses it.
    g_answer = {0, 3, 0.0f, 8};
    script::PushBoxAnswer(platform::IDOK);
    RunReliefToolOffset();
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), before_);
    EXPECT_FALSE(test::PosixFileExists(Path("RELAR0.BAK")));
    const TReliefPassRecord now = FirstPass();
    EXPECT_EQ(now.Tool, stored.Tool);
    EXPECT_EQ(now.CorrectionMode, stored.CorrectionMode);
    EXPECT_EQ(now.Flags11[0], stored.Flags11[0]);
}

// F2 on the correction mode (the form's second field) opens the menu of the two modes; the
// item picked there is the mode the form shows next and the offset and section 25 take.
std::vector<float> g_modesShown;
void F2OnTheModeThenOk(const std::string&, TParamForm& form, int16_t) {
    const float shown = form[1].Value;  // the records are packed
    g_modesShown.push_back(shown);
    form[0].Value = 4;
    if (g_modesShown.size() == 1) {
        MouseX = 160;  // the menu opens at the pointer's text column
        form[kParamFormFields - 1].Minimum = 2;
        form[kParamFormFields - 1].Decimals = 9;
    } else {
        form[kParamFormFields - 1].Decimals = 8;
    }
}

TEST_F(ReliefToolOffsetTest, FTwoOnTheCorrectionModeOpensTheModeMenu) {
    test::SetUpDialogScreen();
    struct Case {
        uint8_t stored;  // the mode of section 25 the form starts with
        int item;        // 0: the menu is cancelled
        float shown;     // the mode the form shows after the menu
    };
    // The menu opens at x 160, its top held at row 16 (left of the side menu): below the title
    // item i is centred at y 16 + 24 + 4 + 21 (i - 1) + 10.
    for (const Case c : {Case{3, 1, 2.0f}, Case{2, 2, 3.0f}, Case{3, 0, 3.0f}}) {
        SCOPED_TRACE(c.item);
        test::WriteFileBytes(Path(kReliefWorkFile), before_);
        TReliefPasses passes{};
        ReadParamSection(kReliefPassSection, &passes, sizeof passes);
        passes.Passes[0].CorrectionMode = c.stored;
        WriteParamSection(kReliefPassSection, &passes, sizeof passes);
        g_calls.clear();
        g_modesShown.clear();
        ReliefToolOffsetFormTestSeam = F2OnTheModeThenOk;
        if (c.item == 0) {
            script::TypeChar(27);
        } else {
            script::MoveMouse(172, 16 + 24 + 4 + 21 * (c.item - 1) + 10);
            script::TypeChar(13);
        }
        RunReliefToolOffset();
        ASSERT_EQ(g_modesShown.size(), 2u) << "the form did not come back after the menu";
        EXPECT_EQ(g_modesShown[1], c.shown);
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].mode, static_cast<int16_t>(c.shown));
        EXPECT_EQ(FirstPass().CorrectionMode, static_cast<uint8_t>(c.shown));
        EXPECT_EQ(script::PendingEvents(), 0u);
    }
}

}  // namespace
}  // namespace zevo
