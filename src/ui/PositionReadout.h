// The position readout: the user clicks near a line and the status line shows the point
// of that line there, "PosE: X=... Y=..." for a line between two op-10 points, otherwise
// "Pos3D: X=... Y=... Z=..." with its height. The data to measure is gathered into the
// scratch file kScratchFile first, every point of it in the view marked with a dot; it
// stays there until the next command uses the scratch file.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

// Source 0: the shown work layers ("WLayer<n>.TMP", n = 0 ... 15, whose shown byte
// 54 + n of parameter-store section 7 is set), always from 0 up; any other source: the
// active objects kActiveObjectsFile when the file exists. Gathers them into a new kScratchFile,
// then ShowPositionReadout on it.
void PositionReadoutCommand(uint8_t source);
// Appends all records of the file to kScratchFile; every op-10, 11 or 12 point inside the
// view window (bounds included) gets a pixel of colour 12 on the screen.
void AddReadoutFile(const std::string& name);
// Nothing for a file without records. Otherwise asks for a point (message 631; after a
// cancelled input the coordinates that came back are read out all the same), finds the
// nearest segment of the file (FindNearestInFile by segment) and, unless it ends at the
// first record, marks its ends (kind 1 in colour 2, kind 4 in colour 13) and the readout
// point (kind 2 in colour 12) and writes the text at cell (1, 2) of the status line, black
// on white; numbers with at most three decimals, trailing zeros dropped.
void ShowPositionReadout(const std::string& name);

// Reads records index - 1 and index of the file; false when not both arrive.
bool ReadSegment(const std::string& name, int32_t index, TVectorRecord (&ends)[2]);

}  // namespace zevo
