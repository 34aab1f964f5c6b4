/*
 * Turns a file of vector records into numbered ".ZEI" font images in which character 33 holds the
 * drawing. WriteVectorFileAsZei reads the records in blocks and hands them to ZeiPartWriter, which
 * draws them on screen and appends their encoded form to ZeiBuffer at WritePosition. When that
 * position passes a limit, the writer saves the image through WriteZeiPart and goes on in a
 * cleared one under the next number. Buffer and position are shared by all of these, so only one
 * export can run at a time.
 */
#include "text/ZeiExport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/SaveErrors.h"
#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "platform/Files.h"
#include "text/ZeiFont.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int32_t kEntryBase = 21;
constexpr int32_t kPartLimit = 45000;
// Lower than kPartLimit so that a part preferably ends between contours: at position 41000 a
// contour start opens a new part, while a line point still goes into the current one until 45000
// is passed.
constexpr int32_t kMoveLimit = 40000;
constexpr uint16_t kDrawingCharacter = 33;
// The question before an existing file is replaced: "<name> already exists." / "Replace it?"
constexpr int16_t kMsgFileExists = 5302;
constexpr int16_t kMsgReplaceIt = 5303;

// The end of character 33's records in the current image.
int32_t WritePosition = 0;

// Encodes one record at a time. Each encoded record begins and ends with its own length in bytes,
// as in 10 ... 10 for a point. The part number and the abort flag are references to the caller's
// variables, so the caller sees every change of part.
class ZeiPartWriter {
public:
    ZeiPartWriter(std::string base, int16_t& part, uint8_t& aborted, int16_t row, std::string askedAbout)
        : base_(std::move(base)), part_(part), aborted_(aborted), row_(row), askedAbout_(std::move(askedAbout)) {}

    void Record(const TVectorRecord& r) {
        switch (r.Op) {
            case op::Point:
                LineToWorldMarked(r.X, r.Y);
                Point(r.X, r.Y, 'E');
                last_ = {r.X, r.Y, lineDepth_};
                // Splitting inside a contour repeats the current point as an 'A' start in the new
                // part, so the line continues where the old part left off.
                if (WritePosition > kPartLimit) {
                    NextPart();
                    Point(r.X, r.Y, 'A');
                }
                break;
            case op::ContourStart:
                MoveToWorld(r.X, r.Y);
                if (WritePosition >= kMoveLimit) NextPart();
                Point(r.X, r.Y, 'A');
                last_ = {r.X, r.Y, 0};
                break;
            case op::Point3D: {
                const double z = static_cast<double>(r.Z) + zOffset_;
                LineToWorldMarked(r.X, r.Y);
                Relative3D(r.X, r.Y, z);
                if (WritePosition > kPartLimit) {
                    NextPart();
                    Point(r.X, r.Y, 'A');
                    // The new part starts at height 0, so the repeated step has zero x and y and
                    // carries the full z, which brings the tool back to its depth.
                    last_ = {r.X, r.Y, 0};
                    Relative3D(r.X, r.Y, z);
                }
                break;
            }
            case op::Arc: {
                const double radius = r.X, s = r.Y, w = r.Z;
                // The record gives radius, start angle and sweep in radians but no centre; the end
                // point follows from the last position. With radius 10, start 0 and sweep pi/2 it
                // moves by (-10, +10).
                last_.x += radius * (std::cos(s + w) - std::cos(s));
                last_.y += radius * (std::sin(s + w) - std::sin(s));
                MoveToWorld(static_cast<float>(last_.x), static_cast<float>(last_.y));
                uint8_t b[13] = {13, 3};
                Split(std::fabs(radius), false, b + 2, b + 4);
                uint16_t whole;
                uint8_t hundredths;
                SplitZeiValue(std::fabs(s) * 180.0 / M_PI, false, whole, hundredths);
                b[5] = hundredths;
                b[6] = static_cast<uint8_t>(whole & 0xFF);
                b[7] = static_cast<uint8_t>(whole >> 8);
                Split(w * 180.0 / M_PI, true, b + 8, b + 10);
                b[11] = 101;
                b[12] = 13;
                Put(b, 13);
                break;
            }
            // The same record marks both edges of a spline, told apart by splineOpen_. The opening
            // mark goes before its point and the closing mark after its point, so both end points
            // lie inside the pair.
            case op::SplineEdge:
                if (!splineOpen_) {
                    const uint8_t open[6] = {6, 26, 10, 0, 2, 6};
                    Put(open, 6);
                    Point(r.X, r.Y, 'E');
                } else {
                    Point(r.X, r.Y, 'E');
                    const uint8_t close[3] = {3, 27, 3};
                    Put(close, 3);
                }
                splineOpen_ = !splineOpen_;
                break;
            case 18:
                Point(r.X, r.Y, 'E');
                break;
            case 129:
                Number(r.X);
                break;
            case 156:
                // Both heights hold until the next such record: with Y = -2 and Z = 5, plain
                // points count as lying at 3 and 3D points are raised by 5.
                zOffset_ = r.Z;
                lineDepth_ = static_cast<double>(r.Y) + r.Z;
                Number(r.X);
                break;
            default:
                break;
        }
    }

    bool HasRecords() const { return WritePosition > ZeiOffset(kDrawingCharacter); }

private:
    struct Point3 {
        double x, y, z;
    };

    // Stores the whole part low byte first, with the hundredths in a separate byte: a whole part
    // of 258 becomes 2, 1.
    static void Split(double v, bool isSigned, uint8_t* whole, uint8_t* hundredths) {
        uint16_t w;
        SplitZeiValue(v, isSigned, w, *hundredths);
        whole[0] = static_cast<uint8_t>(w & 0xFF);
        whole[1] = static_cast<uint8_t>(w >> 8);
    }
    static void SplitRounded(double v, uint8_t* whole, uint8_t* hundredths) {
        uint16_t w;
        SplitZeiValueRounded(v, true, w, *hundredths);
        whole[0] = static_cast<uint8_t>(w & 0xFF);
        whole[1] = static_cast<uint8_t>(w >> 8);
    }

    void Put(const uint8_t* b, int32_t n) {
        // Parts begin long before the record space ends; this only guards the image.
        if (kZeiTableEnd + WritePosition + n > kZeiImageSize - 1) return;
        std::memcpy(ZeiBuffer->Bytes + kZeiTableEnd + WritePosition, b, static_cast<size_t>(n));
        WritePosition += n;
    }

    void Point(double x, double y, char letter) {
        uint8_t b[10] = {10, 2};
        Split(x, true, b + 2, b + 4);
        b[5] = static_cast<uint8_t>(letter);
        Split(y, true, b + 6, b + 8);
        b[9] = 10;
        Put(b, 10);
    }

    // The step from the last record, each part rounded to hundredths (halves to even) and
    // stored rounded; the last record advances by exactly what was stored, so rounding
    // does not add up.
    void Relative3D(double x, double y, double z) {
        // Steps are taken from the stored position, not the true one: x values 0.004, 0.008 and
        // 0.012 after 0 give steps 0, 0.01 and 0.
        const double dx = std::nearbyint((x - last_.x) * 100) / 100;
        const double dy = std::nearbyint((y - last_.y) * 100) / 100;
        const double dz = std::nearbyint((z - last_.z) * 100) / 100;
        uint8_t b[12] = {12, 101};
        SplitRounded(dx, b + 2, b + 4);
        uint16_t whole;
        uint8_t hundredths;
        SplitZeiValueRounded(dy, true, whole, hundredths);
        // In this middle field the hundredths come before the whole part, the reverse of the x and
        // z fields.
        b[5] = hundredths;
        b[6] = static_cast<uint8_t>(whole & 0xFF);
        b[7] = static_cast<uint8_t>(whole >> 8);
        SplitRounded(dz, b + 8, b + 10);
        b[11] = 12;
        Put(b, 12);
        last_.x += dx;
        last_.y += dy;
        last_.z += dz;
    }

    void Number(float v) {
        // One byte carries the rounded number, so values from 0 to 255 come through unchanged.
        const uint8_t b[4] = {4, 24, static_cast<uint8_t>(static_cast<int32_t>(std::nearbyint(v)) & 0xFF), 4};
        Put(b, 4);
    }

    // The image must be saved before it is cleared, and the number raised only afterwards, since
    // WriteZeiPart builds the file name from it.
    void NextPart() {
        WriteZeiPart(base_, part_, aborted_, row_, askedAbout_);
        ClearZeiBuffer();
        WritePosition = ZeiOffset(kDrawingCharacter);
        ++part_;
        SetDrawMode(13, 12);
    }

    std::string base_;
    int16_t& part_;
    uint8_t& aborted_;
    int16_t row_;
    std::string askedAbout_;
    Point3 last_{0, 0, 0};
    double zOffset_ = 0, lineDepth_ = 0;
    bool splineOpen_ = false;
};

}  // namespace

// Measures the free space again after every "yes", so the user can make room and retry; "no" gives
// false.
bool CheckZeiDiskSpace(const std::string& target, int64_t bytes) {
    const std::string folder = GetFileNamePart(target, 'D');
    while (bytes > platform::DiskFree(folder)) {
        if (!AskYesNoTwoLines(GetMessageText(59, -39), GetMessageText(15, -39))) return false;
    }
    return true;
}

void WriteZeiPart(const std::string& baseName, int16_t partNumber, uint8_t& aborted, int16_t row,
                  const std::string& askedAbout) {
    // The file name has two digits for the number, so parts run from 1 to 99: base "SIGN" and part
    // 1 give "SIGN01.ZEI".
    if (partNumber <= 0 || partNumber >= 100 || !ZeiBufferAllocated) {
        aborted = 1;
        return;
    }
    // Character 33 owns every record written; 34 to 99 are empty.
    for (int32_t c = kDrawingCharacter + 1; c <= kZeiCharCount; ++c) {
        const int32_t e = kEntryBase + 6 * c + 4;
        ZeiBuffer->Bytes[e] = static_cast<uint8_t>(WritePosition & 0xFF);
        ZeiBuffer->Bytes[e + 1] = static_cast<uint8_t>(WritePosition >> 8);
    }
    char number[8];
    std::snprintf(number, sizeof number, "%02d", partNumber);
    const std::string name = baseName + number + ".ZEI";
    WriteTextAt(1, static_cast<int16_t>(2 + row), name, 274, 261, false);
    // A file of the part's name that the save dialog did not ask about is asked about here,
    // as the dialog would have: "no" keeps it and ends the export.
    if (platform::FileExists(name) && platform::MapPath(name) != platform::MapPath(askedAbout) &&
        !AskYesNo(name + " " + GetMessageText(kMsgFileExists, -39) + "\r\n" + GetMessageText(kMsgReplaceIt, -39))) {
        aborted = 1;
        return;
    }
    // Taken from the last character's table entry, so the loop above has to run first.
    const int32_t bytes = kZeiTableEnd + 1 + ZeiOffset(kZeiCharCount);
    if (!CheckZeiDiskSpace(name, bytes)) {
        aborted = 1;
        return;
    }
    // The part is written beside a file of its name and takes its place when whole.
    const std::vector<uint8_t> image(ZeiBuffer->Bytes, ZeiBuffer->Bytes + bytes);
    if (WriteFileThroughTemporary(name, image, true)) {
        aborted = 0;
        return;
    }
    aborted = 1;
    ShowWriteErrorOf(name);
}

void WriteVectorFileAsZei(const std::string& vectorFile, const std::string& baseName, int16_t& partNumber,
                          uint8_t& aborted, int16_t row, const std::string& askedAbout) {
    // Releases any font still loaded, because the export takes over the shared buffer; it is freed
    // again at the end, whatever the outcome.
    FreeZeiFont();
    ZeiBuffer = new TZeiFontImage;
    ZeiBufferAllocated = 1;
    ClearZeiBuffer();
    partNumber = 1;
    aborted = 0;
    SetDrawMode(13, 12);
    WritePosition = ZeiOffset(kDrawingCharacter);
    ZeiPartWriter writer(baseName, partNumber, aborted, row, askedAbout);
    TFileVar f;
    AssignFileChecked(f, vectorFile);
    ResetFileChecked(f, sizeof(TVectorRecord), 2);
    if (f.IsOpen()) {
        std::vector<TVectorRecord> block(300);
        for (;;) {
            uint16_t done = 0;
            BlockReadChecked(f, block.data(), 300, done);
            for (uint16_t i = 0; i < done; ++i) writer.Record(block[i]);
            // A short block means the end of the file; the abort flag is looked at once per block.
            if (done < 300 || aborted) break;
        }
        CloseFileChecked(f);
    }
    // The last part is saved here, as the writer saves only when a limit is reached. A drawing
    // without records leaves no file.
    if (!aborted && writer.HasRecords()) {
        WriteZeiPart(baseName, partNumber, aborted, row, askedAbout);
    }
    FreeZeiFont();
}

void ResetZeiExport() { WritePosition = 0; }

}  // namespace zevo
