// The form of the feature machining parameters: the fields of section 35 of the
// parameter store (TMachiningProperties) that the machining properties and the machining
// features of objects let the user edit. One table gives each field's caption message,
// its place in the record, its kind, limits and choice items; FillFeatureParams and
// TakeFeatureParams are the one reader and the one writer of every field.
//
//   caption  record field       kind                      shown
//   2700     Value24   (float)  number 1 ... 100
//   2701     Value28   (float)  number 0 ... 10000
//   3276     Value39   (float)  number 1 ... 100
//   3913     Value43   (16-bit) choice 3914, 3915, 3916
//   2702     Value32   (float)  number 5 ... 90            as 90 - value
//   2988     Byte36    (byte)   choice 1472, 1473
//   3388     Value45   (16-bit) whole number 0 ... 4
//   3389     Values47[0] (float) number -180 ... 360
//   3390     Values47[1] (float) number 0 ... 100
//   3391     Values47[2] (float) number 0 ... 10
// Numbers have width 8 and 3 decimals; choices and the whole number width 8. Choices and
// the whole number are stored rounded. The other bytes of the section are not touched.
#pragma once

#include <cstdint>
#include <span>

#include "core/MachiningSections.h"
#include "ui/ParamForms.h"

namespace zevo {

inline constexpr int16_t kMsgFeatureParamsTitle = 2699;

// The fields by their caption messages.
inline constexpr int16_t kFeatureEndFeedPercent = 2700;
inline constexpr int16_t kFeatureEndFeedLength = 2701;
inline constexpr int16_t kFeatureRampAngle = 2702;
inline constexpr int16_t kFeatureMillingDirection = 2988;
inline constexpr int16_t kFeatureDrillFeedPercent = 3276;
inline constexpr int16_t kFeatureDrillingKind = 3913;
inline constexpr int16_t kFeatureTabCount = 3388;
inline constexpr int16_t kFeatureTabAngle = 3389;
inline constexpr int16_t kFeatureTabWidth = 3390;
inline constexpr int16_t kFeatureTabHeight = 3391;

// Form rows 0, 1 ... for the fields named, in that order, from the record.
void FillFeatureParams(TParamForm& form, const TMachiningProperties& s, std::span<const int16_t> fields);
// The values of rows 0, 1 ... back into the record.
void TakeFeatureParams(const TParamForm& form, TMachiningProperties& s, std::span<const int16_t> fields);

// Reads section 35, runs the form of the fields named (title 2699, no picture) and, unless
// it was cancelled, writes the values back into the section.
void EditFeatureParams(std::span<const int16_t> fields);

// The four holding-tab fields 3388 ... 3391, from the machining feature menu.
void EditPropertyEditorParams();

}  // namespace zevo
