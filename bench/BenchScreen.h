// An off-screen context standing in for the window during one benchmark run: the
// program's drawing objects draw into it, and everything is given back at the end.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/HookRegistry.h"
#include "shell/ModuleReset.h"
#include "ui/Palettes.h"
#include "ui/ViewTransform.h"

namespace zevo {

struct OffScreenGuard {
    platform::Dc* dc = nullptr;
    OffScreenGuard(int width, int height) {
        dc = platform::CreateMemoryDc(width, height);
        DrawDC = dc;
        GraphicsState = 2;
        ScreenWidth = static_cast<int16_t>(width - 1);
        ScreenHeight = static_cast<int16_t>(height - 1);
        LogPalette = new TLogPalette();
        LogPalette->count = static_cast<uint16_t>(NumPaletteColours + 1);
        InitGreyDibHeader();
        InitTrueColourDibHeader();
        SelectDrawingObjects();
    }
    ~OffScreenGuard() {
        ReleaseDrawingObjects();
        DrawDC = nullptr;
        GraphicsState = 0;
        platform::DestroyDc(dc);
        delete LogPalette;
        LogPalette = nullptr;
    }
    OffScreenGuard(const OffScreenGuard&) = delete;
    OffScreenGuard& operator=(const OffScreenGuard&) = delete;
};

// The program's main window as after start-up, its client area 1024 x 768 pixels, with
// the graphics context and the screen palette.
inline void OpenBenchWindow() {
    CreateMainWindow(WS_MAXIMIZE, 1);
    OpenGraphicsContext();
    platform::ResizeClient(1024, 768);
    PumpMessages();
    ScreenWidth = 1024;
    ScreenHeight = 768;
    InitScreenPalette();
}

// Palette entries 0 ... 255 as a fixed ramp of distinct colours.
inline void LoadRampPalette() {
    std::vector<TRgbTriple> table(256);
    for (int i = 0; i < 256; ++i)
        table[static_cast<size_t>(i)] =
            TRgbTriple{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
    LoadPaletteColours(table.data(), 0, 256);
}

// A fresh program folder (also the current folder) with an empty event log, every module
// reset and every hook filled, the factory settings, scripted input and the main window
// open, as after a start of the program; its path ends in "/". tag names the folder.
// Every folder made here goes again when the benchmark program ends.
inline std::string OpenProgramBenchFolder(const std::string& tag) {
    struct Made {
        std::vector<std::string> folders;
        ~Made() {
            std::error_code ignored;
            for (const std::string& folder : folders) std::filesystem::remove_all(folder, ignored);
        }
    };
    static Made made;
    std::string pattern = "/tmp/zevo-bench-" + tag + "-XXXXXX";
    const std::string folder = mkdtemp(pattern.data()) ? pattern + "/" : "/tmp/";
    if (folder != "/tmp/") made.folders.push_back(folder);
    if (chdir(folder.c_str()) != 0) std::abort();
    std::ofstream(folder + "MENUREC.TXT", std::ios::binary);
    ResetAllModules();
    RegisterAllHooks();
    SetProgramAndWorkFolder(folder);
    LoadParamStore();
    platform::script::SetScripted(true);
    OpenBenchWindow();
    return folder;
}

}  // namespace zevo
