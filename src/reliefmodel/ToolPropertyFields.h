// The data lines of the relief tools' properties, driven by one table of fields per key.
//
// A tool's parameters are a plain struct; its table lists, in the order of the data line,
// each value's member, how it is read (type and rule), what it is when the property is
// missing and how it is written. The struct carries its key and its table (Key and
// Fields(), the concept ToolPropertyRecord) and nothing more: ReadToolProperty and
// WriteToolProperty below are the one reader and the one writer every key uses, so each
// rule exists once:
// - types: real (TakeReal), byte (TakeByte: 0 outside 0..255), 16-bit (TakeSmallInt: 0
//   when |v| >= 32767), text (TakeTextValue), letter (a bare one-letter text);
// - rules: a range with a value for outside it ("0..254 else 4"), a default for an
//   absent or unparsable value, the scale clamps (0 gives 1, then 0.01 to 100), angles
//   in degrees in the line and radians in memory, a read 0 giving 1, a rounded 16-bit
//   value without range check, a real read as a byte, "*" read as empty, the shift letter
//   ("a" unless "a" or "r"), the first letter of a word;
// - writing: reals, bytes and 16-bit values in the real form (or the integer formatter,
//   the same text), texts in double quotes (an empty profile written as "leer" where the
//   key says so), letters bare, a number some keys always write as one value whatever
//   the member holds.
// A missing record, or a record of another key, gives every value its missing value;
// values marked "keep" then stay as the caller had them.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include "reliefmodel/PropertyStore.h"

namespace zevo {

enum class FieldKind : uint8_t { Real, Byte, SmallInt, Text, Letter };

enum class ReadRule : uint8_t {
    Plain,         // the type's own Take routine
    Range,         // rounded; Else unless Low <= v <= High
    WithDefault,   // TakeRealValue / TakeByteValueOr with the missing value as default
    ScaleClamp,    // 0 gives 1, below 0.01 gives 0.01, above 100 gives 100
    Degrees,       // degrees in the line, radians in memory
    ZeroGivesOne,  // a read 0 gives 1
    RoundedWhole,  // rounded, no range check (held within 16 bits)
    ByteAsReal,    // a real read as a byte (0 outside 0..255)
    StarIsEmpty,   // "*" reads as an empty text
    ShiftLetter,   // "a" unless the text begins with "a" or "r"
    FirstLetter,   // the first character of the text; the missing letter for no text
};

enum class WriteRule : uint8_t {
    Plain,        // the real form, quoted texts, bare letters
    Integer,      // the integer formatter
    LeerIfEmpty,  // a quoted text; an empty one is written as "leer"
    Fixed,        // the number Fixed in the real form, whatever the member holds
};

// How one value is read, written and what it is without a record.
struct TFieldRule {
    FieldKind Kind = FieldKind::Real;
    ReadRule Read = ReadRule::Plain;
    WriteRule Write = WriteRule::Plain;
    double Missing = 0.0;            // numbers and letters (as a character code)
    const char* MissingText = "";    // texts
    bool KeepWhenMissing = false;    // the caller's value stays without a record
    double Low = 0.0, High = 0.0, Else = 0.0;  // ReadRule::Range
    double Fixed = 0.0;              // WriteRule::Fixed
};

// One value as the shared reader and writer see it.
struct TFieldValue {
    double Number = 0.0;
    std::string Text;
};

// The next value of the line by the rule (the line loses what was taken).
TFieldValue TakeFieldValue(std::string& line, const TFieldRule& rule);
// The value of a missing record.
TFieldValue MissingFieldValue(const TFieldRule& rule);
// The text of the value in the data line.
std::string FormatFieldValue(const TFieldValue& value, const TFieldRule& rule);

// ---- The tables -------------------------------------------------------------------

template <class T>
using TFieldTarget = std::variant<float T::*, uint8_t T::*, int16_t T::*, std::string T::*, char T::*>;

template <class T>
struct TField {
    TFieldTarget<T> Target;
    TFieldRule Rule;

    TField& Range(double low, double high, double otherwise) {
        Rule.Read = ReadRule::Range;
        Rule.Low = low;
        Rule.High = high;
        Rule.Else = otherwise;
        return *this;
    }
    TField& By(ReadRule read) {
        Rule.Read = read;
        return *this;
    }
    TField& Written(WriteRule write) {
        Rule.Write = write;
        return *this;
    }
    TField& WrittenAs(double value) {
        Rule.Write = WriteRule::Fixed;
        Rule.Fixed = value;
        return *this;
    }
    TField& Keep() {
        Rule.KeepWhenMissing = true;
        return *this;
    }
};

template <class T, class M>
TField<T> RealField(M T::*member, double missing) {
    return {member, {FieldKind::Real, ReadRule::Plain, WriteRule::Plain, missing}};
}
template <class T, class M>
TField<T> ByteField(M T::*member, double missing) {
    return {member, {FieldKind::Byte, ReadRule::Plain, WriteRule::Plain, missing}};
}
template <class T, class M>
TField<T> SmallIntField(M T::*member, double missing) {
    return {member, {FieldKind::SmallInt, ReadRule::Plain, WriteRule::Plain, missing}};
}
template <class T>
TField<T> TextField(std::string T::*member, const char* missing = "") {
    TField<T> field{member, {FieldKind::Text}};
    field.Rule.MissingText = missing;
    return field;
}
template <class T>
TField<T> LetterField(char T::*member, char missing, ReadRule read) {
    return {member, {FieldKind::Letter, read, WriteRule::Plain, static_cast<double>(static_cast<unsigned char>(missing))}};
}

// ---- The shared reader and writer -------------------------------------------------

namespace detail {

template <class T>
void Assign(T& params, const TField<T>& field, const TFieldValue& value) {
    std::visit(
        [&](auto member) {
            using M = std::remove_reference_t<decltype(params.*member)>;
            if constexpr (std::is_same_v<M, std::string>) {
                params.*member = value.Text;
            } else if constexpr (std::is_same_v<M, char>) {
                params.*member = static_cast<char>(static_cast<unsigned char>(value.Number));
            } else if constexpr (std::is_same_v<M, float>) {
                params.*member = static_cast<float>(value.Number);
            } else {
                // The rules keep numbers read as bytes and 16-bit values within range.
                params.*member = static_cast<M>(value.Number);
            }
        },
        field.Target);
}

template <class T>
TFieldValue Fetch(const T& params, const TField<T>& field) {
    TFieldValue value;
    std::visit(
        [&](auto member) {
            using M = std::remove_cv_t<std::remove_reference_t<decltype(params.*member)>>;
            if constexpr (std::is_same_v<M, std::string>) {
                value.Text = params.*member;
            } else if constexpr (std::is_same_v<M, char>) {
                value.Number = static_cast<unsigned char>(params.*member);
            } else {
                value.Number = static_cast<double>(params.*member);
            }
        },
        field.Target);
    return value;
}

}  // namespace detail

// Reads the values of a value text into the parameters (an empty text: the missing
// values); true when the text held values.
template <class T>
bool ReadToolPropertyLine(std::string line, std::span<const TField<T>> fields, T& params) {
    const bool present = !line.empty();
    for (const TField<T>& field : fields) {
        if (!present) {
            if (!field.Rule.KeepWhenMissing) detail::Assign(params, field, MissingFieldValue(field.Rule));
            continue;
        }
        detail::Assign(params, field, TakeFieldValue(line, field.Rule));
    }
    return present;
}

// The value text of the parameters (without the key), values joined by single blanks.
template <class T>
std::string FormatToolPropertyLine(std::span<const TField<T>> fields, const T& params) {
    std::string line;
    for (const TField<T>& field : fields) {
        if (!line.empty()) line += ' ';
        line += FormatFieldValue(detail::Fetch(params, field), field.Rule);
    }
    return line;
}

// A tool's parameter struct: its key and its table of fields, in the order of the data
// line. Nothing else is needed for ReadToolProperty and WriteToolProperty below.
template <class T>
concept ToolPropertyRecord = requires {
    { T::Key } -> std::convertible_to<const char*>;
    { T::Fields() } -> std::same_as<std::span<const TField<T>>>;
};

// Reads property n into the parameters by the struct's table; true when the property
// carries the struct's key and values. Otherwise (no record, another key, no values)
// every value takes its missing value, "keep" values stay as the caller had them.
// Reads the property store; changes only the parameters.
template <ToolPropertyRecord T>
bool ReadToolProperty(int32_t n, T& params) {
    TPropertyRecord record;
    ReadPropertyRecord(n, record);
    return ReadToolPropertyLine(GetPropertyValueText(record, T::Key), T::Fields(), params);
}

// The parameters as the function list reads them back from their stored data line (reals
// at the three decimals of the line): a new application that computes with them gives the
// relief its recompute gives.
template <ToolPropertyRecord T>
void KeepStoredPrecision(T& params) {
    T stored = params;
    ReadToolPropertyLine(FormatToolPropertyLine(T::Fields(), params), T::Fields(), stored);
    params = stored;
}

// Stores the data line on every object of the vector file, with the relief snapshot.
void StoreToolPropertyLine(const std::string& fileName, const char* key, const std::string& valueText);

// Stores the struct's key and values as the data line on every object of the vector file,
// with the relief snapshot: changes the property store, the objects' tags in the vector
// file and the snapshots (StorePropertyForObjects, which also says when tagging stops).
template <ToolPropertyRecord T>
void WriteToolProperty(const std::string& fileName, const T& params) {
    StoreToolPropertyLine(fileName, T::Key, FormatToolPropertyLine(T::Fields(), params));
}

}  // namespace zevo
