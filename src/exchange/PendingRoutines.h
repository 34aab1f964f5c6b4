// Routines of the exchange formats that built code calls but that are not built yet:
// each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here. None is left.
#pragma once
