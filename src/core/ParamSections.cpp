/*
 * Gathers the range-check tables of the parameter sections into one ordered list and supplies the
 * plate for plate-dependent defaults. CheckParamSectionRanges runs each entry through
 * CheckParamSection and sums the replacements; CheckLoadedStore walks the same list itself to
 * report by section. A new table takes effect in both once it is entered here.
 */
#include "core/ParamSections.h"

#include "core/ImageSections.h"
#include "core/MachineSections.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/ReliefSections.h"

namespace zevo {

TWorldRect PlateForDefaults() {
    // Both sides must be positive: a plate 200 wide and 0 high is replaced on both axes by 100 by
    // 100.
    if (PlateRect.X2 > PlateRect.X1 && PlateRect.Y2 > PlateRect.Y1) return PlateRect;
    TWorldRect plate = PlateRect;
    plate.X1 = 0.0f;
    plate.Y1 = 0.0f;
    plate.X2 = 100.0f;
    plate.Y2 = 100.0f;
    return plate;
}

namespace {

// Section 3 belongs to the screen settings; only its layer count is checked here, and
// only the bytes up to it are read and written back.
const TCheckedField kLayerCountChecks[] = {
    InRange(kLayerCountOffset, 1, kMostLayers, kFactoryLayerCount),
};

}  // namespace

std::span<const TParamSectionCheck> ParamSectionChecks() {
    // Static, because the returned span only points at the array.
    static const TParamSectionCheck checks[] = {
        {kLayerCountSection, kLayerCountOffset + 1, kLayerCountChecks},
        {kNcParamSection, sizeof(TNcParamBlock), NcParamChecks()},
        {kMachineSection, sizeof(TMachineRecord), MachineChecks()},
        {kOutputSettingsSection, sizeof(TOutputSettings), OutputSettingsChecks()},
        {kProjectionSection, sizeof(TProjectionRecord), ProjectionChecks()},
        {kReliefPassSection, sizeof(TReliefPasses), ReliefPassChecks()},
        {kScanDescriptorSection, sizeof(TScanDescriptor), ScanDescriptorChecks()},
        {kPhotoSettingsSection, sizeof(TPhotoSettings), PhotoSettingsChecks()},
        {kSlicingSettingsSection, sizeof(TSlicingSettings), SlicingSettingsChecks()},
        {kRhinestoneSection, sizeof(TRhinestoneSettings), RhinestoneChecks()},
        {kReliefDisplaySection, sizeof(TReliefDisplaySettings), ReliefDisplayChecks()},
    };
    return checks;
}

int CheckParamSectionRanges() {
    // Without a store ReadParamSection delivers zeros, so a layer count of 0 would be counted as
    // replaced although WriteParamSection writes nothing.
    if (ParamStore == nullptr) return 0;
    int replaced = 0;
    for (const TParamSectionCheck& check : ParamSectionChecks())
        replaced += CheckParamSection(check.Section, check.Length, check.Fields);
    return replaced;
}

}  // namespace zevo
