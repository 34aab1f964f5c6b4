/*
 * Supplies the relief tools with the work around their kernels: percent progress, picking, storing
 * objects, profile previews and a distance picked on screen. Object files are handled as whole
 * lists: ReadRecords loads one, the list is changed in memory and WriteVectorRecords writes it
 * back. ReplaceTaggedObject finds the earlier version of an object by the Z of its contour start,
 * so that Z must match the stored tag exactly. A second group can travel in the active objects
 * behind a separator record, which AppendFileToActive sets and SplitActiveAtLevel looks for.
 */
#include "reliefmodel/ReliefToolServices.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "drawing/Measuring.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ContourPick.h"
#include "ui/CursorTracking.h"
#include "ui/FilePreviews.h"
#include "ui/Markers.h"
#include "ui/ObjectSelection.h"
#include "ui/PanelFaces.h"
#include "ui/PointInput.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr size_t kRecordBlock = 5000;
constexpr const char* kMirrorPreviewFile = "SPVERL.TMP";
constexpr uint16_t kMarkColour = 12;

// The records of a file of 13-byte records, read in blocks; empty when it cannot be opened.
std::vector<TVectorRecord> ReadRecords(const std::string& name) {
    std::vector<TVectorRecord> records;
    platform::FileHandle handle = platform::kNoHandle;
    if (platform::OpenFile(name, platform::Access::ReadOnly, handle) != 0) return records;
    std::vector<TVectorRecord> block(kRecordBlock);
    for (;;) {
        size_t done = 0;
        if (platform::ReadFile(handle, block.data(), block.size() * sizeof(TVectorRecord), done) != 0) break;
        // Only whole records count: 30 bytes give two records and the last 4 bytes are dropped. A
        // block that is not full marks the end of the file; a read error keeps the records
        // gathered so far.
        const size_t whole = done / sizeof(TVectorRecord);
        records.insert(records.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(whole));
        if (whole < block.size()) break;
    }
    platform::CloseFile(handle);
    return records;
}

}  // namespace

// ---- Percent progress ------------------------------------------------------------------------

namespace {

void PercentSetUp(float& start, float& factor, float startValue, float endValue) {
    start = startValue;
    const float span = endValue - startValue;
    // The range 10 to 60 gives the factor 2, so the value 35 becomes (35 - 10) * 2 = 50 percent. A
    // falling range works too, as its factor is negative. A span near zero takes the fixed factor
    // 100 to avoid dividing by zero.
    factor = std::fabs(span) < 0.001f ? 100.0f : 100.0f / span;
}

}  // namespace

// The caller keeps start and factor and hands them back to ProgressPercentStep; ReliefPercentInit
// pairs with ReliefPercentStep in the same way, on the other progress display.
void ProgressPercentInit(float& start, float& factor, float startValue, float endValue) {
    PercentSetUp(start, factor, startValue, endValue);
    StartProgress(100);
}

void ReliefPercentInit(float& start, float& factor, float startValue, float endValue) {
    PercentSetUp(start, factor, startValue, endValue);
    ReliefProgressStart(100);
}

int32_t PercentOf(float value, float start, float factor) {
    const double p = std::round((static_cast<double>(value) - start) * factor);
    // The negated comparison also catches NaN, for which every ordered comparison is false.
    // Together with the lower bound it keeps the cast within int32_t, outside of which the
    // conversion is undefined. Negative percentages above that bound pass through.
    if (!(p < 100.0)) return 100;  // NaN included
    return p < -2147483647.0 ? -2147483647 : static_cast<int32_t>(p);
}

void ProgressPercentStep(float value, float start, float factor) { UpdateProgress(PercentOf(value, start, factor)); }

void ReliefPercentStep(float value, float start, float factor) { ReliefProgressStep(PercentOf(value, start, factor)); }

// ---- Undo ------------------------------------------------------------------------------------

void TakeReliefUndoSnapshot(bool withClipboard) {
    TakeUndoSnapshot(withClipboard ? kUndoReliefObjects | kUndoParkedObjects : kUndoReliefObjects);
}

// ---- Object picking --------------------------------------------------------------------------

void PickReliefObjects(uint8_t kind) {
    uint8_t flags = 0;
    switch (kind) {
        case 1: flags = kSelectNoUndo | kSelectNoPutBack; break;  // 24: copy, earlier picks kept
        case 2: flags = kSelectNoUndo | kSelectCopy; break;       // 20: out of the store
        case 3: flags = kSelectNoUndo; break;                     // 16
        // An unknown kind returns before anything is cleared, so the active objects survive.
        default: return;
    }
    ClearActiveObjects();
    WriteStatusLine(1, GetMessageText(kMsgPickReliefObjects, -39), kColourWhite, kColourBlack);
    SignalBeep();
    SelectObjectsInteractively(WorkFilePath(kParkingFile), flags);
    RestoreStatusLine();
}

void PickReliefObjectsCopy() { PickReliefObjects(1); }
void PickReliefObjectsCut() { PickReliefObjects(2); }
void PickReliefObjectsSelect() { PickReliefObjects(3); }

namespace {

// The active objects written into store from its first contour start with Z level on (at
// the end when level is 0 or no contour has it), each record drawn in colour 13.
void WriteActiveIntoStore(const std::string& store, float level) {
    std::vector<TVectorRecord> records = ReadRecords(store);
    // Starting at the end means that a level of 0, or one that is not found, appends.
    size_t at = records.size();
    if (level != 0.0f) {
        for (size_t k = 0; k < records.size(); ++k) {
            if (records[k].Op == 11 && records[k].Z == level) {
                at = k;
                break;
            }
        }
    }
    const std::vector<TVectorRecord> active = ReadRecords(WorkFilePath(kActiveObjectsFile));
    RecordBufferHold buffer;
    SetDrawMode(platform::R2_COPYPEN, 13);
    for (const TVectorRecord& r : active) DrawVectorRecord(r);
    // The active records overwrite the store from this position on and do not push the rest back.
    // With 10 records and a match at 4, three active records replace 4 to 6 and the size stays 10;
    // eight of them extend the list to 12.
    if (at + active.size() > records.size()) records.resize(at + active.size());
    std::copy(active.begin(), active.end(), records.begin() + static_cast<std::ptrdiff_t>(at));
    WriteVectorRecords(store, records, false);
    FlushPolygon();
}

}  // namespace

void AppendActiveToClipboard(float level) { WriteActiveIntoStore(WorkFilePath(kParkingFile), level); }

// Replaces the contour whose start carries the tag, up to the next contour start, or appends when
// the tag is 0 or not found. With contour starts at 0, 4 and 7 in 10 records and the tag at 4,
// records 4 to 6 make way; five new ones give 4 + 5 + 3 = 12. True means that a contour was
// replaced; false stands for an append as well as for a failed write.
bool ReplaceTaggedObject(const std::string& file, const std::vector<TVectorRecord>& records, float tag) {
    const std::vector<TVectorRecord> old = ReadRecords(file);
    size_t first = old.size(), rest = old.size();
    if (tag != 0.0f) {
        const auto it = std::find_if(old.begin(), old.end(), [tag](const TVectorRecord& r) {
            return r.Op == op::ContourStart && r.Z == tag;
        });
        if (it != old.end()) {
            first = static_cast<size_t>(it - old.begin());
            const auto next =
                std::find_if(it + 1, old.end(), [](const TVectorRecord& r) { return r.Op == op::ContourStart; });
            rest = static_cast<size_t>(next - old.begin());
        }
    }
    std::vector<TVectorRecord> result(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(first));
    result.insert(result.end(), records.begin(), records.end());
    result.insert(result.end(), old.begin() + static_cast<std::ptrdiff_t>(rest), old.end());
    // The file is kept under its ".BAK" name while it is rewritten.
    const std::string bak = file.substr(0, file.rfind('.')) + ".BAK";
    CopyFileBytes(file, bak, false);
    // A failed write returns before the deletion, so the backup copy remains on disk.
    if (!WriteVectorRecords(file, result, false)) return false;
    DeleteFileQuiet(bak);
    return first < old.size();
}

void ReplaceReliefObject(const std::string& activeFile) {
    const std::vector<TVectorRecord> active = ReadRecords(activeFile);
    // The first active record must carry the object's tag in its Z; with Z 0 the object is
    // appended as a new one.
    ReplaceTaggedObject(ReliefObjectPath(), active, active.empty() ? 0.0f : float{active[0].Z});
}

// Unlike ReplaceReliefObject, the tag to look for comes from the caller, so the active object may
// already bear a different Z from the one it replaces.
void StoreActiveInReliefObjects(float tag) {
    const std::vector<TVectorRecord> active = ReadRecords(WorkFilePath(kActiveObjectsFile));
    {
        RecordBufferHold buffer;
        SetDrawMode(platform::R2_COPYPEN, kColourReliefObjects);
        for (const TVectorRecord& r : active) DrawVectorRecord(r);
        FlushPolygon();
    }
    ReplaceTaggedObject(ReliefObjectPath(), active, tag);
}

// ---- The second group of the active objects --------------------------------------------------

void AppendFileToActive(const std::string& activeFile, const std::string& source) {
    std::vector<TVectorRecord> records = ReadRecords(source);
    if (!records.empty()) {
        // The first record of the added group becomes the separator: its Z is the mark by which
        // SplitActiveAtLevel finds the start of the group again. An empty source adds no
        // separator.
        records[0].Op = 10;
        records[0].Z = kSecondGroupSeparatorZ;
        WriteVectorRecords(activeFile, records, true);
    }
    ConvertPenUpMoves(WorkFilePath(kActiveObjectsFile), 1);
}

void SplitActiveAtLevel(const std::string& activeFile, const std::string& target) {
    const std::vector<TVectorRecord> records = ReadRecords(activeFile);
    // Without a separator the split stays at the end: the second group is empty and the active
    // file is not cut.
    size_t split = records.size();
    for (size_t k = 0; k < records.size(); ++k) {
        if (records[k].Z == kSecondGroupSeparatorZ) {
            split = k;
            break;
        }
    }
    std::vector<TVectorRecord> second(records.begin() + static_cast<std::ptrdiff_t>(split), records.end());
    for (TVectorRecord& r : second) {
        // The separator and the records at Z -10000 become contour starts with Z 0 again, so the
        // second group leaves as separate, untagged contours.
        if (r.Z == -10000.0f || r.Z == kSecondGroupSeparatorZ) {
            r.Op = 11;
            r.Z = 0.0f;
        }
    }
    // The second group is written to the target before the active file is cut, so its records are
    // on disk in one file or the other throughout.
    WriteVectorRecords(target, second, false);
    if (split < records.size()) {
        platform::FileHandle handle = platform::kNoHandle;
        if (platform::OpenFile(activeFile, platform::Access::ReadWrite, handle) == 0) {
            // The file is cut at the seek position, which is counted in bytes: with 13-byte
            // records, a split at record 40 leaves 520 bytes.
            platform::SeekFile(handle, static_cast<int64_t>(split * sizeof(TVectorRecord)));
            platform::TruncateFile(handle);
            platform::CloseFile(handle);
        }
    }
}

// ---- Profile previews ------------------------------------------------------------------------

void PlaceProfilePreviewBox(int16_t slot, TPopupPanel& panel) {
    HideSoftwareCursor();
    panel.Rows = 8;
    panel.X1 = static_cast<int16_t>(ScreenWidth - 208);
    panel.X2 = ScreenWidth;
    // Slots are 16 pixels apart: with the graphic area starting at 100, slot 2 gives Y1 = 131 and
    // Y2 = 258.
    panel.Y1 = static_cast<int16_t>(GraphicArea.Y1 + 16 * slot - 1);
    panel.Y2 = static_cast<int16_t>(panel.Y1 + 127);
    OpenPanel(panel);
    DrawPanelBoxShaded(panel.X1, panel.Y1, panel.X2, panel.Y2, " ");
}

void PlaceProfilePreviewBox2(TPopupPanel& panel) { PlaceProfilePreviewBox(2, panel); }

TScreenRect PanelRect(const TPopupPanel& panel) { return TScreenRect{1, panel.X1, panel.Y1, panel.X2, panel.Y2}; }

void DrawProfilePreview(const std::string& profileFile, const TScreenRect& panel) {
    // A missing profile returns before anything is drawn, so the panel keeps its present content.
    if (!FileExistsPlain(profileFile)) return;
    HideSoftwareCursor();
    const std::string mirror = WorkFilePath(kMirrorPreviewFile);
    // The preview shows a mirrored copy in a work file; the profile itself is only read. Each
    // preview reuses that file name.
    ConvertToMirrorProfile(profileFile, mirror);
    const TScreenRect inner{1, static_cast<int16_t>(panel.X1 + 4), static_cast<int16_t>(panel.Y1 + 28),
                            static_cast<int16_t>(panel.X2 - 4), static_cast<int16_t>(panel.Y2 - 4)};
    // The clip keeps the curve inside the frame and below the caption bar, which is 25 high while
    // the inner box starts at 28. It is reset before the caption is drawn, because the bar lies
    // outside it.
    SetClipWindow(inner.X1, inner.Y1, inner.X2, inner.Y2);
    DrawVectorFilePreview(mirror, inner, -1, true);
    ResetClipWindow();
    std::string caption = " ";
    if (GetFileSizeQuiet(profileFile) >= 2) {
        caption = profileFile;
        TruncateLeftToWidth(caption, panel.X2 - panel.X1 - 12);
    }
    DrawCaptionBarShaded(panel.X1, panel.Y1, panel.X2, panel.Y1 + 25, caption);
}

void DrawMirroredProfilePreview(std::string& profileName, size_t maxLength, const TScreenRect& panel) {
    // The name is passed by reference and may come back changed, so the preview has to use it
    // after this call.
    EnsureDefaultProfile(profileName, maxLength, kProfileCurveSteps);
    DrawProfilePreview(profileName, panel);
}

void BuildProfileTempFile(int32_t kind, float size1, float size2) {
    WriteGeneratedProfile(kind, WorkFilePath(kScratchFile), size1, size2);
}

// ---- Interaction -----------------------------------------------------------------------------

namespace {

// Drawn in XOR mode: a second call with the same ends erases the line. Each call that draws must
// therefore be matched by one with identical ends.
void RubberLine(const TVectorRecord2D& from, const TVectorRecord2D& to) {
    SetDrawMode(platform::R2_XORPEN, kMarkColour);
    MoveToWorld(from.X, from.Y);
    LineToWorld(to.X, to.Y);
}

void MarkPoint(const TVectorRecord2D& p) {
    SetDrawMode(platform::R2_XORPEN, kMarkColour);
    DrawMarker(2, p.X, p.Y);
}

}  // namespace

// Returns the distance between two clicked points, for example 5 for (10, 10) and (13, 14). A
// button other than the left one ends the pick with 0, which is also the result for two equal
// points.
float PickTwoPointDistance() {
    TVectorRecord2D first{};
    InputPoint("Position 1 :", first);
    MarkPoint(first);
    WaitMouseButtonsUp();  // the click of the first point is not the second
    TVectorRecord2D cursor{0, CursorWorldPos.X, CursorWorldPos.Y};
    RubberLine(first, cursor);
    size_t shownLength = 0;
    for (;;) {
        std::string text = FormatDistanceReadout(first, cursor);
        const size_t length = text.size();
        // A shorter readout is padded with blanks to cover the rest of the previous one: 11
        // characters after 14 get 3 blanks. The length stored below is the one without padding.
        if (length < shownLength) text.append(shownLength - length, ' ');
        WriteTextAt(1, 2, text, kColourWhite, kColourBlack, false);
        shownLength = length;
        TrackCursorWithReadoutOrWait();  // one tracking step; waits instead of spinning
        if (MouseButtons != 0) break;
        if (CursorWorldPos.X != cursor.X || CursorWorldPos.Y != cursor.Y) {
            // The old line has to be erased before cursor changes, since only its old ends match
            // what is on the screen.
            RubberLine(first, cursor);
            cursor = TVectorRecord2D{0, CursorWorldPos.X, CursorWorldPos.Y};
            RubberLine(first, cursor);
        }
    }
    // Takes the last line off the screen for either button, again with the ends it was drawn with.
    RubberLine(first, cursor);
    if ((MouseButtons & kMouseLeft) == 0) return 0.0f;
    cursor = TVectorRecord2D{0, CursorWorldPos.X, CursorWorldPos.Y};
    MarkPoint(cursor);
    const double dx = static_cast<double>(cursor.X) - first.X;
    const double dy = static_cast<double>(cursor.Y) - first.Y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// ---- Texts -----------------------------------------------------------------------------------

void GetYesNoText(int flag, std::string& text) {
    text.clear();
    // A flag other than 0 or 1 leaves the text empty.
    if (flag != 0 && flag != 1) return;
    text = YesNoText(flag == 1 ? 'J' : 'N');
    TrimLeadingBlanks(text, text.size());
}

void TrimLeadingBlanks(std::string& text, size_t maxLength) {
    const size_t first = text.find_first_not_of(' ');
    // The limit counts from the first character that is not blank: three blanks and "ABCD" with a
    // limit of 2 give "AB". A text of blanks alone becomes empty.
    text = first == std::string::npos ? std::string() : text.substr(first, maxLength);
}

// Changes only a to z; umlauts and other characters outside ASCII stay as they are.
void UpperCaseShort(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void RegisterReliefToolServiceHooks() { DrawProfilePreviewHook = DrawProfilePreview; }

}  // namespace zevo
