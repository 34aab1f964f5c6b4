// A construction command test on the picking screen (ScriptedView.h): point snapping and
// the guide lines off, the simple beep, layer 0 as the drawing, and the run of a code
// with the beeps it gave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/ConstructionFrame.h"
#include "ScriptedView.h"
#include "support/VectorFiles.h"

namespace zevo::test {

class ConstructionCommandTest : public ScriptedViewTest {
protected:
    void SetUp() override {
        ScriptedViewTest::SetUp();
        SoundMode = 1;
        SnapRadiusPixels = 0;
        SnapMode = -1;
        GuideLineSnapOn = 0;
        ScriptMove(90, 300);
    }

    std::vector<TVectorRecord> Layer() { return ReadRecordFile(Path("Layer0.TMP")); }
    std::vector<TVectorRecord> Active() { return ReadRecordFile(Path(kActiveObjectsFile)); }
    // The layer holds the records and nothing is active (a right click of a case before
    // made its contour the active objects).
    void SetLayer(const std::vector<TVectorRecord>& records) {
        ClearActiveObjects();
        WriteRecordFile(Path("Layer0.TMP"), records);
    }
    void Run(uint16_t code) {
        beepsBefore_ = platform::script::BeepsHeard().size();
        RunConstructionCommand(LayerFileName(0), code);
    }
    size_t Beeps() const { return platform::script::BeepsHeard().size() - beepsBefore_; }

private:
    size_t beepsBefore_ = 0;
};

}  // namespace zevo::test
