/*
 * Appends positions reached with the jog panel to a layer's vector file. The settings form picks
 * the layer, the file is opened at its end before the machine is, and then the panel and
 * WriteTeachInPoint alternate until CalcErrorCode or MachineError is non-zero. Both are shared
 * globals, cleared before the machine opens: CalcErrorCode ends only the loop, while MachineError
 * also skips the closing moves and the saving of the machine record.
 */
#include "machine/TeachInRecording.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "machine/JogPanel.h"
#include "machine/MachineDispatcher.h"
#include "ui/ParamForms.h"

namespace zevo {

namespace {

constexpr uint8_t kFormCancelled = 3;
constexpr uint8_t kOpStart = 11, kOpPoint = 10, kOpPoint3D = 12;

bool RecordsTeachIn(uint8_t type) {
    return type == kMachineLangMcg || type == kMachineKuhlmann || type == kMachinePcNc || type == kMachineIsel ||
           type == kMachineRoland2D;
}

bool Reversed(const TMachineRecord& m, int axis) { return m.AxisLetters[axis] >= 'a' && m.AxisLetters[axis] <= 'z'; }

}  // namespace

// The values are read back even from a cancelled form, so the caller must test the exit code
// before using layer and withZ.
uint8_t EditTeachInSettings(int16_t& layer, bool& withZ) {
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(kMsgTeachInLayer, -39), 'I', 3, kTeachInStartLayer, 0, MaxLayer);
    form[1] = MakeYesNoField(GetMessageText(kMsgTeachInWithZ, -39), false, 5);
    RunParameterFormAt(GetMessageText(kMsgTeachInTitle, 20), form, 2, "", 0, 0, 1);
    layer = static_cast<int16_t>(std::nearbyint(form[0].Value));
    withZ = std::nearbyint(form[1].Value) != 0.0f;
    return ExitCode(form);
}

// CurrentZeroPoint counts from 1 and is clamped, so 0 takes the first zero point. With that origin
// at X 100, a machine X of 130 is written as 30, or as -30 when the X letter is lower case.
void WriteTeachInPoint(TFileVar& layerFile, const TMachineRecord& m, float x, float y, float z, bool withZ) {
    const int zero = std::clamp<int>(m.CurrentZeroPoint, 1, kZeroPointCount) - 1;
    const TZeroPoint& origin = m.ZeroPoints[zero];
    float dx = x - origin.X, dy = y - origin.Y, dz = z - origin.Z;
    if (Reversed(m, 0)) dx = -dx;
    if (Reversed(m, 1)) dy = -dy;
    if (Reversed(m, 2)) dz = -dz;
    TVectorRecord records[2] = {{kOpStart, dx, dy, 0.0f}, {withZ ? kOpPoint3D : kOpPoint, dx, dy, withZ ? dz : 0.0f}};
    uint16_t done = 0;
    BlockWriteChecked(layerFile, records, 2, done);
}

void RecordTeachInPoints(TMachineRecord& m, TPathRunContext* context) {
    if (!RecordsTeachIn(m.MachineType)) {
        ShowWarning("Error MaschTyp!");
        return;
    }
    int16_t layer = 0;
    bool withZ = false;
    if (EditTeachInSettings(layer, withZ) == kFormCancelled) return;
    layer = std::clamp<int16_t>(layer, 0, MaxLayer);

    // The layer file, opened at its end (made when it is not there yet).
    const std::string name = LayerFileName(layer);
    TFileVar file;
    AssignFileChecked(file, name);
    if (FileExistsPlain(name)) ResetFileChecked(file, sizeof(TVectorRecord), 2);
    else RewriteFileChecked(file, sizeof(TVectorRecord));
    // Nothing has to be undone here, because the machine is not open yet.
    if (!file.IsOpen()) return;
    SeekFile(file, FileSizeChecked(file));

    const std::string prompt = withZ ? "Input XYZ" : "Input XY";
    float x = m.LastX, y = m.LastY, z = 0.0f, a = 0.0f;
    float lastX = m.LastX, lastY = m.LastY, lastZ = 0.0f;
    MachineError = 0;
    CalcErrorCode = 0;

    // The auxiliary outputs stay off while the machine opens.
    const uint8_t output2 = m.AuxiliaryOutput2, output1 = m.AuxiliaryOutput1;
    m.AuxiliaryOutput2 = 'N';
    m.AuxiliaryOutput1 = 'N';
    OpenMachine(m, context);
    // Put back before the record is written below, or the temporary 'N' would be stored as the
    // setting.
    m.AuxiliaryOutput2 = output2;
    m.AuxiliaryOutput1 = output1;

    const uint8_t mode = static_cast<uint8_t>(kJogStayAtZ | (m.TeachInOption == 'J' ? kJogTeachIn : 0));
    while (MachineError == 0) {
        RunJogPanel(GetMessageText(kMsgTeachInTitle, 20), prompt, x, y, z, a, m, mode,
                    kEnterX | kEnterY | kEnterZ | kEnterA);
        if (CalcErrorCode != 0) break;
        const float pointZ = withZ ? z : 0.0f;
        // The start position counts as already taken, so accepting the panel without moving writes
        // nothing. Without Z, pointZ stays 0 and a move in Z alone is no new point.
        if (x == lastX && y == lastY && pointZ == lastZ) continue;
        WriteTeachInPoint(file, m, x, y, pointZ, withZ);
        lastX = x;
        lastY = y;
        lastZ = pointZ;
    }

    if (MachineError == 0) {
        // Z goes to 0 first and to EndZ last, so the travel to EndX, EndY runs at Z 0.
        MoveMachine(m, true, x, y, 0.0f);
        if (AskYesNoMessage(kMsgTeachInToEnd)) {
            MoveMachine(m, true, m.EndX, m.EndY, 0.0f);
            MoveMachine(m, true, m.EndX, m.EndY, m.EndZ);
        }
        m.LastX = x;
        m.LastY = y;
        WriteParamSection(kMachineSection, &m, sizeof m);
    }
    // The recording ends with the machine and its driver closed.
    CloseMachineDriver(m);
    CloseFileChecked(file);
    LayerRecordCount[layer] = GetRecordCount(name);
}

}  // namespace zevo
