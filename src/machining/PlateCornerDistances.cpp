/*
 * Asks for two plate distances in a form preset from the general settings and, unless cancelled,
 * writes them back there and hands them to the caller.
 */
#include "machining/PlateCornerDistances.h"

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "ui/ParamForms.h"

namespace zevo {

namespace {
constexpr int16_t kMsgDistanceX = 2637;
constexpr int16_t kMsgDistanceY = 2638;
constexpr int16_t kMsgCaption = 2639;
constexpr uint8_t kFormCancelled = 3;
}  // namespace

bool AskPlateCornerDistances(float& x, float& y) {
    TGeneralSettings settings{};
    // The whole section is read first, so that writing it back changes just these two values.
    ReadParamSection(kGeneralSection, &settings, sizeof settings);
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(kMsgDistanceX, -39), 'S', 8, settings.Value139, 0.0f, 10000.0f, 3);
    form[1] = MakeParamField(GetMessageText(kMsgDistanceY, -39), 'S', 8, settings.Value143, 0.0f, 10000.0f, 3);
    RunParameterFormPictured(GetMessageText(kMsgCaption, -39), form, 2, "", 0, 0);
    // Leaving here keeps the stored section and the caller's x and y untouched.
    if (ExitCode(form) == kFormCancelled) return false;
    settings.Value139 = form[0].Value;
    settings.Value143 = form[1].Value;
    WriteParamSection(kGeneralSection, &settings, sizeof settings);
    x = settings.Value139;
    y = settings.Value143;
    return true;
}

}  // namespace zevo
