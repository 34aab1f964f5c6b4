/*
 * Pins down the text format of the property store and what happens to it on change and failure.
 * EIGENSCH.TMP holds a header of # and six digits per property, followed by its data line; a
 * change is written to EIGENSCH.TMP~, the old store becomes EIGENSCH.BAK, and the new file takes
 * its name. The tests compare these files byte for byte after writes, deletions and injected
 * faults. Others cover the tag arithmetic, the mapping of line keys to op codes and the record
 * buffer that carries a line in and out of the store.
 */
#include "reliefmodel/PropertyStore.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/CheckedFiles.h"
#include "platform/Files.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class PropertyStoreTest : public test::ProgramFolderTest {
protected:
    std::string Store() { return test::ReadFileText(Path("EIGENSCH.TMP")); }
    void SetStore(const std::string& text) { test::WriteFileText(Path("EIGENSCH.TMP"), text); }
    // A fresh record for each call, so text from an earlier read cannot pass for a result.
    std::string Read(int32_t n) {
        TPropertyRecord record;
        ReadPropertyRecord(n, record);
        return record.str();
    }
    void Write(int32_t n, const std::string& data) {
        TPropertyRecord record;
        record = data;
        WritePropertyRecord(n, record);
    }
};

TEST_F(PropertyStoreTest, NewStoreStartsAtOneAndWritesTheSixDigitHeader) {
    // Asking for a number creates the missing store but reserves nothing: the answer moves to 2
    // only after property 1 has been written.
    EXPECT_EQ(NextPropertyNumber(), 1);
    EXPECT_TRUE(test::PosixFileExists(Path("EIGENSCH.TMP")));
    Write(1, "BOHRUN 2.5");
    EXPECT_EQ(Store(), "#000001\r\nBOHRUN 2.5\r\n");
    EXPECT_EQ(NextPropertyNumber(), 2);
    EXPECT_EQ(FormatPropertyHeader(123), "#000123");
}

TEST_F(PropertyStoreTest, ReplacementKeepsItsPlaceAndANewNumberIsAppended) {
    // A property reaches from its header to the next one. Replacing number 7 therefore also
    // removes the stray line behind its data, while the line before the first header belongs to no
    // property and is kept.
    SetStore("Kopfzeile\r\n#000007\r\nTASCHE 1\r\nRest\r\n#000008\r\nSENKUN 1 2 3 4\r\n");
    Write(7, "TASCHE 2");
    EXPECT_EQ(Store(), "Kopfzeile\r\n#000007\r\nTASCHE 2\r\n#000008\r\nSENKUN 1 2 3 4\r\n");
    EXPECT_EQ(test::ReadFileText(Path("EIGENSCH.BAK")),
              "Kopfzeile\r\n#000007\r\nTASCHE 1\r\nRest\r\n#000008\r\nSENKUN 1 2 3 4\r\n");
    Write(9, "BOHRUN 1");
    EXPECT_EQ(Store(), "Kopfzeile\r\n#000007\r\nTASCHE 2\r\n#000008\r\nSENKUN 1 2 3 4\r\n#000009\r\nBOHRUN 1\r\n");
    EXPECT_EQ(NextPropertyNumber(), 10);
}

TEST_F(PropertyStoreTest, HeaderWithoutDataLineReadsAsEmpty) {
    // Number 3 is followed at once by another header, which must not be taken for its data. Number
    // 5 ends the file without a line end, and 6 does not exist; all three read as empty.
    SetStore("#000003\r\n#000004\r\nKONTUR 1\r\n#000005");
    EXPECT_EQ(Read(3), "");
    EXPECT_EQ(Read(4), "KONTUR 1");
    EXPECT_EQ(Read(5), "");
    EXPECT_EQ(Read(6), "");
}

TEST_F(PropertyStoreTest, OnlyCharactersTwoToSevenMakeAHeader) {
    // Text behind the sixth digit is ignored, so the first header counts as 12. In the second line
    // the six characters after # are not all digits, so it is no header and the next free number
    // is 13.
    SetStore("#000012 mehr Text\r\nA 1\r\n#12 xx\r\nB 2\r\n");
    EXPECT_EQ(Read(12), "A 1");
    int32_t n = 0;
    EXPECT_TRUE(ParsePropertyHeader("#000012", n));
    EXPECT_EQ(n, 12);
    EXPECT_FALSE(ParsePropertyHeader("#12 xx", n));
    EXPECT_FALSE(ParsePropertyHeader("#", n));
    EXPECT_FALSE(ParsePropertyHeader("000012", n));
    EXPECT_EQ(NextPropertyNumber(), 13);
}

TEST_F(PropertyStoreTest, MissingStoreReadsEmptyWithTheOpenError) {
    // Reading does not create the store as NextPropertyNumber does. The empty text alone would
    // look like an unknown number; the error code tells the two apart.
    EXPECT_EQ(Read(1), "");
    EXPECT_EQ(CalcErrorCode, kErrResetText);
}

TEST_F(PropertyStoreTest, LongLinesAreReadToTwoHundredFiftyFiveCharacters) {
    // The 45 characters beyond the limit are skipped up to the line end, so the next header is
    // still found at the start of a line.
    SetStore("#000001\r\n" + std::string(300, 'x') + "\r\n#000002\r\nB\r\n");
    EXPECT_EQ(Read(1).size(), 255u);
    EXPECT_EQ(Read(2), "B");
}

TEST_F(PropertyStoreTest, ContourStartTags) {
    // A link is -1000 minus the number: -1002 gives 2, and 31999 is the highest, at -32999. The
    // machining tags, a NaN and -33000 lie outside and give -1. A fraction does no harm: -1012.4
    // still gives 12.
    const std::pair<float, int32_t> cases[] = {{0.0f, -1},        {-1.0f, -1},      {-2.0f, -1},
                                               {-4.0f, -1},       {-1002.0f, 2},    {-1000.0f - 31999.0f, 31999},
                                               {-33000.0f, -1},   {NAN, -1},        {-1012.4f, 12}};
    for (const auto& [z, n] : cases) EXPECT_EQ(DecodePropertyNumber(z), n) << z;
    float z = 0.0f;
    // Number 0 is no link, so the tag stays 0 and does not become -1000.
    EncodePropertyNumber(z, 0);
    EXPECT_EQ(z, 0.0f);
    EncodePropertyNumber(z, 7);
    EXPECT_EQ(z, -1007.0f);
}

TEST_F(PropertyStoreTest, DeletingAPropertyLeavesTheOthersInOrder) {
    std::string store;
    for (int n = 5; n <= 9; ++n) store += FormatPropertyHeader(n) + "\r\nKONTUR " + std::to_string(n) + "\r\n";
    SetStore(store);
    DeletePropertyRecord(7);
    EXPECT_EQ(Store(), "#000005\r\nKONTUR 5\r\n#000006\r\nKONTUR 6\r\n#000008\r\nKONTUR 8\r\n#000009\r\nKONTUR 9\r\n");
    EXPECT_EQ(test::ReadFileText(Path("EIGENSCH.BAK")), store);
    // A write straight after the deletion shows that the remaining properties are still found in
    // their right places.
    Write(6, "ELLIPS 1 2 3 4");
    EXPECT_EQ(Store(), "#000005\r\nKONTUR 5\r\n#000006\r\nELLIPS 1 2 3 4\r\n#000008\r\nKONTUR 8\r\n#000009\r\nKONTUR 9\r\n");
    const std::string before = Store();
    // No property has number 42, so the store must stay as it is.
    DeletePropertyRecord(42);
    EXPECT_EQ(Store(), before);
    // Numbers are not retired: with 9 gone the highest is 8, so 9 is given out again. An object
    // still tagged -1009 would then point at the new property.
    DeletePropertyRecord(9);
    EXPECT_EQ(NextPropertyNumber(), 9);
    EXPECT_FALSE(test::PosixFileExists(Path("EIGENSCH.TMP~")));
}

TEST_F(PropertyStoreTest, DeletingTheLastPropertyDropsItsStrayLines) {
    // The last property runs to the end of the file, so the stray line behind it goes too; the
    // line before the first header stays.
    SetStore("Vorspann\r\n#000001\r\nA 1\r\n#000002\r\nB 2\r\nRest\r\n");
    DeletePropertyRecord(2);
    EXPECT_EQ(Store(), "Vorspann\r\n#000001\r\nA 1\r\n");
}

TEST_F(PropertyStoreTest, OpCodesComeFromTheKeyTableByteForByte) {
    // The first two keys differ from the next two in a single byte, and just the first pair is
    // known. Lower case does not match either. A key with nothing behind it is accepted, as for
    // number 6, whereas 7 has no data line and gives 0 like the missing 99.
    SetStore("#000001\r\nSCHR\xC4G 1 2\r\n#000002\r\nEINF\xDCG 3 4\r\n#000003\r\nSCHR\x8EG 1\r\n"
             "#000004\r\nEINF\x9AG 1\r\n#000005\r\nkontur 1\r\n#000006\r\nSCULPT\r\n#000007\r\n#000008\r\nBOHRUN 1\r\n");
    const std::pair<int32_t, int16_t> cases[] = {{1, -995}, {2, -974}, {3, 0}, {4, 0}, {5, 0},
                                                 {6, -958}, {7, 0},    {8, -999}, {99, 0}};
    for (const auto& [n, op] : cases) EXPECT_EQ(GetPropertyOpCode(n), op) << n;
    // Every key of the table maps to its own op code.
    for (const TPropertyKey& key : kPropertyKeys) {
        EXPECT_EQ(std::string(key.Key).size(), kPropertyKeyLength);
        EXPECT_EQ(PropertyOpCodeOfLine(std::string(key.Key) + " 1"), key.Op) << key.Key;
    }
    // Shorter than a key, so it must not match as the beginning of one.
    EXPECT_EQ(PropertyOpCodeOfLine("SCHR"), 0);
}

TEST_F(PropertyStoreTest, RecordBufferKeepsItsKey) {
    TPropertyRecord record;
    SetPropertyValue(record, "KONTUR", "\"a.pro\" 1");
    EXPECT_EQ(record.str(), "KONTUR \"a.pro\" 1");
    SetPropertyValue(record, "KONTUR", "2");
    EXPECT_EQ(record.str(), "KONTUR 2");
    // A record that already holds one key refuses a value for another and stays unchanged; an
    // empty record takes any key.
    SetPropertyValue(record, "ELLIPS", "3");
    EXPECT_EQ(record.str(), "KONTUR 2");
    // The value text begins right behind the key, so the separating blank is part of it. The
    // optional last argument limits its length: 1 leaves just that blank.
    EXPECT_EQ(GetPropertyValueText(record, "KONTUR"), " 2");
    EXPECT_EQ(GetPropertyValueText(record, "ELLIPS"), "");
    EXPECT_EQ(GetPropertyValueText(record, "KONTUR", 1), " ");
    SetPropertyValue(record, "KONTUR", std::string(300, '7'));
    EXPECT_EQ(record.size(), 255u);

    // This call writes straight into the store, so the result is read back from there and not from
    // the record.
    SetReliefInsertProperty(4, "\"neu.rel\" 1 2 3");
    EXPECT_EQ(Read(4), "RELIEF \"neu.rel\" 1 2 3");
    EXPECT_EQ(GetPropertyOpCode(4), -990);
}

// A backup name that cannot be taken (a folder is there) must not cost the store: the
// new store is complete and readable, the folder stays.
TEST_F(PropertyStoreTest, BlockedBackupNameLeavesTheNewStoreComplete) {
    SetStore("#000001\r\nA 1\r\n#000002\r\nB 2\r\n");
    ASSERT_EQ(platform::CreateFolder(Path("EIGENSCH.BAK")), 0);
    Write(2, "B 3");
    EXPECT_EQ(Store(), "#000001\r\nA 1\r\n#000002\r\nB 3\r\n");
    EXPECT_EQ(Read(1), "A 1");
    EXPECT_EQ(Read(2), "B 3");
    // The new store is in place, but the failed backup is still reported through the error code.
    EXPECT_NE(CalcErrorCode, 0);
    // The folder still blocks the name and the error code is still set; neither may stop the next
    // change.
    DeletePropertyRecord(1);
    EXPECT_EQ(Store(), "#000002\r\nB 3\r\n");
    EXPECT_FALSE(test::PosixFileExists(Path("EIGENSCH.TMP~")));
}

// Failures while the store is read or the new store written leave store and backup as
// they were; a failed last rename puts the old store back.
TEST_F(PropertyStoreTest, FailedWriteOrRenameKeepsStoreAndBackup) {
    const std::string old = "#000001\r\nA 1\r\n";
    struct Case {
        platform::FileOp op;
        int nth;
        const char* filter;
        bool backupKept;
    };
    // In the last row the second rename fails, after the store has already been moved to the
    // backup name. Putting it back uses up the backup, so the earlier backup text is not expected
    // there.
    const Case cases[] = {{platform::FileOp::Open, 1, "EIGENSCH.TMP", true},
                          {platform::FileOp::Read, 1, "EIGENSCH.TMP", true},
                          {platform::FileOp::Write, 1, "EIGENSCH.TMP~", true},
                          {platform::FileOp::Create, 1, "EIGENSCH.TMP~", true},
                          {platform::FileOp::Move, 2, "EIGENSCH", false}};
    for (const Case& c : cases) {
        SetStore(old);
        test::WriteFileText(Path("EIGENSCH.BAK"), "alt\r\n");
        platform::InjectFault(c.op, c.nth, platform::kErrDiskFull, c.filter);
        Write(1, "A 2");
        platform::ClearFaults();
        EXPECT_EQ(Store(), old) << static_cast<int>(c.op);
        if (c.backupKept) {
            EXPECT_EQ(test::ReadFileText(Path("EIGENSCH.BAK")), "alt\r\n");
        }
        EXPECT_FALSE(test::PosixFileExists(Path("EIGENSCH.TMP~")));
        EXPECT_NE(CalcErrorCode, 0);
        // Cleared so that the error of one case cannot satisfy the check of the next.
        CalcErrorCode = 0;
    }
}

TEST_F(PropertyStoreTest, WritingWithoutAStoreMakesOneWithTheProperty) {
    // Without a store there is nothing to back up, and a backup from earlier must not remain
    // beside the new store.
    test::WriteFileText(Path("EIGENSCH.BAK"), "alt\r\n");
    Write(3, "A 1");
    EXPECT_EQ(Store(), "#000003\r\nA 1\r\n");
    EXPECT_FALSE(test::PosixFileExists(Path("EIGENSCH.BAK")));
}

// The lines kept from the last change are used only while the file still holds what
// was written: a store changed from outside in between is read anew.
TEST_F(PropertyStoreTest, AStoreChangedFromOutsideIsReadAnew) {
    Write(1, "A 1");
    Write(2, "B 2");
    SetStore("#000001\r\nX 9\r\n#000002\r\nB 2\r\n");  // same size, other bytes
    Write(3, "C 3");
    EXPECT_EQ(Store(), "#000001\r\nX 9\r\n#000002\r\nB 2\r\n#000003\r\nC 3\r\n");
    EXPECT_EQ(test::ReadFileText(Path("EIGENSCH.BAK")), "#000001\r\nX 9\r\n#000002\r\nB 2\r\n");
    // The reset empties the store, and lines kept in memory must go with it, or properties 1 to 3
    // would return with the next write.
    ResetPropertyFile();
    Write(4, "D 4");
    EXPECT_EQ(Store(), "#000004\r\nD 4\r\n");
    // A data line the text reader would split is not kept: the next change reads the file.
    Write(5, "E\r5");
    // The fresh read ends a line at the lone carriage return, so the data of 5 comes back as two
    // lines, and both are written out with full line ends.
    Write(6, "F 6");
    EXPECT_EQ(Store(), "#000004\r\nD 4\r\n#000005\r\nE\r\n5\r\n#000006\r\nF 6\r\n");
}

}  // namespace
}  // namespace zevo
