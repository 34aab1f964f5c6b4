/*
 * Checks how a drawing is reset, how the current layer is picked, and how layer files are emptied,
 * counted, created and tested for content. The tests work on real files in a test folder, together
 * with global state such as CurrentLayer, LayerRecordCount and the parameter store. The layer
 * panel, the layer button and the job database are replaced by functions that record their calls
 * in globals, which SetUp clears. A test prepares files and globals, runs one command and then
 * compares files, globals, log and recorded calls. Tables of cases rebuild the fixture between
 * cases where a command leaves traces behind.
 */
#include "core/LayerVisibility.h"
#include "core/ProgramState.h"
#include "ui/CurrentLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CodePage.h"
#include "core/EventLog.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/MemoryDrawing.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/SignText.h"
#include "tooltable/ToolTable.h"
#include "ui/GraphicToolbar.h"
#include "ui/RedrawModes.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

// ---- The scripted layer panel ------------------------------------------------------------

struct PanelScript {
    int calls = 0;
    uint8_t kindSeen = 255;
    bool flagsEmptyOnEntry = false;
    int newLayer = -1;                 // kinds 0 and 1: the layer clicked (-1 none)
    std::vector<int> toggled;          // kind 6: the layers clicked
    bool answer = false;
};
PanelScript g_panel;

// Plays the user's part in the layer panel. It writes CurrentLayer directly, so the caller has to
// remember the old layer before the call if it still needs it. The flags are inspected before the
// clicks are applied, because afterwards the marked ones are no longer 0.
bool ScriptedPanel(uint8_t kind, uint8_t (&flags)[kLayerFlagCount], int16_t, uint8_t, ShortString<255>&) {
    ++g_panel.calls;
    g_panel.kindSeen = kind;
    g_panel.flagsEmptyOnEntry = true;
    for (uint8_t f : flags) g_panel.flagsEmptyOnEntry = g_panel.flagsEmptyOnEntry && f == 0;
    if (g_panel.newLayer >= 0) CurrentLayer = static_cast<uint8_t>(g_panel.newLayer);
    // A click switches a flag over, so a layer listed twice would end up unmarked again.
    for (int n : g_panel.toggled) flags[n] ^= 1;
    return g_panel.answer;
}

// The order of the entries matters: the tests compare the whole list, layer and pressed state
// together.
std::vector<std::pair<int, bool>> g_penButtons;
void RecordPenButton(uint8_t layer, bool pressed) { g_penButtons.emplace_back(layer, pressed); }

int g_jobClears = 0;
void CountJobClear() { ++g_jobClears; }

// Returns a copy of the section as the store holds it now. Changing the copy has no effect until
// PutSection writes it back, which is why the tests below read, patch and put.
std::vector<uint8_t> Section(int16_t n) {
    std::vector<uint8_t> bytes(ParamSectionSize[n]);
    ReadParamSection(n, bytes.data(), static_cast<uint16_t>(bytes.size()));
    return bytes;
}
void PutSection(int16_t n, const std::vector<uint8_t>& bytes) {
    WriteParamSection(n, bytes.data(), static_cast<uint16_t>(bytes.size()));
}
// Every byte of a section changed, so that a reset to the defaults shows.
void Spoil(int16_t n) {
    std::vector<uint8_t> bytes = Section(n);
    // XOR with a nonzero value changes a byte whatever it was, so no byte can keep its default by
    // chance. A second Spoil would bring the old bytes back.
    for (uint8_t& b : bytes) b ^= 0x5A;
    PutSection(n, bytes);
}

float SectionFloat(int16_t n, size_t offset) {
    float v = 0;
    // The temporary vector lives until the end of this statement, long enough for the copy. memcpy
    // also allows an offset that is not aligned for a float.
    std::memcpy(&v, Section(n).data() + offset, sizeof v);
    return v;
}

// A parameter store of factory defaults, a drawing context with a view of the plate,
// MaxLayer 31, the panel and the layer button scripted.
class CurrentLayerTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetCurrentLayer();
        LoadParamStore();
        SetAllParamDefaults();
        dc_ = test::OpenMemoryDrawing(400, 300, 246);
        ASSERT_NE(dc_, nullptr);
        GraphicArea = TScreenRect{1, 40, 20, 390, 290};
        LayerColumnRect = TScreenRect{1, 0, 60, 38, 290};
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 60.0f};
        SetViewWindow(PlateRect);
        MaxLayer = 31;
        CurrentLayer = 0;
        // A marker for "no redraw asked for": the commands set ViewMode to 2 when the view is to
        // be drawn again, so a test that still finds 254 knows that nothing requested it.
        ViewMode = 254;
        g_panel = PanelScript{};
        // Set again for each test, so a test may put nullptr here without affecting the next one.
        RunLayerChoicePanelHook = ScriptedPanel;
        g_penButtons.clear();
        DrawPenButtonTestSeam = RecordPenButton;
        g_jobClears = 0;
    }
    void TearDown() override {
        test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }

    std::string Work(const std::string& name) const { return Path(name); }
    void WriteSquare(const std::string& name, float x = 10) {
        test::WriteRecordFile(Path(name), test::SquareContour(x, 10, 5));
    }
    // Keeps two outcomes apart that the tests treat differently: -1 when the file does not exist
    // and 0 when it exists but is empty. Otherwise the result is the size in bytes, for example 65
    // for a square of five records of 13 bytes.
    int64_t SizeOf(const std::string& name) const {
        return test::PosixFileExists(Path(name)) ? static_cast<int64_t>(test::ReadFileBytes(Path(name)).size()) : -1;
    }
    bool Logged(const std::string& text) const {
        return test::ReadFileText(Path("MENUREC.TXT")).find(text) != std::string::npos;
    }
    // Objects active in "VekAR1.TMP" (taken from nowhere in particular).
    void MakeActive(float x = 50) {
        WriteSquare("VekAR1.TMP", x);
        ActiveBufferInUse = 1;
    }

    platform::Dc* dc_ = nullptr;
};

// ---- NewDrawing ------------------------------------------------------------------------------

// The parts of a drawing NewDrawing can reset, each with a look at whether it was reset.
struct Part {
    const char* name;
    std::function<bool()> reset;
};

// Starts from a drawing in which each entry of Parts() holds something that differs from its reset
// state. A test then calls NewDrawing with a mask and asks the entries which of them were reset. A
// new part needs both a line in SetUp that fills it and an entry in Parts(), or its check proves
// nothing.
class NewDrawingTest : public CurrentLayerTest {
protected:
    void SetUp() override {
        CurrentLayerTest::SetUp();
        ClearJobDatabaseHook = CountJobClear;
        // Has to run before the Spoil loop further down: these copies are the factory bytes that
        // the reset checks compare with.
        for (int16_t n : {1, 8, 37, 44}) factory_[n] = Section(n);
        uint8_t general[108];
        ReadParamSection(kGeneralSection, general, sizeof general);
        // Without this bit the tool part of the mask resets nothing, which a test below checks by
        // clearing it again.
        general[107] |= 1;  // the first fifty tools may be reset
        WriteParamSection(kGeneralSection, general, sizeof general);

        // Something in every part.
        WriteSquare("Layer0.TMP");
        WriteSquare("Layer31.TMP");
        LayerRecordCount[0] = LayerRecordCount[31] = 5;
        WriteSquare("RORel1.TMR");
        std::vector<uint8_t> s21 = Section(21);
        // A length byte followed by its characters: 3 and then "1,2". The reset check looks at the
        // length alone, since 0 there makes the list empty whatever bytes follow.
        s21[25] = 3;
        std::memcpy(s21.data() + 26, "1,2", 3);
        PutSection(21, s21);
        // None of the checked values equals its reset value, so a partial reset of the panel is
        // noticed too.
        TransformSettings = TTransformSettings{1.5f, 2.5f, 3.5f, 9, 9, 9, 9};
        WriteSquare("RCStege.TMP");
        test::WriteFileText(Path("EIGENSCH.TMP"), "property\r\n");
        MakeActive();
        WriteTwoTextLines();
        // Gives the undo store a HighWater above 0, so that emptying it can be seen.
        TakeUndoSnapshot(kUndoCurrentLayer);
        for (int16_t n : {1, 8, 37, 44}) Spoil(n);
        WriteSquare("RAHMEN.TMP");
        PlateRect.Op1 = 7;
        std::vector<uint8_t> s3 = Section(kScreenSection);
        s3[14] = 7;
        PutSection(kScreenSection, s3);
        WriteSquare("WLayer0.TMP");
        WriteSquare("WLayer15.TMP");
        WriteSquare("PLayer0.TMP");
        WriteSquare("PLayer15.TMP");
        WriteSquare("LG_LDP.TMP");
        for (const char* name : {"RELAR0.TMR", "RELAR1.TMR", "RELAR0.BAK", "RELAR1.BAK", "Hintergr.TMH", "VekArZw.TMP"})
            WriteSquare(name);
        std::vector<uint8_t> s58 = Section(58);
        const float display = 3.0f;
        std::memcpy(s58.data(), &display, sizeof display);
        PutSection(58, s58);
        WriteSquare("Scan0.TMP");
        TToolRecord tool;
        GetToolRecord(tool, 0);
        // An arbitrary value that the tool check looks for again; any other value afterwards
        // counts as a reset.
        tool.FEt = 7.25f;
        StoreToolRecord(tool, 0);
        std::vector<uint8_t> s26 = Section(26);
        s26[0] = 4;
        std::memcpy(s26.data() + 1, "Sign", 4);
        PutSection(26, s26);
    }

    // "HS01.TMP" with two valid lines of text.
    void WriteTwoTextLines() {
        ResetSignText();
        TTextLine line;
        SetDefaultTextLine(line);
        line.Text = "AB";
        // Keeps the header that ResetSignText leaves, cut or filled to kSignParamsSize. The line
        // count goes to offset 35 and the two line records follow the header, so the file is
        // longer than kSignParamsSize until the sign text is reset.
        std::vector<uint8_t> bytes = test::ReadFileBytes(Path("HS01.TMP"));
        bytes.resize(kSignParamsSize);
        const int16_t count = 2;
        std::memcpy(bytes.data() + 35, &count, sizeof count);
        for (int n = 0; n < 2; ++n) {
            const size_t at = bytes.size();
            // The record is filled with zeros to its full size first, since the line structure may
            // be shorter than the record in the file.
            bytes.resize(at + kTextLineRecordSize, 0);
            std::memcpy(bytes.data() + at, &line, sizeof line);
        }
        test::WriteFileBytes(Path("HS01.TMP"), bytes);
    }

    bool Empty(const char* name) const { return SizeOf(name) == 0; }
    bool Gone(const char* name) const { return SizeOf(name) == -1; }

    // The checks read files and globals when they are called, not when the list is built, so the
    // list can be made before or after the reset. Several parts end as an empty file and others as
    // no file at all, and the two must not be swapped: Empty fails on a deleted file and Gone
    // fails on an empty one.
    std::vector<Part> Parts() {
        return {
            {"point marks", [this] { return Section(37) == factory_[37]; }},
            {"layers", [this] {
                 // The first and the last layer stand for the range 0 to MaxLayer, so a loop that
                 // stops one short is caught at 31. The record counts must be cleared along with
                 // the files.
                 return Empty("Layer0.TMP") && Empty("Layer31.TMP") && LayerRecordCount[0] == 0 &&
                        LayerRecordCount[31] == 0;
             }},
            {"relief rotation files", [this] { return Gone("RORel1.TMR"); }},
            {"export layer list", [] { return Section(21)[25] == 0; }},
            {"transform panel", [] {
                 const TTransformSettings& t = TransformSettings;
                 return t.ValueA == 0.0f && t.ValueC == 0.0f && t.Mode == 1 && t.SubMode == 2 && t.Reference == 5 &&
                        t.Result == 1;
             }},
            {"job database", [] { return g_jobClears == 1; }},
            {"RCStege", [this] { return Empty("RCStege.TMP"); }},
            {"properties", [this] { return Empty("EIGENSCH.TMP"); }},
            {"active objects", [this] { return Empty("VekAR1.TMP") && ActiveBufferInUse == 0; }},
            {"sign text", [this] { return SizeOf("HS01.TMP") == kSignParamsSize; }},
            {"undo", [] { return UndoStores[0].HighWater == 0; }},
            {"guide lines", [this] { return Section(1) == factory_[1] && Section(44) == factory_[44]; }},
            {"frame", [this] { return Empty("RAHMEN.TMP") && PlateRect.Op1 == 0 && Section(kScreenSection)[14] == 0; }},
            {"work layers", [this] { return Empty("WLayer0.TMP") && Empty("WLayer15.TMP"); }},
            {"path layers", [this] { return Gone("PLayer0.TMP") && Gone("PLayer15.TMP"); }},
            {"LDP file", [this] { return Gone("LG_LDP.TMP"); }},
            {"relief", [this] {
                 // Only the working file and VekArZw.TMP stay, both empty; the second relief, the
                 // two BAK files and the background are deleted. The float at the start of section
                 // 58 goes from the 3.0 of SetUp to 10.0.
                 return Empty("RELAR0.TMR") && Gone("RELAR1.TMR") && Gone("RELAR0.BAK") && Gone("RELAR1.BAK") &&
                        Gone("Hintergr.TMH") && Empty("VekArZw.TMP") && SectionFloat(58, 0) == 10.0f;
             }},
            {"scan", [this] { return Empty("Scan0.TMP") && Section(8) == factory_[8]; }},
            {"tools", [] {
                 TToolRecord tool;
                 GetToolRecord(tool, 0);
                 return tool.FEt != 7.25f;
             }},
        };
    }

    // Factory bytes by section number, taken in SetUp before the sections are spoiled.
    std::map<int16_t, std::vector<uint8_t>> factory_;
};

// One mask and the names of the parts it must reset. The names have to match those in Parts()
// letter for letter, as they are looked up by text.
struct MaskCase {
    int32_t flags;
    std::vector<std::string> resets;
};

TEST_F(NewDrawingTest, EachMaskBitResetsItsPartsAndNothingElse) {
    const std::vector<MaskCase> cases = {
        {0x1, {"point marks"}},
        {0x2, {"layers", "relief rotation files", "export layer list", "transform panel", "job database", "RCStege"}},
        {0x4, {"properties"}},
        {0x8, {"active objects"}},
        {0x10, {"sign text"}},
        {0x20, {"undo"}},
        {0x40, {"guide lines"}},
        {0x80, {"frame"}},
        {0x100, {"work layers"}},
        {0x200, {"path layers"}},
        {0x400, {"LDP file"}},
        {0x800, {"relief", "relief rotation files"}},
        {0x1000, {"scan"}},
        {0x2000, {"tools"}},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE("flags 0x" + std::to_string(c.flags));
        // The fixture is taken down and built again by hand, because the previous mask has already
        // reset some parts. The first TearDown closes what the framework set up, and the
        // framework's own TearDown closes the last round.
        TearDown();
        SetUp();
        NewDrawing(c.flags);
        for (const Part& part : Parts()) {
            // Looks at the parts in both directions: one named in the case must be reset and one
            // not named must be untouched. The relief rotation files appear under two masks, 0x2
            // and 0x800, as either of them deletes the files.
            const bool expected = std::find(c.resets.begin(), c.resets.end(), part.name) != c.resets.end();
            EXPECT_EQ(part.reset(), expected) << part.name;
        }
        // These two follow from any of the masks above, so they belong to the end of NewDrawing
        // and not to a single part.
        EXPECT_EQ(ViewMode, 2);
        EXPECT_EQ(Section(26)[0], 0) << "project name";
    }
}

TEST_F(NewDrawingTest, EverythingAtOnceLeavesAnEmptyDrawingAndASavedStore) {
    NewDrawing(0xFFFF);
    for (const Part& part : Parts()) EXPECT_TRUE(part.reset()) << part.name;
    // Stops here if the size is wrong, as the next lines index into the saved bytes. They read the
    // file and not the store in memory, to show that the reset was saved after the sections were
    // changed.
    ASSERT_EQ(SizeOf("ZEVO.PAR"), kParamStoreSize);
    const std::vector<uint8_t> saved = test::ReadFileBytes(Path("ZEVO.PAR"));
    EXPECT_EQ(saved[ParamSectionOffset(26)], 0) << "the project name is empty in the saved store";
    EXPECT_EQ(saved[ParamSectionOffset(kScreenSection) + 14], 0);
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(NewDrawingTest, NoFlagsChangeNothingAndDoNotRedraw) {
    const int64_t storeBefore = SizeOf("ZEVO.PAR");
    NewDrawing(0);
    // This also guards the other tests: it shows that SetUp leaves no part looking reset before
    // NewDrawing has done anything.
    for (const Part& part : Parts()) EXPECT_FALSE(part.reset()) << part.name;
    EXPECT_EQ(ViewMode, 254);
    EXPECT_EQ(Section(26)[0], 4) << "the project name stays";
    EXPECT_EQ(SizeOf("ZEVO.PAR"), storeBefore) << "the store is not saved";
}

TEST_F(NewDrawingTest, ToolBitWithoutTheSwitchResetsNothingButStillEndsTheNewDrawing) {
    uint8_t general[108];
    ReadParamSection(kGeneralSection, general, sizeof general);
    // Clears bit 0 of the byte and leaves the other switches in it alone.
    general[107] &= static_cast<uint8_t>(~1);
    WriteParamSection(kGeneralSection, general, sizeof general);
    NewDrawing(kNewFirstFiftyTools);
    for (const Part& part : Parts()) EXPECT_FALSE(part.reset()) << part.name;
    EXPECT_EQ(ViewMode, 2);
    EXPECT_EQ(Section(26)[0], 0);
    ASSERT_EQ(SizeOf("ZEVO.PAR"), kParamStoreSize);
}

// A reset that asks nothing about the relief keeps a relief of the working file as its undo
// copy and says how to get it back; a working file without a relief is emptied as before,
// and an undo copy without a relief goes, without a word.
TEST_F(NewDrawingTest, PuttingTheReliefAsideKeepsARealReliefAsItsUndoCopyAndSaysSo) {
    for (const bool relief : {true, false}) {
        SCOPED_TRACE(relief ? "a relief" : "a file of less than a relief header");
        TearDown();
        SetUp();
        // Without a relief the working file keeps the 65 bytes of the square from SetUp.
        // RELAR0.BAK also holds a square at this point, so the second round shows that such an
        // undo copy is removed.
        if (relief) test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(2, 2), {1, 2, 3, 4});
        const std::vector<uint8_t> before = test::ReadFileBytes(Path("RELAR0.TMR"));
        // An answer is queued just for the round that shows a box.
        if (relief) script::PushBoxAnswer(platform::IDOK);
        NewDrawing(0xFFFF | kNewReliefAside);
        EXPECT_TRUE(Empty("RELAR0.TMR"));
        EXPECT_TRUE(Gone("RELAR1.TMR") && Gone("RELAR1.BAK") && Gone("Hintergr.TMH"));
        if (relief) {
            EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), before);
            ASSERT_EQ(script::BoxesShown().size(), 1u);
            EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(kMsgReliefPutAside, -39) + "\r\n" +
                                                                  GetMessageText(kMsgReliefPutAsideUndo, -39)));
        } else {
            EXPECT_TRUE(Gone("RELAR0.BAK"));
            EXPECT_TRUE(script::BoxesShown().empty());
        }
    }
}

// The relief the first reset put aside stays the undo copy through a second reset (and
// through the reset of opening a drawing), so that the promised undo still brings it back;
// without the aside flag the undo copy goes as before.
TEST_F(NewDrawingTest, ASecondResetKeepsTheReliefTheFirstPutAside) {
    test::WriteReliefFile(Path("RELAR0.TMR"), test::Relief16Header(2, 2), {1, 2, 3, 4});
    // Read before the reset, which empties the working file; the later comparisons of the undo
    // copy and of the restored relief use these bytes.
    const std::vector<uint8_t> relief = test::ReadFileBytes(Path("RELAR0.TMR"));
    script::PushBoxAnswer(platform::IDOK);
    NewDrawing(0xFFFF | kNewReliefAside);
    ASSERT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), relief);
    // The working file is empty now, so there is nothing new to put aside. Replacing the undo copy
    // with it would lose the relief. No answer is queued, because no second message is expected.
    NewDrawing(0xFFFF | kNewReliefAside);
    EXPECT_TRUE(Empty("RELAR0.TMR"));
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), relief) << "the put-aside relief is kept";
    EXPECT_EQ(script::BoxesShown().size(), 1u) << "said once, when it was put aside";
    RestoreRelief();
    EXPECT_EQ(test::ReadFileBytes(Path("RELAR0.TMR")), relief) << "the relief undo brings it back";

    // RestoreRelief has put the relief back into the working file, so this reset puts it aside
    // anew and shows its message again, which needs another answer.
    script::PushBoxAnswer(platform::IDOK);
    NewDrawing(0xFFFF | kNewReliefAside);
    ASSERT_EQ(test::ReadFileBytes(Path("RELAR0.BAK")), relief);
    NewDrawing(0xFFFF);
    EXPECT_TRUE(Gone("RELAR0.BAK")) << "a reset that asks nothing about the relief empties it whole";
}

// ---- Picking the current layer ----------------------------------------------------------------

struct SelectCase {
    const char* name;
    bool fromPanel;
    int newLayer;        // -1: none clicked
    bool panelAnswer;
    uint8_t kind;        // expected kind
    int finalLayer;
    bool putBack;        // the active objects went into layer 2
    bool redrawn;
};

TEST_F(CurrentLayerTest, SelectActiveLayerPutsTheActiveObjectsIntoTheOldLayerFirst) {
    // The active objects move exactly when the layer changes, whatever the panel answers. The
    // answer matters for the redraw, and there only for the panel: "list, other layer" answers
    // true and still asks for none.
    const std::vector<SelectCase> cases = {
        {"panel, other layer", true, 5, false, 1, 5, true, false},
        {"panel, visibility switched", true, 5, true, 1, 5, true, true},
        {"panel, visibility only", true, -1, true, 1, 2, false, true},
        {"list, other layer", false, 7, true, 0, 7, true, false},
        {"list, same layer", false, 2, true, 0, 2, false, false},
        {"list, cancelled", false, -1, false, 0, 2, false, false},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        CurrentLayer = 2;
        CommandCode = 7926;
        WriteSquare("Layer2.TMP", 0);
        LayerRecordCount[2] = 0;  // stale: the put-back reads it again
        MakeActive();
        g_panel.newLayer = c.newLayer;
        g_panel.answer = c.panelAnswer;

        SelectActiveLayer(c.fromPanel);

        EXPECT_EQ(g_panel.kindSeen, c.kind);
        EXPECT_EQ(CurrentLayer, c.finalLayer);
        if (c.putBack) {
            // Five records of the layer plus five active ones. The count of 10 shows that it was
            // taken from the file, since adding to the stale 0 would give 5.
            EXPECT_EQ(test::ReadRecordFile(Path("Layer2.TMP")).size(), 10u);
            EXPECT_EQ(LayerRecordCount[2], 10);
            EXPECT_EQ(ActiveBufferInUse, 0);
            EXPECT_EQ(SizeOf("VekAR1.TMP"), 0);
        } else {
            EXPECT_EQ(test::ReadRecordFile(Path("Layer2.TMP")).size(), 5u);
            EXPECT_EQ(ActiveBufferInUse, 1);
        }
        if (c.finalLayer != 2) {
            // The fixture creates no layer files, so -1 means that the new layer's file was not
            // even opened for writing.
            EXPECT_EQ(SizeOf("Layer" + std::to_string(c.finalLayer) + ".TMP"), -1) << "nothing goes into the new layer";
        }
        // The old layer's button is drawn pressed while the choice is open, then the final layer's
        // button is released. A cancelled choice gives both entries for layer 2, and its log line
        // is written as well.
        const std::vector<std::pair<int, bool>> buttons = {{2, true}, {c.finalLayer, false}};
        EXPECT_EQ(g_penButtons, buttons);
        EXPECT_TRUE(Logged(FormatLogCode(7926) + " : AktLayer# " + std::to_string(c.finalLayer)));
        EXPECT_EQ(ViewMode, c.redrawn ? 2 : 254);
    }
}

TEST_F(CurrentLayerTest, WithoutTheLayerPanelTheCommandSaysSoAndKeepsTheLayer) {
    RunLayerChoicePanelHook = nullptr;
    CurrentLayer = 4;
    MakeActive();
    script::PushBoxAnswer(platform::IDOK);
    SelectActiveLayer(true);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(CurrentLayer, 4);
    EXPECT_EQ(ActiveBufferInUse, 1);
    EXPECT_EQ(ViewMode, 254);
}

struct ClickCase {
    const char* name;
    int x, y;
    int expected;  // the current layer afterwards
};

TEST_F(CurrentLayerTest, AClickIntoTheLayerColumnPicksTheBoxUnderTheCursor) {
    // LayerColumnRect (0, 60)-(38, 290); boxes of 20 pixels from y 60; MaxLayer 31.
    const std::vector<ClickCase> cases = {
        {"45 pixels below the top", 10, 105, 2},
        {"top edge of box 0", 0, 60, 0},
        {"right edge", 38, 79, 0},
        {"last pixel of box 31", 20, 60 + 31 * 20 + 19, 31},
        {"below the box of MaxLayer", 20, 60 + 32 * 20, 3},
        {"left of the column", -1, 105, 3},
        {"right of the column", 39, 105, 3},
        {"just above the column (the division truncates)", 20, 50, 0},
        {"a box's height above the column", 20, 40, 3},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No accepted click in the table leads to layer 3, so an expected 3 means that the click
        // was ignored.
        CurrentLayer = 3;
        CursorX = static_cast<int16_t>(c.x);
        CursorY = static_cast<int16_t>(c.y);
        SetActiveLayerByClick();
        EXPECT_EQ(CurrentLayer, c.expected);
    }
}

TEST_F(CurrentLayerTest, ClickedLayerTakesAnUndoSnapshotAndLeavesTheActiveObjectsActive) {
    CommandCode = 7927;
    CurrentLayer = 0;
    MakeActive();
    const std::vector<uint8_t> active = test::ReadFileBytes(Path("VekAR1.TMP"));
    CursorX = 10;
    // Three pixels into box 5: 103 / 20 = 5.
    CursorY = 60 + 5 * 20 + 3;
    SetActiveLayerByClick();
    EXPECT_EQ(CurrentLayer, 5);
    // Unlike SelectActiveLayer, the click does not put the active objects into the old layer. They
    // stay active and go into the snapshot together with their flag.
    EXPECT_EQ(ReadSnapshotParts(UndoStores[0]), kUndoActiveObjects + kUndoActiveFlag);
    EXPECT_EQ(test::ReadFileBytes(Path("VekAR1.TMP")), active);
    EXPECT_EQ(ActiveBufferInUse, 1);
    EXPECT_EQ(g_penButtons, (std::vector<std::pair<int, bool>>{{5, false}}));
    EXPECT_TRUE(Logged(FormatLogCode(7927) + " : AktLayer# 5"));

    // The current layer again: nothing, not even a snapshot.
    ClearUndoStore(UndoStores[0]);
    // Both records are emptied first, so that anything the second click added would show.
    g_penButtons.clear();
    SetActiveLayerByClick();
    EXPECT_EQ(UndoStores[0].HighWater, 0);
    EXPECT_TRUE(g_penButtons.empty());
}

TEST_F(CurrentLayerTest, DeleteChosenLayersEmptiesOnlyTheMarkedLayersUpToMaxLayer) {
    for (int n : {1, 2, 3}) {
        WriteSquare("Layer" + std::to_string(n) + ".TMP");
        LayerRecordCount[n] = 5;
    }
    CurrentLayer = 2;
    MakeActive();
    MaxLayer = 40;
    WriteSquare("Layer40.TMP");
    MaxLayer = 31;
    // Layer 40 is marked although MaxLayer is 31, so its file must keep its five records. Layer 2
    // is not marked; it is the current layer and receives the active objects.
    g_panel.toggled = {1, 3, 40};
    g_panel.answer = true;

    DeleteChosenLayers();

    EXPECT_EQ(g_panel.kindSeen, 6);
    EXPECT_TRUE(g_panel.flagsEmptyOnEntry);
    EXPECT_EQ(SizeOf("Layer1.TMP"), 0);
    EXPECT_EQ(SizeOf("Layer3.TMP"), 0);
    EXPECT_EQ(LayerRecordCount[1], 0);
    EXPECT_EQ(LayerRecordCount[3], 0);
    EXPECT_EQ(test::ReadRecordFile(Path("Layer2.TMP")).size(), 10u) << "the active objects went back first";
    EXPECT_EQ(SizeOf("Layer40.TMP"), 5 * 13) << "above MaxLayer";
    EXPECT_EQ(ReadSnapshotParts(UndoStores[0]), kUndoAllLayers);
    EXPECT_EQ(ViewMode, 2);
}

TEST_F(CurrentLayerTest, CancelledDeleteChangesNothing) {
    WriteSquare("Layer1.TMP");
    MakeActive();
    // The panel still sets the flag for layer 1, so this shows that the answer decides and not the
    // flags. The active objects stay active, as the put-back has to wait for a yes.
    g_panel.toggled = {1};
    g_panel.answer = false;
    DeleteChosenLayers();
    EXPECT_EQ(SizeOf("Layer1.TMP"), 5 * 13);
    EXPECT_EQ(ActiveBufferInUse, 1);
    EXPECT_EQ(UndoStores[0].HighWater, 0);
    EXPECT_EQ(ViewMode, 254);
}

// ---- Layer tests -------------------------------------------------------------------------------

struct AnyCase {
    const char* name;
    uint8_t maxLayer;
    std::vector<std::pair<std::string, int>> files;  // name and byte count
    uint8_t kind;
    bool expected;
};

TEST_F(CurrentLayerTest, AnyLayerHasDataLooksAtTheFamilyUpToMaxLayer) {
    // A record is one byte and three floats, 13 bytes, so a file of 12 bytes counts as having no
    // data and one of 13 as having some.
    const std::vector<AnyCase> cases = {
        {"no files", 31, {}, 0, false},
        {"empty layer", 31, {{"Layer0.TMP", 0}}, 0, false},
        {"less than a record", 31, {{"Layer4.TMP", 12}}, 0, false},
        {"one record in the last layer", 31, {{"Layer31.TMP", 13}}, 0, true},
        {"a layer above MaxLayer", 15, {{"Layer16.TMP", 13}}, 0, false},
        {"work layer 20 with MaxLayer 31", 31, {{"WLayer20.TMP", 13}}, 1, true},
        {"work layer 20 with MaxLayer 15", 15, {{"WLayer20.TMP", 13}}, 1, false},
        {"path layer", 31, {{"PLayer3.TMP", 26}}, 2, true},
        {"work layer asked as layer", 31, {{"WLayer3.TMP", 26}}, 0, false},
        {"kind 3", 31, {{"Layer0.TMP", 13}, {"WLayer0.TMP", 13}, {"PLayer0.TMP", 13}}, 3, false},
    };
    for (const AnyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        MaxLayer = c.maxLayer;
        for (const auto& [name, size] : c.files) test::WriteFileBytes(Path(name), std::vector<uint8_t>(size, 0));
        EXPECT_EQ(AnyLayerHasData(c.kind), c.expected);
        EXPECT_TRUE(script::BoxesShown().empty());
    }
}

TEST_F(CurrentLayerTest, CountLayerRecordsSumsTheKindsFamily) {
    // Kind 0 adds up the counts in memory, 3 + 4, without any Layer files present. Kinds 1 and 2
    // work from file sizes: 26 / 13 + 65 / 13 = 7 for the work layers. The 50 records of
    // WLayer16.TMP are left out although MaxLayer is 31, so this sum does not follow MaxLayer the
    // way AnyLayerHasData does.
    LayerRecordCount[0] = 3;
    LayerRecordCount[31] = 4;
    LayerRecordCount[32] = 100;  // above MaxLayer
    test::WriteFileBytes(Path("WLayer0.TMP"), std::vector<uint8_t>(13 * 2, 0));
    test::WriteFileBytes(Path("WLayer15.TMP"), std::vector<uint8_t>(13 * 5, 0));
    test::WriteFileBytes(Path("WLayer16.TMP"), std::vector<uint8_t>(13 * 50, 0));
    test::WriteFileBytes(Path("PLayer7.TMP"), std::vector<uint8_t>(13, 0));
    EXPECT_EQ(CountLayerRecords(0), 7);
    EXPECT_EQ(CountLayerRecords(1), 7);
    EXPECT_EQ(CountLayerRecords(2), 1);
    EXPECT_EQ(CountLayerRecords(3), 0);
    EXPECT_TRUE(script::BoxesShown().empty()) << "missing work files are no error";
}

struct ContentCase {
    const char* name;
    int32_t signBytes;  // size of HS01.TMP, -1 none
    int16_t lineCount;
    bool lineHasText;
    bool expectedText;
};

TEST_F(CurrentLayerTest, DrawingHasContentReadsTheSignHeaderAndTheOnlyLine) {
    // The file has to reach 598 bytes before its header counts. Two lines or more are content
    // without a look at them, as the "two lines" case has no text. A single line counts when its
    // text is not empty, and a count of 0 or less never does.
    const std::vector<ContentCase> cases = {
        {"no sign file", -1, 0, false, false},
        {"one byte short", 597, 5, true, false},
        {"one line with text", 598, 1, true, true},
        {"one line without text", 598, 1, false, false},
        {"two lines", 598, 2, false, true},
        {"no lines", 598, 0, false, false},
        {"negative count", 700, -3, true, false},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // A marker that survives unless the command reads a line from the file, which it does for
        // a count of exactly 1.
        CurrentTextLine.Text = "kept";
        if (c.signBytes >= 0) {
            std::vector<uint8_t> bytes(static_cast<size_t>(c.signBytes), 0);
            std::memcpy(bytes.data() + 35, &c.lineCount, 2);
            if (c.lineHasText) {
                // The text of the first line: its length at offset 57 of the line record and the
                // characters after it.
                bytes[kSignParamsSize + 57] = 3;
                std::memcpy(bytes.data() + kSignParamsSize + 58, "ABC", 3);
            }
            test::WriteFileBytes(Path("HS01.TMP"), bytes);
        }
        // Both results start with the opposite of what is expected, so a result that is never
        // written fails the test.
        bool layers = true, text = !c.expectedText;
        DrawingHasContent(layers, text);
        EXPECT_FALSE(layers);
        EXPECT_EQ(text, c.expectedText);
        if (c.signBytes >= 598) {
            const int16_t lineCount = SignParams.LineCount;
            EXPECT_EQ(lineCount, c.lineCount);
        }
        const bool lineRead = c.signBytes >= 598 && c.lineCount == 1;
        EXPECT_EQ(CurrentTextLine.Text.str(), lineRead ? (c.lineHasText ? "ABC" : "") : "kept");
    }
}

TEST_F(CurrentLayerTest, DrawingHasContentNeedsACountAndRecordsInTheSameLayer) {
    struct Case {
        const char* name;
        int layer;
        int32_t count;
        int bytes;
        bool expected;
    };
    // Neither the count nor the file is enough alone. This catches a stale count whose file is
    // gone or empty, and records that the count does not know about. The 26 bytes are two records.
    const std::vector<Case> cases = {
        {"only the last layer", 31, 2, 26, true},
        {"count without a file", 5, 2, -1, false},
        {"count with an empty file", 5, 2, 0, false},
        {"records without a count", 5, 0, 26, false},
        {"above MaxLayer", 32, 2, 26, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        LayerRecordCount[c.layer] = c.count;
        if (c.bytes >= 0)
            test::WriteFileBytes(Path("Layer" + std::to_string(c.layer) + ".TMP"), std::vector<uint8_t>(c.bytes, 0));
        bool layers = !c.expected, text = true;
        DrawingHasContent(layers, text);
        EXPECT_EQ(layers, c.expected);
        EXPECT_FALSE(text);
    }
}

TEST_F(CurrentLayerTest, MissingLayerFilesAreCreatedAndExistingOnesKept) {
    // The range includes MaxLayer: files 0 to 3 exist afterwards and Layer4.TMP does not.
    // Layer1.TMP keeps its 65 bytes, so an existing file must not be opened in a way that
    // truncates it.
    MaxLayer = 3;
    WriteSquare("Layer1.TMP");
    CreateMissingLayerFiles();
    EXPECT_EQ(SizeOf("Layer0.TMP"), 0);
    EXPECT_EQ(SizeOf("Layer1.TMP"), 5 * 13);
    EXPECT_EQ(SizeOf("Layer3.TMP"), 0);
    EXPECT_EQ(SizeOf("Layer4.TMP"), -1);
}

TEST_F(CurrentLayerTest, TheViewAsksTheVisibilityBytes) {
    // Stops the test if the view asks another function, as the calls below would then say nothing
    // about the visibility bytes.
    ASSERT_EQ(LayerVisibleTestSeam, &IsLayerVisible);
    EXPECT_TRUE(LayerVisibleTestSeam(3));
    LayerVisible[3] = 0;
    EXPECT_FALSE(LayerVisibleTestSeam(3));
    EXPECT_TRUE(LayerVisibleTestSeam(4));
    // Numbers outside the layers, here -1 and 51, are answered as visible.
    EXPECT_TRUE(LayerVisibleTestSeam(-1));
    EXPECT_TRUE(LayerVisibleTestSeam(51));
}

}  // namespace
}  // namespace zevo
