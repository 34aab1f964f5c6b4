// The new relief the whole-program relief tests start from: the size-in-millimetres dialog
// over the plate as it stands, answered with the cell size, the height and the layer of
// the relief objects, run as relief command 1715; and the two relief passes they mill with,
// with the check of the paths those passes write.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ReliefSections.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "relief/NewRelief.h"
#include "reliefmill/ReliefWorkspace.h"
#include "support/VectorFiles.h"

namespace zevo::test {

// False when no routine is entered for the command.
inline bool MakeReliefBySize(const std::string& cell, const std::string& height, const std::string& layer) {
    TReliefDisplaySettings display{};
    ReadParamSection(kReliefDisplaySection, &display, sizeof display);
    display.Byte4 = 1;  // the size-in-millimetres dialog
    WriteParamSection(kReliefDisplaySection, &display, sizeof display);
    platform::script::TypeText(cell);
    platform::script::TypeChar('\r');
    platform::script::TypeText(height);
    platform::script::TypeChar('\r');
    platform::script::TypeText(layer);
    platform::script::PressKey(platform::VK_F1);
    CommandCode = kNewReliefCommand;
    return RunReliefCommand(kNewReliefCommand);
}

// A cutter of the tool table: flat and ball radius, tool number; feeds and speed common.
inline TToolRecord ReliefCutter(float flat, float ball, int16_t number) {
    TToolRecord t;
    InitToolRecord(t, 1);
    t.FrS = flat;
    t.FrK = ball;
    t.SnR = flat + ball;
    t.FEt = 30.0f;
    t.Off = 5.0f;
    t.VXY = 2.0f;
    t.EVZ = 1.0f;
    t.Spd = 12000;
    t.WSt = number;
    return t;
}

// The relief passes: clearing ('A') with tool 1 (flat, radius 2 mm), no second pass, and
// contour-guided finishing ('G') with tool 2 (ball, radius 1 mm).
inline void StoreTwoReliefPasses() {
    std::vector<TToolRecord> table = ReadToolTable();
    table[40] = ReliefCutter(2.0f, 0.0f, 1);
    table[41] = ReliefCutter(0.0f, 1.0f, 2);
    WriteParamSection(kToolTableSection, table.data(), kToolTableBytes);
    TReliefPasses passes{};
    ReadParamSection(kReliefPassSection, &passes, sizeof passes);
    passes.Passes[0].StrategyLetter = 'A';
    passes.Passes[1].Tool = -1;
    passes.Passes[2].StrategyLetter = 'G';
    WriteParamSection(kReliefPassSection, &passes, sizeof passes);
}

// The paths the two passes wrote into the folder: the clearing's in "PLayer2.TMP", the
// finishing's in "PLayer0.TMP", each behind the header of its tool (FrS in the Y of record 4,
// FrK in the X of record 5).
inline void ExpectTwoReliefPassPaths(const std::string& folder) {
    const auto expect = [&folder](const char* name, float flat, float ball) {
        const std::vector<TVectorRecord> records = ReadRecordFile(folder + name);
        ASSERT_GT(records.size(), 12u) << name;
        EXPECT_EQ(records[4].Op, 150) << name;
        EXPECT_FLOAT_EQ(+records[4].Y, flat) << name;
        EXPECT_FLOAT_EQ(+records[5].X, ball) << name;
        size_t points = 0;
        for (size_t i = 12; i < records.size(); ++i) points += records[i].Op == op::Point3D;
        EXPECT_GT(points, 10u) << name;
    };
    expect("PLayer2.TMP", 2.0f, 0.0f);
    expect("PLayer0.TMP", 0.0f, 1.0f);
}

}  // namespace zevo::test
