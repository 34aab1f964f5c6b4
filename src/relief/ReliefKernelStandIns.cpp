/*
 * Answers calls to relief kernels with a message and an error code instead of doing the work. Each
 * function passes its own name to StandIn and ignores its arguments, and the two with a result
 * return false.
 */
#include "relief/ReliefKernelStandIns.h"

#include "core/CheckedFiles.h"
#include "ui/NotAvailable.h"

namespace zevo {

namespace {

// CalcErrorCode is set after the message, so the value 1 stands whatever the message did to it.
// While it stays above 0, the Raw fills and SmoothReliefWork in ReliefGapFill.cpp also return at
// once.
void StandIn(const char* name) {
    ShowCommandNotAvailable(name);
    CalcErrorCode = 1;
}

}  // namespace

bool CropRelief(const std::string&, const std::string&, int32_t, int32_t, int32_t, int32_t, bool, bool) {
    StandIn("CropRelief");
    return false;
}

void ExtractReliefUnderObjects(bool) { StandIn("ExtractReliefUnderObjects"); }

void AddReliefMargin(const std::string&, const std::string&, char, float, float) { StandIn("AddReliefMargin"); }

void AddFloatReliefMargin(const std::string&, const std::string&, float, float, char) {
    StandIn("AddFloatReliefMargin");
}

void RebaseReliefRange(const std::string&, const std::string&, int32_t, int32_t, bool) { StandIn("RebaseReliefRange"); }

void RunReliefTransform(const std::string&, int) { StandIn("RunReliefTransform"); }

// The false matters as much as the error code: a caller that tests only the result must not go on
// to use the target.
bool TransformReliefStream(const std::string&, const std::string&, int) {
    StandIn("TransformReliefStream");
    return false;
}

void UpdateReliefRawRange(const std::string&) { StandIn("UpdateReliefRawRange"); }

void SmoothReliefFile(const std::string&, const std::string&, int16_t) { StandIn("SmoothReliefFile"); }

void SmoothFloatReliefFile(const std::string&, const std::string&, int16_t) { StandIn("SmoothFloatReliefFile"); }

// The count is not written, here and in the other kernels that take one, so it keeps the value the
// caller gave it.
void RemoveReliefSpikes(const std::string&, const std::string&, int32_t&, float) { StandIn("RemoveReliefSpikes"); }

void RemoveFloatReliefSpikes(const std::string&, const std::string&, float, int32_t&) {
    StandIn("RemoveFloatReliefSpikes");
}

void MedianFilterRelief(const std::string&, const std::string&, int32_t&) { StandIn("MedianFilterRelief"); }

void MedianFilterFloatRelief(const std::string&, const std::string&, int32_t&) { StandIn("MedianFilterFloatRelief"); }

void RollBallOverRelief(const std::string&, const std::string&, float) { StandIn("RollBallOverRelief"); }

void RollBallOverFloatRelief(const std::string&, const std::string&, float) { StandIn("RollBallOverFloatRelief"); }

void SmoothFloatReliefWithTool(const std::string&, const std::string&, uint8_t, bool, float) {
    StandIn("SmoothFloatReliefWithTool");
}

void RefineReliefFile(const std::string&, const std::string&, int32_t) { StandIn("RefineReliefFile"); }

}  // namespace zevo
