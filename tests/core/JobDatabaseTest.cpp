/*
 * Checks the job database, a file of entries laid one after another and addressed by byte offset,
 * and the numbers that tie a path file to its entry. Entries are written through WriteJobEntry, or
 * built byte by byte with EntryBytes where the stored sizes are to contradict the bytes behind
 * them. An entry's position then goes into ReadJobEntry, into the op-151 record of a path, or into
 * the report functions that turn stored codes into text. The files lie in the fixture's program
 * folder, and a box's answer is queued before the call that opens the box.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/JobDatabase.h"
#include "core/ProgramState.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
using JobDatabaseTest = test::ProgramFolderTest;

// A fixed part as stored, followed by data.
std::vector<uint8_t> EntryBytes(uint32_t dataSize, int32_t key, uint8_t nameLength, const std::string& name,
                                const std::vector<uint8_t>& data) {
    // The fixed part is 49 bytes: data size at 0, key at 4, name length at 8 and a name field of
    // 40 bytes from 9 to 48. Starting from zeros pads a short name.
    std::vector<uint8_t> bytes(49, 0);
    std::memcpy(bytes.data(), &dataSize, 4);
    std::memcpy(bytes.data() + 4, &key, 4);
    // The name length and the data size are stored as given and not taken from name and data, so a
    // test can make them disagree with what really follows.
    bytes[8] = nameLength;
    // A longer name is cut to its field of 40 bytes; otherwise the copy would run past the fixed
    // part.
    std::memcpy(bytes.data() + 9, name.data(), std::min<size_t>(name.size(), 40));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// Sets the four 16-bit codes the report shows, at offsets 0, 6, 8 and 10. Bytes 2 to 5 and those
// from 12 on stay zero.
std::vector<uint8_t> ContourJobData(int16_t tool, int16_t mode, int16_t side, int16_t direction) {
    std::vector<uint8_t> d(kContourJobDataSize, 0);
    std::memcpy(d.data() + 0, &tool, 2);
    std::memcpy(d.data() + 6, &mode, 2);
    std::memcpy(d.data() + 8, &side, 2);
    std::memcpy(d.data() + 10, &direction, 2);
    return d;
}

// A path behind a tool header: op 1, op 151 with the given Y, two points.
void WritePath(const std::string& path, float jobY, bool withJobRecord = true) {
    // The job record, when wanted, is always record 1, right behind the header; the job number
    // tests read it back at that index.
    std::vector<TVectorRecord> r = {{1, 0, 0, 0}};
    if (withJobRecord) r.push_back({151, 0, jobY, 0});
    r.push_back({op::ContourStart, 1, 1, 0});
    r.push_back({op::Point, 2, 2, 0});
    test::WriteRecords(path, r);
}

// Counts the CR LF pairs and adds one for the text behind the last of them, so "a\r\nb" gives 2. A
// final break would therefore count as one more line, and the report test relies on that. An empty
// text has no lines.
int CountLines(const std::string& text) {
    int n = text.empty() ? 0 : 1;
    // The bound is written as i + 1 < size because size() - 1 would wrap round for an empty text,
    // and because the body reads the character after i.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n') ++n;
    return n;
}

TEST_F(JobDatabaseTest, QueueFileNamesHaveThreeDigits) {
    const std::pair<int, const char*> cases[] = {
        {5, "RIVIrQDat005.TMP"}, {42, "RIVIrQDat042.TMP"}, {999, "RIVIrQDat999.TMP"}, {7, "RIVIrQDat007.TMP"}};
    for (const auto& [n, name] : cases) EXPECT_EQ(MakeJobQueueFileName(n), name);
}

TEST_F(JobDatabaseTest, TheNextQueueNameIsTheFirstFreeOne) {
    // The initial text shows that the name is purely an output: it is replaced and plays no part
    // in the search.
    std::string name = "unchanged";
    FindFreeJobQueueFileName(name);
    EXPECT_EQ(name, "RIVIrQDat001.TMP");
    // Empty files are enough to occupy a name. With 001 and 002 taken, the search has to go on to
    // 003.
    test::WriteFileText(Path("RIVIrQDat001.TMP"), "");
    test::WriteFileText(Path("RIVIrQDat002.TMP"), "");
    FindFreeJobQueueFileName(name);
    EXPECT_EQ(name, "RIVIrQDat003.TMP");
}

TEST_F(JobDatabaseTest, EntriesAreAppendedAndReadBack) {
    EnsureJobDatabase();
    ASSERT_TRUE(test::PosixFileExists(Path(kJobDatabaseFile)));
    const std::vector<uint8_t> data = ContourJobData(3, 2, 1, 2);
    // A negative position asks for a new entry at the end of the file, and the call puts the
    // entry's offset back into the variable. The first entry starts at 0 and the second behind the
    // 49 fixed bytes and the contour data of the first.
    int32_t first = -5, second = -5;
    WriteJobEntry(first, kJobKeyContourMilling, "RIVIrQDat001.TMP", data.data(), kContourJobDataSize, true);
    WriteJobEntry(second, kJobKeyDepthOfCut, "RIVIrQDat002.TMP", data.data(), kDepthJobDataSize, true);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, static_cast<int32_t>(49 + kContourJobDataSize));
    EXPECT_EQ(CalcErrorCode, 0);

    int32_t key = 0;
    std::string name;
    uint32_t size = 0;
    uint8_t buffer[256] = {};
    // The second entry is read before the first, so a reader that merely went on from the last
    // place would fail here.
    ReadJobEntry(second, key, name, size, buffer, sizeof buffer, 255);
    EXPECT_EQ(key, kJobKeyDepthOfCut);
    EXPECT_EQ(name, "RIVIrQDat002.TMP");
    EXPECT_EQ(size, kDepthJobDataSize);
    // The last argument limits the length of the name: 9 keeps "RIVIrQDat" of the 16 stored
    // characters, while the 255 above lets the whole name through.
    ReadJobEntry(first, key, name, size, buffer, sizeof buffer, 9);
    EXPECT_EQ(key, kJobKeyContourMilling);
    EXPECT_EQ(name, "RIVIrQDat");
    EXPECT_EQ(std::memcmp(buffer, data.data(), kContourJobDataSize), 0);
}

TEST_F(JobDatabaseTest, BrokenEntriesAreCutToTheReadersBuffers) {
    // A DataSize of 4,000,000 with 71 bytes behind it, then a name length byte of 255.
    std::vector<uint8_t> bytes = EntryBytes(4000000, kJobKeyContourMilling, 40, std::string(40, 'A'),
                                            ContourJobData(1, 1, 1, 1));
    // The length byte claims 255 characters, but the name field holds 40. The reader has to stop
    // at 40, or the data bytes behind the field would become part of the name.
    const std::vector<uint8_t> second = EntryBytes(2, kJobKeyDepthOfCut, 255, std::string(40, 'B'), {1, 2});
    // The second entry's place is taken from the real length of the first. Its stored size of
    // 4,000,000 could not be used to step over it.
    const size_t secondAt = bytes.size();
    bytes.insert(bytes.end(), second.begin(), second.end());
    test::WriteFileBytes(Path(kJobDatabaseFile), bytes);

    int32_t key = 0;
    std::string name;
    uint32_t size = 0;
    std::vector<uint8_t> buffer(64 + 16, 0xEE);  // 64 usable bytes, a guard behind
    ReadJobEntry(0, key, name, size, buffer.data(), 64, 255);
    EXPECT_EQ(key, kJobKeyContourMilling);
    // Of the claimed 4,000,000 bytes 71 exist and 64 fit, so the reported size is what was put
    // into the buffer and not the stored figure.
    EXPECT_EQ(size, 64u);
    for (size_t i = 64; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << i;

    ReadJobEntry(static_cast<int32_t>(secondAt), key, name, size, buffer.data(), 64, 255);
    EXPECT_EQ(key, kJobKeyDepthOfCut);
    EXPECT_EQ(name, std::string(40, 'B'));
    // A size that fits both the file and the buffer is passed through unchanged.
    EXPECT_EQ(size, 2u);
}

TEST_F(JobDatabaseTest, NoWholeFixedPartReadsAsNoEntry) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int32_t position;
    };
    // A bare fixed part of 49 bytes without data. Position 49 is thus exactly the end of the file,
    // where no byte of a further entry can be read.
    const std::vector<uint8_t> entry = EntryBytes(0, kJobKeyDepthOfCut, 3, "abc", {});
    const Case cases[] = {{"a file of 30 bytes", std::vector<uint8_t>(30, 0x41), 0},
                          {"a position at the end", entry, static_cast<int32_t>(entry.size())},
                          {"a negative position", entry, -1}};
    for (const Case& c : cases) {
        test::WriteFileBytes(Path(kJobDatabaseFile), c.file);
        // The outputs start with values other than zero and empty, so the checks prove that a
        // failed read clears them instead of leaving what the caller had.
        int32_t key = 77;
        std::string name = "x";
        uint32_t size = 9;
        uint8_t buffer[8] = {};
        ReadJobEntry(c.position, key, name, size, buffer, sizeof buffer, 255);
        EXPECT_EQ(key, 0) << c.what;
        EXPECT_EQ(name, "") << c.what;
        EXPECT_EQ(size, 0u) << c.what;
    }
}

TEST_F(JobDatabaseTest, PathsCarryTheirJobNumber) {
    EnsureJobDatabase();
    const std::string path = Path("path.TMP");
    WritePath(path, 0);
    int32_t job = 0;
    GetPathJobNumber(path, 0, job);
    EXPECT_EQ(job, -1);  // Y 0: written without a job

    int32_t position = -1;
    const std::vector<uint8_t> data = ContourJobData(1, 1, 1, 1);
    WriteJobEntry(position, kJobKeyContourMilling, "RIVIrQDat001.TMP", data.data(), kContourJobDataSize, true);
    ASSERT_EQ(position, 0);
    SetPathJobNumber(path, 0, position);
    // The Y of the op-151 record holds the job number plus 100. Job 0 becomes 100 and stays
    // distinct from a Y of 0, which means no job; likewise 120 becomes 220 below. The unary plus
    // hands EXPECT_EQ, which takes its arguments by reference, a copy of the field.
    EXPECT_EQ(+test::ReadRecords(path)[1].Y, 100.0f);
    GetPathJobNumber(path, 0, job);
    EXPECT_EQ(job, 0);

    // The number is stored without a look into the database: 120 lies behind its single entry and
    // is accepted all the same.
    SetPathJobNumber(path, 0, 120);
    GetPathJobNumber(path, 0, job);
    EXPECT_EQ(job, 120);
    GetPathJobNumber(path, 2, job);  // no op-151 record from record 2 on
    EXPECT_EQ(job, -1);
    SetPathJobNumber(path, 0, -1);   // nothing for a negative job
    EXPECT_EQ(+test::ReadRecords(path)[1].Y, 220.0f);

    // Without an op-151 record there is no place for the number. The setter must not insert a
    // record or touch another one, hence the comparison of the whole file.
    WritePath(path, 0, false);
    const std::vector<uint8_t> before = test::ReadFileBytes(path);
    SetPathJobNumber(path, 0, 3);
    EXPECT_EQ(test::ReadFileBytes(path), before);
    GetPathJobNumber(path, 0, job);
    EXPECT_EQ(job, -1);
}

TEST_F(JobDatabaseTest, ReportsHaveTheirLinesAndNoFinalBreak) {
    EnsureJobDatabase();
    int32_t contour = -1, depth = -1;
    const std::vector<uint8_t> c = ContourJobData(4, 2, 2, 1);
    WriteJobEntry(contour, kJobKeyContourMilling, "RIVIrQDat001.TMP", c.data(), kContourJobDataSize, true);
    // The members are not in the order of the report: 0.5 is shown last as the mirror depth, 1.25
    // is the layer depth, the code 2 gives "Rest", 10 is the plunge angle and 'N' gives "Layer".
    TDepthJobData d{0.5f, 1.25f, 2, 10.0f, 'N', 3.0f, 3};
    WriteJobEntry(depth, kJobKeyDepthOfCut, "RIVIrQDat002.TMP", &d, kDepthJobDataSize, true);

    const std::string contourText = JobReportText(contour);
    // Five lines with four breaks between them; a break at the end would give 6.
    EXPECT_EQ(CountLines(contourText), 5);
    EXPECT_EQ(contourText,
              "*** FrKorr 2D/3D ***\r\nWerkzeug #\t= 4\r\nKorr-Richtung\t= vertieft\r\nVerfahren\t= 2D+3D\r\n"
              "Fr\xE4srichtung\t= Mitlauf");
    const std::string depthText = JobReportText(depth);
    EXPECT_EQ(CountLines(depthText), 8);
    EXPECT_EQ(depthText,
              "*** Spantiefen ***\r\nFr\xE4stiefe   \t= 3\r\nSchichttiefe\t= 1.25\r\nSchichtzahl\t= 3\r\n"
              "Eintauchwink\t= 10\r\nAufteilung\t= Rest\r\nOrientierung\t= Layer\r\nSpiegeltiefe\t= 0.5");

    script::PushBoxAnswer(platform::IDOK);
    ShowJobReport(contour);
    script::PushBoxAnswer(platform::IDOK);
    // A negative position leads to the notice that there is no data, still in a box, so this call
    // uses up an answer too.
    ShowJobReport(-1);
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_EQ(script::BoxesShown()[0].text, contourText);
    EXPECT_EQ(script::BoxesShown()[1].text, "Keine Daten!");
}

TEST_F(JobDatabaseTest, CaptionsOfTheStoredCodes) {
    EXPECT_EQ(JobSplitCaption(1), "gleich");
    EXPECT_EQ(JobSplitCaption(2), "Rest");
    EXPECT_EQ(JobOrientationCaption('N'), "Layer");
    EXPECT_EQ(JobOrientationCaption('J'), "Bahn");
    EXPECT_EQ(JobSideCaption(1), "erhaben");
    EXPECT_EQ(JobPathModeCaption(3), "3D");
    EXPECT_EQ(JobDirectionCaption(2), "Gegenlauf");
    EXPECT_EQ(JobDirectionCaption(9), "9");  // a code outside the list shows its number
}

// The report's titles, labels and captions come from the message file: English shows
// English, and switching back gives the German report again.
TEST_F(JobDatabaseTest, ReportsSpeakTheLanguageOfTheMessages) {
    // Both entries are written once, before a language is chosen, and then read under each. They
    // hold codes and numbers, so the wording is settled when the report is made.
    EnsureJobDatabase();
    int32_t contour = -1, depth = -1;
    const std::vector<uint8_t> c = ContourJobData(4, 2, 1, 2);
    WriteJobEntry(contour, kJobKeyContourMilling, "RIVIrQDat001.TMP", c.data(), kContourJobDataSize, true);
    TDepthJobData d{0.5f, 1.25f, 1, 10.0f, 'J', 3.0f, 3};
    WriteJobEntry(depth, kJobKeyDepthOfCut, "RIVIrQDat002.TMP", &d, kDepthJobDataSize, true);
    const struct {
        const char* language;
        const char* contourText;
        const char* depthText;
        const char* noData;
    } cases[] = {
        {"EN",
         "*** Cutter comp. 2D/3D ***\r\nTool #\t= 4\r\nComp. side\t= raised\r\nMethod\t= 2D+3D\r\n"
         "Milling direction\t= conventional",
         "*** Cutting depths ***\r\nMill depth  \t= 3\r\nLayer depth\t= 1.25\r\nPasses\t= 3\r\n"
         "Plunge angle\t= 10\r\nSplit rule\t= equal\r\nOrientation\t= Path\r\nMirror depth\t= 0.5",
         "No data!"},
        {"DE",
         "*** FrKorr 2D/3D ***\r\nWerkzeug #\t= 4\r\nKorr-Richtung\t= erhaben\r\nVerfahren\t= 2D+3D\r\n"
         "Fr\xE4srichtung\t= Gegenlauf",
         "*** Spantiefen ***\r\nFr\xE4stiefe   \t= 3\r\nSchichttiefe\t= 1.25\r\nSchichtzahl\t= 3\r\n"
         "Eintauchwink\t= 10\r\nAufteilung\t= gleich\r\nOrientierung\t= Bahn\r\nSpiegeltiefe\t= 0.5",
         "Keine Daten!"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.language);
        test::UseMessagesOf(k.language);
        EXPECT_EQ(JobReportText(contour), k.contourText);
        EXPECT_EQ(JobReportText(depth), k.depthText);
        // The list of shown boxes keeps growing through both languages, so each pass compares with
        // the count it started from.
        const size_t shown = script::BoxesShown().size();
        script::PushBoxAnswer(platform::IDOK);
        ShowJobReport(-1);
        ASSERT_EQ(script::BoxesShown().size(), shown + 1);
        EXPECT_EQ(script::BoxesShown().back().text, k.noData);
    }
}

TEST_F(JobDatabaseTest, ClearingEmptiesTheDatabaseAndDeletesTheQueueFiles) {
    test::WriteFileBytes(Path(kJobDatabaseFile), std::vector<uint8_t>(100, 1));
    test::WriteFileText(Path("RIVIrQDat001.TMP"), "x");
    // The queue name need not stand at the start of the file name, nor have three digits, for the
    // file to be deleted. Other.TMP shows that the ending alone is not enough.
    test::WriteFileText(Path("xRIVIrQDat9.TMP"), "x");
    test::WriteFileText(Path("Other.TMP"), "x");
    ClearJobDatabase();
    EXPECT_EQ(test::ReadFileBytes(Path(kJobDatabaseFile)).size(), 0u);
    EXPECT_FALSE(test::PosixFileExists(Path("RIVIrQDat001.TMP")));
    EXPECT_FALSE(test::PosixFileExists(Path("xRIVIrQDat9.TMP")));
    EXPECT_TRUE(test::PosixFileExists(Path("Other.TMP")));
    // EnsureJobDatabase keeps an existing database.
    test::WriteFileBytes(Path(kJobDatabaseFile), std::vector<uint8_t>(10, 1));
    EnsureJobDatabase();
    EXPECT_EQ(test::ReadFileBytes(Path(kJobDatabaseFile)).size(), 10u);
}

TEST_F(JobDatabaseTest, BrokenDatabasesReadAsTheTableSays) {
    std::istringstream table(test::ReadFileText(test::FixturePath("broken/jobs/expected.txt")));
    std::string line;
    int cases = 0;
    while (std::getline(table, line)) {
        // Blank lines and those starting with # are skipped. The rest give a file name, then the
        // key, the data size and the name length expected from reading position 0.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file;
        int32_t wantKey = 0;
        uint32_t wantSize = 0;
        size_t wantName = 0;
        fields >> file >> wantKey >> wantSize >> wantName;
        test::WriteFileBytes(Path(kJobDatabaseFile), test::ReadFileBytes(test::FixturePath("broken/jobs/" + file)));
        int32_t key = 0;
        std::string name;
        uint32_t size = 0;
        uint8_t buffer[256] = {};
        ReadJobEntry(0, key, name, size, buffer, sizeof buffer, 255);
        EXPECT_EQ(key, wantKey) << file;
        EXPECT_EQ(size, wantSize) << file;
        EXPECT_EQ(name.size(), wantName) << file;
        // The report is also asked for each broken entry. It has to get through and show exactly
        // one box, which the final count of 3 confirms.
        script::PushBoxAnswer(platform::IDOK);
        ShowJobReport(0);
        ++cases;
    }
    // The fixed count keeps the test from passing with nothing checked when the table is empty or
    // ends early.
    EXPECT_EQ(cases, 3);
    EXPECT_EQ(script::BoxesShown().size(), 3u);
}

}  // namespace
}  // namespace zevo
