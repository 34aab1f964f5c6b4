#include "projection/ReliefProjection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "formats/MeasuredPointImports.h"
#include "projection/LayerView3D.h"
#include "relief/ReliefLoadSave.h"
#include "relief/ReliefView.h"
#include "reliefformats/BffRelief.h"
#include "reliefformats/PictureCommands.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefformats/RlfRelief.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionPathServices.h"
#include "projection/ProjectionRecordFiles.h"
#include "projection/ProjectionSupport.h"
#include "toolpath/LayerWorkFiles.h"
#include "tooltable/ToolHeader.h"
#include "ui/ChoiceMenus.h"
#include "ui/HelpViewer.h"
#include "ui/NotAvailable.h"
#include "ui/Palettes.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"
#include "ui/ZoomCommands.h"

namespace zevo {

TestSeam<void(TChoiceMenu& menu)> ReliefProjectionMenuTestSeam{RunChoiceMenu};

namespace {

constexpr int16_t kMsgNothingThere = 42;
constexpr int16_t kMsgDrawingEmpty = 1661;
constexpr int16_t kMsgMenuTitle = 2046;
constexpr int16_t kMsgOpenRelief = 3887;
constexpr int16_t kMsgProject = 477;
constexpr int16_t kMsgView3D = 1671;
constexpr int16_t kMsgView3DZoomed = 1672;
constexpr int16_t kMsgHelp = 1154;
constexpr int16_t kMsgProjected = 3888;
constexpr uint16_t kStartCommand = 8795;

constexpr uint32_t kInputBlock = 1000;
constexpr uint32_t kOutputBlock = 5000;
constexpr float kWorkLayerDepth = 1.0f;

// The title of a relief that carries a Z correction for STL output.
constexpr const char* kStlCorrectionTitle = "STL #ZKORR";

// The number in characters 11..30 of a "STL #ZKORR" title; false when there is none.
bool StlCorrectionOf(const TReliefHeader& header, float& value) {
    const std::string title = header.Title.str();
    if (title.compare(0, 10, kStlCorrectionTitle) != 0) return false;
    std::string text = title.size() > 10 ? title.substr(10, 20) : std::string();
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    value = static_cast<float>(v);
    return true;
}

bool IsPointOp(uint8_t o) { return o == op::Point || o == op::Point3D || o == op::RapidMove; }

}  // namespace

// ---- Relief depth -------------------------------------------------------------------------

bool TReliefDepthSampler::Load(const std::string& name, bool absolute) {
    absolute_ = absolute;
    relief_ = TMemoryRelief{};
    if (IsFloatReliefFile(name))
        LoadFloatReliefAsRaw(name, relief_);
    else
        LoadReliefRaw(name, relief_);
    return !relief_.Raw.empty() && relief_.Header.Rows > 0 && relief_.Header.Columns > 0;
}

double TReliefDepthSampler::DepthAt(double x, double y) const {
    const TReliefHeader& h = relief_.Header;
    const double xr = x - h.OriginX;
    const double yr = y - h.OriginY;
    const double u = xr / h.CellSizeX;
    const double v = yr / h.CellSizeY;
    if (!std::isfinite(u) || !std::isfinite(v) || std::fabs(u) > 1.0e9 || std::fabs(v) > 1.0e9) return 0.0;
    const int64_t col = static_cast<int64_t>(std::trunc(u));
    const int64_t row = (h.Rows - 1) - static_cast<int64_t>(std::trunc(v));
    if (col < 0 || col >= h.Columns - 1 || row <= 0 || row > h.Rows - 1) return 0.0;
    const double fx = u - static_cast<double>(col);
    const double fy = v - (h.Rows - 1) + static_cast<double>(row);
    const int16_t* below = relief_.RawRow(static_cast<int32_t>(row));
    const int16_t* above = relief_.RawRow(static_cast<int32_t>(row - 1));
    const double hB = below[col] + (below[col + 1] - below[col]) * fx;
    const double hA = above[col] + (above[col + 1] - above[col]) * fx;
    const double height = hB + (hA - hB) * fy;
    if (absolute_) return -static_cast<double>(h.OriginZ) - height * h.ZStep;
    return (h.MaxRaw - height) * h.ZStep;
}

// ---- Projecting one file ---------------------------------------------------------------------

void ProjectFileOntoRelief(TProjectionRecord& record, const std::string& source, const std::string& target,
                           bool& abort, float z) {
    abort = false;
    TReliefDepthSampler relief;
    if (!relief.Load(ReliefFileName, ReliefZAbsolute != 0)) {
        ShowErrorMessage(kMsgNothingThere);
        return;
    }
    TFileVar in;
    if (!OpenRecordsForReading(in, source)) return;
    TFileVar out;
    if (!OpenRecordsForAppending(out, target)) {
        CloseFile(in);
        TakeIOResult();
        return;
    }
    SetDrawMode(13, 13);
    std::vector<TVectorRecord> block(kInputBlock);
    TRecordWriter writer(out, kOutputBlock);
    TVectorRecord previous{op::ContourStart, 0.0f, 0.0f, 0.0f};
    bool firstPoint = true;
    bool stlChecked = false;
    float lastZ = 0.0f;
    float largest = 0.0f;
    TVectorRecord pendingRecord{};
    bool pending = false;
    auto put = [&](const TVectorRecord& r) {
        writer.Put(r);
        lastZ = r.Z;
        if (lastZ > largest) largest = lastZ;
    };
    for (;;) {
        uint32_t read = 0;
        BlockRead(in, block.data(), kInputBlock, read);
        if (TakeIOResult() != 0) break;
        for (uint32_t i = 0; i < read; ++i) {
            TVectorRecord r = block[i];
            if (IsPointOp(r.Op)) {
                const uint8_t outOp = r.Op == op::Point ? op::Point3D : r.Op;
                if (r.Op == op::Point) r.Z = z;
                if (firstPoint) {
                    if (!stlChecked) {
                        stlChecked = true;
                        float correction = 0.0f;
                        if (ReliefZAbsolute != 0 && StlCorrectionOf(relief.Header(), correction))
                            writer.Put({op::ZCorrection, 0.0f, 0.0f, correction});
                    }
                    MoveToWorld(previous.X, previous.Y);
                    writer.Put({op::ContourStart, previous.X, previous.Y, 0.0f});
                    firstPoint = false;
                    float d = static_cast<float>(relief.DepthAt(previous.X, previous.Y));
                    if (r.Op == op::Point || (r.X == previous.X && r.Y == previous.Y)) {
                        d += r.Z;
                        previous.Z = r.Z;
                    }
                    put({outOp, previous.X, previous.Y, d});
                }
                const float dx = std::fabs(r.X - previous.X);
                const float dy = std::fabs(r.Y - previous.Y);
                const float dz = std::fabs(r.Z - previous.Z);
                if (dx + dy + dz != 0.0f) {
                    int64_t n = 1;
                    if (dx > dy && dx > record.StepX)
                        n = std::max<int64_t>(1, static_cast<int64_t>(dx / record.StepX));
                    else if (dx <= dy && dy > record.StepY)
                        n = std::max<int64_t>(1, static_cast<int64_t>(dy / record.StepY));
                    for (int64_t k = 1; k <= n; ++k) {
                        const float t = static_cast<float>(k) / static_cast<float>(n);
                        const float px = k == n ? r.X : previous.X + (r.X - previous.X) * t;
                        const float py = k == n ? r.Y : previous.Y + (r.Y - previous.Y) * t;
                        const float pz = k == n ? r.Z : previous.Z + (r.Z - previous.Z) * t;
                        LineToWorldMarked(px, py);
                        const float d = static_cast<float>(relief.DepthAt(px, py)) + pz;
                        if (k == n || d != lastZ) {
                            if (pending) {
                                writer.Put(pendingRecord);
                                pending = false;
                            }
                            put({outOp, px, py, d});
                        } else {
                            pendingRecord = {outOp, px, py, d};
                            pending = true;
                        }
                    }
                }
            } else {
                switch (r.Op) {
                    case op::ContourStart: firstPoint = true; break;
                    case op::ToolFunction:
                        r.X = kReliefFunctionCode;
                        writer.Put(r);
                        break;
                    case op::ToolFeed:
                        z = r.Y;
                        writer.Put(r);
                        break;
                    default: writer.Put(r); break;
                }
            }
            previous = r;
        }
        if (EscapePressed()) {
            abort = true;
            break;
        }
        if (read < kInputBlock) break;
    }
    writer.Flush();
    CloseFile(in);
    TakeIOResult();
    CloseFileChecked(out);
    if (largest > record.ZMax) record.ZMax = largest;
    ShowZMaxReadout(record.ZMax);
}

void ProjectFileOntoRelief(const std::string& source, const std::string& target, float z) {
    TProjectionRecord record{};
    ReadParamSection(kProjectionSection, &record, sizeof record);
    bool abort = false;
    ProjectFileOntoRelief(record, source, target, abort, z);
    WriteParamSection(kProjectionSection, &record, sizeof record);
}

// ---- Projecting the sources -----------------------------------------------------------------

void ProjectOntoRelief(TProjectionRecord& record, bool again) {
    TExtentsPair extents{};
    GetCurrentReliefExtents(extents, ReliefZAbsolute != 0);
    if (!CheckReliefBelowZero(extents)) {
        CalcErrorCode = 1;
        return;
    }
    if (GetFileSizeBytes(ReliefFileName) <= kReliefHeaderSize || !ProjectionSourcesExist(again, record.SourceMode)) {
        ShowErrorMessage(kMsgNothingThere);
        return;
    }
    uint8_t exitCode = 0;
    AskProjectionTool(again, record, 3, exitCode, false);
    if (exitCode == kProjectionCancelled) return;
    ApplyLiftToSources(record, again);
    if (!again) record.ZMax = 0.0f;
    FitProjectionAreaToRelief(record);
    StartWorkClock();
    record.PLayerMaker = kPLayersByProjection;
    const std::string copy = WorkFilePath(kProjectAgainFile);
    bool abort = false;
    // Projects the PLayer file again from its copy, or creates it empty when missing.
    auto projectAgain = [&](const std::string& layer, float depth) {
        if (FileOrMatchExists(layer)) {
            CopyVectorFile(layer, copy, kCopyReplace, CurrentLayerPen());
            CreateEmptyFile(layer);
            ProjectFileOntoRelief(record, copy, layer, abort, depth);
        } else {
            CreateEmptyFile(layer);
        }
    };
    if (record.SourceMode == kSourcesDrawing) {
        const std::string target = PLayerFileName(0);
        if (again) {
            projectAgain(target, record.CutDepth);
        } else {
            const std::string sources = WorkFilePath(kProjectionSourceFile);
            if (HasToolHeader(sources))
                CreateEmptyFile(target);
            else
                WriteProjectionToolHeader(CurrentLayer, true, target, record.ToolRadius, record.ClearanceHeight,
                                          record.CutDepth, kReliefFunctionCode);
            ProjectFileOntoRelief(record, sources, target, abort, record.CutDepth);
        }
        DeletePLayerFiles(1);
    } else if (record.SourceMode == kSourcesWorkLayers) {
        for (int n = 0; n < kProjectionLayerCount; ++n) {
            const std::string target = PLayerFileName(n);
            if (again) {
                projectAgain(target, kWorkLayerDepth);
                continue;
            }
            CreateEmptyFile(target);
            const std::string source = WLayerFileName(n);
            if (FileOrMatchExists(source)) ProjectFileOntoRelief(record, source, target, abort, kWorkLayerDepth);
        }
    }
    ShowWorkTime();
}

bool CheckProjectionDrawing() {
    if (GetRecordCount(WorkFilePath(kProjectionSourceFile)) > 1) return true;
    ShowWarning(GetMessageText(kMsgNothingThere, 0) + " " + GetMessageText(kMsgDrawingEmpty, 0));
    return false;
}

// ---- Relief-projection loop of the projection workspace ----------------------------------------

namespace {

// The view commands of the loop redraw without the relief editor's overlays.
void ReliefProjectionViewCommand(uint16_t code, const TProjectionRecord& record) {
    const bool objects = ReliefObjectOverlay, store = ReliefStoreOverlay;
    ReliefObjectOverlay = ReliefStoreOverlay = false;
    switch (code) {
        case 1102: RedrawView("", 7); break;
        case 1105: RedrawInRect("", PlateRect, 7); break;
        case 1106: ZoomOutView("", 7); break;
        case 1107: ZoomByRectangle("", 7); break;
        case 1111: ZoomToExtents("", 7); break;
        default: break;
    }
    ReliefObjectOverlay = objects;
    ReliefStoreOverlay = store;
    RedrawProjectionSources(record.SourceMode);
}

void RunReliefProjectionCommand(TProjectionRecord& record, uint16_t code) {
    switch (code) {
        case 1092: ProjectionSettingsMenuHook(); break;
        case 1102:
        case 1105:
        case 1106:
        case 1107:
        case 1111: ReliefProjectionViewCommand(code, record); break;
        case 1750: ShowReliefRasterInfo(); break;
        case 1751: ChooseAndLoadRelief(); break;
        case 1755: ChooseAndImportPicture(false); break;
        case 1758: ChooseReliefZAbsolute(); break;
        case 3301: ChooseAndImportRlf(); break;
        case 3303: ChooseAndImportLg1Lines(); break;
        case 3304: ShowCommandNotAvailable("ChooseAndImportAsciiPoints"); break;
        case 3305: ChooseAndImportBff(); break;
        case 8718:
        case 8728: ProjectOntoRelief(record, false); break;
        case 8719: ProjectOntoRelief(record, true); break;
        case 8791: ShowCommandNotAvailable("MoveProjectionSource"); break;
        case 8798: ShowCommandNotAvailable("RunRollingMenu"); break;
        case 8799: ShowProjectedPreview(); break;
        default: break;
    }
}

}  // namespace

void RunReliefProjection(TProjectionRecord& record) {
    record.AutoFit = 0;
    ReliefProjectionViewCommand(1105, record);
    while (CommandCode < 9998) {
        RunReliefProjectionCommand(record, CommandCode);
        ProjectionPathLayerSwitchHook();
        WaitMouseButtonsUp();
        ProjectionWaitForCommandHook();
    }
    WriteParamSection(kProjectionSection, &record, sizeof record);
}

// ---- Main command 8795 ------------------------------------------------------------------------

void RunReliefProjectionStart() {
    TProjectionRecord record{};
    LoadProjectionRecord(record);
    record.AutoFit = 1;
    ApplyReliefPalette();
    if (!CheckProjectionDrawing()) return;
    RedrawInRect("", PlateRect, 7);
    RedrawProjectionSources(record.SourceMode);
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = static_cast<int16_t>(HeaderHeight + 64);
        menu.Title = GetMessageText(kMsgMenuTitle, 0);
        const int16_t items[5] = {kMsgOpenRelief, kMsgProject, kMsgView3D, kMsgView3DZoomed, kMsgHelp};
        const char* pictures[5] = {"Oeffnen", "PProjektion", "ProjNormZoom", "ProjNZoom", "HilfeText"};
        for (int i = 0; i < 5; ++i) {
            menu.Items[i] = GetMessageText(items[i], 0);
            menu.ItemPictures[i] = pictures[i];
        }
        ReliefProjectionMenuTestSeam(menu);
        switch (menu.Choice) {
            case 1: ChooseAndLoadRelief(); break;
            case 2:
                ProjectOntoRelief(record, false);
                WriteStatusLine(1, GetMessageText(kMsgProjected, 0), 261, 274);
                TransferLayerWorkFiles(2);
                RedrawInRect("", PlateRect, 7);
                break;
            case 3:
                Show3DLayerView(2);
                ReadParamSection(kProjectionSection, &record, sizeof record);
                break;
            case 4: Show3DLayerView(3); break;
            case 5: ShowHelp(kStartCommand); break;
            default: return;
        }
    }
}

}  // namespace zevo
