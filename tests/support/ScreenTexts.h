// The language tests of a folder's screens: each screen of a table is shown with the message
// file of a language in place, and the text it shows in that language must be among what it
// showed (in English, its German text must not be).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>

#include "core/ProgramState.h"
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

}  // namespace zevo::test
