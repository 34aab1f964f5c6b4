// The run context of a path file that runs on the machine, and its survey.
//
// A path file is a file of 13-byte vector records in which every tool's path follows a
// tool header (ops 1, 5, 6, 7, 150 ... 157, tooltable/ToolHeader.h). Before a run the
// survey reads the whole file once and rebuilds from the headers the table of the tools
// it uses, in file order, with per-tool statistics and the extents of the path:
//
//   op   taken from the record
//    1   a new header begins (the previous tool is complete); extents when asked
//    5   extents when asked
//   10   XY extents; a contour's first cut adds FEt (the plunge) to the path length
//   11   XY extents; the next op 10 or 12 begins a contour
//   12   XY extents, 3D path length, MaxDepth, Z extents at Z + Off
//  150   SnR, FrS, FWi and the tool's first record       155  EVZ
//  151   FrK, pen (colour number of the RGB value in Z)   156  VXY, FEt, Off
//  152   name characters 1..10   153  characters 11..20   157  Spd, StZ, WSt (mod 100)
//
// At most 200 tools are surveyed: the 201st header ends the survey, so no entry beyond
// the two arrays is ever written. A file without a header may be given one: the
// operator edits a default tool and the file is rewritten with its header in front
// (PrependToolHeader). The path file's backup ".BAK" is removed only after the rewrite
// succeeded; when it failed the path file is put back from the backup.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Hook.h"
#include "core/ShortString.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"

namespace zevo {

// Message numbers.
inline constexpr int16_t kMsgToolTableCaption = 540;
inline constexpr int16_t kMsgPathWithoutTool = 841;
inline constexpr int16_t kMsgOfferDefaultTool = 1925;

inline constexpr int16_t kRunToolCount = 200;          // tools a survey keeps at most
inline constexpr int32_t kRunBlockRecords = 5000;      // records read at a time
inline constexpr int32_t kFirstPathRecord = 12;        // the record after the first header
inline constexpr int16_t kSurveyUsable = 0;
inline constexpr int16_t kSurveyEmptyExtents = -2;
inline constexpr int16_t kSurveyNoToolHeader = -3;
// The name of the default tool offered for a file without a tool header.
inline constexpr int16_t kMsgDefaultToolName = 5604;

// Statistics of one tool's path.
struct TToolPathStats {
    int32_t FirstRecord = 0;  // index of the header's op-150 record; the path starts 8 later
    int32_t Contours = 0;     // contours begun in the tool's path
    float MaxDepth = 0;       // the tool's deepest Z
};

struct TPathRunContext {
    std::unique_ptr<TToolRecord[]> Tools;         // kRunToolCount entries once surveyed
    std::unique_ptr<TToolPathStats[]> ToolStats;  // kRunToolCount entries once surveyed
    int16_t ToolCount = 0;
    int16_t HighNumberTools = 0;  // tool headers with a T word of 9000 or more
    TExtentsPair Extents{};       // minimum corner (op 1), maximum corner (op 5)
    int16_t SurveyStatus = kSurveyUsable;
    ShortString<255> PathFile;        // the file that runs
    ShortString<255> OpenedPathFile;  // the file the machine window was opened with
    int16_t RepeatStart = 0;
    // The start point of the next run.
    int32_t StartRecord = 0, EndRecord = 0;
    int16_t StartTool = 0, StartPass = 0;
    int32_t StartContour = 0;
    int16_t StartColumn = 0, StartRow = 0;
    // The reset start point the start-point chooser returns to.
    int32_t ResetRecord = 0;
    int16_t ResetTool = 0, ResetPass = 0;
    int32_t ResetContour = 0;
    int16_t ResetColumn = 0, ResetRow = 0;
};

// The survey of context.PathFile (see above). withHeaderExtents adds the op-1 and op-5
// records to the extents; clearanceOverride > 0 replaces every tool's Off. Sets
// SurveyStatus: 0 usable, -2 no point (message 42), -3 no tool header and the offered
// default tool declined or incomplete (message 841 / 1925 asked). The two arrays of an
// earlier survey of the context are released first.
void SurveyRunPathFile(TPathRunContext& context, bool withHeaderExtents, float clearanceOverride);
// The start point of a whole run and the reset start point (record 12, everything 1).
void ResetRunStart(TPathRunContext& context);
// The index after the first op-157 record among the file's first 5000 records; 12 when
// there is none (also for a file that cannot be read).
int32_t FindFirstToolStart(const TPathRunContext& context);
// Releases both arrays.
void FreePathRunContext(TPathRunContext& context);
// Rewrites context.PathFile with the header of tool 0 in front and its end record after
// the path. True on success; on a failure the path file is the original again (from its
// backup) and CalcErrorCode holds the file error.
bool PrependToolHeader(TPathRunContext& context);

// Test seam of the survey's tool list (ChooseToolFromList of the tool table dialog).
extern TestSeam<bool(int16_t title, TToolRecord* tools, int16_t& index, int16_t lastIndex, uint8_t mode)>
    ChooseRunToolTestSeam;

}  // namespace zevo
