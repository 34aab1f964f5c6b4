/*
 * Has the user edit the stored lines, then appends what the editor leaves in them to the NC output
 * buffer.
 */
#include "nc/ExtraNcLines.h"

#include <string>

#include "core/NcParamBlock.h"
#include "nc/ExtraNcLinesEditor.h"
#include "nc/NcBlockOutput.h"

namespace zevo {

void WriteExtraNcLines(TNcGeneratorState& state) {
    TExtraNcLines lines{};
    // A number that IsNcDialect rejects uses name 0.
    const int slot = IsNcDialect(state.Dialect) ? state.Dialect : 0;
    EditExtraNcLines(state.ParamBlock.ControllerNames[slot].str(), lines);
    for (const auto& line : lines.Lines) {
        if (line.empty()) continue;
        AppendToNcBuffer(line.str() + "\r\n", state);
    }
}

}  // namespace zevo
