// The game's console keeps its newest lines in fixed rings of strings. A
// fresh ring gives each slot its buffer only when a line first reaches it,
// so for the first couple of thousand lines every input that prints keeps
// more memory than it frees; libFuzzer takes that for a possible leak and
// runs a full leak scan after each such input (and after a thousand gives
// up leak checking for good). Filling the rings once, as a long session
// leaves them, lets later lines reuse the buffers: an input's allocations
// balance its frees and the leak check stays on for real leaks.
#pragma once
#include <string>

#include "game/world/ports/console_print.h"

namespace vrlfuzz {

inline void FillConsoleRings() {
  const std::string line(512, 'x');
  for (size_t i = 0; i < vrl::kConsoleHistoryMax + vrl::kMessageLineCount; ++i) vrl::ConsolePrint(line);
  vrl::ShowMessageBox(line, line, line);
}

}  // namespace vrlfuzz
