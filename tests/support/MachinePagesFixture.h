// The fixture of the machine parameter page tests: a program folder on the test clock with
// the scripted dialogs delivering on wait and the mouse out of the way; m holds the stored
// machine record with a length unit factor of 1.
#pragma once

#include <cstring>
#include <memory>

#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"

namespace zevo::test {

class MachinePagesTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, 100000);
        StartDialogTest();
        platform::script::SetDeliverOnWait(true);
        platform::script::MoveMouse(1000, 700);
        m = std::make_unique<TMachineRecord>();
        ReadParamSection(kMachineSection, m.get(), sizeof *m);
        m->LengthUnitFactor = 1.0f;
    }
    TMachineRecord Stored() const {
        auto s = std::make_unique<TMachineRecord>();
        ReadParamSection(kMachineSection, s.get(), sizeof *s);
        return *s;
    }
    bool StoredAsInMemory() const {
        const TMachineRecord s = Stored();
        return std::memcmp(&s, m.get(), sizeof s) == 0;
    }
    // Enter n times.
    static void Enters(int n) {
        for (int i = 0; i < n; ++i) platform::script::TypeChar('\r');
    }
    std::unique_ptr<TMachineRecord> m;
};

}  // namespace zevo::test
