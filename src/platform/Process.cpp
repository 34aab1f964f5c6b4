#include "platform/Process.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cctype>

#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Script.h"

namespace zevo::platform {

namespace {

std::vector<std::string> g_documentsOpened;

QString ToQString(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

bool HasSeparator(const std::string& s) { return s.find_first_of("\\/") != std::string::npos; }

// The program and its arguments as Qt takes them; false without a program name.
bool PrepareProcess(const std::vector<std::string>& argv, QString& program, QStringList& arguments) {
    if (argv.empty() || argv.front().empty()) return false;
    const std::vector<std::string> mapped = MapArgumentVector(argv);
    program = ToQString(mapped.front());
    arguments.clear();
    for (size_t i = 1; i < mapped.size(); ++i) arguments << ToQString(mapped[i]);
    return true;
}

ProcessResult Finished(const QProcess& process) {
    ProcessResult r;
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
    if (inArgument) args.push_back(current);
    return args;
}

std::vector<std::string> MapArgumentVector(const std::vector<std::string>& argv) {
    std::vector<std::string> out = argv;
    if (out.empty()) return out;
    std::string& program = out.front();
    if (HasSeparator(program)) {
        program = MapPath(program);
    } else if (!program.empty() && FileExists(program)) {
        // As on the classic desktop, a program in the current folder is found before
        // the search path.
        program = "./" + MapPath(program);
    } else {
        program = WindowsToUtf8(program);
    }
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
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1)) return {};
    if (poll == nullptr) {
        process.waitForFinished(-1);
    } else {
        const int step = static_cast<int>(pollMs == 0 ? 1 : pollMs);
        while (!process.waitForFinished(step)) {
            if (process.state() == QProcess::NotRunning) break;
            poll();
        }
    }
    if (process.state() != QProcess::NotRunning) process.waitForFinished(-1);
    return Finished(process);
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
        url = QUrl::fromLocalFile(QFileInfo(ToQString(MapPath(nameOrAddress))).absoluteFilePath());
    }
    return QDesktopServices::openUrl(url);
}

const std::vector<std::string>& DocumentsOpened() { return g_documentsOpened; }

void ClearDocumentsOpened() { g_documentsOpened.clear(); }

}  // namespace zevo::platform
