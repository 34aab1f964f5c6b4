// The texts the dialogs tell the layout check (DialogLaidOutTestSeam) while one of these
// lives, in the order they were told; at its end the seam is emptied again.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ui/DialogLayout.h"

namespace zevo::test {

class LaidOutTexts {
public:
    LaidOutTexts() {
        Told().clear();
        DialogLaidOutTestSeam = [](const TDialogLayout& layout) {
            Told().insert(Told().end(), layout.Texts.begin(), layout.Texts.end());
        };
    }
    ~LaidOutTexts() { DialogLaidOutTestSeam = nullptr; }
    LaidOutTexts(const LaidOutTexts&) = delete;
    LaidOutTexts& operator=(const LaidOutTexts&) = delete;

    const std::vector<TDialogText>& Texts() const { return Told(); }
    void Clear() { Told().clear(); }
    // The first text told that is `text` whole; nullptr when none is.
    const TDialogText* Find(const std::string& text) const {
        const std::vector<TDialogText>& told = Told();
        const auto found = std::find_if(told.begin(), told.end(), [&](const TDialogText& t) { return t.Text == text; });
        return found == told.end() ? nullptr : &*found;
    }

private:
    static std::vector<TDialogText>& Told() {
        static std::vector<TDialogText> told;
        return told;
    }
};

}  // namespace zevo::test
