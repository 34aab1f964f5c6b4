/*
 * Saves work files and the plate rectangle as a byte stream in memory and puts them back for undo
 * and redo. A stream begins with a head marker that names the saved parts, then each part follows
 * as a marker and its bytes. WriteSnapshot builds the stream through the part writers, and
 * RestoreStream walks it marker by marker. Stores move between levels by handing over their
 * blocks, with level 0 the newest, and a target must be emptied before a move. A negative Status
 * blocks reading and writing until the store is cleared.
 */
#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/UndoStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RamFile.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"

namespace zevo {

TUndoStore UndoStores[kUndoLevels];
TUndoStore RedoStores[kRedoLevels];
ShortString<255> ReliefObjectFileName{kParkingFile};
Hook<void(uint8_t, bool)> DrawPenButtonHook;
Hook<void(int16_t, const std::string&, uint16_t, uint16_t)> WriteStatusLineHook;
Hook<void()> SignalErrorHook;
Hook<void(const TWorldRect&)> UndoPlateRestoredHook;
Hook<void(const uint8_t*)> SignTextHeaderHook;
Hook<void()> NewSignTextHeaderHook;

// The store owns its blocks as raw arrays, so a store on the heap, as UndoRedo uses for a redo,
// would leak them without this.
TUndoStore::~TUndoStore() { ClearUndoStore(*this); }

namespace {

// Files are copied in pieces of this size (the property file in pieces of 65,013).
constexpr int32_t kCopyPiece = 65000;
constexpr int32_t kPropertyCopyPiece = 65013;
// Must be at least as large as the largest copy piece, and each piece must fit the 16-bit counts
// of the block read and write calls.
constexpr int32_t kCopyBufferSize = 65013;
constexpr int32_t kMarkerSize = static_cast<int32_t>(sizeof(TVectorRecord));
constexpr int32_t kPlateSize = static_cast<int32_t>(sizeof(TWorldRect));

// A name without a folder lives in the work folder.
std::string ResolveWorkName(const std::string& name) {
    if (name.empty() || !GetFolderOf(name).empty()) return name;
    return WorkFilePath(name);
}

// Goes into each marker written, so that restoring a part also brings back which buffer was in use
// at the time of the snapshot.
uint16_t ActiveFlag() { return ActiveBufferInUse == 1 ? kUndoActiveFlag : 0; }

// The copy buffer of one snapshot or one undo.
struct TCopyBuffer {
    // A failed allocation gives a null pointer instead of an exception; both users of the buffer
    // test for it.
    std::unique_ptr<uint8_t[]> bytes{new (std::nothrow) uint8_t[kCopyBufferSize]};
};

// Copies a file into the store behind its marker(s). head (when not null) receives the
// first headSize bytes of the file when it has that many; headFilled tells.
bool CopyFileIntoStore(const std::string& name, float x, uint16_t part, TUndoStore& store, int32_t piece,
                       void* head, int32_t headSize, bool* headFilled) {
    if (headFilled) *headFilled = false;
    // A missing file is saved as a marker with a count of 0 and is no failure. Undo then creates
    // the file anew with no bytes in it.
    if (!FileExistsPlain(name)) return WriteUndoMarker(0.0f, x, part, store);

    TCopyBuffer buffer;
    if (!buffer.bytes) {
        store.Status = -2;
        ReportRamFileError(store.Status);
        return false;
    }
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 1, 0);
    if (!f.IsOpen()) return false;
    int32_t size = 0;
    bool ok = CheckedOk([&] { size = FileSizeChecked(f); });
    // A file that cannot fit into a store can never be saved whole: the store is full.
    if (ok && size >= kUndoCapacity) {
        store.Status = -2;
        ReportRamFileError(store.Status);
        ok = false;
    }

    int32_t remaining = size;
    bool first = true;
    // The test of first lets an empty file pass once, so that it still gets its marker and is
    // emptied again on undo.
    while (ok && (first || remaining > 0)) {
        // A file longer than kUndoMarkerSizeLimit is spread over several markers: the first
        // carries the part code, the later ones kUndoContinuation. The count travels in a float,
        // which holds whole numbers exactly only up to 16,777,216, so a larger limit could put the
        // reader out of step with the stream.
        const int32_t chunk = std::min(remaining, kUndoMarkerSizeLimit);
        const uint16_t code = first ? part : kUndoContinuation;
        ok = WriteUndoMarker(static_cast<float>(chunk), x, code, store);
        int32_t left = chunk;
        while (ok && left > 0) {
            const uint16_t want = static_cast<uint16_t>(std::min(left, piece));
            uint16_t got = 0;
            // A short read counts as a failure, because the marker already promises chunk bytes
            // and the next marker must follow right behind them.
            ok = CheckedOk([&] { BlockReadChecked(f, buffer.bytes.get(), want, got); }) && got == want;
            if (!ok) break;
            // Only the first piece of the file can supply the head, and only when that piece
            // covers it whole; otherwise headFilled stays false.
            if (first && left == chunk && head && got >= headSize) {
                std::memcpy(head, buffer.bytes.get(), static_cast<size_t>(headSize));
                if (headFilled) *headFilled = true;
            }
            int32_t written = 0;
            UndoStoreWrite(store, buffer.bytes.get(), got, written);
            ok = written == got;
            left -= got;
        }
        remaining -= chunk;
        first = false;
    }
    CloseFileChecked(f);
    return ok;
}

// Writes count bytes from the store into the open file. A failing write ends the
// writing; the rest of the bytes is passed over. False when the store could not
// deliver the bytes.
bool CopyStoreIntoFile(TFileVar& f, int32_t count, TUndoStore& store, void* head, int32_t headSize,
                       bool* headFilled) {
    TCopyBuffer buffer;
    const int32_t end = store.Position + count;
    // Checks the whole range before the first byte is copied, so a count that reaches past
    // HighWater is refused and not half delivered.
    if (count < 0 || end > store.HighWater || end < store.Position) return false;
    // Without a buffer nothing can be written, but the store still steps over the bytes. The next
    // read then finds the following marker, and the result is true because the stream itself is
    // intact.
    if (!buffer.bytes) {
        UndoStoreSeek(store, end);
        return true;
    }
    // A file that did not open, or a write that falls short, turns writing off while the loop goes
    // on reading, which keeps Position in step with the markers.
    bool writing = f.IsOpen();
    int32_t left = count;
    bool first = true;
    while (left > 0) {
        const int32_t want = std::min(left, kCopyPiece);
        int32_t got = 0;
        UndoStoreRead(store, buffer.bytes.get(), want, got);
        if (got != want) return false;
        if (first && head && got >= headSize) {
            std::memcpy(head, buffer.bytes.get(), static_cast<size_t>(headSize));
            if (headFilled) *headFilled = true;
        }
        first = false;
        if (writing) {
            uint16_t done = 0;
            BlockWriteChecked(f, buffer.bytes.get(), static_cast<uint16_t>(got), done);
            if (done != got) writing = false;
        }
        left -= got;
    }
    return true;
}

// Restores a part into a file: created anew, or (append) continued at its end.
bool RestoreFileBytes(const std::string& name, int32_t count, TUndoStore& store, bool append, void* head = nullptr,
                      int32_t headSize = 0, bool* headFilled = nullptr) {
    TFileVar f;
    AssignFileChecked(f, name);
    if (append) {
        ResetFileChecked(f, 1, 2);
        if (f.IsOpen()) {
            SeekFile(f, FileSizeOf(f));
            // If the end cannot be reached the file is closed, so the continuation is not written
            // over the beginning. CopyStoreIntoFile then passes over its bytes.
            if (CheckIOResult() != 0) CloseFileChecked(f);
        }
    } else {
        RewriteFileChecked(f, 1);
    }
    const bool intact = CopyStoreIntoFile(f, count, store, head, headSize, headFilled);
    if (f.IsOpen()) CloseFileChecked(f);
    return intact;
}

int32_t RoundToInt(float value) {
    // NaN and infinities give 0, and the clamp comes before the cast because converting a double
    // outside the int32_t range is undefined.
    if (!std::isfinite(value)) return 0;
    const double r = std::nearbyint(static_cast<double>(value));
    return static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

uint8_t LayerOfMarker(float x) {
    return static_cast<uint8_t>(std::clamp<int32_t>(RoundToInt(x), 0, MaxLayer));
}

// The parts of the stream put back. Returns the number of parts restored.
int RestoreStream(TUndoStore& store) {
    UndoStoreSeek(store, 0);
    TVectorRecord marker{};
    int32_t got = 0;
    UndoStoreRead(store, &marker, kMarkerSize, got);
    // The first marker is the head of the stream. If it is cut short or is no pen change record,
    // the store holds no snapshot and no file is touched.
    if (got < kMarkerSize || marker.Op != op::PenChange) return 0;

    int restored = 0;
    std::string lastFile;  // the file a continuation goes on with
    for (;;) {
        UndoStoreRead(store, &marker, kMarkerSize, got);
        // This is also the regular way out: at the end of the stream the read delivers 0 bytes.
        if (got < kMarkerSize || marker.Op != op::PenChange) break;
        // Z holds the part code plus the active flag. The flag is taken off before the switch,
        // otherwise parts saved with the active buffer in use would match no case.
        const int32_t code = RoundToInt(marker.Z);
        ActiveBufferInUse = (code & kUndoActiveFlag) ? 1 : 0;
        const int32_t part = code & ~static_cast<int32_t>(kUndoActiveFlag);
        // The Y of a plate marker is no byte count; the rectangle always takes kPlateSize bytes
        // and is read in its own case.
        const int32_t count = part == kUndoPlate ? 0 : RoundToInt(marker.Y);
        bool intact = true;
        switch (part) {
            case kUndoCurrentLayer:
            case kUndoAllLayers:
                lastFile = WorkFilePath(LayerFileNameBare(RoundToInt(marker.X)));
                intact = RestoreSnapshotFile(lastFile, count, store);
                break;
            case kUndoActiveObjects:
                lastFile = WorkFilePath(kActiveObjectsFile);
                intact = RestoreSnapshotFile(lastFile, count, store);
                // Bringing back the active objects also makes their buffer the one in use and
                // their layer the current one, and the pen button is redrawn to match.
                ActiveBufferInUse = 1;
                CurrentLayer = LayerOfMarker(marker.X);
                DrawPenButtonHook(CurrentLayer, false);
                break;
            case kUndoSignTexts:
                lastFile = WorkFilePath(kSignTextFile);
                intact = RestoreTextObjects(count, store);
                break;
            case kUndoProperties:
                lastFile = WorkFilePath(kPropertyFile);
                intact = RestoreSnapshotFile(lastFile, count, store);
                break;
            case kUndoParkedObjects:
                lastFile = WorkFilePath(kParkingFile);
                intact = RestoreSnapshotFile(lastFile, count, store);
                break;
            case kUndoReliefObjects:
                lastFile = WorkFilePath(LayerFileNameBare(RoundToInt(marker.X)));
                intact = RestoreSnapshotFile(lastFile, count, store);
                // Relief results computed from the old objects no longer hold.
                DeleteRoTmrFiles();
                break;
            case kUndoPlate: {
                TWorldRect plate;
                UndoStoreRead(store, &plate, kPlateSize, got);
                intact = got == kPlateSize;
                if (intact) {
                    PlateRect = plate;
                    UndoPlateRestoredHook(plate);
                }
                break;
            }
            case kUndoContinuation:
                // Appends to the file of the part before it. A continuation with no such part
                // means a broken stream and ends the restore.
                intact = !lastFile.empty() && RestoreFileBytes(lastFile, count, store, true);
                break;
            default:
                // Unknown parts carry no bytes of their own.
                break;
        }
        // After a part that was not delivered whole, Position may lie inside file bytes, and
        // reading on would take data for a marker. Parts already restored stay restored.
        if (!intact) break;
        // Continuations belong to the part they extend, so a file split into three pieces counts
        // once.
        if (part != kUndoContinuation) ++restored;
    }
    return restored;
}

}  // namespace

// ---- Module state ---------------------------------------------------------------------

void ResetUndoStores() {
    FreeUndoStores();
    ReliefObjectFileName = kParkingFile;
}

std::string LayerFileNameBare(int layer) {
    // The layer is limited to 0..MaxLayer: 7 gives "Layer7.TMP" and -1 gives "Layer0.TMP".
    const int n = std::clamp<int>(layer, 0, MaxLayer);
    return "Layer" + std::to_string(n) + ".TMP";
}

// ---- Store primitives -----------------------------------------------------------------

void ClearUndoStore(TUndoStore& store) {
    // Besides freeing memory this is what makes a store usable again after an error, since Status
    // goes back to 0.
    for (uint8_t*& block : store.Blocks) {
        delete[] block;
        block = nullptr;
    }
    store.HighWater = 0;
    store.Position = 0;
    store.Status = 0;
}

void UndoStoreSeek(TUndoStore& store, int32_t position) {
    store.Position = position;
    // Seeking past the end extends the store without allocating anything. Reading such a gap in a
    // block that was never written ends with Status -1.
    if (position > store.HighWater) store.HighWater = position;
}

void UndoStoreAllocBlock(TUndoStore& store, int32_t index) {
    if (index < 0 || index >= kUndoMaxBlocks) {
        store.Status = -2;
        return;
    }
    // Refuses to replace a block in place, as its bytes would be lost and its memory leaked.
    if (store.Blocks[index]) {
        store.Status = -1;
        return;
    }
    store.Blocks[index] = new (std::nothrow) uint8_t[kUndoBlockSize];
    if (!store.Blocks[index]) store.Status = -2;
}

void UndoStoreWrite(TUndoStore& store, const void* source, int32_t count, int32_t& written) {
    written = 0;
    // An earlier error is kept: once Status is negative, further writes do nothing and report 0
    // bytes, so callers only have to compare written with count.
    if (count <= 0 || store.Status < 0) return;
    if (store.Position < 0) store.Status = -1;
    const auto* from = static_cast<const uint8_t*>(source);
    int32_t copied = 0;
    while (store.Status >= 0 && copied < count) {
        const int32_t block = store.Position / kUndoBlockSize;
        const int32_t offset = store.Position % kUndoBlockSize;
        if (block >= kUndoMaxBlocks) {
            store.Status = -2;
            break;
        }
        // Blocks are created on the first write that touches them, so an unused store costs no
        // block memory.
        if (!store.Blocks[block]) UndoStoreAllocBlock(store, block);
        if (store.Status < 0) break;
        // Copies up to the end of the block at most. With 10 bytes left in the block and 25 to
        // write, the first pass copies 10 and the second puts 15 at the start of the next block.
        const int32_t n = std::min(count - copied, kUndoBlockSize - offset);
        std::memcpy(store.Blocks[block] + offset, from + copied, static_cast<size_t>(n));
        store.Position += n;
        copied += n;
    }
    store.HighWater = std::max(store.HighWater, store.Position);
    // After an error written stays 0 even if some blocks were filled, so a partial write is never
    // taken for a success.
    if (store.Status < 0) {
        ReportRamFileError(store.Status);
        return;
    }
    written = copied;
}

void UndoStoreRead(TUndoStore& store, void* target, int32_t count, int32_t& read) {
    read = 0;
    // Reading at the end is no error: it gives 0 bytes and leaves Status alone, which
    // RestoreStream relies on to finish.
    if (count <= 0 || store.Position >= store.HighWater || store.Status < 0) return;
    if (store.Position < 0) store.Status = -1;
    auto* to = static_cast<uint8_t*>(target);
    // A request that reaches past HighWater is shortened to what is there; callers that need the
    // full count compare it with read.
    const int32_t wanted = std::min(count, store.HighWater - store.Position);
    int32_t copied = 0;
    while (store.Status >= 0 && copied < wanted) {
        const int32_t block = store.Position / kUndoBlockSize;
        const int32_t offset = store.Position % kUndoBlockSize;
        if (block >= kUndoMaxBlocks) {
            store.Status = -3;
            break;
        }
        if (!store.Blocks[block]) {
            store.Status = -1;
            break;
        }
        const int32_t n = std::min(wanted - copied, kUndoBlockSize - offset);
        std::memcpy(to + copied, store.Blocks[block] + offset, static_cast<size_t>(n));
        store.Position += n;
        copied += n;
    }
    if (store.Status < 0) {
        ReportRamFileError(store.Status);
        return;
    }
    read = copied;
}

void MoveUndoStore(TUndoStore& from, TUndoStore& to) {
    // Without this test a filled store moved onto itself would be reported as an occupied target.
    if (&from == &to) return;
    // The target must be empty. A filled one is not overwritten: both stores keep their bytes but
    // are marked with an error, which blocks them until they are cleared.
    if (to.HighWater != 0) {
        from.Status = -1;
        to.Status = -1;
        ReportRamFileError(-1);
        return;
    }
    // An empty target may still own blocks (a seek back to 0 after a write).
    ClearUndoStore(to);
    to.HighWater = from.HighWater;
    to.Position = from.Position;
    to.Status = from.Status;
    std::copy(std::begin(from.Blocks), std::end(from.Blocks), std::begin(to.Blocks));
    // The blocks now belong to the target. Leaving the old pointers in place would make both
    // stores free the same memory.
    std::fill(std::begin(from.Blocks), std::end(from.Blocks), nullptr);
    from.HighWater = 0;
    from.Position = 0;
    from.Status = 0;
}

void ClearRedoStores() {
    for (TUndoStore& store : RedoStores) ClearUndoStore(store);
}

void ShiftUndoStoresDown() {
    // Runs from the oldest level to the newest so that each target has just been vacated: level 1
    // goes to 2 before level 0 goes to 1. The caller has to clear the last level first, and level
    // 0 ends up empty.
    for (int level = kUndoLevels - 1; level > 0; --level) MoveUndoStore(UndoStores[level - 1], UndoStores[level]);
}

void ShiftUndoStoresUp() {
    // Runs the other way for the same reason: level 1 fills the vacated level 0, then level 2
    // fills level 1. Level 0 has to be empty beforehand, and the last level is empty afterwards.
    for (int level = 0; level < kUndoLevels - 1; ++level) MoveUndoStore(UndoStores[level + 1], UndoStores[level]);
}

void ShiftRedoStoresDown() { MoveUndoStore(RedoStores[0], RedoStores[1]); }
void ShiftRedoStoresUp() { MoveUndoStore(RedoStores[1], RedoStores[0]); }

// Reserves nothing; it only empties the stores, as UndoStoreWrite gets blocks when they are
// needed.
void AllocUndoStores() { FreeUndoStores(); }

void FreeUndoStores() {
    for (TUndoStore& store : UndoStores) ClearUndoStore(store);
    ClearRedoStores();
}

// ---- Part writers ------------------------------------------------------------------------

bool WriteUndoMarker(float y, float x, uint16_t part, TUndoStore& store) {
    TVectorRecord marker{};
    marker.Op = op::PenChange;
    marker.X = x;
    marker.Y = y;
    // Adding the flag works like setting a bit only while part does not contain it already, which
    // is why WriteSnapshot strips it from the mask first.
    marker.Z = static_cast<float>(part + ActiveFlag());
    int32_t written = 0;
    UndoStoreWrite(store, &marker, kMarkerSize, written);
    return written == kMarkerSize;
}

bool SnapshotFile(const std::string& name, float x, uint16_t part, TUndoStore& store) {
    return CopyFileIntoStore(name, x, part, store, kCopyPiece, nullptr, 0, nullptr);
}

// The whole file, so that undo gives it back byte for byte (line frames included).
bool SnapshotTextObjects(TUndoStore& store) {
    uint8_t head[kSignTextHeaderSize];
    bool headFilled = false;
    const bool ok = CopyFileIntoStore(WorkFilePath(kSignTextFile), -2.0f, kUndoSignTexts, store, kCopyPiece, head,
                                      kSignTextHeaderSize, &headFilled);
    // The header just saved is handed to the hook as well, but only if the file was long enough to
    // hold a whole one.
    if (headFilled) SignTextHeaderHook(head);
    return ok;
}

bool SnapshotPropertyFile(TUndoStore& store) {
    return CopyFileIntoStore(WorkFilePath(kPropertyFile), -3.0f, kUndoProperties, store, kPropertyCopyPiece, nullptr, 0,
                             nullptr);
}

bool SnapshotPlateRect(TUndoStore& store) {
    // The 2.0 in Y is not the size of the data that follows; the reader takes kPlateSize bytes
    // whatever it says.
    if (!WriteUndoMarker(2.0f, -4.0f, kUndoPlate, store)) return false;
    int32_t written = 0;
    UndoStoreWrite(store, &PlateRect, kPlateSize, written);
    return written == kPlateSize;
}

// ---- Part readers ------------------------------------------------------------------------

bool RestoreSnapshotFile(const std::string& name, int32_t byteCount, TUndoStore& store) {
    return RestoreFileBytes(name, byteCount, store, false);
}

bool RestoreTextObjects(int32_t byteCount, TUndoStore& store) {
    // A file without a whole header stands for a new sign text. The defaults are set
    // first: setting them writes a header, which the restore then replaces.
    if (byteCount < kSignTextHeaderSize) NewSignTextHeaderHook();
    uint8_t head[kSignTextHeaderSize];
    bool headFilled = false;
    const bool intact = RestoreFileBytes(WorkFilePath(kSignTextFile), byteCount, store, false, head,
                                         kSignTextHeaderSize, &headFilled);
    // Passes on the header found in the restored bytes, so the program's copy follows the file.
    // With fewer bytes than a header the defaults set above stay in force.
    if (headFilled) SignTextHeaderHook(head);
    return intact;
}

// ---- The stream ---------------------------------------------------------------------------

bool WriteSnapshot(TUndoStore& store, uint16_t parts) {
    parts = static_cast<uint16_t>(parts & ~kUndoActiveFlag);
    // With no parts asked for the store is left as it was, old content included, and the result is
    // still true.
    if (parts == 0) return true;
    HideSoftwareCursor();
    ClearUndoStore(store);

    // The head marker carries the whole part mask in Z. UndoRedo reads it back to save the same
    // parts of the present state before it replaces them.
    bool ok = WriteUndoMarker(1.0f, -1.0f, parts, store);
    const float current = static_cast<float>(CurrentLayer);
    if (ok && (parts & kUndoCurrentLayer))
        ok = SnapshotFile(WorkFilePath(LayerFileNameBare(CurrentLayer)), current, kUndoCurrentLayer, store);
    // Active objects are saved only while their buffer is in use, although the head mask may name
    // them in either case.
    if (ok && (parts & kUndoActiveObjects) && ActiveBufferInUse == 1)
        ok = SnapshotFile(WorkFilePath(kActiveObjectsFile), current, kUndoActiveObjects, store);
    if (parts & kUndoAllLayers) {
        for (int n = 0; ok && n <= MaxLayer && n <= 50; ++n)
            ok = SnapshotFile(WorkFilePath(LayerFileNameBare(n)), static_cast<float>(n), kUndoAllLayers, store);
    }
    if (ok && (parts & kUndoSignTexts)) ok = SnapshotTextObjects(store);
    if (ok && (parts & kUndoProperties)) ok = SnapshotPropertyFile(store);
    if (ok && (parts & kUndoParkedObjects))
        ok = SnapshotFile(WorkFilePath(kParkingFile), -4.0f, kUndoParkedObjects, store);
    if (ok && (parts & kUndoReliefObjects))
        ok = SnapshotFile(ResolveWorkName(ReliefObjectFileName.str()), static_cast<float>(ReliefObjectLayer),
                          kUndoReliefObjects, store);
    if (ok && (parts & kUndoPlate)) ok = SnapshotPlateRect(store);

    // A snapshot that broke off is thrown away whole, so a store holds a complete stream or is
    // empty. HighWater 0 is what UndoRedo recognises as an empty level.
    if (!ok) {
        ClearUndoStore(store);
        return false;
    }
    store.Position = 0;
    return true;
}

// The result still contains the active flag when it was set, so a caller that wants the bare parts
// masks it off. A store without a valid head gives 0.
int32_t ReadSnapshotParts(TUndoStore& store) {
    UndoStoreSeek(store, 0);
    if (store.HighWater < kMarkerSize) return 0;
    TVectorRecord head{};
    int32_t got = 0;
    UndoStoreRead(store, &head, kMarkerSize, got);
    if (got < kMarkerSize || head.Op != op::PenChange) return 0;
    return RoundToInt(head.Z);
}

// ---- Commands --------------------------------------------------------------------------

bool CheckSnapshotSpace(uint16_t parts) {
    // Summed in 64 bits, so that many large files cannot overflow the total before it is compared
    // with the capacity.
    int64_t sum = 0;
    auto addFile = [&sum](const std::string& name) {
        const int64_t size = GetFileSizeBytes(name);
        if (size > 0) sum += size + kMarkerSize;
    };
    auto addLayer = [&sum](int layer) {
        if (layer < 0 || layer > 50) return;
        const int64_t count = LayerRecordCount[layer];
        // A layer is measured by its record count, not by its file. A marker is itself a
        // TVectorRecord, so kMarkerSize is also the size of one record: 100 records add 101 times
        // that size.
        if (count > 0) sum += count * kMarkerSize + kMarkerSize;
    };
    if (parts & kUndoCurrentLayer) addLayer(CurrentLayer);
    if ((parts & kUndoActiveObjects) && ActiveBufferInUse == 1) addFile(WorkFilePath(kActiveObjectsFile));
    if (parts & kUndoAllLayers)
        for (int n = 0; n <= MaxLayer; ++n) addLayer(n);
    if (parts & kUndoSignTexts) addFile(WorkFilePath(kSignTextFile));
    if (parts & kUndoProperties) addFile(WorkFilePath(kPropertyFile));
    if (parts & kUndoParkedObjects) addFile(WorkFilePath(kParkingFile));
    if (parts & kUndoReliefObjects) addFile(ResolveWorkName(ReliefObjectFileName.str()));
    if (parts & kUndoPlate) sum += 39;
    if (sum < kUndoCapacity) return true;

    WriteStatusLineHook(0, "Too little storage capacity for data back-up.", kColourWhite, kColourActiveObjects);
    WriteStatusLineHook(1, "UnDo is not available!", kColourWhite, kColourActiveObjects);
    SignalErrorHook();
    return false;
}

void TakeUndoSnapshot(uint16_t parts) {
    // Comes before any store is touched, so a refused snapshot leaves the undo and redo levels as
    // they are.
    if (!CheckSnapshotSpace(parts)) return;
    // A new change starts from the present state, to which the saved redo states no longer fit.
    ClearRedoStores();
    // The oldest snapshot is given up here; the shift would otherwise find its last target
    // occupied and fail.
    ClearUndoStore(UndoStores[kUndoLevels - 1]);
    ShiftUndoStoresDown();
    // If writing fails level 0 is left empty, and the next undo reports that and moves the older
    // levels up.
    WriteSnapshot(UndoStores[0], parts);
}

void TakeLayerUndoSnapshot(uint8_t layer) {
    const uint8_t saved = CurrentLayer;
    // The snapshot takes both the file name and the layer number in its marker from CurrentLayer,
    // so the layer is switched for the call and put back afterwards.
    CurrentLayer = layer;
    TakeUndoSnapshot(kUndoCurrentLayer);
    CurrentLayer = saved;
}

bool UndoRedo(uint16_t redo) {
    CommandCode = 2;
    TUndoStore& source = redo ? RedoStores[0] : UndoStores[0];
    bool restored = false;
    if (source.HighWater < 1) {
        ShowErrorMessage(42);
        // An empty undo level (a dropped snapshot, or one of no parts) must not hide
        // the older levels behind it.
        if (!redo) ShiftUndoStoresUp();
    } else {
        // Has to be read before the source is restored and cleared, because it decides which parts
        // of the present state are saved.
        const auto parts = static_cast<uint16_t>(ReadSnapshotParts(source) & ~kUndoActiveFlag);
        // The state about to be replaced, for the other direction.
        std::unique_ptr<TUndoStore> replaced;
        if (!redo) {
            // The older redo state is dropped to make room; the shift then empties RedoStores[0]
            // for the present state.
            ClearUndoStore(RedoStores[1]);
            ShiftRedoStoresDown();
            WriteSnapshot(RedoStores[0], parts);
        } else {
            // Kept aside in a store of its own until the redo is done, so the undo levels are not
            // shifted before the source has been restored.
            replaced = std::make_unique<TUndoStore>();
            WriteSnapshot(*replaced, parts);
        }
        // Must follow the snapshot of the present state, since it overwrites the very files that
        // were saved.
        restored = RestoreStream(source) > 0;
        // Empties level 0 of the source side, as the shift below may only move into an empty
        // store.
        ClearUndoStore(source);
        if (!redo) {
            ShiftUndoStoresUp();
        } else {
            ShiftRedoStoresUp();
            // Same order as in TakeUndoSnapshot: free the last level, shift, then fill level 0,
            // here by moving the saved state in without copying its bytes.
            ClearUndoStore(UndoStores[kUndoLevels - 1]);
            ShiftUndoStoresDown();
            MoveUndoStore(*replaced, UndoStores[0]);
        }
    }
    // Layer files may have been replaced, and CheckSnapshotSpace relies on these counts for its
    // next estimate.
    UpdateLayerRecordCounts();
    WaitMouseButtonsUp();
    return restored;
}

}  // namespace zevo
