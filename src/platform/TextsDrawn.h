// A look from outside (tests) at the texts the program draws: every text drawn on a device
// context (TextOut: the screen's texts, and those of off-screen pictures and printed pages)
// goes to the watcher with its reference point and its Windows code-page characters, as
// it is drawn.
#pragma once

#include <functional>
#include <string>

namespace zevo::platform::script {

// An empty watcher ends the look; so does script::Reset.
void SetTextDrawnWatcher(std::function<void(int x, int y, const std::string& windowsText)> watcher);
// Called by TextOut for each text it draws.
void RecordTextDrawn(int x, int y, const std::string& windowsText);

}  // namespace zevo::platform::script
