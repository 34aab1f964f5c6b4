/*
 * Clears a relief level by level with one tool and writes the paths to the file of layer 0.
 * RunReliefLayerPicture first lets the user edit a copy of the first pass record, then stores it
 * and works on relief 1: reduce the resolution, offset by the tool shape, add a margin if asked,
 * build the clearing. Each of these steps reads what the one before left in the relief 1 file or
 * its backup, so their order is fixed. LevelAllowanceShare and LayerPictureCellSize supply the
 * numbers for the tool and the grid.
 */
#include "reliefmill/ReliefLayerPicture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ToolRecord.h"
#include "core/WorkFiles.h"
#include "relief/ReliefMargins.h"
#include "relief/ReliefReduction.h"
#include "relief/ToolShapeOffset.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefmill/ReliefLayerRoutines.h"
#include "reliefmill/ReliefSingleLayer.h"
#include "toolpath/LayerWorkFiles.h"
#include "ui/ParamForms.h"
#include "ui/ProgressBar.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

// The dialog of the open command (none between commands).
struct TLayerPictureDialog {
    TReliefPassRecord pass{};
    TToolRecord tool{};
    TReliefHeader header{};
};
// Points to a local variable of RunLayerPictureDialog, so it has to be null again before that
// function returns.
TLayerPictureDialog* DialogState = nullptr;

constexpr uint8_t kFormCancelled = 3;
constexpr uint8_t kPlateRedrawMode = 7;
constexpr int kFields = 12;

// Limits by value: the records' fields are packed.
int16_t Clamp16(int16_t v, int16_t lo, int16_t hi) { return v < lo ? lo : v > hi ? hi : v; }
float ClampF(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

std::string Caption(int16_t message) { return GetMessageText(message, -39); }
// Answers are stored as characters. Anything but 'J' counts as no, so a zeroed record answers no
// throughout.
bool Yes(uint8_t b) { return b == 'J'; }
uint8_t Answer(float v) { return v == 1.0f ? 'J' : 'N'; }

// The form of section 0: the entry angle and the resolution choice; written on OK.
void RunLevelParameterForm() {
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    TParamForm form{};
    form[0] = MakeParamField(Caption(kMsgLayerEntryAngle), 'S', 8, general.ReliefRampAngle, 10, 90, 3);
    // A stored choice outside 1 to 6 is shown as the nearer end, and OK then stores that end.
    form[1] = MakeChoiceField(Caption(kMsgLayerResolution), ClampF(general.Value79, 1, 6),
                              LevelResolutionTexts(), 16);
    RunParameterFormPlain(Caption(kMsgLayerParameterForm), form, 2);
    if (ExitCode(form) == kFormCancelled) return;
    general.ReliefRampAngle = form[0].Value;
    // Rounded rather than cut off, so that a form value slightly below a whole number does not
    // fall to the choice before it.
    general.Value79 = static_cast<int16_t>(std::nearbyint(float{form[1].Value}));
    WriteParamSection(kGeneralSection, &general, sizeof general);
}

// The information values: depth per level, that depth in percent of FrS + FrK, stepover width.
void InfoFields(TParamForm& form, const TLayerPictureDialog& d) {
    const float size = d.tool.FrS + d.tool.FrK;
    // The allowance is taken off the height before dividing. A raw range of 1000 at ZStep 0.01 is
    // 10 mm; with allowance 1 and 3 levels each level is 3 mm deep. For FrS + FrK = 6 that is 50
    // percent, and a stepover of 40 percent is 2.4 mm. The fields are worked out when the form is
    // built, so they show the values it opened with.
    const float depth = ((d.header.MaxRaw - d.header.MinRaw) * d.header.ZStep - d.pass.Value23) /
                        Clamp16(d.pass.LevelCount, 1, 1000);
    form[9] = MakeTextField(Caption(kMsgLevelDepth), 8, FormatNumber(8, 3, depth));
    form[10] = MakeTextField(Caption(kMsgLevelDepthPercent), 8,
                             FormatNumber(8, 1, size > 0.0f ? depth / size * 100.0f : 0.0f));
    form[11] = MakeTextField(Caption(kMsgLayerStepoverWidth), 8, FormatNumber(8, 3, size * d.pass.StepoverPercent / 100.0f));
    for (int k = 9; k < kFields; ++k) form[k].Kind = 'F';
}

}  // namespace

void ResetLayerPicture() { DialogState = nullptr; }

void InitLayerPictureUnit() { ResetLayerPicture(); }

void FinalizeLayerPictureUnit() {}

float LevelAllowanceShare(float allowance) {
    // Up to 0.2 the allowance counts in full, beyond that only a quarter of the excess: 1.0 gives
    // 0.2 + 0.8 x 0.25 = 0.4. Both branches meet at 0.2, so there is no jump.
    return allowance <= 0.2f ? allowance : (allowance - 0.2f) * 0.25f + 0.2f;
}

// The cell size is a fraction of the stepover width. For frs + frk = 10 and 40 percent the width
// is 4, so choices 2 to 5 give 0.125, 0.25, 0.4 and 0.667. Any other value except 1 takes the
// coarsest, 1.0, including an unset 0.
float LayerPictureCellSize(int16_t choice, float frs, float frk, float stepover) {
    if (choice == 1) return 0.0f;
    const float width = (frs + frk) * stepover / 100.0f;
    switch (choice) {
        case 2: return width / 32.0f;
        case 3: return width / 16.0f;
        case 4: return width / 10.0f;
        case 5: return width / 6.0f;
        default: return width / 4.0f;
    }
}

bool RunLayerPictureDialog(TReliefPassRecord& pass, const TReliefHeader& header) {
    // The dialog edits its own copy, so cancelling leaves the caller's record as it was, even
    // after several rounds.
    TLayerPictureDialog dialog{pass, {}, header};
    DialogState = &dialog;
    uint8_t exitCode = kFormCancelled;
    for (;;) {
        TReliefPassRecord& p = dialog.pass;
        p.Tool = Clamp16(p.Tool, 0, 199);
        // Fetched in each round, because the information fields depend on the tool chosen in the
        // round before.
        GetToolRecord(dialog.tool, p.Tool);
        TParamForm form{};
        form[0] = MakeParamField(Caption(kMsgLevelTool), 'W', 4, p.Tool, 0, 199);
        form[0].ToolMarker = 1;
        form[1] = MakeParamField(Caption(kMsgLevelCount), 'I', 5, Clamp16(p.LevelCount, 1, 1000), 1, 1000);
        form[2] = MakeParamField(Caption(kMsgLayerStepover), 'I', 5, Clamp16(p.StepoverPercent, 1, 999), 1,
                                 999);
        form[3] = MakeYesNoField(Caption(kMsgLayerWiden), Yes(p.Flags11[1]), 5);
        // With the byte-22 answer J the angle and the byte-13 answer are fixed (kind 'F').
        form[4] = MakeParamField(Caption(kMsgLayerAngle), 'S', 8, ClampF(p.Angle, -360, 360), -360, 360, 3);
        form[5] = MakeYesNoField(Caption(kMsgLayerOption13), Yes(p.Flags11[2]), 5);
        if (Yes(p.Flag22)) {
            form[4] = MakeTextField(Caption(kMsgLayerAngle), 8, FormatNumber(8, 3, p.Angle));
            form[4].Kind = 'F';
            form[5] = MakeTextField(Caption(kMsgLayerOption13), 5, GetMessageText(Yes(p.Flags11[2]) ? 100 : 101, 5));
            form[5].Kind = 'F';
        }
        form[6] = MakeYesNoField(Caption(kMsgLayerOption22), Yes(p.Flag22), 5);
        form[7] = MakeParamField(Caption(kMsgLayerAllowance), 'S', 8, ClampF(p.Value23, 0, 1000), 0, 1000, 3);
        // Opens as no every time, so a yes below was given in this round and the form does not
        // keep returning to the parameters.
        form[8] = MakeYesNoField(Caption(kMsgLayerParameters), false, 5);
        form[8].Kind = 'D';
        InfoFields(form, dialog);
        RunParameterFormPictured(Caption(kMsgLayerPictureTitle), form, kFields, "RelSchichtBild", 192, 63);
        exitCode = ExitCode(form);
        if (exitCode == kFormCancelled) break;
        p.Tool = static_cast<int16_t>(std::nearbyint(float{form[0].Value}));
        p.LevelCount = static_cast<int16_t>(std::nearbyint(float{form[1].Value}));
        p.StepoverPercent = static_cast<int16_t>(std::nearbyint(float{form[2].Value}));
        p.Flags11[1] = Answer(form[3].Value);
        // A fixed field holds display text instead of an input, so the stored angle and answer are
        // kept unless the field was editable. The kinds follow the byte-22 answer the form opened
        // with; a change to it takes effect at the next opening.
        if (form[4].Kind == 'S') p.Angle = form[4].Value;
        if (form[5].Kind == 'B') p.Flags11[2] = Answer(form[5].Value);
        p.Flag22 = Answer(form[6].Value);
        p.Value23 = form[7].Value;
        if (form[8].Value == 1.0f) {
            // The entries are already in p, so the form reopens with them. The parameter form
            // saves on its own OK, and cancelling this dialog afterwards does not undo that.
            RunLevelParameterForm();
            continue;
        }
        break;
    }
    DialogState = nullptr;
    if (exitCode == kFormCancelled) return false;
    // The record is handed over before the tool is checked, so on an unusable tool it has changed
    // although the result is false. The caller must store it only on true.
    pass = dialog.pass;
    TToolRecord tool{};
    GetToolRecord(tool, pass.Tool);
    if (!IsLevelToolUsable(tool)) {
        ShowErrorMessage(kMsgLevelToolInvalid);
        return false;
    }
    return true;
}

void RunReliefLayerPicture() {
    TExtentsPair box{};
    if (!TakeReliefLevelBox(box)) return;
    TReliefHeader header{};
    ReadCurrentReliefHeader(header);
    TReliefPasses section{};
    ReadParamSection(kReliefPassSection, &section, sizeof section);
    // A reference into the section, so the dialog's changes are part of what is written back
    // below.
    TReliefPassRecord& pass = section.Passes[0];
    ShowCurrentReliefRasterPanel(false);
    const bool accepted = RunLayerPictureDialog(pass, header);
    // Closed before the answer is looked at, so that a cancel takes the panel away too.
    CloseReliefRasterPanel();
    if (!accepted) return;
    pass.CorrectionMode = 2;
    WriteParamSection(kReliefPassSection, &section, sizeof section);
    RedrawView("", kPlateRedrawMode);

    ClearHeader();
    DeletePLayerFiles(0);
    TToolRecord tool{};
    GetToolRecord(tool, pass.Tool);
    const float allowance = pass.Value23;
    const float t = LevelAllowanceShare(allowance);
    tool.FrS += t;
    TGeneralSettings general{};
    // Read only now, because the dialog may have stored a new resolution choice.
    ReadParamSection(kGeneralSection, &general, sizeof general);
    ReduceRelief1(LayerPictureCellSize(general.Value79, tool.FrS, tool.FrK, pass.StepoverPercent));
    TReliefHeader reduced{};
    // The reduction can change the cell size, so the tool correction and the clearing use this
    // header and not the one read at the start.
    ReadRelief1Header(reduced);
    BackupRelief1();
    // Copies go in and come back because the fields of the packed record cannot be bound to
    // references.
    float snr = tool.SnR, frs = tool.FrS;
    WidenByToolSize(snr, frs, 2, reduced.CellSizeX, reduced.CellSizeY);
    tool.SnR = snr;
    tool.FrS = frs;
    OffsetReliefByTool(WorkFilePath(kRelief1BackupFile), WorkFilePath(kRelief1File), 2, tool.FrS, tool.FWi, tool.FrK,
                       tool.SnR);
    // Kept in a variable because it is needed twice: to decide whether paths are built and for the
    // message at the end.
    const uint8_t result = TakeReliefOpResult();
    if (result == 0) {
        if (Yes(pass.Flags11[1])) {
            // The box grows by the same width as the relief, on all four sides: with w = 6, X from
            // 0 to 100 becomes -6 to 106. The margin is written to the backup file and copied
            // back, since the clearing works on relief 1.
            const float w = GetToolCutWidth(tool);
            AddReliefMargin(WorkFilePath(kRelief1File), WorkFilePath(kRelief1BackupFile), 'J', w, 0.0f);
            CopyWholeFile(WorkFilePath(kRelief1BackupFile), WorkFilePath(kRelief1File));
            box.Min.X -= w;
            box.Min.Y -= w;
            box.Max.X += w;
            box.Max.Y += w;
        }
        ClearHeaderArea();
        WriteLayerToolHeader(0, pass.Tool);
        // The allowance share is taken out of FrS again, so it widens the tool shape but not the
        // distance between paths. With FrS 5, FrK 1, share 0.4 and 40 percent this is (5.4 - 0.4 +
        // 1) x 0.4 = 2.4, apart from any change by WidenByToolSize.
        const float v = (tool.FrS - t + tool.FrK) * pass.StepoverPercent / 100.0f;
        std::string target;
        MakePLayerFileName(0, target);
        // The clearing gets the full allowance, not the reduced share that went into the tool.
        BuildReliefLayerClearing(target, Yes(pass.Flags11[2]), static_cast<char>(pass.Flag22), v, pass.Angle, allowance,
                                 pass.LevelCount, box, reduced, kLevelPen);
    }
    SetProjectionZ(box.Max.Z);
    ShowReliefOpError(result);
    ClearHeader();
    ClearProgressBar();
}

}  // namespace zevo
