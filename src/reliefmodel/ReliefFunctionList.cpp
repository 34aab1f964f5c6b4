/*
 * Replays the relief tools stored with the objects of a relief and lets the user pick one object
 * to edit its tool again. The Z of a contour start leads to a property number, the property's key
 * to an op code, and the op code to a table row and two hooks, one for editing and one for
 * recomputing. A recompute clears the relief, then copies object after object into the
 * active-objects file and calls the matching tool, which works from that file and the property
 * number. Picking fills the same file, so both paths clear it first. CalcErrorCode ends a running
 * recompute, and RegisterReliefFunctionListHooks connects the commands to the rest of the program.
 */
#include "reliefmodel/ReliefFunctionList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/EventLog.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "relief/NewRelief.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PatternToolProperties.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefListOrderDialog.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefmodel/SurfaceToolProperties.h"
#include "ui/ContourPick.h"
#include "ui/CursorTracking.h"
#include "ui/NotAvailable.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {

// Set back to 0 when the layer changes, since a place in one layer's list means nothing in
// another. The recompute loop keeps its own position and leaves this one alone.
int32_t ReliefListPosition = 0;

void ResetReliefFunctionList() { ReliefListPosition = 0; }

// ---- The op table ----------------------------------------------------------------------------

const TReliefToolOpRow kReliefToolOps[kReliefToolOpCount] = {
    {-995, kKeyObliquePlane, "RunObliquePlaneTool", "RecomputeObliquePlane", kObjectsClosed},
    {-994, kKeyProfileSweep, "RunProfileSweepTool", "RecomputeProfileSweep", kObjectsClosed},
    {-993, kKeyEdgeSurface, "RunEdgeSurfaceTool", "RecomputeEdgeSurface", kObjectsClosed},
    {-992, kKeyPathRelief, "RunPathReliefTool", "RecomputePathRelief", kAnyObjectKinds},
    {-991, kKeyLineRelief, "RunLineReliefTool", "RecomputeLineRelief", kObjectsClosed},
    {-990, kKeyReliefInsert, "RunReliefInsertTool", "RecomputeReliefInsert", kObjectsClosed},
    {-989, kKeyEllipseRelief, "RunEllipseReliefTool", "RecomputeEllipseRelief", kObjectsPoints},
    {-988, kKeyGradientRelief, "RunGradientReliefTool", "RecomputeGradientRelief", kObjectsClosed},
    {-987, kKeyContourCylinder, "RunContourCylinderTool", "RecomputeContourCylinder", kObjectsClosed},
    {-986, kKeyLineGradient, "RunLineGradientTool", "RecomputeLineGradient", kObjectsOpen},
    {-985, kKeyMirrorSurface, "RunMirrorSurfaceTool", "RecomputeMirrorSurface", kObjectsClosed},
    {-984, kKeyGridPattern, "RunGridPatternTool", "RecomputeGridPattern", kObjectsClosed},
    {-983, kKeyLineEngraving, "RunLineEngravingTool", "RecomputeLineEngraving", kAnyObjectKinds},
    {-982, kKeyCrestCurveSurface, "RunCrestCurveSurfaceTool", "RecomputeCrestCurveSurface", kObjectsClosed},
    {-981, kKeyBrickWall, "RunBrickWallTool", "RecomputeBrickWall", kObjectsClosed},
    {-980, kKeySplineSurface, "RunSplineSurfaceTool", "RecomputeSplineSurface", kObjectsClosed},
    {-979, kKeySandTexture, "RunSandTextureTool", "RecomputeSandTexture", kObjectsClosed},
    {-978, kKeyShapesAtPoints, "RunShapesAtPointsTool", "RecomputeShapesAtPoints", kObjectsPoints},
    {-977, kKeyContourFill, "RunContourFillTool", "RecomputeContourFill", kAnyObjectKinds},
    {-976, kKeyLevelBand, "RunLevelBandTool", "RecomputeLevelBand", kAnyObjectKinds},
    {-975, kKeyContourRelief, "RunContourReliefTool", "RecomputeContourRelief", kObjectsClosed},
    {-974, kKeyLayerInsert, "RunLayerInsertTool", "RecomputeLayerInsert", kAnyObjectKinds},
    {-973, kKeyEffect3D, "RunEffect3DTool", "RecomputeEffect3D", kAnyObjectKinds},
    {-972, kKeyPolyRadius, "RunPolyRadiusTool", "RecomputePolyRadius", kAnyObjectKinds},
    {-971, kKeyDirectionalSurface, "RunDirectionalSurfaceTool", "RecomputeDirectionalSurface", kObjectsClosed},
    {-970, kKeyPolylineBlend, "RunPolylineBlendTool", "RecomputePolylineBlend", kObjectsClosed},
    {-969, kKeyCord, "RunCordTool", "RecomputeCord", kAnyObjectKinds},
    {-968, kKeyBallSurface, "RunBallSurfaceTool", "RecomputeBallSurface", kAnyObjectKinds},
    {-967, kKeyLine3D, "RunLine3DTool", "RecomputeLine3D", kAnyObjectKinds},
    {-966, kKeyChain, "RunChainTool", "RecomputeChain", kAnyObjectKinds},
    {-965, kKeyPatternFill, "RunPatternFillTool", "RecomputePatternFill", kAnyObjectKinds},
    {-964, kKeyWeave, "RunWeaveTool", "RecomputeWeave", kAnyObjectKinds},
    {-963, kKeySpiral, "RunSpiralTool", "RecomputeSpiral", kAnyObjectKinds},
    {-962, kKeyHammerBlows, "RunHammerBlowsTool", "RecomputeHammerBlows", kAnyObjectKinds},
    {-961, kKeyWeaveStrand, "RunWeaveStrandTool", "RecomputeWeaveStrand", kAnyObjectKinds},
    {-960, kKeyPatternLine, "RunPatternLineTool", "RecomputePatternLine", kAnyObjectKinds},
    {-959, kKeyGuideCurveSurface, "RunGuideCurveSurfaceTool", "RecomputeGuideCurveSurface", kAnyObjectKinds},
    {-958, kKeySculpting, "RunSculptingTool", "RecomputeSculpting", kAnyObjectKinds},
};

// Both arrays run parallel to kReliefToolOps: the slot is op - kFirstReliefToolOp. An unfilled
// slot is a normal state, which RecomputeOne and EditSelectedReliefFunction handle.
Hook<void()> ReliefToolEditEntries[kReliefToolOpCount];
Hook<void(int32_t n)> ReliefToolRecomputeEntries[kReliefToolOpCount];

// The op is turned straight into an index, so the table rows must stay in ascending op order
// without gaps: -992 - (-995) = 3, the path relief row. Op 0 (no data line or unknown key) and the
// machining ops -999 to -996 give nullptr.
const TReliefToolOpRow* FindReliefToolOp(int16_t op) {
    if (op < kFirstReliefToolOp || op > kLastReliefToolOp) return nullptr;
    return &kReliefToolOps[op - kFirstReliefToolOp];
}

// An op outside the table is ignored without a message, which keeps the index below within the
// arrays.
void RegisterReliefToolEntries(int16_t op, void (*edit)(), void (*recompute)(int32_t n)) {
    if (!FindReliefToolOp(op)) return;
    ReliefToolEditEntries[op - kFirstReliefToolOp] = edit;
    ReliefToolRecomputeEntries[op - kFirstReliefToolOp] = recompute;
}

namespace {

std::string ActivePath() { return WorkFilePath(kActiveObjectsFile); }

// Strictly below -1000, because -1000 itself would stand for property 0; property 12 is stored as
// -1012. The small negative Z values of untagged starts do not count.
bool IsTag(float z) { return z < -1000.0f; }

// Up to count records of a vector file from record `first` on; the buffer holds no more
// than the file has.
std::vector<TVectorRecord> ReadRecords(const std::string& path, int64_t first, int32_t count) {
    std::vector<TVectorRecord> records;
    platform::FileHandle handle = platform::kNoHandle;
    if (platform::OpenFile(path, platform::Access::ReadOnly, handle) != 0) return records;
    int64_t bytes = 0;
    if (platform::FileSize(handle, bytes) != 0) bytes = 0;
    // Whole records behind `first`; a torn record at the end is dropped by the division. The value
    // is negative when `first` lies behind the end, and the clamp turns that into 0.
    const int64_t available = bytes / static_cast<int64_t>(sizeof(TVectorRecord)) - first;
    records.resize(static_cast<size_t>(std::clamp<int64_t>(available, 0, count)));
    size_t done = 0;
    // A failed seek or read gives an empty result, which callers treat like the end of the file.
    if (records.empty() || platform::SeekFile(handle, first * static_cast<int64_t>(sizeof(TVectorRecord))) != 0 ||
        platform::ReadFile(handle, records.data(), records.size() * sizeof(TVectorRecord), done) != 0)
        done = 0;
    platform::CloseFile(handle);
    // A short read is cut back to the records that arrived complete.
    records.resize(done / sizeof(TVectorRecord));
    return records;
}

void WriteRecords(const std::string& path, const std::vector<TVectorRecord>& records) {
    platform::FileHandle handle = platform::kNoHandle;
    if (platform::CreateFile(path, platform::Access::WriteOnly, handle) != 0) {
        WriteEventLog(0, "Kann " + path + " nicht schreiben");
        return;
    }
    size_t done = 0;
    // An empty vector still creates the file but writes nothing; TakeNextReliefObject relies on
    // this to leave no old object behind.
    if (!records.empty()) platform::WriteFile(handle, records.data(), records.size() * sizeof(TVectorRecord), done);
    platform::CloseFile(handle);
}

// The combination mode stored in property n of a tool whose entries have not landed;
// -1 when its line has no mode.
template <ToolPropertyRecord T>
int StoredMode(int32_t n) {
    T params{};
    ReadToolProperty(n, params);
    return params.CombineMode;
}

// Each tool has its own record type, so the op must pick the type before the mode can be read.
// Chain, pattern fill, pattern line and sculpting (-966, -965, -960, -958) have no case and give
// -1, which RecomputeOne takes as "no mode known".
int StoredCombineMode(int16_t op, int32_t n) {
    switch (op) {
        case -995: return StoredMode<TObliquePlaneProperty>(n);
        case -994: return StoredMode<TProfileSweepProperty>(n);
        case -993: return StoredMode<TEdgeSurfaceProperty>(n);
        case -992: return StoredMode<TPathReliefProperty>(n);
        case -991: return StoredMode<TLineReliefProperty>(n);
        case -990: return StoredMode<TReliefInsertProperty>(n);
        case -989: return StoredMode<TEllipseReliefProperty>(n);
        case -988: return StoredMode<TGradientReliefProperty>(n);
        case -987: return StoredMode<TContourCylinderProperty>(n);
        case -986: return StoredMode<TLineGradientProperty>(n);
        case -985: return StoredMode<TMirrorSurfaceProperty>(n);
        case -984: return StoredMode<TGridPatternProperty>(n);
        case -983: return StoredMode<TLineEngravingProperty>(n);
        case -982: return StoredMode<TCrestCurveSurfaceProperty>(n);
        case -981: return StoredMode<TBrickWallProperty>(n);
        case -980: return StoredMode<TSplineSurfaceProperty>(n);
        case -979: return StoredMode<TSandTextureProperty>(n);
        case -978: return StoredMode<TShapesAtPointsProperty>(n);
        case -977: return StoredMode<TContourFillProperty>(n);
        case -976: return StoredMode<TLevelBandProperty>(n);
        case -975: return StoredMode<TContourReliefProperty>(n);
        case -974: return StoredMode<TLayerInsertProperty>(n);
        case -973: return StoredMode<TEffect3DProperty>(n);
        case -972: return StoredMode<TPolyRadiusProperty>(n);
        case -971: return StoredMode<TDirectionalSurfaceProperty>(n);
        case -970: return StoredMode<TPolylineBlendProperty>(n);
        case -969: return StoredMode<TCordProperty>(n);
        case -968: return StoredMode<TBallSurfaceProperty>(n);
        case -967: return StoredMode<TLine3DProperty>(n);
        case -964: return StoredMode<TWeaveProperty>(n);
        case -963: return StoredMode<TSpiralProperty>(n);
        case -962: return StoredMode<THammerBlowsProperty>(n);
        case -961: return StoredMode<TWeaveStrandProperty>(n);
        case -959: return StoredMode<TGuideCurveSurfaceProperty>(n);
        default: return -1;
    }
}

// One application of the recompute loop.
void RecomputeOne(int16_t op, int32_t n) {
    // A property without a relief tool, for example a machining feature, changes nothing in the
    // relief; its object is dropped from the active objects and the loop goes on.
    const TReliefToolOpRow* row = FindReliefToolOp(op);
    if (!row) {
        ClearActiveObjects();
        return;
    }
    Hook<void(int32_t)>& entry = ReliefToolRecomputeEntries[op - kFirstReliefToolOp];
    // The tool gets just the number; its object already stands in the active-objects file, put
    // there by TakeNextReliefObject.
    if (entry.IsFilled()) {
        entry(n);
        return;
    }
    // The tool has not landed: its snapshot stands for it while there is one.
    const int mode = StoredCombineMode(op, n);
    // The test for mode >= 0 must come first: -1 has all bits set and would look inactive. An
    // inactive application is skipped without a log line.
    if (mode >= 0 && (mode & kCombineInactive)) return;
    if (mode >= 0 && ReapplyReliefSnapshot(n, static_cast<uint8_t>(mode))) return;
    // The skipped application is only logged; no error code is set here, so the remaining objects
    // are still recomputed.
    WriteEventLog(0, std::string(row->RecomputeRoutine) + " fehlt: EigNr " + std::to_string(n) + " ausgelassen");
}

}  // namespace

// ---- Picking ---------------------------------------------------------------------------------

namespace {


// True when the first 500 records of the file hold a tagged contour start.
bool HoldsTaggedObject(const std::string& path) {
    for (const TVectorRecord& r : ReadRecords(path, 0, 500))
        if (r.Op == 11 && IsTag(r.Z)) return true;
    return false;
}

// Finds the contour nearest to the pick among the relief object file and the layer files. A hit in
// the relief object file takes the contour, a hit in a layer switches to that layer. The
// comparison is strict, so at equal distance the file looked at first wins, and the relief object
// file comes before the layers.
void PickReliefObjectInLayers(const TVectorRecord2D& pick) {
    const std::string reliefFile = ReliefObjectPath();
    float best = 10000.0f;
    int found = -2;  // -1: the relief object file
    auto consider = [&](const std::string& path, int layer) {
        int32_t index = 0;
        float distance = 10000.0f;
        FindNearestInFileByChannel(path, pick, index, distance);
        // An index of 0 means that nothing was found. Contours at a distance of 10000 or more
        // never win, since best starts there.
        if (index > 0 && distance < best) {
            best = distance;
            found = layer;
        }
    };
    if (GetRecordCountQuiet(reliefFile) > 0) consider(reliefFile, -1);
    for (int layer = 0; layer <= MaxLayer; ++layer) {
        const std::string path = LayerFileName(layer);
        // The relief object file has already been considered and must not compete again as a
        // layer, or a pick in it could count as a layer change. Layers without a tag in their
        // first 500 records are left out.
        if (path == reliefFile || GetRecordCountQuiet(path) <= 0 || !HoldsTaggedObject(path)) continue;
        consider(path, layer);
    }
    // Nothing was near enough: the active objects stay empty, as PickReliefListObject left them.
    if (found == -2) return;
    if (found == -1) {
        uint8_t taken = 0;
        TakeContourAt(reliefFile, pick, kTakeDraw, taken);
        ActiveBufferInUse = taken;
        return;
    }
    // The layer becomes current and its relief is recomputed, but this pick takes no object from
    // it.
    SwitchReliefLayer(static_cast<uint16_t>(found));
}

}  // namespace

// Waits for one pick and leaves at most one object active. A plain left click or drag takes from
// the relief object file, a left click with Ctrl held searches the layers as well, and another
// button ends the pick with nothing taken.
void PickReliefListObject() {
    ClearActiveObjects();
    WriteStatusLine(1, GetMessageText(kMsgPickObjects, 39), kColourWhite, kColourBlack);
    SignalBeep();
    // The buttons must be up before the loop starts, otherwise the click that started the command
    // would count as the pick.
    WaitMouseButtonsUp();
    ClearKeyQueue();
    do {
        TrackCursorWithReadoutOrWait();
    } while (MouseButtons == 0);
    // Kept from the moment of the press, because the cursor moves on while the button is held.
    const TVectorRecord2D pick{0, CursorWorldPos.X, CursorWorldPos.Y};
    if (MouseButtons == kMouseLeft && !IsControlUp()) {
        WaitMouseButtonsUp();
        PickReliefObjectInLayers(pick);
    } else if (MouseButtons == kMouseLeft) {
        // A click copies the nearest contour, a drag the objects in the window; the relief
        // object file keeps them.
        TWorldRect rect{0, pick.X, pick.Y, 0, pick.X, pick.Y};
        while (MouseButtons != 0) TrackCursorWithReadoutOrWait();
        // The release point is the opposite corner. OrderCorners follows because the size test and
        // the window need X1 <= X2 and Y1 <= Y2, whichever way the user dragged.
        rect.X2 = CursorWorldPos.X;
        rect.Y2 = CursorWorldPos.Y;
        OrderCorners(rect);
        uint8_t found = 0;
        // The limit is given in pixels and divided by the view scale, so the same hand movement
        // counts as a drag at every zoom. One direction beyond the limit is enough.
        const float windowSize = kWindowDragPixels / ViewScaleX;
        if (rect.X2 - rect.X1 > windowSize || rect.Y2 - rect.Y1 > windowSize)
            TakeContoursInWindow(ReliefObjectPath(), rect, kWindowKeepFile, found);
        else
            TakeContourAt(ReliefObjectPath(), pick, kTakeDraw, found);
        ActiveBufferInUse = found;
    }
    // A window can take several objects, but a re-edit works on one.
    if (ActiveBufferInUse) KeepFirstActiveObject();
    RestoreStatusLine();
}

// Cuts the active-objects file behind its first contour and draws what is left highlighted. The
// tag is not compared, so a second contour is cut off even when it has the same property.
void KeepFirstActiveObject() {
    // The count is merely a ceiling; ReadRecords sizes its buffer by the file.
    std::vector<TVectorRecord> records = ReadRecords(ActivePath(), 0, std::numeric_limits<int32_t>::max() / 16);
    size_t keep = records.size();
    // A start directly behind the first record does not cut, so at least two records stay. With
    // ops 11, 10, 10, 11, 10 the cut falls at index 3 and three records remain.
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i].Op == 11 && i >= 2) {
            keep = i;
            break;
        }
    const bool cut = keep < records.size();
    records.resize(keep);
    // The file is rewritten only when something was cut off.
    if (cut) WriteRecords(ActivePath(), records);
    DrawVectorFile(ActivePath(), platform::R2_COPYPEN, kColourReliefHighlight, 0);
}

// The order matters: the layer is selected first so that the header read next belongs to its
// relief. A flat relief of that size is then written, because RecomputeReliefFunctions neither
// clears nor redraws and applies the tools to whatever relief it finds.
void SwitchReliefLayer(uint16_t layer) {
    SelectCurrentLayer(layer, false);
    TReliefHeader header;
    ReadCurrentReliefHeader(header);
    WriteFlatRelief(header, 0);
    RecomputeReliefFunctions();
    RedrawInRect("", PlateRect, 7);
    ReliefListPosition = 0;
}

// ---- Re-edit ---------------------------------------------------------------------------------

void EditSelectedReliefFunction() {
    int32_t n = 0;
    // The property number comes from the active objects; kinds tells which sort of objects they
    // are, for the check against the table row.
    const int kinds = FindObjectProperty(ActivePath(), 1, n);
    const int16_t op = n > 0 ? GetPropertyOpCode(n) : 0;
    const TReliefToolOpRow* row = FindReliefToolOp(op);
    // No property, no data line or a machining feature: there is no tool to open, so the highlight
    // is painted over in the normal colour and the selection is dropped.
    if (!row) {
        DrawVectorFile(ActivePath(), platform::R2_COPYPEN, kColourReliefObjects, 0);
        ClearActiveObjects();
        return;
    }
    // A row bound to one kind wants exactly that kind. On this exit the objects stay active and
    // highlighted.
    if (row->Kinds != kAnyObjectKinds && kinds != row->Kinds) return;
    Hook<void()>& entry = ReliefToolEditEntries[op - kFirstReliefToolOp];
    if (entry.IsFilled()) {
        entry();
        return;
    }
    // The op is known but no edit entry is registered; the user is told so and the selection is
    // undone as above.
    ShowCommandNotAvailable(row->RunRoutine);
    DrawVectorFile(ActivePath(), platform::R2_COPYPEN, kColourReliefObjects, 0);
    ClearActiveObjects();
}

void EditSelectedReliefFunctionCmd() {
    // The same limit as in RecomputeAllReliefFunctions: a file of 25 bytes or less counts as
    // having no objects.
    if (ReliefFileSizeOnDisk(ReliefObjectPath()) <= 25) {
        ShowErrorMessage(kMsgNoObjectsThere);
        return;
    }
    PickReliefListObject();
    EditSelectedReliefFunction();
}

// ---- Recompute -------------------------------------------------------------------------------

std::string FormatRecomputeProgress(int32_t counter, const std::string& count, int32_t n) {
    // For counter 3, count "12" and property 7 the text is "Obj:3/12  EigNr:7".
    return "Obj:" + std::to_string(counter) + "/" + count + "  EigNr:" + std::to_string(n);
}

// Counts tagged contour starts, not applications. TakeNextReliefObject joins neighbouring contours
// of one tag into one object, so the result is an upper bound and the progress counter may end
// below it.
int32_t CountTaggedStarts() {
    const std::string path = ReliefObjectPath();
    int32_t count = 0;
    for (int64_t first = 0;; first += 500) {
        const std::vector<TVectorRecord> block = ReadRecords(path, first, 500);
        for (const TVectorRecord& r : block)
            if (r.Op == 11 && IsTag(r.Z)) ++count;
        // A short block is the last one. With exactly 500 records a second, empty block ends the
        // loop and the count is still right.
        if (block.size() < 500) break;
    }
    return count;
}

// Copies the next tagged object into the active-objects file. The position is a record index that
// the caller starts at 0 and hands back unchanged; it ends on the first record not consumed. With
// starts tagged -1012 at records 2 and 5, points between them and a start tagged -1013 at record
// 7, the call gives n = 12 and position 7, where the next call begins. When no tagged start is
// left, n is 0.
void TakeNextReliefObject(int32_t& position, int32_t& n) {
    const std::string path = ReliefObjectPath();
    std::vector<TVectorRecord> object;
    n = 0;
    float tag = 0.0f;
    bool copying = false;
    bool done = false;
    while (!done) {
        // Position has moved past each record handled so far, so an object longer than one block
        // simply continues in the next read.
        const std::vector<TVectorRecord> block = ReadRecords(path, position, 500);
        if (block.empty()) break;
        for (const TVectorRecord& r : block) {
            if (!copying) {
                // Records before the first tagged start, such as untagged contours, are consumed
                // without being copied.
                ++position;
                if (r.Op == 11 && IsTag(r.Z)) {
                    tag = r.Z;
                    n = DecodePropertyNumber(r.Z);
                    copying = true;
                    object.push_back(r);
                }
                continue;
            }
            if (r.Op == 10 || r.Op == 12) {
                object.push_back(r);
                ++position;
                continue;
            }
            // Contours of one property that follow each other directly belong to one application
            // and must reach the tool together. The tags are floats, so they are compared as
            // rounded integers.
            if (r.Op == 11 && IsTag(r.Z) && std::nearbyint(r.Z) == std::nearbyint(tag)) {
                object.push_back(r);
                ++position;
                continue;
            }
            // An untagged start, a start with another tag or another record ends the object.
            done = true;
            break;
        }
        if (block.size() < 500) break;
    }
    // Written even when nothing was found, so that the previous object does not stay active after
    // the last call.
    WriteRecords(ActivePath(), object);
    if (!object.empty()) DrawVectorFile(ActivePath(), platform::R2_COPYPEN, kColourReliefHighlight, 0);
    // DecodePropertyNumber gives -1 for a tag outside its range; callers get 0 for every case
    // without a usable number.
    if (n < 0) n = 0;
}

// One relief-sized file for each counted start and one more: 1000000 bytes and 3 starts need
// 4000000. The sum is formed in 64 bits, since large reliefs soon pass the 32-bit range.
int64_t SnapshotBytesNeeded(int64_t reliefFileSize, int32_t count) {
    return reliefFileSize * (static_cast<int64_t>(count) + 1);
}

// True means stop: the space is short and the user does not want to go on. False means go on,
// either with enough space or with the user's consent.
bool CheckSnapshotDiskSpace(int32_t count) {
    const int64_t size = ReliefFileSizeOnDisk(GetCurrentReliefName());
    const int64_t needed = SnapshotBytesNeeded(size, count);
    // Negative when less than the reserve is free; the comparison below then fails and the
    // question is asked.
    const int64_t reserve = ReliefWorkDiskFreeTestSeam(0) - kSnapshotDiskReserve;
    if (needed < reserve) {
        SnapshotDiskLimit = 0;
        return false;
    }
    // Shows whole kilobytes, held within the 32-bit range.
    auto kb = [](int64_t bytes) {
        return std::to_string(std::clamp<int64_t>(bytes / 1024, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
    };
    const std::string text = kb(needed) + GetMessageText(kMsgSnapshotNeeded, -39) + "\r\n" + kb(reserve) +
                             GetMessageText(kMsgSnapshotReserve, -39) + "\r\n" +
                             GetMessageText(kMsgSnapshotQuestion1, -39) + "\r\n" +
                             GetMessageText(kMsgSnapshotQuestion2, -39) + "\r\n" +
                             GetMessageText(kMsgSnapshotQuestion3, -39) + "\r\n" +
                             GetMessageText(kMsgSnapshotContinue, -39);
    if (AskYesNo(text)) {
        // A nonzero SnapshotDiskLimit marks the run that goes on although space is short; the
        // other two exits set it to 0, so no value from an earlier run survives.
        SnapshotDiskLimit = static_cast<int32_t>(std::min<int64_t>(size, std::numeric_limits<int32_t>::max()));
        return false;
    }
    SnapshotDiskLimit = 0;
    return true;
}

// A file that holds no more than a header, or a grid with zero rows or columns, counts as absent.
bool FloatReliefPresent() {
    const std::string path = GetFloatReliefPath();
    if (ReliefFileSizeOnDisk(path) <= static_cast<int64_t>(sizeof(TReliefHeader))) return false;
    TReliefHeader header{};
    ReadReliefHeaderQuiet(path, header);
    return header.Rows != 0 && header.Columns != 0;
}

// The header must be read before the file is created anew under the same path, because grid size,
// cell size and origin are carried over from it.
void ResetFloatRelief() {
    const std::string path = GetFloatReliefPath();
    TReliefHeader header{};
    ReadReliefHeaderQuiet(path, header);
    CreateDefaultFloatRelief(header.Rows, header.Columns, header.CellSizeX, header.CellSizeY, header.OriginX,
                             header.OriginY, path, 0.0f);
}

// Flattens the relief that FloatReliefMode selects and keeps its grid. When that relief has no
// rows or columns or is absent, the user defines a new one in the dialog instead.
void ClearReliefForRecompute() {
    if (FloatReliefMode == 0) {
        TReliefHeader header{};
        ReadCurrentReliefHeader(header);
        if (header.Rows != 0 && header.Columns != 0) {
            WriteFlatRelief(header, 0);
            return;
        }
    } else if (FloatReliefPresent()) {
        ResetFloatRelief();
        return;
    }
    WaitMouseButtonsUp();
    RunNewReliefDialog();
}

// Applies the stored tools again in the order of the objects in the relief object file. A nonzero
// flag is the full command with undo copy, clearing and redraw; with 0 the caller has prepared the
// relief and redraws it itself, as SwitchReliefLayer does.
void RecomputeAllReliefFunctions(uint8_t flag) {
    if (ReliefFileSizeOnDisk(ReliefObjectPath()) < 26) {
        ShowError(GetMessageText(kMsgNoObjectsThere, -39));
        return;
    }
    ClearActiveObjects();
    const int32_t count = CountTaggedStarts();
    std::string countText = std::to_string(count);
    // A non-negative 32-bit count has at most 10 digits, so nothing is lost here.
    if (countText.size() > 10) countText.resize(10);
    // Asked before the undo copy and the clearing, so a user who declines keeps the relief as it
    // was.
    if (CheckSnapshotDiskSpace(count)) return;
    if (flag) {
        CalcErrorCode = 0;
        StartWorkClock();
        // The undo copy has to come before the clearing, or it would hold the flat relief.
        TakeReliefUndoCopy();
        ClearReliefForRecompute();
        // Clearing can end in the new-relief dialog; with code 1 no tool is applied.
        if (CalcErrorCode == 1) return;
    }
    UpdateTitleLine(kReliefTitleVersion);
    // Carried from call to call by TakeNextReliefObject; setting it to 0 starts at the first
    // record.
    int32_t position = 0;
    ClearHeaderArea();
    int32_t counter = 0;
    int32_t n = 0;
    do {
        TakeNextReliefObject(position, n);
        if (n > 0) {
            ++counter;
            WriteTextCell(1, 1, FormatRecomputeProgress(counter, countText, n), 274, 260);
            // A property without a data line gives op 0, which RecomputeOne passes over, so a
            // missing record does not end the loop. The end comes with n = 0 or with an error code
            // set by a tool.
            RecomputeOne(GetPropertyOpCode(n), n);
        }
    } while (n >= 1 && CalcErrorCode == 0);
    if (flag) {
        RedrawView("", 7);
        CreateEmptyFileQuiet(WorkFilePath(kRelief1File));
    }
    WarnReliefRangeLimit();
}

void RecomputeReliefFunctions() { RecomputeAllReliefFunctions(0); }

// ---- Wiring ----------------------------------------------------------------------------------

namespace {

// The byte from the hook is ignored: after a new relief the full recompute runs whatever its
// value.
void RecomputeAfterNewRelief(uint8_t) { RecomputeAllReliefFunctions(1); }
void RecomputeAllCommand() { RecomputeAllReliefFunctions(1); }

}  // namespace

// Until this has run, the hooks do not lead to the routines here. It belongs in the program start,
// before a command can use them.
void RegisterReliefFunctionListHooks() {
    RecomputeReliefFunctionsHook = RecomputeAfterNewRelief;
    EditSelectedReliefFunctionCmdHook = EditSelectedReliefFunctionCmd;
    RecomputeAllCommandHook = RecomputeAllCommand;
    RegisterReliefListOrderCommands();
}

}  // namespace zevo
