/*
 * Asks the user what to do with tool records or 3D points before a file is edited, and carries out
 * a chosen deletion at once. The public questions first test the warning switch and the file's
 * content, then share one dialog helper that returns only the choice. A choice that is neither go
 * on nor delete counts as a cancel. Putting the active objects back ends in the same check, run on
 * the current layer's file.
 */
#include "ui/SpecialDataQuestions.h"

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/WorkFiles.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

// The special-data question with the first line; the choice (0 when none was made).
int16_t AskSpecialDataQuestion(int16_t firstLine) {
    // The dialog borrows CommandCode, so the running command's own code is put back before
    // returning.
    const uint16_t savedCommand = CommandCode;
    CommandCode = kSpecialDataHelpCode;
    const std::string text = GetMessageText(firstLine, 39) + "\r\n" + GetMessageText(kMsgSpecialDataChoice, 39);
    int16_t choice = 0;
    // F1 gives the default answer OK, F2 the deletion.
    AskButtonChoice(GetMessageText(kMsgSpecialDataTitle, 29), text, GetMessageText(1493, 16), "Abbruch",
                    GetMessageText(134, 19), "OK", GetMessageText(609, 16), "LOESCHEN", kSpecialDataGoOn,
                    kSpecialDataDelete, choice);
    CommandCode = savedCommand;
    return choice;
}

}  // namespace

// ---- Questions ---------------------------------------------------------------------------

bool ConfirmEditSpecialData(const std::string& name, uint16_t penColour, uint8_t parts) {
    // With a warning off, the file is not searched for that kind of data. Example: parts 7 on a
    // file with tool records but no 3D points becomes 5, then 1 after the start marks, so only the
    // tool-record text is shown.
    if (!(WarnOnToolRecords != 0 && HasToolRecords(name))) parts &= static_cast<uint8_t>(~kConfirmToolRecords);
    if (!(WarnOn3DPoints != 0 && Has3DPoints(name))) parts &= static_cast<uint8_t>(~kConfirm3DPoints);
    // The marks are handled before the question, so cancelling the question does not undo that
    // step.
    if (parts & kConfirmStartMarks) {
        if (!ResetContourStartMarks(name, penColour)) {
            MouseButtons = 4;
            return false;
        }
        parts &= static_cast<uint8_t>(~kConfirmStartMarks);
    }
    const uint8_t remaining = parts & (kConfirmToolRecords | kConfirm3DPoints);
    if (remaining == 0) return true;
    const int16_t firstLine = remaining == kConfirmToolRecords ? kMsgHasToolRecords
                              : remaining == kConfirm3DPoints  ? kMsgHas3DPoints
                                                               : kMsgHasToolRecordsAnd3D;
    switch (AskSpecialDataQuestion(firstLine)) {
        case kSpecialDataGoOn: return true;
        case kSpecialDataDelete:
            if (remaining & kConfirmToolRecords) StripHeaderRecords(name);
            if (remaining & kConfirm3DPoints) FlattenToPlane(name);
            return true;
        // Takes both Abbruch (1) and no choice (0).
        default:
            MouseButtons = 4;
            return false;
    }
}

// The 4 lies outside the answers 1 to 3, so a caller can tell "not asked" from a reply.
int16_t AskDeleteToolRecordsOfFile(const std::string& name) {
    if (WarnOnToolRecords == 0 || !HasToolRecords(name)) return 4;
    switch (AskSpecialDataQuestion(kMsgHasToolRecords)) {
        case kSpecialDataGoOn: return kSpecialDataGoOn;
        case kSpecialDataDelete: StripHeaderRecords(name); return kSpecialDataDelete;
        default: MouseButtons = 4; return kSpecialDataCancel;
    }
}

// The 3 for "not asked" equals kSpecialDataDelete, so a caller cannot tell it from a deletion just
// made.
int16_t AskDeleteToolRecords(const std::string& name) {
    if (WarnOn3DPoints == 0 || FindSpecialRecords(name, 11) == 0) return 3;
    switch (AskSpecialDataQuestion(kMsgHas3DPoints)) {
        case kSpecialDataGoOn: return kSpecialDataGoOn;
        case kSpecialDataDelete: FlattenToPlane(name); return kSpecialDataDelete;
        default: MouseButtons = 4; return kSpecialDataCancel;
    }
}

bool ReturnActiveObjects(uint8_t parts) {
    const std::string layer = CurrentLayerFileName();
    const uint16_t pen = GetPenColour(CurrentLayer);
    // Objects that could not be put back whole stay active rather than being lost.
    if (ActiveBufferInUse == 1 && !AppendActiveObjectsTo(layer, pen)) return false;
    // Emptied only after the append succeeded, since until then this file still holds the objects.
    CreateEmptyFile(WorkFilePath(kActiveObjectsFile));
    ActiveBufferInUse = 0;
    UpdateCurrentLayerRecordCount();
    // The recount above must come first, as this test reads its result; the limit of 50 is checked
    // before the array is indexed. A cancel here returns false although the objects are already
    // back in the layer.
    if (CurrentLayer <= 50 && LayerRecordCount[CurrentLayer] > 0) return ConfirmEditSpecialData(layer, pen, parts);
    ShowErrorMessage(kMsgNoObjects);
    WaitMouseButtonsUp();
    return false;
}

}  // namespace zevo
