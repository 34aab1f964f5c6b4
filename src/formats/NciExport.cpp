/*
 * Turns the records of a vector file into NCI text, one code line and one parameter line per
 * entry. WriteNciProgram asks for the home position and hands it to WriteNciEntries, which may
 * first fit arcs into a scratch file and then passes the records in file order to
 * NciWriter::Record. The writer holds back contour starts, arc centres and tool values until a
 * drawing record needs them, so its output depends on the records before. NciText gathers the
 * lines and moves the finished file into place on Close.
 */
#include "formats/NciExport.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/SaveErrors.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "toolpath/SnapAndConvert.h"
#include "ui/FileDlg.h"
#include "ui/ParamForms.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int16_t kMsgHomeX = 220;
constexpr int16_t kMsgHomeY = 221;
constexpr int16_t kMsgHomeZ = 227;
constexpr size_t kOutputBufferBytes = 8000;
constexpr float kMaxFitRadius = 10000.0f;

// The target file, written through an 8000-byte buffer into its save temporary, which
// replaces the target only when every byte was written.
class NciText {
public:
    explicit NciText(const std::string& name) : target_(name) {
        temporary_ = CreateSaveTemporary(name, file_);
        buffer_.reserve(kOutputBufferBytes);
    }
    ~NciText() { Close(); }
    NciText(const NciText&) = delete;
    NciText& operator=(const NciText&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    void Line(const std::string& text) {
        // Flushing before the append keeps the buffer within 8000 bytes, which also suits the
        // 16-bit length in Flush. With 7990 bytes held, a text of 9 characters plus CR LF would
        // make 8001, so the buffer is written first.
        if (buffer_.size() + text.size() + 2 > kOutputBufferBytes) Flush();
        buffer_ += text;
        buffer_ += "\r\n";
    }
    void Entry(const std::string& code, const std::vector<std::string>& values) {
        Line(code);
        std::string params;
        for (const std::string& v : values) {
            if (!params.empty()) params += ' ';
            params += v;
        }
        Line(params);
    }
    // Puts the written file in place of the target; a short write (message 8) leaves the
    // target as it was and no temporary. True when the target was replaced.
    bool Close() {
        if (!file_.IsOpen()) return false;
        // The last part of the text is still in the buffer and its write can fail too, so the
        // flush has to come before the test of failed_.
        Flush();
        CloseFileChecked(file_);
        if (!failed_) return ReplaceUserFileWith(temporary_, target_);
        ShowWriteErrorOf(target_);
        DeleteFileIfExists(temporary_);
        return false;
    }

private:
    void Flush() {
        if (!buffer_.empty() && file_.IsOpen() && !failed_) {
            uint16_t done = 0;
            BlockWriteChecked(file_, buffer_.data(), static_cast<uint16_t>(buffer_.size()), done);
            failed_ = done != buffer_.size();
        }
        buffer_.clear();
    }
    std::string target_, temporary_;
    TFileVar file_;
    std::string buffer_;
    bool failed_ = false;
};

std::string I(double v) { return NciInteger(v); }
std::string D(double v) { return NciDecimal(v); }

// The writer: the state of one export and the entries it writes.
class NciWriter {
public:
    NciWriter(NciText& out, float hx, float hy, float hz) : out_(out), hx_(hx), hy_(hy), hz_(hz) {}

    void Record(TVectorRecord r) {
        switch (r.Op) {
            case op::ContourStart:
                // Nothing is written yet: StartContour writes the lift, rapid and plunge when a
                // drawing record follows. Of two starts in a row only the later one counts. The
                // height is minus the clearance because depths in the records grow downwards.
                m_ = r;
                m_.Z = -c_;
                n_ = true;
                MoveToWorld(r.X, r.Y);
                break;
            case op::Point:
                // The arc is handled before the comparison with the last position, because a full
                // circle ends where it began and would be dropped there.
                if (arcPending_) {
                    StartContour(d_);
                    ArcEntry(r);
                    break;
                }
                Round(r);
                if (r.X != l_.X || r.Y != l_.Y || l_.Z != d_) {
                    StartContour(d_);
                    LineToWorld(r.X, r.Y);
                    r.Z = d_;
                    FeedEntry(r, f_);
                }
                break;
            case op::Point3D:
                if (arcPending_) {
                    // After a contour start m_.Z is the clearance height, so StartContour writes
                    // no plunge and the first feed entry itself leads down to the point's own
                    // depth.
                    StartContour(m_.Z);
                    ArcEntry(r);
                    break;
                }
                Round(r);
                if (r.X != l_.X || r.Y != l_.Y || r.Z != l_.Z) {
                    const bool moved = r.X != l_.X || r.Y != l_.Y;
                    StartContour(m_.Z);
                    LineToWorld(r.X, r.Y);
                    FeedEntry(r, moved ? f_ : p_);
                }
                break;
            case op::CentreArc:
                arc_ = r;
                arcPending_ = true;
                break;
            case op::ToolFunction:
                if (r.Z >= 0) p_ = r.Z;
                break;
            case op::ToolFeed:
                f_ = r.X;
                d_ = r.Y;
                c_ = r.Z;
                break;
            case op::ToolSpeed:
                s_ = r.X;
                // A number that is not finite becomes 0, since NaN would differ from t0_ every
                // time and make each rapid a tool change.
                t_ = std::isfinite(r.Z) ? std::nearbyint(static_cast<double>(r.Z)) : 0.0;
                break;
            default:
                break;
        }
    }

    void End() { out_.Entry("1003", {D(hx_), D(hy_), D(hz_)}); }

private:
    static void Round(TVectorRecord& r) {
        r.X = static_cast<float>(std::nearbyint(static_cast<double>(r.X) * 1000.0) / 1000.0);
        r.Y = static_cast<float>(std::nearbyint(static_cast<double>(r.Y) * 1000.0) / 1000.0);
    }

    // Writes the held-back contour start once; n_ makes later calls in the same contour return at
    // once. With clearance 2 and depth 5 the tool is lifted to z 2, moved to the start at z 2 and
    // fed to z -5 at the plunge feed. The lift is left out when the tool is already at the
    // clearance.
    void StartContour(float depth) {
        if (!n_) return;
        if (l_.Z != -c_) {
            l_.Z = -c_;
            Rapid(l_);
        }
        m_.Z = -c_;
        Rapid(m_);
        if (depth > -c_) {
            m_.Z = depth;
            FeedEntry(m_, p_);
        }
        n_ = false;
    }

    // A new tool number takes effect only here, at the next rapid, so the tool never changes
    // within a contour. The first change takes the place of its rapid, normally the lift from the
    // origin; later ones follow theirs.
    void Rapid(const TVectorRecord& r) {
        if (t_ != t0_) {
            if (firstTool_) {
                firstTool_ = false;
                out_.Line("1001");
            } else {
                RapidLine(r);
                out_.Line("1002");
            }
            t0_ = t_;
            lastSpeed_ = s_;
            out_.Line(ToolChangeLine());
        } else {
            RapidLine(r);
        }
        l_ = r;
    }

    void RapidLine(const TVectorRecord& r) {
        // The feed's place holds the fixed -2 instead of a call of Feed, so a rapid leaves
        // lastFeed_ as it was.
        out_.Entry("0", {I(0), D(r.X), D(r.Y), D(-static_cast<double>(r.Z)), D(-2)});
    }

    // Values 4, 8 and 9 are the tool number, the speed and the feed, the same places from which
    // the NCI import takes them. The feed is not multiplied by 1000 here, unlike in Feed.
    std::string ToolChangeLine() const {
        const std::vector<std::string> v = {I(0), I(1), I(1), I(t_), I(t_), I(t_), I(0), I(s_), D(f_),
                                            I(0), D(0), D(0), D(0), D(hx_), D(hy_), D(hz_), I(0), D(1)};
        std::string line;
        for (const std::string& s : v) {
            if (!line.empty()) line += ' ';
            line += s;
        }
        return line;
    }

    // Remembers the feed it is given, so call it once for each entry written. Feeds of 0.5, 1.2
    // and 1.2 in a row give "500.", "1200." and "-1.".
    std::string Feed(float f) {
        if (f != lastFeed_) {
            lastFeed_ = f;
            return D(static_cast<double>(f) * 1000.0);
        }
        return D(-1);
    }

    void FeedEntry(const TVectorRecord& r, float f) {
        out_.Entry("1", {I(0), D(r.X), D(r.Y), D(-static_cast<double>(r.Z)), Feed(f)});
        l_ = r;
    }

    // The arc begins at l_, which is not written, so StartContour has to run first to bring the
    // tool to the start and its depth. The arc stays at l_.Z; the Z of the end record is not used.
    void ArcEntry(const TVectorRecord& e) {
        const char* code = arc_.Z == 0 ? "2" : "3";
        out_.Entry(code, {I(0), I(0), D(e.X), D(e.Y), D(arc_.X), D(arc_.Y), D(-static_cast<double>(l_.Z)), Feed(f_)});
        l_.X = e.X;
        l_.Y = e.Y;
        arcPending_ = false;
        int16_t sx = 0, sy = 0;
        WorldToScreen(e.X, e.Y, sx, sy);
        DrawFrameRect(sx - 2, sy - 2, sx + 3, sy + 3);
        MoveToWorld(e.X, e.Y);
    }

    NciText& out_;
    float hx_, hy_, hz_;
    TVectorRecord l_{op::ContourStart, 0, 0, 0};
    TVectorRecord m_{op::ContourStart, 0, 0, 0};
    bool n_ = true;
    float f_ = 1.0f, p_ = 1.0f, d_ = 0.0f, c_ = 0.0f, s_ = 1000.0f;
    double t_ = 0, t0_ = 0;
    float lastSpeed_ = 1000.0f;
    bool firstTool_ = true;
    float lastFeed_ = 0.0f;
    TVectorRecord arc_{};
    bool arcPending_ = false;
};

}  // namespace

// The bound also keeps the cast to long long defined. In the default rounding mode halves go to
// the even neighbour: 2.5 gives "2" and 3.5 gives "4".
std::string NciInteger(double value) {
    double r = std::isfinite(value) ? std::nearbyint(value) : 0.0;
    if (std::fabs(r) > 1e14) r = r < 0 ? -1e14 : 1e14;  // 15 characters at most
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(r));
    return std::string(buf, res.ptr);
}

// Zeros can be stripped because the fixed format always has a point to stop at: 10 goes through
// "10.000" and "10." to "10" and then gets its point back. The buffer has room for the 309 digits
// of the largest double.
std::string NciDecimal(double value) {
    if (!std::isfinite(value)) value = 0;
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
    std::string s(buf, res.ptr);
    if (s == "-0.000") s = "0.000";  // a negated zero depth is a plain zero
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s.find('.') == std::string::npos) s += '.';
    return s;
}

bool WriteNciEntries(const std::string& source, const std::string& target, float homeX, float homeY, float homeZ) {
    NciText out(target);
    if (!out.IsOpen()) return false;
    out.Entry("1011", std::vector<std::string>(10, D(0)));
    out.Entry("1012", {I(0), I(0), I(1), I(0), I(0), I(0), I(0), I(0), I(0), I(0)});
    out.Entry("1013", {I(0), D(10), D(0), I(1), I(0), I(0), I(0), I(0), I(2), "C:\\"});

    std::string input = source;
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    if (general.ArcFitTolerance > 0) {
        const std::string work = WorkFilePath(kScratchFile);
        SnapAndConvertVectorFile(source, work, 1, kMaxFitRadius, general.ArcFitTolerance,
                                 static_cast<float>(2 * std::numbers::pi));
        input = work;
    }

    NciWriter writer(out, homeX, homeY, homeZ);
    {
        RecordBufferHold hold;
        uint8_t channel = 0;
        OpenChannel(input, 1, channel, 0);
        if (channel != 0) {
            StartProgress(GetRecordCount(input));
            int32_t done = 0;
            uint16_t read = 0;
            bool escaped = false;
            do {
                // A block shorter than kBlockRecords is the last one; a file of exactly full
                // blocks ends with an empty read. Escape is asked once a block, and the end entry
                // is still written after it.
                ReadChannel(channel, kBlockRecords, read);
                for (uint16_t k = 0; k < read; ++k) writer.Record(RecordBuffer[k]);
                done += read;
                StepProgressBar(done);
                escaped = EscapePressed();
            } while (read == kBlockRecords && !escaped);
            CloseChannel(channel);
        }
    }
    writer.End();
    return out.Close();
}

bool WriteNciProgram(const std::string& source, const std::string& target) {
    // The whole block is read first, so writing it back changes only the three home values. A
    // cancelled form returns before anything is stored.
    TNcParamBlock block{};
    ReadParamSection(kNcParamSection, &block, sizeof block);
    float x = block.EndX, y = block.EndY, z = block.SafeZ, unused = 0;
    uint8_t exitCode = 0;
    EditValuesForm(GetMessageText(kMsgNciHomeCaption, -39), GetMessageText(kMsgHomeX, -39), x,
                   GetMessageText(kMsgHomeY, -39), y, GetMessageText(kMsgHomeZ, -39), z, "", unused, 3, exitCode);
    if (exitCode == 3) return false;
    block.EndX = x;
    block.EndY = y;
    block.SafeZ = z;
    WriteParamSection(kNcParamSection, &block, sizeof block);
    WriteNciEntries(source, target, x, y, z);
    return true;
}

void ExportMastercamNci(const std::string& source) {
    if (GetRecordCount(source) <= 0) return;
    const std::string target = SelectFileInStoredFolder(kExportFolderSection, ".NCI", 0, 1);
    if (target.empty()) return;
    WriteNciProgram(source, target);
}

}  // namespace zevo
