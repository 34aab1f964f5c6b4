#include "toolpath/FreehandLine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "toolpath/ArcFitting.h"
#include "ui/CursorTracking.h"
#include "ui/PointSnapping.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

TestSeam<void(TVectorRecord& point)> SnapPointToGuideLinesTestSeam{
    static_cast<void (*)(TVectorRecord&)>(SnapPointToGuideLines)};

namespace {

constexpr int16_t kMsgFreehandPrompt = 490;
constexpr uint8_t kCancelButton = 4;     // the right button, Esc or N
constexpr float kLeastStep = 0.001f;     // mm in X or Y between two written points
constexpr float kCapturePixels = 8.0f;   // the least capture distance
constexpr int kSmoothingMode = 135;      // form 7: the fitted arcs re-sampled into points
constexpr float kSmoothingPixels = 2.0f; // tolerance of the smoothing
constexpr float kSmoothingMaxRadius = 10000.0f;

void WriteRecords(const std::string& fileName, std::vector<TVectorRecord>& records) {
    TVectorArray array;
    array.Records = records.data();
    array.Count = static_cast<int32_t>(records.size());
    array.Capacity = array.Count;
    int32_t written = 0;
    SaveVectorArray(fileName, array, written);
}

}  // namespace

void FreehandLine(const std::string& fileName, uint8_t flags, bool& closed) {
    closed = false;
    const uint16_t pen = CurrentLayerPen();
    std::vector<TVectorRecord> records;
    WriteRecords(fileName, records);  // the file exists, empty, from the start
    ShowStatusText(GetMessageText(kMsgFreehandPrompt, -40));

    // The stroke starts where a button goes down.
    do TrackCursorWithReadoutOrWait();
    while (MouseButtons == 0);
    if (MouseButtons & kCancelButton) {
        MouseButtons = 0;
        ClearStatusLine();
        return;
    }

    const float scale = ViewScaleX > 0 ? ViewScaleX : 1.0f;
    const float capture = std::max(kCapturePixels, static_cast<float>(CursorCircleRadiusPx)) / scale;
    const TVectorRecord start{op::ContourStart, CursorWorldPos.X, CursorWorldPos.Y, 0.0f};
    records.push_back(start);
    TVectorRecord last = start;
    bool leftStart = false;
    if (flags & kFreehandDraw) {
        SetDrawMode(platform::R2_COPYPEN, pen);
        MoveToWorld(start.X, start.Y);
    }

    while (MouseButtons != 0 && !closed) {
        TrackCursorWithReadoutOrWait();
        TVectorRecord p{op::Point, CursorWorldPos.X, CursorWorldPos.Y, 0.0f};
        if (CursorCircleRadiusPx == 0) {
            SnapPointToGuideLinesTestSeam(p);
            p.Op = op::Point;
        }
        const float distance = std::hypot(p.X - start.X, p.Y - start.Y);
        if (!leftStart) {
            leftStart = distance > capture;
        } else if (distance <= capture) {
            p.X = start.X;  // back at the start: the stroke closes exactly there
            p.Y = start.Y;
            closed = true;
        }
        const bool moved = std::fabs(p.X - last.X) >= kLeastStep || std::fabs(p.Y - last.Y) >= kLeastStep;
        const bool closing = closed && (last.X != start.X || last.Y != start.Y);
        if (!moved && !closing) continue;
        records.push_back(p);
        if (flags & kFreehandDraw) {
            SetDrawMode(platform::R2_COPYPEN, pen);
            MoveToWorld(last.X, last.Y);
            LineToWorld(p.X, p.Y);
        }
        last = p;
    }

    WriteRecords(fileName, records);
    MouseButtons = 0;
    DrawVectorFile(fileName, platform::R2_COPYPEN, PlateColour, 0);  // removes the trace
    ClearStatusLine();

    if ((flags & kFreehandSmooth) && records.size() >= 2) {
        const std::string scratch = WorkFilePath(kScratchFile);
        FitArcsToPolylines(fileName, scratch, kSmoothingMode, kSmoothingMaxRadius, kSmoothingPixels / scale,
                           static_cast<float>(2 * std::numbers::pi));
        // A smoothing stopped with Esc holds only part of the stroke: the stroke stays as drawn.
        if (CalcErrorCode == 0) CopyVectorFileWhole(scratch, fileName);
    }
}

}  // namespace zevo
