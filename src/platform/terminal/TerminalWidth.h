#pragma once

namespace rv {

// The width in columns that printed tables may take: COLUMNS when it holds a width (as GNU ls
// reads it), else the width of the terminal standard output goes to, else 80.
int outputColumns(const char* columnsVariable);

// True when standard output is a terminal, not a pipe or a file.
bool outputIsTerminal();

}  // namespace rv
