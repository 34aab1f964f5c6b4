/*
 * Runs the SOR import and export commands: it asks for file names, hands the conversion to the
 * reader and writer of SorProgram and tells the user the outcome. On import the records pass
 * through a work file, which goes into the layer files only when the reader ended with kSorOk; one
 * status value carries the result from reading through inserting to the messages. On export the
 * drawing is first searched for depths, since that decides which fields the form shows and whether
 * the writer is asked for depths.
 */
#include "formats/SorCommands.h"

#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/DamagedFiles.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ShortString.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "formats/SorProgram.h"
#include "ui/FileDlg.h"
#include "ui/ParamForms.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr int16_t kMsgCannotRead = 28;

}  // namespace

void InsertSorImport(const std::string& workFile, uint16_t& status) {
    // The tool changes of a program are pen records: the shared distribution puts tool n on
    // layer n mod MaxLayer (every tool on layer 0 with a single layer).
    SetDrawMode(13, CurrentLayerPen());
    // Only the status tells of a failure here; ImportSorFile then shows it like a reader error,
    // without a title.
    if (!ListToolUsage(workFile)) status = kSorWriteError;
}

void ImportSorFile(const std::string& name) {
    std::string title;
    uint16_t status = kSorOk;
    bool cut = false;
    const std::string work = WorkFilePath(kSorImportFile);
    // False means only that the program could not be opened; errors inside it return true with a
    // status, so both have to be looked at.
    if (!ReadSorProgram(name, work, title, status, 255, &cut)) {
        ShowFileMessage(kMsgCannotRead, name);
        return;
    }
    if (status == kSorOk) InsertSorImport(work, status);
    // A program cut short: what it held was taken, or, stopped at its last line (an "O"
    // line cut before its sign), nothing.
    const bool stoppedAtTheCut = cut && status == kSorNoSign;
    if (cut && status == kSorOk) AskKeepImportPart(name, kMsgFileEndsEarly);
    if (stoppedAtTheCut) ShowFileMessage(kMsgNothingReadFrom, name);
    if (status == kSorOk && !title.empty()) {
        WriteTextAt(1, 2, GetMessageText(kMsgSorTitle, -40), kColourBlack, kColourWhite, false);
        // Up to four rows of 64 characters hold the 255 characters asked of the reader: a title of
        // 130 takes three rows, of 64, 64 and 2.
        for (int row = 0; row < 4 && static_cast<size_t>(row) * 64 < title.size(); ++row)
            WriteTextAt(1, static_cast<int16_t>(3 + row), title.substr(static_cast<size_t>(row) * 64, 64), kColourBlack,
                        kColourWhite, false);
    } else if (status >= kSorNestedProgram && !stoppedAtTheCut) {
        ShowError(SorStatusText(status) + "\r\n" + name);
        NoteImportRefused(name);
    }
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
}

void ImportKuhlmannSor() {
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, "", 20, 0);
    if (name.empty()) return;
    ClearStatusLine();
    ImportSorFile(name);
}

bool HasDepthInformation(const std::string& name) {
    for (const TVectorRecord& r : LoadVectorRecords(name)) {
        if ((r.Op == op::Point || r.Op == op::Point3D) && r.Z > 0 && r.Z != 1.0f) return true;
        if (r.Op >= op::ToolGeometry && r.Op <= op::ToolSpeed) return true;
    }
    return false;
}

void ExportKuhlmannSor(const std::string& source) {
    if (GetRecordCount(source) <= 0) return;
    const std::string target = SelectFileInStoredFolder(kExportFolderSection, ".SOR", 0, 1);
    if (target.empty()) return;

    TExportSettings settings{};
    ReadParamSection(kExportProgramSection, &settings, sizeof settings);
    const bool depthInfo = HasDepthInformation(source);
    bool depthMode = depthInfo;
    bool bracket = false;
    TParamForm form{};
    auto factorField = [&](TParamField& f) {
        f.Caption = GetMessageText(kMsgSorDepthFactor, -39);
        f.Kind = 'I';
        f.Width = 8;
        f.Value = settings.Value4;
        f.Maximum = 1.0f;
        f.Minimum = -1.0f;
    };
    // The depth factor moves to the second field when the bracket question comes first, so its
    // place is kept for reading it back.
    int factorIndex = 0;
    if (depthInfo) {
        factorField(form[0]);
        RunParameterFormPlain(GetMessageText(kMsgSorExportCaption, -39), form, 1);
    } else {
        form[0].Caption = GetMessageText(kMsgSorBracket, -39);
        form[0].Kind = 'B';
        form[0].Width = 5;
        form[0].Value = 1.0f;
        form[0].Maximum = 1.0f;
        form[0].Minimum = 0.0f;
        factorField(form[1]);
        factorIndex = 1;
        RunParameterFormPlain(GetMessageText(kMsgSorExportCaption, -39), form, 2);
    }
    // Leaving with exit code 3 must come before the section is written, so that the stored factor
    // stays as it was.
    if (ExitCode(form) == 3) return;
    if (!depthInfo) bracket = form[0].Value == 1.0f;
    // The form limits the value to -1 to 1, so rounding leaves -1, 0 or 1; the writer takes 0 as
    // no depth output.
    const auto factor = static_cast<int16_t>(std::nearbyint(form[static_cast<size_t>(factorIndex)].Value));
    settings.Value4 = factor;
    WriteParamSection(kExportProgramSection, &settings, sizeof settings);
    WriteKuhlmannSor(source, target, bracket, factor, depthMode);
}

}  // namespace zevo
