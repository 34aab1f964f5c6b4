// What the drawing imports (DXF, HP-GL) take in and what they refuse, and the one box that
// tells what they left out.
//
// Every coordinate and radius an import writes lies within +-kImportCoordinateLimit mm and
// is finite; an entity with any value beyond that (or a count beyond kImportCountLimit) is
// skipped whole and counted by its kind. Lines of the file that cannot be read at all are
// counted too, with the first of them kept; a file with more unreadable items than readable
// ones is refused before anything reaches a layer.
//
// Messages: 4944 the file ends early, 4945 unreadable items and the first line, 4946 and
// 4947 the words for them, 4948 what was skipped, 4949 and 4950 the refusal of a file of
// junk, 4951 reading stopped there, 4952 ... 4961 the kinds (singular|plural).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zevo {

// Far beyond any sheet or machine table, millimetres.
inline constexpr double kImportCoordinateLimit = 1.0e6;
// The most points, vertices or knots one entity may claim.
inline constexpr int64_t kImportCountLimit = 1000000;

inline constexpr int16_t kMsgImportEndsEarly = 4944;
inline constexpr int16_t kMsgImportUnreadable = 4945;
inline constexpr int16_t kMsgImportCommandWord = 4946;
inline constexpr int16_t kMsgImportValueWord = 4947;
inline constexpr int16_t kMsgImportSkippedBeyond = 4948;
inline constexpr int16_t kMsgImportMostlyJunk = 4949;
inline constexpr int16_t kMsgImportNothingTaken = 4950;
inline constexpr int16_t kMsgImportStoppedThere = 4951;
inline constexpr int16_t kMsgImportFirstKind = 4952;

// True for a finite value within +-kImportCoordinateLimit.
bool WithinImportLimit(double value);

// The kinds an import counts when it skips an entity (messages 4952 on, in this order).
enum class ImportKind : uint8_t { Line, Circle, Arc, Polyline, Spline, Ellipse, Point, Solid, Text, Rectangle, Count };

// What one import left out. Changes nothing but itself; Text and Show read the message file.
struct ImportReport {
    std::array<int64_t, static_cast<size_t>(ImportKind::Count)> Skipped{};
    int64_t Readable = 0;     // commands or values read
    int64_t Unreadable = 0;   // commands or values that could not be read
    int64_t FirstLine = 0;    // 1-based line of the first unreadable one
    std::string FirstText;    // and its text (printable, at most 40 characters)
    bool Commands = true;     // the unreadable items are commands (HP-GL), else values (DXF)
    bool EndedEarly = false;  // the file stops inside a section or a command
    bool Stopped = false;     // reading stopped at the first unreadable item

    void Skip(ImportKind kind) { ++Skipped[static_cast<size_t>(kind)]; }
    // Counts an unreadable item; the first one keeps its line and text.
    void NoteUnreadable(int64_t line, std::string_view text);
    int64_t SkippedTotal() const;
    // More unreadable items than readable ones: the file is refused.
    bool MostlyJunk() const { return Unreadable > 0 && Unreadable > Readable; }
    bool Any() const { return SkippedTotal() > 0 || Unreadable > 0 || EndedEarly; }
    // The lines of the box (DOS code page, joined by CR LF); "" when there is nothing to say.
    std::string Text() const;
};

// Shows Text() in a warning box when there is anything to say, with the file's name on the
// last line when one is given; true when it did.
bool ShowImportReport(const ImportReport& report, const std::string& file = {});

// At most 40 characters of a line of the file as they can be shown: bytes outside the
// printable ASCII range become "?".
std::string ShownExcerpt(std::string_view text);

}  // namespace zevo
