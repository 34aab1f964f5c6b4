// The captions of the message-box buttons.
//
// The platform's boxes show OK, Cancel, Yes and No in the platform's own words unless the
// program gives its captions. They come from the message file (OK 134, Cancel 1493, Yes
// 100, No 101), so that a box speaks the language the texts were switched to; every box
// of the program sets them just before it is shown.
#pragma once

namespace zevo {

// Gives the boxes to come the captions of the message file; a message without a text
// leaves the platform's caption of that button.
void SetBoxButtonsFromMessages();

}  // namespace zevo
