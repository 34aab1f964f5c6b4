/*
 * Builds the factory contents of the NC parameter block and of the extra NC lines, writes them to
 * the parameter store, and lists the ranges that the index-like values of the block must keep.
 * FactoryDialectRecord is the common source: DefaultSection14 fills the record slots from it and
 * MakeNcParamChecks takes its replacement values from it, so a change in SwitchesOf reaches both.
 */
#include "core/NcParamBlock.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"

namespace zevo {

namespace {

// Controller names by dialect number, DOS code page (0x99 O-umlaut, 0x94 o-umlaut,
// 0x82 e-acute).
const char* const kControllerNames[kNcDialectCount] = {
    "DIN / ISO", "HEIDENHAIN DIN/ISO", "K\x99RNER", "EBERLE", "BOSTOMATIC",                        // 0-4
    "Kuhlmann FDIN", "DECKEL Dialog11", "ANDRONIC", "HEIDENHAIN Cont12", "isel-Zwischenformat",     // 5-9
    "DIGMA-PC", "MAHO-PHILIPS 432", "ALLEN BRADLEY", "MOVTEC", "HECKERT",                          // 10-14
    "BENCHMAN 4000", "M\x82" "canum\x82" "ric", "WABECO", "Proteo FAGOR 8050M", "DIGMA PC HSM4",   // 15-19
    "Eckelmann (ME)", "VENTURE", "HEIDENHAIN Dialog", "Walter-Seibu", "FANUC O-MD",                // 20-24
    "MultiCam", "MaxNC", "ROTEX / Mitsubishi", "Mazak Bearbeitungsz.", "K\x99" "BLER CNC bis 1990",  // 25-29
    "FIDIA no TOOL", "Cobalm IDEA Plus", "Mazak Drehm.Mark 1-3", "FIDIA", "Siemens 8M",            // 30-34
    "Siemens 8M Unterprog.", "Siemens 840D-LANG", "BES-Grav", "FANUC O-MA Drahterod.",             // 35-38
    "Eckelmann MAchsen(ME)",                                                                       // 39
    "R\x94" "ders RMS6 Gravur", "AutoGrav", "FANUC / HITACHI SEIKI", "FADAL VMC4020HT",            // 40-43
    "KUKA Roboter",                                                                                // 44
    "FlexiCAM", "MICROGRAV V4", "HEIDENH.DIALOG TNC407", "KOSY - MAX Computer", "BOSCH CC220",     // 45-49
    "CHARLYROBOT GPilote", "Siemens 810", "SELCA ISPER", "MAHO MH600", "HEID.Dial. HermleC800",    // 50-54
    "Eckelmann-NCMind", "isel-Knotenpkt.MM2000", "MACH 2/3/4 Mitsubishi", "WinPC-NC / PC-NC",      // 55-58
    "Eckelmann PASO",                                                                              // 59
    "Mazak M2 UP", "Kitamura Mycenter-5x", "FAGOR LNC500", "Andronic/8V Mikromat",                 // 60-63
    "Siemens 840D-Unterpr.",                                                                       // 64
    "MACH 8 - Mitsubishi", "Eckelmann FLEXICAM C.", "Philips 3000", "Heidenh.Dial. iTNC530",       // 65-68
    "Heidenh.Dial. TNC426",                                                                        // 69
    "Heidenh.Dial. TNC150", "Heidenh.Dial. TNC155", "Siemens 840D-Standard",                       // 70-72
    "Heid.Dia.T426 Auto.WW", "Spinner PD Umfang840D",                                              // 73-74
    "Spinner PD Stirn 840D", "BEAMICON", "ANDRONIC KM2060", "K\x99RNER (Bohrzyklen)", "S&H CNC",   // 75-79
    "Xenetech Grav", "Multicam G41/42", "Step Four", "Portatec-S840D", "OKUMA OSP-U100M",           // 80-84
    "ME HAAS", "Mach3", "DECKEL FP3NC", "Portatec Eckelmann EC", "Mazak Mazatrol U-Prog",           // 85-89
    "FANUC Ser.31i Mod.A5", "Eckelm.PASO ECCPU 502", "PNC1 / Sicom 3000", "HEIDENHAIN TNC320 o.Z",  // 90-93
    "PowerCut",                                                                                    // 94
    "VicCam", "AXYZ", "Maho MH600-432", "DECKEL Dialog4 (86)", "Heidenh.iTNC530-DMU50",            // 95-99
    "WinPC-NC Drehmaschine", "Eckelm.ExC66 Nutzentr", "SpinnerPD UmfFanuc18i",                     // 100-102
    "SpinnerPD StiFanuc18i", "Cosign",                                                             // 103-104
    "Heidenh.Dial.TNC426_1", "isel-Zwi-Spec.COOLANT", "WinPC-NC Spec.Snnnn=Z",                     // 105-107
    "Eckelm. MAchsen(Paso)", "Eckelm. 3Achsen(Paso)",                                              // 108-109
    "cncGraF", "Mach3 Spec.Snnnn=Z", "cncGraF / EAS Spez.",                                        // 110-112
};

// Bytes 0 to 4 of the dialect records that differ from the common (1, 1, 2, 0, 1).
struct DialectSwitches {
    // In the order of the record: tool change, axis letter, parallel axis, special form, radius
    // compensation. FactoryDialectRecord copies them by position.
    uint8_t bytes[5];
};
constexpr DialectSwitches kCommonSwitches = {{1, 1, 2, 0, 1}};

// Slot 9 gets tool-change choice 3 and otherwise the common values; slots 39 and 109 differ only
// in the special form. Slot 113 belongs to no dialect but still has a row, and an unlisted number
// gets the common one.
DialectSwitches SwitchesOf(int slot) {
    switch (slot) {
    case 0: case 2: case 3: case 4: case 9: case 14: case 17: case 40: case 44: case 48: case 49:
    case 50: case 51: case 52: case 56: case 78: case 79: case 80: case 87: case 98: case 106:
    case 113:
        return {{3, 1, 2, 0, 1}};
    case 5: return {{2, 1, 2, 0, 1}};
    case 8: return {{3, 3, 2, 0, 1}};
    case 39: case 108: return {{1, 4, 3, 1, 1}};
    case 60: return {{3, 1, 4, 0, 1}};
    case 109: return {{1, 4, 3, 0, 1}};
    default: return kCommonSwitches;
    }
}

}  // namespace

const char* FactoryControllerName(int dialect) {
    // The limit is the number of dialects, not of slots, so slot 113 yields "" too.
    if (dialect < 0 || dialect >= kNcDialectCount) return "";
    return kControllerNames[dialect];
}

TNcDialectRecord FactoryDialectRecord(int slot) {
    const DialectSwitches s = SwitchesOf(slot);
    TNcDialectRecord r{};
    r.ToolChangeCode = s.bytes[0];
    r.AxisLetter = s.bytes[1];
    r.AxisParallel = s.bytes[2];
    r.SpecialForm = s.bytes[3];
    r.RadiusCompensation = s.bytes[4];
    // From here on the values are the same for every slot. In the last two fields 1 is yes and 2
    // is no, so 0 would be neither.
    r.Value5 = 1.0f;
    r.FactorB = 1.0f;
    r.FactorC = 1.0f;
    r.DwellTime = 0.0f;
    r.CoolantM50 = 0;
    r.CoolantM52 = 0;
    r.CommentHeader = 1;
    r.UseVariables = 2;
    return r;
}

// Fills a zeroed block and writes it whole without reading the stored one, so no earlier setting
// is carried over. Fields not set here stay zero: CylinderDiameter 0, for example, stands for no
// rotary axis.
void DefaultSection14() {
    auto block = std::make_unique<TNcParamBlock>();
    TNcParamBlock& b = *block;  // value-initialised: zero bytes
    b.RapidFeed = 10.0f;
    b.SafeZ = 10.0f;
    b.RotaryScale = 1.0f;
    b.CoolantOn = 1;
    b.LastDialect = 0;
    b.SisterToolOffset = 10;
    b.NumberingMode = 4;
    b.Value43 = 999999;
    // The file name is joined on directly, so WorkFolder has to end with its own backslash; the
    // cut fits the path to the field's 255 characters.
    b.Mach3DataFile = CutTo255(WorkFolder + "Default.TAP");
    b.IselEditaskProgram = "C:\\Programme\\EdiTasc\\EtOpen.EXE";
    b.TurretOptions = 16;
    b.AutoExportMode = 0;
    // The ten bytes at 1844: 1, 0, 1, 2, 0, 0, 1, 0, 1, 1.
    b.ProgramNumber = 1;
    b.CoolantKind = 1;
    b.ArcForm = 2;
    // Two-byte fields lie low byte first, which explains zeros in the row above: ProgramNumber is
    // 1, 0, this field 0, 0 and ToolMeasuring 1, 0.
    b.RotaryCentring = 0;
    b.ToolMeasuring = 1;
    b.ZeroOffsetChoice = 1;
    b.EndCodeChoice = 1;
    b.UserExtension = "TXT";
    b.StartLine = "G90 G40 G17";
    b.DinEndBlock = "%";
    for (int i = 0; i < kNcDialectCount; ++i) {
        std::string name = kControllerNames[i];
        // Pads with blanks to the full 21 characters: "EBERLE" has 6 and gets 15. A longer name
        // would be cut.
        name.resize(kControllerNameLength, ' ');
        b.ControllerNames[i] = name;
    }
    // Runs one slot further than the names: slot 113 has a record but keeps an empty name.
    for (int i = 0; i < kNcDialectSlots; ++i) b.DialectRecords[i] = FactoryDialectRecord(i);
    WriteParamSection(kNcParamSection, &b, sizeof b);
}

void DefaultSection56() {
    const TExtraNcLines lines{};
    WriteParamSection(kExtraNcLinesSection, &lines, sizeof lines);
}

namespace {

// The table of NcParamChecks, built once.
std::vector<TCheckedField> MakeNcParamChecks() {
    // The last argument is the replacement value, typed like its field: int16_t for two-byte
    // fields, uint8_t for single bytes. The values repeat those of DefaultSection14, so both
    // places have to change together.
    std::vector<TCheckedField> fields = {
        InRange(offsetof(TNcParamBlock, LastDialect), 0, kNcDialectCount - 1, int16_t{0}),
        InRange(offsetof(TNcParamBlock, NumberingMode), 0, 4, int16_t{4}),
        InRange(offsetof(TNcParamBlock, ToolMeasuring), 1, 3, int16_t{1}),
        InRange(offsetof(TNcParamBlock, ZeroOffsetChoice), 1, 3, uint8_t{1}),
        InRange(offsetof(TNcParamBlock, EndCodeChoice), 1, 2, uint8_t{1}),
    };
    for (int i = 0; i < kNcDialectSlots; ++i) {
        // Worked out by hand because the slot varies at run time: slot 2 begins at 4656 + 2 * 25 =
        // 4706, so its AxisLetter lies at 4707.
        const size_t at = offsetof(TNcParamBlock, DialectRecords) + static_cast<size_t>(i) * sizeof(TNcDialectRecord);
        // A new row in SwitchesOf has to keep within the ranges below, or the replacement value
        // would itself be out of range.
        const TNcDialectRecord factory = FactoryDialectRecord(i);
        fields.push_back(InRange(at + offsetof(TNcDialectRecord, ToolChangeCode), 1, 4, factory.ToolChangeCode));
        fields.push_back(InRange(at + offsetof(TNcDialectRecord, AxisLetter), 1, 4, factory.AxisLetter));
        fields.push_back(InRange(at + offsetof(TNcDialectRecord, AxisParallel), 0, 4, factory.AxisParallel));
    }
    return fields;
}

}  // namespace

std::span<const TCheckedField> NcParamChecks() {
    // Built on the first call and kept until the program ends; the returned span only points into
    // this vector, so a plain local one would leave callers with a dangling view.
    static const std::vector<TCheckedField> fields = MakeNcParamChecks();
    return fields;
}

}  // namespace zevo
