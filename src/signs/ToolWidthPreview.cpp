#include "signs/ToolWidthPreview.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Geometry.h"
#include "core/Colours.h"
#include "core/LayerVisibility.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/TurningSense.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "tooltable/ToolLibrary.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/PointReduction.h"
#include "toolpath/PolylineOffset.h"
#include "ui/ErrorReporter.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/WideLines.h"

namespace zevo {

std::vector<TToolRecord> PreviewTools;
uint8_t PreviewOptions = 0;

namespace {

constexpr int kCopyMode = platform::R2_COPYPEN;
constexpr uint16_t kActiveObjectsColour = 12;
constexpr uint16_t kFailedOffsetColour = 12;
constexpr uint8_t kWidthKnown = 255;
constexpr size_t kContourBlock = 1000;
constexpr size_t kPathBlock = 5000;
constexpr size_t kCollectorRoom = 5000;
constexpr float kClosedWithin = 0.001f;
constexpr float kSmallestOffsetWidth = 0.01f;
constexpr float kThinOnlyWidth = 0.0011f;
constexpr int16_t kOffsetTooShort = 100;
constexpr uint8_t kLineStartsMarked = 16;
constexpr uint16_t kNoPreviewPen = 0x8000;
constexpr int kCrossHatch = 8;

bool ReadRecordBlock(TFileVar& f, std::vector<TVectorRecord>& block, size_t room) {
    block.resize(room);
    int32_t done = 0;
    BlockReadLong(f, block.data(), static_cast<int32_t>(room), done);
    block.resize(static_cast<size_t>(std::max(done, 0)));
    return !block.empty();
}

bool WriteRecordsTo(const std::string& name, const std::vector<TVectorRecord>& records) {
    TFileVar f;
    AssignFileChecked(f, name);
    RewriteFileChecked(f, sizeof(TVectorRecord));
    if (!f.IsOpen()) return false;
    int32_t done = 0;
    if (!records.empty()) BlockWriteLong(f, records.data(), static_cast<int32_t>(records.size()), done);
    CloseFileChecked(f);
    return done == static_cast<int32_t>(records.size());
}

std::vector<TVectorRecord> ReadRecordsFrom(const std::string& name) {
    std::vector<TVectorRecord> records;
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    if (!f.IsOpen()) return records;
    records.resize(static_cast<size_t>(std::max(FileSizeChecked(f), 0)));
    int32_t done = 0;
    if (!records.empty()) BlockReadLong(f, records.data(), static_cast<int32_t>(records.size()), done);
    records.resize(static_cast<size_t>(std::max(done, 0)));
    CloseFileChecked(f);
    return records;
}

bool OutsideView(float minX, float minY, float maxX, float maxY) {
    return maxX < ViewMinX || minX > ViewMaxX || maxY < ViewMinY || minY > ViewMaxY;
}

void DrawCross(float minX, float minY, float maxX, float maxY) {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WorldToScreen(minX, minY, x1, y1);
    WorldToScreen(maxX, maxY, x2, y2);
    SetDrawMode(kCopyMode, kFailedOffsetColour);
    DrawLine(x1, y1, x2, y2);
    DrawLine(x1, y2, x2, y1);
}

void FillCrossHatched(const std::vector<TVectorRecord>& contour, uint16_t colour) {
    std::vector<platform::Point> points;
    points.reserve(contour.size());
    for (const TVectorRecord& r : contour) {
        int32_t x = 0, y = 0;
        WorldToScreenLong(r.X, r.Y, x, y);
        points.push_back(platform::Point{x, y});
    }
    if (points.size() < 3) return;
    SetDrawMode(kCopyMode, colour);
    SetFillStyle(kCrossHatch, colour);
    DrawPolygon(static_cast<int>(points.size()), points.data());
}

// A contour held in memory drawn with strokes of the width (mm), as DrawVectorFileThick
// draws a file, without a file between.
void DrawContourThick(const std::vector<TVectorRecord>& records, uint16_t colour, float width) {
    TThickLineState& s = ThickLine;
    UseGraphicArea(s);
    SetDrawMode(kCopyMode, colour);
    SetLineStyle(0, 0xFFFF, 1);
    SetFillStyle(1, colour);
    MoveToWorld(0, 0);
    const auto pixels = static_cast<int16_t>(std::clamp(std::lround(width * ViewScaleX), -32000L, 32000L));
    s.StartRadius = s.EndRadius = pixels;
    SetThickClipWindow(s);
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart) {
            MoveToWorld(r.X, r.Y);
        } else {
            s.TargetX = r.X;
            s.TargetY = r.Y;
            s.StartRadius = s.EndRadius = pixels;
            ThickLineToWorld(s);
        }
    }
    ResetClipWindow();
}

// The contours of a file without tool records, one at a time (see the header).
class ContourCollector {
public:
    ContourCollector(uint16_t colour, float width) : colour_(colour), width_(width) { records_.reserve(64); }

    void Add(const TVectorRecord& r) {
        if (r.Op == op::ContourStart) {
            if (records_.size() > 1) Finish();
            records_.clear();  // a start after a lone start replaces it
            records_.push_back(r);
            return;
        }
        if (r.Op == op::Point || r.Op == op::Point3D || r.Op == 17 || r.Op == 18) {
            if (records_.empty()) return;
            records_.push_back(r);
            if (records_.size() > kCollectorRoom) tooLong_ = true;
        }
    }
    void End() {
        if (records_.size() > 1) Finish();
        records_.clear();
    }

private:
    void Finish();

    std::vector<TVectorRecord> records_;
    uint16_t colour_;
    float width_;
    bool tooLong_ = false;
};

void ContourCollector::Finish() {
    float tag = records_.front().Z;
    if (tooLong_) tag = 0;
    tooLong_ = false;
    float minX = records_[0].X, maxX = minX, minY = records_[0].Y, maxY = minY;
    for (const TVectorRecord& r : records_) {
        minX = std::min(minX, +r.X);
        maxX = std::max(maxX, +r.X);
        minY = std::min(minY, +r.Y);
        maxY = std::max(maxY, +r.Y);
    }
    if (OutsideView(minX, minY, maxX, maxY)) return;
    const float w = width_;
    const TVectorRecord& first = records_.front();
    const TVectorRecord& last = records_.back();
    const bool closed = std::hypot(last.X - first.X, last.Y - first.Y) <= kClosedWithin;
    if (closed && (tag == -1 || tag == -2)) {
        // The offsets work on the contour in kScratchFile.
        const std::string scratch = WorkFilePath(kScratchFile);
        WriteRecordsTo(scratch, records_);
        const bool positive = IsContourOrientedPositive(records_.data(), static_cast<int32_t>(records_.size()));
        if (tag == -1) FillCrossHatched(records_, colour_);
        if (w > kSmallestOffsetWidth) {
            const float distance = (tag == -1) == positive ? -w : w;
            if (OffsetForPreview((PreviewOptions & kPreviewOffsetEngine) != 0, distance))
                DrawContourThick(ReadRecordsFrom(WorkFilePath(kPathBuildFile)), colour_, w);
            else
                DrawCross(minX, minY, maxX, maxY);
        }
        CreateEmptyFile(scratch);
    } else {
        DrawContourThick(records_, colour_, w);
    }
}

bool EscapeStops() {
    if (!EscapePressed()) return false;
    CalcErrorCode = 1;
    return true;
}

}  // namespace

void ResetToolWidthPreview() {
    PreviewTools.clear();
    PreviewTools.shrink_to_fit();
    PreviewOptions = 0;
}

float PreviewToolWidth(int16_t n) {
    if (n < 0 || n >= static_cast<int16_t>(PreviewTools.size())) return 0;
    TToolRecord& tool = PreviewTools[static_cast<size_t>(n)];
    if (tool.Version == kWidthKnown) return tool.SnR;
    float w = 0;
    if (tool.WSt != 0) {
        TToolRecord copy = tool;
        w = (PreviewOptions & kPreviewWidthAtDepth) ? GetToolCutWidth(copy) : +tool.FrS;
    }
    tool.SnR = w;
    tool.Version = kWidthKnown;
    return w;
}

bool OffsetForPreview(bool engine, float distance) {
    const std::string scratch = WorkFilePath(kScratchFile);
    const std::string result = WorkFilePath(kPathBuildFile);
    const float d = std::fabs(distance);
    if (engine) {
        CreateEmptyFile(result);
        const std::string thinned = WorkFilePath(kThinnedContoursFile);
        ReduceContourPoints(scratch, thinned, 0, 0.001f, kReduceAbsolute, 1, 0);
        if (GetRecordCount(thinned) < 3) {
            CalcErrorCode = kOffsetTooShort;
            ReportCalcError();
            return false;
        }
        const uint8_t side = distance >= 0 ? 1 : 0;
        const float runAt = OffsetTolerance(PlateRect, d);
        CalcErrorCode = 0;
        OffsetContours(thinned, side, runAt, 20.0f * std::numbers::pi_v<float> / 180.0f, std::numbers::pi_v<float>);
        if (CalcErrorCode <= 0) WriteOffsetResult("", kPathBuildFile, side, runAt, d, 0, 1, kNoPreviewPen, 1);
        if (CalcErrorCode > 0) {
            ReportCalcError();
            return false;
        }
        CalcErrorCode = 0;
    } else {
        OffsetPolylinesOneSide(scratch, result, 0, -distance);
    }
    return CalcErrorCode == 0 && GetRecordCount(result) >= 2;
}

void PreviewContourFile(int16_t layer, const std::string& file, uint16_t colour) {
    const float w = PreviewToolWidth(layer);
    if (w > kThinOnlyWidth) {
        TFileVar f;
        AssignFileChecked(f, file);
        ResetFileChecked(f, sizeof(TVectorRecord), 0);
        if (f.IsOpen()) {
            ContourCollector collector(colour, w);
            std::vector<TVectorRecord> block;
            while (ReadRecordBlock(f, block, kContourBlock)) {
                for (const TVectorRecord& r : block) collector.Add(r);
                if (EscapeStops()) break;
            }
            if (CalcErrorCode == 0) collector.End();
            CloseFileChecked(f);
        }
    }
    if (CalcErrorCode == 0) DrawVectorFile(file, kCopyMode, colour, kLineStartsMarked);
}

void PreviewPathFile(int16_t layer, const std::string& file, uint16_t colour) {
    PreviewToolWidth(layer);
    TToolRecord layerTool{};
    GetToolRecord(layerTool, layer);
    TToolRecord tool = layerTool;
    const uint8_t flags = (PreviewOptions & kPreviewWidthAtDepth) ? 0 : kToolFixedWidth;
    const std::string path = WorkFilePath(kPathBuildFile);
    std::vector<TVectorRecord> collected;
    auto close = [&] {
        if (collected.size() > 1) {
            WriteRecordsTo(path, collected);
            DrawVectorFileFromMemory(path, flags, static_cast<int16_t>(colour), tool);
        }
        collected.clear();
    };
    TFileVar f;
    AssignFileChecked(f, file);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    if (f.IsOpen()) {
        std::vector<TVectorRecord> block;
        while (ReadRecordBlock(f, block, kPathBlock)) {
            for (const TVectorRecord& r : block) {
                if (r.Op >= 150 && r.Op <= 157) {
                    if (r.Op == 150) tool = layerTool;
                    ReadToolHeaderRecord(r, tool);
                } else if (r.Op == op::ContourStart || r.Op == op::PathEnd) {
                    close();
                    if (r.Op == op::ContourStart) collected.push_back(r);
                } else if (r.Op == 27) {
                    close();
                    TVectorRecord start = r;
                    start.Op = op::ContourStart;
                    collected.push_back(start);
                } else if (r.Op == op::Point || r.Op == op::Point3D) {
                    collected.push_back(r);
                }
            }
            if (EscapeStops()) break;
        }
        if (CalcErrorCode == 0) close();
        CloseFileChecked(f);
    }
    if (CalcErrorCode == 0) DrawVectorFile(file, kCopyMode, colour, kLineStartsMarked);
}

void PreviewTextLines() {
    if (!HasTextLines()) return;
    LoadSignParams();
    RecordBufferHold hold;  // one record buffer for the outlines of all lines
    const std::string scratch = WorkFilePath(kScratchFile);
    for (int16_t n = 1; n <= SignParams.LineCount && CalcErrorCode == 0; ++n) {
        TTextLine line{};
        ReadTextLineFromFile(n, line);
        const int layer = std::min<int>(+line.Layer, 50);
        if (!IsTextLineActive(line) || !LayerShown(layer)) continue;
        uint8_t channel = 0;
        OpenChannel(scratch, 2, channel, 2);
        if (channel == 0) return;
        TTextLineFrame frame{};
        LayoutTextLine(SignParams, line, frame, kCopyMode, PlateColour, true);
        SetDrawMode(kCopyMode, PlateColour);
        OutputTextLineTestSeam(SignParams, line, frame, channel);
        CloseChannel(channel);
        const float w = PreviewToolWidth(static_cast<int16_t>(layer));
        if (w <= 0) continue;
        const uint16_t colour = GetPenColour(static_cast<int16_t>(layer));
        const std::vector<TVectorRecord> outline = ReadRecordsFrom(scratch);
        DrawContourThick(outline, colour, w);
        const float tip = PreviewTools[static_cast<size_t>(layer)].FrS;
        if (std::lround((w - tip) * ViewScaleX) != 0 && tip * ViewScaleX > 1)
            DrawContourThick(outline, colour == 14 ? 13 : 14, tip);
    }
}

void ShowToolWidthPreview() {
    HideSoftwareCursor();
    CalcErrorCode = 0;
    PreviewTools = ReadToolTable();
    uint8_t section0[kPreviewOptionsByte + 1] = {};
    ReadParamSection(0, section0, sizeof section0);
    PreviewOptions = section0[kPreviewOptionsByte];
    const std::string active = WorkFilePath(kActiveObjectsFile);
    if (ActiveBufferInUse && GetRecordCount(active) > 0) {
        if (LayerShown(CurrentLayer)) {
            if (HasToolRecords(active))
                PreviewPathFile(CurrentLayer, active, kActiveObjectsColour);
            else
                PreviewContourFile(CurrentLayer, active, kActiveObjectsColour);
        }
    } else {
        for (int16_t layer = 0; layer <= MaxLayer && CalcErrorCode == 0; ++layer) {
            const std::string file = LayerFileName(layer);
            if (!LayerShown(layer) || GetRecordCount(file) <= 0) continue;
            const uint16_t colour = GetPenColour(layer);
            if (HasToolRecords(file))
                PreviewPathFile(layer, file, colour);
            else
                PreviewContourFile(layer, file, colour);
        }
        if (CalcErrorCode == 0) PreviewTextLines();
    }
    ResetToolWidthPreview();
}

}  // namespace zevo
