#include "shell/VectorFileLoad.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/ArcPoints.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "shell/ProjectServices.h"
#include "tooltable/ToolHeader.h"
#include "ui/CurrentLayer.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/ZoomCommands.h"

namespace zevo {

bool PenRecordLayer(float x, uint8_t& layer) {
    if (!std::isfinite(x)) return false;
    const double r = std::nearbyint(static_cast<double>(x));
    layer = (r < 0.0 || r > kHighestPenLayer) ? kHighestPenLayer : static_cast<uint8_t>(r);
    return true;
}

void RaiseLayerCount(uint16_t n) {
    constexpr uint16_t kMostLayers = 51;  // LayerRecordCount holds layers 0..50
    n = std::min(n, kMostLayers);
    if (n == 0 || MaxLayer >= n - 1) return;
    const int old = MaxLayer;
    MaxLayer = static_cast<uint8_t>(n - 1);
    for (int layer = old + 1; layer <= MaxLayer; ++layer) CreateEmptyFile(LayerFileName(layer));
    uint8_t section[120] = {};
    ReadParamSection(kViewSettingsSection, section, sizeof section);
    section[kLayerCountByte] = static_cast<uint8_t>(n);
    WriteParamSection(kViewSettingsSection, section, sizeof section);
}

namespace {

constexpr int kOutRecords = 1000;
constexpr int kArcPoints = kArcPointCapacity;

std::string Message(int16_t number) { return GetMessageText(number, -static_cast<int16_t>(kMessageTextLength)); }

// Everything one load keeps between records.
struct TLoadState {
    uint8_t flags = 0;
    bool arcsKept = false;
    uint8_t target = 0;
    TExtentsPair2D extents{};
    uint8_t lastOp = 0;
    bool hasToolHeader = false;
    bool oldPathFile = false;
    bool contourStarted = false;
    bool firstDrawingToCome = true;
    bool drawingSeen = false;
    bool zeroPlungeReplaced = false;
    bool layerWarningToGive = true;
    bool writeFailed = false;
    TFileVar layerFile;
    TVectorRecord out[kOutRecords];
    int outCount = 0;
    // The last record stored, in the buffer or already written: the start of an arc.
    TVectorRecord previous{};
    TVectorRecord arcPoints[kArcPoints];

    bool Drawn() const { return (flags & kLoadDrawn) != 0; }
};

void Widen(TLoadState& s, float x, float y) {
    // Packed fields: compared by value, never bound to references.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (x < s.extents.Min.X) s.extents.Min.X = x;
    if (y < s.extents.Min.Y) s.extents.Min.Y = y;
    if (x > s.extents.Max.X) s.extents.Max.X = x;
    if (y > s.extents.Max.Y) s.extents.Max.Y = y;
}

// After a short write nothing more is written, so the layer never holds a gap.
void FlushOutput(TLoadState& s) {
    if (s.outCount == 0) return;
    if (s.writeFailed) {
        s.outCount = 0;
        return;
    }
    uint16_t written = 0;
    if (s.layerFile.IsOpen()) BlockWriteChecked(s.layerFile, s.out, static_cast<uint16_t>(s.outCount), written);
    if (written < s.outCount) s.writeFailed = true;
    s.outCount = 0;
}

void Store(TLoadState& s, const TVectorRecord& record) {
    if (s.outCount == kOutRecords) FlushOutput(s);
    s.out[s.outCount++] = record;
    s.previous = record;
}

// Opens the target layer's file for appending; the drawing colour becomes its pen's.
void OpenTargetLayer(TLoadState& s) {
    const std::string name = LayerFileName(s.target);
    AssignFileChecked(s.layerFile, name);
    if (FileOrMatchExists(name))
        ResetFileChecked(s.layerFile, 13, 2);
    else
        RewriteFileChecked(s.layerFile, 13);
    if (s.layerFile.IsOpen()) {
        SeekFile(s.layerFile, FileSizeChecked(s.layerFile));
        CheckIOResult();
    } else {
        s.writeFailed = true;
    }
    SetDrawColour(GetPenColour(s.target));
}

void CloseTargetLayer(TLoadState& s) {
    FlushOutput(s);
    if (s.layerFile.IsOpen()) CloseFileChecked(s.layerFile);
}

void HandlePenRecord(TLoadState& s, const TVectorRecord& r) {
    s.firstDrawingToCome = false;
    uint8_t layer = 0;
    if (!PenRecordLayer(r.X, layer)) return;
    if (layer > MaxLayer) {
        RaiseLayerCount(static_cast<uint16_t>(layer + 1));
        if (s.layerWarningToGive) {
            s.layerWarningToGive = false;
            ShowWarning(Message(1513) + "\r\n" + Message(1514));
        }
    }
    if (layer == s.target) return;
    CloseTargetLayer(s);
    s.target = layer;
    OpenTargetLayer(s);
}

// A tool-name part (ops 152 and 153): a length byte and 11 characters in X..Z. A zero
// character ends the name there; a length beyond the 11 characters is cut to them.
void FixNamePart(TVectorRecord& r) {
    uint8_t text[12];
    std::memcpy(text, &r.X, sizeof text);
    bool cut = false;
    for (uint8_t i = 0; i < 11 && !cut; ++i) {
        if (text[1 + i] == 0) {
            text[0] = i;
            cut = true;
        }
    }
    if (!cut && text[0] > 11) text[0] = 11;
    std::memcpy(&r.X, text, sizeof text);
}

void FlattenArc(TLoadState& s, const TVectorRecord& arc) {
    const TVectorRecord start = s.previous;
    int16_t count = 0;
    ArcToPoints(s.arcPoints, count, start.X, start.Y, start.Z, arc.X, arc.X, arc.Y, arc.Z);
    const uint8_t pointOp = start.Op == op::Point3D ? op::Point3D : op::Point;
    for (int16_t i = 0; i < count; ++i) {
        TVectorRecord p = s.arcPoints[i];
        p.Op = pointOp;
        Store(s, p);
        Widen(s, p.X, p.Y);
        if (s.Drawn()) LineToWorld(p.X, p.Y);
    }
}

void HandleRecord(TLoadState& s, TVectorRecord r) {
    const uint8_t o = r.Op;
    if (s.firstDrawingToCome && ((o >= op::Point && o <= op::Bezier1) || o == op::SplineEdge || o == op::SplinePoint)) {
        s.firstDrawingToCome = false;
        ShowStatusRow(1, Message(200));
        s.drawingSeen = true;
        SetDrawColour(GetPenColour(s.target));
    }
    switch (o) {
        case op::ExtentsMin:
        case op::ExtentsMax:
            Widen(s, r.X, r.Y);
            Store(s, r);
            break;
        case op::HeaderThird:
        case op::HeaderFourth:
        case op::ToolGeometry:
        case op::ToolBall:
        case op::ToolZero:
        case op::ToolFeed:
        case op::ToolSpeed:
        case op::ZCorrection:
            Store(s, r);
            break;
        case op::PathEnd:
            if (s.lastOp != op::PathEnd) Store(s, r);
            break;
        case op::Point:
        case op::Point3D:
        case op::SplineEdge:
        case op::SplinePoint:
            Store(s, r);
            Widen(s, r.X, r.Y);
            if (s.Drawn()) LineToWorld(r.X, r.Y);
            break;
        case op::ContourStart:
            Store(s, r);
            s.contourStarted = true;
            if (s.Drawn()) MoveToWorld(r.X, r.Y);
            break;
        case op::Arc:
            if (s.contourStarted && !s.arcsKept) {
                FlattenArc(s, r);
            } else {
                r.Op = op::RapidMove;
                Store(s, r);
            }
            break;
        case op::Bezier1:
            r.Op = op::Point;
            Store(s, r);
            Widen(s, r.X, r.Y);
            if (s.Drawn()) LineToWorld(r.X, r.Y);
            break;
        case op::ToolName1:
        case op::ToolName2:
            FixNamePart(r);
            Store(s, r);
            break;
        case op::ToolFunction:
            if (r.Z == 0.0f) {
                r.Z = 0.5f;
                s.zeroPlungeReplaced = true;
            }
            Store(s, r);
            break;
        case op::PenChange:
            HandlePenRecord(s, r);
            break;
        default:
            break;  // a kind of record a drawing does not hold
    }
    s.lastOp = (o == op::Bezier1) ? op::Point : o;
}

// The first record to take, from the first five records of the file; sets the old-path
// mark and the extents of a leading extents pair.
int32_t FirstRecordToTake(TLoadState& s, uint8_t channel, int kind) {
    uint16_t n = 0;
    SeekChannel(channel, 0);
    ReadChannel(channel, 5, n);
    TVectorRecord first[5] = {};
    for (uint16_t i = 0; i < n && i < 5; ++i) {
        if (kind == 3)
            VectorRecord2DTo3D(first[i], RecordBuffer2D[i]);
        else
            first[i] = RecordBuffer[i];
    }
    auto opsAre = [&](std::initializer_list<uint8_t> ops) {
        int i = 0;
        for (uint8_t o : ops)
            if (first[i++].Op != o) return false;
        return true;
    };
    if (s.hasToolHeader) {
        if (opsAre({1, 5, 6, 7, 1})) {
            s.oldPathFile = true;
            return 4;
        }
        return opsAre({1, 5, 128, 1, 5}) ? 2 : 0;
    }
    if (!opsAre({1, 5})) return 0;
    const float values[4] = {first[0].X, first[0].Y, first[1].X, first[1].Y};
    if (std::all_of(values, values + 4, [](float v) { return std::isfinite(v); })) {
        s.extents.Min.X = first[0].X;
        s.extents.Min.Y = first[0].Y;
        s.extents.Max.X = first[1].X;
        s.extents.Max.Y = first[1].Y;
    }
    return (kind == 1 && first[2].Op == op::HeaderThird) ? 0 : 2;
}

// The closing steps of a complete (or stopped) load.
void FinishLoad(TLoadState& s) {
    if (s.writeFailed) {
        ShowErrorMessage(kMsgWriteError);
        return;
    }
    if (s.zeroPlungeReplaced) {
        const std::string text = Message(3279);
        ShowWarning(s.oldPathFile ? Message(3278) + "\r\n" + text : text);
    }
    // A file without drawing records leaves the extents inverted; the plate then stays.
    const bool extentsValid = s.extents.Min.X <= s.extents.Max.X && s.extents.Min.Y <= s.extents.Max.Y;
    if ((s.flags & kLoadAsNewDrawing) && extentsValid) {
        TWorldRect plate;
        std::memcpy(static_cast<void*>(&plate), &s.extents, sizeof plate);
        plate.Op1 = 0;
        PlateRect = plate;
        SavePlateSettings();
    }
}

}  // namespace

void LoadVectorFileIntoLayers(const std::string& fileName, uint8_t flags) {
    static_assert(sizeof(TWorldRect) == sizeof(TExtentsPair2D));
    auto state = std::make_unique<TLoadState>();
    TLoadState& s = *state;
    s.flags = flags;
    uint8_t section[120] = {};
    ReadParamSection(kViewSettingsSection, section, sizeof section);
    uint16_t arcMode = 0;
    std::memcpy(&arcMode, section + kArcModeOffset, sizeof arcMode);
    s.arcsKept = arcMode == 1;

    // Only record files are loaded here; what cannot be loaded leaves the drawing as it is.
    const int kind = VectorFileKindOf(fileName);
    if ((kind != 1 && kind != 3) || !FileOrMatchExists(fileName)) return;

    if (flags & kLoadAsNewDrawing) {
        NewDrawing(0xFFFF | kNewReliefAside);
        s.target = 0;
    } else {
        s.target = CurrentLayer;
    }
    s.extents.Min.Op = op::ExtentsMin;
    s.extents.Max.Op = op::ExtentsMax;
    s.extents.Min.X = s.extents.Min.Y = 10000.0f;
    s.extents.Max.X = s.extents.Max.Y = -10000.0f;

    s.hasToolHeader = kind == 1 && HasToolHeader(fileName);
    if (s.hasToolHeader) ShowStatusRow(0, Message(1081));

    const bool ownBuffer = (kind == 1) ? RecordBuffer == nullptr : RecordBuffer2D == nullptr;
    if (ownBuffer) AllocChannelBuffer(kind, true);
    uint8_t channel = 0;
    OpenChannel(fileName, static_cast<uint8_t>(kind), channel, 0);
    if (channel == 0) {
        if (ownBuffer) AllocChannelBuffer(kind, false);
        return;
    }
    OpenTargetLayer(s);

    SeekChannel(channel, FirstRecordToTake(s, channel, kind));
    for (;;) {
        uint16_t n = 0;
        ReadChannel(channel, kBlockRecords, n);
        for (uint16_t i = 0; i < n; ++i) {
            TVectorRecord r;
            if (kind == 3)
                VectorRecord2DTo3D(r, RecordBuffer2D[i]);
            else
                r = RecordBuffer[i];
            HandleRecord(s, r);
        }
        if (n < kBlockRecords || s.writeFailed || EscapePressed()) break;
    }

    CloseTargetLayer(s);
    CloseChannel(channel);
    if (ownBuffer) AllocChannelBuffer(kind, false);
    FinishLoad(s);

    RestoreStatusLine();
    if (!(flags & kLoadQuiet) && s.hasToolHeader && s.drawingSeen) {
        ShowStatusRow(0, Message(1081));
        ShowStatusRow(1, Message(200));
        HoldStatusRows(4000);
    }
}

}  // namespace zevo
