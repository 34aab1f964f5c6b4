/*
 * Reads an NCI program as pairs of a code line and a parameter line and turns its moves and arcs
 * into vector records. NciReader::Run fetches each code, Handle takes the parameter line and
 * either updates the tool values or calls Move or Arc, and both send their records through Emit.
 * In 3D the first record after a tool change opens a path with a tool header, which is completed
 * when the next path opens or the program ends. ImportNciFile reads into a scratch file and copies
 * it to the current layer only when it holds records.
 */
#include "formats/NciImport.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/ArcPoints.h"
#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/Colours.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "formats/AsciiPointImport.h"
#include "formats/ImportLimits.h"
#include "formats/RecordOutput.h"
#include "formats/TextNumbers.h"
#include "platform/WholeFileIo.h"
#include "tooltable/ToolHeader.h"
#include "ui/ChoiceMenus.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"
#include "ui/ZoomCommands.h"

namespace zevo {

TestSeam<void(int16_t row, const std::string& text, uint16_t background, uint16_t textColour)>
    NciStatusLineTestSeam{WriteStatusLine};

namespace {

constexpr int kDrawRasterOp = 13;
constexpr uint16_t kStatusBackground = 261;
constexpr uint16_t kReadErrorColour = 13;
constexpr uint16_t kUnknownColour = 12;
// The status texts of the reader.
constexpr int16_t kMsgUnknownFunction = 5331;  // also the line-file import's
constexpr int16_t kMsgRadiusOffset = 5332;
constexpr int16_t kMsgToolTrack = 5333;
constexpr int16_t kMsgWrongToolPlane = 5334;
constexpr int16_t kMsgReadError = 5335;
constexpr double kTwoPi = 2 * std::numbers::pi;

// The values of a parameter line read one after another; a failed read sets failed and
// gives 0. A value beyond the import limit (formats/ImportLimits.h: no coordinate, feed,
// speed or tool number of a machine comes near it) is no reading either.
class ParamValues {
public:
    explicit ParamValues(const std::string& line) : line_(line) {}
    // Each call reads on from where the last one stopped and steps over one separator. failed_
    // stays set after the first bad value, so Failed speaks for the whole line up to here.
    double Next() {
        double v = 0;
        // A letter directly after the digits (an exponent "1e300", a word) leaves the value
        // unread: its digits alone would be a different number.
        const bool cutByLetter = [&] {
            const bool read = ReadNumberRun(line_, pos_, v, false);
            return !read || (pos_ < line_.size() && std::isalpha(static_cast<unsigned char>(line_[pos_])));
        }();
        if (cutByLetter || !WithinImportLimit(v)) {
            failed_ = true;
            v = 0;
        }
        if (pos_ < line_.size()) ++pos_;  // the character after the run
        return v;
    }
    // Reads count values; false when any of them failed.
    bool Read(size_t count, std::vector<double>& values) {
        // The vector gets its full length even when the line is too short, with 0 for what could
        // not be read. Callers that ignore the result, such as the one for code 1013, can
        // therefore index it without a check.
        values.assign(count, 0.0);
        for (size_t k = 0; k < count; ++k) values[k] = Next();
        return !failed_;
    }
    bool Failed() const { return failed_; }

private:
    std::string line_;
    size_t pos_ = 0;
    bool failed_ = false;
};

// Filled piece by piece from several entries and turned into a tool record by OpenPath. Nothing
// resets it between tools, so a value that is not given again stays in force.
struct NciTool {
    double number = 0, speed = 0, feed = 0, type = 0;
    double tipRadius = 0, flankAngle = 0, cornerRadius = 0, cuttingRadius = 0;
    std::string name;
};

class NciReader {
public:
    NciReader(TFileVar& file, RecordOutput& out, bool threeD) : file_(file), out_(out), threeD_(threeD) {
        InitBounds2D(bounds_);
    }

    void Run() {
        while (!TextEof(file_)) {
            const std::string code = Clean(NextLine());
            if (code.empty()) continue;
            // Cleared for each entry, so that at the end it speaks only of the last one. The test
            // for a missing parameter line must come before Handle, which reads that line. Blank
            // lines are skipped above and leave both flags alone.
            lastFailed_ = false;
            missingParameters_ = TextEof(file_);
            Handle(code);
        }
        if (threeD_) FinishPath();
        out_.Flush();
    }

    // endsWithLineBreak: the file's last byte ends a line, so a last entry that could not
    // be read is a bad one, not one cut short.
    NciRead Result(bool endsWithLineBreak) const {
        // A cut file outranks skipped entries. If the last move reads "0 12.5 3" and the file
        // stops there without a line break, the result is Cut; with a line break the same entry
        // counts as a bad one and gives Skipped.
        if (missingParameters_ || (lastFailed_ && !endsWithLineBreak)) return NciRead::Cut;
        return failures_ > 0 ? NciRead::Skipped : NciRead::Whole;
    }

private:
    std::string NextLine() {
        if (TextEof(file_)) return {};
        std::string line = ReadLineChecked(file_, 255);
        bytes_ += static_cast<int32_t>(line.size()) + 2;
        UpdateProgress(bytes_);
        return line;
    }

    static std::string Clean(const std::string& line) {
        // Drops leading blanks, control characters and bytes above 'z', which includes a UTF-8
        // byte order mark. The casts matter, because such bytes are negative where char is signed.
        size_t k = 0;
        while (k < line.size() && (static_cast<uint8_t>(line[k]) <= 32 || static_cast<uint8_t>(line[k]) > 122)) ++k;
        return line.substr(k);
    }

    void Handle(const std::string& code) {
        // The parameter line is taken before the code is looked at, so an unknown or unused code
        // also uses up its line and the pairs stay in step.
        const std::string params = NextLine();
        ParamValues values(params);
        std::vector<double> v;
        if (code == "0" || code == "1") {
            // The fifth value, the feed, is not used but still has to be readable. An entry that
            // fails is left out whole and last_ keeps its position, so the next move or arc starts
            // from the last good one.
            if (!values.Read(5, v)) return ReadError();
            Move(code == "0", v[1], v[2], v[3]);
        } else if (code == "2" || code == "3") {
            if (!values.Read(8, v)) return ReadError();
            Arc(code == "3", v[2], v[3], v[4], v[5], v[6]);
        } else if (code == "1001" || code == "1002") {
            // Stops at the first unreadable value but keeps those before it: a line broken at the
            // sixth value still gives the tool number, while speed and feed stay as they were.
            for (size_t k = 1; k <= 9; ++k) {
                const double x = values.Next();
                if (values.Failed()) break;
                if (k == 4) tool_.number = x;
                if (k == 8) tool_.speed = x;
                if (k == 9) tool_.feed = x;
            }
            // The path is not opened yet, so tool entries that follow this one, such as the name
            // or the radii, still reach its header as long as they come before the next move.
            toolPending_ = true;
        } else if (code == "1013") {
            values.Read(9, v);
            // The entry gives a diameter: 10 becomes a tip radius of 5. The complaints below only
            // inform, and reading goes on.
            tool_.tipRadius = v[1] / 2;
            tool_.cornerRadius = v[2];
            if (v[0] != 0) Complaint(GetMessageText(kMsgRadiusOffset, -39));
            if (v[3] != 1) Complaint(GetMessageText(kMsgToolTrack, -39));
            if (v[4] != 1) Complaint(GetMessageText(kMsgWrongToolPlane, -39));
        } else if (code == "20001") {
            tool_.name = params.substr(0, 40);
        } else if (code == "20002" || code == "20003") {
            tool_.name = (tool_.name + params).substr(0, 40);
        } else if (code == "20004") {
            values.Read(8, v);
            tool_.type = v[1];
            if (v[1] == 12) {
                tool_.cuttingRadius = v[4] / 2;
                tool_.cornerRadius = v[5];
                tool_.flankAngle = v[7];
            }
        } else if (code == "20006") {
            values.Read(6, v);
            // Depends on the type set by code 20004, so that entry has to come first. The radius
            // then replaces the one from code 1013 if that was read earlier.
            if (tool_.type == 12) tool_.tipRadius = v[5] / 2;
        } else if (code == "1050") {
            values.Read(1, v);
            if (v[0] != 8) Complaint("Mastercam <> Ver.8!");
        } else if (code == "1003" || code == "1011" || code == "1012" || code == "1000" || code == "1014" ||
                   code == "1016" || code == "1017" || code == "1020" || code == "1025" || code == "20007") {
            // Read and not used.
        } else {
            // Unknown codes are only shown and not counted as failures, so they do not change the
            // result of the reading.
            NciStatusLineTestSeam(0, code.substr(0, 10) + " : " + params, kStatusBackground, kUnknownColour);
            NciStatusLineTestSeam(1, GetMessageText(kMsgUnknownFunction, -39), kStatusBackground, kUnknownColour);
        }
    }

    void ReadError() {
        ++failures_;
        lastFailed_ = true;
        NciStatusLineTestSeam(1, GetMessageText(kMsgReadError, -39), kStatusBackground, kReadErrorColour);
        SignalBeep();
    }

    void Complaint(const std::string& text) {
        NciStatusLineTestSeam(0, "", kStatusBackground, kReadErrorColour);
        NciStatusLineTestSeam(1, text, kStatusBackground, kReadErrorColour);
        SignalError();
    }

    // Depths change sign, so z -5 in the program becomes 5 in the record. In 2D a move that keeps
    // X and Y writes nothing: a rapid to 10, 20 gives a contour start, the plunge there only
    // updates last_, and the feed to 30, 20 gives a point with the new depth. In 3D every move is
    // kept, plunges and lifts included.
    void Move(bool rapid, double x, double y, double z) {
        TVectorRecord r{};
        r.X = static_cast<float>(x);
        r.Y = static_cast<float>(y);
        if (threeD_) {
            r.Op = rapid ? op::RapidMove : op::Point3D;
            r.Z = static_cast<float>(-z);
        } else {
            r.Op = rapid ? op::ContourStart : op::Point;
            r.Z = rapid ? 0.0f : static_cast<float>(-z);
        }
        if (threeD_ || r.X != last_.X || r.Y != last_.Y) Emit(r);
        last_ = r;
    }

    // Gives the angle from 0 to two pi. acos covers only the upper half, so points below the
    // centre are mirrored: 0, -10 around the origin gives pi/2 and then 3 pi/2. The ratio is
    // bounded because rounding can push it just past 1, where acos has no value.
    static double AngleAround(double px, double py, double xc, double yc, double r) {
        const double ratio = r > 0 ? (px - xc) / r : 1.0;
        double a = ratio >= 1 ? 0.0 : ratio <= -1 ? std::numbers::pi : std::acos(ratio);
        if (py < yc) a = kTwoPi - a;
        return a;
    }

    void Arc(bool counterClockwise, double x, double y, double xc, double yc, double z) {
        const double r = std::hypot(x - xc, y - yc);
        const double start = AngleAround(last_.X, last_.Y, xc, yc, r);
        const double end = AngleAround(x, y, xc, yc, r);
        // From 10, 0 to 0, 10 around the origin the angles are 0 and pi/2: counterclockwise gives
        // 5 pi/2, reduced below to pi/2, and clockwise gives -3 pi/2. Equal angles leave exactly
        // one full turn, which the strict comparisons below must not reduce to 0.
        double sweep = counterClockwise ? end - start + kTwoPi : end - start - kTwoPi;
        while (sweep > kTwoPi) sweep -= kTwoPi;
        while (sweep < -kTwoPi) sweep += kTwoPi;
        const uint8_t opOfPoints = threeD_ ? op::Point3D : op::Point;
        const float depth = static_cast<float>(-z);
        // An end point on the centre gives no usable radius; the arc then becomes a straight line
        // to its end.
        if (std::isfinite(r) && r > 0) {
            int32_t count = 0;
            ArcToPointsDouble(points_.data(), count, last_.X, last_.Y, depth, r, r, start, sweep);
            // The last computed point is left out, because the exact end point from the program is
            // put in its place below and the next entry starts there without rounding error.
            for (int32_t k = 0; k + 1 < count; ++k) {
                TVectorRecord p = points_[static_cast<size_t>(k)];
                p.Op = opOfPoints;
                Emit(p);
            }
        }
        const TVectorRecord e{opOfPoints, static_cast<float>(x), static_cast<float>(y), depth};
        Emit(e);
        last_ = e;
    }

    void Emit(const TVectorRecord& r) {
        // The header has to be written before the record that belongs to it. OpenPath also resets
        // the bounds, so this record is the first to count for the new path.
        if (threeD_ && toolPending_) OpenPath();
        out_.Put(r);
        DrawVectorRecord(r);
        switch (r.Op) {
            case op::Point: case op::ContourStart: case op::Point3D: case op::RapidMove:
            case op::SplineEdge: case op::SplinePoint:
            {
                // Copies: the packed fields take no references.
                const float x = r.X, y = r.Y;
                if (x < bounds_.Min.X) bounds_.Min.X = x;
                if (y < bounds_.Min.Y) bounds_.Min.Y = y;
                if (x > bounds_.Max.X) bounds_.Max.X = x;
                if (y > bounds_.Max.Y) bounds_.Max.Y = y;
            }
                break;
            default:
                break;
        }
    }

    static uint16_t ToolNumber(double n) {
        if (!std::isfinite(n)) return 0;
        // Bounded before the cast, since converting a double outside the 16-bit range is
        // undefined: -3 gives 0 and 70000 gives 65535.
        return static_cast<uint16_t>(std::clamp(std::nearbyint(n), 0.0, 65535.0));
    }

    void OpenPath() {
        // The previous path must be finished first, while header_, pathStart_ and the bounds still
        // describe it.
        FinishPath();
        toolPending_ = false;
        TToolRecord tool{};
        InitToolRecord(tool, GetPenColour(0));
        tool.Name = tool_.name.substr(0, 40);
        tool.FEt = 0;
        tool.Off = 1.0f;
        tool.FrS = static_cast<float>(tool_.tipRadius);
        tool.FWi = static_cast<float>(tool_.flankAngle);
        tool.FrK = static_cast<float>(tool_.cornerRadius);
        tool.SnR = static_cast<float>(tool_.type == 12 ? tool_.cuttingRadius : tool_.tipRadius);
        tool.VXY = static_cast<float>(tool_.feed);
        tool.EVZ = static_cast<float>(tool_.feed);
        tool.Spd = static_cast<float>(tool_.speed);
        const uint16_t number = ToolNumber(tool_.number);
        tool.WSt = number;
        // Pens repeat every 50 tools, so tool 53 gets the colour of pen 3.
        tool.Pen = GetPenColour(static_cast<int16_t>(number % 50));
        BuildToolHeader(number, tool, header_, 0.0f);
        // Taken before the header records are put, because FinishToolHeader needs the position
        // where the header begins.
        pathStart_ = out_.Position();
        for (int k = 0; k < kToolHeaderRecords; ++k) out_.Put(header_.Records[k]);
        ++paths_;
    }

    void FinishPath() {
        // The buffered records have to be in the file before the header is completed through the
        // channel. That call goes past Put, so Advance(1) moves the position on by hand, and the
        // next pathStart_ relies on it. Setting paths_ to 0 keeps a second call from finishing the
        // same path again.
        out_.Flush();
        if (paths_ > 0 && out_.Channel() != 0) {
            TWorldRect extents{};
            extents.X1 = bounds_.Min.X;
            extents.Y1 = bounds_.Min.Y;
            extents.X2 = bounds_.Max.X;
            extents.Y2 = bounds_.Max.Y;
            FinishToolHeader(out_.Channel(), extents, header_, pathStart_, out_.Position());
            out_.Advance(1);
            paths_ = 0;
        }
        InitBounds2D(bounds_);
    }

    TFileVar& file_;
    RecordOutput& out_;
    bool threeD_;
    int32_t bytes_ = 0;
    int32_t failures_ = 0;     // moves and arcs whose values could not be read
    bool lastFailed_ = false;         // the values of the last entry could not be read
    bool missingParameters_ = false;  // the last code has no parameter line
    TVectorRecord last_{op::Empty, 0, 0, 0};
    NciTool tool_;
    bool toolPending_ = false;
    int paths_ = 0;
    TToolHeader header_{};
    int32_t pathStart_ = 0;
    TExtentsPair2D bounds_{};
    std::array<TVectorRecord, kArcPointCapacity + 1> points_{};
};

bool EndsWithLineBreak(const std::string& name) {
    platform::HandleHold file;
    int64_t size = 0;
    char last = 0;
    // An empty file or a failure at any step gives false, and Result then takes an unreadable last
    // entry as cut short.
    return platform::OpenFile(name, platform::Access::ReadOnly, file.h) == 0 && platform::FileSize(file.h, size) == 0 &&
           size > 0 && platform::SeekFile(file.h, size - 1) == 0 && platform::ReadWhole(file.h, &last, 1) &&
           (last == '\n' || last == '\r');
}

}  // namespace

NciRead ReadNciProgram(const std::string& nciFile, const std::string& output, uint8_t mode) {
    RecordBufferHold hold;
    RecordOutput out;
    // A fresh output first: a file that cannot be read never leaves an old work file behind.
    if (!out.Create(output)) return NciRead::NotOpened;
    TFileVar file;
    AssignFileChecked(file, nciFile);
    if (!ResetTextChecked(file)) return NciRead::NotOpened;
    StartProgress(GetFileSizeBytes(nciFile));
    SetDrawMode(kDrawRasterOp, CurrentLayerPen());
    NciReader reader(file, out, mode == kNciRead3D);
    reader.Run();
    out.Close();
    CloseFileChecked(file);
    RestoreStatusLine();
    // The line break test opens the program again by name, so it runs after the reader's own file
    // is closed.
    return reader.Result(EndsWithLineBreak(nciFile));
}

void ImportNciFile(const std::string& nciFile, uint8_t mode) {
    const std::string work = WorkFilePath(kScratchFile);
    const NciRead read = ReadNciProgram(nciFile, work, mode);
    if (read == NciRead::NotOpened) {
        RefuseImportFile(nciFile, kMsgCannotOpenFile);
        return;
    }
    // Up to here only the scratch file was written, so a program without usable moves leaves the
    // current layer as it was.
    if (GetRecordCount(work) <= 0) {
        ShowFileMessage(kMsgNothingReadFrom, nciFile);
        return;
    }
    CopyVectorFile(work, CurrentLayerFileName(), 0, 0);
    UpdateCurrentLayerRecordCount();
    if (read == NciRead::Cut) AskKeepImportPart(nciFile, kMsgFileEndsEarly);
    if (read == NciRead::Skipped) ShowFileMessage(kMsgNciEntriesSkipped, nciFile);
}

TestSeam<void(TChoiceMenu& menu)> MastercamKindMenuTestSeam(&RunChoiceMenu);

void ImportMastercamNci() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = "Import Mastercam";
    menu.Items[0] = "*.NCI (3D)";
    menu.Items[1] = "*.NCI (2D)";
    menu.Items[2] = "ASCII-Pt. *.DOC";
    menu.Items[3] = "ASCII-Pt. *.FIA";
    menu.Choice = 1;
    MastercamKindMenuTestSeam(menu);
    switch (menu.Choice) {
        case 1:
        case 2: {
            const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, ".NCI", 0, 0);
            if (name.empty()) return;
            ImportNciFile(name, menu.Choice == 1 ? kNciRead3D : kNciRead2D);
            break;
        }
        case 3:
        case 4: {
            std::string name;
            // Unlike the NCI import, both point imports are given the layer file itself as their
            // output, so only the record counts and the view remain to be updated.
            const bool chosen = menu.Choice == 3
                                    ? ImportAsciiDoc(name, CurrentLayerFileName(), kAsciiPointTolerance)
                                    : ImportAsciiFia(name, CurrentLayerFileName(), kAsciiPointTolerance);
            if (chosen) {
                UpdateLayerRecordCounts();
                ZoomToExtents("", 2);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace zevo
