// The state of one direct HP-GL job and the byte channel under it and under the laser job.
//
// A job (WriteMachineHpgl, HpglOutput.h) keeps everything it knows in HpglRun, which it
// fills at its start and leaves behind at its end; the dialect writers (HpglDialects.h)
// work on the same record. Text reaches one of three destinations, chosen by the
// character at +39 of the output settings (section 2):
//   0  the serial port of the output settings, character by character through the link
//      (SendSerialByte) while SerialStatus is 0; later characters are dropped
//   1  a file the user names (or the caller gave), through a 5000-byte buffer
//   2  the spool file ProgramFolder + "PlthDat.prn", buffered as a file, handed raw to
//      the printer of the settings (SpoolFileToPrinter) and deleted when the job closes
// A text is a string of up to 255 characters, written unchanged (raw) or with CR LF
// (line). The buffer is flushed before a text that would not fit behind the fill count.
//
// Errors: a short write of the buffer sets CalcErrorCode 102 (both channels); the file
// routines below set their own codes (1004, 1008, 1011) on failures, and the HP-GL file
// and printer destinations report a pending code (ReportCalcError) when they close.
// A port that is not ready after opening, or a file that could not be named, marks the
// HP-GL job aborted.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "core/CheckedFiles.h"
#include "core/Hook.h"
#include "core/MachineSections.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int32_t kHpglBufferSize = 5000;
// The spool file of the printer destination, in the program folder.
inline constexpr const char* kHpglSpoolFile = "PlthDat.prn";
// Message numbers.
inline constexpr int16_t kMsgHpglLinkError = 1612;

// Destinations.
inline constexpr uint8_t kHpglToPort = 0;
inline constexpr uint8_t kHpglToFile = 1;
inline constexpr uint8_t kHpglToPrinter = 2;

// The last move written (values in mm, Z positive downwards).
struct THpglMove {
    uint8_t Op = 11;
    float X = 0, Y = 0, Z = 0;
};

// One job (values in mm and m/min). Start values as a job sets them.
struct THpglRunState {
    int16_t Dialect = -1;
    bool Frame3D = false;
    // Section 2 as the job read it (the step, the separator and the dialect switches).
    TOutputSettings Settings{};
    uint8_t Destination = kHpglToFile;
    std::string OutputName;
    // The job chose the spool file itself (printer destination, no name given).
    bool OwnSpoolFile = false;
    char Buffer[kHpglBufferSize] = {};
    uint16_t Fill = 0;
    TFileVar File;
    bool FileOpen = false;

    THpglMove LastMove;
    float LastSpeed = 0;
    float PlungeFeed = 1.0f, Feed = 1.0f, Depth = 0, Clearance = 0.5f, Depth2D = 0.5f;
    float Spindle = 1000.0f, LastSpindle = 0;
    int16_t WantedTool = 0, CurrentTool = 0;
    std::string ToolName;  // at most 40 characters
    TToolRecord ToolRecord{};
    TVectorRecord ArcMarker{};  // op 0: no arc pending
    float LastRotary = -10000.0f;
    float SafetyHeight = 0.5f;
    bool PlungePending = true, FirstContour = true, FirstMovePending = false, ToolSeen = false;
    bool RefreshPenMode = false, Aborted = false;
};

extern THpglRunState HpglRun;

// ---- HP-GL channel ---------------------------------------------------------------------------

// Destination 1 with no name yet: the save dialog in the folder of section 11 (its answer's
// folder is stored there); destination 2 with no name: ProgramFolder + "PlthDat.prn". A
// given name is kept. False only when the save dialog was cancelled.
bool ChooseHpglDestination();
// Opens the port (80 ms, ready test, 200 ms) or creates the file; a port that is not ready
// or a file without a name aborts the job (the latter also falls back to the port).
void OpenHpglDestination();
void WriteHpglRaw(std::string_view text);
void WriteHpglLine(std::string_view text);
// The pieces as one text (cut to 255 characters, 253 before the CR LF of a line), without
// building a string: the writers call this once per move.
void WriteHpglParts(std::initializer_list<std::string_view> parts, bool line);
// The buffer to the file; 102 when the file took fewer bytes.
void FlushHpglBuffer();
// Closes what OpenHpglDestination opened: the port (dialects 5 and 11 restore the port's
// own set-up first), the file (flush, close, ReportCalcError), or the spool file (flush,
// close, spool ProgramFolder + "PlthDat.prn", delete it, ReportCalcError). With the
// printer destination and a name given by the caller, that file is what is spooled, and
// it stays: the caller asked for it by name.
void CloseHpglDestination();
// The hand-over of a finished file to the printer queue (SpoolFileToPrinter).
extern TestSeam<void(const std::string& name)> SpoolFileToPrinterTestSeam;

// ---- Laser channel ------------------------------------------------------------------------------

// A laser job's file takes the flushed buffers in writes of up to this many bytes.
inline constexpr int32_t kLaserFileBlock = 13 * kHpglBufferSize;

// The channel of a laser job: file mode (setting "J") or the port.
//
// With Gathered set, a file gathers the buffers that are flushed before a text that would
// not fit, and writes them in blocks of up to kLaserFileBlock bytes (one write call instead
// of thirteen): the 5000-byte buffer is then a window that moves on through Store, behind
// the Held bytes gathered so far, and a flush before a text only moves it on. The bytes of
// the file and their order stay those of the buffer; FlushLaserBuffer and
// CloseLaserDestination write what is gathered first.
struct TLaserChannel {
    bool FileMode = true;
    std::string OutputName;
    char Buffer[kHpglBufferSize] = {};
    int32_t Fill = 0;
    TFileVar File;
    bool FileOpen = false;
    bool Gathered = false;
    std::unique_ptr<char[]> Store;  // kLaserFileBlock bytes while Gathered
    int32_t Held = 0;
};

// Lets the channel gather the buffers it flushes (Store is made here).
void GatherLaserWrites(TLaserChannel& channel);
// The buffer a text goes into: Buffer, or the window in Store.
inline char* LaserBufferOf(TLaserChannel& channel) {
    return channel.Gathered ? channel.Store.get() + channel.Held : channel.Buffer;
}

// File mode with no name: the save dialog as for HP-GL; false when it was cancelled.
bool ChooseLaserOutputFile(TLaserChannel& channel);
// Port: CalcErrorCode 1 when not ready. File: CalcErrorCode 1 and file mode off when the
// name is empty.
void OpenLaserDestination(TLaserChannel& channel);
void WriteLaserRaw(TLaserChannel& channel, std::string_view text);
void WriteLaserLine(TLaserChannel& channel, std::string_view text);
// What is gathered, then the buffer, to the file; 102 when the file took fewer bytes, as the
// HP-GL channel.
void FlushLaserBuffer(TLaserChannel& channel);
// What is gathered to the file (102 when the file took fewer bytes); the buffer's bytes
// stay in it.
void WriteGatheredLaserBytes(TLaserChannel& channel);
// The buffer out before a text that would not fit behind it: gathered (the window moves on,
// a full Store is written) when the channel gathers, else FlushLaserBuffer.
void MakeRoomInLaserBuffer(TLaserChannel& channel);
// File: flush, close. Port: close; message 1612 when SerialStatus is above 0.
void CloseLaserDestination(TLaserChannel& channel);

// HpglRun back to its start values (the output file closed).
void ResetHpglChannel();

}  // namespace zevo
