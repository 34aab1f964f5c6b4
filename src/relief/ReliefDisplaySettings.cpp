/*
 * Edits three bytes of the relief display section in a form and writes the whole section back. The
 * section is read first so that the bytes without a field keep their values, and cancelling
 * returns before anything is written.
 */
#include "relief/ReliefDisplaySettings.h"

#include <cmath>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ReliefSections.h"
#include "ui/ParamForms.h"

namespace zevo {

namespace {

constexpr int kCaptionLength = 39;
constexpr uint8_t kFormCancelled = 3;

std::string Label(int16_t message) { return GetMessageText(message, -kCaptionLength); }

// Rounds instead of truncating, so a form value of 2.9999 is stored as 3.
uint8_t RoundedByte(float value) { return static_cast<uint8_t>(std::nearbyint(value)); }

}  // namespace

void EditReliefDisplaySettings() {
    TReliefDisplaySettings s{};
    ReadParamSection(kReliefDisplaySection, &s, sizeof s);
    TParamForm form{};
    form[0] = MakeYesNoField(Label(kMsgSavePacked), s.SaveFormat != 0, 5);
    form[0].Value = s.SaveFormat;
    form[1] = MakeYesNoField(Label(kMsgNewReliefBySize), s.Byte4 == 0, 5);
    // The same inversion runs both ways: a stored 0 shows as 1 (yes), and a yes is stored as 1 - 1
    // = 0.
    form[1].Value = 1.0f - s.Byte4;
    form[2] = MakeParamField(Label(kMsgSlopeFactor), 'I', 5, s.Bytes6[1], 1.0f, 5.0f);
    RunParameterFormPlain(GetMessageText(kMsgReliefSettingsCaption, -kCaptionLength), form, 3);
    if (ExitCode(form) == kFormCancelled) return;
    s.SaveFormat = RoundedByte(form[0].Value);
    s.Byte4 = RoundedByte(1.0f - form[1].Value);
    s.Bytes6[1] = RoundedByte(form[2].Value);
    WriteParamSection(kReliefDisplaySection, &s, sizeof s);
}

}  // namespace zevo
