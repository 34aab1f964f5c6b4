// The machine settings the path run tests share: rapid 3 and maximum feed 6, 1000 x 1000
// x 100 mm of travel without limit checks, axes X Y Z A, zero point 1 at (100, 50, 5),
// tool 1 in the spindle with the stored length 2 of station 1 (length mode 3), no tool
// changer, back to the end position after the run, no copy grid, no preview and no
// surface zero.
#pragma once

#include "core/MachineSections.h"

namespace zevo::test {

inline void SetRunMachine(TMachineRecord& m) {
    m.RapidFeed = 3;
    m.MaxFeed = 6;
    m.TravelX = m.TravelY = 1000;
    m.TravelZ = 100;
    m.CheckTravelLimits = 'N';
    m.AxisLetters[0] = 'X';
    m.AxisLetters[1] = 'Y';
    m.AxisLetters[2] = 'Z';
    m.AxisLetters[3] = 'A';
    m.CurrentZeroPoint = 1;
    m.ZeroPoints[0].X = 100;
    m.ZeroPoints[0].Y = 50;
    m.ZeroPoints[0].Z = 5;
    m.ZeroPoints[0].CentreX = m.ZeroPoints[0].CentreY = 'N';
    m.SpindleTool = 1;
    m.ToolStations[0].Length = 2;
    m.ToolLengthMode = 3;
    m.ToolChanger = 'N';
    m.ReturnToEndPosition = 'J';
    m.CopyGrid = 'N';
    m.RunPreview = 'N';
    m.PreviewInMachineCoordinates = 'N';
    m.SurfaceZeroMode = 'N';
}

}  // namespace zevo::test
