/*
 * Turns a text table into the lines of two engraved scales and replaces the sign text with them.
 * RunDistanceScaleTexts leads the way: ReadDistanceTable parses the chosen file into rows,
 * AskCapHeights gets the two text heights, BuildDistanceScaleLines lays out marks and labels, and
 * WriteSignText saves them. Leaving at the file choice or the height form comes before the undo
 * snapshot and the write, so neither happens. The sign parameters are loaded again at the end
 * because the file behind them has changed.
 */
#include "signs/DistanceScales.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "text/SignTextDrawing.h"
#include "text/WorkspaceMenus.h"
#include "core/Messages.h"
#include "ui/FileDlg.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"

namespace zevo {

namespace {

constexpr size_t kMaxFields = 6;
constexpr size_t kNameLength = 10;
constexpr int16_t kMsgCapHeightsTitle = 1456;
constexpr int16_t kMsgLargeCapHeight = 5459, kMsgSmallCapHeight = 5460;
constexpr uint8_t kCancelled = 3;
constexpr uint8_t kViewMode = 2;
constexpr char kInfinity[] = "unendlich";
constexpr uint8_t kInfinityChar = 133;
constexpr uint8_t kMarkChar = 150, kLongMarkChar = 151;
constexpr float kLabelSpacing = 2.5f;

// The number scanner of the table: characters that cannot start a number are skipped, the
// following run of number characters is read; a run that is no number gives 0.
float ScanNumber(std::string text, bool integer) {
    // from_chars reads a point whatever the locale, so the decimal comma is changed. A second
    // separator stays and spoils the run: 1.234,5 gives 0.
    const size_t comma = text.find(',');
    if (comma != std::string::npos) text[comma] = '.';
    const auto starts = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; };
    size_t b = 0;
    while (b < text.size() && !starts(text[b])) ++b;
    size_t e = b;
    while (e < text.size() && (starts(text[e]) || text[e] == 'e' || text[e] == 'E')) ++e;
    // from_chars accepts a minus but no plus.
    if (b < e && text[b] == '+') ++b;
    if (integer) {
        int64_t v = 0;
        const auto r = std::from_chars(text.data() + b, text.data() + e, v);
        // The whole run has to be used up, so 4.0 read as an integer gives 0, and so does an empty
        // run.
        if (r.ec != std::errc() || r.ptr != text.data() + e) return 0;
        // The caller narrows the result to int16_t, so 40000 is held at 32767.
        return static_cast<float>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
    }
    float v = 0;
    const auto r = std::from_chars(text.data() + b, text.data() + e, v);
    if (r.ec != std::errc() || r.ptr != text.data() + e) return 0;
    return v;
}

// The double quote counts twice, so a single one is enough for the split: 5'6" becomes 5' and 6".
// Without an apostrophe p is 0, the label ends up empty and the whole name goes into Second.
void PrepareName(TDistanceRow& row) {
    std::string name = row.Name.str();
    const int n = static_cast<int>(std::count(name.begin(), name.end(), '\x1B') +
                                   2 * std::count(name.begin(), name.end(), '"'));
    row.Second = "";
    if (n == 1) {
        name.pop_back();
        row.Name = name;
    } else if (n >= 2) {
        const size_t quote = name.find('\'');
        const size_t p = quote == std::string::npos ? 0 : quote + 1;  // 1-based position, 0 when none
        row.Second = name.substr(p, kNameLength);
        row.Name = name.substr(0, p);
    }
}

TTextLine BaseLine() {
    TTextLine l{};
    l.FontFile = kDistanceScaleFont;
    l.Case = 'K';
    l.Kind = 'V';
    l.WidthFactor = 1.0f;
    l.Width = 1.0f;
    l.Slant = 0;
    l.Spacing = kLabelSpacing;
    l.ArcRadius = 0;
    l.Rotation = 0;
    l.LineSpacing = 15.0f;
    return l;
}

// The callers put marks on layer 0, units and first labels on layer 1 and second labels on layer
// 2.
TTextLine MakeLine(const std::string& text, float x, float y, uint8_t alignment, uint8_t direction, float height,
                   uint16_t layer) {
    TTextLine l = BaseLine();
    l.Text = text;
    l.X = x;
    l.Y = y;
    l.Alignment = alignment;
    l.Direction = direction;
    l.Height = height;
    l.Layer = layer;
    return l;
}

bool ReadTableFile(const std::string& name, std::string& contents) {
    const int32_t size = GetFileSizeBytes(name);
    if (size < 0) return false;
    contents.resize(static_cast<size_t>(size));
    return size == 0 || ReadFileStart(name, contents.data(), size);
}

// "HS01.TMP" replaced whole by the header and the lines, through a temporary file.
bool WriteSignText(TSignParams header, const std::vector<TTextLine>& lines) {
    // At most 101 rows give 608 lines, one unit and up to three lines per row for each scale, so
    // the count fits.
    header.LineCount = static_cast<int16_t>(lines.size());
    // Starts as zeros, so bytes of a record that the copied structures do not fill are written as
    // 0.
    std::vector<uint8_t> bytes(kSignParamsSize + lines.size() * kTextLineRecordSize, 0);
    std::memcpy(bytes.data(), &header, sizeof header);
    for (size_t i = 0; i < lines.size(); ++i)
        std::memcpy(bytes.data() + kSignParamsSize + i * kTextLineRecordSize, &lines[i], sizeof(TTextLine));
    return WriteFileThroughTemporary(SignTextFileName(), bytes);
}

}  // namespace

std::vector<TDistanceRow> ReadDistanceTable(const std::string& contents) {
    std::vector<TDistanceRow> rows;
    bool started = false;
    size_t pos = 0;
    while (pos < contents.size() && rows.size() < kMaxDistanceRows) {
        size_t end = contents.find('\n', pos);
        if (end == std::string::npos) end = contents.size();
        std::string line = contents.substr(pos, end - pos);
        // Lies past the end when the last line has no line feed, which stops the loop.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (!started && line.compare(0, 9, kInfinity) != 0) continue;
        started = true;
        // Fields that a short row lacks stay empty, and ScanNumber makes 0 of them.
        std::string fields[kMaxFields];
        size_t f = 0, start = 0;
        for (;;) {
            const size_t tab = line.find('\t', start);
            fields[f] = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            // The sixth field ends at its tab, and the rest of the line is dropped.
            if (tab == std::string::npos || ++f == kMaxFields) break;
            start = tab + 1;
        }
        TDistanceRow row{};
        row.Name = fields[0].substr(0, kNameLength);
        row.Value = ScanNumber(fields[1], false);
        row.Kind = static_cast<int16_t>(ScanNumber(fields[3], true));
        row.Mark = static_cast<int16_t>(ScanNumber(fields[4], true));
        rows.push_back(row);
    }
    size_t first = 0;
    // Starting the table takes just the first 9 characters, but here the whole name has to match;
    // a longer one is prepared like the other rows.
    if (!rows.empty() && rows[0].Name.str() == kInfinity) {
        rows[0].Name = std::string(1, static_cast<char>(kInfinityChar));
        rows[0].Second = "";
        first = 1;
    }
    for (size_t i = first; i < rows.size(); ++i) PrepareName(rows[i]);
    return rows;
}

std::vector<TTextLine> BuildDistanceScaleLines(const std::vector<TDistanceRow>& rows, float h1, float h2,
                                               const TSignParams& header) {
    const float k = kDistanceScaleDivisor;
    std::vector<TTextLine> lines;
    // The width of the label just written and the gap to its second label.
    auto gapBehind = [&](TTextLine label) {
        // The gap grows with the small cap height: an h2 of 4 adds 1 to the measured width.
        float height = 0, width = 0;
        MeasureTextLineTestSeam(header, label, height, width);
        return width + kLabelSpacing * h2 / 10;
    };
    const std::string markOf[2] = {std::string(1, static_cast<char>(kMarkChar)),
                                   std::string(1, static_cast<char>(kLongMarkChar))};
    // Scale A.
    lines.push_back(MakeLine("ft", -7.1f, 15 / k, 90, 'P', h1, 1));
    for (const TDistanceRow& r : rows) {
        // Marks run downwards from 0: a value of 60 lies at about -45.4.
        lines.push_back(MakeLine(markOf[r.Mark == 1], -14.0f, -(r.Value / k), 140, 'P', h1, 0));
        if (r.Kind != 4) continue;
        // Alignment 204 is 12 + 3 * 64, left and top, so a label set half its cap height above the
        // mark is centred on it.
        const float y = h1 / 2 - r.Value / k;
        lines.push_back(MakeLine(r.Name.str(), -10.0f, y, 204, 'P', h1, 1));
        if (!r.Second.empty()) {
            const float e = gapBehind(lines.back());
            lines.push_back(MakeLine(r.Second.str(), e - 10.0f, y, 204, 'P', h2, 2));
        }
    }
    // Scale B.
    lines.push_back(MakeLine("ft", -21.9f, 200 / k, 90, 'N', h1, 1));
    for (const TDistanceRow& r : rows) {
        // The same spacing as scale A, moved up by 180 / k, about 136.3: the value 60 now lies at
        // about 90.9 and 180 at 0.
        lines.push_back(MakeLine(markOf[r.Mark == 1], -15.0f, (180 - r.Value) / k, 140, 'N', h1, 0));
        if (r.Kind != 4) continue;
        // Direction N turns the signs round: half the cap height is taken off here, and the second
        // label goes to smaller x.
        const float y = (180 - r.Value) / k - h1 / 2;
        lines.push_back(MakeLine(r.Name.str(), -19.0f, y, 204, 'N', h1, 1));
        if (!r.Second.empty()) {
            const float e = gapBehind(lines.back());
            lines.push_back(MakeLine(r.Second.str(), -19.0f - e, y, 204, 'N', h2, 2));
        }
    }
    return lines;
}

bool AskCapHeights(float& large, float& small) {
    TSignDefaults s{};
    // The whole section is read because it is written back whole below, with two values changed.
    ReadParamSection(kSignDefaultsSection, &s, sizeof s);
    TParamForm form{};
    auto field = [&](int i, int16_t caption, float value) {
        form[i].Caption = GetMessageText(caption, -39);
        form[i].Kind = 'S';
        form[i].Width = 8;
        form[i].Decimals = 3;
        form[i].Minimum = 1;
        form[i].Maximum = 10;
        form[i].Value = std::clamp(value, 1.0f, 10.0f);
    };
    field(0, kMsgLargeCapHeight, s.Value185);
    field(1, kMsgSmallCapHeight, s.Value189);
    uint8_t exitCode = 0;
    RunParameterForm(GetMessageText(kMsgCapHeightsTitle, -39), form, 2, 0, 0, exitCode);
    if (exitCode == kCancelled) return false;
    const float typedLarge = form[0].Value, typedSmall = form[1].Value;
    large = std::clamp(typedLarge, 1.0f, 10.0f);
    small = std::clamp(typedSmall, 1.0f, 10.0f);
    s.Value185 = large;
    s.Value189 = small;
    WriteParamSection(kSignDefaultsSection, &s, sizeof s);
    return true;
}

void RunDistanceScaleTexts() {
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, ".TXT", 0, 0);
    if (name.empty()) return;
    std::string contents;
    if (!ReadTableFile(name, contents)) return;
    const std::vector<TDistanceRow> rows = ReadDistanceTable(contents);

    // The save question may load another tool table; the current one is kept.
    auto tools = std::make_unique<uint8_t[]>(kToolTableBytes);
    ReadParamSection(kToolTableSection, tools.get(), kToolTableBytes);
    SaveBeforeQueryHook(0, 1);
    // Put back before the height form, so a cancel there keeps the tool table too.
    WriteParamSection(kToolTableSection, tools.get(), kToolTableBytes);

    float h1 = 0, h2 = 0;
    if (!AskCapHeights(h1, h2)) return;
    TakeUndoSnapshot(kUndoSignTexts);
    // Measured with the loaded SignParams, while the file gets a freshly initialised header.
    const std::vector<TTextLine> lines = BuildDistanceScaleLines(rows, h1, h2, SignParams);
    TSignParams header{};
    InitSignParams(header);
    WriteSignText(header, lines);
    LoadSignParams();
    RedrawView(WorkFilePath(kScratchFile), kViewMode);
}

}  // namespace zevo
