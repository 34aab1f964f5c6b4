// The tables that list fixture files with their expected results: one row a file, its
// fields separated by blanks; blank lines and lines starting with '#' are left out.
#pragma once

#include <sstream>
#include <string>

#include "support/TestSupport.h"

namespace zevo::test {

// Hands every row of the table file to row as a stream of its fields; gives the number of
// rows.
template <class Row>
int ForEachFixtureRow(const std::string& tablePath, Row&& row) {
    std::istringstream table(ReadFileText(tablePath));
    std::string line;
    int rows = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        row(fields);
        ++rows;
    }
    return rows;
}

}  // namespace zevo::test
