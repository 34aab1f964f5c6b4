#include "ui/Sounds.h"

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/ProgramState.h"
#include "platform/Sound.h"
#include "ui/Waits.h"

namespace zevo {

std::string CurrentSoundAlias;

namespace {

struct TSoundEventFile {
    int16_t event;
    const char* file;
    const char* alias;
};
constexpr TSoundEventFile kSoundFiles[] = {
    {10, "StartAuf.wav", "Mid10"},
    {20, "InfoSFT.wav", "Mid20"},
    {21, "InfoFanfare.wav", "Mid21"},
    {30, "EndeBYE.wav", "Mid30"},
};

// Results of the media commands are not looked at: a second open of an alias that is
// open already is refused, and the play that follows plays the open sound.
void Send(const std::string& command) { platform::SendMediaCommand(command); }

std::string PlayCommand(const std::string& alias) { return "play " + alias + " from 0 notify"; }

}  // namespace

bool PlaySoundEvent(int16_t event) {
    if (SoundMode == 3) return false;
    switch (event) {
        case 0:
            if (CurrentSoundAlias.empty()) return false;
            Send(PlayCommand(CurrentSoundAlias));
            return true;
        case -1:
            if (CurrentSoundAlias.empty()) return false;
            Send("Stop " + CurrentSoundAlias);
            return true;
        default: break;
    }
    for (const TSoundEventFile& entry : kSoundFiles) {
        if (entry.event != event) continue;
        const std::string path = WorkFolder + "HMedia\\" + entry.file;
        if (!FileExistsPlain(path)) return false;
        CurrentSoundAlias = entry.alias;
        Send("open \"" + path + "\" alias " + CurrentSoundAlias);
        Send(PlayCommand(CurrentSoundAlias));
        return true;
    }
    return false;
}

void ResetSounds() {
    CurrentSoundAlias.clear();
    platform::CloseAllSounds();
}

}  // namespace zevo
