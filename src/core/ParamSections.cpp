#include "core/ParamSections.h"

#include "core/ImageSections.h"
#include "core/MachineSections.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/ReliefSections.h"

namespace zevo {

TWorldRect PlateForDefaults() {
    if (PlateRect.X2 > PlateRect.X1 && PlateRect.Y2 > PlateRect.Y1) return PlateRect;
    TWorldRect plate = PlateRect;
    plate.X1 = 0.0f;
    plate.Y1 = 0.0f;
    plate.X2 = 100.0f;
    plate.Y2 = 100.0f;
    return plate;
}

namespace {

// Section 3 belongs to the screen settings; only its layer count is checked here.
int CheckLayerCount() {
    uint8_t screen[kLayerCountOffset + 1];
    ReadParamSection(kLayerCountSection, screen, sizeof screen);
    int replaced = 0;
    const uint8_t count = InRangeOr(screen[kLayerCountOffset], 1, kMostLayers, kFactoryLayerCount, replaced);
    if (replaced > 0) {
        screen[kLayerCountOffset] = count;
        WriteParamSection(kLayerCountSection, screen, sizeof screen);
    }
    return replaced;
}

}  // namespace

int CheckParamSectionRanges() {
    if (ParamStore == nullptr) return 0;
    return CheckLayerCount() + CheckSection14() + CheckSection22() + CheckSection2() + CheckSection5() +
           CheckSection25() + CheckSection8() + CheckSection27() + CheckSection70() + CheckSection79() +
           CheckSection58();
}

}  // namespace zevo
