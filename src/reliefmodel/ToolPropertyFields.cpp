/*
 * Converts single values between a data line and memory by the rule of their field. Reading
 * consumes the line from the front, so the fields must be taken in table order and each one
 * exactly once, even when its value is then replaced. Numbers and letters travel in Number and
 * texts in Text, which is where detail::Assign and detail::Fetch look for them. The last function
 * passes a finished line on to the property store.
 */
#include "reliefmodel/ToolPropertyFields.h"

#include <algorithm>
#include <numbers>

#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/PropertyValues.h"

namespace zevo {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// The text every empty profile name of some keys is written as.
constexpr const char* kEmptyProfileText = "leer";

// Out-of-range input is already 0 when it leaves the byte and 16-bit routines, so the rules
// applied afterwards cannot tell it from a stored 0.
double TakeNumber(std::string& line, const TFieldRule& rule) {
    switch (rule.Kind) {
        case FieldKind::Byte: return TakeByte(line);
        case FieldKind::SmallInt: return TakeSmallInt(line);
        default: return TakeReal(line);
    }
}

}  // namespace

TFieldValue TakeFieldValue(std::string& line, const TFieldRule& rule) {
    TFieldValue value;
    if (rule.Kind == FieldKind::Text || rule.Kind == FieldKind::Letter) {
        value.Text = TakeTextValue(line);
        if (rule.Read == ReadRule::StarIsEmpty && value.Text == "*") value.Text.clear();
        if (rule.Kind == FieldKind::Letter) {
            const char first = value.Text.empty() ? '\0' : value.Text[0];
            if (rule.Read == ReadRule::ShiftLetter) {
                // Tests only the first character, so "rechts" gives 'r' and "b" or an empty text
                // gives 'a'.
                value.Number = (first == 'a' || first == 'r') ? first : 'a';
            } else {
                value.Number = first != '\0' ? static_cast<unsigned char>(first) : rule.Missing;
            }
            value.Text.clear();
        }
        return value;
    }
    switch (rule.Read) {
        case ReadRule::Range: {
            // Rounding comes before the test: with 0 to 254 else 4, a stored 254.6 becomes 255 and
            // gives 4.
            const int32_t v = RoundHalfEven(TakeReal(line));
            value.Number = (v >= rule.Low && v <= rule.High) ? v : rule.Else;
            break;
        }
        case ReadRule::WithDefault:
            if (rule.Kind == FieldKind::Real) {
                value.Number = TakeRealValue(line, 255, static_cast<float>(rule.Missing));
            } else {
                const uint8_t v = TakeByteValueOr(line, 255, static_cast<uint8_t>(rule.Missing));
                value.Number = v;
            }
            break;
        case ReadRule::ScaleClamp: {
            const float v = TakeReal(line);
            // Zero is tested before the clamp, which would otherwise make it 0.01; a negative
            // value does end at 0.01.
            value.Number = v == 0.0f ? 1.0f : std::clamp(v, 0.01f, 100.0f);
            break;
        }
        case ReadRule::Degrees: value.Number = static_cast<float>(TakeReal(line) * kDegree); break;
        case ReadRule::ZeroGivesOne: {
            const double v = TakeNumber(line, rule);
            value.Number = v == 0.0 ? 1.0 : v;
            break;
        }
        case ReadRule::RoundedWhole:
            // Holds the value at the 16-bit limits, so 40000 gives 32767 and the later cast to the
            // member cannot overflow.
            value.Number = std::clamp<int32_t>(RoundHalfEven(TakeReal(line)), INT16_MIN, INT16_MAX);
            break;
        case ReadRule::ByteAsReal: value.Number = TakeByte(line); break;
        default: value.Number = TakeNumber(line, rule); break;
    }
    return value;
}

TFieldValue MissingFieldValue(const TFieldRule& rule) {
    TFieldValue value;
    value.Number = rule.Missing;
    value.Text = rule.MissingText;
    return value;
}

std::string FormatFieldValue(const TFieldValue& value, const TFieldRule& rule) {
    switch (rule.Kind) {
        case FieldKind::Text:
            if (rule.Write == WriteRule::LeerIfEmpty && value.Text.empty()) return QuoteText(kEmptyProfileText);
            return QuoteText(value.Text);
        case FieldKind::Letter: {
            const auto c = static_cast<char>(static_cast<unsigned char>(value.Number));
            // A letter that is no visible character is written as the letter a reader
            // would give for nothing, so that the line keeps its count of values.
            if (static_cast<unsigned char>(c) <= ' ')
                return std::string(1, rule.Read == ReadRule::ShiftLetter
                                          ? 'a'
                                          : static_cast<char>(static_cast<unsigned char>(rule.Missing)));
            return std::string(1, c);
        }
        default: break;
    }
    // The order decides when rules meet: Fixed wins over everything, and an angle goes back to
    // degrees before Integer is considered.
    if (rule.Write == WriteRule::Fixed) return FormatPropertyReal(rule.Fixed);
    if (rule.Read == ReadRule::Degrees) return FormatPropertyReal(value.Number / kDegree);
    if (rule.Write == WriteRule::Integer) return FormatPropertyInteger(RoundHalfEven(value.Number));
    return FormatPropertyReal(value.Number);
}

// The text goes on unchanged, so it must already be quoted and joined as FormatToolPropertyLine
// does it.
void StoreToolPropertyLine(const std::string& fileName, const char* key, const std::string& valueText) {
    StorePropertyForObjects(fileName, key, valueText, true);
}

}  // namespace zevo
