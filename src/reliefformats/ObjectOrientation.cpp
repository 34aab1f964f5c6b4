#include "reliefformats/ObjectOrientation.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "relief/ReliefRender.h"
#include "relief/ReliefView.h"
#include "relief/TriangleRaster.h"
#include "reliefformats/TriangleReliefs.h"
#include "ui/BitmapButtons.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/HelpViewer.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

uint8_t TriangleViewFlags = kTriangleViewStart;

void ResetObjectOrientation() { TriangleViewFlags = kTriangleViewStart; }

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;
constexpr int16_t kMsgExtents = 2288;
constexpr uint16_t kCubeColour = 1;
constexpr uint16_t kAxisColour = 12;
constexpr uint16_t kTriangleColour = 274;
constexpr uint16_t kTextBackground = 261;

std::string ScratchPath() { return WorkFilePath(kScratchFile); }

void Turn(const TObjectImport& o, TVectorRecord& v) {
    RotateRecord3Angles(v, o.Centre, o.Angle1 * kDegrees, o.Angle2 * kDegrees, o.Angle3 * kDegrees);
}

void OutlineTriangle(const TVectorRecord* t) {
    MoveToWorld(t[0].X, t[0].Y);
    LineToWorld(t[1].X, t[1].Y);
    LineToWorld(t[2].X, t[2].Y);
    LineToWorld(t[0].X, t[0].Y);
}

void DrawTurnedLine(const TObjectImport& o, TVectorRecord a, TVectorRecord b) {
    Turn(o, a);
    Turn(o, b);
    MoveToWorld(a.X, a.Y);
    LineToWorld(b.X, b.Y);
}

// Reads the scratch file a triangle at a time.
template <typename Visit>
void ForEachFileTriangle(Visit visit) {
    TFileVar f;
    AssignFile(f, ScratchPath());
    ResetWithStatus(f, sizeof(TPreviewTriangle), 0);
    if (!f.IsOpen()) return;
    std::vector<TPreviewTriangle> block(4096);
    for (;;) {
        int32_t read = 0;
        BlockReadWithStatus(f, block.data(), static_cast<int32_t>(block.size()), read);
        for (int32_t i = 0; i < read; ++i) visit(block[static_cast<size_t>(i)]);
        if (read < static_cast<int32_t>(block.size())) break;
    }
    CloseWithStatus(f);
}

void RedrawObjectPreview(const TObjectImport& object) {
    if ((TriangleViewFlags & 6) == 0) RedrawView("", 1);
    if ((TriangleViewFlags & 6) != 0) {
        // The relief preview is rendered into the preview file the dialog points
        // ReliefFileName at, lit when the light-shaded kind is on, and drawn grey.
        RenderTriangleFile(ScratchPath(), object.PreviewCube, object.Centre, kOrientationPreviewCells,
                           kOrientationPreviewCells, object.Angle1, object.Angle2, object.Angle3);
        if ((TriangleViewFlags & 4) != 0) RenderReliefViewGrey();
        DrawReliefGrey();
    }
    if ((TriangleViewFlags & 1) != 0) ShowObjectExtents(object);
}

void RunObjectViewOptionsMenu() {
    TChoiceMenu menu;
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgPreviewKinds, -40);
    const int16_t texts[3] = {kMsgKindWireframe, kMsgKindGrey, kMsgKindLight};
    const char* pictures[3] = {"DrahtModell", "Relief", "RenderLicht"};
    for (int i = 0; i < 3; ++i) {
        menu.Items[i] = GetMessageText(texts[i], -40);
        menu.ItemPictures[i] = pictures[i];
        menu.ItemStates[i] = (TriangleViewFlags & (1 << i)) != 0 ? 1 : 2;
    }
    RunChoiceMenu(menu);
    if (menu.Choice >= 1 && menu.Choice <= 3) TriangleViewFlags = ToggleTriangleView(TriangleViewFlags, menu.Choice);
}

}  // namespace

// ---- Pure rules -----------------------------------------------------------------------------------

float WrapAngle(float angle) {
    if (std::fabs(angle) <= 180.0f) return angle;
    return angle >= 0.0f ? angle - 360.0f : angle + 360.0f;
}

float AngleAfterWheel(float angle, int32_t delta) {
    return WrapAngle(angle + static_cast<float>(delta) / 120.0f * 5.0f);
}

uint8_t ToggleTriangleView(uint8_t flags, int16_t item) {
    switch (item) {
        case 1:
            flags ^= 1;
            return flags == 0 ? 4 : flags;
        case 2:
        case 3: {
            const uint8_t bit = item == 2 ? 2 : 4;
            if ((flags & bit) != 0) {
                flags = static_cast<uint8_t>(flags & ~bit);
                return flags == 0 ? 1 : flags;
            }
            return static_cast<uint8_t>((flags & 1) | bit);
        }
        default:
            return flags;
    }
}

bool TakeTypedAngle(float typed, float& angle) {
    if (std::isnan(typed)) return false;
    const float clamped = std::clamp(typed, -360.0f, 360.0f);
    if (clamped == angle) return false;
    angle = clamped;
    return true;
}

// ---- Preview list and wireframe --------------------------------------------------------------------

void LoadPreviewTriangles(TObjectImport& object) {
    object.PreviewList.clear();
    const int32_t records = GetRecordCount(ScratchPath());
    if (records >= kPreviewListLimitRecords) {
        object.PreviewCount = -1;
        return;
    }
    const int32_t triangles = records / 3;
    const int32_t keep = triangles <= 200000 ? 1 : triangles <= 500000 ? 2 : triangles <= 1000000 ? 3 : 4;
    object.PreviewList.reserve(static_cast<size_t>(triangles / keep + 1));
    int32_t index = 0;
    ForEachFileTriangle([&](const TPreviewTriangle& t) {
        if (++index % keep == 0) object.PreviewList.push_back(t);
    });
    object.PreviewCount = static_cast<int32_t>(object.PreviewList.size());
}

std::string ObjectExtentsText(const TExtentsPair& e) {
    return GetMessageText(kMsgExtents, -39) + " X=" + FormatNumber(7, 3, e.Max.X - e.Min.X) +
           "  Y=" + FormatNumber(7, 3, e.Max.Y - e.Min.Y) + "  Z=" + FormatNumber(7, 3, e.Max.Z - e.Min.Z);
}

void ShowObjectExtents(const TObjectImport& object) {
    const TExtentsPair& c = object.PreviewCube;
    SetDrawMode(13, kCubeColour);
    const float xs[2] = {c.Min.X, c.Max.X}, ys[2] = {c.Min.Y, c.Max.Y}, zs[2] = {c.Min.Z, c.Max.Z};
    for (int i = 0; i < 8; ++i) {
        const TVectorRecord p{0, xs[i & 1], ys[(i >> 1) & 1], zs[(i >> 2) & 1]};
        for (int bit = 0; bit < 3; ++bit) {
            if ((i & (1 << bit)) != 0) continue;
            const int j = i | (1 << bit);
            DrawTurnedLine(object, p, TVectorRecord{0, xs[j & 1], ys[(j >> 1) & 1], zs[(j >> 2) & 1]});
        }
    }
    SetDrawMode(13, kAxisColour);
    const TVectorRecord& m = object.Centre;
    DrawTurnedLine(object, {0, c.Min.X, m.Y, m.Z}, {0, c.Max.X, m.Y, m.Z});
    DrawTurnedLine(object, {0, m.X, c.Min.Y, m.Z}, {0, m.X, c.Max.Y, m.Z});
    TExtentsPair turned{};
    turned.Min = {1, 1000000.0f, 1000000.0f, 1000000.0f};
    turned.Max = {5, -1000000.0f, -1000000.0f, -1000000.0f};
    SetDrawMode(13, kTriangleColour);
    auto draw = [&](TPreviewTriangle t) {
        for (TVectorRecord& v : t.Corner) {
            Turn(object, v);
            WidenExtentsXYZ(turned, v);
        }
        OutlineTriangle(t.Corner);
    };
    if (object.PreviewCount > 0)
        for (const TPreviewTriangle& t : object.PreviewList) draw(t);
    else
        ForEachFileTriangle(draw);
    WriteTextAt(1, 2, ObjectExtentsText(turned), kTriangleColour, kTextBackground, false);
}

// ---- The dialog ----------------------------------------------------------------------------------------

void RunObjectOrientationDialog(uint8_t& exitCode, TObjectImport& object) {
    SwitchToArrowCursor();
    TPopupPanel panel;
    panel.X2 = static_cast<int16_t>(ScreenWidth - 1);
    // The panel lies over the side menu and reaches further left where its text needs it
    // (from the cell after the panel's left edge to 4 pixels inside its right edge).
    const std::string text = GetMessageText(kMsgOrientationText, -39);
    const int textStart = (panel.X2 - 4) / 8 - static_cast<int>(text.size());
    panel.X1 = static_cast<int16_t>(std::max(0, std::min<int>(MenuPanelRect.X1, 8 * (textStart - 1))));
    panel.Y1 = static_cast<int16_t>(MenuPanelRect.Y1 + 86);
    panel.Y2 = static_cast<int16_t>(panel.Y1 + 326);
    panel.Rows = 21;
    OpenPanel(panel);
    TScreenRect ok{}, cancel{};
    DrawDialogCaption(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(kMsgOrientationCaption, -40), ok,
                      cancel);
    const int textColumn = panel.X1 / 8 + 1, textRow = panel.Y1 / 16 + 2;
    WriteTextAt(static_cast<int16_t>(textColumn), static_cast<int16_t>(textRow),
                FitTextToCells(text, 8 * textColumn, 16 * textRow + 4, (panel.X2 - 4) / 8 - textColumn), kColourFace,
                kColourBlack, false);
    TScreenRect kinds{1, static_cast<int16_t>(panel.X1 + 4), 401, static_cast<int16_t>(panel.X2 - 4), 427};
    TScreenRect help{1, static_cast<int16_t>(panel.X1 + 4), 433, static_cast<int16_t>(panel.X2 - 4), 459};
    const std::string kindsCaption = GetMessageText(kMsgPreviewKinds, -40), helpCaption = GetMessageText(kMsgOrientationHelp, -40);
    DrawBitmapButton(kindsCaption, "GRAFIKAlles", kinds, kColourFace, kColourBlack, false);
    DrawBitmapButton(helpCaption, "HILFE_W", help, kColourFace, kColourBlack, false);
    DialogLaidOutTestSeam(TDialogLayout{{PictureButtonCaption(kindsCaption, kinds), PictureButtonCaption(helpCaption, help)},
                                        TScreenRect{1, panel.X1, panel.Y1, panel.X2, panel.Y2}});

    float* angles[3] = {&object.Angle1, &object.Angle2, &object.Angle3};
    const std::string captions[3] = {GetMessageText(kMsgAngle1, -40), GetMessageText(kMsgAngle2, -40),
                                     GetMessageText(kMsgAngle3, -40) + " XZ"};
    TStepDialog field[3];
    for (int i = 0; i < 3; ++i) {
        field[i].Value = *angles[i];
        field[i].Minimum = -360.0f;
        field[i].Maximum = 360.0f;
        field[i].Step = 5.0f;
        field[i].Decimals = 3;
        OpenStepDialog(static_cast<int16_t>(panel.X2 / 8), static_cast<int16_t>(12 + 4 * i), true, captions[i],
                       false, field[i]);
        // A field takes typing after a click into its value box: a field open for typing
        // would hand the wheel to the view's zoom instead of to the angles.
        field[i].Editing = 0;
    }
    WaitMouseButtonsUp();
    ClearKeyQueue();
    // The previews are rendered into a file of their own, never into the working relief's
    // place: a kill while the dialog is open leaves the working relief where it is.
    const std::string preview = WorkFilePath(kStlPreviewReliefFile);
    DeleteFileIfExists(preview);
    std::optional<ScopedReliefFile> previewRelief(std::in_place, preview);
    PlateRect = TWorldRect{1, object.PreviewCube.Min.X, object.PreviewCube.Min.Y, 5, object.PreviewCube.Max.X,
                           object.PreviewCube.Max.Y};
    SetViewWindow(PlateRect);
    RedrawObjectPreview(object);

    int active = 0;
    bool cancelled = false;
    // The wheel turns the active field's angle; it is looked at after every step, since
    // each step may take the next message.
    auto takeWheel = [&]() {
        if (MouseWheelDelta == 0) return false;
        *angles[active] = AngleAfterWheel(*angles[active], MouseWheelDelta);
        field[active].Value = *angles[active];
        ShowStepValue(field[active]);
        MouseWheelDelta = 0;
        return true;
    };
    while (field[0].Result == 0 && !cancelled) {
        bool redraw = takeWheel();
        // Each field in turn takes one step. Once field 1 has ended the dialog, a field was
        // cancelled (Esc, the right button) or the left button went down on a button of
        // the panel, no further field is stepped, so that the click reaches the panel.
        auto step = [&](int i) {
            RunStepDialogStep(field[i], false);
            // A value still being typed when OK is clicked is taken at the end, clamped
            // and not wrapped.
            const bool okClicked = MouseButtons == kMouseLeft && IsCursorInRect(ok);
            if (!okClicked && field[i].Value != *angles[i]) {
                *angles[i] = WrapAngle(field[i].Value);
                field[i].Value = *angles[i];
                ShowStepValue(field[i]);
                active = i;
                redraw = true;
                if (i > 0) field[i].Result = 0;
            }
            if (i == 0 && field[0].Result == 2) field[0].Result = 0;
            if (field[i].Result == 3) cancelled = true;
            if (takeWheel()) redraw = true;
        };
        for (int i = 0; i < 3 && !redraw; ++i) {
            step(i);
            if (field[0].Result != 0 || cancelled) break;
            if (MouseButtons != kMouseLeft) continue;
            if (IsCursorInRect(ok) || IsCursorInRect(cancel) || IsCursorInRect(kinds) || IsCursorInRect(help)) break;
            // A click into another field's panel belongs to that field. A step waits for
            // the next message when the cursor and buttons are as it found them, so the
            // owner is made to find the cursor moved and judges the held button at once.
            int owner = -1;
            for (int j = 0; j < 3; ++j) {
                const TPopupPanel& p = field[j].Panel;
                if (j != i && CursorX >= p.X1 && CursorX <= p.X2 && CursorY >= p.Y1 && CursorY <= p.Y2) owner = j;
            }
            if (owner < 0) continue;
            CursorX = -32768;
            step(owner);
            break;
        }
        if (field[0].Result == 0 && !cancelled) {
            if (IsButtonClicked(ok)) {
                field[0].Result = 2;
            } else if (IsButtonClicked(cancel)) {
                field[0].Result = 3;
            } else if (IsButtonClicked(kinds)) {
                WaitMouseButtonsUp();
                RunObjectViewOptionsMenu();
                redraw = true;
            } else if (IsButtonClicked(help)) {
                WaitMouseButtonsUp();
                ShowHelpTopic(kOrientationHelpTopic);
            }
        }
        if (redraw) RedrawObjectPreview(object);
    }

    for (int i = 2; i >= 0; --i) ClosePanel(field[i].Panel);
    ClosePanel(panel);
    exitCode = 0;
    bool redraw = false;
    for (int i = 0; i < 3; ++i) {
        if (field[i].Result == 3) {
            exitCode = 3;
            continue;
        }
        if (TakeTypedAngle(field[i].Value, *angles[i])) redraw = true;
        if (exitCode != 3) exitCode = 2;
    }
    if (redraw) RedrawObjectPreview(object);
    previewRelief.reset();
    DeleteFileIfExists(preview);
}

}  // namespace zevo
