/*
 * Checks how a parameter store of packed sections becomes program globals and the window's title
 * line. Tests load a factory store, write values into a section at byte offsets, call
 * ApplyParamSettings and read the globals. The tests of the defaults instead fill a section with a
 * marker byte, let its default routine run and look at which bytes changed. The title tests add a
 * main window, a project name and tool records and compare the finished text. ParamStore is one
 * global buffer, so it has to be loaded before Section or Put is used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "ui/Palettes.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

// Turns the steps per full circle in the tables below into the steps per radian that the globals
// hold.
constexpr double kTwoPi = 6.283185307179586;

class GeneralSettingsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetGeneralSettings();
        ResetViewTransform();
        ResetGeneralSettings();
        // CurrentLayer picks the tool record shown in the title. MaxLayer starts away from the 31
        // of the factory store, so a load that applied nothing would show.
        CurrentLayer = 0;
        MaxLayer = 15;
    }
    void TearDown() override {
        // The store is global, so without this the values a test has written could reach the next
        // one.
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }

    // A store of factory defaults (no "ZEVO.PAR" in the folder), applied.
    void LoadDefaultStore() {
        LoadParamStore();
        // A fatal assertion inside a helper leaves the helper, not the test that called it, so the
        // test would still run on.
        ASSERT_NE(ParamStore, nullptr);
    }

    // Points into the live store, so a write through it changes the store at once. ParamStore must
    // be loaded, and the caller has to keep the offset within the section.
    uint8_t* Section(int16_t n) { return ParamStore + ParamSectionOffset(n); }

    template <typename T>
    T At(int16_t section, size_t offset) {
        T v;
        std::memcpy(&v, Section(section) + offset, sizeof v);
        return v;
    }
    // Copies bytes instead of casting the pointer, because fields sit at odd offsets, such as the
    // float at 15 in section 3. T sets how many bytes are written, so name it at the call: a plain
    // 4 would be an int and overwrite two bytes beyond a 16-bit field.
    template <typename T>
    void Put(int16_t section, size_t offset, T v) {
        std::memcpy(Section(section) + offset, &v, sizeof v);
    }

    // Builds a counted string, with the length in byte 0 and the characters behind it. The name
    // may have 255 characters at most, the limit of both the length byte and the buffer. All 256
    // bytes are passed on, so zeros follow a short name.
    void SetProjectName(const std::string& name) {
        uint8_t bytes[256] = {};
        bytes[0] = static_cast<uint8_t>(name.size());
        std::memcpy(bytes + 1, name.data(), name.size());
        WriteParamSection(26, bytes, sizeof bytes);
    }

    // Reads the first tool record, changes three fields and writes it back, so its other fields
    // keep their values. The size of one record keeps the rest of the table out of it.
    void SetTool0(const std::string& name, uint16_t number, float depth) {
        TToolRecord tool;
        ReadParamSection(kToolTableSection, &tool, sizeof tool);
        tool.Name = name;
        tool.WSt = number;
        tool.FEt = depth;
        WriteParamSection(kToolTableSection, &tool, sizeof tool);
    }
};

// ---- Factory defaults ---------------------------------------------------------------------

struct FieldCase {
    size_t offset;
    char kind;  // f float, i i16, l i32, b byte
    // A double holds the values of the four field kinds exactly. ExpectFields casts it to the
    // field's own type, so 0.1 is compared as the float 0.1 and 'J' as its character code.
    double value;
};

// Reads each field at its offset by kind and compares it with the expected value. A kind other
// than f, i or l falls to the default branch and is checked as a single byte.
void ExpectFields(const uint8_t* section, const std::vector<FieldCase>& cases, const char* what) {
    for (const FieldCase& c : cases) {
        // The comparisons below serve every field, so without this trace a failure would not tell
        // which section and offset it came from.
        SCOPED_TRACE(std::string(what) + " offset " + std::to_string(c.offset));
        switch (c.kind) {
            case 'f': {
                float v;
                std::memcpy(&v, section + c.offset, 4);
                EXPECT_FLOAT_EQ(v, static_cast<float>(c.value));
                break;
            }
            case 'i': {
                int16_t v;
                std::memcpy(&v, section + c.offset, 2);
                EXPECT_EQ(v, static_cast<int16_t>(c.value));
                break;
            }
            case 'l': {
                int32_t v;
                std::memcpy(&v, section + c.offset, 4);
                EXPECT_EQ(v, static_cast<int32_t>(c.value));
                break;
            }
            default: EXPECT_EQ(section[c.offset], static_cast<uint8_t>(c.value)); break;
        }
    }
}

TEST_F(GeneralSettingsTest, GeneralSectionDefaultsKeepTheReservedFields) {
    LoadDefaultStore();
    // 153 bytes reach to the end of the last field, the 16-bit one at 151. The marker 0xAB tells a
    // byte that the default routine left alone from one it set to zero.
    std::memset(Section(0), 0xAB, 153);
    DefaultSection0();
    ExpectFields(Section(0),
                 {{0, 'f', 0.0},    {4, 'f', 1.0},    {8, 'i', 3},       {10, 'f', 0.5},    {14, 'f', 1.0},
                  {18, 'b', 2},     {19, 'f', 0.1},   {23, 'f', 0.1},    {27, 'f', 0.01},   {31, 'b', 5},
                  {32, 'b', 0},     {56, 'b', 2},     {57, 'f', 0.0},    {61, 'f', 1.0},    {65, 'i', 2},
                  {67, 'f', 30.0},  {71, 'f', 90.0},  {75, 'f', 2.0},    {79, 'i', 3},      {81, 'f', 1.0},
                  {85, 'f', 0.1},   {89, 'f', 0.001}, {93, 'b', 'N'},    {94, 'b', 'J'},    {95, 'l', 16000},
                  {99, 'l', 8000},  {103, 'b', 8},    {104, 'b', 12},    {105, 'b', 0},     {106, 'b', 6},
                  {107, 'b', 1},    {108, 'f', 0.01}, {112, 'f', 0.5},   {116, 'b', 1},     {117, 'f', 0.0},
                  {121, 'f', 0.0},  {125, 'f', 1.0},  {129, 'f', 0.2},   {133, 'b', 0},     {134, 'i', 1},
                  {136, 'i', 1},    {138, 'b', 2},    {139, 'f', 10.0},  {143, 'f', 10.0},  {147, 'b', 2},
                  {148, 'b', 2},    {151, 'i', 0}},
                 "section 0");
    // The marker must still be there: the default routine writes around these bytes instead of
    // clearing the section first.
    for (size_t reserved : {48u, 49u, 50u, 51u, 52u, 53u, 54u, 55u, 149u, 150u})
        EXPECT_EQ(Section(0)[reserved], 0xAB) << "reserved byte " << reserved;
}

TEST_F(GeneralSettingsTest, ScreenSectionDefaultsLeaveTheUnsetRecordBytes) {
    LoadDefaultStore();
    // 120 bytes end with the 16-bit field at 118.
    std::memset(Section(3), 0xAB, 120);
    DefaultSection3();
    ExpectFields(Section(3),
                 {{0, 'f', 0.0},   {4, 'f', 0.0},    {8, 'b', 26},     {9, 'b', 10},     {10, 'b', 0},
                  {11, 'i', 5},    {13, 'b', 2},     {15, 'f', 0.0},   {19, 'f', 0.0},   {24, 'f', 100.0},
                  {28, 'f', 100.0}, {32, 'b', 7},    {33, 'f', 10.0},  {37, 'f', 11.0},  {42, 'f', 10.0},
                  {46, 'f', 9.0},  {50, 'i', 1006},  {52, 'b', 2},     {53, 'f', 0.0},   {57, 'b', 0},
                  {58, 'i', -1},   {60, 'b', 32},    {61, 'b', 0},     {62, 'b', 1},     {63, 'b', 2},
                  {64, 'b', 'J'},  {65, 'b', 'N'},   {66, 'b', 'N'},   {67, 'b', 'N'},   {68, 'l', 0},
                  {72, 'b', 'J'},  {73, 'i', 1},     {75, 'i', 1024},  {77, 'i', 768},   {79, 'i', 50},
                  {81, 'b', 0},    {82, 'b', 1},     {83, 'b', 1},     {84, 'b', 1},     {85, 'b', 1},
                  {86, 'b', 1},    {87, 'b', 1},     {88, 'i', 15},    {90, 'b', 1},     {91, 'b', 'L'},
                  {92, 'f', 10.0}, {96, 'f', 10.0},  {100, 'i', 10},   {102, 'b', 1},    {103, 'i', 1},
                  {105, 'b', 2},   {106, 'i', 1},    {108, 'i', 0},    {110, 'i', 0},    {112, 'i', 0},
                  {114, 'i', 0},   {116, 'i', 2},    {118, 'i', 0}},
                 "section 3");
    // Gaps between fields: 14 follows the byte at 13, 23 follows the float at 19, and 41 follows
    // the float at 37.
    for (size_t unset : {14u, 23u, 41u}) EXPECT_EQ(Section(3)[unset], 0xAB) << "byte " << unset;
}

TEST_F(GeneralSettingsTest, OutputMenuAndGradientSectionDefaults) {
    LoadDefaultStore();
    EXPECT_EQ(GetOutputMode(), 1);
    SetOutputMode(2);
    // The setter writes through to the store, so the section byte and the getter have to agree.
    EXPECT_EQ(Section(69)[0], 2);
    EXPECT_EQ(GetOutputMode(), 2);

    ExpectFields(Section(71), {{0, 'b', 0}, {1, 'f', 1.0}, {5, 'b', 1}}, "section 71");

    // The first five floats of each gradient; the sixth float and the closing byte are 0 in all
    // eight.
    const double factory[8][5] = {{0, 0, 0, 0, 100},        {127, 40, -127, 0, 40},  {0, 0, 127, 0, 0},
                                  {0, 127, 0, 0, 0},        {127, -127, -127, 0, 0}, {127, 127, -127, 0, 0},
                                  {-127, 127, 127, 0, 0},   {127, -127, 127, 0, 0}};
    for (size_t g = 0; g < 8; ++g) {
        // A record is six floats and one byte with no padding, 25 bytes, so gradient 3 starts at
        // 75.
        const size_t base = 25 * g;
        ExpectFields(Section(74),
                     {{base, 'f', factory[g][0]},
                      {base + 4, 'f', factory[g][1]},
                      {base + 8, 'f', factory[g][2]},
                      {base + 12, 'f', factory[g][3]},
                      {base + 16, 'f', factory[g][4]},
                      {base + 20, 'f', 0.0},
                      {base + 24, 'b', 0}},
                     ("gradient " + std::to_string(g)).c_str());
    }
}

// ---- Applying the store -------------------------------------------------------------------

TEST_F(GeneralSettingsTest, LayerCountGivesMaxLayerWithinTheLayerTables) {
    LoadDefaultStore();
    EXPECT_EQ(MaxLayer, 31);
    // MaxLayer is the stored count less one, held between 0 and 50. A count of 16 gives 15, 52 and
    // 255 both give 50, and 0 gives 0 instead of wrapping round to 255.
    const struct {
        uint8_t count;
        uint8_t maxLayer;
    } cases[] = {{16, 15}, {32, 31}, {51, 50}, {1, 0}, {0, 0}, {52, 50}, {255, 50}};
    for (const auto& c : cases) {
        Section(3)[60] = c.count;
        ApplyParamSettings();
        EXPECT_EQ(MaxLayer, c.maxLayer) << "layer count " << int(c.count);
    }
}

TEST_F(GeneralSettingsTest, ApplyFillsTheGlobalsFromTheirSections) {
    LoadDefaultStore();
    Put<float>(3, 0, 2.5f);
    Put<float>(3, 4, 1.25f);
    Section(3)[8] = 12;
    Section(3)[9] = 20;
    Section(3)[10] = 0xFF;
    Put<int16_t>(3, 11, -7);
    Section(3)[13] = 3;
    Put<float>(3, 15, -5.0f);
    Put<float>(3, 28, 250.0f);
    Section(3)[32] = 3;
    Put<float>(3, 37, 20.0f);
    Put<float>(3, 53, 2.5f);
    Section(3)[57] = 6;
    Put<int16_t>(3, 58, 4);
    Section(3)[63] = 1;
    // Bytes 81 to 84 get the opposite of their factory values 0, 1, 1 and 1, so a flag still left
    // from loading the defaults would show.
    Section(3)[81] = 1;
    Section(3)[82] = 0;
    Section(3)[83] = 0;
    Section(3)[84] = 0;
    Put<int16_t>(3, 88, 7);
    Section(3)[102] = 2;
    Section(3)[105] = 9;
    Put<int32_t>(0, 95, 12345);
    Put<int32_t>(0, 99, 777);
    Put<int16_t>(0, 151, 4);
    Put<float>(14, 8, 60.0f);
    Section(1)[440] = 1;
    Section(1)[441] = 1;
    // Switched on beforehand, because applying the settings is expected to switch the grid off.
    GridVisible = 1;
    ViewScaleX = 1.0f;

    ApplyParamSettings();

    EXPECT_FLOAT_EQ(GridStepX, 2.5f);
    EXPECT_FLOAT_EQ(GridStepY, 1.25f);
    EXPECT_EQ(GridVisible, 0);
    EXPECT_EQ(ArcPrecision, 12);
    EXPECT_EQ(CurveResolution, 20);
    // 0xFF was stored: bits 4 and 5, together 0x30, do not come through.
    EXPECT_EQ(DisplayFlags, 0xCF);
    EXPECT_EQ(BackgroundContrast, -7);
    EXPECT_EQ(SoundMode, 3);
    EXPECT_FLOAT_EQ(PlateRect.X1, -5.0f);
    EXPECT_FLOAT_EQ(PlateRect.Y2, 250.0f);
    EXPECT_EQ(PlateMargins.Op1, 3);
    EXPECT_FLOAT_EQ(PlateMargins.Y1, 20.0f);
    EXPECT_FLOAT_EQ(CursorCircleRadiusMm, 2.5f);
    EXPECT_EQ(CursorCircleRadiusPx, 2);  // 2.5 rounds to the even neighbour
    // Byte 57 of section 3 feeds both this size and the snap radius.
    EXPECT_EQ(PickBoxHalfSize, 6);
    EXPECT_EQ(SnapRadiusPixels, 6);
    EXPECT_EQ(SnapMode, 4);
    EXPECT_EQ(MenuPanelStyle, 1);
    EXPECT_EQ(ReliefZAbsolute, 1);
    EXPECT_EQ(WarnOn3DPoints, 0);
    EXPECT_EQ(WarnOnToolRecords, 0);
    EXPECT_EQ(ShowObjectHandles, 0);
    EXPECT_EQ(ReliefObjectLayer, 7);
    EXPECT_EQ(PointMarkLevel, 2);
    EXPECT_EQ(ViewSetting, 9);
    EXPECT_EQ(GuideLineSnapOn, 1);
    EXPECT_EQ(DeviceCoordinateLimit, 12345);
    EXPECT_EQ(FilledContourCapacity, 777);
    EXPECT_EQ(NcSetting, 4);
    EXPECT_FLOAT_EQ(RotaryAxisDiameter, 60.0f);

    // Byte 440 stays 1, so this shows that clearing 441 alone is enough to turn the snap off.
    Section(1)[441] = 0;
    // The radius in pixels is worked out from the view scale when the settings are applied: 2.5 mm
    // at scale 3 is 7.5. A later change of scale needs another apply.
    ViewScaleX = 3.0f;
    ApplyParamSettings();
    EXPECT_EQ(GuideLineSnapOn, 0);
    EXPECT_EQ(CursorCircleRadiusPx, 8);  // 7.5 rounds to 8
}

TEST_F(GeneralSettingsTest, DefaultStoreAppliesTheFactorySettings) {
    LoadDefaultStore();
    EXPECT_EQ(ArcPrecision, 26);
    EXPECT_EQ(CurveResolution, 10);
    EXPECT_EQ(SoundMode, 2);
    EXPECT_EQ(BackgroundContrast, 5);
    EXPECT_EQ(MenuPanelStyle, 2);
    EXPECT_EQ(ReliefObjectLayer, 15);
    EXPECT_EQ(PointMarkLevel, 1);
    EXPECT_FLOAT_EQ(PlateRect.X2 - PlateRect.X1, 100.0f);
    EXPECT_FLOAT_EQ(PlateRect.Y2 - PlateRect.Y1, 100.0f);
    EXPECT_EQ(PlateMargins.Op1, 7);
    // The stored level does not change the arc step limits in force.
    EXPECT_FLOAT_EQ(ArcStepsPerRadianMin, static_cast<float>(24.0 / kTwoPi));
    EXPECT_FLOAT_EQ(ArcStepsPerRadianMax, 80.0f);
}

// The upper limit climbs in plateaus, and the rows sit on both ends of the wider ones, such as 25
// and 29 or 30 and 39, so a boundary shifted by one level fails. Levels below 3 or above 80 fall
// back to 24 steps per circle and 80 per radian.
TEST_F(GeneralSettingsTest, ArcResolutionLimitsByLevel) {
    // Steps per full circle; 0 for the upper limit means 80 steps per radian.
    const struct {
        int level;
        double lower;
        double upper;
    } cases[] = {
        {3, 8, 36},        {4, 9, 36},        {5, 72.0 / 7, 40},  {6, 12, 40},       {7, 180.0 / 11, 45},
        {8, 24, 45},       {9, 24, 360.0 / 7}, {10, 24, 720.0 / 13}, {11, 24, 60},    {12, 24, 72},
        {13, 24, 80},      {14, 24, 80},      {15, 24, 90},       {16, 24, 720.0 / 7}, {17, 24, 120},
        {18, 24, 144},     {19, 24, 144},     {20, 24, 180},      {24, 24, 180},     {25, 24, 240},
        {29, 24, 240},     {30, 24, 288},     {39, 24, 288},      {40, 24, 360},     {49, 24, 360},
        {50, 24, 400},     {59, 24, 400},     {60, 24, 450},      {69, 24, 450},     {70, 24, 3600.0 / 7},
        {80, 24, 3600.0 / 7}, {81, 24, 0},    {2, 24, 0},         {0, 24, 0},        {-5, 24, 0},
    };
    for (const auto& c : cases) {
        SetArcResolution(c.level);
        EXPECT_FLOAT_EQ(ArcStepsPerRadianMin, static_cast<float>(c.lower / kTwoPi)) << "level " << c.level;
        // The 80 is already per radian, about 503 steps per circle, so it must not be divided by
        // kTwoPi.
        const float upper = c.upper > 0 ? static_cast<float>(c.upper / kTwoPi) : 80.0f;
        EXPECT_FLOAT_EQ(ArcStepsPerRadianMax, upper) << "level " << c.level;
    }
}

TEST_F(GeneralSettingsTest, PlateContrastColourFollowsTheDarkScheme) {
    PlateColour = 274;
    EXPECT_EQ(GetPlateContrastColour(), 15);
    PlateColour = 261;
    EXPECT_EQ(GetPlateContrastColour(), 8);
}

// The value counts thousandths: 7038 becomes 7.038 behind a leading blank. Three decimals are kept
// even for 0, and values below 1000 get a zero before the point.
TEST_F(GeneralSettingsTest, FormatThousandths) {
    EXPECT_EQ(FormatThousandths(7038.0f), " 7.038");
    EXPECT_EQ(FormatThousandths(500.0f), " 0.500");
    EXPECT_EQ(FormatThousandths(12345.0f), " 12.345");
    EXPECT_EQ(FormatThousandths(0.0f), " 0.000");
}

// ---- Title line -----------------------------------------------------------------------------

class TitleLineTest : public GeneralSettingsTest {
protected:
    void SetUp() override {
        GeneralSettingsTest::SetUp();
        CreateMainWindow(WS_MAXIMIZE, 1);
        LoadDefaultStore();
        // The project name is kept in the store, so it can be written only once the store is
        // loaded.
        SetProjectName("C:\\PROJECT\\");
    }
};

TEST_F(TitleLineTest, DefaultStoreWithAnEmptyToolShowsNoTool) {
    // This goes through the window, so it covers setting the caption too; the tests below compare
    // the text from BuildTitleLine directly.
    UpdateTitleLine(kProgramVersion);
    EXPECT_EQ(platform::WindowTitle(), "ZEVO 7.038 - [C:\\PROJECT\\] - {100.000mm x 100.000mm} - \"NO TOOL!\"");
}

TEST_F(TitleLineTest, ToolPartByNameNumberAndDepth) {
    const struct {
        const char* name;
        // A number and depth that are both 0 mean no tool, even when a name is set. A number alone
        // is enough to show the name, as "Cutter" does with depth 0.
        uint16_t number;
        float depth;
        // The limit of 30 covers the whole part: blank, dash, blank and quote take 4, which leaves
        // 26 characters of the name and no closing quote.
        const char* part;
    } cases[] = {
        {"V-Bit 60", 1, 0.5f, " - \"V-Bit 60\""},
        {"Cutter   ", 3, 0.0f, " - \"Cutter\""},        // trailing blanks removed
        {"", 2, 1.0f, ""},                                // a tool without a name shows nothing
        {"Named", 0, 0.0f, " - \"NO TOOL!\""},            // no number and no depth
        {"A tool name of thirty-five chars..", 4, 1.0f, " - \"A tool name of thirty-five"},  // cut to 30
    };
    for (const auto& c : cases) {
        SetTool0(c.name, c.number, c.depth);
        EXPECT_EQ(BuildTitleLine(kProgramVersion),
                  std::string("ZEVO 7.038 - [C:\\PROJECT\\] - {100.000mm x 100.000mm}") + c.part)
            << c.name;
    }
}

TEST_F(TitleLineTest, ToolOfTheCurrentLayer) {
    TToolRecord tool;
    ReadParamSection(kToolTableSection, &tool, sizeof tool);
    // The whole stretch of the table is read, changed and written back, so that the other records
    // stay as they were. The buffer has to reach past record 5, and its size has to fit the 16-bit
    // count.
    std::vector<uint8_t> table(28000);
    ReadParamSection(kToolTableSection, table.data(), static_cast<uint16_t>(table.size()));
    tool.Name = "Layer five tool";
    tool.WSt = 5;
    // Tool records are indexed by layer number, counted from 0.
    std::memcpy(table.data() + 5 * sizeof(TToolRecord), &tool, sizeof tool);
    WriteParamSection(kToolTableSection, table.data(), static_cast<uint16_t>(table.size()));
    CurrentLayer = 5;
    const std::string title = BuildTitleLine(kProgramVersion);
    // The last 20 characters are the 15 of the name, its two quotes and the dash with its blanks.
    EXPECT_EQ(title.substr(title.size() - 20), " - \"Layer five tool\"");
}

TEST_F(TitleLineTest, SignKindAndPlateSize) {
    const char* kinds[] = {"", " (label)", " (plate)", " (serial plate)", " (panel)", " (2D-mill)", " (3D-stamp)",
                           " (relief)", ""};
    // The title shows extents, not corners: 290.5 less -10 is 300.5, and 25 less 5 is 20.
    PlateRect.X1 = -10.0f;
    PlateRect.X2 = 290.5f;
    PlateRect.Y1 = 5.0f;
    PlateRect.Y2 = 25.0f;
    for (int16_t kind = 0; kind <= 8; ++kind) {
        // No ApplyParamSettings follows, so the title must read the kind straight from the store.
        // Kind 8 lies beyond the named ones and adds nothing, like 0.
        Put<int16_t>(3, 108, kind);
        EXPECT_EQ(BuildTitleLine(kProgramVersion), std::string("ZEVO") + kinds[kind] +
                                                        " 7.038 - [C:\\PROJECT\\] - {300.500mm x 20.000mm} - "
                                                        "\"NO TOOL!\"")
            << "kind " << kind;
    }
}

// A relief working file with the header fields the title reads.
void WriteReliefHeader(const std::string& path, uint16_t rows, uint16_t columns, float cellX, float cellY,
                       const std::string& code, const std::string& title, size_t size = 128) {
    // Layout of the 128 bytes: rows at 2, columns at 4, cell sizes at 10 and 14, then two counted
    // strings. The code has its length at 55 and room for 8 characters, the title its length at 64
    // and room for 63. Longer strings would run into the next field or past the header.
    std::vector<uint8_t> header(128, 0);
    header[0] = 2;
    std::memcpy(&header[2], &rows, 2);
    std::memcpy(&header[4], &columns, 2);
    std::memcpy(&header[10], &cellX, 4);
    std::memcpy(&header[14], &cellY, 4);
    header[55] = static_cast<uint8_t>(code.size());
    std::memcpy(&header[56], code.data(), code.size());
    header[64] = static_cast<uint8_t>(title.size());
    std::memcpy(&header[65], title.data(), title.size());
    // Cut last, so a short file holds the same leading bytes as a full one.
    header.resize(size);
    test::WriteFileBytes(path, header);
}

TEST_F(TitleLineTest, ReliefWorkspaceShowsTheWorkingRelief) {
    // Switches the title from project and plate to the relief file. None has been written yet, so
    // the size reads 0.0, with one decimal instead of three.
    WorkspaceMode = 1;
    EXPECT_EQ(BuildTitleLine(kProgramVersion), "ZEVO 7.038 - {0.0mm x 0.0mm}");

    // Rows and columns count grid points, so the extent is one cell less: 20 times 0.5 is 10 and
    // 10 times 0.25 is 2.5.
    WriteReliefHeader(Path("RELAR0.TMR"), 11, 21, 0.5f, 0.25f, "AB", "Relief X");
    EXPECT_EQ(BuildTitleLine(kProgramVersion), "ZEVO 7.038 - {10.000mm x 2.500mm} - \"AB : Relief X\"");

    // With an empty code the separating colon goes as well.
    WriteReliefHeader(Path("RELAR0.TMR"), 3, 5, 1.0f, 2.0f, "", "DEFREL");
    EXPECT_EQ(BuildTitleLine(kProgramVersion), "ZEVO 7.038 - {4.000mm x 4.000mm} - \"DEFREL\"");

    // A damaged length byte is cut to the field; a short header leaves the defaults.
    WriteReliefHeader(Path("RELAR0.TMR"), 3, 5, 1.0f, 2.0f, "", "T");
    std::vector<uint8_t> bytes = test::ReadFileBytes(Path("RELAR0.TMR"));
    bytes[64] = 250;
    test::WriteFileBytes(Path("RELAR0.TMR"), bytes);
    // Only the length is compared, since the 63 characters are the "T" and the zero bytes behind
    // it; the 1 is the closing quote.
    EXPECT_EQ(BuildTitleLine(kProgramVersion).size(), std::string("ZEVO 7.038 - {4.000mm x 4.000mm} - \"").size() + 63 + 1);

    // 60 bytes still hold the rows, columns and cell sizes, but a header is used whole or not at
    // all, so even the size goes back to 0.0.
    WriteReliefHeader(Path("RELAR0.TMR"), 11, 21, 0.5f, 0.25f, "AB", "Relief X", 60);
    EXPECT_EQ(BuildTitleLine(kProgramVersion), "ZEVO 7.038 - {0.0mm x 0.0mm}");
    // The short read must not stay behind as an error for the caller.
    EXPECT_EQ(CalcErrorCode, 0);
}

}  // namespace
}  // namespace zevo
