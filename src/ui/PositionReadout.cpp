/*
 * Collects line data into one scratch file, dots its points on the screen, then reads out the
 * position on the segment nearest to a click. PositionReadoutCommand has to empty the scratch file
 * first, because AddReadoutFile appends; ShowPositionReadout then measures in the gathered file,
 * not in the sources. A segment is addressed by the index of its second record, which ReadSegment
 * turns into a pair of records.
 */
#include "ui/PositionReadout.h"

#include <cmath>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/LevelBands.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReadoutPoint.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "ui/ContourPick.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kMsgPickOnLine = 631;
constexpr uint16_t kDotColour = 12;
constexpr int16_t kMarkerStart = 1;
constexpr int16_t kMarkerEnd = 4;
constexpr int16_t kMarkerPoint = 2;

std::string Number(float v) { return FormatNumber(0, 3, v); }

// The limits come before the cast, since converting a double outside the int range is undefined.
// The negated test also sends NaN to the lower limit, which a plain v <= -1.0e9 would let through.
int ScreenValue(double v) {
    if (!(v > -1.0e9)) return -1000000000;
    if (v > 1.0e9) return 1000000000;
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

// Reads records index - 1 and index of the file; false when not both arrive.
bool ReadSegment(const std::string& name, int32_t index, TVectorRecord (&ends)[2]) {
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    if (!f.IsOpen()) return false;
    // index names the segment's second record, so it must be at least 1; 5 reads records 4 and 5.
    SeekFile(f, index - 1);
    uint16_t read = 0;
    BlockReadChecked(f, ends, 2, read);
    CloseFileChecked(f);
    return read == 2;
}

void AddReadoutFile(const std::string& name) {
    RecordBufferHold buffer;
    uint8_t scratch = 0, source = 0;
    OpenChannel(WorkFilePath(kScratchFile), 1, scratch, 2);
    if (scratch == 0) return;
    SeekChannelEnd(scratch);
    OpenChannel(name, 1, source, 0);
    if (source == 0) {
        CloseChannel(scratch);
        return;
    }
    uint16_t read = 0;
    do {
        ReadChannel(source, kBlockRecords, read);
        for (uint16_t i = 0; i < read; ++i) {
            const TVectorRecord& r = RecordBuffer[i];
            if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
            if (!(r.X >= ViewMinX && r.X <= ViewMaxX && r.Y >= ViewMinY && r.Y <= ViewMaxY)) continue;
            // World y grows upwards and screen y downwards, hence the subtraction from Y2. With
            // ViewMinX 100 and 4 pixels per mm, x = 110 lands 40 pixels right of X1.
            DrawPixelPalette(GraphicArea.X1 + ScreenValue((static_cast<double>(r.X) - ViewMinX) * ViewScaleX),
                             GraphicArea.Y2 - ScreenValue((static_cast<double>(r.Y) - ViewMinY) * ViewScaleY),
                             kDotColour);
        }
        uint16_t written = 0;
        // The whole block goes out, records skipped by the dot filter included, so lines outside
        // the view can be measured too.
        WriteChannel(scratch, read, written);
    } while (read == kBlockRecords);
    CloseChannel(source);
    CloseChannel(scratch);
}

void ShowPositionReadout(const std::string& name) {
    if (GetRecordCount(name) <= 0) return;
    TVectorRecord2D pick{};
    InputPoint(GetMessageText(kMsgPickOnLine, -39), pick);
    // The search gets a copy, as the position clicked is needed again for ReadoutPoint.
    TVectorRecord2D nearest = pick;
    int32_t index = 0;
    FindNearestInFile(name, nearest, index, kNearestBySegment);
    if (index <= 0) return;
    ClearStatusLine();
    TVectorRecord ends[2];
    if (!ReadSegment(name, index, ends)) return;
    const TVectorRecord& a = ends[0];
    const TVectorRecord& b = ends[1];
    SetDrawMode(platform::R2_COPYPEN, 2);
    DrawMarker(kMarkerStart, a.X, a.Y);
    SetDrawMode(platform::R2_COPYPEN, 13);
    DrawMarker(kMarkerEnd, b.X, b.Y);
    TVectorRecord q{};
    ReadoutPoint(a, b, pick.X, pick.Y, q);
    SetDrawMode(platform::R2_COPYPEN, 12);
    DrawMarker(kMarkerPoint, q.X, q.Y);
    const std::string text = IsPlaneReadout(a, b)
                                 ? "PosE: X=" + Number(q.X) + " Y=" + Number(q.Y)
                                 : "Pos3D: X=" + Number(q.X) + " Y=" + Number(q.Y) + " Z=" + Number(q.Z);
    WriteTextAt(1, 2, text, kColourWhite, kColourBlack, false);
}

void PositionReadoutCommand(uint8_t source) {
    HideSoftwareCursor();
    CreateEmptyFile(WorkFilePath(kScratchFile));
    if (source == 0) {
        TSpecialCuttingParams s{};
        ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
        for (int n = 0; n < kWorkLayerCount; ++n)
            if (s.Bytes54[n] != 0 && FileOrMatchExists(WLayerFileName(n))) AddReadoutFile(WLayerFileName(n));
    } else if (FileOrMatchExists(WorkFilePath(kActiveObjectsFile))) {
        AddReadoutFile(WorkFilePath(kActiveObjectsFile));
    }
    // With nothing gathered the scratch file has no records, and this returns before asking for a
    // point.
    ShowPositionReadout(WorkFilePath(kScratchFile));
}

}  // namespace zevo
