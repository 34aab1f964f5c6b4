// Fuzz target for the reader of the navigator page pictures (8-bit BMPs). The first two
// bytes are the rows and the pixels per row the caller asks for (0 ... 255 each); the rest
// is the file. Seeds: tests/fixtures/navigator and tests/fixtures/broken/navigator, each
// behind two size bytes.
#include <cstdint>
#include <cstdlib>

#include "shell/NavigatorPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    zevo::TNavigatorPicture picture;
    if (zevo::ParseNavigatorPicture(data + 2, size - 2, data[0], data[1], picture)) {
        if (picture.Indices.size() != static_cast<size_t>(picture.Rows) * static_cast<size_t>(picture.Width))
            std::abort();
        if (picture.Rows > data[0] || picture.Width > data[1]) std::abort();
    }
    return 0;
}
