/*
 * Runs the set-up and run-option forms of the machine record. Each page builds a MaskedForm from a
 * row mask for the machine type or a fixed one, binds every row to a setter on the caller's
 * record, and runs it. StoreChanged then calls the setters, and WriteMachine puts the whole record
 * into section 22. The tool-length page also moves on to position entry on the machine, which
 * relies on the rows being stored first.
 */
#include "machine/MachineRunOptionPages.h"

#include <string>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "machine/JogPanel.h"
#include "machine/MachineForms.h"
#include "machine/MachineDispatcher.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"
#include "ui/ViewRotationPanel.h"

namespace zevo {

namespace {

using namespace machineforms;

constexpr const char* kToolLengthPicture = "WerkzeugAntast";
// How tool lengths are found: probed, typed, from the tool table.
constexpr int16_t kMsgLengthByProbe = 5511, kMsgLengthByHand = 5512, kMsgLengthFromTable = 5513;

// Writes the complete record, so changes made to m outside the form's rows are saved along with
// them.
void WriteMachine(const TMachineRecord& m) { WriteParamSection(kMachineSection, &m, sizeof m); }

// The types for which this code calls EnterMachinePosition; on the others the field key on a
// position row starts no entry.
bool MeasuresOnMachine(uint8_t type) {
    return type == kMachineMimaki || type == kMachineLangMcg || type == kMachineKuhlmann || type == kMachinePcNc ||
           type == kMachineIsel;
}

}  // namespace

// ---- Rows per machine type ----------------------------------------------------------------------

uint32_t ToolLengthRows(uint8_t machineType) {
    // Row numbers must match those given in EditToolLengthSettings. An empty mask also makes that
    // page set the whole measuring position to 0, since rows 8 to 10 are then hidden.
    switch (machineType) {
        case kMachineMimaki: return Rows({1, 3, 6, 7, 8, 9, 10, 11});
        case kMachineLangMcg: return Rows({1, 2, 3}) | RowRange(6, 11);
        case kMachineKuhlmann: return Rows({1, 3, 4}) | RowRange(6, 11);
        case kMachineNone:
        case kMachineDinIso: return 0;
        default: return RowRange(1, 11);
    }
}

uint32_t CopyGridRows(uint8_t machineType) {
    // Only row 8, Flag3910, depends on the type; the other rows appear everywhere.
    switch (machineType) {
        case kMachinePcNc:
        case kMachineIsel:
        case kMachineGravograph: return RowRange(1, 9);
        default: return RowRange(1, 7) | Rows({9});
    }
}

uint32_t StartEndRows(uint8_t machineType) {
    switch (machineType) {
        case kMachineMimaki: return Rows({3, 6, 7});
        case kMachineNone: return Rows({1, 2, 3, 6});
        case kMachineLangMcg: return RowRange(1, 7) | Rows({13});
        case kMachineDinIso: return Rows({2, 6});
        case kMachineVhf: return Rows({1, 2, 3, 6, 7, 11});
        case kMachineKuhlmann: return RowRange(1, 7);
        case kMachinePcNc:
        case kMachineIsel: return RowRange(1, 13);
        default: return Rows({3, 6, 7, 11});  // Gravograph, Roland 3D and 2D
    }
}

// ---- The tool-length page -----------------------------------------------------------------------

bool EditMeasureReferenceZ(TMachineRecord& m, TPathRunContext* context, bool measure) {
    // The caller passes the key state straight in, so a page left in another way ends here without
    // a change.
    if (!measure) return false;
    // Measuring needs both length mode 1 and a machine with that feature; otherwise the position
    // is taken by teach-in.
    const uint8_t mode =
        m.ToolLengthMode == 1 && MachineSupportsFeature(m, kFeatureToolMeasuring) ? kJogMeasuring : kJogTeachIn;
    const int16_t station = m.ReferenceTool;
    // Stations count from 1 and the array from 0. A number outside the stations gives length 0,
    // which leads to the question below instead of a read past the array.
    const float length = station >= 1 && station <= kToolStationCount ? m.ToolStations[station - 1].Length : 0.0f;
    if (length <= 0.0f &&
        !AskYesNo(GetMessageText(kMsgAskReferenceLength1, -kCaptionLength) + "\r\n" +
                  GetMessageText(kMsgAskReferenceLength2, -kCaptionLength) + "\r\n" +
                  GetMessageText(kMsgAskReferenceLength3, -kCaptionLength)))
        return false;
    if (!MeasuresOnMachine(m.MachineType)) return false;
    float x = 0.0f, y = 0.0f, z = 0.0f, a = 0.0f;
    // Only Z is asked for; x, y and a merely fill the parameter list and are dropped afterwards.
    EnterMachinePosition(GetMessageText(kMsgMeasureReferenceZ, -kCaptionLength), "",
                         kEnterZ | kEntryEnabled | kNeedReferenceTool, mode, x, y, z, a, 0.0f, m, context, false);
    // z started at 0, so a value still at 0 or below means no usable touch, and the old reference
    // stays.
    if (z <= 0.0f) return false;
    const float previous = m.MeasureReferenceZ;
    // For example, a touched Z of 42.5 with a station length of 30 gives 72.5; with no length the
    // touched Z is taken as it is.
    m.MeasureReferenceZ = z + length;
    return m.MeasureReferenceZ != previous;
}

// Works in a fixed order: the form's rows are stored first, so the measurements that follow use a
// mode or reference tool just entered. The section is written once at the end, for an accepted
// form, a changed reference Z or a position row left with the field key.
void EditToolLengthSettings(TMachineRecord& m, TPathRunContext* context) {
    const float f = Factor(m);
    MaskedForm form(ToolLengthRows(m.MachineType));
    form.ChoiceRow(1, 933, m.ToolLengthMode,
                   {GetMessageText(kMsgLengthByProbe, -kCaptionLength),
                    GetMessageText(kMsgLengthByHand, -kCaptionLength),
                    GetMessageText(kMsgLengthFromTable, -kCaptionLength)},
                   [&m](int32_t v) { m.ToolLengthMode = static_cast<uint8_t>(v); });
    form.YesNoRow(2, 3177, m.ToolChangeFlap, [&m](uint8_t v) { m.ToolChangeFlap = v; });
    form.IntRow(3, 934, m.ReferenceTool, 1, 99, 8, [&m](int32_t v) { m.ReferenceTool = static_cast<int16_t>(v); });
    form.NumberRow(4, 935, m.MeasureTravel, 0, 9999.999f, f, [&m](float v) { m.MeasureTravel = v; });
    form.NumberRow(5, 936, m.Value401, 0, 999.999f, f, [&m](float v) { m.Value401 = v; });
    form.NumberRow(6, 937, m.MeasureFeed, 0, 99.999f, f, [&m](float v) { m.MeasureFeed = v; });
    form.YesNoRow(7, 832, m.Flag409, [&m](uint8_t v) { m.Flag409 = v; });
    form.NumberRow(8, 938, m.MeasureX, 0, 9999.999f, f, [&m](float v) { m.MeasureX = v; });
    form.NumberRow(9, 939, m.MeasureY, 0, 9999.999f, f, [&m](float v) { m.MeasureY = v; });
    form.NumberRow(10, 940, m.MeasureZ, 0, 9999.999f, f, [&m](float v) { m.MeasureZ = v; });
    form.NumberRow(11, 941, m.MeasureReferenceZ, 0, 999.999f, f, [&m](float v) { m.MeasureReferenceZ = v; });
    form.Run(kMsgToolLengthPage942, kToolLengthPicture, 79, 208);

    // Step 1: the shown rows; the measuring position is 0 on its hidden axes.
    if (!form.Cancelled()) form.StoreChanged();
    // Every type with rows shows 8 to 10, so this clearing applies only to the types with an empty
    // mask. It changes m even after a cancelled form.
    if (!form.Shown(8)) m.MeasureX = 0.0f;
    if (!form.Shown(9)) m.MeasureY = 0.0f;
    if (!form.Shown(10)) m.MeasureZ = 0.0f;
    uint8_t flags = 0;
    // Rows 8, 9 and 10 become bits 0, 1 and 2 for X, Y and Z; with all three shown the flags are 1
    // + 2 + 4 = 7.
    for (int i = 0; i < 3; ++i)
        if (form.Shown(8 + i)) flags |= static_cast<uint8_t>(1 << i);
    const bool teach = form.LeftWithFieldKey(8) || form.LeftWithFieldKey(9) || form.LeftWithFieldKey(10);
    if (teach) flags |= kEntryEnabled;

    // Step 2: the measuring position driven to on the machine.
    if (teach && MeasuresOnMachine(m.MachineType)) {
        const uint8_t mode = m.TeachInOption == 'J' && MachineSupportsFeature(m, kFeatureTeachIn) ? kJogTeachIn : 0;
        // X and Y start from the stored position, but Z starts at 0 so that a Z from the machine
        // can be told from none.
        float x = m.MeasureX, y = m.MeasureY, z = 0.0f, a = 0.0f;
        EnterMachinePosition(GetMessageText(kMsgToolLengthPage942, -kCaptionLength), "",
                             static_cast<uint8_t>(flags | kNeedReferenceTool), mode, x, y, z, a, 0.0f, m, context,
                             false);
        m.MeasureX = x;
        m.MeasureY = y;
        // X and Y are taken back in any case; Z replaces the old value only when it came back
        // above 0.
        if (z > 0.0f) m.MeasureZ = z;
    }

    // Step 3: the reference Z.
    const bool referenceChanged = EditMeasureReferenceZ(m, context, form.LeftWithFieldKey(11));

    // Step 4.
    if (form.Accepted() || referenceChanged || teach) WriteMachine(m);
}

// ---- The run options ----------------------------------------------------------------------------

void EditCopyGrid(TMachineRecord& m) {
    const float f = Factor(m);
    MaskedForm form(CopyGridRows(m.MachineType));
    form.YesNoRow(1, 904, m.CopyGrid, [&m](uint8_t v) { m.CopyGrid = v; });
    form.NumberRow(2, 905, m.CopyPitchX, 0, 9999.999f, f, [&m](float v) { m.CopyPitchX = v; });
    form.NumberRow(3, 906, m.CopyPitchY, 0, 9999.999f, f, [&m](float v) { m.CopyPitchY = v; });
    form.IntRow(4, 907, m.CopiesX, 1, 100, 8, [&m](int32_t v) { m.CopiesX = static_cast<int16_t>(v); });
    form.IntRow(5, 908, m.CopiesY, 1, 100, 8, [&m](int32_t v) { m.CopiesY = static_cast<int16_t>(v); });
    form.IntRow(6, 909, m.CopyFrameMode, 0, 3, 8, [&m](int32_t v) { m.CopyFrameMode = static_cast<uint8_t>(v); });
    form.IntRow(7, 910, m.CopyFrameTool, 0, 199, 8, [&m](int32_t v) { m.CopyFrameTool = static_cast<int16_t>(v); });
    form.YesNoRow(8, 911, m.Flag3910, [&m](uint8_t v) { m.Flag3910 = v; });
    form.IntRow(9, 912, m.RepeatCount, 0, 999, 8, [&m](int32_t v) { m.RepeatCount = static_cast<int16_t>(v); });
    form.Run(kMsgCopyGridPage);
    // Returning before StoreChanged leaves m untouched, because the setters have not run yet.
    if (!form.Accepted()) return;
    form.StoreChanged();
    // A copy grid and repetitions exclude each other.
    if (m.RepeatCount > 0 && m.CopyGrid == 'J') {
        m.CopyGrid = 'N';
        ShowWarning(GetMessageText(kMsgCopyGridAndRepeats1, -kCaptionLength) + "\r\n" +
                    GetMessageText(kMsgCopyGridAndRepeats2, -kCaptionLength));
    }
    WriteMachine(m);
}

void EditRunPreview(TMachineRecord& m) {
    MaskedForm form(RowRange(1, 3));
    form.YesNoRow(1, 916, m.RunPreview, [&m](uint8_t v) { m.RunPreview = v; });
    form.YesNoRow(2, 917, m.PreviewInMachineCoordinates, [&m](uint8_t v) { m.PreviewInMachineCoordinates = v; });
    // This row is a request, not a setting: it starts at 'N' each time and its setter stores
    // nothing. The answer is read below through Value(3).
    form.YesNoRow(3, 919, 'N', [](uint8_t) {});
    form.Run(kMsgRunPreviewPage);
    if (form.Cancelled()) return;
    bool panelCancelled = false;
    if (form.Value(3) == 1.0f) {
        // The panel gets copies, so leaving it without result 2 keeps the stored view. The style
        // is needed for the call only and is not kept.
        float rotation = m.PreviewRotation, tilt = m.PreviewTilt;
        int16_t style = 1;
        uint8_t colourMode = m.PreviewColourMode, result = 0;
        RunViewRotationPanel(rotation, tilt, style, result, colourMode);
        panelCancelled = result != 2;
        if (!panelCancelled) {
            m.PreviewRotation = rotation;
            m.PreviewTilt = tilt;
            m.PreviewColourMode = colourMode;
        }
    }
    // A cancelled panel also discards rows 1 and 2, as their setters run only after this test.
    if (!form.Accepted() || panelCancelled) return;
    form.StoreChanged();
    WriteMachine(m);
}

// One form covers all types; the mask from StartEndRows decides which rows appear, so a new row
// needs its number there as well.
void EditStartEndOptions(TMachineRecord& m) {
    const float f = Factor(m);
    MaskedForm form(StartEndRows(m.MachineType));
    form.YesNoRow(1, 921, m.AuxiliaryOutput2, [&m](uint8_t v) { m.AuxiliaryOutput2 = v; });
    form.YesNoRow(2, 922, m.AuxiliaryOutput1, [&m](uint8_t v) { m.AuxiliaryOutput1 = v; });
    form.YesNoRow(3, 923, m.SpindleControl, [&m](uint8_t v) { m.SpindleControl = v; });
    // Dwell times take the factor 1.0 because they are not lengths; rows 10 and 13 are lengths and
    // are scaled by f.
    form.NumberRow(4, 972, m.SpindleDwell, 0, 20, 1.0f, [&m](float v) { m.SpindleDwell = v; });
    form.NumberRow(5, 2301, m.ClampDwell, 500, 4000, 1.0f, [&m](float v) { m.ClampDwell = v; }, 0);
    form.YesNoRow(6, 924, m.StopBetweenRepeats, [&m](uint8_t v) { m.StopBetweenRepeats = v; });
    form.YesNoRow(7, 925, m.ToolChangeCommand, [&m](uint8_t v) { m.ToolChangeCommand = v; });
    form.YesNoRow(8, 926, m.Flags3934[0], [&m](uint8_t v) { m.Flags3934[0] = v; });
    form.YesNoRow(9, 927, m.Flags3934[1], [&m](uint8_t v) { m.Flags3934[1] = v; });
    form.NumberRow(10, 928, m.Value3936, 0, 99.999f, f, [&m](float v) { m.Value3936 = v; });
    form.YesNoRow(11, 3025, m.KeepPortOpen, [&m](uint8_t v) { m.KeepPortOpen = v; });
    form.YesNoRow(12, 930, m.Flag3941, [&m](uint8_t v) { m.Flag3941 = v; });
    // The offset may be negative, unlike the other lengths of these pages, so its range reaches
    // below 0.
    form.NumberRow(13, 2324, m.SecondSpindleOffsetX, -1000, 1000, f, [&m](float v) { m.SecondSpindleOffsetX = v; });
    form.Run(kMsgStartEndPage);
    if (!form.Accepted()) return;
    form.StoreChanged();
    WriteMachine(m);
}

}  // namespace zevo
