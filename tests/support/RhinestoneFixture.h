// The fixture of the rhinestone layout tests: a program folder with the machining dialogs
// scripted, the mouse at (500, 400), a plate of 100 x 100, layer 0 current and no error;
// the layout menu's seam is cleared at the end. Reads and writes the stored settings.
#pragma once

#include <string>

#include "core/ImageSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "image/RhinestoneLayouts.h"
#include "platform/Script.h"
#include "support/MachiningFixture.h"
#include "support/TestSupport.h"

namespace zevo::test {

class RhinestoneLayoutTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        SetUpMachiningDialogs();
        platform::script::MoveMouse(500, 400);
        SetPlate(100, 100);
        CurrentLayer = 0;
        CalcErrorCode = 0;
    }
    void TearDown() override {
        RhinestoneMenuSeam = nullptr;
        ProgramFolderTest::TearDown();
    }
    static TRhinestoneSettings Stored() {
        TRhinestoneSettings s{};
        ReadParamSection(kRhinestoneSection, &s, sizeof s);
        return s;
    }
    static void Store(const TRhinestoneSettings& s) { WriteParamSection(kRhinestoneSection, &s, sizeof s); }
    std::string LayerPath(int n) const { return Path("Layer" + std::to_string(n) + ".TMP"); }
};

}  // namespace zevo::test
