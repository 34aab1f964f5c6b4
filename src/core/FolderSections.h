// The folder, list and reserved sections of the parameter store: the folders and
// program paths that dialogs propose (9 to 13, 20, 26, 34, 39, 49 to 51, 61, 67), the
// layers chosen for output (19), export programs and options (21), the recent projects
// (64) and the reserved sections that only the factory defaults write (30, 40, 41, 65,
// 76, 77; 46 is carried unchanged), with their factory defaults. Folders of the program
// lie in WorkFolder, the data folder that the program starts in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ShortString.h"

namespace zevo {

constexpr int16_t kDrawingImportFolderSection = 9;
constexpr int16_t kReliefFolderSection = 10;
constexpr int16_t kExportFolderSection = 11;
constexpr int16_t kProfileFolderSection = 12;
constexpr int16_t kReliefCopyFolderSection = 13;
constexpr int16_t kOutputLayerSection = 19;
constexpr int16_t kProjectFolderSection = 20;
constexpr int16_t kExportProgramSection = 21;
constexpr int16_t kProjectNameSection = 26;
constexpr int16_t kTextEditorPathSection = 34;
constexpr int16_t kScannerProgramSection = 39;
constexpr int16_t kConverterProgramSection = 49;
constexpr int16_t kImportExportFolderSection = 50;
constexpr int16_t kFurtherExportFolderSection = 51;
constexpr int16_t kToolLibraryFolderSection = 61;
constexpr int16_t kRecentProjectSection = 64;
constexpr int16_t kReservedFolderSection = 67;

constexpr int kRecentProjectCount = 10;

#pragma pack(push, 1)

// Section 19, one byte per layer 0..50: 1 = the layer is output (51 bytes).
struct TOutputLayers {
    uint8_t Output[51];
};

// Section 21, export programs and options (560 bytes).
struct TExportSettings {
    ShortString<3> Extension;
    int16_t Value4;
    uint8_t Chars6[2];
    // The tiles of the export in field tiles: width and height, overlap in X and in Y (mm),
    // and the start corner 1 ... 4.
    float TileWidth, TileHeight, TileOverlapX, TileOverlapY;
    uint8_t TileStartCorner;
    // The typed layer list of the output layer choice ("1,3-5"); empty by default, since
    // any text here is parsed as layer numbers.
    ShortString<255> TypedLayerList;
    uint8_t Bytes281[4];
    // 285: the three import codes used last, 291: the three export codes used last (most
    // recent first, 0 none); 297 spare.
    int16_t CommandCodes[7];
    uint8_t Reserved299[256];
    uint8_t Bytes555[5];
};

// Section 64, recent projects (2560 bytes).
struct TRecentProjects {
    ShortString<255> Names[kRecentProjectCount];
};

// Section 30, reserved (22 bytes).
struct TReservedSection30 {
    int16_t Values0[3];
    float Values6[4];
};

// A record of reserved section 65 (47 bytes).
struct TReservedRecord65 {
    int16_t Values[3];
    ShortString<40> Text;
};

// Section 65, reserved (470 bytes).
struct TReservedSection65 {
    TReservedRecord65 Records[10];
};

// Section 76, reserved (18 bytes).
struct TReservedSection76 {
    int32_t Value0;
    int16_t Values4[3];
    int32_t Value10;
    float Value14;
};

// Section 77, reserved (344 bytes).
struct TReservedSection77 {
    ShortString<255> Folder;
    uint8_t Byte256;
    uint8_t Reserved257[64];
    uint8_t Byte321;
    int32_t Values322[4];
    ShortString<3> Extension;
    int16_t Value342;
};

#pragma pack(pop)

static_assert(sizeof(TOutputLayers) == 51);

static_assert(sizeof(TExportSettings) == 560);
static_assert(offsetof(TExportSettings, Value4) == 4);
static_assert(offsetof(TExportSettings, Chars6) == 6);
static_assert(offsetof(TExportSettings, TileWidth) == 8 && offsetof(TExportSettings, TileOverlapY) == 20);
static_assert(offsetof(TExportSettings, TileStartCorner) == 24);
static_assert(offsetof(TExportSettings, TypedLayerList) == 25);
static_assert(offsetof(TExportSettings, Bytes281) == 281);
static_assert(offsetof(TExportSettings, CommandCodes) == 285);
static_assert(offsetof(TExportSettings, Reserved299) == 299);
static_assert(offsetof(TExportSettings, Bytes555) == 555);

static_assert(sizeof(TRecentProjects) == 2560);

static_assert(sizeof(TReservedSection30) == 22);
static_assert(offsetof(TReservedSection30, Values6) == 6);

static_assert(sizeof(TReservedRecord65) == 47);
static_assert(offsetof(TReservedRecord65, Text) == 6);
static_assert(sizeof(TReservedSection65) == 470);

static_assert(sizeof(TReservedSection76) == 18);
static_assert(offsetof(TReservedSection76, Values4) == 4);
static_assert(offsetof(TReservedSection76, Value10) == 10);
static_assert(offsetof(TReservedSection76, Value14) == 14);

static_assert(sizeof(TReservedSection77) == 344);
static_assert(offsetof(TReservedSection77, Byte256) == 256);
static_assert(offsetof(TReservedSection77, Reserved257) == 257);
static_assert(offsetof(TReservedSection77, Byte321) == 321);
static_assert(offsetof(TReservedSection77, Values322) == 322);
static_assert(offsetof(TReservedSection77, Extension) == 338);
static_assert(offsetof(TReservedSection77, Value342) == 342);

// A folder section (a counted string of 255) set to WorkFolder, or emptied.
void WriteWorkFolderSection(int16_t section);
void WriteEmptyFolderSection(int16_t section);
template <int16_t N>
void DefaultWorkFolderSection() {
    WriteWorkFolderSection(N);
}
template <int16_t N>
void DefaultEmptyFolderSection() {
    WriteEmptyFolderSection(N);
}

// A reserved section of zero bytes.
void WriteZeroSection(int16_t section);
template <int16_t N>
void DefaultZeroSection() {
    WriteZeroSection(N);
}

// Sections 9 to 13, 26 and 20 := WorkFolder; 39, 49, 50, 51, 61 and 67 := empty.
void DefaultFolderSections();

// Write the other factory defaults. DefaultSections40And41 writes both reserved
// sections (zero bytes).
void DefaultSection19();
void DefaultSection21();
void DefaultSection30();
void DefaultSection34();
void DefaultSections40And41();
void DefaultSection64();
void DefaultSection65();
void DefaultSection76();
void DefaultSection77();

}  // namespace zevo
