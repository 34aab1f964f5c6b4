// Projection of drawings and tool paths onto the relief working file (ReliefFileName):
// every point gets the depth of the relief surface under it added to its own Z, long
// segments are divided by the record's X and Y steps so that the path follows the surface,
// and the results go into the PLayer files (projection/ProjectionSupport.h).
//
// Depths are positive downward. The relief contributes the depth of its surface below its
// highest raw height, or, under ReliefZAbsolute, minus the absolute surface height.
//
// Records the projector reads or changes (13-byte vector records):
//   op 10  point of a drawing: its Z becomes the current depth, written as op 12
//   op 11  contour start: not written; the next point writes an op-11 record at Z 0 first
//   op 12  3D point, op 27 move: written with the relief depth added
//   op 155 path-header record: X becomes 33
//   op 156 path-header record: Y is the depth of the op-10 records that follow
//   op 158 written once before the first contour by a relief titled "STL #ZKORR" and a
//          number, in the absolute Z mode only
// Every other record is copied unchanged. Runs of points at one depth keep their ends.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/CommandTable.h"
#include "core/Hook.h"
#include "core/ProjectionSections.h"
#include "core/ReliefMemory.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// The function code the relief projection writes into op-155 records.
inline constexpr float kReliefFunctionCode = 33.0f;

// The relief surface as depths, read whole into memory once.
class TReliefDepthSampler {
public:
    // Loads the relief file (16-bit, or float converted to 16-bit). False when it has no
    // rows that could be read.
    bool Load(const std::string& name, bool absolute);
    // Depth at (x, y) in mm, bilinear between the four cells around the point; points
    // outside the relief, in its last column or on its top row get 0.
    [[nodiscard]] double DepthAt(double x, double y) const;
    [[nodiscard]] const TReliefHeader& Header() const { return relief_.Header; }

private:
    TMemoryRelief relief_;
    bool absolute_ = false;
};

// Appends the projection of the source file to the end of the target file. z is the depth
// of op-10 records until an op-156 record sets another. abort is cleared at the start and
// set when Esc ends the file early. Raises record.ZMax to the largest depth written and
// shows it. No relief rows: error 42 and nothing is written.
void ProjectFileOntoRelief(TProjectionRecord& record, const std::string& source, const std::string& target,
                           bool& abort, float z);
// The same with the projection record of the parameter store (section 5), whose ZMax is
// stored back afterwards.
void ProjectFileOntoRelief(const std::string& source, const std::string& target, float z);

// The start every projection onto the relief shares: message 42 without a relief or without
// sources, the tool asked for (false when that is cancelled), the lift applied to the
// sources, the highest Z cleared on a first projection and the area fitted to the relief.
bool PrepareProjectionOntoRelief(TProjectionRecord& record, bool again);

// Projects the sources of the record into the PLayer files; with again the PLayer files
// themselves are projected once more. Codes 8718/8728 (again false) and 8719 (again true).
void ProjectOntoRelief(TProjectionRecord& record, bool again);

// The relief-projection loop of the projection workspace (code 9943): the view commands,
// the relief loading and import commands, project (8718, 8728), project again (8719) and
// the 3D preview (8799), until a code of 9998 or above; the record is stored on exit. The
// code present on entry is handled first.
void RunReliefProjection(TProjectionRecord& record);
// The kind's command table, for the menu check and the menu crawl.
std::span<const CommandRow> ReliefProjectionCommandTable();

// Code 8791: moves the sources (mode 'H' kProjectionSourceFile, mode 'W' the WLayer files)
// over the relief: to a clicked or typed position of their lower left corner, by dx and
// dy, by dx or dy alone, their origin or their centre to the relief's centre. Moves
// below 0.001 mm in both axes change nothing.
void MoveProjectionSource(TProjectionRecord& record);
// The menu of the kinds of move; tests set the choice instead.
extern TestSeam<void(TChoiceMenu& menu)> MoveSourceMenuTestSeam;
// The offsets of a move of kind 1 (new position of the reference point (minX, minY)),
// 2 (dx and dy), 3 (dx) or 4 (dy): typed numbers when their count fits the kind (one
// for 3 and 4, two for 1 and 2), otherwise the cursor position. True when the move is
// at least 0.001 mm in one axis.
bool MoveOffsetsFromInput(uint8_t kind, const std::string& typed, float cursorX, float cursorY, float minX,
                          float minY, float& dx, float& dy);


// Main command 8795: the stand-alone menu of the relief projection (open a relief,
// project, the two 3D views, help); it opens again after each item until cancelled.
void RunReliefProjectionStart();
// Runs the menu of RunReliefProjectionStart; tests set the choice instead.
extern TestSeam<void(TChoiceMenu& menu)> ReliefProjectionMenuTestSeam;

// Forgets the command call the kind's loop was running.
void ResetReliefCommandCall();

}  // namespace zevo
