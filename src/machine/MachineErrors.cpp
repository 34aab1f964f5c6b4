/*
 * Turns the pending MachineError word into one message box and leaves the word at 0.
 * ShowMachineError splits the word into a kind in the low byte and a detail in the high byte. The
 * kind picks the message; for interface and travel errors the detail refines it, with the travel
 * texts coming from TravelLimitText.
 */
#include "machine/MachineErrors.h"

#include "core/Messages.h"
#include "machine/MachineDispatcher.h"
#include "machine/SerialLink.h"

namespace zevo {

namespace {

constexpr uint8_t kLastShownInterfaceDetail = 8;
constexpr size_t kTravelTextLength = 20;

std::string Message(int16_t number) { return GetMessageText(number, -40); }

}  // namespace

std::string TravelLimitText(uint8_t detail) {
    std::string text;
    switch (detail) {
        case 1: text = "XMin < 0!"; break;
        case 2: text = "YMin < 0!"; break;
        case 3: text = "ZMin < 0!"; break;
        case 4: text = "XMax > " + Message(kMsgTravelWord) + "!"; break;
        case 5: text = "YMax > " + Message(kMsgTravelWord) + "!"; break;
        case 6: text = "ZMax > " + Message(kMsgTravelWord) + "!"; break;
        default: return "";
    }
    // The cut falls on the finished text, so a long word loses the closing mark first: "XMax > "
    // takes 7 characters, a word of 12 still fits with its "!", one of 13 does not.
    if (text.size() > kTravelTextLength) text.resize(kTravelTextLength);
    return text;
}

void ShowMachineError() {
    if (MachineError == 0) return;
    // Unsigned, so that the shift brings in zeros: 0x0304 gives kind 4 and detail 3.
    const auto word = static_cast<uint16_t>(MachineError);
    const uint8_t kind = word & 0xFF;
    const uint8_t detail = word >> 8;
    // Kind and detail are already taken out, so clearing here also covers the branches that show
    // nothing.
    MachineError = 0;
    switch (kind) {
        case kMachineErrorRecord: ShowError(Message(kMsgPathRecordUnreadable)); break;
        case kMachineErrorNoData: ShowError(Message(kMsgNoUsableData)); break;
        case kMachineErrorInterface:
            if (detail > kLastShownInterfaceDetail) break;
            // A refused set-up names the device, the settings and, where known, the parity.
            if (detail == kSerialSettingsRefused && !SerialSetupFailure.empty())
                ShowError(Message(kMsgInterfaceError) + std::to_string(detail) + "\r\n" + SerialSetupFailure);
            else
                ShowError(Message(kMsgInterfaceError) + std::to_string(detail));
            break;
        case kMachineErrorTravel: {
            const std::string text = TravelLimitText(detail);
            ShowWarning(text.empty() ? Message(kMsgTravelExceeded) : Message(kMsgTravelExceeded) + "\r\n" + text);
            break;
        }
        case kMachineErrorCancel:
        case kMachineErrorSilent: break;
        case kMachineErrorToolLength: ShowError(Message(kMsgToolLengthImpossible)); break;
        case kMachineErrorBelowZero: ShowError(Message(kMsgMachineZBelowZero)); break;
        default: ShowError(Message(kMsgMachineErrorOther)); break;
    }
}

}  // namespace zevo
