/*
 * Redraws the graphics area with one path file, marks the vertices on top and reports how many
 * corrections were made. The order matters: marking reads back the pixels already on the screen,
 * so the paths have to be drawn first.
 */
#include "toolpath/DoublePathsView.h"

#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr uint16_t kFileColour = 11;
constexpr uint16_t kVertexColour = 4;
constexpr int16_t kMsgCorrections = 278;
constexpr int16_t kCorrectionsLength = 29;

// Inverts the pixel under every point record of the file that lies in the graphics area.
void InvertVertices(const std::string& name) {
    // Held for the whole function, since the loop reads its records from the shared RecordBuffer.
    RecordBufferHold buffer;
    uint8_t channel = 0;
    OpenChannel(name, 1, channel, 0);
    if (channel == 0) return;
    ResetClipWindow();
    SetDrawMode(platform::R2_XORPEN, kVertexColour);
    uint16_t read = 0;
    do {
        ReadChannel(channel, kBlockRecords, read);
        for (uint16_t i = 0; i < read; ++i) {
            const TVectorRecord& r = RecordBuffer[i];
            if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
            int16_t sx = 0, sy = 0;
            WorldToScreen(r.X, r.Y, sx, sy);
            // The edges count as inside; a vertex outside the area is skipped before its pixel is
            // read or drawn.
            if (sx < GraphicArea.X1 || sx > GraphicArea.X2 || sy < GraphicArea.Y1 || sy > GraphicArea.Y2) continue;
            // The mark depends on what is there: colour number 11 is passed on as 244.
            DrawPixelPalette(sx, sy, 255 - GetPixelColourNumber(sx, sy));
        }
    } while (read == kBlockRecords);
    CloseChannel(channel);
    SetCopyMode();
}

}  // namespace

void ShowDoublePathsResult(const std::string& name, int32_t removed) {
    ClearGraphicArea();
    DrawVectorFile(name, platform::R2_COPYPEN, kFileColour, 0);
    InvertVertices(name);
    if (removed > 0)
        ShowError(FormatNumber(8, 0, static_cast<float>(removed)) + GetMessageText(kMsgCorrections, kCorrectionsLength));
}

}  // namespace zevo
