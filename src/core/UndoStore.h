// Undo and redo of the drawing's work files.
//
// Before a command changes the drawing it takes a snapshot of the work files it is
// about to change (TakeUndoSnapshot with a set of part bits). A snapshot is kept in
// memory in a TUndoStore: a growable byte store of up to 4000 blocks of 32,768 bytes
// holding a stream of 13-byte marker records (op 128), each followed by the bytes of
// one saved file. Five undo levels (UndoStores, level 0 the newest) and two redo
// levels (RedoStores, level 0 the next to redo) are kept. UndoRedo puts level 0 back
// and keeps the state it replaces on the other side.
//
// The stream of one store:
//   head marker    x -1, y 1, z the parts (+128 while ActiveBufferInUse is 1)
//   per part       x and y below, z the part code (+128 while ActiveBufferInUse is 1),
//                  followed by y bytes (the plate: 18 bytes)
//     1   current layer      x CurrentLayer       "Layer<n>.TMP" whole
//     2   active objects     x CurrentLayer       kActiveObjectsFile whole (only while active)
//     4   all layers         x the layer number   one marker per layer 0 ... MaxLayer
//     8   sign texts         x -2                 "HS01.TMP" whole
//     16  object properties  x -3                 "EIGENSCH.TMP" whole
//     32  parking file       x -4                 "VekArZw.TMP" whole
//     64  relief objects     x ReliefObjectLayer  the file named by ReliefObjectFileName
//     256 plate              x -4, y 2            the 18 bytes of PlateRect
//   512 continuation: a file larger than kUndoMarkerSizeLimit bytes goes on under further
//       markers of this code (same x), each with at most that many bytes, because a
//       32-bit float holds byte counts exactly only up to 2^24.
//
// A snapshot is all or nothing: when a part cannot be saved whole (a file that exists
// but cannot be read, a store without room) the store is emptied, so that undo never
// puts back a truncated file. A missing file is saved as an empty one without an error:
// optional work files (the parking file, the properties) are often missing.
//
// Names are the bare work-file names in WorkFolder.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ScreenLayout.h"
#include "core/ShortString.h"

namespace zevo {

// ---- Sizes and codes ----------------------------------------------------------------

inline constexpr int32_t kUndoBlockSize = 32768;
inline constexpr int32_t kUndoMaxBlocks = 4000;
inline constexpr int32_t kUndoCapacity = kUndoBlockSize * kUndoMaxBlocks;  // 131,072,000
inline constexpr int kUndoLevels = 5;
inline constexpr int kRedoLevels = 2;

// Part bits of TakeUndoSnapshot.
inline constexpr uint16_t kUndoCurrentLayer = 1;
inline constexpr uint16_t kUndoActiveObjects = 2;
inline constexpr uint16_t kUndoAllLayers = 4;
inline constexpr uint16_t kUndoSignTexts = 8;
inline constexpr uint16_t kUndoProperties = 16;
inline constexpr uint16_t kUndoParkedObjects = 32;
inline constexpr uint16_t kUndoReliefObjects = 64;
inline constexpr uint16_t kUndoPlate = 256;
// Added to a marker's part code while objects are active.
inline constexpr uint16_t kUndoActiveFlag = 128;
// Marker code of the further bytes of the file saved under the marker before it.
inline constexpr uint16_t kUndoContinuation = 512;
// The most bytes that follow one marker.
inline constexpr int32_t kUndoMarkerSizeLimit = 16777216;

// Work files.

// ---- The store ------------------------------------------------------------------------

struct TUndoStore {
    int32_t HighWater = 0;  // bytes held; reads stop here
    int32_t Position = 0;   // byte position of the next read or write
    // Block i holds bytes i x 32,768 ... i x 32,768 + 32,767; allocated (not cleared)
    // when a write first reaches it, freed when the store is cleared.
    uint8_t* Blocks[kUndoMaxBlocks] = {};
    // 0 normal; -1 logical error (a read reached a block never written, or a store was
    // moved into one that is not empty); -2 a write needed a block beyond the 4000th
    // or no memory was left for a block; -3 a read started beyond the last block.
    int16_t Status = 0;

    TUndoStore() = default;
    // A store owns its blocks: it is moved with MoveUndoStore, never copied.
    TUndoStore(const TUndoStore&) = delete;
    TUndoStore& operator=(const TUndoStore&) = delete;
    ~TUndoStore();
};

// ---- Module state ---------------------------------------------------------------------

extern TUndoStore UndoStores[kUndoLevels];
extern TUndoStore RedoStores[kRedoLevels];

// The full name of the layer file whose objects the relief tools work on (the layer is
// ReliefObjectLayer of the general settings); set by the relief workspace.
extern ShortString<255> ReliefObjectFileName;

// ---- Hooks of the folders above ------------------------------------------------------------

// The screen side of undo (the ui): the layer button of the graphics toolbar
// (DrawPenButton), drawn pressed or not; a text in a row of the status line on a
// background colour, in a text colour (WriteStatusLine); the error sound (SignalError);
// the view after the plate came back (its rectangle for the next redraw).
extern Hook<void(uint8_t layer, bool pressed)> DrawPenButtonHook;
extern Hook<void(int16_t row, const std::string& text, uint16_t background, uint16_t textColour)>
    WriteStatusLineHook;
extern Hook<void()> SignalErrorHook;
extern Hook<void(const TWorldRect& plate)> UndoPlateRestoredHook;
// The sign texts (the text folder): the header of "HS01.TMP" (kSignTextHeaderSize bytes)
// as a snapshot took it or a restore wrote it, for the text's cells; and new default
// settings when a restored file holds no whole header.
extern Hook<void(const uint8_t* header)> SignTextHeaderHook;
extern Hook<void()> NewSignTextHeaderHook;

// Frees every store, zeroes the levels, ReliefObjectFileName := "VekArZw.TMP".
void ResetUndoStores();

// ---- Commands -----------------------------------------------------------------------

// Takes a snapshot of the parts into undo level 0. Nothing happens when
// CheckSnapshotSpace refuses. Otherwise both redo levels and undo level 4 are cleared,
// the undo levels move down one (0 to 1 ... 3 to 4) and WriteSnapshot fills level 0;
// a snapshot that could not be taken whole leaves level 0 empty.
void TakeUndoSnapshot(uint16_t parts);
// TakeUndoSnapshot of part 1 with CurrentLayer set to the layer for the call.
void TakeLayerUndoSnapshot(uint8_t layer);
// Undo (redo 0) or redo (any other value). CommandCode := 2. With an empty level 0:
// error message 42, false; undo then drops that empty level (levels 1 ... 4 move up)
// so that older snapshots stay reachable, redo changes nothing. Otherwise the state
// about to be replaced is saved with the same parts (undo: into redo level 0, the
// former redo level 0 becoming level 1; redo: into a new undo level 0, the others
// moving down), the snapshot is put back and its level is dropped. Ends by recounting
// the layer files and waiting for the mouse buttons to be released. True when at least
// one part was put back.
bool UndoRedo(uint16_t redo);

// True when the parts fit into one store (sizes of the layers from LayerRecordCount,
// of the other files from the disk). Otherwise status rows 0 and 1 say so (colours 261
// and 12), the error signal sounds and the answer is false.
bool CheckSnapshotSpace(uint16_t parts);

// ---- The stream -----------------------------------------------------------------------

// Clears the store and writes the snapshot stream of the parts (bit 128 is ignored);
// code 0 does nothing at all. False, with the store emptied, when a part could not be
// saved whole; a file that exists but cannot be opened or read has set CalcErrorCode
// through the checked file operations, a store error has been shown. Position is 0
// afterwards. With part 8 the sign parameters (SignParams) become the file's header.
bool WriteSnapshot(TUndoStore& store, uint16_t parts);
// Positions the store at 0 and returns the rounded z of its head marker (the parts,
// with 128 when objects were active), 0 when the store does not begin with a 13-byte
// op-128 record.
int32_t ReadSnapshotParts(TUndoStore& store);

// Part writers (each true when the part went into the store whole).
bool WriteUndoMarker(float y, float x, uint16_t part, TUndoStore& store);
bool SnapshotFile(const std::string& name, float x, uint16_t part, TUndoStore& store);
bool SnapshotTextObjects(TUndoStore& store);
bool SnapshotPropertyFile(TUndoStore& store);
bool SnapshotPlateRect(TUndoStore& store);
// Part readers. The file is created anew and receives byteCount bytes from the store.
// A failing file operation (reported by the checked operations) ends the file's copy;
// the rest of its bytes is passed over. False when the store could not deliver the
// bytes (the stream cannot be read further).
bool RestoreSnapshotFile(const std::string& name, int32_t byteCount, TUndoStore& store);
// "HS01.TMP" from byteCount bytes; SignParams := its header, or the defaults of a new
// sign text when the file is shorter than a header.
bool RestoreTextObjects(int32_t byteCount, TUndoStore& store);

// "Layer" + n limited to 0 ... MaxLayer + ".TMP", without a folder.
std::string LayerFileNameBare(int layer);

// ---- Store primitives ------------------------------------------------------------------

// Frees every block; HighWater, Position and Status := 0.
void ClearUndoStore(TUndoStore& store);
// Position := position; HighWater is raised to it when beyond.
void UndoStoreSeek(TUndoStore& store, int32_t position);
// Allocates a block; Status -1 when it is there already, -2 for an index outside the
// store or when no memory is left.
void UndoStoreAllocBlock(TUndoStore& store, int32_t index);
// Copies count bytes into the store at Position, across blocks, allocating them as
// needed; HighWater follows. A store error (Status < 0) is shown and written is 0; a
// store already in error takes nothing.
void UndoStoreWrite(TUndoStore& store, const void* source, int32_t count, int32_t& written);
// Copies up to count bytes from Position (never beyond HighWater). A store error is
// shown and read is 0.
void UndoStoreRead(TUndoStore& store, void* target, int32_t count, int32_t& read);
// The target takes over the source's bytes (block pointers, not the bytes) and the
// source is left empty. A target that holds anything: both get Status -1, shown once.
void MoveUndoStore(TUndoStore& from, TUndoStore& to);
void ClearRedoStores();
void ShiftUndoStoresDown();  // 3 to 4, 2 to 3, 1 to 2, 0 to 1 (level 4 must be empty)
void ShiftUndoStoresUp();    // 1 to 0, 2 to 1, 3 to 2, 4 to 3 (level 0 must be empty)
void ShiftRedoStoresDown();  // 0 to 1
void ShiftRedoStoresUp();    // 1 to 0
// Both sets of levels empty (at start-up and for a new drawing).
void AllocUndoStores();
void FreeUndoStores();

}  // namespace zevo
