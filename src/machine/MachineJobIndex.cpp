/*
 * Indexes a job file of vector records into objects, tool blocks and path lengths, and lets the
 * user move through it and cut it down to a chosen start. Building the index reads the file in
 * chunks, scans them on worker threads where that pays, and joins the finds in file order.
 * SyncMachineJobCounters then keeps tool, object, record position and length in step: one of them
 * is given and the others follow from the index. The menu at the end drives this with picked
 * points and step dialogs. The rewrites go through a backup that is put back on failure, with
 * CalcErrorCode carrying the error.
 */
#include "machine/MachineJobIndex.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "machine/HandOver.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/Markers.h"
#include "ui/Panels.h"
#include "ui/PointInput.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "platform/SystemInfo.h"

namespace zevo {

// The two seams start out bound to the real dialogs. The code below calls the seams instead of the
// dialogs, so a test can put its own answer in their place.
TestSeam<void(TChoiceMenu& menu)> RunJobListMenuTestSeam{RunChoiceMenu};
TestSeam<bool(int16_t title, TToolRecord* tools, int16_t& index, int16_t lastIndex, uint8_t mode)>
    ChooseJobToolTestSeam{ChooseToolFromList};

namespace {

// Length of the header that RewriteMachineJobFromPosition copies from the start of a tool block;
// the path it keeps does not begin inside these records.
constexpr int kHeaderRecords = 12;
constexpr int kToolSlots = 200;

// These ops begin an object. Their point is where the next segment starts from, and reaching it
// adds nothing to the path length; the two drawing ops below add the distance from the previous
// point.
bool IsObjectStart(uint8_t op) { return op == 11 || op == 13 || op == 27; }
bool IsDrawing(uint8_t op) { return op == 10 || op == 12; }

std::string Msg(int16_t number) { return GetMessageText(number, -39); }

// Reads the file from record first on in blocks of 5000; visit(record number, record)
// returns false to stop. Nothing when the file cannot be opened.
template <typename Visit>
void WalkRecords(const std::string& fileName, int32_t first, Visit visit) {
    TFileVar f;
    AssignFileChecked(f, fileName);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    if (!f.IsOpen()) return;
    std::vector<TVectorRecord> block(kBlockRecords);
    SeekFile(f, std::max(first, 0));
    int32_t number = std::max(first, 0);
    int32_t read = 0;
    // A block that is not full marks the end of the file. With exactly 5000 records left, a second
    // read returns 0 and ends the loop without a visit.
    do {
        BlockReadLong(f, block.data(), kBlockRecords, read);
        for (int32_t i = 0; i < read; ++i, ++number)
            if (!visit(number, block[static_cast<size_t>(i)])) {
                CloseFileChecked(f);
                return;
            }
    } while (read == kBlockRecords);
    CloseFileChecked(f);
}

// The visitor stops after its first record. A number past the end of the file leaves the zero
// record, whose Op 0 is neither a drawing nor an object start, so DrawJobMarker draws nothing for
// it.
TVectorRecord ReadRecordAt(const std::string& fileName, int32_t n) {
    TVectorRecord rec{0, 0, 0, 0};
    WalkRecords(fileName, n, [&rec](int32_t, const TVectorRecord& r) {
        rec = r;
        return false;
    });
    return rec;
}

// ---- Rewrites ------------------------------------------------------------------------------

// The new file is written by write(backup, target) from the backup; true when complete.
// Otherwise the new file goes and the backup becomes the file again.
template <typename Write>
bool RewriteThroughBackup(const std::string& fileName, Write write) {
    // The global error code is set to 0 so that the tests below see errors of this rewrite alone.
    // The caller's earlier code comes back at the end if the rewrite leaves none of its own.
    const int32_t savedError = CalcErrorCode;
    CalcErrorCode = 0;
    const std::string backup = MakeBackupName(fileName);
    RenameFileTo(fileName, backup);
    if (CalcErrorCode != 0) return false;
    TFileVar in, out;
    AssignFileChecked(in, backup);
    ResetFileChecked(in, sizeof(TVectorRecord), 0);
    AssignFileChecked(out, fileName);
    if (in.IsOpen()) RewriteFileChecked(out, sizeof(TVectorRecord));
    // The order of the terms matters: write runs only when both files are open, and an error code
    // raised during it counts even if it returned true.
    bool complete = in.IsOpen() && out.IsOpen() && write(in, out) && CalcErrorCode == 0;
    if (out.IsOpen()) CloseFileChecked(out);
    if (in.IsOpen()) CloseFileChecked(in);
    // Tested again after closing, because an error raised by the close must still keep the backup
    // from being deleted.
    complete = complete && CalcErrorCode == 0;
    if (complete) {
        DeleteFileIfExists(backup);
        RedrawView(fileName, 1);
    } else {
        // Kept aside because deleting and renaming below may change the code. A write that
        // returned false without setting a code is reported as 1, so the caller sees a failure
        // either way.
        const int32_t error = CalcErrorCode;
        DeleteFileIfExists(fileName);
        RenameFileTo(backup, fileName);
        CalcErrorCode = error != 0 ? error : 1;
    }
    if (CalcErrorCode == 0) CalcErrorCode = savedError;
    return complete;
}

// A count of 0 is a success: the copy loops pass on the empty last read of a file whose length is
// a multiple of the block size.
bool WriteAll(TFileVar& out, const TVectorRecord* records, int32_t count) {
    if (count <= 0) return true;
    int32_t done = 0;
    BlockWriteLong(out, records, count, done);
    return done == count;
}

}  // namespace

// ---- The index -----------------------------------------------------------------------------

namespace {

// The object being read while the index is built.
struct TIndexScanState {
    // The last point reached and the path length since the start of the open object.
    float previousX = 0, previousY = 0, length = 0;
    // Record number of the last op-10 or op-12 record; -1 in a chunk's own scan: none yet in
    // the chunk, the one before the chunk stands.
    int32_t lastDrawing = 0;
    // Both describe the open object: the record number of its start, and how many op-9 records
    // came before that start. The object stays with this block even if an op 9 follows before it
    // is closed.
    int32_t first = 0, block = 0;
    // Op-9 records read so far (in a chunk's own scan: in the chunk).
    int32_t blocks = 0;
    // False until the first object start, which therefore closes nothing.
    bool open = false;
};

// What a scan finds, in the order it finds it.
enum class TIndexEventKind : uint8_t { ToolFirst, BlockEnd, ToolRecord, Close };
// The fields in use depend on Kind: Close fills the four of them, ToolFirst gives its record in
// First, BlockEnd gives it in Last, and ToolRecord is a bare count. The index builder reads Block
// from Close alone, since it numbers the blocks itself.
struct TIndexEvent {
    TIndexEventKind Kind;
    int32_t Block;
    int32_t First;
    int32_t Last;
    float Length;
};

// The state machine of the index over count records numbered from number on; every find goes
// to sink(event).
template <typename Sink>
void ScanIndexRecords(const TVectorRecord* records, int32_t count, int32_t number, TIndexScanState& state,
                      Sink sink) {
    // Locals, so the loop over the drawing records (nearly all of a job) keeps them in
    // registers.
    float previousX = state.previousX, previousY = state.previousY, length = state.length;
    int32_t lastDrawing = state.lastDrawing;
    for (int32_t i = 0; i < count; ++i) {
        const TVectorRecord& r = records[i];
        const uint8_t op = r.Op;
        if (IsDrawing(op)) {
            // Drawing records before the first object start are measured from the initial point as
            // well; that length is dropped when an object starts, and is kept only if the file has
            // no object start at all.
            length += PointDistance2DQuick(previousX, previousY, r.X, r.Y);
            previousX = r.X;
            previousY = r.Y;
            lastDrawing = number + i;
            continue;
        }
        switch (op) {
            case 1: sink(TIndexEvent{TIndexEventKind::ToolFirst, state.blocks, number + i, 0, 0}); break;
            case 9:
                // Sent before the count goes up, so the op-9 record belongs to the block it ends.
                sink(TIndexEvent{TIndexEventKind::BlockEnd, state.blocks, 0, number + i, 0});
                ++state.blocks;
                break;
            case 157: sink(TIndexEvent{TIndexEventKind::ToolRecord, 0, 0, 0, 0}); break;
            case 11:
            case 13:
            case 27:
                // An object has no end record of its own; the next start closes it at the last
                // drawing record seen. With op 11 at record 20, op 10 at 21 and 22, and op 11 at
                // 23, the event carries First 20 and Last 22, and the new object opens at 23 with
                // length 0.
                if (state.open) sink(TIndexEvent{TIndexEventKind::Close, state.block, state.first, lastDrawing, length});
                state.open = true;
                state.first = number + i;
                state.block = state.blocks;
                length = 0;
                previousX = r.X;
                previousY = r.Y;
                break;
            default: break;
        }
    }
    state.previousX = previousX;
    state.previousY = previousY;
    state.length = length;
    state.lastDrawing = lastDrawing;
}

// A chunk of the file and what its own scan found: records [0, HeadEnd) lie before its first
// object start and are left to the scan of the whole file; from there on the chunk was
// scanned on its own, from a fresh state.
struct TIndexChunk {
    // Sized for a full chunk and kept between uses; just the first Count records are valid. Number
    // is the file's record number of Records[0].
    std::vector<TVectorRecord> Records;
    int32_t Count = 0;
    int32_t Number = 0;
    int32_t HeadEnd = 0;
    // The finds of the chunk's own scan: the objects it closed (LastRecord -1: the last
    // drawing record before the chunk) with their blocks counted from the chunk's start, and
    // the other finds.
    std::vector<TMachineJobObject> Objects;
    // Runs parallel to Objects: entry i is the block of object i.
    std::vector<int32_t> ObjectBlocks;
    std::vector<TIndexEvent> Events;
    TIndexScanState End;
    // Set by the thread that scanned the chunk and tested by the thread that takes it, hence
    // atomic.
    std::atomic<bool> Done{false};
};

void ScanIndexChunk(TIndexChunk& chunk) {
    chunk.Objects.clear();
    chunk.ObjectBlocks.clear();
    chunk.Events.clear();
    chunk.End = TIndexScanState{};
    chunk.End.lastDrawing = -1;
    int32_t head = 0;
    while (head < chunk.Count && !IsObjectStart(chunk.Records[static_cast<size_t>(head)].Op)) ++head;
    // Without an object start HeadEnd equals Count, the scan below covers no records, and the
    // whole chunk is left to TIndexBuilder::Take.
    chunk.HeadEnd = head;
    ScanIndexRecords(chunk.Records.data() + head, chunk.Count - head, chunk.Number + head, chunk.End,
                     [&chunk](const TIndexEvent& e) {
                         if (e.Kind == TIndexEventKind::Close) {
                             chunk.Objects.push_back(TMachineJobObject{e.First, e.Last, e.Length});
                             chunk.ObjectBlocks.push_back(e.Block);
                         } else {
                             chunk.Events.push_back(e);
                         }
                     });
}

// The index being built from chunks taken in file order.
class TIndexBuilder {
public:
    // One empty block stands ready before the first record, and a BlockEnd adds the next one.
    // ToolBlocks thus holds BlockIndex + 1 entries, so the current block can be written without a
    // test even in a file that has no op 1 or op 9.
    explicit TIndexBuilder(TMachineJobIndex& index) : index_(index) { index_.ToolBlocks.resize(1); }

    void Take(const TIndexChunk& chunk) {
        // The head continues the object open before the chunk.
        ScanIndexRecords(chunk.Records.data(), chunk.HeadEnd, chunk.Number, state_,
                         [this](const TIndexEvent& e) { Apply(e); });
        // The chunk was head throughout: the object open before it is still open, and state_
        // already carries the length and last point on to the next chunk.
        if (chunk.HeadEnd == chunk.Count) return;
        // The chunk's first object start closes that object; the chunk's own finds follow, their
        // block numbers counted on from here and "no drawing record yet" meaning the last one
        // before the chunk.
        if (state_.open) Apply(TIndexEvent{TIndexEventKind::Close, state_.block, state_.first, state_.lastDrawing, state_.length});
        // Taken after the head was scanned, so op-9 records in the head are counted in. With 2
        // blocks ended so far, an object that the chunk's scan put in its block 1 belongs to block
        // 3 of the file.
        const int32_t blockBase = state_.blocks;
        const int32_t drawingBefore = state_.lastDrawing;
        // The block finds first (the objects are not among them): they number the blocks,
        // whose lengths the objects then add to in file order, as when read one by one.
        for (const TIndexEvent& e : chunk.Events) Apply(e);
        AddObjects(chunk, blockBase, drawingBefore);
        const TIndexScanState& end = chunk.End;
        // From here state_ is what one scan over the whole file would hold at this point. Record
        // numbers are taken as they are, because the chunk's scan already counted from
        // chunk.Number; block numbers need blockBase added, and a last drawing record of -1 means
        // the one before the chunk still stands.
        state_.previousX = end.previousX;
        state_.previousY = end.previousY;
        state_.length = end.length;
        state_.lastDrawing = end.lastDrawing >= 0 ? end.lastDrawing : drawingBefore;
        state_.first = end.first;
        state_.block = end.block + blockBase;
        state_.blocks = end.blocks + blockBase;
        // The chunk contains an object start, and its last object has not been closed yet; the
        // next chunk's first start or Finish does that.
        state_.open = true;
    }

    // The last object is closed, also when none was opened (one object at record 0).
    void Finish() {
        Apply(TIndexEvent{TIndexEventKind::Close, state_.block, state_.first, state_.lastDrawing, state_.length});
    }

private:
    // Tool finds go to the current block, the one at BlockIndex, while a closed object adds its
    // length to the block it started in, which may be an earlier one.
    void Apply(const TIndexEvent& e) {
        TMachineJobIndex& index = index_;
        switch (e.Kind) {
            case TIndexEventKind::ToolFirst: index.ToolBlocks[static_cast<size_t>(index.BlockIndex)].FirstRecord = e.First; break;
            case TIndexEventKind::BlockEnd:
                index.ToolBlocks[static_cast<size_t>(index.BlockIndex)].LastRecord = e.Last;
                ++index.BlockIndex;
                index.ToolBlocks.emplace_back();
                break;
            case TIndexEventKind::ToolRecord: ++index.ToolCount; break;
            case TIndexEventKind::Close: {
                index.TotalLength += e.Length;
                index.ToolBlocks[static_cast<size_t>(e.Block)].Length += e.Length;
                index.Objects.push_back(TMachineJobObject{e.First, e.Last, e.Length});
                ++index.ObjectCount;
                break;
            }
        }
    }

    // Adds a chunk's closed objects in one go. The sums are floats, whose rounding depends on the
    // order of adding, so the lengths are added one at a time to the running totals, not summed
    // per chunk first.
    void AddObjects(const TIndexChunk& chunk, int32_t blockBase, int32_t drawingBefore) {
        TMachineJobIndex& index = index_;
        const size_t from = index.Objects.size();
        index.Objects.insert(index.Objects.end(), chunk.Objects.begin(), chunk.Objects.end());
        float total = index.TotalLength;
        int32_t block = -1;
        float blockLength = 0;
        for (size_t i = 0; i < chunk.Objects.size(); ++i) {
            TMachineJobObject& o = index.Objects[from + i];
            if (o.LastRecord < 0) o.LastRecord = drawingBefore;
            total += o.Length;
            const int32_t b = chunk.ObjectBlocks[i] + blockBase;
            // Neighbouring objects mostly share a block, so its length is kept in a local and
            // written back when the block changes, and once more after the loop for the last one.
            // It starts from the stored length, which may already hold objects of earlier chunks.
            if (b != block) {
                if (block >= 0) index.ToolBlocks[static_cast<size_t>(block)].Length = blockLength;
                block = b;
                blockLength = index.ToolBlocks[static_cast<size_t>(block)].Length;
            }
            blockLength += o.Length;
        }
        if (block >= 0) index.ToolBlocks[static_cast<size_t>(block)].Length = blockLength;
        index.TotalLength = total;
        index.ObjectCount += static_cast<int32_t>(chunk.Objects.size());
    }

    TMachineJobIndex& index_;
    TIndexScanState state_;
};

// Threads that scan chunks while the caller reads the next ones, and a ring of chunks whose
// memory is kept from one index to the next (new memory and new threads cost more than the
// scan of a chunk). Chunks are numbered on from one index to the next; a thread takes the
// number of the chunk it scans next and scans it when the caller has read it.
class TIndexWorkers {
public:
    // The ring holds a chunk for each thread and two more, in a power of two (so that the
    // numbers, which go round at 2^32, keep their slots).
    explicit TIndexWorkers(int count) : ring_(std::bit_ceil(static_cast<size_t>(count) + 2)) {
        // The threads start in the body, after the ring and the counters have been constructed,
        // because Run uses them at once. Four threads get bit_ceil(6) = 8 slots, a single one
        // bit_ceil(3) = 4.
        for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Run(); });
    }
    ~TIndexWorkers() {
        // The flag goes up before the count, so a thread woken by the count finds it set. Without
        // the raise, threads waiting for the next chunk would sleep on and the joins would not
        // return.
        stopping_ = true;
        RaiseHandOver(submitted_);
        for (std::thread& t : threads_) t.join();
    }
    TIndexWorkers(const TIndexWorkers&) = delete;
    TIndexWorkers& operator=(const TIndexWorkers&) = delete;

    // Held by the index being built: one at a time uses the ring.
    std::mutex& InUse() { return inUse_; }
    // The number the next chunk read gets.
    uint32_t NextNumber() const { return submitted_; }
    TIndexChunk& Slot(uint32_t number) { return ring_[number % ring_.size()]; }
    uint32_t Slots() const { return static_cast<uint32_t>(ring_.size()); }

    // Hands the chunk read into Slot(number) to the threads; numbers come in order.
    void Submit(uint32_t number) {
        // The slot still says Done from its previous chunk. It must be reset before the hand-over:
        // otherwise Wait could take a chunk that is not scanned yet, or the reset could wipe out a
        // scan that had already finished.
        Slot(number).Done = false;
        RaiseHandOver(submitted_);
    }
    void Wait(uint32_t number) {
        const TIndexChunk& chunk = Slot(number);
        // The count is read before Done is tested, so a chunk that finishes between the test and
        // the wait has moved done_ past seen. The count rises for whichever chunk is finished, so
        // the loop tests this one again after waking.
        uint32_t seen = done_;
        while (!chunk.Done) seen = WaitPastHandOver(done_, seen);
    }

private:
    void Run() {
        for (;;) {
            // The ticket is taken before its chunk exists, so idle threads already hold the
            // numbers of the first chunks of the next index. That is why an index numbers its
            // chunks on from NextNumber instead of from 0.
            const uint32_t number = tickets_++;
            // The unsigned difference tells whether the chunk has been handed over. For number 5,
            // a count of 5 gives 2^32 - 1, which is at least kAhead, so the thread waits; a count
            // of 6 gives 0 and it goes on. This holds across the wrap as well.
            uint32_t seen = submitted_;
            while (!stopping_ && seen - number - 1 >= kAhead) seen = WaitPastHandOver(submitted_, seen);
            if (stopping_) return;
            TIndexChunk& chunk = Slot(number);
            ScanIndexChunk(chunk);
            // Set after the scan and before the count is raised: the taking thread reads the finds
            // once it sees Done, and once woken by the count it must find Done set.
            chunk.Done = true;
            RaiseHandOver(done_);
        }
    }

    // Chunk number n is handed over once the count of chunks handed over has passed it (the
    // counts go round at 2^32; a thread's number lies at most the ring's size ahead).
    static constexpr uint32_t kAhead = 1u << 31;

    std::mutex inUse_;
    // Running counts that go round at 2^32: chunks handed over, numbers claimed by the threads,
    // and chunks scanned.
    std::atomic<uint32_t> submitted_{0}, tickets_{0}, done_{0};
    std::atomic<bool> stopping_{false};
    std::vector<TIndexChunk> ring_;
    std::vector<std::thread> threads_;
};

TIndexWorkers& SharedIndexWorkers() {
    // One processor is left to the calling thread, which reads the file: 8 usable processors give
    // 4 threads, 3 give 2, and 1 still gives 1. The pool is made at the first call and kept until
    // the program ends.
    static TIndexWorkers workers(std::clamp(static_cast<int>(platform::UsableCpuCount()) - 1, 1, 4));
    return workers;
}

// Reads the file in chunks of chunkRecords records, in file order and on this thread only;
// with workers the chunks are scanned there while the next ones are read, and taken in order.
void IndexInChunks(const std::string& fileName, TMachineJobIndex& index, int32_t chunkRecords,
                   TIndexWorkers* workers) {
    // Cleared, not replaced: an index built again in the same place keeps its memory.
    index.Objects.clear();
    index.ToolBlocks.clear();
    index.ObjectCount = index.ToolCount = index.BlockIndex = 0;
    index.TotalLength = 0;
    index.RecordCount = GetRecordCount(fileName);
    chunkRecords = std::max(chunkRecords, 1);
    // Must come after the clearing above, since its constructor puts the first tool block into the
    // index.
    TIndexBuilder builder(index);
    TFileVar f;
    AssignFileChecked(f, fileName);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    if (f.IsOpen()) {
        // A file that fits into one chunk leaves nothing to read while it is scanned, so it is
        // handled on this thread.
        if (index.RecordCount <= chunkRecords) workers = nullptr;
        TIndexChunk single;
        const uint32_t first = workers ? workers->NextNumber() : 0;
        const uint32_t slots = workers ? workers->Slots() : 1;
        auto slot = [&](uint32_t number) -> TIndexChunk& { return workers ? workers->Slot(number) : single; };
        // Chunks from taken up to next are in the ring, read but not yet joined to the index.
        uint32_t next = first, taken = first;
        int32_t number = 0;
        auto take = [&] {
            if (workers) workers->Wait(taken);
            builder.Take(slot(taken));
            ++taken;
        };
        for (;;) {
            // The ring is full, and the slot for the next chunk still holds the oldest one; that
            // one is waited for and taken before its records are overwritten. Without workers a
            // chunk is taken right after its scan, so this does not arise.
            if (next - taken == slots) take();
            TIndexChunk& chunk = slot(next);
            chunk.Records.resize(static_cast<size_t>(chunkRecords));
            int32_t read = 0;
            BlockReadLong(f, chunk.Records.data(), chunkRecords, read);
            // Reached when the previous chunk ended exactly at the end of the file.
            if (read <= 0) break;
            chunk.Count = read;
            chunk.Number = number;
            number += read;
            if (workers) {
                workers->Submit(next++);
            } else {
                ++next;
                ScanIndexChunk(chunk);
                take();
            }
            if (read < chunkRecords) break;
        }
        while (taken < next) take();
        CloseFileChecked(f);
    }
    // Runs even when the file could not be opened; the index then holds one object at record 0
    // with length 0.
    builder.Finish();
}

}  // namespace

void BuildMachineJobIndexInChunks(const std::string& fileName, TMachineJobIndex& index, int32_t chunkRecords,
                                  int workers) {
    // A pool made for this call: leaving the function destroys it, which stops and joins its
    // threads. With workers at 0 the calling thread does the scanning too.
    std::optional<TIndexWorkers> pool;
    if (workers > 0) pool.emplace(workers);
    IndexInChunks(fileName, index, chunkRecords, pool ? &*pool : nullptr);
}

void BuildMachineJobIndex(const std::string& fileName, TMachineJobIndex& index) {
    TIndexWorkers& workers = SharedIndexWorkers();
    // The ring serves one index at a time. A second build that finds it taken does not wait but
    // scans on its own thread, with the same result. The lock is held until the index is complete.
    std::unique_lock lock(workers.InUse(), std::try_to_lock);
    IndexInChunks(fileName, index, kIndexChunkRecords, lock.owns_lock() ? &workers : nullptr);
}

// ---- Counters ------------------------------------------------------------------------------

void SyncMachineJobCounters(const std::string& fileName, const TMachineJobIndex& index, TMachineJobCounters& c,
                            int kind) {
    // kind names the counter the caller has set: 1 tool, 2 object, 3 record position, 4 length.
    // The other three are worked out from it. Indexes and positions count from 0 here; the panel
    // adds 1.
    const auto& objects = index.Objects;
    const auto& blocks = index.ToolBlocks;
    auto objectLengthBefore = [&](int32_t end) {
        float sum = 0;
        for (int32_t i = 0; i < std::min<int32_t>(end, index.ObjectCount); ++i) sum += objects[static_cast<size_t>(i)].Length;
        return sum;
    };
    // Gives the first object that ends at or after the position. With objects ending at records 22
    // and 40, position 23 gives 1, and position 41 gives 2, the object count, which callers must
    // take as "behind the last object".
    auto firstObjectReaching = [&](int32_t position) {
        int32_t i = 0;
        while (i < index.ObjectCount && objects[static_cast<size_t>(i)].LastRecord < position) ++i;
        return i;
    };
    auto firstBlockReaching = [&](int32_t position) {
        int32_t i = 0;
        while (i < index.ToolCount && i < static_cast<int32_t>(blocks.size()) &&
               blocks[static_cast<size_t>(i)].LastRecord < position)
            ++i;
        return i;
    };
    auto objectStart = [&](int32_t i) {
        return i >= 0 && i < index.ObjectCount ? objects[static_cast<size_t>(i)].FirstRecord : 0;
    };
    switch (kind) {
        case 1: {
            // A tool index outside the blocks puts the position at record 0 instead of reading
            // past the list.
            const bool inside = c.ToolIndex >= 0 && c.ToolIndex < static_cast<int32_t>(blocks.size());
            c.Position = inside ? blocks[static_cast<size_t>(c.ToolIndex)].FirstRecord : 0;
            c.ObjectIndex = firstObjectReaching(c.Position);
            float sum = 0;
            for (int32_t i = 0; i < c.ToolIndex && i < static_cast<int32_t>(blocks.size()); ++i)
                sum += blocks[static_cast<size_t>(i)].Length;
            c.LengthPosition = sum;
            break;
        }
        case 2:
            c.Position = objectStart(c.ObjectIndex);
            c.ToolIndex = firstBlockReaching(c.Position);
            c.LengthPosition = objectLengthBefore(c.ObjectIndex);
            break;
        case 3: {
            c.ToolIndex = firstBlockReaching(c.Position);
            c.ObjectIndex = firstObjectReaching(c.Position);
            // The whole objects before the position come from the index; just the part inside the
            // current object is measured from the file.
            float length = objectLengthBefore(c.ObjectIndex);
            const int32_t first = objectStart(c.ObjectIndex);
            if (c.ObjectIndex < index.ObjectCount && first < c.Position) {
                bool havePrevious = false;
                TVectorRecord previous{};
                const int32_t last = c.Position;
                // The first record visited is the object's start and serves as the starting point.
                // The record at the position is still measured before the walk stops: with the
                // start at 20 and the position at 22, the segments to 21 and 22 are added.
                WalkRecords(fileName, first, [&](int32_t n, const TVectorRecord& r) {
                    if (!havePrevious) {
                        previous = r;
                        havePrevious = true;
                    } else if (IsDrawing(r.Op)) {
                        length += PointDistance2D(previous, r);
                        previous = r;
                    }
                    return n < last;
                });
            }
            c.LengthPosition = length;
            break;
        }
        case 4: {
            // Finds the first block whose running sum reaches the length. With blocks of 100 and
            // 50, a length of 120 gives index 1 and a length of exactly 100 gives index 0. If the
            // sum falls short throughout, the index ends one past the last; the objects below are
            // searched the same way.
            float sum = 0;
            int32_t t = 0;
            for (; t < index.ToolCount && t < static_cast<int32_t>(blocks.size()); ++t) {
                sum += blocks[static_cast<size_t>(t)].Length;
                if (sum >= c.LengthPosition) break;
            }
            c.ToolIndex = t;
            sum = 0;
            int32_t o = 0;
            for (; o < index.ObjectCount; ++o) {
                sum += objects[static_cast<size_t>(o)].Length;
                if (sum >= c.LengthPosition) break;
            }
            c.ObjectIndex = o;
            c.Position = objectStart(o);
            float running = objectLengthBefore(o);
            // Moves on from the object's start segment by segment while the length allows. With
            // 100 before the object, its start at record 20, segments of 10 and a length of 115,
            // record 21 brings the sum to 110, the next would make 120, and the position stays at
            // 21. LengthPosition keeps the value it was given.
            if (o < index.ObjectCount && running < c.LengthPosition) {
                bool havePrevious = false;
                TVectorRecord previous{};
                WalkRecords(fileName, c.Position, [&](int32_t, const TVectorRecord& r) {
                    if (!havePrevious) {
                        previous = r;
                        havePrevious = true;
                        return true;
                    }
                    if (IsDrawing(r.Op)) {
                        const float segment = PointDistance2D(previous, r);
                        if (running + segment > c.LengthPosition) return false;
                        ++c.Position;
                        running += segment;
                        previous = r;
                    } else if (IsObjectStart(r.Op)) {
                        previous = r;
                    }
                    return true;
                });
            }
            break;
        }
        default: break;
    }
}

// ---- Picking -------------------------------------------------------------------------------

void FindNearestJobSegment(const std::string& fileName, float x, float y, int kind, int32_t& object,
                           int32_t& position) {
    // Tries the file first with the unchecked calls and then fetches the I/O result, so that a
    // file that cannot be opened is answered with 0 for both results.
    TFileVar probe;
    AssignFile(probe, fileName);
    ResetFile(probe, sizeof(TVectorRecord));
    const bool readable = probe.IsOpen();
    if (readable) CloseFile(probe);
    TakeIOResult();
    if (!readable) {
        object = 0;
        position = 0;
        return;
    }
    float px = 0, py = 0;
    int32_t counter = 0, currentObject = 0;
    // Also the greatest distance accepted: if no segment lies nearer than this, the caller's
    // object and position come back unchanged.
    float best = 9999.0f;
    int32_t bestRecord = position, bestObject = object;
    WalkRecords(fileName, 0, [&](int32_t n, const TVectorRecord& r) {
        if (IsDrawing(r.Op)) {
            const float length = std::hypot(r.X - px, r.Y - py);
            const float d0 = std::hypot(px - x, py - y);
            const float d1 = std::hypot(r.X - x, r.Y - y);
            float d = 0;
            // If the point is farther from one end than the segment is long, the nearer end
            // counts. Otherwise the distance to the line is taken, which comes to |cross| /
            // length: for (0,0) to (10,0) and the point (5,3), cross is 30, length 10 and the
            // distance 3.
            if (d0 > length || d1 > length) {
                d = std::min(d0, d1);
            } else {
                float divisor = d0 * length;
                // Keeps the division defined when the point lies on the segment's start; d0 is 0
                // then, and so is the result.
                if (std::fabs(divisor) < 0.0001f) divisor = 0.0001f;
                const float cross = (px - x) * (r.Y - py) - (py - y) * (r.X - px);
                d = d0 * std::fabs(cross / divisor);
            }
            if (d < best) {
                best = d;
                bestRecord = n;
                bestObject = currentObject;
            }
            px = r.X;
            py = r.Y;
        } else if (IsObjectStart(r.Op)) {
            // The first object start gets number 0, and drawing records before it count towards
            // object 0 too.
            currentObject = counter++;
            px = r.X;
            py = r.Y;
        }
        return true;
    });
    if (kind == 2) object = bestObject;
    else position = bestRecord;
}

// ---- Rewriting -----------------------------------------------------------------------------

bool RewriteMachineJobFromPosition(const std::string& fileName, int32_t headerRecord, int32_t position) {
    // The new file is the block's header, a move to the chosen point, and the records that follow
    // it up to the end of the file. Returning false from here makes RewriteThroughBackup bring the
    // old file back.
    return RewriteThroughBackup(fileName, [&](TFileVar& in, TFileVar& out) {
        TVectorRecord header[kHeaderRecords];
        SeekFile(in, std::max(headerRecord, 0));
        int32_t read = 0;
        BlockReadLong(in, header, kHeaderRecords, read);
        if (read != kHeaderRecords || !WriteAll(out, header, kHeaderRecords)) return false;
        int64_t written = kHeaderRecords;
        // A position inside the header is moved to the first record after it, so that header
        // records are not copied twice.
        SeekFile(in, std::max(position, headerRecord + kHeaderRecords));
        TVectorRecord first{};
        BlockReadLong(in, &first, 1, read);
        if (read == 1) {
            // The path must begin with a move, as the drawing before this point is gone. An op 10
            // becomes that move, an object start already is one, and an op 12 is kept with a move
            // to the same point put before it.
            TVectorRecord move = first;
            move.Op = 11;
            if (first.Op == 10) {
                if (!WriteAll(out, &move, 1)) return false;
                ++written;
            } else if (IsObjectStart(first.Op)) {
                if (!WriteAll(out, &first, 1)) return false;
                ++written;
            } else if (first.Op == 12) {
                const TVectorRecord pair[2] = {move, first};
                if (!WriteAll(out, pair, 2)) return false;
                written += 2;
            }
        }
        bool countStored = false;
        std::vector<TVectorRecord> block(kBlockRecords);
        do {
            BlockReadLong(in, block.data(), kBlockRecords, read);
            if (!WriteAll(out, block.data(), read)) return false;
            if (!countStored) {
                for (int32_t i = 0; i < read; ++i) {
                    // The first op 9 ends the block. Its count includes the header and the op 9
                    // itself: with 13 records written and the op 9 at i = 4, it is 18.
                    if (block[static_cast<size_t>(i)].Op != 9) continue;
                    // The header's op-1 record carries the record count of the block.
                    const int32_t count = static_cast<int32_t>(written + i + 1);
                    // Copies the bits of the integer into Z; an assignment would convert the
                    // number to a float instead.
                    std::memcpy(&header[0].Z, &count, sizeof count);
                    // The header is written a second time at the front of the file, now with the
                    // count. Writing must then go on behind the block just copied, or the next
                    // block would overwrite the path.
                    const int64_t at = written + read;
                    SeekFile(out, 0);
                    if (!WriteAll(out, header, kHeaderRecords)) return false;
                    SeekFile(out, at);
                    countStored = true;
                    break;
                }
            }
            written += read;
        } while (read == kBlockRecords);
        return true;
    });
}

bool ExtractMachineJobBlock(const std::string& fileName, int32_t firstRecord) {
    // Keeps the records from firstRecord up to and including the first op 9; without one,
    // everything to the end of the file stays.
    return RewriteThroughBackup(fileName, [&](TFileVar& in, TFileVar& out) {
        SeekFile(in, std::max(firstRecord, 0));
        std::vector<TVectorRecord> block(kBlockRecords);
        int32_t read = 0;
        do {
            BlockReadLong(in, block.data(), kBlockRecords, read);
            int32_t keep = read;
            bool end = false;
            for (int32_t i = 0; i < read; ++i)
                if (block[static_cast<size_t>(i)].Op == 9) {
                    keep = i + 1;
                    end = true;
                    break;
                }
            if (!WriteAll(out, block.data(), keep)) return false;
            if (end) break;
        } while (read == kBlockRecords);
        return true;
    });
}

void StartFileAtToolObject(const std::string& fileName) {
    std::vector<TToolRecord> tools(kToolSlots);
    // The slots get defaults and the pen colour of their number before the headers found in the
    // file are read into them.
    for (int i = 0; i < kToolSlots; ++i) InitToolRecord(tools[static_cast<size_t>(i)], GetPenColour(static_cast<int16_t>(i)));
    std::vector<int32_t> positions;
    int16_t count = 0;
    uint8_t channel = 0;
    OpenChannel(fileName, 1, channel, 2);
    if (channel != 0) {
        ReadToolHeadersOfChannel(tools, positions, count, channel);
        CloseChannel(channel);
    }
    if (count <= 0) {
        ShowErrorMessage(kMsgNoToolHeaders);
    } else {
        // A cancelled choice, or an index without a position, leaves the file as it is. The block
        // kept starts four records before the tool's noted position; should that be negative,
        // ExtractMachineJobBlock starts at record 0.
        int16_t chosen = 0;
        if (ChooseJobToolTestSeam(kMsgChooseToolTitle, tools.data(), chosen, static_cast<int16_t>(count - 1), 0) &&
            chosen >= 0 && chosen < count && static_cast<size_t>(chosen) < positions.size())
            ExtractMachineJobBlock(fileName, positions[static_cast<size_t>(chosen)] - 4);
    }
    ClearKeyQueue();
}

// ---- The menu ------------------------------------------------------------------------------

namespace {

// State of one run of the job list: file and index stay fixed while the counters follow the user's
// choices.
struct TJobListRun {
    std::string File;
    TMachineJobIndex Index;
    TMachineJobCounters C;
};

void DrawJobMarker(const std::string& file, int32_t record) {
    const TVectorRecord r = ReadRecordAt(file, record);
    if (!IsDrawing(r.Op) && !IsObjectStart(r.Op)) return;
    SetDrawMode(7, 12);
    DrawMarker(12, r.X, r.Y);
}

// Expects a to be no greater than b, since the records are walked forwards. Record a just sets the
// starting point, whatever its op, and the line runs up to and including record b.
void DrawJobRange(const std::string& file, int32_t a, int32_t b, uint16_t colour) {
    SetDrawMode(13, colour);
    WalkRecords(file, a, [&](int32_t n, const TVectorRecord& r) {
        if (n == a) MoveToWorld(r.X, r.Y);
        else if (IsDrawing(r.Op)) LineToWorld(r.X, r.Y);
        else if (IsObjectStart(r.Op)) MoveToWorld(r.X, r.Y);
        return n < b;
    });
}

// The marker is drawn at its old place, then the stretch between old and new position, then the
// marker at the new place. The colour tells the direction, and the lower record number goes first
// in both cases. Equal positions draw no stretch.
void MoveMachineJobMarker(TJobListRun& run, int32_t position) {
    DrawJobMarker(run.File, run.C.MarkerRecord);
    if (run.C.MarkerRecord < position) DrawJobRange(run.File, run.C.MarkerRecord, position, kJobPathForwardColour);
    else if (position < run.C.MarkerRecord) DrawJobRange(run.File, position, run.C.MarkerRecord, kJobPathBackColour);
    run.C.MarkerRecord = position;
    DrawJobMarker(run.File, position);
}

void PickMachineJobPoint(TJobListRun& run, int kind) {
    TVectorRecord2D point{};
    InputPoint(ReadMessageRaw(kind == 2 ? 45 : 32).substr(0, 39), point);
    // No point was entered, so the counters stay as they are.
    if (point.Op == 0) return;
    FindNearestJobSegment(run.File, point.X, point.Y, kind, run.C.ObjectIndex, run.C.Position);
}

// The counter of a kind as the panel shows it, and back.
float CounterValue(const TMachineJobCounters& c, int kind) {
    switch (kind) {
        case 1: return static_cast<float>(c.ToolIndex + 1);
        case 2: return static_cast<float>(c.ObjectIndex + 1);
        case 3: return static_cast<float>(c.Position + 1);
        default: return c.LengthPosition;
    }
}
void SetCounter(TMachineJobCounters& c, int kind, float value) {
    // Rounded before the conversion, which would cut off: a dialog value of 2.9999 has to mean 3,
    // index 2, and not index 1.
    const int32_t whole = static_cast<int32_t>(std::nearbyint(value)) - 1;
    switch (kind) {
        case 1: c.ToolIndex = whole; break;
        case 2: c.ObjectIndex = whole; break;
        case 3: c.Position = whole; break;
        default: c.LengthPosition = value; break;
    }
}

// The order is fixed: the marker goes to run.C.Position, which the sync derives from the counter
// just set.
void TakeCounter(TJobListRun& run, int kind, float value) {
    SetCounter(run.C, kind, value);
    SyncMachineJobCounters(run.File, run.Index, run.C, kind);
    MoveMachineJobMarker(run, run.C.Position);
}

// Steps one counter in a dialog while the marker follows on the drawing. The dialog works with the
// numbers shown to the user, so tool, object and position have limits that count from 1.
void StepMachineJobCounter(TJobListRun& run, int kind) {
    const TMachineJobIndex& ix = run.Index;
    TStepDialog d;
    std::string caption;
    d.Value = CounterValue(run.C, kind);
    d.Step = 1;
    d.Decimals = 0;
    switch (kind) {
        case 1:
            caption = Msg(kMsgJobListTool);
            d.Minimum = 1;
            d.Maximum = static_cast<float>(ix.ToolCount);
            break;
        case 2:
            caption = Msg(kMsgJobListObject);
            d.Minimum = 1;
            d.Maximum = static_cast<float>(ix.ObjectCount);
            break;
        case 3:
            caption = Msg(kMsgJobListPosition);
            d.Minimum = static_cast<float>(ix.Objects.empty() ? 1 : ix.Objects[0].FirstRecord + 1);
            d.Maximum = static_cast<float>(ix.ToolCount > 0 ? ix.RecordCount - 2 : ix.RecordCount - 1);
            break;
        default: {
            caption = Msg(kMsgJobListLength);
            d.Minimum = 0;
            d.Maximum = ix.TotalLength;
            // Step and decimals follow the size of the job: a total of 12345 gets steps of 10 with
            // two decimals, a total of 500 steps of 1 with three.
            const float total = std::nearbyint(ix.TotalLength);
            if (total < 10000) { d.Decimals = 3; d.Step = 1; }
            else if (total < 100000) { d.Decimals = 2; d.Step = 10; }
            else if (total < 1000000) { d.Decimals = 1; d.Step = 100; }
            else { d.Decimals = 0; d.Step = 500; }
            break;
        }
    }
    // Kept for a cancelled dialog, since the counters change while it is still open.
    const float before = d.Value;
    float seen = d.Value;
    OpenStepDialogCaption(static_cast<int16_t>(ScreenWidth / 8), 10, caption, d);
    WaitMouseButtonsUp();
    ClearKeyQueue();
    while (d.Result == 0) {
        RunStepDialogStep(d, true);
        // Taking a counter may read the file and draws on the screen, so it is done just when the
        // value has moved.
        if (d.Value != seen) {
            seen = d.Value;
            TakeCounter(run, kind, d.Value);
        }
    }
    ClosePanel(d.Panel);
    // Cancelled: the old value is taken again, which brings the other counters and the marker back
    // with it.
    if (d.Result == 3) {
        TakeCounter(run, kind, before);
        return;
    }
    const std::string text = d.Text.str();
    // Nothing was typed; the stepped value has already been taken in the loop.
    if (text.empty()) return;
    int16_t errorPos = 0;
    float value = EvaluateNumberEntry(text, errorPos);
    // A typed number can lie outside the range and is clamped to it; an entry that cannot be
    // evaluated falls back to the dialog's value.
    if (errorPos == 0) value = std::clamp(value, d.Minimum, d.Maximum);
    else value = d.Value;
    TakeCounter(run, kind, value);
}

std::string Whole(float value) { return FormatNumber(0, 0, value); }

}  // namespace

void ShowMachineHpglJobList(const std::string& fileName) {
    HideSoftwareCursor();
    CursorShape = 4;
    if (ViewInitialised != 1) RedrawInRect(fileName, PlateRect, 1);
    TJobListRun run;
    run.File = fileName;
    BuildMachineJobIndex(fileName, run.Index);
    const TMachineJobIndex& ix = run.Index;
    run.C.Position = run.C.MarkerRecord = ix.Objects.empty() ? 0 : ix.Objects[0].FirstRecord;
    DrawJobMarker(fileName, run.C.MarkerRecord);
    // Declared outside the loop because the menus are given its address.
    TChoiceMenuInfoLines info;
    info[0] = Msg(2920);
    info[1] = Msg(2921);
    info[2] = Msg(2922);
    for (;;) {
        // Set up anew on each pass, so that the entries show the counters as the last choice left
        // them.
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = CursorX;
        menu.Y = CursorY;
        SetChoiceMenuPicture("MASCHINEHPGL", 170, 100, menu);
        menu.InfoLines = &info;
        menu.Title = Msg(kMsgJobListTitle);
        menu.Items[0] = Msg(2923);
        menu.Items[1] = Msg(2924);
        menu.Items[2] = ("+/- " + Msg(kMsgJobListTool) + " " + FormatInteger(run.C.ToolIndex + 1, 0) + " / " +
                         FormatInteger(ix.ToolCount, 0)).substr(0, 49);
        menu.Items[3] = ("+/- " + Msg(2925) + " " + FormatInteger(run.C.ObjectIndex + 1, 0) + " / " +
                         FormatInteger(ix.ObjectCount, 0)).substr(0, 49);
        menu.Items[4] = ("+/- " + Msg(2926) + " " + FormatInteger(run.C.Position + 1, 0) + " / " +
                         FormatInteger(ix.RecordCount, 0)).substr(0, 49);
        menu.Items[5] = ("+/- " + Msg(1050) + " " + Whole(run.C.LengthPosition) + " / " + Whole(ix.TotalLength))
                            .substr(0, 49);
        menu.Items[6] = Msg(787);
        const char* pictures[] = {"PaintObjekt", "AbPosition", "Werkzeug", "PaintObjekt", "AbPosition", "AbStartweg", "OK"};
        for (int i = 0; i < 7; ++i) menu.ItemPictures[i] = pictures[i];
        menu.Choice = 1;
        RunJobListMenuTestSeam(menu);
        const int16_t choice = menu.Choice;
        if (choice == 0) break;
        if (choice == 1 || choice == 2) {
            // The first choice picks an object, the second a position. After the pick the counters
            // are synced from the one it changed, hence kind 2 or 3 below.
            const int kind = choice == 1 ? 2 : 1;
            PickMachineJobPoint(run, kind);
            SyncMachineJobCounters(fileName, ix, run.C, choice == 1 ? 2 : 3);
            MoveMachineJobMarker(run, run.C.Position);
        } else if (choice == 3) {
            // With a single tool there is nothing to step through; the next three entries are
            // guarded likewise.
            if (ix.ToolCount > 1) StepMachineJobCounter(run, 1);
        } else if (choice == 4) {
            if (ix.ObjectCount > 1) StepMachineJobCounter(run, 2);
        } else if (choice == 5) {
            if (ix.RecordCount > 1) StepMachineJobCounter(run, 3);
        } else if (choice == 6) {
            if (ix.TotalLength > 0) StepMachineJobCounter(run, 4);
        } else if (choice == 7) {
            // The file is changed only after a yes; a no returns to the menu with the counters
            // kept.
            if (!AskYesNo(Msg(kMsgJobListConfirm) + "\r\n" + Msg(kMsgJobListConfirm2))) continue;
            // The tool index can stand one past the last tool, so it is limited to the blocks
            // there are. The upper bound is not negative, because the index holds at least one
            // block.
            const int32_t tool = std::clamp<int32_t>(run.C.ToolIndex, 0, static_cast<int32_t>(ix.ToolBlocks.size()) - 1);
            RewriteMachineJobFromPosition(fileName, ix.ToolBlocks[static_cast<size_t>(tool)].FirstRecord,
                                          run.C.Position);
            break;
        } else if (choice > 7) {
            break;
        }
    }
    DrawJobMarker(fileName, run.C.Position);
}

}  // namespace zevo
