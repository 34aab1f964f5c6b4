// LANG driver projects: the layout of the file, the tool entries of the paths with their
// record ranges, names, pens and lengths, the limit of 100 paths, and paths that end
// beyond the counted headers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "formats/LangLdp.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/SaveFaults.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "tooltable/ToolHeader.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;
using Bytes = std::vector<uint8_t>;

Records Header(uint16_t number, const std::string& name, uint16_t pen, bool withPen = true) {
    TToolRecord tool{};
    InitToolRecord(tool, static_cast<int16_t>(pen));
    tool.WSt = number;
    tool.Name = name;
    tool.FrS = 0.5f;
    tool.FWi = 29.6f;
    tool.FEt = 1.5f;
    tool.Off = 4;
    tool.EVZ = 0.3456f;
    tool.Spd = 12000;
    TToolHeader header{};
    BuildToolHeader(number, tool, header, 80);
    Records r;
    for (int i = 0; i < 12; ++i)
        if (withPen || header.Records[i].Op != op::ToolBall) r.push_back(header.Records[i]);
    return r;
}

void Append(Records& to, const Records& more) { to.insert(to.end(), more.begin(), more.end()); }

template <typename T>
T At(const Bytes& b, size_t offset) {
    T value{};
    EXPECT_LE(offset + sizeof(T), b.size());
    if (offset + sizeof(T) <= b.size()) std::memcpy(&value, b.data() + offset, sizeof(T));
    return value;
}

class LangLdpTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        PlateRect.X1 = -1;
        PlateRect.Y1 = -2;
        PlateRect.X2 = 300;
        PlateRect.Y2 = 200;
    }
    Bytes Write(const Records& records, const std::string& name = "job.LDP") {
        test::WriteRecordFile(Path("paths.TMP"), records);
        WriteLdpFile(Path("paths.TMP"), Path(name));
        return test::ReadFileBytes(Path(name));
    }
};

constexpr size_t kRecordsAt = 40 + 14 + 4;

TEST_F(LangLdpTest, ThreePathsGiveThreeEntriesOverTheRecordsInOrder) {
    Records r = Header(3, "FR-6MM", 2);
    Append(r, {{11, 0, 0, 0}, {10, 3, 4, 0}, {10, 3, 0, 0}, {9, 0, 0, 0}});
    Append(r, Header(5, "GRAVIERSTICHEL-30GRAD", 4));
    Append(r, {{11, 10, 10, 0}, {12, 10, 12, 0.5f}, {9, 0, 0, 0}});
    // The third header has no pen record: its entry keeps the pen of the path before.
    Append(r, Header(7, "X", 6, false));
    Append(r, {{11, 20, 20, 0}, {128, 1, 0, 0}, {10, 21, 20, 0}, {10, 21, 21, 0}, {10, 20, 20, 0}, {9, 0, 0, 0}});
    const Bytes b = Write(r);

    ASSERT_GE(b.size(), kRecordsAt);
    EXPECT_EQ(b[0], 21);
    EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 22), "LDRIVER-Projekt-Datei");
    for (size_t i = 22; i < 32; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(At<uint16_t>(b, 32), 1);
    EXPECT_EQ(At<uint16_t>(b, 34), 1);
    EXPECT_EQ(At<uint16_t>(b, 36), 3);
    EXPECT_EQ(At<uint16_t>(b, 38), 3);
    EXPECT_EQ(std::string(b.begin() + 40, b.begin() + 54), std::string("\x07job.LDP      ", 14));

    const uint32_t count = At<uint32_t>(b, 54);
    ASSERT_EQ(count, 9u);
    const size_t blockAt = kRecordsAt + 13 * count;
    const size_t entriesAt = blockAt + 32;
    ASSERT_EQ(b.size(), entriesAt + 3 * 128 + 4 * 2);
    // Only the point records, unchanged.
    const Records written = test::BytesToRecords(Bytes(b.begin() + kRecordsAt, b.begin() + static_cast<long>(blockAt)));
    EXPECT_EQ(test::OpsOf(written), (Bytes{11, 10, 10, 11, 12, 11, 10, 10, 10}));
    EXPECT_EQ(b[blockAt], 0);
    EXPECT_EQ(std::string(b.begin() + static_cast<long>(blockAt) + 13, b.begin() + static_cast<long>(blockAt) + 18),
              "\x04ZEVO");

    uint32_t sum = 0, expectedFirst = 0;
    const uint32_t counts[3] = {3, 2, 4};
    const float lengths[3] = {9, 2, 3.41421f};
    const int16_t tools[3] = {3, 5, 7};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const size_t e = entriesAt + 128 * k;
        EXPECT_EQ(At<uint32_t>(b, e + 48), expectedFirst);
        EXPECT_EQ(At<uint32_t>(b, e + 52), counts[k]);
        expectedFirst += counts[k];
        sum += At<uint32_t>(b, e + 52);
        EXPECT_NEAR(At<float>(b, e + 94), lengths[k], 1e-4);
        EXPECT_EQ(At<int16_t>(b, e + 42), tools[k]);
        EXPECT_FLOAT_EQ(At<float>(b, e + 4), 0.5f);
        EXPECT_FLOAT_EQ(At<float>(b, e + 16), 1.5f);
        EXPECT_FLOAT_EQ(At<float>(b, e + 20), 4);
        EXPECT_FLOAT_EQ(At<float>(b, e + 28), 12000);
        EXPECT_EQ(At<int16_t>(b, e + 40), 30);
        EXPECT_EQ(At<int16_t>(b, e + 124), 346);
        EXPECT_FLOAT_EQ(At<float>(b, e + 56), -1);
        EXPECT_FLOAT_EQ(At<float>(b, e + 68), 200);
        EXPECT_FLOAT_EQ(At<float>(b, e + 107), -1);
        EXPECT_FLOAT_EQ(At<float>(b, e + 119), 200);
    }
    EXPECT_EQ(sum, count);
    // Names: the text, a character 0, blanks; a long name is cut to 21 characters.
    EXPECT_EQ(std::string(b.begin() + static_cast<long>(entriesAt) + 72, b.begin() + static_cast<long>(entriesAt) + 94),
              std::string("\x07" "FR-6MM\0              ", 22));
    EXPECT_EQ(b[entriesAt + 128 + 72], 21);
    EXPECT_EQ(std::string(b.begin() + static_cast<long>(entriesAt) + 128 + 73,
                          b.begin() + static_cast<long>(entriesAt) + 128 + 83),
              "GRAVIERSTI");
    const uint32_t pen2 = At<uint32_t>(b, entriesAt + 128 + 98);
    EXPECT_NE(At<uint32_t>(b, entriesAt + 98), pen2);
    EXPECT_EQ(At<uint32_t>(b, entriesAt + 256 + 98), pen2);
    // u16 0, 1, 2, 3 at the end.
    for (uint16_t i = 0; i < 4; ++i) EXPECT_EQ(At<uint16_t>(b, entriesAt + 384 + 2 * i), i);
}

TEST_F(LangLdpTest, PathsBeyondTheCountedHeadersLeaveTheToolTableAlone) {
    // One header, three path ends: the entry of the first path only, nothing past it.
    Records r = Header(1, "A", 1);
    Append(r, {{11, 0, 0, 0}, {10, 1, 0, 0}, {9, 0, 0, 0}, {11, 5, 5, 0}, {10, 6, 5, 0}, {9, 0, 0, 0}, {9, 0, 0, 0}});
    const Bytes b = Write(r);
    const uint32_t count = At<uint32_t>(b, 54);
    ASSERT_EQ(count, 4u);
    const size_t entriesAt = kRecordsAt + 13 * count + 32;
    ASSERT_EQ(b.size(), entriesAt + 128 + 4 * 2);
    EXPECT_EQ(At<uint32_t>(b, entriesAt + 52), 2u);
}

TEST_F(LangLdpTest, AnEntryNoPathFillsKeepsItsStartValues) {
    // A header that no op-157 record completes.
    Records r = Header(1, "A", 1);
    r.resize(r.size() - 1);
    Append(r, {{11, 0, 0, 0}, {10, 1, 0, 0}});
    const Bytes b = Write(r);
    const size_t entriesAt = kRecordsAt + 13 * At<uint32_t>(b, 54) + 32;
    ASSERT_EQ(b.size(), entriesAt + 128 + 2);
    EXPECT_EQ(At<uint32_t>(b, entriesAt + 98), kLdpDefaultRgb);
    EXPECT_EQ(std::string(b.begin() + static_cast<long>(entriesAt) + 72, b.begin() + static_cast<long>(entriesAt) + 94),
              std::string(1, '\0') + std::string(21, ' '));
}

TEST_F(LangLdpTest, MoreThanAHundredPathsWriteNoFile) {
    Records r;
    for (int i = 0; i < 101; ++i) {
        Append(r, Header(1, "A", 1));
        Append(r, {{11, 0, 0, 0}, {10, 1, 0, 0}, {9, 0, 0, 0}});
    }
    script::PushBoxAnswer(platform::IDOK);
    Write(r, "many.LDP");
    EXPECT_FALSE(test::PosixFileExists(Path("many.LDP")));
    ASSERT_EQ(test::Boxes().size(), 1u);
    // An empty source or target name writes nothing either.
    test::WriteRecordFile(Path("empty.TMP"), {});
    WriteLdpFile(Path("empty.TMP"), Path("e.LDP"));
    EXPECT_FALSE(test::PosixFileExists(Path("e.LDP")));
}

// The file is written beside the target and renamed: a full disk, a file that cannot be
// created, synced or renamed leaves the old file byte for byte, no temporary, and false.
TEST_F(LangLdpTest, AFailedWriteLeavesTheOldFileWhole) {
    test::WriteRecordFile(Path("paths.TMP"), Header(2, "FR-6MM", 2));
    const Bytes old(14600, 0x5A);
    test::WriteFileBytes(Path("OLD.LDP"), old);
    ASSERT_TRUE(WriteLdpFile(Path("paths.TMP"), Path("OLD.LDP")));
    EXPECT_NE(test::ReadFileBytes(Path("OLD.LDP")), old);
    for (const auto& fault : test::kSaveFaults) {
        SCOPED_TRACE(fault.what);
        test::WriteFileBytes(Path("OLD.LDP"), old);
        BeginCommandMessages();
        for (int k = 0; k < 2; ++k) script::PushBoxAnswer(platform::IDOK);
        platform::InjectFault(fault.op, 1, fault.error, "OLD.LDP", fault.times);
        const bool written = WriteLdpFile(Path("paths.TMP"), Path("OLD.LDP"));
        platform::ClearFaults();
        EXPECT_FALSE(written);
        EXPECT_EQ(test::ReadFileBytes(Path("OLD.LDP")), old);
        EXPECT_FALSE(test::PosixFileExists(Path("OLD.LDP~")));
    }
}

// The menu opens with its top 32 pixels above the cursor; below its caption (24 pixels)
// and 4 pixels more, each item is 21 pixels high.
constexpr int kMenuLeft = 100, kMenuTop = 120;
int ItemY(int item) { return kMenuTop + 24 + 4 + 21 * (item - 1) + 10; }
// Right of the picture at the left of the items (142 pixels and the separator).
constexpr int kItemX = kMenuLeft + 180;
// The software cursor follows the clicks: it goes back to where the menu should open.
void AtMenuPlace() {
    CursorX = kMenuLeft;
    CursorY = kMenuTop + 32;
}

TEST_F(LangLdpTest, TheMenuWritesToAChosenFileOrToTheStoredProjectPathAfterAsking) {
    test::SetUpDialogScreen();
    LoadParamStore();
    Records r = Header(1, "A", 1);
    Append(r, {{11, 0, 0, 0}, {10, 1, 0, 0}, {9, 0, 0, 0}});
    test::WriteRecordFile(Path("paths.TMP"), r);

    // Item 1: a file chosen now.
    script::FileDialogAccept(Path("chosen.LDP"));
    test::QueueStages({test::ClickAt(kItemX, ItemY(1))});
    AtMenuPlace();
    ExportLangLdp(Path("paths.TMP"));
    EXPECT_TRUE(test::PosixFileExists(Path("chosen.LDP")));

    // Item 2: the stored project file, which exists: written only after a Yes.
    ShortString<255> stored;
    stored = Path("project.LDP");
    WriteParamSection(kFurtherExportFolderSection, &stored, sizeof stored);
    test::WriteFileText(Path("project.LDP"), "old");
    script::PushBoxAnswer(platform::IDNO);
    test::QueueStages({test::ClickAt(kItemX, ItemY(2))});
    AtMenuPlace();
    ExportLangLdp(Path("paths.TMP"));
    EXPECT_EQ(test::ReadFileText(Path("project.LDP")), "old");
    script::PushBoxAnswer(platform::IDYES);
    test::QueueStages({test::ClickAt(kItemX, ItemY(2))});
    AtMenuPlace();
    ExportLangLdp(Path("paths.TMP"));
    EXPECT_EQ(test::ReadFileBytes(Path("project.LDP")).size(), 40u + 14 + 4 + 2 * 13 + 32 + 128 + 4);
}

}  // namespace
}  // namespace zevo
