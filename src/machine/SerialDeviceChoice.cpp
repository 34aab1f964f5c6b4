/*
 * Lets the user pick the serial device behind a COM port: it lists the devices, shows them in a
 * menu and stores the pick. The list is read once per call, so a menu position still refers to the
 * same device after the menu closes.
 */
#include "machine/SerialDeviceChoice.h"

#include <algorithm>

#include "core/Messages.h"
#include "machine/SerialLink.h"
#include "platform/SerialPort.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

TestSeam<std::vector<std::string>()> SerialDeviceListTestSeam{platform::ListSerialDevices};

namespace {

// A menu row holds 48 characters: a longer name is shown by its end, which tells the
// adapters under /dev/serial/by-id apart.
std::string MenuRow(const std::string& device, bool current) {
    // The two-character marker and 46 characters of name fill the row of 48. A 60-character name
    // becomes ".." and its last 44 characters.
    constexpr size_t kRoom = 46;
    const std::string shown = device.size() > kRoom ? ".." + device.substr(device.size() - kRoom + 2) : device;
    return (current ? "* " : "  ") + shown;
}

}  // namespace

void ChooseSerialDevice(uint8_t port) {
    if (port == 0) return;
    const std::vector<std::string> devices = SerialDeviceListTestSeam();
    if (devices.empty()) return;
    const std::string current = platform::SerialDeviceOfPort(port);
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.Title = GetMessageText(kMsgSerialDeviceChoice, -39) + " COM" + std::to_string(port);
    // Devices beyond the menu's capacity are not offered.
    const int count = std::min<int>(static_cast<int>(devices.size()), kChoiceMenuItems);
    for (int i = 0; i < count; ++i)
        menu.Items[i] = MenuRow(devices[static_cast<size_t>(i)], devices[static_cast<size_t>(i)] == current);
    RunChoiceMenu(menu);
    // Choice counts from 1, hence the minus 1; a value outside 1 to count stores nothing.
    if (menu.Choice >= 1 && menu.Choice <= count)
        platform::StoreSerialDevice(port, devices[static_cast<size_t>(menu.Choice - 1)]);
}

}  // namespace zevo
