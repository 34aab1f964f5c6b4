/*
 * Writes a vector file as a plot file and starts the import of one. WriteHpglFile feeds blocks of
 * records to an HpglWriter, which turns them into pen moves and pen selections, draws the path on
 * the screen and buffers the text for a temporary file. The writer remembers the pen and the last
 * contour start, because a contour that is a single point needs an extra stroke before anything
 * else happens. The number helpers at the top keep damaged values and settings out of the integer
 * conversions.
 */
#include "formats/HpglFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/SaveErrors.h"
#include "core/ScreenPixels.h"
#include "core/ShortString.h"
#include "core/VectorChannels.h"
#include "formats/SaveTemporary.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"

namespace zevo {

// ---- Number forms -------------------------------------------------------------------------

int64_t RoundHpglValue(float value) {
    if (!std::isfinite(value)) return 0;
    const double r = std::nearbyint(static_cast<double>(value));
    // The bound lies inside the 64-bit range, so the conversion is defined, and below 2 to the
    // 53rd, so a double holds it exactly.
    return static_cast<int64_t>(std::clamp(r, -9.0e15, 9.0e15));
}

float UsableHpglUnit(float unit) { return std::isfinite(unit) && unit > 0.0f ? unit : kHpglDefaultUnit; }

// With unit 0.025 and offset 100, a value of 25.4 becomes 1016 + 100 = 1116. An infinite value
// ends at the limit, while NaN, which a clamp would let through, gives 0.
int64_t HpglCoordinate(float value, float unit, int16_t offset) {
    const double v = static_cast<double>(value) / static_cast<double>(UsableHpglUnit(unit)) + offset;
    if (std::isnan(v)) return 0;
    const double held = std::clamp(v, -static_cast<double>(kHpglCoordinateLimit),
                                   static_cast<double>(kHpglCoordinateLimit));
    return static_cast<int64_t>(std::nearbyint(held));
}

// Cuts the extension to the dot and three characters, so "PLOT" asks for ".PLO". An empty setting
// leaves just the dot.
std::string SelectHpglOutputFile() {
    const TOutputSettings settings = ReadOutputSettings();
    std::string extension(1, '.');
    extension += settings.OutputFileExtension.str();
    if (extension.size() > 4) extension.resize(4);
    return SelectFileInStoredFolder(kExportFolderSection, extension, 0, 1);
}

// ---- Export -------------------------------------------------------------------------------

namespace {

constexpr int32_t kWriteBufferSize = 5000;
// The drawing mode and colour in which the view shows the exported path.
constexpr int kExportRasterOp = 13;
constexpr uint16_t kExportColour = 13;

// The writer of one export: the plot file behind a 5000-byte buffer, the pen, the
// single-point state and the start record of the last contour.
class HpglWriter {
public:
    // Keeps references to both arguments, so the settings and the file must outlive the writer.
    HpglWriter(const TOutputSettings& settings, TFileVar& file) : settings_(settings), file_(file) {
        separator_ = static_cast<char>(settings.CoordinateSeparator);
    }

    // Also true after a short write, so the export loop needs to test just this one flag.
    bool Cancelled() const { return cancelled_; }
    void Cancel() { cancelled_ = true; }
    bool Failed() const { return failed_; }

    // The text must be shorter than the buffer, as the flush makes no more room than that. For
    // "PU0 0;" the length is 8 with CR LF: at a fill of 4991 it still fits, from 4992 on the
    // buffer is written first.
    void Line(std::string_view text) {
        const int32_t length = static_cast<int32_t>(text.size()) + 2;
        if (fill_ >= kWriteBufferSize - length) Flush();
        std::memcpy(buffer_ + fill_, text.data(), text.size());
        fill_ += static_cast<int32_t>(text.size());
        buffer_[fill_++] = '\r';
        buffer_[fill_++] = '\n';
    }

    void Flush() {
        if (fill_ > 0 && file_.IsOpen() && !failed_) {
            int32_t done = 0;
            BlockWriteLong(file_, buffer_, fill_, done);
            // A short write stops the export after the current block.
            if (done < fill_) failed_ = cancelled_ = true;
        }
        // Emptied after a failed write as well, so later lines still find room and cannot run past
        // the buffer.
        fill_ = 0;
    }

    // With a comma as separator, 400 and -20 after "PD" give "PD400,-20;". The 64 bytes suffice
    // because the coordinates come held to the plotter limit.
    void Move(const char* word, int64_t x, int64_t y) {
        char text[64];
        char* p = text;
        const size_t wordLength = std::strlen(word);
        std::memcpy(p, word, wordLength);
        p += wordLength;
        p = std::to_chars(p, text + sizeof text, x).ptr;
        *p++ = separator_;
        p = std::to_chars(p, text + sizeof text, y).ptr;
        *p++ = ';';
        Line(std::string_view(text, static_cast<size_t>(p - text)));
    }

    int64_t X(float x) const { return HpglCoordinate(x, settings_.PlotterStep, settings_.Values18[0]); }
    int64_t Y(float y) const { return HpglCoordinate(y, settings_.PlotterStep, settings_.Values18[1]); }

    // Pen 0 is the starting state, so selecting it first writes nothing. The clamp keeps a damaged
    // pen number within 16 bits.
    void SelectPen(int64_t pen) {
        const int16_t n = static_cast<int16_t>(std::clamp<int64_t>(pen, INT16_MIN, INT16_MAX));
        if (n == pen_) return;
        // A single point of the pen being put away gets its stroke with that pen.
        WriteDotStroke();
        char text[16] = "SP";
        char* p = std::to_chars(text + 2, text + sizeof text - 1, n).ptr;
        *p++ = ';';
        Line(std::string_view(text, static_cast<size_t>(p - text)));
        pen_ = n;
    }

    void Record(const TVectorRecord& r) {
        switch (r.Op) {
            case op::Point:
            case op::Point3D:
                Move("PD", X(r.X), Y(r.Y));
                LineToWorldMarked(r.X, r.Y);
                // A contour start at (5, 5) and a point at (5, 5) lead from 1 to 2. Another point,
                // even on the same spot, leads to 0, since the contour is then no single point.
                dot_ = (dot_ == 1 && r.X == start_.X && r.Y == start_.Y) ? 2 : 0;
                break;
            case op::ContourStart:
                // Must come before start_ is replaced, because the stroke is placed by the old
                // start.
                WriteDotStroke();
                dot_ = 1;
                start_ = r;
                // Makes sure that a pen is in the holder before the first contour, for drawings
                // without a pen record ahead of it.
                if (pen_ == 0) SelectPen(1);
                Move("PU", X(r.X), Y(r.Y));
                MoveToWorld(r.X, r.Y);
                break;
            // Pen records count from 0 and plotter pens from 1, so X = 0 selects SP1; the tool
            // header's Z is used as it stands.
            case op::PenChange: SelectPen(RoundHpglValue(r.X) + 1); break;
            case op::ToolSpeed: SelectPen(RoundHpglValue(r.Z)); break;
            default: break;
        }
    }

    // The stroke of a contour that is a single point: one step to the left of its start.
    void WriteDotStroke() {
        if (dot_ != 2) return;
        // Cleared first, so each single point gets its stroke once however many callers ask. The
        // move below bypasses Record and leaves the state alone.
        dot_ = 0;
        Move("PD", X(start_.X) - 1, Y(start_.Y));
    }

private:
    const TOutputSettings& settings_;
    TFileVar& file_;
    char separator_ = ' ';
    char buffer_[kWriteBufferSize] = {};
    int32_t fill_ = 0;
    int16_t pen_ = 0;
    // 0: no single point pending; 1: contour started, no point yet; 2: one point, equal to the
    // start, whose stroke is still owed.
    uint8_t dot_ = 0;
    TVectorRecord start_{};
    bool cancelled_ = false;
    bool failed_ = false;  // a write fell short
};

// A speed of 10.5 gives "VS10;" and one that is not finite "VS0;".
std::string SpeedLine(float speed) {
    char text[32] = "VS";
    char* p = std::to_chars(text + 2, text + sizeof text - 1, RoundHpglValue(speed)).ptr;
    *p++ = ';';
    return std::string(text, static_cast<size_t>(p - text));
}

}  // namespace

void WriteHpglFile(const std::string& source, const std::string& target) {
    const TOutputSettings settings = ReadOutputSettings();

    TFileVar file;
    const std::string temporary = CreateSaveTemporary(target, file);
    if (!file.IsOpen()) return;

    // On the heap because the writer carries its 5000-byte buffer inside it.
    auto writer = std::make_unique<HpglWriter>(settings, file);
    writer->Line("IN;");
    writer->Line(SpeedLine(settings.Value14));

    // A source of no records or one still yields a file, holding just the two opening lines.
    const int32_t count = GetRecordCount(source);
    if (count > 1) {
        RecordBufferHold hold;
        uint8_t channel = 0;
        OpenChannel(source, 1, channel, 0);
        if (channel != 0) {
            StartProgress(count);
            SetDrawMode(kExportRasterOp, kExportColour);
            int32_t done = 0;
            uint16_t read = 0;
            do {
                ReadChannel(channel, kBlockRecords, read);
                for (uint16_t i = 0; i < read; ++i) writer->Record(RecordBuffer[i]);
                done += read;
                StepProgressBar(done);
                // Asked after the last block too, so an Escape there still leaves out the closing
                // lines.
                if (EscapePressed()) writer->Cancel();
            } while (read == kBlockRecords && !writer->Cancelled());
            CloseChannel(channel);
            if (writer->Cancelled()) {
                // A short write has its own message further down; without this test the user would
                // get two.
                if (!writer->Failed()) ShowErrorMessage(kMsgHpglWriteError);
            } else {
                // A single point that ends the drawing gets its stroke as well.
                writer->WriteDotStroke();
                // The order matters: the pen goes up and home before SP0 puts it away, and the
                // owed stroke needs it still in use.
                writer->Move("PU", 0, 0);
                writer->Line("SP0;");
            }
        }
    }
    // Runs after a cancel as well, and may be the first write to fail, so Failed() is read after
    // it.
    writer->Flush();
    CloseFileChecked(file);
    if (writer->Failed()) {
        // A short write leaves the user's file as it was.
        DeleteFileIfExists(temporary);
        ShowWriteErrorOf(target);
        return;
    }
    // After an Escape the part written until then is what the user gets.
    ReplaceUserFileWith(temporary, target);
}

void ExportHpgl(const std::string& source, uint8_t destination) {
    // Other destinations are ignored without a message.
    if (destination != 1) return;
    const std::string target = SelectHpglOutputFile();
    if (target.empty()) return;
    WriteHpglFile(source, target);
}

// ---- Import -------------------------------------------------------------------------------

void ImportHpgl(const std::string& target) {
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, "", 19, 0);
    if (name.empty()) return;
    // The target comes first here and both arguments are strings, so swapping them would compile
    // and read the wrong file.
    ReadHpglFile(target, name);
}

}  // namespace zevo
