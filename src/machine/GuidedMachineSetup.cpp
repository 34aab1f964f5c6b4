/*
 * Leads the user through numbered pages that fill in a machine record. RunGuidedMachineSetup calls
 * the function of the current page in a loop, and that function sets the next page number itself:
 * one more, one less, or 0 to end. AskPage shows the opening panel of pages 1 to 6 and handles
 * back and cancel for them. The pages write straight into the record, and later ones build on
 * earlier entries: the tool length mode chooses what pages 4 and 5 do, and the reference tool's
 * length goes into the Z values of pages 5 and 6. The record is stored once, after the loop.
 */
#include "machine/GuidedMachineSetup.h"

#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "machine/JogPanel.h"
#include "machine/MachineDispatcher.h"
#include "machine/PathRunContext.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

constexpr int16_t kPages = 7;
constexpr float kShortZTravel = 150.0f;
constexpr float kShortestReferenceLength = 0.001f;
constexpr int16_t kTextLength = 39;
constexpr int16_t kFieldCaptionLength = 29;
constexpr uint8_t kFormCancelled = 3;
constexpr uint8_t kYes = 'J';

// The panel's answers.
constexpr int16_t kNext = 1, kBack = 2;

// The messages joined by CR LF.
std::string Lines(const std::vector<int16_t>& numbers) {
    std::string text;
    for (int16_t n : numbers) {
        // The break is added only once there is text, so the result neither starts nor ends with
        // one.
        if (!text.empty()) text += "\r\n";
        text += GetMessageText(n, -kTextLength);
    }
    return text;
}

// Both ends are included: 1598 to 1600 gives three numbers. A first number above the last gives an
// empty list.
std::vector<int16_t> Range(int16_t first, int16_t last) {
    std::vector<int16_t> numbers;
    for (int16_t n = first; n <= last; ++n) numbers.push_back(n);
    return numbers;
}

// A page panel: next, back and cancel. True for next; back steps one page back, cancel
// or a panel closed otherwise ends the set-up.
bool AskPage(int16_t& page, int16_t title, const std::vector<int16_t>& texts) {
    // Starting from 0 makes a panel that returns no choice count as a cancel.
    int16_t choice = 0;
    AskButtonChoice(GetMessageText(title, -kTextLength), Lines(texts), GetMessageText(kMsgSetupNext, -kTextLength),
                    "OK", GetMessageText(kMsgSetupBack, -kTextLength), "LOESCHEN",
                    GetMessageText(kMsgSetupCancel, -kTextLength), "Abbruch", 0, 0, choice);
    if (choice == kNext) return true;
    // Back on page 1 also gives 0 and so ends the set-up. On false the page number is already set,
    // and the caller must return without changing it.
    page = choice == kBack ? static_cast<int16_t>(page - 1) : int16_t{0};
    return false;
}

// The length of the reference tool's station; 0 for a number outside the stations.
float ReferenceLength(const TMachineRecord& m) {
    const int16_t s = m.ReferenceTool;
    // Stations are numbered from 1 but stored from index 0, so tool 3 is read from index 2.
    return s >= 1 && s <= kToolStationCount ? m.ToolStations[s - 1].Length : 0.0f;
}

// Hand-held teaching in the position entries when the option is on and the driver can.
uint8_t TeachMode(const TMachineRecord& m) {
    return m.TeachInOption == kYes && MachineSupportsFeature(m, kFeatureTeachIn) ? kJogTeachIn : 0;
}

// The flags shared by the position entries; each page adds the axes it wants.
constexpr uint8_t kEntryFlags = kEntryEnabled | kNoEndQuestion | kNeedReferenceTool;

}  // namespace

// After a yes, zTravel is no longer 0 and the question is not repeated. A no leaves it 0, so page
// 5 asks again after page 4 has asked.
void AskShortZTravel(int16_t& page, const TMachineRecord& machine, int16_t& zTravel) {
    if (zTravel != 0 || !(machine.TravelZ < kShortZTravel)) return;
    int16_t choice = 0;
    AskButtonChoice(GetMessageText(kMsgShortZTravelTitle, -kTextLength),
                    Lines({kMsgShortZTravel1, kMsgShortZTravel2}), GetMessageText(100, -kTextLength), "OK",
                    GetMessageText(101, -kTextLength), "Abbruch", GetMessageText(kMsgSetupCancel, -kTextLength),
                    "Abbruch", 0, 0, choice);
    if (choice == 1) zTravel = kEndAroundSuspend;
    else if (choice == 2) zTravel = 0;
    else page = 0;
}

void SetupPageIntro(int16_t& page, TMachineRecord& /*machine*/) {
    if (AskPage(page, kMsgSetupIntroTitle, Range(1560, 1565))) ++page;
}

void SetupPageReferenceTool(int16_t& page, TMachineRecord& machine) {
    if (!AskPage(page, kMsgSetupReferenceToolTitle, Range(1569, 1572))) return;
    const int16_t current = machine.ReferenceTool;
    TParamForm form{};
    // A stored tool number outside the stations is shown as 1, which keeps the starting value
    // within the field's limits.
    form[0] = MakeParamField(GetMessageText(934, -kFieldCaptionLength), 'I', 8,
                             current >= 1 && current <= kToolStationCount ? current : 1, 1, kToolStationCount);
    // The field starts at 0 and not at the stored length, so the length has to be entered on each
    // visit; leaving it at 0 leads to the warning below.
    form[1] = MakeParamField(GetMessageText(943, -25), 'S', 8, 0.0f, 0.0f, 9999.0f, 3);
    RunParameterFormPictured(GetMessageText(kMsgSetupReferenceToolTitle, -kTextLength), form, 2, "WERKZEUGANTAST",
                             79, 208);
    // Cancelling the form steps back one page, unlike cancelling the panel, which ends the set-up.
    // Nothing has been written to the record yet.
    if (ExitCode(form) == kFormCancelled) {
        --page;
        return;
    }
    ++page;
    const auto tool = static_cast<int16_t>(form[0].Value);
    const float length = form[1].Value;
    // Tool and length are stored before the length is checked, so a length that is too short stays
    // in the record while the page is shown again.
    machine.ReferenceTool = machine.SpindleTool = tool;
    if (tool >= 1 && tool <= kToolStationCount) machine.ToolStations[tool - 1].Length = length;
    if (length <= kShortestReferenceLength) {
        ShowWarning(Lines({kMsgSetupReferenceTooShort1, kMsgSetupReferenceTooShort2}));
        // Takes back the step made above: page 2 became 3 and is 2 again, so the loop repeats this
        // page.
        --page;
    }
}

void SetupPageToolLengthMode(int16_t& page, TMachineRecord& machine) {
    if (!AskPage(page, kMsgSetupLengthModeTitle, Range(1575, 1578))) return;
    const uint8_t mode = machine.ToolLengthMode;
    TParamForm form{};
    // A stored mode outside 1 to 3 is shown as choice 1. The choice's number is stored as the
    // mode, so the order of the three texts must match the mode numbers.
    form[0] = MakeChoiceField(GetMessageText(933, -kFieldCaptionLength), mode >= 1 && mode <= 3 ? mode : 1,
                              {GetMessageText(1579, -39), GetMessageText(1580, -39), GetMessageText(1581, -39)});
    RunParameterFormPlain(GetMessageText(kMsgSetupLengthModeTitle, -kTextLength), form, 1);
    if (ExitCode(form) == kFormCancelled) {
        --page;
        return;
    }
    ++page;
    machine.ToolLengthMode = static_cast<uint8_t>(form[0].Value);
}

void SetupPageMeasuringPosition(int16_t& page, TMachineRecord& machine, int16_t& zTravel) {
    // Mode 3 needs no measuring point, because page 5 then has the reference Z typed in.
    if (machine.ToolLengthMode == 3) {
        ++page;
        return;
    }
    if (!AskPage(page, kMsgSetupMeasuringTitle, Range(1583, 1587))) return;
    AskShortZTravel(page, machine, zTravel);
    // Without this return the step at the end would turn the 0 of a cancel into 1 and start the
    // pages again.
    if (page == 0) return;
    machine.MeasureZ = 0.0f;
    // The entry works on local copies. A starts from EndA and is not written back, so the end
    // position in the record stays as it was.
    float x = machine.MeasureX, y = machine.MeasureY, z = 0.0f, a = machine.EndA;
    TPathRunContext context;
    EnterMachinePosition(GetMessageText(942, -kFieldCaptionLength), "",
                         static_cast<uint8_t>(kEnterX | kEnterY | kEnterZ | kEntryFlags | zTravel), TeachMode(machine),
                         x, y, z, a, 0.0f, machine, &context, true);
    machine.MeasureX = x;
    machine.MeasureY = y;
    machine.MeasureZ = z;
    ++page;
}

void SetupPageReferenceZ(int16_t& page, TMachineRecord& machine, int16_t& zTravel) {
    // Mode 3 is finished within this branch: the value is typed, the machine is not driven and no
    // result panel follows.
    if (machine.ToolLengthMode == 3) {
        if (!AskPage(page, kMsgSetupReferenceZTitle, Range(1593, 1596))) return;
        TParamForm form{};
        form[0] = MakeParamField(GetMessageText(941, -kFieldCaptionLength), 'S', 8, machine.MeasureReferenceZ, 0.0f,
                                 999.0f, 3);
        RunParameterFormPlain(GetMessageText(kMsgSetupReferenceZTitle, -kTextLength), form, 1);
        if (ExitCode(form) == kFormCancelled) {
            --page;
            return;
        }
        ++page;
        machine.MeasureReferenceZ = form[0].Value;
        return;
    }

    std::vector<int16_t> texts = Range(1588, 1590);
    if (machine.MachineType == kMachineLangMcg) texts.push_back(1591);
    if (!AskPage(page, kMsgSetupReferenceZTitle, texts)) return;
    AskShortZTravel(page, machine, zTravel);
    if (page == 0) return;
    // Measuring takes both mode 1 and a driver that supports it; otherwise the entry runs with
    // mode 0.
    const uint8_t mode =
        machine.ToolLengthMode == 1 && MachineSupportsFeature(machine, kFeatureToolMeasuring) ? kJogMeasuring : 0;
    // Only Z is entered: the panel drives to the measuring point first.
    float x = machine.MeasureX, y = machine.MeasureY, z = 0.0f, a = machine.EndA;
    TPathRunContext context;
    EnterMachinePosition(GetMessageText(932, -kFieldCaptionLength), "",
                         static_cast<uint8_t>(kEnterZ | kEntryFlags | zTravel), mode, x, y, z, a, 0.0f, machine,
                         &context, true);
    // A Z of 0 or below leaves the stored reference as it was. Otherwise the length entered on
    // page 2 is added: a Z of 40 with a tool of 30.5 gives 70.5.
    if (z > 0.0f) machine.MeasureReferenceZ = z + ReferenceLength(machine);
    // The step is made before the result is shown, so back in the result panel goes from 6 to 5
    // and repeats this page, while next needs no further change.
    ++page;

    const std::string result = GetMessageText(kMsgReferenceZResult1, -kTextLength) + "\r\n" +
                               GetMessageText(kMsgReferenceZResult2, 16) +
                               FixedPointText(machine.MeasureReferenceZ, 0, 3) + "mm " +
                               GetMessageText(kMsgReferenceZResult3, 16);
    int16_t choice = 0;
    AskButtonChoice(GetMessageText(kMsgSetupReferenceZTitle, -kTextLength), result,
                    GetMessageText(kMsgSetupNext, -kTextLength), "OK", GetMessageText(kMsgSetupBack, -kTextLength),
                    "LOESCHEN", GetMessageText(kMsgSetupCancel, -kTextLength), "Abbruch", 0, 0, choice);
    if (choice == kBack) --page;
    else if (choice != kNext) page = 0;
}

void SetupPageZeroPoint(int16_t& page, TMachineRecord& machine) {
    if (!AskPage(page, kMsgSetupZeroPointTitle, Range(1598, 1600))) return;
    // A reference into the record: the assignments below change zero point 1 directly.
    TZeroPoint& zero = machine.ZeroPoints[0];
    float x = zero.X, y = zero.Y, z = 0.0f, a = 0.0f;
    TPathRunContext context;
    EnterMachinePosition(GetMessageText(kMsgSetupZeroPointTitle, -kTextLength), "",
                         kEnterX | kEnterY | kEnterZ | kEntryFlags, TeachMode(machine), x, y, z, a, 0.0f, machine,
                         &context, false);
    zero.X = x;
    zero.Y = y;
    // The same rule as for the reference Z: the tool length is added to a Z above 0, and otherwise
    // the old Z stays, while X and Y are taken over in both cases.
    if (z > 0.0f) zero.Z = z + ReferenceLength(machine);
    ++page;
}

void SetupPageFinish(int16_t& page, TMachineRecord& /*machine*/) {
    ShowWarning(Lines(Range(kMsgSetupFinished1, kMsgSetupFinished1 + 2)));
    // Goes to 8, which the loop turns into the end of the set-up.
    ++page;
}

void RunGuidedMachineSetup(TMachineRecord& machine) {
    // Step 1.
    int16_t page = 1, zTravel = 0;
    // An error left from earlier would keep the loop from starting and would be reported at the
    // end as if it came from the set-up.
    MachineError = 0;
    // Step 2.
    if (machine.MachineType != kMachineMimaki && machine.MachineType != kMachineLangMcg) {
        // Returns before the store, so the parameter section is not written for other machine
        // types.
        ShowWarning(Lines({kMsgSetupWrongType1, kMsgSetupWrongType2}));
        return;
    }
    // Step 3: the pages.
    while (page != 0 && MachineError == 0) {
        switch (page) {
            case 1: SetupPageIntro(page, machine); break;
            case 2: SetupPageReferenceTool(page, machine); break;
            case 3: SetupPageToolLengthMode(page, machine); break;
            case 4: SetupPageMeasuringPosition(page, machine, zTravel); break;
            case 5: SetupPageReferenceZ(page, machine, zTravel); break;
            case 6: SetupPageZeroPoint(page, machine); break;
            case 7: SetupPageFinish(page, machine); break;
            default: page = 0; break;
        }
        // Page 7 leaves 8 behind; this makes it 0, the one value besides a machine error that
        // stops the loop.
        if (page > kPages) page = 0;
    }
    // Step 4: whatever the pages changed is stored, also after a cancel.
    WriteParamSection(kMachineSection, &machine, sizeof machine);
    CloseMachineStatusPanel(machine);
    // Reported after storing, so the values entered before the error are kept.
    if (MachineError != 0) ShowWarning(GetMessageText(kMsgSetupMachineError, -kTextLength));
}

}  // namespace zevo
