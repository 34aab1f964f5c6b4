// The relief kernels of the crop, margin, range, transform, filter and resolution modules
// that the reduction, filter, limit and placement commands call but that are not built
// yet. Each stand-in shows that it is not available yet (with its name as the caption),
// sets CalcErrorCode 1 so that a chain of steps stops as after Escape and puts its backup
// back, and gives the neutral answer: nothing is written, false where a result is asked.
// The module that builds a kernel declares it in its own header with the same signature;
// its entry here then goes.
#pragma once

#include <cstdint>
#include <string>

// Defined while the kernels below are stand-ins; tests that need the real kernels skip.
#define ZEVO_RELIEF_KERNEL_STAND_INS 1

namespace zevo {

// The crop of a cell window (col1, row1 the first column and row no longer taken) of the
// current kind; true when written.
bool CropRelief(const std::string& source, const std::string& target, int32_t col0, int32_t row0, int32_t col1,
                int32_t row1, bool floor, bool shift);
// The cut-out of the working relief under the active objects; with save the user saves it
// and the working relief comes back.
void ExtractReliefUnderObjects(bool save);
// Margins around a relief file (mode 'J' repeats the edge cells, any other fills).
void AddReliefMargin(const std::string& source, const std::string& target, char mode, float margin, float fillHeight);
void AddFloatReliefMargin(const std::string& source, const std::string& target, float margin, float fillHeight,
                          char mode);
// Rewrites the raw heights into 0 .. high - low (floor flag: results at or below 0 become -1).
void RebaseReliefRange(const std::string& source, const std::string& target, int32_t low, int32_t high, bool floor);
// Kinds 1 left-right, 2 top-bottom, 3 in height: a relief file in place, its old contents
// becoming its backup; and the row-by-row form from file to file.
void RunReliefTransform(const std::string& name, int kind);
bool TransformReliefStream(const std::string& source, const std::string& target, int kind);
// MinRaw and MaxRaw of a 16-bit relief file from its non-empty cells.
void UpdateReliefRawRange(const std::string& name);
// The filter kernels, file to file.
void SmoothReliefFile(const std::string& source, const std::string& target, int16_t kind);
void SmoothFloatReliefFile(const std::string& source, const std::string& target, int16_t kind);
void RemoveReliefSpikes(const std::string& source, const std::string& target, int32_t& count, float threshold);
void RemoveFloatReliefSpikes(const std::string& source, const std::string& target, float threshold,
                             int32_t& count);
void MedianFilterRelief(const std::string& source, const std::string& target, int32_t& count);
void MedianFilterFloatRelief(const std::string& source, const std::string& target, int32_t& count);
void RollBallOverRelief(const std::string& source, const std::string& target, float radius);
void RollBallOverFloatRelief(const std::string& source, const std::string& target, float radius);
void SmoothFloatReliefWithTool(const std::string& source, const std::string& target, uint8_t offsetMode, bool ball,
                               float size);
// Doubles the resolution and smooths with the kind.
void RefineReliefFile(const std::string& source, const std::string& target, int32_t kind);

}  // namespace zevo
