/*
 * Puts a relief tool's menu items through hooks that richer panels may fill, and falls back to the
 * project's file choice or a stepped number entry while the hook concerned is empty.
 */
#include "reliefmodel/ProfileChoice.h"

#include <cstdint>

#include "reliefmodel/ProfileTables.h"
#include "ui/StepValues.h"

namespace zevo {

Hook<void(std::string&, size_t, TScreenRect&, int)> ChooseProfileCurveHook;
Hook<void(const std::string&, const TScreenRect&)> DrawProfilePreviewHook;
Hook<void(const std::string&, float&, int16_t, bool)> EnterValueOrPickZHook;

void ChooseToolProfile(std::string& fileName, size_t maxLength, TScreenRect& previewPanel, int chooserKind) {
    if (ChooseProfileCurveHook.IsFilled()) {
        ChooseProfileCurveHook(fileName, maxLength, previewPanel, chooserKind);
        return;
    }
    // The choice lands in a scratch string, so an empty result leaves the caller's file name as it
    // was.
    std::string chosen;
    ChooseProjectProfileFile(chosen, maxLength);
    if (!chosen.empty()) fileName = chosen;
}

void DrawToolProfilePreview(const std::string& profileFile, const TScreenRect& panel) {
    // A panel whose X1 is not below X2 counts as closed.
    if (panel.X1 < panel.X2) DrawProfilePreviewHook(profileFile, panel);
}

void EnterToolHeight(const std::string& caption, float& value, int16_t row, bool absolute) {
    if (EnterValueOrPickZHook.IsFilled()) {
        EnterValueOrPickZHook(caption, value, row, absolute);
        return;
    }
    uint8_t exitCode = 0;
    InputValueStepped(caption, row, value, -9999.0f, 9999.0f, 0.1f, exitCode);
}

}  // namespace zevo
