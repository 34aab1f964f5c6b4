/*
 * Turns seven numbers into a cross-section of two curve halves, stores them in a profile file and
 * edits them in a panel with a live preview. BuildGuideProfile supplies the points to both the
 * file writer and the preview, so the drawing shows the section that would be saved. The panel
 * keeps its state in one TGuideEditor: Values is edited in place, and Start holds the values last
 * loaded, which decides at OK whether a save is needed. The loop alternates between mouse tracking
 * and editing the current field, and needs DrawEditor to have placed the control rectangles first.
 */
#include "relieftools/GuideProfileEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/ReliefSections.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/ProjectFilePaths.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefmodel/StandardProfiles.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/EntryFields.h"
#include "ui/HelpViewer.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/StepValues.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int kValues = 7;
constexpr int kHeaderRecords = 5;
// With "%04d" the last try, 10000, gives five digits, which still fit the eight-character buffer
// in ProposeGuideProfileName.
constexpr int kMaxNameTries = 10000;
constexpr uint16_t kPreviewBackground = 261;
constexpr uint8_t kExitOk = kExitAccept;
constexpr uint8_t kExitStepPanel = 9;
constexpr uint8_t kExitDown = 5;
constexpr uint8_t kExitUp = 4;
constexpr uint8_t kFreeProfileMarker = 6;

// Value k of the parameters, in the order of the fields.
float& ValueAt(TGuideProfileParams& v, int k) {
    // The result refers into the caller's struct, so a write through it changes v itself. k is not
    // checked and must be 0 .. 6.
    float* const fields[kValues] = {&v.HL, &v.EWL, &v.HS, &v.SWL, &v.SWR, &v.HR, &v.EWR};
    return *fields[k];
}

// Limits and step of one field. The same limits bound both the typed entry and the step panel.
struct TFieldSpec {
    int16_t Label;
    const char* Short;
    float Minimum, Maximum, Step;
};
// Labels are message numbers.
constexpr TFieldSpec kFields[kValues] = {
    {5407, "HL", 0, 1000, 0.05f},  {5408, "EWL", 0, 90, 1},      {5409, "HS", 0.01f, 1000, 0.05f},
    {5410, "SWL", -90, 90, 1},     {5411, "SWR", -90, 90, 1},    {5412, "HR", 0, 1000, 0.05f},
    {5413, "EWR", 0, 90, 1},
};

TVectorRecord2D Rec2(uint8_t o, float x, float y) { return TVectorRecord2D{o, x, y}; }

// Folds ASCII letters only; other characters stay as they are and so compare case-sensitively. The
// length does not change, which ShownName relies on.
std::string UpperCase(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string Slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

}  // namespace

// ---- The file ------------------------------------------------------------------------------------

GuideHeader ParseGuideProfileHeader(const TVectorRecord2D* records, size_t count, TGuideProfileParams& values) {
    if (count < 1) return GuideHeader::Unreadable;
    const TVectorRecord2D first = records[0];
    // The negated comparison also rejects a NaN in X. A zeroed record fails on Op, so an absent
    // file ends here with values untouched.
    if (first.Op != kOpGuideHeader || !(first.X >= 7)) return GuideHeader::NotAHeader;
    if (first.Y != 3) return GuideHeader::WrongHeader;
    // Records are matched by op, not by position: a header that lacks 138 keeps the caller's HR
    // and EWR, and zeroed filler records fall into the default case.
    for (size_t i = 1; i < count && i < kHeaderRecords; ++i) {
        const TVectorRecord2D r = records[i];
        switch (r.Op) {
            case 136: values.HS = r.X; break;
            case 137: values.HL = r.X, values.EWL = r.Y; break;
            case 138: values.HR = r.X, values.EWR = r.Y; break;
            case 139: values.SWL = r.X, values.SWR = r.Y; break;
            default: break;
        }
    }
    return GuideHeader::Read;
}

bool ReadGuideProfileHeader(TGuideProfileParams& values, const std::string& file) {
    TVectorRecord2D header[kHeaderRecords]{};
    const int32_t size = FileExistsPlain(file) ? GetFileSizeBytes(file) : 0;
    // Counts whole records, at most five. With 9-byte records a file of 20 bytes gives 2, and one
    // of 450 bytes gives 50, cut to 5.
    const int32_t records = std::clamp<int32_t>(size / static_cast<int32_t>(sizeof(TVectorRecord2D)), 0, kHeaderRecords);
    // A failed read may have filled part of the buffer, so it is zeroed and then parsed as no
    // header at all.
    if (records > 0 && !ReadFileStart(file, header, records * static_cast<int32_t>(sizeof(TVectorRecord2D))))
        for (TVectorRecord2D& r : header) r = TVectorRecord2D{};
    const GuideHeader read = ParseGuideProfileHeader(header, kHeaderRecords, values);
    if (read == GuideHeader::WrongHeader) ShowWarning(GetMessageText(kMsgWrongProfileHeader, -39));
    return read == GuideHeader::Read;
}

// The inverse of ParseGuideProfileHeader: a value has to sit in the same op and coordinate in
// both. The parser skips the Y of record 136.
std::array<TVectorRecord2D, 5> GuideProfileHeaderRecords(const TGuideProfileParams& v) {
    return {Rec2(135, 7.0f, 3.0f), Rec2(136, v.HS, 6.0f), Rec2(137, v.HL, v.EWL), Rec2(138, v.HR, v.EWR),
            Rec2(139, v.SWL, v.SWR)};
}

void BuildGuideProfile(const TGuideProfileParams& v, std::vector<TVectorRecord2D>& points, int& result) {
    points.clear();
    TStandardProfile left, right;
    BuildStandardProfile(0, TProfileParameters{v.HS, v.HL, kGuideHalfWidth, v.EWL, v.SWL}, left);
    // The angles swap places compared with the left half: each half takes the angle at its start
    // first, which is the edge on the left but the apex on the right.
    BuildStandardProfile(2, TProfileParameters{v.HS, v.HR, kGuideHalfWidth, v.SWR, v.EWR}, right);
    result = left.Status == 2 && right.Status == 2 && left.Records.size() >= 3 && right.Records.size() >= 3 ? 2 : 3;
    // points is already cleared, so a caller that ignores result finds an empty list, not half a
    // section.
    if (result != 2) return;
    for (const TVectorRecord& r : left.Records) points.push_back(Rec2(r.Op, r.X, r.Y));
    // The last point of the left half is the apex and gets its own op, which marks the middle of
    // the joined contour.
    points.back().Op = kOpApex;
    // Starts at 1 because the right half begins at the apex, which the left half has already
    // supplied. Halves of 10 points each give 19 points, not 20.
    for (size_t i = 1; i < right.Records.size(); ++i) {
        const TVectorRecord& r = right.Records[i];
        // The right half is built from X = 0, so it moves by 3: X 0.5 becomes 3.5. The op is set
        // to a plain point whatever the half holds, which keeps the section one contour.
        points.push_back(Rec2(op::Point, r.X + kGuideHalfWidth, r.Y));
    }
}

// Compares the path as text only and does not touch the disk, so it can run before the file
// exists.
bool GuideProfileNameAllowed(const std::string& file) {
    if (file.find_first_of("\"\r\n") != std::string::npos) {
        ShowWarning(GetMessageText(kMsgProfileNameRefused, -39));
        return false;
    }
    // Both sides are folded the same way, so "c:\data" and "C:/DATA" count as equal.
    const std::string folder = UpperCase(Slashes(ProjectFolderPath()));
    const std::string name = UpperCase(Slashes(file));
    // The name must be longer than the folder, so the folder itself is refused. The search for
    // "/.." starts one character early to include the folder's closing slash: with folder C:/P/
    // the name C:/P/../X.PLI is found at that slash.
    const bool inside = name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0 &&
                        name.find("/..", folder.size() - 1) == std::string::npos &&
                        name.find("../", folder.size()) == std::string::npos;
    if (!inside) {
        ShowWarning(GetMessageText(kMsgProfileOnlyInProject, -39));
        return false;
    }
    return true;
}

bool WriteGuideProfile(const TGuideProfileParams& values, const std::string& file) {
    std::vector<TVectorRecord2D> points;
    int result = 0;
    BuildGuideProfile(values, points, result);
    // Both tests come before the file is opened, because opening for rewrite would empty an
    // existing profile. For an invalid section the name is not tested, so no name message appears.
    if (result != 2 || !GuideProfileNameAllowed(file)) return false;
    const std::array<TVectorRecord2D, 5> header = GuideProfileHeaderRecords(values);
    std::vector<TVectorRecord2D> records(header.begin(), header.end());
    records.insert(records.end(), points.begin(), points.end());
    TFileVar f;
    AssignFileChecked(f, file);
    RewriteFileChecked(f, sizeof(TVectorRecord2D));
    if (CalcErrorCode != 0) return false;
    int32_t written = 0;
    BlockWriteLong(f, records.data(), static_cast<int32_t>(records.size()), written);
    CloseFileChecked(f);
    // The count is in records, not bytes. The error code is tested again because closing can fail
    // after a complete write.
    return written == static_cast<int32_t>(records.size()) && CalcErrorCode == 0;
}

void SaveGuideProfileAsked(const TGuideProfileParams& values, std::string& name) {
    // Refuses a bad name before the overwrite question, so the user is not asked about a file that
    // could not be saved.
    if (!GuideProfileNameAllowed(name)) return;
    if (!FileExistsPlain(name)) {
        WriteGuideProfile(values, name);
        return;
    }
    const std::string question = GetMessageText(120, -19) + "\r\n" + GetMessageText(121, -19) + "\r\n" +
                                 GetMessageText(122, -19);
    if (AskYesNo(question)) {
        WriteGuideProfile(values, name);
        return;
    }
    std::string other;
    ChooseProjectSaveFile(other, 255);
    // No name chosen means nothing is written and the caller's name stays.
    if (other.empty()) return;
    name = other;
    WriteGuideProfile(values, name);
}

void ProposeGuideProfileName(std::string& name) {
    // Takes the last dot, so "A.B.000" has the extension ".000" while "A.000.PLI" does not.
    const size_t dot = name.rfind('.');
    const bool standardExt = dot != std::string::npos && name.substr(dot) == ".000";
    if (!name.empty() && name != "Standard.LG1" && !standardExt) return;
    // The lowest free number wins: with 0001 and 0002 taken, the name ends in LEITK0003.PLI. When
    // all tries are taken the name is left unchanged.
    for (int n = 1; n <= kMaxNameTries; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", n);
        const std::string candidate = WorkFolder + "PROJECT\\LEITK" + number + ".PLI";
        if (!FileOrMatchExists(candidate)) {
            name = candidate;
            return;
        }
    }
}

// ---- The preview ---------------------------------------------------------------------------------

void DrawGuideProfilePreview(const TScreenRect& box, const TGuideProfileParams& v) {
    // The box is filled before the section is tested, so an invalid section shows an empty box
    // instead of the previous curve.
    SetDrawMode(platform::R2_COPYPEN, kPreviewBackground);
    SetFillStyle(0, kPreviewBackground);
    DrawRectangle(box.X1, box.Y1, box.X2, box.Y2);
    std::vector<TVectorRecord2D> points;
    int result = 0;
    BuildGuideProfile(v, points, result);
    if (result != 2 || points.empty()) return;
    // minY starts at 0, not at the first point, so the zero height stays in view and a raised
    // section is seen at its true height above it.
    double minX = points[0].X, maxX = minX, minY = 0, maxY = points[0].Y;
    for (const TVectorRecord2D& r : points) {
        minX = std::min<double>(minX, r.X), maxX = std::max<double>(maxX, r.X);
        minY = std::min<double>(minY, r.Y), maxY = std::max<double>(maxY, r.Y);
    }
    // Keeps the divisions below away from zero; in the negated form a NaN extent also ends the
    // drawing.
    if (!(maxX - minX >= 0.01) || !(maxY - minY >= 0.01)) return;
    const int x1 = box.X1 + 6, y1 = box.Y1 + 8, x2 = box.X2 - 6, y2 = box.Y2 - 6;
    // One scale for both axes keeps the angles true. In the panel the inner box is 444 by 132
    // pixels, so a section 6 wide and 2 high gets min(74, 66) = 66 pixels per unit.
    const double scale = std::min((x2 - x1) / (maxX - minX), (y2 - y1) / (maxY - minY));
    const auto sx = [&](double x) { return static_cast<int>(std::lround(x1 + (x - minX) * scale)); };
    // Screen Y grows downwards, so heights are subtracted from the lower edge.
    const auto sy = [&](double y) { return static_cast<int>(std::lround(y2 - (y - minY) * scale)); };
    SetDrawMode(platform::R2_COPYPEN, 7);
    DrawLine(sx(kGuideHalfWidth), box.Y1, sx(kGuideHalfWidth), box.Y2);
    // BuildGuideProfile returns only the joined points; the halves are built again, with the same
    // arguments, for their control points.
    TStandardProfile left, right;
    BuildStandardProfile(0, TProfileParameters{v.HS, v.HL, kGuideHalfWidth, v.EWL, v.SWL}, left);
    BuildStandardProfile(2, TProfileParameters{v.HS, v.HR, kGuideHalfWidth, v.SWR, v.EWR}, right);
    SetDrawMode(platform::R2_COPYPEN, 13);
    // For each half, draws a line from each end point to its neighbouring control point, with a
    // small frame on the control point. The right half needs the same shift of 3 as its points.
    for (const auto& [profile, shift] : {std::pair{&left, 0.0f}, std::pair{&right, kGuideHalfWidth}})
        for (const auto& [from, to] : {std::pair{profile->P0, profile->P1}, std::pair{profile->P3, profile->P2}}) {
            DrawLine(sx(from.X + shift), sy(from.Y), sx(to.X + shift), sy(to.Y));
            DrawFrameRect(sx(to.X + shift) - 2, sy(to.Y) - 2, sx(to.X + shift) + 2, sy(to.Y) + 2);
        }
    SetDrawMode(platform::R2_COPYPEN, 1);
    for (const TVectorRecord2D& edge : {points.front(), points.back()})
        DrawFrameRect(sx(edge.X) - 3, sy(edge.Y) - 3, sx(edge.X) + 3, sy(edge.Y) + 3);
    for (size_t k = 1; k < points.size(); ++k)
        DrawLine(sx(points[k - 1].X), sy(points[k - 1].Y), sx(points[k].X), sy(points[k].Y));
}

// ---- The panel -----------------------------------------------------------------------------------

namespace {

// The buttons come before the fields, so a hit below kFirstField is a button or, at -1, nothing.
// The first five must stay in the order of kButtonPictures, because DrawEditor indexes both with
// the same k.
enum Control : int { kCancelButton, kOkButton, kSaveAsButton, kOpenButton, kHelpButton, kFirstField, kControls = kFirstField + kValues };
const char* const kButtonPictures[] = {"Abbruch", "OK", "SpeichUnter", "OEFFNEN", "KHilfe"};

struct TGuideEditor {
    TPopupPanel Panel;
    TGuideProfileParams Values;
    // Must be set again whenever Values is loaded from a file; otherwise a merely loaded profile
    // would count as edited.
    TGuideProfileParams Start;
    std::string Name;
    size_t MaxLength = 255;
    int Field = 0;
    TScreenRect Controls[kControls];
};

// Text cells are 8 by 16 pixels. With X2 = 1280 the column is 151, so the field covers pixels 1208
// .. 1271.
int16_t FieldColumn(const TGuideEditor& e) { return static_cast<int16_t>(e.Panel.X2 / 8 - 9); }
int16_t FieldRow(const TGuideEditor& e, int k) { return static_cast<int16_t>(e.Panel.Y1 / 16 + 13 + k); }
TScreenRect PreviewBox(const TGuideEditor& e) {
    return TScreenRect{1, static_cast<int16_t>(e.Panel.X1 + 8), static_cast<int16_t>(e.Panel.Y1 + 48),
                       static_cast<int16_t>(e.Panel.X2 - 8), static_cast<int16_t>(e.Panel.Y1 + 194)};
}

std::string ShownName(const std::string& name) {
    const std::string folder = UpperCase(Slashes(ProjectFolderPath()));
    // rfind from position 0 tests for a prefix. The comparison uses folded copies, but the cut is
    // made in the original name, so its case is kept.
    if (UpperCase(Slashes(name)).rfind(folder, 0) == 0 && name.size() > folder.size()) return name.substr(folder.size());
    return name;
}

void DrawFields(const TGuideEditor& e) {
    // Works on a copy because ValueAt needs a struct it may change and the editor is const here.
    TGuideProfileParams v = e.Values;
    for (int k = 0; k < kValues; ++k) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ValueAt(v, k)));
        WriteTextAt(FieldColumn(e), FieldRow(e, k), PadLeft(text, 8), 15, 0, false);
    }
}

void DrawEditor(TGuideEditor& e) {
    const TPopupPanel& p = e.Panel;
    DrawPanelBoxShaded(p.X1, p.Y1, p.X2, p.Y2, GetMessageText(kMsgGuideProfileCaption, -39), p.X2 - 26 - 22 * 4);
    for (int k = 0; k < 5; ++k) {
        // Buttons run from right to left: Cancel at X2 - 26, Help 88 pixels further left, where
        // the caption's width argument also points.
        const auto x = static_cast<int16_t>(p.X2 - 26 - 22 * k);
        e.Controls[kCancelButton + k].Visible = 1;
        MakeBitmapButton(e.Controls[kCancelButton + k], x, static_cast<int16_t>(p.Y1 + 4), kButtonPictures[k]);
    }
    FillRectangleRgb(p.X1 + 8, p.Y1 + 26, p.X2 - 8, p.Y1 + 47, 0xFFFFFF);
    SetDrawMode(platform::R2_COPYPEN, 0);
    DrawSmallText(p.X1 + 12, p.Y1 + 30, ShownName(e.Name).substr(0, 70));
    DrawGuideProfilePreview(PreviewBox(e), e.Values);
    for (int k = 0; k < kValues; ++k) {
        SetDrawMode(platform::R2_COPYPEN, 0);
        // Rounds Y1 down to a text row just as FieldRow does, so label and number stay level: with
        // Y1 = 40 the label is at 244 and the field's row starts at 240.
        DrawSmallText(p.X1 + 16, (p.Y1 / 16) * 16 + 212 + 16 * k, GetMessageText(kFields[k].Label, -39));
        const int16_t column = FieldColumn(e), row = FieldRow(e, k);
        e.Controls[kFirstField + k] = TScreenRect{1, static_cast<int16_t>(8 * column), static_cast<int16_t>(16 * row),
                                                  static_cast<int16_t>(8 * column + 63), static_cast<int16_t>(16 * row + 15)};
    }
    DrawFields(e);
}

bool Inside(const TScreenRect& r, int16_t x, int16_t y) {
    return r.Visible != 0 && x >= r.X1 && x <= r.X2 && y >= r.Y1 && y <= r.Y2;
}

// One tracking step; when it brought nothing new the editor sleeps until the next input
// and tracks what that brought.
void TrackEditorStep() {
    // Taken before TrackCursor, which updates these globals; the comparison below needs the old
    // state.
    const int16_t x = CursorX, y = CursorY;
    const uint8_t buttons = MouseButtons;
    TrackCursor();
    if (LastKeyCode == 255 && CursorX == x && CursorY == y && MouseButtons == buttons && ViewEvent == 0) {
        WaitForMessage();
        TrackCursor();
    }
}

// Edits the current field; the key that left it moves the field or ends the editor. True
// when a left click left it: that click is then the editor's next input.
bool EditCurrentField(TGuideEditor& e, uint8_t& exit) {
    // Kept apart from e.Field, which changes at the end while value still refers to field k.
    const int k = e.Field;
    const TFieldSpec& spec = kFields[k];
    float& value = ValueAt(e.Values, k);
    uint8_t code = 0;
    EditFloatField(value, FieldColumn(e), FieldRow(e, k), spec.Maximum, spec.Minimum, 3, code);
    ReadMouseAfterField();
    // Enter and a left click both return kExitAccept. The button state tells them apart, so it has
    // to be refreshed by ReadMouseAfterField first.
    const bool byClick = code == kExitAccept && MouseButtons == kMouseLeft;
    if (code == kExitStepPanel) {
        const float before = value;
        uint8_t stepCode = 0;
        InputValueWithPanel(GetMessageText(kMsgGuideProfileCaption, -39), spec.Short, "", static_cast<int16_t>(14 + k),
                            value, spec.Minimum, spec.Maximum, spec.Step, stepCode, 3, [&](float v) {
                                // value refers into e.Values, so each trial value shows at once in
                                // the number and in the curve. That is why the old value is put
                                // back after Cancel.
                                value = v;
                                DrawFields(e);
                                DrawGuideProfilePreview(PreviewBox(e), e.Values);
                            });
        if (stepCode == kExitCancel) value = before;
        value = std::clamp(value, spec.Minimum, spec.Maximum);
    }
    DrawFields(e);
    DrawGuideProfilePreview(PreviewBox(e), e.Values);
    switch (code) {
        case kExitAccept:
            // Enter moves on and stops at the last field: from 1 to 2, from 6 to 6. A click leaves
            // the field alone, since its position decides what comes next.
            if (!byClick) e.Field = std::min(k + 1, kValues - 1);
            break;
        case kExitDown: e.Field = std::min(k + 1, kValues - 1); break;
        case kExitUp: e.Field = std::max(k - 1, 0); break;
        case kExitCancel: exit = kExitCancel; break;
        default: break;
    }
    return byClick;
}

// "OEFFNEN": a profile of the project becomes the editor's file.
void OpenGuideProfile(TGuideEditor& e) {
    std::string chosen;
    StoreProjectProfile(WorkFilePath(kFreeProfileWorkFile), chosen, e.MaxLength);
    // With nothing chosen, or a work file of at most one record, the editor keeps its present
    // profile.
    if (chosen.empty() || GetRecordCount(WorkFilePath(kFreeProfileWorkFile)) <= 1) return;
    TReliefModelSettings s{};
    // The whole section is read and written back so that its other settings survive the change of
    // two members.
    ReadParamSection(kReliefModelSection, &s, sizeof s);
    s.Text75 = chosen;
    s.Byte331 = kFreeProfileMarker;
    WriteParamSection(kReliefModelSection, &s, sizeof s);
    e.Name = chosen;
    // A file without a header leaves the values as they were. Start takes them over all the same,
    // so OK does not overwrite that file unless a value is then changed.
    ReadGuideProfileHeader(e.Values, e.Name);
    e.Start = e.Values;
}

}  // namespace

void RunGuideProfileEditor(std::string& name, size_t maxLength) {
    TGuideEditor e;
    e.Panel.Rows = 21;
    e.Panel.X1 = static_cast<int16_t>(ScreenWidth - 472);
    e.Panel.X2 = ScreenWidth;
    e.Panel.Y1 = static_cast<int16_t>(GraphicArea.Y1 + 15);
    e.Panel.Y2 = static_cast<int16_t>(GraphicArea.Y1 + 350);
    e.Name = name;
    e.MaxLength = maxLength;
    OpenPanel(e.Panel);
    // Read before the loop, because OpenGuideProfile rewrites this section; OK writes this copy
    // back.
    TReliefModelSettings held{};
    ReadParamSection(kReliefModelSection, &held, sizeof held);
    ReadGuideProfileHeader(e.Values, e.Name);
    e.Start = e.Values;
    SwitchToArrowCursor();
    DrawEditor(e);
    uint8_t exit = 0;
    bool clickFromField = false;
    while (exit == 0) {
        // The click that left a field is this pass's input.
        if (!clickFromField) TrackEditorStep();
        clickFromField = false;
        if (MouseButtons == kMouseLeft) {
            int hit = -1;
            for (int k = 0; k < kControls && hit < 0; ++k)
                if (Inside(e.Controls[k], CursorX, CursorY)) hit = k;
            // Waits for the release and clears the button, so one press does not trigger twice. A
            // click on a field keeps its button state.
            if (hit < kFirstField) {
                WaitMouseButtonsUp();
                MouseButtons = 0;
            }
            switch (hit) {
                case kCancelButton: exit = kExitCancel; break;
                case kOkButton: exit = kExitOk; break;
                case kSaveAsButton: {
                    std::string other;
                    ChooseProjectSaveFile(other, maxLength);
                    // Writes a copy only: e.Name and Start stay, so OK still decides about the
                    // editor's own file.
                    if (!other.empty()) WriteGuideProfile(e.Values, other);
                    DrawEditor(e);
                    break;
                }
                case kOpenButton:
                    OpenGuideProfile(e);
                    DrawEditor(e);
                    break;
                case kHelpButton: ShowHelp(static_cast<int16_t>(kGuideProfileHelpTopic)); break;
                default:
                    if (hit >= kFirstField) e.Field = hit - kFirstField;
                    break;
            }
        } else if (MouseButtons == kMouseRight) {
            exit = kExitCancel;
        }
        if (exit == 0) clickFromField = EditCurrentField(e, exit);
        if (ViewEvent != 0) ViewEvent = 0;
    }
    WaitMouseButtonsUp();
    if (exit == kExitOk) {
        WriteParamSection(kReliefModelSection, &held, sizeof held);
        // A bare file name is completed to a path first, because the name check in
        // SaveGuideProfileAsked compares against the project folder.
        if (e.Name.find_first_of("\\/") == std::string::npos) ResolveProjectFile(e.Name, maxLength);
        // Unchanged values in an existing file need no save, so the overwrite question does not
        // appear.
        if (!(e.Values == e.Start) || !FileExistsPlain(e.Name)) SaveGuideProfileAsked(e.Values, e.Name);
    }
    HideSoftwareCursor();
    ClosePanel(e.Panel);
    name = e.Name.substr(0, maxLength);
}

void EditGuideProfile(std::string& name, size_t maxLength, const TScreenRect& previewBox) {
    // Must come before the editor, which then has a file name to show and to save to. A newly
    // proposed name has no file yet, so the editor starts with the default values.
    ProposeGuideProfileName(name);
    RunGuideProfileEditor(name, maxLength);
    if (previewBox.X2 > previewBox.X1) DrawProfilePreview(name, previewBox);
}

}  // namespace zevo
