/*
 * Stamps one chosen shape into the relief at points the user clicks or types, and keeps each
 * placement as a point object with a property of its own. A new run collects the parameters in the
 * shared tool dialog, fills the profile work file once, then stamps and stores point after point.
 * A re-edit only rewrites the stored property; a recompute reads property and point back and
 * stamps again unless a snapshot can be reapplied. Two work files are shared state: the profile
 * file must be filled before an outline or line shape is stamped, and the active objects file is
 * overwritten by the shape library, so stamping saves and restores it.
 */
#include "reliefpatterns/ShapesAtPointsTool.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PatternToolProperties.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefpatterns/ShapeLibrary.h"
#include "ui/ChoiceMenus.h"
#include "ui/PictureArchive.h"
#include "ui/PointInput.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/CursorTracking.h"

namespace zevo {

namespace {

constexpr size_t kNameLength = 255;
// This is 23 + 34, the last line shape that builds something. Family still counts 58 and 59 as
// line shapes, so the chooser needs its own, lower end.
constexpr int16_t kLastChooserShape = 57;
// The dialog: tool items 1..4, the combination items from 5 without INVERS, SKAL and
// AND (Clr), the activity item 11, the accept item 12.
constexpr int16_t kShapesCombineFlags = 5;
constexpr int16_t kShapesDialogOffsetY = 144;
constexpr int16_t kEntryRow = 6;
// The lower limit equals kLeastShapeSize, below which ApplyShapeAtPoint returns without stamping.
constexpr float kLeastSize = 0.01f, kMostSize = 100.0f;
constexpr int16_t kMsgProfile = 1951;
constexpr int16_t kMsgShapeList = 5248;
constexpr int16_t kMsgShapeChooser = 5423, kMsgNextShape = 5424, kMsgPreviousShape = 5425, kMsgTakeShape = 5426;
constexpr int16_t kMsgSize = 252;
constexpr int16_t kMsgHeight = 1969;
// The chooser's picture, copied out of the picture archive, and its place below the top
// of the graphic area.
constexpr const char* kChooserPictureFile = "FuPunkt.GIF";
constexpr int16_t kChooserOffsetY = 160;
constexpr int16_t kChooserPictureSize = 96;
// The copy of the active objects while a shape overwrites them.
constexpr const char* kPointActiveCopyFile = "VekAR1.ORN";

// The family of a combined number: 1 body, 2 outline, 3 line shape, 0 none.
int Family(int16_t shape) {
    // The ranges meet without gaps: 5 gives 1, 6 and 23 give 2, 24 and 59 give 3, while 0, 60 and
    // negative numbers give 0.
    if (shape >= 1 && shape < kFirstCombinedOutline) return 1;
    if (shape >= kFirstCombinedOutline && shape < kFirstCombinedLine) return 2;
    if (shape >= kFirstCombinedLine && shape <= kCombinedShapes) return 3;
    return 0;
}

std::string Decimals3(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
    return text;
}

// Shape 7 gives "FUP007.GIF". The clamp holds the number to three digits without a sign, so the
// name fits the buffer.
std::string ChooserPicture(int16_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "FUP%03d.GIF", static_cast<int>(std::clamp<int16_t>(n, 0, 999)));
    return text;
}

// The working state of the dialog: the parameters and one profile name per family.
struct TShapesDialog {
    // P.Profile is not used while the dialog is open; the names live in the two slots below, and
    // the chosen one is copied out after the accept.
    TShapesAtPointsParams P;
    std::string OutlineProfile, LineProfile;
    TScreenRect Preview;

    // The slot follows the current P.Shape, so it has to be fetched again after the shape changes.
    // It is null for body shapes and for numbers outside the families; callers test for that
    // before they dereference it.
    std::string* Slot() {
        switch (Family(P.Shape)) {
            case 2: return &OutlineProfile;
            case 3: return &LineProfile;
            default: return nullptr;
        }
    }
    // The name of the chosen shape's family (empty for body shapes).
    std::string FamilyProfile() {
        const std::string* slot = Slot();
        return slot != nullptr ? *slot : std::string();
    }
};

void ShowShapesPreview(TShapesDialog& d) {
    std::string* slot = d.Slot();
    // Without a slot the rectangle is emptied, so no box from a previously chosen outline or line
    // shape stays in the dialog state.
    if (slot == nullptr) {
        d.Preview = TScreenRect{};
        return;
    }
    d.Preview = ReliefToolPreviewBox();
    DrawToolProfilePreview(*slot, d.Preview);
}

// The texts are built from the current parameters. Items[0] to Items[3] are the items that
// ActOnShapesItem receives as 1 to 4, so both must keep the same order.
void FillShapesItems(TChoiceMenu& menu, TShapesDialog& d) {
    const TShapesAtPointsParams& p = d.P;
    menu.Title = GetMessageText(kMsgShapesAtPointsTitle, -20);
    menu.Items[0] = GetMessageText(kMsgShapeList, -39) + "#" + std::to_string(p.Shape);
    menu.ItemPictures[0] = "Parameter";
    menu.Items[1] = GetMessageText(kMsgProfile, -20);
    menu.ItemPictures[1] = "OEFFNEN";
    // Body shapes use no profile, so the profile item gets a different state for them than for the
    // other families.
    menu.ItemStates[1] = static_cast<uint8_t>(Family(p.Shape) == 1 ? 19 : 17);
    menu.Items[2] = GetMessageText(kMsgSize, -39) + " " + Decimals3(p.Size);
    menu.ItemPictures[2] = "ProjER";
    menu.Items[3] = GetMessageText(kMsgHeight, -20) + ":" + Decimals3(p.Height);
    menu.ItemPictures[3] = "GrenzeUnten";
}

void ActOnShapesItem(TShapesDialog& d, int16_t item) {
    uint8_t exitCode = 0;
    switch (item) {
        case 1: ChooseShape(d.P.Shape); break;
        case 2: {
            const int family = Family(d.P.Shape);
            // The family test also guards the dereference: Slot() is non-null exactly for families
            // 2 and 3.
            if (family >= 2) ChooseToolProfile(*d.Slot(), kNameLength, d.Preview, family == 3 ? 1 : 0);
            break;
        }
        case 3:
            InputValueStepped(GetMessageText(kMsgSize, -39), kEntryRow, d.P.Size, kLeastSize, kMostSize, 0.1f,
                              exitCode);
            break;
        case 4: EnterToolHeight(GetMessageText(kMsgHeight, -39), d.P.Height, kEntryRow, false); break;
        default: break;
    }
    // The preview is refreshed after every item, because a new shape number can switch to the
    // other family's profile or to none.
    ShowShapesPreview(d);
}

// Body shapes pass without a profile. Since each family has its own name, choosing a profile for
// outline shape 6 and then switching to line shape 24 still fails here until a line profile is
// chosen.
bool CheckShapesAccept(TShapesDialog& d) {
    const std::string* slot = d.Slot();
    if (slot == nullptr) return true;
    if (!slot->empty() && FileOrMatchExists(*slot)) return true;
    ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
    return false;
}

// The steps hold references to d and a pointer to its Mode, so d must outlive the dialog run. Both
// callers keep it in a unique_ptr until the run has returned.
TReliefToolSteps ShapesSteps(TShapesDialog& d) {
    TReliefToolSteps tool;
    tool.Name = "RunShapesAtPointsTool";
    tool.AcceptedKinds = kObjectsPoints;
    tool.CombineFlags = kShapesCombineFlags;
    tool.AcceptPicture = "ZeBohrung";
    tool.DialogOffsetY = kShapesDialogOffsetY;
    tool.Mode = &d.P.Mode;
    tool.OpenDialog = [&d] { ShowShapesPreview(d); };
    tool.CloseDialog = [&d] { d.Preview = TScreenRect{}; };
    tool.FillItems = [&d](TChoiceMenu& menu) { FillShapesItems(menu, d); };
    tool.ActOnItem = [&d](int16_t item) { ActOnShapesItem(d, item); };
    tool.CheckAccept = [&d] { return CheckShapesAccept(d); };
    return tool;
}

// The stored profile into its family's name, the other emptied.
void SlotsFromProperty(TShapesDialog& d) {
    // P.Shape must already be read from the property, because it decides which slot receives the
    // name. For a body shape both slots stay empty.
    d.OutlineProfile.clear();
    d.LineProfile.clear();
    std::string* slot = d.Slot();
    if (slot == nullptr) return;
    std::string name = d.P.Profile;
    if (!name.empty()) ResolveProjectFile(name, kNameLength);
    *slot = name;
}

// The working copy the shape library reads: the profile's records as 13-byte records
// (a ".PLI" profile holds 9-byte ones).
void CopyToProfileWork(const std::string& profile) {
    // With an empty name the work file keeps its earlier content; body shapes do not read it.
    if (!profile.empty()) ConvertToMirrorProfile(profile, WorkFilePath(kProfileWorkFile));
}

void NewApplication() {
    if (!CheckReliefPresent()) return;
    auto d = std::make_unique<TShapesDialog>();
    ZeroFirstActiveZ();
    if (!RunReliefToolDialog(ShapesSteps(*d), true)) return;
    // PlaceShapesAtPoints sees only P, so the name has to move from its slot into P.Profile first.
    // For a body shape this stores an empty name.
    d->P.Profile = d->FamilyProfile();
    PlaceShapesAtPoints(d->P);
    RedrawView("", 7);
    WarnReliefRangeLimit();
}

void ReEdit() {
    int32_t n = 0;
    if (FindObjectProperty(WorkFilePath(kActiveObjectsFile), 0, n) != kObjectsPoints) return;
    auto d = std::make_unique<TShapesDialog>();
    // Without a property number the dialog starts from the default parameters and empty profile
    // names.
    if (n > 0) {
        ReadShapesAtPointsProperty(n, d->P);
        SlotsFromProperty(*d);
    } else {
        ZeroFirstActiveZ();
    }
    if (RunReliefToolDialog(ShapesSteps(*d), false)) {
        // The name is made project-relative on a copy just before it is stored; SlotsFromProperty
        // does the reverse with ResolveProjectFile when the property is read.
        TShapesAtPointsParams stored = d->P;
        stored.Profile = d->FamilyProfile();
        if (!stored.Profile.empty()) ProjectRelativePli(stored.Profile, kNameLength);
        WriteShapesAtPointsProperty(WorkFilePath(kActiveObjectsFile), stored);
        WarnReliefRangeLimit();
    }
    // The object went back to the relief object file with the function list's copy: a
    // buffer left full would be put back a second time by the next tool.
    ClearActiveObjects();
}

void EditShapesAtPoints() { RunShapesAtPointsTool(0); }

}  // namespace

// ---- Property ------------------------------------------------------------------------------

void ReadShapesAtPointsProperty(int32_t n, TShapesAtPointsParams& p) {
    TShapesAtPointsProperty s;
    ReadToolProperty(n, s);
    p.Size = s.ShapeSize;
    p.Shape = s.ShapeNumber;
    p.Mode = s.CombineMode;
    // The property's field names differ from their use here: ShapeListText carries the profile
    // name and LowerLimit the height. WriteShapesAtPointsProperty uses the same pairs, and both
    // must change together.
    p.Profile = s.ShapeListText;
    p.Height = s.LowerLimit;
}

void WriteShapesAtPointsProperty(const std::string& fileName, const TShapesAtPointsParams& p) {
    TShapesAtPointsProperty s;
    s.ShapeSize = p.Size;
    s.ShapeNumber = p.Shape;
    s.CombineMode = p.Mode;
    s.ShapeListText = p.Profile;
    s.LowerLimit = p.Height;
    WriteToolProperty(fileName, s);
}

// ---- Stamping ------------------------------------------------------------------------------

void ApplyShapeAtPoint(int16_t shape, const TVectorRecord& point, uint8_t mode, float size, float height,
                       bool showProgress) {
    // Written as a negated comparison so that a NaN size is turned away as well.
    if (!(size >= kLeastShapeSize)) return;
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    // An empty row table means there is no raster to stamp into, so the function leaves before it
    // touches the active objects file.
    if (raster.RowTable.empty()) return;
    const auto flag = static_cast<uint8_t>(showProgress ? 1 : 0);
    const std::string active = WorkFilePath(kActiveObjectsFile);
    const std::string kept = WorkFilePath(kPointActiveCopyFile);
    // Outline shapes and body shapes 2 to 5 write their contour over the active objects file. The
    // copy is taken for every family, which keeps the restore below unconditional.
    CopyFileBytes(active, kept, false);
    const int family = Family(shape);
    if (family == 1) {
        // The shape goes in unturned and unscaled: angle 0 and both scale factors 1.
        StampBodyShape(shape, mode, flag, point.X, point.Y, size, 0.0f, 1.0f, 1.0f, height, raster);
    } else if (family >= 2) {
        std::vector<TProfilePoint> profile;
        // The profile comes from the work file and not from a parameter, so the caller must have
        // run CopyToProfileWork for this shape beforehand.
        ReadProfileFile(WorkFilePath(kProfileWorkFile), profile);
        const auto count = static_cast<int32_t>(profile.size());
        // The combined number is shifted to the family's own count: 6 - 5 gives outline 1 and 23 -
        // 5 gives 18, while 24 - 23 gives line shape 1. Outline shape 0 therefore cannot be
        // reached from here.
        if (family == 2)
            SweepOutlineShape(static_cast<int16_t>(shape - (kFirstCombinedOutline - 1)), profile.data(), count,
                              point.X, point.Y, size, 0.0f, 1.0f, 1.0f, height, flag, raster);
        else
            StampLineShape(static_cast<int16_t>(shape - (kFirstCombinedLine - 1)), profile.data(), count, point.X,
                           point.Y, size, 0.0f, 1.0f, 1.0f, height, flag, raster);
    }
    CopyFileBytes(kept, active, false);
    DeleteFileQuiet(kept);
    CloseReliefWork(raster, snapshotFlag, mode);
}

// ---- The chooser ---------------------------------------------------------------------------

void ChooseShapeNumber(int16_t& shape, const TShapeChooserTexts& texts) {
    // A number outside 1..57 is clamped for browsing only; the caller's value stays as it is until
    // the take item is chosen.
    int16_t n = std::clamp<int16_t>(shape, 1, kLastChooserShape);
    TChoiceMenu menu;
    for (;;) {
        // The menu is rebuilt on each pass because the take text and the picture depend on n.
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kChooserOffsetY);
        menu.Title = texts.Title;
        menu.Items[0] = texts.Next;
        menu.ItemPictures[0] = "_PLUSNAECHSTE";
        menu.Items[1] = texts.Previous;
        menu.ItemPictures[1] = "_MINUSLETZTE";
        menu.Items[2] = texts.Take + std::to_string(n);
        menu.ItemPictures[2] = "OK";
        // The side picture is a file: the archive's entry is copied out for the menu.
        const std::string picture = WorkFilePath(kChooserPictureFile);
        // The picture fields are set only when the extraction succeeds, so a missing entry still
        // leaves a usable menu.
        if (ExtractArchivePicture(kFormPictureArchive, ChooserPicture(n), picture)) {
            menu.PictureFile = picture;
            menu.PictureWidth = kChooserPictureSize;
            menu.PictureHeight = kChooserPictureSize;
        }
        menu.Choice = 1;
        RunChoiceMenuWide(menu);
        DeleteFileQuiet(picture);
        if (menu.Choice == 1) {
            // Stepping stops at the ends and does not wrap: next at 57 stays at 57, and previous
            // at 1 stays at 1.
            n = std::min<int16_t>(static_cast<int16_t>(n + 1), kLastChooserShape);
        } else if (menu.Choice == 2) {
            n = std::max<int16_t>(static_cast<int16_t>(n - 1), 1);
        } else if (menu.Choice < 0) {
            // A negative choice shows the same number again. Any remaining choice leaves the loop,
            // and only 3 writes the number back.
            continue;
        } else {
            if (menu.Choice == 3) shape = n;
            return;
        }
    }
}

void ChooseShape(int16_t& shape) {
    ChooseShapeNumber(shape, TShapeChooserTexts{GetMessageText(kMsgShapeChooser, -39), GetMessageText(kMsgNextShape, -39),
                                                GetMessageText(kMsgPreviousShape, -39),
                                                GetMessageText(kMsgTakeShape, -39) + ":#"});
}

// ---- Placing -------------------------------------------------------------------------------

void StoreShapePoint(const TVectorRecord& point, const TShapesAtPointsParams& p) {
    // The order matters: the records must be in the file before the property can be attached to
    // them, and the append must read the file before the buffer is cleared.
    const std::string active = WorkFilePath(kActiveObjectsFile);
    WriteVectorRecords(active, {TVectorRecord{11, point.X, point.Y, 0.0f}, TVectorRecord{10, point.X, point.Y, 0.0f}},
                       false);
    WriteShapesAtPointsProperty(active, p);
    CopyVectorFile(active, ReliefObjectPath(), kCopyDraw, kColourReliefObjects);
    ClearActiveObjects();
}

void PlaceShapesAtPoints(const TShapesAtPointsParams& p) {
    // Once is enough for the whole loop, since every stamp reads the same work file.
    CopyToProfileWork(p.Profile);
    // With the inactive bit set the points are still stored as objects, but the relief is not
    // stamped and no undo copy is taken.
    const bool inactive = (p.Mode & kCombineInactive) != 0;
    bool undoCopyTaken = false;  // one copy before the first shape: undo takes back the whole run
    for (;;) {
        ShowStatusText(GetMessageText(kMsgShapePointPrompt, 39));
        ClearKeyQueue();
        std::string typed;
        do {
            EditStatusLineText(typed);
        } while (MouseButtons == 0);
        const uint8_t buttons = MouseButtons;
        if (buttons == kMouseRight) {
            ClearStatusLine();
            WaitMouseButtonsUp();
            return;
        }
        if (buttons == kMouseLeft) {
            // The cursor position is the default. It is replaced only if the typed text parses to
            // a count of exactly 2; otherwise the click counts where it was made.
            TVectorRecord point{10, CursorWorldPos.X, CursorWorldPos.Y, 0.0f};
            TypedPoints typedPoints{};
            uint8_t count = 0;
            if (!typed.empty()) ParseTypedPoints(typed, typedPoints, 2, count);
            if (count == 2) {
                point.X = typedPoints[0].X;
                point.Y = typedPoints[0].Y;
            }
            ClearStatusLine();
            // An error code left by an earlier calculation must not carry over into this stamp.
            CalcErrorCode = 0;
            if (!inactive && !undoCopyTaken) {
                TakeReliefUndoCopy();
                undoCopyTaken = true;
            }
            if (!inactive) ApplyShapeAtPoint(p.Shape, point, p.Mode, p.Size, p.Height, true);
            StoreShapePoint(point, p);
        }
        // Waiting for the release keeps one press from being taken as the next point too. A button
        // state that is neither left nor right also ends up here and simply starts another pass.
        WaitMouseButtonsUp();
    }
}

// ---- Entries -------------------------------------------------------------------------------

void RunShapesAtPointsTool(uint16_t flag) {
    if (flag == 0)
        ReEdit();
    else
        NewApplication();
}

void RecomputeShapesAtPoints(int32_t n) {
    TShapesAtPointsParams p;
    ReadShapesAtPointsProperty(n, p);
    // An inactive object leaves the relief alone, so this test comes before the snapshot, which
    // would change it.
    if ((p.Mode & kCombineInactive) != 0) return;
    // A reapplied snapshot replaces the whole calculation, so the profile and the point are not
    // even read.
    if (ReapplyReliefSnapshot(n, p.Mode)) return;
    if (!p.Profile.empty()) {
        ResolveProjectFile(p.Profile, kNameLength);
        CopyToProfileWork(p.Profile);
    }
    const std::vector<TVectorRecord> records = LoadVectorRecords(WorkFilePath(kActiveObjectsFile));
    if (records.empty()) return;
    // Both records of a placement hold the same X and Y, so the first one is enough.
    const TVectorRecord point{10, records[0].X, records[0].Y, 0.0f};
    CalcErrorCode = 0;
    ApplyShapeAtPoint(p.Shape, point, p.Mode, p.Size, p.Height, false);
    // Saved after the stamp under the same number n that ReapplyReliefSnapshot is asked for above.
    SaveReliefSnapshot(n);
}

void RegisterShapesAtPointsHooks() {
    RegisterReliefToolEntries(kShapesAtPointsOp, EditShapesAtPoints, RecomputeShapesAtPoints);
}

}  // namespace zevo
