// Commands of the projection workspace whose routines are not built yet. Each shows that
// the command is not available yet (ShowCommandNotAvailable) and changes nothing; the
// module that builds the routine removes its entry here. Numbers are the command codes
// of the projection workspace that run them.
#pragma once

#include "core/ProjectionSections.h"

namespace zevo {

// 9932
void RunMultiPlaneProjection(TProjectionRecord& record);
// 9935
void RunSaddleProjection(TProjectionRecord& record);
// 9936
void RunEllipseProjection(TProjectionRecord& record);
// 9939
void RunPolyRadiusProjection(TProjectionRecord& record);
// 9938
void RunPolylineProjection(TProjectionRecord& record);
// 9940
void RunCrossedPolylineProjection(TProjectionRecord& record);
// 9942
void RunPolyRingProjection(TProjectionRecord& record);
// 8798
void RunRollingMenu(TProjectionRecord& record);
// 8729 and 8730: the tilt settings; true when confirmed.
bool EditTiltSettings(TProjectionRecord& record);
// 8729 after confirmed settings
void TiltPathsOnRelief(TProjectionRecord& record);
// 8850
void RunMultiAxisOutput(TProjectionRecord& record);

}  // namespace zevo
