/*
 * Checks picking contours by a point or a window out of files of vector records and moving or
 * copying them to another file, along with the searches for the nearest point and the record
 * conversions. A typical test writes the layer and output files, makes one pick and compares both
 * files afterwards, so that the taken records and the rest together account for the source. The
 * fixture sets the view scale, because the pick distance of 20 pixels is turned into world units
 * with it. Some tests inject a failing write or rename and expect source and output to be as they
 * were before.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/Colours.h"
#include "core/LayerVisibility.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "ui/ContourPick.h"
#include "ui/Palettes.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

TVectorRecord R(uint8_t op, float x, float y, float z = 0.0f) { return TVectorRecord{op, x, y, z}; }

// Compares the raw bytes, so ops and coordinates must match bit for bit and 0 differs from -0. The
// test for empty lists keeps a possibly null data pointer away from memcmp.
bool SameRecords(const Records& a, const Records& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(TVectorRecord)) == 0);
}

Records Concat(std::initializer_list<Records> parts) {
    Records all;
    for (const Records& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// An open contour from (x0, y) rightwards: op 11 and n points 1 mm apart.
Records Contour(float x0, float y, int n) {
    Records c{R(11, x0, y)};
    for (int i = 1; i <= n; ++i) c.push_back(R(10, x0 + static_cast<float>(i), y));
    return c;
}

class ContourPickTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        ViewScaleX = ViewScaleY = 2.0f;  // 20 pixels = 10 mm
        Write("VekAR1.TMP", {});
    }
    void TearDown() override {
        // Comes first, so that a fault left armed by a test does not strike the base class while
        // it cleans up.
        platform::ClearFaults();
        test::ProgramFolderTest::TearDown();
    }

    void Write(const std::string& name, const Records& records) {
        std::vector<uint8_t> bytes(records.size() * sizeof(TVectorRecord));
        if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
        test::WriteFileBytes(Path(name), bytes);
    }
    Records Read(const std::string& name) {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(name));
        Records records(bytes.size() / sizeof(TVectorRecord));
        if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(TVectorRecord));
        return records;
    }
    static std::string W(const std::string& name) { return WorkFolder + name; }
    static TVectorRecord2D P(float x, float y) { return TVectorRecord2D{0, x, y}; }

    // Writes the layer anew but leaves VekAR1.TMP alone, so a caller in a loop has to reset that
    // file itself. Found starts at 9, which is neither of the real results 0 and 1, so a call that
    // does not set it is noticed.
    uint8_t TakeAt(const Records& layer, float x, float y, uint8_t flags) {
        Write("Layer0.TMP", layer);
        uint8_t found = 9;
        TakeContourAt(W("Layer0.TMP"), P(x, y), flags, found);
        return found;
    }
    // An ASSERT macro returns from the function it stands in, which is why this one is void; a
    // failure here does not end the calling test. The stored text is in the DOS character set and
    // the box shows ANSI, so it is converted before the comparison.
    static void ExpectErrorBox8() {
        ASSERT_EQ(script::BoxesShown().size(), 1u);
        EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(8, -39)));
    }
};

// ---- Distances -----------------------------------------------------------------------------

TEST(PickSegmentDistance, NearerEndBeyondTheSegmentElseDistanceFromTheLine) {
    // A pick beyond an end is measured to that end, so (13, 4) lies sqrt(9 + 16) = 5 from (10, 0).
    // A pick beside the segment is measured to the line, so (0, 10) lies 10 / sqrt(2) = 7.07 from
    // the diagonal. A segment of zero length has no direction and falls back to the distance
    // between points, sqrt(4 + 9) = 3.61.
    struct Case {
        const char* what;
        float cx, cy, ax, ay, bx, by, expected;
    } cases[] = {
        {"above the middle", 5, 3, 0, 0, 10, 0, 3},
        {"below the middle, reversed segment", 5, -4, 10, 0, 0, 0, 4},
        {"on the segment", 2, 0, 0, 0, 10, 0, 0},
        {"beyond B: distance from B", 13, 4, 0, 0, 10, 0, 5},
        {"beyond A: distance from A", -3, -4, 0, 0, 10, 0, 5},
        // dA = 10.05 > |AB| = 10 although C lies over the segment: the end point counts.
        {"over the end but farther than |AB| from A", 10, 1, 0, 0, 10, 0, 1},
        {"slanted segment", 0, 10, 0, 0, 10, 10, 7.0710678f},
        {"zero-length segment", 3, 4, 1, 1, 1, 1, 3.6055513f},
        {"pick on a zero-length segment", 1, 1, 1, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(PickSegmentDistance(c.cx, c.cy, c.ax, c.ay, c.bx, c.by), c.expected, 1e-4);
    }
}

// ---- TakeContourAt -------------------------------------------------------------------------

TEST_F(ContourPickTest, ClickOnAnEndThatIsTheNextStartTakesTheFirstContour) {
    const Records first{R(11, 0, 0), R(10, 10, 0)};
    const Records second{R(11, 10, 0), R(10, 20, 0)};
    // Both contours touch the pick with distance 0. By segment the one that comes first in the
    // file is taken; by point the end at (10, 0) is preferred to the start there, as the swapped
    // order further down shows.
    for (uint8_t flags : {uint8_t(0), kTakeBySegment}) {
        SCOPED_TRACE(int(flags));
        Write("VekAR1.TMP", {});
        EXPECT_EQ(TakeAt(Concat({first, second}), 10, 0, flags | kTakeRemove), 1);
        EXPECT_TRUE(SameRecords(Read("VekAR1.TMP"), first));
        EXPECT_TRUE(SameRecords(Read("Layer0.TMP"), second));
    }
    // By point the end wins also when the contour that starts there comes first.
    Write("VekAR1.TMP", {});
    EXPECT_EQ(TakeAt(Concat({second, first}), 10, 0, kTakeRemove), 1);
    EXPECT_TRUE(SameRecords(Read("VekAR1.TMP"), first));
    EXPECT_TRUE(SameRecords(Read("Layer0.TMP"), second));
}

TEST_F(ContourPickTest, PickFindsOnlyWithinTwentyPixels) {
    // One segment from (0, 0) to (100, 0); 20 pixels are 10 mm at 2 pixels per mm.
    const Records layer{R(11, 0, 0), R(10, 100, 0)};
    struct Case {
        float scale, x, y;
        uint8_t flags, found;
    } cases[] = {
        {2, 50, 9.9f, kTakeBySegment, 1},  {2, 50, 10.1f, kTakeBySegment, 0},
        {4, 50, 4.9f, kTakeBySegment, 1},  {4, 50, 5.1f, kTakeBySegment, 0},
        {2, 100, 9.9f, 0, 1},              {2, 100, 10.1f, 0, 0},
        {2, 50, 1.0f, 0, 0},  // by point the middle of a long segment is far from both ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.x << "," << c.y << " flags " << int(c.flags));
        // The x scale alone changes, while the pick lies off in y: the limit follows ViewScaleX.
        // At scale 4 it is 20 / 4 = 5 mm, so 4.9 is found and 5.1 is not.
        ViewScaleX = c.scale;
        Write("VekAR1.TMP", {R(11, 7, 7)});
        EXPECT_EQ(TakeAt(layer, c.x, c.y, c.flags | kTakeRemove), c.found);
        EXPECT_EQ(Read("VekAR1.TMP").size(), c.found ? 3u : 1u);
        EXPECT_EQ(Read("Layer0.TMP").size(), c.found ? 0u : 2u);
    }
}

TEST_F(ContourPickTest, ContourEndsAtAnArc) {
    const Records head{R(11, 0, 0), R(10, 10, 0)};
    // Op 13 opens a group of its own, so the contour before it ends there and the arc record stays
    // in the layer with its points.
    const Records arcGroup{R(13, 10, 5, 5), R(10, 20, 0), R(10, 30, 0)};
    for (uint8_t flags : {uint8_t(0), kTakeBySegment}) {
        SCOPED_TRACE(int(flags));
        Write("VekAR1.TMP", {});
        EXPECT_EQ(TakeAt(Concat({head, arcGroup}), 5, 0.5f, flags | kTakeRemove), 1);
        EXPECT_TRUE(SameRecords(Read("VekAR1.TMP"), head));
        EXPECT_TRUE(SameRecords(Read("Layer0.TMP"), arcGroup));
    }
}

TEST_F(ContourPickTest, PointsBeforeTheFirstContourStartBelongToStartZero) {
    // No start record precedes these points, so they count as a contour that begins at record 0
    // and ends before the first op 11. By segment its first line runs from the origin to (5, 5),
    // which passes 0.14 from the pick at (2, 2.2).
    const Records loose{R(10, 5, 5), R(10, 6, 5)};
    const Records contour{R(11, 50, 50), R(10, 60, 50)};
    struct Case {
        const char* what;
        float x, y;
        uint8_t flags;
    } cases[] = {
        {"by point", 6, 5.5f, 0},
        // Only the segment from (0, 0) to the first record lies near this pick.
        {"by segment, first segment from the origin", 2, 2.2f, kTakeBySegment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("VekAR1.TMP", {});
        EXPECT_EQ(TakeAt(Concat({loose, contour}), c.x, c.y, c.flags | kTakeRemove), 1);
        EXPECT_TRUE(SameRecords(Read("VekAR1.TMP"), loose));
        EXPECT_TRUE(SameRecords(Read("Layer0.TMP"), contour));
    }
}

TEST_F(ContourPickTest, RemovalLeavesExactlyTheRestAndTakingAppends) {
    const Records a = Contour(0, 0, 3);
    // Ops 17, 18 and 255 behind the points belong to the contour and move along with it.
    const Records b = Concat({Contour(0, 50, 2), {R(17, 3, 50), R(18, 4, 51), R(255, 0, 0)}});
    // The op-128 record ends the contour before it and must stay in the layer, although the next
    // op 11 comes later.
    const Records c = Concat({{R(128, 3, 0)}, Contour(0, 100, 2)});
    const Records before{R(11, -1, -1), R(10, -2, -2)};
    Write("VekAR1.TMP", before);
    EXPECT_EQ(TakeAt(Concat({a, b, c}), 1.2f, 50.3f, kTakeRemove), 1);
    EXPECT_TRUE(SameRecords(Read("Layer0.TMP"), Concat({a, c})));
    EXPECT_TRUE(SameRecords(Read("VekAR1.TMP"), Concat({before, b})));
    // The rest is written to this second file, which then takes the place of the layer; nothing of
    // it may remain.
    EXPECT_FALSE(test::PosixFileExists(Path("Layer0.TMP~")));
    // Without kTakeRemove the file keeps everything.
    EXPECT_EQ(TakeAt(Concat({a, b, c}), 0.1f, 0.1f, 0), 1);
    EXPECT_TRUE(SameRecords(Read("Layer0.TMP"), Concat({a, b, c})));
    EXPECT_TRUE(SameRecords(Read("VekAR1.TMP"), Concat({before, b, a})));
}

TEST_F(ContourPickTest, ContourLongerThanOneBlockIsTakenWhole) {
    const Records lead = Contour(0, -20, 4);
    const Records longOne = Contour(0, 0, 7000);  // 7001 records across two blocks
    const Records tail = Contour(0, 30, 2);
    for (uint8_t flags : {uint8_t(0), kTakeBySegment}) {
        SCOPED_TRACE(int(flags));
        Write("VekAR1.TMP", {});
        // The pick is near x 6500, far from the start at 0, so the start must be found far back in
        // the file and the end further on, across a block border. The leading contour shifts the
        // long one, so its records do not begin at the start of the file.
        EXPECT_EQ(TakeAt(Concat({lead, longOne, tail}), 6500.2f, 0.3f, flags | kTakeRemove), 1);
        EXPECT_TRUE(SameRecords(Read("VekAR1.TMP"), longOne));
        EXPECT_TRUE(SameRecords(Read("Layer0.TMP"), Concat({lead, tail})));
    }
}

TEST_F(ContourPickTest, MissingFileTakesNothingQuietly) {
    uint8_t found = 9;
    TakeContourAt(W("Layer7.TMP"), P(0, 0), 0, found);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(ContourPickTest, TakenContourIsDrawnOnlyWhenTakenAndAskedFor) {
    platform::Dc* dc = test::OpenMemoryDrawing(400, 300, static_cast<uint16_t>(NumPaletteColours + 1));
    ASSERT_NE(dc, nullptr);
    GraphicArea = TScreenRect{1, 40, 20, 360, 260};
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 60.0f};
    SetViewWindow(PlateRect);
    PlateColour = 5;
    auto colourAt = [dc](float x, float y) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        const uint32_t value = platform::GetPixelValue(dc, sx, sy);
        // Goes from colour value back to palette number; of entries with equal colours the lowest
        // number wins. The background must match no entry, so that an untouched pixel gives -1.
        for (int n = 0; n < 256; ++n) {
            const TPaletteEntry& e = LogPalette->entries[n];
            if (platform::MakeColour(e.red, e.green, e.blue) == value) return n;
        }
        return -1;
    };
    struct Case {
        const char* what;
        uint8_t flags;
        bool fail;
        int colour;  // -1: nothing drawn
    } cases[] = {
        {"colour 12", kTakeDraw, false, 12},
        {"plate colour", kTakeDrawPlate, false, 5},
        {"no drawing asked for", 0, false, -1},
        {"failed take", kTakeDraw, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script::Reset();
        BeginCommandMessages();  // each case is a command of its own
        platform::ClearDc(dc, 0x404040);
        Write("VekAR1.TMP", {});
        if (c.fail) {
            script::PushBoxAnswer(1);
            platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "VekAR1");
        }
        EXPECT_EQ(TakeAt({R(11, 10, 30), R(10, 90, 30)}, 50, 31, c.flags | kTakeBySegment), c.fail ? 0 : 1);
        platform::ClearFaults();
        EXPECT_EQ(colourAt(50, 30), c.colour);
    }
    test::CloseMemoryDrawing(dc);
}

// ---- Failed writes -------------------------------------------------------------------------

// Every removing pick under a short write: the source stays byte-identical, the output is
// as before, message 8 is shown and nothing counts as found.
TEST_F(ContourPickTest, ShortWriteLeavesSourceAndOutputsAsTheyWere) {
    // The middle contour of 6001 records needs more than one block, so that the append can fail on
    // its second write when the first has already reached the file.
    const Records source = Concat({Contour(0, 0, 3), Contour(0, 50, 6000), Contour(0, 100, 2)});
    const Records previous{R(11, -1, -1), R(10, -2, -2)};
    struct Case {
        const char* what;
        const char* faultFile;
        int nth;
        const char* output;  // the file that must be as before
        // The cases call different functions, so the pick is stored as a callable that gives back
        // the result value. The lambdas need no capture, because W and P are static.
        std::function<uint8_t()> pick;
    } cases[] = {
        {"click: new source", "Layer0.TMP~", 1, "VekAR1.TMP",
         [] {
             uint8_t found = 9;
             TakeContourAt(W("Layer0.TMP"), P(1, 50.2f), kTakeRemove, found);
             return found;
         }},
        {"click: second block of the append", "VekAR1", 2, "VekAR1.TMP",
         [] {
             uint8_t found = 9;
             TakeContourAt(W("Layer0.TMP"), P(1, 50.2f), kTakeRemove | kTakeBySegment, found);
             return found;
         }},
        {"window: rest file", "VekAR2", 1, "VekAR1.TMP",
         [] {
             uint8_t found = 9;
             // The window spans y 40 to 60 and so meets the middle contour alone; the other two
             // form the rest that goes to VekAR2.
             TakeContoursInWindow(W("Layer0.TMP"), TWorldRect{0, -1, 40, 0, 10, 60}, kWindowTouching, found);
             return found;
         }},
        {"to file: new source", "Layer0.TMP~", 2, "TARGET.TMP",
         [] {
             uint8_t kind = 9;
             TakeContourToFile(W("Layer0.TMP"), W("TARGET.TMP"), P(0, 50), kTakeRemove, kind, 1e8f);
             return kind;
         }},
        {"path: target", "TARGET", 1, "TARGET.TMP",
         [] {
             uint8_t found = 9;
             TPathInfoRecord info{};
             TakeContourAtWithInfo(W("Layer0.TMP"), W("TARGET.TMP"), P(1, 0.2f), kTakeRemove, found, info);
             return found;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script::Reset();
        BeginCommandMessages();  // each case is a command of its own
        script::PushBoxAnswer(1);
        Write("Layer0.TMP", source);
        Write("VekAR1.TMP", previous);
        Write("TARGET.TMP", {});
        const std::vector<uint8_t> sourceBytes = test::ReadFileBytes(Path("Layer0.TMP"));
        const std::vector<uint8_t> outputBytes = test::ReadFileBytes(Path(c.output));
        platform::InjectFault(platform::FileOp::Write, c.nth, platform::kErrDiskFull, c.faultFile);
        EXPECT_EQ(c.pick(), 0);
        platform::ClearFaults();
        EXPECT_EQ(test::ReadFileBytes(Path("Layer0.TMP")), sourceBytes);
        // In the append case the first block is already in the file when the second fails, so the
        // output has to be cut back to its earlier length.
        EXPECT_EQ(test::ReadFileBytes(Path(c.output)), outputBytes);
        EXPECT_FALSE(test::PosixFileExists(Path("Layer0.TMP~")));
        ExpectErrorBox8();
    }
}

TEST_F(ContourPickTest, FailedRenameGivesBackTheTakenContour) {
    const Records source = Concat({Contour(0, 0, 3), Contour(0, 50, 3)});
    Write("Layer0.TMP", source);
    // The contour has already been appended when the exchange of the layer file fails, so the
    // append must be undone; otherwise the contour would stand in both files. No file name is
    // given, so the fault is not tied to one.
    platform::InjectFault(platform::FileOp::Move, 1, platform::kErrAccessDenied);
    uint8_t found = 9;
    TakeContourAt(W("Layer0.TMP"), P(1, 50), kTakeRemove, found);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(Read("VekAR1.TMP").empty());
    EXPECT_TRUE(SameRecords(Read("Layer0.TMP"), source));
    EXPECT_FALSE(test::PosixFileExists(Path("Layer0.TMP~")));
    EXPECT_EQ(CalcErrorCode, kErrRename);
}

// ---- TakeContoursInWindow -----------------------------------------------------------------

TEST_F(ContourPickTest, WindowTakesWhollyInsideOrTouchingGroups) {
    const Records inside{R(11, 1, 1), R(10, 2, 1), R(10, 2, 2)};
    const Records startOutside{R(11, -5, 5), R(10, 3, 5), R(10, 4, 5)};
    const Records oneInside{R(11, 20, 20), R(10, 5, 5), R(10, 30, 30)};
    const Records outside{R(11, 20, 20), R(10, 30, 30)};
    const Records arcHead{R(11, 20, 1), R(10, 12, 1)};  // outside; its arc group is inside
    // Op 13 begins a new group here as well, so it is judged apart from the head in front of it
    // and taken without it.
    const Records arcGroup{R(13, 8, 1, 1), R(10, 9, 2)};
    const Records layer = Concat({inside, startOutside, oneInside, outside, arcHead, arcGroup});
    const TWorldRect window{0, 0, 0, 0, 10, 10};
    struct Case {
        const char* what;
        uint8_t flags;
        Records taken, rest;
    } cases[] = {
        {"wholly inside", 0, Concat({inside, arcGroup}), Concat({startOutside, oneInside, outside, arcHead})},
        {"touching", kWindowTouching, Concat({inside, startOutside, oneInside, arcGroup}), Concat({outside, arcHead})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("Layer0.TMP", layer);
        Write("VekAR1.TMP", {R(11, 7, 7)});
        uint8_t found = 9;
        TakeContoursInWindow(W("Layer0.TMP"), window, c.flags, found);
        EXPECT_EQ(found, 1);
        EXPECT_TRUE(SameRecords(Read("VekAR1.TMP"), Concat({{R(11, 7, 7)}, c.taken})));
        EXPECT_TRUE(SameRecords(Read("Layer0.TMP"), c.rest));
        // VekAR2.TMP holds the rest during the take and must be empty again afterwards.
        EXPECT_TRUE(Read("VekAR2.TMP").empty());
    }
}

TEST_F(ContourPickTest, WindowBoundsCountAsInsideAndKeepFileCopies) {
    // Both points lie exactly on corners of the window, and the limits count as inside. In the
    // next contour x exceeds the limit by 0.01, which keeps the whole contour back.
    const Records onEdge{R(11, 0, 0), R(10, 10, 10)};
    const Records justOut{R(11, 0, 0), R(10, 10.01f, 5)};
    Write("Layer0.TMP", Concat({onEdge, justOut}));
    uint8_t found = 9;
    TakeContoursInWindow(W("Layer0.TMP"), TWorldRect{0, 0, 0, 0, 10, 10}, kWindowKeepFile, found);
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(SameRecords(Read("VekAR1.TMP"), onEdge));
    EXPECT_TRUE(SameRecords(Read("Layer0.TMP"), Concat({onEdge, justOut})));
}

TEST_F(ContourPickTest, WindowDecidesALongGroupAsAWhole) {
    // 6001 records inside, then one point outside (wholly-inside mode must leave it all),
    // and a long group outside whose very last point lies inside (touching takes it all).
    Records leaveIt = Contour(0, 1, 6000);
    // A decision made on the 6001 records before this one would be wrong, so the group has to be
    // read to its end first.
    leaveIt.push_back(R(10, 50, 20));
    Records touchIt = Contour(100, 100, 6000);
    touchIt.push_back(R(10, 1, 2));
    struct Case {
        const char* what;
        uint8_t flags;
        Records taken, rest;
    } cases[] = {
        {"wholly inside", 0, {}, Concat({leaveIt, touchIt})},
        {"touching", kWindowTouching, Concat({leaveIt, touchIt}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("Layer0.TMP", Concat({leaveIt, touchIt}));
        Write("VekAR1.TMP", {});
        uint8_t found = 9;
        TakeContoursInWindow(W("Layer0.TMP"), TWorldRect{0, -1, 0, 0, 6001, 10}, c.flags, found);
        EXPECT_EQ(found, c.taken.empty() ? 0 : 1);
        EXPECT_TRUE(SameRecords(Read("VekAR1.TMP"), c.taken));
        EXPECT_TRUE(SameRecords(Read("Layer0.TMP"), c.rest));
    }
}

// ---- TakeContourToFile ---------------------------------------------------------------------

TEST_F(ContourPickTest, ContourToFileByNearestStartOrEnd) {
    const Records a{R(11, 0, 0), R(10, 10, 0), R(12, 10, 10, 3)};
    const Records b{R(11, 100, 0), R(10, 110, 0), R(255, 0, 0)};
    const Records closed{R(11, 200, 0), R(10, 210, 0), R(10, 200, 0)};
    const Records layer = Concat({a, b, closed});
    struct Case {
        const char* what;
        float x, y, limit;
        // Op of the nearest record found: 11 for a start, 10 or 12 for an end, 0 for nothing. When
        // start and end of a contour coincide, the start wins here.
        uint8_t kind;
        Records taken;
    } cases[] = {
        {"start", 1, 1, 1e8f, 11, a},
        {"end of a 3D point", 9, 9, 1e8f, 12, a},
        {"end, the op-255 record is no point", 109, 1, 1e8f, 10, b},
        {"start and end coincide: the start", 200, 0.5f, 1e8f, 11, closed},
        {"nothing below the limit", 50, 50, 10, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("Layer0.TMP", layer);
        // Stands for an older target. A take replaces it, unlike the appending takes above, and a
        // pick that finds nothing must leave it as it is.
        test::WriteFileText(Path("TARGET.TMP"), "stale");
        uint8_t kind = 99;
        TakeContourToFile(W("Layer0.TMP"), W("TARGET.TMP"), P(c.x, c.y), kTakeRemove, kind, c.limit);
        EXPECT_EQ(kind, c.kind);
        // The pick at (50, 50) is about 57 from (10, 10), the nearest contour end, which is beyond
        // the limit of 10. Source and target must both stay as they were.
        if (c.kind == 0) {
            EXPECT_EQ(test::ReadFileText(Path("TARGET.TMP")), "stale");
            EXPECT_TRUE(SameRecords(Read("Layer0.TMP"), layer));
            continue;
        }
        EXPECT_TRUE(SameRecords(Read("TARGET.TMP"), c.taken));
        EXPECT_EQ(Read("Layer0.TMP").size(), layer.size() - c.taken.size());
    }
    // Without kTakeRemove the source keeps the contour.
    Write("Layer0.TMP", layer);
    uint8_t kind = 0;
    TakeContourToFile(W("Layer0.TMP"), W("TARGET.TMP"), P(100, 0), 0, kind, 1e8f);
    EXPECT_EQ(kind, 11);
    EXPECT_TRUE(SameRecords(Read("TARGET.TMP"), b));
    EXPECT_TRUE(SameRecords(Read("Layer0.TMP"), layer));
}

// ---- TakeContourAtWithInfo -----------------------------------------------------------------

Records PathHeader(float tag) {
    // Builds the twelve records in front of a path: op 1 first, op 5 last, ten others between. The
    // tag goes into Z of the first record and X of the rest, so that the headers of two paths can
    // be told apart.
    Records h{R(1, -1, -1, tag)};
    for (int i = 1; i < 12; ++i) h.push_back(R(static_cast<uint8_t>(i == 11 ? 5 : 150 + i % 8), tag, float(i), 0));
    return h;
}

TEST_F(ContourPickTest, PathPickTakesHeaderRunAndEndRecord) {
    const Records drawing = Contour(0, -30, 3);
    const Records header = PathHeader(7);
    // Op 11 inside the path does not end it, unlike in a plain contour take; the run goes on to
    // the op-9 record, so both lines move together.
    const Records run{R(11, 0, 0, -1), R(10, 10, 0, -1), R(11, 0, 5, -1), R(10, 10, 5, -1), R(17, 0, 0), R(255, 0, 0)};
    // Taken out of the layer with the path but not written to the target.
    const Records end{R(9, 0, 0)};
    const Records next = Concat({PathHeader(8), {R(11, 0, 40), R(10, 10, 40), R(9, 0, 0)}});
    const Records layer = Concat({drawing, header, run, end, next});
    Write("Layer0.TMP", layer);
    uint8_t found = 9;
    TPathInfoRecord info;
    // A fill of nonzero bytes, so that slot 12 being zero below shows that the call cleared what
    // it does not fill.
    std::memset(&info, 0xAB, sizeof info);
    // Near the second segment of the run, whose start is an op-11 record.
    TakeContourAtWithInfo(W("Layer0.TMP"), W("TARGET.TMP"), P(5, 5.5f), kTakeRemove, found, info);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(std::memcmp(info.Slots, header.data(), 12 * sizeof(TVectorRecord)), 0);
    const TVectorRecord zero{};
    EXPECT_EQ(std::memcmp(&info.Slots[12], &zero, sizeof zero), 0);
    EXPECT_TRUE(SameRecords(Read("TARGET.TMP"), run));
    EXPECT_TRUE(SameRecords(Read("Layer0.TMP"), Concat({drawing, next})));
}

TEST_F(ContourPickTest, PathPickWithoutHeaderStartsAtRecordZero) {
    // No op-1 record comes before the pick, so the path counts from record 0. Its first twelve
    // records go into the info slots whatever their ops, which leaves records 12 and 13 as the run
    // up to op 9 at record 14.
    const Records layer{R(11, 0, 0), R(10, 1, 0), R(10, 2, 0), R(10, 3, 0), R(10, 4, 0), R(10, 5, 0), R(10, 6, 0),
                        R(10, 7, 0), R(10, 8, 0), R(10, 9, 0), R(10, 10, 0), R(10, 11, 0), R(11, 0, 10),
                        R(10, 10, 10), R(9, 0, 0), R(11, 50, 50)};
    Write("Layer0.TMP", layer);
    uint8_t found = 0;
    TPathInfoRecord info{};
    TakeContourAtWithInfo(W("Layer0.TMP"), W("TARGET.TMP"), P(5, 9), 0, found, info);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(std::memcmp(info.Slots, layer.data(), 12 * sizeof(TVectorRecord)), 0);
    EXPECT_TRUE(SameRecords(Read("TARGET.TMP"), Records(layer.begin() + 12, layer.begin() + 14)));
    EXPECT_TRUE(SameRecords(Read("Layer0.TMP"), layer));
    // Beyond 20 pixels nothing, and the info record is cleared.
    std::memset(&info, 0xAB, sizeof info);
    TakeContourAtWithInfo(W("Layer0.TMP"), W("TARGET.TMP"), P(5, 30), 0, found, info);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(info.Slots[0].Op, 0);
}

// ---- Nearest points ------------------------------------------------------------------------

TEST(FindNearestInArray, ByPointWithAndWithoutTheStartBias) {
    // A contour start at (5, 5) coming before a point at the same place.
    const Records records{R(11, 5, 5), R(10, 0, 0), R(11, 20, 0), R(12, 5, 5, 2), R(1, 5, 5)};
    struct Case {
        uint8_t flags;
        uint8_t op;
        int32_t index;
    } cases[] = {{0, 12, 3}, {kNearestNoStartBias, 11, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        TVectorRecord2D point{0, 5.1f, 5};
        int32_t index = -1;
        FindNearestInArray(records.data(), int32_t(records.size()), point, c.flags, index);
        EXPECT_EQ(point.Op, c.op);
        EXPECT_EQ(index, c.index);
        EXPECT_FLOAT_EQ(point.X, 5);
        EXPECT_FLOAT_EQ(point.Y, 5);
    }
}

TEST(FindNearestInArray, BySegmentGivesTheSegmentEnd) {
    // The op-255 record does not move the previous point; the op-1 record does.
    const Records records{R(11, 0, 0), R(255, 100, 100), R(10, 10, 0), R(1, 0, 8), R(10, 10, 8), R(18, 10, 30)};
    struct Case {
        float x, y;
        uint8_t op;
        int32_t index;
    } cases[] = {{5, 1, 10, 2}, {5, 7, 10, 4}, {11, 20, 18, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        TVectorRecord2D point{0, c.x, c.y};
        int32_t index = -1;
        FindNearestInArray(records.data(), int32_t(records.size()), point, kNearestBySegment, index);
        EXPECT_EQ(point.Op, c.op);
        EXPECT_EQ(index, c.index);
        EXPECT_FLOAT_EQ(point.X, records[size_t(c.index)].X);
        EXPECT_FLOAT_EQ(point.Y, records[size_t(c.index)].Y);
    }
    // The old op 7 must be cleared to 0. Index 0 would also fit a found first record, so the op is
    // what tells the two apart.
    TVectorRecord2D point{7, 1, 2};
    int32_t index = -1;
    FindNearestInArray(nullptr, 0, point, 0, index);
    EXPECT_EQ(point.Op, 0);
    EXPECT_EQ(index, 0);
}

TEST_F(ContourPickTest, NearestInFileAndRecord) {
    Write("A.TMP", {R(11, 0, 0, 1), R(10, 10, 0, 2), R(10, 10, 10, 3)});
    TVectorRecord2D point{0, 9, 9};
    int32_t index = -1;
    FindNearestInFile(W("A.TMP"), point, index, 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(point.Op, 10);
    TVectorRecord record{0, 1, -1, 0};
    FindNearestFromRecord(W("A.TMP"), record, index, 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(record.Op, 11);
    EXPECT_FLOAT_EQ(record.Z, 1);
    // A missing file finds nothing and shows nothing.
    point = TVectorRecord2D{0, 9, 9};
    FindNearestInFile(W("NONE.TMP"), point, index, 0);
    EXPECT_EQ(point.Op, 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(ContourPickTest, NearestInLayersTieKeepsTheLowerLayer) {
    for (int n = 0; n <= MaxLayer; ++n) Write("Layer" + std::to_string(n) + ".TMP", {});
    // Layers 3 and 1 both lie 5 from the origin, and Z holds the layer number to show which was
    // chosen. The work layer point is nearer at 4, but belongs to the other kind of file and must
    // not be seen in a search of the visible layers.
    Write("Layer3.TMP", {R(11, 5, 0, 3)});
    Write("Layer1.TMP", {R(12, 0, 5, 1)});
    Write("Layer6.TMP", {R(10, 50, 50, 6)});
    Write("WLayer2.TMP", {R(10, 0, -4, 2)});
    static bool hideLayer1 = false;
    LayerVisibleTestSeam = [](int layer) { return !(hideLayer1 && layer == 1); };
    struct Case {
        const char* what;
        // The start bias is switched off for the tie, since layer 3 holds an op-11 start and could
        // otherwise lose to layer 1 for that reason rather than for its number.
        uint8_t flags;
        bool hide;
        uint8_t op;
        float z;
    } cases[] = {
        {"tie: layer 1 before layer 3", kNearestVisibleLayers | kNearestNoStartBias, false, 12, 1},
        {"hidden layer 1", kNearestVisibleLayers | kNearestNoStartBias, true, 11, 3},
        {"work layer files", kNearestWLayers, false, 10, 2},
        {"neither kind of file", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hideLayer1 = c.hide;
        TVectorRecord record{0, 0, 0, 0};
        MarkNearestInLayers(record, c.flags);
        EXPECT_EQ(record.Op, c.op);
        if (c.op != 0) {
            EXPECT_FLOAT_EQ(record.Z, c.z);
        }
        TVectorRecord2D point{0, 0, 0};
        FindNearestInLayers(point, c.flags);
        EXPECT_EQ(point.Op, c.op);
    }
    // The seam outlives the test, so it has to be taken out again or later tests would ask it
    // about their layers.
    LayerVisibleTestSeam = nullptr;
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(ContourPickTest, NearestByChannelMovesThePreviousPointOnEveryRecord) {
    // The op-1 record moves the previous point, so the segment to record 3 runs from (0, 20).
    Write("A.TMP", {R(11, 0, 0), R(10, 10, 0), R(1, 0, 20), R(10, 10, 20)});
    int32_t index = -1;
    float distance = -1;
    FindNearestInFileByChannel(W("A.TMP"), P(5, 19), index, distance);
    // The line at y 20 is 1 away. Had the previous point stayed at (10, 0), the segment to record
    // 3 would run along x = 10 at a distance of 5.
    EXPECT_EQ(index, 3);
    EXPECT_NEAR(distance, 1.0f, 1e-4);
    FindNearestInFileByChannel(W("NONE.TMP"), P(5, 19), index, distance);
    EXPECT_EQ(index, 0);
    EXPECT_FLOAT_EQ(distance, 10000);
    EXPECT_TRUE(script::BoxesShown().empty());
}

// ---- Conversions ---------------------------------------------------------------------------

TEST_F(ContourPickTest, ConvertPenUpMovesModes) {
    // The Z values stand around the limit: mode 0 turns op-10 records with Z of -10000 or less
    // into starts with Z 0, while -9999 stays. Mode 1 goes the other way and makes later starts
    // into op-10 records with Z -10000, keeping the first one. Their own Z is lost, so a start
    // with Z 2 comes back from mode 1 and then mode 0 with Z 0. Op 12 is left alone, even with Z
    // -20000.
    const Records source{R(11, 0, 0, 1),       R(10, 1, 0, -10000), R(10, 2, 0, -9999), R(11, 3, 0, 2),
                         R(10, 4, 0, -10001), R(12, 5, 0, -20000), R(11, 6, 0, 5)};
    struct Case {
        uint8_t mode;
        Records expected;
    } cases[] = {
        {0, {R(11, 0, 0, 1), R(11, 1, 0, 0), R(10, 2, 0, -9999), R(11, 3, 0, 2), R(11, 4, 0, 0), R(12, 5, 0, -20000),
             R(11, 6, 0, 5)}},
        {1, {R(11, 0, 0, 1), R(10, 1, 0, -10000), R(10, 2, 0, -9999), R(10, 3, 0, -10000), R(10, 4, 0, -10001),
             R(12, 5, 0, -20000), R(10, 6, 0, -10000)}},
        {2, source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Write("A.TMP", source);
        ConvertPenUpMoves(W("A.TMP"), c.mode);
        EXPECT_TRUE(SameRecords(Read("A.TMP"), c.expected));
    }
}

TEST_F(ContourPickTest, ConvertPenUpMovesAcrossBlocks) {
    // The first contour start lies in the first block; every later one, also in the second
    // block, becomes a move.
    Records source = Contour(0, 0, 5100);
    source.push_back(R(11, 1, 1));
    source.insert(source.begin() + 3000, R(11, 2, 2));
    Write("A.TMP", source);
    ConvertPenUpMoves(W("A.TMP"), 1);
    const Records result = Read("A.TMP");
    ASSERT_EQ(result.size(), source.size());
    EXPECT_EQ(result[0].Op, 11);
    EXPECT_EQ(result[3000].Op, 10);
    EXPECT_EQ(result.back().Op, 10);
    EXPECT_FLOAT_EQ(result.back().Z, -10000);
    ConvertPenUpMoves(W("A.TMP"), 0);
    // The contour has 5101 records and two starts were added, which makes 5103, so 5102 is the
    // last index.
    EXPECT_EQ(Read("A.TMP")[5102].Op, 11);
}

TEST(ConvertDosStringToAnsiInPlace, ConvertsTheTableAndKeepsEverythingElse) {
    const std::pair<uint8_t, uint8_t> table[] = {{129, 252}, {132, 228}, {142, 196}, {148, 246},
                                                 {153, 214}, {154, 220}, {225, 223}, {227, 182},
                                                 {241, 177}, {248, 176}, {253, 178}};
    // An int counter, as a uint8_t would wrap before reaching 256. Going through the whole byte
    // range checks that bytes outside the table stay unchanged, with 0 included, which must not
    // end the text.
    for (int b = 0; b < 256; ++b) {
        uint8_t expected = static_cast<uint8_t>(b);
        for (const auto& [dos, ansi] : table)
            if (dos == b) expected = ansi;
        std::string text{'a', static_cast<char>(b), 'z'};
        ConvertDosStringToAnsiInPlace(text);
        ASSERT_EQ(text.size(), 3u);
        EXPECT_EQ(static_cast<uint8_t>(text[1]), expected) << b;
        EXPECT_EQ(text[0], 'a');
        EXPECT_EQ(text[2], 'z');
    }
}

}  // namespace
}  // namespace zevo
