/*
 * Keeps at most one fact panel on the screen and draws it from the header of a relief file.
 * ShowReliefRasterPanel allocates the shared ReliefPanelRecord, places the panel and opens it;
 * DrawReliefRasterPanel, which is also the repaint callback, turns the header into texts through
 * ReliefPanelTexts; CloseReliefRasterPanel closes the panel and frees the record.
 * ShowReliefRasterInfo runs this whole cycle itself, with a waiting loop between showing and
 * closing.
 */
#include "reliefformats/ReliefRasterPanel.h"

#include <algorithm>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "platform/BitmapFiles.h"
#include "platform/Dc.h"
#include "ui/BitmapButtons.h"
#include "ui/PanelFaces.h"

namespace zevo {

TReliefPanelRecord* ReliefPanelRecord = nullptr;

namespace {

constexpr uint16_t kButtonFace = 260;
constexpr uint16_t kTextColour = 274;
constexpr uint16_t kFileNameColour = 1;
constexpr int16_t kLineLabels[] = {kMsgPanelFileSize,   kMsgPanelRaster,     kMsgPanelSize,
                                   kMsgPanelLowerLeft, kMsgPanelUpperRight, kMsgPanelCellSize};
// Seven pictures stand against six labels: the last one belongs to the file name under the fact
// lines.
constexpr const char* kLineBitmaps[] = {"SPEICHE",      "ReliefRaster", "AbmessungXY", "ABLinksUnten",
                                        "ABRechtsOben", "VerzerrenXYZ", "AKTNAVIG"};

// The close button of the open panel.
TScreenRect CloseButton(const TReliefPanelRecord& r) {
    // Derived from the panel's corner on each call, so that the drawn button and the click test
    // use the same rectangle.
    return TScreenRect{1, static_cast<int16_t>(r.Panel.X2 - 26), static_cast<int16_t>(r.Panel.Y1 + 4),
                       static_cast<int16_t>(r.Panel.X2 - 3), static_cast<int16_t>(r.Panel.Y1 + 26)};
}

}  // namespace

void ResetReliefRasterPanel() {
    if (ReliefPanelRecord && ReliefPanelRecord->Panel.SavedScreen) FreeScreenRect(ReliefPanelRecord->Panel.SavedScreen);
    delete ReliefPanelRecord;
    ReliefPanelRecord = nullptr;
}

std::string ReliefPanelCaption(bool zAbsolute) {
    return GetMessageText(kMsgReliefPanelCaption, -29) + "  [Z=" +
           GetMessageText(zAbsolute ? kMsgZAbsolute : kMsgZRelative, -8) + "]";
}

std::vector<TPanelText> ReliefPanelTexts(const TReliefHeader& h, bool zAbsolute) {
    std::vector<TPanelText> texts;
    // As floats the byte count below cannot overflow a 32-bit integer: 40000 x 40000 cells already
    // make 3.2e9 bytes.
    const float rows = h.Rows, columns = h.Columns;
    const float span = static_cast<float>(h.MaxRaw - h.MinRaw);
    const float originZ = zAbsolute ? h.OriginZ : 0.0f;
    // One line of three values at fixed x places. Z has its own number of decimals because a step
    // of 0.0001 would read 0.000 with three.
    const auto xyz = [&](int16_t y, float x, float yv, float z, uint8_t decimals, uint8_t zDecimals) {
        texts.push_back({216, y, "x=" + FormatNumber(8, decimals, x)});
        texts.push_back({304, y, "y=" + FormatNumber(8, decimals, yv)});
        texts.push_back({392, y, "z=" + FormatNumber(8, zDecimals, z)});
    };
    // The labels fall on y = 36, 52 .. 116, the same places the value lines below pass by hand;
    // move both together.
    for (int k = 0; k < 6; ++k)
        texts.push_back({32, static_cast<int16_t>(36 + 16 * k), GetMessageText(kLineLabels[k], -22)});
    // Two bytes per cell plus the 128 bytes of the header, in kilobytes: 1000 x 1000 cells give
    // 2000128 / 1024, about 1953.
    texts.push_back({232, 36, FormatNumber(8, 0, (columns * rows * 2.0f + 128.0f) / 1024.0f)});
    xyz(52, columns, rows, span, 0, 0);
    // The size counts whole cells, while the upper right corner below lies on the last cell's
    // origin: 100 columns of 0.2 mm are 20 mm wide, but that corner is only 19.8 mm from the left
    // one.
    xyz(68, columns * h.CellSizeX, rows * h.CellSizeY, span * h.ZStep, 3, 3);
    xyz(84, h.OriginX, h.OriginY, static_cast<float>(h.MinRaw) * h.ZStep + originZ, 3, 3);
    xyz(100, h.OriginX + (columns - 1.0f) * h.CellSizeX, h.OriginY + (rows - 1.0f) * h.CellSizeY,
        static_cast<float>(h.MaxRaw) * h.ZStep + originZ, 3, 3);
    xyz(116, h.CellSizeX, h.CellSizeY, h.ZStep, 3, 4);
    return texts;
}

void DrawReliefRasterPanel() {
    if (!ReliefPanelRecord) return;
    const TReliefPanelRecord& r = *ReliefPanelRecord;
    const int x1 = r.Panel.X1, y1 = r.Panel.Y1, x2 = r.Panel.X2, y2 = r.Panel.Y2;
    const bool zAbsolute = ReliefZAbsolute != 0;
    DrawPanelBox(x1, y1, x2, y2, ReliefPanelCaption(zAbsolute));
    if (r.CloseFlag) {
        TScreenRect button = CloseButton(r);
        DrawButton("", button, kButtonFace, kTextColour, false);
        DrawBitmapResource(x2 - 23, y1 + 7, 16, 16, "Abbruch", platform::SRCCOPY);
    }
    // Read from the file at every repaint, so the panel follows a header that changed while it was
    // open.
    TReliefHeader header;
    ReadReliefHeader(r.FileName.str(), header);
    ValidateReliefHeader(header);
    for (int k = 0; k < 7; ++k) DrawBitmapResource(x1 + 8, y1 + 32 + 16 * k, 16, 16, kLineBitmaps[k], platform::SRCCOPY);
    SetDrawColour(kTextColour);
    for (const TPanelText& t : ReliefPanelTexts(header, zAbsolute)) DrawDosText(x1 + t.X, y1 + t.Y, t.Text);
    SetDrawColour(kFileNameColour);
    DrawLabelTextSized(x1 + 32, y1 + 135, r.FileName.str(), 4, 12);
}

void ShowReliefRasterPanel(const std::string& name, bool withClose) {
    HideSoftwareCursor();
    // Must come before the allocation: overwriting the pointer would lose the old record and the
    // screen saved in it.
    CloseReliefRasterPanel();
    ReliefPanelRecord = new TReliefPanelRecord;
    TReliefPanelRecord& r = *ReliefPanelRecord;
    r.FileName = name;
    r.CloseFlag = withClose ? 1 : 0;
    // Centred on the graphics view.
    const int cx = (GraphicArea.X1 + GraphicArea.X2) / 2, cy = (GraphicArea.Y1 + GraphicArea.Y2) / 2;
    // A view smaller than the panel would give a negative corner; 0 is the limit. X2 and Y2 are
    // inclusive: X1 = 275 gives X2 = 746.
    r.Panel.X1 = static_cast<int16_t>(std::max(cx - kReliefPanelWidth / 2, 0));
    r.Panel.Y1 = static_cast<int16_t>(std::max(cy - kReliefPanelHeight / 2, 0));
    r.Panel.X2 = static_cast<int16_t>(r.Panel.X1 + kReliefPanelWidth - 1);
    r.Panel.Y2 = static_cast<int16_t>(r.Panel.Y1 + kReliefPanelHeight - 1);
    // Rounded up to whole text rows of 16 pixels: (159 + 15) / 16 = 10.
    r.Panel.Rows = (kReliefPanelHeight + 15) / 16;
    OpenPanelWithCallback(DrawReliefRasterPanel, r.Panel);
    DrawReliefRasterPanel();
}

void ShowCurrentReliefRasterPanel(bool withClose) { ShowReliefRasterPanel(ReliefFileName, withClose); }

void CloseReliefRasterPanel() {
    if (!ReliefPanelRecord) return;
    // Works on the panel inside the record, so the record is deleted only afterwards.
    ClosePanelWithCallback(ReliefPanelRecord->Panel);
    delete ReliefPanelRecord;
    ReliefPanelRecord = nullptr;
}

void ShowReliefRasterInfo() {
    if (!CurrentReliefPresent()) {
        ShowErrorMessage(kMsgNoReliefData);
        return;
    }
    ShowCurrentReliefRasterPanel(true);
    for (;;) {
        RunDialogTrackStep();
        const uint8_t buttons = GetMouseButtons();
        if (buttons == kMouseRight) break;
        // A left click elsewhere keeps the loop running. The record is tested before it is
        // dereferenced for the button's place.
        if (buttons == kMouseLeft && ReliefPanelRecord && IsCursorInRect(CloseButton(*ReliefPanelRecord))) break;
    }
    // Without this wait the press that ended the loop could also act on whatever lies under the
    // panel.
    WaitMouseButtonsUp();
    CloseReliefRasterPanel();
}

}  // namespace zevo
