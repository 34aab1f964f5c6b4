// Fuzz target for the readers of the file previews and of the small text files of the
// dialog kit: the previews by extension (vector files, projects, reliefs, LANG reliefs,
// PCX pictures, project archives), the dialog's own ".lg1" and ".rlf" previews, the file
// notes (ReadFileNote), the help topics (ReadHelpTopicFrom) and the text list read back
// into a sign text file (ReadTextListFile).
//
// The first byte picks the reader (see kKinds); the rest is the file. Everything runs in
// a temporary folder with a main window, drawing into a box of 174 x 130 pixels. Seeds:
// the files of tests/fixtures/broken/previews and tests/fixtures/previews, each behind
// its selector byte.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "platform/Dc.h"
#include "platform/Platform.h"
#include "platform/Script.h"
#include "shell/HookRegistry.h"
#include "shell/ModuleReset.h"
#include "text/SignText.h"
#include "text/TextListFile.h"
#include "ui/FilePreviews.h"
#include "ui/HelpViewer.h"
#include "ui/KTextDlg.h"
#include "ui/Palettes.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

struct Kind {
    const char* file;
    enum { Preview, DialogLg1, DialogRlf, Note, Help, TextList } reader;
};
constexpr Kind kKinds[] = {
    {"Fuzz.LG1", Kind::Preview},  // 0: the tile preview of a vector file (13-byte records)
    {"Fuzz.H2R", Kind::Preview},  // 1
    {"Fuzz.SLD", Kind::Preview},  // 2
    {"Fuzz.HRL", Kind::Preview},  // 3
    {"Fuzz.HRS", Kind::Preview},  // 4
    {"Fuzz.RLF", Kind::Preview},  // 5: the LANG relief preview
    {"Fuzz.PCX", Kind::Preview},  // 6
    {"Fuzz.PRO", Kind::Preview},  // 7
    {"Fuzz.lg1", Kind::DialogLg1},
    {"Fuzz.rlf", Kind::DialogRlf},
    {"Fuzz.sld", Kind::Note},
    {"Fuzz.wzb", Kind::Note},
    {"Fuzz.TXT", Kind::Help},
    {"HS05.TMP", Kind::TextList},
};
constexpr unsigned kKindCount = sizeof kKinds / sizeof kKinds[0];

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(Folder + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "previews");
    zevo::CreateMainWindow(zevo::WS_MAXIMIZE, 1);
    zevo::OpenGraphicsContext();
    zevo::ScreenWidth = 1024;
    zevo::ScreenHeight = 768;
    zevo::InitScreenPalette();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const Kind& kind = kKinds[data[0] % kKindCount];
    WriteFile(kind.file, data + 1, size - 1);
    const std::string name = zevo::WorkFolder + kind.file;
    zevo::CalcErrorCode = 0;
    zevo::platform::Dc* dc = zevo::platform::CreateMemoryDc(174, 130);
    switch (kind.reader) {
        case Kind::Preview:
            if (data[0] % kKindCount == 0) {
                zevo::platform::Dc* saved = zevo::DrawDC;
                zevo::DrawDC = dc;
                zevo::TScreenRect tile;
                tile.X2 = 174;
                tile.Y2 = 130;
                zevo::DrawPreviewInRect(name, tile);
                zevo::DrawDC = saved;
            } else if (data[0] % kKindCount == 5) {
                zevo::platform::Dc* saved = zevo::DrawDC;
                zevo::DrawDC = dc;
                zevo::TScreenRect box;
                box.X2 = 174;
                box.Y2 = 130;
                zevo::DrawRlfPreview(name, box);
                zevo::DrawDC = saved;
            } else {
                zevo::ShowFilePreview(dc, 0, 0, 174, 130, name);
            }
            break;
        case Kind::DialogLg1: zevo::DrawLg1FilePreview(dc, 0, 0, 174, 130, name); break;
        case Kind::DialogRlf: zevo::DrawRlfFilePreview(dc, 0, 0, 174, 130, name); break;
        case Kind::Note: zevo::ReadFileNote(name, name.substr(name.size() - 4)); break;
        case Kind::Help: {
            zevo::THelpTopic topic;
            zevo::ReadHelpTopicFrom(name, static_cast<int16_t>(size % 16), topic);
            break;
        }
        case Kind::TextList: {
            // An empty sign, filled from the list.
            zevo::TSignParams header{};
            zevo::InitSignParams(header);
            zevo::ReadTextListFile(zevo::SignTextFileName(), (size & 1) != 0, (size & 2) != 0, 0, 4000);
            break;
        }
    }
    zevo::platform::DestroyDc(dc);
    return 0;
}
