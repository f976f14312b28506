// A capture-the-flag map the network tests share: a red spawn point over a
// shaft holding the blue flag's base, the red flag's base and a death area
// at the bottom. The red test player falls through both bases (taking the
// blue flag and capturing it at home) into the death area, and respawns to
// do it again. Blue players spawn on the floor far away.
#pragma once
#include "tests/world/map/map_builder.h"

namespace vrltest {

inline TestMap CaptureShaft() {
  return TestMap({
      "####################",
      "#R#................#",
      "#.#................#",
      "#.#................#",
      "#b#................#",
      "#.#................#",
      "#.#................#",
      "#r#................#",
      "#.#................#",
      "#.#................#",
      "#D#...B.....P......#",
      "####################",
  });
}

}  // namespace vrltest
