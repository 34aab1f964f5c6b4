// The settings form of the automatic correction of contour clearing: the "AKor"
// parameters of section 7 of the parameter store, edited in a form of 14 fields and
// written to the event log as two lines. The multi-pass tool table and the settings menu
// open the form; the layer work files read its layer-10 flag.
#pragma once

#include <cstdint>

#include "core/MachiningSections.h"

namespace zevo {

// The fields of section 7 that the form edits and the log lines carry.
struct TAutoCorrectionView {
    explicit TAutoCorrectionView(TSpecialCuttingParams& p) : s(p) {}
    TSpecialCuttingParams& s;
    float& A2() { return s.Values0[0]; }
    float& A3() { return s.Values0[1]; }
    float& OverlapZ() { return s.Values0[2]; }  // key "\x9AZ"
    float& OverlapO() { return s.Values0[3]; }  // key "\x9AO"
    uint8_t& GL() { return s.Bytes20[0]; }
    uint8_t& PN() { return s.Bytes20[1]; }
    uint8_t& DC() { return s.Bytes20[2]; }
    uint8_t& BL() { return s.Bytes20[3]; }
    uint8_t& SI() { return s.Bytes20[4]; }
    uint8_t& AZ() { return s.Bytes20[5]; }
    uint8_t& AV() { return s.Bytes20[6]; }
    uint8_t& AN() { return s.Bytes20[7]; }
    uint8_t& Byte28() { return s.Bytes20[8]; }
    uint8_t& Byte29() { return s.Bytes20[9]; }
};

// The form over section 7 bytes 0-29 (14 fields; mode's bits are added to the count).
// Asks again when outside tracing and outer contour first are both on; a cancelled form
// stores nothing. Writes the section and the two log lines.
void EditAutoCorrectionParams(uint8_t mode, int16_t formMode);

// Writes the two "AKor" lines (codes 9803 and 9804) to the event log.
void LogAutoCorrectionParams();

}  // namespace zevo
