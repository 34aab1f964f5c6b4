// The language tests of a folder's screens: each screen of a table is shown with the message
// file of a language in place, and the text it shows in that language must be among what it
// showed (in English, its German text must not be).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string_view>
#include <string>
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
// (of those it may cut, the one it holds most of, the shortest among them).
//
// A shown text (blanks trimmed) is a message or caption W cut short when
//   - it is a proper prefix of W of at least 4 characters, is not itself the whole text of a
//     message or caption (nor one without its closing ":", "?", "!" or "..."), and W goes on
//     with a letter or digit after it; where W goes on at a word's end, only for a text of
//     more than one word, and only while the rest of W is not shown on the same screen (a
//     message wrapped on two lines); or
//   - a piece of it is: from the start of the text or of one of its words (after a blank, a
//     line break, "(", ":", "[", "=" or a quote), ending where a word of the text ends, it
//     stops inside a word of W (Höhenfakt of Höhenfaktor: in
//     "Höhenfakt 1.000"), its last word being no word of any message or caption. A composed
//     text (a caption and a value, a number and a unit) is so looked at without counting its
//     whole words.
class CutTexts {
public:
    explicit CutTexts(bool english) {
        const std::string data = std::string(ZEVO_FIXTURE_DIR) + "/../../data/";
        const std::string language = english ? "en" : "de";
        std::ifstream messages(data + "messages/" + language + ".txt");
        for (std::string line; std::getline(messages, line);) {
            const size_t tab = line.find('\t');
            if (!line.empty() && line[0] != '#' && tab != std::string::npos) Add(line.substr(tab + 1));
        }
        std::ifstream menus(data + "menus/" + language + ".txt");
        for (std::string line; std::getline(menus, line);) {
            if (line.empty() || line[0] == '#' || line[0] == '[') continue;
            const std::string caption = Trim(line.substr(0, line.find('|')));
            if (caption != "-") Add(caption);
        }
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
                    // Cut at a word's end: a text of one word may be a word or a name on its own
                    // ("ZEVO", "HP-GL"), and a message wrapped on lines shows its rest below.
                    if (!inWord && Begins(screen, Trim(rest)))
                        wrapped = true;
                    else if (inWord || s.find(' ') != std::string::npos)
                        note(w, piece.size());
                } else if (inWord && !words_.count(LastWord(piece))) {
                    note(w, piece.size());
                }
            }
        }
        return wrapped ? "" : cut;
    }

private:
    static constexpr size_t kShortest = 4;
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

    void Add(const std::string& utf8) {
        const std::string text = Trim(platform::Utf8ToWindows(utf8));
        if (text.empty()) return;
        whole_.insert(WithoutClosingMarks(text));
        if (text.size() > kShortest) byStart_[text.substr(0, kShortest)].push_back(text);
        for (size_t i = 0; i < text.size();) {
            size_t end = i;
            while (end < text.size() && IsLetter(text[end])) ++end;
            if (end > i) words_.insert(text.substr(i, end - i));
            i = end + 1;
        }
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
