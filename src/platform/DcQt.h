// Inside the platform layer only: device contexts over Qt images.
#pragma once

#include <QImage>

#include "platform/Window.h"

namespace zevo::platform {

// A context drawing into the image (the window backbuffer, an off-screen bitmap,
// a printer page). The image must outlive the context.
Dc* CreateDcForImage(QImage* image);
void DestroyDc(Dc* dc);
// Points the context at another image (the backbuffer after a resize); keeps pen,
// brush, font and modes.
void RetargetDc(Dc* dc, QImage* image);
// The device-pixel area drawn since the last call; false when nothing was drawn.
bool TakeDirtyRect(Dc* dc, PixelRect& rect);
QImage* DcImage(Dc* dc);

}  // namespace zevo::platform
