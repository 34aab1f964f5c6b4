// The information panel of the active objects (command 413): how many records and
// contours kActiveObjectsFile holds, whether they are 2D or 3D, their size, centre, lower-left
// corner and length, and for a single contour what kind of object it is.
//
// The statistics are a pure pass over a vector file, so that they can be computed for
// any file; the panel shows those of the active-object buffer, whether or not objects
// are active.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// What GetVectorFileStats found. Only records of op 10, 11 and 12 count for contours,
// bounds and length. A file without any point record (an empty one among them) gives
// Records 0 and every measure 0.
struct TActiveObjectStats {
    int32_t Records = 0;
    int32_t ClosedContours = 0;  // start and last point closer than 0.001 (SamePoint2D)
    int32_t OpenContours = 0;
    bool Has3D = false;  // some op-12 record
    float Length = 0;    // sum of the x-y distances between successive points
    float Width = 0;
    float Height = 0;
    float CentreX = 0;
    float CentreY = 0;
    float MinX = 0;
    float MinY = 0;
    // The record whose z tells the object kind of the last contour: its first point
    // record, taken again whenever the point op changes; op 0 (all zero) when the
    // contour has no point record.
    TVectorRecord KindRecord{};
};

// One line of the panel: the label at the left and the value right-aligned (empty for
// the title line).
struct TInfoLine {
    std::string Label;
    std::string Value;
};

// Streams the file (13-byte records) through a vector-file channel in blocks of 5000.
// A file that cannot be opened gives all zeros (the channel has shown its error box).
TActiveObjectStats GetVectorFileStats(const std::string& name);

// The message number of the title of a single contour by the z of its kind record,
// rounded: 0 (also no kind record) 2727; -906, -905 2728 closed or 2729 open; -917 to
// -915 2730; -908, -907 1279; -904, -903 1305; -902, -901 1278; any other z 0 (no title
// text).
int16_t ContourTitleMessage(const TActiveObjectStats& stats);

// The lines the panel shows, in order: with exactly one contour its title line,
// otherwise the closed and the open count (labels with " 3D" or " 2D"); then records,
// width, height, centre x and y, min x and y and length. Counts are plain integers,
// measures have 3 decimals in at least 8 characters.
std::vector<TInfoLine> ComposeActiveObjectInfoLines(const TActiveObjectStats& stats);

// Command 413: waits for the buttons to be released, shows the statistics of
// kActiveObjectsFile (in WorkFolder) in a panel at the top right of the view until a key or a
// click, closes it (the screen under it comes back) and waits for the buttons again.
void ShowActiveObjectInfo();

}  // namespace zevo
