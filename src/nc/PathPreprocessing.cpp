/*
 * Rewrites a path file of vector records into a work file before NC output. The two dialect
 * routines stream the source block by block: one turns the coordinates in RecordBuffer and draws
 * them, the other scans for contours through one file handle and copies each through a second once
 * its extents are known. Arc fitting leaves the work to two hooks and then points
 * state.PathFileName at the result.
 */
#include "nc/PathPreprocessing.h"

#include <cstdint>
#include <numbers>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

// Both hooks are asked for IsFilled before use: without this one the path is fitted unsnapped,
// without the next no fitting takes place at all.
Hook<void(const std::string& pathFile, int mode, float step)> SnapAndCleanPathFileHook;
Hook<void(const std::string& source, const std::string& dest, int mode, float limit, float tolerance,
          float maxAngle)>
    FitArcsToPolylinesHook;

namespace {

// The files are opened with this as their block unit, so counts and seek positions are in records,
// not bytes.
constexpr uint16_t kRecordSize = sizeof(TVectorRecord);
constexpr uint16_t kExtentsHeadRecords = 13;
constexpr float kMaxFittedRadius = 10000.0f;
constexpr uint8_t kReadOnly = 0;

bool OpenForReading(TFileVar& file, const std::string& name) {
    AssignFileChecked(file, name);
    ResetFileChecked(file, kRecordSize, kReadOnly);
    return file.IsOpen();
}

bool OpenForWriting(TFileVar& file, const std::string& name) {
    AssignFileChecked(file, name);
    RewriteFileChecked(file, kRecordSize);
    return file.IsOpen();
}

// Records written through a buffer of one block, written whenever it is full and at the end.
class BufferedRecordWriter {
public:
    explicit BufferedRecordWriter(TFileVar& file) : file_(file), records_(kBlockRecords) {}
    void Put(const TVectorRecord& record) {
        if (used_ == records_.size()) Flush();
        records_[used_++] = record;
    }
    // Nothing flushes on destruction, so the owner has to call this after the last Put and before
    // closing the file.
    void Flush() {
        if (used_ == 0) return;
        uint16_t written = 0;
        BlockWriteChecked(file_, records_.data(), static_cast<uint16_t>(used_), written);
        used_ = 0;
    }

private:
    TFileVar& file_;
    std::vector<TVectorRecord> records_;
    size_t used_ = 0;
};

// Reads records by index from a file opened on its own, a block at a time; the indexes
// asked for grow, so every record is read about once.
class RecordRangeReader {
public:
    explicit RecordRangeReader(TFileVar& file) : file_(file), records_(kBlockRecords) {}
    bool Get(int64_t index, TVectorRecord& record) {
        // The buffer holds records start_ to start_ + count_ - 1. An index outside loads a new
        // block that begins exactly there; when nothing is read, the caller's record stays as it
        // was.
        if (index < start_ || index >= start_ + count_) {
            SeekFile(file_, index);
            CheckIOResult();
            uint16_t got = 0;
            BlockReadChecked(file_, records_.data(), kBlockRecords, got);
            start_ = index;
            count_ = got;
            if (got == 0) return false;
        }
        record = records_[static_cast<size_t>(index - start_)];
        return true;
    }

private:
    TFileVar& file_;
    std::vector<TVectorRecord> records_;
    int64_t start_ = 0;
    int64_t count_ = 0;
};

void Widen(TExtentsPair2D& extents, const TVectorRecord& r) {
    if (r.X < extents.Min.X) extents.Min.X = r.X;
    if (r.X > extents.Max.X) extents.Max.X = r.X;
    if (r.Y < extents.Min.Y) extents.Min.Y = r.Y;
    if (r.Y > extents.Max.Y) extents.Max.Y = r.Y;
}

bool IsContourStart(uint8_t op) { return op == op::ContourStart || op == op::RapidMove; }
bool IsContourPoint(uint8_t op) { return op == op::Point || op == op::Point3D; }

}  // namespace

// ---- Dialect 46: the turned path ------------------------------------------------------------

bool TurnPathForDialect46(const std::string& sourceFile, const std::string& destFile) {
    // Opening the destination for writing would empty the source if both were the same file.
    if (sourceFile == destFile) return false;
    TFileVar source, dest;
    if (!OpenForReading(source, sourceFile)) return false;
    if (!OpenForWriting(dest, destFile)) {
        CloseFileChecked(source);
        return false;
    }
    RecordBufferHold hold;

    // Stage 1: the extents from the head of the file, the plate where a corner is missing.
    float minX = PlateRect.X1, minY = PlateRect.Y1, maxX = PlateRect.X2, maxY = PlateRect.Y2;
    uint16_t got = 0;
    BlockReadChecked(source, RecordBuffer, kExtentsHeadRecords, got);
    // Each corner found replaces its own half of the PlateRect default. The scan ends at the first
    // ExtentsMax, so an ExtentsMin counts only when it stands before it.
    for (uint16_t i = 0; i < got; ++i) {
        const TVectorRecord& r = RecordBuffer[i];
        if (r.Op == op::ExtentsMin) {
            minX = r.X;
            minY = r.Y;
        } else if (r.Op == op::ExtentsMax) {
            maxX = r.X;
            maxY = r.Y;
            break;
        }
    }
    SeekFile(source, 0);
    CheckIOResult();

    // Stage 2: a view of the turned extents.
    TWorldRect view;
    view.Op1 = op::ExtentsMin;
    // Negating Y swaps its ends: extents X 0 to 100, Y 0 to 50 become X -50 to 0, Y 0 to 100.
    view.X1 = -maxY;
    view.Y1 = minX;
    view.Op2 = op::ExtentsMax;
    view.X2 = -minY;
    view.Y2 = maxX;
    SetViewWindow(view);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);

    // Stage 3: the copy, turned and drawn.
    do {
        BlockReadChecked(source, RecordBuffer, kBlockRecords, got);
        for (uint16_t i = 0; i < got; ++i) {
            TVectorRecord& r = RecordBuffer[i];
            switch (r.Op) {
            case op::Point:
            case op::Point3D:
            case op::ContourStart:
            case op::RapidMove: {
                // X is saved because it is overwritten before Y takes it; (10, 3) becomes (-3,
                // 10). The change is made in RecordBuffer itself, which is then written out.
                const float x = r.X;
                r.X = -r.Y;
                r.Y = x;
                if (IsContourPoint(r.Op)) LineToWorld(r.X, r.Y);
                else MoveToWorld(r.X, r.Y);
                break;
            }
            case op::ColourRecord:
                SetDrawMode(platform::R2_COPYPEN, GetColourRecordColour(r));
                break;
            default:
                break;
            }
        }
        uint16_t written = 0;
        if (got > 0) BlockWriteChecked(dest, RecordBuffer, got, written);
        if (written < got) break;
    } while (got == kBlockRecords);

    CloseFileChecked(dest);
    CloseFileChecked(source);
    return true;
}

// ---- Dialect 55: centring records ---------------------------------------------------------------

bool AddRotaryCentringRecords(const std::string& sourceFile, const std::string& destFile, float rotaryFactor) {
    if (sourceFile == destFile) return false;
    // The source is open twice because the copy goes back to a group's start while the scan is
    // already further on, and each needs its own position.
    TFileVar scanFile, copyFile, dest;
    if (!OpenForReading(scanFile, sourceFile)) return false;
    if (!OpenForReading(copyFile, sourceFile) || !OpenForWriting(dest, destFile)) {
        if (copyFile.IsOpen()) CloseFileChecked(copyFile);
        CloseFileChecked(scanFile);
        return false;
    }
    RecordBufferHold hold;
    BufferedRecordWriter out(dest);
    RecordRangeReader group(copyFile);
    TExtentsPair2D extents;
    InitBounds2D(extents);

    // A group of more than one record: turned to, positioned over, copied and closed.
    const auto writeGroup = [&](int64_t first, int64_t last) {
        if (first >= last) return;
        // With X from 20 to 60, Y from 10 to 30 and a factor of 3 the centre is (40, 20); the turn
        // record gets 60 and 20, the centring record 40 and 20.
        const float cx = (extents.Min.X + extents.Max.X) / 2.0f;
        const float cy = (extents.Min.Y + extents.Max.Y) / 2.0f;
        out.Put(TVectorRecord{op::RotaryTurn, cy * rotaryFactor, cy, 0.0f});
        out.Put(TVectorRecord{op::CentringStart, cx, cy, 0.0f});
        TVectorRecord r{};
        for (int64_t k = first; k <= last && group.Get(k, r); ++k) out.Put(r);
        out.Put(TVectorRecord{op::CentringEnd, 0.0f, 0.0f, 0.0f});
    };

    // Counts records over the whole file, not within a block, so a group may cross block borders.
    int64_t index = 0;
    int64_t groupStart = -1;
    uint16_t got = 0;
    do {
        BlockReadChecked(scanFile, RecordBuffer, kBlockRecords, got);
        for (uint16_t i = 0; i < got; ++i, ++index) {
            const TVectorRecord& r = RecordBuffer[i];
            if (IsContourPoint(r.Op)) {
                // Points of an open group only widen the extents here; writeGroup fetches them
                // later, as the centre has to stand before them in the output.
                if (groupStart >= 0) Widen(extents, r);
                else out.Put(r);
            } else if (IsContourStart(r.Op)) {
                if (groupStart >= 0) writeGroup(groupStart, index - 1);
                groupStart = index;
                InitBounds2D(extents);
                Widen(extents, r);
            } else {
                // The open group goes out before this record to keep the order of the file. With
                // groupStart at -1, points that follow are written directly.
                if (groupStart >= 0) writeGroup(groupStart, index - 1);
                groupStart = -1;
                out.Put(r);
            }
        }
    } while (got == kBlockRecords);
    // No record closes the last group; index is now the record count, so index - 1 is its final
    // record.
    if (groupStart >= 0) writeGroup(groupStart, index - 1);
    out.Flush();

    CloseFileChecked(dest);
    CloseFileChecked(copyFile);
    CloseFileChecked(scanFile);
    return true;
}

// ---- Arc fitting -------------------------------------------------------------------------------------

void FitArcsBeforeNcOutput(TNcGeneratorState& state) {
    const int dialect = state.Dialect;
    if (state.RotaryActive || DialectRecordOf(state).SpecialForm == 1 || dialect == 100 || dialect == 102) return;
    TGeneralSettings settings{};
    ReadParamSection(kGeneralSection, &settings, sizeof settings);
    const float tolerance = settings.ArcFitTolerance;
    // Written this way round so that a NaN tolerance also ends here.
    if (!(tolerance > 0.0f)) return;
    if (!FitArcsToPolylinesHook.IsFilled()) return;

    const float maxAngle = dialect == 4 ? kDialect4MaxArcAngle : static_cast<float>(2.0 * std::numbers::pi);
    std::string source = state.PathFileName;
    if (SnapAndCleanPathFileHook.IsFilled()) {
        // Snapping rewrites its file: it works on a copy, never on the caller's path.
        const std::string copy = WorkFilePath(kSnappedPathFile);
        // When the copy fails, source keeps the caller's path and the fitting runs on that,
        // unsnapped.
        if (CopyVectorFileWhole(source, copy)) {
            const bool fine = dialect == 25 || dialect == 26 || dialect == 45 || dialect == 81;
            SnapAndCleanPathFileHook(copy, 1, fine ? 0.0001f : 0.001f);
            source = copy;
        }
    }
    const std::string fitted = WorkFilePath(kScratchFile);
    // Cleared first, or a 1 left by earlier work would be taken for Escape below.
    CalcErrorCode = 0;
    FitArcsToPolylinesHook(source, fitted, 1, kMaxFittedRadius, tolerance, maxAngle);
    state.PathFileName = fitted;
    // Escape stops the fitting with part of the path converted (CalcErrorCode 1).
    if (CalcErrorCode == 1) state.Stopped = 1;
}

}  // namespace zevo
