// The run engine: a surveyed path file (PathRunContext.h) driven record by record
// through the machine driver dispatcher, or, with the machine switched off, drawn as a
// projected preview only.
//
// Two coordinate systems meet here. Path coordinates are those of the records (mm; Z
// is the depth, positive downwards, 0 at the material surface). Machine coordinates are
// what the drivers receive (mm; Z positive downwards from the machine's Z zero).
// MovePathPoint converts: copy shift or centring, axis letters (a lower-case letter
// negates), the zero point, the tool length (not for the types that measure from the
// tool tip: 1, 3, 6, 7 and above 10).
//
// One run (RunPathOnMachine): survey status check; the run state set up; the driver
// opened; then one pass of the record loop (RunPathRecords) for a single run, for each
// repetition (RepeatCount + 1 runs) or for each copy of a copy grid; the driver closed
// and the outcome reported once (ShowMachineError).
//
// Record loop, one copy: travel check, centring, the file opened at RecordIndex, the
// first tool started (StartToolPath: tool values, feeds, the tool change of
// PathRunToolChange.cpp, the first depth pass), then per record the op's moves (the
// table in PathRun.cpp), the tool-life step, and at the end of each tool (op 157 of the
// next header, or the end of the file) NextDepthPass, which rewinds to the tool's first
// record for its next pass level. Records are read 5000 at a time into one buffer that
// lives as long as the run: nothing is allocated per record.
//
// Errors: MachineError (MachineDispatcher.h) is the only channel. Set here: 1 a record
// not readable, 2 the survey found no usable data, 0x104 ... 0x604 travel limit (kind 4,
// detail 1-3 a minimum below 0 in X, Y, Z, 4-6 a maximum beyond the travel), 5
// cancelled, 10 a machine Z below 0 about to be sent, 20 an invalid copy-frame mode or
// tool-length mode, 8 a tool length impossible. Every move does nothing once it is set
// (MoveMachineDirect excepted: the retracts after an error still go out).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Hook.h"
#include "core/MachineSections.h"
#include "core/ShortString.h"
#include "core/VectorRecords.h"
#include "drawing/ProjectedView.h"
#include "machine/PathRunContext.h"
#include "machine/RunStatusPanel.h"

namespace zevo {

// Message numbers.
inline constexpr int16_t kMsgStopBetweenRepeats = 1104;
inline constexpr int16_t kMsgContinueQuestion = 15;

inline constexpr uint8_t kMachineErrorInvalidSetting = 20;  // copy-frame or tool-length mode

// Feed modes of the run state.
inline constexpr uint8_t kFeedNone = 0, kFeedRapid = 1, kFeedCut = 2, kFeedPlunge = 3;
// Pen states of the record loop.
inline constexpr uint8_t kPenUp = 0, kPenContour = 1, kPenPoints3D = 2, kPenToolStart = 3;

// The state of one run; the record loop and the tool change work on it.
struct TPathRunState {
    TMachineRecord* Machine = nullptr;
    TPathRunContext* Context = nullptr;
    bool WithMachine = false;
    float CurX = 0, CurY = 0, CurZ = 0;     // machine position last commanded
    float PathX = 0, PathY = 0, PathZ = 0;  // last path point, before any shift
    float MinX = 0, MaxX = 0, MinY = 0, MaxY = 0, MinZ = 0, MaxZ = 0;  // extents per machine axis
    float LimMinX = 0, LimMaxX = 0, LimMinY = 0, LimMaxY = 0, LimMinZ = 0, LimMaxZ = 0;
    float ZeroX = 0;  // zero point X plus second-spindle offsets
    float CentringX = 0, CentringY = 0;
    int32_t RecordIndex = 0, EndIndex = 0;
    int16_t CurrentTool = 1, CurrentPass = 1, ResumePass = 1;
    int32_t PlungeCount = 0;
    float ClearZ = 0, ApproachZ = 0, WorkZ = 0;
    float FeedXY = 0, FeedZ = 0, RapidSpeed = 0;  // mm/s
    float SpindleRpm = 0;
    float ToolDepth = 0, ToolClearance = 0;
    uint16_t ToolNumber = 0;
    float ToolLife = 0, ToolPathTotal = 0;
    ShortString<20> ToolName;
    int16_t ToolPen = 0;
    float ToolLength = 0;
    int16_t SpindleToolNow = 0;
    uint8_t FeedMode = kFeedNone;
    bool SpindleOn = false;
    int32_t SpindleRpmSent = 0;
    float PathLength = 0;
    bool ToolWorn = false;
    bool FirstPanelUpdate = true;
    TRunStatus Status;
    int16_t PreviewColour = 0;       // the first field of the projected-view record
    TProjectedView Preview;           // the projected preview
    int16_t FixedPreviewColour = -1;  // a preview colour mode's one colour, -1 none
    TExtentsPair ViewBox{};
    // Per copy.
    uint8_t PenState = kPenUp;
    float PassDepth = 0, Ratio = 1;
    bool Clamp = false;
    int32_t ToolStart = 0;
    bool GoToEnd = false, FirstCall = false;
    float ShiftX = 0, ShiftY = 0;
    // The open path file: its channel, its size and the block of records read last.
    uint8_t Channel = 0;
    int32_t FileRecords = 0;
    int32_t BlockStart = 0, BlockCount = 0;
    std::unique_ptr<TVectorRecord[]> Block;
};

// The state of the run in progress (also of the last run, until the next one).
extern TPathRunState PathRun;

// ---- The projected preview --------------------------------------------------------------

// The preview's rapid moves (ProjMoveOrDraw) and feed moves (ProjLineTo) on PathRun.Preview.
extern TestSeam<void(float x, float y, float z)> RunPreviewRapidTestSeam;
extern TestSeam<void(float x, float y, float z)> RunPreviewLineTestSeam;

// ---- Operations -------------------------------------------------------------------------

// One run of context.PathFile (see above); results in MachineError (shown and cleared at
// the end) and in the machine record (LastX, LastY, CopyGrid, SpindleTool, lengths).
void RunPathOnMachine(TPathRunContext& context, bool withMachine, TMachineRecord& machine);
// The record loop for one copy or repetition.
void RunPathRecords(bool goToEnd, bool firstCall, float shiftX, float shiftY);
// Converts a path point to machine coordinates and moves there (nothing once
// MachineError is set).
void MovePathPoint(bool rapid, bool zToZero, float x, float y, float z);
// A rapid move in machine coordinates without conversion; sent when send is true.
void MoveMachineDirect(bool send, float x, float y, float z);
void SelectRapidFeed();
void SelectCutFeed();
void SelectPlungeFeed();
// Starts tool CurrentTool: its values, the tool change, the first pass level.
void StartToolPath();
// The next pass level of the current tool; true when another pass begins (the file is
// then repositioned at the tool's first record).
bool NextDepthPass();
// The point where the segment reaches Z = level (X and Y of the result).
void ClipSegmentAtPassDepth(float x0, float y0, float z0, float x1, float y1, float z1, float level, float& x,
                            float& y);
void RetractToEndPosition();
void CutCopyFrame();
// 'X', 'Y', 'Z' the corner's X, Y, Z; lower case negated; any other letter 0.
float AxisExtentValue(const TVectorRecord& corner, uint8_t letter);
// The travel check of one copy (MachineError 0x104 ... 0x604, the last failing test).
void CheckRunTravel(const TMachineRecord& machine, const TExtentsPair& extents, float shiftX, float shiftY);

// ---- Tool change (PathRunToolChange.cpp) -------------------------------------------------

// Message numbers.
inline constexpr int16_t kMsgToolWithoutStation = 1103;
inline constexpr int16_t kMsgTouchOffTitle = 824;
inline constexpr int16_t kMsgTouchOffTool = 825;
inline constexpr int16_t kMsgManualChangeCaption = 1784;
inline constexpr int16_t kMsgInsertTool1 = 821;
inline constexpr int16_t kMsgInsertTool2 = 822;
inline constexpr int16_t kMsgInsertTool3 = 823;

// Brings ToolNumber into the spindle, finds its length and switches the spindle on.
void StartToolOnMachine();
// The exchange through the tool stations, or the manual change, and the second-spindle
// shift.
void ChangeToolAtStations();
// One visit of station s (1..99; any other number visits nothing): the tool released
// (clamp false) or clamped.
void VisitToolStation(int16_t station, bool clamp);
// The panel with the picture of the run's current tool and the insert message.
void ShowManualToolChange(uint16_t toolNumber);
void ShowInsertToolMessage(uint16_t toolNumber, const TMachineRecord& machine);
// The title of the jog panel a tool is touched off by hand in: message 824, the tool number, a
// blank and message 825 ("Werkzeug 12 antasten").
std::string TouchOffTitle(int32_t toolNumber);

void ResetPathRun();

}  // namespace zevo
