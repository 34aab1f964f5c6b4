/*
 * Writes factory defaults into four sections of the parameter store and supplies the tables that
 * check loaded values. The default routines for sections 22, 2 and 75 read the stored record,
 * overwrite the fields that have a factory value and write the whole record back, while section 16
 * is built from constants alone. ReadOutputSettings and WriteOutputSettings move section 2 as one
 * block for other code. The fallback values in the check tables repeat the defaults set here, so a
 * changed default has to be changed in both places.
 */
#include "core/MachineSections.h"

#include <cstddef>
#include <memory>

#include "core/ParamStore.h"
#include "core/WorkFiles.h"

namespace zevo {

// Each default routine reads its section first and sets every field that has a factory
// value; bytes without one keep what the store holds.

void DefaultSection22() {
    // make_unique zeroes the record first, so a byte the read does not fill is 0 and not random.
    // The record of about 4 KB stays off the stack.
    auto record = std::make_unique<TMachineRecord>();
    TMachineRecord& m = *record;
    ReadParamSection(kMachineSection, &m, sizeof m);
    // The same number is the fallback for MachineType in kMachineChecks.
    m.MachineType = 2;
    // Switches are stored as the letters 'J' and 'N'. Both are nonzero, so they have to be
    // compared with a letter and not tested as a bool.
    m.StopAtClose = 'J';
    m.MachineSetupDone = 0;
    m.JogRefreshInterval = 500;
    m.LengthUnitFactor = 1.0f;
    m.IsoDialect = 0;
    m.OutputFileName = kMachineOutputFile;
    m.Value267 = 1;
    m.SpindleSpeedCommands = 0;
    m.RapidFeed = 10.0f;
    m.MaxFeed = 6.0f;
    m.McgParameterB = 6;
    m.StepsPerTurn = 6400;
    m.MaxSpindleSpeed = 60000.0f;
    m.MinSpindleSpeed = 5000.0f;
    m.SendControllerInit = 'N';
    m.TeachInOption = 'N';
    m.SurfaceZeroMode = 'J';
    m.SurfaceClearance = 1.0f;
    m.SendWaitCommands = 'N';
    m.MinimumMove = 0.005f;
    m.TravelX = 480.0f;
    m.TravelY = 300.0f;
    m.TravelZ = 60.0f;
    m.TravelA = 360.0f;
    // All four steps have to stay above 0; kMachineChecks lists each with this same 0.01 as its
    // fallback.
    m.StepX = m.StepY = m.StepZ = m.StepA = 0.01f;
    m.CheckTravelLimits = 'J';
    m.LastX = m.LastY = 0.0f;
    m.ReturnToEndPosition = 'J';
    m.EndX = m.EndY = m.EndZ = m.EndA = 0.0f;
    m.Value361 = 1.0f;
    m.AxisLetters[0] = 'X';
    m.AxisLetters[1] = 'Y';
    m.AxisLetters[2] = 'Z';
    m.AxisLetters[3] = 'A';
    m.PortNumber = 1;
    m.MachineBaud = 9600;
    m.MachineParity = 'E';
    // Together with the lines around it this gives 9600 baud, even parity, 7 data bits and 1 stop
    // bit; the output port in DefaultSection2 gets 8 data bits, no parity and 2 stop bits.
    m.MachineStopBits = 1;
    m.MachineByteSize = 7;
    m.MachineHandshake = 1;
    m.MachineCharDelay = 0;
    m.Text379 = "111111111111111";
    m.ToolLengthMode = 3;
    m.ToolChangeFlap = 'J';
    m.MeasureTravel = 50.0f;
    m.Value401 = 0.1f;
    m.MeasureFeed = 1.0f;
    m.Flag409 = 'N';
    m.MeasureX = m.MeasureY = m.MeasureZ = 0.0f;
    m.MeasureReferenceZ = 2.0f;
    m.ToolChanger = 'N';
    m.Value427 = 1;
    m.ReferenceTool = 1;
    m.ReplacementToolOffset = 1;
    m.SpindleTool = 1;
    m.StationSafeZ = 0.0f;
    // The values follow the member order X, Y, Z, ApproachX, ApproachY, Length, so the 1.0 is the
    // tool length.
    for (TToolStation& s : m.ToolStations) s = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    m.Chars2815[0] = 'K';
    m.Chars2815[1] = 'R';
    for (int i = 0; i < 4; ++i) m.Values2817[i] = 0.0f;
    m.Value2833 = 1.0f;
    m.RotaryRadius = 0.0f;
    m.Values2841[0] = m.Values2841[1] = 0.0f;
    m.Value2849 = 90.0f;
    m.CurrentZeroPoint = 1;
    for (TZeroPoint& z : m.ZeroPoints) {
        // The name's characters are not set.
        z.X = 0.0f;
        z.Y = 0.0f;
        z.Z = 1.5f;
        z.CentreX = 'N';
        z.CentreY = 'N';
        z.Name.len = 0;
    }
    m.CopyGrid = 'N';
    m.CopyPitchX = m.CopyPitchY = 0.0f;
    // 1 means a single copy in each direction and is the lowest count kMachineChecks accepts; 0
    // would be out of range.
    m.CopiesX = m.CopiesY = 1;
    m.CopyFrameMode = 0;
    m.CopyFrameTool = 0;
    m.Flag3910 = 'N';
    m.RepeatCount = 0;
    m.RunPreview = 'J';
    m.PreviewInMachineCoordinates = 'N';
    m.Flag3915 = 'J';
    m.PreviewRotation = 20.0f;
    m.PreviewTilt = 40.0f;
    m.PreviewColourMode = 1;
    m.AuxiliaryOutput2 = 'N';
    m.AuxiliaryOutput1 = 'N';
    m.SpindleControl = 'J';
    m.SpindleDwell = 1.0f;
    m.StopBetweenRepeats = 'N';
    m.ToolChangeCommand = 'J';
    m.Flags3934[0] = m.Flags3934[1] = 'N';
    m.Value3936 = 0.5f;
    m.KeepPortOpen = 'N';
    m.Flag3941 = 'N';
    m.ClampDwell = 1000.0f;
    m.SecondSpindleOffsetX = 0.0f;
    for (TProbePoint& p : m.RectProbeStarts) p = {0.0f, 0.0f, 0.0f};
    static constexpr float kCircleAngles[3] = {30.0f, 150.0f, -90.0f};
    // Position 0 with angles 30, 150 and -90 degrees, which lie 120 degrees apart round the circle
    // (-90 is the same direction as 270).
    for (int i = 0; i < 3; ++i) m.CircleProbePoints[i] = {0.0f, 0.0f, 0.0f, kCircleAngles[i]};
    m.InnerCircleStart = {0.0f, 0.0f, 0.0f};
    m.ProbeMaxTravel = 100.0f;
    m.ProbeTipDiameter = 0.0f;
    m.EdgeOffsetY = 0.0f;
    m.ZLevelProbeLength = 0.0f;
    m.ProbeAutomatic = 'J';
    // The whole record goes back, including the name characters that were read and left alone.
    WriteParamSection(kMachineSection, &m, sizeof m);
}

TOutputSettings ReadOutputSettings() {
    // Zeroed first, so the returned copy has no undefined bytes even where the read fills nothing.
    TOutputSettings o{};
    ReadParamSection(kOutputSettingsSection, &o, sizeof o);
    return o;
}

void WriteOutputSettings(const TOutputSettings& settings) {
    // Replaces all 818 bytes. To change one setting, start from ReadOutputSettings, or the other
    // settings are overwritten as well.
    WriteParamSection(kOutputSettingsSection, &settings, sizeof settings);
}

void DefaultSection2() {
    TOutputSettings o{};
    ReadParamSection(kOutputSettingsSection, &o, sizeof o);
    o.OutputPort = 2;
    o.OutputBaud = 9600;
    o.OutputParity = 'N';
    o.OutputStopBits = 2;
    o.OutputByteSize = 8;
    o.OutputHandshake = 2;
    o.OutputCharDelay = 0;
    o.PlotterStep = 0.025f;
    o.Value14 = 38.1f;
    o.Values18[0] = o.Values18[1] = 0;
    o.CoordinateSeparator = ' ';
    o.OutputFileExtension = "PLT";
    o.ParkX = o.ParkY = 0.0f;
    o.SafetyHeight = 0.0f;
    o.OutputDestination = 'J';
    o.OutputFlagA = 'J';
    o.OutputFlagB = 'J';
    o.OutputFlagC = 'N';
    o.Dialect15Values[0] = 0;
    o.Dialect15Values[1] = 11;
    o.Dialect4Choice = 11;
    o.Dialect4Choice2 = 1;
    o.Dialect9Switch = 'J';
    o.Dialect6Switch = 'N';
    o.LastHpglDialect = -999;
    o.PrinterName = "Roland EGX-350";
    o.LaserType = 1;
    o.LaserClampOffsetX = o.LaserClampOffsetY = 0.0f;
    o.LastLaserSet = 1;
    // One set is filled in completely and then copied over all 16 entries, so the sets start out
    // identical and nothing stored in them survives.
    TLaserParameterSet set{};
    set.VL = 1.0f;
    set.VS = 1.0f;
    set.AV = 1;
    set.AC = 1;
    set.CA = 15.0f;
    set.CM = 1;
    set.LC = 0.0f;
    set.LF = 3000;
    set.LP = 50.0f;
    set.TA = 100;
    set.TB = 5000;
    set.TC = 0.5f;
    set.ED3 = 1;
    set.ED4 = 1;
    set.ED13 = 0;
    set.ED14 = 0;
    for (TLaserParameterSet& s : o.LaserSets) s = set;
    WriteParamSection(kOutputSettingsSection, &o, sizeof o);
}

void DefaultSection16() {
    // No read is needed here: the 15 values cover all 15 floats of the 60-byte record. They are
    // matched by position, so a member added or moved in TProbeSettings needs the same change in
    // this list.
    const TProbeSettings p = {0.0f, 0.0f, 0.0f, 10.0f, 10.0f, 0.0f, 1.0f, 1.0f,
                              3.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    WriteParamSection(kProbeSettingsSection, &p, sizeof p);
}

void DefaultSection75() {
    auto record = std::make_unique<THpglOutputSettings>();
    THpglOutputSettings& h = *record;
    ReadParamSection(kHpglOutputSection, &h, sizeof h);
    // Setting the length to 0 empties a text, but its old characters stay in the record and are
    // written back. The same goes for the other texts here, LongText included.
    h.Text0.len = 0;
    h.LongTextLength = 0;
    h.Text768.len = 0;
    h.BlankFileName.len = 0;
    static constexpr float k1280[4] = {90.4f, 72.4f, 20.0f, 0.8f};
    for (int i = 0; i < 4; ++i) h.Values1280[i] = k1280[i];
    h.Value1296 = 2;
    for (int i = 0; i < 3; ++i) h.Values1298[i] = 1.25f;
    h.BlankNumber = -1;
    static constexpr float k1312[4] = {16.0f, 20.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) h.Values1312[i] = k1312[i];
    // Two rows of six values, both starting at 22.6 and rising. They end in 90.4 and 72.4, the
    // first two values of k1280, but no code here links the two tables.
    static constexpr float k1328[12] = {22.6f, 39.0f, 53.5f, 72.5f, 83.0f, 90.4f,
                                        22.6f, 25.0f, 28.5f, 38.5f, 54.0f, 72.4f};
    for (int i = 0; i < 12; ++i) h.Values1328[i] = k1328[i];
    for (int i = 0; i < 6; ++i) h.Values1376[i] = 1;
    h.Value1388 = 0.05f;
    h.Value1392 = 0.015f;
    for (TBlankValueGroup& g : h.Groups1396)  // the group's flag byte is not set
        g.Values[0] = g.Values[1] = g.Values[2] = 0.0f;
    h.Byte1448 = 0;
    h.Byte1474 = 0;
    for (int i = 0; i < 4; ++i) h.Values1475[i] = 0.0f;
    h.Value1491 = 0.5f;
    h.Value1495 = 2.0f;
    h.Byte1499 = 0;
    h.Value1500 = 2;
    h.Bytes1502[0] = h.Bytes1502[1] = 0;
    static constexpr float k1504[4] = {0.1f, 0.2f, 0.15f, 140.0f};
    for (int i = 0; i < 4; ++i) h.Values1504[i] = k1504[i];
    h.Values1520[0] = 2;
    h.Values1520[1] = 0;
    static constexpr float k1524[4] = {20.0f, 0.5f, 45.0f, 0.0f};
    for (int i = 0; i < 4; ++i) h.Values1524[i] = k1524[i];
    h.Values1540[0] = 3;
    h.Values1540[1] = 60;
    h.Values1540[2] = 1;
    h.Values1546[0] = 30.0f;
    h.Values1546[1] = 99.0f;
    h.Value1554 = 0;
    h.Values1556[0] = 15.0f;
    h.Values1556[1] = 40.0f;
    h.Value1564 = 2;
    h.Value1566 = 0.0f;
    h.Values1570[0] = 1;
    h.Values1570[1] = 2;
    static constexpr float k1574[4] = {18.0f, 0.0f, 0.0f, 20.0f};
    for (int i = 0; i < 4; ++i) h.Values1574[i] = k1574[i];
    h.Values1590[0] = 6;
    h.Values1590[1] = 2;
    h.Values1590[2] = 2;
    static constexpr float k1596[6] = {18.0f, 0.0f, 15.0f, 15.0f, 0.1f, 0.0f};
    for (int i = 0; i < 6; ++i) h.Values1596[i] = k1596[i];
    h.Value1620 = 8;
    h.Values1624[0] = 3.0f;
    h.Values1624[1] = 0.0f;
    h.Values1624[2] = 0.2f;
    h.Value1636 = 1;
    h.Byte1638 = 0;
    // The reserved bytes, the group flags and the characters of the texts go back as they were
    // read.
    WriteParamSection(kHpglOutputSection, &h, sizeof h);
}

// ---- Range checks of a loaded store -------------------------------------------------

namespace {

// Each entry names a field by its offset, its lowest and highest value, and a fallback. offsetof
// carries no type, so the fallback is written in the field's own type (uint8_t{2}, int16_t{0}); if
// a field changes its width, its entry has to change with it.
const TCheckedField kMachineChecks[] = {
    InRange(offsetof(TMachineRecord, MachineType), 0, 10, uint8_t{2}),
    InRange(offsetof(TMachineRecord, IsoDialect), 0, 14, int16_t{0}),
    InRange(offsetof(TMachineRecord, CurrentZeroPoint), 1, kZeroPointCount, uint8_t{1}),
    InRange(offsetof(TMachineRecord, ToolLengthMode), 1, 3, uint8_t{3}),
    InRange(offsetof(TMachineRecord, ReferenceTool), 1, kToolStationCount, int16_t{1}),
    InRange(offsetof(TMachineRecord, CopiesX), 1, 100, int16_t{1}),
    InRange(offsetof(TMachineRecord, CopiesY), 1, 100, int16_t{1}),
    InRange(offsetof(TMachineRecord, CopyFrameTool), 0, 199, int16_t{0}),
    InRange(offsetof(TMachineRecord, StepsPerTurn), 200, 32767, int16_t{6400}),
    Positive(offsetof(TMachineRecord, LengthUnitFactor), 1.0f),
    Positive(offsetof(TMachineRecord, StepX), 0.01f),
    Positive(offsetof(TMachineRecord, StepY), 0.01f),
    Positive(offsetof(TMachineRecord, StepZ), 0.01f),
    Positive(offsetof(TMachineRecord, StepA), 0.01f),
};

// LastLaserSet counts from 1, so 0 is out of range here, and the upper limit follows
// kLaserSetCount.
const TCheckedField kOutputSettingsChecks[] = {
    Positive(offsetof(TOutputSettings, PlotterStep), 0.025f),
    InRange(offsetof(TOutputSettings, LastLaserSet), 1, kLaserSetCount, int16_t{1}),
};

}  // namespace

// The span points at a static table, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const TCheckedField> MachineChecks() { return kMachineChecks; }
std::span<const TCheckedField> OutputSettingsChecks() { return kOutputSettingsChecks; }

}  // namespace zevo
