/*
 * Turns the vector records of a source into a text of keyword lines. WriteNillRitzLog writes the
 * fixed header block itself and then passes the records one by one to LogBody. LogBody keeps state
 * between records (whether an object is open, the last point written, the tool shape), since
 * several lines depend on records that came earlier. The text goes through one buffered writer, so
 * the flush has to come before the file is closed and before failure is judged.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/SaveErrors.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "formats/ArcFittedInput.h"
#include "formats/CrLfTextWriter.h"
#include "formats/NillRitzLog.h"
#include "toolpath/SnapAndConvert.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr int32_t kBufferBytes = 5000;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegrees = 180.0 / std::numbers::pi;

std::string Num(double v) { return FormatNumber(0, 3, static_cast<float>(v)); }

// Lines go out through a buffer of 5000 bytes; a short write marks the export as failed.
using LogWriter = CrLfTextWriter<kBufferBytes>;

class LogBody {
public:
    explicit LogBody(LogWriter& out) : out_(out) {}

    void Record(const TVectorRecord& r) {
        switch (r.Op) {
            case op::PathEnd:
            case op::PenChange:
                CloseObject();
                hasLast_ = false;
                break;
            case op::Point:
                // The comparison is with the last point written, not the last one seen, so small
                // steps add up: of X 0, 0.0006 and 0.0012 the second is dropped and the third is
                // written. A point right after a contour start is kept even at the same place,
                // because last_ then holds another kind.
                if (hasLast_ && last_.Op == op::Point && std::fabs(r.X - last_.X) <= 0.001f &&
                    std::fabs(r.Y - last_.Y) <= 0.001f)
                    break;
                out_.Line("GE\t" + Num(r.X) + "\t" + Num(r.Y));
                Remember(r);
                break;
            case op::ContourStart:
                OpenObject();
                out_.Line("GEO\t" + Num(r.X) + "\t" + Num(r.Y));
                Remember(r);
                break;
            case op::Point3D:
                if (hasLast_ && last_.Op == op::Point3D && std::fabs(r.X - last_.X) <= 0.001f &&
                    std::fabs(r.Y - last_.Y) <= 0.001f && std::fabs(r.Z - last_.Z) <= 0.001f)
                    break;
                out_.Line("GD\t" + Num(r.X) + "\t" + Num(r.Y) + "\t" + Num(r.Z));
                Remember(r);
                break;
            case op::Arc: Arc(r.X, r.Y, r.Z); break;
            case op::RotaryTurn: hasLast_ = false; break;
            case op::ToolGeometry:
                // The object is opened here, ahead of the contour start, so that the lines of the
                // tool records that follow stand inside it; the contour start then finds it open.
                // Tip radius and angle wait for the WD line, which is written at the ToolSpeed
                // record.
                OpenObject();
                tipRadius_ = r.Y;
                flankAngle_ = r.Z;
                hasLast_ = false;
                break;
            case op::ToolBall: {
                // The float carries the bits of an RGB value, not a number, so it is reinterpreted
                // instead of converted.
                const float rgb = r.Z;
                out_.Line("DF\t" + std::to_string(RgbToColourNumber(std::bit_cast<uint32_t>(rgb))));
                hasLast_ = false;
                break;
            }
            case op::ToolFunction:
                // The import multiplies by 0.06 again: a 3 goes out as 50 and comes back as 3.
                out_.Line("MVZ\t" + Num(r.Z / 0.06));
                hasLast_ = false;
                break;
            case op::ToolFeed:
                out_.Line("MV\t" + Num(r.X / 0.06));
                out_.Line("MAF\t" + Num(r.Y));
                out_.Line("MAS\t" + Num(r.Z));
                hasLast_ = false;
                break;
            case op::ToolSpeed:
                out_.Line("MVS\t" + Num(r.X));
                out_.Line("WD\t" + Num(r.Z) + "\t" + Num(tipRadius_) + "\t" + Num(2.0 * flankAngle_));
                hasLast_ = false;
                break;
            default: break;
        }
    }

    void CloseObject() {
        // Two ends in a row give one ENDOBJ. WriteNillRitzLog can therefore call this once more
        // after its loop, for records that stop without a path end.
        if (!open_) return;
        out_.Line("ENDOBJ");
        ++object_;
        open_ = false;
    }

private:
    void OpenObject() {
        if (open_) return;
        out_.Line(">\tOBJ=" + std::to_string(object_));
        open_ = true;
    }

    void Remember(const TVectorRecord& r) {
        last_ = r;
        hasLast_ = true;
        pen_ = r;
    }

    // An arc from the last point: radius r, start angle a0, sweep w (radians). The written
    // direction is the tangent at the start, ahead for a counter-clockwise sweep.
    void Arc(double r, double a0, double w) {
        while (a0 < 0) a0 += kTwoPi;
        // Example: from (10, 0) with r 10, a0 0 and w pi/2 the tangent is 90 degrees and the line
        // holds 10, 90, 90. With w -pi/2 the tangent is -90, turned into 270.
        double a;
        if (w > 0) {
            a = a0 + std::numbers::pi / 2;
            while (a > kTwoPi) a -= kTwoPi;
            out_.Line("KWP\t" + Num(r) + "\t" + Num(a * kDegrees) + "\t" + Num(std::fabs(w) * kDegrees));
        } else {
            a = a0 - std::numbers::pi / 2;
            while (a < 0) a += kTwoPi;
            out_.Line("KWN\t" + Num(r) + "\t" + Num(a * kDegrees) + "\t" + Num(std::fabs(w) * kDegrees));
        }
        // The centre is pen_ minus the radius vector at a0, so the end is pen_ plus the difference
        // of the two radius vectors, (0, 10) in the first example. It is remembered as a Point so
        // that the duplicate check covers the next line.
        TVectorRecord end{op::Point, static_cast<float>(pen_.X + r * (std::cos(a0 + w) - std::cos(a0))),
                          static_cast<float>(pen_.Y + r * (std::sin(a0 + w) - std::sin(a0))), 0};
        Remember(end);
    }

    LogWriter& out_;
    uint16_t object_ = 0;
    bool open_ = false;
    TVectorRecord last_{};
    bool hasLast_ = false;
    // Unlike last_, it stays valid when hasLast_ is cleared, so an arc behind a tool record still
    // has its start.
    TVectorRecord pen_{op::ContourStart, 0, 0, 0};  // where the next arc starts
    float tipRadius_ = 0, flankAngle_ = 0;
};

}  // namespace

bool WriteNillRitzLog(const std::string& source, const std::string& target) {
    // The SIZE line gives the drawing's own bounds, taken before the arc fitting: the
    // fitted arc records leave their bulges out of the bounds.
    TExtentsPair bounds{};
    GetFileBounds3DBuffered(source, true, bounds);
    const std::vector<TVectorRecord> records = LoadVectorRecords(ArcFittedInput(source));
    StartProgress(static_cast<int32_t>(records.size()));
    TFileVar file;
    const std::string temporary = CreateSaveTemporary(target, file);
    if (!file.IsOpen()) return false;
    auto out = std::make_unique<LogWriter>(file);
    out->Line(">\tKOPF");
    out->Line("{");
    out->Line("Copyright Nill & Ritz");
    out->Line("NR-LOGO");
    out->Line("V=3.0");
    out->Line("INFO=ZEVO");
    out->Line("SIZE=" + Num(bounds.Min.X) + "\t" + Num(bounds.Min.Y) + "\t" + Num(bounds.Max.X) + "\t" +
              Num(bounds.Max.Y) + "\t" + Num(static_cast<double>(bounds.Max.X) - bounds.Min.X));
    out->Line("SCALE=1000");
    out->Line("OFFSET=0,0,0");
    out->Line("}");
    LogBody body(*out);
    for (size_t i = 0; i < records.size() && !out->Failed(); ++i) {
        body.Record(records[i]);
        if ((i + 1) % kBlockRecords == 0) UpdateProgress(static_cast<int32_t>(i + 1));
    }
    body.CloseObject();
    // The last bytes can still fail here, so Failed is asked after the flush. The file is closed
    // before it is deleted or put in place of the target.
    out->Flush();
    CloseFileChecked(file);
    if (out->Failed()) {
        // The user's file stays as it was.
        DeleteFileIfExists(temporary);
        ShowWriteErrorOf(target);
        return false;
    }
    return ReplaceUserFileWith(temporary, target);
}

void ExportNillRitzLog(const std::string& source) {
    const std::string target = SelectFileInStoredFolder(kExportFolderSection, ".LOG", 0, 1);
    if (target.empty()) return;
    WriteNillRitzLog(source, target);
}

}  // namespace zevo
