/*
 * Reads measured points from three kinds of text file into vector records, and works on such
 * records: it finds the grid spacing, proposes cell sizes and joins support points into lines. The
 * readers take text lines from TextLines, parse them and pass the points to PointLines, which
 * writes the records and remembers the last point so that the next can be dropped, joined or start
 * a new line. Each reader clears CalcErrorCode and ReliefStatus first and reports through them.
 * Escape ends the reading, but the points read so far stay in the output.
 */
#include "formats/MeasuredPointFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

namespace {

constexpr size_t kPointBlock = 5000;
constexpr uint8_t kMaxLine = 255;
constexpr uint8_t kOpDraw = 10;
constexpr uint8_t kOpLineStart = 11;
constexpr uint8_t kOpPoint3D = 12;
constexpr int32_t kWriteError = 8;
constexpr int kMaxBuckets = 100;
constexpr float kBucketWidth = 0.001f;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A run of digits as an int32 that saturates instead of overflowing.
int32_t SaturatingValue(const std::string& s, size_t first, size_t last, bool negative) {
    // Wide enough for one more digit after any int32 value, so the limit is tested before anything
    // can overflow. "99999999999" gives 2147483647; an empty range gives 0.
    int64_t v = 0;
    for (size_t i = first; i < last; ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > std::numeric_limits<int32_t>::max()) {
            v = std::numeric_limits<int32_t>::max();
            break;
        }
    }
    return static_cast<int32_t>(negative ? -v : v);
}

// The records of a reader, and the line they belong to.
class PointLines {
public:
    PointLines() : writer_(sizeof(TVectorRecord), kPointBlock) {}

    bool Create(const std::string& name) { return writer_.Create(name); }
    // A line begins with two records at the same place: the start at height 0, then the point at
    // its own height.
    void Start(float x, float y, float z) {
        Put(kOpLineStart, x, y, 0.0f);
        Put(kOpPoint3D, x, y, z);
        open_ = true;
        // The last point written, not the last one read: points that a reader drops are not seen
        // here, so small steps add up until one is kept.
        lastX_ = x;
        lastY_ = y;
    }
    void Continue(float x, float y, float z) {
        Put(kOpPoint3D, x, y, z);
        lastX_ = x;
        lastY_ = y;
    }
    // Writes nothing; it only makes the next point start a new line.
    void EndLine() { open_ = false; }
    [[nodiscard]] bool Open() const { return open_; }
    [[nodiscard]] float LastX() const { return lastX_; }
    [[nodiscard]] float LastY() const { return lastY_; }
    // Closes the file; the records written, CalcErrorCode 8 when a write fell short.
    int32_t Close() {
        // Set only on failure, so a success does not clear an earlier code. The count includes the
        // start records.
        if (!writer_.Close()) CalcErrorCode = kWriteError;
        return static_cast<int32_t>(writer_.Count());
    }

private:
    void Put(uint8_t op, float x, float y, float z) {
        const TVectorRecord r{op, x, y, z};
        writer_.Put(&r);
    }

    RecordWriter writer_;
    bool open_ = false;
    float lastX_ = 0.0f, lastY_ = 0.0f;
};

// Streams the lines of a text file with the progress bar and the Escape test. Opening fails
// (CalcErrorCode 1) for a file of at most 1 byte or one that cannot be opened.
class TextLines {
public:
    bool Open(const std::string& name) {
        const int32_t size = GetFileSizeQuiet(name);
        if (size <= 1) return false;
        AssignFile(file_, name);
        if (!ResetTextWithStatus(file_)) return false;
        ReliefProgressStart(size);
        return true;
    }
    // Closes the file on the early returns of the readers as well.
    ~TextLines() {
        if (file_.IsOpen()) CloseWithStatus(file_);
    }
    // The next line; false at the end of the file or after Escape (ReliefStatus 1).
    bool Next(std::string& line) {
        // The end of the file is tested first, so Escape after the last line does not count as a
        // stop.
        if (TextEof(file_)) return false;
        if (ReliefEscPressed()) {
            ReliefStatus = kReliefStatusStopped;
            return false;
        }
        line = ReadLineWithStatus(file_, kMaxLine);
        // The 2 stands for the CR LF that is not part of the line, which keeps the count in step
        // with the file size given to the progress bar.
        read_ += static_cast<int32_t>(line.size()) + 2;
        ReliefProgressStep(read_);
        return true;
    }

private:
    TFileVar file_;
    int32_t read_ = 0;
};

bool IsDecimalChar(char c) { return c == '+' || c == '-' || c == '.' || IsDigit(c); }

// The next run of "+ - . 0-9" from at as a number (0 when it does not read as one); at moves
// past the character that ends the run.
double NextDecimal(const std::string& line, size_t& at) {
    while (at < line.size() && !IsDecimalChar(line[at])) ++at;
    const size_t first = at;
    while (at < line.size() && IsDecimalChar(line[at])) ++at;
    const std::string run = line.substr(first, at - first);
    // The ending character goes with the number: "1.5e3" reads as 1.5 and then, in the next call,
    // as 3.
    if (at < line.size()) ++at;
    if (run.empty()) return 0.0;
    char* end = nullptr;
    const double v = std::strtod(run.c_str(), &end);
    // The whole run has to be one number: "1-2" is a single run that strtod leaves half read, so
    // it gives 0. The size limit keeps the callers' cast to float in range.
    if (end != run.c_str() + run.size() || !std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        return 0.0;
    return v;
}

constexpr float kMovedIbl = 0.0005f;

// IBL and MF: the three numbers of a point line from `from` on; newLine starts a line.
void TakeKuhlmannPoint(PointLines& out, const std::string& line, size_t from, bool newLine) {
    size_t at = from;
    // Each call moves at, so the three reads must stay separate statements in this order.
    const auto x = static_cast<float>(NextDecimal(line, at));
    const auto y = static_cast<float>(NextDecimal(line, at));
    // The height changes its sign on the way in.
    const auto z = static_cast<float>(-NextDecimal(line, at));
    if (newLine || !out.Open()) {
        out.Start(x, y, z);
    } else if (std::fabs(x - out.LastX()) > kMovedIbl || std::fabs(y - out.LastY()) > kMovedIbl) {
        // A point that moves by no more than 0.0005 in both x and y is dropped, even when its
        // height differs.
        out.Continue(x, y, z);
    }
}

// The reading shared by IBL and MF.
template <typename TakeLine>
void ReadKuhlmannFile(const std::string& file, const std::string& vectorFile, int32_t& recordCount, TakeLine take) {
    recordCount = 0;
    CalcErrorCode = 0;
    ReliefStatus = 0;
    TextLines text;
    // The input is opened before the output is created, so an unreadable file leaves an existing
    // vector file untouched.
    if (!text.Open(file)) {
        CalcErrorCode = 1;
        return;
    }
    PointLines out;
    if (!out.Create(vectorFile)) {
        CalcErrorCode = kWriteError;
        return;
    }
    std::string line;
    while (text.Next(line)) take(out, line);
    recordCount = out.Close();
}

}  // namespace

// Finds nine integers with anything between them; a decimal point separates too, so "1.5" counts
// as 1 and 5. On false the values found before the line ran out are already stored.
bool ParseMesHeader(const std::string& line, int32_t (&values)[9]) {
    size_t at = 0;
    for (int32_t& v : values) {
        while (at < line.size() && line[at] != '+' && line[at] != '-' && !IsDigit(line[at])) ++at;
        if (at >= line.size()) return false;
        bool negative = false;
        while (at < line.size() && (line[at] == '+' || line[at] == '-')) negative = line[at++] == '-' ? !negative : negative;
        // Each minus in a run of signs turns the sign, so "--5" is 5. Signs without a digit after
        // them give the value 0.
        const size_t first = at;
        while (at < line.size() && IsDigit(line[at])) ++at;
        v = SaturatingValue(line, first, at, negative);
        // A sign directly after a number is therefore lost: "10-20" gives 10 and 20.
        if (at < line.size()) ++at;  // the character after the number goes with it
    }
    return true;
}

// A coordinate the line does not name keeps the caller's value: after "X1000 Y2000 Z50" the line
// "X1100" means 1100, 2000, 50. When a letter comes twice, the last one counts.
void ParseMesPointLine(const std::string& line, int32_t& x, int32_t& y, int32_t& z) {
    size_t at = 0;
    while (at < line.size()) {
        const char c = line[at++];
        int32_t* word = nullptr;
        switch (c) {
            case 'X': case 'x': word = &x; break;
            case 'Y': case 'y': word = &y; break;
            case 'Z': case 'z': word = &z; break;
            default: continue;  // blanks and anything else are skipped
        }
        size_t p = at;
        while (p < line.size() && line[p] == ' ') ++p;
        bool negative = false;
        if (p < line.size() && (line[p] == '+' || line[p] == '-')) negative = line[p++] == '-';
        const size_t first = p;
        while (p < line.size() && IsDigit(line[p])) ++p;
        // Reading goes on right after the letter, so in "XY5" the X is ignored and Y becomes 5.
        if (p == first) continue;  // a letter without a number is no word
        *word = SaturatingValue(line, first, p, negative);
        at = p;
    }
}

void ReadMesFile(const std::string& mesFile, const std::string& vectorFile, float& stepX, float& stepY,
                 int32_t& recordCount) {
    recordCount = 0;
    stepX = stepY = 0.0f;
    CalcErrorCode = 0;
    ReliefStatus = 0;
    TextLines text;
    std::string line;
    int32_t head[9] = {};
    // The order of the tests matters: the line can be read only from an open file and parsed only
    // once read.
    if (!text.Open(mesFile) || !text.Next(line) || line.empty() || !ParseMesHeader(line, head)) {
        CalcErrorCode = 1;  // also after Escape on the first line: nothing was read
        return;
    }
    // The header counts in thousandths: the seventh and eighth numbers are the steps, the ninth
    // the reference height.
    stepX = static_cast<float>(head[6]) / 1000.0f;
    stepY = static_cast<float>(head[7]) / 1000.0f;
    const float zReference = static_cast<float>(head[8]) / 1000.0f;
    PointLines out;
    if (!out.Create(vectorFile)) {
        CalcErrorCode = kWriteError;
        return;
    }
    // Kept outside the loop because a point line may leave out coordinates that have not changed.
    int32_t wx = 0, wy = 0, wz = 0;
    bool first = true;
    while (text.Next(line)) {
        if (line.empty()) continue;
        ParseMesPointLine(line, wx, wy, wz);
        const float x = static_cast<float>(wx) / 1000.0f;
        const float y = static_cast<float>(wy) / 1000.0f;
        // Heights count down from the reference: a reference of 5 and Z2000 give 3.
        const float z = zReference - static_cast<float>(wz) / 1000.0f;
        if (first) {
            out.Start(x, y, z);
            first = false;
            continue;
        }
        const float dx = std::fabs(x - out.LastX());
        const float dy = std::fabs(y - out.LastY());
        if (dx <= 0.001f && dy <= 0.001f) continue;
        // A gap of nearly two steps breaks the line. With a step of 0.5 the limit is 0.95: a
        // neighbour at 0.5 is joined, while one missing point, a distance of 1.0, starts a new
        // line.
        if (dx > 1.9f * stepX || dy > 1.9f * stepY)
            out.Start(x, y, z);
        else
            out.Continue(x, y, z);
    }
    recordCount = out.Close();
}

// Only the first character decides: a sign, point or digit makes the line a point, anything else
// ends the current line. Empty lines change nothing.
void ReadIblFile(const std::string& iblFile, const std::string& vectorFile, int32_t& recordCount) {
    ReadKuhlmannFile(iblFile, vectorFile, recordCount, [](PointLines& out, const std::string& line) {
        if (line.empty()) return;
        if (IsDecimalChar(line[0]))
            TakeKuhlmannPoint(out, line, 0, false);
        else
            out.EndLine();
    });
}

void ReadMfFile(const std::string& mfFile, const std::string& vectorFile, int32_t& recordCount) {
    ReadKuhlmannFile(mfFile, vectorFile, recordCount, [](PointLines& out, const std::string& line) {
        // Only small "m" and "d" count. "m" starts a line and "d" continues it, or starts one when
        // none is open.
        if (line.empty() || (line[0] != 'm' && line[0] != 'd')) return;
        TakeKuhlmannPoint(out, line, 1, line[0] == 'm');
    });
}

void DetectGridSpacing(const std::string& vectorFile, float& stepX, float& stepY) {
    stepX = stepY = 0.0f;
    const std::vector<TVectorRecord> records = LoadVectorRecords(vectorFile);
    if (records.empty()) return;
    struct Bucket {
        float Value;
        int32_t Count;
    };
    std::vector<Bucket> buckets[2];
    auto count = [&](std::vector<Bucket>& axis, float d) {
        // Zero is left out, as otherwise the axis that stands still along a scan line would win
        // with it. The negated test also drops values that are not numbers.
        if (!(d > 0.0f) || !std::isfinite(d)) return;
        for (Bucket& b : axis)
            if (std::fabs(b.Value - d) <= kBucketWidth) {
                ++b.Count;
                return;
            }
        // After 100 different distances new ones are ignored, while the known ones go on counting.
        if (axis.size() < static_cast<size_t>(kMaxBuckets)) axis.push_back({d, 1});
    };
    // Rounding to thousandths removes float noise before the differences are taken.
    auto rounded = [](float v) { return static_cast<float>(std::round(static_cast<double>(v) * 1000.0) / 1000.0); };
    float px = rounded(records[0].X), py = rounded(records[0].Y);
    for (size_t i = 1; i < records.size(); ++i) {
        const uint8_t op = records[i].Op;
        if (op != kOpDraw && op != kOpLineStart && op != kOpPoint3D) continue;
        const float x = rounded(records[i].X), y = rounded(records[i].Y);
        count(buckets[0], std::fabs(x - px));
        count(buckets[1], std::fabs(y - py));
        px = x;
        py = y;
    }
    auto best = [](const std::vector<Bucket>& axis) {
        const Bucket* top = nullptr;
        for (const Bucket& b : axis)
            if (top == nullptr || b.Count > top->Count) top = &b;
        return top ? top->Value : 0.0f;
    };
    stepX = best(buckets[0]);
    stepY = best(buckets[1]);
}

int16_t ProposeCellSizes(float& cellX, float& cellY) {
    constexpr float kSmallest = 0.0005f;
    // Written as a negated test so that a value that is not a number also becomes the smallest
    // size.
    if (!(cellX >= kSmallest)) cellX = kSmallest;
    if (!(cellY >= kSmallest)) cellY = kSmallest;
    const float small = std::min(cellX, cellY), large = std::max(cellX, cellY);
    // Sizes less than 10 percent apart become square cells of the smaller one: 0.5 and 0.54 give
    // 0.5 twice, 0.5 and 0.6 stay.
    if (large < 1.1f * small) cellX = cellY = small;
    // 1 tells that at least one size is only the lower limit, as when no spacing was found;
    // otherwise 2.
    return (cellX <= kSmallest || cellY <= kSmallest) ? 1 : 2;
}

// Takes the first point after each line start of the source and joins these points into new lines,
// with the sign of the height turned. The other points of a source line are ignored.
int32_t ConnectSupportPoints(const std::string& source, const std::string& target, float dx, float dy) {
    RecordReader in(sizeof(TVectorRecord), kPointBlock);
    PointLines out;
    if (!out.Create(target)) {
        CalcErrorCode = kWriteError;
        return 0;
    }
    // The target exists by now, so a source that cannot be opened leaves it without records.
    if (!in.Open(source)) return out.Close();
    // Twice the diagonal of a cell: 3 by 4 gives 10.
    const double joinDistance = 2.0 * std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    bool afterStart = false, any = false;
    float px = 0.0f, py = 0.0f;
    TVectorRecord r{};
    while (in.Next(&r)) {
        if (r.Op == kOpLineStart) {
            afterStart = true;
            continue;
        }
        if (!afterStart || (r.Op != kOpDraw && r.Op != kOpPoint3D)) continue;
        afterStart = false;
        const double distance = std::hypot(static_cast<double>(r.X) - px, static_cast<double>(r.Y) - py);
        // A point exactly at the limit starts a new line, and so does a distance that is not a
        // number.
        if (!any || !(distance < joinDistance))
            out.Start(r.X, r.Y, -r.Z);
        else
            out.Continue(r.X, r.Y, -r.Z);
        any = true;
        // The next distance is measured from this support point, not from the end of its source
        // line.
        px = r.X;
        py = r.Y;
    }
    return out.Close();
}

}  // namespace zevo
