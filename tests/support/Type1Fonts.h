// Small Type 1 fonts made in the test: charstrings written as operator text, encrypted
// with the Type 1 keys and packed as ".PFB" segments (the encrypted portion optionally
// split over several binary segments), with switches for the broken variants.
#pragma once

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zevo::test {

// Builds font files for tests from a spec of plain charstrings. T1 turns operator text into the
// bytes that fill the spec; Type1PrivatePart encrypts them one by one and wraps them in PostScript
// text; MakeType1Pfb encrypts that whole text again, so charstring bytes pass through Type1Encrypt
// twice, under different keys. The key is taken by value, so each call starts afresh, which lets a
// reader decrypt a single charstring alone.
inline std::vector<uint8_t> Type1Encrypt(const std::vector<uint8_t>& plain, uint16_t r) {
    std::vector<uint8_t> out;
    for (uint8_t p : plain) {
        const auto c = static_cast<uint8_t>(p ^ (r >> 8));
        // The key is fed by the cipher byte, not the plain one, so a decryptor can follow it. With
        // r = 4330 and a zero byte, c is 16 and the next key 48945.
        r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
        out.push_back(c);
    }
    return out;
}

// A charstring from text: numbers, operator names ("hsbw", "rlineto", "seac" ...) and raw
// bytes written as "#255" (one byte each).
inline std::vector<uint8_t> T1(const std::string& text) {
    static const std::map<std::string, int> ops = {
        {"hstem", 1},     {"vstem", 3},       {"vmoveto", 4},      {"rlineto", 5},   {"hlineto", 6},
        {"vlineto", 7},   {"rrcurveto", 8},   {"closepath", 9},    {"callsubr", 10}, {"return", 11},
        {"hsbw", 13},     {"endchar", 14},    {"rmoveto", 21},     {"hmoveto", 22},  {"vhcurveto", 30},
        {"hvcurveto", 31}, {"dotsection", 1200}, {"seac", 1206},  {"sbw", 1207},    {"div", 1212},
        {"callothersubr", 1216}, {"pop", 1217}};
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        if (token[0] == '#') {
            out.push_back(static_cast<uint8_t>(std::stoi(token.substr(1))));
        } else if (auto it = ops.find(token); it != ops.end()) {
            // Values from 1200 stand for two-byte operators: the escape byte 12, then the rest, so
            // seac (1206) becomes 12 6.
            if (it->second >= 1200) {
                out.push_back(12);
                out.push_back(static_cast<uint8_t>(it->second - 1200));
            } else {
                out.push_back(static_cast<uint8_t>(it->second));
            }
        } else {
            // A token that is neither an operator nor a number, such as a misspelt name, makes
            // stoi throw.
            const int v = std::stoi(token);
            if (v >= -107 && v <= 107) {
                // One byte, 32 to 246, which keeps clear of the operator codes below 32.
                out.push_back(static_cast<uint8_t>(v + 139));
            } else if (v >= 108 && v <= 1131) {
                // 500 gives 392 after the subtraction, hence the bytes 248 and 136; a reader gets
                // back 256 + 136 + 108.
                out.push_back(static_cast<uint8_t>((v - 108) / 256 + 247));
                out.push_back(static_cast<uint8_t>((v - 108) % 256));
            } else if (v <= -108 && v >= -1131) {
                out.push_back(static_cast<uint8_t>((-v - 108) / 256 + 251));
                out.push_back(static_cast<uint8_t>((-v - 108) % 256));
            } else {
                // The unsigned cast gives negative numbers their two's complement bytes, high byte
                // first: 2000 becomes 255 0 0 7 208.
                const auto u = static_cast<uint32_t>(v);
                out.insert(out.end(), {255, static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
                                       static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)});
            }
        }
    }
    return out;
}

struct TType1FontSpec {
    std::vector<std::vector<uint8_t>> subrs;  // plain charstrings
    std::vector<std::pair<std::string, std::vector<uint8_t>>> glyphs;
    bool omitEexec = false;
    // Drops just the /CharStrings line; the glyph entries are still written. omitSubrs, in
    // contrast, drops the entries too.
    bool omitCharStrings = false;
    bool omitSubrs = false;
    bool lengthPastEnd = false;       // the last glyph claims more bytes than the file has
    // Copied verbatim, so it need not be a number or match the entries that follow.
    std::string subrCountText;        // replaces the subroutine count when not empty
};

// The private part in plain text (before the eexec encryption).
inline std::vector<uint8_t> Type1PrivatePart(const TType1FontSpec& spec) {
    std::vector<uint8_t> t = {'x', 'x', 'x', 'x'};  // the four leading random bytes
    auto text = [&](const std::string& s) { t.insert(t.end(), s.begin(), s.end()); };
    auto bytes = [&](const std::vector<uint8_t>& cs) {
        // Four lead bytes, which a reader discards after decryption; the lengths written before RD
        // count them, hence the + 4 there.
        std::vector<uint8_t> plain = {0, 0, 0, 0};
        plain.insert(plain.end(), cs.begin(), cs.end());
        const std::vector<uint8_t> c = Type1Encrypt(plain, 4330);
        t.insert(t.end(), c.begin(), c.end());
    };
    text("dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n");
    if (!spec.omitSubrs) {
        text("/Subrs " + (spec.subrCountText.empty() ? std::to_string(spec.subrs.size()) : spec.subrCountText) +
             " array\n");
        for (size_t i = 0; i < spec.subrs.size(); ++i) {
            text("dup " + std::to_string(i) + " " + std::to_string(spec.subrs[i].size() + 4) + " RD ");
            bytes(spec.subrs[i]);
            text(" NP\n");
        }
    }
    text("noaccess def\nend\n");
    if (!spec.omitCharStrings)
        text("/CharStrings " + std::to_string(spec.glyphs.size()) + " dict dup begin\n");
    for (size_t i = 0; i < spec.glyphs.size(); ++i) {
        const auto& [name, cs] = spec.glyphs[i];
        // Has no effect when there are no glyphs.
        const bool past = spec.lengthPastEnd && i + 1 == spec.glyphs.size();
        text("/" + name + " " + std::to_string(cs.size() + 4 + (past ? 100000 : 0)) + " RD ");
        bytes(cs);
        text(" ND\n");
    }
    text("end\nend\nmark currentfile closefile\n");
    return t;
}

// The whole ".PFB": segmented (with 0x80 headers) or bare, the encrypted portion split
// into binarySegments pieces.
inline std::vector<uint8_t> MakeType1Pfb(const TType1FontSpec& spec, bool segmented, int binarySegments) {
    const std::string head = std::string("%!PS-AdobeFont-1.0: Test 001\n/FontName /Test def\ncurrentfile ") +
                             (spec.omitEexec ? "" : "eexec") + "\n";
    // Encrypted in one run before the split, so the key carries on across segment borders and a
    // reader must join the pieces first.
    const std::vector<uint8_t> cipher = Type1Encrypt(Type1PrivatePart(spec), 55665);
    std::vector<uint8_t> out;
    auto segment = [&](uint8_t type, const uint8_t* p, size_t n) {
        if (segmented) {
            // The length is little-endian, unlike the numbers in charstrings.
            out.insert(out.end(), {0x80, type, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                                   static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)});
        }
        out.insert(out.end(), p, p + n);
    };
    segment(1, reinterpret_cast<const uint8_t*>(head.data()), head.size());
    // Rounded up, so the last piece may be shorter: 10 bytes in 3 pieces give 4, 4 and 2. A very
    // short text can yield fewer pieces than asked for. binarySegments must be at least 1.
    const size_t piece = (cipher.size() + binarySegments - 1) / binarySegments;
    for (size_t at = 0; at < cipher.size(); at += piece)
        segment(2, cipher.data() + at, std::min(piece, cipher.size() - at));
    const std::string tail = std::string(512, '0') + "\ncleartomark\n";
    segment(1, reinterpret_cast<const uint8_t*>(tail.data()), tail.size());
    // The end marker carries no length.
    if (segmented) out.insert(out.end(), {0x80, 0x03});
    return out;
}

}  // namespace zevo::test
