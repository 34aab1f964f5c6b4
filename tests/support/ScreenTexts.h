// The language tests of a folder's screens: each screen of a table is shown with the message
// file of a language in place, and the text it shows in that language must be among what it
// showed (in English, its German text must not be). And the look at the texts a screen shows
// for a message or a menu caption cut short (CutTexts).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ProgramState.h"
#include "platform/Encoding.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "support/DialogTestScript.h"

namespace zevo::test {

// What a screen shows: the texts drawn, the texts `show` gives back, and the captions and
// texts of its message boxes, one run of texts.
inline std::string TextsShownBy(const std::function<std::string()>& show) {
    std::string seen;
    platform::script::SetTextDrawnWatcher([&](int, int, const std::string& text) { seen += text; });
    seen += show();
    FinishStages();
    platform::script::SetTextDrawnWatcher({});
    for (const platform::script::ShownBox& box : platform::script::BoxesShown())
        seen += "|" + box.caption + "|" + box.text;
    return seen;
}

// Each screen (a record with `name` and its `german` and `english` text, Windows code page)
// shown afresh by `show` (the script reset, CalcErrorCode 0) shows its text in the language.
template <typename Screen>
void ExpectEachScreenInTheLanguage(std::span<const Screen> screens, bool english,
                                   const std::function<std::string(const Screen&)>& show) {
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        platform::script::Reset();
        platform::script::SetScripted(true);
        CalcErrorCode = 0;
        const std::string seen = TextsShownBy([&] { return show(s); });
        EXPECT_NE(seen.find(english ? s.english : s.german), std::string::npos) << seen;
        if (english) {
            EXPECT_EQ(seen.find(s.german), std::string::npos) << seen;
        }
    }
}

// ---- Texts shown cut short -------------------------------------------------------------------

// The whole texts of a language, its messages (data/messages) and its menu line captions
// (data/menus), in the Windows code page: tells a shown text that is one of them cut short
// (of those it may cut, the one it holds most of, the shortest among them). The lines of the
// help topics, the texts of the other language and the program's own labels (kOwnLabels)
// count as whole texts too, but are not looked for.
//
// A shown text (blanks trimmed) is a message or caption W cut short when it is not itself a
// whole text (nor one without its closing ":", "?", "!" or "...") and
//   - it is a proper prefix of W of at least 4 characters after which W goes on with a letter
//     or digit: inside a word of W ("Directio"), unless the text is one word that is a word of
//     the texts on its own ("Layout" of "Layoutgrenzen"); at the end of a word of W ("Distance
//     to the"), when the text has more than one word and the rest of W is not shown on the
//     same screen (a message wrapped on two lines); or
//   - a piece of it is, in a composed text (a caption and a value, a number and a unit): a
//     piece of at least 4 characters that is a field of it (begins the text or follows a
//     number, a mark or two blanks, and ends the text or comes before a number, a mark or two
//     blanks: not a word of a sentence or of a name), stops inside a word of W, and whose last
//     word is no word of the texts ("Höhenfakt" of "Höhenfaktor:" in "Höhenfakt 1.000").
class CutTexts {
public:
    explicit CutTexts(bool english) {
        for (const bool inEnglish : {false, true}) Read(inEnglish, inEnglish == english);
        for (const char* label : kOwnLabels) AddWhole(label);
    }

    bool Empty() const { return whole_.empty(); }

    // The whole text that `shown` holds cut short, or "" when it holds none; `screen` holds
    // the texts shown on the same screen (Windows code page, all of them).
    std::string CutIn(const std::string& shown, const std::set<std::string>& screen) const {
        const std::string s = Trim(shown);
        if (s.size() < kShortest || IsWhole(s)) return "";
        std::string cut;
        size_t cutLength = 0;  // of the piece that cut holds
        const auto note = [&](const std::string& w, size_t length) {
            if (length > cutLength || (length == cutLength && w.size() < cut.size())) {
                cut = w;
                cutLength = length;
            }
        };
        bool wrapped = false;  // s is the first line of a text whose rest is shown
        const bool oneWord = s.find(' ') == std::string::npos;
        for (size_t i = 0; i + kShortest <= s.size(); ++i) {
            if (!IsWordChar(s[i]) || (i > 0 && std::string_view(kWordStarts).find(s[i - 1]) == std::string_view::npos))
                continue;
            const auto texts = byStart_.find(s.substr(i, kShortest));
            if (texts == byStart_.end()) continue;
            for (const std::string& w : texts->second) {
                size_t n = 0;
                while (i + n < s.size() && n < w.size() && s[i + n] == w[n]) ++n;
                const std::string piece = TrimRight(s.substr(i, n));
                const size_t end = i + piece.size();
                if (piece.size() < kShortest || (end < s.size() && IsWordChar(s[end])) || IsWhole(piece)) continue;
                const std::string rest = w.substr(piece.size());
                if (!HasWordChar(rest)) continue;
                const bool inWord = IsLetter(piece.back()) && IsLetter(w[piece.size()]);
                if (i == 0 && end == s.size()) {
                    // A text of one word may be a word or a name on its own ("ZEVO", "HP-GL",
                    // "Layout" of "Layoutgrenzen"); a message wrapped on lines shows its rest below.
                    if (!inWord && Begins(screen, Trim(rest)))
                        wrapped = true;
                    else if (inWord ? !(oneWord && words_.count(s)) : !oneWord)
                        note(w, piece.size());
                } else if (inWord && StartsAField(s, i) && EndsAField(s, end) && !words_.count(LastWord(piece))) {
                    note(w, piece.size());
                }
            }
        }
        return wrapped ? "" : cut;
    }

private:
    static constexpr size_t kShortest = 4;
    // Labels the program shows as they are in every language, not read from the message file,
    // that begin a message: the combine mode "Activ" of the relief tools' mode menus, beside
    // "ADD (+)", "COPY" and "InActiv" (src/relief/ReliefWork.cpp).
    static constexpr const char* kOwnLabels[] = {"Activ"};
    // The characters a word of a composed text begins after (a word inside a name such as
    // "M-Line" does not begin a piece).
    static constexpr const char* kWordStarts = " \t\r\n(:[=\"";

    static bool IsLetter(char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0xC0 && u != 0xD7 && u != 0xF7);
    }
    static bool IsWordChar(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }
    static bool HasWordChar(const std::string& text) { return std::any_of(text.begin(), text.end(), IsWordChar); }
    static std::string TrimRight(std::string text) {
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    static std::string Trim(const std::string& text) {
        const size_t first = text.find_first_not_of(' ');
        return first == std::string::npos ? "" : TrimRight(text.substr(first));
    }
    // The text without the closing marks that the program adds or leaves out as it shows it.
    static std::string WithoutClosingMarks(std::string text) {
        text.erase(text.find_last_not_of(" :?!.") + 1);
        return text;
    }
    // True when the piece from i begins the text or a field of it: after a number, a mark,
    // a line break or two blanks (columns), not after a word of a sentence ("... or skip").
    static bool StartsAField(const std::string& text, size_t i) {
        if (i == 0) return true;
        const size_t before = text.find_last_not_of(' ', i - 1);
        return before == std::string::npos || !IsLetter(text[before]) || i - before > 2;
    }
    // True when the piece that ends before `end` ends the text or a field of it: before a
    // number, a mark or two blanks, not before a word of a sentence or name ("direct mill").
    static bool EndsAField(const std::string& text, size_t end) {
        const size_t after = text.find_first_not_of(' ', end);
        return after == std::string::npos || !IsLetter(text[after]) || after - end > 1;
    }
    static std::string LastWord(const std::string& text) {
        size_t start = text.size();
        while (start > 0 && IsLetter(text[start - 1])) --start;
        return text.substr(start);
    }
    // True when one of the texts begins with `start` (blanks before it aside).
    static bool Begins(const std::set<std::string>& texts, const std::string& start) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return Trim(text).rfind(start, 0) == 0; });
    }
    bool IsWhole(const std::string& text) const { return whole_.count(WithoutClosingMarks(text)) > 0; }

    // The texts of a language: with `lookedFor`, its messages and captions are looked for in
    // the shown texts; the other language's texts, and the lines of the help topics (a heading
    // after "!", a remark after "|", wrapped by hand), only count as whole texts (a text shown
    // in the other language on purpose, such as "Program" before a path, is no cut).
    void Read(bool english, bool lookedFor) {
        const std::string data = std::string(ZEVO_FIXTURE_DIR) + "/../../data/";
        const std::string language = english ? "en" : "de";
        const auto take = [&](const std::string& text) { lookedFor ? Add(text) : static_cast<void>(AddWhole(text)); };
        std::ifstream messages(data + "messages/" + language + ".txt");
        for (std::string line; std::getline(messages, line);) {
            const size_t tab = line.find('\t');
            if (!line.empty() && line[0] != '#' && tab != std::string::npos) take(line.substr(tab + 1));
        }
        std::ifstream menus(data + "menus/" + language + ".txt");
        for (std::string line; std::getline(menus, line);) {
            if (line.empty() || line[0] == '#' || line[0] == '[') continue;
            const std::string caption = Trim(line.substr(0, line.find('|')));
            if (caption != "-") take(caption);
        }
        std::ifstream help(data + "help/" + language + ".txt");
        for (std::string line; std::getline(help, line);) {
            if (line.empty() || line[0] == '#' || line.rfind("//", 0) == 0) continue;
            AddWhole(line[0] == '!' || line[0] == '|' ? line.substr(1) : line);
        }
    }
    // A message or caption: a whole text that a shown text may cut.
    void Add(const std::string& utf8) {
        const std::string text = AddWhole(utf8);
        if (text.size() > kShortest) byStart_[text.substr(0, kShortest)].push_back(text);
    }
    // A whole text and its words (Windows code page, blanks trimmed).
    std::string AddWhole(const std::string& utf8) {
        const std::string text = Trim(platform::Utf8ToWindows(utf8));
        if (text.empty()) return text;
        whole_.insert(WithoutClosingMarks(text));
        for (size_t i = 0; i < text.size();) {
            size_t end = i;
            while (end < text.size() && IsLetter(text[end])) ++end;
            if (end > i) words_.insert(text.substr(i, end - i));
            i = end + 1;
        }
        return text;
    }

    std::set<std::string> whole_;  // without their closing marks
    std::map<std::string, std::vector<std::string>> byStart_;  // by their first characters
    std::set<std::string> words_;
};

// The whole texts of the language, read once.
inline const CutTexts& CutTextsOf(bool english) {
    static const CutTexts german(false), inEnglish(true);
    return english ? inEnglish : german;
}

}  // namespace zevo::test
