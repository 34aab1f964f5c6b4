/*
 * Attaches a machining feature to the active objects, either as a fixed tag or as a property
 * record made of a key and a line of values. RunMachiningFeatureDialog finds out what kinds of
 * objects are active and what they already carry, marks the menu items accordingly and passes the
 * choice on. Break-outs and pockets first have their contours turned, while drillings and
 * countersinks replace each contour by its centre point. The steps work on the active objects file
 * in place, so their order matters, and the last dimensions entered are kept in a parameter
 * section as defaults.
 */
#include "machining/MachiningFeatureDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "reliefmodel/FeatureParamsForm.h"
#include "reliefmodel/MachiningFeature.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/PropertyValues.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "toolpath/ContourDirection.h"
#include "ui/ChoiceMenus.h"
#include "ui/ObjectSelection.h"
#include "ui/PictureParamDialog.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr uint16_t kRopCopy = 13;
constexpr uint8_t kExitCancelled = 3;
constexpr int16_t kReversedContourPen = 12;
constexpr int16_t kPictureWidth = 192;
constexpr int16_t kPictureHeight = 63;
constexpr const char* kOrientedFile = "VekAR3.TMP";
// Countersink and hole must differ by this much (mm).
constexpr float kSinkMargin = 0.01f;
// Half of a 90 degree countersink, used wherever the angle would be 0.
constexpr float kDefaultHalfAngle = 45.0f;

std::string Work(const std::string& name) { return InWorkFolder(name); }
std::string ActiveFile() { return Work(kActiveObjectsFile); }
std::string Caption(int16_t n) { return GetMessageText(n, -39); }

// The first kPropertyKeyLength characters are compared with the whole key, so a key of another
// length does not match.
bool HasKey(const TPropertyRecord& record, const char* key) {
    return record.str().compare(0, kPropertyKeyLength, key) == 0;
}

// The values of the record's line when it has the key (0 where it has fewer).
std::array<float, 4> ValuesOf(const TPropertyRecord& record, const char* key) {
    std::array<float, 4> values{0, 0, 0, 0};
    if (!HasKey(record, key)) return values;
    // The loop relies on TakeReal removing the number it returns from the front of rest; the four
    // values come in the order in which the value text functions wrote them.
    std::string rest = GetPropertyValueText(record, key);
    for (float& v : values) v = TakeReal(rest);
    return values;
}

// The struct is written back whole after a drilling dialog, so it has to start from the stored
// section, or the fields that dialog does not touch would be lost.
TMachiningProperties ReadDefaults() {
    TMachiningProperties props{};
    ReadParamSection(kMachiningPropertySection, &props, sizeof props);
    return props;
}

// 13 bytes are one vector record, an op byte and three 4-byte floats. The size is tested too
// because the flag alone does not show that the file has a record.
bool AnyActiveRecord() { return ActiveBufferInUse != 0 && GetFileSizeBytes(ActiveFile()) >= 13; }

// The closed contours of the active objects turned by their nesting (and reversed for a
// break-out outside) replace the active objects.
void OrientActiveContours(bool reverse) {
    // The turned contours go to a work file because the active file is still being read; it is
    // replaced only after the optional reversal.
    CreateEmptyFile(Work(kOrientedFile));
    OrientContoursByNesting(ActiveFile(), Work(kOrientedFile), 0, 1, 0);
    if (reverse) ReverseAllContours(Work(kOrientedFile), kReversedContourPen);
    CopyFileBytes(Work(kOrientedFile), ActiveFile(), false);
    DrawVectorFile(ActiveFile(), kRopCopy, GetPenColour(CurrentLayer), 0);
}

// The items 1 to 3 turn the objects; only closed contours may be turned, or open contours
// and points would be lost with the copy.
bool OrientForTag(bool reverse) {
    int32_t number = 0;
    // The result is a bit mask, and equality asks for closed contours and nothing else. The menu
    // tests just the closed bit, so a mixed selection can choose items 1 to 3 and is turned away
    // here.
    if (FindObjectProperty(ActiveFile(), 0, number) != kObjectsClosed) {
        ShowErrorMessage(kMsgClosedContoursOnly);
        return false;
    }
    OrientActiveContours(reverse);
    return true;
}

// item counts from 1 like menu.Choice, while the arrays count from 0.
void SetItem(TChoiceMenu& menu, int item, int16_t message, const char* picture, uint8_t state) {
    menu.Items[item - 1] = Caption(message);
    menu.ItemPictures[item - 1] = picture;
    menu.ItemStates[item - 1] = state;
}

}  // namespace

// ---- Texts --------------------------------------------------------------------------------

std::string DrillingValueText(float radius) { return FormatNumber(8, 3, radius); }

// The variant stands third, where IsHelicalDrillingKind looks for it; the radius is stored, not
// the diameter shown in the dialog.
std::string HelicalDrillingValueText(float radius, float second, int16_t variant) {
    return FormatPropertyReal(radius) + " " + FormatPropertyReal(second) + " " + FormatPropertyInteger(variant);
}

// WriteDrillingFeature reads these back as values 0 to 3, so the order must stay. Radii and the
// half angle are stored, whereas the dialog shows diameters and the full angle.
std::string CountersinkValueText(float first, float sinkRadius, float halfAngle, float radius) {
    return FormatNumber(8, 3, first) + " " + FormatNumber(8, 3, sinkRadius) + " " + FormatNumber(8, 3, halfAngle) +
           " " + FormatNumber(8, 3, radius);
}

// ---- Queries ------------------------------------------------------------------------------

bool IsHelicalDrillingKind(int16_t variant, const TPropertyRecord& record) {
    if (!HasKey(record, kKeyHelicalDrilling)) return false;
    // Helix and spiral share one key and differ only in the third value. Small whole numbers are
    // exact in a float, so the equality test holds.
    return ValuesOf(record, kKeyHelicalDrilling)[2] == static_cast<float>(variant);
}

// Looks for the first point object with a property record: a ContourStart followed by a single
// Point at the same X and Y, the number being coded in the Z of the start record. number stays -1
// when there is none. The return value tells only whether the file has more than one record, not
// whether a number was found.
bool FindPointObjectProperty(const std::string& fileName, int32_t& number) {
    number = -1;
    std::vector<TVectorRecord> records;
    ReadWholeFile(fileName, records);
    int64_t start = -1;
    for (size_t i = 0; i < records.size() && number < 0; ++i) {
        if (records[i].Op != op::ContourStart) continue;
        start = static_cast<int64_t>(i);
        const size_t next = i + 1;
        // A single point object ends at the file's end or at the next ContourStart; a contour with
        // a second Point is not one.
        const bool single = next < records.size() && records[next].Op == op::Point &&
                            (next + 1 == records.size() || records[next + 1].Op == op::ContourStart);
        if (!single || records[next].X != records[i].X || records[next].Y != records[i].Y) continue;
        const int32_t n = DecodePropertyNumber(records[i].Z);
        if (n > 0) number = n;
    }
    (void)start;
    return records.size() > 1;
}

// Replaces each contour by a point object at the centre of its bounding box, in the two-record
// form that FindPointObjectProperty recognises. Points at (10, 0), (10, 6), (0, 6) and (0, 0) give
// (5, 3). A file that cannot be read is left as it is.
void ContoursToCentrePoints(const std::string& fileName) {
    std::vector<TVectorRecord> records;
    if (!ReadWholeFile(fileName, records)) return;
    std::vector<TVectorRecord> out;
    out.reserve(records.size());
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool points = false;
    // Closes the contour collected so far. It runs at each ContourStart and once after the loop,
    // as no further start follows the last contour; a contour without Point records leaves nothing
    // behind.
    auto finish = [&] {
        if (points && minX <= maxX && minY <= maxY) {
            const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
            out.push_back({op::ContourStart, cx, cy, 0.0f});
            out.push_back({op::Point, cx, cy, 0.0f});
        }
        points = false;
    };
    for (const TVectorRecord& r : records) {
        DrawVectorRecord(r);
        if (r.Op == op::ContourStart) {
            finish();
            continue;
        }
        // Only Point records widen the box. A closed contour loses nothing by that, since its
        // start comes again as its last point.
        if (r.Op != op::Point) continue;
        const float x = r.X, y = r.Y;
        if (!points) {
            minX = maxX = x;
            minY = maxY = y;
            points = true;
        } else {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    finish();
    RecordWriter writer(sizeof(TVectorRecord), 5000);
    if (!writer.Create(fileName)) return;
    writer.PutMany(out.data(), out.size());
    writer.Close();
}

// Fills the states in the order of the menu items 1 to 9. A negative number is a fixed tag and 0
// means no feature; for a positive one the key in record decides, so the caller must pass a
// cleared record for the others.
void MachiningFeatureStates(int kinds, int32_t number, const TPropertyRecord& record, uint8_t states[9]) {
    const bool closed = (kinds & kObjectsClosed) != 0;
    const bool contours = (kinds & (kObjectsClosed | kObjectsOpen)) != 0;
    auto mark = [](bool set) { return set ? kFeatureStateSet : kFeatureStateUnset; };
    // Break-outs and the pocket need a closed contour and support points a contour of either sort;
    // the drillings apply to any object because it is reduced to a point.
    states[0] = closed ? mark(number == -1) : kFeatureStateNotApplicable;
    states[1] = closed ? mark(number == -2) : kFeatureStateNotApplicable;
    states[2] = closed ? mark(HasKey(record, kKeyPocket)) : kFeatureStateNotApplicable;
    states[3] = contours ? mark(number == -4) : kFeatureStateNotApplicable;
    states[4] = mark(HasKey(record, kKeyDrilling));
    states[5] = mark(IsHelicalDrillingKind(kDrillHelix, record));
    states[6] = mark(IsHelicalDrillingKind(kDrillSpiral, record));
    states[7] = mark(HasKey(record, kKeyCountersink));
    states[8] = mark(number == 0);
}

// ---- The features -------------------------------------------------------------------------

void WriteDrillingFeature(int16_t kind) {
    // Runs one dialog for the kind and stores the result. Values already on the object come first
    // and the section's defaults second; the dialog works in diameters and full angles, the
    // property in radii and half angles.
    if (!AnyActiveRecord()) {
        ShowErrorMessage(kMsgPickObjects);
        return;
    }
    int32_t number = -1;
    if (!FindPointObjectProperty(ActiveFile(), number)) {
        ShowErrorMessage(kMsgFeatureSingleRecord);
        return;
    }
    TPropertyRecord record;
    ClearPropertyRecord(record);
    if (number > 0) ReadPropertyRecord(number, record);
    TMachiningProperties props = ReadDefaults();
    // spare fills the dialog fields that a kind does not use; the number before exitCode tells how
    // many are used.
    float spare = 0;
    int16_t tool = -1, layer = CurrentLayer;
    // Starts as cancelled and key starts empty, so an unknown kind stores nothing.
    uint8_t exitCode = kExitCancelled;
    std::string key, text;
    if (kind == kDrillPlain) {
        // The default is a diameter and the stored value a radius: a stored 4 is shown as 8 and
        // written back as 4.
        const float radius =
            HasKey(record, kKeyDrilling) ? ValuesOf(record, kKeyDrilling)[0] : props.Values0[3] / 2;
        float diameter = 2 * radius;
        ShowPictureParamDialog(Caption(kMsgFeatureDrilling), "BohrungBild", kPictureWidth, kPictureHeight, tool,
                               layer, Caption(kMsgFeatureHoleDiameter), diameter, 999.999f, 0, "", spare, 0, 0,
                               "", spare, 0, 0, "", spare, 0, 0, 1, exitCode);
        props.Values0[3] = diameter;
        key = kKeyDrilling;
        text = DrillingValueText(diameter / 2);
    } else if (kind == kDrillSpiral || kind == kDrillHelix) {
        // Only the key is tested, not the variant, so the values of a stored helix are also
        // offered when changing to a spiral, and the other way round.
        const bool stored = HasKey(record, kKeyHelicalDrilling);
        const std::array<float, 4> v = ValuesOf(record, kKeyHelicalDrilling);
        float diameter = stored ? 2 * v[0] : props.Values0[3];
        float second = stored ? v[1] : props.Values0[4];
        ShowPictureParamDialog(Caption(kind == kDrillSpiral ? kMsgFeatureSpiral : kMsgFeatureHelix),
                               "SpBohrBild", kPictureWidth, kPictureHeight, tool, layer,
                               Caption(kMsgFeatureHoleDiameter), diameter, 999.999f, 0,
                               Caption(kMsgFeatureSecondValue), second, 999.999f, 0.01f, "", spare, 0, 0, "",
                               spare, 0, 0, 2, exitCode);
        props.Values0[3] = diameter;
        props.Values0[4] = second;
        key = kKeyHelicalDrilling;
        text = HelicalDrillingValueText(diameter / 2, second, kind);
    } else if (kind == kDrillCountersink) {
        const bool stored = HasKey(record, kKeyCountersink);
        const std::array<float, 4> v = ValuesOf(record, kKeyCountersink);
        float first = stored ? v[0] : props.Values0[0];
        float sinkDiameter = stored ? 2 * v[1] : props.Values0[1];
        // The section holds the full angle, the property the half: 90 in the section gives 45
        // here.
        float halfAngle = stored ? v[2] : props.Values0[2] / 2;
        if (halfAngle == 0) halfAngle = kDefaultHalfAngle;
        float angle = 2 * halfAngle;
        float diameter = stored ? 2 * v[3] : props.Values0[3];
        ShowPictureParamDialog(Caption(kMsgFeatureCountersink), "SenkungBild", kPictureWidth, kPictureHeight,
                               tool, layer, Caption(kMsgFeatureFirstValue), first, 999.999f, 0,
                               Caption(kMsgFeatureSinkDiameter), sinkDiameter, 999.999f, 0.1f,
                               Caption(kMsgFeatureSinkAngle), angle, 180, 0, Caption(kMsgFeatureHoleDiameter),
                               diameter, 999.999f, 0, 4, exitCode);
        float sinkRadius = sinkDiameter / 2, radius = diameter / 2;
        halfAngle = angle / 2;
        // The dialog accepts an angle of 0, so the default is applied again after it.
        if (halfAngle == 0) halfAngle = kDefaultHalfAngle;
        // The countersink must be wider than the hole. Normally the hole gives way: sink diameter
        // 6 with hole diameter 8 gives radii 3 and 4, and the hole becomes 2.99, diameter 5.98. A
        // hole radius of 0.01 or less has no room to shrink, so the sink grows instead.
        if (sinkRadius <= radius) {
            if (radius <= kSinkMargin) sinkRadius = radius + kSinkMargin;
            else radius = sinkRadius - kSinkMargin;
            // The correction also runs after a cancel, where nothing is stored and a message would
            // only confuse.
            if (exitCode != kExitCancelled) ShowErrorMessage(kMsgFeatureSinkCorrected);
        }
        props.Values0[0] = first;
        props.Values0[1] = 2 * sinkRadius;
        props.Values0[2] = 2 * halfAngle;
        props.Values0[3] = 2 * radius;
        key = kKeyCountersink;
        text = CountersinkValueText(first, sinkRadius, halfAngle, radius);
    }
    if (!key.empty() && exitCode != kExitCancelled) {
        WriteParamSection(kMachiningPropertySection, &props, sizeof props);
        // Has to come before the property is stored: the new start records have Z 0, so a number
        // written earlier would be wiped out.
        ContoursToCentrePoints(ActiveFile());
        StorePropertyForObjects(ActiveFile(), key, text, false);
    }
    // Reached after a cancel too, so that the objects return to the layer either way.
    PutActiveObjectsInto(CurrentLayerFileName());
}

void WritePocketFeature() {
    // The menu has already checked and turned the contours, but the function can be called on its
    // own and therefore tests again. It does not turn them itself.
    if (!AnyActiveRecord()) {
        ShowErrorMessage(kMsgPickObjects);
        return;
    }
    int32_t number = 0;
    if (FindObjectProperty(ActiveFile(), 0, number) != kObjectsClosed) {
        ShowErrorMessage(kMsgClosedContoursOnly);
        return;
    }
    DrawVectorFile(ActiveFile(), kRopCopy, CurrentColour, 0);
    // A pocket has no dimensions, so the key alone is stored with an empty value text.
    StorePropertyForObjects(ActiveFile(), kKeyPocket, "", false);
    PutActiveObjectsInto(CurrentLayerFileName());
}

// ---- The command --------------------------------------------------------------------------

void RunMachiningFeatureDialog() {
    // Without active objects the command only starts a selection, as the menu needs objects to
    // examine.
    if (ActiveBufferInUse == 0) {
        SelectForEdit();
        return;
    }
    int32_t number = 0;
    const int kinds = FindObjectProperty(ActiveFile(), 0, number);
    if (kinds == 0) {
        ShowErrorMessage(kMsgWrongObjectKinds);
        EnterDefaultCommandMode();
        return;
    }
    TPropertyRecord record;
    ClearPropertyRecord(record);
    // Only positive numbers refer to a property record; for tags and untagged objects record stays
    // cleared, and no key matches.
    if (number >= 1) ReadPropertyRecord(number, record);
    uint8_t states[9];
    MachiningFeatureStates(kinds, number, record, states);

    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = Caption(kMsgFeatureMenuTitle);
    SetChoiceMenuPicture("FraesEigenschaft", 60, 60, menu);
    TChoiceMenuInfoLines info{};
    for (int16_t n = kMsgFeatureFirstInfo; n <= kMsgFeatureLastInfo; ++n)
        info[n - kMsgFeatureFirstInfo] = Caption(n);
    // The menu gets the address of a local array, which must live until RunChoiceMenu returns.
    menu.InfoLines = &info;
    SetItem(menu, 1, kMsgFeatureBreakOutInside, "AusbrIn", states[0]);
    SetItem(menu, 2, kMsgFeatureBreakOutOutside, "AusbrAu", states[1]);
    SetItem(menu, 3, kMsgFeaturePocket, "Tasche", states[2]);
    SetItem(menu, 4, kMsgFeatureSupportPoints, "STUETZPNKT", states[3]);
    SetItem(menu, 5, kMsgFeatureDrilling, "Bohrung", states[4]);
    SetItem(menu, 6, kMsgFeatureHelix, "Spiralbohr", states[5]);
    SetItem(menu, 7, kMsgFeatureSpiral, "Spiralbohr", states[6]);
    SetItem(menu, 8, kMsgFeatureCountersink, "Senkung", states[7]);
    SetItem(menu, 9, kMsgFeatureNone, "AusbrKein", states[8]);
    SetItem(menu, 10, kMsgFeatureParameters, "Parameter", 0);
    RunChoiceMenu(menu);
    // Items 1 to 3 go on only when the contours could be turned; after a refusal the objects keep
    // their old tag. Item 2 also reverses them, since the tool runs on the other side of the
    // contour.
    switch (menu.Choice) {
        case 1:
            if (OrientForTag(false)) SetMachiningTag(ActiveFile(), kTagBreakOutInside);
            break;
        case 2:
            if (OrientForTag(true)) SetMachiningTag(ActiveFile(), kTagBreakOutOutside);
            break;
        case 3:
            if (OrientForTag(false)) WritePocketFeature();
            break;
        // No turning here, so open contours can carry support points as well.
        case 4: SetMachiningTag(ActiveFile(), kTagSupportPoints); break;
        case 5: WriteDrillingFeature(kDrillPlain); break;
        case 6: WriteDrillingFeature(kDrillHelix); break;
        case 7: WriteDrillingFeature(kDrillSpiral); break;
        case 8: WriteDrillingFeature(kDrillCountersink); break;
        case 9: SetMachiningTag(ActiveFile(), kTagRemove); break;
        case 10: EditPropertyEditorParams(); break;
        default: EnterDefaultCommandMode(); break;
    }
}

}  // namespace zevo
