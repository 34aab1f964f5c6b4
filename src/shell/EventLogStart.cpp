/*
 * Turns raw parameter-store bytes into short key lines and prepares the event log for a new run.
 * OpenEventLog sets the order: the log must exist, then it is shortened, and only then are this
 * run's lines appended, so they come on top of the kept ones. The text builders take section
 * buffers and write nothing themselves; LogScreenParams and LogFlagParams read the sections afresh
 * on each call and pass the texts to WriteEventLog.
 */
#include "core/WorkFiles.h"
#include "shell/EventLogStart.h"

#include <cstring>

#include "core/CheckedFiles.h"
#include "core/EventLog.h"
#include "core/GeneralSettings.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "shell/Navigators.h"
#include "text/SignText.h"
#include "tooltable/AutoCorrectionForm.h"

namespace zevo {

namespace {

constexpr uint16_t kScreenSectionSize = 120;
constexpr uint16_t kGeneralSectionSize = 153;
constexpr size_t kParamLineLength = 80;

std::string LogName() { return WorkFilePath(kEventLogFile); }

// Uses memcpy because fields start at offsets such as 27 and 53, where reading through a float
// pointer would be misaligned. The caller keeps offset + 4 within the section.
float FloatAt(const uint8_t* section, size_t offset) {
    float value = 0;
    std::memcpy(&value, section + offset, sizeof value);
    return value;
}

int16_t Int16At(const uint8_t* section, size_t offset) {
    int16_t value = 0;
    std::memcpy(&value, section + offset, sizeof value);
    return value;
}

// Numbers of the parameter lines: 3 decimals, no leading blanks (0.1 gives "0.100").
std::string Number(float value) { return FixedPointText(value, 0, 3); }
std::string Integer(int value) { return FormatSmallInt(static_cast<int16_t>(value), 0); }
std::string Flag(uint8_t byte, uint8_t bit) { return (byte & bit) ? "1" : "0"; }

std::string CutLine(std::string text) {
    if (text.size() > kParamLineLength) text.resize(kParamLineLength);
    return text;
}

// The number of lines of the log; 0 when it cannot be opened.
int CountLogLines() {
    TFileVar f;
    AssignFileChecked(f, LogName());
    // With 0 lines CutEventLog returns before its rename, so a log that cannot be read stays in
    // place.
    if (!ResetTextChecked(f)) return 0;
    int lines = 0;
    while (!TextEof(f)) {
        ReadLineChecked(f, 255);
        ++lines;
    }
    CloseFileChecked(f);
    return lines;
}

}  // namespace

std::string ScreenParamLine1(const uint8_t* s3) {
    return CutLine("EPar KA=" + Integer(s3[8]) + " SA=" + Integer(s3[9]) + " EX=" + Number(FloatAt(s3, 0)) +
                   " EY=" + Number(FloatAt(s3, 4)) + " CK=" + Number(FloatAt(s3, 53)));
}

std::string ScreenParamLine2(const uint8_t* s3, const uint8_t* s0) {
    // Byte 57 is widened to float to get three decimals: 5 is written as "5.000".
    return CutLine("EPar FR=" + Number(static_cast<float>(s3[57])) + " FL=" + Integer(Int16At(s3, 58)) +
                   " KT=" + Number(FloatAt(s0, 27)));
}

// Three of the flags share byte 104: the value 0x0C gives FS=1 FK=1 KF=0.
std::string FlagParamLine(const uint8_t* s0) {
    return CutLine("FPar LF=" + Flag(s0[103], 0x08) + " FS=" + Flag(s0[104], 0x04) + " FK=" + Flag(s0[104], 0x08) +
                   " KF=" + Flag(s0[104], 0x10));
}

void LogScreenParams() {
    uint8_t s3[kScreenSectionSize] = {};
    uint8_t s0[kGeneralSectionSize] = {};
    ReadParamSection(kScreenSection, s3, sizeof s3);
    ReadParamSection(kGeneralSection, s0, sizeof s0);
    WriteEventLog(9800, ScreenParamLine1(s3));
    WriteEventLog(9801, ScreenParamLine2(s3, s0));
}

void LogFlagParams() {
    uint8_t s0[kGeneralSectionSize] = {};
    ReadParamSection(kGeneralSection, s0, sizeof s0);
    WriteEventLog(9802, FlagParamLine(s0));
}

void CutEventLog(int keep) {
    const int lines = CountLogLines();
    if (lines <= keep) return;
    const std::string backup = WorkFilePath(kEventLogBackupFile);
    // Moving the old log away frees its name, so the new log can be written while the old one is
    // read.
    RenameFileReplace(LogName(), backup);
    TFileVar in;
    TFileVar out;
    AssignFileChecked(in, backup);
    AssignFileChecked(out, LogName());
    RewriteTextChecked(out);
    if (ResetTextChecked(in)) {
        for (int index = 0; !TextEof(in); ++index) {
            const std::string line = ReadLineChecked(in, 255);
            // With 1000 lines and keep 800, indices 200 to 999 are copied. CountLogLines reads
            // with the same limit of 255, so both passes number the lines alike.
            if (index >= lines - keep) TextWriteLine(out, line);
        }
        CloseFileChecked(in);
    }
    CloseFileChecked(out);
    EraseFileChecked(in);
}

void OpenEventLog() {
    EnsureFileExists(LogName());
    CutEventLog(kEventLogKeptLines);
    WriteEventLogTimed(std::string("Start ") + kStartVersionText + ": ");
    WriteEventLog(0, "AktVerz=" + WorkFolder);
    LogScreenParams();
    LogFlagParams();
    LogAutoCorrectionParams();
    LogSignParams();
}

}  // namespace zevo
