/*
 * Carries the settings record between the parameter store and the machining code byte for byte. A
 * read goes from the store through the section layout to the named record and is then clamped; a
 * write converts back without clamping, so limits take effect at the next read.
 */
#include "machining/SpecialCuttingRecord.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/ParamStore.h"

namespace zevo {

namespace {

// A stored float into [low, high]; not a number gives low.
float Clamped(float value, float low, float high) {
    // std::clamp only compares, and comparisons with NaN are false, so NaN would otherwise come
    // back unchanged.
    if (std::isnan(value)) return low;
    return std::clamp(value, low, high);
}

template <typename T>
T ClampedInt(T value, T low, T high) {
    return std::clamp(value, low, high);
}

}  // namespace

void ClampSpecialCuttingRecord(TSpecialCuttingRecord& rec) {
    // Packed fields are read and written by value.
    rec.AutoCorrA2 = Clamped(rec.AutoCorrA2, 5.0f, 180.0f);
    rec.CornerRoundAngle = Clamped(rec.CornerRoundAngle, 5.0f, 180.0f);
    // At the limit of 90 the line spacing (2 - 90 / 50) x FrS is still 0.2 x FrS.
    rec.Overlap = Clamped(rec.Overlap, 0.0f, 90.0f);
    rec.RingOverlap = Clamped(rec.RingOverlap, 0.0f, 90.0f);
    rec.ReduceScaleMode = ClampedInt<uint8_t>(rec.ReduceScaleMode, 1, 6);
    rec.ClearingValue = Clamped(rec.ClearingValue, 0.01f, 99.999f);
    rec.ClearingTool = ClampedInt<int32_t>(rec.ClearingTool, 0, 199);
    rec.ClearingStrategy = ClampedInt<int32_t>(rec.ClearingStrategy, 0, 7);
    rec.ClearingDepth = Clamped(rec.ClearingDepth, 0.01f, 99.999f);
    for (int i = 0; i < 6; i += 2) {
        rec.ProfileOptions[i] = ClampedInt<uint8_t>(rec.ProfileOptions[i], 0, 3);
        rec.ProfileOptions[i + 1] = ClampedInt<uint8_t>(rec.ProfileOptions[i + 1], 0, 100);
    }
    rec.SpecialTool = ClampedInt<int16_t>(rec.SpecialTool, 0, 199);
    rec.CuttingHeight = Clamped(rec.CuttingHeight, 0.001f, 999.999f);
    rec.CuttingAngle = Clamped(rec.CuttingAngle, 0.0f, 79.999f);
    rec.DepthStep = Clamped(rec.DepthStep, 0.01f, 99.999f);
    rec.StepCount = ClampedInt<int16_t>(rec.StepCount, 2, 99);
    const float tip = rec.TipOffset;
    // The lower limit keeps TipOffset + ExtraOffset at 0.01 or more: a tip of 0.5 gives -0.49. The
    // min matters for tips below -99.989, where low would exceed high and std::clamp be undefined.
    if (std::isfinite(tip)) rec.ExtraOffset = Clamped(rec.ExtraOffset, std::min(0.01f - tip, 99.999f), 99.999f);
    rec.PlungeAngle = Clamped(rec.PlungeAngle, 10.0f, 90.0f);
}

void ReadSpecialCuttingRecord(TSpecialCuttingRecord& rec) {
    TSpecialCuttingParams stored{};
    ReadParamSection(kSpecialCuttingSection, &stored, sizeof stored);
    rec = FromSectionLayout(stored);
    ClampSpecialCuttingRecord(rec);
}

void WriteSpecialCuttingRecord(const TSpecialCuttingRecord& rec) {
    const TSpecialCuttingParams stored = ToSectionLayout(rec);
    WriteParamSection(kSpecialCuttingSection, &stored, sizeof stored);
}

TSpecialCuttingParams ToSectionLayout(const TSpecialCuttingRecord& rec) {
    // bit_cast needs equal sizes, so a field added to one layout alone stops the build.
    return std::bit_cast<TSpecialCuttingParams>(rec);
}

TSpecialCuttingRecord FromSectionLayout(const TSpecialCuttingParams& params) {
    return std::bit_cast<TSpecialCuttingRecord>(params);
}

}  // namespace zevo
