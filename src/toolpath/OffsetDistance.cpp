/*
 * Runs a stepped number dialog on the caller's value and reports a cancel through that same value,
 * so no separate result is returned.
 */
#include "toolpath/OffsetDistance.h"

#include <cstdint>

#include "core/Messages.h"
#include "ui/StepValues.h"

namespace zevo {

namespace {

constexpr int16_t kMsgOffsetDistance = 1446;
constexpr int16_t kCaptionLength = 20;
constexpr int16_t kDialogRow = 6;
constexpr uint8_t kExitCancelled = 3;
constexpr float kCancelledDistance = 0.0001f;

}  // namespace

void AskOffsetDistance(float& value) {
    uint8_t exitCode = 0;
    InputValueStepped(GetMessageText(kMsgOffsetDistance, -kCaptionLength), kDialogRow, value, 0.0f, 1000.0f, 0.1f,
                      exitCode);
    // Other exit codes keep whatever the dialog left in value.
    if (exitCode == kExitCancelled) value = kCancelledDistance;
}

}  // namespace zevo
