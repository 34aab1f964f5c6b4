/*
 * Covers the log lines and the entry form for the automatic correction values. Both work on the
 * special cutting section, which the tests fill and read through a TAutoCorrectionView laid over
 * the raw parameters. The form is driven by typed characters and prepared message box answers, all
 * of which must be in place before EditAutoCorrectionParams is called.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/MachiningSections.h"
#include "core/ParamStore.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "tooltable/AutoCorrectionForm.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr int kIdOk = 1;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

class AutoCorrectionFormTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::StartDialogTest();
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    // Reads, edits and writes back the whole section, so values the edit does not touch survive.
    // The view works directly on s, which is why s can be written afterwards. Being a plain
    // function pointer, edit accepts only lambdas without captures.
    static void SetSection7(void (*edit)(TAutoCorrectionView&)) {
        TSpecialCuttingParams s{};
        ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
        TAutoCorrectionView v(s);
        edit(v);
        WriteParamSection(kSpecialCuttingSection, &s, sizeof s);
    }
    static TSpecialCuttingParams Section7() {
        TSpecialCuttingParams s{};
        ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
        return s;
    }
};

TEST_F(AutoCorrectionFormTest, TheAutoCorrectionLinesCarryTheValuesOfSection7) {
    SetSection7([](TAutoCorrectionView& v) {
        v.A2() = 12.5f, v.A3() = 90.0f, v.GL() = 1, v.OverlapZ() = 50.0f, v.OverlapO() = 10.25f;
        v.DC() = 0, v.AZ() = 1, v.AV() = 0, v.AN() = 1, v.PN() = 3, v.BL() = 2, v.SI() = 1;
    });
    LogAutoCorrectionParams();
    const std::string log = test::ReadFileText(Path("MENUREC.TXT"));
    // Values are logged without trailing zeros: 90.0 appears as 90 and 10.25 in full.
    EXPECT_NE(log.find("AKor A2=12.5 A3=90 GL=1 \x9A" "Z=50 \x9A" "O=10.25"), std::string::npos) << log;
    EXPECT_NE(log.find("AKor DC=0 AZ=1 AV=0 AN=1 PN=3 BL=2 SI=1"), std::string::npos) << log;
    EXPECT_NE(log.find("9803"), std::string::npos);
    EXPECT_NE(log.find("9804"), std::string::npos);
}

TEST_F(AutoCorrectionFormTest, OutsideTracingWithOuterContourFirstIsAskedAbout) {
    SetSection7([](TAutoCorrectionView& v) {
        v.A2() = 20.0f, v.A3() = 30.0f, v.PN() = 2, v.BL() = 1, v.SI() = 1;
        v.AN() = 1, v.Byte28() = 1, v.Byte29() = 1;
    });
    script::SetDeliverOnWait(true);
    // One pass through the form is fourteen Enters, none of which changes a value.
    auto runForm = [] {
        for (int i = 0; i < 14; ++i) script::TypeChar('\r');
    };
    runForm();
    script::PushBoxAnswer(kIdNo);  // keep both: the form again, with the same values
    runForm();
    script::PushBoxAnswer(kIdYes);  // outside tracing off
    script::PushBoxAnswer(kIdOk);   // the warning about byte 29
    EditAutoCorrectionParams(0, 1);
    const TSpecialCuttingParams s = Section7();
    // The view needs a parameter block it may modify, and s is const.
    TSpecialCuttingParams copy = s;
    TAutoCorrectionView v(copy);
    EXPECT_EQ(v.AN(), 0);
    EXPECT_EQ(v.Byte28(), 1);
    EXPECT_EQ(v.Byte29(), 0);
    EXPECT_EQ(v.A2(), 20.0f);
    EXPECT_EQ(v.PN(), 2);
    // The question answered No, the same question answered Yes, and the warning.
    EXPECT_EQ(script::BoxesShown().size(), 3u);
    EXPECT_NE(test::ReadFileText(Path("MENUREC.TXT")).find("AN=0"), std::string::npos);

    // A cancelled form stores nothing.
    SetSection7([](TAutoCorrectionView& v) { v.A2() = 33.0f; });
    script::TypeChar(27);
    EditAutoCorrectionParams(0, 1);
    TSpecialCuttingParams after = Section7();
    EXPECT_EQ(TAutoCorrectionView(after).A2(), 33.0f);
}

}  // namespace
}  // namespace zevo
