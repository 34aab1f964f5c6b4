#include "machine/HpglChannel.h"

#include <algorithm>
#include <cstring>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/SaveErrors.h"
#include "core/ShortString.h"
#include "core/VectorChannels.h"
#include "exchange/RawSpooling.h"
#include "formats/HpglFile.h"
#include "machine/SerialLink.h"
#include "ui/ErrorReporter.h"
#include "ui/FileDlg.h"

namespace zevo {

THpglRunState HpglRun;
TestSeam<void(const std::string&)> SpoolFileToPrinterTestSeam{SpoolFileToPrinter};

namespace {

constexpr int16_t kShortWrite = 102;
constexpr uint32_t kPortSettleMs = 80;
constexpr uint32_t kPortReadyMs = 200;

// Opens the port of the output settings; true when it is ready to take bytes.
bool OpenOutputPort() {
    const TOutputSettings s = ReadOutputSettings();
    OpenSerialPort(s.OutputPort, s.OutputBaud, static_cast<char>(s.OutputParity), s.OutputStopBits,
                   s.OutputByteSize, s.OutputHandshake, s.OutputCharDelay);
    SleepMs(kPortSettleMs);
    if (!WaitSerialReady()) return false;
    SleepMs(kPortReadyMs);
    return true;
}

// Creates the output file with record size 1 as the save temporary beside the named file
// (PlaceOutputFile puts it in place); false (and the file left closed) when the name is
// empty or the file could not be created.
bool CreateOutputFile(TFileVar& file, const std::string& name) {
    if (name.empty()) return false;
    CreateSaveTemporary(name, file);
    return file.mode != FileState::Closed;
}

// Closes the output file and puts it in place of the named file, unless a write or the
// close failed: then the file that was there stays, the temporary goes and the write error
// names the file.
void PlaceOutputFile(TFileVar& file, const std::string& name) {
    bool failed = CalcErrorCode == kShortWrite;
    if (!CheckedOk([&] { CloseFileChecked(file); })) failed = true;
    if (failed) {
        DeleteFileIfExists(SaveTemporaryName(name));
        ShowWriteErrorOf(name);
        return;
    }
    if (!ReplaceUserFileWith(SaveTemporaryName(name), name)) ShowWriteErrorOf(name);
}

// Writes count bytes of buffer; 102 when fewer went to the file.
void WriteBufferToFile(TFileVar& file, const char* buffer, int32_t count) {
    int32_t done = 0;
    BlockWriteLong(file, buffer, count, done);
    if (done < count) CalcErrorCode = kShortWrite;
}

void SendToPort(std::string_view text) {
    for (char c : text) {
        if (SerialStatus != 0) return;
        SendSerialByte(static_cast<uint8_t>(c));
    }
}

// One text of up to 255 characters into a file buffer (flushed first when the text would
// not fit behind the fill count; flush gives the buffer to go on with) or to the port.
template <typename Flush>
void PutParts(bool toPort, char* buffer, int32_t& fill, std::initializer_list<std::string_view> parts, bool line,
              Flush flush) {
    const size_t limit = line ? 253 : 255;
    size_t length = 0;
    for (std::string_view p : parts) length += p.size();
    length = std::min(length, limit);
    const size_t total = length + (line ? 2 : 0);
    if (!toPort && fill >= kHpglBufferSize - static_cast<int32_t>(total)) buffer = flush();
    size_t left = length;
    for (std::string_view p : parts) {
        const std::string_view piece = p.substr(0, std::min(p.size(), left));
        left -= piece.size();
        if (piece.empty()) continue;
        if (toPort) {
            SendToPort(piece);
        } else {
            std::memcpy(buffer + fill, piece.data(), piece.size());
            fill += static_cast<int32_t>(piece.size());
        }
    }
    if (!line) return;
    if (toPort) {
        SendToPort("\r\n");
    } else {
        buffer[fill++] = '\r';
        buffer[fill++] = '\n';
    }
}

}  // namespace

// ---- HP-GL channel ---------------------------------------------------------------------------

bool ChooseHpglDestination() {
    THpglRunState& r = HpglRun;
    if (!r.OutputName.empty()) return true;
    if (r.Destination == kHpglToFile) {
        r.OutputName = SelectHpglOutputFile();
        return !r.OutputName.empty();
    }
    if (r.Destination == kHpglToPrinter) {
        r.OutputName = ProgramFolder + kHpglSpoolFile;
        r.OwnSpoolFile = true;
    }
    return true;
}

void OpenHpglDestination() {
    THpglRunState& r = HpglRun;
    if (r.Destination == kHpglToPort) {
        if (!OpenOutputPort()) r.Aborted = true;
        return;
    }
    r.Fill = 0;
    if (r.OutputName.empty()) {
        r.Aborted = true;
        r.Destination = kHpglToPort;
        return;
    }
    r.FileOpen = CreateOutputFile(r.File, r.OutputName);
    // A file that could not be created takes nothing: the job stops before its records.
    if (!r.FileOpen) r.Aborted = true;
}

void FlushHpglBuffer() {
    THpglRunState& r = HpglRun;
    if (r.FileOpen && r.Fill > 0) WriteBufferToFile(r.File, r.Buffer, r.Fill);
    r.Fill = 0;
}

void WriteHpglParts(std::initializer_list<std::string_view> parts, bool line) {
    THpglRunState& r = HpglRun;
    int32_t fill = r.Fill;
    PutParts(r.Destination == kHpglToPort, r.Buffer, fill, parts, line, [&fill] {
        HpglRun.Fill = static_cast<uint16_t>(fill);
        FlushHpglBuffer();
        fill = 0;
        return HpglRun.Buffer;
    });
    r.Fill = static_cast<uint16_t>(fill);
}

void WriteHpglRaw(std::string_view text) { WriteHpglParts({text}, false); }

void WriteHpglLine(std::string_view text) { WriteHpglParts({text}, true); }

void CloseHpglDestination() {
    THpglRunState& r = HpglRun;
    if (r.Destination == kHpglToPort) {
        // The end of the job is sent before the port's set-up changes or it closes: a
        // purge would drop it.
        WaitSerialOutputSent();
        if (r.Dialect == 5 || r.Dialect == 11) RestoreSerialPortState();
        CloseSerialPortAfterSending();
        return;
    }
    if (r.FileOpen) {
        if (r.Fill > 0) FlushHpglBuffer();
        PlaceOutputFile(r.File, r.OutputName);
        r.FileOpen = false;
    }
    if (r.Destination == kHpglToPrinter && !r.OutputName.empty()) {
        // The file written is the one spooled: the spool file, or the name the caller gave,
        // which is kept.
        SpoolFileToPrinterTestSeam(r.OutputName);
        if (r.OwnSpoolFile) DeleteFileIfExists(r.OutputName);
    }
    ReportCalcError();
}

// ---- Laser channel ------------------------------------------------------------------------------

bool ChooseLaserOutputFile(TLaserChannel& channel) {
    if (!channel.FileMode || !channel.OutputName.empty()) return true;
    channel.OutputName = SelectHpglOutputFile();
    return !channel.OutputName.empty();
}

void OpenLaserDestination(TLaserChannel& channel) {
    if (!channel.FileMode) {
        if (!OpenOutputPort()) CalcErrorCode = 1;
        return;
    }
    channel.Fill = 0;
    channel.Held = 0;
    if (channel.OutputName.empty()) {
        CalcErrorCode = 1;
        channel.FileMode = false;
        return;
    }
    channel.FileOpen = CreateOutputFile(channel.File, channel.OutputName);
}

void GatherLaserWrites(TLaserChannel& channel) {
    if (channel.Gathered) return;
    // What the buffer holds goes on at the start of the store.
    channel.Store = std::make_unique_for_overwrite<char[]>(kLaserFileBlock);
    std::memcpy(channel.Store.get(), channel.Buffer, static_cast<size_t>(channel.Fill));
    channel.Held = 0;
    channel.Gathered = true;
}

void WriteGatheredLaserBytes(TLaserChannel& channel) {
    if (channel.Held == 0) return;
    if (channel.FileOpen) WriteBufferToFile(channel.File, channel.Store.get(), channel.Held);
    // The window goes back to the start of Store with what it holds.
    std::memmove(channel.Store.get(), channel.Store.get() + channel.Held, static_cast<size_t>(channel.Fill));
    channel.Held = 0;
}

void FlushLaserBuffer(TLaserChannel& channel) {
    if (channel.Gathered) {
        channel.Held += channel.Fill;
        channel.Fill = 0;
        WriteGatheredLaserBytes(channel);
        return;
    }
    if (channel.FileOpen && channel.Fill > 0) WriteBufferToFile(channel.File, channel.Buffer, channel.Fill);
    channel.Fill = 0;
}

void MakeRoomInLaserBuffer(TLaserChannel& channel) {
    if (!channel.Gathered) {
        FlushLaserBuffer(channel);
        return;
    }
    // A file not open takes nothing, as FlushLaserBuffer drops the buffer then.
    if (channel.FileOpen) channel.Held += channel.Fill;
    channel.Fill = 0;
    if (channel.Held > kLaserFileBlock - kHpglBufferSize) WriteGatheredLaserBytes(channel);
}

void WriteLaserRaw(TLaserChannel& channel, std::string_view text) {
    PutParts(!channel.FileMode, LaserBufferOf(channel), channel.Fill, {text}, false,
             [&channel] {
                 MakeRoomInLaserBuffer(channel);
                 return LaserBufferOf(channel);
             });
}

void WriteLaserLine(TLaserChannel& channel, std::string_view text) {
    PutParts(!channel.FileMode, LaserBufferOf(channel), channel.Fill, {text}, true,
             [&channel] {
                 MakeRoomInLaserBuffer(channel);
                 return LaserBufferOf(channel);
             });
}

void CloseLaserDestination(TLaserChannel& channel) {
    if (channel.FileMode) {
        if (channel.FileOpen) {
            if (channel.Fill > 0 || channel.Held > 0) FlushLaserBuffer(channel);
            PlaceOutputFile(channel.File, channel.OutputName);
            channel.FileOpen = false;
        }
        return;
    }
    CloseSerialPortAfterSending();
    if (SerialStatus > 0) ShowWarning(GetMessageText(kMsgHpglLinkError, -255));
}

void ResetHpglChannel() {
    // Move assignment closes a file still open without reporting.
    HpglRun = THpglRunState{};
}

}  // namespace zevo
