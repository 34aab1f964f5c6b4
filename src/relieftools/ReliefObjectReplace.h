// Putting an edited object back into the relief object file: the object whose contour
// start carries the tag is replaced whole (its records up to the next contour start), so
// an edit that changed the object's record count neither leaves stale records behind nor
// writes over the next object. An untagged object, or a tag no object has, is appended.
#pragma once

#include <string>

namespace zevo {

// Replaces the object tagged by the first record of activeFile with all of its records.
// The relief object file is copied to its ".BAK" name while it is rewritten.
void ReplaceReliefObject(const std::string& activeFile);
// The same for kActiveObjectsFile and an explicit tag, the records drawn in colour 13.
void StoreActiveInReliefObjects(float tag);

}  // namespace zevo
