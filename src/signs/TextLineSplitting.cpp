/*
 * Changes how many lines the sign text holds: it splits, joins and deletes lines, and rebuilds the
 * file after a block was edited as a list. Records have a fixed size behind a header, so an
 * insertion or removal reads the records behind the place into memory, writes them back one place
 * further on or back, and stores the new line count after the writes have succeeded. Lines of the
 * affected block are placed again with NextLinePosition, while lines outside it move as stored.
 * TypedText holds the text being typed and TypingCaret its 1-based caret; both must match
 * CurrentTextLine when a method ends.
 */
#include "signs/TextLineSplitting.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorFileServices.h"
#include "core/Colours.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/TextSections.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "signs/TextLineEditor.h"
#include "signs/TextTyping.h"
#include "text/SignText.h"
#include "text/TextLineBlocks.h"
#include "text/TextListFile.h"
#include "ui/RedrawModes.h"

namespace zevo {

namespace {

constexpr uint8_t kViewMode = 2;
// The rebuilt sign text of the list edit, and the extension of the backup copy.
constexpr const char* kRebuiltSignTextFile = "HS04.TMP";

// One whole record of the sign text: the line and its frame as stored.
struct TLineRecord {
    TTextLine Line{};
    TTextLineFrame Frame{};
};
// Records are read and written as raw runs of bytes, so any padding in the struct would shift each
// record after the first.
static_assert(sizeof(TLineRecord) == kTextLineRecordSize);

int64_t RecordStart(int32_t n) { return int64_t{kSignParamsSize} + int64_t{n - 1} * kTextLineRecordSize; }

// Records first ... last (1-based) of the open file as stored; a record the file does not
// hold whole reads as zeros.
std::vector<TLineRecord> ReadRecords(TFileVar& f, int32_t first, int32_t last) {
    std::vector<TLineRecord> records;
    // An empty range is normal: it is what the callers ask for when no line stands behind the
    // changed one.
    if (last < first) return records;
    records.resize(static_cast<size_t>(last - first + 1));
    SeekFile(f, RecordStart(first));
    int32_t done = 0;
    const int32_t want = static_cast<int32_t>(records.size()) * kTextLineRecordSize;
    BlockReadLong(f, records.data(), want, done);
    if (done < want)
        std::memset(reinterpret_cast<uint8_t*>(records.data()) + std::max(done, 0), 0,
                    static_cast<size_t>(want - std::max(done, 0)));
    return records;
}

bool WriteRecord(TFileVar& f, int32_t n, const TLineRecord& record) {
    // Numbers outside the table are refused before anything is written. The line count in the
    // header is left to the caller.
    if (n < 1 || n > kMaxTextLines) return false;
    SeekFile(f, RecordStart(n));
    int32_t done = 0;
    BlockWriteLong(f, &record, kTextLineRecordSize, done);
    return done == kTextLineRecordSize;
}

// A changed line: repaired, with a cleared frame (it is laid out again when drawn).
TLineRecord Changed(TTextLine line) {
    RepairTextLine(line);
    TLineRecord record;
    record.Line = line;
    ClearTextLineFrame(record.Frame);
    return record;
}

// A joined text can be longer than a line may hold; what goes beyond kMaxTextLength is dropped.
std::string Cut(const std::string& text) { return text.substr(0, std::min(text.size(), kMaxTextLength)); }

uint16_t LineColour(const TTextLine& line) {
    // Layers above 50 are drawn with the pen of layer 50.
    return GetPenColour(static_cast<int16_t>(std::min<int>(+line.Layer, 50)));
}

}  // namespace

void SplitTextLine(int16_t n) {
    // A split adds one line, so a full sign text is refused before the snapshot and the erasing.
    if (n < 1 || SignParams.LineCount >= kMaxTextLines) return;
    TakeUndoSnapshot(kUndoSignTexts);
    int16_t first = n, last = n;
    FindTextBlock(n, TextGroupMode != 0, first, last);
    // The block is erased while the file still holds its old layout, and drawn again once the new
    // one is written.
    EraseTextLines(first, last);
    const std::string text = TypedText.str();
    // The caret is 1-based and stands before its character: caret 4 in "HELLO" cuts at 3 and gives
    // "HEL" and "LO". The clamp turns a caret outside the text into an empty first or second part.
    const size_t cut = static_cast<size_t>(std::clamp<int>(TypingCaret - 1, 0, static_cast<int>(text.size())));
    TTextLine a = CurrentTextLine;
    a.Text = text.substr(0, cut);
    TTextLine b = CurrentTextLine;
    b.Text = text.substr(cut);
    NextLinePosition(a, b, b.X, b.Y);

    // Counts the current line even when the header does not include it yet.
    const int16_t count = std::max<int16_t>(+SignParams.LineCount, n);
    TFileVar f;
    if (!OpenSignTextFile(f)) return;
    // Read completely before the first write, because each write below lands on the record of the
    // next old line.
    std::vector<TLineRecord> behind = ReadRecords(f, n + 1, count);
    bool ok = WriteRecord(f, n, Changed(a));
    // The pending line goes one record further on; each old line of the block is placed
    // after the line now in front of it, the lines behind the block move unchanged.
    TLineRecord pending = Changed(b);
    for (int32_t k = n + 1; k <= count && ok; ++k) {
        TLineRecord old = behind[static_cast<size_t>(k - n - 1)];
        ok = WriteRecord(f, k, pending);
        if (k <= last) {
            NextLinePosition(pending.Line, old.Line, old.Line.X, old.Line.Y);
            old = Changed(old.Line);
        }
        pending = old;
    }
    // The loop ends with one record still in hand, which becomes the new last line.
    if (ok) ok = WriteRecord(f, count + 1, pending);
    CloseFileChecked(f);
    if (!ok) return;
    // The header is raised only after every record was written, so a failed write does not make it
    // count a line that is missing.
    SignParams.LineCount = static_cast<int16_t>(count + 1);
    CurrentTextLineNumber = static_cast<int16_t>(n + 1);
    PutSignParams(SignParams, CurrentTextLineNumber);
    ReadTextLineFromFile(CurrentTextLineNumber, CurrentTextLine);
    TypedText = CurrentTextLine.Text;
    // The second part is now the current line, and the caret stands at its start, where the text
    // was cut.
    TypingCaret = 1;
    // The block has grown by one line, hence last + 1.
    DrawTextLines(first, static_cast<int16_t>(last + 1), LineColour(CurrentTextLine));
    ShowTextBlock(CurrentTextLineNumber);
    ShowTextLineFields();
}

void RemoveBlockLine(int16_t a, int16_t first, int16_t last) {
    const int16_t count = SignParams.LineCount;
    if (a < 2 || a > count) return;
    last = std::clamp<int16_t>(last, a, count);
    TFileVar f;
    if (!OpenSignTextFile(f)) return;
    TTextLine previous{};
    // The line before the gap is read from the file, so a caller that changed it must have written
    // it first.
    ReadTextLine(f, a - 1, previous);
    std::vector<TLineRecord> behind = ReadRecords(f, a + 1, count);
    bool ok = true;
    for (int32_t k = a + 1; k <= count && ok; ++k) {
        TLineRecord record = behind[static_cast<size_t>(k - a - 1)];
        if (k <= last) {
            NextLinePosition(previous, record.Line, record.Line.X, record.Line.Y);
            record = Changed(record.Line);
            previous = record.Line;
        }
        ok = WriteRecord(f, k - 1, record);
    }
    CloseFileChecked(f);
    if (!ok) return;
    SignParams.LineCount = static_cast<int16_t>(count - 1);
    PutSignParams(SignParams, 0);
    CurrentTextLineNumber = static_cast<int16_t>(a - 1);
    ReadTextLineFromFile(CurrentTextLineNumber, CurrentTextLine);
    DrawTextLines(first, static_cast<int16_t>(last - 1), LineColour(CurrentTextLine));
    ShowTextBlock(CurrentTextLineNumber);
    ShowTextLineFields();
}

void JoinWithNextLine(int16_t n) {
    if (n <= 1 || n >= SignParams.LineCount) return;
    int16_t first = n, last = n;
    FindTextBlock(n, TextGroupMode != 0, first, last);
    // The last line of a block has no partner, because the line behind it belongs to another
    // block.
    if (n >= last) return;
    TakeUndoSnapshot(kUndoSignTexts);
    EraseTextLines(first, last);
    TTextLine next{};
    ReadTextLineFromFile(n + 1, next);
    CurrentTextLine.Text = Cut(TypedText.str() + next.Text.str());
    // Written before RemoveBlockLine, which reads this record to place the lines behind it and
    // then loads CurrentTextLine from the file again.
    WriteTextLine(n, CurrentTextLine);
    RemoveBlockLine(static_cast<int16_t>(n + 1), first, last);
    TypedText = CurrentTextLine.Text;
}

void JoinWithPreviousLine() {
    const int16_t n = CurrentTextLineNumber;
    if (n <= 1 || n > SignParams.LineCount) return;
    const uint8_t group = TextGroupMode;
    int16_t first = n, last = n;
    FindTextBlock(n, group != 0, first, last);
    const std::string removed = TypedText.str();
    // Without group mode, or at the start of a block, only an empty line may go. Inside a block in
    // group mode its text moves to the end of the line before.
    if ((group == 0 || n == first) && !removed.empty()) return;
    if (n == first) {
        // An empty line that starts its own block is deleted, whatever the mode.
        TextGroupMode = 0;
        // With the range cut to the line itself, RemoveBlockLine moves the lines behind it without
        // placing them again.
        last = n;
    }
    TakeUndoSnapshot(kUndoSignTexts);
    CurrentTextLineNumber = static_cast<int16_t>(n - 1);
    ReadTextLineFromFile(CurrentTextLineNumber, CurrentTextLine);
    EraseTextLines(first, last);
    // Set before the texts are joined, so the caret lands at the joint: "AB" and "CD" give caret
    // 3, between B and C.
    TypingCaret = static_cast<int16_t>(CurrentTextLine.Text.size() + 1);
    CurrentTextLine.Text = Cut(CurrentTextLine.Text.str() + removed);
    WriteTextLine(CurrentTextLineNumber, CurrentTextLine);
    RemoveBlockLine(n, first, last);
    TypedText = CurrentTextLine.Text;
    // The group mode may have been switched off above; the block is shown again once the user's
    // setting is back.
    TextGroupMode = group;
    ShowTextBlock(CurrentTextLineNumber);
}

void EditBlockAsText(int16_t n) {
    if (n < 1 || n > SignParams.LineCount) return;
    TakeUndoSnapshot(kUndoSignTexts);
    int16_t first = n, last = n;
    // Looks for the whole block even when group mode is off.
    FindTextBlock(n, true, first, last);
    const std::string signFile = SignTextFileName();
    // Swaps the last four characters of the name, so the name must end in a point and three
    // letters. Without this copy the edit does not start.
    const std::string backup = signFile.substr(0, signFile.size() - 4) + ".BAK";
    if (!CopyFileBytesAppend(signFile, backup, false)) return;
    const TSignParams kept = SignParams;

    // The sign text holds only the block while the user edits it.
    TFileVar f;
    if (!OpenSignTextFile(f)) return;
    std::vector<TLineRecord> block = ReadRecords(f, first, last);
    TSignParams blockHeader = kept;
    blockHeader.LineCount = static_cast<int16_t>(block.size());
    SeekFile(f, 0);
    int32_t done = 0;
    BlockWriteLong(f, &blockHeader, kSignParamsSize, done);
    bool ok = done == kSignParamsSize;
    for (size_t i = 0; i < block.size() && ok; ++i) ok = WriteRecord(f, static_cast<int32_t>(i + 1), block[i]);
    if (ok) {
        // Cuts off the records behind the block, so that the file ends with the block's last line.
        SeekFile(f, RecordStart(static_cast<int32_t>(block.size()) + 1));
        TruncateFile(f);
    }
    CloseFileChecked(f);
    if (ok) {
        // The list has to see the header that counts only the block; the second load, after the
        // list is closed, picks up the count as edited.
        LoadSignParams();
        ShowTextObjectList(false);
    }
    LoadSignParams();
    const TSignParams edited = SignParams;

    // "HS04.TMP": the lines before the block, the edited lines, the lines behind it.
    const std::string rebuilt = WorkFilePath(kRebuiltSignTextFile);
    int32_t editedCount = 0;
    if (ok) {
        TFileVar source, editedFile, target;
        AssignFileChecked(source, backup);
        ResetFileChecked(source, 1, 0);
        AssignFileChecked(editedFile, signFile);
        ResetFileChecked(editedFile, 1, 0);
        AssignFileChecked(target, rebuilt);
        RewriteFileChecked(target, 1);
        ok = source.IsOpen() && editedFile.IsOpen() && target.IsOpen();
        if (ok) {
            // Written first to fill the header's place, and again at the end once the number of
            // lines is known.
            BlockWriteLong(target, &kept, kSignParamsSize, done);
            ok = done == kSignParamsSize;
        }
        int32_t k = 1;
        if (ok) {
            for (const TLineRecord& record : ReadRecords(source, 1, first - 1)) {
                if (!(ok = WriteRecord(target, k++, record))) break;
            }
        }
        TTextLine previous{};
        editedCount = std::max<int32_t>(edited.LineCount, 0);
        for (int32_t i = 1; i <= editedCount && ok; ++i) {
            TTextLine line{};
            SignParams = edited;
            ReadTextLine(editedFile, i, line);
            // The first edited line keeps its position and each further one is placed after the
            // line before it, so inserted or removed lines leave neither gap nor overlap.
            if (i > 1) NextLinePosition(previous, line, line.X, line.Y);
            previous = line;
            ok = WriteRecord(target, k++, Changed(line));
        }
        if (ok) {
            for (const TLineRecord& record : ReadRecords(source, last + 1, kept.LineCount)) {
                if (!(ok = WriteRecord(target, k++, record))) break;
            }
        }
        TSignParams header = kept;
        header.LineCount = static_cast<int16_t>(k - 1);
        if (ok) {
            SeekFile(target, 0);
            BlockWriteLong(target, &header, kSignParamsSize, done);
            // An edit that pushes the total beyond kMaxTextLines counts as failed, and the old
            // sign text is restored below.
            ok = done == kSignParamsSize && k - 1 <= kMaxTextLines;
        }
        CloseFileChecked(source);
        CloseFileChecked(editedFile);
        CloseFileChecked(target);
    }
    // The rebuilt file replaces the sign text only when it is complete; otherwise the
    // sign text as it was before the edit comes back from the backup copy.
    if (!ok || !ReplaceFileWith(rebuilt, signFile)) CopyFileBytesAppend(backup, signFile, false);
    LoadSignParams();
    RedrawView(WorkFilePath(kScratchFile), kViewMode);
    // The last edited line becomes current: a block starting at 3 with three edited lines gives 5.
    // If the edit left none, it is the line now standing in the block's place, limited by the
    // clamp below.
    if (ok) CurrentTextLineNumber = static_cast<int16_t>(first - 1 + std::max<int32_t>(editedCount, 1));
    CurrentTextLineNumber = std::clamp<int16_t>(CurrentTextLineNumber, 1, std::max<int16_t>(+SignParams.LineCount, 1));
    ReadOrAddCurrentLine();
    TypedText = CurrentTextLine.Text;
    // The text may have become shorter; the caret goes no further than one place behind its last
    // character.
    TypingCaret = std::min<int16_t>(TypingCaret, static_cast<int16_t>(TypedText.size() + 1));
    ShowTextLineFields();
    MarksOff();
    ShowCurrentLineMarks();
}

void DeleteCurrentTextLine() {
    const int16_t count = SignParams.LineCount;
    const int16_t n = CurrentTextLineNumber;
    if (count <= 0) return;
    TakeUndoSnapshot(kUndoSignTexts);
    EraseCaretMark();
    // A current line that the header does not count has no record to remove, so only the view and
    // the current line are set up again.
    if (n >= 1 && n <= count) {
        EraseTextLines(n, n);
        TFileVar f;
        if (!OpenSignTextFile(f)) return;
        std::vector<TLineRecord> behind = ReadRecords(f, n + 1, count);
        bool ok = true;
        // The lines behind move up one place as stored; unlike RemoveBlockLine, this does not
        // place the rest of the block again.
        for (size_t i = 0; i < behind.size() && ok; ++i) ok = WriteRecord(f, n + static_cast<int32_t>(i), behind[i]);
        CloseFileChecked(f);
        if (!ok) return;
        SignParams.LineCount = static_cast<int16_t>(count - 1);
        PutSignParams(SignParams, 0);
    }
    CurrentTextLineNumber = 1;
    LoadSignParams();
    RefreshView(kViewMode);
    ReadOrAddCurrentLine();
    ShowTextLineFields();
    MarksOff();
    ShowCurrentLineMarks();
    TypedText = CurrentTextLine.Text;
    TypingCaret = static_cast<int16_t>(TypedText.size() + 1);
}

void ResetCurrentTextLine() {
    // With no line to reset, only the stored default line is set back.
    if (SignParams.LineCount <= 0) {
        DefaultSection38();
        return;
    }
    TakeUndoSnapshot(kUndoSignTexts);
    EraseCaretMark();
    MarksOff();
    // A reference, so the changes below act on the current line itself.
    TTextLine& line = CurrentTextLine;
    line.Text = TypedText;
    InitCharacterParams(line);
    line.X = (PlateRect.X1 + PlateRect.X2) / 2;
    // Worked out after InitCharacterParams, because it uses the height the line has from there.
    // The upper margin counts as a percentage of the plate height: a plate from 0 to 200 with a
    // margin of 10 and a height of 20 gives 180 - 20 = 160.
    line.Y = PlateRect.Y1 + (100 - PlateMargins.Y2) / 100 * (PlateRect.Y2 - PlateRect.Y1) - line.Height;
    PutSignParams(SignParams, 0);
    WriteTextLine(CurrentTextLineNumber, line);
    RefreshView(kViewMode);
    TypedText = line.Text;
    // When this is the only line, its reset settings also become the default line, stored without
    // text.
    if (SignParams.LineCount == 1) {
        TTextLine stored = line;
        stored.Text = "";
        WriteParamSection(kCharacterParamSection, &stored, sizeof stored);
    }
    ShowTextLineFields();
    ShowCurrentLineMarks();
}

}  // namespace zevo
