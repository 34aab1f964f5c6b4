/*
 * Builds the factory default record of each parameter-store section and hands it to
 * WriteParamSection as raw bytes with its section number and size. The Default functions share no
 * state and take no input, so they can run in any order, and each one replaces a whole record
 * rather than single fields. Most start from a zeroed local record and then set the fields by
 * name. The records are byte-packed, so sizeof is exactly the stored length.
 */
#include "core/MachiningSections.h"

#include "core/ParamStore.h"

namespace zevo {

// Fills the caller's record in place and leaves the store alone; DefaultSection7 adds the write.
// Every field of the layout is assigned, so the record need not be cleared first, and a field
// added to the struct needs a line here too.
void InitSpecialCuttingDefaults(TSpecialCuttingParams& p) {
    static constexpr float kValues0[5] = {25.0f, 25.0f, 30.0f, 10.0f, 1.0f};
    static constexpr uint8_t kBytes20[10] = {0, 1, 1, 2, 2, 1, 1, 0, 0, 1};
    static constexpr uint8_t kBytes46[6] = {1, 20, 1, 30, 1, 50};
    for (int i = 0; i < 5; ++i) p.Values0[i] = kValues0[i];
    for (int i = 0; i < 10; ++i) p.Bytes20[i] = kBytes20[i];
    p.Value30 = 0.2f;
    p.Value34 = 0.0f;
    p.Value38 = 3;
    p.Value42 = 1.0f;
    for (int i = 0; i < 6; ++i) p.Bytes46[i] = kBytes46[i];
    p.Bytes52[0] = p.Bytes52[1] = 0;
    // The loop variable must be a reference; with a copy, Bytes54 would keep its old contents.
    for (uint8_t& b : p.Bytes54) b = 1;
    p.Value70 = 0.5f;
    p.Byte74 = 1;
    p.Value75 = 0;
    p.Value77 = 10.0f;
    p.Value81 = 10.0f;
    p.Value85 = 2.5f;
    p.Value89 = 4;
    p.Value91 = 1.0f;
    p.Value95 = 0.0f;
    p.Value99 = 90.0f;
    p.Char103 = 'Z';
    p.Byte104 = 2;
    p.Byte105 = 1;
    p.Char106 = 'V';
}

void DefaultSection7() {
    TSpecialCuttingParams p{};
    InitSpecialCuttingDefaults(p);
    WriteParamSection(kSpecialCuttingSection, &p, sizeof p);
}

namespace {
// Sections 1 and 44 share one layout, so one routine serves both and only the section number
// differs.
void WriteDefaultGuideLines(int16_t section) {
    TGuideLines g{};
    for (int i = 0; i < kGuideLineCount; ++i) {
        // Zero would be read as a real position, so the zeroed record is not enough: all 55
        // entries of both tables need the marker -10000.
        g.Positions0[i] = kNoGuideLine;
        g.Positions220[i] = kNoGuideLine;
    }
    g.Byte440 = g.Byte441 = g.Byte442 = 0;
    WriteParamSection(section, &g, sizeof g);
}
}  // namespace

void DefaultSection1() { WriteDefaultGuideLines(kGuideLineSection); }
void DefaultSection44() { WriteDefaultGuideLines(kReliefGuideLineSection); }
void DefaultSections1And44() {
    DefaultSection1();
    DefaultSection44();
}

void DefaultSection6() {
    // The outer braces are the struct, the inner ones its array of three.
    const TConstructionFactors f = {{1.0f, 1.0f, 1.0f}};
    WriteParamSection(kConstructionFactorSection, &f, sizeof f);
}

void DefaultSection23() {
    TTravelCopySettings s{};
    s.Value0 = 50000.0f;
    s.Value4 = 0.001f;
    s.Value8 = 4.0f;
    s.Value12 = 0.05f;
    s.Byte16 = 1;
    s.Value17 = 50.0f;
    s.Value21 = 0.1f;
    s.Byte25 = 1;
    // The flags hold letter codes, so a field left at zero would be neither 'J' nor 'N'.
    s.Flag26 = 'J';
    s.Flag27 = 'J';
    WriteParamSection(kTravelCopySection, &s, sizeof s);
}

void DefaultSection24() {
    THatchClearingSettings s{};
    for (int i = 0; i < 4; ++i) s.Values0[i] = 0.0f;
    s.Value16 = 1.0f;
    // Derived from Value16, which must be set first: 1.0 / 2 gives 0.5. Changing the default above
    // keeps the two in step.
    s.Value20 = s.Value16 / 2.0f;
    s.Value24 = 0.0f;
    s.Bytes28[0] = 1;
    s.Bytes28[1] = s.Bytes28[2] = s.Bytes28[3] = 0;
    s.Flag32 = 'J';
    s.Byte33 = 4;
    WriteParamSection(kHatchClearingSection, &s, sizeof s);
}

void DefaultSection31() {
    TConstructionSwitches s{};
    s.Value0 = 4;
    s.Value2 = 360.0f;
    s.Flag6 = 'N';
    WriteParamSection(kConstructionSwitchSection, &s, sizeof s);
}

void DefaultSection32() {
    TMillingJobSettings s{};
    s.Value0 = 0;
    s.Value2 = 0.0f;
    for (int i = 0; i < 4; ++i) s.Values6[i] = 1;
    s.Value14 = 0.0f;
    s.Value18 = 20.0f;
    s.Value22 = 20.0f;
    s.Value26 = 16;
    s.Flag28 = 'N';
    s.Value29 = 50.0f;
    s.Value33 = 0.0f;
    for (int i = 0; i < 3; ++i) s.Bytes37[i] = 1;
    s.Value40 = 1;
    s.Value42 = 0.0f;
    s.Flag46 = 'J';
    s.Value47 = 0;
    s.Value49 = 0;
    s.Value51 = 0.0f;
    s.Value55 = 0.0f;
    s.Byte59 = 0;
    s.Value60 = 0.0f;
    s.Value64 = 1;
    s.Value66 = 0.05f;
    s.Byte70 = 1;
    WriteParamSection(kMillingJobSection, &s, sizeof s);
}

void DefaultSection35() {
    static constexpr float kValues0[5] = {0.5f, 5.0f, 90.0f, 3.2f, 0.5f};
    static constexpr float kValues47[5] = {90.0f, 3.0f, 0.2f, 1.0f, 1.0f};
    TMachiningProperties s{};
    // One loop fills both tables because each has five entries; a change to either length means
    // splitting it.
    for (int i = 0; i < 5; ++i) {
        s.Values0[i] = kValues0[i];
        s.Values47[i] = kValues47[i];
    }
    s.Value20 = 0;
    s.Value22 = 0;
    s.Value24 = 100.0f;
    s.Value28 = 0.0f;
    s.Value32 = 20.0f;
    s.Byte36 = 1;
    s.Value37 = 1;
    s.Value39 = 100.0f;
    s.Value43 = 1;
    s.Value45 = 0;
    WriteParamSection(kMachiningPropertySection, &s, sizeof s);
}

void DefaultSection47() {
    // The initialiser lists all 11 switches by position; only the third, index 2, is off. An entry
    // left out would shift the later ones and silently leave the last at 0.
    const TDrawingReportSettings s = {{1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1}};
    WriteParamSection(kDrawingReportSection, &s, sizeof s);
}

void DefaultSection57() {
    static constexpr float kValues1[6] = {0.0f, 0.0f, 50.0f, 10.0f, 0.0f, 100.0f};
    static constexpr float kValues26[4] = {90.0f, 30.0f, 105.0f, 75.0f};
    TConstructionSettings57 s{};
    s.Byte0 = 1;
    // Values1 starts at offset 1, so its floats are unaligned; access through the packed struct
    // lets the compiler handle that.
    for (int i = 0; i < 6; ++i) s.Values1[i] = kValues1[i];
    s.Byte25 = 1;
    for (int i = 0; i < 4; ++i) s.Values26[i] = kValues26[i];
    WriteParamSection(kConstructionSection57, &s, sizeof s);
}

void DefaultSection59() {
    TConstructionSettings59 s{};
    s.Values0[0] = 50.0f;
    s.Values0[1] = 30.0f;
    s.Values0[2] = 5.0f;
    s.Byte12 = 5;
    for (int i = 0; i < 3; ++i) s.Values13[i] = 0.0f;
    WriteParamSection(kConstructionSection59, &s, sizeof s);
}

void DefaultSection78() {
    TLatheParams s{};
    s.Tool = 0;
    // Placement 1 moves the profile's top to Y 0 and strategy 1 cuts the profile only. The step
    // below must stay within 0.01 to 999.
    s.Placement = 1;
    s.Strategy = 1;
    s.Step = 1.0f;
    WriteParamSection(kLatheContourSection, &s, sizeof s);
}

}  // namespace zevo
