/*
 * Resizes and repositions the relief through its header, whose cell sizes, Z step and origins turn
 * cell indices and raw values into lengths. The scaling entry points read a header, let
 * ApplyReliefScale change it and write it back only when that returns true; for a float relief the
 * cells on disk are multiplied too. The layout functions take extents and header together from
 * ReadLayoutHeader, then shift the origins, with or without PlateRect. The zero-point pair
 * translates between extents and a code that selects the origins.
 */
#include "relief/ReliefScaling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefMemory.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "relief/NewRelief.h"
#include "relief/ReliefCommands.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr float kZeroTolerance = 0.001f;
// The header's length in four-byte records, the unit in which ScaleFloatReliefCells addresses its
// file: 128 / 4 = 32.
constexpr int32_t kFloatHeaderRecords = kReliefHeaderSize / 4;

}  // namespace

// ---- Scaling --------------------------------------------------------------------------------------

bool ApplyReliefScale(TReliefHeader& header, const std::string& name, char kind, float x, float y, float z,
                      float& factor) {
    factor = 1.0f;
    const bool bySize = kind == kScaleBySize;
    // Sizes in mm are spread over Columns - 1 and Rows - 1 cell steps: one row or column
    // has no step to spread them over.
    if (bySize && (header.Columns < 2 || header.Rows < 2)) return false;
    if (bySize) {
        // For example, 101 columns across 200 mm have 100 steps, so the cell size becomes 2 mm.
        header.CellSizeX = x / static_cast<float>(header.Columns - 1);
        header.CellSizeY = y / static_cast<float>(header.Rows - 1);
    } else {
        header.CellSizeX = header.CellSizeX * x / 100.0f;
        header.CellSizeY = header.CellSizeY * y / 100.0f;
    }
    if (header.HeightKind == kHeightKindFloat) {
        // Float cells hold the heights themselves, so the scale is a multiplier rather than a new
        // ZStep: a span of 4 mm resized to 10 mm gives 2.5. A flat relief keeps factor 1 for both
        // kinds, percentages included.
        const float span = GetReliefMaxMm(header) - GetReliefMinMm(header);
        if (span > 0.0f) factor = bySize ? z / span : z / 100.0f;
        if (std::abs(factor - 1.0f) > kScaleFactorTolerance) ScaleFloatReliefCells(header, name, factor);
        return true;
    }
    const float oldStep = header.ZStep;
    if (bySize) {
        const int32_t span = header.MaxRaw - header.MinRaw;
        // Raw heights 0 to 500 resized to 10 mm give a step of 0.02. A flat relief has no span to
        // divide by, so z itself becomes the step.
        header.ZStep = span >= 1 ? z / static_cast<float>(span) : z;
    } else {
        header.ZStep = header.ZStep * z / 100.0f;
    }
    factor = header.ZStep / oldStep;
    return true;
}

void ScaleFloatReliefCells(TReliefHeader& header, const std::string& name, float factor) {
    ReliefStatus = 0;
    TFileVar f;
    AssignFile(f, name);
    ResetWithStatus(f, 4, 2);
    if (ReliefStatus != 0) return;
    int32_t done = 0;
    // Stores the header with the height range it had on entry. The range is multiplied only in
    // memory at the end, so the caller has to write the header again, as both scaling entry points
    // do through ApplyReliefScale.
    BlockWriteWithStatus(f, &header, kFloatHeaderRecords, done);
    const int32_t columns = header.Columns;
    std::vector<float> row(static_cast<size_t>(std::max(columns, 1)));
    // On the first pass done still holds the count of the header write, so a failed header write
    // stops the loop before any cell changes.
    for (int32_t r = 0; r < header.Rows && columns > 0 && done > 0; ++r) {
        const int64_t at = kFloatHeaderRecords + static_cast<int64_t>(r) * columns;
        SeekFile(f, at);
        BlockReadWithStatus(f, row.data(), columns, done);
        if (done < columns) break;
        // Values at or below kFloatReliefEmpty mark cells without a height; multiplying one could
        // turn the marker into a height.
        for (float& v : row)
            if (v > kFloatReliefEmpty) v *= factor;
        // The read has moved the position one row on, so it must go back before the same row is
        // written.
        SeekFile(f, at);
        BlockWriteWithStatus(f, row.data(), columns, done);
        if (done < columns) break;
    }
    CloseWithStatus(f);
    header.MinHeight *= factor;
    header.MaxHeight *= factor;
}

void ScaleReliefHeader(char kind, float x, float y, float z) {
    TReliefHeader h{};
    ReadReliefHeader(ReliefFileName, h);
    if (h.Rows == 0 || h.Columns == 0) return;
    float factor = 1.0f;
    if (ApplyReliefScale(h, ReliefFileName, kind, x, y, z, factor)) WriteReliefHeader(ReliefFileName, h);
}

void ScaleFloatReliefFile(const std::string& name, char kind, float x, float y, float z, float& factor) {
    // Set before the early returns, so a file that cannot be read leaves the caller a neutral
    // factor.
    factor = 1.0f;
    TReliefHeader h{};
    ReadReliefHeaderQuiet(name, h);
    if (ReliefStatus != 0 || h.Rows == 0 || h.Columns == 0) return;
    if (ApplyReliefScale(h, name, kind, x, y, z, factor)) WriteReliefHeaderQuiet(name, h);
}

// ---- Layout ---------------------------------------------------------------------------------------

void GetWorkingReliefBox(TExtentsPair& box) {
    if (FloatReliefMode != 0) {
        GetReliefFileBox(GetFloatReliefPath(), box);
        return;
    }
    GetCurrentReliefExtents(box, ReliefZAbsolute != 0);
}

void ZoomToReliefMode(bool redraw) {
    TExtentsPair box{};
    GetWorkingReliefBox(box);
    // Tested before PlateRect is touched, so a degenerate relief cannot replace the saved plate.
    if (box.Min.Op == op::Empty) return;
    PlateRect.X1 = box.Min.X;
    PlateRect.Y1 = box.Min.Y;
    PlateRect.X2 = box.Max.X;
    PlateRect.Y2 = box.Max.Y;
    SavePlateSettings();
    if (redraw)
        RedrawInRect("", PlateRect, kReliefRedrawMode);
    else
        SetViewWindow(PlateRect);
}

void ZoomToRelief() { ZoomToReliefMode(true); }

namespace {

// The working file's header for a layout change; false when it cannot be read whole.
bool ReadLayoutHeader(TReliefHeader& h, TExtentsPair& box) {
    GetCurrentReliefExtents(box, ReliefZAbsolute != 0);
    if (box.Min.Op == op::Empty) return false;
    if (ReliefFileSizeOnDisk(ReliefFileName) <= kReliefHeaderSize * 2) return false;
    ReadReliefHeader(ReliefFileName, h);
    return h.Rows != 0 && h.Columns != 0;
}

}  // namespace

void CentreReliefOnPlate() {
    TReliefHeader h{};
    TExtentsPair box{};
    if (!ReadLayoutHeader(h, box)) return;
    // Subtracts the distance between the two centres: a relief from 0 to 100 on a plate from 0 to
    // 300 has centres 50 and 150, so OriginX grows by 100.
    h.OriginX -= (box.Min.X + box.Max.X) / 2.0f - (PlateRect.X1 + PlateRect.X2) / 2.0f;
    h.OriginY -= (box.Min.Y + box.Max.Y) / 2.0f - (PlateRect.Y1 + PlateRect.Y2) / 2.0f;
    WriteReliefHeader(ReliefFileName, h);
    RedrawInRect("", PlateRect, kReliefRedrawMode);
}

void CentreReliefAndPlateOnZero() {
    TReliefHeader h{};
    TExtentsPair box{};
    if (!ReadLayoutHeader(h, box)) return;
    // Taken before the edges are overwritten, so the plate keeps its size: 400 wide becomes -200
    // to 200.
    const float width = PlateRect.X2 - PlateRect.X1, height = PlateRect.Y2 - PlateRect.Y1;
    PlateRect.X1 = -width / 2.0f;
    PlateRect.X2 = width / 2.0f;
    PlateRect.Y1 = -height / 2.0f;
    PlateRect.Y2 = height / 2.0f;
    SavePlateSettings();
    h.OriginX = -(box.Max.X - box.Min.X) / 2.0f;
    h.OriginY = -(box.Max.Y - box.Min.Y) / 2.0f;
    WriteReliefHeader(ReliefFileName, h);
    RedrawInRect("", PlateRect, kReliefRedrawMode);
}

// Nothing is redrawn here, unlike in the two centring functions; showing the move is left to the
// caller.
void MoveReliefOrigin(float dx, float dy) {
    TReliefHeader h{};
    TExtentsPair box{};
    if (!ReadLayoutHeader(h, box)) return;
    h.OriginX += dx;
    h.OriginY += dy;
    WriteReliefHeader(ReliefFileName, h);
}

// ---- Zero point -----------------------------------------------------------------------------------

int32_t ZeroPointCodeOfBox(const TExtentsPair& box) {
    const auto near0 = [](float v) { return std::abs(v) < kZeroTolerance; };
    // Tries the low edge, the centre and the high edge in that order, so an extent lying wholly
    // within the tolerance of zero gets code 0. An axis from -50 to 50 gives 1.
    const auto axis = [&](float lo, float hi, int32_t& code) {
        if (near0(lo))
            code = 0;
        else if (near0((lo + hi) / 2.0f))
            code = 1;
        else if (near0(hi))
            code = 2;
        else
            return false;
        return true;
    };
    int32_t x = 0, y = 0, z = 0;
    if (!axis(box.Min.X, box.Max.X, x) || !axis(box.Min.Y, box.Max.Y, y)) return kNoZeroPreset;
    // Z counts from the top (bottom at 0 is code 2); the bottom is tried first.
    if (!axis(box.Min.Z, box.Max.Z, z)) return kNoZeroPreset;
    z = 2 - z;
    // Each axis takes two bits. X and Y centred with the bottom at zero give 1 + 4 + 32 = 37; the
    // largest code is 2 + 8 + 32 = 42.
    return x + 4 * y + 16 * z;
}

bool ApplyZeroPointCode(TReliefHeader& header, const TExtentsPair& box, int32_t code, bool& zChanged) {
    zChanged = false;
    const int32_t x = code & 3, y = (code >> 2) & 3, z = (code >> 4) & 3;
    // The range test alone is not enough: 3 and 12 lie below 42 but hold the unused value 3 in a
    // two-bit field. kNoZeroPreset fails the range test.
    if (code < 0 || code > 42 || x > 2 || y > 2 || z > 2) return false;
    const float width = box.Max.X - box.Min.X, height = box.Max.Y - box.Min.Y;
    header.OriginX = x == 0 ? 0.0f : x == 1 ? -width / 2.0f : -width;
    header.OriginY = y == 0 ? 0.0f : y == 1 ? -height / 2.0f : -height;
    const float step = header.ZStep;
    // Computed from the raw range, not from the box, so an OriginZ already in the box's Z has no
    // effect. With raw heights 100 to 500 and a step of 0.01, the origin is -5 for the top, -3 for
    // the middle and -1 for the bottom.
    if (z == 0)
        header.OriginZ = -static_cast<float>(header.MaxRaw) * step;
    else if (z == 1)
        header.OriginZ = step * static_cast<float>(-header.MaxRaw - header.MinRaw) / 2.0f;
    else
        header.OriginZ = -static_cast<float>(header.MinRaw) * step;
    zChanged = true;
    return true;
}

void WriteReliefHeaderKeepCopy(const TReliefHeader& header) {
    // CopyWholeFile is true when the copy failed; a short write has shown message 8.
    if (CopyWholeFile(ReliefFileName, kReliefWorkBackupFile)) return;
    WriteReliefHeader(ReliefFileName, header);
}

}  // namespace zevo
