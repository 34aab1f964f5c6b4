#include "probing/RectangleProbe.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/MainWindow.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/Messages.h"
#include "machine/JogPanel.h"
#include "machine/MachineDispatcher.h"
#include "probing/ProbeMachine.h"
#include "probing/ProbeSettings.h"
#include "relief/ReliefCommands.h"
#include "ui/Markers.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {

TestSeam<void(TChoiceMenu& menu)> ProbeMenuTestSeam{RunChoiceMenu};
TestSeam<void(const TMachineRecord& machine, TVectorRecord& point)> ProbePositionTestSeam{EnterProbePosition};

namespace {

constexpr int kCopyMode = 13;
constexpr uint16_t kFieldColour = 12;
constexpr uint16_t kRangeTextColour = 274;
constexpr uint16_t kRangeTextBackground = 261;
constexpr int16_t kMsgPointsInRectangle = 5243, kMsgDataInput = 5244, kMsgLowerLeft = 5245, kMsgUpperRight = 5246;
constexpr int16_t kMsgMeasuredPoint = 5454, kMsgProbeArea = 5455;
constexpr uint16_t kPointTextColour = 12;
constexpr uint16_t kPointTextBackground = 261;
constexpr uint8_t kReliefChannelMode = 12;
constexpr int32_t kHeaderCells = kReliefHeaderSize / 2;
// The rows of the relief go through ChannelBuffer2, 65,535 cells.
constexpr int32_t kRowBufferCells = 65535;
constexpr int32_t kMaxColumns = kReliefMaxColumns;
constexpr int32_t kMaxRows = 65535;
constexpr int16_t kMenuOffsetY = 32;

static_assert(sizeof(TProbeSettings) == kProbeFileHeadRecords * sizeof(float));

std::string Decimals3(float value) { return FixedPointText(value, 0, 3); }

std::string ProbeFilePath() { return WorkFilePath(kProbeFile); }

// ---- The probing series ----------------------------------------------------------------

// The state of one digitising run between its points.
struct TDigitiseRun {
    const TMachineRecord& Machine;
    TProbeSettings& Settings;
    TFileVar& File;
    float Z0 = 0;  // start height of the first point
    float Zs = 0;  // start height of the next measuring move
    bool Stopped = false;
};

// Probes one point and appends its height to the probe file; Stopped after Escape or a
// machine error.
void ProbeGridPoint(TDigitiseRun& run, float x, float y) {
    const float travel = ProbeZAt(run.Machine, x, y, run.Zs);
    const float height = travel + run.Zs - run.Z0;
    ShowMeasuredPoint(x, y, height);
    run.Zs = NextProbeStartHeight(run.Zs, travel, run.Settings.MinTravel, run.Settings.MaxTravel);
    uint16_t done = 0;
    BlockWriteChecked(run.File, &height, 1, done);
    run.Settings.CornerZLow = std::fmin(run.Settings.CornerZLow, height);
    run.Settings.CornerZHigh = std::fmax(run.Settings.CornerZHigh, height);
}

bool StopSeen() { return EscapePressed() || MachineError != 0; }

void WriteProbeHead(TFileVar& file, const TProbeSettings& settings) {
    uint16_t done = 0;
    BlockWriteChecked(file, &settings, kProbeFileHeadRecords, done);
}

// ---- The probe file's head ---------------------------------------------------------------

// The relief a probe file head describes, when the head is usable.
struct TProbeRelief {
    TProbeSettings Head{};
    int32_t Columns = 0;
    int32_t Rows = 0;
    float ZStep = 0;
    int16_t MaxRaw = 0;
};

bool AllFinite(const TProbeSettings& s) {
    float values[kProbeFileHeadRecords];
    std::memcpy(values, &s, sizeof values);
    return std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
}

// The head checked against itself and against the heights the file holds.
bool TakeProbeHead(const TProbeSettings& head, int64_t heights, TProbeRelief& relief) {
    if (!AllFinite(head)) return false;
    const float columns = std::nearbyint(head.CountX), rows = std::nearbyint(head.CountY);
    if (!(columns >= 1.0f && columns <= static_cast<float>(kMaxColumns))) return false;
    if (!(rows >= 1.0f && rows <= static_cast<float>(kMaxRows))) return false;
    if (!(head.ProbeStepX > 0.0f && head.ProbeStepY > 0.0f)) return false;
    if (head.CornerZHigh < head.CornerZLow || !std::isfinite(head.CornerZHigh - head.CornerZLow)) return false;
    relief.Head = head;
    relief.Columns = static_cast<int32_t>(columns);
    relief.Rows = static_cast<int32_t>(rows);
    if (int64_t{relief.Columns} * relief.Rows > heights) return false;
    TProbeSettings& h = relief.Head;
    // The settings record is packed: its fields are swapped through values.
    const float left = h.FieldLeft, right = h.FieldRight, bottom = h.FieldBottom, top = h.FieldTop;
    h.FieldLeft = std::fmin(left, right);
    h.FieldRight = std::fmax(left, right);
    h.FieldBottom = std::fmin(bottom, top);
    h.FieldTop = std::fmax(bottom, top);
    const float span = h.CornerZHigh - h.CornerZLow;
    relief.ZStep = PickZStep(span);
    const float maxRaw = std::nearbyint(span / relief.ZStep);
    relief.MaxRaw = static_cast<int16_t>(std::clamp(maxRaw, 0.0f, 32767.0f));
    return true;
}

// The raw value of a height: an empty cell for a height that is not a number, else
// (h - low) / ZStep rounded and held to 0 .. MaxRaw.
int16_t RawOfProbeHeight(float h, const TProbeRelief& relief) {
    if (!std::isfinite(h)) return kReliefEmptyCell;
    const float raw = std::nearbyint((h - relief.Head.CornerZLow) / relief.ZStep);
    return static_cast<int16_t>(std::clamp(raw, 0.0f, static_cast<float>(relief.MaxRaw)));
}

// Writes the rows of the probe file into the open relief channel: probed row j (serpentine,
// from the smallest Y) becomes file row Rows - 1 - j, ascending in X. True when every row
// was read and written.
bool ConvertRows(TFileVar& probe, uint8_t channel, const TProbeRelief& relief) {
    std::vector<float> heights(static_cast<size_t>(relief.Columns));
    std::vector<int16_t> row(static_cast<size_t>(kRowBufferCells));
    ChannelBuffer2Hold hold(row.data(), kRowBufferCells);
    const auto columns = static_cast<uint16_t>(relief.Columns);
    for (int32_t j = 0; j < relief.Rows; ++j) {
        uint16_t read = 0;
        BlockReadChecked(probe, heights.data(), columns, read);
        if (read < columns) return false;
        const bool backward = (j & 1) != 0;
        for (int32_t i = 0; i < relief.Columns; ++i)
            row[static_cast<size_t>(i)] =
                RawOfProbeHeight(heights[static_cast<size_t>(backward ? relief.Columns - 1 - i : i)], relief);
        SeekChannel(channel, kHeaderCells + (relief.Rows - 1 - j) * relief.Columns);
        uint16_t written = 0;
        WriteChannel(channel, columns, written);
        if (written < columns) return false;
        if (EscapePressed()) return false;
    }
    return true;
}

// ---- The menu ------------------------------------------------------------------------------

// A corner of the field by the jog panel: the point starts at the given fields (the
// opposite ones for an axis whose letter is lower case) and Z 0; the entered X and Y go
// back into the same fields, the Z into cornerZ. An entry cancelled in the panel (its Esc,
// confirmed) takes nothing: the panel hands back the start point, whose Z of 0 is no height
// of the corner, and the stored corner height stays.
void EnterFieldCorner(const TMachineRecord& machine, TProbeSettings& s, bool lowerLeft) {
    const size_t fieldX = (machine.AxisLetters[0] == 'x') == lowerLeft ? offsetof(TProbeSettings, FieldRight)
                                                                      : offsetof(TProbeSettings, FieldLeft);
    const size_t fieldY = (machine.AxisLetters[1] == 'y') == lowerLeft ? offsetof(TProbeSettings, FieldTop)
                                                                      : offsetof(TProbeSettings, FieldBottom);
    // The settings record is packed: its fields are moved as bytes.
    char* bytes = reinterpret_cast<char*>(&s);
    TVectorRecord point{};
    std::memcpy(&point.X, bytes + fieldX, sizeof(float));
    std::memcpy(&point.Y, bytes + fieldY, sizeof(float));
    point.Z = 0.0f;
    CalcErrorCode = 0;  // a cancel of an earlier entry or form is not this entry's
    ProbePositionTestSeam(machine, point);
    if (CalcErrorCode == kErrCancelled) return;
    std::memcpy(bytes + fieldX, &point.X, sizeof(float));
    std::memcpy(bytes + fieldY, &point.Y, sizeof(float));
    if (lowerLeft) s.CornerZLow = point.Z;
    else s.CornerZHigh = point.Z;
}

}  // namespace

// ---- Grid and drawing ------------------------------------------------------------------------

TGridAxis GridAxisCount(float a, float b, float step) {
    TGridAxis axis;
    axis.Step = step;
    axis.Start = std::min(a, b);
    const float c = std::fabs(b - a) / step;
    if (!(step > 0.0f) || !std::isfinite(c) || c >= 2147483520.0f) return axis;
    const float rounded = std::nearbyint(c);
    axis.Count = static_cast<int32_t>(rounded) + (rounded < c ? 1 : 0);
    return axis;
}

void DrawProbeField(const TProbeSettings& s) {
    // The rectangle record is packed: its corners are set from values, not references.
    const float left = s.FieldLeft, right = s.FieldRight, bottom = s.FieldBottom, top = s.FieldTop;
    TWorldRect rect;
    rect.X1 = std::min(left, right);
    rect.X2 = std::max(left, right);
    rect.Y1 = std::min(bottom, top);
    rect.Y2 = std::max(bottom, top);
    SetDrawMode(kCopyMode, kFieldColour);
    DrawWorldRect(rect);
}

void ShowMeasuredPoint(float x, float y, float height) {
    SetDrawMode(kCopyMode, kFieldColour);
    DrawMarker(kProbeMarker, x, y);
    WriteTextCell(1, 2,
                  GetMessageText(kMsgMeasuredPoint, -39) + " px=" + FixedPointText(x, 8, 3) +
                      "  py=" + FixedPointText(y, 8, 3) + "  pz=" + FixedPointText(height, 8, 3),
                  kPointTextBackground, kPointTextColour);
}

// ---- Digitising ------------------------------------------------------------------------------

bool DigitiseRectangle(const TMachineRecord& machine, TProbeSettings& s) {
    ClearStatusLine();
    WriteStatusLine(0,
                    GetMessageText(kMsgProbeArea, -39) + " x0=" + Decimals3(s.FieldLeft) +
                        "  y0=" + Decimals3(s.FieldBottom) + "  x1=" + Decimals3(s.FieldRight) +
                        "  y1=" + Decimals3(s.FieldTop),
                    kRangeTextBackground, kRangeTextColour);
    const TGridAxis gx = GridAxisCount(s.FieldLeft, s.FieldRight, s.ProbeStepX);
    const TGridAxis gy = GridAxisCount(s.FieldBottom, s.FieldTop, s.ProbeStepY);
    s.CountX = static_cast<float>(gx.Count);
    s.CountY = static_cast<float>(gy.Count);
    if (gx.Count <= 0 || gy.Count <= 0) return false;
    DrawProbeField(s);

    TFileVar file;
    AssignFileChecked(file, ProbeFilePath());
    RewriteFileChecked(file, sizeof(float));
    if (!file.IsOpen()) return false;  // reported by the checked open; nothing is probed
    WriteProbeHead(file, s);
    TDigitiseRun run{machine, s, file};
    run.Z0 = std::fmin(s.CornerZLow, s.CornerZHigh);
    run.Zs = run.Z0;

    RapidMoveMachine(machine, gx.Start, gy.Start, 0.0f);
    float x = gx.Start, y = gy.Start;
    int32_t rowsLeft = gy.Count;
    for (;;) {
        for (int32_t i = 0; i < gx.Count; ++i) {
            ProbeGridPoint(run, x, y);
            x += gx.Step;
            if (StopSeen()) {
                run.Stopped = true;
                break;
            }
        }
        --rowsLeft;
        y += gy.Step;
        if (rowsLeft <= 0 || run.Stopped) break;
        for (int32_t i = 0; i < gx.Count; ++i) {
            x -= gx.Step;
            ProbeGridPoint(run, x, y);
            if (StopSeen()) {
                run.Stopped = true;
                break;
            }
        }
        --rowsLeft;
        y += gy.Step;
        if (rowsLeft <= 0 || run.Stopped) break;
    }

    SeekFile(file, 0);
    WriteProbeHead(file, s);
    CloseFileChecked(file);
    // The lift clears the error so that the machine can move; the error that stopped the
    // run is kept for the report at the close.
    const int16_t error = MachineError;
    LiftAndPark(machine, x, y);
    if (error != 0) MachineError = error;
    return !run.Stopped;
}

// ---- Conversion ------------------------------------------------------------------------------

bool ConvertProbeFileToRelief() {
    TFileVar probe;
    AssignFile(probe, ProbeFilePath());
    ResetFile(probe, sizeof(float));
    if (TakeIOResult() != 0 || !probe.IsOpen()) return false;
    TProbeSettings head{};
    uint32_t done = 0;
    const int64_t records = FileSizeOf(probe);
    if (records >= kProbeFileHeadRecords) BlockRead(probe, &head, kProbeFileHeadRecords, done);
    TProbeRelief relief;
    if (done != kProbeFileHeadRecords || TakeIOResult() != 0 ||
        !TakeProbeHead(head, records - kProbeFileHeadRecords, relief)) {
        CloseFile(probe);
        TakeIOResult();
        return false;
    }

    const std::string temporary = SaveTemporaryName(ReliefFileName);
    RemoveStaleSaveTemporary(ReliefFileName);
    TReliefHeader header{};
    const TProbeSettings& h = relief.Head;
    BuildReliefHeader(header, relief.Rows, relief.Columns, 0, relief.MaxRaw, h.ProbeStepX, h.ProbeStepY, relief.ZStep,
                      h.FieldLeft, h.FieldBottom, h.CornerZLow, kProbeReliefTitle);
    bool complete = false;
    {
        std::vector<int16_t> buffer(static_cast<size_t>(kRowBufferCells));
        ChannelBuffer2Hold hold(buffer.data(), kRowBufferCells);
        uint8_t channel = 0;
        OpenChannel(temporary, kReliefChannelMode, channel, 2);
        if (channel != 0) {
            std::memcpy(buffer.data(), &header, sizeof header);
            uint16_t written = 0;
            WriteChannel(channel, kHeaderCells, written);
            if (written == kHeaderCells) {
                FillReliefFileRows(header, channel, 0);
                complete = ConvertRows(probe, channel, relief);
            }
            CloseChannel(channel);
        }
    }
    CloseFile(probe);
    TakeIOResult();
    const int64_t size = kReliefHeaderSize + int64_t{relief.Rows} * relief.Columns * int64_t{sizeof(int16_t)};
    complete = complete && GetFileSizeBytes(temporary) == size;
    if (!complete || !ReplaceUserFileWith(temporary, ReliefFileName)) {
        RemoveStaleSaveTemporary(ReliefFileName);
        return false;
    }
    return true;
}

// ---- The menu and the command ------------------------------------------------------------------

void RunReliefDigitizingMenu(TMachineRecord& machine) {
    TProbeSettings s{};
    ReadParamSection(kProbeSettingsSection, &s, sizeof s);
    MachineError = 0;
    OpenProbeMachine(machine);
    if (MachineError != 0) return;
    for (;;) {
        ReadMouse(CursorX, CursorY);
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = CursorX;
        menu.Y = static_cast<int16_t>(CursorY - kMenuOffsetY);
        menu.Title = GetMessageText(kMsgPointsInRectangle, -39);
        menu.Items[0] = GetMessageText(kMsgDataInput, -39);
        menu.Items[1] = GetMessageText(kMsgLowerLeft, -39);
        menu.Items[2] = GetMessageText(kMsgUpperRight, -39);
        menu.Items[3] = "Start";
        menu.Choice = kProbeMenuData;
        ProbeMenuTestSeam(menu);
        const int16_t choice = menu.Choice;
        if (choice < kProbeMenuData || choice > kProbeMenuStart) break;
        if (choice == kProbeMenuData) {
            EditProbeField(s);
            continue;
        }
        // The machine entries drive the LANG MCG only.
        if (!IsMcgMachine(machine)) return;
        if (choice == kProbeMenuLowerLeft || choice == kProbeMenuUpperRight) {
            EnterFieldCorner(machine, s, choice == kProbeMenuLowerLeft);
            continue;
        }
        if (DigitiseRectangle(machine, s)) {
            ConvertProbeFileToRelief();
            RedrawInRect("", PlateRect, kReliefRedrawMode);
        }
        break;
    }
    CloseProbeMachine(machine);
    WriteParamSection(kProbeSettingsSection, &s, sizeof s);
}

void RunMcgRectangleProbe() {
    auto machine = std::make_unique<TMachineRecord>();
    ReadParamSection(kMachineSection, machine.get(), sizeof *machine);
    machine->MachineType = kMachineLangMcg;
    RunReliefDigitizingMenu(*machine);
}

}  // namespace zevo
