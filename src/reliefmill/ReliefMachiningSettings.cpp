/*
 * Supplies the relief passes with what they share: stored parameters, a boundary file, the relief
 * to machine with its box, and input for dialog fields. The getters read the parameter store at
 * each call, so what EditReliefMachiningSettings writes counts from the next call on.
 * FloatReliefMode selects the relief and ReliefZAbsolute how its Z range is taken, so neither may
 * change between fetching the name, fetching the box and normalising it.
 * CheckReliefBoundaryContours has to run before a pass reads the boundary file, because it
 * rebuilds that file.
 */
#include "reliefmill/ReliefMachiningSettings.h"

#include <cmath>
#include <numbers>
#include <string>

#include "core/CurveFlattening.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefFiles.h"
#include "core/ToolRecord.h"
#include "core/VectorFileChecks.h"
#include "core/WorkFiles.h"
#include "relief/NewRelief.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "tooltable/ToolProfile.h"
#include "ui/PanelFaces.h"
#include "ui/ParamForms.h"
#include "ui/StepValues.h"

namespace zevo {

namespace {

constexpr uint8_t kFormCancelled = 3;
constexpr int kCaptionLength = 29;
constexpr int kQuestionLength = 20;
constexpr int16_t kToolSlots = 200;

TGeneralSettings ReadGeneral() {
    TGeneralSettings s{};
    ReadParamSection(kGeneralSection, &s, sizeof s);
    return s;
}

TProjectionRecord ReadProjection() {
    TProjectionRecord p{};
    ReadParamSection(kProjectionSection, &p, sizeof p);
    return p;
}

std::string RowCaption(int16_t caption) { return GetMessageText(caption, -kCaptionLength); }

// The character cell of a click in the graphics area: column x / 8, row (y - top) / 16 - 1.
void InputPassField(int16_t caption, float& value, int16_t x, int16_t y, float minimum, float maximum,
                    uint8_t& fieldExit) {
    // A click at x 100 and 40 pixels below the top gives column 12 and row 2 - 1 = 1; both
    // divisions drop the remainder.
    const auto column = static_cast<int16_t>(x / 8);
    const auto row = static_cast<int16_t>((y - GraphicArea.Y1) / 16 - 1);
    uint8_t exitCode = 0;
    InputValueWithSteps(GetMessageText(caption, -kCaptionLength), column, row, false, value, minimum, maximum, 1.0f,
                        3, exitCode);
    // The exit code of the input is not passed on, so the caller sees 0 however the input ended.
    // Waiting for the release keeps the same click from being taken for a new one.
    fieldExit = 0;
    WaitMouseButtonsUp();
}

}  // namespace

// ---- Getters ------------------------------------------------------------------------------------

float GetRampAngle() { return ReadGeneral().ReliefRampAngle; }

float GetReliefPathZOffset() {
    const float offset = ReadGeneral().PatternDropDepth;
    return offset < 0.0f ? 0.0f : offset;
}

float GetPathTolerance() { return ReadGeneral().ReliefPathTolerance; }

float GetSpiralAngleStep() {
    // The factor is pi / 180: a stored 1 degree comes back as about 0.01745, the form's maximum of
    // 30 as about 0.5236.
    return static_cast<float>(ReadProjection().PatternAngleStep * 0.017453292519943295);
}

// ---- The settings form --------------------------------------------------------------------------

void EditReliefMachiningSettings(uint8_t& reset, uint8_t& option1, uint8_t& option2, uint8_t& option3) {
    // Both records are read whole because they are written back whole; fields that the form does
    // not show keep their stored values this way.
    TGeneralSettings general = ReadGeneral();
    TProjectionRecord projection = ReadProjection();
    TParamForm form{};
    form[0] = MakeParamField(RowCaption(kMsgRampAngle), 'S', 8, general.ReliefRampAngle, 5.0f, 90.0f, 3);
    form[1] = MakeParamField(RowCaption(kMsgPathZOffset), 'S', 8, general.PatternDropDepth, 0.0f, 10.0f, 3);
    form[2] = MakeParamField(RowCaption(kMsgSpiralAngleStep), 'S', 8, projection.PatternAngleStep, 0.0f, 30.0f, 3);
    form[3] = MakeYesNoField(RowCaption(kMsgReliefOption1), option1 != 0, 5);
    form[4] = MakeYesNoField(RowCaption(kMsgReliefOption2), option2 != 0, 5);
    form[5] = MakeYesNoField(RowCaption(kMsgReliefOption3), option3 != 0, 5);
    form[6] = MakeParamField(RowCaption(kMsgPathTolerance), 'S', 8, general.ReliefPathTolerance, 0.0f, 0.1f, 4);
    RunParameterFormPlain(GetMessageText(kMsgReliefMachiningSettings, -39), form, 7);
    // Nothing has been assigned up to this point, so leaving here keeps reset and the three
    // options as the caller passed them.
    if (ExitCode(form) == kFormCancelled || Changed(form) == 0) return;
    general.ReliefRampAngle = form[0].Value;
    general.PatternDropDepth = form[1].Value;
    projection.PatternAngleStep = form[2].Value;
    general.ReliefPathTolerance = form[6].Value;
    reset = 0;
    option1 = form[3].Value == 1.0f ? 1 : 0;
    option2 = form[4].Value == 1.0f ? 1 : 0;
    option3 = form[5].Value == 1.0f ? 1 : 0;
    WriteParamSection(kProjectionSection, &projection, sizeof projection);
    WriteParamSection(kGeneralSection, &general, sizeof general);
}

// ---- Checks and warnings ------------------------------------------------------------------------

int32_t CheckReliefBoundaryContours() {
    const std::string file = InWorkFolder(kParkingFile);
    const std::string boundary = InWorkFolder(kReliefBoundaryFile);
    // Emptying the boundary file keeps a pass from following contours left by an earlier run.
    if (GetFileSizeQuiet(file) < 4) {
        CreateEmptyFileQuiet(boundary);
        return 0;
    }
    // The call with 0 decides whether the question is asked, and the call with 2 follows a yes.
    // After a no the file goes on as it is.
    if (FixPenUpPoints(file, 0)) {
        if (AskYesNo(GetMessageText(kMsgPenUpPoints, -kQuestionLength) + "?")) FixPenUpPoints(file, 2);
    }
    // The passes follow straight pieces only: an ellipse or circle record (a start and
    // its radii) is a closed contour once its points are written out.
    FlattenCurvesFile(file, boundary, kColourWaitingObjects, kFlattenCloseArcs);
    // The check reads the flattened file, not the source, so that an ellipse or circle counts as
    // closed. An open contour brings a warning but does not stop the caller.
    if (!AreAllContoursClosedInFile(boundary)) ShowWarning(GetMessageText(kMsgClosedContoursOnly, -60));
    return 1;
}

void WarnMissingToolFields(const std::string& caption, int32_t flags) {
    int16_t line = 0;
    // The order sets the priority: flags 2 and 16 together report the radius alone, and the number
    // shows up once the radius is there. With none of these flags the second line stays empty.
    if ((flags & kToolNeedsRadius) != 0) line = kMsgMissingRadius;
    else if ((flags & (kToolNeedsFeed | kToolNeedsPlungeFeed)) != 0) line = kMsgMissingFeed;
    else if ((flags & kToolNeedsNumber) != 0) line = kMsgMissingNumber;
    const std::string second = line != 0 ? GetMessageText(line, -60) : std::string();
    ShowWarning(caption + "\r\n" + second);
}

// ---- The relief to machine ----------------------------------------------------------------------

void GetMillingReliefName(std::string& name) {
    name = FloatReliefMode != 0 ? GetFloatReliefPath() : ReliefFileName;
}

void GetMillingReliefBox(TExtentsPair& box) {
    if (FloatReliefMode == 0) {
        GetCurrentReliefExtents(box, ReliefZAbsolute != 0);
        return;
    }
    GetReliefFileBox(InWorkFolder(GetFloatReliefPath()), box);
}

void NormaliseBoxZBy(bool absolute, TExtentsPair& box) {
    // Both values are copied first, since each branch overwrites one before it needs the other. A
    // range of -5 to 2 becomes -2 to 5 when absolute, else 0 to 7. An absolute box must pass
    // through once: a second call would turn it back to -5 to 2.
    const float minZ = box.Min.Z, maxZ = box.Max.Z;
    if (absolute) {
        box.Min.Z = -maxZ;
        box.Max.Z = -minZ;
    } else {
        box.Max.Z = maxZ - minZ;
        box.Min.Z = 0.0f;
    }
}

// Uses the flag as it stands now, so the box must have been read under the same setting, as
// GetMillingReliefBox does for the current relief.
void NormaliseReliefBoxZ(TExtentsPair& box) { NormaliseBoxZBy(ReliefZAbsolute != 0, box); }

// ---- Callbacks of the pass dialogs --------------------------------------------------------------

void DrawPassToolPicture(const TScreenRect& field, int16_t toolNumber, int16_t& storedNumber) {
    // The range is checked before the table is read. A number outside it, such as -1, gets the
    // empty frame but is still stored below.
    if (toolNumber >= 0 && toolNumber < kToolSlots) {
        TToolRecord tool{};
        GetToolRecord(tool, toolNumber);
        DrawToolPicture(field.X1, field.Y1, field.X2, field.Y2, tool, 0);
    } else {
        DrawFieldFrame(field.X1, field.Y1, field.X2, field.Y2, 0);
    }
    storedNumber = toolNumber;
}

void InputPassAngle(float& value, int16_t x, int16_t y, uint8_t& fieldExit) {
    // The limits stop just short of a full turn either way, so 360 cannot be entered in place of
    // 0.
    InputPassField(kMsgPassAngle, value, x, y, -359.999f, 359.999f, fieldExit);
}

void InputPassValue(float& value, int16_t x, int16_t y, uint8_t& fieldExit) {
    InputPassField(kMsgPassValue, value, x, y, 0.1f, 1000.0f, fieldExit);
}

}  // namespace zevo
