/*
 * Lets the user set up a lit picture of the relief, then look at it or export it. The render menu
 * moves the relief into the backup, renders from there into the working file and puts the relief
 * back when it ends; a picture is built only when it is asked for and a setting has changed since
 * the last one. The light panel works on its own copies of the angles and the distance. Both
 * dialogs store into the projection section, so it is read afresh before each write.
 */
#include "relief/ReliefRenderDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/ReliefSections.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "relief/ReliefRender.h"
#include "relief/ReliefView.h"
#include "ui/BitmapButtons.h"
#include "ui/ChoiceMenus.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/StepValues.h"
#include "ui/ViewRotationPanel.h"
#include "ui/ZoomCommands.h"

namespace zevo {

Hook<void()> ExportWorkingReliefPictureHook;

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr uint8_t kArrowShape = 4;
constexpr int kPanelWidth = 296;
constexpr int kLightGreyStyle = 4;
constexpr int kPadButtons = 11;  // the pad, OK and Abbruch
constexpr float kAngleStep = 10.0f;
constexpr float kMostAngle = 90.0f;
constexpr uint8_t kZoomKindRelief = 7;
constexpr int16_t kZoomTurned = 145;
constexpr int16_t kZoomFlat = 135;
constexpr uint8_t kLightConfirmed = 12;

// Pad buttons 1 .. 9: the key-pad characters of their captions, their marker bitmaps.
constexpr std::array<char, 10> kPadKeys = {0, '7', '8', '9', '4', 'A', '6', '1', '2', '3'};
// Entries 0 and 5 hold no bitmap: numbering starts at 1, and the centre button is drawn with a
// letter, so DrawLightButton has to catch button 5 before its last branch.
constexpr std::array<const char*, 10> kPadMarkers = {nullptr,     "MarkSuch",   "MarkHoch", "MarkHochR",
                                                     "MarkLinks", nullptr,      "MarkRechts", "MarkAbLi",
                                                     "MarkAb",    "MarkAbRe"};

// The buttons are indexed by their number, 1 .. 11, so the array has one place more and place 0
// stays empty.
struct TLightPanel {
    TPopupPanel panel;
    int x1 = 0, y1 = 0;
    std::array<TScreenRect, kPadButtons + 1> buttons{};
};

int16_t Short(int v) { return static_cast<int16_t>(v); }

void DrawLightButton(TLightPanel& p, int i, bool pressed) {
    TScreenRect& b = p.buttons[static_cast<size_t>(i)];
    if (i == 10)
        DrawBitmapButton("OK", "OK", b, kColourFace, kColourBlack, pressed);
    else if (i == 11)
        DrawBitmapButton("Esc", "Abbruch", b, kColourFace, kColourBlack, pressed);
    else if (i == 5)
        DrawButton("A", b, kColourFace, kColourBlack, pressed);
    else
        DrawBitmapButton(std::string(1, kPadKeys[static_cast<size_t>(i)]), kPadMarkers[static_cast<size_t>(i)], b,
                         kColourFace, kColourBlack, pressed);
}

// The area is filled first so that no digit of a longer earlier number stays behind. WY is shown
// with its sign turned: an angleY of -30 reads as 30.
void DrawLightValues(const TLightPanel& p, float distance, float angleX, float angleY) {
    const int x = p.x1 + 168, y = p.y1 + 8;
    FillRectangleRgb(x, y, x + 120, y + 60, kGreyFaceColour);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawDosText(x, y, "A =" + FormatNumber(8, 0, distance) + " mm");
    DrawDosText(x, y + 20, "WX =" + FormatNumber(8, 0, angleX) + " \xF8");
    DrawDosText(x, y + 40, "WY =" + FormatNumber(8, 0, -angleY) + " \xF8");
}

}  // namespace

// The table row is the pad button, its two entries are the steps of angleX and angleY. Button 1
// adds 10 to angleX and takes 10 from angleY: from 85 and 0 it leads to 90 and -10, since 95 is
// cut to the limit.
void StepLightAngles(int padButton, float& angleX, float& angleY) {
    static constexpr std::array<std::array<float, 2>, 10> kSteps = {{{0, 0},
                                                                      {kAngleStep, -kAngleStep},
                                                                      {0, -kAngleStep},
                                                                      {-kAngleStep, -kAngleStep},
                                                                      {kAngleStep, 0},
                                                                      {0, 0},
                                                                      {-kAngleStep, 0},
                                                                      {kAngleStep, kAngleStep},
                                                                      {0, kAngleStep},
                                                                      {-kAngleStep, kAngleStep}}};
    if (padButton < 1 || padButton > 9) return;
    // The sum is rounded before it is held in range, so a stored 12.4 moves to 22 and later steps
    // stay on whole degrees.
    angleX = std::clamp(std::nearbyint(angleX + kSteps[static_cast<size_t>(padButton)][0]), -kMostAngle, kMostAngle);
    angleY = std::clamp(std::nearbyint(angleY + kSteps[static_cast<size_t>(padButton)][1]), -kMostAngle, kMostAngle);
}

// The result is 0 while the panel runs, 2 after OK and 3 after Abbruch or the right mouse button.
// Cancelling leaves the stored section and the position in light as they were; only light.Op is
// cleared.
bool RunLightDirectionPanel(TVectorRecord& light) {
    TProjectionRecord record{};
    ReadParamSection(kProjectionSection, &record, sizeof record);
    float angleX = record.LightAngleX, angleY = record.LightAngleY, distance = record.LightDistance;
    const uint8_t savedShape = CursorShape;
    HideSoftwareCursor();
    CursorShape = kArrowShape;
    TLightPanel p;
    p.x1 = ScreenWidth - kPanelWidth;
    p.y1 = GraphicArea.Y1 + 32;
    p.panel.X1 = Short(p.x1);
    p.panel.X2 = Short(ScreenWidth);
    p.panel.Y1 = Short(p.y1);
    p.panel.Y2 = Short(GraphicArea.Y1 + 276);
    p.panel.Rows = Short((p.panel.Y2 - p.panel.Y1) / 16 + 1);
    for (int i = 1; i <= 9; ++i) {
        // Three rows of three squares of 40 pixels: button 6 gives column 2 and row 1, so it
        // starts 252 right of and 120 below the panel's corner.
        const int x = p.x1 + 172 + 40 * ((i - 1) % 3), y = p.y1 + 80 + 40 * ((i - 1) / 3);
        p.buttons[static_cast<size_t>(i)] = TScreenRect{1, Short(x), Short(y), Short(x + 40), Short(y + 40)};
    }
    const int below = p.y1 + 80 + 120;
    p.buttons[10] = TScreenRect{1, Short(p.x1 + 172), Short(below), Short(p.x1 + 232), Short(below + 40)};
    p.buttons[11] = TScreenRect{1, Short(p.x1 + 232), Short(below), Short(p.x1 + 292), Short(below + 40)};
    OpenPanel(p.panel);
    DrawPanelFace(p.panel.X1, p.panel.Y1, p.panel.X2, p.panel.Y2, GetMessageText(kMsgRenderTitle, -39),
                  kLightGreyStyle);
    DrawBitmapResource(p.x1 + 4, p.y1 + 24, 160, 200, "RenderBild", platform::SRCCOPY);
    for (int i = 1; i <= kPadButtons; ++i) DrawLightButton(p, i, false);
    DrawLightValues(p, distance, angleX, angleY);
    // The click that opened the panel may still be held down; without this wait it could press a
    // button here at once.
    WaitMouseButtonsUp();
    int result = 0;
    bool heldBefore = false;
    while (result == 0) {
        RunDialogTrackStep();
        const bool held = MouseButtons != 0;
        if (MouseButtons == kMouseRight) {
            result = 3;
            break;
        }
        int hit = 0;
        if (MouseButtons == kMouseLeft)
            for (int i = 1; i <= kPadButtons; ++i)
                if (IsCursorInRect(p.buttons[static_cast<size_t>(i)])) hit = i;
        if (hit == 0) {
            // Noted here too, so that sliding onto a pad button with the mouse button down counts
            // as holding it.
            heldBefore = held;
            continue;
        }
        DrawLightButton(p, hit, true);
        if (hit == 10) {
            result = 2;
        } else if (hit == 11) {
            result = 3;
        } else if (hit == 5) {
            uint8_t exitCode = 0;
            InputValueStepped(GetMessageText(kMsgLightDistance, -39), 4, distance, 1, 9999, 100, exitCode);
            DrawLightValues(p, distance, angleX, angleY);
        } else {
            const float oldX = angleX, oldY = angleY;
            StepLightAngles(hit, angleX, angleY);
            // A held button repeats: the first step waits 300 ms in all, the following ones 100 ms
            // each. When the limits stop both angles, neither the redraw nor the wait takes place.
            if (angleX != oldX || angleY != oldY) {
                DrawLightValues(p, distance, angleX, angleY);
                if (!heldBefore) SleepMs(200);
                SleepMs(100);
            }
        }
        DrawLightButton(p, hit, false);
        // OK and Abbruch wait for the release, or the same click could go on to the menu that
        // comes up next.
        if (hit >= 10) WaitMouseButtonsUp();
        heldBefore = held;
    }
    ClosePanel(p.panel);
    CursorShape = savedShape;
    light.Op = 0;
    if (result != 2) return false;
    light = LightOfAngles(angleX, angleY, distance);
    light.Op = kLightConfirmed;
    ReadParamSection(kProjectionSection, &record, sizeof record);
    record.LightAngleX = angleX;
    record.LightAngleY = angleY;
    record.LightDistance = distance;
    WriteParamSection(kProjectionSection, &record, sizeof record);
    return true;
}

// Setup and ending mirror each other: display mode, relief and overlays are put aside before the
// loop and put back after it. Every way out of the loop therefore has to be a break, because a
// return would leave the picture in place of the relief.
void RunReliefProjectionView() {
    if (!CurrentReliefPresent()) {
        ShowErrorMessage(kMsgNoReliefObjects);
        return;
    }
    TReliefDisplaySettings display{};
    ReadParamSection(kReliefDisplaySection, &display, sizeof display);
    const uint8_t savedMode = display.Bytes6[0];
    display.Bytes6[0] = 1;
    WriteParamSection(kReliefDisplaySection, &display, sizeof display);

    TProjectionRecord record{};
    ReadParamSection(kProjectionSection, &record, sizeof record);
    float rotation = static_cast<float>(record.RenderRotation * kDegree);
    float tilt = static_cast<float>(record.RenderTilt * kDegree);
    TVectorRecord light = LightOfAngles(record.LightAngleX, record.LightAngleY, record.LightDistance);
    // Stored values outside the options fall to a valid one: any raster but 2 counts as 1, a
    // drawing of 0 becomes 1 and one of 7 becomes 3.
    int16_t rasterOption = record.RenderRaster == 2 ? 2 : 1;
    int16_t drawing = std::clamp<int16_t>(record.RenderDrawing, 1, 3);
    int16_t contrast = std::clamp<int16_t>(record.RenderContrast, 1, 4);

    // Has to come before the first render, which reads the backup and writes the working file.
    MoveReliefToBak();
    const bool objects = ReliefObjectOverlay, store = ReliefStoreOverlay;
    ReliefObjectOverlay = ReliefStoreOverlay = false;
    bool changed = true;
    CalcErrorCode = 0;
    // Captures the settings by reference, so it uses what the menu holds at the moment of the
    // call. The changed mark is cleared even when the render fails, which has no effect because a
    // failure ends the loop.
    auto render = [&] {
        const bool turned = rotation != 0.0f || tilt != 0.0f;
        RenderReliefView(contrast, rasterOption, drawing, turned ? kZoomTurned : kZoomFlat, light, rotation, tilt);
        changed = false;
        return CalcErrorCode == 0;
    };
    for (;;) {
        const bool turned = rotation != 0.0f || tilt != 0.0f;
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = CursorX;
        menu.Y = static_cast<int16_t>(CursorY - 32);
        menu.Title = GetMessageText(kMsgRenderTitle, -39);
        const auto text = [](int16_t n) { return GetMessageText(n, -39); };
        menu.Items[0] = text(1028);
        menu.ItemPictures[0] = "ProjNormZoom";
        menu.Items[1] = text(1039);
        menu.ItemPictures[1] = "RenderLicht";
        menu.Items[2] = (text(298) + " " + text(rasterOption == 1 ? 270 : 1043)).substr(0, 49);
        menu.ItemPictures[2] = "RasterCut";
        menu.Items[3] = (text(1040) + " " + text(drawing == 1 ? 1044 : drawing == 2 ? 1052 : 1045)).substr(0, 49);
        menu.ItemPictures[3] = "Zeichnung";
        static constexpr int16_t kContrastTexts[5] = {0, 1046, 270, 1047, 1048};
        menu.Items[4] = (text(1041) + " " + text(kContrastTexts[contrast])).substr(0, 49);
        menu.ItemPictures[4] = "Kontrast";
        menu.ItemStates[4] = turned ? 17 : 19;
        menu.Items[5] = text(738);
        menu.ItemPictures[5] = "GrafikZoomP";
        menu.Items[6] = text(2233);
        menu.ItemPictures[6] = "EXPGRAFI";
        RunChoiceMenu(menu);
        if (menu.Choice <= 0) break;
        bool failed = false;
        switch (menu.Choice) {
            case 1: {
                float a = static_cast<float>(rotation / kDegree), b = static_cast<float>(tilt / kDegree);
                int16_t style = 0;
                uint8_t result = 0;
                RunViewRotationPanel(a, b, style, result, record.ViewMode3D);
                if (result == 2) {
                    rotation = static_cast<float>(a * kDegree);
                    tilt = static_cast<float>(b * kDegree);
                    // The light panel may have stored new angles since record was last read;
                    // writing the old copy would undo them.
                    ReadParamSection(kProjectionSection, &record, sizeof record);
                    record.RenderRotation = a;
                    record.RenderTilt = b;
                    WriteParamSection(kProjectionSection, &record, sizeof record);
                    changed = true;
                } else {
                    rotation = tilt = 0.0f;
                }
                break;
            }
            case 2:
                if (RunLightDirectionPanel(light)) changed = true;
                break;
            case 3:
                rasterOption = rasterOption == 1 ? 2 : 1;
                changed = true;
                break;
            case 4:
                drawing = drawing >= 3 ? 1 : static_cast<int16_t>(drawing + 1);
                changed = true;
                break;
            case 5:
                contrast = contrast >= 4 ? 1 : static_cast<int16_t>(contrast + 1);
                changed = true;
                break;
            case 6:
                // A render zooms to its result itself; a picture that is still current goes to
                // PanView instead, which saves building it again.
                if (changed)
                    failed = !render();
                else
                    PanView(ReliefFileName, static_cast<uint8_t>(turned ? kZoomTurned : kZoomFlat));
                break;
            case 7:
                // The export takes what lies in the working file, so an outdated picture is
                // rendered first, and nothing is exported after a failed render.
                if (changed) failed = !render();
                if (!failed && ExportWorkingReliefPictureHook.IsFilled()) ExportWorkingReliefPictureHook();
                break;
            default: break;
        }
        if (failed) break;
    }
    // The overlays, the relief and the display mode are all back before the closing zoom, so that
    // it shows the relief under its earlier settings.
    ReliefObjectOverlay = objects;
    ReliefStoreOverlay = store;
    RestoreRelief();
    // The three options were changed in local variables only; the fresh read keeps the angles and
    // the light stored during the loop.
    ReadParamSection(kProjectionSection, &record, sizeof record);
    record.RenderRaster = static_cast<uint8_t>(rasterOption);
    record.RenderDrawing = static_cast<uint8_t>(drawing);
    record.RenderContrast = static_cast<uint8_t>(contrast);
    WriteParamSection(kProjectionSection, &record, sizeof record);
    ReadParamSection(kReliefDisplaySection, &display, sizeof display);
    display.Bytes6[0] = savedMode;
    WriteParamSection(kReliefDisplaySection, &display, sizeof display);
    ZoomToExtents(ReliefFileName, kZoomKindRelief);
}

}  // namespace zevo
