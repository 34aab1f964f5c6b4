/*
 * Runs sound commands given as text against a table of open sounds keyed by lower-case alias.
 * SendMediaCommand splits the text into words and hands them to the handler of the first word; the
 * handler checks the word count, looks up the alias and returns 0 or an error number. Whether a
 * sound has an effect object is settled when it is opened: without one, later commands still check
 * their words and alias but play nothing. The table and the record of scripted commands last until
 * CloseAllSounds.
 */
#include "platform/Sound.h"

#include <QString>
#include <QUrl>
#if ZEVO_HAVE_MULTIMEDIA
#include <QSoundEffect>
#endif

#include <cctype>
#include <map>
#include <memory>

#include "platform/Files.h"
#include "platform/Script.h"

namespace zevo::platform {

namespace {

constexpr int kOk = 0;
constexpr int kErrUnknownCommand = 257;
constexpr int kErrUnknownAlias = 263;
constexpr int kErrFileNotFound = 275;
constexpr int kErrAliasInUse = 289;

struct OpenSound {
    std::string path;  // POSIX path
#if ZEVO_HAVE_MULTIMEDIA
    std::unique_ptr<QSoundEffect> effect;
#endif
};

std::map<std::string, OpenSound> g_sounds;  // by lower-case alias
std::vector<std::string> g_record;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 are where char is signed.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Words separated by blanks; a word in double quotes may hold blanks.
std::vector<std::string> Words(const std::string& command) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < command.size()) {
        while (i < command.size() && (command[i] == ' ' || command[i] == '\t')) ++i;
        if (i >= command.size()) break;
        std::string word;
        if (command[i] == '"') {
            ++i;
            while (i < command.size() && command[i] != '"') word += command[i++];
            // Skips the closing quote; a quote left open takes the rest of the command as one
            // word. The pair "" still gives an empty word, so the handlers can meet one.
            if (i < command.size()) ++i;
        } else {
            while (i < command.size() && command[i] != ' ' && command[i] != '\t') word += command[i++];
        }
        words.push_back(word);
    }
    return words;
}

int Open(const std::vector<std::string>& w) {
    // open "<file>" alias <alias>
    if (w.size() != 4 || Lower(w[2]) != "alias" || w[3].empty()) return kErrUnknownCommand;
    const std::string alias = Lower(w[3]);
    // The alias is tested before the file, so an alias in use gives 289 even when the file does
    // not exist either.
    if (g_sounds.count(alias)) return kErrAliasInUse;
    const std::string path = MapPath(w[1]);
    if (!FileExists(w[1])) return kErrFileNotFound;
    OpenSound sound;
    sound.path = path;
#if ZEVO_HAVE_MULTIMEDIA
    if (SoundOutputAvailable()) {
        sound.effect = std::make_unique<QSoundEffect>();
        sound.effect->setSource(QUrl::fromLocalFile(QString::fromUtf8(path.c_str())));
    }
#endif
    g_sounds.emplace(alias, std::move(sound));
    return kOk;
}

int Play(const std::vector<std::string>& w) {
    if (w.size() < 2) return kErrUnknownCommand;
    auto it = g_sounds.find(Lower(w[1]));
    if (it == g_sounds.end()) return kErrUnknownAlias;
    bool fromStart = false;
    // Every option is checked before the effect is touched, so a command with an unknown word
    // leaves the sound as it was. In "play s from 0 notify" the 0 is consumed together with "from"
    // and never judged as an option.
    for (size_t i = 2; i < w.size(); ++i) {
        const std::string word = Lower(w[i]);
        if (word == "from") {
            if (i + 1 >= w.size()) return kErrUnknownCommand;
            fromStart = w[i + 1] == "0";
            ++i;
        } else if (word != "notify" && word != "wait") {
            return kErrUnknownCommand;
        }
    }
#if ZEVO_HAVE_MULTIMEDIA
    if (it->second.effect) {
        if (fromStart) it->second.effect->stop();
        it->second.effect->play();
    }
#else
    (void)fromStart;
#endif
    return kOk;
}

int Stop(const std::vector<std::string>& w) {
    if (w.size() != 2) return kErrUnknownCommand;
    auto it = g_sounds.find(Lower(w[1]));
    if (it == g_sounds.end()) return kErrUnknownAlias;
#if ZEVO_HAVE_MULTIMEDIA
    if (it->second.effect) it->second.effect->stop();
#endif
    return kOk;
}

int Close(const std::vector<std::string>& w) {
    if (w.size() != 2) return kErrUnknownCommand;
    auto it = g_sounds.find(Lower(w[1]));
    if (it == g_sounds.end()) return kErrUnknownAlias;
    g_sounds.erase(it);
    return kOk;
}

}  // namespace

int SendMediaCommand(const std::string& command) {
    // Recorded before parsing, so refused and empty commands are in the record too.
    if (script::IsScripted()) g_record.push_back(command);
    const std::vector<std::string> w = Words(command);
    if (w.empty()) return kErrUnknownCommand;
    const std::string verb = Lower(w[0]);
    if (verb == "open") return Open(w);
    if (verb == "play") return Play(w);
    if (verb == "stop") return Stop(w);
    if (verb == "close") return Close(w);
    return kErrUnknownCommand;
}

const std::vector<std::string>& MediaCommandsSent() { return g_record; }

void CloseAllSounds() {
    g_sounds.clear();
    g_record.clear();
}

bool SoundOutputAvailable() {
#if ZEVO_HAVE_MULTIMEDIA
    return !script::IsScripted();
#else
    return false;
#endif
}

}  // namespace zevo::platform
