// Layer statistics and the layer report, both written to "LAYERINH.TXT" and shown in the
// text viewer.
//
// ShowLayerStatistics (command 8917) reports per layer (or for the active objects) the kind
// of content, extents, counts of paths, records, text lines and characters, the depth, the
// tool with its cutting data and the cutting and rapid lengths with estimated times, and a
// grand total. The options are parameter-store section 47 (11 yes/no bytes).
//
// WriteLayerReport writes the project data and the tool headers of one vector file.
//
// Times: feed lengths run at VXY, plunges of FEt at EVZ (both m/min, taken as 0.1 to 10000
// mm/s), rapid moves at 100 mm/s.
#pragma once

#include <cstdint>
#include <string>

#include "core/WorkFiles.h"

namespace zevo {


// Lengths (mm) and times (s) of one stretch of a path file.
struct TPathLengths {
    double FeedLength = 0, RapidLength = 0, FeedTime = 0, RapidTime = 0;
};

// The estimate over the records first .. end - 1 of the file (read in blocks of 5000):
// ops 10 (2D) and 12 (3D) add to the feed length, ops 11 and 27 add the 2D distance from
// the last point to the rapid length; an op 10 right after an op 11 adds a plunge of FEt.
// A missing file gives zeros.
TPathLengths ComputePathLengths(const std::string& file, int32_t first, int32_t end, float evz, float vxy,
                                float fet);

// "hh:mm:ss" of a time in seconds, each part truncated; hours above 99 take more digits.
std::string FormatReportTime(double seconds);

// Command 8917 passes mode 1. Mode bits 0xC0: 0 the fixed option set, 0xC0 the option form
// first. Bits 0..1: 0 the active objects as the current layer, 1 the current layer,
// 3 every layer 0 .. MaxLayer, 2 none.
void ShowLayerStatistics(uint8_t mode);

// The project data and the tool headers of the file.
void WriteLayerReport(const std::string& fileName);

}  // namespace zevo
