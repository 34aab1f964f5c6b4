// The texts the NC generator builds: words, block texts and lines of at most 255 8-bit
// characters (the bytes of the NC file, never converted), kept in a fixed buffer so
// that formatting a number or a block allocates nothing. Appending beyond 255
// characters cuts the text there, as a counted string does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace zevo {

class NcText {
public:
    static constexpr size_t kCapacity = 255;

    // The characters past the length are never read: a new text leaves them as they
    // are instead of clearing 255 bytes, which the generator does for every word.
    NcText() {}  // NOLINT: user-provided on purpose, so that NcText{} clears nothing
    NcText(std::string_view s) { Append(s); }  // NOLINT: implicit on purpose
    NcText(const char* s) : NcText(std::string_view(s)) {}  // NOLINT: implicit on purpose

    size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    const char* data() const { return chars_; }
    std::string_view view() const { return {chars_, length_}; }
    std::string str() const { return std::string(chars_, length_); }
    operator std::string_view() const { return view(); }  // NOLINT: implicit on purpose
    char operator[](size_t i) const { return chars_[i]; }
    char back() const { return length_ > 0 ? chars_[length_ - 1] : '\0'; }

    void clear() { length_ = 0; }
    // Appends as much of s as fits.
    NcText& Append(std::string_view s) {
        const size_t n = std::min(s.size(), kCapacity - length_);
        if (n > 0) std::memcpy(chars_ + length_, s.data(), n);
        length_ = static_cast<uint8_t>(length_ + n);
        return *this;
    }
    // Writing in place: up to Room() characters written from End() on become part of the
    // text with Grow.
    char* End() { return chars_ + length_; }
    size_t Room() const { return kCapacity - length_; }
    void Grow(size_t n) { length_ = static_cast<uint8_t>(length_ + std::min(n, Room())); }
    NcText& operator+=(std::string_view s) { return Append(s); }
    NcText& operator+=(const NcText& t) { return Append(t.view()); }
    NcText& operator+=(const char* s) { return Append(std::string_view(s)); }
    NcText& operator+=(char c) {
        if (length_ < kCapacity) chars_[length_++] = c;
        return *this;
    }
    // Keeps the first n characters.
    void CutTo(size_t n) {
        if (n < length_) length_ = static_cast<uint8_t>(n);
    }
    // Removes the first n characters.
    void EraseFront(size_t n) {
        n = std::min<size_t>(n, length_);
        std::memmove(chars_, chars_ + n, length_ - n);
        length_ = static_cast<uint8_t>(length_ - n);
    }
    bool Contains(char c) const { return view().find(c) != std::string_view::npos; }

    friend bool operator==(const NcText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const NcText& a, const NcText& b) { return a.view() == b.view(); }
    friend bool operator==(const NcText& a, const char* b) { return a.view() == std::string_view(b); }
    friend NcText operator+(NcText a, std::string_view b) { return a.Append(b); }
    friend NcText operator+(NcText a, const NcText& b) { return a.Append(b.view()); }
    friend NcText operator+(NcText a, const char* b) { return a.Append(std::string_view(b)); }
    friend NcText operator+(NcText a, char c) { return a += c; }
    friend std::ostream& operator<<(std::ostream& out, const NcText& t) { return out << '"' << t.view() << '"'; }

private:
    uint8_t length_ = 0;
    char chars_[kCapacity];
};

}  // namespace zevo
