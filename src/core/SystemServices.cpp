/*
 * Gives the rest of the program its clock, disk, memory, program-start and clipboard services,
 * mostly thin conversions over the platform layer. Results are narrowed to fixed forms: 16-bit
 * time fields, 32-bit memory sizes, texts of at most 255 characters. Starting another program has
 * the longest path: the mouse is released, the program runs, then folder, view event and mouse
 * capture are put back. A clipboard picture is turned row by row into a one-bit raster file, whose
 * size stays behind in two shared variables.
 */
#include "core/SystemServices.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/NamedBitmaps.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/TimeFormat.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Clipboard.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"

namespace zevo {

// Size of the last clipboard raster: the width in pixels is a multiple of 8, the height leaves out
// the empty row that closes the file.
int32_t ScanWidth = 0;
int32_t ScanHeight = 0;

namespace {

constexpr int kReturnPollMs = 20;
constexpr int kQuietPollsToReturn = 6;

// Folds state and exit code into one number: a finished program's own code passes unchanged, the
// other states get kProgram constants.
int32_t ResultCode(const platform::ProcessResult& r) {
    switch (r.state) {
        case platform::ProcessState::NotStarted: return kProgramNotStarted;
        case platform::ProcessState::Running: return kProgramNotWaited;
        case platform::ProcessState::Crashed: return kProgramCrashed;
        case platform::ProcessState::Exited: return r.exitCode;
    }
    // Reached only by a state value outside the four cases.
    return kProgramNotStarted;
}

// Waits until no mouse button has been held for six polls in a row.
void WaitForQuietMouse() {
    // Six quiet polls of 20 ms make at least about 120 ms without a button; one held button starts
    // the count again.
    int quiet = 0;
    while (quiet < kQuietPollsToReturn) {
        SleepMs(kReturnPollMs);
        PollMouseButtons();
        if (MouseButtons == 0) {
            ++quiet;
            continue;
        }
        quiet = 0;
        // In a scripted run with no events left, nothing more can release the held button, so the
        // wait is reported as exhausted.
        if (platform::script::IsScripted() && platform::script::PendingEvents() == 0)
            platform::script::Exhausted("mouse buttons released after another program");
    }
}

// Sets the bits of the black pixels of one picture row into the scan row.
void ConvertScanRow(const platform::ClipboardImage& image, const uint8_t* in, std::vector<uint8_t>& out) {
    // The caller reuses one row buffer and the pixel loop only sets bits, so the black pixels of
    // the row before must go first.
    std::fill(out.begin(), out.end(), 0);
    const int bpp = image.bitsPerPixel;
    if (bpp == 1) {
        const size_t n = static_cast<size_t>(image.BytesPerRow());
        // Source bits are inverted because a set bit means black in the scan row.
        for (size_t i = 0; i < n && i < out.size(); ++i) out[i] = static_cast<uint8_t>(~in[i]);
        // Bits behind the last pixel are no pixels: they stay clear.
        const int tail = image.width % 8;
        // Width 10 gives tail 2: 0xFF00 >> 2 is 0x3FC0, cut to 0xC0, which keeps the top two bits
        // of the second byte.
        if (tail != 0 && n > 0 && n <= out.size()) out[n - 1] &= static_cast<uint8_t>(0xFF00u >> tail);
        return;
    }
    for (int x = 0; x < image.width; ++x) {
        bool black = false;
        switch (bpp) {
            case 8: black = in[x] == 0; break;
            case 16: black = in[2 * x] == 0 && in[2 * x + 1] == 0; break;
            case 24: black = in[3 * x] == 0 && in[3 * x + 1] == 0 && in[3 * x + 2] == 0; break;
            case 32: {
                int32_t v;
                std::memcpy(&v, in + 4 * x, 4);
                black = v <= 0;
                break;
            }
            default: return;  // other depths leave the row empty
        }
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        if (black) out[static_cast<size_t>(x) >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
    }
}

}  // namespace

// ---- Initialisation --------------------------------------------------------------------

void InitSystemLayer() {
    AllocChannelBuffer(1, false);
    AllocChannelBuffer(3, false);
    MouseWheelDelta = 0;
    PointMarkLevel = 0;
    LoadResourceLibrary();
    InitTrueColourDibHeader();
}

// ---- Time --------------------------------------------------------------------------------

void GetTimeOfDay(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
    // One reading serves all four fields, so they can't straddle a change of second or hour.
    const ClockMoment m = CurrentMoment();
    hour = static_cast<uint16_t>(m.hour);
    minute = static_cast<uint16_t>(m.minute);
    second = static_cast<uint16_t>(m.second);
    hundredths = static_cast<uint16_t>(m.millisecond / 10);
}

void GetHundredths(uint16_t& hundredths) { hundredths = static_cast<uint16_t>(CurrentMoment().millisecond / 10); }

void GetDateToday(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& dayOfWeek) {
    const ClockMoment m = CurrentMoment();
    year = static_cast<uint16_t>(m.year);
    month = static_cast<uint16_t>(m.month);
    day = static_cast<uint16_t>(m.day);
    const std::chrono::year_month_day date{std::chrono::year(m.year), std::chrono::month(static_cast<unsigned>(m.month)),
                                           std::chrono::day(static_cast<unsigned>(m.day))};
    // c_encoding counts from Sunday = 0, so the result runs from 1 for Sunday to 7 for Saturday.
    dayOfWeek = static_cast<uint16_t>(std::chrono::weekday(std::chrono::sys_days(date)).c_encoding() + 1);
}

uint32_t GetTickCountMs() { return platform::TickCountMs(); }

// ---- Disk, memory and folders ----------------------------------------------------------------

int64_t GetDiskFree(int16_t drive) {
    // Drive 0 means the disk of the work folder; 1 to 26 share the figure of the root, and other
    // numbers give -1.
    if (drive == 0) return platform::DiskFree(WorkFolder);
    if (drive >= 1 && drive <= 26) return platform::DiskFree("\\");
    return -1;
}

int64_t GetDiskFreeOfLetter(char letter) {
    // Going through unsigned char keeps characters above 127 from turning negative. 'C' becomes
    // drive 3; a lower-case letter lies above 'Z' and becomes drive 26.
    const int c = static_cast<unsigned char>(letter);
    if (c < 'A') return GetDiskFree(0);
    if (c > 'Z') return GetDiskFree(26);
    return GetDiskFree(static_cast<int16_t>(c - 'A' + 1));
}

int32_t GetFreePhysicalMemory() {
    // The limit comes before the cast: 8 GiB gives 2147483647, where a bare cast would give 0.
    return static_cast<int32_t>(std::min<uint64_t>(platform::AvailablePhysicalMemory(), 2147483647u));
}

int32_t GetFreeMemory() { return GetFreePhysicalMemory(); }

void GetProgramFilePath(std::string& path, size_t maxLength) {
    path = platform::ToProgramNotation(platform::ProgramFilePath());
    // The limit applies to the converted notation, so a long path loses its end.
    if (path.size() > maxLength) path.resize(maxLength);
}

void ChangeFolder(const std::string& path) { platform::SetCurrentFolder(path); }

void GetWindowsFolder(std::string& path) { path = "\\usr\\bin"; }

// Widening one factor first makes the multiplication 64-bit: 100000 * 100000 gives 10000000000
// without overflow.
int64_t MultiplyToInt64(int32_t a, int32_t b) { return static_cast<int64_t>(a) * b; }

// ---- Programs -----------------------------------------------------------------------------------

bool RunProgram(const std::string& commandLine) { return RunProgram(platform::SplitCommandLine(commandLine)); }

bool RunProgram(const std::vector<std::string>& argv) {
    // True only while the program is still running when the start returns.
    return platform::StartProgram(argv).state == platform::ProcessState::Running;
}

int32_t RunProgramAndWaitForReturn(const std::string& commandLine, uint16_t wait) {
    return RunProgramAndWaitForReturn(platform::SplitCommandLine(commandLine), wait);
}

int32_t RunProgramAndWaitForReturn(const std::vector<std::string>& argv, uint16_t wait) {
    ReleaseMouse();
    platform::ProcessResult result;
    if (wait > 0) {
        // PumpMessages is handed over as the callback, with the poll interval of the mouse wait.
        result = platform::RunProgramToEnd(argv, &PumpMessages, kReturnPollMs);
    } else {
        result = platform::StartProgram(argv);
    }
    PumpMessages();
    // Drops any view event left from the run, so it isn't taken for input to this program.
    ViewEvent = 0;
    ChangeFolder(WorkFolder);
    // Skipped when nothing was waited for or started.
    if (wait > 0 && result.state != platform::ProcessState::NotStarted) WaitForQuietMouse();
    // Cleared again because the mouse wait polls buttons after the first clearing.
    ViewEvent = 0;
    CaptureMouse();
    return ResultCode(result);
}

bool RunProgramWait(const std::string& commandLine, bool hidden, int32_t* exitCode) {
    return RunProgramWait(platform::SplitCommandLine(commandLine), hidden, exitCode);
}

bool RunProgramWait(const std::vector<std::string>& argv, bool, int32_t* exitCode) {
    const platform::ProcessResult result = platform::RunProgramToEnd(argv);
    // The code is written on failure too, as a kProgram constant when there is no exit code; a
    // null pointer skips it.
    if (exitCode) *exitCode = ResultCode(result);
    return result.Succeeded();
}

// ---- Clipboard and scan raster -------------------------------------------------------------------

void CopyTextToClipboard(const std::string& text) {
    platform::SetClipboardText(text.size() > 255 ? text.substr(0, 255) : text);
}

void GetClipboardText(std::string& text) {
    platform::GetClipboardText(text);
    if (text.size() > 255) text.resize(255);
}

bool HasClipboardBitmap() { return platform::HasClipboardImage(); }

bool ClipboardBitmapToScanFile() {
    platform::ClipboardImage image;
    // Without a picture, the scan size and the scan file keep their former state.
    if (!platform::GetClipboardImage(image)) return false;
    const int32_t rowBytes = (image.width + 7) / 8;
    // Rows are padded to whole bytes: a width of 10 takes 2 bytes and gives ScanWidth 16.
    ScanWidth = rowBytes * 8;
    ScanHeight = image.height;

    TFileVar f;
    AssignFileChecked(f, kScanFile);
    // With a record size of 1, the block writes below count in bytes.
    RewriteFileChecked(f, 1);
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    const size_t inRowBytes = static_cast<size_t>(image.BytesPerRow());
    int32_t done = 0;
    for (int y = 0; y < image.height && f.IsOpen(); ++y) {
        ConvertScanRow(image, image.bits.data() + static_cast<size_t>(y) * inRowBytes, row);
        BlockWriteLong(f, row.data(), rowBytes, done);
    }
    // ScanHeight - height + 1 empty rows: the raster always ends in one.
    std::fill(row.begin(), row.end(), 0);
    // A picture 10 wide and 100 high thus makes 101 rows of 2 bytes, 202 bytes in all.
    if (f.IsOpen()) BlockWriteLong(f, row.data(), rowBytes, done);
    if (f.IsOpen()) CloseFileChecked(f);
    return true;
}

// Forgets the size only; the scan file stays as it is.
void ResetSystemServices() {
    ScanWidth = 0;
    ScanHeight = 0;
}

}  // namespace zevo
