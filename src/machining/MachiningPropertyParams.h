// The machining parameters of the machining properties (item "Parameter" of their menu):
// the ten fields of section 35 that the break-outs, pockets, drillings and holding tabs
// read, edited in one form (reliefmodel/FeatureParamsForm.h gives the fields).
#pragma once

namespace zevo {

// The form of end-feed reduction, drilling feed and kind, ramp angle, milling direction
// and holding tabs; a cancelled form leaves section 35 as it was.
void EditMachiningPropertyParams();

}  // namespace zevo
