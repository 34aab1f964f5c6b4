// Layer work files and the layer tools of the workspaces. Workspaces that compute paths
// per layer write one work file per layer, "WLayer<n>.TMP" or "PLayer<n>.TMP" in
// WorkFolder, each beginning with the 12 records of a tool header; a file of 12 records
// or fewer counts as empty. CollectLayerWorkFiles gathers them into one target file,
// fixing each block's header on the way, and TransferLayerWorkFiles (command 3123) moves
// them into a layer of the drawing after asking whether to append or replace.
// The naming and deleting of the P work files are here too.
//
// State: the kind and the layer of the transfer under way (LayerTransferKind,
// LayerTransferLayer), read by CopyLayerWorkFilesToLayer.
#pragma once

#include <cstdint>
#include <string>


namespace zevo {

// Flags of CollectLayerWorkFiles (the low 3 bits are the kind: 1 W, 2 P work files).
inline constexpr uint16_t kCollectKindMask = 0x07;
inline constexpr uint16_t kCollectWorkFiles = 1;
inline constexpr uint16_t kCollectPathFiles = 2;
inline constexpr uint16_t kCollectAscending = 0x08;
inline constexpr uint16_t kCollectLayer10Last = 0x10;
inline constexpr uint16_t kCollectAppend = 0x80;
inline constexpr uint16_t kCollectKeepView = 0x100;

// Work files of this many records or fewer hold no path.
inline constexpr int32_t kEmptyWorkFileRecords = 12;
// The last work layer the collection visits.
inline constexpr int kLastCollectedWorkLayer = 15;
// The last P work file DeletePLayerFiles deletes: every file the collection visits, so
// that no path of an earlier run is collected with the new ones.
inline constexpr int kLastPLayerFile = kLastCollectedWorkLayer;

// The transfer under way: the kind (1 W, 2 P) and the chosen layer.
extern uint8_t LayerTransferKind;
extern uint8_t LayerTransferLayer;

// Appends the work files of one kind to targetName, each as one block whose header
// records 0, 1 and 3 get the extents of its points and its record count, ended by an
// op-9 record of zeros (replacing an op-9 record that ended the file). Flags above; the
// graphic area is cleared first unless kCollectKeepView, and the records of the files are
// drawn in the colour of their work layer (an op-151 record switches to its colour).
void CollectLayerWorkFiles(const std::string& targetName, uint16_t flags);

// kCollectLayer10Last when byte 25 of section 7 is 0, else 0.
uint16_t GetLayer10LastFlag();

// Command 3123: moves the work files of the kind (1 W, 2 P) into a layer the user
// chooses, appending or replacing after a question when the layer holds records.
// Message 42 when no work file of the kind holds records.
void TransferLayerWorkFiles(uint8_t kind);

// Collects the work files of the transfer's kind into the file of its layer (appendFlag 0
// or kCollectAppend) after an undo snapshot, and recounts the layer.
void CopyLayerWorkFilesToLayer(uint16_t appendFlag);

// "PLayer" + n + ".TMP", without a folder.
void MakePLayerFileName(int n, std::string& name);
// Deletes the P work files first ... 15 of WorkFolder, ignoring missing ones.
void DeletePLayerFiles(int16_t first);

void ResetLayerWorkFiles();

}  // namespace zevo
