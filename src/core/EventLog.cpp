/*
 * Appends lines to the event log and marks a line near its end as cancelled by rewriting that end
 * in place. Both operations open the log themselves and close it on the way out, so no handle or
 * position is carried from one call to the next. They share CalcErrorCode with the rest of the
 * program: appending restores it, marking leaves it at 0.
 */
#include "core/EventLog.h"

#include <algorithm>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/TimeFormat.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"

namespace zevo {

namespace {

constexpr size_t kMarkTail = 80;
constexpr const char* kCancelMark = ": AbbruchEsc";

std::string LogPath() { return WorkFilePath(kEventLogFile); }

// Opens the log for reading and writing; the handle, or kNoHandle. The log's own file
// operations go straight to the platform: they leave no pending I/O error behind.
platform::FileHandle OpenLog() {
    platform::FileHandle h = platform::kNoHandle;
    if (platform::OpenFile(LogPath(), platform::Access::ReadWrite, h) != 0) return platform::kNoHandle;
    return h;
}

}  // namespace

std::string FormatLogCode(uint16_t code) {
    std::string digits = std::to_string(code);
    // The size test also guards the subtraction, which is unsigned: 7 gets three zeros and becomes
    // 0007, while for 12345 the difference 4 - 5 would wrap to a huge count.
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return "#" + digits;
}

void WriteEventLog(uint16_t code, const std::string& text) {
    std::string line = FormatLogCode(code) + " : " + text;
    // The line keeps its end: a long text is cut so that CR LF still fits.
    if (line.size() > kMaxLogLine - 2) line.resize(kMaxLogLine - 2);
    line += "\r\n";
    int32_t keptCode = CalcErrorCode;
    platform::FileHandle h = OpenLog();
    if (h != platform::kNoHandle) {
        int64_t size = 0;
        size_t done = 0;
        // Seeking to the current size makes the write an append. If either call fails the line is
        // dropped, but the handle is still closed below.
        if (platform::FileSize(h, size) == 0 && platform::SeekFile(h, size) == 0)
            platform::WriteFile(h, line.data(), line.size(), done);
        platform::CloseFile(h);
    }
    CalcErrorCode = keptCode;
}

void WriteEventLogTimed(const std::string& text) {
    WriteEventLog(0, text + " " + FormatDateToday() + FormatTimeNow());
}

void MarkLogEntryCancelled(uint16_t code) {
    const std::string key = FormatLogCode(code);
    // Cleared before the log is opened, so the caller finds 0 even when there is no log or no
    // matching line.
    CalcErrorCode = 0;
    platform::FileHandle h = OpenLog();
    if (h == platform::kNoHandle) return;
    int64_t size = 0;
    if (platform::FileSize(h, size) != 0) {
        platform::CloseFile(h);
        return;
    }
    // For a log of 200 bytes p is 120 and the tail 80 bytes; for one of 50 bytes p is 0 and the
    // tail is the whole log.
    int64_t p = std::max<int64_t>(0, size - static_cast<int64_t>(kMarkTail));
    std::string tail(static_cast<size_t>(size - p), '\0');
    size_t got = 0;
    if (platform::SeekFile(h, p) != 0 || platform::ReadFile(h, tail.data(), tail.size(), got) != 0) {
        platform::CloseFile(h);
        return;
    }
    tail.resize(got);
    size_t at = tail.find(key);
    if (at == std::string::npos) {
        platform::CloseFile(h);
        return;
    }
    // The entry runs from the code to the end of the file, so lines that follow the match belong
    // to it too.
    std::string entry = tail.substr(at);
    if (entry.find(kCancelMark) != std::string::npos) {
        platform::CloseFile(h);
        return;
    }
    if (entry.size() >= 2 && entry.compare(entry.size() - 2, 2, "\r\n") == 0) entry.resize(entry.size() - 2);
    std::string marked = entry + " " + kCancelMark;
    // Within the 80 bytes, the line end stays.
    if (marked.size() > kMarkTail - 2) marked.resize(kMarkTail - 2);
    marked += "\r\n";
    size_t done = 0;
    // at counts from the start of the tail, so p is added to get the file position. The new text
    // is never shorter than the bytes it replaces, so no old line end is left behind: "#0007 :
    // Linie" with CR LF grows from 15 to 28 bytes.
    if (platform::SeekFile(h, p + static_cast<int64_t>(at)) == 0)
        platform::WriteFile(h, marked.data(), marked.size(), done);
    platform::CloseFile(h);
}

}  // namespace zevo
