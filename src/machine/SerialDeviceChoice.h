// Which device of this machine a COM port stands for, chosen by the user from the serial
// devices that exist; the choice is kept in the user's settings file ("Serial/COM<n>" in
// ZEVO/ZEVO.ini of the configuration folder), the port settings keep COM n.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"

namespace zevo {

// The devices offered (platform::ListSerialDevices; tests put their own list in).
extern TestSeam<std::vector<std::string>()> SerialDeviceListTestSeam;

// Offers the devices for COM<port> in a choice menu, the one the port stands for now
// marked with "*"; the device picked is stored for the port. Nothing for port 0, when the
// machine has no device or when the menu is left without a pick.
void ChooseSerialDevice(uint8_t port);

}  // namespace zevo
