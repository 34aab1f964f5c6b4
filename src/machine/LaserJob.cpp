#include "machine/LaserJob.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <thread>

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
#include "machine/LaserMoveLines.h"
#include "machine/SerialLink.h"
#include "platform/UserSettings.h"
#include "ui/ParamForms.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "platform/SystemInfo.h"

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

// The laser's frame: X grows from the plate's left edge, Y downwards from its top edge, both
// shifted by the clamp offsets; the work area is width x height from that origin.
struct TLaserFrame {
    float OffsetX = 0, OffsetY = 0;
    float Width = 0, Height = 0;
};

TLaserFrame LaserFrameOf(int16_t type) {
    const TOutputSettings& s = LaserRun.Settings;
    TLaserFrame frame;
    frame.OffsetX = -PlateRect.X1 + s.LaserClampOffsetX;
    frame.OffsetY = PlateRect.Y2 + s.LaserClampOffsetY;
    GetLaserWorkArea(type, frame.Width, frame.Height);
    return frame;
}

// Moves one record into the frame: the points of ops 10, 11, 12 and 27, and the centre of
// an arc marker (whose sweep turns round with the mirrored Y). False for a point outside
// the work area (the point is moved all the same).
bool MoveIntoFrame(TVectorRecord& r, const TLaserFrame& frame) {
    if (r.Op == 19) {
        r.X = frame.OffsetX + r.X;
        r.Y = frame.OffsetY - r.Y;
        r.Z = -r.Z;
        return true;
    }
    if (r.Op != 10 && r.Op != 11 && r.Op != 12 && r.Op != 27) return true;
    r.X = frame.OffsetX + r.X;
    r.Y = frame.OffsetY - r.Y;
    return r.X >= 0 && r.Y >= 0 && r.X <= frame.Width && r.Y <= frame.Height;
}

// Moves the records up to the first point outside the work area (that one included); false
// when there is such a point. The records after it stay as they are.
bool MoveBlockIntoFrame(TVectorRecord* records, int32_t count, const TLaserFrame& frame) {
    for (int32_t i = 0; i < count; ++i)
        if (!MoveIntoFrame(records[i], frame)) return false;
    return true;
}

void WarnOutsideWorkArea() {
    ShowWarning(Msg(kMsgLaserOutside) + " " + Msg(kMsgLaserOutside2));
    CalcErrorCode = 1;
}

// The frame file from an input that is that file itself: read whole, then written over.
void TransformFrameFileInPlace(const std::string& input, const TLaserFrame& frame) {
    TVectorArray array{};
    LoadVectorArray(input, array);
    if (array.Records != nullptr && !MoveBlockIntoFrame(array.Records, array.Count, frame)) WarnOutsideWorkArea();
    int32_t written = 0;
    if (array.Records != nullptr) {
        SaveVectorArray(kLaserFrameFile, array, written);
    } else {
        CreateEmptyFile(kLaserFrameFile);
    }
    FreeVectorArray(array);
}

// Runs op, keeping a CalcErrorCode it sets apart in code (the last one wins) and leaving
// the pending code as it was.
template <typename Op>
void KeepErrorApart(int16_t& code, Op op) {
    const int16_t pending = CalcErrorCode;
    CalcErrorCode = 0;
    op();
    if (CalcErrorCode != 0) code = CalcErrorCode;
    CalcErrorCode = pending;
}

// The records of ops 10, 11, 12 and 27 (and the arc markers) into the laser's frame, written
// to kLaserFrameFile, which is the job's input from then on. The input is read, moved and
// written block by block; the first point outside the work area ends the moving (the rest
// is written as it is), and once the input is read whole the warning (2955 + 1170) shows and
// CalcErrorCode becomes 1. An input that cannot be read whole gives an empty frame file and
// no warning. A failure of the frame file's own routines sets its code after that 1.
void TransformToLaserFrame(std::string& input, int16_t type, TVectorRecord* block) {
    const TLaserFrame frame = LaserFrameOf(type);
    if (ExpandPath(input) == ExpandPath(kLaserFrameFile)) {
        TransformFrameFileInPlace(input, frame);
        input = kLaserFrameFile;
        return;
    }
    TFileVar in;
    AssignFileChecked(in, input);
    ResetFileChecked(in, sizeof(TVectorRecord), 0);
    input = kLaserFrameFile;
    if (!in.IsOpen()) {
        CreateEmptyFile(kLaserFrameFile);
        return;
    }
    const int32_t count = FileSizeChecked(in);
    if (count <= 0) {
        CloseFileChecked(in);
        CreateEmptyFile(kLaserFrameFile);
        return;
    }
    int16_t frameError = 0;
    TFileVar out;
    KeepErrorApart(frameError, [&out] {
        AssignFileChecked(out, kLaserFrameFile);
        RewriteFileChecked(out, sizeof(TVectorRecord));
    });
    bool inside = true, writing = out.IsOpen(), whole = true;
    for (int32_t done = 0; done < count;) {
        const int32_t wanted = std::min<int32_t>(kBlockRecords, count - done);
        int32_t read = 0;
        BlockReadLong(in, block, wanted, read);
        if (read < wanted) {
            whole = false;
            break;
        }
        if (inside) inside = MoveBlockIntoFrame(block, read, frame);
        if (writing) {
            int32_t written = 0;
            KeepErrorApart(frameError, [&] { BlockWriteLong(out, block, read, written); });
            writing = written == read;
        }
        done += read;
    }
    CloseFileChecked(in);
    if (out.IsOpen()) KeepErrorApart(frameError, [&out] { CloseFileChecked(out); });
    if (!whole) {
        // As a file that could not be loaded: no records for the job.
        CreateEmptyFile(kLaserFrameFile);
        return;
    }
    if (!inside) WarnOutsideWorkArea();
    if (frameError != 0) CalcErrorCode = frameError;
}

// ---- Records -------------------------------------------------------------------------------

// A pen or tool number of a record, rounded; values far out (or not numbers) end at the
// limits of the set numbers all the same.
int32_t SetNumber(float value) {
    if (!(value > -100.0f)) return 0;
    if (value > 100.0f) return 100;
    return static_cast<int32_t>(std::nearbyint(value));
}

// The move line of the two rounded step counts. A file takes it straight into the channel's
// buffer, flushed first when the line would not fit behind the fill count (as WriteLaserLine
// does); the port gets it through WriteLaserLine.
void WriteLaserPosition(float x, float y) {
    TLaserChannel& c = LaserRun.Channel;
    const char separator = static_cast<char>(LaserRun.Settings.CoordinateSeparator);
    if (c.FileMode && c.Fill <= kHpglBufferSize - kLongestMoveLine) {
        char* const start = LaserBufferOf(c) + c.Fill;
        const auto length = static_cast<int32_t>(PutMoveLine(start, x, y, separator) - start);
        if (c.Fill < kHpglBufferSize - length) {
            c.Fill += length;
            return;
        }
        // The buffer before the line goes out first; the line then starts the buffer.
        MakeRoomInLaserBuffer(c);
        std::memmove(LaserBufferOf(c), start, static_cast<size_t>(length));
        c.Fill = length;
        return;
    }
    char text[kLongestMoveLine];
    const auto length = static_cast<size_t>(PutMoveLine(text, x, y, separator) - text);
    WriteLaserLine(c, std::string_view(text, length - 2));
}

// The pen line before a move (op 10 or 12 after a lifted pen "PD", op 11 or 27 after a cut
// "PU") and the op the move is kept with (27 as 11); 0 when the move is skipped (op as the
// last one and within one step of it both ways) or op is no move (LastMove is then op at
// 0, 0).
uint8_t StartLaserMove(TLaserRunState& r, uint8_t op, float x, float y) {
    const float step = Step();
    if (op == r.LastMove.Op && std::fabs(x - r.LastMove.X) <= step && std::fabs(y - r.LastMove.Y) <= step) return 0;
    const uint8_t last = r.LastMove.Op;
    if (op == 10 || op == 12) {
        if (last == 0 || last == 11 || last == 27) Line("PD");
        return op;
    }
    if (op == 11 || op == 27) {
        if (last == 10 || last == 12) Line("PU");
        return 11;
    }
    r.LastMove = TVectorRecord{op, 0, 0, 0};
    return 0;
}

// WriteLaserMove of record i of a block with its line made ahead.
void WritePreparedMove(const TVectorRecord& rec, const TPreparedMoves& moves, int32_t i) {
    TLaserRunState& r = LaserRun;
    if (!Known(r.Type)) return;
    const uint8_t kept = StartLaserMove(r, rec.Op, rec.X, rec.Y);
    if (kept == 0) return;
    const float ix = moves.X[i], iy = moves.Y[i];
    const int32_t length = moves.Length[i];
    TLaserChannel& c = r.Channel;
    if (length == 0) {
        WriteLaserPosition(ix, iy);
    } else if (c.FileMode) {
        if (c.Fill >= kHpglBufferSize - length) MakeRoomInLaserBuffer(c);
        char* const at = LaserBufferOf(c) + c.Fill;
        // The whole slot when it fits: a copy of fixed length.
        if (c.Fill <= kHpglBufferSize - kSmallMoveLine) {
            std::memcpy(at, moves.Text[i], kSmallMoveLine);
        } else {
            std::memcpy(at, moves.Text[i], static_cast<size_t>(length));
        }
        c.Fill += length;
    } else {
        WriteLaserLine(c, std::string_view(moves.Text[i], static_cast<size_t>(length - 2)));
    }
    const float step = Step();
    r.LastMove = TVectorRecord{kept, ix * step, iy * step, 0};
}

void HandleLaserRecord(const TVectorRecord& rec, const TPreparedMoves& moves, int32_t i) {
    TLaserRunState& r = LaserRun;
    switch (rec.Op) {
        case 10:
        case 11:
        case 12:
            if (rec.Op != 11 && r.ArcMarker.Op == 19) WriteLaserArc();
            WritePreparedMove(rec, moves, i);
            return;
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

// The records of the job from the file input, read block by block; the move lines of a
// block are made (TMovePreparer) while the block before is written.
void WriteLaserRecords(const std::string& input) {
    TFileVar f;
    AssignFileChecked(f, input);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    if (!f.IsOpen()) return;
    const int32_t count = FileSizeChecked(f);
    if (count <= 0) {
        CloseFileChecked(f);
        return;
    }
    StartProgress(count);
    const auto records = std::make_unique_for_overwrite<TVectorRecord[]>(2 * kBlockRecords);
    const auto moves = std::make_unique_for_overwrite<TPreparedMoves[]>(2);
    int32_t got[2] = {0, 0};
    int32_t asked = 0;
    bool whole = true;
    // Reads the next block into slot; false when nothing came.
    auto readBlock = [&](int slot) {
        const int32_t wanted = std::min<int32_t>(kBlockRecords, count - asked);
        BlockReadLong(f, records.get() + slot * kBlockRecords, wanted, got[slot]);
        asked += wanted;
        whole = got[slot] == wanted;
        return got[slot] > 0;
    };
    // Two threads make the lines of a block, one half each: together they keep pace with the
    // writing. With fewer than three processors (or one block) the lines are made in turn.
    const float step = Step();
    const auto separator = static_cast<char>(LaserRun.Settings.CoordinateSeparator);
    const bool threaded = count > kBlockRecords && platform::UsableCpuCount() > 2;
    TMovePreparer first(step, separator, threaded), second(step, separator, threaded);
    auto start = [&](int s) {
        const TVectorRecord* block = records.get() + s * kBlockRecords;
        first.Start(block, 0, got[s] / 2, moves[s]);
        second.Start(block, got[s] / 2, got[s], moves[s]);
    };
    auto wait = [&] {
        first.Wait();
        second.Wait();
    };
    int slot = 0;
    bool have = readBlock(slot);
    if (have) start(slot);
    int32_t i = 0;
    while (have) {
        const bool more = whole && asked < count && readBlock(1 - slot);
        wait();
        if (more) start(1 - slot);
        const TVectorRecord* block = records.get() + slot * kBlockRecords;
        bool stopped = false;
        for (int32_t j = 0; j < got[slot]; ++j, ++i) {
            HandleLaserRecord(block[j], moves[slot], j);
            if ((i & 0x3FF) == 0) StepProgressBar(i);
            // The keyboard is asked every 256 records (it is looked at every 10 ms at most
            // anyway), the link after every record.
            if (((i & 0xFF) == 0 && EscapePressed()) || SerialStatus > 0) {
                CalcErrorCode = 1;
                stopped = true;
                break;
            }
        }
        if (stopped) break;
        have = more;
        slot = 1 - slot;
    }
    wait();
    CloseFileChecked(f);
    StepProgressBar(count);
}

}  // namespace

// ---- Names and settings --------------------------------------------------------------------

std::string GetLaserTypeName(int16_t type) {
    switch (type) {
        case 1: return "Trotec Speedy";
        case 2: return "Trotec Professional";
        default: return GetMessageText(kMsgUnknownKind, -39);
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
    const uint8_t kept = StartLaserMove(r, op, x, y);
    if (kept == 0) return;
    const float step = Step();
    const float ix = RoundToSteps(x / step);
    const float iy = RoundToSteps(y / step);
    WriteLaserPosition(ix, iy);
    r.LastMove = TVectorRecord{kept, ix * step, iy * step, 0};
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
    // One block of records, read and written over by the frame and the records in turn.
    const auto block = std::make_unique_for_overwrite<TVectorRecord[]>(kBlockRecords);
    if (Known(type)) {
        TransformToLaserFrame(input, type, block.get());
        if (CalcErrorCode == 0) FitArcsForHpgl(input);
    }
    // Step 3: a point outside the work area (or a file error) ends the job.
    if (CalcErrorCode != 0) return;
    // Steps 4 to 6.
    r.CurrentSet = -1;
    r.ToolName.clear();
    r.Channel.FileMode = s.OutputDestination == 'J';
    GatherLaserWrites(r.Channel);
    r.Channel.OutputName = outputName;
    r.ArcMarker.Op = 0;
    r.LastMove = TVectorRecord{0, 0, 0, 0};
    if (ChooseLaserOutputFile(r.Channel)) {
        OpenLaserDestination(r.Channel);
        WriteLaserStartBlock();
        if (CalcErrorCode == 0) WriteLaserRecords(input);
        // The bytes flushed so far reach the file before the end block looks for an error.
        WriteGatheredLaserBytes(r.Channel);
        WriteLaserEndBlock();
        CloseLaserDestination(r.Channel);
    }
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
