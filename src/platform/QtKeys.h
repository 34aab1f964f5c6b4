// Inside the platform layer only: Qt's key numbers as the virtual key codes of the
// window messages.
#pragma once

#include <cstdint>

namespace zevo::platform {

// The virtual key of a Qt key (Qt::Key_...); 0 for a key the messages do not know.
uint32_t VirtualKeyOfQtKey(int key);

}  // namespace zevo::platform
