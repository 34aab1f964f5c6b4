/*
 * The empty body ignores its arguments, so a caller gets no error.
 */
#include "ui/PendingRoutines.h"

namespace zevo {

void DrawVectorFileWithTool(const std::string&, uint8_t, uint16_t) {}

}  // namespace zevo
