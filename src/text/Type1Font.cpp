/*
 * Converts a Type 1 font, a ".PFB" with its ".afm" metrics and an optional code mapping, into one
 * or two engraving fonts. ConvertType1Font carries a single TType1Conversion through the steps:
 * the metrics give entries in Names their name and box, the decrypted charstrings append outline
 * words to Words and note their place in the entry, and the writer scales those words into glyph
 * records. The order matters, because charstrings are matched to entries by glyph name and the
 * writer needs both the box and the words. The import commands at the end run this for one chosen
 * font or for every ".PFB" of a folder.
 */
#include "text/Type1Font.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/CharacterSetFile.h"
#include "core/MainWindow.h"
#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "text/FontEditorCommands.h"
#include "text/FontFileBytes.h"
#include "text/FontList.h"
#include "text/FontSpacing.h"
#include "text/GlyphEditorView.h"
#include "text/HzeFont.h"
#include "ui/FileDlg.h"
#include "ui/Panels.h"
#include "ui/Questions.h"
#include "ui/ViewFurniture.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// The glyph names of Adobe's Standard Encoding by code; seac names its components by them.
constexpr const char* kStandardEncoding[256] = {
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
    "zero", "one", "two", "three", "four", "five", "six", "seven",
    "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question",
    "at", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore",
    "quoteleft", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "exclamdown", "cent", "sterling", "fraction", "yen", "florin", "section",
    "currency", "quotesingle", "quotedblleft", "guillemotleft", "guilsinglleft", "guilsinglright", "fi", "fl",
    "", "endash", "dagger", "daggerdbl", "periodcentered", "", "paragraph", "bullet",
    "quotesinglbase", "quotedblbase", "quotedblright", "guillemotright", "ellipsis", "perthousand", "", "questiondown",
    "", "grave", "acute", "circumflex", "tilde", "macron", "breve", "dotaccent",
    "dieresis", "", "ring", "cedilla", "", "hungarumlaut", "ogonek", "caron",
    "emdash", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "",
    "", "AE", "", "ordfeminine", "", "", "", "",
    "Lslash", "Oslash", "OE", "ordmasculine", "", "", "", "",
    "", "ae", "", "", "", "dotlessi", "", "",
    "lslash", "oslash", "oe", "germandbls", "", "", "", "",
};

// Start values of r for Type1Decrypt: this one for the whole eexec part of the font,
// kCharStringKey for each single charstring or subroutine inside it. Those strings are therefore
// encrypted twice and must be decrypted in that order.
constexpr uint16_t kEexecKey = 55665;
constexpr uint16_t kCharStringKey = 4330;
// Leading bytes dropped from every decrypted charstring. They still have to pass through
// Type1Decrypt, because each one changes the key of the next byte.
constexpr int kLenIV = 4;
constexpr int kMaxOperands = 32;
constexpr int32_t kFreeMemoryNeeded = 60000;
// The 6-byte real of bytes 8..13 of a converted font's header.
constexpr uint8_t kType1FormatValue[6] = {0x9C, 0x00, 0x00, 0x0A, 0x85, 0x2C};
constexpr char kSpecialPrefix[] = "SonderZ. ";
constexpr char kMappingFileName[] = "ZUORD.ASC";
constexpr size_t kShownPathLength = 28;
// The name in the refusal box, which has room for a longer line.
constexpr size_t kShownBoxPathLength = 60;

// ---- Small scanners ------------------------------------------------------------------

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The range is symmetric, so the lowest int32 never comes out and any result can be negated
// without overflow.
int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -2147483647, 2147483647)); }

// Optional sign and decimal digits at pos; the character that ends them is consumed.
int32_t ReadNumberAt(const std::vector<uint8_t>& t, size_t& pos) {
    bool negative = false;
    if (pos < t.size() && (t[pos] == '-' || t[pos] == '+')) negative = t[pos++] == '-';
    int64_t v = 0;
    while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
        // The cap keeps a long run of digits from overflowing: v stays at or below 2^40, so v * 10
        // fits easily in 64 bits, and Saturate then brings the value into the int32 range.
        v = std::min<int64_t>(v * 10 + (t[pos] - '0'), int64_t{1} << 40);
        ++pos;
    }
    // Callers count on this step: in "23 RD " it leaves pos at the 'R', in "C 65 ;" at the ';'.
    // Where no digit stands the result is 0 and one character is consumed all the same.
    if (pos < t.size()) ++pos;
    return Saturate(negative ? -v : v);
}

void SkipBlanks(const std::vector<uint8_t>& t, size_t& pos) {
    while (pos < t.size() && IsBlank(t[pos])) ++pos;
}

// Position of the text at or after from; t.size() when absent.
size_t Find(const std::vector<uint8_t>& t, size_t from, std::string_view what) {
    // The first test must come first, since it keeps the subtraction in the second from wrapping
    // around. pos may therefore be handed in beyond the end.
    if (from >= t.size() || what.size() > t.size() - from) return t.size();
    const auto it = std::search(t.begin() + static_cast<std::ptrdiff_t>(from), t.end(), what.begin(), what.end());
    return static_cast<size_t>(it - t.begin());
}

// Characters up to a blank or ';' (at most keep of them kept, the rest skipped).
std::string ReadName(const std::vector<uint8_t>& t, size_t& pos, size_t keep) {
    std::string name;
    // Unlike ReadNumberAt this stops on the ending character and leaves it unread. A pos at or
    // beyond the end gives an empty name.
    while (pos < t.size() && !IsBlank(t[pos]) && t[pos] != ';') {
        if (name.size() < keep) name.push_back(static_cast<char>(t[pos]));
        ++pos;
    }
    return name;
}

// Values from the metrics file are clamped to the limits, so 40000 becomes 32767 and does not turn
// negative.
int16_t ToI16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Searches first..last, both included, and the lowest match wins. An empty name finds nothing,
// because an entry with an empty name counts as free.
int FindName(const TType1Conversion& state, const std::string& name, int first, int last) {
    if (name.empty()) return -1;
    for (int i = first; i <= last; ++i)
        if (state.Names[i].Name.str() == name) return i;
    return -1;
}

// An entry is taken only once its Name is set: until then the next call returns the same one. -1
// means that no free entry is left.
int FirstFreeUncoded(const TType1Conversion& state) {
    for (int i = kType1FirstUncoded; i < kType1NameEntries; ++i)
        if (state.Names[i].Name.empty()) return i;
    return -1;
}

// ---- "ZUORD.ASC" -------------------------------------------------------------------------

void ReadMapping(TType1Conversion& state) {
    const std::vector<uint8_t>& t = state.Mapping;
    size_t pos = 0;
    // Traced on "C 196 ; N Adieresis ;": pos goes to the 'C', two characters on to the number 196,
    // then to the next 'N', two on to the name. The search for the next 'C' starts behind the
    // name, so capitals inside a name are not mistaken for a new line. A code given twice keeps
    // the later name.
    for (int entry = 0; entry < 256 && pos < t.size(); ++entry) {
        pos = std::find(t.begin() + static_cast<std::ptrdiff_t>(pos), t.end(), 'C') - t.begin();
        if (pos >= t.size()) break;
        pos += 2;
        const int32_t code = ReadNumberAt(t, pos);
        // The two skipped characters may have carried pos past the end of a file that is cut off,
        // and an iterator must not be formed from such a position.
        pos = std::find(t.begin() + static_cast<std::ptrdiff_t>(std::min(pos, t.size())), t.end(), 'N') - t.begin();
        if (pos >= t.size()) break;
        pos += 2;
        std::string name = ReadName(t, pos, 19);
        // Names are held to 15 characters here, in the metrics and in the charstrings alike, so
        // long names still compare equal after the cut.
        if (name.size() > 15) name.resize(15);
        // Codes beyond the table are skipped.
        if (code >= 0 && code < kType1NameEntries) state.Names[code].Name = name;
    }
}

// ---- ".afm" ------------------------------------------------------------------------------

bool EndsWith(const std::vector<uint8_t>& t, size_t end, std::string_view what) {
    // Looks backwards from end, so a scan that moves on by single characters notices a keyword
    // once it has passed the last character of it, with pos already at the value.
    return end >= what.size() && std::memcmp(t.data() + end - what.size(), what.data(), what.size()) == 0;
}

// Reads lines such as "C 65 ; WX 722 ; N A ; B 15 0 706 674 ;" from the letters C, X, N and B:
// code 65, width 722, name "A", box 15 0 706 674. Each search starts behind the value before it.
// At most lines glyphs are read, fewer when "End" or the end of the text comes first.
void ReadMetricLines(TType1Conversion& state, size_t pos, int32_t lines) {
    const std::vector<uint8_t>& t = state.Afm;
    auto skipTo = [&](uint8_t c) {
        while (pos < t.size() && t[pos] != c) ++pos;
    };
    for (int32_t n = 0; n < lines && pos < t.size(); ++n) {
        bool ended = false;
        while (pos < t.size() && t[pos] != 'C') {
            // "EndCharMetrics" contains a 'C' itself; without this test that letter would be taken
            // for the start of another glyph line.
            if (pos + 3 <= t.size() && std::toupper(t[pos]) == 'E' && std::toupper(t[pos + 1]) == 'N' &&
                std::toupper(t[pos + 2]) == 'D') {
                ended = true;
                break;
            }
            ++pos;
        }
        if (ended || pos >= t.size()) return;
        pos += 2;
        const int32_t code = ReadNumberAt(t, pos);
        int slot = -1;
        // With a mapping the codes of the metrics file do not count: every glyph first goes to a
        // free uncoded entry and is moved to its mapped code once its name is known. Without one,
        // only glyphs without a code in 0..255 go there. A slot of -1 is acted on after the whole
        // line has been read, so the scan stays in step.
        const bool provisional = code == -1 || state.MappingInUse || code < 0 || code > 255;
        slot = provisional ? FirstFreeUncoded(state) : code;
        skipTo('X');
        pos += 2;
        const int32_t width = ReadNumberAt(t, pos);
        skipTo('N');
        pos += 2;
        std::string name = ReadName(t, pos, 15);
        skipTo('B');
        pos += 2;
        int32_t box[4];
        for (int32_t& v : box) {
            SkipBlanks(t, pos);
            v = ReadNumberAt(t, pos);
        }
        // A glyph without a free entry (more than 256 uncoded glyphs) is left out.
        if (slot < 0) continue;
        TType1GlyphName& e = state.Names[slot];
        e.Name = name;
        e.Width = ToI16(width);
        e.Llx = ToI16(box[0]);
        e.Lly = ToI16(box[1]);
        e.Urx = ToI16(box[2]);
        e.Ury = ToI16(box[3]);
        // ReadMapping has already put the names at their codes, so the name finds its code here
        // and the full entry replaces the bare name. Clearing the uncoded entry frees it for the
        // next line. A glyph whose name is not mapped to 1..255 stays uncoded.
        if (state.MappingInUse) {
            const int mapped = FindName(state, name, 1, 255);
            if (mapped >= 0) {
                state.Names[mapped] = e;
                e = TType1GlyphName{};
            }
        }
    }
}

}  // namespace

// Decrypts one byte and moves the key on. The high byte of r is the mask: with r = 55665 (0xD971)
// it is 0xD9, so the cipher byte 0xD9 gives 0. The next r comes from the cipher byte, not the
// plain one, so the bytes of a string must be passed in order, none left out, with the same r.
uint8_t Type1Decrypt(uint8_t cipher, uint16_t& r) {
    const auto plain = static_cast<uint8_t>(cipher ^ (r >> 8));
    r = static_cast<uint16_t>((cipher + r) * 52845u + 22719u);
    return plain;
}

// Fills Names, FontName and CapHeight. The mapping has to be read before the metric lines, which
// look their names up in it. Without an ".afm" this is no error: the font name stays empty, a cap
// height of 1000 makes the later scale 1, and entries get their names from the mapping or from the
// charstrings.
void ReadAfmMetrics(TType1Conversion& state) {
    state.Names.fill(TType1GlyphName{});
    state.FontName.clear();
    if (state.MappingInUse) ReadMapping(state);
    if (!state.AfmPresent) {
        state.CapHeight = 1000;
        return;
    }
    const std::vector<uint8_t>& t = state.Afm;
    size_t pos = 0;
    while (pos < t.size()) {
        // pos moves first because EndsWith tests the text before pos. At a match pos stands on the
        // first character of the value.
        ++pos;
        if (EndsWith(t, pos, "FullName ")) {
            std::string name;
            while (pos < t.size() && t[pos] != '\r' && t[pos] != '\n') {
                if (name.size() < 39) name.push_back(static_cast<char>(t[pos]));
                ++pos;
            }
            state.FontName = name;
        } else if (EndsWith(t, pos, "CapHeight ")) {
            state.CapHeight = ToI16(ReadNumberAt(t, pos));
        } else if (EndsWith(t, pos, "StartCharMetrics ")) {
            const int32_t lines = ReadNumberAt(t, pos);
            // The glyph lines end the reading, so "FullName " and "CapHeight " count only where
            // they stand before "StartCharMetrics ". A text without that keyword leaves the loop
            // and is reported as kType1NoMetrics.
            ReadMetricLines(state, pos, lines);
            return;
        }
    }
    state.Error = kType1NoMetrics;
}

// ---- The charstrings -----------------------------------------------------------------------

namespace {

// A stretch of charstring bytes being executed, from Pos up to but not including End. Bytes is
// borrowed, either from the glyph's charstring or from the joined subroutines, and must stay in
// place until Run returns.
struct TCharStringRun {
    const uint8_t* Bytes;
    size_t Pos;
    size_t End;
};

// Executes charstrings and appends the outline to state.Words in absolute font units: 11 x y
// starts a contour, 10 x y is a line, 16 with three points is a curve. One object serves all
// glyphs of a font, because Run resets everything that belongs to a glyph. It keeps references to
// the subroutine tables, so these must be complete and must outlive it.
class TCharStringInterpreter {
public:
    TCharStringInterpreter(TType1Conversion& state, const std::vector<uint8_t>& subrs,
                           const std::vector<uint32_t>& subrStarts)
        : state_(state), subrs_(subrs), subrStarts_(subrStarts) {}

    // Interprets one charstring into state.Words for entry; false on a damaged one.
    bool Run(const std::vector<uint8_t>& charString, int entry) {
        entry_ = entry;
        x_ = y_ = sx_ = sy_ = 0;
        pending_ = true;
        count_ = 0;
        operands_ = 0;
        runs_.clear();
        runs_.push_back({charString.data(), 0, charString.size()});
        // runs_ is a call stack: a called subroutine lies on top of its caller, and when its bytes
        // are used up the caller goes on behind the call. Operator has no case for the return
        // operator, so a subroutine ends with its last byte.
        while (!runs_.empty()) {
            // This reference ends with the call of Operator, which may push to runs_ and so move
            // the elements. Nothing may use run after that call.
            TCharStringRun& run = runs_.back();
            if (run.Pos >= run.End) {
                runs_.pop_back();
                continue;
            }
            const uint8_t v = run.Bytes[run.Pos++];
            if (v >= 32) {
                int32_t value = 0;
                if (v <= 246) {
                    // One byte covers -107..107: 139 is 0, 32 is -107. Two bytes go on from there:
                    // 247 0 is 108, 250 255 is 3 * 256 + 255 + 108 = 1131, 251 0 is -108, 254 255
                    // is -1131.
                    value = v - 139;
                } else if (v <= 254) {
                    // A number or operator cut off by the end of its bytes ends the glyph, which
                    // keeps what was drawn up to there. It is not treated as damage.
                    if (run.Pos >= run.End) return Finish();
                    const uint8_t w = run.Bytes[run.Pos++];
                    value = v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108;
                } else {
                    if (run.End - run.Pos < 4) return Finish();
                    const uint32_t b = (uint32_t{run.Bytes[run.Pos]} << 24) | (uint32_t{run.Bytes[run.Pos + 1]} << 16) |
                                       (uint32_t{run.Bytes[run.Pos + 2]} << 8) | run.Bytes[run.Pos + 3];
                    run.Pos += 4;
                    // The four bytes form a 32-bit number of which only the low 16 bits are kept,
                    // as a signed value: FF FF FF FE gives -2.
                    value = static_cast<int16_t>(b & 0xFFFF);
                }
                // Operands beyond the 32nd are dropped, so a charstring of nothing but numbers
                // cannot run over the stack.
                if (operands_ < kMaxOperands) stack_[operands_++] = static_cast<int16_t>(value);
                continue;
            }
            int op = v;
            if (v == 12) {
                if (run.Pos >= run.End) return Finish();
                // Two-byte operators are numbered 1200 plus their second byte, so 12 6 becomes
                // case 1206 and cannot collide with a one-byte operator.
                op = 1200 + run.Bytes[run.Pos++];
            }
            const int result = Operator(op);
            // Every operator uses up its operands, known or not, so the next one starts with an
            // empty stack.
            operands_ = 0;
            if (result < 0) return false;
            if (result > 0) break;
        }
        return Finish();
    }

private:
    // Operands count from the bottom of the stack, in the order they were pushed. One that is
    // missing reads as 0.
    int16_t Arg(int i) const { return i < operands_ ? stack_[i] : int16_t{0}; }

    bool Finish() {
        // Count is an int16, so a longer glyph is clipped here. DecodeType1CharStrings then judges
        // the length by Words itself and not by this value.
        state_.Names[entry_].Count = static_cast<int16_t>(std::min<int32_t>(count_, 32767));
        return true;
    }

    void Put(int16_t w) {
        state_.Words.push_back(w);
        ++count_;
    }

    // The start record is held back until something is drawn. Several moves in a row thus give one
    // start point, the last, and a move with nothing behind it leaves no record.
    void Emit(int16_t op, const int16_t* points, int pairs) {
        if (pending_) {
            Put(11);
            Put(sx_);
            Put(sy_);
            pending_ = false;
        }
        Put(op);
        for (int i = 0; i < 2 * pairs; ++i) Put(points[i]);
    }

    void Move(int32_t dx, int32_t dy) {
        x_ = static_cast<int16_t>(x_ + dx);
        y_ = static_cast<int16_t>(y_ + dy);
        // Within an open contour a move shifts the current point only: no record is written and
        // the start of the contour stays.
        if (pending_) {
            sx_ = x_;
            sy_ = y_;
        }
    }

    void Line(int32_t dx, int32_t dy) {
        x_ = static_cast<int16_t>(x_ + dx);
        y_ = static_cast<int16_t>(y_ + dy);
        const int16_t p[2] = {x_, y_};
        Emit(10, p, 1);
    }

    // Each pair is relative to the point before it. From (100, 0) the operands 10 20 30 40 50 60
    // give the points (110, 20), (140, 60) and (190, 120), and the last becomes the current point.
    void Curve(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t dx3, int32_t dy3) {
        int16_t p[6];
        p[0] = static_cast<int16_t>(x_ + dx1);
        p[1] = static_cast<int16_t>(y_ + dy1);
        p[2] = static_cast<int16_t>(p[0] + dx2);
        p[3] = static_cast<int16_t>(p[1] + dy2);
        p[4] = static_cast<int16_t>(p[2] + dx3);
        p[5] = static_cast<int16_t>(p[3] + dy3);
        x_ = p[4];
        y_ = p[5];
        Emit(16, p, 3);
    }

    // Copies the words of a converted glyph into this one, moved by (dx, dy).
    void CopyRun(int entry, int32_t dx, int32_t dy) {
        if (entry < 0) return;
        const TType1GlyphName& g = state_.Names[entry];
        // The glyph must have been converted already, since only words present in state.Words can
        // be copied. A glyph that names itself as component copies nothing, because its Count is
        // still 0 while it runs.
        if (g.Count <= 0 || g.Position < 0 || static_cast<size_t>(g.Position) + g.Count > state_.Words.size()) return;
        // A copy is needed: Put appends to the same vector and may move its storage while the
        // words are being read.
        const std::vector<int16_t> run(state_.Words.begin() + g.Position, state_.Words.begin() + g.Position + g.Count);
        size_t i = 0;
        while (i < run.size()) {
            const int16_t op = run[i];
            const int pairs = op == 16 ? 3 : (op == 10 || op == 11) ? 1 : -1;
            // Only whole records are copied. An unknown op, or a record that reaches beyond the
            // glyph's words, ends the copy.
            if (pairs < 0 || i + 1 + 2 * pairs > run.size()) break;
            Put(op);
            for (int k = 0; k < pairs; ++k) {
                Put(static_cast<int16_t>(run[i + 1 + 2 * k] + dx));
                Put(static_cast<int16_t>(run[i + 2 + 2 * k] + dy));
            }
            i += 1 + 2 * pairs;
        }
    }

    // 0 go on, 1 the charstring ends, -1 damaged.
    int Operator(int op) {
        switch (op) {
            // The left side bearing becomes the starting x, which the seac case needs later. The
            // width operand is not used, since the written width comes from the glyph's box.
            case 13: x_ = Arg(0); return 0;          // hsbw
            case 1207: x_ = Arg(0); return 0;        // sbw
            case 21: Move(Arg(0), Arg(1)); return 0;  // rmoveto
            case 22: Move(Arg(0), 0); return 0;       // hmoveto
            case 4: Move(0, Arg(0)); return 0;        // vmoveto
            case 5: Line(Arg(0), Arg(1)); return 0;
            case 6: Line(Arg(0), 0); return 0;
            case 7: Line(0, Arg(0)); return 0;
            case 8: Curve(Arg(0), Arg(1), Arg(2), Arg(3), Arg(4), Arg(5)); return 0;
            // The two short curve forms leave out the operands that are zero: 30 starts vertically
            // and ends horizontally, 31 the other way round.
            case 30: Curve(0, Arg(0), Arg(1), Arg(2), Arg(3), 0); return 0;
            case 31: Curve(Arg(0), 0, Arg(1), Arg(2), 0, Arg(3)); return 0;
            // Closing writes no record. It only makes the next drawing operator begin a new
            // contour; the line back to the start is added by TGlyphWriter when the font is
            // written.
            case 9: pending_ = true; return 0;
            case 14: return 1;
            case 10: {
                if (operands_ == 0) return 0;
                const int k = stack_[operands_ - 1];
                // In Type 1 fonts the subroutines 0 to 3 serve flex and hint replacement. They are
                // not entered, and the charstring goes on behind the call.
                if (k < 4) return 0;
                // subrStarts_ has one element more than there are subroutines: with 10 of them it
                // has 11, so k = 9 passes and k = 10 is damage. The depth limit after it stops a
                // subroutine that calls itself.
                if (k + 1 >= static_cast<int>(subrStarts_.size())) return -1;
                if (static_cast<int>(runs_.size()) > kType1MaxSubrDepth) return -1;
                runs_.push_back({subrs_.data(), subrStarts_[k], subrStarts_[k + 1]});
                return 0;
            }
            case 1206: {  // seac
                const int16_t asb = Arg(0), adx = Arg(1), ady = Arg(2);
                const int bchar = Arg(3), achar = Arg(4);
                // The component codes belong to Standard Encoding, while an entry may sit at
                // another code after a mapping. The way therefore leads over the name: 200 is
                // "dieresis", which is then searched in all entries. A code without a name gives
                // -1, and CopyRun leaves that component out.
                auto entryOf = [&](int code) {
                    if (code < 0 || code > 255) return -1;
                    return FindName(state_, kStandardEncoding[code], 0, kType1NameEntries - 1);
                };
                const int base = entryOf(bchar), accent = entryOf(achar);
                CopyRun(base, 0, 0);
                // Copied points already contain the accent's own side bearing, hence the
                // difference: with this glyph's bearing x_ = 20, asb = 30 and adx = 120 the accent
                // moves by 110.
                CopyRun(accent, adx + x_ - asb, ady);
                return 1;
            }
            default: return 0;
        }
    }

    TType1Conversion& state_;
    const std::vector<uint8_t>& subrs_;
    const std::vector<uint32_t>& subrStarts_;
    // The stretches being executed; the last one is the current one.
    std::vector<TCharStringRun> runs_;
    int16_t stack_[kMaxOperands] = {};
    int operands_ = 0;
    int entry_ = 0;
    // The current point and the start of the contour, both absolute and kept to 16 bits.
    int16_t x_ = 0, y_ = 0, sx_ = 0, sy_ = 0;
    // True while the contour has no start record in Words yet.
    bool pending_ = true;
    int32_t count_ = 0;
};

// The bytes of a ".PFB" without its segment headers; binaryStart is where the first
// binary segment begins (npos when the file has no segment headers). False for a
// segment that runs past the file or an unknown header.
bool JoinPfbSegments(const std::vector<uint8_t>& pfb, std::vector<uint8_t>& out, size_t& binaryStart) {
    binaryStart = std::string::npos;
    // A file that does not begin with a segment marker is taken whole, and the start of the
    // encrypted part must then be found behind "eexec".
    if (pfb.empty() || pfb[0] != 0x80) {
        out = pfb;
        return true;
    }
    out.clear();
    size_t pos = 0;
    while (pos < pfb.size()) {
        if (pfb.size() - pos < 2 || pfb[pos] != 0x80) return false;
        const uint8_t type = pfb[pos + 1];
        // Types 1 (text) and 2 (binary) are joined, and type 3 ends the font, so bytes behind it
        // are ignored. A file that stops cleanly after a segment without this mark is accepted
        // too.
        if (type == 3) return true;
        if ((type != 1 && type != 2) || pfb.size() - pos < 6) return false;
        // The length is stored low byte first: 34 12 00 00 is 0x1234 = 4660 bytes.
        const uint32_t length = pfb[pos + 2] | (uint32_t{pfb[pos + 3]} << 8) | (uint32_t{pfb[pos + 4]} << 16) |
                                (uint32_t{pfb[pos + 5]} << 24);
        pos += 6;
        if (length > pfb.size() - pos) return false;
        // The position counts in the joined bytes, not in the file, because the headers are gone
        // from out. Later binary segments do not change it.
        if (type == 2 && binaryStart == std::string::npos) binaryStart = out.size();
        out.insert(out.end(), pfb.begin() + static_cast<std::ptrdiff_t>(pos),
                   pfb.begin() + static_cast<std::ptrdiff_t>(pos + length));
        pos += length;
    }
    return true;
}

// Reads "<length> <token> " at pos and decrypts the length bytes behind it with the
// charstring key, dropping the first four. False when the bytes are not there.
bool ReadEncryptedString(const std::vector<uint8_t>& text, size_t& pos, std::vector<uint8_t>& out) {
    SkipBlanks(text, pos);
    const int32_t length = ReadNumberAt(text, pos);
    while (pos < text.size() && !IsBlank(text[pos])) ++pos;
    // Exactly one blank is skipped: the encrypted bytes follow at once and may themselves have the
    // value of a blank.
    if (pos < text.size()) ++pos;
    if (length < 0 || static_cast<size_t>(length) > text.size() - std::min(pos, text.size())) return false;
    out.clear();
    uint16_t r = kCharStringKey;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t plain = Type1Decrypt(text[pos + static_cast<size_t>(i)], r);
        // The first four bytes are decrypted for the sake of the key and then left out. A length
        // below four gives an empty string, which is not an error.
        if (i >= kLenIV) out.push_back(plain);
    }
    pos += static_cast<size_t>(length);
    return true;
}

// Finds token only as a whole word, between blanks or the edges of the text, so "end" is not seen
// in "endchar". pos must not lie beyond the end of t.
bool TokenAt(const std::vector<uint8_t>& t, size_t pos, std::string_view token) {
    if (pos > 0 && !IsBlank(t[pos - 1])) return false;
    if (t.size() - pos < token.size() || std::memcmp(t.data() + pos, token.data(), token.size()) != 0) return false;
    return pos + token.size() == t.size() || IsBlank(t[pos + token.size()]);
}

}  // namespace

void DecodeType1CharStrings(TType1Conversion& state) {
    std::vector<uint8_t> file;
    size_t binaryStart = std::string::npos;
    if (!JoinPfbSegments(state.Pfb, file, binaryStart)) {
        state.Error = kType1Damaged;
        return;
    }
    const size_t eexec = Find(file, 0, "eexec");
    // "eexec" has to stand in the clear text, so with segment headers a match behind the start of
    // the first binary segment does not count.
    if (eexec >= file.size() || (binaryStart != std::string::npos && eexec > binaryStart)) {
        state.Error = kType1NoEexec;
        return;
    }
    size_t start = eexec + 5;
    if (binaryStart != std::string::npos) start = binaryStart;
    else
        while (start < file.size() && IsBlank(file[start])) ++start;
    std::vector<uint8_t> text;
    text.reserve(file.size() - std::min(start, file.size()));
    uint16_t r = kEexecKey;
    // Everything to the end of the file is decrypted, including a clear trailer, which turns into
    // meaningless bytes. Parsing is meant to end before these, at the "end" behind the
    // charstrings. The random bytes that open the eexec part also stay in text, and the search for
    // "/Private " passes over them.
    for (size_t i = start; i < file.size(); ++i) text.push_back(Type1Decrypt(file[i], r));

    size_t pos = Find(text, 0, "/Private ");
    if (pos < text.size()) pos = Find(text, pos, "/Subrs ");
    if (pos >= text.size()) {
        state.Error = kType1Damaged;
        return;
    }
    pos += 7;
    SkipBlanks(text, pos);
    const int32_t subrCount = ReadNumberAt(text, pos);
    if (subrCount < 0 || subrCount > kType1MaxSubrs) {
        state.Error = kType1Damaged;
        return;
    }
    std::vector<uint8_t> subrs;
    std::vector<uint32_t> subrStarts;
    std::vector<uint8_t> piece;
    for (int32_t k = 0; k < subrCount; ++k) {
        // An entry looks like "dup 5 23 RD " with 23 bytes behind it. The index, here 5, is passed
        // over, so subroutines are numbered by their order in the font. Each search starts behind
        // the bytes of the previous entry and so cannot match inside them.
        pos = Find(text, pos, "dup ");
        if (pos >= text.size()) {
            state.Error = kType1Damaged;
            return;
        }
        pos += 4;
        while (pos < text.size() && !IsBlank(text[pos])) ++pos;
        if (!ReadEncryptedString(text, pos, piece) || subrs.size() + piece.size() >= kType1SubrAreaBytes) {
            state.Error = kType1Damaged;
            return;
        }
        subrStarts.push_back(static_cast<uint32_t>(subrs.size()));
        subrs.insert(subrs.end(), piece.begin(), piece.end());
    }
    // The closing element gives the last subroutine its end, as subroutine k runs from
    // subrStarts[k] to subrStarts[k + 1].
    subrStarts.push_back(static_cast<uint32_t>(subrs.size()));

    pos = Find(text, pos, "/CharStrings ");
    if (pos >= text.size()) {
        state.Error = kType1Damaged;
        return;
    }
    pos += 13;
    TCharStringInterpreter interpreter(state, subrs, subrStarts);
    std::vector<uint8_t> charString;
    while (pos < text.size()) {
        if (text[pos] != '/') {
            // The test sees only text between the glyphs, because ReadEncryptedString carries pos
            // over the encrypted bytes. An "end" among those cannot stop the loop.
            if (TokenAt(text, pos, "end")) break;
            ++pos;
            continue;
        }
        ++pos;
        const std::string name = ReadName(text, pos, 15);
        int entry = FindName(state, name, 0, kType1NameEntries - 1);
        // A glyph that neither metrics nor mapping named gets a free uncoded entry, so a later
        // seac can still find it by name.
        if (entry < 0) {
            entry = FirstFreeUncoded(state);
            if (entry >= 0) state.Names[entry].Name = name;
        }
        if (!ReadEncryptedString(text, pos, charString) ||
            charString.size() > static_cast<size_t>(kType1MaxCharStringBytes)) {
            state.Error = kType1Damaged;
            return;
        }
        if (state.ShowNames) {
            std::string index = std::to_string(std::max(entry, 0));
            // Right-aligned to six places, so 65 gets four blanks in front. The name is padded to
            // 16 so that a shorter one covers the one shown before.
            index.insert(0, 6 - std::min<size_t>(6, index.size()), ' ');
            WriteTextAt(1, 7, index + "  " + name + std::string(16 - std::min<size_t>(16, name.size()), ' '), 261, 274,
                        false);
        }
        // A glyph without a free entry is read past but not kept.
        if (entry < 0) continue;
        const size_t before = state.Words.size();
        // Position and a Count of 0 must be set before Run: the interpreter appends at this place,
        // and the 0 keeps a glyph from copying itself.
        state.Names[entry].Position = static_cast<int32_t>(before);
        state.Names[entry].Count = 0;
        if (!interpreter.Run(charString, entry)) {
            state.Error = kType1Damaged;
            return;
        }
        // An overlong glyph is taken out again and stays empty, while the conversion goes on.
        // Position then equals the size of Words, which the writer accepts as an empty range.
        if (state.Words.size() - before > static_cast<size_t>(kType1MaxGlyphWords)) {
            state.Words.resize(before);
            state.Names[entry].Count = 0;
        }
    }
}

// ---- Writing the engraving fonts -------------------------------------------------------------

namespace {

// Decodes a 6-byte Pascal real: byte 0 is the exponent with a bias of 129, the top bit of byte 5
// the sign, and the other bits the fraction after an implied 1, highest first. With 0x82 in byte
// 0, 0x40 in byte 5 and the rest 0 this is 1.5 * 2 = 3. An exponent byte of 0 means zero.
float Real48(const uint8_t r[6]) {
    if (r[0] == 0) return 0;
    double mantissa = 1.0, weight = 0.5;
    for (int byte = 5; byte >= 1; --byte)
        for (int bit = (byte == 5 ? 6 : 7); bit >= 0; --bit) {
            if (r[byte] & (1 << bit)) mantissa += weight;
            weight /= 2;
        }
    const double v = std::ldexp(mantissa, r[0] - 129);
    return static_cast<float>((r[5] & 0x80) ? -v : v);
}

int16_t RecordCoordinate(double v) {
    const double r = std::nearbyint(v);
    // A value outside the int16 range becomes 0, not the nearest limit.
    return (r < -32768.0 || r > 32767.0) ? int16_t{0} : static_cast<int16_t>(r);
}

// Collects the records of one glyph, five bytes each: the op, then x and y with the low byte
// first. Record(10, 300, -2) gives 0A 2C 01 FE FF. It remembers the contour's start and the last
// point so that Close can tell whether a closing line is needed.
struct TGlyphWriter {
    std::vector<uint8_t> Bytes;
    int16_t StartX = 0, StartY = 0, LastX = 0, LastY = 0;
    bool HasContour = false;

    void Record(uint8_t op, int16_t x, int16_t y) {
        const uint8_t r[5] = {op, static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>((x >> 8) & 0xFF),
                              static_cast<uint8_t>(y & 0xFF), static_cast<uint8_t>((y >> 8) & 0xFF)};
        Bytes.insert(Bytes.end(), r, r + 5);
        LastX = x;
        LastY = y;
    }
    void Close() {
        // The comparison uses the scaled and rounded points, so ends that fall together only after
        // rounding get no extra record of zero length.
        if (HasContour && (LastX != StartX || LastY != StartY)) Record(10, StartX, StartY);
    }
};

}  // namespace

// Writes the entries from firstEntry + character code on as one font, so the same state yields the
// main and the special font. Returns false when the file could not be written completely; target
// is then not replaced by a partial file.
bool WriteType1Font(const std::string& displayName, const std::string& target, int firstEntry,
                    TType1Conversion& state) {
    THzeFontHeader header{};
    header.Maker = "ZV-Soft";
    std::memcpy(header.FormatValue, kType1FormatValue, sizeof kType1FormatValue);
    header.FormatFlag = 0;
    header.Name = displayName;
    const float check = 1.0f / Real48(kType1FormatValue);
    std::memcpy(header.FormatCheck, &check, sizeof check);

    // Scales capitals to a height of 1000: a cap height of 500 gives s = 2. Values outside
    // 11..29999 leave the outline unscaled, which also rules out a division by zero.
    const double s = (state.CapHeight >= 11 && state.CapHeight <= 29999) ? 1000.0 / state.CapHeight : 1.0;
    std::vector<uint8_t> data;
    for (int c = kFirstGlyphCode; c <= kLastGlyphCode; ++c) {
        THzeGlyphEntry& slot = header.Glyphs[c - kFirstGlyphCode];
        // Set before any entry is skipped, so a code without an outline gets the offset at which
        // the next glyph starts.
        slot.Offset = static_cast<int32_t>(data.size());
        const int e = firstEntry + c;
        if (e < 0 || e >= kType1NameEntries) continue;
        const TType1GlyphName& g = state.Names[e];
        TGlyphWriter w;
        // Added in 64 bits, so the range test below cannot be misled by an overflow. A negative
        // Count is treated as empty.
        const int64_t end = static_cast<int64_t>(g.Position) + std::max<int16_t>(g.Count, 0);
        if (g.Position >= 0 && end <= static_cast<int64_t>(state.Words.size())) {
            auto point = [&](size_t i, int16_t& x, int16_t& y) {
                // x is measured from the left edge of the box, y from the baseline: with Llx = 40
                // and s = 2 the point (90, 250) becomes (100, 500).
                x = RecordCoordinate((state.Words[i] - g.Llx) * s);
                y = RecordCoordinate(state.Words[i + 1] * s);
            };
            size_t i = static_cast<size_t>(g.Position);
            while (i < static_cast<size_t>(end)) {
                const int16_t op = state.Words[i];
                const size_t pairs = op == 16 ? 3 : (op == 10 || op == 11) ? 1 : 0;
                if (pairs == 0 || i + 1 + 2 * pairs > static_cast<size_t>(end)) break;
                int16_t x, y;
                if (op == 11) {
                    // The previous contour must be closed before Record and the new start
                    // overwrite LastX, LastY, StartX and StartY. The last contour is closed behind
                    // the loop.
                    w.Close();
                    point(i + 1, x, y);
                    w.Record(11, x, y);
                    w.StartX = x;
                    w.StartY = y;
                    w.HasContour = true;
                } else if (op == 10) {
                    point(i + 1, x, y);
                    w.Record(10, x, y);
                } else {
                    for (size_t k = 0; k < 3; ++k) {
                        point(i + 1 + 2 * k, x, y);
                        // One curve of the word form becomes three records with the ops 14, 15 and
                        // 16. The last is the end of the curve, which is the point Close compares
                        // with the start.
                        w.Record(static_cast<uint8_t>(14 + k), x, y);
                    }
                }
                i += 1 + 2 * pairs;
            }
            w.Close();
        }
        // A glyph beyond the write buffer is left empty.
        if (w.Bytes.size() <= static_cast<size_t>(kType1MaxGlyphRecords) * 5)
            data.insert(data.end(), w.Bytes.begin(), w.Bytes.end());
        const int32_t box = int32_t{g.Urx} - g.Llx;
        // The width is that of the scaled box, not the Width of the metrics: Llx = 40, Urx = 590
        // and s = 2 give 1100. The limit of 1000 applies to the box before scaling, and beyond it
        // the width is 0.
        slot.Width = (box < 0 || box > 1000) ? uint16_t{0}
                                             : static_cast<uint16_t>(std::clamp(std::nearbyint(box * s), 0.0, 65535.0));
    }
    // The end mark gets the total length, which closes the range of the last glyph.
    header.Glyphs[kGlyphEndMark - kFirstGlyphCode].Offset = static_cast<int32_t>(data.size());

    const std::string temporary = SaveTemporaryName(target);
    RemoveStaleSaveTemporary(target);
    TFileVar out;
    AssignFileChecked(out, temporary);
    RewriteFileChecked(out, 1);
    if (!out.IsOpen()) return false;
    int32_t done = 0, doneData = 0;
    BlockWriteLong(out, &header, kHzeHeaderSize, done);
    if (!data.empty()) BlockWriteLong(out, data.data(), static_cast<int32_t>(data.size()), doneData);
    CloseFileChecked(out);
    // The font of that name is replaced only after header and data were both written in full;
    // otherwise the temporary is removed. Without glyph data doneData stays 0 and matches the
    // empty size.
    if (done != kHzeHeaderSize || doneData != static_cast<int32_t>(data.size()) ||
        !ReplaceUserFileWith(temporary, target)) {
        DeleteFileIfExists(temporary);
        return false;
    }
    return true;
}

namespace {

void WriteWordFile(const TType1Conversion& state) {
    TFileVar f;
    AssignFileChecked(f, WorkFilePath(kScratchFile));
    // The record size is 2 bytes, so the count passed to BlockWriteLong below is in words.
    RewriteFileChecked(f, 2);
    if (!f.IsOpen()) return;
    int32_t done = 0;
    if (!state.Words.empty()) BlockWriteLong(f, state.Words.data(), static_cast<int32_t>(state.Words.size()), done);
    CloseFileChecked(f);
}

}  // namespace

void ConvertType1Font(const std::string& basePath, const std::string& mainTarget, const std::string& specialTarget,
                      int16_t& error, const std::string& mappingFile, TType1Conversion& state) {
    // Whatever state held is discarded. Afterwards it keeps the results of this conversion for the
    // caller.
    state = TType1Conversion{};
    error = kType1Ok;
    if (GetFreePhysicalMemory() <= kFreeMemoryNeeded) {
        error = kType1NoMemory;
        return;
    }
    if (!mappingFile.empty()) {
        state.MappingInUse = ReadFontFileBytes(mappingFile, state.Mapping, kType1MaxFileBytes, LongFontFile::FirstBytes);
        // A mapping that cannot be read does not stop the work: the codes of the ".afm" are used
        // instead, and error keeps this value unless a later step sets another.
        if (!state.MappingInUse) error = kType1NoMapping;
    }
    if (!ReadFontFileBytes(basePath + ".PFB", state.Pfb, kType1MaxFileBytes, LongFontFile::FirstBytes)) {
        error = kType1NoPfb;
        return;
    }
    state.AfmPresent = ReadFontFileBytes(basePath + ".afm", state.Afm, kType1MaxFileBytes, LongFontFile::FirstBytes);
    state.ShowNames = true;
    ReadAfmMetrics(state);
    if (state.Error == kType1Ok) DecodeType1CharStrings(state);
    // Written even when decoding failed, with the words gathered up to then. WriteType1Font works
    // from state.Words and not from this file.
    WriteWordFile(state);
    if (state.Error != kType1Ok) {
        error = state.Error;
        return;
    }
    // A font that could not be written leaves the font of its name as it was.
    if (!WriteType1Font(state.FontName, mainTarget, 0, state)) {
        error = kType1NotWritten;
        return;
    }
    // An empty specialTarget means that no second font is wanted. If writing it fails, the main
    // font is already in place and stays.
    if (!specialTarget.empty()) {
        std::string special = kSpecialPrefix + state.FontName;
        if (special.size() > 32) special.resize(32);
        if (!WriteType1Font(special, specialTarget, kType1SpecialFirstEntry, state)) error = kType1NotWritten;
    }
}

void ConvertType1Font(const std::string& basePath, const std::string& mainTarget, const std::string& specialTarget,
                      int16_t& error, const std::string& mappingFile) {
    TType1Conversion state;
    ConvertType1Font(basePath, mainTarget, specialTarget, error, mappingFile, state);
}

// Gives an eight-character name ending in 'S': "ARIAL" becomes "ARIAL__S" and "Helvetica" becomes
// "HelvetiS". A font already called "TIMES__S" gets "TIMES___". The comparison ignores case, so
// names differing only in case count as the same.
std::string Type1SpecialName(const std::string& baseName) {
    std::string special = baseName;
    while (special.size() < 8) special.push_back('_');
    special.resize(8);
    special[7] = 'S';
    std::string a = special, b = baseName;
    for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The special font must never overwrite the main font of the same conversion.
    if (a == b) special[7] = '_';
    return special;
}

// The listed codes are padded to three characters; another value appears as a plain number.
std::string Type1ErrorText(int16_t error) {
    switch (error) {
        case kType1NoMapping: return " 1 ";
        case kType1NoPfb: return "-1 ";
        case kType1NoMemory: return "-10";
        case kType1NoEexec: return "-21";
        case kType1Damaged: return "-22";
        case kType1NoMetrics: return "-25";
        default: return std::to_string(error);
    }
}

// ---- The two import commands ---------------------------------------------------------------

namespace {

constexpr int16_t kFontImportFolder = 50;

// Keeps the closing slash, so a file name can be appended directly. A path without a folder gives
// an empty string.
std::string FolderPart(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BasePart(const std::string& path) {
    std::string name = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
    // Only the last extension is cut off: "A.B.PFB" gives "A.B".
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

void RememberFolder(const std::string& file) {
    // The section holds the whole ShortString<255>, so RememberFolder and StoredFolder must use
    // the same type. Both import commands share this folder.
    ShortString<255> folder;
    folder = FolderPart(file);
    WriteParamSection(kFontImportFolder, &folder, sizeof folder);
}

std::string StoredFolder() {
    ShortString<255> folder;
    ReadParamSection(kFontImportFolder, &folder, sizeof folder);
    return folder.str();
}

void TakeConvertedFont(TFontEditorState& state, const std::string& target) {
    state.FontFile = GetFileNamePart(target, 'N') + GetFileNamePart(target, 'E');
    state.Loaded = kFontLoaded;
    ReleaseFont();
    NormaliseFontSpacing(1, state);
}

}  // namespace

void ImportType1Font(TFontEditorState& state) {
    const std::string chosen = SelectFile(StoredFolder(), ".PFB", 12, 0);
    if (chosen.empty()) return;
    RememberFolder(chosen);
    const std::string base = BasePart(chosen);
    const std::string mainTarget = base + ".HZE";
    const std::string specialTarget = Type1SpecialName(base) + ".HZE";
    // Passed without an extension, since ConvertType1Font adds ".PFB" and ".afm" itself. The
    // targets carry no folder, so they do not go to the folder of the source.
    const std::string source = FolderPart(chosen) + base;

    TPopupPanel panel;
    OpenInfoPanel(panel);
    const std::string lines[5] = {GetMessageText(402, -39), GetMessageText(403, -39) + " " + ShownFileName(chosen, kShownPathLength),
                                  GetMessageText(404, -39) + " " + ShownFileName(ExpandPath(mainTarget), kShownPathLength),
                                  GetMessageText(405, -39) + " " + ShownFileName(ExpandPath(specialTarget), kShownPathLength),
                                  GetMessageText(406, -39) + " " + ShownFileName(ExpandPath(kMappingFileName), kShownPathLength)};
    for (int i = 0; i < 5; ++i) DrawDosText(panel.TextX, panel.TextY + 16 * i, lines[i]);

    // The start value is the answer for a missing mapping file: the conversion is then not run at
    // all and the message about the mapping appears.
    int16_t error = kType1NoMapping;
    ReleaseFont();
    if (FileExistsPlain(kMappingFileName)) ConvertType1Font(source, mainTarget, specialTarget, error, kMappingFileName);
    if (error == kType1NoMapping) AskYesNoTwoLines(GetMessageText(49, -39), kMappingFileName);
    else if (error != kType1Ok)
        AskYesNoTwoLines(GetMessageText(kMsgType1NotRead, -39) + " " + Type1ErrorText(error),
                         ShownFileName(chosen, kShownBoxPathLength));
    ClosePanel(panel);
    // A font that was not converted leaves the fonts of its name as they were.
    if (error != kType1Ok || !FileExistsPlain(mainTarget)) return;
    TakeConvertedFont(state, mainTarget);
    RunFontListMenu();
    SetCharacterSetFileName("");
    ReleaseFont();
    LoadFont(state.FontFile);
    ShowGlyphEditorView();
}

void ImportType1Font() { ImportType1Font(FontEditorState); }

// The chosen file only selects the folder; every ".PFB" in it is converted, with the special fonts
// left out. A failed font shows its code and the run goes on with the next. Escape is looked at
// between fonts, so a conversion once begun is finished.
void ImportType1FontBatch() {
    WriteTextAt(1, 2, GetMessageText(413, -39), 261, 274, false);
    const std::string chosen = SelectFile(StoredFolder(), ".PFB", 12, 0);
    if (chosen.empty()) return;
    RememberFolder(chosen);
    ClearGraphicArea();
    const std::string folder = FolderPart(chosen);
    int converted = 0;
    auto showCount = [&] {
        std::string n = std::to_string(converted);
        // Right-aligned to three places, so 7 gets two blanks in front.
        n.insert(0, 3 - std::min<size_t>(3, n.size()), ' ');
        WriteTextAt(0, 4, n + " " + GetMessageText(414, -39), 261, 274, false);
    };
    TSearchRec rec;
    int found = FindFirstEntry(folder + "*.PFB", 32, rec);
    while (found == 0 && !EscapePressed()) {
        const std::string base = BasePart(rec.name);
        SetFillStyle(1, 261);
        DrawRectangle(0, 19, 416, 146);
        WriteTextAt(1, 3, GetMessageText(413, -39) + " " + folder, 261, 274, false);
        WriteTextAt(1, 4, GetMessageText(415, -39) + " " + base, 261, 274, false);
        const std::string target = ExpandPath(base + ".HZE");
        int16_t error = kType1Ok;
        ReleaseFont();
        ConvertType1Font(folder + base, target, "", error, kMappingFileName);
        if (error != kType1Ok || !FileExistsPlain(target)) {
            // If no error was reported but the target does not exist, the code for a missing
            // ".PFB" is shown.
            WriteTextAt(1, 2, Type1ErrorText(error != kType1Ok ? error : kType1NoPfb), 261, 274, false);
        } else {
            ++converted;
            showCount();
            SetFillStyle(1, 261);
            DrawRectangle(0, 19, 416, 146);
            // Each success becomes the editor's current font, so the last one converted is still
            // current when the run ends.
            TakeConvertedFont(FontEditorState, target);
            SetCharacterSetFileName("");
            ReleaseFont();
            LoadFont(FontEditorState.FontFile);
            ShowFontOverview();
        }
        // Leaves the overview or the error code on the screen for half a second before the next
        // font clears the area.
        SleepMs(500);
        found = FindNextEntry(rec);
    }
    FindCloseEntry(rec);
    showCount();
    RunFontListMenu();
}

}  // namespace zevo
