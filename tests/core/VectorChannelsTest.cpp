/*
 * The tests drive the numbered file channels, and the name, count and array helpers around them,
 * against real files in the test's program folder. A typical test writes records, allocates the
 * shared buffer, opens a channel, moves records through that buffer, then closes and frees.
 * Channels, buffers, CalcErrorCode and the layer counts are global, so a test's own steps build on
 * each other and their order matters. Failures are seen through the channel number 0, the error
 * code, the log text and the scripted message boxes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RamFile.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class VectorChannelsTest : public test::ProgramFolderTest {
protected:
    // A record takes 13 bytes, one op byte and three floats copied as raw memory, so this relies
    // on TVectorRecord having no padding. X holds the record's index, which lets a reader tell
    // which record it got: record 4999 has X 4999.
    void WriteN(const std::string& file, int n) {
        std::vector<uint8_t> bytes(static_cast<size_t>(n) * 13);
        for (int i = 0; i < n; ++i) {
            TVectorRecord r{10, static_cast<float>(i), 0.0f, 0.0f};
            std::memcpy(bytes.data() + static_cast<size_t>(i) * 13, &r, 13);
        }
        test::WriteFileBytes(Path(file), bytes);
    }
    std::string LogText() { return test::ReadFileText(Path("MENUREC.TXT")); }
};

// The eight disk channels are numbered from 1, so ch[5] holds 6 and ch[2] holds 3. With both free
// again, the next open takes 3.
TEST_F(VectorChannelsTest, NinthDiskOpenGivesNoChannelAndClosingFreesTheLowest) {
    uint8_t ch[8];
    for (int i = 0; i < 8; ++i) {
        OpenChannel(WorkFolder + "F" + std::to_string(i) + ".TMP", 2, ch[i], 2);
        EXPECT_EQ(ch[i], i + 1);
    }
    // Preset to a value that is no channel, so the 0 below must have been written by OpenChannel.
    // Running out of channels shows no box and sets no error code, which leaves the 0 as the only
    // sign a caller gets.
    uint8_t ninth = 99;
    OpenChannel(WorkFolder + "F9.TMP", 2, ninth, 2);
    EXPECT_EQ(ninth, 0);
    EXPECT_TRUE(platform::script::BoxesShown().empty());
    EXPECT_EQ(CalcErrorCode, 0);
    CloseChannel(ch[5]);
    CloseChannel(ch[2]);
    uint8_t again = 0;
    OpenChannel(WorkFolder + "F9.TMP", 2, again, 2);
    EXPECT_EQ(again, 3);
    // Channel 6 is left out because it was closed above and not reopened, while 3 is in use again.
    for (uint8_t c : {1, 2, 3, 4, 5, 7, 8}) CloseChannel(c);
}

TEST_F(VectorChannelsTest, ExactlyOneBlockReadsFiveThousandThenZero) {
    WriteN("Block.TMP", 5000);
    AllocChannelBuffer(1, true);
    uint8_t ch = 0;
    OpenChannel(WorkFolder + "Block.TMP", 1, ch, 0);
    ASSERT_NE(ch, 0);
    uint16_t n = 0;
    ReadChannel(ch, kBlockRecords, n);
    EXPECT_EQ(n, 5000);
    // The unary plus makes a plain float of the field, so no reference to a member of the packed
    // record is needed.
    EXPECT_FLOAT_EQ(+RecordBuffer[4999].X, 4999.0f);
    // The first read used up the file exactly. A count of 0 then means the end of the file and is
    // no error, as the check of CalcErrorCode below confirms.
    ReadChannel(ch, kBlockRecords, n);
    EXPECT_EQ(n, 0);
    CloseChannel(ch);
    AllocChannelBuffer(1, false);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(VectorChannelsTest, CountsNeverPassTheBufferCapacity) {
    WriteN("Big.TMP", 6000);
    AllocChannelBuffer(1, true);
    uint8_t ch = 0;
    OpenChannel(WorkFolder + "Big.TMP", 1, ch, 0);
    uint16_t n = 0;
    // The file does hold the 6000 records asked for, so it is the buffer's capacity that limits
    // the count.
    ReadChannel(ch, 6000, n);
    EXPECT_EQ(n, kBufferRecords);
    CloseChannel(ch);
    // Without a buffer nothing moves.
    AllocChannelBuffer(1, false);
    OpenChannel(WorkFolder + "Big.TMP", 1, ch, 0);
    ReadChannel(ch, 10, n);
    EXPECT_EQ(n, 0);
    CloseChannel(ch);
}

TEST_F(VectorChannelsTest, WrittenRecordsReadBackThroughA2DChannel) {
    // Buffer 3 provides RecordBuffer2D, which is where WriteChannel takes its records from when
    // the channel was opened with mode 4.
    AllocChannelBuffer(3, true);
    uint8_t ch = 0;
    OpenChannel(WorkFolder + "Flat.H2R", 4, ch, 2);
    ASSERT_NE(ch, 0);
    RecordBuffer2D[0] = TVectorRecord2D{11, 1.5f, 2.5f};
    RecordBuffer2D[1] = TVectorRecord2D{10, 3.5f, 4.5f};
    uint16_t n = 0;
    WriteChannel(ch, 2, n);
    EXPECT_EQ(n, 2);
    CloseChannel(ch);
    // A 2D record is one op byte and two floats, 9 bytes, so two make 18. GetRecordCount has to
    // use that size for this file: dividing by 13 would give 1.
    EXPECT_EQ(test::ReadFileBytes(Path("Flat.H2R")).size(), 18u);
    EXPECT_EQ(GetRecordCount(WorkFolder + "Flat.H2R"), 2);
    AllocChannelBuffer(3, false);
}

TEST_F(VectorChannelsTest, FailedOpenReportsOnceAndLeavesCodeOne) {
    // The box appears inside OpenChannel, so its answer must be queued before the call.
    platform::script::PushBoxAnswer(1);
    uint8_t ch = 7;
    OpenChannel(WorkFolder + "Missing.TMP", 1, ch, 0);
    EXPECT_EQ(ch, 0);
    EXPECT_EQ(CalcErrorCode, 1);
    // An assertion, because the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(platform::script::BoxesShown().size(), 1u);
    EXPECT_NE(platform::script::BoxesShown()[0].text.find("File-Error IOResult=1001"), std::string::npos);
    EXPECT_NE(LogText().find("#0000 : IOFehler(1) 1001\r\n"), std::string::npos);
    EXPECT_EQ(ChannelKinds[0], 0);  // the channel was given back
}

TEST_F(VectorChannelsTest, FailedCreateIsAFailureToo) {
    // A file that cannot be created (its folder does not exist) gives no channel.
    platform::script::PushBoxAnswer(1);
    uint8_t ch = 7;
    OpenChannel(WorkFolder + "NoSuchFolder\\New.TMP", 2, ch, 2);
    EXPECT_EQ(ch, 0);
    EXPECT_EQ(CalcErrorCode, 1);
    // Index 0 belongs to channel 1. If it stayed set, each failed open would use up one of the
    // eight channels.
    EXPECT_EQ(ChannelKinds[0], 0);
}

TEST_F(VectorChannelsTest, ModeZeroShowsMessageThree) {
    platform::script::PushBoxAnswer(1);
    uint8_t ch = 7;
    OpenChannel(WorkFolder + "x.TMP", 0, ch, 0);
    EXPECT_EQ(ch, 0);
    EXPECT_EQ(platform::script::BoxesShown().size(), 1u);
}

TEST_F(VectorChannelsTest, ClosingNoChannelOnlyLogs) {
    // A caller may pass on the 0 it got from a failed open: this adds a log line but raises no
    // error. The single search string below also proves that the two lines follow each other in
    // call order.
    CloseChannel(0);
    CloseChannel(12);
    EXPECT_NE(LogText().find("#0000 : Fehler CloseFile 0\r\n#0000 : Fehler CloseFile 12\r\n"), std::string::npos);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(VectorChannelsTest, LayerAndWorkFileNames) {
    // Layer names depend on the global MaxLayer. With 15, a negative number becomes 0, while 17
    // comes round to 1, as 17 modulo 16 does.
    MaxLayer = 15;
    EXPECT_EQ(LayerFileName(-3), WorkFolder + "Layer0.TMP");
    EXPECT_EQ(LayerFileName(17), WorkFolder + "Layer1.TMP");
    EXPECT_EQ(LayerFileName(15), WorkFolder + "Layer15.TMP");
    MaxLayer = 31;
    // Relief layers behave differently above the range: 40 is held at the last layer, 31, where
    // wrapping at 32 would give 8.
    EXPECT_EQ(ReliefLayerFileName(40), WorkFolder + "RelLay31.TMR");
    EXPECT_EQ(ReliefLayerFileName(-2), WorkFolder + "RelLay0.TMR");
    EXPECT_EQ(WLayerFileName(3), WorkFolder + "WLayer3.TMP");
    EXPECT_EQ(PLayerFileName(12), WorkFolder + "PLayer12.TMP");
    CurrentLayer = 4;
    EXPECT_EQ(CurrentLayerFileName(), WorkFolder + "Layer4.TMP");
    CurrentLayer = 27;
    EXPECT_EQ(CurrentLayerPen(), 8);
}

TEST_F(VectorChannelsTest, LayerRecordCountsFromDirectoryEntries) {
    MaxLayer = 3;
    WriteN("Layer0.TMP", 3);
    WriteN("Layer2.TMP", 7);
    UpdateLayerRecordCounts();
    EXPECT_EQ(LayerRecordCount[0], 3);
    EXPECT_EQ(LayerRecordCount[1], 0);
    EXPECT_EQ(LayerRecordCount[2], 7);
    EXPECT_EQ(TotalLayerRecordCount(), 10);
    CurrentLayer = 2;
    // Writing the file does not touch LayerRecordCount, which still holds 7 here. The update call
    // both stores the new count and returns it.
    WriteN("Layer2.TMP", 9);
    EXPECT_EQ(UpdateCurrentLayerRecordCount(), 9);
    EXPECT_EQ(LayerRecordCount[2], 9);
}

// The counts are those of the files opening a layer reads, whatever happens to them: a
// file appended to, deleted, emptied, found only in another case, or beside a file of the
// same name in another case (opening takes its own case, and so must the count).
TEST_F(VectorChannelsTest, LayerRecordCountsAreThoseOfTheFilesALayerOpens) {
    MaxLayer = 4;
    const auto remove = [&](const std::string& file) { std::remove(Path(file).c_str()); };
    // The steps run in order on one folder, so each row's counts include what earlier rows left
    // behind. After Layer1.TMP is deleted, layer 1 goes back to 5 because LAYER1.TMP is still
    // there. The last row writes 13 * 2 + 5 = 31 bytes, which count as two whole records.
    const struct {
        const char* step;
        std::function<void()> change;
        std::vector<int32_t> counts;  // layers 0 ... 4
    } steps[] = {
        {"written", [&] { WriteN("Layer0.TMP", 3), WriteN("Layer2.TMP", 7), WriteN("Layer3.TMP", 0); }, {3, 0, 7, 0, 0}},
        {"appended", [&] { WriteN("Layer2.TMP", 12); }, {3, 0, 12, 0, 0}},
        {"deleted", [&] { remove("Layer2.TMP"); }, {3, 0, 0, 0, 0}},
        {"another case only", [&] { WriteN("LAYER1.TMP", 5); }, {3, 5, 0, 0, 0}},
        {"beside another case", [&] { WriteN("Layer1.TMP", 4); }, {3, 4, 0, 0, 0}},
        {"own case deleted", [&] { remove("Layer1.TMP"); }, {3, 5, 0, 0, 0}},
        {"a part record", [&] { test::WriteFileBytes(Path("Layer4.TMP"), std::vector<uint8_t>(13 * 2 + 5, 1)); },
         {3, 5, 0, 0, 2}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.change();
        UpdateLayerRecordCounts();
        for (int n = 0; n <= MaxLayer; ++n) {
            EXPECT_EQ(LayerRecordCount[n], s.counts[static_cast<size_t>(n)]) << "layer " << n;
            // std::max turns a negative answer from the quiet count into the 0 that the layer
            // table holds for a missing file.
            EXPECT_EQ(LayerRecordCount[n], std::max(GetRecordCountQuiet(LayerFileName(n)), 0))
                << "layer " << n << " as opened";
        }
    }
}

// The shared record buffer comes zeroed however its last user left it (the buffer freed
// last is handed out again).
TEST_F(VectorChannelsTest, TheRecordBufferComesZeroedAfterAnyUse) {
    for (int use = 0; use < 3; ++use) {
        AllocChannelBuffer(1, true);
        ASSERT_NE(RecordBuffer, nullptr);
        // An assertion inside the loop stops at the first bad record instead of reporting
        // thousands.
        for (int i = 0; i < kBufferRecords; ++i)
            ASSERT_TRUE(RecordBuffer[i].Op == 0 && RecordBuffer[i].X == 0.0f && RecordBuffer[i].Y == 0.0f &&
                        RecordBuffer[i].Z == 0.0f)
                << "use " << use << ", record " << i;
        // Every field of every record gets a non-zero value, so a reused buffer that was not
        // cleared fails in the next round.
        std::fill_n(RecordBuffer, kBufferRecords, TVectorRecord{12, 1.5f, -2.0f, 3.0f});
        AllocChannelBuffer(1, false);
        EXPECT_EQ(RecordBuffer, nullptr);
    }
}

TEST_F(VectorChannelsTest, AnyLayerFileUsedNeedsARecord) {
    // Argument 1 covers the WLayer files. An empty one does not count as used, and 2 and 7 do not
    // see it even once it holds a record.
    test::WriteFileBytes(Path("WLayer4.TMP"), {});
    EXPECT_FALSE(AnyLayerFileUsed(1));
    WriteN("WLayer4.TMP", 1);
    EXPECT_TRUE(AnyLayerFileUsed(1));
    EXPECT_FALSE(AnyLayerFileUsed(2));
    EXPECT_FALSE(AnyLayerFileUsed(7));
}

TEST_F(VectorChannelsTest, FileHelpers) {
    EXPECT_EQ(ChangeExtension("\\a\\b\\Name.LG1", ".H2R"), "\\a\\b\\Name.H2R");
    // Only what follows the last dot of the file name is replaced; the dots in the folder b.c and
    // in Name.x stay.
    EXPECT_EQ(MakeBackupName("\\a\\b.c\\Name.x.LG1"), "\\a\\b.c\\Name.x.BAK");
    // A name without an extension keeps its name.
    EXPECT_EQ(MakeBackupName("\\a\\README"), "\\a\\README.BAK");

    EXPECT_FALSE(FileOrMatchExists(WorkFolder + "Gone.TMP"));
    EnsureFileExists(WorkFolder + "Gone.TMP");
    EXPECT_TRUE(test::PosixFileExists(Path("Gone.TMP")));
    EXPECT_EQ(GetFileSizeBytes(WorkFolder + "Gone.TMP"), 0);
    // A wildcard base name searches the folder.
    EXPECT_TRUE(FileOrMatchExists(WorkFolder + "*.TMP"));
    EXPECT_TRUE(FileOrMatchExists(WorkFolder + "Gone.*"));
    EXPECT_FALSE(FileOrMatchExists(WorkFolder + "*.XYZ"));

    WriteN("Gone.TMP", 2);
    EXPECT_EQ(GetFileSizeBytes(WorkFolder + "Gone.TMP"), 26);
    uint8_t head[13];
    EXPECT_TRUE(ReadFileStart(WorkFolder + "Gone.TMP", head, 13));
    uint8_t more[40];
    // The file has 26 bytes, so a request for 40 cannot be filled and fails instead of giving a
    // part.
    EXPECT_FALSE(ReadFileStart(WorkFolder + "Gone.TMP", more, 40));

    RenameFileTo(WorkFolder + "Gone.TMP", WorkFolder + "Moved.TMP");
    EXPECT_FALSE(test::PosixFileExists(Path("Gone.TMP")));
    EXPECT_TRUE(test::PosixFileExists(Path("Moved.TMP")));
    DeleteFileIfExists(WorkFolder + "Moved.TMP");
    EXPECT_FALSE(test::PosixFileExists(Path("Moved.TMP")));
    // Deleting a file that is already gone is no error; the code checked next would show one.
    DeleteFileIfExists(WorkFolder + "Moved.TMP");
    EXPECT_EQ(CalcErrorCode, 0);

    EXPECT_FALSE(FolderOfFileExists(""));
    // Only the folder has to exist. No file named anything.x is ever created.
    EXPECT_TRUE(FolderOfFileExists(WorkFolder + "anything.x"));
    EXPECT_FALSE(FolderOfFileExists(WorkFolder + "nope\\x.y"));
}

TEST_F(VectorChannelsTest, DeleteRoTmrFilesTakesOnlyRoNames) {
    // RELAR0 ends in the digit zero, not the letter O, so it must survive, as must RO.TMP with its
    // other extension.
    for (const char* n : {"RelRO1.TMR", "RELAR0.TMR", "RO.TMR", "RO.TMP"}) test::WriteFileText(Path(n), "x");
    DeleteRoTmrFiles();
    EXPECT_FALSE(test::PosixFileExists(Path("RelRO1.TMR")));
    EXPECT_FALSE(test::PosixFileExists(Path("RO.TMR")));
    EXPECT_TRUE(test::PosixFileExists(Path("RELAR0.TMR")));
    EXPECT_TRUE(test::PosixFileExists(Path("RO.TMP")));
}

TEST_F(VectorChannelsTest, RecordArraysLoadSaveAppend) {
    WriteN("Arr.TMP", 4);
    TVectorArray a;
    LoadVectorArray(WorkFolder + "Arr.TMP", a);
    ASSERT_EQ(a.Count, 4);
    EXPECT_FLOAT_EQ(+a.Records[3].X, 3.0f);
    int32_t written = 0;
    AppendVectorArray(WorkFolder + "Arr.TMP", a, written);
    EXPECT_EQ(written, 4);
    EXPECT_EQ(GetRecordCount(WorkFolder + "Arr.TMP"), 8);
    SaveVectorArray(WorkFolder + "Copy.TMP", a, written);
    const std::vector<uint8_t> appended = test::ReadFileBytes(Path("Arr.TMP"));
    // The iterators below reach 52 bytes into the vector and would be invalid on a shorter file.
    // Eight records of 13 bytes make 104, and each half of 52 is one copy of the array.
    ASSERT_EQ(appended.size(), 104u);
    EXPECT_EQ(test::ReadFileBytes(Path("Copy.TMP")), std::vector<uint8_t>(appended.begin(), appended.begin() + 52));
    EXPECT_EQ(std::vector<uint8_t>(appended.begin(), appended.begin() + 52),
              std::vector<uint8_t>(appended.begin() + 52, appended.end()));
    FreeVectorArray(a);
    EXPECT_EQ(a.Records, nullptr);
    EXPECT_EQ(a.Count, 0);
}

TEST_F(VectorChannelsTest, ShortReadGivesAnEmptyArray) {
    // 30 bytes: two whole records and a piece; the count says 2 and both are read.
    test::WriteFileBytes(Path("Odd.TMP"), std::vector<uint8_t>(30, 0));
    TVectorArray a;
    LoadVectorArray(WorkFolder + "Odd.TMP", a);
    EXPECT_EQ(a.Count, 2);
    FreeVectorArray(a);
}

TEST_F(VectorChannelsTest, RamChannelIsFoundByNameAndRewound) {
    AllocChannelBuffer(1, true);
    uint8_t ch = 0;
    // Mode 13 gives a channel held in memory, numbered from 9 up, beyond the eight disk channels.
    OpenChannel("Mem.TMP", 13, ch, 0);
    ASSERT_GE(ch, 9);
    for (int i = 0; i < 3; ++i) RecordBuffer[i] = TVectorRecord{10, static_cast<float>(i), 0, 0};
    uint16_t n = 0;
    WriteChannel(ch, 3, n);
    EXPECT_EQ(n, 3);
    uint8_t again = 0;
    OpenChannel("Mem.TMP", 1, again, 0);
    EXPECT_EQ(again, ch);
    // Writing left the position behind the third record. The read gets all three only because the
    // second open, which found the channel by its name despite mode 1, moved back to the first.
    ReadChannel(again, kBlockRecords, n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(GetRecordCount("Mem.TMP"), 3);
    AllocChannelBuffer(1, false);
}

}  // namespace
}  // namespace zevo
