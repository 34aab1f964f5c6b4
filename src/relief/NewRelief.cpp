/*
 * Creates a flat height raster over the plate, either through one of two forms or directly for a
 * frame. The plate rectangle is read as origin and size, the cell size is fitted or limited
 * against it, and from that come the point counts and the Z step. Everything then goes through
 * CreateNewRelief, which picks the 16-bit file or, in FloatReliefMode, the float file; both are
 * written to a temporary that takes the place of the old file only when complete. The 16-bit path
 * and the dialogs report through CalcErrorCode, the float path through ReliefStatus. Here only
 * RunNewReliefDialog clears CalcErrorCode, so a caller of the other functions must clear it first
 * if it wants to test it.
 */
#include "relief/NewRelief.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/GeneralSettings.h"
#include "core/LayerVisibility.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefMemory.h"
#include "core/ReliefSections.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "relief/ReliefCommands.h"
#include "text/LayerChoicePanel.h"
#include "ui/CursorTracking.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"

namespace zevo {

Hook<void(uint8_t ask)> RecomputeReliefFunctionsHook;

namespace {

constexpr float kFieldLimit = kMaxReliefSideMm;
constexpr float kMinSize = 1.0f;
constexpr float kMinCell = 0.001f;
constexpr float kMinHeight = 0.1f;
constexpr float kMaxCount = 1000.0f;
// Flag byte of the number rows and of the whole-number rows.
constexpr uint8_t kNumberFlag = 3;
constexpr uint8_t kWholeFlag = 0;
// Exit codes of the form: cancelled, F2.
constexpr uint8_t kFormCancelled = 3;
constexpr uint8_t kFormF2 = 9;
// Answers of the fitted-cell question.
constexpr int16_t kTakeFittedCells = 1;
constexpr int16_t kKeepCellsChangeSize = 2;
// Handled like the answer 0: both end the dialog with CalcErrorCode 1.
constexpr int16_t kCancelled = 3;
// The row buffer of the relief channel: 65,535 cells.
constexpr int32_t kRowBufferCells = 65535;

// Resets the whole row before filling it, so nothing of an earlier use survives. Note the argument
// order: the maximum comes before the minimum. The caption is cut to 39 characters, and flag lands
// in Decimals.
void SetNewReliefField(TParamField& field, const std::string& caption, float value, float maximum, float minimum,
                       char kind, uint8_t flag) {
    field = TParamField{};
    field.Caption = caption.substr(0, 39);
    field.Value = value;
    field.Maximum = maximum;
    field.Minimum = minimum;
    field.Kind = kind;
    field.Width = 8;
    field.Decimals = flag;
}

// The plate as origin and size; each side at least 1 mm and at most the form's limit.
struct TPlate {
    float X0 = 0, Y0 = 0, W = kMinSize, H = kMinSize;
};

// Takes the lower corner as it stands and repairs only the sides. A side that is not finite, or is
// negative because the corners are swapped, becomes 1 mm: X1 = 50 and X2 = 20 give X0 = 50 and W =
// 1. The divisions by a cell count and the fits below rely on sides of at least 1.
TPlate PlateOfRect() {
    TPlate p;
    p.X0 = PlateRect.X1;
    p.Y0 = PlateRect.Y1;
    const float w = PlateRect.X2 - PlateRect.X1, h = PlateRect.Y2 - PlateRect.Y1;
    p.W = std::isfinite(w) ? std::clamp(w, kMinSize, kFieldLimit) : kMinSize;
    p.H = std::isfinite(h) ? std::clamp(h, kMinSize, kFieldLimit) : kMinSize;
    return p;
}

// round(size / cell), at least 1.
float CellCount(float size, float cell) { return std::max(1.0f, std::nearbyint(size / cell)); }

// The square default cell: W / 900 and H / 500 fitted to whole numbers of cells, the
// larger of the two.
float DefaultCell(const TPlate& p) {
    // A plate of 300 x 200 mm gives 300 / 900 = 0.333 and 200 / 500 = 0.4, so the cell is 0.4 mm,
    // which makes 750 x 500 cells. Taking the larger value keeps the raster within about 900 x 500
    // cells whatever the shape of the plate.
    float cellX = p.W / 900.0f, cellY = p.H / 500.0f;
    cellX = p.W / CellCount(p.W, cellX);
    cellY = p.H / CellCount(p.H, cellY);
    return std::max(cellX, cellY);
}

// A cell so fine that the size would pass kNewReliefMaxPoints points is widened to it.
float CellWithinLimit(float size, float cell) {
    // The + 1 is there because points are limited, not cells: 32,768 points have 32,767 cells
    // between them. A side of 1000 mm with cells of 0.01 mm would need 100,001 points, so the cell
    // becomes 1000 / 32767, about 0.0305 mm.
    if (CellCount(size, cell) + 1.0f > static_cast<float>(kNewReliefMaxPoints))
        return size / static_cast<float>(kNewReliefMaxPoints - 1);
    return cell;
}

// Rounds where CreateReliefForFrame truncates. After fitting, size / cell is a whole number up to
// float error, and truncating 32.9999 would lose a column. The limit also keeps the result inside
// uint16_t.
uint16_t PointCount(float size, float cell) {
    return static_cast<uint16_t>(std::min(CellCount(size, cell) + 1.0f, static_cast<float>(kNewReliefMaxPoints)));
}

uint16_t RawOfHeight(float height, float zStep) {
    // Truncated, so the raw value never stands for more than the height asked for: 10.2 mm at a
    // step of 0.5 mm gives 20. The clamp comes before the cast because the result must also fit
    // the positive half of int16_t.
    const float raw = std::trunc(height / zStep);
    return static_cast<uint16_t>(std::clamp(raw, 0.0f, 32767.0f));
}

// PlateRect must be set before the redraw, which takes its area from it.
void SetPlateAndRedraw(const TPlate& p) {
    PlateRect.X1 = p.X0;
    PlateRect.Y1 = p.Y0;
    PlateRect.X2 = p.X0 + p.W;
    PlateRect.Y2 = p.Y0 + p.H;
    RedrawInRect("", PlateRect, kReliefRedrawMode);
}

// The fitted-cell question; the answer (0 when cancelled).
int16_t AskFittedCells(const TPlate& p, float cellX, float cellY) {
    // The counts shown are whole cells, rounded, not grid points; the raster has one more point
    // than this along each axis.
    const std::string text = GetMessageText(kMsgCellsDoNotFit, -39) + "\r\n" + GetMessageText(kMsgCellsCount, -39) +
                             " X=" + std::to_string(static_cast<int32_t>(CellCount(p.W, cellX))) + " * Y=" +
                             std::to_string(static_cast<int32_t>(CellCount(p.H, cellY))) + "\r\n" +
                             GetMessageText(kMsgCellsOrSize, -39);
    int16_t choice = 0;
    AskButtonChoice(GetMessageText(kMsgNewReliefCaption, -39), text, GetMessageText(kMsgCellSize, -16), "OK",
                    GetMessageText(kMsgReliefSize, -16), "OK", GetMessageText(kMsgCellsCancel, -16), "Abbruch",
                    kTakeFittedCells, kKeepCellsChangeSize, choice);
    return choice;
}

// The records of a vector file; 0 when it does not exist (no box).
int32_t RecordsOf(const std::string& name) { return ShortFileExists(name) ? std::max(0, GetRecordCount(name)) : 0; }

}  // namespace

// Lets the dialog compare two lengths without tripping over float noise: 10.0004 and 10.0001 both
// become 10.
float RoundToThousandths(float x) { return std::nearbyint(x * 1000.0f) / 1000.0f; }

std::string GetFloatReliefPath() { return FloatReliefFolder + kFloatReliefWorkFile; }

void WriteFlatRelief(const TReliefHeader& header, int16_t fill, const std::string& target) {
    const std::string file = target.empty() ? std::string(ReliefFileName) : target;
    const std::string temporary = SaveTemporaryName(file);
    RemoveStaleSaveTemporary(file);
    std::vector<int16_t> buffer(kRowBufferCells);
    // The hold is declared after the buffer, so it is destroyed first and does not outlive the
    // memory it was given.
    ChannelBuffer2Hold hold(buffer.data(), kRowBufferCells);
    uint8_t channel = 0;
    OpenChannel(temporary, 12, channel, 2);
    if (channel == 0) return;
    std::memcpy(buffer.data(), &header, sizeof header);
    uint16_t written = 0;
    // Channel records are two bytes, so the header is counted as half its size. The rows follow
    // only when the whole header went out.
    WriteChannel(channel, kReliefHeaderSize / 2, written);
    if (written == kReliefHeaderSize / 2) FillReliefFileRows(header, channel, fill);
    CloseChannel(channel);
    // Only a complete file replaces the working relief; the rows stop at a failed write.
    const int64_t cells = header.Columns > 0 ? int64_t{header.Rows} * header.Columns : 0;
    // The size is read after the channel is closed and must match exactly; this is what catches
    // rows that stopped early. For 501 rows of 751 columns the cells take 752,502 bytes behind the
    // header. The product is 64-bit because 32,768 x 32,768 cells of two bytes exceed int32_t.
    const bool complete = written == kReliefHeaderSize / 2 &&
                          GetFileSizeBytes(temporary) == kReliefHeaderSize + cells * int64_t{sizeof(int16_t)};
    // An error already reported by the channel layer is kept; the general block error only fills
    // in when there is none.
    if (!complete && CalcErrorCode == 0) CalcErrorCode = kErrBlock;
    if (!complete || !ReplaceUserFileWith(temporary, file)) RemoveStaleSaveTemporary(file);
}

void CreateDefaultFloatRelief(uint16_t rows, uint16_t columns, float cellX, float cellY, float x0, float y0,
                              const std::string& path, float fill) {
    // The snapshots go before anything is written, so they are gone even when the new file fails.
    DeleteRoTmrFiles();
    TReliefHeader h{};
    h.Format = kReliefFormatFloat;
    h.HeightKind = kHeightKindFloat;
    h.Rows = rows;
    h.Columns = columns;
    h.MinRaw = 0;
    h.MaxRaw = 1;
    h.CellSizeX = cellX;
    h.CellSizeY = cellY;
    h.ZStep = 1.0f;
    h.OriginX = x0;
    h.OriginY = y0;
    h.MinHeight = fill;
    h.MaxHeight = fill + kNewFloatReliefSpan;
    h.Title = kNewReliefTitle;
    // Written to a temporary that replaces the file only when complete.
    const std::string temporary = SaveTemporaryName(path);
    RemoveStaleSaveTemporary(path);
    TFileVar f;
    AssignFile(f, temporary);
    // Records are four bytes, one float each: the header counts as a quarter of its size and a row
    // as its number of columns.
    RewriteWithStatus(f, 4);
    if (ReliefStatus == 0) {
        int32_t written = 0;
        BlockWriteWithStatus(f, &h, kReliefHeaderSize / 4, written);
        // One prepared row is written again for each raster row. It has at least one element so
        // that its data stays valid with zero columns; the loop then writes nothing.
        const std::vector<float> row(std::max<size_t>(columns, 1), fill);
        for (int32_t r = 0; r < rows && ReliefStatus == 0 && columns > 0; ++r)
            BlockWriteWithStatus(f, row.data(), columns, written);
    }
    CloseWithStatus(f);
    // The replacement is tried only when status is still 0 after the close, so a failure on
    // closing also keeps the old file.
    if (ReliefStatus != 0 || !ReplaceReliefFileQuiet(temporary, path)) RemoveStaleSaveTemporary(path);
}

void CreateNewRelief(uint16_t rows, uint16_t columns, int16_t fill, uint16_t maxRaw, float cellX, float cellY,
                     float zStep, float x0, float y0, float z0, const std::string& target) {
    // In this mode fill, maxRaw, zStep, z0 and target have no effect: the file is the float
    // working file, flat at 0 mm.
    if (FloatReliefMode) {
        CreateDefaultFloatRelief(rows, columns, cellX, cellY, x0, y0, GetFloatReliefPath(), 0.0f);
        return;
    }
    // A relief made beside the working one leaves the snapshots to the caller, which deletes
    // them when it takes the relief.
    if (target.empty()) DeleteRoTmrFiles();
    TReliefHeader header{};
    // The limit comes before the cast, as a maxRaw above 32,767 would turn negative in int16_t.
    BuildReliefHeader(header, rows, columns, fill, static_cast<int16_t>(std::min<uint16_t>(maxRaw, 32767)), cellX,
                      cellY, zStep, x0, y0, z0, kNewReliefTitle);
    WriteFlatRelief(header, fill, target);
}

void CreateReliefForFrame(float z0, float height, float cellX, float cellY, const std::string& target,
                          const std::string& source) {
    const TPlate p = PlateOfRect();
    // Written as a negated comparison so that NaN is turned away too. This return creates nothing
    // and leaves CalcErrorCode alone.
    if (!(cellX > 0.0f) || !(cellY > 0.0f)) return;
    cellX = CellWithinLimit(p.W, cellX);
    cellY = CellWithinLimit(p.H, cellY);
    const float zStep = PickZStep(2.0f * height);
    // Truncates, so the last point never lies beyond the plate edge: 101 mm with cells of 3 mm
    // gives 33 + 1 = 34 points spanning 99 mm, where rounding would give 35 points spanning 102
    // mm.
    const auto count = [](float size, float cell) {
        return static_cast<uint16_t>(std::min(std::trunc(size / cell) + 1.0f, static_cast<float>(kNewReliefMaxPoints)));
    };
    const uint16_t rows = count(p.H, cellY), columns = count(p.W, cellX);
    // The name shown in the refusal box: source first, then target, then the working relief. It
    // does not decide which file is written.
    const std::string named = !source.empty() ? source : !target.empty() ? target : std::string(ReliefFileName);
    if (!ReliefSizeAccepted(named, rows, columns, FloatReliefMode ? 4 : 2)) {
        CalcErrorCode = 1;
        return;
    }
    CreateNewRelief(rows, columns, 0, RawOfHeight(height, zStep), cellX, cellY, zStep, p.X0, p.Y0, z0, target);
}

void SelectCurrentLayer(uint16_t layer, bool redraw) {
    // Choosing the current layer again returns here, so no redraw happens even when redraw is set.
    // The bound also protects the LayerVisible index below.
    if (layer >= kLayerFlagCount || static_cast<int16_t>(layer) == ReliefObjectLayer) return;
    // The old layer's records must be counted while ReliefObjectFileName still names its file, so
    // this comes before the switch. The range test covers a current layer that is no valid index.
    if (ReliefObjectLayer >= 0 && ReliefObjectLayer < kLayerFlagCount)
        LayerRecordCount[ReliefObjectLayer] = RecordsOf(ReliefObjectFileName.str());
    ReliefObjectLayer = static_cast<int16_t>(layer);
    TScreenSettings settings{};
    // The section is read whole, changed in one field and written back, so the other screen
    // settings survive.
    ReadParamSection(kScreenSection, &settings, sizeof settings);
    settings.ReliefObjectLayer = static_cast<int16_t>(layer);
    WriteParamSection(kScreenSection, &settings, sizeof settings);
    ReliefObjectLayerVisible = LayerVisible[layer];
    ReliefObjectFileName = LayerFileName(layer);
    if (redraw) RedrawView("", kReliefRedrawMode);
}

void RunNewReliefPictureDialog(float& reliefHeight, uint8_t variant, bool centred, float z0, int16_t cellChoice,
                               float cellX, float cellY, int16_t& countX, int16_t& countY, const std::string& target,
                               const std::string& source) {
    // A working copy: PlateRect itself changes only in SetPlateAndRedraw at the end, so the
    // returns before it leave the plate as it was.
    TPlate p = PlateOfRect();
    float proposedX = DefaultCell(p), proposedY = proposedX;
    if (cellChoice == 1) {
        proposedX /= 4.0f;
        proposedY /= 4.0f;
    } else if (cellChoice == 2) {
        proposedX = cellX;
        proposedY = cellY;
    }
    const float proposed = proposedX;

    // Rows are read back by index after the form closes. Rows 0 to 7 are fixed, while row 8 is the
    // layer in variant 1 and the X count in variant 2, so a changed order must be followed in the
    // reading code below.
    TParamForm form{};
    const auto text = [](int16_t n) { return GetMessageText(n, -39); };
    SetNewReliefField(form[0], text(kMsgNewReliefX0), p.X0, kFieldLimit, -kFieldLimit, 'S', kNumberFlag);
    SetNewReliefField(form[1], text(kMsgNewReliefY0), p.Y0, kFieldLimit, -kFieldLimit, 'S', kNumberFlag);
    SetNewReliefField(form[2], text(kMsgNewReliefZ0), z0, kFieldLimit, -kFieldLimit, 'S', kNumberFlag);
    SetNewReliefField(form[3], text(kMsgNewReliefWidth), p.W, kFieldLimit, kMinSize, 'S', kNumberFlag);
    SetNewReliefField(form[4], text(kMsgNewReliefDepth), p.H, kFieldLimit, kMinSize, 'S', kNumberFlag);
    SetNewReliefField(form[5], text(kMsgNewReliefHeight), reliefHeight, kFieldLimit, kMinHeight, 'S', kNumberFlag);
    SetNewReliefField(form[6], text(kMsgNewReliefCellX), proposedX, kFieldLimit, kMinCell, 'S', kNumberFlag);
    SetNewReliefField(form[7], text(kMsgNewReliefCellY), proposedY, kFieldLimit, kMinCell, 'S', kNumberFlag);
    int16_t count = 8;
    if (variant == 1) {
        SetNewReliefField(form[8], text(kMsgReliefObjectsLayer), ReliefObjectLayer, MaxLayer, 0, 'I', kWholeFlag);
        count = 9;
    } else if (variant == 2) {
        SetNewReliefField(form[8], text(kMsgNewReliefCountX), countX, kMaxCount, 0, 'I', kWholeFlag);
        SetNewReliefField(form[9], text(kMsgNewReliefCountY), countY, kMaxCount, 0, 'I', kWholeFlag);
        count = 10;
    }
    RunParameterFormPictured(text(kMsgNewReliefCaption), form, count, kNewReliefPicture, kNewReliefPictureX,
                             kNewReliefPictureY);
    if (ExitCode(form) == kFormCancelled) {
        CalcErrorCode = 1;
        return;
    }
    p.X0 = form[0].Value;
    p.Y0 = form[1].Value;
    z0 = form[2].Value;
    p.W = form[3].Value;
    p.H = form[4].Value;
    // Handed back as soon as the form is accepted, so the caller sees the new height even if the
    // question about the cells is cancelled afterwards.
    reliefHeight = form[5].Value;
    cellX = form[6].Value;
    cellY = form[7].Value;
    if (variant == 2) {
        countX = static_cast<int16_t>(std::nearbyint(+form[8].Value));
        countY = static_cast<int16_t>(std::nearbyint(+form[9].Value));
    }
    // A centred relief spreads its height half above and half below the middle, so the step has to
    // cover the height once; otherwise twice the height is used.
    const float zStep = PickZStep(centred ? reliefHeight : 2.0f * reliefHeight);

    // The entered cell against the nearest one that divides the side evenly: 100 mm with cells of
    // 3 mm gives 33 cells of 3.0303 mm.
    const float fittedX = p.W / CellCount(p.W, cellX), fittedY = p.H / CellCount(p.H, cellY);
    const float nX = std::trunc(p.W / cellX) + 1.0f, nY = std::trunc(p.H / cellY) + 1.0f;
    bool takeFitted = cellX == proposed && cellY == proposed;
    // The difference is judged over the full row of points, not per cell, so a tiny deviation that
    // adds up still counts. In the example 34 x 3 = 102 and 34 x 3.0303 = 103.03 differ, so the
    // question is asked.
    if (!takeFitted && RoundToThousandths(nX * cellX) == RoundToThousandths(nX * fittedX) &&
        RoundToThousandths(nY * cellY) == RoundToThousandths(nY * fittedY))
        takeFitted = true;
    if (takeFitted) {
        cellX = fittedX;
        cellY = fittedY;
    } else {
        const int16_t answer = AskFittedCells(p, cellX, cellY);
        if (answer == 0 || answer == kCancelled) {
            CalcErrorCode = 1;
            return;
        }
        if (answer == kTakeFittedCells) {
            cellX = fittedX;
            cellY = fittedY;
        } else if (answer == kKeepCellsChangeSize) {
            // Keeps the entered cell and moves the far edge instead: 33 cells of 3 mm make the 100
            // mm side 99 mm. The origin stays.
            p.W = CellCount(p.W, cellX) * cellX;
            p.H = CellCount(p.H, cellY) * cellY;
        }
    }
    // Done only after the form and the question, so cancelling either leaves the layer alone.
    // Negative values are raised to 0 before the unsigned cast.
    if (variant == 1) SelectCurrentLayer(static_cast<uint16_t>(std::max(0.0f, std::nearbyint(+form[8].Value))), false);
    // Limited last, because a cell that fits the side evenly can still be too fine for the point
    // limit.
    cellX = CellWithinLimit(p.W, cellX);
    cellY = CellWithinLimit(p.H, cellY);
    const uint16_t columns = PointCount(p.W, cellX), rows = PointCount(p.H, cellY);
    const std::string named = !source.empty() ? source : !target.empty() ? target : std::string(ReliefFileName);
    if (!ReliefSizeAccepted(named, rows, columns, FloatReliefMode ? 4 : 2)) {
        CalcErrorCode = 1;
        return;
    }
    if (!centred) {
        CreateNewRelief(rows, columns, 0, RawOfHeight(reliefHeight, zStep), cellX, cellY, zStep, p.X0, p.Y0, z0,
                        target);
    } else {
        // The cells start one raw unit below -m, the mirror of the largest value, and the base
        // moves up by half the height. With a height of 10 mm and a step of 0.5 mm, m is 10, the
        // fill is -11 and the base is z0 + 5. As m is at most 32,767, the fill stays within
        // int16_t.
        const uint16_t m = RawOfHeight(reliefHeight / 2.0f, zStep);
        CreateNewRelief(rows, columns, static_cast<int16_t>(-m - 1), m, cellX, cellY, zStep, p.X0, p.Y0,
                        z0 + reliefHeight / 2.0f, target);
    }
    SetPlateAndRedraw(p);
}

void RunNewReliefSizeDialog(float& reliefHeight, bool quarterCells, float z0) {
    const TPlate p = PlateOfRect();
    float cell = DefaultCell(p);
    if (quarterCells) cell /= 4.0f;
    TParamForm form{};
    SetNewReliefField(form[0], GetMessageText(kMsgCellSize, -39) + " [mm]:", cell, kFieldLimit, kMinCell, 'S',
                      kNumberFlag);
    SetNewReliefField(form[1], GetMessageText(kMsgNewReliefHeight, -39), reliefHeight, kFieldLimit, kMinHeight, 'S',
                      kNumberFlag);
    SetNewReliefField(form[2], GetMessageText(kMsgReliefObjectsLayer, -39), ReliefObjectLayer, MaxLayer, 0, 'I',
                      kWholeFlag);
    const std::string caption = GetMessageText(kMsgNewReliefCaption, -39);
    while (true) {
        RunParameterFormPictured(caption, form, 3, kNewReliefPicture, kNewReliefPictureX, kNewReliefPictureY);
        // LastField counts from 1, so 3 is form[2], the layer row. Any other exit ends the loop,
        // and below it only the cancel code prevents the creation.
        if (ExitCode(form) != kFormF2 || LastField(form) != 3.0f) break;
        uint16_t layer = static_cast<uint16_t>(std::max<int16_t>(ReliefObjectLayer, 0));
        if (ChooseLayer(layer)) SelectCurrentLayer(layer, false);
        // The cell and height already typed stay in the form; only the layer row gets a new value
        // before it is shown again.
        form[0].Decimals = kNumberFlag;
        form[1].Decimals = kNumberFlag;
        form[2].Value = ReliefObjectLayer;
        form[2].Decimals = kWholeFlag;
        TrackUntilButtonsReleased();
    }
    if (ExitCode(form) == kFormCancelled) {
        CalcErrorCode = 1;
        return;
    }
    float cellX = form[0].Value, cellY = cellX;
    reliefHeight = form[1].Value;
    const float zStep = PickZStep(2.0f * reliefHeight);
    // The one entered cell is fitted to each side separately and without a question, so the cells
    // may end up slightly oblong: 3 mm on a plate of 100 x 200 mm gives 100 / 33 = 3.0303 and 200
    // / 67 = 2.9851.
    cellX = CellWithinLimit(p.W, p.W / CellCount(p.W, cellX));
    cellY = CellWithinLimit(p.H, p.H / CellCount(p.H, cellY));
    SelectCurrentLayer(static_cast<uint16_t>(std::max(0.0f, std::nearbyint(+form[2].Value))), false);
    CreateNewRelief(PointCount(p.H, cellY), PointCount(p.W, cellX), 0, RawOfHeight(reliefHeight, zStep), cellX,
                    cellY, zStep, p.X0, p.Y0, z0);
    RedrawInRect("", PlateRect, kReliefRedrawMode);
}

void RunNewReliefDialog() {
    CalcErrorCode = 0;
    TReliefDisplaySettings settings{};
    ReadParamSection(kReliefDisplaySection, &settings, sizeof settings);
    float height = settings.Value0;
    // A stored height that is not finite would spoil the Z step and the form, so the smallest
    // allowed height stands in.
    if (!std::isfinite(height)) height = kMinHeight;
    if (settings.Byte4 != 0) {
        RunNewReliefSizeDialog(height, false, 0.0f);
    } else {
        // Placeholders for the reference parameters; variant 1 neither shows nor changes the
        // counts.
        int16_t countX = 0, countY = 0;
        RunNewReliefPictureDialog(height, 1, false, 0.0f, 0, 0.0f, 0.0f, countX, countY);
    }
    // Read again rather than reusing the copy from before the dialog, so that a change made to the
    // section meanwhile is not overwritten. This also runs after a cancel.
    ReadParamSection(kReliefDisplaySection, &settings, sizeof settings);
    settings.Value0 = height;
    WriteParamSection(kReliefDisplaySection, &settings, sizeof settings);
}

void RunNewReliefCommand() {
    RunNewReliefDialog();
    UpdateTitleLine(kReliefTitleVersion);
    // The dialog cleared CalcErrorCode at its start, so 0 here means this run was neither
    // cancelled nor failed with a code. The title line above is refreshed in either case.
    if (CalcErrorCode == 0 && RecordsOf(ReliefObjectFileName.str()) > 0) RecomputeReliefFunctionsHook(1);
}

}  // namespace zevo
