// The rest of the system layer: its initialisation, the clock and the date, free disk
// space and memory, the program's own folder, starting other programs, and the
// clipboard for text and for a picture that becomes the scan raster. (The clock texts
// are in TimeFormat.h, the named bitmaps in NamedBitmaps.h.)
//
// Other programs are never started through a shell: a command line is split into an
// argument vector by the classic rules (platform/Process.h), so blanks, semicolons and
// the like inside quoted names are passed as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zevo {

// ---- Initialisation ------------------------------------------------------------------

// Runs once, before any start-up code: the shared record buffers to none, the wheel delta
// and the point-marker level to 0, the resource library loaded from the current folder
// (LoadResourceLibrary) and the header of the true-colour rasters allocated.
void InitSystemLayer();

// ---- Time ------------------------------------------------------------------------------

// The local time; hundredths are the milliseconds divided by 10.
void GetTimeOfDay(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);
// The hundredths of the current second.
void GetHundredths(uint16_t& hundredths);
// The local date; day of week 1 = Sunday ... 7 = Saturday.
void GetDateToday(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& dayOfWeek);
// Milliseconds since the system started (wraps after 49.7 days); for throttling and
// time-outs.
uint32_t GetTickCountMs();

// ---- Disk, memory and folders --------------------------------------------------------------

// Free bytes for drive n: 0 the work folder's file system (the current folder while no
// work folder is set), 1 to 26 (A: to Z:) the file system that names with a drive letter
// lead to (the root, as the file layer drops drive letters); -1 for any other number or
// a folder that does not exist.
int64_t GetDiskFree(int16_t drive);
// The same for a letter ("A" is drive 1); characters below "A" give drive 0, those
// beyond "Z" drive 26.
int64_t GetDiskFreeOfLetter(char letter);
// Available physical memory in bytes, at most 2147483647. GetFreeMemory is the same and
// is what allocation checks call.
int32_t GetFreePhysicalMemory();
int32_t GetFreeMemory();
// The full path of the program file in the program's notation, cut to maxLength.
void GetProgramFilePath(std::string& path, size_t maxLength);
// Makes the folder the current folder (nothing happens when it does not exist).
void ChangeFolder(const std::string& path);
// The folder of the system's programs (in place of the Windows folder), at most 255
// characters, without a trailing backslash.
void GetWindowsFolder(std::string& path);
int64_t MultiplyToInt64(int32_t a, int32_t b);

// ---- Programs ------------------------------------------------------------------------------

// Results of RunProgramAndWaitForReturn besides an exit code (0 to 255).
inline constexpr int32_t kProgramNotStarted = -1;
inline constexpr int32_t kProgramNotWaited = -2;  // started; wait was 0
inline constexpr int32_t kProgramCrashed = -3;    // ended by a signal

// Starts the program and returns at once; true when it could be started. Nothing is
// shown either way.
bool RunProgram(const std::string& commandLine);
bool RunProgram(const std::vector<std::string>& argv);

// Releases the mouse, starts the program, pumps messages, clears ViewEvent and makes
// WorkFolder the current folder again. With wait > 0 it then waits for the program to
// end, pumping messages every 20 ms so that the window stays alive, and afterwards for
// six polls in a row (20 ms apart) without a mouse button held. Finally ViewEvent := 0
// and the mouse is captured again. Gives the program's exit code when it waited, else
// kProgramNotStarted, kProgramNotWaited or kProgramCrashed. Shows nothing.
int32_t RunProgramAndWaitForReturn(const std::string& commandLine, uint16_t wait);
int32_t RunProgramAndWaitForReturn(const std::vector<std::string>& argv, uint16_t wait);

// Starts the program and waits without time limit for its end (the window is not served
// meanwhile; hidden has no meaning on this platform). True only when the program ran and
// ended with exit code 0: a program that could not be started, ended with another code
// or was ended by a signal gives false. exitCode (when given) receives the exit code, or
// kProgramNotStarted or kProgramCrashed.
bool RunProgramWait(const std::string& commandLine, bool hidden, int32_t* exitCode = nullptr);
bool RunProgramWait(const std::vector<std::string>& argv, bool hidden, int32_t* exitCode = nullptr);

// ---- Clipboard and scan raster ----------------------------------------------------------------

// Size of the scan raster "Scan0.TMP": the width in pixels (a multiple of 8) and the
// height in rows; the file holds ScanHeight + 1 rows of ScanWidth / 8 bytes.
extern int32_t ScanWidth;
extern int32_t ScanHeight;

// Puts the text (at most 255 characters, not converted) on the clipboard in place of
// its content; nothing changes when there is no clipboard.
void CopyTextToClipboard(const std::string& text);
// The clipboard text cut to 255 characters, empty when there is none.
void GetClipboardText(std::string& text);
bool HasClipboardBitmap();
// Turns the clipboard picture into "Scan0.TMP" in the current folder: one row of
// ScanWidth / 8 bytes per picture row from the top, the most significant bit the
// leftmost pixel, a set bit a black pixel (1 bit: the inverted bits; 8, 16, 24 bits: a
// value of 0; 32 bits: a value of 0 or less read as a signed number), then one empty
// row. Pixels beyond the picture's width stay clear. False when the clipboard holds no
// picture; file errors are reported by the checked operations and still give true.
bool ClipboardBitmapToScanFile();

void ResetSystemServices();

}  // namespace zevo
