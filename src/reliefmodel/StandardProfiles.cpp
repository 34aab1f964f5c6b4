/*
 * Builds a height profile from five parameters as a polyline along a cubic Bezier curve, writes it
 * behind a header that holds the same parameters, and lets the user edit them in a panel with a
 * live preview. ChooseProfileCurve loads the parameters from section 45, runs RunProfileChooser
 * and stores them again when it ends with result 2. A free profile takes another way: its name and
 * mark lie in section 45 and its records in a work file. Chooser kinds (0, 1, 3) and curve kinds
 * (0, 1, 2) are separate numberings. Repaints reach the open panel through RunningChooser.
 */
#include "reliefmodel/StandardProfiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/CheckedFiles.h"
#include "core/CurvePoints.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/ReliefSections.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "relief/ProjectFilePaths.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/ReliefToolServices.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/EntryFields.h"
#include "ui/HelpViewer.h"
#include "ui/NotAvailable.h"
#include "ui/Panels.h"
#include "ui/StepValues.h"
#include "ui/Waits.h"

namespace zevo {

// May be empty: the chooser tests IsFilled before the call and otherwise tells the user that the
// command is not available.
Hook<void(int16_t)> RunPolylineEditorHook;

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// Ops of the parameter header. The mark carries 7 and the direction (1 rising, 2 falling), the
// sizes p[0] and p[2], the base p[1] and p[3], the end angle p[4]. Changing a value here makes
// profile files already written lose their parameters on reading.
constexpr uint8_t kOpHeaderMark = 135;
constexpr uint8_t kOpHeaderSizes = 136;
constexpr uint8_t kOpHeaderBaseRising = 137;
constexpr uint8_t kOpHeaderBaseFalling = 138;
constexpr uint8_t kOpHeaderEndAngle = 139;
// Written to Byte331 when a profile is opened; MarkedFreeProfile only asks whether that byte is
// non-zero.
constexpr uint8_t kFreeProfileMarker = 6;

TVectorRecord Point(uint8_t op, double x, double y) {
    TVectorRecord r{};
    r.Op = op;
    r.X = static_cast<float>(x);
    r.Y = static_cast<float>(y);
    r.Z = 0;
    return r;
}

// The first float of section 45's parameter block of the chooser kind (0, 3, 1 in order).
size_t StoreIndex(int chooserKind) { return chooserKind == 1 ? 10 : chooserKind == 3 ? 5 : 0; }

// Starts from zeros, so a field that the read does not fill is 0. The functions that change the
// section read it whole, alter their own fields and write it back, which keeps the other settings.
TReliefModelSettings ReadSection45() {
    TReliefModelSettings s{};
    ReadParamSection(kReliefModelSection, &s, sizeof s);
    return s;
}

std::string FreeProfileWorkPath() { return WorkFilePath(kFreeProfileWorkFile); }

// Records in the free-profile work file; 0 while there is none (without the file error box).
int32_t FreeProfileRecords() {
    const std::string work = FreeProfileWorkPath();
    return FileExistsPlain(work) ? GetRecordCount(work) : 0;
}

// The name kept in section 45 when a free profile is marked there and the work file holds at
// least `records` records; empty otherwise.
std::string MarkedFreeProfile(int32_t records) {
    const TReliefModelSettings s = ReadSection45();
    if (s.Byte331 == 0 || FreeProfileRecords() < records) return {};
    return s.Text75;
}

// The header kind of a curve kind: falling curves get chooser kind 1's header, rising ones
// chooser kind 0's; the step curve has none.
int HeaderKindOf(int kind) { return kind == 2 ? -1 : kind; }

TVectorRecord2D To2D(const TVectorRecord& r) { return TVectorRecord2D{r.Op, r.X, r.Y}; }

// The header must come first, because ReadProfileParameters looks for it in the first four records
// only. Z is dropped, so the file has to be read back in records of this smaller size.
bool WriteRecords9(const std::string& name, const std::vector<TVectorRecord2D>& header,
                   const std::vector<TVectorRecord>& records) {
    RecordWriter writer(sizeof(TVectorRecord2D), 256);
    if (!writer.Create(name)) return false;
    for (const TVectorRecord2D& h : header) writer.Put(&h);
    for (const TVectorRecord& r : records) {
        const TVectorRecord2D d = To2D(r);
        writer.Put(&d);
    }
    return writer.Close();
}

// The header is widened to full records with Z 0, since a file has one record size, the one given
// to the writer.
bool WriteRecords13(const std::string& name, const std::vector<TVectorRecord2D>& header,
                    const std::vector<TVectorRecord>& records) {
    RecordWriter writer(sizeof(TVectorRecord), 256);
    if (!writer.Create(name)) return false;
    for (const TVectorRecord2D& h : header) {
        const TVectorRecord r = Point(h.Op, h.X, h.Y);
        writer.Put(&r);
    }
    writer.PutMany(records.data(), records.size());
    return writer.Close();
}

std::string ExtensionOf(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of("\\/");
    // A dot before the last slash belongs to a folder: "a.b\c" has no extension. The result keeps
    // its dot, so it compares with ".LG1".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return name.substr(dot);
}

}  // namespace

// ---- The curve and its header ------------------------------------------------------------------

void BuildStandardProfile(int kind, const TProfileParameters& p, TStandardProfile& profile) {
    const double p0 = p[0], p1 = p[1], p2 = p[2];
    const double a = p[3] * kDegree, b = p[4] * kDegree;
    // The tangent handles are a third of the diagonal of p0 and p2, limited per axis so that they
    // do not overshoot the curve's own extent. With p0 = 3, p1 = 0, p2 = 4 the diagonal is 5 and
    // both hx and hy are 1.667; at angles of 0 that puts P1 at (1.667, 0) and P2 at (2.333, 3) for
    // kind 0.
    const double l = std::sqrt(p0 * p0 + p2 * p2) / 3;
    const double hx = std::min(l, p2);
    const double hy = std::min(l, p0 - p1);
    // Cleared before the kind is looked at, so an unknown kind leaves no records of an earlier
    // curve behind.
    profile = TStandardProfile{};
    profile.HandleLength = static_cast<float>(hx);
    std::vector<TVectorRecord>& r = profile.Records;
    double x0 = 0, y0 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
    switch (kind) {
    // Rising from (0, p1) to (p2, p0), with a vertical step up from the ground line when p1 is
    // above 0. A positive end angle puts P2 above the end point, so the curve comes in from above;
    // a negative one lets it come in from below.
    case 0:
        x0 = 0, y0 = p1;
        x2 = p2 - std::cos(b) * hx, y2 = p0 + std::sin(b) * hy;
        x3 = p2, y3 = p0;
        r.push_back(Point(op::ContourStart, 0, 0));
        if (p1 > 0) r.push_back(Point(op::Point, 0, p1));
        break;
    // Falling to the ground line. Here p1 is the length of a flat top and not a height: p0 = 3, p1
    // = 0.5, p2 = 4 gives (0, 3), (0.5, 3) and then the curve down to (4, 0).
    case 1:
        x0 = p1, y0 = p0;
        x2 = p2 - std::cos(b) * hx, y2 = std::sin(b) * hy;
        x3 = p2, y3 = 0;
        r.push_back(Point(op::ContourStart, 0, p0));
        if (p1 > 0) r.push_back(Point(op::Point, p1, p0));
        break;
    // Step curve from (0, p0) to (p2, p1). It ends at height p1, so the drop to the ground line is
    // added after the curve points.
    case 2:
        x0 = 0, y0 = p0;
        x2 = p2 - std::cos(b) * hx, y2 = p1 + std::sin(b) * hy;
        x3 = p2, y3 = p1;
        r.push_back(Point(op::ContourStart, 0, p0));
        break;
    default:
        return;
    }
    // The four control points stay in the profile besides the records, because the preview draws
    // the tangents from them.
    profile.P0 = Point(op::ContourStart, x0, y0);
    profile.P1 = Point(op::Point, x0 + std::cos(a) * hx, y0 + std::sin(a) * hy);
    profile.P2 = Point(op::Point, x2, y2);
    profile.P3 = Point(op::Point, x3, y3);
    // Room for both ends of the steps; count tells how many points were delivered, and just those
    // are appended.
    std::vector<TVectorRecord> curve(kStandardProfileSteps + 1);
    int16_t count = 0;
    CubicBezierPoints(profile.P0, profile.P1, profile.P2, profile.P3, kStandardProfileSteps, curve.data(), count);
    r.insert(r.end(), curve.begin(), curve.begin() + count);
    if (kind == 2 && p1 > 0) r.push_back(Point(op::Point, p2, 0));
    // The writers store a profile only with status 2, that is with at least three records.
    profile.Status = r.size() >= 3 ? 2 : 3;
}

// Inverse of ParseProfileParameters. For the parameters 3, 0.5, 4, 0, 30 and chooser kind 1 the
// records are (135, 7, 2), (136, 3, 4), (138, 0.5, 0) and (139, 30, 0). Another kind, such as the
// -1 of the step curve, gives an empty header.
std::vector<TVectorRecord2D> WriteProfileParameterHeader(const TProfileParameters& p, int chooserKind) {
    if (chooserKind != 0 && chooserKind != 1 && chooserKind != 3) return {};
    const bool falling = chooserKind == 1;
    return {TVectorRecord2D{kOpHeaderMark, 7.0f, falling ? 2.0f : 1.0f}, TVectorRecord2D{kOpHeaderSizes, p[0], p[2]},
            TVectorRecord2D{falling ? kOpHeaderBaseFalling : kOpHeaderBaseRising, p[1], p[3]},
            TVectorRecord2D{kOpHeaderEndAngle, p[4], 0.0f}};
}

void ParseProfileParameters(TProfileParameters& p, int chooserKind, bool& valid,
                            const std::array<TVectorRecord, 4>& header) {
    // Collected in a copy, so a header refused halfway leaves the caller's parameters as they
    // were.
    TProfileParameters taken = p;
    for (const TVectorRecord& r : header) {
        switch (r.Op) {
        case kOpHeaderMark:
            // Written as a negated comparison so that a value that is not a number is refused too.
            if (!(r.X >= 7)) {
                valid = false;
                return;
            }
            // The direction is checked here alone; the two base ops below are read alike. Chooser
            // kind 3 expects the rising mark, as kind 0 does.
            if (r.Y != (chooserKind == 1 ? 2.0f : 1.0f)) {
                ShowWarning(GetMessageText(5415, -39));
                valid = false;
                return;
            }
            break;
        case kOpHeaderSizes:
            taken[0] = r.X;
            taken[2] = r.Y;
            break;
        case kOpHeaderBaseRising:
        case kOpHeaderBaseFalling:
            taken[1] = r.X;
            taken[3] = r.Y;
            break;
        case kOpHeaderEndAngle:
            taken[4] = r.X;
            break;
        // Records with other ops are passed over. Four records without any header op therefore
        // leave the parameters unchanged and still count as valid.
        default:
            break;
        }
    }
    p = taken;
    valid = true;
}

// The extension decides the record size to read, and the comparison is case-sensitive. With an
// empty name or no file neither p nor valid is touched, so the caller has to set valid beforehand.
void ReadProfileParameters(TProfileParameters& p, int chooserKind, bool& valid, const std::string& file) {
    if (file.empty() || !FileExistsPlain(file)) return;
    const std::string extension = ExtensionOf(file);
    std::array<TVectorRecord, 4> header{};
    if (extension == ".LG1" || extension == ".TMP") {
        TVectorRecord records[4]{};
        if (ReadFileStart(file, records, sizeof records)) std::copy(std::begin(records), std::end(records), header.begin());
    } else if (extension == ".H2R" || extension == ".PLI") {
        TVectorRecord2D records[4]{};
        if (ReadFileStart(file, records, sizeof records))
            for (size_t k = 0; k < 4; ++k) header[k] = Point(records[k].Op, records[k].X, records[k].Y);
    }
    ParseProfileParameters(p, chooserKind, valid, header);
}

void WriteStandardProfile(const TProfileParameters& p, int kind, bool withHeader, size_t maxLength,
                          std::string& fileName) {
    if (fileName.empty()) return;
    // On a refusal to overwrite, the user picks another name, which goes back to the caller
    // through fileName; an empty choice ends without writing. The new name is not asked about
    // again.
    if (FileExistsPlain(fileName) &&
        !AskYesNo(GetMessageText(120, -19) + "\r\n" + GetMessageText(121, -19) + "\r\n" + GetMessageText(122, -19))) {
        std::string other;
        ChooseProjectSaveFile(other, maxLength);
        if (other.empty()) return;
        fileName = other;
    }
    TStandardProfile profile;
    BuildStandardProfile(kind, p, profile);
    if (profile.Status != 2) return;
    WriteRecords9(fileName, withHeader ? WriteProfileParameterHeader(p, HeaderKindOf(kind)) : std::vector<TVectorRecord2D>{},
                  profile.Records);
}

void WriteStandardProfileAny(const TProfileParameters& p, int kind, bool withHeader, size_t maxLength,
                             const std::string& fileName) {
    (void)maxLength;
    TStandardProfile profile;
    BuildStandardProfile(kind, p, profile);
    if (profile.Status != 2) return;
    const std::vector<TVectorRecord2D> header = WriteProfileParameterHeader(p, HeaderKindOf(kind));
    // The vector file kind of the name selects the record size: kind 3 gets records without Z and
    // the header regardless of withHeader, kind 1 full records with the header on request. Other
    // kinds write nothing, and an existing file is replaced without a question.
    switch (VectorFileKindOf(fileName)) {
    case 3:
        WriteRecords9(fileName, header, profile.Records);
        break;
    case 1:
        WriteRecords13(fileName, withHeader ? header : std::vector<TVectorRecord2D>{}, profile.Records);
        break;
    default:
        break;
    }
}

// ---- Section 45 --------------------------------------------------------------------------------

TProfileParameters StoredProfileParameters(int chooserKind) {
    const TReliefModelSettings s = ReadSection45();
    TProfileParameters p{};
    for (size_t k = 0; k < p.size(); ++k) p[k] = s.Values332[StoreIndex(chooserKind) + k];
    return p;
}

void StoreProfileParameters(int chooserKind, const TProfileParameters& p) {
    TReliefModelSettings s = ReadSection45();
    for (size_t k = 0; k < p.size(); ++k) s.Values332[StoreIndex(chooserKind) + k] = p[k];
    WriteParamSection(kReliefModelSection, &s, sizeof s);
}

// ---- The chooser panel -----------------------------------------------------------------------------

namespace {

// The order matters: title buttons and number fields are addressed as first control plus k, and
// the click test takes the first rectangle that fits.
enum Control : int {
    kCaptionBar = 0,
    kCancelButton,
    kOkButton,
    kSaveAsButton,
    kOpenButton,
    kHelpButton,
    kFirstField,
    kEditorButton = kFirstField + 5,
    kControls
};

// In the order of the controls from kCancelButton on. Layout counts from the right edge, so the
// first picture stands at the far right.
const char* const kButtonPictures[] = {"Abbruch", "OK", "SpeichUnter", "OEFFNEN", "KHilfe"};
const int16_t kStepLabels[] = {2165, 2166, 2167, 568, 569};

struct TProfileChooser {
    TPopupPanel Panel;
    TProfileParameters Parameters{};
    int Kind = 0;
    std::string FileName;
    size_t MaxLength = 255;
    int Field = -1;  // the current number field, -1 for none
    TScreenRect Controls[kControls];
    bool EditorPressed = false;
};

// The chooser that is running, for the window's repaint.
TProfileChooser* RunningChooser = nullptr;

// Chooser kinds 1 and 3 both give curve kind 1, kind 0 gives 0.
int CurveKindOf(int chooserKind) { return chooserKind & 1; }

// The text row of number field k.
int16_t FieldRow(const TProfileChooser& c, int k) { return static_cast<int16_t>((c.Panel.Y1 + 194) / 16 + 1 + k); }
// Text columns are 8 pixels wide; 64 pixels hold the eight characters of a field and 8 more stay
// free at the right border.
int16_t FieldColumn(const TProfileChooser& c) { return static_cast<int16_t>((c.Panel.X2 - 8 - 64) / 8); }

// Recomputes the click rectangles from the panel's position, so it has to run again whenever the
// panel has moved; DrawChooser does this first.
void Layout(TProfileChooser& c) {
    const TPopupPanel& p = c.Panel;
    for (TScreenRect& r : c.Controls) r = TScreenRect{};
    c.Controls[kCaptionBar] = TScreenRect{1, p.X1, p.Y1, static_cast<int16_t>(p.X2 - 5 * 26 - 6), static_cast<int16_t>(p.Y1 + 22)};
    for (int k = 0; k < 5; ++k) {
        const auto x = static_cast<int16_t>(p.X2 - 26 * (k + 1));
        c.Controls[kCancelButton + k] = TScreenRect{1, x, static_cast<int16_t>(p.Y1 + 1), static_cast<int16_t>(x + 22),
                                                    static_cast<int16_t>(p.Y1 + 23)};
    }
    // FieldRow rounds down to the 16-pixel text grid and adds a row, which puts the first field 1
    // to 16 pixels below the preview: for Y1 = 100 the preview ends at 294 and the row starts at
    // 304.
    const int16_t column = FieldColumn(c);
    for (int k = 0; k < 5; ++k) {
        const int16_t row = FieldRow(c, k);
        c.Controls[kFirstField + k] = TScreenRect{1, static_cast<int16_t>(8 * column), static_cast<int16_t>(16 * row + 4),
                                                  static_cast<int16_t>(8 * column + 63), static_cast<int16_t>(16 * row + 15)};
    }
    c.Controls[kEditorButton] = TScreenRect{1, static_cast<int16_t>(p.X1 + 8), static_cast<int16_t>(p.Y2 - 30),
                                            static_cast<int16_t>(p.X2 - 8), static_cast<int16_t>(p.Y2 - 8)};
}

std::string Fixed3(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
    return text;
}

// The name shown: the bare name for a file in the project folder.
std::string ShownName(const std::string& name) {
    const std::string folder = ProjectFolderPath();
    if (name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0) return name.substr(folder.size());
    return name;
}

// Padding to eight characters lets a shorter number cover what a longer one left.
void DrawFields(const TProfileChooser& c) {
    for (int k = 0; k < 5; ++k)
        WriteTextAt(FieldColumn(c), FieldRow(c, k), PadLeft(Fixed3(c.Parameters[static_cast<size_t>(k)]), 8), 15, 0,
                    false);
}

// The curve in the white area with its control tangents, a closing line and its size.
void DrawPreview(const TProfileChooser& c) {
    const int x1 = c.Panel.X1 + 8, y1 = c.Panel.Y1 + 48, x2 = c.Panel.X2 - 8, y2 = c.Panel.Y1 + 194;
    SetDrawMode(platform::R2_COPYPEN, 15);
    SetFillStyle(0, 15);
    DrawRectangle(x1, y1, x2, y2);
    TStandardProfile profile;
    BuildStandardProfile(CurveKindOf(c.Kind), c.Parameters, profile);
    if (profile.Records.empty()) return;
    std::vector<TVectorRecord> points = profile.Records;
    const TVectorRecord last = points.back();
    // A level piece of half a handle length is added to show how the surface goes on after the
    // profile's end; it is part of the preview, not of the file.
    points.push_back(Point(op::Point, last.X + profile.HandleLength / 2, last.Y));
    // The Y range takes in 0 from the start, so that the ground line is visible even for a curve
    // lying above it.
    double minX = points[0].X, maxX = minX, minY = std::min<double>(points[0].Y, 0), maxY = points[0].Y;
    for (const TVectorRecord& r : points) {
        minX = std::min<double>(minX, r.X), maxX = std::max<double>(maxX, r.X);
        minY = std::min<double>(minY, r.Y), maxY = std::max<double>(maxY, r.Y);
    }
    // Too small an extent has no usable scale; the white area then stays empty.
    if (!(maxX - minX >= 0.01) || !(maxY - minY >= 0.01)) return;
    // One scale for both axes keeps the angles true, with a margin of 4 pixels. In the 312 by 146
    // pixel area an extent of 4.833 by 3 gives the smaller of 62.9 and 46, so 46 pixels per unit.
    // sy counts upwards from the lower edge because screen Y grows downwards.
    const double scale = std::min((x2 - x1 - 8) / (maxX - minX), (y2 - y1 - 8) / (maxY - minY));
    const auto sx = [&](double x) { return static_cast<int>(std::lround(x1 + 4 + (x - minX) * scale)); };
    const auto sy = [&](double y) { return static_cast<int>(std::lround(y2 - 4 - (y - minY) * scale)); };
    SetDrawMode(platform::R2_XORPEN, XorColour);
    for (const auto& [from, to] : {std::pair{profile.P0, profile.P1}, std::pair{profile.P3, profile.P2}}) {
        DrawLine(sx(from.X), sy(from.Y), sx(to.X), sy(to.Y));
        DrawFrameRect(sx(to.X) - 2, sy(to.Y) - 2, sx(to.X) + 2, sy(to.Y) + 2);
    }
    SetDrawMode(platform::R2_COPYPEN, 1);
    for (size_t k = 1; k < points.size(); ++k)
        DrawLine(sx(points[k - 1].X), sy(points[k - 1].Y), sx(points[k].X), sy(points[k].Y));
    SetDrawMode(platform::R2_COPYPEN, 7);
    // Closes the outline down to height 0, back along the ground line and up to the first point.
    DrawLine(sx(points.back().X), sy(points.back().Y), sx(points.back().X), sy(0));
    DrawLine(sx(points.back().X), sy(0), sx(points.front().X), sy(0));
    DrawLine(sx(points.front().X), sy(0), sx(points.front().X), sy(points.front().Y));
    const std::string size = (Fixed3(c.Parameters[2]) + "mm x " + Fixed3(c.Parameters[0]) + "mm").substr(0, 20);
    SetDrawMode(platform::R2_COPYPEN, 0);
    DrawSmallText(x2 - 6 * static_cast<int>(size.size()) - 4, y1 + 3, size);
}

void DrawChooser(TProfileChooser& c) {
    Layout(c);
    DrawPanelFrame(c.Panel, GetMessageText(kMsgProfileChooserCaption, -39), c.Controls[kCancelButton + 4].X1);
    for (int k = 0; k < 5; ++k) MakeBitmapButton(c.Controls[kCancelButton + k], c.Controls[kCancelButton + k].X1,
                                                 c.Controls[kCancelButton + k].Y1, kButtonPictures[k]);
    FillRectangleRgb(c.Panel.X1 + 8, c.Panel.Y1 + 26, c.Panel.X2 - 8, c.Panel.Y1 + 44, 0xFFFFFF);
    SetDrawMode(platform::R2_COPYPEN, 0);
    DrawSmallText(c.Panel.X1 + 12, c.Panel.Y1 + 30, ShownName(c.FileName).substr(0, 48));
    DrawPreview(c);
    for (int k = 0; k < 5; ++k) {
        SetDrawMode(platform::R2_COPYPEN, 0);
        DrawSmallText(c.Panel.X1 + 8, 16 * FieldRow(c, k) + 6, GetMessageText(static_cast<int16_t>(kMsgFirstProfileLabel + k), -39));
    }
    DrawFields(c);
    DrawButton(GetMessageText(kMsgDrawInPolylineEditor, -39), c.Controls[kEditorButton], 260, 0, c.EditorPressed);
}

void RepaintRunningChooser() {
    if (RunningChooser != nullptr) DrawChooser(*RunningChooser);
}

// One tracking step; when it brought nothing new the chooser sleeps until the next input
// and tracks what that brought.
void TrackChooserStep() {
    const int16_t x = CursorX, y = CursorY;
    const uint8_t buttons = MouseButtons;
    TrackCursor();
    // Compared with the state taken before tracking: a key, a movement, a button change or a
    // pending view event must be handled at once and not slept over.
    if (LastKeyCode == 255 && CursorX == x && CursorY == y && MouseButtons == buttons && ViewEvent == 0) {
        WaitForMessage();
        TrackCursor();
    }
}

bool Inside(const TScreenRect& r, int16_t x, int16_t y) {
    return r.Visible != 0 && x >= r.X1 && x <= r.X2 && y >= r.Y1 && y <= r.Y2;
}

// Writes the standard profile of the chooser's parameters with its header to its file.
void WriteChooserProfile(TProfileChooser& c) {
    // Kind 3 goes to the writer that chooses the record size by file name and asks nothing; the
    // other kinds may ask before overwriting and can change c.FileName.
    if (c.Kind == 3)
        WriteStandardProfileAny(c.Parameters, 0, true, c.MaxLength, c.FileName);
    else
        WriteStandardProfile(c.Parameters, CurveKindOf(c.Kind), true, c.MaxLength, c.FileName);
}

// The limits of field k for the chooser kind.
void FieldLimits(int kind, int k, float& minimum, float& maximum) {
    // Fields 3 and 4 are the angles in degrees. A negative start angle leads the curve downwards,
    // so odd kinds allow -90 to 0 there and even kinds 0 to 90.
    const bool odd = (kind & 1) != 0;
    const float limits[5][2] = {{0.01f, 1000}, {0, 1000}, {0.01f, 1000}, {odd ? -90.0f : 0.0f, odd ? 0.0f : 90.0f},
                                {odd ? 0.0f : -90.0f, 90}};
    minimum = limits[k][0];
    maximum = limits[k][1];
}

// Edits the current field; moves to another or sets the result by the key that left it.
// True when a left click left it: that click is then the chooser's next input.
bool EditCurrentField(TProfileChooser& c, int& result) {
    const int k = c.Field;
    float minimum = 0, maximum = 0;
    FieldLimits(c.Kind, k, minimum, maximum);
    // A reference into the chooser, so the preview follows the value while it is edited.
    float& value = c.Parameters[static_cast<size_t>(k)];
    uint8_t exitCode = 0;
    EditFloatField(value, FieldColumn(c), FieldRow(c, k), maximum, minimum, 3, exitCode);
    ReadMouseAfterField();
    const bool byClick = exitCode == kExitAccept && MouseButtons == kMouseLeft;
    // The step panel sets exitCode anew, and the switch below acts on that code. Sizes move in
    // steps of 0.05, angles in steps of 1.
    if (exitCode == 9) {
        InputValueWithPanel(GetMessageText(kMsgProfileChooserCaption, -39), GetMessageText(kStepLabels[k], -39), "",
                            FieldRow(c, k), value, minimum, maximum, k < 3 ? 0.05f : 1.0f, exitCode, 3,
                            [&](float v) {
                                value = v;
                                DrawFields(c);
                                DrawPreview(c);
                            });
    }
    DrawFields(c);
    DrawPreview(c);
    switch (exitCode) {
    case kExitAccept:
        // After a click the field stays current; the click itself decides in the next pass whether
        // another field takes over.
        if (!byClick) c.Field = std::min(k + 1, 4);
        break;
    case 5:
        c.Field = std::min(k + 1, 4);
        break;
    case 4:
        c.Field = std::max(k - 1, 0);
        break;
    case kExitCancel:
        result = 3;
        break;
    default:
        break;
    }
    return exitCode == kExitAccept && byClick;
}

// "OEFFNEN": a profile file of the project into the work file; result 2 when its header
// fits, 1 when it is taken as a free profile; 0 when nothing was chosen.
void OpenProfileFile(TProfileChooser& c, TProfileParameters& opened, int& result) {
    std::string chosen;
    StoreProjectProfile(FreeProfileWorkPath(), chosen, c.MaxLength);
    // A work file with fewer than two records is no profile; section 45 and the chooser then stay
    // as they are.
    if (chosen.empty() || FreeProfileRecords() <= 1) return;
    TReliefModelSettings s = ReadSection45();
    s.Text75 = chosen;
    s.Byte331 = kFreeProfileMarker;
    WriteParamSection(kReliefModelSection, &s, sizeof s);
    c.FileName = chosen;
    // Set first because ReadProfileParameters leaves it alone when it finds no file.
    bool valid = true;
    ReadProfileParameters(c.Parameters, c.Kind, valid, chosen);
    // Remembers what the file holds, so that the end of the chooser can tell whether the
    // parameters were changed since.
    opened = c.Parameters;
    result = valid ? 2 : 1;
}

}  // namespace

void RunProfileChooser(std::string& fileName, size_t maxLength, TProfileParameters& p, int& result, int chooserKind) {
    TProfileChooser c;
    c.Panel.Rows = 21;
    c.Panel.X1 = static_cast<int16_t>(ScreenWidth - 328);
    c.Panel.X2 = ScreenWidth;
    c.Panel.Y1 = static_cast<int16_t>(GraphicArea.Y1 + 15);
    c.Panel.Y2 = static_cast<int16_t>(GraphicArea.Y1 + 350);
    c.Parameters = p;
    c.Kind = chooserKind;
    c.FileName = fileName;
    c.MaxLength = maxLength;
    bool valid = true;
    ReadProfileParameters(c.Parameters, c.Kind, valid, c.FileName);
    TProfileParameters opened = c.Parameters;

    // Kept and put back at the end, so a chooser opened over another hands repaints back to it.
    // The pointer has to be set before the panel opens, as its callback draws through it.
    TProfileChooser* const outer = RunningChooser;
    RunningChooser = &c;
    OpenPanelWithCallback(RepaintRunningChooser, c.Panel);
    SwitchToArrowCursor();
    DrawChooser(c);
    result = 0;
    bool clickFromField = false;
    while (result == 0) {
        // The click that left a field is this pass's input.
        if (!clickFromField) TrackChooserStep();
        clickFromField = false;
            if (MouseButtons == kMouseLeft) {
            int hit = -1;
            for (int k = 0; k < kControls && hit < 0; ++k)
                if (Inside(c.Controls[k], CursorX, CursorY)) hit = k;
            // A click acts once: the buttons are released before the control acts (the
            // caption bar drags while the button is held).
            if (hit != kCaptionBar) {
                WaitMouseButtonsUp();
                MouseButtons = 0;
            }
            switch (hit) {
            case kCaptionBar: {
                // The size is saved before dragging and the far corner rebuilt from it, so the
                // panel keeps its width and height.
                const int16_t width = c.Panel.X2 - c.Panel.X1, height = c.Panel.Y2 - c.Panel.Y1;
                DragPanel(c.Panel);
                MouseButtons = 0;
                c.Panel.X2 = static_cast<int16_t>(c.Panel.X1 + width);
                c.Panel.Y2 = static_cast<int16_t>(c.Panel.Y1 + height);
                DrawChooser(c);
                break;
            }
            case kCancelButton:
                result = 3;
                break;
            case kOkButton:
                result = 2;
                break;
            case kSaveAsButton: {
                std::string name;
                ChooseProjectSaveFile(name, maxLength);
                if (!name.empty()) {
                    c.FileName = name;
                    WriteChooserProfile(c);
                }
                DrawChooser(c);
                break;
            }
            case kOpenButton:
                OpenProfileFile(c, opened, result);
                DrawChooser(c);
                break;
            case kHelpButton:
                ShowHelp(static_cast<int16_t>(kProfileChooserHelpTopic));
                break;
            case kEditorButton: {
                c.EditorPressed = true;
                DrawChooser(c);
                if (RunPolylineEditorHook.IsFilled())
                    RunPolylineEditorHook(2);
                else
                    ShowCommandNotAvailable("RunPolylineEditor");
                c.EditorPressed = false;
                // The editor hands its result over through section 45 and the work file; a marked
                // profile with two or more records ends the chooser with result 1.
                const std::string taken = MarkedFreeProfile(2);
                if (!taken.empty()) {
                    c.FileName = taken;
                    result = 1;
                }
                DrawChooser(c);
                break;
            }
            default:
                if (hit >= kFirstField && hit < kFirstField + 5) c.Field = hit - kFirstField;
                break;
            }
        } else if (MouseButtons == kMouseRight) {
            result = 3;
        }
        // Runs in the same pass as the click that chose the field, and again in later passes while
        // a field is current.
        if (result == 0 && c.Field >= 0) clickFromField = EditCurrentField(c, result);
        // A view event in the same pass cancels an OK or a cancel, and the chooser goes on. Result
        // 1 stands, because the free profile is already taken.
        if (ViewEvent != 0) {
            if (result == 2 || result == 3) result = 0;
            ViewEvent = 0;
        }
    }
    WaitMouseButtonsUp();
    if (result == 2) {
        if (c.FileName.find_first_of("\\/") == std::string::npos) ResolveProjectFile(c.FileName, maxLength);
        // Unchanged parameters with an existing file need no writing, which also spares the user
        // the overwrite question.
        if (c.Parameters != opened || !FileExistsPlain(c.FileName)) WriteChooserProfile(c);
    }
    ClosePanelWithCallback(c.Panel);
    RunningChooser = outer;
    // Parameters and name go back for each result, cancel included; the caller has to look at
    // result before it uses them.
    p = c.Parameters;
    fileName = c.FileName.substr(0, maxLength);
}

void ChooseProfileCurve(std::string& fileName, size_t maxLength, TScreenRect& previewPanel, int chooserKind) {
    if (chooserKind != 0 && chooserKind != 1 && chooserKind != 3) return;
    // Proposes a name before the chooser opens; kinds 1 and 3 share one series of names.
    NextFreeProfileName(fileName, maxLength, chooserKind == 0 ? 0 : 1);
    TProfileParameters p = StoredProfileParameters(chooserKind);
    int result = 0;
    RunProfileChooser(fileName, maxLength, p, result, chooserKind);
    // For a free profile the name comes from section 45 and the stored parameters stay untouched;
    // only result 2 saves them for the next call.
    if (result == 1) {
        const std::string taken = MarkedFreeProfile(2);
        if (taken.empty()) return;
        fileName = taken.substr(0, maxLength);
    } else if (result == 2) {
        StoreProfileParameters(chooserKind, p);
    } else {
        return;
    }
    // A rectangle without width means that the caller wants no preview.
    if (previewPanel.X1 < previewPanel.X2) DrawProfilePreview(fileName, previewPanel);
}

void RegisterStandardProfileHooks() { ChooseProfileCurveHook = ChooseProfileCurve; }

// Afterwards a repaint callback finds no chooser and draws nothing.
void ResetStandardProfiles() { RunningChooser = nullptr; }

}  // namespace zevo
