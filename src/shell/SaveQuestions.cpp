/*
 * Decides what becomes of the data in the work files before it is emptied. SaveBeforeQuery finds
 * out what is there, asks, saves if told to, and passes a bit mask to DiscardData, which hands it
 * to NewDrawing. ChooseDataToDiscard makes the mask, fixed by the kind or read from a form, and a
 * save that failed in part at shut-down narrows it afterwards. Active objects go back into their
 * layer first, because the checks look at the layer files. The two sign text questions stand apart
 * and share a helper that takes an undo snapshot before the change.
 */
#include "shell/SaveQuestions.h"

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "relief/ReliefLoadSave.h"
#include "shell/MenuBar.h"
#include "shell/ProjectCommands.h"
#include "signs/LayoutLimitsDialog.h"
#include "text/SignText.h"
#include "tooltable/ToolTable.h"
#include "ui/CurrentLayer.h"
#include "ui/NotAvailable.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"

namespace zevo {

TestSeam<int16_t(const std::string&)> SaveQuestionPanelTestSeam{AskSaveDiscardOrCancel};
TestSeam<void(const std::string&, TParamForm&, int16_t, const std::string&, int16_t, int16_t, int16_t)>
    DiscardFormTestSeam{RunParameterFormAt};

namespace {

// This bit has to stay apart from kPlateWhenEmpty (0x04) and from the value 1: SaveBeforeQuery
// masks both flags off, and DiscardData compares what is left with exactly 1.
constexpr uint8_t kYesNoMode = 0x02;
constexpr uint16_t kEverything = 0xFFFF;
// Every bit but 0x0800. The relief can be added again by ChooseDataToDiscard for kind 1.
constexpr uint16_t kAllButRelief = 0xF7FF;
// The parts of the drawing that always go together: layers, object properties, active
// objects and undo stores.
constexpr uint16_t kDrawingGroup = kNewLayers | kNewProperties | kNewActiveObjects | kNewUndo;  // 0x002E

constexpr int16_t kMsgDrawing = 738;
constexpr int16_t kMsgTextObjects = 2885;
constexpr int16_t kMsgRelief = 697;
constexpr int16_t kMsgSaveNow = 40;
constexpr int16_t kMsgYesText = 100;
constexpr int16_t kMsgCancelText = 668;
constexpr int16_t kMsgDiscard = 609;
constexpr int16_t kMsgSaveRelief = 1042;
constexpr int16_t kMsgDiscardTitle = 1457;
constexpr int16_t kMsgResetSignText = 3307;
constexpr int16_t kMsgBlankTextLines = 3308;
constexpr int16_t kMsgAllMarksZero = 1019;
constexpr uint16_t kStatusBackground = 261;
constexpr uint16_t kStatusText = 12;
// Guide lines are two rows of 55 floats; -10000 marks an unused one.
constexpr int kGuideLineCount = 110;
constexpr float kNoGuideLine = -10000.0f;
// Tools 0 ... 49 are the ones a new drawing can reset.
constexpr int16_t kLastResettableTool = 49;

// The rows of the discard form in their order: the bits a row stands for, its caption.
struct TDiscardRow {
    uint16_t bits;
    int16_t message;
};
constexpr TDiscardRow kDiscardRows[] = {
    {kDrawingGroup, 2415},  {kNewSignText, 2416},   {kNewGuideLines, 2417},
    {kNewFrame, 2418},      {kNewPointMarks, 2419}, {kNewWorkLayers, 2420},
    {kNewPathLayers, 2421}, {kNewLdpFile, 2422},    {kNewRelief, 2423},
    {kNewScan, 2424},       {kNewFirstFiftyTools, 2649},
};

// The limit itself still counts as empty: 64 bytes is no relief, 65 bytes is one.
bool ReliefFileHoldsRelief() { return GetFileSizeBytes(WorkFilePath(ReliefFileName)) > kEmptyReliefFileSize; }

bool FileHoldsData(const char* name) { return GetFileSizeBytes(WorkFilePath(name)) > 0; }

// The exact comparison works because -10000 has an exact float form. A stored 0 is a real
// position, so it counts as a guide line.
bool AnyGuideLine() {
    float lines[kGuideLineCount] = {};
    ReadParamSection(kGuideLineSection, lines, sizeof lines);
    for (float value : lines)
        if (value != kNoGuideLine) return true;
    return false;
}

// Only the leading 16-bit count of the section is read; the marks behind it do not matter here.
bool MarkListUsed() {
    int16_t count = 0;
    ReadParamSection(kPathCheckMarkSection, &count, sizeof count);
    return count != 0;
}

// The subject of the question: what is there to save.
std::string SubjectText(uint8_t bits) {
    const std::string drawing = GetMessageText(kMsgDrawing, -12);
    const std::string text = GetMessageText(kMsgTextObjects, -19);
    const std::string relief = GetMessageText(kMsgRelief, -19);
    // The bits are 1, 2 and 4, so the six cases cover 1 to 6 and the default is left for 7, all
    // three together. A value of 0 does not get here, since SaveBeforeQuery returns before it
    // builds the question.
    switch (bits) {
        case kUnsavedDrawing: return drawing;
        case kUnsavedText: return text;
        case kUnsavedRelief: return relief;
        case kUnsavedDrawing | kUnsavedText: return drawing + " + " + text;
        case kUnsavedDrawing | kUnsavedRelief: return drawing + " + " + relief;
        case kUnsavedText | kUnsavedRelief: return text + " + " + relief;
        default: return drawing + ", " + text + " + " + relief;
    }
}

// Without text objects it returns silently, with no question and no snapshot. The snapshot is
// taken after the yes but before the change, so that undo holds the old texts and a "no" leaves no
// undo step behind.
void AskAndChangeSignText(int16_t question, void (*change)()) {
    if (!HasTextObjects()) return;
    WaitMouseButtonsUp();
    if (!AskYesNo(GetMessageText(question, -39) + "\r\n" + GetMessageText(kMsgAllMarksZero, -39))) return;
    TakeUndoSnapshot(kUndoSignTexts);
    change();
    RedrawInRect(CurrentLayerFileName(), PlateRect, 2);
}

}  // namespace

// ---- The save question -------------------------------------------------------------------------

int16_t AskSaveDiscardOrCancel(const std::string& question) {
    // Starts at 0 so that a panel closed without a button gives 0, which SaveBeforeQuery handles
    // like a cancel.
    int16_t choice = 0;
    // The save button says yes; the cancel button says cancel, not no: a user who does not
    // want to save answers the question with "no", and that must not stop the command.
    AskButtonChoice(kProductWord, question, GetMessageText(kMsgYesText, -5), "SpeichUnter",
                    GetMessageText(kMsgDiscard, -16), "LOESCHEN", GetMessageText(kMsgCancelText, -16), "Abbruch",
                    kAnswerDiscard, kAnswerCancel, choice);
    return choice;
}

int16_t SaveBeforeQuery(int8_t kind, uint8_t mode) {
    const bool yesNo = (mode & kYesNoMode) != 0;
    const bool plateWhenEmpty = (mode & kPlateWhenEmpty) != 0;
    // The flags are read out first, then removed. Mode 5, for example, gives plateWhenEmpty and
    // leaves 1, so the plate size menu follows a discard as well; left at 5, the test for 1 in
    // DiscardData would fail.
    mode = static_cast<uint8_t>(mode & ~(kYesNoMode | kPlateWhenEmpty));
    // Has to come before the checks below: objects still held as active would otherwise be missing
    // from the layer files that AnyLayerHasData looks at. It is not undone by a cancel.
    PutActiveObjectsInto(CurrentLayerFileName());

    uint8_t bits = 0;
    if (AnyLayerHasData(0)) bits |= kUnsavedDrawing;
    if (HasTextObjects()) bits |= kUnsavedText;
    // Outside the shut-down a relief alone raises no question, so a drawing without records or
    // text is then treated as nothing to save.
    if (kind == -1 && ReliefFileHoldsRelief()) bits |= kUnsavedRelief;
    // Only bit 0x04 opens the plate size menu on this path; a mode of 1 alone returns without it.
    // The answer is "discard" so that the caller goes on, although nothing has been emptied.
    if (bits == 0) {
        ClearHeader();
        // Nothing to ask about, but a new drawing still begins with its plate.
        if (plateWhenEmpty) ShowLayoutLimitsMenu();
        return kAnswerDiscard;
    }

    WaitMouseButtonsUp();
    const std::string question = SubjectText(bits) + "\r\n" + GetMessageText(kMsgSaveNow, -39);
    int16_t answer = 0;
    // The plain question has no cancel: a "no" is a discard, which at shut-down empties
    // everything.
    if (yesNo)
        answer = AskYesNo(question) ? kAnswerSave : kAnswerDiscard;
    else
        answer = SaveQuestionPanelTestSeam(question);

    switch (answer) {
        case kAnswerSave: {
            const bool projectSaved = SaveProject(true);
            // Outside the shut-down this gives true without saving, so the condition below accepts
            // it only together with kind -1.
            const bool reliefSaved = SaveReliefAtExit(kind);
            // Only what was really written allows the discard: outside the shut-down the
            // relief is not saved here, and a cancelled project save keeps the drawing. At
            // the shut-down a relief that was not saved stays in its working file, and so
            // does the drawing when only the relief was saved.
            if (projectSaved || (kind == -1 && reliefSaved)) {
                uint16_t mask = ChooseDataToDiscard(kind);
                // At most one of these two lines takes effect, since the condition above rules out
                // both saves failing. With the relief saved and the project not, 0xFFFF shrinks to
                // kNewRelief alone.
                if (kind == -1 && !reliefSaved) mask &= static_cast<uint16_t>(~kNewRelief);
                if (kind == -1 && !projectSaved) mask &= kNewRelief;
                DiscardData(mask, mode);
            }
            ClearHeader();
            break;
        }
        case kAnswerDiscard:
            // A cancelled form gives mask 0, yet DiscardData still runs: layer 0 becomes current,
            // and mode 1 still brings up the plate size menu.
            DiscardData(ChooseDataToDiscard(kind), mode);
            ClearHeader();
            break;
        // Nothing is emptied and the header stays as it is, so the user can carry on where the
        // question came up.
        case 0:
        case kAnswerCancel: break;
        default: ClearHeader(); break;
    }
    return answer;
}

// For kind 1 the mask starts with everything but the relief and loses the kinds that hold no data;
// the relief goes the other way and is added when its file holds one. Bits that no form row stands
// for pass through a confirmed form unchanged.
uint16_t ChooseDataToDiscard(int8_t kind) {
    if (kind == -1) return kEverything;
    uint16_t mask = kAllButRelief;
    if (kind == 0) return mask;

    if (!MarkListUsed()) mask &= static_cast<uint16_t>(~kNewPointMarks);
    // Clears all four bits of the group together, which keeps the drawing row all or nothing in
    // the test of the rows below.
    if (!AnyLayerHasData(0)) mask &= static_cast<uint16_t>(~kDrawingGroup);
    if (!HasTextObjects()) mask &= static_cast<uint16_t>(~kNewSignText);
    if (!AnyGuideLine()) mask &= static_cast<uint16_t>(~kNewGuideLines);
    if (!FileHoldsData(kFrameFile)) mask &= static_cast<uint16_t>(~kNewFrame);
    if (!AnyLayerHasData(1)) mask &= static_cast<uint16_t>(~kNewWorkLayers);
    if (!AnyLayerHasData(2)) mask &= static_cast<uint16_t>(~kNewPathLayers);
    if (!FileHoldsData(kLdpFile)) mask &= static_cast<uint16_t>(~kNewLdpFile);
    if (!FileHoldsData(kScanFile)) mask &= static_cast<uint16_t>(~kNewScan);
    if (!AnyToolDefined(kLastResettableTool)) mask &= static_cast<uint16_t>(~kNewFirstFiftyTools);
    if (ReliefFileHoldsRelief()) mask |= kNewRelief;

    TParamForm form{};
    std::vector<uint16_t> rowBits;
    for (const TDiscardRow& row : kDiscardRows) {
        if ((mask & row.bits) != row.bits) continue;
        // The index is the number of rows taken so far, so skipped kinds leave no gaps and form[i]
        // always belongs to rowBits[i]. The bits must be pushed only after the field is chosen.
        TParamField& f = form[rowBits.size()];
        f.Caption = GetMessageText(row.message, -39);
        f.Kind = 'B';
        f.Value = 1.0f;
        f.Maximum = 1.0f;
        f.Minimum = 0.0f;
        f.Width = 5;
        rowBits.push_back(row.bits);
    }
    if (rowBits.empty()) return 0;
    DiscardFormTestSeam(GetMessageText(kMsgDiscardTitle, -20), form, static_cast<int16_t>(rowBits.size()), "", 0, 0,
                        0);
    // Exit code 3 drops the whole choice, including the bits that have no row.
    if (ExitCode(form) == 3) return 0;
    for (size_t i = 0; i < rowBits.size(); ++i) {
        // Only an exact 1 discards. Unticking the sign text row, for example, clears kNewSignText
        // and leaves the other kinds as they were.
        if (form[i].Value == 1.0f)
            mask |= rowBits[i];
        else
            mask &= static_cast<uint16_t>(~rowBits[i]);
    }
    return mask;
}

// The layer switches are set after NewDrawing because they depend on which files still hold data.
// A kind the mask left alone therefore keeps its layers shown.
void DiscardData(uint16_t mask, uint8_t mode) {
    CurrentLayer = 0;
    NewDrawing(mask);
    WorkLayerShown = AnyLayerHasData(1) ? 1 : 0;
    PathLayerShown = AnyLayerHasData(2) ? 1 : 0;
    CheckLayerHoldsPaths();
    if (mode == 1) ShowLayoutLimitsMenu();
}

bool SaveReliefAtExit(int8_t kind) {
    if (kind != -1) return true;
    const std::string caption = GetMessageText(kMsgSaveRelief, -16);
    WriteStatusLine(1, caption, kStatusBackground, kStatusText);
    // The scope object lives until the function returns, so the caption and command code are in
    // force for the whole file selection.
    const CommandCaptionScope scope(kSaveReliefCommand, caption);
    return ChooseAndSaveRelief();
}

// ---- The sign text --------------------------------------------------------------------------------

void ConfirmResetSignText() { AskAndChangeSignText(kMsgResetSignText, ResetSignText); }

void ConfirmBlankTextLines() { AskAndChangeSignText(kMsgBlankTextLines, BlankAllTextLines); }

}  // namespace zevo
