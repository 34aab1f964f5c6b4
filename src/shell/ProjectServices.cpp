#include "shell/ProjectServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/VectorChannels.h"
#include "platform/Script.h"
#include "reliefmodel/PropertyStore.h"
#include "shell/ShellState.h"
#include "text/SignText.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kViewSection = 3;
constexpr uint16_t kPlateRectOffset = 14;
constexpr uint16_t kPlateMarginsOffset = 32;

}  // namespace

// ---- View ----------------------------------------------------------------------------

void SavePlateSettings() {
    uint8_t section[120] = {};
    ReadParamSection(kViewSection, section, sizeof section);
    std::memcpy(section + kPlateRectOffset, &PlateRect, sizeof(TWorldRect));
    std::memcpy(section + kPlateMarginsOffset, &PlateMargins, sizeof(TWorldRect));
    WriteParamSection(kViewSection, section, sizeof section);
    UpdateTitleLine(7038.0f);
}

void NewDrawing(uint16_t flags) {
    if (flags & 0x0002) {
        for (int n = 0; n <= MaxLayer; ++n) CreateEmptyFile(LayerFileName(n));
        for (int32_t& count : LayerRecordCount) count = 0;
    }
    if (flags & 0x0004) ResetPropertyFile();
    if (flags & 0x0008) ClearActiveObjects();
    if (flags & 0x0010) ResetSignText();
    if (flags & 0x0080) CreateEmptyFile(WorkFolder + "RAHMEN.TMP");
    if (flags & 0x0400) DeleteFileIfExists(WorkFolder + "LG_LDP.TMP");
}

void ZoomToExtents(const std::string&, uint8_t) {}

void DrawingHasContent(bool& layerHasData, bool& hasText) {
    layerHasData = false;
    for (int n = 0; n <= MaxLayer && n <= 50 && !layerHasData; ++n)
        layerHasData = LayerRecordCount[n] > 0 && GetFileSizeBytes(LayerFileName(n)) > 0;
    hasText = SignTextHasContent();
}

// ---- Status line ---------------------------------------------------------------

void ShowStatusRow(int16_t row, const std::string& text) {
    constexpr uint16_t kWhite = 15;
    constexpr uint16_t kBlack = 0;
    WriteStatusLine(row, text, kWhite, kBlack);
}

void HoldStatusRows(int32_t ms) { WaitForKeyOrClickTimed(ms); }

// ---- Dialogs ---------------------------------------------------------------------------

std::string SelectFile(const std::string&, const std::string& extension, int, int mode) {
    if (!platform::script::IsScripted()) return "";
    return platform::script::PopTextAnswer(std::string(mode == 1 ? "save" : "open") + " file (" + extension + ")");
}

bool EditNoteLines(const std::string&, ShortString<50> (&)[4]) { return false; }

std::string ChooseFont(const std::string&) { return ""; }

}  // namespace zevo
