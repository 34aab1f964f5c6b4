/*
 * Moves a chosen list of machining parameters between a TMachiningProperties record and the rows
 * of a parameter form. The table kFields holds one entry per caption message, and FieldOf finds
 * it, so a caller names fields by caption alone. EditFeatureParams reads the section into a local
 * record, fills the form, runs it and, unless it was cancelled, takes the values back and writes
 * the whole section. Filling and taking must be given the same field list, because row i is
 * matched to fields[i] by position.
 */
#include "reliefmodel/FeatureParamsForm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ParamStore.h"

namespace zevo {

namespace {

constexpr uint8_t kFormCancelled = 3;
constexpr uint8_t kWidth = 8;
constexpr uint8_t kDecimals = 3;
constexpr int16_t kItemLength = 8;
constexpr float kRampShownFrom = 90.0f;  // the ramp angle is shown as 90 - the stored value

enum class TStored : uint8_t { Float, SmallInt, Byte };
enum class TShown : uint8_t { Number, Whole, Choice, FromNinety };

// Offset and Stored say where the bytes lie and how to read them; Shown picks the form control.
// Minimum and Maximum apply to the value as shown, so a FromNinety field limited to 5 ... 90 holds
// 85 ... 0 in the record.
struct TFeatureField {
    int16_t Caption;
    size_t Offset;
    TStored Stored;
    TShown Shown;
    float Minimum, Maximum;
    std::array<int16_t, 3> Items;  // choice item messages; 0 ends the list
};

// The three tab floats lie one after another in Values47, hence the offsets + 4 and + 8.
constexpr TFeatureField kFields[] = {
    {kFeatureEndFeedPercent, offsetof(TMachiningProperties, Value24), TStored::Float, TShown::Number, 1, 100, {}},
    {kFeatureEndFeedLength, offsetof(TMachiningProperties, Value28), TStored::Float, TShown::Number, 0, 10000, {}},
    {kFeatureRampAngle, offsetof(TMachiningProperties, Value32), TStored::Float, TShown::FromNinety, 5, 90, {}},
    {kFeatureMillingDirection, offsetof(TMachiningProperties, Byte36), TStored::Byte, TShown::Choice, 1, 2,
     {1472, 1473, 0}},
    {kFeatureDrillFeedPercent, offsetof(TMachiningProperties, Value39), TStored::Float, TShown::Number, 1, 100, {}},
    {kFeatureDrillingKind, offsetof(TMachiningProperties, Value43), TStored::SmallInt, TShown::Choice, 1, 3,
     {3914, 3915, 3916}},
    {kFeatureTabCount, offsetof(TMachiningProperties, Value45), TStored::SmallInt, TShown::Whole, 0, 4, {}},
    {kFeatureTabAngle, offsetof(TMachiningProperties, Values47), TStored::Float, TShown::Number, -180, 360, {}},
    {kFeatureTabWidth, offsetof(TMachiningProperties, Values47) + 4, TStored::Float, TShown::Number, 0, 100, {}},
    {kFeatureTabHeight, offsetof(TMachiningProperties, Values47) + 8, TStored::Float, TShown::Number, 0, 10, {}},
};

// The row of a caption message; nullptr for a caption the section does not have.
const TFeatureField* FieldOf(int16_t caption) {
    for (const TFeatureField& f : kFields)
        if (f.Caption == caption) return &f;
    return nullptr;
}

// The record's value of a field as a float (the fields are unaligned: moved with memcpy).
float StoredValue(const TMachiningProperties& s, const TFeatureField& f) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&s) + f.Offset;
    switch (f.Stored) {
        case TStored::Float: {
            float v = 0;
            std::memcpy(&v, bytes, sizeof v);
            return v;
        }
        case TStored::SmallInt: {
            int16_t v = 0;
            std::memcpy(&v, bytes, sizeof v);
            return v;
        }
        case TStored::Byte: return *bytes;
    }
    return 0;
}

// Rounded halves to even, held within [lowest, highest] (NaN gives lowest).
double RoundedWithin(float value, double lowest, double highest) {
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(static_cast<double>(value));
    // Written as a negation so that NaN, for which r >= lowest is false, leaves here and does not
    // reach a cast to an integer.
    if (!(r >= lowest)) return lowest;
    return std::min(r, highest);
}

void StoreValue(TMachiningProperties& s, const TFeatureField& f, float value) {
    auto* bytes = reinterpret_cast<unsigned char*>(&s) + f.Offset;
    switch (f.Stored) {
        case TStored::Float: std::memcpy(bytes, &value, sizeof value); break;
        case TStored::SmallInt: {
            // The limits of the target type come first, since converting an out-of-range float to
            // an integer is undefined: 40000 is stored as 32767.
            const auto v = static_cast<int16_t>(RoundedWithin(value, INT16_MIN, INT16_MAX));
            std::memcpy(bytes, &v, sizeof v);
            break;
        }
        case TStored::Byte: *bytes = static_cast<uint8_t>(RoundedWithin(value, 0, 255)); break;
    }
}

TParamField MakeField(const TFeatureField& f, float stored) {
    const std::string caption = GetMessageText(f.Caption, -39);
    switch (f.Shown) {
        case TShown::Number: return MakeParamField(caption, 'S', kWidth, stored, f.Minimum, f.Maximum, kDecimals);
        case TShown::FromNinety:
            // A stored 30 is shown as 60; TakeFeatureParams subtracts from 90 again and gets 30
            // back.
            return MakeParamField(caption, 'S', kWidth, kRampShownFrom - stored, f.Minimum, f.Maximum, kDecimals);
        case TShown::Whole: return MakeParamField(caption, 'I', kWidth, stored, f.Minimum, f.Maximum, 0);
        case TShown::Choice: {
            std::vector<std::string> items;
            // Zero entries are skipped, so {1472, 1473, 0} gives two choices.
            for (int16_t item : f.Items)
                if (item != 0) items.push_back(GetMessageText(item, kItemLength));
            return MakeChoiceField(caption, stored, items, kWidth);
        }
    }
    return TParamField{};
}

}  // namespace

void FillFeatureParams(TParamForm& form, const TMachiningProperties& s, std::span<const int16_t> fields) {
    form = TParamForm{};
    const size_t n = std::min(fields.size(), form.size());
    // An unknown caption leaves its row empty instead of closing the gap, so later rows keep the
    // index TakeFeatureParams expects.
    for (size_t i = 0; i < n; ++i)
        if (const TFeatureField* f = FieldOf(fields[i])) form[i] = MakeField(*f, StoredValue(s, *f));
}

void TakeFeatureParams(const TParamForm& form, TMachiningProperties& s, std::span<const int16_t> fields) {
    const size_t n = std::min(fields.size(), form.size());
    for (size_t i = 0; i < n; ++i) {
        const TFeatureField* f = FieldOf(fields[i]);
        if (!f) continue;
        const float shown = form[i].Value;
        StoreValue(s, *f, f->Shown == TShown::FromNinety ? kRampShownFrom - shown : shown);
    }
}

void EditFeatureParams(std::span<const int16_t> fields) {
    // Zeroed first, so that bytes the read does not fill have a defined value when the record is
    // written back.
    TMachiningProperties s{};
    ReadParamSection(kMachiningPropertySection, &s, sizeof s);
    TParamForm form;
    FillFeatureParams(form, s, fields);
    RunParameterFormPictured(GetMessageText(kMsgFeatureParamsTitle, -39), form, static_cast<int16_t>(fields.size()),
                             "", 0, 0);
    if (ExitCode(form) == kFormCancelled) return;
    TakeFeatureParams(form, s, fields);
    WriteParamSection(kMachiningPropertySection, &s, sizeof s);
}

void EditPropertyEditorParams() {
    static constexpr int16_t kTabFields[] = {kFeatureTabCount, kFeatureTabAngle, kFeatureTabWidth, kFeatureTabHeight};
    EditFeatureParams(kTabFields);
}

}  // namespace zevo
