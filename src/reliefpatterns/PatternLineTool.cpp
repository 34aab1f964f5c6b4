/*
 * Sets copies of a relief file or of a library shape along the contours of the active objects and
 * merges them into the working relief. The contours are first turned into a flat list of elements,
 * each with a position, a direction and a scale; then either the shape path or the relief-file
 * path stamps that list into a work raster, which is closed with the combination mode. The dialog,
 * the stored property and the recompute fill the same parameter structure and end in the same
 * computation. Outline and line shapes need the working copy of their profile made before
 * computing, because the shape path reads that work file and not the named one. Errors travel
 * through the globals CalcErrorCode and ReliefStatus.
 */
#include "reliefpatterns/PatternLineTool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "core/CheckedFiles.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/FloatReliefWork.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PatternToolProperties.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefpatterns/ShapeLibrary.h"
#include "reliefpatterns/ShapesAtPointsTool.h"
#include "relieftools/ReliefInsertTool.h"
#include "relieftools/ReliefPlacement.h"
#include "ui/ChoiceMenus.h"
#include "ui/ParamForms.h"
#include "ui/StepValues.h"

namespace zevo {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr size_t kNameLength = 255;
// The lower limit keeps the step above zero and bounds the number of elements: at 0.01 a contour
// of length 10 gets about 1,001 positions.
constexpr float kLeastSpacing = 0.01f, kMostSpacing = 1000.0f;
// The raise of a contour's end when the spacing is fitted, and the reach past the end.
constexpr double kEndReach = 0.002;
// First and last position closer than this: the contour is closed.
constexpr double kClosedGap = 0.01;
// The dialog: tool items 1..10, the combination items from 11 with SKAL and AND (Clr),
// the activity item 19, the accept item 20.
constexpr int16_t kPatternLineCombineFlags = 11 | 128 | 256;
constexpr int16_t kPatternLineDialogOffsetY = 144;
constexpr int16_t kEntryRow = 6;
// The copy of the active objects while shapes overwrite them.
constexpr const char* kLineActiveCopyFile = "VekAR1.MSL";

// Messages of the dialog.
constexpr int16_t kMsgTitle = 3465;
constexpr int16_t kMsgKind = 3462;
constexpr int16_t kMsgReliefFile = 697;
constexpr int16_t kMsgShape = 3461;
constexpr int16_t kMsgShapeNumber = 3463;
constexpr int16_t kMsgProfile = 1951;
constexpr int16_t kMsgSpacing = 3466;
constexpr int16_t kMsgSpacingEntry = 1038;
constexpr int16_t kMsgFit = 3326;
constexpr int16_t kMsgFollow = 3467;
constexpr int16_t kMsgYes = 100;
constexpr int16_t kMsgNo = 101;
constexpr int16_t kMsgFactors = 712;
// The ramp item's caption (3468 holds another tool's text in our message file).
constexpr int16_t kMsgRamp = 3435;
constexpr int16_t kMsgScaleFactor = 3469;
constexpr int16_t kMsgScaleFactorEntry = 958;
constexpr int16_t kMsgBase = 1969;
constexpr int16_t kMsgFactorForm = 3447;
// The captions for Y and Z are the next two message numbers; EditFactorForm counts on that.
constexpr int16_t kMsgScaleX = 3455;
constexpr int16_t kMsgChooser = 3458;
constexpr int16_t kMsgNext = 3459;
constexpr int16_t kMsgPrevious = 3460;
constexpr int16_t kMsgTake = 787;
constexpr int16_t kMsgNoReliefFile = 3464;
// Indexed by the fit mode 0..3, and the ramp captions below by the ramp 0..2. A further mode also
// needs the clamps in FillLineItems and the wrap-around in ActOnLineItem widened.
constexpr int16_t kFitCaptions[] = {3318, 2000, 3319, 3320};
constexpr const char* kRampCaptions[] = {"1 - 1 - 1", "1 < 2 < 3", "1 < 2 > 3"};

// The family of an element: 0 relief file, 1 body, 2 outline, 3 line shape, -1 none.
int Family(int16_t shape) {
    // The shape ranges follow one another without gaps: bodies from 1, then outlines, then line
    // shapes. Callers rely on the results: 2 and 3 need a profile file, 0 a relief file, 1 no
    // file.
    if (shape == kPatternLineReliefElement) return 0;
    if (shape >= 1 && shape < kFirstCombinedOutline) return 1;
    if (shape >= kFirstCombinedOutline && shape < kFirstCombinedLine) return 2;
    if (shape >= kFirstCombinedLine && shape <= kCombinedShapes - 2) return 3;
    return -1;
}

float HeldSpacing(float spacing) {
    // std::clamp would pass a not-a-number through, so it is caught first. Zero and negative
    // spacings give 0.01.
    if (std::isnan(spacing)) return kLeastSpacing;
    return std::clamp(spacing, kLeastSpacing, kMostSpacing);
}

// The fitted element count of a contour of length total (at least 1).
int64_t FittedCount(double total, double spacing, int16_t fitMode) {
    // This counts steps; an open contour gets one element more. Example with spacing 10: length
    // 104 gives k = 10.4 and 10, 10 or 11 steps for modes 1, 2 and 3; length 107 gives 11, 10 and
    // 11.
    const double k = total / spacing;
    double m = 0;
    switch (fitMode) {
        case 1: m = std::nearbyint(k); break;  // halves to the even integer
        case 2: m = std::trunc(k); break;
        // Mode 3 rounds up, but an excess of up to 0.05 of a step is ignored: length 100.4 with
        // spacing 10 gives k = 10.04 and stays at 10 steps of 10.04 instead of going to 11.
        default: m = k - std::trunc(k) <= 0.05 ? std::nearbyint(k) : std::trunc(k) + 1; break;
    }
    // A contour much shorter than the spacing would give 0 and the caller divides by this count.
    // Length 3 with spacing 10 gives one step of 3.
    return std::max<int64_t>(1, static_cast<int64_t>(m));
}

// The scales of the n positions of one contour.
void RampScales(std::vector<TPatternElement>& contour, float scaleFactor, int16_t ramp, bool closed) {
    // Signed, because h below becomes -1 for a single position.
    const auto n = static_cast<int64_t>(contour.size());
    const double g = static_cast<double>(scaleFactor) - 1.0;
    // Rises to the middle and falls again. With factor 1.2 an open contour of 5 gets 1, 1.2, 1.4,
    // 1.2, 1 and one of 4 gets 1, 1.2, 1.2, 1. A closed one must meet its start again one step
    // later, so 6 positions get 1, 1.2, 1.4, 1.6, 1.4, 1.2 and 5 get 1, 1.2, 1.4, 1.4, 1.2.
    if (ramp == 2) {
        const int64_t h = n / 2 - 1;
        const int64_t a = closed ? h : h - (n % 2 == 0 ? 1 : 0);
        const int64_t b = closed ? h + (n % 2 == 1 ? 1 : 0) : h;
        double scale = 1.0;
        for (int64_t i = 0; i < n; ++i) {
            contour[static_cast<size_t>(i)].Scale = static_cast<float>(scale);
            // The scale is stored before it changes, so this test decides the value of position i
            // + 1; between a and b it stays flat.
            if (i <= a)
                scale += g;
            else if (i > b)
                scale -= g;
        }
        return;
    }
    for (int64_t i = 0; i < n; ++i) {
        float s = 1.0f;
        if (ramp == 0) s = scaleFactor;
        // The ramp adds and does not multiply: factor 1.5 gives 1, 1.5, 2, 2.5. Factor 0.5 gives
        // 1, 0.5, 0, -0.5; the computations skip elements whose scale is not above 0.
        if (ramp == 1) s = static_cast<float>(1.0 + static_cast<double>(i) * g);
        contour[static_cast<size_t>(i)].Scale = s;
    }
}

// The elements of one contour of at least two points.
void ContourElements(const std::vector<TVectorRecord>& points, float scaleFactor, int16_t ramp, int16_t fitMode,
                     float spacing, std::vector<TPatternElement>& elements) {
    const size_t n = points.size();
    // s[k] is the length along the contour up to point k, so a position is found by comparing
    // lengths. Repeated points add 0.
    std::vector<double> s(n, 0.0);
    for (size_t k = 1; k < n; ++k)
        s[k] = s[k - 1] + std::hypot(static_cast<double>(points[k].X) - points[k - 1].X,
                                     static_cast<double>(points[k].Y) - points[k - 1].Y);
    const double total = s[n - 1];
    double step = spacing;
    // With a fitted spacing the end reaches a little further, so that rounding never loses
    // the element on it; the element still lands on the end itself.
    double endReach = 0;
    if (fitMode != 0) {
        // The step is stretched or shrunk so that a whole number of them fills the contour: length
        // 104, spacing 10, mode 1 gives steps of 10.4. A contour without length gives step 0 and
        // goes to the else branch below.
        step = total / static_cast<double>(FittedCount(total, spacing, fitMode));
        endReach = kEndReach;
    }
    std::vector<TPatternElement> contour;
    if (step > 0) {
        // k only moves forward, since d grows with i. A position exactly on a corner belongs to
        // the segment that ends there and takes its direction; the first position takes that of
        // the first segment.
        size_t k = 1;
        for (int64_t i = 0;; ++i) {
            // Multiplied anew each time, so that rounding errors do not add up along a long
            // contour.
            const double d = static_cast<double>(i) * step;
            if (d > total + kEndReach) break;
            while (k < n && s[k] + (k == n - 1 ? endReach : 0.0) < d) ++k;
            // An unfitted position up to kEndReach past the last point gets through the test above
            // and is dropped here.
            if (k >= n) break;
            const TVectorRecord& a = points[k - 1];
            const TVectorRecord& b = points[k];
            const double length = s[k] - s[k - 1];
            // The limit of 1 puts a fitted last element on the end point itself when d lies
            // slightly past it. A segment without length would divide by zero and gives t = 0.
            const double t = length > 0 ? std::min((d - s[k - 1]) / length, 1.0) : 0.0;
            const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
            contour.push_back(TPatternElement{static_cast<float>(a.X + t * dx), static_cast<float>(a.Y + t * dy),
                                              PatternSegmentAngle(dx, dy), 1.0f});
            if (total == 0) break;  // a contour of no length has one position
        }
    } else {
        // Reached when the points of a fitted contour coincide: one element on the first point,
        // with the angle 2 pi that PatternSegmentAngle gives for no direction.
        contour.push_back(TPatternElement{points[0].X, points[0].Y, PatternSegmentAngle(0, 0), 1.0f});
    }
    // Closure is judged on the positions, not on the contour's points. A square of side 10 with
    // spacing 10 has positions at 0, 10, 20, 30 and 40; the last lies on the first and is removed,
    // so that nothing is stamped twice. With spacing 15 the last position is at 30, and the ramp
    // treats the contour as open.
    bool closed = false;
    if (contour.size() > 1 && std::hypot(static_cast<double>(contour.front().X) - contour.back().X,
                                         static_cast<double>(contour.front().Y) - contour.back().Y) < kClosedGap) {
        contour.pop_back();
        closed = true;
    }
    // Comes last because the ramp depends on the final number of positions. Every contour starts
    // its own ramp.
    RampScales(contour, scaleFactor, ramp, closed);
    elements.insert(elements.end(), contour.begin(), contour.end());
}

// ---- The computations -------------------------------------------------------------------------

bool LoadElements(const TPatternLineParams& p, std::vector<TPatternElement>& elements) {
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    // A segment needs two records. The failure is noted in ReliefStatus only; ComputeShapes sets
    // CalcErrorCode itself.
    if (count < 2) {
        ReliefStatus = 1;
        return false;
    }
    int32_t elementCount = 0;
    BuildPatternElements(records.data(), count, elements, p.ScaleFactor, p.ScaleRamp, p.FitMode, p.Spacing,
                         elementCount);
    return true;
}

// Stamps a body, outline or line shape on the elements of the 16-bit relief. On the float relief
// it ends after loading the elements, so too few records still give an error there. Shapes take
// the X and Y factors only; ScaleZ works on relief files.
void ComputeShapes(const TPatternLineParams& p, bool draw) {
    std::vector<TPatternElement> elements;
    if (!LoadElements(p, elements)) {
        CalcErrorCode = 1;
        return;
    }
    if (FloatReliefMode != 0) return;
    std::vector<TProfilePoint> profile;
    ReadProfileFile(WorkFilePath(kProfileWorkFile), profile);
    const auto profileCount = static_cast<int32_t>(profile.size());
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    // An empty row table means there is no raster to stamp into. Leaving before the active objects
    // are copied leaves nothing to restore.
    if (raster.RowTable.empty()) return;
    // The outline shapes and body shapes 2..5 write their contours into the active objects,
    // which still take the property and go to the relief object file afterwards.
    const std::string active = WorkFilePath(kActiveObjectsFile);
    const std::string kept = WorkFilePath(kLineActiveCopyFile);
    CopyFileBytes(active, kept, false);
    const int16_t shape = p.ShapeNumber;
    const auto flag = static_cast<uint8_t>(draw ? 1 : 0);
    for (const TPatternElement& e : elements) {
        // Leaves the loop and not the function: the active objects must be put back, the copy
        // deleted and the raster closed after an error too.
        if (CalcErrorCode != 0) break;
        // Skips the elements a falling ramp has brought to 0 or below; written this way round, the
        // test also skips a not-a-number.
        if (!(e.Scale > 0)) continue;
        const float angle = p.FollowPath == 'J' ? e.Angle : 0.0f;
        const float sx = e.Scale * p.ScaleX, sy = e.Scale * p.ScaleY;
        // Bodies start the combined numbering and keep their number. The other two families are
        // shifted back so that each counts from 1: kFirstCombinedOutline becomes outline 1,
        // kFirstCombinedLine line shape 1.
        if (shape < kFirstCombinedOutline)
            StampBodyShape(shape, p.CombineMode, flag, e.X, e.Y, 1.0f, angle, sx, sy, p.BaseHeight, raster);
        else if (shape < kFirstCombinedLine)
            SweepOutlineShape(static_cast<int16_t>(shape - (kFirstCombinedOutline - 1)), profile.data(), profileCount,
                              e.X, e.Y, 1.0f, angle, sx, sy, p.BaseHeight, flag, raster);
        else
            StampLineShape(static_cast<int16_t>(shape - (kFirstCombinedLine - 1)), profile.data(), profileCount, e.X,
                           e.Y, 1.0f, angle, sx, sy, p.BaseHeight, flag, raster);
    }
    CopyFileBytes(kept, active, false);
    DeleteFileQuiet(kept);
    CloseReliefWork(raster, snapshotFlag, p.CombineMode);
}

// The placement origin of an element: the relief's centre on the element, turned about it.
TVectorRecord ElementOrigin(const TPatternLineParams& p, const TPatternElement& e, const TExtentsPair& frame,
                            float& angle) {
    // A frame from (0, 0) to (20, 10) has its centre at (10, 5). At scale 2 on an element at (100,
    // 50) the origin becomes (80, 40), which puts the scaled centre on the element.
    const float cx = (frame.Min.X + frame.Max.X) / 2, cy = (frame.Min.Y + frame.Max.Y) / 2;
    TVectorRecord origin{10, e.X - cx * e.Scale * p.ScaleX, e.Y - cy * e.Scale * p.ScaleY, p.BaseHeight};
    angle = 0.0f;
    // The origin has to turn with the relief, or the centre would leave the element: half a turn
    // moves the origin of (80, 40) about (100, 50) to (120, 60).
    if (p.FollowPath == 'J') {
        angle = e.Angle;
        const TVectorRecord centre{10, e.X, e.Y, 0.0f};
        float x = origin.X, y = origin.Y;
        RotatePointAbout2(x, y, centre, angle);
        origin.X = x;
        origin.Y = y;
    }
    return origin;
}

// Places one scaled copy of the relief file per element. The two kinds of relief have their own
// raster and their own error global, so the loop watches ReliefStatus on the float relief and
// CalcErrorCode on the 16-bit one.
void ComputeReliefElements(const TPatternLineParams& p, bool draw) {
    std::vector<TPatternElement> elements;
    const bool floatRelief = FloatReliefMode != 0;
    TReliefWork raster;
    TFloatReliefWork floatRaster;
    int32_t snapshotFlag = 0;
    if (!LoadElements(p, elements)) return;
    std::string source = p.FileName;
    TExtentsPair frame{};
    if (floatRelief) {
        // Read before the float raster is opened, so a failure has nothing to release. The branch
        // below opens its raster first and must free it on the same failure.
        if (!ReadReliefFileFrame(source, frame)) {
            ReliefStatus = 1;
            return;
        }
        OpenFloatReliefWork(floatRaster);
    } else {
        OpenReliefWork(raster, snapshotFlag);
        if (raster.RowTable.empty()) return;
        // From here on source is used as a name in the work folder, and an empty one counts as a
        // failure. It is a copy, so the name in the parameters stays as it was.
        LoadReliefIntoWork2(source, kNameLength);
        if (source.empty() || !ReadWorkReliefFrame(WorkFilePath(source), frame)) {
            CalcErrorCode = 1;
            FreeReliefWork(raster);
            return;
        }
        source = WorkFilePath(source);
    }
    float start = 0, factor = 0;
    ProgressPercentInit(start, factor, 0, static_cast<float>(elements.size()));
    int32_t done = 0;
    for (const TPatternElement& e : elements) {
        if (floatRelief ? ReliefStatus != 0 : CalcErrorCode != 0) break;
        // Skipped elements are counted too, so that the progress fits the total given above.
        ProgressPercentStep(static_cast<float>(done++), start, factor);
        if (!(e.Scale > 0)) continue;
        float angle = 0;
        const TVectorRecord origin = ElementOrigin(p, e, frame, angle);
        const TVectorRecord scale{0, e.Scale * p.ScaleX, e.Scale * p.ScaleY, e.Scale * p.ScaleZ};
        if (floatRelief) {
            PlaceReliefScaled(floatRaster, origin, scale, draw, frame, true, source, angle);
        } else {
            int32_t rowIndex = 0;
            PlaceReliefInFrame(raster, rowIndex, origin, draw, frame, source, scale, angle);
        }
    }
    if (floatRelief) {
        CloseFloatReliefWork(floatRaster, true, p.CombineMode);
        // Lets both kinds of relief end with their result in CalcErrorCode.
        CalcErrorCode = ReliefStatus;
        return;
    }
    CloseReliefWork(raster, snapshotFlag, p.CombineMode);
}

// ---- The dialog ---------------------------------------------------------------------------

// The working state of a dialog: the parameters, the mode byte of the combination items,
// one file name per family and the preview box.
struct TPatternLineDialog {
    TPatternLineParams P;
    // The combination items change this byte through the Mode pointer of the tool steps. It has to
    // be copied into P.CombineMode before computing or storing.
    uint8_t Mode = 1;
    // Separate names keep the file chosen for one family while another is tried out.
    std::string ReliefSlot, OutlineSlot, LineSlot;
    TScreenRect Preview;

    // Null for body shapes and for numbers of no family; callers test the family or the pointer
    // before using it.
    std::string* Slot() {
        switch (Family(P.ShapeNumber)) {
            case 0: return &ReliefSlot;
            case 2: return &OutlineSlot;
            case 3: return &LineSlot;
            default: return nullptr;
        }
    }
};

bool FileThere(const std::string& name) { return !name.empty() && FileOrMatchExistsQuiet(name); }

// An empty box stands for no preview, as with body shapes. A missing relief file keeps the box but
// draws nothing in it.
void ShowLinePreview(TPatternLineDialog& d) {
    const int family = Family(d.P.ShapeNumber);
    if (family == 1 || family < 0) {
        d.Preview = TScreenRect{};
        return;
    }
    d.Preview = ReliefToolPreviewBox();
    if (family == 0) {
        if (FileThere(d.ReliefSlot)) DrawReliefFilePreview(d.Preview, d.ReliefSlot, d.ReliefSlot);
        return;
    }
    DrawToolProfilePreview(*d.Slot(), d.Preview);
}

// Items[i] here is item i + 1 in ActOnLineItem; the two lists must stay in step.
void FillLineItems(TChoiceMenu& menu, TPatternLineDialog& d) {
    auto text = [](int16_t n) { return GetMessageText(n, -39); };
    auto number = [](float v) { return FormatNumber(0, 3, v); };
    const TPatternLineParams& p = d.P;
    const bool relief = p.ShapeNumber == kPatternLineReliefElement;
    menu.Title = text(kMsgTitle);
    menu.Items[0] = text(kMsgKind) + ":" + text(relief ? kMsgReliefFile : kMsgShape);
    menu.ItemPictures[0] = "Relief";
    if (relief) {
        std::string base = d.ReliefSlot;
        const size_t cut = base.find_last_of("/\\");
        if (cut != std::string::npos) base = base.substr(cut + 1);
        menu.Items[1] = text(kMsgReliefFile) + ":\"" + base + "\"";
        menu.ItemPictures[1] = "Relief";
    } else {
        menu.Items[1] = text(kMsgShapeNumber) + ":#" + std::to_string(p.ShapeNumber);
        menu.ItemPictures[1] = "Parameter";
    }
    menu.Items[2] = text(kMsgProfile);
    menu.ItemPictures[2] = "OEFFNEN";
    const int family = Family(p.ShapeNumber);
    // 17 goes to the families for which item 3 opens the profile chooser, 19 to those for which it
    // does nothing.
    menu.ItemStates[2] = static_cast<uint8_t>(family == 2 || family == 3 ? 17 : 19);
    menu.Items[3] = text(kMsgSpacing) + ":" + number(p.Spacing);
    menu.ItemPictures[3] = "MusterAbst";
    // A property may hold a mode out of range; the clamp keeps the index inside the captions
    // without changing the parameter.
    menu.Items[4] = text(kMsgFit) + ":" + text(kFitCaptions[std::clamp<int16_t>(p.FitMode, 0, 3)]);
    menu.ItemPictures[4] = "_RELKETTEAUSGL";
    menu.Items[5] = text(kMsgFollow) + ":" + text(p.FollowPath == 'J' ? kMsgYes : kMsgNo);
    menu.ItemPictures[5] = "DREHEN";
    menu.Items[6] = text(kMsgFactors);
    menu.ItemPictures[6] = "MusterSkal";
    menu.Items[7] = text(kMsgRamp) + ":" + kRampCaptions[std::clamp<int16_t>(p.ScaleRamp, 0, 2)];
    menu.ItemPictures[7] = "MusterRampe";
    menu.Items[8] = text(kMsgScaleFactor) + ":" + number(p.ScaleFactor);
    menu.ItemPictures[8] = "MusterFaktor";
    menu.Items[9] = text(kMsgBase) + ":" + number(p.BaseHeight);
    menu.ItemPictures[9] = "GrenzeUnten";
}

void FactorField(TParamField& f, int16_t caption, float value) {
    f.Caption = GetMessageText(caption, -39);
    f.Kind = 'S';
    f.Width = 8;
    f.Decimals = 3;
    // A stored factor outside 0.1..10 is already held when the form opens, and is taken over that
    // way if the form is accepted.
    f.Value = std::clamp(value, 0.1f, 10.0f);
    f.Minimum = 0.1f;
    f.Maximum = 10.0f;
}

void EditFactorForm(TPatternLineParams& p) {
    TParamForm form{};
    FactorField(form[0], kMsgScaleX, p.ScaleX);
    FactorField(form[1], kMsgScaleX + 1, p.ScaleY);
    FactorField(form[2], kMsgScaleX + 2, p.ScaleZ);
    RunParameterFormAt(GetMessageText(kMsgFactorForm, -39), form, 3, "", 0, 0, 1);
    // This exit leaves all three factors untouched; any other takes the values of the form.
    if (ExitCode(form) == 3) return;
    p.ScaleX = form[0].Value;
    p.ScaleY = form[1].Value;
    p.ScaleZ = form[2].Value;
}

void ActOnLineItem(TPatternLineDialog& d, int16_t item) {
    TPatternLineParams& p = d.P;
    const bool relief = p.ShapeNumber == kPatternLineReliefElement;
    uint8_t exitCode = 0;
    switch (item) {
        // Coming back from the relief file starts at shape 1, not at the number chosen before. The
        // file slots are kept.
        case 1: p.ShapeNumber = relief ? 1 : kPatternLineReliefElement; break;
        case 2:
            if (relief) {
                // The chooser works on a copy, so that an empty answer leaves the former file in
                // place.
                std::string chosen = d.ReliefSlot;
                ChooseReliefFile(chosen, kNameLength);
                if (!chosen.empty()) d.ReliefSlot = chosen;
            } else {
                ChooseShapeNumber(p.ShapeNumber,
                                  TShapeChooserTexts{GetMessageText(kMsgChooser, -39), GetMessageText(kMsgNext, -39),
                                                     GetMessageText(kMsgPrevious, -39),
                                                     GetMessageText(kMsgTake, -39) + ":#"});
            }
            break;
        case 3: {
            const int family = Family(p.ShapeNumber);
            if (family == 2 || family == 3) ChooseToolProfile(*d.Slot(), kNameLength, d.Preview, family == 3 ? 1 : 0);
            break;
        }
        case 4:
            InputValueStepped(GetMessageText(kMsgSpacingEntry, -39), kEntryRow, p.Spacing, kLeastSpacing,
                              kMostSpacing, 1.0f, exitCode);
            break;
        // Goes 0, 1, 2, 3 and back to 0; a stored value out of range also goes to 0.
        case 5: p.FitMode = static_cast<int16_t>(p.FitMode >= 3 || p.FitMode < 0 ? 0 : p.FitMode + 1); break;
        case 6: p.FollowPath = p.FollowPath == 'J' ? 'N' : 'J'; break;
        case 7: EditFactorForm(p); break;
        case 8: p.ScaleRamp = static_cast<int16_t>(p.ScaleRamp >= 2 || p.ScaleRamp < 0 ? 0 : p.ScaleRamp + 1); break;
        case 9:
            InputValueStepped(GetMessageText(kMsgScaleFactorEntry, -39), kEntryRow, p.ScaleFactor, 0.1f, 10.0f, 0.05f,
                              exitCode);
            break;
        case 10: EnterToolHeight(GetMessageText(kMsgBase, -39), p.BaseHeight, kEntryRow, false); break;
        default: break;
    }
    // Items 1 to 3 can change the family or its file, so the preview follows every action.
    ShowLinePreview(d);
}

// Only the file of the current family is checked. A body shape needs none and passes.
bool CheckLineAccept(TPatternLineDialog& d) {
    switch (Family(d.P.ShapeNumber)) {
        case 0:
            if (FileThere(d.ReliefSlot)) return true;
            ShowWarning(GetMessageText(kMsgNoReliefFile, -39));
            return false;
        case 2:
        case 3:
            if (FileThere(*d.Slot())) return true;
            ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
            return false;
        default: return true;
    }
}

// The stored name into the slot of its family; the other slots emptied.
void SlotsFromProperty(TPatternLineDialog& d) {
    d.ReliefSlot.clear();
    d.OutlineSlot.clear();
    d.LineSlot.clear();
    std::string* slot = d.Slot();
    if (slot == nullptr) return;
    std::string name = d.P.FileName;
    // Profile names are stored relative to the project and must be resolved; a relief name goes in
    // as stored. Only the copy is changed, P.FileName keeps the stored form until the dialog is
    // accepted.
    if (Family(d.P.ShapeNumber) != 0 && !name.empty()) ResolveProjectFile(name, kNameLength);
    *slot = name;
}

// The working copy of a shape's profile, the way the preview makes it.
void PrepareProfileCopy(const TPatternLineParams& p) {
    // The copy has one fixed name, so it must be made again for the shape about to be computed.
    // With an empty name the work file stays as it is.
    const int family = Family(p.ShapeNumber);
    if ((family == 2 || family == 3) && !p.FileName.empty())
        ConvertToMirrorProfile(p.FileName, WorkFilePath(kProfileWorkFile));
}

// The steps hold d by reference, so d must outlive them; both callers keep it until the run is
// over.
TReliefToolSteps PatternLineSteps(TPatternLineDialog& d) {
    TReliefToolSteps tool;
    tool.Name = "RunPatternLineTool";
    tool.AcceptedKinds = kAnyReliefToolKinds;
    tool.WarningOnWrongKinds = true;
    tool.CombineFlags = kPatternLineCombineFlags;
    tool.AcceptPicture = "_RMUSTERLINE";
    tool.DialogOffsetY = kPatternLineDialogOffsetY;
    tool.JoinBeforeCompute = true;
    tool.SeparateContoursForRecompute = false;
    tool.Mode = &d.Mode;
    tool.SetDefaults = [&d] {
        d.P = TPatternLineParams{};
        d.Mode = d.P.CombineMode;
        // Needs the new P, because the slot is picked by its shape number and filled from its file
        // name.
        SlotsFromProperty(d);
    };
    tool.ReadProperty = [&d](int32_t n) {
        ReadPatternLineProperty(n, d.P);
        d.Mode = d.P.CombineMode;
        SlotsFromProperty(d);
    };
    tool.OpenDialog = [&d] { ShowLinePreview(d); };
    tool.CloseDialog = [&d] { d.Preview = TScreenRect{}; };
    tool.FillItems = [&d](TChoiceMenu& menu) { FillLineItems(menu, d); };
    tool.ActOnItem = [&d](int16_t item) { ActOnLineItem(d, item); };
    tool.CheckAccept = [&d] {
        if (!CheckLineAccept(d)) return false;
        // Here the chosen file moves from the slot into the parameters that are computed and
        // stored. A body shape has no slot and keeps the name it had.
        if (std::string* slot = d.Slot()) d.P.FileName = *slot;
        d.P.CombineMode = d.Mode;
        return true;
    };
    tool.Compute = [&d](bool draw) {
        d.P.CombineMode = d.Mode;
        PrepareProfileCopy(d.P);
        ComputePatternLine(d.P, draw);
    };
    tool.WriteProperty = [&d] {
        d.P.CombineMode = d.Mode;
        // The name is shortened in a copy, so that the parameters keep a name that can still be
        // opened.
        TPatternLineParams stored = d.P;
        if (Family(stored.ShapeNumber) >= 2 && !stored.FileName.empty())
            ProjectRelativePli(stored.FileName, kNameLength);
        WritePatternLineProperty(WorkFilePath(kActiveObjectsFile), stored);
    };
    return tool;
}

void EditPatternLine() { RunPatternLineTool(0); }

}  // namespace

// ---- Property ------------------------------------------------------------------------------

void ReadPatternLineProperty(int32_t n, TPatternLineParams& p) {
    // The property uses other field names, so this mapping and the one in WritePatternLineProperty
    // must mirror each other. Values arrive unchecked; spacing and fit mode are held later in
    // BuildPatternElements.
    TPatternLineProperty s;
    ReadToolProperty(n, s);
    p.ShapeNumber = s.LineMethod;
    p.FileName = s.ShapeFile;
    p.Spacing = s.Spacing;
    p.FitMode = s.BalanceKind;
    p.ScaleX = s.FactorA;
    p.ScaleY = s.FactorB;
    p.ScaleZ = s.FactorC;
    p.ScaleRamp = s.LineOption;
    p.ScaleFactor = s.FactorD;
    p.FollowPath = s.Orientation;
    p.BaseHeight = s.LowerLimit;
    // Keeps the low byte only, which is what the Mode byte of the dialog can hold: 257 becomes 1.
    p.CombineMode = static_cast<uint8_t>(s.CombineMode);
}

void WritePatternLineProperty(const std::string& fileName, const TPatternLineParams& p) {
    TPatternLineProperty s;
    s.LineMethod = p.ShapeNumber;
    s.ShapeFile = p.FileName;
    s.Spacing = p.Spacing;
    s.BalanceKind = p.FitMode;
    s.FactorA = p.ScaleX;
    s.FactorB = p.ScaleY;
    s.FactorC = p.ScaleZ;
    s.LineOption = p.ScaleRamp;
    s.FactorD = p.ScaleFactor;
    s.Orientation = p.FollowPath;
    s.LowerLimit = p.BaseHeight;
    s.CombineMode = p.CombineMode;
    WriteToolProperty(fileName, s);
}

// ---- Elements ------------------------------------------------------------------------------

float PatternSegmentAngle(double dx, double dy) {
    // The result lies above 0 and up to 2 pi: to the right gives 2 pi and not 0, up pi/2, left pi,
    // down 3 pi/2, and (1, -1) gives 7 pi/4. The axis directions are set directly and do not pass
    // through atan2. A segment without length counts as one to the right.
    double a = 0;
    if (dy == 0)
        a = dx < 0 ? std::numbers::pi : kTwoPi;
    else if (dx == 0)
        a = dy > 0 ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2;
    else {
        a = std::atan2(dy, dx);
        if (a <= 0) a += kTwoPi;
    }
    return static_cast<float>(a);
}

void BuildPatternElements(const TVectorRecord* records, int32_t count, std::vector<TPatternElement>& elements,
                          float scaleFactor, int16_t scaleRamp, int16_t fitMode, float spacing, int32_t& elementCount) {
    elements.clear();
    elementCount = 0;
    if (records == nullptr || count < 2) {
        ReliefStatus = 1;
        return;
    }
    // Unknown modes mean no fitting. Without this FittedCount would treat them as mode 3.
    if (fitMode < 0 || fitMode > 3) fitMode = 0;
    spacing = HeldSpacing(spacing);
    std::vector<TVectorRecord> contour;
    // Closes the contour collected so far; a contour of one point gives no element.
    auto finish = [&] {
        if (contour.size() >= 2) ContourElements(contour, scaleFactor, scaleRamp, fitMode, spacing, elements);
        contour.clear();
    };
    for (int32_t i = 0; i < count; ++i) {
        const TVectorRecord& r = records[i];
        // Op 11 starts a contour, 10 and 12 continue it, other records are passed over. Points
        // before the first 11 form a contour of their own.
        if (r.Op == 11) {
            finish();
            contour.push_back(r);
        } else if (r.Op == 10 || r.Op == 12) {
            contour.push_back(r);
        }
    }
    // No further 11 follows the last contour, so it has to be closed here.
    finish();
    elementCount = static_cast<int32_t>(std::min<size_t>(elements.size(), INT32_MAX));
}

// ---- The computation and the tool ----------------------------------------------------------

void ComputePatternLine(const TPatternLineParams& p, bool draw) {
    CalcErrorCode = 0;
    if (p.ShapeNumber == kPatternLineReliefElement) {
        ComputeReliefElements(p, draw);
        return;
    }
    // A number of no family computes nothing and leaves the error code at 0.
    if (Family(p.ShapeNumber) < 1) return;
    ComputeShapes(p, draw);
}

void RunPatternLineTool(uint16_t flag) {
    auto d = std::make_unique<TPatternLineDialog>();
    RunReliefTool(PatternLineSteps(*d), flag);
}

void RecomputePatternLine(int32_t n) {
    auto d = std::make_unique<TPatternLineDialog>();
    TReliefToolSteps tool = PatternLineSteps(*d);
    // Replaces the dialog's version: a recompute shows no dialog and needs no slots.
    tool.ReadProperty = [&d](int32_t k) {
        ReadPatternLineProperty(k, d->P);
        d->Mode = d->P.CombineMode;
    };
    // Must run between reading the property and computing: it turns the stored name into a usable
    // one and makes the profile copy, which the Compute step below does not do again. Without a
    // name there is nothing to prepare.
    tool.Resolve = [&d] {
        if (d->P.FileName.empty()) return;
        ResolveProjectFile(d->P.FileName, kNameLength);
        PrepareProfileCopy(d->P);
    };
    tool.Compute = [&d](bool draw) { ComputePatternLine(d->P, draw); };
    RecomputeReliefTool(tool, n);
}

void RegisterPatternLineHooks() { RegisterReliefToolEntries(kPatternLineOp, EditPatternLine, RecomputePatternLine); }

}  // namespace zevo
