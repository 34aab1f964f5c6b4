// Reading a font file whole into memory, for the converters that parse it from bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zevo {

// What a font file longer than the reader's limit gives.
enum class LongFontFile : uint8_t {
    Refuse,       // false; a short read is refused as well
    FirstBytes,   // its first maxBytes; a short read keeps what was read
};

// The bytes of the file, read-only; false when it cannot be opened (or per whenLonger).
bool ReadFontFileBytes(const std::string& name, std::vector<uint8_t>& bytes, int64_t maxBytes,
                       LongFontFile whenLonger);

}  // namespace zevo
