/*
 * Edits the automatic-correction values of section 7 in a parameter form and writes them to the
 * event log. The section is read into a local record, and a view returning references into that
 * record serves both the filling and the reading back of the form, so accepted entries land
 * directly in the bytes that are stored. Two combinations of switches are resolved before the
 * section is written. The logging reads the section back from the store, so it has to come after
 * the write.
 */
#include "tooltable/AutoCorrectionForm.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/EventLog.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

constexpr int16_t kMsgAutoCorrectionCaption = 514;
constexpr int16_t kMsgNotForOutsideCorrection[5] = {1505, 2450, 2451, 2452, 2453};
constexpr int16_t kMsgByte29Warning[3] = {3877, 3878, 2452};

constexpr uint16_t kLogAutoCorrection1 = 9803;
constexpr uint16_t kLogAutoCorrection2 = 9804;
constexpr size_t kLogLineLength = 80;
constexpr uint8_t kFormCancelled = 3;
// Filling and reading back both use the fixed indices 0 to 13, so a new field needs this count and
// both functions changed together.
constexpr int kAutoCorrectionFields = 14;
constexpr const char* kCrLf = "\r\n";

// The break goes in only once there is text, so empty leading messages leave no blank line, while
// an empty one in the middle does.
std::string Joined(std::initializer_list<int16_t> numbers) {
    std::string text;
    for (int16_t n : numbers) {
        if (!text.empty()) text += kCrLf;
        text += GetMessageText(n, -39);
    }
    return text;
}

void FillAutoCorrectionForm(TParamForm& form, TAutoCorrectionView& v) {
    const std::vector<std::string> pn = {PadLeft("50", 8), PadLeft("100", 8), PadLeft("200", 8), PadLeft("500", 8),
                                         PadLeft(GetMessageText(269, -8), 8), PadLeft("999999", 8)};
    const std::vector<std::string> bl = {"   " + GetMessageText(kMsgNo, -39), GetMessageText(2482, -39),
                                         GetMessageText(2483, -39)};
    const std::vector<std::string> si = {GetMessageText(2783, -39), GetMessageText(2784, -39),
                                         GetMessageText(2785, -39)};
    form = TParamForm{};
    form[0] = MakeParamField(GetMessageText(515, -39), 'S', 8, v.A2(), 5.0f, 180.0f, 3);
    form[1] = MakeParamField(GetMessageText(516, -39), 'S', 8, v.A3(), 5.0f, 180.0f, 3);
    form[2] = MakeYesNoField(GetMessageText(517, -39), v.GL() != 0, 8);
    form[3] = MakeParamField(GetMessageText(518, -39), 'S', 8, v.OverlapZ(), 0.0f, 90.0f, 2);
    form[4] = MakeParamField(GetMessageText(519, -39), 'S', 8, v.OverlapO(), 0.0f, 90.0f, 2);
    form[5] = MakeChoiceField(GetMessageText(2839, -39), v.PN(), pn);
    form[6] = MakeYesNoField(GetMessageText(1521, -39), v.DC() != 0, 8);
    form[7] = MakeChoiceField(GetMessageText(2225, -39), v.BL(), bl);
    form[8] = MakeChoiceField(GetMessageText(2484, -39), v.SI(), si);
    form[9] = MakeYesNoField(GetMessageText(1522, -39), v.AZ() != 0, 8);
    form[10] = MakeYesNoField(GetMessageText(1929, -39), v.AV() != 0, 8);
    form[11] = MakeYesNoField(GetMessageText(1866, -39), v.AN() != 0, 8);
    form[12] = MakeYesNoField(GetMessageText(2449, -39), v.Byte28() != 0, 8);
    form[13] = MakeYesNoField(GetMessageText(2618, -39), v.Byte29() != 0, 8);
}

// The comparison is exact: anything other than 1, NaN included, counts as no.
uint8_t YesNoOf(const TParamField& f) { return f.Value == 1.0f ? 1 : 0; }
uint8_t ChoiceOf(const TParamField& f) {
    const double v = std::nearbyint(static_cast<double>(f.Value));
    // Clamping comes before the cast because converting an out-of-range floating value to an
    // integer type is undefined: 300 gives 255, -2 gives 0, and NaN becomes 1.
    return static_cast<uint8_t>(std::clamp(std::isnan(v) ? 1.0 : v, 0.0, 255.0));
}

void TakeAutoCorrectionForm(const TParamForm& form, TAutoCorrectionView& v) {
    v.A2() = form[0].Value;
    v.A3() = form[1].Value;
    v.GL() = YesNoOf(form[2]);
    v.OverlapZ() = form[3].Value;
    v.OverlapO() = form[4].Value;
    v.PN() = ChoiceOf(form[5]);
    v.DC() = YesNoOf(form[6]);
    v.BL() = ChoiceOf(form[7]);
    v.SI() = ChoiceOf(form[8]);
    v.AZ() = YesNoOf(form[9]);
    v.AV() = YesNoOf(form[10]);
    v.AN() = YesNoOf(form[11]);
    v.Byte28() = YesNoOf(form[12]);
    v.Byte29() = YesNoOf(form[13]);
}

std::string Flag(uint8_t value) { return value != 0 ? "1" : "0"; }
std::string Number3(float value) { return FormatNumber(0, 3, value); }

}  // namespace

void EditAutoCorrectionParams(uint8_t mode, int16_t formMode) {
    TSpecialCuttingParams s{};
    // The whole section is loaded because the whole section is written back; bytes the form does
    // not edit keep their stored values.
    ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
    TAutoCorrectionView v(s);
    const std::string caption = GetMessageText(kMsgAutoCorrectionCaption, -39);
    for (;;) {
        TParamForm form;
        // Refilled from the record on each pass, so after a "no" below the user finds the entries
        // just made, not the stored ones.
        FillAutoCorrectionForm(form, v);
        uint8_t exitCode = 0;
        RunParameterForm(caption, form, static_cast<int16_t>(kAutoCorrectionFields + mode), formMode, 0, exitCode);
        // Leaving here also drops entries taken in an earlier pass, since they exist only in the
        // local record.
        if (ExitCode(form) == kFormCancelled) return;
        TakeAutoCorrectionForm(form, v);
        // With AN and Byte28 both set, "yes" clears AN and keeps Byte28, while "no" opens the form
        // again.
        if (v.AN() == 0 || v.Byte28() == 0) break;
        const auto& m = kMsgNotForOutsideCorrection;
        if (AskYesNo(Joined({m[0], m[1], m[2], m[3], m[4]}))) {
            v.AN() = 0;
            break;
        }
    }
    // Tested after the loop, on the final switches: Byte28 wins, so 1 and 1 are stored as 1 and 0,
    // with a warning instead of a question.
    if (v.Byte28() != 0 && v.Byte29() != 0) {
        ShowWarning(Joined({kMsgByte29Warning[0], kMsgByte29Warning[1], kMsgByte29Warning[2]}));
        v.Byte29() = 0;
    }
    WriteParamSection(kSpecialCuttingSection, &s, sizeof s);
    LogAutoCorrectionParams();
}

void LogAutoCorrectionParams() {
    TSpecialCuttingParams s{};
    ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
    TAutoCorrectionView v(s);
    std::string line1 = "AKor A2=" + Number3(v.A2()) + " A3=" + Number3(v.A3()) + " GL=" + Flag(v.GL()) +
                        " \x9A" "Z=" + Number3(v.OverlapZ()) + " \x9A" "O=" + Number3(v.OverlapO());
    std::string line2 = "AKor DC=" + Flag(v.DC()) + " AZ=" + Flag(v.AZ()) + " AV=" + Flag(v.AV()) +
                        " AN=" + Flag(v.AN()) + " PN=" + FormatSmallInt(v.PN(), 0) +
                        " BL=" + FormatSmallInt(v.BL(), 0) + " SI=" + FormatSmallInt(v.SI(), 0);
    // The size test matters because resize would pad a shorter line with null characters; a longer
    // one loses its last values.
    if (line1.size() > kLogLineLength) line1.resize(kLogLineLength);
    if (line2.size() > kLogLineLength) line2.resize(kLogLineLength);
    WriteEventLog(kLogAutoCorrection1, line1);
    WriteEventLog(kLogAutoCorrection2, line2);
}

}  // namespace zevo
