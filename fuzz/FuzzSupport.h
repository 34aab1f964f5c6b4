// The start every fuzz target shares: an offscreen platform, a fresh temporary program
// folder as the current folder, the modules reset and their hooks filled, the settings
// store loaded, the work and layer files made, the screen size of a 1024 x 768 window, the
// test clock, and scripted input so that no routine waits for a person.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Platform.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "shell/HookRegistry.h"
#include "shell/ModuleReset.h"
#include "shell/Startup.h"
#include "ui/CurrentLayer.h"

namespace zevo::fuzz {

// Gives the folder, ending in "/"; `name` marks it ("<memory>/zevo-fuzz-<name>-XXXXXX").
// The folder lies in memory (/dev/shm) where there is one: every input writes and reads
// files, and a disk file system would write each of them out. It gets the message file,
// so that message texts are read as in the program.
inline std::string StartFuzzSession(int* argc, char*** argv, const std::string& name) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Initialise(*argc, *argv);
    const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/zevo-fuzz-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) std::abort();
    const std::string folder = pattern + "/";
    std::ofstream(folder + "MENUREC.TXT");
    {
        std::ifstream messages(ZEVO_FUZZ_MESSAGES, std::ios::binary);
        std::ofstream(folder + kMessageFile, std::ios::binary) << messages.rdbuf();
    }
    ResetAllModules();
    RegisterAllHooks();
    SetProgramAndWorkFolder(folder);
    LoadParamStore();
    // The size the program measures for a 1024 x 768 window. Without one the toolbar lies
    // left of the screen and leaves no status line, so that every text written there lays
    // the toolbar out anew (and reads its captions from the message file once more).
    ScreenWidth = 1023;
    ScreenHeight = 767;
    // The work files and the layer files the program makes at its start: without them
    // every look at a layer finds no file and searches the folder for one in another case.
    CreateMissingLayerFiles();
    EnsureWorkFiles();
    // Sleeps and timed waits pass at once, as in the tests: a reader that pauses for its
    // progress display would otherwise spend its input's time asleep.
    platform::UseTestClock(true);
    platform::script::SetScripted(true);
    return folder;
}

// The start of one input: fresh scripted input whose first okAnswers message boxes are
// answered OK, the test clock at its start (every run of an input sees the same ticks),
// and no error status left from the input before.
inline void StartFuzzInput(int okAnswers) {
    platform::UseTestClock(true);
    constexpr int kIdOk = 1;
    platform::script::Reset();
    platform::script::SetScripted(true);
    for (int i = 0; i < okAnswers; ++i) platform::script::PushBoxAnswer(kIdOk);
    CalcErrorCode = 0;
    ReliefStatus = 0;
}

// Writes the bytes as the file folder + name, replacing it. By the system's calls: a file
// stream makes (and zeroes) a buffer of its own for every file, more than a small input costs.
inline void WriteFuzzFile(const std::string& folder, const std::string& name, const uint8_t* data, size_t size) {
    const int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

// The bytes of the file at path; none when it cannot be read. In one read by the system's
// calls: taken a character at a time through a stream, a raster of a megabyte cost more
// than making it.
inline std::vector<uint8_t> ReadFuzzFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        bytes.resize(done);
    }
    ::close(fd);
    return bytes;
}

// One input of a reader that appends vector records to a work file: the bytes become
// folder + inputName, read(input, target) appends to an empty "OUT.TMP" with two OK answers
// scripted (the readers show one box at most; running out is a finding of its own), and the
// output must hold whole records whose ops all pass opAllowed.
template <class Read, class OpAllowed>
inline void RunVectorReaderInput(const std::string& folder, const std::string& inputName, const uint8_t* data, size_t size,
                                 Read read, OpAllowed opAllowed) {
    WriteFuzzFile(folder, inputName, data, size);
    CreateEmptyFile(folder + "OUT.TMP");
    StartFuzzInput(2);
    try {
        read(folder + inputName, folder + "OUT.TMP");
    } catch (const platform::script::ScriptExhausted&) {
        std::abort();
    }
    const std::vector<uint8_t> out = ReadFuzzFile(folder + "OUT.TMP");
    if (out.size() % sizeof(TVectorRecord) != 0) std::abort();
    for (size_t at = 0; at < out.size(); at += sizeof(TVectorRecord)) {
        if (!opAllowed(out[at])) std::abort();
    }
}

}  // namespace zevo::fuzz
