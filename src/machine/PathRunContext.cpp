/*
 * Surveys a path file before it is run: one pass over the records fills the context with the
 * tools, their path statistics, the extents and the start values. SurveyRunPathFile leads, feeding
 * block after block to TSurvey::Take, then closing the last tool and setting the status. A file
 * without a tool header gets a default tool the operator can choose, and PrependToolHeader writes
 * that tool into the file. The file functions share RecordBuffer, each under its own
 * RecordBufferHold, and PrependToolHeader judges success by CalcErrorCode and the record counts.
 */
#include "machine/PathRunContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/ToolRecordDecode.h"
#include "core/VectorChannels.h"
#include "machine/MachineErrors.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/VectorDrawing.h"

namespace zevo {

// The survey reaches the tool dialog only through this seam, so a test can put its own answer in
// place of the dialog.
TestSeam<bool(int16_t, TToolRecord*, int16_t&, int16_t, uint8_t)> ChooseRunToolTestSeam{ChooseToolFromList};

namespace {

// By value: the fields of the packed records may not be bound to references.
float Min(float a, float b) { return b < a ? b : a; }
// The running value goes in as a: if b is not a number the comparison fails and a is kept, so the
// extents survive such a coordinate.
float Max(float a, float b) { return a < b ? b : a; }

constexpr uint8_t kReadRecords = 1;
constexpr uint8_t kNewRecords = 2;
constexpr uint8_t kReadOnly = 0;
constexpr uint8_t kReadWrite = 2;
constexpr uint8_t kToolListMode = 128;

// All five pass values get the same depth.
void SetPasses(TToolRecord& tool, float depth) {
    for (int i = 0; i < 5; ++i) tool.ExtraValues[i] = depth;
}

void WidenXY(TExtentsPair& e, float x, float y) {
    e.Min.X = Min(e.Min.X, x);
    e.Min.Y = Min(e.Min.Y, y);
    e.Max.X = Max(e.Max.X, x);
    e.Max.Y = Max(e.Max.Y, y);
}

float Distance2D(const TVectorRecord& a, const TVectorRecord& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }
float Distance3D(const TVectorRecord& a, const TVectorRecord& b) {
    const float dx = b.X - a.X, dy = b.Y - a.Y, dz = b.Z - a.Z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The default tool of a file without a header, as the operator is offered it.
void MakeDefaultRunTool(TToolRecord& tool) {
    InitToolRecord(tool, GetPenColour(0));
    tool.Name = GetMessageText(kMsgDefaultToolName, -39);
    tool.FEt = 1.0f;
    tool.Off = 1.0f;
    tool.FrS = 0.1f;
    tool.FWi = 10.0f;
    tool.FrK = 0;
    tool.SnR = 2.0f;
    tool.VXY = 1.0f;
    tool.EVZ = 0.8f;
    tool.Spd = 10000;
    tool.StZ = 0;
    tool.WSt = 1;
}

// Survey state of one file.
struct TSurvey {
    // A reference: Take writes straight into the context, with no result to copy back afterwards.
    TPathRunContext& c;
    bool withHeaderExtents;
    float clearanceOverride;
    bool headerSeen = false;
    // True while a contour still waits for its first point; that point counts the contour and
    // clears the flag.
    bool contourOpen = true;
    bool full = false;  // the 201st header began: nothing more is surveyed
    TVectorRecord last{};

    // During the survey ToolCount is the index of the tool being filled, and becomes a count only
    // when the last tool is closed. It must stay below kRunToolCount while this is called.
    TToolRecord& Tool() { return c.Tools[c.ToolCount]; }
    TToolPathStats& Stats() { return c.ToolStats[c.ToolCount]; }

    void Take(const TVectorRecord& r, int32_t index) {
        TExtentsPair& e = c.Extents;
        switch (r.Op) {
            case op::ExtentsMin:
                // A header's first record ends the tool before it. The first header of a file
                // finds headerSeen false, so its tool stays at index 0.
                if (headerSeen) {
                    SetPasses(Tool(), Stats().MaxDepth);
                    if (c.ToolCount + 1 >= kRunToolCount) {
                        c.ToolCount = kRunToolCount;
                        full = true;
                        return;
                    }
                    ++c.ToolCount;
                }
                if (withHeaderExtents) WidenXY(e, r.X, r.Y);
                break;
            case op::ExtentsMax:
                if (withHeaderExtents) WidenXY(e, r.X, r.Y);
                break;
            case op::Point: {
                WidenXY(e, r.X, r.Y);
                if (contourOpen) {
                    contourOpen = false;
                    // Flat points carry no depth of their own, so the plunge FEt is added once per
                    // contour. With FEt 2, a start at (0, 0) and points (30, 40) and (30, 50) give
                    // 2 + 50 + 10 = 62.
                    Tool().PathUsed += Tool().FEt;
                    Stats().Contours += 1;
                    Stats().MaxDepth = Max(Stats().MaxDepth, Tool().FEt);
                }
                TVectorRecord flat = r;
                flat.Z = 0;
                Tool().PathUsed += Distance2D(last, flat);
                last = flat;
                break;
            }
            case op::ContourStart:
                WidenXY(e, r.X, r.Y);
                last = r;
                last.Z = 0;
                contourOpen = true;
                break;
            case op::Point3D: {
                if (contourOpen) {
                    Stats().Contours += 1;
                    contourOpen = false;
                }
                // The descent is already in the 3D distance, so no FEt is added: from a start at
                // (0, 0), whose Z was set to 0, to (3, 4, 12) is 13.
                Tool().PathUsed += Distance3D(last, r);
                last = r;
                WidenXY(e, r.X, r.Y);
                Stats().MaxDepth = Max(Stats().MaxDepth, r.Z);
                // The Z extents include the tool's clearance Off; Min.Z starts at 0 and so never
                // ends above it.
                const float zm = r.Z + Tool().Off;
                e.Min.Z = Min(e.Min.Z, zm);
                e.Max.Z = Max(e.Max.Z, zm);
                break;
            }
            case op::ToolGeometry:
                ApplyToolHeaderRecord(r, Tool());
                Stats().FirstRecord = index;
                break;
            case op::ToolBall:
                ApplyToolHeaderRecord(r, Tool());
                Tool().Pen = GetColourRecordColour(r);
                break;
            case op::ToolName1:
            case op::ToolName2:
            case op::ToolFunction:
                ApplyToolHeaderRecord(r, Tool());
                break;
            case op::ToolFeed:
                ApplyToolHeaderRecord(r, Tool());
                // Must follow ApplyToolHeaderRecord, and precede the extent below, which uses the
                // clearance in force.
                if (clearanceOverride > 0) Tool().Off = clearanceOverride;
                e.Max.Z = Max(e.Max.Z, Tool().FEt + Tool().Off);
                break;
            case op::ToolSpeed: {
                ApplyToolHeaderRecord(r, Tool());
                // The run keeps the last two digits of the T word. A T word beyond any integer
                // (a damaged record) counts as tool 0.
                const double t = std::nearbyint(static_cast<double>(r.Z));
                const int64_t word = std::isfinite(t) && std::fabs(t) < 1e15 ? static_cast<int64_t>(t) : 0;
                // The second remainder keeps a negative word within 0 to 99. For 9012 the tool is
                // 12, and 9012 / 100 = 90 also counts it as a high number; 8912 gives 12 too but
                // is not counted.
                Tool().WSt = static_cast<uint16_t>(((word % 100) + 100) % 100);
                if (word >= 100 && word / 100 >= 90) ++c.HighNumberTools;
                headerSeen = true;
                break;
            }
            default:
                break;
        }
    }
};

}  // namespace

void FreePathRunContext(TPathRunContext& context) {
    context.Tools.reset();
    context.ToolStats.reset();
}

// Gives the index of the record after the first ToolSpeed, so ToolSpeed at index 6 gives 7. Only
// the first block is searched; a file that can't be opened, or has no ToolSpeed there, gives
// kFirstPathRecord.
int32_t FindFirstToolStart(const TPathRunContext& context) {
    RecordBufferHold hold;
    uint8_t channel = 0;
    OpenChannel(context.PathFile, kReadRecords, channel, kReadOnly);
    if (channel == 0) return kFirstPathRecord;
    uint16_t read = 0;
    ReadChannel(channel, kRunBlockRecords, read);
    int32_t start = kFirstPathRecord;
    for (uint16_t i = 0; i < read; ++i) {
        if (RecordBuffer[i].Op == op::ToolSpeed) {
            start = i + 1;
            break;
        }
    }
    CloseChannel(channel);
    return start;
}

void ResetRunStart(TPathRunContext& c) {
    c.StartTool = 1;
    c.StartPass = 1;
    c.StartContour = 1;
    c.StartRecord = FindFirstToolStart(c);
    // The largest integer stands for no end record.
    c.EndRecord = std::numeric_limits<int32_t>::max();
    c.StartColumn = 1;
    c.StartRow = 1;
    c.ResetRecord = kFirstPathRecord;
    c.ResetTool = 1;
    c.ResetPass = 1;
    c.ResetContour = 1;
    c.ResetColumn = 1;
    c.ResetRow = 1;
}

// Rewrites the file as header, old records, closing record, reading from a renamed backup.
// Tools[0] must be filled first. Returns false when the rewrite fails, after trying to put the
// original back.
bool PrependToolHeader(TPathRunContext& context) {
    const std::string pathFile = context.PathFile;
    const std::string backup = MakeBackupName(pathFile);
    // Cleared first, since every later test takes a nonzero code as a failure of this rewrite.
    CalcErrorCode = 0;
    RenameFileTo(pathFile, backup);
    if (CalcErrorCode != 0 || !FileOrMatchExists(backup)) return false;

    TToolHeader header;
    BuildToolHeader(0, context.Tools[0], header, 0);

    RecordBufferHold hold;
    bool ok = true;
    uint8_t out = 0, in = 0;
    OpenChannel(pathFile, kNewRecords, out, kReadWrite);
    ok = out != 0 && CalcErrorCode == 0;
    if (ok) OpenChannel(backup, kReadRecords, in, kReadOnly);
    ok = ok && in != 0 && CalcErrorCode == 0;
    uint16_t moved = 0;
    if (ok) {
        std::copy(header.Records, header.Records + kToolHeaderRecords, RecordBuffer);
        WriteChannel(out, kToolHeaderRecords, moved);
        ok = moved == kToolHeaderRecords && CalcErrorCode == 0;
    }
    while (ok) {
        uint16_t read = 0;
        ReadChannel(in, kRunBlockRecords, read);
        if (CalcErrorCode != 0) {
            ok = false;
            break;
        }
        if (read > 0) {
            WriteChannel(out, read, moved);
            ok = moved == read && CalcErrorCode == 0;
        }
        // A short block marks the end. If the file is an exact multiple of the block size, one
        // more read returns 0 records and nothing is written for it.
        if (read < kRunBlockRecords) break;
    }
    if (ok) {
        // The header's last record belongs behind the old records, so it is held back until they
        // are copied.
        RecordBuffer[0] = header.Records[kToolHeaderRecords];
        WriteChannel(out, 1, moved);
        ok = moved == 1 && CalcErrorCode == 0;
    }
    // Both channels close before the final error test, so an error reported on closing still keeps
    // the backup from being deleted.
    if (in != 0) CloseChannel(in);
    if (out != 0) CloseChannel(out);
    ok = ok && CalcErrorCode == 0;
    if (ok) {
        DeleteFileIfExists(backup);
        return true;
    }
    // The rewrite failed: the original comes back from the backup.
    const int32_t error = CalcErrorCode != 0 ? CalcErrorCode : kErrBlock;
    // The partial file goes first to free the name for the backup. The error was saved because
    // these two calls may change CalcErrorCode.
    DeleteFileIfExists(pathFile);
    RenameFileTo(backup, pathFile);
    CalcErrorCode = error;
    return false;
}

void SurveyRunPathFile(TPathRunContext& c, bool withHeaderExtents, float clearanceOverride) {
    // Step 1: the arrays (those of an earlier survey are released), defaults, start.
    FreePathRunContext(c);
    c.Tools = std::make_unique<TToolRecord[]>(kRunToolCount);
    c.ToolStats = std::make_unique<TToolPathStats[]>(kRunToolCount);
    TToolRecord tool0{};
    InitToolRecord(tool0, 0);
    std::fill(c.Tools.get(), c.Tools.get() + kRunToolCount, tool0);
    std::fill(c.ToolStats.get(), c.ToolStats.get() + kRunToolCount, TToolPathStats{});
    ResetRunStart(c);
    c.RepeatStart = 0;
    c.ToolCount = 0;
    c.HighNumberTools = 0;
    c.SurveyStatus = kSurveyUsable;
    c.Extents.Min = TVectorRecord{op::ExtentsMin, 10000, 10000, 0};
    c.Extents.Max = TVectorRecord{op::ExtentsMax, -10000, -10000, -10000};

    // Step 2: the records, block by block.
    TSurvey s{c, withHeaderExtents, clearanceOverride};
    {
        // This block ends the hold before PrependToolHeader takes its own and renames the same
        // file.
        RecordBufferHold hold;
        uint8_t channel = 0;
        OpenChannel(c.PathFile, kReadRecords, channel, kReadOnly);
        if (channel != 0) {
            int32_t index = 0;
            uint16_t read = 0;
            do {
                ReadChannel(channel, kRunBlockRecords, read);
                for (uint16_t i = 0; i < read && !s.full; ++i) s.Take(RecordBuffer[i], index + i);
                index += read;
            } while (read == kRunBlockRecords && !s.full);
            CloseChannel(channel);
        }
    }
    // Step 3: the last tool.
    if (s.headerSeen && !s.full) {
        // No further header follows the last tool, so it is closed here. When the table is full,
        // Take has already done this.
        SetPasses(s.Tool(), s.Stats().MaxDepth);
        ++c.ToolCount;
    }
    // Step 4: the status.
    if (!(c.Extents.Min.X < c.Extents.Max.X) && !(c.Extents.Min.Y < c.Extents.Max.Y)) c.SurveyStatus = kSurveyEmptyExtents;
    // Assigned last so that it outranks empty extents. Those need both X and Y without width: a
    // line from X 0 to 50 at constant Y 10 stays usable.
    if (!s.headerSeen) c.SurveyStatus = kSurveyNoToolHeader;

    // Step 5: a default tool for a file without header, or the error of an empty file.
    if (c.SurveyStatus == kSurveyNoToolHeader) {
        if (AskYesNoTwoLines(GetMessageText(kMsgPathWithoutTool, -39), GetMessageText(kMsgOfferDefaultTool, -39))) {
            c.ToolCount = 1;
            MakeDefaultRunTool(c.Tools[0]);
            int16_t index = 0;
            const bool chosen = ChooseRunToolTestSeam(kMsgToolTableCaption, c.Tools.get(), index, 0, kToolListMode);
            TToolRecord& t = c.Tools[0];
            if (chosen && IsToolComplete(t)) {
                c.SurveyStatus = kSurveyUsable;
                // No header supplied a depth, so the passes and Max.Z come from the tool as
                // chosen: FEt 1 and Off 1 give passes of 1 and a Max.Z of at least 2.
                SetPasses(t, t.FEt);
                c.Extents.Max.Z = Max(c.Extents.Max.Z, t.FEt + t.Off);
                PrependToolHeader(c);
            }
        }
    } else if (c.SurveyStatus == kSurveyEmptyExtents) {
        ShowErrorMessage(static_cast<uint16_t>(kMsgNoUsableData));
    }
    WaitMouseButtonsUp();
}

}  // namespace zevo
