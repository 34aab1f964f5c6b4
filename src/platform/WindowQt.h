// Qt side of the main window for the platform's own dialogs (never included outside
// src/platform).
#pragma once

class QWidget;

namespace zevo::platform {

// The main window's widget; nullptr before it is created.
QWidget* MainWindowWidget();

// Moves the dialog so that it lies centred over the owner and wholly inside it (as far
// as its size allows: a dialog larger than the owner starts at the owner's top left).
void PlaceInside(QWidget& dialog, const QWidget& owner);

}  // namespace zevo::platform
