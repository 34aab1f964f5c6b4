// The DIN/ISO program driver (machine type 3): the dispatcher operations of a run become
// the text of an NC program in one of fifteen controller dialects (the machine record's
// IsoDialect, 0..14), written to the record's OutputFileName. The driver never touches
// the serial port and never sets MachineError.
//
// It keeps what a machine would keep (the last position written, tool, spindle speed,
// feed and coolant) and writes a word only when its value changed. A tool change is
// written with the rapid move that follows it; a block number "N" goes on the first line
// after each CountMachineBlock (dialect 9 numbers every line).
//
// The program is written to the temporary name of the target ("~" behind it) and put in
// place of OutputFileName only when the close wrote it completely. After a failed create
// or write nothing more is written; the close removes the temporary, keeps any older
// program under the target's name and shows the write error once.
#pragma once

#include <cstdint>
#include <string>

#include "core/CheckedFiles.h"
#include "core/MachineSections.h"
#include "machine/MachineDispatcher.h"

namespace zevo {

struct TToolRecord;

inline constexpr int kIsoBufferSize = 5120;
inline constexpr int kIsoMaxTools = 199;
inline constexpr int16_t kIsoDialectCount = 15;

struct IsoDriverState : TMachineDriverState {
    IsoDriverState() : TMachineDriverState(kMachineDinIso) {}
    ~IsoDriverState() override;
    int32_t BlockCounter = 0;
    int32_t SpindleWanted = 0;
    float RotaryFactor = 1.0f;
    uint8_t RotaryMode = 0;
    float FeedWanted = 0;  // m/min
    uint16_t ToolWanted = 0;
    int16_t Dialect = 0;
    uint8_t CoolantOn = 0;
    uint8_t CoolantPending = 1;
    uint8_t ToolChangeM06 = 1;
    float LastX = 0, LastY = 0, LastZ = 0;  // Z as the caller gives it
    float SafeZ = 0;
    TFileVar File;
    int32_t LastNumbered = 0;
    int32_t SpindleWritten = 0;
    float FeedWritten = 0;
    uint16_t ToolWritten = 0;
    std::string Buffer;
    float StartX = 0, StartY = 0;
    uint8_t FirstChangePending = 1;
    std::string ProgramName;
    // The program file: the temporary written and the target it replaces at the close.
    std::string Target, Temporary;
    bool Failed = false;  // a create or write failed; nothing more is written
};

// The state when the open driver is the DIN/ISO driver, else nullptr.
IsoDriverState* CurrentIsoState();

// A coordinate or feed as the dialect writes it: dialect 9 the integer round(v x 1000);
// the others three decimals without trailing zeros (12.500 "12.5", 12.000 "12"), dialect
// 4 with a "." after a number that has no point.
std::string IsoNumber(int16_t dialect, double value);

// ---- Dispatcher operations -----------------------------------------------------------

// tools: the tools of the run in order, ending at the first WSt of 0 (at most 199 read,
// never more than toolCount); nullptr for none.
void OpenIso(const TMachineRecord& machine, const TToolRecord* tools, int toolCount);
void WriteIsoOptionalStop(const TMachineRecord& machine);
void MoveIso(const TMachineRecord& machine, bool rapid, float x, float y, float z);
void SetIsoSpindleSpeed(const TMachineRecord& machine, float rpm);
void ChangeIsoTool(int16_t tool);
void CountIsoBlock();
// mm/s.
void SetIsoFeed(float feed);
void CloseIso(const TMachineRecord& machine);

}  // namespace zevo
