/*
 * Turns a vector record file into DXF text in one pass over its records. ExportDxf asks for the
 * target, the decimals and the entity form, stores the last two and hands over to WriteDxfFile.
 * That function reads the records block by block and gives each to WalkLines or WalkPolylines,
 * which decide what entity it becomes and write it through DxfWriter. The walk state outlives the
 * blocks, so a contour or an arc may straddle a block border. The text goes to a temporary file
 * that takes the target's place only after writing has succeeded.
 */
#include "formats/DxfExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string_view>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/SaveErrors.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "formats/ArcFittedInput.h"
#include "formats/CrLfTextWriter.h"
#include "formats/SaveTemporary.h"
#include "toolpath/SnapAndConvert.h"
#include "ui/FileDlg.h"
#include "ui/ParamForms.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

constexpr int32_t kTextBufferSize = 10000;
constexpr uint16_t kMaxDecimals = 15;
// Bytes 281 and 282 of section 21.
constexpr size_t kDecimalsByte = 0;
constexpr size_t kFormByte = 1;
constexpr uint8_t kFormCancelled = 3;
// A LINE right after an arc is dropped when its point is this close to the arc's end.
constexpr double kArcEndTolerance = 0.001;

// The DXF text of one export behind a 10000-byte buffer; a short write marks it failed.
class DxfWriter : public CrLfTextWriter<kTextBufferSize> {
public:
    // arcDecimals_ is built from decimals_, and members are initialised in the order they are
    // declared, so decimals_ must stay declared first. With 2 decimals coordinates get 2 and arc
    // values 4; with 6 both get 6.
    DxfWriter(TFileVar& file, uint16_t decimals, double scale)
        : CrLfTextWriter(file), decimals_(std::min(decimals, kMaxDecimals)),
          arcDecimals_(std::max<uint16_t>(decimals_, 4)), scale_(scale) {}

    // A number with the given decimals, no leading blanks (12.5 with 3 decimals: "12.500").
    void Number(double value, uint16_t decimals) {
        // Large enough for any double in fixed form: a sign, up to 309 digits, the point and 15
        // decimals.
        char text[400];
        // Adding 0.0 turns a negative zero into a plain zero, so that an exact -0.0 is not written
        // with a minus sign.
        const auto result = std::to_chars(text, text + sizeof text, value + 0.0, std::chars_format::fixed, decimals);
        Line(std::string_view(text, static_cast<size_t>(result.ptr - text)));
    }
    // Widened to double before scaling, so the product is not rounded to float first.
    void Coordinate(float value) { Number(static_cast<double>(value) * scale_, decimals_); }
    // Does not scale: angles must stay as they are, so WriteArc multiplies the centre and the
    // radius itself.
    void ArcValue(double value) { Number(value, arcDecimals_); }
    void Layer(int64_t layer) {
        char text[24];
        const auto result = std::to_chars(text, text + sizeof text, layer);
        Line("  8");
        Line(std::string_view(text, static_cast<size_t>(result.ptr - text)));
    }

    void WriteLine(int64_t layer, float x1, float y1, float x2, float y2) {
        Line("  0");
        Line("LINE");
        Layer(layer);
        Line(" 10");
        Coordinate(x1);
        Line(" 20");
        Coordinate(y1);
        Line(" 11");
        Coordinate(x2);
        Line(" 21");
        Coordinate(y2);
    }
    // Takes unscaled lengths and angles in degrees. A DXF ARC runs counterclockwise from group 50
    // to group 51, so the caller has to order the two angles.
    void WriteArc(int64_t layer, double cx, double cy, double radius, double startDegrees, double endDegrees) {
        Line("  0");
        Line("ARC");
        Layer(layer);
        Line(" 10");
        ArcValue(cx * scale_);
        Line(" 20");
        ArcValue(cy * scale_);
        Line(" 30");
        Line("0.0");
        Line(" 40");
        ArcValue(radius * scale_);
        Line(" 50");
        ArcValue(startDegrees);
        Line(" 51");
        ArcValue(endDegrees);
    }
    // Group 66 with 1 announces that vertices follow, so each header needs its WriteSeqEnd later.
    // The zero point is only a placeholder; the positions are in the vertices.
    void WritePolylineHeader(int64_t layer) {
        Line("  0");
        Line("POLYLINE");
        Layer(layer);
        Line(" 66");
        Line("1");
        Line(" 10");
        Line("0.0");
        Line(" 20");
        Line("0.0");
        Line(" 30");
        Line("0.0");
    }
    // A null z writes the literal "0.0"; otherwise the value is scaled and gets the coordinate
    // decimals.
    void WriteVertex(int64_t layer, float x, float y, const float* z) {
        Line("  0");
        Line("VERTEX");
        Layer(layer);
        Line(" 10");
        Coordinate(x);
        Line(" 20");
        Coordinate(y);
        Line(" 30");
        if (z == nullptr) Line("0.0");
        else Coordinate(*z);
    }
    void WriteSeqEnd(int64_t layer) {
        Line("  0");
        Line("SEQEND");
        Layer(layer);
    }

private:
    uint16_t decimals_;
    uint16_t arcDecimals_;
    double scale_;
};

// A NaN or an infinity gives layer 0, and the clamp keeps the cast within int64_t. In the default
// rounding mode halves go to the even number: 2.5 gives 2, 3.5 gives 4.
int64_t RoundedLayer(float value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<int64_t>(std::nearbyint(std::clamp(static_cast<double>(value), -1.0e15, 1.0e15)));
}

// The state of the record walk over the whole file.
struct DxfWalk {
    int64_t layer = 0;
    float cx = 0, cy = 0;          // current point
    bool afterArc = false;
    // Kept in double for the tolerance test, and meaningful only while afterArc is set.
    double arcEndX = 0, arcEndY = 0;
    bool polylineOpen = false;
    bool contourStarted = false;   // form 2: the next point writes the header
    float startX = 0, startY = 0;  // form 2: the contour start
};

// Form 1: each drawing record starts at the current point and leaves its own end there. A pen or
// tool record changes only the layer, so it may stand between an arc and the point that follows
// it.
void WalkLines(DxfWriter& out, DxfWalk& w, const TVectorRecord& r) {
    switch (r.Op) {
        case op::ContourStart:
            w.cx = r.X;
            w.cy = r.Y;
            w.afterArc = false;
            break;
        case op::Point:
        case op::Point3D: {
            // After an arc ending at (10, 5), a point at (10.0005, 5) gives no LINE, while one at
            // (10.002, 5) does. Only the first point after the arc is tested. It becomes the
            // current point even when its LINE is dropped, so the next LINE starts from the stored
            // point.
            const bool skip = w.afterArc && std::fabs(static_cast<double>(r.X) - w.arcEndX) <= kArcEndTolerance &&
                              std::fabs(static_cast<double>(r.Y) - w.arcEndY) <= kArcEndTolerance;
            if (!skip) out.WriteLine(w.layer, w.cx, w.cy, r.X, r.Y);
            w.cx = r.X;
            w.cy = r.Y;
            w.afterArc = false;
            break;
        }
        case op::Arc: {
            const double radius = r.X, start = r.Y, sweep = r.Z;
            // The start angle, in radians, points from the centre to the current point, so the
            // centre lies one radius back along it. From (10, 0) with radius 5, start 0 and sweep
            // pi/2, the centre is (5, 0), the angles are 0 and 90 and the end is (5, 5).
            const double centreX = w.cx - radius * std::cos(start);
            const double centreY = w.cy - radius * std::sin(start);
            double a1 = start / (std::numbers::pi / 180.0);
            double a2 = (start + sweep) / (std::numbers::pi / 180.0);
            // A clockwise arc has a negative sweep: start 90 and sweep -90 give 90 and 0, swapped
            // to 0 and 90, which is the same curve run counterclockwise.
            if (a1 > a2) std::swap(a1, a2);
            out.WriteArc(w.layer, centreX, centreY, radius, a1, a2);
            // Taken from the signed sweep, not from the swapped angles, because the path goes on
            // at the arc's real end.
            w.arcEndX = centreX + radius * std::cos(start + sweep);
            w.arcEndY = centreY + radius * std::sin(start + sweep);
            w.cx = static_cast<float>(w.arcEndX);
            w.cy = static_cast<float>(w.arcEndY);
            w.afterArc = true;
            break;
        }
        case op::PenChange: w.layer = RoundedLayer(r.X); break;
        case op::ToolSpeed: w.layer = RoundedLayer(r.Z); break;
        default: break;
    }
}

// Form 2: a contour start is only remembered, and the first point after it writes the header and
// the start vertex. A start without points therefore leaves no empty POLYLINE.
void WalkPolylines(DxfWriter& out, DxfWalk& w, const TVectorRecord& r) {
    switch (r.Op) {
        case op::ContourStart:
            if (w.polylineOpen) out.WriteSeqEnd(w.layer);
            w.polylineOpen = false;
            w.startX = r.X;
            w.startY = r.Y;
            w.contourStarted = true;
            break;
        case op::Point:
        case op::Point3D: {
            if (w.contourStarted) {
                out.WritePolylineHeader(w.layer);
                out.WriteVertex(w.layer, w.startX, w.startY, nullptr);
                w.contourStarted = false;
                w.polylineOpen = true;
            }
            const float z = r.Z;
            out.WriteVertex(w.layer, r.X, r.Y, &z);
            break;
        }
        case op::PenChange: w.layer = RoundedLayer(r.X); break;
        case op::ToolSpeed: w.layer = RoundedLayer(r.Z); break;
        default: break;
    }
}

}  // namespace

void WriteDxfFile(const std::string& sourceFile, const std::string& targetFile, uint16_t decimals, float scale,
                  uint8_t form) {
    // Form 2 gets the source unchanged: WalkPolylines passes over arc records, so stretches fitted
    // into arcs would be lost.
    const std::string input = form == kDxfFormLines ? ArcFittedInput(sourceFile) : sourceFile;

    TFileVar file;
    const std::string temporary = CreateSaveTemporary(targetFile, file);
    if (!file.IsOpen()) return;

    auto out = std::make_unique<DxfWriter>(file, decimals, static_cast<double>(scale));
    const int32_t count = GetRecordCount(input);
    uint8_t channel = 0;
    RecordBufferHold hold;
    if (count >= 0) OpenChannel(input, 1, channel, 0);
    // When the count is negative or the channel does not open, no text is written, and the empty
    // temporary goes on to replace the target.
    if (channel != 0) {
        out->Line("  0");
        out->Line("SECTION");
        out->Line("  2");
        out->Line("ENTITIES");
        DxfWalk walk;
        walk.layer = CurrentLayer;
        StartProgress(count);
        int32_t done = 0;
        uint16_t read = 0;
        bool stopped = false;
        // A block shorter than kBlockRecords is the last one. A file that fills its blocks exactly
        // needs one more read, which returns 0 records.
        do {
            ReadChannel(channel, kBlockRecords, read);
            for (uint16_t i = 0; i < read; ++i) {
                if (form == kDxfFormLines) WalkLines(*out, walk, RecordBuffer[i]);
                else if (form == kDxfFormPolylines) WalkPolylines(*out, walk, RecordBuffer[i]);
            }
            done += read;
            StepProgressBar(done);
            // Escape ends the walk but not the file: an open polyline is closed, the section end
            // is written and the target receives what was walked so far.
            if (EscapePressed()) stopped = true;
        } while (read == kBlockRecords && !stopped && !out->Failed());
        CloseChannel(channel);
        // The last contour has no following contour start that would close it.
        if (form == kDxfFormPolylines && walk.polylineOpen) out->WriteSeqEnd(walk.layer);
        out->Line("  0");
        out->Line("ENDSEC");
        out->Line("  0");
        out->Line("EOF");
        // Must come before Failed is asked, or a failure while writing the last buffered text
        // would go unnoticed.
        out->Flush();
    }
    const bool failed = out->Failed();
    // The file has to be closed before it is deleted or moved into place; Windows normally refuses
    // both while it is open.
    CloseFileChecked(file);
    if (failed) {
        // A short write leaves the user's file as it was.
        DeleteFileIfExists(temporary);
        ShowWriteErrorOf(targetFile);
        return;
    }
    ReplaceUserFileWith(temporary, targetFile);
}

void ExportDxf(const std::string& sourceFile) {
    const std::string target = SelectFileInStoredFolder(kExportFolderSection, ".DXF", 0, 1);
    if (target.empty()) return;

    TExportSettings settings{};
    // The whole section is read and later written back, so the bytes that this form does not edit
    // keep their values.
    ReadParamSection(kExportProgramSection, &settings, sizeof settings);
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(kMsgDxfExportDecimals, -39), 'I', 2,
                             settings.Bytes281[kDecimalsByte], 3.0f, 8.0f);
    form[1] = MakeChoiceField(GetMessageText(kMsgDxfExportForm, -39), settings.Bytes281[kFormByte],
                              {"LINE/CIR", "POLYLINE"}, 8);
    RunParameterFormPictured(GetMessageText(kMsgDxfExportCaption, -39), form, 2, "", 0, 0);
    // Leaves before anything is stored or written: the old settings and the chosen file stay as
    // they were.
    if (ExitCode(form) == kFormCancelled) return;

    // Rounded first, then limited: 4.6 gives 5 and 12 gives 8. The limits also keep the casts to
    // uint8_t in range.
    const float decimals = std::clamp(std::nearbyint(form[0].Value), 3.0f, 8.0f);
    const float entityForm = std::clamp(std::nearbyint(form[1].Value), 1.0f, 2.0f);
    settings.Bytes281[kDecimalsByte] = static_cast<uint8_t>(decimals);
    settings.Bytes281[kFormByte] = static_cast<uint8_t>(entityForm);
    WriteParamSection(kExportProgramSection, &settings, sizeof settings);
    WriteDxfFile(sourceFile, target, static_cast<uint16_t>(decimals), 1.0f, static_cast<uint8_t>(entityForm));
}

}  // namespace zevo
