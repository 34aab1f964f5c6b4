// Wave sounds, driven by the string commands of the classic media control interface,
// which is how the program talks about its sounds:
//   open "<file>" alias <alias>    opens a wave file under an alias; an alias that is
//                                  already open refuses (result 289, as the classic
//                                  interface does) and keeps its sound
//   play <alias> [from 0] [notify] plays the sound, from its start with "from 0"
//   stop <alias>                   stops it
//   close <alias>                  closes it
// Words are matched without regard to case. File names are in the program's notation.
// The result is 0 or an error number (257 unknown command, 263 unknown alias, 275 file
// not found, 289 alias in use).
//
// Sounds play through the desktop's audio output when the platform has one (Qt
// Multimedia); without it, and always with scripted input, every command is taken and
// nothing is heard. With scripted input each command is recorded for the tests.
#pragma once

#include <string>
#include <vector>

namespace zevo::platform {

int SendMediaCommand(const std::string& command);

// The commands sent while input was scripted, in order.
const std::vector<std::string>& MediaCommandsSent();
// Closes every open sound and forgets the record.
void CloseAllSounds();

// True when sounds can actually be heard (audio support built in and not scripted).
bool SoundOutputAvailable();

}  // namespace zevo::platform
