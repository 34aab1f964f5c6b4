// The factory store against an independent description of every section: the table
// below is written from the settings' documented layouts (offset, width, factory value),
// not from the program's record types, and the test compares the rebuilt store with it
// field by field. Further tests: the controller names and dialect switches, the default
// routines' treatment of bytes without a factory value, and the range checks of a loaded
// store and their tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/FolderSections.h"
#include "core/ImageSections.h"
#include "core/MachineSections.h"
#include "core/MachiningSections.h"
#include "core/NcParamBlock.h"
#include "core/ParamSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ReliefSections.h"
#include "core/TextSections.h"
#include "core/VectorChannels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ReadOnlyStore.h"
#include "support/TestSupport.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

using Bytes = std::vector<uint8_t>;

// ---- The independent description -----------------------------------------------------

// Sizes of the sections this table describes, as the store's section table gives them.
const std::map<int16_t, int> kSectionSizes = {
    {1, 443},   {2, 818},   {4, 193},   {5, 2859},  {6, 12},    {7, 107},   {8, 31},    {9, 256},
    {10, 256},  {11, 256},  {12, 256},  {13, 256},  {14, 7510}, {16, 60},   {19, 51},   {20, 256},
    {21, 560},  {22, 4075}, {23, 28},   {24, 34},   {25, 87},   {26, 256},  {27, 341},  {28, 287},
    {29, 23},   {30, 22},   {31, 7},    {32, 71},   {33, 206},  {34, 256},  {35, 67},   {36, 12},
    {38, 160},  {39, 256},  {40, 512},  {41, 512},  {44, 443},  {45, 420},  {46, 262},  {47, 11},
    {48, 21},   {49, 256},  {50, 256},  {51, 256},  {52, 517},  {53, 261},  {54, 10},   {55, 8},
    {56, 204},  {57, 42},   {58, 99},   {59, 25},   {60, 18},   {61, 256},  {62, 15},   {63, 17},
    {64, 2560}, {65, 470},  {66, 26},   {67, 256},  {68, 162},  {70, 160},  {72, 4},    {73, 256},
    {75, 1659}, {76, 18},   {77, 344},  {78, 10},   {79, 150},
};

// The controller names by dialect number, DOS code page.
const char* const kNames[113] = {
    "DIN / ISO",
    "HEIDENHAIN DIN/ISO",
    "K\x99" "RNER",
    "EBERLE",
    "BOSTOMATIC",
    "Kuhlmann FDIN",
    "DECKEL Dialog11",
    "ANDRONIC",
    "HEIDENHAIN Cont12",
    "isel-Zwischenformat",
    "DIGMA-PC",
    "MAHO-PHILIPS 432",
    "ALLEN BRADLEY",
    "MOVTEC",
    "HECKERT",
    "BENCHMAN 4000",
    "M\x82" "canum\x82" "ric",
    "WABECO",
    "Proteo FAGOR 8050M",
    "DIGMA PC HSM4",
    "Eckelmann (ME)",
    "VENTURE",
    "HEIDENHAIN Dialog",
    "Walter-Seibu",
    "FANUC O-MD",
    "MultiCam",
    "MaxNC",
    "ROTEX / Mitsubishi",
    "Mazak Bearbeitungsz.",
    "K\x99" "BLER CNC bis 1990",
    "FIDIA no TOOL",
    "Cobalm IDEA Plus",
    "Mazak Drehm.Mark 1-3",
    "FIDIA",
    "Siemens 8M",
    "Siemens 8M Unterprog.",
    "Siemens 840D-LANG",
    "BES-Grav",
    "FANUC O-MA Drahterod.",
    "Eckelmann MAchsen(ME)",
    "R\x94" "ders RMS6 Gravur",
    "AutoGrav",
    "FANUC / HITACHI SEIKI",
    "FADAL VMC4020HT",
    "KUKA Roboter",
    "FlexiCAM",
    "MICROGRAV V4",
    "HEIDENH.DIALOG TNC407",
    "KOSY - MAX Computer",
    "BOSCH CC220",
    "CHARLYROBOT GPilote",
    "Siemens 810",
    "SELCA ISPER",
    "MAHO MH600",
    "HEID.Dial. HermleC800",
    "Eckelmann-NCMind",
    "isel-Knotenpkt.MM2000",
    "MACH 2/3/4 Mitsubishi",
    "WinPC-NC / PC-NC",
    "Eckelmann PASO",
    "Mazak M2 UP",
    "Kitamura Mycenter-5x",
    "FAGOR LNC500",
    "Andronic/8V Mikromat",
    "Siemens 840D-Unterpr.",
    "MACH 8 - Mitsubishi",
    "Eckelmann FLEXICAM C.",
    "Philips 3000",
    "Heidenh.Dial. iTNC530",
    "Heidenh.Dial. TNC426",
    "Heidenh.Dial. TNC150",
    "Heidenh.Dial. TNC155",
    "Siemens 840D-Standard",
    "Heid.Dia.T426 Auto.WW",
    "Spinner PD Umfang840D",
    "Spinner PD Stirn 840D",
    "BEAMICON",
    "ANDRONIC KM2060",
    "K\x99" "RNER (Bohrzyklen)",
    "S&H CNC",
    "Xenetech Grav",
    "Multicam G41/42",
    "Step Four",
    "Portatec-S840D",
    "OKUMA OSP-U100M",
    "ME HAAS",
    "Mach3",
    "DECKEL FP3NC",
    "Portatec Eckelmann EC",
    "Mazak Mazatrol U-Prog",
    "FANUC Ser.31i Mod.A5",
    "Eckelm.PASO ECCPU 502",
    "PNC1 / Sicom 3000",
    "HEIDENHAIN TNC320 o.Z",
    "PowerCut",
    "VicCam",
    "AXYZ",
    "Maho MH600-432",
    "DECKEL Dialog4 (86)",
    "Heidenh.iTNC530-DMU50",
    "WinPC-NC Drehmaschine",
    "Eckelm.ExC66 Nutzentr",
    "SpinnerPD UmfFanuc18i",
    "SpinnerPD StiFanuc18i",
    "Cosign",
    "Heidenh.Dial.TNC426_1",
    "isel-Zwi-Spec.COOLANT",
    "WinPC-NC Spec.Snnnn=Z",
    "Eckelm. MAchsen(Paso)",
    "Eckelm. 3Achsen(Paso)",
    "cncGraF",
    "Mach3 Spec.Snnnn=Z",
    "cncGraF / EAS Spez."
};

// NotSet is not a value type: it marks bytes that the default routines leave as they find them.
enum class Kind { U8, I16, I32, F32, Text, NotSet };

// One run of equal-typed values at a byte offset inside its section. A double holds every 8-, 16-
// and 32-bit integer exactly, so one vector type serves all numeric kinds; ExpectField converts
// back to the stored type before comparing.
struct Field {
    int16_t section;
    int offset;
    Kind kind;
    std::vector<double> values;  // consecutive values of the kind
    std::string text;            // Text: the characters
    int width = 0;               // Text: capacity; NotSet: byte count
};

// Bytes that a field covers in the store. A counted string takes one byte more than its capacity,
// for the length in front: capacity 255 covers 256 bytes, whatever the length of the text itself.
int WidthOf(const Field& f) {
    switch (f.kind) {
    case Kind::U8: return static_cast<int>(f.values.size());
    case Kind::I16: return 2 * static_cast<int>(f.values.size());
    case Kind::I32:
    case Kind::F32: return 4 * static_cast<int>(f.values.size());
    case Kind::Text: return f.width + 1;
    case Kind::NotSet: return f.width;
    }
    return 0;
}

// Collects the description in the order of the calls; nothing is checked on adding. Gaps, overlaps
// and fields past a section's end are found by TableDescribesEverySectionByteForByte, so a changed
// offset here needs a run of that test before the value tests mean anything.
struct Table {
    std::vector<Field> fields;
    void U8(int16_t s, int off, std::vector<double> v) { fields.push_back({s, off, Kind::U8, std::move(v), "", 0}); }
    void I16(int16_t s, int off, std::vector<double> v) { fields.push_back({s, off, Kind::I16, std::move(v), "", 0}); }
    void I32(int16_t s, int off, std::vector<double> v) { fields.push_back({s, off, Kind::I32, std::move(v), "", 0}); }
    void F32(int16_t s, int off, std::vector<double> v) { fields.push_back({s, off, Kind::F32, std::move(v), "", 0}); }
    // Characters, one byte each.
    void Chars(int16_t s, int off, const std::string& c) {
        std::vector<double> v;
        // Taken as unsigned char, since a character above 127 would otherwise become a negative
        // number where char is signed, and the later conversion to uint8_t needs a value of 0 to
        // 255.
        for (unsigned char ch : c) v.push_back(ch);
        U8(s, off, v);
    }
    // A counted string of capacity cap: its length byte and characters (the bytes behind
    // the length have no defined value).
    void Text(int16_t s, int off, int cap, const std::string& t) { fields.push_back({s, off, Kind::Text, {}, t, cap}); }
    // Unlike the unused rest of a Text field, which is not compared at all, these bytes are
    // compared with a fill byte, so a default routine that writes into them is noticed.
    void NotSet(int16_t s, int off, int n) { fields.push_back({s, off, Kind::NotSet, {}, "", n}); }
};

std::vector<double> Repeat(double v, int n) { return std::vector<double>(static_cast<size_t>(n), v); }

struct Plate {
    float x1, y1, x2, y2;
};

// The factory values of every section above, for a plate and a data folder.
Table FactoryTable(const Plate& p, const std::string& wf) {
    Table t;
    // The font name has 11 characters and goes into fields of capacity 12, so the last byte of
    // each such field stays outside the comparison.
    const std::string font = "G1500010.HZE";
    const double halfPi = std::numbers::pi / 2.0;

    // Guide lines: sections 1 and 44.
    for (int16_t s : {1, 44}) {
        // Two runs of 55 floats take 2 * 220 = 440 bytes, and the three bytes behind them complete
        // the 443 of the section. Sections 1 and 44 share this layout.
        t.F32(s, 0, Repeat(-10000.0, 55));
        t.F32(s, 220, Repeat(-10000.0, 55));
        t.U8(s, 440, {0, 0, 0});
    }

    // Section 2: direct HP-GL and laser output.
    t.U8(2, 0, {2});
    t.I32(2, 1, {9600});
    t.Chars(2, 5, "N");
    t.U8(2, 6, {2, 8, 2, 0});
    t.F32(2, 10, {0.025, 38.1});
    t.I16(2, 18, {0, 0});
    t.U8(2, 22, {32});
    t.Text(2, 23, 3, "PLT");
    t.F32(2, 27, {0, 0, 0});
    t.Chars(2, 39, "J");
    t.Chars(2, 40, "JJN");
    t.I16(2, 43, {0, 11, 11});
    t.U8(2, 49, {1});
    t.Chars(2, 50, "JN");
    t.I16(2, 52, {-999});
    t.Text(2, 54, 127, "Roland EGX-350");
    t.I16(2, 182, {1});
    t.F32(2, 184, {0, 0});
    t.I16(2, 192, {1});
    for (int k = 0; k < 16; ++k) {
        // Sixteen records of 39 bytes begin at 194 and end at 194 + 16 * 39 = 818, the size of the
        // section. A record packs floats, 16-bit numbers and bytes without padding, which is why
        // several of its floats lie at odd offsets.
        const int b = 194 + 39 * k;
        t.F32(2, b, {1.0, 1.0});
        t.I16(2, b + 8, {1, 1});
        t.F32(2, b + 12, {15.0});
        t.U8(2, b + 16, {1});
        t.F32(2, b + 17, {0.0});
        t.I16(2, b + 21, {3000});
        t.F32(2, b + 23, {50.0});
        t.I16(2, b + 27, {100, 5000});
        t.F32(2, b + 31, {0.5});
        t.U8(2, b + 35, {1, 1, 0, 0});
    }

    // Section 4: sign defaults.
    t.F32(4, 0, {15.0});
    t.Chars(4, 4, "AAAMz");
    t.F32(4, 9, {0, 0, 100, 0});
    t.Chars(4, 25, "O");
    t.F32(4, 26, {50, 180, 0});
    t.Chars(4, 38, "A");
    t.F32(4, 39, {10, 8, 0});
    t.U8(4, 51, {1});
    t.Chars(4, 52, "J");
    t.F32(4, 53, {5, 5, 0});
    t.U8(4, 65, {1});
    t.Chars(4, 66, "N");
    t.F32(4, 67, {1, 3.5, 0});
    t.U8(4, 79, {1});
    t.Chars(4, 80, "N");
    t.F32(4, 81, {0, 3.5, 0});
    t.U8(4, 93, {1});
    t.Chars(4, 94, "N");
    t.F32(4, 95, {0, 3.5, 0});
    t.U8(4, 107, {1});
    t.Chars(4, 108, "N");
    t.F32(4, 109, {10});
    t.Chars(4, 113, "NH");
    t.I32(4, 115, {1, 1});
    // The two 32-bit numbers before it end at 123 and the next float begins at 130; the 7 bytes
    // between have no factory value.
    t.NotSet(4, 123, 7);
    t.F32(4, 130, {4.999});
    t.Text(4, 134, 12, font);
    t.F32(4, 147, {10.999});
    t.Text(4, 151, 12, font);
    t.Text(4, 164, 12, font);
    t.F32(4, 177, {0, 0, 3.25, 2.0});

    // Section 5: the projection record; values from the plate in force.
    const double cx = (double{p.x1} + p.x2) / 2.0, cy = (double{p.y1} + p.y2) / 2.0;
    // These are the far edges of the plate, not its width and height: for kPlate xmax is 380 while
    // the plate is 400 wide. The projection defaults below that halve or quarter xmax and ymax
    // depend on the difference.
    const double xmax = p.x2, ymax = p.y2;
    t.F32(5, 0, {0.5, 0, 2.0});
    t.U8(5, 12, {0});
    // The second and third value are the projection steps at 17 and 21, which the range checks
    // replace by 0.1 when they are not positive and finite.
    t.F32(5, 13, {0, 0.1, 0.1});
    t.Chars(5, 25, "W");
    t.U8(5, 26, {0});
    t.F32(5, 27, {p.x1, p.y1});
    t.U8(5, 35, {0});
    t.F32(5, 36, {p.x2, p.y2});
    t.Chars(5, 44, "H");
    t.F32(5, 45, {0.5, 1.0, 5.0});
    t.Chars(5, 57, "N");
    // The fourth value, at offset 70, is the smaller centre coordinate: for kPlate the centre is
    // (180, 130), so it is 130.
    t.F32(5, 58, {cx, cy, 0, std::min(cx, cy), 1.0, 0, 1.0});
    t.Chars(5, 86, "N");
    t.F32(5, 87, {30, 30, 30, -30, 9999, 0, 0});
    t.I16(5, 115, {1});
    t.U8(5, 117, {1, 1, 2, 1});
    t.F32(5, 121, {10000});
    t.I16(5, 125, {1, 1, 6});
    for (int k = 0; k < 52; ++k) {  // the current plane and planes 0 to 50
        // Both branches lie on one raster of 48 bytes: the current plane at 131, plane 0 at 179,
        // and plane 50 ending at 179 + 51 * 48 = 2627, where the next field starts.
        const int b = k == 0 ? 131 : 179 + 48 * (k - 1);
        t.F32(5, b, {0, 0, 0});
        // One byte without a factory value precedes each of the three points of a plane, at 12, 21
        // and 30. The points are the plate's corners (x1, y2), (x2, y2) and (x1, y1).
        t.NotSet(5, b + 12, 1);
        t.F32(5, b + 13, {p.x1, p.y2});
        t.NotSet(5, b + 21, 1);
        t.F32(5, b + 22, {p.x2, p.y2});
        t.NotSet(5, b + 30, 1);
        t.F32(5, b + 31, {p.x1, p.y1});
        t.F32(5, b + 39, {0, 0});
        t.U8(5, b + 47, {0});
    }
    // The third value lies at 2635, the place that the test without a plate reads as the cylinder
    // radius; it is half of ymax, so 125 for kPlate.
    t.F32(5, 2627, {ymax / 2, ymax / 4, ymax / 2});
    t.U8(5, 2639, {1, 1});
    t.F32(5, 2641, {ymax / 2, xmax / 2, ymax / 4, xmax / 4, ymax / 2, xmax / 2});
    t.F32(5, 2665, {ymax / 2, xmax / 2, ymax / 4, ymax / 2, ymax / 2});
    t.F32(5, 2685, {ymax / 2, ymax / 4, ymax / 6, ymax / 2, ymax / 3});
    t.U8(5, 2705, {1, 0, 1, 0});
    t.F32(5, 2709, {xmax / 2, ymax / 2});
    t.F32(5, 2717, {0});
    t.U8(5, 2721, {0});
    t.F32(5, 2722, {1.0, 5.0, 30.0, 4.0 * std::tan(std::numbers::pi / 6.0), 10.0, 5.0, 2.0, 8.0, 0, 0, 90.0, 0.1});
    t.U8(5, 2770, {0});
    t.F32(5, 2771, {0.5});
    t.NotSet(5, 2775, 1);
    t.F32(5, 2776, {halfPi, -halfPi, halfPi, -halfPi, 0, 0, 1.0});
    t.I16(5, 2804, {1, 1});
    t.F32(5, 2808, {0, 100, 1, halfPi, -halfPi, halfPi, -halfPi, 0});
    t.I16(5, 2840, {1});
    t.NotSet(5, 2842, 1);
    t.F32(5, 2843, {0, 0, 0, 0});

    // Section 6: construction factors.
    t.F32(6, 0, {1, 1, 1});

    // Section 7: special cutting parameters.
    t.F32(7, 0, {25, 25, 30, 10, 1});
    t.U8(7, 20, {0, 1, 1, 2, 2, 1, 1, 0, 0, 1});
    t.F32(7, 30, {0.2, 0});
    t.I32(7, 38, {3});
    t.F32(7, 42, {1});
    t.U8(7, 46, {1, 20, 1, 30, 1, 50, 0, 0});
    t.U8(7, 54, Repeat(1, 16));
    t.F32(7, 70, {0.5});
    t.U8(7, 74, {1});
    t.I16(7, 75, {0});
    t.F32(7, 77, {10, 10, 2.5});
    t.I16(7, 89, {4});
    t.F32(7, 91, {1, 0, 90});
    t.Chars(7, 103, "Z");
    t.U8(7, 104, {2, 1});
    t.Chars(7, 106, "V");

    // Section 8: the scan raster.
    t.I32(8, 0, {1, 1, 300});
    t.U8(8, 12, {1, 0});
    t.Chars(8, 14, "N");
    // Four settings at 15, 19, 23 and 27. The last three are the smoothing levels, each with its
    // own range check.
    t.I32(8, 15, {100, 6, 6, 6});

    // Folder sections: the data folder, or empty. Section 34 would name the Windows
    // folder's "NOTEPAD.EXE"; this platform has none.
    for (int16_t s : {9, 10, 11, 12, 13, 20, 26}) t.Text(s, 0, 255, wf);
    // Only the length byte 0 is compared for these; an empty text says nothing about the 255 bytes
    // behind it.
    for (int16_t s : {34, 39, 49, 50, 51, 61, 67}) t.Text(s, 0, 255, "");

    // Section 14: the NC parameter block.
    t.F32(14, 0, {0, 0, 0, 0, 0, 10, 10, 1, 0});
    t.U8(14, 36, {1});
    // The numbers lie at 37, 39 and 41: the last dialect is 0 and the numbering mode is 4, the
    // values the range checks put back.
    t.I16(14, 37, {0, 10, 4});
    t.I32(14, 43, {999999});
    t.U8(14, 47, {0});
    t.Text(14, 48, 255, "");
    t.Text(14, 304, 255, wf + "Default.TAP");
    t.Text(14, 560, 255, "C:\\Programme\\EdiTasc\\EtOpen.EXE");
    for (int off : {816, 1072, 1328, 1584}) t.Text(14, off, 255, "");
    t.I16(14, 1840, {16, 0});
    // Ten single bytes from 1844 to 1853. Those at 1850 and 1851, here 1 and 0, are read by the
    // program as one 16-bit number, 1 with the low byte first, so
    // RangeChecksNameValuesOfTheDescribedLayout has an exception for that place.
    t.U8(14, 1844, {1, 0, 1, 2, 0, 0, 1, 0, 1, 1});
    t.Text(14, 1854, 255, "");
    t.Text(14, 2110, 3, "TXT");
    t.Text(14, 2114, 16, "G90 G40 G17");
    t.Text(14, 2131, 16, "%");
    for (int i = 0; i < 114; ++i) {
        // There are 113 names but 114 slots of 22 bytes, so index 113 must not reach into kNames.
        // The slots end at 2148 + 114 * 22 = 4656, where the dialect records begin.
        std::string name = i < 113 ? kNames[i] : "";
        // A stored name is padded with blanks to the full 21 characters, so its length byte is 21
        // even for a short name; only the empty slot has length 0.
        if (i < 113) name.resize(21, ' ');
        t.Text(14, 2148 + 22 * i, 21, name);
    }
    for (int i = 0; i < 114; ++i) {
        // The five switches that most dialects share; the cases below list the dialects that
        // differ. Index 113 is among them although its name slot is empty, because the records run
        // over all 114 slots.
        std::vector<double> first = {1, 1, 2, 0, 1};
        switch (i) {
        case 0: case 2: case 3: case 4: case 9: case 14: case 17: case 40: case 44: case 48: case 49: case 50:
        case 51: case 52: case 56: case 78: case 79: case 80: case 87: case 98: case 106: case 113:
            first = {3, 1, 2, 0, 1};
            break;
        case 5: first = {2, 1, 2, 0, 1}; break;
        case 8: first = {3, 3, 2, 0, 1}; break;
        case 39: case 108: first = {1, 4, 3, 1, 1}; break;
        case 60: first = {3, 1, 4, 0, 1}; break;
        case 109: first = {1, 4, 3, 0, 1}; break;
        default: break;
        }
        // A record takes 5 switches, three floats, a 32-bit number and 4 bytes, together 25. The
        // last one ends at 4656 + 114 * 25 = 7506, leaving 4 bytes of the section's 7510 for the
        // number after the loop.
        const int b = 4656 + 25 * i;
        t.U8(14, b, first);
        t.F32(14, b + 5, {1, 1, 1});
        t.I32(14, b + 17, {0});
        t.U8(14, b + 21, {0, 0, 1, 2});
    }
    t.I32(14, 7506, {0});

    // Section 16: probing values.
    t.F32(16, 0, {0, 0, 0, 10, 10, 0, 1, 1, 3, 10, 0, 0, 0, 0, 0});

    // Section 19: layers chosen for output.
    t.U8(19, 0, Repeat(1, 51));

    // Section 21: export programs and options.
    t.Text(21, 0, 3, "TXT");
    t.I16(21, 4, {-1});
    t.Chars(21, 6, "JL");
    t.F32(21, 8, {300, 300, 10, 10});
    t.U8(21, 24, {1});
    // The typed layer list of the output layer choice starts empty: a folder name there
    // would be read as layer numbers.
    t.Text(21, 25, 255, "");
    t.U8(21, 281, {4, 1});
    t.NotSet(21, 283, 1);
    t.U8(21, 284, {1});
    t.I16(21, 285, {3006, 3008, 3026, 3107, 3106, 3193, 3006});
    // The seven 16-bit numbers before it end at 299; 256 bytes without a factory value lead up to
    // the last five bytes at 555.
    t.NotSet(21, 299, 256);
    t.U8(21, 555, Repeat(1, 5));

    // Section 22: the machine record.
    t.U8(22, 0, {2});
    t.Chars(22, 1, "J");
    t.U8(22, 2, {0});
    t.I16(22, 3, {500});
    t.F32(22, 5, {1.0});
    t.I16(22, 9, {0});
    t.Text(22, 11, 255, "AUSGABE.TXT");
    t.I16(22, 267, {1, 0});
    t.F32(22, 271, {10, 6});
    // The second number, at 281, is the steps per turn: a stored 0 or 199 is replaced by this 6400
    // on load.
    t.I16(22, 279, {6, 6400});
    t.F32(22, 283, {60000, 5000});
    t.Chars(22, 291, "NNJ");
    t.F32(22, 294, {1.0});
    t.Chars(22, 298, "N");
    // The last four values, at 319, 323, 327 and 331, are the X, Y, Z and A steps. A range check
    // puts 0.01 back for a step that is zero, negative, NaN or infinite.
    t.F32(22, 299, {0.005, 480, 300, 60, 360, 0.01, 0.01, 0.01, 0.01});
    t.Chars(22, 335, "J");
    t.F32(22, 336, {0, 0});
    t.Chars(22, 344, "J");
    t.F32(22, 345, {0, 0, 0, 0, 1.0});
    t.Chars(22, 365, "XYZA");
    t.U8(22, 369, {1});
    t.I32(22, 370, {9600});
    t.Chars(22, 374, "E");
    t.U8(22, 375, {1, 7, 1, 0});
    // Fifteen characters fill the capacity of 15, so the next field follows directly at 379 + 16 =
    // 395.
    t.Text(22, 379, 15, "111111111111111");
    t.U8(22, 395, {3});
    t.Chars(22, 396, "J");
    t.F32(22, 397, {50, 0.1, 1.0});
    t.Chars(22, 409, "N");
    t.F32(22, 410, {0, 0, 0, 2.0});
    t.Chars(22, 426, "N");
    t.I16(22, 427, {1, 1, 1, 1});
    t.F32(22, 435, {0});
    // Ninety-nine records of six floats: 439 + 99 * 24 = 2815, the offset of the next characters.
    // In each record only the sixth float is not 0.
    for (int k = 0; k < 99; ++k) t.F32(22, 439 + 24 * k, {0, 0, 0, 0, 0, 1.0});
    t.Chars(22, 2815, "KR");
    t.F32(22, 2817, {0, 0, 0, 0, 1.0, 0, 0, 0, 90});
    t.U8(22, 2853, {1});
    // Twenty zero points of 52 bytes fill 2854 to 3893: behind the three values, the two
    // switches and the name's length byte, 37 bytes have no factory value.
    for (int k = 0; k < 20; ++k) {
        const int b = 2854 + 52 * k;
        t.F32(22, b, {0, 0, 1.5});
        t.Chars(22, b + 12, "NN");
        t.U8(22, b + 14, {0});
        t.NotSet(22, b + 15, 37);
    }
    t.Chars(22, 3894, "N");
    t.F32(22, 3895, {0, 0});
    t.I16(22, 3903, {1, 1});
    t.U8(22, 3907, {0});
    t.I16(22, 3908, {0});
    t.Chars(22, 3910, "N");
    t.I16(22, 3911, {0});
    t.Chars(22, 3913, "JNJ");
    t.F32(22, 3916, {20, 40});
    t.U8(22, 3924, {1});
    t.Chars(22, 3925, "NNJ");
    t.F32(22, 3928, {1.0});
    t.Chars(22, 3932, "NJNN");
    t.F32(22, 3936, {0.5});
    t.Chars(22, 3940, "NN");
    t.F32(22, 3942, {1000});
    {
        // Thirty-two floats from 3946 to 4073, all 0 but four. The subtraction turns a byte offset
        // of the section into an index: (4010 - 3946) / 4 = 16, and the others give 20, 24 and 28.
        std::vector<double> v = Repeat(0, 32);
        v[(4010 - 3946) / 4] = 30;
        v[(4026 - 3946) / 4] = 150;
        v[(4042 - 3946) / 4] = -90;
        v[(4058 - 3946) / 4] = 100;
        t.F32(22, 3946, v);
    }
    t.Chars(22, 4074, "J");

    // Section 23: travel and copy settings.
    t.F32(23, 0, {50000, 0.001, 4.0, 0.05});
    t.U8(23, 16, {1});
    t.F32(23, 17, {50, 0.1});
    t.U8(23, 25, {1});
    t.Chars(23, 26, "JJ");

    // Section 24: hatch clearing.
    t.F32(24, 0, {0, 0, 0, 0, 1.0, 0.5, 0});
    t.U8(24, 28, {1, 0, 0, 0});
    t.Chars(24, 32, "J");
    t.U8(24, 33, {4});

    // Section 25: three relief machining passes.
    for (int k = 0; k < 3; ++k) {
        // Three passes of 29 bytes fill the 87 of the section, so the range-check cases for the
        // second and third pass add 29 and 58 to an offset of the first.
        const int b = 29 * k;
        // The tool number -1 means that the pass is off; other negative numbers are kept on load
        // as well, while 200 is replaced by -1.
        t.I16(25, b, {-1});
        t.U8(25, b + 2, {2});
        t.Chars(25, b + 3, "RA");
        t.I16(25, b + 5, {50, 0, 1});
        t.Chars(25, b + 11, "JNJ");
        t.F32(25, b + 14, {0, 5.0});
        t.Chars(25, b + 22, "N");
        t.F32(25, b + 23, {0.5});
        // The byte at 27 is the one difference between the factory passes: 1 in the second, 0 in
        // the other two.
        t.U8(25, b + 27, {k == 1 ? 1.0 : 0.0, 1});
    }

    // Section 27: photo engraving.
    t.F32(27, 0, {0.05, 45, 32});
    t.I16(27, 12, {1});
    t.F32(27, 14, {0, 0.5, 0.1});
    t.I16(27, 26, {0});
    t.Text(27, 28, 255, "");
    t.F32(27, 284, {1, 1});
    t.Chars(27, 292, "NN");
    t.I16(27, 294, {1, 1006});
    t.F32(27, 298, {0, 0.3, 0, 0});
    t.U8(27, 314, {0});
    t.I16(27, 315, {0});
    t.F32(27, 317, {150, 45});
    t.I16(27, 325, {0});
    t.F32(27, 327, {1.0, 0.01, 1.0});
    t.I16(27, 339, {0});

    // Section 28: line engraving and profile settings.
    t.Text(28, 0, 255, "#Rad003.000");
    t.U8(28, 256, {5, 1, 3});
    // The fifth value is derived from the second and third: (10 - 0) / 256 = 0.0390625.
    t.F32(28, 259, {0.2, 10.0, 0, 0.05, (10.0 - 0.0) / 256.0, 1.0, 1.0});

    // Section 29: layer milling.
    t.Chars(29, 0, "JJ");
    t.F32(29, 2, {100, 100});
    t.Chars(29, 10, "J");
    t.F32(29, 11, {100, 100, 0});

    // Section 30: reserved.
    t.I16(30, 0, {0, 1, 2});
    t.F32(30, 6, {0, 0.5, 0.1, 0.5});

    // Section 31: construction switches.
    t.I16(31, 0, {4});
    t.F32(31, 2, {360});
    t.Chars(31, 6, "N");

    // Section 32: radius-corrected milling job.
    t.I16(32, 0, {0});
    t.F32(32, 2, {0});
    t.I16(32, 6, {1, 1, 1, 1});
    t.F32(32, 14, {0, 20, 20});
    t.I16(32, 26, {16});
    t.Chars(32, 28, "N");
    t.F32(32, 29, {50, 0});
    t.U8(32, 37, {1, 1, 1});
    t.I16(32, 40, {1});
    t.F32(32, 42, {0});
    t.Chars(32, 46, "J");
    t.I16(32, 47, {0, 0});
    t.F32(32, 51, {0, 0});
    t.U8(32, 59, {0});
    t.F32(32, 60, {0});
    t.I16(32, 64, {1});
    t.F32(32, 66, {0.05});
    t.U8(32, 70, {1});

    // Section 33: serial signs; size and position from the plate.
    t.F32(33, 0, {(double{p.x2} - p.x1) / 4.0, (double{p.y2} - p.y1) / 5.0});
    // Single bytes without a factory value lie at 8 and 17, each ahead of a pair of floats. The
    // pair before this one is a quarter of the plate's width and a fifth of its height: 100 and 48
    // for kPlate.
    t.NotSet(33, 8, 1);
    t.F32(33, 9, {10, 11});
    t.NotSet(33, 17, 1);
    t.F32(33, 18, {10, 9});
    t.I16(33, 26, {20});
    t.F32(33, 28, {0, 0});
    t.I16(33, 36, {3, 0, 0, 0});
    // The plate's corner (x1, y2), so offset 48 holds the upper edge, which the test without a
    // plate reads as 100.
    t.F32(33, 44, {p.x1, p.y2});
    t.Text(33, 52, 12, font);
    t.Chars(33, 65, "K");
    t.F32(33, 66, {4.0});
    t.Chars(33, 70, "V");
    t.F32(33, 71, {1.0, 0, 0, 2.5});
    t.U8(33, 87, {154});
    t.F32(33, 88, {0, 0});
    t.Chars(33, 96, "P");
    t.F32(33, 97, {15});
    t.U8(33, 101, {0});
    t.NotSet(33, 102, 100);
    t.I16(33, 202, {0});
    t.U8(33, 204, {179, 126});

    // Section 35: machining properties and drilling.
    t.F32(35, 0, {0.5, 5.0, 90, 3.2, 0.5});
    t.I16(35, 20, {0, 0});
    t.F32(35, 24, {100, 0, 20});
    t.U8(35, 36, {1});
    t.I16(35, 37, {1});
    t.F32(35, 39, {100});
    t.I16(35, 43, {1, 0});
    t.F32(35, 47, {90, 3.0, 0.2, 1.0, 1.0});

    // Section 36: font conversion.
    t.F32(36, 0, {0.15, 0.1});
    t.U8(36, 8, {1});
    t.Chars(36, 9, "D");
    t.U8(36, 10, {0, 0});

    // Section 38: character parameters of a new text line. The line's layer is a 16-bit
    // number at 158, so both of its bytes are 0.
    t.I32(38, 0, {0, 0});
    t.Text(38, 8, 12, font);
    t.Chars(38, 21, "K");
    t.F32(38, 22, {10});
    t.Chars(38, 26, "V");
    t.F32(38, 27, {1.0, 1.0, 0, 2.5});
    t.Chars(38, 43, "Z");
    t.I32(38, 44, {0, 0});
    t.Chars(38, 52, "P");
    t.F32(38, 53, {15});
    t.U8(38, 57, {0});
    // The text behind the length byte at 57, 100 bytes up to the layer number at 158. Described as
    // NotSet and not as part of a Text, so these bytes must stay untouched by the default routine.
    t.NotSet(38, 58, 100);
    t.U8(38, 158, {0, 0});

    // Sections 40 and 41: reserved, zero.
    t.U8(40, 0, Repeat(0, 512));
    t.U8(41, 0, Repeat(0, 512));

    // Section 45: relief model settings.
    t.NotSet(45, 0, 1);
    t.F32(45, 1, {0, 0});
    t.NotSet(45, 9, 1);
    t.F32(45, 10, {10, 3, 1, 0.1, 0, 0, 2, 0.1, 0, 1, 1, 1.2, 0, 10, 8, 1});
    t.U8(45, 74, {0});
    t.Text(45, 75, 255, "");
    t.U8(45, 331, {1});
    t.F32(45, 332, {1.0, 0, 2.0, 90, 0, 0.5, 0, 1.5, -90, 0, 1.0, 0, 2.0, 0, 90, 0, 90, 1.0, 0, 0, 0, 90});

    // Section 46: reserved, carried unchanged.
    t.NotSet(46, 0, 262);

    // Section 47: drawing report switches.
    t.U8(47, 0, {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1});

    // Section 48: relief tilt and slope.
    t.F32(48, 0, {2.0, 1.0});
    t.I16(48, 8, {1, 2, 1, 1});
    t.F32(48, 16, {0.1});
    t.U8(48, 20, {0});

    // Sections 52 to 55: relief and pattern tools, ASCII point import.
    t.F32(52, 0, {0});
    t.Text(52, 4, 255, "");
    t.Text(52, 260, 255, "");
    t.U8(52, 516, {4});
    t.F32(53, 0, {0});
    t.Text(53, 4, 255, "");
    t.U8(53, 260, {4});
    t.F32(54, 0, {1.0, 0});
    t.U8(54, 8, {0, 4});
    t.I16(55, 0, {2, 1});
    t.F32(55, 4, {0.01});

    // Section 56: four extra NC lines.
    for (int off : {0, 51, 102, 153}) t.Text(56, off, 50, "");

    // Section 57: construction settings.
    t.U8(57, 0, {1});
    t.F32(57, 1, {0, 0, 50, 10, 0, 100});
    t.U8(57, 25, {1});
    t.F32(57, 26, {90, 30, 105, 75});

    // Section 58: relief display and saving.
    t.F32(58, 0, {20});
    t.U8(58, 4, {1, 1, 3, 3});
    t.F32(58, 8, {1.0});
    t.I16(58, 12, {800, 1});
    t.NotSet(58, 16, 1);
    t.F32(58, 17, {0, 0, 0});
    t.NotSet(58, 29, 1);
    t.F32(58, 30, {0, 0, 0});
    t.NotSet(58, 42, 26);
    t.U8(58, 68, {0});
    t.F32(58, 69, {0, 0, 0});
    t.I16(58, 81, {-1});
    t.F32(58, 83, {0, 0, 0});
    t.I16(58, 95, {0, 1});

    // Section 59: construction settings.
    t.F32(59, 0, {50, 30, 5});
    t.U8(59, 12, {5});
    t.F32(59, 13, {0, 0, 0});

    // Section 60: single-layer milling.
    t.Chars(60, 0, "N");
    t.F32(60, 1, {0.05});
    t.U8(60, 5, {1});
    t.Chars(60, 6, "N");
    t.U8(60, 7, {3});
    t.F32(60, 8, {30, 0.01});
    t.I16(60, 16, {0});

    // Sections 62 and 63: pattern and relief tools.
    t.F32(62, 0, {1, 1, 0});
    t.U8(62, 12, {2, 1, 4});
    t.F32(63, 0, {0, 1, 1});
    t.U8(63, 12, {4, 2, 1, 0, 0});

    // Section 64: recent projects, ten empty names.
    for (int k = 0; k < 10; ++k) t.Text(64, 256 * k, 255, "");

    // Section 65: reserved, ten records.
    for (int k = 0; k < 10; ++k) {
        t.I16(65, 47 * k, {0, 0, 0});
        // Three 16-bit numbers and a counted string of capacity 40 make 6 + 41 = 47 bytes, and ten
        // such records fill the 470 of the section.
        t.Text(65, 47 * k + 6, 40, "leer");
    }

    // Section 66: line patterns.
    t.F32(66, 0, {1, 1, 1, 1, 0, 0});
    t.U8(66, 24, {4, 1});

    // Section 68: sign layout.
    t.F32(68, 0, {100, 100, 10, 11, 10, 9});
    t.Text(68, 24, 12, font);
    t.NotSet(68, 37, 28);
    t.I32(68, 65, {4});
    t.F32(68, 69, {45});
    t.Chars(68, 73, "Z");
    t.F32(68, 74, {0, 0});
    t.I32(68, 82, {3, 5});
    t.F32(68, 90, {0, 0, 0, 0, 100, 100, 5, 5, 5, 5, 5, 5});
    t.I16(68, 138, {0, 8});
    t.I32(68, 142, {1});
    t.F32(68, 146, {0, 0});
    t.I16(68, 154, {1, 1, 1, 1});

    // Section 70: photo slicing.
    t.I16(70, 0, {16});
    t.F32(70, 2, {0, 20});
    t.I16(70, 10, {45});
    t.F32(70, 12, {10});
    t.I16(70, 16, {2});
    t.Chars(70, 18, "NN");
    t.NotSet(70, 20, 42);
    t.F32(70, 62, {0.1, 0.5, 0.05, 20});
    t.NotSet(70, 78, 8);
    t.F32(70, 86, {1.0, 0.5, 30000});
    t.NotSet(70, 98, 4);
    t.I16(70, 102, {1});
    t.NotSet(70, 104, 56);

    // Section 72: relief extraction.
    t.I16(72, 0, {0, 0});

    // Section 73: the text table folder, the sign folder in the data folder.
    t.Text(73, 0, 255, wf + "SCHILDER\\");

    // Section 75: HP-GL output settings and the blank.
    t.Text(75, 0, 255, "");
    t.U8(75, 256, {0});  // length of a text of up to 511 characters
    // Length and characters are described apart here, because a Text field has one length byte and
    // this capacity is given as 511. The 511 bytes end at 768, where the next text begins.
    t.NotSet(75, 257, 511);
    t.Text(75, 768, 255, "");
    t.Text(75, 1024, 255, "");
    t.F32(75, 1280, {90.4, 72.4, 20.0, 0.8});
    t.I16(75, 1296, {2});
    t.F32(75, 1298, {1.25, 1.25, 1.25});
    t.I16(75, 1310, {-1});
    t.F32(75, 1312, {16, 20, 0, 0});
    t.F32(75, 1328, {22.6, 39.0, 53.5, 72.5, 83.0, 90.4, 22.6, 25.0, 28.5, 38.5, 54.0, 72.4});
    t.I16(75, 1376, Repeat(1, 6));
    t.F32(75, 1388, {0.05, 0.015});
    // Four groups of one unset byte and three floats, 13 bytes each, from 1396 to 1448.
    for (int g = 0; g < 4; ++g) {
        t.NotSet(75, 1396 + 13 * g, 1);
        t.F32(75, 1397 + 13 * g, {0, 0, 0});
    }
    t.U8(75, 1448, {0});
    t.NotSet(75, 1449, 25);
    t.U8(75, 1474, {0});
    t.F32(75, 1475, {0, 0, 0, 0, 0.5, 2.0});
    t.U8(75, 1499, {0});
    t.I16(75, 1500, {2});
    t.U8(75, 1502, {0, 0});
    t.F32(75, 1504, {0.1, 0.2, 0.15, 140.0});
    t.I16(75, 1520, {2, 0});
    t.F32(75, 1524, {20.0, 0.5, 45.0, 0.0});
    t.I16(75, 1540, {3, 60, 1});
    t.F32(75, 1546, {30.0, 99.0});
    t.I16(75, 1554, {0});
    t.F32(75, 1556, {15.0, 40.0});
    t.I16(75, 1564, {2});
    t.F32(75, 1566, {0});
    t.I16(75, 1570, {1, 2});
    t.F32(75, 1574, {18.0, 0, 0, 20.0});
    t.I16(75, 1590, {6, 2, 2});
    t.F32(75, 1596, {18.0, 0, 15.0, 15.0, 0.1, 0});
    t.I32(75, 1620, {8});
    t.F32(75, 1624, {3.0, 0, 0.2});
    t.I16(75, 1636, {1});
    t.U8(75, 1638, {0});
    t.NotSet(75, 1639, 20);

    // Section 76: reserved.
    t.I32(76, 0, {16911});
    t.I16(76, 4, {2, 1, 1});
    t.I32(76, 10, {10000});
    t.F32(76, 14, {30});

    // Section 77: reserved.
    t.Text(77, 0, 255, wf);
    t.U8(77, 256, {0});
    t.NotSet(77, 257, 64);
    t.U8(77, 321, {50});
    t.I32(77, 322, {80, 280, 1579, 1119});
    t.Text(77, 338, 3, "GIF");
    t.I16(77, 342, {90});

    // Section 78: lathe contour.
    t.I16(78, 0, {0, 1, 1});
    t.F32(78, 6, {1.0});

    // Section 79: rhinestones.
    t.I16(79, 0, {0});
    t.Chars(79, 2, "JN");
    t.I16(79, 4, {16});
    t.F32(79, 6, {25});
    t.I16(79, 10, {2});
    t.F32(79, 12, {0, 45});
    t.Chars(79, 20, "J");
    t.I16(79, 21, {1});
    t.F32(79, 23, {0, 0, 8});
    t.U8(79, 35, {1});
    t.F32(79, 36, {2.0, 1.0});
    t.I16(79, 44, {1, 0});
    t.F32(79, 48, {1.0});
    t.I16(79, 52, {1});
    t.F32(79, 54, {1, 1, 1});
    t.I16(79, 66, {6});
    // Seventeen equal floats cover 68 to 135, up to the single value at 136.
    t.F32(79, 68, Repeat(1.9, 17));
    t.F32(79, 136, {3.0});
    t.I16(79, 140, {1});
    t.F32(79, 142, {10, 10});
    return t;
}

// ---- Reading the store ------------------------------------------------------------------

const uint8_t* At(int16_t section, int offset) { return ParamStore + ParamSectionOffset(section) + offset; }

// Copies the bytes instead of casting the pointer: the records are packed, so numbers lie at odd
// addresses too, such as the 16-bit number at 75 of section 7. The bytes are taken in the
// machine's own order, as BytesOf writes them.
int16_t GetI16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
int32_t GetI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
float GetF32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// Compares one field of the store with the table. NotSet bytes are compared with
// notSetByte when it is 0..255.
void ExpectField(const Field& f, int notSetByte) {
    // The checks below are EXPECT and not ASSERT, so a run reports every differing value with its
    // section and offset, not just the first. The section's place comes from ParamSectionOffset,
    // while the offset inside it comes from the description.
    const uint8_t* p = At(f.section, f.offset);
    const std::string where = "section " + std::to_string(f.section) + " offset ";
    switch (f.kind) {
    case Kind::U8:
        for (size_t i = 0; i < f.values.size(); ++i)
            EXPECT_EQ(p[i], static_cast<uint8_t>(f.values[i])) << where << f.offset + static_cast<int>(i);
        break;
    case Kind::I16:
        for (size_t i = 0; i < f.values.size(); ++i)
            EXPECT_EQ(GetI16(p + 2 * i), static_cast<int16_t>(f.values[i])) << where << f.offset + 2 * int(i);
        break;
    case Kind::I32:
        for (size_t i = 0; i < f.values.size(); ++i)
            EXPECT_EQ(GetI32(p + 4 * i), static_cast<int32_t>(f.values[i])) << where << f.offset + 4 * int(i);
        break;
    case Kind::F32:
        // EXPECT_FLOAT_EQ allows a difference of 4 units in the last place. Derived values such as
        // the tangent or the plate fractions are computed in double here and may round differently
        // from the program's own calculation.
        for (size_t i = 0; i < f.values.size(); ++i)
            EXPECT_FLOAT_EQ(GetF32(p + 4 * i), static_cast<float>(f.values[i])) << where << f.offset + 4 * int(i);
        break;
    case Kind::Text:
        EXPECT_EQ(p[0], f.text.size()) << where << f.offset << " (length)";
        // The length byte is limited to the capacity before it is used: a section still filled
        // with 0xA5 would claim 165 characters in a field of 12, and the read would run into the
        // fields behind it.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], f.width)), f.text)
            << where << f.offset;
        break;
    case Kind::NotSet:
        // A negative notSetByte leaves these bytes out of the comparison, for a store whose
        // earlier content is not known.
        if (notSetByte >= 0) {
            for (int i = 0; i < f.width; ++i)
                EXPECT_EQ(p[i], notSetByte) << where << f.offset + i << " (no factory value)";
        }
        break;
    }
}

// The plate does not start at zero and is not square, so formulas that agree on a simple plate
// differ here: half of x2 is 190, the centre is at 180 and half of the width is 200. A default
// that takes the wrong one of them fails.
const Plate kPlate = {-20.0f, 10.0f, 380.0f, 250.0f};

// Starts each test with no loaded store and a known plate. Tests load the store themselves, since
// several must first change WorkFolder, PlateRect or the store file that the load reads.
class ParamSectionsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetParamStore();
        // Cleared as a whole first, because loading a store also sets the plate and an earlier
        // test in the same process may have left its own there.
        PlateRect = TWorldRect{};
        PlateRect.X1 = kPlate.x1;
        PlateRect.Y1 = kPlate.y1;
        PlateRect.X2 = kPlate.x2;
        PlateRect.Y2 = kPlate.y2;
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    std::string Store() const { return Path("ZEVO.PAR"); }

    // A store file of factory values with the given bytes changed, loaded.
    void LoadFactoryStoreWith(const std::vector<std::pair<int32_t, Bytes>>& changes) {
        // Works in two rounds: with no store file the first load builds factory values, which are
        // copied, changed and written as a file; the second load then reads that file and runs the
        // range checks on it. Without the removal of the file the first round would load the
        // previous case's changed values.
        ResetParamStore();
        std::filesystem::remove(Store());
        LoadParamStore();
        // An ASSERT macro returns from the function it stands in, so the helper has to return
        // void.
        ASSERT_NE(ParamStore, nullptr);
        // Copied before the reset below, so the bytes do not depend on what the reset does with
        // the block.
        Bytes file(ParamStore, ParamStore + kParamStoreSize);
        // Positions count from the start of the whole store, not of a section, so callers add
        // ParamSectionOffset. The bytes replace others in place and the file keeps its length; a
        // change has to end within kParamStoreSize.
        for (const auto& [at, bytes] : changes) std::copy(bytes.begin(), bytes.end(), file.begin() + at);
        ResetParamStore();
        test::WriteFileBytes(Store(), file);
        // A value replaced on load is said in a warning; its answer is taken back unused
        // when every value lay in its range.
        const size_t boxes = platform::script::BoxesShown().size();
        // The answer must be waiting before the load, because the warning is shown during it.
        // Comparing the number of boxes before and after tells whether it was used; left in place,
        // it would answer a box of a later load.
        platform::script::PushBoxAnswer(platform::IDOK);
        LoadParamStore();
        if (platform::script::BoxesShown().size() == boxes) platform::script::PopBoxAnswer("unused");
        ASSERT_NE(ParamStore, nullptr);
    }
};

// The bytes of a value as they lie in the store. The type decides the width, so table entries name
// it: BytesOf<int16_t>(113) gives 2 bytes, while BytesOf(113) would give the 4 of an int and
// overwrite the field behind.
template <typename T>
Bytes BytesOf(T value) {
    Bytes b(sizeof value);
    std::memcpy(b.data(), &value, sizeof value);
    return b;
}

// ---- The description itself -------------------------------------------------------------

TEST_F(ParamSectionsTest, TableDescribesEverySectionByteForByte) {
    // Plate and folder may be arbitrary here: they change the values and texts, but the offsets
    // and widths that this test looks at stay the same.
    const Table table = FactoryTable(kPlate, "X\\");
    // One counter per byte of each section. Every field adds 1 to the bytes it covers, so in the
    // end 0 means a gap in the description and 2 an overlap of two fields.
    std::map<int16_t, std::vector<int>> cover;
    for (const auto& [section, size] : kSectionSizes) {
        cover[section].assign(static_cast<size_t>(size), 0);
        EXPECT_EQ(ParamSectionSize[section], size) << "size of section " << section;
    }
    for (const Field& f : table.fields) {
        // Asked before the lookup below, since operator[] of a map would add an empty entry for an
        // unknown section.
        ASSERT_TRUE(cover.count(f.section)) << "section " << f.section;
        std::vector<int>& c = cover[f.section];
        const int end = f.offset + WidthOf(f);
        // Stops the test before the counting loop would write behind the counters of a section
        // whose field reaches past its end.
        ASSERT_LE(end, static_cast<int>(c.size())) << "section " << f.section << " offset " << f.offset;
        for (int i = f.offset; i < end; ++i) ++c[static_cast<size_t>(i)];
    }
    for (const auto& [section, c] : cover)
        for (size_t i = 0; i < c.size(); ++i)
            EXPECT_EQ(c[i], 1) << "section " << section << " byte " << i << " described " << c[i] << " times";
}

// Compares sizes and section places only; two fields swapped inside a record would pass here and
// show in the value tests.
TEST_F(ParamSectionsTest, RecordsHaveTheSizesAndPlacesOfTheirSections) {
    const struct {
        int16_t section;
        size_t size;
    } kRecords[] = {
        {1, sizeof(TGuideLines)},           {2, sizeof(TOutputSettings)},        {4, sizeof(TSignDefaults)},
        {5, sizeof(TProjectionRecord)},     {6, sizeof(TConstructionFactors)},   {7, sizeof(TSpecialCuttingParams)},
        {8, sizeof(TScanDescriptor)},       {14, sizeof(TNcParamBlock)},         {16, sizeof(TProbeSettings)},
        {19, sizeof(TOutputLayers)},        {21, sizeof(TExportSettings)},       {22, sizeof(TMachineRecord)},
        {23, sizeof(TTravelCopySettings)},  {24, sizeof(THatchClearingSettings)}, {25, sizeof(TReliefPasses)},
        {27, sizeof(TPhotoSettings)},       {28, sizeof(TProfileSettings)},      {29, sizeof(TLayerMillingSettings)},
        {30, sizeof(TReservedSection30)},   {31, sizeof(TConstructionSwitches)}, {32, sizeof(TMillingJobSettings)},
        {33, sizeof(TSerialSignSettings)},  {35, sizeof(TMachiningProperties)},  {36, sizeof(TFontConversionSettings)},
        {38, sizeof(TTextLine)},            {44, sizeof(TGuideLines)},           {45, sizeof(TReliefModelSettings)},
        {47, sizeof(TDrawingReportSettings)}, {48, sizeof(TReliefTiltSettings)}, {52, sizeof(TReliefToolSettings52)},
        {53, sizeof(TPatternToolSettings53)}, {54, sizeof(TPatternToolSettings54)}, {55, sizeof(TPointImportSettings)},
        {56, sizeof(TExtraNcLines)},        {57, sizeof(TConstructionSettings57)}, {58, sizeof(TReliefDisplaySettings)},
        {59, sizeof(TConstructionSettings59)}, {60, sizeof(TSingleLayerMillingSettings)},
        {62, sizeof(TPatternToolSettings62)}, {63, sizeof(TReliefToolSettings63)}, {64, sizeof(TRecentProjects)},
        {65, sizeof(TReservedSection65)},   {66, sizeof(TLinePatternSettings)},  {68, sizeof(TSignSetParams)},
        {70, sizeof(TSlicingSettings)},     {72, sizeof(TReliefExtractionSettings)}, {75, sizeof(THpglOutputSettings)},
        {76, sizeof(TReservedSection76)},   {77, sizeof(TReservedSection77)},    {78, sizeof(TLatheParams)},
        {79, sizeof(TRhinestoneSettings)},
    };
    // The sizes come from the independent list, not from ParamSectionSize; at() throws if a record
    // names a section that is not in it.
    for (const auto& r : kRecords) EXPECT_EQ(static_cast<int>(r.size), kSectionSizes.at(r.section)) << r.section;
    // Places from the store's section table.
    const std::map<int16_t, int32_t> kOffsets = {{1, 304}, {2, 747}, {5, 1878}, {8, 4856}, {14, 6167}, {22, 42870},
                                                 {25, 47007}, {38, 52644}, {46, 55145}, {56, 57003}, {64, 57679},
                                                 {73, 61324}, {75, 61780}, {77, 63457}, {79, 63811}};
    // Sections lie one behind the other, so a wrong size also moves everything after it: section
    // 75 at 61780 with 1659 bytes and section 76 with 18 put section 77 at 63457.
    for (const auto& [section, offset] : kOffsets) EXPECT_EQ(ParamSectionOffset(section), offset) << section;
}

// ---- Factory values ------------------------------------------------------------------------

TEST_F(ParamSectionsTest, RebuiltStoreHoldsTheFactoryValues) {
    // A data folder apart from the current folder: the folders of the defaults follow it.
    std::filesystem::create_directory(Path("Daten"));
    // Set before the load, which builds the defaults from it. The closing backslash belongs to the
    // value, since file and folder names are appended to it directly.
    WorkFolder = ProgramFolder + "Daten\\";
    LoadParamStore();
    ASSERT_NE(ParamStore, nullptr);
    const Table table = FactoryTable(kPlate, WorkFolder);
    for (const Field& f : table.fields) ExpectField(f, 0);  // a rebuilt store starts from zero bytes
}

TEST_F(ParamSectionsTest, DefaultRoutinesKeepBytesWithoutAFactoryValue) {
    LoadParamStore();
    ASSERT_NE(ParamStore, nullptr);
    // Applying the store set the plate of the screen settings; the defaults written now
    // take the plate in force.
    PlateRect.X1 = kPlate.x1;
    PlateRect.Y1 = kPlate.y1;
    PlateRect.X2 = kPlate.x2;
    PlateRect.Y2 = kPlate.y2;
    // Every section is first filled with a pattern and then given its defaults, so a byte still
    // holding 0xA5 was not written. In a store built from zero bytes, a routine that forgets a
    // value of 0 would go unnoticed.
    for (const auto& [section, size] : kSectionSizes) {
        std::memset(ParamStore + ParamSectionOffset(section), 0xA5, static_cast<size_t>(size));
        // A section may have no default routine. It then keeps the pattern throughout, which
        // agrees with the table only if the whole section is described as NotSet, as section 46
        // is.
        if (ParamSectionDefaults[section] != nullptr) ParamSectionDefaults[section]();
    }
    const Table table = FactoryTable(kPlate, WorkFolder);
    // The same table as for the rebuilt store, but the unset bytes must now hold the pattern
    // instead of 0.
    for (const Field& f : table.fields) ExpectField(f, 0xA5);
}

TEST_F(ParamSectionsTest, ControllerNamesLieAtTheirSlotsWithTheirLengths) {
    LoadParamStore();
    ASSERT_NE(ParamStore, nullptr);
    for (int i = 0; i < 114; ++i) {
        // The slot of dialect i starts with its length byte; the characters follow from slot + 1.
        // Dialect 2 starts at 2192, so its second character, the umlaut, lies at 2194.
        const uint8_t* slot = At(14, 2148 + 22 * i);
        if (i == 113) {
            EXPECT_EQ(slot[0], 0) << "the last slot is empty";
            continue;
        }
        std::string padded = kNames[i];
        padded.resize(21, ' ');
        EXPECT_EQ(slot[0], 21) << "dialect " << i;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot + 1), 21), padded) << "dialect " << i;
    }
    // Bytes of the names as they sit in the file: O-umlaut of dialect 2 in the DOS code page.
    EXPECT_EQ(*At(14, 2148 + 22 * 2 + 2), 0x99);
    // The last name has 19 characters, so two blanks complete it to 21. Reading it at index 112
    // also shows that no slot before it has slipped.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(At(14, 2148 + 22 * 112 + 1)), 21), "cncGraF / EAS Spez.  ");
}

TEST_F(ParamSectionsTest, DialectRecordsHoldTheirSwitches) {
    LoadParamStore();
    ASSERT_NE(ParamStore, nullptr);
    // A selection with every combination of switches that the description uses, including both
    // sides of its exceptions: 108 and 109 differ only in the special form, and 113 is the slot
    // without a name.
    const struct {
        int dialect;
        uint8_t bytes[5];  // tool change, axis letter, axis parallel, special form, radius compensation
    } kCases[] = {
        {0, {3, 1, 2, 0, 1}},  {1, {1, 1, 2, 0, 1}},   {5, {2, 1, 2, 0, 1}},   {8, {3, 3, 2, 0, 1}},
        {39, {1, 4, 3, 1, 1}}, {60, {3, 1, 4, 0, 1}},  {108, {1, 4, 3, 1, 1}}, {109, {1, 4, 3, 0, 1}},
        {112, {1, 1, 2, 0, 1}}, {113, {3, 1, 2, 0, 1}},
    };
    for (const auto& c : kCases) {
        const uint8_t* r = At(14, 4656 + 25 * c.dialect);
        for (int b = 0; b < 5; ++b) EXPECT_EQ(r[b], c.bytes[b]) << "dialect " << c.dialect << " byte " << b;
        // Offset 9 is the second of the three floats that start at 5, so the factors are shown to
        // follow the five switches without padding.
        EXPECT_EQ(GetF32(r + 9), 1.0f);
        EXPECT_EQ(r[23], 1);
        EXPECT_EQ(r[24], 2);
    }
    // Dialect 39 skips the arc fitting before output; dialect 109 does not.
    EXPECT_EQ(At(14, 4656 + 25 * 39)[3], 1);
    EXPECT_EQ(At(14, 4656 + 25 * 109)[3], 0);
}

TEST_F(ParamSectionsTest, PlateDependentDefaultsWithoutAPlateUseTheFactoryPlate) {
    PlateRect = TWorldRect{};  // as at start, before any plate is set
    LoadParamStore();
    ASSERT_NE(ParamStore, nullptr);
    // The factory plate measures 100 by 100: a quarter of the width is 25 and a fifth of the
    // height is 20. An empty PlateRect used as it stands would give 0 for both.
    EXPECT_FLOAT_EQ(GetF32(At(33, 0)), 25.0f);  // sign width: plate width / 4
    EXPECT_FLOAT_EQ(GetF32(At(33, 4)), 20.0f);  // sign height: plate height / 5
    EXPECT_FLOAT_EQ(GetF32(At(33, 48)), 100.0f);
    // Offset 2635 is the third float of the run at 2627, half of the upper edge of 100.
    EXPECT_FLOAT_EQ(GetF32(At(5, 2635)), 50.0f);  // cylinder radius
    EXPECT_FLOAT_EQ(GetF32(At(5, 70)), 50.0f);    // end radius: the smaller centre value
    EXPECT_FLOAT_EQ(GetF32(At(5, 131 + 22)), 100.0f);  // plane point 2 X
}

// ---- Range checks of a loaded store ----------------------------------------------------------

// A value put into a factory store file, and what the loaded store holds there.
struct StoredValue {
    const char* what;
    int16_t section;
    int offset;
    // Both byte lists must have the width of the field and the same length. Where they are equal,
    // the value lies in its range, mostly at an end of it, and has to survive the load.
    Bytes stored;
    Bytes loaded;
};

// A NaN is neither below nor above any number, so a check that only rejects values <= 0 would keep
// it.
const float kNan = std::numeric_limits<float>::quiet_NaN();
// Infinity is above zero and needs a check of its own beside the one for positive values.
const float kInf = std::numeric_limits<float>::infinity();

// Indexes, counts and divisors outside their ranges, and values at the ends of them.
const StoredValue kOutOfRangeValues[] = {
    {"last dialect 113", 14, 37, BytesOf<int16_t>(113), BytesOf<int16_t>(0)},
    {"last dialect -1", 14, 37, BytesOf<int16_t>(-1), BytesOf<int16_t>(0)},
    {"last dialect 112", 14, 37, BytesOf<int16_t>(112), BytesOf<int16_t>(112)},
    {"numbering mode 5", 14, 41, BytesOf<int16_t>(5), BytesOf<int16_t>(4)},
    {"numbering mode 0", 14, 41, BytesOf<int16_t>(0), BytesOf<int16_t>(0)},
    {"zero-offset choice 0", 14, 1852, {0}, {1}},
    {"end code choice 3", 14, 1853, {3}, {1}},
    {"tool change of dialect 5", 14, 4656 + 25 * 5, {9}, {2}},
    {"axis of dialect 60", 14, 4656 + 25 * 60 + 2, {7}, {4}},
    {"axis letter of dialect 39", 14, 4656 + 25 * 39 + 1, {0}, {4}},
    {"machine type 11", 22, 0, {11}, {2}},
    {"machine type 10", 22, 0, {10}, {10}},
    {"DIN/ISO dialect 15", 22, 9, BytesOf<int16_t>(15), BytesOf<int16_t>(0)},
    {"zero point 0", 22, 2853, {0}, {1}},
    {"zero point 21", 22, 2853, {21}, {1}},
    {"zero point 20", 22, 2853, {20}, {20}},
    {"tool-length mode 4", 22, 395, {4}, {3}},
    {"reference station 100", 22, 429, BytesOf<int16_t>(100), BytesOf<int16_t>(1)},
    {"copies in X 0", 22, 3903, BytesOf<int16_t>(0), BytesOf<int16_t>(1)},
    {"copy-frame tool 200", 22, 3908, BytesOf<int16_t>(200), BytesOf<int16_t>(0)},
    {"steps per turn 0", 22, 281, BytesOf<int16_t>(0), BytesOf<int16_t>(6400)},
    {"X step 0", 22, 319, BytesOf(0.0f), BytesOf(0.01f)},
    {"A step NaN", 22, 331, BytesOf(kNan), BytesOf(0.01f)},
    {"Z step negative", 22, 327, BytesOf(-0.5f), BytesOf(0.01f)},
    {"Y step kept", 22, 323, BytesOf(0.002f), BytesOf(0.002f)},
    {"length factor 0", 22, 5, BytesOf(0.0f), BytesOf(1.0f)},
    {"plotter step infinite", 2, 10, BytesOf(kInf), BytesOf(0.025f)},
    {"last laser set 17", 2, 192, BytesOf<int16_t>(17), BytesOf<int16_t>(1)},
    {"projection X step 0", 5, 17, BytesOf(0.0f), BytesOf(0.1f)},
    {"projection Y step negative", 5, 21, BytesOf(-1.0f), BytesOf(0.1f)},
    {"3D view kind 5", 5, 125, BytesOf<int16_t>(5), BytesOf<int16_t>(1)},
    {"3D view mode 4", 5, 120, {4}, {1}},
    {"kinematics 0", 5, 2804, BytesOf<int16_t>(0), BytesOf<int16_t>(1)},
    {"pass tool 200", 25, 0, BytesOf<int16_t>(200), BytesOf<int16_t>(-1)},
    {"pass tool -5 (off)", 25, 29, BytesOf<int16_t>(-5), BytesOf<int16_t>(-5)},
    {"pass tool 199", 25, 58, BytesOf<int16_t>(199), BytesOf<int16_t>(199)},
    {"stepover 0", 25, 29 + 5, BytesOf<int16_t>(0), BytesOf<int16_t>(50)},
    {"level count 0", 25, 58 + 9, BytesOf<int16_t>(0), BytesOf<int16_t>(1)},
    {"scan width 0", 8, 0, BytesOf<int32_t>(0), BytesOf<int32_t>(1)},
    {"scan resolution 49", 8, 8, BytesOf<int32_t>(49), BytesOf<int32_t>(300)},
    {"scan resolution 9600", 8, 8, BytesOf<int32_t>(9600), BytesOf<int32_t>(9600)},
    {"tracing kind 5", 8, 13, {5}, {0}},
    {"smoothing level 11", 8, 27, BytesOf<int32_t>(11), BytesOf<int32_t>(6)},
    {"raster method 0", 27, 12, BytesOf<int16_t>(0), BytesOf<int16_t>(1)},
    {"hatch style 10", 27, 325, BytesOf<int16_t>(10), BytesOf<int16_t>(0)},
    {"slicing levels 33", 70, 0, BytesOf<int16_t>(33), BytesOf<int16_t>(16)},
    {"hatch directions 0", 70, 16, BytesOf<int16_t>(0), BytesOf<int16_t>(2)},
    {"rhinestone levels 17", 79, 66, BytesOf<int16_t>(17), BytesOf<int16_t>(6)},
    {"rhinestone layer 51", 79, 4, BytesOf<int16_t>(51), BytesOf<int16_t>(16)},
    {"rhinestone tool 200", 79, 0, BytesOf<int16_t>(200), BytesOf<int16_t>(0)},
    {"relief save format 2", 58, 5, {2}, {1}},
    {"relief save format 0", 58, 5, {0}, {0}},
};

// The fields and ends the table above leaves out.
const StoredValue kMoreOutOfRangeValues[] = {
    {"layer count 0", 3, 60, {0}, {32}},
    {"numbering mode -1", 14, 41, BytesOf<int16_t>(-1), BytesOf<int16_t>(4)},
    {"tool measuring 4", 14, 1850, BytesOf<int16_t>(4), BytesOf<int16_t>(1)},
    {"tool measuring 0", 14, 1850, BytesOf<int16_t>(0), BytesOf<int16_t>(1)},
    {"zero-offset choice 4", 14, 1852, {4}, {1}},
    {"end code choice 0", 14, 1853, {0}, {1}},
    {"tool change of dialect 0", 14, 4656, {0}, {3}},
    {"tool change of the empty slot 113", 14, 4656 + 25 * 113, {5}, {3}},
    {"axis letter of dialect 8", 14, 4656 + 25 * 8 + 1, {5}, {3}},
    {"axis of dialect 112", 14, 4656 + 25 * 112 + 2, {5}, {2}},
    {"machine type 255", 22, 0, {255}, {2}},
    {"DIN/ISO dialect -1", 22, 9, BytesOf<int16_t>(-1), BytesOf<int16_t>(0)},
    {"tool-length mode 0", 22, 395, {0}, {3}},
    {"reference station 0", 22, 429, BytesOf<int16_t>(0), BytesOf<int16_t>(1)},
    {"copies in X 101", 22, 3903, BytesOf<int16_t>(101), BytesOf<int16_t>(1)},
    {"copies in Y 0", 22, 3905, BytesOf<int16_t>(0), BytesOf<int16_t>(1)},
    {"copies in Y 101", 22, 3905, BytesOf<int16_t>(101), BytesOf<int16_t>(1)},
    {"copy-frame tool -1", 22, 3908, BytesOf<int16_t>(-1), BytesOf<int16_t>(0)},
    {"steps per turn 199", 22, 281, BytesOf<int16_t>(199), BytesOf<int16_t>(6400)},
    {"steps per turn -1", 22, 281, BytesOf<int16_t>(-1), BytesOf<int16_t>(6400)},
    {"length factor infinite", 22, 5, BytesOf(kInf), BytesOf(1.0f)},
    {"Y step negative", 22, 323, BytesOf(-0.01f), BytesOf(0.01f)},
    {"Z step minus zero", 22, 327, BytesOf(-0.0f), BytesOf(0.01f)},
    {"A step -infinite", 22, 331, BytesOf(-kInf), BytesOf(0.01f)},
    {"plotter step 0", 2, 10, BytesOf(0.0f), BytesOf(0.025f)},
    {"last laser set 0", 2, 192, BytesOf<int16_t>(0), BytesOf<int16_t>(1)},
    {"3D view mode 255", 5, 120, {255}, {1}},
    {"3D view kind 0", 5, 125, BytesOf<int16_t>(0), BytesOf<int16_t>(1)},
    {"kinematics 5", 5, 2804, BytesOf<int16_t>(5), BytesOf<int16_t>(1)},
    {"stepover of pass 3 -1", 25, 58 + 5, BytesOf<int16_t>(-1), BytesOf<int16_t>(50)},
    {"level count of pass 1 -7", 25, 9, BytesOf<int16_t>(-7), BytesOf<int16_t>(1)},
    {"scan height 0", 8, 4, BytesOf<int32_t>(0), BytesOf<int32_t>(1)},
    {"scan width negative", 8, 0, BytesOf<int32_t>(-5), BytesOf<int32_t>(1)},
    {"scan resolution 9601", 8, 8, BytesOf<int32_t>(9601), BytesOf<int32_t>(300)},
    {"line width class 5", 8, 12, {5}, {1}},
    {"tracing setting 0", 8, 15, BytesOf<int32_t>(0), BytesOf<int32_t>(100)},
    {"tracing setting 201", 8, 15, BytesOf<int32_t>(201), BytesOf<int32_t>(100)},
    {"first smoothing level 0", 8, 19, BytesOf<int32_t>(0), BytesOf<int32_t>(6)},
    {"second smoothing level 11", 8, 23, BytesOf<int32_t>(11), BytesOf<int32_t>(6)},
    {"raster method 11", 27, 12, BytesOf<int16_t>(11), BytesOf<int16_t>(1)},
    {"simulation mode 3", 27, 294, BytesOf<int16_t>(3), BytesOf<int16_t>(1)},
    {"simulation mode -1", 27, 294, BytesOf<int16_t>(-1), BytesOf<int16_t>(1)},
    {"hatch style -1", 27, 325, BytesOf<int16_t>(-1), BytesOf<int16_t>(0)},
    {"slicing levels 0", 70, 0, BytesOf<int16_t>(0), BytesOf<int16_t>(16)},
    {"hatch directions 7", 70, 16, BytesOf<int16_t>(7), BytesOf<int16_t>(2)},
    {"rhinestone tool -1", 79, 0, BytesOf<int16_t>(-1), BytesOf<int16_t>(0)},
    {"rhinestone layer -1", 79, 4, BytesOf<int16_t>(-1), BytesOf<int16_t>(16)},
    {"rhinestone pattern 0", 79, 21, BytesOf<int16_t>(0), BytesOf<int16_t>(1)},
    {"rhinestone pattern 4", 79, 21, BytesOf<int16_t>(4), BytesOf<int16_t>(1)},
    {"rhinestone spacing 4", 79, 44, BytesOf<int16_t>(4), BytesOf<int16_t>(1)},
    {"rhinestone spacing -1", 79, 44, BytesOf<int16_t>(-1), BytesOf<int16_t>(1)},
    {"rhinestone levels 1", 79, 66, BytesOf<int16_t>(1), BytesOf<int16_t>(6)},
    {"relief save format 255", 58, 5, {255}, {1}},
};

TEST_F(ParamSectionsTest, LayerCountOutsideItsRangeLoadsAsTheFactoryCount) {
    const int32_t at = ParamSectionOffset(kLayerCountSection) + kLayerCountOffset;
    // Both ends, 1 and 51, and the values just outside them, 0 and 52. The byte has no sign, so
    // 200 and 255 stand for large counts, not for negative ones.
    const struct {
        uint8_t stored, loaded;
    } kCases[] = {{0, 32}, {52, 32}, {200, 32}, {255, 32}, {1, 1}, {16, 16}, {51, 51}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.stored));
        LoadFactoryStoreWith({{at, {c.stored}}});
        EXPECT_EQ(ParamStore[at], c.loaded);
        // MaxLayer is the highest layer number, counted from 0: 32 layers give 31. Comparing it
        // shows that the load applied the count after the check had replaced it, not the stored
        // one.
        EXPECT_EQ(MaxLayer, c.loaded - 1);
    }
}

TEST_F(ParamSectionsTest, IndexesCountsAndDivisorsOutsideTheirRangesLoadAsFactoryValues) {
    for (const auto& c : kOutOfRangeValues) {
        SCOPED_TRACE(c.what);
        const int32_t at = ParamSectionOffset(c.section) + c.offset;
        // Each case starts again from a factory file, so a value changed by an earlier case cannot
        // hide or cause a failure.
        LoadFactoryStoreWith({{at, c.stored}});
        // Looks at the bytes of the field alone; that the neighbours stay as they were is shown by
        // the test that compares the whole store.
        EXPECT_EQ(Bytes(ParamStore + at, ParamStore + at + c.loaded.size()), c.loaded);
    }
}

TEST_F(ParamSectionsTest, RangeCheckLeavesAFactoryStoreAsItIs) {
    LoadParamStore();
    ASSERT_NE(ParamStore, nullptr);
    const Bytes before(ParamStore, ParamStore + kParamStoreSize);
    // The return value is the number of values replaced. The block is compared as well, so a write
    // that is not counted fails too.
    EXPECT_EQ(CheckParamSectionRanges(), 0);
    EXPECT_EQ(Bytes(ParamStore, ParamStore + kParamStoreSize), before);
}

TEST_F(ParamSectionsTest, EveryCheckedFieldOutsideItsRangeLoadsAsItsFactoryValueAndNothingElseChanges) {
    // Both tables above: together they name every value that the range checks look at.
    // The whole store is compared, so that a check of the wrong width or place shows as a
    // changed neighbour.
    // A rebuilt store takes the plate in force (a load applies the plate of the store):
    // every rebuild here starts from the same plate.
    const auto load = [this](const std::vector<std::pair<int32_t, Bytes>>& changes) {
        PlateRect.X1 = kPlate.x1;
        PlateRect.Y1 = kPlate.y1;
        PlateRect.X2 = kPlate.x2;
        PlateRect.Y2 = kPlate.y2;
        LoadFactoryStoreWith(changes);
    };
    // Loaded through the same lambda, with no change, so the reference has passed through file,
    // plate and range checks just as the cases will.
    load({});
    const Bytes factory(ParamStore, ParamStore + kParamStoreSize);
    std::vector<StoredValue> cases(std::begin(kOutOfRangeValues), std::end(kOutOfRangeValues));
    cases.insert(cases.end(), std::begin(kMoreOutOfRangeValues), std::end(kMoreOutOfRangeValues));
    for (const StoredValue& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed before the copy below: a longer list of expected bytes would change the
        // expectation for the field behind as well.
        ASSERT_EQ(c.stored.size(), c.loaded.size());
        const int32_t at = ParamSectionOffset(c.section) + c.offset;
        Bytes expected = factory;
        load({{at, c.stored}});
        std::copy(c.loaded.begin(), c.loaded.end(), expected.begin() + at);
        const Bytes loaded(ParamStore, ParamStore + kParamStoreSize);
        // Reduces the comparison to the position of the first difference, instead of printing two
        // blocks of more than sixty thousand bytes. Equal blocks give the end, which is
        // kParamStoreSize; any smaller number can be set against the field's own place.
        const auto first = std::mismatch(loaded.begin(), loaded.end(), expected.begin()).first - loaded.begin();
        EXPECT_EQ(first, kParamStoreSize) << "first changed byte of the store (the field lies at " << at << ")";
    }
}

TEST_F(ParamSectionsTest, RangeCheckCountsEveryValueItReplaces) {
    LoadParamStore();
    ASSERT_NE(ParamStore, nullptr);
    // Writes straight into the loaded block, past the file and the load, so the checks can be
    // called directly and their count read.
    const auto put = [](int16_t section, int offset, const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), ParamStore + ParamSectionOffset(section) + offset);
    };
    put(8, 19, BytesOf<int32_t>(0));  // the three smoothing levels
    put(8, 23, BytesOf<int32_t>(11));
    put(8, 27, BytesOf<int32_t>(-1));
    // The axis letter is the second byte of each 25-byte record, and 0 is below its range in every
    // dialect. All 114 records count, also the last one, whose name is empty.
    for (int i = 0; i < 114; ++i) put(14, 4656 + 25 * i + 1, {0});  // every axis letter
    put(22, 319, BytesOf(std::numeric_limits<float>::quiet_NaN()));
    put(3, 60, {0});
    // Three smoothing levels, 114 axis letters, one X step and one layer count: 119 values, each
    // counted for itself even where one table entry covers several.
    EXPECT_EQ(CheckParamSectionRanges(), 3 + 114 + 1 + 1);
    // A second pass finds nothing, which holds only if every replacement value lies within the
    // range of its own check.
    EXPECT_EQ(CheckParamSectionRanges(), 0);
}

// ---- The tables of the range checks ------------------------------------------------------

TEST_F(ParamSectionsTest, RangeChecksNameValuesOfTheDescribedLayout) {
    // Every value a table checks is a value of the independent description above: it
    // begins where one of the description's values begins and has its width, and a
    // float is a float there. A table that names the wrong offset or type of a record
    // field fails here even where its neighbours happen to be zero.
    const Table table = FactoryTable(kPlate, "X\\");
    // I32 and F32 have the same width, so a mix-up of the two is not seen from the place alone;
    // kindOf below tells them apart.
    const auto width = [](TCheckedType type) {
        return type == TCheckedType::U8 ? 1 : type == TCheckedType::I16 ? 2 : 4;
    };
    const auto kindOf = [](TCheckedType type) {
        switch (type) {
        case TCheckedType::U8: return Kind::U8;
        case TCheckedType::I16: return Kind::I16;
        case TCheckedType::I32: return Kind::I32;
        case TCheckedType::F32: return Kind::F32;
        }
        return Kind::NotSet;
    };
    // Where the description gives single bytes that the program reads as one number.
    const std::set<std::pair<int16_t, int>> kBytesReadAsOne = {
        {14, 1850},  // tool measuring: bytes 1850 and 1851 of the choice bytes 1844..1853
    };
    int values = 0;
    std::set<int16_t> sections;
    for (const TParamSectionCheck& check : ParamSectionChecks()) {
        // Inserted before the layer count section is passed over, so section 3 appears in the set
        // compared at the end while its value is missing from the count.
        sections.insert(check.Section);
        if (check.Section == kLayerCountSection) continue;  // the screen settings are not described here
        // The length handed to the checker has to be the full section. A shorter one would leave
        // fields near the end unchecked, since a field beyond the given bytes is skipped.
        EXPECT_EQ(check.Length, ParamSectionSize[check.Section]) << "section " << check.Section;
        for (const TCheckedField& field : check.Fields) {
            // One entry may stand for several values in a row; each is looked up at its own
            // offset, one width after the other.
            for (int k = 0; k < field.Count; ++k) {
                const int at = static_cast<int>(field.Offset) + k * width(field.Type);
                ++values;
                SCOPED_TRACE("section " + std::to_string(check.Section) + " offset " + std::to_string(at));
                // Passed over only after it has been counted, so the exception still belongs to
                // the total below.
                if (kBytesReadAsOne.count({check.Section, at})) continue;
                const auto described = std::find_if(table.fields.begin(), table.fields.end(), [&](const Field& f) {
                    if (f.section != check.Section || f.kind != kindOf(field.Type)) return false;
                    // Distance of the value from the start of a described run. At 23 of section 8
                    // the run of 32-bit numbers from 15 gives 8, which is inside its 16 bytes and
                    // a multiple of 4; an offset of 25 would give 10 and fail.
                    const int into = at - f.offset;
                    return into >= 0 && into < WidthOf(f) && into % width(field.Type) == 0;
                });
                EXPECT_NE(described, table.fields.end()) << "no described value of this type begins here";
            }
        }
    }
    // Compared as a whole set, so a section dropped from the checks fails here, and so does a new
    // one that has not been entered.
    EXPECT_EQ(sections, (std::set<int16_t>{2, 3, 5, 8, 14, 22, 25, 27, 58, 70, 79}));
    // The sum follows the sections 14, 22, 2, 5, 25, 8, 27, 70, 79 and 58 and comes to 397. A new
    // check changes it and also needs its own case in the tables of stored values.
    EXPECT_EQ(values, (5 + 3 * 114) + 14 + 2 + 5 + 3 * 3 + 9 + 3 + 2 + 5 + 1);  // every section but 3
}

// Its cases that end the program: death-test suites run before every other case of their
// process, so the fork comes from a process no other case has started threads in.
using ParamSectionsDeathTest = ParamSectionsTest;

TEST_F(ParamSectionsDeathTest, RangeCheckWritesNothingIntoAStoreWhoseValuesAreInRange) {
    LoadParamStore();
    ASSERT_NE(ParamStore, nullptr);
    // A copy of its own for the child processes below. What happens in them does not reach the
    // memory of this process, so both start from the same bytes.
    const Bytes block(ParamStore, ParamStore + kParamStoreSize);
    // The statement runs in a child process and reports through its exit code: 0 if nothing was
    // counted, 1 if something was. A write into the block would end the child in another way,
    // which fails the expected exit as well.
    EXPECT_EXIT(
        {
            test::ReadOnlyStore store(block);
            std::exit(CheckParamSectionRanges() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The read-only store does catch a write: one value out of range ends the process.
    EXPECT_EXIT(
        {
            Bytes damaged = block;
            damaged[static_cast<size_t>(ParamSectionOffset(70))] = 0;  // slicing levels 0
            test::ReadOnlyStore store(damaged);
            CheckParamSectionRanges();
            std::exit(0);
        },
        test::EndedAbnormally, "");
}

}  // namespace
}  // namespace zevo
