// The link between the objects of a vector file and their properties
// (reliefmodel/PropertyStore.h): scanning a file for the kinds of its objects and their
// property, tagging every object with a property of its own, the machining tags, and the
// relief snapshot kept per property.
//
// An object begins at a contour start (op 11); a point record (op 10) at or below
// Z -10000 (a pen-up move) also ends the current object and begins a new one, which is
// not an object itself. Its points are the op-10 records above Z -10000 that follow (in
// scan mode 1 the 3D points, op 12, too). One point at exactly the start's X and Y is a
// point object; otherwise the object is closed when its last point is the start
// (SamePoint2D), open when not. A start without points is no object.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Kinds of objects found by FindObjectProperty (a bit set).
inline constexpr int kObjectsClosed = 1;
inline constexpr int kObjectsPoints = 2;
inline constexpr int kObjectsOpen = 4;

// Machining tags of SetMachiningTag (the Z of the contour starts: -1, -2, 0, -4).
inline constexpr int kTagBreakOutInside = 1;
inline constexpr int kTagBreakOutOutside = 2;
inline constexpr int kTagRemove = 3;
inline constexpr int kTagSupportPoints = 4;

// Message shown when a property number can no longer be linked to an object.
inline constexpr uint16_t kMsgLimitExceeded = 27;
// Messages of SetMachiningTag: no objects picked; the objects are not closed contours
// (the latter is also the warning of the relief boundary check).
inline constexpr uint16_t kMsgPickObjects = 82;
inline constexpr uint16_t kMsgClosedContoursOnly = 1395;

// The kinds of the file's objects; number: the property number (or machining tag -1,
// -2, -4) of the last object that has one, kept only while the contours are all closed
// or all open (and for point objects, which always count). Reading stops after a block
// of 5000 records once closed contours and points were seen. Mode 1 counts 3D points
// as points; in mode 0 a 3D point clears the kinds found so far. A missing file gives 0.
int FindObjectProperty(const std::string& fileName, int mode, int32_t& number);

// 1 when the first block of the file holds 4 to 32765 records, 2 when it holds exactly
// 2, else 0; 0 as well when those records hold a second contour start.
int IsSingleContourFile(const std::string& fileName);

// Gives every object (contour start) of the vector file the property "key text":
// objects with a property keep its number, the others get new numbers from
// NextPropertyNumber on, in file order. With the snapshot flag each property takes the
// relief snapshot (SaveReliefSnapshot). From the 10th object on the progress bar shows
// the position; Esc (confirmed) after any record stops the tagging there. A new number
// beyond kMaxLinkedProperty could not be read back from the tag: tagging stops before
// that object with message 27 (the objects tagged so far keep their properties).
void StorePropertyForObjects(const std::string& fileName, const std::string& key, const std::string& text,
                             bool withSnapshot);

// Sets the machining tag kind (kTag...) on every contour start of the file of active
// objects and puts them back into the current layer. Message 82 when no objects are
// active or the file is empty, message 1395 for kinds 1 and 2 unless the objects are
// closed contours only; nothing changes then.
void SetMachiningTag(const std::string& fileName, int kind);

// For n > 0: "ROSICH.TMR" becomes the snapshot of property n (replacing an older one);
// without "ROSICH.TMR" the snapshot of n is deleted.
void SaveReliefSnapshot(int32_t n);

}  // namespace zevo
