/*
 * Links contours to property records through the Z of each contour start, where Z -1000 - n stands
 * for property n and -1, -2 and -4 are machining tags. The scan feeds records one by one into
 * TObjectScan, which judges an object only when the next one begins or the reading ends. The two
 * tagging routines change the file in place, block by block: read, alter the contour starts, seek
 * back, write, seek on. All file positions count records, not bytes, because the files are opened
 * with the record size.
 */
#include "reliefmodel/PropertyObjects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/PropertyValues.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr uint32_t kRecordSize = sizeof(TVectorRecord);
// Z at or below this is a pen-up move, not a point of the object.
constexpr float kPenUpZ = -10000.0f;
// The raster operation that copies the pen (drawing in PlateColour erases).
constexpr uint16_t kRopCopy = 13;

// A record of the scan with its position in the file (counted from 1); position 0: none.
struct TScanRecord {
    TVectorRecord Record{};
    int64_t Position = 0;
};

// The object scan of FindObjectProperty: S the last beginning, L the last point.
struct TObjectScan {
    TScanRecord Start;
    TScanRecord Last;
    int Kinds = 0;
    int32_t Number = 0;

    void EndObject() {
        // The op test rejects a beginning made by a pen-up move, so points drawn after such a move
        // add no kind and no number.
        if (Start.Position == 0 || Start.Record.Op != op::ContourStart || Last.Position == 0) return;
        const TVectorRecord& s = Start.Record;
        const TVectorRecord& l = Last.Record;
        // The position test ensures there is exactly one point: with a start at 5 and the last
        // point at 6 it can be a point object, with the last point at 9 it is a contour.
        if (Last.Position == Start.Position + 1 && l.X == s.X && l.Y == s.Y) {
            const int32_t n = DecodePropertyNumber(s.Z);
            if (n > 0) Number = n;
            Kinds |= kObjectsPoints;
            return;
        }
        // Last is not cleared between objects. A position before the start means it belongs to an
        // earlier object and this one has no points.
        if (Last.Position < Start.Position) return;
        Kinds |= SamePoint2D(l, s) ? kObjectsClosed : kObjectsOpen;
        // Once kinds are mixed, a contour no longer changes Number, but the value found before
        // stays. A point object followed by a closed contour gives 2 | 1 = 3, so the number of the
        // point is kept.
        if (Kinds != kObjectsClosed && Kinds != kObjectsOpen) return;
        // Machining tags are tested first because DecodePropertyNumber returns -1 for them, the
        // same as for no property.
        const int32_t tag = RoundHalfEven(s.Z);
        if (tag == -4 || tag == -2 || tag == -1) {
            Number = tag;
        } else {
            const int32_t n = DecodePropertyNumber(s.Z);
            if (n >= 1) Number = n;
        }
    }

    void Take(const TVectorRecord& r, int64_t position, int mode) {
        if (r.Op == op::Point) {
            if (r.Z > kPenUpZ) {
                Last = {r, position};
            } else {
                EndObject();
                Start = {r, position};
            }
        } else if (r.Op == op::ContourStart) {
            // The finished object must be judged before Start is overwritten, since EndObject
            // reads it.
            EndObject();
            Start = {r, position};
        } else if (r.Op == op::Point3D) {
            if (mode == 0) {
                Kinds = 0;
            } else {
                Last = {r, position};
                Last.Record.Op = op::Point;
            }
        }
    }
};

// Opens a vector file of 13-byte records with the access (0 read, 2 read and write).
bool OpenVectorFile(TFileVar& f, const std::string& fileName, uint8_t access) {
    AssignFileChecked(f, fileName);
    ResetFileChecked(f, static_cast<uint16_t>(kRecordSize), access);
    return f.IsOpen();
}

}  // namespace

int FindObjectProperty(const std::string& fileName, int mode, int32_t& number) {
    number = 0;
    TFileVar f;
    if (!OpenVectorFile(f, fileName, 0)) return 0;
    std::vector<TVectorRecord> block(kBlockRecords);
    TObjectScan scan;
    int64_t position = 0;
    for (;;) {
        uint16_t done = 0;
        BlockReadChecked(f, block.data(), kBlockRecords, done);
        for (uint16_t i = 0; i < done; ++i) scan.Take(block[i], ++position, mode);
        // A short block marks the end of the file. The early stop needs exactly 1 | 2 = 3; with an
        // open contour seen as well the value is 7 and reading goes on.
        if (done < kBlockRecords || scan.Kinds == (kObjectsClosed | kObjectsPoints)) break;
    }
    // The last object has no following start that would end it.
    scan.EndObject();
    CloseFileChecked(f);
    number = scan.Number;
    return scan.Kinds;
}

int IsSingleContourFile(const std::string& fileName) {
    TFileVar f;
    if (!OpenVectorFile(f, fileName, 0)) return 0;
    std::vector<TVectorRecord> block(kBlockRecords);
    uint16_t count = 0;
    BlockReadChecked(f, block.data(), kBlockRecords, count);
    CloseFileChecked(f);
    int result = 0;
    if (count >= 4 && count < 32766) {
        result = 1;
    } else if (count == 2) {
        result = 2;
    }
    if (result != 0) {
        // Counting stops at the records read, as the rest of the block holds no file data. Six
        // records with two starts give 0, while a file without a start keeps its result.
        const auto starts = std::count_if(block.begin(), block.begin() + count,
                                          [](const TVectorRecord& r) { return r.Op == op::ContourStart; });
        if (starts >= 2) result = 0;
    }
    return result;
}

void StorePropertyForObjects(const std::string& fileName, const std::string& key, const std::string& text,
                             bool withSnapshot) {
    TFileVar f;
    if (!OpenVectorFile(f, fileName, 2)) return;
    const int32_t size = FileSizeChecked(f);
    std::vector<TVectorRecord> block(kBlockRecords);
    int32_t objects = 0;
    int32_t lastNew = 0;
    bool progress = false;
    bool stop = false;
    int64_t blockStart = 0;
    for (;;) {
        uint16_t done = 0;
        BlockReadChecked(f, block.data(), kBlockRecords, done);
        for (uint16_t i = 0; i < done && !stop; ++i) {
            TVectorRecord& r = block[i];
            if (r.Op == op::ContourStart) {
                ++objects;
                if (objects == 10) {
                    StartProgress(size);
                    progress = true;
                }
                if (objects >= 10) UpdateProgress(static_cast<int32_t>(blockStart + i + 1));
                int32_t n = DecodePropertyNumber(r.Z);
                if (n < 0) {
                    // Only the first new number needs a pass through the store; later ones count
                    // on from it. With 12 as the highest number the untagged objects get 13, 14,
                    // 15.
                    n = lastNew == 0 ? NextPropertyNumber() : lastNew + 1;
                    if (n > kMaxLinkedProperty) {
                        // The tag would read back as no property: refuse instead of
                        // storing a property that no object can reach.
                        ShowErrorMessage(kMsgLimitExceeded);
                        stop = true;
                        break;
                    }
                    lastNew = n;
                    float z = r.Z;  // the record is packed: no reference to its members
                    EncodePropertyNumber(z, n);
                    r.Z = z;
                }
                TPropertyRecord record;
                // SetPropertyValue leaves a record alone when it holds another key, so it must
                // start empty. Old data of a kept number is thereby replaced whole.
                ClearPropertyRecord(record);
                SetPropertyValue(record, key, text);
                WritePropertyRecord(n, record);
                if (withSnapshot) SaveReliefSnapshot(n);
            }
            if (EscapePressed()) stop = true;
        }
        // The block is written after a stop too, because the properties of the objects tagged in
        // it are already in the store and would otherwise have no object pointing to them.
        if (done > 0) {
            // Reading has moved the position behind the block; without this seek the write would
            // land on the following records.
            SeekFile(f, blockStart);
            uint16_t written = 0;
            BlockWriteChecked(f, block.data(), done, written);
        }
        blockStart += done;
        if (done < kBlockRecords || stop) break;
        SeekFile(f, blockStart);
    }
    CloseFileChecked(f);
    if (progress) ClearProgressBar();
}

void SetMachiningTag(const std::string& fileName, int kind) {
    if (ActiveBufferInUse == 0 || GetFileSizeBytes(fileName) < static_cast<int32_t>(kRecordSize)) {
        ShowErrorMessage(kMsgPickObjects);
        return;
    }
    if (kind == kTagBreakOutInside || kind == kTagBreakOutOutside) {
        int32_t number = 0;
        // The kinds must equal closed exactly: closed contours together with point objects give 3
        // and are refused. This comes before the drawing and the file change, so a refusal leaves
        // both as they were.
        if (FindObjectProperty(fileName, 0, number) != kObjectsClosed) {
            ShowErrorMessage(kMsgClosedContoursOnly);
            return;
        }
    }
    DrawVectorFile(fileName, kRopCopy, PlateColour, 0);
    float z = 0.0f;
    switch (kind) {
        case kTagBreakOutInside: z = -1.0f; break;
        case kTagBreakOutOutside: z = -2.0f; break;
        case kTagSupportPoints: z = -4.0f; break;
        // Z 0 decodes as no property. Like the other tags it overwrites the old Z, so a property
        // link held there is gone as well.
        default: z = 0.0f; break;
    }
    TFileVar f;
    if (OpenVectorFile(f, fileName, 2)) {
        std::vector<TVectorRecord> block(kBlockRecords);
        int64_t blockStart = 0;
        for (;;) {
            uint16_t done = 0;
            BlockReadChecked(f, block.data(), kBlockRecords, done);
            for (uint16_t i = 0; i < done; ++i)
                if (block[i].Op == op::ContourStart) block[i].Z = z;
            if (done > 0) {
                SeekFile(f, blockStart);
                uint16_t written = 0;
                BlockWriteChecked(f, block.data(), done, written);
            }
            blockStart += done;
            if (done < kBlockRecords) break;
            SeekFile(f, blockStart);
        }
        CloseFileChecked(f);
    }
    PutActiveObjectsInto(CurrentLayerFileName());
}

void SaveReliefSnapshot(int32_t n) {
    if (n <= 0) return;
    const std::string name = GetReliefSnapshotName(n);
    // Without a name the call ends before the run snapshot is moved or anything is deleted.
    if (name.empty()) return;
    const std::string run = WorkFilePath(kReliefRunSnapshotFile);
    if (FileExistsPlain(run)) {
        RenameFileReplace(run, name);
    } else {
        DeleteFileIfExists(name);
    }
}

}  // namespace zevo
