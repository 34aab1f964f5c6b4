/*
 * Inserts a relief from a file into the work relief, edits such an insert later and repeats it
 * during a recalculation. The chosen file is loaded into an insert work file, and one state record
 * carries position, scale, angle, mirror flags and frame through menu, mouse modes, step panel and
 * form. The frame and the marker are drawn in XOR mode, so a change draws the old frame again to
 * erase it, alters the state, and then rebuilds. After acceptance the relief is placed, unless the
 * insert is inactive or being re-edited, and its outline and settings are stored as a relief
 * object. A recalculation reads those settings back and places the relief without a dialog.
 */
#include "relieftools/ReliefInsertTool.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefCrop.h"
#include "relief/ReliefFilters.h"
#include "relief/ReliefMargins.h"
#include "relief/ReliefResample.h"
#include "relief/ReliefTransforms.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefReduction.h"
#include "relief/ReliefSlicing.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "relieftools/ContourReliefTool.h"
#include "relieftools/ReliefPlacement.h"
#include "toolpath/VectorOptimisation.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/FilePreviews.h"
#include "ui/Markers.h"
#include "ui/PanelFaces.h"
#include "ui/ParamForms.h"
#include "ui/PointInput.h"
#include "ui/Pictures.h"
#include "ui/ProgressBar.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

inline constexpr int16_t kMsgInsertTitle = 1964;
inline constexpr int16_t kMsgMoveXY = 1965;
inline constexpr int16_t kMsgMoveX = 728;
inline constexpr int16_t kMsgMoveY = 729;
inline constexpr int16_t kMsgScaleProportionally = 1966;
inline constexpr int16_t kMsgFreeScale = 1967;
inline constexpr int16_t kMsgTurn = 1968;
inline constexpr int16_t kMsgMirror = 1970;
inline constexpr int16_t kMsgParameters = 2102;
inline constexpr int16_t kMsgPromptMove = 1960;
inline constexpr int16_t kMsgPromptFreeScale = 1961;
inline constexpr int16_t kMsgPromptProportional = 1962;
inline constexpr int16_t kMsgPromptMoveX = 80;
inline constexpr int16_t kMsgPromptMoveY = 81;
inline constexpr int16_t kMsgAngle = 1000;
inline constexpr int16_t kMsgMirrorAxisTitle = 1007;
inline constexpr int16_t kMsgMirrorHeights = 1210;
inline constexpr int16_t kMsgFormFirst = 2103;  // 2103 .. 2108: position and factors
inline constexpr int16_t kMsgFormWidth = 1464;
inline constexpr int16_t kMsgFormHeight = 1465;
inline constexpr int16_t kMsgFormDepth = 1466;
inline constexpr int16_t kMsgFormAngle = 2109;
inline constexpr uint16_t kMsgFileNotFound = 1809;
inline constexpr int16_t kInsertCombineFlags = 10;  // the combination items from item 10
inline constexpr uint16_t kFrameColour = 15;
inline constexpr int16_t kMarkerKind = 1;
inline constexpr uint16_t kMarkerColour = 12;
inline constexpr uint16_t kColourObjects = 13;
// DrawInsertFrame cuts a longer contour into several polylines once it holds more points than
// this.
inline constexpr int32_t kMaxPolylinePoints = 7999;
inline constexpr float kFactorChange = 0.0015f;
inline constexpr float kTurnStep = 1.0f;  // degrees a button press or wheel notch turns
inline constexpr int16_t kMenuOffsetY = 160;
// The state keeps angles in radians. Multiplying by this gives the degrees for display, dividing
// turns typed degrees back.
inline constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
inline constexpr float kFullTurn = 2.0f * std::numbers::pi_v<float>;

std::string Msg(int16_t n, int16_t length) { return GetMessageText(n, length); }

// A number with at most three decimals, without trailing zeros.
std::string Short(float v) {
    std::string s = FormatNumber(0, 3, v);
    // Without a decimal point nothing may be stripped, or "100" would become "1".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        // Removes a point left bare by the loop: "3.000" shrinks to "3." and then to "3", while
        // "12.500" stops at "12.5".
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

// These three sizes are unscaled; multiply by the matching Scale factor for the size as placed.
float FrameWidth(const TReliefInsertState& s) { return s.Frame.Max.X - s.Frame.Min.X; }
float FrameHeight(const TReliefInsertState& s) { return s.Frame.Max.Y - s.Frame.Min.Y; }
float FrameDepth(const TReliefInsertState& s) { return s.Frame.Max.Z - s.Frame.Min.Z; }

void EmptyFile(const std::string& name) {
    platform::FileHandle h = platform::kNoHandle;
    if (platform::CreateFile(name, platform::Access::ReadWrite, h) == 0) platform::CloseFile(h);
}

// The frame of the work file (16-bit or float), origin at 0.
void ReadInsertFrame(TReliefInsertState& s) {
    if (FloatReliefMode != 0)
        ReadReliefFileFrame(s.WorkFile, s.Frame);
    else
        ReadWorkReliefFrame(s.WorkFile, s.Frame);
}

// ---- The relief object --------------------------------------------------------------------------

// Writes the outline over the object with the tag in the relief objects file, or appends
// it; each record drawn in colour 13.
void StoreReliefObject(const std::vector<TVectorRecord>& object) {
    // The object must have at least one record, because its tag is read from the Z of the first
    // one.
    const std::string store = ReliefObjectPath();
    const int32_t tag = DecodePropertyNumber(object[0].Z);
    std::vector<TVectorRecord> records;
    {
        // A negative size counts as zero, which gives an empty list and makes the object the first
        // entry.
        const int64_t bytes = std::max<int64_t>(GetFileSizeQuiet(store), 0);
        records.resize(static_cast<size_t>(bytes) / sizeof(TVectorRecord));
        platform::FileHandle h = platform::kNoHandle;
        if (!records.empty() && platform::OpenFile(store, platform::Access::ReadOnly, h) == 0) {
            size_t done = 0;
            platform::ReadFile(h, records.data(), records.size() * sizeof(TVectorRecord), done);
            // Keeps the whole records that were really read, so a short read leaves no blank
            // records at the end.
            records.resize(done / sizeof(TVectorRecord));
            platform::CloseFile(h);
        }
    }
    // The end of the list is the default place, so an object without a positive tag, or with one
    // not found, is appended.
    size_t at = records.size();
    if (tag > 0) {
        for (size_t i = 0; i < records.size(); ++i) {
            // The whole object must fit between the match and the end of the list. With 12
            // records, a 5-record object can replace the one at index 7, since 7 + 5 = 12, but not
            // one at index 8.
            if (records[i].Op == op::ContourStart && DecodePropertyNumber(records[i].Z) == tag &&
                i + object.size() <= records.size()) {
                at = i;
                break;
            }
        }
    }
    // Grows the list when appending: 10 records and an object of 5 give 15. A replaced object lies
    // inside the list, so the size stays.
    if (at + object.size() > records.size()) records.resize(at + object.size());
    std::copy(object.begin(), object.end(), records.begin() + static_cast<long>(at));
    platform::FileHandle h = platform::kNoHandle;
    if (platform::CreateFile(store, platform::Access::ReadWrite, h) == 0) {
        size_t done = 0;
        platform::WriteFile(h, records.data(), records.size() * sizeof(TVectorRecord), done);
        platform::CloseFile(h);
    }
    // This draws from the active objects file, not from the parameter, so the caller must have
    // written the object there before.
    SetDrawMode(platform::R2_COPYPEN, kColourObjects);
    DrawVectorFile(WorkFilePath(kActiveObjectsFile), platform::R2_COPYPEN, kColourObjects, 0);
}

// The file name comes in separately because the caller stores a converted name, not the one held
// in the state. The angle is stored in radians and is read back without conversion.
TReliefInsertProperty PropertyOf(const TReliefInsertState& s, const std::string& file) {
    TReliefInsertProperty p;
    p.ReliefFile = file;
    p.PositionX = s.Position.X;
    p.PositionY = s.Position.Y;
    p.PositionZ = s.Position.Z;
    p.ScaleX = s.Scale.X;
    p.ScaleY = s.Scale.Y;
    p.ScaleZ = s.Scale.Z;
    p.RotationAngle = s.Angle;
    p.CombineMode = s.CombineMode;
    p.MirrorFlags = s.MirrorFlags;
    return p;
}

// What follows an executed insert: the placement (new inserts only), the relief object
// with its property, and the relief objects file.
void FinishInsert(const TReliefInsertState& s, bool reEdit, const std::string& reliefFile) {
    std::vector<TVectorRecord> outline;
    if (!reEdit) {
        DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
        CalcErrorCode = 0;
        ReliefStatus = 0;
        // An inactive insert leaves the work relief alone, but its object and settings are still
        // stored below.
        if ((s.CombineMode & kCombineInactive) == 0) {
            // Has to come before the placement, which changes the work relief; a later copy would
            // already contain the insert.
            TakeReliefUndoCopy();
            if (FloatReliefMode != 0)
                PlaceReliefInFloatWork(s.Position, s.Scale, s.CombineMode, outline, true, true, s.WorkFile, s.Angle);
            else
                PlaceReliefInWork(s.Position, s.Scale, s.CombineMode, outline, true, true, s.WorkFile, s.Angle);
        }
    } else {
        DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));  // stored without a result
    }
    int32_t count = 0;
    // Built here for every path, since a re-edited or inactive insert has not gone through a
    // placement. The outline must not be empty, as its first record receives the tag.
    BuildPlacedReliefFrame(s.Position, s.Scale, s.Frame, false, count, outline, s.Angle);
    // The old tag of the object goes to the new start record; the closing point has Z 0.
    const std::string active = WorkFilePath(kActiveObjectsFile);
    // Stays zero if the file cannot be opened or holds less than one record, so the new start
    // record then carries Z 0.
    TVectorRecord first{};
    {
        platform::FileHandle h = platform::kNoHandle;
        if (platform::OpenFile(active, platform::Access::ReadOnly, h) == 0) {
            size_t done = 0;
            platform::ReadFile(h, &first, sizeof first, done);
            platform::CloseFile(h);
            if (done != sizeof first) first = TVectorRecord{};
        }
    }
    for (TVectorRecord& r : outline) r.Z = 0.0f;
    // Must follow the loop, which would otherwise wipe the tag again.
    outline[0].Z = first.Z;
    {
        platform::FileHandle h = platform::kNoHandle;
        if (platform::CreateFile(active, platform::Access::ReadWrite, h) == 0) {
            size_t done = 0;
            platform::WriteFile(h, outline.data(), outline.size() * sizeof(TVectorRecord), done);
            platform::CloseFile(h);
        }
    }
    ActiveBufferInUse = 1;
    // A project-relative name goes into the property; the tool and the recalculation pass it
    // through ResolveProjectRelief before loading.
    std::string stored = reliefFile;
    ProjectRelativeHrl(stored, 255);
    WriteToolProperty(active, PropertyOf(s, stored));
    // The tagged object as the property writer left it.
    std::vector<TVectorRecord> object(outline.size());
    {
        platform::FileHandle h = platform::kNoHandle;
        if (platform::OpenFile(active, platform::Access::ReadOnly, h) == 0) {
            size_t done = 0;
            platform::ReadFile(h, object.data(), object.size() * sizeof(TVectorRecord), done);
            platform::CloseFile(h);
        }
    }
    // Needs the records just read back, because the tag in the first one decides between replacing
    // and appending. It must also run before the active objects are cleared, since it draws them.
    StoreReliefObject(object);
    ClearActiveObjects();
    RedrawView("", 7);
}

// ---- The dialog steps ---------------------------------------------------------------------------

void FillInsertMenu(TChoiceMenu& menu, const TReliefInsertState& s, bool reEdit) {
    menu.Title = Msg(kMsgInsertTitle, -20);
    // Items 0 to 8 come back as choices 1 to 9, which RunReliefInsertDialog tells apart by number.
    // A change of order here needs the same change there.
    menu.Items[0] = Msg(kMsgMoveXY, -20);
    menu.ItemPictures[0] = "SchiebeXY";
    menu.Items[1] = Msg(kMsgMoveX, -19) + " :" + Short(s.Position.X);
    menu.ItemPictures[1] = "SCHIEBEN";
    menu.Items[2] = Msg(kMsgMoveY, -19) + " :" + Short(s.Position.Y);
    menu.ItemPictures[2] = "SCHIEBEY";
    menu.Items[3] = Msg(kMsgLowerLimit, -20) + " Z:" + Short(s.Position.Z);
    menu.ItemPictures[3] = "GrenzeUnten";
    menu.Items[4] = Msg(kMsgScaleProportionally, -39);
    menu.ItemPictures[4] = "SkalProp";
    menu.Items[5] = Msg(kMsgFreeScale, -20);
    menu.ItemPictures[5] = "SkalFrei";
    menu.Items[6] = Msg(kMsgTurn, -20) + " " + Short(s.Angle * kDegrees);
    menu.ItemPictures[6] = "DREHEN";
    menu.Items[7] = Msg(kMsgMirror, -20);
    menu.ItemPictures[7] = "Spiegeln";
    menu.Items[8] = Msg(kMsgParameters, -20);
    menu.ItemPictures[8] = "Parameter";
    // The combination items follow the nine tool items, and their choices are decoded in the
    // dialog by ApplyCombineModeChoice with the same first item number.
    FillCombineModeMenu(menu, kInsertCombineFlags, s.CombineMode, "ReliefImport", true, !reEdit);
}

}  // namespace

// Turns the insert with a step panel that works in degrees while the state holds radians. The
// frame follows each change, and the value at the end is settled once more after the panel closes.
void TurnWithPanel(TReliefInsertState& s) {
    TStepDialog d;
    d.Value = s.Angle * kDegrees;
    d.Minimum = -360.0f;
    d.Maximum = 360.0f;
    d.Step = kTurnStep;
    d.Decimals = 3;
    // Kept so that leaving the panel with result 3 can return to it after the frame has already
    // been turned.
    const float startAngle = s.Angle;
    OpenStepDialog(static_cast<int16_t>(ScreenWidth / 8), 6, true, Msg(kMsgAngle, -20), true, d);
    ClearWheelDelta();
    float shown = d.Value;
    // Every change of the value turns the frame at once.
    while (d.Result == 0) {
        RunStepDialogStep(d, true);
        // Skips the redraw when the value is unchanged or is not a finite number; the loop
        // condition is still tested after the skip.
        if (d.Value == shown || !std::isfinite(d.Value)) continue;
        shown = d.Value;
        // Erases the frame while the buffer still holds its old points. After the rebuild those
        // points are gone and the old lines would stay on screen.
        DrawInsertFrame(s);
        s.Angle = std::clamp(shown, -360.0f, 360.0f) / kDegrees;
        RebuildAndDrawInsertFrame(s);
    }
    ClosePanel(d.Panel);
    // A cancelled panel or an unusable number gives the starting angle; otherwise the final value
    // is limited to one full turn either way.
    const float target = d.Result == 3 || !std::isfinite(d.Value) ? startAngle
                                                                  : std::clamp(d.Value, -360.0f, 360.0f) / kDegrees;
    // The frame already shows the target when the last change was drawn in the loop. A cancel
    // after turning, or a value changed without a redraw, still needs this step.
    if (target != s.Angle) {
        DrawInsertFrame(s);
        s.Angle = target;
        RebuildAndDrawInsertFrame(s);
    }
}

namespace {

void RunMirrorMenu(TReliefInsertState& s, const TScreenRect& preview) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = static_cast<int16_t>(ScreenWidth - 200);
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kMenuOffsetY + 40);
    menu.Title = Msg(kMsgMirrorAxisTitle, -39);
    menu.Items[0] = Msg(kMsgMirrorColumns, -39);
    menu.ItemPictures[0] = "RelSpiegelX";
    menu.Items[1] = Msg(kMsgMirrorRows, -20);
    menu.ItemPictures[1] = "RelSpiegelY";
    menu.Items[2] = Msg(kMsgMirrorHeights, -20);
    menu.ItemPictures[2] = "SpiegelnZ";
    menu.Choice = 1;
    RunChoiceMenu(menu);
    // Any other choice, such as closing the menu, gives 0 and leaves the insert as it was.
    const uint8_t flag = menu.Choice == 1 ? kMirrorColumns : menu.Choice == 2 ? kMirrorRows
                                                           : menu.Choice == 3 ? kMirrorHeights
                                                                              : 0;
    if (flag == 0) return;
    // Toggles the bit, so mirroring twice about the same axis returns the stored flag to where it
    // began.
    s.MirrorFlags ^= flag;
    // Only the new flag is applied, because the work file already contains the earlier mirrors.
    // Passing all flags of the state would apply those again.
    ApplyReliefMirrorFlags(s.WorkFile, flag);
    DrawReliefFilePreview(preview, s.ChosenFile, s.WorkFile);
    // Frame and marker are taken off before the contour lines are traced from the mirrored file,
    // and both are drawn afresh afterwards.
    DrawInsertFrame(s);
    DrawPlacementMarker(s);
    TraceReliefContourLines(s);
    RebuildAndDrawInsertFrame(s);
    DrawPlacementMarker(s);
}

}  // namespace

// Shows the whole placement in one form and applies it as one step. The factors appear in percent
// and the sizes as placed, so each axis can be set by either; ApplyInsertFormValues decides which
// one counts.
void RunInsertForm(TReliefInsertState& s) {
    TParamForm form{};
    // The row order is a contract with ApplyInsertFormValues: position in rows 0 to 2, factors in
    // 3 to 5, sizes in 6 to 8, angle in 9.
    const float values[10] = {s.Position.X,
                              s.Position.Y,
                              s.Position.Z,
                              s.Scale.X * 100.0f,
                              s.Scale.Y * 100.0f,
                              s.Scale.Z * 100.0f,
                              FrameWidth(s) * s.Scale.X,
                              FrameHeight(s) * s.Scale.Y,
                              FrameDepth(s) * s.Scale.Z,
                              s.Angle * kDegrees};
    const int16_t captions[10] = {kMsgFormFirst,     kMsgFormFirst + 1, kMsgFormFirst + 2, kMsgFormFirst + 3,
                                  kMsgFormFirst + 4, kMsgFormFirst + 5, kMsgFormWidth,     kMsgFormHeight,
                                  kMsgFormDepth,     kMsgFormAngle};
    const float minimum[10] = {-10000, -10000, -10000, 1, 1, 1, 0.01f, 0.01f, 0.01f, -360};
    const float maximum[10] = {10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 360};
    for (int i = 0; i < 10; ++i) {
        TParamField& f = form[static_cast<size_t>(i)];
        f.Caption = Msg(captions[i], -39);
        f.Kind = 'S';
        f.Width = 8;
        f.Decimals = 3;
        // A value outside the limits starts at the nearest one: a relief without depth opens with
        // 0.01 in the depth row.
        f.Value = std::clamp(values[i], minimum[i], maximum[i]);
        f.Minimum = minimum[i];
        f.Maximum = maximum[i];
    }
    // The facts of the work file stay in view while the form is open.
    ShowReliefRasterPanel(s.WorkFile, false);
    RunParameterFormPlain(GetFileNamePart(s.ChosenFile, 'N'), form, 10);
    CloseReliefRasterPanel();
    // On cancel nothing has been erased yet, so frame and marker stay on screen as they are.
    if (ExitCode(form) == 3) return;
    float rows[10];
    for (int i = 0; i < 10; ++i) rows[i] = form[static_cast<size_t>(i)].Value;
    // Marker and frame must be erased with the old values, because the next call overwrites the
    // position the marker is drawn from.
    DrawPlacementMarker(s);
    DrawInsertFrame(s);
    ApplyInsertFormValues(s, rows);
    RebuildAndDrawInsertFrame(s);
    DrawPlacementMarker(s);
}

// ---- Steps of the modes -------------------------------------------------------------------------

void ApplyInsertCursorStep(TReliefInsertState& s, int32_t mode, float x, float y) {
    const float w = FrameWidth(s), h = FrameHeight(s);
    switch (mode) {
        case kInsertMove:
            s.Position.X = x;
            s.Position.Y = y;
            break;
        case kInsertFreeScale:
            // The distance from the position to the cursor becomes the new size. With a width of
            // 50, position 10 and cursor at 110 the factor is 100 / 50 = 2. The absolute value
            // keeps it from going negative on the other side, and an axis without size keeps its
            // factor.
            if (w > 0) s.Scale.X = std::fabs((x - s.Position.X) / w);
            if (h > 0) s.Scale.Y = std::fabs((y - s.Position.Y) / h);
            break;
        case kInsertProportionalScale: {
            // Leaves the scale unchanged when a starting size is zero, which would otherwise be a
            // divisor below.
            if (!(w * s.StartScale.X != 0) || !(h * s.StartScale.Y != 0)) break;
            // The smaller ratio wins, so neither side outgrows the cursor distance. A starting
            // size of 100 x 50 and distances of 150 and 100 give 1.5 and 2, hence k = 1.5.
            // Measuring from the start scale keeps successive steps from multiplying up.
            const float k = std::min(std::fabs((x - s.Position.X) / (w * s.StartScale.X)),
                                     std::fabs((y - s.Position.Y) / (h * s.StartScale.Y)));
            s.Scale.X = k * s.StartScale.X;
            s.Scale.Y = k * s.StartScale.Y;
            s.Scale.Z = k * s.StartScale.Z;
            break;
        }
        case kInsertMoveX: s.Position.X = x; break;
        case kInsertMoveY: s.Position.Y = y; break;
        default: break;
    }
}

// Applies the numbers typed during a mode. Except in the proportional mode, a count that does not
// suit the mode leaves the state unchanged.
void ApplyInsertTypedStep(TReliefInsertState& s, int32_t mode, const std::vector<float>& n) {
    const size_t count = n.size();
    switch (mode) {
        case kInsertMove:
            // These are absolute coordinates, unlike the single-axis moves below, which add to the
            // starting position.
            if (count == 2) {
                s.Position.X = n[0];
                s.Position.Y = n[1];
            }
            break;
        case kInsertFreeScale:
            if (count == 2 || count == 3) {
                // Percent of the scale at the start of the mode: a start factor of 2 and an entry
                // of 50 give 1. A third number does the same for the height.
                s.Scale.X = std::fabs(s.StartScale.X * n[0] / 100.0f);
                s.Scale.Y = std::fabs(s.StartScale.Y * n[1] / 100.0f);
            }
            if (count == 3) s.Scale.Z = std::fabs(s.StartScale.Z * n[2] / 100.0f);
            break;
        case kInsertTypedAngle:
            if (count >= 1) {
                float a = n[0] / kDegrees;
                // Takes off or adds one turn, so 400 degrees become 40 and -400 become -40;
                // exactly 360 stays.
                if (a > kFullTurn) a -= kFullTurn;
                if (a < -kFullTurn) a += kFullTurn;
                s.Angle = a;
            }
            break;
        case kInsertTypedZFactor:
            if (count >= 1) s.Scale.Z = std::fabs(s.StartScale.Z * n[0] / 100.0f);
            break;
        case kInsertProportionalScale: {
            // Stays 1 if there are not two numbers or a starting size is zero, which puts the
            // starting scale back.
            float k = 1.0f;
            const float w = FrameWidth(s) * s.StartScale.X, h = FrameHeight(s) * s.StartScale.Y;
            // The two numbers are a target point, not percentages. Position 10, a starting width
            // of 100 and a typed X of 210 give 2 for that axis, and the smaller axis value is
            // used.
            if (count == 2 && w != 0 && h != 0)
                k = std::min(std::fabs((n[0] - s.Position.X) / w), std::fabs((n[1] - s.Position.Y) / h));
            s.Scale.X = k * s.StartScale.X;
            s.Scale.Y = k * s.StartScale.Y;
            s.Scale.Z = k * s.StartScale.Z;
            break;
        }
        case kInsertTypedLowerLimit:
            if (count >= 1) s.Position.Z = n[0];
            break;
        case kInsertMoveX:
            // Typed as an offset: a start of 30 and an entry of 5 lead to 35, whatever the cursor
            // did in between.
            if (count >= 1) s.Position.X = s.StartPosition.X + n[0];
            break;
        case kInsertMoveY:
            // The offset in Y is the second number, as in a typed point.
            if (count >= 2) s.Position.Y = s.StartPosition.Y + n[1];
            break;
        default: break;
    }
}

void ApplyInsertFormValues(TReliefInsertState& s, const float rows[10]) {
    s.Position.X = rows[0];
    s.Position.Y = rows[1];
    s.Position.Z = rows[2];
    const float sizes[3] = {FrameWidth(s), FrameHeight(s), FrameDepth(s)};
    float factors[3] = {s.Scale.X, s.Scale.Y, s.Scale.Z};  // the record is packed: no pointers into it
    for (int i = 0; i < 3; ++i) {
        const float typed = std::fabs(rows[3 + i] / 100.0f);
        // A changed percentage takes precedence over the size row. With size 50 and factor 1.5 the
        // form shows 150 and 75: typing 200 percent gives 2 whatever the size row says, while
        // leaving 150 and typing 100 as the size gives 100 / 50 = 2. Untouched rows lead back to
        // 75 / 50 = 1.5. An axis without size keeps its factor.
        if (std::fabs(typed - factors[i]) > kFactorChange)
            factors[i] = typed;
        else if (sizes[i] > 0)
            factors[i] = rows[6 + i] / sizes[i];
    }
    s.Scale.X = factors[0];
    s.Scale.Y = factors[1];
    s.Scale.Z = factors[2];
    s.Angle = rows[9] / kDegrees;
}

// ---- Frame ------------------------------------------------------------------------------------

void DrawPlacementMarker(const TReliefInsertState& s) {
    HideSoftwareCursor();
    SetDrawMode(platform::R2_XORPEN, kMarkerColour);
    DrawMarker(kMarkerKind, s.Position.X, s.Position.Y);
}

// Replaces the points in the buffer. The caller must have erased the old frame first, as nothing
// here does so.
void RebuildAndDrawInsertFrame(TReliefInsertState& s) {
    BuildPlacedReliefFrame(s.Position, s.Scale, s.Frame, true, s.Count, s.Buffer, s.Angle);
    DrawInsertFrame(s);
}

// Draws the buffer as it stands, so calling it twice without a rebuild in between removes the
// frame. A contour start begins a new polyline.
void DrawInsertFrame(const TReliefInsertState& s) {
    HideSoftwareCursor();
    SetClipToGraphicArea();
    SetDrawMode(platform::R2_XORPEN, kFrameColour);
    std::vector<platform::Point> line;
    auto flush = [&line] {
        // A single point makes no line and is dropped.
        if (line.size() >= 2) DrawPolyline(static_cast<int>(line.size()), line.data());
        line.clear();
    };
    // Limited by the count and by the real buffer length, whichever ends first.
    for (int32_t i = 0; i < s.Count && i < static_cast<int32_t>(s.Buffer.size()); ++i) {
        const TVectorRecord& r = s.Buffer[static_cast<size_t>(i)];
        // Flushing before the start point is added keeps two contours from being joined by a line.
        if (r.Op == op::ContourStart) flush();
        // Clipping moves the origin to the graphics area's corner.
        int32_t px = 0, py = 0;
        WorldToScreenLong(r.X, r.Y, px, py);
        line.push_back(platform::Point{px - GraphicArea.X1, py - GraphicArea.Y1});
        // At 8000 points the piece is drawn and its last point opens the next one, so the contour
        // has no gap.
        if (static_cast<int32_t>(line.size()) > kMaxPolylinePoints) {
            const platform::Point last = line.back();
            flush();
            line.push_back(last);
        }
    }
    flush();
    ResetClipWindow();
}

// ---- Contour lines ------------------------------------------------------------------------------

void TraceReliefContourLines(TReliefInsertState& s) {
    TReliefHeader h{};
    ReadReliefHeaderQuiet(s.WorkFile, h);
    ReliefStatus = 0;
    std::string source = s.WorkFile;
    // Widened before multiplying, since 50000 x 50000 cells would not fit into 32 bits.
    const int64_t cells = static_cast<int64_t>(h.Rows) * h.Columns;
    if (cells > kContourLineCells) {
        // Just above the limit the division gives 1, which would reduce nothing, so 2 is the
        // minimum. Three times the limit gives 3, and the maximum factor caps the rest.
        const auto k = static_cast<int32_t>(std::clamp<int64_t>(cells / kContourLineCells, 2, kMaxReduceFactor));
        ReduceReliefFile16(s.WorkFile, kInsertReducedFile, k, k);
        ReliefStatus = 0;
        source = kInsertReducedFile;
        // The levels and the cell size used below must belong to the reduced file, so its header
        // replaces the first one.
        ReadReliefHeaderQuiet(source, h);
        ReliefStatus = 0;
    }
    const std::string lines = WorkFilePath(kInsertContourFile);
    const std::string level = WorkFilePath(kTurnedPathFile);
    const std::string scan = WorkFilePath(kScanFile);
    // Emptied once here, because the loop adds the outlines of one level after another.
    EmptyFile(lines);
    LoadScanSettingsHook(-1, -1);
    InitProgressBar(8);
    for (int i = 1; i <= 8; ++i) {
        // The levels divide the raw height range into eighths. From 0 to 800 they are 100, 200 and
        // so on up to 800, so the lowest height itself gets no level.
        const float raw = static_cast<float>(h.MinRaw) + static_cast<float>(h.MaxRaw - h.MinRaw) / 8.0f * i;
        const float mm = raw * h.ZStep + h.OriginZ;
        // When the slice yields nothing, the level file is emptied; otherwise the outlines of the
        // previous level would be copied a second time.
        if (SliceReliefToScan(source, scan, true, -mm) > 0)
            TraceScanRasterHook(kTraceSmoothOutlines, h.CellSizeX, h.CellSizeY, h.OriginX - h.CellSizeX,
                                h.OriginY - 2 * h.CellSizeY, level);
        else
            EmptyFile(level);
        CopyFileBytes(level, lines, true);
        EmptyFile(scan);
        StepProgressBar(i);
    }
    // The tolerances follow the cell size: cells of 0.4 give t = 0.05 and an area value of 2 * t *
    // t = 0.005.
    const float t = h.CellSizeX / 8.0f;
    OptimiseTravelOrder(lines, 4, true, 256, t, t, 2 * t * t, 0.001f, 0.001f);
    // Deletes the reduced copy if one was made. The comparison protects the work file, which is
    // still needed for the placement.
    if (source != s.WorkFile) DeleteFileQuiet(source);
    ClearProgressBar();
}

// ---- Preview -----------------------------------------------------------------------------------

void DrawReliefFilePreview(const TScreenRect& box, const std::string& captionFile, const std::string& reliefFile) {
    if (reliefFile.empty()) return;
    DrawPanelBoxShaded(box.X1, box.Y1, box.X2, box.Y2, GetFileNamePart(captionFile, 'N'));
    const std::string ext = UpperExtension(reliefFile);
    TScreenRect inner = box;
    // Leaves 20 pixels at the top of the box for the caption and the dimensions.
    inner.Y1 = static_cast<int16_t>(box.Y1 + 20);
    std::string shown = reliefFile;
    bool floatCells = false;
    if (ext == ".HRL" || ext == ".TMR") {
        // These two extensions say nothing about the cell type here, so the current mode decides
        // how picture and frame are read.
        floatCells = FloatReliefMode != 0;
        if (floatCells)
            DrawReliefPreview(reliefFile, inner);
        else
            DrawHrlPreview(reliefFile, inner);
    } else if (ext == ".HRP") {
        // Unpacked into the preview's own scratch file, never over the insert work file.
        DrawReliefPreviewByExtension(reliefFile, inner);
        shown = kRelief1BackupFile;
    } else if (ext == ".HRS") {
        floatCells = true;
        DrawReliefPreview(reliefFile, inner);
    } else {
        return;
    }
    TExtentsPair frame{};
    const bool ok = floatCells ? ReadReliefFileFrame(shown, frame) : ReadWorkReliefFrame(shown, frame);
    if (!ok) return;
    const std::string text = Short(frame.Max.X - frame.Min.X) + "mm x " + Short(frame.Max.Y - frame.Min.Y) + "mm";
    SetDrawMode(platform::R2_COPYPEN, kColourObjects);
    // Right-aligned on the basis of 8 pixels a character and a margin of 4: "50mm x 30mm" has 11
    // characters and starts 92 pixels left of the box edge.
    DrawSmallText(box.X2 - 4 - static_cast<int>(text.size()) * 8, box.Y1 + 18, text);
}

// ---- Modes and dialog ---------------------------------------------------------------------------

void RunInsertMouseMode(TReliefInsertState& s, int32_t mode) {
    std::string prompt;
    switch (mode) {
        case kInsertMove:
            prompt = Msg(kMsgPromptMove, -39) + " APosX=" + Short(s.Position.X) + " Y=" + Short(s.Position.Y);
            break;
        case kInsertFreeScale: prompt = Msg(kMsgPromptFreeScale, -39); break;
        case kInsertProportionalScale: prompt = Msg(kMsgPromptProportional, -39); break;
        case kInsertMoveX: prompt = Msg(kMsgPromptMoveX, -39); break;
        default: prompt = Msg(kMsgPromptMoveY, -39); break;
    }
    // These start values serve both the restore on the right button and the relative steps, so
    // they must be set before the first step.
    s.StartPosition = s.Position;
    s.StartScale = s.Scale;
    s.StartAngle = s.Angle;
    ShowStatusText(prompt);
    WaitMouseButtonsUp();
    ClearKeyQueue();
    std::string typed;
    // Starting from the current cursor keeps the insert from jumping to it before the mouse has
    // moved.
    s.LastX = CursorWorldPos.X;
    s.LastY = CursorWorldPos.Y;
    // Takes the marker off for the whole mode, since the steps change the position without
    // redrawing it. It returns at the end.
    DrawPlacementMarker(s);
    do {
        EditStatusLineText(typed);
        // Once text has been typed the cursor no longer moves the insert. The skip goes on to the
        // loop condition, so a button press still ends the mode.
        if (MouseButtons != 0 || !typed.empty()) continue;
        const float x = CursorWorldPos.X, y = CursorWorldPos.Y;
        if (x == s.LastX && y == s.LastY) continue;
        s.LastX = x;
        s.LastY = y;
        DrawInsertFrame(s);
        ApplyInsertCursorStep(s, mode, x, y);
        RebuildAndDrawInsertFrame(s);
    } while (MouseButtons == 0);
    // The right button is tested first, so it discards typed text as well.
    if (MouseButtons == kMouseRight) {
        DrawInsertFrame(s);
        s.Position = s.StartPosition;
        s.Scale = s.StartScale;
        s.Angle = s.StartAngle;
        RebuildAndDrawInsertFrame(s);
    } else if (!typed.empty()) {
        TypedPoints points{};
        uint8_t count = 0;
        ParseTypedPoints(typed, points, 0, count);
        std::vector<float> numbers;
        // Flattens the points into a plain list: three numbers are the X and Y of the first point
        // and the X of the second, in that order.
        for (uint8_t i = 0; i < count; ++i) {
            const float v = i % 2 == 0 ? points[i / 2].X : points[i / 2].Y;  // packed: copied out
            numbers.push_back(v);
        }
        DrawInsertFrame(s);
        ApplyInsertTypedStep(s, mode, numbers);
        RebuildAndDrawInsertFrame(s);
    }
    DrawPlacementMarker(s);
    ClearStatusLine();
}

// Shows the menu until the insert is executed or cancelled. It expects the frame to be drawn
// already and leaves it on screen for the caller to erase, but looks after the marker itself.
void RunReliefInsertDialog(bool reEdit, TReliefInsertState& s) {
    const TScreenRect preview = ReliefToolPreviewBox();
    DrawReliefFilePreview(preview, s.ChosenFile, s.WorkFile);
    DrawPlacementMarker(s);
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kMenuOffsetY);
    s.EndState = kInsertRunning;
    while (s.EndState == kInsertRunning) {
        // The menu is set up afresh in every round so that its texts show current values; the
        // position is carried over by hand.
        const int16_t x = menu.X, y = menu.Y;
        InitChoiceMenu(menu);
        menu.X = x;
        menu.Y = y;
        FillInsertMenu(menu, s, reEdit);
        menu.Choice = 1;
        RunChoiceMenuWide(menu);
        const int16_t choice = menu.Choice;
        // Combination items, accept and cancel are sorted out first, and the mode is updated in
        // the state directly. What remains is one of the tool items.
        switch (ApplyCombineModeChoice(choice, kInsertCombineFlags, true, s.CombineMode)) {
            case CombineChoice::Cancel: s.EndState = kInsertCancelled; break;
            case CombineChoice::Accept: s.EndState = kInsertExecuted; break;
            case CombineChoice::Mode:
            case CombineChoice::Activity: break;
            case CombineChoice::ToolItem:
                switch (choice) {
                    case 1: RunInsertMouseMode(s, kInsertMove); break;
                    case 2: RunInsertMouseMode(s, kInsertMoveX); break;
                    case 3: RunInsertMouseMode(s, kInsertMoveY); break;
                    case 4: {
                        // Goes through a local variable because the position record is packed. The
                        // frame is not rebuilt, as the lower limit does not move it in X or Y.
                        float z = s.Position.Z;
                        EnterValueOrPickZ(Msg(kMsgLowerLimit, -39), z, 6, ReliefZAbsolute != 0);
                        s.Position.Z = z;
                        break;
                    }
                    case 5: RunInsertMouseMode(s, kInsertProportionalScale); break;
                    case 6: RunInsertMouseMode(s, kInsertFreeScale); break;
                    case 7: TurnWithPanel(s); break;
                    case 8: RunMirrorMenu(s, preview); break;
                    case 9: RunInsertForm(s); break;
                    default: break;
                }
                break;
        }
    }
    DrawPlacementMarker(s);
}

// Prepares the state, runs the dialog and stores the result. Position, scale, mode, mirror flags
// and angle are written back after a cancel too, so callers must go by the return value. Without a
// work file it returns kInsertRunning and changes nothing.
uint8_t EditReliefInsert(TVectorRecord& position, TVectorRecord& scale, uint8_t& combineMode, bool reEdit,
                         const std::string& chosenFile, const std::string& workFile, uint8_t& mirrorFlags,
                         float& angle) {
    if (workFile.empty()) return kInsertRunning;
    TReliefInsertState s;
    s.ChosenFile = chosenFile;
    s.WorkFile = workFile;
    s.Position = position;
    s.Scale = scale;
    s.CombineMode = combineMode;
    s.MirrorFlags = mirrorFlags;
    s.Angle = angle;
    HideSoftwareCursor();
    // Has to precede reading the frame and tracing, which both take the origin from the file.
    ZeroInsertWorkOrigin(workFile);
    ReadInsertFrame(s);
    TraceReliefContourLines(s);
    RebuildAndDrawInsertFrame(s);
    RunReliefInsertDialog(reEdit, s);
    // Removes the frame while its points are still in the state; the marker was already removed by
    // the dialog.
    DrawInsertFrame(s);
    position = s.Position;
    scale = s.Scale;
    combineMode = s.CombineMode;
    mirrorFlags = s.MirrorFlags;
    angle = s.Angle;
    if (s.EndState == kInsertExecuted) FinishInsert(s, reEdit, chosenFile);
    return s.EndState;
}

// ---- Commands -----------------------------------------------------------------------------------

void InsertReliefFile() {
    if (!CheckReliefPresent()) return;
    std::string chosen;
    ChooseReliefFile(chosen, 255);
    if (chosen.empty()) return;
    ClearActiveObjects();
    // The loader replaces this name with that of the work copy, so the chosen name is kept apart
    // for the caption and the property.
    std::string work = chosen;
    if (FloatReliefMode != 0)
        ImportReliefIntoWork2(work, 255);
    else
        LoadReliefIntoWork2(work, 255);
    TVectorRecord position{}, scale{};
    scale.X = scale.Y = scale.Z = 1.0f;
    uint8_t mode = kCombineAdd, mirror = 0;
    float angle = 0.0f;
    const uint8_t end = EditReliefInsert(position, scale, mode, false, chosen, work, mirror, angle);
    // An executed insert has already cleared the objects and redrawn the view in FinishInsert.
    if (end == kInsertCancelled) {
        ClearActiveObjects();
        RedrawView("", 7);
    }
    DeleteFileQuiet(kInsertWorkFile);
    WarnReliefRangeLimit();
}

void RunReliefInsertTool() {
    const std::string active = WorkFilePath(kActiveObjectsFile);
    int32_t n = 0;
    // Goes on only for closed objects that carry a positive property number.
    if (FindObjectProperty(active, 0, n) != kObjectsClosed || n <= 0) return;
    DrawVectorFile(active, platform::R2_COPYPEN, kColourObjects, 0);
    TReliefInsertProperty p;
    ReadToolProperty(n, p);
    std::string file = p.ReliefFile;
    ResolveProjectRelief(file, 255);
    std::string work = file;
    if (FloatReliefMode != 0)
        ImportReliefIntoWork2(work, 255);
    else
        LoadReliefIntoWork2(work, 255);
    // The work copy is loaded fresh from the file, so the stored mirrors must be applied again.
    // The dialog then starts from the same flags and adds just the differences.
    if (!work.empty()) ApplyReliefMirrorFlags(work, p.MirrorFlags);
    TVectorRecord position{}, scale{};
    position.X = p.PositionX;
    position.Y = p.PositionY;
    position.Z = p.PositionZ;
    scale.X = p.ScaleX;
    scale.Y = p.ScaleY;
    scale.Z = p.ScaleZ;
    uint8_t mode = p.CombineMode, mirror = p.MirrorFlags;
    float angle = p.RotationAngle;
    const uint8_t end = EditReliefInsert(position, scale, mode, true, file.empty() ? p.ReliefFile : file, work,
                                         mirror, angle);
    // Without execution the object is drawn again and released; the stored property remains as it
    // was.
    if (end != kInsertExecuted) {
        DrawVectorFile(active, platform::R2_COPYPEN, kColourObjects, 0);
        ClearActiveObjects();
    }
    DeleteFileQuiet(kInsertWorkFile);
}

// Repeats a stored insert without a dialog, asking for a file only if the stored one cannot be
// found. An inactive insert contributes nothing.
void RecomputeReliefInsert(int32_t n) {
    TReliefInsertProperty p;
    ReadToolProperty(n, p);
    if ((p.CombineMode & kCombineInactive) != 0) return;
    // If the stored snapshot can be applied again, loading and placing are not needed.
    if (ReapplyReliefSnapshot(n, p.CombineMode)) return;
    std::string file = p.ReliefFile;
    ResolveProjectRelief(file, 255);
    if (file.empty()) {
        WriteStatusLine(1, p.ReliefFile + " " + Msg(static_cast<int16_t>(kMsgFileNotFound), -39), 0, 0);
        BeepKind(2);
        ChooseReliefFile(file, 255);
        // Without a replacement file the insert is left out and its property stays unchanged.
        if (file.empty()) return;
        TReliefInsertProperty changed = p;
        changed.ReliefFile = file;
        // Writes the new name into the property, so the next recalculation does not ask again; the
        // other settings are copied unchanged.
        SetReliefInsertProperty(n, FormatToolPropertyLine(TReliefInsertProperty::Fields(), changed));
        ClearHeader();
    }
    std::string work = file;
    TExtentsPair frame{};
    if (FloatReliefMode != 0) {
        ImportReliefIntoWork2(work, 255);
        // Leaves before the run snapshot is deleted and the work relief is touched.
        if (work.empty()) return;
        ApplyReliefMirrorFlags(work, p.MirrorFlags);
        ReadReliefFileFrame(work, frame);
    } else {
        LoadReliefIntoWork2(work, 255);
        if (work.empty()) return;
        ApplyReliefMirrorFlags(work, p.MirrorFlags);
        ReadWorkReliefFrame(work, frame);
    }
    TVectorRecord position{}, scale{};
    position.X = p.PositionX;
    position.Y = p.PositionY;
    position.Z = p.PositionZ;
    scale.X = p.ScaleX;
    scale.Y = p.ScaleY;
    scale.Z = p.ScaleZ;
    std::vector<TVectorRecord> outline;
    DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
    CalcErrorCode = 0;
    ReliefStatus = 0;
    if (FloatReliefMode != 0)
        PlaceReliefInFloatWork(position, scale, p.CombineMode, outline, false, true, work, p.RotationAngle);
    else
        PlaceReliefInWork(position, scale, p.CombineMode, outline, false, true, work, p.RotationAngle);
    // Must follow the placement, whose result it keeps under this number for ReapplyReliefSnapshot
    // in a later run.
    SaveReliefSnapshot(n);
    DeleteFileQuiet(kInsertWorkFile);
}

// Connects the interactive tool and the recalculation to the operation code, and the insert
// command to its hook. It must run before any of these are called through the registry or the
// hook.
void RegisterReliefInsertHooks() {
    RegisterReliefToolEntries(kReliefInsertOp, RunReliefInsertTool, RecomputeReliefInsert);
    InsertReliefFileHook = InsertReliefFile;
}

}  // namespace zevo
