// NCI files: the writer's number formats and entries (tool changes, lifts, plunges, feeds,
// fitted and unfitted arcs, the home position form), the reader in 2D and 3D mode (arcs,
// tool paths with their headers, status messages, a file that cannot be opened), and an
// export read back.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/NcParamBlock.h"
#include "core/CodePage.h"
#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/VectorChannels.h"
#include "core/ProgramState.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "formats/NciExport.h"
#include "formats/NciImport.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/FixtureTables.h"
#include "support/SaveFaults.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "tooltable/ToolHeader.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;
using Lines = std::vector<std::string>;

// Tool header records of a path as the tool table writes them: plunge feed, feed, depth,
// clearance, speed and tool number.
Records Tool(float plunge, float feed, float depth, float clearance, float speed, float number) {
    // Three records stand for a whole tool header here. The tool number sits in the Z of record
    // 157 as a plain float, not as integer bits. The writer multiplies both feeds by 1000, so a
    // plunge feed of 0.3 comes out as "300." and a feed of 2.0 as "2000.".
    return {{155, 0, 0, plunge}, {156, feed, depth, clearance}, {157, speed, 0, number}};
}

// Kept at file level because RecordStatus is a free function and has no fixture object to write
// into. SetUp empties it, so a test sees its own lines only.
std::vector<std::pair<int, std::string>> status;

// The last two arguments are dropped. The tests compare the row and the text: row 0 shows the
// entry being read, row 1 the complaint about it.
void RecordStatus(int16_t row, const std::string& text, uint16_t, uint16_t) { status.emplace_back(row, text); }

// Export and Import take records or text through real files in the test's own folder, so a test
// states only its input and the expected result. Both call the conversion functions directly; the
// home position form is run only by the test that is about it.
class NciExchangeTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        status.clear();
        // From here on the reader's status lines also reach the status vector, without a window
        // having to be open.
        NciStatusLineTestSeam = RecordStatus;
    }
    void TearDown() override {
        // The hook is global, so it is taken out before the folder goes; otherwise tests of other
        // fixtures in the same program would go on filling status.
        NciStatusLineTestSeam = nullptr;
        test::ProgramFolderTest::TearDown();
    }

    // hx, hy and hz are the home position. It comes out twice: inside the 1001 tool change entry
    // and as the closing 1003 entry, so home 5, 6, 7 ends the file with "5. 6. 7.".
    Lines Export(const Records& source, float hx = 0, float hy = 0, float hz = 0) {
        test::WriteRecordFile(Path("paths.TMP"), source);
        WriteNciEntries(Path("paths.TMP"), Path("out.NCI"), hx, hy, hz);
        return SplitLines(test::ReadFileText(Path("out.NCI")));
    }
    static Lines SplitLines(const std::string& text) {
        Lines lines;
        size_t start = 0;
        // A lone LF does not split; it stays inside the line and spoils the comparison there.
        for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
            lines.push_back(text.substr(start, p - start));
        // start stands just behind the last CR LF. For "a\r\nb" it is 3 while the size is 4, so an
        // unfinished last line fails here instead of getting lost.
        EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
        return lines;
    }
    // The entries after the three opening ones, as "code|parameters".
    static Lines Entries(const Lines& lines) {
        Lines e;
        for (size_t k = 6; k + 1 < lines.size(); k += 2) e.push_back(lines[k] + "|" + lines[k + 1]);
        return e;
    }
    Records Import(const std::string& text, uint8_t mode) {
        test::WriteFileText(Path("in.NCI"), text);
        // Only NotOpened is ruled out, not every result other than Whole, because some tests feed
        // in faulty entries on purpose and then look at the records that were still read.
        EXPECT_NE(ReadNciProgram(Path("in.NCI"), Path("work.TMP"), mode), NciRead::NotOpened);
        return test::ReadRecordFile(Path("work.TMP"));
    }
    // Splits at runs of white space, so two blanks in a row give no empty word.
    static std::vector<std::string> Words(const std::string& line) {
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string s; in >> s;) w.push_back(s);
        return w;
    }
};

TEST_F(NciExchangeTest, NumbersAreWrittenAsIntegersAndShortDecimalsWithAPoint) {
    // At most three decimals are kept and trailing zeros are cut, but the point stays: 1234.5678
    // gives "1234.568" and 300 gives "300.". A value that rounds to zero must lose its sign too,
    // so -0.0004 gives "0." and not "-0.".
    const std::vector<std::pair<double, std::string>> decimals = {
        {10, "10."}, {0.5, "0.5"}, {-2, "-2."}, {1.25, "1.25"}, {1234.5678, "1234.568"}, {0.0004, "0."},
        {-0.0, "0."}, {-0.0004, "0."}, {-1, "-1."}, {300, "300."}};
    for (const auto& [v, text] : decimals) EXPECT_EQ(NciDecimal(v), text) << v;
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    EXPECT_EQ(NciInteger(2.5), "2");
    EXPECT_EQ(NciInteger(3.5), "4");
    EXPECT_EQ(NciInteger(-7), "-7");
    // Written out, 1e300 would have 301 digits. Only the length is fixed here, not which digits a
    // value beyond the range gives.
    EXPECT_LE(NciInteger(1e300).size(), 15u);
}

TEST_F(NciExchangeTest, OneToolAndOneContourGiveToolChangeRapidPlungeAndFeeds) {
    // In the expected moves the last number is the feed: "-2." marks a rapid, a positive value a
    // feed that changes, and "-1." a feed that stays. So the plunge brings 300., the first cut
    // 2000. and the second cut -1.
    const Lines lines = Export(test::Joined({Tool(0.3f, 2.0f, 1.0f, 0.5f, 12000, 3),
                                             {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}}}),
                               5, 6, 7);
    // Entries skips the opening lines and would hide a change in them, so they are checked one by
    // one. The assertion comes first because the indexes up to 5 are read without a further check.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "1011");
    EXPECT_EQ(lines[1], "0. 0. 0. 0. 0. 0. 0. 0. 0. 0.");
    EXPECT_EQ(lines[2], "1012");
    EXPECT_EQ(lines[3], "0 0 1 0 0 0 0 0 0 0");
    EXPECT_EQ(lines[4], "1013");
    EXPECT_EQ(lines[5], "0 10. 0. 1 0 0 0 0 2 C:\\");
    // The lift at the origin that brings the first tool change is not written; clearance
    // 0.5 gives z 0.5 for the rapid and depth 1 the plunge at z -1 with the plunge feed.
    EXPECT_EQ(Entries(lines), (Lines{"1001|0 1 1 3 3 3 0 12000 2. 0 0. 0. 0. 5. 6. 7. 0 1.",
                                     "0|0 0. 0. 0.5 -2.",
                                     "1|0 0. 0. -1. 300.",
                                     "1|0 10. 0. -1. 2000.",
                                     "1|0 10. 10. -1. -1.",
                                     "1003|5. 6. 7."}));
}

TEST_F(NciExchangeTest, ASecondToolRapidsBeforeItsToolChangeAndThenReachesTheNextContour) {
    // The first contour ends with an op 9 and an op 1 record before the second tool's records, as
    // between two paths of one work file. Only the speed and the number differ between the tools.
    const Lines e = Entries(Export(test::Joined({Tool(0.3f, 2.0f, 1.0f, 0.5f, 12000, 3),
                                                 {{11, 0, 0, 0}, {10, 10, 0, 0}, {9, 0, 0, 0}, {1, 0, 0, 0}},
                                                 Tool(0.3f, 2.0f, 1.0f, 0.5f, 8000, 5),
                                                 {{11, 20, 0, 0}, {10, 30, 0, 0}}})));
    // rfind with position 0 tests only the beginning of the string, so a 1002 among the parameters
    // of another entry is not taken for the tool change.
    size_t change = 0;
    while (change < e.size() && e[change].rfind("1002|", 0) != 0) ++change;
    ASSERT_LT(change, e.size()) << "no second tool change";
    // The entry before the change is read next; with change at 0 the index would wrap around.
    ASSERT_GE(change, 1u);
    EXPECT_EQ(e[change - 1], "0|0 10. 0. 0.5 -2.") << "the lift at the end of the first contour";
    // Cuts off the five characters "1002|" and leaves the parameters alone.
    const std::vector<std::string> tool = Words(e[change].substr(5));
    // The same 18 values as in the 1001 entry. The tool number fills the places 3, 4 and 5, and
    // the speed stands at 7.
    ASSERT_EQ(tool.size(), 18u);
    EXPECT_EQ(tool[3], "5");
    EXPECT_EQ(tool[4], "5");
    EXPECT_EQ(tool[5], "5");
    EXPECT_EQ(tool[7], "8000");
    ASSERT_LT(change + 1, e.size());
    EXPECT_EQ(e[change + 1], "0|0 20. 0. 0.5 -2.") << "the rapid to the next contour start";
    // 1001 belongs to the first tool of a file alone; each later one has to come as 1002.
    EXPECT_EQ(std::count_if(e.begin(), e.end(), [](const std::string& s) { return s.rfind("1001|", 0) == 0; }), 1);
}

TEST_F(NciExchangeTest, WithoutToolHeadersFeedOneIsWrittenAsThousandAndNoToolChange) {
    // With no tool records there is neither clearance nor depth: the rapid and the cuts all lie at
    // z 0, so no plunge entry stands between them. The first cut names the feed, 1 * 1000, and the
    // second says "-1." for unchanged.
    const Lines e = Entries(Export({{11, 0, 0, 0}, {10, 5, 0, 0}, {10, 5, 5, 0}}));
    EXPECT_EQ(e, (Lines{"0|0 0. 0. 0. -2.", "1|0 5. 0. 0. 1000.", "1|0 5. 5. 0. -1.", "1003|0. 0. 0."}));
}

// An arc entry gives the end point, then the centre, z and the feed. Op 19 with z 0 becomes code
// 2, clockwise, and z 1 becomes code 3. The sweep is not written: from (0, -10) to (-10, 0) code 3
// means the long way of 270 degrees, because only the sense decides.
TEST_F(NciExchangeTest, AnUnfittedArcIsLeftOutAndAFittedArcBecomesAnArcEntry) {
    // Op 13 without fitting: the next line reaches the arc's end point.
    const Lines plain = Entries(Export({{11, 10, 0, 0}, {13, 0, 0, 0}, {10, 0, 10, 0}, {10, -10, 0, 0}}));
    // The op 13 record leaves no trace. The line to its end point is written as a plain cut, and
    // being the first cut it carries the feed.
    EXPECT_EQ(plain, (Lines{"0|0 10. 0. 0. -2.", "1|0 0. 10. 0. 1000.", "1|0 -10. 0. 0. -1.", "1003|0. 0. 0."}));
    // Op 19 (centre, z 0 clockwise) and its end point.
    const Lines fitted = Entries(Export(test::Joined(
        {Tool(0.3f, 2.0f, 1.0f, 0.5f, 12000, 0), {{11, 10, 0, 0}, {19, 0, 0, 0}, {10, 0, -10, 0}, {19, 0, 0, 1},
                                                  {10, -10, 0, 0}}})));
    // Tool 0 brings no tool change: the lift at the origin is written.
    EXPECT_EQ(fitted, (Lines{"0|0 0. 0. 0.5 -2.", "0|0 10. 0. 0.5 -2.", "1|0 10. 0. -1. 300.",
                             "2|0 0 0. -10. 0. 0. -1. 2000.", "3|0 0 -10. 0. 0. 0. -1. -1.", "1003|0. 0. 0."}));
}

TEST_F(NciExchangeTest, TheHomePositionFormStoresItsValuesAndCancellingWritesNothing) {
    test::OpenTestWindow(1024, 768);
    // The form takes its proposals from the parameter store and puts the accepted values back
    // there, so the store has to be loaded first.
    LoadParamStore();
    test::WriteRecordFile(Path("paths.TMP"), {{11, 0, 0, 0}, {10, 1, 0, 0}});
    script::SetDeliverOnWait(true);
    // Character 27 is Escape. It cancels the form before the export opens its target, which is why
    // no file may exist afterwards.
    script::TypeChar(27);
    EXPECT_FALSE(WriteNciProgram(Path("paths.TMP"), Path("none.NCI")));
    EXPECT_FALSE(test::PosixFileExists(Path("none.NCI")));

    // One text for each field in the order X, Y, Z; the carriage return closes the field.
    script::TypeText("12\r");
    script::TypeText("34\r");
    script::TypeText("56\r");
    EXPECT_TRUE(WriteNciProgram(Path("paths.TMP"), Path("out.NCI")));
    TNcParamBlock block{};
    // Read back from the section and not from a variable, which shows that the form really saved
    // the three values.
    ReadParamSection(kNcParamSection, &block, sizeof block);
    EXPECT_EQ(block.EndX, 12.0f);
    EXPECT_EQ(block.EndY, 34.0f);
    EXPECT_EQ(block.SafeZ, 56.0f);
    const Lines lines = SplitLines(test::ReadFileText(Path("out.NCI")));
    ASSERT_GE(lines.size(), 2u);
    // The closing entry takes up the last two lines. These paths have no tool header, so the home
    // position appears nowhere else in the file.
    EXPECT_EQ(lines[lines.size() - 2], "1003");
    EXPECT_EQ(lines.back(), "12. 34. 56.");
}

TEST_F(NciExchangeTest, A2DClockwiseArcRunsThreeQuartersAroundItsCentre) {
    // A rapid to (10, 0), then code 2 with the end point (0, 10) and the centre (0, 0). Clockwise
    // this leads through (0, -10) and (-10, 0), 270 degrees in all; the short way of 90 degrees
    // would be the wrong sense.
    const Records r = Import("0\r\n0 10. 0. 0. -2.\r\n2\r\n0 0 0. 10. 0. 0. 0. -1.\r\n", kNciRead2D);
    ASSERT_GE(r.size(), 10u);
    EXPECT_EQ(r[0].Op, op::ContourStart);
    EXPECT_FLOAT_EQ(+r[0].X, 10);
    bool belowCentre = false;
    for (size_t k = 1; k < r.size(); ++k) {
        EXPECT_EQ(r[k].Op, op::Point);
        EXPECT_NEAR(std::hypot(r[k].X, r[k].Y), 10.0, 1e-3) << k;
        // On a radius of 10 a point with X within 0.5 of zero has a Y beyond 9.98 either way, so
        // the second condition only picks the lower side. The steps of the arc must be fine enough
        // for one point to fall into this window.
        if (std::fabs(r[k].X) < 0.5 && r[k].Y < -9.9) belowCentre = true;
    }
    EXPECT_TRUE(belowCentre) << "the arc passes (0, -10)";
    EXPECT_LT(+r[1].Y, 0) << "clockwise from (10, 0)";
    // Held a thousand times closer than the points along the way: rounding in the steps of the arc
    // must not shift the end point, since the next move starts there.
    EXPECT_NEAR(+r.back().X, 0, 1e-6);
    EXPECT_NEAR(+r.back().Y, 10, 1e-6);
}

TEST_F(NciExchangeTest, MovesIn2DSkipZOnlyChangesAndIn3DKeepThem) {
    // The second rapid changes only z, from 3 to 5. In 2D it gives no record; in 3D both rapids
    // stay as op 27. The sign of z turns on reading, so z 3 in the file becomes -3 in the record,
    // and a cutting depth becomes positive.
    const std::string text = "0\r\n0 1. 2. 3. -2.\r\n0\r\n0 1. 2. 5. -2.\r\n1\r\n0 4. 2. 1. 300.\r\n";
    test::ExpectRecordsFloatEq(Import(text, kNciRead2D), {{11, 1, 2, 0}, {10, 4, 2, -1}});
    test::ExpectRecordsFloatEq(Import(text, kNciRead3D), {{27, 1, 2, -3}, {27, 1, 2, -5}, {12, 4, 2, -1}});
}

TEST_F(NciExchangeTest, ToolChangesIn3DGiveOnePathEachWithHeaderBoundsAndEndRecord) {
    const std::string text =
        "1001\r\n0 1 1 1 1 1 0 9000 0.5 0 0. 0. 0. 0. 0. 0. 0 1.\r\n"
        "0\r\n0 0. 0. -1. -2.\r\n1\r\n0 10. 5. 1. 500.\r\n"
        "1002\r\n0 1 1 4 4 4 0 6000 0.25 0 0. 0. 0. 0. 0. 0. 0 1.\r\n"
        "0\r\n0 -3. 7. -1. -2.\r\n1\r\n0 -1. 8. 2. -1.\r\n";
    const Records r = Import(text, kNciRead3D);
    // Each path has 12 header records, two points and one end record, 15 together. The fixed
    // length is what lets the checks below reach the second path at index 15.
    ASSERT_EQ(r.size(), 2u * (12 + 2 + 1));
    for (size_t path = 0; path < 2; ++path) {
        SCOPED_TRACE(path);
        const TVectorRecord* h = &r[path * 15];
        EXPECT_EQ(h[0].Op, op::ExtentsMin);
        // The record count is an integer stored in the bits of a float field. Read as a float it
        // would be a tiny number, hence FloatBitsToInt.
        EXPECT_EQ(FloatBitsToInt(h[0].Z), 15) << "header, two points, end record";
        EXPECT_EQ(h[1].Op, op::ExtentsMax);
        EXPECT_EQ(h[11].Op, op::ToolSpeed);
        EXPECT_EQ(h[14].Op, op::PathEnd);
    }
    const TVectorRecord* a = &r[0];
    const TVectorRecord* b = &r[15];
    // The tool number is in the header twice: here as integer bits in record 3, and further down
    // as a plain float in the Z of record 11. Both have to agree.
    EXPECT_EQ(FloatBitsToInt(a[3].Z), 1);
    EXPECT_EQ(FloatBitsToInt(b[3].Z), 4);
    EXPECT_FLOAT_EQ(+a[11].X, 9000);
    EXPECT_FLOAT_EQ(+b[11].X, 6000);
    // The feed is the entry's value divided by 1000 in the moves, but taken as it stands from the
    // tool change. The second path shows the source: its only cut says "-1.", so 0.25 can come
    // only from the 1002 entry.
    EXPECT_FLOAT_EQ(+a[10].X, 0.5f);
    EXPECT_FLOAT_EQ(+b[10].X, 0.25f);
    EXPECT_FLOAT_EQ(+a[11].Z, 1);
    EXPECT_FLOAT_EQ(+b[11].Z, 4);
    EXPECT_FLOAT_EQ(+a[0].X, 0);
    EXPECT_FLOAT_EQ(+a[0].Y, 0);
    EXPECT_FLOAT_EQ(+a[1].X, 10);
    EXPECT_FLOAT_EQ(+a[1].Y, 5);
    // The bounds begin anew with each path. Had those of the first path or the origin been carried
    // over, the minimum of Y would be 0 and not 7.
    EXPECT_FLOAT_EQ(+b[0].X, -3);
    EXPECT_FLOAT_EQ(+b[0].Y, 7);
    EXPECT_FLOAT_EQ(+b[1].X, -1);
    EXPECT_FLOAT_EQ(+b[1].Y, 8);
    test::ExpectRecordsFloatEq({a[12], a[13], b[12], b[13]}, {{27, 0, 0, 1}, {12, 10, 5, -1}, {27, -3, 7, 1},
                                                              {12, -1, 8, -2}});
}

TEST_F(NciExchangeTest, StatusMessagesForVersionReadErrorsAndUnknownCodes) {
    // The literal is split after \x01 because a hex escape takes in all hex digits that follow;
    // "\x010" would be the single character 0x10. The code "0 " with a blank behind it is not the
    // code "0", so that entry counts as unknown and gives no point.
    const Records r = Import(
        "1050\r\n9\r\n  \x01" "0\r\n0 1. 2.\r\n11\r\n5 6\r\n0 \r\n0 1. 1. 0. -2.\r\n1\r\n0 3. 4. 0. 500.\r\n", kNciRead2D);
    // The order matters as well: an unknown entry is first shown as "code : parameters" in row 0,
    // then the complaint follows in row 1. The entry with the read error has no row 0 line.
    const std::vector<std::pair<int, std::string>> want = {{0, ""},
                                                           {1, "Mastercam <> Ver.8!"},
                                                           {1, "LeseFehler"},
                                                           {0, "11 : 5 6"},
                                                           {1, "unbekannte Funktion!"},
                                                           {0, "0  : 0 1. 1. 0. -2."},
                                                           {1, "unbekannte Funktion!"}};
    EXPECT_EQ(status, want);
    // The reading goes on after each message.
    test::ExpectRecordsFloatEq(r, {{10, 3, 4, 0}});
}

// The reader's complaints speak the language of the message file.
TEST_F(NciExchangeTest, StatusMessagesFollowTheLanguage) {
    // The single 1013 entry brings three complaints at once, the next two entries one each, so
    // five are expected per language.
    const std::string text = "1013\r\n1 0 0 0 0 0 0 0 0\r\n  \x01" "0\r\n0 1. 2.\r\n11\r\n5 6\r\n";
    // The texts are compared in the DOS code page of the message file, where \x81 is the small u
    // with umlaut.
    const struct {
        const char* language;
        std::vector<std::string> lines;
    } cases[] = {
        {"EN", {"Radius offset is not supported!", "Tool track <> tip!", "Wrong tool plane!", "Read error",
                "unknown function!"}},
        {"DE", {"Radienversatz wird nicht unterst\x81tzt!", "Werkzeugspur <> Tip!", "Falsche WZ-Ebene!", "LeseFehler",
                "unbekannte Funktion!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        // SetUp empties the list only once per test, so the lines of the first language have to go
        // before the second run.
        status.clear();
        Import(text, kNciRead2D);
        // Row 0 echoes the entries and does not depend on the language; only the texts of row 1
        // are gathered.
        std::vector<std::string> lines;
        for (const auto& [row, line] : status)
            if (row == 1) lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(NciExchangeTest, AFileThatCannotBeOpenedLeavesAnEmptyWorkFile) {
    // The work file is filled beforehand, so an empty file afterwards shows that the reader
    // cleared it and did not merely leave it alone.
    test::WriteRecordFile(Path("work.TMP"), {{11, 1, 1, 0}, {10, 2, 2, 0}});
    EXPECT_EQ(ReadNciProgram(Path("missing.NCI"), Path("work.TMP"), kNciRead3D), NciRead::NotOpened);
    EXPECT_TRUE(test::ReadRecordFile(Path("work.TMP")).empty()) << "no stale records reach the layer";
}

TEST_F(NciExchangeTest, AnExportReadBackIn3DGivesTheSamePointsToolsFeedsAndSpeeds) {
    // The two tools differ in feed, depth, speed and number, so a value taken from the wrong tool
    // shows up in the lists below.
    const Records source = test::Joined({Tool(0.3f, 2.0f, 1.0f, 0.5f, 12000, 3),
                                         {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}, {9, 0, 0, 0}},
                                         Tool(0.3f, 1.5f, 2.0f, 0.5f, 8000, 5),
                                         {{11, 20, 0, 0}, {10, 30, 0, 0}}});
    test::WriteRecordFile(Path("paths.TMP"), source);
    WriteNciEntries(Path("paths.TMP"), Path("round.NCI"), 0, 0, 0);
    ASSERT_EQ(ReadNciProgram(Path("round.NCI"), Path("back.TMP"), kNciRead3D), NciRead::Whole);
    const Records back = test::ReadRecordFile(Path("back.TMP"));
    std::vector<int> tools;
    std::vector<float> feeds, speeds;
    Records cuts;
    // Sorted by op code: the header records give tool, feed and speed, and the 3D points at z 1
    // and z 2 are the cuts at the two depths. Points at the clearance have another z and drop out
    // here.
    for (const TVectorRecord& r : back) {
        if (r.Op == op::HeaderFourth) tools.push_back(FloatBitsToInt(r.Z));
        if (r.Op == op::ToolFeed) feeds.push_back(+r.X);
        if (r.Op == op::ToolSpeed) speeds.push_back(+r.X);
        if (r.Op == op::Point3D && r.Z == 1.0f) cuts.push_back(r);
        if (r.Op == op::Point3D && r.Z == 2.0f) cuts.push_back(r);
    }
    EXPECT_EQ(tools, (std::vector<int>{3, 5}));
    // These are the cutting feeds. The plunge feed of 300. comes first in each contour of the file
    // but must not take their place in the header.
    EXPECT_EQ(feeds, (std::vector<float>{2.0f, 1.5f}));
    EXPECT_EQ(speeds, (std::vector<float>{12000, 8000}));
    // The cutting points come back at their depths (the plunge first).
    test::ExpectRecordsFloatEq(cuts, {{12, 0, 0, 1}, {12, 10, 0, 1}, {12, 10, 10, 1}, {12, 20, 0, 2}, {12, 30, 0, 2}});
}

// The export writes beside the file and renames: a full disk, a file that cannot be created,
// synced or renamed leaves the old file byte for byte, no temporary, and a false answer.
TEST_F(NciExchangeTest, AFailedExportLeavesTheOldFileWhole) {
    test::WriteRecordFile(Path("paths.TMP"), {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}});
    // A pattern that no export produces, so old and new content cannot be confused.
    const std::vector<uint8_t> old(14600, 0x5A);
    test::WriteFileBytes(Path("OLD.NCI"), old);
    // A run without a fault comes first: it shows that these paths can be exported and that the
    // file is replaced, so a false answer in the loop stems from the injected fault.
    ASSERT_TRUE(WriteNciEntries(Path("paths.TMP"), Path("OLD.NCI"), 0, 0, 0));
    EXPECT_NE(test::ReadFileBytes(Path("OLD.NCI")), old);
    for (const auto& fault : test::kSaveFaults) {
        SCOPED_TRACE(fault.what);
        test::WriteFileBytes(Path("OLD.NCI"), old);
        BeginCommandMessages();
        // Answers for the boxes a failed save may show, so that the run does not stop to wait for
        // a click.
        for (int k = 0; k < 2; ++k) script::PushBoxAnswer(platform::IDOK);
        platform::InjectFault(fault.op, 1, fault.error, "OLD.NCI", fault.times);
        // The answer is kept and checked only after ClearFaults, so that the fault cannot strike
        // the file reads of the checks.
        const bool written = WriteNciEntries(Path("paths.TMP"), Path("OLD.NCI"), 0, 0, 0);
        platform::ClearFaults();
        EXPECT_FALSE(written);
        EXPECT_EQ(test::ReadFileBytes(Path("OLD.NCI")), old);
        EXPECT_FALSE(test::PosixFileExists(Path("OLD.NCI~")));
    }
}

// The export killed (kill -9) while it writes leaves the old file or the new one whole.
using NciExchangeDeathTest = NciExchangeTest;

// GoogleTest runs suites whose names end in DeathTest ahead of the others; the alias gives the
// same fixture such a name.
TEST_F(NciExchangeDeathTest, AnExportKilledWhileItWritesLeavesTheOldFileWhole) {
    Records paths;
    // A contour start at every 50th record gives 2000 contours. The size makes the writing last
    // long enough for a kill to fall into it.
    for (int k = 0; k < 100000; ++k)
        paths.push_back({static_cast<uint8_t>(k % 50 == 0 ? 11 : 10), static_cast<float>(k % 997), static_cast<float>(k % 13), 0});
    test::WriteRecordFile(Path("paths.TMP"), paths);
    const std::string target = Path("BIG.NCI");
    ASSERT_TRUE(WriteNciEntries(Path("paths.TMP"), target, 0, 0, 0));
    // The export is repeatable for the same paths, so this one complete result can serve as the
    // only allowed new content.
    const std::vector<uint8_t> fresh = test::ReadFileBytes(target);
    test::ExpectKilledSavesLeaveAWholeFile(target, std::vector<uint8_t>(14600, 0x5A), fresh,
                                           [&] { WriteNciEntries(Path("paths.TMP"), target, 0, 0, 0); });
    // A temporary file left by a killed run must not block the next export, and it must be gone
    // after it.
    ASSERT_TRUE(WriteNciEntries(Path("paths.TMP"), target, 0, 0, 0));
    EXPECT_EQ(test::ReadFileBytes(target), fresh);
    EXPECT_FALSE(test::PosixFileExists(target + "~"));
}

// The files of tests/fixtures/broken/nci, each with the records it must give and the box
// its import into the current layer shows: a file that gives nothing leaves the layer byte
// for byte, any other is appended whole.
TEST_F(NciExchangeTest, DamagedFilesGiveTheirRecordsAndAreNamed) {
    const int cases = test::ForEachFixtureRow(test::FixturePath("broken/nci/expected.txt"), [&](std::istringstream& f) {
        std::string name;
        // Starting values that no row should match: if a row lacks a field, the extraction leaves
        // them as they are and the comparison fails, where a 0 could pass unnoticed.
        size_t records3D = 99, records2D = 99;
        int message = -1;
        f >> name >> records3D >> records2D >> message;
        SCOPED_TRACE(name);
        const std::string path = test::FixturePath("broken/nci/" + name);
        // An ASSERT inside the lambda leaves only this row; the rows after it are still run.
        ASSERT_NE(ReadNciProgram(path, Path("work.TMP"), kNciRead3D), NciRead::NotOpened);
        EXPECT_EQ(test::ReadRecordFile(Path("work.TMP")).size(), records3D);
        ASSERT_NE(ReadNciProgram(path, Path("work.TMP"), kNciRead2D), NciRead::NotOpened);
        EXPECT_EQ(test::ReadRecordFile(Path("work.TMP")).size(), records2D);

        const Records layer = {{11, 1, 1, 0}, {10, 2, 2, 0}};
        const std::string layerFile = platform::MapPath(CurrentLayerFileName());
        // Two records lie in the layer beforehand, so that appending can be told from replacing
        // and from leaving it alone.
        test::WriteRecordFile(layerFile, layer);
        const std::vector<uint8_t> before = test::ReadFileBytes(layerFile);
        const size_t boxes = script::BoxesShown().size();
        // An answer is queued only if a box is due. A spare one would remain and could answer a
        // box in a later row.
        if (message != 0) script::PushBoxAnswer(platform::IDOK);
        ImportNciFile(path, kNciRead3D);
        if (message == 0) {
            EXPECT_EQ(script::BoxesShown().size(), boxes);
        } else {
            ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
            // The box begins with the message and the name (a question goes on below them).
            const std::string& text = script::BoxesShown().back().text;
            // The message file holds DOS text and the box shows ANSI, so the expected text is
            // converted first. Position 0 in rfind demands that the box begins with it.
            EXPECT_EQ(text.rfind(DosTextToAnsi(GetMessageText(static_cast<int16_t>(message), -39)) + "\r\n" + path, 0),
                      0u)
                << text;
        }
        if (records3D == 0) EXPECT_EQ(test::ReadFileBytes(layerFile), before);
        else EXPECT_EQ(test::ReadRecordFile(layerFile).size(), layer.size() + records3D);
    });
    // Without this, a table that is empty or only partly read would pass with hardly anything
    // checked.
    EXPECT_GE(cases, 8);
}

}  // namespace
}  // namespace zevo
