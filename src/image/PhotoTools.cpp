/*
 * Supplies tool records for photo engraving and checks them before use. LoadPhotoTool builds two
 * special numbers in code and reads the others from the tool table; CheckPhotoTool runs the
 * general validation before it looks at the flank angle.
 */
#include "image/PhotoTools.h"

#include "core/Messages.h"
#include "tooltable/ToolTable.h"
#include "ui/ErrorReporter.h"

namespace zevo {

namespace {

constexpr float kSmallestFlank = 5.0f;

}  // namespace

// Does not test the number: anything but kStoneBlasterTool gets the line tool's values, so
// LoadPhotoTool sorts the numbers out first.
TToolRecord BuiltInPhotoTool(int16_t number) {
    TToolRecord t{};
    const bool blaster = number == kStoneBlasterTool;
    t.FEt = blaster ? 0.1f : 0.0f;
    t.Off = blaster ? 0.1f : 1.0f;
    t.FrS = 0.001f;
    t.FWi = blaster ? 30.0f : 45.0f;
    t.FrK = 0;
    t.SnR = 2.0f;
    t.VXY = blaster ? 5.0f : 2.0f;
    t.EVZ = blaster ? 5.0f : 1.0f;
    t.Spd = 20000.0f;
    t.StZ = 0;
    t.WSt = 1;
    t.Pen = 7;
    return t;
}

bool LoadPhotoTool(int16_t number, TToolRecord& tool) {
    if (number == kLinePowerTool || number == kStoneBlasterTool) {
        tool = BuiltInPhotoTool(number);
        return true;
    }
    tool = TToolRecord{};
    if (number < 0 || number > 199) return false;
    GetToolRecord(tool, number);
    return true;
}

bool CheckPhotoTool(const TToolRecord& tool) {
    if (!ValidateToolRecord(tool, kPhotoToolChecks)) return false;
    if (tool.FWi < kSmallestFlank) {
        ShowWarning(GetMessageText(kMsgFlankTooSmall, -39));
        return false;
    }
    return true;
}

}  // namespace zevo
