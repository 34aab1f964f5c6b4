// Dot rows and symbols: thinning the points of the active objects into dots, the symbol
// templates, stamping symbols at the dots into the current layer, and the symbol command
// with its form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"
#include "toolpath/DotRowsAndSymbols.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ReadRecordFile;
using test::RecordBytes;
using test::WriteRecordFile;

// Keeps the expected lists short; Z is 0 unless a test needs to follow it.
TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// A dot is a start (op 11) followed by a point (op 10) at the same place. Stamping recognises this
// pair and thinning writes it.
std::vector<TVectorRecord> Dot(float x, float y) { return {R(11, x, y), R(10, x, y)}; }

// Each test writes records to the active objects' file and the current layer's file, runs one
// operation and compares the files byte by byte.
class DotRowsAndSymbolsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        script::MoveMouse(700, 600);
    }
    std::string Active() const { return Path("VekAR1.TMP"); }
    // Built from CurrentLayer at each call, so it names the layer that is current at that moment.
    std::string Layer() const { return Path("Layer" + std::to_string(CurrentLayer) + ".TMP"); }
    // Fields other than the three symbol values stay zero.
    static TGeneralSettings Symbol(uint8_t kind, float w, float h) {
        TGeneralSettings s{};
        s.SymbolKind = kind;
        s.SymbolWidth = w;
        s.SymbolHeight = h;
        return s;
    }
};

TEST_F(DotRowsAndSymbolsTest, ATriangleAndARectangleStandAroundTheirDots) {
    WriteRecordFile(Active(), test::Joined({Dot(5, 5), Dot(10, 10)}));
    // A record already in the layer, which must stay in front: symbols are appended, not written
    // over the layer.
    WriteRecordFile(Layer(), {R(9, 1, 1)});
    // Width 4 and height 2 reach 2 to each side and 1 up and down. Around (5, 5) the base runs
    // from (3, 4) to (7, 4), the tip is at (5, 6), and the start is repeated to close the outline.
    StampSymbolsAtDots(Symbol(1, 4, 2));
    EXPECT_EQ(RecordBytes(ReadRecordFile(Layer())),
              RecordBytes({R(9, 1, 1), R(11, 3, 4), R(10, 7, 4), R(10, 5, 6), R(10, 3, 4), R(11, 8, 9), R(10, 12, 9),
                           R(10, 10, 11), R(10, 8, 9)}));

    WriteRecordFile(Layer(), {});
    WriteRecordFile(Active(), Dot(10, 10));
    // Width 2 and height 1 around (10, 10) give X 9 to 11 and Y 9.5 to 10.5. These halves are
    // exact as floats, so the bytes can be compared.
    StampSymbolsAtDots(Symbol(2, 2, 1));
    EXPECT_EQ(RecordBytes(ReadRecordFile(Layer())),
              RecordBytes({R(11, 9, 9.5f), R(10, 11, 9.5f), R(10, 11, 10.5f), R(10, 9, 10.5f), R(10, 9, 9.5f)}));
}

TEST_F(DotRowsAndSymbolsTest, OnlyTrueDotsAreReplacedAndLooseStartsAreDropped) {
    WriteRecordFile(Active(), {R(11, 0, 0), R(10, 1, 0),   // a start and a point elsewhere: no dot
                               R(11, 9, 9),                // followed by another start: dropped
                               R(11, 20, 20), R(10, 20, 20),  // a dot
                               R(10, 30, 30, 2),           // a point after the dot, as it is
                               R(11, 40, 40)});            // a start at the end: dropped
    WriteRecordFile(Layer(), {});
    // The 2 by 2 rectangle takes the place of the dot at (20, 20) alone, with corners from 19 to
    // 21. Other records keep their order, and the loose point keeps its Z of 2.
    StampSymbolsAtDots(Symbol(2, 2, 2));
    EXPECT_EQ(RecordBytes(ReadRecordFile(Layer())),
              RecordBytes({R(11, 0, 0), R(10, 1, 0), R(11, 19, 19), R(10, 21, 19), R(10, 21, 21), R(10, 19, 21),
                           R(10, 19, 19), R(10, 30, 30, 2)}));
}

TEST_F(DotRowsAndSymbolsTest, TheEllipseIsAClosedTurnAroundTheDotAndUnknownKindsStampNothing) {
    const auto e = BuildSymbolTemplate(kSymbolEllipse, 6, 2);
    ASSERT_GT(e.size(), 8u);
    // The template must fit the room set aside for it.
    ASSERT_LE(e.size(), static_cast<size_t>(kSymbolTemplateRoom));
    EXPECT_EQ(e[0].Op, op::ContourStart);
    EXPECT_EQ(+e[0].X, 3);
    EXPECT_EQ(+e[0].Y, 0);
    // The last point comes from the turn itself, so it meets the first within a tolerance and not
    // exactly.
    EXPECT_NEAR(e.back().X, 3, 1e-4);
    EXPECT_NEAR(e.back().Y, 0, 1e-4);
    for (const TVectorRecord& r : e) {
        const float x = r.X, y = r.Y;
        // Width 6 and height 2 give half axes 3 and 1, so every point must satisfy x²/9 + y² = 1.
        EXPECT_NEAR(x * x / 9 + y * y, 1.0, 1e-4);
        EXPECT_EQ(+r.Z, 0);
    }
    EXPECT_TRUE(BuildSymbolTemplate(4, 6, 2).empty());
    WriteRecordFile(Active(), Dot(1, 1));
    WriteRecordFile(Layer(), {R(9, 1, 1)});
    StampSymbolsAtDots(Symbol(0, 2, 2));
    // Kind 0 adds nothing, not even the dot itself, and leaves the layer's one record in place.
    EXPECT_EQ(ReadRecordFile(Layer()).size(), 1u);
}

TEST_F(DotRowsAndSymbolsTest, ThinningKeepsTheFirstOfPointsCloserThanTheDistance) {
    std::vector<TVectorRecord> row;
    // Only the first record is a start; the others are points with Z 3.
    for (int i = 0; i <= 10; ++i) row.push_back(R(i == 0 ? 11 : 10, static_cast<float>(i), 0, 3));
    row.push_back(R(11, 0.5f, 5));
    row.push_back(R(10, 0.5f, 5));  // far enough in Y
    WriteRecordFile(Active(), row);
    // Starts are passed over, so the first point seen is X 1. X 2 is only 1 away and goes, X 3 is
    // 2 away and stays, and so on to 9; X 10 goes. The dots written have Z 0, not the 3 of the
    // points.
    ThinDots(1.5f);
    EXPECT_EQ(RecordBytes(ReadRecordFile(Active())),
              RecordBytes(test::Joined({Dot(1, 0), Dot(3, 0), Dot(5, 0), Dot(7, 0), Dot(9, 0), Dot(0.5f, 5)})));
}

TEST_F(DotRowsAndSymbolsTest, MoreThan4999PointsAskWhetherToKeepTheFirst4999) {
    std::vector<TVectorRecord> many;
    // The dots are 1 apart and the distance below is 0.5, so thinning removes none and only the
    // limit can shorten the file.
    for (int i = 0; i < 6000; ++i) {
        many.push_back(R(11, static_cast<float>(i), 0));
        many.push_back(R(10, static_cast<float>(i), 0));
    }
    WriteRecordFile(Active(), many);
    // The answer has to be waiting before the call that shows the box. No leaves the file as it
    // was.
    script::PushBoxAnswer(platform::IDNO);
    ThinDots(0.5f);
    EXPECT_EQ(RecordBytes(ReadRecordFile(Active())), RecordBytes(many));

    script::PushBoxAnswer(platform::IDYES);
    ThinDots(0.5f);
    const auto kept = ReadRecordFile(Active());
    // Two records per dot: 4999 dots give 9998 records, and the last dot is at X 4998 because X
    // starts at 0.
    ASSERT_EQ(kept.size(), 2u * kMaxDotRowPoints);
    EXPECT_EQ(+kept.back().X, static_cast<float>(kMaxDotRowPoints - 1));
    // One question for each of the two calls.
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_NE(script::BoxesShown()[0].text.find("4999"), std::string::npos);
}

TEST_F(DotRowsAndSymbolsTest, TheSymbolCommandAsksStoresAndMovesTheObjectsIntoTheLayer) {
    WriteRecordFile(Active(), Dot(10, 10));
    WriteRecordFile(Layer(), {});
    // The command looks at this flag, not at the file, to tell whether there are active objects;
    // with 0 it would stop at the message.
    ActiveBufferInUse = 1;
    // The form takes kind 2, width 2 and height 1, each ended by Enter, which gives the same
    // rectangle as in the stamping test above.
    test::QueueStages({test::Type('2'), test::Type('\r'), test::Type('2'), test::Type('\r'), test::Type('1'),
                       test::Type('\r')});
    SymbolsAtDotsOfActive();
    test::FinishStages();
    EXPECT_EQ(RecordBytes(ReadRecordFile(Layer())),
              RecordBytes({R(11, 9, 9.5f), R(10, 11, 9.5f), R(10, 11, 10.5f), R(10, 9, 10.5f), R(10, 9, 9.5f)}));
    // The objects are moved, not copied: the flag is cleared and the active file emptied once the
    // layer has them.
    EXPECT_EQ(ActiveBufferInUse, 0);
    EXPECT_TRUE(ReadRecordFile(Active()).empty());
    // Read back from the store to show that the typed values were kept there and not just used for
    // this stamping.
    TGeneralSettings s{};
    ReadParamSection(kGeneralSection, &s, sizeof s);
    EXPECT_EQ(s.SymbolKind, 2);
    EXPECT_EQ(+s.SymbolWidth, 2.0f);
    EXPECT_EQ(+s.SymbolHeight, 1.0f);
}

TEST_F(DotRowsAndSymbolsTest, WithoutActiveObjectsTheSymbolCommandShowsMessage82) {
    // The file does hold a dot, so only the cleared flag can make the command refuse; both files
    // must then stay as they were.
    WriteRecordFile(Active(), Dot(10, 10));
    WriteRecordFile(Layer(), {});
    ActiveBufferInUse = 0;
    script::PushBoxAnswer(platform::IDOK);
    SymbolsAtDotsOfActive();
    EXPECT_TRUE(ReadRecordFile(Layer()).empty());
    EXPECT_EQ(RecordBytes(ReadRecordFile(Active())), RecordBytes(Dot(10, 10)));
}

}  // namespace
}  // namespace zevo
