#include "formats/ImportLimits.h"

#include <cmath>

#include "core/Messages.h"

namespace zevo {

namespace {

constexpr size_t kExcerptLength = 40;

// "2 Kreise": the count and the singular or plural of a message "singular|plural".
std::string Counted(int64_t count, int16_t message) {
    const std::string forms = GetMessageText(message, -39);
    const size_t bar = forms.find('|');
    const std::string word = bar == std::string::npos ? forms : count == 1 ? forms.substr(0, bar) : forms.substr(bar + 1);
    return std::to_string(count) + " " + word;
}

}  // namespace

bool WithinImportLimit(double value) { return std::isfinite(value) && std::fabs(value) <= kImportCoordinateLimit; }

std::string ShownExcerpt(std::string_view text) {
    std::string shown;
    for (const char c : text.substr(0, kExcerptLength)) shown.push_back(c >= 32 && c < 127 ? c : '?');
    return shown;
}

void ImportReport::NoteUnreadable(int64_t line, std::string_view text) {
    if (Unreadable++ > 0) return;
    FirstLine = line;
    FirstText = ShownExcerpt(text);
}

int64_t ImportReport::SkippedTotal() const {
    int64_t total = 0;
    for (const int64_t n : Skipped) total += n;
    return total;
}

std::string ImportReport::Text() const {
    std::string text;
    auto line = [&text](const std::string& s) {
        if (!text.empty()) text += "\r\n";
        text += s;
    };
    if (MostlyJunk()) {
        line(GetMessageText(kMsgImportMostlyJunk, -39));
        line(GetMessageText(kMsgImportNothingTaken, -39));
    } else if (SkippedTotal() > 0) {
        std::string kinds;
        for (size_t k = 0; k < Skipped.size(); ++k) {
            if (Skipped[k] == 0) continue;
            if (!kinds.empty()) kinds += ", ";
            kinds += Counted(Skipped[k], static_cast<int16_t>(kMsgImportFirstKind + k));
        }
        line(kinds + " " + GetMessageText(kMsgImportSkippedBeyond, -39) +
             std::to_string(static_cast<int64_t>(kImportCoordinateLimit)) + " mm");
    }
    if (Unreadable > 0) {
        line(Counted(Unreadable, Commands ? kMsgImportCommandWord : kMsgImportValueWord) + " " +
             GetMessageText(kMsgImportUnreadable, -39) + " " + std::to_string(FirstLine) + ":");
        line("\"" + FirstText + "\"");
        if (Stopped && !MostlyJunk()) line(GetMessageText(kMsgImportStoppedThere, -39));
    }
    if (EndedEarly && !MostlyJunk()) line(GetMessageText(kMsgImportEndsEarly, -39));
    return text;
}

bool ShowImportReport(const ImportReport& report, const std::string& file) {
    const std::string text = report.Text();
    if (text.empty()) return false;
    ShowWarning(file.empty() ? text : text + "\r\n" + file);
    return true;
}

}  // namespace zevo
