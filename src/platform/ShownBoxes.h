// A look from outside (tests) at the boxes of the desktop: message boxes and the display
// window, shown for real (scripted boxes are never shown and never looked at), and the
// button captions the message boxes take.
#pragma once

#include <functional>

#include "platform/MessageBox.h"
#include "platform/Window.h"

namespace zevo::platform {

// Where a box stands once it is shown: its frame and the main window's, in screen pixels;
// mainWindow is empty when there is no main window.
struct ShownBoxPlace {
    PixelRect box;
    PixelRect mainWindow;
};

// The watcher is called with the place of each box once it is shown, and the box is then
// closed as its Escape key closes it. An empty watcher ends the look.
void SetShownBoxWatcher(std::function<void(const ShownBoxPlace&)> watcher);

// The button captions the next message box shows, as SetBoxButtonTexts last gave them (an
// empty caption is the platform's own).
const BoxButtonTexts& BoxButtonTextsInForce();

}  // namespace zevo::platform
