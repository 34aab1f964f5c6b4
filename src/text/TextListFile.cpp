/*
 * Carries the texts of a sign file out to an editable list and back into its records. Both
 * directions find a record by the same offset, where a TTextLine is followed directly by its
 * frame. Reading back loads the file's header into the global SignParams, and updates its line
 * count as records are added or cut off. ShowTextObjectList ties the steps together and relies on
 * their order: write the list, let the user edit it, then read it in.
 */
#include "text/TextListFile.h"

#include <cstring>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "text/SignText.h"
#include "core/NumberFormat.h"
#include "ui/TextLists.h"

namespace zevo {

namespace {

std::string ListFileName() { return WorkFilePath(kTextListFile); }

// The index counts from 0 and is widened to 64 bits before the multiplication. Index 2 lies two
// whole records behind the header.
int64_t RecordOffset(int32_t index) { return kSignParamsSize + int64_t{index} * kTextLineRecordSize; }

// "001:" ... "999:", "1000:" ...
std::string LineNumber(int32_t n) {
    // The number comes padded with blanks to three places, and blanks in the first two become
    // zeros: 7 gives "007:".
    std::string number = FormatInteger(n, 3);
    for (size_t i = 0; i < 2 && i < number.size(); ++i)
        if (number[i] == ' ') number[i] = '0';
    return number + ":";
}

// The length is tested first, so the four characters looked at exist. "1000:" does not match,
// because its fourth character is a digit.
bool HasNumberPrefix(const std::string& text) {
    return text.size() >= 4 && std::isdigit(static_cast<unsigned char>(text[0])) &&
           std::isdigit(static_cast<unsigned char>(text[1])) && std::isdigit(static_cast<unsigned char>(text[2])) &&
           text[3] == ':';
}

}  // namespace

void WriteTextListFile(const std::string& signFileName, bool numbered, int32_t& count) {
    count = 0;
    TFileVar list;
    AssignFileChecked(list, ListFileName());
    // The list is emptied before the sign file is looked at, so an earlier list cannot remain when
    // there is nothing to write.
    RewriteTextChecked(list);
    if (FileExistsPlain(signFileName)) {
        TFileVar sign;
        AssignFileChecked(sign, signFileName);
        ResetFileChecked(sign, 1, 0);
        if (sign.IsOpen() && FileSizeOf(sign) > kSignParamsSize) {
            TSignParams header{};
            uint32_t got = 0;
            BlockRead(sign, &header, kSignParamsSize, got);
            // A header that could not be read whole counts as having no lines.
            const int32_t lines = got == static_cast<uint32_t>(kSignParamsSize) ? header.LineCount : 0;
            for (int32_t i = 0; i < lines && i < kMaxTextLines; ++i) {
                TTextLine line{};
                TTextLineFrame frame{};
                SeekFile(sign, RecordOffset(i));
                uint32_t lineBytes = 0, frameBytes = 0;
                BlockRead(sign, &line, kTextLineSize, lineBytes);
                if (lineBytes < static_cast<uint32_t>(kTextLineSize)) break;
                BlockRead(sign, &frame, kTextLineFrameSize, frameBytes);
                std::string text = line.Text.str();
                if (text == std::string(1, '\x01') || text == " ") text = " ";
                ConvertDosStringToAnsiInPlace(text);
                TextWriteLine(list, numbered ? LineNumber(i + 1) + text : text);
                ++count;
                // A record whose frame is cut short by the end of the file is the last.
                if (frameBytes < static_cast<uint32_t>(kTextLineFrameSize)) break;
            }
            // Running into the end of the file is an expected way out of the loop, so the I/O
            // result is taken here and not acted on.
            TakeIOResult();
        }
        if (sign.IsOpen()) CloseFileChecked(sign);
    }
    CloseFileChecked(list);
}

// Stage 1: both files and the header. Stage 2: the records from first on, each taking
// the next non-empty line of the list. Stage 3: the cut, the line count and the header.
void ReadTextListFile(const std::string& signFileName, bool replace, bool numbered, int32_t first, int32_t last) {
    if (!FileExistsPlain(ListFileName())) return;
    TFileVar list;
    AssignFile(list, ListFileName());
    ResetText(list);
    if (TakeIOResult() != 0 || !list.IsOpen()) return;

    TFileVar sign;
    AssignFileChecked(sign, signFileName);
    if (FileExistsPlain(signFileName))
        ResetFileChecked(sign, 1, 2);
    else
        RewriteFileChecked(sign, 1);
    if (!sign.IsOpen()) {
        CloseFile(list);
        return;
    }
    if (FileSizeOf(sign) < kSignParamsSize) {
        InitSignParams(SignParams);
        SeekFile(sign, 0);
        uint32_t done = 0;
        BlockWrite(sign, &SignParams, kSignParamsSize, done);
    } else {
        SeekFile(sign, 0);
        uint32_t done = 0;
        BlockRead(sign, &SignParams, kSignParamsSize, done);
    }
    // The count as stored in the file, compared at the end to decide whether the header must be
    // written again.
    const int32_t oldCount = SignParams.LineCount;
    // Line lives across the passes of the loop: a new record starts from what the previous pass
    // left in it, with the defaults used when there was none.
    TTextLine line;
    SetDefaultTextLine(line);
    TTextLineFrame frame;
    ClearTextLineFrame(frame);
    bool appended = false;
    int32_t i = std::max<int32_t>(first, 0);
    last = std::min<int32_t>(last, kMaxTextLines - 1);

    while (i <= last) {
        const int64_t position = RecordOffset(i);
        if (i >= SignParams.LineCount) {
            // The count is raised before it is known whether the list line is empty; the step
            // after the loop sets it right.
            SignParams.LineCount = static_cast<int16_t>(SignParams.LineCount + 1);
            appended = true;
        } else {
            TTextLine stored{};
            uint32_t got = 0;
            SeekFile(sign, position);
            BlockRead(sign, &stored, kTextLineSize, got);
            // Only a whole record replaces the template. After an empty list line the count may
            // already cover a record that the file does not hold, and line then keeps its values.
            if (got == static_cast<uint32_t>(kTextLineSize)) line = stored;
            TakeIOResult();
        }
        std::string text = " ";
        if (!TextEof(list)) {
            text = TextReadLine(list, 255);
            if (numbered && HasNumberPrefix(text)) text = text.substr(4);
        }
        ConvertDosStringFromAnsiInPlace(text);
        line.Text = text;
        // An empty text consumes its list line but leaves i alone, so the next text goes into the
        // same record.
        if (IsTextLineActive(line)) {
            ClearTextLineFrame(frame);
            SeekFile(sign, position);
            uint32_t done = 0;
            BlockWrite(sign, &line, kTextLineSize, done);
            BlockWrite(sign, &frame, kTextLineFrameSize, done);
            const float s = line.LineSpacing, h = line.Height;
            // Moves down for a possible new record. A spacing of 0 or more is in tenths of the
            // height: Y 100, spacing 15 and height 10 give 85. A negative one is a fixed gap below
            // the height: spacing -2 gives 88.
            line.Y = s >= 0 ? line.Y - s / 10 * h : line.Y - h + s;
            ++i;
        }
        const bool more = !TextEof(list);
        // Goes on while the list has lines, and in update mode also while stored records remain to
        // be blanked.
        if (!(more || (!replace && i < SignParams.LineCount))) break;
    }
    if (replace) {
        // At this point i is the first record not written, so the cut keeps exactly the records
        // before it.
        SeekFile(sign, RecordOffset(i));
        TruncateFile(sign);
    }
    // The appended flag matters when the counts agree: five records and a list of five texts plus
    // an empty line raise the count to 6 while i stays 5, and it must go back to 5. In update mode
    // a range that ends earlier leaves the stored count alone.
    if (i > oldCount || (replace && (appended || i != oldCount))) {
        SignParams.LineCount = static_cast<int16_t>(i);
        SeekFile(sign, 0);
        uint32_t done = 0;
        BlockWrite(sign, &SignParams, kSignParamsSize, done);
    }
    CheckIOResult();
    CloseFileChecked(sign);
    CloseFile(list);
}

void ShowTextObjectList(bool numbered) {
    int32_t count = 0;
    WriteTextListFile(SignTextFileName(), numbered, count);
    ShowTextFileLines(75, static_cast<int16_t>(std::min<int32_t>(count, 1000)), ExpandPath(ListFileName()));
    // The upper bound is cut to the last permitted record inside ReadTextListFile.
    ReadTextListFile(SignTextFileName(), true, numbered, 0, kMaxTextLines);
}

}  // namespace zevo
