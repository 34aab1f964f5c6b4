/*
 * Passes both kinds of tool change on to the plain change, with position and state handed through
 * unaltered.
 */
#include "nc/PendingRoutines.h"

#include "nc/ToolChange.h"

namespace zevo {

void WriteCycleToolChange(const NcText& position, TNcGeneratorState& state) {
    WritePlainToolChange(position, state);
}

void WriteSpecialToolChange(const NcText& position, TNcGeneratorState& state) {
    WritePlainToolChange(position, state);
}

}  // namespace zevo
