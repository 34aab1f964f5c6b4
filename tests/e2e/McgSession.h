// The LANG MCG of the whole-program machine sessions: the stored machine record takes the
// link of the controller on the pseudo-terminal peer, motor steps of `step` mm on every axis,
// no controller set-up, tool-change flap, auxiliary outputs or spindle control, the run
// settings the path run tests share, the end position (10, 20, 5), a port closed after each
// run and a finished set-up.
#pragma once

#include "core/MachineSections.h"
#include "support/McgController.h"
#include "support/RunMachines.h"

namespace zevo::test {

inline void MakeSessionMcg(TMachineRecord& m, float step) {
    const TMachineRecord peer = McgOnPeer();
    m.MachineType = peer.MachineType;
    m.PortNumber = peer.PortNumber;
    m.MachineBaud = peer.MachineBaud;
    m.MachineParity = peer.MachineParity;
    m.MachineStopBits = peer.MachineStopBits;
    m.MachineByteSize = peer.MachineByteSize;
    m.MachineHandshake = peer.MachineHandshake;
    m.StepX = m.StepY = m.StepZ = step;
    m.McgParameterB = peer.McgParameterB;
    m.SendControllerInit = 'N';
    m.ToolChangeFlap = 'N';
    m.AuxiliaryOutput1 = m.AuxiliaryOutput2 = m.SpindleControl = 'N';
    m.MaxSpindleSpeed = 60000;
    m.MinSpindleSpeed = 0;
    SetRunMachine(m);
    m.EndX = 10;
    m.EndY = 20;
    m.EndZ = 5;
    m.KeepPortOpen = 'N';
    m.MachineSetupDone = 1;
    m.LengthUnitFactor = 1;
}

}  // namespace zevo::test
