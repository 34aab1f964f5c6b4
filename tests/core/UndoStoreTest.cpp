/*
 * Tests the undo and redo stores from the block memory up to whole undo steps on work files. A
 * snapshot writes markers and file bytes into the newest undo store; UndoRedo puts them back after
 * saving the state it replaces on the opposite side. The tests write files into the program
 * folder, take a snapshot, change the files and compare the bytes after undo and redo. Layer files
 * and LayerRecordCount are shared state that must agree, since the space check goes by the counts.
 * Message boxes need an answer queued beforehand, and injected file faults are cleared after the
 * call they are meant for.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "text/SignText.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

using Bytes = std::vector<uint8_t>;

TVectorRecord Rec(uint8_t op, float x, float y, float z) { return TVectorRecord{op, x, y, z}; }

// n records whose values depend on the seed, so that every state of a file differs.
Bytes Records(int n, int seed) {
    // A record takes 13 bytes in a file and in a store; sizes and counts in the tests are
    // converted with that number.
    Bytes bytes(static_cast<size_t>(n) * 13);
    for (int i = 0; i < n; ++i) {
        // Every fifth record has op 11 and the others op 10. None has 128, the op of the store's
        // own markers.
        const TVectorRecord r = Rec(i % 5 == 0 ? 11 : 10, static_cast<float>(seed * 1000 + i), 0.5f * i,
                                    -0.25f * static_cast<float>(seed));
        std::memcpy(bytes.data() + static_cast<size_t>(i) * 13, &r, 13);
    }
    return bytes;
}

// Bytes that are not made of records: a text-like file of odd length.
Bytes Odd(size_t n, int seed) {
    Bytes bytes(n);
    // The sum is cut to a byte, so the pattern repeats after 256 bytes; n may be even as well.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed * 31 + i * 7);
    return bytes;
}

class UndoStoreTest : public test::ProgramFolderTest {
protected:
    // The recorded rows and buttons live in function statics and outlast a test, so they are
    // emptied here along with the stores.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetUndoStores();
        StatusRows().clear();
        PenButtons().clear();
    }
    void TearDown() override {
        ResetUndoStores();
        ProgramFolderTest::TearDown();
    }

    void Put(const std::string& name, const Bytes& bytes) { test::WriteFileBytes(Path(name), bytes); }
    Bytes Get(const std::string& name) { return test::ReadFileBytes(Path(name)); }
    bool Exists(const std::string& name) { return test::PosixFileExists(Path(name)); }
    // Sets the record count together with the file. The division drops an incomplete last record,
    // so 20 bytes count as one.
    void PutLayer(int n, const Bytes& bytes) {
        Put("Layer" + std::to_string(n) + ".TMP", bytes);
        LayerRecordCount[n] = static_cast<int32_t>(bytes.size() / 13);
    }
    Bytes Layer(int n) { return Get("Layer" + std::to_string(n) + ".TMP"); }
    std::string LogText() { return test::ReadFileText(Path("MENUREC.TXT")); }

    // The error box of message 42 ("no objects"), answered.
    void ExpectNothingToUndo(uint16_t redo) {
        platform::script::PushBoxAnswer(1);
        const size_t shown = platform::script::BoxesShown().size();
        EXPECT_FALSE(UndoRedo(redo));
        ASSERT_EQ(platform::script::BoxesShown().size(), shown + 1);
        EXPECT_EQ(platform::script::BoxesShown().back().text, GetMessageText(42, -39));
        EXPECT_EQ(platform::script::BoxesShown().back().caption, "Error");
    }

    // Static, like the two recorders below, because the hooks are assigned plain functions that
    // have no fixture object to write to.
    static std::vector<std::string>& StatusRows() {
        static std::vector<std::string> rows;
        return rows;
    }
    static std::vector<std::pair<int, bool>>& PenButtons() {
        static std::vector<std::pair<int, bool>> buttons;
        return buttons;
    }
    static void RecordStatusRow(int16_t row, const std::string& text, uint16_t background, uint16_t colour) {
        // Rows are kept as row:background:colour:text, so one string comparison checks all four.
        StatusRows().push_back(std::to_string(row) + ":" + std::to_string(background) + ":" +
                               std::to_string(colour) + ":" + text);
    }
    static void RecordPenButton(uint8_t layer, bool pressed) { PenButtons().emplace_back(layer, pressed); }
};

// ---- Store primitives ----------------------------------------------------------------------

TEST_F(UndoStoreTest, BytesCrossBlockBoundariesAndComeBackUnchanged) {
    struct Case {
        int32_t start;
        int32_t count;
    };
    // The third case has five bytes on each side of a block boundary, and the last one starts
    // inside block 0 and runs over several blocks.
    const Case cases[] = {{0, 1}, {0, kUndoBlockSize}, {kUndoBlockSize - 5, 10}, {100, 3 * kUndoBlockSize + 17}};
    for (const Case& c : cases) {
        TUndoStore store;
        const Bytes data = Odd(static_cast<size_t>(c.count), c.start);
        UndoStoreSeek(store, c.start);
        int32_t written = 0;
        UndoStoreWrite(store, data.data(), c.count, written);
        EXPECT_EQ(written, c.count);
        EXPECT_EQ(store.HighWater, c.start + c.count);
        EXPECT_EQ(store.Position, c.start + c.count);
        // Only the blocks the bytes reach are taken.
        for (int32_t b = 0; b < kUndoMaxBlocks; ++b) {
            // The last block comes from the last byte, start + count - 1. Without the -1, a write
            // that ends exactly on a boundary would seem to need one block more.
            const bool reached = b >= c.start / kUndoBlockSize && b <= (c.start + c.count - 1) / kUndoBlockSize;
            ASSERT_EQ(store.Blocks[b] != nullptr, reached) << "block " << b;
        }
        UndoStoreSeek(store, c.start);
        // The buffer has room for the 50 bytes asked for beyond the end, so a read that failed to
        // stop would show up in the count instead of overrunning the buffer.
        Bytes back(static_cast<size_t>(c.count) + 50);
        int32_t read = 0;
        UndoStoreRead(store, back.data(), c.count + 50, read);  // stops at HighWater
        EXPECT_EQ(read, c.count);
        back.resize(static_cast<size_t>(read));
        EXPECT_EQ(back, data);
        EXPECT_EQ(store.Status, 0);
    }
}

TEST_F(UndoStoreTest, WriteBeyondTheLastBlockFailsWholeAndIsShown) {
    TUndoStore store;
    // Ten of the 20 bytes would still fit; the write must store none of them and report 0.
    UndoStoreSeek(store, kUndoCapacity - 10);
    const Bytes data = Odd(20, 1);
    platform::script::PushBoxAnswer(1);
    int32_t written = -1;
    UndoStoreWrite(store, data.data(), 20, written);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(store.Status, -2);
    ASSERT_EQ(platform::script::BoxesShown().size(), 1u);
    EXPECT_EQ(platform::script::BoxesShown()[0].text, "RamFile:Write kein Speicher");
    // A store in error takes nothing more, without a second box.
    UndoStoreWrite(store, data.data(), 5, written);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(platform::script::BoxesShown().size(), 1u);
    ClearUndoStore(store);
    EXPECT_EQ(store.Status, 0);
    EXPECT_EQ(store.HighWater, 0);
    for (uint8_t* block : store.Blocks) ASSERT_EQ(block, nullptr);
}

TEST_F(UndoStoreTest, ReadingABlockNeverWrittenIsALogicalError) {
    TUndoStore store;
    // Raising HighWater is what lets the read get as far as the missing block; without it the read
    // would simply stop at the end of the data.
    UndoStoreSeek(store, 3 * kUndoBlockSize);  // HighWater raised, nothing written
    EXPECT_EQ(store.HighWater, 3 * kUndoBlockSize);
    UndoStoreSeek(store, 0);
    platform::script::PushBoxAnswer(1);
    uint8_t byte = 0;
    int32_t read = -1;
    UndoStoreRead(store, &byte, 1, read);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(store.Status, -1);
    EXPECT_EQ(platform::script::BoxesShown().back().text, "RamFile:logischer Fehler");
}

TEST_F(UndoStoreTest, MoveTakesTheBlocksAndRefusesATargetThatHoldsBytes) {
    TUndoStore a, b;
    const Bytes data = Odd(40000, 3);
    int32_t written = 0;
    UndoStoreWrite(a, data.data(), 40000, written);
    uint8_t* const first = a.Blocks[0];
    MoveUndoStore(a, b);
    // The same pointer in the target shows that the block changed owner and was not copied; the
    // source must give it up so that the two stores do not share it.
    EXPECT_EQ(b.Blocks[0], first);
    EXPECT_EQ(b.HighWater, 40000);
    EXPECT_EQ(a.HighWater, 0);
    EXPECT_EQ(a.Blocks[0], nullptr);

    UndoStoreWrite(a, data.data(), 10, written);
    platform::script::PushBoxAnswer(1);
    // Both stores hold bytes now. Each gets the error status, but a single box is shown for the
    // pair.
    MoveUndoStore(a, b);
    EXPECT_EQ(a.Status, -1);
    EXPECT_EQ(b.Status, -1);
    EXPECT_EQ(b.HighWater, 40000);  // nothing moved
    EXPECT_EQ(a.HighWater, 10);
    EXPECT_EQ(platform::script::BoxesShown().size(), 1u);
}

// ---- The stream ------------------------------------------------------------------------------

TEST_F(UndoStoreTest, StreamHoldsMarkersFollowedByTheFilesBytes) {
    CurrentLayer = 3;
    ActiveBufferInUse = 1;
    PutLayer(3, Records(4, 1));
    Put("VekAR1.TMP", Records(2, 2));
    PlateRect = TWorldRect{7, 1.0f, 2.0f, 9, 300.0f, 200.0f};
    TUndoStore store;
    ASSERT_TRUE(WriteSnapshot(store, kUndoCurrentLayer | kUndoActiveObjects | kUndoPlate));
    EXPECT_EQ(store.Position, 0);

    Bytes expected;
    // The head marker carries the parts mask in z: 1 + 2 + 256 = 259. A file marker holds the
    // layer in x, the byte count in y (4 records x 13 = 52) and its part bit in z. The 128 added
    // to z goes with ActiveBufferInUse being 1 and is separate from op 128; the next test has the
    // flag at 0 and finds the plain mask.
    auto marker = [&](float x, float y, float z) {
        const TVectorRecord m = Rec(128, x, y, z);
        const auto* p = reinterpret_cast<const uint8_t*>(&m);
        expected.insert(expected.end(), p, p + 13);
    };
    auto append = [&](const Bytes& b) { expected.insert(expected.end(), b.begin(), b.end()); };
    marker(-1, 1, 259 + 128);
    marker(3, 52, 1 + 128);
    append(Records(4, 1));
    marker(3, 26, 2 + 128);
    append(Records(2, 2));
    marker(-4, 2, 256 + 128);
    const auto* plate = reinterpret_cast<const uint8_t*>(&PlateRect);
    expected.insert(expected.end(), plate, plate + 18);

    ASSERT_EQ(store.HighWater, static_cast<int32_t>(expected.size()));
    Bytes stream(expected.size());
    int32_t read = 0;
    // No seek is needed, as WriteSnapshot leaves the position at 0.
    UndoStoreRead(store, stream.data(), store.HighWater, read);
    EXPECT_EQ(stream, expected);
    // The read above left the position at the end, so the parts must be found wherever the
    // position stands.
    EXPECT_EQ(ReadSnapshotParts(store), 259 + 128);
}

TEST_F(UndoStoreTest, ActiveObjectsAreSavedOnlyWhileActive) {
    // The file exists, so only the cleared flag can keep its bytes out of the store.
    Put("VekAR1.TMP", Records(2, 2));
    ActiveBufferInUse = 0;
    TUndoStore store;
    ASSERT_TRUE(WriteSnapshot(store, kUndoActiveObjects));
    EXPECT_EQ(store.HighWater, 13);  // the head marker only
    EXPECT_EQ(ReadSnapshotParts(store), 2);
}

TEST_F(UndoStoreTest, StoreNotBeginningWithAMarkerHasNoParts) {
    TUndoStore store;
    EXPECT_EQ(ReadSnapshotParts(store), 0);
    // The z of 5 would pass for a parts mask; the op of 10 is what rules the record out.
    const TVectorRecord r = Rec(10, 0, 0, 5);
    int32_t written = 0;
    UndoStoreWrite(store, &r, 13, written);
    EXPECT_EQ(ReadSnapshotParts(store), 0);
}

// ---- Levels ----------------------------------------------------------------------------------

TEST_F(UndoStoreTest, SixSnapshotsThenFiveUndosGiveTheStateBeforeTheSecondSnapshot) {
    std::vector<Bytes> states;
    for (int s = 0; s <= 6; ++s) states.push_back(Records(3 + s, s));
    PutLayer(0, states[0]);
    for (int s = 1; s <= 6; ++s) {
        TakeUndoSnapshot(kUndoCurrentLayer);
        PutLayer(0, states[s]);
    }
    for (int u = 1; u <= 5; ++u) {
        EXPECT_TRUE(UndoRedo(0));
        ASSERT_EQ(Layer(0), states[6 - u]) << "after undo " << u;
        EXPECT_EQ(LayerRecordCount[0], static_cast<int32_t>(states[6 - u].size() / 13));
        EXPECT_EQ(CommandCode, 2);
    }
    // The first snapshot was lost: nothing further to undo.
    ExpectNothingToUndo(0);
    EXPECT_EQ(Layer(0), states[1]);
    // Both redo levels are there, the newest first.
    EXPECT_TRUE(UndoRedo(1));
    EXPECT_EQ(Layer(0), states[2]);
    EXPECT_TRUE(UndoRedo(1));
    EXPECT_EQ(Layer(0), states[3]);
    ExpectNothingToUndo(1);
    EXPECT_EQ(Layer(0), states[3]);
    // What redo replaced can be undone again.
    EXPECT_TRUE(UndoRedo(0));
    EXPECT_EQ(Layer(0), states[2]);
}

TEST_F(UndoStoreTest, ANewSnapshotClearsBothRedoLevels) {
    PutLayer(0, Records(3, 0));
    TakeUndoSnapshot(1);
    PutLayer(0, Records(4, 1));
    TakeUndoSnapshot(1);
    PutLayer(0, Records(5, 2));
    // Two undos fill both redo levels, so the checks below show that each is cleared and not
    // merely shifted.
    ASSERT_TRUE(UndoRedo(0));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_GT(RedoStores[0].HighWater, 0);
    EXPECT_GT(RedoStores[1].HighWater, 0);
    TakeUndoSnapshot(1);
    EXPECT_EQ(RedoStores[0].HighWater, 0);
    EXPECT_EQ(RedoStores[1].HighWater, 0);
    const Bytes now = Layer(0);
    ExpectNothingToUndo(1);
    EXPECT_EQ(Layer(0), now);
}

TEST_F(UndoStoreTest, SnapshotOfNoPartsLeavesAnEmptyLevelThatUndoReportsAndPassesOver) {
    PutLayer(0, Records(3, 0));
    TakeUndoSnapshot(1);
    PutLayer(0, Records(4, 1));
    TakeUndoSnapshot(0);
    EXPECT_EQ(UndoStores[0].HighWater, 0);
    EXPECT_GT(UndoStores[1].HighWater, 0);
    // The failed undo still uses up the empty level; that is why the next call reaches the older
    // snapshot.
    ExpectNothingToUndo(0);
    EXPECT_EQ(Layer(0), Records(4, 1));
    EXPECT_TRUE(UndoRedo(0));
    EXPECT_EQ(Layer(0), Records(3, 0));
}

TEST_F(UndoStoreTest, RedoWithNothingToRedoKeepsEveryUndoLevel) {
    PutLayer(0, Records(3, 0));
    // All five levels are filled on purpose. If the failed redo made room for the state it wanted
    // to save, the oldest level would be lost and the fifth undo would fail.
    for (int s = 1; s <= 5; ++s) {
        TakeUndoSnapshot(1);
        PutLayer(0, Records(3 + s, s));
    }
    ExpectNothingToUndo(1);
    for (int u = 1; u <= 5; ++u) ASSERT_TRUE(UndoRedo(0)) << "undo " << u;
    EXPECT_EQ(Layer(0), Records(3, 0));
}

TEST_F(UndoStoreTest, TakeLayerUndoSnapshotSavesThatLayerAndKeepsTheCurrentOne) {
    CurrentLayer = 1;
    PutLayer(1, Records(3, 1));
    PutLayer(4, Records(5, 4));
    TakeLayerUndoSnapshot(4);
    EXPECT_EQ(CurrentLayer, 1);
    PutLayer(4, Records(2, 9));
    // Layer 1 changes too and must stay changed, which shows that the snapshot covered layer 4 and
    // not the current layer.
    PutLayer(1, Records(2, 8));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Layer(4), Records(5, 4));
    EXPECT_EQ(Layer(1), Records(2, 8));
}

// ---- Undo and redo give the files back byte for byte -----------------------------------------

struct PartCase {
    const char* label;
    uint16_t parts;
    // Sets ActiveBufferInUse for the whole run; part 2 is saved only while that flag is set.
    bool active;
    std::vector<std::string> files;  // the files the parts cover
};

// Lets the test framework print the label in place of the raw bytes of the structure.
void PrintTo(const PartCase& c, std::ostream* os) { *os << c.label; }

class UndoPartsTest : public UndoStoreTest, public ::testing::WithParamInterface<PartCase> {};

TEST_P(UndoPartsTest, UndoAndRedoRestoreExactlyTheFilesOfTheParts) {
    const PartCase& c = GetParam();
    MaxLayer = 5;
    CurrentLayer = 2;
    ActiveBufferInUse = c.active ? 1 : 0;
    // The relief objects are those of layer 4, named by its full name.
    ReliefObjectLayer = 4;
    ReliefObjectFileName = WorkFolder + "Layer4.TMP";
    // Every work file any part could touch, in a "before" state.
    std::map<std::string, Bytes> before, after;
    for (int n = 0; n <= 5; ++n) before["Layer" + std::to_string(n) + ".TMP"] = Records(n + 1, n);
    before["VekAR1.TMP"] = Records(7, 20);
    before["VekArZw.TMP"] = Records(3, 21);
    before["EIGENSCH.TMP"] = Odd(70001, 22);  // larger than one copy piece
    // The sign texts with two lines whose frames are not empty.
    Bytes signs = Odd(379 + 2 * 219, 24);
    // The line count sits at byte 35 of the 379-byte header, and each line takes 219 bytes more.
    // It is set to 2 to agree with the file length of 379 + 2 x 219 = 817.
    const int16_t lines = 2;
    std::memcpy(signs.data() + 35, &lines, 2);
    before["HS01.TMP"] = signs;
    for (const auto& [name, bytes] : before) {
        Put(name, bytes);
        after[name] = Odd(bytes.size() / 2 + 13, static_cast<int>(bytes.size()));
    }
    UpdateLayerRecordCounts();
    const TWorldRect plateBefore{1, 0.0f, 0.0f, 1, 500.0f, 250.0f};
    const TWorldRect plateAfter{1, 10.0f, 10.0f, 1, 20.0f, 30.0f};
    PlateRect = plateBefore;

    TakeUndoSnapshot(c.parts);
    ASSERT_GT(UndoStores[0].HighWater, 0);
    // Every file is changed, not just those of the parts, so that an undo touching too much is
    // noticed as well.
    for (const auto& [name, bytes] : after) Put(name, bytes);
    UpdateLayerRecordCounts();
    PlateRect = plateAfter;

    ASSERT_TRUE(UndoRedo(0));
    // Files of the parts go back to the state before and the rest keep the changed one; a part
    // missing from the case's file list fails here.
    std::map<std::string, Bytes> expected = after;
    for (const std::string& f : c.files) expected[f] = before.at(f);
    for (const auto& [name, bytes] : expected) EXPECT_EQ(Get(name), bytes) << c.label << ": " << name << " after undo";
    // The layers' record counts follow the files the undo put back.
    UpdateLayerRecordCounts();
    for (int n = 0; n <= 5; ++n)
        EXPECT_EQ(static_cast<size_t>(LayerRecordCount[n]), Get("Layer" + std::to_string(n) + ".TMP").size() / 13)
            << c.label << ": layer " << n << " after undo";
    const bool plate = (c.parts & kUndoPlate) != 0;
    EXPECT_EQ(std::memcmp(&PlateRect, plate ? &plateBefore : &plateAfter, 18), 0);
    EXPECT_EQ(ActiveBufferInUse, c.active ? 1 : 0);
    EXPECT_EQ(CalcErrorCode, 0);

    ASSERT_TRUE(UndoRedo(1));
    // The whole changed state must return, so the undo has to save exactly the files it
    // overwrites.
    for (const auto& [name, bytes] : after) EXPECT_EQ(Get(name), bytes) << c.label << ": " << name << " after redo";
    EXPECT_EQ(std::memcmp(&PlateRect, &plateAfter, 18), 0);

    // And undo once more: the redo saved the state it replaced.
    ASSERT_TRUE(UndoRedo(0));
    for (const auto& [name, bytes] : expected) EXPECT_EQ(Get(name), bytes) << c.label << ": " << name << " again";
}

// The numbers are sums of part bits: 265 is 1 + 8 + 256. VekAR1.TMP is not in that case's list
// although the active flag is set, because bit 2 is missing. The last case leaves out 64.
INSTANTIATE_TEST_SUITE_P(
    Parts, UndoPartsTest,
    ::testing::Values(PartCase{"current layer", 1, false, {"Layer2.TMP"}},
                      PartCase{"layer and active objects", 3, true, {"Layer2.TMP", "VekAR1.TMP"}},
                      PartCase{"all layers", 4, false,
                               {"Layer0.TMP", "Layer1.TMP", "Layer2.TMP", "Layer3.TMP", "Layer4.TMP", "Layer5.TMP"}},
                      PartCase{"sign texts", 8, false, {"HS01.TMP"}},
                      PartCase{"properties", 16, false, {"EIGENSCH.TMP"}},
                      PartCase{"parking file", 32, false, {"VekArZw.TMP"}},
                      PartCase{"relief objects into their layer", 64, false, {"Layer4.TMP"}},
                      PartCase{"layer, texts and plate while active", 265, true, {"Layer2.TMP", "HS01.TMP"}},
                      PartCase{"everything", 1 | 2 | 4 | 8 | 16 | 32 | 256, true,
                               {"Layer0.TMP", "Layer1.TMP", "Layer2.TMP", "Layer3.TMP", "Layer4.TMP", "Layer5.TMP",
                                "VekAR1.TMP", "HS01.TMP", "EIGENSCH.TMP", "VekArZw.TMP"}}),
    [](const ::testing::TestParamInfo<PartCase>& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so the spaces and commas of a
        // label are dropped; labels must still differ afterwards.
        for (const char* p = info.param.label; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

TEST_F(UndoStoreTest, ReliefObjectFileIsPutBackIntoItsLayerAndStaleReliefResultsGo) {
    ReliefObjectLayer = 3;
    // The objects come from a file of their own here, but undo writes them to the file of layer 3.
    // Of the two result files only RELRO1.TMR is removed.
    ReliefObjectFileName = "RelObjekt.TMP";
    Put("RelObjekt.TMP", Records(6, 1));
    Put("RELRO1.TMR", Odd(10, 1));
    Put("RELAR0.TMR", Odd(10, 2));
    TakeUndoSnapshot(kUndoReliefObjects);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Layer(3), Records(6, 1));
    EXPECT_FALSE(Exists("RELRO1.TMR"));
    EXPECT_TRUE(Exists("RELAR0.TMR"));
}

TEST_F(UndoStoreTest, ActiveObjectsComeBackWithTheirLayerAndFlag) {
    DrawPenButtonHook = RecordPenButton;
    CurrentLayer = 2;
    ActiveBufferInUse = 1;
    PutLayer(2, Records(4, 2));
    Put("VekAR1.TMP", Records(3, 9));
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
    // Layer, flag and both files are all changed, so each of the checks below depends on the undo
    // itself.
    CurrentLayer = 5;
    ActiveBufferInUse = 0;
    Put("VekAR1.TMP", Bytes{});
    PutLayer(2, Records(7, 3));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(CurrentLayer, 2);
    EXPECT_EQ(ActiveBufferInUse, 1);
    EXPECT_EQ(Get("VekAR1.TMP"), Records(3, 9));
    EXPECT_EQ(Layer(2), Records(4, 2));
    ASSERT_EQ(PenButtons().size(), 1u);
    // The button drawn is that of the restored layer 2, not of layer 5, which was current when the
    // undo began.
    EXPECT_EQ(PenButtons()[0], std::make_pair(2, false));
}

TEST_F(UndoStoreTest, PlateComesBackAsTheViewRequest) {
    ActiveBufferInUse = 1;
    PutLayer(0, Records(2, 0));
    const TWorldRect plate{1, -5.0f, -6.0f, 2, 70.0f, 80.0f};
    PlateRect = plate;
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoPlate);
    // Both rectangles are zeroed so that neither can match by keeping its old value.
    PlateRect = TWorldRect{};
    ViewRequestRect = TWorldRect{};
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(std::memcmp(&PlateRect, &plate, 18), 0);
    EXPECT_EQ(std::memcmp(&ViewRequestRect, &plate, 18), 0);
}

TEST_F(UndoStoreTest, SignParametersFollowTheFileHeader) {
    Bytes signs(379 + 219, 0);
    const int16_t lines = 1;
    // Line count at byte 35 and Gr at 37 are the header fields that undo must carry over into
    // SignParams.
    std::memcpy(signs.data() + 35, &lines, 2);
    const float gr = 123.0f;
    std::memcpy(signs.data() + 37, &gr, 4);
    Put("HS01.TMP", signs);
    TakeUndoSnapshot(kUndoSignTexts);
    EXPECT_FLOAT_EQ(SignParams.Gr, 123.0f);  // the snapshot read the header
    // Spoils the value the snapshot has just loaded; otherwise the last checks would pass without
    // the undo reading the header again.
    SignParams.Gr = 1.0f;
    Put("HS01.TMP", Odd(20, 1));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Get("HS01.TMP"), signs);
    EXPECT_FLOAT_EQ(SignParams.Gr, 123.0f);
    EXPECT_EQ(static_cast<int>(SignParams.LineCount), 1);
}

TEST_F(UndoStoreTest, SignTextsShorterThanAHeaderComeBackAsTheyWereWithDefaultParameters) {
    // With 100 bytes there is no complete 379-byte header to take values from. The file must come
    // back unchanged all the same, and the parameters fall back to defaults.
    Put("HS01.TMP", Odd(100, 5));
    TakeUndoSnapshot(kUndoSignTexts);
    Bytes signs(379 + 219, 1);
    Put("HS01.TMP", signs);
    SignParams.Gr = 7.0f;
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Get("HS01.TMP"), Odd(100, 5));
    EXPECT_FLOAT_EQ(SignParams.Gr, 150.0f);  // a new sign text's value
}

TEST_F(UndoStoreTest, FileLargerThanAMarkerCanCountGoesOnUnderContinuationMarkers) {
    // Goes 1313 bytes beyond what one marker may count, so a single continuation is enough.
    const size_t size = static_cast<size_t>(kUndoMarkerSizeLimit) + 13 * 101;
    const Bytes big = Odd(size, 3);
    Put("Layer0.TMP", big);
    LayerRecordCount[0] = static_cast<int32_t>(size / 13);
    TakeUndoSnapshot(kUndoCurrentLayer);
    // The three extra records are the head marker, the file's marker and one continuation marker.
    ASSERT_EQ(UndoStores[0].HighWater, static_cast<int32_t>(size) + 3 * 13);
    PutLayer(0, Records(2, 1));
    ASSERT_TRUE(UndoRedo(0));
    // Compared as a plain truth value, so a failure does not print the contents of a very large
    // file.
    EXPECT_TRUE(Layer(0) == big);
    ASSERT_TRUE(UndoRedo(1));
    EXPECT_EQ(Layer(0), Records(2, 1));
}

// ---- Missing files, faults and room -----------------------------------------------------------

TEST_F(UndoStoreTest, MissingOptionalFilesAreNoError) {
    ASSERT_FALSE(Exists("VekArZw.TMP"));
    ASSERT_FALSE(Exists("EIGENSCH.TMP"));
    const std::string logBefore = LogText();
    TakeUndoSnapshot(kUndoParkedObjects | kUndoProperties);
    // The snapshot is not empty even without files, so the undo below has a level to work on.
    EXPECT_GT(UndoStores[0].HighWater, 0);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(LogText(), logBefore);
    Put("VekArZw.TMP", Records(3, 1));
    ASSERT_TRUE(UndoRedo(0));
    // A file that was absent at the snapshot comes back without content: the three records written
    // since must be gone.
    EXPECT_EQ(Get("VekArZw.TMP"), Bytes{});
    EXPECT_EQ(CalcErrorCode, 0);
}

// A snapshot that cannot be taken whole is dropped, whatever fails.
struct FaultCase {
    const char* label;
    platform::FileOp op;
    // Counts the matching calls on the named file; 1 makes the first of them fail.
    int nth;
    int error;
    int32_t code;  // CalcErrorCode afterwards
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }

class UndoFaultTest : public UndoStoreTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(UndoFaultTest, SnapshotThatCannotBeTakenWholeIsDropped) {
    const FaultCase& c = GetParam();
    MaxLayer = 4;
    for (int n = 0; n <= 4; ++n) PutLayer(n, Records(2 + n, n));
    TakeUndoSnapshot(kUndoCurrentLayer);  // an older level
    PutLayer(0, Records(9, 7));
    for (int n = 1; n <= 4; ++n) PutLayer(n, Records(3 + n, 10 + n));
    // Layer 3 holds 6 x 13 bytes, read in one piece; its first read fails.
    platform::InjectFault(c.op, c.nth, c.error, "Layer3.TMP");
    TakeUndoSnapshot(kUndoAllLayers);
    platform::ClearFaults();
    EXPECT_EQ(CalcErrorCode, c.code);
    // The dropped snapshot keeps its place as an empty newest level, and the older snapshot moves
    // one level down.
    EXPECT_EQ(UndoStores[0].HighWater, 0);
    for (uint8_t* block : UndoStores[0].Blocks) ASSERT_EQ(block, nullptr);
    // Cleared so that the error of the snapshot is not carried into the undo steps.
    CalcErrorCode = 0;

    // Undo finds nothing in the dropped level and changes no file ...
    std::map<int, Bytes> now;
    for (int n = 0; n <= 4; ++n) now[n] = Layer(n);
    ExpectNothingToUndo(0);
    for (int n = 0; n <= 4; ++n) EXPECT_EQ(Layer(n), now[n]) << "layer " << n;
    // ... and the next undo reaches the older level.
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Layer(0), Records(2, 0));
}

INSTANTIATE_TEST_SUITE_P(Faults, UndoFaultTest,
                         ::testing::Values(FaultCase{"Read", platform::FileOp::Read, 1, platform::kErrReadFault,
                                                     kErrBlock},
                                           FaultCase{"Open", platform::FileOp::Open, 1, platform::kErrAccessDenied,
                                                     kErrReset},
                                           FaultCase{"Size", platform::FileOp::Size, 1, platform::kErrReadFault,
                                                     kErrPosOrSize}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.label); });

TEST_F(UndoStoreTest, SnapshotThatOverflowsTheStoreIsDropped) {
    // The kept counts say the layer is small, the file on disk is larger than a store.
    const size_t size = static_cast<size_t>(kUndoCapacity) + 13;
    {
        std::FILE* f = std::fopen(Path("Layer0.TMP").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Seeking to the last byte and writing only that one gives the full length without filling
        // a buffer of that size.
        std::fseek(f, static_cast<long>(size - 1), SEEK_SET);
        std::fputc(0, f);
        std::fclose(f);
    }
    // The low count gets the request past the space check, so the store runs full during the
    // copying itself.
    LayerRecordCount[0] = 1;
    platform::script::PushBoxAnswer(1);
    TakeUndoSnapshot(kUndoCurrentLayer);
    ASSERT_EQ(platform::script::BoxesShown().size(), 1u);
    EXPECT_EQ(platform::script::BoxesShown()[0].text, "RamFile:Write kein Speicher");
    EXPECT_EQ(UndoStores[0].HighWater, 0);
    for (uint8_t* block : UndoStores[0].Blocks) ASSERT_EQ(block, nullptr);
}

TEST_F(UndoStoreTest, ShortWriteDuringUndoEndsThatFileOnlyAndTheOthersComeBack) {
    MaxLayer = 3;
    // Layer 1 is copied back in two pieces; its first write fails.
    for (int n = 0; n <= 3; ++n) PutLayer(n, Records(n == 1 ? 6000 : 10 + n, n));
    TakeUndoSnapshot(kUndoAllLayers | kUndoParkedObjects);
    for (int n = 0; n <= 3; ++n) PutLayer(n, Records(1, 50 + n));
    // Layer 1 holds 6000 x 13 = 78000 bytes. After the failed write the undo must still pass over
    // the rest of them in the store, or it would not find the marker of layer 2.
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "Layer1.TMP");
    UndoRedo(0);
    platform::ClearFaults();
    EXPECT_EQ(CalcErrorCode, kErrBlock);
    EXPECT_EQ(Layer(0), Records(10, 0));
    EXPECT_EQ(Layer(1), Bytes{});  // created anew, its write failed
    EXPECT_EQ(Layer(2), Records(12, 2));
    EXPECT_EQ(Layer(3), Records(13, 3));
    EXPECT_EQ(Get("VekArZw.TMP"), Bytes{});
}

TEST_F(UndoStoreTest, RequestBeyondTheCapacityChangesNothing) {
    WriteStatusLineHook = RecordStatusRow;
    PutLayer(0, Records(3, 0));
    TakeUndoSnapshot(1);
    PutLayer(0, Records(4, 1));
    TakeUndoSnapshot(1);
    PutLayer(0, Records(5, 2));
    // One undo leaves a filled level on each side, so a refused snapshot could do harm to both.
    ASSERT_TRUE(UndoRedo(0));
    const int32_t undoKept = UndoStores[0].HighWater;
    const int32_t redoKept = RedoStores[0].HighWater;
    ASSERT_GT(undoKept, 0);
    ASSERT_GT(redoKept, 0);

    LayerRecordCount[0] = kUndoCapacity / 13;  // with its marker, more than a store holds
    TakeUndoSnapshot(1);
    // The request is refused before any level is shifted or redo is cleared, unlike a snapshot
    // that fails while being written, which leaves an empty level.
    EXPECT_EQ(UndoStores[0].HighWater, undoKept);
    EXPECT_EQ(RedoStores[0].HighWater, redoKept);
    ASSERT_EQ(StatusRows().size(), 2u);
    EXPECT_EQ(StatusRows()[0], "0:261:12:Too little storage capacity for data back-up.");
    EXPECT_EQ(StatusRows()[1], "1:261:12:UnDo is not available!");
    // The levels still work.
    ASSERT_TRUE(UndoRedo(1));
    EXPECT_EQ(Layer(0), Records(5, 2));

    // Two records less leave exactly the room for the head marker and the layer's marker. The
    // plate needs a further 13 + 18 = 31 bytes, more than the remainder of under 13 bytes can
    // hold.
    LayerRecordCount[0] = kUndoCapacity / 13 - 2;
    EXPECT_TRUE(CheckSnapshotSpace(1));
    EXPECT_FALSE(CheckSnapshotSpace(1 | 256));
}

}  // namespace
}  // namespace zevo
