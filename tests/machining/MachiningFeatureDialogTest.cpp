// The machining features of objects: the drilling forms answered by a scripted user turn
// the objects into centre points with their data line (plain, helical, countersink with
// its correction), the menu states read back from a property, the point-object search and
// the centre points on small files, and GetMachiningFeature on what was written.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "machining/MachiningFeatureDialog.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefmodel/MachiningFeature.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/PropertyStore.h"
#include "support/FeatureParamsFixture.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

// Builds a closed contour of five records, the last repeating the first corner. The tag goes only
// into the Z of the contour start, where the property number is read from; 0 leaves the object
// untagged. Rectangle(0, 0, 10, 20) has its centre at (5, 10), the point many expectations below
// rest on.
Records Rectangle(float x, float y, float w, float h, float tag = 0) {
    return {{op::ContourStart, x, y, tag}, {op::Point, x + w, y, 0}, {op::Point, x + w, y + h, 0},
            {op::Point, x, y + h, 0}, {op::Point, x, y, 0}};
}

// Each test puts its objects into the active file, queues the user's input, calls the feature
// function and then reads Layer0.TMP, so the checks run on the written file and not on state in
// memory.
class MachiningFeatureDialogTest : public test::FeatureParamsFixture {
protected:
    void SetUp() override {
        FeatureParamsFixture::SetUp();
        MaxLayer = 15;
        // Layer0() reads a fixed file name, so the results are found only while layer 0 is the
        // current one.
        CurrentLayer = 0;
    }
    // A selection needs both parts, the records in the file and the flag. Records without the flag
    // count as nothing picked, which the refusal test relies on by clearing the flag afterwards.
    void Activate(const Records& records) {
        test::WriteRecordFile(Folder() + kActiveObjectsFile, records);
        ActiveBufferInUse = 1;
    }
    // Runs the drilling form of the kind with the lines typed into its rows, then F1.
    void Drill(int16_t kind, const std::vector<std::string>& rows) {
        // Each row is its text and a carriage return, in the order of the form's rows. An empty
        // list leaves only F1, which confirms the form with the values it opened with. The stages
        // must be queued before the call, because the form takes its input while
        // WriteDrillingFeature runs.
        std::vector<test::UserStage> stages;
        for (const std::string& row : rows) stages = test::Then(stages, test::Typed(row + "\r"));
        stages.push_back(test::Key(platform::VK_F1));
        test::QueueStages(stages);
        WriteDrillingFeature(kind);
        test::FinishStages();
    }
    Records Layer0() { return test::ReadRecordFile(Folder() + "Layer0.TMP"); }
    // The data line of the property the first contour start of the layer refers to.
    std::string LineOfFirstObject() {
        // Looks at the first record alone and gives an empty string for an empty layer. Tests that
        // run several cases therefore empty the layer between them, and a test with two objects
        // has to read the properties itself.
        const Records layer = Layer0();
        if (layer.empty()) return "";
        TPropertyRecord record;
        ReadPropertyRecord(DecodePropertyNumber(layer[0].Z), record);
        return record.str();
    }
};

TEST_F(MachiningFeatureDialogTest, ADrilledRectangleBecomesAPointAtItsCentreWithTheRadius) {
    Activate(Rectangle(0, 0, 10, 20));
    // The form takes a diameter, the data line holds a radius: 8 typed gives 4.000 in the line and
    // in values[0], while section 35 keeps the 8 as typed.
    Drill(kDrillPlain, {"8"});
    const Records layer = Layer0();
    ASSERT_EQ(layer.size(), 2u);
    EXPECT_EQ(layer[0].Op, op::ContourStart);
    EXPECT_EQ(layer[1].Op, op::Point);
    for (const TVectorRecord& r : layer) {
        EXPECT_FLOAT_EQ(float{r.X}, 5.0f);
        EXPECT_FLOAT_EQ(float{r.Y}, 10.0f);
    }
    // A number of 1 or more shows that the start's tag refers to a stored property.
    EXPECT_GE(DecodePropertyNumber(layer[0].Z), 1);
    EXPECT_EQ(LineOfFirstObject(), "BOHRUN    4.000");
    int16_t kind = 0;
    std::array<float, 4> values{};
    GetMachiningFeature(layer[0].Z, kind, values);
    EXPECT_EQ(kind, kFeatureDrill);
    EXPECT_FLOAT_EQ(values[0], 4.0f);
    EXPECT_FLOAT_EQ(test::Section35().Values0[3], 8.0f);  // the new default diameter
    EXPECT_EQ(ActiveBufferInUse, 0);
}

// The menu hands its items whole to the menu, which widens for them, in either language.
TEST_F(MachiningFeatureDialogTest, TheMenuShowsTheDrillingItemsWhole) {
    struct Case {
        const char* language;
        std::string helix, spiral;  // items 6 and 7; DOS code page
    };
    const Case cases[] = {
        {"DE", "Spiralbohren (Helix)", "Spiralbohren (Spirale)"},
        {"EN", "Helical drilling (helix)", "Helical drilling (spiral)"},
    };
    // The lambda below captures nothing, so it can reach this list only because it is static. It
    // keeps its content between rounds and is cleared before each one.
    static std::vector<std::string> items;
    ChoicesOfferedTestSeam = [](const TChoicesOffered& offered) {
        // The menu's items count from 0 here, so 5 and 6 are the sixth and seventh entries.
        if (offered.Menu != nullptr && !offered.Items.empty())
            items = {offered.Menu->Items[5].str(), offered.Menu->Items[6].str()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        test::UseMessagesOf(c.language);
        Activate(Rectangle(0, 0, 10, 20));
        items.clear();
        // Escape leaves the menu without a choice; the test needs only what was offered before
        // that.
        test::QueueStages({test::Type(27)});
        RunMachiningFeatureDialog();
        test::FinishStages();
        // Stops here if the seam saw no menu, since the two lines below index into the list.
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0], c.helix);
        EXPECT_EQ(items[1], c.spiral);
    }
    // The seam and the message language are global and outlast this test, so both go back to what
    // other tests expect.
    ChoicesOfferedTestSeam = nullptr;
    test::UseMessagesOf("DE");
}

TEST_F(MachiningFeatureDialogTest, HelicalDrillingWritesItsVariantAndTheMenuMarksOnlyThatItem) {
    Activate(Rectangle(0, 0, 10, 20));
    // Diameter 6 becomes radius 3, the pitch 1.5 is kept, and the closing 4 is the variant. That
    // last number separates the two helical items: 4 marks item 6, while a line ending in 2 marks
    // item 7.
    Drill(kDrillHelix, {"6", "1.5"});
    EXPECT_EQ(LineOfFirstObject(), "SPIRBO 3 1.5 4");
    TPropertyRecord record;
    record = LineOfFirstObject();
    uint8_t states[9];
    MachiningFeatureStates(kObjectsPoints, DecodePropertyNumber(Layer0()[0].Z), record, states);
    // 1 is the marked item. The first four items hold 3 for point objects, and the other unmarked
    // ones hold 2.
    const uint8_t want[9] = {3, 3, 3, 3, 2, 1, 2, 2, 2};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(states[i], want[i]) << "item " << i + 1;
    EXPECT_TRUE(IsHelicalDrillingKind(4, record));
    EXPECT_FALSE(IsHelicalDrillingKind(2, record));
}

TEST_F(MachiningFeatureDialogTest, ACountersinkNoWiderThanTheHoleIsCorrectedWithAMessage) {
    // The typed diameters and the full angle are halved in the line. Equal diameters of 6 would
    // give 3.000 for both radii, so the hole goes down to 2.990 and a message appears. A hole of 0
    // is left alone even beside a countersink of 0.1. An angle of 0 falls back to 90, written as
    // 45.
    struct Case {
        const char* sink;
        const char* angle;
        const char* hole;
        std::string line;
        bool message;
    } cases[] = {
        {"6", "90", "6", "SENKUN    0.500    3.000   45.000    2.990", true},
        {"6", "90", "0", "SENKUN    0.500    3.000   45.000    0.000", false},
        {"0.1", "90", "0", "SENKUN    0.500    0.050   45.000    0.000", false},
        {"10", "0", "6", "SENKUN    0.500    5.000   45.000    3.000", false},
        {"10", "120", "6", "SENKUN    0.500    5.000   60.000    3.000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The list of shown boxes grows over the cases, so each case compares with the count
        // before its own run.
        const size_t before = platform::script::BoxesShown().size();
        // LineOfFirstObject reads the layer's first record, so an object left from the case before
        // would be checked in place of this one.
        CreateEmptyFile(Folder() + "Layer0.TMP");
        Activate(Rectangle(0, 0, 10, 20));
        // The box opens inside Drill, so its answer has to be waiting beforehand, and only in the
        // case that shows one.
        if (c.message) platform::script::PushBoxAnswer(platform::IDOK);
        Drill(kDrillCountersink, {"0.5", c.sink, c.angle, c.hole});
        EXPECT_EQ(LineOfFirstObject(), c.line);
        ASSERT_EQ(platform::script::BoxesShown().size(), before + (c.message ? 1u : 0u));
        if (c.message) {
            EXPECT_NE(platform::script::BoxesShown()[before].text.find(GetMessageText(kMsgFeatureSinkCorrected, 12)),
                      std::string::npos);
        }
    }
}

// Section 35 holds the countersink diameter and the full angle for the feature form as for
// the machining properties (861): the form starts from them and stores them back so; only
// the data line holds the radius and the half angle.
TEST_F(MachiningFeatureDialogTest, TheCountersinkDefaultsAreDiameterAndFullAngleAsFor861) {
    // With no rows typed the form is confirmed as opened, so the line shows what it started from:
    // 14 and 60 give 7.000 and 30.000, and the hole of 3.2 gives 1.600. A stored angle of 0 opens
    // as 90 and is saved as 90.
    struct Case {
        const char* name;
        float sinkDiameter, angle;  // in section 35 before
        std::vector<std::string> rows;
        std::string line;
        float storedDiameter, storedAngle;
    } cases[] = {
        {"the section's defaults confirmed", 5, 90, {}, "SENKUN    0.500    2.500   45.000    1.600", 5, 90},
        {"a countersink of 861 confirmed", 14, 60, {}, "SENKUN    0.500    7.000   30.000    1.600", 14, 60},
        {"new values typed", 5, 90, {"0.5", "8", "100", "4"}, "SENKUN    0.500    4.000   50.000    2.000", 8, 100},
        {"no angle yet", 5, 0, {}, "SENKUN    0.500    2.500   45.000    1.600", 5, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The section is read, changed and written back whole, so its other fields keep their
        // values. This must happen before Drill, as the form takes its defaults from it.
        TMachiningProperties props = test::Section35();
        props.Values0[0] = 0.5f;
        props.Values0[1] = c.sinkDiameter;
        props.Values0[2] = c.angle;
        props.Values0[3] = 3.2f;
        WriteParamSection(kMachiningPropertySection, &props, sizeof props);
        CreateEmptyFile(Folder() + "Layer0.TMP");
        Activate(Rectangle(0, 0, 10, 20));
        Drill(kDrillCountersink, c.rows);
        EXPECT_EQ(LineOfFirstObject(), c.line);
        EXPECT_FLOAT_EQ(test::Section35().Values0[1], c.storedDiameter);
        EXPECT_FLOAT_EQ(test::Section35().Values0[2], c.storedAngle);
    }
}

TEST_F(MachiningFeatureDialogTest, ReopeningAPointObjectStartsFromItsStoredRadius) {
    Activate(Rectangle(0, 0, 10, 20));
    Drill(kDrillPlain, {"8"});
    // The point object taken up again; the form confirmed as it stands.
    const Records point = Layer0();
    CreateEmptyFile(Folder() + "Layer0.TMP");
    Activate(point);
    TMachiningProperties props = test::Section35();
    // Tells the two sources apart: a form that opened with this default would write 0.500, the
    // object's own radius gives 4.000.
    props.Values0[3] = 1.0f;  // another default diameter
    WriteParamSection(kMachiningPropertySection, &props, sizeof props);
    Drill(kDrillPlain, {});
    EXPECT_EQ(LineOfFirstObject(), "BOHRUN    4.000");
}

TEST_F(MachiningFeatureDialogTest, ACancelledFormChangesNothingButPutsTheObjectsBack) {
    const Records rectangle = Rectangle(0, 0, 10, 20);
    Activate(rectangle);
    // Escape instead of F1. The rectangle must come back into the layer with its five records
    // unchanged, not as a centre point, and the selection ends as it does after a confirmed form.
    test::QueueStages({test::Type(27)});
    WriteDrillingFeature(kDrillPlain);
    test::FinishStages();
    test::ExpectRecordsFloatEq(Layer0(), rectangle);
    EXPECT_EQ(ActiveBufferInUse, 0);
}

TEST_F(MachiningFeatureDialogTest, ASingleRecordOrNoSelectionIsRefused) {
    // Three ways to have nothing usable: one lone record, an empty active file, and a complete
    // rectangle whose selection flag is off. The first has its own message, the other two share
    // one.
    struct Case {
        Records records;
        bool active;
        int16_t message;
    } cases[] = {{{{op::ContourStart, 1, 1, 0}}, true, kMsgFeatureSingleRecord},
                 {{}, true, kMsgPickObjects},
                 {Rectangle(0, 0, 1, 1), false, kMsgPickObjects}};
    for (const Case& c : cases) {
        const size_t before = platform::script::BoxesShown().size();
        Activate(c.records);
        // Has to follow Activate, which sets the flag to 1 each time.
        ActiveBufferInUse = c.active ? 1 : 0;
        platform::script::PushBoxAnswer(platform::IDOK);
        // No form input is queued, because the refusal comes before the form opens; the box answer
        // is all it needs.
        WriteDrillingFeature(kDrillPlain);
        ASSERT_EQ(platform::script::BoxesShown().size(), before + 1) << c.message;
        EXPECT_NE(platform::script::BoxesShown()[before].text.find(GetMessageText(c.message, 7)), std::string::npos);
        // The layer file may be missing or empty; it is read only if it exists.
        EXPECT_FALSE(test::PosixFileExists(Folder() + "Layer0.TMP") && !Layer0().empty());
    }
}

TEST_F(MachiningFeatureDialogTest, APocketNeedsClosedContoursOnly) {
    // One open path among the objects is enough to refuse them all. Unlike a cancelled drilling
    // form, this refusal leaves the objects active.
    Activate(test::Joined({Rectangle(0, 0, 10, 20), Records{{op::ContourStart, 0, 0, 0}, {op::Point, 5, 5, 0}}}));
    platform::script::PushBoxAnswer(platform::IDOK);
    WritePocketFeature();
    ASSERT_EQ(platform::script::BoxesShown().size(), 1u);
    EXPECT_EQ(ActiveBufferInUse, 1);

    CreateEmptyFile(Folder() + kActiveObjectsFile);
    Activate(test::Joined({Rectangle(0, 0, 10, 20), Rectangle(20, 0, 5, 5)}));
    WritePocketFeature();
    const Records layer = Layer0();
    // Two rectangles of five records each: a pocket keeps the contours and only tags their starts,
    // at records 0 and 5, where drilling would leave two records per object.
    ASSERT_EQ(layer.size(), 10u);
    for (size_t i : {0u, 5u}) {
        TPropertyRecord record;
        ReadPropertyRecord(DecodePropertyNumber(layer[i].Z), record);
        EXPECT_EQ(record.str().substr(0, 6), "TASCHE");
        int16_t kind = 0;
        std::array<float, 4> values{};
        GetMachiningFeature(layer[i].Z, kind, values);
        EXPECT_EQ(kind, kFeaturePocket);
    }
}

// ---- Files --------------------------------------------------------------------------------

TEST_F(MachiningFeatureDialogTest, CentrePointsOfEveryObjectWithPoints) {
    const std::string file = Folder() + "VekAR5.TMP";
    // The lone start at (7, 7) has no points and vanishes. In the last object neither the start
    // nor the 150 record counts: the points (4, 6) and (2, -2) alone give (3, 2). The rectangle's
    // tag -1001 is dropped, so the centre starts carry 0.
    test::WriteRecordFile(file, test::Joined({Rectangle(0, 0, 10, 20, -1001), Records{{op::ContourStart, 7, 7, 0}},
                                              Records{{op::ContourStart, -4, 2, 0}, {op::Point, 4, 6, 0},
                                                      {150, 0, 0, 0}, {op::Point, 2, -2, 0}}}));
    ContoursToCentrePoints(file);
    test::ExpectRecordsFloatEq(test::ReadRecordFile(file), {{op::ContourStart, 5, 10, 0},
                                                             {op::Point, 5, 10, 0},
                                                             {op::ContourStart, 3, 2, 0},
                                                             {op::Point, 3, 2, 0}});
}

TEST_F(MachiningFeatureDialogTest, ThePointObjectSearchFindsTheFirstTaggedPoint) {
    // A point object is a start followed by a point at the same place. Its tag holds the property
    // number below -1000, so -1007 gives 7, while -1 is a machining tag and no property. An
    // untagged point is passed over and the search goes on. Only the single record makes the
    // function return false.
    struct Case {
        const char* name;
        Records records;
        int32_t number;
        bool more;
    } cases[] = {
        {"none", Rectangle(0, 0, 1, 1, -1005), -1, true},
        {"untagged point then tagged point",
         {{op::ContourStart, 1, 1, 0}, {op::Point, 1, 1, 0}, {op::ContourStart, 2, 2, -1007}, {op::Point, 2, 2, 0}},
         7, true},
        {"point off its start", {{op::ContourStart, 1, 1, -1003}, {op::Point, 1, 2, 0}}, -1, true},
        {"machining tag", {{op::ContourStart, 1, 1, -1}, {op::Point, 1, 1, 0}}, -1, true},
        {"single record", {{op::ContourStart, 1, 1, -1003}}, -1, false},
    };
    const std::string file = Folder() + "VekAR5.TMP";
    for (const Case& c : cases) {
        test::WriteRecordFile(file, c.records);
        // Starts at 0 so that an expected -1 proves the function wrote it.
        int32_t number = 0;
        EXPECT_EQ(FindPointObjectProperty(file, number), c.more) << c.name;
        EXPECT_EQ(number, c.number) << c.name;
    }
}

TEST_F(MachiningFeatureDialogTest, MenuStatesFollowKindsTagsAndLines) {
    // The number decides first: -1, -2 and -4 mark items 1, 2 and 4, and 0 marks item 9. A
    // positive number refers to a property, and then its line decides: TASCHE marks item 3, SPIRBO
    // ending in 2 item 7, SENKUN item 8. Open paths hold 3 at the first three items, points at the
    // first four.
    struct Case {
        int kinds;
        int32_t number;
        const char* line;
        uint8_t want[9];
    } cases[] = {
        {kObjectsClosed, -1, "", {1, 2, 2, 2, 2, 2, 2, 2, 2}},
        {kObjectsClosed, -2, "", {2, 1, 2, 2, 2, 2, 2, 2, 2}},
        {kObjectsOpen, -4, "", {3, 3, 3, 1, 2, 2, 2, 2, 2}},
        {kObjectsClosed, 0, "", {2, 2, 2, 2, 2, 2, 2, 2, 1}},
        {kObjectsClosed, 3, "TASCHE ", {2, 2, 1, 2, 2, 2, 2, 2, 2}},
        {kObjectsPoints, 3, "SPIRBO 3 1.5 2", {3, 3, 3, 3, 2, 2, 1, 2, 2}},
        {kObjectsPoints, 3, "SENKUN 1 2 45 1", {3, 3, 3, 3, 2, 2, 2, 1, 2}},
    };
    for (const Case& c : cases) {
        TPropertyRecord record;
        record = c.line;
        uint8_t states[9];
        MachiningFeatureStates(c.kinds, c.number, record, states);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(states[i], c.want[i]) << c.line << " " << c.number << " item " << i + 1;
    }
}

}  // namespace
}  // namespace zevo
