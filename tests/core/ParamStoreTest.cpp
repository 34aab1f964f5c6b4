#include "core/ParamSections.h"
#include "core/ParamStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ToolRecord.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/SaveFaults.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

using test::PosixFileExists;
using test::ReadFileBytes;
using test::WriteFileBytes;
using Bytes = std::vector<uint8_t>;

// A whole store of 63,961 bytes (or another size) whose bytes follow a pattern seeded
// by `seed`, so that two stores are told apart by any byte. A whole store is made one
// that loads as it stands: the values the load checks are put into their ranges.
Bytes PatternStore(uint8_t seed, size_t size = kParamStoreSize) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
    if (size == static_cast<size_t>(kParamStoreSize)) {
        uint8_t* loaded = ParamStore;
        ParamStore = b.data();
        CheckParamSectionRanges();
        ParamStore = loaded;
    }
    return b;
}

Bytes BlockBytes() { return Bytes(ParamStore, ParamStore + kParamStoreSize); }

class ParamStoreTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetParamStore();
        CalcErrorCode = 0;
    }
    void TearDown() override {
        platform::ClearFaults();
        ResetParamStore();
        ResetMessages();  // the warning of a failed save opens the message file
        ProgramFolderTest::TearDown();
    }
    std::string Store() const { return Path("ZEVO.PAR"); }
    std::string NewCopy() const { return Path("ZEVOBak.PAR"); }
    std::string PreviousCopy() const { return Path("ZEVOAlt.PAR"); }

    // True when the block holds the factory defaults: the tool table of 200 default
    // tools, and zero bytes in a section that has no default routine.
    static bool HoldsFactoryDefaults() {
        if (ParamStore == nullptr) return false;
        TToolRecord first{}, last{};
        ReadParamSection(kToolTableSection, &first, sizeof first);
        std::memcpy(static_cast<void*>(&last), ParamStore + ParamSectionOffset(kToolTableSection) + 199 * 140, 140);
        const int32_t reserved = ParamSectionOffset(40);
        for (int32_t i = reserved; i < reserved + 512; ++i)
            if (ParamStore[i] != 0) return false;
        return first.Version == 53 && first.SnR == 2.0f && last.Version == 53 && last.EVZ == 1.0f;
    }
};

// ---- Section table -----------------------------------------------------------------

TEST_F(ParamStoreTest, SectionOffsetsFollowTheSectionTable) {
    // The offsets of the store's layout, section by section.
    const int32_t kOffsets[80] = {
        151,   304,   747,   1565,  1685,  1878,  4737,  4749,  4856,  4887,  5143,  5399,  5655,  5911,
        6167,  13677, 41677, 41737, 41786, 42003, 42054, 42310, 42870, 46945, 46973, 47007, 47094, 47350,
        47691, 47978, 48001, 48023, 48030, 48101, 48307, 48563, 48630, 48642, 52644, 52804, 53060, 53572,
        54084, 54201, 54282, 54725, 55145, 55407, 55418, 55439, 55695, 55951, 56207, 56724, 56985, 56995,
        57003, 57207, 57249, 57348, 57373, 57391, 57647, 57662, 57679, 60239, 60709, 60735, 60991, 61153,
        61154, 61314, 61320, 61324, 61580, 61780, 63439, 63457, 63801, 63811};
    for (int16_t n = 0; n < kParamSectionCount; ++n) {
        EXPECT_EQ(ParamSectionOffset(n), kOffsets[n]) << "section " << n;
        const int32_t next = n + 1 < kParamSectionCount ? kOffsets[n + 1] : kParamStoreSize;
        EXPECT_EQ(ParamSectionOffset(n) + ParamSectionSize[n], next) << "size of section " << n;
    }
}

TEST_F(ParamStoreTest, SectionOffsetOutsideTheTable) {
    const struct {
        int16_t section;
        int32_t offset;
    } kCases[] = {{-1, 0}, {-32768, 0}, {80, 63961}, {999, 63961}, {0, 151}, {15, 13677}, {69, 61153}, {79, 63811}};
    for (const auto& c : kCases) EXPECT_EQ(ParamSectionOffset(c.section), c.offset) << "section " << c.section;
}

TEST_F(ParamStoreTest, OneByteSectionLiesBetweenItsNeighbours) {
    LoadParamStore();
    const uint8_t fill[16] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                              0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    const Bytes before = BlockBytes();
    // A length beyond the section is cut to its one byte.
    WriteParamSection(69, fill, sizeof fill);
    const Bytes after = BlockBytes();
    for (int32_t i = 0; i < kParamStoreSize; ++i) {
        if (i == 61153) {
            EXPECT_EQ(after[i], 0xEE);
        } else if (after[i] != before[i]) {
            ADD_FAILURE() << "byte " << i << " changed";
            break;
        }
    }
    uint8_t got[4] = {1, 2, 3, 4};
    ReadParamSection(69, got, sizeof got);
    EXPECT_EQ(got[0], 0xEE);
    EXPECT_EQ(got[1], 2) << "bytes beyond the section's size are not written";
}

TEST_F(ParamStoreTest, SectionsWithoutAStoreReadAsZeroAndIgnoreWrites) {
    uint8_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    WriteParamSection(3, buffer, sizeof buffer);
    ReadParamSection(3, buffer, sizeof buffer);
    for (uint8_t b : buffer) EXPECT_EQ(b, 0);
}

// ---- Loading -------------------------------------------------------------------------

TEST_F(ParamStoreTest, WholeStoreIsLoadedAsItIs) {
    const Bytes file = PatternStore(3);
    WriteFileBytes(Store(), file);
    LoadParamStore();
    ASSERT_NE(ParamStore, nullptr);
    EXPECT_EQ(BlockBytes(), file);
    EXPECT_EQ(CalcErrorCode, 0);
}

// A missing store (the first start) and an emptied one (the request for the defaults) are
// rebuilt without a word; a damaged one is kept as "ZEVOBad.PAR", named in the event log,
// and the rebuild is said once: the next start finds the emptied file and says nothing.
TEST_F(ParamStoreTest, MissingOrWronglySizedStoreWithoutCopiesGetsFactoryDefaults) {
    const struct {
        const char* what;
        long size;  // -1: no file
    } kCases[] = {{"missing", -1}, {"empty", 0}, {"one byte short", 63960}, {"one byte long", 63962}, {"tiny", 5}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        ResetParamStore();
        platform::script::Reset();
        for (const auto& f : {Store(), Path("ZEVOBad.PAR")}) std::filesystem::remove(f);
        test::WriteFileText(Path("MENUREC.TXT"), "");
        const bool damaged = c.size > 0;
        const Bytes bytes = PatternStore(0xAB, static_cast<size_t>(std::max(c.size, 0L)));
        if (c.size >= 0) WriteFileBytes(Store(), bytes);
        if (damaged) platform::script::PushBoxAnswer(platform::IDOK);
        LoadParamStore();
        EXPECT_TRUE(HoldsFactoryDefaults());
        // The rebuilt store's file stays empty until the next save.
        ASSERT_TRUE(PosixFileExists(Store()));
        EXPECT_EQ(std::filesystem::file_size(Store()), 0u);
        ASSERT_EQ(platform::script::BoxesShown().size(), damaged ? 1u : 0u);
        EXPECT_EQ(PosixFileExists(Path("ZEVOBad.PAR")), damaged);
        if (!damaged) continue;
        EXPECT_EQ(ReadFileBytes(Path("ZEVOBad.PAR")), bytes);
        EXPECT_EQ(platform::script::BoxesShown()[0].text,
                  DosTextToAnsi(GetMessageText(4980, -39) + "\r\n" + GetMessageText(4981, -39)));
        const std::string log = test::ReadFileText(Path("MENUREC.TXT"));
        EXPECT_NE(log.find("\"ZEVO.PAR\" " + std::to_string(c.size) + " Bytes -> \"ZEVOBad.PAR\""), std::string::npos)
            << log;

        ResetParamStore();
        LoadParamStore();
        EXPECT_TRUE(HoldsFactoryDefaults());
        EXPECT_EQ(platform::script::BoxesShown().size(), 1u) << "said once";
    }
}

// A store of the right size whose values the range checks must replace (random bytes) is
// loaded repaired, and the start says so: the warning names each section with the number of
// values replaced, "ZEVOBad.PAR" keeps the file as it was, the event log names the sections.
// The same store saved and loaded again says nothing.
TEST_F(ParamStoreTest, AStoreOfRandomBytesIsRepairedAndTheStartSaysWhat) {
    Bytes random(kParamStoreSize);
    uint32_t state = 12345;
    for (uint8_t& b : random) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
    }
    WriteFileBytes(Store(), random);
    test::WriteFileText(Path("MENUREC.TXT"), "");
    platform::script::PushBoxAnswer(platform::IDOK);
    LoadParamStore();
    ASSERT_NE(ParamStore, nullptr);
    ASSERT_EQ(platform::script::BoxesShown().size(), 1u);
    const std::string box = platform::script::BoxesShown()[0].text;
    EXPECT_EQ(box.find(DosTextToAnsi(GetMessageText(5764, -39))), 0u) << box;
    for (int16_t name : {5771, 5772})  // the NC dialects and the machine are always hit
        EXPECT_NE(box.find(DosTextToAnsi(GetMessageText(name, -39)) + ": "), std::string::npos) << box;
    EXPECT_NE(box.find(DosTextToAnsi(GetMessageText(5767, -39))), std::string::npos) << box;
    EXPECT_EQ(ReadFileBytes(Path("ZEVOBad.PAR")), random);
    EXPECT_EQ(ReadFileBytes(Store()), random) << "the store file itself changes only with the next save";
    const std::string log = test::ReadFileText(Path("MENUREC.TXT"));
    EXPECT_NE(log.find("\"ZEVO.PAR\" 22: "), std::string::npos) << log;
    EXPECT_NE(log.find("\"ZEVO.PAR\" -> \"ZEVOBad.PAR\""), std::string::npos) << log;

    SaveParamStore();
    ResetParamStore();
    LoadParamStore();
    EXPECT_EQ(platform::script::BoxesShown().size(), 1u) << "a repaired store loads without a word";
}

TEST_F(ParamStoreTest, DamagedStoreFallsBackToAValidSaveCopy) {
    const Bytes previous = PatternStore(1);  // "ZEVOAlt.PAR"
    const Bytes newer = PatternStore(2);     // "ZEVOBak.PAR"
    enum Expect { Previous, Newer, Defaults };
    const struct {
        const char* what;
        long storeSize;  // -1 missing
        bool previousValid, previousPresent;
        bool newerValid, newerPresent;
        Expect expect;
    } kCases[] = {
        {"missing store, both copies", -1, true, true, true, true, Previous},
        {"short store, both copies", 63960, true, true, true, true, Previous},
        {"long store, only the new copy", 63962, false, false, true, true, Newer},
        {"missing store, damaged previous copy", -1, false, true, true, true, Newer},
        {"missing store, both copies damaged", -1, false, true, false, true, Defaults},
        {"missing store, no copies", -1, false, false, false, false, Defaults},
        // An emptied store is the request for factory defaults (the recovery commands).
        {"emptied store, both copies", 0, true, true, true, true, Defaults},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        ResetParamStore();
        for (const auto& f : {Store(), PreviousCopy(), NewCopy()}) std::filesystem::remove(f);
        if (c.storeSize >= 0) WriteFileBytes(Store(), PatternStore(9, static_cast<size_t>(c.storeSize)));
        if (c.previousPresent) WriteFileBytes(PreviousCopy(), c.previousValid ? previous : PatternStore(1, 100));
        if (c.newerPresent) WriteFileBytes(NewCopy(), c.newerValid ? newer : PatternStore(2, 63960));
        LoadParamStore();
        ASSERT_NE(ParamStore, nullptr);
        switch (c.expect) {
            case Previous: EXPECT_EQ(BlockBytes(), previous); break;
            case Newer: EXPECT_EQ(BlockBytes(), newer); break;
            case Defaults: EXPECT_TRUE(HoldsFactoryDefaults()); break;
        }
        // Loading never changes a save copy.
        if (c.previousPresent) {
            EXPECT_EQ(ReadFileBytes(PreviousCopy()), c.previousValid ? previous : PatternStore(1, 100));
        }
    }
}

// ---- Saving --------------------------------------------------------------------------

TEST_F(ParamStoreTest, SaveKeepsThePreviousStoreAsSaveCopy) {
    const Bytes old = PatternStore(5);
    WriteFileBytes(Store(), old);
    WriteFileBytes(PreviousCopy(), PatternStore(6));  // an older copy, replaced
    LoadParamStore();
    const uint8_t changed[3] = {'X', 'Y', 'Z'};
    WriteParamSection(17, changed, sizeof changed);
    const Bytes saved = BlockBytes();

    SaveParamStore();

    EXPECT_EQ(ReadFileBytes(Store()), saved);
    EXPECT_EQ(ReadFileBytes(PreviousCopy()), old);
    EXPECT_FALSE(PosixFileExists(NewCopy()));
    EXPECT_EQ(CalcErrorCode, 0);
    // The head went through unchanged.
    EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + kParamHeadSize, old.begin()));
}

TEST_F(ParamStoreTest, SaveAfterRebuildWritesTheDefaultsAndKeepsTheOlderCopy) {
    // A damaged store and no valid copy: defaults. The damaged file is no store, so the
    // save does not put it in place of the previous copy.
    WriteFileBytes(Store(), PatternStore(7, 63960));
    WriteFileBytes(PreviousCopy(), PatternStore(8, 10));
    platform::script::PushBoxAnswer(platform::IDOK);  // the settings were rebuilt
    LoadParamStore();
    ASSERT_TRUE(HoldsFactoryDefaults());
    LoadOrSaveParamStore(false);
    EXPECT_EQ(ParamStore, nullptr);
    ASSERT_EQ(std::filesystem::file_size(Store()), static_cast<uintmax_t>(kParamStoreSize));
    EXPECT_EQ(ReadFileBytes(PreviousCopy()), PatternStore(8, 10));

    LoadParamStore();
    EXPECT_TRUE(HoldsFactoryDefaults());
}

TEST_F(ParamStoreTest, StoreLoadedFromACopyIsSavedWithoutLosingTheCopy) {
    const Bytes previous = PatternStore(11);
    WriteFileBytes(PreviousCopy(), previous);
    LoadParamStore();  // "ZEVO.PAR" missing
    ASSERT_EQ(BlockBytes(), previous);
    SaveParamStore();
    EXPECT_EQ(ReadFileBytes(Store()), previous);
    EXPECT_EQ(ReadFileBytes(PreviousCopy()), previous);
}

// A fault at any step of a save leaves "ZEVO.PAR" either byte for byte the previous
// store or byte for byte the new one, never anything else and never missing.
TEST_F(ParamStoreTest, FaultAtAnyStepOfASaveLeavesAWholeStore) {
    using platform::FileOp;
    enum Result { OldStore, NewStore };
    const struct {
        const char* what;
        FileOp op;
        const char* file;
        int error;
        Result result;
        int32_t code;  // CalcErrorCode afterwards
    } kCases[] = {
        {"creating the new copy (tried again)", FileOp::Create, "ZEVOBak", 5, NewStore, 1001},
        {"writing the new copy (tried again)", FileOp::Write, "ZEVOBak", 112, NewStore, 1011},
        {"reading the new copy back (tried again)", FileOp::Read, "ZEVOBak", 30, NewStore, 1011},
        {"opening the store to keep it", FileOp::Open, "ZEVO.PAR", 5, NewStore, 1001},
        {"writing the previous copy", FileOp::Write, "ZEVOAlt", 112, NewStore, 1011},
        {"replacing the store", FileOp::Move, "ZEVOBak", 5, OldStore, 1006},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        ResetParamStore();
        for (const auto& f : {Store(), PreviousCopy(), NewCopy()}) std::filesystem::remove(f);
        const Bytes old = PatternStore(21);
        WriteFileBytes(Store(), old);
        LoadParamStore();
        const uint8_t changed[4] = {1, 2, 3, 4};
        WriteParamSection(42, changed, sizeof changed);
        const Bytes fresh = BlockBytes();
        CalcErrorCode = 0;

        platform::InjectFault(c.op, 1, c.error, c.file);
        SaveParamStore();
        platform::ClearFaults();

        EXPECT_EQ(ReadFileBytes(Store()), c.result == OldStore ? old : fresh);
        EXPECT_EQ(CalcErrorCode, c.code);
    }
    EXPECT_TRUE(platform::script::BoxesShown().empty());
}

// The previous store is written under a temporary name and renamed: a kill or a full
// disk while it is written leaves the older "ZEVOAlt.PAR" whole (it was cut to 0 bytes, or
// to what fitted, when it was copied over in place), and no temporary stays behind.
TEST_F(ParamStoreTest, AFailedCopyOfThePreviousStoreLeavesTheOlderCopyWhole) {
    for (const auto& c : test::kSaveFaults) {
        SCOPED_TRACE(c.what);
        ResetParamStore();
        const Bytes older = PatternStore(51), current = PatternStore(52);
        WriteFileBytes(PreviousCopy(), older);
        WriteFileBytes(Store(), current);
        // A temporary that a killed save left behind is no obstacle.
        WriteFileBytes(PreviousCopy() + "~", PatternStore(53, 24576));
        LoadParamStore();
        const uint8_t changed[2] = {7, 7};
        WriteParamSection(3, changed, sizeof changed);
        const Bytes fresh = BlockBytes();

        platform::InjectFault(c.op, 1, c.error, "ZEVOAlt", c.times);
        SaveParamStore();
        platform::ClearFaults();

        EXPECT_EQ(ReadFileBytes(PreviousCopy()), older);
        EXPECT_FALSE(PosixFileExists(PreviousCopy() + "~"));
        EXPECT_EQ(ReadFileBytes(Store()), fresh) << "the store itself is saved";
    }
}

// Every file a save puts in place reaches the disk before its rename, and the rename
// after it: the new copy is synced, renamed over the store, and the folder synced.
TEST_F(ParamStoreTest, TheSaveSyncsEachFileBeforeItsRenameAndTheFolderAfterIt) {
    WriteFileBytes(Store(), PatternStore(61));
    LoadParamStore();
    platform::RecordFileOps(true);
    SaveParamStore();
    std::vector<platform::FileOpRecord> ops = platform::RecordedFileOps();
    platform::RecordFileOps(false);

    // The order of syncs and moves, with the names they touched.
    std::vector<std::string> steps;
    for (const auto& op : ops) {
        if (op.op == platform::FileOp::Sync)
            steps.push_back("sync " + op.path.substr(op.path.find_last_of('/', op.path.size() - 2) + 1));
        if (op.op == platform::FileOp::Move)
            steps.push_back("move " + op.path.substr(op.path.rfind('/') + 1) + " " + op.target.substr(op.target.rfind('/') + 1));
    }
    const std::string folderName = std::filesystem::path(Folder()).parent_path().filename().string() + "/";
    EXPECT_EQ(steps, (std::vector<std::string>{"sync ZEVOAlt.PAR~", "move ZEVOAlt.PAR~ ZEVOAlt.PAR", "sync " + folderName,
                                               "sync ZEVOBak.PAR", "move ZEVOBak.PAR ZEVO.PAR", "sync " + folderName}));
    EXPECT_EQ(ReadFileBytes(Store()), BlockBytes());
}

TEST_F(ParamStoreTest, AFailedSyncLeavesTheOldStoreAndTheVerifiedCopy) {
    const Bytes old = PatternStore(71);
    WriteFileBytes(Store(), old);
    LoadParamStore();
    const uint8_t changed[1] = {9};
    WriteParamSection(5, changed, sizeof changed);
    const Bytes fresh = BlockBytes();
    platform::InjectFault(platform::FileOp::Sync, 1, platform::kErrWriteFault, "ZEVOBak");
    SaveParamStore();
    EXPECT_EQ(ReadFileBytes(Store()), old);
    EXPECT_EQ(ReadFileBytes(NewCopy()), fresh);
    EXPECT_EQ(CalcErrorCode, kErrRename);
}

TEST_F(ParamStoreTest, FailedRenameLeavesTheVerifiedCopyAndTheNextStartLoadsTheOldStore) {
    const Bytes old = PatternStore(31);
    WriteFileBytes(Store(), old);
    LoadParamStore();
    const uint8_t changed[2] = {0x55, 0xAA};
    WriteParamSection(0, changed, sizeof changed);
    const Bytes fresh = BlockBytes();
    platform::InjectFault(platform::FileOp::Move, 1, 5, "ZEVOBak");
    LoadOrSaveParamStore(false);

    EXPECT_EQ(ReadFileBytes(Store()), old);
    EXPECT_EQ(ReadFileBytes(NewCopy()), fresh);
    LoadParamStore();
    EXPECT_EQ(BlockBytes(), old);
}

TEST_F(ParamStoreTest, SaveThatCannotBeVerifiedWarnsAndLeavesTheStore) {
    const Bytes old = PatternStore(41);
    WriteFileBytes(Store(), old);
    WriteFileBytes(PreviousCopy(), PatternStore(42));
    LoadParamStore();
    const uint8_t changed[1] = {0};
    WriteParamSection(79, changed, sizeof changed);
    // The new copy's name is taken by a folder: every one of the three tries fails.
    std::filesystem::create_directory(NewCopy());
    platform::script::PushBoxAnswer(platform::IDOK);

    SaveParamStore();

    EXPECT_EQ(ReadFileBytes(Store()), old);
    EXPECT_EQ(ReadFileBytes(PreviousCopy()), PatternStore(42));
    ASSERT_EQ(platform::script::BoxesShown().size(), 1u);
    const auto& box = platform::script::BoxesShown()[0];
    EXPECT_EQ(box.caption, "ZEVO");
    EXPECT_NE(box.text.find("\r\n"), std::string::npos) << "two messages on two lines";
    EXPECT_NE(CalcErrorCode, 0);
}

// ---- Defaults ------------------------------------------------------------------------

TEST_F(ParamStoreTest, DefaultsLeaveTheHeadAndRewriteEverySection) {
    WriteFileBytes(Store(), PatternStore(51));
    LoadParamStore();
    const Bytes loaded = BlockBytes();
    SetAllParamDefaults();
    const Bytes defaults = BlockBytes();
    EXPECT_TRUE(std::equal(defaults.begin(), defaults.begin() + kParamHeadSize, loaded.begin()));
    EXPECT_TRUE(HoldsFactoryDefaults());
    for (int16_t n = 0; n < kParamSectionCount; ++n) {
        if (ParamSectionDefaults[n] != nullptr) continue;
        const int32_t start = ParamSectionOffset(n);
        for (int32_t i = start; i < start + ParamSectionSize[n]; ++i)
            if (defaults[i] != 0) {
                ADD_FAILURE() << "section " << n << " without defaults holds byte " << i;
                break;
            }
    }
}

}  // namespace
}  // namespace zevo
