/*
 * Runs a menu in which one of nine relief transforms is chosen and its values edited, and carries
 * out the tilt on the working relief. RunReliefScaleMirrorTilt keeps the settings in a local copy,
 * rebuilds the menu from it on every round and stores it only with the last item. The tilt passes
 * through RunTiltPreviewDialog, which owns the shared Preview while TiltRelief and DrawTiltPreview
 * use it. The preview and the final tilt apply the same computation to different rasters, the
 * reduced copy and the working relief. The ruled-surface chooser at the end is independent of all
 * this.
 */
#include "reliefmill/ReliefTransformMenu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ReliefFiles.h"
#include "core/ReliefMemory.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "relief/ReliefResample.h"
#include "relief/ReliefTransforms.h"
#include "relief/ReliefView.h"
#include "relief/ReliefWork.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/ProgressBar.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"

namespace zevo {

TestSeam<void(TChoiceMenu& menu)> ReliefTransformMenuTestSeam{RunChoiceMenu};
TestSeam<void(const std::string& caption, TParamForm& form, int16_t count)> ReliefTransformFormTestSeam{
    RunParameterFormPlain};
TestSeam<void(float& angleX, float& angleY, uint8_t cosineMode, uint8_t& result)> TiltPreviewTestSeam{TiltRelief};
TestSeam<void(TChoiceMenu& menu)> RuledSurfaceMenuTestSeam{RunChoiceMenu};

namespace {

constexpr const char* kPreviewFile = "RELAR1.TMR";
// Radians in one degree: the angles are kept in degrees and multiplied by this just before the
// raster routine is called, so 90 becomes about 1.5708.
constexpr float kDegree = 0.017453292519943295769f;
constexpr uint8_t kReliefView = 7;
constexpr int16_t kMsgScaleCaption = 1749;
constexpr int16_t kMsgProportional = 1063;
constexpr int16_t kMsgScaleX = 1745;
constexpr int16_t kMsgScaleY = 1746;
constexpr int16_t kMsgScaleZ = 1747;
constexpr int16_t kMsgReduce1 = 461;
constexpr int16_t kMsgReduce2 = 462;
constexpr int16_t kMsgTransformA = 785;
constexpr int16_t kMsgTransformB = 786;
constexpr int16_t kMsgMirrorA = 1210;
constexpr int16_t kMsgMirrorB = 2454;
// The scale, mirror and tilt menu: its title and the captions its values follow.
constexpr int16_t kMsgTransformTitle = 5172;
constexpr int16_t kMsgScaleItem = 5173, kMsgReduceItem = 5174, kMsgTiltItem = 5175;
constexpr int16_t kMsgTiltRelief = 456;
constexpr int16_t kMsgAngleX = 5238, kMsgAngleY = 5239;
// The ruled-surface chooser: its title, its two lines beside the picture and its six
// surfaces, one message each from the first.
constexpr int16_t kMsgRuledSurfacesTitle = 5161;
constexpr int16_t kMsgRuledSurfacesInfo1 = 5162, kMsgRuledSurfacesInfo2 = 5163;
constexpr int16_t kMsgFirstRuledSurface = 5164;
constexpr int16_t kMsgRotate = 784;
constexpr int16_t kMsgCarryOut = 1950;
constexpr uint8_t kCancelled = 3;

// The state of the open preview: the copy and the raster the tilt is drawn into.
struct TTiltPreview {
    // Loaded once per dialog and never tilted itself; each drawing computes a new raster from it
    // into shown.
    TMemoryRelief source;
    TReliefWork shown;
    TScreenRect rect{};
};
// Null whenever no preview dialog is open. RunTiltPreviewDialog creates and frees the object, and
// the drawing code must accept null because TiltRelief can also be called without a prepared copy.
TTiltPreview* Preview = nullptr;

std::string Fixed3(float v) { return FormatNumber(0, 3, v); }

// The target of a tilt: the source's grid, every cell the source's MinRaw.
void PrepareTiltTarget(const TMemoryRelief& source, TMemoryRelief& target) {
    target.Header = source.Header;
    // Both factors are widened before the multiplication, so the cell count of a large relief does
    // not overflow 32 bits.
    target.Raw.assign(static_cast<size_t>(source.Header.Rows) * static_cast<size_t>(source.Header.Columns),
                      source.Header.MinRaw);
}

// A 16-bit relief in memory as a work raster (row 0 the first row of the relief).
void CopyToWork(const TMemoryRelief& relief, TReliefWork& work) {
    work.Header = relief.Header;
    work.Cells = relief.Raw;
    // The row pointers lead into work.Cells, so they are rebuilt after the cells have been
    // assigned, which may have moved the storage. With 100 columns, row 2 starts at cell 200.
    // Resizing Cells later would leave the table pointing at freed memory.
    work.RowTable.clear();
    for (int32_t r = 0; r < relief.Header.Rows; ++r)
        work.RowTable.push_back(work.Cells.data() + static_cast<size_t>(r) * relief.Header.Columns);
}

// Each call starts from the untouched source, so steps do not add up: going from 5 to 10 degrees
// shows a tilt of 10, not 15. Without a preview or without rows it draws nothing.
void DrawTiltPreview(float angleX, float angleY, uint8_t cosineMode) {
    if (!Preview || !Preview->source.HasRows()) return;
    TMemoryRelief tilted;
    PrepareTiltTarget(Preview->source, tilted);
    // The Y angle is negated here exactly as in TiltWorkingRelief. The two calls must keep the
    // same signs, or the preview would lean another way than the result.
    TiltReliefRaster(Preview->source, tilted, cosineMode != 0, angleX * kDegree, -angleY * kDegree, false);
    if (!tilted.HasRows()) return;
    CopyToWork(tilted, Preview->shown);
    DrawReliefRowsGrey(Preview->shown, Preview->rect);
}

bool EditReliefScaleForm(TReliefTransformSettings& s) {
    TParamForm form{};
    // The settings hold factors and the form shows percentages: a factor of 1.5 appears as 150.
    // The form's limits of 1 and 10000 therefore stand for factors 0.01 and 100. These values are
    // also what the proportional rule compares against.
    float before[3] = {s.scaleX * 100.0f, s.scaleY * 100.0f, s.scaleZ * 100.0f};
    form[0] = MakeYesNoField(GetMessageText(kMsgProportional, -30), true, 2);
    const int16_t captions[3] = {kMsgScaleX, kMsgScaleY, kMsgScaleZ};
    for (int i = 0; i < 3; ++i)
        form[i + 1] = MakeParamField(GetMessageText(captions[i], -30), 'S', 10, before[i], 1.0f, 10000.0f, 3);
    ReliefTransformFormTestSeam(GetMessageText(kMsgScaleCaption, -39), form, 4);
    // Leaving before the first assignment keeps the old scale values after a cancel.
    if (ExitCode(form) == kCancelled) return false;
    float after[3];
    for (int i = 0; i < 3; ++i) after[i] = form[i + 1].Value;
    const float proportional = form[0].Value;
    if (proportional > 0.5f) ScaleProportionally(before, after);
    s.scaleX = after[0] / 100.0f;
    s.scaleY = after[1] / 100.0f;
    s.scaleZ = after[2] / 100.0f;
    return true;
}

bool EditReliefReduceForm(TReliefTransformSettings& s) {
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(kMsgReduce2, -30), 'S', 8, 100.0f, 1.0f, 100.0f, 3);
    ReliefTransformFormTestSeam(GetMessageText(kMsgReduce1, -39), form, 1);
    if (ExitCode(form) == kCancelled) return false;
    const float value = form[0].Value;
    // The percentage becomes a factor, so 50 is stored as 0.5.
    s.reduction = std::fabs(value) / 100.0f;
    return true;
}

void BuildTransformMenu(TChoiceMenu& menu, const TReliefTransformSettings& s) {
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + 32);
    menu.Title = GetMessageText(kMsgTransformTitle, -39);
    menu.Items[0] = GetMessageText(kMsgScaleItem, -39) + Fixed3(s.scaleX * 100) + ", " + Fixed3(s.scaleY * 100) +
                    ", " + Fixed3(s.scaleZ * 100);
    menu.Items[1] = GetMessageText(kMsgReduceItem, -39) + Fixed3(s.reduction * 100);
    menu.Items[2] = GetMessageText(kMsgTransformA, -39);
    menu.Items[3] = GetMessageText(kMsgTransformB, -39);
    menu.Items[4] = GetMessageText(kMsgMirrorA, -39);
    menu.Items[5] = GetMessageText(kMsgMirrorB, -39);
    // The degree sign is byte 0xB0 of the Windows code page, 0xF8 in the DOS code page.
    menu.Items[6] = GetMessageText(kMsgRotate, -39) + " +90\xF8";
    menu.Items[7] = GetMessageText(kMsgRotate, -39) + " -90\xF8";
    menu.Items[8] = GetMessageText(kMsgTiltItem, -39) + Fixed3(s.angleX) + ", " + Fixed3(s.angleY);
    menu.Items[9] = GetMessageText(kMsgCarryOut, -39);
    const char* pictures[10] = {"SkalierProz", "Reduzieren", "RelSpiegelX", "RelSpiegelY",  "SpiegelnZ",
                                "SpiegelnZX",  "drehep90",   "drehem90",    "_VTR_NEIGUNG", "VERZERRENXYZ"};
    // Maps the item index to the stored kind. The numbers have gaps, so they cannot be computed
    // from the index, and the same list stands in RunReliefScaleMirrorTilt; both must be changed
    // together with the order of the items.
    const uint8_t kinds[9] = {1, 3, 5, 6, 7, 8, 9, 10, 11};
    for (int i = 0; i < 10; ++i) menu.ItemPictures[i] = pictures[i];
    // State 1 goes to the item of the current kind, state 2 to the others. Kind 9, for example,
    // marks index 6, the rotation by +90. A stored kind that is not in the list marks none.
    for (int i = 0; i < 9; ++i) menu.ItemStates[i] = kinds[i] == s.kind ? 1 : 2;
    menu.ItemStates[9] = 33;
}

}  // namespace

TReliefTransformSettings ReadReliefTransformSettings() {
    TLinePatternSettings raw{};
    ReadParamSection(kLinePatternSection, &raw, sizeof raw);
    TReliefTransformSettings s;
    s.scaleX = raw.Values[0];
    s.scaleY = raw.Values[1];
    s.scaleZ = raw.Values[2];
    s.reduction = raw.Values[3];
    s.angleX = raw.Values[4];
    s.angleY = raw.Values[5];
    s.reserved = raw.Byte24;
    s.kind = raw.Byte25;
    return s;
}

// Mirror image of ReadReliefTransformSettings: an index changed in one of the two must be changed
// in the other, or stored values would come back in the wrong fields.
void WriteReliefTransformSettings(const TReliefTransformSettings& s) {
    TLinePatternSettings raw{};
    raw.Values[0] = s.scaleX;
    raw.Values[1] = s.scaleY;
    raw.Values[2] = s.scaleZ;
    raw.Values[3] = s.reduction;
    raw.Values[4] = s.angleX;
    raw.Values[5] = s.angleY;
    raw.Byte24 = s.reserved;
    raw.Byte25 = s.kind;
    WriteParamSection(kLinePatternSection, &raw, sizeof raw);
}

void ResetReliefTransformMenu() {
    delete Preview;
    Preview = nullptr;
}

void InitReliefTransformUnit() { ResetReliefTransformMenu(); }

void FinalizeReliefTransformUnit() {}

void ScaleProportionally(float before[3], float after[3]) {
    // The first changed axis decides and the loop ends there. From 100, 100, 50 to 200, 100, 50
    // the factor is 2 and the result 200, 200, 100. If X and Y were both edited, X wins and the
    // entry for Y is overwritten from its old value. An axis that was 0 is passed over, since it
    // gives no ratio.
    for (int i = 0; i < 3; ++i) {
        if (after[i] == before[i] || before[i] == 0) continue;
        const float k = after[i] / before[i];
        for (int j = 0; j < 3; ++j)
            if (j != i) after[j] = before[j] * k;
        return;
    }
}

void TiltRelief(float& angleX, float& angleY, uint8_t cosineMode, uint8_t& result) {
    result = 0;
    TPopupPanel panel;
    panel.X1 = MenuPanelRect.X1;
    panel.X2 = static_cast<int16_t>(ScreenWidth - 1);
    panel.Y1 = MenuPanelRect.Y1;
    // The panel height is counted in rows of 16 pixels, at least 4: a menu area from 40 to 440
    // gives 25 rows. Y2 is then derived from the rows and not from the menu area, so it lies on a
    // whole row.
    panel.Rows = static_cast<int16_t>(std::max(4, (MenuPanelRect.Y2 - MenuPanelRect.Y1) / 16));
    panel.Y2 = static_cast<int16_t>(panel.Y1 + panel.Rows * 16);
    OpenPanel(panel);
    DrawPanelBox(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(kMsgTiltRelief, -39));
    if (Preview) {
        Preview->rect.X1 = static_cast<int16_t>(panel.X1 + 4);
        Preview->rect.X2 = static_cast<int16_t>(panel.X2 - 4);
        Preview->rect.Y1 = static_cast<int16_t>(panel.Y1 + 30);
        // The height equals the width between the two margins, which makes the picture area
        // square; it starts 30 pixels below the panel's top edge.
        Preview->rect.Y2 = static_cast<int16_t>(panel.Y1 + 30 + (panel.X2 - panel.X1 - 8));
    }
    TStepDialog x, y;
    x.Value = angleX;
    y.Value = angleY;
    x.Minimum = y.Minimum = -90.0f;
    x.Maximum = y.Maximum = 90.0f;
    x.Step = y.Step = 5.0f;
    x.Decimals = y.Decimals = 3;
    OpenStepDialog(static_cast<int16_t>(ScreenWidth / 8 - 22), 13, true, GetMessageText(kMsgAngleX, -39), true, x);
    OpenStepDialog(static_cast<int16_t>(ScreenWidth / 8 - 22), 17, true, GetMessageText(kMsgAngleY, -39), true, y);
    DrawTiltPreview(angleX, angleY, cosineMode);
    // The two angle fields are served in turn, one step each, until either of them sets a result.
    // A change of X is drawn at once and the loop condition is tested again before Y gets its
    // step.
    while (x.Result == 0 && y.Result == 0) {
        const float oldX = x.Value, oldY = y.Value;
        RunStepDialogStep(x, true);
        if (x.Value != oldX) {
            angleX = x.Value;
            DrawTiltPreview(angleX, angleY, cosineMode);
            continue;
        }
        if (x.Result != 0) break;
        RunStepDialogStep(y, true);
        if (y.Value != oldY) {
            angleY = y.Value;
            DrawTiltPreview(angleX, angleY, cosineMode);
        }
    }
    // Closed in the reverse order of opening, the outer panel last.
    ClosePanel(y.Panel);
    ClosePanel(x.Panel);
    ClosePanel(panel);
    // The angles are taken from the fields even after a cancel; the caller discards them by
    // working on copies. One cancelled field is enough to cancel the whole dialog.
    angleX = std::clamp(x.Value, -90.0f, 90.0f);
    angleY = std::clamp(y.Value, -90.0f, 90.0f);
    result = (x.Result == kCancelled || y.Result == kCancelled) ? kTiltPreviewCancelled : kTiltPreviewAccepted;
}

void RunTiltPreviewDialog(TReliefTransformSettings& settings, uint8_t cosineMode) {
    TReliefHeader header{};
    ReadCurrentReliefHeader(header);
    // The longer side decides the reduction, so both sides fit the square picture. With 272 pixels
    // of room and a relief of 1088 by 800 the factor is 0.25. The 8 pixels taken off the room are
    // the two margins of 4 used in TiltRelief.
    const int32_t n = std::max(header.Rows, header.Columns);
    const int32_t w = ScreenWidth - MenuPanelRect.X1 - 8;
    // Without room beside the menu (no window yet) the copy is taken as it is.
    if (w > 0 && w < n)
        ResampleReliefFile(GetCurrentReliefName(), kPreviewFile, static_cast<float>(w) / static_cast<float>(n));
    else
        CopyWholeFile(GetCurrentReliefName(), kPreviewFile);
    delete Preview;
    Preview = new TTiltPreview;
    LoadReliefRowsFlipped(kPreviewFile, Preview->source);
    ClearProgressBar();
    // Local copies and a result preset to cancelled: the settings change only if the dialog
    // reports acceptance.
    float angleX = settings.angleX, angleY = settings.angleY;
    uint8_t result = kTiltPreviewCancelled;
    TiltPreviewTestSeam(angleX, angleY, cosineMode, result);
    // Freed before the result is looked at, so a cancelled dialog does not leave the preview
    // behind.
    delete Preview;
    Preview = nullptr;
    if (result == kTiltPreviewCancelled) return;
    settings.angleX = angleX;
    settings.angleY = angleY;
}

void TiltWorkingRelief(float angleX, float angleY, uint8_t progress) {
    TMemoryRelief source;
    LoadReliefRowsFlipped(GetCurrentReliefName(), source);
    // A relief that could not be loaded, or a tilt without rows, ends here or below, before
    // CloseReliefWork is reached.
    if (!source.HasRows()) return;
    TMemoryRelief tilted;
    PrepareTiltTarget(source, tilted);
    // Cosine mode is off, which matches the 0 the menu passes to the preview.
    TiltReliefRaster(source, tilted, false, angleX * kDegree, -angleY * kDegree, progress != 0);
    if (!tilted.HasRows()) return;
    TReliefWork work;
    CopyToWork(tilted, work);
    CloseReliefWork(work, 0, kCombineCopy);
}

void ApplyReliefTransformKind(uint8_t kind, uint8_t progress, float angleX, float angleY) {
    if (kind == kTransformKindTilt) {
        TiltWorkingRelief(angleX, angleY, progress);
        return;
    }
    ShowWarning(GetMessageText(kMsgOnlyTiltCarriedOut, -39));
}

void RunReliefScaleMirrorTilt() {
    TReliefTransformSettings s = ReadReliefTransformSettings();
    s.reserved = 0;
    if (!CheckReliefPresent()) return;
    for (;;) {
        TChoiceMenu menu;
        BuildTransformMenu(menu, s);
        ReliefTransformMenuTestSeam(menu);
        const int16_t choice = menu.Choice;
        // Leaving the menu without a choice drops every edit made since it was opened, because s
        // has not been written yet.
        if (choice <= 0) break;
        // Choices count from 1, so 10 is the last item, index 9. The settings are stored even when
        // the chosen kind led only to the warning.
        if (choice == 10) {
            ApplyReliefTransformKind(s.kind, 1, s.angleX, s.angleY);
            RedrawView("", kReliefView);
            WriteReliefTransformSettings(s);
            break;
        }
        const uint8_t kinds[9] = {1, 3, 5, 6, 7, 8, 9, 10, 11};
        if (choice > 9) continue;
        // Choice 3, for example, selects kind 5. The kind is set before the form opens, so
        // cancelling the form still leaves the kind selected, with its former values.
        s.kind = kinds[choice - 1];
        if (choice == 1) EditReliefScaleForm(s);
        if (choice == 2) EditReliefReduceForm(s);
        if (choice == 9) RunTiltPreviewDialog(s, 0);
    }
    // Reached through both ways out of the loop, with or without a transform carried out.
    WarnReliefRangeLimit();
}

int16_t ShowRuledSurfaceMenu() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    menu.X = x;
    menu.Y = static_cast<int16_t>(y - 32);
    menu.Title = GetMessageText(kMsgRuledSurfacesTitle, -39);
    SetChoiceMenuPicture("ProjBRing", 133, 133, menu);
    // The menu receives only a pointer to these lines. They are static, so they outlive the call,
    // and are filled again each time the menu is shown.
    static TChoiceMenuInfoLines info;
    info[0] = GetMessageText(kMsgRuledSurfacesInfo1, -39);
    info[1] = GetMessageText(kMsgRuledSurfacesInfo2, -39);
    menu.InfoLines = &info;
    const char* pictures[6] = {"Projektionen", "PPolyRad", "PSattel", "PLiegKegel", "PPolylinie", "PPolyring"};
    for (int i = 0; i < 6; ++i) {
        // The six captions must have consecutive message numbers in the order of the pictures:
        // index 2 takes message 5166.
        menu.Items[i] = GetMessageText(static_cast<int16_t>(kMsgFirstRuledSurface + i), -39);
        menu.ItemPictures[i] = pictures[i];
    }
    RuledSurfaceMenuTestSeam(menu);
    return menu.Choice;
}

}  // namespace zevo
