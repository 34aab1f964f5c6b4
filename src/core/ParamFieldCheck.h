// The range check of a parameter section, driven by one table of fields per section.
//
// A section's table lists, in the order they are checked, the values of its record that
// must lie within a range and what a value outside it becomes. CheckParamSection is the
// one routine that applies such a table: it reads the section, checks each field, and
// writes the section back only when it replaced a value, so every rule exists once.
//
// A field names the place of its value in the record (byte offset), its type and its rule:
//   U8, I16, I32  an 8-bit unsigned, 16-bit or 32-bit signed integer: in range when
//                 Lowest <= value <= Highest;
//   F32           a 32-bit float: in range when it is finite and above 0 (NaN, the
//                 infinities, 0 and -0 are outside);
// a value outside its range becomes Factory. A field with Count values checks that many
// values of its type that lie one after the other (an array), each on its own.
// Values are moved with memcpy: the records are packed and their fields unaligned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace zevo {

enum class TCheckedType : uint8_t { U8, I16, I32, F32 };

struct TCheckedField {
    uint32_t Offset = 0;  // of the (first) value in the record
    TCheckedType Type = TCheckedType::U8;
    uint16_t Count = 1;
    int64_t Lowest = 0;  // integers: the range, both ends in it
    int64_t Highest = 0;
    double Factory = 0.0;  // what a value outside the range becomes
};

namespace detail {
template <typename T>
constexpr TCheckedType CheckedTypeOf() {
    static_assert(std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t>,
                  "a checked integer field is uint8_t, int16_t or int32_t");
    if constexpr (std::is_same_v<T, uint8_t>) return TCheckedType::U8;
    else if constexpr (std::is_same_v<T, int16_t>) return TCheckedType::I16;
    else return TCheckedType::I32;
}
}  // namespace detail

// An integer field whose type is the type of factory (uint8_t, int16_t or int32_t, as the
// record declares the field): in range from lowest to highest, else factory; count values
// one after the other.
template <typename T>
constexpr TCheckedField InRange(size_t offset, int64_t lowest, int64_t highest, T factory, uint16_t count = 1) {
    return {static_cast<uint32_t>(offset), detail::CheckedTypeOf<T>(), count, lowest, highest,
            static_cast<double>(factory)};
}

// A float field: in range when finite and above 0, else factory.
constexpr TCheckedField Positive(size_t offset, float factory) {
    return {static_cast<uint32_t>(offset), TCheckedType::F32, 1, 0, 0, static_cast<double>(factory)};
}

// Checks the fields of the table in their order over the bytes of a record and puts every
// value outside its range to the field's factory value; gives the number of values
// replaced. A field that does not lie wholly within the bytes is left alone. Changes
// nothing but the replaced values.
int CheckParamFields(std::span<uint8_t> record, std::span<const TCheckedField> fields);

// Reads the first length bytes of the section (ReadParamSection), checks them by the
// table (CheckParamFields) and writes those bytes back (WriteParamSection) only when a
// value was replaced; gives the number of values replaced.
int CheckParamSection(int16_t section, uint16_t length, std::span<const TCheckedField> fields);

}  // namespace zevo
