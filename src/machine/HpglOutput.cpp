/*
 * Turns a job file of vector records into HP-GL for one dialect, with the menu, option forms and
 * settings checks that lead up to it. WriteMachineHpgl prepares the run and opens the destination,
 * RunRecords reads the file block by block, and HandleRecord turns records into moves, speeds,
 * arcs and tool changes while tracing them on the screen. What one record leaves for the next
 * (feeds, depths, wanted tool, pending plunge or arc) lives in the global HpglRun, so header
 * records must come before the moves they govern. Settings pass between forms and job through the
 * stored output settings, which are therefore read again after a form.
 */
#include "machine/HpglOutput.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecordDecode.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "machine/HpglChannel.h"
#include "machine/HpglDialects.h"
#include "machine/OutputSettingsPages.h"
#include "machine/SerialLink.h"
#include "toolpath/SnapAndConvert.h"
#include "tooltable/ToolLibrary.h"
#include "ui/ChoiceMenus.h"
#include "ui/HelpViewer.h"
#include "ui/Markers.h"
#include "ui/ParamForms.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr uint16_t kTraceColour = 13;
constexpr int kTraceDrawMode = 13;

// Dialects whose zero is the material surface, so that a lift has negative Z. The displayed names
// are no guide: 16, shown as "Roland 2D", belongs here, while 0 and 7, shown as 3D, do not.
bool IsFrame3D(int16_t dialect) {
    switch (dialect) {
        case 5: case 6: case 8: case 9: case 10: case 11: case 13: case 14: case 16: case 17: return true;
        default: return false;
    }
}

// ---- Option forms --------------------------------------------------------------------------

std::string Msg(int16_t number) { return GetMessageText(number, -39); }

TParamField YesNo(int16_t caption, uint8_t flag) { return MakeYesNoField(Msg(caption), flag == 'J', 5); }

TParamField Choice(int16_t caption, float value, const std::vector<std::string>& items) {
    return MakeChoiceField(Msg(caption), value, items, 8, TChoiceSetup::AsGiven);
}

// Inverse of YesNo: exactly 1 is stored as 'J', any other field value as 'N'.
uint8_t FlagOf(const TParamField& f) { return f.Value == 1.0f ? 'J' : 'N'; }

// Runs the form; false when cancelled.
bool RunOptionForm(TParamForm& form, int16_t count) {
    RunParameterFormPlain(GetMessageText(kMsgHpglOptionsCaption, -39), form, count);
    return ExitCode(form) != 3;
}

// ---- The record loop --------------------------------------------------------------------------

// A point deeper than 0.001 below zero whose depth changes by more than 0.001 and by more
// than five times its distance in X and Y from the last position.
bool IsSteepPlunge(const TVectorRecord& point, const THpglMove& last) {
    // The change counts in both directions, so a rise that ends below zero can be steep too. With
    // 1 mm of travel in the plane, going from Z 0 to 6 is steep (6 > 5), going to 4 is not.
    const float dz = std::fabs(point.Z - last.Z);
    return point.Z > 0.001f && dz > 0.001f && dz > 5.0f * std::hypot(point.X - last.X, point.Y - last.Y);
}

// Also converts form values. NaN and infinities give 0, and the limits are applied before the cast
// because converting an out-of-range float to an integer is undefined. In the default rounding
// mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int16_t RoundedTool(float value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<int16_t>(std::clamp(std::nearbyint(value), -32768.0f, 32767.0f));
}

// WriteHpglArc clears the marker, so an arc is handled once. Moving the screen position to the
// arc's end keeps the caller's following LineToWorld from drawing the chord.
void ArcOnScreen(float x, float y) {
    WriteHpglArc();
    DrawBoxMarker(1, x, y);
    MoveToWorld(x, y);
}

// Takes the record by reference because op 12 shifts its Z in place. Positioning (op 11) only
// notes that a plunge is due; the next cutting record carries it out, since an op 12 record brings
// its own depth.
void HandleRecord(TVectorRecord& rec) {
    THpglRunState& r = HpglRun;
    // Both frames span the same stroke. With clearance 2 and depth 3, the 3D frame lifts to -2 and
    // cuts at 3; the other one lifts to 0 and cuts at 5, its zero lying at the clearance height.
    const float lift = r.Frame3D ? -r.Clearance : 0.0f;
    const float cutDepth = r.Frame3D ? r.Depth : r.Depth2D;
    const float x = rec.X, y = rec.Y;
    switch (rec.Op) {
        case 10:
            if (r.PlungePending) {
                r.PlungePending = false;
                // Dialect 12 gets no separate plunge move, but the flag is cleared all the same,
                // so the next op 11 lifts again.
                if (r.Dialect != 12) {
                    WriteHpglSpeed(r.PlungeFeed);
                    WriteHpglMove(10, r.LastMove.X, r.LastMove.Y, cutDepth);
                }
            }
            WriteHpglSpeed(r.Feed);
            // Must follow the plunge and the feed, so that the arc starts at depth and runs at
            // cutting speed.
            if (r.ArcMarker.Op == 19) ArcOnScreen(x, y);
            LineToWorld(x, y);
            WriteHpglMove(10, x, y, cutDepth);
            return;
        case 11:
            // Lifts at the old position before any sideways travel. With a plunge still pending
            // nothing has been cut since the last positioning, so no lift is needed; dialect 14
            // gets none here at all.
            if (!r.PlungePending && r.Dialect != 14) WriteHpglMove(11, r.LastMove.X, r.LastMove.Y, lift);
            MoveToWorld(x, y);
            WriteHpglToolChange(r.WantedTool);
            // The first approach travels at the safety height and only then comes down to the lift
            // height. In the 3D frame, safety height 5 and clearance 2 give a move to -5 followed
            // by one to -2 at the same point.
            if (r.FirstContour) {
                // For dialect 9 the flag is off during the safety move and on again for the one
                // after it, so WriteHpglMove treats the second as the first move.
                if (r.Dialect == 9) r.FirstMovePending = false;
                WriteHpglMove(11, x, y, -r.SafetyHeight);
                if (r.Dialect == 9) r.FirstMovePending = true;
                r.FirstContour = false;
            }
            WriteHpglMove(11, x, y, lift);
            // Dialect -1 stays out: its first cut is written without a plunge of its own, and
            // later op 11 records lift every time.
            r.PlungePending = r.Dialect >= 0 && r.Dialect <= 17;
            return;
        case 12: {
            // Moves the depth into the frame whose zero is the clearance height: Z 3 with
            // clearance 2 becomes 5. It has to happen before IsSteepPlunge, which compares it with
            // the already shifted LastMove.
            if (!r.Frame3D) rec.Z += r.Clearance;
            const float z = rec.Z;
            // An arc needs the tool at depth before it starts, so a pending plunge is written
            // first at the old X and Y. Without an arc the plunge merges into the move itself, and
            // its steepness picks the feed.
            if (r.ArcMarker.Op == 19) {
                if (r.PlungePending) {
                    WriteHpglSpeed(r.PlungeFeed);
                    WriteHpglMove(12, r.LastMove.X, r.LastMove.Y, z);
                }
                WriteHpglSpeed(r.Feed);
                ArcOnScreen(x, y);
            }
            r.PlungePending = false;
            LineToWorld(x, y);
            WriteHpglSpeed(IsSteepPlunge(rec, r.LastMove) ? r.PlungeFeed : r.Feed);
            // Passed on as op 10 like a flat cut; op 12 reaches the writer only for the plunge
            // before an arc.
            WriteHpglMove(10, x, y, z);
            return;
        }
        // Kept until the next op 10 or 12, whose X and Y are the arc's end. A second marker before
        // that replaces the first.
        case 19: r.ArcMarker = rec; return;
        case 27:
            MoveToWorld(x, y);
            WriteHpglToolChange(r.WantedTool);
            WriteHpglMove(27, x, y, rec.Z);
            return;
        case 128:
            if (rec.X >= 0) {
                // Pen numbers count from 0 and tools from 1, so X 0 asks for tool 1. The change is
                // only noted here and is written at the next op 11 or 27, after the lift.
                if (!HandleIncludeMarker(rec)) r.WantedTool = static_cast<int16_t>(RoundedTool(rec.X) + 1);
            } else {
                // A negative X marks a rotary record, with the axis value in Y.
                WriteHpglRotaryPosition(rec.Y);
            }
            return;
        default: break;
    }
    if (rec.Op < 150 || rec.Op > 157) return;
    ReadToolHeaderRecord(rec, r.ToolRecord);
    switch (rec.Op) {
        // The name arrives in two parts: 152 starts it afresh and 153 appends, so 152 must come
        // first. The result is cut to 40 characters.
        case 152: r.ToolName = ToolHeaderNamePart(rec).str(); break;
        case 153:
            r.ToolName += ToolHeaderNamePart(rec).str();
            if (r.ToolName.size() > 40) r.ToolName.resize(40);
            break;
        case 155: r.PlungeFeed = rec.Z; break;
        case 156:
            r.Feed = rec.X;
            r.Depth = rec.Y;
            r.Clearance = rec.Z;
            // Depth measured from the clearance height, for the dialects outside the 3D frame.
            r.Depth2D = rec.Y + rec.Z;
            break;
        case 157:
            r.Spindle = rec.X;
            // Here the tool number is stored as it stands, without the 1 that op 128 adds.
            r.WantedTool = RoundedTool(rec.Z);
            break;
        default: break;
    }
}

// An input with one record or none returns before the channel is opened, so no end block is
// written either.
void RunRecords(const std::string& input) {
    THpglRunState& r = HpglRun;
    const int32_t count = GetRecordCount(input);
    if (count <= 1 || r.Aborted) return;
    RecordBufferHold hold;
    uint8_t channel = 0;
    OpenChannel(input, 1, channel, 0);
    if (channel == 0) return;
    StartProgress(count);
    int32_t done = 0;
    uint16_t read = 0;
    // A block that is not full marks the end of the file. If the record count is an exact multiple
    // of the block size, one more read returns 0 records and ends the loop.
    do {
        ReadChannel(channel, kBlockRecords, read);
        done += read;
        StepProgressBar(done);
        SetDrawMode(kTraceDrawMode, kTraceColour);
        for (uint16_t i = 0; i < read; ++i) {
            HandleRecord(RecordBuffer[i]);
            // Tested after each record so that a stop takes effect within a block; Aborted then
            // also ends the outer loop.
            if (EscapePressed() || SerialStatus > 0) {
                r.Aborted = true;
                break;
            }
            if (CalcErrorCode == -1) {
                // The link's wait notice wrote to the screen: the trace starts again.
                SetDrawMode(kTraceDrawMode, kTraceColour);
                MoveToWorld(r.LastMove.X, r.LastMove.Y);
                CalcErrorCode = 0;
            }
        }
    } while (read == kBlockRecords && !r.Aborted);
    WriteHpglEndBlock();
    CloseChannel(channel);
}

bool SerialSettingsDiffer(const TOutputSettings& s, int32_t baud, char parity, uint8_t byteSize, uint8_t handshake) {
    return s.OutputBaud != baud || s.OutputParity != static_cast<uint8_t>(parity) || s.OutputByteSize != byteSize ||
           s.OutputHandshake != handshake;
}

void WarnSettingsMismatch() { ShowWarning(Msg(kMsgHpglSettingsMismatch) + "\r\n" + Msg(kMsgHpglSettingsMismatch2)); }

}  // namespace

// ---- Option forms --------------------------------------------------------------------------------

bool EditPortatecOptions() {
    // Returns false only on cancel, which makes WriteMachineHpgl drop the job. An unchanged form
    // counts as accepted and skips the write. Results are fetched by index, so the field order
    // must match the assignments below.
    TOutputSettings s = ReadOutputSettings();
    TParamForm form{};
    form[0] = YesNo(921, s.OutputFlagA);
    form[1] = YesNo(922, s.OutputFlagB);
    form[2] = Choice(2016, s.Dialect4Choice,
                     {Msg(2017), Msg(2018), "      #1", "      #2", "      #3", "      #4", "      #5", "      #6",
                      "      #7", "      #8", Msg(2019)});
    form[3] = Choice(2020, s.Dialect4Choice2, {Msg(2021), Msg(2022), ""});
    // The third choice is an empty item, which would end the list: a blank stands for it.
    form[3].ChoiceList->Items[2] = " ";
    if (!RunOptionForm(form, 4)) return false;
    if (Changed(form) == 0) return true;
    s.OutputFlagA = FlagOf(form[0]);
    s.OutputFlagB = FlagOf(form[1]);
    s.Dialect4Choice = RoundedTool(form[2].Value);
    s.Dialect4Choice2 = static_cast<uint8_t>(RoundedTool(form[3].Value));
    WriteOutputSettings(s);
    return true;
}

bool EditMultiCamOptions() {
    TOutputSettings s = ReadOutputSettings();
    TParamForm form{};
    form[0] = YesNo(945, s.Dialect9Switch);
    if (!RunOptionForm(form, 1)) return false;
    s.Dialect9Switch = FlagOf(form[0]);
    WriteOutputSettings(s);
    return true;
}

bool EditZuendMLineOptions() {
    TOutputSettings s = ReadOutputSettings();
    TParamForm form{};
    form[0] = YesNo(925, s.Dialect6Switch);
    if (!RunOptionForm(form, 1)) return false;
    s.Dialect6Switch = FlagOf(form[0]);
    WriteOutputSettings(s);
    return true;
}

// OutputFlagA and OutputFlagB are shared with EditPortatecOptions, and EditZuend2DOptions uses the
// first too, so a change here shows up in those forms.
bool EditVhfOutputOptions() {
    TOutputSettings s = ReadOutputSettings();
    TParamForm form{};
    form[0] = YesNo(921, s.OutputFlagA);
    form[1] = YesNo(922, s.OutputFlagB);
    if (!RunOptionForm(form, 2)) return false;
    s.OutputFlagA = FlagOf(form[0]);
    s.OutputFlagB = FlagOf(form[1]);
    WriteOutputSettings(s);
    return true;
}

bool EditZuend2DOptions() {
    TOutputSettings s = ReadOutputSettings();
    TParamForm form{};
    form[0] = YesNo(3437, s.OutputFlagC);
    form[1] = YesNo(921, s.OutputFlagA);
    form[2] = MakeParamField(Msg(3438), 'I', 8, s.Dialect15Values[0], 0, 1000);
    form[3] = MakeParamField(Msg(3439), 'I', 8, s.Dialect15Values[1], 11, 44);
    if (!RunOptionForm(form, 4)) return false;
    s.OutputFlagC = FlagOf(form[0]);
    s.OutputFlagA = FlagOf(form[1]);
    s.Dialect15Values[0] = RoundedTool(form[2].Value);
    s.Dialect15Values[1] = RoundedTool(form[3].Value);
    WriteOutputSettings(s);
    return true;
}

// ---- Pre-conversions --------------------------------------------------------------------------------

void FitArcsForHpgl(std::string& input) {
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    if (!(general.ArcFitTolerance > 0)) return;
    // An input without records gives no target: the output starts from an empty file.
    CreateEmptyFile(kScratchFile);
    SnapAndConvertVectorFile(input, kScratchFile, 2, 10000.0f, general.ArcFitTolerance,
                             2.0f * std::numbers::pi_v<float>);
    input = kScratchFile;
}

// Negating both axes turns the job by 180 degrees about the origin: (10, -4) becomes (-10, 4).
// Only moves are touched, because in header and pen-change records X and Y hold feeds, depths or
// tool numbers. The result goes to a file of its own, which WriteMachineHpgl deletes after the
// run.
void NegateJobXY(std::string& input) {
    TVectorArray array;
    LoadVectorArray(input, array);
    for (int32_t i = 0; i < array.Count; ++i) {
        TVectorRecord& rec = array.Records[i];
        if (rec.Op == 10 || rec.Op == 11 || rec.Op == 12 || rec.Op == 27) {
            rec.X = -rec.X;
            rec.Y = -rec.Y;
        }
    }
    int32_t written = 0;
    SaveVectorArray(kHpglNegatedFile, array, written);
    FreeVectorArray(array);
    input = kHpglNegatedFile;
}

// ---- The job ------------------------------------------------------------------------------------------

int16_t ReadHpglDialectSetting() { return ReadOutputSettings().LastHpglDialect; }

std::string GetHpglDialectName(int16_t dialect) {
    switch (dialect) {
        case -1: return "HPGL (2D)";
        case 0: return "PERITEC (3D)";
        case 1: return "SEI " + Msg(2352);
        case 2: return "PERITEC (2,5D)";
        case 3: return "SEI " + Msg(2353);
        case 4: return "PORTATEC";
        case 5: return "TEETZ 3D";
        case 6: return "Z\x81nd M-Line 3D";
        case 7: return "Mimaki 3D";
        case 8: return "Roland 3D";
        case 9: return "MultiCam";
        case 10: return "vhf CNC 950";
        case 11: return "TEETZ Mimaki";
        case 12: return "Gravograph 2D";
        case 13: return "Gravograph 3D";
        case 14: return "VISION";
        case 15: return "Z\x81nd 2D";
        case 16: return "Roland 2D";
        default: return GetMessageText(kMsgUnknownKind, -39);
    }
}

void WriteMachineHpgl(const std::string& inputName, const std::string& outputName, int16_t dialect) {
    // Step 1: a fresh run; the dialect is remembered as the last one used.
    SerialStatus = 0;
    CalcErrorCode = 0;
    ResetHpglChannel();
    THpglRunState& r = HpglRun;
    r.Dialect = dialect;
    TOutputSettings s = ReadOutputSettings();
    // Stored before a form is shown, so the dialect is remembered even if the job is then
    // cancelled.
    if (s.LastHpglDialect != dialect) {
        s.LastHpglDialect = dialect;
        WriteOutputSettings(s);
    }
    // Step 2, 3: the dialect's preparation; a cancelled form ends the job at once.
    r.LastMove = THpglMove{};
    std::string input = inputName;
    switch (dialect) {
        case 4:
            // A step of 0.0028 is within the tolerance and stays, while 0.01 is replaced. The
            // write must come before the form, which reads the settings anew and would otherwise
            // save the old step again.
            if (std::fabs(s.PlotterStep - 0.0025f) > 0.0005f) {
                ShowWarning(Msg(kMsgHpglStepForced));
                s.PlotterStep = 0.0025f;
                WriteOutputSettings(s);
            }
            if (!EditPortatecOptions()) return;
            FitArcsForHpgl(input);
            r.LastMove.Op = 0;
            break;
        case 6:
            if (!EditZuendMLineOptions()) return;
            break;
        case 9:
            if (!EditMultiCamOptions()) return;
            FitArcsForHpgl(input);
            break;
        case 10:
            if (!EditVhfOutputOptions()) return;
            break;
        case 14: FitArcsForHpgl(input); break;
        case 15:
            if (!EditZuend2DOptions()) return;
            break;
        case 17: NegateJobXY(input); break;
        default: break;
    }
    // Step 4: the settings as the forms left them.
    r.Settings = ReadOutputSettings();
    r.Frame3D = IsFrame3D(dialect);
    // At least 0.5 mm: a setting of 0 gives 0.5, a setting of 5 stays 5.
    r.SafetyHeight = std::max(+r.Settings.SafetyHeight, 0.5f);
    r.Destination = r.Settings.OutputDestination == 'D'   ? kHpglToPrinter
                    : r.Settings.OutputDestination == 'J' ? kHpglToFile
                                                          : kHpglToPort;
    r.OutputName = outputName;
    // Steps 5 to 8.
    if (ChooseHpglDestination()) {
        OpenHpglDestination();
        WriteHpglStartBlock();
        RunRecords(input);
        CloseHpglDestination();
    }
    // Outside the block above, so the temporary file also goes when no destination was chosen.
    if (dialect == 17) DeleteFileIfExists(kHpglNegatedFile);
    // Step 9.
    if (SerialStatus > 0) ShowWarning(Msg(kMsgHpglLinkError));
}

// Compares the stored settings with what the dialect expects and opens the matching form on a
// difference. The result is not tested again, so the job continues with whatever the user leaves
// there.
void CheckHpglDialectSettings(int16_t dialect) {
    TOutputSettings s = ReadOutputSettings();
    bool mismatch = false;
    const char sep = static_cast<char>(s.CoordinateSeparator);
    if (dialect == 8 || dialect == 16) mismatch = sep != ',';
    // The step must round to 1 in thousandths: 0.0014 passes, 0.002 does not.
    if (dialect == 10) mismatch = sep != ',' || std::nearbyint(s.PlotterStep * 1000.0f) != 1.0f;
    if (dialect == 12 || dialect == 13) mismatch = sep != ' ';
    if (mismatch) {
        WarnSettingsMismatch();
        EditHpglOutputOptions();
    }
    // Read again because the form above may have changed the destination. Output to a file uses no
    // serial line, so its settings do not matter then.
    s = ReadOutputSettings();
    if (s.OutputDestination == 'J') return;
    mismatch = false;
    if (dialect == 8 || dialect == 11 || dialect == 16) mismatch = SerialSettingsDiffer(s, 9600, 'N', 8, 1);
    if (dialect == 12 || dialect == 13) mismatch = SerialSettingsDiffer(s, 19200, 'O', 8, 1);
    if (mismatch) {
        WarnSettingsMismatch();
        EditOutputPortSettings();
    }
}

// The menu's way into a job; ExportMachineHpgl repeats the last dialect without these checks.
void CheckAndWriteMachineHpgl(int16_t dialect, const std::string& input) {
    CheckHpglDialectSettings(dialect);
    WriteMachineHpgl(input, "", dialect);
}

void ExportMachineHpgl(const std::string& input) {
    NormaliseOutputOption();
    const int16_t dialect = ReadHpglDialectSetting();
    // A stored number outside this range, such as -2, names no dialect to repeat, so the user
    // picks one from the menu.
    if (dialect < -1 || dialect > 100) {
        ShowHpglDialectMenu(input);
        return;
    }
    WriteStatusLine(1, Msg(kMsgHpglExport) + " HPGL " + GetHpglDialectName(dialect), 261, 12);
    WriteMachineHpgl(input, "", dialect);
}

void ShowHpglDialectMenu(const std::string& input) {
    // The position in the list is the menu choice, and the dialect number travels with the entry
    // because the two orders differ: choice 3 is dialect 0. The last three entries are commands,
    // and their dialect value is not read.
    struct Item {
        std::string text;
        const char* picture;
        int16_t dialect;
    };
    NormaliseOutputOption();
    WriteStatusLine(1, Msg(kMsgHpglExport) + " HPGL", 261, 12);
    const Item items[] = {
        {"HPGL (2D)", "FILTERHP", -1},
        {"PERITEC (2,5D)", "ExportFr", 2},
        {"PERITEC (3D)", "ExportFr", 0},
        {"SEI " + Msg(2352), "FilterSEI", 1},
        {"SEI " + Msg(2353), "FilterSEI", 3},
        {"PORTATEC", "FILTERPORTATEC", 4},
        {"TEETZ Mimaki", "FilterTeetz", 11},
        {"TEETZ 3D", "FilterTeetz", 5},
        {"Z\x81nd 2D", "FilterZuend", 15},
        {"Z\x81nd M-Line 3D", "FilterZuend", 6},
        {"Mimaki 3D", "FilterMimaki", 7},
        {"MultiCam", "MULTICAM", 9},
        {"Gravograph 2D", "GravographIco", 12},
        {"Gravograph 3D", "GravographIco", 13},
        {"VISION", "_VISION", 14},
        {"vhf CNC 950", "ROVA_ZOR", 10},
        {"Roland 2D", "_ROLANDDG", 16},
        {"Roland 3D", "_ROLANDDG", 8},
        {Msg(kMsgHpglOptionsPage), "Parameter", 0},
        {Msg(kMsgOutputPortPage), "Schnittstelle", 0},
        {Msg(1154), "HILFE_W", 0},
    };
    // Must equal the number of dialect entries at the head of the list. Adding one also shifts the
    // choices 19 to 21 tested below.
    constexpr int kDialectItems = 18;
    TChoiceMenuInfoLines info;
    for (int i = 0; i < 4; ++i) info[i] = Msg(static_cast<int16_t>(2210 + i));
    int16_t choice = 0;
    do {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = CursorX;
        menu.Y = static_cast<int16_t>(CursorY - 32);
        menu.Title = Msg(kMsgHpglDialectMenu) + " 3D";
        SetChoiceMenuPicture("MASCHINEHPGL", 170, 100, menu);
        menu.InfoLines = &info;
        int k = 0;
        for (const Item& item : items) {
            menu.Items[k] = item.text.substr(0, 49);
            menu.ItemPictures[k] = item.picture;
            ++k;
        }
        RunChoiceMenu(menu);
        choice = menu.Choice;
        if (choice >= 1 && choice <= kDialectItems) {
            CheckAndWriteMachineHpgl(items[choice - 1].dialect, input);
        } else if (choice == 19) {
            EditHpglOutputOptions();
        } else if (choice == 20) {
            EditOutputPortSettings();
        } else if (choice == 21) {
            ShowHelp(kHpglCommand);
        }
    } while (choice > kDialectItems);
}

}  // namespace zevo
