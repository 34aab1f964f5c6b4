/*
 * Converts text between the 8-bit Windows code page and UTF-8, one character at a time by way of
 * its code point. Bytes outside 0x80..0x9F keep their value and the others go through one table,
 * read in both directions, so every byte survives a round trip. What cannot be converted becomes
 * '?' and does not stop the rest.
 */
#include "platform/Encoding.h"

namespace zevo::platform {

namespace {
// 0x80..0x9F of code page 1252; the rest of the code page is Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The lead byte's high bits tell the length, and each following byte carries six bits: U+20AC
// takes the third form and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}
}  // namespace

char32_t WindowsToUnicode(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
    return c;
}

// The direct ranges leave out 0x80..0x9F, which the table decides: U+20AC gives 0x80, while U+0080
// stands in no slot and gives -1.
int UnicodeToWindows(char32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u < 0x100)) return static_cast<int>(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) return 0x80 + i;
    return -1;
}

std::string WindowsToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) AppendUtf8(out, WindowsToUnicode(c));
    return out;
}

std::string Utf8ToWindows(const std::string& utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t u = 0;
        int extra = 0;
        if (c < 0x80) { u = c; }
        else if ((c & 0xE0) == 0xC0) { u = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { u = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { u = c & 0x07; extra = 3; }
        else { out += '?'; ++i; continue; }
        ++i;
        bool bad = false;
        // A broken sequence gives a single '?', and i stays on the byte that broke it, which is
        // then read as a new start: E2 82 41 gives "?A".
        for (int k = 0; k < extra; ++k, ++i) {
            if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) { bad = true; break; }
            u = (u << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        }
        int w = bad ? -1 : UnicodeToWindows(u);
        out += w < 0 ? '?' : static_cast<char>(w);
    }
    return out;
}

}  // namespace zevo::platform
