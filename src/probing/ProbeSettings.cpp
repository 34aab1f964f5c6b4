/*
 * Fills a parameter form from float members of the settings record and brings the entries back.
 * Each form pairs an array of captions with a table of member offsets and limits, and RunProbeForm
 * does the rest for both. It edits a copy, corrects the travel limits on that copy and assigns it
 * to the caller's record in one step, so a cancelled form leaves the record as it was. Only
 * RunProbeAndMillSettings reads and writes the parameter section; the two Edit routines work on
 * the record they are given.
 */
#include "probing/ProbeSettings.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "ui/ParamForms.h"

namespace zevo {

namespace {

constexpr uint8_t kFieldWidth = 8;
constexpr uint8_t kFieldDecimals = 3;
constexpr uint8_t kFormCancelled = 3;
// The picture of the probe-and-mill form.
constexpr int16_t kPictureWidth = 200;
constexpr int16_t kPictureHeight = 120;

// One numeric field of the probe forms and the settings value it edits (its offset: the
// record is packed, so its values are moved as bytes).
struct TProbeField {
    size_t Offset;
    float Minimum;
    float Maximum;
};

float ValueAt(const TProbeSettings& settings, size_t offset) {
    float value = 0;
    // The offset must be that of a float member: the bytes are copied without a check of what lies
    // there.
    std::memcpy(&value, reinterpret_cast<const char*>(&settings) + offset, sizeof value);
    return value;
}

void SetValueAt(TProbeSettings& settings, size_t offset, float value) {
    std::memcpy(reinterpret_cast<char*>(&settings) + offset, &value, sizeof value);
}

TParamField NumberField(const std::string& caption, float value, float minimum, float maximum) {
    return MakeParamField(caption, 'S', kFieldWidth, value, minimum, maximum, kFieldDecimals);
}

// Runs the fields on a copy of the settings and hands the copy back when the form was
// not cancelled and some value changed.
template <size_t N>
void RunProbeForm(TProbeSettings& settings, const std::string& caption, const std::string (&captions)[N],
                  const TProbeField (&fields)[N], const std::string& picture) {
    TParamForm form{};
    // Captions, fields and form entries are matched by index alone, so the two arrays passed in
    // must have the same order.
    for (size_t i = 0; i < N; ++i)
        form[i] = NumberField(captions[i], ValueAt(settings, fields[i].Offset), fields[i].Minimum, fields[i].Maximum);
    if (picture.empty()) RunParameterFormPlain(caption, form, static_cast<int16_t>(N));
    else RunParameterFormPictured(caption, form, static_cast<int16_t>(N), picture, kPictureWidth, kPictureHeight);
    TProbeSettings edited = settings;
    // All values are written into the copy, changed or not; this has to come before the gap
    // correction, which reads both travel limits.
    for (size_t i = 0; i < N; ++i) SetValueAt(edited, fields[i].Offset, form[i].Value);
    KeepProbeTravelGap(edited);
    if (ExitCode(form) != kFormCancelled && Changed(form) != 0) settings = edited;
}

}  // namespace

void KeepProbeTravelGap(TProbeSettings& settings) {
    // The negated comparison also catches a MaxTravel that is not a number. MinTravel 5 with
    // MaxTravel 4 gives 5.01; with MaxTravel 6 nothing changes.
    if (!(settings.MaxTravel > settings.MinTravel + kProbeTravelGap))
        settings.MaxTravel = settings.MinTravel + kProbeTravelGap;
}

void EditProbeField(TProbeSettings& settings) {
    std::string captions[8];
    // The captions are messages 5445 to 5452, so the table below must keep the order of those
    // messages.
    for (int16_t i = 0; i < 8; ++i) captions[i] = GetMessageText(static_cast<int16_t>(kMsgProbeFieldFirst + i), -39);
    static const TProbeField fields[8] = {
        {offsetof(TProbeSettings, FieldLeft), -10000.0f, 10000.0f},  {offsetof(TProbeSettings, FieldBottom), -10000.0f, 10000.0f},
        {offsetof(TProbeSettings, FieldRight), -10000.0f, 10000.0f}, {offsetof(TProbeSettings, FieldTop), -10000.0f, 10000.0f},
        {offsetof(TProbeSettings, ProbeStepX), 0.01f, 99.999f},      {offsetof(TProbeSettings, ProbeStepY), 0.01f, 99.999f},
        {offsetof(TProbeSettings, MinTravel), 0.1f, 99.999f},        {offsetof(TProbeSettings, MaxTravel), 0.1f, 99.999f}};
    RunProbeForm(settings, GetMessageText(kMsgProbeFieldTitle, -39), captions, fields, "");
}

void EditProbeAndMillSettings(TProbeSettings& settings) {
    const std::string captions[6] = {GetMessageText(kMsgProbeCentreX, -39),   GetMessageText(kMsgProbeCentreY, -39),
                                     GetMessageText(kMsgProbeStep, -39),      GetMessageText(kMsgProbeMinTravel, -39),
                                     GetMessageText(kMsgProbeMaxTravel, -39), GetMessageText(kMsgProbeLength, -39)};
    // The single step entry edits ProbeStepX; ProbeStepY keeps its value in this form.
    static const TProbeField fields[6] = {
        {offsetof(TProbeSettings, CentreX), -9999.0f, 9999.0f},  {offsetof(TProbeSettings, CentreY), -9999.0f, 9999.0f},
        {offsetof(TProbeSettings, ProbeStepX), 0.01f, 99.999f},  {offsetof(TProbeSettings, MinTravel), 0.1f, 99.999f},
        {offsetof(TProbeSettings, MaxTravel), 0.1f, 99.999f},    {offsetof(TProbeSettings, ProbeLength), 0.1f, 99.999f}};
    RunProbeForm(settings, GetMessageText(kMsgProbeAndMillTitle, -39), captions, fields, kProbeAndMillPicture);
}

void RunProbeAndMillSettings() {
    TProbeSettings settings{};
    ReadParamSection(kProbeSettingsSection, &settings, sizeof settings);
    EditProbeAndMillSettings(settings);
    // After a cancelled form this writes back the values that were just read.
    WriteParamSection(kProbeSettingsSection, &settings, sizeof settings);
}

}  // namespace zevo
