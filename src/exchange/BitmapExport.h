// Export of anything drawn into a picture file: the drawing context of every primitive
// is pointed at an off-screen 24-bit bitmap for the time of the drawing, and the bitmap
// is then saved as BMP, JPEG or GIF by the extension of the file name.
//
//   platform::Dc* bitmap = nullptr;
//   platform::Dc* saved = nullptr;
//   BeginOffscreenBitmap(bitmap, width, height, saved);
//   ... draw with the primitives (DrawDC is the bitmap's context) ...
//   EndOffscreenBitmap("VIEW.JPG", 85, bitmap, saved);
#pragma once

#include <cstdint>
#include <string>

#include "platform/Dc.h"

namespace zevo {


// savedContext := DrawDC; makes a white 24-bit bitmap of width x height pixels (1 ...
// 32767 each) whose context becomes DrawDC, with the program's palette, pen, brush and
// font selected, so that everything drawn afterwards goes into it. When the bitmap
// cannot be made, bitmap and DrawDC are null (nothing is drawn) and the end call
// reports the failure.
void BeginOffscreenBitmap(platform::Dc*& bitmap, int32_t width, int32_t height, platform::Dc*& savedContext);

// DrawDC := savedContext first, so that drawing goes on as before whatever happens;
// then by the file name's extension (a to z upper-cased): ".BMP" saves a 24-bit BMP,
// ".JPG" a JPEG of the quality (1 ... 100), ".GIF" a GIF (at most 256 colours); any
// other extension saves nothing. The bitmap is freed in every case (bitmap := null).
// A failed save sets CalcErrorCode to 102, leaves an existing file as it was and shows
// the write error with the file's name;
// gives false then, true otherwise.
bool EndOffscreenBitmap(const std::string& fileName, uint8_t quality, platform::Dc*& bitmap,
                        platform::Dc*& savedContext);

}  // namespace zevo
