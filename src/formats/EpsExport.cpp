#include "formats/EpsExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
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
#include "formats/CrLfTextWriter.h"
#include "drawing/VectorFileFilters.h"
#include "formats/SaveTemporary.h"
#include "toolpath/SnapAndConvert.h"
#include "ui/FileDlg.h"
#include "ui/ParamForms.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

constexpr int32_t kTextBufferSize = 10000;
constexpr uint8_t kFormCancelled = 3;
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kThinnestLine = 0.215;  // pt
// The largest sweep of an arc fitted before smoothing (35 degrees).
constexpr float kSmoothingSweep = 0.6108652f;

// Header, prolog and setup up to the bounding boxes and after them.
// The first line names the file an Encapsulated PostScript file: without "EPSF" a program
// that places it (and Ghostscript's -dEPSCrop) takes it for a page and ignores its box.
constexpr const char* kHeadLines[] = {"%!PS-Adobe-3.0 EPSF-3.0", "%%Creator: Adobe Illustrator compatible",
                                      "%%Title:         ZV-Soft  EPS-Export aus LG1"};
constexpr const char* kDateLines[] = {"%%CreationDate:  0", "%%DocumentFonts: 0", "%%ColorUsage:    0"};
// The procedure set defines every word the body and trailer use. Its dictionary is left
// open on the dictionary stack: the name that "/Adobe_Streamline_1.0" pushes is taken by
// "load begin" after "%%EndProcSet", and the trailer's "_E end" closes it again. "_E" ends
// the page with showpage, so that the file also prints by itself (a program that places
// the file redefines showpage, as with every EPS file). Lines are drawn with round joins
// and caps, as a round tool cuts them, so that the ink stays within half the line width of
// the path.
//
// Filled paths (paint mode 2) come in compound paths, "*u" ... "*U" as an illustration
// program writes them: inside one, "b" and "B" only end their path, and "*U" fills all
// of them together with the even-odd rule and strokes them, so that the counters of an
// "O" or a "B" stay empty. "B" leaves its path open and notes its end point (_x, _y, kept
// by "L" and "c"): an "m" at exactly that point continues the path instead of starting a
// new one, so that a contour split after 1000 segments is filled as one.
constexpr const char* kPrologLines[] = {
    "%%EndComments",
    "%%BeginProcSets:",
    "userdict /Adobe_Streamline_1.0 30 dict put",
    "Adobe_Streamline_1.0 begin",
    "/_c false def /_j false def /_x 0 def /_y 0 def",
    "/u {} def",
    "/U {} def",
    "/K {setcmykcolor} bind def",
    "/w {setlinewidth} bind def",
    "/m {_j {2 copy _y eq exch _x eq and} {false} ifelse {pop pop} {moveto} ifelse /_j false def} bind def",
    "/L {2 copy /_y exch def /_x exch def lineto} bind def",
    "/c {2 copy /_y exch def /_x exch def curveto} bind def",
    "/s {closepath stroke} bind def",
    "/S {stroke} bind def",
    "/b {closepath _c {/_j false def} {gsave fill grestore stroke} ifelse} bind def",
    "/B {_c {/_j true def} {gsave fill grestore stroke} ifelse} bind def",
    "/*u {/_c true def /_j false def} bind def",
    "/*U {gsave eofill grestore stroke /_c false def /_j false def} bind def",
    "/_E {showpage} def",
    "/Adobe_Streamline_1.0",
    "end",
    "%%EndProcSet",
    "load begin",
    "1 setlinejoin 1 setlinecap",
    "%%EndProlog",
    "%%BeginSetup",
    "%%EndSetup",
};

// The text of one export behind a 10000-byte buffer; a short write marks it failed.
class EpsWriter : public CrLfTextWriter<kTextBufferSize> {
public:
    using CrLfTextWriter::CrLfTextWriter;

    bool Clamped() const { return clamped_; }

    // Appends a millimetre value in points to the line being built (a blank before it
    // unless it is the first). A value held at the range, or one that is no number, is
    // noted for the warning.
    void Points(float mm) {
        double v = static_cast<double>(mm) * kPointsPerMm;
        if (std::isnan(v)) {
            v = 0;
            clamped_ = true;
        } else if (v < -32768.0 || v > 32767.0) {
            v = std::clamp(v, -32768.0, 32767.0);
            clamped_ = true;
        }
        if (length_ > 0) line_[length_++] = ' ';
        const auto r = std::to_chars(line_ + length_, line_ + sizeof line_, v + 0.0, std::chars_format::fixed, 3);
        length_ = static_cast<size_t>(r.ptr - line_);
    }
    // Ends the line being built with " word".
    void EndWith(std::string_view word) {
        line_[length_++] = ' ';
        std::memcpy(line_ + length_, word.data(), word.size());
        length_ += word.size();
        Line(std::string_view(line_, length_));
        length_ = 0;
    }
    std::string Built() {
        std::string text(line_, length_);
        length_ = 0;
        return text;
    }

    void Width(float mm) {
        double v = static_cast<double>(mm) * kPointsPerMm;
        if (!(v >= kThinnestLine)) v = kThinnestLine;
        v = std::min(v, 32767.0);
        const auto r = std::to_chars(line_, line_ + sizeof line_, v, std::chars_format::fixed, 3);
        length_ = static_cast<size_t>(r.ptr - line_);
        EndWith("w");
    }

private:
    char line_[128] = {};
    size_t length_ = 0;
    bool clamped_ = false;
};

// The path state of the record walk. In paint mode 2 the paths of one object are one
// compound path: an object ends at a tool header (a new width), at a pen or colour record,
// as the screen's filled drawing fills the contours of one colour together, and after the
// last block.
class EpsPaths {
public:
    EpsPaths(EpsWriter& out, int16_t paintMode) : out_(out), paintMode_(paintMode) {}

    void Record(const TVectorRecord& r) {
        switch (r.Op) {
            case op::ContourStart:
                // A start that follows a start without points keeps the mark of the path
                // still open: it has not changed.
                if (!pending_) closed_ = p_.X == s_.X && p_.Y == s_.Y;
                s_ = r;
                pending_ = true;
                break;
            case op::Point:
            case op::Point3D:
                BeginIfPending();
                out_.Points(r.X);
                out_.Points(r.Y);
                out_.EndWith("L");
                Segment(r);
                break;
            case op::Bezier1: c1_ = r; break;
            case op::Bezier2: c2_ = r; break;
            case op::BezierEnd:
                BeginIfPending();
                out_.Points(c1_.X);
                out_.Points(c1_.Y);
                out_.Points(c2_.X);
                out_.Points(c2_.Y);
                out_.Points(r.X);
                out_.Points(r.Y);
                out_.EndWith("c");
                Segment(r);
                break;
            case op::ToolGeometry:
                // The new width is the next tool's: the path still open is painted first,
                // with the width of the tool that cut it.
                BreakObject();
                out_.Width(2 * r.Y);
                break;
            case op::PenChange:
            case op::ColourRecord:
                if (paintMode_ == 2) BreakObject();
                break;
            default: break;
        }
    }

    // After the last block: the open path is ended with its closed mark.
    void Finish() {
        if (!pending_) closed_ = p_.X == s_.X && p_.Y == s_.Y;
        EndOpenPath();
        EndCompound();
    }

private:
    // Paints what is drawn so far; a path still open goes on from its last point.
    void BreakObject() {
        if (open_ && !pending_) {
            closed_ = p_.X == s_.X && p_.Y == s_.Y;
            s_ = p_;
            pending_ = true;
        }
        EndOpenPath();
        EndCompound();
    }
    void EndCompound() {
        if (!compound_) return;
        out_.Line("*U");
        compound_ = false;
    }
    void BeginIfPending() {
        if (!pending_) return;
        EndOpenPath();
        if (paintMode_ == 2 && !compound_) {
            out_.Line("*u");
            compound_ = true;
        }
        out_.Points(s_.X);
        out_.Points(s_.Y);
        out_.EndWith("m");
        pending_ = false;
        open_ = true;
        segments_ = 0;
    }
    void Segment(const TVectorRecord& r) {
        p_ = r;
        if (++segments_ >= kEpsPathSegments) {
            // The path goes on in a new one from this point.
            s_ = r;
            pending_ = true;
            closed_ = false;
        }
    }
    void EndOpenPath() {
        if (!open_) return;
        open_ = false;
        if (paintMode_ == 1) out_.Line(closed_ ? "s" : "S");
        else if (paintMode_ == 2) out_.Line(closed_ ? "b" : "B");
    }

    EpsWriter& out_;
    int16_t paintMode_;
    TVectorRecord s_{}, p_{}, c1_{}, c2_{};
    bool pending_ = false;
    bool open_ = false;
    bool closed_ = false;
    bool compound_ = false;
    int32_t segments_ = 0;
};

}  // namespace

void WriteEpsFile(const std::string& sourceFile, const std::string& targetFile, int16_t paintMode) {
    const int32_t count = GetRecordCount(sourceFile);
    if (count <= 0) return;
    TExtentsPair bounds{};
    GetFileBounds(sourceFile, bounds);

    TFileVar file;
    const std::string temporary = CreateSaveTemporary(targetFile, file);
    if (!file.IsOpen()) return;

    auto out = std::make_unique<EpsWriter>(file);
    for (const char* line : kHeadLines) out->Line(line);
    out->Points(bounds.Min.X);
    out->Points(bounds.Min.Y);
    out->Points(bounds.Max.X);
    out->Points(bounds.Max.Y);
    const std::string box = out->Built();
    out->Line("%%BoundingBox:   " + box);
    for (const char* line : kDateLines) out->Line(line);
    out->Line("%%TileBox:       " + box);
    for (const char* line : kPrologLines) out->Line(line);

    bool complete = false;
    {
        RecordBufferHold hold;
        uint8_t channel = 0;
        OpenChannel(sourceFile, 1, channel, 0);
        if (channel != 0) {
            EpsPaths paths(*out, paintMode);
            StartProgress(count);
            int32_t done = 0;
            uint16_t read = 0;
            bool stopped = false;
            bool first = true;
            do {
                ReadChannel(channel, kBlockRecords, read);
                if (first) {
                    out->Line("u");
                    out->Line("0.000 0.000 0.000 1.000 K");
                    out->Width(0);
                    first = false;
                }
                for (uint16_t i = 0; i < read; ++i) paths.Record(RecordBuffer[i]);
                done += read;
                StepProgressBar(done);
                if (EscapePressed()) stopped = true;
            } while (read == kBlockRecords && !stopped && !out->Failed());
            CloseChannel(channel);
            if (!out->Failed()) {
                paths.Finish();
                out->Line("U");
                out->Line("%%Trailer");
                out->Line("_E end");
                complete = true;
            }
        }
    }
    out->Flush();
    const bool failed = out->Failed();
    const bool clamped = out->Clamped();
    CloseFileChecked(file);
    if (failed) {
        // A short write leaves the user's file as it was.
        DeleteFileIfExists(temporary);
        ShowWriteErrorOf(targetFile);
        return;
    }
    ReplaceUserFileWith(temporary, targetFile);
    if (complete && clamped) ShowWarning(GetMessageText(kMsgEpsValuesClamped, -39));
}

void ExportEpsFile(const std::string& sourceFile, const std::string& targetFile) {
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    std::string input = sourceFile;
    if (general.EpsCurveForm == 2 && general.ArcFitTolerance > 0) {
        const std::string smoothed = WorkFilePath(kScratchFile);
        if (smoothed != sourceFile) {
            CreateEmptyFile(smoothed);
            SnapAndConvertVectorFile(sourceFile, smoothed, 0, 10000.0f, general.ArcFitTolerance, kSmoothingSweep);
            ExpandArcRecords(smoothed);
            input = smoothed;
        }
    }
    WriteEpsFile(input, targetFile, general.EpsPaintMode);
}

void ExportEps(const std::string& sourceFile) {
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    TParamForm form{};
    form[0] = MakeChoiceField(GetMessageText(kMsgEpsCurves, -39), general.EpsCurveForm,
                              {GetMessageText(kMsgEpsCurvesAsPoints, -20), GetMessageText(kMsgEpsCurvesSmoothed, -20)},
                              8);
    form[1] = MakeChoiceField(GetMessageText(kMsgEpsTarget, -39), general.EpsPaintMode, {"  Corel5", "  Corel8"}, 8);
    RunParameterFormPlain(GetMessageText(kMsgEpsCaption, -39), form, 2);
    if (ExitCode(form) == kFormCancelled) return;
    general.EpsCurveForm = static_cast<uint8_t>(std::clamp(std::nearbyint(form[0].Value), 1.0f, 2.0f));
    general.EpsPaintMode = static_cast<uint8_t>(std::clamp(std::nearbyint(form[1].Value), 1.0f, 2.0f));
    WriteParamSection(kGeneralSection, &general, sizeof general);

    const std::string target = SelectFileInStoredFolder(kExportFolderSection, ".EPS", 0, 1);
    if (target.empty()) return;
    ExportEpsFile(sourceFile, target);
}

}  // namespace zevo
