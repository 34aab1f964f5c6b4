// New reliefs: the size and resolution dialog answered by the scripted user (the default
// cells, the fitted-cell question, the centred height range), the relief over the plate,
// the float working file, the limit of 32,768 points, and the choice of the relief
// objects layer.
#include "relief/NewRelief.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/LayerVisibility.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefSections.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmill/ReliefWorkspace.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

class NewReliefTest : public test::ProgramFolderTest {
protected:
    // The defaults are set after loading so that each test starts from the same settings, and the
    // error code is cleared because the tests read it as the dialog's result.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        SetAllParamDefaults();
        CalcErrorCode = 0;  // the store had no file to load
        test::OpenTestWindow(1024, 768);
        script::SetDeliverOnWait(true);  // each key when a dialog waits for it
    }
    void Plate(float w, float h) {
        PlateRect.X1 = 0;
        PlateRect.Y1 = 0;
        PlateRect.X2 = w;
        PlateRect.Y2 = h;
    }
    TReliefHeader WorkingHeader() { return test::ReadHeaderBytes(Path(kReliefWorkFile)); }
    // The picture dialog of the relief workspace (layer variant, not centred).
    void RunPictureDialog(float height, bool centred = false, float z0 = 0) {
        // The dialog hands back two counts through references. The tests judge the written header
        // instead, so the counts are dropped.
        int16_t countX = 0, countY = 0;
        RunNewReliefPictureDialog(height, 1, centred, z0, 0, 0, 0, countX, countY);
    }
    // Each Return accepts the proposed value and moves to the next field: five lead to the height
    // and six to the X cell.
    static void Enter(int times = 1) {
        for (int i = 0; i < times; ++i) script::TypeChar('\r');
    }
};

TEST_F(NewReliefTest, KeptProposalsGiveHalfMillimetreCellsWithoutQuestion) {
    Plate(450, 250);
    script::PressKey(platform::VK_F1);
    RunPictureDialog(10);
    EXPECT_EQ(CalcErrorCode, 0);
    const TReliefHeader h = WorkingHeader();
    // Points lie on both edges, so there is one more than there are cells: 450 / 0.5 + 1 = 901 and
    // 250 / 0.5 + 1 = 501.
    EXPECT_EQ(+h.Columns, 901);
    EXPECT_EQ(+h.Rows, 501);
    EXPECT_FLOAT_EQ(+h.CellSizeX, 0.5f);
    EXPECT_FLOAT_EQ(+h.CellSizeY, 0.5f);
    EXPECT_FLOAT_EQ(+h.ZStep, 0.0007f);
    // The height in steps is cut, not rounded: 10 / 0.0007 = 14285.7 gives 14285.
    EXPECT_EQ(+h.MaxRaw, 14285);
    EXPECT_EQ(h.Title.str(), "DEFREL");
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), std::vector<int16_t>(901u * 501u, 0));
}

TEST_F(NewReliefTest, TheLargerDefaultCellWins) {
    Plate(900, 900);
    script::PressKey(platform::VK_F1);
    RunPictureDialog(10);
    const TReliefHeader h = WorkingHeader();
    // 1.8 is 900 / 500, which gives 501 points along both sides of the square plate.
    EXPECT_FLOAT_EQ(+h.CellSizeX, 1.8f);
    EXPECT_EQ(+h.Columns, 501);
    EXPECT_EQ(+h.Rows, 501);
}

TEST_F(NewReliefTest, ACellThatDoesNotDivideTheWidthAsksAndAnswerTwoShrinksTheWidth) {
    Plate(100, 60);
    Enter(6);  // to the X cell
    script::TypeText("0.3");
    Enter();
    script::TypeText("0.3");
    script::PressKey(platform::VK_F1);
    script::PressKey(platform::VK_F1 + 1);  // the question's second answer: keep the cells
    RunPictureDialog(10);
    EXPECT_EQ(CalcErrorCode, 0);
    const TReliefHeader h = WorkingHeader();
    // 100 / 0.3 = 333.3, so 333 whole cells fit, with 334 points. They cover 333 x 0.3 = 99.9 mm,
    // and the plate shrinks to that width. 60 / 0.3 is exactly 200, so the height stays.
    EXPECT_EQ(+h.Columns, 334);
    EXPECT_EQ(+h.Rows, 201);
    EXPECT_FLOAT_EQ(+h.CellSizeX, 0.3f);
    EXPECT_NEAR(PlateRect.X2 - PlateRect.X1, 99.9f, 1e-4f);
    EXPECT_NEAR(PlateRect.Y2 - PlateRect.Y1, 60.0f, 1e-4f);
}

TEST_F(NewReliefTest, AnswerOneFitsTheCellsAndCancelLeavesEverything) {
    Plate(100, 60);
    Enter(6);
    script::TypeText("0.3");
    Enter();
    script::TypeText("0.3");
    script::PressKey(platform::VK_F1);
    script::PressKey(platform::VK_F1);  // the first answer: fitted cells
    RunPictureDialog(10);
    TReliefHeader h = WorkingHeader();
    EXPECT_EQ(+h.Columns, 334);
    // The count of 333 cells is kept and the cell is stretched to fill the plate, about 0.3003 mm,
    // so unlike the second answer this one leaves PlateRect alone.
    EXPECT_NEAR(+h.CellSizeX, 100.0f / 333.0f, 1e-6f);
    EXPECT_EQ(+PlateRect.X2, 100.0f);

    // Three bytes that no relief could consist of: if a cancelled dialog wrote anything, the
    // comparison below would show it.
    test::WriteFileBytes(Path(kReliefWorkFile), {1, 2, 3});
    Enter(6);
    script::TypeText("0.3");
    script::PressKey(platform::VK_F1);
    script::TypeChar(27);  // the question cancelled
    RunPictureDialog(10);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), (std::vector<uint8_t>{1, 2, 3}));

    // The cancelled question left 1 here. Without the reset the next check would pass even if
    // cancelling the form reported nothing.
    CalcErrorCode = 0;
    script::TypeChar(27);  // the form cancelled
    RunPictureDialog(10);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(NewReliefTest, HeightFourAndTheCentredRange) {
    Plate(450, 250);
    Enter(5);
    script::TypeText("4");
    script::PressKey(platform::VK_F1);
    RunPictureDialog(10);
    TReliefHeader h = WorkingHeader();
    EXPECT_FLOAT_EQ(+h.ZStep, 0.0003f);
    // 4 / 0.0003 = 13333.3, cut to 13333.
    EXPECT_EQ(+h.MaxRaw, 13333);
    EXPECT_EQ(+h.MinRaw, 0);

    Enter(5);
    script::TypeText("4");
    script::PressKey(platform::VK_F1);
    RunPictureDialog(10, true, 1.5f);
    h = WorkingHeader();
    EXPECT_FLOAT_EQ(+h.ZStep, 0.0002f);
    // In the centred range each half is 2 mm high: 2 / 0.0002 = 10000 steps upwards. The lower end
    // lies one step further down, at -10001.
    EXPECT_EQ(+h.MaxRaw, 10000);
    EXPECT_EQ(+h.MinRaw, -10001);
    // The base height of 1.5 plus half of the 4 mm range.
    EXPECT_FLOAT_EQ(+h.OriginZ, 3.5f);
    // The new relief is flat at the lowest raw value, not at 0.
    EXPECT_EQ(test::ReadReliefCells(Path(kReliefWorkFile)), std::vector<int16_t>(901u * 501u, -10001));
}

TEST_F(NewReliefTest, TheDialogKindAndTheHeightLiveInSection58) {
    Plate(450, 250);
    // The section is read whole, changed in two fields and written back, so that its other
    // settings survive.
    TReliefDisplaySettings s{};
    ReadParamSection(kReliefDisplaySection, &s, sizeof s);
    // Differs from the 2 typed below, so the last check can tell that the dialog stored the new
    // height.
    s.Value0 = 6;
    s.Byte4 = 1;  // the size-in-millimetres dialog
    WriteParamSection(kReliefDisplaySection, &s, sizeof s);
    script::TypeText("1");  // 1 mm cells
    Enter();
    script::TypeText("2");  // 2 mm high
    script::PressKey(platform::VK_F1);
    RunNewReliefDialog();
    const TReliefHeader h = WorkingHeader();
    EXPECT_EQ(+h.Columns, 451);
    EXPECT_EQ(+h.Rows, 251);
    EXPECT_FLOAT_EQ(+h.ZStep, 0.0002f);
    // The typed height decides this, not the stored 6: 2 / 0.0002 = 10000.
    EXPECT_EQ(+h.MaxRaw, 10000);
    ReadParamSection(kReliefDisplaySection, &s, sizeof s);
    EXPECT_EQ(+s.Value0, 2.0f);
}

TEST_F(NewReliefTest, ReliefOverThePlateAndItsLimits) {
    Plate(10, 5);
    // The first two arguments are the Z origin and the height: 3 / 0.0002 gives the 15000 steps
    // expected below.
    CreateReliefForFrame(2, 3, 0.3f, 0.3f);
    TReliefHeader h = WorkingHeader();
    EXPECT_EQ(+h.Columns, 34);  // trunc(10 / 0.3) + 1
    EXPECT_EQ(+h.Rows, 17);
    EXPECT_FLOAT_EQ(+h.ZStep, 0.0002f);  // PickZStep(6)
    EXPECT_EQ(+h.MaxRaw, 15000);
    EXPECT_EQ(+h.OriginZ, 2.0f);

    // A cell so fine that the width would pass 32,768 points is widened.
    Plate(9999, 1);
    // A cell of 0.001 would need almost ten million points across. 32,767 cells are the most that
    // fit, each about 0.305 mm wide.
    CreateReliefForFrame(0, 1, 0.001f, 1);
    h = WorkingHeader();
    EXPECT_LE(+h.Columns, 32768);
    // One point fewer is accepted, since dividing the width by the rounded float cell may fall
    // just short of a whole number.
    EXPECT_GE(+h.Columns, 32767);
    EXPECT_NEAR(+h.CellSizeX, 9999.0f / 32767.0f, 1e-4f);
    EXPECT_EQ(+h.Rows, 2);
}

TEST_F(NewReliefTest, InFloatModeTheFloatWorkingFileIsFlatAtZero) {
    Plate(10, 5);
    FloatReliefMode = 1;
    // Planted so that its removal by CreateNewRelief can be seen.
    test::WriteFileBytes(Path("RO000003.TMR"), {1});
    // The -5 is given to show that it does not reach the float file, whose cells and minimum
    // height are 0.
    CreateNewRelief(3, 4, -5, 1000, 0.5f, 0.5f, 0.001f, 1, 2, 7);
    EXPECT_FALSE(test::PosixFileExists(Path("RO000003.TMR")));
    EXPECT_FALSE(test::PosixFileExists(Path(kReliefWorkFile)));
    TReliefHeader quiet{};
    ReadReliefHeaderQuiet(GetFloatReliefPath(), quiet);
    EXPECT_EQ(quiet.HeightKind, kHeightKindFloat);  // a float relief with a height range
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(kFloatReliefWorkFile));
    // A 128-byte header and 3 x 4 cells of four bytes each. A float 0 is four zero bytes, so the
    // cells can be checked bytewise.
    ASSERT_EQ(bytes.size(), 128u + 3 * 4 * 4);
    for (size_t i = 128; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0);
    const TReliefHeader h = test::ReadHeaderBytes(Path(kFloatReliefWorkFile));
    EXPECT_EQ(h.Title.str(), "DEFREL");
    EXPECT_EQ(+h.OriginX, 1.0f);
    EXPECT_EQ(+h.OriginY, 2.0f);
    EXPECT_EQ(+h.MinHeight, 0.0f);
}

// A new relief that cannot be written whole (a full disk in its rows, a refused rename)
// leaves the working relief there was byte for byte, in either mode.
TEST_F(NewReliefTest, ANewReliefThatFailsLeavesTheOldWorkingReliefWhole) {
    const struct {
        const char* what;
        platform::FileOp op;
        int nth;
        // The second write is the first one after the header, so the fault strikes when a
        // temporary file has already been started. The refused rename comes later still, when the
        // rows are written.
        int error;
    } faults[] = {{"disk full in the rows", platform::FileOp::Write, 2, platform::kErrDiskFull},
                  {"rename refused", platform::FileOp::Move, 1, platform::kErrAccessDenied}};
    Plate(10, 5);
    // The size and the pattern both differ from the 30 x 40 relief being created, so even a
    // partial overwrite would change the comparison.
    const std::vector<uint8_t> previous(128 + 50 * 2, 0x33);
    for (const uint8_t floatMode : {uint8_t{0}, uint8_t{1}})
        for (const auto& f : faults) {
            FloatReliefMode = floatMode;
            const std::string working = floatMode ? GetFloatReliefPath() : Path(kReliefWorkFile);
            test::WriteFileBytes(working, previous);
            // Both codes are cleared in each round, so a failure in one case cannot satisfy the
            // check of the next.
            CalcErrorCode = 0;
            ReliefStatus = 0;
            platform::InjectFault(f.op, f.nth, f.error, floatMode ? kFloatReliefWorkFile : kReliefWorkFile, -1);
            CreateNewRelief(30, 40, 0, 1000, 0.5f, 0.5f, 0.001f, 0, 0, 0);
            // The faults end before the checks, which use files themselves.
            platform::ClearFaults();
            EXPECT_EQ(test::ReadFileBytes(working), previous) << f.what << " float " << +floatMode;
            EXPECT_FALSE(platform::FileExists(SaveTemporaryName(working))) << f.what << " float " << +floatMode;
            // Float mode reports through ReliefStatus and the 16-bit mode through CalcErrorCode.
            EXPECT_NE(floatMode ? ReliefStatus : CalcErrorCode, 0) << f.what << " float " << +floatMode;
        }
    FloatReliefMode = 0;
    CalcErrorCode = 0;
    // The same call without a fault succeeds, which shows that the injected faults alone caused
    // the failures above.
    CreateNewRelief(30, 40, 0, 1000, 0.5f, 0.5f, 0.001f, 0, 0, 0);
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)).size(), 128u + 30 * 40 * 2);
    EXPECT_FALSE(platform::FileExists(SaveTemporaryName(Path(kReliefWorkFile))));
}

// A flat relief is written in pieces of whole rows of about 1 MiB: 1,100 rows of 1,000
// cells are two whole pieces and a part, 10,001 rows of 3 cells one piece with the
// progress bar; a full disk in the second piece leaves the working relief there was.
TEST_F(NewReliefTest, AFlatReliefIsItsHeaderAndTheFillInEveryCellOverSeveralPieces) {
    const struct {
        uint16_t rows, columns;
        // A row of 1,000 cells takes 2,000 bytes, so about 524 rows make a piece and 1,100 rows
        // need three.
        int16_t fill;
    } cases[] = {{1100, 1000, -5}, {10001, 3, 7}, {2, 1, 1}};
    for (const auto& c : cases) {
        const TReliefHeader h = test::Relief16Header(c.rows, c.columns);
        CalcErrorCode = 0;
        WriteFlatRelief(h, c.fill);
        std::vector<uint8_t> expected(128);
        std::memcpy(expected.data(), &h, sizeof h);
        for (size_t k = 0; k < size_t{c.rows} * c.columns; ++k) {
            // Cells are stored low byte first: -5 is 0xFFFB and becomes FB FF.
            expected.push_back(static_cast<uint8_t>(c.fill & 0xFF));
            expected.push_back(static_cast<uint8_t>((c.fill >> 8) & 0xFF));
        }
        EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), expected) << c.rows << " x " << c.columns;
        EXPECT_EQ(CalcErrorCode, 0);
    }
    // Holds the 2 x 1 relief of the last case, whose size cannot be confused with the large one
    // attempted next.
    const std::vector<uint8_t> previous = test::ReadFileBytes(Path(kReliefWorkFile));
    // The header is the first write and the first piece the second, so the third is the second
    // piece.
    platform::InjectFault(platform::FileOp::Write, 3, platform::kErrDiskFull, kReliefWorkFile, -1);
    WriteFlatRelief(test::Relief16Header(1100, 1000), 0);
    platform::ClearFaults();
    EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), previous);
    EXPECT_FALSE(platform::FileExists(SaveTemporaryName(Path(kReliefWorkFile))));
    EXPECT_NE(CalcErrorCode, 0);
}

TEST_F(NewReliefTest, SelectingTheReliefObjectsLayer) {
    MaxLayer = 20;
    CurrentLayer = 2;
    ReliefObjectLayer = 15;
    ReliefObjectFileName = LayerFileName(15);
    test::WriteRecordFile(Path("Layer15.TMP"), test::SquareContour(0, 0, 5));
    // A deliberately wrong count: the layer's file holds five records, so a recount becomes
    // visible.
    LayerRecordCount[15] = 0;
    SelectCurrentLayer(15, false);  // already the layer: nothing, not even the count
    EXPECT_EQ(LayerRecordCount[15], 0);

    // Layer 4 is hidden beforehand to show that choosing it takes over its visibility and does not
    // switch it on.
    LayerVisible[4] = 0;
    SelectCurrentLayer(4, true);
    // Leaving layer 15 recounts its records from its file.
    EXPECT_EQ(LayerRecordCount[15], 5);
    EXPECT_EQ(ReliefObjectLayer, 4);
    EXPECT_EQ(ReliefObjectLayerVisible, 0);
    EXPECT_EQ(ReliefObjectFileName.str(), LayerFileName(4));
    // The layer for drawing is separate and stays as it was.
    EXPECT_EQ(CurrentLayer, 2);
    TScreenSettings s{};
    // The choice is also in the stored screen section, not only in the globals.
    ReadParamSection(kScreenSection, &s, sizeof s);
    EXPECT_EQ(+s.ReliefObjectLayer, 4);
}

TEST_F(NewReliefTest, CommandEntryRunsTheDialog) {
    Plate(450, 250);
    script::TypeChar(27);
    // True means that the command was recognised, even though the dialog was cancelled. The
    // cancelling shows only in CalcErrorCode.
    EXPECT_TRUE(RunReliefCommand(kNewReliefCommand));
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_FALSE(test::PosixFileExists(Path(kReliefWorkFile)));
}

}  // namespace
}  // namespace zevo
