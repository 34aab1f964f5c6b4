#include "core/VectorFileServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RamFile.h"
#include "core/ScreenPixels.h"
#include "core/ServiceDisplay.h"
#include "core/ShortString.h"
#include "core/ToolRecord.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"

namespace zevo {

namespace {

constexpr uint8_t kReadOnly = 0;
constexpr uint8_t kReadWrite = 2;
constexpr uint8_t kReadMode = 1;   // channel mode: existing 13-byte file
constexpr uint8_t kWriteMode = 2;  // channel mode: new or emptied 13-byte file
constexpr uint16_t kRecordSize = sizeof(TVectorRecord);
constexpr uint16_t kByteBlock = 65535;
constexpr size_t kShiftOutRecords = 1000;

std::string Message(int16_t number) { return GetMessageText(number, -static_cast<int16_t>(kMessageReadLength)); }

bool IsRamChannel(uint8_t channel) { return channel >= 9 && channel <= 16; }

// RAM channels stay open for their owner; closing one would only log "Fehler CloseFile".
void CloseOwnChannel(uint8_t channel) {
    if (channel != 0 && !IsRamChannel(channel)) CloseChannel(channel);
}

// Records in the file behind an open channel (a RAM file: its high-water mark).
int32_t ChannelRecordCount(uint8_t channel) {
    if (IsRamChannel(channel)) {
        const TRamFile* file = RamFileSlots[channel - 9].SlotFile;
        return file ? file->HighWater : 0;
    }
    return FileSizeChecked(ChannelFiles[channel - 1]);
}

bool SameFile(const std::string& a, const std::string& b) { return platform::FullPath(a) == platform::FullPath(b); }

// A fresh shared 13-byte record buffer for a routine that allocates its own; a buffer
// the caller still holds is set aside and becomes RecordBuffer again afterwards.
class OwnRecordBuffer {
public:
    OwnRecordBuffer() : saved_(RecordBuffer) {
        RecordBuffer = nullptr;
        AllocChannelBuffer(1, true);
    }
    ~OwnRecordBuffer() {
        AllocChannelBuffer(1, false);
        RecordBuffer = saved_;
    }
    OwnRecordBuffer(const OwnRecordBuffer&) = delete;
    OwnRecordBuffer& operator=(const OwnRecordBuffer&) = delete;

private:
    TVectorRecord* saved_;
};

// ---- Widening rules (fields of packed records are read by value) -----------------------

void WidenXY(TExtentsPair& pair, float x, float y) {
    if (x < pair.Min.X) pair.Min.X = x;
    if (x > pair.Max.X) pair.Max.X = x;
    if (y < pair.Min.Y) pair.Min.Y = y;
    if (y > pair.Max.Y) pair.Max.Y = y;
}

// The rule of the channel, scan and array extents.
void Widen3D(TExtentsPair& pair, const TVectorRecord& r) {
    switch (r.Op) {
        case op::Point:
        case op::ContourStart:
        case op::SplineEdge:
        case op::SplinePoint:
            WidenXY(pair, r.X, r.Y);
            break;
        case op::Point3D: {
            WidenXY(pair, r.X, r.Y);
            const float z = r.Z;
            if (z < pair.Min.Z) pair.Min.Z = z;
            if (z > pair.Max.Z) pair.Max.Z = z;
            break;
        }
        case op::ToolFeed: {
            // The cutting depth of a tool depth record counts as a height.
            const float depth = r.Y;
            if (depth > pair.Max.Z) pair.Max.Z = depth;
            break;
        }
        default: break;
    }
}

// The rule of GetFileBounds2D.
void Widen2D(TExtentsPair2D& pair, const TVectorRecord& r) {
    const uint8_t o = r.Op;
    if (o != op::Point && o != op::ContourStart && o != op::Point3D && o != op::RapidMove) return;
    const float x = r.X, y = r.Y;
    if (x < pair.Min.X) pair.Min.X = x;
    if (x > pair.Max.X) pair.Max.X = x;
    if (y < pair.Min.Y) pair.Min.Y = y;
    if (y > pair.Max.Y) pair.Max.Y = y;
}

void Reduce(const TExtentsPair& pair, TExtentsPair2D& out) {
    out.Min = TVectorRecord2D{pair.Min.Op, pair.Min.X, pair.Min.Y};
    out.Max = TVectorRecord2D{pair.Max.Op, pair.Max.X, pair.Max.Y};
}

// Widens the pair by every record behind the channel's position, block by block, until a
// block of fewer than 5000 records.
void ScanChannel(uint8_t channel, TExtentsPair& pair) {
    uint16_t got = 0;
    do {
        ReadChannel(channel, kBlockRecords, got);
        for (uint16_t i = 0; i < got; ++i) Widen3D(pair, RecordBuffer[i]);
    } while (got == kBlockRecords);
}

float Smaller(float a, float b) { return a < b ? a : b; }
float Larger(float a, float b) { return a > b ? a : b; }

// ---- Z shift ---------------------------------------------------------------------------

// The record-by-record rule of the depth shift; the output goes through a buffer of
// 1000 records.
class ZShifter {
public:
    ZShifter(TFileVar& out, float depth, float dz) : out_(out), depth_(depth), dz_(dz) {
        buffer_.reserve(kShiftOutRecords);
    }

    void Take(TVectorRecord r) {
        switch (r.Op) {
            case op::ContourStart:
                if (r.Z > 0.0f) r.Z = 0.0f;
                start_ = r;
                startPending_ = true;
                Put(r);
                break;
            case op::Point:
                if (startPending_) Put(TVectorRecord{op::Point3D, start_.X, start_.Y, depth_ - dz_});
                Put(TVectorRecord{op::Point3D, r.X, r.Y, depth_ - dz_});
                startPending_ = false;
                break;
            case op::Point3D:
                r.Z = r.Z - dz_;
                Put(r);
                startPending_ = false;
                break;
            case op::ToolFeed:
                depth_ = r.Y;
                r.Y = r.Y - dz_;
                Put(r);
                break;
            default: Put(r); break;
        }
    }

    // Writes what the buffer holds; false after a short write.
    bool Flush() {
        if (buffer_.empty()) return ok_;
        uint16_t written = 0;
        const auto n = static_cast<uint16_t>(buffer_.size());
        BlockWriteChecked(out_, buffer_.data(), n, written);
        if (written < n) ok_ = false;
        buffer_.clear();
        return ok_;
    }
    bool Ok() const { return ok_; }

private:
    void Put(const TVectorRecord& r) {
        if (buffer_.size() == kShiftOutRecords) Flush();
        buffer_.push_back(r);
    }

    TFileVar& out_;
    float depth_;
    float dz_;
    TVectorRecord start_{};
    bool startPending_ = false;
    bool ok_ = true;
    std::vector<TVectorRecord> buffer_;
};

// ---- Layer distribution ------------------------------------------------------------------

// The layer file that the distributed records are appended to, with its output buffer
// of 5000 records.
class LayerAppender {
public:
    LayerAppender() { buffer_.reserve(kBlockRecords); }
    ~LayerAppender() { Close(); }
    LayerAppender(const LayerAppender&) = delete;
    LayerAppender& operator=(const LayerAppender&) = delete;

    // Opens the layer file of the pen read-write behind its last record (a missing file
    // is created first) and draws in the pen's colour from now on.
    void Open(int pen) {
        const std::string name = LayerFileName(pen);
        EnsureFileExists(name);
        AssignFileChecked(file_, name);
        ResetFileChecked(file_, kRecordSize, kReadWrite);
        if (file_.IsOpen()) {
            SeekFile(file_, FileSizeChecked(file_));
            CheckIOResult();
        } else {
            ok_ = false;
        }
        SetDrawColour(GetPenColour(static_cast<int16_t>(pen)));
    }
    void Close() {
        Flush();
        if (file_.IsOpen()) CloseFileChecked(file_);
    }
    void Put(const TVectorRecord& r) {
        if (buffer_.size() == kBlockRecords) Flush();
        buffer_.push_back(r);
    }
    // False once a layer file could not be opened or a write fell short.
    bool Ok() const { return ok_; }

private:
    void Flush() {
        if (buffer_.empty()) return;
        const auto n = static_cast<uint16_t>(buffer_.size());
        uint16_t written = 0;
        if (file_.IsOpen()) BlockWriteChecked(file_, buffer_.data(), n, written);
        if (written < n) ok_ = false;
        buffer_.clear();
    }

    TFileVar file_;
    std::vector<TVectorRecord> buffer_;
    bool ok_ = true;
};

// The layer of a pen record: round(X) mod MaxLayer with the remainder taking the sign
// of X; a negative pen (and a value that is not a number) counts as layer 0.
int PenOfRecord(float x) {
    if (!std::isfinite(x) || MaxLayer == 0) return 0;
    const double pen = std::fmod(std::nearbyint(static_cast<double>(x)), static_cast<double>(MaxLayer));
    return pen > 0.0 ? static_cast<int>(pen) : 0;
}

// The counted string in the 12 bytes of X, Y and Z of a tool-name record.
std::string NamePart(const TVectorRecord& r) {
    ShortString<11> part;
    std::memcpy(static_cast<void*>(&part), reinterpret_cast<const uint8_t*>(&r) + 1, sizeof part);
    return part.str();
}

}  // namespace

// ---- Extents ------------------------------------------------------------------------------

void GetFileBounds2D(const std::string& name, TExtentsPair2D& pair) {
    InitBounds2D(pair);
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, kRecordSize, kReadOnly);
    if (!f.IsOpen()) return;
    std::vector<TVectorRecord> block(kBlockRecords);
    uint16_t got = 0;
    do {
        BlockReadChecked(f, block.data(), kBlockRecords, got);
        for (uint16_t i = 0; i < got; ++i) Widen2D(pair, block[i]);
    } while (got == kBlockRecords);
    CloseFileChecked(f);
}

void GetChannelFileBounds(const std::string& name, bool recompute, TExtentsPair& pair) {
    RecordBufferHold buffer;
    uint8_t ch = 0;
    OpenChannel(name, kReadMode, ch, kReadOnly);
    uint16_t got = 0;
    if (ch != 0) ReadChannel(ch, 2, got);
    if (got == 0) {
        std::memset(static_cast<void*>(&pair), 0, sizeof pair);
        CloseOwnChannel(ch);
        return;
    }
    const TVectorRecord first = RecordBuffer[0];
    const TVectorRecord second = RecordBuffer[1];
    const bool head = got == 2 && first.Op == op::ExtentsMin && second.Op == op::ExtentsMax;
    if (head && !recompute) {
        pair.Min = first;
        pair.Max = second;
        CloseOwnChannel(ch);
        return;
    }
    InitBounds3D(pair);
    // With a head the scan goes on behind it.
    if (!head) SeekChannel(ch, 0);
    ScanChannel(ch, pair);
    CloseOwnChannel(ch);
}

void ScanFileBounds(const std::string& name, TExtentsPair& pair) {
    InitBounds3D(pair);
    RecordBufferHold buffer;
    uint8_t ch = 0;
    OpenChannel(name, kReadMode, ch, kReadOnly);
    if (ch == 0) return;
    ScanChannel(ch, pair);
    CloseOwnChannel(ch);
}

void GetFileBoundsPair2D(const std::string& name, bool recompute, TExtentsPair2D& pair) {
    TExtentsPair full{};
    GetChannelFileBounds(name, recompute, full);
    Reduce(full, pair);
}

void GetFileBoundsPair2DBuffered(const std::string& name, bool recompute, TExtentsPair2D& pair) {
    OwnRecordBuffer buffer;
    GetFileBoundsPair2D(name, recompute, pair);
}

void GetFileBounds3DBuffered(const std::string& name, bool recompute, TExtentsPair& pair) {
    OwnRecordBuffer buffer;
    GetChannelFileBounds(name, recompute, pair);
}

void GetArrayBounds(const TVectorArray& array, TExtentsPair& pair) {
    InitBounds3D(pair);
    if (!array.Records) return;
    const int32_t count = std::min(array.Count, array.Capacity);
    for (int32_t i = 0; i < count; ++i) Widen3D(pair, array.Records[i]);
}

void GetArrayBounds2D(const TVectorArray& array, TExtentsPair2D& pair) {
    TExtentsPair full{};
    GetArrayBounds(array, full);
    Reduce(full, pair);
}

// Every value is read before out is written, so out may be a or b.
void UnionBounds2DPair(const TExtentsPair2D& a, const TExtentsPair2D& b, TExtentsPair2D& out) {
    const uint8_t firstOp = a.Min.Op;
    const float minX = Smaller(a.Min.X, b.Min.X), minY = Smaller(a.Min.Y, b.Min.Y);
    const float maxX = Larger(a.Max.X, b.Max.X), maxY = Larger(a.Max.Y, b.Max.Y);
    out.Min.Op = firstOp;
    out.Min.X = minX;
    out.Min.Y = minY;
    out.Max.X = maxX;
    out.Max.Y = maxY;
}

void UnionBounds3D(const TExtentsPair& a, const TExtentsPair& b, TExtentsPair& out) {
    const uint8_t firstOp = a.Min.Op;
    const float minX = Smaller(a.Min.X, b.Min.X), minY = Smaller(a.Min.Y, b.Min.Y);
    const float minZ = Smaller(a.Min.Z, b.Min.Z);
    const float maxX = Larger(a.Max.X, b.Max.X), maxY = Larger(a.Max.Y, b.Max.Y);
    const float maxZ = Larger(a.Max.Z, b.Max.Z);
    out.Min.Op = firstOp;
    out.Min.X = minX;
    out.Min.Y = minY;
    out.Min.Z = minZ;
    out.Max.X = maxX;
    out.Max.Y = maxY;
    out.Max.Z = maxZ;
}

// ---- Z shift ---------------------------------------------------------------------------

// Stage 1: move the file to its backup name. Stage 2: read the backup block by block and
// write the shifted records under the file's own name. Stage 3: delete the backup, or,
// when anything fell short, put the backup back in place of the partial file.
bool ShiftFileZByToolDepth(const std::string& name, int16_t tool, float dz) {
    TToolRecord toolRecord{};
    GetToolRecord(toolRecord, tool);
    const float depth = toolRecord.FEt;

    const std::string backup = MakeBackupName(name);
    if (SameFile(name, backup)) return false;  // a file named *.BAK has no backup name of its own
    RenameFileTo(name, backup);
    if (!FileExistsPlain(backup) || FileExistsPlain(name)) return false;  // not moved: nothing changed

    const int32_t total = GetFileSizeBytes(backup) / kRecordSize;
    bool ok = false;
    {
        OwnRecordBuffer buffer;
        uint8_t in = 0;
        OpenChannel(backup, kReadMode, in, kReadOnly);
        TFileVar out;
        if (in != 0) {
            AssignFileChecked(out, name);
            RewriteFileChecked(out, kRecordSize);
        }
        if (in != 0 && out.IsOpen()) {
            ZShifter shifter(out, depth, dz);
            StartProgressHook(total);
            int32_t readPos = 0;
            uint16_t got = 0;
            do {
                SeekChannel(in, readPos);
                ReadChannel(in, kBlockRecords, got);
                readPos += got;
                StepProgressHook(readPos);
                for (uint16_t i = 0; i < got; ++i) shifter.Take(RecordBuffer[i]);
            } while (got == kBlockRecords && shifter.Ok());
            ok = shifter.Flush() && readPos == total;
        }
        if (out.IsOpen()) CloseFileChecked(out);
        CloseOwnChannel(in);
    }
    if (ok) {
        DeleteFileIfExists(backup);
        return true;
    }
    // The partial file goes; the original comes back under its name.
    RenameFileTo(backup, name);
    return false;
}

void ConfirmZShift(const std::string& name, int16_t tool, float dz) {
    const std::string text =
        Message(1673) + "\r\n" + FormatNumber(8, 3, dz) + "mm" + "\r\n" + Message(1674);
    if (AskYesNo(CutTo255(text))) ShiftFileZByToolDepth(name, tool, dz);
}

void ShiftZToZero(const std::string& name, int16_t tool) {
    TExtentsPair pair{};
    GetFileBounds3DBuffered(name, true, pair);
    const float lowest = pair.Min.Z;
    if (std::fabs(lowest) > 0.01f) ConfirmZShift(name, tool, lowest);
}

// ---- Copies -------------------------------------------------------------------------------

bool CopyFileBytesAppend(const std::string& source, const std::string& target, bool append) {
    if (SameFile(source, target)) return false;
    TFileVar in;
    AssignFileChecked(in, source);
    ResetFileChecked(in, 1, kReadOnly);
    if (!in.IsOpen()) return false;
    const int32_t size = FileSizeChecked(in);

    TFileVar out;
    if (append) EnsureFileExists(target);
    AssignFileChecked(out, target);
    if (append) {
        ResetFileChecked(out, 1, kReadWrite);
        if (out.IsOpen()) {
            SeekFile(out, FileSizeChecked(out));
            CheckIOResult();
        }
    } else {
        RewriteFileChecked(out, 1);
    }
    if (!out.IsOpen()) {
        CloseFileChecked(in);
        return false;
    }

    std::vector<uint8_t> block(kByteBlock);
    int32_t copied = 0;
    uint16_t got = 0, written = 0;
    do {
        BlockReadChecked(in, block.data(), kByteBlock, got);
        written = 0;
        if (got > 0) BlockWriteChecked(out, block.data(), got, written);
        copied += written;
    } while (got == kByteBlock && written == got);
    CloseFileChecked(out);
    CloseFileChecked(in);
    return copied == size;
}

bool CopyVectorFileWhole(const std::string& source, const std::string& target) {
    if (SameFile(source, target)) return false;
    OwnRecordBuffer buffer;
    uint8_t in = 0;
    OpenChannel(source, kReadMode, in, kReadOnly);
    if (in == 0) return false;
    const int32_t total = ChannelRecordCount(in);
    uint8_t out = 0;
    OpenChannel(target, kWriteMode, out, kReadWrite);
    if (out == 0) {
        CloseOwnChannel(in);
        return false;
    }
    int32_t copied = 0;
    uint16_t got = 0, written = 0;
    do {
        ReadChannel(in, kBlockRecords, got);
        written = 0;
        if (got > 0) WriteChannel(out, got, written);
        copied += written;
    } while (got == kBlockRecords && written == got);
    CloseOwnChannel(out);
    CloseOwnChannel(in);
    return copied == total;
}

int32_t CopyRecordRange(TFileVar& source, TFileVar& target, int32_t first, int32_t last, uint8_t replaceOp) {
    // The block buffer holds 13-byte records: files of any other record size would
    // move blocks of another size through it.
    if (source.recordSize != kRecordSize || target.recordSize != kRecordSize) return 0;
    first = std::max(first, 0);
    if (last < first) return 0;
    std::vector<TVectorRecord> block(static_cast<size_t>(std::min<int64_t>(kBlockRecords, int64_t{last} - first + 1)));
    SeekFile(source, first);
    CheckIOResult();
    int32_t position = first;
    int32_t copied = 0;
    bool firstBlock = true;
    while (position <= last) {
        const auto want = static_cast<uint16_t>(std::min<int64_t>(kBlockRecords, int64_t{last} - position + 1));
        uint16_t got = 0, written = 0;
        BlockReadChecked(source, block.data(), want, got);
        if (got == 0) break;
        if (firstBlock && replaceOp != 0) block[0].Op = replaceOp;
        firstBlock = false;
        BlockWriteChecked(target, block.data(), got, written);
        copied += written;
        position += got;
        if (got < want || written < got) break;
    }
    return copied;
}

bool WriteVectorRecords(const std::string& name, const std::vector<TVectorRecord>& records, bool append) {
    TFileVar f;
    AssignFileChecked(f, name);
    if (append && FileOrMatchExists(name)) {
        ResetFileChecked(f, kRecordSize, kReadWrite);
        if (f.IsOpen()) SeekFile(f, FileSizeOf(f));
    } else {
        RewriteFileChecked(f, kRecordSize);
    }
    if (!f.IsOpen()) return false;
    bool ok = true;
    for (size_t i = 0; i < records.size() && ok; i += kBlockRecords) {
        const auto n = static_cast<uint16_t>(std::min<size_t>(kBlockRecords, records.size() - i));
        uint16_t done = 0;
        BlockWriteChecked(f, records.data() + i, n, done);
        ok = done == n;
    }
    CloseFileChecked(f);
    return ok;
}

// ---- Other services ---------------------------------------------------------------------

std::string FrameFileName() {
    const std::string name = WorkFilePath(kFrameFile);
    if ((DisplayFlags & kDisplayFrameFile) == 0 || !FileOrMatchExists(name)) return "";
    return GetRecordCount(name) > 3 ? name : "";
}

// Stage 1: the tool table into memory. Stage 2: the records into the layer files, pen by
// pen, tool names on the way. Stage 3: the tool table back into the store.
namespace {

// The layer of a pen record when pens count modulo MaxLayer + 1; 0 for a negative pen and
// for one that is not a number.
int PenOfRecordAllLayers(float x) {
    if (!std::isfinite(x)) return 0;
    const double pen = std::fmod(std::nearbyint(static_cast<double>(x)), static_cast<double>(MaxLayer) + 1.0);
    return pen > 0.0 ? static_cast<int>(pen) : 0;
}

bool DistributeByPen(const std::string& name, int (*penOf)(float)) {
    std::vector<TToolRecord> tools(kToolCount);
    constexpr auto kTableBytes = static_cast<uint16_t>(kToolCount * sizeof(TToolRecord));
    ReadParamSection(kToolTableSection, tools.data(), kTableBytes);

    // Every layer met stays open with its own buffer, so that a file whose pens change at
    // every contour does not reopen a layer file each time. The appenders are kept by file
    // name: two pens of one layer file (a current layer beyond MaxLayer and the pen that
    // maps to the same file) share one, where two would write over each other's records.
    std::map<std::string, std::unique_ptr<LayerAppender>> layers;
    auto select = [&layers](int pen) -> LayerAppender& {
        auto& slot = layers[LayerFileName(pen)];
        if (!slot) {
            slot = std::make_unique<LayerAppender>();
            slot->Open(pen);
        } else {
            SetDrawColour(GetPenColour(static_cast<int16_t>(pen)));
        }
        return *slot;
    };
    int pen = CurrentLayer;
    LayerAppender* layer = &select(pen);
    auto allOk = [&layers]() {
        for (const auto& [file, l] : layers)
            if (!l->Ok()) return false;
        return true;
    };

    {
        OwnRecordBuffer buffer;
        uint8_t in = 0;
        OpenChannel(name, kReadMode, in, kReadOnly);
        int takeNames = -1;  // not asked yet; then 1 Yes, 0 No
        bool firstPartKept = false;
        std::string firstPart;
        uint16_t got = 0;
        if (in != 0) {
            do {
                ReadChannel(in, kBlockRecords, got);
                for (uint16_t i = 0; i < got; ++i) {
                    const TVectorRecord r = RecordBuffer[i];
                    switch (r.Op) {
                        case op::Point:
                        case op::ContourStart:
                        case op::Point3D:
                            layer->Put(r);
                            DrawRecordHook(r);
                            break;
                        case op::PenChange: {
                            const int next = penOf(r.X);
                            if (next != pen) {
                                pen = next;
                                layer = &select(pen);
                            }
                            break;
                        }
                        case op::ToolName1:
                            if (takeNames < 0) takeNames = AskYesNoTwoLines(Message(1637), Message(44)) ? 1 : 0;
                            if (takeNames == 1) {
                                firstPart = NamePart(r);
                                firstPartKept = true;
                            }
                            break;
                        case op::ToolName2:
                            if (takeNames == 1 && firstPartKept) {
                                std::string toolName = firstPart;
                                if (!toolName.empty()) toolName.pop_back();
                                toolName += NamePart(r);
                                if (!toolName.empty() && toolName.back() == '\0') toolName.pop_back();
                                if (pen >= 0 && pen < kToolCount) tools[static_cast<size_t>(pen)].Name = toolName;
                                firstPartKept = false;
                                firstPart.clear();
                            }
                            break;
                        default: break;
                    }
                }
            } while (got == kBlockRecords && allOk());
        }
        FlushDrawnRecordsHook();
        CloseOwnChannel(in);
    }
    for (auto& [file, l] : layers) l->Close();
    WriteParamSection(kToolTableSection, tools.data(), kTableBytes);
    return allOk();
}

}  // namespace

bool ListToolUsage(const std::string& name) { return DistributeByPen(name, PenOfRecord); }

bool DistributePensToLayers(const std::string& name) { return DistributeByPen(name, PenOfRecordAllLayers); }

}  // namespace zevo
