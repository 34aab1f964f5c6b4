/*
 * Resets the relief sections of the parameter store to factory values, one routine per section.
 * Each builds a packed record on the stack and writes it whole under its section number, so the
 * store is the only state they share and they can run in any order. A separate constant table
 * describes the range check for the display section.
 */
#include "core/ReliefSections.h"

#include <cstddef>

#include "core/ParamStore.h"

namespace zevo {

// Each default routine that has bytes without a factory value reads its section first,
// so that those bytes keep what the store holds. "Empty" texts get length 0.

void DefaultSection28() {
    TProfileSettings s{};
    // Must come before the assignments, since the read would overwrite factory values set earlier.
    ReadParamSection(kProfileSettingsSection, &s, sizeof s);
    s.ProfileName = "#Rad003.000";
    s.Bytes256[0] = 5;
    s.Bytes256[1] = 1;
    s.Bytes256[2] = 3;
    s.Value259 = 0.2f;
    s.Value263 = 10.0f;
    s.Value267 = 0.0f;
    s.Value271 = 0.05f;
    // Derived, so it has to follow Value263 and Value267: (10 - 0) / 256 = 0.0390625.
    s.Value275 = (s.Value263 - s.Value267) / 256.0f;
    s.Value279 = 1.0f;
    s.Value283 = 1.0f;
    WriteParamSection(kProfileSettingsSection, &s, sizeof s);
}

void DefaultSection45() {
    static constexpr float kValues10[4] = {10.0f, 3.0f, 1.0f, 0.1f};
    static constexpr float kValues26[4] = {0.0f, 0.0f, 2.0f, 0.1f};
    static constexpr float kValues42[4] = {0.0f, 1.0f, 1.0f, 1.2f};
    static constexpr float kValues58[4] = {0.0f, 10.0f, 8.0f, 1.0f};
    static constexpr float kValues332[22] = {1.0f, 0.0f,  2.0f, 90.0f, 0.0f, 0.5f, 0.0f, 1.5f,
                                             -90.0f, 0.0f, 1.0f, 0.0f, 2.0f, 0.0f, 90.0f, 0.0f,
                                             90.0f, 1.0f, 0.0f, 0.0f, 0.0f, 90.0f};
    TReliefModelSettings s{};
    // Byte0 and Byte9 get no value below, so they go back as read.
    ReadParamSection(kReliefModelSection, &s, sizeof s);
    s.Values1[0] = s.Values1[1] = 0.0f;
    for (int i = 0; i < 4; ++i) {
        s.Values10[i] = kValues10[i];
        s.Values26[i] = kValues26[i];
        s.Values42[i] = kValues42[i];
        s.Values58[i] = kValues58[i];
    }
    s.Byte74 = 0;
    // Only the length byte changes; the 255 character bytes behind it are written back as read.
    s.Text75.len = 0;
    s.Byte331 = 1;
    for (int i = 0; i < 22; ++i) s.Values332[i] = kValues332[i];
    WriteParamSection(kReliefModelSection, &s, sizeof s);
}

void DefaultSection48() {
    // No read is needed here because the assignments cover all 21 bytes of the record.
    TReliefTiltSettings s{};
    s.Value0 = 2.0f;
    s.Value4 = 1.0f;
    s.Values8[0] = 1;
    s.Values8[1] = 2;
    s.Values8[2] = 1;
    s.Values8[3] = 1;
    s.Value16 = 0.1f;
    s.Byte20 = 0;
    WriteParamSection(kReliefTiltSection, &s, sizeof s);
}

void DefaultSection52() {
    TReliefToolSettings52 s{};
    // Needed for the character bytes of both texts, which the zero lengths below leave in place.
    ReadParamSection(kReliefToolSection52, &s, sizeof s);
    s.Value0 = 0.0f;
    s.Text4.len = 0;
    s.Text260.len = 0;
    s.Byte516 = 4;
    WriteParamSection(kReliefToolSection52, &s, sizeof s);
}

void DefaultSection53() {
    TPatternToolSettings53 s{};
    ReadParamSection(kPatternToolSection53, &s, sizeof s);
    s.Value0 = 0.0f;
    s.Text4.len = 0;
    s.Byte260 = 4;
    WriteParamSection(kPatternToolSection53, &s, sizeof s);
}

void DefaultSection54() {
    // Values go by position, in the field order of the struct: Value0 1, Value4 0, Byte8 0, Byte9
    // 4. Reordering fields there would silently move these defaults.
    const TPatternToolSettings54 s = {1.0f, 0.0f, 0, 4};
    WriteParamSection(kPatternToolSection54, &s, sizeof s);
}

void DefaultSection55() {
    const TPointImportSettings s = {2, 1, 0.01f};
    WriteParamSection(kPointImportSection, &s, sizeof s);
}

void DefaultSection58() {
    TReliefDisplaySettings s{};
    // Byte16, Byte29 and the 26 bytes of Reserved42 survive the reset only through this read.
    ReadParamSection(kReliefDisplaySection, &s, sizeof s);
    s.Value0 = 20.0f;
    s.Byte4 = 1;
    s.SaveFormat = 1;
    s.Bytes6[0] = s.Bytes6[1] = 3;
    s.Value8 = 1.0f;
    s.Value12 = 800;
    s.Value14 = 1;
    for (int i = 0; i < 3; ++i) {
        s.Values17[i] = 0.0f;
        s.Values30[i] = 0.0f;
        s.Values69[i] = 0.0f;
        s.Values83[i] = 0.0f;
    }
    s.Byte68 = 0;
    s.Value81 = -1;
    s.Value95 = 0;
    s.Value97 = 1;
    WriteParamSection(kReliefDisplaySection, &s, sizeof s);
}

void DefaultSection62() {
    const TPatternToolSettings62 s = {{1.0f, 1.0f, 0.0f}, {2, 1, 4}};
    WriteParamSection(kPatternToolSection62, &s, sizeof s);
}

void DefaultSection63() {
    const TReliefToolSettings63 s = {{0.0f, 1.0f, 1.0f}, {4, 2, 1, 0, 0}};
    WriteParamSection(kReliefToolSection63, &s, sizeof s);
}

void DefaultSection72() {
    const TReliefExtractionSettings s = {0, 0};
    WriteParamSection(kReliefExtractionSection, &s, sizeof s);
}

namespace {

// The field is located by its byte offset, 5 in the packed record. The last argument, 1, equals
// the SaveFormat that DefaultSection58 writes; keep the two in step.
const TCheckedField kReliefDisplayChecks[] = {
    InRange(offsetof(TReliefDisplaySettings, SaveFormat), 0, 1, uint8_t{1}),
};

}  // namespace

// The span owns nothing but stays valid, as the table has static storage.
std::span<const TCheckedField> ReliefDisplayChecks() { return kReliefDisplayChecks; }

}  // namespace zevo
