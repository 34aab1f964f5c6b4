#include "ui/PageRangeEntry.h"

#include "core/Messages.h"
#include "ui/EntryFields.h"
#include "ui/TextEntryPanel.h"

namespace zevo {

namespace {

// Free text whose first digit, point, minus or plus replaces the whole text, with the
// calculator on Alt+R.
constexpr uint8_t kEntryKind = 5;
constexpr int32_t kMaximumLength = 255;

// The parser's state while it walks through the text.
class RangeParser {
public:
    explicit RangeParser(TPageRangeFlags& flags) : flags_(flags) {}

    bool Parse(const std::string& text) {
        size_t i = 0;
        while (i < text.size() && text[i] == ' ') ++i;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (c == ' ') {
                if (last_ != '-') last_ = ' ';  // a blank after a minus keeps the range open
            } else if (c == ',') {
                last_ = ',';
                Finish();
            } else if (c == '-') {
                last_ = '-';
                Minus();
            } else if (c >= '0' && c <= '9') {
                if (last_ == ' ') Finish();
                digits_ += c;
                last_ = c;
            }
        }
        Finish();
        return !error_;
    }

private:
    // The pending digits as a number; false (and the error set) when they cannot be read.
    bool TakeNumber(int32_t& n) {
        int errorPos = 0;
        n = ParseInteger(digits_, errorPos);
        digits_.clear();
        if (errorPos != 0) error_ = true;
        return errorPos == 0;
    }

    // A minus ends the pending number as the start of a range (and the end of the range
    // it closes); a minus with no digits before it does nothing more.
    void Minus() {
        if (digits_.empty()) return;
        int32_t n = 0;
        if (!TakeNumber(n)) return;
        if (start_ >= 0) MarkRange(start_, n);
        start_ = n;
    }

    // Without pending digits an open range start stays open.
    void Finish() {
        if (digits_.empty()) return;
        int32_t n = 0;
        if (!TakeNumber(n)) return;
        MarkRange(start_, n);
        start_ = -1;
    }

    // Marks a ... b (only b when a < 0). The first number outside 0 ... 199 sets the error
    // and ends the marking: every number after it lies outside too, and a range up to a
    // large number would otherwise take long.
    void MarkRange(int32_t a, int32_t b) {
        if (a < 0) a = b;
        if (b < a) {
            error_ = true;
            return;
        }
        for (int32_t n = a; n <= b; ++n) {
            if (n < 0 || n >= kPageRangeCount) {
                error_ = true;
                return;
            }
            flags_[static_cast<size_t>(n)] = 1;
        }
    }

    TPageRangeFlags& flags_;
    std::string digits_;
    int32_t start_ = -1;
    bool error_ = false;
    char last_ = 0;  // the last separator or digit; 0 for none
};

}  // namespace

bool ParsePageRange(const std::string& text, TPageRangeFlags& flags) { return RangeParser(flags).Parse(text); }

void EditPageRange(const std::string& caption, const std::string& label, TPageRangeFlags& flags, int16_t placement,
                   int16_t width, uint8_t& exitCode) {
    std::string text;
    EditFilteredText(caption, label, text, kMaximumLength, kEntryKind, kPageRangeCharacters, placement, width,
                     exitCode);
    flags.fill(0);
    if (exitCode == kExitCancel) return;
    if (!ParsePageRange(text, flags)) {
        ShowWarning(GetMessageText(kMsgPageRangeError, -39));
        exitCode = kExitCancel;
    }
}

}  // namespace zevo
