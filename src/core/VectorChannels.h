// Vector-file channels: a table of numbered channels through which every command
// reads and writes its vector files in blocks of up to 5000 records, the shared record
// buffers, the layer and work-file names, the layer record counts, small file helpers
// and whole-file record arrays.
//
// Channels 1 to 8 are disk channels, 9 to 16 RAM channels; 0 means no channel. A
// routine opens, uses and closes its channels within one call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr uint16_t kBlockRecords = 5000;
// The shared buffers hold one record more than a block moves.
inline constexpr uint16_t kBufferRecords = 5001;

// ---- Channel table -------------------------------------------------------------

extern TFileVar ChannelFiles[8];
// The mode each disk channel was opened with; 0 = free.
extern uint8_t ChannelKinds[8];

// ---- Shared record buffers (allocated on demand, one user at a time) ---------------

extern TVectorRecord* RecordBuffer;
extern TVectorRecord2D* RecordBuffer2D;
// The 16-bit cell buffer of modes 9 to 12: the relief code allocates it, points this
// cell at it and sets its capacity in cells; the channel layer only uses it.
extern int16_t* ChannelBuffer2;
extern int32_t ChannelBuffer2Cells;

// ---- Layer state ----------------------------------------------------------------

extern uint8_t MaxLayer;
extern uint8_t CurrentLayer;
extern int32_t LayerRecordCount[51];

// ---- Channels -------------------------------------------------------------------

// Opens a channel by mode (1/2: 13-byte records read/new, 3/4: 9-byte, 5/6: bytes,
// 9/11 and 10/12: 2-byte cells, 13: a new RAM file); channel 0 when none could be
// opened. A failed open shows the file error box, logs "IOFehler(1) " with the code
// and leaves CalcErrorCode at 1. All eight disk channels busy: 0 without a message.
void OpenChannel(const std::string& name, uint8_t mode, uint8_t& channel, uint8_t fileMode);
void SeekChannel(uint8_t channel, int32_t record);
void SeekChannelEnd(uint8_t channel);
// Moves up to count records between the channel and the start of its mode's buffer;
// never more than the buffer holds.
void ReadChannel(uint8_t channel, uint16_t count, uint16_t& read);
void WriteChannel(uint8_t channel, uint16_t count, uint16_t& written);
void CloseChannel(uint8_t channel);
// Kind 1, 2: RecordBuffer; 3, 4: RecordBuffer2D; others nothing.
void AllocChannelBuffer(int kind, bool allocate);

// Holds the shared 13-byte record buffer for the length of a call: allocated when nobody
// holds it, and then freed again at the end; a buffer the caller holds stays.
class RecordBufferHold {
public:
    RecordBufferHold() : own_(RecordBuffer == nullptr) {
        if (own_) AllocChannelBuffer(1, true);
    }
    ~RecordBufferHold() {
        if (own_) AllocChannelBuffer(1, false);
    }
    RecordBufferHold(const RecordBufferHold&) = delete;
    RecordBufferHold& operator=(const RecordBufferHold&) = delete;

private:
    bool own_;
};

// ---- File helpers ----------------------------------------------------------------

void CreateEmptyFile(const std::string& name);
bool FileOrMatchExists(const std::string& name);
void EnsureFileExists(const std::string& name);
bool FolderOfFileExists(const std::string& name);
std::string ChangeExtension(const std::string& name, const std::string& extension);
std::string MakeBackupName(const std::string& name);
void DeleteFileIfExists(const std::string& name);
void RenameFileTo(const std::string& oldName, const std::string& newName);
int32_t GetRecordCount(const std::string& name);
int32_t GetFileSizeBytes(const std::string& name);
bool ReadFileStart(const std::string& name, void* buffer, int32_t count);
void DeleteRoTmrFiles();
void DeleteFilesInFolder(const std::string& folder);

// ---- Layer files -------------------------------------------------------------------

std::string LayerFileName(int layer);
std::string WLayerFileName(int n);
std::string PLayerFileName(int n);
std::string ReliefLayerFileName(int n);
std::string CurrentLayerFileName();
// The pen colour number of CurrentLayer.
uint8_t CurrentLayerPen();
bool AnyLayerFileUsed(int kind);
void UpdateLayerRecordCounts();
int32_t TotalLayerRecordCount();
int32_t UpdateCurrentLayerRecordCount();

// ---- Record arrays -----------------------------------------------------------------

struct TVectorArray {
    TVectorRecord* Records = nullptr;
    int32_t Count = 0;
    int32_t Capacity = 0;
};
void AllocVectorArray(TVectorArray& array);
void FreeVectorArray(TVectorArray& array);
void LoadVectorArray(const std::string& name, TVectorArray& array);
// The whole vector file as records in memory; empty when it cannot be read whole.
std::vector<TVectorRecord> LoadVectorRecords(const std::string& name);
void SaveVectorArray(const std::string& name, const TVectorArray& array, int32_t& written);
void AppendVectorArray(const std::string& name, const TVectorArray& array, int32_t& written);

void ResetVectorChannels();

}  // namespace zevo
