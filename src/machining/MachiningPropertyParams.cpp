/*
 * Hands one fixed list of field numbers to the shared feature form, which does all the reading,
 * editing and storing; to offer another field, extend kFields.
 */
#include "machining/MachiningPropertyParams.h"

#include "reliefmodel/FeatureParamsForm.h"

namespace zevo {

void EditMachiningPropertyParams() {
    static constexpr int16_t kFields[] = {kFeatureEndFeedPercent, kFeatureEndFeedLength, kFeatureDrillFeedPercent,
                                          kFeatureDrillingKind,   kFeatureRampAngle,     kFeatureMillingDirection,
                                          kFeatureTabCount,       kFeatureTabAngle,      kFeatureTabWidth,
                                          kFeatureTabHeight};
    EditFeatureParams(kFields);
}

}  // namespace zevo
