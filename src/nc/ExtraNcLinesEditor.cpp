/*
 * Runs a modal dialog over four text lines: the stored section is loaded and drawn, then one line
 * at a time is edited until OK or cancel ends the loop. The caller's struct is the working copy
 * throughout, so it holds the typed text whatever the exit.
 */
#include "nc/ExtraNcLinesEditor.h"

#include "core/Colours.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kPanelRightColumn = 52;
constexpr int16_t kPanelRows = 7;
constexpr int16_t kLineWidth = 50;
constexpr int16_t kLineCount = 4;
constexpr uint8_t kExitConfirm = 8;
constexpr uint8_t kArrowCursor = 4;

}  // namespace

void EditExtraNcLines(const std::string& title, TExtraNcLines& lines) {
    HideSoftwareCursor();
    CursorShape = kArrowCursor;
    // The section is the raw bytes of TExtraNcLines, here and when written back, so changing that
    // struct changes the stored layout.
    ReadParamSection(kExtraNcLinesSection, &lines, sizeof lines);

    TPopupPanel panel;
    TScreenRect cancel, ok;
    OpenDialogPanel(panel, 0, kPanelRightColumn, kPanelRows, title + ": " + GetMessageText(kMsgExtraNcLines, -39),
                    cancel, ok);
    DrawFieldFrame(panel.X1 + 4, panel.Y1 + 28, panel.X2 - 4, panel.Y2 - 4, 0);
    // Index 0 lands on row 2, the same row the loop edits for current = 1.
    for (int16_t k = 0; k < kLineCount; ++k)
        WriteTextAt(1, static_cast<int16_t>(k + 2), lines.Lines[k].str(), kColourBlack, kColourWhite, false);
    int16_t current = 1;
    DrawSoftwareCursor(CursorX, CursorY);

    uint8_t exitCode = 0;
    do {
        std::string text = lines.Lines[current - 1].str();
        EditFieldAt(1, static_cast<int16_t>(current + 1), kLineWidth, 0, text, kColourBlack, kColourWhite, exitCode);
        // Taken over before the exit code is looked at, so a cancel keeps the text too.
        lines.Lines[current - 1] = text;
        if (exitCode == kExitAccept || exitCode == 5 || exitCode == 6) {
            if (current < kLineCount) ++current;
        } else if (exitCode == 4 || exitCode == 7) {
            if (current > 1) --current;
        }
        CheckPanelClick(panel.X1, static_cast<int16_t>(panel.Y1 + 32), panel.X2, panel.Y2, 1, kLineCount, ok, cancel,
                        current, exitCode);
    } while (exitCode != kExitCancel && exitCode != kExitConfirm);
    ClosePanel(panel);

    if (exitCode == kExitConfirm) WriteParamSection(kExtraNcLinesSection, &lines, sizeof lines);
}

}  // namespace zevo
