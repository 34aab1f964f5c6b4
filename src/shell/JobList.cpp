/*
 * Turns a layer's path file into rows, one per machining path with its tool, and rewrites the file
 * from those rows. BuildJobList scans the records once and notes where each path starts and ends;
 * the file routines load the file again and go by these positions, so an entry holds good until
 * the file is rewritten, after which the list must be built anew. Replacing and reordering write a
 * second file first and then rename it over the layer file. The job lookups go from StartRecord to
 * a job number and from there to a database entry.
 */
#include "shell/JobList.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Colours.h"
#include "core/JobDatabase.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecordDecode.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "tooltable/ToolLibrary.h"
#include "ui/Markers.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

TJobList JobList{};
int32_t JobCount = 0;
int32_t CurrentJob = 0;
int32_t JobPathsFound = 0;
uint8_t JobListActive = 0;

void ResetJobList() {
    JobList = TJobList{};
    JobCount = 0;
    CurrentJob = 0;
    JobPathsFound = 0;
    JobListActive = 0;
}

namespace {

using Records = std::vector<TVectorRecord>;

constexpr int16_t kMsgOrderFailed = 58;
constexpr uint16_t kStartMarker = 13;
constexpr uint16_t kToolCodeBase = 1000;  // tool numbers above it carry a code
constexpr uint16_t kCodeBitSet = 12, kCodeBitClear = 15;

// True when as many records were written as given. The array only borrows the vector's memory,
// hence the const_cast. No records is a success too and leaves an empty file, without a call of
// SaveVectorArray.
bool WriteRecords(const std::string& name, const Records& records) {
    TVectorArray array{};
    array.Records = const_cast<TVectorRecord*>(records.data());
    array.Count = static_cast<int32_t>(records.size());
    array.Capacity = array.Count;
    int32_t written = 0;
    if (records.empty()) {
        CreateEmptyFile(name);
        return true;
    }
    SaveVectorArray(name, array, written);
    return written == array.Count;
}

}  // namespace

void DrawToolCodeMarker(float x, float y, uint16_t code, uint16_t pathColour) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    SetDrawMode(platform::R2_COPYPEN, pathColour);
    DrawLine(sx - 5, sy, sx + 7, sy);
    DrawLine(sx, sy - 5, sx, sy + 1);
    for (int bit = 0; bit < 9; ++bit) {
        // Bits 0 ... 4 go down from the point, 5 ... 8 to the left of the square of bit 4.
        const int cx = bit <= 4 ? sx : sx - 4 * (bit - 4);
        // The row stops growing at bit 4: bit 2 is centred at (sx, sy + 12), bit 4 at (sx, sy +
        // 20) and bit 6 at (sx - 8, sy + 20).
        const int cy = sy + 4 * (std::min(bit, 4) + 1);
        if (cy - 2 < GraphicArea.Y1 || cx - 2 < GraphicArea.X1) break;
        // Code 5 fills squares 0 and 2 in colour 12 and the other seven in colour 15.
        SetDrawColour((code >> bit) & 1 ? kCodeBitSet : kCodeBitClear);
        FillRectByLines(static_cast<int16_t>(cx - 1), static_cast<int16_t>(cy - 1), static_cast<int16_t>(cx + 1),
                        static_cast<int16_t>(cy + 1));
        SetDrawColour(pathColour);
        DrawFrameRect(cx - 2, cy - 2, cx + 2, cy + 2);
    }
    // The squares changed the draw colour, so the path's own is set once more for whatever is
    // drawn next.
    SetDrawMode(platform::R2_COPYPEN, pathColour);
}

// ---- Building the list ------------------------------------------------------------------------

void BuildJobList(const std::string& fileName, TJobList& list, int32_t& count, bool draw) {
    // Every slot is reset, the absorbing 200th included, because the scan below adds to PathUsed
    // and would otherwise build on the figures of an earlier list.
    for (int i = 0; i < kJobListSlots; ++i) {
        InitToolRecord(list[i].Tool, static_cast<int16_t>(GetPenColour(static_cast<int16_t>(i))));
        list[i].StartRecord = 0;
        list[i].EndRecord = 0;
    }
    count = 0;
    JobPathsFound = 0;
    const Records records = LoadVectorRecords(fileName);
    uint16_t colour = 0;
    bool havePrevious = false;
    TVectorRecord previous{};
    std::string name;
    if (draw) SetDrawMode(platform::R2_COPYPEN, colour);
    for (size_t i = 0; i < records.size(); ++i) {
        const TVectorRecord& r = records[i];
        // With 199 rows counted the index stays at 199, so path 200 and those after it share the
        // last slot. A file of 205 paths gives count 199 and JobPathsFound 205.
        TJobListEntry& slot = list[std::min<int32_t>(count, kJobListSlots - 1)];
        TToolRecord& tool = slot.Tool;
        switch (r.Op) {
            case op::ExtentsMin:
                slot.StartRecord = static_cast<int32_t>(i);
                break;
            case op::PathEnd:
                // A path becomes a row at its end record. The slot was picked before count rises,
                // so this position still goes to the path being closed.
                slot.EndRecord = static_cast<int32_t>(i);
                ++JobPathsFound;
                if (count < kMaxJobListRows) ++count;
                break;
            case op::Point:
                if (havePrevious) {
                    // FEt is added once per contour, at a Point that directly follows a
                    // ContourStart. A contour from (0, 0) through (3, 4) to (3, 10) with FEt 2
                    // raises PathUsed by 2 + 5 + 6 = 13.
                    if (previous.Op == op::ContourStart) tool.PathUsed += tool.FEt;
                    tool.PathUsed += static_cast<float>(std::hypot(double{r.X} - previous.X, double{r.Y} - previous.Y));
                }
                if (draw) LineToWorld(r.X, r.Y);
                previous = r;
                havePrevious = true;
                break;
            case op::Point3D:
                if (havePrevious)
                    tool.PathUsed += static_cast<float>(std::sqrt(std::pow(double{r.X} - previous.X, 2) +
                                                                  std::pow(double{r.Y} - previous.Y, 2) +
                                                                  std::pow(double{r.Z} - previous.Z, 2)));
                if (draw) LineToWorld(r.X, r.Y);
                previous = r;
                havePrevious = true;
                break;
            case op::ContourStart:
            case op::RapidMove:
                if (draw) {
                    // WSt is known here because the tool header records of the path come before
                    // its contours. A WSt of 1005 draws the marker for code 5; 1000 and below get
                    // the plain start marker.
                    if (tool.WSt > kToolCodeBase)
                        DrawToolCodeMarker(r.X, r.Y, static_cast<uint16_t>(tool.WSt - kToolCodeBase), colour);
                    else
                        DrawMarker(kStartMarker, r.X, r.Y);
                    // The marker has drawn with its own strokes and colours, so the path's colour
                    // and the pen position are set again before the next line.
                    SetDrawMode(platform::R2_COPYPEN, colour);
                    MoveToWorld(r.X, r.Y);
                }
                // The way to this point adds nothing to PathUsed, for RapidMove as for
                // ContourStart; the next point is measured from here.
                previous = r;
                havePrevious = true;
                break;
            case op::PenChange:
                // A value that is not finite or lies outside 0 to 50 leaves the colour as it was.
                // The test has to come before the rounding, which has no defined result for such
                // input; 2.6 rounds to pen 3, and MaxLayer caps the result.
                if (std::isfinite(r.X) && r.X >= 0 && r.X <= 50) {
                    const int pen = std::min<int>(static_cast<int>(std::lround(r.X)), MaxLayer);
                    colour = GetPenColour(static_cast<int16_t>(pen));
                    if (draw) SetDrawMode(platform::R2_COPYPEN, colour);
                }
                break;
            case op::ToolGeometry:
            case op::ToolFunction:
            case op::ToolFeed:
            case op::ToolSpeed:
                ReadToolHeaderRecord(r, tool);
                break;
            case op::ToolBall:
                ReadToolHeaderRecord(r, tool);
                // From here on the path is drawn in the pen of its tool, until a later PenChange
                // record sets another colour.
                colour = tool.Pen;
                if (draw) SetDrawMode(platform::R2_COPYPEN, colour);
                break;
            // The name is kept across blocks: a second part without a first one continues
            // the name of the block before.
            case op::ToolName1:
                name = ToolHeaderNamePart(r).str();
                tool.Name = name;
                break;
            case op::ToolName2:
                name += ToolHeaderNamePart(r).str();
                tool.Name = name;
                break;
            default:
                break;
        }
    }
}

void DrawJobPath(const std::string& fileName, const TJobListEntry& entry, int32_t colour) {
    const Records records = LoadVectorRecords(fileName);
    if (entry.StartRecord < 0 || static_cast<size_t>(entry.StartRecord) >= records.size()) return;
    // The whole path gets this one colour: PenChange records on the way are passed over, unlike in
    // BuildJobList. That lets the editor draw a path in the highlight and later put its own colour
    // back.
    const uint16_t pen = static_cast<uint16_t>(colour < 0 ? entry.Tool.Pen : colour);
    SetDrawMode(platform::R2_COPYPEN, pen);
    for (size_t i = static_cast<size_t>(entry.StartRecord); i < records.size(); ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op == op::PathEnd) break;
        if (r.Op == op::Point || r.Op == op::Point3D) LineToWorld(r.X, r.Y);
        else if (r.Op == op::ContourStart || r.Op == op::RapidMove) MoveToWorld(r.X, r.Y);
    }
}

// ---- Extracting and replacing paths ---------------------------------------------------------

bool ExtractJobPath(const std::string& fileName, const std::string& target, const TJobListEntry& entry) {
    const Records records = LoadVectorRecords(fileName);
    // Emptied before the entry is checked, so after a failure the target holds nothing rather than
    // the path of an earlier call.
    CreateEmptyFile(target);
    if (entry.StartRecord < 0 || static_cast<size_t>(entry.StartRecord) >= records.size()) return false;
    Records path;
    for (size_t i = static_cast<size_t>(entry.StartRecord); i < records.size(); ++i) {
        path.push_back(records[i]);
        // EndRecord is not consulted here. A path without an end record runs to the end of the
        // file.
        if (records[i].Op == op::PathEnd) break;
    }
    return WriteRecords(target, path);
}

bool ReplaceJobPath(const std::string& fileName, const std::string& insertFile, const TJobListEntry& entry) {
    const Records records = LoadVectorRecords(fileName);
    const int32_t size = static_cast<int32_t>(records.size());
    // The iterator sums below rely on this check. With StartRecord 3 and EndRecord 5 in a file of
    // 10 records, 0 to 2 and 6 to 9 are kept.
    if (entry.StartRecord < 0 || entry.EndRecord < entry.StartRecord || entry.EndRecord >= size) return false;
    Records out(records.begin(), records.begin() + entry.StartRecord);
    if (!insertFile.empty()) {
        const Records insert = LoadVectorRecords(insertFile);
        out.insert(out.end(), insert.begin(), insert.end());
    }
    out.insert(out.end(), records.begin() + entry.EndRecord + 1, records.end());
    const std::string companion = MakeBackupName(fileName);
    // The layer file is untouched up to the rename, so a failed write costs no more than the
    // companion.
    if (!WriteRecords(companion, out)) {
        DeleteFileIfExists(companion);
        return false;
    }
    RenameFileTo(companion, fileName);
    return true;
}

bool ApplyJobOrder(const std::string& fileName, const TJobList& list, int32_t count, const int32_t* order) {
    const Records records = LoadVectorRecords(fileName);
    TJobList check{};
    int32_t found = 0;
    BuildJobList(fileName, check, found, false);
    // Saved now, because the second BuildJobList further down overwrites JobPathsFound.
    const int32_t paths = JobPathsFound;
    if (paths > kMaxJobListRows || paths != count) {
        ShowWarning(GetMessageText(kMsgOrderFailed, -79));
        return false;
    }
    // Records outside the paths (a pen record before the first, anything between two) stay
    // in front of the paths, in their order.
    Records out;
    // Marks the records that belong to a row, so that the rest can be copied out first.
    std::vector<bool> inPath(records.size(), false);
    for (int32_t k = 0; k < count; ++k) {
        const TJobListEntry& e = list[k];
        if (e.StartRecord < 0 || e.EndRecord >= static_cast<int32_t>(records.size()) || e.EndRecord < e.StartRecord) {
            ShowWarning(GetMessageText(kMsgOrderFailed, -79));
            return false;
        }
        for (int32_t i = e.StartRecord; i <= e.EndRecord; ++i) inPath[static_cast<size_t>(i)] = true;
    }
    for (size_t i = 0; i < records.size(); ++i)
        if (!inPath[i]) out.push_back(records[i]);
    for (int32_t k = 0; k < count; ++k) {
        // The order must name each row from 0 to count - 1 once. With {2, 0, 1} the path of row 2
        // is written first, then those of rows 0 and 1.
        const int32_t row = order[k];
        if (row < 0 || row >= count) {
            ShowWarning(GetMessageText(kMsgOrderFailed, -79));
            return false;
        }
        const TJobListEntry& e = list[row];
        out.insert(out.end(), records.begin() + e.StartRecord, records.begin() + e.EndRecord + 1);
    }
    const std::string scratch = WorkFilePath(kScratchFile);
    WriteRecords(scratch, out);
    int32_t rebuilt = 0;
    BuildJobList(scratch, check, rebuilt, false);
    // The scratch file is read back and has to show the same number of paths before it may replace
    // the layer file.
    if (rebuilt != count || JobPathsFound != paths) {
        ShowWarning(GetMessageText(kMsgOrderFailed, -79));
        CreateEmptyFile(scratch);
        return false;
    }
    RenameFileTo(scratch, fileName);
    CreateEmptyFile(scratch);
    return true;
}

// ---- Job lookups ------------------------------------------------------------------------------

namespace {

int32_t JobNumberOfPath(const std::string& fileName, const TJobListEntry& entry) {
    // Stays -1 when the lookup sets no number; the callers below take a negative value as no job.
    int32_t job = -1;
    GetPathJobNumber(fileName, entry.StartRecord, job);
    return job;
}

}  // namespace

int32_t GetJobKeyOfPath(const std::string& fileName, const TJobListEntry& entry) {
    const int32_t job = JobNumberOfPath(fileName, entry);
    if (job < 0) return 0;
    int32_t key = 0;
    std::string name;
    uint32_t size = 0;
    // ReadJobEntry hands back name, size and data together with the key; here they are dropped.
    uint8_t data[128];
    ReadJobEntry(job, key, name, size, data, sizeof data, 40);
    return key;
}

void ShowJobReportOfPath(const std::string& fileName, const TJobListEntry& entry) {
    // Passed on without a test for -1. The editor gets here only after GetJobKeyOfPath has
    // returned a key above 0.
    ShowJobReport(JobNumberOfPath(fileName, entry));
}

void DeleteJobQueueFileOfPath(const std::string& fileName, const TJobListEntry& entry) {
    const int32_t job = JobNumberOfPath(fileName, entry);
    if (job < 0) return;
    int32_t key = 0;
    std::string name;
    uint32_t size = 0;
    uint8_t data[128];
    ReadJobEntry(job, key, name, size, data, sizeof data, 40);
    // Without a key or a file name there is nothing to delete. The path must still be in the file
    // at this point, since the job is found by its StartRecord.
    if (key == 0 || name.empty()) return;
    if (FileOrMatchExists(WorkFilePath(name))) DeleteFileIfExists(WorkFilePath(name));
}

}  // namespace zevo
