// The working record of one NC generator pass, its start values and the constants derived
// from the NC settings and the dialect when a pass starts.
//
// One pass turns one path file (TVectorRecord, the paths of the chosen layers behind their
// tool headers) into one NC program in one of the dialects 0..112 (the rows of the
// controller name table of TNcParamBlock). Every step of the pass (survey, preamble, main
// loop, tool changes, block output, program end) reads and writes this one record; nothing
// of it survives the pass, and no step keeps state of its own between passes.
//
// Set-up order (the driver's): ApplyRotaryConstants, the dialect's path preprocessing,
// SetNcStartValues, ApplyDialectValues, ApplyNumberingRules, SetMaxBlockNumber,
// ApplyRotaryLetters, the turret options and ApplyTurretVariant, then the tool list and
// the survey. SetUpNcGeneratorState runs all of these that ask nothing and touch no file.
//
// Dialect numbers are checked once, by SetUpNcGeneratorState, before any table is indexed
// by them; a state set up by it always holds a dialect of 0..112. Routines that index a
// per-dialect table with a state's dialect go through DialectRecordOf, which answers a
// factory record for a number outside the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/NcParamBlock.h"
#include "core/ShortString.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "nc/PathLengthSum.h"
#include "platform/WriteBehind.h"

namespace zevo {

inline constexpr int kNcOutputBufferSize = 5000;  // bytes of the block output buffer
// Bytes of one write of a whole pass's gathered output: whole pages of the file, and a
// block write's count (at most 65535) however full the gathered output is.
inline constexpr size_t kNcGatheredWriteSize = 32768;
// Bytes a whole pass writes between two of its syncs behind the writing.
inline constexpr size_t kNcSyncBehindBytes = 64 * kNcGatheredWriteSize;
inline constexpr int kNcToolListSize = 200;       // entries of the pass's tool list
inline constexpr float kNoPosition = -9999.999f;  // X and Y of a position not written yet
inline constexpr uint16_t kNcPathColour = 13;      // colour of the path drawn while a program is written

struct TNcGeneratorState {
    // ---- Arguments and files
    uint8_t Dialect = 0;
    uint8_t Unattended = 0;          // 1: nothing is asked that can be skipped (the turret form of dialect 32)
    std::string PathFileName;        // the file the survey and the main loop read
    std::string InputPathFileName;   // the path file as given
    std::string NcFileName;          // full name of the NC program
    std::string ProgramName;         // base name of the NC program
    TFileVar NcFile;                 // the NC program, record size 1
    std::array<char, kNcOutputBufferSize> OutputBuffer{};
    uint16_t BufferFill = 0;
    int32_t BytesWritten = 0;
    uint8_t WriteError = 0;          // a block write of this pass failed (stays set to the end of the pass)
    uint8_t Stopped = 0;             // Escape stopped the arc fitting or the main loop: the program is shortened
    // A whole pass (GenerateNcProgram) gathers the filled output buffers here and writes
    // them in blocks of kNcGatheredWriteSize bytes; otherwise every fill is written at once.
    uint8_t GatherWrites = 0;
    std::vector<char> GatheredOutput;
    // A whole pass also has its written bytes put on the disk while it goes on, a sync for
    // every kNcSyncBehindBytes written, so that the sync before the program takes its
    // name has little left to do. Null: no syncs behind.
    std::unique_ptr<platform::SyncBehind> SyncBehind;
    // And its gathered pieces written on a thread while it makes the next ones; the syncs
    // are then asked for through it. Null: every write here.
    std::unique_ptr<platform::WriteBehind> WriteBehind;
    size_t UnsyncedBytes = 0;
    TNcParamBlock ParamBlock{};      // the pass's copy of section 14
    std::unique_ptr<TToolRecord[]> ToolList;  // kNcToolListSize entries once allocated
    int16_t ToolCount = 0;

    // ---- Block numbering
    int32_t BlockCounter = 1;
    int32_t MaxBlockNumber = 99999;
    uint8_t NumberAfterToolChange = 1;
    uint8_t NumberAfterToolCall = 0;

    // ---- Rotary axis
    uint8_t RotaryActive = 0;        // the path is wrapped on a cylinder
    uint8_t RotaryWordsOn = 0;       // rotary words in homing, tool change and program end
    float RotaryFactor = 1.0f;       // degrees of the rotary axis per mm of unwrapped path
    uint8_t RotaryLetter = 1;        // 1 A, 2 B, 3 C (100 Z)
    uint8_t RotaryParallelAxis = 2;  // 1 the rotary axis replaces X, 2 it replaces Y
    float RotaryFactorA = 1.0f;
    float RotaryFactorB = 1.0f;
    float RotaryFactorC = 1.0f;
    uint8_t Dialect32Rotary = 0;
    TVectorRecord LastRotaryAngles{};  // radians in X, Y, Z
    TVectorRecord RotaryTarget{};
    TVectorRecord RotaryAtStart{};
    float CentringYOffset = 0.0f;
    uint8_t CAxisWarning = 0;

    // ---- Positions (mm; Z is a depth, positive into the material)
    TVectorRecord LastPosition{0, kNoPosition, kNoPosition, 0.0f};
    TVectorRecord ApproachTarget{0, kNoPosition, kNoPosition, 0.0f};
    TVectorRecord FirstMove{0, kNoPosition, kNoPosition, 0.0f};
    float CutDepth = 0.0f;
    float ZOffset = 0.0f;
    float ApproachDepth = 0.0f;
    float ApproachSafeZ = 0.0f;
    float FirstToolClearance = 0.0f;
    TExtentsPair PathExtents{};

    // ---- Tools, feeds and spindle
    int32_t CurrentToolNumber = 0;
    int32_t NextToolNumber = 0;
    int16_t ToolIndex = 0;
    ShortString<40> ToolName;
    float CurrentSpeed = 1000.0f;
    float NextSpeed = 1000.0f;
    float FirstToolSpeed = 0.0f;
    uint16_t FirstToolNumber = 0;
    float FeedXY = 1.0f;
    float PlungeFeed = 1.0f;
    float LastFeed = 0.0f;
    int16_t PlungeMove = 0;
    double ToolLife = 1e9;
    PathLengthSum PathUsed;
    uint8_t ToolLifeNoteShown = 0;
    float ZCorrection = 0.0f;

    // ---- Flags of the main loop and of single dialects
    uint8_t ApproachPending = 0;
    uint8_t After3DPoints = 0;
    uint8_t CompensationActive = 0;
    uint8_t CompensationSide = 1;    // dialects 5 and 81: 2 G41, 3 G42 at the approach
    uint8_t Dialect12Answer = 0;
    uint8_t Dialect12Compensation = 0;
    uint8_t CobalmScaleAnswer = 0;
    float Dialect5ZOffset = 0.0f;
    uint8_t HeadDown = 0;
    uint8_t TurretOptions = 0;       // dialect 32: bits 0-1 kind, 2-3 offset = tool, 4-5 suffix
    uint8_t SpindleStateFlag = 0;
    uint8_t M15State = 255;

    // ---- Flags of the block and tool-change steps
    uint8_t CoolantState = 255;      // 1 on, 0 off, 255 unknown
    uint8_t CoolantPending = 1;
    uint8_t FirstChangeNoCode = 1;
    uint8_t FirstChangeNoRelease = 1;
    uint8_t G27Pending = 1;
    uint8_t ToolNameWarningShown = 0;
    uint8_t SpindleWarningShown = 0;
    int16_t UseCounter = 0;
    int16_t CurrentDrillHead = 0;
    uint8_t HasRotaryRecords = 0;
};

// True for the dialect numbers 0..112.
constexpr bool IsNcDialect(int dialect) { return dialect >= 0 && dialect < kNcDialectCount; }

// The switches of the pass's dialect in the pass's copy of section 14; the factory record
// of slot 0 for a dialect outside the table.
const TNcDialectRecord& DialectRecordOf(const TNcGeneratorState& state);
// The record of any dialect of the copy, with the same guard.
const TNcDialectRecord& DialectRecordOf(const TNcGeneratorState& state, int dialect);

// ---- Derived constants, one routine each ----------------------------------------------

// The rotary constants from the cylinder diameter d of the copy: |d| <= 0.001 no rotary
// axis (factor 1); dialects 9 and 106 360/(pi d) x RotaryScale, active; 102 -360/(pi d),
// not active, the copy holds |d|; 103 factor 1, not active, the copy holds |d|; all others
// 360/(pi d), active. RotaryWordsOn follows RotaryActive; dialect 74 then clears
// RotaryActive again and keeps RotaryWordsOn.
void ApplyRotaryConstants(TNcGeneratorState& state);
// The highest block number of a dialect before the counter starts again at 1.
int32_t MaxBlockNumberOf(int dialect);
void SetMaxBlockNumber(TNcGeneratorState& state);
// The block counter's first value: 0 for the plain-language dialects 22, 47, 69, 70, 71,
// 73, 93 and 105, 1 for all others.
int32_t FirstBlockNumberOf(int dialect);
// Numbering mode in the copy: dialect 44 never numbers; dialects 11, 12 and 14 turn mode 0
// into 1 (every block).
void ApplyNumberingRules(TNcGeneratorState& state);
// Dialect5ZOffset (dialect 5 only) and CompensationSide (byte 4 of the dialect's record).
void ApplyDialectValues(TNcGeneratorState& state);
// RotaryLetter, RotaryParallelAxis and the three rotary factors from the dialect's record.
void ApplyRotaryLetters(TNcGeneratorState& state);
// TurretOptions from the copy (its low byte); Dialect32Rotary; suffix bits 4-5 that are
// not both 0 become 2 with Dialect32Rotary, else 1.
void ApplyTurretVariant(TNcGeneratorState& state);

// ---- Start values ---------------------------------------------------------------------

// Every field that has a start value of its own gets it (the rotary constants, the
// arguments, the copy of section 14 and the derived constants are left alone), and the
// rotary records are cleared.
void SetNcStartValues(TNcGeneratorState& state);

// Sets up a pass from its arguments and a copy of section 14: refuses (false, nothing
// changed) a dialect outside 0..112; otherwise takes the names (the path file also as
// InputPathFileName), the copy, and runs the steps of the set-up order above that ask
// nothing and touch no file, in that order. The NC file stays closed and the tool list
// is allocated with kNcToolListSize default entries (ToolCount 0).
bool SetUpNcGeneratorState(TNcGeneratorState& state, int dialect, uint8_t unattended,
                           const std::string& pathFileName, const std::string& ncFileName,
                           const std::string& programName, const TNcParamBlock& paramBlock);

}  // namespace zevo
