/*
 * Turns the path operators in the text body of an AI or EPS file into vector records on the layer
 * files. LineSource cuts the file into lines, and AiEpsReader scans each one, stacking numbers as
 * millimetres and letting operators build a path in memory, with a work file for what does not
 * fit. A painting operator commits that path to the output channel and draws it; layer marks
 * switch the channel to the next layer file. The reader's status steers the loop: as soon as it
 * leaves kAiEpsReading, scanning stops, and ReadAiEpsFile picks the message from status, write
 * failure and the number of records committed.
 */
#include "formats/AiEpsImport.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/Colours.h"
#include "core/EventLog.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "formats/ImportLimits.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/VectorDrawing.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

// A point is 1/72 inch, so 72 units in the file become 25.4 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr int32_t kReadBlock = 5000;
constexpr size_t kMaxLine = 255;
constexpr size_t kMaxToken = 32;
constexpr int kDrawRasterOp = 13;

// The casts matter: toupper is undefined for negative values, which characters above 127 would be
// where char is signed.
bool StartsWithNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

// Signs and dots are taken anywhere in the run, so "1-2" is one token, which Push then rejects. An
// exponent is not part of a number here.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

bool EndsWord(char c) {
    // Digits and signs end a word, so "L10" splits into the operator L and the number 10.
    return c == ' ' || c == '%' || c == '(' || c == ')' || c == '+' || c == '-' || c == '/' || (c >= '0' && c <= '9') ||
           c == '[' || c == ']' || c == '{' || c == '}';
}

// The lines of the file, read in blocks of 5000 bytes. A line ends at CR or LF, and a
// second CR or LF right after it belongs to the same end; a line longer than 255 characters
// goes on as the next line. A last line without an end is dropped.
class LineSource {
public:
    LineSource(TFileVar& file, const std::string& name) : file_(file), name_(name) {}

    // False at the end of the file or after a read error.
    bool Next(std::string& line) {
        line.clear();
        for (;;) {
            // Callers must stop at the first false: another call would start with an empty line
            // and overwrite the tail, which ReadAiEpsFile still needs to tell a cut file.
            if (pos_ >= size_ && !Fill()) {
                tail_ = line;
                return false;
            }
            const char c = block_[pos_++];
            if (c == '\r' || c == '\n') {
                // A CR may be the last byte of a block with its LF first in the next. Without this
                // refill the pair would be split and give an extra empty line.
                if (pos_ >= size_) Fill();
                if (pos_ < size_ && (block_[pos_] == '\r' || block_[pos_] == '\n')) ++pos_;
                return true;
            }
            line.push_back(c);
            // The line end behind exactly 255 characters stays unread, so the next call returns an
            // empty line, on which Scan does nothing.
            if (line.size() == kMaxLine) return true;
        }
    }

    // The last line when the file ended inside it (dropped by Next), else "".
    const std::string& Tail() const { return tail_; }

private:
    bool Fill() {
        // The end is final: after a read error or a read of 0 bytes the file is not touched again.
        // An error is logged but otherwise looks like the end of the file to the caller.
        if (ended_) return false;
        uint32_t done = 0;
        BlockRead(file_, block_, kReadBlock, done);
        const int16_t error = TakeIOResult();
        if (error != 0) WriteEventLog(0, "IOResult " + std::to_string(error) + " " + name_);
        if (error != 0 || done == 0) {
            ended_ = true;
            size_ = pos_ = 0;
            return false;
        }
        size_ = static_cast<int32_t>(done);
        pos_ = 0;
        return true;
    }

    // File and name are held by reference, so both must outlive this object.
    TFileVar& file_;
    const std::string& name_;
    char block_[kReadBlock] = {};
    int32_t size_ = 0;
    int32_t pos_ = 0;
    bool ended_ = false;
    std::string tail_;
};

// The reading: operand stack, path state, the path buffer with its overflow file and the
// output channel on the current drawing layer.
class AiEpsReader {
public:
    AiEpsReader(uint16_t curveSteps, const std::string& overflowName)
        : curveSteps_(curveSteps), overflowName_(overflowName) {
        // Add spills the buffer at this size before it appends, so the vector never has to grow
        // beyond the reservation.
        path_.reserve(kBlockRecords);
    }
    // Closes the output on every way out. A path still in the buffer is not written here; only a
    // painting operator does that.
    ~AiEpsReader() {
        if (channel_ != 0) CloseChannel(channel_);
        if (overflowOpen_) {
            CloseFile(overflow_);
            TakeIOResult();
        }
    }

    uint16_t status = kAiEpsReading;
    // Set only when the trailer mark was reached; text left over after it is then not taken for a
    // cut file.
    bool trailer = false;
    bool writeFailed = false;
    // Counts the records that reached the output, not those read. ReadAiEpsFile refuses the import
    // when it is 0 and asks about keeping the part when it is not.
    int64_t committed = 0;

    bool Open(const std::string& target) {
        layer_ = CurrentLayer;
        if (!OpenOutput(target)) return false;
        AssignFile(overflow_, overflowName_);
        RewriteFile(overflow_, sizeof(TVectorRecord));
        // A missing overflow file is no failure yet, since paths that fit the buffer never need
        // it; SpillPath reports it when it is needed.
        overflowOpen_ = TakeIOResult() == 0;
        return true;
    }

    // One line of the body, scanned from its first character.
    void Scan(const std::string& line, LineSource& lines) {
        // Operands do not carry over from line to line, so an operator must stand on the same line
        // as its numbers.
        operands_ = 0;
        size_t i = 0;
        std::string text = line;
        while (i < text.size() && status == kAiEpsReading) {
            const char c = text[i];
            if (c == ' ') {
                ++i;
            } else if (c == '%') {
                const std::string_view rest(text.data() + i, text.size() - i);
                if (StartsWithNoCase(rest, "%%BeginSetup")) {
                    // Lines up to "%%EndSetup" are skipped; its line goes on after it.
                    std::string skipped;
                    bool found = false;
                    while (lines.Next(skipped)) {
                        if (StartsWithNoCase(skipped, "%%EndSetup")) {
                            found = true;
                            break;
                        }
                    }
                    if (!found) {
                        status = kAiEpsEnd;
                        return;
                    }
                    // The view rest points into the old text and must not be used after this
                    // assignment. Scanning goes on behind the 10 characters of the mark.
                    text = skipped;
                    i = std::strlen("%%EndSetup");
                    operands_ = 0;
                } else if (StartsWithNoCase(rest, "%%Trailer")) {
                    trailer = true;
                    status = kAiEpsEnd;
                    return;
                } else {
                    // Any other comment ends the line, but the layer mark "%AI5_EndLayer--" is
                    // acted on first.
                    if (StartsWithNoCase(rest.substr(1), "AI5_EndLayer--")) NextLayer();
                    return;
                }
            } else if (c == '(' || c == '/' || c == '@' || c == '[') {
                // Strings, names and arrays are not interpreted; the rest of the line goes with
                // them.
                return;
            } else if (IsNumberChar(c)) {
                size_t end = i;
                while (end < text.size() && IsNumberChar(text[end])) ++end;
                // A run longer than 32 characters is cut for the conversion, while i still jumps
                // behind the whole run so that the remainder is not read as a second number.
                Push(std::string_view(text.data() + i, std::min(end - i, kMaxToken)));
                i = end;
            } else {
                size_t end = i;
                while (end < text.size() && end - i < kMaxToken && !EndsWord(text[end])) ++end;
                // Reached at ')', ']', '{' or '}', which end a word but start nothing. Stepping
                // over the character keeps the loop from standing still.
                if (end == i) {
                    ++i;
                    continue;
                }
                const std::string_view word(text.data() + i, end - i);
                i = end;
                if (!Operator(word)) return;
            }
        }
    }

    void ShowColourOfLayer() const { SetDrawMode(kDrawRasterOp, GetPenColour(layer_)); }

private:
    void Push(std::string_view token) {
        // The check comes before the store, so a line with too many numbers ends the reading
        // instead of writing past the stack.
        if (operands_ >= kAiEpsMaxOperands) {
            status = kAiEpsOperandError;
            return;
        }
        std::string_view digits = token;
        // A plus sign is allowed in front of the number, not between its digits.
        if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-' && digits[1] != '+') digits.remove_prefix(1);
        double value = 0;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The whole token must be used up: "1.2.3" converts only as far as "1.2" and is an error.
        // The limit is checked on the millimetre value, the one that is stored.
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() ||
            !WithinImportLimit(value * kMmPerPoint)) {
            status = kAiEpsNumberError;
            return;
        }
        stack_[operands_++] = value * kMmPerPoint;
    }
    // Pops n operands into v in written order; false (status 3) when fewer stand.
    bool Pop(int n, double* v) {
        // The topmost n are taken and deeper ones stay: with 10 20 30 on the stack, a moveto gets
        // 20 and 30, and 10 remains.
        if (operands_ < n) {
            status = kAiEpsOperandError;
            return false;
        }
        operands_ -= n;
        for (int k = 0; k < n; ++k) v[k] = stack_[operands_ + k];
        return true;
    }

    // Runs one word; false when the rest of the line is skipped.
    bool Operator(std::string_view word) {
        double v[6];
        // The first letter decides, and Scan never passes an empty word, so the index is valid.
        switch (word[0]) {
            case 'm':
                if (!Pop(2, v)) return false;
                Add(op::ContourStart, v[0], v[1]);
                // The current point is kept apart from the records, in double, because curves
                // start from it and the path buffer may have been spilled meanwhile.
                cx_ = v[0];
                cy_ = v[1];
                return true;
            case 'L':
            case 'l':
                // "Lb" begins like a line operator but draws nothing; without this test it would
                // demand two operands and stop the reading with an error.
                if (word.size() > 1 && (word[1] == 'b' || word[1] == 'B')) return true;
                if (!Pop(2, v)) return false;
                Add(op::Point, v[0], v[1]);
                cx_ = v[0];
                cy_ = v[1];
                return true;
            case 'R':
                // Unlike the other path operators, R with fewer than four operands is passed over
                // without an error.
                if (operands_ < 4) return true;
                Pop(4, v);
                // The operands are two opposite corners: 10, 20, 50, 40 give the points (10,20),
                // (50,20), (50,40), (10,40) and again (10,20), which closes the outline.
                Add(op::ContourStart, v[0], v[1]);
                Add(op::Point, v[2], v[1]);
                Add(op::Point, v[2], v[3]);
                Add(op::Point, v[0], v[3]);
                Add(op::Point, v[0], v[1]);
                cx_ = v[2];
                cy_ = v[3];
                return true;
            case 'C':
            case 'c':
                if (!Pop(6, v)) return false;
                Curve(v[0], v[1], v[2], v[3], v[4], v[5]);
                return true;
            case 'V':
            case 'v':
                if (!Pop(4, v)) return false;
                // This form leaves out the first control point; the current point stands in for
                // it.
                Curve(cx_, cy_, v[0], v[1], v[2], v[3]);
                return true;
            case 'Y':
            case 'y':
                if (!Pop(4, v)) return false;
                // Here the second control point is left out and coincides with the end point.
                Curve(v[0], v[1], v[2], v[3], v[2], v[3]);
                return true;
            case 'S':
            case 'U':
            case 'b':
            case 'f':
            case 's':
                // Records reach the layer file only through these words; until one comes, the path
                // just grows.
                Commit();
                return true;
            default: return false;
        }
    }

    void Curve(double x1, double y1, double x2, double y2, double x3, double y3) {
        // With 0 steps the curve stays a curve, as three Bezier records; otherwise it becomes that
        // many straight pieces.
        if (curveSteps_ == 0) {
            Add(op::Bezier1, x1, y1);
            Add(op::Bezier2, x2, y2);
            Add(op::BezierEnd, x3, y3);
        } else {
            const double x0 = cx_, y0 = cy_;
            for (uint16_t k = 1; k <= curveSteps_; ++k) {
                const double t = static_cast<double>(k) / curveSteps_, u = 1 - t;
                // The four weights add up to 1. With 2 steps the first has t = 0.5 and weights
                // 0.125, 0.375, 0.375, 0.125, so x values 0, 10, 20, 30 give 15. The last step has
                // t = 1 and lands exactly on the end point.
                const double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
                Add(op::Point, a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3);
            }
        }
        cx_ = x3;
        cy_ = y3;
    }

    void Add(uint8_t opCode, double x, double y) {
        if (path_.size() >= kBlockRecords) SpillPath();
        path_.push_back(TVectorRecord{opCode, static_cast<float>(x), static_cast<float>(y), 0.0f});
    }
    // The full path buffer goes to the overflow file.
    void SpillPath() {
        // Without the overflow file a path larger than the buffer cannot be kept in full, so the
        // reading ends as a write failure rather than leaving a gap in the path.
        if (!overflowOpen_) {
            writeFailed = true;
            status = kAiEpsEnd;
            path_.clear();
            return;
        }
        uint32_t done = 0;
        BlockWrite(overflow_, path_.data(), static_cast<uint32_t>(path_.size()), done);
        if (TakeIOResult() != 0 || done < path_.size()) {
            writeFailed = true;
            status = kAiEpsEnd;
        }
        spilled_ += static_cast<int64_t>(done);
        path_.clear();
    }

    // The path read so far, the overflow file first, appended to the output and drawn.
    void Commit() {
        // The spilled records are the older ones and must go out before the buffer, or the path
        // would be written out of order.
        if (spilled_ > 0) {
            SeekFile(overflow_, 0);
            std::vector<TVectorRecord> block(kBlockRecords);
            int64_t left = spilled_;
            while (left > 0 && !writeFailed) {
                uint32_t done = 0;
                BlockRead(overflow_, block.data(), static_cast<uint32_t>(std::min<int64_t>(left, kBlockRecords)),
                          done);
                if (TakeIOResult() != 0 || done == 0) {
                    writeFailed = true;
                    break;
                }
                Output(block.data(), done);
                left -= done;
            }
            // Rewinding and emptying the file lets the next path spill from record 0; spilled_
            // must return to 0 along with it.
            SeekFile(overflow_, 0);
            TruncateFile(overflow_);
            TakeIOResult();
            spilled_ = 0;
        }
        Output(path_.data(), static_cast<uint32_t>(path_.size()));
        path_.clear();
        if (writeFailed) status = kAiEpsEnd;
    }
    void Output(const TVectorRecord* records, uint32_t count) {
        uint32_t at = 0;
        while (at < count && !writeFailed) {
            const uint16_t n = static_cast<uint16_t>(std::min<uint32_t>(count - at, kBlockRecords));
            // RecordBuffer is shared with other code, which is why ReadAiEpsFile keeps a
            // RecordBufferHold for the reader's whole life. The loop hands over at most
            // kBlockRecords at a time.
            std::memcpy(RecordBuffer, records + at, n * sizeof(TVectorRecord));
            uint16_t written = 0;
            if (channel_ != 0) WriteChannel(channel_, n, written);
            if (written < n) writeFailed = true;
            // Only records actually written are drawn, so the screen does not show more than the
            // file received.
            for (uint16_t k = 0; k < written; ++k) DrawVectorRecord(records[at + k]);
            committed += written;
            sinceLayer_ += written;
            at += n;
        }
    }

    void NextLayer() {
        // A layer that received no records uses up no layer number, so empty layers in the file
        // leave no gaps.
        if (sinceLayer_ == 0) return;
        // After MaxLayer the count starts again at 0, and OpenOutput appends to what that layer
        // already holds.
        layer_ = layer_ >= MaxLayer ? 0 : layer_ + 1;
        sinceLayer_ = 0;
        if (channel_ != 0) CloseChannel(channel_);
        channel_ = 0;
        if (!OpenOutput(LayerFileName(layer_))) {
            writeFailed = true;
            status = kAiEpsEnd;
        }
        ShowColourOfLayer();
    }
    bool OpenOutput(const std::string& name) {
        EnsureFileExists(name);
        OpenChannel(name, 1, channel_, 2);
        if (channel_ == 0) return false;
        SeekChannelEnd(channel_);
        return true;
    }

    uint16_t curveSteps_;
    std::string overflowName_;
    TFileVar overflow_;
    bool overflowOpen_ = false;
    int64_t spilled_ = 0;
    std::vector<TVectorRecord> path_;
    uint8_t channel_ = 0;
    int layer_ = 0;
    int64_t sinceLayer_ = 0;
    double stack_[kAiEpsMaxOperands] = {};
    int operands_ = 0;
    double cx_ = 0, cy_ = 0;
};

}  // namespace

bool IsNotPdfFile(const std::string& name) {
    TFileVar f;
    AssignFile(f, name);
    FileMode = 0;
    ResetFile(f, 1);
    // FileMode is global, so it goes back to 2 right after the open; otherwise later opens
    // elsewhere would also run in mode 0.
    FileMode = 2;
    if (TakeIOResult() != 0) {
        RefuseImportFile(name, kMsgAiEpsCannotOpen);
        // False covers an unreadable file as well as a PDF. Both have been reported by then, so
        // the caller just stops.
        return false;
    }
    char head[8] = {};
    uint32_t done = 0;
    BlockRead(f, head, sizeof head, done);
    TakeIOResult();
    CloseFile(f);
    TakeIOResult();
    if (done >= 4 && std::memcmp(head, "%PDF", 4) == 0) {
        ShowWarning(std::string(head, done) + "\r\n" + GetMessageText(kMsgAiEpsIsPdf1, -39) + "\r\n" +
                    GetMessageText(kMsgAiEpsIsPdf2, -39) + "\r\n" + GetMessageText(kMsgAiEpsIsPdf3, -39) + "\r\n" +
                    ShownFileName(name, 60));
        // The verdict is set by hand because this refusal shows its own warning instead of going
        // through RefuseImportFile.
        ImportVerdict = {ImportEnd::Refused, name};
        return false;
    }
    return true;
}

uint16_t ReadAiEpsFile(const std::string& name, const std::string& targetFile, uint16_t curveSteps) {
    HideSoftwareCursor();
    CalcErrorCode = 0;
    TFileVar file;
    AssignFile(file, name);
    FileMode = 0;
    ResetFile(file, 1);
    FileMode = 2;
    if (TakeIOResult() != 0) {
        RefuseImportFile(name, kMsgCannotOpenFile);
        return kAiEpsEnd;
    }
    const bool empty = FileSizeOf(file) == 0;

    uint16_t status = kAiEpsEnd;
    bool endsInLine = false;
    int64_t committed = 0;
    bool writeFailed = false;
    {
        // The block ends the life of reader and hold before the layer counts are updated, so the
        // output channel is closed by then.
        RecordBufferHold hold;
        auto reader = std::make_unique<AiEpsReader>(curveSteps, WorkFilePath(kActiveObjectsFile));
        if (reader->Open(targetFile)) {
            auto lines = std::make_unique<LineSource>(file, name);
            std::string line;
            bool body = false;
            while (!body && lines->Next(line)) body = StartsWithNoCase(line, "%%EndProlog");
            // Without an "%%EndProlog" line nothing is scanned, and the import ends as a refusal
            // because no record was committed.
            if (body) {
                StartProgress(20);
                reader->ShowColourOfLayer();
                while (reader->status == kAiEpsReading) {
                    if (!lines->Next(line)) {
                        reader->status = kAiEpsEnd;
                        break;
                    }
                    TickProgress();
                    reader->Scan(line, *lines);
                }
            }
            // Drawing is completed here, while the reader still exists and whether or not the body
            // was read to its end.
            FlushPolygon();
            // A file cut short ends inside a line of the body (a last "%%EOF" without its
            // line end is no cut).
            const std::string& tail = lines->Tail();
            // A remainder of blanks, tabs or the old DOS end-of-file character 0x1A does not count
            // as a cut line.
            endsInLine = !reader->trailer && tail.find_first_not_of(" \t\x1A") != std::string::npos &&
                         !StartsWithNoCase(tail, "%%");
            status = reader->status == kAiEpsReading ? kAiEpsEnd : reader->status;
            committed = reader->committed;
            writeFailed = reader->writeFailed;
        } else {
            writeFailed = true;
        }
    }
    CloseFile(file);
    TakeIOResult();

    // Why the reading stopped short, if it did: the reason named below the file's name.
    int16_t reason = 0;
    // A write failure comes first because it also sets the status to kAiEpsEnd, which by itself
    // looks like a normal end.
    if (writeFailed) reason = kMsgAiEpsWriteError;
    else if (status == kAiEpsOperandError) reason = kMsgAiEpsOperands;
    else if (status == kAiEpsNumberError) reason = kMsgAiEpsBadNumber;
    else if (endsInLine) reason = kMsgFileEndsEarly;
    if (committed == 0) {
        // No error but also no records: an empty file gets its own message, any other is reported
        // as holding nothing that could be read.
        if (reason == 0) reason = empty ? kMsgFileIsEmpty : kMsgAiEpsNothingRead;
        RefuseImportFile(name, reason);
    } else if (reason != 0) {
        AskKeepImportPart(name, reason);
    }
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
    // The code is also 1 when only part of the drawing came in, so a caller can tell that from a
    // complete import.
    CalcErrorCode = reason != 0 || committed == 0 ? 1 : 0;
    return status;
}

void ImportAiEps(const std::string& targetFile) {
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, "", 9, 0);
    if (name.empty()) return;
    // A CurveResolution of 0 keeps curves as Bezier records; any other value is the number of
    // straight pieces per curve.
    if (IsNotPdfFile(name)) ReadAiEpsFile(name, targetFile, CurveResolution);
}

}  // namespace zevo
