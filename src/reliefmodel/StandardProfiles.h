// Standard profiles: a relief tool's cross-section built from five numbers as one cubic
// Bezier curve, the header that keeps the five numbers in the profile file, and the
// profile chooser panel that shows, edits, saves and opens them.
//
// Parameters, in this order: p0 height, p1 base height, p2 width, p3 start angle and p4
// end angle (degrees). Curve kinds: 0 rising, 1 falling, 2 ending on a step. Chooser kinds
// 0 and 3 build kind 0, chooser kind 1 builds kind 1.
//
// A standard profile file starts with four header records (op, X, Y):
//   135, 7, 1 (chooser kinds 0 and 3) or 2 (kind 1)   136, p0, p2
//   137 (kinds 0 and 3) or 138 (kind 1), p1, p3         139, p4, 0
// 9-byte records in ".PLI" and ".H2R" files, 13-byte records with Z 0 in ".LG1" and ".TMP".
//
// Parameter-store section 45 keeps the parameters of each chooser kind (offsets 332, 352
// and 372 for kinds 0, 3 and 1) and the name of the profile last drawn in the polyline
// editor (offset 75, marked by a non-zero byte at 331).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

using TProfileParameters = std::array<float, 5>;

inline constexpr int16_t kMsgProfileChooserCaption = 2168;
inline constexpr int16_t kMsgFirstProfileLabel = 2169;  // to 2173
inline constexpr int16_t kMsgDrawInPolylineEditor = 1936;
inline constexpr uint16_t kProfileChooserHelpTopic = 7806;
inline constexpr int16_t kStandardProfileSteps = 20;
// The work file the polyline editor and "OEFFNEN" leave a free profile in.
inline constexpr const char* kFreeProfileWorkFile = "VekAR2.TMP";

// The polyline editor on kFreeProfileWorkFile in the given mode; filled by its owner.
// Empty: the editor is not available yet (ShowCommandNotAvailable) and nothing changes.
extern Hook<void(int16_t mode)> RunPolylineEditorHook;

// The curve of a standard profile with its control points.
struct TStandardProfile {
    std::vector<TVectorRecord> Records;  // the leading records, then the curve
    TVectorRecord P0{}, P1{}, P2{}, P3{};
    float HandleLength = 0;
    int16_t Status = 3;  // 2 when at least 3 records were made
};

// The curve of the kind (0, 1 or 2) in kStandardProfileSteps steps after its leading records.
void BuildStandardProfile(int kind, const TProfileParameters& p, TStandardProfile& profile);
// The four header records of the chooser kind (0, 1 or 3); other kinds give none.
std::vector<TVectorRecord2D> WriteProfileParameterHeader(const TProfileParameters& p, int chooserKind);
// Takes the parameters from four header records: a first record of op 135 with X below 7
// is no header (valid false, nothing taken); one made for the other chooser kind shows
// "Falscher Spiegelverlauf!" (valid false). Otherwise ops 136 .. 139 set their parameters
// and valid becomes true.
void ParseProfileParameters(TProfileParameters& p, int chooserKind, bool& valid,
                            const std::array<TVectorRecord, 4>& header);
// The header of an existing file (record size by the extension, exact case: ".LG1" and
// ".TMP" 13 bytes, ".H2R" and ".PLI" 9 bytes, others four empty records) parsed into p.
// Nothing is read, and valid keeps its value, when the file does not exist.
void ReadProfileParameters(TProfileParameters& p, int chooserKind, bool& valid, const std::string& file);
// The curve of the kind into a new file of 9-byte records, with the header of chooser kind
// `kind` first when withHeader. Nothing for an empty name; an existing file is overwritten
// only after a Yes (messages 120 .. 122), otherwise another name is asked
// (ChooseProjectSaveFile) and fileName takes it. A curve of status 3 writes nothing.
void WriteStandardProfile(const TProfileParameters& p, int kind, bool withHeader, size_t maxLength,
                          std::string& fileName);
// The curve in the record size of the file's extension: 9-byte files always get the header,
// 13-byte files when withHeader. Nothing for another extension or a curve of status 3.
void WriteStandardProfileAny(const TProfileParameters& p, int kind, bool withHeader, size_t maxLength,
                             const std::string& fileName);

// The panel. result: 1 a free profile was taken (from a file or the polyline editor), 2 the
// parameters were accepted (and written to fileName when they changed or it did not exist),
// 3 cancelled. fileName and p come back as they stand at the end (fileName cut to maxLength).
void RunProfileChooser(std::string& fileName, size_t maxLength, TProfileParameters& p, int& result, int chooserKind);
// Proposes a numbered name (NextFreeProfileName), runs the chooser with the kind's stored
// parameters and stores accepted ones; a free profile taken becomes fileName. Draws the
// chosen profile into the preview panel when that is open. Fills ChooseProfileCurveHook.
void ChooseProfileCurve(std::string& fileName, size_t maxLength, TScreenRect& previewPanel, int chooserKind);

// The section-45 parameters of the chooser kind (0, 1 or 3).
TProfileParameters StoredProfileParameters(int chooserKind);
void StoreProfileParameters(int chooserKind, const TProfileParameters& p);

void RegisterStandardProfileHooks();
void ResetStandardProfiles();

}  // namespace zevo
