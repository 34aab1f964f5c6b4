/*
 * Carries out three interactive relief commands: a repeating menu of display choices, bridging a
 * box with straight height lines, and rounding a box with a tool. Bridging and rounding take their
 * cell window from a picked box and copy the working relief to the backup before they change it.
 * Bridging rewrites cells in place through ReliefCellFile. Rounding works on a crop that passes
 * between two scratch files and is pasted back at the end; its steps report failure through the
 * shared CalcErrorCode, which is tested after each of them.
 */
#include "relief/ReliefEditCommands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ErrorNumbers.h"
#include "core/EventLog.h"
#include "core/GeneralSettings.h"
#include "core/LayerVisibility.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefSections.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/TimeFormat.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "platform/WholeFileIo.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefCrop.h"
#include "relief/ReliefLimits.h"
#include "relief/ReliefRowRewrite.h"
#include "relief/ReliefTransforms.h"
#include "relief/ToolShapeOffset.h"
#include "ui/Palettes.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/ViewTransform.h"

namespace zevo {

// EditReliefDisplay runs its menu through this object, which starts out with RunChoiceMenu, so a
// test can supply the choices without a user.
TestSeam<void(TChoiceMenu& menu)> ReliefEditMenuTestSeam{RunChoiceMenu};

namespace {

constexpr uint8_t kExitCancelled = 3;
constexpr int16_t kContrastRow = 6;
constexpr uint8_t kStateObjectsShown = 5, kStateClipboardShown = 6, kStateHidden = 3, kStateOk = 33;
// The two files swap roles during the rounding: the first offset goes from kRoundCrop to
// kRoundScratch, the second back again, so the finished heights lie in kRoundCrop.
constexpr const char* kRoundCrop = "RELAR1.TMR";
constexpr const char* kRoundScratch = "RELAR2.TMR";

// ---- Display ----------------------------------------------------------------------------

void LogDisplayAction(const char* word) {
    WriteEventLog(CommandCode, FormatTimeNow().substr(0, 8) + " " + word);
}

void WriteDisplaySettings(const TReliefDisplaySettings& s) {
    WriteParamSection(kReliefDisplaySection, &s, sizeof s);
}

}  // namespace

bool ReliefObjectsShown() { return ReliefObjectLayerVisible != 0; }

void ToggleReliefObjects() {
    // Taken before anything is written, because ReliefObjectsShown reads the very flag that is
    // changed below.
    const uint8_t shown = ReliefObjectsShown() ? 0 : 1;
    // With a layer index outside the flag table only the switch and the overlay change.
    if (ReliefObjectLayer >= 0 && ReliefObjectLayer < kLayerFlagCount)
        LayerVisible[ReliefObjectLayer] = static_cast<uint8_t>(LayerVisible[ReliefObjectLayer] != 0 ? 0 : 1);
    ReliefObjectLayerVisible = shown;
    // The relief picture draws the objects over itself while the switch is on.
    ReliefObjectOverlay = shown != 0;
}

namespace {

void FillDisplayMenu(TChoiceMenu& menu, const TReliefDisplaySettings& s) {
    // The menu is built afresh for each pass, so the contrast number and the pictures of the two
    // switches show the result of the previous choice. Item index 0 comes back as choice 1.
    InitChoiceMenu(menu);
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    menu.X = x;
    menu.Y = static_cast<int16_t>(y - 32);
    menu.Title = GetMessageText(kMsgDisplayMenuTitle, -39);
    menu.Items[0] = GetMessageText(kMsgStandardPicture, -39);
    menu.ItemPictures[0] = "Relief";
    menu.Items[1] = GetMessageText(kMsgContrastPicture, -20) + " = " + std::to_string(s.Bytes6[1]);
    menu.ItemPictures[1] = "RelDZGraf";
    menu.Items[2] = GetMessageText(kMsgRenderedView, -39);
    menu.ItemPictures[2] = "RenderLicht";
    menu.Items[3] = GetMessageText(kMsgShowReliefObjects, -39);
    menu.ItemPictures[3] = ReliefObjectsShown() ? "Eingabe" : "Abbruch";
    menu.ItemStates[3] = ReliefObjectsShown() ? kStateObjectsShown : kStateHidden;
    menu.Items[4] = GetMessageText(kMsgShowClipboard, -39);
    menu.ItemPictures[4] = ReliefStoreOverlay ? "Eingabe" : "Abbruch";
    menu.ItemStates[4] = ReliefStoreOverlay ? kStateClipboardShown : kStateHidden;
    menu.Items[5] = GetMessageText(kMsgColours, -39);
    menu.ItemPictures[5] = "PaletteAusw";
    menu.Items[6] = GetMessageText(kMsgDisplayOk, -39);
    menu.ItemPictures[6] = "OK";
    menu.ItemStates[6] = kStateOk;
}

// ---- Bridging -----------------------------------------------------------------------------

int16_t BridgeHeight(int16_t start, int16_t end, int32_t t, int32_t n) {
    return static_cast<int16_t>(
        std::nearbyint(start + static_cast<double>(t) * (static_cast<int32_t>(end) - start) / n));
}

// A marker half a cell wide and high in the height's palette colour.
void DrawBridgeCell(const TReliefHeader& h, int32_t column, int32_t row, int16_t height) {
    const int32_t w = RoundPixel(h.CellSizeX * static_cast<double>(ViewScaleX) / 2.0);
    const int32_t v = RoundPixel(h.CellSizeY * static_cast<double>(ViewScaleY) / 2.0);
    const uint16_t colour =
        static_cast<uint16_t>(ReliefGreyLevel(height, h.MinRaw, ReliefColourScale(h.MaxRaw, h.MinRaw)));
    // The second half takes the remainder, so an odd size is not lost: w = 5 is split into 2 and
    // 3.
    DrawReliefCellRect(h, column, row, colour, w / 2, v / 2, w - w / 2, v - v / 2);
}

// Row by row: each row of the window gets a line from column s to column c2.
bool BridgeRows(ReliefCellFile& file, const TReliefCellWindow& w) {
    const TReliefHeader& h = file.Header();
    // The line starts one column before the window where there is one, and both ends keep their
    // heights. With X1 = 10 and X2 = 14, s is 9 and n is 5: columns 10 to 13 are laid between the
    // heights of columns 9 and 14. At X1 = 0 the first column of the window is itself the start.
    const int32_t s = w.X1 > 0 ? w.X1 - 1 : w.X1;
    const int32_t n = w.X2 - s;
    std::vector<int16_t> cells(static_cast<size_t>(n + 1));
    for (int32_t r = w.Y1; r <= w.Y2; ++r) {
        if (!file.Read(r, s, n + 1, cells.data())) return false;
        const int16_t start = cells.front(), end = cells.back();
        // Below n = 2 no cell lies between the ends. A row with an empty end has no height to
        // start from or reach, so it stays as it is.
        if (n < 2 || IsEmptyReliefCell(start) || IsEmptyReliefCell(end)) continue;
        // Cells between the ends are overwritten whatever they held, so holes inside the row are
        // filled as well.
        for (int32_t t = 1; t < n; ++t) {
            cells[static_cast<size_t>(t)] = BridgeHeight(start, end, t, n);
            DrawBridgeCell(h, s + t, r, cells[static_cast<size_t>(t)]);
        }
        if (!file.Write(r, s, n + 1, cells.data())) return false;
    }
    return true;
}

// Column by column: each column of the window gets a line from row s to row r2. All the
// columns share their rows, so the lines are drawn together, one row at a time.
bool BridgeColumns(ReliefCellFile& file, const TReliefCellWindow& w) {
    const TReliefHeader& h = file.Header();
    const int32_t s = w.Y1 > 0 ? w.Y1 - 1 : w.Y1;
    const int32_t n = w.Y2 - s;
    const int32_t count = w.X2 - w.X1 + 1;
    if (n < 2) return true;
    std::vector<int16_t> start(static_cast<size_t>(count)), end(start.size()), cells(start.size());
    // The two end rows are read once for all columns. This holds because the loop writes only the
    // rows between them.
    if (!file.Read(s, w.X1, count, start.data()) || !file.Read(w.Y2, w.X1, count, end.data())) return false;
    for (int32_t t = 1; t < n; ++t) {
        const int32_t r = s + t;
        // The old row is needed because whole rows are written back: columns with an empty end
        // must keep their cells.
        if (!file.Read(r, w.X1, count, cells.data())) return false;
        for (int32_t k = 0; k < count; ++k) {
            const int16_t a = start[static_cast<size_t>(k)], b = end[static_cast<size_t>(k)];
            if (IsEmptyReliefCell(a) || IsEmptyReliefCell(b)) continue;
            cells[static_cast<size_t>(k)] = BridgeHeight(a, b, t, n);
            DrawBridgeCell(h, w.X1 + k, r, cells[static_cast<size_t>(k)]);
        }
        if (!file.Write(r, w.X1, count, cells.data())) return false;
    }
    return true;
}

// ---- Rounding -----------------------------------------------------------------------------

// The level the Z mirror of a 16-bit relief file reflects about: v := level - v, the level
// MinRaw + MaxRaw of its header, or 0 when the range spans more than 32767 steps.
int32_t MirrorLevelOf(const std::string& name) {
    TReliefHeader h{};
    ReadReliefHeader(name, h);
    const int32_t lo = h.MinRaw, hi = h.MaxRaw;
    // Computed in 32 bits, as the sum or difference of two 16-bit limits may not fit 16 bits. A
    // range of -100 to 500 gives level 400, which turns 500 into -100 and -100 into 500.
    return hi - lo <= 32767 ? hi + lo : 0;
}

bool SeekCell(platform::FileHandle handle, const TReliefHeader& h, int32_t row, int32_t column) {
    // The row is widened before the multiplication, so large files do not overflow 32 bits. With
    // 1000 columns, row 2, column 5 lies 4010 bytes after the header.
    return platform::SeekFile(handle, kReliefHeaderSize + (static_cast<int64_t>(row) * h.Columns + column) * 2) == 0;
}

}  // namespace

// ---- Display ----------------------------------------------------------------------------------

bool EditReliefDisplay() {
    TReliefDisplaySettings s{};
    ReadParamSection(kReliefDisplaySection, &s, sizeof s);
    // Tells the caller that a redraw is due. It is set by each completed choice and not taken
    // back, so switching something on and off again still gives true.
    bool redraw = false;
    for (;;) {
        TChoiceMenu menu;
        FillDisplayMenu(menu, s);
        ReliefEditMenuTestSeam(menu);
        // The OK entry is choice 7; it and any value below 1 end the loop. The choices made before
        // have already taken effect and are not undone.
        if (menu.Choice < 1 || menu.Choice >= 7) break;
        switch (menu.Choice) {
            case 1:
                s.Bytes6[0] = kDisplayStandard;
                WriteDisplaySettings(s);
                LogDisplayAction("Standard Graubild");
                redraw = true;
                break;
            case 2: {
                float contrast = s.Bytes6[1];
                uint8_t exitCode = 0;
                InputValueWithSteps(GetMessageText(kMsgContrastField, -20), static_cast<int16_t>(ScreenWidth / 8),
                                    kContrastRow, true, contrast, 1.0f, 5.0f, 1.0f, 0, exitCode);
                // This leaves only the switch: the menu comes up again with the picture kind and
                // the contrast unchanged.
                if (exitCode == kExitCancelled) break;
                s.Bytes6[0] = kDisplayContrast;
                s.Bytes6[1] = static_cast<uint8_t>(std::clamp(std::nearbyint(contrast), 1.0f, 5.0f));
                WriteDisplaySettings(s);
                LogDisplayAction("Kontrast dz-Grafik");
                redraw = true;
                break;
            }
            case 3:
                s.Bytes6[0] = kDisplayRendered;
                WriteDisplaySettings(s);
                LogDisplayAction("Rendern");
                redraw = true;
                break;
            case 4:
                ToggleReliefObjects();
                LogDisplayAction("Relief Objekte");
                redraw = true;
                break;
            case 5:
                // Like the object switch, this changes only program state and writes nothing to
                // the display section.
                ReliefStoreOverlay = !ReliefStoreOverlay;
                LogDisplayAction("Zwischenablage");
                redraw = true;
                break;
            case 6:
                ChooseReliefPalette(RedrawView);
                LogDisplayAction("Farben");
                redraw = true;
                break;
            default: break;
        }
    }
    return redraw;
}

// ---- Bridging ---------------------------------------------------------------------------------

void BridgeReliefWindow(const TReliefCellWindow& window) {
    ReliefCellFile file;
    if (!file.Ok()) return;
    const TReliefHeader& h = file.Header();
    // An empty relief must go before the clamps, because an upper limit of -1 below the lower
    // limit 0 is not allowed for std::clamp.
    if (h.Rows == 0 || h.Columns == 0) return;
    TReliefCellWindow w = window;
    w.X1 = std::clamp<int32_t>(w.X1, 0, h.Columns - 1);
    // Limited from below by the X1 already clamped, so the order of these lines matters: the
    // window ends up with at least one column and, in the same way, one row.
    w.X2 = std::clamp<int32_t>(w.X2, w.X1, h.Columns - 1);
    w.Y1 = std::clamp<int32_t>(w.Y1, 0, h.Rows - 1);
    w.Y2 = std::clamp<int32_t>(w.Y2, w.Y1, h.Rows - 1);
    // The lines run across the shorter side. A window 5 cells wide and 20 high is bridged row by
    // row; a square one goes column by column.
    const bool ok = w.X2 - w.X1 < w.Y2 - w.Y1 ? BridgeRows(file, w) : BridgeColumns(file, w);
    if (!ok) CalcErrorCode = kErrBlock;
}

void BridgeReliefBox() {
    if (!CurrentReliefPresent()) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    TReliefCellWindow window;
    TWorldRect box{};
    if (!PickBoxCellWindow(window, box)) return;
    // Copied only once a box is picked, so an abandoned pick leaves the previous backup alone. A
    // true result ends the command before the relief is touched.
    if (CopyWholeFile(ReliefFileName, kReliefWorkBackupFile)) return;
    BridgeReliefWindow(window);
}

// ---- Rounding ---------------------------------------------------------------------------------

void OffsetReliefWithRoundTool(uint8_t mode, uint8_t kind, const std::string& source, float radius,
                               const std::string& target) {
    // The radius goes into exactly one of the two shape values, tip for kind 0 and ball for any
    // other kind, while the last argument of the offset gets it in both cases.
    const float tip = kind == 0 ? radius : 0.0f;
    const float ball = kind == 0 ? 0.0f : radius;
    ReliefStatus = 0;
    OffsetReliefByTool(source, target, mode, tip, 0.0f, ball, radius);
    // A result other than 0 is shown to the user and also turned into CalcErrorCode, because this
    // function returns nothing and RoundReliefWindow can see a failure only there.
    const uint8_t result = TakeReliefOpResult();
    if (result == 0) return;
    ShowReliefOpError(result);
    CalcErrorCode = kRoundOffsetFailed;
}

void PasteReliefBox(const std::string& target, const std::string& source, const TReliefCellWindow& window) {
    platform::HandleHold out, in;
    TReliefHeader th{}, sh{};
    int64_t size = 0;
    if (platform::OpenFile(target, platform::Access::ReadWrite, out.h) != 0 || !platform::ReadWhole(out.h, &th, sizeof th))
        return;
    if (platform::OpenFile(source, platform::Access::ReadOnly, in.h) != 0 || platform::FileSize(in.h, size) != 0 ||
        !platform::ReadWhole(in.h, &sh, sizeof sh))
        return;
    ValidateReliefHeader(th);
    ValidateReliefHeader(sh);
    const int32_t c1 = std::max(window.X1, 0), r1 = std::max(window.Y1, 0);
    const int32_t c2 = std::min<int32_t>(window.X2, th.Columns - 1), r2 = std::min<int32_t>(window.Y2, th.Rows - 1);
    // The crop can be narrower than the box, as it never holds the last column of the relief. For
    // a box reaching column 99 of 100 the crop ends at column 98, and column 99 keeps its height.
    // The row loop stops at the crop's last row for the same reason.
    const int32_t count = std::min<int32_t>(c2 - c1 + 1, sh.Columns);
    if (count <= 0 || r2 < r1 || sh.Rows == 0) return;
    std::vector<int16_t> cells(static_cast<size_t>(count)), from(cells.size());
    const double sz = sh.ZStep, so = sh.OriginZ, tz = th.ZStep, to = th.OriginZ;
    for (int32_t k = 0; r1 + k <= r2 && k < sh.Rows; ++k) {
        const int32_t row = r1 + k;
        if (!SeekCell(out.h, th, row, c1) || !platform::ReadWhole(out.h, cells.data(), cells.size() * 2)) break;
        if (!SeekCell(in.h, sh, k, 0) || !platform::ReadWhole(in.h, from.data(), from.size() * 2)) break;
        for (size_t j = 0; j < cells.size(); ++j) {
            // The target is tested as well as the crop: the crop was made with the floor flag, so
            // holes of the relief are filled cells there. Without the test on the target they
            // would be closed by the paste.
            if (IsEmptyReliefCell(cells[j]) || IsEmptyReliefCell(from[j])) continue;
            // Raw values cannot be copied directly, because the crop has its own OriginZ and
            // perhaps a doubled ZStep. Raw 50 at ZStep 0.01 and OriginZ 2 is 2.5 mm, which is raw
            // 250 in a target with ZStep 0.01 and OriginZ 0.
            const double raw = std::nearbyint((from[j] * sz + so - to) / tz);
            cells[j] = static_cast<int16_t>(std::clamp(raw, -32766.0, 32767.0));
        }
        // The read has moved the file on by the cells of this row, so the position is set again
        // before they are written back.
        if (!SeekCell(out.h, th, row, c1) || !platform::WriteWhole(out.h, cells.data(), cells.size() * 2)) {
            CalcErrorCode = kErrBlock;
            break;
        }
    }
}

// Offsets the crop, mirrors it, offsets the mirrored surface and mirrors it upright again. The
// working relief is changed only by the paste near the end, so the returns before it leave it as
// it was. CalcErrorCode must not be above 0 on entry, since the first test cannot tell an old
// error from a new one.
void RoundReliefWindow(const TReliefCellWindow& window) {
    // The crop leaves out its end column and row: one more of each keeps the box whole.
    if (!CropRelief(ReliefFileName, kRoundCrop, window.X1, window.Y1, window.X2 + 1, window.Y2 + 1, true, false)) {
        RedrawView("", kReliefRedrawMode);
        return;
    }
    OffsetReliefWithRoundTool(2, 0, kRoundCrop, kRoundToolRadius, kRoundScratch);
    if (CalcErrorCode > 0) return;
    // Read before the transform, while the header still holds the range the mirror is about to
    // use.
    const int32_t firstLevel = MirrorLevelOf(kRoundScratch);
    RunReliefTransform(kRoundScratch, 3);
    if (CalcErrorCode > 0) return;
    OffsetReliefWithRoundTool(2, 0, kRoundScratch, kRoundToolRadius, kRoundCrop);
    if (CalcErrorCode > 0) return;
    const int32_t secondLevel = MirrorLevelOf(kRoundCrop);
    RunReliefTransform(kRoundCrop, 3);
    if (CalcErrorCode > 0) return;
    // Each mirror reflects about its own file's range, which the offset between them has
    // moved: the difference of the two levels is taken out of the heights again.
    if (secondLevel != firstLevel) {
        TReliefHeader h{};
        ReadReliefHeader(kRoundCrop, h);
        // Two mirrors turn v into second - (first - v), that is v + (second - first). With levels
        // 400 and 420 the heights stand 20 steps too high, so at ZStep 0.01 OriginZ goes down by
        // 0.2 mm. Changing the origin corrects all cells without rewriting them.
        h.OriginZ -= static_cast<float>(secondLevel - firstLevel) * h.ZStep;
        WriteReliefHeader(kRoundCrop, h);
    }
    PasteReliefBox(ReliefFileName, kRoundCrop, window);
    // The paste writes cells only and leaves MinRaw and MaxRaw in the header as they were, so the
    // range is renewed before the view is drawn.
    UpdateReliefRawRange(ReliefFileName);
    RedrawView("", kReliefRedrawMode);
}

void RoundReliefBoxWithTool() {
    if (!CurrentReliefPresent()) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    TReliefCellWindow window;
    TWorldRect box{};
    if (!PickBoxCellWindow(window, box)) return;
    // RoundReliefWindow makes no backup of its own, so it has to exist before the call.
    if (CopyWholeFile(ReliefFileName, kReliefWorkBackupFile)) return;
    RoundReliefWindow(window);
}

}  // namespace zevo
