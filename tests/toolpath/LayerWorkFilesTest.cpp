#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/LayerChoiceScreen.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"
#include "text/LayerChoicePanel.h"
#include "toolpath/LayerWorkFiles.h"
#include "tooltable/AutoCorrectionForm.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::ReadRecordFile;
using test::WriteRecordFile;

constexpr int kIdOk = 1;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

int32_t CountOf(const TVectorRecord& r) {
    int32_t n = 0;
    std::memcpy(&n, &r.Z, sizeof n);
    return n;
}

// A work file: a header of 12 records (count 1, extents 0) and a path of `points` points
// around x = tag, ended by an op-9 record when `ended`.
std::vector<TVectorRecord> WorkFile(float tag, int points, bool ended = true) {
    std::vector<TVectorRecord> r = {R(op::ExtentsMin, 0, 0, 0), R(op::ExtentsMax, 0, 0, 0), R(op::HeaderThird, 0, 0),
                                    R(op::HeaderFourth, 0, 0),   R(op::ToolGeometry, 1, 2, 3), R(op::ToolBall, 0, 0, 0),
                                    R(op::ToolName1, 0, 0),      R(op::ToolName2, 0, 0),       R(154, 0, 0),
                                    R(op::ToolFunction, 0, 0),   R(op::ToolFeed, 9, 2, 5),    R(157, 0, 0)};
    for (int i = 0; i < points; ++i)
        r.push_back(R(i == 0 ? op::ContourStart : op::Point, tag + static_cast<float>(i), tag - static_cast<float>(i)));
    if (ended) r.push_back(R(op::PathEnd, 7, 7, 7));
    return r;
}

// The x of the first path point of every block in a collected file.
std::vector<float> BlockTags(const std::vector<TVectorRecord>& r) {
    std::vector<float> tags;
    size_t at = 0;
    while (at + 12 < r.size()) {
        const float tag = r[at + 12].X;
        tags.push_back(tag);
        const int32_t count = CountOf(r[at]);
        if (count <= 0) break;
        at += static_cast<size_t>(count);
    }
    return tags;
}

// With MaxLayer 15 the layer panel's columns hold 8 layers; the panel lies at the top
// right of the 1024 x 768 screen.
int ButtonX(int layer) { return 431 + (35 * (layer / 8) + 2) * 8 + 100; }
int ButtonY(int layer) { return 20 * (layer % 8) + 48 + 8; }

class LayerWorkFilesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpLayerChoiceScreen();
        for (int n = 0; n <= MaxLayer; ++n) CreateEmptyFile(LayerFileName(n));
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    // The POSIX path of a file the program names in WorkFolder (which the loaded settings
    // give in the program's notation).
    std::string Local(const std::string& programName) const {
        const size_t slash = programName.find_last_of("\\/");
        return Path(programName.substr(slash == std::string::npos ? 0 : slash + 1));
    }
    static void SetSection7(void (*edit)(TAutoCorrectionView&)) {
        TSpecialCuttingParams s{};
        ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
        TAutoCorrectionView v(s);
        edit(v);
        WriteParamSection(kSpecialCuttingSection, &s, sizeof s);
    }
};

TEST_F(LayerWorkFilesTest, CollectingPatchesTheHeaderAndEndsTheBlockOnce) {
    WriteRecordFile(Local(PLayerFileName(3)), WorkFile(10, 7));
    WriteRecordFile(Local(PLayerFileName(5)), WorkFile(50, 0, false));  // a header only: empty
    CollectLayerWorkFiles(Path("t.TMP"), kCollectPathFiles);
    const std::vector<TVectorRecord> r = ReadRecordFile(Path("t.TMP"));
    ASSERT_EQ(r.size(), 20u);  // the op-9 record of the file is written over
    EXPECT_EQ(CountOf(r[0]), 20);
    EXPECT_EQ(+r[0].X, 10.0f);  // points from (10, 10) to (16, 4)
    EXPECT_EQ(+r[0].Y, 4.0f);
    EXPECT_EQ(+r[1].X, 16.0f);
    EXPECT_EQ(+r[1].Y, 10.0f);
    EXPECT_EQ(+r[1].Z, 10.0f);
    EXPECT_EQ(+r[3].Y, 4.0f);
    EXPECT_EQ(r[19].Op, op::PathEnd);
    EXPECT_EQ(+r[19].X, 0.0f);
    EXPECT_EQ(+r[19].Z, 0.0f);

    // Appending: a file without its own end record gets one behind it.
    WriteRecordFile(Local(PLayerFileName(3)), WorkFile(10, 2, false));
    CollectLayerWorkFiles(Path("t.TMP"), kCollectPathFiles | kCollectAppend | kCollectKeepView);
    const std::vector<TVectorRecord> s = ReadRecordFile(Path("t.TMP"));
    ASSERT_EQ(s.size(), 35u);
    EXPECT_EQ(CountOf(s[20]), 15);
    EXPECT_EQ(s[34].Op, op::PathEnd);

    // Layer files (kind 0) and unknown kinds collect nothing.
    CollectLayerWorkFiles(Path("u.TMP"), 0);
    EXPECT_FALSE(FileExistsPlain(Path("u.TMP")));
}

TEST_F(LayerWorkFilesTest, WorkLayerTenCanBeCollectedLast) {
    for (int n : {0, 9, 10, 11, 15}) WriteRecordFile(Local(WLayerFileName(n)), WorkFile(static_cast<float>(n), 3));
    WriteRecordFile(Local(WLayerFileName(12)), WorkFile(12, 0, false));  // a header only
    SetSection7([](TAutoCorrectionView& v) { v.AZ() = 0; });
    EXPECT_EQ(GetLayer10LastFlag(), kCollectLayer10Last);
    CollectLayerWorkFiles(Path("t.TMP"), kCollectWorkFiles | GetLayer10LastFlag());
    EXPECT_EQ(BlockTags(ReadRecordFile(Path("t.TMP"))), (std::vector<float>{15, 11, 9, 0, 10}));

    CollectLayerWorkFiles(Path("t.TMP"), kCollectWorkFiles | kCollectAscending | kCollectLayer10Last);
    EXPECT_EQ(BlockTags(ReadRecordFile(Path("t.TMP"))), (std::vector<float>{0, 9, 11, 15, 10}));

    SetSection7([](TAutoCorrectionView& v) { v.AZ() = 1; });
    EXPECT_EQ(GetLayer10LastFlag(), 0);
    CollectLayerWorkFiles(Path("t.TMP"), kCollectWorkFiles | GetLayer10LastFlag());
    EXPECT_EQ(BlockTags(ReadRecordFile(Path("t.TMP"))), (std::vector<float>{15, 11, 10, 9, 0}));
}

TEST_F(LayerWorkFilesTest, TransferAsksOnlyForALayerWithRecords) {
    // Nothing to transfer: message 42.
    script::PushBoxAnswer(kIdOk);
    TransferLayerWorkFiles(2);
    ASSERT_EQ(script::BoxesShown().size(), 1u);

    WriteRecordFile(Local(PLayerFileName(2)), WorkFile(2, 4));
    WriteRecordFile(Local(PLayerFileName(6)), WorkFile(6, 4));
    test::QueueStages({ClickAt(ButtonX(4), ButtonY(4))});
    TransferLayerWorkFiles(2);
    test::FinishStages();
    EXPECT_EQ(BlockTags(ReadRecordFile(Local(LayerFileName(4)))), (std::vector<float>{6, 2}));
    EXPECT_EQ(LayerRecordCount[4], 34);

    // Into the layer with records: append (button 1) and replace (button 2, "LOESCHEN").
    auto button = [](int which) {
        return test::ClickWhere([which] {
            const test::TChangedArea a = test::ChangedArea();
            return std::pair{which == 1 ? a.x1 + 12 : (a.x1 + a.x2) / 2, a.y2 - 20};
        });
    };
    test::FillPattern();  // the collection drew into the view; the panel is found on a clean screen
    test::QueueStages({ClickAt(ButtonX(4), ButtonY(4)), button(1)});
    TransferLayerWorkFiles(2);
    test::FinishStages();
    EXPECT_EQ(BlockTags(ReadRecordFile(Local(LayerFileName(4)))), (std::vector<float>{6, 2, 6, 2}));
    EXPECT_EQ(LayerRecordCount[4], 68);

    test::FillPattern();
    test::QueueStages({ClickAt(ButtonX(4), ButtonY(4)), button(2)});
    TransferLayerWorkFiles(2);
    test::FinishStages();
    EXPECT_EQ(BlockTags(ReadRecordFile(Local(LayerFileName(4)))), (std::vector<float>{6, 2}));
    EXPECT_EQ(LayerRecordCount[4], 34);
    EXPECT_EQ(test::StagesLeft(), 0u);
}

TEST_F(LayerWorkFilesTest, PWorkFilesAreNamedWithoutFolderAndDeletedFromTheFirstOn) {
    std::string name;
    MakePLayerFileName(7, name);
    EXPECT_EQ(name, "PLayer7.TMP");
    // Every file up to 15 goes (the collection visits them all); 16 is no work file.
    for (int n = 0; n <= 16; ++n) WriteRecordFile(Local(PLayerFileName(n)), WorkFile(1, 1));
    DeletePLayerFiles(3);
    for (int n = 0; n <= 16; ++n)
        EXPECT_EQ(FileExistsPlain(PLayerFileName(n)), n < 3 || n == 16) << n;
}

}  // namespace
}  // namespace zevo
