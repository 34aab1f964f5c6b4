/*
 * Answers questions about the records of a vector file, cleans unwanted records out of it in
 * place, and picks the file an edit works on. Most tests stream the file through a callback that
 * ends the scan once the answer is known, while most clean-ups get whole blocks and have changed
 * ones written back where they were read. Contour closing is tested on a record array in memory
 * instead. Removing records has its own loop, because the kept ones move towards the start of the
 * file. Clean-ups that save an undo state do so before they open the file.
 */
#include "core/VectorFileChecks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ServiceDisplay.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"

namespace zevo {

namespace {

// Files are opened with this as the transfer unit, so block counts and seek positions below are in
// records, while the file size checks at the end compare bytes.
constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(TVectorRecord));

bool IsToolRecordOp(uint8_t o) { return o >= op::ToolGeometry && o <= op::ToolSpeed; }
bool IsHeaderOp(uint8_t o) {
    return o == op::ExtentsMin || o == op::ExtentsMax || o == op::HeaderThird || o == op::HeaderFourth ||
           o == op::PathEnd;
}
bool IsPenUpPoint(const TVectorRecord& r) { return r.Op == op::Point && r.Z <= -10000.0f; }

// The caller closes the file only after a true answer.
bool OpenRecordFile(TFileVar& f, const std::string& name, uint8_t mode) {
    AssignFileChecked(f, name);
    ResetFileChecked(f, kRecordSize, mode);
    return f.IsOpen();
}

// Gives the records of the file (at most limit of them; 0: all) in order to visit,
// reading blocks of blockRecords; visit returns false to stop.
template <typename Visit>
void ScanRecords(const std::string& name, uint16_t blockRecords, int32_t limit, Visit visit) {
    TFileVar f;
    if (!OpenRecordFile(f, name, 0)) return;
    std::vector<TVectorRecord> buffer(blockRecords);
    int32_t seen = 0;
    for (bool going = true; going;) {
        uint16_t want = blockRecords;
        // With limit 1000 and blocks of 1000, the second round wants 0 records and ends without
        // another read.
        if (limit > 0) want = static_cast<uint16_t>(std::min<int32_t>(want, limit - seen));
        if (want == 0) break;
        uint16_t got = 0;
        BlockReadChecked(f, buffer.data(), want, got);
        for (uint16_t i = 0; i < got && going; ++i) going = visit(buffer[i]);
        seen += got;
        // A short block is the last one. A file that ends exactly on a block boundary takes one
        // more read, which returns 0 records.
        if (got < want) break;
    }
    CloseFileChecked(f);
}

// Reads the file in blocks with the file mode; edit (records, count, changed) may change
// the block's records and returns false to stop. A changed block is written back at its
// place (also the block in which edit stopped).
template <typename Edit>
void EditRecordsInPlace(const std::string& name, uint16_t blockRecords, uint8_t mode, Edit edit) {
    TFileVar f;
    if (!OpenRecordFile(f, name, mode)) return;
    std::vector<TVectorRecord> buffer(blockRecords);
    int32_t position = 0;
    for (;;) {
        uint16_t got = 0;
        BlockReadChecked(f, buffer.data(), blockRecords, got);
        bool changed = false;
        // The count can be 0, for an empty file or one that ends on a block boundary, so edit must
        // cope with an empty block.
        const bool going = edit(buffer.data(), got, changed);
        if (changed) {
            // Reading left the file position behind the block, so it goes back first. Writing the
            // same number of records then puts it behind the block again, and the next read needs
            // no seek.
            SeekFile(f, position);
            uint16_t written = 0;
            if (CheckIOResult() == 0) BlockWriteChecked(f, buffer.data(), got, written);
            // An incomplete write ends the run; blocks written before it stay changed.
            if (written != got) break;
        }
        position += got;
        if (!going || got < blockRecords) break;
    }
    CloseFileChecked(f);
}

// Compares full paths without regard to case, so a relative and an absolute spelling of one file
// match. Names of different length are unequal.
bool SameFileName(const std::string& a, const std::string& b) {
    const std::string x = ExpandPath(a), y = ExpandPath(b);
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
        return std::toupper(static_cast<unsigned char>(p)) == std::toupper(static_cast<unsigned char>(q));
    });
}

// The current layer file gets an undo snapshot before it is changed in place.
void SnapshotIfCurrentLayer(const std::string& name) {
    // Must run before the first write, or the snapshot would hold records that are already
    // changed.
    if (SameFileName(name, CurrentLayerFileName())) TakeUndoSnapshot(kUndoCurrentLayer);
}

}  // namespace

// ---- Tests ----------------------------------------------------------------------------------

bool AreAllContoursClosed(const TVectorArray& array) {
    if (!array.Records) return true;
    const int32_t count = std::min(array.Count, array.Capacity);
    bool inContour = false;
    TVectorRecord start{}, last{};
    int32_t points = 0;
    // A start and one point back on it count 2 and are not closed; a start, two corners and a
    // return to the start count 4 and are.
    auto closed = [&] { return points > 2 && SamePoint2D(last, start); };
    for (int32_t i = 0; i < count; ++i) {
        const TVectorRecord& r = array.Records[i];
        if (r.Op == op::ContourStart) {
            // A contour has no end record of its own, so it is judged when the next start arrives,
            // and the last one after the loop.
            if (inContour && !closed()) return false;
            inContour = true;
            start = last = r;
            points = 1;
        } else if (r.Op == op::Point || r.Op == op::Point3D) {
            if (!inContour) {
                inContour = true;
                start = r;
                // Starts at 0 because the shared code below counts this same point.
                points = 0;
            }
            last = r;
            ++points;
        }
    }
    return !inContour || closed();
}

bool AreAllContoursClosedInFile(const std::string& name) {
    TVectorArray array;
    LoadVectorArray(name, array);
    const bool closed = AreAllContoursClosed(array);
    FreeVectorArray(array);
    return closed;
}

bool IsPointFile(const std::string& name) {
    bool pointFile = true;
    TVectorRecord previous{};
    bool first = true;
    ScanRecords(name, 1000, 1000, [&](const TVectorRecord& r) {
        // Only one point may follow a start: for a second one at the same place, previous is
        // already a point and the test fails.
        const bool ok = r.Op == op::ContourStart ||
                        (r.Op == op::Point && !first && previous.Op == op::ContourStart && SamePoint2D(r, previous));
        first = false;
        previous = r;
        if (!ok) pointFile = false;
        return ok;
    });
    return pointFile;
}

bool HasToolRecords(const std::string& name) {
    bool found = false;
    ScanRecords(name, 500, 500, [&](const TVectorRecord& r) {
        found = r.Op == op::ToolGeometry || r.Op == op::ToolBall || r.Op == op::ToolFunction ||
                r.Op == op::ToolFeed || r.Op == op::ToolSpeed;
        return !found;
    });
    return found;
}

bool HasFilledContours(const std::string& name) {
    bool found = false;
    ScanRecords(name, 500, 500, [&](const TVectorRecord& r) {
        // The limit lies far below the temporary start marks such as -11, so those do not count as
        // filling.
        found = r.Op == op::ContourStart && r.Z < -1000.0f;
        return !found;
    });
    return found;
}

int FindSpecialRecords(const std::string& name, int wanted) {
    int enabled = 0;
    // The wanted bits are masked by the settings: wanted 11 with only WarnOn3DPoints on leaves 2,
    // and tool and header records are then passed over.
    if (WarnOnToolRecords != 0) enabled |= wanted & (1 | 8);
    if (WarnOn3DPoints != 0) enabled |= wanted & 2;
    if (enabled == 0) return 0;
    int answer = 0;
    // File order decides, not the order of the tests: for wanted 9, a header record ahead of the
    // first tool record gives 8.
    ScanRecords(name, kBlockRecords, 0, [&](const TVectorRecord& r) {
        if ((enabled & 1) && IsToolRecordOp(r.Op))
            answer = 1;
        else if ((enabled & 2) && r.Op == op::Point3D)
            answer = 2;
        else if ((enabled & 8) && IsHeaderOp(r.Op))
            answer = 8;
        return answer == 0;
    });
    return answer;
}

bool Has3DPoints(const std::string& name) { return FindSpecialRecords(name, 2) == 2; }

bool HasOp131Records(const std::string& name) {
    bool found = false;
    ScanRecords(name, kBlockRecords, kBlockRecords, [&](const TVectorRecord& r) {
        found = r.Op == 131;
        return !found;
    });
    return found;
}

int GetFileContentKinds(const std::string& name) {
    int kinds = 0;
    ScanRecords(name, kBlockRecords, 0, [&](const TVectorRecord& r) {
        if (r.Op == op::Point3D || r.Op == op::RapidMove) kinds |= 1;
        if (IsToolRecordOp(r.Op)) kinds |= 2;
        // Stops early only when both bits are set; a file with one kind or none is read to its
        // end.
        return kinds != 3;
    });
    return kinds;
}

void GetLowestZ(const std::string& name, float& z, float offset) {
    float lowest = 9999.999f;
    bool seen = false;
    ScanRecords(name, kBlockRecords, 0, [&](const TVectorRecord& r) {
        if (r.Op == op::Point3D) {
            seen = true;
            if (r.Z < lowest) lowest = r.Z;
        }
        return true;
    });
    // A lowest z of -2.5 with offset 1 gives -3.5; without 3D points the result is -1.
    z = (seen ? lowest : 0.0f) - offset;
}

int32_t GetDeepestLevel(const std::string& name, float& depth) {
    depth = 0.0f;
    float level = 0.0f;
    int32_t passes = 0;
    ScanRecords(name, 500, 0, [&](const TVectorRecord& r) {
        const float z = r.Z;
        switch (r.Op) {
            case op::Point3D: depth = std::max(depth, z); break;
            // The level is only remembered here and counts once a plain point follows. Levels 4
            // and 9 with a point after the 4 alone give depth 4.
            case op::ToolFeed: level = r.Y; break;
            case op::Point: depth = std::max(depth, level); break;
            case op::ToolSpeed: ++passes; break;
            default: break;
        }
        return true;
    });
    return passes;
}

int32_t CountToolLevels(const std::string& name) {
    int32_t count = 0;
    ScanRecords(name, 500, 0, [&](const TVectorRecord& r) {
        if (r.Op == op::ToolFunction && r.Y > 0.0f) ++count;
        return true;
    });
    return count;
}

// ---- Changes in place --------------------------------------------------------------------

bool FixPenUpPoints(const std::string& name, uint8_t mode) {
    bool found = false;
    EditRecordsInPlace(name, kBlockRecords, mode, [&](TVectorRecord* records, uint16_t count, bool& changed) {
        for (uint16_t i = 0; i < count; ++i) {
            if (!IsPenUpPoint(records[i])) continue;
            found = true;
            // Stops with changed still unset, so nothing is written to a file opened in another
            // mode.
            if (mode != 2) return false;
            records[i].Op = op::ContourStart;
            // The old z has to go: at -10000 or below, the new start would read as a filled
            // contour.
            records[i].Z = 0.0f;
            changed = true;
        }
        return true;
    });
    return found;
}

void StripHeaderRecords(const std::string& name) {
    SnapshotIfCurrentLayer(name);
    TFileVar f;
    if (!OpenRecordFile(f, name, 2)) return;
    constexpr uint16_t kBlock = 1000;
    std::vector<TVectorRecord> buffer(kBlock);
    int32_t readPos = 0, writePos = 0;
    bool ok = true;
    for (;;) {
        // Needed in every round, since writing the kept records leaves the file position short of
        // the next unread block.
        SeekFile(f, readPos);
        if (CheckIOResult() != 0) {
            ok = false;
            break;
        }
        uint16_t got = 0;
        // A failed read must be told apart from the short block at the end; taken for the end, it
        // would let the cut below remove records not yet read.
        ok = CheckedOk([&] { BlockReadChecked(f, buffer.data(), kBlock, got); });
        if (!ok) break;
        uint16_t kept = 0;
        for (uint16_t i = 0; i < got; ++i)
            if (!IsHeaderOp(buffer[i].Op) && !IsToolRecordOp(buffer[i].Op)) buffer[kept++] = buffer[i];
        // Kept records move down to the write position, which never passes the read one.
        const bool moved = kept != got || writePos != readPos;
        // If 10 of the first 1000 records are dropped, the next block is read at 1000 and its kept
        // records are written from 990. Until the first drop, nothing is written.
        readPos += got;
        if (kept > 0 && moved) {
            SeekFile(f, writePos);
            uint16_t written = 0;
            if (CheckIOResult() == 0) BlockWriteChecked(f, buffer.data(), kept, written);
            if (written != kept) {
                ok = false;
                break;
            }
        }
        writePos += kept;
        if (got < kBlock) break;
    }
    // Cut only after a complete pass: an interrupted one leaves the records as they lie.
    if (ok) {
        // Behind writePos lie only leftovers of records already moved or dropped. If no record was
        // kept, the file ends up empty.
        SeekFile(f, writePos);
        TruncateFile(f);
        CheckIOResult();
    }
    CloseFileChecked(f);
}

void FlattenToPlane(const std::string& name) {
    SnapshotIfCurrentLayer(name);
    // A block is marked changed only when a record really differs, so a file that is already flat
    // is not written. Pen-up points keep their z because that value alone marks them as moves.
    EditRecordsInPlace(name, 1000, 2, [](TVectorRecord* records, uint16_t count, bool& changed) {
        for (uint16_t i = 0; i < count; ++i) {
            TVectorRecord& r = records[i];
            if (r.Op == op::Point3D) {
                r.Op = op::Point;
                r.Z = 0.0f;
                changed = true;
            } else if (r.Op == op::Point && !IsPenUpPoint(r) && r.Z != 0.0f) {
                r.Z = 0.0f;
                changed = true;
            }
        }
        return true;
    });
}

bool ResetContourStartMarks(const std::string& name, uint16_t penColour) {
    // These live outside the block callback, so one answer holds for the rest of the file.
    bool asked = false, yes = false, declined = false;
    EditRecordsInPlace(name, kBlockRecords, 2, [&](TVectorRecord* records, uint16_t count, bool& changed) {
        for (uint16_t i = 0; i < count; ++i) {
            TVectorRecord& r = records[i];
            if (r.Op != op::ContourStart || !(r.Z < 0.0f)) continue;
            // Rounding lets a stored -10.8 pass as -11 and be cleared without a question, while -4
            // leads to one.
            const double mark = std::nearbyint(static_cast<double>(r.Z));
            const bool temporary = mark == -11.0 || mark == -10.0 || mark == -5.0 || mark == -3.0;
            if (!temporary && !asked) {
                asked = true;
                yes = AskYesNoTwoLines(GetMessageText(kMsgUnknownStartMarks, 39),
                                       GetMessageText(kMsgClearStartMarks, 39));
                if (!yes) {
                    declined = true;
                    // Marks cleared earlier in this block have already set changed, so the block
                    // is still written back.
                    return false;
                }
            }
            r.Z = 0.0f;
            changed = true;
        }
        return true;
    });
    // Clearing temporary marks alone causes no redraw, as yes is set only by the question.
    if (yes) DrawFileHook(name, penColour);
    // Tests declined rather than yes, so a run in which no question came up also returns true.
    return !declined;
}

// ---- Edit source ---------------------------------------------------------------------------

void GetEditSourceName(std::string& name) {
    const std::string active = WorkFilePath(kActiveObjectsFile);
    // One record is enough here, while the layer file below needs two. The size is checked too, so
    // an empty active file falls through to the layer.
    if (ActiveBufferInUse == 1 && GetFileSizeBytes(active) >= kRecordSize) {
        name = active;
        return;
    }
    const std::string layer = CurrentLayerFileName();
    if (GetFileSizeBytes(layer) >= 2 * kRecordSize) {
        name = layer;
        return;
    }
    ShowErrorMessage(kMsgNoObjects);
    // The empty name tells the caller that there is nothing to edit; the message has already been
    // shown.
    name.clear();
}

}  // namespace zevo
