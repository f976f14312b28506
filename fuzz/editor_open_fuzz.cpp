// Any bytes opened as a map in the editor: the open either takes the whole
// file or refuses it with a message and leaves the map being edited as it
// was; an opened map saves and opens again to the same map.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/map_file.h"
#include "editor/editor_state.h"
#include "editor/map_io.h"
#include "fuzz/fuzz_seeds.h"

namespace {

// An editor with a map of its own, so a refused open has something to keep.
vrl::editor::EditorState Editing() {
  vrl::editor::EditorState s;
  s.EdMapWidth = 33;
  s.EdMapHeight = 44;
  s.EdMapName = "kept";
  for (int x = 0; x < 60; ++x) s.Cell(x, x) = static_cast<uint8_t>(54 + x);
  s.EdSpecialObjects[3].active = 1;
  s.EdLocations[4].used = 1;
  return s;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

// Seeds are maps the editor itself saves: a plain one, one with an object,
// locations and a palette, and one read as a demo's map block.
extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  std::vector<uint8_t> bytes;
  std::string message;
  vrl::editor::EditorState plain;
  for (int x = 0; x < 20; ++x) plain.Cell(x, 0) = plain.Cell(x, 29) = 54;
  if (vrl::editor::BuildMapFile(plain, bytes, message)) seeds.push_back(bytes);

  vrl::editor::EditorState full = Editing();
  full.EdSpecialObjects[3].objtype = vrl::SOBJ_TELEPORT;
  full.EdLocations[4].name = "there";
  full.EdCustomPalette = 1;
  full.EdPaletteData.assign(80, 'B');
  full.EdTransparent = 1;
  if (vrl::editor::BuildMapFile(full, bytes, message)) seeds.push_back(bytes);

  if (vrl::editor::BuildMapFile(plain, bytes, message)) {
    bytes[0] = 'V', bytes[1] = 'D', bytes[2] = 'E', bytes[3] = 'M';
    seeds.push_back(bytes);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vrl::editor::EditorState s = Editing();
  const vrl::editor::EditorState before = s;
  std::string message;
  if (!vrl::editor::OpenMapBytes(s, data, size, "fuzz.mapa", message)) {
    Check(!message.empty());
    Check(s.EdBricks == before.EdBricks && s.EdMapWidth == before.EdMapWidth && s.EdMapName == before.EdMapName &&
          s.EdSpecialObjects[3].active == 1 && s.EdLocations[4].used == 1);
    return 0;
  }
  std::vector<uint8_t> saved;
  if (!vrl::editor::BuildMapFile(s, saved, message)) return 0;
  vrl::editor::EditorState again = Editing();
  Check(vrl::editor::OpenMapBytes(again, saved.data(), saved.size(), "again.mapa", message));
  Check(again.EdBricks == s.EdBricks && again.EdMapWidth == s.EdMapWidth && again.EdMapHeight == s.EdMapHeight &&
        again.EdMapName == s.EdMapName && again.EdPaletteData == s.EdPaletteData);
  return 0;
}
