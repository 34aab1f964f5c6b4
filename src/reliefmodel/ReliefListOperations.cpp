/*
 * Keeps the relief list as a flat array of vector records and turns its tags into readable
 * descriptions. Each list operation loads the whole file, finds its object by record index and, if
 * it changes something, writes the whole file back through a temporary. No list is held in memory
 * between calls, so an index is valid only until the next change. An object being moved to a
 * number passes through the active objects file. For a description the tag gives the property
 * number, that gives the op, and the op selects the property record type whose fields supply the
 * icons and text.
 */
#include "reliefmodel/ReliefListOperations.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/CheckedFiles.h"
#include "core/EventLog.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "reliefmodel/PatternToolProperties.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefmodel/SurfaceToolProperties.h"
#include "toolpath/ContourSorting.h"
#include "ui/NotAvailable.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int16_t kMsgMoveToNumber = 845;
constexpr int16_t kMsgSculptFile = 697;
constexpr size_t kDescriptionLength = 50;
constexpr int16_t kEntryRow = 6;

std::string ListPath() { return ReliefObjectPath(); }

// The whole vector file; empty when it cannot be read (a partial record is dropped).
std::vector<TVectorRecord> LoadAll(const std::string& path) {
    std::vector<TVectorRecord> records;
    platform::FileHandle handle = platform::kNoHandle;
    if (platform::OpenFile(path, platform::Access::ReadOnly, handle) != 0) return records;
    int64_t bytes = 0;
    // An unknown size counts as 0, so the result is an empty list.
    if (platform::FileSize(handle, bytes) != 0 || bytes < 0) bytes = 0;
    records.resize(static_cast<size_t>(bytes) / sizeof(TVectorRecord));
    size_t done = 0;
    // A failed read also ends as an empty list, even if some bytes had arrived.
    if (!records.empty() && platform::ReadFile(handle, records.data(), records.size() * sizeof(TVectorRecord), done) != 0)
        done = 0;
    platform::CloseFile(handle);
    // After a short read the tail of the array holds no file data and must be dropped.
    records.resize(done / sizeof(TVectorRecord));
    return records;
}

// Writes the records whole into a temporary beside the file, then moves it over the file:
// a failed write leaves the file as it was. False after a failure (logged).
bool SaveAll(const std::string& path, const std::vector<TVectorRecord>& records) {
    // The temporary lies in the same directory as the file, so the final move is a replacement in
    // place.
    const std::string temporary = path + "~";
    platform::FileHandle handle = platform::kNoHandle;
    bool ok = platform::CreateFile(temporary, platform::Access::WriteOnly, handle) == 0;
    if (ok) {
        size_t done = 0;
        if (!records.empty())
            ok = platform::WriteFile(handle, records.data(), records.size() * sizeof(TVectorRecord), done) == 0 &&
                 done == records.size() * sizeof(TVectorRecord);
        // CloseFile stands first in the condition so that it runs even after a failed write and
        // releases the handle. Its own result counts too, since a write error may show up only at
        // the close. An empty array skips the write and yields a file of 0 bytes.
        ok = platform::CloseFile(handle) == 0 && ok;
    }
    if (ok) ok = platform::MoveFile(temporary, path, true) == 0;
    if (!ok) {
        // Removes what was written so far, so no half-written temporary stays beside the file.
        platform::DeleteFile(temporary);
        WriteEventLog(0, "Kann " + path + " nicht schreiben");
    }
    return ok;
}

// The end of the object that starts at position: the next contour start or the end.
size_t ObjectEnd(const std::vector<TVectorRecord>& r, size_t position) {
    // The search begins behind the object's own start, which would otherwise end it at once. With
    // starts at 0, 4 and 9 in 12 records, the object at 4 ends at 9 and the one at 9 ends at 12.
    size_t end = position + 1;
    while (end < r.size() && r[end].Op != op::ContourStart) ++end;
    return std::min(end, r.size());
}

}  // namespace

// The op test is needed as well as the Z test: pen-up points also carry Z values far below -1000
// and must not count as entries.
bool IsListEntryStart(const TVectorRecord& r) { return r.Op == op::ContourStart && r.Z <= -1000.0f; }

// ---- Counting and finding ---------------------------------------------------------------------

void CountReliefListEntries(int32_t& count) {
    const std::vector<TVectorRecord> r = LoadAll(ListPath());
    // Every tagged start counts, also one with the same tag as the start before it.
    count = static_cast<int32_t>(std::count_if(r.begin(), r.end(), IsListEntryStart));
}

void GetReliefListEntryIndex(int32_t position, int32_t& index) {
    const std::vector<TVectorRecord> r = LoadAll(ListPath());
    // Counts the tagged starts in front of the position, which is the 0-based index of an entry
    // starting there: with tagged starts at 0, 4 and 9, position 9 gives 2. A negative position
    // gives 0, one behind the end the full count.
    const auto end = r.begin() + std::clamp<int64_t>(position, 0, static_cast<int64_t>(r.size()));
    index = static_cast<int32_t>(std::count_if(r.begin(), end, IsListEntryStart));
}

void ReadReliefListWindow(int32_t entry, TReliefListWindow& window, int32_t& position) {
    window = TReliefListWindow{};
    const std::vector<TVectorRecord> r = LoadAll(ListPath());
    // Stays at the record count when the entry does not exist; the draw, copy and remove functions
    // treat that index as no object.
    position = static_cast<int32_t>(r.size());
    int32_t i = 0;
    for (size_t k = 0; k < r.size(); ++k) {
        if (!IsListEntryStart(r[k])) continue;
        // The wanted entry goes to the middle slot. For entry 5, entry 4 lands one slot before the
        // middle; near the list's ends the slots without an entry keep their default.
        if (i >= entry - kListWindowHalf && i <= entry + kListWindowHalf)
            window.Slots[i - entry + kListWindowHalf] = r[k];
        if (i == entry) position = static_cast<int32_t>(k);
        // The last slot is filled, and the wanted entry was met on the way, so the rest of the
        // file need not be scanned.
        if (i >= entry + kListWindowHalf) break;
        ++i;
    }
}

void FindNearestListObject(const std::string& fileName, float px, float py, int32_t& position) {
    position = 0;
    const std::vector<TVectorRecord> r = LoadAll(fileName);
    // Only segments nearer than this count. If there is none, position stays 0, which is also the
    // answer for the first object.
    double best = 10000.0;
    int32_t lastStart = 0;
    for (size_t k = 0; k < r.size(); ++k) {
        const TVectorRecord& q = r[k];
        if (q.Op == op::ContourStart) lastStart = static_cast<int32_t>(k);
        // A segment runs from the record before to this one, so record 0 has none. Contour starts
        // are skipped, which keeps the gap between two contours from being taken for a line.
        if (k == 0 || (q.Op != op::Point && q.Op != op::Point3D && q.Op != op::SplinePoint)) continue;
        const double ax = r[k - 1].X, ay = r[k - 1].Y, bx = q.X, by = q.Y;
        const double d1 = std::hypot(px - ax, py - ay);
        const double d2 = std::hypot(px - bx, py - by);
        const double length = std::hypot(bx - ax, by - ay);
        double d = 0;
        // When the point is farther from either end than the segment is long, the nearer end gives
        // the distance. Otherwise the foot of the perpendicular lies on the segment and the
        // formula below applies.
        if (d1 > length || length < d2) {
            d = std::min(d1, d2);
        } else {
            const double cross = std::fabs((ax - px) * (by - ay) - (ay - py) * (bx - ax));
            // Cancelling d1 leaves cross / length, the perpendicular distance. For a segment from
            // (0, 0) to (10, 0) and the point (5, 3), cross is 30 and d is 3. The lower bound
            // prevents a division by zero when the point lies on the segment's first end.
            const double product = std::max(d1 * length, 0.0001);
            d = d1 * cross / product;
        }
        // On equal distances the object that comes first in the file wins.
        if (d < best) {
            best = d;
            position = lastStart;
        }
    }
}

// Here n counts every contour start from 0, tagged or not, unlike the entry index. If there is no
// such start the record count is returned, which InsertActiveAtListPosition uses as the place
// behind the last object.
int32_t ListObjectStart(const std::vector<TVectorRecord>& records, int32_t n) {
    int32_t seen = 0;
    for (size_t k = 0; k < records.size(); ++k) {
        if (records[k].Op != op::ContourStart) continue;
        if (seen == n) return static_cast<int32_t>(k);
        ++seen;
    }
    return static_cast<int32_t>(records.size());
}

// ---- Object operations --------------------------------------------------------------------------

void DrawReliefListObject(int32_t position, uint16_t colour) {
    const std::vector<TVectorRecord> r = LoadAll(ListPath());
    // The list dialog passes the record count for an entry that does not exist; nothing is drawn
    // then.
    if (position < 0 || static_cast<size_t>(position) >= r.size()) return;
    const size_t end = ObjectEnd(r, static_cast<size_t>(position));
    SetDrawMode(platform::R2_COPYPEN, colour);
    for (size_t k = static_cast<size_t>(position); k < end; ++k) {
        const TVectorRecord& q = r[k];
        // Only the highlight colour is drawn by the code below; in other colours each record goes
        // through DrawVectorRecord.
        if (colour != kColourReliefHighlight) {
            DrawVectorRecord(q);
            continue;
        }
        // Rounding lets the pen-up marks match even if the stored Z is slightly off. A marked
        // record moves the pen without drawing, so separate strokes are not joined by a line.
        const float z = std::nearbyint(q.Z);
        if (k == static_cast<size_t>(position) || z == -10000.0f || z == -10001.0f)
            MoveToWorld(q.X, q.Y);
        else if (q.Op == op::Point || q.Op == op::Point3D)
            LineToWorld(q.X, q.Y);
    }
}

void CopyListObjectToActive(int32_t position) {
    const std::vector<TVectorRecord> r = LoadAll(ListPath());
    std::vector<TVectorRecord> object;
    if (position >= 0 && static_cast<size_t>(position) < r.size())
        object.assign(r.begin() + position, r.begin() + static_cast<std::ptrdiff_t>(ObjectEnd(r, static_cast<size_t>(position))));
    // An invalid position saves an empty object, so the contents of an earlier pick are not taken
    // for this one.
    SaveAll(WorkFilePath(kActiveObjectsFile), object);
}

void RemoveListObject(int32_t position) {
    std::vector<TVectorRecord> r = LoadAll(ListPath());
    if (position < 0 || static_cast<size_t>(position) >= r.size()) return;
    const size_t end = ObjectEnd(r, static_cast<size_t>(position));
    // The following objects move forward. With starts at 0, 4 and 9, removing the object at 4
    // brings the next one to 4, so indices read before are out of date.
    r.erase(r.begin() + position, r.begin() + static_cast<std::ptrdiff_t>(end));
    SaveAll(ListPath(), r);
}

// The flag decides the end: 1 moves the object to the front of the list, any other value to the
// back. The active objects file is left holding a copy.
void MoveListObjectToEnd(int32_t position, uint8_t toFront) {
    std::vector<TVectorRecord> r = LoadAll(ListPath());
    if (position < 0 || static_cast<size_t>(position) >= r.size()) return;
    CopyListObjectToActive(position);
    const size_t end = ObjectEnd(r, static_cast<size_t>(position));
    // The records are copied out before the erase, because the list is then without them and the
    // insertion and the drawing both need them.
    std::vector<TVectorRecord> object(r.begin() + position, r.begin() + static_cast<std::ptrdiff_t>(end));
    r.erase(r.begin() + position, r.begin() + static_cast<std::ptrdiff_t>(end));
    if (toFront == 1)
        r.insert(r.begin(), object.begin(), object.end());
    else
        r.insert(r.end(), object.begin(), object.end());
    // If the save failed the file still has the old order, and the drawing is skipped.
    if (!SaveAll(ListPath(), r)) return;
    SetDrawMode(platform::R2_COPYPEN, kColourReliefObjects);
    for (const TVectorRecord& q : object) DrawVectorRecord(q);
}

void SwapListObjectWithNeighbour(int32_t position, uint8_t forward) {
    std::vector<TVectorRecord> r = LoadAll(ListPath());
    const auto total = static_cast<int64_t>(r.size());
    // The last four starts s0 < s1 < s2 < s3, shifted at every start, until s2 lies
    // beyond the position.
    int64_t s[4] = {0, 0, 0, 0};
    bool found = false;
    for (int64_t k = 0; k < total; ++k) {
        if (r[static_cast<size_t>(k)].Op != op::ContourStart) continue;
        // The aim is s1 at the object itself, s0 at the one before, s2 at the one after and s3 at
        // that one's end. With starts 0, 4, 9, 12 and position 4 the loop stops at 12 with 0, 4,
        // 9, 12. For the first object s0 and s1 are both 0.
        s[0] = s[1], s[1] = s[2], s[2] = s[3], s[3] = k;
        if (s[2] > position) {
            found = true;
            break;
        }
    }
    if (!found) {
        // No start was left to push the object into s1, so the end of the file serves as one. With
        // starts 0, 4, 9, 12, total 15 and position 9 this gives 4, 9, 12, 15; position 12 needs
        // the second shift and gives 9, 12, 15, 15.
        s[0] = s[1], s[1] = s[2], s[2] = s[3], s[3] = total;
        if (s[2] <= position) s[0] = s[1], s[1] = s[2], s[2] = s[3], s[3] = total;
        if (forward == 0 && s[2] >= total) {
            // The object is the last one: s0 and s1 the last two starts, s2 and s3 the end.
            int64_t last = -1, before = -1;
            for (int64_t k = 0; k < total; ++k)
                if (r[static_cast<size_t>(k)].Op == op::ContourStart) before = last, last = k;
            // A single object has no predecessor to change places with.
            if (before < 0) return;
            s[0] = before, s[1] = last, s[2] = total, s[3] = total;
        }
    }
    // A position that is not a contour start never reaches s1, and the list stays as it is.
    if (s[1] != position) return;
    auto range = [&](std::vector<TVectorRecord>& out, int64_t a, int64_t b) {
        a = std::clamp<int64_t>(a, 0, total), b = std::clamp<int64_t>(b, 0, total);
        if (b > a) out.insert(out.end(), r.begin() + a, r.begin() + b);
    };
    std::vector<TVectorRecord> out;
    out.reserve(r.size());
    if (forward == 0) {
        if (s[0] >= s[1]) return;
        // The four ranges cover the file without gap or overlap, so no record is lost. For 0, 4, 9
        // and total 15 the order becomes 4 to 9, 0 to 4, 9 to 15. The check before rules out the
        // first object.
        range(out, 0, s[0]), range(out, s[1], s[2]), range(out, s[0], s[1]), range(out, s[2], total);
    } else {
        // The last object has nothing behind it to change places with.
        if (s[2] >= total) return;
        range(out, 0, s[1]), range(out, s[2], s[3]), range(out, s[1], s[2]), range(out, s[3], total);
    }
    SaveAll(ListPath(), out);
}

void InsertActiveAtListPosition(int32_t n) {
    std::vector<TVectorRecord> r = LoadAll(ListPath());
    const std::vector<TVectorRecord> active = LoadAll(WorkFilePath(kActiveObjectsFile));
    // n is the number the object will have, counted from 1: 3 inserts in front of the third
    // contour start. A number beyond the list appends, and anything below 1 inserts at the front.
    const int32_t at = n >= 1 ? ListObjectStart(r, n - 1) : 0;
    r.insert(r.begin() + at, active.begin(), active.end());
    SaveAll(ListPath(), r);
}

bool MoveListObjectToNumber(int32_t position, int32_t currentEntry) {
    float value = static_cast<float>(currentEntry + 1);
    uint8_t exitCode = 0;
    InputValueWithSteps(GetMessageText(kMsgMoveToNumber, -39), 1, kEntryRow, true, value, 1, 999999, 1, 0, exitCode);
    // Exit code 3 is the cancel; the list has not been touched yet, and false tells the caller so.
    if (exitCode == 3) return false;
    MoveListObjectTo(position, static_cast<int32_t>(std::nearbyint(value)));
    return true;
}

// The copy must precede the removal, and the number is applied to the list without the object, so
// it is the final place. Moving B to 3 in A B C D leaves A C D, then inserts before D: A C B D.
// With an invalid position nothing is removed and an empty object is inserted, which keeps the
// order.
void MoveListObjectTo(int32_t position, int32_t number) {
    CopyListObjectToActive(position);
    RemoveListObject(position);
    InsertActiveAtListPosition(number);
}

void ReverseReliefList() { ReverseContourOrder(ListPath()); }

// ---- Descriptions --------------------------------------------------------------------------------

std::string DescriptionNumber(double value) {
    // Tiny values of either sign read as a plain 0. Each result starts with a blank, which Join
    // relies on when it sets the gaps.
    if (std::fabs(value) < 0.001) return " 0";
    std::string text = " ";
    text += FormatNumber(0, 3, static_cast<float>(value));
    return text;
}

std::string CombineModeIcon(int mode) {
    // Has to come before the bit test: in -1, the value for no mode, bit 0x80 is set as well and
    // would give the inactive icon.
    if (mode < 0) return "";
    // This bit overrides the mode in the lower bits: 0x84 shows the inactive icon, not the one of
    // mode 4.
    if (mode & 0x80) return "_RELINACTIV";
    switch (mode) {
        case 0: return "RelCopy";
        case 1: return "RelOR";
        case 2: return "RelAND";
        case 4: return "RelADD";
        case 5: return "RelSUB";
        case 6: return "SpiegelnZ";
        case 7: return "SkalierungZ";
        case 8: return "_RELMINOR";
        case 20: return "_RelANDClr";
        default: return "";
    }
}

namespace {

// The values of a data line as a description reads them: numbers (texts and letters not
// counted), texts, the combination mode (-1 when the line has none).
struct TLineValues {
    std::vector<double> Numbers;
    std::vector<std::string> Texts;
    int Mode = -1;

    // Counts from 1; an index outside the line gives 0, so a missing number reads as 0 in the
    // description.
    [[nodiscard]] double Value(size_t i) const { return i >= 1 && i <= Numbers.size() ? Numbers[i - 1] : 0.0; }
    [[nodiscard]] std::string Text() const { return Texts.empty() ? "" : Texts.front(); }
    [[nodiscard]] std::string File() const {
        const std::string t = Text();
        return t.empty() ? "" : GetFileNamePart(t, 'N');
    }
};

template <ToolPropertyRecord T>
TLineValues Collect(int32_t n, T& params) {
    TLineValues v;
    ReadToolProperty(n, params);
    // The order of the type's field table decides what Value(i) returns. For fields number, text,
    // letter, number, Value(2) is the last one. Adding or moving a number field therefore shifts
    // the indices used in DescribeReliefFunction.
    for (const TField<T>& field : T::Fields()) {
        const TFieldValue value = detail::Fetch(params, field);
        if (field.Rule.Kind == FieldKind::Text)
            v.Texts.push_back(value.Text);
        else if (field.Rule.Kind != FieldKind::Letter)
            v.Numbers.push_back(value.Number);
    }
    // Checked at compile time, so a property type without a combination mode keeps -1 and later
    // gets no icon.
    if constexpr (requires { params.CombineMode; }) v.Mode = params.CombineMode;
    return v;
}

// For ops described from the collected values alone. The other overload lets the caller keep the
// record and read a member by name, which does not depend on the field order.
template <ToolPropertyRecord T>
TLineValues Collect(int32_t n) {
    T params{};
    return Collect(n, params);
}

// Without a filled hook the caption is empty, and Join leaves it out without an extra blank.
std::string Caption(uint16_t code) { return MenuCaptionHook.IsFilled() ? MenuCaptionHook(code) : std::string(); }

std::string Join(std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& p : parts) {
        if (p.empty()) continue;
        // Numbers bring their own leading blank.
        if (!text.empty() && p.front() != ' ') text += ' ';
        text += p;
    }
    return text;
}

std::string Whole(double v) { return std::to_string(static_cast<long long>(std::nearbyint(v))); }

std::string LineKindIcon3(double v) {
    switch (static_cast<int>(v)) {
        case 0: return "RelLLin";
        case 1: return "RelLParab";
        case 2: return "RelLCUBIC";
        default: return "";
    }
}

// Strips blanks only; tabs and other characters stay.
std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

}  // namespace

void DescribeReliefFunction(float tag, TReliefFunctionDescription& d) {
    // Cleared first, so a tag without a known op leaves an empty description rather than the one
    // from the call before.
    d = TReliefFunctionDescription{};
    const int32_t n = DecodePropertyNumber(tag);
    // A number of 0 or less is no property; op 0 then falls to the default case.
    const int16_t opCode = n > 0 ? GetPropertyOpCode(n) : 0;
    TLineValues v;
    switch (opCode) {
        case -995: {
            v = Collect<TObliquePlaneProperty>(n);
            d.ToolIcon = "PSchraege";
            const size_t c = v.Numbers.size();
            // Three zeros at the end of the line stand for an absent fourth point and give 3P,
            // anything else 4P. The size test comes first because c - 3 would wrap around on a
            // shorter line.
            const bool threePoints = c >= 3 && v.Numbers[c - 1] == 0 && v.Numbers[c - 2] == 0 && v.Numbers[c - 3] == 0;
            d.Text = Join({threePoints ? "3P" : "4P", Caption(1721)});
            break;
        }
        case -994: v = Collect<TProfileSweepProperty>(n), d.ToolIcon = "PStuetzpkt", d.Text = v.File(); break;
        case -993:
            v = Collect<TEdgeSurfaceProperty>(n), d.ToolIcon = "RelRand";
            d.Text = Join({DescriptionNumber(v.Value(1)), v.File()});
            break;
        case -992: v = Collect<TPathReliefProperty>(n), d.ToolIcon = "RelStrecke", d.Text = v.File(); break;
        case -991:
            v = Collect<TLineReliefProperty>(n), d.ToolIcon = "RelLinAusgl", d.Text = Caption(1725);
            d.LineKindIcon = LineKindIcon3(v.Value(7));
            break;
        case -990: v = Collect<TReliefInsertProperty>(n), d.ToolIcon = "ReliefImport", d.Text = v.File(); break;
        case -989:
            v = Collect<TEllipseReliefProperty>(n), d.ToolIcon = "PEllipse";
            // The first number is shown with its sign turned: a stored -2.5 reads as 2.5.
            d.Text = Join({DescriptionNumber(-v.Value(1)), Caption(1727)});
            break;
        case -988:
            v = Collect<TGradientReliefProperty>(n), d.ToolIcon = "VerlBezStrecke";
            d.Text = Join({DescriptionNumber(v.Value(1)), DescriptionNumber(v.Value(2))});
            break;
        case -987: v = Collect<TContourCylinderProperty>(n), d.ToolIcon = "RelKontZyl", d.Text = v.File(); break;
        case -986: v = Collect<TLineGradientProperty>(n), d.ToolIcon = "RelLinienVerl", d.Text = v.File(); break;
        case -985: {
            v = Collect<TMirrorSurfaceProperty>(n), d.ToolIcon = "RelSpiegSchn";
            d.Text = Join({DescriptionNumber(v.Value(1)), DescriptionNumber(v.Value(2))});
            const int k = static_cast<int>(v.Value(8));
            // This op numbers its line kinds differently from LineKindIcon3: here 2 is still the
            // parabola and 5 the cubic, while there 2 is the cubic.
            d.LineKindIcon = k == 0 || k == 2 ? "RelLParab" : k == 5 ? "RelLCUBIC" : "";
            break;
        }
        case -984:
            v = Collect<TGridPatternProperty>(n), d.ToolIcon = "RelGitter";
            d.Text = Join({v.File(), DescriptionNumber(v.Value(1))});
            break;
        case -983: v = Collect<TLineEngravingProperty>(n), d.ToolIcon = "Eingabe", d.Text = v.File(); break;
        case -982:
            v = Collect<TCrestCurveSurfaceProperty>(n), d.ToolIcon = "SelSurfScheitK";
            d.Text = Join({DescriptionNumber(v.Value(1)), DescriptionNumber(v.Value(2))});
            break;
        case -981:
            v = Collect<TBrickWallProperty>(n), d.ToolIcon = "RelMauerWerk";
            d.Text = Join({DescriptionNumber(v.Value(1)), DescriptionNumber(v.Value(2))});
            break;
        case -980:
            v = Collect<TSplineSurfaceProperty>(n), d.ToolIcon = "SurfSpline";
            // Both numbers are rounded to whole ones, so 4 and 6 read as 4x6.
            d.Text = " " + Whole(v.Value(2)) + "x" + Whole(v.Value(3));
            break;
        case -979:
            v = Collect<TSandTextureProperty>(n), d.ToolIcon = "RelSand";
            d.Text = Join({DescriptionNumber(v.Value(2)), DescriptionNumber(v.Value(3))});
            break;
        case -978: {
            TShapesAtPointsProperty p{};
            v = Collect(n, p), d.ToolIcon = "ZeBohrung";
            static constexpr int16_t kShapes[] = {5431, 5432, 5167, 5433, 5434, 5435};
            // Shape numbers count from 1: 3 takes the third message, 5167. Numbers outside 1 to 6
            // get message 5436 instead of reading past the table.
            d.Text = GetMessageText(p.ShapeNumber >= 1 && p.ShapeNumber <= 6 ? kShapes[p.ShapeNumber - 1] : 5436, -39);
            break;
        }
        case -977: v = Collect<TContourFillProperty>(n), d.ToolIcon = "FuellenJA", d.Text = v.File(); break;
        case -976:
            v = Collect<TLevelBandProperty>(n), d.ToolIcon = "BAHNGLAE";
            d.Text = Join({DescriptionNumber(v.Value(3)), DescriptionNumber(v.Value(1)), Caption(1773)});
            break;
        case -975: v = Collect<TContourReliefProperty>(n), d.ToolIcon = "RelKont", d.Text = v.File(); break;
        case -974: {
            TLayerInsertProperty p{};
            v = Collect(n, p), d.ToolIcon = "RelLayerEinf";
            d.Text = "#" + std::to_string(p.SourceLayer);
            break;
        }
        case -973:
            v = Collect<TEffect3DProperty>(n), d.ToolIcon = "Effekt3D";
            d.Text = Join({DescriptionNumber(v.Value(1)), Caption(1805)});
            break;
        case -972: v = Collect<TPolyRadiusProperty>(n), d.ToolIcon = "PPolyRad", d.Text = Caption(1807); break;
        case -971:
            v = Collect<TDirectionalSurfaceProperty>(n), d.ToolIcon = "RichtFlaech";
            d.Text = Join({v.File(), DescriptionNumber(v.Value(1))});
            break;
        case -970: {
            TPolylineBlendProperty p{};
            v = Collect(n, p), d.ToolIcon = "RelPolyAusgl", d.Text = Caption(1809);
            d.LineKindIcon = LineKindIcon3(p.LineKind);
            break;
        }
        case -969: v = Collect<TCordProperty>(n), d.ToolIcon = "RelKordel", d.Text = v.File(); break;
        case -968:
            v = Collect<TBallSurfaceProperty>(n), d.ToolIcon = "_BallFlaeche1";
            d.Text = Join({DescriptionNumber(v.Value(1)), Caption(1811)});
            break;
        case -967:
            // The number of this row is a value the line does not carry: always " 0".
            v = Collect<TLine3DProperty>(n), d.ToolIcon = "_RELLIN3D";
            d.Text = Join({DescriptionNumber(0), Caption(1812)});
            break;
        case -966:
            v = Collect<TChainProperty>(n), d.ToolIcon = "_RELKETTE";
            d.Text = Join({DescriptionNumber(v.Value(1)), DescriptionNumber(v.Value(2)), DescriptionNumber(v.Value(3))});
            break;
        case -965: v = Collect<TPatternFillProperty>(n), d.ToolIcon = "_RELMUSTERFL", d.Text = v.Text(); break;
        case -964: v = Collect<TWeaveProperty>(n), d.ToolIcon = "_RELWEAVE", d.Text = v.Text(); break;
        case -963: v = Collect<TSpiralProperty>(n), d.ToolIcon = "AbrSpirale", d.Text = v.Text(); break;
        case -962:
            v = Collect<THammerBlowsProperty>(n), d.ToolIcon = "_RELHAMMER";
            d.Text = Join({DescriptionNumber(v.Value(9)), DescriptionNumber(v.Value(10))});
            break;
        case -961: v = Collect<TWeaveStrandProperty>(n), d.ToolIcon = "_RWEAVES1", d.Text = v.Text(); break;
        case -960:
            v = Collect<TPatternLineProperty>(n), d.ToolIcon = "_RMUSTERLINE";
            d.Text = Join({DescriptionNumber(v.Value(1)), v.Text()});
            break;
        case -959:
            v = Collect<TGuideCurveSurfaceProperty>(n), d.ToolIcon = "_LEITKURVE";
            d.Text = Join({DescriptionNumber(v.Value(2)), v.Text()});
            break;
        case -958: {
            TSculptingProperty p{};
            v = Collect(n, p), d.ToolIcon = "_SCULPING";
            std::string kind;
            switch (p.SculptMethod) {
                case 0: kind = GetMessageText(5400, -39); break;
                // Trimmed takes the blanks off the message's ends, so Join sets exactly one before
                // the file name.
                case 1: kind = Trimmed(GetMessageText(kMsgSculptFile, 19)); break;
                case 2: kind = GetMessageText(5401, -39); break;
                case 3: kind = "Smooth"; break;
                default: kind = GetMessageText(5109, -39); break;
            }
            // Only method 1 works from a named file, so only there the name is added.
            d.Text = p.SculptMethod == 1 ? Join({kind, v.File()}) : kind;
            break;
        }
        default: return;  // machining features and unknown ops: no icon, no text
    }
    // Done once for all ops, which is why each case assigns v even if its text uses none of the
    // values.
    d.CombineIcon = CombineModeIcon(v.Mode);
    // The limit applies to the joined text, so a long file name can push the parts behind it out.
    if (d.Text.size() > kDescriptionLength) d.Text.resize(kDescriptionLength);
}

}  // namespace zevo
