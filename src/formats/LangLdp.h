// LANG driver projects (".LDP"): a binary file of the driver program, little-endian.
//
//   header (40 bytes): counted "LDRIVER-Projekt-Datei", zeros, u16 1, u16 1, u16 tools, u16 tools
//   file name (14 bytes): counted name and extension of the file itself, blanks after it
//   u32 n, then n path records (the 13-byte records of ops 10, 11, 12 of the source)
//   a 32-byte block: zero, three f32 0, counted "ZEVO", zeros
//   one 128-byte tool entry per path (TLdpToolEntry), then u16 0, 1, ... up to the paths
//
// Parameter-store section 51 keeps the path of the driver program's project file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ShortString.h"

namespace zevo {

inline constexpr int kLdpMaxPaths = 100;
inline constexpr uint32_t kLdpDefaultRgb = 8388608;  // blue 128: the pen of an entry no path fills

#pragma pack(push, 1)
// One path's tool, filled from its header records (ops 150 to 157).
struct TLdpToolEntry {
    float SnR;
    float FrS;
    float FrK;
    float VXY;
    float FEt;
    float Off;
    float CutWidth;  // the tool's cutting width at its depth
    float Spd;
    float StZ;
    float Zero36;
    int16_t FlankAngle;  // whole degrees
    int16_t ToolNumber;
    int16_t Zero44[2];
    uint32_t FirstRecord;  // index of the path's first record among the path records
    uint32_t RecordCount;
    float Plate[4];             // minimum x, minimum y, maximum x, maximum y
    ShortString<21> Name;       // blanks after the text
    float PathLength;           // x-y length of the path's lines
    uint32_t PenRgb;
    uint8_t Zero102[5];
    float PlateAgain[4];
    uint8_t Zero123;
    int16_t PlungeFeed;  // times 1000, rounded
    uint8_t Zero126[2];
};
#pragma pack(pop)
static_assert(sizeof(TLdpToolEntry) == 128);
static_assert(offsetof(TLdpToolEntry, FlankAngle) == 40 && offsetof(TLdpToolEntry, FirstRecord) == 48);
static_assert(offsetof(TLdpToolEntry, Plate) == 56 && offsetof(TLdpToolEntry, Name) == 72);
static_assert(offsetof(TLdpToolEntry, PathLength) == 94 && offsetof(TLdpToolEntry, PenRgb) == 98);
static_assert(offsetof(TLdpToolEntry, PlateAgain) == 107 && offsetof(TLdpToolEntry, PlungeFeed) == 124);

// 3130: the menu of the LDP export: write to a file chosen now, write to the stored
// project path of section 51 (asking before an existing file is replaced), or choose that
// path. Cancel ends the export.
void ExportLangLdp(const std::string& source);

// Writes one LDP file from the prepared path file (its units converted and its extents
// patched first). Nothing for an empty source or target name; more than kLdpMaxPaths
// paths (op-150 records) show message 1290 and write nothing. A path that ends beyond the
// counted headers leaves the tool entries alone. The file is written into its save
// temporary, which replaces the target when whole; a short write shows message 8. True
// when the target was replaced; otherwise it is as it was. File errors are reported by the
// checked file routines (CalcErrorCode and the event log).
bool WriteLdpFile(const std::string& source, const std::string& target);

}  // namespace zevo
