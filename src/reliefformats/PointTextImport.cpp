/*
 * Strings the measured points of a text file into the records of a vector file. The entry
 * functions only pack their scale factors and choose a family of break rules; ImportPoints does
 * the work. It reads a line, lets ParsePointTextLine split it, scales the numbers and hands
 * records to RecordWriter, which collects them in blocks. ReliefStatus is shared with the file
 * helpers: it is cleared at the start, and a value other than 0 ends the reading loop. The writer
 * has to be flushed before the output is closed and before its count is read.
 */
#include "reliefformats/PointTextImport.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/VectorRecords.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

namespace {

constexpr uint8_t kMaxLine = 255;
constexpr int32_t kRecordBlock = 5000;
constexpr double kSamePoint = 0.001;
constexpr uint8_t kOpLineStart = 11;
constexpr uint8_t kOpPoint3D = 12;

// Lower-case e is missing on purpose of the format: "1.5e3" is read as the two numbers 1.5 and 3.
bool IsNumberChar(char c) {
    return c == '+' || c == '-' || c == '.' || c == 'E' || (c >= '0' && c <= '9');
}

// Which of the two families of break rules the import follows.
enum class Rules { Axes, Scaled };

// The vector file being written, its records collected in blocks.
class RecordWriter {
public:
    // Keeps a reference, so the file variable must outlive the writer. There is no flush on
    // destruction; the owner calls Flush, or the last block is lost.
    explicit RecordWriter(TFileVar& f) : f_(f) { buffer_.reserve(kRecordBlock + 1); }

    void Add(uint8_t op, float x, float y, float z) {
        if (buffer_.size() >= static_cast<size_t>(kRecordBlock)) Flush();
        buffer_.push_back(TVectorRecord{op, x, y, z});
    }

    void Flush() {
        if (buffer_.empty()) return;
        int32_t written = 0;
        // The count is in records, not bytes, because the file was opened with the record size of
        // TVectorRecord.
        BlockWriteWithStatus(f_, buffer_.data(), static_cast<int32_t>(buffer_.size()), written);
        written_ += written;
        buffer_.clear();
    }

    [[nodiscard]] int32_t Written() const { return written_; }

private:
    TFileVar& f_;
    std::vector<TVectorRecord> buffer_;
    int32_t written_ = 0;
};

// The import behind all three entries (see the header).
void ImportPoints(const std::string& textFile, const std::string& vectorFile, Rules rules, int32_t breakMode,
                  const float scale[3], int32_t& lineCount, int32_t& recordCount) {
    ReliefStatus = 0;
    lineCount = 0;
    recordCount = 0;
    const int32_t size = GetFileSizeQuiet(textFile);
    if (size < 2) {
        ReliefStatus = kReliefStatusTooLittleData;
        return;
    }
    TFileVar text;
    AssignFile(text, textFile);
    if (!ResetTextWithStatus(text)) {
        ReliefStatus = kReliefStatusOpen;
        return;
    }
    TFileVar out;
    AssignFile(out, vectorFile);
    // A failed creation needs no test here: it leaves ReliefStatus set, so the loop does not run
    // and the flush finds an empty buffer.
    RewriteWithStatus(out, sizeof(TVectorRecord));
    ReliefProgressStart(size);
    RecordWriter writer(out);

    bool newLine = true;
    float previousX = 0.0f, previousY = 0.0f;
    int32_t progress = 0;
    // A line start costs two records but counts as one line, so a single line of three points
    // gives 4 records.
    auto startLine = [&](float x, float y, float z) {
        writer.Add(kOpLineStart, x, y, 0.0f);
        writer.Add(kOpPoint3D, x, y, z);
        ++lineCount;
    };
    while (ReliefStatus == 0 && !TextEof(text)) {
        const std::string line = ReadLineWithStatus(text, kMaxLine);
        if (line.empty()) continue;
        // The 2 stands for the line end. Empty lines are not added, so the progress is only an
        // estimate of the bytes read.
        progress += static_cast<int32_t>(line.size()) + 2;
        ReliefProgressStep(progress);
        bool marker = false;
        double nx = 0, ny = 0, nz = 0;
        if (ParsePointTextLine(line, marker, nx, ny, nz)) {
            // Scaling comes before the comparisons, so the 0.001 tolerance applies to scaled
            // coordinates.
            const float x = static_cast<float>(nx * scale[0]);
            const float y = static_cast<float>(ny * scale[1]);
            const float z = static_cast<float>(nz * scale[2]);
            // The first point and a point after a marker start a line without the distance test or
            // the break rule.
            if (newLine || marker) {
                startLine(x, y, z);
                previousX = x;
                previousY = y;
                newLine = false;
            } else if (std::fabs(x - previousX) > kSamePoint || std::fabs(y - previousY) > kSamePoint) {
                bool breaks = false;
                bool write = true;
                if (rules == Rules::Axes) {
                    switch (breakMode) {
                        case kBreakNever: break;
                        case kBreakXFalls: breaks = x < previousX; break;
                        case kBreakXRises: breaks = x > previousX; break;
                        case kBreakYFalls: breaks = y < previousY; break;
                        case kBreakYRises: breaks = y > previousY; break;
                        default: write = false; break;
                    }
                } else if (breakMode == kBreakScaledOnY || breakMode == kBreakScaledOnX) {
                    // With kBreakScaledOnY the points (0,0), (1,0), (2,0), (0,1) give two lines: Y
                    // rests for the first three and moves by 1 for the fourth.
                    const float moved = breakMode == kBreakScaledOnY ? y - previousY : x - previousX;
                    breaks = std::fabs(moved) >= kSamePoint;
                } else {
                    write = false;
                }
                if (breaks)
                    startLine(x, y, z);
                else if (write)
                    writer.Add(kOpPoint3D, x, y, z);
                // Also moves on for a point that wrote no record, but not for a dropped near
                // point. Steps of 0.0006 therefore add up: the first is dropped, the second is
                // 0.0012 away and counts.
                previousX = x;
                previousY = y;
            }
        } else if (marker) {
            newLine = true;
        } else {
            ReliefStatus = kReliefStatusNotAPoint;
        }
        // Escape is asked for only while the status is 0, so it cannot replace an earlier error.
        if (ReliefStatus == 0 && ReliefEscPressed()) ReliefStatus = kReliefStatusStopped;
    }
    // Runs after an error too, which keeps the records collected before it.
    writer.Flush();
    if (out.IsOpen()) CloseWithStatus(out);  // an uncreated file keeps its 1008
    CloseWithStatus(text);
    recordCount = writer.Written();
    if (ReliefStatus > 0) {
        recordCount = 0;
        lineCount = 0;
    }
}

}  // namespace

bool ParsePointTextLine(const std::string& line, bool& marker, double& x, double& y, double& z) {
    marker = false;
    double numbers[3] = {};
    int count = 0;
    size_t at = 0;
    const size_t end = line.size();
    while (count < 3) {
        while (at < end && line[at] == ' ') ++at;
        if (at >= end) break;
        if (line[at] == 'M') {
            marker = true;
            // May step past the end of a short line; the test at the top of the loop catches that.
            // "M03 X1 Y2 Z3" sets the marker and still yields the point 1, 2, 3.
            at += 3;
        } else if (line.compare(at, 6, "NEWROW") == 0) {
            marker = true;
            at += 6;
        } else if (line[at] == 'N') {
            at += 1;
        } else {
            size_t first = at;
            while (first < end && !IsNumberChar(line[first])) ++first;
            if (first >= end) break;
            size_t last = first;
            while (last < end && IsNumberChar(line[last])) ++last;
            int errorPos = 0;
            const double value = ParseRealQuiet(line.substr(first, last - first), errorPos);
            // The negated comparison also rejects a NaN, which would pass a plain "greater than"
            // test.
            if (errorPos != 0 || !(std::fabs(value) <= std::numeric_limits<float>::max())) break;
            numbers[count++] = value;
            at = last + 1;  // the character that ended the run goes with it
        }
    }
    // Filled in even when the result is false; numbers not found are 0.
    x = numbers[0];
    y = numbers[1];
    z = numbers[2];
    return count == 3;
}

void ImportPointTextAxes(const std::string& textFile, const std::string& vectorFile, int32_t breakMode, float scaleX,
                         float scaleY, float scaleZ, int32_t& recordCount) {
    const float scale[3] = {scaleX, scaleY, scaleZ};
    int32_t lines = 0;
    ImportPoints(textFile, vectorFile, Rules::Axes, breakMode, scale, lines, recordCount);
}

void ImportPointText(const std::string& textFile, const std::string& vectorFile, float scale, int32_t breakMode,
                     int32_t& recordCount) {
    ImportPointTextAxes(textFile, vectorFile, breakMode, scale, scale, scale, recordCount);
}

void ImportPointTextScaled(const std::string& textFile, const std::string& vectorFile, int32_t breakMode,
                           int32_t& lineCount, int32_t& recordCount, float scale) {
    const float factors[3] = {scale, scale, scale};
    ImportPoints(textFile, vectorFile, Rules::Scaled, breakMode, factors, lineCount, recordCount);
}

}  // namespace zevo
