// Relief code 1813: the menu "skalieren/spiegeln/neigen". It keeps one chosen transform
// kind and its values in section 66 (26 bytes) and carries the choice out with its last
// item. Of the kinds, the tilt (11) is carried out on the working relief: the heights lean
// by angle X along X and angle Y along Y (a shear), after a preview ("Relief neigen") on a
// copy of the relief no wider than the side menu ("RELAR1.TMR", left in the data folder).
// The other kinds are stored only; carrying one out says so (message 1207) and changes
// nothing in the relief.
// Relief code 1802: the chooser of ruled surfaces, which ends after the menu.
//
// Section 66: offset 0, 4, 8 scale X, Y, Z; 12 reduction X/Y; 16 tilt angle X, 20 tilt
// angle Y (degrees); 24 reserved (0 whenever the menu opens); 25 the kind: 1 scale, 3
// reduce, 5 "TeModZe", 6 "TeModMi", 7 and 8 the two mirrors, 9 rotate +90, 10 rotate -90,
// 11 tilt. The menu edits a copy and writes it back only when its last item is chosen.
// Errors: no relief: message 3178. After the command the range warning (2607-2609).
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ProjectionSections.h"
#include "ui/ChoiceMenus.h"
#include "ui/ParamForms.h"

namespace zevo {

inline constexpr int16_t kReliefTransformCommand = 1813;
inline constexpr int16_t kRuledSurfaceCommand = 1802;
inline constexpr uint8_t kTransformKindScale = 1;
inline constexpr uint8_t kTransformKindReduce = 3;
inline constexpr uint8_t kTransformKindTilt = 11;
inline constexpr int16_t kMsgOnlyTiltCarriedOut = 1207;
inline constexpr uint8_t kTiltPreviewCancelled = 3;
inline constexpr uint8_t kTiltPreviewAccepted = 2;

// Section 66 by meaning.
struct TReliefTransformSettings {
    float scaleX = 1, scaleY = 1, scaleZ = 1;
    float reduction = 1;
    float angleX = 0, angleY = 0;
    uint8_t reserved = 4;
    uint8_t kind = 1;
};
TReliefTransformSettings ReadReliefTransformSettings();
void WriteReliefTransformSettings(const TReliefTransformSettings& s);

// The menus and forms of the command; tests put their answers in.
extern TestSeam<void(TChoiceMenu& menu)> ReliefTransformMenuTestSeam;
extern TestSeam<void(const std::string& caption, TParamForm& form, int16_t count)> ReliefTransformFormTestSeam;
// The preview dialog (TiltRelief on the prepared rasters).
extern TestSeam<void(float& angleX, float& angleY, uint8_t cosineMode, uint8_t& result)> TiltPreviewTestSeam;
extern TestSeam<void(TChoiceMenu& menu)> RuledSurfaceMenuTestSeam;

// The preview state freed (no dialog open).
void ResetReliefTransformMenu();
// ResetReliefTransformMenu.
void InitReliefTransformUnit();
void FinalizeReliefTransformUnit();

void RunReliefScaleMirrorTilt();
// The preview dialog "Relief neigen": result 3 cancelled, 2 accepted; the angles follow
// the fields.
void TiltRelief(float& angleX, float& angleY, uint8_t cosineMode, uint8_t& result);
// Makes the preview copy, runs TiltRelief and, unless cancelled, stores the angles.
void RunTiltPreviewDialog(TReliefTransformSettings& settings, uint8_t cosineMode);
// The working relief tilted in place (degrees); merged in combination mode 0.
void TiltWorkingRelief(float angleX, float angleY, uint8_t progress);
// Kind 11 tilts the working relief; every other kind says that only the tilt is carried
// out and changes nothing.
void ApplyReliefTransformKind(uint8_t kind, uint8_t progress, float angleX, float angleY);
// The proportional rule of the scale form: when a percentage changed from u to v, the
// other two are multiplied by v / u.
void ScaleProportionally(float before[3], float after[3]);
// The chosen ruled surface, 0 when cancelled.
int16_t ShowRuledSurfaceMenu();

}  // namespace zevo
