/*
 * Turns a vector file into DATRON macro text. WriteDatronMcr writes the header lines itself, then
 * hands the records one by one to McrWriter::Record, whose state (pen, waiting contour start,
 * current tool values) decides which lines a record needs. A contour start is held back until
 * something is cut from it, and feed and speed changes wait for the next feed move. The text
 * gathers in a block buffer and goes to a temporary, which replaces the target after a complete
 * write. ExportDatronMcr puts the questions before that.
 */
#include "formats/DatronMcr.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/SaveErrors.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/TimeFormat.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "formats/ArcFittedInput.h"
#include "formats/CrLfTextWriter.h"
#include "toolpath/SnapAndConvert.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolTable.h"
#include "ui/FileDlg.h"
#include "ui/Markers.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr int16_t kMsgOptionsCaption = 931;
constexpr int16_t kMsgWriteToolNumber = 945;
constexpr float kStartClearance = 15.0f;
constexpr uint8_t kChannelRead = 1;
constexpr double kDegrees = 180.0 / std::numbers::pi;
constexpr int32_t kBufferSize = 5000;

std::string Num(float v) { return FormatNumber(0, 3, v); }

// The remainder keeps two digits of a year, so 2031 gives "31"; a value below 10 gets a leading
// zero.
std::string TwoDigits(int v) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", v % 100);
    return text;
}

// The program text behind a 5000-byte buffer; a short write marks the export as failed.
using McrText = CrLfTextWriter<kBufferSize>;

// The state of one program run: the pen P, the pending contour start S, the tool values
// of the last header and the flags that decide which lines a move needs first.
class McrWriter {
public:
    McrWriter(McrText& text, bool toolNumbers) : text_(text), toolNumbers_(toolNumbers) {}

    void Line(const std::string& text) { text_.Line(text); }

    void Rapid(const TVectorRecord& r) {
        P_ = r;
        Line("Axyz 1," + Coordinates(r) + ";");
    }

    // Vorschub and Drehzahl go out here and not when their records arrive, so they stand directly
    // before the first cutting move that uses them, and a header without a cut after it leaves
    // none behind. Both flags begin as true, so the first feed move writes both lines even when no
    // tool header came before.
    void Feed(const TVectorRecord& r) {
        if (feedChanged_) {
            Line("Vorschub " + Num(feed_) + ", " + Num(plungeFeed_) + ", " + Num(feed_) + ", " + Num(feed_) + ";");
            feedChanged_ = false;
        }
        if (speedChanged_) {
            // The line takes whole thousands: 30000 is written as 30.
            Line("Drehzahl 3, " + Num(static_cast<float>(std::nearbyint(speed_ / 1000.0f))) + ", 0, 0;");
            speedChanged_ = false;
        }
        P_ = r;
        Line("Axyz 0," + Coordinates(r) + ";");
    }

    // Lift to the clearance when the pen is down.
    void Lift() {
        // P_.Z counts downwards from the clearance plane, so 0 means the pen is already up and no
        // second rapid is needed.
        if (P_.Z == 0) return;
        P_.Z = 0;
        Rapid(P_);
    }

    // The pending contour start: lift, rapid to above the start, plunge to depth q.
    void StartContour(float q) {
        if (!pending_) return;
        Lift();
        // The Z of the contour start record is not used: the approach runs at the clearance, and
        // the depth comes from q. With q = 0, as for a 3D path, there is no separate plunge and
        // the first feed move descends by itself.
        S_.Z = 0;
        Rapid(S_);
        if (q > 0) {
            S_.Z = q;
            Feed(S_);
        }
        pending_ = false;
    }

    void Record(TVectorRecord r) {
        switch (r.Op) {
            case op::Point:
                // The flag stays set on this exit, so several points on the arc's end are dropped
                // one after the other. No contour start can be waiting here, since a ContourStart
                // record clears the flag.
                if (afterArc_ && SameXY(r, P_)) break;
                StartContour(depth_);
                LineToWorld(r.X, r.Y);
                r.Z = depth_;
                Feed(r);
                afterArc_ = false;
                break;
            case op::ContourStart:
                MoveToWorld(r.X, r.Y);
                // Held back until a cut follows. Of several starts in a row the last one wins, and
                // a start at the end of the file writes nothing.
                S_ = r;
                pending_ = true;
                afterArc_ = false;
                break;
            case op::Point3D:
                StartContour(0);
                LineToWorld(r.X, r.Y);
                // Coordinates subtracts the clearance plane again, so a 3D depth of 2 with a
                // clearance of 5 becomes 7 here and is written as 5 - 7 = -2.
                r.Z += heightOffset_;
                Feed(r);
                afterArc_ = false;
                break;
            case op::Arc:
                StartContour(depth_);
                Arc(r.X, r.Y, r.Z);
                break;
            case op::ToolGeometry: tipRadius_ = r.Y; break;
            case op::ToolFunction:
                // A new plunge feed is written with the next Vorschub line, which a ToolFeed
                // record asks for; 0 keeps the former value.
                if (r.Z > 0) plungeFeed_ = r.Z;
                break;
            case op::ToolFeed:
                feed_ = r.X;
                feedChanged_ = true;
                // The depth is measured from the clearance plane: Y = 3 and Z = 5 give 8, which
                // Coordinates writes as 5 - 8 = -3, while a raised pen (Z = 0) is written as 5.
                depth_ = r.Y + r.Z;
                clearance_ = heightOffset_ = r.Z;
                break;
            case op::ToolSpeed:
                // The comparison must come before the new speed is stored. A repeated speed writes
                // no line, unlike a feed, which is written again after each ToolFeed record.
                if (r.X != speed_) speedChanged_ = true;
                speed_ = r.X;
                // ToolChange uses the radius of the last ToolGeometry record, so that record must
                // precede this one in a header. The number starts at 0, so a header with tool 0
                // writes no tool change.
                if (r.Z != tool_) {
                    tool_ = r.Z;
                    ToolChange();
                }
                break;
            default: break;
        }
    }

    // Lifts at the last tool's clearance first, then goes to the origin at the starting clearance,
    // so the sideways travel happens with the pen up.
    void Close() {
        P_.Z = 0;
        Rapid(P_);
        P_.X = P_.Y = 0;
        clearance_ = heightOffset_ = kStartClearance;
        Rapid(P_);
        Line(" ; !Programmende!");
    }

private:
    static bool SameXY(const TVectorRecord& a, const TVectorRecord& b) {
        // The arc's end is computed in floats and may differ a little from the point stored in the
        // source, hence a distance and not an exact comparison.
        return std::hypot(a.X - b.X, a.Y - b.Y) < 0.001;
    }

    std::string Coordinates(const TVectorRecord& r) const {
        return Num(r.X) + "," + Num(r.Y) + "," + Num(clearance_ - r.Z) + ",0,0";
    }

    void ToolChange() {
        Lift();
        Line("Werkzeug " + Num(toolNumbers_ ? tool_ : 0.0f) + ", 0, 0, 1;");
        Line("Fdurch " + Num(2 * tipRadius_) + ", 0.2, 1;");
    }

    // An arc of radius r from the pen, start angle a0 and sweep w (radians).
    void Arc(float r, float a0, float w) {
        afterArc_ = true;
        // The centre is the pen minus r at angle a0, and the end is the centre plus r at a0 + w.
        // From (10, 0) with r = 5, a0 = 0 and a sweep of 90 degrees the pen ends at (5, 5). P_.Z
        // is left alone, so the pen stays at its depth.
        P_.X = static_cast<float>(P_.X + r * (std::cos(a0 + w) - std::cos(a0)));
        P_.Y = static_cast<float>(P_.Y + r * (std::sin(a0 + w) - std::sin(a0)));
        DrawMarker(14, P_.X, P_.Y);
        MoveToWorld(P_.X, P_.Y);
        Line("Kreis " + Num(2 * r) + ",0,0," + (w > 0 ? "0," : "-360,") + Num(static_cast<float>(a0 * kDegrees)) +
             "," + Num(static_cast<float>((a0 + w) * kDegrees)) + ",0,0,2,1,0;");
    }

    McrText& text_;
    bool toolNumbers_;
    TVectorRecord P_{op::ContourStart, 0, 0, 0};
    TVectorRecord S_{op::ContourStart, 0, 0, 0};
    bool pending_ = false;
    float clearance_ = kStartClearance;
    float heightOffset_ = kStartClearance;
    float depth_ = 0;
    float feed_ = 1.0f, plungeFeed_ = 1.0f;
    bool feedChanged_ = true;
    float speed_ = 30000.0f;
    bool speedChanged_ = true;
    float tool_ = 0;
    float tipRadius_ = 0;
    bool afterArc_ = false;
};

}  // namespace

bool WriteDatronMcr(const std::string& source, const std::string& target, bool toolNumbers) {
    TExtentsPair bounds{};
    ScanFileBounds(source, bounds);
    // A Z range with its maximum below its minimum counts as depth 0.
    float deepest = bounds.Max.Z >= bounds.Min.Z ? bounds.Max.Z : 0.0f;

    TFileVar file;
    const std::string temporary = CreateSaveTemporary(target, file);
    if (!file.IsOpen()) return false;
    auto text = std::make_unique<McrText>(file);
    McrWriter w(*text, toolNumbers);
    const ClockMoment now = CurrentMoment();
    w.Line("!ZEVO  " + TwoDigits(now.day) + "." + TwoDigits(now.month) + "." + TwoDigits(now.year) +
           TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second) + "!");
    // The umlaut in the Windows code page, as the machine's software reads it.
    w.Line("!Bearbeitungsnullpunkt (Z=0) = Materialoberfl\xE4" "che!");
    w.Line(" ");
    w.Line("_sprache 0;");
    w.Line("Dimension 1;");
    w.Line(" ");

    std::vector<TToolRecord> tools;
    int16_t count = 0;
    ReadToolsOfFile(source, tools, count);
    for (int16_t i = 0; i < count; ++i) {
        TToolRecord& tool = tools[static_cast<size_t>(i)];
        w.Line(";!(" + DescribeTool(tool) + ")!");
        // The workpiece must be at least as thick as the deepest tool entry, even where the points
        // lie higher; a depth of 2 gives a thickness of 2.02 below.
        deepest = std::max(deepest, static_cast<float>(tool.FEt));
    }
    if (count > 0) w.Line(" ");
    w.Line("wdef " + FormatNumber(1, 3, PlateRect.X2 - PlateRect.X1) + ", " +
           FormatNumber(1, 3, PlateRect.Y2 - PlateRect.Y1) + ", " + FormatNumber(1, 3, 1.01f * deepest) + ", " +
           FormatNumber(1, 3, PlateRect.X1) + ", " + FormatNumber(1, 3, PlateRect.Y1) + ", 1, 0");

    uint8_t channel = 0;
    // Opened just to see whether the source can be read; the records themselves come from
    // LoadVectorRecords.
    OpenChannel(source, kChannelRead, channel, 2);
    if (channel != 0) {
        CloseChannel(channel);
        HideSoftwareCursor();
        SetDrawMode(13, 13);
        w.Rapid(TVectorRecord{op::ContourStart, 0, 0, 0});

        const std::vector<TVectorRecord> records = LoadVectorRecords(source);
        bool escaped = false;
        for (size_t i = 0; i < records.size() && !escaped && !text->Failed(); ++i) {
            w.Record(records[i]);
            // Also polled after the last record, so an Escape there leaves out the closing lines
            // too.
            if ((i + 1) % kBlockRecords == 0 || i + 1 == records.size()) escaped = EscapePressed();
        }
        if (!escaped) w.Close();
    }
    // The last block may be the one that falls short, so Failed is asked again after this flush
    // and the close.
    text->Flush();
    CloseFileChecked(file);
    if (text->Failed()) {
        // The user's file stays as it was.
        DeleteFileIfExists(temporary);
        ShowWriteErrorOf(target);
        return false;
    }
    return ReplaceUserFileWith(temporary, target);
}

void ExportDatronMcr(const std::string& source) {
    if (GetRecordCount(source) <= 0) return;
    const std::string target = SelectFileInStoredFolder(kExportFolderSection, ".MCR", 0, 1);
    if (target.empty()) return;

    TOutputSettings settings = ReadOutputSettings();
    TParamForm form{};
    form[0] = MakeYesNoField(GetMessageText(kMsgWriteToolNumber, -39), settings.Dialect9Switch == 'J', 5);
    RunParameterFormPlain(GetMessageText(kMsgOptionsCaption, -29), form, 1);
    // Leaving here keeps the stored option as it was.
    if (ExitCode(form) == 3) return;
    settings.Dialect9Switch = form[0].Value == 1.0f ? 'J' : 'N';
    WriteOutputSettings(settings);

    WriteDatronMcr(ArcFittedInput(source), target, settings.Dialect9Switch == 'J');
}

}  // namespace zevo
