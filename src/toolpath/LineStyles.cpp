/*
 * Turns the active objects into dash lines or a dot row, or hands them on for symbol stamping. The
 * menu settles the selection and the special-data question first, then starts one command. Dashes
 * and dots share one path: ask for the settings, take an undo snapshot, cut the active file by a
 * pattern into the result file, and rename that over the active file. The snapshot has to come
 * before the rename, which replaces the old objects.
 */
#include "toolpath/LineStyles.h"

#include <algorithm>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "toolpath/DashPatternDialogs.h"
#include "toolpath/DashesAndOutlines.h"
#include "toolpath/DotRowsAndSymbols.h"
#include "ui/ChoiceMenus.h"
#include "ui/ObjectSelection.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr uint16_t kRecordSize = sizeof(TVectorRecord);
constexpr int16_t kMsgNoActiveObjects = 82;
constexpr int16_t kMsgMenuTitle = 1848;
constexpr int16_t kMsgDashItem = 1849;
constexpr int16_t kMsgDotItem = 1095;
constexpr int16_t kMsgSymbolItem = 1850;
constexpr uint8_t kConfirmAll = kConfirmToolRecords | kConfirm3DPoints | kConfirmStartMarks;
constexpr uint16_t kUndoLayerAndActive = kUndoCurrentLayer | kUndoActiveObjects;
constexpr float kDotThinning = 0.55f;  // dots closer than this many spacings go

// Requires both the in-use marker and at least two records in the file; if either fails, the user
// gets the message and the caller must stop.
bool HaveActiveObjects() {
    if (ActiveBufferInUse != 0 && GetRecordCount(WorkFilePath(kActiveObjectsFile)) >= 2) return true;
    ShowErrorMessage(kMsgNoActiveObjects);
    return false;
}

// The result in kLineStyleResultFile becomes the active objects.
void TakeResultAsActive() { RenameFileTo(WorkFilePath(kLineStyleResultFile), WorkFilePath(kActiveObjectsFile)); }

}  // namespace

void RunLineStyleMenu() {
    if (!SelectForEditChecked()) return;
    if (!ConfirmEditSpecialData(WorkFilePath(kActiveObjectsFile), kColourActiveObjects, kConfirmAll)) return;
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = CursorY;
    menu.Title = GetMessageText(kMsgMenuTitle, 39);
    menu.Items[0] = GetMessageText(kMsgDashItem, 39);
    menu.Items[1] = GetMessageText(kMsgDotItem, 39);
    menu.Items[2] = GetMessageText(kMsgSymbolItem, 39);
    RunChoiceMenu(menu);
    // Choice counts from 1 while Items counts from 0, so choice 1 runs Items[0]. A value outside 1
    // to 3 runs no command.
    switch (menu.Choice) {
        case 1: DashActiveObjects(); break;
        case 2: MakeDotRowFromActive(); break;
        case 3: SymbolsAtDotsOfActive(); break;
        default: break;
    }
}

void DashActiveObjects() {
    if (!HaveActiveObjects()) return;
    TDashPattern pattern{};
    if (!ChooseDashPattern(pattern)) return;
    // Taken only once the chooser has been accepted, so a cancel leaves no undo step behind.
    TakeUndoSnapshot(kUndoLayerAndActive);
    ApplyDashPatternToFile(WorkFilePath(kActiveObjectsFile), WorkFilePath(kLineStyleResultFile), pattern, true);
    TakeResultAsActive();
}

void ApplyDashPatternToFile(const std::string& source, const std::string& destination, const TDashPattern& pattern,
                            bool fitToLength) {
    std::vector<TVectorRecord> records;
    {
        TFileVar f;
        AssignFileChecked(f, source);
        ResetFileChecked(f, kRecordSize, 0);
        if (f.IsOpen()) {
            // A negative size is raised to 0, because the cast to size_t would turn it into a huge
            // allocation.
            const int32_t count = std::max<int32_t>(FileSizeChecked(f), 0);
            records.resize(static_cast<size_t>(count));
            int32_t done = 0;
            if (count > 0) BlockReadLong(f, records.data(), count, done);
            // After a short read the tail holds zeroed records that were never in the file;
            // cutting to done keeps them out of the pattern.
            records.resize(static_cast<size_t>(std::max<int32_t>(done, 0)));
            CloseFileChecked(f);
        }
    }
    // The old lines must be painted over before the new ones are drawn, or this pass would wipe
    // parts of the dashes.
    SetDrawMode(platform::R2_COPYPEN, PlateColour);
    for (const TVectorRecord& r : records) DrawVectorRecord(r);
    FlushPolygon();

    // The output grows with the dashes: a short pattern on long lines makes many more
    // records than the source holds, and every dash is kept.
    TVectorArray output;
    ApplyDashPattern(records.data(), static_cast<int32_t>(records.size()), output, pattern, fitToLength);

    SetDrawMode(platform::R2_COPYPEN, kColourActiveObjects);
    for (int32_t i = 0; i < output.Count; ++i) DrawVectorRecord(output.Records[i]);
    FlushPolygon();
    TFileVar f;
    AssignFileChecked(f, destination);
    // The file is created even when the pattern yields no records, so the rename that follows
    // finds a new, empty result.
    RewriteFileChecked(f, kRecordSize);
    if (f.IsOpen()) {
        int32_t written = 0;
        if (output.Count > 0) BlockWriteLong(f, output.Records, output.Count, written);
        CloseFileChecked(f);
    }
    FreeVectorArray(output);
}

bool MakeDotRowFromActive() {
    if (!HaveActiveObjects()) return false;
    TGeneralSettings settings{};
    ReadParamSection(kGeneralSection, &settings, sizeof settings);
    float spacing = settings.DotSpacing;
    if (!AskDotSpacing(spacing)) return false;
    // The whole section was read beforehand, so writing it back changes the spacing alone.
    settings.DotSpacing = spacing;
    WriteParamSection(kGeneralSection, &settings, sizeof settings);
    TakeUndoSnapshot(kUndoActiveObjects);

    // A dot is a dash of length 0 followed by a gap, stored as a negative length. A spacing of 2
    // gives lengths 0 and -2 with period 2.
    TDashPattern dots{};
    dots.Count = 2;
    dots.Period = spacing;
    dots.Lengths[0] = 0;
    dots.Lengths[1] = -spacing;
    ApplyDashPatternToFile(WorkFilePath(kActiveObjectsFile), WorkFilePath(kLineStyleResultFile), dots, true);
    TakeResultAsActive();
    // Runs after the rename because it is given no file name, just the distance: 1.1 for a spacing
    // of 2. The asked spacing counts here, not the stretched one.
    ThinDots(kDotThinning * spacing);
    return true;
}

}  // namespace zevo
