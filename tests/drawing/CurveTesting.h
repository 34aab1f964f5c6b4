// The fixture of the curve construction tests (arcs, circles): layer 0 of the picking
// screen, typed input, and checks of the points a curve wrote.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/ConstructionFrame.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"

namespace zevo::test {

inline TVectorRecord Rec(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

class CurveConstructionTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        SetUpPickingScreen();
        SoundMode = 1;
        SnapRadiusPixels = 0;
        SnapMode = -1;
        GuideLineSnapOn = 0;
        platform::script::MoveMouse(ScreenXOf(90), ScreenYOf(300));
    }

    std::vector<TVectorRecord> Layer() { return ReadRecordFile(Path("Layer0.TMP")); }
    // The layer holds the records and there are no active objects (a run that ended with
    // the right button made its last contour the active objects).
    void SetLayer(const std::vector<TVectorRecord>& records) {
        ClearActiveObjects();
        WriteRecordFile(Path("Layer0.TMP"), records);
    }
    // Text typed into the status line and ended with Enter (a left click).
    static void Type(const std::string& text) {
        platform::script::TypeText(text);
        platform::script::TypeChar('\r');
    }
    void Run(uint16_t code) {
        beepsBefore_ = platform::script::BeepsHeard().size();
        boxesBefore_ = platform::script::BoxesShown().size();
        RunConstructionCommand(LayerFileName(0), code);
    }
    size_t Beeps() const { return platform::script::BeepsHeard().size() - beepsBefore_; }
    // The messages shown in boxes during the run, by number.
    bool ShowedMessage(int16_t number) const {
        const auto& boxes = platform::script::BoxesShown();
        for (size_t i = boxesBefore_; i < boxes.size(); ++i)
            if (boxes[i].text.find(GetMessageText(number, -39)) != std::string::npos) return true;
        return false;
    }
    size_t BoxesDuringRun() const { return platform::script::BoxesShown().size() - boxesBefore_; }

    size_t beepsBefore_ = 0;
    size_t boxesBefore_ = 0;
};

// Every record from the index on is an op-10 point at the radius from the centre.
inline void ExpectPointsOnCircle(const std::vector<TVectorRecord>& records, size_t first, float cx, float cy,
                                 float radius, float tolerance = 0.002f) {
    ASSERT_LT(first, records.size());
    for (size_t i = first; i < records.size(); ++i) {
        EXPECT_EQ(int{records[i].Op}, int{op::Point}) << i;
        EXPECT_NEAR(std::hypot(records[i].X - cx, records[i].Y - cy), radius, tolerance) << i;
    }
}

}  // namespace zevo::test
