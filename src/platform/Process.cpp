/*
 * Starts other programs through QProcess and opens documents through the desktop. Each of the
 * three ways to start a program first passes its arguments through PrepareProcess, which maps
 * names and refuses a program it can't place; a refusal gives the default result, NotStarted with
 * exit code -1. They differ in how long they wait: not at all, to the end, or until the caller's
 * callback says to return. Waiting is done in short steps so that the caller's poll function runs
 * in between.
 */
#include "platform/Process.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <memory>

#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Script.h"

namespace zevo::platform {

namespace {

// Filled only while input is scripted; it grows until ClearDocumentsOpened.
std::vector<std::string> g_documentsOpened;

QString ToQString(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

bool HasSeparator(const std::string& s) { return s.find_first_of("\\/") != std::string::npos; }

// The path of an executable file of that name in a folder of PATH, "" when there is none.
// Only absolute folders count: an empty or relative entry of PATH would mean the current
// folder, where a file of the name must never be taken for the program.
std::string FindInSearchPath(const std::string& utf8Name) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t colon = folders.find(':', start);
        // "/usr/bin::/bin" is cut into "/usr/bin", "" and "/bin"; the empty entry fails the test
        // below.
        const std::string folder = folders.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!folder.empty() && folder[0] == '/') {
            const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + utf8Name;
            struct stat st;
            // stat follows symbolic links, so a link to a program counts. A folder can carry the
            // execute permission too, hence the test for a regular file.
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string::npos) return "";
        start = colon + 1;
    }
}

// The program and its arguments as Qt takes them; false without a program name, and for
// a bare name that is not in the search path (never looked for elsewhere).
bool PrepareProcess(const std::vector<std::string>& argv, QString& program, QStringList& arguments) {
    if (argv.empty() || argv.front().empty()) return false;
    const std::vector<std::string> mapped = MapArgumentVector(argv);
    // After mapping, a name without '/' is a bare one that the search path did not yield. QProcess
    // would search for it by its own rules, so it is refused here.
    if (mapped.front().find('/') == std::string::npos) return false;
    program = ToQString(mapped.front());
    arguments.clear();
    for (size_t i = 1; i < mapped.size(); ++i) arguments << ToQString(mapped[i]);
    return true;
}

ProcessResult Finished(const QProcess& process) {
    ProcessResult r;
    // A program ended by a crash has no meaningful exit code, so -1 is given instead of QProcess's
    // value.
    if (process.exitStatus() == QProcess::CrashExit) {
        r.state = ProcessState::Crashed;
        r.exitCode = -1;
    } else {
        r.state = ProcessState::Exited;
        r.exitCode = process.exitCode();
    }
    return r;
}

bool IsAddress(const std::string& s) {
    for (const char* scheme : {"http:", "https:", "file:", "mailto:"}) {
        const std::string p(scheme);
        if (s.size() >= p.size()) {
            bool same = true;
            for (size_t i = 0; i < p.size() && same; ++i)
                same = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i]))) == p[i];
            if (same) return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> args;
    std::string current;
    // Tells an empty argument from no argument: a pair of quotes with nothing between sets it, so
    // "" yields an empty string, while a run of blanks yields nothing.
    bool inArgument = false;
    bool quoted = false;
    size_t i = 0;
    const size_t n = commandLine.size();
    while (i < n) {
        const char c = commandLine[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inArgument) {
                args.push_back(current);
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        inArgument = true;
        // A whole run of backslashes is counted first, because its meaning depends on what
        // follows. Three before a quote give one backslash and a literal quote; two give one
        // backslash and leave the quote to the next round; the single one in C:\dir is kept as it
        // is.
        if (c == '\\') {
            size_t count = 0;
            while (i < n && commandLine[i] == '\\') {
                ++count;
                ++i;
            }
            if (i < n && commandLine[i] == '"') {
                current.append(count / 2, '\\');
                if (count % 2 == 1) {
                    current += '"';
                    ++i;
                }
                // An even count leaves the quote to be read as a delimiter.
            } else {
                current.append(count, '\\');
            }
            continue;
        }
        if (c == '"') {
            // The quoted part goes on after a doubled quote: "a""b" gives a"b as one argument.
            if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
                current += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    // The last argument has no blank after it to end it. An unclosed quote also ends here, with
    // its text kept.
    if (inArgument) args.push_back(current);
    return args;
}

std::vector<std::string> MapArgumentVector(const std::vector<std::string>& argv) {
    std::vector<std::string> out = argv;
    if (out.empty()) return out;
    std::string& program = out.front();
    if (HasSeparator(program)) {
        program = MapPath(program);
    } else if (!program.empty()) {
        // A bare name is a program of the search path only: a file of that name in the
        // current folder (the work folder, where drawings are saved) is never started.
        const std::string name = WindowsToUtf8(program);
        const std::string found = FindInSearchPath(name);
        program = found.empty() ? name : found;
    }
    // Only a backslash marks an argument as a name. An option such as /p is just converted,
    // whereas out\a.txt goes through MapPath.
    for (size_t i = 1; i < out.size(); ++i)
        out[i] = out[i].find('\\') != std::string::npos ? MapPath(out[i]) : WindowsToUtf8(out[i]);
    return out;
}

ProcessResult StartProgram(const std::vector<std::string>& argv) {
    QString program;
    QStringList arguments;
    if (!PrepareProcess(argv, program, arguments)) return {};
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    // A detached program does not belong to the local QProcess, whose destructor would otherwise
    // kill it on return. Its end is not observed, so the result can't go beyond Running.
    if (!process.startDetached(&pid)) return {};
    ProcessResult r;
    r.state = ProcessState::Running;
    return r;
}

ProcessResult RunProgramToEnd(const std::vector<std::string>& argv, void (*poll)(), uint32_t pollMs) {
    QString program;
    QStringList arguments;
    if (!PrepareProcess(argv, program, arguments)) return {};
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // With the null device as input, the program reads end of file at once instead of waiting for
    // keys.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1)) return {};
    if (poll == nullptr) {
        process.waitForFinished(-1);
    } else {
        // A step of 0 would make waitForFinished return immediately and the loop spin, so it
        // becomes 1 ms.
        const int step = static_cast<int>(pollMs == 0 ? 1 : pollMs);
        while (!process.waitForFinished(step)) {
            // waitForFinished gives false on a timeout, but also when the process has already
            // ended; the state tells the two apart, and without this test the loop would not end.
            if (process.state() == QProcess::NotRunning) break;
            poll();
        }
    }
    if (process.state() != QProcess::NotRunning) process.waitForFinished(-1);
    return Finished(process);
}

bool IsExecutableFile(const std::string& name) {
    if (name.empty()) return false;
    const std::string path = MapPath(name);
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

ProcessResult RunProgramUntilReturn(const std::vector<std::string>& argv, void (*poll)(), bool (*returned)(),
                                    uint32_t pollMs) {
    // Programs left running by an earlier call: the finished ones are freed.
    static std::vector<QProcess*> leftRunning;
    // Runs on entry, before the new program is prepared, so finished ones are freed even when this
    // start is refused.
    std::erase_if(leftRunning, [](QProcess* p) {
        if (p->state() != QProcess::NotRunning) return false;
        delete p;
        return true;
    });
    QString program;
    QStringList arguments;
    if (!PrepareProcess(argv, program, arguments)) return {};
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted(-1)) return {};
    const int step = static_cast<int>(pollMs == 0 ? 1 : pollMs);
    while (!process->waitForFinished(step)) {
        if (process->state() == QProcess::NotRunning) break;
        if (poll != nullptr) poll();
        // Asked only after a wait step has passed with the program still running; a program that
        // ends within the first step is reported as ended without the callback being asked.
        if (returned != nullptr && returned()) {
            // Ownership moves to the list, because destroying a QProcess kills the program it
            // still runs.
            leftRunning.push_back(process.release());
            return ProcessResult{ProcessState::Running, -1};
        }
    }
    return Finished(*process);
}

bool OpenDocument(const std::string& nameOrAddress) {
    if (nameOrAddress.empty()) return false;
    if (script::IsScripted()) {
        g_documentsOpened.push_back(nameOrAddress);
        return true;
    }
    QUrl url;
    if (IsAddress(nameOrAddress)) {
        url = QUrl(ToQString(WindowsToUtf8(nameOrAddress)));
    } else {
        // A file URL needs an absolute path, so a relative name is completed from the current
        // folder.
        url = QUrl::fromLocalFile(QFileInfo(ToQString(MapPath(nameOrAddress))).absoluteFilePath());
    }
    return QDesktopServices::openUrl(url);
}

const std::vector<std::string>& DocumentsOpened() { return g_documentsOpened; }

void ClearDocumentsOpened() { g_documentsOpened.clear(); }

}  // namespace zevo::platform
