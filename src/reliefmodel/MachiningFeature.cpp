#include "reliefmodel/MachiningFeature.h"

#include <cmath>
#include <string>

#include "core/Messages.h"
#include "reliefmodel/PropertyStore.h"

namespace zevo {

namespace {

struct TFeatureKey {
    const char* key;
    int16_t kind;
    int values;  // how many values the data line holds
};

constexpr TFeatureKey kKeys[] = {
    {"TASCHE", kFeaturePocket, 0},
    {"BOHRUN", kFeatureDrill, 1},
    {"SPIRBO", kFeatureSpiralDrill, 3},
    {"SENKUN", kFeatureCountersink, 4},
};

// The blank-separated numbers of the text from position; false when one of the count
// numbers is missing or not a finite number (read without the locale).
bool ReadValues(const std::string& text, size_t position, int count, std::array<float, 4>& values) {
    for (int i = 0; i < count; ++i) {
        while (position < text.size() && text[position] == ' ') ++position;
        const size_t end = text.find(' ', position);
        const std::string word = text.substr(position, end == std::string::npos ? std::string::npos : end - position);
        if (word.empty()) return false;
        int errorPos = 0;
        const float value = ParseFloat(word, errorPos);
        if (errorPos != 0 || !std::isfinite(value)) return false;
        values[static_cast<size_t>(i)] = value;
        position = end == std::string::npos ? text.size() : end;
    }
    return true;
}

}  // namespace

void GetMachiningFeature(float tag, int16_t& kind, std::array<float, 4>& values) {
    kind = kFeatureNone;
    values = {0, 0, 0, 0};
    const int32_t number = DecodePropertyNumber(tag);
    if (number < 1) return;
    TPropertyRecord record;
    ReadPropertyRecord(number, record);
    const std::string line = record.str();
    for (const TFeatureKey& k : kKeys) {
        if (line.compare(0, 6, k.key) != 0) continue;
        std::array<float, 4> read{0, 0, 0, 0};
        if (!ReadValues(line, 6, k.values, read)) return;
        kind = k.kind;
        values = read;
        return;
    }
}

}  // namespace zevo
