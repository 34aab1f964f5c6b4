// Machining properties (command 861 and the job navigator's step): the active objects
// become finished toolpaths of one kind chosen from a picture menu: break out inside or
// outside, pocket, milling along the path, drilling, helical drilling with the helix or
// the spiral primitive, countersink; one item edits the machining parameters of section
// 35. Each operation asks for its values in a picture dialog, builds its path in
// kScratchFile and appends it, behind a tool header of function code 70, to the layer
// chosen in the dialog; the objects go back unchanged into the current layer.
//
// Work files: kActiveObjectsFile the objects (a break-out or pocket copies the contour at
// the tool radius into it), kScratchFile the path, kFeatureObjectFile one object or hole
// at a time, kFeatureOffsetFile the result of each offset.
//
// Errors: an offset the engine refuses shows message 58 with the number and keeps it in
// CalcErrorCode; a refused offset (not one closed contour: message 1289) empties
// kFeatureOffsetFile and stops the operation before anything is written.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

// 0 the full menu, 1 the drilling menu; any other value sets CalcErrorCode 1.
void RunMachiningPropertyCommand(int16_t menu);
// Item 1 ... 9 of the full menu on the objects that are active now (classified anew).
void RunMachiningPropertyItem(int16_t item);

// True for one closed contour of 4 to 32,765 records (op 11 first, the last op 10 within
// 0.001 mm of it); otherwise error box 1289 and false.
bool IsSingleClosedContour(const std::string& fileName);
// The centre of a single object: op 10 for a point (two records that coincide), else op
// 12 at the middle of the active objects' bounds with Z the mean radius; op 0 and error
// box 1289 when there is none.
void GetSingleObjectCentre(const std::string& fileName, TVectorRecord& centre);
// The middle (op 10) of the object starting at record position; position becomes the
// next object's start, or -1 at the end of the file.
void GetNextObjectCentre(const std::string& fileName, int32_t& position, TVectorRecord& centre);
// The records (ops 10 to 13 and 27) of the object at position into target (rewritten).
void ExtractNextObject(const std::string& source, const std::string& target, int32_t& position, int32_t& count);
// The turning sense of the file's first contour (false for fewer than 2 records).
bool IsFirstContourPositive(const std::string& fileName);
// The parallel at |distance| of the file's single closed contour into kFeatureOffsetFile
// (left for distance >= 0). False, with kFeatureOffsetFile empty, when the file is not one
// closed contour or the engine failed (message 58 and the number).
bool OffsetSingleContour(const std::string& fileName, float distance);

// Forgets the classification of the active objects of the last command.
void ResetMachiningProperties();

}  // namespace zevo
