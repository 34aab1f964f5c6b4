// Writes of an open file on a thread of their own while the caller goes on making the
// next bytes, so that a long save does not wait for the system to take in each piece.
//
// Write hands the caller's bytes over; the thread writes the pieces in the order given,
// each piece as one WriteFile of it (a FileOp::Write of the file for InjectFault and
// RecordFileOps). The pieces are passed to the thread kBatchBytes at a time (and the rest
// at Finish), and the thread is woken only when it has run out of work, so that neither
// side waits for the other at every piece. bytes is given back empty, holding the room of
// a piece already written, so that a caller handing over pieces of one size allocates
// nothing after the first few; the room of the written pieces is kept for the next
// WriteBehind of the process (up to kQueuedBytes of it). Passing a batch waits while
// kQueuedBytes are still to be written. RequestSync asks the file's SyncBehind for a sync
// once the pieces handed over before it are written (one not yet begun covers the pieces
// that come before it); the SyncBehind is then asked by this thread only, and finished by
// the caller after Finish here.
//
// The first failed write ends the writing: the pieces and syncs after it are dropped, so
// that the file never holds bytes beyond a gap. Error gives that write's error as soon as
// it is known, without waiting (0 none): a failure of a piece still in the caller's batch
// is known once the batch has been passed and written. Finish waits for every piece and
// gives the error too.
// The handle stays open until Finish (which the destructor calls too).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Files.h"

namespace zevo::platform {

class WriteBehind {
public:
    static constexpr size_t kQueuedBytes = size_t{8} << 20;
    static constexpr size_t kBatchBytes = size_t{512} << 10;

    WriteBehind(FileHandle handle, SyncBehind& syncs);
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;
    void Write(std::vector<char>& bytes);
    void RequestSync();
    int Error();
    int Finish();

private:
    struct Writer;
    void Start();
    void PassBatch();
    void Run();
    FileHandle handle_;
    SyncBehind& syncs_;
    std::unique_ptr<Writer> writer_;
};

}  // namespace zevo::platform
