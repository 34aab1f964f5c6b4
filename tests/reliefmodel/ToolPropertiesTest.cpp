/*
 * Checks that the settings of the relief tools survive being stored as one text line each in the
 * property file, and that odd or damaged lines are read by fixed rules. A field table per record
 * drives both directions: the writer formats the values behind a key word, the reader compares
 * that key and then converts word by word. Round trips build a sample from the same table, write
 * it for one object and read property 1 back. The other tests put a hand-made line or a fixture
 * file into EIGENSCH.TMP and inspect the resulting record. The helpers all address property 1
 * unless told otherwise, so a test must set up the store before it reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "reliefmodel/PatternToolProperties.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefmodel/SurfaceToolProperties.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

class ToolPropertiesTest : public test::ProgramFolderTest {
protected:
    std::string Objects() { return Path("VekAR1.TMP"); }
    void OneObject() { test::WriteRecordFile(Objects(), test::SquareContour(0, 0, 1)); }
    // Replaces the whole store by one header and one data line, so whatever was written earlier in
    // the test is gone and the line is property 1.
    void SetLine(const std::string& line) { test::WriteFileText(Path("EIGENSCH.TMP"), "#000001\r\n" + line + "\r\n"); }
    // The read's result is not looked at: for a number without data the tests count on an empty
    // text, as the broken stores show.
    std::string Line(int32_t n = 1) {
        TPropertyRecord record;
        ReadPropertyRecord(n, record);
        return record.str();
    }
};

// Sample values that survive the data line: reals with at most 3 decimals, whole numbers
// within each rule's range, texts with a blank, letters the readers keep; angles held in
// radians are whole degrees.
template <class T>
T SampleOf() {
    T params;
    // The counter runs from 1 and enters the value of most kinds, so neighbouring fields usually
    // differ and two swapped fields would show up in the comparison.
    int i = 0;
    for (const TField<T>& field : T::Fields()) {
        ++i;
        TFieldValue value;
        const TFieldRule& rule = field.Rule;
        switch (rule.Kind) {
            case FieldKind::Real:
                if (rule.Read == ReadRule::Degrees) {
                    // Field 8, for example, gets 80 degrees in radians. The line holds degrees,
                    // and a whole number of them loses nothing on the way.
                    value.Number = static_cast<float>(10.0 * i * std::numbers::pi / 180.0);
                } else if (rule.Read == ReadRule::ByteAsReal) {
                    value.Number = i;
                } else {
                    // Odd fields are negative and even ones positive: field 1 gets -1.25, field 2
                    // gets 2.5. This covers the sign as well as the decimals.
                    value.Number = (i % 2 ? -1.0 : 1.0) * 1.25 * i;
                    // These two read rules may replace zero, negative or extreme values, so their
                    // samples stay small and positive: field 1 gets 0.125, field 8 gets 1.
                    if (rule.Read == ReadRule::ScaleClamp || rule.Read == ReadRule::WithDefault)
                        value.Number = 0.125 * i;
                }
                break;
            // Gives 1 to 7 and never 0: field 6 gets 7, field 7 gets 1.
            case FieldKind::Byte: value.Number = i % 7 + 1; break;
            case FieldKind::SmallInt: value.Number = -3 * i; break;
            case FieldKind::Text: value.Text = "Profil " + std::to_string(i) + ".pro"; break;
            // The shift letter is read back as 'a' when it is unknown, so its sample has to be one
            // the reader keeps, here 'r'.
            case FieldKind::Letter: value.Number = rule.Read == ReadRule::ShiftLetter ? 'r' : 'J'; break;
        }
        detail::Assign(params, field, value);
    }
    return params;
}

// Hides the record type behind a function, so that cases of different record types fit into one
// array.
struct KeyCase {
    const char* key;
    // Writes the sample on one object and reads property 1 back: true when equal.
    std::function<bool(const std::string& file)> roundTrip;
};

// The fix adjusts the sample before it is written, for a record whose writer does not store all
// values as given. The reader can be replaced where the plain one does not suit, as for the layer
// insert.
template <ToolPropertyRecord T>
KeyCase Case(std::function<void(T&)> fix = nullptr, bool (*read)(int32_t, T&) = ReadToolProperty<T>) {
    // Captures by value, because the function runs long after the parameters of Case are gone.
    return {T::Key, [=](const std::string& file) {
                T sample = SampleOf<T>();
                if (fix) fix(sample);
                WriteToolProperty(file, sample);
                // Starts from a default record, so a value the reader fails to set differs from
                // the sample unless the two happen to agree.
                T back{};
                return read(1, back) && back == sample;
            }};
}

// Binds a layer number, since this reader takes one more argument than the signature Case expects.
// The layer decides the source layer given when no line fits.
bool ReadLayerInsertAtLayer3(int32_t n, TLayerInsertProperty& params) { return ReadLayerInsertProperty(n, 3, params); }

// A tool of its own kind: the record, the key and the table, nothing more.
struct TProbeToolProperty {
    // The initial values repeat the missing values of the table below. The test of a refused read
    // relies on this when it compares with a default record.
    std::string ProfileFile = "p.pro";
    float Height = 1.5f;
    uint8_t CombineMode = 4;
    char Side = 'N';

    static constexpr const char* Key = "PRUEFE";
    static std::span<const TField<TProbeToolProperty>> Fields() {
        // The order of the entries is the order of the words on the line. The array is static
        // because the returned span merely points to it.
        static const TField<TProbeToolProperty> fields[] = {
            TextField(&TProbeToolProperty::ProfileFile, "p.pro"),
            RealField(&TProbeToolProperty::Height, 1.5),
            ByteField(&TProbeToolProperty::CombineMode, 4).Range(0, 254, 4),
            LetterField(&TProbeToolProperty::Side, 'N', ReadRule::FirstLetter),
        };
        return fields;
    }
    // Compares floats exactly, so a round trip passes only if the text form gives back the same
    // float.
    bool operator==(const TProbeToolProperty&) const = default;
};

// Near misses the shared reader and writer refuse at compile time.
struct TWithoutKey {
    static std::span<const TField<TWithoutKey>> Fields();
};
struct TWithoutFields {
    static constexpr const char* Key = "OHNEFE";
};
// Has both a key and a table, but the table describes the members of another record and could not
// fill this one.
struct TWithAnotherTable {
    static constexpr const char* Key = "FREMDE";
    static std::span<const TField<TProbeToolProperty>> Fields();
};
static_assert(ToolPropertyRecord<TProbeToolProperty>);
static_assert(ToolPropertyRecord<TLayerInsertProperty>);
static_assert(!ToolPropertyRecord<TWithoutKey>);
static_assert(!ToolPropertyRecord<TWithoutFields>);
static_assert(!ToolPropertyRecord<TWithAnotherTable>);
static_assert(!ToolPropertyRecord<int>);

// Runs the same round trip over the records of all the tools listed and then checks that no two
// share a key.
TEST_F(ToolPropertiesTest, EveryKeyReadsBackWhatItsWriterStored) {
    const KeyCase cases[] = {
        Case<TObliquePlaneProperty>(),
        Case<TProfileSweepProperty>(),
        Case<TEdgeSurfaceProperty>(),
        Case<TPathReliefProperty>(),
        Case<TContourReliefProperty>(),
        Case<TContourFillProperty>([](TContourFillProperty& p) { p.FillKind = p.CombineMode = 1; }),
        Case<TLineReliefProperty>(),
        Case<TReliefInsertProperty>(),
        Case<TContourCylinderProperty>(),
        Case<TLineGradientProperty>(),
        Case<TMirrorSurfaceProperty>(),
        Case<TGridPatternProperty>(),
        Case<TBrickWallProperty>(),
        Case<TLineEngravingProperty>(),
        Case<TLevelBandProperty>(),
        Case<TLayerInsertProperty>(nullptr, ReadLayerInsertAtLayer3),
        Case<TSculptingProperty>(),
        Case<TEllipseReliefProperty>(),
        Case<TGradientReliefProperty>(),
        Case<TCrestCurveSurfaceProperty>(),
        Case<TSplineSurfaceProperty>(),
        Case<TSandTextureProperty>(),
        Case<TEffect3DProperty>(),
        Case<TPolyRadiusProperty>(),
        Case<TDirectionalSurfaceProperty>(),
        Case<TPolylineBlendProperty>(),
        Case<TCordProperty>(),
        Case<TBallSurfaceProperty>(),
        Case<TLine3DProperty>(),
        Case<TChainProperty>(),
        Case<TShapesAtPointsProperty>(),
        Case<TPatternFillProperty>(),
        Case<TPatternLineProperty>(),
        Case<TWeaveProperty>(),
        Case<TSpiralProperty>(),
        Case<THammerBlowsProperty>(),
        Case<TWeaveStrandProperty>(),
        Case<TGuideCurveSurfaceProperty>(),
    };
    // The number has to be raised together with the list when a record is added.
    ASSERT_EQ(std::size(cases), 38u);
    std::vector<std::string> keys;
    for (const KeyCase& c : cases) {
        // An empty store and a fresh object give each case property number 1, the one the round
        // trip reads.
        ResetPropertyFile();
        OneObject();
        EXPECT_TRUE(c.roundTrip(Objects())) << c.key << ": " << Line();
        // The line carries the key, and the key maps to a relief tool's op code.
        EXPECT_EQ(Line().substr(0, 7), std::string(c.key) + " ") << c.key;
        // The range from -995 to -958 holds 38 codes, as many as there are cases.
        EXPECT_LE(PropertyOpCodeOfLine(Line()), -958) << c.key;
        EXPECT_GE(PropertyOpCodeOfLine(Line()), -995) << c.key;
        keys.push_back(c.key);
    }
    // std::unique finds neighbouring duplicates only, so the keys are sorted first. It returns the
    // end when nothing was dropped.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
}

TEST_F(ToolPropertiesTest, WrittenLinesHaveTheStoredForm) {
    OneObject();
    TObliquePlaneProperty plane;
    // One value is set in each of the three points, at places 1, 5 and 9 of the line, which pins
    // the order of the nine coordinates.
    plane.P1X = 2.5f;
    plane.P2Y = -0.125f;
    plane.P3Z = 3;
    plane.CombineMode = 5;
    WriteToolProperty(Objects(), plane);
    // The hex escape ends before the G because G is no hex digit. A letter from A to F there would
    // be swallowed by it.
    EXPECT_EQ(Line(), "SCHR\xC4G 2.5 0 0 0 -0.125 0 0 0 3 5 a 0 0 0");

    TGridPatternProperty grid;
    // An empty name is stored as the word leer. The reader does not turn it back, so the record
    // then holds that word and not an empty text.
    grid.ProfileFile = "";
    WriteToolProperty(Objects(), grid);
    EXPECT_EQ(Line(), "GITTER \"leer\" 5 0 2 2 0 2 0 4");
    ASSERT_TRUE(ReadToolProperty(1, grid));
    EXPECT_EQ(grid.ProfileFile, "leer");

    TReliefInsertProperty relief;
    relief.ReliefFile = "C:\\Reliefs\\Rose 2.rel";
    // The record holds radians and the line degrees: pi / 2 becomes 90. The quotes keep the blank
    // in the file name from splitting it into two words.
    relief.RotationAngle = static_cast<float>(std::numbers::pi / 2);
    WriteToolProperty(Objects(), relief);
    EXPECT_EQ(Line(), "RELIEF \"C:\\Reliefs\\Rose 2.rel\" 0 0 0 1 1 1 90 4 0");

    // A value text longer than the line keeps the first 255 characters.
    TContourReliefProperty contour;
    // Six letters of key, a blank and the opening quote take 8 places, which leaves 255 - 8 = 247
    // for the name. The closing quote is cut off too, and the reader must accept that; the mode
    // behind the cut reads as 0.
    contour.ProfileFile = std::string(260, 'p');
    WriteToolProperty(Objects(), contour);
    EXPECT_EQ(Line().size(), 255u);
    ASSERT_TRUE(ReadToolProperty(1, contour));
    EXPECT_EQ(contour.ProfileFile, std::string(247, 'p'));
    EXPECT_EQ(contour.CombineMode, 0);
}

TEST_F(ToolPropertiesTest, ANewToolIsReadAndWrittenByItsTableAlone) {
    OneObject();
    TProbeToolProperty probe;
    probe.ProfileFile = "Profil 1.pro";
    probe.Height = -2.25f;
    probe.CombineMode = 7;
    probe.Side = 'K';
    WriteToolProperty(Objects(), probe);
    EXPECT_EQ(Line(), "PRUEFE \"Profil 1.pro\" -2.25 7 K");
    TProbeToolProperty back;
    // A value that differs from both the default and the written one proves that the reader
    // overwrites it.
    back.Height = 9;
    ASSERT_TRUE(ReadToolProperty(1, back));
    EXPECT_EQ(back, probe);

    // 255 lies outside the range 0 to 254 and becomes the replacement 4; of the word Links the
    // first letter is kept.
    SetLine("PRUEFE \"q.pro\" 3 255 Links");
    ASSERT_TRUE(ReadToolProperty(1, back));
    EXPECT_EQ(back.CombineMode, 4);
    EXPECT_EQ(back.Side, 'L');
    // The line of another key leaves every value at its missing value.
    SetLine("KONTUR \"q.pro\" 1 1 4 0");
    EXPECT_FALSE(ReadToolProperty(1, back));
    EXPECT_EQ(back, TProbeToolProperty{});
}

// The writer puts 1 in place of both values, 3 and 5 here, but leaves the caller's record as it
// was. The round trip therefore sets both to 1 in its sample.
TEST_F(ToolPropertiesTest, ContourFillLineCarriesOneForItsKindAndMode) {
    OneObject();
    TContourFillProperty fill;
    fill.ProfileFile = "f.pro";
    fill.FillKind = 3;
    fill.CombineMode = 5;
    fill.LowerLimit = 2.5f;
    fill.FillInside = 1;
    WriteToolProperty(Objects(), fill);
    EXPECT_EQ(Line(), "STREKA \"f.pro\" 1 1 2.5 1");
    EXPECT_EQ(fill.FillKind, 3);
    EXPECT_EQ(fill.CombineMode, 5);
}

TEST_F(ToolPropertiesTest, ReadingRulesOfTheShapeTools) {
    // The two scales stand in the seventh and eighth place. A 0 means unscaled and gives 1, while
    // 0.005 is raised to the lower limit 0.01.
    SetLine("SPIEGF \"a\" 4 2 0 0 1 0 0.005 1");
    TProfileSweepProperty sweep;
    ASSERT_TRUE(ReadToolProperty(1, sweep));
    EXPECT_FLOAT_EQ(sweep.ScaleZ, 1.0f);
    EXPECT_FLOAT_EQ(sweep.ScaleX, 0.01f);
    // Here both limits act: 250 is lowered to 100, and the negative -3 is raised to 0.01.
    SetLine("SPIEGF \"a\" 4 2 0 0 1 250 -3 1");
    ASSERT_TRUE(ReadToolProperty(1, sweep));
    EXPECT_FLOAT_EQ(sweep.ScaleZ, 100.0f);
    EXPECT_FLOAT_EQ(sweep.ScaleX, 0.01f);

    // 180 degrees become pi. The mode 255 and the mirror flags 9 are out of range and fall back to
    // 4 and 0.
    SetLine("RELIEF \"r.rel\" 1 2 3 4 5 6 180 255 9");
    TReliefInsertProperty relief;
    ASSERT_TRUE(ReadToolProperty(1, relief));
    EXPECT_EQ(relief.CombineMode, 4);
    EXPECT_EQ(relief.MirrorFlags, 0);
    EXPECT_FLOAT_EQ(relief.RotationAngle, static_cast<float>(std::numbers::pi));

    // When the key fits but the line ends early, the values not present read as 0. That differs
    // from a line that is refused, where a mode can become 4 as for the plane below.
    SetLine("STRECK \"profil.pro\"");
    TPathReliefProperty path;
    ASSERT_TRUE(ReadToolProperty(1, path));
    EXPECT_EQ(path.ProfileFile, "profil.pro");
    EXPECT_EQ(path.EndStyle, 0);
    EXPECT_EQ(path.CombineMode, 0);
    EXPECT_EQ(path.LowerLimit, 0.0f);
    EXPECT_EQ(path.PathMode, 0);
    // Too large a number is held at the top of the 16-bit range instead of wrapping around.
    SetLine("STRECK \"p\" 1 4 0 40000.4");
    ASSERT_TRUE(ReadToolProperty(1, path));
    EXPECT_EQ(path.PathMode, 32767);

    TObliquePlaneProperty plane;
    // The store still holds the STRECK line, so the read is refused. The shift letter then keeps
    // the caller's value while the mode gets its missing value.
    plane.ShiftMode = 'r';
    ASSERT_FALSE(ReadToolProperty(1, plane));
    EXPECT_EQ(plane.ShiftMode, 'r');
    EXPECT_EQ(plane.CombineMode, 4);
    SetLine("SCHR\xC4G 1 2 3 4 5 6 7 8 9 4 x 0 0 0");
    ASSERT_TRUE(ReadToolProperty(1, plane));
    EXPECT_EQ(plane.ShiftMode, 'a');
    EXPECT_EQ(plane.P3Z, 9.0f);
    // The same word in the DOS code page is another key.
    SetLine("SCHR\x8EG 1 2 3");
    EXPECT_FALSE(ReadToolProperty(1, plane));

    SetLine("LINIEA 4 0 0 1 1 2 1 0");
    TLineReliefProperty line;
    ASSERT_TRUE(ReadToolProperty(1, line));
    EXPECT_EQ(line.LineKind, 1);
    EXPECT_EQ(line.ProfileKind, 1);

    // With no fitting line the source layer follows from the layer passed in: 0 gives 1 and 5
    // gives 4.
    TLayerInsertProperty layer;
    EXPECT_FALSE(ReadLayerInsertProperty(1, 0, layer));
    EXPECT_EQ(layer.SourceLayer, 1);
    EXPECT_FALSE(ReadLayerInsertProperty(1, 5, layer));
    EXPECT_EQ(layer.SourceLayer, 4);
    EXPECT_EQ(layer.CombineMode, 4);

    // The key fits, so the read succeeds, yet a decimal comma, a number as large as 300 and a
    // plain word leave the record equal to a default one.
    SetLine("RSSKAL 1,5 300 abc");
    TLevelBandProperty band;
    ASSERT_TRUE(ReadToolProperty(1, band));
    EXPECT_EQ(band, TLevelBandProperty{});
    EXPECT_FLOAT_EQ(band.Smoothing, 0.5f);

    TGridPatternProperty grid;
    // The store has no property 7; the record is still filled with its missing values.
    EXPECT_FALSE(ReadToolProperty(7, grid));
    EXPECT_EQ(grid.ProfileFile, "#Rad003.000");
    EXPECT_FLOAT_EQ(grid.LowerLimit, 2.0f);
}

TEST_F(ToolPropertiesTest, ReadingRulesOfTheSurfaceAndPatternTools) {
    // A star stands for no side profile and reads as an empty name.
    SetLine("SURFAR 10 0 \"p.pro\" \"*\" 4 0 0");
    TDirectionalSurfaceProperty side;
    ASSERT_TRUE(ReadToolProperty(1, side));
    EXPECT_EQ(side.ProfileFile, "p.pro");
    EXPECT_EQ(side.SideProfileFile, "");

    SetLine("FLAE3D 0.2 0 0 6.5 -10 35 1 2");
    TEffect3DProperty effect;
    ASSERT_TRUE(ReadToolProperty(1, effect));
    EXPECT_EQ(effect.FormValueA, 6.5f) << "the depth is a real";
    EXPECT_EQ(effect.FormValueB, -10.0f) << "a turn to the other side keeps its sign";
    EXPECT_EQ(effect.FormValueC, 35.0f);
    EXPECT_EQ(effect.Placement, 2);

    SetLine("ELLIPS 0.1 10 10 255");
    TEllipseReliefProperty ellipse;
    ASSERT_TRUE(ReadToolProperty(1, ellipse));
    EXPECT_EQ(ellipse.CombineMode, 4);

    SetLine("KONTUR 1");
    TChainProperty chain;
    ASSERT_FALSE(ReadToolProperty(1, chain));
    // The outer parentheses keep the preprocessor from taking the commas of the braced list as
    // separators of macro arguments.
    EXPECT_EQ(chain, (TChainProperty{3, 2, 0.5f, 0.5f, 2, 1, 0, 1, 3}));

    SetLine("MUSTLI 1 \"s\" 10 1 1 1 1 0 1 Links 0 1");
    TPatternLineProperty pattern;
    ASSERT_TRUE(ReadToolProperty(1, pattern));
    EXPECT_EQ(pattern.Orientation, 'L');
    EXPECT_EQ(pattern.CombineMode, 1);
    SetLine("RSCHNE \"p\" 1 2 10 0 1 0 2 0.1 4 Kreise 0 1");
    TSpiralProperty spiral;
    spiral.CentreX = 7;
    ASSERT_TRUE(ReadToolProperty(1, spiral));
    EXPECT_EQ(spiral.SpiralLetter, 'K');
    EXPECT_EQ(spiral.CentreX, 1.0f);
    // Property 2 does not exist. The letter goes back to 'N', but the centre keeps the caller's 7,
    // so a caller can preset it before reading.
    TSpiralProperty missing;
    missing.CentreX = 7;
    missing.SpiralLetter = 'E';
    EXPECT_FALSE(ReadToolProperty(2, missing));
    EXPECT_EQ(missing.SpiralLetter, 'N');
    EXPECT_EQ(missing.CentreX, 7.0f);

    // The line carries no file name. The old name must not survive, since it would belong to
    // another tool setting.
    SetLine("LEITKU 1 10 0 1 1");
    TGuideCurveSurfaceProperty guide;
    guide.ZProfileFile = "alt.pro";
    ASSERT_TRUE(ReadToolProperty(1, guide));
    EXPECT_EQ(guide.ZProfileFile, "");
    EXPECT_EQ(guide.VariableHeight, 1);
}

TEST_F(ToolPropertiesTest, BrokenStoresReadAsFarAsTheyHold) {
    // Copies a fixture byte for byte, so its line ends and stray characters reach the reader
    // unchanged.
    auto use = [&](const std::string& name) {
        test::WriteFileBytes(Path("EIGENSCH.TMP"), test::ReadFileBytes(test::FixturePath("broken/properties/" + name)));
    };
    // A header without data still takes up its number: property 3 is empty, and the next free
    // number is 4.
    use("header_without_data.TMP");
    EXPECT_EQ(Line(1), "");
    EXPECT_EQ(Line(2), "KONTUR \"a\" 1 1 4 0");
    EXPECT_EQ(Line(3), "");
    EXPECT_EQ(NextPropertyNumber(), 4);

    // Lines are cut at 255 characters on reading, and the values in front of the cut still count.
    use("long_lines.TMP");
    EXPECT_EQ(Line(1).size(), 255u);
    EXPECT_EQ(Line(2), std::string(255, 'x'));
    TEllipseReliefProperty ellipse;
    ASSERT_TRUE(ReadToolProperty(1, ellipse));
    EXPECT_EQ(ellipse, (TEllipseReliefProperty{1, 1, 1, 1}));
    ASSERT_TRUE(ReadToolProperty(3, ellipse));
    EXPECT_FLOAT_EQ(ellipse.Height, 0.1f);

    // The text expected after the rewrite shows what the file holds: "#12 x" does not count as a
    // header for 12, whereas "#000005 mehr" is accepted as one for 5.
    use("bad_headers.TMP");
    EXPECT_EQ(Line(12), "");
    EXPECT_EQ(Line(4), "D 4");
    EXPECT_EQ(Line(5), "E 5");
    EXPECT_EQ(NextPropertyNumber(), 6);
    // A rewrite keeps the lines before the first header.
    TPropertyRecord record;
    // Exchanges the data line of property 4 alone; headers, odd lines and property 5 have to come
    // through unchanged.
    record = "F 6";
    WritePropertyRecord(4, record);
    EXPECT_EQ(test::ReadFileText(Path("EIGENSCH.TMP")),
              "#12 x\r\nA 1\r\n#abcdef\r\nB 2\r\n#\r\nC 3\r\n#000004\r\nF 6\r\n#000005 mehr\r\nE 5\r\n");

    use("unparsable_numbers.TMP");
    TReliefInsertProperty relief;
    ASSERT_TRUE(ReadToolProperty(1, relief));
    // Words that are no numbers give 0 here, also for the scales, whose default is 1.
    TReliefInsertProperty expected;
    expected.ReliefFile = "r 1.rel";
    expected.PositionX = expected.PositionY = expected.PositionZ = 0;
    expected.ScaleX = expected.ScaleY = 0;
    expected.ScaleZ = 7;
    // Calculated in double and rounded to float once, because the comparison below is exact.
    expected.RotationAngle = static_cast<float>(-90.0f * std::numbers::pi / 180.0);
    expected.CombineMode = 4;
    expected.MirrorFlags = 0;
    EXPECT_EQ(relief, expected);
    ASSERT_TRUE(ReadToolProperty(2, relief));
    EXPECT_EQ(relief.ReliefFile, "r.rel");
    EXPECT_EQ(relief.ScaleX, 0.0f);
    EXPECT_EQ(relief.CombineMode, 0);
}

}  // namespace
}  // namespace zevo
