/*
 * Makes a single pass over a path file and leaves the results in the generator state. Defaults are
 * set before the file is opened, the records then replace or widen them, and a closing step
 * settles the first move and the Z range. Tool header records gather in the list entry at
 * ToolCount, which moves on at a ToolSpeed record, so the order of records decides which tool they
 * belong to.
 */
#include "nc/PathSurvey.h"

#include <string_view>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/ToolRecordDecode.h"
#include "core/VectorChannels.h"

namespace zevo {

namespace {

// The box starts inside out, minimum at 10000 and maximum at -10000, so that the first point sets
// both sides: X 50 gives 50 and 50. This works for coordinates within these limits.
constexpr float kExtentStart = 10000.0f;
constexpr int16_t kLastToolEntry = kNcToolListSize - 1;

// Each side has its own test, without else, because the first point has to move the minimum and
// the maximum at once.
void Widen(TExtentsPair& extents, float x, float y) {
    if (x < extents.Min.X) extents.Min.X = x;
    if (x > extents.Max.X) extents.Max.X = x;
    if (y < extents.Min.Y) extents.Min.Y = y;
    if (y > extents.Max.Y) extents.Max.Y = y;
}

}  // namespace

void SurveyPathFile(TNcGeneratorState& state) {
    // Stage 1: an empty tool list.
    if (!state.ToolList) state.ToolList = std::make_unique<TToolRecord[]>(kNcToolListSize);
    // Runs even when the list already exists, so that no entry of an earlier survey shows through.
    for (int16_t i = 0; i < kNcToolListSize; ++i) InitToolRecord(state.ToolList[i], GetPenColour(i));
    state.ToolCount = 0;

    // Stage 2: start values.
    TExtentsPair& extents = state.PathExtents;
    extents.Min = TVectorRecord{op::ExtentsMin, kExtentStart, kExtentStart, 0.0f};
    extents.Max = TVectorRecord{op::ExtentsMax, -kExtentStart, -kExtentStart, 0.0f};
    float largestDepth = 0.0f;
    state.FirstToolSpeed = state.CurrentSpeed;
    // The range is tested before the narrowing: 70000 gives 0 and not the number of some other
    // tool.
    state.FirstToolNumber = state.CurrentToolNumber >= 0 && state.CurrentToolNumber <= 65535
                                ? static_cast<uint16_t>(state.CurrentToolNumber)
                                : 0;
    state.ApproachDepth = 0.0f;
    state.FirstToolClearance = 0.0f;
    state.HasRotaryRecords = 0;
    bool firstToolSeen = false;
    bool moveSeen = false;

    // Stage 3: one pass over the file in blocks of 5000 records.
    TFileVar file;
    AssignFileChecked(file, state.PathFileName);
    ResetFileChecked(file, sizeof(TVectorRecord), 0);
    if (file.IsOpen()) {
        RecordBufferHold hold;
        int32_t read = 0;
        // A short block ends the loop: 12000 records are read as 5000, 5000 and 2000. With exactly
        // 10000 a third read returns 0 and the inner loop does nothing.
        do {
            BlockReadLong(file, RecordBuffer, kBlockRecords, read);
            for (int32_t i = 0; i < read; ++i) {
                const TVectorRecord& r = RecordBuffer[i];
                // Looked up anew for each record, since a ToolSpeed record in the same block can
                // move ToolCount on.
                TToolRecord& tool = state.ToolList[state.ToolCount];
                switch (r.Op) {
                case op::Point:
                case op::ContourStart:
                case op::Point3D:
                case op::RapidMove:
                case op::ContourStart3D:
                    Widen(extents, r.X, r.Y);
                    // Depth counts positive downwards, so a negative Z never raises the largest
                    // depth, which starts at 0.
                    if (r.Z > largestDepth) largestDepth = r.Z;
                    if (!moveSeen && r.Op != op::Point && r.Op != op::Point3D) {
                        state.FirstMove = r;
                        moveSeen = true;
                    }
                    break;
                case op::RotaryAngles:
                    state.HasRotaryRecords = 1;
                    break;
                case op::ToolGeometry:
                case op::ToolBall:
                case op::ToolName1:
                case op::ToolName2:
                case op::ToolFunction:
                    ApplyToolHeaderRecord(r, tool);
                    break;
                case op::ToolFeed:
                    ApplyToolHeaderRecord(r, tool);
                    // The flag is set only by the ToolSpeed record, so these two values must come
                    // before it in the file.
                    if (!firstToolSeen) {
                        state.ApproachDepth = r.Y;
                        state.FirstToolClearance = r.Z;
                    }
                    if (r.Y > largestDepth) largestDepth = r.Y;
                    break;
                case op::ToolSpeed:
                    ApplyToolHeaderRecord(r, tool);
                    if (!firstToolSeen) {
                        state.FirstToolSpeed = r.X;
                        // Number and name are read from the gathered entry, so the record has to
                        // be applied first.
                        state.FirstToolNumber = tool.WSt;
                        state.ToolName = std::string_view(tool.Name.chars, tool.Name.size());
                        firstToolSeen = true;
                    }
                    // Stops at the last index; every further tool then writes into that same entry
                    // instead of past the end of the list.
                    if (state.ToolCount < kLastToolEntry) ++state.ToolCount;
                    break;
                case op::ZCorrection:
                    state.ZCorrection = r.Z;
                    break;
                default:
                    break;
                }
            }
        } while (read == kBlockRecords);
        CloseFileChecked(file);
    }

    // Stage 4: what the file did not give.
    if (!moveSeen) {
        state.FirstMove.X = 0.0f;
        state.FirstMove.Y = 0.0f;
        state.FirstMove.Z = 0.0f;
    }
    if (largestDepth < state.ApproachDepth) largestDepth = state.ApproachDepth;
    // The sign turns here: a largest depth of 3.5 becomes a minimum Z of -3.5.
    extents.Min.Z = -largestDepth;
    extents.Max.Z = 0.0f;
}

}  // namespace zevo
