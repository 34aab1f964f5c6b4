/*
 * Writes text reports about layer files and opens them for reading. One scan of a file collects
 * its record count, paths and tool headers; a second pass per tool measures feed and rapid travel
 * and turns it into time with that tool's speeds. The statistics report gathers this for the
 * active objects, the current layer or all layers and adds up a total, with switches deciding
 * which lines appear. The shorter layer report lists the project, plate, notes and tools of one
 * file. Both collect their lines in memory and write the same report file at the end.
 */
#include "editing/LayerStatistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ShortString.h"
#include "core/TimeFormat.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "text/SignText.h"
#include "tooltable/ToolLibrary.h"
#include "ui/ParamForms.h"
#include "ui/ProgramTitle.h"
#include "ui/TextLists.h"

namespace zevo {

namespace {

// Records per read; it has to fit the 16-bit counts of the block read.
constexpr uint16_t kBlock = 5000;
constexpr int16_t kReportSection = 47;
constexpr int16_t kScreenSection = 3;
constexpr int kOptions = 11;
// The switches used when no form is shown. The two zeros leave out the grand total and the line
// for layers that hold nothing.
constexpr uint8_t kFixedOptions[kOptions] = {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
// Rapid moves are counted at this speed (mm/s).
constexpr double kRapidSpeed = 100.0;
constexpr const char* kProgramName = "ZEVO";

// Messages of the report.
constexpr int16_t kMsgOptionFirst = 2285;  // option n is captioned 2285 + n
constexpr int16_t kMsgOptionTitle = 2296;
constexpr int16_t kMsgLayer = 1511;
constexpr int16_t kMsgLayer3D = 1773, kMsgLayer2D = 1774, kMsgLayerEmpty = 1775, kMsgLayerNothing = 1776;
constexpr int16_t kMsgLowerLeft = 1777, kMsgUpperRight = 1778, kMsgSize = 1779;
constexpr int16_t kMsgRecords = 1780, kMsgTextLines = 1781, kMsgTextChars = 1851, kMsgPaths = 1812;
constexpr int16_t kMsgToolOfLayer = 1782, kMsgToolOfFile = 1771, kMsgToolTotals = 1772, kMsgGrandTotal = 1783;
constexpr int16_t kMsgFeed = 1768, kMsgRapid = 1769, kMsgSum = 1770;
constexpr int16_t kMsgDepth = 2895, kMsgPlate = 3008, kMsgToolName = 127;
constexpr int16_t kMsgProject = 3345, kMsgNote = 2824, kMsgTools = 1683, kMsgTool = 501;

std::string Msg(int16_t number, int16_t length = 29) { return GetMessageText(number, static_cast<int16_t>(-length)); }

std::string Fix(double value, int width, int decimals) {
    return FixedPointText(static_cast<float>(value), width, decimals);
}
// Removes leading blanks only, which is what a number set right-aligned in a fixed width needs; a
// string of blanks becomes empty.
std::string Trimmed(std::string s) {
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a);
}
// The resize works both ways: shorter text is filled with blanks and longer text is cut, so
// columns stay aligned.
std::string PadCut(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
}
// Names are stored in the DOS character set and padded; the report is written in the Windows one,
// as its degree signs are.
std::string ToolNameText(const TToolRecord& tool) {
    std::string name = tool.Name.str();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (char& c : name) c = static_cast<char>(DosToWindowsChar(static_cast<uint8_t>(c)));
    return name;
}

// The text lines of a report, written at the end.
struct TReport {
    std::vector<std::string> lines;
    void Line(const std::string& s = std::string()) { lines.push_back(s); }
    // False tells the caller that there is no new report to open.
    bool Save() const {
        TFileVar f;
        if (!CheckedOk([&] { AssignFileChecked(f, WorkFilePath(kLayerReportFile)); })) return false;
        RewriteText(f);
        if (!f.IsOpen()) return false;
        for (const std::string& s : lines) TextWriteLine(f, s);
        CloseFile(f);
        return true;
    }
};

void LengthLines(TReport& r, const std::string& prefix, const TPathLengths& v) {
    auto line = [&](int16_t msg, double length, double time) {
        r.Line(prefix + "  " + Msg(msg) + " " + Fix(length, 10, 3) + " mm  " + " Zeit: " + FormatReportTime(time));
    };
    line(kMsgFeed, v.FeedLength, v.FeedTime);
    line(kMsgRapid, v.RapidLength, v.RapidTime);
    line(kMsgSum, v.FeedLength + v.RapidLength, v.FeedTime + v.RapidTime);
}

void Add(TPathLengths& to, const TPathLengths& v) {
    to.FeedLength += v.FeedLength;
    to.RapidLength += v.RapidLength;
    to.FeedTime += v.FeedTime;
    to.RapidTime += v.RapidTime;
}

// Name and values hang on separate switches, so either can appear without the other. Ball radius
// and tool life distance style values of zero are left out by the tests on FrK and StZ.
void ToolBlock(TReport& r, const std::string& title, const TToolRecord& t, const uint8_t* opt) {
    if (opt[8]) r.Line("  " + PadCut(title, 20) + "   \"" + PadCut(ToolNameText(t), 20) + "\"");
    if (!opt[9]) return;
    auto value = [&](int16_t msg, double v, int decimals, const char* unit) {
        r.Line("    " + Msg(msg) + Fix(v, 8, decimals) + unit);
    };
    value(1757, t.SnR, 3, " mm");
    value(1758, t.FrS, 3, " mm");
    value(1759, t.FWi, 3, " \xB0");
    if (t.FrK > 0) value(1760, t.FrK, 3, " mm");
    value(1761, t.FEt, 3, " mm");
    value(1762, t.Off, 3, " mm");
    value(1763, t.VXY, 3, " m/min");
    value(1764, t.EVZ, 3, " m/min");
    value(1765, t.Spd, 0, " U/min");
    if (t.StZ > 0) value(1766, t.StZ, 0, " mm");
    value(1767, t.WSt, 0, "");
    r.Line();
}

// What the report needs of one layer file, from one pass over it.
struct TFileFacts {
    int32_t count = 0;
    int32_t paths = 0;
    bool has3D = false;
    bool hasTools = false;  // one of the first 500 records is a tool record
    std::vector<TToolRecord> tools;
    std::vector<int32_t> toolStarts;
};

// A file that is absent or cannot be opened gives the same facts as an empty one, so callers need
// no separate error case.
TFileFacts ScanFile(const std::string& name) {
    TFileFacts f;
    TFileVar file;
    if (!platform::FileExists(name)) return f;
    if (!CheckedOk([&] { AssignFileChecked(file, name); })) return f;
    if (!CheckedOk([&] { ResetFileChecked(file, sizeof(TVectorRecord), 0); })) return f;
    std::vector<TVectorRecord> buf(kBlock);
    int32_t index = 0;
    uint8_t lastOp = 0;
    bool inTool = false;
    for (;;) {
        uint16_t done = 0;
        if (!CheckedOk([&] { BlockReadChecked(file, buf.data(), kBlock, done); })) break;
        for (uint16_t i = 0; i < done; ++i, ++index) {
            const TVectorRecord& r = buf[i];
            if (r.Op == op::Point3D) f.has3D = true;
            // A path counts when a point comes directly after a contour start. The sequence start,
            // point, point, start, start, 3D point therefore gives 2 paths.
            if (lastOp == op::ContourStart && (r.Op == op::Point || r.Op == op::Point3D)) ++f.paths;
            const bool toolOp = r.Op >= 150 && r.Op <= 157;
            if (index < 500 && (r.Op == 150 || r.Op == 151 || r.Op == 155 || r.Op == 156 || r.Op == 157))
                f.hasTools = true;
            // Op 150 opens a new tool with default values, and the header records after it fill
            // them in. Once 200 tools are held, a further 150 opens none.
            if (r.Op == 150 && f.tools.size() < 200) {
                TToolRecord t{};
                InitToolRecord(t, static_cast<int16_t>(ToolSlotPenColour(static_cast<int16_t>(f.tools.size()))));
                f.tools.push_back(t);
                f.toolStarts.push_back(index);
                inTool = true;
            }
            // The 150 that has just opened the tool passes through here too, so its own values are
            // read; 157 closes the header.
            if (toolOp && inTool && !f.tools.empty()) {
                ReadToolHeaderRecord(r, f.tools.back());
                if (r.Op == 157) inTool = false;
            }
            // Kept across blocks, so a start at the end of one block still pairs with the point
            // that begins the next.
            lastOp = r.Op;
        }
        if (done < kBlock) break;
    }
    f.count = index;
    CloseFile(file);
    return f;
}

// Tools found in the file take precedence over the tool table. Either way the measured lengths are
// added to the totals of the caller.
void ReportLayer(TReport& r, const std::string& name, int layer, const TLayerTextCount& text, const uint8_t* opt,
                 const std::vector<TToolRecord>& table, TPathLengths& totals) {
    const TFileFacts f = ScanFile(name);
    const bool empty = f.count < 1;
    const std::string head = Msg(kMsgLayer, 10) + FormatInteger(layer, 3) + "  " + "  ";
    // A layer without records but with sign text lines goes on and gets a full entry.
    if (empty && text.Lines == 0) {
        if (opt[2]) r.Line(head + Msg(kMsgLayerNothing));
        return;
    }
    r.Line(head + Msg(f.has3D ? kMsgLayer3D : (empty ? kMsgLayerEmpty : kMsgLayer2D)));
    double depth = 0;
    // The bounds need a pass of their own over the file, so they are skipped when neither switch
    // asks for them.
    if (!empty && (opt[9] || opt[3])) {
        TExtentsPair b{};
        GetFileBounds3DBuffered(name, true, b);
        depth = static_cast<double>(b.Max.Z) - b.Min.Z;
        if (opt[3]) {
            auto xyz = [&](int16_t msg, double x, double y, double z) {
                r.Line("  " + Msg(msg) + " x=" + Fix(x, 9, 3) + "   y=" + Fix(y, 9, 3) + "   z=" + Fix(z, 9, 3));
            };
            xyz(kMsgLowerLeft, b.Min.X, b.Min.Y, b.Min.Z);
            xyz(kMsgUpperRight, b.Max.X, b.Max.Y, b.Max.Z);
            xyz(kMsgSize, static_cast<double>(b.Max.X) - b.Min.X, static_cast<double>(b.Max.Y) - b.Min.Y, depth);
        }
    }
    if (opt[4] && f.paths > 0) r.Line("  " + Msg(kMsgPaths) + FormatInteger(f.paths, 9));
    if (opt[5]) r.Line("  " + Msg(kMsgRecords) + FormatInteger(f.count, 9));
    if (opt[6]) r.Line("  " + Msg(kMsgTextLines) + FormatInteger(text.Lines, 9));
    if (opt[7] && text.Lines > 0) r.Line("  " + Msg(kMsgTextChars) + FormatInteger(static_cast<int32_t>(text.Chars), 9));
    if (f.has3D && !empty) r.Line("  " + Msg(kMsgDepth) + " " + Fix(depth, 8, 3) + " mm");
    r.Line();

    if (f.hasTools && !f.tools.empty()) {
        TPathLengths sums;
        for (size_t j = 0; j < f.tools.size(); ++j) {
            const TToolRecord& t = f.tools[j];
            ToolBlock(r, Msg(kMsgToolOfFile), t, opt);
            // A tool's range runs from its own header to the next one, and the last runs to the
            // end of the file: starts 0 and 400 in 1000 records give 0 to 400 and 400 to 1000.
            const int32_t end = j + 1 < f.tools.size() ? f.toolStarts[j + 1] : f.count;
            const TPathLengths v = ComputePathLengths(name, f.toolStarts[j], end, t.EVZ, t.VXY, t.FEt);
            LengthLines(r, "  ", v);
            r.Line();
            Add(sums, v);
        }
        Add(totals, sums);
        // With a single tool the sum would repeat the lines just written.
        if (f.tools.size() > 1) {
            r.Line("  " + Msg(kMsgToolTotals));
            LengthLines(r, "", sums);
        }
    } else {
        // A layer number past the end of the table takes its last tool: with 50 entries, layer 60
        // uses index 49.
        const TToolRecord& t = table[static_cast<size_t>(std::clamp(layer, 0, static_cast<int>(table.size()) - 1))];
        // A tool that does not pass the check is shown by name alone. The lengths below are still
        // computed with its values, which the length routine holds within limits.
        if (CheckToolFields(t, 31) != 0) {
            if (opt[8]) r.Line("  " + Msg(kMsgToolName, 19) + "    \"" + ToolNameText(t) + "\"");
        } else {
            ToolBlock(r, Msg(kMsgToolOfLayer), t, opt);
        }
        const TPathLengths v = ComputePathLengths(name, 0, f.count, t.EVZ, t.VXY, t.FEt);
        // The switch hides the lines only; the layer still counts in the grand total.
        if (opt[10]) LengthLines(r, "  ", v);
        Add(totals, v);
    }
    r.Line(std::string(61, '-'));
    r.Line();
}

std::string HeaderDateTime() {
    const ClockMoment m = CurrentMoment();
    auto two = [](int v) {
        std::string s = std::to_string(v % 100);
        return s.size() < 2 ? "0" + s : s;
    };
    return two(m.day) + "." + two(m.month) + "." + two(m.year) + "  " + two(m.hour) + ":" + two(m.minute) + ":" +
           two(m.second);
}

std::string ProjectName() {
    ShortString<255> name;
    ReadParamSection(kProjectNameSection, &name, sizeof name);
    return name.str();
}

TWorldRect StoredPlate() {
    TScreenSettings s{};
    ReadParamSection(kScreenSection, &s, sizeof s);
    return s.PlateRect;
}

}  // namespace

// Measures the records from first up to but not including end. Distances run from one path record
// to the next, starting with the first one in the range, so travel from a point ahead of the range
// is not counted.
TPathLengths ComputePathLengths(const std::string& file, int32_t first, int32_t end, float evz, float vxy,
                                float fet) {
    TPathLengths v;
    // NaN is caught separately because std::clamp would hand it back unchanged.
    auto limit = [](double x, double lo, double hi) { return std::isnan(x) ? lo : std::clamp(x, lo, hi); };
    // Converts m/min to mm/s: 1.2 m/min divided by 0.06 is 20 mm/s. The lower limit of 0.1 keeps
    // the divisions at the end away from zero.
    const double plungeSpeed = limit(evz / 0.06, 0.1, 10000), feedSpeed = limit(vxy / 0.06, 0.1, 10000);
    const double depth = limit(fet, 0, 999.999);
    double plunge = 0;
    TFileVar f;
    if (first < 0) first = 0;
    // The conditions run in order, each needing the one before it; the comma expression lets the
    // seek take part as a step that always counts as passed.
    if (end > first && platform::FileExists(file) && CheckedOk([&] { AssignFileChecked(f, file); }) &&
        CheckedOk([&] { ResetFileChecked(f, sizeof(TVectorRecord), 0); }) &&
        (SeekFile(f, first), true)) {
        std::vector<TVectorRecord> buf(kBlock);
        bool haveLast = false;
        TVectorRecord last{};
        int32_t at = first;
        while (at < end) {
            uint16_t done = 0;
            // At most kBlock, so the cast to 16 bits loses nothing and the read cannot go past
            // end.
            const uint16_t want = static_cast<uint16_t>(std::min<int32_t>(kBlock, end - at));
            if (!CheckedOk([&] { BlockReadChecked(f, buf.data(), want, done); })) break;
            for (uint16_t i = 0; i < done; ++i) {
                const TVectorRecord& r = buf[i];
                const double dx = static_cast<double>(r.X) - last.X, dy = static_cast<double>(r.Y) - last.Y;
                const double dz = static_cast<double>(r.Z) - last.Z;
                // A 2D point adds its XY distance, and right after a contour start also one plunge
                // to the tool's depth. From a start at (0, 0) to a point (30, 40) with depth 2
                // that is 50 mm of feed and 2 mm of plunge.
                if (r.Op == op::Point) {
                    if (haveLast) v.FeedLength += std::hypot(dx, dy);
                    if (haveLast && last.Op == op::ContourStart) plunge += depth;
                } else if (r.Op == op::Point3D) {
                    // Z is part of the distance here, so no plunge depth is added.
                    if (haveLast) v.FeedLength += std::sqrt(dx * dx + dy * dy + dz * dz);
                } else if (r.Op == op::ContourStart || r.Op == op::RapidMove) {
                    if (haveLast) v.RapidLength += std::hypot(dx, dy);
                } else {
                    // Other records do not become the last position, so a tool header between two
                    // points leaves the distance between them whole.
                    continue;
                }
                last = r;
                haveLast = true;
            }
            at += done;
            if (done < want) break;
        }
        CloseFile(f);
    }
    // The time is taken before the plunge joins the feed length, because the two run at different
    // speeds. 600 mm at 20 mm/s and 2 mm at 10 mm/s give 30.2 s, and the length then becomes 602
    // mm.
    v.FeedTime = v.FeedLength / feedSpeed + plunge / plungeSpeed;
    v.FeedLength += plunge;
    v.RapidTime = v.RapidLength / kRapidSpeed;
    return v;
}

// The negated test also turns NaN into zero, and the cap keeps the conversion to an integer in
// range. Fractions are dropped and hours are not wrapped into days: 90061 seconds give 25:01:01.
std::string FormatReportTime(double seconds) {
    if (!(seconds > 0)) seconds = 0;
    const double s = std::floor(std::min(seconds, 1e12));
    const int64_t total = static_cast<int64_t>(s);
    auto two = [](int64_t v) {
        std::string t = std::to_string(v);
        return t.size() < 2 ? "0" + t : t;
    };
    return two(total / 3600) + ":" + two(total / 60 % 60) + ":" + two(total % 60);
}

// Bits 6 and 7 together ask for the form with the switches. The low two bits choose the content: 0
// the active objects, 1 the current layer, 3 all layers; 2 reports no layer.
void ShowLayerStatistics(uint8_t mode) {
    TDrawingReportSettings options{};
    ReadParamSection(kReportSection, &options, sizeof options);
    uint8_t opt[kOptions];
    if ((mode & 0xC0) == 0xC0) {
        TParamForm form{};
        for (int n = 0; n < kOptions; ++n)
            form[n] = MakeYesNoField(Msg(static_cast<int16_t>(kMsgOptionFirst + n)), options.Switches[n] != 0, 5);
        RunParameterFormPlain(Msg(kMsgOptionTitle), form, kOptions);
        // Cancelling leaves before anything is stored, so the saved switches and the last report
        // stay as they were.
        if (ExitCode(form) == 3) return;
        for (int n = 0; n < kOptions; ++n) options.Switches[n] = form[n].Value == 1 ? 1 : 0;
        WriteParamSection(kReportSection, &options, sizeof options);
        std::copy_n(options.Switches, kOptions, opt);
    } else {
        std::copy_n(kFixedOptions, kOptions, opt);
    }
    // Counted once for all layers ahead of the loop, so the sign texts are not gone through again
    // for each layer.
    TLayerTextCounts text{};
    CountTextCharsPerLayer(text);

    TReport r;
    r.Line(std::string(kProgramName) + " - [" + ProjectName() + "]");
    r.Line(HeaderDateTime());
    r.Line();
    r.Line(Msg(kMsgPlate));
    if (opt[0]) {
        const TWorldRect p = StoredPlate();
        auto xy = [&](int16_t msg, double x, double y) {
            r.Line("  " + Msg(msg) + " x=" + Fix(x, 9, 3) + "   y=" + Fix(y, 9, 3));
        };
        xy(kMsgLowerLeft, p.X1, p.Y1);
        xy(kMsgUpperRight, p.X2, p.Y2);
        xy(kMsgSize, static_cast<double>(p.X2) - p.X1, static_cast<double>(p.Y2) - p.Y1);
    }
    r.Line(std::string(61, '-'));
    r.Line();

    const std::vector<TToolRecord> table = ReadToolTable();
    TPathLengths totals;
    // Layers outside 0 to 50 have no entry in the counts and are given zero lines.
    auto textOf = [&](int layer) { return layer >= 0 && layer <= 50 ? text[static_cast<size_t>(layer)] : TLayerTextCount{}; };
    switch (mode & 3) {
        case 0: ReportLayer(r, WorkFilePath(kActiveObjectsFile), CurrentLayer, textOf(CurrentLayer), opt, table, totals); break;
        case 1: ReportLayer(r, LayerFileName(CurrentLayer), CurrentLayer, textOf(CurrentLayer), opt, table, totals); break;
        case 3:
            for (int layer = 0; layer <= MaxLayer; ++layer)
                ReportLayer(r, LayerFileName(layer), layer, textOf(layer), opt, table, totals);
            break;
        default: break;
    }
    if (opt[1]) {
        r.Line(Msg(kMsgGrandTotal));
        LengthLines(r, "", totals);
    }
    // The viewer opens only after a successful save, so an older report is not shown as the new
    // one.
    if (r.Save()) OpenNamedTextFile(2);
}

void WriteLayerReport(const std::string& fileName) {
    TReport r;
    r.Line(GetProgramTitle());
    r.Line(FormatDateTimeNow());
    r.Line();
    r.Line(PadCut(Msg(kMsgProject, 20) + ":", 20) + ProjectName());
    const TWorldRect p = StoredPlate();
    auto num = [](double v) { return Trimmed(Fix(v, 10, 3)); };
    r.Line(PadCut(Msg(kMsgPlate) + ":", 20) + "X0=" + num(p.X1) + "mm" + "  Y0=" + num(p.Y1) + "mm" + "  X1=" +
           num(p.X2) + "mm" + "  Y1=" + num(p.Y2) + "mm");
    // The notes below are taken from SignParams, so the load has to come first.
    LoadSignParams();
    std::string note[4];
    for (int i = 0; i < 4; ++i) note[i] = SignParams.FileNote[i].str();
    r.Line(PadCut(Msg(kMsgNote), 20) + note[0]);
    // A further note line is written only if all lines before it hold text. With "A", an empty
    // line and "C", the empty second line is still written and "C" is not.
    for (int i = 1; i < 4; ++i) {
        bool before = true;
        for (int k = 0; k < i; ++k) before = before && !note[k].empty();
        if (!before) break;
        r.Line(std::string(20, ' ') + note[i]);
    }
    r.Line();
    r.Line(Msg(kMsgTools, 20) + ":");

    // Only the tool headers found in the file are listed; without any, the report ends after the
    // heading.
    const TFileFacts f = ScanFile(fileName);
    // The labels and the values in the loop below are matched by index, so a change to one list
    // needs the same change in the other.
    static const char* const kLabels[11] = {
        "    Schaftradius     [mm]: ", "    Spitzenradius    [mm]: ", "    Winkel            [\xB0]: ",
        "    Kugelradius      [mm]: ", "    Eintauchtiefe    [mm]: ", "    Flugh\xF6he         [mm]: ",
        "    Vorschub XY   [m/min]: ", "    EintauchvorsZ [m/min]: ", "    Spindeldrehz. [U/min]: ",
        "    Werkzeugstandweg [mm]: ", "    Wechselstation       : "};
    for (size_t i = 0; i < f.tools.size(); ++i) {
        const TToolRecord& t = f.tools[i];
        r.Line("  " + Msg(kMsgTool, 10) + " " + std::to_string(i));
        r.Line(PadCut("    " + Msg(kMsgToolName, 19), 27) + ToolNameText(t));
        const double values[11] = {t.SnR, t.FrS, t.FWi, t.FrK, t.FEt, t.Off, t.VXY, t.EVZ, t.Spd, t.StZ,
                                   static_cast<double>(t.WSt)};
        for (int k = 0; k < 11; ++k) r.Line(kLabels[k] + Fix(values[k], 8, 3));
        r.Line();
    }
    if (r.Save()) OpenNamedTextFile(2);
}

}  // namespace zevo
