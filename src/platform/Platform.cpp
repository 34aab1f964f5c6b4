/*
 * Holds the one QApplication of the process, which stays alive until the process ends.
 */
#include "platform/Platform.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>

namespace zevo::platform {

namespace {
QApplication* g_app = nullptr;
}

void Initialise(int& argc, char** argv) {
    if (g_app) return;
    g_app = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
}

bool IsInitialised() { return g_app != nullptr; }

void ExitProcess(int code) {
    // _Exit writes out no buffered streams and runs no destructors, so pending output must be
    // flushed here first.
    std::fflush(nullptr);
    std::_Exit(code);
}

std::string ExecutableFolder() {
    std::string dir = QCoreApplication::applicationDirPath().toStdString();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace zevo::platform
