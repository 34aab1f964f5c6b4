/*
 * Turns an APT part program into vector records appended to a layer file. The text is held in
 * memory and gone through twice: once to count the usable path statements, so that a program
 * without one is refused before the layer is opened, and once to write and draw the records.
 * Twelve header records go out first with provisional values and are written again at the end,
 * because bounds, feed and speed are known only then. A write error or Escape ends the second pass
 * early and skips this rewrite.
 */
#include "formats/AptImport.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "formats/ImportLimits.h"
#include "formats/RecordOutput.h"
#include "formats/TextNumbers.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr int kDrawRasterOp = 13;
constexpr uint16_t kMsgAptWriteError = 8;
constexpr int kFirstListingRow = 3;
constexpr int kListingRowEnd = 25;
constexpr int32_t kAptPenColour = 8388608;
constexpr uint16_t kRunning = 0, kWriteError = 2, kCancelled = 3;

TVectorRecord Rec(uint8_t op, float x, float y, float z) { return TVectorRecord{op, x, y, z}; }

// A name record: a counted string of 11 characters.
TVectorRecord NameRecord(uint8_t op, const char (&text)[12]) {
    // The array parameter takes exactly 11 characters and the closing zero; a literal of another
    // length does not compile. The 12 bytes fill X, Y and Z four at a time, so these fields hold
    // raw text here and must not be used as numbers.
    uint8_t bytes[12];
    bytes[0] = 11;
    std::memcpy(bytes + 1, text, 11);
    TVectorRecord r{op, 0, 0, 0};
    std::memcpy(&r.X, bytes, 4);
    std::memcpy(&r.Y, bytes + 4, 4);
    std::memcpy(&r.Z, bytes + 8, 4);
    return r;
}

// The order of the slots counts: ReadAptProgram later fills 0, 1, 9, 10 and 11 again by number, so
// moving a record here means changing it there too.
void FillHeader(TVectorRecord (&h)[12], float feed, float speed) {
    h[0] = Rec(op::ExtentsMin, 0, 0, 0);
    h[1] = Rec(op::ExtentsMax, 0, 0, 1.0f);
    h[2] = Rec(op::HeaderThird, 1.0f, 0, 0);
    // The integer 1 goes into Z as its bit pattern, not as 1.0; the pen colour two lines down is
    // stored in the same way.
    h[3] = Rec(op::HeaderFourth, 1.0f, 0, IntToFloatBits(1));
    h[4] = Rec(op::ToolGeometry, 2.0f, 0, 0);
    h[5] = Rec(op::ToolBall, 0, 0, IntToFloatBits(kAptPenColour));
    h[6] = NameRecord(op::ToolName1, "           ");
    h[7] = NameRecord(op::ToolName2, "       VXS ");
    h[8] = Rec(op::ToolZero, 0, 0, 0);
    h[9] = Rec(op::ToolFunction, 0, 0, 0);
    h[10] = Rec(op::ToolFeed, feed, 0, 0);
    h[11] = Rec(op::ToolSpeed, speed, 0, 1.0f);
}

// The statements of the file: control characters (13 or less) end a statement once
// printable text was read, letters become upper case, runs of blanks one blank.
class AptStatements {
public:
    explicit AptStatements(std::vector<char> bytes) : bytes_(std::move(bytes)) {}
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    size_t Read() const { return pos_; }
    // Example: "  goto/1,   2" gives "GOTO/1, 2". A tab has code 9 and so ends a statement like a
    // line end. When only line ends are left, AtEnd is still false and the result is an empty
    // string, which callers must accept.
    std::string Next() {
        std::string s;
        while (pos_ < bytes_.size() && static_cast<uint8_t>(bytes_[pos_]) <= 13) ++pos_;
        while (pos_ < bytes_.size() && static_cast<uint8_t>(bytes_[pos_]) > 13) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(bytes_[pos_++])));
            if (c == ' ' && !s.empty() && s.back() == ' ') continue;
            s += c;
        }
        const size_t first = s.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : s.substr(first);
    }

private:
    std::vector<char> bytes_;
    size_t pos_ = 0;
};

bool Starts(const std::string& s, const char* key) { return s.compare(0, std::strlen(key), key) == 0; }

// The values of a statement, read directly one after another; a missing one is 0.
double NextValue(const std::string& s, size_t& pos) {
    double v = 0;
    ReadNumberRun(s, pos, v, false);
    return v;
}

bool ReadWholeFile(const std::string& name, std::vector<char>& bytes) {
    TFileVar f;
    AssignFileChecked(f, name);
    if (!ResetTextChecked(f)) return false;
    char c = 0;
    while (TextReadChar(f, c)) bytes.push_back(c);
    CloseFileChecked(f);
    return true;
}

// The GOTO and FROM statements whose values lie within the import limit.
int64_t CountPathStatements(const std::vector<char>& bytes) {
    AptStatements statements(bytes);
    int64_t count = 0;
    while (!statements.AtEnd()) {
        const std::string s = statements.Next();
        // The statement after a FROM is counted here although the reading skips it. The test for
        // zero holds all the same, because a usable FROM counts itself and an unusable one skips
        // nothing.
        if (!Starts(s, "GOTO/") && !Starts(s, "FROM/")) continue;
        size_t pos = 5;
        bool usable = true;
        for (int k = 0; k < 3; ++k) usable = WithinImportLimit(NextValue(s, pos)) && usable;
        if (usable) ++count;
    }
    return count;
}

// The three values of a GOTO or FROM statement; false when one lies beyond the import limit.
bool PathValues(const std::string& s, float (&v)[3]) {
    size_t pos = 5;
    for (float& value : v) {
        const double d = NextValue(s, pos);
        if (!WithinImportLimit(d)) return false;
        value = static_cast<float>(d);
    }
    return true;
}

}  // namespace

void ReadAptProgram(const std::string& aptFile, const std::string& target) {
    // The program is looked at first: one without a usable GOTO or FROM writes nothing.
    std::vector<char> bytes;
    if (!ReadWholeFile(aptFile, bytes)) {
        RefuseImportFile(aptFile, kMsgCannotOpenFile);
        return;
    }
    if (bytes.empty() || CountPathStatements(bytes) == 0) {
        RefuseImportFile(aptFile, bytes.empty() ? kMsgFileIsEmpty : kMsgNothingUsable);
        return;
    }
    // A program cut short ends inside its last statement.
    const bool cut = static_cast<uint8_t>(bytes.back()) > 13;
    // Declared before out, so that it outlives it; the header rewrite below also puts its records
    // straight into RecordBuffer.
    RecordBufferHold hold;
    RecordOutput out;
    uint16_t status = kRunning;
    if (out.OpenAppend(target)) {
        HideSoftwareCursor();
        StartProgress(GetFileSizeBytes(aptFile));
        float feed = 10.0f, speed = 1000.0f;
        TVectorRecord header[12];
        FillHeader(header, feed, speed);
        const int32_t headerPos = out.Position();
        for (const TVectorRecord& r : header) out.Put(r);
        SetDrawMode(kDrawRasterOp, CurrentLayerPen());

        // The height that counts as Z 0: after FROM/0,0,50 a GOTO at height 45 is written with Z
        // -5.
        float h = 0;
        TVectorRecord last = Rec(op::ContourStart, 0, 0, 0);
        float minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
        int row = kFirstListingRow;
        auto grow = [&](float x, float y) {
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        };
        auto put = [&](const TVectorRecord& r) {
            out.Put(r);
            if (out.Failed()) status = kWriteError;
        };
        AptStatements statements(std::move(bytes));
        while (!statements.AtEnd() && status == kRunning) {
            std::string s = statements.Next();
            if (statements.Read() % 16 == 0) {
                StepProgressBar(static_cast<int32_t>(statements.Read()));
                SetDrawMode(kDrawRasterOp, CurrentLayerPen());
            }
            size_t pos = 0;
            float v[3] = {};
            // A FROM skipped here changes neither h nor last, and the statement behind it is read
            // normally.
            if ((Starts(s, "GOTO/") || Starts(s, "FROM/")) && !PathValues(s, v)) {
                // beyond the import limit: skipped
            } else if (Starts(s, "GOTO/")) {
                const float x = v[0], y = v[1], z = v[2] - h;
                // A GOTO is a line unless it stays on the reference height or goes straight up to
                // it. With h 50, after a move: GOTO/10,0,50 is a move, GOTO/10,0,45 a line to Z
                // -5, GOTO/30,0,45 a line, and GOTO/30,0,50 a move again, since X and Y are
                // unchanged. GOTO/40,0,50 from that depth would be a line, because X changes.
                const bool line = z != 0 || (last.Z != 0 && (x != last.X || y != last.Y));
                last = Rec(line ? op::Point3D : op::ContourStart, x, y, z);
                if (line) {
                    LineToWorld(x, y);
                } else {
                    MoveToWorld(x, y);
                }
                put(last);
                grow(x, y);
            } else if (Starts(s, "FROM/")) {
                const float x = v[0], y = v[1];
                h = v[2];
                last = Rec(op::ContourStart, x, y, 0);
                put(last);
                grow(x, y);
                MoveToWorld(x, y);
                if (!statements.AtEnd()) statements.Next();
            } else if (Starts(s, "FEDRAT/")) {
                pos = 7;
                const double f = NextValue(s, pos);
                // The start value 10.0 is also the upper bound: FEDRAT/2500 gives 2.5, while a
                // later FEDRAT/4000 changes nothing. The spindle speed works the other way, with
                // 1000 as its lower bound.
                if (WithinImportLimit(f)) feed = std::min(feed, static_cast<float>(f / 1000.0));
            } else if (Starts(s, "SPINDL/")) {
                pos = 7;
                const double n = NextValue(s, pos);
                if (WithinImportLimit(n)) speed = std::max(speed, static_cast<float>(n));
            } else if (Starts(s, "CUTTER/") || Starts(s, "$$")) {
                if (row < kListingRowEnd) {
                    DrawDosText(4, 16 * row, s.substr(Starts(s, "$$") ? 2 : 7));
                    ++row;
                }
            }
            // A write error from this pass keeps its status; taking it for a cancel would suppress
            // the error message.
            if (status == kRunning && EscapePressed()) status = kCancelled;
        }
        if (status == kRunning) {
            put(Rec(op::PathEnd, 0, 0, 0));
            // The buffered records must be in the file before the position goes back to the
            // header, otherwise they would land there. The rewrite also reuses the start of
            // RecordBuffer, so nothing unwritten may be left in it.
            out.Flush();
            if (out.Failed()) status = kWriteError;
        }
        if (status == kRunning) {
            header[0].X = minX;
            header[0].Y = minY;
            header[1].X = maxX;
            header[1].Y = maxY;
            header[9] = Rec(op::ToolFunction, 0, 0, feed);
            header[10] = Rec(op::ToolFeed, feed, 0, 0);
            header[11] = Rec(op::ToolSpeed, speed, 0, 1.0f);
            SeekChannel(out.Channel(), headerPos);
            std::copy(std::begin(header), std::end(header), RecordBuffer);
            uint16_t written = 0;
            WriteChannel(out.Channel(), 12, written);
            if (written < 12) status = kWriteError;
        }
        if (status == kWriteError) ShowErrorMessage(kMsgAptWriteError);
    }
    out.Close();
    UpdateLayerRecordCounts();
    if (status == kRunning && cut) AskKeepImportPart(aptFile, kMsgFileEndsEarly);
}

void ImportApt(const std::string& target) {
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, ".APT", 10, 0);
    if (name.empty()) return;
    ReadAptProgram(name, target);
    ZoomToExtents("", 2);
}

}  // namespace zevo
