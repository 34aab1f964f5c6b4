/*
 * Commands that give one open line a linear Z course, turn lines into outlines of a given width,
 * and save the active objects relative to a chosen reference point. The first two take their
 * form's start values from parameter store sections and keep the accepted input there. Ops 10, 11
 * and 12 mark point records, and lengths run from one record to the one before it, so record order
 * matters. Results are built in a backup or scratch file first. The reference point command holds
 * ActiveBufferInUse at 0 and draws its marker by XOR, and both are undone before it ends.
 */
#include "reliefmodel/LineProfileCommands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "toolpath/ActiveToolPaths.h"
#include "toolpath/DashesAndOutlines.h"
#include "toolpath/ToolpathServices.h"
#include "ui/FileDlg.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"

namespace zevo {

TestSeam<void(const std::string& caption, TParamForm& form, int16_t count, const std::string& picture,
              int16_t pictureWidth, int16_t pictureHeight)>
    LineProfileFormTestSeam{RunParameterFormPictured};
TestSeam<void(TChoiceMenu& menu)> ReferencePointMenuTestSeam{RunChoiceMenu};

namespace {

constexpr uint8_t kOpPoint = 10, kOpStart = 11, kOp3D = 12;
constexpr int16_t kMsgStartZ = 2131, kMsgEndZ = 2132;
constexpr int16_t kMsgOutlineTitle = 1435, kMsgOutlineWidth = 734;
constexpr int16_t kMsgReferenceTitle = 1319, kMsgRaster = 736, kMsgFree = 737, kMsgSave = 739;
constexpr int16_t kMsgPickPoint = 113;
constexpr int16_t kMsgKindPlain = 2389, kMsgKind3D = 2390, kMsgKindHeaders = 2391, kMsgKindBoth = 2392;
constexpr uint8_t kRedrawNormal = 2;

void NumberField(TParamField& field, int16_t caption, float value, float minimum, float maximum) {
    field.Caption = GetMessageText(caption, -39);
    field.Kind = 'S';
    field.Width = 8;
    field.Decimals = 3;
    field.Value = value;
    field.Minimum = minimum;
    field.Maximum = maximum;
}

bool IsHeaderOp(uint8_t op) { return op >= 150 && op <= 157; }

constexpr int kCopyPen = 13, kXorPen = 7;
constexpr uint16_t kFrameColour = 3, kMarkerColour = 14;

// The bounding box and its nine candidates (filled 7 x 7 squares) in the colour.
void DrawReferenceFrame(float minX, float minY, float maxX, float maxY, const float xs[9], const float ys[9],
                        uint16_t colour) {
    ReliefSetDrawMode(kCopyPen, colour);
    ReliefMoveTo(minX, minY);
    ReliefLineTo(maxX, minY);
    ReliefLineTo(maxX, maxY);
    ReliefLineTo(minX, maxY);
    ReliefLineTo(minX, minY);
    SetDrawMode(kCopyPen, colour);
    for (int i = 0; i < 9; ++i) DrawMarker(9, xs[i], ys[i]);
}

// The reference point's marker, drawn and taken away by XOR.
void ToggleReferenceMarker(float x, float y) {
    // Drawing the same marker twice at one place restores the pixels, so calls must come in pairs
    // with equal coordinates and nothing may paint over the marker in between.
    SetDrawMode(kXorPen, kMarkerColour);
    DrawMarker(3, x, y);
}

}  // namespace

// ---- Z course ----------------------------------------------------------------------------------

float LineLength2D(const std::vector<TVectorRecord>& records) {
    int starts = 0;
    double length = 0.0;
    for (size_t i = 0; i < records.size(); ++i) {
        const TVectorRecord& r = records[i];
        // A second start means more than one line; the 0 returned here makes the callers refuse
        // the records just like a line without length.
        if (r.Op == kOpStart && ++starts >= 2) return 0.0f;
        if ((r.Op == kOpPoint || r.Op == kOp3D) && i > 0)
            length += std::hypot(static_cast<double>(r.X) - records[i - 1].X,
                                 static_cast<double>(r.Y) - records[i - 1].Y);
    }
    return static_cast<float>(length);
}

void ApplyZCourse(std::vector<TVectorRecord>& records, float startZ, float endZ) {
    const float length = LineLength2D(records);
    if (length <= 0.0f || records.empty()) return;
    // The start record itself does not get a Z in the loop below, so this copy carries startZ. Its
    // distance from the start is 0, so the length measured above still holds.
    if (records.size() < 2 || records[1].Op != kOp3D) {
        TVectorRecord first = records[0];
        first.Op = kOp3D;
        records.insert(records.begin() + 1, first);
    }
    // With a start at (0, 0), points at (3, 0) and (10, 0), startZ 1 and endZ 6 the slope is 0.5:
    // the repeated first point gets Z 1, the others 2.5 and 6.
    const double slope = (static_cast<double>(endZ) - startZ) / length;
    double z = startZ;
    for (size_t i = 1; i < records.size(); ++i) {
        TVectorRecord& r = records[i];
        // A skipped record still serves as the predecessor of the next point, the same rule as in
        // LineLength2D; that is what makes the last point end at endZ.
        if (r.Op != kOpPoint && r.Op != kOp3D) continue;
        z += std::hypot(static_cast<double>(r.X) - records[i - 1].X, static_cast<double>(r.Y) - records[i - 1].Y) *
             slope;
        r.Z = static_cast<float>(z);
        r.Op = kOp3D;
    }
}

bool Edit3DLineProfile(const std::string& fileName) {
    std::vector<TVectorRecord> records;
    ReadWholeFile(fileName, records);
    if (LineLength2D(records) <= 0.0f) {
        ShowWarning(GetMessageText(kMsgZCourseNoLine, -39));
        return false;
    }
    uint8_t section[kZCourseSectionSize] = {};
    ReadParamSection(kZCourseSection, section, sizeof section);
    float startZ = 0, endZ = 0;
    std::memcpy(&startZ, section + kZCourseStartOffset, 4);
    std::memcpy(&endZ, section + kZCourseStartOffset + 4, 4);
    // std::clamp lets NaN through, so values that are not finite are replaced before the form's
    // limits are applied.
    if (!std::isfinite(startZ)) startZ = 0;
    if (!std::isfinite(endZ)) endZ = 0;
    TParamForm form{};
    NumberField(form[0], kMsgStartZ, std::clamp(startZ, 0.0f, 9999.0f), 0.0f, 9999.0f);
    NumberField(form[1], kMsgEndZ, std::clamp(endZ, 0.0f, 9999.0f), 0.0f, 9999.0f);
    LineProfileFormTestSeam(GetMessageText(kMsgZCourseTitle, -39), form, 2, "Edit3DLinVerlauf", 63, 192);
    if (ExitCode(form) == 3) return false;
    startZ = form[0].Value;
    endZ = form[1].Value;
    std::memcpy(section + kZCourseStartOffset, &startZ, 4);
    std::memcpy(section + kZCourseStartOffset + 4, &endZ, 4);
    // Stored before the file is written, so the input is remembered even when writing fails.
    WriteParamSection(kZCourseSection, section, sizeof section);
    ApplyZCourse(records, startZ, endZ);
    // The course goes to the backup name first, which replaces the file when complete.
    std::string backup;
    MakeBakFileName(fileName, backup);
    RecordWriter out(sizeof(TVectorRecord), 5000);
    if (!out.Create(backup)) return false;
    out.PutMany(records.data(), records.size());
    // The original is deleted only once the backup has been closed without error, so a failed
    // write leaves the line file as it was.
    if (!out.Close()) {
        EraseQuiet(backup);
        ShowErrorMessage(kMsgWriteError);
        return false;
    }
    DeleteFileQuiet(fileName);
    RenameFileWithStatus(backup, fileName);
    return true;
}

// ---- Outline -----------------------------------------------------------------------------------

void RunLineOutlineCommand() {
    const std::string active = WorkFilePath(kActiveObjectsFile);
    if (GetRecordCountQuiet(active) < 2) {
        ShowErrorMessage(42);
        return;
    }
    uint8_t general[kGeneralSectionSize] = {};
    ReadParamSection(0, general, sizeof general);
    float width = 0;
    std::memcpy(&width, general + kOutlineWidthOffset, 4);
    if (!std::isfinite(width)) width = 0.002f;
    TParamForm form{};
    NumberField(form[0], kMsgOutlineWidth, std::clamp(width, 0.002f, 100.0f), 0.002f, 100.0f);
    LineProfileFormTestSeam(GetMessageText(kMsgOutlineTitle, -39), form, 1, "", 0, 0);
    if (ExitCode(form) == 3) return;
    // Compared with the stored value, not the clamped one in the form: a stored 0 is shown as
    // 0.002 and is written back as 0.002 on accepting.
    if (form[0].Value != width) {
        width = form[0].Value;
        std::memcpy(general + kOutlineWidthOffset, &width, 4);
        WriteParamSection(0, general, sizeof general);
    }
    TakeUndoSnapshot(kUndoActiveObjects);
    // Up to 0.01 the outline is made directly in the asked width. Wider lines get a 0.01 outline
    // first, which is then offset by half of the remaining width: for width 2 that is 0.995 on
    // each side, and 0.01 + 2 x 0.995 = 2.
    if (width <= 0.01f) {
        const std::string outline = WorkFilePath(kScratchFile);
        OutlineLinesWithWidth(active, outline, width);
        CopyVectorFile(outline, active, kCopyReplace, 0);
        PutActiveObjectsBack();
    } else {
        const std::string outline = WorkFilePath(kScratchFile);
        OutlineLinesWithWidth(active, outline, 0.01f);
        CopyVectorFile(outline, active, kCopyReplace, 0);
        OffsetActiveOrientedToLayer(true, true, false, (width - 0.01f) / 2.0f);
        ClearActiveObjects();
    }
    RedrawView(active, kRedrawNormal);
}

// ---- Reference point ---------------------------------------------------------------------------

void ReferenceCandidates(float minX, float minY, float maxX, float maxY, float xs[9], float ys[9]) {
    const float midX = (minX + maxX) / 2.0f, midY = (minY + maxY) / 2.0f;
    const float colX[3] = {minX, midX, maxX};
    const float rowY[3] = {maxY, midY, minY};
    // i % 3 is the column and i / 3 the row: in a box from (0, 0) to (10, 6) index 0 is (0, 6),
    // index 4 is (5, 3) and index 8 is (10, 0).
    for (int i = 0; i < 9; ++i) {
        xs[i] = colX[i % 3];
        ys[i] = rowY[i / 3];
    }
}

uint8_t ReferenceOutputKind(const std::vector<TVectorRecord>& records) {
    for (const TVectorRecord& r : records)
        if (r.Op == kOp3D || IsHeaderOp(r.Op)) return 2;
    return 3;
}

bool SaveAboutReferencePoint(const std::string& target, uint8_t kind, float refX, float refY) {
    const std::string active = WorkFilePath(kActiveObjectsFile);
    const std::string moved = WorkFilePath(kScratchFile);
    if (!CopyVectorFile(active, moved, kCopyReplace, 0)) return false;
    TVectorRecord2D centre{};
    TVectorRecord2D amount{};
    // Moving by the negated point puts the reference point at the origin: about (10, 5) a point at
    // (12, 5) is saved as (2, 0).
    amount.X = -refX;
    amount.Y = -refY;
    TransformVectorFile(moved, centre, amount, kTransformMove);
    return CopyVectorFile(moved, target, kind == 2 ? kCopyReplace : kCopyReplace | kCopyDropHeaders, 0);
}

void SetProfileReferencePoint() {
    const std::string active = WorkFilePath(kActiveObjectsFile);
    std::vector<TVectorRecord> records;
    if (ActiveBufferInUse == 0 || !ReadWholeFile(active, records) || records.size() < 2) {
        ShowErrorMessage(42);
        return;
    }
    // From here on each way out has to set this back to 1.
    ActiveBufferInUse = 0;
    // Starting from the opposite extremes lets the first point set all four; with no point at all
    // max stays below min and the size test below refuses the records.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    bool has3D = false, hasHeaders = false;
    for (const TVectorRecord& r : records) {
        if (r.Op == kOpPoint || r.Op == kOpStart || r.Op == kOp3D) {
            const float x = r.X, y = r.Y;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        has3D = has3D || r.Op == kOp3D;
        hasHeaders = hasHeaders || IsHeaderOp(r.Op);
    }
    // Refused only if neither extent is above zero. A horizontal or vertical line passes, with
    // some of its nine candidates falling together.
    if (!(maxX > minX) && !(maxY > minY)) {
        ShowErrorMessage(42);
        ActiveBufferInUse = 1;
        return;
    }
    const uint8_t kind = ReferenceOutputKind(records);
    ShowStatusText(GetMessageText(has3D && hasHeaders ? kMsgKindBoth
                                  : hasHeaders       ? kMsgKindHeaders
                                  : has3D            ? kMsgKind3D
                                                     : kMsgKindPlain,
                                  -39));
    float xs[9], ys[9];
    ReferenceCandidates(minX, minY, maxX, maxY, xs, ys);
    // The lower left corner, candidate 6, is the point used if the user saves without picking.
    float refX = minX, refY = minY;
    DrawReferenceFrame(minX, minY, maxX, maxY, xs, ys, kFrameColour);
    ToggleReferenceMarker(refX, refY);
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        int16_t x = 0, y = 0;
        ReadMouse(x, y);
        menu.X = x;
        menu.Y = static_cast<int16_t>(y - 32);
        menu.Title = GetMessageText(kMsgReferenceTitle, -29);
        menu.Items[0] = GetMessageText(kMsgRaster, -29);
        menu.Items[1] = GetMessageText(kMsgFree, -29);
        menu.Items[2] = GetMessageText(kMsgSave, -29);
        menu.ItemPictures[0] = "BezugPRast";
        menu.ItemPictures[1] = "BezugPFrei";
        menu.ItemPictures[2] = "SPEICHE";
        ReferencePointMenuTestSeam(menu);
        if (menu.Choice <= 0) break;
        if (menu.Choice == 1 || menu.Choice == 2) {
            TVectorRecord2D point{};
            InputPoint(GetMessageText(kMsgPickPoint, -39), point);
            if (point.Op == 0) continue;  // right button or Esc: the previous point stays
            // The marker has to be taken away at the old coordinates before refX and refY change.
            ToggleReferenceMarker(refX, refY);
            if (menu.Choice == 1) {
                int best = 0;
                double bestDistance = std::numeric_limits<double>::max();
                for (int i = 0; i < 9; ++i) {
                    const double d = std::hypot(static_cast<double>(xs[i]) - point.X, static_cast<double>(ys[i]) - point.Y);
                    // The strict comparison keeps the first candidate on a tie. In a box from (0,
                    // 0) to (10, 6) a click at (9, 1) picks index 8, the corner (10, 0).
                    if (d < bestDistance) {
                        bestDistance = d;
                        best = i;
                    }
                }
                refX = xs[best];
                refY = ys[best];
            } else {
                refX = point.X;
                refY = point.Y;
            }
            ToggleReferenceMarker(refX, refY);
            continue;
        }
        const std::string target = SelectFileInStoredFolder(kProfileFolderSection, kind == 2 ? ".LG1" : ".H2R",
                                                            kind, 1);
        if (!target.empty()) SaveAboutReferencePoint(target, kind, refX, refY);
        break;
    }
    // The marker goes first, while the pixels under it are still those it was drawn on; then the
    // frame is painted over in the layer's pen.
    ToggleReferenceMarker(refX, refY);
    DrawReferenceFrame(minX, minY, maxX, maxY, xs, ys, CurrentLayerPen());
    ActiveBufferInUse = 1;
    RedrawView(active, kRedrawNormal);
}

}  // namespace zevo
