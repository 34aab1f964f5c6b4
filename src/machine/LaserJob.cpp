#include "machine/LaserJob.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecordDecode.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "core/Geometry.h"
#include "formats/HpglFile.h"
#include "machine/HpglChannel.h"
#include "machine/HpglDialects.h"
#include "machine/HpglOutput.h"
#include "machine/SerialLink.h"
#include "platform/UserSettings.h"
#include "ui/ParamForms.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"

namespace zevo {

TLaserRunState LaserRun;
TestSeam<void(TChoiceMenu& menu)> RunLaserMenuTestSeam{RunChoiceMenu};

void ResetLaserJob() { LaserRun = TLaserRunState{}; }

namespace {

std::string Msg(int16_t number) { return GetMessageText(number, -39); }

bool Accepted(const TParamForm& form) { return ExitCode(form) != 3 && Changed(form) != 0; }

bool Known(int16_t type) { return type == 1 || type == 2; }

float StepOf(int16_t type) { return type == 1 ? 0.005f : 0.001047f; }
float SpeedCapOf(int16_t type) { return type == 1 ? 200000.0f : 955000.0f; }

std::string Int(float value) { return FormatRoundedInt(value); }

void Line(std::string_view text) { WriteLaserLine(LaserRun.Channel, text); }

float Step() { return LaserRun.Settings.PlotterStep; }
std::string Sep() { return std::string(1, static_cast<char>(LaserRun.Settings.CoordinateSeparator)); }

TLaserParameterSet& SetOf(TOutputSettings& s, int n) { return s.LaserSets[std::clamp(n, 1, kLaserSetCount) - 1]; }

float ReadSettingMm(const std::string& key, float fallback) {
    std::string text;
    if (!platform::ReadUserSetting(key, text)) return fallback;
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || !(value > 0) || !std::isfinite(value)) return fallback;
    return value;
}

// ---- Preparation ---------------------------------------------------------------------------

// The records of ops 10, 11, 12 and 27 into the laser's frame, written to kLaserFrameFile
// (also after a point outside the work area, which sets CalcErrorCode 1 and ends the move).
// The moved records stay in array for the job.
void TransformToLaserFrame(std::string& input, int16_t type, TVectorArray& array) {
    LoadVectorArray(input, array);
    const TOutputSettings& s = LaserRun.Settings;
    const float offsetX = -PlateRect.X1 + s.LaserClampOffsetX;
    const float offsetY = PlateRect.Y2 + s.LaserClampOffsetY;
    float width = 0, height = 0;
    GetLaserWorkArea(type, width, height);
    for (int32_t i = 0; i < array.Count; ++i) {
        TVectorRecord& r = array.Records[i];
        if (r.Op == 19) {
            // An arc marker's centre goes along with its points; the mirrored Y turns the
            // sweep round.
            r.X = offsetX + r.X;
            r.Y = offsetY - r.Y;
            r.Z = -r.Z;
            continue;
        }
        if (r.Op != 10 && r.Op != 11 && r.Op != 12 && r.Op != 27) continue;
        r.X = offsetX + r.X;
        r.Y = offsetY - r.Y;
        if (!(r.X >= 0 && r.Y >= 0 && r.X <= width && r.Y <= height)) {
            ShowWarning(Msg(kMsgLaserOutside).substr(0, 11) + " " + Msg(kMsgLaserOutside2));
            CalcErrorCode = 1;
            break;
        }
    }
    int32_t written = 0;
    if (array.Records != nullptr) {
        SaveVectorArray(kLaserFrameFile, array, written);
    } else {
        CreateEmptyFile(kLaserFrameFile);
    }
    input = kLaserFrameFile;
}

// ---- Records -------------------------------------------------------------------------------

// A pen or tool number of a record, rounded; values far out (or not numbers) end at the
// limits of the set numbers all the same.
int32_t SetNumber(float value) {
    if (!(value > -100.0f)) return 0;
    if (value > 100.0f) return 100;
    return static_cast<int32_t>(std::nearbyint(value));
}

void HandleLaserRecord(const TVectorRecord& rec) {
    TLaserRunState& r = LaserRun;
    switch (rec.Op) {
        case 10:
        case 12:
            if (r.ArcMarker.Op == 19) WriteLaserArc();
            WriteLaserMove(rec.Op, rec.X, rec.Y);
            return;
        case 11: WriteLaserMove(11, rec.X, rec.Y); return;
        case 19: r.ArcMarker = rec; return;
        case 128: SelectLaserParameterSet(SetNumber(rec.X) + 1); return;
        case 157: SelectLaserParameterSet(SetNumber(rec.Z)); return;
        case 152: r.ToolName = ToolHeaderNamePart(rec).str(); return;
        case 153:
            r.ToolName += ToolHeaderNamePart(rec).str();
            if (r.ToolName.size() > 40) r.ToolName.resize(40);
            return;
        default: return;
    }
}

// The records of the job: those in array when it holds them, else the file's.
void WriteLaserRecords(const std::string& input, TVectorArray& array) {
    if (array.Records == nullptr) LoadVectorArray(input, array);
    if (array.Records == nullptr) return;
    StartProgress(array.Count);
    for (int32_t i = 0; i < array.Count; ++i) {
        HandleLaserRecord(array.Records[i]);
        if ((i & 0x3FF) == 0) StepProgressBar(i);
        // The keyboard is asked every 256 records (it is looked at every 10 ms at most
        // anyway), the link after every record.
        if (((i & 0xFF) == 0 && EscapePressed()) || SerialStatus > 0) {
            CalcErrorCode = 1;
            break;
        }
    }
    StepProgressBar(array.Count);
}

// "PA" x sep y with the two values rounded, built without allocating: this is the line
// of nearly every record.
void WriteLaserPosition(float x, float y) {
    // Two 64-bit numbers need at most 40 characters.
    char text[64] = "PA";
    char* at = std::to_chars(text + 2, text + 30, RoundHpglValue(x)).ptr;
    at[0] = static_cast<char>(LaserRun.Settings.CoordinateSeparator);
    at = std::to_chars(at + 1, text + 60, RoundHpglValue(y)).ptr;
    WriteLaserLine(LaserRun.Channel, std::string_view(text, static_cast<size_t>(at - text)));
}

}  // namespace

// ---- Names and settings --------------------------------------------------------------------

std::string GetLaserTypeName(int16_t type) {
    switch (type) {
        case 1: return "Trotec Speedy";
        case 2: return "Trotec Professional";
        default: return "unbekannt";
    }
}

int16_t ReadLaserTypeSetting() { return ReadOutputSettings().LaserType; }

void GetLaserWorkArea(int16_t type, float& width, float& height) {
    const bool professional = type == 2;
    const std::string group = "Laser/Type" + std::to_string(type) + "/";
    width = ReadSettingMm(group + "WorkWidth", professional ? kLaserWorkWidth2 : kLaserWorkWidth1);
    height = ReadSettingMm(group + "WorkHeight", professional ? kLaserWorkHeight2 : kLaserWorkHeight1);
}

// ---- The job -------------------------------------------------------------------------------

void WriteLaserStartBlock() {
    TLaserRunState& r = LaserRun;
    WriteStatusLine(1, Msg(kMsgLaserExport) + " Laser " + GetLaserTypeName(r.Type), 261, 12);
    if (!Known(r.Type)) return;
    r.Settings.CoordinateSeparator = ',';
    r.Settings.PlotterStep = StepOf(r.Type);
    Line("IN");
    Line("AP");
    WriteLaserParameterSet(1);
    r.CurrentSet = 1;
    Line("PU");
    r.LastMove.Op = 11;
}

void WriteLaserParameterSet(int16_t number) {
    TLaserRunState& r = LaserRun;
    const TLaserParameterSet& p = SetOf(r.Settings, number);
    const float cap = SpeedCapOf(r.Type);
    Line("VL" + Int(std::min(p.VL / Step() * 1000.0f, cap)));
    Line("VS" + Int(std::min(p.VS / Step() * 1000.0f, cap)));
    if (r.Type == 1) {
        Line("AX9");
        Line("AY4");
    } else {
        Line("AX3");
        Line("AY3");
    }
    Line("AV" + std::to_string(p.AV));
    Line("AC" + std::to_string(p.AC));
    Line("CA" + Int(p.CA * 100.0f));
    Line(p.CM ? "CM" : "CO");
    Line("LC" + Int(p.LC * 100.0f));
    Line("LF" + std::to_string(p.LF));
    Line("LP" + Int(p.LP * 100.0f));
    Line("TA" + std::to_string(p.TA));
    Line("TB" + std::to_string(p.TB));
    Line("TC" + Int(p.TC * 100.0f));
    Line(p.ED3 ? "ED3" : "EO3");
    Line(p.ED4 ? "ED4" : "EO4");
    if (r.Type == 2) {
        Line(p.ED13 ? "ED13" : "EO13");
        Line(p.ED14 ? "ED14" : "EO14");
    }
}

void SelectLaserParameterSet(int32_t n) {
    TLaserRunState& r = LaserRun;
    n = std::clamp(n, 1, kLaserSetCount);
    if (n == r.CurrentSet) return;
    if (Known(r.Type)) WriteLaserParameterSet(static_cast<int16_t>(n));
    r.CurrentSet = static_cast<int16_t>(n);
}

void WriteLaserMove(uint8_t op, float x, float y) {
    TLaserRunState& r = LaserRun;
    if (!Known(r.Type)) return;
    const float step = Step();
    if (op == r.LastMove.Op && std::fabs(x - r.LastMove.X) <= step && std::fabs(y - r.LastMove.Y) <= step) return;
    const uint8_t last = r.LastMove.Op;
    if (op == 10 || op == 12) {
        if (last == 0 || last == 11 || last == 27) Line("PD");
    } else if (op == 11 || op == 27) {
        if (last == 10 || last == 12) Line("PU");
        op = 11;
    } else {
        r.LastMove = TVectorRecord{op, 0, 0, 0};
        return;
    }
    const double ix = std::nearbyint(static_cast<double>(x / step));
    const double iy = std::nearbyint(static_cast<double>(y / step));
    WriteLaserPosition(x / step, y / step);
    r.LastMove = TVectorRecord{op, static_cast<float>(ix) * step, static_cast<float>(iy) * step, 0};
}

void WriteLaserArc() {
    TLaserRunState& r = LaserRun;
    if (Known(r.Type)) {
        if (r.LastMove.Op == 11) Line("PD");
        const float step = Step();
        const float cx = std::nearbyint(r.ArcMarker.X / step);
        const float cy = std::nearbyint(r.ArcMarker.Y / step);
        const float sweep = r.ArcMarker.Z;
        const double hundredths = static_cast<double>(sweep) * 18000.0 / std::numbers::pi;
        Line("AA" + Int(cx) + Sep() + Int(cy) + Sep() + Int(static_cast<float>(hundredths)));
        // The position goes to the arc's end about the centre as written.
        const float centreX = cx * step, centreY = cy * step;
        const float lx = r.LastMove.X, ly = r.LastMove.Y;
        const float radius = std::hypot(lx - centreX, ly - centreY);
        if (radius > 0) {
            float start = 0;
            AngleOnCircle(start, lx, ly, centreX, centreY, radius);
            float ex = lx, ey = ly;
            ArcEndPointFrom(ex, ey, lx, ly, radius, start, sweep);
            r.LastMove.X = ex;
            r.LastMove.Y = ey;
        }
        r.LastMove.Op = 10;
    }
    r.ArcMarker.Op = 0;
}

void WriteLaserEndBlock() {
    TLaserRunState& r = LaserRun;
    if (CalcErrorCode > 0 || !Known(r.Type)) return;
    Line("PU");
    Line(r.Type == 1 ? "VS200000" : "VS955000");
    Line("PA0,0");
    Line("EO3");
    Line("EO4");
    if (r.Type == 2) {
        Line("EO13");
        Line("EO14");
    }
    Line("EC");
}

void WriteLaserJob(const std::string& inputName, const std::string& outputName, int16_t type) {
    // Step 1: a fresh run; the type is remembered as the last one used.
    SerialStatus = 0;
    CalcErrorCode = 0;
    ResetLaserJob();
    TLaserRunState& r = LaserRun;
    r.Type = type;
    TOutputSettings s = ReadOutputSettings();
    if (s.LaserType != type) {
        s.LaserType = type;
        WriteOutputSettings(s);
    }
    r.Settings = s;
    // Step 2: the laser's frame and the arcs.
    std::string input = inputName;
    TVectorArray frame{};
    if (Known(type)) {
        TransformToLaserFrame(input, type, frame);
        if (CalcErrorCode == 0) FitArcsForHpgl(input);
        // Fitted arcs are a new file; without them the moved records are the job.
        if (input != kLaserFrameFile) FreeVectorArray(frame);
    }
    // Step 3: a point outside the work area (or a file error) ends the job.
    if (CalcErrorCode != 0) {
        FreeVectorArray(frame);
        return;
    }
    // Steps 4 to 6.
    r.CurrentSet = -1;
    r.ToolName.clear();
    r.Channel.FileMode = s.OutputDestination == 'J';
    r.Channel.OutputName = outputName;
    r.ArcMarker.Op = 0;
    r.LastMove = TVectorRecord{0, 0, 0, 0};
    if (ChooseLaserOutputFile(r.Channel)) {
        OpenLaserDestination(r.Channel);
        WriteLaserStartBlock();
        if (CalcErrorCode == 0) WriteLaserRecords(input, frame);
        WriteLaserEndBlock();
        CloseLaserDestination(r.Channel);
    }
    FreeVectorArray(frame);
}

// ---- Commands ------------------------------------------------------------------------------

void ExportLaserJob(const std::string& input) {
    const int16_t type = ReadLaserTypeSetting();
    if (type < -1 || type > 100) {
        ShowLaserMenu(input);
        return;
    }
    WriteStatusLine(1, Msg(kMsgLaserExport) + " Laser " + GetLaserTypeName(type), 261, 12);
    WriteLaserJob(input, "", type);
}

void ShowLaserMenu(const std::string& input) {
    WriteStatusLine(1, Msg(kMsgLaserExport) + " Laser", 261, 12);
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = CursorX;
        menu.Y = static_cast<int16_t>(CursorY - 32);
        menu.Title = Msg(kMsgLaserMenu);
        menu.Items[0] = GetLaserTypeName(1);
        menu.Items[1] = GetLaserTypeName(2);
        menu.Items[2] = Msg(kMsgLaserParameterSet);
        menu.Items[3] = Msg(kMsgLaserInterface);
        menu.Items[4] = Msg(kMsgLaserClamps);
        menu.ItemPictures[0] = "_TROTECLASER";
        menu.ItemPictures[1] = "_TROTECLASER";
        menu.ItemPictures[2] = "Parameter";
        menu.ItemPictures[3] = "Schnittstelle";
        menu.ItemPictures[4] = "Spannmittel";
        RunLaserMenuTestSeam(menu);
        switch (menu.Choice) {
            case 1:
            case 2: WriteLaserJob(input, "", menu.Choice); return;
            case 3: ChooseLaserParameterSet(); break;
            case 4: EditLaserInterface(); break;
            case 5: EditLaserClampOffsets(); break;
            default: return;
        }
    }
}

// ---- Forms ---------------------------------------------------------------------------------

void ChooseLaserParameterSet() {
    TOutputSettings s = ReadOutputSettings();
    TParamForm form{};
    form[0] = MakeParamField(Msg(kMsgLaserSetNumber), 'I', 2, std::clamp<int16_t>(s.LastLaserSet, 1, 16), 1, 16);
    RunParameterFormPlain(Msg(kMsgLaserParameterSet), form, 1);
    if (ExitCode(form) == 3) return;
    const int16_t number = static_cast<int16_t>(std::clamp(std::nearbyint(form[0].Value), 1.0f, 16.0f));
    s.LastLaserSet = number;
    EditLaserParameterSet(SetOf(s, number), number);
    WriteOutputSettings(s);
}

void EditLaserParameterSet(TLaserParameterSet& set, int16_t number) {
    auto field = [](int i) { return Msg(static_cast<int16_t>(kMsgLaserFirstField + i)); };
    TParamForm form{};
    form[0] = MakeParamField(field(0), 'S', 8, set.VL, 0.001f, 1.0f, 3);
    form[1] = MakeParamField(field(1), 'S', 8, set.VS, 0.001f, 1.0f, 3);
    form[2] = MakeParamField(field(2), 'I', 1, set.AV, 1, 9);
    form[3] = MakeParamField(field(3), 'I', 1, set.AC, 1, 9);
    form[4] = MakeParamField(field(4), 'S', 8, set.CA, 0, 45, 2);
    form[5] = MakeYesNoField(field(5), set.CM != 0, 5);
    form[6] = MakeParamField(field(6), 'S', 8, set.LC, 0, 100, 2);
    form[7] = MakeParamField(field(7), 'I', 5, set.LF, 1, 10000);
    form[8] = MakeParamField(field(8), 'S', 8, set.LP, 0, 100, 2);
    form[9] = MakeParamField(field(9), 'I', 4, set.TA, 1, 1000);
    form[10] = MakeParamField(field(10), 'I', 5, set.TB, 1000, 10000);
    form[11] = MakeParamField(field(11), 'S', 8, set.TC, 0, 10, 2);
    form[12] = MakeYesNoField(field(12), set.ED3 != 0, 5);
    form[13] = MakeYesNoField(field(13), set.ED4 != 0, 5);
    form[14] = MakeYesNoField(field(14), set.ED13 != 0, 5);
    form[15] = MakeYesNoField(field(15), set.ED14 != 0, 5);
    RunParameterFormPlain(Msg(kMsgLaserSetCaption) + " [WSt = " + std::to_string(number) + "]", form, 16);
    if (!Accepted(form)) return;
    auto i16 = [&form](int i) { return static_cast<int16_t>(std::nearbyint(form[i].Value)); };
    auto yes = [&form](int i) { return static_cast<uint8_t>(form[i].Value > 0.5f ? 1 : 0); };
    set.VL = form[0].Value;
    set.VS = form[1].Value;
    set.AV = i16(2);
    set.AC = i16(3);
    set.CA = form[4].Value;
    set.CM = yes(5);
    set.LC = form[6].Value;
    set.LF = i16(7);
    set.LP = form[8].Value;
    set.TA = i16(9);
    set.TB = i16(10);
    set.TC = form[11].Value;
    set.ED3 = yes(12);
    set.ED4 = yes(13);
    set.ED13 = yes(14);
    set.ED14 = yes(15);
}

void EditLaserInterface() {
    TOutputSettings s = ReadOutputSettings();
    TParamForm form{};
    form[0] = MakeYesNoField(Msg(1814), s.OutputDestination == 'J', 5);
    form[1] = MakeTextField(Msg(1112), 3, s.OutputFileExtension.str());
    form[2] = MakeParamField(Msg(143), 'I', 1, s.OutputPort, 1, 4);
    form[3] = MakeParamField(Msg(886), 'I', 5, static_cast<float>(s.OutputBaud), 1200, 38400);
    form[4] = MakeTextField(Msg(887), 1, std::string(1, static_cast<char>(s.OutputParity)));
    form[5] = MakeParamField(Msg(888), 'I', 1, s.OutputStopBits, 1, 2);
    form[6] = MakeParamField(Msg(889), 'I', 1, s.OutputByteSize, 7, 8);
    form[7] = MakeChoiceField(Msg(890), s.OutputHandshake, {" RTS/CTS", " DTR/DSR", "XON/XOFF", "      NO"}, 8,
                              TChoiceSetup::AsGiven);
    RunParameterFormPlain(Msg(kMsgLaserInterface), form, 8);
    if (!Accepted(form)) return;
    s.OutputDestination = form[0].Value == 1.0f ? 'J' : 'N';
    std::string extension = form[1].TextValue.str();
    TrimTrailingBlanks(extension);
    if (extension.size() > 3) extension.resize(3);
    UpperCaseGerman(extension);
    s.OutputFileExtension = extension;
    s.OutputPort = static_cast<uint8_t>(std::nearbyint(form[2].Value));
    s.OutputBaud = static_cast<int32_t>(std::nearbyint(form[3].Value));
    const std::string parity = form[4].TextValue.str();
    if (!parity.empty()) {
        const char p = static_cast<char>(parity[0] >= 'a' && parity[0] <= 'z' ? parity[0] - 'a' + 'A' : parity[0]);
        if (p == 'E' || p == 'N' || p == 'O') s.OutputParity = static_cast<uint8_t>(p);
    }
    s.OutputStopBits = static_cast<uint8_t>(std::nearbyint(form[5].Value));
    s.OutputByteSize = static_cast<uint8_t>(std::nearbyint(form[6].Value));
    s.OutputHandshake = static_cast<uint8_t>(std::nearbyint(form[7].Value));
    s.OutputCharDelay = 0;
    WriteOutputSettings(s);
}

void EditLaserClampOffsets() {
    TOutputSettings s = ReadOutputSettings();
    TParamForm form{};
    form[0] = MakeParamField(Msg(947), 'S', 8, s.LaserClampOffsetX, -15, 10000, 3);
    form[1] = MakeParamField(Msg(948), 'S', 8, s.LaserClampOffsetY, -15, 10000, 3);
    RunParameterFormPlain(Msg(kMsgLaserClamps), form, 2);
    if (!Accepted(form)) return;
    s.LaserClampOffsetX = form[0].Value;
    s.LaserClampOffsetY = form[1].Value;
    WriteOutputSettings(s);
}

}  // namespace zevo
