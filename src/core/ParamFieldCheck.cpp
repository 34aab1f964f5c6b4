/*
 * Applies a table of field rules to the raw bytes of a parameter record and counts the values it
 * had to replace. CheckParamSection copies a section out of the store, CheckParamFields picks the
 * value type for each table entry, and CheckValues and CheckValue test and repair the copy in
 * place. The store itself changes only in the final write.
 */
#include "core/ParamFieldCheck.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/ParamStore.h"

namespace zevo {

namespace {

// Whether the value at the place lies within the field's range; otherwise the factory
// value is put there. True when it was replaced.
template <typename T>
bool CheckValue(uint8_t* at, const TCheckedField& field) {
    T value;
    std::memcpy(&value, at, sizeof value);
    if constexpr (std::is_same_v<T, float>) {
        // NaN, zero and negative values already fail the comparison; isfinite is there for plus
        // infinity.
        if (value > 0.0f && std::isfinite(value)) return false;
    } else {
        if (value >= field.Lowest && value <= field.Highest) return false;
    }
    const T factory = static_cast<T>(field.Factory);
    std::memcpy(at, &factory, sizeof factory);
    return true;
}

// The Count values of the field, in order; the number replaced.
template <typename T>
int CheckValues(std::span<uint8_t> record, const TCheckedField& field) {
    const size_t end = size_t{field.Offset} + size_t{field.Count} * sizeof(T);
    // One value past the end skips the whole field. The layer count, one byte at offset 60 in a
    // 61-byte record, gives end = 61 and just fits.
    if (end > record.size()) return 0;
    int replaced = 0;
    for (size_t i = 0; i < field.Count; ++i)
        if (CheckValue<T>(record.data() + field.Offset + i * sizeof(T), field)) ++replaced;
    return replaced;
}

}  // namespace

int CheckParamFields(std::span<uint8_t> record, std::span<const TCheckedField> fields) {
    int replaced = 0;
    for (const TCheckedField& field : fields) {
        switch (field.Type) {
        case TCheckedType::U8: replaced += CheckValues<uint8_t>(record, field); break;
        case TCheckedType::I16: replaced += CheckValues<int16_t>(record, field); break;
        case TCheckedType::I32: replaced += CheckValues<int32_t>(record, field); break;
        case TCheckedType::F32: replaced += CheckValues<float>(record, field); break;
        }
    }
    return replaced;
}

int CheckParamSection(int16_t section, uint16_t length, std::span<const TCheckedField> fields) {
    std::vector<uint8_t> record(length);
    ReadParamSection(section, record.data(), length);
    const int replaced = CheckParamFields(record, fields);
    if (replaced > 0) WriteParamSection(section, record.data(), length);
    return replaced;
}

}  // namespace zevo
