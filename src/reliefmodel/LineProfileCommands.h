// Commands on the active objects ("VekAR1.TMP") that prepare lines for the relief tools
// and for saving: the linear Z course of one open line (edit command 708, also used by
// the 3D gradient and the line relief tools), the outline of lines with a width (edit
// command 56) and the drawing file saved about a reference point (edit command 77).
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/VectorRecords.h"
#include "ui/ChoiceMenus.h"
#include "ui/ParamForms.h"

namespace zevo {

// Start Z and end Z of the last Z course: f32 at offsets 279 and 283 of section 28.
inline constexpr int16_t kZCourseSection = 28;
inline constexpr uint16_t kZCourseStartOffset = 279;
inline constexpr uint16_t kZCourseSectionSize = 287;
// The outline width: f32 at offset 108 of the general section 0.
inline constexpr uint16_t kOutlineWidthOffset = 108;
inline constexpr uint16_t kGeneralSectionSize = 153;
inline constexpr int16_t kMsgZCourseNoLine = 1289;
inline constexpr int16_t kMsgZCourseTitle = 2130;

// Every form of this file runs through this seam (RunParameterFormPictured).
extern TestSeam<void(const std::string& caption, TParamForm& form, int16_t count, const std::string& picture,
                     int16_t pictureWidth, int16_t pictureHeight)>
    LineProfileFormTestSeam;
// The reference point menu runs through this seam (RunChoiceMenu).
extern TestSeam<void(TChoiceMenu& menu)> ReferencePointMenuTestSeam;

// The 2D length of one line (op-10 and op-12 records, each from the record before it);
// 0 for records holding two or more op-11 starts.
float LineLength2D(const std::vector<TVectorRecord>& records);
// The Z course written into the records: when the second record is not op 12 the first
// point is repeated after it as op 12; then every point (ops 10, 12) gets Z growing from
// startZ by its 2D distance from the record before it times the slope, and op 12.
void ApplyZCourse(std::vector<TVectorRecord>& records, float startZ, float endZ);
// Edit command 708: the form for start and end Z, then the course written through the
// file's ".BAK" name. True when the file was changed; several lines or no length: message
// 1289 as a warning, nothing changes.
bool Edit3DLineProfile(const std::string& fileName);

// Edit command 56: the width form; the active lines become outlines in the current layer.
void RunLineOutlineCommand();

// The nine reference candidates of a box: three rows from the top, left to right.
void ReferenceCandidates(float minX, float minY, float maxX, float maxY, float xs[9], float ys[9]);
// Output kind of the reference point command: 3 (".H2R") for plain 2D records, 2
// (".LG1") when the records hold 3D points (op 12) or path headers (ops 150 .. 157).
uint8_t ReferenceOutputKind(const std::vector<TVectorRecord>& records);
// Saves the active objects moved by minus the reference point into the file of the kind.
bool SaveAboutReferencePoint(const std::string& target, uint8_t kind, float refX, float refY);
// Edit command 77.
void SetProfileReferencePoint();

}  // namespace zevo
