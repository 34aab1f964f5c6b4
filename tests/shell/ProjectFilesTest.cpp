/*
 * Tests saving a drawing as a project file, reading such a file back, and working out where its
 * sections lie. Many tests lay a drawing into the work folder (layer files, sign text, properties,
 * tools, frame) and let WriteSldFile turn it into one file; others build the file with
 * test::ProjectImage. ReadSldFile then brings it back into the work folder and into globals such
 * as SignParams, PlateRect and MaxLayer, which the checks read. Box answers and injected file
 * faults have to be queued before the call that meets them. The later tests feed in damaged files
 * and bare header offsets; a refused project must leave the drawing as it was.
 */
#include "core/ProgramState.h"
#include "shell/ProjectFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ReliefWorkFiles.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "reliefmodel/PropertyStore.h"
#include "shell/VectorFileLoad.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/ProjectImage.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "tooltable/ToolTable.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::OpsOf;

// A message as a box shows it: in the Windows code page.
std::string Msg(int16_t n) { return DosTextToAnsi(GetMessageText(n, -40)); }

// Fixture whose helpers fill, clear and read back the sign text, properties and fonts of the work
// folder. HeaderOf is the base of the reading helpers: VectorSection takes its offsets from it and
// SignTextLines its line count.
class ProjectFilesTest : public test::DrawingFolderTest {
protected:
    // Copies the leading header out of a file image. An image shorter than a header gives a zeroed
    // one, so callers see a line count of 0 and equal offsets instead of reading past the end.
    TSignParams HeaderOf(const std::vector<uint8_t>& bytes) {
        TSignParams h{};
        if (bytes.size() >= sizeof h) std::memcpy(static_cast<void*>(&h), bytes.data(), sizeof h);
        return h;
    }
    // Cuts out the bytes from VectorStart up to, but not including, GuideLineStart. The offsets
    // are used unchecked, so the image must be one the writer finished; one too short for a header
    // has both offsets at 0 and yields no records.
    std::vector<TVectorRecord> VectorSection(const std::vector<uint8_t>& bytes) {
        const TSignParams h = HeaderOf(bytes);
        return test::BytesToRecords(std::vector<uint8_t>(bytes.begin() + h.VectorStart, bytes.begin() + h.GuideLineStart));
    }
    // An empty drawing: layers, sign text and properties cleared.
    void ClearDrawing() {
        // Covers the layer files up to the current MaxLayer. Tools, guide lines and RAHMEN.TMP are
        // not named here, so a test that compares those after a load has to reset them itself, as
        // the round trip test does.
        for (int n = 0; n <= MaxLayer; ++n) CreateEmptyFile(LayerFileName(n));
        test::WriteFileBytes(Path("HS01.TMP"), {});
        ResetSignTextState();
        LoadSignParams();
        ResetPropertyFile();
    }
    // A sign text file with the given lines.
    void SetSignText(const std::vector<TTextLine>& lines) {
        // The count is set in the global SignParams and then copied into the file with the rest of
        // the header, so memory and file agree. Whatever else SignParams holds at this moment goes
        // into the file too.
        SignParams.LineCount = static_cast<int16_t>(lines.size());
        std::vector<uint8_t> bytes(kSignParamsSize);
        std::memcpy(bytes.data(), &SignParams, kSignParamsSize);
        for (const auto& line : lines) {
            const auto* p = reinterpret_cast<const uint8_t*>(&line);
            bytes.insert(bytes.end(), p, p + sizeof line);
            // In the work file a text line is followed by a frame area, here zeros; in a project
            // file the lines stand back to back. SignTextLines steps by kTextLineRecordSize and so
            // relies on this padding.
            bytes.insert(bytes.end(), kTextLineFrameSize, 0);
        }
        test::WriteFileBytes(Path("HS01.TMP"), bytes);
    }
    // Reads the lines back from the work file rather than from memory, so it shows what a load
    // really stored. An emptied file gives a zeroed header and therefore no lines.
    std::vector<TTextLine> SignTextLines() {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("HS01.TMP"));
        const TSignParams h = HeaderOf(bytes);
        std::vector<TTextLine> lines;
        for (int i = 0; i < h.LineCount; ++i) {
            TTextLine line;
            const size_t at = kSignParamsSize + static_cast<size_t>(i) * kTextLineRecordSize;
            // A header that counts more lines than the file holds ends the loop at the last whole
            // line.
            if (at + sizeof line > bytes.size()) break;
            std::memcpy(static_cast<void*>(&line), bytes.data() + at, sizeof line);
            lines.push_back(line);
        }
        return lines;
    }
    // Makes a font the font list names and whose file is large enough.
    void InstallFont(const std::string& name) {
        // Two leading bytes and one slot of 25: the length byte at index 2, the text from index 3.
        // The name may therefore have at most 24 characters. A test that loads sign lines without
        // this step has to queue answers for the font chooser and the font question.
        std::vector<uint8_t> list(2 + 25, 0);
        list[0] = 2;  // one name
        list[2] = static_cast<uint8_t>(name.size());
        std::memcpy(list.data() + 3, name.data(), name.size());
        test::WriteFileBytes(Path("ZEVOHZE.PAR"), list);
        test::WriteFileBytes(Path(name), std::vector<uint8_t>(2000, 0));
    }
};

// ---- Writing -------------------------------------------------------------------------

TEST_F(ProjectFilesTest, ThreeLayersWithAnEmptyMiddleOneWritePenRecordsForTheOthersOnly) {
    // Layer 1 stays empty between two filled layers. The file then holds seven records: a pen
    // record (op 128) and two records for layer 0, then a pen record and three records for layer
    // 2, which puts the second pen record at index 3.
    const std::vector<TVectorRecord> layer0 = {{op::ContourStart, 0, 0, 0}, {op::Point, 10, 0, 0}};
    const std::vector<TVectorRecord> layer2 = {{op::ContourStart, 5, 5, 0}, {op::Point, 6, 6, -1}, {op::PathEnd, 0, 0, 0}};
    SetLayer(0, layer0);
    SetLayer(2, layer2);
    ASSERT_TRUE(WriteSldFile("", WorkFolder + "Drei.SLD", kSldProject));

    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("Drei.SLD"));
    const std::vector<TVectorRecord> vectors = VectorSection(bytes);
    EXPECT_EQ(OpsOf(vectors), (std::vector<uint8_t>{128, 11, 10, 128, 11, 10, 9}));
    // The unary plus hands gtest a copy of the field instead of a reference into a 13-byte record,
    // and makes byte fields print as numbers rather than characters.
    EXPECT_EQ(+vectors[0].X, 0.0f);
    EXPECT_EQ(+vectors[3].X, 2.0f);

    // Without clearing, the layers written above would still be there and the comparison would
    // pass even if the read did nothing.
    ClearDrawing();
    ASSERT_TRUE(ReadSldFile(WorkFolder + "Drei.SLD", kSldOpen));
    EXPECT_EQ(test::RecordBytes(Layer(0)), test::RecordBytes(layer0));
    EXPECT_TRUE(Layer(1).empty());
    EXPECT_EQ(test::RecordBytes(Layer(2)), test::RecordBytes(layer2));
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(ProjectFilesTest, HeaderCarriesPlateMarginsVersionAndOffsets) {
    PlateRect = TWorldRect{1, -5, -6, 0, 300, 200};
    // The margins are given as left 1.5, bottom 2.5, right 3.5 and top 4.5, which the header
    // stores under its own names in another order. The flags value 12 comes out as 7, so it is
    // replaced and not masked: its low three bits would be 4.
    PlateMargins = TWorldRect{12, 1.5f, 2.5f, 0, 3.5f, 4.5f};
    SignParams.FileNote[1] = "Notiz";
    SignParams.Nr = 17;
    SetLayer(0, {{op::ContourStart, 0, 0, 0}, {op::Point, 1, 1, 0}});
    test::WriteFileBytes(Path("RAHMEN.TMP"), std::vector<uint8_t>(52, 3));
    ASSERT_TRUE(WriteSldFile("", WorkFolder + "Kopf.SLD", kSldProject));

    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("Kopf.SLD"));
    const TSignParams h = HeaderOf(bytes);
    EXPECT_EQ(+h.SignFrame.Op1, 1);
    EXPECT_FLOAT_EQ(h.SignFrame.X1, -5.0f);
    EXPECT_FLOAT_EQ(h.SignFrame.Y2, 200.0f);
    EXPECT_FLOAT_EQ(h.MarginLeft, 1.5f);
    EXPECT_FLOAT_EQ(h.MarginBottom, 2.5f);
    EXPECT_FLOAT_EQ(h.MarginRight, 3.5f);
    EXPECT_FLOAT_EQ(h.MarginTop, 4.5f);
    EXPECT_EQ(+h.MarginFlags, 7);
    EXPECT_EQ(+h.Version, kSldVersion);
    EXPECT_EQ(+h.Nr, 17);
    EXPECT_EQ(h.FileNote[1].str(), "Notiz");
    EXPECT_EQ(+h.VectorStart, kSignParamsSize);
    // The sections follow each other without gaps. Counted from the end of the header, three
    // records (pen, start, point) of 13 bytes put the guide lines at 39, 443 bytes more put the
    // tools at 482, 16 tools of 140 bytes put the frame at 2722, and its 52 bytes put the
    // properties at 2774.
    EXPECT_EQ(+h.GuideLineStart, kSignParamsSize + 3 * 13);
    EXPECT_EQ(+h.ToolStart, h.GuideLineStart + 443);
    EXPECT_EQ(+h.FrameStart, h.ToolStart + 16 * 140);
    EXPECT_EQ(+h.PropertyStart, h.FrameStart + 52);
    EXPECT_EQ(+h.PropertyEnd, static_cast<int32_t>(bytes.size()));
    // The 14 reserved offsets are filled with the start of the properties rather than left at
    // zero.
    for (size_t i = 0; i < 14; ++i) EXPECT_EQ(+h.Reserved105[i], +h.PropertyStart);
}

TEST_F(ProjectFilesTest, ShortFrameFileIsLeftOutAndClearsTheFrameMarker) {
    PlateRect.Op1 = 1;
    SetLayer(0, {{op::Point, 1, 1, 0}});
    // 39 bytes are three whole records, one less than the 52 bytes of four that the other tests
    // use as a frame. Such a file gives an empty frame section, and the marker must go to 0 with
    // it, since it would otherwise announce a frame the file does not hold.
    test::WriteFileBytes(Path("RAHMEN.TMP"), std::vector<uint8_t>(39, 3));
    ASSERT_TRUE(WriteSldFile("", WorkFolder + "R.SLD", kSldProject));
    const TSignParams h = HeaderOf(test::ReadFileBytes(Path("R.SLD")));
    EXPECT_EQ(+h.SignFrame.Op1, 0);
    EXPECT_EQ(+h.FrameStart, +h.PropertyStart);
}

TEST_F(ProjectFilesTest, OnlyTheKeptOpsOfALayerAreWritten) {
    std::vector<TVectorRecord> layer;
    // One record for each of the 256 op values, so the expected list settles what happens to every
    // op. The 22 listed ops come through in their order. The single leading 128 is the writer's
    // own pen record: the one inside the layer is not copied, as a second 128 would switch layers
    // when the file is read.
    for (int o = 0; o < 256; ++o) layer.push_back({static_cast<uint8_t>(o), 1, 1, 0});
    SetLayer(4, layer);
    ASSERT_TRUE(WriteSldFile("", WorkFolder + "Ops.SLD", kSldProject));
    std::vector<uint8_t> expected = {128};
    for (int o : {1, 5, 6, 7, 9, 10, 11, 12, 17, 18, 27, 131, 132, 150, 151, 152, 153, 154, 155, 156, 157, 158})
        expected.push_back(static_cast<uint8_t>(o));
    EXPECT_EQ(OpsOf(VectorSection(test::ReadFileBytes(Path("Ops.SLD")))), expected);
}

TEST_F(ProjectFilesTest, ActiveTextLinesOnlyAreWrittenAndCounted) {
    // The middle line has no text and is left out, so "Drei" moves up from the third place to the
    // second. It is looked up one kTextLineSize behind the header because project files have no
    // frame area between the lines.
    SetSignText({test::MakeTextLine("Eins", 0), test::MakeTextLine("", 0), test::MakeTextLine("Drei", 1)});
    ASSERT_TRUE(WriteSldFile("", WorkFolder + "T.SLD", kSldProject));
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path("T.SLD"));
    const TSignParams h = HeaderOf(bytes);
    EXPECT_EQ(+h.LineCount, 2);
    EXPECT_EQ(+h.VectorStart, kSignParamsSize + 2 * kTextLineSize);
    TTextLine second;
    std::memcpy(static_cast<void*>(&second), bytes.data() + kSignParamsSize + kTextLineSize, sizeof second);
    EXPECT_EQ(second.Text.str(), "Drei");
    // The sign header in memory keeps its own count.
    EXPECT_EQ(+SignParams.LineCount, 3);
}

// Both path modes take their vectors from the named source file instead of the layers, and copy
// them unchanged without a pen record in front. kSldPathFile writes just the header and the
// vectors; kSldPathFileFull adds the guide lines and tools.
TEST_F(ProjectFilesTest, PathObjectFilesCopyTheSourceFile) {
    const std::vector<TVectorRecord> path = {{op::ContourStart, 0, 0, -1005}, {op::Point, 3, 4, 0}, {op::Arc, 1, 2, 3}};
    WriteRecords("Pfad.TMP", path);
    // A sign text is present on purpose: the path file must still say 0 lines, with its vectors
    // directly behind the header.
    SetSignText({test::MakeTextLine("Text", 0)});
    ASSERT_TRUE(WriteSldFile(WorkFolder + "Pfad.TMP", WorkFolder + "P1.SLD", kSldPathFile));
    std::vector<uint8_t> bytes = test::ReadFileBytes(Path("P1.SLD"));
    TSignParams h = HeaderOf(bytes);
    EXPECT_EQ(+h.LineCount, 0);
    EXPECT_EQ(+h.VectorStart, kSignParamsSize);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(kSignParamsSize + 39));
    // With nothing behind the three records (39 bytes), the remaining offsets all point to the end
    // of the file, which makes those sections empty rather than undefined.
    for (int32_t offset : {h.GuideLineStart, h.ToolStart, h.FrameStart, h.PropertyStart, h.PropertyEnd})
        EXPECT_EQ(offset, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(test::RecordBytes(VectorSection(bytes)), test::RecordBytes(path));

    ASSERT_TRUE(WriteSldFile(WorkFolder + "Pfad.TMP", WorkFolder + "P2.SLD", kSldPathFileFull));
    bytes = test::ReadFileBytes(Path("P2.SLD"));
    h = HeaderOf(bytes);
    EXPECT_EQ(h.ToolStart - h.GuideLineStart, 443);
    EXPECT_EQ(h.FrameStart - h.ToolStart, 16 * 140);
    EXPECT_EQ(+h.PropertyEnd, static_cast<int32_t>(bytes.size()));
}

TEST_F(ProjectFilesTest, FailedWriteKeepsTheOldFileAndShowsErrorEight) {
    SetLayer(0, {{op::Point, 1, 1, 0}});
    // Four bytes that cannot be a project, so a replaced or partly overwritten file would show at
    // once in the comparison.
    const std::vector<uint8_t> old = {1, 2, 3, 4};
    test::WriteFileBytes(Path("Alt.SLD"), old);
    // The failure comes at the third write and not the first, so the save breaks off when the new
    // file has already been begun.
    platform::InjectFault(platform::FileOp::Write, 3, platform::kErrDiskFull, "Alt.SLD");
    script::PushBoxAnswer(test::kIdOk);
    EXPECT_FALSE(WriteSldFile("", WorkFolder + "Alt.SLD", kSldProject));
    platform::ClearFaults();
    EXPECT_EQ(test::ReadFileBytes(Path("Alt.SLD")), old);
    EXPECT_FALSE(test::PosixFileExists(Path("Alt.SLD~")));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].caption, kErrorCaption);
}

// A save writes "P.SLD~", syncs it, renames it over "P.SLD" and syncs the folder, so that
// a power loss leaves the old or the new project whole.
TEST_F(ProjectFilesTest, TheSaveSyncsTheProjectBeforeItsRenameAndTheFolderAfterIt) {
    SetLayer(0, {{op::ContourStart, 0, 0, 0}, {op::Point, 1, 1, 0}});
    test::WriteFileBytes(Path("P.SLD"), {1, 2, 3});
    platform::RecordFileOps(true);
    ASSERT_TRUE(WriteSldFile("", WorkFolder + "P.SLD", kSldProject));
    const std::vector<platform::FileOpRecord> ops = platform::RecordedFileOps();
    platform::RecordFileOps(false);
    std::vector<std::string> steps;
    // Creates and writes are passed over, so the test fixes the order of syncs and moves without
    // depending on how many writes a save makes.
    for (const auto& op : ops) {
        if (op.op == platform::FileOp::Sync) steps.push_back("sync " + op.path);
        if (op.op == platform::FileOp::Move) steps.push_back("move " + op.path + " " + op.target);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"sync " + Path("P.SLD~"), "move " + Path("P.SLD~") + " " + Path("P.SLD"),
                                               "sync " + Folder()}));
    EXPECT_GT(test::ReadFileBytes(Path("P.SLD")).size(), static_cast<size_t>(kSignParamsSize));
}

// "P.SLD~" left by a save that was killed before its rename: the next save of the file
// removes it first, so that even a save that fails at once leaves none behind.
TEST_F(ProjectFilesTest, AStaleTemporaryOfAKilledSaveIsRemovedByTheNextSave) {
    SetLayer(0, {{op::ContourStart, 0, 0, 0}, {op::Point, 1, 1, 0}});
    const std::vector<uint8_t> old = {1, 2, 3, 4};
    test::WriteFileBytes(Path("P.SLD"), old);
    test::WriteFileBytes(Path("P.SLD~"), std::vector<uint8_t>(24576, 0x5A));

    // The create fails before the save can write anything, so if the temporary file is gone
    // afterwards, the stale one was removed beforehand and not merely overwritten.
    platform::InjectFault(platform::FileOp::Create, 1, platform::kErrDiskFull, "P.SLD~");
    script::PushBoxAnswer(test::kIdOk);
    EXPECT_FALSE(WriteSldFile("", WorkFolder + "P.SLD", kSldProject));
    platform::ClearFaults();
    EXPECT_FALSE(test::PosixFileExists(Path("P.SLD~")));
    EXPECT_EQ(test::ReadFileBytes(Path("P.SLD")), old);

    test::WriteFileBytes(Path("P.SLD~"), std::vector<uint8_t>(24576, 0x5A));
    EXPECT_TRUE(WriteSldFile("", WorkFolder + "P.SLD", kSldProject));
    EXPECT_FALSE(test::PosixFileExists(Path("P.SLD~")));
}

TEST_F(ProjectFilesTest, AFailedSyncKeepsTheOldProject) {
    SetLayer(0, {{op::ContourStart, 0, 0, 0}, {op::Point, 1, 1, 0}});
    const std::vector<uint8_t> old = {1, 2, 3, 4};
    test::WriteFileBytes(Path("P.SLD"), old);
    // The fault strikes after the data is written but before the rename. The save must then give
    // up, remove its temporary file and leave kErrRename in CalcErrorCode; renaming anyway could
    // put a project in place whose data never reached the disk.
    platform::InjectFault(platform::FileOp::Sync, 1, platform::kErrWriteFault, "P.SLD~");
    EXPECT_FALSE(WriteSldFile("", WorkFolder + "P.SLD", kSldProject));
    EXPECT_EQ(test::ReadFileBytes(Path("P.SLD")), old);
    EXPECT_FALSE(test::PosixFileExists(Path("P.SLD~")));
    EXPECT_EQ(CalcErrorCode, kErrRename);
}

// ---- Reading -------------------------------------------------------------------------

TEST_F(ProjectFilesTest, RoundTripKeepsLinesPropertiesToolsFrameAndGuideLines) {
    SetSignText({test::MakeTextLine("Schild", 2)});
    // The text line needs its font present, otherwise the load would ask about it and the check
    // for no boxes at the end would fail.
    InstallFont(kDefaultFontFile);
    // A contour refers to property n by a Z of -1000 - n, so -1002 means property 2. Here 2 is
    // used before 1, and property 3 is not used at all.
    SetLayer(0, {{op::ContourStart, 0, 0, -1002}, {op::Point, 1, 0, 0}, {op::ContourStart, 3, 3, -1001}});
    test::WriteFileText(Path("EIGENSCH.TMP"), "#000001\r\nBOHRUN 2\r\n#000002\r\nTASCHE 1\r\n#000003\r\nNICHT 0\r\n");
    TToolRecord tool;
    GetToolRecord(tool, 1);
    tool.Name = "Fraeser";
    tool.FEt = 1.25f;
    StoreToolRecord(tool, 1);
    uint8_t guides[443];
    for (int i = 0; i < 443; ++i) guides[i] = static_cast<uint8_t>(i);
    WriteParamSection(kGuideLineSection, guides, sizeof guides);
    test::WriteFileBytes(Path("RAHMEN.TMP"), std::vector<uint8_t>(52, 9));
    ASSERT_TRUE(WriteSldFile("", WorkFolder + "Rund.SLD", kSldProject));

    ClearDrawing();
    // ClearDrawing does not cover the tools, guide lines and frame, so they are reset here.
    // Otherwise the checks below could pass on values left from before the save.
    ResetFirstFiftyTools();
    WriteParamSection(kGuideLineSection, std::vector<uint8_t>(443, 0).data(), 443);
    CreateEmptyFile(WorkFolder + "RAHMEN.TMP");
    ASSERT_TRUE(ReadSldFile(WorkFolder + "Rund.SLD", kSldOpen));

    ASSERT_EQ(SignTextLines().size(), 1u);
    EXPECT_EQ(SignTextLines()[0].Text.str(), "Schild");
    EXPECT_EQ(+SignTextLines()[0].Layer, 2);
    // After the round trip the properties stand in the order in which the contours refer to them,
    // 2 before 1, with their numbers kept. Property 3 is gone because no contour refers to it.
    EXPECT_EQ(test::ReadFileText(Path("EIGENSCH.TMP")), "#000002\r\nTASCHE 1\r\n#000001\r\nBOHRUN 2\r\n");
    EXPECT_EQ(Layer(0).size(), 3u);
    TToolRecord read;
    GetToolRecord(read, 1);
    EXPECT_EQ(read.Name.str(), "Fraeser");
    EXPECT_FLOAT_EQ(read.FEt, 1.25f);
    EXPECT_EQ(+read.Pen, GetPenColour(1));
    uint8_t readGuides[443];
    ReadParamSection(kGuideLineSection, readGuides, sizeof readGuides);
    EXPECT_EQ(std::memcmp(readGuides, guides, sizeof guides), 0);
    EXPECT_EQ(test::ReadFileBytes(Path("RAHMEN.TMP")), std::vector<uint8_t>(52, 9));
    EXPECT_TRUE(script::BoxesShown().empty());
}

// Opening a project or a drawing as a new drawing replaces the drawing: a relief in the
// working file becomes the relief undo copy and the user is told; a merge leaves it alone.
TEST_F(ProjectFilesTest, OpeningAProjectOrADrawingPutsTheReliefAsideAndAMergeLeavesIt) {
    SetLayer(0, {{op::ContourStart, 0, 0, 0}, {op::Point, 1, 1, 0}});
    ASSERT_TRUE(WriteSldFile("", WorkFolder + "Relief.SLD", kSldProject));
    test::WriteRecordFile(Path("Zeichnung.LG1"), {{op::ContourStart, 0, 0, 0}, {op::Point, 2, 2, 0}});
    const struct {
        const char* what;
        std::function<void()> open;
        bool aside;
    } kCases[] = {
        {"a project opened", [&] { EXPECT_TRUE(ReadSldFile(WorkFolder + "Relief.SLD", kSldOpen)); }, true},
        {"a project merged", [&] { EXPECT_TRUE(ReadSldFile(WorkFolder + "Relief.SLD", kSldMerge)); }, false},
        {"a drawing opened as a new one", [&] { LoadVectorFileIntoLayers(Path("Zeichnung.LG1"), kLoadAsNewDrawing); },
         true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // The relief is written anew and the undo copy deleted for each case, so no case can pass
        // on what the one before left behind.
        test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(2, 2), {1, 2, 3, 4});
        const std::vector<uint8_t> relief = test::ReadFileBytes(Path(kReliefWorkFile));
        DeleteFileIfExists(Path(kReliefWorkBackupFile));
        const size_t boxes = script::BoxesShown().size();
        // An answer is queued just for the cases that expect the box. The boxes of all cases add
        // up in one list, which is why the checks compare with the count taken before the open.
        if (c.aside) script::PushBoxAnswer(platform::IDOK);
        c.open();
        if (c.aside) {
            EXPECT_TRUE(test::ReadFileBytes(Path(kReliefWorkFile)).empty());
            EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkBackupFile)), relief);
            ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
            EXPECT_EQ(script::BoxesShown().back().text, DosTextToAnsi(GetMessageText(kMsgReliefPutAside, -39) + "\r\n" +
                                                                      GetMessageText(kMsgReliefPutAsideUndo, -39)));
        } else {
            EXPECT_EQ(test::ReadFileBytes(Path(kReliefWorkFile)), relief);
            EXPECT_EQ(script::BoxesShown().size(), boxes);
        }
    }
}

TEST_F(ProjectFilesTest, PenBeyondMaxLayerRaisesTheCountAndWarnsOnce) {
    MaxLayer = 5;
    test::ProjectImage image;
    // Points before the first pen record go to layer 0. Pen 7.4 lands on layer 7, and pens 7 and 9
    // both exceed the MaxLayer of 5, yet one warning has to cover both.
    image.vectors = {{op::Point, 1, 0, 0},  {op::PenChange, 7.4f, 0, 0}, {op::Point, 2, 0, 0},
                     {op::PenChange, 9, 0, 0}, {op::Point, 3, 0, 0},       {op::PenChange, 51, 0, 0},
                     {op::Point, 4, 0, 0},  {op::PenChange, NAN, 0, 0},  {op::Point, 5, 0, 0}};
    test::WriteFileBytes(Path("Pen.SLD"), image.Bytes());
    script::PushBoxAnswer(test::kIdOk);
    ASSERT_TRUE(ReadSldFile(WorkFolder + "Pen.SLD", kSldOpen));
    EXPECT_EQ(MaxLayer, 9);
    // The stored value is the number of layers, one more than the highest: 9 gives 10. Layer 6
    // gets its file although no pen record names it, so there is no gap below the new highest
    // layer.
    EXPECT_EQ(Section3Byte(kLayerCountByte), 10);
    EXPECT_TRUE(test::PosixFileExists(Path("Layer6.TMP")));
    EXPECT_EQ(Layer(0).size(), 1u);
    EXPECT_EQ(Layer(7).size(), 1u);
    // Pen 51 is dropped, and so is a pen that is not a number: 4 and 5 stay on layer 9.
    EXPECT_EQ(Layer(9).size(), 3u);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, Msg(1513) + "\r\n" + Msg(1514));
}

TEST_F(ProjectFilesTest, PointsFarOutsideTheDrawingAreDropped) {
    test::ProjectImage image;
    // The limit applies to the size of a coordinate in either direction: 1e6 and -1e6 are dropped
    // while 999999 stays. A Point3D is also checked in Z. The spline point stays in spite of its
    // 5e6, and the arc goes although its numbers are small.
    image.vectors = {{op::ContourStart, 0, 0, 0},       {op::Point, 1e6f, 0, 0}, {op::Point, 0, -1e6f, 0},
                     {op::Point3D, 0, 0, 2e6f},          {op::Point, NAN, 0, 0},  {op::Point, 999999, 0, 0},
                     {op::SplinePoint, 5e6f, 0, 0},      {op::Arc, 1, 2, 3}};
    test::WriteFileBytes(Path("Weit.SLD"), image.Bytes());
    ASSERT_TRUE(ReadSldFile(WorkFolder + "Weit.SLD", kSldOpen));
    EXPECT_EQ(OpsOf(Layer(0)), (std::vector<uint8_t>{op::ContourStart, op::Point, op::SplinePoint}));
}

TEST_F(ProjectFilesTest, VersionFourReadsToolsToTheEndAndHasNoFrame) {
    test::ProjectImage image;
    // A version 4 header does not have its say in these fields: Wa comes out as 1 rather than 2,
    // and the frame marker as 0 because no frame can follow it.
    image.header.Wa = 2.0f;
    image.header.SignFrame.Op1 = 1;
    image.vectors = {{op::Point, 1, 1, 0}};
    TToolRecord tool;
    InitToolRecord(tool, 0);
    // A tool record carries a version of its own. This older one is brought up to
    // kToolRecordVersion on reading, and its plunge angle of 12 is set to 0 on the way.
    tool.Version = 50;
    tool.PlungeAngle = 12.0f;
    tool.Name = "Alt";
    image.tools = {tool, tool};
    image.frame = std::vector<uint8_t>(52, 7);  // stands behind the tools: read as a third, short tool
    test::WriteFileBytes(Path("V4.SLD"), image.Bytes(4));
    // A frame of an earlier drawing is put in place so that the test sees it emptied; opening a
    // project without a frame must not leave the old one standing.
    test::WriteFileBytes(Path("RAHMEN.TMP"), std::vector<uint8_t>(52, 1));
    ASSERT_TRUE(ReadSldFile(WorkFolder + "V4.SLD", kSldOpen));
    TToolRecord read;
    GetToolRecord(read, 1);
    EXPECT_EQ(read.Name.str(), "Alt");
    EXPECT_EQ(+read.Version, kToolRecordVersion);
    EXPECT_EQ(+read.PlungeAngle, 0.0f);
    EXPECT_TRUE(test::ReadFileBytes(Path("RAHMEN.TMP")).empty());
    EXPECT_EQ(+PlateRect.Op1, 0);
    EXPECT_FLOAT_EQ(SignParams.Wa, 1.0f);
    EXPECT_FLOAT_EQ(SignParams.LayoutDistance, 3.0f);
    EXPECT_EQ(+PlateMargins.Op1, 7);
}

TEST_F(ProjectFilesTest, NewerVersionWarnsAndTakesEverythingBehindTheHeaderAsVectors) {
    test::ProjectImage image;
    image.vectors = {{op::ContourStart, 1, 1, 0}, {op::Point, 2, 2, 0}};
    // The default guide block would be read as vector records too, as this version's section
    // offsets are not used.
    image.guides.clear();
    image.properties = "#000001\r\nA 1\r\n";  // 14 bytes: one record and one byte more
    test::WriteFileBytes(Path("V12.SLD"), image.Bytes(12));
    script::PushBoxAnswer(test::kIdOk);
    ASSERT_TRUE(ReadSldFile(WorkFolder + "V12.SLD", kSldOpen));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, Msg(1625) + "\r\n" + Msg(1626));
    const std::vector<TVectorRecord> layer = Layer(0);
    EXPECT_EQ(layer.size(), 2u);  // the property bytes read as a record of op 35: dropped
    EXPECT_EQ(+SignParams.Version, 3);
    EXPECT_EQ(test::ReadFileText(Path("EIGENSCH.TMP")), "");
}

TEST_F(ProjectFilesTest, ToolRecordsAreTakenOnlyWhenDefinedAndFinite) {
    test::ProjectImage image;
    TToolRecord blank;
    InitToolRecord(blank, 0);
    // Off alone does not make a tool defined, while a name or a depth in FEt does, as the next
    // records show. A NAN in one field rejects the whole record, even though it has a name.
    blank.Off = 9.0f;  // not one of the fields that make a tool defined
    TToolRecord named = blank;
    named.Name = "T1";
    TToolRecord broken = named;
    broken.VXY = NAN;
    TToolRecord deep = blank;
    deep.FEt = 2.0f;
    image.tools = {blank, named, broken, deep};
    test::WriteFileBytes(Path("W.SLD"), image.Bytes());
    // The whole section is read, one byte changed and the section written back, so the other
    // settings keep their values.
    uint8_t settings[153];
    ReadParamSection(kSettingsSection, settings, sizeof settings);
    settings[kTakeAllToolsByte] = 0;
    WriteParamSection(kSettingsSection, settings, sizeof settings);
    ASSERT_TRUE(ReadSldFile(WorkFolder + "W.SLD", kSldOpen));
    TToolRecord t;
    GetToolRecord(t, 0);
    // Slot 0 must not have taken the 9 from the blank record. This matters for the second open
    // below, where the same file does bring the 9 in and so proves that the setting made the
    // difference.
    EXPECT_NE(+t.Off, 9.0f);
    GetToolRecord(t, 1);
    EXPECT_EQ(t.Name.str(), "T1");
    GetToolRecord(t, 2);
    EXPECT_TRUE(std::isfinite(t.VXY));
    EXPECT_TRUE(t.Name.empty());
    GetToolRecord(t, 3);
    EXPECT_FLOAT_EQ(t.FEt, 2.0f);

    // With byte 107 of section 0 set (its factory value), every record is taken.
    settings[kTakeAllToolsByte] = 1;
    WriteParamSection(kSettingsSection, settings, sizeof settings);
    ASSERT_TRUE(ReadSldFile(WorkFolder + "W.SLD", kSldOpen));
    GetToolRecord(t, 0);
    EXPECT_FLOAT_EQ(t.Off, 9.0f);
}

// A project holds the tools 0 to MaxLayer; opening it replaces those and no others. The
// cutters a user keeps in the slots above (32 to 49 here, and 50 on) stay as they were,
// whatever the tool setting of section 0 says; it only decides what happens to a covered
// slot whose record in the file is blank.
TEST_F(ProjectFilesTest, OpeningAProjectReplacesTheToolsItHoldsAndKeepsTheSlotsAbove) {
    // With 31 as the highest layer the save writes 32 tools, slots 0 to 31. Slot 31 is the last
    // one covered and 32 the first one that must stay untouched.
    MaxLayer = 31;
    auto named = [](const char* name, float depth) {
        TToolRecord tool;
        InitToolRecord(tool, 0);
        tool.Name = name;
        tool.FEt = depth;
        return tool;
    };
    StoreToolRecord(named("Projekt5", 1.5f), 5);
    StoreToolRecord(named("Projekt31", 3.1f), 31);
    SetLayer(0, {{op::ContourStart, 0, 0, 0}, {op::Point, 1, 1, 0}});
    ASSERT_TRUE(WriteSldFile("", WorkFolder + "Werkzeuge.SLD", kSldProject));

    const struct {
        uint8_t setting;
        bool blankSlotKept;  // slot 7, blank in the file and holding a tool before the open
    } kCases[] = {{1, false}, {3, false}, {0, true}};
    const int kUserSlots[] = {32, 40, 49, 50, 51, 120};
    for (const auto& c : kCases) {
        SCOPED_TRACE("byte 107 = " + std::to_string(c.setting));
        uint8_t settings[153];
        ReadParamSection(kSettingsSection, settings, sizeof settings);
        settings[kTakeAllToolsByte] = c.setting;
        WriteParamSection(kSettingsSection, settings, sizeof settings);
        // Slots 5 and 7 get other tools before each open. "Projekt5" can then come from the file
        // alone, and slot 7, blank in the file, shows whether blank records are taken: the name is
        // cleared for settings 1 and 3 and stays "Alt7" for 0.
        StoreToolRecord(named("Anders5", 9.0f), 5);
        StoreToolRecord(named("Alt7", 7.0f), 7);
        for (int slot : kUserSlots) {
            const std::string name = "Relief" + std::to_string(slot);
            StoreToolRecord(named(name.c_str(), static_cast<float>(slot) / 10.0f), static_cast<int16_t>(slot));
        }
        // Taken after the user's slots are filled, so the byte comparison from slot 32 upwards
        // also notices a changed field that no check names.
        const std::vector<TToolRecord> before = ReadToolTable();

        ASSERT_TRUE(ReadSldFile(WorkFolder + "Werkzeuge.SLD", kSldOpen));
        const std::vector<TToolRecord> after = ReadToolTable();
        EXPECT_EQ(after[5].Name.str(), "Projekt5");
        EXPECT_FLOAT_EQ(after[5].FEt, 1.5f);
        EXPECT_EQ(after[31].Name.str(), "Projekt31");
        EXPECT_EQ(after[7].Name.str(), c.blankSlotKept ? "Alt7" : "");
        for (int slot = 32; slot < kToolCount; ++slot) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            const auto n = static_cast<size_t>(slot);
            EXPECT_EQ(std::memcmp(&after[n], &before[n], sizeof(TToolRecord)), 0);
        }
        EXPECT_EQ(after[40].Name.str(), "Relief40");
    }
}

TEST_F(ProjectFilesTest, MergeAppendsLinesStartsAtTheCurrentLayerAndRenumbersTakenProperties) {
    SetSignText({test::MakeTextLine("Vorher", 0)});
    SignParams.Gr = 111.0f;
    // SetSignText copies SignParams into the work file, so it is called again after Gr changes.
    // Otherwise file and memory would hold different values before the merge.
    SetSignText({test::MakeTextLine("Vorher", 0)});
    test::WriteFileText(Path("EIGENSCH.TMP"), "#000001\r\nBOHRUN 1\r\n");
    SetLayer(0, {{op::ContourStart, 0, 0, -1001}});
    InstallFont(kDefaultFontFile);
    PlateRect = TWorldRect{0, 0, 0, 0, 50, 50};

    test::ProjectImage image;
    // The file's own text size and plate differ from those of the drawing. A merge must keep the
    // drawing's 111 and 50 and not take over 222 and 999.
    image.header.Gr = 222.0f;
    image.header.SignFrame = TWorldRect{0, 0, 0, 0, 999, 999};
    image.lines = {test::MakeTextLine("Neu", 1)};
    image.vectors = {{op::ContourStart, 1, 1, -1001}, {op::Point, 2, 2, 0}, {op::PenChange, 1, 0, 0},
                     {op::ContourStart, 4, 4, -1002}};
    image.properties = "#000001\r\nTASCHE 5\r\n#000002\r\nSENKUN 1 2 3 4\r\n";
    test::WriteFileBytes(Path("Dazu.SLD"), image.Bytes());

    // The records before the first pen record go to the current layer 3. The pen record then names
    // layer 1 outright; it is not counted from the current layer, so its contour lands on 1 and
    // not on 4.
    CurrentLayer = 3;
    ASSERT_TRUE(ReadSldFile(WorkFolder + "Dazu.SLD", kSldMerge));

    const std::vector<TTextLine> lines = SignTextLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text.str(), "Vorher");
    EXPECT_EQ(lines[1].Text.str(), "Neu");
    EXPECT_FLOAT_EQ(SignParams.Gr, 111.0f);
    EXPECT_EQ(+SignParams.LineCount, 2);
    EXPECT_FLOAT_EQ(PlateRect.X2, 50.0f);
    // Property 1 of the file was taken: it became 2, and 2 became 3.
    EXPECT_EQ(test::ReadFileText(Path("EIGENSCH.TMP")),
              "#000001\r\nBOHRUN 1\r\n#000002\r\nTASCHE 5\r\n#000003\r\nSENKUN 1 2 3 4\r\n");
    EXPECT_EQ(Layer(0).size(), 1u);
    const std::vector<TVectorRecord> layer3 = Layer(3);
    ASSERT_EQ(layer3.size(), 2u);
    // The contours have to follow their renumbered properties: -1001 becomes -1002 and -1002
    // becomes -1003. Without that the merged contour would take the property numbered 2 in the
    // file, or the drawing's own property 1.
    EXPECT_EQ(+layer3[0].Z, -1002.0f);
    const std::vector<TVectorRecord> layer1 = Layer(1);
    ASSERT_EQ(layer1.size(), 1u);
    EXPECT_EQ(+layer1[0].Z, -1003.0f);
}

TEST_F(ProjectFilesTest, MissingFontAsksAndCancelStopsBeforeTheVectors) {
    test::SetUpDialogScreen();  // the font chooser opens on the screen
    test::ProjectImage image;
    image.lines = {test::MakeTextLine("Eins", 0), test::MakeTextLine("Zwei", 0)};
    image.vectors = {{op::Point, 1, 1, 0}};
    test::WriteFileBytes(Path("Font.SLD"), image.Bytes());

    // The question asks whether to cancel, so No goes on loading and Yes stops. Going on keeps
    // both lines even though their font is missing.
    script::PushBoxAnswer(test::kIdNo);  // go on without a font
    test::QueueStages({test::ClickAt(700, 150, script::Button::Right)});  // the font chooser: cancelled
    ASSERT_TRUE(ReadSldFile(WorkFolder + "Font.SLD", kSldOpen));
    EXPECT_EQ(script::BoxesShown().size(), 1u);  // asked once for the two lines of that font
    EXPECT_EQ(script::BoxesShown()[0].text, Msg(29));
    EXPECT_EQ(SignTextLines().size(), 2u);
    EXPECT_EQ(Layer(0).size(), 1u);

    script::Reset();
    script::SetScripted(true);
    ClearDrawing();
    script::PushBoxAnswer(test::kIdYes);  // cancel the load
    test::QueueStages({test::ClickAt(700, 150, script::Button::Right)});  // the font chooser: cancelled
    // A cancelled load also returns true. The return value does not tell the two outcomes apart;
    // the empty sign text and the empty layer do.
    ASSERT_TRUE(ReadSldFile(WorkFolder + "Font.SLD", kSldOpen));
    EXPECT_TRUE(SignTextLines().empty());
    EXPECT_TRUE(Layer(0).empty());
}

// The status line names a line's missing font in the language of the message file, before
// the font chooser opens.
TEST_F(ProjectFilesTest, AMissingFontIsNamedInTheLanguage) {
    test::SetUpDialogScreen();
    test::ProjectImage image;
    image.lines = {test::MakeTextLine("Eins", 0)};
    test::WriteFileBytes(Path("Font.SLD"), image.Bytes());
    const struct {
        const char* language;
        const char* ending;
    } cases[] = {{"DE", "\" fehlt."}, {"EN", "\" is missing."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        script::Reset();
        script::SetScripted(true);
        ClearDrawing();
        // The status line is drawn a cell at a time: the texts of each row in the order drawn.
        std::map<int, std::string> rows;
        // Pieces with the same y are joined in drawing order, which puts a text drawn cell by cell
        // together again under its row.
        script::SetTextDrawnWatcher([&](int, int y, const std::string& text) { rows[y] += text; });
        script::PushBoxAnswer(test::kIdYes);  // cancel the load
        test::QueueStages({test::ClickAt(700, 150, script::Button::Right)});  // the font chooser: cancelled
        ASSERT_TRUE(ReadSldFile(WorkFolder + "Font.SLD", kSldOpen));
        // The watcher refers to the local map of this pass, so it has to be removed before the map
        // goes out of scope.
        script::SetTextDrawnWatcher({});
        std::string row;
        for (const auto& [y, text] : rows)
            if (text.rfind("Font \"", 0) == 0) row = text;
        // Trailing blanks would hide the ending. If no row began with the font text, row is empty,
        // the search gives npos and npos + 1 wraps to 0, so the erase does nothing and the length
        // check below fails with a clear message.
        row.erase(row.find_last_not_of(' ') + 1);
        const std::string ending = c.ending;
        ASSERT_GE(row.size(), ending.size()) << row;
        EXPECT_EQ(row.substr(row.size() - ending.size()), ending) << row;
    }
    test::UseMessagesOf("DE");
}

TEST_F(ProjectFilesTest, SingleUnusedLineIsNotTaken) {
    test::ProjectImage image;
    TTextLine unused = test::MakeTextLine("X", 0);
    // The line has a text, so it is the zero height that makes it unused. The header still counts
    // one line, which the load must not take over.
    unused.Height = 0.0f;
    image.lines = {unused};
    test::WriteFileBytes(Path("Leer.SLD"), image.Bytes());
    ASSERT_TRUE(ReadSldFile(WorkFolder + "Leer.SLD", kSldOpen));
    EXPECT_TRUE(SignTextLines().empty());
}

TEST_F(ProjectFilesTest, OldNotesAreConvertedAndOldMarginsGetAllFlags) {
    test::ProjectImage image;
    image.header.MarginFlags = 1;
    // The literal is split because a hex escape takes in as many hex digits as follow: with the
    // "e" directly behind it, \xE1e would be read as one number. On loading, the two DOS bytes 81
    // and E1 become the Windows bytes FC and DF.
    image.header.FileNote[0] = std::string("Gr\x81\xE1" "e");  // DOS code page u-umlaut and sharp s
    test::WriteFileBytes(Path("V6.SLD"), image.Bytes(6));
    ASSERT_TRUE(ReadSldFile(WorkFolder + "V6.SLD", kSldOpen));
    EXPECT_EQ(+PlateMargins.Op1, 7);
    EXPECT_EQ(SignParams.FileNote[0].str(), std::string("Gr\xFC\xDF" "e"));
    EXPECT_FLOAT_EQ(SignParams.LayoutDistance, 3.0f);
}

// ---- Damaged files ---------------------------------------------------------------------

struct BrokenCase {
    std::string file;
    // The value CalcErrorCode must have after the load; 0 marks a file that is expected to load in
    // spite of its damage.
    int32_t error;
};

// Reads lines made of a file name and an error number, passing over empty lines and those starting
// with '#'. A line needs both fields, with no blank inside the name. A manifest that cannot be
// opened gives an empty list.
std::vector<BrokenCase> ReadBrokenManifest() {
    std::vector<BrokenCase> cases;
    std::ifstream in(test::FixturePath("broken/expected.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        BrokenCase c;
        fields >> c.file >> c.error;
        if (!c.file.empty()) cases.push_back(c);
    }
    return cases;
}

TEST_F(ProjectFilesTest, DamagedProjectFilesGiveTheirErrorAndLeaveTheDrawing) {
    const std::vector<BrokenCase> cases = ReadBrokenManifest();
    // With an empty list the loop would check nothing and the test would pass, so a minimum of
    // cases is required first.
    ASSERT_GE(cases.size(), 8u);
    for (const BrokenCase& c : cases) {
        if (c.file.size() < 4 || c.file.substr(c.file.size() - 4) != ".SLD") continue;
        // The drawing is laid out anew for each file, because a file with error 0 may load and
        // replace what the case before it started from.
        SetLayer(0, {{op::ContourStart, 7, 7, 0}});
        SetSignText({test::MakeTextLine("Bleibt", 0)});
        test::WriteFileText(Path("EIGENSCH.TMP"), "#000001\r\nBLEIBT\r\n");
        const std::vector<uint8_t> signText = test::ReadFileBytes(Path("HS01.TMP"));
        test::WriteFileBytes(Path(c.file), test::ReadFileBytes(test::FixturePath("broken/" + c.file)));
        CalcErrorCode = 0;
        script::Reset();
        script::SetScripted(true);
        // Files that load may raise warnings, and these answers cover them. A refused file must
        // not use any: it reports through CalcErrorCode alone and leaves the box to its caller.
        for (int i = 0; i < 10; ++i) script::PushBoxAnswer(test::kIdOk);

        const bool read = ReadSldFile(WorkFolder + c.file, kSldOpen);

        EXPECT_EQ(CalcErrorCode, c.error) << c.file;
        if (c.error != 0) {
            EXPECT_FALSE(read) << c.file;
            EXPECT_EQ(Layer(0).size(), 1u) << c.file;
            EXPECT_EQ(test::ReadFileBytes(Path("HS01.TMP")), signText) << c.file;
            EXPECT_EQ(test::ReadFileText(Path("EIGENSCH.TMP")), "#000001\r\nBLEIBT\r\n") << c.file;
            EXPECT_TRUE(script::BoxesShown().empty()) << c.file;
        }
    }
}

TEST_F(ProjectFilesTest, DamagedVectorFilesLoadWhatTheyHold) {
    for (const BrokenCase& c : ReadBrokenManifest()) {
        if (c.file.size() < 4 || c.file.substr(c.file.size() - 4) != ".LG1") continue;
        // Unlike a damaged project, a damaged vector file may set an error and still load the
        // records it holds, so the layers are not compared with an earlier state.
        CreateEmptyFile(LayerFileName(0));
        test::WriteFileBytes(Path(c.file), test::ReadFileBytes(test::FixturePath("broken/" + c.file)));
        CalcErrorCode = 0;
        script::Reset();
        script::SetScripted(true);
        for (int i = 0; i < 10; ++i) script::PushBoxAnswer(test::kIdOk);
        LoadVectorFileIntoLayers(WorkFolder + c.file, kLoadDrawn);
        EXPECT_EQ(CalcErrorCode, c.error) << c.file;
        // Pen records direct the following records to a layer and are used up in doing so. One
        // left inside a layer file would be taken for drawing data.
        for (int n = 0; n <= MaxLayer; ++n)
            for (const TVectorRecord& r : Layer(n)) EXPECT_NE(+r.Op, op::PenChange) << c.file;
    }
}

TEST_F(ProjectFilesTest, SectionBounds) {
    struct Case {
        const char* name;
        uint8_t version;
        int16_t lines;
        // Offsets in the order of the sections: vectors, guide lines, tools, frame, properties and
        // the end of the properties, as they are assigned to the header below.
        int32_t o77, o81, o85, o89, o97, o101;
        int64_t size;
        bool valid;
    };
    // In the canonical case the offsets rise from 379 to 800, which is also the file size; bytes
    // left over behind 800 are accepted, but an end at 801 is not. Equal neighbours mean empty
    // sections. Version 4 is judged by the first three offsets alone and the unknown version 30 by
    // the vector start alone, so negative values in the others do no harm there.
    const Case cases[] = {
        {"canonical", 9, 0, 379, 400, 500, 600, 700, 800, 800, true},
        {"slack at the end", 9, 0, 379, 400, 500, 600, 700, 800, 900, true},
        {"vector offset beyond the file", 9, 0, 5000, 5000, 5000, 5000, 5000, 5000, 900, false},
        {"lines reach into the vectors", 9, 2, 379, 400, 500, 600, 700, 800, 800, false},
        {"guide offset before the vectors", 9, 0, 400, 390, 500, 600, 700, 800, 800, false},
        {"property end beyond the file", 9, 0, 379, 400, 500, 600, 700, 801, 800, false},
        {"negative line count", 9, -1, 379, 400, 500, 600, 700, 800, 800, false},
        {"line count above 4000", 12, 4001, 379, 0, 0, 0, 0, 0, 2000000, false},
        {"version 4 ignores 89 to 101", 4, 0, 379, 400, 500, -7, -7, -7, 800, true},
        {"version 4 tools before the guides", 4, 0, 379, 400, 390, 0, 0, 0, 800, false},
        {"unknown version ignores 81 on", 30, 1, 539, -1, -1, -1, -1, -1, 800, true},
        {"unknown version with the vectors in the header", 30, 0, 100, 0, 0, 0, 0, 0, 800, false},
        {"shorter than the header", 9, 0, 379, 379, 379, 379, 379, 379, 378, false},
    };
    for (const Case& c : cases) {
        TSignParams h{};
        h.Version = c.version;
        h.LineCount = c.lines;
        h.VectorStart = c.o77;
        h.GuideLineStart = c.o81;
        h.ToolStart = c.o85;
        h.FrameStart = c.o89;
        h.PropertyStart = c.o97;
        h.PropertyEnd = c.o101;
        TSldSections s;
        EXPECT_EQ(LocateSldSections(h, c.size, s), c.valid) << c.name;
        if (!c.valid) continue;
        // Bounds of sections that a version does not have are checked as well. For version 4 with
        // offsets of -7 they must still come out between the end of the lines and the file size,
        // so a caller can use them without knowing the version.
        for (int64_t v : {s.VectorStart, s.VectorEnd, s.GuideStart, s.GuideEnd, s.ToolStart, s.ToolEnd, s.FrameStart,
                          s.FrameEnd, s.PropertyStart, s.PropertyEnd}) {
            EXPECT_GE(v, +s.LinesEnd) << c.name;
            EXPECT_LE(v, c.size) << c.name;
        }
        EXPECT_LE(+s.VectorStart, +s.VectorEnd) << c.name;
        EXPECT_LE(+s.ToolStart, +s.ToolEnd) << c.name;
        EXPECT_LE(+s.PropertyStart, +s.PropertyEnd) << c.name;
    }
}

}  // namespace
}  // namespace zevo
