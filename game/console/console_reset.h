// One reset of the whole console: its record, key binds, paths, command
// handlers, typing and drawing state back to their start values, and every
// service table the console owns emptied, so tests start from a known
// state. The layers below keep their own resets (ResetWorld, ResetFrame).
#pragma once

namespace vrl {
void ResetConsole();
}
