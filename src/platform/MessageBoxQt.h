// Qt side of the boxes of the desktop (message boxes, the display window); never included
// outside src/platform.
#pragma once

class QDialog;
class QWidget;

namespace zevo::platform {

// For a box that is showing (its size settled): moves it centred over the main window,
// wholly inside it as far as its size allows (a larger box starts at the window's top
// left), brings it to the top and gives it the keyboard, so that it takes input even
// where no window manager activates new windows. Without a main window it stays where it is.
void StandOverMainWindow(QWidget& box);
// Before exec: when a watcher is set (SetShownBoxWatcher), it is told the box's place once
// the box is shown, and the box is then closed as Escape closes it.
void WatchBox(QDialog& box);
// After the box closed: the main window shows its picture again where the box stood (from
// its backbuffer; the program draws nothing for it).
void ShowAgainUnder(const QWidget& box);

}  // namespace zevo::platform
