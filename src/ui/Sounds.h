// The program's sounds: a few short wave files played at fixed events from the
// sub-folder "HMedia\" of the work folder, through the media commands of the platform
// (open a file under an alias, play it from its start, stop it). One sound is known at
// a time: the one opened last. SoundMode 3 switches every sound off.
//
// Events: 10 "StartAuf.wav" (start), 20 "InfoSFT.wav", 21 "InfoFanfare.wav",
// 30 "EndeBYE.wav" (end), each under the alias "Mid" and its number; 0 plays the current
// sound again from its start; -1 stops it; every other number does nothing.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The alias of the sound opened last; empty before any.
extern std::string CurrentSoundAlias;

// Performs the event; true when a command was sent. False (and nothing sent) with
// SoundMode 3, for a sound file that does not exist (the current sound stays), for a
// replay or stop before any sound, and for numbers outside the table. Never shows or
// logs anything.
bool PlaySoundEvent(int16_t event);

// Forgets the current sound and closes the platform's open sounds.
void ResetSounds();

}  // namespace zevo
