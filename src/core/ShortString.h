// Counted strings: a length byte followed by N characters, as stored in records and
// files. Conversions to and from std::string cut to the capacity.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zevo {

#pragma pack(push, 1)
template <size_t N>
struct ShortString {
    static_assert(N >= 1 && N <= 255, "a counted string holds at most 255 characters");
    uint8_t len = 0;
    char chars[N] = {};

    ShortString() = default;
    ShortString(std::string_view s) { assign(s); }  // NOLINT: implicit on purpose

    void assign(std::string_view s) {
        len = static_cast<uint8_t>(std::min(s.size(), N));
        std::memcpy(chars, s.data(), len);
    }
    ShortString& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    // The stored length byte may exceed N in a damaged record: reading is clipped.
    size_t size() const { return std::min<size_t>(len, N); }
    bool empty() const { return size() == 0; }
    std::string str() const { return std::string(chars, size()); }
    operator std::string() const { return str(); }  // NOLINT: implicit on purpose
    static constexpr size_t capacity() { return N; }
};
#pragma pack(pop)

static_assert(sizeof(ShortString<255>) == 256);
static_assert(sizeof(ShortString<11>) == 12);

// Cuts a text to the 255 characters of a counted string.
inline std::string CutTo255(std::string s) {
    if (s.size() > 255) s.resize(255);
    return s;
}

}  // namespace zevo
