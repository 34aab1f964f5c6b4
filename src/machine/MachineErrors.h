// The one reporting point of direct machine control: MachineError becomes its message
// and is cleared. Callers close the driver first and report once.
//
//   kind  1  error box, message 28          kind  8  error box, message 839
//   kind  2  error box, message 42          kind 10  error box, message 1102
//   kind  3  error box, message 835 followed by the detail (details 0..8 only; larger
//            details, as Escape's 104, show nothing); detail 7 with the reason the serial
//            link noted (SerialSetupFailure: device, settings, parity) on further lines
//   kind  4  warning, message 836, CR LF and the travel text of the detail (1..6);
//            another detail gives message 836 alone
//   kinds 5 and 11  nothing;   any other kind  error box, message 58
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Message numbers.
inline constexpr int16_t kMsgPathRecordUnreadable = 28;
inline constexpr int16_t kMsgNoUsableData = 42;
inline constexpr int16_t kMsgMachineErrorOther = 58;
inline constexpr int16_t kMsgInterfaceError = 835;
inline constexpr int16_t kMsgTravelExceeded = 836;
inline constexpr int16_t kMsgToolLengthImpossible = 839;
inline constexpr int16_t kMsgTravelWord = 877;
inline constexpr int16_t kMsgMachineZBelowZero = 1102;

// The text of a travel-limit detail: 1 "XMin < 0!", 2 "YMin < 0!", 3 "ZMin < 0!", 4 to 6
// "XMax > " (Y, Z) with message 877 and "!", each cut to 20 characters; "" otherwise.
std::string TravelLimitText(uint8_t detail);

// Shows the message of MachineError (above) and sets it to 0; nothing when it is 0.
void ShowMachineError();

}  // namespace zevo
